/*
 * Drives in-place editing of form fields on a scrolled page view. Application events come in
 * through one shared hook, Dispatch hands them to the registered managers, and HandleMessage sorts
 * them into key, click, wheel and hover work. A click, a Tab walk or GoToField ends in OpenEditor,
 * which lays an editor over the field's rectangle, and StopEdit must have closed the old one
 * first. FEditors owns the editors while FEditor only points at the one in use, so SetEditor,
 * FreeEditor and FreeAllEditors have to keep the two in step. Handlers, commits and dialogs can
 * close the editor or drop the field on the way, which is why FEditor, FieldAlive or a QPointer is
 * tested again after many calls.
 */
#include "formview/UFormulEditManager.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/controls/Calendar_Form.h"
#include "foundation/controls/UQORForm.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "foundation/UQORUtils.h"
#include "platform/Clock.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

// Each mouse move restarts the hover timer with this delay, so the field lookup runs once the
// pointer has rested, not for every move.
constexpr int kHoverDelayMs = 10;
// Moves of up to 2 pixels on both axes between press and release still count as a click; 3 on
// either axis makes it a drag.
constexpr int kClickTolerance = 3;
constexpr int kArrowStep = 10;

// Qt reports the main Return key and the keypad's Enter as different keys; here both mean the
// same.
bool isEnter(int Key)
{
    return Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

}   // namespace

// --- TFormulEditManagerList -----------------------------------------------------------------

TFormulEditManagerList& TFormulEditManagerList::Instance()
{
    // Built on the first call, so a manager may register itself whatever the order in which static
    // objects of the program are set up.
    static TFormulEditManagerList list;
    return list;
}

// The first match in order of registration wins. A null Data finds a manager whose own
// FormulData() is null.
TFormulEditManager* TFormulEditManagerList::FindByFormulData(const TFormulData* Data) const
{
    for (TFormulEditManager* m : FItems)
        if (m->FormulData() == Data)
            return m;
    return nullptr;
}

// FHookOwner serves as the key of the hook: the same address is given here and in Remove, so the
// hook can be taken off again. A null Manager is ignored.
void TFormulEditManagerList::Add(TFormulEditManager* Manager)
{
    if (!Manager)
        return;
    FItems.append(Manager);
    // Again for every manager: the hooks may have been freed since the last one.
    AddAppMessageHook([this](QObject* Receiver, QEvent* Event, bool& Handled) { Dispatch(Receiver, Event, Handled); },
                      &FHookOwner);
}

// Both lists must lose the manager, since Dispatch picks its targets from either one. The hook
// goes with the last manager.
void TFormulEditManagerList::Remove(TFormulEditManager* Manager)
{
    FItems.removeOne(Manager);
    FEditing.removeOne(Manager);
    if (FItems.isEmpty())
        RemoveAppMessageHook(&FHookOwner);
}

// The contains test keeps a manager in FEditing at most once, so the single removeOne is enough to
// take it out again.
void TFormulEditManagerList::SetEditing(TFormulEditManager* Manager, bool Editing)
{
    if (!Editing)
        FEditing.removeOne(Manager);
    else if (!FEditing.contains(Manager))
        FEditing.append(Manager);
}

void TFormulEditManagerList::Dispatch(QObject* Receiver, QEvent* Event, bool& Handled)
{
    // Keys and the mouse go to every manager, as before; any other event only to
    // a manager with an editor open: its field may have gone with the definition.
    bool input = false;
    switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::Leave: input = true; break;
    default: break;
    }
    // FEditing is the short list for events that are not input. With no editor open anywhere such
    // an event costs only this test.
    const QList<TFormulEditManager*>& targets = input ? FItems : FEditing;
    if (targets.isEmpty())
        return;
    // A manager may go, or open or close an editor, while one of them works.
    std::vector<QPointer<TFormulEditManager>> snapshot(targets.begin(), targets.end());
    const QPointer<QObject> alive(Receiver);
    // Handled does not end the loop: later managers still see the event and judge for themselves,
    // as KeyDown does for Delete.
    for (const QPointer<TFormulEditManager>& m : snapshot) {
        // A freed receiver ends the event there, for the later managers too.
        if (!alive)
            return;
        if (m)
            m->AppMessage(Receiver, Event, Handled);
    }
}

// --- TFormulEditManager -------------------------------------------------------------------------

TFormulEditManager::TFormulEditManager(QObject* Owner) : QObject(Owner), FDataLink(std::make_unique<TDataLink>())
{
    // When the document reports a change, the open editor reloads its value from the field.
    FDataLink->SetOnChange([this](TDataLink*) { UpdateEditorValues(); });
    FDataLink->SetOnDeactivate([this](TDataLink*) {
        // A document that drops its definition takes the edited field with it.
        if (FEditor && !FieldAlive(FEditor->Field()))
            FreeAllEditors();
    });
    // Registration comes last, so that the hook only meets a manager whose data link is already
    // set up.
    TFormulEditManagerList::Instance().Add(this);
}

TFormulEditManager::~TFormulEditManager()
{
    if (FHoverTimer)
        FHoverTimer->stop();
    // The editors have no other owner: none may outlive its manager.
    FreeAllEditors();
    // The document holds a bare pointer to the link, which dies with this object, so it has to be
    // withdrawn before the members are destroyed.
    if (FFormulData)
        FFormulData->RemoveDataLink(FDataLink.get());
    TFormulEditManagerList::Instance().Remove(this);
}

// The filter sits on the viewport, because its size is what tells how much of the page can be
// seen. The old view's filter is removed first; a null Value just leaves the manager without a
// view.
void TFormulEditManager::SetFormulScrollBox(TFormulScrollBox* Value)
{
    if (FFormulScrollBox)
        FFormulScrollBox->viewport()->removeEventFilter(this);
    FFormulScrollBox = Value;
    if (Value)
        Value->viewport()->installEventFilter(this);
}

