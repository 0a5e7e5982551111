#pragma once
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "formengine/UFormulData.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulLabels.h"
#include "foundation/TStringList.h"

class QPaintDevice;
class QPainter;
class TActiveLayers;
class TDataLink;
class TFormulData;
class TFormulField;
class TFormulFieldList;
class TFormulScrollBox;
class TFrameBox;
class TScaler;
class TSourceElement;
class TSourceSheet;

// Height percentage with which screen pages make their scalers (100: none).
extern double FormulAspectRatio;

// Outer edge of a page as a raised or lowered panel draws it.
enum class TPanelBevel { bvNone, bvLowered, bvRaised };

using TPanelNotifyEvent = std::function<void(class TFormulPanel* Sender)>;

// One page of a form document: its drawing elements at the panel's scale,
// painted into any painter (screen, printer, PDF, image). The panel is no
// widget; the page view places and paints its panels itself, and
// TFormulPanelWidget shows a single one.
//
// Coordinates: Left/Top/Width/Height are pixels of the surface the panel lies
// on; everything else (hit tests, paint) works in the panel's own pixels.
class TFormulPanel : public TObject, public TFormulPanelHost {
public:
    TFormulPanel();
    ~TFormulPanel() override;
    TFormulPanel(const TFormulPanel&) = delete;
    TFormulPanel& operator=(const TFormulPanel&) = delete;

    // --- Building and data --------------------------------------------------
    TFormulData* FormulData() const { return FFormulData; }
    void SetFormulData(TFormulData* Value);
    int ActivePage() const { return FActivePage; }
    void SetActivePage(int Value);
    // 0 nothing built, 1 the sheet, 2 every element.
    int BuildStage() const { return FStage; }
    void BuildPage();
    void ClearPage();
    void UpdateFieldLabels(TFormulFieldList* Fields);
    void UpdateFieldLabels();   // with the document's fields
    void UpdateElementControls();
    // Builds the page first when it has no sheet yet; nullptr: no sheet.
    TSourceSheet* GetSheet();
    TFormulElement* FindElement(const TSourceElement* Source) const;
    bool GetElementRect(const TSourceElement* Source, QRect& R);
    // The elements with the fields' present values.
    TFormulElementList& Elements();
    const TFormulElementList& Elements() const;
    // P in the panel's pixels, unrotated by the page angle.
    TFormulElement* ElementAtPoint(QPoint P, int DX, int DY, bool FieldsOnly) const;
    TFormulField* FieldAtPoint(QPoint P, int DX, int DY) const;

    // --- Scale --------------------------------------------------------------
    double ScaleX() const { return FScaleX; }
    double ScaleY() const { return FScaleY; }
    void SetScale(double Value);
    void SetScaleX(double Value);
    void SetScaleY(double Value);
    void SetScaleXY(double NewScaleY, double NewScaleX);
    // Made on first use for the reference device.
    TScaler* GetScaler();
    // Copies the factors of Value (the printer's); nullptr drops the own scaler.
    void SetScaler(const TScaler* Value);
    void ResetScaler();
    // The device the own scaler is made for; none: a screen-like 96 dpi surface.
    void SetReferenceDevice(const QPaintDevice* Device);
    int GetScaledPageWidth();
    int GetScaledPageHeight();
    double Angle() const { return FAngle; }
    void SetAngle(double Value);
    void RefreshLayout();
    TPanelNotifyEvent OnAfterScale;

    // --- Print-side settings ------------------------------------------------
    bool BuildAllAtOnce() const { return FBuildAllAtOnce; }
    void SetBuildAllAtOnce(bool Value) { FBuildAllAtOnce = Value; }
    void SetBuildAllFlag(bool Value) { FBuildAllFlag = Value; }
    // A copy is kept; nullptr shows every layer.
    void SetActiveLayers(const TActiveLayers* Layers);
    const TActiveLayers* ActiveLayers() const { return FActiveLayers.get(); }
    // Lines name=X~Y~W~H in definition units; a copy is kept; nullptr removes all.
    void SetCorrections(const TStringList* Lines);
    const TStringList* Corrections() const { return FCorrections.get(); }
    // Multiplies the painter's transform by the turn of a page, as the printing
    // code does before painting a rotated page into a device.
    static void SetCanvasTransform(QPainter& Painter, const QTransform& Transform);
    void SetAALevel(int Level);
    int GetAALevel() const override;
    bool IsScreenPage() const override { return FParentScrollBox != nullptr; }

