/*
 * Turns the source elements of a form page into drawable items and paints them.
 * CreateFormulElement picks a class by the source's kind, TFormulElementList owns the results, and
 * each element's UpdateControl builds or refreshes its item, converting source units to device
 * pixels through the scaler. UpdateFromFields then brings in field values and mark-driven
 * visibility, so it needs UpdateControl to have run first. Painting goes through the list in the
 * order of adding, while hit testing goes backwards, so the element on top is found first. A
 * highlight frame belongs to the concrete element; the base class holds a plain pointer to it,
 * which has to be cleared whenever the frame is freed.
 */
#include "formview/UFormulElements.h"

#include <QPainter>

#include <algorithm>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"

// When set, TFormulFieldLabel::UpdateControl gives strike lines zero width, except on a panel that
// says it is not a screen page.
bool FormulStrikeoutNoScreen = false;

namespace {
// Keeps the four edges exactly as given. QRect counts its right and bottom as inside, so width()
// here is Right - Left + 1: edges 0 and 10 give 11. Take right() - left() where the distance is
// wanted.
QRect Edges(int Left, int Top, int Right, int Bottom)
{
    return QRect(QPoint(Left, Top), QPoint(Right, Bottom));
}

// Works on edges, not on QRect's own size: equal left and right edges count as empty here,
// although width() would say 1. A default QRect is empty too.
bool IsEmptyEdges(const QRect& R)
{
    return R.right() <= R.left() || R.bottom() <= R.top();
}

// right() and bottom() come out one past the item's last pixel, unlike the inclusive ones of an
// ordinary QRect.
QRect ItemEdges(const TGraphicItem& Item)
{
    return Edges(Item.Left(), Item.Top(), Item.Left() + Item.Width(), Item.Top() + Item.Height());
}

bool VariantTrue(const QVariant& V)
{
    return V.isValid() && V.toBool();
}

// Anti-aliased edges and pixel-centre rounding reach a pixel or two past the
// bounds an item is given.
constexpr int kPaintMargin = 2;

// The pen of a line or shape, which may stand out of its bounds by half its width.
int PenWidthOf(const TGraphicItem* Control)
{
    // A null Control passes through both casts as null and ends at 0, so elements without an item
    // may call this.
    if (const auto* line = dynamic_cast<const TAdvLine*>(Control))
        return line->PenWidth();
    if (const auto* shape = dynamic_cast<const TFormulShape*>(Control))
        return shape->PenWidth();
    return 0;
}

void AddLabelLook(TElementLook& Look, const TLabelForFormulLabel& Label)
{
    Look.Text = Label.Caption();
    Look.Font = Label.Font();
    Look.Weight = Label.FontWeight();
    Look.UpperCase = Label.UpperCase();
}

// Text turned about a corner of its label, or laid out by character advances,
// may leave its bounds by up to its extent across.
QRect TextArea(const QRect& Shown, const TLabelForFormulLabel& Label)
{
    // For turned text the longer side is taken, since the text may swing that far from its corner
    // in any direction; upright text gets half its height. A label 100 by 20 is widened by 100 on
    // each side when turned, by 10 when not.
    const int across = Label.Escapement() != 0 ? std::max(Label.Width(), Label.Height()) : Label.Height() / 2;
    return Shown.adjusted(-across, -across, across, across);
}
} // namespace

// ---- TFormulShape -------------------------------------------------------------

void TFormulShape::SetShape(TShapeType Value)
{
    // Like the other setters of the shape, this asks for a repaint on a real change alone, so
    // refreshing an element with the same data costs no redraw.
    if (Value != FShape) {
        FShape = Value;
        Invalidate();
    }
}

void TFormulShape::SetPenColor(TColor Value)
{
    if (Value != FPenColor) {
        FPenColor = Value;
        Invalidate();
    }
}

void TFormulShape::SetPenWidth(int Value)
{
    // A negative width becomes 0, which Paint still draws as a line one pixel wide; psClear is the
    // way to have no outline.
    Value = std::clamp(Value, 0, MaxItemExtent);
    if (Value != FPenWidth) {
        FPenWidth = Value;
        Invalidate();
    }
}

void TFormulShape::SetPenStyle(TPenStyle Value)
{
    if (Value != FPenStyle) {
        FPenStyle = Value;
        Invalidate();
    }
}

void TFormulShape::SetBrushColor(TColor Value)
{
    if (Value != FBrushColor) {
        FBrushColor = Value;
        Invalidate();
    }
}

