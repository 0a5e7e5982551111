/*
 * Checks how TFormulScrollBox lays out, scales, scrolls and repaints a document's pages, each a
 * TFormulPanel placed in one viewport. Most cases load the three-page text below with loadDoc,
 * show a view from makeView and compare positions in view pixels or in definition units. For
 * painted output, shownOnScreen grabs the screen, paintedFromElements draws the same pages with
 * fresh panels, and the two must match pixel for pixel. Cases that watch repaints wait for the
 * window to be exposed and then for the paint, since the event loop delivers updates later.
 */
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QRegion>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UScaler.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"

#include "../PaintedRegion.h"
#include "RenderFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Three pages of different sizes, a field on page 2.
const QString kPages = uR"([OPIS]
SYMBOL=STRONY_1
[KARTKA]
NRSTR=1
P1.X=0
P1.Y=0
SZER=1000
WYS=1500
[KARTKA]
NRSTR=2
P1.X=0
P1.Y=0
SZER=800
WYS=2000
[KARTKA]
NRSTR=3
P1.X=0
P1.Y=0
SZER=1000
WYS=1000
[POLE]
NRP=20
NRSTR=2
P1.X=100
P1.Y=100
SZER=400
WYS=100
[POLE]
NRP=21
NRSTR=3
P1.X=100
P1.Y=100
SZER=400
WYS=100
)"_s;

// With Active false the document is loaded but gives an attached view no pages until
// SetActive(true), which lets a case see both states.
std::unique_ptr<TFormulData> loadDoc(const QString& Text, bool Active = true)
{
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    lines.SetText(Text);
    doc->LoadDefinition(&lines, 2, 1);
    doc->SetActive(Active);
    return doc;
}

// A view whose viewport is exactly Width x Height.
std::unique_ptr<TFormulScrollBox> makeView(int Width, int Height)
{
    auto view = std::make_unique<TFormulScrollBox>();
    view->setFrameShape(QFrame::NoFrame);
    // Bars and a frame would take room from the viewport and change fitted scales. The position
    // can still be set with the bars off; cases that need bars turn them on themselves.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(Width, Height);
    // Shown, so that the viewport has its size.
    view->show();
    view->SetAALevel(0);
    return view;
}

int pixelsAt100(TFormulScrollBox& View, int Units, bool Horizontal)
{
    return CreateDeviceScaler(*View.viewport(), true, FormulAspectRatio)->UnitsToDevice(Units, Horizontal, true);
}

// What the view shows on the screen.
QImage shownOnScreen(TFormulScrollBox& View)
{
    // grabWindow counts from the window's corner, so the viewport's place inside its window has to
    // be worked out first.
    const QPoint at = View.viewport()->mapTo(View.window(), QPoint(0, 0));
    return View.screen()
        ->grabWindow(View.window()->winId(), at.x(), at.y(), View.viewport()->width(), View.viewport()->height())
        .toImage();
}

// The area around the pages and each page painted from its elements by a
// panel of its own, where the view shows it.
QImage paintedFromElements(TFormulScrollBox& View, TFormulData& Doc, QImage::Format Format)
{
    QImage image(View.viewport()->size(), Format);
    image.fill(View.palette().color(QPalette::Window));
    QPainter painter(&image);
    for (int i = 0; i < View.PanelCount(); ++i) {
        const TFormulPanel* shown = View.GetPanel(i);
        // A new panel has no page image kept from earlier painting. It copies what decides the
        // pixels: reference device, smoothing, page and both scales; SetScaleXY takes the vertical
        // scale first.
        TFormulPanel plain;
        plain.SetReferenceDevice(View.viewport());
        plain.SetParentScrollBox(&View);
        plain.SetAALevel(shown->GetAALevel());
        plain.SetActivePage(shown->ActivePage());
        plain.SetFormulData(&Doc);
        plain.SetScaleXY(shown->ScaleY(), shown->ScaleX());
        plain.BuildPage();
        // Saved and restored for each page, since the translations would otherwise add up from one
        // page to the next. The clip is set after the translation and so counts from the page's
        // own corner.
        painter.save();
        painter.translate(shown->Left(), shown->Top());
        painter.setClipRect(QRect(0, 0, plain.Width(), plain.Height()));
        plain.Paint(painter);
        painter.restore();
    }
    return image;
}

