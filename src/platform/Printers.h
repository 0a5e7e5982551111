#pragma once
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;

// A printer as the printing code sees it: the paper and its printable area in
// device pixels, and a canvas for the pages of one print job. The system's
// printers go through Qt Print Support; a PDF file and image files stand in
// for a printer where the pages are wanted as files (exports, tests).
class TPrinterDevice {
public:
    virtual ~TPrinterDevice();
    TPrinterDevice(const TPrinterDevice&) = delete;
    TPrinterDevice& operator=(const TPrinterDevice&) = delete;

    virtual QString Name() const = 0;
    // The device scalers read the printer's resolution from; valid at any time.
    virtual const QPaintDevice& Device() const = 0;
    virtual int Resolution() const = 0;   // dots per inch on both axes

    // Paper and printable area (device pixels, paper's top left corner at 0, 0).
    QPageLayout PageLayout() const { return FLayout; }
    virtual void SetPageLayout(const QPageLayout& Layout);
    QPageLayout::Orientation Orientation() const { return FLayout.orientation(); }
    void SetOrientation(QPageLayout::Orientation Value);
    int PhysicalWidth() const;
    int PhysicalHeight() const;
    int PageWidth() const;   // the printable area
    int PageHeight() const;
    int PhysicalOffsetX() const;   // left edge of the printable area
    int PhysicalOffsetY() const;

    // A job: BeginDoc, pages separated by NewPage, EndDoc or Abort. False when
    // the job cannot start (a job already running, the device refusing).
    bool BeginDoc(const QString& Title);
    void NewPage();
    // False when the pages could not be delivered.
    bool EndDoc();
    void Abort();
    // Ends the printer job and begins another of the same print (a sheet that waits is held
    // back in a job of its own). A printer that writes the whole print into one file goes on
    // in it with a new page instead. False, no job left running, when either job failed.
    bool RestartDoc();
    // The title the job was begun with.
    const QString& Title() const { return FTitle; }
    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    // The page being printed, origin at the printable area's top left corner;
    // nullptr outside a job.
    QPainter* Canvas() const { return FCanvas.get(); }
    int PageNumber() const { return FPageNumber; }   // 1 for the first page of the job
    int JobCount() const { return FJobCount; }   // jobs begun so far
    // Copies the device makes of each job; the files and images print one.
    int Copies() const { return FCopies; }
    virtual void SetCopies(int Value) { FCopies = Value < 1 ? 1 : Value; }

    // False when the printer's driver does not answer (a printer gone or stopped).
    virtual bool IsValid() const { return true; }
    // What the printer offers beyond paper and orientation; an empty list: nothing
    // to choose. Duplex and paper-source values are Qt's QPrinter ones.
    virtual QList<int> DuplexModes() const { return {}; }
    virtual QList<int> PaperSources() const { return {}; }
    // Print quality as resolutions in dots per inch.
    virtual QList<int> Resolutions() const { return {}; }
    int Duplex() const { return FDuplex; }
    virtual void SetDuplex(int Value) { FDuplex = Value; }
    int PaperSource() const { return FPaperSource; }
    virtual void SetPaperSource(int Value) { FPaperSource = Value; }
    // 0: the printer's own resolution.
    int Quality() const { return FQuality; }
    virtual void SetQuality(int Dpi) { FQuality = Dpi; }

protected:
    TPrinterDevice();
    virtual bool StartJob(const QString& Title) = 0;   // makes the canvas
    virtual void StartPage() = 0;   // on the canvas after the first
    virtual bool FinishJob() = 0;   // ends the canvas
    virtual void AbortJob() = 0;
    // True where a print is one file whatever jobs it is split into.
    virtual bool OneFilePerPrint() const { return false; }
    std::unique_ptr<QPainter> FCanvas;
    QPageLayout FLayout;

private:
    QString FTitle;
    bool FPrinting = false;
    bool FAborted = false;
    int FPageNumber = 0;
    int FJobCount = 0;
    int FCopies = 1;
    int FDuplex = 0;
    int FPaperSource = 0;
    int FQuality = 0;
};

// A printer of the system (CUPS through Qt Print Support).
class TSystemPrinter : public TPrinterDevice {
public:
    // Empty Name: the system's default printer.
    explicit TSystemPrinter(const QString& Name);
    ~TSystemPrinter() override;
    QString Name() const override;
    const QPaintDevice& Device() const override;
    int Resolution() const override;
    void SetPageLayout(const QPageLayout& Layout) override;
    void SetCopies(int Value) override;
    bool IsValid() const override;
    QList<int> DuplexModes() const override;
    QList<int> PaperSources() const override;
    QList<int> Resolutions() const override;
    void SetDuplex(int Value) override;
    void SetPaperSource(int Value) override;
    void SetQuality(int Dpi) override;
    class QPrinter& Printer() { return *FPrinter; }

protected:
    bool StartJob(const QString& Title) override;
    void StartPage() override;
    bool FinishJob() override;
    void AbortJob() override;

private:
    std::unique_ptr<class QPrinter> FPrinter;
};

