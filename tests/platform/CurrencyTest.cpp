/*
 * Checks a money type that holds a signed 64-bit count of ten-thousandths, so 1,5 is stored as
 * 15000. Tables pair text, floating-point values or rounding units with the exact result expected,
 * and include the qint64 limits, where rounding or negating can leave the range. Ties round away
 * from zero unless the operation is named as truncating. Unacceptable text gives an empty
 * optional, while arithmetic overflow and division by zero throw EQORError.
 */
#include <gtest/gtest.h>

#include "platform/Currency.h"
#include "platform/QORError.h"

#include <cmath>

namespace {
Currency raw(qint64 v) { return Currency::fromRaw(v); }
// Dereferences the optional unchecked, so the text must be one that parse accepts; rejected text
// needs a direct call to parse.
Currency money(const char16_t* text) { return *Currency::parse(QStringView(text)); }
}

TEST(Currency, ParsesBlanksSignsAndBothSeparators)
{
    struct Case { const char16_t* text; qint64 raw; };
    // Comma and point mean the same, and blanks may group the digits: "1 234,50" is 1234.5 times
    // 10000, or 12345000 raw. Either side of the separator may be empty, but not both.
    const Case cases[] = {
        {u"1 234,50", 12345000},
        {u"1234.5", 12345000},
        {u"-12,3456", -123456},
        {u"1 234,5", 12345000},
        {u"1\u00A0234\u00A0567,89", 12345678900},
        {u"  +7 ", 70000},
        {u",5", 5000},
        {u"-.5", -5000},
        {u"5,", 50000},
        {u"0", 0},
        {u"-0,00", 0},
        // Beyond four decimals: half away from zero on the decimal text.
        {u"1,23455", 12346},
        {u"1,234549", 12345},
        {u"-0,00005", -1},
        {u"922 337 203 685 477,5807", std::numeric_limits<qint64>::max()},
        {u"-922337203685477.5808", std::numeric_limits<qint64>::min()},
        {u"-922337203685477,58075", std::numeric_limits<qint64>::min()},
    };
    for (const auto& c : cases) {
        const auto value = Currency::parse(QStringView(c.text));
        ASSERT_TRUE(value.has_value()) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(value->raw(), c.raw) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(Currency, RejectsBadTextAndValuesOutOfRange)
{
    // A blank inside the number must be single and stand between digits of the whole part. Range
    // is judged after rounding: 922337203685477,58075 becomes 922337203685477,5808, one step above
    // the maximum, though the same digits with a minus round to exactly the minimum.
    const char16_t* bad[] = {
        u"", u"   ", u"-", u"+", u",", u"abc", u"12a", u"1,2,3", u"1.234,50", u"1,234.50",
        u"1e5", u"--1", u"- 1", u"1 ,5", u"1, 5", u"1,5 0", u"1  234", u" 1 ,", u"0x10",
        u"922337203685477,5808", u"922337203685477,58075", u"-922337203685477,5809",
        u"99999999999999999999999999999",
    };
    for (const char16_t* text : bad)
        EXPECT_FALSE(Currency::parse(QStringView(text)).has_value()) << QString::fromUtf16(text).toStdString();
}

TEST(Currency, FormatsWithCommaBlanksAndHalfAwayFromZero)
{
    struct Case { qint64 raw; int decimals; bool blanks; const char16_t* text; };
    // Rounding can carry into a new digit: 99995 at three decimals gives 10,000. The sign is
    // chosen after rounding, and the magnitude of the minimum does not fit in qint64, so it cannot
    // be formatted by plain negation.
    const Case cases[] = {
        {12345000, 2, true, u"1 234,50"},
        {12345000, 2, false, u"1234,50"},
        {-12345000, 2, true, u"-1 234,50"},
        {12250, 2, true, u"1,23"},     // 1,2250: a tie goes up, not to even
        {12350, 2, true, u"1,24"},
        {-12350, 2, true, u"-1,24"},
        {12349, 2, true, u"1,23"},
        {-49, 2, true, u"0,00"},       // no "-0,00"
        {-50, 2, true, u"-0,01"},
        {5000, 0, true, u"1"},
        {-5000, 0, true, u"-1"},
        {4999, 0, true, u"0"},
        {99995, 3, true, u"10,000"},
        {1000000000, 0, true, u"100 000"},
        {1234567890123, 4, true, u"123 456 789,0123"},
        {0, 2, true, u"0,00"},
        {std::numeric_limits<qint64>::max(), 4, true, u"922 337 203 685 477,5807"},
        {std::numeric_limits<qint64>::min(), 4, true, u"-922 337 203 685 477,5808"},
        {std::numeric_limits<qint64>::min(), 2, false, u"-922337203685477,58"},
        {std::numeric_limits<qint64>::max(), 0, true, u"922 337 203 685 478"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raw(c.raw).format(c.decimals, c.blanks), QString::fromUtf16(c.text)) << c.raw << " " << c.decimals;
}

TEST(Currency, FormattedTextParsesBack)
{
    for (qint64 v : {qint64(0), qint64(-1), qint64(123456789), std::numeric_limits<qint64>::max(),
                     std::numeric_limits<qint64>::min()}) {
        // Four decimals show the whole stored value, so no rounding hides a difference and both
        // limits must come back unchanged.
        for (bool blanks : {true, false})
            EXPECT_EQ(Currency::parse(raw(v).format(4, blanks)), raw(v)) << v;
    }
}

// A failed expectation shows the amounts compared, also inside an optional.
TEST(Currency, TestsPrintAnAmount)
{
    EXPECT_EQ(::testing::PrintToString(raw(-12345678)), "-1234.5678");
    EXPECT_EQ(::testing::PrintToString(Currency::parse(u"1 234,50")), "(1234.5000)");
}

TEST(Currency, FromFloatingPointRoundsTheExactValueHalfAwayFromZero)
{
    struct Case { double value; qint64 raw; };
    // A tie counts only when the double itself is one: 0.03125 is 1/32, held exactly in binary,
    // while 0.00015 has no exact double.
    const Case cases[] = {
        {0.03125, 313},      // exactly 312.5 ten-thousandths
        {-0.03125, -313},
        {1.5, 15000},
        {1234.56, 12345600},
        {0.00015, 1},        // the double lies just below 1.5 ten-thousandths
        {5e-5, 1},           // and this one just above 0.5
        {1e-5, 0},
        {-1e-300, 0},
        {9.0e14, 9000000000000000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Currency::fromDouble(c.value).raw(), c.raw) << c.value;
        EXPECT_EQ(Currency::fromLongDouble(c.value).raw(), c.raw) << c.value;
    }
    // 1e15 would need 1e19 ten-thousandths, above the qint64 limit of about 9.22e18.
    for (double bad : {1e15, -1e15, std::nan(""), double(INFINITY), -double(INFINITY)})
        EXPECT_THROW(Currency::fromDouble(bad), EQORError) << bad;
}

TEST(Currency, LongDoubleRoundTripIsExactOverTheWholeRange)
{
    // A double's 53 bits cannot tell neighbouring raw values apart near the limits, so this round
    // trip relies on a long double with a wider mantissa.
    for (qint64 v : {qint64(1), qint64(-1), qint64(123456789012345678), std::numeric_limits<qint64>::max(),
                     std::numeric_limits<qint64>::min()})
        EXPECT_EQ(Currency::fromLongDouble(raw(v).toLongDouble()).raw(), v);
    EXPECT_EQ(raw(12345).toDouble(), 1.2345);
}

TEST(Currency, ArithmeticIsExactAndOverflowThrows)
{
    EXPECT_EQ(Currency::fromInteger(2) + money(u"0,5"), money(u"2,5"));
    // In raw units this is 1000 * 3 - 3000, exactly zero; the same sum in doubles leaves a small
    // remainder.
    EXPECT_EQ(money(u"0,1") * 3 - money(u"0,3"), Currency());
    EXPECT_LT(money(u"-0,0001"), Currency());
    EXPECT_EQ(-money(u"1,5"), money(u"-1,5"));

    const Currency top = Currency::max();
    const Currency bottom = Currency::min();
    EXPECT_THROW(top + raw(1), EQORError);
    EXPECT_THROW(bottom - raw(1), EQORError);
    // The minimum has no positive counterpart: its negation is one step above the maximum.
    EXPECT_THROW(-bottom, EQORError);
    EXPECT_THROW(top * 2, EQORError);
    // The integer itself fits in qint64, but scaling it by 10000 gives about ten times the limit.
    EXPECT_THROW(Currency::fromInteger(std::numeric_limits<qint64>::max() / 1000), EQORError);
}

TEST(Currency, ProductsAndQuotientsRoundAsNamed)
{
    // In raw units 12345 * 15000 / 10000 is 18517.5, which rounds to 18518 and truncates to 18517.
    // Negative amounts mirror this, so truncation moves toward zero, not down.
    EXPECT_EQ(money(u"1,2345").mulRounded(money(u"1,5")), raw(18518));   // 1,85175
    EXPECT_EQ(money(u"1,2345").mulTruncated(money(u"1,5")), raw(18517));
    EXPECT_EQ(money(u"-1,2345").mulRounded(money(u"1,5")), raw(-18518));
    EXPECT_EQ(money(u"-1,2345").mulTruncated(money(u"1,5")), raw(-18517));
    // The intermediate product leaves 64 bits; the result does not.
    EXPECT_EQ(money(u"900 000 000 000").mulRounded(money(u"0,19")), money(u"171 000 000 000"));

    EXPECT_EQ(money(u"2").divRounded(money(u"3")), raw(6667));
    EXPECT_EQ(money(u"2").divTruncated(money(u"3")), raw(6666));
    EXPECT_EQ(money(u"-2").divRounded(money(u"3")), raw(-6667));
    EXPECT_EQ(money(u"1").divRounded(money(u"-0,0008")), money(u"-1250"));
    EXPECT_THROW(money(u"1").divRounded(Currency()), EQORError);
    EXPECT_THROW(money(u"1").divTruncated(Currency()), EQORError);
}

TEST(Currency, RoundsAndTruncatesToUnits)
{
    struct Case { const char16_t* value; Currency unit; const char16_t* rounded; const char16_t* truncated; };
    // The unit is the size of a step: 1,05 is 10.5 steps of tenGroszy, so rounding gives 11 steps,
    // 1,10, and truncation 10 steps, 1,00.
    const Case cases[] = {
        {u"1,235", Currency::grosz(), u"1,24", u"1,23"},
        {u"-1,235", Currency::grosz(), u"-1,24", u"-1,23"},
        {u"1,2349", Currency::grosz(), u"1,23", u"1,23"},
        {u"12,50", Currency::zloty(), u"13", u"12"},
        {u"-12,50", Currency::zloty(), u"-13", u"-12"},
        {u"12,4999", Currency::zloty(), u"12", u"12"},
        {u"1,05", Currency::tenGroszy(), u"1,10", u"1,00"},
        {u"-1,0499", Currency::tenGroszy(), u"-1,00", u"-1,00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(money(c.value).roundedTo(c.unit), money(c.rounded)) << QString::fromUtf16(c.value).toStdString();
        EXPECT_EQ(money(c.value).truncatedTo(c.unit), money(c.truncated)) << QString::fromUtf16(c.value).toStdString();
    }
    // Rounding up to 922337203685478 would leave the range, so it must throw rather than wrap or
    // clamp.
    EXPECT_THROW(Currency::max().roundedTo(Currency::zloty()), EQORError);
}
