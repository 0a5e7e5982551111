/*
 * Carries the open set of documents in and out of the window through the clipboard, PIT files, PDF
 * and EMF exports, mail attachments and printing. The two imports that replace the whole set first
 * ask through QuerySaveBeforeReplacing, then load through m_Controller and finish in
 * afterSetReplaced, which brings title, changed mark, undo history and error panel in line with
 * the new set. Pasted data instead goes into the active document alone. PDF and EMF output goes
 * through hooks, and a command whose export hook is empty does nothing.
 */
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/FormulWindow_Shared.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulErrPanel.h"
#include "foundation/TStringList.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "foundation/controls/PasteData_Form.h"
#include "foundation/controls/UQORForm.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/TempDir.h"
#include "docwindow/MessageBoxAnswerer.h"
#include "docwindow/UDataExchange.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"

using namespace Qt::StringLiterals;
using namespace formulwindow;

// --- Data exchange ------------------------------------------------------------------------------------------

std::optional<QString> TFrame_FormulWindow::chooseFile(const TFrameFileRequest& Request)
{
    // A handler set in OnChooseFile takes the place of the dialog, and its answer goes back
    // unchanged. The callers here treat an empty name like no answer at all, so either one
    // cancels.
    if (OnChooseFile)
        return OnChooseFile(Request);
    QFileDialog dialog(window(), Request.Title, Request.Folder, QtFilter(Request.Filter));
    // Saving accepts a name that does not exist yet, opening only a file that does.
    if (Request.Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Qt adds this suffix only to a name typed without one: with "PIT", "zestaw" becomes
    // "zestaw.PIT" and "zestaw.txt" stays as it is.
    if (!Request.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(Request.DefaultExt);
    if (!Request.FileName.isEmpty())
        dialog.selectFile(Request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void TFrame_FormulWindow::menu_ExportClipboardClick()
{
    if (!m_ActiveDocument)
        return;
    // Written straight from the documents: a copy on the clipboard is no save of the
    // set, so no after-save step runs and no changed mark moves.
    QGuiApplication::clipboard()->setText(SetToClipboardText(SavingOrder()));
    ScheduleMenuUpdate(false);
    Questions::message(u"Export do schowka został wykonany !"_s, u"Informacja"_s, Questions::Kind::Information);
}

bool TFrame_FormulWindow::menu_ImportClipboardClick()
{
    // The answer 2 ends the import before the clipboard is even read; any other answer lets it go
    // on to replace the set.
    if (QuerySaveBeforeReplacing(*this) == 2)
        return false;
    TStringList lines;
    // lines is filled here and used twice below: to look for a known form and as the source of the
    // load. A result other than Ok ends the command while the old set is still in place.
    TClipboardSet check = ClipboardTextToSet(QGuiApplication::clipboard()->text(), lines);
    // A text of forms this program does not know gives no document to replace the set with.
    if (check == TClipboardSet::Ok && !m_Controller->TextNamesKnownForm(lines))
        check = TClipboardSet::Foreign;
    if (check != TClipboardSet::Ok) {
        Questions::message(ClipboardSetMessage(check), kCaption, Questions::Kind::Information);
        return false;
    }
    const TWaitCursor wait;
    // No file name is given, the set comes from lines. A failed load ends the command only when
    // SetGivenBack() is true as well; a failure without it still runs afterSetReplaced, so that
    // title, marks and history are reset for whatever the controller then holds.
    if (!m_Controller->LoadDataFile(QString(), false, &lines, false, true, true) && m_Controller->SetGivenBack())
        return false;
    afterSetReplaced();
    return true;
}

// Common end of the clipboard import and the file import. It throws away the undo history and the
// changed mark, so it may run only after the old set has really been replaced.
void TFrame_FormulWindow::afterSetReplaced()
{
    m_FormulData1->SetTitle(u"Nowy dokument"_s);
    // What the question before the import gave up is gone with the set it replaced.
    m_Controller->SetSetChanged(false);
    m_Controller->StructureChanged();
    // The history belongs to the set that went: its steps would bring back documents
    // this set does not have.
    m_Controller->ClearUndo();
    UpdateErrorPanel();
    ScheduleMenuUpdate(false);
}

int TFrame_FormulWindow::ImportFormSetsFile(const QString& FileName, bool Show, bool Calc)
{
    // A result above 0 is a success to menu_ImpFormulQORClick; 0 and anything below it count as a
    // failed import.
    return m_Controller->ImportFormSetsFile(FileName, Show, Calc);
}

void TFrame_FormulWindow::menu_CopyDataClick()
{
    if (!m_ActiveDocument)
        return;
    // Takes the active document alone, where menu_ExportClipboardClick writes the whole saving
    // order.
    QGuiApplication::clipboard()->setText(DocumentDataText(*m_ActiveDocument));
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_PasteDataClick()
{
    TFormulData* doc = m_ActiveDocument;
    const QString text = QGuiApplication::clipboard()->text();
    if (!doc || text.isEmpty())
        return;
    TStringList all;
    all.SetText(text);
    const QStringList lines = all.ToStringList();
    const TPasteText check = CheckPasteText(lines);
    if (check != TPasteText::Ok) {
        Questions::message(PasteTextMessage(check), u"Wklej ze schowka..."_s, Questions::Kind::Error);
        return;
    }
    // Taken before the dialog opens, since doc cannot be asked for its ID once the document is
    // gone.
    const QString docId = doc->ID();
    TStringList names;
    doc->GetFieldNames(names);
    const QStringList fieldList = names.ToStringList();
    TForm_PasteData dialog(window());
    dialog.SetFieldList(fieldList.join(u"\r\n"_s));
    if (!fieldList.isEmpty()) {
        // The dialog starts at the field being edited, named by its number or, where it has none,
        // by its symbol. With no editor open it starts at the first field of the list.
        TFormulField* edited = EditorOpen() ? m_ActiveManager->GetEditedField() : nullptr;
        dialog.SelectField(edited ? (edited->NumberText().isEmpty() ? edited->Symbol() : edited->NumberText())
                                  : fieldList.constFirst());
    }
    dialog.SetDataText(lines.join(u"\r\n"_s));
    const bool ok = OnPasteDialog ? OnPasteDialog(dialog) : dialog.exec() == QDialog::Accepted;
    // The document may have gone while the dialog was open.
    doc = m_Controller->FindByID(docId);
    if (!doc)
        return;
    if (ok) {
        QString selected;
        dialog.GetSelectedText(selected);
        TStringList chosen;
        chosen.SetText(selected);
        QString start;
        dialog.GetStartField(start);
        // Without a chosen field the lines go from the first field of the list.
        const int from = std::max(0, int(fieldList.indexOf(start)));
        // The list shows the fields' numbers; the text names a field by the key its data use.
        QStringList keys;
        // keys gets exactly one entry for each name of fieldList, in the same order, so the index
        // in from fits both lists. A name is looked up as a number first and as a full symbol
        // second. One that finds no field is kept as it is, since leaving it out would shift the
        // later keys by one.
        for (const QString& name : fieldList) {
            const TFormulField* f = doc->Fields().FindByNumberText(name);
            if (!f)
                f = doc->Fields().FindByFullSymbol(name);
            keys << (f ? f->GetNumberText() : name);
        }
        PasteIntoDocument(*doc, PasteLines(chosen.ToStringList(), dialog.GetPasteWithoutNumbers(), keys, from));
        if (!m_Controller->CalcManager().CalcOfData(doc))
            return;
        const TWaitCursor wait;
        // The calculation goes first: the error panel and the documents are then refreshed from
        // its results and not from the state before the paste.
        m_Controller->CalculateDocument(doc, nullptr);
        m_ErrPanel->RefreshErrors();
        m_Controller->RefreshDocuments(true);
    }
    m_Controller->AddUndo(Command(TCommandId::PasteData)->text());
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_ImpFormulQORClick()
{
    if (QuerySaveBeforeReplacing(*this) == 2)
        return;
    TFrameFileRequest request;
    request.Title = u"Import formularzy z Formularzy QOR."_s;
    request.Folder = GetDocumentsDir(true);
    request.Filter = u"Plik eksportowy programu Zefo'XXXX|*.PIT|Wszystkie pliki|*.*"_s;
    const std::optional<QString> file = chooseFile(request);
    if (!file || file->isEmpty())
        return;
    // The start value lies in the range tested below as failure, 0 and less, so a success has to
    // be reported by the import itself.
    int result = -1;
    try {
        // The scope of the wait cursor ends with this block, on an exception too, so no message
        // box below comes up under it.
        const TWaitCursor wait;
        result = ImportFormSetsFile(*file, true, false);
    } catch (const EQORError& e) {
        Questions::message(e.text(), kCaption, Questions::Kind::Error);
        return;
    }
    // A failed import says only that it failed.
    if (result <= 0) {
        Questions::message(u"Plik %1 ma nieznany format lub jest uszkodzony"_s.arg(*file), kCaption,
                           Questions::Kind::Warning);
        return;
    }
    afterSetReplaced();
    Questions::message(u"Import został zakończony !"_s, u"Informacja"_s, Questions::Kind::Information);
}

void TFrame_FormulWindow::menu_ExpFormulQORClick()
{
    if (!m_ActiveDocument)
        return;
    TFrameFileRequest request;
    request.Title = u"Export do formularzy QOR"_s;
    request.Filter = u"Plik dla Formularzy QOR|*.PIT|Wszystkie pliki|*.*"_s;
    request.DefaultExt = u"PIT"_s;
    request.Save = true;
    request.Folder = GetDocumentsDir(true);
    // Only the name part is kept, because the folder already stands in request.Folder.
    request.FileName = QFileInfo(ProposedExportFile(u"PIT"_s)).fileName();
    const std::optional<QString> file = chooseFile(request);
    if (!file || file->isEmpty())
        return;
    TStringList lines;
    TSetTransferLosses losses;
    // A text that could not be written is no export: nothing goes to the file.
    if (ExportFormSetsText(m_ActiveDocument, lines, &losses) != 1) {
        Questions::message(u"Eksport do: \"%1\" nie został wykonany!"_s.arg(*file), kCaption, Questions::Kind::Error);
        return;
    }
    try {
        // An EQORError here ends the command with its own text, so the user is not told afterwards
        // that the export was done.
        lines.SaveToFile(*file, FileAccess::OwnerOnly);
    } catch (const EQORError& e) {
        Questions::message(e.text(), kCaption, Questions::Kind::Error);
        return;
    }
    // What the file does not carry as the set holds it is said with the export.
    const bool whole = losses.LeftOutText().isEmpty() && losses.Unencodable.isEmpty();
    // One loss of either kind, something left out or something that could not be encoded, is
    // enough to turn the message from information into a warning.
    Questions::message(ExportFormSetsDoneText(*file, losses), whole ? u"Informacja"_s : kCaption,
                       whole ? Questions::Kind::Information : Questions::Kind::Warning);
}

bool ReportMailHandOver(int Result)
{
    // Only 0 counts as handed over; any other result brings the warning and returns false.
    if (Result != 0)
        Questions::message(u"Nie udało się przekazać wiadomości do programu pocztowego."_s, u"UWAGA !"_s,
                           Questions::Kind::Warning);
    return Result == 0;
}

void TFrame_FormulWindow::m_mailWithDataClick()
{
    // Asked before the document is checked, so a handler is called even with no active document
    // and takes over the whole command.
    if (OnMailWithData) {
        OnMailWithData(this);
        return;
    }
    if (!m_ActiveDocument)
        return;
    // The default file's name is preferred, a generated one comes second. Should both be empty,
    // the fallback "Formularz" passed below names the copy. The extension may stay on here, as
    // mailFilePath cuts it.
    QString name = QFileInfo(::DefaultDataFileName).fileName();
    if (name.isEmpty())
        name = MakeDataFileName();
    const QString path = WriteMailCopy(name, u"Formularz"_s);
    // An empty path means that no copy was written, so there is nothing to attach and no mail is
    // started.
    if (path.isEmpty())
        return;
    ReportMailHandOver(SendMapiMail(
        QString(), QString(), u"Formularz(e)"_s, nullptr, true, u'"' + path + u'"',
        u"To jest list zawierający plik z danymi formularza, który może być otwarty przy pomocy programu \""_s
            + ProductApplicationTitle() + u'"'));
}

namespace {

// A file named after the set in a fresh private folder, kept until the program ends:
// the mail program reads it after the hand-off returns. A name made of the taxpayers'
// names may hold a dot ("J. Kowalski"): only the extension Ext itself is replaced.
QString mailFilePath(QString Name, const QString& Fallback, const QString& Ext)
{
    // Unwanted characters and outer spaces go first, then the extension in whatever case it is
    // written. With Ext ".PDF", "J. Kowalski.pdf" loses its last 4 characters and ends as "J.
    // Kowalski.PDF"; "J. Kowalski" loses nothing and ends the same.
    Name = ReplaceFileNameChars(Name, u'_').trimmed();
    if (Name.endsWith(Ext, Qt::CaseInsensitive))
        Name.chop(Ext.size());
    // Tested after the cut, so a name that was nothing but the extension gets the fallback too.
    if (Name.isEmpty())
        Name = Fallback;
    const QString folder = PrivateTempDir::newFilePath(u"mail-"_s);
    // An empty result tells the callers that there is no folder to write into, and both stop on
    // it.
    if (!QDir().mkpath(folder))
        return QString();
    return QDir(folder).filePath(Name + Ext);
}

}   // namespace

QString TFrame_FormulWindow::WriteMailCopy(const QString& Name, const QString& Fallback)
{
    try {
        const QString path = mailFilePath(Name, Fallback, u'.' + DataFileDefaultExt());
        // The empty path is tested first, so WriteDataFile is not called without a target. A
        // result other than Saved comes back as an empty string with no message from here; an
        // exception is reported below.
        if (path.isEmpty() || WriteDataFile(path, SavingOrder(), false, false, false) != TDataFileWriteResult::Saved)
            return QString();
        return path;
    } catch (const std::exception& e) {
        Questions::message(ExceptionMessageText(e), kCaption, Questions::Kind::Error);
        return QString();
    }
}

std::vector<TFormulData*> TFrame_FormulWindow::TabDocuments() const
{
    std::vector<TFormulData*> out;
    // Tabs without a document are skipped, so a position in the result can differ from the tab's
    // index: with the tabs A, none, B, document B is entry 1 although its tab is 2.
    for (int i = 0; i < TabCount(); ++i)
        if (TFormulData* d = TabDocument(i))
            out.push_back(d);
    return out;
}

void TFrame_FormulWindow::m_mailPDFClick()
{
    const auto& exportForMail = DocumentExportsHook().ExportToPDFForMail;
    // Tested before mailFilePath is called, so a command that cannot export leaves no empty folder
    // behind.
    if (!exportForMail || !m_ActiveDocument || m_ActiveDocument->GetPageCount() < 1)
        return;
    QString name = QFileInfo(::DefaultDataFileName).completeBaseName();
    if (name.isEmpty())
        name = MakeDataFileName();
    // The path is passed to the exporter and read again afterwards, so the mail attaches it as it
    // stands after that call.
    QString path = mailFilePath(name, u"Formularz"_s, u".PDF"_s);
    if (path.isEmpty())
        return;
    QWidget* parent = m_ActiveView ? m_ActiveView->parentWidget() : this;
    if (!exportForMail(m_ActiveDocument, parent, TabDocuments(), path))
        return;
    ReportMailHandOver(SendMapiMail(QString(), QString(), u"Formularz(e) w PDF"_s, nullptr, true, u'"' + path + u'"',
                                    u"To jest list wysłany przez użytkownika programu \""_s + ProductApplicationTitle()
                                        + u"\" z plikiem PDF zawierającym formularze, "_s
                                        + u"który może być otwarty m.in. przy pomocy programu Acrobat Reader."_s));
}

void TFrame_FormulWindow::menu_PrintClick()
{
    TFormulData* doc = m_ActiveDocument;
    if (!doc)
        return;
    // The document is recalculated first, so that the check below and the print window work on
    // current values. The changed mark is read before and put back after, because printing alone
    // must not mark the document as changed. BeginRecalc and EndRecalc enclose the calculation and
    // have to stay paired.
    if (TCustomFormulCalc* calc = m_Controller->CalcManager().CalcOfData(doc)) {
        const bool changed = doc->Changed();
        m_Controller->CalcManager().BeginRecalc();
        calc->Calculate(TCalcSender(static_cast<QObject*>(this)), false, true, true, false);
        m_Controller->CalcManager().EndRecalc();
        doc->SetChanged(changed);
        m_ErrPanel->RefreshErrors();
        UpdateErrorPanel();
    }
    // Starts as true so that printing goes on without a handler; a handler that sets it to false
    // ends the command before the check.
    bool printed = true;
    if (OnPrint)
        OnPrint(this, printed);
    if (!printed)
        return;
    // A failed check keeps the errors in view, and the print window does not open.
    if (!m_Controller->CheckBeforeOutput()) {
        KeepErrorPanelOnScreen();
        return;
    }
    if (PrintWindowHook().Show)
        PrintWindowHook().Show(this, doc);
}

bool TFrame_FormulWindow::PrintWindowCanClose()
{
    // With no CanClose hook set, nothing holds the window open.
    return !PrintWindowHook().CanClose || PrintWindowHook().CanClose(this);
}

// Builds the proposal from the first name that is not empty: the data file, the default name, a
// generated one. The result is empty when all three are, and menu_ExpFormulQORClick then
// preselects no file.
QString TFrame_FormulWindow::ProposedExportFile(const QString& Extension)
{
    // The documents folder and the set's own name, as a save of the set proposes.
    QString name = DataFileName();
    if (name.isEmpty())
        name = DefaultDataFileName();
    if (name.isEmpty())
        name = MakeDataFileName();
    if (name.isEmpty())
        return QString();
    const QString folder = GetDocumentsDir(true);
    // completeBaseName cuts only the last suffix: "zestaw.a.dat" with the extension "PDF" gives
    // "zestaw.a.PDF".
    const QString file = QFileInfo(name).completeBaseName() + u'.' + Extension;
    return folder.isEmpty() ? file : QDir(folder).filePath(file);
}

void TFrame_FormulWindow::menu_exportPDFClick()
{
    const auto& exportToPDF = DocumentExportsHook().ExportToPDF;
    if (!exportToPDF || !m_ActiveDocument || m_ActiveDocument->GetPageCount() < 1)
        return;
    // The exporter gets the active document and also the documents of the tabs. Its parent is the
    // one around the active view, or this frame when no view is active.
    exportToPDF(m_ActiveDocument, m_ActiveView ? m_ActiveView->parentWidget() : this, TabDocuments(),
                ProposedExportFile(u"PDF"_s));
}

void TFrame_FormulWindow::menu_ExportEMFClick()
{
    const auto& exportToEMF = DocumentExportsHook().ExportToEMF;
    if (!exportToEMF || !m_ActiveDocument || m_ActiveDocument->GetPageCount() < 1)
        return;
    // Same conditions and arguments as the PDF export; only the hook and the extension differ.
    exportToEMF(m_ActiveDocument, m_ActiveView ? m_ActiveView->parentWidget() : this, TabDocuments(),
                ProposedExportFile(u"EMF"_s));
}

// --- Other commands ------------------------------------------------------------------------------------------