bool TFormulEditManager::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Resize && FFormulScrollBox && Watched == FFormulScrollBox->viewport()) {
        // A view resized while hidden (another document shown) tells no old size.
        const QSize old = static_cast<QResizeEvent*>(Event)->oldSize();
        // FViewSize still holds the size from the previous resize here, so it must be updated only
        // after this call.
        KeepEditorInView(old.isValid() ? old : FViewSize);
        FViewSize = static_cast<QResizeEvent*>(Event)->size();
    }
    // The event is only watched: the base class lets it go on to the viewport.
    return QObject::eventFilter(Watched, Event);
}

// A view that grows smaller (a panel opens under it, the window shrinks) keeps the field
// being typed in sight, unless it had been scrolled away before.
void TFormulEditManager::KeepEditorInView(const QSize& OldSize)
{
    QWidget* control = FEditor ? FEditor->Control() : nullptr;
    if (!control || control->isHidden() || !OldSize.isValid() || !FFormulScrollBox)
        return;
    const QSize now = FFormulScrollBox->viewport()->size();
    // Only shrinking matters. From 800x600 to 900x600 nothing is done; to 900x500 the work goes
    // on, because the height fell although the width grew.
    if (now.width() >= OldSize.width() && now.height() >= OldSize.height())
        return;
    // An editor that lay wholly outside the old visible area had been scrolled away by the user,
    // so the view is not pulled back to it.
    if (!control->geometry().intersects(QRect(QPoint(), OldSize)))
        return;
    // The view sets its ranges and places its pages after this resize.
    QPointer<TFormulEditor> editor(FEditor);
    QTimer::singleShot(0, this, GuardCommand([this, editor] {
        // By the time the timer fires the editor may have been freed, replaced by another one or
        // hidden; in each case there is nothing to keep in sight.
        if (!editor || editor != FEditor || !editor->IsControlVisible())
            return;
        editor->FollowView();
        editor->ScrollIntoView();
    }));
}

void TFormulEditManager::SetFormulData(TFormulData* Value)
{
    if (Value == FFormulData)
        return;
    // The editors go before the document is exchanged, because they still refer to fields of the
    // old one.
    FreeAllEditors();
    if (FFormulData) {
        FFormulData->RemoveDataLink(FDataLink.get());
        // Without this, the end of the old document would later close an editor opened on the new
        // one.
        disconnect(FFormulData, nullptr, this, nullptr);
    }
    FFormulData = Value;
    if (FFormulData) {
        // Its fields go with it; an editor must not keep one.
        connect(FFormulData, &QObject::destroyed, this, [this] { FreeAllEditors(); });
        FFormulData->AddDataLink(FDataLink.get());
    }
}

// Tells null once the remembered field is no longer in the document, so callers do not receive a
// pointer to a dropped field.
TFormulField* TFormulEditManager::LastChangedField() const
{
    return FieldAlive(FLastChangedField) ? FLastChangedField : nullptr;
}

void TFormulEditManager::SetLastChangedField(TFormulField* Field)
{
    FLastChangedField = Field;
}

// A field counts as alive only while the current document lists it; without a document none is.
// Code that kept a field pointer across events or handlers asks here before using it.
bool TFormulEditManager::FieldAlive(const TFormulField* Field) const
{
    return Field && FFormulData && FFormulData->Fields().Contains(Field);
}

// Panel is only compared with the panels the view has now and is not dereferenced, so a pointer to
// a panel that was since deleted may be passed in. The result is null unless the view still has
// it.
TFormulPanel* TFormulEditManager::LivePanel(TFormulPanel* Panel) const
{
    if (!Panel || !FFormulScrollBox)
        return nullptr;
    for (int i = 0; i < FFormulScrollBox->PanelCount(); ++i)
        if (FFormulScrollBox->GetPanel(i) == Panel)
            return Panel;
    return nullptr;
}

// Changes the pointer and the manager's place in the FEditing list together; without the latter
// Dispatch would not bring other events than input while an editor is open. It frees nothing: that
// is left to the callers.
void TFormulEditManager::SetEditor(TFormulEditor* Editor)
{
    FEditor = Editor;
    TFormulEditManagerList::Instance().SetEditing(this, Editor != nullptr);
}

// FEditor is cleared before the object goes, so nothing that runs during the destruction can reach
// it through the manager. An Editor that is not in FEditors is left alone.
void TFormulEditManager::FreeEditor(TFormulEditor* Editor)
{
    if (Editor == FEditor)
        SetEditor(nullptr);
    for (auto it = FEditors.begin(); it != FEditors.end(); ++it)
        if (it->get() == Editor) {
            // The editor is moved out and its slot erased first, and it is destroyed only on
            // return. Code called from its destructor then finds FEditors in a consistent state.
            std::unique_ptr<TFormulEditor> gone = std::move(*it);
            FEditors.erase(it);
            return;
        }
}

void TFormulEditManager::FreeAllEditors()
{
    SetEditor(nullptr);
    // Swapped into a local list for the same reason as in FreeEditor: FEditors is already empty
    // when the destructors run.
    std::vector<std::unique_ptr<TFormulEditor>> gone;
    gone.swap(FEditors);
}

// --- Questions ---------------------------------------------------------------------------------

bool TFormulEditManager::GetReadOnly() const
{
    // FReadOnly is only the starting value; the handler may turn it either way.
    bool readOnly = FReadOnly;
    if (OnReadOnlyQuery)
        OnReadOnlyQuery(this, readOnly);
    return readOnly;
}

// Asks OnEditQuery, not OnReadOnlyQuery. The handler speaks in terms of read-only, so its answer
// is inverted for the caller.
bool TFormulEditManager::MayEdit()
{
    bool readOnly = FReadOnly;
    if (OnEditQuery)
        OnEditQuery(this, readOnly);
    return !readOnly;
}

// Without a handler no field is read-only. Silent is handed through: OpenEditor asks silently,
// while KeyChar does not, as there the user has just pressed a key.
bool TFormulEditManager::FieldReadOnly(TFormulField* Field, bool Silent)
{
    if (!OnFieldReadOnlyQuery)
        return false;
    bool readOnly = false;
    OnFieldReadOnlyQuery(this, Field, readOnly, Silent);
    return readOnly;
}

