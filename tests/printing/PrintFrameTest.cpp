#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <memory>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UScaler.h"
#include "foundation/UApliParams.h"
#include "platform/Printers.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "printing/FormulPrint_Form.h"
#include "printing/FormulPrint_Frame.h"
#include "formview/AdderGrid_Form.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "printing/UFormulPrinterSheet.h"
#include "printing/UPrintInfo.h"
#include "printing/UPrintSettingMan.h"
#include "printing/PrinterSelect_Form.h"
#include "printing/PrinterSetup_Form.h"
#include "foundation/controls/UQORCheckedComboBox.h"
#include "../shell/WindowSteps.h"
#include <QMenuBar>
#include <QListWidget>
#include <QMap>
#include "foundation/controls/UQORToolBar.h"
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QFileInfo>
#include <QFile>
#include "docwindow/UFormulWindowController.h"
#include "../FailingDisk.h"
#include "../ScopedHook.h"
#include <QRegularExpression>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// An image printer whose next job can be made to fail when its pages are delivered.
class TTestPrinter : public TImagePrinter {
public:
    using TImagePrinter::TImagePrinter;
    bool FailDelivery = false;
    int FailJob = 0;   // only the job of this number (1 the first) fails to deliver its pages
    bool RefuseJob = false;   // the driver fails as the job begins
    bool Valid = true;
    QList<int> Duplexes, Sources, Dpis;
    std::function<void(const TTestPrinter&)> OnStart;
    std::function<void()> OnCopies;
    bool IsValid() const override { return Valid; }
    void SetCopies(int Value) override
    {
        if (OnCopies)
            OnCopies();
        TImagePrinter::SetCopies(Value);
    }
    QList<int> DuplexModes() const override { return Duplexes; }
    QList<int> PaperSources() const override { return Sources; }
    QList<int> Resolutions() const override { return Dpis; }

protected:
    bool StartJob(const QString& Title) override
    {
        if (OnStart)
            OnStart(*this);
        return !RefuseJob && TImagePrinter::StartJob(Title);
    }
    bool FinishJob() override
    {
        if (JobCount() == FailJob) {
            TImagePrinter::AbortJob();   // its pages never reach the paper
            return false;
        }
        if (FailDelivery)
            SetOutputFolder(QString(), QString());   // nothing reaches the paper
        const bool ok = TImagePrinter::FinishJob();
        return ok && !FailDelivery;
    }
};

// A PIT-37 in the print frame; every print job goes to PNG files of whole pages,
// one file a printed sheet, named after the job's printer in the order they were made.
struct PrintFrameTest : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    std::unique_ptr<TFormulWindowController> window;
    TFormulData* doc = nullptr;
    std::unique_ptr<TFrame_FormulPrint> frame;
    int made = 0;
    int failNext = 0;   // the device made as number failNext fails to deliver its pages
    int failFirstJobOf = 0;   // the device made as this number fails its first job only
    int refuseNext = 0;   // the device made as number refuseNext refuses its job
    QStringList invalid;   // printers whose driver does not answer
    // What "Druga drukarka" offers, and the last job's settings on it.
    QList<int> duplexes, sources, dpis;
    QStringList names{u"Drukarka testowa"_s, u"Druga drukarka"_s};
    int jobDuplex = -1, jobSource = -1, jobQuality = -1;
    // The memory runs out as the copies are set, or as a job begins.
    bool noMemoryForCopies = false, noMemoryForJob = false;

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        FreeApliParams();
        QDir(root.path()).mkpath(u"out"_s);
        answers->setFallback(Questions::Button::No);
        Printers::SetProvider({[this] { return names; },
                               [this](const QString& Name) -> std::unique_ptr<TPrinterDevice> {
                                   auto p = std::make_unique<TTestPrinter>(
                                       75, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                       QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
                                   p->SetName(Name);
                                   ++made;
                                   p->SetOutputFolder(root.filePath(u"out"_s), u"d%1"_s.arg(made, 3, 10, QChar(u'0')));
                                   p->FailDelivery = made == failNext;
                                   p->FailJob = made == failFirstJobOf ? 1 : 0;
                                   p->RefuseJob = made == refuseNext;
                                   p->Valid = !invalid.contains(Name);
                                   if (Name == u"Druga drukarka"_s) {
                                       p->Duplexes = duplexes;
                                       p->Sources = sources;
                                       p->Dpis = dpis;
                                   }
                                   p->OnCopies = [this] {
                                       if (noMemoryForCopies)
                                           throw std::bad_alloc();
                                   };
                                   p->OnStart = [this](const TTestPrinter& P) {
                                       if (noMemoryForJob)
                                           throw std::bad_alloc();
                                       jobDuplex = P.Duplex();
                                       jobSource = P.PaperSource();
                                       jobQuality = P.Quality();
                                   };
                                   return p;
                               }});
        window = std::make_unique<TFormulWindowController>();
        doc = window->LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, false, false, false);
        ASSERT_NE(doc, nullptr);
        doc->SetTitle(u"Zeznanie Kowalskiego"_s);
        frame = NewFrame();
    }
    void TearDown() override
    {
        frame.reset();
        window.reset();
        Printers::SetProvider({});
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }

    std::unique_ptr<TFrame_FormulPrint> NewFrame()
    {
        auto f = std::make_unique<TFrame_FormulPrint>();
        f->resize(900, 760);
        f->show();
        f->SetFormulData(doc);
        return f;
    }

    // The pages printed so far, in the order of their files.
    QStringList Printed() const
    {
        QStringList files = QDir(root.filePath(u"out"_s)).entryList({u"*.png"_s}, QDir::Files, QDir::Name);
        for (QString& f : files)
            f = root.filePath(u"out/"_s + f);
        return files;
    }
    void ClearPrinted() const
    {
        for (const QString& f : Printed())
            QFile::remove(f);
    }

    QStringList StatusLines() const { return frame->PrintInfo->Lines(); }
    bool StatusSays(const QString& Text) const
    {
        for (const QString& line : StatusLines())
            if (line.contains(Text))
                return true;
        return false;
    }
    bool Asked(const QString& Text) const
    {
        for (const auto& a : answers->asked())
            if (a.question.text.contains(Text))
                return true;
        return false;
    }

    // Mean difference of grey levels, both looked at from afar (text drawn at two
    // resolutions differs in its strokes, not in where it stands).
    static double Difference(const QImage& A, const QImage& B)
    {
        const QSize small(A.width() / 4, A.height() / 4);
        const QImage a = A.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_Grayscale8);
        const QImage b = B.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_Grayscale8);
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                sum += std::abs(int(a.pixelColor(x, y).red()) - int(b.pixelColor(x, y).red()));
        return sum / (a.width() * a.height());
    }

    QImage Preview(int SheetIndex)
    {
        frame->c_PagesList->setCurrentIndex(SheetIndex);
        frame->c_PagesListClick();
        return frame->Sheet()->grab().toImage();
    }
};

}   // namespace

