/*
 * Shows the pages of one form document in a scrolling, zooming view that paints them itself.
 * Activation of the data link leads through CreatePanels to makePanels, which adds a panel and a
 * label slot per page; RescalePanels then sets the scales, and ArrangePanels the positions and
 * scroll ranges. Panel positions are viewport pixels with the scroll offset already taken off, so
 * scrollContentsBy has to move them, and layout code adds the scroll position to get back to
 * document coordinates. FScale is a percentage, or negative when pages are fitted to the window.
 * Scale changes take an anchor point first and scroll back to it afterwards.
 */
#include "formview/UFormulScrollBox.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"
#include "formview/UFormulElements.h"
#include "foundation/UQORUtils.h"
#include "foundation/controls/UQORForm.h"

// Tested before it is called: while it is empty, a page that fails to paint goes unreported.
TFormulMessageHandler FormulMessageHandler;

namespace {

// A press held this long turns the cursor into the drag cursor; a shorter click never shows it.
constexpr int kDragTimerMs = 200;
// Exclusive and per axis: a release 3 pixels away on both axes is still a click, 4 pixels on
// either is not.
constexpr int kClickDistance = 4;
constexpr int kKeyStep = 10;

// The sheet of a panel in definition units, turned when the page is.
QSize turnedSheetUnits(TFormulPanel* Panel)
{
    // GetSheet may build the page, so asking for the size can be costly the first time.
    const TSourceSheet* sheet = Panel->GetSheet();
    if (!sheet)
        return QSize();
    // X1 and X2 are both inside the sheet, hence the + 1: 0 to 2099 makes 2100 units. A reversed
    // pair ends at 0, which callers see as an empty size.
    int w = std::clamp(sheet->X2 - sheet->X1 + 1, 0, 100001);
    int h = std::clamp(sheet->Y2 - sheet->Y1 + 1, 0, 100001);
    if (Panel->Angle() != 0) {
        QTransform t;
        // Called for the turned w and h only; the transform it fills is dropped.
        GetRotationXForm(w, h, t, Panel->Angle());
    }
    return QSize(w, h);
}

// For fixed percentages only: a negative fit value put through here would come out as MinScale and
// end fit mode unnoticed.
double clampZoom(double Value)
{
    return std::clamp(Value, TFormulScrollBox::MinScale, TFormulScrollBox::MaxScale);
}

}   // namespace

TPageNumLabel::TPageNumLabel(QWidget* Parent) : QLabel(Parent)
{
    setAutoFillBackground(true);
    // Its own colour, not the page area's that it stands on.
    setBackgroundRole(QPalette::Window);
}

TFormulScrollBox::TFormulScrollBox(QWidget* Parent)
    : QAbstractScrollArea(Parent), FDataLink(std::make_unique<TDataLink>())
{
    FDataLink->SetOnActivate([this](TDataLink*) { DataActivated(); });
    FDataLink->SetOnDeactivate([this](TDataLink*) { DataDeactivated(); });
    // Reached by Tab; a click takes the focus only as the release decides (mouseReleaseEvent),
    // so that a click on the page beside the fields leaves the keyboard in the editor.
    setFocusPolicy(Qt::TabFocus);
    viewport()->setAutoFillBackground(false);
    // The view paints every pixel it is asked for (pages and the area around
    // them): nothing need be painted under it first, and a scroll moves what
    // is shown and paints only the strip that comes into view.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The pointer takes the cursor of the page under it.
    viewport()->setMouseTracking(true);
}

// The document must let go of the link before FDataLink is destroyed with this object. The panels
// go here too, while the viewport that their callbacks and ClearPanels use still exists.
TFormulScrollBox::~TFormulScrollBox()
{
    if (FFormulData)
        FFormulData->RemoveDataLink(FDataLink.get());
    ClearPanels();
}

// --- Document and pages -------------------------------------------------------------

void TFormulScrollBox::SetFormulData(TFormulData* Value)
{
    if (Value == FFormulData)
        return;
    // The old pages go first, as their elements point into the old document. No new ones are made
    // in this method: they come when the link is activated.
    ClearPanels();
    // Fields of another document are no business of this view.
    FHighlighted.clear();
    if (FFormulData) {
        FFormulData->RemoveDataLink(FDataLink.get());
        disconnect(FFormulData, nullptr, this, nullptr);
    }
    FFormulData = Value;
    if (FFormulData) {
        // The signal is sent from the QObject destructor, when the document's own part is already
        // gone, so its link is not removed here; the pointer is cleared and nothing calls into the
        // document again.
        connect(FFormulData, &QObject::destroyed, this, [this] {
            FFormulData = nullptr;
            FHighlighted.clear();
            ClearPanels();
        });
        FFormulData->AddDataLink(FDataLink.get());
    }
}

void TFormulScrollBox::DataActivated()
{
    if (FFormulData)
        CreatePanels(false);
}

void TFormulScrollBox::DataDeactivated()
{
    FHighlighted.clear();
    ClearPanels();
}

