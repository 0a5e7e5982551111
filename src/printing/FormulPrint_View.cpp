// The print frame's menu, its tool-bar layout and how the preview fits the window.
#include <QAction>
#include "foundation/UCommand.h"
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QComboBox>
#include <QEvent>

#include "foundation/UApliParams.h"
#include "foundation/controls/UControlBarManager.h"
#include "foundation/controls/UQORToolBar.h"
#include "printing/FormulPrint_Frame.h"
#include "printing/UEventWatcher.h"
#include "printing/UFormulPrinterSheet.h"

using namespace Qt::StringLiterals;

namespace {
// The bar manager and the frame's own values share this section, which lets the frame look up
// layout keys such as tb_Print_W.
const QString kSection = u"PrintParam"_s;
}

// Object names matter here: MenuItem, ShowMenuChecks and buildControlBarManager find the items and
// the m_Toolbars menu by them, so a renamed item silently stops being updated.
QWidget* TFrame_FormulPrint::buildMainMenu()
{
    auto* band = new QWidget(ControlBar);
    band->setObjectName(u"tb_Menu"_s);
    band->setWindowTitle(u"Menu"_s);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    MainMenu = new QMenuBar(band);
    MainMenu->setObjectName(u"MainMenu"_s);
    // Keeps the menu inside the band on platforms that would otherwise move it to a system-wide
    // menu bar.
    MainMenu->setNativeMenuBar(false);
    row->addWidget(MainMenu);

    // A null Run leaves the action unconnected, so the caller can connect triggered itself and
    // receive the new checked state.
    auto item = [this](QMenu* Menu, const QString& Name, const QString& Caption, std::function<void()> Run,
                       bool Checkable = false) {
        QAction* a = Menu->addAction(Caption);
        a->setObjectName(Name);
        a->setCheckable(Checkable);
        if (Run)
            connectCommand(a, &QAction::triggered, this, [Run] { Run(); });
        return a;
    };
    // Gives back a command that looks the bar up by name when the item is chosen, not while the
    // menu is being built.
    auto floating = [this](const QString& Bar) { return [this, Bar] { FloatToolBar(Bar); }; };

    QMenu* prints = MainMenu->addMenu(u"Drukowanie"_s);
    prints->setObjectName(u"m_Prints"_s);
    // Going through the button's click() means a disabled button also blocks the menu command and
    // its shortcut.
    item(prints, u"m_Print"_s, u"Drukuj"_s, [this] { b_Print->click(); })->setShortcut(QKeySequence(u"Ctrl+P"_s));
    item(prints, u"m_Copies"_s, u"Ilość kopii"_s, floating(u"tb_Copies"_s));
    item(prints, u"m_PrinterParam"_s, u"Parametry drukarki"_s, [this] { b_PrinterParam->click(); });
    item(prints, u"m_PrinterSelect"_s, u"Wybór drukarki"_s, floating(u"tb_Print"_s));
    QAction* individual = item(prints, u"m_IndividualPrinterParam"_s, u"Ustawienia drukarki tylko dla formularza"_s,
                               nullptr, true);
    connectCommand(individual, &QAction::triggered, this, [this](bool On) { SetFormDevModeFlag(On); });
    prints->addSeparator();
    QMenu* adjust = prints->addMenu(u"Dopasowywanie"_s);
    adjust->setObjectName(u"m_Adjust"_s);
    item(adjust, u"m_WidthToMarg"_s, u"Dopasuj szerokość do marginesów"_s, [this] { FitCommand(ssFitWidth); });
    item(adjust, u"m_HeightToMarg"_s, u"Dopasuj wysokość do marginesów"_s, [this] { FitCommand(ssFitHeight); });
    item(adjust, u"m_WHToMarg"_s, u"Dopasuj do marginesów"_s, [this] { FitCommand(ssFitPage); });
    connectCommand(item(adjust, u"m_AdjAllPages"_s, u"Dopasowuj wszystkie strony"_s, nullptr, true), &QAction::triggered,
                   this, [this](bool On) { SetAdjustAllPages(On); });
    adjust->addSeparator();
    item(adjust, u"m_OpenTb_Adjust"_s, u"Otwórz pasek narzędziowy.."_s, floating(u"tb_Adjust"_s));
    item(prints, u"m_Scale"_s, u"Skalowanie"_s, floating(u"tb_Scale"_s));
    QMenu* arrange = prints->addMenu(u"Układanie"_s);
    arrange->setObjectName(u"m_Arrange"_s);
    item(arrange, u"m_LeftToRight"_s, u"Ułóż od lewej do prawej i od góry do dołu"_s,
         [this] { ArrangeCommand(ssArrangeLeftToRight); });
    item(arrange, u"m_UpToDown"_s, u"Ułóż od góry do dołu i od lewej do prawej"_s,
         [this] { ArrangeCommand(ssArrangeTopToBottom); });
    item(arrange, u"m_ColsRows"_s, u"Ilość rzędów / kolumn"_s, floating(u"tb_Arrange"_s));
    arrange->addSeparator();
    item(arrange, u"m_ToLeftTop"_s, u"Wyrównaj do Lewego i górnego marginesu"_s, [this] { ArrangeCommand(ssMoveLeft); });
    item(arrange, u"m_ToRightTop"_s, u"Wyrównaj do prawego i górnego marginesu"_s,
         [this] { ArrangeCommand(ssMoveRight); });
    connectCommand(item(arrange, u"m_AllCalcPos"_s, u"Ułóż na wszystkich stronach"_s, nullptr, true), &QAction::triggered,
                   this, [this](bool On) { SetArrangeAllPages(On); });
    item(prints, u"m_PagePos"_s, u"Pozycjonowanie"_s, floating(u"tb_PagePos"_s));
    QMenu* rotate = prints->addMenu(u"Obracanie"_s);
    rotate->setObjectName(u"m_Rotate"_s);
    item(rotate, u"m_RotateLeft"_s, u"Obróć wszystkie strony o 90' w lewo"_s, [this] { b_RotateLeftClick(); });
    rotate->addSeparator();
    const QStringList angles{u"0"_s, u"90"_s, u"180"_s, u"270"_s};
    // The position in angles doubles as the row of l_PageAngle: m_PageAngle180 is number 2 and
    // selects row 2. The handler is then called directly.
    for (int i = 0; i < angles.size(); ++i)
        item(rotate, u"m_PageAngle"_s + angles[i], u"Strona - %1'"_s.arg(angles[i]), [this, i] {
            l_PageAngle->setCurrentIndex(i);
            l_PageAngleClick();
        });
    rotate->addSeparator();
    connectCommand(item(rotate, u"m_AllPagesAngle"_s, u"Stosuj kąt obrotu dla wszystkich stron"_s, nullptr, true),
                   &QAction::triggered, this, [this](bool On) { SetAngleAllPages(On); });

    QMenu* view = MainMenu->addMenu(u"Widok"_s);
    view->setObjectName(u"m_View"_s);
    item(view, u"m_Easy"_s, u"Uproszczony"_s, [this] { SetSimpleView(true); });
    // Left empty here; buildControlBarManager finds this menu by name and hands it to the manager,
    // so the menu must be built first.
    QMenu* toolbars = view->addMenu(u"Paski narzędziowe"_s);
    toolbars->setObjectName(u"m_Toolbars"_s);
    view->addSeparator();
    auto* fit = new QActionGroup(view);
    const QList<std::pair<QString, QString>> fits{{u"m_ToWidth"_s, u"Dopasowuj do szerokości"_s},
                                                  {u"m_ToHeight"_s, u"Dopasowuj do wysokości"_s},
                                                  {u"m_SizeToWindow"_s, u"Dopasowuj do szerokości lub wysokości"_s}};
    // The group keeps one fit checked at a time. Types start at 1: 1 fits the width, 2 the height,
    // 3 whichever of them keeps the whole sheet in view.
    for (int i = 0; i < fits.size(); ++i)
        fit->addAction(item(view, fits[i].first, fits[i].second, [this, i] { SetAdjustViewType(i + 1); }, true));
    view->addSeparator();
    item(view, u"m_Page"_s, u"Pokaż stronę"_s, floating(u"tb_Page"_s));

    // Check marks are refreshed from the frame's state just before a menu opens, so changes made
    // through the buttons show up too.
    for (QMenu* m : {prints, adjust, arrange, rotate, view})
        connectCommand(m, &QMenu::aboutToShow, this, [this] { ShowMenuChecks(); });
    return band;
}

