#include "app/UZefoApplication.h"

#include "foundation/UCommand.h"
#include "foundation/UQORUtils.h"

#include <QEvent>
#include <QMetaEnum>

#include <typeinfo>

namespace {

int escapedErrors = 0;

// Which event let the error through tells where a handler is missing its command guard.
void logEscapedError(const std::exception& E, const QObject* Receiver, const QEvent* Event)
{
    const char* receiverClass = Receiver ? Receiver->metaObject()->className() : "-";
    const QString receiverName = Receiver ? Receiver->objectName() : QString();
    const char* eventName = Event ? QMetaEnum::fromType<QEvent::Type>().valueToKey(Event->type()) : nullptr;
    qWarning("an error escaped the handler of %s (%s %s): %s: %s", eventName ? eventName : "an event",
             receiverClass, qUtf8Printable(receiverName), typeid(E).name(), qUtf8Printable(ExceptionMessageText(E)));
}

} // namespace

TZefoApplication::TZefoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

int TZefoApplication::EscapedErrors()
{
    return escapedErrors;
}

bool TZefoApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& e) {
        ++escapedErrors;
        logEscapedError(e, Receiver, Event);
        if (!dynamic_cast<const EAbort*>(&e))
            Command::ShowError(e);
    }
    return false;
}
