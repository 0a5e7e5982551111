/*
 * Builds the window's commands, menus and tool bars, and keeps their enabled state, check marks,
 * captions and pictures in step with the document. The command and layout tables drive it: the
 * menus are filled first, which creates one action for each command listed, and the connect
 * methods and tool bars then look those actions up by id. A user's action runs its handler through
 * triggered. Afterwards UpdateCommands takes one snapshot from commandState and applies it to the
 * actions, and from there to the field buttons. Undo and redo additionally put the tabs back in
 * their former order.
 */
#include "docwindow/FormulWindow_Frame.h"
#include "foundation/UCommand.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulErrPanel.h"
#include "foundation/UApliParams.h"
#include "foundation/controls/UControlBarManager.h"
#include "foundation/controls/UMenuHistory.h"
#include "foundation/controls/UQORToolBar.h"
#include "docwindow/FormulWindow_Commands.h"
#include "docwindow/UCommandImages.h"
#include "docwindow/UFormulWindowController.h"
#include "help/UHelpMan.h"
#include "docwindow/USaveSet.h"

using namespace Qt::StringLiterals;

namespace {

// A step through the undo history shows the set as any change does. A set the step read
// anew comes in the order it is saved in: the tabs of the documents that stay keep the order
// they had, and a document the step brings back stands behind its main document, else behind
// the one before it in the set. The document on show stays on show.
void showHistoryStep(TFrame_FormulWindow& Frame, const std::function<void()>& Step)
{
    // The tab position of each document before the step, by ID. It serves both as the sort key of
    // the documents that stay and as the test for which ones are new.
    QHash<QString, int> before;
    for (int i = 0; i < Frame.TabCount(); ++i)
        if (const TFormulData* d = Frame.TabDocument(i))
            before.insert(d->ID(), i);
    // Kept as an ID and not as a pointer: the step may read the set anew, and then other objects
    // stand for the same documents.
    const QString shown = Frame.ActiveDocument() ? Frame.ActiveDocument()->ID() : QString();
    Step();
    std::vector<std::pair<double, TFormulScrollBox*>> tabs;
    // Position of the last document known from before. While none has been met it is -1, so a new
    // document at the head of the set gets -0.5 and sorts before old tab 0.
    double last = -1;
    for (int i = 0; i < Frame.TabCount(); ++i) {
        const TFormulData* d = Frame.TabDocument(i);
        const auto known = d ? before.constFind(d->ID()) : before.cend();
        double key = 0;
        if (known != before.cend()) {
            // Only a document known from before moves last on, so several new ones in a row all
            // refer to the same neighbour.
            key = last = *known;
        } else {
            const TFormulData* main = d && d->MainDataCount() > 0 ? d->GetMainData(0) : nullptr;
            const auto mainKnown = main ? before.constFind(main->ID()) : before.cend();
            // The half puts a new document between two old positions: with its main document at
            // old tab 2 it gets 2.5, behind 2 and before 3. A main document that is itself new has
            // no old position, so last is used instead.
            key = (mainKnown != before.cend() ? *mainKnown : last) + 0.5;
        }
        tabs.emplace_back(key, Frame.TabView(i));
    }
    // Two documents brought back behind the same neighbour have equal keys, for example 2.5 twice.
    // The stable sort keeps them in the order of the set.
    std::stable_sort(tabs.begin(), tabs.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    // Places left of to are final. The view wanted there is searched from to onwards and asked for
    // anew each time, because every move shifts the tabs between the two places by one.
    for (int to = 0; to < int(tabs.size()); ++to)
        for (int from = to; from < Frame.TabCount(); ++from)
            if (Frame.TabView(from) == tabs[size_t(to)].second) {
                if (from != to)
                    Frame.TabControl()->moveTab(from, to);
                break;
            }
    // A document that the step took out of the set is not found here, and whatever the step left
    // on show then stays.
    for (int i = 0; i < Frame.TabCount(); ++i)
        if (TFormulData* d = Frame.TabDocument(i); d && d->ID() == shown) {
            if (d != Frame.ActiveDocument())
                Frame.ShowDocument(d);
            break;
        }
}

}   // namespace

// --- Menus -------------------------------------------------------------------------------------------

QAction* TFrame_FormulWindow::makeCommand(const TCommandInfo& Info, QMenu* Menu)
{
    // The frame is the action's parent, also when the action sits in a menu. Command(Name) relies
    // on this, as it searches the frame's direct children only.
    auto* a = new QAction(CommandText(Info.Caption), this);
    a->setObjectName(CommandText(Info.Name));
    // Hint and Key are tested by their first character, so a table entry without one must hold an
    // empty string and not a null pointer.
    if (*Info.Hint)
        a->setStatusTip(CommandText(Info.Hint));
    if (*Info.Key)
        a->setShortcut(QKeySequence(CommandText(Info.Key)));
    if (Info.Flags & cfCheckable)
        a->setCheckable(true);
    if (Info.Flags & cfChecked)
        a->setChecked(true);
    if (Info.Flags & cfDisabled)
        a->setEnabled(false);
    if (Info.Flags & cfHidden)
        a->setVisible(false);
    // A command without a menu is added to the frame itself, since an action's shortcut works only
    // while the action belongs to some widget.
    if (Menu)
        Menu->addAction(a);
    else
        addAction(a);
    // One slot per id: making the same command a second time would replace the entry here, while
    // the first action stayed in its menu and was no longer updated. A command should therefore
    // stand in the menu layouts once.
    m_Commands[std::size_t(Info.Id)] = a;
    return a;
}

QAction* TFrame_FormulWindow::Command(const QString& Name) const
{
    // Gives null for an unknown name. Object names come from the command table, so a name changed
    // there must be changed at the callers too.
    return findChild<QAction*>(Name, Qt::FindDirectChildrenOnly);
}

// Turns the flat entry list into nested menus with a stack whose top receives the next entry. For
// command A, Submenu, command B, SubmenuEnd, command C, the items A and C land in Menu and B in
// the submenu. Each Submenu needs its SubmenuEnd: one too many would pop Menu itself and leave the
// stack empty for the next entry.
void TFrame_FormulWindow::fillMenu(QMenu* Menu, std::span<const TMenuEntry> Entries)
{
    std::vector<QMenu*> open{Menu};
    for (const TMenuEntry& e : Entries) {
        QMenu* into = open.back();
        switch (e.What) {
        case TMenuEntry::Command:
            makeCommand(CommandInfo(e.Id), into);
            break;
        case TMenuEntry::Separator:
            into->addSeparator();
            break;
        case TMenuEntry::Submenu:
            // Count is no command but marks a submenu that has only a title. Such a submenu gets
            // no action in m_Commands and cannot be reached by id.
            if (e.Id == TCommandId::Count) {
                open.push_back(into->addMenu(CommandText(e.Title)));
            } else {
                // An item of its own that holds the submenu: the tool bar shows it as a button.
                QAction* item = makeCommand(CommandInfo(e.Id), into);
                // QAction::setMenu does not take ownership of the menu, so the frame is made its
                // parent and deletes it.
                auto* sub = new QMenu(item->text(), this);
                sub->setObjectName(item->objectName() + u"Menu"_s);
                item->setMenu(sub);
                open.push_back(sub);
            }
            break;
        case TMenuEntry::SubmenuEnd:
            open.pop_back();
            break;
        }
    }
}

// Must run before the tool bars are built, which take their actions and m_Menu from here. Within
// it the menus are filled before any connect method runs, because those look up actions and menus
// that have to exist by then.
void TFrame_FormulWindow::buildMenus()
{
    m_Menu = new QMenuBar(this);
    m_Menu->setObjectName(u"tb_Menu"_s);
    // The bar is later moved into a band of the control bar. A native menu bar, as on macOS, would
    // leave the window and that band would stay empty.
    m_Menu->setNativeMenuBar(false);
    for (const TMenuLayout& layout : MenuBarLayout()) {
        QMenu* menu = m_Menu->addMenu(CommandText(layout.Title));
        // The layout's names are the keys by which findChild gets at single menus later, such as
        // menu_Files, menu_Edit and m_View.
        menu->setObjectName(CommandText(layout.Name));
        fillMenu(menu, layout.Entries);
        // A menu opened at once after a step shows the commands as that step left them.
        connectCommand(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
    }
    // Decided by whether a hook is set while the menus are being built. The command's handler
    // tests the hook again before it calls it.
    Command(TCommandId::Options)->setEnabled(bool(OptionsDialogHook()));
    connectFileCommands();
    connectEditCommands();
    connectViewCommands();
    connectDocumentCommands();
    joinHistoryAndHelp();
}

void TFrame_FormulWindow::joinHistoryAndHelp()
{
    // Found by the object name that the menu layout gave it, so this works only after all menus
    // have been filled.
    auto* files = findChild<QMenu*>(u"menu_Files"_s);
    // The recent files follow at the end of the menu.
    m_MenuHistory = new TMenuHistory(this);
    m_MenuHistory->setObjectName(u"MenuHistory1"_s);
    m_MenuHistory->SetApliParams(ApliParams());
    m_MenuHistory->SetMenu(files);
    m_MenuHistory->OnHistClick = [this](QAction*, const QString& Entry) { MenuHistory1HistClick(Entry); };
    m_MenuHistory->OnAllHistClick = [this](TMenuHistory*) { MenuHistory1AllHistClick(); };
    connectCommand(files, &QMenu::aboutToShow, this, [this] { RefreshRecentFiles(); });
    FillHelpMenu(findChild<QMenu*>(u"m_HelpMenu"_s), this);
}

// Drops the checked state that triggered carries. Handlers that need it are connected through
// onToggle.
void TFrame_FormulWindow::onCommand(TCommandId Id, std::function<void()> Handler)
{
    connectCommand(Command(Id), &QAction::triggered, this, [Handler = std::move(Handler)] { Handler(); });
}

// Connected to triggered and not to toggled: setChecked, which UpdateCommands uses to show the
// current state, emits no triggered and so cannot run the handler again.
void TFrame_FormulWindow::onToggle(TCommandId Id, std::function<void(bool On)> Handler)
{
    connectCommand(Command(Id), &QAction::triggered, this, [Handler = std::move(Handler)](bool On) { Handler(On); });
}

void TFrame_FormulWindow::connectFileCommands()
{
    using enum TCommandId;
    onCommand(Open, [this] { OpenDataFileByDialog(); });
    onCommand(Save, [this] { SaveClick(*this); });
    onCommand(SaveAs, [this] { SaveAsClick(*this); });
    onCommand(CloseDoc, [this] { menu_CloseDocClick(); });
    onCommand(Print, [this] { menu_PrintClick(); });
    onCommand(ExportClipboard, [this] { menu_ExportClipboardClick(); });
    onCommand(ExpFormulQOR, [this] { menu_ExpFormulQORClick(); });
    onCommand(ExportPDF, [this] { menu_exportPDFClick(); });
    onCommand(ExportEMF, [this] { menu_ExportEMFClick(); });
    onCommand(ImportClipboard, [this] { menu_ImportClipboardClick(); });
    onCommand(ImpFormulQOR, [this] { menu_ImpFormulQORClick(); });
    onCommand(MailWithData, [this] { m_mailWithDataClick(); });
    onCommand(MailPDF, [this] { m_mailPDFClick(); });
    onCommand(NewWindow, [this] { OpenNewWindow(); });
    onCommand(Options, [this] {
        if (OptionsDialogHook())
            OptionsDialogHook()(this);
    });
}

void TFrame_FormulWindow::connectEditCommands()
{
    using enum TCommandId;
    // Both directions go through showHistoryStep, so that tab order and shown document survive a
    // step that reads the set anew.
    onCommand(UndoData, [this] { showHistoryStep(*this, [this] { m_Controller->Undo(); }); });
    onCommand(RedoData, [this] { showHistoryStep(*this, [this] { m_Controller->Redo(); }); });
    // One handler serves all six. The id is captured by value, as the loop variable is gone when
    // the command runs.
    for (TCommandId id : {Undo, Cut, Copy, Paste, Del, SelectAll})
        onCommand(id, [this, id] { editCommand(id); });
    onCommand(CopyData, [this] { menu_CopyDataClick(); });
    onCommand(PasteData, [this] { menu_PasteDataClick(); });
    connectCommand(findChild<QMenu*>(u"menu_Edit"_s), &QMenu::aboutToShow, this, [this] { menu_EditClick(); });
}

void TFrame_FormulWindow::connectViewCommands()
{
    using enum TCommandId;
    onCommand(ZoomIn, [this] { b_ZoomInClick(); });
    onCommand(ZoomOut, [this] { b_ZoomOutClick(); });
    onCommand(AdjustW, [this] { b_AdjustWClick(); });
    onCommand(TwoCols, [this] { m_2ColsClick(); });
    onToggle(Icons, [this](bool On) {
        ShowIcons(On);
        // Stores what IconsVisible reports after the change and not On, so the saved setting
        // matches the state actually reached.
        ApliParams()->SetParam(u"IconsVisible"_s, IconsVisible());
    });
    // An action group is exclusive by default: checking one position unchecks the other three.
    auto* positions = new QActionGroup(this);
    // Positions are numbered in the order of the list below: left 1, top 2, right 3, bottom 4.
    // Reordering the list would change the number handed to iconsPosChosen.
    int pos = 1;
    for (TCommandId id : {IconLeft, IconTop, IconRight, IconBottom}) {
        positions->addAction(Command(id));
        onCommand(id, [this, pos] { iconsPosChosen(pos); });
        ++pos;
    }
    onToggle(ToWindow, [this](bool On) { iconsToWindowChosen(On); });
    // The bar is looked up by name when the command runs, since the menus are connected before the
    // tool bars exist. The name must match the one given in buildScaleBar.
    onCommand(Scale, [this] { m_ControlBarManager->FloatToolBar(findChild<QWidget*>(u"tb_Scale"_s)); });
    onCommand(GotoPage, [this] { m_ControlBarManager->FloatToolBar(findChild<QWidget*>(u"tb_GoToPage"_s)); });
    onCommand(GoToErr, [this] { FocusErrorList(); });
    onToggle(HiddenErr, [this](bool On) {
        m_ErrPanel->SetShowHidden(On);
        m_ErrPanel->UpdateButtons();
    });
    onToggle(InfoErr, [this](bool On) {
        m_ErrPanel->SetShowInfo(On);
        m_ErrPanel->UpdateButtons();
    });
    onToggle(HideStatusbar, [this](bool On) {
        // The command is worded the other way round: checked means that the bar is hidden. The
        // saved parameter has the same sense as the check mark.
        m_StatusBar->setVisible(!On);
        ApliParams()->SetParam(u"StatBarHide"_s, On);
    });
    connectCommand(findChild<QMenu*>(u"m_View"_s), &QMenu::aboutToShow, this, [this] { FillWindowMenu(); });
}

void TFrame_FormulWindow::connectDocumentCommands()
{
    using enum TCommandId;
    onCommand(ConnectToMainForm, [this] { menu_ConnectToMainFormClick(); });
    onCommand(DisconnectSubForm, [this] { menu_DisconnectSubFormClick(); });
    onCommand(DocDelete, [this] { menu_DocDeleteClick(); });
    onToggle(CalcDoc, [this](bool On) {
        m_Controller->CalcDocClick(On);
        KeepErrorPanelOnScreen();
    });
    onCommand(UpperCase, [this] { menu_UpperCaseClick(); });
    onCommand(FontDoc, [this] { menu_FontDocClick(); });
    onCommand(StopEdit, [this] { menu_StopEditClick(); });
    onCommand(GoToField, [this] { m_ControlBarManager->FloatToolBar(findChild<QWidget*>(u"tb_GoToField"_s)); });
    onCommand(OpenAdder, [this] { menu_OpenAdderClick(); });
    onToggle(SetNoCalc, [this](bool Checked) { menu_SetNoCalcClick(Checked); });
    onCommand(Notes, [this] { menu_NotesClick(); });
    onCommand(Calendar, [this] {
        // Tested again at the moment of use, because the enabled state of the command may lag
        // behind: updates are put off by a timer.
        if (EditorOpen() && m_ActiveManager->CanShowCalendar())
            m_ActiveManager->ShowCalendar(m_ActiveManager->Editor());
    });
    // The open field's topic when it has one, else the document's help.
    for (TCommandId id : {HelpToDoc1, HelpToDoc2})
        onCommand(id, [this] {
            // The order matters: without a manager nothing happens, and HelpExec is called as part
            // of the test, its true result ending the handler before the document's help is
            // opened.
            if (!m_ActiveManager || m_ActiveManager->HelpExec() || !m_ActiveDocument)
                return;
            ShowDocumentHelp(this, m_ActiveDocument->HelpFileName(), m_ActiveDocument->HelpIndexPage(), QString());
        });
}

// --- Tool bars -------------------------------------------------------------------------------------

TQORToolBar* TFrame_FormulWindow::newToolBar(const QString& Name, const QString& Caption)
{
    auto* bar = new TQORToolBar(m_ControlBar);
    bar->setObjectName(Name);
    bar->setWindowTitle(Caption);
    return bar;
}

// Needs the commands and m_Menu from buildMenus and a QVBoxLayout already set on the frame. The
// control bar comes first because newToolBar makes every bar its child, and the manager comes
// last, when all bands are in place.
void TFrame_FormulWindow::buildToolBars()
{
    m_ControlBar = new TControlBar(this);
    m_ControlBar->setObjectName(u"ControlBar"_s);
    QWidget* buttons = buildButtonsBar();
    QWidget* pages = buildPagesBar();
    QWidget* scale = buildScaleBar();
    QWidget* fields = buildFieldsBar();
    arrangeBands(buttons, {pages, scale, fields});
    buildControlBarManager();
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_ControlBar);
}

QWidget* TFrame_FormulWindow::buildButtonsBar()
{
    TQORToolBar* buttons = newToolBar(u"tb_Buttons"_s, u"Przyciski"_s);
    for (const TBarButton& button : ButtonsBarCommands()) {
        QAction* command = Command(button.Command);
        buttons->addAction(command);
        // The tool bar creates the button for an action inside addAction, so it can be fetched and
        // named only afterwards.
        buttons->widgetForAction(command)->setObjectName(CommandText(button.Name));
    }
    buttons->addSeparator();
    addViewButtons(buttons);
    buttons->addSeparator();
    addFieldButtons(buttons);
    return buttons;
}

void TFrame_FormulWindow::addViewButtons(QToolBar* Bar)
{
    // A button with a default action takes its text, picture and enabled state from the command
    // and triggers it when clicked, so it needs no connection of its own.
    auto commandButton = [this, Bar](const QString& Name, TCommandId Id) {
        auto* b = new QToolButton(Bar);
        b->setObjectName(Name);
        b->setDefaultAction(Command(Id));
        AddBarButton(Bar, b);
    };
    commandButton(u"b_ZoomIn"_s, TCommandId::ZoomIn);
    commandButton(u"b_ZoomOut"_s, TCommandId::ZoomOut);
    // These buttons are not tied to an action. Each one needs its click connected by hand, and its
    // enabled and checked state has to be set separately.
    auto toggleButton = [Bar](const QString& Name, const QString& Caption, const QString& Hint) {
        auto* b = new QToolButton(Bar);
        b->setObjectName(Name);
        b->setText(Caption);
        if (!Hint.isEmpty())
            b->setToolTip(Hint);
        b->setCheckable(true);
        AddBarButton(Bar, b);
        return b;
    };
    m_AdjustW = toggleButton(u"b_AdjustW"_s, u"Dopasuj"_s, u"Dopasowuje widok do szerokości okna"_s);
    connectCommand(m_AdjustW, &QToolButton::clicked, this, [this] { b_AdjustWClick(); });
    m_ColCountButton = toggleButton(u"b_ColCount"_s, u"1/2"_s, u"Przełącza wyświetlanie 1 / 2 kolumny"_s);
    connectCommand(m_ColCountButton, &QToolButton::clicked, this, [this] {
        QAction* cols = Command(TCommandId::TwoCols);
        // setChecked does not emit triggered, so the command's handler does not run by itself. The
        // check mark is turned first and the method then called directly, as if the command had
        // been chosen.
        cols->setChecked(!cols->isChecked());
        m_2ColsClick();
    });
    m_IconsButton = toggleButton(u"b_Icons"_s, u"Miniaturki"_s, QString());
    connectCommand(m_IconsButton, &QToolButton::clicked, this, [this] {
        // Turns round what is on screen and not the button's own check mark, which a click has
        // already changed by itself.
        ShowIcons(!IconsVisible());
        ApliParams()->SetParam(u"IconsVisible"_s, IconsVisible());
    });
    m_IconsButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connectCommand(m_IconsButton, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& P) { showIconsMenu(m_IconsButton, P); });
}

