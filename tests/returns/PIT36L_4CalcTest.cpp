// The PIT-36L and its attachments as whole documents from the built-in definitions.
#include "ReturnSetFixture.h"
#include "formengine/UDataText.h"
#include "returns/PIT36L_4.h"

using namespace Qt::StringLiterals;

namespace {

struct Pit36L : returntest::ReturnSet<TPolaFormulPIT36l_4> {
    TFormulData* ret = nullptr;

    TFormulData* buildReturn(const QString& Alias = {})
    {
        ret = open(u"PIT36L_4"_s, Alias);
        set(ret, 7, u"KOWALSKI"_s);
        set(ret, 8, u"JAN"_s);
        return ret;
    }
    TPolaFormulPIT36l_4* calc() { return dynamic_cast<TPolaFormulPIT36l_4*>(manager->CalcOfData(ret)); }
    void settle(std::initializer_list<TFormulData*> Attachments = {})
    {
        for (int i = 0; i < 2; ++i) {
            for (TFormulData* a : Attachments)
                recalc(a);
            recalc(ret);
        }
    }
};

// Copies numbered 1 and 3 (2 missing) are both read: read literally, the PIT/ZG count
// stopped at the gap and carried only the first; with PIT/B 2 and 3 and no 1, the
// return took its revenue and count from the missing number 1.
TEST_F(Pit36L, AttachmentsWithAGapInTheirNumbersAreAllCounted)
{
    buildReturn();
    TFormulData* zg1 = attach(u"PITZG_2"_s, u"PITZG36L_Z1"_s, ret);
    TFormulData* zg3 = attach(u"PITZG_2"_s, u"PITZG36L_Z3"_s, ret);
    TFormulData* b2 = attach(u"PITB_10"_s, u"PITB_Z2"_s, ret);
    TFormulData* b3 = attach(u"PITB_10"_s, u"PITB_Z3"_s, ret);
    set(zg1, 31, u"100"_s);
    set(zg3, 31, u"250"_s);
    set(b2, 11, u"10000"_s);
    set(b2, 12, u"4000"_s);
    set(b3, 11, u"5000"_s);
    set(b3, 12, u"1000"_s);
    settle({zg1, zg3, b2, b3});
    ASSERT_NE(calc(), nullptr);
    EXPECT_EQ(calc()->PitZGCount, 2);
    EXPECT_EQ(calc()->PitBCount, 2);
    EXPECT_EQ(text(ret, 103), u"2"_s);
    EXPECT_EQ(text(ret, 101), u"2"_s);
    EXPECT_EQ(amount(ret, 346), zl(350));
    // The first copy present stands for the first PIT/B: its totals and its count.
    EXPECT_EQ(amount(ret, 323), amount(b2, 53));
}

// Revenue and costs typed without attachments, through income or loss, the deductions,
// the tax at 19% and the health contribution; every notice as it stands.
TEST_F(Pit36L, IncomeLossDeductionsAndTaxFromTypedAmounts)
{
    const struct {
        const char* name;
        QList<std::pair<int, QString>> typed;
        QList<std::pair<int, double>> expected;   // -1: left empty
        QList<std::pair<int, QString>> notices;
    } cases[] = {
        {"income", {{323, u"100000"_s}, {424, u"60000"_s}},
         {{23, 100000}, {24, 60000}, {25, 40000}, {26, -1}, {1025, 40000}, {35, 40000}, {43, 40000}, {44, 7600}}, {}},
        {"loss", {{323, u"100000"_s}, {424, u"120000"_s}},
         {{25, -1}, {26, 20000}, {1026, 20000}, {44, -1}}, {}},
        {"foreign", {{323, u"50000"_s}, {424, u"30000"_s}, {325, u"10000"_s}, {524, u"4000"_s}, {346, u"2000"_s}},
         {{23, 60000}, {24, 34000}, {25, 26000}, {1025, 20000}, {43, 26000}, {44, 4940}, {46, 1140}, {47, 3800}}, {}},
        {"foreign tax paid negative", {{323, u"50000"_s}, {424, u"30000"_s}, {325, u"10000"_s}, {524, u"4000"_s}, {346, u"-500"_s}},
         {{44, 4940}, {46, -1}, {47, 4940}}, {}},
        {"social insurance cut", {{323, u"10000"_s}, {424, u"8000"_s}, {233, u"500"_s}, {133, u"2006"_s}, {334, u"3000"_s}},
         {{33, 500}, {34, 1500}, {35, 0}},
         {{34, u"W poz.34 skorygowano kwotę składki na ubezpieczenia społeczne do wysokości dochodu pomniejszonego o "
               u"straty z lat ubiegłych."_s}}},
        {"health contribution cut", {{323, u"11578,95"_s}, {424, u"10000"_s}, {348, u"500"_s}},
         {{25, 1578.95}, {43, 1579}, {44, 300.01}, {47, 300.01}, {48, 300.01}, {49, 0}, {51, 0}},
         {{48, u"W poz.48 skorygowano kwotę składki na ubezpieczenie zdrowotne do wysokości podatku z poz.47."_s}}},
        {"deductions above income", {{28, u"1000"_s}, {29, u"0"_s}, {333, u"1100"_s}, {133, u"2005"_s}},
         {{30, 1000}, {33, 1100}, {35, 0}},
         {{35, u"Skorygowane: Suma odliczeń w części E przekracza dochód o 100,00 zł."_s},
          {333, u"W poz.33b należy zmniejszyć odliczaną kwotę straty z lat ubiegłych (działy spec. prod. rolnej) do "
                u"wysokości dochodu z działów spec. prod. rolnej, czyli do kwoty 1 000,00 zł."_s}}},
    };
    for (const auto& c : cases) {
        buildReturn();
        for (const auto& [n, t] : c.typed)
            set(ret, n, t);
        recalc(ret);
        finalCheck(ret);
        for (const auto& [n, v] : c.expected) {
            if (v < 0)
                EXPECT_EQ(text(ret, n), QString()) << c.name << " field " << n;
            else
                EXPECT_EQ(amount(ret, n), zl(v)) << c.name << " field " << n;
        }
        for (const auto& [n, m] : c.notices)
            EXPECT_TRUE(messages(ret, n).contains(m)) << c.name << " field " << n << ": "
                                                      << qPrintable(messages(ret, n).join(u" | "_s));
    }
}

// An empty 334 leaves 34 empty; any text in 1036 leaves 37 to 41 as typed.
TEST_F(Pit36L, EmptyContributionsAndPartFComputedByTheTaxpayer)
{
    buildReturn();
    set(ret, 323, u"1000"_s);
    set(ret, 436, u"300"_s);
    recalc(ret);
    EXPECT_EQ(text(ret, 34), QString());
    EXPECT_EQ(amount(ret, 37), zl(300));
    EXPECT_EQ(amount(ret, 42), zl(1300));
    set(ret, 1036, u"1"_s);
    set(ret, 37, u"50"_s);
    recalc(ret);
    EXPECT_EQ(amount(ret, 37), zl(50));
    EXPECT_EQ(amount(ret, 42), zl(1050));
}

// Part F: the question as it stands; No leaves the amounts to the taxpayer.
TEST_F(Pit36L, LostDeductionsQuestionAsWorded)
{
    buildReturn();
    set(ret, 323, u"1000"_s);
    set(ret, 436, u"300"_s);
    recalc(ret);
    answers->enqueue(Questions::Button::No);
    EXPECT_TRUE(calc()->RunFieldProc(u"436"_s, QString()));
    const auto& asked = answers->asked();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[asked.size() - 2].question.text,
              u"Przy obliczeniu kwot w części F program przyjął, że kwota wpisana w poz.36 dotyczy\n"
              u"w całości przychodu z pozarol. dział. gosp. (poz.23) lub działów spec. prod. rolnej (poz.28).\n"
              u"Czy sytuacja podatnika jest faktycznie zgodna z tym założeniem?"_s);
    EXPECT_EQ(asked.back().question.text, u"W takim przypadku podatnik sam musi obliczyć kwoty w polach części F."_s);
    EXPECT_EQ(text(ret, 1036), u"1"_s);
}

