// Opening, saving and mailing sets in the tax-return window.
#include "pitwindow/PITWindow_Form.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

#include <exception>
#include <unistd.h>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "foundation/controls/UMenuHistory.h"
#include "foundation/controls/UQORForm.h"
#include "platform/FileRead.h"
#include "platform/Questions.h"
#include "platform/TempDir.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/MessageBoxAnswerer.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"
#include "docwindow/USaveSet.h"

using namespace Qt::StringLiterals;

namespace {
// The QPointer turns null by itself when the window is destroyed, so a closed window is not
// mistaken for a live one.
QPointer<TForm_PITWindow>& singleWindow()
{
    static QPointer<TForm_PITWindow> window;
    return window;
}

// The data extension, compared without regard to case.
bool hasDataExtension(const QString& FileName)
{
    return QFileInfo(FileName).fileName().endsWith(ProductDataFileExt(), Qt::CaseInsensitive);
}

// FileName with the part from its last dot replaced by Ext.
QString changeFileExt(const QString& FileName, const QString& Ext)
{
    // Pass a bare file name, since a dot in a folder name would count too. With an empty Ext,
    // a.b.x becomes a.b, and a name without a dot stays whole.
    const qsizetype dot = FileName.lastIndexOf(u'.');
    return (dot < 0 ? FileName : FileName.left(dot)) + Ext;
}

void repaintViews(TFrame_FormulWindow& Frame)
{
    // Updates the viewport because that is the widget a scroll area paints its contents on.
    for (TFormulScrollBox* view : Frame.findChildren<TFormulScrollBox*>())
        view->viewport()->update();
}

void showLoadError(const std::exception& E)
{
    Questions::message(ExceptionMessageText(E), u"UWAGA !"_s, Questions::Kind::Error);
}

// Returns an empty string when the dialog is cancelled, which the caller takes as nothing to open.
QString defaultOpenDataDialog(QWidget* Owner, const QString& Title, const QString& Folder, const QString& FileName)
{
    QFileDialog dialog(Owner, Title, Folder, QtFilter(ProductOpenFilter()));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString defaultAskSaveFormsName(QWidget* Owner, const QString& DefaultName)
{
    bool ok = false;
    const QString name = QInputDialog::getText(Owner, u"Zapisz formularze"_s, u"Nazwa pliku:"_s, QLineEdit::Normal,
                                               DefaultName, &ok);
    return ok ? name : QString();
}

// Brings up the single window: the existing one after the save question (unless Asked,
// the window whose command asked it already), else a new one at the corner of the last
// document window. Null when the question was cancelled.
TForm_PITWindow* bringUpSingleWindow(const TForm_PITWindow* Asked)
{
    if (TForm_PITWindow* window = singleWindow()) {
        // Remembered before the single window is raised, so that a cancelled question can give the
        // focus back. It is a QPointer because that widget may be gone by the time the question is
        // answered.
        QPointer<QWidget> active = QApplication::activeWindow();
        ShowPITWindow(window, false);
        // An answer of 2 is the cancel. The window is raised first, so the user sees the set the
        // question is about.
        if (window != Asked && QuerySaveBeforeReplacing(window->Frame()) == 2) {
            if (active)
                active->activateWindow();
            return nullptr;
        }
        return window;
    }
    QPointer<QWidget> last;
    // Read before the new window is made, so it can only be an older window.
    if (!FormulWindowList().empty())
        last = FormulWindowList().back()->window();
    auto* window = new TForm_PITWindow;
    singleWindow() = window;
    // Steps the new window by the thickness of the old one's frame. If the old window is at 100,
    // 50 with a client area of 800 x 600 in a frame of 816 x 639, the new one goes to 116, 89 and
    // leaves the old title bar visible.
    if (last)
        window->move(last->x() + (last->frameGeometry().width() - last->width()),
                     last->y() + (last->frameGeometry().height() - last->height()));
    window->show();
    return window;
}
}

TForm_PITWindow* PITWindow() { return singleWindow().data(); }

void ClearPITWindowReference() { singleWindow().clear(); }

// Null makes a new window that is not recorded as the single window; only bringUpSingleWindow does
// that. NoShow leaves visibility and focus untouched.
TForm_PITWindow* ShowPITWindow(TForm_PITWindow* Window, bool NoShow)
{
    if (!Window) {
        auto* window = new TForm_PITWindow;
        if (!NoShow)
            window->show();
        return window;
    }
    if (!NoShow) {
        Window->show();
        if (Window->isMinimized())
            Window->showNormal();
        Window->raise();
        Window->activateWindow();
    }
    return Window;
}

TForm_PITWindow* OpenDataFileInPITWindow(const QString& FileName, const TForm_PITWindow* Asked)
{
    // Has to be read before bringUpSingleWindow, which fills the reference. It decides whether a
    // failed load may delete the window.
    const bool made = !singleWindow();
    QPointer<TForm_PITWindow> window = bringUpSingleWindow(Asked);
    if (!window)
        return nullptr;
    TWaitCursor wait;
    bool ok = false;
    try {
        ok = window->Frame().Controller().LoadDataFile(FileName, false, nullptr, true, true, false);
    } catch (const std::exception& e) {
        showLoadError(e);
    }
    // The window may have been closed while the load or its error message ran, so the pointer is
    // tested again before use.
    if (!window)
        return nullptr;
    window->Frame().Controller().StructureChanged();
    if (!ok) {
        // A window made for this file goes with it: a failed open leaves no empty window behind.
        if (made)
            delete window.data();
        return nullptr;
    }
    window->SetReadOnly(false);
    repaintViews(window->Frame());
    // SetReadOnly(false) comes first because this check can only turn read-only on; it does so
    // when the loaded set holds a document of the generic kind.
    window->CheckReadOnlyDocuments(window);
    return window;
}

// Passing null as Asked means an existing single window puts the save question even if the command
// came from that window.
TForm_PITWindow* OpenBeginDataInPITWindow(TStringList& Lines)
{
    QPointer<TForm_PITWindow> window = bringUpSingleWindow(nullptr);
    if (!window)
        return nullptr;
    TWaitCursor wait;
    bool ok = false;
    try {
        ok = window->Frame().Controller().LoadDataFile(QString(), false, &Lines, false, true, true);
    } catch (const std::exception& e) {
        showLoadError(e);
    }
    if (!window)
        return nullptr;
    TFrame_FormulWindow& frame = window->Frame();
    TFormulWindowController& c = frame.Controller();
    // Recalculates before the changed flag is cleared, so that freshly loaded lines do not count
    // as the user's edits. These steps also run after a failed load; only the returned null tells
    // the caller.
    c.CalcManager().RecalcAll(&frame, false, frame.CalcAllErrors(), nullptr, true, false);
    frame.SetSetChanged(false);
    frame.FormulData1().SetTitle(NewReturnsTitle());
    window->UpdateCaption();
    c.StructureChanged();
    frame.OrderTabs();
    return ok ? window.data() : nullptr;
}

// --- Opening -------------------------------------------------------------------------------------------------

void TForm_PITWindow::ChooseAndOpenFile()
{
    // The method can be reached by other ways than the menu, so it obeys the state of the menu
    // command.
    QAction* open = Frame().Command(u"menu_Open"_s);
    if (!open || !open->isEnabled() || !open->isVisible())
        return;
    // Held until the method returns, so that editing can resume on each early exit as well. The
    // editors are asked to close before the save question, so the question covers what was being
    // typed.
    const auto resume = Frame().ResumeEditingAtEnd();
    if (!Frame().EditorsCanClose() || QuerySaveBeforeReplacing(Frame()) == 2)
        return;
    TPITWindowServices& services = PITWindowServices();
    // Without the chooser hook the file dialog is used straight away. With it, the flag starts as
    // false and the hook may set it to ask for the dialog, its returned name then being the
    // preselected file.
    bool useFileDialog = !services.ChooseSavedForms;
    QString file = services.ChooseSavedForms ? services.ChooseSavedForms(this, useFileDialog) : QString();
    if (useFileDialog) {
        const QString folder = GetDocumentsDir(true);
        file = services.OpenDataDialog ? services.OpenDataDialog(this, u"Wybierz zapisaną deklarację"_s, folder, file)
                                       : defaultOpenDataDialog(this, u"Wybierz zapisaną deklarację"_s, folder, file);
        if (file.isEmpty())
            return;
    }
    if (file.isEmpty())
        return;
    // A FIFO, a device or a folder is only named: opened, a file of another kind would bring
    // up a window of its own first.
    FileReadResult opened;
    // The file is opened only to learn its kind and closed at once. Faults other than NotAFile
    // fall through, and OpenFile deals with them.
    if (const int fd = OpenNamedFile(file, opened); fd >= 0)
        ::close(fd);
    else if (opened.fault == ReadFault::NotAFile) {
        Questions::message(opened.faultText(file), u"UWAGA !"_s, Questions::Kind::Error);
        return;
    }
    Frame().Controller().SetCalcAllErrors(false);
    // True because the save question was answered above; otherwise it would be put twice.
    OpenFile(file, true);
}

// Asked says that the save question for this window has been answered. A data file loads into this
// window; another kind goes to the single window, which may be a different one.
void TForm_PITWindow::OpenFile(const QString& FileName, bool Asked)
{
    // Only this year's data files are edited; any other kind is shown for reading.
    if (!hasDataExtension(FileName)) {
        // Passing this skips the question only when this window is the single window itself.
        // Read-only is set after the call, because a successful open makes the window editable.
        if (TForm_PITWindow* window = OpenDataFileInPITWindow(FileName, Asked ? this : nullptr))
            window->SetReadOnly(true);
        return;
    }
    // A file that cannot be opened leaves the documents shown for reading as they were:
    // made editable, last year's set would be saved over its own file.
    const bool wasReadOnly = ReadOnly();
    SetReadOnly(false);
    bool ok = false;
    try {
        ok = Frame().Controller().OpenDataFile(FileName, Asked);
    } catch (const std::exception& e) {
        showLoadError(e);
    }
    // Read-only is restored only if documents are still there; an empty window stays editable.
    if (!ok && wasReadOnly && Frame().Controller().DocumentCount() > 0)
        SetReadOnly(true);
    UpdateCaption();
    UpdatePanels();
    // The loaded set turned this window read-only. If no listed window is editable, a new one is
    // made so the user still has one to work in, and this window is then raised above it.
    if (CheckReadOnlyDocuments(this)) {
        bool editable = false;
        for (const TFrame_FormulWindow* f : FormulWindowList())
            editable = editable || !f->ReadOnly();
        if (!editable)
            ShowPITWindow(nullptr, false);
        ShowPITWindow(this, false);
    }
}

void TForm_PITWindow::SetReadOnly(bool Value)
{
    TForm_FormWindow::SetReadOnly(Value);
}

// One generic document is enough to make the whole window read-only. An empty set returns false,
// and the method never switches read-only off.
bool TForm_PITWindow::CheckReadOnlyDocuments(TForm_FormWindow* Window)
{
    if (!Window)
        return false;
    TFormulWindowController& c = Window->Frame().Controller();
    bool generic = false;
    for (int i = 0; i < c.DocumentCount() && !generic; ++i) {
        const TCustomFormulCalc* calc = c.CalcManager().CalcOfData(c.GetDocument(i));
        // Generic means that the document has no calculator, or one that is a TFormulCalc or
        // derived from it.
        generic = !calc || dynamic_cast<const TFormulCalc*>(calc) != nullptr;
    }
    if (!generic)
        return false;
    SetReadOnly(true);
    repaintViews(Window->Frame());
    return true;
}

void TForm_PITWindow::FormulWindowFrameMenuHistory1HistClick(const QString& Caption)
{
    if (!Frame().RecentFileGone(Caption))
        OpenFile(Caption);
}

void TForm_PITWindow::FormulWindowFrameMenuHistory1AllHistClick()
{
    // The same order as in ChooseAndOpenFile: close the editors, ask about saving, then pick a
    // file. OpenFile therefore gets true for Asked.
    const auto resume = Frame().ResumeEditingAtEnd();
    if (!Frame().EditorsCanClose() || QuerySaveBeforeReplacing(Frame()) == 2)
        return;
    auto* history = Frame().findChild<TMenuHistory*>();
    QString entry;
    if (history && history->ShowAllHistory(entry) && !entry.isEmpty() && !Frame().RecentFileGone(entry))
        OpenFile(entry, true);
}

// --- Saving ---------------------------------------------------------------------------------------------------

void TForm_PITWindow::FormulWindowmenu_SaveClick()
{
    // An editor that cannot end its editing does not stop the save.
    Frame().EndEditing();
    // DoSaveForm reads this flag to choose between saving under the known name and asking for one,
    // so it has to be set before SaveAll.
    m_SavingAs = false;
    SaveAll(Frame(), nullptr, false, false, false, false);
    Frame().DoChangeFormuls();
    UpdateCaption();
    Frame().ResumeEditing();
}

void TForm_PITWindow::FormulWindowmenu_SaveAsClick()
{
    Frame().EndEditing();
    m_SavingAs = true;
    // Clears the flag on leaving the method, even through an exception. Left set, it would make a
    // later save ask for a name again.
    struct Reset {
        bool& Flag;
        ~Reset() { Flag = false; }
    } reset{m_SavingAs};
    SaveAll(Frame(), nullptr, false, false, false, false);
    Frame().DoChangeFormuls();
    UpdateCaption();
    Frame().ResumeEditing();
}

// Does nothing when the save was already handled. Proceed turns false when the user cancels the
// name, and Handled is set even then.
void TForm_PITWindow::DoSaveForm(bool& Handled, bool& Proceed)
{
    if (Handled)
        return;
    Proceed = ChooseSaveFileName(m_SavingAs);
    Handled = true;
}

// Settles the name of the set to be saved. A known name is kept without asking unless SaveAs is
// set. On cancel it returns false before SetDataFileName, so the former name stays.
bool TForm_PITWindow::ChooseSaveFileName(bool SaveAs)
{
    QString name = Frame().DataFileName();
    if (SaveAs || name.isEmpty()) {
        TPITWindowServices& services = PITWindowServices();
        for (;;) {
            // The proposal is the current name without folder and extension. After a refused round
            // name holds the refused path, so the user corrects that text instead of starting
            // over.
            QString proposal = changeFileExt(QFileInfo(name).fileName(), QString());
            if (proposal.isEmpty())
                proposal = Frame().MakeDataFileName();
            QString answer = services.AskSaveFormsName ? services.AskSaveFormsName(this, proposal)
                                                       : defaultAskSaveFormsName(this, proposal);
            answer = PITSafeFileName(answer);
            if (answer.isEmpty())
                return false;
            // Folder, answer and extension are joined as they are, so the folder has to end with a
            // separator and the extension has to bring its dot.
            const QString full = ReadDocumentsDir(true) + answer + ProductDataFileExt();
            name = full;
            // The folder comes from the settings; the name typed must be a plain file name.
            static const QString forbidden = u"/\\<>\"?*|"_s;
            const QString part = QFileInfo(full).fileName();
            // The second test compares the last path component with what was typed. An answer of
            // a/b would give b plus the extension, which differs, so the name is refused.
            if (std::any_of(answer.begin(), answer.end(), [](QChar c) { return forbidden.contains(c); })
                || part != answer + ProductDataFileExt()) {
                Questions::message(u"Nazwa pliku: \n"_s + full + u"\n jest nieprawidłowa. Proszę poprawić"_s,
                                   u"UWAGA !"_s, Questions::Kind::Error);
                continue;
            }
            if (QFileInfo::exists(full)) {
                const Questions::Button b = Questions::ask(
                    u"Plik danych o nazwie: \n"_s + full + u"\njest już na dysku.\n\nCzy nadpisać ?"_s, u"UWAGA !"_s,
                    Questions::Button::Yes | Questions::Button::No | Questions::Button::Cancel, Questions::Button::No,
                    Questions::Kind::Question);
                // Yes keeps the name and overwrites, No asks for another name, and cancel gives up
                // the save. No is the default button, so a hasty Enter does not overwrite.
                if (b == Questions::Button::Yes)
                    break;
                if (b == Questions::Button::No)
                    continue;
                return false;
            }
            break;
        }
    }
    Frame().SetDataFileName(name);
    return !name.isEmpty();
}

// Builds captions and names in document order. A return captioned X for A B and C D gives X, A B,
// C D; a second return follows after a semicolon.
void TForm_PITWindow::DoMakeFileName(QString& Name)
{
    TFrame_FormulWindow& frame = Frame();
    TFormulCalcManager& calcs = frame.Controller().CalcManager();
    // Each return is named with its own people, so that a set of several returns names everyone
    // in it and never pairs one return's caption with another's names.
    QString name;
    for (TFormulData* doc : frame.DocumentList()) {
        // Documents with a nonzero MainDataCount are passed over and add nothing to the name.
        if (doc->MainDataCount() != 0)
            continue;
        if (!name.isEmpty())
            name += u"; "_s;
        name += doc->GetCaption(true);
        TStringList values;
        // Without a calculator values stays empty, and the return is named by its caption alone.
        if (TCustomFormulCalc* calc = calcs.CalcOfData(doc))
            calc->GetLinkedValues(values, false);
        // An empty value adds neither text nor separator, so a return for one person has no
        // trailing comma.
        const auto append = [&](const QString& Separator, const QString& Key) {
            const QString value = values.Values(Key);
            if (value.isEmpty())
                return;
            if (!name.isEmpty())
                name += Separator;
            name += value;
        };
        append(u", "_s, u"1@imie1"_s);
        append(u" "_s, u"1@nazwisko"_s);
        append(u", "_s, u"2@imie1"_s);
        append(u" "_s, u"2@nazwisko"_s);
    }
    Name = name;
}

// Records the saved file in the index, if that hook is set, and in the history, then makes its
// folder the documents folder. A set without a file name changes none of these.
void TForm_PITWindow::DoAfterSave()
{
    const QString file = Frame().DataFileName();
    if (file.isEmpty())
        return;
    if (PITWindowServices().UpdateSavedFormsIndex)
        PITWindowServices().UpdateSavedFormsIndex(file, ProductKeyName());
    ApliParams()->AddHistory(file);
    SetDocumentsDir(QFileInfo(file).absolutePath());
}

// --- Mail ---------------------------------------------------------------------------------------------------------

int TForm_PITWindow::m_mailWithDataClick()
{
    TFrame_FormulWindow& frame = Frame();
    frame.EndEditing();
    // Prefers the default data file name and falls back to a generated one. Only the name is used,
    // since WriteMailCopy chooses where the copy goes and returns its path.
    QString name = QFileInfo(::DefaultDataFileName).fileName();
    if (name.isEmpty())
        name = frame.MakeDataFileName();
    const QString path = frame.WriteMailCopy(name, u"Zeznanie"_s);
    if (path.isEmpty())
        return -1;

    const QString subject = u"Zeznanie(a) "_s + QFileInfo(path).completeBaseName();
    const QString body = u"To jest plik danych z zeznaniem podatkowym, który może być otwarty przy pomocy programu "_s
                         + u'"' + ProductApplicationTitle() + u'"' + u" do pobrania z "_s + PITDownloadPageURL()
                         + u" ."_s;
    // The path is quoted because it may contain blanks. The result is reported to the user and
    // also returned; -1 above means that no copy was written and no mail was started.
    const int result = SendMapiMail(QString(), QString(), subject, this, true, u'"' + path + u'"', body);
    ReportMailHandOver(result);
    return result;
}

void TForm_PITWindow::m_DataToUSClick()
{
    Questions::message(u"Wysyłanie zeznań do urzędu skarbowego aktualnie nie jest dostępne."_s, u"UWAGA..."_s,
                       Questions::Kind::Information);
}
