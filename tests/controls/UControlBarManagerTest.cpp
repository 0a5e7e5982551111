/*
 * Drives a control bar's manager, the row layout of its bands and the tool bars themselves through
 * real widgets, then reads back geometry, menu items and stored values. The manager tests with two
 * bands build a Window, which names and places the bars first and hands them to the manager last.
 * From there a test goes from a bar to its tool window with FormOf, and on to the menu item with
 * MenuItemOf. Layout passes from one Window to the next through the TApliParams both were built
 * on. The tool bar tests need no manager: they send mouse events, new captions and bar resizes
 * straight to a TQORToolBar.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "foundation/UApliParams.h"
#include "foundation/UMemIniFile.h"
#include "foundation/controls/UControlBarManager.h"
#include "foundation/controls/UQORToolBar.h"
#include "foundation/controls/UniversalForm_Form.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

namespace {
const QString section = u"WindowParam"_s;

// A band whose content is one child of the given height.
QWidget* band(TControlBar* bar, const QString& name, QRect bounds, int content)
{
    // The bar is the parent, so the band is one of its rows' members and is deleted with it. The
    // height in bounds may differ from content, which lets a test see which of the two the layout
    // used.
    auto* b = new QWidget(bar);
    b->setObjectName(name);
    b->setGeometry(bounds);
    (new QWidget(b))->setGeometry(0, 0, 10, content);
    return b;
}

// The document window's bars as a test builds them: two tool bars in a control bar.
struct Window {
    // Floated bars go with deleteLater: gone before the next test, which would otherwise
    // find an invisible tool window still holding the activation. First member, last gone.
    struct DeleteLeftWindows {
        // A null receiver covers each object with a pending deleteLater. No event loop runs
        // between two tests, so without this call the deletions would wait into the next one.
        ~DeleteLeftWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    } deleteLeftWindows;

    // Names and titles are set before the manager sees the bars, because they come out again in
    // what it builds: tb_Page gives the tool window uf_tb_Page and keys such as tb_Page_L, and the
    // title "Strona" becomes the menu caption.
    explicit Window(TApliParams& Params) : params(Params)
    {
        form.resize(500, 300);
        menu = new QMenu(&form);
        bar = new TControlBar(&form);
        bar->setObjectName(u"ControlBar1"_s);
        bar->setGeometry(0, 0, 500, 60);
        popup = new QMenu(&form);
        bar->SetPopupMenu(popup);
        page = new TQORToolBar(bar);
        page->setObjectName(u"tb_Page"_s);
        page->setWindowTitle(u"Strona"_s);
        page->addAction(u"1"_s);
        // Covers x 2 to 121, so the second band at 130 starts clear of it. Tests count on these
        // numbers: 130 is what zoom keeps when no stored layout is applied.
        page->setGeometry(2, 2, 120, 26);
        zoom = new TQORToolBar(bar);
        zoom->setObjectName(u"tb_Zoom"_s);
        zoom->setWindowTitle(u"Skala"_s);
        zoom->addAction(u"+"_s);
        zoom->setGeometry(130, 2, 100, 26);
        form.show();
        manager.SetCaption(u"Narzędzia edytora"_s);
        manager.SetApliParams(&params);
        manager.SetSectionName(section);
        manager.SetParentForm(&form);
        manager.SetControlBar(bar);
        manager.SetParentMenu(menu);
    }
    // Gives the value as text, so numbers and strings in the parameters are compared in the same
    // way.
    QString stored(const QString& key) const { return IniValueText(params.ReadSectionValue(section, key)); }

    // A reference, not a copy: what one Window saves is there for the next, and params must
    // outlive them both.
    TApliParams& params;
    QWidget form;
    QMenu* menu = nullptr;
    QMenu* popup = nullptr;
    TControlBar* bar = nullptr;
    TQORToolBar* page = nullptr;
    TQORToolBar* zoom = nullptr;
    // Declared after the form, so it is destroyed while the form, the bars and the menus it was
    // given still exist.
    TControlBarManager manager;
};

// Writes a separator as "-" so that one list comparison checks both the captions and where the
// separators stand. A text set on the separator itself is lost here and needs its own check.
QStringList captions(const QMenu* menu)
{
    QStringList list;
    for (const QAction* a : menu->actions())
        list << (a->isSeparator() ? u"-"_s : a->text());
    return list;
}
}

TEST(ControlBarRelayout, RowsOfTheTallestContent)
{
    // The tallest content, 26 in b, sets the height of the bands in both rows, although they start
    // 30 high. With rows of 30 the y of 34 falls into row 1, whose bands are then moved up to 32.
    TControlBar bar;
    bar.SetRowSize(30);
    QWidget* a = band(&bar, u"a"_s, QRect(2, 0, 80, 30), 22);
    QWidget* b = band(&bar, u"b"_s, QRect(100, 0, 80, 30), 26);
    QWidget* c = band(&bar, u"c"_s, QRect(10, 34, 80, 30), 22);
    RelayoutControlBar(&bar);
    EXPECT_EQ(bar.RowSize(), 30);
    for (QWidget* w : {a, b, c})
        EXPECT_EQ(w->height(), 26) << w->objectName().toStdString();
    EXPECT_EQ(a->y(), 0);
    EXPECT_EQ(c->y(), 32);   // row 1
    EXPECT_EQ(c->x(), 10);
    EXPECT_TRUE(bar.RowSnap());
}

TEST(ControlBarRelayout, ContentBelowTheBandDoesNotCount)
{
    QWidget b;
    b.resize(50, 30);
    (new QWidget(&b))->setGeometry(0, 0, 10, 20);
    (new QWidget(&b))->setGeometry(0, 40, 10, 9);   // bottom 49, above 30 + 10 * 2
    // A child counts while its bottom edge is under 50, so 40 + 9 = 49 raises the result from the
    // first child's 20 to 49.
    EXPECT_EQ(GetBandContentHeight(&b), 49);
    (new QWidget(&b))->setGeometry(0, 40, 10, 10);   // bottom 50: too low
    // The child ending at 50 is left out, but the one ending at 49 is still there and keeps the
    // result.
    EXPECT_EQ(GetBandContentHeight(&b), 49);
}

TEST(ControlBarManager, MenuOfBarsAndTheirTwins)
{
    TApliParams params;
    Window w(params);
    // One item for each tool bar by its title, then the whole control bar, then the command that
    // restores the standard layout. The popup of the bar gets the same list as the form's menu.
    const QStringList expected{u"Strona"_s, u"Skala"_s, u"-"_s, u"W osobnym oknie"_s, u"-"_s,
                               u"Przywróć ustawienia standardowe"_s};
    EXPECT_EQ(captions(w.menu), expected);
    EXPECT_EQ(captions(w.popup), expected);
    // A separator carries no text: some styles would draw it as a heading "-".
    for (const QMenu* m : {w.menu, w.popup})
        for (const QAction* a : m->actions())
            if (a->isSeparator()) {
                EXPECT_TRUE(a->text().isEmpty()) << qPrintable(a->text());
            }
    // Two tool bars and the control bar itself, in that order; the test must stop here if the size
    // is wrong, as it indexes the list next.
    ASSERT_EQ(w.manager.ToolWindows().size(), 3);
    EXPECT_EQ(w.manager.ToolWindows()[0]->objectName(), u"uf_tb_Page"_s);
    EXPECT_EQ(w.manager.ToolWindows()[2]->objectName(), u"uf_ControlBar1"_s);

    QAction* page = w.manager.MenuItemOf(w.manager.FormOf(w.page));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isChecked());
    page->trigger();   // hides the bar
    EXPECT_TRUE(w.page->isHidden());
    // The item and its twin in the other menu stand for one state, so a click on either has to
    // change the tick on both.
    EXPECT_FALSE(w.manager.TwinOf(page)->isChecked());
    w.manager.TwinOf(page)->trigger();   // the twin shows it again
    EXPECT_FALSE(w.page->isHidden());
    EXPECT_TRUE(page->isChecked());

    QAction* whole = w.manager.MenuItemOf(w.manager.FormOf(w.bar));
    whole->trigger();
    // Floating the whole bar takes it out of the form and into its tool window. The second click
    // puts it back under the form, which the last check sees by the parent.
    EXPECT_NE(w.bar->parentWidget(), &w.form);
    whole->trigger();
    EXPECT_EQ(w.bar->parentWidget(), &w.form);
}

// A floated box bar gives the focus to its box, not to the label in front of it.
TEST(ControlBarManager, FloatedBarFocusesItsBoxNotItsLabel)
{
    TApliParams params;
    QWidget form;
    QMenu* menu = new QMenu(&form);
    auto* bar = new TControlBar(&form);
    bar->setObjectName(u"ControlBar1"_s);
    auto* fields = new TQORToolBar(bar);
    fields->setObjectName(u"tb_Field"_s);
    fields->setWindowTitle(u"Pole"_s);
    auto* label = new QLabel(u"P&ole: "_s);
    auto* box = new QComboBox;
    // The label goes in first, so a search that took the first widget of the bar would find it and
    // not the box.
    fields->addWidget(label);
    fields->addWidget(box);
    TControlBarManager manager;
    manager.SetApliParams(&params);
    manager.SetSectionName(u"WindowParam"_s);
    manager.SetParentForm(&form);
    manager.SetControlBar(bar);
    manager.SetParentMenu(menu);
    TUniversalForm* uf = manager.FormOf(fields);
    ASSERT_NE(uf, nullptr);
    // The bar has not been floated here: its tool window already knows which control is to have
    // the focus.
    EXPECT_EQ(uf->FocusedControl(), box);
}

TEST(ControlBarManager, SavesUnderTheKeysAndRestoresAtTheNextStart)
{
    TApliParams params;
    {
        Window w(params);
        // Moved before it is floated, so that 150 is the place in the bar that gets stored for its
        // return.
        w.page->move(150, 2);
        w.zoom->move(4, 32);
        w.zoom->hide();
        w.manager.FloatToolBar(w.page);
        TUniversalForm* uf = w.manager.FormOf(w.page);
        ASSERT_TRUE(uf->Active());
        // A place on the screen, kept apart from the place in the bar: it comes back below as FL
        // 300 beside OL 150.
        uf->Form()->move(300, 200);
        w.manager.SaveLayout();
        EXPECT_EQ(w.stored(u"ControlBar1_W"_s), u"500"_s);
        EXPECT_EQ(w.stored(u"tb_Zoom_L"_s), u"4"_s);
        EXPECT_EQ(w.stored(u"tb_Zoom_T"_s), u"32"_s);
        EXPECT_EQ(w.stored(u"tb_Zoom_V"_s), u"0"_s);
        EXPECT_EQ(w.stored(u"uf_tb_Page_A"_s), u"1"_s);
        EXPECT_EQ(w.stored(u"uf_tb_Page_CVO"_s), u"1"_s);
        EXPECT_EQ(w.stored(u"uf_tb_Page_FL"_s), u"300"_s);
        EXPECT_EQ(w.stored(u"uf_tb_Page_OL"_s), u"150"_s);
        // Not a width, in spite of the 120 the band has: 150 + 120 = 270.
        EXPECT_EQ(w.stored(u"uf_tb_Page_OW"_s), u"270"_s);   // the right edge
        EXPECT_EQ(w.stored(u"uf_ControlBar1_A"_s), u"0"_s);
    }
    // Starts from the built-in places, zoom visible at 130 and page docked, so that anything else
    // found below was read from params.
    Window next(params);
    int loaded = 0;
    next.manager.OnLoadParams = [&](TControlBarManager*) { ++loaded; };
    // Activation is what loads the layout; building the Window alone leaves the bars as they were
    // made.
    next.manager.SetActive(true);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(next.zoom->isHidden());
    EXPECT_EQ(next.zoom->x(), 4);
    TUniversalForm* uf = next.manager.FormOf(next.page);
    ASSERT_TRUE(uf->Active());
    EXPECT_EQ(uf->Form()->pos(), QPoint(300, 200));
    // Restoring does more than set a flag: the bar is moved into the tool window again.
    EXPECT_EQ(next.page->parentWidget(), uf->Form());
    EXPECT_TRUE(next.manager.MenuItemOf(uf)->isChecked());

    next.manager.SetActive(true);   // loads once
    EXPECT_EQ(loaded, 1);
}

// A width stored before a band's buttons got longer captions would hide them behind the
// band's chevron: the band keeps the width its buttons need; a wider one stays as stored.
TEST(ControlBarManager, AStoredWidthTooSmallForTheBandsButtonsIsIgnored)
{
    TApliParams params;
    Window w(params);
    // Makes the band need far more than the 40 stored for it below.
    w.zoom->addAction(u"Zmień zeznanie i załączniki"_s);
    params.WriteSectionValue(section, u"tb_Zoom_W"_s, 40);
    // Less than the 120 the band was built with but enough for its one short button, so a width of
    // 110 shows that the stored value was taken.
    params.WriteSectionValue(section, u"tb_Page_W"_s, 110);
    w.manager.SetActive(true);
    // Checks the premise first: if the buttons fitted into 40, the next line would prove nothing.
    EXPECT_GT(w.zoom->sizeHint().width(), 40);
    EXPECT_GE(w.zoom->width(), w.zoom->sizeHint().width());
    EXPECT_EQ(w.page->width(), 110);
}

TEST(ControlBarManager, RestoreStandardSkipsTheStoredLayoutOnce)
{
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    // Answers the message box in place of a user for as long as the test runs; answers stays
    // shared so that the questions can be read afterwards.
    Questions::ScopedAnswerer scope(answers);
    TApliParams params;
    Window w(params);
    // The restore command belongs to no tool window, so it is found under null.
    QAction* restore = w.manager.MenuItemOf(nullptr);
    restore->trigger();
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.caption, u"Informacja"_s);
    EXPECT_EQ(w.stored(u"RestoreSTD"_s), u"1"_s);

    // Written after the command, as a layout that would move zoom to 300 if the activation read
    // it.
    w.params.WriteSectionValue(section, u"tb_Zoom_L"_s, 300);
    w.manager.SetActive(true);
    EXPECT_EQ(w.zoom->x(), 130);   // the built-in layout stays
    // The flag is used up by this activation and the tick goes with it, so the start after this
    // one reads the stored layout again.
    EXPECT_EQ(w.stored(u"RestoreSTD"_s), u"0"_s);
    EXPECT_FALSE(restore->isChecked());
}

TEST(QORToolBar, WidenedByDraggingTheRightEdge)
{
    TControlBar bar;
    bar.resize(400, 40);
    auto* tb = new TQORToolBar(&bar);
    tb->setGeometry(0, 0, 100, 26);
    bar.show();
    // The last column of a band 100 wide, where a press takes hold of the right edge.
    const QPoint edge(99, 10);
    QMouseEvent press(QEvent::MouseButtonPress, edge, tb->mapToGlobal(edge), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(tb, &press);
    const QPoint to(139, 12);
    // The pointer goes 40 to the right and 2 down, so the width becomes 100 + 40 = 140 while the 2
    // must not reach the height.
    QMouseEvent move(QEvent::MouseMove, to, tb->mapToGlobal(edge) + QPoint(40, 2), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(tb, &move);
    EXPECT_EQ(tb->width(), 140);
    EXPECT_EQ(tb->height(), 26);   // no height drag without MouseHeightSize
    QMouseEvent release(QEvent::MouseButtonRelease, to, tb->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(tb, &release);
    // With the button up, moves have to be ignored. The point lies far from 139, so a drag still
    // going on would show in the width.
    QMouseEvent after(QEvent::MouseMove, QPoint(10, 10), tb->mapToGlobal(QPoint(200, 10)), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(tb, &after);
    EXPECT_EQ(tb->width(), 140);
}

// A window renames a command after its bars were laid out ("Dołącz" becomes "Zmień zeznanie
// i załączniki"): the band widens, and no button slips behind its chevron.
TEST(QORToolBar, ABandWidensWhenAButtonsCaptionGrows)
{
    TControlBar bar;
    bar.resize(800, 40);
    auto* tb = new TQORToolBar(&bar);
    tb->addAction(u"Zapisz"_s);
    QAction* add = tb->addAction(u"Dołącz"_s);
    QAction* last = tb->addAction(u"Miniaturki"_s);
    // Exactly the width the buttons need, with no spare room that could take in the longer
    // caption.
    tb->setGeometry(2, 2, tb->sizeHint().width(), 26);
    bar.show();
    const int before = tb->width();
    add->setText(u"Zmień zeznanie i załączniki"_s);
    // Lets the events posted by the new caption run, so that the band is measured after it was
    // laid out again.
    QCoreApplication::processEvents();
    EXPECT_GT(tb->width(), before);
    EXPECT_GE(tb->width(), tb->sizeHint().width());
    // The button behind the renamed one is checked too, as it is the first to be pushed out when
    // the band stays too narrow.
    for (QAction* a : {add, last}) {
        QWidget* button = tb->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << a->text().toStdString();
    }
}

// A floated bar opens as a window that shows its whole caption and all it holds, even
// when its band was left narrow.
TEST(ControlBarManager, AFloatedBarIsWideEnoughForItsCaptionAndContents)
{
    TApliParams params;
    Window w(params);
    // Narrower than its button, so a window that took over the band's width would be too small.
    w.zoom->setGeometry(130, 2, 20, 26);
    w.manager.FloatToolBar(w.zoom);
    TUniversalForm* uf = w.manager.FormOf(w.zoom);
    ASSERT_TRUE(uf->Active());
    QWidget* window = uf->Form();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    const QFontMetrics metrics(window->font());
    // Measured in the window's own font, so the limit follows whatever font the platform gives it.
    EXPECT_GE(window->width(), metrics.horizontalAdvance(u"Skala"_s) + 4 * metrics.height());
    EXPECT_GE(window->width(), w.zoom->sizeHint().width());
    EXPECT_EQ(w.zoom->width(), window->width());
}

// On a narrow screen a band never runs past the bar: it shows its chevron, whose menu
// offers what was cut off, the window's own buttons included; with room back it widens again.
TEST(QORToolBar, ABandCutByTheBarsWidthOffersTheRestBehindItsChevron)
{
    TControlBar bar;
    bar.resize(800, 40);
    auto* tb = new TQORToolBar(&bar);
    tb->addAction(u"Nowy"_s);
    tb->addAction(u"Otwórz"_s);
    int noted = 0;
    for (const QString& caption : {u"Sumator"_s, u"Blokuj"_s, u"Notatki"_s}) {
        auto* b = new QToolButton(tb);
        b->setText(caption);
        // These are widgets rather than actions, which is how a window puts its own buttons into a
        // bar; the chevron's menu has to offer them as well.
        AddBarButton(tb, b);
        if (caption == u"Notatki"_s)
            QObject::connect(b, &QToolButton::clicked, [&] { ++noted; });
    }
    // Taken once all five buttons are in, as the width to which the band must return at the end.
    const int full = tb->sizeHint().width();
    tb->setGeometry(2, 2, full, 26);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    // The band starts at x 2, so about half of it fits: the first button stays and the last ones
    // are cut off.
    bar.resize(2 + full / 2, 40);
    QCoreApplication::processEvents();
    EXPECT_LE(tb->geometry().right(), bar.contentsRect().right());
    // The name Qt gives to the extension button inside a tool bar; it has no public accessor.
    auto* chevron = tb->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
    ASSERT_NE(chevron, nullptr);
    EXPECT_TRUE(chevron->isVisible());
    EXPECT_TRUE(chevron->isEnabled());

    QStringList offered;
    // Queued before the click, because the click does not return until the chevron's menu is
    // closed. The timer fires while that menu is open, reads it and chooses an item. A failed
    // ASSERT leaves just this lambda, and offered then stays empty for the checks below.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            offered << a->text();
        for (QAction* a : menu->actions())
            if (a->text() == u"Notatki"_s)
                menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(chevron, Qt::LeftButton);
    EXPECT_TRUE(offered.contains(u"Notatki"_s)) << offered.join(u'|').toStdString();
    // Still visible in the band, so it must not be offered a second time.
    EXPECT_FALSE(offered.contains(u"Nowy"_s));
    // Choosing the menu item has to arrive as a click of the button itself, exactly once.
    EXPECT_EQ(noted, 1);

    bar.resize(800, 40);
    QCoreApplication::processEvents();
    // Being cut did not overwrite the width the band wants: 800 has room for it, so it goes back
    // to full.
    EXPECT_EQ(tb->width(), full);
    EXPECT_FALSE(chevron->isVisible());
}
