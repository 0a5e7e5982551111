/*
 * Runs the commands that attach, detach, delete and close documents, the display settings of the
 * active document, and the queries and events around the set's file. Attaching, detaching and
 * deleting share one path: they stop when the frame is read-only, check the document's place in
 * its set, ask the user, then make the change inside one StructuralStep of m_Controller and
 * refresh the tabs and menus after it. The controller holds the documents, the file name and the
 * changed mark, so the accessors for these pass straight through to it.
 */
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/FormulWindow_Shared.h"

#include <QAction>

#include <algorithm>

#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "platform/Questions.h"
#include "docwindow/FontDoc_Form.h"
#include "docwindow/SelectMainData_Form.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"

using namespace Qt::StringLiterals;
using Questions::Button;
using namespace formulwindow;

// --- Attaching, detaching, deleting and closing ---------------------------------------------------------

namespace {

// An attachment is tied to its returns by its main links (MDID) alone; documents linked as
// equals (LDID) are the returns of one set. A document attached, detached or deleted leaves
// the group of equals it stood in, and the group closes behind it: a detached attachment
// still linked to its return would be found by it again, once the set is saved and read.
void leaveLinkedGroup(TFormulData& Doc)
{
    // The links are copied before the first removal, because RemoveLinkedData changes the very
    // list that GetLinkedData is indexed by.
    QList<TFormulData*> others;
    for (int i = 0; i < Doc.LinkedDataCount(); ++i)
        others << Doc.GetLinkedData(i);
    for (TFormulData* other : std::as_const(others))
        Doc.RemoveLinkedData(other);
    // The former partners are joined in a chain: if Doc was linked to A, B and C, the links A-B
    // and B-C are added. With one partner or none the loop adds nothing.
    for (qsizetype i = 0; i + 1 < others.size(); ++i)
        others[i]->AddLinkedData(others[i + 1]);
}

}   // namespace