void TFrame_FormulWindow::addFieldButtons(QToolBar* Bar)
{
    // The list must hold the buttons in the order of FieldButtons(), as updateFieldButtons pairs
    // the two by index. Clearing it first keeps that true if the bar is filled again.
    m_FieldButtonWidgets.clear();
    for (const TFieldButton& button : FieldButtons()) {
        auto* b = new QToolButton(Bar);
        m_FieldButtonWidgets.emplace_back(b);
        b->setObjectName(CommandText(button.Name));
        b->setText(CommandText(button.Caption));
        b->setToolTip(CommandText(*button.Hint ? button.Hint : button.Caption));
        // Keeps the keyboard where it is, for instance in the open field editor, which the
        // commands behind these buttons act on.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setEnabled(false);
        b->setIcon(CommandImage(CommandInfo(button.Command).Image));
        AddBarButton(Bar, b);
        // click is a pointer to a member function, copied out of the table entry and called on
        // this frame.
        connectCommand(b, &QToolButton::clicked, this, [this, click = button.Click] { (this->*click)(); });
    }
}

QComboBox* TFrame_FormulWindow::addBox(QToolBar* Bar, const QString& Label, const QString& Name, const QString& Hint,
                                       int MinimumLength)
{
    auto* label = new QLabel(Label, Bar);
    auto* box = new QComboBox(Bar);
    box->setObjectName(Name);
    box->setToolTip(Hint);
    box->setMinimumContentsLength(MinimumLength);
    // The buddy gives the box the Alt letter marked with & in the label. The keyboard handling
    // also finds the box through it, looking for the label among the children of the box's parent,
    // so both must stay in the same bar.
    label->setBuddy(box);
    Bar->addWidget(label);
    Bar->addWidget(box);
    return box;
}

