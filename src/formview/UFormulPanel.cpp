/*
 * Shows one page of a form document: the definition elements of the active page become page
 * elements, which are scaled, turned and painted either directly or through a page image. Building
 * runs in stages from 0 to 2, with the sheet giving colour and size and the other elements
 * following. The page elements are made with the panel's scaler, so scale and angle work by
 * changing its factors and laying the page out again. While a valid page image exists, field
 * changes only mark the labels stale, and reading methods catch up first. The widget at the end
 * passes paint and mouse events to its panel and turns the panel's callbacks into updates.
 */
#include "formview/UFormulPanel.h"
#include "foundation/UCommand.h"
#include "formview/ParallelCopy.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"
#include "formengine/ULayers.h"
#include "formview/UFormulElements.h"
#include "foundation/UApliParams.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "foundation/controls/UQORForm.h"

// Read when a panel creates its scaler and again in ResetScaler; a new value does not by itself
// reach scalers already made.
double FormulAspectRatio = 100;

namespace {

// Scales outside this range make no sense for a page and would only overflow
// the integer factors of the scaler.
constexpr double kMinPanelScale = 1;
constexpr double kMaxPanelScale = 1000;
// The parser's bound of definition coordinates; corrections from outside keep to it.
constexpr int kMaxUnits = 100000;
// Pages larger than this (device pixels, 64 MB of image) are painted without
// an image: a deep zoom would hold hundreds of megabytes per page.
constexpr qint64 kMaxImagePixels = qint64(16) * 1024 * 1024;

double boundScale(double Value)
{
    // std::clamp would let NaN through, because every comparison with it is false. Infinities also
    // give 100 here, not a limit, while finite values are held: 0.2 becomes 1 and 5000 becomes
    // 1000.
    if (!std::isfinite(Value))
        return 100;
    return std::clamp(Value, kMinPanelScale, kMaxPanelScale);
}

QColor colorOf(TColor C)
{
    if (C == clNone || C == clDefault)
        return QColor(Qt::white);
    // The low byte is red: 0xFF8000 gives red 0, green 128, blue 255.
    return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

// A surface of the usual screen density, for panels that are given no device.
const QImage& defaultReferenceDevice()
{
    // Made once and kept until the program ends, so the returned reference stays valid.
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780);   // 96 dpi
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return image;
}

bool isQuarterTurn(double Angle)
{
    // Rounded before the comparison, so 89.6 counts as a quarter turn. Negative angles are listed
    // too, which frees callers from normalizing first.
    const long r = std::lround(Angle);
    return r == 90 || r == 270 || r == -90 || r == -270;
}

// The item of a correction line: what Val gives, 0 for a bad or missing item,
// held within the coordinates a definition may use.
int correctionItem(const QStringList& Items, int I)
{
    if (I >= Items.size())
        return 0;
    bool ok = false;
    const int v = Items[I].trimmed().toInt(&ok);
    // " 12 " gives 12, "12a" gives 0 and 250000 gives 100000.
    return ok ? std::clamp(v, -kMaxUnits, kMaxUnits) : 0;
}

QRect unite(const QRect& A, const QRect& B)
{
    // A null A is the start of a union. Its stored edges (0, 0, -1, -1) must not take part, or
    // they would pull the result towards the origin.
    if (A.isNull())
        return B;
    return QRect(QPoint(std::min(A.left(), B.left()), std::min(A.top(), B.top())),
                 QPoint(std::max(A.right(), B.right()), std::max(A.bottom(), B.bottom())));
}

// Correction rectangles carry edges as stored (right = X + W), so "empty" is
// read from the edges.
bool edgesEmpty(const QRect& R)
{
    // X = 10 with W = 0 is stored as left 10, right 10. QRect counts that as one pixel wide, so
    // its own isEmpty would not find it empty.
    return R.right() <= R.left() || R.bottom() <= R.top();
}

bool isWhole(qreal Value)
{
    return std::abs(Value - std::round(Value)) < 1e-9;
}

// The format of the surface a painter paints into, when the page image can be
// made in it; Format_Invalid otherwise.
QImage::Format surfaceFormat(const QPaintDevice* Device)
{
    QImage::Format format = QImage::Format_Invalid;
    switch (Device->devType()) {
    case QInternal::Image:
        format = static_cast<const QImage*>(Device)->format();
        break;
    case QInternal::Pixmap:
        format = static_cast<const QPixmap*>(Device)->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                         : QImage::Format_RGB32;
        break;
    // A widget is painted through the backing store of its window, so the format of that image
    // counts. When no such image is found, RGB32 is assumed.
    case QInternal::Widget: {
        const QWidget* window = static_cast<const QWidget*>(Device)->window();
        QBackingStore* store = window ? window->backingStore() : nullptr;
        const QPaintDevice* target = store ? store->paintDevice() : nullptr;
        format = target && target->devType() == QInternal::Image ? static_cast<const QImage*>(target)->format()
                                                                 : QImage::Format_RGB32;
        break;
    }
    default:
        break;
    }
    // Other formats come back as invalid, which makes CanPaintFromCache decline and the page paint
    // its elements directly.
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return format;
    default:
        return QImage::Format_Invalid;
    }
}

// The image is painted with the hints of the painter it is copied into.
void takeHints(QPainter& Painter, int Hints)
{
    // Setting hints only adds to those already on, so the painter's initial hints are cleared
    // first; otherwise the image could be smoother than a direct painting.
    Painter.setRenderHints(Painter.renderHints(), false);
    Painter.setRenderHints(QPainter::RenderHints::fromInt(Hints), true);
}

