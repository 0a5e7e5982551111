#include "docwindow/TypedAhead.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

// The holder of one question. The question blocks no window, as a window it blocked would lose
// the keys typed into it before the box has the keyboard; so the holder keeps every input to the
// windows that were up before it. Once handed on, what comes meanwhile queues behind the held
// input, so that a click cannot overtake older keys. Only the innermost holder works: a holder
// whose question asks another waits for that one to end.
//
// Where each event goes is decided as it is handed on, as the window system would send it then:
// keys to the window with the keyboard, the mouse to the point of the screen it was aimed at. A
// window that waits for an answer (one the command opened after "Tak", or one the input itself
// opened) takes the rest, as it would take fresh typing; a question box takes none of it, as
// typing meant for another window would answer it blindly. Once such a window has taken the
// input and closed, the rest is dropped: it was typed for that window, not for the one under it.
class TTypedAhead : public QObject {
public:
    explicit TTypedAhead(QObject* Owner) : QObject(Owner)
    {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible())
                m_Before.emplace_back(w);
        // Asked by input being handed on: what is still to come is the same typing and
        // waits for this answer.
        if (s_Current && s_Current->m_Releasing) {
            m_Held = std::move(s_Current->m_Held);
            s_Current->Finish();
        }
        m_Outer = s_Current;
        s_Current = this;
        qApp->installEventFilter(this);
    }
    ~TTypedAhead() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
        if (s_Current == this)
            s_Current = m_Outer;
    }

    void Release()
    {
        if (m_Held.empty()) {
            Finish();
            return;
        }
        m_Releasing = true;
        QTimer::singleShot(0, this, GuardCommand([this] { ReleaseNext(); }));
    }

    void Finish()
    {
        m_Held.clear();
        m_Finished = true;
        qApp->removeEventFilter(this);
        if (s_Current == this)
            s_Current = m_Outer;
        deleteLater();
    }

    static inline TTypedAhead* s_Current = nullptr;
    bool m_Releasing = false;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (s_Current != this || m_Finished)
            return false;
        const QEvent::Type type = Event->type();
        const bool isKey = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
        // What a window makes of an event handed on to it is that event going its way; what
        // comes in a loop it opens meanwhile is new input.
        if (m_HandingLevel == QThread::currentThread()->loopLevel())
            return false;
        // An input method hands its text to the focus object directly, never spontaneously.
        const bool committed = type == QEvent::InputMethod;
        if (!committed && !Event->spontaneous())
            return false;
        if (!isKey && !committed && !IsInput(type) && type != QEvent::Close)
            return false;
        if (m_Releasing) {
            // A move changes nothing and a window closes as asked: they go at once. All other
            // input, to whichever window, waits behind the held input.
            if (type == QEvent::Close || IsMove(type))
                return false;
        } else if (!IsBefore(Watched)) {
            // The box itself: its mouse and its answering keys; other keys are typing.
            if (!isKey || Answers(*static_cast<QKeyEvent*>(Event)))
                return false;
        } else if (type == QEvent::Close || IsMove(type)) {
            // As under a modal box; a move held would replay a pointer long gone.
            Event->ignore();
            return true;
        }
        if (type == QEvent::ShortcutOverride) {
            // Taken as a key, not as a command: the key itself is then held.
            Event->accept();
            return true;
        }
        m_Held.push_back(Hold(Watched, *Event));
        return true;
    }

