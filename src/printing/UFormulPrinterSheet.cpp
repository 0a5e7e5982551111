/*
 * Previews and prints a document's pages arranged on printer sheets. FPageSet holds the sheets and
 * page records, and BuildPanels makes a panel for each page. Positions are kept in units in the
 * records; LayOutSheet turns them into widget pixels, and PanelMoved turns a dragged panel's
 * pixels back into units. CalcSheetSize must have set the ratios and the print area before layout
 * or fitting gives useful results. Arrange, move and fit commands may be left as state bits on a
 * sheet, and ApplySheetStates carries them out when the sheet is shown or printed, so PrintSheets
 * works from the same records as the preview.
 */
#include "printing/UFormulPrinterSheet.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "formengine/UFormulData.h"
#include "formengine/ULayers.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORUtils.h"
#include "foundation/controls/UQORForm.h"
#include "platform/Printers.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

// Text that is not a number, and a value that is infinite, zero or negative, all give 100.
double PrinterAspectRatio()
{
    bool ok = false;
    const double v = ApliParams()->GetParam(u"AspectRatioPrinter"_s).toDouble(&ok);
    return ok && std::isfinite(v) && v > 0 ? v : 100;
}

namespace {
// Rounds towards minus infinity, so -0.5 gives -1 where a plain cast would give 0. An infinite
// value or NaN, as from a division by zero, gives 0.
int Floor(double V)
{
    return std::isfinite(V) ? TruncToInt(std::floor(V)) : 0;
}
}

// --- TSheetPagePanel --------------------------------------------------------------------

int TSheetPagePanel::ScaledWidth()
{
    if (!IsBlank())
        return GetScaledPageWidth();
    int w = BlankUnits.width(), h = BlankUnits.height();
    if (Angle() != 0) {
        // The transform itself is not used here; w and h are read after the call.
        QTransform t;
        GetRotationXForm(w, h, t, Angle());
    }
    return Floor(ScaleX() * w / 100);
}

int TSheetPagePanel::ScaledHeight()
{
    if (!IsBlank())
        return GetScaledPageHeight();
    int w = BlankUnits.width(), h = BlankUnits.height();
    if (Angle() != 0) {
        QTransform t;
        GetRotationXForm(w, h, t, Angle());
    }
    return Floor(ScaleY() * h / 100);
}

// --- Creation -----------------------------------------------------------------------------

TFormulPrinterSheet::TFormulPrinterSheet(QWidget* Parent)
    : QWidget(Parent), FDocumentLink(std::make_unique<TDataLink>())
{
    setAutoFillBackground(false);
    // paintEvent fills the whole widget with white, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The panels follow the document link: they are built when it becomes active and freed when it
    // stops being so.
    FDocumentLink->SetOnActivate([this](TDataLink*) { BuildPanels(); });
    FDocumentLink->SetOnDeactivate([this](TDataLink*) { FreePanels(); });
    resize(300, 400);
    // Works out the ratios and the print area for the current printer, with the width of 300
    // leading, so they are set before the first layout.
    UpdateHeight();
}

TFormulPrinterSheet::~TFormulPrinterSheet()
{
    // The panels hold pointers to the layers and correction lines given to them, so they go before
    // any member of the sheet is destroyed.
    FPanels.clear();
    if (FFormulData)
        FFormulData->RemoveDataLink(FDocumentLink.get());
}

TPrinterDevice& TFormulPrinterSheet::Printer() const
{
    return Printers::Current();
}

std::unique_ptr<TScaler> TFormulPrinterSheet::PrinterScaler() const
{
    return CreateDeviceScaler(Printer().Device(), true, PrinterAspectRatio());
}

// Scales from units to pixels of this widget: the printer's scaler with its horizontal and
// vertical factors reduced by the preview ratios. A saved factor of 600 with RatioX 0.25 becomes
// 150. It is made anew on each call, so it follows a change of printer or of widget size.
std::unique_ptr<TScaler> TFormulPrinterSheet::SheetScaler() const
{
    std::unique_ptr<TScaler> s = PrinterScaler();
    s->SaveFactors();
    s->SetFactor(1, TruncToInt(s->SavedFactor(1) * RatioX));
    s->SetFactor(3, TruncToInt(s->SavedFactor(3) * RatioY));
    return s;
}

// Setting a document empties the page list, so the caller has to give the pages again with
// SetPagesText. Null is accepted and leaves the sheet without a document.
void TFormulPrinterSheet::SetFormulData(TFormulData* Value)
{
    if (Value == FFormulData)
        return;
    FPageSet.SetText(QString());
    FreePanels();
    if (FFormulData)
        FFormulData->RemoveDataLink(FDocumentLink.get());
    // Set before the link is added, because BuildPanels, which runs on activation, returns at once
    // without a document.
    FFormulData = Value;
    if (FFormulData)
        FFormulData->AddDataLink(FDocumentLink.get());
}

// --- Simple properties ----------------------------------------------------------------------

void TFormulPrinterSheet::Relayout()
{
    FLayoutPending = true;
    update();
}

void TFormulPrinterSheet::SetDistancePageX(int Value)
{
    if (Value != FDistancePageX) {
        FDistancePageX = Value;
        Relayout();
    }
}

void TFormulPrinterSheet::SetDistancePageY(int Value)
{
    if (Value != FDistancePageY) {
        FDistancePageY = Value;
        Relayout();
    }
}

void TFormulPrinterSheet::SetRows(int Value)
{
    // Zero is taken as one, as a grid needs at least one row.
    Value = Value == 0 ? 1 : Value;
    if (Value != FRows) {
        FRows = Value;
        Relayout();
    }
}

void TFormulPrinterSheet::SetCols(int Value)
{
    Value = Value == 0 ? 1 : Value;
    if (Value != FCols) {
        FCols = Value;
        Relayout();
    }
}

void TFormulPrinterSheet::SetArrangePages(TArrangePages Value)
{
    if (Value != FArrangePages) {
        FArrangePages = Value;
        Relayout();
    }
}

// Sets one scale for the whole set: ApplyScales(false) also writes it over the scales that single
// sheets had of their own.
void TFormulPrinterSheet::SetScale(double Value)
{
    if (Value == FScale)
        return;
    FScale = Value;
    ApplyScales(false);
    LayOutSheet(false, 0);
}

void TFormulPrinterSheet::SetScaleHeight(double Value)
{
    if (Value == FScaleHeight)
        return;
    FScaleHeight = Value;
    ApplyScaleHeight();
    LayOutSheet(false, 0);
}

// --- Page set -------------------------------------------------------------------------------

TLogPagesRec* TFormulPrinterSheet::SheetOf(int SheetNo) const
{
    return FPageSet.FindSheet(SheetNo == 0 ? FCurrentLogPage : SheetNo);
}

TSheetPagePanel* TFormulPrinterSheet::PagePanel(const TPagesRec* P) const
{
    // The cast holds because BuildPanels attaches nothing but TSheetPagePanel objects to the
    // records.
    return P ? static_cast<TSheetPagePanel*>(P->Panel()) : nullptr;
}

bool TFormulPrinterSheet::PanelVisible(const TPagesRec* P) const
{
    const TSheetPagePanel* panel = PagePanel(P);
    return panel && panel->Visible;
}

void TFormulPrinterSheet::GetPagesText(QString& Text) const
{
    FPageSet.GetText(Text);
}

QString TFormulPrinterSheet::GetPagesText() const
{
    return FPageSet.GetText();
}

