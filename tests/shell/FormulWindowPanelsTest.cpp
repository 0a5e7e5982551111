// The document window's error panel, status bar, field lock and adder keys, as a
// user reaches them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSizeGrip>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "formengine/UErrorList.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "formengine/UScaler.h"
#include "formview/AdderGrid_Form.h"
#include "formview/UErrPanel.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulErrPanel.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UApliParams.h"
#include "docwindow/SelectMainData_Form.h"
#include "WindowTestFixture.h"
#include "../ModalStep.h"

using namespace Qt::StringLiterals;

namespace {

struct WindowPanelsTest : WindowTest {
    // Field 10 above 100 leaves a message on the document.
    void SetUp() override
    {
        WindowTest::SetUp();
        modules.Register(u"MAIN_1"_s, [](int FieldNo, int, TPITFormulCalc* Calc) {
            TFormulField* f = Calc->FindField(u"10"_s);
            if (FieldNo == 10 && f && f->GetValueText().remove(u' ').replace(u',', u'.').toDouble() > 100)
                Calc->FormulData()->Errors().Add(u"Kwota nie może przekraczać 100 zł"_s, 7);
        });
    }
    // Opens field Symbol of the active document and gives its editor the keys.
    QWidget* openField(const QString& Symbol)
    {
        TFormulEditManager* manager = frame().ActiveEditManager();
        if (!manager)
            return nullptr;
        manager->GoToField(Symbol, QString());
        if (!manager->IsEditorVisible())
            return nullptr;
        QWidget* control = manager->Editor()->Control();
        control->setFocus();
        return control;
    }
    // Replaces the amount of field 10 and leaves it with Tab.
    void typeAmount(const QString& Text)
    {
        QPointer<QWidget> control = openField(u"10"_s);
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_End);
        QTest::keyClick(control, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(control, Qt::Key_Delete);
        QTest::keyClicks(control, Text);
        // Tab may take the editor away with its control: no release to a dead one.
        QTest::keyPress(control, Qt::Key_Tab);
        if (control)
            QTest::keyRelease(control, Qt::Key_Tab);
    }
    // The command update that follows every change, without waiting for its timer.
    void waitForCommands()
    {
        QApplication::processEvents();
        frame().UpdateCommands();
    }
};

TEST_F(WindowPanelsTest, ErrorPanelComesWithRoomAndTheViewMenuSwitchesIt)
{
    showActive();
    load(u"MAIN_1"_s, false);
    TFormulErrPanel* panel = frame().ErrPanel();
    EXPECT_TRUE(panel->isHidden());

    typeAmount(u"150"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }));
    // Shown with the room it had by design, not squeezed to nothing by its splitter.
    EXPECT_GE(panel->height(), 90);
    EXPECT_GT(panel->ListBox()->height(), 40);
    EXPECT_GT(frame().ActiveView()->height(), panel->height());

    // A user who drags it larger gets that size back the next time it comes.
    auto* splitter = frame().findChild<QSplitter*>(u"Splitter1"_s);
    ASSERT_NE(splitter, nullptr);
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({total - 160, 160});
    Q_EMIT splitter->splitterMoved(total - 160, 1);
    panel->ListBox()->ClearErrors();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isHidden(); }));
    panel->RefreshErrors();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }));
    EXPECT_EQ(panel->height(), 160);

    // The View menu's switches act on the panel and show its state.
    QAction* info = command(u"m_InfoErr"_s);
    QAction* hidden = command(u"m_HiddenErr"_s);
    waitForCommands();
    EXPECT_TRUE(info->isChecked());
    EXPECT_TRUE(panel->GetShowInfo());
    EXPECT_FALSE(hidden->isChecked());
    info->trigger();
    EXPECT_FALSE(panel->GetShowInfo());
    hidden->trigger();
    EXPECT_TRUE(panel->GetShowHidden());
    // Switched on the panel's own buttons, the menu follows.
    panel->InfoButton()->click();
    waitForCommands();
    EXPECT_TRUE(panel->GetShowInfo());
    EXPECT_TRUE(info->isChecked());
    EXPECT_TRUE(hidden->isChecked());
}

