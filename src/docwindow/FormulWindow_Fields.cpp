/*
 * Connects the pages to editing: a view gets one edit manager, kept in m_Managers, whose handlers
 * lead back to this frame. Through them the frame decides whether a document or field may be
 * edited, which control opens, which choices and toolbar buttons a field gets and what follows a
 * changed value. Consent to edit printed documents is shared in m_EditPrinted: AskToEditPrinted
 * records it for the whole set, EditorReadOnlyQuery relies on it, and EditorValueChanged drops it
 * at the first real change. Where a form has its own procedure, found by the form's symbol, that
 * is asked before the general answer.
 */
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/FormulWindow_Shared.h"

#include <QApplication>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <set>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "formview/AutoField_Frame.h"
#include "formview/FieldToolbar_Frame.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulErrPanel.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "platform/Questions.h"
#include "docwindow/TypedAhead.h"
#include "docwindow/UFormulWindowController.h"
#include "help/UHelpMan.h"

using namespace Qt::StringLiterals;
using Questions::Button;
using namespace formulwindow;

namespace {

// The document and every document above and below it, each once.
void collectSet(TFormulData* Data, std::set<TFormulData*>& Seen)
{
    // insert reports false for a document already in Seen, which ends the call. Related documents
    // are added by the callback without a call of their own, so the result is as complete as the
    // walk of ForEachRelated.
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
    // The separators keep different fields from reading alike: without them symbol "P1" with
    // sub-symbol "2" and symbol "P" with sub-symbol "12" would both give "P12".
    QString text;
    for (int i = 0; i < Data.Fields().Count(); ++i) {
        const TFormulField* f = Data.Fields().GetField(i);
        text += f->Symbol() + u'\x1f' + f->SubSymbol() + u'\x1f' + f->GetValueText() + u'\x1e';
    }
    return text;
}

}   // namespace

// --- Field editing ------------------------------------------------------------------------------------------------

TFormulEditManager* TFrame_FormulWindow::EditManagerFor(TFormulScrollBox* View)
{
    const auto it = m_Managers.find(View);
    if (it != m_Managers.end())
        return it->second.get();
    TFormulData* data = View ? View->FormulData() : nullptr;
    // A new manager is made only for the view that ViewOfDocument names as the document's own.
    // Callers must expect null for a view without a document or for a second view of the same one.
    if (!data || ViewOfDocument(data) != View)
        return nullptr;
    return createEditManager(View, data);
}

TFormulEditManager* TFrame_FormulWindow::createEditManager(TFormulScrollBox* View, TFormulData* Data)
{
    auto manager = std::make_unique<TFormulEditManager>(this);
    // Taken before the unique_ptr moves into m_Managers, which then owns the manager. The pointer
    // returned is valid only as long as that entry stays.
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
    m->OnReadOnlyQuery = [this](const TFormulEditManager* S, bool& RO) { EditorReadOnlyQuery(S, RO); };
    m->OnEditQuery = [this](TFormulEditManager* S, bool& RO) { AskToEditPrinted(S, RO); };
    m->OnFieldReadOnlyQuery = [this](TFormulEditManager* S, TFormulField* F, bool& RO, bool Silent) {
        FieldReadOnlyQuery(S, F, RO, Silent);
    };
    // Proc serves as a mark that the field has a function: it receives the calculation object, not
    // the function itself. The call is posted by the next handler.
    m->OnGetFieldFunction = [this](TFormulEditManager*, TFormulField* F, void*& Proc) {
        Proc = nullptr;
        TCustomFormulCalc* calc = F ? m_Controller->CalcManager().CalcOfField(F) : nullptr;
        if (calc && calc->GetFieldProc(F->Symbol(), F->SubSymbol()))
            Proc = calc;
    };
    // The function runs later, as a deferred command. It is given the document's ID and the
    // field's symbols instead of a pointer, so it does not depend on this field object still being
    // there.
    m->OnFieldFunctionExec = [this](TFormulEditManager*, TFormulField* F, bool& Result) {
        if (F && F->FormulData())
            m_Controller->PostDeferredCommand(4, F->FormulData()->ID(), F->Symbol(), F->SubSymbol());
        Result = true;
    };
    m->OnGetFieldSelectList = [this](TFormulEditManager* S, TFormulField* F, TSelectList*& List) {
        GetFieldSelectList(S, F, List);
    };
    // Handled is set only when the form's procedure gives an answer that is not nil; otherwise it
    // keeps the value it came with.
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
    // Result is true for a field without a help topic as well; such a request ends here with
    // nothing shown.
    m->OnFieldHelpExec = [this](TFormulEditManager*, TFormulField* F, bool& Result) {
        Result = true;
        if (F && F->FormulData() && !F->HelpTopic().isEmpty())
            ShowDocumentHelp(this, F->FormulData()->HelpFileName(), F->FormulData()->HelpIndexPage(), F->HelpTopic());
    };
    m_Managers[View] = std::move(manager);
    return m;
}