void TFrame_FormulPrint::placeBands(const QList<QList<QWidget*>>& Rows)
{
    FBandRows.clear();
    for (const QList<QWidget*>& row : Rows) {
        // Kept as guarded pointers for the second layout after the first show: a band destroyed in
        // between reads as null.
        FBandRows.append(QList<QPointer<QWidget>>());
        for (QWidget* band : row)
            FBandRows.last() << band;
    }
    // Bars go left to right and wrap to a new row where the window ends.
    constexpr int kWidth = 780;
    // Measured with the fonts the window shows them in.
    ControlBar->ensurePolished();
    int top = 2;
    for (const QList<QWidget*>& row : Rows) {
        int left = 2;
        int height = 0;
        for (QWidget* band : row) {
            const QSize size = band->sizeHint();
            // Bars 500 and 300 wide: the first ends with left at 504, and 504 + 300 = 804 passes
            // 780, so the second starts a new row. The test for left > 2 keeps a bar wider than
            // the window at the start of its row instead of adding an empty row before it.
            if (left > 2 && left + size.width() > kWidth) {
                top += height + 2;
                left = 2;
                height = 0;
            }
            band->setGeometry(left, top, size.width(), size.height());
            left += size.width() + 2;
            height = std::max(height, size.height());
        }
        top += height + 2;
    }
    RelayoutControlBar(ControlBar);
    ControlBar->SetAutoSize(true);
}

