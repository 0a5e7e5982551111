// Results the statute can never give, whatever was typed: a tax due below zero, a
// refund above what was paid, a relief that raises the tax, an income of a source below
// zero, lump sums and shares from a revenue below zero, a rate outside 0 to 100%.
// Whole documents of the built-in definitions; every figure worked out by hand on the
// 2007 scale (19% to 43 405 less 572,54).
#include "BatchRun.h"
#include "PIT28_13Fixture.h"
#include "PIT36_12Fixture.h"
#include "returns/PIT36L_4.h"
#include "returns/PIT38_4.h"
#include "returns/PITO_15.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSign = u"Kwota nie może być ujemna."_s;

QString joined(const QStringList& L)
{
    return L.join(u'|');
}

using pit36test::Given;

// --- PIT-37: a pension row and the child relief of the PIT/O ----------------------------

struct Pit37Floors : pit37test::Pit37Set {
    TFormulData* ret = nullptr;
    TFormulData* pitO = nullptr;

    void build(int Box, std::initializer_list<Given> Fields)
    {
        ret = open(u"PIT37_12"_s);
        check(ret, 6, Box);
        for (const Given& g : Fields)
            set(ret, g.field, g.value);
    }
    void settle()
    {
        for (int i = 0; i < 2; ++i) {
            recalc(ret);
            if (pitO)
                recalc(pitO);
        }
    }
};

// A pension is income of its own source, never set off against wages: each source's
// income is at least 0.
//   own: 35 = 30 000 -> 60 = 30 000; 101 = 5 700 - 572,54 = 5 127,46; 112 = 5 127.
//   spouse's pension 67 beside the taxpayer's wages, jointly: 60 = 30 000, 87 = 0,
//   half of 30 000 = 15 000 -> 2 x (2 850 - 572,54) = 4 554,92; 112 = 4 555.
// Set off, -12 000 made the income 18 000 and the tax 2 847 (jointly 2 275).
TEST_F(Pit37Floors, APensionBelowZeroIsNoIncome)
{
    const struct {
        const char* what;
        int box, pension;
        QString typed;
        double income, tax, due;
    } cases[] = {
        {"the taxpayer's pension", 1, 40, u"-12000"_s, 30000, 5127.46, 5127},
        {"the spouse's pension, jointly", 2, 67, u"-12000"_s, 30000, 4554.92, 4555},
        {"a pension is added", 1, 40, u"12000"_s, 42000, 7407.46, 7407},
    };
    for (const auto& c : cases) {
        build(c.box, {{35, u"30000"_s}, {c.pension, c.typed}});
        settle();
        EXPECT_EQ(amount(ret, c.pension + 1), AtLeastZero(Currency::parse(c.typed).value())) << c.what;
        EXPECT_EQ(amount(ret, 60) + amount(ret, 87), zl(c.income)) << c.what;
        EXPECT_EQ(amount(ret, 101), zl(c.tax)) << c.what;
        EXPECT_EQ(amount(ret, 112), zl(c.due)) << c.what;
    }
}

// A count of children below none gives no limit, and a relief typed below zero none:
// the relief never raises the tax. 35 = 40 000 -> 101 = 7 600 - 572,54 = 7 027,46;
// with a relief of -1 145,08 the tax due was 8 172,54.
TEST_F(Pit37Floors, TheChildReliefNeverRaisesTheTax)
{
    const struct {
        QString children, claimed;
        double relief, due;
    } cases[] = {
        {u"-1"_s, u"1000"_s, 0, 7027},
        {u"1"_s, u"-1145,08"_s, 0, 7027},
        {u"1"_s, u"1000"_s, 1000, 6027},
    };
    for (const auto& c : cases) {
        build(1, {{35, u"40000"_s}});
        pitO = attach(u"PITO_15"_s, u"PITO_Z1"_s, ret);
        set(pitO, 34, c.children);
        set(pitO, 235, c.claimed);
        settle();
        ASSERT_EQ(amount(ret, 101), zl(7027.46));
        EXPECT_EQ(amount(pitO, 35), zl(c.relief)) << qPrintable(c.children) << " " << qPrintable(c.claimed);
        EXPECT_EQ(amount(ret, 106), zl(c.relief)) << qPrintable(c.children) << " " << qPrintable(c.claimed);
        EXPECT_EQ(amount(ret, 112), zl(c.due)) << qPrintable(c.children) << " " << qPrintable(c.claimed);
        pitO = nullptr;
    }
    EXPECT_EQ(PitOChildLimit(-1), Currency());
    EXPECT_EQ(PitOChildLimit(2), zl(2290.16));
}

