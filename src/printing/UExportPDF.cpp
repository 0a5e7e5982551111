/*
 * Turns the pages of form documents into one PDF and runs the dialog that asks where and what to
 * write. An entry point shows the dialog, takes the file name, the choice of documents and the
 * printer flag from it, and passes them to WritePDF. That function paints each page through a
 * panel into a PDF writer, whose bytes go through a stream to a file that takes its place only on
 * commit; the outline is appended between the painting and the commit. One dialog instance serves
 * both export and mail, so each entry point sets the captions, visible rows and file name anew
 * before running it.
 */
#include "printing/UExportPDF.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QIODevice>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

#include "formengine/UFormulData.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"
#include "formview/UFormulPanel.h"
#include "foundation/UQORUtils.h"
#include "foundation/UVersionInfo.h"
#include "platform/Printers.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SafeFile.h"
#include "printing/PdfOutline.h"
#include "printing/UExportProgress.h"
#include "printing/UFormulPrinterSheet.h"

using namespace Qt::StringLiterals;

// Remembers the viewer choice between dialogs: accepting the dialog stores the check box here, a
// newly built dialog starts from it, and ExportToPDF reads it after the dialog closes.
bool AutoLaunch = false;

namespace {

const QString kWarning = u"UWAGA !"_s;
constexpr int kMinPdfResolution = 600;

// Puts Main first, then those documents of Set that Main lists as its sub-documents, in the order
// of Set. Main goes in even when Set lacks it; null entries and a second mention of Main are
// passed over.
void AppendSubDocuments(std::vector<TFormulData*>& Out, TFormulData* Main, const std::vector<TFormulData*>& Set)
{
    Out.push_back(Main);
    for (TFormulData* d : Set)
        if (d && d != Main && Main->IndexOfSubData(d) >= 0)
            Out.push_back(d);
}

}   // namespace

// Resolves the choice to a list in output order. 2 takes the non-null entries of Set and ignores
// Data; 0 takes Data alone; any other value takes whole families. Without Data, the last two give
// an empty list.
std::vector<TFormulData*> ExportDocuments(TFormulData* Data, const std::vector<TFormulData*>& Set, int What)
{
    std::vector<TFormulData*> out;
    if (What == 2) {
        for (TFormulData* d : Set)
            if (d)
                out.push_back(d);
        return out;
    }
    if (!Data)
        return out;
    // A document with no main counts as the head of its own family. One with mains brings in each
    // main's family in turn, so a sub-document listed under two mains comes out once for each.
    if (What == 0)
        out.push_back(Data);
    else if (Data->MainDataCount() == 0)
        AppendSubDocuments(out, Data, Set);
    else
        for (int i = 0; i < Data->MainDataCount(); ++i)
            if (TFormulData* m = Data->GetMainData(i))
                AppendSubDocuments(out, m, Set);
    return out;
}

int ExportPageCount(TFormulData* Data, const std::vector<TFormulData*>& Set, int What)
{
    int n = 0;
    for (TFormulData* d : ExportDocuments(Data, Set, What))
        n += d->GetPageCount();
    return n;
}

// Tests only the last part of the path, not the folder or the extension. "a/b.pdf" passes,
// "a/b?.pdf" fails on the question mark, and "a/" fails because no name is left after the slash.
bool IsValidExportFileName(const QString& FileName)
{
    const QString name = QFileInfo(FileName).fileName();
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (u"<>\"?*|\\"_s.contains(c))
            return false;
    return true;
}

// --- Writing -----------------------------------------------------------------------------------

TPdfOutlineStep& PdfOutlineStep()
{
    // Handed out by reference, so the step can be replaced by assignment; WritePDF calls whatever
    // stands here at that moment.
    static TPdfOutlineStep step = PdfOutlineUpdate;
    return step;
}

// Tells the user why File could not be saved. A file that could not be created gets a hint about
// the folder and its permissions; other failures show the text the file itself supplies.
void TellExportFileFailed(const QString& FileName, const SafeFile& File)
{
    const QString text = File.failure() == SaveFailure::CannotCreate
        ? u"Nie można zapisać pliku \""_s + FileName + u"\". Sprawdź, czy folder istnieje i czy można w nim zapisywać."_s
        : u"Nie można zapisać pliku \""_s + FileName + u"\".\n"_s + File.failureText();
    Questions::message(text, kWarning, Questions::Kind::Error);
}

