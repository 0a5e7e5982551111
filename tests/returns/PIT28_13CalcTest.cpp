// The PIT-28 and its attachments as whole documents from the built-in definitions.
#include "PIT28_13Fixture.h"
#include "formengine/UDataText.h"

using namespace pit28test;

namespace {

using Pit28 = Pit28Set;

// Two rental attachments of 10 000,00 at 8,5% each exceed the 2007 limit of
// 15 934,00: the return takes the limit at 8,5% and adds the excess of 4 066,00 to
// the 20% rental revenue, and says so.
TEST_F(Pit28, RentalAboveTheLimitMovesTheExcessToTwentyPercent)
{
    buildReturn();
    TFormulData* a1 = attachA(1);
    TFormulData* a2 = attachA(2);
    for (TFormulData* a : {a1, a2}) {
        set(a, 16, u"10000"_s);
        set(a, 17, u"1000"_s);
    }
    settle({a1, a2});
    EXPECT_EQ(amount(ret, 35), zl(15934.00));
    EXPECT_EQ(amount(ret, 36), zl(2000 + 4066.00));
    EXPECT_EQ(text(ret, 129), u"2"_s);
    finalCheck(ret);
    EXPECT_EQ(messages(ret, 36), QStringList{u"Suma kwot przychodów z najmu wg stawki 8,5% przekroczyła kwotę "
                                             u"15 934,00 zł. Nadwyżka została zsumowana w poz."_s
                                             + label(ret, 36) + u"."_s});
    EXPECT_EQ(label(ret, 36), u"36"_s);
}

// Attachments numbered 1 and 3 count two and are summed without the missing 2.
TEST_F(Pit28, AttachmentsWithAGapInTheirNumbersAreAllSummed)
{
    buildReturn();
    TFormulData* a1 = attachA(1);
    TFormulData* a3 = attachA(3);
    set(a1, 210, u"1000"_s);
    set(a3, 210, u"2500,50"_s);
    settle({a1, a3});
    EXPECT_EQ(amount(ret, 21), zl(3500.50));
    EXPECT_EQ(text(ret, 129), u"2"_s);
    auto* calc = dynamic_cast<TPolaFormulPIT28_13*>(manager->CalcOfData(ret));
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->Pit28ALast, 3);
    EXPECT_EQ(calc->Pit28ACount, 2);
}

// Typed rental revenue without attachments: the limit of the return's year, 15 934,00
// in 2007 and 15 666,40 in 2006; at the limit nothing is said.
TEST_F(Pit28, TypedRentalRevenueIsWarnedAboveTheLimitOfTheYear)
{
    const struct {
        int year;
        QString typed;
        QString warning;
    } cases[] = {
        {2007, u"15934,00"_s, {}},
        {2007, u"15934,01"_s, u"W poz.35 kwota najmu przekroczyła 15 934,00 zł. Nadwyżkę należy wpisać do stawki 20% w poz.36."_s},
        {2006, u"15666,40"_s, {}},
        {2006, u"15666,41"_s, u"W poz.35 kwota najmu przekroczyła 15 666,40 zł. Nadwyżkę należy wpisać do stawki 20% w poz.36."_s},
    };
    for (const auto& c : cases) {
        buildReturn();
        setDate(ret, 4, c.year, 1, 1);
        set(ret, 35, c.typed);
        finalCheck(ret);
        EXPECT_EQ(messages(ret, 35), c.warning.isEmpty() ? QStringList() : QStringList{c.warning})
            << c.year << " " << qPrintable(c.typed);
        EXPECT_EQ(messages(ret, 4).contains(u"W poz.4 wpisano nieprawiłowy rok. Formularz służy do rozliczenia 2007 roku."_s),
                  c.year != 2007);
    }
    EXPECT_EQ(RentalLimitPIT28(2006), Currency::parse(u"15666,40").value());
    EXPECT_EQ(RentalLimitPIT28(2007), Currency::parse(u"15934").value());
}

