/*
 * Shows small pages of the active document in m_IconPanel, marks on them what the main view shows,
 * and scrolls that view when one is clicked. The panel stands either in m_IconSplitter beside the
 * pages or in a window of its own, and m_IconsInForm tells which, so visibility, position and size
 * are worked out differently in the two cases. Going back from the window ends in
 * IconsWindowDestroyed, which puts the panel into the splitter again. The setters change only the
 * state on screen, while the handlers behind the menus also store the choice in ApliParams.
 */
#include "docwindow/FormulWindow_Frame.h"
#include "foundation/UCommand.h"
#include "docwindow/FormulWindow_Shared.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "formengine/UScaler.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/controls/UniversalForm_Form.h"

using namespace Qt::StringLiterals;
using namespace formulwindow;

// --- Thumbnails -------------------------------------------------------------------------------------

void TFrame_FormulWindow::UpdateThumbnails()
{
    const bool shown = m_IconPanel->isVisible() && m_IconPanel->width() > 0;
    // Hidden thumbnails let go of their document. The next call with the panel shown then finds a
    // different document and builds the panels anew.
    if (!shown) {
        m_IconWindow->SetFormulData(nullptr);
        return;
    }
    // Panels are built only when the document differs. For the same document a call merely moves
    // the frames below, which makes it cheap enough to repeat after scrolling.
    if (m_IconWindow->FormulData() != m_ActiveDocument) {
        m_IconWindow->SetFormulData(m_ActiveDocument);
        if (m_ActiveDocument) {
            if (m_ActiveDocument->Active())
                m_IconWindow->CreatePanels(false);
            m_IconWindow->SetAALevel(2);
            m_IconWindow->SetScale(TFormulScrollBox::FitScale);
            m_IconWindow->RepaintPanels();
        }
    }
    for (int i = 0; i < m_IconWindow->PanelCount(); ++i) {
        TFormulPanel* thumb = m_IconWindow->GetPanel(i);
        // The frame is the part of the page visible in the main view. With no active view the
        // rectangle stays empty.
        QRect r;
        if (m_ActiveView)
            m_ActiveView->GetVisiblePageRect(m_ActiveView->FindPanelByPage(thumb->ActivePage()), r);
        thumb->SetFrameRect(r);
    }
}

// The order matters: the size is read first because ShowIcons may apply it, and ShowIcons precedes
// SetIconsInWindow, which carries the current visibility over into the window. The position read
// from the settings is applied after both.
void TFrame_FormulWindow::LoadIconsSettings()
{
    m_IconsSize = QSize(paramInt(u"IconsWidth"_s, 105), paramInt(u"IconsHeight"_s, 421));
    ApliParams()->SetParamDefault(u"IconsVisible"_s, true);
    ApliParams()->SetParamDefault(u"FieldsHints"_s, true);
    ShowIcons(paramBool(u"IconsVisible"_s, true));
    SetIconsInWindow(paramBool(u"IconsInForm"_s, false));
    SetIconsPos(paramInt(u"IconsPos"_s, 1));
    SetFieldsHints(paramBool(u"FieldsHints"_s, true));
}

// Gives the panel its remembered thickness and leaves the rest to the pages. It does nothing while
// the panel stands in its own window or the splitter does not hold exactly two widgets.
void TFrame_FormulWindow::sizeIconPanel()
{
    if (m_IconsInForm || m_IconSplitter->indexOf(m_IconPanel) < 0)
        return;
    QList<int> sizes = m_IconSplitter->sizes();
    if (sizes.size() != 2)
        return;
    // A horizontal splitter sets its widgets side by side, so there the width counts; in a
    // vertical one it is the height.
    const bool portrait = m_IconSplitter->orientation() == Qt::Horizontal;
    const int thick = portrait ? m_IconsSize.width() : m_IconsSize.height();
    const int panelIndex = m_IconSplitter->indexOf(m_IconPanel);
    const int total = sizes[0] + sizes[1];
    sizes[panelIndex] = thick;
    // With 1000 pixels in all and a thickness of 105 the pages get 895. With only 100 in all the
    // difference would be -5, so they are given 1.
    sizes[1 - panelIndex] = std::max(total - thick, 1);
    m_IconSplitter->setSizes(sizes);
}