namespace {

// Hands what the PDF writer makes straight to the safe writer, page by page; only the
// file's beginning and, from the finish on, its end are kept, for the outline.
class TPdfStream : public QIODevice {
public:
    explicit TPdfStream(SafeFile& File) : File(File) { open(QIODevice::WriteOnly); }

    // What is written from now on is kept whole.
    void KeepFromNow()
    {
        // Call this before the writer finishes. If all bytes so far still fit in Head, as with
        // 50,000 written, later ones simply extend Head. After 200,000, Head stops at 65,536 and
        // Tail starts at offset 200,000.
        Keeping = true;
        TailInHead = Head.size() == Written;
        Tail.At = Written;
    }
    // What is written from now on is dropped: the file will not be committed.
    void Drop() { Dropping = true; }
    bool Failed() const { return FailedWrite; }
    // Gives the kept pieces with their offsets and the total length. When the tail was gathered in
    // Head there is a single piece from offset 0, so no range appears twice.
    TPdfParts Parts() const
    {
        TPdfParts parts{{{0, Head}}, Written};
        if (Keeping && !TailInHead)
            parts.Parts.append(Tail);
        return parts;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Dropped bytes are reported as written, so the PDF writer can finish normally without
    // touching the file. After one failed write, further ones return -1 without reaching the file
    // again, and the page loop sees this through Failed().
    qint64 writeData(const char* Data, qint64 Size) override
    {
        if (Dropping)
            return Size;
        if (FailedWrite || !File.write(QByteArrayView(Data, Size))) {
            FailedWrite = true;
            return -1;
        }
        // Before KeepFromNow only the part below kHeadSize is copied: with 65,000 bytes written
        // and 1,000 arriving, 536 are kept. Afterwards everything is kept. Written must grow after
        // this step, as the limit is computed from the old length.
        if (Keeping)
            (TailInHead ? Head : Tail.Bytes).append(Data, Size);
        else if (Written < kHeadSize)
            Head.append(Data, std::min<qint64>(Size, kHeadSize - Written));
        Written += Size;
        return Size;
    }

private:
    // The catalog comes first, after the document's information.
    static constexpr qint64 kHeadSize = 64 * 1024;
    // Borrowed, not owned: the file must outlive the stream, which WritePDF ensures by declaring
    // it first.
    SafeFile& File;
    QByteArray Head;
    TPdfParts::TPart Tail;
    qint64 Written = 0;
    bool Keeping = false;
    bool TailInHead = false;
    bool Dropping = false;
    bool FailedWrite = false;
};

}   // namespace

// Writes bytes that are already complete in memory. The first step to fail skips the rest, and the
// user is told before False is returned.
bool SaveExportFile(const QString& FileName, const QByteArray& Bytes)
{
    SafeFile file(FileName, FileAccess::OwnerOnly);
    if (file.open() && file.write(Bytes) && file.commit())
        return true;
    TellExportFileFailed(FileName, file);
    return false;
}

// Paints the chosen documents one after another into FileName. False means that no new file was
// put in place: the run was refused, there were no pages, the user stopped, or an error was
// reported. A missing outline alone still gives True, after a warning.
bool WritePDF(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set, const QString& FileName,
              bool AutoLaunch, bool UsePrinter, int What)
{
    const TExportRun run;
    if (!run.Started())
        return false;
    if (Parent)
        Parent->update();
    const std::vector<TFormulData*> documents = ExportDocuments(Data, Set, What);
    int pageCount = 0;
    for (TFormulData* d : documents)
        pageCount += d->GetPageCount();
    // Checked before the file is opened, so an empty choice leaves the disk untouched.
    if (pageCount == 0)
        return false;   // nothing to write

    // Pixels per inch of the reference: the printer's, or the screen's. The page
    // is drawn on a finer grid than a screen's: glyphs placed on whole screen
    // pixels come apart, and the file's text no longer reads as words.
    int resolution = 96;
    if (UsePrinter && !Printers::Names().isEmpty())
        resolution = Printers::Current().Resolution();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        resolution = std::max(1, qRound(screen->logicalDotsPerInchX()));
    // A 300 dpi printer or a 96 dpi screen is raised to 600, while a 1200 dpi printer keeps its
    // 1200.
    resolution = std::max(resolution, kMinPdfResolution);

    // Pages go to the disk as they are made, into a copy that takes the file's place only
    // once whole: a stop or a failure leaves the earlier file, or none.
    SafeFile file(FileName, FileAccess::OwnerOnly);
    if (!file.open()) {
        TellExportFileFailed(FileName, file);
        return false;
    }
    TPdfStream stream(file);
    QList<TPdfOutlineEntry> outline;
    bool stopped = false;
    try {
        TExportProgress progress(Parent, u"Eksport do *.PDF"_s, pageCount);
        QPdfWriter writer(&stream);
        writer.setResolution(resolution);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        TVersionInfo& version = GetVersionInfo();
        writer.setCreator((version.GetProductName() + u' ' + version.GetProductVersion()).trimmed());
        writer.setTitle(QFileInfo(FileName).completeBaseName());
        QPainter painter;
        // Declared before the panel, which receives it as a plain pointer; the panel is destroyed
        // first, so the scaler outlasts it.
        const std::unique_ptr<TScaler> scaler = CreateDeviceScaler(writer, true, PrinterAspectRatio());
        scaler->SetAspectFactor(1.0);
        TFormulPanel panel;
        panel.SetAALevel(0);
        panel.SetBuildAllAtOnce(true);
        panel.BevelOuter = TPanelBevel::bvNone;
        panel.DoubleBuffered = false;
        int pageIndex = 0;
        for (TFormulData* d : documents) {
            panel.SetActivePage(0);
            panel.SetFormulData(d);
            const int pages = d->GetPageCount();
            // Pages of the panel count from 1 in each document, while pageIndex counts from 0
            // through the whole file.
            for (int k = 1; k <= pages && !stopped && !stream.Failed(); ++k) {
                if (!progress.Step(pageIndex + 1)) {
                    stopped = true;
                    break;
                }
                panel.SetActivePage(k);
                const TSourceSheet* sheet = panel.GetSheet();
                // A page without a sheet still becomes a blank A4 page, so the page numbers in the
                // outline stay in step with the file.
                QSizeF mm(210, 297);
                if (sheet)
                    mm = QSizeF((sheet->X2 - sheet->X1 + 1) / 10.0, (sheet->Y2 - sheet->Y1 + 1) / 10.0);
                const bool landscape = mm.width() > mm.height();
                // The size is passed upright and the orientation turns it. A sheet of 297 x 210 mm
                // becomes 210 x 297 with Landscape; passing it unturned would swap the sides
                // twice.
                const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter, QString(),
                                     QPageSize::FuzzyMatch);
                // The layout must be set before the page starts: begin() opens the first page with
                // it and newPage() each later one.
                writer.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                                 QMarginsF(), QPageLayout::Millimeter));
                if (pageIndex == 0) {
                    if (!painter.begin(&writer))
                        throw EQORError(u"Nie można rozpocząć zapisu pliku PDF."_s);
                } else {
                    writer.newPage();
                }
                // The first page of a document gets two entries. Documents A with two pages and B
                // with one give A at 0, pages at 0 and 1, then B at 2 and its page at 2.
                if (k == 1)
                    outline.append({d->ShortUserCaption().isEmpty() ? d->GetCaption(true) : d->ShortUserCaption(),
                                    pageIndex});
                outline.append({u" Strona:"_s + QString::number(k), pageIndex});
                ++pageIndex;
                if (!sheet)
                    continue;
                panel.SetScaler(scaler.get());
                panel.SetScale(100);
                panel.SetLeft(0);
                panel.SetTop(0);
                panel.RefreshLayout();
                panel.SetBuildAllFlag(true);
                // Keeps changes that Paint makes to the painter's state from reaching the next
                // page.
                painter.save();
                panel.Paint(painter);
                painter.restore();
            }
            // The inner loop's exit ends only the current document; this one ends the export.
            if (stopped || stream.Failed())
                break;
        }
        // Has to come before painter.end(), which makes the writer put out the end of the PDF.
        // That end is either kept for the outline or, after a stop, swallowed.
        if (stopped)
            stream.Drop();
        else
            stream.KeepFromNow();
        // The painter is still inactive when the user stops before the first page.
        if (painter.isActive())
            painter.end();
    } catch (const std::exception& E) {
        stream.Drop();
        file.cancel();
        Questions::message(u"Nie można zapisać pliku \""_s + FileName + u"\".\n"_s + ExceptionMessageText(E) + u'\n'
                               + SaveFailureText(SaveFailure::None, QFileInfo::exists(FileName)),
                           kWarning, Questions::Kind::Error);
        return false;
    }
    if (stopped) {
        file.cancel();
        return false;
    }
    bool outlined = false;
    // The outline needs the finished file's end, so it is made after the painter has closed, and
    // its bytes are appended behind the PDF. An empty result leaves the PDF as it is and leads to
    // the warning below.
    if (!stream.Failed())
        if (const std::optional<QByteArray> update = PdfOutlineStep()(stream.Parts(), outline)) {
            file.write(*update);
            outlined = true;
        }
    if (!file.commit()) {
        TellExportFileFailed(FileName, file);
        return false;
    }
    if (!outlined)
        Questions::message(
            u"Plik PDF został zapisany bez zakładek (spisu dokumentów i stron), ponieważ nie udało się ich dodać."_s,
            kWarning, Questions::Kind::Warning);
    // This is the parameter, which hides the global of the same name; the preview and mail paths
    // pass false.
    if (AutoLaunch)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()));
    return true;
}

