// PIT-36 deductions from income and the tax base on whole documents of the built
// definition. The income the step reads is typed into row 2 (revenue 46 / 89 and
// income 47 / 90), which the column totals 82 / 125 add up.
#include "PIT36_12Fixture.h"

using namespace pit36test;

namespace {

struct Pit36Deductions : Pit36Set {
    // A return with the variant box and the income of each column typed in.
    TFormulData* withIncome(int Variant, const QString& Taxpayer, const QString& Spouse = {})
    {
        TFormulData* doc = open(u"PIT36_12"_s);
        check(doc, 6, Variant);
        set(doc, 46, Taxpayer);
        set(doc, 47, Taxpayer);
        if (!Spouse.isEmpty()) {
            set(doc, 89, Spouse);
            set(doc, 90, Spouse);
        }
        return doc;
    }
    static std::string all(TFormulData* Doc, int N) { return messages(Doc, N).join(u'|').toStdString(); }
    // Label by label: the definition's labels are part of every message.
    QString poz(TFormulData* Doc, int N) { return label(Doc, N); }
};

// The interest of 141 shared in proportion to the incomes left: the ratio's share,
// lowered to the taxpayer's income, then raised so the spouse's part stays within
// the spouse's income; a sole filer takes it all.
TEST_F(Pit36Deductions, InterestSharedBetweenSpouses)
{
    const struct {
        int variant;
        QString taxpayer, spouse;
        double first, second; // 0: empty
    } cases[] = {
        {2, u"40000"_s, u"20000"_s, 4000, 2000},
        {2, u"0"_s, u"0"_s, 6000, 0},
        {3, u"1000"_s, u"1000"_s, 5000, 1000},
        {1, u"40000"_s, QString(), 6000, 0},
    };
    for (const auto& c : cases) {
        TFormulData* doc = withIncome(c.variant, c.taxpayer, c.spouse);
        set(doc, 141, u"6000"_s);
        recalc(doc);
        EXPECT_EQ(amount(doc, 341), zl(c.first)) << qPrintable(c.taxpayer) << " " << qPrintable(c.spouse);
        EXPECT_EQ(amount(doc, 342), zl(c.second)) << qPrintable(c.taxpayer) << " " << qPrintable(c.spouse);
        EXPECT_EQ(text(doc, 342).isEmpty(), c.second == 0) << qPrintable(c.taxpayer) << " " << qPrintable(c.spouse);
    }
    // A hand-made split: typing the spouse's part gives the taxpayer the rest,
    // and a check does not report it as a difference.
    TFormulData* doc = withIncome(2, u"40000"_s, u"20000"_s);
    set(doc, 141, u"6000"_s);
    recalc(doc);
    typed(doc, 342, u"5000"_s);
    EXPECT_EQ(amount(doc, 341), zl(1000));
    EXPECT_EQ(amount(doc, 342), zl(5000));
    finalCheck(doc);
    EXPECT_EQ(field(doc, 341)->ErrorKind(), ekNone) << all(doc, 341);
    EXPECT_EQ(field(doc, 342)->ErrorKind(), ekNone) << all(doc, 342);
}

// Housing expenses: the deductible part stays within the income left after the
// interest, the rest is carried on, and the deductible part is split as the interest.
TEST_F(Pit36Deductions, HousingExpensesThisYearAndLater)
{
    TFormulData* doc = withIncome(2, u"40000"_s, u"20000"_s);
    set(doc, 141, u"6000"_s);
    set(doc, 142, u"4000"_s);
    set(doc, 144, u"60000"_s);
    recalc(doc);
    // 60 000 - 6 000 - 4 000 = 50 000 left; taxpayer 40 000 - 4 000, spouse 20 000.
    EXPECT_EQ(amount(doc, 145), zl(50000));
    EXPECT_EQ(amount(doc, 146), zl(10000));
    // 50 000 x 36 000 / 56 000 = 32 142,857... is within 36 000 and leaves the
    // spouse 17 857,14, within 20 000.
    EXPECT_EQ(amount(doc, 345), zl(32142.86));
    EXPECT_EQ(amount(doc, 346), zl(17857.14));
    // No expenses: both stay empty.
    TFormulData* none = withIncome(1, u"40000"_s);
    recalc(none);
    EXPECT_EQ(text(none, 145), QString());
    EXPECT_EQ(text(none, 146), QString());
    EXPECT_EQ(text(none, 345), QString());
}

// Losses beyond the income, and the text naming their sources.
TEST_F(Pit36Deductions, LossesBeyondTheIncome)
{
    TFormulData* doc = withIncome(1, u"30000"_s);
    set(doc, 131, u"20000"_s);
    set(doc, 133, u"15000"_s);
    recalc(doc);
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 133).contains(u"Suma odliczeń z poz."_s + poz(doc, 131) + u" i "_s + poz(doc, 133)
                                            + u" przekracza dochód podatnika wykazany w poz."_s + poz(doc, 82) + u" i "_s
                                            + poz(doc, 127) + u" o 5 000,00 zł. Należy zmniejszyć kwotę odliczenia."_s))
        << all(doc, 133);
    EXPECT_TRUE(messages(doc, 333).contains(u"Brak wymienionych źródeł strat dla poz."_s + poz(doc, 133) + u" i "_s
                                            + poz(doc, 134) + u"."_s))
        << all(doc, 333);

    TFormulData* noIncome = withIncome(1, QString());
    set(noIncome, 131, u"20000"_s);
    set(noIncome, 333, u"działalność gospodarcza"_s);
    recalc(noIncome);
    finalCheck(noIncome);
    EXPECT_TRUE(messages(noIncome, 133).contains(u"W poz."_s + poz(noIncome, 131) + u" i "_s + poz(noIncome, 133)
                                                 + u" wpisano odliczenia, chociaż w poz."_s + poz(noIncome, 82) + u" i "_s
                                                 + poz(noIncome, 127) + u" nie wystąpił dochód."_s))
        << all(noIncome, 133);
    EXPECT_TRUE(messages(noIncome, 133).contains(u"Nie wpisano kwoty w poz."_s + poz(noIncome, 133)
                                                 + u" lub niepotrzebnie wpisano tekst w poz."_s + poz(noIncome, 333)
                                                 + u"."_s))
        << all(noIncome, 133);

    TFormulData* joint = withIncome(2, u"30000"_s, u"10000"_s);
    set(joint, 333, u"najem"_s);
    recalc(joint);
    finalCheck(joint);
    EXPECT_TRUE(messages(joint, 133).contains(u"Nie wpisano kwot w poz."_s + poz(joint, 133) + u" i/lub "_s
                                              + poz(joint, 134) + u" lub niepotrzebnie wpisano tekst w poz."_s
                                              + poz(joint, 333) + u"."_s))
        << all(joint, 133);
}

