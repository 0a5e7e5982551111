/*
 * Runs print jobs on interchangeable devices and keeps the program's choice of printer.
 * TPrinterDevice holds the job's state and calls the virtual job steps, which the derived classes
 * carry out on a system printer, a PDF or images; StartJob makes FCanvas, and the base drops it
 * when the job ends. Pixel geometry comes from FLayout and Resolution(), so a layout has to go
 * through SetPageLayout to reach the printer as well. The Printers functions share one state: a
 * provider gives the names and makes the devices, and the current device is made when first asked
 * for.
 */
#include "platform/Printers.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/SafeFile.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Images hold their resolution per metre: 300 dpi gives 300 / 0.0254 = 11811.02, rounded to 11811.
int DotsPerMeter(int Dpi)
{
    return int(std::lround(Dpi / 0.0254));
}

QImage ReferenceImage(int Dpi)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(DotsPerMeter(Dpi));
    image.setDotsPerMeterY(DotsPerMeter(Dpi));
    return image;
}

// A job's PDF writer and the canvas on it; false when the canvas cannot begin.
bool BeginPdf(QPdfWriter& Writer, QPainter& Canvas, int Resolution, const QPageLayout& Layout, const QString& Title)
{
    Writer.setResolution(Resolution);
    Writer.setPageLayout(Layout);
    Writer.setTitle(Title);
    Writer.setCreator(u"Zefo 2007"_s);
    return Canvas.begin(&Writer);
}
}

// --- TPrinterDevice ---------------------------------------------------------------------

TPrinterDevice::TPrinterDevice() = default;
// Derived destructors abort a running job themselves, as their AbortJob can no longer be reached
// from here.
TPrinterDevice::~TPrinterDevice() = default;

void TPrinterDevice::SetPageLayout(const QPageLayout& Layout)
{
    FLayout = Layout;
}

void TPrinterDevice::SetOrientation(QPageLayout::Orientation Value)
{
    // Goes through the virtual SetPageLayout, so that a system printer gets the new orientation
    // too.
    QPageLayout layout = FLayout;
    layout.setOrientation(Value);
    SetPageLayout(layout);
}

int TPrinterDevice::PhysicalWidth() const
{
    return FLayout.fullRectPixels(Resolution()).width();
}

int TPrinterDevice::PhysicalHeight() const
{
    return FLayout.fullRectPixels(Resolution()).height();
}

int TPrinterDevice::PageWidth() const
{
    return FLayout.paintRectPixels(Resolution()).width();
}

int TPrinterDevice::PageHeight() const
{
    return FLayout.paintRectPixels(Resolution()).height();
}

int TPrinterDevice::PhysicalOffsetX() const
{
    return FLayout.paintRectPixels(Resolution()).left();
}

int TPrinterDevice::PhysicalOffsetY() const
{
    return FLayout.paintRectPixels(Resolution()).top();
}

bool TPrinterDevice::BeginDoc(const QString& Title)
{
    if (FPrinting)
        return false;
    FAborted = false;
    // While StartJob runs, Printing() and JobCount() still show the state before this job; the PDF
    // and image devices work out the new job's number from that.
    if (!StartJob(Title)) {
        FCanvas.reset();
        return false;
    }
    FTitle = Title;
    FPrinting = true;
    FPageNumber = 1;
    ++FJobCount;
    return true;
}

void TPrinterDevice::NewPage()
{
    if (!FPrinting)
        return;
    StartPage();
    ++FPageNumber;
}

bool TPrinterDevice::EndDoc()
{
    if (!FPrinting)
        return false;
    FPrinting = false;
    // The job is over even when FinishJob fails. The canvas goes only afterwards, as FinishJob
    // still has to end it.
    const bool ok = FinishJob();
    FCanvas.reset();
    return ok;
}

bool TPrinterDevice::RestartDoc()
{
    if (!FPrinting)
        return false;
    // In this case PageNumber goes on and JobCount stays; otherwise a new job is counted and its
    // pages start again at 1.
    if (OneFilePerPrint()) {
        NewPage();
        return true;
    }
    const QString title = FTitle;
    // A job the printer did not take ends the print: the rest would come out without it.
    if (!EndDoc())
        return false;
    return BeginDoc(title);
}