int differingPixels(const QImage& A, const QImage& B)
{
    // Images of different size give -1, which cannot equal the expected 0, so a wrong size fails
    // instead of being compared in part.
    if (A.size() != B.size())
        return -1;
    int n = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            n += A.pixel(x, y) != B.pixel(x, y);
    return n;
}

}   // namespace

TEST(FormulScrollBox, RowsOfTwoWithAndWithoutPageNumbers)
{
    for (bool withLabels : {false, true}) {
        auto doc = loadDoc(kPages, false);
        auto view = makeView(2000, 800);
        TPageNumLabel caption;
        caption.setText(u"Strona 1"_s);
        caption.resize(80, 16);
        if (withLabels) {
            view->SetPageNumberCaption(&caption);
            view->SetPageNumberTemplate(u"Strona %s / %s"_s);
        }
        view->SetColCount(2);
        view->SetFormulData(doc.get());
        // Attached to an inactive document the view stays empty; activating the document is enough
        // to bring up the three panels.
        EXPECT_EQ(view->PanelCount(), 0);
        doc->SetActive(true);
        ASSERT_EQ(view->PanelCount(), 3);

        TFormulPanel* p1 = view->GetPanel(0);
        TFormulPanel* p2 = view->GetPanel(1);
        TFormulPanel* p3 = view->GetPanel(2);
        EXPECT_EQ(p1->Left(), view->LeftMarg());
        EXPECT_EQ(p1->Top(), view->TopMarg());
        EXPECT_EQ(p2->Left(), view->LeftMarg() + p1->Width() + view->DistanceXPanels());
        EXPECT_EQ(p2->Top(), view->TopMarg());
        EXPECT_EQ(p3->Left(), view->LeftMarg());
        // Page 3 wraps to a second row, which starts below the taller page of the first: page 2
        // with 2000 units, not page 1 with 1500.
        EXPECT_EQ(p3->Top(), view->TopMarg() + std::max(p1->Height(), p2->Height()) + view->DistancePanels());
        if (withLabels) {
            for (int i = 0; i < 3; ++i) {
                QLabel* label = view->PageLabel(i);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text(), u"Strona %1 / 3"_s.arg(i + 1));
                EXPECT_EQ(label->y(), view->GetPanel(i)->Top() - label->height() - 1);
                EXPECT_EQ(label->x(), view->GetPanel(i)->Left());
            }
        } else {
            EXPECT_EQ(view->PageLabel(0), nullptr);
        }
        doc->SetActive(false);
        EXPECT_EQ(view->PanelCount(), 0);
    }
}

// A page number is as tall as the pattern, or as its text when the pattern was never sized.
TEST(FormulScrollBox, PageNumbersTakeThePatternsHeight)
{
    for (bool sized : {true, false}) {
        auto doc = loadDoc(kPages);
        auto view = makeView(800, 3000);
        TPageNumLabel caption;
        caption.setText(u"Strona 1"_s);
        if (sized)
            caption.resize(80, 40);
        view->SetPageNumberCaption(&caption);
        view->SetPageNumberTemplate(u"Strona %s / %s"_s);
        view->SetFormulData(doc.get());
        ASSERT_NE(view->PageLabel(0), nullptr);
        EXPECT_EQ(view->PageLabel(0)->height(), sized ? 40 : caption.sizeHint().height()) << sized;
    }
}

TEST(FormulScrollBox, ColumnsStartAtTheDistance)
{
    auto doc = loadDoc(kPages);
    auto view = makeView(800, 3000);
    view->SetPagesArrange(pa_LeftToRight);
    view->SetFormulData(doc.get());
    ASSERT_EQ(view->PanelCount(), 3);
    EXPECT_EQ(view->GetPanel(0)->Left(), 0);
    EXPECT_EQ(view->GetPanel(0)->Top(), view->DistancePanels());
    // One page per column: the next column starts right of the widest page.
    EXPECT_EQ(view->GetPanel(1)->Left(), view->GetPanel(0)->Width() + view->DistancePanels());
    EXPECT_EQ(view->GetPanel(1)->Top(), view->DistancePanels());
}

