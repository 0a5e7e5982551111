/*
 * Loads data files into a form window, applies display options to the open windows, shows
 * definition help, and serves the View, edit and pop-up menus. The file commands here end in
 * OpenDataFile and differ in when the save question comes: the file dialog and the full history
 * ask first and pass true for NoQuestion, while a click on a recent entry passes false.
 * FillWindowMenu gives its items number tags that WindowMenuItemClick turns back into a tab or a
 * window. The edit commands share FocusedEdit as their target, and the pop-up menu refreshes their
 * state through menu_EditClick before it copies them.
 */
#include "docwindow/FormulWindow_Frame.h"
#include "foundation/UCommand.h"
#include "docwindow/FormulWindow_Shared.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextEdit>

#include <algorithm>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulErrPanel.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UApliParams.h"
#include "foundation/controls/UMenuHistory.h"
#include "foundation/controls/UQORForm.h"
#include "foundation/controls/UQORToolBar.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormFontManager.h"
#include "docwindow/UFormulWindowController.h"
#include "help/UHelpMan.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;
using namespace formulwindow;

// --- Files, windows, options and help ---------------------------------------------------------------

bool TFrame_FormulWindow::OpenDataFile(const QString& FileName, bool NoQuestion)
{
    // A name ending in .AFDef gets the title of a new document instead of its path; on failure the
    // old title stays.
    const bool ok = m_Controller->OpenDataFile(FileName, NoQuestion);
    // The title names what the window holds: a file that did not open is not held.
    if (ok)
        m_FormulData1->SetTitle(FileName.endsWith(u".AFDef"_s, Qt::CaseInsensitive) ? u"Nowy dokument"_s : FileName);
    // These run after a failed load too, so the error panel and the menus are brought up to date
    // whichever way the load ended.
    m_ErrPanel->RefreshErrors();
    UpdateErrorPanel();
    ScheduleMenuUpdate(false);
    return ok;
}

bool TFrame_FormulWindow::OpenDataFileByDialog()
{
    // Held in a local so that it lives until the function returns, on the cancelled paths as well
    // as after a load.
    const auto resume = ResumeEditingAtEnd();
    // The save question comes before the file is chosen, which is why OpenDataFile is called below
    // with NoQuestion set; a result of 2 ends the command with the current set untouched.
    if (!EditorsCanClose() || QuerySaveBeforeReplacing(*this) == 2)
        return false;
    TFrameFileRequest request;
    request.Title = u"Wybierz dane do wczytania"_s;
    request.Folder = GetDocumentsDir(true);
    request.Filter = DataFileDialogFilter();
    request.DefaultExt = DataFileDefaultExt();
    const std::optional<QString> file = chooseFile(request);
    if (!file || file->isEmpty())
        return false;
    // Switched off only once a file has been chosen, so a cancelled dialog leaves the setting as
    // it was.
    m_Controller->SetCalcAllErrors(false);
    return OpenDataFile(*file, true);
}

void TFrame_FormulWindow::RefreshRecentFiles()
{
    m_MenuHistory->AddPathPrefix(GetDocumentsDir(false));
    m_MenuHistory->AddPathPrefix(GetDefinitionsDir(false));
    m_MenuHistory->UpdateMenu();
}

// Tells the caller whether to stop: true means the file is missing and the case is already dealt
// with, with the message shown, the entry dropped from the history and OnLoadFileError raised.
bool TFrame_FormulWindow::RecentFileGone(const QString& Entry)
{
    // Nothing would replace the set for a file that is gone, so nothing asks to save it
    // first; the list keeps no entry that leads nowhere.
    if (QFileInfo::exists(Entry))
        return false;
    Questions::message(DataFileMissingText(Entry), kCaption, Questions::Kind::Error);
    ApliParams()->RemoveHistory(Entry);
    DoLoadFileError(Entry);
    return true;
}

void TFrame_FormulWindow::MenuHistory1HistClick(const QString& Entry)
{
    // The missing file is ruled out first; false then leaves the question about unsaved data to
    // the controller.
    if (!Entry.isEmpty() && !RecentFileGone(Entry))
        OpenDataFile(Entry, false);
}

