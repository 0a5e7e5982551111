#include "PIT37_12Fixture.h"

using namespace pit37test;

namespace {

using Pit37Calc = Pit37Set;

// One employee, individually. By hand (2007 scale: 19% to 43 405 minus 572,54;
// 7 674,41 + 30% of the excess up to 85 528):
//   35 income 50 000,00; 36a typed 2 000,00 -> cut to the limit 1 302,00
//   37 = 50 000,00 - 1 302,00 = 48 698,00; 60 = 48 698,00
//   89 = 5 000,00 (89a) -> 91 = 43 698,00; 99 = 43 698,00; 100 = 43 698
//   101 = 7 674,41 + 0,30 x (43 698 - 43 405) = 7 674,41 + 87,90 = 7 762,31
//   104 = 3 000,00 (104a) -> 108 = 4 762,31; 112 = 4 762 (whole zloty)
//   39 = 61 = 113 = 4 000 -> 114 = 762, 115 empty
TEST_F(Pit37Calc, OneEmployeeIndividually)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 35, u"50000"_s);
    set(doc, 436, u"2000"_s);
    set(doc, 39, u"4000"_s);
    set(doc, 299, u"5000"_s);
    set(doc, 314, u"3000"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 36), zl(1302));
    EXPECT_EQ(amount(doc, 37), zl(48698));
    EXPECT_EQ(amount(doc, 60), zl(48698));
    EXPECT_EQ(amount(doc, 89), zl(5000));
    EXPECT_EQ(amount(doc, 91), zl(43698));
    EXPECT_EQ(amount(doc, 99), zl(43698));
    EXPECT_EQ(amount(doc, 100), zl(43698));
    EXPECT_EQ(amount(doc, 101), zl(7762.31));
    EXPECT_EQ(amount(doc, 104), zl(3000));
    EXPECT_EQ(amount(doc, 108), zl(4762.31));
    EXPECT_EQ(amount(doc, 112), zl(4762));
    EXPECT_EQ(amount(doc, 113), zl(4000));
    EXPECT_EQ(amount(doc, 114), zl(762));
    EXPECT_EQ(amount(doc, 115), Currency());
    EXPECT_TRUE(hasMessage(doc, 436, u"limitu kosztów z jednego stosunku pracy w wysokości 1 302,00 zł."_s))
        << messages(doc, 436).join(u'|').toStdString();
}


// On an individual return the spouse's totals and income after contributions stay
// empty, also where reading their inputs first calculates those on demand.
TEST_F(Pit37Calc, SpouseColumnStaysEmptyOnAnIndividualReturn)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 35, u"50000"_s);
    set(doc, 39, u"4000"_s);
    recalc(doc);
    ASSERT_EQ(amount(doc, 60), zl(50000));
    for (const int n : {85, 86, 87, 88, 92})
        EXPECT_EQ(text(doc, n), QString()) << n;
    finalCheck(doc);
    EXPECT_EQ(text(doc, 92), QString());
    EXPECT_EQ(field(doc, 92)->ErrorKind(), ekNone);
}


// Employment costs by the 2007 limits: one employment 1 302,00, several 1 953,23,
// one with commuting 1 627,56; the "other" row has no limit.
TEST_F(Pit37Calc, EmploymentCostLimits)
{
    const struct {
        QList<std::pair<int, QString>> typed;
        double costs;
        int messageOn;
        QString message;
    } cases[] = {
        {{{436, u"2000"_s}}, 1302.00, 436, u"z jednego stosunku pracy w wysokości 1 302,00 zł."_s},
        {{{436, u"1000"_s}, {437, u"1000"_s}}, 1953.23, 436, u"z wielu stosunków pracy w wysokości 1 953,23 zł."_s},
        {{{438, u"1700"_s}}, 1627.56, 436, u"z jednego stosunku pracy z dojazdem w wysokości 1 627,56 zł."_s},
        {{{436, u"1000"_s}, {441, u"500,50"_s}}, 1500.50, 0, QString()},
    };
    for (const auto& c : cases) {
        TFormulData* doc = open(u"PIT37_12"_s);
        check(doc, 6, 1);
        set(doc, 35, u"40000"_s);
        for (const auto& [n, t] : c.typed)
            set(doc, n, t);
        recalc(doc);
        EXPECT_EQ(amount(doc, 36), zl(c.costs)) << c.costs;
        EXPECT_EQ(amount(doc, 37), zl(40000 - c.costs));
        if (c.messageOn)
            EXPECT_TRUE(hasMessage(doc, c.messageOn, c.message)) << messages(doc, c.messageOn).join(u'|').toStdString();
        else
            EXPECT_TRUE(messages(doc, 436).isEmpty());
    }
}