void TFormulShape::SetBrushStyle(TBrushStyle Value)
{
    if (Value != FBrushStyle) {
        FBrushStyle = Value;
        Invalidate();
    }
}

// Fits the outline into Width by Height. With a width of 10 and a pen of 3, x is 1 and w is 8, so
// the path runs from 1.5 to 8.5 and the pen covers 0 to 10.
void TFormulShape::Paint(QPainter& Painter)
{
    // The pen lies inside the bounds, its middle half a pen width in.
    qreal x = FPenWidth / 2;
    qreal y = x;
    qreal w = Width() - FPenWidth + 1;
    qreal h = Height() - FPenWidth + 1;
    // A zero pen is drawn one pixel wide, so the extra 1 added above comes off again; the result
    // equals that of a pen of 1.
    if (FPenWidth == 0) {
        --w;
        --h;
    }
    // The shorter side also sets the corner radius further down, so it is worked out for every
    // shape. Squares and circles take it for both sides and are centred in what is left over.
    const qreal s = std::min(w, h);
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    // A pen wider than the item leaves no room for a path: a width of 2 with a pen of 3 gives 0,
    // and nothing is drawn.
    if (w <= 0 || h <= 0)
        return;
    Painter.setRenderHint(QPainter::Antialiasing, false);
    if (FPenStyle == psClear) {
        Painter.setPen(Qt::NoPen);
    } else {
        QPen pen(ColorToQColor(FPenColor), std::max(1, FPenWidth), QtPenStyle(FPenStyle), Qt::SquareCap,
                 Qt::MiterJoin);
        Painter.setPen(pen);
    }
    Painter.setBrush(FBrushStyle == bsSolid ? QBrush(ColorToQColor(FBrushColor)) : QBrush(Qt::NoBrush));
    // The half pixel puts the pen's middle on a pixel centre. A fill without a pen has no line to
    // centre and starts on the whole pixel.
    const QRectF area = FPenStyle == psClear ? QRectF(x, y, w - 1, h - 1) : QRectF(x + 0.5, y + 0.5, w - 1, h - 1);
    switch (FShape) {
    case stEllipse:
    case stCircle:
        Painter.drawEllipse(area);
        break;
    case stRoundRect:
    case stRoundSquare: {
        // The corner's diameter is a quarter of the shorter side in whole pixels: a side of 22
        // gives 5, hence a radius of 2.5.
        const qreal radius = qreal(int(s) / 4) / 2;
        Painter.drawRoundedRect(area, radius, radius);
        break;
    }
    default:
        Painter.drawRect(area);
        break;
    }
}

// ---- TFormulImage -----------------------------------------------------------------

void TFormulImage::SetPicture(const QImage& Value)
{
    FPicture = Value;
    Invalidate();
}

// A null picture draws nothing, yet the item keeps its bounds. Stretching fills the whole box
// without regard to the picture's proportions; otherwise it is drawn at its own size from the top
// left corner.
void TFormulImage::Paint(QPainter& Painter)
{
    if (FPicture.isNull())
        return;
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (FStretch)
        Painter.drawImage(QRect(0, 0, Width(), Height()), FPicture);
    else
        Painter.drawImage(QPoint(0, 0), FPicture);
}

// ---- TFrameBox ------------------------------------------------------------------------

TFrameBox::TFrameBox()
{
    // The bars start hidden, so a new box shows nothing until SetVisible(true).
    for (auto& bar : FBars) {
        bar = std::make_unique<TFormulShape>();
        bar->SetVisible(false);
    }
}

// Lays out the left, top, right and bottom bar in that order. The top and bottom bars take the
// full width and the side bars fit between them, so no corner is covered twice. For edges 0, 0,
// 100, 50 and a width of 2, the left bar is 2 by 46 at (0, 2) and the bottom one 100 by 2 at (0,
// 48).
void TFrameBox::SetRect(const QRect& R)
{
    FRect = R;
    const int w = FWidth;
    const int side = R.bottom() - R.top() - 2 * w;
    const int across = R.right() - R.left();
    FBars[0]->SetBounds(R.left(), R.top() + w, w, side);
    FBars[1]->SetBounds(R.left(), R.top(), across, w);
    FBars[2]->SetBounds(R.right() - w, R.top() + w, w, side);
    FBars[3]->SetBounds(R.left(), R.bottom() - w, across, w);
}

