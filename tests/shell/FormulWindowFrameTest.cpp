/*
 * Drives the document window as a user would, with keys, clicks and command slots, and then
 * compares the frame, its controller, the documents and their views. MAIN_1 gives four pages and
 * the editable fields 10, 11 and 20; ZAL_1 gives one page and field 1. The tests share helpers
 * with state: ApliParams() holds settings that outlive a window, answers replies to message boxes
 * and records them, and modules takes calculation callbacks. Some effects come later, through
 * queued events or timers, so they are awaited with processEvents, RunQueuedEvents or qWaitFor.
 * Tests that depend on keyboard focus call showActive() before they type.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <sys/stat.h>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulData.h"
#include "formengine/UPITUnitManager.h"
#include "formview/UErrPanel.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulErrPanel.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "foundation/UMemIniFile.h"
#include "foundation/controls/UAutoComplement.h"
#include "foundation/controls/UMenuHistory.h"
#include "options/DictParams_Frame.h"
#include "docwindow/FontDoc_Form.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include <QGuiApplication>
#include <QScreen>
#include "docwindow/SelectMainData_Form.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"
#include "foundation/UQORUtils.h"
#include "formview/AdderGrid_Form.h"
#include "WindowTestFixture.h"
#include "../QueuedEvents.h"
#include "../ModalStep.h"

using namespace Qt::StringLiterals;
using Questions::Button;

namespace {

// The number appears only while there is more than one window: opening the second changes the
// caption of the first as well, and deleting it takes the number off again. The file name is shown
// without its extension.
TEST_F(WindowTest, CaptionNamesTheSetTheProductAndTheWindowNumber)
{
    EXPECT_EQ(form->windowTitle(), u"Nowy dokument - Zefo 2007"_s);

    QPointer<TForm_FormWindow> second = new TForm_FormWindow;
    second->Frame().SetDataFileName(u"Davareda.zefo2007ng"_s);
    second->show();
    EXPECT_EQ(second->windowTitle(), u"Davareda - Zefo 2007 (2)"_s);
    EXPECT_EQ(form->windowTitle(), u"Nowy dokument - Zefo 2007 (1)"_s);

    second->SetReadOnly(true);
    EXPECT_EQ(second->windowTitle(), u"Davareda - Zefo 2007 (2) (Tylko do przeglądania)"_s);

    // Deleted directly and not closed, so the window is gone at once and the remaining caption can
    // be checked on the next line.
    delete second.data();
    EXPECT_EQ(form->windowTitle(), u"Nowy dokument - Zefo 2007"_s);
}

// The window is 1040 wide, nine tenths of the available height, and centred. For 1920x1050
// starting at y 30 that gives a height of 945, x = (1920 - 1040) / 2 = 440 and y = 30 + 52 = 82.
// The last two cases fill the screen: 1024 is narrower than the page width, while 1366 is wide
// enough and the height of 700 alone decides.
TEST(FirstStartWindowGeometry, ShowsAPageWidthOrFillsASmallScreen)
{
    const struct {
        QRect available;
        QRect geometry;
        bool maximised;
    } cases[] = {
        {QRect(0, 0, 1600, 1000), QRect(280, 50, 1040, 900), false},
        {QRect(0, 30, 1920, 1050), QRect(440, 82, 1040, 945), false},
        {QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), true},
        {QRect(0, 0, 1366, 700), QRect(0, 0, 1366, 700), true},
    };
    for (const auto& c : cases) {
        // The flag starts as the opposite of the expected value, so the check fails if the
        // function leaves its output argument unwritten.
        bool maximised = !c.maximised;
        EXPECT_EQ(FirstStartWindowGeometry(c.available, maximised), c.geometry);
        EXPECT_EQ(maximised, c.maximised);
    }
}

TEST_F(WindowTest, FirstStartOpensAtAPageSizeAndLaterRunsAtTheSizeLeft)
{
    // The fixture's window was the first: nothing was stored before it.
    delete form.data();
    QPointer<TForm_FormWindow> first = new TForm_FormWindow;
    // Filled in by the call below, so the expectations follow the screen the test happens to run
    // on, large or small.
    bool maximised = false;
    const QRect expected = FirstStartWindowGeometry(QGuiApplication::primaryScreen()->availableGeometry(), maximised);
    EXPECT_NE(first->size(), QSize(640, 440));
    EXPECT_EQ(first->isMaximized() || first->windowState().testFlag(Qt::WindowMaximized), maximised);
    // A maximised window gets its rectangle from the window system, so the exact geometry is
    // compared only in the other case.
    if (!maximised) {
        EXPECT_EQ(first->geometry(), expected);
    }
    // On a small screen the window may have started maximised; it has to be in the normal state
    // for the resize below to give the size that is stored.
    first->setWindowState(Qt::WindowNoState);
    first->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    first->resize(700, 500);
    // The resize has to be fully delivered before close(), because the size left at closing is
    // what the next window must open with.
    EXPECT_TRUE(RunQueuedEvents());
    first->close();

    form = new TForm_FormWindow;
    EXPECT_FALSE(form->windowState().testFlag(Qt::WindowMaximized));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->size(), QSize(700, 500));
}

// A document loaded after the first adds a tab without coming to the front. From the last of three
// tabs Ctrl+Tab wraps from index 2 to 0, Ctrl+Shift+Tab wraps back to 2, and a second one steps to
// 1.
TEST_F(WindowTest, TabBarShowsFromTheSecondDocumentAndCtrlTabWraps)
{
    showActive();
    TFormulData* main = load(u"MAIN_1"_s, false);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(frame().TabCount(), 1);
    EXPECT_FALSE(frame().TabControl()->isVisible());
    EXPECT_EQ(frame().ActiveDocument(), main);

    TFormulData* att = load(u"ZAL_1"_s);
    TFormulData* att2 = load(u"ZAL_1"_s);
    ASSERT_EQ(frame().TabCount(), 3);
    EXPECT_TRUE(frame().TabControl()->isVisible());

    frame().ShowDocument(att2);
    // The receiver is looked up again for each key, because a change of tab moves the focus to
    // another view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(frame().TabIndex(), 0);
    EXPECT_EQ(frame().ActiveDocument(), main);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(frame().ActiveDocument(), att2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(frame().ActiveDocument(), att);
    EXPECT_EQ(frame().ActiveView(), frame().ViewOfDocument(att));
    EXPECT_TRUE(frame().ViewOfDocument(att)->isVisible());
    EXPECT_FALSE(frame().ViewOfDocument(main)->isVisible());
}

// A saved set opened in the shown window, over a set whose tab bar shows and into an
// empty window: a tab for each document in the set's order, each shown and laid out for
// its caption, the first current.
TEST_F(WindowTest, ASavedSetOpensWithItsTabsInOrderAndTheFirstCurrent)
{
    showActive();
    load(u"MAIN_1"_s, false);
    for (const QString& symbol : {u"ZAL_1"_s, u"ZAL_1"_s, u"MAIN_1"_s})
        load(symbol);
    // The IDs are copied as text: opening the file over the set replaces the documents they were
    // read from, so those pointers must not be used afterwards.
    QStringList ids;
    std::vector<TFormulData*> documents;
    for (int i = 0; i < frame().Controller().DocumentCount(); ++i) {
        documents.push_back(frame().Controller().GetDocument(i));
        ids << documents.back()->ID();
    }
    const QString file = root.filePath(u"zestaw.ZEFO2007NG"_s);
    ASSERT_EQ(WriteDataFile(file, documents, false, false, false), TDataFileWriteResult::Saved);
    // Fetched once and used in both rounds, so the test also relies on the frame keeping the same
    // tab bar when its documents are closed and opened.
    QTabBar* tabs = frame().TabControl();
    ASSERT_TRUE(tabs->isVisible());

    // The first round replaces a set whose tab bar is already visible; the second starts from no
    // documents and a hidden bar, which has to appear and lay out its tabs from nothing.
    for (const bool overASet : {true, false}) {
        SCOPED_TRACE(overASet ? "over a set" : "into an empty window");
        if (!overASet) {
            frame().CloseAllDocuments();
            ASSERT_FALSE(tabs->isVisible());
        }
        ASSERT_TRUE(frame().OpenDataFile(file, true));
        ASSERT_EQ(frame().TabCount(), int(ids.size()));
        EXPECT_TRUE(tabs->isVisible());
        EXPECT_EQ(frame().TabIndex(), 0);
        EXPECT_EQ(frame().ActiveDocument(), frame().TabDocument(0));
        EXPECT_EQ(frame().ActiveView(), frame().TabView(0));
        // Holds the right edge of the previous tab. It starts at -1 so that a first tab at x = 0
        // passes, and then each tab has to begin beyond the one before it.
        int right = -1;
        for (int i = 0; i < frame().TabCount(); ++i) {
            TFormulData* document = frame().TabDocument(i);
            ASSERT_NE(document, nullptr);
            EXPECT_EQ(document->ID(), ids[i]);
            EXPECT_EQ(frame().ViewOfDocument(document), frame().TabView(i));
            EXPECT_EQ(tabs->tabText(i), document->GetCaption(true));
            EXPECT_TRUE(tabs->isTabVisible(i));
            const QRect r = tabs->tabRect(i);
            // A tab wider than its own caption shows that it was laid out for the text it now has
            // and not for an earlier or empty one.
            EXPECT_GT(r.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i))) << i;
            EXPECT_GT(r.left(), right) << i;
            right = r.right();
        }
    }
}

// Index 2 no longer exists once the last of three tabs is closed, so the selection has to move to
// index 1 and the active document has to move with it.
TEST_F(WindowTest, ClosingTheLastSelectedTabSelectsTheNewLastOne)
{
    load(u"MAIN_1"_s, false);
    TFormulData* att = load(u"ZAL_1"_s);
    TFormulData* last = load(u"ZAL_1"_s);
    frame().ShowDocument(last);
    EXPECT_TRUE(frame().CloseDocument(last, false));
    EXPECT_EQ(frame().TabCount(), 2);
    EXPECT_EQ(frame().TabIndex(), 1);
    EXPECT_EQ(frame().ActiveDocument(), att);
    EXPECT_EQ(frame().Controller().DocumentCount(), 2);
}

TEST_F(WindowTest, PageBoxListsThePagesAndFollowsTheView)
{
    showActive();
    load(u"MAIN_1"_s, false);
    QComboBox* pages = frame().PageBox();
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->itemText(0), u"1"_s);
    EXPECT_EQ(pages->itemText(3), u"4"_s);
    EXPECT_TRUE(form->findChild<QToolButton*>(u"b_NextPage"_s)->isEnabled());

    // setCurrentIndex does not emit the signal for a user's choice, so the slot is called by hand.
    // Indexes start at 0 and pages at 1: index 2 asks for page 3.
    pages->setCurrentIndex(2);
    frame().l_PagesClick();
    EXPECT_EQ(frame().ActiveView()->GetCurrentPage(), 3);
    // Synchronising takes the page from the view. The box must still say 3 afterwards, which shows
    // that the view and the box agree.
    frame().SyncPageCombo();
    EXPECT_EQ(pages->currentText(), u"3"_s);

    // The key goes to the view and not to the box, so this covers the other direction: the view
    // changes its page and the box follows without a call to SyncPageCombo.
    QTest::keyClick(frame().ActiveView(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(frame().ActiveView()->GetCurrentPage(), 2);
    EXPECT_EQ(pages->currentText(), u"2"_s);

    frame().ShowDocument(load(u"ZAL_1"_s));
    EXPECT_EQ(pages->count(), 1);
    EXPECT_FALSE(form->findChild<QToolButton*>(u"b_PrevPage"_s)->isEnabled());
    EXPECT_FALSE(form->findChild<QToolButton*>(u"b_NextPage"_s)->isEnabled());
}

// Return in the box opens the editor on the field whose symbol was typed. Field 20 lies on page 3,
// so opening it also has to scroll the view there from the first page.
TEST_F(WindowTest, FieldBoxListsEditableFieldsAndOpensTheTypedOne)
{
    showActive();
    load(u"MAIN_1"_s, false);
    QComboBox* fields = frame().FieldBox();
    ASSERT_EQ(fields->count(), 3);
    EXPECT_EQ(fields->itemText(2), u"20"_s);

    fields->setFocus();
    fields->lineEdit()->setText(u"20"_s);
    QTest::keyClick(fields->lineEdit(), Qt::Key_Return);
    TFormulEditManager* manager = frame().ActiveEditManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->IsEditorVisible());
    EXPECT_EQ(manager->GetEditedField(), frame().ActiveDocument()->FindField(u"20"_s));
    EXPECT_EQ(frame().ActiveView()->GetCurrentPage(), 3);

    // A text that names no field ends the editing when the box is left.
    QCoreApplication::processEvents();
    fields->setFocus();
    fields->lineEdit()->setText(u"99"_s);
    frame().ActiveView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->IsEditorVisible(); }));
}

// The close is asked for on an attachment, not on the main document: with true as second argument
// it takes the main document and the other attachment too. The fourth document uses the same form
// but is not attached, so it is the one that stays.
TEST_F(WindowTest, ClosingAMainDocumentWithItsSetClosesEveryAttachment)
{
    TFormulData* main = load(u"MAIN_1"_s, false);
    TFormulData* first = load(u"ZAL_1"_s);
    TFormulData* second = load(u"ZAL_1"_s);
    TFormulData* other = load(u"ZAL_1"_s);
    frame().Controller().CalcManager().AttachForm(first, u"ZAL1"_s, false, main);
    frame().Controller().CalcManager().AttachForm(second, u"ZAL2"_s, false, main);
    EXPECT_TRUE(frame().CloseDocument(second, true));
    ASSERT_EQ(frame().Controller().DocumentCount(), 1);
    EXPECT_EQ(frame().Controller().GetDocument(0), other);
    EXPECT_EQ(frame().TabCount(), 1);
    EXPECT_EQ(frame().ActiveDocument(), other);
}

TEST_F(WindowTest, TypedValueIsCheckedAndBecomesAnUndoStep)
{
    // The callback reads the amount back from its formatted text: spaces are removed and the comma
    // becomes a point, so "1 250,00" would give 1250. Here "150,00" gives 150, which is over 100
    // and adds the error that opens the panel. Changes of fields other than 10 are ignored.
    modules.Register(u"MAIN_1"_s, [](int FieldNo, int, TPITFormulCalc* Calc) {
        TFormulField* f = Calc->FindField(u"10"_s);
        if (FieldNo == 10 && f && f->GetValueText().remove(u' ').replace(u',', u'.').toDouble() > 100)
            Calc->FormulData()->Errors().Add(u"Kwota nie może przekraczać 100 zł"_s, 7);
    });
    showActive();
    load(u"MAIN_1"_s, false);
    // Emptying the history first means that a step found at the end can only come from the typed
    // value. UpdateCommands is called directly so that the disabled state can be checked without
    // waiting.
    frame().Controller().ClearUndo();
    frame().UpdateCommands();
    ASSERT_FALSE(command(u"menu_UndoData"_s)->isEnabled());
    EXPECT_TRUE(frame().ErrPanel()->isHidden());

    TFormulEditManager* manager = openField(u"10"_s);
    ASSERT_TRUE(manager->IsEditorVisible());
    QWidget* control = manager->Editor()->Control();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), control);
    QTest::keyClicks(control, u"150"_s);
    // Tab ends the editing of the field: the typed "150" is stored at once and formatted as
    // "150,00". The error panel and the undo step come later, which is why they are waited for.
    QTest::keyClick(control, Qt::Key_Tab);

    EXPECT_EQ(frame().ActiveDocument()->FindField(u"10"_s)->GetValueText(), u"150,00"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame().ErrPanel()->isHidden(); }));
    EXPECT_GT(frame().ErrPanel()->ListBox()->count(), 0);
    // The step itself, then the command that follows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().Controller().CanUndo(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return command(u"menu_UndoData"_s)->isEnabled(); }));
}

// A document's view out of sight gives its pages back. Back in sight it shows them as it left
// them, where it was scrolled to, and a value typed there goes in and is undone. A view with
// an editor open on its pages keeps them, and the editor stays.
TEST_F(WindowTest, AViewOutOfSightGivesItsPagesBackAndMakesThemAgainAsTheyWere)
{
    showActive();
    TFormulData* main = load(u"MAIN_1"_s, false);
    TFormulData* att = load(u"ZAL_1"_s);
    frame().ShowDocument(main);
    frame().Controller().ClearUndo();
    TFormulScrollBox* view = frame().ViewOfDocument(main);
    ASSERT_NE(view, nullptr);
    // Half-way down is a position that a freshly made view would not have, so finding it again
    // later shows that it was kept. The assertion below guards against a page that fits without
    // scrolling.
    view->SetVertPosition(view->verticalScrollBar()->maximum() / 2);
    const int scrolled = view->VertPosition();
    ASSERT_GT(scrolled, 0);
    // Pending layout and paint work is finished before the picture is taken; otherwise the later
    // comparison, pixel by pixel, could differ for that reason alone.
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->HoldsPanels());
    const QImage shown = view->viewport()->grab().toImage();
    // There are two documents, so the same key leads from either one to the other. Events are
    // processed before the result is returned, so that a view has had the chance to release or
    // rebuild its pages before the caller looks.
    const auto ctrlTabTo = [&](TFormulData* Expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCoreApplication::processEvents();
        return frame().ActiveDocument() == Expected;
    };

    ASSERT_TRUE(ctrlTabTo(att));
    EXPECT_FALSE(view->HoldsPanels());
    ASSERT_TRUE(ctrlTabTo(main));
    EXPECT_TRUE(view->HoldsPanels());
    EXPECT_EQ(view->VertPosition(), scrolled);
    EXPECT_EQ(view->viewport()->grab().toImage(), shown);

    TFormulEditManager* manager = openField(u"10"_s);
    ASSERT_TRUE(manager->IsEditorVisible());
    QWidget* control = manager->Editor()->Control();
    QTest::keyClicks(control, u"150"_s);
    QTest::keyClick(control, Qt::Key_Return);
    EXPECT_EQ(main->FindField(u"10"_s)->GetValueText(), u"150,00"_s);
    // The step for "150" is taken by the undo timer: waited for itself, as the command may
    // still stand enabled from before the history was cleared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().Controller().CanUndo(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return command(u"menu_UndoData"_s)->isEnabled(); }));

    // The editor is open on the next field: the pages stay while the view is out of sight.
    ASSERT_NE(manager->Editor(), nullptr);
    // Remembered before the switch, because the editor must come back on this same field and not
    // merely be open somewhere.
    TFormulField* edited = manager->GetEditedField();
    ASSERT_TRUE(ctrlTabTo(att));
    EXPECT_TRUE(view->HoldsPanels());
    ASSERT_TRUE(ctrlTabTo(main));
    ASSERT_TRUE(manager->IsEditorVisible());
    EXPECT_EQ(manager->GetEditedField(), edited);

    // The undo is given while an editor is still open on another field, and it takes field 10 from
    // "150,00" back to empty.
    command(u"menu_UndoData"_s)->trigger();
    EXPECT_EQ(main->FindField(u"10"_s)->GetValueText(), QString());
}

// The field box follows what it lists: a field the calculation locks leaves it
// and comes back when unlocked, and a document brought to the front brings its own.
TEST_F(WindowTest, FieldBoxFollowsFieldsTheCalculationLocksAndTheDocumentShown)
{
    // Field 11 is locked while the amount in field 10 is above 100: entering 150 locks it and
    // entering 50 unlocks it. The null checks let the callback pass over a document that lacks
    // either field.
    modules.Register(u"MAIN_1"_s, [](int FieldNo, int, TPITFormulCalc* Calc) {
        TFormulField* amount = Calc->FindField(u"10"_s);
        TFormulField* locked = Calc->FindField(u"11"_s);
        if (FieldNo == 10 && amount && locked)
            locked->SetReadOnly(amount->GetValueText().remove(u' ').replace(u',', u'.').toDouble() > 100);
    });
    showActive();
    TFormulData* main = load(u"MAIN_1"_s, false);
    QComboBox* fields = frame().FieldBox();
    // Reads the items anew on each call, so the same helper shows the list before and after it is
    // refilled.
    const auto listed = [fields] {
        QStringList items;
        for (int i = 0; i < fields->count(); ++i)
            items << fields->itemText(i);
        return items;
    };
    const QStringList all{u"10"_s, u"11"_s, u"20"_s};
    ASSERT_EQ(listed(), all);
    // The amount typed over what position 10 holds, then Enter.
    const auto enter = [&](const QString& Text) {
        fields->setFocus();
        fields->lineEdit()->setText(u"10"_s);
        QTest::keyClick(fields->lineEdit(), Qt::Key_Return);
        // A failed assertion inside the lambda leaves only the lambda, so the test goes on; the
        // checks after each call to enter() then report the missing value.
        ASSERT_TRUE(frame().ActiveEditManager()->IsEditorVisible());
        QWidget* control = frame().ActiveEditManager()->Editor()->Control();
        // Home and then Shift+End select what the field holds, so that the typed text replaces it.
        // Without this the second call could add "50" to the "150,00" left by the first.
        QTest::keyClick(control, Qt::Key_Home);
        QTest::keyClick(control, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(control, Text);
        QTest::keyClick(control, Qt::Key_Return);
        QCoreApplication::processEvents();
    };

    enter(u"150"_s);
    ASSERT_EQ(main->FindField(u"10"_s)->GetValueText(), u"150,00"_s);
    ASSERT_TRUE(main->FindField(u"11"_s)->ReadOnly());
    EXPECT_EQ(listed(), (QStringList{u"10"_s, u"20"_s}));
    enter(u"50"_s);
    ASSERT_FALSE(main->FindField(u"11"_s)->ReadOnly());
    EXPECT_EQ(listed(), all);

    frame().ShowDocument(load(u"ZAL_1"_s));
    EXPECT_EQ(listed(), QStringList{u"1"_s});
    frame().ShowDocument(main);
    EXPECT_EQ(listed(), all);
}

// The question comes with the first key typed into a printed document.
TEST_F(WindowTest, PrintDatesGoOnlyWhenAnAgreedEditChangesAValue)
{
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    doc->SetPrinted(true);
    ASSERT_TRUE(doc->IsPrinted());
    // Opens a field by its symbol through the field box and returns the control to type into, or
    // null when no editor was opened, which the callers assert against.
    auto open = [this](const QString& Symbol) -> QWidget* {
        frame().FieldBox()->setFocus();
        frame().FieldBox()->lineEdit()->setText(Symbol);
        QTest::keyClick(frame().FieldBox()->lineEdit(), Qt::Key_Return);
        TFormulEditor* editor = frame().ActiveEditManager()->Editor();
        return editor ? editor->Control() : nullptr;
    };

    // The answer has to be queued before the key is sent, since the question comes up while that
    // key is being handled.
    answers->enqueue(Button::Yes);
    QWidget* control = open(u"11"_s);
    ASSERT_NE(control, nullptr);
    QTest::keyClick(control, Qt::Key_A);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Ten dokument został już wydrukowany ! Czy ma być ponownie edytowany ?"_s);
    // The typed letter is taken out again, so on leaving the field its value is empty as before.
    // The edit was agreed to but changed nothing, and the print date stays.
    QTest::keyClick(control, Qt::Key_Backspace);
    QTest::keyClick(control, Qt::Key_Tab);
    EXPECT_TRUE(doc->FindField(u"11"_s)->GetValueText().isEmpty());
    EXPECT_TRUE(doc->IsPrinted());

    control = open(u"11"_s);
    ASSERT_NE(control, nullptr);
    QTest::keyClicks(control, u"nowy"_s);
    QTest::keyClick(control, Qt::Key_Tab);
    // Still one question: the first agreement covers this edit too. This time the value really
    // changes, and that is what removes the print date.
    EXPECT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(doc->FindField(u"11"_s)->GetValueText(), u"nowy"_s);
    EXPECT_FALSE(doc->IsPrinted());
}

// Whether a printed document is open to editing is read without a question; the question
// comes with the command that would change it, and an agreement opens it.
TEST_F(WindowTest, ReadingWhetherAPrintedDocumentIsEditableAsksNothing)
{
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    doc->SetPrinted(true);
    // Held through a pointer to const, so the reads below can only use const methods. MayEdit,
    // which does ask, is called through the frame.
    const TFormulEditManager* manager = frame().ActiveEditManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->FormulData(), doc);
    EXPECT_TRUE(manager->GetReadOnly());
    EXPECT_TRUE(answers->asked().empty());

    answers->enqueue(Button::No);
    // A refusal is not remembered: the document stays read-only and the next call asks again,
    // which makes two questions in the end. The agreement takes effect at once, without a reload.
    EXPECT_FALSE(frame().ActiveEditManager()->MayEdit());
    EXPECT_TRUE(manager->GetReadOnly());
    answers->enqueue(Button::Yes);
    EXPECT_TRUE(frame().ActiveEditManager()->MayEdit());
    EXPECT_FALSE(manager->GetReadOnly());
    EXPECT_EQ(answers->asked().size(), 2u);
}

// An agreement to edit a printed document holds until it is printed again.
TEST_F(WindowTest, EveryPrintAsksAgainAtTheNextEdit)
{
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    auto typeInto11 = [this](const QString& Text) {
        frame().FieldBox()->setFocus();
        frame().FieldBox()->lineEdit()->setText(u"11"_s);
        QTest::keyClick(frame().FieldBox()->lineEdit(), Qt::Key_Return);
        TFormulEditor* editor = frame().ActiveEditManager()->Editor();
        ASSERT_TRUE(editor && editor->Control());
        QTest::keyClicks(editor->Control(), Text);
        QTest::keyClick(editor->Control(), Qt::Key_Tab);
    };
    // The clock is fixed so that the two prints get known, different times. It is moved 60 seconds
    // on before the second one.
    const QDateTime first(QDate(2008, 3, 7), QTime(9, 5, 2));
    Clock::setFixed(first);
    // The destructor gives the clock back however the test ends. A failed ASSERT returns early,
    // and a clock left fixed would carry over into the tests that follow.
    struct TClockBack {
        ~TClockBack() { Clock::setFixed({}); }
    } clockBack;
    doc->SetPrinted(true);
    answers->setFallback(Button::Yes);
    // Agreed, and nothing changed: the document stays printed.
    typeInto11(u"a\b"_s);
    ASSERT_EQ(answers->asked().size(), 1u);
    ASSERT_TRUE(doc->IsPrinted());

    // The document is printed already, so the second SetPrinted(true) changes only the time of
    // printing. That alone has to cancel the earlier agreement and bring the second question.
    Clock::setFixed(first.addSecs(60));
    doc->SetPrinted(true);
    typeInto11(u"nowy"_s);
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[1].question.text,
              u"Ten dokument został już wydrukowany ! Czy ma być ponownie edytowany ?"_s);
    EXPECT_EQ(doc->FindField(u"11"_s)->GetValueText(), u"nowy"_s);
}

// A fallback is used and not a single queued answer, because each typed letter may ask again after
// a refusal. For the same reason the number of questions is left open and only the first one is
// required.
TEST_F(WindowTest, AnsweringNoKeepsAPrintedDocumentUnchanged)
{
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    doc->SetPrinted(true);
    answers->setFallback(Button::No);
    frame().FieldBox()->setFocus();
    frame().FieldBox()->lineEdit()->setText(u"11"_s);
    QTest::keyClick(frame().FieldBox()->lineEdit(), Qt::Key_Return);
    QWidget* control = frame().ActiveEditManager()->Editor()->Control();
    QTest::keyClicks(control, u"nowy"_s);
    QTest::keyClick(control, Qt::Key_Tab);
    EXPECT_FALSE(answers->asked().empty());
    EXPECT_TRUE(doc->FindField(u"11"_s)->GetValueText().isEmpty());
    EXPECT_TRUE(doc->IsPrinted());
}

// Loading the attachment leaves the main document in front, so the call to the handler has to do
// three things: bring the other tab forward, open its editor and place it on the given field.
TEST_F(WindowTest, ErrorMessageLeadsToItsFieldInItsTab)
{
    showActive();
    TFormulData* main = load(u"MAIN_1"_s, false);
    load(u"ZAL_1"_s);
    ASSERT_EQ(frame().ActiveDocument(), main);
    TFormulData* att = frame().TabDocument(1);
    TFormulField* field = att->FindField(u"1"_s);
    ASSERT_NE(field, nullptr);
    FormulErrorHandler(frame().ErrPanel(), QString(), 0, att, field);
    EXPECT_EQ(frame().ActiveDocument(), att);
    ASSERT_TRUE(frame().ActiveEditManager()->IsEditorVisible());
    EXPECT_EQ(frame().ActiveEditManager()->GetEditedField(), field);
}

// A message's field on another page, of the same document or of another, is shown with
// that page in the page box.
TEST_F(WindowTest, AJumpFromAMessageToAnotherPageShowsThatPageInThePageBox)
{
    showActive();
    TFormulData* main = load(u"MAIN_1"_s, false);
    load(u"ZAL_1"_s);
    QComboBox* pages = frame().PageBox();
    // Both rounds have to start away from page 3 of the main document: the first scrolls it back
    // to page 1, the second puts the attachment in front. Otherwise the page box could show 3
    // without having followed the jump.
    for (const bool fromAnotherTab : {false, true}) {
        frame().ShowDocument(fromAnotherTab ? frame().TabDocument(1) : main);
        if (!fromAnotherTab)
            frame().ActiveView()->ScrollToPage(1);
        frame().SyncPageCombo();
        TFormulField* field = main->FindField(u"20"_s);
        ASSERT_NE(field, nullptr);
        FormulErrorHandler(frame().ErrPanel(), QString(), 0, main, field);
        QCoreApplication::processEvents();
        ASSERT_EQ(frame().ActiveDocument(), main);
        ASSERT_EQ(frame().ActiveView()->GetCurrentPage(), 3) << fromAnotherTab;
        EXPECT_EQ(pages->currentText(), u"3"_s) << fromAnotherTab;
        // The jump opened an editor on field 20; it is ended here so that the second round does
        // not start with one already open.
        frame().ActiveEditManager()->StopEdit();
    }
}

TEST_F(WindowTest, AdderTotalGoesIntoTheFieldWhichThenStaysLocked)
{
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    frame().FieldBox()->setFocus();
    frame().FieldBox()->lineEdit()->setText(u"10"_s);
    QTest::keyClick(frame().FieldBox()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(frame().ActiveEditManager()->IsEditorVisible());
    // Updated by hand because trigger() on a command that is still disabled would do nothing, and
    // the dialog would not open.
    frame().UpdateCommands();
    ASSERT_TRUE(command(u"menu_OpenAdder"_s)->isEnabled());

    // The step has to be set up before the command is triggered, since the trigger does not return
    // until the modal dialog is closed. It fills two rows, 100 and 50,5, whose total reaches the
    // field as "150,50".
    OnModal<TForm_AdderGrid>([](TForm_AdderGrid* adder) {
        adder->SetRow(1, u"pierwsza"_s, u"100"_s);
        adder->SetRow(2, u"druga"_s, u"50,5"_s);
        adder->OKBtnClick();
    });
    command(u"menu_OpenAdder"_s)->trigger();

    TFormulField* field = doc->FindField(u"10"_s);
    EXPECT_EQ(field->GetValueText(), u"150,50"_s);
    // The rows are kept with the field, not just their total, and a field that holds them is
    // locked against typing.
    EXPECT_FALSE(field->AdderData().isEmpty());
    EXPECT_TRUE(frame().IsFieldLocked(field));
}

TEST_F(WindowTest, ToolBarLayoutIsStoredOnCloseAndReadAtTheNextShow)
{
    form->show();
    auto* fieldBar = form->findChild<QWidget*>(u"tb_GoToField"_s);
    ASSERT_NE(fieldBar, nullptr);
    EXPECT_TRUE(fieldBar->isVisible());
    form->close();
    // The closed window is deleted through a deferred event. Sending that event here makes the
    // deletion happen now, and the QPointer turns null to prove it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(form.isNull());
    EXPECT_TRUE(ApliParams()->ReadSectionValue(u"WindowParam"_s, u"tb_GoToField_V"_s).isValid());

    // Changes the stored value behind the window's back. The next window has to hide the bar,
    // which shows that it reads the setting and does not just use its default.
    ApliParams()->WriteSectionValue(u"WindowParam"_s, u"tb_GoToField_V"_s, false);
    form = new TForm_FormWindow;
    form->show();
    EXPECT_FALSE(form->findChild<QWidget*>(u"tb_GoToField"_s)->isVisible());
}

TEST_F(WindowTest, ThumbnailsFollowTheViewAndAClickShowsThatPage)
{
    showActive();
    load(u"MAIN_1"_s, false);
    frame().ShowIcons(true);
    ASSERT_TRUE(frame().IconsVisible());
    // Called directly so that the thumbnails have their document and sizes at once; the checks
    // below and the click depend on them.
    frame().UpdateThumbnails();
    TFormulScrollBox* icons = frame().IconWindow();
    ASSERT_EQ(icons->FormulData(), frame().ActiveDocument());
    ASSERT_GE(icons->PanelCount(), 3);
    EXPECT_FALSE(icons->FindPanelByPage(1)->FrameRect().isEmpty());

    TFormulPanel* third = icons->FindPanelByPage(3);
    ASSERT_NE(third, nullptr);
    // Scrolled into view first: the click goes to the viewport, so the centre of the panel has to
    // be taken after the scrolling and must lie in the visible part.
    icons->ScrollToPage(3);
    const QPoint centre = third->BoundsRect().center();
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(frame().ActiveView()->GetCurrentPage(), 3);
    EXPECT_EQ(frame().PageBox()->currentText(), u"3"_s);

    frame().ShowIcons(false);
    EXPECT_FALSE(frame().IconsVisible());
    // Hidden thumbnails let go of the document, so they do not hold on to one that may be closed
    // meanwhile.
    EXPECT_EQ(icons->FormulData(), nullptr);
}

TEST_F(WindowTest, FieldBalloonShowsTheDescriptionOfTheEditedField)
{
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    // The description is added before the field is opened, so that it is there when the balloon
    // gathers its text.
    doc->FindField(u"11"_s)->AddHintLine(u"Imię podatnika"_s, u"001"_s, true, QString());
    frame().SetFieldsHints(true);
    frame().FieldBox()->setFocus();
    frame().FieldBox()->lineEdit()->setText(u"11"_s);
    QTest::keyClick(frame().FieldBox()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().FieldBalloon()->isVisible(); }));
    EXPECT_TRUE(frame().FieldBalloon()->text().contains(u"Imię podatnika"_s));

    // It belongs to its window and leaves the edited field free.
    QLabel* balloon = frame().FieldBalloon();
    // A pale yellow note in a grey frame.
    const QImage look = balloon->grab().toImage();
    // The corner pixel belongs to the frame, and the one at (2, 2) already lies inside it, on the
    // background.
    EXPECT_EQ(look.pixelColor(0, 0), QColor(0x76, 0x76, 0x76));
    EXPECT_EQ(look.pixelColor(2, 2), QColor(0xff, 0xff, 0xe1));
    EXPECT_FALSE(balloon->isWindow());
    EXPECT_EQ(balloon->window(), form.data());
    QWidget* control = frame().ActiveEditManager()->Editor()->Control();
    // The editor's control and the balloon may have different parents, so both rectangles are
    // converted to screen coordinates before they are tested for overlap.
    const QRect field(control->mapToGlobal(QPoint(0, 0)), control->size());
    EXPECT_FALSE(field.intersects(QRect(balloon->mapToGlobal(QPoint(0, 0)), balloon->size())));

    // Another window in front hides it; it comes back with its window.
    QDialog other(form.data());
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Activation reaches the window through events, so both the hiding here and the return below
    // are waited for and not checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !balloon->isVisible(); }));
    other.hide();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return balloon->isVisible(); }));

    frame().SetFieldsHints(false);
    EXPECT_FALSE(frame().FieldBalloon()->isVisible());
}

TEST_F(WindowTest, StartUpOpensOneEmptyWindowOrTheDefinitionGiven)
{
    // The fixture's window is removed first, because FormWindowList() must contain only what the
    // start-up itself opens.
    delete form.data();
    // The parameter list is shared by the whole program. It is emptied here and again at the end,
    // so that the -F= entry does not reach a later test.
    SetParamList({});
    {
        // The inner block ends the life of this start-up object, and its window has to go with it:
        // the list is empty before the second start begins.
        TForm_MainFormFormul start(CreateDocumentWindow, defs.path());
        start.FormCreate();
        ASSERT_EQ(FormWindowList().size(), 1u);
        EXPECT_EQ(FormWindowList()[0]->windowTitle(), u"Nowy dokument - Zefo 2007"_s);
        EXPECT_EQ(FormWindowList()[0]->Frame().TabCount(), 0);
        EXPECT_TRUE(FormWindowList()[0]->isVisible());
    }
    EXPECT_TRUE(FormWindowList().empty());

    SetParamList({u"-F="_s + QDir(defs.path()).filePath(u"MAIN_1.AFDef"_s)});
    TForm_MainFormFormul start(CreateDocumentWindow, defs.path());
    start.FormCreate();
    ASSERT_EQ(FormWindowList().size(), 1u);
    // From here frame() refers to the window opened by the start-up. A document made from a
    // definition has no data file, so the caption still reads "Nowy dokument".
    form = FormWindowList()[0];
    EXPECT_EQ(frame().TabCount(), 1);
    EXPECT_EQ(frame().ActiveDocument()->FormSymbol(), u"MAIN_1"_s);
    EXPECT_EQ(form->windowTitle(), u"Nowy dokument - Zefo 2007"_s);
    SetParamList({});
}

TEST_F(WindowTest, ZoomStepsAreClampedAndRemembered)
{
    showActive();
    // The starting scale is set before the load, because a new view takes its scale from these
    // settings.
    ApliParams()->SetParam(u"BeginDocScaleId"_s, 1);
    ApliParams()->SetParam(u"BeginDocScale"_s, 100);
    ApliParams()->SetParam(u"ScaleStep"_s, 20);
    load(u"MAIN_1"_s, false);
    TFormulScrollBox* view = frame().ActiveView();
    ASSERT_EQ(view->Scale(), 100);

    frame().b_ZoomInClick();
    EXPECT_EQ(view->Scale(), 120);
    EXPECT_EQ(frame().ScaleBox()->currentIndex(), 1);
    EXPECT_EQ(frame().ScaleBox()->currentText(), u"120,0 %"_s);
    EXPECT_EQ(ApliParams()->GetParam(u"LastScale"_s).toDouble(), 120);

    // Steps this large run past the limits: two of 500 upwards from 120 stop at 1000, and one of
    // 2000 downwards stops at 10.
    ApliParams()->SetParam(u"ScaleStep"_s, 500);
    frame().b_ZoomInClick();
    frame().b_ZoomInClick();
    EXPECT_EQ(view->Scale(), 1000);
    ApliParams()->SetParam(u"ScaleStep"_s, 2000);
    frame().b_ZoomOutClick();
    EXPECT_EQ(view->Scale(), 10);

    frame().b_AdjustWClick();
    // FitScale is a marker kept in place of a percentage. The box shows it as entry 0, and the
    // button for fitting the width stays pressed.
    EXPECT_EQ(view->Scale(), TFormulScrollBox::FitScale);
    EXPECT_EQ(frame().ScaleBox()->currentIndex(), 0);
    EXPECT_TRUE(form->findChild<QToolButton*>(u"b_AdjustW"_s)->isChecked());
}

TEST_F(WindowTest, ScaleListChoosesFixedAndFreeScales)
{
    showActive();
    // The comma separates the scales and the point marks decimals, while the list shows "12,5 %".
    // The two entries for fitting and for the free scale come first, so three scales make five
    // entries and 200 sits at index 4.
    ApliParams()->SetParam(u"ScaleDefs"_s, u"12.5,50,200"_s);
    frame().FillScaleList();
    load(u"MAIN_1"_s, false);
    QComboBox* scale = frame().ScaleBox();
    ASSERT_EQ(scale->count(), 5);
    EXPECT_EQ(scale->itemText(0), u"Dopasuj"_s);
    EXPECT_EQ(scale->itemText(2), u"12,5 %"_s);

    scale->setCurrentIndex(4);
    frame().l_ScaleClick();
    EXPECT_EQ(frame().ActiveView()->Scale(), 200);
    EXPECT_EQ(ApliParams()->GetParam(u"LastScale"_s).toDouble(), 200);

    // "Dowolna" cancelled leaves the scale; accepted, it becomes the free scale.
    frame().OnAskScale = [](double&) { return false; };
    scale->setCurrentIndex(1);
    frame().l_ScaleClick();
    EXPECT_EQ(frame().ActiveView()->Scale(), 200);
    EXPECT_EQ(scale->currentIndex(), 4);

    // The callback hands the new scale back through its reference. 40 is not in the list, so it is
    // stored as UserScale and shown on the entry of the free scale.
    frame().OnAskScale = [](double& S) {
        S = 40;
        return true;
    };
    scale->setCurrentIndex(1);
    frame().l_ScaleClick();
    EXPECT_EQ(frame().ActiveView()->Scale(), 40);
    EXPECT_EQ(ApliParams()->GetParam(u"UserScale"_s).toDouble(), 40);
    // The selection is cleared first, so that the synchronising has to find the entry from the
    // view's scale alone.
    scale->setCurrentIndex(-1);
    frame().SyncScaleCombo();
    EXPECT_EQ(scale->currentIndex(), 1);
    EXPECT_EQ(scale->currentText(), u"40,0 %"_s);

    // Opened, the list offers the free scale as a question again; the same answer shows again.
    scale->showPopup();
    EXPECT_EQ(scale->itemText(1), u"Dowolna"_s);
    scale->hidePopup();
    scale->setCurrentIndex(1);
    // The callback set above answers 40 again. The scale does not change, yet the entry has to
    // turn from the question back into "40,0 %".
    frame().l_ScaleClick();
    EXPECT_EQ(scale->itemText(1), u"40,0 %"_s);
}

// Opened at a scale of the options that the list does not hold, the box shows it as the free one.
TEST_F(WindowTest, ADocumentOpenedAtAnotherScaleShowsItInTheScaleBox)
{
    // 120 is not among the scales offered, so the free entry at index 1 has to take it over
    // although the user never typed it.
    ApliParams()->SetParam(u"BeginDocScaleId"_s, 1);
    ApliParams()->SetParam(u"BeginDocScale"_s, 120);
    load(u"MAIN_1"_s, false);
    ASSERT_EQ(frame().ActiveView()->Scale(), 120);
    EXPECT_EQ(frame().ScaleBox()->currentIndex(), 1);
    EXPECT_EQ(frame().ScaleBox()->currentText(), u"120,0 %"_s);
}

TEST_F(WindowTest, NewViewStartsAtTheLowestScaleWhenEverySettingGivesZero)
{
    // Both the last used scale and the starting scale are 0, which cannot serve as a scale, so the
    // view has to fall back to MinScale and not open with pages of no size.
    ApliParams()->SetParam(u"BeginDocScaleId"_s, 2);
    ApliParams()->SetParam(u"LastScale"_s, 0);
    ApliParams()->SetParam(u"BeginScaleId"_s, 1);
    ApliParams()->SetParam(u"BeginScale"_s, 0);
    load(u"MAIN_1"_s, false);
    EXPECT_EQ(frame().ActiveView()->Scale(), TFormulScrollBox::MinScale);
}

TEST_F(WindowTest, CommandStateFollowsTheSetAndTheReadOnlyMode)
{
    frame().UpdateCommands();
    EXPECT_FALSE(command(u"menu_Save"_s)->isEnabled());
    EXPECT_FALSE(command(u"menu_Print"_s)->isEnabled());

    load(u"MAIN_1"_s, false);
    // The history is emptied so that the undo command starts disabled, with its plain caption and
    // no step named in it.
    frame().Controller().ClearUndo();
    frame().UpdateCommands();
    EXPECT_TRUE(command(u"menu_Save"_s)->isEnabled());
    EXPECT_FALSE(command(u"menu_SaveAs"_s)->isEnabled());
    EXPECT_FALSE(command(u"menu_UndoData"_s)->isEnabled());
    EXPECT_EQ(command(u"menu_UndoData"_s)->text(), u"Cofnij dane"_s);

    frame().ActiveDocument()->SetFieldValue(u"11"_s, QString(), u"abc"_s);
    // The text given here becomes part of the caption: "Zmiana pola" turns "Cofnij dane" into
    // "Cofnij Zmiana pola".
    frame().Controller().AddUndo(u"Zmiana pola"_s, QChar(TFormulWindowController::UndoBefore));
    frame().UpdateCommands();
    EXPECT_TRUE(command(u"menu_UndoData"_s)->isEnabled());
    EXPECT_EQ(command(u"menu_UndoData"_s)->text(), u"Cofnij Zmiana pola"_s);

    // Read-only mode splits the commands in two: those that would change the set or save it are
    // switched off, while printing, exporting and copying out stay on. The window's mode also
    // reaches the document itself.
    form->SetReadOnly(true);
    for (const QString& name : {u"menu_Save"_s, u"menu_Add"_s, u"menu_SetNoCalc"_s, u"menu_Notes"_s,
                                u"menu_Calendar"_s, u"menu_ConnectToMainForm"_s})
        EXPECT_FALSE(command(name)->isEnabled()) << qPrintable(name);
    for (const QString& name : {u"menu_Print"_s, u"menu_Export"_s, u"menu_CopyData"_s})
        EXPECT_TRUE(command(name)->isEnabled()) << qPrintable(name);
    EXPECT_TRUE(frame().ActiveDocument()->ReadOnly());
}

TEST_F(WindowTest, CommandsFollowAChangeOnlyThroughTheScheduledUpdate)
{
    frame().UpdateCommands();
    ASSERT_FALSE(command(u"menu_Print"_s)->isEnabled());
    load(u"MAIN_1"_s, false);
    // Still disabled straight after the load: the load only schedules the update. Code that needs
    // the new state at once has to call UpdateCommands() itself.
    EXPECT_FALSE(command(u"menu_Print"_s)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return command(u"menu_Print"_s)->isEnabled(); }));
}

TEST_F(WindowTest, TextEditingKeysStayWithAnEditControl)
{
    showActive();
    load(u"MAIN_1"_s, false);
    frame().UpdateCommands();
    // The spies count how often the commands fire. The keys used below belong both to text editing
    // and to these commands, and the counts show which of the two took them.
    QSignalSpy calc(command(u"menu_CalcDoc"_s), &QAction::triggered);
    QSignalSpy adder(command(u"menu_OpenAdder"_s), &QAction::triggered);

    QLineEdit* edit = frame().FieldBox()->lineEdit();
    frame().FieldBox()->setFocus();
    edit->setText(u"tekst"_s);
    // Nothing may be selected beforehand, otherwise the selected text below would not prove that
    // Ctrl+A reached the edit control.
    edit->deselect();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), u"tekst"_s);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"tekst"_s);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(adder.count(), 0);
    EXPECT_EQ(calc.count(), 0);

    // In the field editor of an amount the adder is offered (Ctrl+A opens it
    // there); copy and cut still act on the typed text.
    edit->setText(u"10"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    TFormulEditManager* manager = frame().ActiveEditManager();
    ASSERT_TRUE(manager->IsEditorVisible());
    frame().UpdateCommands();
    EXPECT_TRUE(command(u"menu_OpenAdder"_s)->isEnabled());
    QWidget* memo = manager->Editor()->Control();
    ASSERT_EQ(QApplication::focusWidget(), memo);
    QTest::keyClicks(memo, u"12"_s);
    // Shift+Home selects the "12" just typed, from the cursor back to the start, so that copy and
    // cut have something to act on.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"12"_s);
    QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(manager->Editor()->Memo()->toPlainText(), QString());
    EXPECT_EQ(adder.count(), 0);

    // Outside an edit control the form's own key reaches its command.
    manager->StopEdit();
    // With the editor closed and the focus on the page, Ctrl+O is no longer a key for text and
    // fires the calculation once.
    frame().ActiveView()->setFocus();
    QTest::keyClick(frame().ActiveView(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(calc.count(), 1);
    EXPECT_TRUE(frame().CalcAllErrors());
}

std::vector<TFormulData*> Documents(TFrame_FormulWindow& Frame)
{
    return Frame.DocumentList();
}

TEST_F(WindowTest, AttachDialogOffersOnlyFreeAliasesAndNeedsOne)
{
    TFormulData* main = load(u"MAIN_1"_s, false);
    TFormulData* att = load(u"ZAL_1"_s);
    TForm_SelectMainData dialog;
    dialog.SetData(Documents(frame()), att);
    ASSERT_EQ(dialog.MainDataListBox()->count(), 1);
    EXPECT_EQ(dialog.SelectedMain(), main);
    ASSERT_EQ(dialog.AliasListBox()->count(), 2);
    EXPECT_EQ(dialog.AliasListBox()->item(0)->text(), u"Pierwszy załącznik"_s);
    // Nothing is chosen in advance, so OK stays off until the user marks an alias.
    EXPECT_TRUE(dialog.SelectedAlias().isEmpty());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.AliasListBox()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.SelectedAlias(), u"ZAL2"_s);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // The check boxes act as a single choice: marking ZAL1 clears ZAL2, and SelectedAlias() has
    // one answer at a time.
    dialog.AliasListBox()->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.AliasListBox()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.SelectedAlias(), u"ZAL1"_s);

    // Both aliases taken: nothing can be marked and OK stays off.
    frame().Controller().CalcManager().AttachForm(att, u"ZAL1"_s, false, main);
    TFormulData* other = load(u"ZAL_1"_s);
    frame().Controller().CalcManager().AttachForm(other, u"ZAL2"_s, false, main);
    TFormulData* third = load(u"ZAL_1"_s);
    // The same dialog is filled a second time, so the alias marked before has to be forgotten.
    // Taken aliases are still listed, but with a prefix and disabled, and this is why the count
    // stays at 2.
    dialog.SetData(Documents(frame()), third);
    ASSERT_EQ(dialog.AliasListBox()->count(), 2);
    EXPECT_EQ(dialog.AliasListBox()->item(0)->text(), u"JUŻ ZAŁĄCZONY -> Pierwszy załącznik"_s);
    EXPECT_FALSE(dialog.AliasListBox()->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(dialog.SelectedAlias().isEmpty());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());

    // The only candidate given is an attachment that offers no alias to the third document, so the
    // list of main documents is empty and the information panel takes its place.
    dialog.SetData({att}, third);
    EXPECT_EQ(dialog.MainDataListBox()->count(), 0);
    EXPECT_FALSE(dialog.PanelInfo1()->isHidden());
}

TEST_F(WindowTest, AttachingPutsTheTabBehindItsMainAndDetachingUndoesTheLink)
{
    TFormulData* att = load(u"ZAL_1"_s, false);
    TFormulData* main = load(u"MAIN_1"_s);
    ASSERT_EQ(frame().TabDocument(0), att);
    frame().ShowDocument(att);
    // Replaces the dialog: it returns the main document chosen and passes the alias back through
    // the reference.
    frame().OnSelectMainData = [main](const std::vector<TFormulData*>&, QString& Alias) {
        Alias = u"ZAL2"_s;
        return main;
    };
    frame().menu_ConnectToMainFormClick();
    ASSERT_EQ(att->MainDataCount(), 1);
    EXPECT_EQ(att->GetMainData(0), main);
    EXPECT_EQ(att->GetAlias(), u"ZAL2"_s);
    // The attachment was loaded first and stood at index 0; attaching moves it behind its main
    // document. Its tab is also renamed, since the caption depends on the link.
    EXPECT_EQ(frame().TabDocument(0), main);
    EXPECT_EQ(frame().TabDocument(1), att);
    EXPECT_EQ(frame().TabControl()->tabText(1), att->GetCaption(true));

    // Attached already: refused with the main document named.
    frame().ShowDocument(att);
    frame().menu_ConnectToMainFormClick();
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_TRUE(answers->asked().back().question.text.startsWith(u"Ten dokument jest już załączony"_s));

    // Detaching clears the link on both sides. A second attempt finds nothing to detach and ends
    // in a message.
    frame().menu_DisconnectSubFormClick();
    EXPECT_EQ(att->MainDataCount(), 0);
    EXPECT_EQ(main->SubDataCount(), 0);

    frame().menu_DisconnectSubFormClick();
    EXPECT_EQ(answers->asked().back().question.text,
              u"Ten dokument nie jest załączony do żadnego dokumentu więc nie można go odłączyć !"_s);
}

TEST_F(WindowTest, AttachingWithoutAnAliasChangesNothing)
{
    TFormulData* main = load(u"MAIN_1"_s, false);
    TFormulData* att = load(u"ZAL_1"_s);
    frame().ShowDocument(att);
    // A main document is chosen but the alias comes back empty. Both are needed for a link, so
    // neither side may record one.
    frame().OnSelectMainData = [main](const std::vector<TFormulData*>&, QString& Alias) {
        Alias.clear();
        return main;
    };
    frame().menu_ConnectToMainFormClick();
    EXPECT_EQ(att->MainDataCount(), 0);
    EXPECT_EQ(main->SubDataCount(), 0);
}

TEST_F(WindowTest, DeletingTheLastDocumentLeavesAWindowWithoutTitle)
{
    load(u"MAIN_1"_s, false);
    // Deleting asks for a confirmation first, and the answer has to be queued before the command
    // runs.
    answers->enqueue(Button::Yes);
    frame().menu_DocDeleteClick();
    EXPECT_EQ(frame().TabCount(), 0);
    EXPECT_EQ(frame().Controller().DocumentCount(), 0);
    EXPECT_EQ(frame().ActiveDocument(), nullptr);
    // An emptied window counts as unchanged and drops even "Nowy dokument" from its caption,
    // leaving only the product name.
    EXPECT_FALSE(frame().SetChanged());
    EXPECT_EQ(form->windowTitle(), u"Zefo 2007"_s);
}

// A damaged file read in place of a set: while its message is shown, the window over the
// empty page names no file, neither the one read nor the one it held.
// An entry of the recent-file list that names a FIFO, a folder or a device is told as what
// it is, never opened (a FIFO would wait for a writer).
TEST_F(WindowTest, ARecentFileThatIsNoRegularFileIsToldAsSuch)
{
    const QString fifo = root.filePath(u"potok.ZEFO2007NG"_s);
    const QString folder = root.filePath(u"folder.ZEFO2007NG"_s);
    // A real FIFO with no writer: opening it for reading would block, so a mistake here would show
    // as a test that hangs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::pair<QString, QString> cases[] = {
        {fifo, u"potok (FIFO)"_s}, {folder, u"folder"_s}, {u"/dev/zero"_s, u"urządzenie"_s}};
    auto* history = frame().findChild<TMenuHistory*>(u"MenuHistory1"_s);
    ASSERT_NE(history, nullptr);
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name.toStdString());
        ApliParams()->AddHistory(name);
        history->UpdateMenu();
        const size_t before = answers->asked().size();
        // The entry just added stands first in the menu, so index 0 is the file of this round.
        history->Items().value(0)->trigger();
        // Exactly one more question than before the trigger: the file is reported once, and
        // reports from earlier rounds do not count.
        ASSERT_EQ(answers->asked().size(), before + 1);
        EXPECT_EQ(answers->asked().back().question.text,
                  u"Pod nazwą \"%1\" jest %2, a nie zwykły plik: program go nie czyta."_s.arg(name, kind));
    }
}

TEST_F(WindowTest, WhileADamagedFileIsToldTheWindowNamesNoFile)
{
    // Answers Ok and notes the window's caption at the moment of the question. Checking after
    // OpenDataFile returns would be too late to see what stood behind the message.
    struct TitleAtMessage : Questions::Answerer {
        QPointer<QWidget> Window;
        QStringList Titles;
        Button answer(const Questions::Question&) override
        {
            Titles << Window->windowTitle();
            return Button::Ok;
        }
    };
    load(u"MAIN_1"_s, false);
    const QString good = root.filePath(u"zeznanie.ZEFO2007NG"_s);
    ASSERT_EQ(WriteDataFile(good, {frame().ActiveDocument()}, false, false, false), TDataFileWriteResult::Saved);
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    form->show();
    // Two kinds of damage are tried: text that is no data file at all, and the first half of a
    // real one, which begins correctly and then breaks off.
    for (const QByteArray& damaged : {QByteArray("to nie jest plik danych"), bytes.left(bytes.size() / 2)}) {
        // The good file is opened again in each round, because the failed read leaves the window
        // empty and the test needs a named file to start from.
        ASSERT_TRUE(frame().OpenDataFile(good, true));
        ASSERT_TRUE(form->windowTitle().startsWith(root.filePath(u"zeznanie - "_s))) << qPrintable(form->windowTitle());
        const QString broken = root.filePath(u"uszkodzony.ZEFO2007NG"_s);
        QFile out(broken);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        auto seen = std::make_shared<TitleAtMessage>();
        seen->Window = form;
        {
            // The recording answerer is in force only within this block; afterwards the fixture's
            // own one answers again. The test keeps its shared pointer to read the captions later.
            Questions::ScopedAnswerer at(seen);
            EXPECT_FALSE(frame().OpenDataFile(broken, true));
        }
        // Without this check an attempt that failed silently would pass, since the loop below
        // would have no captions to compare.
        ASSERT_FALSE(seen->Titles.isEmpty());
        for (const QString& title : std::as_const(seen->Titles))
            EXPECT_EQ(title, u"Zefo 2007"_s);
        EXPECT_EQ(form->windowTitle(), u"Zefo 2007"_s);
    }
}

// The refusal comes as a message and needs no confirmation. The attachment stays in the set, and
// so does its main document.
TEST_F(WindowTest, DeletingADocumentOfASetIsRefused)
{
    TFormulData* main = load(u"MAIN_1"_s, false);
    TFormulData* att = load(u"ZAL_1"_s);
    frame().Controller().CalcManager().AttachForm(att, u"ZAL1"_s, false, main);
    frame().ShowDocument(att);
    frame().menu_DocDeleteClick();
    EXPECT_EQ(frame().Controller().DocumentCount(), 2);
    EXPECT_EQ(answers->asked().back().question.text,
              u"Ten dokument należy do zestawu. Aby go usunąć odłącz go od zestawu."_s);
}

TEST_F(WindowTest, FontDialogKeepsAColourItDoesNotOffer)
{
    TFormulData* doc = load(u"MAIN_1"_s, false);
    doc->SetOwnFontColor(true);
    // The colour is not touched in the dialog, so accepting it must return exactly the same value
    // and leave the document's own colour switched on. Only the strike-out, unchecked here, may
    // change, from 4 to 3.
    doc->SetFontColor(0x00FF00);
    doc->SetStrikeOut(4);
    TForm_FontDoc dialog;
    dialog.SetDocument(doc);
    auto* strike = dialog.findChild<QAbstractButton*>(u"c_StrikeOutDoc"_s);
    ASSERT_TRUE(strike->isChecked());
    strike->setChecked(false);
    dialog.BitBtn1Click();
    EXPECT_EQ(doc->FontColor(), 0x00FF00);
    EXPECT_TRUE(doc->OwnFontColor());
    EXPECT_EQ(doc->StrikeOut(), 3);
}

TEST_F(WindowTest, UpperCaseIsUndoable)
{
    TFormulData* doc = load(u"MAIN_1"_s, false);
    doc->SetUpperCase(false);
    frame().Controller().ClearUndo();
    // setChecked does not emit triggered, so the slot is called by hand after the check mark has
    // been set, in the order a real click would give.
    command(u"menu_UpperCase"_s)->setChecked(true);
    frame().menu_UpperCaseClick();
    EXPECT_TRUE(doc->UpperCase());
    frame().Controller().Undo();
    // The active document is asked again, so the check does not depend on Undo() keeping the same
    // object behind doc.
    EXPECT_FALSE(frame().ActiveDocument()->UpperCase());
}

}   // namespace

// With the defaults the start-up registers, texts typed into a field with a dictionary key
// are remembered: those longer than three characters.
TEST_F(WindowTest, TypedTextsAreRememberedUnderTheStartUpDefaults)
{
    RegisterDictParamsDefaults();
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    // The symbol list names the section of the dictionary in which the texts typed into this field
    // are remembered.
    doc->FindField(u"11"_s)->SetSymbolList(u"nazwisko_okna"_s);
    // "Abc" has exactly three characters and stays out, while "Kowalski" is remembered. Both
    // values reach the field itself, so it is only the dictionary that tells them apart.
    for (const QString& text : {u"Abc"_s, u"Kowalski"_s}) {
        frame().FieldBox()->setFocus();
        frame().FieldBox()->lineEdit()->setText(u"11"_s);
        QTest::keyClick(frame().FieldBox()->lineEdit(), Qt::Key_Return);
        TFormulEditor* editor = frame().ActiveEditManager()->Editor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor->Control(), text);
        QTest::keyClick(editor->Control(), Qt::Key_Tab);
        ASSERT_EQ(doc->FindField(u"11"_s)->GetValueText(), text);
    }
    TStringList names;
    AutoComplementDictionary().ReadSection(u"nazwisko_okna"_s, names);
    EXPECT_EQ(names.CommaText(), u"Kowalski"_s);
    // The dictionary is shared beyond this window, so the section is removed to keep the name out
    // of other tests.
    AutoComplementDictionary().EraseSection(u"nazwisko_okna"_s);
}

// Once a set is open the keyboard is in its page, and Tab enters the form at its first
// field (Shift+Tab at its last) instead of going round the tool bars.
TEST_F(WindowTest, AfterASetOpensTabStartsInTheFormsFirstField)
{
    showActive();
    load(u"MAIN_1"_s, false);
    // The focus arrives in the page some time after the load, so it is waited for. On failure the
    // message names the widget that holds it instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == frame().ActiveView(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    TFormulEditManager* manager = frame().ActiveEditManager();
    ASSERT_FALSE(manager->IsEditorVisible());
    // The keys go to the native window and not to a chosen widget, so Qt itself finds the receiver
    // and the Tab order is tested as a user meets it.
    QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
    ASSERT_TRUE(manager->IsEditorVisible());
    EXPECT_EQ(frame().CurrentField()->Symbol(), u"10"_s);
    QTest::keyClick(form->windowHandle(), '1');
    QTest::keyClick(form->windowHandle(), '2');
    // Escape closes the editor but does not discard the text: the typed "12" is stored as "12,00".
    // The focus returns to the page, so Shift+Tab can enter the form from its end, at field 20.
    QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(frame().ActiveDocument()->FindField(u"10"_s)->GetValueText(), u"12,00"_s);
    ASSERT_EQ(QApplication::focusWidget(), frame().ActiveView());
    QTest::keyClick(form->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(manager->IsEditorVisible());
    EXPECT_EQ(frame().CurrentField()->Symbol(), u"20"_s);
}
