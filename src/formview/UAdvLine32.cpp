/*
 * Paints the light graphic items of a page and the straight line that is one of them. Most setters
 * store the new value and report the item's bounds through OnInvalidate; PaintTo then moves the
 * origin to the item's corner and hands over to Paint. TAdvLine::Paint takes its end points from
 * GetEndPoints and either strokes one pen line or, for a styled line that is not one pixel wide,
 * draws a row of dots at the places DotCentres picks from LinePixels.
 */
#include "formview/UAdvLine32.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cstdlib>

#include "formengine/UScaler.h"

namespace {
int ClampExtent(int Value)
{
    return std::clamp(Value, 0, MaxItemExtent);
}

// The few system colours the pages use, by their index in the low byte.
QColor SystemColor(int Index)
{
    switch (Index) {
    case 5:    // window
    case 20:   // button highlight
        return Qt::white;
    case 15:   // button face
        return QColor(240, 240, 240);
    case 16:   // button shadow
        return QColor(160, 160, 160);
    case 17:   // grey text
        return QColor(109, 109, 109);
    default:
        return Qt::black;
    }
}
} // namespace

QColor ColorToQColor(TColor Color)
{
    // Both special values are caught before the sign and byte tests below, which would turn them
    // into an ordinary colour.
    if (Color == clNone || Color == clDefault)
        return Qt::transparent;
    // A negative value has its top bit set and names a system colour by its low byte: 0x8000000F
    // gives 15, the grey button face.
    if (Color < 0)
        return SystemColor(Color & 0xFF);
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

TPenStyle PenStyleFromByte(int Value)
{
    // 6 stays psInsideFrame, which QtPenStyle draws as a solid line, while 7 or -1 falls back to
    // psSolid.
    return Value >= psSolid && Value <= psInsideFrame ? TPenStyle(Value) : psSolid;
}

Qt::PenStyle QtPenStyle(TPenStyle Style)
{
    switch (Style) {
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    case psClear:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// ---- TGraphicItem -----------------------------------------------------------

void TGraphicItem::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    AWidth = ClampExtent(AWidth);
    AHeight = ClampExtent(AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    // Reported twice: here with the old bounds, so that the place the item leaves is repainted,
    // and again after the change for the place it now takes.
    Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    BoundsChanged();
    Invalidate();
}

void TGraphicItem::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    // Invalidate() stays silent for a hidden item, so hiding has to report the bounds directly or
    // the item would remain on the screen.
    if (OnInvalidate)
        OnInvalidate(BoundsRect());
}

void TGraphicItem::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    Invalidate();
}

void TGraphicItem::PaintTo(QPainter& Painter)
{
    if (!FVisible)
        return;
    // Paint may switch clipping off and change pen, brush and hints; save and restore keep that,
    // and the moved origin, away from whatever is painted next.
    Painter.save();
    Painter.translate(FLeft, FTop);
    Paint(Painter);
    Painter.restore();
}

void TGraphicItem::Invalidate()
{
    if (FVisible && OnInvalidate)
        OnInvalidate(BoundsRect());
}

// ---- TAdvLine ---------------------------------------------------------------

void TAdvLine::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Invalidate();
}

void TAdvLine::SetOdbicie(bool Value)
{
    if (Value == FOdbicie)
        return;
    FOdbicie = Value;
    Invalidate();
}

void TAdvLine::SetPenWidth(int Value)
{
    FPenWidth = ClampExtent(Value);
}

void TAdvLine::ChangeScale(int M, int D)
{
    // Height and pen width go through the same MulDiv, so a pen that filled the height still does
    // after scaling and GetEndPoints still takes the line as horizontal.
    SetBounds(MulDiv(Left(), M, D), MulDiv(Top(), M, D), MulDiv(Width(), M, D), MulDiv(Height(), M, D));
    SetPenWidth(MulDiv(FPenWidth, M, D));
}

