#include "platform/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {
class FirstPaintWaiter : public QObject {
public:
    explicit FirstPaintWaiter(std::function<void()> Call) : m_call(std::move(Call))
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // After the paint has reached the screen, not within it, and after what the
        // painted window itself queued for that turn of the loop.
        if (Event->type() == QEvent::Paint && Watched->isWidgetType() && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { Run(); }); });
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    void Run()
    {
        if (m_done)
            return;
        m_done = true;
        QCoreApplication::instance()->removeEventFilter(this);
        const std::function<void()> call = std::move(m_call);
        deleteLater();
        call();
    }

    std::function<void()> m_call;
    bool m_painted = false;
    bool m_done = false;
};
}

void RunAfterFirstPaint(std::function<void()> Call)
{
    if (!QCoreApplication::instance()) {
        Call();
        return;
    }
    new FirstPaintWaiter(std::move(Call));   // deletes itself once it has run
}