// --- PIT-36: the tax due, a pension row, the messages of 133 and 184 ----------------------

using Pit36Floors = pit36test::Pit36Set;
using pit36test::returnWith;

// 180 = 177 + 178 + 179 is never below 0, so the refund 183 is never above what was
// withheld (181). 169 = 2 000 all taken by the health contribution 170 leaves 177 = 0;
// 178 = -5 000 made 180 = -5 000 and refunded 5 000 more than the 1 000 withheld.
TEST_F(Pit36Floors, TheTaxDueIsNeverBelowZero)
{
    const struct {
        const char* what;
        std::initializer_list<Given> given;
        double due, refund;
    } cases[] = {
        {"an amount added below zero", {{169, u"2000"_s}, {370, u"2000"_s}, {178, u"-5000"_s}, {83, u"1000"_s}}, 0, 1000},
        {"both below zero", {{169, u"2000"_s}, {370, u"2000"_s}, {178, u"-5000"_s}, {179, u"-99999999999,99"_s},
                             {83, u"1000"_s}}, 0, 1000},
        {"amounts added", {{169, u"2000"_s}, {370, u"1000"_s}, {178, u"300"_s}, {179, u"200"_s}, {83, u"1000"_s}},
         1500, 0},
    };
    for (const auto& c : cases) {
        TFormulData* doc = returnWith(*this, 1, c.given);
        recalc(doc);
        EXPECT_EQ(amount(doc, 180), zl(c.due)) << c.what;
        EXPECT_EQ(amount(doc, 181), zl(1000)) << c.what;
        EXPECT_EQ(amount(doc, 183), zl(c.refund)) << c.what;
    }
    // Whatever the added amount reads as: 177 = 3 750 with 178 = -5 000 and 5 100 withheld
    // gave a tax due of -1 250 and a refund of 6 350.
    TFormulData* doc = returnWith(*this, 1, {{169, u"3750"_s}, {178, u"-5000"_s}, {83, u"5100"_s}});
    recalc(doc);
    ASSERT_EQ(amount(doc, 177), zl(3750));
    EXPECT_GE(amount(doc, 180), Currency());
    EXPECT_LE(amount(doc, 183), zl(5100));
}

// The pension rows 47 and 90 (from 46 and 89) are never below 0, so never set off
// against another income of the column: 46 = -12 000 made 47 and the total 82 -12 000.
TEST_F(Pit36Floors, APensionBelowZeroIsNoIncome)
{
    for (const int pension : {46, 89}) {
        TFormulData* doc = open(u"PIT36_12"_s);
        check(doc, 6, 2);
        setDate(doc, 5, 2007, 12, 31);
        set(doc, pension, u"-12000"_s);
        recalc(doc);
        EXPECT_EQ(amount(doc, pension + 1), Currency()) << pension;
        EXPECT_EQ(amount(doc, pension == 46 ? 82 : 125), Currency()) << pension;
    }
}

// A loss of earlier years (133) or an amount paid (184) typed below zero was typed:
// it is told of its sign, not that nothing was typed.
TEST_F(Pit36Floors, AnAmountTypedBelowZeroIsToldOfItsSign)
{
    const QString noLoss = u"Nie wpisano kwoty w poz."_s;
    TFormulData* loss = returnWith(*this, 1, {{82, u"10000"_s}, {80, u"10000"_s}});
    set(loss, 333, u"DZIAŁALNOŚĆ 2005"_s);
    set(loss, 133, u"-1000"_s);
    finalCheck(loss);
    EXPECT_TRUE(messages(loss, 133).contains(kSign)) << joined(messages(loss, 133)).toStdString();
    EXPECT_FALSE(hasMessage(loss, 133, noLoss)) << joined(messages(loss, 133)).toStdString();

    TFormulData* joint = returnWith(*this, 2, {{82, u"10000"_s}, {80, u"10000"_s}, {125, u"5000"_s}, {123, u"5000"_s}});
    set(joint, 333, u"DZIAŁALNOŚĆ 2005"_s);
    set(joint, 134, u"-1000"_s);
    finalCheck(joint);
    EXPECT_TRUE(messages(joint, 134).contains(kSign)) << joined(messages(joint, 134)).toStdString();
    EXPECT_FALSE(hasMessage(joint, 133, u"Nie wpisano kwot w poz."_s)) << joined(messages(joint, 133)).toStdString();

    // Self-computed advances: the amount paid is typed.
    TFormulData* paid = returnWith(*this, 1, {{169, u"2000"_s}, {55, u"1000"_s}, {83, u"1000"_s}});
    set(paid, 184, u"-500"_s);
    recalc(paid);
    finalCheck(paid);
    EXPECT_TRUE(messages(paid, 184).contains(kSign)) << joined(messages(paid, 184)).toStdString();
    EXPECT_FALSE(hasMessage(paid, 184, noLoss)) << joined(messages(paid, 184)).toStdString();
}

