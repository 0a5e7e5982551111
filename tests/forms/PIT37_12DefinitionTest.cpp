#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "FormGen.h"
#include "formengine/UAliases.h"
#include "BuiltInDefinition.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "foundation/UApliParams.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

// The built-in PIT-37 definition: every position the PIT-37 calculation module
// reads or writes is there with the kind and precision the module relies on.
namespace {

struct Pit37Definition : ::testing::Test, BuiltInDefinition {
    Pit37Definition() : BuiltInDefinition(u"PIT37_12"_s) {}
    void SetUp() override { ASSERT_NE(doc, nullptr); }
};

struct KindCase {
    const char* What;
    std::vector<int> Fields;
    std::uint8_t Kind;
};

TEST_F(Pit37Definition, FieldsHaveTheKindsTheModuleReads)
{
    const KindCase cases[] = {
        {"identification and address texts", Positions({{1, 2}, {7, 7}, {9, 10}, {12, 23}, {25, 34}}), fkText},
        {"tax year and birth dates", {5, 11, 24}, fkDate},
        {"income table, deductions, tax and settlement", Positions({{35, 115}}), fkAmount},
        {"attachment counts", Positions({{116, 119}}), fkInteger},
        {"other person's data for the PIT/D", {122, 222, 322}, fkText},
        {"contact, OPP name and KRS, signatures", Positions({{123, 125}, {127, 128}, {404, 407}}), fkText},
        {"requested 1% amount", {126}, fkAmount},
        {"placement marker", {702}, fkText},
    };
    for (const KindCase& c : cases)
        for (const int n : c.Fields) {
            const TFormulField* f = field(n);
            ASSERT_NE(f, nullptr) << c.What << ": " << n;
            EXPECT_EQ(f->Kind(), c.Kind) << c.What << ": " << n;
        }
    ASSERT_NE(field(1005), nullptr);
}

TEST_F(Pit37Definition, SwitchGroupsOfferTheOptionsTheRulesTest)
{
    const struct {
        int Field;
        int Options;
    } groups[] = {{6, 4}, {8, 2}, {120, 2}, {121, 3}};
    for (const auto& g : groups) {
        const TFormulField* f = field(g.Field);
        ASSERT_NE(f, nullptr) << g.Field;
        EXPECT_EQ(f->Kind(), fkSwitchGroup) << g.Field;
        ASSERT_EQ(f->SwitchCount(), g.Options) << g.Field;
        for (int i = 0; i < g.Options; ++i) {
            EXPECT_EQ(f->GetSwitch(i)->SubSymbol(), QString::number(i + 1)) << g.Field;
            // One filing variant, one purpose, one placement, one kind of return.
            EXPECT_TRUE(f->GetSwitch(i)->Exclusive()) << g.Field;
        }
    }
}

TEST_F(Pit37Definition, WholeZlotyWhereThePrintedFormAsksForIt)
{
    // Advance payments, the tax base and the tax due print in whole zloty.
    for (const int n : {39, 42, 47, 52, 57, 61, 66, 69, 74, 79, 84, 88, 100, 112, 113}) {
        const TFormulField* f = field(n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(f->Decimals(), 0) << n;
        EXPECT_DOUBLE_EQ(f->RoundUnit(), 1.0) << n;
    }
    // Cost limits (1953,23 zł), contributions, the scale tax and the 1% amount keep grosze.
    for (const int n : {35, 36, 37, 44, 60, 63, 71, 89, 90, 99, 101, 103, 104, 105, 108, 114, 115, 126}) {
        const TFormulField* f = field(n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(f->Decimals(), 2) << n;
    }
}

TEST_F(Pit37Definition, IdentifiersFitInTheirBoxesWhole)
{
    // The longest forms the checks accept: NNN-NNN-NN-NN, eleven digits, NN-NNN, ten digits.
    const struct {
        int Field;
        int Length;
    } cases[] = {{1, 13}, {2, 13}, {122, 13}, {12, 11}, {25, 11}, {20, 6}, {33, 6}, {125, 10}};
    for (const auto& c : cases) {
        const TFormulField* f = field(c.Field);
        ASSERT_NE(f, nullptr) << c.Field;
        ASSERT_NE(f->SourceElement(), nullptr) << c.Field;
        const int max = f->SourceElement()->MaxChars;
        EXPECT_TRUE(max == 0 || max >= c.Length) << c.Field << ": " << max;
    }
}

TEST_F(Pit37Definition, WorkFieldsAreHiddenAndPositionsAreShown)
{
    for (const int n : {702, 1005}) {
        ASSERT_NE(field(n), nullptr) << n;
        EXPECT_TRUE(field(n)->Hidden()) << n;
    }
    for (int n = 1; n <= 128; ++n) {
        const TFormulField* f = field(n);
        ASSERT_NE(f, nullptr) << n;
        // A switch group itself is never drawn; its switches are.
        const TFormulField* shown = f->Kind() == fkSwitchGroup ? f->GetSwitch(0) : f;
        EXPECT_FALSE(shown->Hidden()) << n;
    }
}

TEST_F(Pit37Definition, SpouseFieldsShareTheTaxpayersLinkNames)
{
    // Groups "1" and "2" link the same names: NIP, then surname to postal town.
    const int taxpayer[] = {1, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    const int spouse[] = {2, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
    for (size_t i = 0; i < std::size(taxpayer); ++i) {
        const TFormulField* t = field(taxpayer[i]);
        const TFormulField* s = field(spouse[i]);
        ASSERT_TRUE(t && s) << taxpayer[i];
        EXPECT_FALSE(t->SymbolList().isEmpty()) << taxpayer[i];
        EXPECT_EQ(t->SymbolList(), s->SymbolList()) << taxpayer[i] << " / " << spouse[i];
    }
    EXPECT_FALSE(field(7)->SymbolList().isEmpty());
    EXPECT_EQ(field(9)->SymbolList(), u"nazwisko"_s);
    EXPECT_EQ(field(10)->SymbolList(), u"imie1"_s);
}

TEST_F(Pit37Definition, TaxYearIsAFourDigitYear)
{
    TFormulField* year = field(5);
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->DateFormat(), u"yyyy"_s);
    ASSERT_NE(year->SourceElement(), nullptr);
    EXPECT_EQ(year->SourceElement()->MaxChars, 4);
    year->SetValue(u"2007"_s);
    EXPECT_EQ(year->GetQDate(), QDate(2007, 1, 1));
    EXPECT_EQ(year->GetValueText(), u"2007"_s);
}

TEST_F(Pit37Definition, AcceptsTheAttachmentsTheModuleLooksFor)
{
    const TAliases* aliases = doc->Aliases();
    ASSERT_NE(aliases, nullptr);
    const struct {
        const char16_t* Alias;
        const char16_t* Form;
    } cases[] = {
        {u"PITD", u"PITD_19"},      {u"PITD_P", u"PITD_19"},     {u"PITD_M", u"PITD_19"},
        {u"PIT2K", u"PIT2K_4"},     {u"PIT2K_P", u"PIT2K_4"},    {u"PIT2K_M", u"PIT2K_4"},
        {u"NIP3", u"NIP3_4"},       {u"NIP3_MAL", u"NIP3_4"},    {u"PITO_Z1", u"PITO_15"},
        {u"PITO_Z20", u"PITO_15"},  {u"PITO_M_Z1", u"PITO_15"},  {u"PITO_M_Z20", u"PITO_15"},
    };
    for (const auto& c : cases) {
        const QString alias = QString::fromUtf16(c.Alias);
        EXPECT_EQ(aliases->GetAliasTarget(alias), QString::fromUtf16(c.Form)) << qPrintable(alias);
        EXPECT_FALSE(aliases->GetAliasDescription(alias).isEmpty()) << qPrintable(alias);
    }
    EXPECT_TRUE(aliases->GetAliasTarget(u"PITO_Z21"_s).isEmpty());
}

}   // namespace

namespace {

// The printed look of the return: the income tables in the paper's columns with
// their letters, the office's dark fields, whole-zloty cells, no helper boxes.
TEST_F(Pit37Definition, PagesShowThePapersColumnsShadesAndZlotyCells)
{
    const auto textsOnPage = [&](int Page, const QString& Caption) {
        QList<const TSourceElement*> out;
        for (const TSourceElement* e : doc->Elements())
            if (e->Kind() == TSourceKind::Text && e->Page == Page && e->Caption == Caption)
                out << e;
        return out;
    };
    // Both income tables: heads b to f over the amounts, the letters a to f under the heads.
    for (const QString& head : {u"Przychody"_s, u"Koszty uzyskania przychodów"_s, u"Dochód (b-c)"_s,
                                u"Strata (c-b)"_s})
        EXPECT_EQ(textsOnPage(2, head).size(), 2) << head.toStdString();
    for (const QString& letter : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s})
        EXPECT_EQ(textsOnPage(2, letter).size(), 2) << letter.toStdString();
    // Row 1 of the taxpayer's table: 35 to 39 side by side, each under its letter.
    const QList<const TSourceElement*> letters = textsOnPage(2, u"b"_s);
    const TSourceElement* b = *std::min_element(letters.cbegin(), letters.cend(),
                                                [](auto* x, auto* y) { return x->Y1 < y->Y1; });
    int previous = 0;
    for (int n = 35; n <= 39; ++n) {
        const TSourceElement* e = field(n)->SourceElement();
        EXPECT_EQ(e->Y1, field(35)->SourceElement()->Y1) << n;
        EXPECT_GT(e->X1, previous) << n;
        previous = e->X2;
    }
    EXPECT_LT(field(35)->SourceElement()->X1, b->X1);
    EXPECT_GT(field(35)->SourceElement()->X2, b->X2);

    const TColor shade = TColor(FormGen::kShadeRgb);   // a grey: the same in either byte order
    const auto shaded = [&](int n) {
        const TSourceElement* f = field(n)->SourceElement();
        for (const TSourceElement* e : doc->Elements())
            if (e->Kind() == TSourceKind::Rectangle && e->Page == f->Page && e->LineWidth > 0 && e->FillType == 0
                && e->FillColor == shade && e->X1 <= f->X1 && e->X2 >= f->X2 && e->Y1 <= f->Y1 && e->Y2 >= f->Y2)
                return true;
        return false;
    };
    for (const int n : {3, 4, 129}) {
        EXPECT_TRUE(shaded(n)) << n;
        EXPECT_TRUE(field(n)->ReadOnly()) << n;
    }
    for (const int n : {1, 7, 35, 126})
        EXPECT_FALSE(shaded(n)) << n;

    // A "zł" cell beside every whole-zloty amount, none beside amounts with grosze.
    const auto zlotyCell = [&](int n) {
        const TSourceElement* f = field(n)->SourceElement();
        const QList<const TSourceElement*> zl = textsOnPage(f->Page, u"zł"_s);
        return std::any_of(zl.cbegin(), zl.cend(), [&](const TSourceElement* t) {
            return t->X1 > f->X2 && t->X1 - f->X2 < 80 && t->Y2 >= f->Y1 && t->Y1 <= f->Y2;
        });
    };
    for (const int n : {39, 42, 47, 52, 57, 61, 66, 69, 74, 79, 84, 88, 100, 112, 113})
        EXPECT_TRUE(zlotyCell(n)) << n;
    for (const int n : {35, 36, 37, 60, 99, 101, 114, 115, 126})
        EXPECT_FALSE(zlotyCell(n)) << n;

    // The program's helpers print no box and no number; 222 and 322 stand in the box of 122.
    for (const int n : {404, 405, 406, 407}) {
        EXPECT_TRUE(field(n)->Hidden()) << n;
        EXPECT_TRUE(textsOnPage(4, u"%1."_s.arg(n)).isEmpty()) << n;
    }
    for (const int n : {222, 322}) {
        EXPECT_FALSE(field(n)->Hidden()) << n;
        EXPECT_TRUE(textsOnPage(4, u"%1."_s.arg(n)).isEmpty()) << n;
        EXPECT_EQ(field(n)->SourceElement()->Y2, field(122)->SourceElement()->Y2) << n;
    }
    // The foot names the form and the page.
    for (int page = 1; page <= 4; ++page) {
        EXPECT_EQ(textsOnPage(page, u"PIT-37(12)"_s).size(), 1) << page;
        EXPECT_EQ(textsOnPage(page, u"%1/4"_s.arg(page)).size(), 1) << page;
    }
}

}   // namespace