// Overlapping rectangles joined, so that no area is painted twice.
QList<QRect> joinOverlapping(QList<QRect> Rects)
{
    // Each join restarts the search, because the grown rectangle may now reach one that was
    // already passed and the removal shifts the indexes. With spans 0..10, 20..30 and 5..25, the
    // first two do not meet, but the first and third give 0..25, which then takes in the second.
    // Each join removes one entry, so the loop ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (qsizetype i = 0; i < Rects.size() && !joined; ++i)
            for (qsizetype j = i + 1; j < Rects.size() && !joined; ++j)
                if (Rects[i].intersects(Rects[j])) {
                    Rects[i] |= Rects[j];
                    Rects.removeAt(j);
                    joined = true;
                }
    }
    return Rects;
}

}   // namespace

TFormulPanel::TFormulPanel()
    : FDataLink(std::make_unique<TDataLink>()), FElements(std::make_unique<TFormulElementList>())
{
    FDataLink->SetOnActivate([this](TDataLink*) { DataActivate(); });
    FDataLink->SetOnDeactivate([this](TDataLink*) { DataDeactivate(); });
    FDataLink->SetOnChange([this](TDataLink*) {
        // Waiting needs an image that can still be shown and an application object to carry the
        // posted check. Without either, the labels are renewed at once.
        if (FPaintCache && FCacheValid && QCoreApplication::instance()) {
            // A recalculation changes field after field: the page follows once.
            FLabelsStale = true;
            PostLookCheck();
            return;
        }
        UpdateFieldLabels();
        Invalidate();
    });
}

TFormulPanel::~TFormulPanel()
{
    EndLife();
    ClearPage();
    // The document was handed a plain pointer to a link this panel owns, so it has to be taken
    // back before the member is freed.
    if (FFormulData)
        FFormulData->RemoveDataLink(FDataLink.get());
}

void TFormulPanel::DataActivate()
{
    BuildPage();
    Invalidate();
}

void TFormulPanel::DataDeactivate()
{
    ClearPage();
    Invalidate();
}

void TFormulPanel::Invalidate() const
{
    if (OnInvalidate)
        OnInvalidate();
}

void TFormulPanel::InvalidateRect(const QRect& R) const
{
    // Rectangles are in pixels of the unturned page. On a turned page they would mark the wrong
    // place, so the whole panel is renewed, as it is when no rectangle callback is set.
    if (OnInvalidateRect && FAngle == 0)
        OnInvalidateRect(R);
    else
        Invalidate();
}

// --- Building -------------------------------------------------------------------

void TFormulPanel::SetFormulData(TFormulData* Value)
{
    if (Value == FFormulData)
        return;
    if (FFormulData) {
        FFormulData->RemoveDataLink(FDataLink.get());
        ClearPage();
    }
    // Nothing is built directly here; activation of the link, GetSheet or Paint calls BuildPage.
    FFormulData = Value;
    if (FFormulData)
        FFormulData->AddDataLink(FDataLink.get());
}

void TFormulPanel::SetActivePage(int Value)
{
    // Setting the current page again does nothing once building has begun. At stage 0 it goes on,
    // so the same call can also start the first build.
    if (Value == FActivePage && FStage > 0)
        return;
    ClearPage();
    FActivePage = Value;
    BuildPage();
}

void TFormulPanel::BuildPage()
{
    if (!FFormulData || FFormulData->Elements().Count() == 0)
        return;
    // Stage 0 means nothing is built, 1 the sheet, 2 the whole page. Only stage 0 gathers the
    // pending list; later stages work off what is left of it, so no element is made twice.
    if (FStage == 0) {
        FPending.clear();
        for (TSourceElement* e : FFormulData->Elements())
            if (e && e->Page == FActivePage)
                FPending.append(e);
    }
    // In one go, the page reaches stage 2 in a single call, also from stage 1. Otherwise each call
    // makes one step: the first gives the sheet, so that size and colour are known early, and the
    // second gives the elements and their field values.
    if (FBuildAllAtOnce) {
        if (FStage < 2) {
            BuildElements(false, false);
            FStage = 2;
            UpdateFieldLabels();
        }
        return;
    }
    if (FStage == 0) {
        BuildElements(true, false);
        FStage = 1;
    } else if (FStage == 1) {
        BuildElements(false, true);
        UpdateFieldLabels();
        FStage = 2;
    }
}

void TFormulPanel::BuildElements(bool SheetOnly, bool AllButSheet)
{
    if (!FFormulData)
        return;
    // The lists kept with the page image refer to elements by index, so they are dropped before
    // elements are added.
    InvalidateCache();
    // Copy: building takes elements off the pending list.
    const QList<TSourceElement*> sources(FFormulData->Elements().begin(), FFormulData->Elements().end());
    for (TSourceElement* e : sources) {
        if (!e)
            continue;
        const bool isSheet = e->Is<TSourceSheet>();
        if ((SheetOnly && !isSheet) || (AllButSheet && isSheet))
            continue;
        if (isSheet) {
            // A sheet gets no page element; it supplies the colour, FSheet and the page size. If
            // several sheets lie on the page, the last one in the definition wins.
            if (e->Page == FActivePage && FPending.contains(e)) {
                FColor = colorOf(e->FillColor);
                FSheet = static_cast<TSourceSheet*>(e);
                ResizeToPage();
                FPending.removeOne(e);
            }
        } else {
            CreateElement(e);
        }
    }
    FElements->UpdateControlsAll();
    FElements->ApplyLayerVisibility();
}

bool TFormulPanel::ElementLayerVisible(const TSourceElement* Source) const
{
    // Without a set of active layers everything shows. Layer 0 shows whatever the set contains.
    if (!FActiveLayers || Source->LayerNumber == 0)
        return true;
    return FActiveLayers->ContainsLayer(Source->LayerNumber);
}

void TFormulPanel::CreateElement(TSourceElement* Source)
{
    if (Source->Page != FActivePage || !FPending.contains(Source))
        return;
    std::unique_ptr<TFormulElement> element = CreateFormulElement(FFormulData, GetScaler(), this, Source);
    // Taken off the list even when no element was made, so that a definition element without a
    // page element is not tried again.
    FPending.removeOne(Source);
    if (!element)
        return;
    element->SetLayerVisible(ElementLayerVisible(Source));
    FElements->Add(std::move(element));
}