// Revenue determined by the tax authority is taxed at five times the rate, at most
// three quarters of it: 1 000 at 20% gives 750,00 (not 1 000,00), at 3% 150,00.
TEST_F(Pit28, AuthorityRevenueTaxedAtFiveTimesTheRateCappedAtThreeQuarters)
{
    const struct {
        int field;
        double lumpSum;
    } cases[] = {{50, 750.00}, {45, 150.00}, {47, 425.00}};
    for (const auto& c : cases) {
        buildReturn();
        set(ret, c.field, u"1000"_s);
        recalc(ret);
        EXPECT_EQ(amount(ret, 87), zl(1000)) << c.field;
        EXPECT_EQ(amount(ret, 95), zl(c.lumpSum)) << c.field;
        EXPECT_EQ(amount(ret, 96), zl(c.lumpSum)) << c.field;
    }
}

// The exempt part of the lump sum (204) and the settlement with box 2 of 107.
// By hand: 221 = 321 = 50 000 -> 38 = 100 000 = 81, 89 = 3 000 = 96 = 98; half of the
// revenue is exempt: 50 000 x 3% = 1 500. Without reductions 204 = 1 500; with the
// health contribution 600: 104 = 2 400, share 1 500 / 3 000 = 0,50, 204 = 1 200.
TEST_F(Pit28, ExemptPartOfTheLumpSumAndWhatIsLeftToPay)
{
    const struct {
        QString health;
        double due, exempt, toPay;
    } cases[] = {{u""_s, 3000, 1500, 1500}, {u"600"_s, 2400, 1200, 1200}};
    for (const auto& c : cases) {
        buildReturn();
        set(ret, 221, u"50000"_s);
        set(ret, 321, u"50000"_s);
        set(ret, 199, c.health);
        check(ret, 107, 2);
        recalc(ret);
        EXPECT_EQ(amount(ret, 104), zl(c.due));
        EXPECT_EQ(amount(ret, 204), zl(c.exempt));
        EXPECT_EQ(amount(ret, 109), zl(c.toPay));
        EXPECT_EQ(amount(ret, 110), zl(0));
    }
}

// The exempt share of the lump sum divides by the lump sum (96). With 96 locked by
// the user at 0 while exempt revenue is there, nothing is divided by zero: no lump
// sum, nothing of it exempt, nothing to pay or overpaid.
// By hand: 321 = 1 100 (3%, exempt) -> 89 = 33,00 and an exempt lump sum of 33,00;
// 96 typed over as 0 -> 98 = 0 = 104 = 204 = 109 = 110.
TEST_F(Pit28, ZeroLumpSumGivesNoExemptPartInsteadOfADivisionByZero)
{
    buildReturn();
    set(ret, 321, u"1100"_s);
    check(ret, 107, 2);
    recalc(ret);
    EXPECT_EQ(amount(ret, 96), zl(33.00));
    EXPECT_EQ(amount(ret, 204), zl(33.00));
    field(ret, 96)->SetCalcBlocked(true);
    set(ret, 96, u"0"_s);
    recalc(ret);
    EXPECT_EQ(amount(ret, 89), zl(33.00));
    EXPECT_EQ(amount(ret, 96), zl(0));
    EXPECT_EQ(amount(ret, 104), zl(0));
    EXPECT_EQ(amount(ret, 204), zl(0));
    EXPECT_EQ(amount(ret, 109), zl(0));
    EXPECT_EQ(amount(ret, 110), zl(0));
}