QWidget* TFrame_FormulWindow::buildPagesBar()
{
    TQORToolBar* pages = newToolBar(u"tb_GoToPage"_s, u"Strona"_s);
    m_Pages = addBox(pages, u"&Strona: "_s, u"l_Pages"_s, u"Skok do strony dokumentu"_s, 3);
    auto* prev = new QToolButton(pages);
    prev->setObjectName(u"b_PrevPage"_s);
    prev->setArrowType(Qt::UpArrow);
    auto* next = new QToolButton(pages);
    next->setObjectName(u"b_NextPage"_s);
    next->setArrowType(Qt::DownArrow);
    pages->addWidget(prev);
    pages->addWidget(next);
    // activated comes only from a choice by the user. Code that sets the current page in the box
    // therefore does not set off another jump.
    connectCommand(m_Pages, &QComboBox::activated, this, [this] { l_PagesClick(); });
    connectCommand(prev, &QToolButton::clicked, this, [this] { b_PrevPageClick(); });
    connectCommand(next, &QToolButton::clicked, this, [this] { b_NextPageClick(); });
    return pages;
}

QWidget* TFrame_FormulWindow::buildScaleBar()
{
    TQORToolBar* scale = newToolBar(u"tb_Scale"_s, u"Skala"_s);
    m_Scale = addBox(scale, u"S&kala: "_s, u"l_Scale"_s, u"Skalowanie widoku"_s, 8);
    connectCommand(m_Scale, &QComboBox::activated, this, [this] { l_ScaleClick(); });
    // The event filter waits for the list to be shown and then calls l_ScaleDropDown.
    m_Scale->view()->installEventFilter(this);
    return scale;
}

