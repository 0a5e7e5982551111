/*
 * Evaluates a typed arithmetic expression exactly and rounds only when the result leaves as a
 * Currency or a long double. Parser is a recursive descent whose rules return Fractions, so the
 * value is computed while the text is read and no tree is kept. The rules share m_pos, which
 * stands on a non-blank character or at the end whenever a rule starts, and m_depth, which bounds
 * the recursion. The checked helpers and Fraction::make hold numerators and denominators below
 * kLimit, and faults leave as EQORError through fail.
 */
#include "foundation/UArithEval.h"

#include "platform/QORError.h"

#include <QString>

namespace {
using Wide = __int128;

// Magnitudes stay below 2^120 so that a remainder times 10 and the sums of two
// cross products can never leave the 127 bits of Wide.
constexpr Wide kLimit = Wide(1) << 120;

[[noreturn]] void fail(const QString& text) { throw EQORError(text); }

[[noreturn]] void failRange() { fail(QStringLiteral("Liczba lub wynik działania jest zbyt duży.")); }

[[noreturn]] void failDivisionByZero() { fail(QStringLiteral("Dzielenie przez zero.")); }

Wide magnitude(Wide v) { return v < 0 ? -v : v; }

// Euclid's algorithm: (12, 18) goes to (18, 12), (12, 6), (6, 0) and gives 6. With one argument
// zero it returns the magnitude of the other, which is how make turns 0/d into 0/1.
Wide gcd(Wide a, Wide b)
{
    a = magnitude(a);
    b = magnitude(b);
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Two factors below 2^120 may have a product of up to 240 bits, so the builtin catches what leaves
// Wide and the second test what fits Wide but not the limit.
Wide checkedMul(Wide a, Wide b)
{
    Wide r = 0;
    if (__builtin_mul_overflow(a, b, &r) || magnitude(r) >= kLimit)
        failRange();
    return r;
}

Wide checkedAdd(Wide a, Wide b)
{
    const Wide r = a + b;   // both below 2^120: no overflow of Wide
    if (magnitude(r) >= kLimit)
        failRange();
    return r;
}

// num / den in lowest terms, den > 0.
struct Fraction {
    Wide num = 0;
    Wide den = 1;

    // d must not be zero; operator/ and power check that before they swap numerator and
    // denominator. 6/-4 becomes -6/4 and then, with g = 2, -3/2.
    static Fraction make(Wide n, Wide d)
    {
        if (d < 0) {
            n = -n;
            d = -d;
        }
        const Wide g = gcd(n, d);
        if (g > 1) {
            n /= g;
            d /= g;
        }
        if (magnitude(n) >= kLimit || d >= kLimit)
            failRange();
        return {n, d};
    }
};

// Works over the least common denominator to keep the products small: for 1/4 + 1/6, g is 2, the
// numerator 1*3 + 1*2 = 5 and the denominator 2*6 = 12.
Fraction operator+(Fraction a, Fraction b)
{
    const Wide g = gcd(a.den, b.den);
    const Wide n = checkedAdd(checkedMul(a.num, b.den / g), checkedMul(b.num, a.den / g));
    return Fraction::make(n, checkedMul(a.den / g, b.den));
}

Fraction operator-(Fraction a) { return {-a.num, a.den}; }

// Cancels crosswise before multiplying, so a product that fits in lowest terms is not refused for
// a large step in between: 10/3 * 3/1 has g2 = 3 and multiplies just 10*1 and 1*1.
Fraction operator*(Fraction a, Fraction b)
{
    const Wide g1 = a.num == 0 ? 1 : gcd(a.num, b.den);
    const Wide g2 = b.num == 0 ? 1 : gcd(b.num, a.den);
    return Fraction::make(checkedMul(a.num / g1, b.num / g2), checkedMul(a.den / g2, b.den / g1));
}

Fraction operator/(Fraction a, Fraction b)
{
    if (b.num == 0)
        failDivisionByZero();
    return a * Fraction::make(b.den, b.num);
}

// A negative exponent inverts the base first: 2^-1 becomes (1/2)^1. 0^0 gives 1, and zero to a
// negative power counts as division by zero.
Fraction power(Fraction base, Fraction exponent)
{
    if (exponent.den != 1)
        fail(QStringLiteral("Wykładnik potęgi musi być liczbą całkowitą."));
    Wide n = exponent.num;
    if (n < 0) {
        if (base.num == 0)
            failDivisionByZero();
        base = Fraction::make(base.den, base.num);
        n = -n;
    }
    Fraction result{1, 1};
    if (base.num == 0)
        return n == 0 ? result : Fraction{};
    // 1 and -1 never grow, so they are settled by the parity of n and may take an exponent far
    // beyond the 120 steps allowed below.
    if (base.den == 1 && magnitude(base.num) == 1)
        return {(base.num < 0 && n % 2 != 0) ? -1 : 1, 1};
    // Any other base at least doubles or halves per step: beyond 120 steps it must overflow.
    if (n > 120)
        failRange();
    for (Wide i = 0; i < n; ++i)
        result = result * base;
    return result;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

class Parser {
public:
    Parser(QStringView text, QChar separator) : m_text(text), m_sep(separator) {}

    Fraction run()
    {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("Brak liczby lub działania."));
        const Fraction value = expression();
        if (!atEnd()) {
            if (peek() == u')')
                fail(QStringLiteral("Nawias zamykający na pozycji %1 nie ma pary.").arg(m_pos + 1));
            failAtCurrent();
        }
        return value;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return m_text[m_pos]; }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(peek()))
            ++m_pos;
    }

