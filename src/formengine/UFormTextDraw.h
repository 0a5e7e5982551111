#pragma once
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

// Text layout flags of the form pages, with the values the definitions and
// labels were written for.
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;     // only with DT_SINGLELINE
inline constexpr unsigned DT_BOTTOM = 0x8;      // only with DT_SINGLELINE
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;  // without it "&" marks the next character

// Advance of each character for a spread text: L + 1 elements for L characters.
using TPitchArray = QList<int>;

// A font as the pages describe it. Sizes are pixels of the device drawn on.
struct TLogFont {
    int Height = 0;       // > 0 cell height (ascent + descent), < 0 character height, 0 a 16-pixel cell
    int Width = 0;        // average character width; 0 the face's own proportions
    int Escapement = 0;   // text direction in tenths of a degree, counter-clockwise
    int Weight = 0;       // 100 .. 900, 0 normal
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QString FaceName;     // "Arial", "Times New Roman", "Courier New" map to their metric twins

    bool operator==(const TLogFont&) const = default;
};

// The face that stands for a definition's font name: Arial, Times New Roman and
// Courier New (any letter case) become Liberation Sans, Serif and Mono, whose
// widths are the same, so fitting gives the same result everywhere; an empty
// name is Liberation Sans; other names are kept.
QString FormulFontFamily(const QString& FaceName);
// The Qt font for a description: no hinting and no kerning, so that widths are
// those of the face at any resolution.
QFont CreateFormulFont(const TLogFont& Font);

// A painter with the selected font and text colour: what the drawing routines
// take for a canvas. Rectangles are QRects whose coordinates are the edges
// (Left, Top, Right, Bottom) with Right and Bottom just outside the area, as
// QRect(QPoint(0, 0), QPoint(Width, Height)) for a whole label; they are not
// normalised, so read the edges, not width() or height().
class TTextCanvas {
public:
    explicit TTextCanvas(QPainter& Painter) : FPainter(&Painter) {}

    QPainter& Painter() const { return *FPainter; }
    QFont QtFont() const { return CreateFormulFont(Font); }
    QFontMetricsF Metrics() const { return QFontMetricsF(QtFont()); }

    int TextWidth(const QString& Text) const;   // one line, rounded up
    int TextHeight() const;                     // cell height of the font
    int CharWidth(QChar Ch) const;              // rounded advance
    int AverageCharWidth() const;               // Font.Width when set

    TLogFont Font;
    QColor FontColor = Qt::black;

private:
    QPainter* FPainter;
};

// What a text label keeps between paintings so that a page is not fitted again.
struct TLabelMemValues {
    TPitchArray Pitch;   // advances of the spread text
    TLogFont LogFont;    // the fitted font; used unchanged while its Height or Width is not 0
    QRect Rect{QPoint(0, 0), QPoint(0, 0)};   // the fitted rectangle; Left = Right = 0 until the first fitting
    int LineCount = 0;   // lines the fitting broke the text into, 0 when it did not
    void Clear() { *this = TLabelMemValues(); }
};

// Draws Text into Rect. AALevel >= 1 draws smoothed (DrawTextAntiAliased), 0 or
// below without smoothing. Squeeze fits the text into Rect widened by the margins
// (pixels the edges may move outwards), narrowing the font and, with WrapLines,
// breaking it into lines; AutoAdjust spreads the characters over the width. The
// results go into Cache, and Rect becomes the fitted rectangle (the smoothed
// drawing leaves Rect and keeps its own larger one in Cache). MultiLine says the
// text may take more than one line; fitting may set it.
void DrawFormulText(TTextCanvas& Canvas, const QString& Text, QRect& Rect, TLabelMemValues& Cache, int AALevel,
                    int RightMargin, int LeftMargin, bool Squeeze, bool AutoAdjust, bool WrapLines, bool& MultiLine,
                    unsigned Format);
// The smoothed drawing. The level is AALevel, one less when above 1 and the
// font's cell is above 10 pixels, within 0 .. 4; the text is laid out at 2^level
// times its size, so the cache holds values of that size, and drawn back at 1:1.
bool DrawTextAntiAliased(TTextCanvas& Canvas, const QString& Text, QRect& Rect, TLabelMemValues& Cache, int AALevel,
                         int RightMargin, int LeftMargin, bool Squeeze, bool AutoAdjust, bool WrapLines,
                         bool& MultiLine, unsigned Format);
// Fits Text into Cache.Rect (see DrawFormulText); TextWidth 0 means measure it.
// The canvas ends with the fitted font.
void FitTextToRect(TTextCanvas& Canvas, QString& Text, bool& MultiLine, TLabelMemValues& Cache, int TextWidth,
                   unsigned Format, int RightMargin, int LeftMargin, bool Squeeze, bool WrapLines);
// Fills Dx (its size decides the text length it is for) so that the text runs
// Width pixels from its first character to the start of its last one plus the
// last one's own advance.
void CalcCharSpacing(const TTextCanvas& Canvas, const QString& Text, int Width, TPitchArray& Dx);
// One character per comb cell along the font's direction; Flags bit 1 (DT_RIGHT)
// aligns right, bit 0 (DT_CENTER) centres. Nothing for CellCount 0 or below, nor
// for directions other than 0, 90, 180 and 270 degrees.
void DrawTextInCells(TTextCanvas& Canvas, const QString& Text, const QRect& Rect, int CellCount, unsigned Flags);
// Sets the weight and the escapement that are not -1; true when something changed.
bool SetFontWeightEscapement(TLogFont& Font, int Weight, int Escapement);
// An escapement into 0 .. 3599 tenths of a degree; the drawing routines take it so.
int NormalizeEscapement(int Escapement);
int EnsureRangeInt(int Value, int Min, int Max);