void TFormulPanel::ClearPage()
{
    FLabelsStale = false;
    InvalidateCache();
    FElements->FreeAll();
    FPending.clear();
    // Back at stage 0, the next BuildPage gathers the pending list anew. FSheet points into the
    // document and goes with the page, while scale, angle, colour and corrections stay.
    FStage = 0;
    FSheet = nullptr;
}

void TFormulPanel::UpdateFieldLabels(TFormulFieldList* Fields)
{
    // Only values from the document's own fields make the labels current. Labels filled from
    // another list leave a pending catch-up in place.
    if (FFormulData && Fields == &FFormulData->Fields())
        FLabelsStale = false;
    FElements->UpdateFromFieldsAll(Fields);
}

void TFormulPanel::TakeFieldValues() const
{
    // Called by const readers such as FindElement, which must not see old captions; hence the
    // cast. The stale mark is cleared in UpdateFieldLabels.
    if (FLabelsStale)
        const_cast<TFormulPanel*>(this)->UpdateFieldLabels();
}

TFormulElementList& TFormulPanel::Elements()
{
    TakeFieldValues();
    return *FElements;
}

const TFormulElementList& TFormulPanel::Elements() const
{
    TakeFieldValues();
    return *FElements;
}

void TFormulPanel::UpdateFieldLabels()
{
    if (FFormulData)
        UpdateFieldLabels(&FFormulData->Fields());
}

void TFormulPanel::UpdateElementControls()
{
    TakeFieldValues();
    InvalidateCache();
    FElements->UpdateControlsAll();
}

TSourceSheet* TFormulPanel::GetSheet()
{
    // Asking for the sheet may build the page. The result is still null without a document or when
    // the page has no sheet.
    if (!FSheet)
        BuildPage();
    return FSheet;
}

TFormulElement* TFormulPanel::FindElement(const TSourceElement* Source) const
{
    if (!Source)
        return nullptr;
    TakeFieldValues();
    for (int i = 0; i < FElements->Count(); ++i)
        if (FElements->GetItem(i)->Source() == Source)
            return FElements->GetItem(i);
    return nullptr;
}

bool TFormulPanel::GetElementRect(const TSourceElement* Source, QRect& R)
{
    TFormulElement* e = FindElement(Source);
    if (!e)
        return false;
    e->GetBounds(R);
    // An element whose bounds are still empty is laid out once and asked again. The result is true
    // whenever the element exists, even if R stays empty.
    if (edgesEmpty(R)) {
        e->UpdateControl();
        e->GetBounds(R);
    }
    return true;
}

void TFormulPanel::DropIfDocumentGone() const
{
    // FFormulData can be null while a page is still built. The page elements refer to definition
    // elements of that document, so they are dropped before a hit test or a painting uses them.
    if (!FFormulData && (FStage > 0 || FElements->Count() > 0 || !FPending.isEmpty()))
        const_cast<TFormulPanel*>(this)->ClearPage();
}

TFormulElement* TFormulPanel::ElementAtPoint(QPoint P, int DX, int DY, bool FieldsOnly) const
{
    DropIfDocumentGone();
    TakeFieldValues();
    // P is in pixels of the panel as shown, while the elements lie on the unturned page, so the
    // point is turned back first.
    return FElements->FindAtPoint(UnrotatePoint(P), DX, FieldsOnly, DY);
}

TFormulField* TFormulPanel::FieldAtPoint(QPoint P, int DX, int DY) const
{
    TFormulElement* e = ElementAtPoint(P, DX, DY, true);
    // The field is looked up in the document by the symbols of the definition element, so the
    // result is null when the element has no source or the document is gone.
    if (!e || !FFormulData || !e->Source())
        return nullptr;
    return FFormulData->FindField(e->Source()->Symbol, e->Source()->SubSymbol);
}

// --- Scale ------------------------------------------------------------------------

void TFormulPanel::SetScale(double Value)
{
    Value = boundScale(Value);
    if (std::abs(FScaleX - Value) < 1e-6 && std::abs(FScaleY - Value) < 1e-6)
        return;
    FScaleX = FScaleY = Value;
    Rescaled();
}

void TFormulPanel::Rescaled()
{
    // The factors come first, since the layout is computed from them, and the callback comes last,
    // so that a listener finds the new sizes.
    ApplyScale();
    RefreshLayout();
    if (OnAfterScale)
        OnAfterScale(this);
}

void TFormulPanel::SetScaleX(double Value)
{
    Value = boundScale(Value);
    if (Value == FScaleX)
        return;
    FScaleX = Value;
    Rescaled();
}

void TFormulPanel::SetScaleY(double Value)
{
    Value = boundScale(Value);
    if (Value == FScaleY)
        return;
    FScaleY = Value;
    Rescaled();
}

// Y comes first in the parameter list. Both axes are set before one common layout, where SetScaleX
// and SetScaleY in turn would lay the page out twice.
void TFormulPanel::SetScaleXY(double NewScaleY, double NewScaleX)
{
    NewScaleX = boundScale(NewScaleX);
    NewScaleY = boundScale(NewScaleY);
    if (NewScaleX == FScaleX && NewScaleY == FScaleY)
        return;
    FScaleX = NewScaleX;
    FScaleY = NewScaleY;
    Rescaled();
}

void TFormulPanel::SetReferenceDevice(const QPaintDevice* Device)
{
    // Only remembered, not owned: the device must live as long as the panel may use it. A scaler
    // already made is not adapted until ResetScaler.
    FReferenceDevice = Device;
}

