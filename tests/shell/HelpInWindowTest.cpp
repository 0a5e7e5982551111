// Help reached from the document window: F1 on a field, F1 elsewhere, the Help menu.
#include "WindowTestFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>

#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formview/UFormulEditManager.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"
#include "help/Tips_Form.h"
#include "help/UHelpMan.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"

namespace {
// Drives help from a live document window: F1 in a field's editor, F1 elsewhere, and the Help
// menu. The F1 tests keep a THelpMan alive while keys are pressed, show the window, load a
// document and then look at which help windows came up. Where the document names a help page, F1
// goes to the field's anchor on it; otherwise the context number of the focused place picks a page
// of the program's help. Help windows outlive the call that opened them, so TearDown closes them
// before the window itself goes, and counts start from none in each test.
struct HelpInWindowTest : WindowTest {
    void TearDown() override
    {
        CloseHelpWindows();
        // Only the menu test opens the tips window, so elsewhere there may be nothing to delete.
        if (TipsWindow())
            delete TipsWindow();
        WindowTest::TearDown();
    }
    // Goes to a field as a user does, by typing its number in the field box and pressing Return.
    // The assertion leaves only this helper when it fails, so the calling test goes on to its own
    // checks.
    void openField(const QString& Number)
    {
        frame().FieldBox()->setFocus();
        frame().FieldBox()->lineEdit()->setText(Number);
        QTest::keyClick(frame().FieldBox()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(frame().ActiveEditManager()->IsEditorVisible());
    }
};
}

TEST_F(HelpInWindowTest, F1OnAFieldOpensItsFormsPage)
{
    THelpMan man;
    showActive();
    TFormulData* doc = frame().Controller().LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, false, true, true);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->HelpFileName(), u"PIT37_12.htm"_s);
    openField(u"35"_s);
    // The key goes to whichever widget holds the focus once the editor is open, not to the field
    // box the number was typed in.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_F1);
    QCoreApplication::processEvents();   // the moment a second page would come

    ASSERT_EQ(HelpWindows().size(), 1u);   // the form's page alone, no second page of context help
    TForm_HTML* help = HelpWindows()[0];
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->HTML->ArchiveName(), QString());
    EXPECT_EQ(help->HTML->CurrentPage(), u"PIT37_12.htm#poz35"_s);   // at the field's own place
    EXPECT_TRUE(help->HTML->Viewer1->toPlainText().startsWith(u"PIT-37 za rok 2007"_s));
    EXPECT_EQ(help->windowTitle(), u"PIT-37 za rok 2007 \u2013 objaśnienia"_s);
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(HelpInWindowTest, EveryPositionOfTheFormHasItsPlaceOnItsPage)
{
    // The modules as the program runs with them: they add the sub-fields edited in a
    // position's box, whose help is that position's.
    RegisterReturnModules();
    // Both registrations come before LoadDefinition, so that the loaded document already has the
    // sub-fields counted below.
    RegisterAttachmentModules();
    TFormulData* doc = frame().Controller().LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, false, true, true);
    ASSERT_NE(doc, nullptr);
    TFrame_HTML page;
    // The page is read once in a frame that is never shown, and its anchors serve for the whole
    // list of fields.
    page.OpenPage(nullptr, doc->HelpFileName(), doc->HelpIndexPage(), QString());
    QSet<QString> anchors;
    const QTextDocument* text = page.Viewer1->document();
    for (QTextBlock b = text->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (const QString& n : it.fragment().charFormat().anchorNames())
                anchors.insert(n);
    int shown = 0;
    int subFields = 0;
    for (int i = 0; i < doc->Fields().Count(); ++i) {
        TFormulField* f = doc->Fields().GetField(i);
        // Hidden fields and those numbered from 1000 up are left out. A symbol that is no number
        // reads as 0 and is still checked.
        if (f->Hidden() || f->Symbol().toInt() >= 1000)
            continue;
        ++shown;
        // A field linked to nothing or to itself answers for itself; any other takes the topic of
        // the field it is linked to. So position 35 and a sub-field linked to it both ask for
        // "poz35".
        const TFormulField* master = f->LinkedTo() && f->LinkedTo() != f ? f->LinkedTo() : nullptr;
        if (master)
            ++subFields;
        EXPECT_EQ(f->HelpTopic(), u"poz"_s + (master ? master : f)->Symbol()) << f->Symbol().toStdString();
        EXPECT_TRUE(anchors.contains(f->HelpTopic())) << f->Symbol().toStdString();
    }
    EXPECT_GT(shown, 120);
    // Without a single sub-field the linked case above would go untested.
    EXPECT_GT(subFields, 0);
}