// Lists page numbers, not record ids, in the order of the sheet; a blank page appears as 0, so a
// sheet may read "3,0,4".
void TFormulPrinterSheet::GetSheetPagesText(const TLogPagesRec* Sheet, QString& Text) const
{
    Text.clear();
    if (!Sheet)
        return;
    QStringList numbers;
    for (int id : Sheet->PageIds)
        if (const TPagesRec* p = FPageSet.Pages().FindPage(id))
            numbers << QString::number(p->PageNo);
    Text = numbers.join(u',');
}

bool TFormulPrinterSheet::SheetHasPage(int Id, int SheetNo) const
{
    const TLogPagesRec* sheet = FPageSet.FindSheet(SheetNo);
    return sheet && sheet->PageIds.contains(Id);
}

// Returns a record id, not a page number, and 0 when nothing is selected. The single page of a
// sheet counts as selected without being marked; among several, the last marked one is returned.
int TFormulPrinterSheet::GetSelectedPage()
{
    const TLogPagesRec* sheet = SheetOf(0);
    if (!sheet || FCurrentLogPage == 0)
        return 0;
    if (sheet->PageIds.size() == 1)
        return sheet->PageIds.first();
    int found = 0;
    for (int id : sheet->PageIds) {
        const TPagesRec* p = FPageSet.Pages().FindPage(id);
        if (p && p->Panel() && p->Panel()->Selected())
            found = id;
    }
    return found;
}

// Replaces the page list and rebuilds the panels. With FKeepLayout, scales and positions are
// copied first and given back to the new sheets that hold the same pages in the same order. Empty
// text with a document stands for all its pages, so a document of three pages gives "1,2,3".
void TFormulPrinterSheet::SetPagesText(const QString& AText)
{
    QString Text = AText;
    // The layout of sheets that keep their pages survives the change.
    struct TKeptPage {
        bool Exists = false;
        int PageNo = 0;
        double Angle = 0;
        int X = 0, Y = 0, Left = 0, Top = 0, BaseX = 0, BaseY = 0;
    };
    struct TKeptSheet {
        double Scale = 100;
        double ScaleHeight = 100;
        QList<TKeptPage> Pages;
    };
    QList<TKeptSheet> backup;
    // The copy has to be made before FreePanels, which resets the position in every record.
    if (FKeepLayout) {
        for (int i = 0; i < FPageSet.Count(); ++i) {
            const TLogPagesRec* s = FPageSet.GetSheet(i);
            TKeptSheet k;
            k.Scale = s->Scale;
            k.ScaleHeight = s->ScaleHeight;
            for (int id : s->PageIds) {
                TKeptPage kp;
                if (const TPagesRec* p = FPageSet.Pages().FindPage(id)) {
                    kp = {true, p->PageNo, p->Angle, p->X, p->Y, p->Left, p->Top, p->BaseX, p->BaseY};
                }
                k.Pages << kp;
            }
            backup << k;
        }
    }

    FreePanels();
    if (Text.isEmpty() && FFormulData) {
        QStringList pages;
        for (int i = 1; i <= FFormulData->GetPageCount(); ++i)
            pages << QString::number(i);
        Text = pages.join(u',');
    }
    FPageSet.Clear();
    FPageSet.SetText(Text);
    if (FFormulData)
        BuildPanels();

    if (FKeepLayout) {
        for (int i = 0; i < FPageSet.Count(); ++i) {
            TLogPagesRec* n = FPageSet.GetSheet(i);
            if (n->PageIds.isEmpty())
                continue;
            for (const TKeptSheet& o : backup) {
                if (o.Pages.size() != n->PageIds.size())
                    continue;
                // Pages are compared by number, because the ids belong to records that Clear has
                // dropped. An old sheet with pages 2 and 3 matches a new one with 2 and 3, but not
                // one with 3 and 2 or with 2 alone.
                bool same = true;
                for (int j = 0; j < o.Pages.size() && same; ++j) {
                    const TPagesRec* p = FPageSet.Pages().FindPage(n->PageIds[j]);
                    same = p && o.Pages[j].Exists && o.Pages[j].PageNo == p->PageNo;
                }
                if (!same)
                    continue;
                // Must come after BuildPanels, which ends by writing the common scales into all
                // sheets.
                n->Scale = o.Scale;
                n->ScaleHeight = o.ScaleHeight;
                for (int j = 0; j < o.Pages.size(); ++j) {
                    // Not null here, since the comparison above has found a record for every page
                    // of the sheet.
                    TPagesRec* p = FPageSet.Pages().FindPage(n->PageIds[j]);
                    const TKeptPage& kp = o.Pages[j];
                    p->SetAngle(kp.Angle);
                    p->X = kp.X;
                    p->Y = kp.Y;
                    p->Left = kp.Left;
                    p->Top = kp.Top;
                    p->BaseX = kp.BaseX;
                    p->BaseY = kp.BaseY;
                    // Keeps LayOutSheet from arranging the page again and losing the position just
                    // restored.
                    p->Placed = true;
                }
                // The first match is taken, and a kept sheet may serve more than one new sheet.
                break;
            }
        }
        // The scales were put back in the sheets only; this passes them on to the panels.
        ApplyScales(true);
    }
    if (OnSetPages)
        OnSetPages(this);
}

// Makes a new panel for each page record and leaves all of them hidden until SetCurrentLogPage
// shows a sheet. All sheets end with the common FScale and FScaleHeight, so scales of their own
// have to be restored afterwards, as SetPagesText does.
void TFormulPrinterSheet::BuildPanels()
{
    if (FBuilding || !FFormulData)
        return;
    TWaitCursor wait;
    FreePanels();
    // Has to follow FreePanels, which clears this flag. While it is set, an activation of the link
    // that arrives during the build returns at once.
    FBuilding = true;
    FLayoutPending = false;
    const std::unique_ptr<TScaler> S = SheetScaler();
    const int pageCount = FFormulData->GetPageCount();
    for (int i = 0; i < FPageSet.Count(); ++i) {
        TLogPagesRec* sheet = FPageSet.GetSheet(i);
        for (int id : sheet->PageIds) {
            TPagesRec* P = FPageSet.Pages().FindPage(id);
            if (!P)
                continue;
            // A page the document does not have becomes page 0, a blank one, and keeps its place
            // on the sheet.
            if (P->PageNo > pageCount)
                P->PageNo = 0;
            auto panel = std::make_unique<TSheetPagePanel>();
            panel->BevelOuter = TPanelBevel::bvNone;
            panel->SetPositionOffset(0);
            panel->Visible = false;
            panel->DoubleBuffered = true;
            panel->MovedPanel = true;
            panel->SetScaler(S.get());
            panel->SetFormulData(FFormulData);
            panel->SetActivePage(P->PageNo);
            panel->SetAngle(P->Angle);
            TSheetPagePanel* raw = panel.get();
            panel->OnMove = [this](TFormulPanel* Sender) { PanelMoved(Sender); };
            panel->OnInvalidate = [this] { update(); };
            // The record gets its panel before the scale is set, so that PanelMoved can already
            // find the record by its panel.
            P->SetPanel(raw);
            // The vertical percent comes first, and ScaleHeight is a percent of Scale: Scale 80
            // with ScaleHeight 50 gives 40 vertically and 80 horizontally.
            panel->SetScaleXY(sheet->Scale * sheet->ScaleHeight / 100, sheet->Scale);
            panel->OnSelected = [this](TFormulPanel* Sender) { PanelSelected(Sender); };
            FPanels.push_back(std::move(panel));
        }
        // Blank pages take the size of the sheet's first real page.
        QSize blank(0, 0);
        for (int id : sheet->PageIds) {
            TSheetPagePanel* panel = PagePanel(FPageSet.Pages().FindPage(id));
            if (panel && panel->ActivePage() != 0 && panel->GetSheet()) {
                const TSourceSheet* src = panel->GetSheet();
                // The edges of the source sheet are inclusive, hence the added 1: from 0 to 1999
                // is 2000 units. On a sheet with no real page the size stays 0 by 0.
                blank = QSize(src->X2 - src->X1 + 1, src->Y2 - src->Y1 + 1);
                break;
            }
        }
        for (int id : sheet->PageIds) {
            TSheetPagePanel* panel = PagePanel(FPageSet.Pages().FindPage(id));
            if (panel && panel->IsBlank()) {
                panel->BlankUnits = blank;
                panel->SetColor(Qt::white);
            }
        }
    }
    ApplyScales(false);
    ApplyScaleHeight();
    FBuilding = false;
}

