// The print frame's queue and its jobs.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include <exception>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formview/DocumentWindowHooks.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORUtils.h"
#include "platform/Printers.h"
#include "platform/Questions.h"
#include "platform/SafeFile.h"
#include "printing/FormulPrint_Frame.h"
#include "printing/UFormulPrinterSheet.h"
#include "printing/UPrintInfo.h"
#include "printing/UPrintSettingMan.h"

using namespace Qt::StringLiterals;

namespace {
const QString kWarning = u"UWAGA !"_s;

// A job's own failure: shown to the user, then the queue goes on.
struct EPrintJob : std::runtime_error {
    explicit EPrintJob(const QString& Text) : std::runtime_error(Text.toStdString()) {}
};

// A file name from a document title: no folder parts, no characters file systems refuse.
QString FileNameOf(const QString& Title)
{
    QString name;
    for (QChar c : Title)
        name += QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32 ? u'_' : c;
    name = name.trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? u"Wydruk"_s : name;
}

// Where a print to a file starts: the documents folder and the set's name, as its save
// proposes; without a window holding the document, its short title.
QString ProposedPrintFile(const TFormulData* Doc)
{
    const auto& proposed = DocumentWindows().ProposedFile;
    const QString file = proposed ? proposed(Doc, u"pdf"_s) : QString();
    if (!file.isEmpty())
        return file;
    return QDir(GetDocumentsDir(true)).filePath(FileNameOf(Doc->ShortTitle()) + u".pdf"_s);
}

// A printer of the job's own, with exactly the current printer's settings.
std::unique_ptr<TPrinterDevice> jobPrinter()
{
    TPrinterDevice& current = Printers::Current();
    std::unique_ptr<TPrinterDevice> p = Printers::Make(current.Name());
    ApplyPrinterSettingsText(*p, PrinterSettingsText(current));
    p->SetPageLayout(current.PageLayout());
    p->SetCopies(current.Copies());
    return p;
}
}

std::function<QString(QWidget* Owner, const QString& Proposed)>& TFrame_FormulPrint::PrintFileQuery()
{
    static std::function<QString(QWidget*, const QString&)> query = [](QWidget* Owner, const QString& Proposed) {
        return QFileDialog::getSaveFileName(Owner, u"Drukuj do pliku PDF"_s, Proposed, u"Pliki PDF (*.pdf)"_s);
    };
    return query;
}

int& TFrame_FormulPrint::AfterJobWait()
{
    static int ms = 1000;
    return ms;
}