void TFrame_FormulWindow::menu_ConnectToMainFormClick()
{
    // The document is taken once, so the questions and the step below work on the same one even if
    // m_ActiveDocument changes meanwhile.
    TFormulData* doc = m_ActiveDocument;
    if (!doc || m_ReadOnly)
        return;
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
    QString alias;
    const std::vector<TFormulData*> documents{doc};
    // A handler in OnSelectMainData takes the place of the built-in selection. Either one returns
    // the main document and fills alias.
    TFormulData* main = OnSelectMainData ? OnSelectMainData(documents, alias) : SelectMainData(this, documents, alias);
    // Without an alias the attachment could not be told from its main document.
    if (!main || alias.isEmpty())
        return;
    if (main->IsPrintedDeep(true)
        && !askYes(u"Niektóre dokumenty w zestawie zostały już wydrukowane.\n\nCzy załączyć ten załącznik co może "
                   u"zmienić ich zawartość ?"_s))
        return;
    // Everything that can still be refused has been asked by now, so the step runs through. The
    // old links go before AttachForm ties the document to its new main document, and the printed
    // state is set after it, once the document hangs in the set.
    m_Controller->StructuralStep(Command(TCommandId::ConnectToMainForm)->text(), [&] {
        leaveLinkedGroup(*doc);
        m_Controller->CalcManager().AttachForm(doc, alias, true, main);
        doc->SetPrintedDeep(true, false);
        m_Controller->RefreshDocuments(true);
        return true;
    });
    RefreshTabCaptions();
    OrderTabs();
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
    // Each main document is asked about separately, so a document attached to two printed sets can
    // raise two questions. The first refusal leaves before anything has changed.
    for (int i = 0; i < doc->MainDataCount(); ++i)
        if (doc->GetMainData(i)->IsPrintedDeep(true)
            && !askYes(u"Niektóre dokumenty w zestawie zostały już wydrukowane.\n\nCzy odłączyć ten załącznik co "
                       u"może zmienić ich zawartość ?"_s))
            return;
    // The order is the reverse of attaching: SetPrintedDeep comes first, while the document still
    // hangs on its main documents, and DetachForm cuts it off last.
    m_Controller->StructuralStep(Command(TCommandId::DisconnectSubForm)->text(), [&] {
        doc->SetPrintedDeep(true, false);
        leaveLinkedGroup(*doc);
        m_Controller->CalcManager().DetachForm(doc, nullptr);
        m_Controller->RefreshDocuments(true);
        return true;
    });
    RefreshTabCaptions();
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_DocDeleteClick()
{
    TFormulData* doc = m_ActiveDocument;
    if (!doc || m_ReadOnly)
        return;
    // Only a document with no main documents and no attachments of its own may go, so deleting
    // never leaves an attachment without its main document.
    if (doc->MainDataCount() > 0 || doc->SubDataCount() > 0) {
        Questions::message(u"Ten dokument należy do zestawu. Aby go usunąć odłącz go od zestawu."_s, kCaption,
                           Questions::Kind::Error);
        return;
    }
    if (Questions::ask(u"Czy usunąć ten dokument bez zapisania jego danych ?"_s, kCaption, Button::Yes | Button::No,
                       Button::No, Questions::Kind::Question)
        == Button::No)
        return;
    // Deleting the last document empties the window: there is nothing left to undo it in.
    m_Controller->StructuralStep(Command(TCommandId::DocDelete)->text(), [&] {
        // The links are read from the document itself, so they must be undone before CloseDocument
        // takes it away.
        leaveLinkedGroup(*doc);
        CloseDocument(doc, false);
        m_Controller->SetSetChanged(true);
        m_Controller->RefreshDocuments(true);
        return m_Controller->DocumentCount() > 0;
    });
    RefreshTabCaptions();
    ScheduleMenuUpdate(false);
    if (TabCount() < 2)
        setTabBarVisible(false);
    if (TabCount() == 0) {
        // The step above has marked the set as changed. An empty window has nothing to save, so
        // the mark is taken back.
        m_Controller->SetSetChanged(false);
        m_FormulData1->ClearVariables();
        m_FormulData1->SetTitle(QString());
        // The name is cleared in the controller directly. The frame's own SetDataFileName would
        // write the DataFileName variable again, just after ClearVariables removed it.
        m_Controller->SetDataFileName(QString());
    }
    if (OnChangeFormuls)
        OnChangeFormuls(this);
}

void TFrame_FormulWindow::menu_CloseDocClick()
{
    // The editors are asked first, and the question about saving comes only if they agree. An
    // answer of 2 leaves all the documents open.
    if (!EditorsCanClose() || QuerySaveChanges(*this) == 2)
        return;
    m_Controller->SetCalcAllErrors(false);
    CloseAllDocuments();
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
    m_UpperCase = Value;
    if (m_ActiveDocument)
        m_ActiveDocument->SetUpperCase(Value);
}

// The active document has the last word: its setting is copied into m_UpperCase on each call,
// which is why the method is not const. With no document the last known value is returned.
bool TFrame_FormulWindow::GetUpperCase()
{
    if (m_ActiveDocument)
        m_UpperCase = m_ActiveDocument->UpperCase();
    return m_UpperCase;
}

void TFrame_FormulWindow::menu_UpperCaseClick()
{
    QAction* item = Command(TCommandId::UpperCase);
    // Qt flips a checkable action before it reports the click, so isChecked() is already the
    // wanted state.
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
    // The dialog is given the document itself. Only an accepted dialog redraws the view and
    // records an undo entry.
    dialog.SetDocument(m_ActiveDocument);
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
    // The flag guards the commands of this frame, and the loop passes it on to the documents open
    // now. UpdateCommands comes last so that it sees the new value.
    m_ReadOnly = Value;
    for (int i = 0; i < m_Controller->DocumentCount(); ++i)
        m_Controller->GetDocument(i)->SetReadOnly(Value);
    UpdateCommands();
}

void TFrame_FormulWindow::SetNoSave(bool Value)
{
    m_NoSave = Value;
    Command(TCommandId::Save)->setVisible(!Value);
    Command(TCommandId::SaveAs)->setVisible(!Value);
}

// --- Set file ---------------------------------------------------------------------------------------------------

std::vector<TFormulData*> TFrame_FormulWindow::SavingOrder() const
{
    // Documents come in the order of their tabs, and those without a tab follow in the
    // controller's order. With tabs C, A and controller order A, B, C the result is C, A, B. The
    // search keeps a document from being listed twice.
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
    std::vector<TFormulData*> list;
    for (int i = 0; i < m_Controller->DocumentCount(); ++i)
        list.push_back(m_Controller->GetDocument(i));
    return list;
}

QString TFrame_FormulWindow::DataFileName() const
{
    return m_Controller->DataFileName();
}

// The pointer leads to the controller's own stamp, so a change made through it is a change in the
// controller, and the caller must not delete it.
TDataFileStamp* TFrame_FormulWindow::DataFileStamp() { return &m_Controller->DataFileStamp(); }

// The name is kept in two places, the controller and a variable of m_FormulData1. DataFileName()
// reads the controller's.
void TFrame_FormulWindow::SetDataFileName(const QString& Name)
{
    m_Controller->SetDataFileName(Name);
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

// Both flags go by reference to the handler. Without a handler they keep the values the caller
// gave them, so the caller must set them beforehand.
void TFrame_FormulWindow::SaveForm(bool& Handled, bool& Save)
{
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
    // The leading :: reaches the global of the same name; without it the name would mean this
    // method.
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
    return m_StatusText->text();
}