// Positions in the page records are reset along with the panels, so whoever wants to keep them
// must copy them first.
void TFormulPrinterSheet::FreePanels()
{
    // Dropped before the panels are destroyed, so that later mouse events do not reach a panel
    // that is gone.
    FDragPanel.clear();
    FPanels.clear();
    for (int i = 0; i < FPageSet.Pages().Count(); ++i)
        FPageSet.Pages().GetPage(i)->ResetPosition();
    FBuilding = false;
    update();
}

// Shows one sheet and hides the pages of the others. A number equal to the current one does
// nothing, while 0 is only stored; setting 0 first therefore lets the same sheet be shown afresh
// after a rebuild.
void TFormulPrinterSheet::SetCurrentLogPage(int Value)
{
    if (Value == FCurrentLogPage)
        return;
    FCurrentLogPage = Value;
    if (Value == 0)
        return;
    // Callers keep the number within the sheets; one outside shows nothing.
    if (Value < 1 || Value > FPageSet.Count()) {
        for (auto& p : FPanels)
            p->Visible = false;
        update();
        return;
    }
    TLogPagesRec* sheet = FPageSet.GetSheet(Value - 1);
    for (int i = 0; i < FPageSet.Pages().Count(); ++i) {
        TPagesRec* P = FPageSet.Pages().GetPage(i);
        TSheetPagePanel* panel = PagePanel(P);
        if (!panel)
            continue;
        panel->Visible = sheet->PageIds.contains(P->Id);
        if (panel->Visible) {
            // Pages can be selected by the panel itself only where there is a choice; a single
            // page counts as selected anyway, see GetSelectedPage.
            panel->AutoSelected = sheet->PageIds.size() > 1;
            panel->BuildPage();
        }
    }
    // Commands left on the sheet by MarkAllSheets are carried out now, when its panels are shown.
    ApplySheetStates(sheet);
    RefreshSheet(0);
    update();
    if (OnPageChange)
        OnPageChange(this);
}

// --- Scales ---------------------------------------------------------------------------------

double TFormulPrinterSheet::GetSheetScale(int SheetNo) const
{
    const TLogPagesRec* s = FPageSet.FindSheet(SheetNo);
    return s ? s->Scale : 0;
}

double TFormulPrinterSheet::GetSheetScaleHeight(int SheetNo) const
{
    const TLogPagesRec* s = FPageSet.FindSheet(SheetNo);
    return s ? s->ScaleHeight : 0;
}

// Changes the scale of the panels but not the positions of the pages; a caller that wants the gaps
// to shrink or grow as well follows with ScalePagePositions.
void TFormulPrinterSheet::SetSheetScale(int SheetNo, double Percent)
{
    TLogPagesRec* s = FPageSet.FindSheet(SheetNo);
    if (!s || s->Scale == Percent)
        return;
    s->Scale = Percent;
    SetSheetPanelScales(s->PageIds, false, s->Scale, s->ScaleHeight);
    LayOutSheet(false, 0);
}

void TFormulPrinterSheet::SetSheetScaleHeight(int SheetNo, double Percent)
{
    TLogPagesRec* s = FPageSet.FindSheet(SheetNo);
    if (!s || s->ScaleHeight == Percent)
        return;
    s->ScaleHeight = Percent;
    SetSheetPanelScales(s->PageIds, false, s->Scale, s->ScaleHeight);
    LayOutSheet(false, 0);
}

// Reckons from the base position, the one at 100 percent, so that repeated scaling does not add up
// rounding losses. With base 300 and 200, Scale 50 and HeightPercent 80, X is 150 and Y is 200 *
// 50 * 80 / 10000 = 80.
void TFormulPrinterSheet::ScalePagePosition(TPagesRec* P, double Scale, double HeightPercent)
{
    if (!P)
        return;
    P->X = Floor(P->BaseX * Scale / 100);
    P->Y = Floor(P->BaseY * Scale * HeightPercent / 10000);
}

void TFormulPrinterSheet::ScalePagePositions(const QList<int>& PageIds, double Scale, double HeightPercent)
{
    for (int id : PageIds)
        ScalePagePosition(FPageSet.Pages().FindPage(id), Scale, HeightPercent);
}

void TFormulPrinterSheet::SetSheetPanelScales(const QList<int>& PageIds, bool ScalePositions, double Scale,
                                              double HeightPercent)
{
    for (int id : PageIds) {
        TPagesRec* P = FPageSet.Pages().FindPage(id);
        TSheetPagePanel* panel = PagePanel(P);
        if (!panel)
            continue;
        if (ScalePositions)
            ScalePagePosition(P, Scale, HeightPercent);
        panel->SetScaleXY(HeightPercent * Scale / 100, Scale);
        LayOutSheet(false, 0);
    }
}

// PerSheet gives the panels the scale their own sheet holds; otherwise FScale goes to all panels
// and is stored in all sheets.
void TFormulPrinterSheet::ApplyScales(bool PerSheet)
{
    if (PerSheet) {
        for (int i = 0; i < FPageSet.Count(); ++i) {
            const TLogPagesRec* s = FPageSet.GetSheet(i);
            SetSheetPanelScales(s->PageIds, false, s->Scale, s->ScaleHeight);
        }
        LayOutSheet(false, 0);
        return;
    }
    for (auto& p : FPanels)
        p->SetScale(FScale);
    LayOutSheet(false, 0);
    for (int i = 0; i < FPageSet.Count(); ++i)
        FPageSet.GetSheet(i)->Scale = FScale;
}

void TFormulPrinterSheet::ApplyScaleHeight()
{
    for (auto& p : FPanels) {
        // The height percent works on top of the common scale: FScale 50 and FScaleHeight 120 give
        // a vertical scale of 60.
        p->SetScaleY(FScale * FScaleHeight / 100);
        LayOutSheet(false, 0);
    }
    for (int i = 0; i < FPageSet.Count(); ++i)
        FPageSet.GetSheet(i)->ScaleHeight = FScaleHeight;
}

// --- Layout ---------------------------------------------------------------------------------

