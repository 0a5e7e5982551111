#pragma once
// Gathers the region of the paint events of the widgets it watches.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

struct PaintedRegion : QObject {
    QRegion Region;
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            Region += static_cast<QPaintEvent*>(Event)->region();
        return false;
    }
};