TFormulField* TFormulEditManager::GetEditedField() const
{
    return FEditor ? FEditor->Field() : nullptr;
}

TFormulField* TFormulEditManager::GetCurrentField() const
{
    return FEditor ? FEditor->GetCurrentField() : nullptr;
}

// QWidget::isVisible is false also when a parent is hidden, so an editor on a view in the
// background does not count as visible.
bool TFormulEditManager::IsEditorVisible() const
{
    return FEditor && FEditor->Control() && FEditor->Control()->isVisible();
}

bool TFormulEditManager::IsModified() const
{
    return FEditor && FEditor->IsModified();
}

void* TFormulEditManager::GetFieldFunction(TFormulField* Field)
{
    void* result = nullptr;
    if (OnGetFieldFunction)
        OnGetFieldFunction(this, Field, result);
    return result;
}

// One list object is reused, so the pointer is good only until the next call, which clears it.
// What the handler fills in is judged by its count: an empty list is answered with null, and
// callers need to test only for that.
TSelectList* TFormulEditManager::GetSelectList(TFormulField* Field)
{
    if (!FSelectList)
        FSelectList = std::make_unique<TSelectList>();
    FSelectList->Clear();
    TSelectList* list = FSelectList.get();
    if (OnGetFieldSelectList)
        OnGetFieldSelectList(this, Field, list);
    return FSelectList->Items.Count() > 0 ? FSelectList.get() : nullptr;
}

TToolbarButtons TFormulEditManager::GetToolbarButtons(TFormulField* Field)
{
    TToolbarButtons result = 0;
    if (Field && OnGetToolbarbuttons)
        OnGetToolbarbuttons(this, Field, result);
    return result;
}

void TFormulEditManager::ExecToolbarButton(QObject*, int Tag, TFormulField* Field)
{
    // A button without a handler does nothing. The handler's result is asked for by the signature
    // but not passed on.
    auto exec = [this, Field](const TFieldExecEvent& Event) {
        bool result = false;
        if (Event)
            Event(this, Field, result);
    };
    switch (Tag) {
    case tbFieldFunction: exec(OnFieldFunctionExec); break;
    case tbHelp: exec(OnFieldHelpExec); break;
    // The calendar and the pick list are run by the manager itself on the open editor; the other
    // tags are left to the handlers.
    case tbCalendar: ShowCalendar(FEditor); break;
    case tbSelectList: ShowSelectList(FEditor); break;
    case tbFieldLock: exec(OnFieldLockExec); break;
    case tbAdder: exec(OnAdderFieldExec); break;
    case tbNote: exec(OnNoteFieldExec); break;
    default: break;
    }
}

bool TFormulEditManager::HelpExec()
{
    return FEditor && FEditor->HelpExec();
}

bool TFormulEditManager::CanShowCalendar() const
{
    const TFormulField* f = GetEditedField();
    return f && (f->Kind() == fkText || f->Kind() == fkDate);
}

// --- Opening and closing ----------------------------------------------------------------------------

void TFormulEditManager::OpenEditor(TFormulPanel* Panel, TFormulField* Field, bool Activate)
{
    // GetElementRect fails when the panel has no place for the field's element. Then nothing at
    // all changes: an editor already open keeps its field, and OnChange is not raised.
    QRect r;
    if (!Panel || !Field || !Panel->GetElementRect(Field->SourceElement(), r))
        return;
    // An editor that is still there is reused for the new field; otherwise a new one is put into
    // FEditors first, so that it has an owner before FEditor points at it.
    if (!FEditor) {
        auto editor = std::make_unique<TFormulEditor>();
        editor->SetManager(this);
        FEditors.push_back(std::move(editor));
        SetEditor(FEditors.back().get());
    }
    FEditor->SetField(Field);
    FEditor->SetReadOnly(FieldReadOnly(Field, true));
    QWidget* control = FEditor->Control();
    if (OnBeforeOpenEditor)
        OnBeforeOpenEditor(this, Panel, Field, r, control);
    // The handler gets the control that the editor chose and may have put another in its place.
    if (control != FEditor->Control())
        FEditor->SetControl(control);
    // Hidden while it is moved, so the control is not seen at its former place or size. SetPanel
    // has to come before the next two calls, which both look up the editor's panel.
    FEditor->SetVisible(false);
    FEditor->SetPanel(Panel);
    UpdateEditorScale();
    SetEditorBounds(r);
    FEditor->SetVisible(true);
    FEditor->UpdateToolbar();
    // Tab, the field box or a message may open a field that the view does not show.
    FEditor->ScrollIntoView();
    // The hover highlight would otherwise remain under the open editor, since the hover code
    // leaves the edited field out.
    if (FFormulScrollBox && FFormulScrollBox->IsFieldHighlighted(Field))
        FFormulScrollBox->HighlightField(Field, false);
    if (!FEditor->IsFocused())
        FEditor->SetFocus();
    // A click on the page passes true, GoToField false: reaching a switch with Tab does not ask
    // for it to be toggled.
    if (Activate)
        FEditor->ToggleSwitch();
    DoChange();
}

bool TFormulEditManager::IsMultiLineEdit() const
{
    // Without an editor control the focused widget is judged instead. Only a TEditorMemo that
    // wraps its words counts as multi-line.
    QWidget* c = FEditor ? FEditor->Control() : nullptr;
    if (!c)
        c = QApplication::focusWidget();
    auto* memo = qobject_cast<TEditorMemo*>(c);
    return memo && memo->WordWrap();
}

void TFormulEditManager::SetEditorBounds(QRect R)
{
    if (!FEditor)
        return;
    const TFormulField* f = FEditor->Field();
    const TSourceElement* e = f ? f->SourceElement() : nullptr;
    TFormulPanel* panel = LivePanel(FEditor->Panel());
    // A single-line control is narrowed by the element's indents. If they come to 6 and 4 device
    // pixels, a rectangle from 100 to 300 becomes one from 106 to 296. Elements with even spacing
    // and wrapping memos get the full rectangle.
    if (e && panel && !e->HasEvenSpacing() && !IsMultiLineEdit()) {
        const TScaler* scaler = panel->GetScaler();
        R.setLeft(R.left() + scaler->UnitsToDevice(e->IndentLeft, true, true));
        R.setRight(R.right() - scaler->UnitsToDevice(e->IndentRight, true, true));
    }
    FEditor->PlaceControl(R);
}

