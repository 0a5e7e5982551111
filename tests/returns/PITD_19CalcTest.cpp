// The PIT/D on its own and beside its PIT-37, from the built-in definitions.
#include "PIT37_12Fixture.h"
#include "formengine/UCalcQueue.h"
#include "returns/PITD_19.h"
#include "UAttachmentHost.h"

using namespace pit37test;

namespace {

struct FixedClock {
    explicit FixedClock(QDate Day) { Clock::setFixed(QDateTime(Day, QTime(12, 0))); }
    ~FixedClock() { Clock::setFixed(QDateTime()); }
};

TDescriptorAnswer desc(TPITFormulCalc* Calc, int Code)
{
    return AttachmentDescriptor(*FindAttachmentModuleDef(u"PITD_19"_s), std::uint8_t(Code), Calc, 0);
}

Currency zlA(double V)
{
    return Currency::fromDouble(V);
}

// The interest: the loan above 189 000 zl limits it in proportion; the part of the
// loan spent on what is not deductible takes its share away.
TEST(PitD, InterestLimitedByTheLoanAndTheExcludedPart)
{
    const struct {
        const char16_t *loan, *paid, *excluded, *total;
        double interest;
    } cases[] = {
        {u"200000", u"10000", u"0", u"", 9450},          // 10 000 x 189 000 / 200 000
        {u"100000", u"10000", u"20000", u"100000", 8000}, // 10 000 - 10 000 x 0,2
        {u"100000", u"10000", u"20000", u"", 10000},     // no total: the whole interest
        {u"300000", u"9000", u"30000", u"100000", 3969},  // 9 000 x 0,7 = 6 300; x 0,63 = 3 969
    };
    for (const auto& c : cases) {
        TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
        host.Set(230, QString::fromUtf16(c.loan));
        host.Set(330, QString::fromUtf16(c.paid));
        host.Set(430, QString::fromUtf16(c.excluded));
        host.Set(530, QString::fromUtf16(c.total));
        host.Recalc();
        EXPECT_EQ(host.Amount(30), zlA(c.interest)) << c.interest;
        EXPECT_EQ(host.Amount(630), host.Amount(230) + host.Amount(330) + host.Amount(430) + host.Amount(530));
    }
}

// The savings bank: 30% of the payments, at most 11 340 zl, within what is left of 35 910 zl.
TEST(PitD, SavingsWithinTheCommonLimit)
{
    const struct {
        const char16_t *used, *paid, *interest;
        double deduction;
    } cases[] = {
        {u"30000", u"50000", u"0", 5910},      // min(11 340, 35 910 - 30 000)
        {u"0", u"20000", u"0", 6000},          // 0,3 x 20 000
        {u"0", u"50000", u"0", 11340},         // the cap
        {u"20000", u"50000", u"50000", 6410},  // 35 910 - (20 000 + 9 500) = 6 410
        {u"40000", u"50000", u"0", 0},         // the limit is used up
    };
    for (const auto& c : cases) {
        TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
        host.Set(247, QString::fromUtf16(c.used));
        host.Set(347, QString::fromUtf16(c.paid));
        host.Set(447, QString::fromUtf16(c.interest));
        host.Recalc();
        EXPECT_EQ(host.Amount(47), zlA(c.deduction)) << c.deduction;
        host.Set(48, u"100"_s);
        host.Recalc();
        EXPECT_EQ(host.Amount(49), zlA(c.deduction + 100));
    }
}

// Housing expenses within what is left of the limit, and the further amount added.
TEST(PitD, HousingExpensesWithinTheRemainingLimit)
{
    TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
    host.Set(37, u"REMONT MIESZKANIA"_s);
    host.Set(238, u"50000"_s);
    host.Set(338, u"20000"_s);
    host.Set(438, u"40000"_s);
    host.Set(39, u"500"_s);
    host.Recalc();
    EXPECT_EQ(host.Amount(38), zlA(30000));
    EXPECT_EQ(host.Amount(40), zlA(30500));
    host.Set(438, u"12000,50"_s);
    host.Recalc();
    EXPECT_EQ(host.Amount(38), zlA(12000.50));
    host.Set(338, u"60000"_s);
    host.Recalc();
    EXPECT_EQ(host.Amount(38), Currency()) << "a limit used up leaves nothing";
}

// Typing the second part sets the first and marks it; a later change of the whole
// keeps the first and recomputes the second.
TEST(PitD, SecondPartTypedKeepsTheFirst)
{
    TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
    host.Set(330, u"1000"_s);
    host.Recalc();
    ASSERT_EQ(host.Amount(30), zlA(1000));
    EXPECT_EQ(host.Amount(32), zlA(1000)) << "the whole goes to the PIT-36/PIT-37 part";
    host.Set(32, u"300"_s);
    host.Recalc(32);
    EXPECT_EQ(host.Amount(31), zlA(700));
    EXPECT_EQ(host.Text(831), u"1"_s);
    host.Set(330, u"1500"_s);
    host.Recalc(330);
    EXPECT_EQ(host.Amount(31), zlA(700));
    EXPECT_EQ(host.Amount(32), zlA(800));
}

// Typing one person's share of a part gives the other the rest.
TEST(PitD, ShareTypedGivesThePartnerTheRest)
{
    TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
    host.Set(330, u"1000"_s);
    host.Recalc();
    host.Set(35, u"400"_s);
    host.Recalc(35);
    EXPECT_EQ(host.Amount(36), zlA(600));
    host.Set(36, u"250"_s);
    host.Recalc(36);
    EXPECT_EQ(host.Amount(35), zlA(750));
}

// Mended: with no PIT-28 in the set the year was read from the missing return and wiped.
TEST(PitD, YearStaysWithoutAPit28)
{
    FixedClock day(QDate(2009, 5, 4));
    TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
    host.Set(3, u"2007"_s);
    ASSERT_EQ(TAttachmentHost::Field(host.Data(), 3)->GetQDate().year(), 2007);
    host.Recalc();
    EXPECT_EQ(TAttachmentHost::Field(host.Data(), 3)->GetQDate().year(), 2007);
    host.FinalCheck();
    EXPECT_FALSE(host.HasMessage(3, u"Brak roku"_s)) << host.Messages(3).join(u'|').toStdString();
}

// Before the end of 2008 the year is 2007; later an empty year is asked for.
TEST(PitD, YearOfTheForm)
{
    {
        FixedClock day(QDate(2008, 3, 1));
        TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
        host.Recalc();
        EXPECT_EQ(TAttachmentHost::Field(host.Data(), 3)->GetQDate(), QDate(2007, 1, 1));
        EXPECT_EQ(desc(host.Calc(), 10).AsNumber(), 2007);
    }
    FixedClock day(QDate(2009, 5, 4));
    TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
    host.FinalCheck();
    EXPECT_EQ(host.Messages(3), QStringList{u"Brak roku w poz.3."_s});
}

// Every check of the amounts, each message as the user reads it.
TEST(PitD, AmountMessages)
{
    const struct {
        QList<std::pair<int, QString>> values;
        int field;
        QString message;
    } cases[] = {
        {{{230, u"100000"_s}, {330, u"5000"_s}, {430, u"30000"_s}, {530, u"20000"_s}},
         430,
         u"Kwota przeznaczona na wydatki niepodlegające odliczeniu sfinansowana częścią kredytu (pożyczki) w poz.30c "
         u"jest większa od łącznej kwoty wydatków poniesionych w związku z inwestycją w poz.30d."_s},
        {{{230, u"100000"_s}, {330, u"5000"_s}, {430, u"30000"_s}},
         530,
         u"Podano kwotę wydatków niepodlegających odliczeniu sfinansowaną częścią kredytu (pożyczki) w poz.30c. Aby "
         u"program mógł poprawnie obliczyć kwotę odsetek od kredytu (pożyczki) przypadającą do odliczenia w 2007 r., "
         u"należy podać łączną kwotę wydatków w poz.30d."_s},
        {{{330, u"10000"_s}},
         230,
         u"Podano kwotę zapłaconych odsetek od kredytu (pożyczki) w poz.30b bez kwoty kredytu (pożyczki) w poz.30a. "
         u"Aby program mógł zastosować limit 189 000,00 zł, należy podać kwotę zaciągniętego kredytu (pożyczki) w "
         u"poz.30a."_s},
        {{{37, u"BUDOWA"_s}},
         438,
         u"Nie wpisano wydatków mieszkaniowych poniesionych w 2007 r. w poz.38c pomimo wpisania rodzaju wydatków."_s},
        {{{37, u"BUDOWA"_s}, {438, u"1000"_s}},
         438,
         u"Wpisano kwotę wydatków poniesionych w 2007 r. pomimo nie podania limitu przysługującego w latach 1992-2007 "
         u"w poz.38a."_s},
        {{{238, u"1000"_s}, {438, u"500"_s}},
         37,
         u"Nie wpisano rodzaju wydatków poniesionych w 2007 r. w poz.37 pomimo wpisania kwoty wydatków."_s},
        {{{238, u"10000"_s}, {338, u"12000"_s}},
         338,
         u"Kwota odliczeń z poz.38b przekracza limit 10 000,00 zł wykazany w poz.38a."_s},
        {{{37, u"BUDOWA"_s}, {238, u"10000"_s}, {438, u"1000"_s}, {447, u"1500,50"_s}},
         447,
         u"Kwota odsetek spłaconych w 2007 r. z poz.47c jest większa od wydatków poniesionych w 2007 r. wykazanych w "
         u"poz.38c o 500,50 zł."_s},
        {{{38, u"700"_s}},
         38,
         u"Kwota w poz.38 zostanie obliczona przez program po wypełnieniu poz.38c."_s},
        {{{47, u"700"_s}},
         47,
         u"Kwota w poz.47 zostanie obliczona przez program po wypełnieniu poz.47b."_s},
        {{{1, u"1234567891"_s}},
         1,
         u"Numer NIP w poz.1 jest błędny! Proszę poprawić."_s},
        {{{1, u"1234563218"_s}, {2, u"1234563218"_s}},
         2,
         u"Numer NIP małżonka jest identyczny jak numer podatnika. Proszę poprawić."_s},
        {{{4, u"Nowak"_s}, {5, u"Jan"_s}, {17, u"NOWAK"_s}, {18, u"JAN"_s}},
         18,
         u"Imiona i nazwiska podatnika i małżonka są takie same. Proszę poprawić."_s},
        {{{330, u"1000"_s}, {31, u"1200"_s}},
         31,
         u"Kwota z poz.31 jest większa od kwoty odliczeń z poz.30! Należy zmniejszyć kwotę z poz.31."_s},
        {{{330, u"1000"_s}, {35, u"300"_s}, {36, u"200"_s}},
         36,
         u"Suma kwot w poz.35 i 36 jest mniejsza od kwoty w poz.32 o 500,00 zł. Kwoty należy skorygować."_s},
        {{{330, u"1000"_s}, {35, u"800"_s}, {36, u"400"_s}},
         36,
         u"Suma kwot w poz.35 i 36 jest większa od kwoty w poz.32 o 200,00 zł. Kwoty należy skorygować."_s},
        {{{330, u"1000"_s}, {31, u"1000"_s}, {17, u"NOWAK"_s}},
         33,
         u"W poz.33 i 34 nie wpisano kwot odliczenia z poz.31 przypadających na podatnika i małżonka!"_s},
    };
    for (const auto& c : cases) {
        TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
        for (const auto& [n, v] : c.values)
            host.Set(n, v);
        host.Recalc();
        EXPECT_TRUE(host.Messages(c.field).contains(c.message))
            << c.field << ": " << host.Messages(c.field).join(u'|').toStdString();
    }
    // The loan given, or no interest: nothing to say of 30a.
    for (const QString& loan : {u"100000"_s, u""_s}) {
        TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
        host.Set(230, loan);
        host.Set(330, loan.isEmpty() ? QString() : u"5000"_s);
        host.Recalc();
        EXPECT_TRUE(host.Messages(230).isEmpty()) << host.Messages(230).join(u'|').toStdString();
    }
}

// Missing personal data is asked for in the check before printing; the spouse's
// only when there are spouse data.
TEST(PitD, MissingPersonalData)
{
    TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
    host.FinalCheck();
    for (int n : {1, 4, 5, 6, 8, 9, 10, 12, 14, 15, 16})
        EXPECT_TRUE(host.Messages(n).contains(u"Nie wpisano danych podatnika w poz."_s + QString::number(n) + u"."_s))
            << n << ": " << host.Messages(n).join(u'|').toStdString();
    for (int n : {11, 13, 2, 17, 18, 19})
        EXPECT_TRUE(host.Messages(n).isEmpty()) << n << ": " << host.Messages(n).join(u'|').toStdString();
    host.Set(17, u"NOWAK"_s);
    host.FinalCheck();
    for (int n : {2, 18, 19})
        EXPECT_TRUE(host.Messages(n).contains(u"Nie wpisano danych małżonka w poz."_s + QString::number(n) + u"."_s))
            << n << ": " << host.Messages(n).join(u'|').toStdString();
}

// The descriptor's own answers.
TEST(PitD, Descriptor)
{
    TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
    host.Set(3, u"2007"_s);
    host.Set(4, u"NOWAK"_s);
    host.Set(5, u"JAN"_s);
    host.Set(17, u"Nowak"_s);
    host.Set(18, u"ANNA"_s);
    TPITFormulCalc* c = host.Calc();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(desc(c, 4).AsText(),
              u"PIT/D(19)(za 2007) Informacja o odliczeniu wydatków mieszkaniowych w roku podatkowym"_s);
    EXPECT_EQ(desc(c, 14).AsNumber(), -190);
    EXPECT_EQ(desc(c, 60).AsNumber(), 1);
    EXPECT_TRUE(desc(c, 50).IsNil());
    EXPECT_EQ(desc(c, 202).AsText(), u"PIT/D"_s);
    EXPECT_EQ(desc(c, 11).AsText(), u"PIT/D - "_s + host.Text(3) + u" NOWAK JAN ANNA"_s);
    host.Set(17, u"KOWALSKA"_s);
    EXPECT_EQ(desc(c, 11).AsText(), u"PIT/D - "_s + host.Text(3) + u" NOWAK JAN KOWALSKA ANNA"_s);
}

// --- Beside the return ---------------------------------------------------------------------

struct PitDSet : Pit37Set {
    TPolaformulPITD_19* pitDOf(TFormulData* Doc) { return dynamic_cast<TPolaformulPITD_19*>(manager->CalcOfData(Doc)); }
};

// A joint PIT/D whose taxpayer has no return belongs to the spouse's return.
TEST_F(PitDSet, JointPitDOfTheSpouseAlone)
{
    TFormulData* spouse = open(u"PIT37_12"_s, u"PIT37_12_M"_s);
    TFormulData* d = attach(u"PITD_19"_s, u"PITD"_s, spouse);
    recalc(d);
    TPolaformulPITD_19* c = pitDOf(d);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Swapped);
    EXPECT_TRUE(c->HasPIT37);
    EXPECT_EQ(c->MainReturnAlias, u"PIT37_12_M"_s);
    EXPECT_FALSE(c->OtherHasPIT37);
    EXPECT_TRUE(c->LinkedSwapped) << "the links are built for the spouse's side";
}