void TFormulPrinterSheet::LayOutSheet(bool Force, int SheetNo)
{
    if (FPageSet.Pages().Count() == 0)
        return;
    if (SheetNo == 0)
        SheetNo = FCurrentLogPage;
    if (SheetNo == 0)
        return;
    TLogPagesRec* sheet = FPageSet.FindSheet(SheetNo);
    if (!sheet)
        return;
    FLayoutPending = false;
    const std::unique_ptr<TScaler> S = SheetScaler();
    int row = 1, col = 1, addX = 0, addY = 0, cursorX = 0, cursorY = 0, count = 0;
    bool automatic = false;
    for (int id : sheet->PageIds) {
        TPagesRec* P = FPageSet.Pages().FindPage(id);
        TSheetPagePanel* panel = PagePanel(P);
        if (!panel)
            continue;
        int left = 0, top = 0;
        if (!P->Placed || Force) {
            // The cursor holds the start margin and the gaps between pages, while addX and addY
            // hold the page sizes; a position is the sum of both.
            if (count == 0) {
                cursorX = StartX;
                cursorY = StartY;
            }
            automatic = true;
            left = S->UnitsToDevice(cursorX, true, true) + S->UnitsToDevice(addX, true, true);
            top = S->UnitsToDevice(cursorY, false, true) + S->UnitsToDevice(addY, false, true);
            P->X = cursorX + addX;
            P->Y = cursorY + addY;
            // An arranged position also becomes the base. A forced layout therefore belongs at 100
            // percent, as the two Arrange methods do it, or scaled sizes would be taken for full
            // ones.
            P->BaseX = P->X;
            P->BaseY = P->Y;
        } else {
            // A page with a position of its own moves the cursor there, so a page arranged after
            // it is reckoned from that point.
            cursorX = P->X;
            cursorY = P->Y;
            left = S->UnitsToDevice(P->X, true, true);
            top = S->UnitsToDevice(P->Y, false, true);
        }
        if (panel->Left() != left)
            panel->SetLeft(left);
        if (panel->Top() != top)
            panel->SetTop(top);
        panel->SetAngle(P->Angle);
        P->Left = panel->Left();
        P->Top = panel->Top();
        P->Placed = true;
        NextPagePosition(panel->ScaledWidth(), panel->ScaledHeight(), row, col, cursorX, cursorY, addX, addY);
        ++count;
    }
    // Pages with panels are all marked Placed by now, so an unforced layout started from these two
    // moves arranges nothing and does not come back here.
    if (automatic) {
        MoveToLeftMargin(SheetNo);
        MoveToTopMargin(SheetNo);
    }
    update();
}

// Moves the cursor on by one page. With left to right order, a start of 100, a gap of 50 and pages
// 1000 wide, the second page stands at 150 + 1000 = 1150; when FCols is 2, the third goes back to
// 100 and one page height down. The result tells whether the place is still inside the grid;
// LayOutSheet does not use it and goes on placing.
bool TFormulPrinterSheet::NextPagePosition(int Width, int Height, int& Row, int& Col, int& CursorX, int& CursorY,
                                           int& AddX, int& AddY)
{
    auto stepRight = [&] {
        CursorX += FDistancePageX;
        AddX += Width;
        ++Col;
    };
    auto stepDown = [&] {
        CursorY += FDistancePageY;
        AddY += Height;
        ++Row;
    };
    if (FArrangePages == ap_LeftToRight) {
        if (Col < FCols) {
            stepRight();
        } else {
            stepDown();
            Col = 1;
            CursorX = StartX;
            AddX = 0;
        }
    } else {
        if (Row < FRows) {
            stepDown();
        } else {
            stepRight();
            Row = 1;
            CursorY = StartY;
            AddY = 0;
        }
    }
    return Row <= FRows && Col <= FCols;
}

// Gives the rectangle around all pages of the sheet, in units at their present scale. Its right
// and bottom are position plus size: pages at 0 and 1100, each 1000 wide, give left 0 and right
// 2100. Without any panel it returns false and leaves R as it was.
bool TFormulPrinterSheet::GetSheetBounds(const TLogPagesRec* Sheet, QRect& R)
{
    if (!Sheet)
        return false;
    bool any = false;
    int l = 0, t = 0, r = 0, b = 0;
    for (int id : Sheet->PageIds) {
        TPagesRec* P = FPageSet.Pages().FindPage(id);
        TSheetPagePanel* panel = PagePanel(P);
        if (!panel)
            continue;
        const int pr = P->X + panel->ScaledWidth();
        const int pb = P->Y + panel->ScaledHeight();
        if (!any) {
            l = P->X, t = P->Y, r = pr, b = pb;
            any = true;
        } else {
            l = std::min(l, P->X);
            t = std::min(t, P->Y);
            r = std::max(r, pr);
            b = std::max(b, pb);
        }
    }
    if (any)
        R = QRect(QPoint(l, t), QPoint(r, b));
    return any;
}

// Moves the pages as one block to the left or top edge of the print area, so the gaps between them
// stay. With the area's left at 50 and the block's at 120, each X drops by 70. The base positions
// are not changed, so a later ScalePagePositions undoes the shift and it has to be made again.
void TFormulPrinterSheet::ShiftPages(TLogPagesRec* Sheet, bool Horizontal, bool Vertical)
{
    QRect B;
    if (!GetSheetBounds(Sheet, B))
        return;
    const double inv = PrinterScaler()->InvAspectFactor();
    for (int id : Sheet->PageIds) {
        TPagesRec* P = FPageSet.Pages().FindPage(id);
        if (!P)
            continue;
        if (Horizontal)
            P->X += UnitPrintArea.left() - B.left();
        // The print area is in units corrected for the aspect and page positions are not, so its
        // top is converted before the two are compared.
        if (Vertical)
            P->Y -= RoundToInt(B.top() - UnitPrintArea.top() * inv);
        P->Placed = true;
    }
}

// Scales the sheet so that its block of pages is as wide as the print area. It is first brought
// back to 100 percent, so the measure does not depend on the earlier scale; a block 3800 wide on
// an area of 1900 then gets 50.
void TFormulPrinterSheet::FitWidth(int SheetNo)
{
    TLogPagesRec* s = SheetOf(SheetNo);
    if (!s)
        return;
    // SheetNo may be 0 for the current sheet, so the calls below use the sheet's real number.
    const int n = s->Number;
    SetSheetScaleHeight(n, 100);
    SetSheetScale(n, 100);
    ScalePagePositions(s->PageIds, 100, 100);
    RefreshSheet(n);
    QRect B;
    if (!GetSheetBounds(s, B))
        return;
    SetSheetScale(n, double(UnitPrintArea.right() - UnitPrintArea.left()) / (B.right() - B.left() + 1) * 100);
    ScalePagePositions(s->PageIds, s->Scale, 100);
    RefreshSheet(n);
    // Comes after the scaling, which has put the pages back to positions reckoned from their base.
    ShiftPages(s, true, false);
    RefreshSheet(n);
    s->ClearState(ssFitWidth);
}

void TFormulPrinterSheet::FitHeight(int SheetNo)
{
    TLogPagesRec* s = SheetOf(SheetNo);
    if (!s)
        return;
    const int n = s->Number;
    SetSheetScaleHeight(n, 100);
    SetSheetScale(n, 100);
    ScalePagePositions(s->PageIds, 100, 100);
    RefreshSheet(n);
    QRect B;
    if (!GetSheetBounds(s, B))
        return;
    // The height is multiplied by the aspect factor to be comparable with the print area: 2000
    // units at a factor of 1.5 count as 3000, and an area 1500 high then gives a scale of 50.
    const int hB = RoundToInt((B.bottom() - B.top() + 1) * PrinterScaler()->AspectFactor());
    SetSheetScale(n, double(UnitPrintArea.bottom() - UnitPrintArea.top()) / hB * 100);
    ScalePagePositions(s->PageIds, s->Scale, 100);
    RefreshSheet(n);
    ShiftPages(s, false, true);
    RefreshSheet(n);
    s->ClearState(ssFitHeight);
}

