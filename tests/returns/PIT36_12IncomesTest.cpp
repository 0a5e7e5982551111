// The PIT-36 income table on whole documents of the built definition: income
// and loss of the rows, the revenue and cost fields with their PIT/ZG amounts,
// the business row from PIT/Z or PIT/B, foreign pensions, children's income
// from PIT/M, the checks on the entered sub-fields and the transfer warnings.
#include "PIT36_12Fixture.h"

using namespace pit36test;

namespace {

struct Pit36Incomes : Pit36Set {
    // A value of an attachment (or of a field the step reads) that its own
    // calculation leaves as typed.
    void given(TFormulData* Doc, int N, const QString& Text)
    {
        TFormulField* f = field(Doc, N);
        ASSERT_NE(f, nullptr) << N;
        f->SetCalcBlocked(true);
        f->SetValue(Text);
    }
    // The return computed twice, so that what the attachments give has settled.
    void settle(TFormulData* Doc)
    {
        recalc(Doc);
        recalc(Doc);
    }
};

QString joined(const QStringList& L)
{
    return L.join(u'|');
}

// Income is revenue less costs, loss costs less revenue, never below 0; both
// stay empty when they are 0.
TEST_F(Pit36Incomes, IncomeAndLossOfTheRows)
{
    const struct {
        int revenueEntry, costEntry;
        QString revenue, costs;
        int income;
        Currency incomeValue, lossValue;
    } cases[] = {
        {355, 56, u"10000"_s, u"12500"_s, 57, Currency(), Currency::fromInteger(2500)},
        {355, 56, u"10000"_s, u"10000"_s, 57, Currency(), Currency()},
        {565, 566, u"3000,50"_s, u"1000"_s, 67, Currency::fromRaw(20005000), Currency()},
        {613, 614, u"500"_s, u"800"_s, 115, Currency(), Currency::fromInteger(300)},
        {398, 99, u"700"_s, u"200"_s, 100, Currency::fromInteger(500), Currency()},
    };
    for (const auto& c : cases) {
        TFormulData* doc = open(u"PIT36_12"_s);
        check(doc, 6, 2);
        set(doc, c.revenueEntry, c.revenue);
        set(doc, c.costEntry, c.costs);
        settle(doc);
        EXPECT_EQ(amount(doc, c.income), c.incomeValue) << c.income;
        EXPECT_EQ(amount(doc, c.income + 1), c.lossValue) << c.income + 1;
        EXPECT_EQ(text(doc, c.income).isEmpty(), c.incomeValue.isZero()) << c.income;
        EXPECT_EQ(text(doc, c.income + 1).isEmpty(), c.lossValue.isZero()) << c.income + 1;
    }
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 1);
    set(doc, 46, u"1234,56"_s);
    settle(doc);
    EXPECT_EQ(amount(doc, 47), zl(1234.56));
}

// A revenue or cost field shows its entry plus what the PIT/ZG of its column gives.
TEST_F(Pit36Incomes, RevenueAndCostsAddTheForeignAmounts)
{
    const struct {
        int field, zgField;
        QString zgAlias, entry;
        Currency value;
        QString shown;
    } cases[] = {
        {41, 110, u"PITZG_Z1"_s, QString(), Currency::fromInteger(3000), u"3 000,00"_s},
        {41, 110, u"PITZG_Z1"_s, u"0"_s, Currency::fromInteger(3000), u"3 000,00"_s},
        {41, 110, u"PITZG_Z1"_s, u"250,10"_s, Currency::fromRaw(32501000), u"3 250,10"_s},
        {41, 110, QString(), QString(), Currency(), QString()},
        {41, 110, QString(), u"0"_s, Currency(), u"0,00"_s},
        {66, 219, u"PITZG_Z1"_s, u"100"_s, Currency::fromInteger(3100), u"3 100,00"_s},
        {109, 219, u"PITZG_M_Z1"_s, QString(), Currency::fromInteger(3000), u"3 000,00"_s},
        {109, 219, u"PITZG_Z1"_s, u"100"_s, Currency::fromInteger(100), u"100,00"_s},
        {76, 225, u"PITZG_Z1"_s, QString(), Currency::fromInteger(3000), u"3 000,00"_s},
    };
    for (const auto& c : cases) {
        TFormulData* doc = open(u"PIT36_12"_s);
        check(doc, 6, 2);
        if (!c.zgAlias.isEmpty()) {
            TFormulData* zg = attach(u"PITZG_2"_s, c.zgAlias, doc);
            given(zg, c.zgField, u"3000"_s);
        }
        if (!c.entry.isNull())
            set(doc, c.field + 500, c.entry);
        settle(doc);
        EXPECT_EQ(amount(doc, c.field), c.value) << c.field << " " << qPrintable(c.zgAlias) << " " << qPrintable(c.entry);
        EXPECT_EQ(text(doc, c.field), c.shown) << c.field << " " << qPrintable(c.zgAlias) << " " << qPrintable(c.entry);
    }
}