void TFrame_FormulWindow::MenuHistory1AllHistClick()
{
    const auto resume = ResumeEditingAtEnd();
    if (!EditorsCanClose() || QuerySaveBeforeReplacing(*this) == 2)
        return;
    QString entry;
    // The user has already answered the save question above, so the load is told not to ask again.
    if (m_MenuHistory->ShowAllHistory(entry) && !entry.isEmpty() && !RecentFileGone(entry))
        OpenDataFile(entry, true);
}

QWidget* TFrame_FormulWindow::OpenNewWindow()
{
    TForm_FormWindow* form = FormWindowClass ? FormWindowClass() : nullptr;
    if (!form)
        return nullptr;
    // The OnOpenNewWindow handler gets the form before it is shown, so whatever it sets up is in
    // place when the window appears.
    DoOpenNewWindow(form);
    form->show();
    return form;
}

void TFrame_FormulWindow::DoOpenNewWindow(QWidget* Form)
{
    if (OnOpenNewWindow)
        OnOpenNewWindow(this, Form);
}

void TFrame_FormulWindow::DoLoadFileError(const QString& FileName)
{
    if (OnLoadFileError)
        OnLoadFileError(this, FileName);
}

// The font is set on this frame alone, the other options on each frame in the list. The loop walks
// a copy of the list, because ApplyParams calls OnParamsUse, and a handler that opened or closed a
// window could otherwise invalidate the iteration.
void TFrame_FormulWindow::ApplyParamsToAllWindows()
{
    ApplyFontParams();
    for (TFrame_FormulWindow* frame : std::vector<TFrame_FormulWindow*>(FormulWindowList()))
        frame->ApplyParams();
}

void TFrame_FormulWindow::ApplyParams()
{
    RefreshTabCaptions();
    ScheduleMenuUpdate(false);
    if (QLayout* l = layout())
        l->invalidate();
    // A missing ratio counts as 100, and so does a stored zero or negative one: -5 becomes 100,
    // while 80 stays 80.
    const double aspect = paramDouble(u"AspectRatio"_s, 100);
    FormulAspectRatio = aspect > 0 ? aspect : 100;
    if (m_ActiveView)
        m_ActiveView->ResetScalers();
    m_IconWindow->ResetScalers();
    UpdateThumbnails();
    FillScaleList();
    if (OnParamsUse)
        OnParamsUse(this);
}

// Starts from the frame's current font and replaces only what the parameters hold, so a missing
// name, size or style keeps its present value.
void TFrame_FormulWindow::ApplyFontParams()
{
    QFont font = this->font();
    if (param(u"FontName"_s).isValid())
        font.setFamily(SettingsFontFamily(param(u"FontName"_s).toString()));
    // Zero or less means no size is set; larger sizes stop at 72 points, so 90 gives 72.
    const int size = paramInt(u"FontSize"_s);
    if (size > 0)
        font.setPointSize(std::min(size, 72));
    if (param(u"FontStyle"_s).isValid()) {
        // The style is a sum of bits: 1 bold, 2 italic, 4 underline, 8 strikeout. A value of 5
        // gives bold and underline and turns the other two off; 0 turns off all four.
        const int style = paramInt(u"FontStyle"_s);
        font.setBold(style & 1);
        font.setItalic(style & 2);
        font.setUnderline(style & 4);
        font.setStrikeOut(style & 8);
    }
    setFont(font);
    // The bands are held to the old font's height, and their contents no longer fit in
    // it: each takes the height its contents now ask for before the rows are laid out.
    if (m_ControlBar)
        for (QWidget* band : m_ControlBar->Bands()) {
            // Both limits must be lifted before the resize, or the band would be clamped to its
            // old height.
            band->setMinimumHeight(0);
            band->setMaximumHeight(QWIDGETSIZE_MAX);
            band->resize(band->width(), band->sizeHint().height());
            if (QLayout* layout = band->layout()) {
                layout->invalidate();
                layout->activate();
            }
        }
    RelayoutControlBar(m_ControlBar);
    // The relayout fits each label to its text; a band whose height stayed the same is not
    // laid out again by it, and its labels would stay at the top instead of level with their boxes.
    if (m_ControlBar)
        for (QWidget* band : m_ControlBar->Bands())
            if (QLayout* layout = band->layout()) {
                layout->invalidate();
                layout->activate();
            }
}