// Fills the print area in both directions, so the pages may be stretched. The width sets Scale,
// then what is left of the height sets ScaleHeight, a percent of that scale. If the width gives 50
// and the block is then 1000 high on an area of 1500, ScaleHeight is 150 and the vertical scale
// 75.
void TFormulPrinterSheet::FitPage(int SheetNo)
{
    TLogPagesRec* s = SheetOf(SheetNo);
    if (!s)
        return;
    const int n = s->Number;
    SetSheetScaleHeight(n, 100);
    SetSheetScale(n, 100);
    ScalePagePositions(s->PageIds, 100, 100);
    RefreshSheet(n);
    QRect B;
    if (!GetSheetBounds(s, B))
        return;
    SetSheetScale(n, double(UnitPrintArea.right() - UnitPrintArea.left()) / (B.right() - B.left() + 1) * 100);
    ScalePagePositions(s->PageIds, s->Scale, s->ScaleHeight);
    RefreshSheet(n);
    // Measured again because the width scale has changed the height as well. The result needs no
    // check, as the same pages have just been measured.
    GetSheetBounds(s, B);
    const int hB = RoundToInt((B.bottom() - B.top() + 1) * PrinterScaler()->AspectFactor());
    SetSheetScaleHeight(n, double(UnitPrintArea.bottom() - UnitPrintArea.top()) / hB * 100);
    ScalePagePositions(s->PageIds, s->Scale, s->ScaleHeight);
    RefreshSheet(n);
    ShiftPages(s, true, true);
    RefreshSheet(n);
    s->ClearState(ssFitPage);
}

void TFormulPrinterSheet::FitPageProportional(int SheetNo)
{
    TLogPagesRec* s = SheetOf(SheetNo);
    if (!s)
        return;
    const int n = s->Number;
    SetSheetScaleHeight(n, 100);
    SetSheetScale(n, 100);
    ScalePagePositions(s->PageIds, 100, 100);
    RefreshSheet(n);
    QRect B;
    if (!GetSheetBounds(s, B))
        return;
    const int w = B.right() - B.left() + 1;
    const int hB = RoundToInt((B.bottom() - B.top() + 1) * PrinterScaler()->AspectFactor());
    const double rw = double(UnitPrintArea.right() - UnitPrintArea.left()) / w;
    const double rh = double(UnitPrintArea.bottom() - UnitPrintArea.top()) / hB;
    // The smaller ratio wins, so that the block fits both ways without being stretched: 0.5 for
    // the width and 0.8 for the height give a scale of 50.
    SetSheetScale(n, rh >= rw ? rw * 100 : rh * 100);
    ScalePagePositions(s->PageIds, s->Scale, 100);
    RefreshSheet(n);
    ShiftPages(s, true, true);
    RefreshSheet(n);
    s->ClearState(ssFitProportional);
}

// Arranges the pages again at 100 percent, so that LayOutSheet stores full-size base positions,
// then puts the sheet's own scales back and scales the positions from that base. Positions set by
// hand are lost.
void TFormulPrinterSheet::ArrangeLeftToRight(int SheetNo)
{
    TLogPagesRec* s = SheetOf(SheetNo);
    if (!s)
        return;
    const int n = s->Number;
    const double scale = GetSheetScale(n);
    const double height = GetSheetScaleHeight(n);
    SetSheetScale(n, 100);
    SetSheetScaleHeight(n, 100);
    // This order holds for the whole preview, not for this sheet alone, and is used by later
    // layouts too.
    SetArrangePages(ap_LeftToRight);
    LayOutSheet(true, n);
    SetSheetScale(n, scale);
    SetSheetScaleHeight(n, height);
    ScalePagePositions(s->PageIds, scale, height);
    RefreshSheet(n);
    // Both bits go, since the arrangement just made replaces either request.
    s->ClearState(ssArrangeLeftToRight);
    s->ClearState(ssArrangeTopToBottom);
}

// Works as ArrangeLeftToRight does, but fills the columns first.
void TFormulPrinterSheet::ArrangeTopToBottom(int SheetNo)
{
    TLogPagesRec* s = SheetOf(SheetNo);
    if (!s)
        return;
    const int n = s->Number;
    const double scale = GetSheetScale(n);
    const double height = GetSheetScaleHeight(n);
    SetSheetScale(n, 100);
    SetSheetScaleHeight(n, 100);
    SetArrangePages(ap_TopToBottom);
    LayOutSheet(true, n);
    SetSheetScale(n, scale);
    SetSheetScaleHeight(n, height);
    ScalePagePositions(s->PageIds, scale, height);
    RefreshSheet(n);
    s->ClearState(ssArrangeLeftToRight);
    s->ClearState(ssArrangeTopToBottom);
}

void TFormulPrinterSheet::MoveToLeftMargin(int SheetNo)
{
    TLogPagesRec* s = SheetOf(SheetNo);
    if (!s)
        return;
    ShiftPages(s, true, false);
    RefreshSheet(s->Number);
    s->ClearState(ssMoveLeft);
}

// Has a loop of its own because ShiftPages aligns to the left and top edges only.
void TFormulPrinterSheet::MoveToRightMargin(int SheetNo)
{
    TLogPagesRec* s = SheetOf(SheetNo);
    if (!s)
        return;
    QRect B;
    if (GetSheetBounds(s, B)) {
        for (int id : s->PageIds)
            if (TPagesRec* P = FPageSet.Pages().FindPage(id)) {
                P->X += UnitPrintArea.right() - B.right();
                P->Placed = true;
            }
    }
    RefreshSheet(s->Number);
    s->ClearState(ssMoveRight);
}

void TFormulPrinterSheet::MoveToTopMargin(int SheetNo)
{
    TLogPagesRec* s = SheetOf(SheetNo);
    if (!s)
        return;
    ShiftPages(s, false, true);
    RefreshSheet(s->Number);
    s->ClearState(ssMoveTop);
}

// Only marks the sheets. The work is done by ApplySheetStates when a sheet is shown or printed, so
// a long set costs nothing now.
void TFormulPrinterSheet::MarkAllSheets(int Bit)
{
    for (int i = 0; i < FPageSet.Count(); ++i)
        FPageSet.GetSheet(i)->SetState(Bit);
}

// Carries out the commands waiting on a sheet. The arrangement comes first because it sets the
// positions anew, then the moves, and the fits last because they measure the finished block. Each
// method clears its own bit when done, so a second call does not repeat the work. Of two opposite
// requests, left to right goes before top to bottom, and left before right.
void TFormulPrinterSheet::ApplySheetStates(TLogPagesRec* Sheet)
{
    if (!Sheet)
        return;
    const int n = Sheet->Number;
    if (Sheet->HasState(ssArrangeLeftToRight))
        ArrangeLeftToRight(n);
    else if (Sheet->HasState(ssArrangeTopToBottom))
        ArrangeTopToBottom(n);
    if (Sheet->HasState(ssMoveTop))
        MoveToTopMargin(n);
    if (Sheet->HasState(ssMoveLeft))
        MoveToLeftMargin(n);
    else if (Sheet->HasState(ssMoveRight))
        MoveToRightMargin(n);
    if (Sheet->HasState(ssFitWidth)) {
        RefreshSheet(n);
        FitWidth(n);
    }
    if (Sheet->HasState(ssFitHeight)) {
        RefreshSheet(n);
        FitHeight(n);
    }
    if (Sheet->HasState(ssFitPage)) {
        RefreshSheet(n);
        FitPage(n);
    }
    if (Sheet->HasState(ssFitProportional)) {
        RefreshSheet(n);
        FitPageProportional(n);
    }
}