void TFrameBox::SetColor(TColor Value)
{
    FColor = Value;
    for (auto& bar : FBars) {
        bar->SetPenColor(Value);
        bar->SetBrushColor(Value);
    }
}

void TFrameBox::SetWidth(int Value)
{
    FWidth = std::clamp(Value, 0, MaxItemExtent);
    // The bars' places depend on the width, so they are laid out again from the rectangle kept by
    // the last SetRect.
    SetRect(FRect);
}

void TFrameBox::SetVisible(bool Value)
{
    FVisible = Value;
    for (auto& bar : FBars)
        bar->SetVisible(Value);
}

void TFrameBox::PaintTo(QPainter& Painter)
{
    for (auto& bar : FBars)
        bar->PaintTo(Painter);
}

// ---- TFormulElement ---------------------------------------------------------------

TFormulElement::TFormulElement(TFormulData* Data, TScaler* Scaler, TFormulPanelHost* Panel, TSourceElement* Source)
    : FScaler(Scaler), FPanel(Panel), FData(Data), FSource(Source)
{
}

TFormulElement::~TFormulElement() = default;

// Without an item the fallback bounds answer; TFormulFieldLabel sets them for a hidden source, so
// that its place is still known.
void TFormulElement::GetBounds(QRect& R) const
{
    if (const TGraphicItem* control = Control())
        R = ItemEdges(*control);
    else
        R = FFallbackBounds;
}

void TFormulElement::SetHighlightState(std::uint8_t State)
{
    // The same state again does nothing. A frame is therefore not moved by repeating the state;
    // UpdateHighlight is what places it.
    if (State == FHighlightState)
        return;
    FHighlightState = State;
    UpdateHighlight();
}

// Gives "Symbol/SubSymbol", or the symbol alone when there is no second part. Without a symbol the
// name is empty, and the list's index leaves such an element out.
QString TFormulElement::ElementName() const
{
    if (!FSource || FSource->Symbol.isEmpty())
        return QString();
    if (FSource->SubSymbol.isEmpty())
        return FSource->Symbol;
    return FSource->Symbol + QLatin1Char('/') + FSource->SubSymbol;
}

void TFormulElement::SetVisible(bool Value)
{
    if (TGraphicItem* control = Control())
        control->SetVisible(Value);
}

// An element tied to a mark field is shown when three things hold: the field is shown as checked,
// the source's mark value is true and the layer is visible. Without a mark, or when the field is
// not found, visibility stays as it was.
void TFormulElement::UpdateFromFields(TFormulFieldList* Fields)
{
    if (!Fields || !FSource || (FSource->MarkSymbol.isEmpty() && FSource->MarkSubSymbol.isEmpty()))
        return;
    if (TFormulField* f = Fields->FindField(FSource->MarkSymbol, FSource->MarkSubSymbol))
        SetVisible(f->GetCheckedShown() && VariantTrue(FSource->MarkValue) && FLayerVisible);
}

void TFormulElement::Paint(QPainter& Painter)
{
    if (TGraphicItem* control = Control())
        control->PaintTo(Painter);
    // The frame comes after the item, so that a filled item cannot cover it.
    if (FHighlightShape)
        FHighlightShape->PaintTo(Painter);
}

TElementLook TFormulElement::Look() const
{
    TElementLook look;
    if (const TGraphicItem* control = Control()) {
        look.Shown = control->Visible();
        look.Bounds = control->BoundsRect();
    }
    if (FHighlightShape && FHighlightShape->Visible()) {
        look.Frame = FHighlightShape->BoundsRect();
        look.FramePen = FHighlightShape->PenStyle();
    }
    return look;
}

// The same test by which UpdateFromFields decides whether a mark field governs the element's
// visibility.
bool TFormulElement::Live() const
{
    return FSource && (!FSource->MarkSymbol.isEmpty() || !FSource->MarkSubSymbol.isEmpty());
}

// Joins the visible item and the visible frame. With neither, the null rectangle is returned
// without the margin, because growing it would make it a real area; callers test isNull() to see
// that nothing is shown.
QRect TFormulElement::ShownArea(int Margin) const
{
    QRect r;
    if (const TGraphicItem* control = Control(); control && control->Visible())
        r = control->BoundsRect();
    if (FHighlightShape && FHighlightShape->Visible())
        r = r.isNull() ? FHighlightShape->BoundsRect() : r.united(FHighlightShape->BoundsRect());
    return r.isNull() ? r : r.adjusted(-Margin, -Margin, Margin, Margin);
}

