/*
 * Turns the numbers, amounts and dates of a field into text and back without a locale: callers
 * pass the separators and pattern numbers. For writing, a number or an amount first becomes a
 * TScaledDigits, which groupedDecimalText rounds and lays out. For reading, scanNumber splits a
 * text into sign, digits and exponent, and toLongDouble or toCurrency converts those parts.
 * Nothing is kept between calls. Text that cannot be read gives an empty optional or false, except
 * in valReal, which gives 0.
 */
#include "formengine/UFieldText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include <QVarLengthArray>

#include "formengine/UErrorList.h"
#include "formengine/UFormulField.h"
#include "foundation/UQORUtils.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace fieldtext {


// Looks at the digits alone, so no number is too large or too small for it. An exponent does not
// matter here, since no power of ten turns a non-zero number into zero.
bool hasNonZeroDigit(const QString& s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
}

// --- Decimal texts -------------------------------------------------------------

TScaledDigits scaledDigitsOf(Currency C)
{
    const qint64 raw = C.raw();
    // The magnitude of the lowest value does not fit in qint64, hence unsigned.
    return {raw < 0, raw < 0 ? 0 - quint64(raw) : quint64(raw), -4};
}

// Prints V with 18 significant digits and gathers them into one integer, which stays below 10^18
// and so fits quint64. 1.5 gives 15 followed by 16 zeros, with exp 0 - 17 = -17.
TScaledDigits scaledDigitsOf(long double V)
{
    TScaledDigits d;
    char buf[128];
    const auto r = std::isfinite(V)
        ? std::to_chars(buf, buf + sizeof buf, V, std::chars_format::scientific, kSignificantDigits - 1)
        : std::to_chars_result{buf, std::errc::invalid_argument};
    if (r.ec != std::errc())
        return d;
    const char* p = buf;
    d.neg = *p == '-';
    if (d.neg)
        ++p;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p != '.')
            d.digits = d.digits * 10 + quint64(*p - '0');
    }
    int exp = 0;
    // from_chars accepts a minus but no plus, so a plus after the "e" is skipped along with it.
    if (p < r.ptr)
        std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exp);
    d.exp = exp - (kSignificantDigits - 1);
    return d;
}

