// The page image of screen panels: what it shows is what painting the
// elements shows, pixel for pixel; a changed value repaints its own box.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QRegion>
#include <QTemporaryDir>
#include <QTransform>

#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulPanel.h"

#include "RenderFixture.h"

using namespace Qt::StringLiterals;

namespace {

// The rendering form with an amount and a comb field filled in.
std::unique_ptr<TFormulData> loadFilledFixture()
{
    auto doc = loadRenderFixture();
    doc->FindField(u"10"_s)->SetStoredValueText(u"1234.56"_s);
    doc->FindField(u"11"_s)->SetValue(u"12345"_s);
    return doc;
}

std::unique_ptr<TFormulPanel> makePanel(TFormulData* Doc, bool Cached, int AALevel, double Scale)
{
    auto panel = std::make_unique<TFormulPanel>();
    panel->SetAALevel(AALevel);
    panel->SetPaintCache(Cached);
    panel->SetFormulData(Doc);
    panel->SetScale(Scale);
    panel->BuildPage();
    return panel;
}

// The panel painted at (Offset, Offset) of an image a little larger than it; its area.
QImage paintInto(TFormulPanel& Panel, QImage::Format Format = QImage::Format_RGB32, int Offset = 0, qreal Ratio = 1)
{
    QImage image(QSize(Panel.Width() + 2 * Offset, Panel.Height() + 2 * Offset) * int(Ratio), Format);
    image.setDevicePixelRatio(Ratio);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        painter.translate(Offset, Offset);
        Panel.Paint(painter);
    }
    // A view shows a panel inside its bounds only.
    const int r = int(Ratio);
    return image.copy(QRect(QPoint(Offset, Offset) * r, QSize(Panel.Width(), Panel.Height()) * r));
}

// Paints Panel again over Image, only inside Region, as a surface repaints what was asked for.
void repaintRegion(QImage& Image, TFormulPanel& Panel, const QRegion& Region)
{
    QPainter painter(&Image);
    painter.setClipRegion(Region);
    Panel.Paint(painter);
}

int differingPixels(const QImage& A, const QImage& B)
{
    if (A.size() != B.size())
        return -1;
    const QImage a = A.convertToFormat(QImage::Format_RGB32);
    const QImage b = B.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

QRect elementRect(TFormulPanel& Panel, const QString& Name)
{
    TFormulElement* e = Panel.Elements().FindByName(Name);
    return e ? e->Control()->BoundsRect() : QRect();
}

}   // namespace

// Scales, smoothing levels, surface formats, a moved painter and a doubled pixel ratio.
TEST(PageImage, CopiesWhatPaintingTheElementsGivesPixelForPixel)
{
    auto doc = loadFilledFixture();
    doc->FindField(u"30"_s, u"1"_s)->SetChecked(true);
    struct Case {
        double Scale;
        int AALevel;
        QImage::Format Format;
        int Offset;
        qreal Ratio;
    };
    const Case cases[] = {{100, 0, QImage::Format_RGB32, 0, 1},
                          {100, 1, QImage::Format_RGB32, 7, 1},
                          {100, 2, QImage::Format_ARGB32_Premultiplied, 0, 1},
                          {150, 1, QImage::Format_RGB32, 3, 1},
                          {75, 1, QImage::Format_ARGB32_Premultiplied, 0, 1},
                          {100, 1, QImage::Format_RGB32, 2, 2},
                          {100, 0, QImage::Format_ARGB32_Premultiplied, 5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.Scale << " level " << c.AALevel << " ratio " << c.Ratio);
        auto cached = makePanel(doc.get(), true, c.AALevel, c.Scale);
        auto plain = makePanel(doc.get(), false, c.AALevel, c.Scale);
        const QImage expected = paintInto(*plain, c.Format, c.Offset, c.Ratio);
        const QImage first = paintInto(*cached, c.Format, c.Offset, c.Ratio);
        const QImage second = paintInto(*cached, c.Format, c.Offset, c.Ratio);
        EXPECT_EQ(cached->CacheStats().Builds, 1);
        EXPECT_EQ(plain->CacheStats().Builds, 0);
        EXPECT_EQ(differingPixels(first, expected), 0);
        EXPECT_EQ(differingPixels(second, expected), 0);
    }
}