// The full pen width is added to the margin, more than the half that can stand out: a pen of 3
// gives 5 pixels on each side.
QRect TFormulElement::PaintExtent() const
{
    return ShownArea(kPaintMargin + PenWidthOf(Control()));
}

// In source units. A correction lacking width or height counts as none, and the source's own
// corners apply. Those are not put in order, so X1 may be greater than X2. FSource is read
// unchecked; the UpdateControl methods call this after CanUpdate().
QRect TFormulElement::Corners() const
{
    if (!IsEmptyEdges(FCorrection))
        return FCorrection;
    return Edges(FSource->X1, FSource->Y1, FSource->X2, FSource->Y2);
}

// Horizontal positions and lengths go through UH, vertical ones through UV, as the two directions
// may be scaled differently. Turned text mixes them on purpose.
int TFormulElement::UH(int Value) const
{
    return FScaler->UnitsToDevice(Value, true, true);
}

int TFormulElement::UV(int Value) const
{
    return FScaler->UnitsToDevice(Value, false, true);
}

// Creates, moves or drops the frame to match the highlight state. Frame is the concrete element's
// own pointer; FHighlightShape borrows it for Paint, Look and ShownArea, so both are cleared
// together when the state is 0.
void TFormulElement::UpdateFrame(std::unique_ptr<TFormulShape>& Frame, const QRect& Bounds)
{
    if (FHighlightState == 0) {
        Frame.reset();
        FHighlightShape = nullptr;
        return;
    }
    if (!Frame) {
        Frame = std::make_unique<TFormulShape>();
        Frame->SetBrushStyle(bsClear);
    }
    Frame->SetBounds(Bounds.x(), Bounds.y(), Bounds.width(), Bounds.height());
    // Once dashed, a frame stays dashed while it lives.
    if (FHighlightState == 1)
        Frame->SetPenStyle(psDash);
    Frame->SetVisible(true);
    FHighlightShape = Frame.get();
}

// ---- Shapes -----------------------------------------------------------------------------

void TFormulRectangle::FreeControl()
{
    FShape.reset();
}

void TFormulRectangle::UpdateControl()
{
    if (!CanUpdate())
        return;
    // An existing shape is reused, so pointers to it stay valid over a refresh until FreeControl.
    if (!FShape)
        FShape = std::make_unique<TFormulShape>();
    const TSourceElement& d = *Source();
    const QRect c = Corners();
    FShape->SetBrushColor(d.FillColor);
    FShape->SetPenColor(d.Color);
    FShape->SetPenWidth(UV(d.LineWidth));
    FShape->SetPenStyle(PenStyleFromByte(d.PenStyle));
    FShape->SetBrushStyle(d.FillType == 0 ? bsSolid : bsClear);
    // Each edge is converted by itself and the size taken as the difference. Two boxes that share
    // an edge in source units then share it in pixels too, which converting their widths could
    // spoil by rounding.
    FShape->SetBounds(UH(c.left()), UV(c.top()), UH(c.right()) - UH(c.left()), UV(c.bottom()) - UV(c.top()));
}

void TFormulEllipse::UpdateControl()
{
    TFormulRectangle::UpdateControl();
    // The shape is missing when the base class declined to update.
    if (FShape)
        FShape->SetShape(stEllipse);
}

void TFormulFieldCheckBox::UpdateHighlight()
{
    if (!FShape) {
        UpdateFrame(FFrame, QRect());
        return;
    }
    // The frame stands two pixels out on every side: a box of 10 by 10 gets a frame of 14 by 14.
    UpdateFrame(FFrame, FShape->BoundsRect().adjusted(-2, -2, 2, 2));
}

void TFormulFieldCheckBox::FreeControl()
{
    TFormulRectangle::FreeControl();
    FFrame.reset();
    // FFrame has just been freed, so the base class must let go of its pointer before anything
    // paints.
    SetHighlightShape(nullptr);
}

// The argument is ignored: the shape serves for its bounds, from which the highlight is placed,
// and stays hidden even when a mark field or layer asks for it to be shown.
void TFormulFieldCheckBox::SetVisible(bool)
{
    if (FShape)
        FShape->SetVisible(false);
}