// Contributions are cut to the income left; an empty entry empties the field and
// on a sole filer's return the spouse's zero stays empty.
TEST_F(Pit36Deductions, SocialInsuranceUpToTheIncome)
{
    const QString cut = u" skorygowano kwotę ubezpieczenia społecznego podatnika do wysokości "_s
                        + u"dochodu pomniejszonego o odliczenia."_s;
    TFormulData* doc = withIncome(1, u"15000"_s);
    set(doc, 131, u"5000"_s);
    set(doc, 335, u"12000"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 135), zl(10000));
    EXPECT_EQ(amount(doc, 137), zl(0));
    EXPECT_EQ(text(doc, 137), u"0,00"_s);
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 135).contains(u"W poz."_s + poz(doc, 135) + cut)) << all(doc, 135);

    set(doc, 335, QString());
    recalc(doc);
    EXPECT_EQ(text(doc, 135), QString());
    EXPECT_EQ(amount(doc, 137), zl(10000));

    for (const int variant : {1, 2}) {
        TFormulData* d = withIncome(variant, u"15000"_s);
        set(d, 336, u"0"_s);
        recalc(d);
        EXPECT_EQ(text(d, 136), variant == 1 ? QString() : u"0,00"_s) << variant;
        EXPECT_EQ(text(d, 138), variant == 1 ? QString() : u"0,00"_s) << variant;
    }
}

