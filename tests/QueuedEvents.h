#pragma once
// Lets what is already queued happen (posted calls, zero timers, paints, deferred deletes)
// before a test looks, in place of waiting some time and hoping it was enough.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTest>

namespace queued_events {
// Reached once every event posted before it, paints included, has been delivered: it goes
// in at the lowest priority, behind them.
class TMark : public QObject {
public:
    bool Reached = false;

protected:
    bool event(QEvent* Event) override
    {
        if (Event->type() != QEvent::User)
            return QObject::event(Event);
        Reached = true;
        return true;
    }
};
}   // namespace queued_events

// True once the queue is run through; the paints and deletions those events asked for
// follow.
inline bool RunQueuedEvents()
{
    queued_events::TMark mark;
    QCoreApplication::postEvent(&mark, new QEvent(QEvent::User), Qt::LowEventPriority);
    const bool reached = QTest::qWaitFor([&] { return mark.Reached; }, 10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return reached;
}
