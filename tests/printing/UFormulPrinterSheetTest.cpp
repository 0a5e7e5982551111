#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QApplication>
#include <QTest>

#include "PrintFixture.h"
#include "formengine/ULayers.h"
#include "formengine/UFormulField.h"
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

namespace {
// Boxes of page 1 found on paper printed at 150 dpi: the frame of the cell of
// position 1 has its left edge at 150 and its top edge at 60 (0.1 mm).
struct PaperGeometry : PrintFixture {
    static constexpr int kDpi = 150;
    static constexpr int kCellLeft = 150;
    static constexpr int kCellTop = 60;

    // Left and top dark edges of the cell of position 1 for a page whose corner lies at Corner (0.1 mm).
    static QPoint CellEdges(const QImage& Paper, QPoint Corner)
    {
        const int row = Px(Corner.y() + 146, kDpi);
        const int column = Px(Corner.x() + 300, kDpi);
        return QPoint(DarkFrom(Paper, Px(Corner.x() + 100, kDpi), row, Px(Corner.x() + 400, kDpi)),
                      DarkDownFrom(Paper, column, Px(Corner.y() + 20, kDpi), Px(Corner.y() + 120, kDpi)));
    }
    TPagesRec* Page(int Id) { return sheet->GetPagesList().FindPage(Id); }
};

TEST_F(PaperGeometry, APageAtFullSizeHasItsBoxesWhereTheDefinitionPutsThem)
{
    UsePrinter(kDpi, Paper());
    sheet->SetPagesText(u"1"_s);
    sheet->SetCurrentLogPage(1);
    sheet->MovePage(Page(1), QPoint(0, 0));
    ASSERT_TRUE(Print());
    const QPoint edges = CellEdges(Image().Pages().last().Image, QPoint(0, 0));
    EXPECT_NEAR(edges.x(), Px(kCellLeft, kDpi), 1);
    EXPECT_NEAR(edges.y(), Px(kCellTop, kDpi), 1);

    // At half the size every position is halved.
    sheet->SetScale(50);
    sheet->MovePage(Page(1), QPoint(0, 0));
    ASSERT_TRUE(Print());
    const QImage& half = Image().Pages().last().Image;
    EXPECT_NEAR(DarkFrom(half, Px(40, kDpi), Px(73, kDpi), Px(200, kDpi)), Px(kCellLeft / 2, kDpi), 1);
    EXPECT_NEAR(DarkDownFrom(half, Px(150, kDpi), Px(5, kDpi), Px(60, kDpi)), Px(kCellTop / 2, kDpi), 1);
}

TEST_F(PaperGeometry, APageLaidOutMeetsThePrintableCornerOfThePaper)
{
    const struct {
        const char* What;
        QMarginsF Margins;   // mm
    } cases[] = {
        {"no margins", {0, 0, 0, 0}},
        {"10 mm left, 15 mm top", {10, 15, 5, 5}},
    };
    QList<QPoint> found, offsets;
    for (const auto& c : cases) {
        UsePrinter(kDpi, Paper(QPageSize::A4, QPageLayout::Portrait, c.Margins));
        sheet->SetPagesText(u"1"_s);
        sheet->SetCurrentLogPage(1);
        // The printable area begins two printer pixels inside the printer's.
        const int offX = Image().PhysicalOffsetX(), offY = Image().PhysicalOffsetY();
        EXPECT_NEAR(offX, Px(c.Margins.left() * 10, kDpi), 2) << c.What;
        EXPECT_NEAR(offY, Px(c.Margins.top() * 10, kDpi), 2) << c.What;
        EXPECT_EQ(sheet->UnitPrintArea.left(), std::lround((offX + 2) * 254.0 / kDpi)) << c.What;
        EXPECT_EQ(sheet->UnitPrintArea.top(), std::lround((offY + 2) * 254.0 / kDpi)) << c.What;
        offsets << QPoint(offX, offY);
        EXPECT_EQ(Page(1)->X, sheet->UnitPrintArea.left()) << c.What;
        EXPECT_EQ(Page(1)->Y, sheet->UnitPrintArea.top()) << c.What;
        ASSERT_TRUE(Print());
        const QImage& paper = Image().Pages().last().Image;
        const QPoint edges = CellEdges(paper, QPoint(Page(1)->X, Page(1)->Y));
        EXPECT_NEAR(edges.x(), Px(Page(1)->X + kCellLeft, kDpi), 1) << c.What;
        EXPECT_NEAR(edges.y(), Px(Page(1)->Y + kCellTop, kDpi), 1) << c.What;
        found << edges;
        // Nothing lands on the margins the printer cannot print.
        const int marginRight = offX;
        for (int y = 0; y < paper.height(); y += 7)
            for (int x = 0; x < marginRight; ++x)
                ASSERT_EQ(paper.pixel(x, y), qRgb(255, 255, 255)) << c.What << " at " << x << "," << y;
    }
    EXPECT_NEAR(found[1].x() - found[0].x(), offsets[1].x() - offsets[0].x(), 1);
    EXPECT_NEAR(found[1].y() - found[0].y(), offsets[1].y() - offsets[0].y(), 1);
}

TEST_F(PaperGeometry, ACorrectionOfThreeMillimetresMovesItsBoxByThreeMillimetres)
{
    UsePrinter(kDpi, Paper());
    sheet->SetPagesText(u"1"_s);
    sheet->SetCurrentLogPage(1);
    const TSourceElement* nip = FieldElement(u"1"_s);   // position 1, the NIP
    ASSERT_NE(nip, nullptr);
    TStringList lines;
    lines.SetText(u"[KOREKTA_NIP]\nnazwa=Przesunięcie NIP\nIdLayers=2\n1=%1~%2~%3~%4\n"_s.arg(nip->X1 + 30)
                      .arg(nip->Y1 + 30)
                      .arg(nip->X2 - nip->X1)
                      .arg(nip->Y2 - nip->Y1));
    sheet->GetCorrections().LoadFromStrings(lines);
    TFormulField* field = doc->FindField(u"1"_s);
    ASSERT_NE(field, nullptr);

    // Where the field's value is printed: the bounds of what the value adds to the paper.
    auto valueBox = [&] {
        field->SetShownText(QString());
        Print();
        const QImage empty = Image().Pages().last().Image;
        field->SetShownText(u"1234563218"_s);
        Print();
        const QImage filled = Image().Pages().last().Image;
        QRect box;
        for (int y = 0; y < filled.height(); ++y)
            for (int x = 0; x < filled.width(); ++x)
                if (Dark(filled.pixel(x, y)) && !Dark(empty.pixel(x, y)))
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect before = valueBox();
    ASSERT_FALSE(before.isEmpty());
    // Inside the box of position 1.
    EXPECT_GE(before.left(), Px(Page(1)->X + nip->X1, kDpi));
    EXPECT_LE(before.right(), Px(Page(1)->X + nip->X2, kDpi));
    sheet->SelectCorrection(u"KOREKTA_NIP"_s);
    EXPECT_EQ(sheet->CorrectionName(), u"KOREKTA_NIP"_s);
    const QRect after = valueBox();
    EXPECT_NEAR(after.left() - before.left(), Px(30, kDpi), 1);
    EXPECT_NEAR(after.top() - before.top(), Px(30, kDpi), 1);
    EXPECT_NEAR(after.right() - before.right(), Px(30, kDpi), 1);

    // A correction that is not there takes every correction off.
    sheet->SelectCorrection(u"BRAK"_s);
    EXPECT_EQ(valueBox(), before);
}

TEST_F(PaperGeometry, APageTurnedHalfRoundPrintsUpsideDown)
{
    UsePrinter(kDpi, Paper());
    sheet->SetPagesText(u"[A=180 1]"_s);
    sheet->SetCurrentLogPage(1);
    EXPECT_EQ(Page(1)->Angle, 180);
    ASSERT_TRUE(Print());
    const QImage& paper = Image().Pages().last().Image;
    // The cell of position 1 now lies at the bottom right, its left edge on the right.
    const int x0 = Page(1)->X, y0 = Page(1)->Y;
    const int row = Px(y0 + 2970 - 146, kDpi);
    int edge = -1;
    for (int x = Px(x0 + 2100 - 100, kDpi); x > Px(x0 + 1700, kDpi); --x)
        if (Dark(paper.pixel(x, row))) {
            edge = x;
            break;
        }
    EXPECT_NEAR(edge, Px(x0 + 2100 - kCellLeft, kDpi), 2);
    // And nothing of it at the top left, where it lies unturned.
    EXPECT_EQ(DarkFrom(paper, Px(x0 + 100, kDpi), Px(y0 + 146, kDpi), Px(x0 + 149, kDpi)), -1);
}

TEST_F(PaperGeometry, PagesOfASheetFollowInRowsWithTheirGaps)
{
    UsePrinter(kDpi, Paper(QPageSize::A3, QPageLayout::Landscape));
    sheet->SetCols(2);
    sheet->SetPagesText(u"[1,2,3]"_s);
    sheet->SetCurrentLogPage(1);
    const TPagesRec* p1 = Page(1);
    const TPagesRec* p2 = Page(2);
    const TPagesRec* p3 = Page(3);
    EXPECT_EQ(p1->X, sheet->UnitPrintArea.left());
    EXPECT_EQ(p1->Y, sheet->UnitPrintArea.top());
    EXPECT_EQ(p2->X - p1->X, 2100 + 100);
    EXPECT_EQ(p2->Y, p1->Y);
    EXPECT_EQ(p3->X, p1->X);
    EXPECT_EQ(p3->Y - p1->Y, 2970 + 100);
    EXPECT_TRUE(sheet->PanelVisible(p1) && sheet->PanelVisible(p2) && sheet->PanelVisible(p3));

    // Fitting the width scales the pages to the printable width and puts them at its left edge.
    const int L = sheet->UnitPrintArea.left(), R = sheet->UnitPrintArea.right();
    const int spanAtFullSize = p2->X + 2100 - p1->X + 1;
    sheet->FitWidth(1);
    EXPECT_DOUBLE_EQ(sheet->GetSheetScale(1), double(R - L) / spanAtFullSize * 100);
    EXPECT_EQ(std::min(p1->X, p3->X), L);
    QRect bounds;
    ASSERT_TRUE(sheet->GetSheetBounds(sheet->PageSet().FindSheet(1), bounds));
    EXPECT_LE(bounds.right(), R + 1);
    EXPECT_GE(bounds.right(), R - 3);
}

TEST_F(PaperGeometry, BlankPagesTakeTheSizeOfTheSheetsFirstPage)
{
    UsePrinter(kDpi, Paper());
    sheet->SetPagesText(u"[0,2,9],[0]"_s);
    EXPECT_EQ(Page(3)->PageNo, 0);   // beyond the document's pages
    for (int id : {1, 3}) {
        TSheetPagePanel* panel = sheet->PagePanel(Page(id));
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->IsBlank());
        EXPECT_EQ(panel->ScaledWidth(), 2100) << id;
        EXPECT_EQ(panel->ScaledHeight(), 2970) << id;
    }
    EXPECT_EQ(sheet->PagePanel(Page(4))->ScaledWidth(), 0);
    // A blank page prints nothing.
    ASSERT_TRUE(Print({2}));
    const QImage& paper = Image().Pages().last().Image;
    EXPECT_EQ(paper.convertToFormat(QImage::Format_Mono).bits()[0], paper.convertToFormat(QImage::Format_Mono).bits()[0]);
    bool anyDark = false;
    for (int y = 0; y < paper.height() && !anyDark; y += 3)
        for (int x = 0; x < paper.width() && !anyDark; x += 3)
            anyDark = Dark(paper.pixel(x, y));
    EXPECT_FALSE(anyDark);
}

TEST_F(PaperGeometry, AKeptLayoutSurvivesAChangeOfThePageSetWhereTheSheetKeepsItsPages)
{
    UsePrinter(kDpi, Paper());
    sheet->SetPagesText(u"1,2"_s);
    sheet->SetCurrentLogPage(1);
    sheet->SetSheetScale(1, 80);
    sheet->MovePage(Page(1), QPoint(500, 600));
    Page(1)->SetAngle(90);
    sheet->SetKeepLayout(true);
    sheet->SetPagesText(u"1,3"_s);
    sheet->SetKeepLayout(false);
    EXPECT_EQ(Page(1)->X, 500);
    EXPECT_EQ(Page(1)->Y, 600);
    EXPECT_EQ(Page(1)->Angle, 90);
    EXPECT_TRUE(Page(1)->Placed);
    EXPECT_EQ(sheet->GetSheetScale(1), 80);
    EXPECT_EQ(sheet->PagePanel(Page(1))->ScaleX(), 80);
    // The sheet that changed is laid out anew.
    EXPECT_EQ(Page(2)->PageNo, 3);
    EXPECT_FALSE(Page(2)->Placed);
    EXPECT_EQ(sheet->GetSheetScale(2), 100);

    // Without keeping, every sheet starts again: the sheet shown is laid out at once.
    sheet->SetPagesText(u"1,3"_s);
    EXPECT_EQ(Page(1)->X, sheet->UnitPrintArea.left());
    EXPECT_EQ(Page(1)->Y, sheet->UnitPrintArea.top());
    EXPECT_EQ(Page(1)->Angle, 0);
    EXPECT_EQ(sheet->GetSheetScale(1), 100);
}

TEST_F(PaperGeometry, TheSelectedPageOfASheetAndTurningIt)
{
    UsePrinter(kDpi, Paper(QPageSize::A3, QPageLayout::Landscape));
    sheet->SetCols(2);
    sheet->SetPagesText(u"1,[2,3]"_s);
    sheet->SetCurrentLogPage(1);
    EXPECT_EQ(sheet->GetSelectedPage(), 1);   // the only page, selected or not
    sheet->SetCurrentLogPage(2);
    EXPECT_EQ(sheet->GetSelectedPage(), 0);
    Page(3)->SetSelected(true);
    EXPECT_EQ(sheet->GetSelectedPage(), 3);
    Page(2)->SetSelected(true);   // one selection per sheet
    EXPECT_FALSE(Page(3)->GetSelected());
    EXPECT_EQ(sheet->GetSelectedPage(), 2);
    sheet->RotatePagesBy(false, 2, 90);
    EXPECT_EQ(Page(2)->Angle, 90);
    EXPECT_EQ(Page(3)->Angle, 0);
    sheet->SetPageAngle(true, 0, 270);
    for (int id : {1, 2, 3})
        EXPECT_EQ(Page(id)->Angle, 270) << id;
    sheet->DeselectAllPages();
    EXPECT_EQ(sheet->GetSelectedPage(), 0);
}
}

