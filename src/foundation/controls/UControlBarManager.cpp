/*
 * Lets the user float the tool bars of a TControlBar in windows of their own, show or hide them
 * from a menu, and find the arrangement again at the next start. SetControlBar() builds a
 * TUniversalForm for each tool bar and one for the control bar itself, and then the menu items
 * that refer to them. Menu clicks go through ItemClicked() to the form or bar, after which
 * UpdateChecks() derives the check marks from the real state. SaveLayout() and LoadLayout()
 * exchange positions with m_apliParams under m_sectionName; loading starts from SetActive(true),
 * once these and the bar are set.
 */
#include "foundation/controls/UControlBarManager.h"
#include "foundation/UCommand.h"

#include <QFontMetrics>
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QToolBar>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include "foundation/UApliParams.h"
#include "foundation/UMemIniFile.h"
#include "foundation/UQORUtils.h"
#include "foundation/controls/UQORForm.h"
#include "foundation/controls/UQORToolBar.h"
#include "foundation/controls/UniversalForm_Form.h"

using namespace Qt::StringLiterals;

namespace {
// A flag for one start: the menu item sets it, and the next LoadLayout() skips the stored layout
// and clears it.
const QString keyRestore = u"RestoreSTD"_s;
constexpr int tagRestore = 1;

// The first child that takes input itself (tool buttons do not count).
QWidget* firstWindowedChild(QWidget* Bar)
{
    for (QObject* o : Bar->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Labels and tool buttons cannot hold the focus of a floated bar.
        if (w && !w->isWindow() && !qobject_cast<QToolButton*>(w) && !qobject_cast<QLabel*>(w))
            return w;
    }
    return nullptr;
}

QString orderKey(int Top, int Left)
{
    // Padding makes comparing the strings the same as comparing the numbers, row first: Top 4,
    // Left 200 gives "00040200" and sorts before Top 30, Left 5 with "00300005".
    return ZeroPad(QString::number(Top), 4) + ZeroPad(QString::number(Left), 4);
}

// Bars and windows are placed on the way; whatever happens, the bar comes back.
class TBarRestorer {
public:
    TBarRestorer(TControlBar* Bar, bool Visible) : m_bar(Bar), m_visible(Visible) {}
    ~TBarRestorer()
    {
        if (!m_bar)
            return;
        // Runs on normal exit and when an exception leaves the block. The layout is settled while
        // the bar is still hidden, and automatic sizing comes back last.
        RelayoutControlBar(m_bar);
        m_bar->setVisible(m_visible);
        m_bar->SetAutoSize(true);
    }
    TBarRestorer(const TBarRestorer&) = delete;
    TBarRestorer& operator=(const TBarRestorer&) = delete;

private:
    QPointer<TControlBar> m_bar;
    bool m_visible;
};
}

TControlBarManager::TControlBarManager(QObject* Owner) : QObject(Owner) {}

TControlBarManager::~TControlBarManager()
{
    // The menu goes first because its records point to the forms. The same order is kept wherever
    // both are discarded.
    DiscardMenu();
    DiscardForms();
}

void TControlBarManager::SetControlBar(TControlBar* Value)
{
    if (m_controlBar)
        disconnect(m_controlBar, nullptr, this, nullptr);
    DiscardMenu();
    DiscardForms();
    m_controlBar = Value;
    if (!Value)
        return;
    connect(Value, &QObject::destroyed, this, [this] {
        DiscardMenu();
        DiscardForms();
    });
    BuildForms();
}

void TControlBarManager::SetParentForm(QWidget* Value)
{
    m_parentForm = Value;
    // A parent control takes precedence, so the forms are left alone while one is set;
    // BuildForms() chooses in the same way.
    if (!m_parentControl)
        for (TUniversalForm* f : m_forms)
            f->SetParent(Value);
}

void TControlBarManager::SetParentControl(QWidget* Value)
{
    m_parentControl = Value;
    for (TUniversalForm* f : m_forms)
        f->SetParent(Value);
}

void TControlBarManager::SetParentMenu(QMenu* Value)
{
    // Must come before the assignment: RemoveMenu() takes the items out of the menu m_parentMenu
    // names at that moment.
    RemoveMenu();
    m_parentMenu = Value;
    InsertMenu();
}