TEST(FormulScrollBox, FitGivesEachColumnItsShare)
{
    auto doc = loadDoc(kPages);
    auto view = makeView(810, 600);
    view->SetColCount(2);
    view->SetFormulData(doc.get());
    view->SetScale(TFormulScrollBox::FitScale);
    EXPECT_EQ(view->Scale(), TFormulScrollBox::FitScale);
    const int widths[] = {1000, 800, 1000};
    // Each column gets 810 / 2 = 405 pixels, less 4, and each page is scaled on its own to the
    // remaining 401. At 96 dpi page 1 (1000 units, about 378 pixels) comes to about 106 % and page
    // 2 (800 units, about 302 pixels) to about 133 %. Scale() itself keeps reporting only the
    // FitScale marker.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(view->GetPanel(i)->ScaleX(), (810 / 2 - 4) * 100.0 / pixelsAt100(*view, widths[i], true), 1e-9)
            << i;
    // Pages of a row step by ClientWidth div ColCount.
    EXPECT_EQ(view->GetPanel(1)->Left() - view->GetPanel(0)->Left(), 405);
    EXPECT_EQ(view->GetPanel(0)->Left(), 2);

    // A window shrunk to nothing: every page keeps a small positive scale.
    view->resize(0, 0);
    view->SetScale(TFormulScrollBox::FitScale);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(view->GetPanel(i)->ScaleX(), 0);
        EXPECT_GE(view->GetPanel(i)->Width(), 1);
    }
}

TEST(FormulScrollBox, PageWithoutSheetEndsFitMode)
{
    // The definition has a field but no sheet, so there is a page without a width. Nothing can be
    // fitted to it, and the view falls back to 100 instead of staying in fit mode.
    auto doc = loadDoc(u"[POLE]\nNRP=1\nP1.X=10\nP1.Y=10\nSZER=100\nWYS=50\n"_s);
    auto view = makeView(600, 600);
    view->SetFormulData(doc.get());
    ASSERT_EQ(view->PanelCount(), 1);
    view->SetScale(TFormulScrollBox::FitScale);
    EXPECT_EQ(view->Scale(), 100);
    EXPECT_EQ(view->GetPanel(0)->Width(), 0);
}

TEST(FormulScrollBox, ZoomIsClamped)
{
    auto doc = loadDoc(kPages);
    auto view = makeView(800, 600);
    view->SetFormulData(doc.get());
    const struct {
        double start, delta, expected;
    } zooms[] = {{980, 50, 1000}, {40, -50, 10}, {100, 0, 100}, {100, 25, 125}};
    // 980 + 50 stops at 1000 and 40 - 50 at 10. The lower limit is the view's own: a single panel
    // accepts scales down to 1.
    for (const auto& z : zooms) {
        view->SetScale(z.start);
        view->ZoomBy(z.delta);
        EXPECT_EQ(view->Scale(), z.expected) << z.start << " " << z.delta;
        EXPECT_DOUBLE_EQ(view->GetPanel(0)->ScaleX(), z.expected);
    }
    const struct {
        double value, expected;
    } scales[] = {{1e12, 1000}, {0, 10}, {5, 10}, {-7, TFormulScrollBox::FitScale}};
    // Zero and 5 are raised to 10, but -7 is not: a negative value selects fit mode.
    for (const auto& s : scales) {
        view->SetScale(s.value);
        EXPECT_EQ(view->Scale(), s.expected) << s.value;
    }
    view->SetScale(150);
    view->SetScale(std::nan(""));
    EXPECT_EQ(view->Scale(), 150);
    view->SetScaleHeight(0);
    EXPECT_EQ(view->ScaleHeight(), 10);
    // ScaleHeight is a percentage of the scale, not a scale of its own: 10 % of 150 gives a
    // vertical scale of 15.
    EXPECT_DOUBLE_EQ(view->GetPanel(0)->ScaleY(), 15);
    view->SetColCount(0);
    EXPECT_EQ(view->ColCount(), 1);

    // Zooming out of fit mode starts from the fitted scale.
    view->SetScaleHeight(100);
    view->SetScale(TFormulScrollBox::FitScale);
    // In fit mode Scale() is only a marker, so a step cannot be added to it; it is added to the
    // scale page 1 was fitted to.
    const double fitted = view->GetPanel(0)->ScaleX();
    view->ZoomBy(10);
    EXPECT_NEAR(view->Scale(), std::max(10.0, fitted + 10), 1e-9);
}