// The ticks are set on every call, but the panel is touched only when its state really changes, so
// repeating a call does no harm.
void TFrame_FormulWindow::ShowIcons(bool Visible)
{
    m_IconsButton->setChecked(Visible);
    Command(TCommandId::Icons)->setChecked(Visible);
    // The menu items are found by object name and may not exist yet when this runs before
    // buildIconMenus.
    if (auto* hide = findChild<QAction*>(u"pm_IconsHide0"_s))
        hide->setChecked(!Visible);
    if (auto* hide = findChild<QAction*>(u"pm_IconsHide1"_s))
        hide->setChecked(!Visible);
    if (Visible && !IconsVisible()) {
        // The panel is shown before it is sized, because a splitter counts a hidden widget as
        // having no size.
        m_IconPanel->show();
        SetIconsPos(m_IconsPos);
        sizeIconPanel();
        if (m_IconsInForm && m_IconsWindow)
            m_IconsWindow->SetVisible(true);
        UpdateThumbnails();
    } else if (!Visible && IconsVisible()) {
        if (m_IconsWindow)
            m_IconsWindow->SetVisible(false);
        // The size is noted before hiding, so the panel returns as thick as the user left it. A
        // panel in its own window is passed over, since its size there says nothing about the
        // splitter.
        if (!m_IconsInForm && m_IconPanel->width() > 0 && m_IconPanel->height() > 0)
            m_IconsSize = m_IconPanel->size();
        m_IconPanel->hide();
        UpdateThumbnails();
    }
}

// A panel dragged down to zero width or height counts as not visible, so ShowIcons(true) opens it
// again at the remembered size. isHidden() looks only at the panel's own state, so the answer does
// not depend on whether the frame is on screen yet.
bool TFrame_FormulWindow::IconsVisible() const
{
    if (m_IconsInForm)
        return m_IconsWindow && m_IconsWindow->Active() && m_IconsWindow->Visible() && !m_IconPanel->isHidden();
    return !m_IconPanel->isHidden() && m_IconPanel->width() > 0 && m_IconPanel->height() > 0;
}

// Positions are 1 left, 2 top, 3 right and 4 bottom, and 0 is taken as 1. Position 3, for example,
// gives a column of pages in a horizontal splitter, with the panel at index 1.
void TFrame_FormulWindow::SetIconsPos(int Pos)
{
    m_IconsPos = Pos == 0 ? 1 : Pos;
    if (m_Destroying || m_IconsPos < 1 || m_IconsPos > 4)
        return;
    const bool portrait = m_IconsPos == 1 || m_IconsPos == 3;
    const bool first = m_IconsPos == 1 || m_IconsPos == 2;
    TForm_UniversalForm* window = m_IconsInForm && m_IconsWindow ? m_IconsWindow->Form() : nullptr;
    if (!m_IconsInForm) {
        m_IconSplitter->setOrientation(portrait ? Qt::Horizontal : Qt::Vertical);
        // insertWidget moves a panel already in the splitter and adopts one that comes from
        // elsewhere, so the same call serves for changing sides and for the return from the
        // window.
        m_IconSplitter->insertWidget(first ? 0 : 1, m_IconPanel);
    }
    m_IconWindow->SetDistancePanels(portrait ? 15 : 10);
    m_IconWindow->SetPagesArrange(portrait ? pa_TopToDown : pa_LeftToRight);
    m_IconWindow->SetScale(TFormulScrollBox::FitScale);
    m_IconWindow->ArrangePanels();
    // Both this array and the popup names below are indexed by position minus one, so their order
    // must follow the numbering of positions.
    const TCommandId positions[]{TCommandId::IconLeft, TCommandId::IconTop, TCommandId::IconRight,
                                 TCommandId::IconBottom};
    Command(positions[m_IconsPos - 1])->setChecked(true);
    const QStringList popup{u"pmIcon_Left"_s, u"pmIcon_Top"_s, u"pmIcon_Right"_s, u"pmIcon_bottom"_s};
    for (int i = 0; i < popup.size(); ++i)
        if (auto* a = findChild<QAction*>(popup[i]))
            a->setChecked(i == m_IconsPos - 1);
    if (auto* a = findChild<QAction*>(u"pm_Portrait"_s))
        a->setChecked(portrait);
    if (auto* a = findChild<QAction*>(u"pm_Landscape"_s))
        a->setChecked(!portrait);
    // A window of its own turns with its thumbnails: tall for a column, wide for a row.
    if (window) {
        const QSize size = window->size();
        // Width and height are swapped only when the shape is wrong: 700 by 300 becomes 300 by 700
        // for a column, while a window already tall stays as it is.
        if ((portrait && size.width() > size.height()) || (!portrait && size.height() > size.width()))
            window->resize(size.height(), size.width());
    }
}

