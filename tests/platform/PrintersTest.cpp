/*
 * Tests the printer list and the devices behind it, without real hardware. A provider supplies the
 * names and makes a device for a name; the list keeps a current index and creates that device when
 * it is asked for. A device's job runs from BeginDoc through drawing and NewPage to EndDoc or
 * Abort, and its canvas exists only in between. Image pages are checked by pixel, PDF output by
 * the files left on disk.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/Printers.h"

using namespace Qt::StringLiterals;

namespace {
QPageLayout A4(QMarginsF Margins = {})
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, Margins, QPageLayout::Millimeter);
}

// The provider is shared by the whole process, and the lambdas given to it refer to a test's
// locals. Resetting it in a destructor also covers a test that an ASSERT leaves early.
struct ProviderScope {
    ~ProviderScope() { Printers::SetProvider({}); }
};
}

TEST(Printers, TheCurrentPrinterFollowsTheIndexAndTheDefaultIsTheFirst)
{
    ProviderScope scope;
    QStringList made;
    // The first function lists the names, the second makes a device for one of them. Logging into
    // made shows when a device is really created.
    Printers::SetProvider({[] { return QStringList{u"Domyślna"_s, u"Druga"_s}; },
                           [&made](const QString& Name) -> std::unique_ptr<TPrinterDevice> {
                               made << Name;
                               auto p = std::make_unique<TImagePrinter>(50);
                               p->SetName(Name);
                               return p;
                           }});
    EXPECT_EQ(Printers::Names(), QStringList({u"Domyślna"_s, u"Druga"_s}));
    EXPECT_EQ(Printers::Index(), 0);
    EXPECT_EQ(Printers::Current().Name(), u"Domyślna"_s);
    EXPECT_EQ(&Printers::Current(), &Printers::Current());   // made once
    Printers::SetIndex(1);
    EXPECT_EQ(Printers::Index(), 1);
    EXPECT_EQ(Printers::Current().Name(), u"Druga"_s);
    for (int outside : {-1, 2, 99}) {
        // An index outside the list falls back to 0, the default printer.
        Printers::SetIndex(outside);
        EXPECT_EQ(Printers::Index(), 0) << outside;
        EXPECT_EQ(Printers::Current().Name(), u"Domyślna"_s) << outside;
    }
    // One entry for each first use after a SetIndex. The last three come from -1, 2 and 99:
    // setting the index drops the idle device even when the index ends up at 0 again.
    EXPECT_EQ(made, QStringList({u"Domyślna"_s, u"Druga"_s, u"Domyślna"_s, u"Domyślna"_s, u"Domyślna"_s}));

    // A printer in the middle of a job stays until the job ends.
    TPrinterDevice& busy = Printers::Current();
    ASSERT_TRUE(busy.BeginDoc(u"x"_s));
    Printers::SetIndex(1);
    EXPECT_EQ(&Printers::Current(), &busy);
    busy.EndDoc();

    Printers::SetProvider({[] { return QStringList(); }, {}});
    EXPECT_EQ(Printers::Index(), -1);
}

TEST(Printers, AJobOfTheImagePrinterPaintsInsideThePrintableAreaOnly)
{
    // Margins are left, top, right and bottom in millimetres. At 100 dpi 10 mm is 10 / 25.4 * 100,
    // about 39 pixels, and 20 mm about 79; the tolerances below allow for rounding on the way.
    TImagePrinter printer(100, A4(QMarginsF(10, 20, 10, 20)));
    EXPECT_EQ(printer.PhysicalWidth(), 826);   // 595 points at 100 dpi
    EXPECT_EQ(printer.PhysicalHeight(), 1169);
    EXPECT_NEAR(printer.PhysicalOffsetX(), 39, 1);
    EXPECT_NEAR(printer.PhysicalOffsetY(), 79, 1);
    EXPECT_NEAR(printer.PageWidth(), 826 - 79, 2);
    EXPECT_EQ(printer.Canvas(), nullptr);
    printer.NewPage();   // outside a job: nothing
    EXPECT_FALSE(printer.EndDoc());

    ASSERT_TRUE(printer.BeginDoc(u"Próba"_s));
    EXPECT_FALSE(printer.BeginDoc(u"Druga"_s));
    EXPECT_EQ(printer.Title(), u"Próba"_s);
    // Canvas coordinates start at the corner of the printable area, so this rectangle reaches past
    // it on all four sides and only clipping keeps the margins white.
    printer.Canvas()->fillRect(QRect(-100, -100, 5000, 5000), Qt::black);
    printer.NewPage();
    EXPECT_EQ(printer.PageNumber(), 2);
    printer.Canvas()->fillRect(QRect(0, 0, 10, 10), Qt::black);
    ASSERT_TRUE(printer.EndDoc());
    ASSERT_EQ(printer.Pages().size(), 2);
    const QImage& first = printer.Pages()[0].Image;
    // The page image covers the whole sheet, margins included, so canvas positions need this
    // offset.
    const int ox = printer.PhysicalOffsetX(), oy = printer.PhysicalOffsetY();
    EXPECT_EQ(first.pixel(ox - 1, oy + 5), qRgb(255, 255, 255));
    EXPECT_EQ(first.pixel(ox, oy), qRgb(0, 0, 0));
    EXPECT_EQ(first.pixel(ox + printer.PageWidth() - 1, oy + printer.PageHeight() - 1), qRgb(0, 0, 0));
    EXPECT_EQ(first.pixel(ox + printer.PageWidth(), oy + 5), qRgb(255, 255, 255));
    EXPECT_EQ(printer.Pages()[1].Image.pixel(ox + 5, oy + 5), qRgb(0, 0, 0));
    // The second page carries only its own 10 by 10 square: beyond it the paper is white, so
    // nothing of the black first page is left.
    EXPECT_EQ(printer.Pages()[1].Image.pixel(ox + 15, oy + 5), qRgb(255, 255, 255));

    // An aborted job leaves no pages; turning the paper swaps its sides.
    ASSERT_TRUE(printer.BeginDoc(u"x"_s));
    printer.Abort();
    EXPECT_TRUE(printer.Aborted());
    EXPECT_FALSE(printer.Printing());
    // The two pages are those of the finished job before; aborting does not take them away.
    EXPECT_EQ(printer.Pages().size(), 2);
    printer.SetOrientation(QPageLayout::Landscape);
    EXPECT_EQ(printer.PhysicalWidth(), 1169);
    EXPECT_EQ(printer.PhysicalHeight(), 826);
}

TEST(Printers, EachJobOfThePdfPrinterIsAFileOfItsOwnAndAnAbortedOneLeavesNone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"wydruk.pdf"_s);
    TPdfFilePrinter printer(file, 150, A4());
    EXPECT_EQ(printer.JobFileName(1), file);
    // Jobs count from 1. The first keeps the plain name, and later ones get their number before
    // the extension.
    EXPECT_EQ(printer.JobFileName(2), dir.filePath(u"wydruk-2.pdf"_s));
    for (int job = 0; job < 2; ++job) {
        ASSERT_TRUE(printer.BeginDoc(u"PIT-37"_s));
        printer.Canvas()->drawText(100, 100, u"Strona"_s);
        ASSERT_TRUE(printer.EndDoc());
    }
    EXPECT_EQ(printer.Files(), QStringList({file, dir.filePath(u"wydruk-2.pdf"_s)}));
    for (const QString& f : printer.Files()) {
        QFile pdf(f);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    }
    ASSERT_TRUE(printer.BeginDoc(u"PIT-37"_s));
    printer.Abort();
    // This would have been the third job's file; Files() likewise lists finished jobs only.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"wydruk-3.pdf"_s)));
    EXPECT_EQ(printer.Files().size(), 2);
}

TEST(Printers, TheSystemsDefaultPrinterComesFirst)
{
    // Only the default moves to the front; the others keep their order. An empty default leaves
    // the list as it is.
    EXPECT_EQ(Printers::DefaultFirst(u"Biuro"_s, {u"Dom"_s, u"Biuro"_s, u"PDF"_s}),
              QStringList({u"Biuro"_s, u"Dom"_s, u"PDF"_s}));
    EXPECT_EQ(Printers::DefaultFirst(QString(), {u"Dom"_s, u"PDF"_s}), QStringList({u"Dom"_s, u"PDF"_s}));
    EXPECT_TRUE(Printers::DefaultFirst(QString(), {}).isEmpty());
}

TEST(Printers, TheFilePrinterStandsInOnlyWhenThereIsNoOtherAndANewListKeepsTheChosenOne)
{
    ProviderScope scope;
    QStringList names;
    // The wrapper offers the file printer when the inner list is empty. The lambda reads names by
    // reference, so the test can change the list between calls to Refresh.
    Printers::SetProvider(Printers::WithFilePrinter({[&names] { return names; },
                                                     [](const QString& Name) -> std::unique_ptr<TPrinterDevice> {
                                                         auto p = std::make_unique<TImagePrinter>(50);
                                                         p->SetName(Name);
                                                         return p;
                                                     }}));
    EXPECT_EQ(Printers::Names(), QStringList{Printers::FilePrinterName()});
    EXPECT_NE(dynamic_cast<TFilePrinter*>(&Printers::Current()), nullptr);
    // Refresh tells whether the list changed, and here it is the same as before.
    EXPECT_FALSE(Printers::Refresh());

    names = {u"Biuro"_s, u"Dom"_s};
    EXPECT_TRUE(Printers::Refresh());
    EXPECT_EQ(Printers::Names(), names);
    Printers::SetIndex(1);
    TPrinterDevice* chosen = &Printers::Current();
    chosen->SetOrientation(QPageLayout::Landscape);
    names.prepend(u"Nowa"_s);
    EXPECT_TRUE(Printers::Refresh());
    // The chosen printer is followed by name, not by position: Dom was at 1 and is at 2 once Nowa
    // comes first.
    EXPECT_EQ(Printers::Index(), 2);
    EXPECT_EQ(&Printers::Current(), chosen);   // the same device, its settings kept
    EXPECT_EQ(Printers::Current().Orientation(), QPageLayout::Landscape);
    names = {u"Biuro"_s};
    EXPECT_TRUE(Printers::Refresh());
    EXPECT_EQ(Printers::Current().Name(), u"Biuro"_s);   // gone: the default one
}

TEST(Printers, AJobOfTheFilePrinterWithoutAFileNameDoesNotBegin)
{
    QTemporaryDir dir;
    TFilePrinter printer;
    EXPECT_EQ(printer.Name(), Printers::FilePrinterName());
    // With no file name there is nowhere to write, so the job is refused at the start; setting a
    // name is enough to make the same object usable.
    EXPECT_FALSE(printer.BeginDoc(u"x"_s));
    printer.SetFileName(dir.filePath(u"a.pdf"_s));
    ASSERT_TRUE(printer.BeginDoc(u"x"_s));
    printer.Canvas()->drawText(100, 100, u"Zefo"_s);
    EXPECT_TRUE(printer.EndDoc());
    QFile file(dir.filePath(u"a.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
}

// A print split into printer jobs (a sheet that waits) is one file on the file printer and
// a file a job on the tests' PDF printer; a file printer's job broken off leaves the file as it was.
TEST(Printers, ARestartedJobOfTheFilePrinterGoesOnInTheSameFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"wydruk.pdf"_s);
    TFilePrinter filePrinter;
    filePrinter.SetFileName(file);
    TPdfFilePrinter pdfPrinter(dir.filePath(u"test.pdf"_s), 150, A4());
    // Each run draws three pages with a restart after the first. The file printer carries on in
    // one file, giving 3 pages; the other starts a second file, so its first holds 1.
    const struct {
        TPrinterDevice* printer;
        QStringList files;
        int pagesInFirst;
    } cases[] = {
        {&filePrinter, {file}, 3},
        {&pdfPrinter, {dir.filePath(u"test.pdf"_s), dir.filePath(u"test-2.pdf"_s)}, 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.printer->BeginDoc(u"PIT-37"_s));
        c.printer->Canvas()->drawText(100, 100, u"Strona 1"_s);
        ASSERT_TRUE(c.printer->RestartDoc());
        c.printer->Canvas()->drawText(100, 100, u"Strona 2"_s);
        c.printer->NewPage();
        c.printer->Canvas()->drawText(100, 100, u"Strona 3"_s);
        ASSERT_TRUE(c.printer->EndDoc());
        for (const QString& f : c.files)
            EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
        QFile pdf(c.files[0]);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // The line break in the pattern keeps the page tree's "/Type /Pages" from being counted as
        // a page.
        EXPECT_EQ(pdf.readAll().count("/Type /Page\n"), c.pagesInFirst);
    }
    // Keeps the finished file's bytes, because the next job is aimed at the same name and aborted
    // after a restart. Comparing the contents, not just existence, shows that such a job neither
    // truncates nor replaces the earlier print.
    const QByteArray whole = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(filePrinter.BeginDoc(u"PIT-37"_s));
    ASSERT_TRUE(filePrinter.RestartDoc());
    filePrinter.Abort();
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), whole);
    // Breaking off a job on purpose is not reported as a failure.
    EXPECT_TRUE(filePrinter.FailureText().isEmpty());
}
