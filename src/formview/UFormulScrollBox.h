#pragma once
#include <QAbstractScrollArea>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

#include "formview/UFormulPanel.h"

class QTimer;
class TDataLink;
class TFormulData;
class TFormulElement;
class TFormulField;

// Reports errors of the form view that have no caller to go to (painting);
// none: they are passed over.
using TFormulMessageHandler = std::function<void(const QString& Message)>;
extern TFormulMessageHandler FormulMessageHandler;

enum TPagesArrange { pa_TopToDown, pa_LeftToRight };
enum TFormulScrollBoxStyle { fsbs_vert, fsbs_Horz };

using TScrollNotifyEvent = std::function<void(QObject* Sender)>;
using TChangeControlFrameEvent = std::function<void(QObject* Sender, TFormulField* Field, TFormulElement* Element)>;

// The label above a page: paints its whole background.
class TPageNumLabel : public QLabel {
    Q_OBJECT
public:
    explicit TPageNumLabel(QWidget* Parent = nullptr);
};

// The scrollable view of one document: a page panel per page, laid out in rows
// (pa_TopToDown) or columns (pa_LeftToRight), scaled to a percentage or to fit,
// scrolled by drag, wheel and keys. Panels are painted into the viewport; their
// Left/Top are viewport pixels and move with the scroll position.
class TFormulScrollBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double MinScale = 10;
    static constexpr double MaxScale = 1000;
    static constexpr double FitScale = -1;

    explicit TFormulScrollBox(QWidget* Parent = nullptr);
    ~TFormulScrollBox() override;

    // --- Document and pages ---------------------------------------------------
    TFormulData* FormulData() const { return FFormulData; }
    void SetFormulData(TFormulData* Value);
    // Out of sight a view without pages makes them when it comes into sight or when they
    // are asked for: a set of thousands of documents holds a view of each.
    void CreatePanels(bool KeepExisting);
    void ClearPanels();
    // Out of sight, the view gives back its pages: they are made again, where they stood,
    // when it comes into sight or they are asked for.
    void ReleasePanels();
    // The pages are made, not waiting to be.
    bool HoldsPanels() const { return !FPanelsWanted && !FPanels.empty(); }
    void BuildPanel(TFormulPanel* Panel);
    int PanelCount() const
    {
        ensurePanels();
        return int(FPanels.size());
    }
    TFormulPanel* GetPanel(int Index) const;
    TFormulPanel* FindPanelByPage(int Page) const;
    // The label above the panel at Index, nullptr without one.
    QLabel* PageLabel(int Index) const;

    // --- Questions about points (P in viewport pixels) --------------------------
    int GetCurrentPage() const;
    TFormulPanel* GetAnchorPoint(QPoint& P) const;
    TFormulPanel* PanelAtPoint(QPoint P, int DX, int DY) const;
    TFormulField* FieldAtPoint(QPoint P, int DX, int DY) const;
    // Edges in definition units; empty for nullptr.
    void GetVisiblePageRect(TFormulPanel* Panel, QRect& R) const;

    void UpdatePanelControls();
    void ResetScalers();
    void UpdateFieldLabels();
    void RepaintPanels();
    void SetAALevel(int Level);

    // --- Scale and layout -----------------------------------------------------
    double Scale() const { return FScale; }
    void SetScale(double Value);
    double ScaleHeight() const { return FScaleHeight; }
    void SetScaleHeight(double Value);
    void ZoomBy(double Delta);
    void RescalePanels(double Delta);
    void ArrangePanels();
    double Angle() const { return FAngle; }
    void SetAngle(double Value);
    TFormulScrollBoxStyle Style() const { return FStyle; }
    void SetStyle(TFormulScrollBoxStyle Value) { FStyle = Value; }
    int LeftMarg() const { return FLeftMarg; }
    void SetLeftMarg(int Value);
    int TopMarg() const { return FTopMarg; }
    void SetTopMarg(int Value);
    int DistancePanels() const { return FDistancePanels; }
    void SetDistancePanels(int Value) { FDistancePanels = Value; }
    int DistanceXPanels() const { return FDistanceXPanels; }
    void SetDistanceXPanels(int Value) { FDistanceXPanels = Value; }
    int ColCount() const { return FColCount; }
    // At least 1.
    void SetColCount(int Value);
    TPagesArrange PagesArrange() const { return FPagesArrange; }
    void SetPagesArrange(TPagesArrange Value) { FPagesArrange = Value; }
    Qt::CursorShape PanelsCursor() const { return FPanelsCursor; }
    void SetPanelsCursor(Qt::CursorShape Value);
    QLabel* PageNumberCaption() const { return FPageNumberCaption; }
    void SetPageNumberCaption(QLabel* Value) { FPageNumberCaption = Value; }
    const QString& PageNumberTemplate() const { return FPageNumberTemplate; }
    void SetPageNumberTemplate(const QString& Value);
    // The viewport's size.
    int ClientWidth() const;
    int ClientHeight() const;

    // --- Scrolling ------------------------------------------------------------
    int HorzPosition() const;
    int VertPosition() const;
    void SetHorzPosition(int Value);
    void SetVertPosition(int Value);
    void ScrollToPage(int Page);
    // P in the panel's pixels; Mode 0 centres it, 1 keeps its relative place.
    void ScrollToPoint(TFormulPanel* Panel, QPoint P, int Mode);
    // The last left press and release were a click (moved less than 4 pixels).
    bool WasClick() const { return FClick; }
    // While the shown pixels and the widgets on the pages move together: a widget
    // moved now must not move itself again until the move is done.
    bool ScrollingContents() const { return FScrollingContents; }

    // --- Highlighted fields -----------------------------------------------------
    void HighlightField(TFormulField* Field, bool On);
    void ClearHighlights();
    bool IsFieldHighlighted(const TFormulField* Field) const;

    TScrollNotifyEvent OnScroll;
    // After the client area changed its size and the pages followed.
    TScrollNotifyEvent OnResize;
    TChangeControlFrameEvent OnChangeControlFrame;

    // Page-number text: %s takes the page, then the count; %% is a percent
    // sign. False for any other directive or a missing argument.
    static bool FormatPageNumber(const QString& Template, int Page, int Count, QString& Result);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void scrollContentsBy(int DX, int DY) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void makePanels(bool KeepExisting);
    void ensurePanels() const
    {
        if (FPanelsWanted)
            const_cast<TFormulScrollBox*>(this)->makePanels(false);
    }
    // Page images are kept for the pages on screen and those a screen away.
    void ReleaseFarPageImages();
    void DataActivated();
    void DataDeactivated();
    void FitPages(int AvailW, int AvailH);
    void FitPanel(TFormulPanel* Panel, int AvailW, int AvailH);
    void UpdateScrollRanges();
    void RestoreAnchor(TFormulPanel* Panel, QPoint P, bool Anchored);
    int ContentBottom() const;
    void EndDrag();

    QPointer<TFormulData> FFormulData;
    std::unique_ptr<TDataLink> FDataLink;
    std::vector<std::unique_ptr<TFormulPanel>> FPanels;
    bool FPanelsWanted = false;   // made when the view is shown or they are asked for
    QList<QPointer<QLabel>> FLabels;   // one per panel, may be null
    QList<TFormulField*> FHighlighted;
    double FScale = 100;
    double FScaleHeight = 100;
    double FAngle = 0;
    TFormulScrollBoxStyle FStyle = fsbs_vert;
    int FLeftMarg = 10;
    int FTopMarg = 10;
    int FDistancePanels = 25;
    int FDistanceXPanels = 5;
    int FColCount = 1;
    TPagesArrange FPagesArrange = pa_TopToDown;
    Qt::CursorShape FPanelsCursor = Qt::ArrowCursor;
    QPointer<QLabel> FPageNumberCaption;
    QString FPageNumberTemplate = QStringLiteral("%s");
    int FAALevel = 0;
    bool FAALevelSet = false;
    int FRescaling = 0;
    bool FUpdatingRanges = false;
    bool FScrollingContents = false;
    // Drag scrolling.
    bool FDragging = false;
    bool FMoved = false;
    bool FClick = false;
    QPoint FPressPoint;
    QPoint FLastPoint;
    QTimer* FDragTimer = nullptr;
    Qt::CursorShape FSavedCursor = Qt::ArrowCursor;
};
