/*
 * Carries out the field commands for the adder, the notes and the calculation lock, and shows a
 * balloon with the edited field's description. UpdateFieldBalloon notes the control and the text
 * and starts a timer; on its timeout showFieldBalloon places the label, with balloonKeepClear and
 * shownValues telling it which areas to spare. These steps share m_BalloonControl, m_BalloonText
 * and the two remembered source elements. buildFieldBalloon has to run before them, since it
 * creates the label and the timer they use.
 */
#include "docwindow/FormulWindow_Frame.h"
#include "foundation/UCommand.h"
#include "docwindow/FormulWindow_Shared.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "formview/AdderGrid_Form.h"
#include "formview/FieldToolbar_Frame.h"
#include "formview/Notes_Form.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulErrPanel.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/controls/UAutoComplement.h"
#include "platform/Questions.h"
#include "docwindow/UMainFormFormul.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/UDataFile.h"
#include "foundation/controls/UQORForm.h"
#include "foundation/UQORUtils.h"
#include "docwindow/UFormulWindowController.h"
#include <QWindow>
#include "formengine/UFormulCalcManager.h"

using namespace Qt::StringLiterals;
using Questions::Button;
using namespace formulwindow;


// --- Field commands: adder, notes, lock -------------------------------------------------------------

void TFrame_FormulWindow::FieldLockExec(TFormulEditManager* Sender, TFormulField* Field, bool& Handled)
{
    // Set before any check, so the call counts as dealt with even when there is no field or the
    // user declines.
    Handled = true;
    if (!Field)
        return;
    if (Questions::ask(u"To pole ma zablokowane obliczenia. Czy odblokować ?"_s, u"Pytanie ?"_s,
                       Button::Yes | Button::No, Button::No, Questions::Kind::Question)
        != Button::Yes)
        return;
    // The block is lifted before RecalcAll, so that the calculation already meets the field as
    // free.
    Field->SetCalcBlocked(false);
    m_Controller->CalcManager().RecalcAll(nullptr, false, m_Controller->CalcAllErrors(), nullptr, true, false);
    // Asked for and not simply set to false: a field that holds adder data stays locked for typing
    // after its calculation block is gone.
    if (Sender && Sender->Editor())
        Sender->Editor()->SetReadOnly(IsFieldLocked(Field));
    m_Controller->AddUndo(Command(TCommandId::SetNoCalc)->text() + u' ' + Field->GetNumberText());
    ScheduleMenuUpdate(false);
    if (Sender && Sender->IsEditorVisible())
        m_Controller->PostDeferredCommand(10);
}