namespace {
// The sheet as a widget: the paper's proportions, the printable area, the
// pages of the current sheet, dragging a page.
struct SheetWidget : PrintFixture {
    void SetUp() override
    {
        PrintFixture::SetUp();
        UsePrinter(100, Paper(QPageSize::A4, QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
        sheet->show();
        sheet->resize(420, 100);
        QApplication::processEvents();
    }
    TPagesRec* Page(int Id) { return sheet->GetPagesList().FindPage(Id); }
};

TEST_F(SheetWidget, TheSheetHasThePapersProportionsAndOutlinesThePrintableArea)
{
    TPrinterDevice& printer = Image();
    EXPECT_EQ(sheet->width(), 420);
    EXPECT_EQ(sheet->height(), int(std::floor(printer.PhysicalHeight() * 420.0 / printer.PhysicalWidth())));
    EXPECT_DOUBLE_EQ(sheet->RatioX, 420.0 / printer.PhysicalWidth());
    const QRect area = sheet->PixelPrintArea;
    EXPECT_EQ(area.left(), int(std::floor((printer.PhysicalOffsetX() + 2) * sheet->RatioX)));
    EXPECT_EQ(area.top(), int(std::floor((printer.PhysicalOffsetY() + 2) * sheet->RatioY)));
    const QImage shown = sheet->grab().toImage();
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        red += shown.pixelColor(area.left(), y) == QColor(Qt::red);
        EXPECT_EQ(shown.pixelColor(area.left() - 2, y), QColor(Qt::white)) << y;
    }
    // Dashed: red for a good part of the edge, not all of it.
    EXPECT_GT(red, area.height() / 3);
    EXPECT_LT(red, area.height());
}

TEST_F(SheetWidget, TheCurrentSheetShowsItsPagesOnly)
{
    int changes = 0;
    sheet->OnPageChange = [&](TFormulPrinterSheet*) { ++changes; };
    sheet->SetPagesText(u"1,2"_s);
    EXPECT_FALSE(sheet->PanelVisible(Page(1)));
    sheet->SetCurrentLogPage(1);
    EXPECT_TRUE(sheet->PanelVisible(Page(1)));
    EXPECT_FALSE(sheet->PanelVisible(Page(2)));
    const QImage first = sheet->grab().toImage();
    sheet->SetCurrentLogPage(2);
    EXPECT_FALSE(sheet->PanelVisible(Page(1)));
    EXPECT_TRUE(sheet->PanelVisible(Page(2)));
    EXPECT_EQ(changes, 2);
    EXPECT_NE(sheet->grab().toImage(), first);
    if (qEnvironmentVariableIsSet("ZEFO_PRINT_DUMP"))
        sheet->grab().save(qEnvironmentVariable("ZEFO_PRINT_DUMP") + u"/sheet2.png"_s);
    // The page lies where the sheet scaler puts its position, within the printable area.
    TSheetPagePanel* panel = sheet->PagePanel(Page(2));
    EXPECT_NEAR(panel->Left(), sheet->PixelPrintArea.left(), 1);
    EXPECT_NEAR(panel->Top(), sheet->PixelPrintArea.top(), 1);
    // A number beyond the sheets shows none and does no harm.
    sheet->SetCurrentLogPage(7);
    EXPECT_FALSE(sheet->PanelVisible(Page(1)) || sheet->PanelVisible(Page(2)));
}

TEST_F(SheetWidget, DraggingAPageMovesItOnThePaper)
{
    sheet->SetPagesText(u"[1,2]"_s);
    sheet->SetCols(2);
    sheet->SetCurrentLogPage(1);
    QList<TFormulPanel*> moved;
    sheet->OnMovePanel = [&](TFormulPrinterSheet*, TFormulPanel* Panel) { moved << Panel; };
    TSheetPagePanel* panel = sheet->PagePanel(Page(1));
    const QPoint start(panel->Left() + 20, panel->Top() + 20);
    const int left = panel->Left(), top = panel->Top();
    QTest::mousePress(sheet.get(), Qt::LeftButton, {}, start);
    EXPECT_TRUE(Page(1)->GetSelected());   // a sheet of two pages selects the one pressed
    QTest::mouseMove(sheet.get(), start + QPoint(30, 12));
    QTest::mouseRelease(sheet.get(), Qt::LeftButton, {}, start + QPoint(30, 12));
    EXPECT_EQ(panel->Left(), left + 30);
    EXPECT_EQ(panel->Top(), top + 12);
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.last(), panel);
    EXPECT_EQ(Page(1)->Left, left + 30);
    // The paper position follows the pixels: 30 sheet pixels are 30 / RatioX printer pixels.
    const double unitsPerSheetPixel = 254.0 / Image().Resolution() / sheet->RatioX;
    EXPECT_NEAR(Page(1)->X, (left + 30) * unitsPerSheetPixel, unitsPerSheetPixel + 1);
    EXPECT_EQ(Page(1)->BaseX, Page(1)->X);   // at full size
    EXPECT_EQ(sheet->GetSelectedPage(), 1);