// Ctrl+B and the View menu's item take the keyboard from the field being typed into the
// message list, bringing up the panel where it is hidden, with or without a message.
TEST_F(WindowPanelsTest, TheKeyAndTheViewMenuPutTheKeyboardIntoTheMessages)
{
    showActive();
    load(u"MAIN_1"_s, false);
    TFormulErrPanel* panel = frame().ErrPanel();
    TErrListBox* list = panel->ListBox();
    const struct {
        bool ByKey;
        QString Amount;
        int Messages;
    } runs[] = {{true, u"50"_s, 0}, {false, u"150"_s, 1}, {true, u"150"_s, 1}};
    for (const auto& r : runs) {
        SCOPED_TRACE((r.ByKey ? "Ctrl+B " : "menu ") + r.Amount.toStdString());
        typeAmount(r.Amount);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == r.Messages && panel->isVisible() == (r.Messages > 0); }));
        // Hidden, as the wizard leaves it.
        panel->hide();
        QWidget* editor = openField(u"10"_s);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), editor);
        if (r.ByKey)
            QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
        else
            command(u"m_GoToErr"_s)->trigger();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_GT(list->height(), 0);
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(list->currentRow(), r.Messages > 0 ? 0 : -1);
    }
}

TEST_F(WindowPanelsTest, FieldTypedNextStaysInViewWhenThePanelOpensUnderIt)
{
    // A low window: the panel takes a good part of the view's height.
    form->resize(900, 450);
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    TFormulField* next = doc->FindField(u"11"_s);
    next->AddHintLine(u"Imię podatnika"_s, u"001"_s, true, QString());
    frame().SetFieldsHints(true);
    TFormulScrollBox* view = frame().ActiveView();
    QPointer<QWidget> control = openField(u"10"_s);
    ASSERT_NE(control, nullptr);
    // Field 11, typed next, just above the view's lower edge: the panel will cover it.
    TFormulPanel* page = view->FindPanelByPage(1);
    ASSERT_NE(page, nullptr);
    QRect r;
    ASSERT_TRUE(page->GetElementRect(next->SourceElement(), r));
    view->SetVertPosition(view->VertPosition() + page->Top() + r.bottom() - (view->viewport()->height() - 20));
    ASSERT_TRUE(view->viewport()->rect().contains(control->geometry()));
    QTest::keyClicks(control, u"150"_s);
    QTest::keyPress(control, Qt::Key_Tab);
    if (control)
        QTest::keyRelease(control, Qt::Key_Tab);
    TFormulEditManager* manager = frame().ActiveEditManager();
    ASSERT_EQ(manager->GetEditedField(), next);
    const int before = view->viewport()->height();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().ErrPanel()->isVisible(); }));
    ASSERT_LT(view->viewport()->height(), before - 40);

    QWidget* editor = manager->Editor()->Control();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->viewport()->rect().contains(editor->geometry()); }))
        << editor->geometry().bottom() << " " << view->viewport()->height();
    // Its balloon stands in the view beside it, not over the panel.
    QLabel* balloon = frame().FieldBalloon();
    ASSERT_TRUE(QTest::qWaitFor([&] { return balloon->isVisible(); }));
    const QRect seen(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
    EXPECT_TRUE(seen.contains(QRect(balloon->mapToGlobal(QPoint(0, 0)), balloon->size())));
}

TEST_F(WindowPanelsTest, ErrorPanelBelowTheScreenMovesTheWindowUp)
{
    showActive();
    load(u"MAIN_1"_s, false);
    const QRect work = form->screen()->availableGeometry();
    // The window's lower part, where the panel comes, hangs below the work area.
    form->resize(600, 400);
    const int top = work.top() + work.height() - 250;
    form->move(work.left() + 10, top);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry().top() == top && form->height() == 400; }));
    typeAmount(u"150"_s);
    TFormulErrPanel* panel = frame().ErrPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }));
    auto middle = [&] { return panel->mapToGlobal(QPoint(panel->width() / 2, panel->height() / 2)).y(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return middle() <= work.top() + work.height(); }))
        << middle() << " " << form->frameGeometry().top();
    EXPECT_LT(form->frameGeometry().top(), top);
    EXPECT_GE(form->frameGeometry().top(), work.top());
    EXPECT_EQ(form->height(), 400);
}

