#include "app/UZefoApplication.h"

#include "docwindow/UMainFormFormul.h"
#include "foundation/UQORUtils.h"
#include "platform/Questions.h"

#include <QEvent>
#include <QMetaEnum>

#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

// Where the error came from is for whoever reads the log, not for the user.
void logCommandError(const std::exception& E, const QObject* Receiver, const QEvent* Event)
{
    const char* receiverClass = Receiver ? Receiver->metaObject()->className() : "-";
    const QString receiverName = Receiver ? Receiver->objectName() : QString();
    const char* eventName = Event ? QMetaEnum::fromType<QEvent::Type>().valueToKey(Event->type()) : nullptr;
    qWarning("error in the handler of %s (%s %s): %s: %s", eventName ? eventName : "an event", receiverClass,
             qUtf8Printable(receiverName), typeid(E).name(), qUtf8Printable(ExceptionMessageText(E)));
}

// The box waits for its answer in an event loop of its own; an error raised meanwhile
// (a paint of the window under it, say) is only logged, or boxes would pile on each other.
bool boxShown = false;

} // namespace

TZefoApplication::TZefoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TZefoApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const EAbort&) {
        // The quiet stop: the user has already said no, nothing to tell.
    } catch (const std::exception& e) {
        logCommandError(e, Receiver, Event);
        if (!boxShown) {
            boxShown = true;
            try {
                Questions::message(ExceptionMessageText(e), u"UWAGA !"_s, Questions::Kind::Error);
            } catch (const std::exception& again) {
                logCommandError(again, Receiver, Event);
            }
            boxShown = false;
        }
    }
    return false;
}