// Replaces the first %s by the page and the second by the count, and %% by a percent sign: "%s /
// %s" for page 2 of 5 gives "2 / 5". Fewer placeholders are fine. A third %s, another letter after
// the percent sign or a percent sign at the end returns false and leaves Result untouched.
bool TFormulScrollBox::FormatPageNumber(const QString& Template, int Page, int Count, QString& Result)
{
    const QString args[2] = {QString::number(Page), QString::number(Count)};
    int next = 0;
    QString out;
    for (qsizetype i = 0; i < Template.size(); ++i) {
        const QChar c = Template[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        // Steps onto the character after the percent sign, so the loop does not see it a second
        // time.
        if (++i >= Template.size())
            return false;
        if (Template[i] == u'%') {
            out += u'%';
        } else if (Template[i] == u's' || Template[i] == u'S') {
            if (next >= 2)
                return false;
            out += args[next++];
        } else {
            return false;
        }
    }
    Result = out;
    return true;
}

// A hidden view puts the work off and only notes that pages are wanted. The exception is a hidden
// view that has panels and is told to keep them: it adds the missing pages at once.
void TFormulScrollBox::CreatePanels(bool KeepExisting)
{
    if (!FFormulData)
        return;
    if (!isVisible() && (FPanels.empty() || !KeepExisting)) {
        ClearPanels();
        // Has to follow ClearPanels, which resets this flag.
        FPanelsWanted = true;
        return;
    }
    makePanels(KeepExisting);
}

// Gives up the pages of a hidden view but leaves them marked as wanted, so they can be made again
// later. While they are wanted UpdateScrollRanges does nothing, which keeps the scroll position.
void TFormulScrollBox::ReleasePanels()
{
    if (!FFormulData || isVisible() || FPanels.empty())
        return;
    // Highlights live in the pages' elements.
    FHighlighted.clear();
    ClearPanels();
    FPanelsWanted = true;
}

void TFormulScrollBox::showEvent(QShowEvent* Event)
{
    QAbstractScrollArea::showEvent(Event);
    ensurePanels();
}

void TFormulScrollBox::makePanels(bool KeepExisting)
{
    // Must be false before RescalePanels below, or UpdateScrollRanges would take the pages as
    // still to come and leave the ranges alone.
    FPanelsWanted = false;
    if (!FFormulData)
        return;
    TWaitCursor wait;
    if (!KeepExisting)
        ClearPanels();
    // These positions are provisional: they ignore columns and the arrangement, and with
    // KeepExisting they do not count the pages already there. RescalePanels places every page anew
    // at the end.
    int x = FLeftMarg - HorzPosition();
    int y = FTopMarg - VertPosition();
    const int n = FFormulData->GetPageCount();
    for (int page = 1; page <= n; ++page) {
        if (FindPanelByPage(page))
            continue;
        auto owned = std::make_unique<TFormulPanel>();
        TFormulPanel* panel = owned.get();
        panel->SetReferenceDevice(viewport());
        panel->SetParentScrollBox(this);
        panel->AutoSelected = false;
        panel->MovedPanel = true;
        panel->DoubleBuffered = true;
        panel->Cursor = FPanelsCursor;
        if (FAALevelSet)
            panel->SetAALevel(FAALevel);
        panel->SetPaintCache(true);
        // Both callbacks live inside the panel, so the captured pointer cannot outlast it. They
        // read the panel's bounds when called and so follow scrolling and scaling.
        panel->OnInvalidate = [this, panel] { viewport()->update(panel->BoundsRect()); };
        panel->OnInvalidateRect = [this, panel](const QRect& R) {
            viewport()->update(R.translated(panel->Left(), panel->Top()) & panel->BoundsRect());
        };
        panel->SetActivePage(page);
        panel->SetLeft(x);
        panel->SetTop(y);
        // The vertical factor comes first: with FScale 150 and FScaleHeight 80 the page gets 120
        // down and 150 across. In fit mode FScale is negative and RescalePanels finds the scale
        // instead.
        if (FScale > 0)
            panel->SetScaleXY(FScale * FScaleHeight / 100, FScale);
        panel->SetFormulData(FFormulData);
        FPanels.push_back(std::move(owned));

        QPointer<QLabel> label;
        if (FPageNumberCaption) {
            label = qobject_cast<TPageNumLabel*>(FPageNumberCaption.data()) ? new TPageNumLabel(viewport())
                                                                              : new QLabel(viewport());
            label->setAutoFillBackground(FPageNumberCaption->autoFillBackground());
            label->setPalette(FPageNumberCaption->palette());
            label->setFont(FPageNumberCaption->font());
            label->setAlignment(FPageNumberCaption->alignment());
            QString caption;
            // A template that FormatPageNumber rejects leaves the pattern label's own text on each
            // page.
            label->setText(FormatPageNumber(FPageNumberTemplate, page, n, caption) ? caption
                                                                                    : FPageNumberCaption->text());
            // As tall as the pattern (as its text when it was never sized), as wide as its own text.
            const int height = FPageNumberCaption->testAttribute(Qt::WA_Resized)
                                   ? FPageNumberCaption->height()
                                   : FPageNumberCaption->sizeHint().height();
            label->resize(label->sizeHint().width(), height);
            label->move(x, y - label->height());
            label->show();
        }
        // Added even when it is null, so that FLabels and FPanels keep the same index for the same
        // page; PageLabel and ArrangePanels depend on it.
        FLabels.append(label);
        y = panel->Top() + panel->Height() + FDistancePanels;
    }
    RescalePanels(0);
    viewport()->update();
}

// Also withdraws a pending request for pages, so callers that want them later set FPanelsWanted
// afterwards. FHighlighted is left alone; callers that drop the pages for good empty it
// themselves.
void TFormulScrollBox::ClearPanels()
{
    FPanelsWanted = false;
    while (!FPanels.empty())
        FPanels.pop_back();
    for (const QPointer<QLabel>& label : std::as_const(FLabels))
        if (label) {
            // Deletion waits for the event loop; hiding takes the label off the screen at once.
            label->hide();
            label->deleteLater();
        }
    FLabels.clear();
    viewport()->update();
}

void TFormulScrollBox::BuildPanel(TFormulPanel* Panel)
{
    if (Panel)
        Panel->BuildPage();
}

// May make pages that were put off, although it is const. An index out of range gives nullptr.
TFormulPanel* TFormulScrollBox::GetPanel(int Index) const
{
    ensurePanels();
    return Index >= 0 && Index < PanelCount() ? FPanels[size_t(Index)].get() : nullptr;
}

TFormulPanel* TFormulScrollBox::FindPanelByPage(int Page) const
{
    ensurePanels();
    for (const auto& p : FPanels)
        if (p->ActivePage() == Page)
            return p.get();
    return nullptr;
}

// Can be nullptr for a valid page too, when there was no caption pattern as the page was made.
QLabel* TFormulScrollBox::PageLabel(int Index) const
{
    ensurePanels();
    return Index >= 0 && Index < FLabels.size() ? FLabels[Index].data() : nullptr;
}

// --- Points ---------------------------------------------------------------------------

int TFormulScrollBox::GetCurrentPage() const
{
    // Probes one column of pixels just inside the left edge of the pages, from a third of the way
    // down to the bottom, and returns the first page hit. A view 900 high with gaps of 20 and a
    // top margin of 10 looks at 300, 320, 340 and so on. 0 means that no probe met a page.
    const int x = (FScale < 0 ? 2 : FLeftMarg) + 1;
    // At least 1, or zero margins would make the loop endless.
    const int step = std::max({FTopMarg, FDistancePanels, 1});
    for (int y = ClientHeight() / 3; y < ClientHeight(); y += step)
        for (const auto& p : FPanels)
            if (p->BoundsRect().contains(x, y))
                return p->ActivePage();
    return 0;
}

// Finds the page at the view's top left and gives that spot in the page's definition units, which
// stay the same whatever the scale. RestoreAnchor is the way back. P is left as it was when
// nullptr is returned.
TFormulPanel* TFormulScrollBox::GetAnchorPoint(QPoint& P) const
{
    const QPoint anchor(FScale < 0 ? 2 : FLeftMarg, 0);
    // A second probe this far below the top catches a page that starts a little lower. P still
    // belongs to the top edge and may then lie above the page: with the page at 8 and d at 10, its
    // y is 8 pixels before the page begins.
    const int d = FTopMarg < FDistancePanels ? ClientHeight() / 3 : FTopMarg;
    TFormulPanel* result = nullptr;
    // The loop does not stop at a hit, so of several matching pages the last one wins.
    for (const auto& p : FPanels) {
        const QPoint a = anchor - QPoint(p->Left(), p->Top());
        const QRect client(0, 0, p->Width(), p->Height());
        if (!client.contains(a) && !client.contains(a + QPoint(0, d)))
            continue;
        QPoint u = p->UnrotatePoint(a);
        P = p->GetScaler()->DeviceToUnitsPoint(u, true);
        result = p.get();
    }
    return result;
}

TFormulPanel* TFormulScrollBox::PanelAtPoint(QPoint P, int DX, int DY) const
{
    // Exact hits are looked for on all pages first, so the tolerance of one page cannot take a
    // point that lies on its neighbour.
    for (const auto& p : FPanels)
        if (p->BoundsRect().contains(P))
            return p.get();
    for (const auto& p : FPanels)
        if (p->BoundsRect().adjusted(-DX, -DY, DX, DY).contains(P))
            return p.get();
    return nullptr;
}

// DX and DY widen the search for a field within the page only; the page itself must be hit
// exactly.
TFormulField* TFormulScrollBox::FieldAtPoint(QPoint P, int DX, int DY) const
{
    TFormulPanel* panel = PanelAtPoint(P, 0, 0);
    if (!panel)
        return nullptr;
    return panel->FieldAtPoint(P - QPoint(panel->Left(), panel->Top()), DX, DY);
}

void TFormulScrollBox::GetVisiblePageRect(TFormulPanel* Panel, QRect& R) const
{
    R = QRect();
    if (!Panel)
        return;
    const QRect visible = viewport()->rect() & Panel->BoundsRect();
    if (visible.isEmpty())
        return;
    const QPoint origin(Panel->Left(), Panel->Top());
    const QPoint a = Panel->UnrotatePoint(visible.topLeft() - origin);
    // bottomRight is the last pixel inside, so one is added to get the outer edge: pixels 0 to 99
    // have the edges 0 and 100.
    const QPoint b = Panel->UnrotatePoint(visible.bottomRight() + QPoint(1, 1) - origin);
    // Turning the page back can swap the corners, so the smaller and larger coordinates are sorted
    // out again.
    QRect edges(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    R = Panel->GetScaler()->DeviceToUnitsRect(edges, true);
}

void TFormulScrollBox::UpdatePanelControls()
{
    TWaitCursor wait;
    for (const auto& p : FPanels)
        p->UpdateElementControls();
    viewport()->update();
}

void TFormulScrollBox::ResetScalers()
{
    // A new scaler may give the pages other pixel sizes, so they are placed again afterwards.
    for (const auto& p : FPanels)
        p->ResetScaler();
    ArrangePanels();
}

void TFormulScrollBox::UpdateFieldLabels()
{
    if (!FFormulData)
        return;
    for (const auto& p : FPanels)
        p->UpdateFieldLabels(&FFormulData->Fields());
    viewport()->update();
}

void TFormulScrollBox::RepaintPanels()
{
    viewport()->update();
}

void TFormulScrollBox::SetAALevel(int Level)
{
    FAALevel = Level;
    // Remembered for panels made later; until a level is set here, panels keep the one they start
    // with.
    FAALevelSet = true;
    for (const auto& p : FPanels)
        p->SetAALevel(Level);
    viewport()->update();
}

// --- Scale and layout -------------------------------------------------------------------

int TFormulScrollBox::ClientWidth() const
{
    return viewport()->width();
}

int TFormulScrollBox::ClientHeight() const
{
    return viewport()->height();
}

void TFormulScrollBox::SetColCount(int Value)
{
    // Never below 1, as the layout divides by it. The pages stay where they are until the next
    // ArrangePanels.
    FColCount = std::max(1, Value);
}

void TFormulScrollBox::SetLeftMarg(int Value)
{
    FLeftMarg = Value;
    ArrangePanels();
}

void TFormulScrollBox::SetTopMarg(int Value)
{
    FTopMarg = Value;
    ArrangePanels();
}

void TFormulScrollBox::SetPanelsCursor(Qt::CursorShape Value)
{
    if (Value == FPanelsCursor)
        return;
    FPanelsCursor = Value;
    for (const auto& p : FPanels)
        p->Cursor = Value;
}

void TFormulScrollBox::SetPageNumberTemplate(const QString& Value)
{
    // An empty template becomes the bare page number. Labels already made keep their text.
    FPageNumberTemplate = Value.isEmpty() ? QStringLiteral("%s") : Value;
}

void TFormulScrollBox::SetAngle(double Value)
{
    FAngle = NormalizeAngle(Value);
    for (const auto& p : FPanels)
        p->SetAngle(FAngle);
    ArrangePanels();
}

// Places pages in rows of FColCount going down, or in columns of FColCount going right. With two
// columns, a left margin of 10, pages 300 wide and FDistanceXPanels 5, a row starts at 10 and 315
// when not scrolled. The next row starts below the tallest page of this one.
void TFormulScrollBox::ArrangePanels()
{
    const bool down = FPagesArrange == pa_TopToDown;
    const int x0 = FScale >= 0 ? FLeftMarg : 2;
    int x = down ? x0 - HorzPosition() : -HorzPosition();
    int y = down ? FTopMarg - VertPosition() : FDistancePanels - VertPosition();
    int maxW = 0;
    int maxH = 0;
    for (int i = 0; i < PanelCount(); ++i) {
        TFormulPanel* p = FPanels[size_t(i)].get();
        if (QLabel* label = PageLabel(i))
            label->move(x, y - label->height() - 1);
        maxH = std::max(maxH, p->Height());
        maxW = std::max(maxW, p->Width());
        p->SetLeft(x);
        p->SetTop(y);
        // The line is full: go back to its start and step past its largest page, then measure the
        // next line from zero.
        if ((i + 1) % FColCount == 0) {
            if (down) {
                x = x0 - HorzPosition();
                y += maxH + FDistancePanels;
            } else {
                y = FDistancePanels - VertPosition();
                x += maxW + FDistancePanels;
            }
            maxW = maxH = 0;
        } else if (FScale != FitScale) {
            if (down)
                x += p->Width() + FDistanceXPanels;
            else
                y += p->Height() + FDistanceXPanels;
        } else if (down) {
            // Fitted pages stand in equal cells instead of one after the other: a view 800 wide
            // with two columns puts them at 2 and 402.
            x += ClientWidth() / FColCount;
        } else {
            y += ClientHeight() / FColCount;
        }
    }
    // Smaller ranges can pull the scroll position back; scrollContentsBy then moves the pages just
    // placed.
    UpdateScrollRanges();
    viewport()->update();
}

// Finds the percentage at which the page fills its cell along one axis and derives the other axis
// from FScaleHeight. Pages running down are fitted by width: 804 available, one column and 400
// pixels at 100 percent give (804 - 4) * 100 / 400 = 200.
void TFormulScrollBox::FitPanel(TFormulPanel* Panel, int AvailW, int AvailH)
{
    const QSize units = turnedSheetUnits(Panel);
    const std::unique_ptr<TScaler> scaler = CreateDeviceScaler(*viewport(), true, FormulAspectRatio);
    // A window shrunk to nothing still gives every page a small positive scale.
    constexpr double minFit = 1;
    if (FPagesArrange == pa_TopToDown) {
        const int px = units.isEmpty() ? 0 : scaler->UnitsToDevice(units.width(), true, true);
        if (px > 0) {
            const double fit = std::clamp((AvailW / FColCount - 4) * 100.0 / px, minFit, MaxScale);
            Panel->SetScaleXY(fit * FScaleHeight / 100, fit);
            return;
        }
    } else {
        const int py = units.isEmpty() ? 0 : scaler->UnitsToDevice(units.height(), false, true);
        if (py > 0) {
            // Here the height is fitted and the width follows: a fit of 120 with FScaleHeight 80
            // gives 150 across. The limits apply to the height only.
            const double fit = std::clamp((AvailH / FColCount - FDistancePanels - 4) * 100.0 / py, minFit, MaxScale);
            Panel->SetScaleXY(fit, fit * 100 / FScaleHeight);
            return;
        }
    }
    // A page without a sheet ends fit mode.
    Panel->SetScale(100);
    FScale = 100;
    Panel->SetScaleXY(100 * FScaleHeight / 100, 100);
}

void TFormulScrollBox::FitPages(int AvailW, int AvailH)
{
    // Each page is fitted on its own, so pages of different sizes end up with different scales.
    for (const auto& p : FPanels)
        FitPanel(p.get(), AvailW, AvailH);
}

// In viewport pixels; the caller adds VertPosition to get the height of the whole content.
int TFormulScrollBox::ContentBottom() const
{
    int b = 0;
    for (const auto& p : FPanels)
        b = std::max(b, p->Top() + p->Height());
    return b;
}

// Gives every page its scale and lays them out. A Delta other than 0 changes each page from its
// own present scale and leaves FScale as it is; 0 applies FScale, or fits the pages when that is
// FitScale.
void TFormulScrollBox::RescalePanels(double Delta)
{
    // Work in here can resize the view, and resizeEvent would then start another fit inside this
    // one. The catch block below resets the count, or one exception would block all later
    // rescaling.
    if (FRescaling)
        return;
    ++FRescaling;
    TWaitCursor wait;
    try {
        int availW = ClientWidth();
        int availH = ClientHeight();
        if (Delta != 0 && std::isfinite(Delta)) {
            for (const auto& p : FPanels) {
                const double s = clampZoom(p->ScaleX() + Delta);
                p->SetScaleXY(s * FScaleHeight / 100, s);
            }
        } else if (FScale != FitScale) {
            for (const auto& p : FPanels)
                p->SetScaleXY(FScale * FScaleHeight / 100, FScale);
        } else {
            FitPages(availW, availH);
        }
        ArrangePanels();
        // FScale is looked at again because FitPanel sets it to 100 when a page has no sheet.
        if (FScale == FitScale && Delta == 0) {
            // Pages that now need a scroll bar they did not need before are
            // fitted again to the room the bar leaves.
            const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
            if (FPagesArrange == pa_TopToDown && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                !verticalScrollBar()->isVisible() && ContentBottom() + VertPosition() > ClientHeight()) {
                // With a view 800 wide and a bar of 17 the pages are fitted again to 783, so the
                // bar about to appear does not cover them or call for a horizontal one.
                availW -= bar;
                FitPages(availW, availH);
                ArrangePanels();
            } else if (FPagesArrange == pa_LeftToRight && horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                       !horizontalScrollBar()->isVisible()) {
                int right = 0;
                for (const auto& p : FPanels)
                    right = std::max(right, p->Left() + p->Width());
                if (right + HorzPosition() > ClientWidth()) {
                    availH -= bar;
                    FitPages(availW, availH);
                    ArrangePanels();
                }
            }
        }
    } catch (...) {
        --FRescaling;
        throw;
    }
    --FRescaling;
}

void TFormulScrollBox::UpdateScrollRanges()
{
    // Pages that wait to be made keep the place the view was scrolled to.
    if (FUpdatingRanges || FPanelsWanted)
        return;
    // Setting a range can move the scroll value and set off further layout; the flag keeps that
    // from starting a second pass in the middle of this one.
    FUpdatingRanges = true;
    int right = 0;
    int bottom = 0;
    for (const auto& p : FPanels) {
        // Adding the scroll position gives document coordinates, so the result does not depend on
        // where the view stands. Width and Height are one more than the page, hence the - 1: a
        // page at 10 with height 1001 ends at 1010, and a view 600 high gets the range 0 to 410.
        right = std::max(right, p->Left() + HorzPosition() + p->Width() - 1);
        bottom = std::max(bottom, p->Top() + VertPosition() + p->Height() - 1);
    }
    horizontalScrollBar()->setPageStep(std::max(1, ClientWidth()));
    verticalScrollBar()->setPageStep(std::max(1, ClientHeight()));
    horizontalScrollBar()->setSingleStep(kKeyStep);
    verticalScrollBar()->setSingleStep(kKeyStep);
    horizontalScrollBar()->setRange(0, std::max(0, right - ClientWidth()));
    verticalScrollBar()->setRange(0, std::max(0, bottom - ClientHeight()));
    FUpdatingRanges = false;
}

// Undoes GetAnchorPoint at the new scale: units to pixels, then the page's turn, then a scroll
// that brings the point to the view's top edge and left margin. At position 100, with the page's
// top at -90 and the point 250 down the page, the new position is 260. Scrolling vertically first
// does no harm, as it leaves Left unchanged.
void TFormulScrollBox::RestoreAnchor(TFormulPanel* Panel, QPoint P, bool Anchored)
{
    if (!Anchored || !Panel)
        return;
    QPoint q = Panel->GetScaler()->UnitsToDevicePoint(P, true);
    if (Panel->Angle() != 0)
        q = Panel->RotationTransform().map(q);
    SetVertPosition(VertPosition() + Panel->Top() + q.y());
    SetHorzPosition(HorzPosition() + Panel->Left() + q.x() - FLeftMarg);
}

void TFormulScrollBox::SetScale(double Value)
{
    if (std::isnan(Value))
        return;
    // Any negative value means fit; 0 is raised to MinScale.
    Value = Value < 0 ? FitScale : clampZoom(Value);
    // Asking for fit again does go on, so the pages are fitted anew to the present window.
    if (Value == FScale && Value > 0)
        return;
    QPoint p;
    // Must come before FScale changes: the anchor is worked out from the pages' present scale and
    // layout.
    TFormulPanel* anchor = GetAnchorPoint(p);
    FScale = Value;
    RescalePanels(0);
    RestoreAnchor(anchor, p, anchor != nullptr);
}

void TFormulScrollBox::SetScaleHeight(double Value)
{
    // Percent of the horizontal scale; 0 would make fitted widths infinite.
    Value = std::isfinite(Value) ? clampZoom(Value) : 100;
    if (Value == FScaleHeight)
        return;
    QPoint p;
    TFormulPanel* anchor = GetAnchorPoint(p);
    FScaleHeight = Value;
    RescalePanels(0);
    RestoreAnchor(anchor, p, anchor != nullptr);
}

void TFormulScrollBox::ZoomBy(double Delta)
{
    if (Delta == 0 || !std::isfinite(Delta))
        return;
    // The page point at the view's top left stays there, from a fixed scale too.
    QPoint p;
    TFormulPanel* anchor = GetAnchorPoint(p);
    if (FScale == FitScale) {
        // Leaving fit mode starts from the anchor page's own scale: fitted at 137, a Delta of 10
        // gives all pages 147. With no page at the anchor the view stays fitted.
        if (anchor)
            FScale = anchor->ScaleX();
        if (FScale == FitScale)
            return;
    }
    FScale = clampZoom(FScale + Delta);
    RescalePanels(0);
    RestoreAnchor(anchor, p, anchor != nullptr);
}

void TFormulScrollBox::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    // Only fitted pages depend on the window's size. At a fixed scale, or while a rescale is
    // already running, just the scroll ranges follow.
    if (FScale == FitScale && !FRescaling) {
        QPoint p;
        TFormulPanel* anchor = GetAnchorPoint(p);
        RescalePanels(0);
        RestoreAnchor(anchor, p, anchor != nullptr);
    } else {
        UpdateScrollRanges();
    }
    if (OnResize)
        OnResize(this);
}

// --- Scrolling ----------------------------------------------------------------------------

int TFormulScrollBox::HorzPosition() const
{
    return horizontalScrollBar()->value();
}

int TFormulScrollBox::VertPosition() const
{
    return verticalScrollBar()->value();
}

// Callers may pass values out of range, as the scroll bar limits them. The pages move through
// scrollContentsBy, which the scroll bar's change sets off.
void TFormulScrollBox::SetHorzPosition(int Value)
{
    if (Value != HorzPosition())
        horizontalScrollBar()->setValue(Value);
}

void TFormulScrollBox::SetVertPosition(int Value)
{
    if (Value != VertPosition())
        verticalScrollBar()->setValue(Value);
}

void TFormulScrollBox::scrollContentsBy(int DX, int DY)
{
    // DX and DY run against the scroll value: scrolling down by 10 arrives as DY -10. The pages
    // move before the pixels do, so a paint of the uncovered strip finds them in their new places.
    for (const auto& p : FPanels)
        p->MoveBy(DX, DY);
    if (viewport()->isVisible()) {
        // The shown pixels move, with the labels and editors on the pages.
        const QScopedValueRollback scrolling(FScrollingContents, true);
        viewport()->scroll(DX, DY);
    } else {
        // Scrolling the viewport takes its child widgets along; without it the labels have to be
        // moved by hand.
        for (const QPointer<QLabel>& label : std::as_const(FLabels))
            if (label)
                label->move(label->pos() + QPoint(DX, DY));
        viewport()->update();
    }
    if (OnScroll)
        OnScroll(this);
}

void TFormulScrollBox::ScrollToPage(int Page)
{
    for (int i = 0; i < PanelCount(); ++i) {
        TFormulPanel* p = FPanels[size_t(i)].get();
        if (p->ActivePage() != Page)
            continue;
        // Pages of the first line keep the top margin above them, later ones the gap between
        // pages.
        const int dy = i < FColCount ? FTopMarg : FDistancePanels;
        const int dx = FColCount == 1 ? FLeftMarg : 2;
        // Read before scrolling, since SetVertPosition moves the panel and its Top.
        const int top = p->Top();
        const int left = p->Left();
        SetVertPosition(top + VertPosition() - dy);
        SetHorzPosition(left + HorzPosition() - dx);
        return;
    }
}

// P is in the panel's pixels. Mode 0 puts the point in the middle of the view and mode 1 places
// the page as a whole; other values do nothing.
void TFormulScrollBox::ScrollToPoint(TFormulPanel* Panel, QPoint P, int Mode)
{
    if (!Panel)
        return;
    const int top = Panel->Top();
    const int left = Panel->Left();
    if (Mode == 0) {
        SetVertPosition(VertPosition() + top + P.y() - ClientHeight() / 2);
        SetHorzPosition(HorzPosition() + left + P.x() - ClientWidth() / 2);
    } else if (Mode == 1) {
        const int h = Panel->Height();
        const int w = Panel->Width();
        // A page taller than the view is scrolled in proportion: for a point at 1500 of 2000 in a
        // view 500 high, the point lands at 375, three quarters down both. A page that fits is
        // centred whatever the point. The width is treated alike.
        if (h > ClientHeight() && h > 0)
            SetVertPosition(VertPosition() + top + P.y() - int(std::lround(double(ClientHeight()) * P.y() / h)));
        else
            SetVertPosition(VertPosition() + top + h / 2 - ClientHeight() / 2);
        if (w > ClientWidth() && w > 0)
            SetHorzPosition(HorzPosition() + left + P.x() - int(std::lround(double(ClientWidth()) * P.x() / w)));
        else
            SetHorzPosition(HorzPosition() + left + w / 2 - ClientWidth() / 2);
    }
}

// --- Highlighted fields ---------------------------------------------------------------------

void TFormulScrollBox::HighlightField(TFormulField* Field, bool On)
{
    if (!Field)
        return;
    // The list is updated before the page is looked up, so a field without a page still counts as
    // highlighted.
    if (On) {
        if (!FHighlighted.contains(Field))
            FHighlighted.append(Field);
    } else {
        FHighlighted.removeAll(Field);
    }
    const TSourceElement* source = Field->SourceElement();
    TFormulPanel* panel = source ? FindPanelByPage(source->Page) : nullptr;
    if (!panel)
        return;
    for (int i = 0; i < panel->Elements().Count(); ++i) {
        TFormulElement* e = panel->Elements().GetItem(i);
        const TSourceElement* s = e->Source();
        // Elements are matched by symbol and sub-symbol, so several on the page can light up for
        // one field. Other pages are not searched.
        if (!s || s->Symbol != Field->Symbol() || s->SubSymbol != Field->SubSymbol())
            continue;
        const std::uint8_t before = e->HighlightState();
        e->SetHighlightState(On ? 1 : 0);
        // The state is read back, so the event reports only elements whose highlight really
        // changed.
        if (e->HighlightState() != before && OnChangeControlFrame)
            OnChangeControlFrame(this, Field, e);
    }
    panel->InvalidateChangedElements();
}

void TFormulScrollBox::ClearHighlights()
{
    // Works on a copy, as HighlightField removes entries from FHighlighted while the loop runs.
    const QList<TFormulField*> fields = FHighlighted;
    // A field is passed on only while the document still lists it, because HighlightField reads
    // through the pointer.
    for (TFormulField* f : fields)
        if (FFormulData && FFormulData->Fields().Contains(f))
            HighlightField(f, false);
    FHighlighted.clear();
}

bool TFormulScrollBox::IsFieldHighlighted(const TFormulField* Field) const
{
    return FHighlighted.contains(const_cast<TFormulField*>(Field));
}

// --- Painting and input -----------------------------------------------------------------------

void TFormulScrollBox::paintEvent(QPaintEvent* Event)
{
    ensurePanels();
    QPainter painter(viewport());
    const QRegion& exposed = Event->region();
    // Around the pages; a page paints every pixel of its bounds itself.
    QRegion around = exposed;
    for (const auto& p : FPanels)
        around -= p->BoundsRect();
    const QColor color = palette().color(QPalette::Window);
    for (const QRect& r : around)
        painter.fillRect(r, color);
    for (const auto& p : FPanels) {
        const QRect bounds = p->BoundsRect();
        if (!exposed.intersects(bounds))
            continue;
        painter.save();
        painter.translate(bounds.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), bounds.size()));
        // Caught for each page, so one that fails does not keep the others from being painted. The
        // fill below still uses page coordinates, as restore comes after it.
        try {
            p->Paint(painter);
        } catch (const std::exception& e) {
            // A page that cannot be built shows as the area around it.
            painter.fillRect(QRect(QPoint(0, 0), bounds.size()), color);
            if (FormulMessageHandler)
                FormulMessageHandler(QString::fromUtf8(e.what()));
        }
        painter.restore();
    }
    ReleaseFarPageImages();
}