QWidget* TFrame_FormulWindow::buildFieldsBar()
{
    TQORToolBar* fields = newToolBar(u"tb_GoToField"_s, u"Pole"_s);
    m_Fields = addBox(fields, u"P&ole: "_s, u"l_Fields"_s, u"Wybór pola do edycji"_s, 6);
    // Must come before lineEdit() is used below, which is null as long as the box is not editable.
    m_Fields->setEditable(true);
    // Otherwise Enter would add the typed text to the list as a new entry.
    m_Fields->setInsertPolicy(QComboBox::NoInsert);
    // A number is taken as typed: completing "3" to "30" would open another position.
    m_Fields->setCompleter(nullptr);
    connectCommand(m_Fields, &QComboBox::activated, this, [this] { l_FieldsClick(); });
    // textEdited reports typing only. Text set by code, as when the keyboard handling copies a
    // list entry into the box, does not come back through l_FieldsChange.
    connectCommand(m_Fields->lineEdit(), &QLineEdit::textEdited, this, [this] { l_FieldsChange(); });
    // Up and Down in the box move the list shown while typing along.
    connectCommand(m_Fields, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (m_FieldsTyping && m_FieldsTyping->isVisible() && Index >= 0)
            m_FieldsTyping->setCurrentIndex(m_Fields->model()->index(Index, m_Fields->modelColumn()));
    });
    m_Fields->installEventFilter(this);
    // After the list's own handler was installed, so that this one comes first.
    m_Fields->view()->installEventFilter(this);
    return fields;
}