void TFrame_FormulPrint::WaitAfterJob()
{
    // The last lines stay readable; the window goes on serving its events meanwhile.
    if (AfterJobWait() <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(AfterJobWait(), &loop, &QEventLoop::quit);
    loop.exec();
}

// --- Printing --------------------------------------------------------------------------------

void TFrame_FormulPrint::b_PrintClick()
{
    if (Printers::Index() >= 0)
        Printers::Current().SetCopies(GetCopies());
    QueuePrint();
}

void TFrame_FormulPrint::SetAbort(bool Value)
{
    FormulPrinterSheet1->SetAborted(Value);
}

bool TFrame_FormulPrint::IsAborted() const
{
    return FormulPrinterSheet1->Aborted;
}

void TFrame_FormulPrint::QueuePrint()
{
    TFormulData* doc = GetFormulData();
    FQueue.append({++FNextToken, doc ? doc->Title() : QString()});
    if (FQueue.size() > 1)
        return;   // the running loop prints it in its turn
    if (PrintInfo->ShowCount() <= 0)
        PrintInfo->Clear();
    PrintInfo->BeginShow();
    struct TShowGuard {
        TPrintInfo* Info;
        ~TShowGuard() { Info->EndShow(); }
    } guard{PrintInfo};
    CancelPending = false;
    while (!FQueue.isEmpty()) {
        // Each job starts afresh: a job broken off or failed before it does not stop it.
        SetAbort(false);
        try {
            PrintJob();
        } catch (const std::exception& E) {
            const QString text = ExceptionMessageText(E);
            PrintInfo->AddLine(u"<b>Błąd wydruku:</b> "_s + text.toHtmlEscaped());
            Questions::ask(text, kWarning, Questions::Button::Ok, Questions::Button::Ok, Questions::Kind::Error);
        }
        if (!FQueue.isEmpty())
            FQueue.removeFirst();
        if (CancelPending) {
            FQueue.clear();
            CancelPending = false;
        }
    }
}

// Makes the job's printers and begins the document; when the driver fails the person
// picks a printer (the same one to try again). False when the job was given up.
bool TFrame_FormulPrint::BeginJobPrinter(TFormulData* Doc, const QString& Title,
                                         std::unique_ptr<TPrinterDevice>& Printer,
                                         std::unique_ptr<TPrinterDevice>& Measuring)
{
    for (;;) {
        Printer = jobPrinter();
        Measuring = jobPrinter();
        if (auto* file = dynamic_cast<TFilePrinter*>(Printer.get())) {
            const QString name = PrintFileQuery() ? PrintFileQuery()(window(), ProposedPrintFile(Doc)) : QString();
            if (name.isEmpty()) {
                PrintInfo->AddLine(u"<b>Tworzenie wydruku zostało przerwane !</b>"_s);
                FJobGivenUp = true;
                return false;
            }
            file->SetFileName(name);
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool begun = Printer->BeginDoc(Title);
        QApplication::restoreOverrideCursor();
        if (begun)
            return true;
        PrintInfo->AddLine(u"Nie można rozpocząć wydruku na drukarce \"%1\"."_s.arg(Printer->Name()).toHtmlEscaped());
        if (!RecoverPrinter()) {
            PrintInfo->AddLine(u"<b>Tworzenie wydruku zostało przerwane !</b>"_s);
            FJobGivenUp = true;
            return false;
        }
    }
}

void TFrame_FormulPrint::PrintJob()
{
    if (FPrinting)
        return;
    FPrinting = true;
    FJobGivenUp = false;
    struct TJobGuard {
        TFrame_FormulPrint* Frame;
        ~TJobGuard()
        {
            Frame->FPrinting = false;
            // Its window closed the document while it printed: it goes now.
            if (Frame->FOwnedDocument && Frame->FOwnedDocument.get() == Frame->GetFormulData()) {
                Frame->FormulPrinterSheet1->SetFormulData(nullptr);
                Frame->FOwnedDocument.reset();
                Q_EMIT Frame->HideRequested();
            }
        }
    } guard{this};

    TFormulData* doc = GetFormulData();
    if (!doc)
        throw EPrintJob(u"Nie ma dokumentu do wydruku."_s);
    if (Printers::Index() < 0)
        throw EPrintJob(u"Nie ma drukarki, na której można drukować."_s);
    StoreSettings();
    QList<int> sheetNumbers;
    for (int k = FirstSheet(); k <= LastSheet(); ++k)
        sheetNumbers << k;
    const QString title =
        u"\""_s + doc->Title() + u"\" "_s + u"Strony od: %1 do %2"_s.arg(FirstSheet()).arg(LastSheet());
    PrintInfo->AddLine(u"<b>Rozpoczęcie tworzenia wydruku:</b> %1"_s.arg(title.toHtmlEscaped()));
    PrintInfo->AddLine(u"Inicjalizacja sterownika drukarki..."_s);

    // The job prints on a printer of its own; a second one, never printing, serves to measure.
    std::unique_ptr<TPrinterDevice> printer;
    std::unique_ptr<TPrinterDevice> measuring;
    if (!BeginJobPrinter(doc, title, printer, measuring))
        return;

    bool finished = false;
    try {
        int aaLevel = ApliParams()->GetParam(u"AALevelPrint"_s).toInt();
        if (aaLevel < 0)
            aaLevel = 0;
        if (!IsAborted())
            FormulPrinterSheet1->PrintSheets(printer.get(), measuring.get(), sheetNumbers, aaLevel,
                                             [this](TLogPagesRec* S, TPagesRec* P, const QString& T) {
                                                 PrintProgress(S, P, T);
                                             });
        auto* file = dynamic_cast<TFilePrinter*>(printer.get());
        if (IsAborted() || printer->Aborted()) {
            if (!printer->Aborted())
                printer->Abort();
            PrintInfo->AddLine(u"<b>Tworzenie wydruku zostało przerwane !</b>"_s);
            if (file)
                PrintInfo->AddLine(u"%1: %2"_s
                                       .arg(file->FileName(),
                                            SaveFailureText(SaveFailure::None, QFileInfo::exists(file->FileName())))
                                       .toHtmlEscaped());
            WaitAfterJob();
        } else if (!printer->EndDoc()) {
            // Also where an earlier part of the print failed: that stopped the print.
            if (file)
                throw EPrintJob(u"Nie udało się zapisać wydruku do pliku \"%1\".\n%2"_s.arg(file->FileName(),
                                                                                           file->FailureText()));
            throw EPrintJob(u"Nie udało się zakończyć wydruku na drukarce \"%1\"."_s.arg(printer->Name()));
        } else {
            PrintInfo->AddLine(u"<b>Koniec tworzenia wydruku.</b>"_s);
            finished = true;
            WaitAfterJob();
        }
    } catch (...) {
        if (printer->Printing())
            printer->Abort();
        throw;
    }
    // Only a document that really went to the printer counts as printed.
    if (finished && GetFormulData() == doc) {
        doc->SetPrinted(true);
        doc->SetChanged(true);
    }
}

void TFrame_FormulPrint::PrintProgress(TLogPagesRec* Sheet, TPagesRec* Page, const QString& Text)
{
    if (!Sheet)
        return;
    QString pages;
    FormulPrinterSheet1->GetSheetPagesText(Sheet, pages);
    if (!Text.isEmpty())
        PrintInfo->AddLine(Text);
    else if (!Page)
        PrintInfo->AddLine(u"Tworzenie stron(y) %1"_s.arg(pages));
    else if (Sheet->PageIds.size() > 1)
        PrintInfo->AddLine(u"Tworzenie stron(y) %1 - rysowanie podstrony %2"_s.arg(pages).arg(Page->PageNo));
    // The status window's button and further print requests are served meanwhile.
    QCoreApplication::processEvents();
}

void TFrame_FormulPrint::PrintInfoBreak()
{
    if (FQueue.size() > 1) {
        if (Questions::ask(u"Czy anulować także wszystkie oczekujące wydruki ?"_s, kWarning,
                           Questions::Button::Yes | Questions::Button::No, Questions::Button::No,
                           Questions::Kind::Question) == Questions::Button::Yes)
            CancelPending = true;
    }
    if (!FQueue.isEmpty())
        SetAbort(true);
}

bool TFrame_FormulPrint::AskAbortPrint()
{
    if (FQueue.isEmpty())
        return true;
    if (Questions::ask(u"Czy przerwać wydruk ?"_s, kWarning, Questions::Button::Yes | Questions::Button::No,
                       Questions::Button::No, Questions::Kind::Question) != Questions::Button::Yes)
        return false;
    SetAbort(true);
    CancelPending = true;
    return true;
}