void TControlBarManager::SetActive(bool Value)
{
    m_active = Value;
    // Switching off changes nothing but the flag; the layout is neither saved nor undone.
    if (Value)
        LoadLayout();
}

TUniversalForm* TControlBarManager::FormOf(const QWidget* Control) const
{
    for (TUniversalForm* f : m_forms)
        if (f->ChildControl() == Control)
            return f;
    return nullptr;
}

QAction* TControlBarManager::MenuItemOf(const TUniversalForm* Form) const
{
    for (const TMenuRec& r : m_menu) {
        if (r.Item->isSeparator())
            continue;
        // A null Form asks for the item that restores the standard settings. The result is the
        // parent menu's item; TwinOf() leads to the one in the bar's popup.
        if (Form ? r.Form == Form : r.Item->data().toInt() == tagRestore)
            return r.Item;
    }
    return nullptr;
}

QAction* TControlBarManager::TwinOf(const QAction* Item) const
{
    for (const TMenuRec& r : m_menu)
        if (r.Item == Item)
            return r.Twin;
    return nullptr;
}

void TControlBarManager::FloatToolBar(QWidget* ToolBar)
{
    TUniversalForm* f = FormOf(ToolBar);
    if (!f)
        return;
    if (!f->Active())
        f->SetActive(true);
    if (QWidget* w = f->Form()) {
        // A floated bar shows all it holds and its whole caption: the title bar also
        // carries the window's icon and buttons, and the frame's own font may be larger.
        if (qobject_cast<QToolBar*>(ToolBar) && w->isWindow()) {
            const QFontMetrics metrics(w->font());
            // With a caption 80 pixels wide and a font height of 16 this gives 120 + 160 = 280. If
            // the bar wants 250 and the window has 200, the window is widened to 280; it is not
            // made narrower here.
            const int titled = metrics.horizontalAdvance(f->Caption()) * 3 / 2 + 10 * metrics.height();
            const int wanted = std::max({w->width(), ToolBar->sizeHint().width(), titled});
            if (wanted > w->width())
                w->resize(wanted, w->height());
        }
        w->show();
        w->raise();
        w->activateWindow();
    }
    UpdateChecks();
}

// --- Tool windows and menu ----------------------------------------------------------------

void TControlBarManager::DiscardForms()
{
    // The list is emptied before the first delete, so a callback that calls FormOf() meanwhile
    // finds no form instead of a deleted one.
    const QList<TUniversalForm*> forms = std::exchange(m_forms, {});
    for (TUniversalForm* f : forms)
        delete f;
}

void TControlBarManager::BuildForms()
{
    DiscardMenu();
    DiscardForms();
    if (!m_controlBar)
        return;
    QWidget* parent = m_parentControl ? m_parentControl.data() : m_parentForm.data();
    auto make = [&](QWidget* child, const QString& caption) {
        auto* f = new TUniversalForm(this);
        // This name begins the form's keys in the stored layout. Tool bars therefore need object
        // names that are distinct and the same at each start, or they would read each other's
        // positions.
        f->setObjectName(u"uf_"_s + child->objectName());
        f->SetChildControl(child);
        f->SetCaption(caption);
        f->SetParent(parent);
        f->OnCreateForm = [](TUniversalForm* s) {
            // Floated before: the window comes back where it was.
            if (s->WidthOrg() + s->HeightOrg() != 0)
                s->SetUsePosition(true);
        };
        // A tool window can close without a menu click, so the check marks are brought up to date
        // here. While forms are being discarded the menu is already empty and this does nothing.
        f->OnDestroyForm = [this](TUniversalForm*) { UpdateChecks(); };
        m_forms << f;
        return f;
    };
    for (QWidget* band : m_controlBar->Bands()) {
        auto* bar = qobject_cast<QToolBar*>(band);
        // Bands that are not tool bars cannot be floated and get no menu item, but SaveLayout()
        // and LoadLayout() still handle their place and size.
        if (!bar)
            continue;
        make(bar, bar->windowTitle())->SetFocusedControl(firstWindowedChild(bar));
    }
    // The control bar's own form comes last: BuildMenu() puts its item after those of the bars,
    // and LoadLayout(), going backwards, restores it first.
    make(m_controlBar, m_caption)->SetUsePosition(true);
    BuildMenu();
}

