/*
 * Attaches, detaches, deletes and closes the documents of the window's set, switches how they are
 * displayed, reads and writes the set file's state, and routes keyboard input. The menu handlers
 * work on the active document: they do their checks and questions first, then change data through
 * the document or the controller, and last refresh captions, undo and menus, so a refused question
 * leaves everything untouched. The event filter is the single entry for keys; it passes them to
 * the field box, to floating tool windows or to tab and page navigation. The field box paths share
 * the last text acted on, which keeps one choice from being carried out twice.
 */
#include "shell/FormulWindow_Frame.h"
#include "shell/FormulWindow_Shared.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>
#include <QSet>
#include <QAbstractSpinBox>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>
#include "formengine/UAliases.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"
#include "formview/AdderGrid_Form.h"
#include "formview/AutoField_Frame.h"
#include "formview/FieldToolbar_Frame.h"
#include "formview/Notes_Form.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulErrPanel.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/controls/UAutoComplement.h"
#include "foundation/controls/UControlBarManager.h"
#include "foundation/controls/UQORToolBar.h"
#include "foundation/controls/UniversalForm_Form.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORFields.h"
#include "platform/Questions.h"
#include "shell/UFormFontManager.h"
#include "shell/FontDoc_Form.h"
#include "shell/UCommandImages.h"
#include "shell/Scale_Form.h"
#include "shell/SelectMainData_Form.h"
#include "shell/UFormulWindowController.h"
#include "shell/UHelpMan.h"
#include "shell/UMainFormFormul.h"
#include "shell/FormWindows_Form.h"
#include "shell/MessageBoxAnswerer.h"
#include "shell/UDataExchange.h"
#include "shell/UDataFile.h"
#include "foundation/controls/PasteData_Form.h"
#include "foundation/controls/UMenuHistory.h"
#include "foundation/controls/UQORForm.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "platform/QORError.h"
#include "platform/TempDir.h"
#include "formengine/UDataText.h"

using namespace Qt::StringLiterals;
using Questions::Button;
using namespace formulwindow;

// --- Attaching, detaching, deleting and closing ---------------------------------------------------------