// Deductions carried from the first PIT/O, up to the income after deductions.
TEST_F(Pit36Deductions, DeductionsFromPitO)
{
    TFormulData* doc = withIncome(1, u"3000"_s);
    TFormulData* pitO = attach(u"PITO_15"_s, u"PITO_Z1"_s, doc);
    set(pitO, 17, u"5000"_s);
    recalc(pitO);
    recalc(doc);
    ASSERT_EQ(amount(pitO, 28), zl(5000));
    EXPECT_EQ(amount(doc, 139), zl(3000));
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 139).contains(u"Przeniesiono odliczenia podatnika z poz.28 zał. PIT/O w wysokości "_s
                                            + u"dochodu z poz."_s + poz(doc, 137) + u"."_s))
        << all(doc, 139);

    // The PIT/O gives nothing while 139 holds an amount: the warning in a check,
    // and the calculation empties the field.
    set(pitO, 17, QString());
    recalc(pitO);
    set(doc, 139, u"1000"_s);
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 139).contains(u"Do poz."_s + poz(doc, 139) + u" zostanie przeniesiona kwota odliczeń "_s
                                            + u"z załącznika PIT/O w wysokości nieprzekraczającej dochodu. "_s
                                            + u"Proszę wypełnić załącznik PIT/O."_s))
        << all(doc, 139);
    EXPECT_NE(field(doc, 139)->ErrorKind(), ekMismatch);
    recalc(doc);
    EXPECT_EQ(text(doc, 139), QString());

    // Typed without a PIT/O: checked against the income.
    TFormulData* typedIn = withIncome(2, u"3000"_s, u"1000"_s);
    set(typedIn, 139, u"3500"_s);
    set(typedIn, 140, u"1500,50"_s);
    recalc(typedIn);
    finalCheck(typedIn);
    EXPECT_TRUE(messages(typedIn, 139).contains(u"Kwota odliczeń podatnika z poz."_s + poz(typedIn, 139)
                                                + u" jest większa od kwoty dochodu z poz."_s + poz(typedIn, 137)
                                                + u" o 500,00 zł! Należy skorygować kwotę odliczeń podatnika do kwoty "_s
                                                + u"3 000,00 zł."_s))
        << all(typedIn, 139);
    EXPECT_TRUE(messages(typedIn, 140).contains(u"Kwota odliczeń małżonka z poz."_s + poz(typedIn, 140)
                                                + u" jest większa od kwoty dochodu z poz."_s + poz(typedIn, 138)
                                                + u" o 500,50 zł! Należy skorygować kwotę odliczeń małżonka do kwoty "_s
                                                + u"1 000,00 zł."_s))
        << all(typedIn, 140);
}