TEST_F(PrintFrameTest, PreviewPagesEqualPrintedPages)
{
    doc->SetFieldValue(u"9"_s, QString(), u"Kowalski"_s);
    ASSERT_EQ(frame->Sheet()->SheetCount(), 4);
    // The window grows as the print starts: the preview takes the new size once the
    // print is over.
    frame->resize(1000, 860);
    QTest::mouseClick(frame->b_Print, Qt::LeftButton);
    const QStringList printed = Printed();
    ASSERT_EQ(printed.size(), 4);
    EXPECT_TRUE(doc->IsPrinted());
    for (int i = 0; i < 4; ++i) {
        const QImage preview = Preview(i);
        const QImage same(printed[i]);
        const QImage other(printed[(i + 1) % 4]);
        const double own = Difference(preview, same);
        const double foreign = Difference(preview, other);
        EXPECT_LT(own, 8.0) << "sheet " << i + 1;
        EXPECT_LT(own * 3, foreign) << "sheet " << i + 1 << ": " << own << " against " << foreign;
    }
}

TEST_F(PrintFrameTest, ProfileSavedAndReloadedGivesTheSameOutput)
{
    // A first start knows no profile: the simplified view.
    EXPECT_TRUE(frame->IsSimpleView());
    EXPECT_EQ(frame->c_ProfileList->count(), 0);
    frame->SetSimpleView(false);
    frame->c_Pages->setEditText(u"[1,2],[3,4]"_s);
    frame->b_PagesApply->click();
    QTest::mouseClick(frame->b_Landscape, Qt::LeftButton);
    frame->c_PagesList->setCurrentIndex(1);
    frame->c_PagesListClick();
    frame->e_Scale->setValue(70);
    frame->e_Copies->setValue(2);
    QTest::mouseClick(frame->b_Print, Qt::LeftButton);
    const QStringList first = Printed();
    ASSERT_EQ(first.size(), 2);
    // The print stored the settings under a profile of the default name, made the chosen one.
    TPrintSettingMan& man = *frame->Manager();
    EXPECT_EQ(man.ProfileName, u"Bez nazwy"_s);
    EXPECT_EQ(ApliParams()->ReadSectionValue(u"PrintProfiles"_s, u"Select"_s).toString(), man.ProfileId);
    TStringList stored;
    stored.SetCommaText(
        ApliParams()->ReadSectionValue(u"PrintProfiles\\"_s + man.ProfileId + u"\\Drukarka testowa"_s, u"PIT37_12"_s)
            .toString());
    EXPECT_EQ(stored.Values(u"P"_s), u"[1,2],[3,4]"_s);
    EXPECT_EQ(stored.Values(u"O"_s), u"1"_s);
    EXPECT_EQ(stored.Values(u"CC"_s), u"2"_s);
    EXPECT_EQ(stored.Values(u"C"_s), u"2"_s);
    TStringList sheet2;
    sheet2.SetCommaText(stored.Values(u"P2"_s));
    EXPECT_EQ(sheet2.Values(u"S"_s), u"70.00000"_s);
    EXPECT_EQ(sheet2.Values(u"SH"_s), u"100.00000"_s);
    TStringList page3;
    page3.SetCommaText(sheet2.Values(u"P1"_s));
    EXPECT_EQ(page3.Values(u"N"_s), u"3"_s);
    EXPECT_EQ(page3.Values(u"A"_s), u"0.00"_s);
    QList<QImage> firstImages;
    for (const QString& f : first)
        firstImages << QImage(f);
    EXPECT_GT(firstImages[0].width(), firstImages[0].height());   // landscape
    ClearPrinted();

    frame.reset();
    FreeApliParams();   // read back from the store
    frame = NewFrame();
    EXPECT_EQ(frame->c_Pages->currentText(), u"[1,2],[3,4]"_s);
    EXPECT_EQ(frame->GetOrientation(), 1);
    EXPECT_EQ(frame->GetCopies(), 2);
    EXPECT_DOUBLE_EQ(frame->Sheet()->GetSheetScale(2), 70);
    QTest::mouseClick(frame->b_Print, Qt::LeftButton);
    const QStringList second = Printed();
    ASSERT_EQ(second.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(QImage(second[i]), firstImages[i]) << "sheet " << i + 1;
}

TEST_F(PrintFrameTest, FailingJobShowsItsErrorAndTheNextJobPrints)
{
    failNext = made + 1;   // the first job's printer
    // While the first job prints, the user asks for a second one.
    QTimer::singleShot(0, frame.get(), [this] { frame->b_PrintClick(); });
    frame->b_PrintClick();
    EXPECT_TRUE(Asked(u"Nie udało się zakończyć wydruku"_s));
    EXPECT_TRUE(StatusSays(u"Nie udało się zakończyć wydruku"_s));
    EXPECT_EQ(frame->QueueCount(), 0);
    EXPECT_EQ(Printed().size(), 4);   // the second job's pages
    EXPECT_TRUE(doc->IsPrinted());
    EXPECT_TRUE(StatusSays(u"Koniec tworzenia wydruku."_s));

    // A later request runs at once: nothing is left behind in the queue.
    ClearPrinted();
    frame->b_PrintClick();
    EXPECT_EQ(Printed().size(), 4);
}

namespace {
QByteArray FileBytes(const QString& Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qsizetype PdfPages(const QByteArray& Pdf)
{
    static const QRegularExpression page(u"/Type\\s*/Page\\b(?!s)"_s);
    return QString::fromLatin1(Pdf).count(page);
}
}   // namespace

// The printer offered without a system printer, with a sheet that waits: the print is one
// file, made whole or not at all.
TEST_F(PrintFrameTest, APrintToAPdfFileWithAWaitKeepsEveryPageOrTheEarlierFile)
{
    Printers::SetProvider(Printers::WithFilePrinter({[] { return QStringList{}; }, {}}));
    frame = NewFrame();
    ASSERT_NE(dynamic_cast<TFilePrinter*>(&Printers::Current()), nullptr);
    QString target;
    const ScopedHook fileQuery(TFrame_FormulPrint::PrintFileQuery(), [&](QWidget*, const QString&) { return target; });
    frame->SetSimpleView(false);
    frame->c_Pages->setEditText(u"1,S 2,3,4"_s);
    frame->b_PagesApply->click();
    ASSERT_EQ(frame->Sheet()->SheetCount(), 4);
    QStringList asked;   // by the last print
    const auto print = [&](Questions::Button AtTheWait) {
        const size_t before = answers->asked().size();
        answers->enqueue(AtTheWait);
        frame->b_PrintClick();
        asked.clear();
        for (size_t i = before; i < answers->asked().size(); ++i)
            asked << answers->asked()[i].question.text;
        EXPECT_EQ(asked.value(0), u"Oczekiwanie przed drukowaniem stron(y) 2  (lp.2) - naciśnij OK"_s);
    };

    // OK: all four pages in the one file, which is the owner's alone.
    target = root.filePath(u"zeznanie.pdf"_s);
    const mode_t umaskWas = ::umask(022);
    print(Questions::Button::Ok);
    ::umask(umaskWas);
    EXPECT_EQ(asked.size(), 1);
    const QByteArray whole = FileBytes(target);
    EXPECT_TRUE(whole.startsWith("%PDF-"));
    EXPECT_EQ(PdfPages(whole), 4);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(StatusSays(u"Koniec tworzenia wydruku."_s));
    EXPECT_TRUE(doc->IsPrinted());

    // Anuluj at the wait: the file printed before stays as it was, and the status says so.
    print(Questions::Button::Cancel);
    EXPECT_EQ(FileBytes(target), whole);
    EXPECT_TRUE(StatusSays(u"<b>Tworzenie wydruku zostało przerwane !</b>"_s));
    EXPECT_TRUE(StatusSays(target + u": Poprzednia zawartość pliku została zachowana."_s));
    const QString fresh = root.filePath(u"nowy.pdf"_s);
    target = fresh;
    print(Questions::Button::Cancel);
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_TRUE(StatusSays(fresh + u": Plik nie został zapisany."_s));

    // A full disk: the earlier file whole, the failure told, the document not printed again.
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here: the full disk is not tried";
    target = disk.filePath(u"zeznanie.pdf"_s);
    ASSERT_TRUE(QFile::copy(root.filePath(u"zeznanie.pdf"_s), target));
    ASSERT_TRUE(disk.fill());
    doc->SetPrinted(false);
    print(Questions::Button::Ok);
    EXPECT_EQ(FileBytes(target), whole);
    EXPECT_EQ(asked.value(1), u"Nie udało się zapisać wydruku do pliku \""_s + target
                                  + u"\".\nNa dysku zabrakło miejsca. Poprzednia zawartość pliku została zachowana."_s);
    EXPECT_FALSE(StatusSays(u"Koniec tworzenia wydruku."_s));
    EXPECT_FALSE(doc->IsPrinted());
}

// A sheet that waits splits the print into printer jobs: the first one failing is told, stops
// the print and leaves the document not printed.
TEST_F(PrintFrameTest, AFailedPartOfAPrintSplitByAWaitIsTold)
{
    frame->SetSimpleView(false);
    frame->c_Pages->setEditText(u"1,S 2,3,4"_s);
    frame->b_PagesApply->click();
    ASSERT_EQ(frame->Sheet()->SheetCount(), 4);
    failFirstJobOf = made + 1;   // the job's printer
    answers->enqueue(Questions::Button::Ok);   // at the wait, were it reached
    frame->b_PrintClick();
    EXPECT_TRUE(Asked(u"Nie udało się zakończyć wydruku na drukarce \"Drukarka testowa\"."_s));
    EXPECT_TRUE(StatusSays(u"Nie udało się zakończyć wydruku"_s));
    EXPECT_FALSE(Asked(u"Oczekiwanie przed drukowaniem"_s));
    EXPECT_FALSE(StatusSays(u"Koniec tworzenia wydruku."_s));
    EXPECT_TRUE(Printed().isEmpty());
    EXPECT_FALSE(doc->IsPrinted());
}

TEST_F(PrintFrameTest, FailedJobAloneLeavesTheDocumentUnprinted)
{
    failNext = made + 1;
    frame->b_PrintClick();
    EXPECT_TRUE(Asked(u"Nie udało się zakończyć wydruku"_s));
    EXPECT_FALSE(doc->IsPrinted());
    EXPECT_FALSE(frame->Printing());
    EXPECT_EQ(frame->PrintInfo->ShowCount(), 0);
}

TEST_F(PrintFrameTest, AbortedJobLeavesThePrintDatesUntouched)
{
    doc->SetFirstPrintDate(39400.25);
    const bool changed = doc->Changed();
    QTimer::singleShot(0, frame.get(), [this] {
        ASSERT_NE(frame->PrintInfo->Form(), nullptr);
        QTest::mouseClick(frame->PrintInfo->Form()->BtnStop, Qt::LeftButton);
    });
    frame->b_PrintClick();
    EXPECT_TRUE(StatusSays(u"<b>Tworzenie wydruku zostało przerwane !</b>"_s));
    EXPECT_FALSE(StatusSays(u"Koniec tworzenia wydruku."_s));
    EXPECT_TRUE(Printed().isEmpty());
    EXPECT_DOUBLE_EQ(doc->FirstPrintDate(), 39400.25);
    EXPECT_DOUBLE_EQ(doc->LastPrintDate(), 0);
    EXPECT_EQ(doc->Changed(), changed);

    // The next request is not broken off by the one before.
    frame->b_PrintClick();
    EXPECT_EQ(Printed().size(), 4);
    EXPECT_GT(doc->LastPrintDate(), 0);
}

TEST_F(PrintFrameTest, StopWithJobsWaitingAsksWhetherToDropThem)
{
    // Yes drops the waiting job too; No breaks off the running one and prints the next.
    for (const bool dropWaiting : {true, false}) {
        SCOPED_TRACE(dropWaiting);
        ClearPrinted();
        answers->enqueue(dropWaiting ? Questions::Button::Yes : Questions::Button::No);
        QTimer::singleShot(0, frame.get(), [this] {
            frame->b_PrintClick();   // a second job waits
            QTest::mouseClick(frame->PrintInfo->Form()->BtnStop, Qt::LeftButton);
        });
        frame->b_PrintClick();
        EXPECT_TRUE(Asked(u"Czy anulować także wszystkie oczekujące wydruki ?"_s));
        EXPECT_TRUE(StatusSays(u"<b>Tworzenie wydruku zostało przerwane !</b>"_s));
        EXPECT_EQ(Printed().size(), dropWaiting ? 0 : 4);
        EXPECT_EQ(frame->QueueCount(), 0);
    }
}

TEST_F(PrintFrameTest, ProgressIsShownWhileTheSetPrints)
{
    frame->c_Pages->setEditText(u"[1,2],3,4"_s);
    frame->b_PagesApply->click();
    bool shown = false;
    QStringList during;
    QTimer::singleShot(0, frame.get(), [&] {
        shown = frame->PrintInfo->Form() && frame->PrintInfo->Form()->isVisible();
        during = frame->PrintInfo->Lines();
    });
    frame->b_PrintClick();
    EXPECT_TRUE(shown);
    ASSERT_FALSE(during.isEmpty());
    EXPECT_TRUE(during.first().contains(u"Rozpoczęcie tworzenia wydruku:</b> &quot;Zeznanie Kowalskiego&quot; Strony od: 1 do 3"_s))
        << during.first().toStdString();
    EXPECT_TRUE(StatusSays(u"Tworzenie stron(y) 1,2 - rysowanie podstrony 2"_s));
    EXPECT_TRUE(StatusSays(u"Tworzenie stron(y) 4"_s));
    EXPECT_TRUE(StatusLines().last().contains(u"Koniec tworzenia wydruku."_s));
    EXPECT_FALSE(frame->PrintInfo->Form()->isVisible());
    EXPECT_EQ(Printed().size(), 3);
}

TEST_F(PrintFrameTest, PrintRangeAndTheJobTitle)
{
    frame->SetFirstSheet(2);
    frame->SetLastSheet(3);
    frame->b_PrintClick();
    EXPECT_EQ(Printed().size(), 2);
    EXPECT_TRUE(StatusSays(u"&quot;Zeznanie Kowalskiego&quot; Strony od: 2 do 3"_s));
    // "from" beyond "to" moves "to" along.
    frame->SetLastSheet(1);
    EXPECT_EQ(frame->FirstSheet(), 1);
    frame->SetFirstSheet(4);
    EXPECT_EQ(frame->LastSheet(), 4);
}

TEST_F(PrintFrameTest, AnotherPrinterAsksAboutUnsavedSettingsFirst)
{
    frame->StoreSettings();
    frame->e_Copies->setValue(3);
    answers->enqueue(Questions::Button::Cancel);
    frame->c_PrinterList->setCurrentIndex(1);
    frame->c_PrinterListClick();
    EXPECT_TRUE(Asked(u"Czy zapisać w profilu \"Bez nazwy\" zmienione ustawienia wydruku ?"_s));
    EXPECT_EQ(Printers::Index(), 0);
    EXPECT_EQ(frame->c_PrinterList->currentIndex(), 0);

    answers->enqueue(Questions::Button::Yes);
    frame->c_PrinterList->setCurrentIndex(1);
    frame->c_PrinterListClick();
    EXPECT_EQ(Printers::Current().Name(), u"Druga drukarka"_s);
    EXPECT_EQ(frame->Manager()->PrinterName, u"Druga drukarka"_s);
    // What was answered Yes to went into the profile under the first printer.
    TStringList stored;
    stored.SetCommaText(ApliParams()
                            ->ReadSectionValue(u"PrintProfiles\\"_s + frame->Manager()->ProfileId
                                                   + u"\\Drukarka testowa"_s,
                                               u"PIT37_12"_s)
                            .toString());
    EXPECT_EQ(stored.Values(u"CC"_s), u"3"_s);
}

TEST(PrintProfileNames, SecondAndThirdOfANameAreNumbered)
{
    QTemporaryDir root;
    SettingsStore::setRootFolder(root.filePath(u"reg"_s));
    FreeApliParams();
    TPrintSettingMan man;
    man.CreateProfile(u"Biuro"_s);
    man.CreateProfile(u"Biuro"_s);
    EXPECT_EQ(man.ProfileName, u"Biuro(1)"_s);
    man.CreateProfile(u"Biuro"_s);
    EXPECT_EQ(man.ProfileName, u"Biuro(2)"_s);
    EXPECT_EQ(PrinterKeyName(u"\\\\serwer\\hp"_s), u"//serwer/hp"_s);
    FreeApliParams();
    SettingsStore::setRootFolder({});
}

namespace {
// The document window's "Drukuj" with the print window of the program.
struct PrintWindowTest : PrintFrameTest {
    QPointer<TForm_FormWindow> form;
    TFormulData* shown = nullptr;
    // The print window puts in its own; the program's are back after each test.
    ScopedHook<TPrintWindowHooks> printHooks{PrintWindowHook()};
    ScopedHook<TAdderPrintProc> adderPrint{AdderPrintProc()};

    void SetUp() override
    {
        PrintFrameTest::SetUp();
        frame.reset();
        RegisterPrintWindow();
        form = new TForm_FormWindow;
        form->resize(900, 700);
        form->show();
        shown = form->Frame().Controller().LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, true, true, true);
        ASSERT_NE(shown, nullptr);
        shown->SetTitle(u"Zeznanie Nowaka"_s);
        form->Frame().ShowDocument(shown);
        ASSERT_EQ(form->Frame().ActiveDocument(), shown);
    }
    void TearDown() override
    {
        for (TForm_FormulPrint* w : PrintWindows())
            delete w;
        delete form.data();
        PrintFrameTest::TearDown();
    }
    TForm_FormulPrint* Window() const { return FormulPrintWindow(); }
};
}   // namespace

TEST_F(PrintWindowTest, PrintCommandShowsThePreviewAndItsPrintButtonPrints)
{
    EXPECT_TRUE(bool(AdderPrintProc()));
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(Window()->GetFormulData(), shown);
    EXPECT_TRUE(Window()->windowTitle().startsWith(u"Wydruk: "_s)) << Window()->windowTitle().toStdString();
    EXPECT_EQ(Window()->FormulPrint->Sheet()->SheetCount(), 4);

    QPushButton* print = Window()->FormulPrint->b_Print2;
    Window()->FormulPrint->SetSimpleView(true);
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_FALSE(Window()->isVisible());
    EXPECT_EQ(Printed().size(), 4);
    EXPECT_TRUE(shown->IsPrinted());

    // The same window serves the next print; a document closed in its window leaves it.
    form->Frame().Command(u"menu_Print"_s)->trigger();
    EXPECT_TRUE(Window()->isVisible());
    form->Frame().CloseDocument(shown, false);
    EXPECT_EQ(Window()->GetFormulData(), nullptr);
    EXPECT_FALSE(Window()->isVisible());
}

// Ctrl+P prints as the button does: an error it meets ends that print alone and is told in
// the "UWAGA !" box, an error of memory in Polish, wherever it comes.
TEST_F(PrintWindowTest, CtrlPRunsAsTheButtonAndTellsAnErrorOfMemoryInPolish)
{
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_NE(Window(), nullptr);
    Window()->FormulPrint->SetSimpleView(true);
    for (bool* noMemory : {&noMemoryForCopies, &noMemoryForJob}) {
        SCOPED_TRACE(noMemory == &noMemoryForCopies ? "copies" : "job");
        const size_t askedBefore = answers->asked().size();
        *noMemory = true;
        QTest::keyClick(Window(), Qt::Key_P, Qt::ControlModifier);
        *noMemory = false;
        ASSERT_EQ(answers->asked().size(), askedBefore + 1);
        EXPECT_EQ(answers->asked().back().question.text, u"Za mało pamięci, aby wykonać tę operację."_s);
        EXPECT_EQ(answers->asked().back().question.caption, u"UWAGA !"_s);
        EXPECT_EQ(Printed().size(), 0);
        EXPECT_FALSE(shown->IsPrinted());
    }
    QTest::keyClick(Window(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Printed().size(), 4);
}

TEST_F(PrintWindowTest, DocumentClosedWhilePrintingIsPrintedToTheEnd)
{
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_NE(Window(), nullptr);
    TFrame_FormulPrint* printFrame = Window()->FormulPrint;
    QTimer::singleShot(0, form.data(), [this] { form->Frame().CloseDocument(shown, false); });
    printFrame->b_PrintClick();
    EXPECT_EQ(Printed().size(), 4);
    EXPECT_EQ(form->Frame().Controller().DocumentCount(), 0);
    EXPECT_EQ(printFrame->GetFormulData(), nullptr);   // freed once printed
    EXPECT_FALSE(printFrame->OwnsDocument());
}

TEST_F(PrintWindowTest, WithoutAPrinterThePreviewStaysAndSaysWhy)
{
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_NE(Window(), nullptr);
    Printers::SetProvider({[] { return QStringList{}; },
                           [](const QString&) -> std::unique_ptr<TPrinterDevice> { return nullptr; }});
    ASSERT_EQ(Printers::Index(), -1);

    Window()->FormulPrint->SetSimpleView(true);
    QTest::mouseClick(Window()->FormulPrint->b_Print2, Qt::LeftButton);
    EXPECT_TRUE(Asked(u"Nie ma drukarki, na której można drukować."_s));
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_FALSE(shown->IsPrinted());

    // "Parametry" has nothing to set up and says so.
    QTest::mouseClick(Window()->FormulPrint->findChild<QToolButton*>(u"b_PrinterParam2"_s), Qt::LeftButton);
    EXPECT_TRUE(Asked(u"Nie ma drukarki, której parametry można ustawić."_s));
    EXPECT_TRUE(Window()->isVisible());
}

namespace {
// A menu of the print window's menu bar and an item in it (or in its submenu), with the mouse.
bool ClickMenu(TFrame_FormulPrint* Frame, const QString& Menu, const QString& SubMenu, const QString& Item)
{
    QMenuBar* bar = Frame->MainMenu;
    auto* menu = Frame->findChild<QMenu*>(Menu);
    QAction* item = Frame->MenuItem(Item);
    if (!bar || !menu || !item || !bar->isVisible())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }))
        return false;
    QMenu* holder = menu;
    if (!SubMenu.isEmpty()) {
        holder = Frame->findChild<QMenu*>(SubMenu);
        if (!holder)
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(holder->menuAction()).center());
        if (!QTest::qWaitFor([&] { return holder->isVisible(); }))
            return false;
    }
    if (!item->isEnabled())
        return false;
    QTest::mouseClick(holder, Qt::LeftButton, {}, holder->actionGeometry(item).center());
    const bool r = QTest::qWaitFor([&] { return !menu->isVisible(); });
    return r;
}

