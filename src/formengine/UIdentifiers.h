#pragma once
#include <QString>
#include <QStringView>

// Checks of the Polish identifiers the forms hold. Every routine is a plain
// function of its arguments. "Trimmed" means blanks (character 32 only) removed
// at both ends.

QString TrimBlanks(const QString& S);

bool CheckPESEL(const QString& S);
// 10 digits, or 13 characters NNN-NNN-NN-NN, NNN-NN-NN-NNN and the mixed forms.
bool CheckNIP(const QString& S);
// 9 to 14 digits (a dash in place 10 is dropped); the first nine carry the check.
bool CheckREGON(const QString& S);
// True for a valid account and for the old 17-digit form, which has no check digits.
bool CheckBankAccount(const QString& S);
// Empty, NNNNN or NN-NNN.
bool CheckPostalCode(const QString& S);

// The birth date a PESEL encodes (days since 1899-12-30); 0 when none.
double PeselBirthDate(const QString& S);
// True for an invalid PESEL (reported on its own), else whether its birth date is
// the whole-day part of Date.
bool PeselMatchesDate(const QString& Pesel, double Date);

// Remainder modulo 97 of a text of digits.
int Mod97Digits(QStringView Digits);
// Letters replaced by their IBAN numbers (A = 10 ... Z = 35); digits kept.
QString LettersToNumbers(QStringView S);
// Only "0".."9" and "A".."Z" kept.
QString KeepAlnumUpper(QStringView S);
// The IBAN remainder: the first four characters moved to the end, then reduced to digits.
int IbanMod97(QStringView S);
// The two IBAN check digits of Account for a country code ("PL" when empty);
// -1 when the country code is not two characters.
int IbanCheckDigits(const QString& Country, const QString& Account);
// The two check digits of a Polish account as text, "05" for 5.
QString IbanCheckDigitsPL(const QString& Account);

// Puts "PL" in front of a domestic account; False when U is neither a domestic
// nor an international account.
bool NormalizeAccountNo(QString& U);
// 0 valid, -1 invalid or not an account, -2 the old 17-digit form (not checkable).
int AccountNoStatus(const QString& S);

int PackDate(int Year, int Month, int Day);

bool HasNonDigit(QStringView S);
// First: index of the first character of S that is in Chars; Last: index of the
// last character of the run of such characters starting there. Both -1 when none.
void FindCharSetRun(QStringView S, QStringView Chars, int& First, int& Last);