// Deleting a QAction also takes it out of the menus that show it. The list must be emptied
// afterwards, or the next call would delete the same pointers again.
void TFrame_FormulWindow::ClearWindowMenu()
{
    for (QAction* a : std::as_const(m_WindowMenuItems))
        delete a;
    m_WindowMenuItems.clear();
}

// Rebuilds the variable tail of the View menu: the open windows, if there is more than one, then
// the tabs of this window with the current one ticked. Only items added by an earlier call are
// removed, so the menu's fixed entries stay.
void TFrame_FormulWindow::FillWindowMenu()
{
    auto* view = findChild<QMenu*>(u"m_View"_s);
    if (!view || view->actions().isEmpty())
        return;
    ClearWindowMenu();
    // A tag of -1 makes a separator, which carries no data and no command. Other tags are stored
    // in the action, where WindowMenuItemClick reads them.
    auto add = [this, view](const QString& Caption, int Tag) {
        auto* a = new QAction(Caption, this);
        if (Tag >= 0) {
            a->setData(Tag);
            connectCommand(a, &QAction::triggered, this, [this, a] { WindowMenuItemClick(a); });
        } else {
            a->setSeparator(true);
        }
        view->addAction(a);
        m_WindowMenuItems << a;
        return a;
    };
    const std::vector<TFrame_FormulWindow*>& frames = FormulWindowList();
    if (frames.size() > 1) {
        add(QString(), -1);
        for (size_t i = 0; i < frames.size(); ++i) {
            QWidget* form = frames[i]->window();
            // Windows are tagged 10000 plus their place in the window list, so the second one gets
            // 10001. A skipped frame still uses up its number, which keeps tag and list index in
            // step.
            if (form && form != frames[i])
                add(form->windowTitle(), 10000 + int(i));
        }
    }
    add(QString(), -1);
    for (int i = 0; i < TabCount(); ++i) {
        // Tabs are tagged from 1, so the third tab gets 3. Zero stays free, because toInt() gives
        // it for an action without data.
        QAction* a = add(m_TabControl->tabText(i), i + 1);
        a->setCheckable(true);
        a->setChecked(i == TabIndex());
    }
}

// Reverses the tags of FillWindowMenu: 1 to 9999 selects a tab, 10000 and above a window. Tabs and
// windows may have gone since the menu was filled, so each index is checked against the present
// count before use.
void TFrame_FormulWindow::WindowMenuItemClick(QAction* Item)
{
    const int tag = Item ? Item->data().toInt() : 0;
    if (tag <= 0)
        return;
    if (tag < 10000) {
        if (tag - 1 >= TabCount())
            return;
        {
            // The tab control's own signals are held back and TabControlChange is called by hand,
            // so the change is handled once, and also when the chosen tab is already the current
            // one.
            const QSignalBlocker block(m_TabControl);
            m_TabControl->setCurrentIndex(tag - 1);
        }
        TabControlChange();
        return;
    }
    const std::vector<TFrame_FormulWindow*>& frames = FormulWindowList();
    const size_t i = size_t(tag - 10000);
    if (i >= frames.size())
        return;
    QWidget* form = frames[i]->window();
    form->show();
    if (form->isMinimized())
        form->showNormal();
    form->raise();
    form->activateWindow();
}

void TFrame_FormulWindow::m_HideClick()
{
    m_StatusBar->hide();
    // Hiding affects only this window's bar; the parameter records the choice beyond it.
    ApliParams()->SetParam(u"StatBarHide"_s, true);
    ScheduleMenuUpdate(false);
}

