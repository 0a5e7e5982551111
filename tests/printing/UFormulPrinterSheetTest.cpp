#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "PrintFixture.h"
#include "formengine/ULayers.h"
#include "foundation/UPageOrder.h"

using namespace Qt::StringLiterals;

namespace {
using PrinterSheet = PrintFixture;

TEST_F(PrinterSheet, EveryPageOfTheReturnGoesOnASheetOfItsOwn)
{
    sheet->SetPagesText(QString());
    EXPECT_EQ(sheet->GetPagesText(), u"1,2,3,4"_s);
    ASSERT_EQ(sheet->SheetCount(), 4);
    ASSERT_TRUE(Print());
    const QList<TImagePrinter::TPage>& pages = Image().Pages();
    ASSERT_EQ(pages.size(), 4);
    for (const auto& p : pages) {
        EXPECT_EQ(p.Job, 1);
        // A4 at 75 dpi.
        EXPECT_EQ(p.Image.size(), QSize(620, 877));
    }
    if (qEnvironmentVariableIsSet("ZEFO_PRINT_DUMP"))
        for (int i = 0; i < pages.size(); ++i)
            pages[i].Image.save(qEnvironmentVariable("ZEFO_PRINT_DUMP") + u"/page%1.png"_s.arg(i + 1));
}
}

namespace {
// Pages of a PDF file and the size of each, in points, as its page objects give them.
struct PdfPages {
    int Count = 0;
    QList<QSizeF> Sizes;
};

PdfPages ReadPdfPages(const QString& FileName)
{
    QFile f(FileName);
    PdfPages out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QString text = QString::fromLatin1(f.readAll());
    static const QRegularExpression page(u"/Type\\s*/Page(?![s\\w])"_s);
    out.Count = int(text.count(page));
    static const QRegularExpression box(u"/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"_s);
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out.Sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return out;
}
}

TEST_F(PrinterSheet, ThePdfPrinterWritesOnePagePerSheetOnTheChosenPaper)
{
    sheet.reset();
    const QString file = root.filePath(u"pit37.pdf"_s);
    Printers::SetProvider({[] { return QStringList{u"PDF"_s}; },
                           [file](const QString&) -> std::unique_ptr<TPrinterDevice> {
                               return std::make_unique<TPdfFilePrinter>(file, 150, Paper());
                           }});
    sheet = std::make_unique<TFormulPrinterSheet>();
    sheet->SetFormulData(doc);
    sheet->SetPagesText(u"1,2,3,4"_s);
    ASSERT_TRUE(Print());
    const PdfPages pdf = ReadPdfPages(file);
    EXPECT_EQ(pdf.Count, 4);
    ASSERT_FALSE(pdf.Sizes.isEmpty());
    for (const QSizeF& s : pdf.Sizes) {
        EXPECT_NEAR(s.width(), 595.3, 0.5);   // A4 in points
        EXPECT_NEAR(s.height(), 841.9, 0.5);
    }
    if (qEnvironmentVariableIsSet("ZEFO_PRINT_DUMP"))
        QFile::copy(file, qEnvironmentVariable("ZEFO_PRINT_DUMP") + u"/pit37.pdf"_s);

    // Landscape A5 paper, two sheets.
    auto& pdfPrinter = dynamic_cast<TPdfFilePrinter&>(Printers::Current());
    pdfPrinter.SetPageLayout(Paper(QPageSize::A5, QPageLayout::Landscape));
    sheet->SetPagesText(u"2,3"_s);
    ASSERT_TRUE(Print());
    ASSERT_EQ(pdfPrinter.Files().size(), 2);
    const PdfPages second = ReadPdfPages(pdfPrinter.Files().last());
    EXPECT_EQ(second.Count, 2);
    ASSERT_FALSE(second.Sizes.isEmpty());
    EXPECT_NEAR(second.Sizes.first().width(), 595.3, 0.5);
    EXPECT_NEAR(second.Sizes.first().height(), 419.5, 0.5);
}

namespace {
// Which form page lies at a place of the paper: the printed form pages are
// told apart by their pixels against each page printed alone.
struct PageOrderPrint : PrintFixture {
    static constexpr int kDpi = 50;
    QList<QImage> Refs;   // form page n at index n - 1, its corner at RefOrigin
    QPoint RefOrigin;

    void SetUp() override
    {
        PrintFixture::SetUp();
        UsePrinter(kDpi, Paper());
        sheet->SetPagesText(u"1,2,3,4"_s);
        ASSERT_TRUE(Print());
        for (const auto& p : Image().Pages())
            Refs << p.Image;
        const TPagesRec* first = sheet->GetPagesList().FindPage(1);
        RefOrigin = QPoint(first->X, first->Y);
        ASSERT_EQ(Refs.size(), 4);
    }

    // The mean difference of grey levels over the inside of a page.
    static double Difference(const QImage& A, QPoint OriginA, const QImage& B, QPoint OriginB)
    {
        double sum = 0;
        int n = 0;
        for (int uy = 150; uy < 2800; uy += 25)
            for (int ux = 150; ux < 1950; ux += 25) {
                const QPoint a(Px(OriginA.x() + ux, kDpi), Px(OriginA.y() + uy, kDpi));
                const QPoint b(Px(OriginB.x() + ux, kDpi), Px(OriginB.y() + uy, kDpi));
                if (!A.rect().contains(a) || !B.rect().contains(b))
                    continue;
                sum += std::abs(qGray(A.pixel(a)) - qGray(B.pixel(b)));
                ++n;
            }
        return n ? sum / n : 1e9;
    }