// Needs the control bar, the menu and the buttons read by ShowMenuChecks to exist already. The
// manager is set up but not activated; that waits for showEvent.
void TFrame_FormulPrint::buildControlBarManager()
{
    // The unique pointer owns the manager; ControlBarManager is a plain alias used everywhere
    // else.
    FControlBarManager = std::make_unique<TControlBarManager>();
    ControlBarManager = FControlBarManager.get();
    ControlBarManager->setObjectName(u"ControlBarManager"_s);
    ControlBarManager->SetCaption(u"Narzędzia do wydruku"_s);
    ControlBarManager->SetApliParams(ApliParams());
    ControlBarManager->SetSectionName(kSection);
    ControlBarManager->SetParentControl(this);
    ControlBarManager->SetControlBar(ControlBar);
    ControlBarManager->SetParentMenu(findChild<QMenu*>(u"m_Toolbars"_s));
    // Hidden bars measure short: the standard rows are laid out again once the bars first
    // show, unless the person's own layout is stored.
    ControlBar->installEventFilter(new TEventWatcher(this, QEvent::Show, [this] {
        if (FBandsPlaced)
            return;
        // Set even when a stored layout makes the second placing unnecessary, because hideEvent
        // reads it as a sign that the bars have been shown.
        FBandsPlaced = true;
        if (ApliParams()->SectionValueExists(kSection, u"tb_Print_W"_s))
            return;
        // Waits for the event loop, so the show is finished before the bars are measured.
        QTimer::singleShot(0, this, GuardCommand([this] {
            QList<QList<QWidget*>> rows;
            for (const QList<QPointer<QWidget>>& row : FBandRows) {
                rows.append(QList<QWidget*>());
                // Bars that no longer sit in the control bar, such as ones moved elsewhere, are
                // left where they are.
                for (const QPointer<QWidget>& band : row)
                    if (band && band->parentWidget() == ControlBar)
                        rows.last() << band.data();
            }
            placeBands(rows);
        }));
    }));
    ControlBarManager->OnSaveParams = [this](TControlBarManager*) {
        ApliParams()->WriteSectionValue(kSection, u"AdjustViewType"_s, FAdjustViewType);
        ApliParams()->WriteSectionValue(kSection, u"AdjustAllPages"_s, AdjustAllPages);
    };
    ControlBarManager->OnLoadParams = [this](TControlBarManager*) {
        bool ok = false;
        int type = ApliParams()->ReadSectionValue(kSection, u"AdjustViewType"_s).toInt(&ok);
        // A missing, unreadable or zero value falls back to 3, the fit that keeps the whole sheet
        // in view.
        SetAdjustViewType(ok && type != 0 ? type : 3);
        const QVariant all = ApliParams()->ReadSectionValue(kSection, u"AdjustAllPages"_s);
        // A stored flag may read back as a number or as a word, so both spellings count as on.
        SetAdjustAllPages(all.isValid() && (all.toString() == u"1"_s || all.toString() == u"true"_s));
    };
    ShowMenuChecks();
}