QAction* TControlBarManager::NewItem(const QString& Caption, TUniversalForm* Form, bool Separator, int Tag)
{
    TMenuRec rec;
    // Each entry exists as two actions, one for the parent menu and one for the bar's popup menu.
    // Either can be clicked, and UpdateChecks() keeps their marks equal.
    for (QAction** a : {&rec.Item, &rec.Twin}) {
        // A separator's text would show as a heading in some styles.
        *a = new QAction(Separator ? QString() : Caption, this);
        (*a)->setSeparator(Separator);
        (*a)->setCheckable(!Separator);
        (*a)->setData(Tag);
        if (!Separator) {
            // The lambda needs a copy of the pointer, because a points into rec, which is gone by
            // the time the item is clicked.
            QAction* item = *a;
            connectCommand(item, &QAction::triggered, this, [this, item] { ItemClicked(item); });
        }
    }
    rec.Form = Form;
    m_menu.push_back(rec);
    return rec.Item;
}

void TControlBarManager::BuildMenu()
{
    DiscardMenu();
    for (TUniversalForm* f : m_forms) {
        if (f->ChildControl() == m_controlBar) {
            NewItem(u"-"_s, nullptr, true);
            NewItem(u"W osobnym oknie"_s, f, false);
        } else {
            NewItem(f->Caption(), f, false);
        }
    }
    NewItem(u"-"_s, nullptr, true);
    NewItem(u"Przywróć ustawienia standardowe"_s, nullptr, false, tagRestore);
    InsertMenu();
    UpdateChecks();
}

void TControlBarManager::RemoveMenu()
{
    // Takes the actions out of the menus without deleting them, so InsertMenu() can put the same
    // ones back. Actions that are not in a menu are simply passed over.
    QMenu* popup = m_controlBar ? m_controlBar->PopupMenu() : nullptr;
    for (const TMenuRec& r : m_menu) {
        if (m_parentMenu)
            m_parentMenu->removeAction(r.Item);
        if (popup)
            popup->removeAction(r.Twin);
    }
}

void TControlBarManager::InsertMenu()
{
    // Removing first keeps a repeated call from leaving items in twice. Without a parent menu the
    // popup gets none either.
    RemoveMenu();
    if (!m_parentMenu)
        return;
    QMenu* popup = m_controlBar ? m_controlBar->PopupMenu() : nullptr;
    for (const TMenuRec& r : m_menu) {
        m_parentMenu->addAction(r.Item);
        if (popup)
            popup->addAction(r.Twin);
    }
}

void TControlBarManager::DiscardMenu()
{
    // The actions leave both menus before they are deleted.
    RemoveMenu();
    for (const TMenuRec& r : std::exchange(m_menu, {})) {
        delete r.Item;
        delete r.Twin;
    }
}

void TControlBarManager::UpdateChecks()
{
    for (const TMenuRec& r : m_menu) {
        if (r.Item->isSeparator())
            continue;
        bool checked = false;
        if (r.Item->data().toInt() == tagRestore) {
            checked = ReadBool(keyRestore, false);
        } else if (r.Form && r.Form->ChildControl() == m_controlBar) {
            checked = r.Form->Active();
        } else if (r.Form && r.Form->ChildControl()) {
            const bool floating = r.Form->Active();
            // A floating bar is checked by its remembered visibility, a docked one by its own
            // state. isHidden() is used because isVisible() would also be false whenever the main
            // window is hidden.
            checked = (r.Form->ChildVisibleOrg() && floating) || (!r.Form->ChildControl()->isHidden() && !floating);
        }
        // setChecked() does not emit triggered, so this cannot lead back into ItemClicked().
        r.Item->setChecked(checked);
        r.Twin->setChecked(checked);
    }
}

