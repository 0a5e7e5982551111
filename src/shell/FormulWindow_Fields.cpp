/*
 * Ties the field editors of the window's views to the calculation modules, the field locks, the
 * adder, the notes and the error panel. createEditManager() sets up an edit manager for a view,
 * and the manager's callbacks lead here: read-only questions, choice lists, toolbar buttons and
 * the handling of a changed value. Work that should not run inside a callback is queued with
 * PostDeferredCommand(). m_EditPrinted links two of the steps: agreeing to edit a printed set
 * fills it, and the first real change empties it. The other methods keep the panel, thumbnails and
 * field balloon in step with the active view.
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

namespace {

// The document and every document above and below it, each once.
void collectSet(TFormulData* Data, std::set<TFormulData*>& Seen)
{
    // The insertion doubles as the test: a document already in Seen ends the call, so its
    // relatives are not walked a second time. Data is added here itself, before its relatives.
    if (!Data || !Seen.insert(Data).second)
        return;
    Data->ForEachRelated(TFormulData::rMain | TFormulData::rSub, [&](TFormulData* D) {
        Seen.insert(D);
        return false;
    });
}

// Every value of a document in one text, to tell whether any of them changed.
QString valuesOf(const TFormulData& Data)
{
    // The control characters keep the parts apart: without them the pairs "ab", "c" and "a", "bc"
    // would give the same text and a change could go unnoticed.
    QString text;
    for (int i = 0; i < Data.Fields().Count(); ++i) {
        const TFormulField* f = Data.Fields().GetField(i);
        text += f->Symbol() + u'\x1f' + f->SubSymbol() + u'\x1f' + f->GetValueText() + u'\x1e';
    }
    return text;
}

}   // namespace

// --- Field editing ------------------------------------------------------------------------------------------------

TFormulEditManager* TFrame_FormulWindow::EditManagerOf(const TFormulScrollBox* View) const
{
    // The pointer returned is not owned by the caller; m_Managers keeps the manager. A view
    // without one gives null.
    const auto it = m_Managers.find(View);
    return it == m_Managers.end() ? nullptr : it->second.get();
}

// The callbacks capture this frame, so a manager must not outlive it; the frame holds the managers
// in m_Managers for that reason too.
void TFrame_FormulWindow::createEditManager(TFormulScrollBox* View, TFormulData* Data)
{
    auto manager = std::make_unique<TFormulEditManager>(this);
    TFormulEditManager* m = manager.get();
    m->SetFormulData(Data);
    m->SetFormulScrollBox(View);
    m->SetEnterTab(false);
    m->OnChange = [this](TFormulEditManager* S) { EditorChanged(S); };
    m->OnChangeValue = [this](TFormulEditManager* S) { EditorValueChanged(S); };
    m->OnBeforeOpenEditor = [this](TFormulEditManager* S, TFormulPanel*, TFormulField* F, const QRect& R,
                                   QWidget*& Control) { BeforeOpenEditor(S, F, R, Control); };
    m->OnAdderFieldExec = [this](TFormulEditManager*, TFormulField* F, bool& Handled) { AdderFieldExec(F, Handled); };
    m->OnNoteFieldExec = [this](TFormulEditManager*, TFormulField* F, bool& Handled) { NoteFieldExec(F, Handled); };
    m->OnReadOnlyQuery = [this](TFormulEditManager* S, bool& RO) { EditorReadOnlyQuery(S, RO); };
    m->OnFieldReadOnlyQuery = [this](TFormulEditManager* S, TFormulField* F, bool& RO, bool Silent) {
        FieldReadOnlyQuery(S, F, RO, Silent);
    };
    // Proc gets the calculation object itself, not the address of a procedure. It is null when the
    // field has no procedure of its own, so callers can use it as a yes or no.
    m->OnGetFieldFunction = [this](TFormulEditManager*, TFormulField* F, void*& Proc) {
        Proc = nullptr;
        TCustomFormulCalc* calc = F ? m_Controller->CalcManager().CalcOfField(F) : nullptr;
        if (calc && calc->GetFieldProc(F->Symbol(), F->SubSymbol()))
            Proc = calc;
    };
    // The function is queued instead of being run inside the editor's callback. The document ID
    // and the symbols are passed, not pointers, because the field may be gone by the time the
    // command runs.
    m->OnFieldFunctionExec = [this](TFormulEditManager*, TFormulField* F, bool& Result) {
        if (F && F->FormulData())
            m_Controller->PostDeferredCommand(4, F->FormulData()->ID(), F->Symbol(), F->SubSymbol());
        Result = true;
    };
    m->OnGetFieldSelectList = [this](TFormulEditManager* S, TFormulField* F, TSelectList*& List) {
        GetFieldSelectList(S, F, List);
    };
    // An answer that is not nil means the form's own procedure has dealt with the choice.
    // Otherwise Handled keeps the value it came with.
    m->OnFieldSelectListExec = [this](TFormulEditManager* S, TFormulField* F, bool& Handled) {
        TCustomFormulCalc* calc = F ? m_Controller->CalcManager().CalcOfField(F) : nullptr;
        const TFormulInfoProc proc = calc ? FormulInfoProcList().FindProc(F->FormulData()->FormSymbol()) : nullptr;
        if (proc && !proc(122, this, calc, F, S).IsNil())
            Handled = true;
    };
    m->OnGetToolbarbuttons = [this](TFormulEditManager* S, TFormulField* F, TToolbarButtons& Mask) {
        Mask = GetToolbarButtons(S, F);
    };
    m->OnFieldLockExec = [this](TFormulEditManager* S, TFormulField* F, bool& Handled) { FieldLockExec(S, F, Handled); };
    m->OnFieldHelpExec = [this](TFormulEditManager*, TFormulField* F, bool& Result) {
        Result = true;
        if (F && F->FormulData() && !F->HelpTopic().isEmpty())
            ShowDocumentHelp(this, F->FormulData()->HelpFileName(), F->FormulData()->HelpIndexPage(), F->HelpTopic());
    };
    // Moving the pointer does not move the manager, so the settings made through m stay with it. A
    // manager stored earlier for the same view is destroyed by this assignment.
    m_Managers[View] = std::move(manager);
}

// The last test is for a non-null editor, so code behind a true answer uses m_ActiveManager and
// its Editor() without further checks. The answer has to be asked for again after a dialog, since
// the editor can close meanwhile.
bool TFrame_FormulWindow::EditorOpen() const
{
    return m_ActiveManager && m_ActiveManager->IsEditorVisible() && m_ActiveManager->Editor();
}

TFormulField* TFrame_FormulWindow::CurrentField() const
{
    return m_ActiveManager ? m_ActiveManager->GetCurrentField() : nullptr;
}

// Two things lock a field: blocked calculation and data entered in the adder. Lifting one may
// leave the other in force, so callers ask here again instead of assuming that the field is free.
bool TFrame_FormulWindow::IsFieldLocked(const TFormulField* Field) const
{
    return Field && (Field->CalcBlocked() || !Field->AdderData().isEmpty());
}

// Managers of other views report here as well, but the field combo, the menus and the balloon
// belong to the active view, so their reports are ignored.
void TFrame_FormulWindow::EditorChanged(TFormulEditManager* Sender)
{
    if (Sender != m_ActiveManager)
        return;
    SyncFieldCombo();
    ScheduleMenuUpdate(false);
    UpdateFieldBalloon();
}

void TFrame_FormulWindow::EditorValueChanged(TFormulEditManager* Sender)
{
    TFormulField* changed = Sender ? Sender->LastChangedField() : nullptr;
    // A printed set loses its print dates only once a value really differs from
    // what it held when the user agreed to edit it.
    TFormulData* data = changed ? changed->FormulData() : nullptr;
    // The comparison is with the text that EditorReadOnlyQuery() stored when the user agreed, so
    // storing the same value again keeps the print dates. Without a document the iterator is end()
    // and the values are not read.
    if (const auto it = data ? m_EditPrinted.find(data->ID()) : m_EditPrinted.end();
        it != m_EditPrinted.end() && it->second != valuesOf(*data)) {
        // The entries were made for the whole set at once and are dropped the same way; leaving
        // some behind would let a later change be compared with values from before this one.
        std::set<TFormulData*> set;
        collectSet(data, set);
        for (TFormulData* d : set)
            m_EditPrinted.erase(d->ID());
        data->SetPrintedDeep(true, false);
    }
    // Override cursors form a stack, so each one set must be restored once. That is why the catch
    // block restores it too before passing the exception on; otherwise the wait cursor would stay.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_Controller->EditorValueChanged(changed);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        m_ErrPanel->RefreshErrors();
        throw;
    }
    QApplication::restoreOverrideCursor();
    m_ErrPanel->RefreshErrors();
    RefreshTabCaptions();
    ScheduleMenuUpdate(false);
}

// Offers a control of its own for a field: a frame from the form's procedure if it returns one,
// otherwise a generated frame for a field with linked sub-fields. Leaving Control untouched means
// that the ordinary editor is used.
void TFrame_FormulWindow::BeforeOpenEditor(TFormulEditManager* Sender, TFormulField* Field, const QRect& R,
                                           QWidget*& Control)
{
    try {
        // A field linked to another is edited through its target, so the calculation module and
        // the form's procedure are asked about the target.
        TFormulField* field = Field && Field->LinkedTo() ? Field->LinkedTo() : Field;
        TCustomFormulCalc* calc = field ? m_Controller->CalcManager().CalcOfField(field) : nullptr;
        if (!calc || !field->FormulData())
            return;
        if (const TFormulInfoProc proc = FormulInfoProcList().FindProc(field->FormulData()->FormSymbol())) {
            if (const TFormulInfoAnswer answer = proc(1, this, calc, field, Sender); answer.Frame) {
                Control = answer.Frame;
                return;
            }
        }
        // Every module has a frame procedure, but most fields get no frame of
        // their own: their sub-fields are still reached through the generated one.
        TFormulScrollBox* view = Sender && Sender->FormulScrollBox() ? Sender->FormulScrollBox() : m_ActiveView.data();
        if (field->LinkedFieldCount() > 0 && view)
            Control = TFrame_FormulField::Create<TFrame_AutoField>(view, calc, field, R, Sender);
    } catch (...) {
        // The ordinary editor takes the field.
    }
}

// Decides whether the document may be edited and asks the user when something in the set has been
// printed. A document with an entry in m_EditPrinted has been agreed to already, so the question
// is not repeated at each opened field.
void TFrame_FormulWindow::EditorReadOnlyQuery(TFormulEditManager* Sender, bool& ReadOnly)
{
    TFormulData* doc = Sender ? Sender->FormulData() : nullptr;
    if (ReadOnly || !doc)
        return;
    ReadOnly = m_ReadOnly || doc->ReadOnly();
    if (ReadOnly || m_EditPrinted.count(doc->ID()))
        return;
    bool ask = false;
    QString text;
    // The test for the set comes before the one for the document alone, so when both hold the user
    // reads the wider warning and gets one question.
    if (doc->IsPrintedDeep(false)) {
        ask = true;
        text = u"Niektóre dokumenty w zestawie zostały już wydrukowane. Czy edytować ten dokument co może zmienić ich "
               u"zawartość ?"_s;
    } else if (doc->IsPrinted()) {
        ask = true;
        text = u"Ten dokument został już wydrukowany ! Czy ma być ponownie edytowany ?"_s;
    }
    if (!ask)
        return;
    if (!askYes(text)) {
        ReadOnly = true;
        return;
    }
    // The consent covers the whole set: the values of each related document are kept, so moving on
    // to another one does not ask again and EditorValueChanged() can tell a real change from a
    // mere visit.
    std::set<TFormulData*> set;
    collectSet(doc, set);
    for (TFormulData* d : set)
        m_EditPrinted[d->ID()] = valuesOf(*d);
}

// ReadOnly is only raised to true here, so a true that came in is kept. With Silent set the method
// just answers: no message, tooltip or question appears.
void TFrame_FormulWindow::FieldReadOnlyQuery(TFormulEditManager*, TFormulField* Field, bool& ReadOnly, bool Silent)
{
    if (!Field)
        return;
    if (m_ReadOnly || (Field->FormulData() && Field->FormulData()->ReadOnly())) {
        ReadOnly = true;
        if (!Silent)
            Questions::message(u"Formularz jest tylko do odczytu."_s, kCaption, Questions::Kind::Error);
        return;
    }
    // As for the mouse, which opens no box the form marks read-only: the keys change none.
    if (Field->ReadOnly() && Field->LinkedFieldCount() == 0)
        ReadOnly = true;
    if (Field->CalcBlocked()) {
        ReadOnly = true;
        if (!Silent)
            if (QWidget* focus = QApplication::focusWidget())
                QToolTip::showText(focus->mapToGlobal(QPoint(0, focus->height())),
                                   u"<b>UWAGA !</b><br>Pole jest zablokowane. Aby edytować to pole usuń odblokuj "
                                   u"obliczenia pola."_s,
                                   focus, QRect(), 5000);
    }
    // Answering Yes does not make the field editable. Its total comes from the adder, so ReadOnly
    // stays true and the adder is opened later through the queued command.
    if (!Field->AdderData().isEmpty()) {
        ReadOnly = true;
        if (!Silent
            && Questions::ask(u"To pole zawiera dane wprowadzone w sumatorze i nie jest dostępne do bezpośredniej "
                              u"edycji. Czy otworzyć sumator ?"_s,
                              kCaption, Button::Yes | Button::No, Button::Yes, Questions::Kind::Information)
                   == Button::Yes)
            m_Controller->PostDeferredCommand(5, Field->FormulData() ? Field->FormulData()->ID() : QString(),
                                              Field->Symbol(), Field->SubSymbol());
    }
}

void TFrame_FormulWindow::GetFieldSelectList(TFormulEditManager* Sender, TFormulField* Field, TSelectList*& List)
{
    TCustomFormulCalc* calc = Field ? m_Controller->CalcManager().CalcOfField(Field) : nullptr;
    if (!calc || !List)
        return;
    const TFormulInfoProc proc =
        Field->FormulData() ? FormulInfoProcList().FindProc(Field->FormulData()->FormSymbol()) : nullptr;
    // When the form's procedure answers for this field, the single entry "ok" only makes the list
    // non-empty, so that the field counts as having a choice. Choosing then goes through
    // OnFieldSelectListExec.
    if (proc && !proc(22, this, calc, Field, Sender).IsNil()) {
        List->Clear();
        List->Items.Add(u"ok"_s);
        return;
    }
    // When FillChoiceList() returns false the list is emptied, so that entries from an earlier
    // field or a partly filled list are not offered.
    if (!calc->FillChoiceList(Field->Symbol(), Field->SubSymbol(), List))
        List->Clear();
}

// Collects one bit per button, so a field with a help topic and a note gets exactly those two when
// nothing else applies. A missing field or manager gives 0, which means no buttons.
std::uint16_t TFrame_FormulWindow::GetToolbarButtons(TFormulEditManager* Sender, TFormulField* Field)
{
    TToolbarButtons mask = 0;
    if (!Field || !Sender)
        return mask;
    if (Sender->GetFieldFunction(Field))
        mask |= ToolbarButton(tbFieldFunction);
    if (Sender->GetSelectList(Field))
        mask |= ToolbarButton(tbSelectList);
    if (!Field->HelpTopic().isEmpty())
        mask |= ToolbarButton(tbHelp);
    // The buttons that change the field depend on m_ReadOnly, while the adder and the note stay
    // available in a read-only window, where their dialogs are opened read-only.
    if (Field->Kind() == 4 && !Field->CalcBlocked() && !m_ReadOnly)
        mask |= ToolbarButton(tbCalendar);
    if (Field->CalcBlocked() && !m_ReadOnly)
        mask |= ToolbarButton(tbFieldLock);
    if (!Field->AdderData().isEmpty())
        mask |= ToolbarButton(tbAdder);
    if (!Field->Note().isEmpty())
        mask |= ToolbarButton(tbNote);
    return mask;
}

// Handled is set before the question, so the request counts as dealt with even when the user
// answers No.
void TFrame_FormulWindow::FieldLockExec(TFormulEditManager* Sender, TFormulField* Field, bool& Handled)
{
    Handled = true;
    if (!Field)
        return;
    if (Questions::ask(u"To pole ma zablokowane obliczenia. Czy odblokować ?"_s, u"Pytanie ?"_s,
                       Button::Yes | Button::No, Button::No, Questions::Kind::Question)
        != Button::Yes)
        return;
    // The lock has to go before the recalculation, or the field would still be passed over as
    // blocked and keep its old value.
    Field->SetCalcBlocked(false);
    m_Controller->CalcManager().RecalcAll(nullptr, false, m_Controller->CalcAllErrors(), nullptr, true, false);
    // The lock state is asked for again instead of simply clearing read-only, because data in the
    // adder can still hold the field.
    if (Sender && Sender->Editor())
        Sender->Editor()->SetReadOnly(IsFieldLocked(Field));
    m_Controller->AddUndo(Command(TCommandId::SetNoCalc)->text() + u' ' + Field->GetNumberText());
    ScheduleMenuUpdate(false);
    if (Sender && Sender->IsEditorVisible())
        m_Controller->PostDeferredCommand(10);
}

void TFrame_FormulWindow::menu_StopEditClick()
{
    if (m_ActiveManager)
        m_ActiveManager->StopEdit();
    if (m_ActiveView && m_ActiveView->isVisible())
        m_ActiveView->setFocus();
}

void TFrame_FormulWindow::SetFieldCommandHook(std::function<TFieldCommand(const TFormulField* Field)> Hook)
{
    m_FieldCommandHook = std::move(Hook);
    m_ErrPanel->RefreshLater();
}

// An empty result covers a null field, a missing hook, a missing command and a disabled one, so
// the caller needs to test Command alone.
TFrame_FormulWindow::TFieldCommand TFrame_FormulWindow::FieldCommand(const TFormulField* Field) const
{
    TFieldCommand found = Field && m_FieldCommandHook ? m_FieldCommandHook(Field) : TFieldCommand{};
    if (!found.Command || !found.Command->isEnabled())
        return {};
    return found;
}

// Brings the document to the front first; if that fails nothing else happens. A field with a
// command of its own triggers that command instead of the jump.
void TFrame_FormulWindow::GoToErrorField(TFormulField* Field)
{
    TFormulData* data = Field ? Field->FormulData() : nullptr;
    if (!data || !ShowDocument(data))
        return;
    // Once the click that asked for it is over: the command may close the documents and
    // rebuild the panel whose line was clicked.
    if (const TFieldCommand elsewhere = FieldCommand(Field); elsewhere.Command) {
        // The command's object is the context of the timer, so the call is dropped if the command
        // is destroyed before the event loop gets to it.
        QTimer::singleShot(0, elsewhere.Command.data(), &QAction::trigger);
        return;
    }
    try {
        // A document can be open in more than one view. Each view that can be activated jumps to
        // the field, and the one visited last stays active.
        for (auto it = m_Managers.rbegin(); it != m_Managers.rend(); ++it) {
            TFormulEditManager* m = it->second.get();
            if (m->FormulData() == data && ActivateView(m->FormulScrollBox()))
                m->GoToField(Field->Symbol(), Field->SubSymbol());
        }
    } catch (...) {
        // A jump that fails leaves the user where the click was.
    }
}

void TFrame_FormulWindow::UpdateErrorPanel()
{
    m_Timer1->stop();
    // Showing or hiding the panel can move the focus. The QPointer turns null if the widget is
    // destroyed meanwhile, so the focus is given back only to one that still exists.
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (m_ErrPanel->ListBox()->count() > 0) {
        if (m_ErrPanel->isHidden()) {
            // A hidden splitter child comes back at its size hint, which for the
            // panel is nothing: it gets the room it had, out of the view's share.
            m_ErrPanel->show();
            QList<int> sizes = m_Splitter1->sizes();
            // The panel gets its remembered height but at most half the room: with 600 in total
            // and 400 remembered, both parts get 300, provided the minimum is lower. The inner max
            // is needed in a very small window, since std::clamp requires that the upper limit is
            // not below the lower. A total of 0 means the splitter has no sizes to share out yet,
            // so the panel is resized directly.
            const int total = sizes.value(0) + sizes.value(1);
            if (total > 0) {
                const int h = std::clamp(m_ErrPanelHeight, kMinErrPanelHeight, std::max(kMinErrPanelHeight, total / 2));
                m_Splitter1->setSizes({total - h, h});
            } else {
                m_ErrPanel->resize(m_ErrPanel->width(), m_ErrPanelHeight);
            }
        }
    } else {
        m_ErrPanel->hide();
    }
    KeepErrorPanelOnScreen();
    if (focus)
        focus->setFocus();
    // The comparison has to come before SaveErrors(); once the current errors are stored there is
    // no difference left to find and the panel would not blink.
    if (m_ErrPanel->ErrorsChanged())
        m_ErrPanel->Blink();
    m_ErrPanel->SaveErrors();
}

// Moves the form up, and shortens it if that is not enough, until the middle of the panel is on
// the screen. With a work area 1000 high starting at 0 and the middle at 1060, the excess is 60. A
// form whose top is at 100 moves up by 60; one at 40 goes to the top and loses the remaining 20 in
// height, though not below its minimum.
void TFrame_FormulWindow::KeepErrorPanelOnScreen()
{
    QWidget* form = window();
    if (m_ErrPanel->ListBox()->count() == 0 || m_ErrPanel->isHidden() || !form->isVisible() || !form->screen())
        return;
    const QRect work = form->screen()->availableGeometry();
    const QPoint middle = m_ErrPanel->mapToGlobal(QPoint(m_ErrPanel->width() / 2, m_ErrPanel->height() / 2));
    const int below = middle.y() - work.top();
    if (below <= work.height())
        return;
    const int over = below - work.height();
    const QRect frame = form->frameGeometry();
    const int room = frame.top() - work.top();
    if (over < room) {
        form->move(frame.left(), frame.top() - over);
        return;
    }
    form->move(frame.left(), work.top());
    // A form that already starts above the work area gives a negative room, which counts as 0 so
    // that it does not add to the shortening.
    const int shorter = over - std::max(0, room);
    form->resize(form->width(), std::max(form->minimumHeight(), form->height() - shorter));
}

// Opens the adder for the edited field and stores the sum through the editor, as if it had been
// typed. In a read-only window the adder can be looked at, but its result is not taken over.
void TFrame_FormulWindow::AdderFieldExec(TFormulField* Field, bool& Handled)
{
    if (!Field || !EditorOpen())
        return;
    TFormulEditor* editor = m_ActiveManager->Editor();
    QPointer<QWidget> focus = QApplication::focusWidget();
    TForm_AdderGrid adder(window());
    adder.SetEditor(editor);
    adder.SetField(Field);
    QString name = DataFileName();
    if (name.isEmpty())
        name = ::DefaultDataFileName;
    if (name.isEmpty())
        name = MakeDataFileName();
    adder.SetDocumentCaption(u"%1 z: %2"_s.arg(Field->FormulData() ? Field->FormulData()->GetCaption(true) : QString(),
                                                name));
    adder.SetReadOnly(Field->CalcBlocked() || m_ReadOnly);
    if (adder.exec() == QDialog::Accepted && !m_ReadOnly && EditorOpen()) {
        // The editor is fetched again because it may have been replaced while the dialog ran; the
        // pointer taken before exec() is not used any more.
        editor = m_ActiveManager->Editor();
        editor->SetModified(true);
        // The adder's own lock would refuse the total it hands over.
        const int lock = Field->LockCount();
        // One lock is lifted just for the storing, and the remembered count is put back on the
        // normal path and on an exception alike, so the field does not stay unlocked by accident.
        Field->SetLockCount(lock - 1);
        try {
            editor->StoreValue(Field, adder.FormatValue(adder.Sum()), editor->Control());
        } catch (...) {
            Field->SetLockCount(lock);
            throw;
        }
        Field->SetLockCount(lock);
        editor->SetReadOnly(IsFieldLocked(Field));
        m_Controller->PostDeferredCommand(10);
        if (focus)
            focus->setFocus();
    }
    Handled = true;
}

// A null field opens the view of all notes; menu_NotesClick() passes null when no editor is open.
// In a read-only window the method ends after the dialog, so no undo step is added.
void TFrame_FormulWindow::NoteFieldExec(TFormulField* Field, bool& Handled)
{
    Handled = true;
    if (!m_ActiveDocument)
        return;
    QPointer<QWidget> focus = QApplication::focusWidget();
    TForm_Notes notes(window());
    notes.SetFormulData(m_ActiveDocument);
    if (EditorOpen())
        notes.SetEditor(m_ActiveManager->Editor());
    notes.SetAllNotesView(Field == nullptr);
    notes.SetField(Field);
    notes.SetReadOnly(m_ReadOnly);
    if (notes.exec() != QDialog::Accepted || m_ReadOnly)
        return;
    if (EditorOpen()) {
        m_ActiveManager->Editor()->SetModified(true);
        m_Controller->PostDeferredCommand(10);
    }
    if (focus)
        focus->setFocus();
    m_Controller->AddUndo(Command(TCommandId::Notes)->text());
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_OpenAdderClick()
{
    QAction* item = Command(TCommandId::OpenAdder);
    if (!item->isEnabled() || !EditorOpen())
        return;
    bool handled = false;
    AdderFieldExec(CurrentField(), handled);
    ScheduleMenuUpdate(false);
}

// Locks or releases the calculation of the current field, for the menu item and for
// btn_lockClick() alike.
void TFrame_FormulWindow::menu_SetNoCalcClick(bool Checked)
{
    QAction* item = Command(TCommandId::SetNoCalc);
    TFormulField* field = CurrentField();
    if (!(item->isVisible() || item->isEnabled()) || !field)
        return;
    // What was typed and not yet stored goes in first: the lock keeps it.
    if (Checked && EditorOpen() && m_ActiveManager->IsModified() && !m_ActiveManager->CommitIfModified())
        return;
    // Storing the typed text can recalculate the document and change the current field, so the
    // field is read again before it is locked.
    field = CurrentField();
    if (!field)
        return;
    // btn_lockClick() passes the opposite of the present state without toggling the action, so the
    // check mark has to be set here.
    item->setChecked(Checked);
    field->SetCalcBlocked(Checked);
    if (EditorOpen())
        m_ActiveManager->Editor()->SetReadOnly(IsFieldLocked(field));
    // Only a release needs a recalculation, since the field may now take its computed value;
    // locking keeps the value it has.
    if (!Checked)
        m_Controller->CalcManager().RecalcAll(nullptr, false, m_Controller->CalcAllErrors(), nullptr, true, false);
    m_Controller->AddUndo(item->text() + u' ' + field->GetNumberText());
    ScheduleMenuUpdate(false);
    if (EditorOpen())
        m_Controller->PostDeferredCommand(10);
    UpdateFieldBalloon();
}

void TFrame_FormulWindow::btn_lockClick()
{
    QAction* item = Command(TCommandId::SetNoCalc);
    menu_SetNoCalcClick(!item->isChecked());
    FocusView();
}

void TFrame_FormulWindow::menu_NotesClick()
{
    if (!Command(TCommandId::Notes)->isEnabled())
        return;
    bool handled = false;
    NoteFieldExec(EditorOpen() ? CurrentField() : nullptr, handled);
    ScheduleMenuUpdate(false);
    FocusView();
}

void TFrame_FormulWindow::IconWindowMouseUp(QPoint P)
{
    FocusView();
    if (!m_ActiveView)
        return;
    // Half the gap between thumbnails is allowed as tolerance along the direction in which they
    // are lined up, so a click between two of them still finds a page.
    const int half = m_IconWindow->DistancePanels() / 2;
    const bool across = m_IconWindow->Style() == fsbs_Horz;
    TFormulPanel* thumb = m_IconWindow->PanelAtPoint(P, across ? half : 0, across ? 0 : half);
    TFormulPanel* page = thumb ? m_ActiveView->FindPanelByPage(thumb->ActivePage()) : nullptr;
    if (!page)
        return;
    // The spot goes from thumbnail pixels to form units, which the thumbnail and the full page
    // share although their scales differ; the page's own scaler then turns the units into its
    // pixels.
    QPoint units = thumb->UnrotatePoint(P - QPoint(thumb->Left(), thumb->Top()));
    thumb->GetScaler()->DeviceToUnitsPoint(units, true);
    TScaler* scaler = page->GetScaler();
    const QPoint size = page->UnrotatePoint(QPoint(page->Width(), page->Height()));
    // The page size in units gives the centre for the shift below. With a width of 1000, a click
    // at 500 stays at 500, one at 0 goes to -50 and one at 1000 to 1050. The absolute value is
    // taken because undoing the rotation can turn a size negative.
    const double w = std::abs(scaler->DeviceToUnits(size.x(), true, true));
    const double h = std::abs(scaler->DeviceToUnits(size.y(), false, true));
    // The spot is pulled a tenth away from the page's centre, so that what lies
    // near an edge does not end at the edge of the view.
    QPoint target(int(std::lround(1.1 * units.x() - (1.1 * w - w) / 2)),
                  int(std::lround(1.1 * units.y() - (1.1 * h - h) / 2)));
    scaler->UnitsToDevicePoint(target, true);
    m_ActiveView->ScrollToPoint(page, target, 1);
    UpdateThumbnails();
    SyncPageCombo();
    // units is converted in place and holds page pixels from here on. It is the spot actually
    // clicked, not the shifted target, and it is clamped so that the tooltip stays on the page.
    scaler->UnitsToDevicePoint(units, true);
    const QPoint spot(std::clamp(units.x(), 0, page->Width()), std::clamp(units.y(), 0, page->Height()));
    QToolTip::showText(m_ActiveView->viewport()->mapToGlobal(QPoint(page->Left(), page->Top()) + spot),
                       u"Tutaj"_s, m_ActiveView, QRect(), 1000);
}

void TFrame_FormulWindow::SetFieldsHints(bool Value)
{
    m_FieldsHints = Value;
    UpdateFieldBalloon();
}

// Forgetting the control and the text makes UpdateFieldBalloon() see a difference, so the balloon
// starts its delay afresh even when the same field is still being edited.
void TFrame_FormulWindow::ResetFieldBalloon()
{
    m_FieldBalloon->hide();
    m_FieldBalloonTimer->stop();
    m_BalloonControl = nullptr;
    m_BalloonText.clear();
    UpdateFieldBalloon();
}

// Does not show the balloon itself: it stores the control and the text and starts the timer. When
// both are unchanged, the timer and a visible balloon are left alone, so repeated calls do not
// make it flicker.
void TFrame_FormulWindow::UpdateFieldBalloon()
{
    if (!m_ActiveManager)
        return;
    auto hide = [this] {
        m_FieldBalloon->hide();
        m_FieldBalloonTimer->stop();
    };
    QWidget* control = EditorOpen() ? m_ActiveManager->Editor()->Control() : nullptr;
    if (!m_FieldsHints || !control || !m_ActiveView) {
        hide();
        return;
    }
    // The control's rectangle is taken in viewport coordinates; when it no longer overlaps the
    // viewport the field has been scrolled away and a balloon would point at nothing.
    const QRect bounds(control->mapTo(m_ActiveView->viewport(), QPoint(0, 0)), control->size());
    if ((bounds & m_ActiveView->viewport()->rect()).isEmpty()) {
        hide();
        return;
    }
    TFormulField* field = m_ActiveManager->GetEditedField();
    // When the source element names another field, the hint is taken from that one if the document
    // has it; otherwise the edited field's own hint is used.
    if (const TSourceElement* e = field ? field->SourceElement() : nullptr;
        e && field->FormulData() && (e->Symbol != field->Symbol() || e->SubSymbol != field->SubSymbol()))
        if (TFormulField* described = field->FormulData()->FindField(e->Symbol, e->SubSymbol))
            field = described;
    const QString text = field ? field->GetHint() : QString();
    if (text.isEmpty()) {
        hide();
        return;
    }
    if (control != m_BalloonControl || text != m_BalloonText) {
        m_FieldBalloon->hide();
        m_FieldBalloonTimer->start();
    }
    m_BalloonControl = control;
    m_BalloonText = text;
}