// Angles of every page of the set.
QList<int> Angles(TFrame_FormulPrint* Frame)
{
    QList<int> list;
    TPagesList& pages = Frame->Sheet()->GetPagesList();
    for (int i = 0; i < pages.Count(); ++i)
        list << int(std::lround(pages.GetPage(i)->Angle));
    return list;
}
}   // namespace

TEST_F(PrintWindowTest, TheMenuReachesTheLayoutToolsWithTheCaptionsGiven)
{
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_NE(Window(), nullptr);
    TFrame_FormulPrint* f = Window()->FormulPrint;
    f->SetSimpleView(false);
    const QList<std::pair<QString, QString>> captions{
        {u"m_Print"_s, u"Drukuj"_s},
        {u"m_PrinterParam"_s, u"Parametry drukarki"_s},
        {u"m_IndividualPrinterParam"_s, u"Ustawienia drukarki tylko dla formularza"_s},
        {u"m_WHToMarg"_s, u"Dopasuj do marginesów"_s},
        {u"m_LeftToRight"_s, u"Ułóż od lewej do prawej i od góry do dołu"_s},
        {u"m_PageAngle270"_s, u"Strona - 270'"_s},
        {u"m_AllPagesAngle"_s, u"Stosuj kąt obrotu dla wszystkich stron"_s},
        {u"m_Easy"_s, u"Uproszczony"_s},
        {u"m_SizeToWindow"_s, u"Dopasowuj do szerokości lub wysokości"_s}};
    for (const auto& [name, caption] : captions) {
        ASSERT_NE(f->MenuItem(name), nullptr) << name.toStdString();
        EXPECT_EQ(f->MenuItem(name)->text(), caption);
    }
    EXPECT_EQ(f->MenuItem(u"m_Print"_s)->shortcut(), QKeySequence(u"Ctrl+P"_s));

    // Every page turned from the menu: the angle for all pages first, then the angle.
    ASSERT_TRUE(ClickMenu(f, u"m_Prints"_s, u"m_Rotate"_s, u"m_AllPagesAngle"_s));
    EXPECT_TRUE(f->b_AllPagesAngle->isChecked());
    ASSERT_TRUE(ClickMenu(f, u"m_Prints"_s, u"m_Rotate"_s, u"m_PageAngle90"_s));
    EXPECT_EQ(Angles(f), QList<int>(4, 90));
    EXPECT_TRUE(f->MenuItem(u"m_AllPagesAngle"_s)->isChecked());

    // A fit for all pages switched on in the menu shows on the tool bar's button, and back.
    ASSERT_TRUE(ClickMenu(f, u"m_Prints"_s, u"m_Adjust"_s, u"m_AdjAllPages"_s));
    EXPECT_TRUE(f->b_AdjAllPages->isChecked());
    QTest::mouseClick(f->b_AdjAllPages, Qt::LeftButton);
    EXPECT_FALSE(f->MenuItem(u"m_AdjAllPages"_s)->isChecked());

    // "Ilość kopii" shows its tool bar in a window of its own.
    auto* copies = f->findChild<QToolBar*>(u"tb_Copies"_s);
    ASSERT_TRUE(ClickMenu(f, u"m_Prints"_s, QString(), u"m_Copies"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return copies->isVisible() && copies->window() != Window(); }));

    // "Uproszczony" switches the view.
    ASSERT_TRUE(ClickMenu(f, u"m_View"_s, QString(), u"m_Easy"_s));
    EXPECT_TRUE(f->IsSimpleView());
}

