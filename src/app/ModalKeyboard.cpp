#include "app/ModalKeyboard.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef ZEFO_HAS_XCB
#include <xcb/xcb.h>
#endif

namespace {

int refusedKeys = 0;

// Marks a key this object handed on, so that it is told from a key typed.
constexpr unsigned char kHandedOn = 0xA5;
// How often the held keys look for a window with the keyboard, when the modal window is asked
// for it once more, and when they are refused.
constexpr int kRetryMs = 20;
constexpr int kAskAgainMs = 300;
constexpr int kRefuseAfterMs = 2000;
// A key handed on comes back at once, and a key let through is delivered at once; a window
// gone meanwhile never gives it back, a key Qt gives to no window is never delivered.
constexpr int kInFlightMs = 1000;
constexpr int kUndeliveredMs = 500;

QWindow* topLevelOf(const QWindow* Window)
{
    auto* w = const_cast<QWindow*>(Window);
    while (w && w->parent())
        w = w->parent();
    return w;
}

bool isModalWindow(const QWidget* W)
{
    return W->isWindow() && W->windowType() != Qt::Popup && W->windowType() != Qt::ToolTip
           && (W->isModal() || qobject_cast<const QMessageBox*>(W));
}

}   // namespace

TModalKeyboard::TModalKeyboard(QObject* Owner) : QObject(Owner)
{
    qApp->installEventFilter(this);
#ifdef ZEFO_HAS_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")
        && qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        qApp->installNativeEventFilter(this);
        m_Native = true;
    }
#endif
}

TModalKeyboard::~TModalKeyboard()
{
    if (!qApp)
        return;
    qApp->removeEventFilter(this);
    if (m_Native)
        qApp->removeNativeEventFilter(this);
}

int TModalKeyboard::RefusedKeys()
{
    return refusedKeys;
}

bool TModalKeyboard::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !Watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(Watched);
    if (!w->isWindow())
        return false;
    if (type == QEvent::Show && isModalWindow(w))
        ModalShown(w);
    else if (type == QEvent::Hide && !Event->spontaneous())
        ModalHidden(w);
    return false;
}

void TModalKeyboard::ModalShown(QWidget* Modal)
{
    std::erase_if(m_Modals, [](const TModal& M) { return !M.Modal; });
    if (std::any_of(m_Modals.begin(), m_Modals.end(), [Modal](const TModal& M) { return M.Modal == Modal; }))
        return;
    // The window the keyboard goes back to: the one the modal window stands over.
    QWidget* under = Modal->parentWidget() ? Modal->parentWidget()->window() : nullptr;
    if (!under || !under->isVisible())
        under = QApplication::activeWindow();
    if (under == Modal)
        under = nullptr;
    QMetaObject::Connection going;
    if (QWindow* window = Modal->windowHandle(); window && m_Native && under)
        // Emitted before the window system is asked to take the window away.
        going = connect(window, &QWindow::visibleChanged, this,
                        GuardCommand([this, modal = QPointer<QWidget>(Modal)](bool Visible) {
                            if (!Visible && modal)
                                ModalGoing(modal);
                        }));
    m_Modals.push_back({Modal, under, going});
}

void TModalKeyboard::ModalHidden(QWidget* Modal)
{
    const auto it =
        std::find_if(m_Modals.begin(), m_Modals.end(), [Modal](const TModal& M) { return M.Modal == Modal; });
    if (it == m_Modals.end())
        return;
    const QPointer<QWidget> under = it->Under;
    const QPointer<QWidget> modal = it->Modal;
    disconnect(it->Going);
    m_Modals.erase(it);
    if (!under)
        return;
    // Once whatever the closing sets in motion has run: another modal window opened meanwhile
    // takes the keyboard itself, and one the program gave the keyboard to keeps it.
    QTimer::singleShot(0, this, GuardCommand([under, modal] {
        if (!under || !under->isVisible() || !under->isEnabled() || QApplication::activePopupWidget())
            return;
        if (QWidget* now = QApplication::activeModalWidget(); now && now != under)
            return;
        const QWindow* focus = QGuiApplication::focusWindow();
        const QWindow* gone = modal ? modal->windowHandle() : nullptr;
        if (focus && focus->isVisible() && focus != gone && topLevelOf(focus) != under->windowHandle())
            return;
        // Asked even when Qt takes it as active still: the window manager may have given
        // the keyboard to none of the program's windows.
        under->activateWindow();
    }));
}

void TModalKeyboard::ModalGoing(const QWidget* Modal)
{
#ifdef ZEFO_HAS_XCB
    const auto it =
        std::find_if(m_Modals.begin(), m_Modals.end(), [Modal](const TModal& M) { return M.Modal == Modal; });
    if (it == m_Modals.end() || !it->Under || !it->Under->isVisible() || it->Under->isMinimized())
        return;
    QWindow* under = it->Under->windowHandle();
    const QWindow* modal = Modal->windowHandle();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !under || !under->handle() || !modal || !modal->handle())
        return;
    // Only a keyboard the closing window holds is given on. Asked of the window system: one
    // given here as a window over this one closed is not known to Qt yet.
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool holds = reply && reply->focus == xcb_window_t(modal->winId());
    std::free(reply);
    if (!holds)
        return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(under->winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
#else
    (void)Modal;
#endif
}