// --- The dialog -------------------------------------------------------------------------------

TForm_ExportPDF0::TForm_ExportPDF0(QWidget* Parent) : TExportDialog(Parent)
{
    setObjectName(u"Form_ExportPDF"_s);
    setWindowTitle(u"Eksport do *.PDF"_s);
    auto* layout = new QVBoxLayout(this);
    // The window keeps to the size its contents ask for, so it shrinks or grows when the entry
    // points hide or show rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    p_ToFile = new QWidget(this);
    p_ToFile->setObjectName(u"p_ToFile"_s);
    auto* fileRow = new QHBoxLayout(p_ToFile);
    Label1 = new QLabel(u"&Do pliku:"_s, p_ToFile);
    MakeFileEdit(p_ToFile);
    FilenameEdit->setMinimumWidth(300);
    Label1->setBuddy(FilenameEdit);
    fileRow->addWidget(Label1);
    fileRow->addWidget(FilenameEdit, 1);
    fileRow->addWidget(FilenameButton);
    layout->addWidget(p_ToFile);

    p_PrinterList = new QWidget(this);
    p_PrinterList->setObjectName(u"p_PrinterList"_s);
    auto* printerRow = new QHBoxLayout(p_PrinterList);
    auto* printerLabel = new QLabel(u"&Optymalizuj na drukarkę:"_s, p_PrinterList);
    MakePrinterList(p_PrinterList);
    printerLabel->setBuddy(c_PrinterList);
    printerRow->addWidget(printerLabel);
    printerRow->addWidget(c_PrinterList, 1);
    layout->addWidget(p_PrinterList);
    p_PrinterList->hide();

    auto* p_main = new QWidget(this);
    p_main->setObjectName(u"p_main"_s);
    auto* mainLayout = new QVBoxLayout(p_main);
    rg_CoEksportowac = new QGroupBox(u" Co eksportować ? "_s, p_main);
    rg_CoEksportowac->setObjectName(u"rg_CoEksportowac"_s);
    rg_CoEksportowac->setStyleSheet(u"QGroupBox { background: white; }"_s);
    // AddItem reaches this layout through the group box, so it must exist before the first item is
    // added.
    new QVBoxLayout(rg_CoEksportowac);
    rg_Items = new QButtonGroup(this);
    AddItem(u"&1. Tylko widoczny dokument"_s);
    AddItem(u"&2. Wszystkie otwarte dokumenty"_s);
    AddItem(u"&3. Jeśli to dokument należący do zestawu to cały zestaw"_s);
    rg_Items->button(0)->setChecked(true);
    mainLayout->addWidget(rg_CoEksportowac);
    b_ShowPDF = new QPushButton(u"Pokaż formularz(e) w domyślnej przeglądarce PDF"_s, p_main);
    b_ShowPDF->setObjectName(u"b_ShowPDF"_s);
    b_ShowPDF->setToolTip(u"Pozwala na przeglądanie dokumentu przed wysłaniem."_s);
    b_ShowPDF->hide();
    mainLayout->addWidget(b_ShowPDF);
    c_AutoLaunch = new QCheckBox(u"Po eksporcie uruchom domyślną przeglądarkę pliku PDF"_s, p_main);
    c_AutoLaunch->setObjectName(u"c_AutoLaunch"_s);
    mainLayout->addWidget(c_AutoLaunch);
    mainLayout->addLayout(MakeButtons(p_main));
    layout->addWidget(p_main);

    FillPrinterList();
    c_AutoLaunch->setChecked(::AutoLaunch);
    ConnectCommands(u"Eksportuj do pliku PDF:"_s, u"Plik PDF (*.PDF *.pdf);;Wszystkie pliki (*)"_s, u".PDF"_s,
                    [this] { Button1Click(); });
    connectCommand(b_ShowPDF, &QPushButton::clicked, this, [this] { b_ShowPDFClick(); });
}

