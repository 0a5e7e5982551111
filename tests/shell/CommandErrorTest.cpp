// An error raised in a command's handler ends that command alone, where the command begins:
// the user reads its text, the window goes on with what was typed in it, and nothing of
// Qt's own frames is unwound on the way.
#include "WindowTestFixture.h"
#include "WindowSteps.h"
#include "../ScopedHook.h"

#include <QProcess>
#include <QToolButton>

#include "app/UZefoApplication.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulEditManager.h"
#include "platform/QORError.h"

namespace {
struct CommandError : WindowTest {
    // Types 150 into field 10 of a MAIN_1 document, with the keyboard.
    void typeIntoTheReturn()
    {
        showActive();
        load(u"MAIN_1"_s, false);
        TFormulEditManager* manager = frame().ActiveEditManager();
        ASSERT_NE(manager, nullptr);
        manager->GoToField(u"10"_s, QString());
        ASSERT_TRUE(manager->IsEditorVisible());
        QWidget* control = manager->Editor()->Control();
        control->setFocus();
        QTest::keyClicks(control, u"150"_s);
        QTest::keyClick(control, Qt::Key_Tab);
        ASSERT_EQ(typed(), u"150,00"_s);
    }
    QString typed() { return frame().ActiveDocument()->FindField(u"10"_s)->GetValueText(); }

    // Each way runs the command twice: told each time, the window and its data kept, and the
    // error caught before it reached the application object.
    void expectToldAndKept(const std::function<void()>& Choose, int& Runs, const char* Way)
    {
        SCOPED_TRACE(Way);
        const int escaped = TZefoApplication::EscapedErrors();
        const std::size_t asked = answers->asked().size();
        for (int time = 1; time <= 2; ++time) {
            Choose();
            ASSERT_TRUE(QTest::qWaitFor([&] { return Runs == time; }, 2000)) << "run " << time;
            ASSERT_EQ(answers->asked().size(), asked + std::size_t(time));
            const Questions::Question& box = answers->asked().back().question;
            EXPECT_EQ(box.caption, u"UWAGA !"_s);
            EXPECT_EQ(box.text, u"Drukarka jest niedostępna."_s);
            EXPECT_EQ(box.kind, Questions::Kind::Error);
            ASSERT_TRUE(form);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(typed(), u"150,00"_s);
        }
        EXPECT_EQ(TZefoApplication::EscapedErrors(), escaped);
    }
};
} // namespace

TEST_F(CommandError, AnErrorInACommandIsShownWhereTheCommandBeginsAndTheWindowKeepsItsTypedData)
{
    typeIntoTheReturn();
    int runs = 0;
    frame().OnPrint = [&runs](TFrame_FormulWindow*, bool&) {
        ++runs;
        throw EQORError(u"Drukarka jest niedostępna."_s);
    };
    expectToldAndKept([this] { ASSERT_TRUE(ClickFileMenuItem(frame(), u"menu_Print"_s)); }, runs, "the menu");

    runs = 0;
    auto* button = frame().findChild<QToolButton*>(u"btn_Print"_s);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    expectToldAndKept([button] { QTest::mouseClick(button, Qt::LeftButton); }, runs, "the button");

    runs = 0;
    expectToldAndKept([this] { QTest::keyClick(form, Qt::Key_P, Qt::ControlModifier); }, runs, "the shortcut");
}

// The guards Qt holds while it runs a command are given back when the command fails: the
// test above, run alone in a process of its own with the leak check on, leaves nothing.
TEST_F(CommandError, AFailedCommandLeavesNoAllocationBehind)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the leak check comes with the sanitizer build";
#else
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=1"_s);
    run.setProcessEnvironment(env);
    run.start(QCoreApplication::applicationFilePath(),
              {u"--gtest_filter=CommandError.AnErrorInACommandIsShownWhereTheCommandBegins*"_s});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(run.readAllStandardOutput() + run.readAllStandardError());
    EXPECT_FALSE(output.contains(u"LeakSanitizer"_s)) << output.toStdString();
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0);
#endif
}