QAction* TFrame_FormulPrint::MenuItem(const QString& Name) const
{
    // The search goes down through the submenus, since each action is a child of its menu. Null
    // comes back before the menu is built or for an unknown name, and callers test for it.
    return MainMenu ? MainMenu->findChild<QAction*>(Name) : nullptr;
}

void TFrame_FormulPrint::FloatToolBar(const QString& Name)
{
    if (QWidget* bar = ControlBar->findChild<QWidget*>(Name); bar && ControlBarManager)
        ControlBarManager->FloatToolBar(bar);
}

// Copies state to the menu, never the other way. setChecked() does not emit triggered, so the
// commands connected to it do not run again from here.
void TFrame_FormulPrint::ShowMenuChecks()
{
    if (!MainMenu)
        return;
    auto check = [this](const QString& Name, bool On) {
        if (QAction* a = MenuItem(Name))
            a->setChecked(On);
    };
    check(u"m_AdjAllPages"_s, AdjustAllPages);
    check(u"m_AllCalcPos"_s, ArrangeAllPages);
    check(u"m_AllPagesAngle"_s, AngleAllPages);
    check(u"m_IndividualPrinterParam"_s, b_IndividualPrinterParam->isChecked());
    check(u"m_ToWidth"_s, FAdjustViewType == 1);
    check(u"m_ToHeight"_s, FAdjustViewType == 2);
    check(u"m_SizeToWindow"_s, FAdjustViewType == 3);
    for (const QString& a : {u"0"_s, u"90"_s, u"180"_s, u"270"_s})
        if (QAction* item = MenuItem(u"m_PageAngle"_s + a))
            item->setEnabled(l_PageAngle->isEnabled());
}

void TFrame_FormulPrint::SetAdjustViewType(int T)
{
    // Choosing the current type again still restores the button and menu checks, which a click may
    // have toggled, and scrolls back to the corner; only a real change fits the sheet again.
    const bool changed = T != FAdjustViewType;
    FAdjustViewType = T;
    if (T < 1 || T > 3)
        return;
    b_ToWidth->setChecked(T == 1);
    b_ToHeight->setChecked(T == 2);
    b_SizeToWindow->setChecked(T == 3);
    ShowMenuChecks();
    ScrollSheet->horizontalScrollBar()->setValue(0);
    ScrollSheet->verticalScrollBar()->setValue(0);
    if (changed)
        PanelSheetResize();
}