void TFormulFieldCheckBox::UpdateControl()
{
    TFormulRectangle::UpdateControl();
    if (!FShape)
        return;
    // The base class has just applied the source's pen and fill; they are taken off again on each
    // refresh.
    FShape->SetPenStyle(psClear);
    FShape->SetBrushStyle(bsClear);
    FShape->SetVisible(false);
}

// ---- Lines ---------------------------------------------------------------------------

void TFormulLine::FreeControl()
{
    FLine.reset();
}

void TFormulLine::UpdateControl()
{
    if (!CanUpdate())
        return;
    if (!FLine)
        FLine = std::make_unique<TAdvLine>();
    const TSourceElement& d = *Source();
    const QRect c = Corners();
    const QPoint a = c.topLeft();
    const QPoint b = c.bottomRight();
    // The line may run from any corner to any other, so the smaller coordinate gives the left and
    // top and the absolute difference gives the size.
    int left = UH(std::min(a.x(), b.x()));
    int top = UV(std::min(a.y(), b.y()));
    // A line thinner than a pixel at this scale would vanish, hence at least 1.
    const int w = std::max(1, UH(d.LineWidth));
    int width = std::abs(UH(b.x()) - UH(a.x()));
    int height = std::abs(UV(b.y()) - UV(a.y()));
    FLine->SetPenWidth(w);
    // True when the line falls from left to right, whichever end comes first: (0, 0) to (10, 5)
    // and its reverse. The bounds alone can't tell the two diagonals apart. Level and upright
    // lines give false.
    FLine->SetOdbicie((d.X1 < d.X2 && d.Y1 < d.Y2) || (d.X1 > d.X2 && d.Y1 > d.Y2));
    FLine->SetColor(d.Color);
    FLine->SetPenStyle(PenStyleFromByte(d.PenStyle));
    // A level line has no height, so the bounds grow to the pen width around it. With w = 3, y =
    // 20 and x from 10 to 110 in pixels, the result is left 11, top 19, width 100, height 3. With
    // w = 1 the left stays and the width becomes 101, taking in the end pixel.
    if (a.y() == b.y()) {
        left += w / 2;
        if (w == 1)
            ++width;
        top -= w / 2;
        height += w;
    } else if (a.x() == b.x()) {
        // The same as for a level line, with the directions swapped.
        left -= w / 2;
        width += w;
        top += w / 2;
        if (w == 1)
            ++height;
    } else if (w == 1) {
        // A slanting line of one pixel takes in its end pixel in both directions.
        ++width;
        ++height;
    }
    FLine->SetBounds(left, top, width, height);
}

// ---- Texts -------------------------------------------------------------------------------

void TFormulLabel::FreeControl()
{
    FLabel.reset();
}

void TFormulLabel::UpdateControl()
{
    if (!CanUpdate())
        return;
    // A reused label drops its old layout before the new settings arrive.
    if (FLabel)
        FLabel->ResetLayout();
    else
        FLabel = std::make_unique<TLabelForFormulLabel>();
    FLabel->SetParent(Panel());
    const TSourceElement& d = *Source();
    FLabel->SetElement(&d);
    FLabel->SetTextStyle(tsNone);
    FLabel->SetAlignment(TAlignment(std::min<int>(d.Alignment, taCenter)));
    // A copy: the changes below reach the label through SetFont further down.
    TLabelFont font = FLabel->Font();
    font.Color = d.FontColor;
    if (d.FillColor != clNone) {
        FLabel->SetColor(d.FillColor);
        FLabel->SetTransparent(false);
    }
    FLabel->SetEscapement(d.Angle);
    // Read back from the label, so that the tests below use the angle as the label holds it rather
    // than as the source gives it.
    const int angle = FLabel->Escapement();
    const bool across = angle == 90 || angle == 270;
    font.Name = d.FontName;
    font.Charset = d.Charset;
    // Taken from the source's own corners even when a correction moves the box, so the letters
    // keep their size. The 1 counts both end rows.
    const int textHeight = d.Y2 - d.Y1 + 1;
    if (angle == 0 || angle == 180 || across)
        font.Height = across ? UH(textHeight) : UV(textHeight);

    const QRect c = Corners();
    if (angle == 0 || angle == 180) {
        FLabel->SetBounds(UH(c.left()), UV(c.top()), UH(c.right()) - UH(c.left()) + 1,
                          UV(c.bottom()) - UV(c.top()) + 1);
    } else if (across) {
        // Text turned a quarter has its sides swapped and its box moved up by the sum of both. For
        // corners (10, 100) and (60, 110), a is 50 if the scaler's round trip is exact, so the top
        // is 200 - 50 - 110 = 40 units. The round trip through pixels gives the length as it will
        // be drawn.
        const int a = Scaler()->DeviceToUnits(UV(c.right() - c.left()), false, true);
        FLabel->SetBounds(UH(c.left()), UV(2 * c.top() - a - c.bottom()), UH(c.bottom()) - UH(c.top()) + 1,
                          UV(c.right()) - UV(c.left()) + 1);
    }
    if (d.Italic > 0)
        font.Style = fsItalic;
    FLabel->SetFont(font);
    FLabel->SetFontWeight(d.FontWeight);
    FLabel->SetCaption(d.Caption);
    FLabel->SetAutoAdjust(true);
    FLabel->SetSqueeze(true);
}