void TPrinterDevice::Abort()
{
    if (!FPrinting)
        return;
    FPrinting = false;
    FAborted = true;
    AbortJob();
    FCanvas.reset();
}

// --- TSystemPrinter ---------------------------------------------------------------------

TSystemPrinter::TSystemPrinter(const QString& Name) : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    if (!Name.isEmpty())
        FPrinter->setPrinterName(Name);
    FLayout = FPrinter->pageLayout();
}

TSystemPrinter::~TSystemPrinter()
{
    if (Printing())
        Abort();
}

QString TSystemPrinter::Name() const
{
    return FPrinter->printerName();
}

const QPaintDevice& TSystemPrinter::Device() const
{
    return *FPrinter;
}

int TSystemPrinter::Resolution() const
{
    return FPrinter->resolution();
}

void TSystemPrinter::SetPageLayout(const QPageLayout& Layout)
{
    FPrinter->setPageLayout(Layout);
    // Read back, so that the pixel sizes follow what the printer took and not what was asked.
    FLayout = FPrinter->pageLayout();
}

void TSystemPrinter::SetCopies(int Value)
{
    TPrinterDevice::SetCopies(Value);
    FPrinter->setCopyCount(Copies());
}

bool TSystemPrinter::IsValid() const
{
    return FPrinter->isValid();
}

QList<int> TSystemPrinter::DuplexModes() const
{
    QList<int> modes;
    for (QPrinter::DuplexMode m : QPrinterInfo::printerInfo(FPrinter->printerName()).supportedDuplexModes())
        if (m != QPrinter::DuplexAuto)
            modes << int(m);
    // One way of printing is no choice.
    return modes.size() > 1 ? modes : QList<int>();
}

QList<int> TSystemPrinter::PaperSources() const
{
    QList<int> sources;
#ifdef Q_OS_WIN
    for (QPrinter::PaperSource s : FPrinter->supportedPaperSources())
        sources << int(s);
#endif
    return sources.size() > 1 ? sources : QList<int>();
}

QList<int> TSystemPrinter::Resolutions() const
{
    QList<int> list = QPrinterInfo::printerInfo(FPrinter->printerName()).supportedResolutions();
    // std::unique needs equal values side by side: 600, 300, 600 becomes 300, 600, while a lone
    // 600 gives an empty list.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list.size() > 1 ? list : QList<int>();
}

void TSystemPrinter::SetDuplex(int Value)
{
    TPrinterDevice::SetDuplex(Value);
    FPrinter->setDuplex(QPrinter::DuplexMode(Value));
}

void TSystemPrinter::SetPaperSource(int Value)
{
    TPrinterDevice::SetPaperSource(Value);
    FPrinter->setPaperSource(QPrinter::PaperSource(Value));
}

void TSystemPrinter::SetQuality(int Dpi)
{
    TPrinterDevice::SetQuality(Dpi);
    // A Dpi not in the list is remembered by the base but changes nothing on the printer; with a
    // single resolution the list is empty.
    if (Dpi > 0 && Resolutions().contains(Dpi)) {
        FPrinter->setResolution(Dpi);
        FPrinter->setPageLayout(FLayout);
        FLayout = FPrinter->pageLayout();
    }
}

bool TSystemPrinter::StartJob(const QString& Title)
{
    FPrinter->setDocName(Title);
    FCanvas = std::make_unique<QPainter>();
    return FCanvas->begin(FPrinter.get());
}

void TSystemPrinter::StartPage()
{
    FPrinter->newPage();
}

bool TSystemPrinter::FinishJob()
{
    return FCanvas->end();
}

void TSystemPrinter::AbortJob()
{
    // Told first, since ending the painter alone would finish the job instead of dropping it.
    FPrinter->abort();
    if (FCanvas->isActive())
        FCanvas->end();
}

// --- TFilePrinter -----------------------------------------------------------------------

