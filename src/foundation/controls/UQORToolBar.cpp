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
#include <QWidgetAction>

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

namespace {
const char kGivenWidth[] = "zefoGivenWidth";
const char kFittedWidth[] = "zefoFittedWidth";
}

int TControlBar::GivenWidth(const QWidget* Band)
{
    const QVariant given = Band->property(kGivenWidth);
    return given.isValid() ? given.toInt() : Band->width();
}

void TControlBar::FitBandsToWidth()
{
    if (m_fitting)
        return;
    m_fitting = true;
    const int right = contentsRect().right() + 1;
    for (QWidget* band : Bands()) {
        if (!qobject_cast<QToolBar*>(band) || band->isHidden())
            continue;
        if (!band->property(kGivenWidth).isValid())
            band->setProperty(kGivenWidth, band->width());
        const int wanted = band->property(kGivenWidth).toInt();
        const int room = std::max(right - band->x(), band->minimumSizeHint().width());
        const int width = std::min(wanted, room);
        band->setProperty(kFittedWidth, width);
        if (width != band->width())
            band->resize(width, band->height());
    }
    m_fitting = false;
}

void TControlBar::resizeEvent(QResizeEvent* Event)
{
    QFrame::resizeEvent(Event);
    FitBandsToWidth();
}

bool TControlBar::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (Watched->parent() == this) {
            // A width set by anyone but the fitting (the layout, the person's drag) is the given one.
            // (A band not shown yet hears of its fitting only later.)
            if (Event->type() == QEvent::Resize && !m_fitting && qobject_cast<QToolBar*>(Watched)
                && Watched->property(kFittedWidth).toInt() != static_cast<QWidget*>(Watched)->width())
                Watched->setProperty(kGivenWidth, static_cast<QWidget*>(Watched)->width());
            if (Event->type() != QEvent::Hide)
                QMetaObject::invokeMethod(this, &TControlBar::FitBandsToWidth, Qt::QueuedConnection);
            AlignBands();
        }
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

bool TQORToolBar::event(QEvent* Event)
{
    const bool result = QToolBar::event(Event);
    // A control that grew after the band was laid out (a list filled later) would slip behind
    // the chevron: the band widens with it. Only growth counts (until first heard of, over the
    // width given), so a band dragged narrower stays.
    if (Event->type() == QEvent::LayoutRequest && qobject_cast<TControlBar*>(parentWidget())) {
        const int needed = sizeHint().width();
        const int given = TControlBar::GivenWidth(this);
        if (needed > (m_needed > 0 ? m_needed : given) && given < needed)
            resize(needed, height());
        m_needed = needed;
    }
    return result;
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

// --- Buttons of a bar ------------------------------------------------------------------------

namespace {
// Stands for a button made elsewhere: the bar shows the button itself; its chevron menu,
// which leaves out a bar's own widgets, lists this action, which mirrors the button when the
// menu opens and clicks it when chosen.
class TBarButtonAction : public QWidgetAction {
public:
    TBarButtonAction(QToolBar* Bar, QToolButton* Button) : QWidgetAction(Bar), m_button(Button)
    {
        Mirror();
        connect(this, &QAction::triggered, this, [this] {
            if (m_button)
                m_button->click();
        });
    }

protected:
    QWidget* createWidget(QWidget* Parent) override
    {
        if (qobject_cast<QToolBar*>(Parent))
            return m_button;
        // A menu: it shows the action as an item; brought up to date each time it opens.
        if (auto* menu = qobject_cast<QMenu*>(Parent); menu && !menu->property(kMirrored).toBool()) {
            menu->setProperty(kMirrored, true);
            connect(menu, &QMenu::aboutToShow, menu, [menu] {
                for (QAction* a : menu->actions())
                    if (auto* own = dynamic_cast<TBarButtonAction*>(a))
                        own->Mirror();
            });
        }
        return nullptr;
    }
    // The button belongs to its bar, not to this action.
    void deleteWidget(QWidget*) override {}

private:
    static constexpr char kMirrored[] = "zefoMirrorsBarButtons";

    void Mirror()
    {
        if (!m_button)
            return;
        // Every change of the action sets the button's enabled state from it: that is
        // read first and set first.
        const bool enabled = m_button->isEnabled();
        const bool checkable = m_button->isCheckable();
        const bool checked = m_button->isChecked();
        const QString text = m_button->text();
        const QString tip = m_button->toolTip();
        const QIcon icon = m_button->icon();
        setEnabled(enabled);
        setText(text);
        // A change of the action relays the bar out: only a new picture is set.
        if (icon.cacheKey() != this->icon().cacheKey())
            setIcon(icon);
        setToolTip(tip);
        setCheckable(checkable);
        setChecked(checked);
    }

    QPointer<QToolButton> m_button;
};
}

void AddBarButton(QToolBar* Bar, QToolButton* Button)
{
    if (!Bar || !Button)
        return;
    Bar->addAction(new TBarButtonAction(Bar, Button));
}
