#pragma once
#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>

#include "formengine/USourceElements.h"

class QPainter;

// The definitions' colours (0x00BBGGRR); clNone and clDefault give a transparent colour.
QColor ColorToQColor(TColor Color);

// Pen styles in the order the definitions number them.
enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// A stored pen style; numbers outside the list are solid.
TPenStyle PenStyleFromByte(int Value);
Qt::PenStyle QtPenStyle(TPenStyle Style);

// Largest width or height of a page item in pixels: sizes read from definitions are
// held within it, so nothing derived from a size grows without bound.
inline constexpr int MaxItemExtent = 1 << 16;

// A light item painted by its page panel: bounds in the panel's pixels, visibility,
// and a painting with the origin at its own top-left corner.
class TGraphicItem {
public:
    TGraphicItem() = default;
    virtual ~TGraphicItem() = default;
    TGraphicItem(const TGraphicItem&) = delete;
    TGraphicItem& operator=(const TGraphicItem&) = delete;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Widths and heights are held within 0 .. MaxItemExtent.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // (Left, Top, Width, Height) as an ordinary rectangle.
    QRect BoundsRect() const { return QRect(FLeft, FTop, FWidth, FHeight); }

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    // Paints the item at its place when visible; the painter's origin is the panel's.
    void PaintTo(QPainter& Painter);
    // Called when the item needs painting again (the panel repaints its bounds).
    std::function<void(const QRect&)> OnInvalidate;
    void Invalidate();

protected:
    virtual void Paint(QPainter& Painter) = 0;
    virtual void BoundsChanged() {}

private:
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
};

// One straight line across its bounds: horizontal, vertical or along a diagonal.
// Thick dashed or dotted lines are drawn as a row of dots.
class TAdvLine : public TGraphicItem {
public:
    TAdvLine() = default;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // From the top right corner to the bottom left one.
    bool Odbicie() const { return FOdbicie; }
    void SetOdbicie(bool Value);
    int PenWidth() const { return FPenWidth; }
    void SetPenWidth(int Value);   // held within 0 .. MaxItemExtent
    TPenStyle PenStyle() const { return FPenStyle; }
    void SetPenStyle(TPenStyle Value) { FPenStyle = Value; }
    std::uint32_t PenStyleEx() const { return FPenStyleEx; }
    void SetPenStyleEx(std::uint32_t Value) { FPenStyleEx = Value; }

    void ChangeScale(int M, int D);
    // The two end points the painting joins, in the item's own pixels.
    void GetEndPoints(QPoint& A, QPoint& B) const;
    // Every pixel of the line from A to B, B itself left out.
    static QList<QPoint> LinePixels(const QPoint& A, const QPoint& B);
    // Centres of the dots of a thick styled line, one every 5 × pen width pixels.
    static QList<QPoint> DotCentres(const QPoint& A, const QPoint& B, int PenWidth);

protected:
    void Paint(QPainter& Painter) override;

private:
    void DrawStyledLine(QPainter& Painter, const QPoint& A, const QPoint& B) const;

    TColor FColor = clBlack;
    bool FOdbicie = false;
    int FPenWidth = 1;
    TPenStyle FPenStyle = psSolid;
    std::uint32_t FPenStyleEx = 0;
};