// Works the rectangle out anew from the panel. If the view has dropped the panel, the control
// stays where it is.
void TFormulEditManager::UpdateEditorBounds()
{
    TFormulPanel* panel = FEditor ? LivePanel(FEditor->Panel()) : nullptr;
    QRect r;
    if (panel && FEditor->Field() && panel->GetElementRect(FEditor->Field()->SourceElement(), r))
        SetEditorBounds(r);
}

void TFormulEditManager::UpdateEditorScale()
{
    if (TFormulPanel* panel = FEditor ? LivePanel(FEditor->Panel()) : nullptr)
        FEditor->SetControlScale(panel->ScaleY(), panel->ScaleX());
}

// Called when an editor has already been closed, so a failure while moving the focus must not turn
// that finished step into an error. A hidden view is left without the focus.
void TFormulEditManager::FocusScrollBox()
{
    try {
        if (FFormulScrollBox && FFormulScrollBox->isVisible())
            FFormulScrollBox->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

// True means that no editor stands in the way any more, also when there was none to begin with.
// False means the caller must not open another field: a handler or the control refused.
bool TFormulEditManager::StopEdit()
{
    if (!FEditor || !FEditor->Field() || !FEditor->Control())
        return true;
    bool stop = true;
    QWidget* control = FEditor->Control();
    if (OnBeforeStopEdit) {
        // The handler may forbid closing, swap the control, or even close the editor itself, hence
        // the tests of FEditor that follow.
        OnBeforeStopEdit(this, control, stop);
        if (FEditor && control != FEditor->Control())
            FEditor->SetControl(control);
    }
    if (!stop || !FEditor)
        return false;
    // A control that will not close keeps the editor open with what was typed.
    if (!FEditor->CloseControl())
        return false;
    // Raised while the editor still exists, so the handler can ask which field was edited. It may
    // also free the editor, so FEditor is tested once more.
    DoChange();
    if (FEditor)
        FreeEditor(FEditor);
    FocusScrollBox();
    return true;
}

// No open editor counts as success. Commit may run code that frees the editor, so FEditor is
// tested before the flag is cleared; if Commit throws, the flag stays set and the text still
// counts as unsaved.
bool TFormulEditManager::CommitEditor()
{
    if (!FEditor)
        return true;
    const bool result = FEditor->Commit();
    if (FEditor)
        FEditor->SetModified(false);
    return result;
}

bool TFormulEditManager::CommitIfModified()
{
    return FEditor && FEditor->IsModified() ? CommitEditor() : true;
}

bool TFormulEditManager::GoToField(const QString& Symbol, const QString& SubSymbol)
{
    // When the symbols match no field, the field being edited is taken. A switch group has no
    // editor of its own, so its first switch stands for it, and an empty group leads nowhere.
    TFormulField* field = FFormulData ? FFormulData->Fields().FindField(Symbol, SubSymbol, false, true, false) : nullptr;
    if (!field)
        field = GetEditedField();
    if (field && field->Kind() == fkSwitchGroup)
        field = field->SwitchCount() > 0 ? field->GetSwitch(0) : nullptr;
    TFormulPanel* panel = nullptr;
    if (field && FFormulScrollBox) {
        // Page 0 is taken as unknown; the page of the source element is then tried. If that is 0
        // too, no panel is found and no editor is opened.
        int page = field->GetPage();
        if (page == 0 && field->SourceElement())
            page = field->SourceElement()->Page;
        if (page != 0)
            panel = FFormulScrollBox->FindPanelByPage(page);
    }
    // The field is already open on this panel: closing and opening it again would commit a
    // half-typed value, so it is only brought into sight and focused.
    if (FEditor && panel && panel == LivePanel(FEditor->Panel()) && field == FEditor->Field()) {
        // The view may have moved or shrunk since it was opened.
        FEditor->ScrollIntoView();
        FEditor->SetFocus();
        return false;
    }
    if (StopEdit() && FFormulScrollBox && field && panel) {
        // The page is built before OpenEditor, which asks the panel for the element's rectangle.
        panel->BuildPage();
        OpenEditor(panel, field, false);
    }
    return false;
}

// --- Walking the entry order ------------------------------------------------------------------------

TFormulField* TFormulEditManager::NextEntryField(TFormulField* F, bool SkipOwnGroup, bool Backwards)
{
    if (!F || !FFormulData)
        return nullptr;
    // The visited list starts with F and grows with each step, so a search that comes round to a
    // known field ends with null.
    QList<TFormulField*> visited{F};
    TFormulField* current = F;
    // With SkipOwnGroup, fields linked to F are passed over. In the order A, A1, A2, B, with A1
    // and A2 linked to A, a walk from A gives B; without the flag it gives A1.
    do {
        current = Backwards
                      ? FFormulData->FindPriorField(current->Symbol(), current->SubSymbol(), true, visited, true, true)
                      : FFormulData->FindNextField(current->Symbol(), current->SubSymbol(), true, visited, true, true);
        if (!current || visited.contains(current))
            return nullptr;
        visited.append(current);
    } while (SkipOwnGroup && current->LinkedTo() == F);
    return current;
}

void TFormulEditManager::NextFieldWalk(bool Backwards)
{
    // The field was taken before StopEdit freed the editor.
    TFormulField* start = FLastWalkStart;
    // Closing the editor may have changed the definition, so the starting field is checked before
    // it is used.
    if (!FieldAlive(start))
        return;
    bool inGroup = false;
    // From a linked field the walk starts at the main field and skips the rest of its group, so
    // Tab leaves the group instead of stepping through its members.
    if (start->LinkedTo()) {
        start = start->LinkedTo();
        inGroup = true;
    }
    TFormulField* origin = start;
    TFormulField* current = start;
    // Every field is met at most once: a form whose entry order holds only
    // computed fields ends the walk instead of going round for ever.
    QList<TFormulField*> met;
    do {
        current = NextEntryField(current, inGroup, Backwards);
        // The main field has no neighbour of its own in the entry order, so its linked fields are
        // tried in turn until one leads to a field outside the group.
        if (!current && origin) {
            for (int i = 0; i < origin->LinkedFieldCount(); ++i) {
                current = NextEntryField(origin->GetLinkedField(i), false, Backwards);
                if (current && current->LinkedTo() != origin)
                    break;
            }
        }
        // A computed field without an error is normally passed over, but one with linked fields
        // may have some that are typed in; the first of those is taken instead. With FTabResult
        // computed fields are stopped at, so the detour is not needed.
        if (current && !current->ReadOnly() && !current->NoTabStop() && !FTabResult && current->CalcAssigned()
            && !current->HasError() && current->LinkedFieldCount() > 0) {
            for (int i = 0; i < current->LinkedFieldCount(); ++i)
                if (TFormulField* sub = current->GetLinkedField(i); sub && !sub->CalcAssigned()) {
                    current = sub;
                    break;
                }
        }
        if (current && met.contains(current))
            current = nullptr;
        // The end of the form: nothing is left to edit, so the focus goes back to the view, where
        // the scrolling keys work.
        if (!current) {
            FreeAllEditors();
            FocusScrollBox();
            return;
        }
        met.append(current);
        // A field is opened if it is not computed, if it has an error, or if FTabResult is set;
        // others are only stepped over. With A typed, B computed and C typed, Tab in A passes B
        // and opens C.
        if (FTabResult || !current->CalcAssigned() || current->HasError())
            GoToField(current->Symbol(), current->SubSymbol());
    } while (current->CalcAssigned() && !current->HasError() && !FTabResult);
}

// --- The hook ---------------------------------------------------------------------------------------------

bool TFormulEditManager::ViewHasFocus() const
{
    // The editor's control lies inside the view, so typing in it counts as the view having the
    // focus. A true result also guarantees that FFormulScrollBox is not null, which the key and
    // hover code rely on.
    if (!FFormulScrollBox || !FFormulScrollBox->isVisible() || !FFormulScrollBox->isEnabled())
        return false;
    if (FFormulScrollBox->hasFocus())
        return true;
    QWidget* focus = QApplication::focusWidget();
    return focus && FFormulScrollBox->isAncestorOf(focus);
}

// Only the control itself matches; a child widget inside it, such as a memo's viewport, does not.
bool TFormulEditManager::IsEditorControl(QObject* Receiver) const
{
    return FEditor && FEditor->Control() && Receiver == FEditor->Control();
}

// Controls that want some keys for themselves implement IFormulKeyTaker. The cast gives null for
// any other control and when no editor is open, and both mean no.
bool TFormulEditManager::AskControlForKey(QKeyEvent* Event)
{
    auto* taker = dynamic_cast<IFormulKeyTaker*>(FEditor ? FEditor->Control() : nullptr);
    return taker && taker->TakesKey(Event->key(), Event->modifiers());
}

void TFormulEditManager::AppMessage(QObject* Receiver, QEvent* Event, bool& Handled)
{
    // TabOrEnterKey sends a key on to the control, and that event passes through this hook again.
    // Skipping it here keeps the two from calling each other without end.
    if (!FFormulData || Event == FForwarding)
        return;
    // Nothing may leave the event loop's hook: a failed commit is reported and
    // the editor stays open with what was typed.
    try {
        HandleMessage(Receiver, Event, Handled);
    } catch (const EAbort&) {
        // EAbort is a silent stop: the event ends here without a message, unlike the two cases
        // below.
        Handled = true;
    } catch (const EQORError& e) {
        Handled = true;
        ReportError(e.text());
    } catch (const std::exception& e) {
        Handled = true;
        ReportError(QString::fromUtf8(e.what()));
    }
}

// A handler set by the program replaces the message box.
void TFormulEditManager::ReportError(const QString& Message)
{
    if (FormulMessageHandler)
        FormulMessageHandler(Message);
    else
        Questions::message(Message, u"UWAGA !"_s, Questions::Kind::Error);
}

void TFormulEditManager::HandleMessage(QObject* Receiver, QEvent* Event, bool& Handled)
{
    if (FEditor && !FieldAlive(FEditor->Field())) {
        // The document dropped the edited field (a new definition): the editor
        // goes unsaved. It may be the receiver of this very event, so it is
        // only taken out of use now and freed once the event is done.
        QWidget* control = FEditor->Control();
        auto* w = qobject_cast<QWidget*>(Receiver);
        // Worked out before Detach, while the editor still knows its control.
        const bool forEditor = control && w && (w == control || control->isAncestorOf(w));
        QPointer<TFormulEditor> gone(FEditor);
        FEditor->Detach();
        SetEditor(nullptr);
        // FreeEditor finds the editor in FEditors although FEditor no longer points at it. With
        // this as context the timer is dropped if the manager goes first, and the QPointer covers
        // an editor freed in the meantime.
        QTimer::singleShot(0, this, GuardCommand([this, gone] {
            if (gone)
                FreeEditor(gone);
        }));
        FocusScrollBox();
        // An event meant for the control of the dropped field is swallowed; others, such as a
        // click on the page, go on below.
        if (forEditor) {
            Handled = true;
            Event->accept();
            return;
        }
    }
    switch (Event->type()) {
    case QEvent::KeyPress: {
        auto* w = qobject_cast<QWidget*>(Receiver);
        QWidget* focus = QApplication::focusWidget();
        if (!w)
            return;
        // A key a child left unused climbs to its parents: it is seen once,
        // where it was sent. A key posted to the editor's control itself (a
        // frame hands Esc to itself) is a key of its own.
        if (focus && w != focus && w->isAncestorOf(focus) && (!IsEditorControl(w) || Event == FLastKeyEvent))
            return;
        // The address of the event tells a key that is climbing from a new one.
        if (Event != FLastKeyEvent) {
            FLastKeyEvent = Event;
            // Kept only while the key climbs: a later key may come at the same address.
            const quint64 serial = ++FLastKeySerial;
            // The serial keeps an old timer from clearing a newer key. If key 6 arrives before the
            // timer of key 5 fires, the serials differ and the mark of key 6 stays.
            QTimer::singleShot(0, this, GuardCommand([this, serial] {
                if (FLastKeySerial == serial)
                    FLastKeyEvent = nullptr;
            }));
        }
        auto* key = static_cast<QKeyEvent*>(Event);
        // KeyChar is asked only when KeyDown left the key unused. Accepting a handled key also
        // stops it from climbing to the parents.
        KeyDown(Receiver, key, Handled);
        if (!Handled)
            KeyChar(Receiver, key, Handled);
        if (Handled)
            Event->accept();
        break;
    }
    case QEvent::KeyRelease:
        FLastKeyEvent = nullptr;
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::Leave:
        MouseEvent(Receiver, Event, Handled);
        break;
    default:
        break;
    }
}

// Tab, Shift+Tab and Enter: the editor's control may take the key; else the field is
// committed and the next one in the walk is edited.
void TFormulEditManager::TabOrEnterKey(QObject* Receiver, QKeyEvent* Event, int key, bool shift, bool ctrl,
                                       bool& Handled)
{
    // Ctrl+Tab is left to others. Without an open editor, or with FTabs off, these keys are not
    // used for walking either.
    if (key == Qt::Key_Tab && ctrl)
        return;
    if (!FEditor || !FTabs)
        return;
    // The control gets its Enter directly, with FForwarding set so that the hook lets it through;
    // the former value is put back to allow nesting. The method then goes on, so the same Enter
    // may still move to the next field, unless the control's reaction closed the editor.
    if (isEnter(key) && IsEditorControl(Receiver) && AskControlForKey(Event)) {
        const QEvent* saved = FForwarding;
        FForwarding = Event;
        QCoreApplication::sendEvent(Receiver, Event);
        FForwarding = saved;
        Handled = true;
        if (!FEditor)
            return;
    }
    // A switch has nothing to commit: there Enter moves on as Tab does.
    const bool onSwitch = FEditor->Field() && FEditor->Field()->Kind() == fkSwitch && !ctrl;
    // Enter stays in the field when FEnterTab is off or Ctrl is held. With MaxLines 0 or 1 the key
    // is swallowed; with 3, say, it is left unhandled so that the control can use it.
    if (FEditor->IsFocused() && isEnter(key) && (!FEnterTab || ctrl) && !onSwitch) {
        if (std::max(1, FEditor->Field() && FEditor->Field()->SourceElement()
                            ? FEditor->Field()->SourceElement()->MaxLines
                            : 1) <= 1)
            Handled = true;
        return;
    }
    Handled = true;
    // When the focus is elsewhere in the view, the first key press only returns it to the editor;
    // the next one moves on.
    if (!FEditor->IsFocused()) {
        FEditor->SetFocus();
        return;
    }
    // StopEdit frees the editor, and with it the only way to learn the field, so NextFieldWalk
    // finds its starting point here.
    FLastWalkStart = FEditor->Field();
    // The field could not be closed: the focus goes back to it so the user can put it right.
    if (!StopEdit()) {
        if (FEditor)
            FEditor->SetFocus();
        return;
    }
    NextFieldWalk(shift);
}

// The keys that scroll the view while no editor control takes them.
void TFormulEditManager::ScrollKey(int key, bool ctrl, bool ownView, bool& Handled)
{
    // KeyDown comes here only after ViewHasFocus was true, so the view is not null.
    TFormulScrollBox* box = FFormulScrollBox;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // About four fifths of the height, so that some of the old page stays in sight. The
        // division comes first: a height of 605 gives 60 * 8 = 480.
        const int step = box->height() / 10 * 8;
        box->SetVertPosition(box->VertPosition() + (key == Qt::Key_PageUp ? -step : step));
        // The view would page once more on its own.
        Handled = ownView;
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        // With an editor open, Home and End move the cursor in its text; Ctrl sends them to the
        // page instead. Up and Down follow the same rule.
        if (FEditor && FEditor->Control() && !ctrl)
            return;
        box->SetVertPosition(key == Qt::Key_Home ? 0 : box->verticalScrollBar()->maximum());
        Handled = ownView;
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (FEditor && FEditor->Control() && !ctrl)
            return;
        box->SetVertPosition(box->VertPosition() + (key == Qt::Key_Up ? -kArrowStep : kArrowStep));
        Handled = true;
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Unlike the vertical keys, Left and Right stay with an open editor even with Ctrl held.
        // Without an editor Ctrl widens the step: a width of 800 moves by 640 instead of 10.
        if (FEditor && FEditor->Control())
            return;
        const int step = ctrl ? box->width() / 10 * 8 : kArrowStep;
        box->SetHorzPosition(box->HorzPosition() + (key == Qt::Key_Left ? -step : step));
        Handled = true;
        return;
    }
    default:
        return;
    }
}