void TFormulScrollBox::ReleaseFarPageImages()
{
    const QRect port = viewport()->rect();
    // One view size is added on every side: for a view of 800 by 600 this spans -800 to 1600
    // across and -600 to 1200 down. Neighbouring pages keep their images for the next scroll, and
    // only those further off give them up.
    const QRect near = port.adjusted(-port.width(), -port.height(), port.width(), port.height());
    for (const auto& p : FPanels)
        if (p->HoldsPageImage() && !near.intersects(p->BoundsRect()))
            p->ReleasePageImage();
}

void TFormulScrollBox::hideEvent(QHideEvent* Event)
{
    // A view out of sight (another document in front) keeps no page image.
    for (const auto& p : FPanels)
        p->ReleasePageImage();
    QAbstractScrollArea::hideEvent(Event);
}

void TFormulScrollBox::mousePressEvent(QMouseEvent* Event)
{
    FMoved = false;
    if (Event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(Event);
        return;
    }
    FDragging = true;
    // Kept for EndDrag, which puts it back after the timer may have changed it.
    FSavedCursor = viewport()->cursor().shape();
    FPressPoint = FLastPoint = Event->globalPosition().toPoint();
    if (!FDragTimer) {
        FDragTimer = new QTimer(this);
        FDragTimer->setInterval(kDragTimerMs);
        FDragTimer->setSingleShot(true);
        connectCommand(FDragTimer, &QTimer::timeout, this, [this] { viewport()->setCursor(Qt::SizeAllCursor); });
    }
    FDragTimer->start();
}

