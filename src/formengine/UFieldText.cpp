#include "formengine/UFieldText.h"

#include <algorithm>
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


bool hasNonZeroDigit(const QString& s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
}

// --- Decimal texts -------------------------------------------------------------

void stripLeadingZeros(QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u'0')
        ++i;
    s.remove(0, i);
}

TDecimal decimalOf(Currency C)
{
    TDecimal d;
    const qint64 raw = C.raw();
    d.neg = raw < 0;
    const quint64 mag = d.neg ? 0 - quint64(raw) : quint64(raw);
    d.intDigits = QString::number(mag / Currency::kScale);
    d.frac = QString::number(mag % Currency::kScale).rightJustified(4, u'0');
    stripLeadingZeros(d.intDigits);
    return d;
}

QString storedDecimalText(TDecimal d, int Decimals)
{
    roundDecimal(d, Decimals);
    QString s = (d.neg ? u"-"_s : QString()) + (d.intDigits.isEmpty() ? u"0"_s : d.intDigits);
    if (Decimals > 0)
        s += u'.' + d.frac;
    return s;
}

QString storedAmountText(Currency C, int Decimals)
{
    // Saved for every amount: up to its four places the amount rounds itself.
    if (Decimals < 0 || Decimals > 4)
        return storedDecimalText(decimalOf(C), Decimals);
    return C.format(Decimals, false, u'.');
}

// Significant digits and the decimal exponent of the first of them.
bool scientificDigits(long double V, int Digits, bool& Neg, QString& Mantissa, int& Exp)
{
    char buf[128];
    const auto r = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::scientific, Digits - 1);
    if (r.ec != std::errc())
        return false;
    const QString s = QString::fromLatin1(buf, r.ptr - buf);
    const qsizetype e = s.indexOf(u'e');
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

TDecimal decimalOf(long double V)
{
    TDecimal d;
    QString digits;
    int exp = 0;
    if (!std::isfinite(V) || !scientificDigits(V, kSignificantDigits, d.neg, digits, exp))
        return d;
    if (exp >= 0) {
        if (digits.size() < exp + 1)
            digits = digits.leftJustified(exp + 1, u'0');
        d.intDigits = digits.left(exp + 1);
        d.frac = digits.mid(exp + 1);
    } else {
        d.frac = QString(-exp - 1, u'0') + digits;
    }
    stripLeadingZeros(d.intDigits);
    return d;
}