namespace {
// 10^0 up to 10^19, the largest power of ten a quint64 can hold.
constexpr auto kPowersOfTen = [] {
    std::array<quint64, 20> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();
}   // namespace

QString groupedDecimalText(const TScaledDigits& V, int Decimals, QChar Thou, QChar Dec, bool& Neg, QChar Minus)
{
    Decimals = std::max(Decimals, 0);
    // Rounded to q x 10^exp, exp no lower than the last place shown.
    quint64 q = V.digits;
    int exp = V.exp;
    if (const int cut = -exp - Decimals; cut > 0) {
        if (cut >= int(kPowersOfTen.size())) {
            // Below half of the last place shown.
            q = 0;
        } else {
            const quint64 unit = kPowersOfTen[size_t(cut)];
            // Works on the magnitude, so a tie moves away from zero for both signs. 1234.565 held
            // as 12345650 x 10^-4 has cut 2 at two places: unit 100, remainder 50, so 123456
            // becomes 123457.
            q = V.digits / unit + (V.digits % unit >= unit / 2 ? 1 : 0);
        }
        exp = -Decimals;
    }
    Neg = V.neg && q != 0;
    // Counted after the rounding, because a carry can add a digit: 9.996 at two places becomes q =
    // 1000, four digits, of which 4 - 2 = 2 stand before the point.
    int qDigits = 0;
    while (qDigits < int(kPowersOfTen.size()) && q >= kPowersOfTen[size_t(qDigits)])
        ++qDigits;
    const qsizetype intDigits = q == 0 ? 1 : std::max<qsizetype>(1, qsizetype(qDigits) + exp);
    const bool grouped = !Thou.isNull();
    const bool minus = Neg && !Minus.isNull();
    // Must match exactly what the loops below write, since they fill the buffer from its end and
    // have to finish on its first character. 1,234.57 takes 4 digits, 1 separator and 3 for the
    // point and places, 8 in all.
    const qsizetype length =
        intDigits + (grouped ? (intDigits - 1) / 3 : 0) + (Decimals > 0 ? Decimals + 1 : 0) + (minus ? 1 : 0);
    // Written once from the right: no digit text is made on the way.
    QVarLengthArray<QChar, 64> buf(length);
    QChar* at = buf.data() + length;
    // Places below exp are zeros; then the digits of q, and zeros again once they run out.
    qsizetype zeros = qsizetype(exp) + Decimals;
    // Hands out the digits from the last place to the first. 1.5 held as 15000 x 10^-4 and shown
    // at six places starts with zeros = 2, then takes 0, 0, 0, 5 and 1 from q.
    const auto nextDigit = [&] {
        if (zeros > 0) {
            --zeros;
            return u'0';
        }
        const char16_t c = char16_t(u'0' + q % 10);
        q /= 10;
        return c;
    };
    for (int i = 0; i < Decimals; ++i)
        *--at = nextDigit();
    if (Decimals > 0)
        *--at = Dec;
    for (qsizetype i = 0, group = 0; i < intDigits; ++i, ++group) {
        // The separator is written only when another digit follows, so a whole part of exactly
        // three or six digits does not begin with one.
        if (group == 3 && grouped) {
            *--at = Thou;
            group = 0;
        }
        *--at = nextDigit();
    }
    if (minus)
        *--at = Minus;
    Q_ASSERT(at == buf.constData());
    return QString(buf.constData(), length);
}

namespace {
QString storedText(const TScaledDigits& V, int Decimals)
{
    // The flag is dropped, because the minus passed along already puts the sign into the text.
    bool neg = false;
    return groupedDecimalText(V, Decimals, QChar(), u'.', neg, u'-');
}
}   // namespace

QString storedNumberText(long double V, int Decimals) { return storedText(scaledDigitsOf(V), Decimals); }

QString storedAmountText(Currency C, int Decimals) { return storedText(scaledDigitsOf(C), Decimals); }

// Significant digits and the decimal exponent of the first of them.
bool scientificDigits(long double V, int Digits, bool& Neg, QString& Mantissa, int& Exp)
{
    char buf[128];
    const auto r = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::scientific, Digits - 1);
    if (r.ec != std::errc())
        return false;
    const QString s = QString::fromLatin1(buf, r.ptr - buf);
    const qsizetype e = s.indexOf(u'e');
    // Infinity and NaN are printed without an exponent, so they end here as a failure.
    if (e < 0)
        return false;
    QString m = s.left(e);
    Neg = m.startsWith(u'-');
    if (Neg)
        m.remove(0, 1);
    m.remove(u'.');
    Mantissa = m;
    Exp = s.mid(e + 1).toInt();
    return true;
}

namespace {
// What stands before and after the digits of a value.
struct TAffixes {
    QStringView before;
    QStringView after;
};

// The currency patterns with an empty currency symbol, written and read by this one table.
TAffixes currencyAffixes(bool Neg, int CurrFmt, int NegFmt)
{
    static constexpr TAffixes kPositive[] = {{u"", u""}, {u"", u""}, {u" ", u""}, {u"", u" "}};
    static constexpr TAffixes kNegative[] = {
        {u"(", u")"}, {u"-", u""},  {u"-", u""},  {u"", u"-"},  {u"(", u")"},  {u"-", u""},
        {u"", u"-"},  {u"", u"-"},  {u"-", u" "}, {u" -", u""}, {u"", u" -"},  {u" ", u"-"},
        {u" -", u""}, {u"", u"- "}, {u"( ", u")"}, {u"(", u" )"}};
    // A pattern number outside its table falls back to the bare digits, or to a leading minus
    // below zero, so the sign is not lost.
    if (!Neg)
        return CurrFmt >= 0 && CurrFmt < int(std::size(kPositive)) ? kPositive[CurrFmt] : kPositive[0];
    return NegFmt >= 0 && NegFmt < int(std::size(kNegative)) ? kNegative[NegFmt] : kNegative[1];
}
}   // namespace

// N is the text of the magnitude: with Neg the pattern brings the sign, and a minus already in N
// would be added to it. Of 12, negative pattern 0 makes (12) and pattern 3 makes 12-.
QString applyCurrencyPattern(const QString& N, bool Neg, int CurrFmt, int NegFmt)
{
    const TAffixes a = currencyAffixes(Neg, CurrFmt, NegFmt);
    if (a.before.isEmpty() && a.after.isEmpty())
        return N;
    QString s;
    s.reserve(a.before.size() + N.size() + a.after.size());
    return s.append(a.before).append(N).append(a.after);
}

