#pragma once
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <limits>
#include <optional>

// Money: a 64-bit count of ten-thousandths. Never held in a double; doubles and
// long doubles come in and go out only through the explicit, rounded conversions.
// Every operation that would leave the 64-bit range throws EQORError instead of wrapping.
class Currency {
public:
    static constexpr qint64 kScale = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromRaw(qint64 tenThousandths) { return Currency(tenThousandths); }
    static Currency fromInteger(qint64 whole);
    // The exact binary value times 10,000, rounded half away from zero. NaN, infinities
    // and values outside the range throw EQORError.
    static Currency fromDouble(double value);
    static Currency fromLongDouble(long double value);

    static constexpr Currency max() { return Currency(std::numeric_limits<qint64>::max()); }
    static constexpr Currency min() { return Currency(std::numeric_limits<qint64>::min()); }
    // Units for roundedTo/truncatedTo.
    static constexpr Currency grosz() { return Currency(100); }
    static constexpr Currency tenGroszy() { return Currency(1000); }
    static constexpr Currency zloty() { return Currency(kScale); }

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const;
    long double toLongDouble() const;
    constexpr bool isZero() const { return m_raw == 0; }

    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency operator-() const;
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }
    Currency operator*(qint64 factor) const;
    Currency& operator*=(qint64 factor) { return *this = *this * factor; }
    friend Currency operator*(qint64 factor, Currency value) { return value * factor; }

    // Product and quotient of two amounts, back to four decimals with the rounding named.
    // Division by zero throws EQORError.
    Currency mulRounded(Currency other) const;
    Currency mulTruncated(Currency other) const;
    Currency divRounded(Currency divisor) const;
    Currency divTruncated(Currency divisor) const;

    // To a multiple of unit (grosz(), tenGroszy(), zloty() or any positive amount).
    Currency roundedTo(Currency unit) const;     // half away from zero
    Currency truncatedTo(Currency unit) const;   // towards zero

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) { return a.m_raw <=> b.m_raw; }

    // Accepts "1 234,50", "1234.5", "-12,3456", "+7": one optional sign, digits with blanks
    // or non-breaking blanks between them, and "," or "." once as the decimal separator.
    // Leading and trailing blanks are ignored; more than four decimals are rounded half away
    // from zero. Anything else, or a value outside the range, gives no value.
    static std::optional<Currency> parse(QStringView text);

    // Rounded half away from zero to decimals (0..4), "," (or point) as decimal separator,
    // optionally a blank between thousands: "-1 234,50". Independent of the process locale.
    QString format(int decimals = 2, bool thousandsBlank = true, QChar point = u',') const;

private:
    explicit constexpr Currency(qint64 raw) : m_raw(raw) {}
    qint64 m_raw = 0;
};