// --- PIT-36L: the tax due ---------------------------------------------------------------

struct Pit36LFloors : returntest::ReturnSet<TPolaFormulPIT36l_4> {};

// 51 = 49 + 50 is never below 0, so the overpayment 54 never exceeds the payments 52.
//   323 = 10 000 -> 43 = 10 000, 44 = 1 900; 348 = 1 900 -> 48 = 1 900, 49 = 0;
//   50 = -5 000 made 51 = -5 000 and 54 = 6 000 against 1 000 paid (27).
TEST_F(Pit36LFloors, TheTaxDueIsNeverBelowZero)
{
    const struct {
        QString health, added;
        double due, toPay, overpaid;
    } cases[] = {
        {u"1900"_s, u"-5000"_s, 0, 0, 1000},
        {u"1900"_s, u"500"_s, 500, 0, 500},
        {u"900"_s, u"0"_s, 1000, 0, 0},
    };
    for (const auto& c : cases) {
        TFormulData* ret = open(u"PIT36L_4"_s);
        set(ret, 323, u"10000"_s);
        set(ret, 348, c.health);
        set(ret, 50, c.added);
        set(ret, 27, u"1000"_s);
        recalc(ret);
        ASSERT_EQ(amount(ret, 44), zl(1900));
        EXPECT_EQ(amount(ret, 51), zl(c.due)) << qPrintable(c.added);
        EXPECT_EQ(amount(ret, 53), zl(c.toPay)) << qPrintable(c.added);
        EXPECT_EQ(amount(ret, 54), zl(c.overpaid)) << qPrintable(c.added);
    }
    // Whatever the added amount reads as: 49 = 1 900 with 50 = -30 000 and 1 900 paid.
    TFormulData* ret = open(u"PIT36L_4"_s);
    set(ret, 323, u"10000"_s);
    set(ret, 50, u"-30000"_s);
    set(ret, 27, u"1900"_s);
    recalc(ret);
    ASSERT_EQ(amount(ret, 49), zl(1900));
    EXPECT_GE(amount(ret, 51), Currency());
    EXPECT_LE(amount(ret, 54), zl(1900));
}

// --- PIT-28 and PIT-28/B: lump sums and shares ------------------------------------------

using Pit28Floors = pit28test::Pit28Set;

// Lump sums and shares come from revenue counted as none when below zero.
//   221 = 100 000 at 3% -> 38 = 81 = 100 000, 89 = 3 000 = 104.
//   45 = -10 000 (by the authority, 3%): three quarters of it capped the fivefold lump sum
//   at 95 = -7 500 and 104 was 0; 226 = -50 000 (20%) made 86 = -50 000, 94 = -10 000,
//   shares 52 = 200% and 57 = -100%, and 104 = 0.
TEST_F(Pit28Floors, LumpSumsAndSharesFromRevenueBelowZero)
{
    const struct {
        int field;
        QString typed;
        int shareField;
        double authority, share, other;
    } cases[] = {
        {45, u"-10000"_s, 58, 0, 100, 0},
        {226, u"-50000"_s, 57, 0, 100, 0},
        {45, u"10000"_s, 58, 1500, 100.0 * 100000 / 110000, 100.0 * 10000 / 110000},
    };
    for (const auto& c : cases) {
        buildReturn();
        set(ret, 221, u"100000"_s);
        set(ret, c.field, c.typed);
        recalc(ret);
        EXPECT_EQ(amount(ret, 89), zl(3000)) << c.field;
        EXPECT_EQ(amount(ret, 94), Currency()) << c.field;
        EXPECT_EQ(amount(ret, 95), zl(c.authority)) << c.field;
        EXPECT_EQ(amount(ret, 104), zl(3000 + c.authority)) << c.field;
        EXPECT_NEAR(double(field(ret, 52)->GetNumber()), c.share, 0.01) << c.field;
        EXPECT_NEAR(double(field(ret, c.shareField)->GetNumber()), c.other, 0.01) << c.field;
    }
}