// Business revenue and costs come from PIT/Z when box 37 is marked for the
// column, else from the first PIT/B; a typed 0 there is shown, nothing stays empty.
TEST_F(Pit36Incomes, BusinessRevenueFromPitZOrPitB)
{
    const struct {
        bool pitZ, box37;
        QString pitB53;
        Currency revenue;
        QString shown;
    } cases[] = {
        {true, true, u"5000"_s, Currency::fromInteger(7000), u"7 000,00"_s},
        {true, false, u"5000"_s, Currency::fromInteger(5000), u"5 000,00"_s},
        {false, false, u"0"_s, Currency(), u"0,00"_s},
        {false, false, QString(), Currency(), QString()},
    };
    for (const auto& c : cases) {
        TFormulData* doc = open(u"PIT36_12"_s);
        check(doc, 6, 1);
        if (c.box37)
            check(doc, 37, 1);
        TFormulData* b = attach(u"PITB_10"_s, u"PITB_Z1"_s, doc);
        given(b, 53, c.pitB53);
        given(b, 54, u"1200"_s);
        if (c.pitZ) {
            TFormulData* z = attach(u"PITZ_2"_s, u"PITZ"_s, doc);
            given(z, 19, u"7000"_s);
            given(z, 20, u"2500"_s);
        }
        settle(doc);
        EXPECT_EQ(amount(doc, 349), c.revenue) << qPrintable(c.pitB53) << c.pitZ << c.box37;
        EXPECT_EQ(text(doc, 349), c.shown) << qPrintable(c.pitB53) << c.pitZ << c.box37;
        EXPECT_EQ(amount(doc, 49), c.revenue);
        EXPECT_EQ(amount(doc, 50), Currency::fromInteger(c.pitZ && c.box37 ? 2500 : 1200));
    }
}

// The business income counts the foreign amounts; the work field keeps the domestic part.
TEST_F(Pit36Incomes, BusinessIncomeAndItsDomesticPart)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 1);
    TFormulData* zg = attach(u"PITZG_2"_s, u"PITZG_Z1"_s, doc);
    given(zg, 113, u"20000"_s);
    given(zg, 213, u"5000"_s);
    set(doc, 349, u"80000"_s);
    set(doc, 550, u"55000"_s);
    settle(doc);
    EXPECT_EQ(amount(doc, 49), zl(100000));
    EXPECT_EQ(amount(doc, 50), zl(60000));
    EXPECT_EQ(amount(doc, 51), zl(40000));
    EXPECT_EQ(text(doc, 52), QString());
    EXPECT_EQ(amount(doc, 1051), zl(25000));
    EXPECT_EQ(amount(doc, 1052), Currency());

    // Box 37 marked without a PIT/Z: the typed income stays and is the domestic part.
    TFormulData* typedIncome = open(u"PIT36_12"_s);
    check(typedIncome, 6, 1);
    check(typedIncome, 37, 1);
    set(typedIncome, 349, u"10000"_s);
    given(typedIncome, 51, u"7000"_s);
    settle(typedIncome);
    EXPECT_EQ(amount(typedIncome, 51), zl(7000));
    EXPECT_EQ(amount(typedIncome, 1051), zl(7000));

    // From PIT/Z: its income, less its loss and the foreign amounts with the PIT/ZG.
    TFormulData* fromZ = open(u"PIT36_12"_s);
    check(fromZ, 6, 1);
    check(fromZ, 37, 1);
    TFormulData* z = attach(u"PITZ_2"_s, u"PITZ"_s, fromZ);
    given(z, 21, u"9000"_s);
    given(z, 23, u"400"_s);
    settle(fromZ);
    EXPECT_EQ(amount(fromZ, 51), zl(9000));
    EXPECT_EQ(amount(fromZ, 1051), zl(9000));
    EXPECT_EQ(amount(fromZ, 54), zl(400));
    EXPECT_EQ(text(fromZ, 52), QString());
}