// Positions follow from the size hints, so the bars must be filled before this is called.
void TFrame_FormulWindow::arrangeBands(QWidget* Buttons, const QList<QWidget*>& Boxes)
{
    // The standard layout: the menu, the buttons, then the three boxes; the
    // manager puts back what the user arranged.
    auto* menuBand = new QWidget(m_ControlBar);
    menuBand->setObjectName(u"tb_Menu"_s);
    menuBand->setWindowTitle(u"Menu"_s);
    auto* menuRow = new QHBoxLayout(menuBand);
    menuRow->setContentsMargins(0, 0, 0, 0);
    m_Menu->setParent(menuBand);
    // The rows share one height (the tallest band's): the menu stands in the middle of
    // its row instead of on top of an empty strip.
    menuRow->addWidget(m_Menu, 0, Qt::AlignVCenter);
    const QList<QList<QWidget*>> rows{{menuBand}, {Buttons}, Boxes};
    int top = 2;
    // Bands go from left to right with a gap of 2: widths of 100 and 80 give left edges of 2 and
    // 104. The next row starts 2 below the tallest band of this one.
    for (const QList<QWidget*>& row : rows) {
        int left = 2;
        int height = 0;
        for (QWidget* band : row) {
            const QSize size = band->sizeHint();
            band->setGeometry(left, top, size.width(), size.height());
            left += size.width() + 2;
            height = std::max(height, size.height());
        }
        top += height + 2;
    }
    RelayoutControlBar(m_ControlBar);
    m_ControlBar->SetAutoSize(true);
}