// The button's id is the number of items already in the group, so ids run 0, 1, 2 in the order of
// the calls.
void TForm_ExportPDF0::AddItem(const QString& Caption)
{
    auto* item = new QRadioButton(Caption, rg_CoEksportowac);
    rg_CoEksportowac->layout()->addWidget(item);
    rg_Items->addButton(item, int(rg_Items->buttons().size()));
}

void TForm_ExportPDF0::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Asked for once the dialog stands on the screen.
    QTimer::singleShot(0, this, GuardCommand([this] {
        // Looked at again when the timer fires, since the dialog may have closed meanwhile. The
        // chooser stays away when a name is already given or the file row is hidden, as for mail
        // with a ready name.
        if (isVisible() && FilenameEdit->text().isEmpty() && p_ToFile->isVisible())
            OpenFileChooser();
    }));
}

// A refused name keeps the dialog open and leaves the remembered viewer choice unchanged.
void TForm_ExportPDF0::Button1Click()
{
    if (!FileNameAccepted())
        return;
    ::AutoLaunch = c_AutoLaunch->isChecked();
    accept();
}

// Writes the PDF under the current name and opens it while the dialog stays up. It relies on the
// documents and parent that ShowSendPDFDialog lends to the dialog for the time of exec().
void TForm_ExportPDF0::b_ShowPDFClick()
{
    const QString name = FilenameEdit->text();
    if (!IsValidExportFileName(name))
        return;
    if (WritePDF(Data, ParentControl, Set, name, false, UsePrinter, What()))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath()));
}

