#pragma once
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QMenu>
#include <QToolBar>

#include "foundation/controls/UniversalForm_Form.h"

class QMenu;

// The band container: every child widget is a band placed at its own bounds in
// rows RowSize high. With AutoSize the bar is as high as its visible bands.
class TControlBar : public QFrame, public IAutoSizeParent {
    Q_OBJECT
public:
    explicit TControlBar(QWidget* Parent = nullptr);
    ~TControlBar() override;

    // The bands in child order.
    QList<QWidget*> Bands() const;
    int RowSize() const { return m_rowSize; }
    void SetRowSize(int Value) { m_rowSize = Value; }
    bool RowSnap() const { return m_rowSnap; }
    void SetRowSnap(bool Value) { m_rowSnap = Value; }
    bool AutoSize() const override { return m_autoSize; }
    void SetAutoSize(bool Value) override;
    QMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu* Value) { m_popupMenu = Value; }
    // Fits the height to the bands when AutoSize is on.
    void AlignBands();
    // A tool bar never reaches past the bar's right edge: narrower, it shows its chevron with
    // what it cannot show; it widens again to the width it was given as room comes back.
    void FitBandsToWidth();
    // The width a band was given (laid out, dragged, loaded), before a narrow bar cut it.
    static int GivenWidth(const QWidget* Band);

protected:
    void childEvent(QChildEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    int m_rowSize = 26;
    bool m_rowSnap = true;
    bool m_autoSize = false;
    bool m_aligning = false;
    bool m_fitting = false;
    QPointer<QMenu> m_popupMenu;
};

class QToolButton;
// Puts Button (made by the caller, with its own signals) on Bar so that, cut off by the bar's
// width, it is offered in the bar's chevron menu as a command of its caption and picture.
void AddBarButton(QToolBar* Bar, QToolButton* Button);

// A tool bar the user can widen (and, with MouseHeightSize, heighten) with the
// mouse inside a control bar.
class TQORToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TQORToolBar(QWidget* Parent = nullptr);
    ~TQORToolBar() override;

    bool MouseSize() const { return m_mouseSize; }
    void SetMouseSize(bool Value);
    bool MouseHeightSize() const { return m_mouseHeightSize; }
    // A tool bar with AutoSize keeps its own size when the layout is loaded.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool Value) { m_autoSize = Value; }
    void SetButtonHeight(int Value);

Q_SIGNALS:
    void OnResize();

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void actionEvent(QActionEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    bool Sizable() const;
    bool InRightZone(const QPoint& P) const;
    bool InBottomZone(const QPoint& P) const;

    bool m_mouseSize = true;
    bool m_mouseHeightSize = false;
    bool m_autoSize = false;
    bool m_wrapable = true;
    bool m_widthDrag = false;
    bool m_heightDrag = false;
    QPoint m_dragStart;
    int m_dragWidth = 0;
    int m_dragHeight = 0;
    int m_needed = 0;
};

// The greatest bottom edge among Band's child controls that end above its
// height plus two thirds of it; 0 when none.
int GetBandContentHeight(const QWidget* Band);
// Lifts the height limits of Bar's controls and re-fits its labels; a bar with
// labels or spin boxes gets buttons 3 pixels lower than itself.
void FixToolBarControls(QWidget* Bar);
// Puts the bands into rows of one height, in the order of their rows and lefts.
void RelayoutControlBar(TControlBar* ControlBar);