TEST_F(WindowPanelsTest, StatusBarFollowsTheActiveDocumentPastHints)
{
    showActive();
    TFormulData* main = load(u"MAIN_1"_s, false);
    TFormulData* att = load(u"ZAL_1"_s);
    ASSERT_TRUE(main && att);
    ASSERT_EQ(frame().ActiveDocument(), main);
    EXPECT_EQ(frame().StatusBarText(), main->GetDescription(true));

    frame().SelectNextTab(true);
    ASSERT_EQ(frame().ActiveDocument(), att);
    EXPECT_EQ(frame().StatusBarText(), att->GetDescription(true));

    // A menu's hint passes over the text and leaves it.
    QStatusBar* bar = frame().StatusBar();
    bar->showMessage(u"Ukrywa pasek na dole okna"_s);
    bar->clearMessage();
    auto* label = bar->findChild<QWidget*>(u"StatusText"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(frame().StatusBarText(), att->GetDescription(true));

    // A caption given to the document shows after the next pass.
    frame().SelectNextTab(true);
    main->SetVariable(u"UserCaption"_s, u"Moje zeznanie"_s);
    typeAmount(u"20"_s);
    EXPECT_EQ(frame().StatusBarText(), main->GetDescription(true));
    EXPECT_TRUE(frame().StatusBarText().contains(u"Moje zeznanie"_s)) << qPrintable(frame().StatusBarText());
}

TEST_F(WindowPanelsTest, TheWindowsCornerHoldsOneSizeGripWithTheStatusBarShownOrHidden)
{
    showActive();
    auto shownGrips = [&] {
        QList<QSizeGrip*> shown;
        for (QSizeGrip* grip : form->findChildren<QSizeGrip*>())
            if (grip->isVisible())
                shown << grip;
        return shown;
    };
    auto atTheCorner = [&](QSizeGrip* Grip) {
        const QPoint corner = Grip->mapTo(form, Grip->rect().bottomRight());
        return (corner - form->rect().bottomRight()).manhattanLength() <= 2;
    };
    // The status bar's grip.
    ASSERT_EQ(shownGrips().size(), 1);
    EXPECT_EQ(shownGrips().value(0)->parentWidget(), frame().StatusBar());
    EXPECT_TRUE(atTheCorner(shownGrips().value(0)));

    // Without the bar the window keeps a grip of its own in the corner.
    command(u"m_HideStatusbar"_s)->trigger();
    ASSERT_TRUE(frame().StatusBar()->isHidden());
    ASSERT_EQ(shownGrips().size(), 1);
    EXPECT_EQ(shownGrips().value(0)->parentWidget(), form.data());
    EXPECT_TRUE(atTheCorner(shownGrips().value(0)));

    command(u"m_HideStatusbar"_s)->trigger();
    ASSERT_TRUE(frame().StatusBar()->isVisible());
    ASSERT_EQ(shownGrips().size(), 1);
    EXPECT_EQ(shownGrips().value(0)->parentWidget(), frame().StatusBar());
}

TEST_F(WindowPanelsTest, LockCommandAndButtonLockAndUnlockTheEditedField)
{
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    TFormulField* field = doc->FindField(u"10"_s);
    QWidget* control = openField(u"10"_s);
    ASSERT_NE(control, nullptr);
    QTest::keyClicks(control, u"70"_s);
    waitForCommands();
    QAction* lock = command(u"menu_SetNoCalc"_s);
    auto* button = frame().findChild<QToolButton*>(u"btn_lock"_s);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(lock->isEnabled());
    EXPECT_TRUE(button->isEnabled());

    // From the menu: what was typed is kept and the field locked.
    lock->trigger();
    EXPECT_TRUE(field->CalcBlocked());
    EXPECT_EQ(field->GetValueText(), u"70,00"_s);
    EXPECT_TRUE(frame().ActiveEditManager()->Editor()->ReadOnly());
    const int entries = frame().Controller().UndoCount();
    EXPECT_EQ(TFormulWindowController::UndoLabelOf(frame().Controller().UndoEntry(entries - 1)),
              u"Zablokuj obliczanie pola "_s + field->GetNumberText());
    waitForCommands();
    EXPECT_TRUE(lock->isChecked());
    EXPECT_EQ(lock->text(), u"Odblokuj obliczanie pola"_s);

    // The tool button unlocks it again, with the mouse, and the editor stays open.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(field->CalcBlocked());
    EXPECT_FALSE(frame().ActiveEditManager()->Editor()->ReadOnly());
    EXPECT_TRUE(frame().ActiveEditManager()->IsEditorVisible());
    waitForCommands();
    EXPECT_FALSE(lock->isChecked());
    EXPECT_EQ(lock->text(), u"Zablokuj obliczanie pola"_s);
}

TEST_F(WindowPanelsTest, CtrlAInAnAmountEditorOpensTheAdderAndTheButtonToo)
{
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    QWidget* control = openField(u"10"_s);
    ASSERT_NE(control, nullptr);
    waitForCommands();
    ASSERT_TRUE(command(u"menu_OpenAdder"_s)->isEnabled());

    int opened = 0;
    OnModal<TForm_AdderGrid>([&opened](TForm_AdderGrid* adder) {
        ++opened;
        adder->SetRow(1, u"pierwsza"_s, u"30"_s);
        adder->SetRow(2, u"druga"_s, u"12,5"_s);
        adder->OKBtnClick();
    });
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(doc->FindField(u"10"_s)->GetValueText(), u"42,50"_s);

    // The tool button opens it as well, from the mouse.
    auto* button = frame().findChild<QToolButton*>(u"btn_adder"_s);
    ASSERT_NE(button, nullptr);
    waitForCommands();
    ASSERT_TRUE(button->isEnabled());
    OnModal<TForm_AdderGrid>([&opened](TForm_AdderGrid* adder) {
        ++opened;
        adder->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, 2);
}

TEST_F(WindowPanelsTest, FreeScaleReadsAsAQuestionUntilAViewStandsAtIt)
{
    ApliParams()->SetParam(u"UserScale"_s, 40);
    frame().FillScaleList();
    QComboBox* scale = frame().ScaleBox();
    EXPECT_EQ(scale->itemText(0), u"Dopasuj"_s);
    EXPECT_EQ(scale->itemText(1), u"Dowolna"_s);
    EXPECT_EQ(scale->findText(u"40,0 %"_s), -1);
}

TEST_F(WindowPanelsTest, AttachDialogIsTitledByItsCommand)
{
    TForm_SelectMainData dialog;
    EXPECT_EQ(dialog.windowTitle(), u"Załącz do głównego"_s);
}

// Over a position's box the balloon would hide its number and caption, and those of the
// position to its right, typed next, or the value of the position above, typed just before.
TEST_F(WindowPanelsTest, FieldBalloonLeavesTheBoxOfTheFieldAndOfTheNextOneFree)
{
    showActive();
    ASSERT_FALSE(WriteDefinition(defs.path(), u"CELLS_1"_s).isEmpty());
    TFormulData* doc = load(u"CELLS_1"_s, false);
    ASSERT_NE(doc, nullptr);
    doc->FindField(u"10"_s)->AddHintLine(u"Nazwisko podatnika"_s, u"001"_s, true, QString());
    frame().SetFieldsHints(true);
    TFormulScrollBox* view = frame().ActiveView();
    view->SetScale(100);
    TFormulEditManager* manager = frame().ActiveEditManager();
    manager->GoToField(u"10"_s, QString());
    ASSERT_TRUE(manager->IsEditorVisible());
    QLabel* balloon = frame().FieldBalloon();
    ASSERT_TRUE(QTest::qWaitFor([&] { return balloon->isVisible(); }));
    const QRect shown(balloon->mapToGlobal(QPoint(0, 0)), balloon->size());
    TFormulPanel* page = view->FindPanelByPage(1);
    ASSERT_NE(page, nullptr);
    // Boxes in the definition's units, as the view shows them.
    const auto onView = [&](QRect Units) {
        return page->GetScaler()->UnitsToDeviceRect(Units, true).translated(page->Left(), page->Top());
    };
    const QRect box10(QPoint(100, 600), QPoint(900, 800));
    for (const QRect& box : {box10, QRect(QPoint(900, 600), QPoint(1700, 800))}) {
        const QRect cell = onView(box);
        const QRect onScreen(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
        EXPECT_FALSE(onScreen.intersects(shown)) << box.left();
    }
    // It is not pushed away by the section around both: it stays next to the field.
    const int bottom = view->viewport()->mapFromGlobal(shown.bottomLeft()).y();
    EXPECT_LT(bottom, onView(box10).top());
    EXPECT_GT(bottom, onView(QRect(QPoint(60, 500), QPoint(2040, 1700))).top());

    // Going down to the position under it, the value just typed in the one above stays in sight.
    doc->FindField(u"12"_s)->AddHintLine(u"Nazwisko rodowe"_s, u"001"_s, true, QString());
    manager->GoToField(u"12"_s, QString());
    ASSERT_TRUE(manager->IsEditorVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return balloon->isVisible() && balloon->text().contains(u"rodowe"_s); }));
    const QRect under(balloon->mapToGlobal(QPoint(0, 0)), balloon->size());
    for (const QRect& box : {box10, QRect(QPoint(100, 800), QPoint(900, 1000))}) {
        const QRect cell = onView(box);
        EXPECT_FALSE(QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size()).intersects(under)) << box.top();
    }
}

