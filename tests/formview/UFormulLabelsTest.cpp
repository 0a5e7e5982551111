/*
 * Checks the two label controls at pixel level, without a page around them: plain text labels and
 * field labels with cell masks, strike-out marks and comb cells. A label is prepared with a host,
 * bounds, font and caption, given the settings under test, painted into a white image and then
 * searched for dark pixels in chosen areas. Areas and margins are kept loose around letters,
 * because glyph shapes depend on the installed fonts. Escapement and cell masks are checked by
 * value, with no painting.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "formview/UFormulLabels.h"

namespace {
bool IsInk(QRgb Pixel)
{
    return qGray(Pixel) < 160;
}

// Bounding box of the ink in Area; null when there is none.
QRect InkBox(const QImage& Image, const QRect& Area)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel, so the first
    // hit needs no special case. Area must lie inside the image, since pixels outside it cannot be
    // read.
    QRect box;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (IsInk(Image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

class FixedHost : public TFormulPanelHost {
public:
    int GetAALevel() const override { return 0; }
    bool IsScreenPage() const override { return true; }
};

// A template, so PaintTo is called on the label's own type for plain and field labels alike.
template <class L> QImage Painted(L& Label, int Width = 240, int Height = 140)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Label.PaintTo(painter);
    painter.end();
    return image;
}

void Prepare(TLabelForFormulLabel& Label, const QRect& Bounds, const QString& Caption, int FontHeight)
{
    // Static because labels are given its address and must not outlive it; one host without state
    // can serve every label.
    static FixedHost host;
    Label.SetParent(&host);
    Label.SetBounds(Bounds.x(), Bounds.y(), Bounds.width(), Bounds.height());
    TLabelFont font;
    font.Height = FontHeight;
    Label.SetFont(font);
    Label.SetCaption(Caption);
}
} // namespace

// Values are moved by full turns until they lie between 0 and 360, both included. So -450 becomes
// -450 + 720 = 270 and -360 becomes 0, but 720 stops at 360 and 360 itself is left alone.
TEST(LabelForFormulLabelTest, EscapementIsBroughtIntoRange)
{
    const struct {
        int Value, Stored;
    } cases[] = {{-90, 270}, {720, 360}, {360, 360}, {450, 90}, {-360, 0}, {-450, 270}, {90, 90}};
    for (const auto& c : cases) {
        TLabelForFormulLabel label;
        label.SetEscapement(c.Value);
        EXPECT_EQ(label.Escapement(), c.Stored) << c.Value;
    }
}

// A height of 2 is too low for any text, whatever the font height, and must leave the image blank.
TEST(LabelForFormulLabelTest, LabelTwoPixelsHighDrawsNothing)
{
    TLabelForFormulLabel label;
    Prepare(label, QRect(10, 10, 200, 2), QStringLiteral("TEKST"), 20);
    const QImage image = Painted(label);
    EXPECT_TRUE(InkBox(image, image.rect()).isNull());
}

TEST(LabelForFormulLabelTest, TextIsDrawnInsideItsBounds)
{
    TLabelForFormulLabel label;
    Prepare(label, QRect(20, 30, 150, 24), QStringLiteral("Podatek należny"), 20);
    label.SetSqueeze(true);
    const QImage image = Painted(label);
    const QRect ink = InkBox(image, image.rect());
    ASSERT_FALSE(ink.isNull());
    // The allowed area is the bounds plus 2 pixels on the left and top and 4 on the right and
    // bottom: 150 + 2 + 4 = 156 wide and 24 + 2 + 4 = 30 high.
    EXPECT_TRUE(QRect(18, 28, 156, 30).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width();
}

TEST(LabelForFormulLabelTest, RotatedTextRunsAlongTheLabel)
{
    // 90: up from the lower left corner; 270: down from the upper right corner;
    // 180: leftwards from the lower right corner. The text is short, so its ink
    // lies at the end it starts from.
    const QString text = QStringLiteral("AB");
    struct Case {
        int Angle;
        QRect Bounds;
        QRect StartHalf;
    } cases[] = {
        {90, QRect(20, 10, 30, 120), QRect(20, 70, 30, 60)},
        {270, QRect(20, 10, 30, 120), QRect(20, 10, 30, 60)},
        {180, QRect(10, 20, 160, 30), QRect(90, 20, 80, 30)},
    };
    for (const auto& c : cases) {
        TLabelForFormulLabel label;
        Prepare(label, c.Bounds, text, 24);
        label.SetEscapement(c.Angle);
        const QImage image = Painted(label);
        const QRect ink = InkBox(image, image.rect());
        ASSERT_FALSE(ink.isNull()) << c.Angle;
        EXPECT_TRUE(c.StartHalf.adjusted(-2, -2, 2, 2).contains(ink)) << c.Angle;
        // Text turned by 180 degrees still runs horizontally, so the comparison of height and
        // width applies to the two upright cases.
        if (c.Angle != 180) {
            EXPECT_GT(ink.height(), ink.width()) << c.Angle;   // letters stand sideways
        }
    }
}

TEST(LabelForFormulLabelTest, FittedRotatedTextStaysInItsBounds)
{
    // Spread and squeezed along the label's height, the letters standing sideways.
    for (int angle : {90, 270}) {
        TLabelForFormulLabel label;
        Prepare(label, QRect(20, 10, 24, 120), QStringLiteral("Zeznanie roczne za rok"), 22);
        label.SetAutoAdjust(true);
        label.SetSqueeze(true);
        label.SetEscapement(angle);
        const QImage image = Painted(label);
        const QRect ink = InkBox(image, image.rect());
        ASSERT_FALSE(ink.isNull()) << angle;
        // The bounds are widened by 4 pixels on each side. The height check that follows needs
        // more than 90 of the 120 pixels inked, so text that was squeezed but not spread along the
        // label would fail.
        EXPECT_TRUE(QRect(16, 6, 32, 128).contains(ink)) << angle;
        EXPECT_GT(ink.height(), 90) << angle;
    }
}

TEST(LabelForFormulFieldLabelTest, CellMaskFormatsByPosition)
{
    // In a mask, character 1 takes over the text's character and character 0 drops it; any other
    // character is put in place of the one in the text. The date mask thus turns "31-12-2007" into
    // "31 12 2007".
    const QChar k(1), d(0);
    const QString date = QString(k) + k + QLatin1Char(' ') + k + k + QLatin1Char(' ') + k + k + k + k;
    const QString amount = QString(k) + k + k + k + d + k + k;   // the point dropped
    // With DT_RIGHT the mask is lined up with the end of the text: in "12,50" the comma falls on
    // the dropped place and "1250" remains. Lined up from the left, the comma would be kept and
    // the final 0 dropped. Characters beyond the mask pass through, at the end for left and at the
    // front for right alignment. A limit of 0 means no limit.
    const struct {
        QString Text, Mask;
        int MaxChars;
        unsigned Flags;
        QString Result;
    } cases[] = {
        {QStringLiteral("31-12-2007"), date, 10, DT_LEFT, QStringLiteral("31 12 2007")},
        {QStringLiteral("31-12-2007"), date, 0, DT_LEFT, QStringLiteral("31 12 2007")},
        {QStringLiteral("31-12-2007"), date, 9, DT_LEFT, QStringLiteral("31-12-2007")},   // too long: as it was
        {QStringLiteral("31-12-2007xy"), date, 12, DT_LEFT, QStringLiteral("31 12 2007xy")},
        {QStringLiteral("12,50"), amount, 7, DT_RIGHT, QStringLiteral("1250")},
        {QStringLiteral("123456,50"), amount, 10, DT_RIGHT, QStringLiteral("12345650")},
        {QString(), date, 10, DT_LEFT, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLabelForFormulFieldLabel::ApplyCellMask(c.Text, c.Mask, c.MaxChars, c.Flags), c.Result) << c.Text.toStdString();
}

namespace {
// A field label over a field with the given strike-out settings.
struct StruckLabel {
    // The label keeps a pointer to the field beside it, so a StruckLabel must not be copied or
    // moved. Field is declared first and is therefore destroyed after the label that refers to it.
    StruckLabel(std::uint8_t StrikeOut, std::uint8_t Type, const QString& Caption, int LineWidth)
    {
        Field.SetStrikeOut(StrikeOut);
        Field.SetStrikeOutType(Type);
        Field.SetCheckChar(QLatin1Char('X'));
        Prepare(Label, QRect(0, 0, 100, 40), Caption, 30);
        Label.SetField(&Field);
        Label.SetStrikeLineWidth(LineWidth);
    }
    TFormulField Field;
    TLabelForFormulFieldLabel Label;
};
} // namespace

// The check character is matched without regard to case, as "x" against "X", and its letter is not
// drawn. With line width 0 the cross is gone as well, so the first image stays blank.
TEST(LabelForFormulFieldLabelTest, SwitchMarkIsDrawnAsACross)
{
    // The caption "x" is the check character: no text, a cross over the label.
    StruckLabel bare(3, 1, QStringLiteral("x"), 0);
    QImage image = Painted(bare.Label, 100, 40);
    EXPECT_TRUE(InkBox(image, image.rect()).isNull());

    StruckLabel crossed(3, 1, QStringLiteral("x"), 2);
    image = Painted(crossed.Label, 100, 40);
    EXPECT_FALSE(InkBox(image, QRect(0, 0, 6, 6)).isNull());      // top left
    EXPECT_FALSE(InkBox(image, QRect(94, 0, 6, 6)).isNull());     // top right
    EXPECT_FALSE(InkBox(image, QRect(0, 34, 6, 6)).isNull());     // bottom left
    EXPECT_FALSE(InkBox(image, QRect(94, 34, 6, 6)).isNull());    // bottom right
    // The strokes fall 40 pixels over a width of 100. At x = 40 they are about 16 rows from the
    // top or bottom edge, well clear of these 8 rows.
    EXPECT_TRUE(InkBox(image, QRect(40, 0, 20, 8)).isNull());     // nothing but the cross
}

// Mode 1 strikes a filled label, mode 2 an empty one, mode 3 just the check character and mode 4
// both captions tried here; mode 0 strikes nothing. An unknown type such as 9 draws no line even
// where the mode asks for one.
TEST(LabelForFormulFieldLabelTest, StrikeOutFollowsTheFieldMode)
{
    const struct {
        std::uint8_t StrikeOut, Type;
        const char* Caption;
        bool Struck;
    } cases[] = {
        {4, 1, "", true}, {2, 1, "5", false}, {2, 1, "", true}, {1, 1, "5", true},
        {3, 1, "5", false}, {4, 1, "X", true}, {0, 1, "", false}, {2, 9, "", false},
    };
    for (const auto& c : cases) {
        StruckLabel l(c.StrikeOut, c.Type, QString::fromLatin1(c.Caption), 2);
        const QImage image = Painted(l.Label, 100, 40);
        // The lower right corner holds no text, only a stroke of the cross.
        EXPECT_EQ(!InkBox(image, QRect(90, 30, 10, 10)).isNull(), c.Struck) << int(c.StrikeOut) << c.Caption;
    }
}

// Mode 2 with an empty caption asks for a stroke, so the type alone decides its shape. Type 2 runs
// from the upper left to the lower right and leaves the upper right corner blank. Type 3 is a
// level line near row 40 / 2 = 20.
TEST(LabelForFormulFieldLabelTest, OneDiagonalAndMiddleLine)
{
    StruckLabel diagonal(2, 2, QString(), 2);
    QImage image = Painted(diagonal.Label, 100, 40);
    EXPECT_FALSE(InkBox(image, QRect(90, 30, 10, 10)).isNull());
    EXPECT_TRUE(InkBox(image, QRect(90, 0, 10, 10)).isNull());

    StruckLabel middle(2, 3, QString(), 2);
    image = Painted(middle.Label, 100, 40);
    EXPECT_FALSE(InkBox(image, QRect(45, 19, 10, 3)).isNull());
    EXPECT_TRUE(InkBox(image, QRect(0, 0, 100, 15)).isNull());
}

TEST(LabelForFormulFieldLabelTest, CombFieldPutsOneCharacterInEachCell)
{
    // The label is given the address of this definition, so it is declared first and outlives the
    // label.
    TSourceField def;
    def.EvenSpacing = 1;
    def.MaxChars = 10;
    TLabelForFormulFieldLabel label;
    Prepare(label, QRect(0, 0, 200, 20), QStringLiteral("12345"), 18);
    label.SetElement(&def);
    const QImage image = Painted(label, 200, 20);
    for (int cell = 0; cell < 10; ++cell) {
        // Each cell is 200 / 10 = 20 pixels wide. One pixel is left out on both sides, so a glyph
        // that touches the cell border does not count as ink in its neighbour.
        const bool ink = !InkBox(image, QRect(cell * 20 + 1, 0, 18, 20)).isNull();
        // The five characters fill cells 0 to 4 from the left, and the remaining five cells stay
        // blank.
        EXPECT_EQ(ink, cell < 5) << cell;
    }
}