void TAdvLine::GetEndPoints(QPoint& A, QPoint& B) const
{
    // A pen as thick as one side decides the direction, the height being tested first. A 100 x 3
    // item with pen 3 runs from (0, 1) to (97, 1); a 20 x 10 item with pen 1 runs from (0, 0) to
    // (19, 9), or with FOdbicie from (19, 0) to (0, 9).
    const int w = FPenWidth;
    const int h = w / 2;
    if (w == Height()) {
        A = QPoint(0, h);
        B = QPoint(Width() - w, h);
    } else if (w == Width()) {
        A = QPoint(h, 0);
        B = QPoint(h, Height() - w);
    } else if (FOdbicie) {
        A = QPoint(Width() - h - 1, h);
        B = QPoint(h, Height() - h - 1);
    } else {
        A = QPoint(h, h);
        B = QPoint(Width() - h - 1, Height() - h - 1);
    }
}

QList<QPoint> TAdvLine::LinePixels(const QPoint& A, const QPoint& B)
{
    // Taken in 64 bits, because the difference of two int coordinates can overflow an int.
    const qint64 dx = qint64(B.x()) - A.x();
    const qint64 dy = qint64(B.y()) - A.y();
    const qint64 steps = std::max(std::llabs(dx), std::llabs(dy));
    // Items are never longer than the limit; anything beyond it is not a line of a page.
    if (steps > 2 * qint64(MaxItemExtent))
        return {};
    QList<QPoint> points;
    points.reserve(steps);
    // Rounded to the nearest pixel, halves towards B, as a line walk steps.
    const auto nearest = [steps](qint64 Origin, qint64 Delta, qint64 I) {
        // Adding steps before dividing by twice steps adds a half, and the negative branch makes
        // the division round down instead of towards zero. From (0, 0) to (4, 2), point 1 gets y =
        // (2 * 2 + 4) / 8 = 1.
        const qint64 twice = 2 * (Origin * steps + Delta * I) + steps;
        const qint64 d = 2 * steps;
        return int(twice >= 0 ? twice / d : -((-twice + d - 1) / d));
    };
    for (qint64 i = 0; i < steps; ++i)
        points.append(QPoint(nearest(A.x(), dx, i), nearest(A.y(), dy, i)));
    return points;
}

QList<QPoint> TAdvLine::DotCentres(const QPoint& A, const QPoint& B, int PenWidth)
{
    const QList<QPoint> pixels = LinePixels(A, B);
    // A pen width of 0 would give a zero step.
    const qsizetype step = 5 * qsizetype(std::max(1, PenWidth));
    QList<QPoint> centres;
    // With pen width 3 the step is 15, so a line of 31 pixels gets dots at pixels 0, 15 and 30.
    for (qsizetype i = 0; i < pixels.size(); i += step)
        centres.append(pixels.at(i));
    return centres;
}

void TAdvLine::Paint(QPainter& Painter)
{
    QPoint a;
    QPoint b;
    GetEndPoints(a, b);
    Painter.setClipping(false);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    if (FPenWidth != 1 && FPenStyle != psSolid && FPenStyle != psClear) {
        DrawStyledLine(Painter, a, b);
        return;
    }
    if (FPenStyle == psClear)
        return;
    QPen pen(ColorToQColor(FColor));
    pen.setWidth(std::max(1, FPenWidth));
    pen.setStyle(QtPenStyle(FPenStyle));
    pen.setCapStyle(FPenWidth > 1 ? Qt::RoundCap : Qt::FlatCap);
    Painter.setPen(pen);
    // Pixel centres, as the device draws the line through them.
    const QPointF half(0.5, 0.5);
    Painter.drawLine(QPointF(a) + half, QPointF(b) + half);
}

void TAdvLine::DrawStyledLine(QPainter& Painter, const QPoint& A, const QPoint& B) const
{
    const QColor colour = ColorToQColor(FColor);
    Painter.setPen(QPen(colour, 1));
    Painter.setBrush(colour);
    const int r = FPenWidth / 2;
    const QPointF half(0.5, 0.5);
    for (const QPoint& p : DotCentres(A, B, FPenWidth)) {
        // Pen widths 2 and 3 give r = 1 and a small diamond. From 4 on a circle is drawn: width 6
        // gives r = 3 and an ellipse 5 pixels across, which the one-pixel outline widens.
        if (r >= 2) {
            Painter.drawEllipse(QRectF(p.x() - r + 0.5, p.y() - r + 0.5, 2 * r - 1, 2 * r - 1));
        } else {
            const QPointF c = QPointF(p) + half;
            const QPointF diamond[] = {c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r), c + QPointF(-r, 0)};
            Painter.drawPolygon(diamond, 4);
        }
    }
}