TEST(FieldBalloon, StaysInsideTheWindowAndOffTheField)
{
    const QRect area(0, 0, 1000, 700);
    const QSize size(300, 80);
    struct Case {
        QPoint corner;
        QPoint expected;
    };
    const Case cases[] = {
        {{400, 300}, {400, 220}},   // room above and to the right
        {{900, 300}, {700, 220}},   // would pass the right edge
        {{400, 30}, {400, 50}},     // no room above: under the control (20 high)
        {{990, 690}, {700, 610}},   // bottom right corner
        {{-50, 300}, {0, 220}},     // left of the screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitBalloon(c.corner, 20, size, area), c.expected) << c.corner.x() << ',' << c.corner.y();
    EXPECT_EQ(FitBalloon({400, 30}, 20, size, QRect()), QPoint(400, -50));
    // A control too tall for room above or below: the balloon goes to the larger side and
    // never over the control.
    EXPECT_EQ(FitBalloon({400, 50}, 620, size, area), QPoint(400, -30));
    EXPECT_EQ(FitBalloon({400, 30}, 620, size, area), QPoint(400, 650));
}

// Over the row above the balloon hid the values typed there: it goes where it covers no
// value, the nearest such place round what it must leave free, else where it covers least.
TEST(FieldBalloon, StandsOffTheValuesShownAround)
{
    const QRect area(0, 0, 1000, 700);
    const QSize size(100, 40);
    const QRect keep(300, 300, 200, 30);   // the field and the one typed next
    const QPoint corner(400, 300);         // the control's top right corner
    const QRect above(300, 270, 400, 20), below(0, 340, 1000, 20);
    const struct {
        const char* what;
        QList<QRect> values;
        QRect area;
        QPoint expected;
    } cases[] = {
        {"nothing around: above, as the balloon points", {}, area, {400, 260}},
        {"a value right above: below", {above}, area, {400, 330}},
        {"values above and below: beside, to the right", {above, below}, area, {500, 300}},
        {"no room below: above, clear of the value", {QRect(300, 270, 200, 20)}, QRect(0, 0, 1000, 340), {500, 260}},
        {"every place covers: the least, off the field", {QRect(0, 0, 1000, 300), QRect(0, 330, 1000, 370)},
         area, {500, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceBalloon(corner, keep, size, c.area, c.values), c.expected) << c.what;
}

} // namespace