TElementLook TFormulLabel::Look() const
{
    TElementLook look = TFormulElement::Look();
    if (FLabel)
        AddLabelLook(look, *FLabel);
    return look;
}

QRect TFormulLabel::PaintExtent() const
{
    const QRect shown = ShownArea(kPaintMargin);
    // An extent of nothing shown must stay null, so it is returned before being widened.
    return shown.isNull() || !FLabel ? shown : TextArea(shown, *FLabel);
}

int TFormulFieldLabel::GetFontHeight() const
{
    return FLabel ? FLabel->Font().Height : 0;
}

void TFormulFieldLabel::UpdateHighlight()
{
    if (!FLabel) {
        // Without a label there are no bounds to frame; a frame can then be dropped but not made.
        if (HighlightState() == 0)
            UpdateFrame(FFrame, QRect());
        return;
    }
    UpdateFrame(FFrame, FLabel->BoundsRect());
}

void TFormulFieldLabel::FreeControl()
{
    FFrame.reset();
    SetHighlightShape(nullptr);
    FLabel.reset();
}

void TFormulFieldLabel::UpdateControl()
{
    if (!CanUpdate() || !Data())
        return;
    const TSourceElement& d = *Source();
    const QRect c = Corners();
    if (d.Hidden) {
        // No label is made for a hidden source, but GetBounds can still report where it lies.
        SetFallbackBounds(Edges(UH(c.left()), UV(c.top()), UH(c.right()), UV(c.bottom())));
        return;
    }
    TFormulField* f = Data()->FindField(d.Symbol, d.SubSymbol);
    if (f && f->Hidden())
        return;
    if (FLabel)
        FLabel->ResetLayout();
    else
        FLabel = std::make_unique<TLabelForFormulFieldLabel>();
    FLabel->SetParent(Panel());
    FLabel->SetElement(&d);
    FLabel->SetField(f);
    // Fields of kind 0 may break their text over several lines.
    if (f && f->Kind() == 0)
        FLabel->SetWrapLines(true);
    FLabel->SetAlignment(TAlignment(std::min<int>(d.Alignment, taCenter)));
    FLabel->SetSymbol(d.Symbol);
    FLabel->SetSubSymbol(d.SubSymbol);
    FLabel->SetExtSymbol(d.NumberText);
    FLabel->SetLeftMargin(UH(d.IndentLeft));
    FLabel->SetRightMargin(UV(d.IndentRight));
    const bool printPage = Panel() && !Panel()->IsScreenPage();
    // Two units wide, scaled horizontally. A label without a panel is treated as being on the
    // screen.
    FLabel->SetStrikeLineWidth(!FormulStrikeoutNoScreen || printPage ? UH(2) : 0);

    const TFormulData& doc = *Data();
    FLabel->SetUpperCase(doc.UpperCase());
    TLabelFont font = FLabel->Font();
    // The element's own font name and colour come first, with the document's as the fallback for
    // an empty name or a colour of 0.
    font.Name = d.FontName.isEmpty() ? doc.FontName() : d.FontName;
    font.Style = std::uint8_t(doc.FontStyle() & (fsBold | fsItalic));
    FLabel->SetDefLineCount(d.MaxLines);
    font.Color = d.FontColor != 0 ? d.FontColor : doc.FontColor();
    font.Charset = d.Charset;

    const int angle = TLabelForFormulLabel::NormalizedEscapement(d.Angle);
    const bool across = angle == 90 || angle == 270;
    // A field without a line count takes one line.
    const int lines = std::max(1, d.MaxLines);
    const int elementHeight = d.Y2 - d.Y1 + 1;
    // The box height is shared out among the lines, rounded down: 61 pixels over 3 lines give
    // letters 20 high.
    font.Height = (across ? UH(elementHeight) : UV(elementHeight)) / lines;

    // Unlike a plain text, the box is not widened by a pixel, and a quarter turn swaps its sides
    // while the top left corner stays put.
    if (angle == 0 || angle == 180)
        FLabel->SetBounds(UH(c.left()), UV(c.top()), UH(c.right()) - UH(c.left()), UV(c.bottom()) - UV(c.top()));
    else if (across)
        FLabel->SetBounds(UH(c.left()), UV(c.top()), UV(c.right()) - UV(c.left()), UH(c.bottom()) - UH(c.top()));
    if (d.Italic > 0)
        font.Style |= fsItalic;
    FLabel->SetFont(font);
    // The source's weight wins; otherwise bold gives 700 and anything else 400.
    FLabel->SetFontWeight(d.FontWeight != 0 ? d.FontWeight : (font.Style & fsBold) ? 700 : 400);
    // Filled in when empty, so a refresh does not replace a value already shown with the source's
    // caption.
    if (FLabel->Caption().isEmpty())
        FLabel->SetCaption(d.Caption);
    FLabel->SetEscapement(d.Angle);
    FLabel->SetSqueeze(true);
}

