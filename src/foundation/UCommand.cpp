/*
 * Runs a command body and turns its failure into a false result, so the exceptions caught here do
 * not reach the caller. Run passes errors other than EAbort to ShowError, which shows one box at a
 * time and logs the rest.
 */
#include "foundation/UCommand.h"

#include "foundation/UQORUtils.h"
#include "platform/Questions.h"

#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {
bool boxShown = false;
} // namespace

namespace Command {

void ShowError(const std::exception& E)
{
    if (boxShown) {
        qWarning("an error while the box of another one waits: %s: %s", typeid(E).name(),
                 qUtf8Printable(ExceptionMessageText(E)));
        return;
    }
    boxShown = true;
    // A failing box is caught here so that boxShown is still cleared; otherwise later errors would
    // just be logged.
    try {
        Questions::message(ExceptionMessageText(E), u"UWAGA !"_s, Questions::Kind::Error);
    } catch (const std::exception& again) {
        qWarning("the box of an error failed: %s: %s", typeid(again).name(),
                 qUtf8Printable(ExceptionMessageText(again)));
    }
    boxShown = false;
}

bool Run(const std::function<void()>& Body)
{
    try {
        Body();
        return true;
    } catch (const EAbort&) {
        // The quiet stop: the user has already said no, nothing to tell.
    } catch (const std::exception& e) {
        ShowError(e);
    }
    return false;
}

} // namespace Command