// Interest carried from the PIT/D, up to the income left; typed without one, checked.
TEST_F(Pit36Deductions, InterestFromPitD)
{
    TFormulData* doc = withIncome(1, u"4000"_s);
    TFormulData* pitD = attach(u"PITD_19"_s, u"PITD"_s, doc);
    set(pitD, 330, u"6000"_s);
    recalc(pitD);
    recalc(doc);
    ASSERT_EQ(amount(pitD, 32), zl(6000));
    EXPECT_EQ(amount(doc, 141), zl(4000));
    EXPECT_EQ(amount(doc, 341), zl(4000));
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 141).contains(u"Do poz."_s + poz(doc, 141)
                                            + u" przeniesiono z zał. PIT/D kwotę odliczeń w wysokości sumy kwot z poz."_s
                                            + poz(doc, 137) + u" i "_s + poz(doc, 138)
                                            + u" pomniejszonej o sumę kwot z poz."_s + poz(doc, 139) + u" i "_s
                                            + poz(doc, 140) + u"."_s))
        << all(doc, 141);

    TFormulData* typedIn = withIncome(1, u"4000"_s);
    set(typedIn, 141, u"6000"_s);
    recalc(typedIn);
    finalCheck(typedIn);
    EXPECT_TRUE(messages(typedIn, 141).contains(u"Odliczenie w poz."_s + poz(typedIn, 141) + u" przekracza sumę kwot z poz."_s
                                                + poz(typedIn, 137) + u" i "_s + poz(typedIn, 138)
                                                + u" pomniejszoną o sumę kwot z poz."_s + poz(typedIn, 139) + u" i "_s
                                                + poz(typedIn, 140)
                                                + u". Należy skorygować wielkość odliczenia do kwoty 4 000,00 zł."_s))
        << all(typedIn, 141);
}

// Reductions and exempt income beyond the income left, and the hints on the split.
// An exempt income above an income already used up names nothing as the amount
// to lower to, never a negative one.
TEST_F(Pit36Deductions, ReductionsAndExemptIncomeWithinTheIncome)
{
    TFormulData* doc = withIncome(2, u"10000"_s, u"5100"_s);
    set(doc, 141, u"3000"_s);
    set(doc, 142, u"9000"_s);
    set(doc, 148, u"1000"_s);
    set(doc, 132, u"100"_s);
    set(doc, 143, u"50"_s);
    recalc(doc);
    ASSERT_EQ(amount(doc, 341), zl(2000));
    finalCheck(doc);
    const QString split = u"Podział odsetek z poz."_s + poz(doc, 141) + u" na podatnika i małżonka można skorygować w poz."_s
                          + poz(doc, 341) + u" lub "_s + poz(doc, 342) + u"."_s;
    EXPECT_TRUE(messages(doc, 142).contains(u"Kwota obniżki z poz."_s + poz(doc, 142) + u" jest większa od kwoty dochodu z poz."_s
                                            + poz(doc, 137) + u" po odliczeniu sumy kwot z poz."_s + poz(doc, 139)
                                            + u" i "_s + poz(doc, 141)
                                            + u" (w części przypadającej na podatnika). Należy pomniejszyć obniżkę do "_s
                                            + u"kwoty 8 000,00 zł!"_s))
        << all(doc, 142);
    EXPECT_TRUE(messages(doc, 341).contains(split)) << all(doc, 341);
    EXPECT_TRUE(messages(doc, 148).contains(u"Jednocześnie wpisano kwoty w poz."_s + poz(doc, 148) + u" oraz "_s
                                            + poz(doc, 132)
                                            + u". Nie można jednocześnie korzystać z odliczenia dwóch różnych dochodów "_s
                                            + u"zwolnionych od podatku."_s))
        << all(doc, 148);
    EXPECT_TRUE(messages(doc, 148).contains(u"Jednocześnie wpisano kwoty w poz."_s + poz(doc, 148) + u" oraz "_s
                                            + poz(doc, 143)
                                            + u". Nie można jednocześnie korzystać z odliczenia dochodu zwolnionego i "_s
                                            + u"dodatkowej obniżki."_s))
        << all(doc, 148);
    EXPECT_FALSE(hasMessage(doc, 148, u"Kwota dochodu zwolnionego"_s)) << all(doc, 148);

    // Sole filer, exempt income 1 000 above an income of 4 000 used up by PIT/O
    // deductions typed at 4 500.
    TFormulData* alone = withIncome(1, u"4000"_s);
    set(alone, 139, u"4500"_s);
    set(alone, 147, u"1000"_s);
    recalc(alone);
    finalCheck(alone);
    EXPECT_TRUE(messages(alone, 147).contains(u"Kwota dochodu zwolnionego od podatku z poz."_s + poz(alone, 147)
                                              + u" jest większa od kwoty dochodu z poz."_s + poz(alone, 137)
                                              + u" po odliczeniu sumy kwot z poz."_s + poz(alone, 139) + u", "_s
                                              + poz(alone, 141) + u" i "_s + poz(alone, 145)
                                              + u". Należy pomniejszyć kwotę dochodu zwolnionego do kwoty 0,00 zł!"_s))
        << all(alone, 147);
}