TEST(FormulScrollBox, ZoomKeepsTheDocumentPointAtTheTop)
{
    auto doc = loadDoc(kPages);
    auto view = makeView(800, 400);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->SetFormulData(doc.get());
    view->SetVertPosition(300);
    QPoint before;
    ASSERT_EQ(view->GetAnchorPoint(before), view->GetPanel(0));
    view->SetScale(200);
    QPoint after;
    ASSERT_EQ(view->GetAnchorPoint(after), view->GetPanel(0));
    // At 96 dpi and 100 % one pixel is 254 / 96, about 2.6 units, so 3 units allow for one pixel
    // of rounding in the scroll position.
    EXPECT_NEAR(after.y(), before.y(), 3);
    EXPECT_GT(view->VertPosition(), 300);
}

TEST(FormulScrollBox, ZoomStepsFromAFixedScaleKeepThePointAtTheTopLeft)
{
    auto doc = loadDoc(kPages);
    auto view = makeView(800, 400);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->SetFormulData(doc.get());
    view->SetScale(144.7);
    // A little below the upper edge of the long second page.
    TFormulPanel* page = view->GetPanel(1);
    ASSERT_NE(page, nullptr);
    // The scale runs 144.7, 129.7, 114.7, 129.7, 174.7, so zooming out and in are both tried from
    // scales that are not whole percentages.
    for (const double delta : {-15.0, -15.0, 15.0, 45.0}) {
        // Top() is measured from the viewport, so adding it to the scroll position gives the
        // page's place in the whole content; 20 more puts the viewport's upper edge 20 pixels
        // inside page 2.
        view->SetVertPosition(view->VertPosition() + page->Top() + 20);
        QPoint before;
        ASSERT_EQ(view->GetAnchorPoint(before), page) << delta;
        view->ZoomBy(delta);
        QPoint after;
        ASSERT_EQ(view->GetAnchorPoint(after), page) << delta;
        // One device pixel of the smaller scale, in units.
        EXPECT_NEAR(after.y(), before.y(), 3) << delta;
        EXPECT_NEAR(after.x(), before.x(), 3) << delta;
    }
}