TForm_ExportPDF::TForm_ExportPDF(QWidget* Parent) : TForm_ExportPDF0(Parent)
{
    RemoveSetItem();
}

// --- Entry points ---------------------------------------------------------------------------------

namespace {
std::unique_ptr<TForm_ExportPDF0>& DialogInstance()
{
    static std::unique_ptr<TForm_ExportPDF0> dialog;
    return dialog;
}
}   // namespace

// Returns the factory by reference, so that another one, making a derived dialog, can be assigned
// in its place.
std::function<std::unique_ptr<TForm_ExportPDF0>()>& ExportPDFDialogClass()
{
    static std::function<std::unique_ptr<TForm_ExportPDF0>()> make = [] {
        return std::make_unique<TForm_ExportPDF0>();
    };
    return make;
}

TForm_ExportPDF0& ExportPDFDialog()
{
    return ExportDialogOnce(DialogInstance(), ExportPDFDialogClass(), FreeExportPDFDialog);
}

// Destroys the shared dialog; references obtained earlier from ExportPDFDialog are invalid
// afterwards.
void FreeExportPDFDialog()
{
    DialogInstance().reset();
}

// Undoes what the mail variant changed in the shared dialog, then runs it. The output parameters
// are written only on acceptance; after a cancel they keep the caller's values.
bool ShowExportPDFDialog(QString& FileName, int& What, bool& UsePrinter, const QString& ProposedFileName)
{
    TForm_ExportPDF0& d = ExportPDFDialog();
    d.ProposedFileName = ProposedFileName;
    d.Propose(ProposedFileName);
    d.OutputFiles = [](const QString& Name) { return QStringList{Name}; };
    d.p_ToFile->show();
    d.setWindowTitle(u"Eksport do *.PDF"_s);
    d.Button1->setText(u"&Eksportuj"_s);
    d.rg_CoEksportowac->setTitle(u" Co eksportować ? "_s);
    d.b_ShowPDF->hide();
    d.c_AutoLaunch->show();
    if (d.exec() != QDialog::Accepted)
        return false;
    FileName = d.FilenameEdit->text();
    What = d.What();
    UsePrinter = d.UsePrinter;
    return true;
}