// The messages of the arithmetic, each on its field with its exact text.
TEST_F(Pit28, ArithmeticMessagesAreGivenWordForWord)
{
    buildReturn();
    set(ret, 221, u"1000"_s);
    set(ret, 64, u"1500"_s);
    set(ret, 199, u"500"_s);
    recalc(ret);
    finalCheck(ret);
    EXPECT_TRUE(hasMessage(ret, 67, u"Suma odliczeń od przychodów jest większa od sumy kwot z poz.44 i 51."_s));
    EXPECT_EQ(amount(ret, 67), zl(0));

    buildReturn();
    set(ret, 223, u"10000"_s);
    set(ret, 199, u"1000"_s);
    recalc(ret);
    finalCheck(ret);
    EXPECT_EQ(amount(ret, 98), zl(850));
    EXPECT_EQ(amount(ret, 99), zl(850));
    EXPECT_TRUE(hasMessage(ret, 99,
                           u"Skorygowano kwotę składki na ubezpieczenie zdrowotne do wysokości ryczałtu z poz.98."_s));
    EXPECT_TRUE(hasMessage(ret, 107, u"Nie zaznaczono żadnego z kwadratów w poz.107."_s));
    EXPECT_TRUE(hasMessage(ret, 129, u"Nie podano liczby załączników PIT-28/A w poz.129."_s));
    EXPECT_EQ(amount(ret, 109), zl(0));
    EXPECT_EQ(text(ret, 109), QString());
}

// The contact texts of 401-403 are joined into 135 and the carriers emptied.
TEST_F(Pit28, ContactTextsAreJoinedIntoOneField)
{
    buildReturn();
    set(ret, 401, u"a"_s);
    set(ret, 402, u"b"_s);
    set(ret, 403, u"c"_s);
    recalc(ret);
    EXPECT_EQ(text(ret, 135), u"a, b, c"_s);
    EXPECT_EQ(text(ret, 401) + text(ret, 402) + text(ret, 403), QString());
}

// In the rental variant the business revenue of the return is warned about, the
// partnership rows beyond 231/331 are not.
TEST_F(Pit28, RentalVariantWarnsAboutBusinessRevenue)
{
    buildReturn();
    set(ret, 1006, u"N"_s);
    set(ret, 221, u"100"_s);
    set(ret, 232, u"100"_s);
    recalc(ret);
    finalCheck(ret);
    EXPECT_TRUE(hasMessage(ret, 221, u"Nie należy wypełniać poz."_s + label(ret, 221)
                                         + u", gdy PIT-28 wybrano jako zeznanie o wysokości uzyskanego przychodu z "
                                           u"najmu lub dzierżawy."_s));
    EXPECT_FALSE(hasMessage(ret, 232, u"Nie należy wypełniać"_s));
}

// PIT-28/A: rental revenue above the limit of its year is warned about on 16.
TEST_F(Pit28, AttachmentAWarnsAboutRentalAboveTheLimit)
{
    buildReturn();
    TFormulData* a = attachA(1);
    for (const auto& [typed, warned] : {std::pair{u"15934"_s, false}, std::pair{u"15934,01"_s, true}}) {
        set(a, 16, typed);
        settle({a});
        finalCheck(a);
        EXPECT_EQ(hasMessage(a, 16, u"Kwota przychodów z najmu w poz.16 przekracza limit w wys. 15 934,00 zł. Nadwyżkę "
                                    u"nad limit należy wpisać w poz.17."_s),
                  warned)
            << messages(a, 16).join(u'|').toStdString();
    }
    EXPECT_EQ(text(a, 2), text(ret, 4));
}

// PIT-28/B: the share turns the partnership's revenue into the taxpayer's; 33,333
// gives a third; the typed share shows with two decimals; above 100 is an error;
// field 7 follows the return's count of PIT-28/B.
TEST_F(Pit28, AttachmentBTakesTheTaxpayersShare)
{
    TFormulData* b = partnershipShare(u"33,333"_s, u"30000"_s);
    EXPECT_EQ(amount(b, 238), zl(9999.90));
    EXPECT_EQ(amount(ret, 228), zl(9999.90));
    EXPECT_EQ(text(b, 7), u"1"_s);
    EXPECT_EQ(text(ret, 130), u"1"_s);

    set(b, 23, u"100,01"_s);
    settle({b});
    finalCheck(b);
    EXPECT_TRUE(hasMessage(b, 23, u"Procent w poz.23 jest większy od 100."_s)) << messages(b, 23).join(u'|').toStdString();

    typed(b, 23, u"12,5"_s);
    EXPECT_EQ(field(b, 23)->GetShownText(), u"12,50"_s);
}

