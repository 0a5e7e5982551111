#pragma once
// For the start-up benchmark: with ZEFO_FIRST_PAINT_EXIT set, the program writes
// "first-paint" to standard output once its first window has been painted and
// ends at once, so that a launcher can time the start as a user sees it.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace FirstPaintProbe {

class Filter : public QObject {
protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && !m_Seen && Watched->isWidgetType()) {
            m_Seen = true;
            // After the paint has reached the window, not before it.
            QTimer::singleShot(0, [] {
                std::fputs("first-paint\n", stdout);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    bool m_Seen = false;
};

// Call once the application object exists.
inline void InstallIfAsked()
{
    if (qEnvironmentVariableIsEmpty("ZEFO_FIRST_PAINT_EXIT") || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(new Filter);
}

}   // namespace FirstPaintProbe