// Pos is in units, as in the page record; the panel and the record's Left and Top get the pixels
// worked out from it.
void TFormulPrinterSheet::MovePage(TPagesRec* P, QPoint Pos)
{
    if (!P)
        return;
    QPoint px = Pos;
    SheetScaler()->UnitsToDevicePoint(px, true);
    P->Left = px.x();
    P->Top = px.y();
    if (TSheetPagePanel* panel = PagePanel(P)) {
        panel->SetLeft(px.x());
        panel->SetTop(px.y());
    }
    // Written after the panel has been moved, so that Pos itself stands and not a value rounded
    // through pixels by PanelMoved.
    P->X = P->BaseX = Pos.x();
    P->Y = P->BaseY = Pos.y();
    P->Placed = true;
    update();
}

// The reverse of LayOutSheet: takes the pixel position of a panel the user has moved and stores it
// in units, so that the layout and the print follow it.
void TFormulPrinterSheet::PanelMoved(TFormulPanel* Panel)
{
    const std::unique_ptr<TScaler> S = SheetScaler();
    for (int i = 0; i < FPageSet.Pages().Count(); ++i) {
        TPagesRec* P = FPageSet.Pages().GetPage(i);
        if (P->Panel() != Panel || !Panel)
            continue;
        P->Left = Panel->Left();
        P->Top = Panel->Top();
        P->X = S->DeviceToUnits(P->Left, true, false);
        P->Y = RoundToInt(S->DeviceToUnits(P->Top, false, false) * S->InvAspectFactor());
    }
    for (int i = 0; i < FPageSet.Pages().Count(); ++i) {
        TPagesRec* P = FPageSet.Pages().GetPage(i);
        TFormulPanel* panel = P->Panel();
        // A scale of zero would divide by zero below, so such a page keeps its old base.
        if (!panel || panel->ScaleX() == 0 || panel->ScaleY() == 0)
            continue;
        // Multiplied first: at full size the base is the position itself, not a unit below.
        P->BaseX = Floor(P->X * 100.0 / panel->ScaleX());
        P->BaseY = Floor(P->Y * 100.0 / panel->ScaleY());
    }
    update();
    if (OnMovePanel)
        OnMovePanel(this, Panel);
}

// Keeps one page selected at a time. If deselecting the others calls this method again, the panel
// is then not selected and the loop is skipped, so the calls end there.
void TFormulPrinterSheet::PanelSelected(TFormulPanel* Panel)
{
    if (Panel && Panel->Selected())
        for (auto& p : FPanels)
            if (p.get() != Panel && p->Selected())
                p->SetSelected(false);
    update();
    if (OnSelectedPanel)
        OnSelectedPanel(this, Panel);
}

void TFormulPrinterSheet::DeselectAllPages()
{
    for (int i = 0; i < FPageSet.Pages().Count(); ++i)
        FPageSet.Pages().GetPage(i)->SetSelected(false);
}

// Turns all pages or the marked ones, which a SheetNo other than 0 limits to that sheet. The angle
// is absolute, so setting it twice on the same page does no harm.
void TFormulPrinterSheet::SetPageAngle(bool AllPages, int SheetNo, double Angle)
{
    for (int i = 0; i < FPageSet.Pages().Count(); ++i) {
        TPagesRec* P = FPageSet.Pages().GetPage(i);
        if (AllPages || (P->GetSelected() && (SheetNo == 0 || SheetHasPage(P->Id, SheetNo))))
            P->SetAngle(Angle);
    }
    // Covers the single page of the current sheet, which counts as selected without a mark.
    if (TPagesRec* P = FPageSet.Pages().FindPage(GetSelectedPage()))
        P->SetAngle(Angle);
    update();
}

void TFormulPrinterSheet::RotatePagesBy(bool AllPages, int SheetNo, double Delta)
{
    for (int i = 0; i < FPageSet.Pages().Count(); ++i) {
        TPagesRec* P = FPageSet.Pages().GetPage(i);
        if (AllPages || (P->GetSelected() && (SheetNo == 0 || SheetHasPage(P->Id, SheetNo))))
            P->SetAngle(RoundToInt(RoundToInt(Delta) + P->Angle));
    }
    // Unlike SetPageAngle, this adds to the angle, so a page the loop has already turned must be
    // left out: with a Delta of 90, a page at 0 would otherwise end at 180.
    if (!AllPages)
        if (TPagesRec* P = FPageSet.Pages().FindPage(GetSelectedPage()); P && !P->GetSelected())
            P->SetAngle(RoundToInt(RoundToInt(Delta) + P->Angle));
    update();
}

void TFormulPrinterSheet::RescalePages()
{
    for (auto& p : FPanels)
        p->ResetScaler();
    // Forced, so positions set by hand on the current sheet give way to a new arrangement.
    LayOutSheet(true, 0);
}

// --- Layers and corrections ---------------------------------------------------------------------

int TFormulPrinterSheet::AddActiveLayer(int N)
{
    if (!FActiveLayers)
        FActiveLayers = std::make_unique<TActiveLayers>();
    FActiveLayers->Add(N);
    int i = -1;
    FActiveLayers->Find(N, i);
    return i;
}

void TFormulPrinterSheet::RemoveActiveLayer(int N)
{
    if (FActiveLayers)
        FActiveLayers->RemoveLayer(N);
}

void TFormulPrinterSheet::ApplyActiveLayers()
{
    // The panels get a pointer to the sheet's own object, or null when no layer was ever added.
    // BuildPanels does not pass it on, so this has to be called again after a rebuild.
    for (auto& p : FPanels)
        p->SetActiveLayers(FActiveLayers.get());
    update();
}

void TFormulPrinterSheet::GetActiveLayersText(QString& Text) const
{
    Text = FActiveLayers ? FActiveLayers->GetCommaText() : QString();
}

QString TFormulPrinterSheet::GetActiveLayersText() const
{
    QString text;
    GetActiveLayersText(text);
    return text;
}

TLayersCorrects& TFormulPrinterSheet::GetCorrections()
{
    if (!FCorrections)
        FCorrections = std::make_unique<TLayersCorrects>();
    return *FCorrections;
}

// Reads the named correction into lines shared by all panels. An unknown name empties the lines,
// and the pointer is null if none was ever read.
void TFormulPrinterSheet::SelectCorrection(const QString& Name)
{
    FCorrectionName = Name;
    TLayersCorrects& corrections = GetCorrections();
    if (corrections.IndexOfName(Name) < 0) {
        if (FCorrectionLines)
            FCorrectionLines->Clear();
    } else {
        if (!FCorrectionLines)
            FCorrectionLines = std::make_unique<TStringList>();
        // Emptied first so that values of the correction chosen before do not stay among the new
        // ones.
        FCorrectionLines->Clear();
        corrections.ReadSectionValues(Name, *FCorrectionLines);
    }
    for (auto& p : FPanels)
        p->SetCorrections(FCorrectionLines.get());
    update();
}