// The spouse's own PIT/D takes the spouse's returns as its main ones.
TEST_F(PitDSet, SpouseOwnPitD)
{
    TFormulData* ret = open(u"PIT37_12"_s);
    TFormulData* spouse = attach(u"PIT37_12"_s, u"PIT37_12_M"_s, ret);
    TFormulData* d = attach(u"PITD_19"_s, u"PITD_M"_s, spouse);
    recalc(d);
    TPolaformulPITD_19* c = pitDOf(d);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->SpouseOwn);
    EXPECT_FALSE(c->Swapped);
    EXPECT_TRUE(c->HasPIT37);
    EXPECT_EQ(c->MainReturnAlias, u"PIT37_12_M"_s);
    EXPECT_FALSE(c->OtherHasPIT37);
    EXPECT_EQ(c->PIT2KAlias, u"PIT2K_M"_s);
}

// The PIT/D's own NIPs are checked whatever return it belongs to: beside a PIT-28, under a joint
// return and under a single parent's; typed, and before printing.
TEST_F(PitDSet, ItsOwnNipsAreCheckedUnderEveryReturn)
{
    const struct {
        const char* name;
        int variant;   // box of the return's poz.6; 0 for a PIT-28
        int field;
    } cases[] = {{"PIT28_13", 0, 1}, {"PIT37_12", 2, 1}, {"PIT37_12", 2, 2}, {"PIT37_12", 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.variant) + " poz." + std::to_string(c.field));
        TFormulData* ret = open(QString::fromLatin1(c.name));
        if (c.variant)
            check(ret, 6, c.variant);
        TFormulData* d = attach(u"PITD_19"_s, u"PITD"_s, ret);
        recalc(ret);
        typed(d, c.field, u"1234563219"_s);
        const QString wrong = u"Numer NIP w poz.%1 jest błędny! Proszę poprawić."_s.arg(c.field);
        EXPECT_TRUE(hasMessage(d, c.field, wrong)) << messages(d, c.field).join(u'|').toStdString();
        finalCheck(d);
        EXPECT_TRUE(hasMessage(d, c.field, wrong)) << messages(d, c.field).join(u'|').toStdString();
        typed(d, c.field, u"1234563218"_s);
        EXPECT_FALSE(hasMessage(d, c.field, wrong));
    }
}