// Looks first among the open documents, comparing the name both as given and without its
// extension, regardless of case: "abc.AFDef" also matches the symbol "ABC". Only when none matches
// is the definition read from its file. If that read fails, no help is shown.
void TFrame_FormulWindow::ShowDefinitionHelp(const QString& DefinitionName, QWidget* Owner)
{
    if (!Owner)
        Owner = this;
    QString symbol = DefinitionName;
    if (symbol.endsWith(u".AFDef"_s, Qt::CaseInsensitive))
        symbol.chop(6);
    for (TFormulData* d : DocumentList())
        if (d->FormSymbol().compare(DefinitionName, Qt::CaseInsensitive) == 0
            || d->FormSymbol().compare(symbol, Qt::CaseInsensitive) == 0) {
            ShowDocumentHelp(Owner, d->HelpFileName(), d->HelpIndexPage(), QString());
            return;
        }
    const TWaitCursor wait;
    // A throwaway document that serves only to supply the help file and index page; it is
    // destroyed on return, so it never joins the window's documents.
    TFormulData temporary;
    const QString file = DefinitionName.contains(u'.') ? DefinitionName : DefinitionName + u".AFDef"_s;
    if (m_Controller->ReadDefinitionInto(file, temporary))
        ShowDocumentHelp(Owner, temporary.HelpFileName(), temporary.HelpIndexPage(), QString());
}

void TFrame_FormulWindow::LocaleChanged()
{
    // Numbers and dates are written in the program's own fixed form, so nothing is
    // read from the system; the values are applied again all the same.
    for (TFormulData* d : DocumentList())
        d->RevalidateFields();
    RepaintViews();
}

void TFrame_FormulWindow::RepaintViews()
{
    // The list holds guarded pointers, which turn null when a view is destroyed. The update goes
    // to the viewport, since that is the widget a scroll area paints its contents on.
    for (const QPointer<TFormulScrollBox>& v : m_AllViews)
        if (v)
            v->viewport()->update();
}

// --- Edit commands and the page's pop-up menu -------------------------------------------------------

namespace {

// The line edit of an edit control: itself, or the one inside a spin box.
QLineEdit* lineEditOf(QWidget* W)
{
    if (auto* e = qobject_cast<QLineEdit*>(W))
        return e;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(W))
        return spin->findChild<QLineEdit*>();
    return nullptr;
}

}   // namespace

// Returns the focused widget only if focusInEdit() agrees and it lies inside this window. Focus in
// another window or a separate dialog gives null, so edit commands do not reach across windows.
QWidget* TFrame_FormulWindow::FocusedEdit() const
{
    QWidget* f = QApplication::focusWidget();
    return f && focusInEdit() && window()->isAncestorOf(f) ? f : nullptr;
}

void TFrame_FormulWindow::menu_EditClick()
{
    const QStringList names{u"menu_Undo"_s, u"menu_Cut"_s, u"menu_Copy"_s,
                            u"menu_Paste"_s, u"menu_Del"_s, u"menu_SelectAll"_s};
    // All six start disabled, so the early return for a missing edit control leaves nothing
    // enabled from an earlier call.
    for (const QString& n : names)
        Command(n)->setEnabled(false);
    QWidget* edit = FocusedEdit();
    if (!edit)
        return;
    bool hasText = false;
    bool selection = false;
    bool canUndo = false;
    if (QLineEdit* e = lineEditOf(edit)) {
        hasText = !e->text().isEmpty();
        selection = e->hasSelectedText();
        canUndo = e->isUndoAvailable();
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(edit)) {
        hasText = !t->document()->isEmpty();
        selection = t->textCursor().hasSelection();
        canUndo = t->document()->isUndoAvailable();
    } else if (auto* t = qobject_cast<QTextEdit*>(edit)) {
        hasText = !t->document()->isEmpty();
        selection = t->textCursor().hasSelection();
        canUndo = t->document()->isUndoAvailable();
    }
    // Select All needs text, while Cut, Delete and Copy need a selection.
    Command(TCommandId::SelectAll)->setEnabled(hasText);
    for (const QString& n : {u"menu_Cut"_s, u"menu_Del"_s, u"menu_Copy"_s})
        Command(n)->setEnabled(selection);
    Command(TCommandId::Paste)->setEnabled(QGuiApplication::clipboard()->mimeData()
                                         && QGuiApplication::clipboard()->mimeData()->hasText());
    Command(TCommandId::Undo)->setEnabled(canUndo);
}