void TFrame_FormulWindow::buildControlBarManager()
{
    auto* toolbarsMenu = new QMenu(u"Paski narzędzi"_s, this);
    toolbarsMenu->setObjectName(u"m_ToolBars"_s);
    if (auto* view = findChild<QMenu*>(u"m_View"_s))
        view->insertMenu(view->actions().value(0), toolbarsMenu);
    m_ControlBarManager = new TControlBarManager(this);
    m_ControlBarManager->setObjectName(u"ControlBarManager"_s);
    m_ControlBarManager->SetCaption(u"Narzędzia edytora"_s);
    m_ControlBarManager->SetApliParams(ApliParams());
    m_ControlBarManager->SetSectionName(u"WindowParam"_s);
    m_ControlBarManager->SetParentControl(this);
    m_ControlBarManager->SetControlBar(m_ControlBar);
    m_ControlBarManager->SetParentMenu(toolbarsMenu);
}

// --- Command state -------------------------------------------------------------------------------

void TFrame_FormulWindow::ScheduleMenuUpdate(bool AllWindows)
{
    // The other windows are called with false, so each only starts its own timer and the calls do
    // not go round in circles.
    if (AllWindows)
        for (TFrame_FormulWindow* f : FormulWindowList())
            if (f != this)
                f->ScheduleMenuUpdate(false);
    // Starting a running timer begins its interval again, so a burst of changes ends in one update
    // instead of many.
    m_TimerMenuUpdate->start();
}

