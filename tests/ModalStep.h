#pragma once
// Steps on a modal window, taken from the loop that shows it. An assertion there ends only
// the step: the window the step found is closed after a failure, so the command waiting on
// it goes on and the test fails at once instead of hanging until ctest's limit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Failures the running test has recorded so far.
inline int FailuresSoFar()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return 0;
    int failed = 0;
    for (int i = 0; i < test->result()->total_part_count(); ++i)
        failed += test->result()->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

// Runs Act on the modal window Window; a step that failed and left the window open closes it.
template <class Form>
void ActOnModal(Form* Window, const std::function<void(Form*)>& Act)
{
    const QPointer<QWidget> window(Window);
    const int failedBefore = FailuresSoFar();
    Act(Window);
    if (!window || !window->isVisible() || FailuresSoFar() == failedBefore)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window.data()))
        dialog->reject();
    else
        window->close();
}

// Runs Act on the modal window of class Form that the next turn of the event loop finds
// open; any other modal window found then is closed as a failure.
template <class Form>
void OnModal(std::function<void(Form*)> Act)
{
    QTimer::singleShot(0, [Act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* form = qobject_cast<Form*>(modal))
            return ActOnModal(form, Act);
        ADD_FAILURE() << "the window expected is not open";
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else if (modal)
            modal->close();
    });
}