void TFormulScrollBox::mouseMoveEvent(QMouseEvent* Event)
{
    if (!FDragging) {
        TFormulPanel* panel = PanelAtPoint(Event->position().toPoint(), 0, 0);
        viewport()->setCursor(panel ? panel->Cursor : Qt::ArrowCursor);
        QAbstractScrollArea::mouseMoveEvent(Event);
        return;
    }
    const QPoint current = Event->globalPosition().toPoint();
    // The page follows the pointer: moving from 300 to 290 scrolls 10 to the right.
    SetHorzPosition(HorzPosition() + FLastPoint.x() - current.x());
    SetVertPosition(VertPosition() + FLastPoint.y() - current.y());
    if (current != FLastPoint)
        FMoved = true;
    FLastPoint = current;
}

void TFormulScrollBox::EndDrag()
{
    // Stopped first, or a quick click would get the drag cursor after its release.
    if (FDragTimer)
        FDragTimer->stop();
    viewport()->setCursor(FSavedCursor);
    FDragging = false;
    FMoved = false;
}

void TFormulScrollBox::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(Event);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        setFocus(Qt::MouseFocusReason);
    const QPoint d = Event->globalPosition().toPoint() - FPressPoint;
    // Only the distance between press and release counts, so a drag that returns to its start is a
    // click as well.
    FClick = std::abs(d.x()) < kClickDistance && std::abs(d.y()) < kClickDistance;
    EndDrag();
}

void TFormulScrollBox::wheelEvent(QWheelEvent* Event)
{
    // The wheel's angle is used as pixels: a usual notch of 120 scrolls by 120, and turning away
    // from the user goes up.
    SetVertPosition(VertPosition() - Event->angleDelta().y());
    Event->accept();
}

void TFormulScrollBox::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Up) {
        SetVertPosition(VertPosition() - kKeyStep);
        Event->accept();
    } else if (Event->key() == Qt::Key_Down) {
        SetVertPosition(VertPosition() + kKeyStep);
        Event->accept();
    } else {
        // Other keys get the base class's handling.
        QAbstractScrollArea::keyPressEvent(Event);
    }
}