// The spouse's PIT/Z without the spouse's box: the spouse's business income
// and loss are emptied and the work fields stay as they were.
TEST_F(Pit36Incomes, SpousesPitZWithoutTheBoxEmptiesTheRow)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 2);
    TFormulData* z = attach(u"PITZ_2"_s, u"PITZ_M"_s, doc);
    given(z, 21, u"9000"_s);
    given(doc, 1094, u"123"_s);
    set(doc, 392, u"5000"_s);
    set(doc, 593, u"1000"_s);
    given(doc, 94, u"4000"_s);
    field(doc, 94)->SetCalcBlocked(false);
    settle(doc);
    EXPECT_EQ(text(doc, 94), QString());
    EXPECT_EQ(text(doc, 95), QString());
    EXPECT_EQ(amount(doc, 1094), zl(123));
}

// PIT/M gives the children's income and advances; a third one is not counted.
TEST_F(Pit36Incomes, ChildrensIncomeFromPitM)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 2);
    TFormulData* m1 = attach(u"PITM_4"_s, u"PITM_Z1"_s, doc);
    TFormulData* m2 = attach(u"PITM_4"_s, u"PITM_Z2"_s, doc);
    TFormulData* m3 = attach(u"PITM_4"_s, u"PITM_Z3"_s, doc);
    TFormulData* ms = attach(u"PITM_4"_s, u"PITM_M_Z1"_s, doc);
    given(m1, 30, u"1000"_s);
    given(m2, 30, u"2000"_s);
    given(m3, 30, u"4000"_s);
    given(m1, 31, u"150"_s);
    given(ms, 30, u"600"_s);
    settle(doc);
    EXPECT_EQ(amount(doc, 127), zl(3000));
    EXPECT_EQ(amount(doc, 128), zl(600));
    EXPECT_EQ(amount(doc, 129), zl(150));
    EXPECT_EQ(text(doc, 130), QString());

    // Advances carried as 150 while the field held 100: field 184 is cleared.
    given(doc, 184, u"77"_s);
    field(doc, 184)->SetCalcBlocked(false);
    given(doc, 129, u"100"_s);
    field(doc, 129)->SetCalcBlocked(false);
    recalc(doc);
    EXPECT_EQ(amount(doc, 129), zl(150));
    EXPECT_EQ(text(doc, 184), QString());
}

// The only PIT/M of the taxpayer is number 2: it still gives its amounts.
TEST_F(Pit36Incomes, PitMWithAGapInTheNumbering)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 1);
    TFormulData* m2 = attach(u"PITM_4"_s, u"PITM_Z2"_s, doc);
    given(m2, 30, u"2000"_s);
    settle(doc);
    EXPECT_EQ(amount(doc, 127), zl(2000));
}