TScaler* TFormulPanel::GetScaler()
{
    if (!FScaler) {
        const QPaintDevice& device = FReferenceDevice ? *FReferenceDevice : defaultReferenceDevice();
        FScaler = CreateDeviceScaler(device, true, FormulAspectRatio);
        // The plain device factors are saved before the panel's scale is applied. ApplyScale
        // always starts from the saved ones, so the order must stay.
        FScaler->SaveFactors();
        ApplyScale();
    }
    return FScaler.get();
}

void TFormulPanel::SetScaler(const TScaler* Value)
{
    if (!Value) {
        // Elements keep the scaler they were made with: they go first.
        ClearPage();
        FScaler.reset();
        return;
    }
    // The values are copied into the panel's own scaler, because the elements hold on to that
    // object. Saving them afterwards makes them the new base that the panel's scale multiplies.
    // Factors 1 and 2 are numerator and denominator for X, 3 and 4 those for Y.
    TScaler* own = GetScaler();
    own->SetFactor(1, Value->NumX());
    own->SetFactor(3, Value->NumY());
    own->SetFactor(2, Value->DenX());
    own->SetFactor(4, Value->DenY());
    own->SetAspectX(Value->AspectX());
    own->SetAspectY(Value->AspectY());
    own->SetAspectFactor(Value->AspectFactor());
    own->SetInvAspectFactor(Value->InvAspectFactor());
    own->SaveFactors();
    ApplyScale();
}

void TFormulPanel::ResetScaler()
{
    const QPaintDevice& device = FReferenceDevice ? *FReferenceDevice : defaultReferenceDevice();
    // The scaler is updated in place and not replaced, so the elements that were made with it stay
    // connected.
    UpdateDeviceScaler(GetScaler(), device, true, FormulAspectRatio);
    ApplyScale();
    RefreshLayout();
}

void TFormulPanel::ApplyScale()
{
    InvalidateCache();
    if (!FScaler)
        return;
    double sx = FScaleX;
    double sy = FScaleY;
    // The scales belong to the axes on screen, but the elements are laid out on the unturned page.
    // After a quarter turn the page's X runs along the screen's Y: with X 200, Y 100 and 90
    // degrees, the page's X gets 100 and its Y 200.
    if (isQuarterTurn(FAngle))
        std::swap(sx, sy);
    // Computed from the saved factor, not the current one, so scales do not pile up: a saved 96
    // gives 144 at 150 percent and then 48 at 50 percent, where going on from 144 would give 72.
    FScaler->SetFactor(1, TruncToInt(FScaler->SavedFactor(1) * sx / 100));
    FScaler->SetFactor(3, TruncToInt(FScaler->SavedFactor(3) * sy / 100));
}

QSize TFormulPanel::SheetUnits() const
{
    if (!FSheet)
        return QSize();
    // X2 and Y2 belong to the sheet, hence the + 1: 0 to 2099 is 2100 units. Edges in reverse
    // order give 0.
    const int w = std::clamp(FSheet->X2 - FSheet->X1 + 1, 0, kMaxUnits + 1);
    const int h = std::clamp(FSheet->Y2 - FSheet->Y1 + 1, 0, kMaxUnits + 1);
    return QSize(w, h);
}

QSize TFormulPanel::TurnedSheetUnits()
{
    GetSheet();
    QSize s = SheetUnits();
    if (FAngle != 0) {
        int w = s.width(), h = s.height();
        QTransform t;
        // GetRotationXForm takes the size and replaces it with that of the turned page; the
        // transform itself is not needed here.
        GetRotationXForm(w, h, t, FAngle);
        s = QSize(w, h);
    }
    return s;
}

int TFormulPanel::GetScaledPageWidth()
{
    // In definition units, not pixels: a page 2100 units wide gives 3150 at 150 percent. The size
    // is turned before it is scaled, because FScaleX belongs to the screen's horizontal axis.
    return int(std::floor(FScaleX * TurnedSheetUnits().width() / 100));
}

int TFormulPanel::GetScaledPageHeight()
{
    return int(std::floor(FScaleY * TurnedSheetUnits().height() / 100));
}

void TFormulPanel::SetAngle(double Value)
{
    Value = NormalizeAngle(Value);
    if (Value == FAngle)
        return;
    FAngle = Value;
    // A quarter turn exchanges the scales of the two axes, so the factors are set before the page
    // size is computed from them.
    ApplyScale();
    ResizeToPage();
}

void TFormulPanel::RefreshLayout()
{
    TakeFieldValues();
    InvalidateCache();
    FElements->UpdateControlsAll();
    UpdateFieldLabels();
    ResizeToPage();
}

void TFormulPanel::ResizeToPage()
{
    InvalidateCache();
    if (!FSheet)
        return;
    GetScaler();
    const QSize units = SheetUnits();
    int w = units.width();
    int h = units.height();
    // Corrected elements may reach beyond the sheet, and the page grows to the right and downwards
    // to hold them, up to the bound of coordinates.
    if (!FCorrectionUnion.isNull()) {
        w = std::max(w, std::min(FCorrectionUnion.right(), kMaxUnits));
        h = std::max(h, std::min(FCorrectionUnion.bottom(), kMaxUnits));
    }
    FPageWidth = std::max(0, FScaler->UnitsToDevice(w, true, true));
    FPageHeight = std::max(0, FScaler->UnitsToDevice(h, false, true));
    int cw = FPageWidth;
    int ch = FPageHeight;
    if (FAngle != 0) {
        QTransform t;
        GetRotationXForm(cw, ch, t, FAngle);
    }
    // FPageWidth and FPageHeight keep the unturned size, which the rotation starts from. The
    // client size is that of the turned page plus one pixel: an unturned page of 800 x 1000 has a
    // client area of 801 x 1001.
    FClientWidth = cw + 1;
    FClientHeight = ch + 1;
    if (FFrameBox)
        ApplyFrameRect();
}

QTransform TFormulPanel::RotationTransform() const
{
    // Copies, because GetRotationXForm writes the turned size back into them.
    int w = FPageWidth;
    int h = FPageHeight;
    QTransform t;
    if (FAngle != 0)
        GetRotationXForm(w, h, t, FAngle);
    return t;
}