void negativePatternAsSign(QString& S, int NegFmt)
{
    const TAffixes a = currencyAffixes(true, 0, NegFmt);
    // S holds no blanks, so those of the pattern must go before the comparison: pattern 15 is
    // looked for as "(" and ")", and (12) becomes -12.
    const QStringView before = a.before.trimmed();
    const QStringView after = a.after.trimmed();
    if (before == u"-" && after.isEmpty())
        return;
    // At least one character must remain between the marks; a text that does not fit the pattern
    // is left as it is.
    if (S.size() > before.size() + after.size() && S.startsWith(before) && S.endsWith(after))
        S = u'-' + S.mid(before.size(), S.size() - before.size() - after.size());
}

QString cutTrailingBlanks(QString s)
{
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// Decimals a value shows in the general format.
int generalDecimals(long double V)
{
    bool neg = false;
    QString digits;
    int exp = 0;
    // Fifteen digits drop the noise of binary fractions: 0.30000000000000004 counts as 0.3 and
    // shows one decimal.
    if (V == 0 || !std::isfinite(V) || !scientificDigits(V, kGeneralDigits, neg, digits, exp))
        return 0;
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    // The trailing zeros must be gone before this count. 0.25 has digits 25 and exponent -1, so 2
    // - 1 + 1 = 2 places; 1500 has digits 15 and exponent 3, so -2, which is raised to 0.
    return std::clamp(int(digits.size()) - 1 - exp, 0, kSignificantDigits);
}

int generalDecimals(Currency C)
{
    // The four decimals less their trailing zeros.
    const qint64 raw = C.raw();
    // Taken from the unsigned magnitude, so the lowest raw value does not overflow. A raw 12500
    // leaves 2500, which loses two zeros and gives 2 decimals.
    quint64 frac = (raw < 0 ? 0 - quint64(raw) : quint64(raw)) % Currency::kScale;
    int decimals = 4;
    while (decimals > 0 && frac % 10 == 0) {
        frac /= 10;
        --decimals;
    }
    return decimals;
}

// --- Reading numbers -------------------------------------------------------------

std::optional<TNumberSyntax> scanNumber(const QString& s, QChar Dec)
{
    TNumberSyntax n;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        n.neg = s[i++] == u'-';
    // Each run of digits is taken whole, not a character at a time.
    const auto digitsFrom = [&](qsizetype Start) {
        while (i < s.size() && isDigit(s[i]))
            ++i;
        return i == Start ? QString() : s.mid(Start, i - Start);
    };
    n.intDigits = digitsFrom(i);
    if (i < s.size() && s[i] == Dec) {
        ++i;
        n.frac = digitsFrom(i);
    }
    // One side of the separator may be empty, so "12." and ".5" pass with a point as Dec, but a
    // lone sign or separator does not.
    if (n.intDigits.isEmpty() && n.frac.isEmpty())
        return std::nullopt;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNeg = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            expNeg = s[i++] == u'-';
        const qsizetype start = i;
        long exp = 0;
        while (i < s.size() && isDigit(s[i])) {
            // Held at 100000 so that a long row of digits cannot overflow. The digits are still
            // consumed, because the text must be read to its very end.
            exp = std::min(exp * 10 + (s[i].unicode() - u'0'), 100000L);
            ++i;
        }
        if (i == start)
            return std::nullopt;
        n.exp = int(expNeg ? -exp : exp);
    }
    if (i != s.size())
        return std::nullopt;
    return n;
}