void TFrame_FormulWindow::AdderFieldExec(TFormulField* Field, bool& Handled)
{
    if (!Field || !EditorOpen())
        return;
    // Asked before the adder stands, so that no window rises over the question; after "Nie"
    // nothing opens.
    m_EditPrintedRefused = false;
    // AskToEditPrinted sets m_EditPrintedRefused when the user declines to edit a printed
    // document. Clearing it just before MayEdit keeps an older refusal from counting. A MayEdit
    // that fails for another reason does not stop the adder here.
    if (!m_ActiveManager->MayEdit() && m_EditPrintedRefused) {
        Handled = true;
        return;
    }
    // The editor may have closed while the question was up, so it is tested again before it is
    // used.
    if (!EditorOpen())
        return;
    TFormulEditor* editor = m_ActiveManager->Editor();
    // A QPointer turns null if the widget is destroyed while the dialog is open; a plain pointer
    // would dangle at the setFocus below.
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
    // The dialog runs an event loop of its own, so the read-only state and the editor are tested
    // anew, and the editor is fetched again and not kept from before.
    if (adder.exec() == QDialog::Accepted && !m_ReadOnly && EditorOpen()) {
        editor = m_ActiveManager->Editor();
        editor->SetModified(true);
        // The adder's own lock would refuse the total it hands over.
        const int lock = Field->LockCount();
        // Lowered by one level for this single store: a count of 1 goes to 0 and then back to 1.
        // The exception path restores it as well, otherwise the field would stay one lock short.
        Field->SetLockCount(lock - 1);
        try {
            editor->StoreValue(Field, adder.FormatValue(adder.Sum()), editor->Control());
        } catch (...) {
            Field->SetLockCount(lock);
            throw;
        }
        Field->SetLockCount(lock);
        // While the field holds adder data IsFieldLocked is true, so a total handed over can be
        // changed through the adder but not by typing.
        editor->SetReadOnly(IsFieldLocked(Field));
        m_Controller->PostDeferredCommand(10);
        if (focus)
            focus->setFocus();
    }
    // Set after a cancelled dialog too; only the exits for a missing field or editor leave Handled
    // as it came.
    Handled = true;
}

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
    // Without a field the form shows all notes; menu_NotesClick passes null for this when no
    // editor is open.
    notes.SetAllNotesView(Field == nullptr);
    notes.SetField(Field);
    notes.SetReadOnly(m_ReadOnly);
    // An accepted dialog in a read-only window ends here as well, with no modified mark and no
    // undo step.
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
    // The action's state is tested here too, because a direct call of this method passes by the
    // check Qt makes for a click.
    if (!item->isEnabled() || !EditorOpen())
        return;
    bool handled = false;
    AdderFieldExec(CurrentField(), handled);
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_SetNoCalcClick(bool Checked)
{
    QAction* item = Command(TCommandId::SetNoCalc);
    TFormulField* field = CurrentField();
    // It takes an action both hidden and disabled, or a missing field, to stop the command; being
    // visible or enabled is enough to go on.
    if (!(item->isVisible() || item->isEnabled()) || !field)
        return;
    // What was typed and not yet stored goes in first: the lock keeps it.
    if (Checked && EditorOpen() && m_ActiveManager->IsModified() && !m_ActiveManager->CommitIfModified())
        return;
    // Storing the typed value may set off further changes, so the field is asked for again and not
    // carried over from before the commit.
    field = CurrentField();
    if (!field)
        return;
    // The action is kept equal to the lock, because btn_lockClick works out the next state from
    // isChecked().
    item->setChecked(Checked);
    field->SetCalcBlocked(Checked);
    if (EditorOpen())
        m_ActiveManager->Editor()->SetReadOnly(IsFieldLocked(field));
    // Only unlocking recalculates, so that the field can take its computed value again; locking
    // keeps the value as it stands.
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
    // Only asks for the opposite state. The check mark itself changes in menu_SetNoCalcClick, so a
    // request that ends early there leaves it alone.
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

// --- Field balloon ----------------------------------------------------------------------------------

void TFrame_FormulWindow::SetFieldsHints(bool Value)
{
    m_FieldsHints = Value;
    UpdateFieldBalloon();
}

void TFrame_FormulWindow::ResetFieldBalloon()
{
    // With control and text forgotten, the comparison in UpdateFieldBalloon sees a change, so the
    // balloon is timed and shown again even for the same field.
    m_FieldBalloon->hide();
    m_FieldBalloonTimer->stop();
    m_BalloonControl = nullptr;
    m_BalloonText.clear();
    UpdateFieldBalloon();
}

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
    // The control's place in the viewport's coordinates. One scrolled out of sight has no overlap
    // with it: in a viewport 600 pixels high, a control starting at y 650 gives an empty
    // intersection and the balloon is hidden.
    const QRect bounds(control->mapTo(m_ActiveView->viewport(), QPoint(0, 0)), control->size());
    if ((bounds & m_ActiveView->viewport()->rect()).isEmpty()) {
        hide();
        return;
    }
    TFormulField* field = m_ActiveManager->GetEditedField();
    // Keeps the last two different elements. Typing in A and then in B leaves B as m_BalloonSource
    // and A as m_BalloonSourceBefore; another call for B changes nothing, while a return to A
    // swaps them.
    if (const TSourceElement* typed = field ? field->SourceElement() : nullptr; typed && typed != m_BalloonSource) {
        m_BalloonSourceBefore = m_BalloonSource;
        m_BalloonSource = typed;
    }
    // The element on the page can carry another symbol than the field being edited. The
    // description then comes from the field of that symbol if the document has one, otherwise from
    // the edited field.
    if (const TSourceElement* e = field ? field->SourceElement() : nullptr;
        e && field->FormulData() && (e->Symbol != field->Symbol() || e->SubSymbol != field->SubSymbol()))
        if (TFormulField* described = field->FormulData()->FindField(e->Symbol, e->SubSymbol))
            field = described;
    const QString text = field ? field->GetHint() : QString();
    if (text.isEmpty()) {
        hide();
        return;
    }
    // Only a new control or a new text starts the wait, so repeated calls for the same field do
    // not make a visible balloon flicker. Starting a running timer begins its interval anew.
    if (control != m_BalloonControl || text != m_BalloonText) {
        m_FieldBalloon->hide();
        m_FieldBalloonTimer->start();
    }
    m_BalloonControl = control;
    m_BalloonText = text;
}