void TFormulFieldLabel::UpdateFromFields(TFormulFieldList* Fields)
{
    TFormulElement::UpdateFromFields(Fields);
    if (!FLabel || !Data())
        return;
    const TFormulData& doc = *Data();
    TLabelFont font = FLabel->Font();
    font.Name = doc.FontName();
    font.Color = doc.FontColor();
    const std::uint8_t style = std::uint8_t(doc.FontStyle() & (fsBold | fsItalic));
    // The weight follows the document's style when that style has changed, and then just for an
    // element that sets no weight of its own.
    if (font.Style != style) {
        font.Style = style;
        if (Source() && Source()->FontWeight == 0)
            FLabel->SetFontWeight(style & fsBold ? 700 : 400);
    }
    FLabel->SetFont(font);
    FLabel->SetUpperCase(doc.UpperCase());
    // Comes last, so that the value is put in with the new font and letter case already set.
    FLabel->UpdateValue(Fields);
}

TElementLook TFormulFieldLabel::Look() const
{
    TElementLook look = TFormulElement::Look();
    if (!FLabel)
        return look;
    AddLabelLook(look, *FLabel);
    look.StrikeWidth = FLabel->StrikeLineWidth();
    // Packs three values into one number so that a change in any of them shows in a comparison:
    // StrikeOut from bit 24, its type from bit 16, the character below. Values 1 and 2 with 'X'
    // give 0x01020058.
    if (const TFormulField* f = FLabel->Field())
        look.Strike = (f->StrikeOut() << 24) | (f->StrikeOutType() << 16) | f->CheckChar().unicode();
    return look;
}

QRect TFormulFieldLabel::PaintExtent() const
{
    // A value is drawn clipped to its box (cells and strike lines stay in it);
    // only turned text is drawn from a corner unclipped.
    const QRect shown = ShownArea(kPaintMargin + (FLabel ? FLabel->StrikeLineWidth() : 0));
    return shown.isNull() || !FLabel || FLabel->Escapement() == 0 ? shown : TextArea(shown, *FLabel);
}

// ---- Pictures ------------------------------------------------------------------------------

void TFormulPicture::FreeControl()
{
    FImage.reset();
}

void TFormulPicture::UpdateControl()
{
    if (!CanUpdate())
        return;
    if (!FImage) {
        FImage = std::make_unique<TFormulImage>();
        // The picture is looked up when the item is first made. A changed PictureName therefore
        // takes effect after FreeControl, while a move or a new scale reuses the image. A name not
        // found leaves an empty item that paints nothing.
        if (const QImage* picture = FindPicture(Source()->PictureName))
            FImage->SetPicture(*picture);
    }
    const QRect c = Corners();
    FImage->SetBounds(UH(c.left()), UV(c.top()), UH(c.right()) - UH(c.left()), UV(c.bottom()) - UV(c.top()));
    FImage->SetStretch(true);
}

// ---- Factory and list -----------------------------------------------------------------------