// Advances are typed in whole zloty: ",00" goes, grosze stay with a warning in a check.
TEST_F(Pit36L, AdvancesInWholeZloty)
{
    const QString warning =
        u"Uwaga! Zgodnie z ustawą kwoty zaliczek należy wpisywać zaokrąglone do pełnych złotych. Program umożliwia "
        u"wpisanie kwot zaliczek także z groszami (dla przypadku gdy jednak nie zostały zaokrąglone !). Należy jednak "
        u"sprawdzić, czy Urząd zaakceptuje złożenie tak wypełnionego zeznania !"_s;
    const struct {
        int field;
        QString typed, shown;
        bool warns;
    } cases[] = {
        {27, u"1 234,00"_s, u"1 234"_s, false},
        {32, u"1 234,50"_s, u"1 234,50"_s, true},
        {55, u"234,5"_s, u"234,5"_s, false},
    };
    for (const auto& c : cases) {
        buildReturn();
        TFormulField* f = field(ret, c.field);
        ASSERT_NE(f, nullptr) << c.field;
        f->SetCalcBlocked(true);
        f->SetValue(c.typed);
        recalc(ret, c.field);
        const QString shown = f->HasShownText() ? f->GetShownText() : f->GetValueText();
        EXPECT_EQ(shown, c.shown) << c.field;
        EXPECT_EQ(messages(ret, c.field).contains(warning), c.warns)
            << c.field << " " << qPrintable(messages(ret, c.field).join(u" | "_s));
    }
}

