/*
 * Writes documents as EMF pictures and runs the dialog that asks how. ExportToEMF shows the
 * dialog, hands the answers to WriteEMF and reports the files; WriteEMF picks the documents and
 * lets TEmfPages lay each page out on one panel and paint it into a device. For every file the
 * size is found first, then come open(), the painting and save(). Where is 0 for a file per page,
 * 1 for one file and 2 for a file per document, and EMFFileNames has to yield the same names as
 * the writing does, since the replace question rests on it.
 */
#include "printing/UExportEMF.h"
#include "foundation/UCommand.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "formengine/UFormulData.h"
#include "formengine/UScaler.h"
#include "formview/UFormulPanel.h"
#include "foundation/UQORUtils.h"
#include "platform/Printers.h"
#include "platform/Questions.h"
#include "platform/SafeFile.h"
#include "printing/UEmfWriter.h"
#include "printing/UExportPDF.h"
#include "printing/UExportProgress.h"

using namespace Qt::StringLiterals;

namespace {

// Percentages in the order of the scale list: a row of l_Scale is an index into this table, and
// SetScale falls back to row 4, which is 200.
const int kScales[] = {30, 50, 100, 150, 200, 300, 400};

// The up-down arrows beside the scale list: they step through the list, whose box shows
// the scale, so they have no number box of their own.
class TUpDown : public QSpinBox {
public:
    explicit TUpDown(QWidget* Parent) : QSpinBox(Parent)
    {
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        lineEdit()->hide();
        // Without focus the arrows are skipped by the Tab key, and a click on them leaves the
        // focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        const QSize full = QSpinBox::sizeHint();
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        option.rect = QRect(QPoint(0, 0), full);
        const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
        // Only the part from the left edge of the up arrow to the right edge is kept: a full width
        // of 60 with the arrow starting at 40 gives 20. The arrow's own width plus 2 is the least,
        // for styles that place the arrows elsewhere.
        return {std::max(full.width() - up.left(), up.width() + 2), full.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The pages of the documents laid out on one panel and painted into EMF pictures.
class TEmfPages {
public:
    // Step is asked before each page is painted; false stops the export there.
    TEmfPages(int Scale, bool AAFont, bool UsePrinter, std::function<bool()> Step)
        : Scale(Scale), Gap(RoundToInt(Scale * 50 / 100.0)), Step(std::move(Step))
    {
        // The screen's resolution serves when no printer is used; the lower bound of 1 keeps the
        // device from getting a zero resolution.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            Resolution = std::max(1, qRound(screen->logicalDotsPerInchX()));
        Panel.SetAALevel(AAFont ? 1 : 0);
        Panel.SetBuildAllAtOnce(true);
        Panel.BevelOuter = TPanelBevel::bvNone;
        Panel.DoubleBuffered = false;
        if (UsePrinter && !Printers::Names().isEmpty()) {
            // The layout and the resolution must come from the same printer, because the
            // resolution turns the pixels of the layout into the metafile's size in millimetres.
            Panel.SetReferenceDevice(&Printers::Current().Device());
            Resolution = Printers::Current().Resolution();
        }
    }

    // Every page of every document, one under another, in one file.
    bool WriteAllInOne(const std::vector<TFormulData*>& Documents, const QString& FileName)
    {
        // The device needs its full size before painting starts, so all documents are laid out
        // once to be measured and again to be painted. Step is not asked during the measuring.
        MaxW = TotalH = 0;
        for (TFormulData* d : Documents)
            sizeDocument(d);
        if (!open(FileName))
            return false;
        // One y runs through all the documents, so each goes on below the one before it.
        int y = 0;
        for (TFormulData* d : Documents)
            if (!paintPages(d, y))
                return false;
        return save();
    }

    // A file for each document, numbered unless only the current document is written.
    bool WriteEachDocument(const std::vector<TFormulData*>& Documents, const QString& FileName, bool Numbered)
    {
        int dc = 0;
        for (TFormulData* d : Documents) {
            // The size starts afresh here, as sizeDocument only adds to it and each document has a
            // file of its own.
            MaxW = TotalH = 0;
            sizeDocument(d);
            ++dc;
            if (!open(Numbered ? EMFNumberedFileName(FileName, false, dc) : FileName))
                return false;
            int y = 0;
            if (!paintPages(d, y) || !save())
                return false;
        }
        return true;
    }

    // A numbered file for each page.
    bool WriteEachPage(const std::vector<TFormulData*>& Documents, const QString& FileName)
    {
        // The count does not start again with a new document: after one of three pages, the next
        // begins with _s004.
        int pc = 0;
        for (TFormulData* d : Documents)
            for (int k = 1; k <= d->GetPageCount(); ++k) {
                if (!Step())
                    return false;
                ++pc;
                const QSize s = showPage(d, k);
                MaxW = s.width();
                TotalH = s.height();
                if (!open(EMFNumberedFileName(FileName, true, pc)))
                    return false;
                // The panel still holds the page that showPage laid out for measuring, so it is
                // painted without a second layout.
                paintAt(0);
                if (!save())
                    return false;
            }
        return true;
    }

private:
    // Lays page K, counted from 1, of D out on the shared panel and returns its size in pixels.
    // The panel stays on that page, and paintAt paints whatever page was shown last. The active
    // page is put to 0 while the document and the scale change, and the size is read only after
    // RefreshLayout.
    QSize showPage(TFormulData* D, int K)
    {
        Panel.SetActivePage(0);
        Panel.SetFormulData(D);
        Panel.SetScale(Scale);
        Panel.SetActivePage(K);
        Panel.SetLeft(0);
        Panel.SetTop(0);
        Panel.RefreshLayout();
        return QSize(Panel.Width(), Panel.Height());
    }

    void sizeDocument(TFormulData* D)
    {
        for (int k = 1; k <= D->GetPageCount(); ++k) {
            const QSize s = showPage(D, k);
            MaxW = std::max(MaxW, s.width());
            TotalH += Gap + s.height();
        }
        // Spare room at the foot, the same at every scale. Two pages 1000 high at 100 % take 2 *
        // (50 + 1000) + 50 = 2150. paintPages does not add these 50 to Y, so with many documents
        // in one file they gather at the bottom.
        TotalH += 50;
    }

    // The file FileName, MaxW by TotalH, begun; it takes the file's place only in save().
    // False, after a message when the file cannot be written.
    bool open(const QString& FileName)
    {
        // A painter has to be ended before the device it paints on is destroyed, hence this order.
        if (Painter.isActive())
            Painter.end();
        Device.reset();
        File = std::make_unique<SafeFile>(FileName, FileAccess::OwnerOnly);
        if (!File->open()) {
            TellExportFileFailed(FileName, *File);
            return false;
        }
        // MaxW and TotalH must be final by now, since the size is given to the device only here.
        Device = std::make_unique<TEmfPaintDevice>(QSize(MaxW, TotalH), Resolution, EMFExportRecords());
        return Painter.begin(Device.get());
    }

    // D's pages one under another from Y on; False when stopped. Once the records can no
    // longer be kept the rest is not painted: save() tells why.
    bool paintPages(TFormulData* D, int& Y)
    {
        // A record failure ends the loop but still returns true, so that the caller goes on to
        // save(), which shows the reason. False is left for a stop by the user.
        for (int k = 1; k <= D->GetPageCount() && Device->Failure().isEmpty(); ++k) {
            if (!Step())
                return false;
            const QSize s = showPage(D, k);
            paintAt(Y);
            Y += Gap + s.height();
        }
        return true;
    }

    // The file begun by open() whole in its place; False, after a message, when it cannot be.
    bool save()
    {
        // The records are complete only once painting has ended, so this must come before WriteTo.
        Painter.end();
        if (Device->WriteTo([this](QByteArrayView Piece) { return File->write(Piece); }) && File->commit())
            return true;
        // Either side can fail: when the file has no failure of its own, the records were not all
        // kept and the device gives the reason below.
        if (File->failure() != SaveFailure::None) {
            TellExportFileFailed(File->fileName(), *File);
            return false;
        }
        File->cancel();
        Questions::message(u"Nie można zapisać pliku \""_s + File->fileName() + u"\".\n"_s + Device->Failure() + u' '
                               + File->failureText(),
                           u"UWAGA !"_s, Questions::Kind::Error);
        return false;
    }

    void paintAt(int Y)
    {
        // The saved state takes the shift back after each page, so Y is counted from the top of
        // the picture and not from the previous page.
        Painter.save();
        Painter.translate(0, Y);
        Panel.SetBuildAllFlag(true);
        Panel.Paint(Painter);
        Painter.restore();
    }

    const int Scale;
    const int Gap;
    const std::function<bool()> Step;
    int Resolution = 96;
    // Size of the next file in pixels, set by the Write methods and read by open().
    int MaxW = 0;
    int TotalH = 0;
    TFormulPanel Panel;
    std::unique_ptr<SafeFile> File;
    std::unique_ptr<TEmfPaintDevice> Device;
    // Declared after Device so that it is destroyed first: after a stop it is still active and
    // ends its painting on a device that must still exist.
    QPainter Painter;
};

}   // namespace

QString EMFNumberedFileName(const QString& FileName, bool Page, int N)
{
    // The dot is sought in the name alone, so one in a folder name is not taken for the start of
    // an extension.
    const QString name = QFileInfo(FileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    const QString base = FileName.left(FileName.size() - ext.size());
    // Page 7 of "zestaw.v2.EMF" becomes "zestaw.v2_s007.EMF". Three digits are the least, not a
    // limit: number 1000 is written in full.
    return base + (Page ? u"_s"_s : u"_d"_s) + QString::number(N).rightJustified(3, u'0') + ext;
}

// Names the files WriteEMF would make for the same arguments, in the order it makes them. Two
// documents of 2 and 3 pages give _s001 to _s005 with Where 0, and _d001 and _d002 with Where 2
// and What 2. A change to the numbering in TEmfPages has to be made here too.
QStringList EMFFileNames(const std::vector<TFormulData*>& Documents, const QString& FileName, int What, int Where)
{
    QStringList files;
    if (Where == 1 || (Where == 2 && What == 0))
        return {FileName};
    int n = 0;
    for (TFormulData* d : Documents) {
        if (Where == 2)
            files << EMFNumberedFileName(FileName, false, ++n);
        else
            for (int k = 1; k <= d->GetPageCount(); ++k)
                files << EMFNumberedFileName(FileName, true, ++n);
    }
    return files;
}

// Returns a reference, so a caller can choose where the records wait; open() reads it anew for
// each file.
TEmfRecords& EMFExportRecords()
{
    static TEmfRecords records = TEmfRecords::OnDisk;
    return records;
}

bool WriteEMF(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set, const QString& FileName,
              int Scale, int What, bool AAFont, int Where, bool UsePrinter)
{
    // Kept to the end of the function, so it spans the whole export; when it has not started,
    // nothing is written.
    const TExportRun run;
    if (!run.Started())
        return false;
    if (Parent)
        Parent->update();
    const std::vector<TFormulData*> documents = ExportDocuments(Data, Set, What);
    int pageCount = 0;
    // Step is asked once for each painted page, so this sum is what the progress counts up to.
    for (TFormulData* d : documents)
        pageCount += d->GetPageCount();
    // A file is saved only once its pages are all made: a stop or a failure leaves the
    // file being made as it was before, and the files finished before it whole.
    try {
        TExportProgress progress(Parent, u"Eksport do metapliku (EMF)"_s, pageCount);
        int page = 0;
        // The callback holds progress and page by reference, so both are declared before pages and
        // outlive it.
        TEmfPages pages(Scale, AAFont, UsePrinter, [&] { return progress.Step(++page); });
        if (Where == 1)
            return pages.WriteAllInOne(documents, FileName);
        // The visible document alone keeps the chosen name; What 1 and 2 number the files, even
        // when there is just one document.
        if (Where == 2)
            return pages.WriteEachDocument(documents, FileName, What != 0);
        return pages.WriteEachPage(documents, FileName);
    } catch (const std::exception& E) {
        Questions::message(u"Nie można zapisać pliku \""_s + FileName + u"\".\n"_s + ExceptionMessageText(E),
                           u"UWAGA !"_s, Questions::Kind::Error);
        return false;
    }
}

// --- The dialog -------------------------------------------------------------------------------

TForm_ExportEMF0::TForm_ExportEMF0(QWidget* Parent) : TExportDialog(Parent)
{
    setObjectName(u"Form_ExportEMF"_s);
    setWindowTitle(u"Eksport do metapliku (EMF)"_s);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* fileLabel = new QLabel(u"&Do pliku:"_s, this);
    MakeFileEdit(this);
    fileLabel->setBuddy(FilenameEdit);
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(FilenameEdit, 0, 1);
    grid->addWidget(FilenameButton, 0, 2);
    auto* printerLabel = new QLabel(u"&Optymalizuj na drukarkę:"_s, this);
    MakePrinterList(this);
    printerLabel->setBuddy(c_PrinterList);
    grid->addWidget(printerLabel, 1, 0);
    grid->addWidget(c_PrinterList, 1, 1, 1, 2);
    auto* scaleLabel = new QLabel(u"&Skala:"_s, this);
    l_Scale = new QComboBox(this);
    l_Scale->setObjectName(u"l_Scale"_s);
    for (int s : kScales)
        l_Scale->addItem(QString::number(s) + u" %"_s);
    scaleLabel->setBuddy(l_Scale);
    UpDown_Scale = new TUpDown(this);
    UpDown_Scale->setObjectName(u"UpDown_Scale"_s);
    // The value of the arrows is a row of the list, not a percentage, so the range ends at the
    // last row.
    UpDown_Scale->setRange(0, l_Scale->count() - 1);
    UpDown_Scale->setFixedSize(UpDown_Scale->sizeHint().width(), l_Scale->sizeHint().height());
    grid->addWidget(scaleLabel, 2, 0);
    grid->addWidget(l_Scale, 2, 1);
    grid->addWidget(UpDown_Scale, 2, 2);
    layout->addLayout(grid);
    c_AAFont = new QCheckBox(u"Wygładzaj fonty (powstanie duży plik !)"_s, this);
    c_AAFont->setObjectName(u"c_AAFont"_s);
    layout->addWidget(c_AAFont);

    auto group = [this, layout](const QString& Name, const QString& Title, const QStringList& Items,
                                QButtonGroup*& Buttons) {
        auto* box = new QGroupBox(Title, this);
        box->setObjectName(Name);
        box->setStyleSheet(u"QGroupBox { background: white; }"_s);
        auto* l = new QVBoxLayout(box);
        Buttons = new QButtonGroup(this);
        for (const QString& item : Items) {
            auto* b = new QRadioButton(item, box);
            l->addWidget(b);
            // The size is taken before the button is added, so the ids run 0, 1, 2 in list order.
            // What(), Where() and RemoveSetItem() rely on these ids.
            Buttons->addButton(b, int(Buttons->buttons().size()));
        }
        Buttons->button(0)->setChecked(true);
        layout->addWidget(box);
        return box;
    };
    rg_CoEksportowac = group(u"rg_CoEksportowac"_s, u" Co eksportować ? "_s,
                             {u"&1. Tylko widoczny dokument"_s, u"&2. Wszystkie otwarte dokumenty"_s,
                              u"&3. Jeśli to dokument należący do zestawu to cały zestaw"_s},
                             rg_Items);
    rg_To = group(u"rg_To"_s, u" Do kąd ? "_s,
                  {u"&A. Każda strona w osobnym pliku"_s, u"&B. Wszystkie strony w jednym pliku"_s,
                   u"&C. Jeden dokument w jednym pliku"_s},
                  rg_ToItems);
    layout->addLayout(MakeButtons(this));

    FillPrinterList();
    // The list and the arrows set each other. This does not go round for ever, because both
    // signals are sent only when the value really changes.
    connect(l_Scale, &QComboBox::currentIndexChanged, UpDown_Scale, &QSpinBox::setValue);
    connect(UpDown_Scale, &QSpinBox::valueChanged, l_Scale, &QComboBox::setCurrentIndex);
    SetScale(200);
    ConnectCommands(u"Eksportuj do metapliku (EMF):"_s, u"Metaplik EMF (*.EMF *.emf);;Wszystkie pliki (*)"_s,
                    u".EMF"_s, [this] { Button1Click(); });
}

void TForm_ExportEMF0::SetScale(int Percent)
{
    const int i = l_Scale->findText(QString::number(Percent) + u" %"_s);
    // A scale that is not in the list, such as 120, falls back to row 4, which is 200 %.
    l_Scale->setCurrentIndex(i >= 0 ? i : 4);
    UpDown_Scale->setValue(l_Scale->currentIndex());
}

int TForm_ExportEMF0::Scale() const
{
    const int i = l_Scale->currentIndex();
    return i >= 0 && i < int(std::size(kScales)) ? kScales[i] : 200;
}

int TForm_ExportEMF0::Where() const
{
    // With no button checked the id is -1, which becomes 0, a file for each page.
    return std::max(0, rg_ToItems->checkedId());
}

void TForm_ExportEMF0::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Asked for once the dialog stands on the screen, unless an earlier export named the file.
    QTimer::singleShot(0, this, GuardCommand([this] {
        // This runs from the event loop after showEvent has returned, so the dialog may have been
        // closed or given a name by then.
        if (isVisible() && FilenameEdit->text().isEmpty())
            OpenFileChooser();
    }));
}

void TForm_ExportEMF0::Button1Click()
{
    // After a refusal the dialog stays open with all its entries, so the user can correct the
    // name.
    if (FileNameAccepted())
        accept();
}

TForm_ExportEMF::TForm_ExportEMF(QWidget* Parent) : TForm_ExportEMF0(Parent)
{
    RemoveSetItem();
}

namespace {
// Owner of the one dialog. ExportDialogOnce fills it and registers FreeExportEMFDialog to empty
// it, because a widget must not outlive the application object.
std::unique_ptr<TForm_ExportEMF0>& DialogInstance()
{
    static std::unique_ptr<TForm_ExportEMF0> dialog;
    return dialog;
}
}   // namespace

// The factory used when the dialog is first made. Setting another one later has no effect while a
// dialog exists.
std::function<std::unique_ptr<TForm_ExportEMF0>()>& ExportEMFDialogClass()
{
    static std::function<std::unique_ptr<TForm_ExportEMF0>()> make = [] {
        return std::make_unique<TForm_ExportEMF0>();
    };
    return make;
}

TForm_ExportEMF0& ExportEMFDialog()
{
    return ExportDialogOnce(DialogInstance(), ExportEMFDialogClass(), FreeExportEMFDialog);
}

void FreeExportEMFDialog()
{
    // References got from ExportEMFDialog() are dead after this; the next call there makes a new
    // dialog and registers its release again.
    DialogInstance().reset();
}

bool ShowExportEMFDialog(QString& FileName, int& Scale, int& What, bool& AAFont, int& Where, bool& UsePrinter,
                         const QString& ProposedFileName)
{
    TForm_ExportEMF0& d = ExportEMFDialog();
    d.ProposedFileName = ProposedFileName;
    // The dialog is kept between exports, so the scale, the printer and the other choices stay as
    // last left; only the name is set anew.
    d.Propose(ProposedFileName);
    // After a cancel the caller gets an empty name, while the other arguments keep the values it
    // passed in.
    FileName.clear();
    if (d.exec() != QDialog::Accepted)
        return false;
    FileName = d.FilenameEdit->text();
    Scale = d.Scale();
    What = d.What();
    AAFont = d.c_AAFont->isChecked();
    Where = d.Where();
    UsePrinter = d.UsePrinter;
    return true;
}

bool ExportToEMF(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set,
                 const QString& ProposedFileName)
{
    QString fileName;
    int scale = 200, what = 0, where = 0;
    bool aaFont = false, usePrinter = false;
    TForm_ExportEMF0& d = ExportEMFDialog();
    // The items are read when the question is asked, so the names match what is chosen at that
    // moment and not what stood when the dialog opened.
    d.OutputFiles = [&d, Data, &Set](const QString& Name) {
        return EMFFileNames(ExportDocuments(Data, Set, d.What()), Name, d.What(), d.Where());
    };
    const bool chosen = ShowExportEMFDialog(fileName, scale, what, aaFont, where, usePrinter, ProposedFileName);
    // The callback refers to the arguments of this call, while the dialog lives on, so it must not
    // stay set.
    d.OutputFiles = nullptr;
    if (!chosen)
        return false;
    if (WriteEMF(Data, Parent, Set, fileName, scale, what, aaFont, where, usePrinter)) {
        const QStringList files = EMFFileNames(ExportDocuments(Data, Set, what), fileName, what, where);
        // Several files are shown as the first and the last, for example "raport_s001.EMF" ...
        // "raport_s005.EMF". An empty list falls back to the chosen name.
        const QString written = files.size() > 1 ? u"%1\" ... \"%2"_s.arg(files.constFirst(), files.constLast())
                                                 : files.value(0, fileName);
        Questions::message(u"Eksport do: \"%1\" został wykonany!"_s.arg(written), u"Informacja"_s,
                           Questions::Kind::Information);
    }
    // True means that the dialog was accepted, not that files were written: a stopped or failed
    // export ends here too, only without the closing message.
    return true;
}