TEST_F(PrintWindowTest, ThePreviewFitsAndTheLayoutAndPlaceAreKeptForTheNextRun)
{
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_NE(Window(), nullptr);
    TFrame_FormulPrint* f = Window()->FormulPrint;
    f->SetSimpleView(false);
    EXPECT_EQ(f->AdjustViewType(), 3);
    const QSize view = f->ScrollSheet->contentsRect().size();
    const int bar = f->ScrollSheet->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, f->ScrollSheet);
    auto sheet = [f] { return f->Sheet()->size(); };

    // To the window: all of the sheet in sight.
    EXPECT_LE(sheet().width(), view.width());
    EXPECT_LE(sheet().height(), view.height());
    EXPECT_TRUE(sheet().width() == view.width() || sheet().height() == view.height());
    // To the width: as wide as the view less the scroll bar, taller than the view.
    QTest::mouseClick(f->b_ToWidth, Qt::LeftButton);
    EXPECT_EQ(f->AdjustViewType(), 1);
    EXPECT_TRUE(f->MenuItem(u"m_ToWidth"_s)->isChecked());
    EXPECT_EQ(sheet().width(), view.width() - bar);
    EXPECT_GT(sheet().height(), view.height());
    EXPECT_TRUE(QTest::qWaitFor([f] { return f->ScrollSheet->verticalScrollBar()->maximum() > 0; }));
    // To the height, chosen in the menu.
    ASSERT_TRUE(ClickMenu(f, u"m_View"_s, QString(), u"m_ToHeight"_s));
    EXPECT_EQ(f->AdjustViewType(), 2);
    EXPECT_TRUE(f->b_ToHeight->isChecked());
    EXPECT_FALSE(f->b_ToWidth->isChecked());
    EXPECT_EQ(sheet().height(), view.height());

    // The place, the fit and a hidden tool bar stay for the next run.
    f->findChild<QToolBar*>(u"tb_Layers"_s)->hide();
    QMap<QString, QPoint> places;
    for (QWidget* band : f->ControlBar->Bands())
        if (!band->isHidden())
            places[band->objectName()] = band->pos();
    // A place the window fits at: one that does not is fitted inside the screen.
    Window()->resize(Window()->screen()->availableGeometry().size() / 2);
    Window()->move(130, 90);
    const QPoint place = Window()->pos();
    Window()->close();
    ASSERT_FALSE(Window()->isVisible());
    for (TForm_FormulPrint* w : PrintWindows())
        delete w;
    FreeApliParams();
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_NE(Window(), nullptr);
    f = Window()->FormulPrint;
    EXPECT_EQ(f->AdjustViewType(), 2);
    EXPECT_TRUE(f->MenuItem(u"m_ToHeight"_s)->isChecked());
    EXPECT_TRUE(f->findChild<QToolBar*>(u"tb_Layers"_s)->isHidden());
    EXPECT_EQ(Window()->pos(), place);
    for (QWidget* band : f->ControlBar->Bands()) {
        if (!band->isHidden()) {
            EXPECT_EQ(band->pos(), places.value(band->objectName())) << band->objectName().toStdString();
        }
    }
}