TEST(FormulScrollBox, PointsAcrossPages)
{
    auto doc = loadDoc(kPages);
    auto view = makeView(800, 3000);
    view->SetFormulData(doc.get());
    ASSERT_EQ(view->PanelCount(), 3);
    TFormulPanel* p2 = view->GetPanel(1);
    TFormulPanel* p3 = view->GetPanel(2);
    // Fields are found through a page's elements. Building them here makes the lookups independent
    // of whether the window has painted these pages yet.
    p2->BuildPage();
    p3->BuildPage();

    const auto fieldCenter = [](TFormulPanel* Panel) {
        QRect r(QPoint(100, 100), QPoint(500, 200));
        const QRect px = Panel->GetScaler()->UnitsToDeviceRect(r, true);
        return QPoint(Panel->Left() + (px.left() + px.right()) / 2, Panel->Top() + (px.top() + px.bottom()) / 2);
    };
    TFormulField* f20 = view->FieldAtPoint(fieldCenter(p2), 0, 0);
    TFormulField* f21 = view->FieldAtPoint(fieldCenter(p3), 0, 0);
    ASSERT_NE(f20, nullptr);
    ASSERT_NE(f21, nullptr);
    EXPECT_EQ(f20->Symbol(), u"20"_s);
    EXPECT_EQ(f21->Symbol(), u"21"_s);

    // The gap between pages 2 and 3 belongs to no page, unless the search widens.
    const QPoint gap(p2->Left() + 5, p2->Top() + p2->Height() + view->DistancePanels() / 2);
    EXPECT_EQ(view->PanelAtPoint(gap, 0, 0), nullptr);
    EXPECT_NE(view->PanelAtPoint(gap, 0, view->DistancePanels()), nullptr);
    EXPECT_EQ(view->FieldAtPoint(gap, 0, 0), nullptr);

    // At 96 dpi page 1 is about 567 pixels tall and page 2 about 756, so y = 1000 falls on page 2.
    EXPECT_EQ(view->GetCurrentPage(), view->PanelAtPoint(QPoint(view->LeftMarg() + 1, 1000), 0, 0)->ActivePage());
    // Probes that find only gaps and paper of no page: no page is current.
    view->SetLeftMarg(900);
    for (int i = 0; i < view->PanelCount(); ++i)
        view->GetPanel(i)->SetLeft(0);
    // At 96 dpi the pages are at most about 378 pixels wide and now start at 0, while the left
    // margin is 900. Page numbers begin at 1, which leaves 0 free to mean that no page is current.
    EXPECT_EQ(view->GetCurrentPage(), 0);

    // A second view on the same document has its own panels and scroll position; the panels moved
    // in the first view do not matter here.
    auto small = makeView(800, 300);
    small->SetFormulData(doc.get());
    small->ScrollToPage(3);
    EXPECT_EQ(small->GetPanel(2)->Top(), small->DistancePanels());
    EXPECT_EQ(small->GetCurrentPage(), 3);
    small->ScrollToPage(1);
    EXPECT_EQ(small->VertPosition(), 0);

    QRect visible;
    view->GetVisiblePageRect(nullptr, visible);
    EXPECT_TRUE(visible.isNull());
}

TEST(FormulScrollBox, FollowsTheDocument)
{
    auto doc = loadDoc(kPages);
    auto view = makeView(800, 3000);
    view->SetFormulData(doc.get());
    TFormulPanel* p2 = view->GetPanel(1);
    p2->BuildPage();
    auto* label = dynamic_cast<TFormulFieldLabel*>(p2->Elements().FindByName(u"20"_s));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->Label(), nullptr);
    // The label already exists, so the new value has to reach it through the document, with no
    // repaint or rebuild asked for.
    doc->FindField(u"20"_s)->SetValue(u"ABC"_s);
    EXPECT_EQ(label->Label()->Caption(), u"ABC"_s);

    view->SetFormulData(nullptr);
    EXPECT_EQ(view->PanelCount(), 0);
    view->SetFormulData(doc.get());
    EXPECT_EQ(view->PanelCount(), 3);
    // The view outlives its document here and must drop both the pointer and the panels built on
    // it.
    doc.reset();
    EXPECT_EQ(view->PanelCount(), 0);
    EXPECT_EQ(view->FormulData(), nullptr);
}

TEST(FormulScrollBox, HighlightsFramesOfFields)
{
    auto doc = loadDoc(kPages);
    auto view = makeView(800, 3000);
    view->SetFormulData(doc.get());
    // The highlight state is read from elements further down, so the elements of all pages are
    // built first.
    for (int i = 0; i < view->PanelCount(); ++i)
        view->GetPanel(i)->BuildPage();
    int changes = 0;
    view->OnChangeControlFrame = [&](QObject*, TFormulField*, TFormulElement*) { ++changes; };
    TFormulField* f20 = doc->FindField(u"20"_s);
    TFormulField* f21 = doc->FindField(u"21"_s);
    view->HighlightField(f20, true);
    view->HighlightField(f21, true);
    view->HighlightField(f21, true);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(view->IsFieldHighlighted(f20));
    EXPECT_EQ(view->GetPanel(1)->Elements().FindByName(u"20"_s)->HighlightState(), 1);
    view->ClearHighlights();
    // Two highlights, with the repeated one not counted, and one more call for each field cleared
    // make 4.
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(view->IsFieldHighlighted(f20));
    EXPECT_FALSE(view->IsFieldHighlighted(f21));
    EXPECT_EQ(view->GetPanel(2)->Elements().FindByName(u"21"_s)->HighlightState(), 0);
}

