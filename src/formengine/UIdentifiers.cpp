/*
 * Checks Polish identifiers (PESEL, NIP, REGON, postal codes, bank accounts), reads birth dates
 * and packs dates. The number checks trim a copy, test length and digits, and only then compute a
 * weighted sum. For accounts, AccountNoStatus upper-cases the text, lets NormalizeAccountNo put
 * "PL" before a domestic number, tests the length and expects remainder 1 from IbanMod97.
 * IbanCheckDigits uses the same remainder to produce check digits.
 */
#include "formengine/UIdentifiers.h"

#include "platform/Clock.h"

#include <QDate>
#include <array>
#include <cmath>

namespace {
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isCapital(QChar c) { return c >= u'A' && c <= u'Z'; }
// Needs an index within the text and a digit at that place; callers test size and HasNonDigit
// first, as a letter would give a meaningless value.
int digitAt(const QString& s, int i) { return s.at(i).unicode() - u'0'; }

// Sum of weights[i] x digit i of s.
template <std::size_t N>
int weightedSum(const QString& s, const std::array<int, N>& weights)
{
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i)
        sum += weights[i] * digitAt(s, int(i));
    return sum;
}

// Removes the "-" at the first of the given 1-based places that holds one.
bool removeDashAt(QString& s, std::initializer_list<int> places)
{
    for (const int p : places) {
        if (s.at(p - 1) == u'-') {
            s.remove(p - 1, 1);
            return true;
        }
    }
    return false;
}

// Old accounts (before the 26-digit numbers) had 17 digits and no check digits.
bool isOldAccountNo(QStringView s)
{
    int digits = 0;
    for (const QChar c : s) {
        if (isDigit(c))
            ++digits;
        else if (c != u' ' && c != u'\t' && c != u'-')
            return false;
    }
    return digits == 17;
}

// The IBAN lengths there are; a Polish one is "PL" and 26 digits.
bool hasAccountLength(const QString& alnum)
{
    if (alnum.startsWith(QLatin1String("PL")))
        return alnum.size() == 28 && !HasNonDigit(QStringView(alnum).mid(2));
    return alnum.size() >= 15 && alnum.size() <= 34;
}
}

// Strips spaces only, unlike QString::trimmed: a tab at either end stays and makes the digit tests
// of the callers fail.
QString TrimBlanks(const QString& S)
{
    qsizetype first = 0;
    qsizetype last = S.size();
    while (first < last && S.at(first) == u' ')
        ++first;
    while (last > first && S.at(last - 1) == u' ')
        --last;
    return S.mid(first, last - first);
}

bool HasNonDigit(QStringView S)
{
    for (const QChar c : S) {
        if (!isDigit(c))
            return true;
    }
    return false;
}

// Reports only the first run, as 0-based inclusive positions, or -1 in both when there is none.
// Digits in "PL12 34" give First 2 and Last 3.
void FindCharSetRun(QStringView S, QStringView Chars, int& First, int& Last)
{
    First = -1;
    Last = -1;
    for (int i = 0; i < int(S.size()); ++i) {
        if (!Chars.contains(S.at(i)))
            continue;
        First = i;
        Last = i;
        while (Last + 1 < int(S.size()) && Chars.contains(S.at(Last + 1)))
            ++Last;
        return;
    }
}

