#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UScaler.h"
#include "foundation/UApliParams.h"
#include "platform/Printers.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "printing/FormulPrint_Form.h"
#include "printing/FormulPrint_Frame.h"
#include "formview/AdderGrid_Form.h"
#include "shell/FormWindows_Form.h"
#include "shell/FormulWindow_Frame.h"
#include "printing/UFormulPrinterSheet.h"
#include "printing/UPrintInfo.h"
#include "printing/UPrintSettingMan.h"
#include "shell/UFormulWindowController.h"

using namespace Qt::StringLiterals;

namespace {

// An image printer whose next job can be made to fail when its pages are delivered.
class TTestPrinter : public TImagePrinter {
public:
    using TImagePrinter::TImagePrinter;
    bool FailDelivery = false;

protected:
    bool FinishJob() override
    {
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

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        FreeApliParams();
        QDir(root.path()).mkpath(u"out"_s);
        answers->setFallback(Questions::Button::No);
        Printers::SetProvider({[] { return QStringList{u"Drukarka testowa"_s, u"Druga drukarka"_s}; },
                               [this](const QString& Name) -> std::unique_ptr<TPrinterDevice> {
                                   auto p = std::make_unique<TTestPrinter>(
                                       75, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                       QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
                                   p->SetName(Name);
                                   ++made;
                                   p->SetOutputFolder(root.filePath(u"out"_s), u"d%1"_s.arg(made, 3, 10, QChar(u'0')));
                                   p->FailDelivery = made == failNext;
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
        PrintWindowHook() = {};
        AdderPrintProc() = {};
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