// A value changed on a shown page, and a field highlighted: the view paints
// their boxes again, not the page.
TEST(FormulScrollBox, ChangedValueAndHighlightRepaintTheirBoxOnly)
{
    // Declared before the view, so this event filter is still alive while the viewport it listens
    // to is destroyed.
    PaintedRegion painted;
    auto doc = loadDoc(kPages);
    auto view = makeView(800, 3000);
    view->SetFormulData(doc.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Forces the first full paint now, which builds the page image. The filter is installed
    // afterwards, so it records only the repaints that the changes below cause.
    view->viewport()->repaint();
    TFormulPanel* panel = view->FindPanelByPage(2);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->CacheStats().Builds, 1);
    view->viewport()->installEventFilter(&painted);
    const QRect box = panel->Elements().FindByName(u"20"_s)->Control()->BoundsRect().translated(panel->Left(),
                                                                                                panel->Top());
    // Four pixels around the field's box allow for what is drawn at its border; repainting the
    // whole page would reach far beyond them.
    const QRect reach = box.adjusted(-4, -4, 4, 4);

    doc->FindField(u"20"_s)->SetValue(u"Jan Kowalski"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.Region.isEmpty(); }));
    EXPECT_TRUE(reach.contains(painted.Region.boundingRect()));
    EXPECT_TRUE(painted.Region.intersects(box));

    painted.Region = QRegion();
    view->HighlightField(doc->FindField(u"20"_s), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.Region.isEmpty(); }));
    EXPECT_TRUE(reach.contains(painted.Region.boundingRect()));
    // The count is the same as before both changes: the boxes were painted again without building
    // the page image a second time.
    EXPECT_EQ(panel->CacheStats().Builds, 1);
}

