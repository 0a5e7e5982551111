/*
 * Checks a line shape's geometry and the pixels it draws. The geometry tests read end points, line
 * pixels and dot centres from TAdvLine as numbers, without painting. The drawing tests set bounds,
 * pen width and style, render through Painted onto a white image, and probe single pixels with
 * IsInk or areas with InkCount. No line object is shared between tests.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "formview/UAdvLine32.h"

namespace {
// Ink is anything darker than mid grey, so a pixel only faintly tinted from white does not count.
// X and Y must lie inside the image.
bool IsInk(const QImage& Image, int X, int Y)
{
    return qGray(Image.pixel(X, Y)) < 128;
}

// QRect's right() and bottom() are the last column and row inside it, hence the <= in both loops:
// QRect(8, 0, 5, 4) reads columns 8 to 12 and rows 0 to 3.
int InkCount(const QImage& Image, const QRect& Area)
{
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            n += IsInk(Image, x, y);
    return n;
}

QImage Painted(TAdvLine& Line, int Width, int Height)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Line.PaintTo(painter);
    // The painter is still in scope at the return, so it is ended by hand before the image is
    // handed out.
    painter.end();
    return image;
}

struct EndPointCase {
    int Width, Height, PenWidth;
    bool Odbicie;
    QPoint A, B;
};
} // namespace

TEST(AdvLineTest, EndPointsFollowTheShapeOfTheBounds)
{
    // The flat cases stop one pen width short of the far edge: 100 - 3 = 97. On a diagonal, half
    // the pen comes off at both ends and on both axes: with pen 4 the corner (49, 0) moves to (47,
    // 2) and (0, 39) to (2, 37).
    const EndPointCase cases[] = {
        {100, 3, 3, false, {0, 1}, {97, 1}},    // horizontal
        {3, 100, 3, false, {1, 0}, {1, 97}},    // vertical
        {50, 40, 1, false, {0, 0}, {49, 39}},   // falling diagonal
        {50, 40, 1, true, {49, 0}, {0, 39}},    // rising diagonal
        {50, 40, 4, true, {47, 2}, {2, 37}},
    };
    for (const auto& c : cases) {
        TAdvLine line;
        line.SetBounds(0, 0, c.Width, c.Height);
        line.SetPenWidth(c.PenWidth);
        line.SetOdbicie(c.Odbicie);
        QPoint a, b;
        line.GetEndPoints(a, b);
        EXPECT_EQ(a, c.A) << c.Width << "x" << c.Height;
        EXPECT_EQ(b, c.B) << c.Width << "x" << c.Height;
    }
}

TEST(AdvLineTest, ThickHorizontalLineCoversItsThreeRows)
{
    TAdvLine line;
    line.SetBounds(10, 20, 100, 3);
    line.SetPenWidth(3);
    const QImage image = Painted(line, 130, 40);
    // Top 20 and height 3 give rows 20 to 22; the rows on either side must stay white. Column 60
    // is the middle of the line, away from its ends.
    for (int y : {20, 21, 22})
        EXPECT_TRUE(IsInk(image, 60, y)) << y;
    EXPECT_FALSE(IsInk(image, 60, 19));
    EXPECT_FALSE(IsInk(image, 60, 23));
}

TEST(AdvLineTest, DiagonalsRunBetweenTheirCorners)
{
    TAdvLine falling;
    falling.SetBounds(0, 0, 40, 40);
    QImage image = Painted(falling, 40, 40);
    EXPECT_TRUE(IsInk(image, 1, 1));
    EXPECT_TRUE(IsInk(image, 20, 20));
    // The top right corner tells the two diagonals apart: it is white here and inked for the
    // rising line.
    EXPECT_FALSE(IsInk(image, 38, 1));

    TAdvLine rising;
    rising.SetBounds(0, 0, 40, 40);
    rising.SetOdbicie(true);
    image = Painted(rising, 40, 40);
    EXPECT_TRUE(IsInk(image, 38, 1));
    EXPECT_FALSE(IsInk(image, 1, 1));
}

TEST(AdvLineTest, LinePixelsLeaveTheEndOut)
{
    const QList<QPoint> pixels = TAdvLine::LinePixels(QPoint(2, 3), QPoint(12, 8));
    // The longer axis sets the count: x runs from 2 to 11, ten pixels, and the end at 12 is left
    // out.
    ASSERT_EQ(pixels.size(), 10);
    EXPECT_EQ(pixels.first(), QPoint(2, 3));
    EXPECT_FALSE(pixels.contains(QPoint(12, 8)));
    for (qsizetype i = 1; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i].x() - pixels[i - 1].x(), 1);
}

TEST(AdvLineTest, ThickDashedLineIsARowOfCircles)
{
    // Width 4: a dot every 20 pixels from the first one, radius 2.
    const QList<QPoint> dots = TAdvLine::DotCentres(QPoint(0, 2), QPoint(100, 2), 4);
    // Dots fall at 0, 20, 40, 60 and 80; the one due at 100 would be the end point and is not
    // made.
    ASSERT_EQ(dots.size(), 5);
    for (qsizetype i = 0; i < dots.size(); ++i)
        EXPECT_EQ(dots[i], QPoint(int(20 * i), 2));

    TAdvLine line;
    line.SetBounds(0, 0, 104, 4);
    line.SetPenWidth(4);
    line.SetPenStyle(psDash);
    const QImage image = Painted(line, 110, 10);
    EXPECT_TRUE(IsInk(image, 20, 2));
    EXPECT_TRUE(IsInk(image, 40, 2));
    // A radius of 2 takes the first dot to about x 2 and starts the next at about 18, so columns 8
    // to 12 lie in the gap.
    EXPECT_EQ(InkCount(image, QRect(8, 0, 5, 4)), 0);   // between two dots
    EXPECT_EQ(InkCount(image, QRect(20, 6, 10, 4)), 0); // nothing below the dots
}

TEST(AdvLineTest, TwoPixelDottedLineIsARowOfDiamonds)
{
    const QList<QPoint> dots = TAdvLine::DotCentres(QPoint(0, 1), QPoint(50, 1), 2);
    // At width 2 the step is 10, so 50 pixels hold dots at 0, 10, 20, 30 and 40.
    ASSERT_EQ(dots.size(), 5);
    EXPECT_EQ(dots[1], QPoint(10, 1));

    TAdvLine line;
    line.SetBounds(0, 0, 52, 2);
    line.SetPenWidth(2);
    line.SetPenStyle(psDot);
    const QImage image = Painted(line, 60, 6);
    EXPECT_TRUE(IsInk(image, 10, 1));
    EXPECT_EQ(InkCount(image, QRect(3, 0, 5, 3)), 0);
}

TEST(AdvLineTest, OnePixelDashedLineUsesADashedPen)
{
    TAdvLine line;
    line.SetBounds(0, 0, 100, 1);
    line.SetPenStyle(psDash);
    const QImage image = Painted(line, 100, 1);
    // A solid line would ink all 95 columns and a missing one none; the wide limits prove there
    // are gaps without fixing the dash pattern.
    const int ink = InkCount(image, QRect(0, 0, 95, 1));
    EXPECT_GT(ink, 20);
    EXPECT_LT(ink, 90);
}

TEST(AdvLineTest, ZeroAndAbsurdSizesStayBounded)
{
    // A zero pen width with a style would step dots by zero.
    EXPECT_EQ(TAdvLine::DotCentres(QPoint(0, 0), QPoint(10, 0), 0).size(), 2);
    // The distance between these two ends does not fit in an int; the answer must be an empty
    // list, not a huge one.
    EXPECT_TRUE(TAdvLine::LinePixels(QPoint(INT_MIN, 0), QPoint(INT_MAX, 0)).isEmpty());

    TAdvLine line;
    line.SetBounds(0, 0, INT_MAX, -5);
    EXPECT_EQ(line.Width(), MaxItemExtent);
    EXPECT_EQ(line.Height(), 0);
    line.SetPenWidth(INT_MAX);
    EXPECT_EQ(line.PenWidth(), MaxItemExtent);
    line.ChangeScale(1, 0);   // a zero divisor leaves nothing negative
    EXPECT_GE(line.PenWidth(), 0);
    EXPECT_GE(line.Width(), 0);
    line.SetPenStyle(psDash);
    line.SetBounds(0, 0, 30, 30);
    line.SetPenWidth(0);
    // The picture is not looked at: the step passes when painting a dashed line of zero pen width
    // comes to an end.
    Painted(line, 30, 30);
}

TEST(AdvLineTest, ChangeScaleScalesThePen)
{
    TAdvLine line;
    line.SetBounds(10, 10, 100, 3);
    line.SetPenWidth(3);
    line.ChangeScale(2, 1);
    EXPECT_EQ(line.PenWidth(), 6);
    // Position and size are both multiplied by 2/1, and the height of 3 grows to 6 along with the
    // pen.
    EXPECT_EQ(line.BoundsRect(), QRect(20, 20, 200, 6));
}