private:
    // A pointer event is kept as the window it was aimed at and the point in it, never as the
    // object that was under the pointer then: what lies there when it is handed on takes it.
    struct THeld {
        std::unique_ptr<QEvent> Event;
        QPointer<QWindow> Window;
        QPointF At;       // in Window
        QPointF Screen;   // the same point on the screen
        bool AtWindow = false;   // Event was sent to Window itself
    };

    static THeld Hold(QObject* Watched, const QEvent& Event)
    {
        THeld held{std::unique_ptr<QEvent>(Event.clone()), nullptr, {}, {}, false};
        QWindow* w = qobject_cast<QWindow*>(Watched);
        held.AtWindow = w != nullptr;
        if (!w && Watched->isWidgetType())
            w = static_cast<QWidget*>(Watched)->window()->windowHandle();
        while (w && w->parent())
            w = w->parent();
        held.Window = w;
        if (const auto* point = dynamic_cast<const QSinglePointEvent*>(&Event); point && w) {
            held.Screen = point->globalPosition();
            held.At = held.Screen - QPointF(w->mapToGlobal(QPoint(0, 0)));
        }
        return held;
    }

    static bool Answers(const QKeyEvent& Key)
    {
        if (Key.key() == Qt::Key_Escape || Key.key() == Qt::Key_Alt)
            return true;
        const Qt::KeyboardModifiers mods = Key.modifiers();
        return mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier) && Key.key() >= Qt::Key_A
            && Key.key() <= Qt::Key_Z;
    }

    static bool IsMove(QEvent::Type Type)
    {
        return Type == QEvent::MouseMove || Type == QEvent::TouchUpdate || Type == QEvent::TabletMove;
    }

    // What a modal box would keep from the windows under it, keys aside.
    static bool IsInput(QEvent::Type Type)
    {
        switch (Type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove: return true;
        default: return false;
        }
    }

    // Whether the object belongs to a window that was up before the question.
    bool IsBefore(QObject* Object) const
    {
        QWindow* w = qobject_cast<QWindow*>(Object);
        if (!w && Object->isWidgetType())
            w = static_cast<QWidget*>(Object)->window()->windowHandle();
        while (w && w->parent())
            w = w->parent();
        return w && std::find(m_Before.begin(), m_Before.end(), w) != m_Before.end();
    }

    // Keys and committed text go where the focus is when they are handed on.
    static bool FollowsFocus(const QEvent& Event)
    {
        const QEvent::Type type = Event.type();
        return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod;
    }

    enum class TStep { Send, Wait, Skip, DropAll };

    // What becomes of the next held event now, and where it goes: keys to the window the window
    // system gives the keyboard, none until it has given it to the window that takes input; the
    // mouse to the point it was aimed at, in the window that takes input there.
    TStep Route(const THeld& Held, QObject*& Target, std::unique_ptr<QEvent>& Event)
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (qobject_cast<QMessageBox*>(modal))
            return TStep::DropAll;
        if (modal)
            m_TookInput = true;
        else if (m_TookInput)
            // The window that took the input is closed.
            return TStep::DropAll;
        QWindow* taker = modal ? modal->windowHandle() : nullptr;
        if (FollowsFocus(*Held.Event)) {
            QWindow* w = QGuiApplication::focusWindow();
            if (!w || !w->isVisible() || (taker && w != taker && !QApplication::activePopupWidget()))
                return TStep::Wait;
            Target = Held.Event->type() == QEvent::InputMethod ? QGuiApplication::focusObject() : w;
            return Target ? TStep::Send : TStep::Wait;
        }
        QWindow* aimed = Held.Window;
        QWindow* into = taker ? taker : aimed;
        // The mouse pointed at a window gone since goes nowhere; nor does a point the window
        // that takes input now does not cover.
        if (!into || !into->isVisible())
            return TStep::Skip;
        const QPointF origin = into->mapToGlobal(QPoint(0, 0));
        const QPointF at = into == aimed ? Held.At : Held.Screen - origin;
        if (!QRectF(QPointF(0, 0), QSizeF(into->size())).contains(at))
            return TStep::Skip;
        Target = into;
        Event = Aimed(*Held.Event, at, origin + at);
        if (!Event && into == aimed && Held.AtWindow)
            Event.reset(Held.Event->clone());
        return Event ? TStep::Send : TStep::Skip;
    }

    // The event as the window system would give it to a window at a point of it.
    static std::unique_ptr<QEvent> Aimed(const QEvent& Event, QPointF At, QPointF Screen)
    {
        if (const auto* m = dynamic_cast<const QMouseEvent*>(&Event))
            return std::make_unique<QMouseEvent>(m->type(), At, At, Screen, m->button(), m->buttons(), m->modifiers(),
                                                 m->pointingDevice());
        if (const auto* w = dynamic_cast<const QWheelEvent*>(&Event))
            return std::make_unique<QWheelEvent>(At, Screen, w->pixelDelta(), w->angleDelta(), w->buttons(),
                                                 w->modifiers(), w->phase(), w->inverted(), w->source(),
                                                 w->pointingDevice());
        return nullptr;
    }

    void ReleaseNext()
    {
        if (m_Held.empty() || m_Finished)
            return;
        QObject* target = nullptr;
        std::unique_ptr<QEvent> event;
        const TStep step = s_Current != this ? TStep::Wait : Route(m_Held.front(), target, event);
        if (step == TStep::DropAll) {
            Finish();
            return;
        }
        if (step == TStep::Wait) {
            QTimer::singleShot(kRetryMs, this, GuardCommand([this] { ReleaseNext(); }));
            return;
        }
        if (!event)
            event = std::move(m_Held.front().Event);
        m_Held.pop_front();
        if (m_Held.empty())
            // The input from now on goes its way at once.
            Finish();
        else
            QTimer::singleShot(0, this, GuardCommand([this] { ReleaseNext(); }));
        if (step == TStep::Skip)
            return;
        const QPointer<TTypedAhead> self(this);
        const int handing = std::exchange(m_HandingLevel, QThread::currentThread()->loopLevel());
        QCoreApplication::sendEvent(target, event.get());
        if (self)
            m_HandingLevel = handing;
    }

    static constexpr int kRetryMs = 20;
    std::deque<THeld> m_Held;
    std::vector<QPointer<QWindow>> m_Before;
    QPointer<TTypedAhead> m_Outer;
    // Whether a window that waits for an answer has been taking the input.
    bool m_TookInput = false;
    bool m_Finished = false;
    // The depth of the event loop an event is being handed on at, -1 when none is.
    int m_HandingLevel = -1;
};

namespace {
bool s_BlockNoWindow = false;
}

TTypedAheadScope::TTypedAheadScope(QObject* Owner)
    : m_Holder(new TTypedAhead(Owner)), m_BlockedBefore(s_BlockNoWindow)
{
    s_BlockNoWindow = true;
}

TTypedAheadScope::~TTypedAheadScope()
{
    s_BlockNoWindow = m_BlockedBefore;
    delete m_Holder.data();
}

void TTypedAheadScope::HandOn()
{
    TTypedAhead* holder = m_Holder.data();
    m_Holder.clear();
    if (holder)
        holder->Release();
}

bool TTypedAheadScope::BoxesBlockNoWindow()
{
    return s_BlockNoWindow;
}

void TTypedAheadScope::DropHanded()
{
    if (TTypedAhead::s_Current && TTypedAhead::s_Current->m_Releasing)
        TTypedAhead::s_Current->Finish();
}

bool TTypedAheadScope::Holding()
{
    return TTypedAhead::s_Current != nullptr;
}