// Half away from zero at Decimals places; a result of zero loses its sign.
void roundDecimal(TDecimal& d, int Decimals)
{
    if (d.frac.size() <= Decimals) {
        d.frac = d.frac.leftJustified(Decimals, u'0');
    } else {
        const bool up = d.frac[Decimals] >= u'5';
        d.frac.truncate(Decimals);
        if (up) {
            QString all = d.intDigits + d.frac;
            qsizetype i = all.size() - 1;
            for (; i >= 0; --i) {
                if (all[i] == u'9') {
                    all[i] = u'0';
                } else {
                    all[i] = QChar(all[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                all.prepend(u'1');
            d.intDigits = all.left(all.size() - Decimals);
            d.frac = all.right(Decimals);
            stripLeadingZeros(d.intDigits);
        }
    }
    if (d.intDigits.isEmpty() && !hasNonZeroDigit(d.frac))
        d.neg = false;
}

QString groupThousands(const QString& IntDigits, QChar Thou)
{
    QString s = IntDigits.isEmpty() ? u"0"_s : IntDigits;
    if (Thou.isNull())
        return s;
    for (qsizetype i = s.size() - 3; i > 0; i -= 3)
        s.insert(i, Thou);
    return s;
}

QString groupedAmountText(Currency C, int Decimals, QChar Thou, QChar Dec, bool& Neg)
{
    Q_ASSERT(Decimals >= 0 && Decimals <= 4);
    // Written from the right into a buffer: no digit text is made on the way.
    const qint64 raw = C.raw();
    const quint64 mag = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    quint64 unit = 1;
    for (int i = Decimals; i < 4; ++i)
        unit *= 10;
    quint64 q = mag / unit;
    if (unit > 1 && mag % unit * 2 >= unit)
        ++q;
    Neg = raw < 0 && q != 0;
    char16_t buf[64];
    qsizetype at = std::size(buf);
    for (int i = 0; i < Decimals; ++i, q /= 10)
        buf[--at] = char16_t(u'0' + q % 10);
    if (Decimals > 0)
        buf[--at] = Dec.unicode();
    for (int digits = 0; digits == 0 || q > 0; ++digits, q /= 10) {
        if (digits > 0 && digits % 3 == 0 && !Thou.isNull())
            buf[--at] = Thou.unicode();
        buf[--at] = char16_t(u'0' + q % 10);
    }
    return QString(reinterpret_cast<const QChar*>(buf + at), std::size(buf) - at);
}

// The currency patterns with an empty currency symbol.
QString applyCurrencyPattern(const QString& N, bool Neg, int CurrFmt, int NegFmt)
{
    if (!Neg) {
        switch (CurrFmt) {
        case 2: return u" "_s + N;
        case 3: return N + u" "_s;
        default: return N;
        }
    }
    switch (NegFmt) {
    case 0: case 4: return u"("_s + N + u")"_s;
    case 1: case 2: case 5: return u"-"_s + N;
    case 3: case 6: case 7: return N + u"-"_s;
    case 8: return u"-"_s + N + u" "_s;
    case 9: case 12: return u" -"_s + N;
    case 10: return N + u" -"_s;
    case 11: return u" "_s + N + u"-"_s;
    case 13: return N + u"- "_s;
    case 14: return u"( "_s + N + u")"_s;
    case 15: return u"("_s + N + u" )"_s;
    default: return u"-"_s + N;
    }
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
    if (V == 0 || !std::isfinite(V) || !scientificDigits(V, kGeneralDigits, neg, digits, exp))
        return 0;
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    return std::clamp(int(digits.size()) - 1 - exp, 0, kSignificantDigits);
}

int generalDecimals(Currency C)
{
    // The four decimals less their trailing zeros.
    const qint64 raw = C.raw();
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
    if (std::all_of(ints.cbegin(), ints.cend(), isZero) && std::all_of(frac.cbegin(), frac.cend(), isZero))
        return Currency();
    if (n.exp > kExpLimit)
        return std::nullopt;
    if (n.exp < -kExpLimit)
        return Currency();
    // The digits with the point moved by the exponent, written once into a buffer:
    // "[-]whole[.fraction]", the whole part without its leading zeros, "0" when none.
    const qsizetype total = ints.size() + frac.size();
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
    s.replace(u',', u'.');
    while (s.startsWith(u' '))
        s.remove(0, 1);
    const auto n = scanNumber(s, u'.');
    if (!n)
        return 0;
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
    if (Kind == fkInteger)
        return toInteger(RemoveSpaces(s)).has_value();
    s.replace(u',', u'.');
    const auto n = scanNumber(s, u'.');
    return n && toLongDouble(*n);
}

// Four decimals of a number, ties to even.
std::optional<Currency> amountOfNumber(long double X)
{
    const long double scaled = std::nearbyint(X * Currency::kScale);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kRoundLimit)
        return std::nullopt;
    return Currency::fromRaw(qint64(scaled));
}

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
    const auto n = scanNumber(s, s.contains(u',') ? u',' : u'.');
    if (!n)
        return false;
    Result = hasNonZeroDigit(n->intDigits + n->frac);
    return true;
}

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
            const qsizetype stop = end < 0 ? Format.size() : end;
            out += Format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (u == u'D' || u == u'M' || u == u'Y') {
            qsizetype j = i;
            while (j < Format.size() && Format[j].toUpper() == u)
                ++j;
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