bool CheckPESEL(const QString& S)
{
    static constexpr std::array<int, 10> kWeights{1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    const QString s = TrimBlanks(S);
    if (s.size() != 11 || HasNonDigit(s))
        return false;
    // The outer modulo covers a sum that ends in 0: a sum of 101 asks for check digit 9, while 100
    // gives 10 - 0 = 10 and so asks for 0.
    return digitAt(s, 10) == (10 - weightedSum(s, kWeights) % 10) % 10;
}

bool CheckNIP(const QString& S)
{
    static constexpr std::array<int, 9> kWeights{6, 5, 7, 2, 3, 4, 5, 6, 7};
    QString s = TrimBlanks(S);
    // Thirteen characters are ten digits and three dashes, grouped 3-3-2-2 (dashes at 4, 8, 11) or
    // 3-2-2-3 (dashes at 4, 7, 10).
    if (s.size() == 13) {
        // From the end forwards, so the places before each removal stay put.
        if (!removeDashAt(s, {11, 10}) || !removeDashAt(s, {8, 7}) || !removeDashAt(s, {4}))
            return false;
    }
    if (s.size() != 10 || HasNonDigit(s))
        return false;
    // A weighted sum of 10 modulo 11 has no check digit: no such NIP is ever given.
    const int rest = weightedSum(s, kWeights) % 11;
    return rest != 10 && digitAt(s, 9) == rest;
}

bool CheckREGON(const QString& S)
{
    static constexpr std::array<int, 8> kWeights{8, 9, 2, 3, 4, 5, 6, 7};
    QString s = TrimBlanks(S);
    if (s.size() >= 10 && s.at(9) == u'-')
        s.remove(9, 1);
    if (s.size() < 9 || s.size() > 14 || HasNonDigit(s))
        return false;
    // A remainder of 10 counts as check digit 0 here, unlike in CheckNIP: a sum of 120 leaves 10
    // modulo 11, then 0.
    return digitAt(s, 8) == weightedSum(s, kWeights) % 11 % 10;
}

bool CheckPostalCode(const QString& S)
{
    const QString s = TrimBlanks(S);
    switch (s.size()) {
    // An empty code passes, so a caller that requires one must test for that itself.
    case 0:
        return true;
    case 5:
        return !HasNonDigit(s);
    case 6:
        return s.at(2) == u'-' && !HasNonDigit(QStringView(s).left(2)) && !HasNonDigit(QStringView(s).mid(3));
    default:
        return false;
    }
}

double PeselBirthDate(const QString& S)
{
    const QString s = TrimBlanks(S);
    // The first six digits are enough, and the check digit is not tested here. "022514" has month
    // 25, which becomes May of the 2000s: 14 May 2002. A month outside every coded range, such as
    // 15, stays as it is and ends as an invalid date, giving 0.
    if (s.size() < 6 || s.size() > 11 || HasNonDigit(s))
        return 0;
    const int yy = digitAt(s, 0) * 10 + digitAt(s, 1);
    int month = digitAt(s, 2) * 10 + digitAt(s, 3);
    const int day = digitAt(s, 4) * 10 + digitAt(s, 5);
    // The century is coded in the month: +80 the 1800s, +20 the 2000s, +40 2100s, +60 2200s.
    static constexpr struct { int offset; int century; } kCenturies[] = {
        {80, 1800}, {20, 2000}, {40, 2100}, {60, 2200}};
    int century = 1900;
    for (const auto& c : kCenturies) {
        if (month > c.offset && month <= c.offset + 12) {
            month -= c.offset;
            century = c.century;
            break;
        }
    }
    const QDate date(century + yy, month, day);
    return date.isValid() ? DateTimeSerial::fromDate(date) : 0;
}

bool PeselMatchesDate(const QString& Pesel, double Date)
{
    // A number that fails its own check is not reported as a mismatch; use CheckPESEL to find that
    // out. Truncation below drops the time of day.
    if (!CheckPESEL(Pesel))
        return true;
    return std::trunc(PeselBirthDate(Pesel)) == std::trunc(Date);
}

int Mod97Digits(QStringView Digits)
{
    // Keeps a running remainder because an account number is too long for an integer type; r stays
    // below 97, so 10 * r + 9 is at most 969.
    int r = 0;
    for (const QChar c : Digits) {
        if (isDigit(c))
            r = (10 * r + (c.unicode() - u'0')) % 97;
    }
    return r;
}

QString LettersToNumbers(QStringView S)
{
    QString out;
    out.reserve(S.size() * 2);
    for (const QChar c : S) {
        if (isDigit(c))
            out += c;
        else
            out += QString::number(c.unicode() - 55);
    }
    return out;
}

// Drops lower-case letters rather than converting them, so callers upper-case the text beforehand.
QString KeepAlnumUpper(QStringView S)
{
    QString out;
    out.reserve(S.size());
    for (const QChar c : S) {
        if (isDigit(c) || isCapital(c))
            out += c;
    }
    return out;
}

int IbanMod97(QStringView S)
{
    // Cuts before separators are removed, so country and check digits must fill the first four
    // characters unbroken; NormalizeAccountNo establishes that.
    const QString moved = S.mid(4).toString() + S.left(4).toString();
    return Mod97Digits(LettersToNumbers(KeepAlnumUpper(moved)));
}

int IbanCheckDigits(const QString& Country, const QString& Account)
{
    // Account comes without check digits; "00" stands in their place, and 98 minus the remainder
    // is the value that brings the whole number to remainder 1. The result lies between 2 and 98,
    // or is -1 for a country that is not two characters.
    const QString country = Country.isEmpty() ? QStringLiteral("PL") : Country;
    if (country.size() != 2)
        return -1;
    // Letters typed in lower case are letters of the account all the same.
    return 98 - IbanMod97(QString(country.toUpper() + QLatin1String("00") + Account.toUpper()));
}

QString IbanCheckDigitsPL(const QString& Account)
{
    return QStringLiteral("%1").arg(IbanCheckDigits(QStringLiteral("PL"), Account), 2, 10, QLatin1Char('0'));
}

// Changes U in place: leading blanks are gone even when the result is false. True speaks only of
// the opening characters; AccountNoStatus tests the length afterwards.
bool NormalizeAccountNo(QString& U)
{
    qsizetype lead = 0;
    while (lead < U.size() && (U.at(lead) == u' ' || U.at(lead) == u'\t'))
        ++lead;
    U.remove(0, lead);

    int first = -1;
    int last = -1;
    FindCharSetRun(U, u"0123456789", first, last);
    if (first == 0) {
        const int run = last + 1;
        // "NN NNNN ..." or "NNNNNNNNNN NNNN ...": check digits, or check digits and bank,
        // set apart from the rest.
        bool domestic = (run == 2 || run == 10) && run < U.size() && !isCapital(U.at(run));
        // Also takes a number written without any separators, such as 26 digits in one run, where
        // the run length alone decides nothing.
        if (!domestic && run >= 2)
            domestic = KeepAlnumUpper(U).size() == U.size();
        if (domestic) {
            U.prepend(QLatin1String("PL"));
            return true;
        }
    }
    return U.size() >= 4 && isCapital(U.at(0)) && isCapital(U.at(1)) && isDigit(U.at(2)) && isDigit(U.at(3));
}

int AccountNoStatus(const QString& S)
{
    QString u = S.toUpper();
    // Tested before normalizing: 17 plain digits would otherwise get "PL" in front, fail the
    // length test and come out as -1.
    if (isOldAccountNo(u))
        return -2;
    // A text that is no account in any known shape is an invalid account, not an uncheckable one.
    if (!NormalizeAccountNo(u) || !hasAccountLength(KeepAlnumUpper(u)))
        return -1;
    return IbanMod97(u) == 1 ? 0 : -1;
}

bool CheckBankAccount(const QString& S)
{
    const int status = AccountNoStatus(TrimBlanks(S));
    return status == 0 || status == -2;
}

int PackDate(int Year, int Month, int Day)
{
    // Year sits above bit 16, month in the next byte and day in the lowest, so packed values
    // compare in date order. 31 December 2007 gives 131530752 + 3072 + 31 = 131533855.
    return Year * 65536 + Month * 256 + Day;
}