void TFrame_FormulWindow::SetIconsInWindow(bool InWindow)
{
    Command(TCommandId::ToWindow)->setChecked(InWindow);
    if (InWindow == m_IconsInForm)
        return;
    // Visibility must be read before m_IconsInForm changes, because IconsVisible answers by that
    // flag.
    const bool visible = IconsVisible();
    m_IconsInForm = InWindow;
    if (m_IconsWindow)
        m_IconsWindow->SetVisible(visible);
    if (InWindow) {
        if (!m_IconsWindow)
            m_IconsWindow = new TUniversalForm(this);
        // The size limit of the docked panel is put aside and lifted, so that the panel can fill
        // its window. IconsWindowDestroyed sets it back.
        m_IconsMaxSize = m_IconPanel->maximumSize();
        m_IconPanel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        TStringList placement;
        placement.SetCommaText(param(u"IconsForm"_s).toString());
        const auto at = [&placement](const QString& Key) { return placement.Values(Key).toInt(); };
        // A stored width or height that reads as 0 means there is no usable placement, and the
        // window is then placed at the frame's corner.
        if (at(u"FW"_s) != 0 && at(u"FH"_s) != 0) {
            m_IconsWindow->SetFormLeft(at(u"FL"_s));
            m_IconsWindow->SetFormTop(at(u"FT"_s));
            m_IconsWindow->SetFormWidth(at(u"FW"_s));
            m_IconsWindow->SetFormHeight(at(u"FH"_s));
            m_IconsWindow->SetUsePosition(true);
        } else if (!m_IconPanel->isHidden() && m_IconPanel->width() > 0) {
            // Placed first beside the pages, as big as the panel was.
            const QPoint corner = mapToGlobal(QPoint(0, 0));
            m_IconsWindow->SetFormLeft(corner.x());
            m_IconsWindow->SetFormTop(corner.y());
            m_IconsWindow->SetFormWidth(m_IconPanel->width());
            m_IconsWindow->SetFormHeight(m_IconPanel->height());
            m_IconsWindow->SetUsePosition(true);
        }
        m_IconsWindow->SetVisible(visible);
        m_IconsWindow->SetChildControl(m_IconPanel);
        m_IconsWindow->SetParent(window());
        UpdateIconsWindowCaption();
        // The handlers are set before SetActive(true), so they are in place by the time the form
        // exists.
        m_IconsWindow->OnCreateForm = [this](TUniversalForm* Sender) { IconsWindowCreated(Sender); };
        m_IconsWindow->OnDestroyForm = [this](TUniversalForm* Sender) { IconsWindowDestroyed(Sender); };
        m_IconsFormRect = QRect();
        m_IconsWindow->SetActive(true);
        // Where the window stood is read while it still stands.
        if (TForm_UniversalForm* form = m_IconsWindow->Form()) {
            // The form's earlier handler is moved into the new one and called after the position
            // is noted, so replacing it loses nothing.
            form->OnDestroying = [this, form, going = std::move(form->OnDestroying)] {
                m_IconsFormRect = QRect(form->pos(), form->size());
                if (going)
                    going();
            };
        }
        SetIconsPos(m_IconsPos);
    } else if (m_IconsWindow) {
        // Deleting the form is what brings the panel back: the handlers set above note the
        // position and then dock the panel in IconsWindowDestroyed.
        if (m_IconsWindow->Form())
            delete m_IconsWindow->Form();
        else
            m_IconsWindow->SetActive(false);
    }
    if (m_Destroying)
        return;
    m_IconWindow->setContextMenuPolicy(Qt::CustomContextMenu);
    m_IconsButton->setChecked(IconsVisible());
}

void TFrame_FormulWindow::SetIconsWindowCaption(const QString& Text)
{
    if (m_IconsWindow)
        m_IconsWindow->SetCaption(Text);
}

void TFrame_FormulWindow::UpdateIconsWindowCaption()
{
    QWidget* form = window();
    SetIconsWindowCaption(form && form != this ? u"Miniaturki - "_s + form->windowTitle() : u"Miniaturki"_s);
}

void TFrame_FormulWindow::IconsWindowCreated(TUniversalForm* Sender)
{
    if (TForm_UniversalForm* form = Sender->Form())
        form->setSizeGripEnabled(true);
}

