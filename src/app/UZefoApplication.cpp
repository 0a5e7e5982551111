#include "app/UZefoApplication.h"
#include "app/ModalKeyboard.h"

#include "foundation/UCommand.h"
#include "foundation/controls/ClickAtOnce.h"
#include "foundation/UQORUtils.h"

#include <QEvent>
#include <QMetaEnum>
#include <QWidget>
#include <QWindow>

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

// Where typing goes now: the focus of the window that has the keyboard, else the focus of the
// window Hidden stood over. Null when neither is up.
QWidget* keyboardWindowNow(const QWidget* Hidden)
{
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window()->isVisible())
        return focus;
    const QWindow* parent = Hidden->windowHandle() ? Hidden->windowHandle()->transientParent() : nullptr;
    if (!parent)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == parent && w->isVisible())
            return w->focusWidget() ? w->focusWidget() : w;
    return nullptr;
}

// A key the window system queued for a window that has closed since (a list that closed up
// on Enter, a tool window hidden as another became active) would be lost there: a fast
// typist's next keys are meant for where the keyboard is now. Keys the program sends
// itself go where it sends them.
QObject* keyReceiver(QObject* Receiver, const QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        || !Event->spontaneous() || !Receiver || !Receiver->isWidgetType())
        return Receiver;
    const QWidget* window = static_cast<QWidget*>(Receiver)->window();
    if (window->isVisible())
        return Receiver;
    QWidget* now = keyboardWindowNow(window);
    return now ? now : Receiver;
}

} // namespace

TZefoApplication::TZefoApplication(int& argc, char** argv)
    : QApplication(argc, argv), m_ModalKeyboard(std::make_unique<TModalKeyboard>())
{
    installEventFilter(new TClickAtOnce(this));
}

TZefoApplication::~TZefoApplication() = default;

int TZefoApplication::EscapedErrors()
{
    return escapedErrors;
}

bool TZefoApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        if (m_ModalKeyboard)
            m_ModalKeyboard->Noticed(Receiver, Event);
        Receiver = keyReceiver(Receiver, Event);
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& e) {
        ++escapedErrors;
        logEscapedError(e, Receiver, Event);
        if (!dynamic_cast<const EAbort*>(&e))
            Command::ShowError(e);
    }
    return false;
}