// An advance filled by its procedure (55 from 52) keeps its whole-złoty form as a typed one
// does: shown "9 000" before saving, and after saving and reading again.
TEST_F(Pit36L, AdvanceFilledByItsProcedureKeepsItsWholeZlotyForm)
{
    buildReturn();
    typed(ret, 27, u"9000"_s);
    ASSERT_EQ(text(ret, 52), u"9 000"_s);
    answers->enqueue(Questions::Button::Yes);
    ASSERT_TRUE(calc()->RunFieldProc(u"55"_s, QString()));
    TFormulField* f = field(ret, 55);
    EXPECT_EQ(f->GetAmount(), zl(9000));
    EXPECT_EQ(f->GetShownText(), u"9 000"_s);

    // As the window saves a set: values as shown, not in storage form.
    TStringList saved;
    SaveAllDataToStrings(*ret, &saved, false, false, false, true);
    const TFormulData* before = ret;
    buildReturn();
    ASSERT_NE(ret, before);
    LoadDataFromStrings(*ret, &saved, false, false, false);
    EXPECT_EQ(amount(ret, 55), zl(9000));
    EXPECT_EQ(field(ret, 55)->GetShownText(), u"9 000"_s) << qPrintable(saved.Text());
}

// A first PIT/B that names seven PIT/B gives 101 = 7; a lone NIP-1 counts one in 104.
TEST_F(Pit36L, CountsOfPitBAndNipForms)
{
    buildReturn();
    TFormulData* b1 = attach(u"PITB_10"_s, u"PITB_Z1"_s, ret);
    field(b1, 3)->SetCalcBlocked(true);
    set(b1, 3, u"7"_s);
    settle({b1});
    EXPECT_EQ(text(ret, 101), u"7"_s);

    buildReturn();
    TFormulData* nip1 = attach(u"NIP1_4"_s, u"NIP1"_s, ret);
    settle({nip1});
    EXPECT_EQ(text(ret, 104), u"1"_s);
}

// The spouse's PIT-36L reads only the spouse's attachments.
TEST_F(Pit36L, TheSpousesReturnReadsTheSpousesPitB)
{
    buildReturn();
    TFormulData* own = attach(u"PITB_10"_s, u"PITB_Z1"_s, ret);
    set(own, 11, u"9000"_s);
    TFormulData* taxpayers = ret;
    buildReturn(u"PIT36L_4_M"_s);
    TFormulData* theirs = attach(u"PITB_10"_s, u"PITB_M_Z1"_s, ret);
    set(theirs, 11, u"5000"_s);
    settle({theirs});
    EXPECT_TRUE(calc()->IsSpouseForm);
    EXPECT_EQ(amount(ret, 323), zl(5000));
    ret = taxpayers;
    settle({own});
    EXPECT_EQ(amount(ret, 323), zl(9000));
}

}   // namespace