std::optional<long double> toLongDouble(const TNumberSyntax& n)
{
    // from_chars knows only the point and takes no leading plus, so the text is built anew from
    // the parts. The added 0 gives an empty fraction a digit: 12 becomes 12.0e0.
    const QByteArray text = (n.neg ? "-" : "") + (n.intDigits.isEmpty() ? QByteArray("0") : n.intDigits.toLatin1())
        + "." + n.frac.toLatin1() + "0e" + QByteArray::number(n.exp);
    long double v = 0;
    const auto r = std::from_chars(text.constData(), text.constData() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.constData() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<Currency> toCurrency(const TNumberSyntax& n)
{
    // Far beyond the range, or far below a ten-thousandth.
    constexpr int kExpLimit = 40;
    const QString& ints = n.intDigits;
    const QString& frac = n.frac;
    const auto isZero = [](QChar c) { return c == u'0'; };
    // Zero is settled before the exponent is looked at, so 0e99 is an amount of 0 and not out of
    // range.
    if (std::all_of(ints.cbegin(), ints.cend(), isZero) && std::all_of(frac.cbegin(), frac.cend(), isZero))
        return Currency();
    if (n.exp > kExpLimit)
        return std::nullopt;
    if (n.exp < -kExpLimit)
        return Currency();
    // The digits with the point moved by the exponent, written once into a buffer:
    // "[-]whole[.fraction]", the whole part without its leading zeros, "0" when none.
    const qsizetype total = ints.size() + frac.size();
    // May lie before the first digit or behind the last, where digit() supplies zeros. 12.5e-3 has
    // point 2 - 3 = -1 and is written 0.0125; 12.5e3 has point 5 and is written 12500.
    const qsizetype point = ints.size() + n.exp;
    const auto digit = [&](qsizetype K) {
        return K < 0 || K >= total ? QChar(u'0') : K < ints.size() ? ints[K] : frac[K - ints.size()];
    };
    QVarLengthArray<QChar, 96> text;
    if (n.neg)
        text.append(u'-');
    qsizetype k = 0;
    while (k < point && isZero(digit(k)))
        ++k;
    if (k >= point)
        text.append(u'0');
    for (; k < point; ++k)
        text.append(digit(k));
    if (point < total) {
        text.append(u'.');
        for (k = point; k < total; ++k)
            text.append(digit(k));
    }
    return Currency::parse(QStringView(text.constData(), text.size()));
}

std::optional<int> toInteger(const QString& s)
{
    qsizetype i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        neg = s[i++] == u'-';
    if (i == s.size())
        return std::nullopt;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i]))
            return std::nullopt;
        v = v * 10 + (s[i].unicode() - u'0');
        // Checked at every digit, so v cannot overflow. The bound is one above the highest int to
        // let 2147483648 through for a minus sign; without the minus, the check after the loop
        // turns it down.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    v = neg ? -v : v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(v);
}

// The storage form: "." as point, leading blanks allowed; 0 when unreadable.
long double valReal(const QString& Text)
{
    QString s = Text;
    // A comma counts as a point as well, so 1,5 reads as 1.5. A grouped 1.234,5 ends up with two
    // points and is unreadable.
    s.replace(u',', u'.');
    while (s.startsWith(u' '))
        s.remove(0, 1);
    const auto n = scanNumber(s, u'.');
    if (!n)
        return 0;
    // A number beyond the range of long double also gives 0. Callers that must tell this from a
    // real zero need storedTextReadable, which scans the text in the same way.
    return toLongDouble(*n).value_or(0);
}

// Whether a storage text reads as a number ("." or "," as point, leading blanks);
// a blank text is an empty value.
bool storedTextReadable(const QString& Text, std::uint8_t Kind)
{
    QString s = Text;
    while (s.startsWith(u' '))
        s.remove(0, 1);
    if (s.isEmpty())
        return true;
    // Integers take a stricter path: toInteger knows neither point nor exponent, so 12.0 and 1e3
    // are unreadable for this kind although valReal would read both.
    if (Kind == fkInteger)
        return toInteger(RemoveSpaces(s)).has_value();
    s.replace(u',', u'.');
    const auto n = scanNumber(s, u'.');
    return n && toLongDouble(*n);
}

// Four decimals of a number, ties to even.
std::optional<Currency> amountOfNumber(long double X)
{
    // nearbyint follows the current rounding mode, which is to even by default: 0.03125 scales to
    // 312.5 and becomes 312, an amount of 0.0312.
    const long double scaled = std::nearbyint(X * Currency::kScale);
    // Must come before the cast, since converting a NaN or an out-of-range value to qint64 is
    // undefined.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kRoundLimit)
        return std::nullopt;
    return Currency::fromRaw(qint64(scaled));
}

