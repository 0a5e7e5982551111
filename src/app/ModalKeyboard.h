#pragma once
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <deque>
#include <vector>

class QWidget;
class QWindow;

// The keyboard around the program's modal windows (a dialog run with exec, a message box).
//
// As such a window closes, the window it stood over is given the keyboard before the window
// system takes the closing one away: a window taken away with the keyboard leaves it to the
// window under the mouse (often none of the program's) until the window manager gives it on,
// and every key typed meanwhile would be lost. Once it closed, that window is asked for the
// keyboard again through the window manager, which may otherwise keep it.
//
// Keys typed before a modal window has the keyboard are queued by the window system for the
// window under it, which the modal window blocks, and Qt drops them there. On X11 they are
// held instead and handed on, one by one in their order, to the window that has the keyboard
// once a window not blocked has it (the modal window, or the one under it once it closed);
// keys typed meanwhile wait behind them. Keys no such window takes in time (the window
// manager gave the keyboard to none) are refused with a sound.
class TModalKeyboard : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TModalKeyboard(QObject* Owner = nullptr);
    ~TModalKeyboard() override;

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;
    // Every event the application delivers, before it is delivered.
    void Noticed(QObject* Receiver, const QEvent* Event);

    // How many keys were refused so far (with a sound); the tests look.
    static int RefusedKeys();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct TModal {
        QPointer<QWidget> Modal;
        QPointer<QWidget> Under;
        QMetaObject::Connection Going;
    };
    // A key event of the window system, kept as it came (32 bytes).
    struct THeldKey {
        unsigned char Bytes[32];
    };

    void ModalShown(QWidget* Modal);
    void ModalHidden(QWidget* Modal);
    // The modal window is about to be taken off the screen.
    void ModalGoing(const QWidget* Modal);
    void HandOnLater(int DelayMs = 0);
    void Delivered();
    void HandOn();
    void Refuse();
    // Whether a key the window system aims at Target is one Qt would drop: a modal window
    // blocks Target.
    static bool Blocked(const QWindow* Target);
    QWindow* KeyTarget(unsigned Window) const;

    std::vector<TModal> m_Modals;
    std::deque<THeldKey> m_Held;
    // A key let through that Qt has not delivered yet: the keys after it wait.
    bool m_Undelivered = false;
    // A key handed on and not yet back from the window system.
    bool m_InFlight = false;
    quint64 m_Serial = 0;
    // How long the held keys have waited for a window with the keyboard.
    int m_Waited = 0;
    bool m_HandOnPosted = false;
    bool m_Native = false;
};
