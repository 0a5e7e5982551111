/*
 * Moves the window's documents in and out through the clipboard, import and export files, mail
 * attachments, printing and PDF or EMF output, and serves the Edit, popup, window-list and
 * settings commands. The imports first ask about unsaved changes, where an answer of 2 stops them,
 * then load through m_Controller and refresh the title, errors and menus. Printing, PDF and EMF
 * output run through hooks that may be empty, so each is tested before the call. The Edit commands
 * act on the widget that FocusedEdit() returns, and the popup menu copies its items from the menu
 * bar's menus.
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

// --- Data exchange ------------------------------------------------------------------------------------------

std::optional<QString> TFrame_FormulWindow::chooseFile(const TFrameFileRequest& Request)
{
    // A handler in OnChooseFile replaces the dialog and gets the whole request. Its result goes
    // back unchanged, so the callers have to cope with an empty string as well as with nullopt,
    // and they test for both.
    if (OnChooseFile)
        return OnChooseFile(Request);
    QFileDialog dialog(window(), Request.Title, Request.Folder, QtFilter(Request.Filter));
    // AnyFile accepts a name that does not exist yet, which a save needs; ExistingFile limits an
    // open to one file that is already there.
    if (Request.Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // The dialog adds this suffix to a name typed without one, so "dane" with DefaultExt "PIT"
    // comes back as "dane.PIT".
    if (!Request.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(Request.DefaultExt);
    if (!Request.FileName.isEmpty())
        dialog.selectFile(Request.FileName);
    // A cancelled dialog and an accepted one with no file both become nullopt, so constFirst()
    // below has an element to return.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Takes the whole set in the order SavingOrder() gives, not just the active document, which only
// serves as the test that there is something to export.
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

// The clipboard text is split into lines and checked before LoadDataFile() is called, so a text
// that fails the check ends in a message and the current set stays loaded.
void TFrame_FormulWindow::menu_ImportClipboardClick()
{
    if (QuerySaveChanges(*this) == 2)
        return;
    TStringList lines;
    const TClipboardSet check = ClipboardTextToSet(QGuiApplication::clipboard()->text(), lines);
    if (check != TClipboardSet::Ok) {
        Questions::message(ClipboardSetMessage(check), kCaption, Questions::Kind::Information);
        return;
    }
    const TWaitCursor wait;
    m_Controller->LoadDataFile(QString(), false, &lines, false, true, true);
    afterSetReplaced();
}

// Common last step of the clipboard and the file import, to be called once the new documents are
// in place. The title becomes the one of a new document because neither import takes over a data
// file name for the set.
void TFrame_FormulWindow::afterSetReplaced()
{
    m_FormulData1->SetTitle(u"Nowy dokument"_s);
    m_Controller->StructureChanged();
    // The history belongs to the set that went: its steps would bring back documents
    // this set does not have.
    m_Controller->ClearUndo();
    UpdateErrorPanel();
    ScheduleMenuUpdate(false);
}

int TFrame_FormulWindow::ImportFormSetsText(const TStringList& Lines, bool Show, bool Calc)
{
    return m_Controller->ImportFormSetsText(Lines, Show, Calc);
}

// Copies the data text of the active document alone, where menu_ExportClipboardClick() takes the
// whole set, and works without a message.
void TFrame_FormulWindow::menu_CopyDataClick()
{
    if (!m_ActiveDocument)
        return;
    QGuiApplication::clipboard()->setText(DocumentDataText(*m_ActiveDocument));
    ScheduleMenuUpdate(false);
}

// Pastes clipboard lines into the active document in stages: the text is checked, the user picks
// the lines and a start field in the dialog, the names shown there are translated into data keys,
// and the values are stored and recalculated.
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
    // The ID is taken before the dialog because exec() runs its own event loop; the pointer in doc
    // cannot be relied on afterwards and is looked up again by this ID.
    const QString docId = doc->ID();
    TStringList names;
    doc->GetFieldNames(names);
    const QStringList fieldList = names.ToStringList();
    TForm_PasteData dialog(window());
    dialog.SetFieldList(fieldList.join(u"\r\n"_s));
    if (!fieldList.isEmpty()) {
        // The edited field is preselected by its number text, or by its symbol when it has no
        // number. With no editor open the first field of the list is taken, which exists because
        // the list was just found not empty.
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
        // A name the list does not hold gives -1 from indexOf(), which the max below lifts to 0; a
        // start field found at index 4 stays 4.
        dialog.GetStartField(start);
        // Without a chosen field the lines go from the first field of the list.
        const int from = std::max(0, int(fieldList.indexOf(start)));
        // The list shows the fields' numbers; the text names a field by the key its data use.
        QStringList keys;
        // keys gets exactly one entry per name, in the order of fieldList, so that the index in
        // from points at the matching key too. A name is tried as a number text first and as a
        // full symbol next; when neither finds a field it goes through unchanged, which keeps the
        // two lists the same length.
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
        m_Controller->CalculateDocument(doc, nullptr);
        m_ErrPanel->RefreshErrors();
        m_Controller->RefreshDocuments(true);
    }
    m_Controller->AddUndo(Command(TCommandId::PasteData)->text());
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_ImpFormulQORClick()
{
    if (QuerySaveChanges(*this) == 2)
        return;
    TFrameFileRequest request;
    request.Title = u"Import formularzy z Formularzy QOR."_s;
    request.Folder = GetDocumentsDir(true);
    request.Filter = u"Plik eksportowy programu Zefo'XXXX|*.PIT|Wszystkie pliki|*.*"_s;
    const std::optional<QString> file = chooseFile(request);
    if (!file || file->isEmpty())
        return;
    // -1 stands for no result: it remains when LoadTextFromFile() or the import throws, and only a
    // value above 0 leads to afterSetReplaced().
    int result = -1;
    try {
        TStringList lines;
        lines.LoadTextFromFile(*file);
        const TWaitCursor wait;
        result = ImportFormSetsText(lines, true, false);
    } catch (const EQORError& e) {
        Questions::message(e.text(), kCaption, Questions::Kind::Error);
    }
    if (result > 0)
        afterSetReplaced();
    else
        Questions::message(u"Plik %1 ma nieznany format lub jest uszkodzony"_s.arg(*file), kCaption,
                           Questions::Kind::Warning);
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
    // Only the file name of the proposal goes into the request, since the directory already
    // travels in Folder.
    request.FileName = QFileInfo(ProposedExportFile(u"PIT"_s)).fileName();
    const std::optional<QString> file = chooseFile(request);
    if (!file || file->isEmpty())
        return;
    TStringList lines;
    // A text that could not be written is no export: nothing goes to the file.
    if (ExportFormSetsText(m_ActiveDocument, lines) != 1) {
        Questions::message(u"Eksport do: \"%1\" nie został wykonany!"_s.arg(*file), kCaption, Questions::Kind::Error);
        return;
    }
    try {
        lines.SaveToFile(*file, FileAccess::OwnerOnly);
    } catch (const EQORError& e) {
        Questions::message(e.text(), kCaption, Questions::Kind::Error);
        return;
    }
    Questions::message(u"Eksport do: \"%1\" został wykonany!"_s.arg(*file), u"Informacja"_s,
                       Questions::Kind::Information);
}

// Turns the result of the mail hand-off into a bool: 0 is success and stays silent, any other
// value shows one warning. Both mail commands pass the result of SendMapiMail() through here, so
// they need no message of their own.
bool ReportMailHandOver(int Result)
{
    if (Result != 0)
        Questions::message(u"Nie udało się przekazać wiadomości do programu pocztowego."_s, u"UWAGA !"_s,
                           Questions::Kind::Warning);
    return Result == 0;
}

// A handler in OnMailWithData takes over the command completely. It is tested before the active
// document, so it is called even when no document is open.
void TFrame_FormulWindow::m_mailWithDataClick()
{
    if (OnMailWithData) {
        OnMailWithData(this);
        return;
    }
    if (!m_ActiveDocument)
        return;
    // The leading :: picks the global text. The plain name is a function, called as such in
    // ProposedExportFile(), so dropping the :: would change what is used here.
    QString name = QFileInfo(::DefaultDataFileName).fileName();
    if (name.isEmpty())
        name = MakeDataFileName();
    const QString path = WriteMailCopy(name, u"Formularz"_s);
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
    // The characters are replaced and the ends trimmed before the extension is tested, because a
    // trailing blank would hide it. With Ext ".PDF", "J. Kowalski.pdf" is cut to "J. Kowalski"
    // whatever the case of the letters, and ends as "J. Kowalski.PDF" instead of getting the
    // extension twice.
    Name = ReplaceFileNameChars(Name, u'_').trimmed();
    if (Name.endsWith(Ext, Qt::CaseInsensitive))
        Name.chop(Ext.size());
    // A name that was nothing but the extension is empty by now; without the fallback the file
    // would be called just ".PDF".
    if (Name.isEmpty())
        Name = Fallback;
    // A new folder for each call lets two mails carry attachments of the same name without the
    // second overwriting the first while the mail program may still be reading it.
    const QString folder = PrivateTempDir::newFilePath(u"mail-"_s);
    if (!QDir().mkpath(folder))
        return QString();
    return QDir(folder).filePath(Name + Ext);
}

}   // namespace

// Returns the path of the written copy, or an empty string when the folder cannot be made, when
// the result is not Saved, or after an exception. Of these only the exception shows a message
// here. The caller has to stop on an empty path, or it would hand over a mail with no file.
QString TFrame_FormulWindow::WriteMailCopy(const QString& Name, const QString& Fallback)
{
    try {
        const QString path = mailFilePath(Name, Fallback, u'.' + DataFileDefaultExt());
        if (path.isEmpty() || WriteDataFile(path, SavingOrder(), false, false, false) != TDataFileWriteResult::Saved)
            return QString();
        return path;
    } catch (const std::exception& e) {
        Questions::message(ExceptionMessageText(e), kCaption, Questions::Kind::Error);
        return QString();
    }
}

// Tabs are taken in index order and one without a document is skipped, so a position in the result
// need not equal the tab index.
std::vector<TFormulData*> TFrame_FormulWindow::TabDocuments() const
{
    std::vector<TFormulData*> out;
    for (int i = 0; i < TabCount(); ++i)
        if (TFormulData* d = TabDocument(i))
            out.push_back(d);
    return out;
}

// Works in three steps, each of which can end the command: the path in a private folder is made,
// the hook writes the PDF there, and only when it returns true is the file handed to the mail
// program.
void TFrame_FormulWindow::m_mailPDFClick()
{
    const auto& exportForMail = DocumentExportsHook().ExportToPDFForMail;
    if (!exportForMail || !m_ActiveDocument || m_ActiveDocument->GetPageCount() < 1)
        return;
    // completeBaseName() cuts at the last dot only, so "dane.2.xml" gives "dane.2"; the extension
    // for the attachment is added by mailFilePath().
    QString name = QFileInfo(::DefaultDataFileName).completeBaseName();
    if (name.isEmpty())
        name = MakeDataFileName();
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

// Recalculates the document, lets OnPrint take the printing over, checks the set for output and
// opens the print window. The recalculation comes first so that the check and the printout see
// current values.
void TFrame_FormulWindow::menu_PrintClick()
{
    TFormulData* doc = m_ActiveDocument;
    if (!doc)
        return;
    if (TCustomFormulCalc* calc = m_Controller->CalcManager().CalcOfData(doc)) {
        // Calculating may mark the document as changed. The mark is remembered and put back
        // afterwards, so that printing alone does not turn a saved document into an unsaved one.
        const bool changed = doc->Changed();
        m_Controller->CalcManager().BeginRecalc();
        calc->Calculate(TCalcSender(static_cast<QObject*>(this)), false, true, true, false);
        m_Controller->CalcManager().EndRecalc();
        doc->SetChanged(changed);
        m_ErrPanel->RefreshErrors();
        UpdateErrorPanel();
    }
    // The value starts as true, so with no OnPrint handler the command goes on to the print
    // window. A handler that sets it to false ends the command here.
    bool printed = true;
    if (OnPrint)
        OnPrint(this, printed);
    if (!printed)
        return;
    // When the check fails no print window opens; the window is moved if needed so that the error
    // panel can be seen.
    if (!m_Controller->CheckBeforeOutput()) {
        KeepErrorPanelOnScreen();
        return;
    }
    if (PrintWindowHook().Show)
        PrintWindowHook().Show(this, doc);
}

// Without a CanClose hook the answer is true, so a window with no print part is not held back from
// closing.
bool TFrame_FormulWindow::PrintWindowCanClose()
{
    return !PrintWindowHook().CanClose || PrintWindowHook().CanClose(this);
}

// Builds a proposal for an export file from the first name that is not empty: the set's data file,
// the default name, then a generated one. Only the base name is kept, so "dane.2.xml" with "PDF"
// gives "dane.2.PDF" in the documents folder, or the bare file name when there is no such folder.
// The result is empty when no source gives a name.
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
    const QString file = QFileInfo(name).completeBaseName() + u'.' + Extension;
    return folder.isEmpty() ? file : QDir(folder).filePath(file);
}

// The hook gets the active document, the documents of all tabs and a proposed path. Its parent
// widget is the one that holds the active view, or this frame when no view is active.
void TFrame_FormulWindow::menu_exportPDFClick()
{
    const auto& exportToPDF = DocumentExportsHook().ExportToPDF;
    if (!exportToPDF || !m_ActiveDocument || m_ActiveDocument->GetPageCount() < 1)
        return;
    exportToPDF(m_ActiveDocument, m_ActiveView ? m_ActiveView->parentWidget() : this, TabDocuments(),
                ProposedExportFile(u"PDF"_s));
}

// Takes the same steps as the PDF command with its own hook. A document with no pages ends the
// command, since there is nothing to draw.
void TFrame_FormulWindow::menu_ExportEMFClick()
{
    const auto& exportToEMF = DocumentExportsHook().ExportToEMF;
    if (!exportToEMF || !m_ActiveDocument || m_ActiveDocument->GetPageCount() < 1)
        return;
    exportToEMF(m_ActiveDocument, m_ActiveView ? m_ActiveView->parentWidget() : this, TabDocuments(),
                ProposedExportFile(u"EMF"_s));
}

// --- Other commands ------------------------------------------------------------------------------------------

bool TFrame_FormulWindow::OpenDataFile(const QString& FileName, bool NoQuestion)
{
    const bool ok = m_Controller->OpenDataFile(FileName, NoQuestion);
    // A name ending in ".AFDef" is a form definition, not saved data, so the window shows the
    // title of a new document instead of the definition's path. The comparison ignores case.
    m_FormulData1->SetTitle(FileName.endsWith(u".AFDef"_s, Qt::CaseInsensitive) ? u"Nowy dokument"_s : FileName);
    m_ErrPanel->RefreshErrors();
    UpdateErrorPanel();
    ScheduleMenuUpdate(false);
    return ok;
}

// Open editors and unsaved changes are settled before the file dialog appears, so a refusal ends
// the command before the user has chosen anything. False also covers a cancelled dialog.
bool TFrame_FormulWindow::OpenDataFileByDialog()
{
    if (!EditorsCanClose() || QuerySaveChanges(*this) == 2)
        return false;
    TFrameFileRequest request;
    request.Title = u"Wybierz dane do wczytania"_s;
    request.Folder = GetDocumentsDir(true);
    request.Filter = DataFileDialogFilter();
    request.DefaultExt = DataFileDefaultExt();
    const std::optional<QString> file = chooseFile(request);
    if (!file || file->isEmpty())
        return false;
    // Placed after the choice of the file, so that a cancelled dialog leaves the setting of the
    // current set as it was.
    m_Controller->SetCalcAllErrors(false);
    return OpenDataFile(*file, false);
}

// UpdateMenu() comes last, so that both path prefixes are registered by the time the menu is
// rebuilt.
void TFrame_FormulWindow::RefreshRecentFiles()
{
    m_MenuHistory->AddPathPrefix(GetDocumentsDir(false));
    m_MenuHistory->AddPathPrefix(GetDefinitionsDir(false));
    m_MenuHistory->UpdateMenu();
}

void TFrame_FormulWindow::MenuHistory1HistClick(const QString& Entry)
{
    if (!Entry.isEmpty())
        OpenDataFile(Entry, false);
}

// The questions come before the list, so a refusal ends the command without showing it. An entry
// counts only when ShowAllHistory() returns true and the text is not empty.
void TFrame_FormulWindow::MenuHistory1AllHistClick()
{
    if (!EditorsCanClose() || QuerySaveChanges(*this) == 2)
        return;
    QString entry;
    if (m_MenuHistory->ShowAllHistory(entry) && !entry.isEmpty())
        OpenDataFile(entry, false);
}

// The form comes from the replaceable factory in FormWindowClass; a missing factory or a null form
// gives nullptr. OnOpenNewWindow runs before show(), so a handler can prepare the form before it
// is shown. Nothing here deletes the form.
QWidget* TFrame_FormulWindow::OpenNewWindow()
{
    TForm_FormWindow* form = FormWindowClass ? FormWindowClass() : nullptr;
    if (!form)
        return nullptr;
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

// The loop runs over a copy of the window list, so that a list changed from within ApplyParams()
// does not invalidate the iterators.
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
    // A setting of zero or below falls back to 100, because a ratio has to be positive. The value
    // is stored before the scalers are reset, so that they are set up again with the new ratio,
    // and the thumbnails and scale list are refreshed after them.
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

void TFrame_FormulWindow::ApplyFontParams()
{
    QFont font = this->font();
    if (param(u"FontName"_s).isValid())
        font.setFamily(SettingsFontFamily(param(u"FontName"_s).toString()));
    // A size of 0 or less leaves the current point size alone, and a large one is cut, so 90
    // becomes 72.
    const int size = paramInt(u"FontSize"_s);
    if (size > 0)
        font.setPointSize(std::min(size, 72));
    if (param(u"FontStyle"_s).isValid()) {
        // The style is a sum of bits: 1 bold, 2 italic, 4 underline, 8 strike-out. A value of 5
        // gives bold and underline and switches the other two off.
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
            // Both limits are lifted first, since resize() would otherwise be held to the old
            // height. The layout is activated at once instead of at the next event, so that
            // RelayoutControlBar() below works with the new sizes.
            band->setMinimumHeight(0);
            band->setMaximumHeight(QWIDGETSIZE_MAX);
            band->resize(band->width(), band->sizeHint().height());
            if (QLayout* layout = band->layout()) {
                layout->invalidate();
                layout->activate();
            }
        }
    RelayoutControlBar(m_ControlBar);
}

// QApplication::focusWidget() covers the whole program, so the ancestor test keeps an edit in
// another window out. Null means that there is no edit for the Edit commands to work on.
QWidget* TFrame_FormulWindow::FocusedEdit() const
{
    QWidget* f = QApplication::focusWidget();
    return f && focusInEdit() && window()->isAncestorOf(f) ? f : nullptr;
}

namespace {

// A spin box keeps its text in a child QLineEdit, so it can be treated as a line edit. Multi-line
// edits give null, and the callers test for those themselves.
QLineEdit* lineEditOf(QWidget* W)
{
    if (auto* e = qobject_cast<QLineEdit*>(W))
        return e;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(W))
        return spin->findChild<QLineEdit*>();
    return nullptr;
}

}   // namespace

// All six commands are switched off first, so they stay off when no edit has the focus. They are
// then enabled from the state of the focused control; one that is of no known kind leaves the
// three flags false, and only Paste can come on.
void TFrame_FormulWindow::menu_EditClick()
{
    const QStringList names{u"menu_Undo"_s, u"menu_Cut"_s, u"menu_Copy"_s,
                            u"menu_Paste"_s, u"menu_Del"_s, u"menu_SelectAll"_s};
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
    Command(TCommandId::SelectAll)->setEnabled(hasText);
    for (const QString& n : {u"menu_Cut"_s, u"menu_Del"_s, u"menu_Copy"_s})
        Command(n)->setEnabled(selection);
    // The clipboard can return null for its data, so the pointer is tested before hasText().
    Command(TCommandId::Paste)->setEnabled(QGuiApplication::clipboard()->mimeData()
                                         && QGuiApplication::clipboard()->mimeData()->hasText());
    Command(TCommandId::Undo)->setEnabled(canUndo);
}

// Carries out one Edit command on the focused control. Del differs by kind: del() of a line edit
// removes the next character when nothing is selected, while removeSelectedText() in the
// multi-line edits then does nothing.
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
    // QPlainTextEdit and QTextEdit share no base class with these slots, so one generic lambda is
    // instantiated for each of them.
    auto run = [Id](auto* t) {
        switch (Id) {
        case Undo: t->undo(); break;
        case Cut: t->cut(); break;
        case Copy: t->copy(); break;
        case Paste: t->paste(); break;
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

// Builds the popup from copies of the Edit and Doc menu items. The copies show the state the
// originals have at this moment, so the command states have to be brought up to date before the
// copying starts.
void TFrame_FormulWindow::FormulMenuPopup(QMenu* Menu)
{
    Menu->clear();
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
        // A submenu is shared with the original item, not copied. A plain item passes the click on
        // to the original, which is also the context of the connection, so the link ends if the
        // original is destroyed.
        if (Item->menu())
            a->setMenu(Item->menu());
        else
            QObject::connect(a, &QAction::triggered, Item, [Item] { Item->trigger(); });
    };
    QWidget* edit = FocusedEdit();
    // The click that opened the menu gave the page the focus; the open field editor
    // is still the edit control the user works in, and gets the focus back.
    if (!edit && EditorOpen() && m_ActiveManager->Editor()->Control()) {
        QWidget* control = m_ActiveManager->Editor()->Control();
        if (control->isVisible() && (qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control)
                                     || qobject_cast<QTextEdit*>(control))) {
            control->setFocus(Qt::PopupFocusReason);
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
        // The state of the form field counts only when the focused edit is the field editor's
        // control or lies inside it, as in a frame with several edits. Another edit in the window
        // goes by its own read-only flag.
        QWidget* control = EditorOpen() ? m_ActiveManager->Editor()->Control() : nullptr;
        if (!readOnly && control && (edit == control || control->isAncestorOf(edit))) {
            const TFormulField* f = CurrentField();
            readOnly = f && (f->CalcBlocked() || f->ReadOnly());
        }
        // This has to run before the loop: it enables Cut, Paste and Del by selection and
        // clipboard, and the loop takes them back for a read-only edit. In the other order they
        // would be enabled again.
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

// Deleting an action also takes it off the menu that shows it, so just the items added by
// FillWindowMenu() go. The list is emptied afterwards because its pointers are dead by then.
void TFrame_FormulWindow::ClearWindowMenu()
{
    for (QAction* a : std::as_const(m_WindowMenuItems))
        delete a;
    m_WindowMenuItems.clear();
}

// Rebuilds the list of windows and tabs at the end of the view menu, removing the earlier items
// first so that they do not pile up. The number in an item tells what it stands for: 3 is the
// third tab, 10001 the second frame in FormulWindowList(), and a negative one makes a separator.
void TFrame_FormulWindow::FillWindowMenu()
{
    auto* view = findChild<QMenu*>(u"m_View"_s);
    if (!view || view->actions().isEmpty())
        return;
    ClearWindowMenu();
    auto add = [this, view](const QString& Caption, int Tag) {
        auto* a = new QAction(Caption, this);
        if (Tag >= 0) {
            a->setData(Tag);
            connect(a, &QAction::triggered, this, [this, a] { WindowMenuItemClick(a); });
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
        // A frame that is itself the top-level window is left out, but the index still counts it,
        // so the numbers keep matching FormulWindowList().
        for (size_t i = 0; i < frames.size(); ++i) {
            QWidget* form = frames[i]->window();
            if (form && form != frames[i])
                add(form->windowTitle(), 10000 + int(i));
        }
    }
    add(QString(), -1);
    for (int i = 0; i < TabCount(); ++i) {
        QAction* a = add(m_TabControl->tabText(i), i + 1);
        a->setCheckable(true);
        a->setChecked(i == TabIndex());
    }
}

// Reverses the numbering of FillWindowMenu(): 3 leads to tab index 2, 10001 to frame index 1, and
// 0, which an item without data gives, is ignored. Both indexes are checked again because tabs and
// windows may have closed since the menu was filled.
void TFrame_FormulWindow::WindowMenuItemClick(QAction* Item)
{
    const int tag = Item ? Item->data().toInt() : 0;
    if (tag <= 0)
        return;
    if (tag < 10000) {
        if (tag - 1 >= TabCount())
            return;
        {
            // With signals blocked, the explicit TabControlChange() below is the one reaction to
            // the switch. It also runs when the chosen tab was already the current one, for which
            // the bar would send no signal.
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
    ApliParams()->SetParam(u"StatBarHide"_s, true);
    ScheduleMenuUpdate(false);
}

// Looks for an open document of this form first and takes the help file from it. Only when there
// is none is the definition read, into a local object that is gone when the method returns.
void TFrame_FormulWindow::ShowDefinitionHelp(const QString& DefinitionName, QWidget* Owner)
{
    if (!Owner)
        Owner = this;
    // The name may come with or without the extension, and an open document may carry either form,
    // so both are compared. "Abc.AFDef" loses its last 6 characters and gives "Abc".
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
    TFormulData temporary;
    // A name with a dot anywhere is taken as a complete file name; otherwise the extension is
    // added.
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

// A QPointer turns null when its view is destroyed, so dead entries are skipped. The viewport is
// updated because update() on a scroll area does not repaint its contents.
void TFrame_FormulWindow::RepaintViews()
{
    for (const QPointer<TFormulScrollBox>& v : m_AllViews)
        if (v)
            v->viewport()->update();
}