// The description of the edited field, shown a moment after the editor opens.
void TFrame_FormulWindow::buildFieldBalloon()
{
    m_FieldBalloonTimer = new QTimer(this);
    m_FieldBalloonTimer->setObjectName(u"FieldBalloonTimer"_s);
    m_FieldBalloonTimer->setSingleShot(true);
    m_FieldBalloonTimer->setInterval(300);
    // A child of the window, not a window of its own: it stays under dialogs and other windows.
    m_FieldBalloon = new QLabel(this);
    m_FieldBalloon->setObjectName(u"FieldBalloon"_s);
    // Plain text keeps a description that holds "<" from being read as markup.
    m_FieldBalloon->setTextFormat(Qt::PlainText);
    m_FieldBalloon->setWordWrap(true);
    m_FieldBalloon->setMaximumWidth(400);
    m_FieldBalloon->setMargin(4);
    m_FieldBalloon->hide();
    connectCommand(m_FieldBalloonTimer, &QTimer::timeout, this, [this] { showFieldBalloon(); });
    // While a dialog or another window is in front the balloon waits; it comes back with the window.
    connectCommand(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        // The connection is queued, so this runs from the event loop once the focus change is
        // through, not in the middle of it.
        if (!isActiveWindow()) {
            m_FieldBalloon->hide();
            m_FieldBalloonTimer->stop();
        } else if (!m_FieldBalloon->isVisible() && !m_FieldBalloonTimer->isActive()) {
            // Reached only when the balloon is neither shown nor pending, so a focus change inside
            // the active window does not restart it.
            ResetFieldBalloon();
        }
    }, Qt::QueuedConnection);
}

namespace {
// The box an element is printed in with its number and caption: the smallest rectangle of
// the page around it, else the element's own rectangle.
bool cellRect(TFormulPanel* Panel, const TSourceElement* Source, QRect& R)
{
    // False means that the panel gives no rectangle for Source; R is of use to the caller only
    // after true.
    if (!Panel->GetElementRect(Source, R))
        return false;
    // A box that also holds other rows is a section, not the element's cell.
    const int tallest = 4 * std::max(1, R.height());
    // Stays null until a box qualifies. The limit above lets a field 20 pixels high sit in boxes
    // up to 80 high; a height of 0 counts as 1 and gives 4.
    QRect cell;
    const TFormulElementList& elements = Panel->Elements();
    for (int i = 0; i < elements.Count(); ++i) {
        auto* box = dynamic_cast<const TFormulRectangle*>(elements.GetItem(i));
        // The element's own rectangle would tend to win as the smallest, so it is passed over, and
        // check boxes do not count as cells.
        if (!box || dynamic_cast<const TFormulFieldCheckBox*>(box) || box->Source() == Source)
            continue;
        // The box is widened by 2 pixels on each side for the test, so one starting at x 12 still
        // holds a field starting at x 10. Of the boxes that fit, the smallest area wins, 100 by 40
        // over 200 by 60, and the first found on a tie. The 64-bit product keeps large boxes from
        // overflowing.
        QRect b;
        box->GetBounds(b);
        // The box's pen may run along the field's own edge.
        if (b.adjusted(-2, -2, 2, 2).contains(R) && b.height() <= tallest
            && (cell.isNull() || qint64(b.width()) * b.height() < qint64(cell.width()) * cell.height()))
            cell = b;
    }
    if (!cell.isNull())
        R = cell;
    return true;
}
}

