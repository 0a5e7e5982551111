#include "formengine/UFormTextDraw.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QPainter>
#include <QThread>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "formengine/UScaler.h"
#include "foundation/UQORUtils.h"

namespace {
constexpr int DefaultCellHeight = 16;
// Large enough for a heading supersampled on a fine printer; beyond it the
// font engine would only be asked for absurd glyph sizes.
constexpr qint64 MaxPixelSize = 32767;
// Advances of unhinted faces come in 1/64 pixel; a width within that of a whole
// pixel is that pixel.
constexpr qreal AdvanceTolerance = 1.0 / 64;

int Sat(qint64 Value)
{
    return int(std::clamp<qint64>(Value, INT_MIN, INT_MAX));
}

// |B - A| + 1: the extent the fitting works with.
int Span(int A, int B)
{
    return Sat(std::llabs(qint64(B) - A) + 1);
}

// |B - A|: the extent of a drawing area.
int Extent(int A, int B)
{
    return Sat(std::llabs(qint64(B) - A));
}

bool IsEmptyEdges(const QRect& R)
{
    return R.left() == 0 && R.right() == 0;
}

QRect ScaledEdges(const QRect& R, int Factor)
{
    QRect result;
    result.setCoords(Sat(qint64(R.left()) * Factor), Sat(qint64(R.top()) * Factor), Sat(qint64(R.right()) * Factor),
                     Sat(qint64(R.bottom()) * Factor));
    return result;
}

// Line breaks of the pages are CR LF.
QString QtText(const QString& Text)
{
    QString result = Text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

int QtTextFlags(unsigned Format)
{
    int flags = 0;
    if (Format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else if (Format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (Format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= (Format & DT_VCENTER) ? Qt::AlignVCenter : (Format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (Format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (Format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    if (Format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (!(Format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

// Cell height per pixel of character height for the face.
qreal CellRatio(QFont Font)
{
    Font.setPixelSize(1000);
    const QFontMetricsF metrics(Font);
    const qreal ratio = (metrics.ascent() + metrics.descent()) / 1000;
    return ratio > 0 ? ratio : 1;
}

// The painter with the canvas font and colour, the origin at (X, Y) and the axes
// turned by the escapement. Smooth decides the smoothing of the text.
void BeginText(const TTextCanvas& Canvas, qreal X, qreal Y, bool Smooth)
{
    QPainter& painter = Canvas.Painter();
    QFont font = Canvas.QtFont();
    font.setStyleStrategy(Smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(Canvas.FontColor);
    painter.setRenderHint(QPainter::TextAntialiasing, Smooth);
    painter.translate(X, Y);
    if (const int escapement = NormalizeEscapement(Canvas.Font.Escapement))
        painter.rotate(-escapement / 10.0);
}

// The text laid out in Rect as the format says; with DT_CALCRECT only Rect's
// right and bottom edges are set to what the text needs.
void DrawTextRect(const TTextCanvas& Canvas, const QString& Text, QRect& Rect, unsigned Format, bool Smooth)
{
    const QRectF area(0, 0, Extent(Rect.left(), Rect.right()), Extent(Rect.top(), Rect.bottom()));
    if (Format & DT_CALCRECT) {
        const QRectF needed = Canvas.Metrics().boundingRect(area, QtTextFlags(Format), QtText(Text));
        Rect.setRight(Sat(Rect.left() + qint64(qCeil(needed.width() - AdvanceTolerance))));
        Rect.setBottom(Sat(Rect.top() + qint64(qCeil(needed.height() - AdvanceTolerance))));
        return;
    }
    QPainter& painter = Canvas.Painter();
    painter.save();
    BeginText(Canvas, Rect.left(), Rect.top(), Smooth);
    painter.drawText(area, QtTextFlags(Format), QtText(Text));
    painter.restore();
}

// The text from (X, Y) (top of its cell) with the given advances, unclipped.
void DrawTextPitched(const TTextCanvas& Canvas, int X, int Y, const QString& Text, const TPitchArray& Dx, bool Smooth)
{
    QPainter& painter = Canvas.Painter();
    painter.save();
    BeginText(Canvas, X, Y, Smooth);
    const qreal baseline = Canvas.Metrics().ascent();
    qreal x = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        painter.drawText(QPointF(x, baseline), QString(Text.at(i)));
        x += Dx.value(i);
    }
    painter.restore();
}

// Width and height of the text as the fitting sees them: one line, or as laid
// out into a rectangle as wide as R.
void MeasureText(const TTextCanvas& Canvas, const QString& Text, bool MultiLine, const QRect& R, unsigned Format,
                 int& TextWidth, int& TextHeight)
{
    if (!MultiLine) {
        TextWidth = Canvas.TextWidth(Text);
        TextHeight = Canvas.TextHeight();
        return;
    }
    const QRectF area(0, 0, Extent(R.left(), R.right()), INT_MAX / 4);
    const QRectF needed = Canvas.Metrics().boundingRect(area, QtTextFlags(Format), QtText(Text));
    TextWidth = Sat(qCeil(needed.width() - AdvanceTolerance));
    TextHeight = Sat(qCeil(needed.height() - AdvanceTolerance));
}

// Height × Available / Needed, rounded, never reaching 0 (which would mean the
// default size).
int ScaledHeight(int Height, int Available, int Needed)
{
    const int scaled = RoundToInt(double(Height) * Available / Needed);
    if (scaled == 0)
        return Height < 0 ? -1 : 1;
    return scaled;
}

struct TFitState {
    TTextCanvas& Canvas;
    QString& Text;
    bool& MultiLine;
    TLabelMemValues& Cache;
    unsigned Format;
    int RightMargin;
    int LeftMargin;
    int TextWidth = 0;
    int TextHeight = 0;
    int W = 0;
    int H = 0;

    void Measure() { MeasureText(Canvas, Text, MultiLine, Cache.Rect, Format, TextWidth, TextHeight); }

    void ApplyFont()
    {
        Canvas.Font = Cache.LogFont;
        Measure();
    }

    void NarrowFont()
    {
        TLogFont& font = Cache.LogFont;
        font = Canvas.Font;
        font.Width = std::max(1, Canvas.AverageCharWidth());
        ApplyFont();
        for (int pass = 1; pass <= 2 && TextWidth > W; ++pass) {
            if (pass == 2 && font.Width <= 1)
                break;
            int width = TruncToInt(double(W) / TextWidth * font.Width);
            if (width == font.Width)
                --width;
            font.Width = std::max(1, width);   // 0 would mean the face's own width
            ApplyFont();
        }
        if (TextWidth < W) {
            const int spare = W - TextWidth;
            QRect& r = Cache.Rect;
            if (Format & DT_RIGHT)
                r.setRight(Sat(qint64(r.right()) - (spare > RightMargin ? RightMargin : spare - 1)));
            else if (!(Format & DT_CENTER))
                r.setLeft(Sat(qint64(r.left()) + (spare > LeftMargin ? LeftMargin : spare - 1)));
        }
        if (MultiLine && TextHeight > H) {
            font.Height = ScaledHeight(font.Height != 0 ? font.Height : Canvas.TextHeight(), H, TextHeight);
            Canvas.Font = font;
        }
    }

    void ScaleFontHeight()
    {
        TLogFont& font = Cache.LogFont;
        font = Canvas.Font;
        font.Width = std::max(1, Canvas.AverageCharWidth());
        font.Height = ScaledHeight(Canvas.TextHeight(), H, TextHeight);
        Canvas.Font = font;
    }

    void GrowIntoMargins()
    {
        QRect& r = Cache.Rect;
        const qint64 total = qint64(W) + LeftMargin + RightMargin;
        if (Format & DT_RIGHT) {
            r.setRight(Sat(r.right() + (total > TextWidth && RightMargin > 0 ? total - TextWidth : RightMargin)));
            r.setLeft(Sat(qint64(r.left()) - LeftMargin));
        } else if (Format & DT_CENTER) {
            r.setLeft(Sat(qint64(r.left()) - LeftMargin));
            r.setRight(Sat(qint64(r.right()) + RightMargin));
        } else {
            r.setLeft(Sat(r.left() - (total > TextWidth && LeftMargin > 0 ? total - TextWidth : LeftMargin)));
            r.setRight(Sat(qint64(r.right()) + RightMargin));
        }
    }

    void TakeSize()
    {
        W = Span(Cache.Rect.left(), Cache.Rect.right());
        H = Span(Cache.Rect.top(), Cache.Rect.bottom());
    }
};

// Steps 2 and 3 of the drawing and the output, on whichever canvas and scale the
// caller chose.
void DrawFitted(TTextCanvas& Canvas, QString Text, QRect& Rect, TLabelMemValues& Cache, int RightMargin,
                int LeftMargin, bool Squeeze, bool AutoAdjust, bool WrapLines, bool& MultiLine, unsigned Format,
                bool Smooth)
{
    if (Squeeze) {
        if (IsEmptyEdges(Cache.Rect))
            Cache.Rect = Rect;
        FitTextToRect(Canvas, Text, MultiLine, Cache, 0, Format, RightMargin, LeftMargin, Squeeze, WrapLines);
        Rect = Cache.Rect;
    }
    if (AutoAdjust) {
        // Without squeezing nothing has fitted the rectangle yet: spreading over
        // an empty one would pile the text up at the origin.
        if (IsEmptyEdges(Cache.Rect))
            Cache.Rect = Rect;
        if (Cache.Pitch.size() - 1 != Text.size()) {
            Cache.Pitch = TPitchArray(Text.size() + 1, 0);
            CalcCharSpacing(Canvas, Text, Sat(qint64(Cache.Rect.right()) - Cache.Rect.left()), Cache.Pitch);
        }
        DrawTextPitched(Canvas, Cache.Rect.left(), Cache.Rect.top(), Text, Cache.Pitch, Smooth);
    } else {
        Cache.Pitch.clear();
        DrawTextRect(Canvas, Text, Rect, Format, Smooth);
    }
}
} // namespace

// --- Fonts -------------------------------------------------------------------

QString FormulFontFamily(const QString& FaceName)
{
    static const struct {
        QLatin1String Name;
        QLatin1String Family;
    } twins[] = {
        {QLatin1String("Arial"), QLatin1String("Liberation Sans")},
        {QLatin1String("Times New Roman"), QLatin1String("Liberation Serif")},
        {QLatin1String("Courier New"), QLatin1String("Liberation Mono")},
    };
    const QString name = FaceName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Liberation Sans");
    for (const auto& twin : twins)
        if (name.compare(twin.Name, Qt::CaseInsensitive) == 0)
            return twin.Family;
    return name;
}

namespace {
QFont MakeFormulFont(const TLogFont& Font)
{
    QFont font(FormulFontFamily(Font.FaceName));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setWeight(QFont::Weight(EnsureRangeInt(Font.Weight == 0 ? 400 : Font.Weight, 1, 1000)));
    font.setItalic(Font.Italic);
    font.setUnderline(Font.Underline);
    font.setStrikeOut(Font.StrikeOut);

    qint64 pixels = 0;
    if (Font.Height < 0)
        pixels = -qint64(Font.Height);
    else
        pixels = qRound64((Font.Height == 0 ? DefaultCellHeight : Font.Height) / CellRatio(font));
    font.setPixelSize(int(std::clamp<qint64>(pixels, 1, MaxPixelSize)));

    if (Font.Width > 0) {
        const qreal natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0)
            font.setStretch(int(std::clamp<qint64>(qRound64(100.0 * Font.Width / natural), 1, 4000)));
    }
    return font;
}

// A page asks for the same few fonts over and over; a QFont kept keeps the font engine
// Qt resolved for it, which a new one would look up again on every text drawn.
struct TLogFontHash {
    size_t operator()(const TLogFont& F) const
    {
        return qHashMulti(0, F.Height, F.Width, F.Escapement, F.Weight, F.Italic, F.Underline, F.StrikeOut,
                          F.FaceName);
    }
};
} // namespace

QFont CreateFormulFont(const TLogFont& Font)
{
    // Only the GUI thread keeps fonts (they are not shared between threads). The map is
    // never destroyed: a QFont must not outlive the application's font cache.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return MakeFormulFont(Font);
    static auto* fonts = new std::unordered_map<TLogFont, QFont, TLogFontHash>;
    if (const auto it = fonts->find(Font); it != fonts->end())
        return it->second;
    if (fonts->size() >= 512)
        fonts->clear();
    return fonts->emplace(Font, MakeFormulFont(Font)).first->second;
}

int TTextCanvas::TextWidth(const QString& Text) const
{
    return Sat(qCeil(Metrics().horizontalAdvance(QtText(Text)) - AdvanceTolerance));
}

int TTextCanvas::TextHeight() const
{
    return Sat(qRound64(Metrics().height()));
}

int TTextCanvas::CharWidth(QChar Ch) const
{
    return Sat(qRound64(Metrics().horizontalAdvance(Ch)));
}

int TTextCanvas::AverageCharWidth() const
{
    return Font.Width > 0 ? Font.Width : Sat(qRound64(Metrics().averageCharWidth()));
}

// --- Drawing -----------------------------------------------------------------

void DrawFormulText(TTextCanvas& Canvas, const QString& Text, QRect& Rect, TLabelMemValues& Cache, int AALevel,
                    int RightMargin, int LeftMargin, bool Squeeze, bool AutoAdjust, bool WrapLines, bool& MultiLine,
                    unsigned Format)
{
    if (AALevel >= 1
        && DrawTextAntiAliased(Canvas, Text, Rect, Cache, AALevel, RightMargin, LeftMargin, Squeeze, AutoAdjust,
                               WrapLines, MultiLine, Format))
        return;
    DrawFitted(Canvas, Text, Rect, Cache, RightMargin, LeftMargin, Squeeze, AutoAdjust, WrapLines, MultiLine, Format,
               false);
}

bool DrawTextAntiAliased(TTextCanvas& Canvas, const QString& Text, QRect& Rect, TLabelMemValues& Cache, int AALevel,
                         int RightMargin, int LeftMargin, bool Squeeze, bool AutoAdjust, bool WrapLines,
                         bool& MultiLine, unsigned Format)
{
    int level = AALevel;
    if (AALevel > 1 && Canvas.TextHeight() > 10)
        --level;
    level = EnsureRangeInt(level, 0, 4);
    const int factor = 1 << level;

    // Laid out at the larger size, where widths come in finer steps, and drawn
    // back at 1:1 with smoothing: what the supersampled bitmap gave, on any device.
    TTextCanvas work(Canvas.Painter());
    work.Font = Canvas.Font;
    work.Font.Height = Sat(qint64(Canvas.Font.Height == 0 ? DefaultCellHeight : Canvas.Font.Height) * factor);
    work.Font.Width = Sat(qint64(Canvas.Font.Width) * factor);
    work.FontColor = Canvas.FontColor;
    QRect scaled = ScaledEdges(Rect, factor);

    QPainter& painter = Canvas.Painter();
    painter.save();
    painter.scale(1.0 / factor, 1.0 / factor);
    DrawFitted(work, Text, scaled, Cache, Sat(qint64(RightMargin) * factor), Sat(qint64(LeftMargin) * factor), Squeeze,
               AutoAdjust, WrapLines, MultiLine, Format, true);
    painter.restore();
    return true;
}

void FitTextToRect(TTextCanvas& Canvas, QString& Text, bool& MultiLine, TLabelMemValues& Cache, int TextWidth,
                   unsigned Format, int RightMargin, int LeftMargin, bool Squeeze, bool WrapLines)
{
    if (Cache.LogFont.Height != 0 || Cache.LogFont.Width != 0) {
        Canvas.Font = Cache.LogFont;
        // The fitted font was made for the broken text: break it again, or the
        // next painting would put every line on one.
        if (Cache.LineCount > 1) {
            Text = SplitIntoLines(Text, Cache.LineCount);
            MultiLine = true;
        }
        return;
    }

    TFitState fit{Canvas, Text, MultiLine, Cache, Format, RightMargin, LeftMargin};
    fit.TakeSize();
    fit.TextWidth = TextWidth;
    if (TextWidth == 0)
        fit.Measure();

    if (WrapLines && fit.TextWidth > fit.W) {
        const int lines = fit.TextWidth / fit.W;
        if (lines > 1) {
            MultiLine = true;
            Text = SplitIntoLines(Text, lines);
            Cache.LineCount = lines;
            fit.Measure();
        }
    }

    if (fit.TextWidth > fit.W)
        fit.GrowIntoMargins();

    fit.TakeSize();
    if (!Squeeze)
        return;
    if (fit.TextWidth > fit.W) {
        fit.NarrowFont();
    } else if (MultiLine && fit.TextHeight > fit.H) {
        fit.ScaleFontHeight();
        fit.Measure();
        if (fit.TextWidth > fit.W)
            fit.NarrowFont();
    }
}

void CalcCharSpacing(const TTextCanvas& Canvas, const QString& Text, int Width, TPitchArray& Dx)
{
    const qsizetype high = Dx.size() - 1;
    if (high < 1)
        return;   // no characters
    if (high == 1) {
        Dx[0] = 0;
        return;
    }
    const QFontMetricsF metrics = Canvas.Metrics();
    qint64 textWidth = 0;
    for (qsizetype i = 0; i < high; ++i) {
        Dx[i] = i < Text.size() ? Sat(qRound64(metrics.horizontalAdvance(Text.at(i)))) : 0;
        textWidth += Dx[i];
    }
    if (textWidth == Width)
        return;

    qint64 spare = Width - textWidth;
    const qsizetype gaps = high - 1;
    if (std::llabs(spare) > gaps) {
        const qint64 each = spare / gaps;
        for (qsizetype i = 0; i < gaps; ++i)
            Dx[i] = Sat(Dx[i] + each);
        spare -= each * gaps;
    }
    if (spare == 0)
        return;
    // The rest one pixel at a time, spread evenly over the gaps.
    const int sign = spare > 0 ? 1 : -1;
    qint64 left = std::llabs(spare);
    qint64 n = high;
    while (left > 0) {
        const qint64 i = n / (left + 1);
        const qint64 p = i + (high - 1) - n;
        if (p < 0 || p >= gaps)
            break;
        Dx[p] = Sat(qint64(Dx[p]) + sign);
        n = (high - 1) - p;
        --left;
    }
}

void DrawTextInCells(TTextCanvas& Canvas, const QString& Text, const QRect& Rect, int CellCount, unsigned Flags)
{
    const int escapement = NormalizeEscapement(Canvas.Font.Escapement);
    const bool alongX = escapement == 0 || escapement == 1800;
    if (!alongX && escapement != 900 && escapement != 2700)
        return;
    if (CellCount <= 0)
        return;
    const int across = alongX ? Span(Rect.top(), Rect.bottom()) : Span(Rect.left(), Rect.right());
    const int length = alongX ? Span(Rect.left(), Rect.right()) : Span(Rect.top(), Rect.bottom());
    const double step = double(length) / CellCount;
    const int cellWidth = length / CellCount;

    if (cellWidth < Canvas.TextWidth(QStringLiteral("W")))
        Canvas.Font.Width = std::max(1, cellWidth / 2);   // 0 would mean the face's own width

    // Blanks put before (right-aligned) or around (centred) the text; the text
    // then starts in cell "before".
    const qint64 shortBy = std::max<qint64>(0, qint64(CellCount) - Text.size());
    qint64 before = 0;
    if (Flags & DT_RIGHT)
        before = shortBy;
    else if (Flags & DT_CENTER)
        before = (shortBy + 1) / 2;

    QPainter& painter = Canvas.Painter();
    painter.save();
    painter.setFont(Canvas.QtFont());
    painter.setPen(Canvas.FontColor);
    const QRectF cell(-cellWidth / 2.0, -across / 2.0, cellWidth, across);
    for (qsizetype j = 0; j < Text.size() && before + j < CellCount; ++j) {
        const double offset = double(before + j) * step;
        QPointF centre;
        switch (escapement) {
        case 0:
            centre = QPointF(RoundToInt(Rect.left() + offset) + cellWidth / 2.0, Rect.top() + across / 2.0);
            break;
        case 1800:
            centre = QPointF(RoundToInt(Rect.right() - offset) - cellWidth / 2.0, Rect.top() + across / 2.0);
            break;
        case 900:
            centre = QPointF(Rect.left() + across / 2.0, RoundToInt(Rect.bottom() - offset) - cellWidth / 2.0);
            break;
        default:   // 2700
            centre = QPointF(Rect.right() - across / 2.0, RoundToInt(Rect.top() + offset) + cellWidth / 2.0);
            break;
        }
        painter.save();
        painter.translate(centre);
        painter.rotate(-escapement / 10.0);
        painter.drawText(cell, Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine, QString(Text.at(j)));
        painter.restore();
    }
    painter.restore();
}

bool SetFontWeightEscapement(TLogFont& Font, int Weight, int Escapement)
{
    bool changed = false;
    if (Weight != -1 && Weight != Font.Weight) {
        Font.Weight = Weight;
        changed = true;
    }
    if (Escapement != -1 && Escapement != Font.Escapement) {
        Font.Escapement = Escapement;
        changed = true;
    }
    return changed;
}

int NormalizeEscapement(int Escapement)
{
    return ((Escapement % 3600) + 3600) % 3600;
}

int EnsureRangeInt(int Value, int Min, int Max)
{
    if (Value < Min)
        return Min;
    if (Value > Max)
        return Max;
    return Value;
}