void TControlBarManager::ItemClicked(QAction* Item)
{
    const auto rec = std::find_if(m_menu.begin(), m_menu.end(),
                                  [Item](const TMenuRec& r) { return r.Item == Item || r.Twin == Item; });
    if (rec == m_menu.end())
        return;
    // Qt toggles a checkable action before it emits triggered, so this is already the state the
    // user asked for.
    const bool checked = Item->isChecked();
    TUniversalForm* f = rec->Form;
    if (Item->data().toInt() == tagRestore) {
        if (checked) {
            AppMessageBox(u"Standardowe ustawienia paska narzędzi zostaną przywrócone po ponownym uruchomieniu programu."_s,
                          u"Informacja"_s, Questions::Button::Ok, Questions::Kind::Information);
        }
        // Unchecking is written too, so the user can take the request back before the next start.
        Write(keyRestore, checked);
    } else if (f && f->ChildControl() == m_controlBar) {
        f->SetActive(checked);
    } else if (f && f->ChildControl()) {
        // While the bar floats, unchecking changes just this flag and leaves the widget shown in
        // its window; a docked bar is hidden at once.
        f->SetChildVisibleOrg(checked);
        if (checked)
            f->ChildControl()->show();
        else if (!f->Active())
            f->ChildControl()->hide();
    }
    // The click changed the mark of one action only; this brings its twin into line.
    UpdateChecks();
}

// --- Layout ----------------------------------------------------------------------------------

bool TControlBarManager::ReadBool(const QString& Key, bool Current) const
{
    if (!m_apliParams || !m_apliParams->SectionValueExists(m_sectionName, Key))
        return Current;
    const std::optional<int> n = TryStrToInt(IniValueText(m_apliParams->ReadSectionValue(m_sectionName, Key)));
    // A missing value or one that is not a number gives Current; otherwise 0 is false and any
    // other number true.
    return n ? *n != 0 : Current;
}

int TControlBarManager::ReadInt(const QString& Key, int Current) const
{
    if (!m_apliParams || !m_apliParams->SectionValueExists(m_sectionName, Key))
        return Current;
    return TryStrToInt(IniValueText(m_apliParams->ReadSectionValue(m_sectionName, Key))).value_or(Current);
}

void TControlBarManager::Write(const QString& Key, const QVariant& Value)
{
    if (m_apliParams)
        m_apliParams->WriteSectionValue(m_sectionName, Key, Value);
}

void TControlBarManager::SaveLayout()
{
    if (!m_apliParams || m_sectionName.isEmpty() || !m_controlBar)
        return;
    const QString bar = m_controlBar->objectName();
    Write(bar + u"_W"_s, m_controlBar->width());
    Write(bar + u"_H"_s, m_controlBar->height());
    for (QWidget* band : m_controlBar->Bands()) {
        const QString n = band->objectName();
        Write(n + u"_L"_s, band->x());
        Write(n + u"_T"_s, band->y());
        // A band cut short by a narrow window, or measured before its controls were filled,
        // is stored whole: the next start would otherwise hide its controls behind the chevron.
        const bool toolBar = qobject_cast<QToolBar*>(band);
        Write(n + u"_W"_s, toolBar ? std::max(TControlBar::GivenWidth(band), band->sizeHint().width()) : band->width());
        Write(n + u"_H"_s, band->height());
        Write(n + u"_V"_s, !band->isHidden());
    }
    for (TUniversalForm* f : m_forms) {
        const QString n = f->objectName();
        if (QWidget* w = f->Form())
            Write(n + u"_M"_s, int(QGuiApplication::screens().indexOf(w->screen())));
        Write(n + u"_A"_s, f->Active());
        Write(n + u"_CVO"_s, f->ChildVisibleOrg());
        Write(n + u"_FL"_s, f->FormLeft());
        Write(n + u"_FT"_s, f->FormTop());
        Write(n + u"_FW"_s, f->FormWidth());
        Write(n + u"_FH"_s, f->FormHeight());
        Write(n + u"_OL"_s, f->LeftOrg());
        Write(n + u"_OT"_s, f->TopOrg());
        Write(n + u"_OW"_s, f->WidthOrg());
        Write(n + u"_OH"_s, f->HeightOrg());
    }
    // Called after the values are written, so a handler finds the complete layout in the
    // parameters.
    if (OnSaveParams)
        OnSaveParams(this);
}