// A share of three decimals keeps them as typed, shown, and through the data text the
// set is saved in and read back from (in either form of values): 33,333% of 300 000,00
// is 99 999,00 each time, and the return's revenue and tax follow.
TEST_F(Pit28, AttachmentBShareKeepsThreeDecimals)
{
    TFormulData* b = partnershipShare(u"33,333"_s, u"300000"_s);
    EXPECT_EQ(field(b, 23)->GetShownText(), u"33,333"_s);
    EXPECT_EQ(amount(b, 238), zl(99999.00));
    // The lump sum at 3% and the lump sum due.
    const QStringList tax{text(ret, 89), text(ret, 104)};
    ASSERT_EQ(amount(ret, 89), zl(2999.97));
    for (const bool sysValues : {true, false}) {
        TStringList saved;
        SaveAllDataToStrings(*b, &saved, false, sysValues, false, true);
        set(b, 23, u"50"_s);
        settle({b});
        ASSERT_EQ(amount(ret, 228), zl(150000.00));
        LoadDataFromStrings(*b, &saved, true, false, false);
        settle({b});
        EXPECT_EQ(field(b, 23)->GetNumber(), 33.333L) << sysValues;
        EXPECT_EQ(field(b, 23)->GetShownText(), u"33,333"_s) << sysValues;
        EXPECT_EQ(amount(b, 238), zl(99999.00)) << sysValues;
        EXPECT_EQ(amount(ret, 228), zl(99999.00)) << sysValues;
        EXPECT_EQ(QStringList({text(ret, 89), text(ret, 104)}), tax) << sysValues;
    }
}

// Link groups of the attachments follow their number and owner.
TEST(Pit28Groups, PartnershipAndCoOwnerGroups)
{
    EXPECT_EQ(PartnershipGroupP28B(u"1"_s, 3, 1), u"1_SPDG05"_s);
    EXPECT_EQ(PartnershipGroupP28B(u"1"_s, 3, 2), u"1_SPDG06"_s);
    EXPECT_EQ(CoOwnerGroupP28B(u"1"_s, 3, 1), u"1_WSP21"_s);
    EXPECT_EQ(CoOwnerGroupP28B(u"1"_s, 3, 10), u"1_WSP30"_s);
}

}   // namespace

namespace {

// A PIT/D filed with the PIT-28: the loan interest it works out is deducted from the
// revenue (68), the return counts one PIT/D and marks its placement.
// By hand: PIT/D 30a = 200 000 (loan), 30b = 10 000 (interest) -> 30 = 10 000 x 189 000 /
// 200 000 = 9 450,00, all of it for the PIT-28 (31); revenue 221 = 100 000 -> 67 = 100 000.
TEST_F(Pit28, PitDWithTheLumpSumReturnDeductsTheLoanInterest)
{
    buildReturn();
    set(ret, 221, u"100000"_s);
    TFormulData* d = attachBuilt(u"PITD_19"_s, u"PITD"_s, ret);
    set(d, 230, u"200000"_s);
    set(d, 330, u"10000"_s);
    settle({d});
    EXPECT_EQ(amount(d, 31), zl(9450.00));
    EXPECT_EQ(amount(ret, 68), zl(9450.00));
    EXPECT_EQ(amount(ret, 69), zl(100000 - 9450.00));
    EXPECT_EQ(amount(ret, 73), zl(9450.00));
    EXPECT_EQ(text(ret, 125), u"1"_s);
    EXPECT_EQ(text(ret, 702), u"2"_s);
    EXPECT_EQ(amount(ret, 81), zl(100000 - 9450));
}

// The spouse files a PIT-28 and marks that the PIT/D is with the taxpayer's return:
// the spouse's data of part L come from the taxpayer's PIT-28.
TEST_F(Pit28, SpouseDataOfThePitDComeFromTheOtherPit28)
{
    buildReturn();
    set(ret, 1, u"1234563218"_s);
    set(ret, 5, u"Urząd Skarbowy Warszawa-Bemowo"_s);
    TFormulData* spouse = attachBuilt(u"PIT28_13"_s, u"PIT28_13_M"_s, ret);
    check(spouse, 131, 2);
    for (int i = 0; i < 2; ++i) {
        recalc(ret);
        recalc(spouse);
    }
    EXPECT_EQ(text(spouse, 133), u"1234563218"_s);
    EXPECT_EQ(text(spouse, 433), u"KUPIEC JAN"_s);
    EXPECT_EQ(text(spouse, 434), u"Urząd Skarbowy Warszawa-Bemowo"_s);
    auto* calc = dynamic_cast<TPolaFormulPIT28_13*>(manager->CalcOfData(spouse));
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->SpouseRole);
}