TEST_F(PrintWindowTest, TheSimplifiedViewChoosesLayersAndPlacesThePage)
{
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_NE(Window(), nullptr);
    TFrame_FormulPrint* f = Window()->FormulPrint;
    f->SetSimpleView(true);
    ASSERT_GT(f->c_Layers2->Items().Count(), 1);
    EXPECT_EQ(f->c_Layers2->Items().Count(), f->c_Layers->Items().Count());
    // The first layer unticked in the drop-down list with the keyboard.
    QTest::mouseClick(f->c_Layers2->Button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->c_Layers2->DropDownWindow()->isVisible(); }));
    QListWidget* list = f->c_Layers2->CheckList();
    list->setCurrentRow(0);
    QTest::keyClick(list->viewport(), Qt::Key_Space);
    ASSERT_FALSE(f->c_Layers2->GetChecked(0));
    EXPECT_FALSE(f->c_Layers->GetChecked(0));
    EXPECT_EQ(f->Manager()->LayersText, f->GetLayers2Text());
    EXPECT_FALSE(f->Manager()->LayersText.isEmpty());

    // X and Y of the page shown, typed in the simplified view.
    ASSERT_TRUE(f->e_PageLeft2->isEnabled());
    const int page = f->Sheet()->GetSelectedPage();
    ASSERT_GT(page, 0);
    f->e_PageLeft2->setFocus();
    f->e_PageLeft2->selectAll();
    QTest::keyClicks(f->e_PageLeft2, u"12"_s + f->e_PageLeft2->locale().decimalPoint() + u"5"_s);
    QTest::keyClick(f->e_PageLeft2, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(f->e_PageLeft->value(), 12.5);
    EXPECT_EQ(f->Sheet()->GetPagesList().FindPage(page)->X, 125);
}

