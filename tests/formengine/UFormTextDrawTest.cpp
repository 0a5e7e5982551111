/*
 * Checks the drawing of form texts by painting on a white image and measuring where dark pixels
 * land. Page supplies image, painter and canvas; Draw calls DrawFormulText with defaults, and
 * InkBox, HasInk and InkBands read the result after Finished has ended the painting. A
 * TLabelMemValues carries the fitted rectangle, font, line count and character pitch from one
 * drawing to the next, so most tests look at both the pixels and this cache. Other parts cover
 * font mapping, fitting, character spacing, smoothing, rotation, comb cells and extreme numbers.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <climits>
#include <memory>

#include "formengine/UFormTextDraw.h"

namespace {
// Right and bottom are the last pixels inside, so Edges(10, 10, 390, 40) is 381 wide and 31 high.
// Tests that compute a width from the edges have to add the 1.
QRect Edges(int Left, int Top, int Right, int Bottom)
{
    return QRect(QPoint(Left, Top), QPoint(Right, Bottom));
}

TLogFont Face(const char* Name, int Height)
{
    TLogFont font;
    font.FaceName = QString::fromLatin1(Name);
    font.Height = Height;
    return font;
}

// A white page with a canvas on it; ink is any clearly dark pixel.
class Page {
public:
    explicit Page(int Width = 400, int Height = 400, const TLogFont& Font = Face("Arial", 20))
        : Image(Width, Height, QImage::Format_ARGB32_Premultiplied)
    {
        // A new QImage has undefined contents, so without the fill stray dark pixels could count
        // as ink.
        Image.fill(Qt::white);
        Painter = std::make_unique<QPainter>(&Image);
        Canvas = std::make_unique<TTextCanvas>(*Painter);
        Canvas->Font = Font;
    }

    // Ends the painter, so all drawing and measuring on the canvas has to be done before. The
    // reference points into the page and is valid as long as the page lives.
    const QImage& Finished()
    {
        Painter->end();
        return Image;
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // canvas goes before the painter it uses, and the painter before the image it paints on.
    QImage Image;
    std::unique_ptr<QPainter> Painter;
    std::unique_ptr<TTextCanvas> Canvas;
};

// Grey runs from 0 for black to 255 for white. The limit of 160 leaves out the pale fringe of
// smoothed glyphs: a pixel of grey 200 is not ink, one of 100 is.
bool IsInk(QRgb Pixel)
{
    return qGray(Pixel) < 160;
}

// Bounding box of the ink in Area (the whole image when empty); null when none.
QRect InkBox(const QImage& Image, QRect Area = QRect())
{
    if (Area.isNull())
        Area = Image.rect();
    // Cutting the area to the image keeps pixel() within bounds. An area wholly outside becomes
    // empty, the loops do not run and the result is a null rectangle.
    Area &= Image.rect();
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (IsInk(Image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return left == INT_MAX ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool HasInk(const QImage& Image, const QRect& Area)
{
    return !InkBox(Image, Area).isNull();
}

// Rows with ink that are separated by blank rows: the lines of a text.
int InkBands(const QImage& Image)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < Image.height(); ++y) {
        const bool ink = HasInk(Image, QRect(0, y, Image.width(), 1));
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}

struct DrawArgs {
    int AALevel = 0;
    int RightMargin = 0;
    int LeftMargin = 0;
    bool Squeeze = true;
    bool AutoAdjust = false;
    bool WrapLines = false;
    bool MultiLine = false;
    unsigned Format = DT_LEFT | DT_NOPREFIX;
};

// The rectangle and the arguments are copies because DrawFormulText writes the fitted rectangle
// back into the one it is given. Tests can therefore pass the same rectangle again; what the
// fitting did is read from Cache.
void Draw(TTextCanvas& Canvas, const QString& Text, QRect Rect, TLabelMemValues& Cache, DrawArgs Args = {})
{
    DrawFormulText(Canvas, Text, Rect, Cache, Args.AALevel, Args.RightMargin, Args.LeftMargin, Args.Squeeze,
                   Args.AutoAdjust, Args.WrapLines, Args.MultiLine, Args.Format);
}

const QString Sentence = QStringLiteral("Przychody z pozarolniczej działalności gospodarczej");

// --- Fonts ---------------------------------------------------------------------

TEST(FormulFont, DefinitionFacesMapToTheirMetricTwins)
{
    EXPECT_EQ(FormulFontFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(FormulFontFamily(QStringLiteral("times new roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(FormulFontFamily(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    // An empty name falls back to the sans face, and a name without a twin passes through
    // unchanged.
    EXPECT_EQ(FormulFontFamily(QString()), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(FormulFontFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
    // QFontInfo reports the font really found on the system, so this part needs the Liberation
    // fonts to be installed.
    for (const char* name : {"Arial", "Times New Roman", "Courier New"})
        EXPECT_TRUE(QFontInfo(CreateFormulFont(Face(name, 20))).family().startsWith(QStringLiteral("Liberation")))
            << name;
}

TEST(FormulFont, HeightIsTheCellAndWidthNarrowsTheFace)
{
    Page page;
    TTextCanvas& c = *page.Canvas;
    c.Font = Face("Arial", 40);
    EXPECT_NEAR(c.Metrics().height(), 40, 1);
    // The sign selects the meaning of the height: 40 is the whole cell, -40 the characters without
    // the extra space above them, so the same number gives a taller line.
    c.Font.Height = -40;   // character height: a taller cell
    EXPECT_GT(c.TextHeight(), 42);

    c.Font = Face("Arial", 40);
    const int natural = c.TextWidth(Sentence);
    // Width is the wanted average character width. Half the natural average must halve the text's
    // width, to within a twentieth of the natural one, and leave the height alone.
    c.Font.Width = c.AverageCharWidth() / 2;
    EXPECT_NEAR(c.TextWidth(Sentence), natural / 2, natural / 20);
    EXPECT_NEAR(c.Metrics().height(), 40, 1);

    c.Font = Face("Arial", 20);
    c.Font.Weight = 700;
    EXPECT_EQ(c.QtFont().weight(), QFont::Bold);
}

// --- Fitting -----------------------------------------------------------------

TEST(DrawFormulText, TextThatFitsKeepsRectangleAndFont)
{
    Page page;
    TLabelMemValues cache;
    const QRect rect = Edges(20, 20, 380, 50);
    Draw(*page.Canvas, QStringLiteral("Rok 2007"), rect, cache);
    EXPECT_EQ(cache.Rect, rect);
    // A font still equal to the default TLogFont() is the cache's sign that no fitting took place;
    // other tests rely on the same sign.
    EXPECT_EQ(cache.LogFont, TLogFont());
    EXPECT_EQ(cache.LineCount, 0);
    EXPECT_TRUE(cache.Pitch.isEmpty());
    const QRect ink = InkBox(page.Finished());
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 20);
    EXPECT_GE(ink.top(), 20);
    EXPECT_LE(ink.bottom(), 50);
}

TEST(DrawFormulText, TooWideTextIsNarrowedIntoItsRectangle)
{
    Page page;
    TTextCanvas& c = *page.Canvas;
    const int natural = c.TextWidth(Sentence);
    const int naturalAverage = c.AverageCharWidth();
    // The rectangle gets two thirds of the natural width, so the text can fit only with a narrower
    // font.
    const QRect rect = Edges(10, 10, 10 + natural * 2 / 3, 40);
    TLabelMemValues cache;
    Draw(c, Sentence, rect, cache);

    EXPECT_GT(cache.LogFont.Width, 0);
    EXPECT_LT(cache.LogFont.Width, naturalAverage);
    EXPECT_EQ(c.Font, cache.LogFont);   // the canvas ends with the fitted font
    // The 1 is added because the right edge is itself a pixel of the rectangle.
    EXPECT_LE(c.TextWidth(Sentence), rect.right() - rect.left() + 1);
    const QRect ink = InkBox(page.Finished());
    EXPECT_GE(ink.left(), 9);
    EXPECT_LE(ink.right(), rect.right() + 1);
    EXPECT_GT(ink.width(), (rect.right() - rect.left()) * 3 / 4);   // narrowed, not shrunk away
}

TEST(DrawFormulText, TextThreeTimesTooWideWrapsIntoThreeLines)
{
    // Capitals only: no descender of one line can touch the next.
    const QString caps = QStringLiteral("DOCHODY ZE STOSUNKU PRACY ORAZ EMERYTURY I RENTY KRAJOWE");
    const TLogFont font = Face("Arial", 20);
    int natural = 0;
    {
        // Measured on a page of its own, so the pages compared below start without any earlier use
        // of their canvas.
        Page probe;
        natural = probe.Canvas->TextWidth(caps);
    }
    // Slightly less than a third of the text's width: with a natural width of 600 the edges are 10
    // and 208, which is 199 pixels, so the text is just over three times too wide.
    const QRect rect = Edges(10, 10, 10 + natural / 3 - 2, 60);
    TLabelMemValues cache;
    DrawArgs args;
    args.WrapLines = true;

    Page first;
    Draw(*first.Canvas, caps, rect, cache, args);
    EXPECT_EQ(cache.LineCount, 3);
    EXPECT_NE(cache.LogFont.Height, 0);
    EXPECT_LT(cache.LogFont.Height, 20);   // three lines in a one-line height
    const QImage& firstImage = first.Finished();
    EXPECT_EQ(InkBands(firstImage), 3);
    const QRect firstInk = InkBox(firstImage);
    EXPECT_LE(firstInk.bottom(), 62);

    // Painted again from the cache: still three lines.
    Page second(400, 400, font);
    Draw(*second.Canvas, caps, rect, cache, args);
    const QImage& secondImage = second.Finished();
    EXPECT_EQ(InkBands(secondImage), 3);
    // The second page starts with the original font and a filled cache. The same ink box shows
    // that the cached font and rectangle are enough to repeat the first picture.
    EXPECT_EQ(InkBox(secondImage), firstInk);

    QString text = caps;
    bool multiLine = false;
    TLabelMemValues fresh;
    // FitTextToRect is given no rectangle of its own; it reads the one in the cache and writes the
    // result there, so it has to be set beforehand.
    fresh.Rect = rect;
    Page third(400, 400, font);
    FitTextToRect(*third.Canvas, text, multiLine, fresh, 0, DT_LEFT, 0, 0, true, true);
    EXPECT_TRUE(multiLine);
    // The wrapping is done in the text itself: two inserted line breaks make three lines, and the
    // flag that was passed in as false comes back true.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 2);
}

TEST(FitTextToRect, MarginsWidenTheRectangleByAlignment)
{
    Page page;
    TTextCanvas& c = *page.Canvas;
    const QString text = QStringLiteral("Urząd Skarbowy");
    const int width = c.TextWidth(text);
    const int w = width - 5;   // five pixels short
    // The text is 5 wider than the rectangle. With margins 20 and 6 on left-aligned text, the left
    // edge moves by 20 + 6 - 5 = 21 and the right one by its 6. For right-aligned text with 8 and
    // 20, the right edge moves by 8 + 20 - 5 = 23 and the left one by 8.
    struct Case {
        unsigned Format;
        int LeftMargin, RightMargin;
        QRect Expected;
    } cases[] = {
        // left: the left edge moves by W + margins - text width, the right one by its margin
        {DT_LEFT, 20, 0, Edges(100 - 15, 10, 100 + w - 1, 30)},
        {DT_LEFT, 20, 6, Edges(100 - 21, 10, 100 + w - 1 + 6, 30)},
        // centred: both margins whole
        {DT_CENTER, 20, 10, Edges(100 - 20, 10, 100 + w - 1 + 10, 30)},
        // right: the right edge by W + margins - text width, the left one by its margin
        {DT_RIGHT, 8, 20, Edges(100 - 8, 10, 100 + w - 1 + 23, 30)},
    };
    for (const auto& t : cases) {
        TLabelMemValues cache;
        cache.Rect = Edges(100, 10, 100 + w - 1, 30);
        QString s = text;
        bool multiLine = false;
        // Set again in each round, because fitting may leave a changed font on the canvas.
        c.Font = Face("Arial", 20);
        FitTextToRect(c, s, multiLine, cache, 0, t.Format, t.RightMargin, t.LeftMargin, true, false);
        EXPECT_EQ(cache.Rect, t.Expected) << t.Format << " " << t.LeftMargin << " " << t.RightMargin;
        EXPECT_EQ(cache.LogFont, TLogFont()) << "fits without narrowing";
    }
}

TEST(DrawFormulText, FittedFontIsReusedWithoutFittingAgain)
{
    Page page;
    TTextCanvas& c = *page.Canvas;
    TLabelMemValues cache;
    const QRect narrow = Edges(10, 10, 110, 30);
    Draw(c, Sentence, narrow, cache);
    const TLabelMemValues fitted = cache;
    ASSERT_NE(fitted.LogFont.Width, 0);

    c.Font = Face("Arial", 20);
    // This rectangle differs from the cached one in place and size, yet the cached one wins and is
    // written back into other. A filled cache is not checked against new input, so whoever keeps
    // one must start afresh when text, font or rectangle changes.
    QRect other = Edges(50, 50, 390, 80);
    bool multiLine = false;
    DrawFormulText(c, Sentence, other, cache, 0, 0, 0, true, false, false, multiLine, DT_LEFT);
    EXPECT_EQ(cache.LogFont, fitted.LogFont);
    EXPECT_EQ(cache.Rect, fitted.Rect);
    EXPECT_EQ(other, fitted.Rect);
    EXPECT_EQ(c.Font, fitted.LogFont);
}

// --- Character spacing ---------------------------------------------------------

struct SpacingCase {
    int Spare;                 // pixels beyond the natural width
    QList<int> Extra;          // what each advance gains, the last one left out
};

class CharSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(CharSpacing, SpreadsTheDifferenceOverTheGaps)
{
    // In a face of fixed pitch the advance of A holds for all ten letters, so the expected sums
    // can be written as multiples of it.
    Page page(100, 100, Face("Courier New", 20));
    const QString text = QStringLiteral("ABCDEFGHIJ");
    const int advance = page.Canvas->CharWidth(QLatin1Char('A'));
    // One entry more than there are characters. The -99 makes an entry that was not written stand
    // out.
    TPitchArray dx(text.size() + 1, -99);
    CalcCharSpacing(*page.Canvas, text, 10 * advance + GetParam().Spare, dx);
    ASSERT_EQ(dx.size(), 11);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(dx[i], advance + GetParam().Extra[i]) << i;
    EXPECT_EQ(dx[9], advance);   // the last advance is never changed
    int run = 0;
    for (int i = 0; i < 10; ++i)
        run += dx[i];
    // The advances must add up to exactly the wanted width; a remainder lost in the division by
    // nine gaps would show here.
    EXPECT_EQ(run, 10 * advance + GetParam().Spare);
}

// Ten characters have nine gaps. 21 gives 2 to each gap and leaves 3, placed where a spare of 3
// alone goes. -20 takes 2 from each gap, 18 in all, and the remaining 2 come off after characters
// 3 and 6.
INSTANTIATE_TEST_SUITE_P(Cases, CharSpacing, ::testing::Values(
    SpacingCase{0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    SpacingCase{3, {0, 1, 0, 1, 0, 0, 1, 0, 0}},       // after characters 2, 4 and 7
    SpacingCase{-3, {0, -1, 0, -1, 0, 0, -1, 0, 0}},
    SpacingCase{21, {2, 3, 2, 3, 2, 2, 3, 2, 2}},      // 2 each, then the 3 left over
    SpacingCase{-18, {-2, -2, -2, -2, -2, -2, -2, -2, -2}},
    SpacingCase{-20, {-2, -2, -3, -2, -2, -3, -2, -2, -2}}));

TEST(CalcCharSpacing, OneCharacterAndNoCharacters)
{
    Page page;
    TPitchArray one(2, 7);
    CalcCharSpacing(*page.Canvas, QStringLiteral("X"), 50, one);
    // A single character has no gap to stretch, so its entry becomes 0 and the width of 50 is not
    // used.
    EXPECT_EQ(one[0], 0);
    TPitchArray none(1, 7);
    CalcCharSpacing(*page.Canvas, QString(), 50, none);
    EXPECT_EQ(none[0], 7);
    TPitchArray empty;
    // The array is too small for the two characters, so the call must leave it as it is and write
    // nothing past its end.
    CalcCharSpacing(*page.Canvas, QStringLiteral("AB"), 50, empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(DrawFormulText, AutoAdjustSpreadsTheTextOverTheRectangle)
{
    for (bool squeeze : {true, false}) {
        Page page;
        TLabelMemValues cache;
        DrawArgs args;
        args.AutoAdjust = true;
        args.Squeeze = squeeze;
        Draw(*page.Canvas, QStringLiteral("PIT 37"), Edges(40, 20, 340, 50), cache, args);
        // Six characters, the blank included, and one entry more, as in the spacing tests above.
        EXPECT_EQ(cache.Pitch.size(), 7);
        const QRect ink = InkBox(page.Finished());
        ASSERT_FALSE(ink.isNull());
        // The ink must reach both ends of the rectangle from 40 to 340, whether squeezing is on or
        // not; the tolerances leave room for the blank strip beside a glyph.
        EXPECT_NEAR(ink.left(), 41, 3) << squeeze;
        EXPECT_NEAR(ink.right(), 338, 4) << squeeze;
        EXPECT_GE(ink.top(), 20) << squeeze;
    }
}

// --- Smoothing -------------------------------------------------------------------

struct LevelCase {
    int AALevel;
    int CellHeight;
    int Factor;   // 2 ^ the level used
};

class SmoothingLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SmoothingLevel, LayoutHappensAtTheSupersampledSize)
{
    Page page(400, 100, Face("Arial", GetParam().CellHeight));
    TLabelMemValues cache;
    DrawArgs args;
    args.AALevel = GetParam().AALevel;
    const QRect rect = Edges(10, 10, 390, 40);
    Draw(*page.Canvas, QStringLiteral("Zefo"), rect, cache, args);
    const int f = GetParam().Factor;
    // The cached rectangle is in enlarged coordinates: factor 2 turns 10 to 390 into 20 to 780. It
    // cannot be used as a position on the page, while the ink below must still lie at normal size.
    EXPECT_EQ(cache.Rect, Edges(10 * f, 10 * f, 390 * f, 40 * f));
    const QRect ink = InkBox(page.Finished());
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.bottom(), 41);
}

// The level used depends on the cell height as well. Level 3 gives the full factor of 8 for a
// 9-pixel cell but 4 for one of 20, and level 9 ends at 16 for both heights.
INSTANTIATE_TEST_SUITE_P(Cases, SmoothingLevel, ::testing::Values(
    LevelCase{1, 20, 2}, LevelCase{3, 9, 8}, LevelCase{3, 20, 4}, LevelCase{9, 20, 16}, LevelCase{9, 9, 16}));

TEST(DrawFormulText, LevelZeroDrawsHardEdgesAndLevelsAboveSmoothOnes)
{
    auto shades = [](int level) {
        Page page;
        TLabelMemValues cache;
        DrawArgs args;
        args.AALevel = level;
        Draw(*page.Canvas, QStringLiteral("Ogółem"), Edges(10, 10, 390, 40), cache, args);
        QSet<QRgb> colours;
        const QImage& image = page.Finished();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 400; ++x)
                colours.insert(image.pixel(x, y));
        return colours.size();
    };
    // Without smoothing just the white page and the text colour occur; smoothing adds shades in
    // between.
    EXPECT_EQ(shades(0), 2);
    EXPECT_GT(shades(2), 10);
}

// --- Rotation ------------------------------------------------------------------

struct RotationCase {
    int Escapement;
    int SignX;   // where the ink lies from the start point
    int SignY;
    bool AlongX;
};

class Rotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, InkRunsInTheTextDirection)
{
    const auto& t = GetParam();
    for (int level : {0, 2}) {
        Page page;
        page.Canvas->Font.Escapement = t.Escapement;
        TLabelMemValues cache;
        DrawArgs args;
        args.AALevel = level;
        // Spreading the four letters over the rectangle gives the text a known length of about 120
        // pixels, on which the limits of 100 and 25 below depend.
        args.AutoAdjust = true;
        Draw(*page.Canvas, QStringLiteral("WWWW"), Edges(200, 200, 320, 220), cache, args);
        const QRect ink = InkBox(page.Finished());
        ASSERT_FALSE(ink.isNull());
        // Taken relative to the rectangle's top left corner, the point about which the text turns.
        const QPoint centre = ink.center() - QPoint(200, 200);
        EXPECT_GT(centre.x() * t.SignX, 0) << "level " << level << ", centre " << centre.x();
        EXPECT_GT(centre.y() * t.SignY, 0) << "level " << level << ", centre " << centre.y();
        // about 120 pixels along the direction, one line across it
        EXPECT_GT(t.AlongX ? ink.width() : ink.height(), 100) << "level " << level;
        EXPECT_LT(t.AlongX ? ink.height() : ink.width(), 25) << "level " << level;
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, Rotation, ::testing::Values(
    RotationCase{0, 1, 1, true}, RotationCase{900, 1, -1, false}, RotationCase{1800, -1, -1, true},
    RotationCase{2700, -1, 1, false}, RotationCase{-900, -1, 1, false}, RotationCase{3600 + 900, 1, -1, false}));

TEST(Escapement, NormalisesIntoOneTurn)
{
    // A negative remainder is lifted by one turn: INT_MIN leaves -848 after division by 3600, and
    // -848 + 3600 is 2752. Negating INT_MIN first would overflow.
    const int cases[][2] = {{0, 0}, {900, 900}, {3600, 0}, {-900, 2700}, {-3600, 0}, {4500, 900}, {7200, 0},
                            {3599, 3599}, {-1, 3599}, {INT_MIN, 2752}};
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeEscapement(c[0]), c[1]) << c[0];
}

TEST(SetFontWeightEscapement, ChangesOnlyWhatIsGiven)
{
    TLogFont font = Face("Arial", 20);
    EXPECT_FALSE(SetFontWeightEscapement(font, -1, -1));
    EXPECT_TRUE(SetFontWeightEscapement(font, 700, -1));
    EXPECT_EQ(font.Weight, 700);
    EXPECT_EQ(font.Escapement, 0);
    // The result tells whether anything changed. Here both values are given but equal the present
    // ones, so it is false; -1 means leave alone, whereas 0 is a real angle.
    EXPECT_FALSE(SetFontWeightEscapement(font, 700, 0));
    EXPECT_TRUE(SetFontWeightEscapement(font, -1, 900));
    EXPECT_EQ(font.Weight, 700);
    EXPECT_EQ(font.Escapement, 900);
}

TEST(EnsureRangeInt, Clamps)
{
    EXPECT_EQ(EnsureRangeInt(5, 0, 4), 4);
    EXPECT_EQ(EnsureRangeInt(-5, 0, 4), 0);
    EXPECT_EQ(EnsureRangeInt(3, 0, 4), 3);
    EXPECT_EQ(EnsureRangeInt(INT_MIN, -1, 1), -1);
}

// --- Comb cells ------------------------------------------------------------------

// Cells of 20 pixels from x = 10, 30 pixels high from y = 10.
class CombCells : public ::testing::Test {
protected:
    QImage DrawCells(const QString& Text, int Count, unsigned Flags, int Escapement = 0)
    {
        Page page;
        page.Canvas->Font.Escapement = Escapement;
        const bool alongX = Escapement == 0 || Escapement == 1800;
        // For text running up or down the page the cells are stacked, so the 20-pixel steps go
        // along y and the 30 pixels across lie along x.
        const QRect rect = alongX ? Edges(10, 10, 10 + 20 * Count - 1, 39) : Edges(10, 10, 39, 10 + 20 * Count - 1);
        DrawTextInCells(*page.Canvas, Text, rect, Count, Flags);
        return page.Finished();
    }
    static QRect Cell(int Index) { return QRect(10 + 20 * Index, 10, 20, 30); }
};

TEST_F(CombCells, OneCharacterInEachCellAndNothingBetween)
{
    const QImage image = DrawCells(QStringLiteral("12345"), 10, DT_LEFT);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(HasInk(image, Cell(i)), i < 5) << "cell " << i;
    // Looks at the last pixel column of one cell and the first of the next: for i = 1 these are x
    // = 29 and 30.
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(HasInk(image, QRect(10 + 20 * i - 1, 0, 2, 60))) << "boundary " << i;
    EXPECT_FALSE(HasInk(image, QRect(0, 0, 10, 400)));
}

TEST_F(CombCells, RightAlignedTextFillsTheLastCells)
{
    const QImage image = DrawCells(QStringLiteral("123"), 11, DT_RIGHT);
    // Three characters in eleven cells leave eight blank ones in front, so the ink starts at cell
    // 8.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(HasInk(image, Cell(i)), i >= 8) << "cell " << i;
}

TEST_F(CombCells, CentredTextGetsTheBlankBeforeFirst)
{
    // Blanks are added in turn before and after the text, beginning before. Five cells need four
    // blanks, two on each side; four cells need three, two of them in front. The digit lands in
    // cell 2 both times.
    const QImage odd = DrawCells(QStringLiteral("7"), 5, DT_CENTER);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(HasInk(odd, Cell(i)), i == 2) << "cell " << i;
    const QImage even = DrawCells(QStringLiteral("7"), 4, DT_CENTER);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(HasInk(even, Cell(i)), i == 2) << "cell " << i;   // blank before, after, before
}

TEST_F(CombCells, NarrowCellsNarrowTheFont)
{
    Page page;
    // The edges 0 to 29 hold 30 pixels, so each of the three cells is 10 wide. W is much broader
    // than an average letter, so the font's average width has to drop to 5.
    DrawTextInCells(*page.Canvas, QStringLiteral("WWW"), Edges(0, 0, 29, 20), 3, DT_LEFT);
    EXPECT_EQ(page.Canvas->Font.Width, 5);
}

TEST_F(CombCells, TurnedCellsStartAtTheirCorner)
{
    // 90: upwards from the bottom; 180: leftwards from the right; 270: downwards from the top.
    const QImage up = DrawCells(QStringLiteral("1"), 10, DT_LEFT, 900);
    // Equal boxes for the whole image and for one cell mean that no ink lies outside that cell.
    // Ten cells reach from y = 10 to 209, so the lowest one starts at 190.
    EXPECT_EQ(InkBox(up), InkBox(up, QRect(10, 190, 30, 20)));
    const QImage left = DrawCells(QStringLiteral("1"), 10, DT_LEFT, 1800);
    EXPECT_EQ(InkBox(left), InkBox(left, Cell(9)));
    const QImage down = DrawCells(QStringLiteral("1"), 10, DT_LEFT, 2700);
    EXPECT_EQ(InkBox(down), InkBox(down, QRect(10, 10, 30, 20)));
    // Two null boxes would also be equal, so it has to be shown that something was drawn at all.
    for (const QImage* image : {&up, &left, &down})
        EXPECT_FALSE(InkBox(*image).isNull());
}

// --- Odd input ---------------------------------------------------------------------

TEST(OddInput, NoCellsOrUnsupportedDirectionsDrawNothing)
{
    Page page;
    TTextCanvas& c = *page.Canvas;
    DrawTextInCells(c, QStringLiteral("123"), Edges(0, 0, 100, 20), 0, DT_LEFT);
    DrawTextInCells(c, QStringLiteral("123"), Edges(0, 0, 100, 20), -4, DT_LEFT);
    // 450 is half of a right angle; cells are laid out along the page's axes, so such a direction
    // draws nothing.
    c.Font.Escapement = 450;
    DrawTextInCells(c, QStringLiteral("123"), Edges(0, 0, 100, 20), 3, DT_LEFT);
    EXPECT_TRUE(InkBox(page.Finished()).isNull());
}

TEST(OddInput, CountlessCellsPutTheTextAtTheirEnd)
{
    Page page;
    DrawTextInCells(*page.Canvas, QStringLiteral("123"), Edges(0, 0, 100, 20), INT_MAX, DT_RIGHT);
    // A cell is far narrower than a pixel here, but the width has to stop at 1, because 0 would
    // stand for the face's natural width.
    EXPECT_EQ(page.Canvas->Font.Width, 1);
    const QRect ink = InkBox(page.Finished());
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 90);
}

TEST(OddInput, EmptyAndAbsurdRectanglesStayInRange)
{
    for (int level : {0, 4}) {
        for (bool wrap : {false, true}) {
            Page page;
            TTextCanvas& c = *page.Canvas;
            DrawArgs args;
            args.AALevel = level;
            args.WrapLines = wrap;
            args.AutoAdjust = wrap;

            TLabelMemValues empty;
            Draw(c, QString(), Edges(10, 10, 100, 30), empty, args);
            EXPECT_EQ(empty.LogFont, TLogFont());

            // Drawing leaves the fitted font on the canvas, so the original is put back before the
            // next case.
            c.Font = Face("Arial", 20);
            TLabelMemValues point;
            Draw(c, Sentence, Edges(0, 0, 0, 0), point, args);
            EXPECT_GE(point.LogFont.Width, 1);           // never 0, the face's own width
            EXPECT_NE(point.LogFont.Height, 0);

            c.Font = Face("Arial", 20);
            TLabelMemValues whole;
            // Added to edges that are already at the limits of int, these margins would overflow
            // in plain int arithmetic. The rectangle is so wide that no fitting may result.
            args.LeftMargin = INT_MAX;
            args.RightMargin = INT_MAX;
            const QRect everything = Edges(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
            Draw(c, Sentence, everything, whole, args);
            EXPECT_EQ(whole.LogFont, TLogFont());

            c.Font = Face("Arial", 20);
            TLabelMemValues pushed;
            // A negative margin pushes the left edge to the right: 5 + INT_MAX does not fit and
            // must end at INT_MAX. The right margin still holds INT_MAX from the case before, so 6
            // + INT_MAX ends there too.
            args.LeftMargin = -INT_MAX;
            Draw(c, Sentence, Edges(5, 5, 6, 6), pushed, args);
            EXPECT_EQ(pushed.Rect.left(), INT_MAX);
            EXPECT_EQ(pushed.Rect.right(), INT_MAX);
            EXPECT_GE(pushed.LogFont.Width, 1);
        }
    }
}

TEST(OddInput, AbsurdFontHeightIsBounded)
{
    EXPECT_EQ(CreateFormulFont(Face("Arial", INT_MIN)).pixelSize(), 32767);
    // In int, -0 is simply 0, so this is the case of no height given, which must yield the same
    // size as a height of 16.
    EXPECT_EQ(CreateFormulFont(Face("Arial", -0)).pixelSize(), CreateFormulFont(Face("Arial", 16)).pixelSize());
    TLogFont wide = Face("Arial", 20);
    wide.Width = INT_MAX;
    // 4000 is the largest stretch QFont accepts, so an oversized width has to be cut to it before
    // it is set.
    EXPECT_EQ(CreateFormulFont(wide).stretch(), 4000);
}
} // namespace