// No limits are known for 2008: the costs stay as typed, with both warnings.
TEST_F(Pit37Calc, NoCostLimitsForAnotherYear)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    setDate(doc, 5, 2008, 3, 1);
    set(doc, 35, u"40000"_s);
    set(doc, 436, u"2000"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 36), zl(2000));
    EXPECT_TRUE(hasMessage(doc, 0, u"Brak definicji limitów kosztów ze stosunku pracy na rok 2008!"_s))
        << messages(doc, 0).join(u'|').toStdString();
    EXPECT_TRUE(hasMessage(doc, 5, u"wpisano nieprawiłowy rok. Formularz służy do rozliczenia 2007 roku."_s));
}

// A typed cost with every sub-field empty stays; art. 13 costs are cut row by row.
TEST_F(Pit37Calc, TypedCostsAndActivityCosts)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 35, u"10000"_s);
    set(doc, 36, u"5000"_s);
    set(doc, 43, u"20000"_s);
    set(doc, 444, u"1500"_s);
    set(doc, 445, u"100"_s);
    set(doc, 450, u"250"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 36), zl(5000));
    // 44 = 250 (44g) + 1 302,00 (44a cut) + 100 (44b)
    EXPECT_EQ(amount(doc, 44), zl(1652));
    EXPECT_EQ(amount(doc, 45), zl(18348));
    EXPECT_TRUE(hasMessage(doc, 445, u"art.13 pkt 5 ustawy."_s));
    EXPECT_TRUE(hasMessage(doc, 444, u"limitu kosztów w wysokości 1 302,00 zł."_s));
}

// Contributions are capped by what they may reduce. By hand:
//   35 = 3 000 (no costs): 60 = 3 000; 89a 4 000 -> 89 = 3 000, 91 = 0, tax 0
//   104a 500 -> 104 = 0 (no tax)
TEST_F(Pit37Calc, ContributionsCappedByIncomeAndTax)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 35, u"3000"_s);
    set(doc, 299, u"4000"_s);
    set(doc, 314, u"500"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 89), zl(3000));
    EXPECT_EQ(amount(doc, 91), Currency());
    EXPECT_EQ(amount(doc, 101), Currency());
    EXPECT_EQ(amount(doc, 104), Currency());
    EXPECT_TRUE(hasMessage(doc, 89, u"skorygowano kwotę składki na ubezpieczenia społeczne podatnika"_s));
    EXPECT_TRUE(hasMessage(doc, 104, u"skorygowano kwotę składki na ubezpieczenie zdrowotne podatnika"_s));
}

// Jointly: income halved, the tax doubled. By hand: 60 = 70 000, 87 = 30 000,
//   99 = 100 000, 100 = 50 000, 101 = 2 x (7 674,41 + 0,30 x (50 000 - 43 405))
//   = 2 x (7 674,41 + 1 978,50) = 19 305,82; advances 7 000 + 2 500 = 9 500
//   112 = 19 306, 114 = 9 806.
TEST_F(Pit37Calc, JointFilingHalvesTheIncomeAndDoublesTheTax)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 2);
    set(doc, 35, u"70000"_s);
    set(doc, 39, u"7000"_s);
    set(doc, 62, u"30000"_s);
    set(doc, 66, u"2500"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 87), zl(30000));
    EXPECT_EQ(amount(doc, 92), zl(30000));
    EXPECT_EQ(amount(doc, 99), zl(100000));
    EXPECT_EQ(amount(doc, 100), zl(50000));
    EXPECT_EQ(amount(doc, 101), zl(19305.82));
    EXPECT_EQ(amount(doc, 113), zl(9500));
    EXPECT_EQ(amount(doc, 112), zl(19306));
    EXPECT_EQ(amount(doc, 114), zl(9806));
    EXPECT_TRUE(messages(doc, 62).isEmpty());
}