TEST_F(PrintWindowTest, WithNoSystemPrinterDrukujWritesAPdfFile)
{
    Printers::SetProvider(Printers::WithFilePrinter({[] { return QStringList{}; }, {}}));
    const QString documents = root.filePath(u"Dokumenty"_s);
    SetDocumentsDir(documents);
    const struct TDocumentsBack {
        ~TDocumentsBack() { SetDocumentsDir({}); }
    } documentsBack;
    QString asked;
    const QString file = root.filePath(u"zeznanie.pdf"_s);
    const ScopedHook fileQuery(TFrame_FormulPrint::PrintFileQuery(), [&](QWidget*, const QString& Proposed) {
        asked = Proposed;
        return file;
    });
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_NE(Window(), nullptr);
    TFrame_FormulPrint* f = Window()->FormulPrint;
    EXPECT_EQ(f->c_PrinterList2->count(), 1);
    EXPECT_EQ(f->c_PrinterList2->currentText(), Printers::FilePrinterName());
    f->SetSimpleView(true);
    // No file named: nothing printed, and the preview is back.
    TFrame_FormulPrint::PrintFileQuery() = [](QWidget*, const QString&) { return QString(); };
    QTest::mouseClick(f->b_Print2, Qt::LeftButton);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_FALSE(shown->IsPrinted());
    TFrame_FormulPrint::PrintFileQuery() = [&](QWidget*, const QString& Proposed) {
        asked = Proposed;
        return file;
    };
    QTest::mouseClick(f->b_Print2, Qt::LeftButton);
    EXPECT_FALSE(Window()->isVisible());
    // The chooser starts where a save of the set does: the documents folder, the set's name.
    EXPECT_EQ(asked, QDir(documents).filePath(u"Zeznanie Nowaka.pdf"_s));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
    EXPECT_GT(pdf.size(), 10000);
    EXPECT_TRUE(shown->IsPrinted());

    form->Frame().SetDataFileName(root.filePath(u"Nowak 2007.pit"_s));
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_TRUE(Window()->isVisible());
    QTest::mouseClick(Window()->FormulPrint->b_Print2, Qt::LeftButton);
    EXPECT_EQ(asked, QDir(documents).filePath(u"Nowak 2007.pdf"_s));
}

