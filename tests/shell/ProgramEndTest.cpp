// How the program ends: help windows close when asked to, "Koniec" asks every document
// window for leave, and the last document window to go ends the program.
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWindow>

#include "WindowSteps.h"
#include "WindowTestFixture.h"
#include "../QueuedEvents.h"
#include "../ScopedHook.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"

namespace {

using Questions::Button;

struct ProgramEnd : WindowTest {
    int programEnds = 0;
    ScopedHook<std::function<void()>> programEnd{LastFormWindowGoneHook()};

    void SetUp() override
    {
        WindowTest::SetUp();
        LastFormWindowGoneHook() = [this] { ++programEnds; };
    }
    void TearDown() override
    {
        CloseHelpWindows();
        for (TForm_FormWindow* w : std::vector<TForm_FormWindow*>(FormWindowList()))
            if (w != form)
                delete w;
        WindowTest::TearDown();
    }
    TForm_HTML* help()
    {
        TForm_HTML* h = ShowHelpWindow(form, u"pa2007.hta"_s, u"wp_07in.htm"_s, QString());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(h));
        return h;
    }
};

} // namespace

TEST_F(ProgramEnd, HelpWindowsCloseAndTheLastDocumentWindowEndsTheProgram)
{
    showActive();
    QPointer<TForm_HTML> h = help();
    // Esc, pressed wherever the help window has its focus, closes it.
    h->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h));
    QTest::keyClick(h->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.isNull(); }));

    // So do its own close button, and the close of the title bar (and of Alt+F4).
    h = help();
    QTest::mouseClick(h->HTML->RxSpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.isNull(); }));
    h = help();
    h->windowHandle()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.isNull(); }));
    EXPECT_TRUE(HelpWindows().empty());

    // A help window still open keeps nothing going once the document window has closed.
    h = help();
    EXPECT_EQ(programEnds, 0);
    form->windowHandle()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
    EXPECT_EQ(programEnds, 1);
}

TEST_F(ProgramEnd, KoniecAsksEveryWindowAndClosesThemAll)
{
    QAction* exit = command(u"menu_Exit"_s);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), u"Koniec"_s);
    // The last command of "Plik", after the options, before the recent files.
    const QList<QAction*> items = form->findChild<QMenu*>(u"menu_Files"_s)->actions();
    const qsizetype at = items.indexOf(exit);
    ASSERT_GE(at, 2);
    EXPECT_TRUE(items[at - 1]->isSeparator());
    EXPECT_EQ(items[at - 2], command(u"menu_ApliParams"_s));
    EXPECT_TRUE(items.value(at + 1)->isSeparator());   // the recent files' own

    load(u"MAIN_1"_s);
    QPointer<TForm_FormWindow> second = new TForm_FormWindow;
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    showActive();
    // Changed after the first showing, which starts a window unchanged.
    frame().SetSetChanged(true);
    second->Frame().SetSetChanged(true);

    // Cancel on the question of the window made last: nothing closes.
    answers->enqueue(Button::Cancel);
    ASSERT_TRUE(ClickFileMenuItem(frame(), u"menu_Exit"_s));
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Czy zapisać zmienione dane w formularzach ?"_s);
    EXPECT_TRUE(RunQueuedEvents());
    EXPECT_TRUE(form && second);
    EXPECT_EQ(programEnds, 0);

    // "Nie" in the window made last, then Cancel in the first: nothing closes, and the one
    // that said "Nie" is still unsaved: its own close asks again.
    answers->enqueue(Button::No);
    answers->enqueue(Button::Cancel);
    ASSERT_TRUE(ClickFileMenuItem(frame(), u"menu_Exit"_s));
    ASSERT_EQ(answers->asked().size(), 3u);
    EXPECT_TRUE(RunQueuedEvents());
    ASSERT_TRUE(form && second);
    answers->enqueue(Button::Cancel);
    second->windowHandle()->close();
    ASSERT_EQ(answers->asked().size(), 4u);
    EXPECT_EQ(answers->asked()[3].question.text, u"Czy zapisać zmienione dane w formularzach ?"_s);
    EXPECT_TRUE(second);

    // "Nie" in both: every window closes without a second question, and the program ends.
    answers->enqueue(Button::No);
    answers->enqueue(Button::No);
    ASSERT_TRUE(ClickFileMenuItem(frame(), u"menu_Exit"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull() && second.isNull(); }));
    EXPECT_EQ(answers->asked().size(), 6u);
    EXPECT_EQ(programEnds, 1);
}