TFilePrinter::TFilePrinter() : TSystemPrinter(QString())
{
    // PDF output keeps the inherited QPrinter off the system's printers; it serves for resolution
    // and layout, while the pages go to FWriter.
    Printer().setOutputFormat(QPrinter::PdfFormat);
    FLayout = Printer().pageLayout();
}

QString TFilePrinter::Name() const
{
    return Printers::FilePrinterName();
}

TFilePrinter::~TFilePrinter()
{
    // Here, while the job's writer is still there to be dropped.
    if (Printing())
        Abort();
}

// The pages are made in memory and reach the disk only whole, through the safe writer.
bool TFilePrinter::StartJob(const QString& Title)
{
    // Cleared first, so that an earlier print's reason does not linger; a missing file name then
    // fails the start with no text.
    FFailure.clear();
    if (FFileName.isEmpty())
        return false;
    FBuffer = std::make_unique<QBuffer>();
    FBuffer->open(QIODevice::WriteOnly);
    FWriter = std::make_unique<QPdfWriter>(FBuffer.get());
    FCanvas = std::make_unique<QPainter>();
    if (!BeginPdf(*FWriter, *FCanvas, Resolution(), FLayout, Title)) {
        DropJob();
        return false;
    }
    return true;
}

void TFilePrinter::StartPage()
{
    FWriter->newPage();
}

bool TFilePrinter::FinishJob()
{
    // Ending the painter completes the PDF, so it comes before the bytes are taken. The copy in
    // pdf keeps them after the buffer is gone.
    const bool painted = FCanvas->end();
    FWriter.reset();
    const QByteArray pdf = FBuffer->data();
    FBuffer.reset();
    if (!painted) {
        FFailure = SaveFailureText(SaveFailure::WriteError, QFileInfo::exists(FFileName));
        return false;
    }
    return SaveBytesToFile(FFileName, pdf, FileAccess::OwnerOnly, &FFailure);
}

void TFilePrinter::AbortJob()
{
    DropJob();
}

void TFilePrinter::DropJob()
{
    // Torn down from the top: the painter, then the writer it paints on, then the buffer that
    // writer fills. After a failed begin the canvas is not active.
    if (FCanvas && FCanvas->isActive())
        FCanvas->end();
    FWriter.reset();
    FBuffer.reset();
}

// --- TPdfFilePrinter --------------------------------------------------------------------

QPageLayout DefaultFilePageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// A resolution of 0 or less becomes 300. FResolution has to be declared before FReference, which
// is built from it.
TPdfFilePrinter::TPdfFilePrinter(const QString& FileName, int Resolution, const QPageLayout& Layout)
    : FFileName(FileName), FResolution(Resolution > 0 ? Resolution : 300), FReference(ReferenceImage(FResolution))
{
    FLayout = Layout;
}

TPdfFilePrinter::~TPdfFilePrinter()
{
    if (Printing())
        Abort();
}

