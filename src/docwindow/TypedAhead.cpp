#include "docwindow/TypedAhead.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

// The holder of one question. The question blocks no window, as a window it blocked would lose
// the keys typed into it before the box has the keyboard; so the holder keeps every input to the
// windows that were up before it. Once handed on, what comes meanwhile queues behind the held
// input, so that a click cannot overtake older keys. Only the innermost holder works: a holder
// whose question asks another waits for that one to end.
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
        // An input method hands its text to the focus object directly, never spontaneously.
        const bool committed = type == QEvent::InputMethod && !m_Handing;
        if (!committed && !Event->spontaneous())
            return false;
        if (!isKey && !committed && !IsInput(type) && type != QEvent::Close)
            return false;
        if (m_Releasing) {
            // Another question or window that waits for an answer takes the input meant for
            // it; the held input waits for it to close. A move changes nothing: it goes at once.
            if (type == QEvent::Close || IsMove(type) || QApplication::activeModalWidget())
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
        m_Held.push_back({std::unique_ptr<QEvent>(Event->clone()), Watched});
        return true;
    }

private:
    struct THeld {
        std::unique_ptr<QEvent> Event;
        QPointer<QObject> Receiver;
    };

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

    // Where the next held event goes now: keys where the window system puts them, none until
    // it has given the keyboard back to a window after the question; the mouse to where it
    // was pointed.
    static QObject* TargetOf(const THeld& Held)
    {
        if (!FollowsFocus(*Held.Event))
            return Held.Receiver;
        QWindow* w = QGuiApplication::focusWindow();
        if (!w || !w->isVisible())
            return nullptr;
        return Held.Event->type() == QEvent::InputMethod ? QGuiApplication::focusObject() : w;
    }

    void ReleaseNext()
    {
        if (m_Held.empty() || m_Finished)
            return;
        const bool waits = s_Current != this || QApplication::activeModalWidget();
        QObject* target = waits ? nullptr : TargetOf(m_Held.front());
        if (waits || (!target && FollowsFocus(*m_Held.front().Event))) {
            QTimer::singleShot(kRetryMs, this, GuardCommand([this] { ReleaseNext(); }));
            return;
        }
        // The mouse pointed at a window gone since goes nowhere.
        const std::unique_ptr<QEvent> event = std::move(m_Held.front().Event);
        m_Held.pop_front();
        if (m_Held.empty())
            // The input from now on goes its way at once.
            Finish();
        else
            QTimer::singleShot(0, this, GuardCommand([this] { ReleaseNext(); }));
        if (!target)
            return;
        const QPointer<TTypedAhead> self(this);
        m_Handing = true;
        QCoreApplication::sendEvent(target, event.get());
        if (self)
            m_Handing = false;
    }

    static constexpr int kRetryMs = 20;
    std::deque<THeld> m_Held;
    std::vector<QPointer<QWindow>> m_Before;
    QPointer<TTypedAhead> m_Outer;
    bool m_Finished = false;
    bool m_Handing = false;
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
