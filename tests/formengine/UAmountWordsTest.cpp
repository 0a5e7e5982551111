/*
 * Compares the Polish wording that AmountToWords builds with exact expected strings, blanks
 * included. The words helper supplies defaults for no decimals and no units, so each case states
 * just what it varies. The cases cover plural forms, rounding, the joining of units, the minus
 * sign and values that give an empty text.
 */
#include <gtest/gtest.h>

#include "formengine/UAmountWords.h"

namespace {
QString words(long double value, int decimals = 0, const QString& unit = QString(), const QString& frac = QString())
{
    QString text;
    AmountToWords(decimals, unit, frac, text, value);
    return text;
}
}

TEST(AmountWords, WholeNumbers)
{
    struct Case { long double value; const char16_t* text; };
    const Case cases[] = {
        {0, u"zero"},
        {7, u"siedem"},
        {15, u"piętnaście"},
        {40, u"czterdzieści"},
        {105, u"sto pięć"},
        {120, u"sto dwadzieścia"},
        {999, u"dziewięćset dziewięćdziesiąt dziewięć"},
        {1000, u"jeden tysiąc"},
        {2000, u"dwa tysiące"},
        {5000, u"pięć tysięcy"},
        {12000, u"dwanaście tysięcy"},
        {22000, u"dwadzieścia dwa tysiące"},
        {25000, u"dwadzieścia pięć tysięcy"},
        {101000, u"sto jeden tysięcy"},
        {112000, u"sto dwanaście tysięcy"},
        {1000000, u"jeden milion"},
        {1001000, u"jeden milion jeden tysiąc"},
        {3012044, u"trzy miliony dwanaście tysięcy czterdzieści cztery"},
        {12000000, u"dwanaście milionów"},
        {2000000000, u"dwa miliardy"},
        {5000000000000, u"pięć bilionów"},
        {-3, u"minus trzy"},
        {2.5L, u"trzy"},      // half away from zero
        {-2.5L, u"minus trzy"},
    };
    // With an empty unit the text still ends in the blank that follows the last word, so one is
    // added to each expected text.
    for (const auto& c : cases)
        EXPECT_EQ(words(c.value), QString::fromUtf16(c.text) + u' ') << double(c.value);
}

TEST(AmountWords, UnitsAndDecimals)
{
    const QString zl = QStringLiteral("zł");
    const QString gr = QStringLiteral("groszy");
    // Two blanks part the whole units from the fraction; the comparison is exact, so both matter.
    EXPECT_EQ(words(1.50L, 2, zl, gr), QStringLiteral("jeden zł  pięćdziesiąt groszy"));
    EXPECT_EQ(words(1.00L, 2, zl, gr), QStringLiteral("jeden zł  zero groszy"));
    EXPECT_EQ(words(1234.05L, 2, zl, gr), QStringLiteral("jeden tysiąc dwieście trzydzieści cztery zł  pięć groszy"));
    // 0.125 is exact in binary, so this is a true half: 12.5 goes away from zero to 13.
    EXPECT_EQ(words(0.125L, 2, zl, gr), QStringLiteral("zero zł  trzynaście groszy"));
    // Rounding comes before the split into parts: 0.999 becomes 1.00, so the carry reaches the
    // whole units.
    EXPECT_EQ(words(0.999L, 2, zl, gr), QStringLiteral("jeden zł  zero groszy"));
    // A comma as unit joins the number without a blank, and with no decimals the fraction's unit
    // is not written.
    EXPECT_EQ(words(7, 0, QStringLiteral(","), gr), QStringLiteral("siedem,"));
    EXPECT_EQ(words(-3.25L, 2, zl, gr), QStringLiteral("minus trzy zł  dwadzieścia pięć groszy"));
}

TEST(AmountWords, NegativeThatRoundsToZeroHasNoMinus)
{
    EXPECT_EQ(words(-0.001L, 2, QStringLiteral("zł"), QStringLiteral("gr")), QStringLiteral("zero zł  zero gr"));
    EXPECT_EQ(words(-0.4L), QStringLiteral("zero "));
}

TEST(AmountWords, OutOfRangeGivesNothing)
{
    EXPECT_TRUE(words(1e100L).isEmpty());
    EXPECT_TRUE(words(-1e100L).isEmpty());
    EXPECT_TRUE(words(std::numeric_limits<long double>::quiet_NaN()).isEmpty());
    EXPECT_TRUE(words(std::numeric_limits<long double>::infinity()).isEmpty());
    // Together with 1e100 above, this pins the limit between 9.9e99 and 1e100.
    EXPECT_FALSE(words(9.9e99L).isEmpty());
}