// A value typed, a switch ticked: only their boxes are asked for again, the
// page image is not made again, and what the surface then shows is the full painting.
TEST(PageImage, ChangedValueRepaintsItsOwnBoxAndMatchesAFullPaint)
{
    auto doc = loadFilledFixture();
    for (const double scale : {100.0, 150.0}) {
        SCOPED_TRACE(scale);
        auto panel = makePanel(doc.get(), true, 1, scale);
        QRegion asked;
        int whole = 0;
        panel->OnInvalidateRect = [&](const QRect& R) { asked += R; };
        panel->OnInvalidate = [&] { ++whole; };
        QImage shown = paintInto(*panel);
        ASSERT_EQ(panel->CacheStats().Builds, 1);

        struct Change {
            const char* Element;
            std::function<void()> Apply;
        };
        const Change changes[] = {
            {"10", [&] { doc->FindField(u"10"_s)->SetStoredValueText(scale == 100 ? u"98765.43"_s : u"1.00"_s); }},
            {"11", [&] { doc->FindField(u"11"_s)->SetValue(scale == 100 ? u"54"_s : u"99999"_s); }},
            {"30/1", [&] { doc->FindField(u"30"_s, u"1"_s)->SetChecked(scale == 100); }},
        };
        for (const Change& change : changes) {
            SCOPED_TRACE(change.Element);
            asked = QRegion();
            whole = 0;
            change.Apply();
            QCoreApplication::processEvents();
            EXPECT_EQ(whole, 0);
            ASSERT_FALSE(asked.isEmpty());
            // Within the changed box (and what its pixels may reach), clear of the others.
            const QRect box = elementRect(*panel, QString::fromLatin1(change.Element));
            const QRect reach = box.adjusted(-box.height(), -box.height(), box.height(), box.height());
            EXPECT_TRUE(reach.contains(asked.boundingRect())) << "asked for more than the box";
            for (const char* other : {"10", "11"}) {
                if (QLatin1String(other) != QLatin1String(change.Element)) {
                    EXPECT_FALSE(asked.intersects(elementRect(*panel, QString::fromLatin1(other)))) << other;
                }
            }

            repaintRegion(shown, *panel, asked);
            auto plain = makePanel(doc.get(), false, 1, scale);
            EXPECT_EQ(differingPixels(shown, paintInto(*plain)), 0);
        }
        EXPECT_EQ(panel->CacheStats().Builds, 1);
        EXPECT_GE(panel->CacheStats().Repaints, 3);
    }
}

TEST(PageImage, ScaleChangeMakesTheImageAgain)
{
    auto doc = loadFilledFixture();
    auto panel = makePanel(doc.get(), true, 1, 100);
    paintInto(*panel);
    paintInto(*panel);
    EXPECT_EQ(panel->CacheStats().Builds, 1);

    panel->SetScale(150);
    const QImage larger = paintInto(*panel);
    EXPECT_EQ(panel->CacheStats().Builds, 2);
    EXPECT_EQ(differingPixels(larger, paintInto(*makePanel(doc.get(), false, 1, 150))), 0);

    // So do another smoothing level and another page colour.
    panel->SetAALevel(2);
    paintInto(*panel);
    EXPECT_EQ(panel->CacheStats().Builds, 3);
    panel->SetColor(QColor(Qt::yellow));
    paintInto(*panel);
    EXPECT_EQ(panel->CacheStats().Builds, 4);
    // A definition loaded again: the page is built again, and so is its image.
    doc->SetActive(false);
    doc->SetActive(true);
    paintInto(*panel);
    EXPECT_EQ(panel->CacheStats().Builds, 5);
}

// A page zoomed so far that its image would take hundreds of megabytes is
// painted without one.
TEST(PageImage, DeepZoomPaintsWithoutAnImage)
{
    auto doc = loadFilledFixture();
    auto panel = makePanel(doc.get(), true, 1, 1000);
    QImage corner(200, 200, QImage::Format_RGB32);
    {
        QPainter painter(&corner);
        panel->Paint(painter);
    }
    EXPECT_EQ(panel->CacheStats().Builds, 0);
    panel->SetScale(200);
    paintInto(*panel);
    EXPECT_EQ(panel->CacheStats().Builds, 1);
}

