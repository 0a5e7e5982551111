#pragma once

// Number and date texts of a field: reading, rounding and formatting as decimal digits.

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

#include "platform/Currency.h"

namespace fieldtext {

inline constexpr int kSignificantDigits = 18;
inline constexpr int kGeneralDigits = 15;
// Integers beyond this cannot be rounded any more.
inline constexpr long double kRoundLimit = 9.2233720368547758e18L;
inline constexpr qint64 kAmountLimitRaw = 9223372036854775800;
static_assert(static_cast<long double>(kAmountLimitRaw) == kRoundLimit);

inline bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A value as Digits x 10^Exp and its sign.
struct TScaledDigits {
    bool neg = false;
    quint64 digits = 0;
    int exp = 0;
};

// Sign, digits with one optional decimal separator, optional exponent.
struct TNumberSyntax {
    bool neg = false;
    QString intDigits;
    QString frac;
    int exp = 0;
};

enum class TDateOrder { MDY, DMY, YMD };

bool hasNonZeroDigit(const QString& s);

TScaledDigits scaledDigitsOf(Currency C);

// The first kSignificantDigits digits; 0 when not finite.
TScaledDigits scaledDigitsOf(long double V);

// The one writer of every number and amount text: V at Decimals places rounded half
// away from zero, the whole part grouped by three with Thou (none when null), Dec
// before the places; Neg when the rounded value is below zero (a zero loses its sign),
// and then Minus before it unless null.
QString groupedDecimalText(const TScaledDigits& V, int Decimals, QChar Thou, QChar Dec, bool& Neg,
                           QChar Minus = QChar());

// The storage text of a number or an amount: "." as point, no grouping, Decimals
// places, "-" only before a value that is not zero.
QString storedNumberText(long double V, int Decimals);
QString storedAmountText(Currency C, int Decimals);

// Significant digits and the decimal exponent of the first of them.
bool scientificDigits(long double V, int Digits, bool& Neg, QString& Mantissa, int& Exp);

// The currency patterns with an empty currency symbol.
QString applyCurrencyPattern(const QString& N, bool Neg, int CurrFmt, int NegFmt);

// A text without blanks written with NegFmt's pattern of a value below zero,
// given a leading "-" instead: what the pattern writes reads back.
void negativePatternAsSign(QString& S, int NegFmt);

QString cutTrailingBlanks(QString s);

// Decimals a value shows in the general format.
int generalDecimals(long double V);

int generalDecimals(Currency C);

std::optional<TNumberSyntax> scanNumber(const QString& s, QChar Dec);

std::optional<long double> toLongDouble(const TNumberSyntax& n);

std::optional<Currency> toCurrency(const TNumberSyntax& n);

std::optional<int> toInteger(const QString& s);

// The storage form: "." as point, leading blanks allowed; 0 when unreadable.
long double valReal(const QString& Text);

// Whether a storage text reads as a number ("." or "," as point, leading blanks);
// a blank text is an empty value.
bool storedTextReadable(const QString& Text, std::uint8_t Kind);

// Four decimals of a number, ties to even.
std::optional<Currency> amountOfNumber(long double X);

// The amounts a field holds: the storage text of a larger one would not read back.
inline bool amountInRange(Currency C) { return C.raw() < kAmountLimitRaw && C.raw() > -kAmountLimitRaw; }

bool variantToBool(const QVariant& V, bool& Result);

bool isNumeric(const QVariant& V);

TDateOrder dateOrder(const QString& Format);

bool scanDateNumber(const QString& s, qsizetype& Pos, int& Number, int& Length);

bool scanDateChar(const QString& s, qsizetype& Pos, QChar C);

// The date parts by their letters (d, dd, m, mm, yy, yyyy); "/" stands for the
// separator, quoted text is copied.
QString formatDateText(const QDate& D, const QString& Format, QChar Sep);

}   // namespace fieldtext