QPoint TFormulPanel::UnrotatePoint(QPoint P) const
{
    if (FAngle == 0)
        return P;
    bool invertible = false;
    const QTransform inv = RotationTransform().inverted(&invertible);
    return invertible ? inv.map(QPointF(P)).toPoint() : P;
}

// --- Print-side settings -------------------------------------------------------------

void TFormulPanel::SetActiveLayers(const TActiveLayers* Layers)
{
    TakeFieldValues();
    InvalidateCache();
    if (Layers) {
        if (!FActiveLayers)
            FActiveLayers = std::make_unique<TActiveLayers>();
        // The layers are copied, so the caller keeps its own list. A null list removes the filter
        // altogether, which differs from an empty one.
        FActiveLayers->Clear();
        for (int i = 0; i < Layers->Count(); ++i)
            FActiveLayers->Add(Layers->GetItem(i));
    } else {
        FActiveLayers.reset();
    }
    for (int i = 0; i < FElements->Count(); ++i) {
        TFormulElement* e = FElements->GetItem(i);
        e->SetLayerVisible(!e->Source() || ElementLayerVisible(e->Source()));
    }
    FElements->ApplyLayerVisibility();
    Invalidate();
}

void TFormulPanel::SetCorrections(const TStringList* Lines)
{
    TakeFieldValues();
    InvalidateCache();
    if (Lines) {
        if (!FCorrections)
            FCorrections = std::make_unique<TStringList>();
        FCorrections->Assign(*Lines);
    } else {
        FCorrections.reset();
    }
    // All earlier corrections are taken back first, so an element missing from the new lines
    // returns to its own place and the union does not grow from call to call.
    FCorrectionUnion = QRect();
    for (int i = 0; i < FElements->Count(); ++i)
        FElements->GetItem(i)->SetCorrection(QRect());
    const int count = FCorrections ? FCorrections->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const QString line = FCorrections->Strings(i);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        TFormulElement* e = FElements->FindByName(line.left(eq));
        if (!e)
            continue;
        // A line reads name=x~y~w~h: 10~20~30~40 after the sign gives the edges 10, 20, 40, 60.
        // Lines without the sign or with an unknown name are passed over.
        const QStringList items = line.mid(eq + 1).split(u'~');
        const int x = correctionItem(items, 0);
        const int y = correctionItem(items, 1);
        const int w = correctionItem(items, 2);
        const int h = correctionItem(items, 3);
        const QRect r(QPoint(x, y), QPoint(x + w, y + h));
        e->SetCorrection(r);
        FCorrectionUnion = unite(FCorrectionUnion, r);
    }
    if (count > 0) {
        // A mark generated for a switch moves with its switch.
        for (int i = 0; i < FElements->Count(); ++i) {
            TFormulElement* mark = FElements->GetItem(i);
            const TSourceElement* s = mark->Source();
            if (!s || !s->HasMarkSymbol || s->MarkSymbol.isEmpty())
                continue;
            TFormulElement* target = FElements->FindByName(
                s->MarkSubSymbol.isEmpty() ? s->MarkSymbol : s->MarkSymbol + u'/' + s->MarkSubSymbol);
            if (!target || edgesEmpty(target->Correction()))
                continue;
            const QRect tb = target->FallbackBounds();
            const QRect tc = target->Correction();
            const QRect own = mark->FallbackBounds();
            // Each edge of the mark moves as far as the same edge of the switch. If the switch
            // goes from left 100, right 200 to left 120, right 230, a mark at 105 to 195 goes to
            // 125 to 225. This replaces a correction given for the mark itself.
            const QRect r(QPoint(own.left() - (tb.left() - tc.left()), own.top() - (tb.top() - tc.top())),
                          QPoint(own.right() - (tb.right() - tc.right()), own.bottom() - (tb.bottom() - tc.bottom())));
            mark->SetCorrection(r);
            FCorrectionUnion = unite(FCorrectionUnion, r);
        }
    }
    // After the loops, because the page size takes the finished union into account.
    ResizeToPage();
    FElements->UpdateControlsAll();
    UpdateFieldLabels();
    Invalidate();
}

void TFormulPanel::SetCanvasTransform(QPainter& Painter, const QTransform& Transform)
{
    // Combined with the transform the painter already has, so its position and pixel ratio are
    // kept.
    Painter.setWorldTransform(Transform, true);
}

void TFormulPanel::SetAALevel(int Level)
{
    InvalidateCache();
    FAALevel = Level;
    // A flag of its own, so that any number, 0 included, can be set as a level. Until then
    // GetAALevel reads the application parameter and falls back to the default when that is not a
    // number.
    FAALevelSet = true;
}

int TFormulPanel::GetAALevel() const
{
    if (FAALevelSet)
        return FAALevel;
    bool ok = false;
    const int level = ApliParams()->GetParam(QStringLiteral("AALevel")).toInt(&ok);
    return ok ? level : DefaultScreenAALevel;
}

// --- Selection and frame --------------------------------------------------------------

void TFormulPanel::SetSelected(bool Value)
{
    if (Value == FSelected)
        return;
    FSelected = Value;
    Invalidate();
    if (OnSelected)
        OnSelected(this);
}

void TFormulPanel::SetFrameRect(const QRect& R)
{
    // Kept in definition units, so that ResizeToPage can compute the box in pixels again after a
    // change of scale.
    FFrameRect = R;
    ApplyFrameRect();
    Invalidate();
}

void TFormulPanel::ApplyFrameRect()
{
    QRect r = FFrameRect;
    const QRect d = edgesEmpty(r) ? QRect() : GetScaler()->UnitsToDeviceRect(r, true);
    if (d.isNull() || edgesEmpty(d)) {
        FFrameBox.reset();
        return;
    }
    if (!FFrameBox) {
        FFrameBox = std::make_unique<TFrameBox>();
        FFrameBox->SetColor(ColorRGB(255, 255, 0));
        FFrameBox->SetWidth(3);
    }
    FFrameBox->SetVisible(true);
    FFrameBox->SetRect(d);
}