// Warnings on the sub-fields and rows the user enters.
TEST_F(Pit36Incomes, ChecksOfTheEnteredFields)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 2);
    set(doc, 353, u"100"_s);
    set(doc, 354, u"100"_s);
    set(doc, 396, u"50"_s);
    set(doc, 112, u"60"_s);
    set(doc, 69, u"70"_s);
    set(doc, 355, u"1000"_s);
    set(doc, 56, u"200"_s);
    set(doc, 376, u"900"_s);
    set(doc, 576, u"100"_s);
    recalc(doc);
    finalCheck(doc);
    const struct {
        int field;
        QString text;
    } cases[] = {
        {354, u"W poz."_s + label(doc, 353) + u" i "_s + label(doc, 354)
                  + u" wpisano kwoty zaliczek obliczonych metodą \"zwykłą\" i metodą uproszczoną. "
                    u"Należy usunąć jedną z kwot!"_s},
        {56, u"Podatnicy nieprowadzący ksiąg nie wypełniają poz."_s + label(doc, 56) + u"!"_s},
        {69, u"Kwotę zaliczek z dział. gosp. podatnika oraz najmu i dzierżawy należy wpisać w jednej z poz."_s
                 + label(doc, 353) + u" lub poz."_s + label(doc, 69) + u"!"_s},
        {112, u"Kwotę zaliczek z dział. gosp. małżonka oraz najmu i dzierżawy należy wpisać w jednej z poz."_s
                  + label(doc, 396) + u" lub poz."_s + label(doc, 112) + u"!"_s},
        {576, u"Koszty uzyskania przychodu nie przysługują od emerytury - renty podatnika z zagranicy."_s},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(messages(doc, c.field).contains(c.text)) << c.field << ": " << joined(messages(doc, c.field)).toStdString();
    EXPECT_FALSE(hasMessage(doc, 76, u"Koszty uzyskania"_s));

    // Each amount in one place only: no warnings.
    TFormulData* clean = open(u"PIT36_12"_s);
    check(clean, 6, 2);
    set(clean, 353, u"100"_s);
    set(clean, 355, u"1000"_s);
    set(clean, 356, u"1000"_s);
    set(clean, 56, u"200"_s);
    set(clean, 375, u"500"_s);
    set(clean, 376, u"900"_s);
    set(clean, 576, u"100"_s);
    recalc(clean);
    finalCheck(clean);
    for (int n : {354, 56, 69, 576})
        EXPECT_TRUE(messages(clean, n).isEmpty()) << n << ": " << joined(messages(clean, n)).toStdString();
}

// Box 35 marked with no foreign pension: the warning on 377 (on 419 for the
// spouse), only in the final check and not once an amount is there.
TEST_F(Pit36Incomes, ForeignPensionBoxWithoutAnAmount)
{
    const QString taxpayer = u"W poz.%1 lub %2 nie wpisano kwoty emerytury - renty zagranicznej"
                             u" lub niepotrzebnie zaznaczono kwadrat w poz.%3."_s;
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 2);
    check(doc, 35, 1);
    check(doc, 35, 2);
    recalc(doc);
    EXPECT_TRUE(messages(doc, 377).isEmpty());
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 377).contains(taxpayer.arg(label(doc, 376), label(doc, 377), label(doc, 35))))
        << joined(messages(doc, 377)).toStdString();
    EXPECT_TRUE(messages(doc, 419).contains(taxpayer.arg(label(doc, 419), label(doc, 420), label(doc, 35) + u"a"_s)))
        << joined(messages(doc, 419)).toStdString();

    set(doc, 376, u"100"_s);
    set(doc, 420, u"100"_s);
    recalc(doc);
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 377).isEmpty()) << joined(messages(doc, 377)).toStdString();
    EXPECT_TRUE(messages(doc, 419).isEmpty()) << joined(messages(doc, 419)).toStdString();
}