    // What is printed lies where the page was dropped: the left edge of the cell of position 1.
    Image().ClearPages();
    ASSERT_TRUE(Print({1}));
    const QImage& paper = Image().Pages().last().Image;
    const int dpi = Image().Resolution();
    EXPECT_NEAR(DarkFrom(paper, Px(Page(1)->X + 100, dpi), Px(Page(1)->Y + 146, dpi), paper.width()),
                Px(Page(1)->X + 150, dpi), 1);
}
}

namespace {
using SheetPrinting = PaperGeometry;

TEST_F(SheetPrinting, ProgressIsToldPerSheetAndPageAndASecondPrinterGetsTheUnturnedPages)
{
    TImagePrinter& printer = UsePrinter(50, Paper());
    TImagePrinter info(50, Paper());
    sheet->SetPagesText(u"1,[A=180 2],3"_s);
    QStringList steps;
    const TSheetProgressEvent progress = [&](TLogPagesRec* S, TPagesRec* P, const QString& Text) {
        steps << u"%1/%2%3"_s.arg(S->Number).arg(P ? QString::number(P->PageNo) : u"-"_s).arg(Text);
    };
    // Without a job begun nothing is printed.
    sheet->PrintSheets(&printer, &info, {1, 2, 3}, 1, progress);
    EXPECT_TRUE(steps.isEmpty());

    ASSERT_TRUE(printer.BeginDoc(u"PIT-37"_s));
    ASSERT_TRUE(info.BeginDoc(u"PIT-37"_s));
    sheet->PrintSheets(&printer, &info, {1, 2, 3}, 1, progress);
    ASSERT_FALSE(sheet->Aborted);
    ASSERT_TRUE(printer.EndDoc());
    ASSERT_TRUE(info.EndDoc());
    EXPECT_EQ(steps, QStringList({u"1/-"_s, u"1/1"_s, u"2/-"_s, u"2/2"_s, u"3/-"_s, u"3/3"_s}));
    EXPECT_EQ(printer.Pages().size(), 3);
    // The second printer is one canvas that every unturned page is painted onto
    // where the printer has it, each over the one before: the last is what shows.
    // The turned page never reaches it.
    ASSERT_EQ(info.Pages().size(), 1);
    EXPECT_EQ(info.Pages()[0].Image, printer.Pages()[2].Image);
    EXPECT_NE(info.Pages()[0].Image, printer.Pages()[1].Image);
    sheet->SetPagesText(u"[A=180 2]"_s);
    ASSERT_TRUE(printer.BeginDoc(u"PIT-37"_s));
    ASSERT_TRUE(info.BeginDoc(u"PIT-37"_s));
    sheet->PrintSheets(&printer, &info, {1}, 1, {});
    printer.EndDoc();
    info.EndDoc();
    QImage white(info.Pages().last().Image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(info.Pages().last().Image, white);
}

TEST_F(SheetPrinting, AdjustmentsMarkedOnAllSheetsRunWhenEachSheetIsPrinted)
{
    UsePrinter(50, Paper(QPageSize::A4, QPageLayout::Portrait, QMarginsF(5, 5, 5, 5)));
    sheet->SetCols(2);
    sheet->SetPagesText(u"[1,2],[3,4]"_s);
    sheet->MarkAllSheets(ssFitProportional);
    for (int n : {1, 2})
        EXPECT_TRUE(sheet->PageSet().FindSheet(n)->HasState(ssFitProportional));
    ASSERT_TRUE(Print());
    const QRect area = sheet->UnitPrintArea;
    for (int n : {1, 2}) {
        const TLogPagesRec* s = sheet->PageSet().FindSheet(n);
        EXPECT_FALSE(s->HasState(ssFitProportional)) << n;
        // Two pages side by side fit the width, which is the narrower way.
        EXPECT_NEAR(sheet->GetSheetScale(n), double(area.right() - area.left()) / (2100 + 100 + 2100 + 1) * 100, 1e-9);
        QRect b;
        ASSERT_TRUE(sheet->GetSheetBounds(s, b));
        EXPECT_EQ(b.left(), area.left()) << n;
        EXPECT_EQ(b.top(), area.top()) << n;
        EXPECT_LE(b.right(), area.right() + 1) << n;
        EXPECT_LE(b.bottom(), area.bottom()) << n;
    }
}

TEST_F(SheetPrinting, FittingsFillThePrintableAreaTheWayTheyAreAskedTo)
{
    const struct {
        const char* What;
        void (TFormulPrinterSheet::*Fit)(int);
        bool Width, Height;
    } cases[] = {
        {"width", &TFormulPrinterSheet::FitWidth, true, false},
        {"height", &TFormulPrinterSheet::FitHeight, false, true},
        {"page", &TFormulPrinterSheet::FitPage, true, true},
        {"proportional", &TFormulPrinterSheet::FitPageProportional, true, true},
    };
    for (const auto& c : cases) {
        UsePrinter(50, Paper(QPageSize::A4, QPageLayout::Landscape, QMarginsF(5, 5, 5, 5)));
        sheet->SetRows(2);
        sheet->SetPagesText(u"[1,2]"_s);
        sheet->SetCurrentLogPage(1);
        sheet->ArrangeTopToBottom(1);
        const TPagesRec* a = sheet->GetPagesList().FindPage(1);
        const TPagesRec* b = sheet->GetPagesList().FindPage(2);
        EXPECT_EQ(a->X, b->X) << c.What << ": one column";
        EXPECT_EQ(b->Y - a->Y, 2970 + 100) << c.What;
        (sheet.get()->*c.Fit)(1);
        const QRect area = sheet->UnitPrintArea;
        QRect r;
        ASSERT_TRUE(sheet->GetSheetBounds(sheet->PageSet().FindSheet(1), r));
        if (c.Width) {
            EXPECT_EQ(r.left(), area.left()) << c.What;
            EXPECT_LE(r.right(), area.right() + 1) << c.What;
        }
        if (c.Height) {
            EXPECT_EQ(r.top(), area.top()) << c.What;
            EXPECT_LE(r.bottom(), area.bottom() + 1) << c.What;
        }
        // Each fills its own way to the edge: the page fit both, proportional the narrower.
        const bool fullWidth = r.right() >= area.right() - 3;
        const bool fullHeight = r.bottom() >= area.bottom() - 3;
        if (c.Fit == &TFormulPrinterSheet::FitPage)
            EXPECT_TRUE(fullWidth && fullHeight) << c.What;
        else if (c.Fit == &TFormulPrinterSheet::FitPageProportional)
            EXPECT_TRUE(fullHeight && !fullWidth) << c.What;   // a tall column on landscape paper
        else
            EXPECT_TRUE(c.Width ? fullWidth : fullHeight) << c.What;
        // Only the page fit stretches the height apart from the width.
        EXPECT_EQ(sheet->GetSheetScaleHeight(1) != 100, c.Fit == &TFormulPrinterSheet::FitPage) << c.What;
    }
}
}