void TFrame_FormulWindow::menu_ConnectToMainFormClick()
{
    TFormulData* doc = m_ActiveDocument;
    if (!doc || m_ReadOnly)
        return;
    // Only a document without a main document can be attached here; one that already has a main
    // document must first be detached.
    if (doc->MainDataCount() > 0) {
        Questions::message(u"Ten dokument jest już załączony jako załącznik do formularza %1 !"_s.arg(
                               doc->GetMainDataCaptions()),
                           kCaption, Questions::Kind::Error);
        return;
    }
    if (doc->IsPrinted()
        && !askYes(u"Ten dokument został już wydrukowany !\n\nCzy załączyć ten załącznik co może zmienić jego "
                   u"zawartość ?"_s))
        return;
    // The hook, when set, replaces the selection dialog. Either one returns the main document and
    // fills alias by reference.
    QString alias;
    const std::vector<TFormulData*> documents{doc};
    TFormulData* main = OnSelectMainData ? OnSelectMainData(documents, alias) : SelectMainData(this, documents, alias);
    // Without an alias the attachment could not be told from its main document.
    if (!main || alias.isEmpty())
        return;
    // This second question concerns the chosen main document, which is known only now; the first
    // one was about the document being attached.
    if (main->IsPrintedDeep(true)
        && !askYes(u"Niektóre dokumenty w zestawie zostały już wydrukowane.\n\nCzy załączyć ten załącznik co może "
                   u"zmienić ich zawartość ?"_s))
        return;
    m_Controller->CalcManager().AttachForm(doc, alias, true, main);
    // This call comes after the attachment here and before the detachment in
    // menu_DisconnectSubFormClick, so in both handlers it runs while the document and its main are
    // linked. Keep that order when changing either one.
    doc->SetPrintedDeep(true, false);
    m_Controller->RefreshDocuments(true);
    RefreshTabCaptions();
    OrderTabs();
    m_Controller->AddUndo(Command(TCommandId::ConnectToMainForm)->text());
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_DisconnectSubFormClick()
{
    TFormulData* doc = m_ActiveDocument;
    if (!doc || m_ReadOnly)
        return;
    if (doc->MainDataCount() == 0) {
        Questions::message(u"Ten dokument nie jest załączony do żadnego dokumentu więc nie można go odłączyć !"_s,
                           kCaption, Questions::Kind::Error);
        return;
    }
    // Each main document is checked before anything changes, so a No at any of them leaves all
    // links as they were. The question comes once for each main that reports printed content: two
    // such mains give two questions.
    for (int i = 0; i < doc->MainDataCount(); ++i)
        if (doc->GetMainData(i)->IsPrintedDeep(true)
            && !askYes(u"Niektóre dokumenty w zestawie zostały już wydrukowane.\n\nCzy odłączyć ten załącznik co "
                       u"może zmienić ich zawartość ?"_s))
            return;
    doc->SetPrintedDeep(true, false);
    m_Controller->CalcManager().DetachForm(doc, nullptr);
    m_Controller->RefreshDocuments(true);
    RefreshTabCaptions();
    m_Controller->AddUndo(Command(TCommandId::DisconnectSubForm)->text());
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_DocDeleteClick()
{
    TFormulData* doc = m_ActiveDocument;
    if (!doc || m_ReadOnly)
        return;
    // Both directions count: a document that has a main document and one that has attachments of
    // its own are refused alike, so deleting never leaves a link to a missing document.
    if (doc->MainDataCount() > 0 || doc->SubDataCount() > 0) {
        Questions::message(u"Ten dokument należy do zestawu. Aby go usunąć odłącz go od zestawu."_s, kCaption,
                           Questions::Kind::Error);
        return;
    }
    if (Questions::ask(u"Czy usunąć ten dokument bez zapisania jego danych ?"_s, kCaption, Button::Yes | Button::No,
                       Button::No, Questions::Kind::Question)
        == Button::No)
        return;
    // From here on doc must not be used; the steps below work only with the controller and the
    // tabs.
    CloseDocument(doc, false);
    // Removing a document changes the set. The mark is taken back below when no tab is left, since
    // an empty set has nothing to save.
    m_Controller->SetSetChanged(true);
    m_Controller->RefreshDocuments(true);
    RefreshTabCaptions();
    ScheduleMenuUpdate(false);
    if (TabCount() < 2)
        m_TabControl->hide();
    // With the last tab gone the window returns to the state of a new set. The name goes straight
    // to the controller, because this frame's SetDataFileName would also write the DataFileName
    // variable again just after the variables were cleared.
    if (TabCount() == 0) {
        m_Controller->SetSetChanged(false);
        m_FormulData1->ClearVariables();
        m_FormulData1->SetTitle(QString());
        m_Controller->SetDataFileName(QString());
    }
    if (OnChangeFormuls)
        OnChangeFormuls(this);
}

void TFrame_FormulWindow::menu_CloseDocClick()
{
    // The editors are asked first, so the save question does not appear while an editor refuses to
    // close. A result of 2 from QuerySaveChanges stops the closing.
    if (!EditorsCanClose() || QuerySaveChanges(*this) == 2)
        return;
    m_Controller->SetCalcAllErrors(false);
    CloseAllDocuments();
    // Both lists are refilled only after the documents are closed, so that they do not keep
    // entries of documents that are gone.
    FillPageList();
    FillFieldList();
    m_Controller->RefreshDocuments(true);
    ScheduleMenuUpdate(false);
    if (OnChangeFormuls)
        OnChangeFormuls(this);
}

// --- Display properties ------------------------------------------------------------------------------------

void TFrame_FormulWindow::SetUpperCase(bool Value)
{
    // The value is kept in the window even with no active document, so GetUpperCase can still
    // answer.
    m_UpperCase = Value;
    if (m_ActiveDocument)
        m_ActiveDocument->SetUpperCase(Value);
}

// The active document's own setting wins and overwrites the stored one. For example, after
// SetUpperCase(true) with no document, activating a document whose setting is false makes this
// return false, and false stays stored after that document closes.
bool TFrame_FormulWindow::GetUpperCase()
{
    if (m_ActiveDocument)
        m_UpperCase = m_ActiveDocument->UpperCase();
    return m_UpperCase;
}

void TFrame_FormulWindow::menu_UpperCaseClick()
{
    QAction* item = Command(TCommandId::UpperCase);
    // A checkable action has already switched its state when it is triggered, so the state is read
    // here and not inverted.
    SetUpperCase(item->isChecked());
    if (m_ActiveView) {
        m_ActiveView->UpdateFieldLabels();
        m_ActiveView->RepaintPanels();
    }
    m_Controller->AddUndo(item->text());
    ScheduleMenuUpdate(true);
}

void TFrame_FormulWindow::menu_FontDocClick()
{
    if (!m_ActiveDocument)
        return;
    TForm_FontDoc dialog(this);
    dialog.SetDocument(m_ActiveDocument);
    // A cancelled dialog leaves before the refresh and adds no undo step.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (m_ActiveView) {
        m_ActiveView->UpdatePanelControls();
        m_ActiveView->UpdateFieldLabels();
        m_ActiveView->RepaintPanels();
    }
    m_Controller->AddUndo(Command(TCommandId::FontDoc)->text());
    ScheduleMenuUpdate(true);
}

// --- Published ------------------------------------------------------------------------------------------------

void TFrame_FormulWindow::SetReadOnly(bool Value)
{
    // The flag guards this window's attach, detach and delete commands, while the loop passes the
    // value to the documents the controller holds at this moment. The commands are updated last,
    // when both already agree.
    m_ReadOnly = Value;
    for (int i = 0; i < m_Controller->DocumentCount(); ++i)
        m_Controller->GetDocument(i)->SetReadOnly(Value);
    UpdateCommands();
}

void TFrame_FormulWindow::SetNoSave(bool Value)
{
    m_NoSave = Value;
    // The two commands are hidden, not disabled, and come back when the value is false again.
    Command(TCommandId::Save)->setVisible(!Value);
    Command(TCommandId::SaveAs)->setVisible(!Value);
}

// --- Set file ---------------------------------------------------------------------------------------------------

std::vector<TFormulData*> TFrame_FormulWindow::SavingOrder() const
{
    // Documents follow the order of their tabs, and those without a tab come after them in the
    // controller's order. With tabs B, A and controller documents A, B, C the result is B, A, C;
    // the search in the second loop keeps A and B from appearing twice.
    std::vector<TFormulData*> order;
    for (int i = 0; i < TabCount(); ++i)
        if (TFormulData* d = TabDocument(i))
            order.push_back(d);
    for (TFormulData* d : DocumentList())
        if (std::find(order.begin(), order.end(), d) == order.end())
            order.push_back(d);
    return order;
}

std::vector<TFormulData*> TFrame_FormulWindow::DocumentList() const
{
    // The vector is a snapshot of plain pointers: later changes in the controller do not alter it,
    // and a pointer in it is no longer usable once its document is deleted.
    std::vector<TFormulData*> list;
    for (int i = 0; i < m_Controller->DocumentCount(); ++i)
        list.push_back(m_Controller->GetDocument(i));
    return list;
}

QString TFrame_FormulWindow::DataFileName() const
{
    return m_Controller->DataFileName();
}

void TFrame_FormulWindow::SetDataFileName(const QString& Name)
{
    m_Controller->SetDataFileName(Name);
    // The name is also kept as a variable of the form data, so both places must be written
    // together.
    m_FormulData1->SetVariable(u"DataFileName"_s, Name);
}

bool TFrame_FormulWindow::SetChanged() const
{
    return m_Controller->IsSetChanged();
}

void TFrame_FormulWindow::SetSetChanged(bool Value)
{
    m_Controller->SetSetChanged(Value);
}

void TFrame_FormulWindow::AfterSave()
{
    if (OnAfterSave)
        OnAfterSave(this);
}

void TFrame_FormulWindow::SaveForm(bool& Handled, bool& Save)
{
    // Handled and Save are passed by reference for the hook to set; without a hook they keep the
    // values the caller gave them.
    if (OnSaveForm)
        OnSaveForm(this, Handled, Save);
}

void TFrame_FormulWindow::MakeFileNameEvent(QString& FileName)
{
    if (OnMakeFileName)
        OnMakeFileName(this, FileName);
}

QString TFrame_FormulWindow::DefaultDataFileName() const
{
    // The leading :: is required: without it the name would mean this method itself.
    return ::DefaultDataFileName;
}

void TFrame_FormulWindow::DoChangeFormuls()
{
    m_Controller->DoChangeFormuls();
}

QString TFrame_FormulWindow::StatusText() const
{
    return m_Controller->StatusText();
}

QString TFrame_FormulWindow::StatusBarText() const
{
    // This is the text currently shown in the label, whereas StatusText asks the controller.
    return m_StatusText->text();
}

// --- Keyboard ---------------------------------------------------------------------------------------------------

bool TFrame_FormulWindow::focusInEdit() const
{
    // With no focused widget the casts of a null pointer give null and the result is false. A
    // focused combo box is none of these types, so it gives false too.
    QWidget* f = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(f) || qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f)
           || qobject_cast<QAbstractSpinBox*>(f);
}