    // --- Placement ------------------------------------------------------------
    int Left() const { return FLeft + FPositionOffset; }
    int Top() const { return FTop + FPositionOffset; }
    void SetLeft(int Value) { FLeft = Value - FPositionOffset; }
    void SetTop(int Value) { FTop = Value - FPositionOffset; }
    void MoveBy(int DX, int DY) { FLeft += DX; FTop += DY; }
    void SetPositionOffset(int Offset) { FPositionOffset = Offset; }
    // Client size: the page in pixels plus one (the turned page's bounds when rotated).
    int Width() const { return FClientWidth; }
    int Height() const { return FClientHeight; }
    QRect BoundsRect() const { return QRect(Left(), Top(), Width(), Height()); }
    // Page size in pixels, before rotation.
    QSize PagePixelSize() const { return QSize(FPageWidth, FPageHeight); }

    QColor Color() const { return FColor; }
    void SetColor(const QColor& Value) { FColor = Value; }
    TPanelBevel BevelOuter = TPanelBevel::bvRaised;
    Qt::CursorShape Cursor = Qt::ArrowCursor;
    bool MovedPanel = false;
    bool AutoSelected = true;
    bool DoubleBuffered = false;
    TFormulScrollBox* ParentScrollBox() const { return FParentScrollBox; }
    void SetParentScrollBox(TFormulScrollBox* Value) { FParentScrollBox = Value; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value);
    // Definition units (edges); an empty rectangle frees the frame.
    void SetFrameRect(const QRect& R);
    QRect FrameRect() const { return FFrameRect; }
    // nullptr while there is no frame.
    const TFrameBox* FrameBox() const { return FFrameBox.get(); }
    TPanelNotifyEvent OnMove;
    TPanelNotifyEvent OnSelected;

    // Maps panel pixels of the turned page back to the unturned page.
    QPoint UnrotatePoint(QPoint P) const;
    QTransform RotationTransform() const;

    // --- Painting -------------------------------------------------------------
    // Paints the page with its top-left corner at the painter's origin,
    // building what is not built yet. Rotated pages are turned here.
    void Paint(QPainter& Painter);
    // Asks the surface showing the panel to paint it again.
    std::function<void()> OnInvalidate;
    void Invalidate() const;
    // Asks the surface to paint a rectangle of the panel (panel pixels) again;
    // a surface without it is asked for the whole panel.
    std::function<void(const QRect&)> OnInvalidateRect;
    void InvalidateRect(const QRect& R) const;

    // --- Screen image ---------------------------------------------------------
    // With the cache on, painting into a screen surface (a widget, image or
    // pixmap, moved by whole pixels) copies an image of the page kept at the
    // surface's pixel ratio. The image is made again when the scale, the page or
    // what the page shows for good changes; elements whose look changed since
    // (values, marks, highlights) are painted again into it over their own
    // rectangles. Printers, PDF and pictures always get the elements themselves.
    void SetPaintCache(bool Value);
    // Makes the image again on its next use.
    void InvalidateCache();
    // Lets the image go until the page is painted again.
    void ReleasePageImage();
    bool HoldsPageImage() const { return !FCache.isNull(); }
    // Asks the surface for the rectangles of the elements that look different
    // from the page image, or for the whole panel when there is no image yet.
    void InvalidateChangedElements();
    struct TCacheStats {
        int Builds = 0;       // whole images made
        int Repaints = 0;     // rectangles painted again into the image
    };
    const TCacheStats& CacheStats() const { return FCacheStats; }