// --- Printing -------------------------------------------------------------------------------------

bool TFormulPrinterSheet::WaitConfirm(TLogPagesRec* Sheet, const TSheetProgressEvent& OnProgress)
{
    QString pages;
    GetSheetPagesText(Sheet, pages);
    if (pages.isEmpty())
        pages = u"Pusta strona"_s;
    const QString msg = u"Oczekiwanie przed drukowaniem stron(y) %1  (lp.%2) - naciśnij OK"_s.arg(pages).arg(
        Sheet->Number);
    if (OnProgress)
        OnProgress(Sheet, nullptr, msg);
    return AppMessageBox(msg, u"UWAGA !"_s, Questions::Button::Ok | Questions::Button::Cancel,
                         Questions::Kind::Information, Questions::Button::Ok)
        == Questions::Button::Ok;
}

namespace {

// The place on the paper comes from the translation in paintPanelAt, not from the panel's Left and
// Top.
void preparePrintPanel(TFormulPanel& Panel, TScaler* K, TFormulData* Data)
{
    Panel.SetLeft(0);
    Panel.SetTop(0);
    Panel.SetBuildAllAtOnce(true);
    Panel.SetBuildAllFlag(true);
    Panel.BevelOuter = TPanelBevel::bvNone;
    Panel.SetScaler(K);
    Panel.SetFormulData(Data);
    Panel.DoubleBuffered = false;
}

// The print panel shows the page as the preview does, turned as it is turned there.
void showAsPreview(TFormulPanel& Panel, const TPagesRec* P, TSheetPagePanel* V)
{
    // The page is set to 0 while the angle and scale change, so both are in place before the new
    // page becomes active.
    Panel.SetActivePage(0);
    Panel.SetAngle(P->Angle);
    Panel.SetScaleXY(V->ScaleY(), V->ScaleX());
    Panel.SetActivePage(P->PageNo);
    Panel.SetColor(V->Color());
    Panel.SetActiveLayers(V->ActiveLayers());
    Panel.SetCorrections(V->Corrections());
}

void paintPanelAt(TFormulPanel& Panel, QPainter* Canvas, int X, int Y)
{
    if (!Canvas)
        return;
    Canvas->save();
    Canvas->translate(X, Y);
    Panel.Paint(*Canvas);
    Canvas->restore();
}

}   // namespace

// Prints the given sheets into a job the caller has already started; without one it returns at
// once. Each sheet gets its waiting commands applied, then its pages are painted by a single panel
// at the printer's resolution, in the positions the preview holds. Aborted tells the caller
// afterwards that the user refused to go on.
void TFormulPrinterSheet::PrintSheets(TPrinterDevice* Printer, TPrinterDevice* InfoPrinter,
                                      const QList<int>& SheetNumbers, int AALevel,
                                      const TSheetProgressEvent& OnProgress)
{
    Aborted = false;
    if (!Printer || !Printer->Printing() || Printer->Aborted())
        return;
    const std::unique_ptr<TScaler> K = CreateDeviceScaler(Printer->Device(), false, PrinterAspectRatio());
    const std::unique_ptr<TScaler> Q = CreateDeviceScaler(Printer->Device(), false, PrinterAspectRatio());
    Q->SaveFactors();
    TFormulPanel printPanel;
    printPanel.SetAALevel(AALevel);
    // Page positions count from the edge of the paper but the canvas starts at the printable
    // corner, so the offset is taken off: 600 with an offset of 100 is painted at 500.
    const int offX = Printer->PhysicalOffsetX();
    const int offY = Printer->PhysicalOffsetY();
    // Declared before the count guard, and so destroyed after it: the count is back to 0 by the
    // time this looks, and a resize put off during the print is made up for on every way out.
    struct TResizeAfter {
        TFormulPrinterSheet* Sheet;
        ~TResizeAfter()
        {
            if (Sheet->FPrintingCount == 0 && Sheet->FResizeSkipped)
                Sheet->RescaleToSheet();
        }
    } resizeAfter{this};
    ++FPrintingCount;
    struct TCountGuard {
        int& Count;
        ~TCountGuard() { --Count; }
    } guard{FPrintingCount};

    TLogPagesRec* previous = nullptr;
    for (int i = 0; i < SheetNumbers.size() && !Aborted; ++i) {
        TLogPagesRec* S = FPageSet.FindSheet(SheetNumbers[i]);
        // An unknown number is skipped before any page feed, so it does not cost an empty sheet of
        // paper.
        if (!S)
            continue;
        // The first sheet uses the page the started job already has; a new one is asked for only
        // between sheets.
        if (previous) {
            if (previous->Wait && !WaitConfirm(previous, OnProgress)) {
                Aborted = true;
                break;
            }
            // A sheet that waits, or follows one that waited, starts a printer job of its own.
            if (previous->Wait || S->Wait)
                Printer->RestartDoc();
            else
                Printer->NewPage();
        }
        // The job may have ended while changing pages; the loop then stops without setting
        // Aborted.
        if (!Printer->Printing())
            break;
        if (OnProgress)
            OnProgress(S, nullptr, QString());
        // A sheet that was never shown in the preview gets its arrangement and fit here.
        ApplySheetStates(S);
        RefreshSheet(S->Number);
        preparePrintPanel(printPanel, K.get(), FFormulData);
        previous = S;

        for (int id : S->PageIds) {
            if (Aborted || Printer->Aborted())
                break;
            TPagesRec* P = FPageSet.Pages().FindPage(id);
            TSheetPagePanel* V = PagePanel(P);
            if (!V)
                continue;
            if (OnProgress)
                OnProgress(S, P, QString());
            showAsPreview(printPanel, P, V);
            if (P->PageNo == 0 || !printPanel.GetSheet())
                continue;   // a blank page leaves the paper blank
            const int x = Q->UnitsToDevice(P->X, true, true) - offX;
            const int y = Q->UnitsToDevice(P->Y, false, true) - offY;
            // The second printer gets only pages that are not turned, at the same coordinates as
            // the main one.
            if (InfoPrinter && InfoPrinter->Printing() && P->Angle == 0)
                paintPanelAt(printPanel, InfoPrinter->Canvas(), x, y);
            paintPanelAt(printPanel, Printer->Canvas(), x, y);
        }
    }
    // A print whose job failed on the way has nothing left to wait for.
    if (!Aborted && previous && previous->Wait && Printer->Printing() && !WaitConfirm(previous, OnProgress))
        Aborted = true;
}

// --- Size and drawing -------------------------------------------------------------------------------