// --- Painting ---------------------------------------------------------------------------

void TFormulPanel::PaintBackground(QPainter& Painter, int W, int H) const
{
    Painter.fillRect(QRect(0, 0, W, H), FColor);
    if (BevelOuter == TPanelBevel::bvNone || W < 2 || H < 2)
        return;
    QColor light(Qt::white);
    QColor dark(128, 128, 128);
    // Light edges at the top and left look raised; exchanging the two colours makes the panel look
    // sunken.
    if (BevelOuter == TPanelBevel::bvLowered)
        std::swap(light, dark);
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(light);
    Painter.drawLine(0, 0, W - 1, 0);
    Painter.drawLine(0, 0, 0, H - 1);
    Painter.setPen(dark);
    Painter.drawLine(W - 1, 0, W - 1, H - 1);
    Painter.drawLine(0, H - 1, W - 1, H - 1);
    Painter.restore();
}

void TFormulPanel::PaintPage(QPainter& Painter)
{
    // The background fills the upright client area, so it is painted before the turn. The painter
    // is left turned, which PaintOverlays needs when the page is painted directly; the caller has
    // to save and restore it.
    PaintBackground(Painter, FClientWidth, FClientHeight);
    if (FAngle != 0) {
        Painter.translate(1, 1);
        SetCanvasTransform(Painter, RotationTransform());
    }
    FElements->PaintAll(Painter);
}

// Above the page, turned with it.
void TFormulPanel::PaintOverlays(QPainter& Painter)
{
    if (FFrameBox)
        FFrameBox->PaintTo(Painter);
    if (FSelected) {
        // Exclusive-or with green 128 shows on light and dark pages alike: green 255 becomes 127
        // and 0 becomes 128.
        Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        Painter.setPen(QPen(QColor(0, 128, 0), 5));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRoundedRect(QRect(0, 0, FPageWidth, FPageHeight), 8, 8);
    }
}

bool TFormulPanel::HasOverlays() const
{
    // Overlays are drawn over the page image and never into it, so selecting a page does not make
    // the image invalid.
    return FSelected || (FFrameBox && FFrameBox->Visible());
}

QRect TFormulPanel::ExposedArea(const QPainter& Painter) const
{
    QRect area(0, 0, FClientWidth, FClientHeight);
    if (Painter.hasClipping())
        area &= Painter.clipBoundingRect().toAlignedRect();
    // A widget's painter is limited to the region its paint event asked for.
    if (const QPaintEngine* engine = Painter.paintEngine()) {
        // The system clip is in device pixels and is mapped back to panel coordinates. An empty
        // one means no limit, and rounding outwards keeps partly covered pixels in the area.
        const QRect system = engine->systemClip().boundingRect();
        bool invertible = false;
        const QTransform toPanel = Painter.deviceTransform().inverted(&invertible);
        if (!system.isEmpty() && invertible)
            area &= toPanel.mapRect(QRectF(system)).toAlignedRect();
    }
    return area;
}

QRegion TFormulPanel::AreaOnScreen(const QPainter& Painter) const
{
    const QPaintDevice* device = Painter.device();
    const QPaintEngine* engine = Painter.paintEngine();
    if (!device || !engine || device->devType() != QInternal::Widget)
        return {};
    // A grab or a render of the widget paints into a surface of its own.
    const QWidget* window = static_cast<const QWidget*>(device)->window();
    QBackingStore* store = window ? window->backingStore() : nullptr;
    // An empty region tells UpdateCache that this painting does not reach the screen, so all areas
    // it renews still have to be asked for there.
    if (!store || !engine->paintDevice() || engine->paintDevice() != store->paintDevice())
        return {};
    bool invertible = false;
    const QTransform toPanel = Painter.deviceTransform().inverted(&invertible);
    if (!invertible)
        return {};
    QRegion area(0, 0, FClientWidth, FClientHeight);
    if (Painter.hasClipping())
        area &= Painter.clipRegion();
    // The region the paint event asked for, not its bounds.
    if (const QRegion system = engine->systemClip(); !system.isEmpty())
        area &= toPanel.map(system);
    return area;
}

