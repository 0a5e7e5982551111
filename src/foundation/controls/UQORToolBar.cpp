#include "foundation/controls/UQORToolBar.h"
#include "foundation/UCommand.h"

#include <QAbstractSpinBox>
#include <QActionEvent>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/UQORUtils.h"

using namespace Qt::StringLiterals;

// --- TControlBar ------------------------------------------------------------------------

TControlBar::TControlBar(QWidget* Parent) : QFrame(Parent)
{
    setObjectName(u"ControlBar"_s);
}

TControlBar::~TControlBar() = default;

QList<QWidget*> TControlBar::Bands() const
{
    QList<QWidget*> bands;
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            bands << w;
    return bands;
}

void TControlBar::SetAutoSize(bool Value)
{
    m_autoSize = Value;
    if (Value) {
        AlignBands();
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void TControlBar::AlignBands()
{
    if (!m_autoSize || m_aligning)
        return;
    m_aligning = true;
    int bottom = 0;
    for (QWidget* band : Bands())
        if (!band->isHidden())
            bottom = std::max(bottom, band->geometry().bottom() + 1);
    setFixedHeight(bottom + 2 * frameWidth());
    m_aligning = false;
}

void TControlBar::childEvent(QChildEvent* Event)
{
    QFrame::childEvent(Event);
    if (Event->added() && Event->child()->isWidgetType())
        Event->child()->installEventFilter(this);
    if (Event->added() || Event->removed())
        AlignBands();
}

bool TControlBar::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (Watched->parent() == this)
            AlignBands();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(Watched, Event);
}

void TControlBar::contextMenuEvent(QContextMenuEvent* Event)
{
    if (m_popupMenu)
        m_popupMenu->popup(Event->globalPos());
    else
        QFrame::contextMenuEvent(Event);
}

// --- TQORToolBar ---------------------------------------------------------------------------

TQORToolBar::TQORToolBar(QWidget* Parent) : QToolBar(Parent)
{
    setMovable(false);
    setMouseTracking(true);
}

TQORToolBar::~TQORToolBar() = default;

void TQORToolBar::SetMouseSize(bool Value)
{
    m_mouseSize = Value;
    if (!Value)
        unsetCursor();
}

void TQORToolBar::SetButtonHeight(int Value)
{
    for (QToolButton* b : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        b->setMinimumHeight(Value);
}

bool TQORToolBar::Sizable() const { return m_mouseSize && qobject_cast<TControlBar*>(parentWidget()); }

bool TQORToolBar::InRightZone(const QPoint& P) const { return P.x() >= width() - 2 && P.x() <= width() + 2; }

bool TQORToolBar::InBottomZone(const QPoint& P) const
{
    return m_mouseHeightSize && m_wrapable && !m_autoSize && P.y() >= height() - 1 && P.y() <= height() + 2;
}

void TQORToolBar::mousePressEvent(QMouseEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    if (Sizable() && (InRightZone(p) || InBottomZone(p))) {
        m_widthDrag = InRightZone(p);
        m_heightDrag = InBottomZone(p);
        m_dragStart = Event->globalPosition().toPoint();
        m_dragWidth = width();
        m_dragHeight = height();
        return;
    }
    QToolBar::mousePressEvent(Event);
}

void TQORToolBar::mouseMoveEvent(QMouseEvent* Event)
{
    if (!Sizable()) {
        QToolBar::mouseMoveEvent(Event);
        return;
    }
    if (m_widthDrag || m_heightDrag) {
        const QPoint moved = Event->globalPosition().toPoint() - m_dragStart;
        resize(m_widthDrag ? m_dragWidth + moved.x() : width(), m_heightDrag ? m_dragHeight + moved.y() : height());
        return;
    }
    const QPoint p = Event->position().toPoint();
    const bool right = InRightZone(p);
    const bool bottom = InBottomZone(p);
    if (right && bottom)
        setCursor(Qt::SizeFDiagCursor);
    else if (right)
        setCursor(Qt::SizeHorCursor);
    else if (bottom)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QToolBar::mouseMoveEvent(Event);
}

void TQORToolBar::mouseReleaseEvent(QMouseEvent* Event)
{
    const bool dragging = m_widthDrag || m_heightDrag;
    m_widthDrag = false;
    m_heightDrag = false;
    if (!dragging)
        QToolBar::mouseReleaseEvent(Event);
}

void TQORToolBar::resizeEvent(QResizeEvent* Event)
{
    QToolBar::resizeEvent(Event);
    Q_EMIT OnResize();
}

void TQORToolBar::actionEvent(QActionEvent* Event)
{
    QToolBar::actionEvent(Event);
    // A button whose caption grew (a command renamed by its window) would slip behind
    // the band's chevron: a band in a control bar widens to what it holds.
    // Its button takes the new caption after the bar hears of it: measured once it has.
    if (Event->type() == QEvent::ActionChanged && qobject_cast<TControlBar*>(parentWidget()))
        QMetaObject::invokeMethod(this, GuardCommand([this] {
            if (const int needed = sizeHint().width(); width() < needed)
                resize(needed, height());
        }), Qt::QueuedConnection);
}

// --- Routines ----------------------------------------------------------------------------

int GetBandContentHeight(const QWidget* Band)
{
    const int limit = Band->height() + (Band->height() / 3) * 2;
    int result = 0;
    for (QObject* o : Band->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->isHidden())
            continue;
        const int bottom = w->y() + w->height();
        if (bottom < limit)
            result = std::max(result, bottom);
    }
    return result;
}

void FixToolBarControls(QWidget* Bar)
{
    bool found = false;
    for (QObject* o : Bar->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        w->setMaximumHeight(QWIDGETSIZE_MAX);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            label->adjustSize();
            found = true;
        } else if (qobject_cast<QAbstractSpinBox*>(w)) {
            found = true;
        }
    }
    if (auto* bar = qobject_cast<TQORToolBar*>(Bar); bar && found) {
        bar->SetButtonHeight(bar->height() - 3);
        Q_EMIT bar->OnResize();
    }
}

void RelayoutControlBar(TControlBar* ControlBar)
{
    if (!ControlBar)
        return;
    const bool snap = ControlBar->RowSnap();
    ControlBar->SetRowSnap(false);

    const QList<QWidget*> bands = ControlBar->Bands();
    int rowHeight = 0;
    for (QWidget* band : bands)
        rowHeight = std::max(rowHeight, GetBandContentHeight(band));
    // Bands whose contents are not laid out yet measure nothing: a row of no height would
    // hide them all.
    if (rowHeight <= 0) {
        ControlBar->SetRowSnap(snap);
        return;
    }

    // Ordered by row, then by left; equal keys keep their order.
    std::multimap<QString, QWidget*> ordered;
    for (QWidget* band : bands) {
        const int row = int(std::nearbyint(double(band->y() - 2) / double(ControlBar->RowSize() + 2)));
        ordered.emplace(ZeroPad(QString::number(row), 4) + u'/' + ZeroPad(QString::number(band->x()), 4), band);
    }
    ControlBar->SetRowSize(rowHeight + 4);
    for (const auto& [key, band] : ordered) {
        const int row = StrToIntVal(key.left(4));
        band->setMinimumHeight(rowHeight);
        band->setMaximumHeight(rowHeight);
        band->resize(band->width(), rowHeight);
        FixToolBarControls(band);
        band->move(band->x(), row * ControlBar->RowSize() + row * 2);
    }
    ControlBar->SetRowSnap(snap);
}