void TFrame_FormulPrint::FitSheetToView()
{
    // The scroll bars' room counts: a fit to the width leaves room for the vertical one.
    const QSize full = ScrollSheet->contentsRect().size();
    // A view this small has not been laid out yet, and fitting to it would shrink the sheet to
    // almost nothing.
    if (full.width() < 4 || full.height() < 4)
        return;
    TFormulPrinterSheet* s = FormulPrinterSheet1;
    const int bar = ScrollSheet->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollSheet);
    // Sizes for a width or a height, the paper's proportions kept, nothing capped.
    s->NoControledHeight = true;
    s->NoControledWidth = true;
    // CalcSheetSize changes w and h in place; its last argument says which side is given, true for
    // the width.
    auto forWidth = [s](int W) {
        int w = std::max(1, W), h = 0;
        s->CalcSheetSize(w, h, true);
        return QSize(w, h);
    };
    auto forHeight = [s](int H) {
        int w = s->width(), h = std::max(1, H);
        s->CalcSheetSize(w, h, false);
        return QSize(w, h);
    };
    QSize size;
    bool heightLeads = true;
    switch (FAdjustViewType) {
    case 1:
        heightLeads = false;
        // In an 800 by 600 view an upright A4 sheet 800 wide is about 1131 high. That brings a
        // vertical scroll bar, so with a bar of 16 the width is worked out again from 784.
        size = forWidth(full.width());
        if (size.height() > full.height())
            size = forWidth(full.width() - bar);
        break;
    case 2:
        // The same in the other direction: A4 on its side at 600 high is about 849 wide, over 800,
        // so the height gives way to the horizontal bar.
        size = forHeight(full.height());
        if (size.width() > full.width())
            size = forHeight(full.height() - bar);
        break;
    default:
        // The height is tried first and the width takes over if the sheet is too wide. In the 800
        // by 600 view A4 on its side would need 849, so it becomes 800 by about 566 and no scroll
        // bar is needed.
        size = forHeight(full.height());
        if (size.width() > full.width()) {
            heightLeads = false;
            size = forWidth(full.width());
        }
        break;
    }
    // Only the side that may overflow gets a minimum, which makes the scroll area scroll along it;
    // the other is released to 0 so a minimum from an earlier type does not linger.
    PanelSheet->setMinimumSize(FAdjustViewType == 2 ? size.width() : 0, FAdjustViewType == 1 ? size.height() : 0);
    // The sheet works out its other side from the side that changed: the leading one goes last.
    s->resize(size.width(), s->height());
    // When the width leads, it is already set and UpdateHeight derives the height from it.
    if (heightLeads)
        s->resize(size);
    else
        s->UpdateHeight();
    s->NoControledHeight = FAdjustViewType == 1;
    s->NoControledWidth = FAdjustViewType == 2;
    // A bar takes room only when the opposite side overflows. The sheet is centred in what
    // remains: 424 wide in 800 gives a left edge of 188. An oversized sheet starts at 0, so its
    // top left corner stays reachable.
    const int viewWidth = full.width() - (size.height() > full.height() ? bar : 0);
    const int viewHeight = full.height() - (size.width() > full.width() ? bar : 0);
    s->move(std::max(0, (viewWidth - s->width()) / 2), std::max(0, (viewHeight - s->height()) / 2));
}

void TFrame_FormulPrint::PanelSheetResize()
{
    // Fitting resizes widgets, which can lead back here. One nested call is let through, since it
    // may see a new view size; a third finds depth at 2 and stops. The counter is shared by all
    // frames.
    static int depth = 0;
    if (depth > 1)
        return;
    ++depth;
    FitSheetToView();
    --depth;
}

void TFrame_FormulPrint::RelayoutPreview()
{
    // The sheet's height is brought up to date before fitting, as callers come here after the
    // paper or the orientation changed. Without a form to print the sheet is hidden, but its
    // geometry is still kept current.
    FormulPrinterSheet1->UpdateHeight();
    FitSheetToView();
    if (GetFormulData())
        FormulPrinterSheet1->show();
    else
        FormulPrinterSheet1->hide();
    FormulPrinterSheet1->update();
}

void TFrame_FormulPrint::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Runs on the first show only, as the manager is active afterwards. The row size has to be set
    // before activation: a stored height of 26 gives rows of 30.
    if (ControlBarManager && !ControlBarManager->Active()) {
        // The stored rows are told apart by the row height they were saved with.
        bool ok = false;
        const int height = ApliParams()->ReadSectionValue(kSection, u"tb_Print_H"_s).toString().toInt(&ok);
        if (ok && height > 0)
            ControlBar->SetRowSize(height + 4);
        ControlBarManager->SetActive(true);
    }
    if (PrinterWatch)
        PrinterWatch->start();
}

void TFrame_FormulPrint::hideEvent(QHideEvent* Event)
{
    QWidget::hideEvent(Event);
    if (PrinterWatch)
        PrinterWatch->stop();
    // A layout of bars never shown would keep their short hidden sizes.
    if (ControlBarManager && ControlBarManager->Active()) {
        // Before the bars have been placed only the fit type and the all-pages flag are written,
        // through the same callback the manager is given.
        if (FBandsPlaced)
            ControlBarManager->SaveLayout();
        else if (ControlBarManager->OnSaveParams)
            ControlBarManager->OnSaveParams(ControlBarManager);
        ApliParams()->Save(false);
    }
}