void TFormulPanel::Paint(QPainter& Painter)
{
    DropIfDocumentGone();
    if (FStage < 2)
        BuildPage();
    // Before the image is brought up to date, since that compares the present looks of the
    // elements with those in the image.
    TakeFieldValues();
    if (CanPaintFromCache(Painter)) {
        UpdateCache(Painter.device()->devicePixelRatio(), surfaceFormat(Painter.device()), Painter.renderHints(),
                    AreaOnScreen(Painter));
        // Only what the painter may touch is copied, pixel for pixel. On an
        // opaque page colour every pixel of the image is opaque (the rest is
        // painted over the background): drawn over the surface it is copied,
        // not blended, also into a surface whose format has an alpha channel.
        if (const QRect area = ExposedArea(Painter); !area.isEmpty()) {
            const int scale = int(std::lround(FCache.devicePixelRatio()));
            const bool copy =
                Painter.compositionMode() == QPainter::CompositionMode_SourceOver && FColor.alpha() == 255;
            if (copy)
                Painter.setCompositionMode(QPainter::CompositionMode_Source);
            // The source is in pixels of the image, the target in panel coordinates: with a ratio
            // of 2, an area at 10, 20 of 30 x 40 is read from 60 x 80 pixels at 20, 40.
            const QRect from(area.topLeft() * scale, area.size() * scale);
            if (!copy || !CopyImageRowsInBands(Painter, area.topLeft(), FCache, from))
                Painter.drawImage(area.topLeft(), FCache, from);
            if (copy)
                Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (!HasOverlays())
            return;
        Painter.save();
        // The image already contains the turn, but the overlays do not, so they need the same
        // transform that PaintPage sets.
        if (FAngle != 0) {
            Painter.translate(1, 1);
            SetCanvasTransform(Painter, RotationTransform());
        }
    } else {
        Painter.save();
        PaintPage(Painter);
    }
    PaintOverlays(Painter);
    Painter.restore();
}

// --- Screen image ---------------------------------------------------------------------------

void TFormulPanel::SetPaintCache(bool Value)
{
    FPaintCache = Value;
    if (!Value)
        ReleasePageImage();
}

void TFormulPanel::ReleasePageImage()
{
    InvalidateCache();
    // InvalidateCache alone keeps the pixels allocated, so that BuildCache can reuse them when
    // size and format still fit; this frees the memory too.
    FCache = QImage();
}

void TFormulPanel::InvalidateCache()
{
    FCacheValid = false;
    // These lists hold indexes and looks of the present elements and must not outlive a change of
    // the element list.
    FCachedLooks.clear();
    FCachedExtents.clear();
    FLive.clear();
}

bool TFormulPanel::CanPaintFromCache(const QPainter& Painter)
{
    if (!FPaintCache || FClientWidth <= 0 || FClientHeight <= 0)
        return false;
    const QPaintDevice* device = Painter.device();
    const QPaintEngine* engine = Painter.paintEngine();
    // Printers, PDF writers and pictures take the elements themselves.
    if (!device || !engine || engine->type() != QPaintEngine::Raster)
        return false;
    if (surfaceFormat(device) == QImage::Format_Invalid)
        return false;
    // The image is copied pixel for pixel: the painter may only move it by
    // whole device pixels (its transform holds the device's pixel ratio).
    const QTransform t = Painter.combinedTransform();
    const qreal ratio = device->devicePixelRatio();
    // Counted in 64 bits and in device pixels: at ratio 1 a client area of 4096 x 4096 just fits,
    // at ratio 2 only 2048 x 2048.
    if (qint64(FClientWidth) * FClientHeight * ratio * ratio > kMaxImagePixels) {
        ReleasePageImage();
        return false;
    }
    // Turning, shearing and zooming are ruled out, because a plain copy of pixels cannot reproduce
    // them.
    return isWhole(ratio) && t.type() <= QTransform::TxScale && t.m11() == ratio && t.m22() == ratio &&
           isWhole(t.dx()) && isWhole(t.dy());
}

void TFormulPanel::UpdateCache(qreal PixelRatio, QImage::Format Format, QPainter::RenderHints Hints,
                               const QRegion& OnScreen)
{
    const QRect client(0, 0, FClientWidth, FClientHeight);
    // Renewed areas outside the present painting still show old pixels on screen. Since the image
    // now counts as current, no later comparison would find them, so they are asked for here.
    const auto renewed = [&](const QRegion& R) {
        for (const QRect& r : R - OnScreen)
            InvalidateRect(r);
    };
    // What shapes the pixels apart from the elements themselves; a difference in any part means
    // painting the whole image again.
    const TCacheKey key{QSize(FClientWidth, FClientHeight), PixelRatio, Format, int(Hints.toInt()), GetAALevel(),
                        FormulFieldTextAntiAlias, FColor.rgba(), BevelOuter};
    if (!FCacheValid || !(key == FCacheKey) || FCachedExtents.size() != size_t(FElements->Count())) {
        FCacheKey = key;
        BuildCache(PixelRatio, Format);
        renewed(client);
        return;
    }
    QList<QRect> areas;
    // FLive holds indexes of the elements that can change by themselves. FCachedLooks runs
    // parallel to FLive, but FCachedExtents has one entry for each element, hence the two
    // different indexes.
    for (size_t k = 0; k < FLive.size(); ++k) {
        const int i = FLive[k];
        const TFormulElement* e = FElements->GetItem(i);
        TElementLook look = e->Look();
        if (look == FCachedLooks[k])
            continue;
        const QRect extent = e->PaintExtent();
        // The old extent has to be cleared of what was there and the new one painted, as a changed
        // element may have grown or moved.
        for (const QRect& r : {FCachedExtents[size_t(i)], extent})
            if (!r.isEmpty())
                areas.append(r);
        FCachedLooks[k] = std::move(look);
        FCachedExtents[size_t(i)] = extent;
    }
    if (areas.isEmpty())
        return;
    // A turned page is painted again whole.
    if (FAngle != 0) {
        BuildCache(PixelRatio, Format);
        renewed(client);
        return;
    }
    QRegion repainted;
    for (const QRect& r : joinOverlapping(areas))
        if (const QRect area = r & client; !area.isEmpty()) {
            RepaintCacheArea(area);
            repainted += area;
        }
    renewed(repainted);
}

void TFormulPanel::BuildCache(qreal PixelRatio, QImage::Format Format)
{
    // Valid again only at the very end, when both the pixels and the lists describing them are
    // complete.
    FCacheValid = false;
    const QSize size(FClientWidth * int(std::lround(PixelRatio)), FClientHeight * int(std::lround(PixelRatio)));
    if (FCache.size() != size || FCache.format() != Format)
        FCache = QImage(size, Format);
    FCache.setDevicePixelRatio(PixelRatio);
    {
        // The inner block ends the painter before the image is used any further.
        QPainter painter(&FCache);
        takeHints(painter, FCacheKey.Hints);
        PaintPage(painter);
    }
    FCachedLooks.clear();
    FCachedExtents.clear();
    FLive.clear();
    FCachedExtents.reserve(size_t(FElements->Count()));
    for (int i = 0; i < FElements->Count(); ++i) {
        const TFormulElement* e = FElements->GetItem(i);
        FCachedExtents.push_back(e->PaintExtent());
        if (e->Live()) {
            FLive.push_back(i);
            FCachedLooks.push_back(e->Look());
        }
    }
    FCacheValid = true;
    ++FCacheStats.Builds;
}

void TFormulPanel::RepaintCacheArea(const QRect& R)
{
    // The area painted whole in a part image of its own, background first and
    // every element reaching into it in page order, then put in place: what
    // lies outside the part cannot be touched, whatever an element paints.
    const qreal ratio = FCache.devicePixelRatio();
    const int scale = int(std::lround(ratio));
    QImage part(R.size() * scale, FCache.format());
    part.setDevicePixelRatio(ratio);
    {
        QPainter painter(&part);
        takeHints(painter, FCacheKey.Hints);
        painter.translate(-R.topLeft());
        PaintBackground(painter, FClientWidth, FClientHeight);
        // UpdateCache has already stored the new extents of changed elements, so the test finds
        // each element where it now paints.
        for (int i = 0; i < FElements->Count(); ++i)
            if (FCachedExtents[size_t(i)].intersects(R))
                FElements->GetItem(i)->Paint(painter);
    }
    QPainter painter(&FCache);
    // Replaces the pixels including their alpha, where blending would let the old content show
    // through a page colour that is not opaque.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(R.topLeft(), part);
    ++FCacheStats.Repaints;
}

QList<QRect> TFormulPanel::ChangedAreas() const
{
    QList<QRect> areas;
    // Without a valid image there is nothing to compare with. The stored looks are left alone
    // here, so the next UpdateCache still finds the same changes and repaints them.
    if (!FCacheValid || FCachedExtents.size() != size_t(FElements->Count()))
        return areas;
    for (size_t k = 0; k < FLive.size(); ++k) {
        const int i = FLive[k];
        const TFormulElement* e = FElements->GetItem(i);
        if (e->Look() == FCachedLooks[k])
            continue;
        for (const QRect& r : {FCachedExtents[size_t(i)], e->PaintExtent()})
            if (!r.isEmpty())
                areas.append(r);
    }
    return joinOverlapping(areas);
}

void TFormulPanel::InvalidateChangedElements()
{
    // Single areas can be named only by comparison with a valid image of an unturned page;
    // otherwise the whole panel is renewed.
    if (!FPaintCache || !FCacheValid || FAngle != 0) {
        Invalidate();
        return;
    }
    const QRect client(0, 0, FClientWidth, FClientHeight);
    for (const QRect& r : ChangedAreas())
        if (const QRect area = r & client; !area.isEmpty())
            InvalidateRect(area);
}

void TFormulPanel::PostLookCheck()
{
    if (FLookCheckPosted)
        return;
    // Many field changes in a row lead to one queued check. The flag is cleared before the check
    // works, so a change during it can post another, and the guarded pointer covers a panel
    // deleted in the meantime.
    FLookCheckPosted = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        GuardCommand([panel = TGuardedPtr<TFormulPanel>(this)] {
            if (TFormulPanel* p = panel.get()) {
                p->FLookCheckPosted = false;
                p->TakeFieldValues();
                p->InvalidateChangedElements();
            }
        }),
        Qt::QueuedConnection);
}