// Joint filing leaves the sole filer's columns out of the entry order and reports them.
TEST_F(PitDSet, JointFilingColumns)
{
    TFormulData* ret = open(u"PIT37_12"_s);
    check(ret, 6, 2);
    TFormulData* d = attach(u"PITD_19"_s, u"PITD"_s, ret);
    set(d, 330, u"1000"_s);
    set(d, 35, u"100"_s);
    recalc(ret);
    recalc(d);
    TPolaformulPITD_19* c = pitDOf(d);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->JointFiling);
    EXPECT_FALSE(c->Swapped);
    EXPECT_TRUE(hasMessage(d, 35, u"Wypełniono poz.35, mimo że rozliczenie jest wspólne z małżonkiem (zaznaczony "
                                  u"kwadrat 2 lub 3 w poz.6 na zeznaniu)."_s))
        << messages(d, 35).join(u'|').toStdString();
    const TSwitchSet excluded = FindAttachmentModuleDef(u"PITD_19"_s)->ExcludedFromTabOrder(c);
    for (int n : {35, 36, 45, 46, 54, 55})
        EXPECT_TRUE(excluded.test(std::size_t(n))) << n;
    EXPECT_FALSE(excluded.test(33));
}

// A single parent's PIT/D: spouse data and the spouse's shares are reported, and the
// spouse's columns leave the entry order.
TEST_F(PitDSet, SingleParentSpouseData)
{
    TFormulData* ret = open(u"PIT37_12"_s);
    check(ret, 6, 4);
    TFormulData* d = attach(u"PITD_19"_s, u"PITD"_s, ret);
    set(d, 330, u"1000"_s);
    set(d, 31, u"1000"_s);
    set(d, 34, u"100"_s);
    set(d, 36, u"50"_s);
    recalc(ret);
    recalc(d);
    TPolaformulPITD_19* c = pitDOf(d);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->SingleParent);
    EXPECT_FALSE(c->JointFiling);
    EXPECT_TRUE(hasMessage(d, 34, u"Wypełniono poz.34. W rozliczeniu osoby samotnie wychowującej dziecko nie należy "
                                  u"wpisywać danych małżonka."_s))
        << messages(d, 34).join(u'|').toStdString();
    EXPECT_TRUE(hasMessage(d, 34, u"Wypełniono poz.34, mimo że rozliczenie jest osoby samotnie wychowującej dzieci "
                                  u"(zaznaczony kwadrat 4 w poz.6 na zeznaniu)."_s));
    EXPECT_TRUE(hasMessage(d, 36, u"Wypełniono poz.36, mimo że rozliczenie jest osoby samotnie wychowującej dzieci "
                                  u"(zaznaczony kwadrat 4 w poz.6 na zeznaniu)."_s))
        << messages(d, 36).join(u'|').toStdString();
    const TSwitchSet excluded = FindAttachmentModuleDef(u"PITD_19"_s)->ExcludedFromTabOrder(c);
    for (int n : {2, 17, 29, 33, 36, 43, 46, 52, 55})
        EXPECT_TRUE(excluded.test(std::size_t(n))) << n;
    EXPECT_FALSE(excluded.test(31));

    // Without a return nothing of a filing variant stays from an earlier pass.
    TPolaformulPITD_19* alone = nullptr;
    TAttachmentHost host(u"PITD_19"_s, u"PITD"_s);
    alone = dynamic_cast<TPolaformulPITD_19*>(host.Calc());
    ASSERT_NE(alone, nullptr);
    alone->SingleParent = true;
    alone->JointFiling = true;
    host.Recalc();
    EXPECT_FALSE(alone->SingleParent);
    EXPECT_FALSE(alone->JointFiling);
}

}   // namespace