void TFormulPrinterSheet::CalcSheetSize(int& NewWidth, int& NewHeight, bool ForceWidth)
{
    TPrinterDevice& printer = Printer();
    const std::unique_ptr<TScaler> P = PrinterScaler();
    const double aspect = P->AspectFactor() > 0 ? P->AspectFactor() : 1;
    // At least 1, as both sizes are divisors below, even when the printer reports no size.
    const int PW = std::max(1, printer.PhysicalWidth());
    const int PH = std::max(1, Floor(printer.PhysicalHeight() * aspect));
    const QWidget* parent = parentWidget();
    if (ForceWidth || NewWidth != width()) {
        RatioX = double(NewWidth) / PW;
        NewHeight = Floor(PH * RatioX);
        RatioY = double(NewHeight) / PH;
        if (parent && parent->contentsRect().height() < NewHeight && !NoControledHeight) {
            NewHeight = parent->contentsRect().height();
            RatioY = double(NewHeight) / PH;
            NewWidth = Floor(PW * RatioY);
            RatioX = double(NewWidth) / PW;
        }
    } else {
        RatioY = double(NewHeight) / PH;
        NewWidth = Floor(PW * RatioY);
        RatioX = double(NewWidth) / PW;
        if (parent && parent->contentsRect().width() < NewWidth && !NoControledWidth) {
            NewWidth = parent->contentsRect().width();
            RatioX = double(NewWidth) / PW;
            NewHeight = Floor(PH * RatioX);
            RatioY = double(NewHeight) / PH;
        }
    }
    // The print area is drawn in by 2 printer pixels on each side, hence 4 off the size and 2 on
    // the offset: an offset of 100 and a width of 4800 give 102 to 4898. It does not depend on the
    // size of the widget.
    const int w = P->DeviceToUnits(printer.PageWidth() - 4, true, true);
    const int h = P->DeviceToUnits(printer.PageHeight() - 4, false, true);
    const int x0 = P->DeviceToUnits(printer.PhysicalOffsetX() + 2, true, true);
    const int y0 = P->DeviceToUnits(printer.PhysicalOffsetY() + 2, false, true);
    UnitPrintArea = QRect(QPoint(x0, y0), QPoint(x0 + w, y0 + h));
    CalcPrintableRect();
}

// The same inset area in widget pixels, for drawing. It needs RatioX and RatioY, so it runs after
// they are set; RatioY refers to a height already corrected for the aspect, so the factor comes in
// here too.
void TFormulPrinterSheet::CalcPrintableRect()
{
    TPrinterDevice& printer = Printer();
    const double A = PrinterScaler()->AspectFactor() > 0 ? PrinterScaler()->AspectFactor() : 1;
    const int a = Floor((printer.PageWidth() - 4) * RatioX);
    const int b = Floor((printer.PageHeight() - 4) * RatioY * A);
    const int c = Floor((printer.PhysicalOffsetX() + 2) * RatioX);
    const int d = Floor((printer.PhysicalOffsetY() + 2) * RatioY * A);
    PixelPrintArea = QRect(QPoint(c, d), QPoint(c + a, d + b));
}

void TFormulPrinterSheet::UpdateHeight()
{
    int w = width();
    int h = height();
    CalcSheetSize(w, h, true);
    if (h != height() || w != width()) {
        // Tells resizeEvent that this size is already reckoned, so it does not work it out again
        // and resize in turn.
        FInResize = true;
        resize(w, h);
        FInResize = false;
    }
}

void TFormulPrinterSheet::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    if (!FInResize) {
        int w = Event->size().width();
        int h = Event->size().height();
        // The side that has changed leads. The widget already has the new width here, so this flag
        // alone decides in CalcSheetSize.
        const bool widthLeads = Event->oldSize().width() != w;
        CalcSheetSize(w, h, widthLeads);
        if (w != width() || h != height()) {
            FInResize = true;
            resize(w, h);
            FInResize = false;
        }
    }
    if (FPrintingCount > 0 || FDragPanel) {
        // Done once the print or the drag is over: the pages must fit the sheet's new size.
        FResizeSkipped = true;
        return;
    }
    RescaleToSheet();
}

// Gives the panels a scaler for the new ratios. The positions in units stay as they are; only the
// pixels change.
void TFormulPrinterSheet::RescaleToSheet()
{
    FResizeSkipped = false;
    const std::unique_ptr<TScaler> S = SheetScaler();
    for (auto& p : FPanels) {
        p->SetScaler(S.get());
        p->RefreshLayout();
    }
    RefreshSheet(0);
}

void TFormulPrinterSheet::DrawPrintableArea(QPainter& Painter) const
{
    Painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
    Painter.setBrush(Qt::NoBrush);
    // Uses right minus left instead of width(), because Qt draws an outline one pixel beyond the
    // given size: from 10 to 110 the lines then fall on 10 and 110.
    Painter.drawRect(QRect(PixelPrintArea.left(), PixelPrintArea.top(), PixelPrintArea.right() - PixelPrintArea.left(),
                           PixelPrintArea.bottom() - PixelPrintArea.top()));
}

void TFormulPrinterSheet::paintEvent(QPaintEvent* Event)
{
    // The layout put off by Relayout is done before anything is drawn, so the pages appear in
    // their new places at once.
    if (FLayoutPending)
        LayOutSheet(false, 0);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    DrawPrintableArea(painter);
    for (auto& p : FPanels) {
        if (!p->Visible)
            continue;
        QRect bounds = p->BoundsRect();
        if (p->IsBlank()) {
            const std::unique_ptr<TScaler> S = SheetScaler();
            // A blank panel has no page to take its bounds from, so they are worked out from its
            // size in units.
            bounds.setWidth(S->UnitsToDevice(p->ScaledWidth(), true, true));
            bounds.setHeight(S->UnitsToDevice(p->ScaledHeight(), false, true));
        }
        if (!bounds.intersects(Event->rect()))
            continue;
        painter.save();
        painter.translate(bounds.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), bounds.size()));
        if (p->IsBlank()) {
            painter.fillRect(QRect(QPoint(0, 0), bounds.size()), Qt::white);
            painter.setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
            // One pixel less, so that the right and bottom lines fall inside the clip.
            painter.drawRect(QRect(0, 0, bounds.width() - 1, bounds.height() - 1));
        } else {
            p->Paint(painter);
        }
        painter.restore();
    }
}

TSheetPagePanel* TFormulPrinterSheet::VisiblePanelAt(QPoint P) const
{
    // Searched from the end, because paintEvent draws in list order and the last panel lies on
    // top.
    for (auto it = FPanels.rbegin(); it != FPanels.rend(); ++it)
        if ((*it)->Visible && (*it)->BoundsRect().contains(P))
            return it->get();
    return nullptr;
}

void TFormulPrinterSheet::mousePressEvent(QMouseEvent* Event)
{
    TSheetPagePanel* panel = VisiblePanelAt(Event->position().toPoint());
    if (!panel) {
        QWidget::mousePressEvent(Event);
        return;
    }
    // Set before the panel handles the press, so that whatever it calls back already finds the
    // drag under way. Other buttons reach the panel without starting a drag.
    if (Event->button() == Qt::LeftButton)
        FDragPanel = panel;
    // Global coordinates, as in mouseMoveEvent, so they do not depend on where the panel has moved
    // meanwhile.
    panel->MouseDown(Event->button(), Event->globalPosition().toPoint());
}

void TFormulPrinterSheet::mouseMoveEvent(QMouseEvent* Event)
{
    // The dragged panel gets the moves even when the pointer has left it.
    if (TSheetPagePanel* panel = FDragPanel.get()) {
        panel->MouseMove(Event->globalPosition().toPoint());
        update();
        return;
    }
    QWidget::mouseMoveEvent(Event);
}

void TFormulPrinterSheet::mouseReleaseEvent(QMouseEvent* Event)
{
    if (TSheetPagePanel* panel = FDragPanel.get()) {
        // Only the left button ends the drag; the release of another one is passed to the panel
        // and the drag goes on.
        if (Event->button() == Qt::LeftButton)
            FDragPanel.clear();
        panel->MouseUp(Event->button());
        update();
        return;
    }
    QWidget::mouseReleaseEvent(Event);
}