// Checks of the identification and of the attachment counts, word for word.
TEST_F(Pit28, IdentificationAndCountChecksWordForWord)
{
    buildReturn();
    set(ret, 1, u"1234563219"_s);
    set(ret, 11, u"POLSKA"_s);
    set(ret, 19, u"0012"_s);
    set(ret, 139, u"x"_s);
    set(ret, 125, u"2"_s);
    set(ret, 107, QString());
    recalc(ret);
    finalCheck(ret);
    EXPECT_TRUE(hasMessage(ret, 1, u"Numer NIP w poz.1 jest nieprawidłowy."_s)) << messages(ret, 1).join(u'|').toStdString();
    EXPECT_TRUE(hasMessage(ret, 12, u"Nie wypełniono poz.12."_s));
    EXPECT_TRUE(hasMessage(ret, 19, u"Niepoprawny kod pocztowy w poz.19."_s));
    EXPECT_TRUE(hasMessage(ret, 19, u"W poz.19 wpisano niepoprawny kod pocztowy."_s));
    EXPECT_TRUE(hasMessage(ret, 6, u"Nie zaznaczono żadnego z kwadratów w poz.6."_s));
    EXPECT_TRUE(hasMessage(ret, 125, u"Liczba załączników PIT/D w poz.125 jest większa niż 1."_s));
    EXPECT_TRUE(hasMessage(ret, 139, u"W poz.139 podatnik powinien złożyć swój podpis!"_s));
    EXPECT_EQ(text(ret, 4).right(4), u"2007"_s);
}

}   // namespace

namespace {

// Field 108 offers to take the sum of the monthly lump sums: No leaves it, Yes
// writes the formatted sum and recomputes what is to pay.
TEST_F(Pit28, MonthlyLumpSumsAreSummedIntoTheirPositionOnYes)
{
    using Questions::Button;
    buildReturn();
    set(ret, 221, u"100000"_s);
    check(ret, 107, 3);
    for (int n = 111; n <= 121; ++n)
        set(ret, n, u"250"_s);
    recalc(ret);
    TCustomFormulCalc* c = manager->CalcOfData(ret);
    const QString question = u"Czy przenieść do poz.108 sumę kwot ryczałtu wykazanych za miesiące od stycznia do "
                             u"listopada w pozycjach od 111 do 121 lub kwot kwartalnych wykazanych w pozycjach 113, "
                             u"116 i 119?"_s;
    answers->enqueue(Button::No);
    EXPECT_TRUE(c->RunFieldProc(u"108"_s, QString()));
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(answers->asked().back().question.text, question);
    EXPECT_EQ(answers->asked().back().question.caption, u"Czy sumować?"_s);
    EXPECT_EQ(text(ret, 108), QString());

    answers->enqueue(Button::Yes);
    EXPECT_TRUE(c->RunFieldProc(u"108"_s, QString()));
    EXPECT_EQ(answers->asked().back().question.text,
              u"Przeniesiono do poz.108 sumę kwot ryczałtu od stycznia do listopada lub kwot ryczałtu kwartalnego."_s);
    EXPECT_EQ(answers->asked().back().question.caption, u"Potwierdzenie sumowania"_s);
    EXPECT_EQ(amount(ret, 108), zl(2750));
    // 89 = 3 000 = 104; 3 000 - 2 750 = 250 to pay.
    EXPECT_EQ(amount(ret, 109), zl(250));
}

}   // namespace