namespace {

int mnemonicKey(const QString& Text)
{
    // Qt turns "&File" into Alt+F, and key() drops the modifier, leaving Key_F to compare with a
    // pressed key. A text without a mnemonic gives an empty sequence and 0.
    const QKeySequence seq = QKeySequence::mnemonic(Text);
    return seq.isEmpty() ? 0 : seq[0].key();
}

} // namespace

bool TFrame_FormulWindow::forwardMnemonic(int Key)
{
    if (!m_ControlBarManager)
        return false;
    // Alt+letter pressed in this window is offered to the tool windows, which are separate windows
    // and would not get it by themselves. They are tried in list order, labels before menu bars
    // within each, and the first match ends the search.
    for (TUniversalForm* tool : m_ControlBarManager->ToolWindows()) {
        TForm_UniversalForm* form = tool->Form();
        if (!form || !form->isVisible() || !form->isEnabled())
            continue;
        // A label can only lead to its buddy, so one without a buddy, or with a disabled one, is
        // passed over and the search goes on.
        for (QLabel* label : form->findChildren<QLabel*>())
            if (label->buddy() && label->isVisible() && label->buddy()->isEnabled() && mnemonicKey(label->text()) == Key) {
                // The box stays the window's focus when the window shows itself again.
                form->FocusControl = label->buddy();
                label->buddy()->setFocus(Qt::ShortcutFocusReason);
                form->activateWindow();
                // The window may take the focus only later, with another reason.
                if (label->buddy() == m_Fields)
                    l_FieldsEnter(Qt::ShortcutFocusReason);
                return true;
            }
        for (QMenuBar* bar : form->findChildren<QMenuBar*>())
            for (QAction* item : bar->actions())
                if (item->isVisible() && item->isEnabled() && mnemonicKey(item->text()) == Key) {
                    form->activateWindow();
                    bar->setActiveAction(item);
                    return true;
                }
    }
    return false;
}