// FileName works both ways: a given name is used with the file row hidden, an empty one shows the
// row so that the user can choose. It receives the name used only on acceptance.
bool ShowSendPDFDialog(QString& FileName, int& What, bool& UsePrinter, const std::vector<TFormulData*>& Set,
                       QWidget* Parent, TFormulData* Data)
{
    TForm_ExportPDF0& d = ExportPDFDialog();
    // The mail's copy lives in a temporary folder: the next export must not offer it.
    const QString exportFileName = d.FilenameEdit->text();
    d.FilenameEdit->setText(FileName);
    d.Data = Data;
    d.Set = Set;
    d.ParentControl = Parent;
    d.p_ToFile->setVisible(FileName.isEmpty());
    // The copy the window names lives in a folder of its own; a file named here is the user's.
    d.OutputFiles = nullptr;
    if (FileName.isEmpty())
        d.OutputFiles = [](const QString& Name) { return QStringList{Name}; };
    d.setWindowTitle(u"Wyślij jako *.PDF"_s);
    d.Button1->setText(u"Wyślij"_s);
    d.rg_CoEksportowac->setTitle(u"Co wysłać ?"_s);
    d.b_ShowPDF->show();
    d.c_AutoLaunch->hide();
    const bool ok = d.exec() == QDialog::Accepted;
    // The dialog outlives this call, so the borrowed pointers are cleared before the documents or
    // the parent can disappear.
    d.Data = nullptr;
    d.Set.clear();
    d.ParentControl = nullptr;
    // Read before the export name is put back, which happens after a cancel as well.
    const QString sentFileName = d.FilenameEdit->text();
    d.FilenameEdit->setText(exportFileName);
    if (!ok)
        return false;
    FileName = sentFileName;
    What = d.What();
    UsePrinter = d.UsePrinter;
    return true;
}

bool ExportToPDF(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set,
                 const QString& ProposedFileName)
{
    QString fileName;
    int what = 0;
    bool usePrinter = false;
    if (!ShowExportPDFDialog(fileName, what, usePrinter, ProposedFileName))
        return false;
    // Taken after the dialog, because accepting it is what updates the global.
    const bool launch = ::AutoLaunch;
    if (!WritePDF(Data, Parent, Set, fileName, launch, usePrinter, what))
        return false;
    // A file opened in its viewer tells of itself; one only written is reported.
    if (!launch)
        Questions::message(u"Eksport do: \"%1\" został wykonany!"_s.arg(fileName), u"Informacja"_s,
                           Questions::Kind::Information);
    return true;
}

// Asks, then writes without opening a viewer or reporting success. FileName already holds the
// accepted name when writing starts, so the caller must go by the result, not by the name.
bool ExportToPDFForMail(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set, QString& FileName)
{
    int what = 0;
    bool usePrinter = false;
    if (!ShowSendPDFDialog(FileName, what, usePrinter, Set, Parent, Data))
        return false;
    return WritePDF(Data, Parent, Set, FileName, false, usePrinter, what);
}
