// Every built-in form names its help page, and "Pomoc do dokumentu" opens that
// page filled: the form's symbol, the parts of the form and a place for every field.
#include "WindowTestFixture.h"

#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>

#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "foundation/UResourceMan.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"
#include "help/UHelpMan.h"

namespace {
// The pointers refer to string literals, which live for the whole run, so a row can be copied
// freely as a test parameter. The test turns them into QString itself.
struct FormHelpCase {
    const char16_t* definition;
    const char16_t* symbol;   // as the page names the form
    const char16_t* page;     // the variants of a payment slip share one page
};

// The definition column also names the test instance, so it has to stay unique and made of
// letters, digits and underscores. The page column may repeat: USP1_2, USP4_2 and USP5_2 all
// expect USPW.htm.
const FormHelpCase kForms[] = {
    {u"PIT37_12", u"PIT-37", u"PIT37_12"},  {u"PIT36_12", u"PIT-36", u"PIT36_12"}, {u"PIT36L_4", u"PIT-36L", u"PIT36L_4"},
    {u"PIT38_4", u"PIT-38", u"PIT38_4"},    {u"PIT28_13", u"PIT-28", u"PIT28_13"}, {u"P28A_11", u"PIT-28/A", u"P28A_11"},
    {u"P28B_10", u"PIT-28/B", u"P28B_10"},  {u"PITO_15", u"PIT/O", u"PITO_15"},    {u"PITD_19", u"PIT/D", u"PITD_19"},
    {u"PIT2K_4", u"PIT-2K", u"PIT2K_4"},    {u"PITB_10", u"PIT/B", u"PITB_10"},    {u"PITM_4", u"PIT/M", u"PITM_4"},
    {u"PITZ_2", u"PIT/Z", u"PITZ_2"},       {u"PITZG_2", u"PIT/ZG", u"PITZG_2"},   {u"SSER_2", u"SSE-R", u"SSER_2"},
    {u"SSEA_1A", u"SSE/A", u"SSEA_1A"},     {u"SERA_2", u"SSE-R/A", u"SERA_2"},    {u"NIP1_4", u"NIP-1", u"NIP1_4"},
    {u"NIP3_4", u"NIP-3", u"NIP3_4"},       {u"NIPB_4", u"NIP-B", u"NIPB_4"},      {u"NIPC_4", u"NIP-C", u"NIPC_4"},
    {u"USP1_2", u"USPW", u"USPW"},          {u"USP4_2", u"USPW", u"USPW"},         {u"USP5_2", u"USPW", u"USPW"},
    {u"BPW2_1", u"BPW", u"BPW"},            {u"BPW4_1", u"BPW", u"BPW"},           {u"BPW5_1", u"BPW", u"BPW"},
};

// Walks the document block by block and reads the anchor names from the character format of each
// fragment. One fragment can carry several names, and the set drops repeats.
QSet<QString> anchorsOf(const QTextDocument* Doc)
{
    QSet<QString> anchors;
    for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (const QString& n : it.fragment().charFormat().anchorNames())
                anchors.insert(n);
    return anchors;
}

struct FormHelpTest : WindowTest, ::testing::WithParamInterface<FormHelpCase> {
    // The fallback is set after the base set-up and answers Ok to a question for which nothing was
    // queued.
    void SetUp() override
    {
        WindowTest::SetUp();
        answers->setFallback(Questions::Button::Ok);
    }
    // Help windows go first, while the fixture's own window still stands; the base tear-down comes
    // last, in the reverse order of SetUp.
    void TearDown() override
    {
        CloseHelpWindows();
        WindowTest::TearDown();
    }
};
}

TEST_P(FormHelpTest, HelpOfTheDocumentOpensItsFilledPage)
{
    const QString definition = QString::fromUtf16(GetParam().definition);
    const QString symbol = QString::fromUtf16(GetParam().symbol);
    const QString page = QString::fromUtf16(GetParam().page) + u".htm"_s;
    showActive();
    TFormulData* doc = frame().Controller().LoadDefinition(definition + u".AFDef"_s, nullptr, false, true, true);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->HelpFileName(), page);
    EXPECT_EQ(doc->HelpIndexPage(), page);
    EXPECT_TRUE(ResourceExistsForFile(page));

    QAction* help = command(u"menu_HelpToDoc2"_s);
    // The command is enabled some time after the load, and trigger() on a disabled QAction does
    // nothing, so the test waits here.
    ASSERT_TRUE(QTest::qWaitFor([help] { return help->isEnabled(); }));
    help->trigger();
    TForm_HTML* window = FindHelpWindow(QString());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The beginning alone is compared, so whatever follows the file name in the current page does
    // not matter.
    EXPECT_TRUE(window->HTML->CurrentPage().startsWith(page)) << window->HTML->CurrentPage().toStdString();
    EXPECT_TRUE((window->HTML->MissingNames() + window->HTML->LoadErrors()).isEmpty())
        << (window->HTML->MissingNames() + window->HTML->LoadErrors()).join(u", "_s).toStdString();
    EXPECT_TRUE(window->windowTitle().startsWith(symbol)) << window->windowTitle().toStdString();

    const QString text = window->HTML->Viewer1->toPlainText();
    EXPECT_TRUE(text.contains(symbol));
    // A lower bound on the text catches a page that names the form but is otherwise nearly empty.
    EXPECT_GT(text.size(), 1500);
    // Who files the form and until when, what the program computes, and tips.
    for (const QString& heading : {u"Kto i kiedy."_s, u"Co oblicza program."_s, u"Wskazówki."_s})
        EXPECT_TRUE(text.contains(heading)) << heading.toStdString();

    // F1 on any field finds its place on the page.
    const QSet<QString> anchors = anchorsOf(window->HTML->Viewer1->document());
    // Counts the fields really checked: if the filter below skipped them all, the loop would pass
    // without testing a single anchor.
    int shown = 0;
    for (int i = 0; i < doc->Fields().Count(); ++i) {
        TFormulField* f = doc->Fields().GetField(i);
        if (f->Hidden() || f->HelpTopic().isEmpty() || f->HelpTopic().contains(u'/'))
            continue;
        ++shown;
        EXPECT_TRUE(anchors.contains(f->HelpTopic())) << f->HelpTopic().toStdString();
    }
    EXPECT_GT(shown, 0);
}

// The lambda gives each instance its definition as suffix, so a failure reads as PIT37_12 and not
// as an index. GoogleTest accepts only unique suffixes of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryBuiltInForm, FormHelpTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormHelpCase>& Info) {
                             return QString::fromUtf16(Info.param.definition).toStdString();
                         });
