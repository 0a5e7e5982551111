// The link items of the wizard's pages: which buttons are offered after a choice, which
// document an alias belongs to, and the chosen-documents list the buttons make.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QToolButton>

#include <memory>

#include "WizardTestPage.h"
#include "pitwindow/UDocumentList.h"
#include "pitwindow/ULinkControl.h"

using namespace Qt::StringLiterals;

namespace {

// Joins one wizard page to the link table over it. Choices go in through the page's widgets,
// UpdateEnabled() works out what is offered after them, and documents() reads the result back from
// the links.
class LinkTable {
public:
    explicit LinkTable(TWizardPageKind Kind, bool Separation = false)
        : page(std::make_unique<TWizardTestPage>(Kind, nullptr))
    {
        links.SetPage(page.get());
        AppendPageLinks(links, *page, Separation);
        // Run once before a click is made, because click() looks at isEnabled() and would
        // otherwise act on the state the widgets were created with.
        links.UpdateEnabled();
    }

    QAbstractButton* button(const QString& Name) const
    {
        QAbstractButton* b = page->Button(Name);
        // An ASSERT cannot be used in a function that returns a value, so a missing button is only
        // recorded here. click() copes with the null, while down() and enabled() dereference it
        // and need a name the page has.
        EXPECT_NE(b, nullptr) << Name.toStdString();
        return b;
    }
    // A click as the user makes it: only an enabled button takes it.
    void click(const QString& Name)
    {
        QAbstractButton* b = button(Name);
        // toggle() flips the button, so a second click on the same name releases it. A click on a
        // button that is not offered changes nothing and reports nothing.
        if (b && b->isEnabled())
            b->toggle();
        links.UpdateEnabled();
    }
    void count(const QString& Name, int N) { page->CountEdit(Name)->setValue(N); }
    bool down(const QString& Name) const { return button(Name)->isChecked(); }
    bool enabled(const QString& Name) const { return button(Name)->isEnabled(); }

    // "alias definition [links]" per entry.
    QStringList documents()
    {
        // A new list for each call, so calling this twice in a test does not pile up entries.
        TDocumentList list;
        links.AddDocuments(list);
        QStringList lines;
        // The numbers in brackets are positions in this same list: "PITD PITD_19 [0,1]" hangs on
        // the first and the second entry. The order of the entries is therefore part of what the
        // tests compare.
        for (int i = 0; i < list.Count(); ++i) {
            QStringList linkTexts;
            for (int k = 0; k < list.GetLinkCount(i); ++k)
                linkTexts.append(QString::number(list.GetLink(i, k)));
            lines.append(list.GetSymbol(i) + u' ' + list.GetProjectSymbol(i) + u" ["_s + linkTexts.join(u',') + u']');
        }
        return lines;
    }

    // Declared before the links so that it is destroyed after them; the links refer to this page's
    // widgets.
    std::unique_ptr<TWizardTestPage> page;
    TLinkControl links;
};

}   // namespace

TEST(LinkControl, OnlyPit37DownOffersItsAttachmentsAndNothingElse)
{
    LinkTable t(TWizardPageKind::Alone);
    t.click(u"b_PIT37"_s);
    for (const char* name : {"b_PITD", "b_PITO36", "b_NIP3", "b_Prz", "b_PIT36", "b_PIT36L", "b_PIT28DG", "b_PIT38"})
        EXPECT_TRUE(t.enabled(QString::fromLatin1(name))) << name;
    // These need some other choice first: b_PITB36 is offered after b_PIT36, and b_PIT2K is used
    // in the cases below only once b_PITD is down.
    for (const char* name : {"b_PIT2K", "b_PITB36", "b_PITB", "b_PITZ", "b_SSER", "b_NIP1", "b_PITO28", "b_PIT28A",
                             "b_PITM", "b_PITZG", "b_NIP1_28", "b_NIP3_28"})
        EXPECT_FALSE(t.enabled(QString::fromLatin1(name))) << name;
}