void TFormulEditManager::KeyDown(QObject* Receiver, QKeyEvent* Event, bool& Handled)
{
    int key = Event->key();
    // Somebody has already used this Delete; nothing here may act on it again.
    if (key == Qt::Key_Delete && Handled)
        return;
    const Qt::KeyboardModifiers mods = Event->modifiers();
    // Qt sends Shift+Tab as Key_Backtab, so it is turned into Tab with shift set and needs no case
    // of its own.
    const bool shift = mods.testFlag(Qt::ShiftModifier) || key == Qt::Key_Backtab;
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    const bool viewFocused = ViewHasFocus();
    // When Enter does not move on, it still stores what was typed, and the editor stays open. This
    // must come before TabOrEnterKey, which may swallow the key.
    if (isEnter(key) && !FEnterTab && viewFocused)
        CommitIfModified();
    if (!viewFocused)
        return;
    const bool ownView = Receiver == FFormulScrollBox;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter: TabOrEnterKey(Receiver, Event, key, shift, ctrl, Handled); return;
    case Qt::Key_Escape:
        // Escape leaves the field only when it was sent to the editor's own control and that
        // control has the focus.
        if (!FEditor || !FEditor->IsFocused() || !IsEditorControl(Receiver))
            return;
        // Left unhandled, the key goes on to the control, which wants it for itself.
        if (AskControlForKey(Event))
            return;
        try {
            if (StopEdit())
                FocusScrollBox();
        } catch (...) {
        }
        Handled = true;
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: ScrollKey(key, ctrl, ownView, Handled); return;
    case Qt::Key_F2:
        if (FEditor) {
            // F2 counts as handled even when the field has no pick list.
            ShowSelectList(FEditor);
            Handled = true;
        }
        return;
    default:
        return;
    }
}