// Bringing up children alone: halved and doubled like a couple.
// By hand: 100 = 60 000 / 2 = 30 000; 101 = 2 x (0,19 x 30 000 - 572,54) = 10 254,92.
// A spouse's amount typed in an individual return is flagged.
TEST_F(Pit37Calc, SingleParentVariant)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 4);
    set(doc, 35, u"60000"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 100), zl(30000));
    EXPECT_EQ(amount(doc, 101), zl(10254.92));

    TFormulData* alone = open(u"PIT37_12"_s);
    check(alone, 6, 1);
    set(alone, 35, u"60000"_s);
    set(alone, 62, u"100"_s);
    recalc(alone);
    EXPECT_EQ(amount(alone, 100), zl(60100)) << "nothing is halved";
    EXPECT_TRUE(hasMessage(alone, 62, u"niepotrzebnie wpisano kwotę małżonka"_s));
    EXPECT_TRUE(hasMessage(alone, 85, u"Wypełniono przychody małżonka."_s));
}

// Without a box in field 6 nothing is halved and both results are flagged on field 6.
TEST_F(Pit37Calc, NoFilingVariantMarked)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    set(doc, 35, u"20000"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 100), zl(20000));
    EXPECT_TRUE(hasMessage(doc, 6, u"jest poprawnie obliczona!"_s));
    EXPECT_TRUE(hasMessage(doc, 6, u"jest poprawnie obliczony!"_s));
}

// Overpaid. By hand: 37 = 30 000 - 1 302 = 28 698; 91 = 28 698 - 4 000 = 24 698
//   101 = 0,19 x 24 698 - 572,54 = 4 692,62 - 572,54 = 4 120,08; 108 = 2 120,08
//   112 = 2 120; advances 3 000 -> 115 = 880, 114 = 0.
TEST_F(Pit37Calc, SettlementIntoOverpaid)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 35, u"30000"_s);
    set(doc, 436, u"1302"_s);
    set(doc, 39, u"3000"_s);
    set(doc, 299, u"4000"_s);
    set(doc, 314, u"2000"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 101), zl(4120.08));
    EXPECT_EQ(amount(doc, 108), zl(2120.08));
    EXPECT_EQ(amount(doc, 112), zl(2120));
    EXPECT_EQ(amount(doc, 114), Currency());
    EXPECT_EQ(amount(doc, 115), zl(880));
}

// The 1%: of the tax due 4 762 (first case) 47,62, cut to ten grosze 47,60;
// a smaller request in 126a wins; no tax, no amount.
TEST_F(Pit37Calc, OnePercentForAnOrganisation)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 35, u"50000"_s);
    set(doc, 436, u"2000"_s);
    set(doc, 299, u"5000"_s);
    set(doc, 314, u"3000"_s);
    set(doc, 124, u"FUNDACJA POMOCY"_s);
    set(doc, 125, u"0000012345"_s);
    recalc(doc);
    ASSERT_EQ(amount(doc, 112), zl(4762));
    EXPECT_EQ(amount(doc, 126), zl(47.60));
    typed(doc, 326, u"20"_s);
    EXPECT_EQ(amount(doc, 126), zl(20));

    TFormulData* none = open(u"PIT37_12"_s);
    check(none, 6, 1);
    set(none, 35, u"2000"_s);
    set(none, 124, u"FUNDACJA POMOCY"_s);
    set(none, 125, u"0000012345"_s);
    recalc(none);
    EXPECT_EQ(amount(none, 126), Currency());
    finalCheck(none);
    EXPECT_TRUE(hasMessage(none, 124, u"pomimo braku kwoty 1% podatku."_s))
        << messages(none, 124).join(u'|').toStdString();
}

}   // namespace