TEST_F(PrintWindowTest, PrinterParametersOfferWhatThePrinterHas)
{
    duplexes = {0, 2, 3};
    sources = {0, 1, 3};
    dpis = {300, 600};
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_NE(Window(), nullptr);
    TFrame_FormulPrint* f = Window()->FormulPrint;
    f->SetSimpleView(false);
    struct TCase {
        int printer;
        bool offers;
    };
    for (const TCase& c : {TCase{0, false}, TCase{1, true}}) {
        SCOPED_TRACE(c.printer);
        f->c_PrinterList->setCurrentIndex(c.printer);
        f->c_PrinterListClick();
        f->SetSimpleView(false);   // a printer without stored settings opens the simplified view
        bool seen = false;
        whenModal<TPrinterSetupDialog>([&](TPrinterSetupDialog* D) {
            seen = true;
            EXPECT_EQ(D->c_Duplex != nullptr, c.offers);
            EXPECT_EQ(D->c_Source != nullptr, c.offers);
            EXPECT_EQ(D->c_Quality != nullptr, c.offers);
            if (c.offers) {
                EXPECT_EQ(D->c_Duplex->count(), 3);
                D->c_Duplex->setCurrentIndex(D->c_Duplex->findText(u"Dwustronnie, wzdłuż dłuższej krawędzi"_s));
                D->c_Source->setCurrentIndex(D->c_Source->findText(u"Podawanie ręczne"_s));
                D->c_Quality->setCurrentIndex(D->c_Quality->findText(u"600 dpi"_s));
            }
            QTest::mouseClick(D->findChild<QPushButton*>(u"OKBtn"_s), Qt::LeftButton);
        });
        ASSERT_TRUE(ClickMenu(f, u"m_Prints"_s, QString(), u"m_PrinterParam"_s));
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }));
    }
    EXPECT_EQ(Printers::Current().Duplex(), 2);
    EXPECT_EQ(Printers::Current().PaperSource(), 3);
    EXPECT_EQ(Printers::Current().Quality(), 600);
    // The job prints with them.
    f->b_PrintClick();
    EXPECT_EQ(jobDuplex, 2);
    EXPECT_EQ(jobSource, 3);
    EXPECT_EQ(jobQuality, 600);
    EXPECT_EQ(Printed().size(), 4);
}

TEST_F(PrintFrameTest, AJobPrintsOnItsOwnPrinterAndMeasuresOnAnother)
{
    const int before = made;
    frame->b_PrintClick();
    EXPECT_EQ(made - before, 2);   // the print printer and the measuring one
    // Only the print printer's pages reach the paper.
    const QStringList printed = Printed();
    ASSERT_EQ(printed.size(), 4);
    const QString first = QFileInfo(printed.first()).fileName().left(4);
    for (const QString& p : printed)
        EXPECT_TRUE(QFileInfo(p).fileName().startsWith(first)) << p.toStdString();
}