void TFormulEditManager::KeyChar(QObject* Receiver, QKeyEvent* Event, bool& Handled)
{
    // Only Ctrl+D with an open editor matters here.
    if (Event->key() != Qt::Key_D || !Event->modifiers().testFlag(Qt::ControlModifier) || !FEditor)
        return;
    if (!IsEditorControl(Receiver)) {
        // The key went to something other than the editor's control. It is blocked if the form or
        // the field may not be changed, and otherwise passes.
        TFormulField* f = GetCurrentField();
        if (!MayEdit() || FieldReadOnly(f, false))
            Handled = true;
        return;
    }
    Handled = true;
    // ShowCalendar checks itself whether the field takes a date, so for other fields the key is
    // swallowed without effect.
    ShowCalendar(FEditor);
}

void TFormulEditManager::MouseEvent(QObject* Receiver, QEvent* Event, bool& Handled)
{
    TFormulScrollBox* box = FFormulScrollBox;
    QWidget* viewport = box ? box->viewport() : nullptr;
    switch (Event->type()) {
    case QEvent::MouseMove: {
        if (!ViewHasFocus())
            return;
        // A button is held down, so this may be a drag; no field is to light up under it.
        if (FPressTime) {
            if (FHoverTimer)
                FHoverTimer->stop();
            return;
        }
        auto* m = static_cast<QMouseEvent*>(Event);
        FHoverWindow = Receiver;
        // The receiver may be another widget than the viewport, so the point is taken over global
        // coordinates. The viewport is not null, as ViewHasFocus was true.
        FHoverPoint = viewport->mapFromGlobal(m->globalPosition().toPoint());
        if (!FHoverTimer) {
            FHoverTimer = new QTimer(this);
            FHoverTimer->setInterval(kHoverDelayMs);
            FHoverTimer->setSingleShot(true);
            connectCommand(FHoverTimer, &QTimer::timeout, this, &TFormulEditManager::HoverTimerTick);
        }
        // Starting a running timer begins its delay anew.
        FHoverTimer->start();
        return;
    }
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(Event);
        if (m->button() != Qt::LeftButton)
            return;
        // Kept in global coordinates, since the press and the release may be sent to different
        // widgets.
        FPressPoint = m->globalPosition().toPoint();
        FPressTime = Clock::now();
        return;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(Event);
        if (m->button() != Qt::LeftButton || !viewport || Receiver != viewport)
            return;
        FReleasePoint = m->position().toPoint();
        // Copied and reset at once, so whichever return follows, the press is over and hovering
        // works again.
        const std::optional<QDateTime> pressed = FPressTime;
        FPressTime.reset();
        // A release over a control on the page (the editor, a frame) that the
        // control left unused climbs to the view: it is no click on the page.
        if (!pressed || viewport->childAt(viewport->mapFromGlobal(m->globalPosition().toPoint())))
            return;
        const QPoint release = m->globalPosition().toPoint();
        const QPoint d = release - FPressPoint;
        if (std::abs(d.x()) >= kClickTolerance || std::abs(d.y()) >= kClickTolerance)
            return;
        // A short press is a click; a longer one only when the pointer stayed put.
        if (pressed->msecsTo(Clock::now()) >= QApplication::doubleClickInterval() && release != FPressPoint)
            return;
        // The exact spot comes first, so that a field directly under the pointer wins over a
        // neighbour; only then is the search widened by 20.
        TFormulField* field = box->FieldAtPoint(FReleasePoint, 0, 0);
        if (!field)
            field = box->FieldAtPoint(FReleasePoint, 20, 20);
        // A read-only field can still be opened when it has linked fields. A hidden field cannot.
        if (!field || (field->ReadOnly() && field->LinkedFieldCount() == 0) || field->Hidden())
            return;
        // If there is no panel at the point, OpenEditor gets null and opens nothing, though the
        // former editor is closed by then.
        if (StopEdit())
            OpenEditor(box->PanelAtPoint(FReleasePoint, 0, 0), field, true);
        return;
    }
    case QEvent::Wheel: {
        // The wheel over the editor scrolls the page under it.
        QWidget* control = FEditor ? FEditor->Control() : nullptr;
        auto* memo = qobject_cast<TEditorMemo*>(control);
        // A memo is a scroll area, whose wheel events arrive at its viewport, so that counts as
        // the control too.
        const bool toControl = control && (Receiver == control || (memo && Receiver == memo->viewport()));
        if (!toControl || !control->parentWidget())
            return;
        auto* wheel = static_cast<QWheelEvent*>(Event);
        QWidget* parent = control->parentWidget();
        // The event is copied because the original belongs to its sender; postEvent takes
        // ownership of the copy and delivers it later. Its position is recalculated for the
        // parent.
        QCoreApplication::postEvent(
            parent, new QWheelEvent(parent->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                                    wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                                    wheel->phase(), wheel->inverted()));
        return;
    }
    case QEvent::Leave:
        if (!viewport || Receiver != viewport)
            return;
        if (FHoverTimer)
            FHoverTimer->stop();
        // The hover state ends with the pointer's leaving, since no later move over the page would
        // clear it.
        SetOwnerCursor(Qt::ArrowCursor);
        box->ClearHighlights();
        return;
    default:
        return;
    }
    (void)Handled;
}

