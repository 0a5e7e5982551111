#pragma once
#include <QPointer>

class QObject;
class TTypedAhead;

// A question about editing lets the typing go on. While one of these lives, the boxes asked
// block no window: the input to the windows that were up before it (keys, the mouse, text an
// input method commits) is held in one queue, and only the mouse, Esc and the buttons' Alt
// letters reach the box. HandOn gives the held input on in its order once the question is
// answered with yes; without it, the held input is dropped. A question asked from inside
// another takes over the input its holder still has to give on.
class TTypedAheadScope {
public:
    explicit TTypedAheadScope(QObject* Owner);
    ~TTypedAheadScope();
    TTypedAheadScope(const TTypedAheadScope&) = delete;
    TTypedAheadScope& operator=(const TTypedAheadScope&) = delete;

    // Input goes on where it was meant to, one event per pass of the event loop; what comes
    // meanwhile queues behind it until the queue is empty. A window that waits for an answer,
    // such as the one the asking command opens, takes what is still held; once it closes, the
    // rest is dropped.
    void HandOn();

    // Whether a box asked now keeps its input from no other window.
    static bool BoxesBlockNoWindow();
    // The input handed on behind a key the field refused is the same typing: it is refused
    // with it, so that no question comes again for each key.
    static void DropHanded();
    // Whether any input is held or still to be handed on.
    static bool Holding();

private:
    QPointer<TTypedAhead> m_Holder;
    bool m_BlockedBefore;
};