void TFrame_FormulWindow::IconsWindowDestroyed(TUniversalForm* Sender)
{
    // An invalid size means that no limit was put aside, and the panel is left unlimited.
    m_IconPanel->setMaximumSize(m_IconsMaxSize.isValid() ? m_IconsMaxSize : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // The text is the one SetIconsInWindow reads: a window at 100, 200 measuring 150 by 600 is
    // stored as FL=100,FT=200,FW=150,FH=600. It is stored even while the frame is being destroyed.
    if (!m_IconsFormRect.isEmpty()) {
        ApliParams()->SetParam(u"IconsForm"_s, u"FL=%1,FT=%2,FW=%3,FH=%4"_s.arg(m_IconsFormRect.left())
                                                   .arg(m_IconsFormRect.top())
                                                   .arg(m_IconsFormRect.width())
                                                   .arg(m_IconsFormRect.height()));
        m_IconsFormRect = QRect();
    }
    if (m_IconsWindow == Sender) {
        m_IconsWindow = nullptr;
        // Sender is still running this handler, so it is deleted later. That also keeps
        // Sender->Visible() usable below.
        Sender->deleteLater();
    }
    if (m_Destroying)
        return;
    // The panel is back in the frame: it takes its place beside the pages, shown
    // as the thumbnails were shown in their window.
    const bool shown = Sender->Visible();
    // The flag is cleared first, since SetIconsPos and sizeIconPanel touch the splitter only when
    // the panel is not in its window.
    m_IconsInForm = false;
    Command(TCommandId::ToWindow)->setChecked(false);
    SetIconsPos(m_IconsPos);
    sizeIconPanel();
    ShowIcons(shown);
    UpdateThumbnails();
    // Stored here as well, so that a window closed without the menu also stays closed at the next
    // start.
    ApliParams()->SetParam(u"IconsInForm"_s, false);
}

QMenu* TFrame_FormulWindow::IconsPopupMenu() const
{
    return m_IconsInForm ? m_PopupIconWindowMenu : m_PopupIconMenu;
}

void TFrame_FormulWindow::showIconsMenu(QWidget* Over, const QPoint& P)
{
    IconsPopupMenu()->popup(Over->mapToGlobal(P));
}

void TFrame_FormulWindow::iconsPosChosen(int Pos)
{
    SetIconsPos(Pos);
    // m_IconsPos is stored rather than Pos, because SetIconsPos may have replaced a 0 by 1.
    ApliParams()->SetParam(u"IconsPos"_s, m_IconsPos);
}

void TFrame_FormulWindow::iconsToWindowChosen(bool InWindow)
{
    SetIconsInWindow(InWindow);
    ApliParams()->SetParam(u"IconsInForm"_s, m_IconsInForm);
}

void TFrame_FormulWindow::buildIconMenus()
{
    m_PopupIconMenu = new QMenu(this);
    m_PopupIconMenu->setObjectName(u"PopupIconMenu"_s);
    m_PopupIconWindowMenu = new QMenu(this);
    m_PopupIconWindowMenu->setObjectName(u"PopupIconWindowMenu"_s);
    // The items act after the menu has closed: one of them takes away the window it was opened over.
    auto item = [this](QMenu* Menu, const QString& Name, const QString& Caption, auto Handler) {
        auto* a = new QAction(Caption, this);
        a->setObjectName(Name);
        Menu->addAction(a);
        // Items are checkable unless the caller turns it off, as the two that move the panel do,
        // being plain actions without a state.
        a->setCheckable(true);
        connectCommand(a, &QAction::triggered, this, Handler, Qt::QueuedConnection);
        return a;
    };
    auto hide = [this] {
        // The item is ticked while hidden: clicking it shows or hides as its tick was.
        Command(TCommandId::Icons)->setChecked(!IconsVisible());
        ShowIcons(!IconsVisible());
        ApliParams()->SetParam(u"IconsVisible"_s, IconsVisible());
    };
    // An action group is exclusive by default, so ticking one position clears the others.
    // SetIconsPos finds these items by their object names, so a name changed here must be changed
    // there too.
    auto* group = new QActionGroup(this);
    group->addAction(item(m_PopupIconMenu, u"pmIcon_Left"_s, u"Z lewej"_s, [this] { iconsPosChosen(1); }));
    group->addAction(item(m_PopupIconMenu, u"pmIcon_Right"_s, u"Z prawej"_s, [this] { iconsPosChosen(3); }));
    group->addAction(item(m_PopupIconMenu, u"pmIcon_Top"_s, u"U góry"_s, [this] { iconsPosChosen(2); }));
    group->addAction(item(m_PopupIconMenu, u"pmIcon_bottom"_s, u"U dołu"_s, [this] { iconsPosChosen(4); }));
    m_PopupIconMenu->addSeparator();
    item(m_PopupIconMenu, u"pm_ToWindow"_s, u"W osobnym oknie"_s, [this] {
        // The thumbnails are shown first, because SetIconsInWindow opens the window only as
        // visible as the panel was.
        ShowIcons(true);
        iconsToWindowChosen(true);
    })->setCheckable(false);
    m_PopupIconMenu->addSeparator();
    item(m_PopupIconMenu, u"pm_IconsHide0"_s, u"Ukryj"_s, hide);

    // In the window only the direction matters, so upright stands for position 1 and level for 2.
    // A panel docked on the right and turned here therefore comes back on the left or at the top.
    auto* turn = new QActionGroup(this);
    turn->addAction(item(m_PopupIconWindowMenu, u"pm_Portrait"_s, u"Pionowo"_s, [this] { iconsPosChosen(1); }));
    turn->addAction(item(m_PopupIconWindowMenu, u"pm_Landscape"_s, u"Poziomo"_s, [this] { iconsPosChosen(2); }));
    m_PopupIconWindowMenu->addSeparator();
    item(m_PopupIconWindowMenu, u"pm_IconsInFormul"_s, u"Razem z formularzem"_s, [this] {
        ShowIcons(true);
        iconsToWindowChosen(false);
    })->setCheckable(false);
    m_PopupIconWindowMenu->addSeparator();
    item(m_PopupIconWindowMenu, u"pm_IconsHide1"_s, u"Ukryj"_s, hide);

    m_IconWindow->setContextMenuPolicy(Qt::CustomContextMenu);
    connectCommand(m_IconWindow, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& P) { showIconsMenu(m_IconWindow->viewport(), P); });
}

