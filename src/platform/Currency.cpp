/*
 * Does exact arithmetic, rounding, parsing and formatting on amounts kept as a 64-bit count of
 * ten-thousandths. Arithmetic widens to 128 bits, finishes the sum, product or quotient there, and
 * narrows through checked(), which throws when the result has left the range. Rounded products,
 * quotients and multiples share roundedQuotient(), while floating-point input takes its own path
 * through scaledFrom(). parse() answers bad text with an empty optional instead of throwing.
 */
#include "platform/Currency.h"

#include <iterator>

#include "platform/AmountOverflow.h"

#include <cmath>
#include <cstdint>

namespace {
using Wide = __int128;

[[noreturn]] void throwOverflow()
{
    throw EAmountOverflow();
}

// The product of two 64-bit values is at most 2^126 in magnitude, so Wide holds it whole and the
// limits are tested before the narrowing cast.
Currency checked(Wide value)
{
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        throwOverflow();
    return Currency::fromRaw(static_cast<qint64>(value));
}

Wide magnitude(Wide v) { return v < 0 ? -v : v; }

Wide roundedQuotient(Wide n, Wide d)
{
    Wide q = n / d;
    // Division has truncated towards zero, so half a divisor or more left over moves q one step
    // away from zero: 25000 / 10000 leaves 5000 and gives 3. The sign comes from the operands
    // because q may be 0, as in -5000 / 10000, which must give -1.
    if (2 * magnitude(n % d) >= magnitude(d))
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

// value * 10,000 rounded half away from zero, computed on the exact binary value so
// that no intermediate product can round first.
template <typename F>
Currency scaledFrom(F value)
{
    if (!std::isfinite(value))
        throwOverflow();
    if (value == 0)
        return {};
    constexpr int digits = std::numeric_limits<F>::digits;
    int exponent = 0;
    const F fraction = std::frexp(value, &exponent);
    // Exact: |fraction| * 2^digits is a whole number below 2^digits. Read through a
    // 64-bit integer where it fits, which spares the slow wide conversion.
    Wide mantissa = 0;
    if constexpr (digits <= 64) {
        // Shifting by digits - 1 and then doubling keeps the shift legal when digits is 64.
        constexpr F scale = F(std::uint64_t(1) << (digits - 1)) * 2;   // 2^digits
        mantissa = Wide(static_cast<std::uint64_t>(std::fabs(fraction) * scale));
        if (fraction < 0)
            mantissa = -mantissa;
    } else {
        mantissa = static_cast<Wide>(std::ldexp(fraction, digits));
    }
    const int shift = exponent - digits;
    const Wide scaled = mantissa * Currency::kScale;                        // below 2^78
    if (shift >= 0) {
        // The mantissa of a nonzero value has its top bit set, so a larger shift is far out of
        // range; up to 48 the product stays below 2^126.
        if (shift > 48)
            throwOverflow();
        return checked(scaled * (Wide(1) << shift));
    }
    const int down = -shift;
    // scaled is below 2^78, so here the value is far under half a unit and rounds to zero; the
    // test also keeps the shifts within Wide.
    if (down > 100)
        return {};
    // Adding half to the magnitude before the shift rounds halves away from zero once the sign is
    // back: 0.03125 is 312.5 units and becomes 313, -0.03125 becomes -313.
    const Wide half = Wide(1) << (down - 1);
    const Wide rounded = (magnitude(scaled) + half) >> down;
    return checked(scaled < 0 ? -rounded : rounded);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == QChar(0x202F);
}

int digitOf(QChar c) { return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : -1; }
}

Currency Currency::fromInteger(qint64 whole) { return checked(Wide(whole) * kScale); }
Currency Currency::fromDouble(double value) { return scaledFrom(value); }
Currency Currency::fromLongDouble(long double value) { return scaledFrom(value); }

double Currency::toDouble() const { return static_cast<double>(m_raw) / kScale; }
long double Currency::toLongDouble() const { return static_cast<long double>(m_raw) / kScale; }

Currency Currency::operator+(Currency other) const { return checked(Wide(m_raw) + other.m_raw); }
Currency Currency::operator-(Currency other) const { return checked(Wide(m_raw) - other.m_raw); }
// Widening comes before the negation because min() has no positive counterpart in 64 bits;
// checked() then throws.
Currency Currency::operator-() const { return checked(-Wide(m_raw)); }
Currency Currency::operator*(qint64 factor) const { return checked(Wide(m_raw) * factor); }

Currency Currency::mulRounded(Currency other) const
{
    // Both factors carry the scale, so one is divided out again: 0.0003 * 0.5 is 3 * 5000 / 10000
    // = 1.5 units, rounded to 2; mulTruncated gives 1.
    return checked(roundedQuotient(Wide(m_raw) * other.m_raw, kScale));
}

Currency Currency::mulTruncated(Currency other) const
{
    return checked(Wide(m_raw) * other.m_raw / kScale);
}

Currency Currency::divRounded(Currency divisor) const
{
    if (divisor.m_raw == 0)
        throw EQORError(QStringLiteral("Dzielenie przez zero."));
    // The dividend is scaled first, or the quotient would lose its decimals: 2 / 3 is 20000 *
    // 10000 / 30000, rounded to 6667 units; divTruncated gives 6666.
    return checked(roundedQuotient(Wide(m_raw) * kScale, divisor.m_raw));
}

Currency Currency::divTruncated(Currency divisor) const
{
    if (divisor.m_raw == 0)
        throw EQORError(QStringLiteral("Dzielenie przez zero."));
    return checked(Wide(m_raw) * kScale / divisor.m_raw);
}

Currency Currency::roundedTo(Currency unit) const
{
    Q_ASSERT(unit.m_raw > 0);
    if (unit.m_raw <= 0)
        return *this;
    // 1.2350 to a grosz is 12350 / 100 = 123.5, rounded to 124 and back to 12400. Rounding away
    // from zero near max() or min() can leave the range, hence checked(); truncatedTo() moves only
    // towards zero and needs no check.
    return checked(roundedQuotient(m_raw, unit.m_raw) * unit.m_raw);
}

Currency Currency::truncatedTo(Currency unit) const
{
    Q_ASSERT(unit.m_raw > 0);
    if (unit.m_raw <= 0)
        return *this;
    return fromRaw(m_raw / unit.m_raw * unit.m_raw);
}

std::optional<Currency> Currency::parse(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;

    qsizetype i = begin;
    bool negative = false;
    if (i < end && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';

    // Anything beyond 20 digits is out of range anyway; stopping there keeps Wide exact.
    constexpr Wide kTooBig = Wide(100000000000000000LL) * 1000;
    Wide whole = 0;
    int digits = 0;
    for (; i < end; ++i) {
        const int d = digitOf(text[i]);
        if (d >= 0) {
            whole = whole * 10 + d;
            if (whole > kTooBig)
                return std::nullopt;
            ++digits;
        } else if (isBlank(text[i])) {
            // A blank must stand directly between two digits, so "1  234" with two blanks and "1
            // ,5" are refused. Groups need not have three digits.
            if (digits == 0 || i + 1 >= end || digitOf(text[i - 1]) < 0 || digitOf(text[i + 1]) < 0)
                return std::nullopt;
        } else {
            break;
        }
    }

    Wide fraction = 0;
    if (i < end && (text[i] == u',' || text[i] == u'.')) {
        ++i;
        int places = 0;
        bool roundUp = false;
        for (; i < end; ++i) {
            const int d = digitOf(text[i]);
            if (d < 0)
                return std::nullopt;
            if (places < 4)
                fraction = fraction * 10 + d;
            else if (places == 4)
                roundUp = d >= 5;
            ++places;
            ++digits;
        }
        for (int p = places; p < 4; ++p)
            fraction *= 10;
        // No carry is needed here: 1,99995 makes fraction 10000, which the sum below turns into
        // 2,0000.
        if (roundUp)
            ++fraction;
    }
    // A separator needs a digit on one side only: "5," and ",5" pass, while "," or a lone sign has
    // no digits and is refused.
    if (i != end || digits == 0)
        return std::nullopt;

    // The sign is applied before the range test, so the lowest amount, whose magnitude exceeds the
    // highest, can still be parsed.
    const Wide value = whole * kScale + fraction;
    const Wide signedValue = negative ? -value : value;
    if (signedValue > std::numeric_limits<qint64>::max() || signedValue < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return fromRaw(static_cast<qint64>(signedValue));
}

QString Currency::format(int decimals, bool thousandsBlank, QChar point) const
{
    decimals = qBound(0, decimals, 4);
    quint64 divisor = 1;
    for (int i = decimals; i < 4; ++i)
        divisor *= 10;
    quint64 unitsPerWhole = 1;
    for (int i = 0; i < decimals; ++i)
        unitsPerWhole *= 10;

    // The magnitude of the lowest value does not fit in qint64, hence unsigned.
    const quint64 absRaw = m_raw < 0 ? quint64(0) - quint64(m_raw) : quint64(m_raw);
    // Rounds the magnitude half up, which is half away from zero for the signed amount: raw 12350
    // with two decimals gives 123 and 50 left over, so 124 units, "1,24".
    const quint64 units = absRaw / divisor + (divisor > 1 && absRaw % divisor * 2 >= divisor ? 1 : 0);
    quint64 whole = units / unitsPerWhole;
    quint64 fraction = units % unitsPerWhole;

    // Every amount shown or saved comes here: written backwards into a buffer of its own.
    char16_t buf[48];
    char16_t* const end = buf + std::size(buf);
    char16_t* p = end;
    for (int i = 0; i < decimals; ++i) {
        *--p = char16_t(u'0' + fraction % 10);
        fraction /= 10;
    }
    if (decimals > 0)
        *--p = point.unicode();
    int digits = 0;
    // Runs at least once, so an amount below one still gets its "0" before the separator.
    do {
        if (thousandsBlank && digits > 0 && digits % 3 == 0)
            *--p = u' ';
        *--p = char16_t(u'0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole != 0);
    // An amount that rounds to nothing loses its minus: raw -40 with two decimals is "0,00".
    if (m_raw < 0 && units != 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}