std::unique_ptr<TFormulElement> CreateFormulElement(TFormulData* Data, TScaler* Scaler, TFormulPanelHost* Panel,
                                                    TSourceElement* Source)
{
    // No source, or a kind without a class here, gives null, which TFormulElementList::Add accepts
    // and leaves out.
    if (!Source)
        return nullptr;
    switch (Source->Kind()) {
    case TSourceKind::Line:
        return std::make_unique<TFormulLine>(Data, Scaler, Panel, Source);
    case TSourceKind::Rectangle:
    case TSourceKind::Background:
        return std::make_unique<TFormulRectangle>(Data, Scaler, Panel, Source);
    case TSourceKind::Ellipse:
        return std::make_unique<TFormulEllipse>(Data, Scaler, Panel, Source);
    case TSourceKind::Text:
        return std::make_unique<TFormulLabel>(Data, Scaler, Panel, Source);
    case TSourceKind::Field:
        return std::make_unique<TFormulFieldLabel>(Data, Scaler, Panel, Source);
    case TSourceKind::CheckBox:
        return std::make_unique<TFormulFieldCheckBox>(Data, Scaler, Panel, Source);
    case TSourceKind::Picture:
        return std::make_unique<TFormulPicture>(Data, Scaler, Panel, Source);
    default:
        return nullptr;
    }
}

TFormulElementList::TFormulElementList() = default;
TFormulElementList::~TFormulElementList()
{
    FreeAll();
}

TFormulElement* TFormulElementList::Add(std::unique_ptr<TFormulElement> Element)
{
    if (!Element)
        return nullptr;
    // The index holds plain pointers and knows nothing of the newcomer, so it is dropped and
    // rebuilt at the next search. The pointer returned stays valid as the list grows, but not past
    // FreeAll.
    FIndex.reset();
    FItems.push_back(std::move(Element));
    return FItems.back().get();
}

void TFormulElementList::FreeAll()
{
    FIndex.reset();
    // Frees from the last to the first, an order that clear() would not promise.
    while (!FItems.empty())
        FItems.pop_back();
}

TFormulElement* TFormulElementList::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
}

void TFormulElementList::BuildIndex() const
{
    // Names are case-folded, so searches ignore case. An element whose name changes later is still
    // found under the old one until Add or FreeAll drops the index.
    FIndex.emplace();
    for (const auto& e : FItems) {
        const QString name = e->ElementName();
        if (!name.isEmpty())
            if (const QString key = name.toCaseFolded(); !FIndex->contains(key))
                FIndex->insert(key, e.get());   // the first keeps the name
    }
}

TFormulElement* TFormulElementList::FindByName(const QString& Name) const
{
    if (!FIndex)
        BuildIndex();
    return FIndex->value(Name.toCaseFolded(), nullptr);
}

TFormulElement* TFormulElementList::FindAtPoint(const QPoint& P, int DX, bool FieldsOnly, int DY) const
{
    // Later elements are painted over earlier ones, so the search starts from the end. Hidden and
    // read-only elements are passed over, which lets one beneath them be found.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        TFormulElement* e = it->get();
        const TGraphicItem* control = e->Control();
        if (!control || !control->Visible() || (e->Source() && e->Source()->ReadOnly))
            continue;
        // The margins widen the box on both sides and the last pixel counts as inside: left 10,
        // width 20 and DX 2 accept x from 8 to 31.
        const QRect r = Edges(control->Left() - DX, control->Top() - DY, control->Left() + control->Width() - 1 + DX,
                              control->Top() + control->Height() - 1 + DY);
        if (P.x() < r.left() || P.x() > r.right() || P.y() < r.top() || P.y() > r.bottom())
            continue;
        if (FieldsOnly && (!e->Source() || e->Source()->Symbol.isEmpty()))
            continue;
        return e;
    }
    return nullptr;
}

void TFormulElementList::UpdateFromFieldsAll(TFormulFieldList* Fields)
{
    for (const auto& e : FItems)
        e->UpdateFromFields(Fields);
}

void TFormulElementList::UpdateControlsAll()
{
    for (const auto& e : FItems)
        e->UpdateControl();
}

void TFormulElementList::ApplyLayerVisibility()
{
    for (const auto& e : FItems)
        e->ApplyLayerVisibility();
}

void TFormulElementList::PaintAll(QPainter& Painter)
{
    // The order of adding is the stacking order, so backgrounds have to be added before what lies
    // on them.
    for (const auto& e : FItems)
        e->Paint(Painter);
}