// The transfer warnings: PIT/B against the declared count, PIT/M and PIT/Z only
// when the attachment gives nothing for a typed amount.
TEST_F(Pit36Incomes, TransferWarnings)
{
    const QString pitB = u"Do poz."_s + u"%1"_s + u" zostanie przeniesiona kwota przychodu z załącznika PIT/B."
                                                  u" Proszę wypełnić załącznik PIT/B."_s;
    const struct {
        QString typed, declared;
        bool warns;
    } cases[] = {
        {u"6000"_s, u"2"_s, false},
        {u"6000"_s, u"1"_s, true},
        {u"4000"_s, u"2"_s, true},
        {u"5000,001"_s, u"1"_s, false},
    };
    for (const auto& c : cases) {
        TFormulData* doc = open(u"PIT36_12"_s);
        check(doc, 6, 1);
        TFormulData* b = attach(u"PITB_10"_s, u"PITB_Z1"_s, doc);
        given(b, 53, u"5000"_s);
        settle(doc);
        ASSERT_EQ(amount(doc, 349), zl(5000));
        given(doc, 297, c.declared);
        set(doc, 349, c.typed);
        finalCheck(doc);
        const QString text = pitB.arg(label(doc, 349));
        EXPECT_EQ(messages(doc, 349).contains(text), c.warns)
            << qPrintable(c.typed) << " " << qPrintable(c.declared) << ": " << joined(messages(doc, 349)).toStdString();
    }

    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 2);
    attach(u"PITM_4"_s, u"PITM_Z1"_s, doc);
    attach(u"PITM_4"_s, u"PITM_M_Z1"_s, doc);
    TFormulData* z = attach(u"PITZ_2"_s, u"PITZ"_s, doc);
    check(doc, 37, 1);
    given(z, 19, u"0"_s);
    settle(doc);
    EXPECT_TRUE(messages(doc, 349).isEmpty()) << "PIT/Z gives 0 and the field is empty";
    set(doc, 127, u"500"_s);
    set(doc, 128, u"500"_s);
    set(doc, 349, u"300"_s);
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 127).contains(u"Do poz."_s + label(doc, 127)
                                            + u" zostanie przeniesiona kwota z załącznika PIT/M. Proszę wypełnić załącznik PIT/M."_s))
        << joined(messages(doc, 127)).toStdString();
    EXPECT_TRUE(messages(doc, 128).contains(
        u"Do poz."_s + label(doc, 128)
        + u" zostanie przeniesiona kwota małżonka z załącznika PIT/M. Proszę wypełnić załącznik PIT/M."_s))
        << joined(messages(doc, 128)).toStdString();
    EXPECT_TRUE(messages(doc, 349).contains(u"Do poz."_s + label(doc, 349)
                                            + u" zostanie przeniesiona kwota przychodu z załącznika PIT/Z."
                                              u" Proszę wypełnić załącznik PIT/Z."_s))
        << joined(messages(doc, 349)).toStdString();
}

// Foreign pensions come from PIT/ZG and count in 75; a typed amount above them is
// accepted while more PIT/ZG are declared than the set holds, one below never.
TEST_F(Pit36Incomes, ForeignPensionsFromPitZG)
{
    const struct {
        QString typed, declared;
        bool warns;
    } cases[] = {
        {u"1000"_s, u"2"_s, false},
        {u"1000"_s, u"1"_s, true},
        {u"500"_s, u"2"_s, true},
        {u"800"_s, u"1"_s, false},
    };
    for (const auto& c : cases) {
        TFormulData* doc = open(u"PIT36_12"_s);
        check(doc, 6, 1);
        TFormulData* zg = attach(u"PITZG_2"_s, u"PITZG_Z1"_s, doc);
        given(zg, 245, u"800"_s);
        given(zg, 246, u"200"_s);
        given(zg, 273, u"50"_s);
        set(doc, 375, u"1"_s);
        settle(doc);
        ASSERT_EQ(amount(doc, 376), zl(800));
        ASSERT_EQ(amount(doc, 377), zl(200));
        ASSERT_EQ(amount(doc, 75), zl(1051));
        given(doc, 302, c.declared);
        set(doc, 376, c.typed);
        finalCheck(doc);
        const QString text = u"Do poz."_s + label(doc, 376)
                             + u" zostanie przeniesiona kwota przychodu z załącznika PIT/ZG. Proszę wypełnić załącznik PIT/ZG."_s;
        EXPECT_EQ(messages(doc, 376).contains(text), c.warns)
            << qPrintable(c.typed) << " " << qPrintable(c.declared) << ": " << joined(messages(doc, 376)).toStdString();
    }

    // The spouse's column takes the spouse's PIT/ZG.
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 2);
    TFormulData* zg = attach(u"PITZG_2"_s, u"PITZG_M_Z1"_s, doc);
    given(zg, 245, u"700"_s);
    given(zg, 246, u"300"_s);
    settle(doc);
    EXPECT_EQ(amount(doc, 419), zl(700));
    EXPECT_EQ(amount(doc, 420), zl(300));
    EXPECT_EQ(amount(doc, 118), zl(1000));
    EXPECT_EQ(text(doc, 376), QString());
}

}   // namespace
