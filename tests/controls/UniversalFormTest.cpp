/*
 * Checks that a control can be lifted out of its parent into a floating window and put back with
 * its geometry and visibility intact. The fixture places a button at a known spot on a home window
 * and hands it to the component; tests then switch the component on and off, close the window or
 * destroy the component. The window is deleted through the event queue, so tests that close it
 * flush deferred deletions before looking at the result.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

#include "foundation/controls/UniversalForm_Form.h"

using namespace Qt::StringLiterals;

namespace {
struct Floating : ::testing::Test {
    // The floating window goes with deleteLater: it is gone before the next test, which
    // would otherwise find an invisible tool window still holding the activation.
    struct DeleteLeftWindows {
        // As the first member this is destroyed last, after the component and the home window, so
        // it also catches deletions they queue. The event type is named explicitly because
        // deferred deletes normally wait for the event loop.
        ~DeleteLeftWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    } deleteLeftWindows;

    void SetUp() override
    {
        home.resize(400, 100);
        child = new QPushButton(u"Pasek"_s, &home);
        child->setGeometry(30, 5, 120, 24);
        home.show();
        uf.SetChildControl(child);
        uf.SetCaption(u"Strona"_s);
    }
    QWidget home;
    QPushButton* child = nullptr;
    TUniversalForm uf;
};
}

TEST_F(Floating, ClosingTheWindowPutsTheControlBack)
{
    int destroyed = 0;
    uf.OnDestroyForm = [&](TUniversalForm* s) {
        EXPECT_EQ(s, &uf);
        EXPECT_EQ(child->parentWidget(), &home);   // back before the event
        ++destroyed;
    };
    uf.SetActive(true);
    TForm_UniversalForm* form = uf.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(child->parentWidget(), form);
    EXPECT_EQ(form->windowTitle(), u"Strona"_s);
    EXPECT_EQ(form->size(), QSize(120, 24));
    EXPECT_EQ(uf.LeftOrg(), 30);
    // Edges, not sizes: 30 + 120 = 150, and below it 5 + 24 = 29.
    EXPECT_EQ(uf.WidthOrg(), 150);   // the right edge
    EXPECT_EQ(uf.HeightOrg(), 29);   // the bottom edge
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());

    QTest::keyClick(form, Qt::Key_Escape);   // Esc is the floated control's
    // Had Esc closed the window, this flush would delete it and Form() would no longer match.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(uf.Form(), form);

    form->close();   // frees itself
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(uf.Form(), nullptr);
    EXPECT_FALSE(uf.Active());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(child->geometry(), QRect(30, 5, 120, 24));
    EXPECT_TRUE(child->isVisibleTo(&home));
}

// The control is shown while it floats, so its hidden state has to be remembered and applied again
// on return.
TEST_F(Floating, AHiddenControlComesBackHidden)
{
    child->hide();
    uf.SetActive(true);
    EXPECT_TRUE(child->isVisibleTo(uf.Form()));
    uf.SetActive(false);
    EXPECT_EQ(child->parentWidget(), &home);
    EXPECT_TRUE(child->isHidden());
}

TEST_F(Floating, ByTheCursorNearTheRightEdgeStaysOnScreen)
{
    const QRect screen = home.screen()->geometry();
    // Five pixels from the right edge, a window 120 wide opened at the cursor would stick out by
    // about 115, so it has to be shifted.
    QCursor::setPos(screen.width() - 5, 300);
    uf.SetActive(true);
    QCoreApplication::processEvents();
    const QRect r = uf.Form()->frameGeometry();
    EXPECT_LE(r.x() + r.width(), screen.width());
    EXPECT_GE(r.y(), 0);
    EXPECT_LE(r.y() + r.height(), screen.height());
}

TEST_F(Floating, UsePositionPlacesAndSizes)
{
    uf.SetUsePosition(true);
    // Choosing a fixed position turns off placement by the cursor.
    EXPECT_FALSE(uf.ShowByCursor());
    uf.SetFormLeft(50);
    uf.SetFormTop(60);
    uf.SetActive(true);
    EXPECT_EQ(uf.Form()->pos(), QPoint(50, 60));
    EXPECT_EQ(uf.Form()->size(), QSize(120, 24));   // width 0: just fits the child
    uf.SetActive(false);

    child->setMinimumWidth(100);
    uf.SetFormWidth(80);
    uf.SetFormHeight(40);
    uf.SetActive(true);
    EXPECT_EQ(uf.Form()->size(), QSize(100, 40));   // not below the child's minimum
    EXPECT_EQ(child->size(), QSize(100, 40));
    // The width read back is the one in effect, 100, not the 80 that was asked for.
    EXPECT_EQ(uf.FormWidth(), 100);
    uf.SetActive(false);
    // The original geometry returns even though the control was resized to 100 x 40 while
    // floating.
    EXPECT_EQ(child->geometry(), QRect(30, 5, 120, 24));
}

TEST_F(Floating, TheComponentGoingPutsTheControlBack)
{
    {
        // Destroyed while still active, with no SetActive(false), so the destructor itself must
        // return the control before its window goes.
        TUniversalForm other;
        other.SetChildControl(child);
        other.SetActive(true);
        ASSERT_NE(child->parentWidget(), &home);
    }
    EXPECT_EQ(child->parentWidget(), &home);
}