// --- Mouse --------------------------------------------------------------------------------

void TFormulPanel::MouseDown(Qt::MouseButton Button, QPoint ScreenPoint)
{
    FMoved = false;
    if (Button != Qt::LeftButton)
        return;
    if (AutoSelected && !FSelected) {
        // Remembers that this press made the selection, so that the release belonging to it does
        // not undo it at once.
        FSelectedByPress = true;
        SetSelected(true);
    }
    FLastPoint = ScreenPoint;
    FDragging = true;
}

void TFormulPanel::MouseMove(QPoint ScreenPoint)
{
    if (!FDragging || !MovedPanel)
        return;
    // Measured in screen coordinates, because the panel itself moves under the mouse and local
    // ones would shift with it.
    const QPoint d = ScreenPoint - FLastPoint;
    if (d.isNull())
        return;
    MoveBy(d.x(), d.y());
    FMoved = true;
    FLastPoint = ScreenPoint;
    if (OnMove)
        OnMove(this);
}

void TFormulPanel::MouseUp(Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    // A click on a page that was already selected removes the selection, but a drag keeps it.
    if (AutoSelected && FSelected && !FSelectedByPress && !FMoved)
        SetSelected(false);
    FSelectedByPress = false;
    FDragging = false;
}

// --- Widget -------------------------------------------------------------------------------

TFormulPanelWidget::TFormulPanelWidget(QWidget* Parent)
    : QWidget(Parent), FPanel(std::make_unique<TFormulPanel>())
{
    // The widget owns the panel, so the pointers to it given here stay good for as long as the
    // panel lives. As reference device it supplies the screen density for the scaler.
    FPanel->SetReferenceDevice(this);
    FPanel->SetPaintCache(true);
    FPanel->OnInvalidate = [this] { update(); };
    FPanel->OnInvalidateRect = [this](const QRect& R) { update(R); };
}

TFormulPanelWidget::~TFormulPanelWidget() = default;

void TFormulPanelWidget::SyncGeometry()
{
    setGeometry(FPanel->BoundsRect());
    setCursor(FPanel->Cursor);
}

void TFormulPanelWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The event's region is not passed on: Qt limits the painter to it, and the panel reads it
    // back from the paint engine.
    FPanel->Paint(painter);
}

void TFormulPanelWidget::mousePressEvent(QMouseEvent* Event)
{
    FPanel->MouseDown(Event->button(), Event->globalPosition().toPoint());
}

void TFormulPanelWidget::mouseMoveEvent(QMouseEvent* Event)
{
    FPanel->MouseMove(Event->globalPosition().toPoint());
    // The panel only changes its own position while dragged; the widget has to follow it.
    SyncGeometry();
}

void TFormulPanelWidget::mouseReleaseEvent(QMouseEvent* Event)
{
    FPanel->MouseUp(Event->button());
}