TEST(FormulScrollBox, ScrollsByDragWheelAndKeys)
{
    auto doc = loadDoc(kPages);
    auto view = makeView(300, 300);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->SetFormulData(doc.get());
    int scrolls = 0;
    view->OnScroll = [&](QObject*) { ++scrolls; };
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QWidget* port = view->viewport();

    const int top = view->GetPanel(0)->Top();
    // Pulling the pointer up by 50, from 200 to 150, takes the pages along, so the scroll position
    // grows by 50 and the page's top falls by 50.
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseMove(port, QPoint(100, 150));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_EQ(view->VertPosition(), 50);
    EXPECT_EQ(view->GetPanel(0)->Top(), top - 50);
    EXPECT_FALSE(view->WasClick());
    EXPECT_GT(scrolls, 0);

    const struct {
        int dx;
        bool click;
    } clicks[] = {{3, true}, {4, false}, {0, true}};
    // Press and release 3 pixels apart still make a click, 4 do not. The last case, with no
    // movement, shows that the refusal before it does not stick.
    for (const auto& c : clicks) {
        QTest::mousePress(port, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(100 + c.dx, 100));
        EXPECT_EQ(view->WasClick(), c.click) << c.dx;
    }

    const int v = view->VertPosition();
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(view->VertPosition(), v + 10);
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(view->VertPosition(), v);

    // An angle of -120 moves the position forward by 120 pixels, one pixel for each unit of the
    // angle.
    QWheelEvent wheel(QPointF(50, 50), QPointF(view->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(port, &wheel);
    EXPECT_EQ(view->VertPosition(), v + 120);

    // Positions beyond the range stay within it.
    view->SetVertPosition(1 << 30);
    EXPECT_EQ(view->VertPosition(), view->verticalScrollBar()->maximum());
    view->SetVertPosition(-(1 << 30));
    EXPECT_EQ(view->VertPosition(), 0);
}

TEST(FormulScrollBox, PageNumberTexts)
{
    const struct {
        QString templ;
        bool ok;
        QString expected;
    } cases[] = {
        {u"Strona %s / %s"_s, true, u"Strona 2 / 7"_s},
        {u"%s"_s, true, u"2"_s},
        {u"100%% %s"_s, true, u"100% 2"_s},
        {u"Strona"_s, true, u"Strona"_s},
        {u"%s %s %s"_s, false, QString()},
        {u"%d"_s, false, QString()},
        {u"koniec %"_s, false, QString()},
    };
    for (const auto& c : cases) {
        // A rejected template must leave the output as it was, hence the filled start value.
        // Rejected are three %s for two numbers, %d, and a lone % at the end; %% gives one percent
        // sign.
        QString out = u"bez zmian"_s;
        EXPECT_EQ(TFormulScrollBox::FormatPageNumber(c.templ, 2, 7, out), c.ok) << c.templ.toStdString();
        EXPECT_EQ(out, c.ok ? c.expected : u"bez zmian"_s);
    }
    // A bad template leaves the caption of the template control.
    auto doc = loadDoc(kPages);
    auto view = makeView(800, 600);
    QLabel caption;
    caption.setText(u"Strona 1"_s);
    view->SetPageNumberCaption(&caption);
    view->SetPageNumberTemplate(u"%d"_s);
    view->SetFormulData(doc.get());
    ASSERT_NE(view->PageLabel(2), nullptr);
    EXPECT_EQ(view->PageLabel(2)->text(), u"Strona 1"_s);
    view->SetPageNumberTemplate(QString());
    EXPECT_EQ(view->PageNumberTemplate(), u"%s"_s);
}

// The view paints from its page images only what it is asked for, a scroll
// moves what is shown and paints the strip that comes into view, and a value
// changed shows: each time the screen shows what painting the elements gives.
TEST(FormulScrollBox, ShowsThePaintedElementsAfterPartRepaintsScrollsAndChanges)
{
    PaintedRegion painted;
    auto doc = loadRenderFixture();
    doc->FindField(u"10"_s)->SetStoredValueText(u"1234.56"_s);
    auto view = makeView(500, 400);
    view->SetFormulData(doc.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QWidget* port = view->viewport();
    port->repaint();
    const QImage first = shownOnScreen(*view);
    ASSERT_FALSE(first.isNull());
    // The expected image is painted in the grab's own pixel format, so converting colours between
    // formats cannot make the two differ.
    const QImage::Format format = first.format();
    EXPECT_EQ(differingPixels(first, paintedFromElements(*view, *doc, format)), 0);
    ASSERT_EQ(view->GetPanel(0)->CacheStats().Builds, 1);

    // A part across the page's edge, drawn at an offset into another surface
    // (the part's top left corner goes to the offset).
    const QRegion part = QRegion(QRect(3, 20, 200, 50)) + QRect(150, 100, 80, 120);
    // Nine pixels wider and taller than the viewport and filled with magenta, so anything drawn
    // outside the requested part shows up.
    QImage other(port->size() + QSize(9, 9), format);
    other.fill(Qt::magenta);
    port->render(&other, QPoint(5, 7), part);
    const QImage expected = paintedFromElements(*view, *doc, format);
    int wrong = 0;
    for (int y = 0; y < other.height(); ++y)
        for (int x = 0; x < other.width(); ++x) {
            // render puts the corner of the part's bounding rectangle, (3, 20), at the offset (5,
            // 7). Going back, pixel (6, 8) of the target is viewport point (4, 21).
            const QPoint p = QPoint(x - 5, y - 7) + part.boundingRect().topLeft();
            wrong += other.pixel(x, y) != (part.contains(p) ? expected.pixel(p) : QColor(Qt::magenta).rgb());
        }
    EXPECT_EQ(wrong, 0);

    port->installEventFilter(&painted);
    for (const int step : {-120, 120}) {
        SCOPED_TRACE(step);
        painted.Region = QRegion();
        const int before = view->VertPosition();
        QWheelEvent wheel(QPointF(50, 50), QPointF(port->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, step),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &wheel);
        ASSERT_EQ(view->VertPosition(), before - step);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.Region.isEmpty(); }));
        QCoreApplication::processEvents();
        // Only the strip that comes into view is painted, as tall as the scroll step: at the
        // bottom for -120, at the top for 120. The comparison after it shows that the pixels moved
        // by the scroll are right as well.
        EXPECT_EQ(painted.Region.boundingRect().height(), 120);
        EXPECT_EQ(differingPixels(shownOnScreen(*view), paintedFromElements(*view, *doc, format)), 0);
    }

    painted.Region = QRegion();
    doc->FindField(u"10"_s)->SetStoredValueText(u"98765.43"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.Region.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(differingPixels(shownOnScreen(*view), paintedFromElements(*view, *doc, format)), 0);
    // The new amount is on the screen while the count is still 1, so a changed value does not cost
    // a new page image.
    EXPECT_EQ(view->GetPanel(0)->CacheStats().Builds, 1);
}

// The page numbers stay above their pages when the view scrolls, shown (the
// shown pixels move with them) or hidden (they are moved one by one).
TEST(FormulScrollBox, PageNumbersScrollWithTheirPages)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        auto doc = loadDoc(kPages, false);
        auto view = makeView(300, 300);
        TPageNumLabel caption;
        caption.setText(u"Strona 1"_s);
        caption.resize(80, 16);
        view->SetPageNumberCaption(&caption);
        view->SetFormulData(doc.get());
        doc->SetActive(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        if (!shown)
            view->hide();
        ASSERT_EQ(view->viewport()->isVisible(), shown);
        // Distances from page to label before scrolling. Label and page must move by the same
        // amount, so these have to be equal afterwards.
        QList<QPoint> above;
        for (int i = 0; i < view->PanelCount(); ++i)
            above += view->PageLabel(i)->pos() - QPoint(view->GetPanel(i)->Left(), view->GetPanel(i)->Top());
        view->SetVertPosition(130);
        view->SetHorzPosition(40);
        ASSERT_EQ(view->VertPosition(), 130);
        ASSERT_EQ(view->HorzPosition(), 40);
        for (int i = 0; i < view->PanelCount(); ++i)
            EXPECT_EQ(view->PageLabel(i)->pos() - QPoint(view->GetPanel(i)->Left(), view->GetPanel(i)->Top()), above[i])
                << i;
        EXPECT_EQ(view->GetPanel(0)->Top(), view->TopMarg() - 130);
    }
}