// A partner's share below zero is flagged as one above 100 is, and counts as none:
// 221 = 100 000 -> 104 = 3 000; a share of -50% of 30 000 at 3% took 15 000 of revenue
// away and 104 fell to 2 550. A share of 50% adds 15 000 x 3% = 450.
TEST_F(Pit28Floors, APartnersShareBelowZeroIsNone)
{
    const struct {
        QString share;
        double revenue, due;
        bool flagged;
    } cases[] = {{u"-50"_s, 0, 3000, true}, {u"50"_s, 15000, 3450, false}};
    for (const auto& c : cases) {
        TFormulData* b = partnershipShare(c.share, u"30000"_s);
        set(ret, 221, u"100000"_s);
        settle({b});
        EXPECT_EQ(amount(b, 238), zl(c.revenue)) << qPrintable(c.share);
        EXPECT_EQ(amount(ret, 228), zl(c.revenue)) << qPrintable(c.share);
        EXPECT_EQ(amount(ret, 104), zl(c.due)) << qPrintable(c.share);
        finalCheck(b);
        EXPECT_EQ(hasMessage(b, 23, u"W poz.23 procent udziału nie może być ujemny!"_s), c.flagged)
            << joined(messages(b, 23)).toStdString();
    }
}

// --- PIT-38: the rate -----------------------------------------------------------------

struct Pit38Floors : returntest::ReturnSet<TPolaFormulPIT38_4> {};

// The rate of 2007 is 19%. One outside 0 to 100% is an error at the field and counts as
// none; another within is a warning naming 19%. A gain of 10 000 (20) is the base 29.
TEST_F(Pit38Floors, ARateOutsideTheStatute)
{
    const QString range = u"Stawka podatku w poz.30 musi wynosić od 0 do 100%. Podatek obliczono bez stawki."_s;
    const QString other = u"W poz.30 wpisano stawkę podatku inną niż 19%. Podatek od tych dochodów za 2007 rok wynosi 19%."_s;
    const struct {
        QString rate;
        double tax;
        QStringList messages;
    } cases[] = {
        {u"19"_s, 1900, {}},
        {u"190"_s, 0, {range}},
        // A rate below zero is also told of its sign, as every number that takes none.
        {u"-19"_s, 0, {range, NegativeAmountText()}},
        {u"18"_s, 1800, {other}},
        {u"100"_s, 10000, {other}},
    };
    for (const auto& c : cases) {
        TFormulData* ret = open(u"PIT38_4"_s, u"PIT38_4"_s);
        set(ret, 20, u"10000"_s);
        set(ret, 30, c.rate);
        set(ret, 33, u"500"_s);
        recalc(ret);
        ASSERT_EQ(amount(ret, 29), zl(10000));
        EXPECT_EQ(amount(ret, 31), zl(c.tax)) << qPrintable(c.rate);
        // Nothing is refunded beyond the advances paid.
        EXPECT_EQ(amount(ret, 35), AtLeastZero(zl(500) - zl(c.tax))) << qPrintable(c.rate);
        finalCheck(ret);
        EXPECT_EQ(messages(ret, 30), c.messages)
            << qPrintable(c.rate) << " " << joined(messages(ret, 30)).toStdString();
    }
}

// The batch names both messages, the form, its ID and the position, and ends with
// status 1; the returns are still written, the tax at a rate out of range as none.
TEST(Pit38RateBatch, TheBatchNamesARateOutsideTheStatute)
{
    const batchrun::TRun run = batchrun::runProgram(QStringLiteral(ZEFO_FIXTURES "/batch/pit38_rate.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(u"W poz. 30 dokumentu PIT38_4 (blok 1, ID r190): Stawka podatku w poz.30 musi "
                                    u"wynosić od 0 do 100%. Podatek obliczono bez stawki."_s))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(u"W poz. 30 dokumentu PIT38_4 (blok 2, ID r18): W poz.30 wpisano stawkę podatku "
                                    u"inną niż 19%. Podatek od tych dochodów za 2007 rok wynosi 19%."_s))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(u"ID r19)"_s)) << run.errors.toStdString();
    const batchrun::TValues written =
        batchrun::transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n'));
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(batchrun::amountOf(written[u"r190"_s][u"31"_s]), Currency());
    EXPECT_EQ(batchrun::amountOf(written[u"r18"_s][u"31"_s]), Currency::fromInteger(1800));
    EXPECT_EQ(batchrun::amountOf(written[u"r19"_s][u"31"_s]), Currency::fromInteger(1900));
}

}   // namespace