TEST_F(PrintFrameTest, ANewPrinterJoinsTheListAndTheChosenOneStays)
{
    frame->c_PrinterList->setCurrentIndex(1);
    frame->c_PrinterListClick();
    ASSERT_EQ(Printers::Current().Name(), u"Druga drukarka"_s);
    names.insert(0, u"Nowa drukarka"_s);
    EXPECT_TRUE(QTest::qWaitFor([this] { return frame->c_PrinterList->count() == 3; }));
    EXPECT_EQ(frame->c_PrinterList->currentText(), u"Druga drukarka"_s);
    EXPECT_EQ(frame->c_PrinterList2->currentText(), u"Druga drukarka"_s);
    EXPECT_EQ(Printers::Current().Name(), u"Druga drukarka"_s);
}

TEST_F(PrintFrameTest, AnInactivePrinterIsReplacedByOneTheUserChooses)
{
    invalid << u"Druga drukarka"_s;
    whenModal<TPrinterSelectDialog>([](TPrinterSelectDialog* D) {
        D->c_PrinterList->setCurrentIndex(0);
        QTest::mouseClick(D->OKBtn, Qt::LeftButton);
    });
    frame->c_PrinterList->setCurrentIndex(1);
    frame->c_PrinterListClick();
    EXPECT_TRUE(Asked(u"Wybrana drukarka jest nieaktywna !\nWybierz inną drukarkę."_s));
    EXPECT_EQ(Printers::Current().Name(), u"Drukarka testowa"_s);
    EXPECT_EQ(frame->c_PrinterList->currentText(), u"Drukarka testowa"_s);
}

TEST_F(PrintFrameTest, ADriverFailingAtTheStartIsTriedAgainOrGivenUp)
{
    // Taking the same printer again tries it once more; Cancel gives the job up.
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry);
        ClearPrinted();
        refuseNext = made + 1;
        whenModal<TPrinterSelectDialog>([retry](TPrinterSelectDialog* D) {
            EXPECT_EQ(D->c_PrinterList->currentText(), u"Drukarka testowa"_s);
            QTest::mouseClick(retry ? D->OKBtn : D->CancelBtn, Qt::LeftButton);
        });
        frame->b_PrintClick();
        EXPECT_TRUE(Asked(u"Wystapił nieznany problem z inicjalizacją sterownika drukarki ! \nWybierz inną drukarkę."_s));
        EXPECT_EQ(Printed().size(), retry ? 4 : 0);
        EXPECT_EQ(doc->IsPrinted(), retry);
        EXPECT_EQ(StatusSays(u"<b>Tworzenie wydruku zostało przerwane !</b>"_s), !retry);
        EXPECT_EQ(frame->QueueCount(), 0);
    }
}

// On an 800x600 screen, framed, the simplified view fits: the preview gives up its room,
// and "Przywróć domyślne.", "Zaawansowane >>" and "Drukuj" stay in sight inside the window.
TEST_F(PrintWindowTest, TheSimplifiedViewFitsASmallScreenWithItsButtons)
{
    form->Frame().Command(u"menu_Print"_s)->trigger();
    ASSERT_NE(Window(), nullptr);
    TFrame_FormulPrint* f = Window()->FormulPrint;
    f->SetSimpleView(true);
    // A title bar and a border of a usual window manager around the window.
    const QSize room = QSize(800, 600) - QSize(2, 30);
    Window()->resize(room);
    QCoreApplication::processEvents();
    EXPECT_LE(Window()->width(), room.width());
    EXPECT_LE(Window()->height(), room.height());
    for (QWidget* button : {static_cast<QWidget*>(f->SpeedButton1), static_cast<QWidget*>(f->b_ProofPanel),
                            static_cast<QWidget*>(f->b_Print2)}) {
        EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
        const QRect inWindow(button->mapTo(Window(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(Window()->rect().contains(inWindow)) << button->objectName().toStdString();
    }
    // No setting is cut at the panel's right edge, whatever the type: the settings only scroll
    // up and down.
    auto* settings = f->findChild<QScrollArea*>(u"EasySettings"_s);
    ASSERT_NE(settings, nullptr);
    const QRect seen = settings->viewport()->rect();
    for (QWidget* w : settings->widget()->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const QRect at(w->mapTo(settings->viewport(), QPoint(0, 0)), w->size());
        EXPECT_LE(at.right(), seen.right()) << w->objectName().toStdString() << " " << w->metaObject()->className();
    }
}

// Options changed, the window narrowed and opened again, a few times over: every tool band is
// stored and shown with the width its controls need (also one whose list is filled after the
// bands are laid out), none of them behind its chevron.
TEST_F(PrintWindowTest, ToolBandsStayWholeAcrossRestarts)
{
    for (int run = 0; run < 4; ++run) {
        form->Frame().Command(u"menu_Print"_s)->trigger();
        ASSERT_NE(Window(), nullptr);
        TFrame_FormulPrint* f = Window()->FormulPrint;
        f->SetSimpleView(false);
        Window()->resize(QSize(800, 600) - QSize(2, 30));
        QCoreApplication::processEvents();
        for (QWidget* band : f->ControlBar->Bands()) {
            if (!qobject_cast<QToolBar*>(band) || band->isHidden())
                continue;
            const std::string name = band->objectName().toStdString();
            const int needed = band->sizeHint().width();
            if (run > 0) {
                const int stored = ApliParams()->ReadSectionValue(u"PrintParam"_s, band->objectName() + u"_W"_s).toInt();
                EXPECT_GE(stored, needed) << name << " run " << run;
            }
            // Where the window leaves it room, the band shows it all.
            if (band->x() + needed > f->ControlBar->contentsRect().right() + 1)
                continue;
            EXPECT_GE(band->width(), needed) << name << " run " << run;
            const auto* chevron = band->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
            EXPECT_FALSE(chevron && chevron->isVisible()) << name << " run " << run;
        }
        QTest::mouseClick(run % 2 ? f->b_ToWidth : f->b_ToHeight, Qt::LeftButton);
        QTest::mouseClick(run % 2 ? f->b_Portrait : f->b_Landscape, Qt::LeftButton);
        Window()->resize(560, 500);
        QCoreApplication::processEvents();
        Window()->close();
        for (TForm_FormulPrint* w : PrintWindows())
            delete w;
        FreeApliParams();
    }
}