// The printer offered when the system has none: a print goes into one PDF file, named
// before it begins. The file appears whole when the print ends (readable by its owner
// only when new); a print broken off or failing leaves a file of that name as it was.
class TFilePrinter : public TSystemPrinter {
public:
    TFilePrinter();
    ~TFilePrinter() override;
    QString Name() const override;
    bool IsValid() const override { return true; }
    QList<int> DuplexModes() const override { return {}; }
    QList<int> PaperSources() const override { return {}; }
    QList<int> Resolutions() const override { return {}; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }
    // Polish: why the last print's file was not written and what became of the one on
    // disk; empty when it was written or the print was broken off.
    const QString& FailureText() const { return FFailure; }

protected:
    bool StartJob(const QString& Title) override;
    void StartPage() override;
    bool FinishJob() override;
    void AbortJob() override;
    bool OneFilePerPrint() const override { return true; }

private:
    void DropJob();
    QString FFileName;
    QString FFailure;
    std::unique_ptr<class QBuffer> FBuffer;
    std::unique_ptr<class QPdfWriter> FWriter;
};

// Default paper of the file printers: A4 upright without unprintable margins.
QPageLayout DefaultFilePageLayout();

// Writes each job into a PDF file: the first job into FileName, job n > 1
// into FileName with "-n" before its extension. An aborted job leaves no file.
class TPdfFilePrinter : public TPrinterDevice {
public:
    TPdfFilePrinter(const QString& FileName, int Resolution = 300, const QPageLayout& Layout = DefaultFilePageLayout());
    ~TPdfFilePrinter() override;
    QString Name() const override { return FFileName; }
    const QPaintDevice& Device() const override { return FReference; }
    int Resolution() const override { return FResolution; }
    // The files of the jobs ended so far.
    const QStringList& Files() const { return FFiles; }
    QString JobFileName(int Job) const;

protected:
    bool StartJob(const QString& Title) override;
    void StartPage() override;
    bool FinishJob() override;
    void AbortJob() override;

private:
    QString FFileName;
    int FResolution;
    QImage FReference;
    std::unique_ptr<class QPdfWriter> FWriter;
    QString FCurrentFile;
    QStringList FFiles;
};

// Prints into images of the whole paper, white where nothing is printed;
// the unprintable margins stay white. With a folder, each page is also saved
// as "<prefix>-<job>-<page>.png" there.
class TImagePrinter : public TPrinterDevice {
public:
    explicit TImagePrinter(int Resolution = 150, const QPageLayout& Layout = DefaultFilePageLayout());
    ~TImagePrinter() override;
    QString Name() const override { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    const QPaintDevice& Device() const override { return FReference; }
    int Resolution() const override { return FResolution; }
    void SetOutputFolder(const QString& Folder, const QString& Prefix);

    struct TPage {
        int Job = 0;   // 1 for the first job
        QImage Image;
    };
    // Every page of the jobs ended so far (aborted jobs leave none).
    const QList<TPage>& Pages() const { return FPages; }
    void ClearPages() { FPages.clear(); }

protected:
    bool StartJob(const QString& Title) override;
    void StartPage() override;
    bool FinishJob() override;
    void AbortJob() override;

private:
    void BeginImage();
    void EndImage();
    QString FName = QStringLiteral("Obraz");
    int FResolution;
    QImage FReference;
    QList<TPage> FJobPages;
    QList<TPage> FPages;
    QString FFolder;
    QString FPrefix;
};

// The printers of the program: the system's (the default printer first), and
// the current one that printing goes to.
namespace Printers {

// Where the names and the printers come from; tests and exports put their own.
struct TPrinterProvider {
    std::function<QStringList()> Names;   // the default printer first
    std::function<std::unique_ptr<TPrinterDevice>(const QString& Name)> Make;
};
// An empty provider puts back the system's printers (with the file printer when
// the system has none). The current printer is made anew from the provider.
void SetProvider(TPrinterProvider Provider);
// The name of the file printer in the list.
QString FilePrinterName();
// Provider as it is, and the file printer alone when it names no printer.
TPrinterProvider WithFilePrinter(TPrinterProvider Provider);
// Reads the names again; true when they changed. The current printer stays
// current when it is still there, else the default one becomes current.
bool Refresh();

QStringList Names();
// The system's list as Names gives it: the default printer, then the others in their order.
QStringList DefaultFirst(const QString& Default, const QStringList& Available);
// The current printer's index in Names(); -1 only when there is no printer.
int Index();
// -1 or an index outside the list makes the default printer current.
void SetIndex(int Value);
// Made on first use for the current index.
TPrinterDevice& Current();
// A printer of its own for a print job, made as the provider makes the named one.
std::unique_ptr<TPrinterDevice> Make(const QString& Name);
}