void TFrame_FormulWindow::IconWindowMouseUp(QPoint P)
{
    // The focus goes back to the view even when the click hits no thumbnail.
    FocusView();
    if (!m_ActiveView)
        return;
    // Half of the gap between thumbnails is allowed on the axis they are laid along, so a click in
    // a gap still finds a page. A gap of 15 gives 7, one of 10 gives 5.
    const int half = m_IconWindow->DistancePanels() / 2;
    const bool across = m_IconWindow->Style() == fsbs_Horz;
    TFormulPanel* thumb = m_IconWindow->PanelAtPoint(P, across ? half : 0, across ? 0 : half);
    TFormulPanel* page = thumb ? m_ActiveView->FindPanelByPage(thumb->ActivePage()) : nullptr;
    if (!page)
        return;
    // The point is made relative to the thumbnail, turned back and converted to units, which do
    // not depend on scale and so mean the same place on the full-size page.
    QPoint units = thumb->UnrotatePoint(P - QPoint(thumb->Left(), thumb->Top()));
    thumb->GetScaler()->DeviceToUnitsPoint(units, true);
    TScaler* scaler = page->GetScaler();
    const QPoint size = page->UnrotatePoint(QPoint(page->Width(), page->Height()));
    // The absolute value keeps the size positive whatever sign the turning back gives it.
    const double w = std::abs(scaler->DeviceToUnits(size.x(), true, true));
    const double h = std::abs(scaler->DeviceToUnits(size.y(), false, true));
    // The spot is pulled a tenth away from the page's centre, so that what lies
    // near an edge does not end at the edge of the view.
    QPoint target(int(std::lround(1.1 * units.x() - (1.1 * w - w) / 2)),
                  int(std::lround(1.1 * units.y() - (1.1 * h - h) / 2)));
    // With w at 1000 units a click at 0 aims at -50, one at 500 stays at 500 and one at 1000 aims
    // at 1050.
    scaler->UnitsToDevicePoint(target, true);
    m_ActiveView->ScrollToPoint(page, target, 1);
    UpdateThumbnails();
    SyncPageCombo();
    scaler->UnitsToDevicePoint(units, true);
    // The hint points at the clicked spot itself, not at the shifted target, and is held within
    // the page.
    const QPoint spot(std::clamp(units.x(), 0, page->Width()), std::clamp(units.y(), 0, page->Height()));
    QToolTip::showText(m_ActiveView->viewport()->mapToGlobal(QPoint(page->Left(), page->Top()) + spot),
                       u"Tutaj"_s, m_ActiveView, QRect(), 1000);
}