// Collects all that the Enabled tests of the command table look at, so that one update judges
// every command by the same state.
TCommandState TFrame_FormulWindow::commandState() const
{
    TCommandState s;
    s.Documents = TabCount() > 0;
    s.ReadOnly = m_ReadOnly;
    s.Document = m_ActiveDocument != nullptr;
    s.EditManager = m_ActiveManager != nullptr;
    s.EditorOpen = EditorOpen();
    // Stays null without an open editor, and also guards the two tests of the field's kind further
    // down.
    TFormulField* edited = s.EditorOpen ? m_ActiveManager->GetEditedField() : nullptr;
    s.Named = !DataFileName().isEmpty();
    const int n = m_Controller->UndoCount();
    const int i = m_Controller->UndoIndex();
    // The index names the current entry of the history. With three entries, index 0 allows redo
    // only, index 1 both and index 2 undo only.
    s.CanUndo = s.Documents && n > 0 && i > 0;
    s.CanRedo = s.Documents && n > 0 && i < n - 1;
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    // The clipboard may hand out no data object at all, hence the test before hasText.
    s.ClipboardText = clip && clip->hasText();
    const TDocumentExports& exports = DocumentExportsHook();
    s.ExportPDF = bool(exports.ExportToPDF);
    s.ExportEMF = bool(exports.ExportToEMF);
    s.MailPDF = bool(exports.ExportToPDFForMail);
    s.Adder = s.EditorOpen && edited && (edited->Kind() == 1 || edited->Kind() == 5);
    s.Help = s.Document && !m_ActiveDocument->HelpFileName().isEmpty();
    s.Calendar = s.EditorOpen && edited && (edited->Kind() == 0 || edited->Kind() == 4) && !s.ReadOnly;
    return s;
}