bool TFrame_FormulWindow::EditorOpen() const
{
    // A true answer means that m_ActiveManager and its Editor() are both there, and the field
    // commands use them without a test of their own after it.
    return m_ActiveManager && m_ActiveManager->IsEditorVisible() && m_ActiveManager->Editor();
}

TFormulField* TFrame_FormulWindow::CurrentField() const
{
    return m_ActiveManager ? m_ActiveManager->GetCurrentField() : nullptr;
}

bool TFrame_FormulWindow::IsFieldLocked(const TFormulField* Field) const
{
    // Either of two things locks a field, a calculation block or adder data, so lifting one may
    // not be enough to open it for typing.
    return Field && (Field->CalcBlocked() || !Field->AdderData().isEmpty());
}

void TFrame_FormulWindow::EditorChanged(TFormulEditManager* Sender)
{
    // Managers of other views can report here too; only the active one may move the field combo,
    // the menu state and the balloon.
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
    // Values holds what the document contained when the user agreed, so typing 100 over 100 keeps
    // both the print dates and the consent. Without a changed field or its document the lookup
    // yields end() and the block is skipped.
    if (const auto it = data ? m_EditPrinted.find(data->ID()) : m_EditPrinted.end();
        it != m_EditPrinted.end() && it->second.Values != valuesOf(*data)) {
        // Consent was recorded separately for each document of the set, so it has to be erased for
        // each of them, not just for the one that changed.
        std::set<TFormulData*> set;
        collectSet(data, set);
        for (TFormulData* d : set)
            m_EditPrinted.erase(d->ID());
        data->SetPrintedDeep(true, false);
    }
    // Override cursors are stacked in Qt, so both ways out take exactly one off; without the call
    // in the catch block the wait cursor would stay after an exception. The errors are refreshed
    // on both ways as well.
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

void TFrame_FormulWindow::BeforeOpenEditor(TFormulEditManager* Sender, TFormulField* Field, const QRect& R,
                                           QWidget*& Control)
{
    try {
        // A linked field is edited through the field it is linked to, so the frame is looked for
        // under that one.
        TFormulField* field = Field && Field->LinkedTo() ? Field->LinkedTo() : Field;
        TCustomFormulCalc* calc = field ? m_Controller->CalcManager().CalcOfField(field) : nullptr;
        if (!calc || !field->FormulData())
            return;
        if (const TFormulInfoProc proc = FormulInfoProcList().FindProc(field->FormulData()->FormSymbol())) {
            // A frame from the form's own procedure goes before the generated one and ends the
            // search.
            if (const TFormulInfoAnswer answer = proc(1, this, calc, field, Sender); answer.Frame) {
                Control = answer.Frame;
                return;
            }
        }
        // Every module has a frame procedure, but most fields get no frame of
        // their own: their sub-fields are still reached through the generated one.
        TFormulScrollBox* view = Sender && Sender->FormulScrollBox() ? Sender->FormulScrollBox() : m_ActiveView.data();
        // Only a field with linked fields gets the generated frame, and it needs a view to be
        // built in. In other cases Control stays as it came.
        if (field->LinkedFieldCount() > 0 && view)
            Control = TFrame_FormulField::Create<TFrame_AutoField>(view, calc, field, R, Sender);
    } catch (...) {
        // The ordinary editor takes the field.
    }
}

void TFrame_FormulWindow::EditorReadOnlyQuery(const TFormulEditManager* Sender, bool& ReadOnly)
{
    TFormulData* doc = Sender ? Sender->FormulData() : nullptr;
    if (ReadOnly || !doc)
        return;
    // This query asks the user nothing: a printed document is reported as read-only until consent
    // has been recorded. A value that came in as true is never turned back to false.
    ReadOnly = m_ReadOnly || doc->ReadOnly()
        || ((doc->IsPrintedDeep(false) || doc->IsPrinted()) && !AgreedToEditPrinted(doc));
}

void TFrame_FormulWindow::AskToEditPrinted(TFormulEditManager* Sender, bool& ReadOnly)
{
    TFormulData* doc = Sender ? Sender->FormulData() : nullptr;
    if (ReadOnly || !doc)
        return;
    // Consent cannot lift these two, so they are settled before any question is put. A consent
    // that still holds ends the call just as quietly.
    ReadOnly = m_ReadOnly || doc->ReadOnly();
    if (ReadOnly || KeepAgreementToEditPrinted(doc))
        return;
    bool ask = false;
    QString text;
    // The check of the whole set goes first, because its text warns that other printed documents
    // may change too. If neither check finds a print, there is no question.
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
    // The keys typed while it is up are the typing going on, not an answer.
    TTypedAheadScope typedAhead(this);
    if (!askYes(text)) {
        // The keys typed meanwhile would change nothing: the document is read-only.
        ReadOnly = true;
        // AdderFieldExec reads this flag to tell the user's refusal from other reasons for not
        // editing.
        m_EditPrintedRefused = true;
        return;
    }
    // Called only on the way after a yes; the refusal above returns without handing the keys on.
    typedAhead.HandOn();
    // Each document is stored with its values and its last print date: the values let
    // EditorValueChanged notice a real change, the date lets AgreedToEditPrinted notice a later
    // print.
    std::set<TFormulData*> set;
    collectSet(doc, set);
    for (TFormulData* d : set)
        m_EditPrinted[d->ID()] = {valuesOf(*d), d->LastPrintDate()};
}

bool TFrame_FormulWindow::AgreedToEditPrinted(TFormulData* Doc) const
{
    if (!m_EditPrinted.count(Doc->ID()))
        return false;
    // A print since the agreement asks again.
    std::set<TFormulData*> set;
    collectSet(Doc, set);
    // One document with a print date other than the stored one voids the consent for the whole
    // set, while a document without an entry does not count against it. Nothing is erased here;
    // KeepAgreementToEditPrinted removes outdated entries.
    return std::none_of(set.begin(), set.end(), [this](TFormulData* D) {
        const auto it = m_EditPrinted.find(D->ID());
        return it != m_EditPrinted.end() && it->second.Printed != D->LastPrintDate();
    });
}

bool TFrame_FormulWindow::KeepAgreementToEditPrinted(TFormulData* Doc)
{
    if (!m_EditPrinted.count(Doc->ID()))
        return false;
    if (AgreedToEditPrinted(Doc))
        return true;
    // The outdated consent goes for the whole set at once, so that a new one is recorded with
    // fresh values and dates.
    std::set<TFormulData*> set;
    collectSet(Doc, set);
    for (TFormulData* d : set)
        m_EditPrinted.erase(d->ID());
    return false;
}

void TFrame_FormulWindow::FieldReadOnlyQuery(TFormulEditManager*, TFormulField* Field, bool& ReadOnly, bool Silent)
{
    if (!Field)
        return;
    // A read-only document outranks the locks of the field: locked and added are then false, and
    // only the first message can appear.
    const bool docReadOnly = m_ReadOnly || (Field->FormulData() && Field->FormulData()->ReadOnly());
    const bool locked = !docReadOnly && Field->CalcBlocked();
    const bool added = !docReadOnly && !Field->AdderData().isEmpty();
    // As for the mouse, which opens no box the form marks read-only: the keys change none.
    if (docReadOnly || locked || added || (Field->ReadOnly() && Field->LinkedFieldCount() == 0))
        ReadOnly = true;
    // A silent call gets its answer in ReadOnly and shows nothing.
    if (Silent || !ReadOnly)
        return;
    // The keys typed on behind a refused key are refused with it: the message or question
    // comes once.
    TTypedAheadScope::DropHanded();
    if (docReadOnly) {
        Questions::message(u"Formularz jest tylko do odczytu."_s, kCaption, Questions::Kind::Error);
        return;
    }
    // The tip hangs under the focused widget for 5 seconds; with no widget in focus there is none,
    // and the field is refused all the same.
    if (locked)
        if (QWidget* focus = QApplication::focusWidget())
            QToolTip::showText(focus->mapToGlobal(QPoint(0, focus->height())),
                               u"<b>UWAGA !</b><br>Pole jest zablokowane. Aby edytować to pole usuń odblokuj "
                               u"obliczenia pola."_s,
                               focus, QRect(), 5000);
    // A yes only posts a request with the document's ID and the field's symbols, so no dialog
    // opens from inside this query. ReadOnly stays true either way.
    if (added
        && Questions::ask(u"To pole zawiera dane wprowadzone w sumatorze i nie jest dostępne do bezpośredniej "
                          u"edycji. Czy otworzyć sumator ?"_s,
                          kCaption, Button::Yes | Button::No, Button::Yes, Questions::Kind::Information)
               == Button::Yes)
        m_Controller->PostDeferredCommand(5, Field->FormulData() ? Field->FormulData()->ID() : QString(),
                                          Field->Symbol(), Field->SubSymbol());
}

void TFrame_FormulWindow::GetFieldSelectList(TFormulEditManager* Sender, TFormulField* Field, TSelectList*& List)
{
    TCustomFormulCalc* calc = Field ? m_Controller->CalcManager().CalcOfField(Field) : nullptr;
    // The list has to come from the caller and is only filled here. Without one, or for a field
    // with no calculation object, it is left as it came.
    if (!calc || !List)
        return;
    const TFormulInfoProc proc =
        Field->FormulData() ? FormulInfoProcList().FindProc(Field->FormulData()->FormSymbol()) : nullptr;
    // The single item "ok" is no real choice; it keeps the list from being empty for a field whose
    // form procedure answers here. The OnFieldSelectListExec handler then turns to the same
    // procedure.
    if (proc && !proc(22, this, calc, Field, Sender).IsNil()) {
        List->Clear();
        List->Items.Add(u"ok"_s);
        return;
    }
    // Emptied when no choices are given, so that nothing left in the list passes for one.
    if (!calc->FillChoiceList(Field->Symbol(), Field->SubSymbol(), List))
        List->Clear();
}

std::uint16_t TFrame_FormulWindow::GetToolbarButtons(TFormulEditManager* Sender, TFormulField* Field)
{
    // Each condition below adds its own bit, so the buttons combine freely; without a field or a
    // manager the mask stays 0.
    TToolbarButtons mask = 0;
    if (!Field || !Sender)
        return mask;
    if (Sender->GetFieldFunction(Field))
        mask |= ToolbarButton(tbFieldFunction);
    if (Sender->GetSelectList(Field))
        mask |= ToolbarButton(tbSelectList);
    if (!Field->HelpTopic().isEmpty())
        mask |= ToolbarButton(tbHelp);
    // The calendar and the lock button exclude each other, as one needs an unblocked field and the
    // other a blocked one. A read-only window shows neither.
    if (Field->Kind() == 4 && !Field->CalcBlocked() && !m_ReadOnly)
        mask |= ToolbarButton(tbCalendar);
    if (Field->CalcBlocked() && !m_ReadOnly)
        mask |= ToolbarButton(tbFieldLock);
    // The adder and note buttons do not depend on m_ReadOnly, because both dialogs can open
    // read-only and still show what the field holds.
    if (!Field->AdderData().isEmpty())
        mask |= ToolbarButton(tbAdder);
    if (!Field->Note().isEmpty())
        mask |= ToolbarButton(tbNote);
    return mask;
}

void TFrame_FormulWindow::menu_StopEditClick()
{
    // Editing stops before the focus moves to the page, and a hidden view is not given the focus.
    if (m_ActiveManager)
        m_ActiveManager->StopEdit();
    if (m_ActiveView && m_ActiveView->isVisible())
        m_ActiveView->setFocus();
}