bool TModalKeyboard::Blocked(const QWindow* Target)
{
    QWindow* modal = QGuiApplication::modalWindow();
    const QWindow* target = topLevelOf(Target);
    if (!modal || !target)
        return false;
    // The modal window and the windows it opened itself take their keys.
    for (const QWindow* w = target; w; w = w->transientParent())
        if (w == modal)
            return false;
    if (modal->modality() == Qt::WindowModal) {
        for (const QWindow* w = modal->transientParent(); w; w = w->transientParent())
            if (topLevelOf(w) == target)
                return true;
        return false;
    }
    return true;
}

QWindow* TModalKeyboard::KeyTarget(unsigned Window) const
{
    // Qt gives a key to the window it knows to have the keyboard, else to the window the key
    // came to.
    if (QWindow* focus = QGuiApplication::focusWindow())
        return focus;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == WId(Window))
            return w;
    return nullptr;
}

bool TModalKeyboard::nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*)
{
#ifdef ZEFO_HAS_XCB
    if (EventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(Message);
    const uint8_t kind = event->response_type & 0x7f;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
        return false;
    auto* key = static_cast<xcb_key_press_event_t*>(Message);
    THeldKey held;
    static_assert(sizeof(xcb_key_press_event_t) == sizeof(held.Bytes));
    const bool handedOn = (event->response_type & 0x80) && key->pad0 == kHandedOn;
    if (handedOn)
        m_InFlight = false;
    // Qt reads every key the window system has queued before it delivers the first: a key
    // that opens a modal window would leave the keys read with it to a window that is
    // blocked by the time they are delivered. So a key goes on only once the one before
    // it is delivered; keys that come meanwhile wait, in their order, behind a key handed
    // on and back for a window blocked since.
    if (handedOn ? !Blocked(KeyTarget(key->event))
                 : m_Held.empty() && !m_InFlight && !m_Undelivered && !Blocked(KeyTarget(key->event))) {
        m_Undelivered = true;
        const quint64 serial = ++m_Serial;
        QTimer::singleShot(kUndeliveredMs, this, GuardCommand([this, serial] {
            // A key Qt gave to no window never tells of its delivery.
            if (m_Undelivered && m_Serial == serial)
                Delivered();
        }));
        return false;
    }
    key->pad0 = 0;
    std::memcpy(held.Bytes, key, sizeof(held.Bytes));
    if (handedOn)
        m_Held.push_front(held);
    else
        m_Held.push_back(held);
    HandOnLater();
    return true;
#else
    (void)EventType;
    (void)Message;
    return false;
#endif
}

void TModalKeyboard::Noticed(QObject* Receiver, const QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (m_Undelivered && Event->spontaneous() && Receiver && Receiver->isWindowType()
        && (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride))
        Delivered();
}

void TModalKeyboard::Delivered()
{
    m_Undelivered = false;
    if (!m_Held.empty())
        HandOnLater();
}

void TModalKeyboard::HandOnLater(int DelayMs)
{
    if (m_HandOnPosted)
        return;
    m_HandOnPosted = true;
    QTimer::singleShot(DelayMs, this, GuardCommand([this] { HandOn(); }));
}

void TModalKeyboard::HandOn()
{
    m_HandOnPosted = false;
#ifdef ZEFO_HAS_XCB
    if (m_Held.empty() || m_InFlight || m_Undelivered)
        return;
    QWindow* focus = topLevelOf(QGuiApplication::focusWindow());
    if (focus && focus->isVisible() && !Blocked(focus)) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) {
            Refuse();
            return;
        }
        // Through the window system, so that it comes in its order with what it queues.
        THeldKey held = m_Held.front();
        m_Held.pop_front();
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(held.Bytes);
        key->response_type &= 0x7f;
        key->event = xcb_window_t(focus->winId());
        key->pad0 = kHandedOn;
        xcb_send_event(connection, false, key->event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(held.Bytes));
        xcb_flush(connection);
        m_InFlight = true;
        m_Waited = 0;
        const quint64 serial = ++m_Serial;
        QTimer::singleShot(kInFlightMs, this, GuardCommand([this, serial] {
            // A window gone before its key came back never gives it back.
            if (m_InFlight && m_Serial == serial) {
                m_InFlight = false;
                HandOnLater();
            }
        }));
        return;
    }
    // The keyboard is on its way to a window (a modal one that has just come up, the one
    // under a modal window that has just closed).
    m_Waited += kRetryMs;
    if (QWindow* modal = QGuiApplication::modalWindow(); modal && modal->isVisible() && m_Waited == kAskAgainMs)
        modal->requestActivate();
    if (m_Waited >= kRefuseAfterMs) {
        Refuse();
        return;
    }
    HandOnLater(kRetryMs);
#endif
}

void TModalKeyboard::Refuse()
{
    int presses = 0;
#ifdef ZEFO_HAS_XCB
    for (const THeldKey& held : m_Held)
        presses += (held.Bytes[0] & 0x7f) == XCB_KEY_PRESS ? 1 : 0;
#endif
    m_Held.clear();
    m_Waited = 0;
    if (presses == 0)
        return;
    refusedKeys += presses;
    QApplication::beep();
}