void TFrame_FormulWindow::UpdateCommands()
{
    // This call does the work of an update still waiting, which would only repeat it.
    m_TimerMenuUpdate->stop();
    const TCommandState state = commandState();
    // Commands without an Enabled test keep the state they were given elsewhere. This loop must
    // run before updateFieldButtons, which reads the actions' enabled state.
    for (const TCommandInfo& info : CommandTable())
        if (info.Enabled)
            Command(info.Id)->setEnabled(info.Enabled(state));
    m_AdjustW->setEnabled(state.Documents);
    updateUndoCaptions();
    updateFieldButtons(state);
    using enum TCommandId;
    Command(CalcDoc)->setChecked(m_Controller->CalcAllErrors());
    Command(UpperCase)->setChecked(GetUpperCase());
    Command(HiddenErr)->setChecked(m_ErrPanel->GetShowHidden());
    Command(InfoErr)->setChecked(m_ErrPanel->GetShowInfo());
    // isHidden and not !isVisible: the latter would also be true while the window itself is not on
    // screen, and would check the command wrongly.
    Command(HideStatusbar)->setChecked(m_StatusBar->isHidden());
}

// The label at index i names the step that undo takes back, the one at i + 1 the step that redo
// brings again. With three entries and index 1 these are labels 1 and 2; at index 2 there is
// nothing to redo. An empty label brings back the standard caption.
void TFrame_FormulWindow::updateUndoCaptions()
{
    const int n = m_Controller->UndoCount();
    const int i = m_Controller->UndoIndex();
    const QString undoLabel = m_Controller->UndoLabelAt(i);
    Command(TCommandId::UndoData)->setText(undoLabel.isEmpty() ? m_UndoCaption : u"Cofnij "_s + undoLabel);
    const QString redoLabel = i + 1 < n ? m_Controller->UndoLabelAt(i + 1) : QString();
    Command(TCommandId::RedoData)->setText(redoLabel.isEmpty() ? m_RedoCaption : u"Przywróć "_s + redoLabel);
}

// The field commands' buttons follow their commands, and their pictures show what the field
// or document holds: a sum with items, a locked calculation, a note.
void TFrame_FormulWindow::updateFieldButtons(const TCommandState& State)
{
    TFormulField* field = State.EditorOpen ? CurrentField() : nullptr;
    QAction* lock = Command(TCommandId::SetNoCalc);
    // Relies on UpdateCommands having set the command's enabled state just before. A disabled
    // command counts as not locked, whatever the field says.
    const bool locked = lock->isEnabled() && field && field->CalcBlocked();
    lock->setChecked(locked);
    lock->setText(locked ? u"Odblokuj obliczanie pola"_s : u"Zablokuj obliczanie pola"_s);
    // A note on the document is enough, even with no field open. With an open field, that field's
    // own note counts as well.
    const bool noted = State.Document && (!m_ActiveDocument->Note().isEmpty() || (field && !field->Note().isEmpty()));
    for (std::size_t i = 0; const TFieldButton& button : FieldButtons()) {
        using enum TCommandId;
        // Null when the bar has fewer buttons than the table or when the button no longer exists.
        // The search by name below then takes over.
        QToolButton* shown = i < m_FieldButtonWidgets.size() ? m_FieldButtonWidgets[i].data() : nullptr;
        ++i;
        const TCommandInfo& info = CommandInfo(button.Command);
        // Only the adder and the calculation lock have a test of their own. Any other button in
        // the table is marked by the presence of a note, so a new kind of button needs its own
        // case here.
        const bool marked = button.Command == OpenAdder ? State.Adder && field && !field->AdderData().isEmpty()
                            : button.Command == SetNoCalc ? locked
                                                          : noted;
        const QIcon image = CommandImage(marked ? info.MarkedImage : info.Image);
        QAction* command = Command(button.Command);
        // Without this flag the picture goes to the button alone and the command's own icon is
        // left untouched.
        if (info.Flags & cfMenuImage)
            command->setIcon(image);
        if (auto* b = shown ? shown : findChild<QToolButton*>(CommandText(button.Name))) {
            b->setEnabled(command->isEnabled());
            b->setIcon(image);
        }
    }
}