    // Skips the blanks after the accepted character, so the next rule finds its first character at
    // once. On a mismatch nothing moves.
    bool accept(QChar c)
    {
        if (atEnd() || peek() != c)
            return false;
        ++m_pos;
        skipBlanks();
        return true;
    }

    // Picks the message by the character that could not be used. In "2(3)" the parenthesis means a
    // missing operator, in "1,2,3" with a comma separator the second comma means a malformed
    // number. Positions are shown counted from 1.
    [[noreturn]] void failAtCurrent() const
    {
        if (atEnd())
            fail(QStringLiteral("Niedokończone działanie: brak liczby na końcu."));
        const QChar c = peek();
        if (QStringView(u"+-*/^)").contains(c))
            fail(QStringLiteral("Brak liczby na pozycji %1.").arg(m_pos + 1));
        if (isDigit(c) || c == u'(')
            fail(QStringLiteral("Brak znaku działania na pozycji %1.").arg(m_pos + 1));
        if (c == m_sep)
            fail(QStringLiteral("Błędna liczba na pozycji %1.").arg(m_pos + 1));
        fail(QStringLiteral("Niedozwolony znak \"%1\" na pozycji %2.").arg(c).arg(m_pos + 1));
    }

    // The loop makes the operators left-associative: 10-4-3 is (10-4)-3 = 3, where recursion on
    // the right side would give 9.
    Fraction expression()
    {
        Fraction value = term();
        for (;;) {
            if (accept(u'+'))
                value = value + term();
            else if (accept(u'-'))
                value = value + -term();
            else
                return value;
        }
    }

    Fraction term()
    {
        Fraction value = unary();
        for (;;) {
            if (accept(u'*'))
                value = value * unary();
            else if (accept(u'/'))
                value = value / unary();
            else
                return value;
        }
    }

    // Every nesting (a parenthesis, a sign, an exponent) passes through here; a
    // pasted text of thousands of them must not run the stack out.
    Fraction unary()
    {
        if (m_depth >= kMaxDepth)
            fail(QStringLiteral("Zbyt wiele zagnieżdżonych nawiasów, znaków lub potęg na pozycji %1.").arg(m_pos + 1));
        ++m_depth;
        const Fraction value = nested();
        --m_depth;
        return value;
    }

    // A sign takes the whole power after it, so -2^2 is -(2^2). The exponent is read by unary,
    // which allows 2^-1 and makes 2^3^2 equal to 2^9 = 512.
    Fraction nested()
    {
        if (accept(u'-'))
            return -unary();
        if (accept(u'+'))
            return unary();
        const Fraction base = primary();
        if (accept(u'^'))
            return power(base, unary());
        return base;
    }

    Fraction primary()
    {
        if (accept(u'(')) {
            const Fraction value = expression();
            if (!accept(u')')) {
                if (atEnd())
                    fail(QStringLiteral("Brak nawiasu zamykającego."));
                failAtCurrent();
            }
            return value;
        }
        return number();
    }

    // Blanks between digits are skipped like anywhere else: "1 234,5" is one number.
    Fraction number()
    {
        const qsizetype start = m_pos;
        Wide num = 0;
        Wide den = 1;
        bool anyDigit = false;
        bool afterSeparator = false;
        while (!atEnd()) {
            const QChar c = peek();
            if (isDigit(c)) {
                num = checkedAdd(checkedMul(num, 10), c.unicode() - u'0');
                if (afterSeparator)
                    den = checkedMul(den, 10);
                anyDigit = true;
            } else if (c == m_sep && !afterSeparator) {
                afterSeparator = true;
            } else if (!isBlank(c)) {
                break;
            }
            ++m_pos;
        }
        // A lone separator has already been consumed, so the error points back at start; otherwise
        // m_pos still stands on the offending character.
        if (!anyDigit) {
            if (afterSeparator)
                fail(QStringLiteral("Błędna liczba na pozycji %1.").arg(start + 1));
            failAtCurrent();
        }
        return Fraction::make(num, den);
    }

    static constexpr int kMaxDepth = 100;

    QStringView m_text;
    QChar m_sep;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

Fraction evaluate(QStringView text, QChar decimalSeparator)
{
    return Parser(text, decimalSeparator).run();
}
}

Currency EvaluateArithmeticCurrency(QStringView text, QChar decimalSeparator)
{
    const Fraction value = evaluate(text, decimalSeparator);
    // Four decimal digits by long division, then half away from zero on the rest.
    const Wide whole = magnitude(value.num) / value.den;
    // Tested before the scaling, because a whole part near 2^120 times 10^4 would leave Wide. The
    // exact bound is tested after rounding.
    if (whole > std::numeric_limits<qint64>::max() / Currency::kScale + 1)
        failRange();
    Wide rest = magnitude(value.num) % value.den;
    Wide scaled = whole;
    for (int i = 0; i < 4; ++i) {
        rest *= 10;
        scaled = scaled * 10 + rest / value.den;
        rest %= value.den;
    }
    // The remainder is that of the magnitude, so halves move away from zero for both signs:
    // 1/20000 leaves scaled 0 and rest 10000, rounds to 1, and -1/20000 to -1.
    if (2 * rest >= value.den)
        ++scaled;
    if (scaled > std::numeric_limits<qint64>::max())
        failRange();
    const qint64 raw = static_cast<qint64>(scaled);
    return Currency::fromRaw(value.num < 0 ? -raw : raw);
}

// Numerator and denominator are each converted and then divided; these are the only roundings on
// this path.
long double EvaluateArithmetic(QStringView text, QChar decimalSeparator)
{
    const Fraction value = evaluate(text, decimalSeparator);
    return static_cast<long double>(value.num) / static_cast<long double>(value.den);
}