void TFormulEditManager::SetOwnerCursor(Qt::CursorShape Shape)
{
    // The cursor is set on the manager's parent; one that is not a widget is left out.
    if (auto* owner = qobject_cast<QWidget*>(parent()))
        owner->setCursor(Shape);
}

void TFormulEditManager::HoverTimerTick()
{
    if (FHoverTimer)
        FHoverTimer->stop();
    TFormulScrollBox* box = FFormulScrollBox;
    // The state is checked anew, because a button may have been pressed or the view changed during
    // the delay.
    if (FPressTime || !box || !box->PanelAtPoint(FHoverPoint, 0, 0))
        return;
    auto* hover = qobject_cast<QWidget*>(FHoverWindow.data());
    QWidget* viewport = box->viewport();
    // The pointer rests over a widget lying on the page, such as the editor, or outside the
    // visible area: what lies beneath must not light up.
    if ((hover && hover != viewport && viewport->isAncestorOf(hover)) || !viewport->rect().contains(FHoverPoint)) {
        SetOwnerCursor(Qt::ArrowCursor);
        box->ClearHighlights();
        return;
    }
    TFormulField* field = box->FieldAtPoint(FHoverPoint, 0, 0);
    if (!field)
        field = box->FieldAtPoint(FHoverPoint, 20, 20);
    // The hand and the highlight mark fields that a click would open, so the edited, read-only and
    // hidden ones are left out.
    if (!field || field == GetEditedField() || field->ReadOnly() || field->Hidden()) {
        box->ClearHighlights();
        SetOwnerCursor(Qt::ArrowCursor);
        return;
    }
    SetOwnerCursor(Qt::PointingHandCursor);
    // Another field's highlight goes first. If this field is already lit, clearing is skipped so
    // that it does not go out and on again.
    if (!box->IsFieldHighlighted(field))
        box->ClearHighlights();
    box->HighlightField(field, true);
}