TEST(LinkControl, AReleasePropagatesThroughWhatDependsOnIt)
{
    LinkTable t(TWizardPageKind::Alone);
    // The order matters, since click() skips a button that is not yet offered and a later step may
    // depend on an earlier one.
    t.click(u"b_PIT36"_s);
    t.click(u"b_PITB36"_s);
    t.click(u"b_PITZ"_s);
    t.click(u"b_SSER"_s);
    t.click(u"b_SSERA"_s);
    // Without this the checks below could pass on buttons that never went down.
    ASSERT_TRUE(t.down(u"b_PITZ"_s) && t.down(u"b_SSERA"_s));

    // PIT-36L rules out the PIT/B for PIT-36 and the SSE forms, and offers its own PIT/B;
    // PIT/Z then hangs on nothing chosen and goes in the next pass.
    t.click(u"b_PIT36L"_s);
    for (const char* name : {"b_PITB36", "b_PITZ", "b_SSER", "b_SSERA"}) {
        // Both states are checked because a disabled Qt button can stay checked.
        EXPECT_FALSE(t.enabled(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(t.down(QString::fromLatin1(name))) << name;
    }
    EXPECT_TRUE(t.enabled(u"b_PITB"_s));
    EXPECT_TRUE(t.down(u"b_PIT36"_s));

    // Releasing PIT 36 releases PIT/B in the first pass and PIT/Z in the second.
    LinkTable u(TWizardPageKind::Alone);
    u.click(u"b_PIT36"_s);
    u.click(u"b_PITB36"_s);
    u.click(u"b_PITZ"_s);
    // The second click on b_PIT36 releases it.
    u.click(u"b_PIT36"_s);
    for (const char* name : {"b_PITB36", "b_PITZ"}) {
        EXPECT_FALSE(u.enabled(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(u.down(QString::fromLatin1(name))) << name;
    }
}

TEST(LinkControl, FindByAliasTriesEveryCopyNumberAndPrefersAnEnabledButton)
{
    LinkTable t(TWizardPageKind::Alone);
    // Gives the object name of the button found, or "-" when there is no item or the item has no
    // button, so that a failure prints something readable.
    const auto found = [&](const char* Alias) {
        const TRLinkControl* item = t.links.FindByAlias(QString::fromLatin1(Alias));
        return item && item->Button ? item->Button->objectName() : u"-"_s;
    };
    // The lower-case spelling also shows that the case of the letters does not matter.
    EXPECT_EQ(found("pito_z3"), u"b_PITO36"_s);   // the count shows 1, copies up to 20 are tried
    EXPECT_EQ(found("PITO_Z20"), u"b_PITO36"_s);
    EXPECT_EQ(found("PITO_Z21"), u"-"_s);
    EXPECT_EQ(found("pit37_12"), u"b_PIT37"_s);
    // No return is down here, yet the alias that the payment gets beside PIT-38 already finds its
    // row: the lookup does not wait for the choice.
    EXPECT_EQ(found("USPW_38"), u"b_Prz"_s);
    // Two rows make "PITB_Z%n": with neither offered the last one answers, else the one offered.
    EXPECT_EQ(found("PITB_Z2"), u"b_PITB"_s);
    t.click(u"b_PIT36"_s);
    // The same alias now gives another row, so an answer from FindByAlias() holds only until the
    // next UpdateEnabled().
    EXPECT_EQ(found("PITB_Z2"), u"b_PITB36"_s);
}

TEST(LinkControl, AliasesAndPaymentDefinitions)
{
    LinkTable t(TWizardPageKind::Alone);
    const TRLinkControl* pito = t.links.FindByAlias(u"PITO_Z1"_s);
    ASSERT_NE(pito, nullptr);
    // The number passed in goes into the alias, whatever the count field shows.
    EXPECT_EQ(pito->GetAlias(7), u"PITO_Z7"_s);
    EXPECT_EQ(pito->GetProjectSymbolFor(0), QString());   // no format box
    EXPECT_EQ(pito->GetProjectSymbol(), u"PITO_15"_s);

    const TRLinkControl* payment = t.links.FindByAlias(u"USPW"_s);
    ASSERT_NE(payment, nullptr);
    // This alias has no place for a copy number, so the 3 leaves no trace.
    EXPECT_EQ(payment->GetAlias(3), u"USPW"_s);
    // In the order of the format box, which is not the order of the numbers: index 2 is USP4_2.
    const QStringList expected = {u"USP1_2"_s, u"USP5_2"_s, u"USP4_2"_s};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(payment->GetProjectSymbolFor(i), expected[i]);
    EXPECT_EQ(payment->GetProjectSymbol(), u"USP5_2"_s);   // the second format is preselected
    // Index -1 is Qt's "nothing selected". The definition then comes back with its places
    // unfilled, even when a format is asked for by its index.
    payment->FormatBox->setCurrentIndex(-1);
    EXPECT_EQ(payment->GetProjectSymbol(), u"USP%s_%s"_s);
    EXPECT_EQ(payment->GetProjectSymbolFor(2), u"USP%s_%s"_s);
}

struct DocumentsCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    TWizardPageKind kind;
    // Clicks in order; "name=N" sets a count field, "c_name=N" a format box.
    std::vector<const char*> steps;
    // In the form documents() gives, so the link numbers count positions in this list.
    QStringList expected;
};

class DocumentsFromButtons : public ::testing::TestWithParam<DocumentsCase> {};

TEST_P(DocumentsFromButtons, MainDocumentsFirstAndAttachmentsLinkedToThem)
{
    const DocumentsCase& c = GetParam();
    LinkTable t(c.kind);
    for (const char* step : c.steps) {
        const QString s = QString::fromLatin1(step);
        // indexOf() gives -1 when there is no "=", and the step is then a click. "e_IlePITO36=3"
        // splits into the field e_IlePITO36 and the value 3.
        if (const qsizetype eq = s.indexOf(u'='); eq > 0) {
            const QString name = s.left(eq);
            const int value = s.mid(eq + 1).toInt();
            // For a format box the value is an index from 0, so "c_prz=2" picks the third format
            // and the payment comes out as USP4_2.
            if (name.startsWith(u"c_"_s))
                t.page->FormatBox(name)->setCurrentIndex(value);
            else
                t.count(name, value);
        } else {
            t.click(s);
        }
    }
    EXPECT_EQ(t.documents(), c.expected);
}

// Returns come first, so attachments can point back at them. With separate returns PIT37_12 is 0
// and PIT37_12_M is 1: the PIT/O of the second spouse links to [1], the shared PIT/D to [0,1]. A
// PIT/Z chosen beside a PIT/B still links to the return. Where the expected list is empty, neither
// click led to a document.
INSTANTIATE_TEST_SUITE_P(
    Pages, DocumentsFromButtons,
    ::testing::Values(
        DocumentsCase{"Pit37Alone", TWizardPageKind::Alone, {"b_PIT37"}, {u"PIT37_12 PIT37_12 []"_s}},
        DocumentsCase{"Pit37WithThreePitOAndHousing",
                      TWizardPageKind::Alone,
                      {"b_PIT37", "b_PITO36", "e_IlePITO36=3", "b_PITD", "b_PIT2K"},
                      {u"PIT37_12 PIT37_12 []"_s, u"PITD PITD_19 [0]"_s, u"PIT2K PIT2K_4 [0]"_s,
                       u"PITO_Z1 PITO_15 [0]"_s, u"PITO_Z2 PITO_15 [0]"_s, u"PITO_Z3 PITO_15 [0]"_s}},
        DocumentsCase{"PitZBesidePitBHangsOnTheReturn",
                      TWizardPageKind::Alone,
                      {"b_PIT36", "b_PITB36", "b_PITZ"},
                      {u"PIT36_12 PIT36_12 []"_s, u"PITB_Z1 PITB_10 [0]"_s, u"PITZ PITZ_2 [0]"_s}},
        DocumentsCase{"PaymentTakesItsDefinitionFromTheFormatAndItsAliasFromTheReturn",
                      TWizardPageKind::Alone,
                      {"b_PIT38", "b_Prz", "c_prz=2"},
                      {u"PIT38_4 PIT38_4 []"_s, u"USPW_38 USP4_2 [0]"_s}},
        DocumentsCase{"PaymentFirstFormat",
                      TWizardPageKind::Alone,
                      {"b_PIT37", "b_Prz", "c_prz=0"},
                      {u"PIT37_12 PIT37_12 []"_s, u"USPW USP1_2 [0]"_s}},
        DocumentsCase{"PaymentForRentalPit28",
                      TWizardPageKind::Alone,
                      {"b_PIT28N", "b_Prz"},
                      {u"PIT28N_13 PIT28_13 []"_s, u"USPW_28 USP5_2 [0]"_s}},
        DocumentsCase{"JointPit36WithPitBOfBothAndPitZ",
                      TWizardPageKind::Joint,
                      {"b_PIT36_w", "b_PITB_p", "e_ILEPITB_p=2", "b_PITB_m", "e_ILEPITB_m=2", "b_PITZ_p"},
                      {u"PIT36_12 PIT36_12 []"_s, u"PITB_Z1 PITB_10 [0]"_s, u"PITB_Z2 PITB_10 [0]"_s,
                       u"PITB_M_Z1 PITB_10 [0]"_s, u"PITB_M_Z2 PITB_10 [0]"_s, u"PITZ PITZ_2 [0]"_s}},
        DocumentsCase{"JointPitDLinkedToBothMainDocuments",
                      TWizardPageKind::Joint,
                      {"b_PIT37_w", "b_PIT28N_p", "b_PITD_w"},
                      {u"PIT37_12 PIT37_12 []"_s, u"PIT28N_13 PIT28_13 []"_s, u"PITD PITD_19 [0,1]"_s}},
        DocumentsCase{"SpouseExtraReturnNeedsTheJointOne",
                      TWizardPageKind::Joint,
                      {"b_PIT38_m", "b_PITZG38_m"},
                      {}},
        DocumentsCase{"SeparateHousingLinkedToBothSpouses",
                      TWizardPageKind::Separate,
                      {"b_PIT37_op", "b_PIT37_om", "b_PITD_op", "b_PITO36_om", "b_Prz_om"},
                      {u"PIT37_12 PIT37_12 []"_s, u"PIT37_12_M PIT37_12 []"_s, u"PITD PITD_19 [0,1]"_s,
                       u"PITO_M_Z1 PITO_15 [1]"_s, u"USPW_M USP5_2 [1]"_s}}),
    [](const ::testing::TestParamInfo<DocumentsCase>& Info) { return std::string(Info.param.name); });

TEST(LinkControl, SeparationLeavesOutTheJointHousingRows)
{
    LinkTable together(TWizardPageKind::Separate, false);
    LinkTable apart(TWizardPageKind::Separate, true);
    // Finding the row here shows that its absence below comes from the flag.
    EXPECT_NE(together.links.FindByAlias(u"PITD"_s), nullptr);
    EXPECT_EQ(apart.links.FindByAlias(u"PITD"_s), nullptr);
    EXPECT_EQ(apart.links.FindByAlias(u"PIT2K"_s), nullptr);
    // The difference of two is the PITD and PIT2K rows, so no other row is lost.
    EXPECT_EQ(apart.links.Count(), together.links.Count() - 2);
}

TEST(LinkControl, ARowWhoseControlsThePageLacksIsNeverOffered)
{
    // A page without PIT 36: what needs it alone is never enabled, nor made.
    LinkTable t(TWizardPageKind::Alone);
    // The table filled in the constructor was built while this button existed, so it is cleared
    // and filled again before the next click uses it.
    delete t.page->Button(u"b_PIT36"_s);
    t.links.Clear();
    AppendPageLinks(t.links, *t.page, false);
    t.click(u"b_PIT37"_s);
    EXPECT_FALSE(t.enabled(u"b_PITM"_s));
    EXPECT_EQ(t.documents(), QStringList{u"PIT37_12 PIT37_12 []"_s});
}
