// An error raised in a command's handler ends that command alone: the user reads its text,
// and the window goes on with what was typed in it.
#include "WindowTestFixture.h"
#include "../ScopedHook.h"

#include "formengine/UFormulField.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulEditManager.h"
#include "platform/QORError.h"

namespace {
struct CommandError : WindowTest {};
}

TEST_F(CommandError, AnErrorInACommandIsShownAndTheWindowKeepsItsTypedData)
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
    ASSERT_EQ(frame().ActiveDocument()->FindField(u"10"_s)->GetValueText(), u"150,00"_s);

    int runs = 0;
    const ScopedHook hook(OptionsDialogHook(), [&runs](TFrame_FormulWindow*) {
        ++runs;
        throw EQORError(u"Nie można otworzyć ustawień."_s);
    });
    QAction* options = command(u"menu_ApliParams"_s);
    ASSERT_NE(options, nullptr);
    // The window made its menus before the hook was there: enabled as it would have been.
    options->setEnabled(true);
    // Chosen as the menu does, from the event loop.
    const auto choose = [options] {
        QMetaObject::invokeMethod(options, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    };
    choose();

    EXPECT_EQ(runs, 1);
    ASSERT_EQ(answers->asked().size(), 1u);
    const Questions::Question& box = answers->asked().front().question;
    EXPECT_EQ(box.caption, u"UWAGA !"_s);
    EXPECT_EQ(box.text, u"Nie można otworzyć ustawień."_s);
    EXPECT_EQ(box.kind, Questions::Kind::Error);
    ASSERT_TRUE(form);
    EXPECT_EQ(frame().ActiveDocument()->FindField(u"10"_s)->GetValueText(), u"150,00"_s);
    // The program goes on: the same command runs again and is told again.
    choose();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(answers->asked().size(), 2u);
}