// --- Pick dialogs ----------------------------------------------------------------------------------------

void TFormulEditManager::ShowSelectList(TFormulEditor* Editor)
{
    if (!Editor || !Editor->Field())
        return;
    TFormulField* field = Editor->GetCurrentField();
    TSelectList* list = GetSelectList(field);
    if (!list || list->Items.Count() == 0)
        return;
    // The handler may run a choice of its own; if it reports done, the standard list is not shown.
    if (OnFieldSelectListExec) {
        bool done = false;
        OnFieldSelectListExec(this, field, done);
        if (done)
            return;
    }
    // An entry with a name shows the name, and one without shows its whole text. Every entry must
    // be added in order, because the index of the choice is used on the original list below.
    TStringList choices;
    for (int i = 0; i < list->Items.Count(); ++i)
        choices.Add(list->Items.Names(i).isEmpty() ? list->Items.Strings(i) : list->Items.Names(i));
    int index = -1;
    // The manager or the editor may go while the list is on screen; the two guarded pointers show
    // it afterwards.
    QPointer<TFormulEditManager> self(this);
    QPointer<TFormulEditor> editor(Editor);
    try {
        index = ShowListBoxBelowControl(Editor->Control(), list->Title, &choices, list->Kind);
    } catch (...) {
        // A failure while showing the list counts as no choice.
        index = -1;
    }
    // The keys go back to the editor, whatever the window system gives the focus
    // to once the list has gone: Tab then moves on, Esc leaves the field.
    if (self && editor && FEditor == editor && editor->Control()) {
        if (QWidget* top = editor->Control()->window(); top && !top->isActiveWindow())
            top->activateWindow();
        editor->SetFocus();
    }
    if (index < 0 || index >= list->Items.Count() || !self || !editor || FEditor != editor)
        return;
    const QString value = list->Items.ValueFromIndex(index);
    // The texts before and after are compared, so picking the value that was already there does
    // not mark the editor as modified.
    const QString old = field->GetValueText();
    field->SetValue(value);
    if (old != field->GetValueText())
        editor->SetModified(true);
}

void TFormulEditManager::ShowCalendar(TFormulEditor* Editor)
{
    if (!Editor || !Editor->Field())
        return;
    TFormulField* field = Editor->GetCurrentField();
    // A field blocked by its calculation gets no calendar, and neither does one that is not text
    // or date.
    if (field->CalcBlocked() || !CanShowCalendar())
        return;
    try {
        // A text field starts with 0, which stands for no date; the dialog writes the chosen day
        // back into this variable.
        double date = field->Kind() == fkDate ? field->GetDate() : 0;
        if (!ShowCalendarDialog(Editor->Control(), date))
            return;
        if (field->Kind() == fkDate) {
            const double old = field->GetDate();
            field->SetDate(date);
            // The date goes straight into the field, so the control must reload it to show the
            // same value.
            Editor->LoadValue();
            if (old != date)
                Editor->SetModified(true);
        } else {
            const TFormulData* doc = field->FormulData();
            QString format = doc && !doc->DateFormat().isEmpty() ? doc->DateFormat() : u"dd-MM-yyyy"_s;
            // Every character of the format that is not a letter gives way to the document's
            // separator: dd-MM-yyyy with a dot becomes dd.MM.yyyy, which shows 5 March 2024 as
            // 05.03.2024.
            if (doc && !doc->DateSeparator().isNull())
                for (QChar& c : format)
                    if (!c.isLetter())
                        c = doc->DateSeparator();
            // A date still at 0 after the dialog is taken as today.
            const QDate d = date == 0 ? Clock::today() : DateTimeSerial::toDate(date);
            // For a text field only the editor's text changes here; the field is not written to
            // directly as in the date case.
            Editor->SetEditText(d.toString(format));
            Editor->SelectAllText();
        }
    } catch (...) {
    }
}

// --- Document and events -----------------------------------------------------------------------------

void TFormulEditManager::UpdateEditorValues()
{
    if (!FEditor)
        return;
    // A change notice may come after the field was dropped, and LoadValue would then read from a
    // field that no longer exists.
    if (!FieldAlive(FEditor->Field())) {
        FreeAllEditors();
        return;
    }
    FEditor->LoadValue();
}

void TFormulEditManager::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TFormulEditManager::DoChangeValue()
{
    // While FStoringFrameValues is set, value changes are not reported.
    if (!FStoringFrameValues && OnChangeValue)
        OnChangeValue(this);
}