void TControlBarManager::LoadLayout()
{
    // The layout loads once. A call that comes before the parameters, section name or bar are set
    // returns with m_loaded still false, so a later one can do the work.
    if (m_loaded || !m_apliParams || m_sectionName.isEmpty() || !m_controlBar)
        return;
    m_loaded = true;
    if (ReadBool(keyRestore, false)) {
        // This start keeps the layout the program was built with.
        Write(keyRestore, false);
        UpdateChecks();
        return;
    }
    TControlBar* cb = m_controlBar;
    try {
        // The visibility has to be read before hide() on the next line, or the bar would come back
        // hidden.
        TBarRestorer restorer(cb, !cb->isHidden());
        cb->hide();
        // Automatic sizing would work against the stored sizes applied below; the restorer turns
        // it on again.
        cb->SetAutoSize(false);
        cb->AlignBands();

        const QString bar = cb->objectName();
        const int w = ReadInt(bar + u"_W"_s, 0);
        const int h = ReadInt(bar + u"_H"_s, 0);
        // Zero stands for a size that was not stored, and the current one is kept.
        if (w != 0)
            cb->resize(w, cb->height());
        if (h != 0)
            cb->resize(cb->width(), h);

        QList<QWidget*> bands = cb->Bands();
        // Bands are placed row by row from the left, in their stored order. One without stored
        // values sorts by its present place, and equal places keep the order of Bands().
        std::stable_sort(bands.begin(), bands.end(), [this](QWidget* a, QWidget* b) {
            const QString ka = orderKey(ReadInt(a->objectName() + u"_T"_s, a->y()), ReadInt(a->objectName() + u"_L"_s, a->x()));
            const QString kb = orderKey(ReadInt(b->objectName() + u"_T"_s, b->y()), ReadInt(b->objectName() + u"_L"_s, b->x()));
            return ka < kb;
        });
        for (QWidget* band : bands) {
            const QString n = band->objectName();
            const int bw = ReadInt(n + u"_W"_s, band->width());
            const int bh = ReadInt(n + u"_H"_s, band->height());
            const int bl = ReadInt(n + u"_L"_s, band->x());
            const int bt = ReadInt(n + u"_T"_s, band->y());
            auto* tb = qobject_cast<TQORToolBar*>(band);
            // A tool bar that sizes itself is only moved, and its stored width and height are
            // ignored. Negative coordinates become 0 here.
            if (tb && tb->AutoSize())
                band->move(std::max(bl, 0), std::max(bt, 0));
            else
                // A width stored before the band's buttons grew (a longer caption) would
                // hide them behind the band's chevron: the band is never narrower than
                // what it holds.
                band->setGeometry(bl, bt, std::max(bw, band->sizeHint().width()), bh);
            band->setVisible(ReadBool(n + u"_V"_s, !band->isHidden()));
        }

        for (qsizetype i = m_forms.size() - 1; i >= 0; --i) {
            TUniversalForm* f = m_forms[i];
            const QString n = f->objectName();
            // Read before SetUsePosition(true) and set again at the end, so the setting outlasts
            // the use of the stored position.
            const bool byCursor = f->ShowByCursor();
            f->SetUsePosition(true);
            f->SetMonitorNum(ReadInt(n + u"_M"_s, 0));
            f->SetFormLeft(ReadInt(n + u"_FL"_s, 0));
            f->SetFormTop(ReadInt(n + u"_FT"_s, 0));
            f->SetFormWidth(ReadInt(n + u"_FW"_s, 0));
            f->SetFormHeight(ReadInt(n + u"_FH"_s, 0));
            f->SetLeftOrg(ReadInt(n + u"_OL"_s, 0));
            f->SetTopOrg(ReadInt(n + u"_OT"_s, 0));
            f->SetWidthOrg(ReadInt(n + u"_OW"_s, 0));
            f->SetHeightOrg(ReadInt(n + u"_OH"_s, 0));
            // A floated bar opens its window without taking the focus.
            QWidget* focused = f->FocusedControl();
            f->SetFocusedControl(nullptr);
            // Comes after the position and size, because activating is what opens the window and
            // it should open in its stored place.
            f->SetActive(ReadBool(n + u"_A"_s, false));
            f->SetChildVisibleOrg(ReadBool(n + u"_CVO"_s, false));
            f->SetFocusedControl(focused);
            if (byCursor)
                f->SetShowByCursor(true);
        }
    } catch (...) {
        // A damaged layout leaves the bars where they are.
    }
    // Outside the block, so the restorer has already run and the marks reflect the final state,
    // also after a layout that failed to load.
    UpdateChecks();
    if (OnLoadParams)
        OnLoadParams(this);
}
