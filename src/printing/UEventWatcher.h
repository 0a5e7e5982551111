#pragma once
#include <QEvent>
#include <QObject>

#include <functional>

// Runs a call whenever a watched object gets an event of one type (installed as
// its event filter); the event goes on as usual.
class TEventWatcher : public QObject {
public:
    TEventWatcher(QObject* Parent, QEvent::Type Type, std::function<void()> OnEvent)
        : QObject(Parent), FType(Type), FOnEvent(std::move(OnEvent))
    {}
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == FType && FOnEvent)
            FOnEvent();
        return QObject::eventFilter(Watched, Event);
    }

private:
    QEvent::Type FType;
    std::function<void()> FOnEvent;
};