// Browsing documents one after another, as the window's tabs show them, and
// scrolling down one: only the pages on screen and those near it keep an image.
TEST(FormulScrollBox, OnlyPagesNearTheScreenKeepTheirImages)
{
    QStackedWidget stack;
    stack.resize(300, 200);
    // Declared after the stack, so the documents are freed before the views, which belong to the
    // stack. This relies on a view letting go of a document that goes first.
    std::vector<std::unique_ptr<TFormulData>> docs;
    std::vector<TFormulScrollBox*> views;
    for (int i = 0; i < 12; ++i) {
        docs.push_back(loadDoc(kPages));
        auto* view = new TFormulScrollBox(&stack);
        view->setFrameShape(QFrame::NoFrame);
        view->SetAALevel(0);
        view->SetFormulData(docs.back().get());
        stack.addWidget(view);
        views.push_back(view);
    }
    stack.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    const auto held = [&](TFormulScrollBox* View) {
        int n = 0;
        for (int p = 0; p < View->PanelCount(); ++p)
            n += View->GetPanel(p)->HoldsPageImage();
        return n;
    };
    // Waiting for page 1 of each view makes sure it held an image before the next tab hides it;
    // otherwise the zero counted below would prove nothing.
    for (TFormulScrollBox* view : views) {
        stack.setCurrentWidget(view);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->GetPanel(0)->HoldsPageImage(); }));
    }
    int elsewhere = 0;
    for (TFormulScrollBox* view : views)
        if (view != views.back())
            elsewhere += held(view);
    EXPECT_EQ(elsewhere, 0);

    TFormulScrollBox* last = views.back();
    ASSERT_EQ(last->PanelCount(), 3);
    // Pages 1 and 2 together are about 1323 pixels tall at 96 dpi, so page 3 lies far below a
    // viewport of at most 200.
    EXPECT_FALSE(last->GetPanel(2)->HoldsPageImage());
    last->ScrollToPage(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return last->GetPanel(2)->HoldsPageImage(); }));
    // Page 1 must end more than a whole viewport height above the upper edge; any nearer, it might
    // still count as close to the screen and keep its image.
    ASSERT_LT(last->GetPanel(0)->BoundsRect().bottom(), -last->viewport()->height());
    EXPECT_FALSE(last->GetPanel(0)->HoldsPageImage());
}