    // --- Mouse (a panel outside a page view may be selected and dragged) -----
    void MouseDown(Qt::MouseButton Button, QPoint ScreenPoint);
    void MouseMove(QPoint ScreenPoint);
    void MouseUp(Qt::MouseButton Button);

private:
    void DataActivate();
    void DataDeactivate();
    void BuildElements(bool SheetOnly, bool AllButSheet);
    void CreateElement(TSourceElement* Source);
    void ResizeToPage();
    // Elements point into their document: they go with it.
    void DropIfDocumentGone() const;
    void ApplyScale();
    void Rescaled();   // after any change of scale: layout and the event
    bool ElementLayerVisible(const TSourceElement* Source) const;
    QSize SheetUnits() const;
    // The sheet in definition units, as turned by the panel's angle.
    QSize TurnedSheetUnits();
    void PaintBackground(QPainter& Painter, int W, int H) const;
    // Background and elements (turned), without the frame box and selection.
    void PaintPage(QPainter& Painter);
    void PaintOverlays(QPainter& Painter);
    // The frame box or the selection is shown above the page.
    bool HasOverlays() const;
    // The part of the panel (panel pixels) the painter's clip lets through.
    QRect ExposedArea(const QPainter& Painter) const;
    // The part of the panel (panel pixels) a paint puts on the screen: none unless the
    // painter paints a widget into its window's surface.
    QRegion AreaOnScreen(const QPainter& Painter) const;
    // False also lets a page image too large to keep go.
    bool CanPaintFromCache(const QPainter& Painter);
    // Whatever of the image is made anew outside OnScreen is asked of the surface, as no
    // later look finds it changed.
    void UpdateCache(qreal PixelRatio, QImage::Format Format, QPainter::RenderHints Hints, const QRegion& OnScreen);
    void BuildCache(qreal PixelRatio, QImage::Format Format);
    // The rectangles (panel pixels) of the elements whose look differs from the image's.
    QList<QRect> ChangedAreas() const;
    void RepaintCacheArea(const QRect& R);
    // Values changed: the surface hears of the changed rectangles once the
    // current event is done, however many fields the change went through.
    void PostLookCheck();
    bool FLookCheckPosted = false;
    // Field values changed since the labels last took them: they take them
    // before anything reads or paints the elements.
    void TakeFieldValues() const;
    bool FLabelsStale = false;

    QPointer<TFormulData> FFormulData;
    std::unique_ptr<TDataLink> FDataLink;
    int FActivePage = 1;
    int FStage = 0;
    QList<TSourceElement*> FPending;
    std::unique_ptr<TFormulElementList> FElements;
    std::unique_ptr<TScaler> FScaler;
    const QPaintDevice* FReferenceDevice = nullptr;
    TSourceSheet* FSheet = nullptr;
    double FScaleX = 100;
    double FScaleY = 100;
    double FAngle = 0;
    int FPageWidth = 0;
    int FPageHeight = 0;
    int FClientWidth = 0;
    int FClientHeight = 0;
    int FLeft = 0;
    int FTop = 0;
    int FPositionOffset = 0;
    QColor FColor = QColor(Qt::white);
    bool FBuildAllAtOnce = false;
    bool FBuildAllFlag = false;
    std::unique_ptr<TActiveLayers> FActiveLayers;
    std::unique_ptr<TStringList> FCorrections;
    QRect FCorrectionUnion;
    int FAALevel = 0;
    bool FAALevelSet = false;
    TFormulScrollBox* FParentScrollBox = nullptr;
    bool FSelected = false;
    QRect FFrameRect;
    std::unique_ptr<TFrameBox> FFrameBox;
    void ApplyFrameRect();
    // Drag of a page outside a page view.
    bool FDragging = false;
    bool FMoved = false;
    bool FSelectedByPress = false;
    QPoint FLastPoint;
    // The page image and what it was made with.
    bool FPaintCache = false;
    bool FCacheValid = false;
    QImage FCache;
    struct TCacheKey {
        QSize Size;
        qreal PixelRatio = 1;
        QImage::Format Format = QImage::Format_Invalid;
        int Hints = 0;
        int AALevel = 0;
        bool FieldTextSmooth = true;
        QRgb Color = 0;
        TPanelBevel Bevel = TPanelBevel::bvNone;
        bool operator==(const TCacheKey&) const = default;
    } FCacheKey;
    // The reach of every element and the look of the live ones as the image shows them.
    std::vector<QRect> FCachedExtents;
    std::vector<int> FLive;
    std::vector<TElementLook> FCachedLooks;
    TCacheStats FCacheStats;
};

// Shows one panel as a widget of the page's size; presses go to the panel.
class TFormulPanelWidget : public QWidget {
    Q_OBJECT
public:
    explicit TFormulPanelWidget(QWidget* Parent = nullptr);
    ~TFormulPanelWidget() override;
    TFormulPanel& Panel() { return *FPanel; }
    // Takes the panel's size and position.
    void SyncGeometry();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    std::unique_ptr<TFormulPanel> FPanel;
};