namespace {

// A key pressed while the field box's list is down: a number is typed into the box, not
// searched for in the list ("6" stays 6); the list shows the entry that fits. Enter
// takes the typed number; Up and Down move in the list, whose entry becomes the text.
// True when the key was used.
bool fieldListKey(QComboBox* Box, QKeyEvent* Key, const std::function<void()>& Choose)
{
    // A box that is not editable has no line edit, and combinations with Ctrl or Alt are left to
    // their usual handling.
    QLineEdit* edit = Box->lineEdit();
    if (!edit || (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    switch (Key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Box->hidePopup();
        Choose();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The list moves only after this function has returned false, so its current entry is read
        // on the next turn of the event loop. The box may be destroyed before then, hence the
        // guarded pointer.
        QTimer::singleShot(0, Box, [box = QPointer<QComboBox>(Box)] {
            if (box && box->view()->isVisible() && box->view()->currentIndex().isValid())
                box->lineEdit()->setText(box->view()->currentIndex().data().toString());
        });
        return false;
    default:
        break;
    }
    const bool typing = Key->key() == Qt::Key_Backspace || Key->key() == Qt::Key_Delete
                        || Key->key() == Qt::Key_Left || Key->key() == Qt::Key_Right
                        || (!Key->text().isEmpty() && Key->text().at(0).isPrint());
    if (!typing)
        return false;
    // The press was addressed to the list, so the line edit gets a copy of it. Returning true
    // afterwards keeps the list from using the same key for its own search.
    QKeyEvent copy(Key->type(), Key->key(), Key->modifiers(), Key->text(), Key->isAutoRepeat(), ushort(Key->count()));
    QCoreApplication::sendEvent(edit, &copy);
    // An exact entry goes before one that merely starts with the text. With entries "60" and "6",
    // typing "6" marks "6" although "60" stands first; if "6" is absent, "60" is marked. The typed
    // text itself is not changed.
    const int exact = Box->findText(edit->text());
    const int shown = exact >= 0 ? exact : Box->findText(edit->text(), Qt::MatchStartsWith);
    if (shown >= 0)
        Box->view()->setCurrentIndex(Box->model()->index(shown, Box->modelColumn()));
    else
        Box->view()->clearSelection();
    return true;
}

} // namespace

// Returning true consumes an event. The blocks for mouse, focus, show and resize events mostly
// react and let the event go on; after the key-press check further down only presses for the
// focused widget of the active window remain.
bool TFrame_FormulWindow::eventFilter(QObject* Watched, QEvent* Event)
{
    // The list would take Enter before the key itself comes, opening the entry it shows
    // ("60" for a typed "6"): the key is left to come, and then takes the number typed.
    if (Event->type() == QEvent::ShortcutOverride && Watched == m_Fields->view() && m_Fields->view()->isVisible()) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press, which
            // the next block then handles.
            Event->accept();
            return true;
        }
    }
    if (Event->type() == QEvent::KeyPress && Watched == m_Fields->view() && m_Fields->view()->isVisible()
        && fieldListKey(m_Fields, static_cast<QKeyEvent*>(Event), [this] {
               // The text is stored before going to the field, so the later loss of focus finds no
               // difference and does not go there again.
               m_FieldBoxText = m_Fields->currentText();
               GoToChosenField();
           }))
        return true;
    if (Watched == m_IconWindow->viewport()
        && (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::LeftButton) {
            // A click counts on release, and only if the mouse hardly moved. Pressed at (10, 10)
            // and released at (12, 11), the distance is 2 + 1 = 3 and it counts; released at (12,
            // 12) it is 4 and is ignored.
            if (Event->type() == QEvent::MouseButtonPress)
                m_IconPress = mouse->position().toPoint();
            else if ((mouse->position().toPoint() - m_IconPress).manhattanLength() <= 3)
                IconWindowMouseUp(mouse->position().toPoint());
        }
    }
    // Focus passing to the open list is not leaving the box, so it is excluded. A real departure
    // with a changed text goes to the field, but only after Qt has finished moving the focus.
    if (Event->type() == QEvent::FocusOut && Watched == m_Fields && !m_Fields->view()->isVisible()
        && static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason
        && m_Fields->currentText() != m_FieldBoxText) {
        m_FieldBoxText = m_Fields->currentText();
        QTimer::singleShot(0, this, [this] { GoToChosenField(); });
    }
    if (Event->type() == QEvent::FocusIn && Watched == m_Fields)
        l_FieldsEnter(static_cast<QFocusEvent*>(Event)->reason());
    if ((Watched == m_IconPanel || Watched == m_IconWindow)
        && (Event->type() == QEvent::Resize || Event->type() == QEvent::Show))
        UpdateThumbnails();
    // QComboBox has no signal for the opening of its list, so the appearance of its view is used
    // instead.
    if (Event->type() == QEvent::Show && Watched == m_Scale->view())
        l_ScaleDropDown();
    if (Event->type() == QEvent::WindowTitleChange && Watched == window())
        UpdateIconsWindowCaption();
    if (Event->type() == QEvent::LocaleChange && Watched == window() && window() != this)
        LocaleChanged();
    // Cut, copy, paste, select-all and undo of an edit control win over any
    // command that shares their keys, except Ctrl+A while the adder is offered:
    // then the field editor's key opens the adder.
    if (Event->type() == QEvent::ShortcutOverride && focusInEdit() && Watched == QApplication::focusWidget()
        && isAncestorOf(QApplication::focusWidget())) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_A
            && Command(TCommandId::OpenAdder)->isEnabled()) {
            // Returning true keeps the edit control from claiming the key, and the ignored event
            // lets Qt go on to the shortcut.
            Event->ignore();
            return true;
        }
        // The modifiers must be Ctrl alone, so Ctrl+Shift+Z, for example, is not claimed here.
        if (key->modifiers() == Qt::ControlModifier
            && (key->key() == Qt::Key_X || key->key() == Qt::Key_C || key->key() == Qt::Key_A
                || key->key() == Qt::Key_V || key->key() == Qt::Key_Z)) {
            Event->accept();
            return false;
        }
    }
    if (Event->type() != QEvent::KeyPress || !isVisible() || window() != QApplication::activeWindow())
        return QWidget::eventFilter(Watched, Event);
    auto* key = static_cast<QKeyEvent*>(Event);
    // Other modifiers are masked out, above all the keypad one, so Ctrl+1 on the numeric keypad
    // compares equal to Ctrl+1 on the main row.
    const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QWidget* target = qobject_cast<QWidget*>(Watched);
    // One key reaches the filter once per widget on its way up; only the first counts.
    if (!target || target != QApplication::focusWidget())
        return QWidget::eventFilter(Watched, Event);
    // Tab with a changed text goes to the chosen field and is consumed, so the focus does not also
    // move to the next widget. With an unchanged text it stays an ordinary Tab.
    if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier && m_Fields->isAncestorOf(target)) {
        m_Fields->hidePopup();
        if (m_Fields->currentText() != m_FieldBoxText) {
            m_FieldBoxText = m_Fields->currentText();
            GoToChosenField();
            return true;
        }
        return QWidget::eventFilter(Watched, Event);
    }
    if (m_Fields->isAncestorOf(target) && l_FieldsKeyPress(key->key()))
        return true;
    if (mods == Qt::AltModifier && forwardMnemonic(key->key()))
        return true;
    // Qt usually reports Shift+Tab as Key_Backtab, so the direction is forward only when the key
    // is Tab and Shift is not held.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
        SelectNextTab(!(mods & Qt::ShiftModifier) && key->key() == Qt::Key_Tab);
        return true;
    }
    if (mods == Qt::ControlModifier && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9 && isEnabled()) {
        // The digit key codes are consecutive, so Ctrl+3 gives Key_3 - Key_0 = 3 as the page
        // number. The key is consumed even when no view is active.
        if (m_ActiveView)
            m_ActiveView->ScrollToPage(key->key() - Qt::Key_0);
        SyncPageCombo();
        return true;
    }
    if (key->key() == Qt::Key_F1 && Command(TCommandId::HelpToDoc1)->isEnabled()) {
        // Taken here, so that the window's context help does not open a second page.
        Command(TCommandId::HelpToDoc1)->trigger();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