// Printed and exported pages go through the elements: a printer, a PDF writer
// and a picture never get the screen image, nor does a scaling painter.
TEST(PageImage, PrintedAndScaledPaintingTakesTheElements)
{
    auto doc = loadFilledFixture();
    auto panel = makePanel(doc.get(), true, 1, 100);

    QPicture picture;
    {
        QPainter painter(&picture);
        panel->Paint(painter);
    }
    EXPECT_FALSE(picture.boundingRect().isEmpty());

    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(u"page.pdf"_s));
    {
        QPainter painter(&pdf);
        panel->Paint(painter);
    }

    QImage image(panel->Width() * 2, panel->Height() * 2, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.scale(2, 2);
        panel->Paint(painter);
    }
    EXPECT_EQ(panel->CacheStats().Builds, 0);
    EXPECT_GT(QFileInfo(dir.filePath(u"page.pdf"_s)).size(), 1000);
}

// A surface that asks for part of a page (a clip of one rectangle or of two,
// small or most of the page, set on the painter or, as a window's paint event
// does, on the surface) gets exactly that part from the image, with the frame
// and the selection above it, upright and turned, at one and two device pixels
// a pixel, and nothing outside it.
TEST(PageImage, PartOfThePageIsThePaintedElementsAndNothingBeyond)
{
    auto doc = loadFilledFixture();
    const QRect a(40, 30, 120, 90);
    const QRect b(200, 250, 60, 300);
    for (const double angle : {0.0, 90.0})
        for (const int ratio : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "angle " << angle << " ratio " << ratio);
            auto cached = makePanel(doc.get(), true, 1, 100);
            auto plain = makePanel(doc.get(), false, 1, 100);
            for (TFormulPanel* p : {cached.get(), plain.get()}) {
                p->SetAngle(angle);
                p->SetFrameRect(QRect(QPoint(600, 400), QPoint(1400, 500)));
                p->SetSelected(true);
            }
            const QImage expected = paintInto(*plain, QImage::Format_RGB32, 3, ratio);
            paintInto(*cached, QImage::Format_RGB32, 3, ratio);
            ASSERT_EQ(cached->CacheStats().Builds, 1);
            const int w = cached->Width();
            const int h = cached->Height();
            const QRegion large = QRegion(7, 5, w - 20, h / 2) + QRect(30, h / 2 + 20, w / 2, h / 2 - 40);
            ASSERT_GT(large.boundingRect().width() * large.boundingRect().height(), 400000);
            for (const QRegion& part : {QRegion(a), QRegion(a) + b, large})
                for (const bool onSurface : {false, true}) {
                    QImage shown(QSize(w + 6, h + 6) * ratio, QImage::Format_RGB32);
                    shown.setDevicePixelRatio(ratio);
                    shown.fill(Qt::magenta);
                    if (onSurface)
                        shown.paintEngine()->setSystemClip(
                            QTransform::fromScale(ratio, ratio).translate(3, 3).map(part));
                    {
                        QPainter painter(&shown);
                        painter.translate(3, 3);
                        if (!onSurface)
                            painter.setClipRegion(part);
                        cached->Paint(painter);
                    }
                    shown = shown.copy(QRect(QPoint(3, 3) * ratio, expected.size()));
                    int wrong = 0;
                    for (int y = 0; y < shown.height(); ++y)
                        for (int x = 0; x < shown.width(); ++x)
                            wrong += shown.pixel(x, y) != (part.contains(QPoint(x / ratio, y / ratio))
                                                               ? expected.pixel(x, y)
                                                               : QColor(Qt::magenta).rgb());
                    EXPECT_EQ(wrong, 0) << part.rectCount() << " rectangles, on the surface " << onSurface;
                }
            EXPECT_EQ(cached->CacheStats().Builds, 1);
        }
}