// What the balloon must leave free, in the frame's pixels: the control, the field it edits
// and the field to its right, typed next.
QRect TFrame_FormulWindow::balloonKeepClear() const
{
    // The control is the least that is kept clear. More is added only while the editor still uses
    // this same control and has a valid field rectangle.
    QRect keep(m_BalloonControl->mapTo(this, QPoint(0, 0)), m_BalloonControl->size());
    TFormulEditor* editor = EditorOpen() ? m_ActiveManager->Editor() : nullptr;
    TFormulPanel* panel = editor && editor->Control() == m_BalloonControl ? editor->Panel() : nullptr;
    if (!panel || !m_ActiveView || !editor->FieldRect().isValid())
        return keep;
    QWidget* surface = m_ActiveView->viewport();
    // Moves a rectangle from the panel's coordinates to the view's by the panel's offset, and from
    // there to the frame's. Its size does not change.
    const auto onFrame = [&](TFormulPanel* Panel, QRect R) {
        R.translate(Panel->Left(), Panel->Top());
        return QRect(surface->mapTo(this, R.topLeft()), R.size());
    };
    const QRect field = editor->FieldRect();
    QRect cell = field;
    if (editor->Field())
        cellRect(panel, editor->Field()->SourceElement(), cell);
    // Joined so that the whole field stays clear even where the cell found does not cover it.
    cell |= field;
    keep |= onFrame(panel, cell);
    // The position typed in just before, right above or below (Tab down a column): its new
    // value stays in sight.
    QRect before;
    // The earlier position counts when both overlap sideways and lie about one cell height apart
    // at most. For a cell from y 100 to 119, so 20 high, it must start no lower than 139 and end
    // no higher than 80.
    if (m_BalloonSourceBefore && m_BalloonSourceBefore != m_BalloonSource
        && cellRect(panel, m_BalloonSourceBefore, before) && before.left() < cell.right() && cell.left() < before.right()
        && before.top() <= cell.bottom() + cell.height() && cell.top() <= before.bottom() + cell.height())
        keep |= onFrame(panel, before);
    // A point 3 pixels past the cell's right edge, level with the middle of the field, finds the
    // neighbour. That may lie on another panel, so its rectangle is converted with that panel's
    // offset.
    const QPoint right(panel->Left() + cell.right() + 3, panel->Top() + field.center().y());
    TFormulPanel* beside = m_ActiveView->PanelAtPoint(right, 0, 0);
    TFormulField* next = m_ActiveView->FieldAtPoint(right, 0, 0);
    QRect r;
    if (beside && next && cellRect(beside, next->SourceElement(), r))
        keep |= onFrame(beside, r);
    return keep;
}

// The boxes of the pages in Area that show a value, in the frame's pixels.
QList<QRect> TFrame_FormulWindow::shownValues(const QRect& Area) const
{
    QList<QRect> values;
    if (!m_ActiveView)
        return values;
    QWidget* surface = m_ActiveView->viewport();
    for (int p = 0; p < m_ActiveView->PanelCount(); ++p) {
        TFormulPanel* panel = m_ActiveView->GetPanel(p);
        const QPoint origin = surface->mapTo(this, QPoint(panel->Left(), panel->Top()));
        // Pages that do not touch Area are passed over before their elements are walked.
        if (!QRect(origin, QSize(panel->Width(), panel->Height())).intersects(Area))
            continue;
        const TFormulElementList& elements = panel->Elements();
        for (int i = 0; i < elements.Count(); ++i) {
            const auto* value = dynamic_cast<const TFormulFieldLabel*>(elements.GetItem(i));
            if (!value)
                continue;
            const TElementLook look = value->Look();
            // Hidden and blank labels are left out, so the balloon may cover them.
            if (look.Shown && !look.Text.trimmed().isEmpty())
                values.push_back(look.Bounds.translated(origin));
        }
    }
    return values;
}

void TFrame_FormulWindow::showFieldBalloon()
{
    m_FieldBalloonTimer->stop();
    // The window may have lost the focus during the wait, so this is tested again just before
    // showing.
    if (!m_BalloonControl || m_BalloonText.isEmpty() || !isActiveWindow())
        return;
    // Its style sheet is made when it first shows, not with every window.
    if (m_FieldBalloon->styleSheet().isEmpty())
        m_FieldBalloon->setStyleSheet(u"background: #ffffe1; border: 1px solid #767676;"_s);
    m_FieldBalloon->setText(m_BalloonText);
    // The label takes the size of the new text before PlaceBalloon reckons with it.
    m_FieldBalloon->adjustSize();
    const QRect keep = balloonKeepClear();
    const QPoint corner(mapFromGlobal(m_BalloonControl->mapToGlobal(QPoint(m_BalloonControl->width(), 0))).x(),
                        keep.top());
    // The frame is cut down to the visible part of the pages, which keeps the balloon off whatever
    // surrounds the view.
    QRect area = rect();
    if (m_ActiveView)
        area &= QRect(m_ActiveView->viewport()->mapTo(this, QPoint(0, 0)), m_ActiveView->viewport()->size());
    m_FieldBalloon->move(PlaceBalloon(corner, keep, m_FieldBalloon->size(), area, shownValues(area)));
    m_FieldBalloon->raise();
    m_FieldBalloon->show();
}