// Lost rights and what they add to the base; a business loss covers part of them.
TEST_F(Pit36Deductions, LostRightsAndAddedAmounts)
{
    TFormulData* doc = withIncome(1, u"20000"_s);
    // Business row: revenue 1 000, costs 3 000, a loss of 2 000.
    for (const auto& [n, t] : {std::pair{349, u"1000"_s}, {49, u"1000"_s}, {550, u"3000"_s}, {50, u"3000"_s},
                               {52, u"2000"_s}, {1052, u"2000"_s}})
        set(doc, n, t);
    set(doc, 449, u"5000"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 149), zl(5000));
    EXPECT_EQ(amount(doc, 151), zl(3000));
    EXPECT_EQ(amount(doc, 153), zl(2000));
    EXPECT_EQ(text(doc, 155), QString());
    EXPECT_EQ(text(doc, 157), QString());
    EXPECT_EQ(text(doc, 159), QString());
    EXPECT_EQ(amount(doc, 161), zl(23000));

    // Special branches: 749 = 1 000 against a row-4 loss of 400.
    TFormulData* farm = withIncome(1, u"20000"_s);
    for (const auto& [n, t] : {std::pair{356, u"600"_s}, {55, u"600"_s}, {56, u"1000"_s}, {58, u"400"_s},
                               {749, u"1000"_s}})
        set(farm, n, t);
    recalc(farm);
    EXPECT_EQ(amount(farm, 151), zl(600));
    EXPECT_EQ(amount(farm, 155), zl(400));
    EXPECT_EQ(text(farm, 159), QString());
    EXPECT_EQ(amount(farm, 161), zl(20600));

    // The switch of part G: the amounts are the user's.
    TFormulData* own = withIncome(1, u"20000"_s);
    set(own, 449, u"5000"_s);
    set(own, 1149, u"1"_s);
    set(own, 151, u"777"_s);
    recalc(own);
    EXPECT_EQ(amount(own, 151), zl(777));
    EXPECT_EQ(amount(own, 161), zl(20777));

    // Lost rights next to an exempt income.
    TFormulData* both = withIncome(1, u"20000"_s);
    set(both, 449, u"1000"_s);
    set(both, 147, u"500"_s);
    recalc(both);
    finalCheck(both);
    EXPECT_TRUE(messages(both, 449).contains(u"Nie można jednocześnie wpisać kwot w poz."_s + poz(both, 149) + u" oraz "_s
                                             + poz(both, 147) + u"."_s))
        << all(both, 449);
}

// The base never goes below what the lost rights add.
TEST_F(Pit36Deductions, BaseWithDeductionsAboveTheIncome)
{
    TFormulData* doc = withIncome(2, u"10000"_s, u"2000"_s);
    set(doc, 142, u"9000"_s);
    set(doc, 143, u"4000"_s);
    set(doc, 450, u"1500"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 152), zl(1500));
    EXPECT_EQ(amount(doc, 161), zl(1500));
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 161).contains(u"W sumowaniu poz."_s + poz(doc, 161)
                                            + u" skorygowano kwotę odliczeń do wysokości dochodu z poz."_s + poz(doc, 137)
                                            + u" i "_s + poz(doc, 138) + u"."_s))
        << all(doc, 161);
}

} // namespace