// Sends the command to the focused control. A spin box is served through its inner line edit, as
// in menu_EditClick, so state and action concern the same widget.
void TFrame_FormulWindow::editCommand(TCommandId Id)
{
    QWidget* edit = FocusedEdit();
    if (!edit)
        return;
    using enum TCommandId;
    if (QLineEdit* e = lineEditOf(edit)) {
        switch (Id) {
        case Undo: e->undo(); break;
        case Cut: e->cut(); break;
        case Copy: e->copy(); break;
        case Paste: e->paste(); break;
        case Del: e->del(); break;
        case SelectAll: e->selectAll(); break;
        default: break;
        }
        return;
    }
    // The two text edit classes have these methods under the same names but no common base that
    // declares them, hence a generic lambda.
    auto run = [Id](auto* t) {
        switch (Id) {
        case Undo: t->undo(); break;
        case Cut: t->cut(); break;
        case Copy: t->copy(); break;
        case Paste: t->paste(); break;
        // The cursor is a copy, yet removing its selection changes the document itself.
        case Del: t->textCursor().removeSelectedText(); break;
        case SelectAll: t->selectAll(); break;
        default: break;
        }
    };
    if (auto* t = qobject_cast<QPlainTextEdit*>(edit))
        run(t);
    else if (auto* t = qobject_cast<QTextEdit*>(edit))
        run(t);
}

void TFrame_FormulWindow::FormulMenuPopup(QMenu* Menu)
{
    Menu->clear();
    // Each copy forwards its click to the original action, so the command keeps a single
    // implementation. A submenu is not copied: the original menu is attached as it is. With the
    // original as context object, the connection ends if that action is destroyed.
    auto copyItem = [Menu](QAction* Item) {
        if (Item->isSeparator()) {
            Menu->addSeparator();
            return;
        }
        QAction* a = Menu->addAction(Item->icon(), Item->text());
        a->setVisible(Item->isVisible());
        a->setEnabled(Item->isEnabled());
        a->setCheckable(Item->isCheckable());
        a->setChecked(Item->isChecked());
        a->setStatusTip(Item->statusTip());
        if (Item->menu())
            a->setMenu(Item->menu());
        else
            connectCommand(a, &QAction::triggered, Item, [Item] { Item->trigger(); });
    };
    QWidget* edit = FocusedEdit();
    // The click that opened the menu gave the page the focus; the open field editor
    // is still the edit control the user works in, and gets the focus back.
    if (!edit && EditorOpen() && m_ActiveManager->Editor()->Control()) {
        QWidget* control = m_ActiveManager->Editor()->Control();
        if (control->isVisible() && (qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control)
                                     || qobject_cast<QTextEdit*>(control))) {
            control->setFocus(Qt::PopupFocusReason);
            // Asked again rather than assumed, because the control counts only if it really took
            // the focus.
            edit = FocusedEdit();
        }
    }
    if (edit) {
        bool readOnly = false;
        if (QLineEdit* e = lineEditOf(edit))
            readOnly = e->isReadOnly();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(edit))
            readOnly = t->isReadOnly();
        else if (auto* t = qobject_cast<QTextEdit*>(edit))
            readOnly = t->isReadOnly();
        QWidget* control = EditorOpen() ? m_ActiveManager->Editor()->Control() : nullptr;
        // The current field's lock matters only when the edit control is the field's own editor or
        // sits inside it; an edit elsewhere in the window goes by its own read-only flag.
        if (!readOnly && control && (edit == control || control->isAncestorOf(edit))) {
            const TFormulField* f = CurrentField();
            readOnly = f && (f->CalcBlocked() || f->ReadOnly());
        }
        // The order matters: menu_EditClick sets the states afresh, read-only then takes away the
        // commands that change text, and only after that are the items copied with their enabled
        // state.
        menu_EditClick();
        for (const QString& n : {u"menu_Cut"_s, u"menu_Paste"_s, u"menu_Del"_s})
            if (readOnly)
                Command(n)->setEnabled(false);
        if (auto* editMenu = findChild<QMenu*>(u"menu_Edit"_s))
            for (QAction* item : editMenu->actions())
                copyItem(item);
        Menu->addSeparator();
    }
    if (auto* docMenu = findChild<QMenu*>(u"menu_Doc"_s))
        for (QAction* item : docMenu->actions())
            copyItem(item);
}