// Result is written only when the return value is true; otherwise the caller's value stays.
bool variantToBool(const QVariant& V, bool& Result)
{
    switch (V.typeId()) {
    case QMetaType::Bool:
        Result = V.toBool();
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        Result = V.toDouble() != 0;
        return true;
    default:
        break;
    }
    const QString s = V.toString().trimmed();
    if (s.compare(u"True"_s, Qt::CaseInsensitive) == 0) {
        Result = true;
        return true;
    }
    if (s.compare(u"False"_s, Qt::CaseInsensitive) == 0) {
        Result = false;
        return true;
    }
    // A comma anywhere makes it the decimal separator: "0,00" is false and "0,5" is true, while
    // "1.234,5" cannot be read. An empty text is not read either, so it does not count as false.
    const auto n = scanNumber(s, s.contains(u',') ? u',' : u'.');
    if (!n)
        return false;
    Result = hasNonZeroDigit(n->intDigits + n->frac);
    return true;
}

// Goes by the stored type, not the content: a text "12" is not numeric, and neither is a bool,
// though variantToBool accepts both.
bool isNumeric(const QVariant& V)
{
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// --- Dates ---------------------------------------------------------------------

TDateOrder dateOrder(const QString& Format)
{
    // The first of these letters decides and the rest is not looked at: dd/mm/yyyy gives DMY. A
    // format without any of them counts as MDY.
    for (const QChar c : Format) {
        switch (c.toUpper().unicode()) {
        case u'E':
        case u'Y':
            return TDateOrder::YMD;
        case u'M':
            return TDateOrder::MDY;
        case u'D':
            return TDateOrder::DMY;
        default:
            break;
        }
    }
    return TDateOrder::MDY;
}

bool scanDateNumber(const QString& s, qsizetype& Pos, int& Number, int& Length)
{
    while (Pos < s.size() && s[Pos] == u' ')
        ++Pos;
    qsizetype i = Pos;
    int n = 0;
    // Stops once the number has four digits, so 20240131 gives 2024 and leaves Pos at 0131; this
    // also keeps n below 10000. Leading zeros count in Length, which tells 05 from 5.
    while (i < s.size() && isDigit(s[i]) && n < 1000)
        n = n * 10 + (s[i++].unicode() - u'0');
    if (i == Pos)
        return false;
    Length = int(i - Pos);
    Number = n;
    Pos = i;
    return true;
}

bool scanDateChar(const QString& s, qsizetype& Pos, QChar C)
{
    // Blanks passed here stay passed even when C is not found, as in scanDateNumber. If C is
    // itself a blank, none are skipped and exactly one is taken.
    while (Pos < s.size() && s[Pos] == u' ' && C != u' ')
        ++Pos;
    if (Pos < s.size() && s[Pos] == C) {
        ++Pos;
        return true;
    }
    return false;
}

// The date parts by their letters (d, dd, m, mm, yy, yyyy); "/" stands for the
// separator, quoted text is copied.
QString formatDateText(const QDate& D, const QString& Format, QChar Sep)
{
    QString out;
    qsizetype i = 0;
    while (i < Format.size()) {
        const QChar c = Format[i];
        const QChar u = c.toUpper();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = Format.indexOf(c, i + 1);
            // A quote without its partner copies the rest of the format, and i then lies past the
            // end, which ends the loop.
            const qsizetype stop = end < 0 ? Format.size() : end;
            out += Format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (u == u'D' || u == u'M' || u == u'Y') {
            qsizetype j = i;
            while (j < Format.size() && Format[j].toUpper() == u)
                ++j;
            // The length of the run picks the form: one letter gives a day or month without
            // padding, more give two digits, so mmm still writes 03 for March. Up to two year
            // letters write 2005 as 05, more write all four digits.
            const qsizetype run = j - i;
            if (u == u'D')
                out += run == 1 ? QString::number(D.day()) : QString::number(D.day()).rightJustified(2, u'0');
            else if (u == u'M')
                out += run == 1 ? QString::number(D.month()) : QString::number(D.month()).rightJustified(2, u'0');
            else if (run <= 2)
                out += QString::number(D.year() % 100).rightJustified(2, u'0');
            else
                out += QString::number(D.year()).rightJustified(4, u'0');
            i = j;
            continue;
        }
        out += c == u'/' ? Sep : c;
        ++i;
    }
    return out;
}

}   // namespace fieldtext
