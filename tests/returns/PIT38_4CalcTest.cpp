/*
 * Runs the PIT-38 calculation on single documents and compares the computed fields and the message
 * texts with figures worked out by hand. A test first calls buildReturn, which stores the return
 * in ret; attachZG and settle then work on that pointer. Values are typed as text with a decimal
 * comma, a recalculation derives the rest, and amounts are read back by field number. Message
 * tests call finalCheck after the typing, since the texts they compare are read once it has run.
 */
#include "PIT37_12Fixture.h"
#include "returns/PIT38_4.h"

namespace {

using namespace Qt::StringLiterals;

// ret is null until buildReturn runs, and a later call replaces it, as in the loops below, so the
// helpers act on the return opened last.
struct Pit38 : returntest::ReturnSet<TPolaFormulPIT38_4> {
    TFormulData* ret = nullptr;

    // Fills in only the surname and first name. The NIP, the rate and the rest stay empty, and the
    // tests of missing entries depend on that.
    TFormulData* buildReturn(const QString& Alias = u"PIT38_4"_s)
    {
        ret = open(u"PIT38_4"_s, Alias);
        set(ret, 7, u"KOWALSKI"_s);
        set(ret, 8, u"JAN"_s);
        return ret;
    }
    // The number is appended to Template, so 3 gives PITZG38_Z3; numbers may be skipped. Needs
    // buildReturn first, because the attachment is hung on ret.
    TFormulData* attachZG(int N, const QString& Template = u"PITZG38_Z"_s)
    {
        return attach(u"PITZG_2"_s, Template + QString::number(N), ret);
    }
    // In each round the attachments go before the return, so the return sums figures already
    // brought up to date. Without attachments it is just two passes over the return.
    void settle(std::initializer_list<TFormulData*> Attachments = {})
    {
        for (int i = 0; i < 2; ++i) {
            for (TFormulData* a : Attachments)
                recalc(a);
            recalc(ret);
        }
    }
};

// Income or loss, the loss of earlier years, the base in whole zloty, the tax at the
// rate typed and the settlement.
TEST_F(Pit38, IncomeLossBaseTaxAndSettlement)
{
    // The three texts are typed into 20, 21 and 28; the numbers are expected in 26, 27, 29 and 31,
    // with due in both 34 and 43.
    struct Case {
        const char* revenue;
        const char* costs;
        const char* earlier;
        double income, loss, base, tax, due;
    };
    // First case: 50000 - 30000 = 20000, and 19% of it is 3800. Second: 10000 - 14000.50 is
    // negative, so 26 is zero and 27 holds the loss as a positive 4000.50. Third: 15000 - 5000 =
    // 10000 gives 1900. Fourth: the base drops the 40 groszy, so the tax is 190 and not 190.08.
    for (const Case& c : {Case{"50000,00", "30000,00", "", 20000, 0, 20000, 3800, 3800},
                          Case{"10000,00", "14000,50", "", 0, 4000.50, 0, 0, 0},
                          Case{"40000,00", "25000,00", "5000,00", 15000, 0, 10000, 1900, 1900},
                          Case{"1000,40", "0,00", "", 1000.40, 0, 1000, 190, 190}}) {
        buildReturn();
        set(ret, 20, QString::fromLatin1(c.revenue));
        set(ret, 21, QString::fromLatin1(c.costs));
        set(ret, 28, QString::fromLatin1(c.earlier));
        set(ret, 30, u"19"_s);
        recalc(ret);
        recalc(ret);
        EXPECT_EQ(amount(ret, 26), zl(c.income)) << c.revenue;
        EXPECT_EQ(amount(ret, 27), zl(c.loss)) << c.revenue;
        EXPECT_EQ(amount(ret, 29), zl(c.base)) << c.revenue;
        EXPECT_EQ(amount(ret, 31), zl(c.tax)) << c.revenue;
        EXPECT_EQ(amount(ret, 34), zl(c.due)) << c.revenue;
        EXPECT_EQ(amount(ret, 43), zl(c.due)) << c.revenue;
        EXPECT_EQ(amount(ret, 44), zl(0)) << c.revenue;
    }
}

// The tax paid abroad is deducted up to the share of the tax that falls on the foreign income;
// a negative amount paid is deducted as nothing, never added to the tax.
TEST_F(Pit38, ForeignTaxDeductedUpToItsShareOfTheTax)
{
    // Income is 8000 + 10000 - 2000 = 16000 and the tax 3040. The foreign part, 8000, is half of
    // the income, so at most 1520 can be deducted: 1000 passes whole, 2000 is cut to 1520, and
    // -500 counts as 0.
    for (const auto& [paid, deducted] :
         {std::pair{1000.0, 1000.0}, std::pair{2000.0, 1520.0}, std::pair{-500.0, 0.0}}) {
        buildReturn();
        set(ret, 20, u"8000,00"_s);
        set(ret, 323, u"10000,00"_s);
        set(ret, 424, u"2000,00"_s);
        set(ret, 332, QString::number(paid, 'f', 2).replace(u'.', u','));
        set(ret, 30, u"19"_s);
        recalc(ret);
        recalc(ret);
        EXPECT_EQ(amount(ret, 26), zl(16000));
        EXPECT_EQ(amount(ret, 31), zl(3040));
        EXPECT_EQ(amount(ret, 32), zl(deducted)) << paid;
        EXPECT_EQ(amount(ret, 34), zl(3040 - deducted)) << paid;
    }
}

// PITZG38_Z1 and PITZG38_Z3 without a Z2 are two attachments: both are counted and summed
// (the count used to stop at the gap, leaving number 3 out).
TEST_F(Pit38, PitZGWithAGapInTheNumbersAreAllCarried)
{
    buildReturn();
    TFormulData* zg1 = attachZG(1);
    TFormulData* zg3 = attachZG(3);
    for (const auto& [zg, revenue, costs, tax] :
         {std::tuple{zg1, u"6000,00"_s, u"1000,00"_s, u"1200,00"_s}, std::tuple{zg3, u"4000,00"_s, u"1000,00"_s, u"300,00"_s}}) {
        set(zg, 132, revenue);
        set(zg, 232, costs);
        set(zg, 33, tax);
    }
    set(ret, 30, u"19"_s);
    settle({zg1, zg3});
    // The count is of attachments present, 2, not the highest number, 3. The sums are 6000 + 4000,
    // 1000 + 1000 and 1200 + 300; with no domestic revenue the income is 10000 - 2000 = 8000.
    EXPECT_EQ(calcOf(ret)->PitZGCount, 2);
    EXPECT_EQ(text(ret, 58), u"2"_s);
    EXPECT_EQ(amount(ret, 323), zl(10000));
    EXPECT_EQ(amount(ret, 424), zl(2000));
    EXPECT_EQ(amount(ret, 332), zl(1500));
    EXPECT_EQ(amount(ret, 26), zl(8000));
}

// The spouse's return reads the spouse's PIT/ZG copies, not the taxpayer's.
TEST_F(Pit38, SpousesReturnReadsItsOwnPitZG)
{
    buildReturn(u"PIT38_4_M"_s);
    TFormulData* zg = attachZG(1, u"PITZG38_M_Z"_s);
    set(zg, 132, u"3000,00"_s);
    settle({zg});
    // The alias of the return decides which attachment names are looked for; %n marks the place of
    // the number.
    EXPECT_EQ(calcOf(ret)->PitZGTemplate, u"PITZG38_M_Z%n"_s);
    EXPECT_EQ(amount(ret, 323), zl(3000));
    EXPECT_EQ(text(ret, 58), u"1"_s);
}

// Each typed value breaks one rule: the NIP fails its checksum, the year is 2006, the earlier loss
// of 2000 exceeds the income of 1000, and 200 in 39 exceeds 100 in 38. The fields reported as not
// filled in are simply left untouched.
TEST_F(Pit38, MessagesAreGivenWordForWord)
{
    buildReturn();
    set(ret, 1, u"1234567891"_s);
    setDate(ret, 4, 2006, 1, 1);
    set(ret, 20, u"1000,00"_s);
    set(ret, 28, u"2000,00"_s);
    set(ret, 38, u"100,00"_s);
    set(ret, 39, u"200,00"_s);
    set(ret, 57, u"2"_s);
    set(ret, 58, u"1"_s);
    recalc(ret);
    finalCheck(ret);
    EXPECT_EQ(messages(ret, 1), QStringList{u"W poz.1 wpisano błędny numer NIP."_s});
    // Looked for among the messages of field 4, so others may stand beside it; the neighbouring
    // checks demand the exact list.
    EXPECT_TRUE(hasMessage(ret, 4, u"W poz.4 wpisano nieprawidłowy rok. Formularz służy do rozliczenia 2007 roku."_s))
        << messages(ret, 4).join(u'|').toStdString();
    for (int n : {5, 15, 17, 18})
        EXPECT_EQ(messages(ret, n), QStringList{u"Nie wypełniono poz."_s + QString::number(n) + u"."_s}) << n;
    EXPECT_EQ(messages(ret, 6), QStringList{u"Nie zaznaczono kwadratu w poz.6."_s});
    EXPECT_EQ(messages(ret, 28), QStringList{u"Kwota straty z lat ubiegłych z poz.28 przekracza dochód z poz.26."_s});
    EXPECT_EQ(messages(ret, 39), QStringList{u"Kwota z poz.39 nie może przekraczać kwoty z poz.38."_s});
    EXPECT_EQ(messages(ret, 57), QStringList{u"W poz.57 wpisano 2. Można załączyć tylko jeden NIP-3."_s});
    EXPECT_EQ(messages(ret, 58), QStringList{u"W poz.58 wpisano 1 chociaż w poz.32a nie podano kwoty podatku "
                                             u"zapłaconego za granicą."_s});
}

// Two rounds on one return: first foreign tax without foreign revenue, which asks for 323, then
// revenue without tax, which asks for the number of attachments in 58.
TEST_F(Pit38, MessagesOfMissingRateNipAndForeignRevenue)
{
    buildReturn();
    set(ret, 20, u"1000,00"_s);
    set(ret, 332, u"100,00"_s);
    set(ret, 38, u"100,00"_s);
    set(ret, 41, u"50,00"_s);
    set(ret, 42, u"50,00"_s);
    recalc(ret);
    finalCheck(ret);
    EXPECT_EQ(messages(ret, 1), QStringList{u"W poz.1 nie wpisano numeru NIP."_s});
    EXPECT_EQ(messages(ret, 30), QStringList{u"Nie podano stawki podatku w poz.30."_s});
    EXPECT_EQ(messages(ret, 323), QStringList{u"W poz.22b nie wpisano kwoty przychodu uzyskanego za granicą."_s});

    set(ret, 332, QString());
    set(ret, 323, u"500,00"_s);
    recalc(ret);
    finalCheck(ret);
    EXPECT_EQ(messages(ret, 58), QStringList{u"W poz.58 nie wpisano ilości załączników PIT/ZG."_s});
}

// A PIT/ZG whose amount is missing: the return says so and keeps what was typed.
TEST_F(Pit38, AmountMissingInThePitZGIsAskedFor)
{
    buildReturn();
    TFormulData* zg = attachZG(1);
    set(zg, 132, u"500,00"_s);
    settle({zg});
    set(ret, 332, u"100,00"_s);
    // The 100,00 is typed after settle and no recalculation follows, so the check meets a typed
    // tax in 332 beside an attachment that has revenue but no tax in 33.
    finalCheck(ret);
    EXPECT_EQ(messages(ret, 332), QStringList{u"Do poz.32a zostanie przeniesiona kwota podatku z załącznika(-ów) "
                                              u"PIT/ZG. Proszę wpisać kwotę podatku w załączniku(-ach) PIT/ZG."_s});
}

// The entry pass shows the signature blank, and the check then asks for it.
TEST_F(Pit38, EntryPassBlanksTheSignature)
{
    buildReturn();
    set(ret, 60, u"FUNDACJA"_s);
    set(ret, 63, u"KOWALSKI"_s);
    recalc(ret);
    // A field can show a text different from its value; the shown text wins when there is one.
    const auto shown = [](TFormulField* f) { return f->HasShownText() ? f->GetShownText() : f->GetValueText(); };
    // The blank is a single space, not an empty string. Field 60 is compared as well, to show that
    // only the signature is hidden.
    EXPECT_EQ(shown(field(ret, 63)), u" "_s);
    EXPECT_EQ(shown(field(ret, 60)), u"FUNDACJA"_s);
    finalCheck(ret);
    EXPECT_EQ(messages(ret, 63), QStringList{u"W poz.63 podatnik powinien złożyć swój podpis!"_s});
}

}   // namespace
