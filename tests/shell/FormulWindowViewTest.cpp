/*
 * Drives a document window as a user would, through menu commands, mouse clicks and keys, and
 * checks its thumbnails, page numbers, field box, command pictures, zoom and display settings.
 * Apart from the display settings test, each test shows the window and loads a definition before
 * it acts, since the frame's active view, document and edit manager are used from then on. What
 * the window remembers goes through the parameters behind ApliParams(), so the tests read stored
 * values there, or set them before a new window is built. Results that may come through the event
 * loop are waited for with qWaitFor or processEvents before they are checked.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QMenu>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulScrollBox.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulPanel.h"
#include "foundation/UApliParams.h"
#include "foundation/controls/UAutoComplement.h"
#include "foundation/controls/UControlBarManager.h"
#include "foundation/controls/UQORToolBar.h"
#include "docwindow/UCommandImages.h"
#include "WindowSteps.h"
#include "WindowTestFixture.h"

namespace {

// Adds to the window fixture what the thumbnail tests share: reading stored parameters as text and
// finding the window the thumbnails stand in.
struct WindowViewTest : WindowTest {
    QString stored(const QString& Key) { return ApliParams()->GetParam(Key).toString(); }
    // Null while the thumbnails have no window of their own. The tests ask again after each move
    // or rebuild instead of keeping the pointer, as the window may be another one by then.
    TForm_UniversalForm* iconsForm() { return frame().IconsWindow() ? frame().IconsWindow()->Form() : nullptr; }
    // Clicks the thumbnail of page 3 and expects the document view to go there, so the loaded
    // definition needs at least three pages. An ASSERT that fails here leaves only this helper;
    // the calling test goes on.
    void expectThumbnailsWork()
    {
        frame().UpdateThumbnails();
        TFormulScrollBox* icons = frame().IconWindow();
        ASSERT_EQ(icons->FormulData(), frame().ActiveDocument());
        TFormulPanel* third = icons->FindPanelByPage(3);
        ASSERT_NE(third, nullptr);
        // The thumbnail has to be scrolled into sight first, because the click goes to the centre
        // of its bounds in viewport coordinates.
        icons->ScrollToPage(3);
        // The document view is put on page 1 last, so that ending on page 3 can come only from the
        // click.
        frame().ActiveView()->ScrollToPage(1);
        QTest::mouseClick(icons->viewport(), Qt::LeftButton, Qt::NoModifier, third->BoundsRect().center());
        EXPECT_EQ(frame().ActiveView()->GetCurrentPage(), 3);
    }
};

// Counts the keys that reach a widget.
struct KeyCounter : QObject {
    // Counts Key_Return only; Enter on the numeric keypad is Key_Enter and is not counted.
    int returns = 0;
    // Returning false passes every event on, so watching a widget does not change what it does
    // with its keys.
    bool eventFilter(QObject*, QEvent* Event) override
    {
        // The type is tested first because the cast to QKeyEvent holds only for key events.
        if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Return)
            ++returns;
        return false;
    }
};

TEST_F(WindowViewTest, ThumbnailsMoveIntoAWindowAndBackKeepingWhereItStood)
{
    showActive();
    load(u"MAIN_1"_s, false);
    frame().ShowIcons(true);
    frame().SetIconsInWindow(true);
    ASSERT_TRUE(frame().IconsInWindow());
    TForm_UniversalForm* window = iconsForm();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frame().IconWindow()->window(), window);
    EXPECT_EQ(window->windowTitle(), u"Miniaturki - "_s + form->windowTitle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));
    EXPECT_TRUE(frame().IconsVisible());
    EXPECT_TRUE(command(u"m_ToWindow"_s)->isChecked());
    expectThumbnailsWork();

    window->move(40, 50);
    window->resize(150, 380);
    // The position is read back after the move, as the window system may place the window
    // elsewhere than asked. If it stands at 40, 50, the stored text must be
    // "FL=40,FT=50,FW=150,FH=380".
    const QPoint at = window->pos();
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame().IconsInWindow(); }));
    EXPECT_EQ(stored(u"IconsForm"_s), u"FL=%1,FT=%2,FW=150,FH=380"_s.arg(at.x()).arg(at.y()));
    EXPECT_EQ(frame().IconWindow()->window(), form.data());
    EXPECT_FALSE(command(u"m_ToWindow"_s)->isChecked());
    EXPECT_TRUE(frame().IconsVisible());
    EXPECT_FALSE(ApliParams()->GetParam(u"IconsInForm"_s).toBool());
    expectThumbnailsWork();

    // The next window stands where the last one was left.
    command(u"m_ToWindow"_s)->trigger();
    ASSERT_NE(iconsForm(), nullptr);
    EXPECT_EQ(iconsForm()->size(), QSize(150, 380));
    EXPECT_TRUE(ApliParams()->GetParam(u"IconsInForm"_s).toBool());
    // The same command switches both ways: the first trigger opened the window, this one brings
    // the thumbnails back and stores false.
    command(u"m_ToWindow"_s)->trigger();
    EXPECT_FALSE(frame().IconsInWindow());
    EXPECT_EQ(frame().IconWindow()->window(), form.data());
    EXPECT_FALSE(ApliParams()->GetParam(u"IconsInForm"_s).toBool());
}

TEST_F(WindowViewTest, PagesAndThumbnailsCarryTheirNumbers)
{
    showActive();
    load(u"MAIN_1"_s, false);
    frame().ShowIcons(true);
    frame().UpdateThumbnails();
    for (TFormulScrollBox* view : {frame().ActiveView(), frame().IconWindow()}) {
        ASSERT_NE(view, nullptr);
        // Both views must have exactly four panels, because the loop below expects the labels
        // "Strona 1 / 4" to "Strona 4 / 4".
        ASSERT_EQ(view->PanelCount(), 4) << view->objectName().toStdString();
        for (int i = 0; i < 4; ++i) {
            QLabel* label = view->PageLabel(i);
            ASSERT_NE(label, nullptr) << view->objectName().toStdString();
            EXPECT_EQ(label->text(), u"Strona %1 / 4"_s.arg(i + 1));
            EXPECT_TRUE(label->isVisibleTo(view));
            // A pixel near the corner shows the label's background, away from its text.
            EXPECT_EQ(label->grab().toImage().pixelColor(1, 1), QColor(Qt::yellow));
            // Whole, just above its page.
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            EXPECT_EQ(label->height(), label->sizeHint().height());
            // QRect::bottom() is top + height - 1, so one free row remains between label and page:
            // a label at 0 with height 20 has bottom 19, and its page starts at 21.
            EXPECT_EQ(label->geometry().bottom() + 2, view->GetPanel(i)->Top());
        }
    }
    // The first page's number is in sight at the top of the view.
    EXPECT_GE(frame().ActiveView()->PageLabel(0)->y(), 0);
}

TEST_F(WindowViewTest, PopUpMenusFollowTheModeAndTurnTheWindow)
{
    showActive();
    load(u"MAIN_1"_s, false);
    frame().ShowIcons(true);
    ASSERT_EQ(frame().IconsPopupMenu()->objectName(), u"PopupIconMenu"_s);

    command(u"pmIcon_Top"_s)->trigger();
    // Position 2 is the top one. It carries over into the thumbnail window as landscape, checked
    // below, while portrait gives position 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().IconsPos() == 2; }));
    EXPECT_TRUE(command(u"m_IconTop"_s)->isChecked());
    EXPECT_EQ(stored(u"IconsPos"_s), u"2"_s);

    command(u"pm_ToWindow"_s)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().IconsInWindow(); }));
    EXPECT_EQ(frame().IconsPopupMenu()->objectName(), u"PopupIconWindowMenu"_s);
    EXPECT_TRUE(command(u"pm_Landscape"_s)->isChecked());
    command(u"pm_Portrait"_s)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().IconsPos() == 1; }));
    ASSERT_NE(iconsForm(), nullptr);
    EXPECT_GE(iconsForm()->height(), iconsForm()->width());

    command(u"pm_IconsHide1"_s)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame().IconsVisible(); }));
    EXPECT_FALSE(ApliParams()->GetParam(u"IconsVisible"_s).toBool());

    // Hidden in their window, the thumbnails stay hidden when they come back.
    command(u"m_ToWindow"_s)->trigger();
    EXPECT_FALSE(frame().IconsInWindow());
    EXPECT_FALSE(frame().IconsVisible());

    // Unlike m_ToWindow above, which left hidden thumbnails hidden on their way back, moving them
    // out into a window shows them again.
    command(u"pm_ToWindow"_s)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().IconsInWindow(); }));
    EXPECT_TRUE(frame().IconsVisible());
    command(u"pm_IconsInFormul"_s)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame().IconsInWindow(); }));
    EXPECT_TRUE(frame().IconsVisible());
    EXPECT_EQ(frame().IconsPopupMenu()->objectName(), u"PopupIconMenu"_s);
}

TEST_F(WindowViewTest, AClosingDocumentWindowKeepsTheThumbnailWindowForTheNextOne)
{
    showActive();
    load(u"MAIN_1"_s, false);
    frame().ShowIcons(true);
    frame().SetIconsInWindow(true);
    // The thumbnails were moved by a direct call, so the parameter the next document window starts
    // from is set here explicitly.
    ApliParams()->SetParam(u"IconsInForm"_s, true);
    ASSERT_NE(iconsForm(), nullptr);
    iconsForm()->resize(160, 300);
    // The window is deleted without a close() before it, so the thumbnail window's size has to be
    // stored during destruction.
    delete form.data();
    // Only the end of the text is compared, since this test gives the window a size but no
    // position.
    EXPECT_TRUE(stored(u"IconsForm"_s).endsWith(u",FW=160,FH=300"_s));
    EXPECT_TRUE(ApliParams()->GetParam(u"IconsInForm"_s).toBool());

    // The new window takes the old one's place in the fixture, so the frame and the thumbnail
    // window are looked up afresh below. No document is loaded: the stored parameters alone must
    // bring the thumbnail window back.
    form = new TForm_FormWindow;
    form->show();
    ASSERT_TRUE(frame().IconsInWindow());
    ASSERT_NE(iconsForm(), nullptr);
    EXPECT_EQ(iconsForm()->size(), QSize(160, 300));
}

TEST_F(WindowViewTest, FieldBoxOpensItsListOnlyFromTheKeyboardAndEnterOpensTheField)
{
    showActive();
    load(u"MAIN_1"_s, false);
    QComboBox* fields = frame().FieldBox();
    frame().ActiveView()->setFocus();

    QTest::mouseClick(fields->lineEdit(), Qt::LeftButton);
    // Lets a list that was only queued to open appear; without this the check that it stays closed
    // could pass too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fields->hasFocus());
    EXPECT_FALSE(fields->view()->isVisible());

    frame().ActiveView()->setFocus();
    // The focus reason is what tells this arrival from the click above: Tab opens the list, the
    // mouse does not.
    fields->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fields->view()->isVisible(); }));
    fields->hidePopup();

    KeyCounter counter;
    // A key press the box leaves unhandled would travel up to the form. A count of zero below
    // shows that Enter is used up by the box.
    form->installEventFilter(&counter);
    fields->setFocus();
    fields->lineEdit()->setText(u"20"_s);
    QTest::keyClick(fields->lineEdit(), Qt::Key_Return);
    TFormulEditManager* manager = frame().ActiveEditManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->IsEditorVisible());
    EXPECT_EQ(manager->GetEditedField(), frame().ActiveDocument()->FindField(u"20"_s));
    EXPECT_EQ(counter.returns, 0);
    EXPECT_FALSE(fields->view()->isVisible());
}

TEST_F(WindowViewTest, FieldBoxReachesEveryPositionByItsPrintedNumberFromTheFirstAltO)
{
    showActive();
    ASSERT_NE(frame().Controller().LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, false, true, true), nullptr);
    QComboBox* fields = frame().FieldBox();
    QStringList items;
    for (int i = 0; i < fields->count(); ++i)
        items << fields->itemText(i);
    EXPECT_FALSE(items.join(u' ').contains(u'\\')) << items.join(u' ').toStdString();
    // A switch is one entry, in number order.
    for (const QString& position : {u"6"_s, u"8"_s})
        EXPECT_EQ(items.count(position), 1) << position.toStdString();
    // An absent "60" fails here too: indexOf gives -1 for it, which is below any index of "6".
    EXPECT_LT(items.indexOf(u"6"_s), items.indexOf(u"60"_s));

    // Each time from the view, as a person reaches for the box; the first Alt+O counts.
    const struct {
        QString typed;
        QString symbol;
    } cases[] = {{u"35"_s, u"35"_s}, {u"6"_s, u"6"_s}, {u"8"_s, u"8"_s}, {u"60"_s, u"60"_s}, {u"35"_s, u"35"_s}};
    for (const auto& c : cases) {
        frame().ActiveView()->setFocus();
        QCoreApplication::processEvents();
        PressKey(Qt::Key_O, Qt::AltModifier);
        QCoreApplication::processEvents();
        TypeKeys(c.typed);
        PressKey(Qt::Key_Return);
        QCoreApplication::processEvents();
        TFormulEditManager* manager = frame().ActiveEditManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->IsEditorVisible()) << c.typed.toStdString();
        ASSERT_NE(manager->GetEditedField(), nullptr);
        EXPECT_EQ(manager->GetEditedField()->Symbol(), c.symbol) << c.typed.toStdString();
        EXPECT_FALSE(fields->view()->isVisible());
    }

    // A number the list lacks (an office position) is not completed into another one.
    frame().ActiveView()->setFocus();
    PressKey(Qt::Key_O, Qt::AltModifier);
    TypeKeys(u"3"_s);
    // The list does hold entries that begin with 3, such as 35, so completion would have something
    // to offer; the text must stay as typed.
    EXPECT_EQ(fields->currentText(), u"3"_s);
    PressKey(Qt::Key_Return);
    // The last round of the loop left field 35 open, so this also needs that editor to be gone.
    EXPECT_FALSE(frame().ActiveEditManager()->IsEditorVisible());
    frame().ActiveView()->setFocus();
    PressKey(Qt::Key_O, Qt::AltModifier);
    TypeKeys(u"35"_s);
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(frame().ActiveEditManager()->IsEditorVisible());

    // The amount typed next goes into the field the box opened.
    TypeKeys(u"1234"_s);
    PressKey(Qt::Key_Tab);
    // Spaces are taken out before comparing, so grouped digits such as "1 234,00" match as
    // "1234,00".
    EXPECT_EQ(frame().ActiveDocument()->FindField(u"35"_s)->GetValueText().remove(u' '), u"1234,00"_s);
}

// After a click into the field box typing shows the list under it, while the keys go on
// into the box: Enter and a paste as before, and the field Enter opens takes the next keys.
TEST_F(WindowViewTest, TypingIntoTheFieldBoxAfterAClickShowsItsListAndKeepsTheKeys)
{
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    QComboBox* fields = frame().FieldBox();
    frame().ActiveView()->setFocus();
    QTest::mouseClick(fields->lineEdit(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_FALSE(fields->view()->isVisible());

    PressKey(Qt::Key_2);
    // Looked up only after the first key, since the list need not exist before something is typed.
    QListView* list = frame().findChild<QListView*>(u"l_FieldsTyping"_s);
    ASSERT_NE(list, nullptr) << "no list shown";
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    EXPECT_TRUE(fields->isAncestorOf(QApplication::focusWidget()));
    // A popup window would take the keys to itself. The list must therefore not be one, or the
    // next digit would miss the box.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    PressKey(Qt::Key_0);
    EXPECT_EQ(fields->currentText(), u"20"_s);
    EXPECT_EQ(list->currentIndex().data().toString(), u"20"_s);

    QGuiApplication::clipboard()->setText(u"10"_s);
    // Selecting all makes the paste replace "20"; otherwise the two numbers would run together.
    PressKey(Qt::Key_A, Qt::ControlModifier);
    PressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(fields->currentText(), u"10"_s);
    PressKey(Qt::Key_Return);
    QCoreApplication::processEvents();
    TFormulEditManager* manager = frame().ActiveEditManager();
    ASSERT_TRUE(manager->IsEditorVisible());
    EXPECT_EQ(manager->GetEditedField(), doc->FindField(u"10"_s));
    EXPECT_FALSE(list->isVisible());
    TypeKeys(u"12"_s);
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(doc->FindField(u"10"_s)->GetValueText().remove(u' '), u"12,00"_s);

    // A click on an entry of the list opens that field.
    ASSERT_NE(manager->GetEditedField(), doc->FindField(u"20"_s));
    QTest::mouseClick(fields->lineEdit(), Qt::LeftButton);
    // The key must replace the text left in the box, not be added to it, for "2" to lead to the
    // entry "20".
    fields->lineEdit()->selectAll();
    PressKey(Qt::Key_2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    const QModelIndex twenty = list->currentIndex();
    ASSERT_EQ(twenty.data().toString(), u"20"_s);
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(twenty).center());
    EXPECT_FALSE(list->isVisible());
    ASSERT_TRUE(manager->IsEditorVisible());
    EXPECT_EQ(manager->GetEditedField(), doc->FindField(u"20"_s));
}

TEST_F(WindowViewTest, AltLetterReachesABoxOnAFloatingToolBar)
{
    showActive();
    load(u"MAIN_1"_s, false);
    QComboBox* fields = frame().FieldBox();
    frame().ControlBarManager()->FloatToolBar(frame().findChild<QWidget*>(u"tb_GoToField"_s));
    // Floating puts the box into another top-level window, so the Alt key pressed in the document
    // window has to reach across windows.
    ASSERT_NE(fields->window(), form.data());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fields->window()->isVisible(); }));
    // The new window took the focus first; the key is pressed in the document window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fields->window()));
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    frame().ActiveView()->setFocus();

    QTest::keyClick(frame().ActiveView(), Qt::Key_O, Qt::AltModifier);
    // Asks the floating window for its own focus widget, which it keeps whether or not it is the
    // active window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fields->window()->focusWidget() == fields; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fields->view()->isVisible(); }));
    fields->hidePopup();
}

TEST_F(WindowViewTest, LockAndNoteCommandsShowTheStateInTheirPictures)
{
    showActive();
    TFormulData* doc = load(u"MAIN_1"_s, false);
    frame().FieldBox()->setFocus();
    frame().FieldBox()->lineEdit()->setText(u"10"_s);
    QTest::keyClick(frame().FieldBox()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(frame().ActiveEditManager()->IsEditorVisible());
    QAction* lock = command(u"menu_SetNoCalc"_s);
    QAction* note = command(u"menu_Notes"_s);
    frame().UpdateCommands();
    // Icons have no comparison of their own, so their cache keys are compared. These match only if
    // CommandImage() hands out the same shared icon for a number each time.
    EXPECT_EQ(lock->icon().cacheKey(), CommandImage(5).cacheKey());
    EXPECT_EQ(note->icon().cacheKey(), CommandImage(11).cacheKey());

    // The state is changed directly on the document, past the commands, so the pictures are
    // compared only after UpdateCommands().
    doc->FindField(u"10"_s)->SetCalcBlocked(true);
    doc->SetNote(u"do sprawdzenia"_s);
    frame().UpdateCommands();
    EXPECT_EQ(lock->icon().cacheKey(), CommandImage(6).cacheKey());
    EXPECT_EQ(note->icon().cacheKey(), CommandImage(12).cacheKey());
    for (int i : {5, 6, 7, 10, 11, 12})
        EXPECT_FALSE(CommandImage(i).isNull()) << i;
}

TEST_F(WindowViewTest, ZoomStepsKeepTheFieldBeingTypedInSight)
{
    showActive();
    load(u"MAIN_1"_s, false);
    TFormulScrollBox* view = frame().ActiveView();
    view->SetScale(200);
    TFormulEditManager* manager = frame().ActiveEditManager();
    ASSERT_NE(manager, nullptr);
    manager->GoToField(u"10"_s, QString());
    ASSERT_TRUE(manager->IsEditorVisible());
    QWidget* control = manager->Editor()->Control();
    // The field just inside the view's right edge.
    const QRect seen = view->viewport()->rect();
    // Scrolls until the control's right edge is 15 pixels inside the view. In a view 800 wide,
    // seen.right() is 799 and the goal 784; a control ending at 600 changes the position by -184,
    // which moves it right by 184.
    view->SetHorzPosition(view->HorzPosition() + control->geometry().right() - (seen.right() - 15));
    // The scroll range may not allow the position asked for, so the starting point is checked
    // before zooming.
    ASSERT_TRUE(seen.contains(control->geometry()));
    QApplication::processEvents();
    frame().UpdateCommands();
    // Each step changes the scale by 15: from 200 to 215, to 230, and back to 215.
    for (const auto& [name, scale] : {std::pair{u"m_ZoomIn"_s, 215.0}, {u"m_ZoomIn"_s, 230.0}, {u"m_ZoomOut"_s, 215.0}}) {
        command(name)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(view->Scale(), scale);
        ASSERT_TRUE(manager->IsEditorVisible());
        // A field wider or taller than the view shows its top left corner.
        const QRect box = manager->Editor()->Control()->geometry();
        const QRect view_ = view->viewport()->rect();
        // The size is cut to that of the view: a box of 900 by 30 in a view of 800 by 600 leaves
        // 800 by 30 to be seen, starting at its top left corner.
        const QRect wanted(box.topLeft(), box.size().boundedTo(view_.size()));
        EXPECT_TRUE(view_.contains(wanted)) << name.toStdString() << " " << box.left() << ".." << box.right();
    }
}

TEST_F(WindowViewTest, NewWindowTakesTheDisplaySettings)
{
    struct Cases {
        QString aspect;
        double expected;
    };
    // A stored 80 is taken as it is, while "0" and "-5" are no usable ratio and must give 100.
    for (const Cases& c : {Cases{u"80"_s, 80}, Cases{u"0"_s, 100}, Cases{u"-5"_s, 100}}) {
        ApliParams()->SetParam(u"AspectRatio"_s, c.aspect);
        // Both switches hang on the case, in opposite ways: 80 goes with strikeout on and the
        // dictionary off, the others the reverse. Each is thus seen in both states.
        ApliParams()->SetParam(u"StrikeoutNoScreen"_s, c.expected == 80);
        ApliParams()->SetParam(u"AutoDict"_s, c.expected != 80);
        // Built only after the parameters are set, because the constructor is what must take them
        // over into the globals checked below.
        TForm_FormWindow window;
        EXPECT_EQ(FormulAspectRatio, c.expected) << c.aspect.toStdString();
        EXPECT_EQ(FormulStrikeoutNoScreen, c.expected == 80);
        EXPECT_EQ(AutoComplementDictSwitch(), c.expected != 80);
    }
    // These settings are global and outlive the window, so they are put back for the tests that
    // run later in the same process.
    FormulAspectRatio = 100;
    FormulStrikeoutNoScreen = false;
    SetAutoComplementDictSwitch(true);
}

} // namespace