    // 0 for a blank place, else the form page that matches best.
    int PageAt(const QImage& Paper, QPoint OriginUnits) const
    {
        QImage white(Paper.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QList<double> diffs{Difference(Paper, OriginUnits, white, OriginUnits)};
        for (int n = 1; n <= Refs.size(); ++n)
            diffs << Difference(Paper, OriginUnits, Refs[n - 1], RefOrigin);
        const int best = int(std::min_element(diffs.begin(), diffs.end()) - diffs.begin());
        QList<double> others = diffs;
        others.removeAt(best);
        // Pixels may differ a little where a page lies at another fraction of a pixel.
        EXPECT_LT(diffs[best] * 3, *std::min_element(others.begin(), others.end())) << "no page matches clearly";
        return best;
    }

    // Per printed paper: the form pages found at the places of its sheet's pages.
    QList<QList<int>> PrintedPages(const QList<int>& SheetNumbers)
    {
        QList<QList<int>> out;
        const auto& pages = Image().Pages();
        EXPECT_EQ(pages.size(), SheetNumbers.size());
        for (int i = 0; i < std::min(pages.size(), SheetNumbers.size()); ++i) {
            QList<int> found;
            for (int id : sheet->PageSet().FindSheet(SheetNumbers[i])->PageIds) {
                const TPagesRec* p = sheet->GetPagesList().FindPage(id);
                found << PageAt(pages[i].Image, QPoint(p->X, p->Y));
            }
            out << found;
        }
        return out;
    }
    QList<int> Jobs() const
    {
        QList<int> jobs;
        for (const auto& p : const_cast<PageOrderPrint*>(this)->Image().Pages())
            jobs << p.Job;
        return jobs;
    }
    static QString Order(int PagesPerSheet, int Flags)
    {
        QString text;
        BuildPageOrder(quint16(PagesPerSheet), quint8(Flags), 1, text, 4);
        return text;
    }
};

TEST_F(PageOrderPrint, SheetsComeOutInTheOrderThePageSetGives)
{
    const struct {
        const char* What;
        int Flags;
        QList<QList<int>> Pages;
    } cases[] = {
        {"in order", 1, {{1}, {2}, {3}, {4}}},
        {"descending", 1 | 32, {{4}, {3}, {2}, {1}}},
    };
    for (const auto& c : cases) {
        Image().ClearPages();
        sheet->SetPagesText(Order(1, c.Flags));
        ASSERT_TRUE(Print());
        QList<int> all;
        for (int i = 1; i <= sheet->SheetCount(); ++i)
            all << i;
        EXPECT_EQ(PrintedPages(all), c.Pages) << c.What;
        const QList<int> jobs = Jobs();
        EXPECT_EQ(jobs.count(jobs.value(0)), 4) << c.What << ": one job";
    }
}

TEST_F(PageOrderPrint, TwoPassPrintingHoldsTheEvenPagesInJobsOfTheirOwnAfterTheQuestion)
{
    Image().ClearPages();
    sheet->SetPagesText(Order(1, 1 | 8));
    EXPECT_EQ(sheet->GetPagesText(), u"1,3,S 2,4"_s);
    answers->enqueue(Questions::Button::Ok);
    ASSERT_TRUE(Print());
    EXPECT_EQ(PrintedPages({1, 2, 3, 4}), QList<QList<int>>({{1}, {3}, {2}, {4}}));
    // The marked sheet starts a job that ends once the question is answered.
    EXPECT_EQ(Jobs(), QList<int>({2, 2, 3, 4}));
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Oczekiwanie przed drukowaniem stron(y) 2  (lp.3) - naciśnij OK"_s);
    EXPECT_EQ(answers->asked()[0].question.caption, u"UWAGA !"_s);

    // Cancel breaks printing off: nothing after the question is printed.
    Image().ClearPages();
    answers->enqueue(Questions::Button::Cancel);
    EXPECT_FALSE(Print());
    EXPECT_TRUE(sheet->Aborted);
    EXPECT_EQ(Jobs(), QList<int>({5, 5}));   // the held job was aborted
}

TEST_F(PageOrderPrint, ABookletPutsTwoPagesSideBySideInFoldingOrder)
{
    UsePrinter(kDpi, Paper(QPageSize::A3, QPageLayout::Landscape));
    sheet->SetCols(2);
    sheet->SetDistancePageX(0);
    const QString text = Order(2, 4);
    EXPECT_EQ(text, u"[ 4, 1],[ 2, 3]"_s);
    sheet->SetPagesText(text);
    ASSERT_TRUE(Print());
    EXPECT_EQ(PrintedPages({1, 2}), QList<QList<int>>({{4, 1}, {2, 3}}));
    // The second page of a sheet lies right of the first.
    const TLogPagesRec* first = sheet->PageSet().FindSheet(1);
    const TPagesRec* left = sheet->GetPagesList().FindPage(first->PageIds[0]);
    const TPagesRec* right = sheet->GetPagesList().FindPage(first->PageIds[1]);
    EXPECT_EQ(right->X - left->X, 2100);
    EXPECT_EQ(right->Y, left->Y);
    if (qEnvironmentVariableIsSet("ZEFO_PRINT_DUMP"))
        Image().Pages().first().Image.save(qEnvironmentVariable("ZEFO_PRINT_DUMP") + u"/booklet1.png"_s);
}
}