QString TPdfFilePrinter::JobFileName(int Job) const
{
    if (Job <= 1)
        return FFileName;
    const QFileInfo info(FFileName);
    const QString suffix = info.suffix();
    // Cuts the suffix and its dot: report.pdf keeps 10 - 3 - 1 = 6 characters, so job 2 goes to
    // report-2.pdf; a plain report gives report-2.
    const QString base = suffix.isEmpty() ? FFileName : FFileName.left(FFileName.size() - suffix.size() - 1);
    return base + u'-' + QString::number(Job) + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

bool TPdfFilePrinter::StartJob(const QString& Title)
{
    // JobCount() rises only after a successful start, so the first job gets number 1 and a failed
    // start leaves its number for the next try.
    FCurrentFile = JobFileName(JobCount() + 1);
    FWriter = std::make_unique<QPdfWriter>(FCurrentFile);
    FCanvas = std::make_unique<QPainter>();
    if (!BeginPdf(*FWriter, *FCanvas, FResolution, FLayout, Title)) {
        FWriter.reset();
        return false;
    }
    return true;
}

void TPdfFilePrinter::StartPage()
{
    FWriter->newPage();
}

bool TPdfFilePrinter::FinishJob()
{
    const bool ok = FCanvas->end();
    FWriter.reset();
    if (ok)
        FFiles << FCurrentFile;
    return ok;
}

void TPdfFilePrinter::AbortJob()
{
    if (FCanvas->isActive())
        FCanvas->end();
    // The writer lets go of the file before it is removed.
    FWriter.reset();
    QFile::remove(FCurrentFile);
}

// --- TImagePrinter ----------------------------------------------------------------------

TImagePrinter::TImagePrinter(int Resolution, const QPageLayout& Layout)
    : FResolution(Resolution > 0 ? Resolution : 150), FReference(ReferenceImage(FResolution))
{
    FLayout = Layout;
}

TImagePrinter::~TImagePrinter()
{
    if (Printing())
        Abort();
}

void TImagePrinter::SetOutputFolder(const QString& Folder, const QString& Prefix)
{
    FFolder = Folder;
    FPrefix = Prefix;
}

void TImagePrinter::BeginImage()
{
    const QRect paper = FLayout.fullRectPixels(FResolution);
    const QRect area = FLayout.paintRectPixels(FResolution);
    TPage page;
    // The first page is made before BeginDoc counts the job: 0 + 1 = 1. Later pages are made while
    // Printing() is true, when the count is already 1.
    page.Job = JobCount() + (Printing() ? 0 : 1);
    // At least one pixel each way, since a painter cannot begin on an empty image.
    page.Image = QImage(std::max(1, paper.width()), std::max(1, paper.height()), QImage::Format_RGB32);
    page.Image.setDotsPerMeterX(DotsPerMeter(FResolution));
    page.Image.setDotsPerMeterY(DotsPerMeter(FResolution));
    page.Image.fill(Qt::white);
    FJobPages.append(page);
    // Painting goes to the image held in the list, not to the local copy, so the list must not
    // change until EndImage.
    FCanvas = std::make_unique<QPainter>(&FJobPages.last().Image);
    // Moves the origin to the printable area's corner; the clip, set after the move, keeps the
    // margins white.
    FCanvas->translate(area.left(), area.top());
    FCanvas->setClipRect(QRect(0, 0, area.width(), area.height()));
}

void TImagePrinter::EndImage()
{
    if (FCanvas && FCanvas->isActive())
        FCanvas->end();
}

bool TImagePrinter::StartJob(const QString&)
{
    FJobPages.clear();
    BeginImage();
    return FCanvas->isActive();
}

void TImagePrinter::StartPage()
{
    // The painter has to end before another page is added to the list it points into.
    EndImage();
    BeginImage();
}

bool TImagePrinter::FinishJob()
{
    EndImage();
    bool ok = true;
    for (int i = 0; i < FJobPages.size(); ++i) {
        if (!FFolder.isEmpty()) {
            const QString name = u"%1-%2-%3.png"_s.arg(FPrefix).arg(FJobPages[i].Job).arg(i + 1);
            // save stands before ok, so that one page failing does not keep later ones from being
            // written. Prefix p, job 2, third page gives p-2-3.png.
            ok = FJobPages[i].Image.save(QDir(FFolder).filePath(name), "PNG") && ok;
        }
        FPages.append(FJobPages[i]);
    }
    FJobPages.clear();
    return ok;
}

void TImagePrinter::AbortJob()
{
    EndImage();
    FJobPages.clear();
}

// --- Printers ---------------------------------------------------------------------------

namespace Printers {
namespace {
struct TState {
    TPrinterProvider Provider;
    bool NamesRead = false;
    QStringList Names;
    int Index = -1;   // -1: the default printer
    std::unique_ptr<TPrinterDevice> Current;
};

TPrinterProvider SystemProvider();

TState& State()
{
    // Left to the end of the process: a printer may still be referred to by
    // windows going away at exit.
    static TState* state = [] {
        auto* s = new TState;
        s->Provider = SystemProvider();
        return s;
    }();
    return *state;
}

QStringList SystemNames()
{
    return DefaultFirst(QPrinterInfo::defaultPrinterName(), QPrinterInfo::availablePrinterNames());
}

TPrinterProvider SystemProvider()
{
    return WithFilePrinter({SystemNames, [](const QString& Name) -> std::unique_ptr<TPrinterDevice> {
                                return std::make_unique<TSystemPrinter>(Name);
                            }});
}
}

QString FilePrinterName()
{
    return u"Drukuj do pliku PDF"_s;
}

TPrinterProvider WithFilePrinter(TPrinterProvider Provider)
{
    TPrinterProvider wrapped;
    wrapped.Names = [names = Provider.Names] {
        QStringList list = names ? names() : QStringList();
        // The file printer is listed only when nothing else is, yet wrapped.Make below knows its
        // name in either case.
        if (list.isEmpty())
            list << FilePrinterName();
        return list;
    };
    wrapped.Make = [make = Provider.Make](const QString& Name) -> std::unique_ptr<TPrinterDevice> {
        if (Name == FilePrinterName())
            return std::make_unique<TFilePrinter>();
        return make ? make(Name) : nullptr;
    };
    return wrapped;
}

bool Refresh()
{
    TState& s = State();
    // Read before the cache is dropped, and compared by name, as positions may shift: with B
    // current, A, B becoming C, A, B moves the index from 1 to 2.
    const QStringList before = Names();
    const QString current = before.value(Index());
    s.NamesRead = false;
    const QStringList after = Names();
    if (after == before)
        return false;
    // The same printer keeps its device and the settings made on it.
    const int i = int(after.indexOf(current));
    s.Index = i;
    // When the printer is gone, i is -1 and Index() falls back to the first name; dropping the
    // device lets Current() make that printer.
    if (i < 0 && s.Current && !s.Current->Printing())
        s.Current.reset();
    return true;
}

QStringList DefaultFirst(const QString& Default, const QStringList& Available)
{
    // Default B with A, B, C gives B, A, C. A default missing from Available is listed all the
    // same.
    QStringList names;
    if (!Default.isEmpty())
        names << Default;
    for (const QString& n : Available)
        if (n != Default && !n.isEmpty())
            names << n;
    return names;
}

void SetProvider(TPrinterProvider Provider)
{
    TState& s = State();
    // Names alone decides whether the provider counts as empty; Make may be missing, as a system
    // printer is made then.
    s.Provider = Provider.Names ? std::move(Provider) : SystemProvider();
    s.NamesRead = false;
    s.Names.clear();
    s.Index = -1;
    s.Current.reset();
}

QStringList Names()
{
    TState& s = State();
    if (!s.NamesRead) {
        s.Names = s.Provider.Names();
        s.NamesRead = true;
    }
    return s.Names;
}

int Index()
{
    const QStringList names = Names();
    const int i = State().Index;
    // Checked on each reading, as the list may have become shorter: -1 and stale values give 0
    // while there are names.
    if (i >= 0 && i < names.size())
        return i;
    return names.isEmpty() ? -1 : 0;
}

void SetIndex(int Value)
{
    TState& s = State();
    s.Index = Value >= 0 && Value < Names().size() ? Value : -1;
    // A running job keeps its printer until it ends.
    if (s.Current && !s.Current->Printing())
        s.Current.reset();
}

TPrinterDevice& Current()
{
    TState& s = State();
    // The reference given stays valid until SetIndex, SetProvider or Refresh drops the device.
    if (!s.Current) {
        // With no names Index() is -1 and value gives an empty name, which TSystemPrinter takes as
        // the system's default printer.
        const QString name = Names().value(Index());
        if (s.Provider.Make)
            s.Current = s.Provider.Make(name);
        if (!s.Current)
            s.Current = std::make_unique<TSystemPrinter>(name);
    }
    return *s.Current;
}

std::unique_ptr<TPrinterDevice> Make(const QString& Name)
{
    // The caller owns this device; the current printer and index are not touched.
    std::unique_ptr<TPrinterDevice> device;
    if (State().Provider.Make)
        device = State().Provider.Make(Name);
    if (!device)
        device = std::make_unique<TSystemPrinter>(Name);
    return device;
}
}