TEST_F(HelpInWindowTest, F1ElsewhereOpensTheProgramsPageOfThatPlace)
{
    THelpMan man;
    showActive();
    // Gives the window's widgets and menu items their context numbers, which ContextOf reads in
    // the lines that follow.
    man.ActiveFormChanged(form);
    EXPECT_EQ(THelpMan::ContextOf(frame().FieldBox()), 1006);
    EXPECT_EQ(THelpMan::ContextOf(command(u"menu_SaveAs"_s)), 1003);
    EXPECT_EQ(THelpMan::ContextOf(command(u"m_Scale"_s)), 1019);   // the window table comes last
    EXPECT_EQ(THelpMan::ContextOf(command(u"menu_OpenAdder"_s)), 1017);
    // The tool buttons of the document frame, "Nowy" and "Otwórz" among them.
    const std::pair<const char16_t*, int> buttons[] = {
        {u"btn_New", 1000}, {u"btn_Open", 1001}, {u"btn_Add", 1002}, {u"btn_Save", 1003}, {u"btn_Print", 1004}};
    for (const auto& [name, context] : buttons) {
        const QWidget* button = frame().findChild<QWidget*>(QString::fromUtf16(name));
        ASSERT_NE(button, nullptr) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(THelpMan::ContextOf(button), context) << QString::fromUtf16(name).toStdString();
    }

    // A document without help of its own: F1 asks the place's context.
    load(u"MAIN_1"_s, false);
    frame().FieldBox()->setFocus();
    // The focus may rest on the line edit inside the box and not on the box itself, so either
    // counts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().FieldBox()->isAncestorOf(QApplication::focusWidget())
                                             || frame().FieldBox()->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    // The context page may come after the key press has returned, so the event loop runs until its
    // window is there.
    ASSERT_TRUE(QTest::qWaitFor([] { return FindHelpWindow(u"zefo2007.hta"_s) != nullptr; }));
    TForm_HTML* help = FindHelpWindow(u"zefo2007.hta"_s);
    // The field box has number 1006, and this is the page and anchor that number leads to.
    EXPECT_EQ(help->HTML->CurrentPage(), u"okno.htm#pola"_s);
    EXPECT_EQ(HelpWindows().size(), 1u);

    // A window handled once keeps its numbers; items added later get none.
    QAction* later = frame().findChild<QMenu*>(u"m_HelpMenu"_s)->addAction(u"Później"_s);
    // Named before the second call, so that its 0 can't be put down to a missing name.
    later->setObjectName(u"menu_Save"_s);
    man.ActiveFormChanged(form);
    EXPECT_EQ(THelpMan::ContextOf(later), 0);
}

TEST_F(HelpInWindowTest, HelpMenuOpensTipsAndProgramHelp)
{
    showActive();
    QMenu* helpMenu = frame().findChild<QMenu*>(u"m_HelpMenu"_s);
    ASSERT_NE(helpMenu, nullptr);
    QStringList texts;
    for (QAction* a : helpMenu->actions())
        if (!a->isSeparator())
            texts.append(a->text());
    // Compares the whole list, so an item added, dropped, renamed or moved fails here; separators
    // are left out.
    EXPECT_EQ(texts, (QStringList{u"Pomoc do dokumentu"_s, u"Pomoc do programu"_s, u"Czy wiesz, że ... ?"_s,
                                  u"O podatkach"_s, u"Historia aktualizacji"_s, u"Od autora"_s, u"O programie"_s}));
    // Triggered directly, without opening the menu, whose own event loop would hold up the test.
    frame().findChild<QAction*>(u"m_czyWiesz"_s)->trigger();
    ASSERT_NE(TipsWindow(), nullptr);
    EXPECT_TRUE(TipsWindow()->isVisible());
    // Which tip comes up is left open; some page must be shown.
    EXPECT_FALSE(TipsWindow()->HTMLFrame->CurrentPage().isEmpty());

    frame().findChild<QAction*>(u"m_Help"_s)->trigger();
    TForm_HTML* help = FindHelpWindow(u"zefo2007.hta"_s);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->HTML->CurrentPage(), u"index.htm"_s);
    frame().findChild<QAction*>(u"menu_PDOF"_s)->trigger();
    // Each archive has its own window, looked up by the archive's name.
    ASSERT_NE(FindHelpWindow(u"pdof2007.hta"_s), nullptr);
    EXPECT_TRUE(answers->asked().empty());
}
