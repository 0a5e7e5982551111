/*
 * Paints form pages into images and reads back pixels, sizes and fields found at points to pin
 * down how TFormulPanel behaves. Most cases load the render fixture, hang a panel on it with
 * makePanel and call paintPage, which also makes the panel build its elements. Rectangles are
 * given in definition units, tenths of a millimetre, and go through the panel's own scaler, so a
 * check follows the current scale. The test owns the document separately from the panel, and the
 * last case frees it first.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QPainter>

#include <cmath>
#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/ULayers.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulPanel.h"

#include "RenderFixture.h"

using namespace Qt::StringLiterals;

namespace {

// A screen-like panel: 96 dpi, no smoothing, so pixels do not depend on settings.
std::unique_ptr<TFormulPanel> makePanel(TFormulData* Doc)
{
    auto panel = std::make_unique<TFormulPanel>();
    panel->SetAALevel(0);
    panel->SetFormulData(Doc);
    return panel;
}

// Magenta marks pixels the panel leaves alone: it is neither dark nor red by the two functions
// below, so an unpainted spot cannot pass for ink or for the red rectangle. Painting also takes
// the panel from stage 1 to stage 2, so cases that look up elements call this first and drop the
// image.
QImage paintPage(TFormulPanel& Panel)
{
    QImage image(Panel.Width(), Panel.Height(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    Panel.Paint(painter);
    return image;
}

bool isDark(QRgb C)
{
    return qRed(C) < 100 && qGreen(C) < 100 && qBlue(C) < 100;
}

bool isRed(QRgb C)
{
    return qRed(C) > 200 && qGreen(C) < 60 && qBlue(C) < 60;
}

// Dark pixels inside R (definition units) of an unturned 100 % page.
int darkPixels(const QImage& Image, TFormulPanel& Panel, QRect R)
{
    // The scaler converts its argument in place; R is a copy, so the caller's rectangle keeps its
    // units and can be used again.
    const QRect px = Panel.GetScaler()->UnitsToDeviceRect(R, true);
    int n = 0;
    for (int y = px.top(); y < px.bottom(); ++y)
        for (int x = px.left(); x < px.right(); ++x)
            if (Image.rect().contains(x, y) && isDark(Image.pixel(x, y)))
                ++n;
    return n;
}

// Built from two corners, so right() and bottom() are X + W and Y + H: units(600, 400, 800, 100)
// ends at 1400 and 500. QRect(X, Y, W, H) would end at 1399 and 499, one unit short of the edge to
// be converted.
QRect units(int X, int Y, int W, int H)
{
    return QRect(QPoint(X, Y), QPoint(X + W, Y + H));
}

QPoint center(TFormulPanel& Panel, QRect UnitsRect)
{
    const QRect px = Panel.GetScaler()->UnitsToDeviceRect(UnitsRect, true);
    return QPoint((px.left() + px.right()) / 2, (px.top() + px.bottom()) / 2);
}

}   // namespace

TEST(FormulPanel, BuildsSheetFirstAndElementsOnFirstPaint)
{
    auto doc = loadRenderFixture();
    auto panel = makePanel(doc.get());
    EXPECT_EQ(panel->BuildStage(), 1);
    EXPECT_EQ(panel->Elements().Count(), 0);
    // A4 at 96 dpi: 2100 x 2970 units.
    EXPECT_NEAR(panel->PagePixelSize().width(), 794, 1);
    // 2100 * 96 / 254 is 793.7 and 2970 * 96 / 254 is 1122.5; one pixel of slack leaves the
    // rounding to the scaler.
    EXPECT_NEAR(panel->PagePixelSize().height(), 1123, 1);
    EXPECT_EQ(panel->Width(), panel->PagePixelSize().width() + 1);
    EXPECT_EQ(panel->Color(), QColor(Qt::white));

    paintPage(*panel);
    EXPECT_EQ(panel->BuildStage(), 2);
    EXPECT_GT(panel->Elements().Count(), 5);

    // The same page again changes nothing; another page clears it.
    panel->SetActivePage(1);
    EXPECT_EQ(panel->BuildStage(), 2);
    // A page the definition does not have: cleared, nothing built.
    panel->SetActivePage(2);
    EXPECT_EQ(panel->Elements().Count(), 0);
    EXPECT_EQ(panel->GetSheet(), nullptr);

    // The panel learns from the document that it went inactive; no call on the panel is needed to
    // fall back to stage 0.
    doc->SetActive(false);
    EXPECT_EQ(panel->BuildStage(), 0);
}

TEST(FormulPanel, PrintSequenceBuildsWholePageWithoutWindow)
{
    auto doc = loadRenderFixture();
    QImage printer(10, 10, QImage::Format_RGB32);
    // 11811 dots per metre * 0.0254 is 299.9994 dots per inch, so the width expected below is 2100
    // * 300 / 254, about 2480 pixels.
    printer.setDotsPerMeterX(11811);   // 300 dpi
    printer.setDotsPerMeterY(11811);
    const std::unique_ptr<TScaler> printerScaler = CreateDeviceScaler(printer, true, 100);

    TFormulPanel panel;
    SetUpPrintPanel(panel, printerScaler.get(), doc.get());
    // Page 0 keeps the panel empty while the scale is set. Choosing page 1 last then builds sheet
    // and elements in one go at the final scale, with no paint call; a panel from makePanel stops
    // at stage 1 until it is painted.
    panel.SetActivePage(0);
    EXPECT_EQ(panel.Elements().Count(), 0);
    panel.SetScaleXY(100, 100);
    panel.SetActivePage(1);
    EXPECT_EQ(panel.BuildStage(), 2);
    EXPECT_GT(panel.Elements().Count(), 5);
    EXPECT_NEAR(panel.PagePixelSize().width(), 2480, 2);
    EXPECT_EQ(panel.GetScaledPageWidth(), 2100);
    EXPECT_EQ(panel.GetScaledPageHeight(), 2970);
    EXPECT_EQ(panel.GetAALevel(), 0);
}

TEST(FormulPanel, ScaleChangesAndClamps)
{
    auto doc = loadRenderFixture();
    auto panel = makePanel(doc.get());
    int afterScale = 0;
    panel->OnAfterScale = [&](TFormulPanel*) { ++afterScale; };
    const int w100 = panel->PagePixelSize().width();

    // SetScale treats a change of 0.0000001 as none and fires no event, while SetScaleX takes the
    // value exactly as given and fires once.
    panel->SetScale(100.0000001);
    EXPECT_EQ(afterScale, 0);
    panel->SetScaleX(100.0000001);
    EXPECT_EQ(afterScale, 1);
    EXPECT_DOUBLE_EQ(panel->ScaleX(), 100.0000001);

    panel->SetScale(200);
    EXPECT_NEAR(panel->PagePixelSize().width(), 2 * w100, 2);

    const struct {
        double value, expected;
    } cases[] = {{1e12, 1000}, {0, 1}, {-5, 1}, {std::nan(""), 100}, {std::numeric_limits<double>::infinity(), 100}};
    // Finite values are held between 1 and 1000, so 1e12 gives 1000 and -5 gives 1. NaN and
    // infinity do not go to an end of the range but give 100.
    for (const auto& c : cases) {
        panel->SetScale(c.value);
        EXPECT_DOUBLE_EQ(panel->ScaleX(), c.expected) << c.value;
        EXPECT_GT(panel->PagePixelSize().width(), 0) << c.value;
        // At most ten times the width at 100 %. w100 is already rounded, and that error grows
        // tenfold too, hence the extra 10.
        EXPECT_LE(panel->PagePixelSize().width(), 10 * w100 + 10) << c.value;
    }
}

TEST(FormulPanel, QuarterTurnsExchangeScalesAndSizes)
{
    auto doc = loadRenderFixture();
    auto panel = makePanel(doc.get());
    const QSize upright(panel->Width(), panel->Height());
    const int numX = panel->GetScaler()->NumX();
    const int baseNumY = panel->GetScaler()->SavedFactor(3);

    const struct {
        double angle;
        bool turned;
    } cases[] = {{90, true}, {180, false}, {270, true}, {-90, true}, {450, true}, {0, false}};
    // Each call sets an absolute angle, so sizes are compared with the upright ones however the
    // page stood before. The angle is kept from 0 to below 360: -90 is the same turn as 270, and
    // 450 the same as 90.
    for (const auto& c : cases) {
        panel->SetAngle(c.angle);
        EXPECT_GE(panel->Angle(), 0);
        EXPECT_LT(panel->Angle(), 360);
        const QSize s(panel->Width(), panel->Height());
        if (c.turned) {
            EXPECT_NEAR(s.width(), upright.height(), 2) << c.angle;
            EXPECT_NEAR(s.height(), upright.width(), 2) << c.angle;
        } else {
            EXPECT_NEAR(s.width(), upright.width(), 2) << c.angle;
            EXPECT_NEAR(s.height(), upright.height(), 2) << c.angle;
        }
    }

    panel->SetAngle(90);
    // On a page turned by a quarter the device's horizontal axis runs along the page's height, so
    // NumX follows ScaleY (half of its saved factor) and NumY follows ScaleX (unchanged at 100).
    panel->SetScaleXY(50, 100);   // ScaleY 50, ScaleX 100
    EXPECT_EQ(panel->GetScaler()->NumX(), TruncToInt(panel->GetScaler()->SavedFactor(1) * 50 / 100.0));
    EXPECT_EQ(panel->GetScaler()->NumY(), baseNumY);
    EXPECT_NE(panel->GetScaler()->NumX(), numX);
}

TEST(FormulPanel, RotatedPagePaintsTurnedAndHitsTurnedPoints)
{
    auto doc = loadRenderFixture();
    auto panel = makePanel(doc.get());
    const QRect red = units(100, 100, 400, 200);
    const QRect amount = units(600, 400, 800, 100);
    // Both centres are taken while the page is upright; RotationTransform maps such points to
    // where they lie on the turned page.
    const QPoint redCenter = center(*panel, red);
    const QPoint amountCenter = center(*panel, amount);

    for (double angle : {90.0, 180.0, 270.0}) {
        panel->SetAngle(angle);
        const QImage image = paintPage(*panel);
        const QPoint turned = panel->RotationTransform().map(redCenter) + QPoint(1, 1);
        ASSERT_TRUE(image.rect().contains(turned)) << angle;
        EXPECT_TRUE(isRed(image.pixel(turned))) << angle;
        // Where the rectangle was on the upright page there is paper now.
        EXPECT_FALSE(isRed(image.pixel(redCenter))) << angle;

        // FieldAtPoint takes points as they lie on the turned panel, so the upright centre is
        // mapped first. The elements it searches were built by paintPage above.
        const QPoint hit = panel->RotationTransform().map(amountCenter);
        TFormulField* field = panel->FieldAtPoint(hit, 0, 0);
        ASSERT_NE(field, nullptr) << angle;
        EXPECT_EQ(field->Symbol(), u"10"_s);
    }
}

TEST(FormulPanel, HitTestFindsFieldsOnly)
{
    auto doc = loadRenderFixture();
    auto panel = makePanel(doc.get());
    paintPage(*panel);
    TFormulField* amount = panel->FieldAtPoint(center(*panel, units(600, 400, 800, 100)), 0, 0);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->Symbol(), u"10"_s);
    TFormulField* comb = panel->FieldAtPoint(center(*panel, units(600, 700, 500, 100)), 0, 0);
    ASSERT_NE(comb, nullptr);
    EXPECT_EQ(comb->Symbol(), u"11"_s);
    // A rectangle of the drawing, and blank paper.
    EXPECT_EQ(panel->FieldAtPoint(center(*panel, units(100, 100, 400, 200)), 0, 0), nullptr);
    EXPECT_EQ(panel->FieldAtPoint(QPoint(700, 1100), 0, 0), nullptr);
    // Near the field: found only with room around it.
    const QRect px = [&] {
        QRect r = units(600, 400, 800, 100);
        return panel->GetScaler()->UnitsToDeviceRect(r, true);
    }();
    const QPoint below(px.left() + 10, px.bottom() + 4);
    EXPECT_EQ(panel->FieldAtPoint(below, 0, 0), nullptr);
    // The last two arguments widen the search across and down: the point is 4 pixels below the
    // field, so a reach of 6 finds it and 0 does not.
    EXPECT_NE(panel->FieldAtPoint(below, 0, 6), nullptr);
}

TEST(FormulPanel, CorrectionsMoveElementsAndGrowThePage)
{
    auto doc = loadRenderFixture();
    auto panel = makePanel(doc.get());
    paintPage(*panel);
    TFormulElement* amount = panel->Elements().FindByName(u"10"_s);
    ASSERT_NE(amount, nullptr);
    const int width = panel->Width();

    const struct {
        QString line;
        QRect expected;
    } cases[] = {
        {u"10=100~200~300~40"_s, QRect(QPoint(100, 200), QPoint(400, 240))},
        {u"10=100"_s, QRect(QPoint(100, 0), QPoint(100, 0))},
        {u"10=x~5~~7"_s, QRect(QPoint(0, 5), QPoint(0, 12))},
        // Beyond any page a definition may describe: held at the definitions' bound.
        {u"10=2147483647~0~2147483647~10"_s, QRect(QPoint(100000, 0), QPoint(200000, 10))},
    };
    // A line reads name=x~y~width~height and is kept as two corners. In 10=x~5~~7 the unreadable x
    // and the empty width count as 0, giving (0, 5) to (0, 12). In the last line x and width are
    // each held at 100000 before they are added, so the right edge is 200000 and the sum does not
    // overflow.
    for (const auto& c : cases) {
        TStringList lines;
        lines.Add(c.line);
        lines.Add(u"nieznany=1~2~3~4"_s);
        panel->SetCorrections(&lines);
        EXPECT_EQ(amount->Correction(), c.expected) << c.line.toStdString();
    }
    // The last correction reaches past the sheet: the page grows, but within bounds.
    EXPECT_GT(panel->Width(), width);
    EXPECT_LT(panel->PagePixelSize().width(), 100000);

    TStringList moved;
    moved.Add(u"10=3000~0~100~100"_s);
    panel->SetCorrections(&moved);
    // The field's right edge, 3000 + 100 units, lies beyond the sheet's 2100 and now sets the page
    // width, about 1172 pixels at 96 dpi.
    EXPECT_NEAR(panel->PagePixelSize().width(), panel->GetScaler()->UnitsToDevice(3100, true, true), 1);

    panel->SetCorrections(nullptr);
    EXPECT_EQ(panel->Width(), width);
    EXPECT_TRUE(amount->Correction().isNull() || amount->Correction().right() <= amount->Correction().left());
}

TEST(FormulPanel, ActiveLayersHideElements)
{
    auto doc = loadRenderFixture();
    auto panel = makePanel(doc.get());
    paintPage(*panel);
    TFormulElement* amount = panel->Elements().FindByName(u"10"_s);
    ASSERT_NE(amount, nullptr);

    // Only layers named in the list are shown. The field is not on lnDrawing, so it is hidden, and
    // the hit test passes over it as well; a null list brings it back.
    TActiveLayers drawingOnly;
    drawingOnly.Add(lnDrawing);
    panel->SetActiveLayers(&drawingOnly);
    EXPECT_FALSE(amount->LayerVisible());
    EXPECT_EQ(panel->FieldAtPoint(center(*panel, units(600, 400, 800, 100)), 0, 0), nullptr);

    panel->SetActiveLayers(nullptr);
    EXPECT_TRUE(amount->LayerVisible());
}

// The fixture page painted into an image: sheet, red rectangle, texts, an
// amount with a value, a comb field, a switch group with its mark, turned text.
TEST(FormulPanel, RendersFixturePage)
{
    auto doc = loadRenderFixture();
    auto panel = makePanel(doc.get());
    // Painted before any value is set, so later counts of dark pixels can be compared with what
    // the empty form already shows.
    const QImage blank = paintPage(*panel);

    TFormulField* amount = doc->FindField(u"10"_s);
    TFormulField* comb = doc->FindField(u"11"_s);
    TFormulField* yes = doc->FindField(u"30"_s, u"1"_s);
    ASSERT_TRUE(amount && comb && yes);
    amount->SetStoredValueText(u"1234.56"_s);
    comb->SetValue(u"12345"_s);
    yes->SetChecked(true);
    const QImage image = paintPage(*panel);
    // Paper and the red rectangle.
    EXPECT_EQ(QColor(image.pixel(700, 1100)), QColor(Qt::white));
    EXPECT_TRUE(isRed(image.pixel(center(*panel, units(100, 100, 400, 200)))));
    // The title text.
    EXPECT_GT(darkPixels(image, *panel, units(600, 100, 1200, 100)), 50);
    // The amount shows only once it has a value.
    const QRect amountRect = units(600, 400, 800, 100);
    EXPECT_EQ(darkPixels(blank, *panel, amountRect), 0);
    EXPECT_GT(darkPixels(image, *panel, amountRect), 30);
    // One digit in each of the five comb cells (inside the separators).
    for (int cell = 0; cell < 5; ++cell) {
        // Cells are 100 units wide and 15 are left off at either side: cell 2 is read from 815 to
        // 885, clear of the separators at 800 and 900.
        const QRect inner = units(600 + cell * 100 + 15, 700 + 10, 70, 80);
        EXPECT_GT(darkPixels(image, *panel, inner), darkPixels(blank, *panel, inner) + 3) << cell;
    }
    // The mark of the chosen switch, not of the other one.
    const QRect yesInner = units(600 + 25, 1000 + 25, 30, 30);
    const QRect noInner = units(900 + 25, 1000 + 25, 30, 30);
    EXPECT_EQ(darkPixels(blank, *panel, yesInner), 0);
    EXPECT_GT(darkPixels(image, *panel, yesInner), 5);
    EXPECT_EQ(darkPixels(image, *panel, noInner), 0);
    // Turned text, alone in the lower left: its ink is taller than wide.
    QRect ink;
    // The scan starts below the red rectangle, which ends near pixel 113, and stops at column 200,
    // left of the fields that begin at 600 units, about pixel 227. The union grows from an empty
    // rectangle to the bounds of the dark pixels found.
    for (int y = 300; y < image.height(); ++y)
        for (int x = 0; x < 200; ++x)
            if (isDark(image.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), 2 * ink.width());
}

TEST(FormulPanel, FrameBoxFollowsTheFrameRectangle)
{
    auto doc = loadRenderFixture();
    auto panel = makePanel(doc.get());
    panel->SetFrameRect(QRect());
    EXPECT_EQ(panel->FrameBox(), nullptr);
    const QRect r = units(600, 400, 800, 100);
    panel->SetFrameRect(r);
    ASSERT_NE(panel->FrameBox(), nullptr);
    // Uses the scaler's state at the time of the call, so the same lambda gives the expected box
    // before and after the scale changes.
    const auto pixels = [&] {
        QRect copy = r;   // converted in place
        return panel->GetScaler()->UnitsToDeviceRect(copy, true);
    };
    EXPECT_EQ(panel->FrameBox()->Rect(), pixels());
    const QImage image = paintPage(*panel);
    const QRgb top = image.pixel(panel->FrameBox()->Rect().left() + 20, panel->FrameBox()->Rect().top() + 1);
    EXPECT_EQ(QColor(top), QColor(Qt::yellow));
    // The frame scales with the page.
    const QRect at100 = pixels();
    panel->SetScale(200);
    EXPECT_EQ(panel->FrameBox()->Rect(), pixels());
    EXPECT_NEAR(pixels().right(), 2 * at100.right(), 2);
    panel->SetFrameRect(QRect(QPoint(10, 10), QPoint(10, 50)));
    EXPECT_EQ(panel->FrameBox(), nullptr);
}

TEST(FormulPanel, PressesSelectAndDragAPage)
{
    TFormulPanel panel;
    int selections = 0;
    panel.OnSelected = [&](TFormulPanel*) { ++selections; };
    // The press that selects does not unselect on release.
    panel.MouseDown(Qt::LeftButton, QPoint(10, 10));
    panel.MouseUp(Qt::LeftButton);
    EXPECT_TRUE(panel.Selected());
    // A click on a selected page unselects it.
    panel.MouseDown(Qt::LeftButton, QPoint(10, 10));
    panel.MouseUp(Qt::LeftButton);
    EXPECT_FALSE(panel.Selected());
    EXPECT_EQ(selections, 2);

    panel.MovedPanel = true;
    panel.SetPositionOffset(5);
    panel.SetLeft(100);
    panel.SetTop(50);
    int moves = 0;
    panel.OnMove = [&](TFormulPanel*) { ++moves; };
    panel.MouseDown(Qt::LeftButton, QPoint(10, 10));
    // The pointer goes from (10, 10) to (30, 5), so the page moves by (20, -5), from (100, 50) to
    // (120, 45). The second, identical move adds nothing, and OnMove has fired once.
    panel.MouseMove(QPoint(30, 5));
    panel.MouseMove(QPoint(30, 5));
    panel.MouseUp(Qt::LeftButton);
    EXPECT_EQ(panel.Left(), 120);
    EXPECT_EQ(panel.Top(), 45);
    EXPECT_EQ(moves, 1);
    // Moved, so the page selected by this press stays selected.
    EXPECT_TRUE(panel.Selected());
    panel.MouseDown(Qt::LeftButton, QPoint(30, 5));
    panel.MouseMove(QPoint(40, 5));
    panel.MouseUp(Qt::LeftButton);
    EXPECT_TRUE(panel.Selected());
}

TEST(FormulPanel, WidgetShowsItsPanel)
{
    auto doc = loadRenderFixture();
    TFormulPanelWidget widget;
    widget.Panel().SetAALevel(0);
    widget.Panel().SetFormulData(doc.get());
    widget.SyncGeometry();
    EXPECT_EQ(widget.size(), QSize(widget.Panel().Width(), widget.Panel().Height()));
    const QImage image = widget.grab().toImage();
    EXPECT_TRUE(isRed(image.pixel(center(widget.Panel(), units(100, 100, 400, 200)))));
}

TEST(FormulPanel, DocumentThatGoesFirstTakesTheElements)
{
    auto doc = loadRenderFixture();
    auto panel = makePanel(doc.get());
    paintPage(*panel);
    ASSERT_GT(panel->Elements().Count(), 0);
    // Frees the document under a living panel, which must let go of both the pointer and the
    // elements that refer to its fields.
    doc.reset();
    EXPECT_EQ(panel->FormulData(), nullptr);
    const QImage image = paintPage(*panel);   // no element of the freed definition is touched
    EXPECT_EQ(panel->Elements().Count(), 0);
    EXPECT_EQ(panel->FieldAtPoint(QPoint(300, 170), 0, 0), nullptr);
    // This point lay inside the red rectangle, about 38 to 189 by 38 to 113 pixels; white here
    // means the drawing is gone while the paper is still painted.
    EXPECT_EQ(QColor(image.pixel(100, 75)), QColor(Qt::white));
}
