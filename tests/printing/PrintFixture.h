#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/USourceElements.h"
#include "foundation/UApliParams.h"
#include "platform/Printers.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "printing/UFormulPrinterSheet.h"
#include "docwindow/UFormulWindowController.h"

// A PIT-37 on a printer sheet whose printer writes images: what lands on the
// paper can be looked at pixel by pixel.
struct PrintFixture : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    std::unique_ptr<TFormulWindowController> window;
    TFormulData* doc = nullptr;
    std::unique_ptr<TFormulPrinterSheet> sheet;

    static QPageLayout Paper(QPageSize::PageSizeId Size = QPageSize::A4,
                             QPageLayout::Orientation Orientation = QPageLayout::Portrait,
                             QMarginsF Margins = QMarginsF(0, 0, 0, 0))
    {
        return QPageLayout(QPageSize(Size), Orientation, Margins, QPageLayout::Millimeter);
    }

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(QStringLiteral("reg")));
        FreeApliParams();
        window = std::make_unique<TFormulWindowController>();
        doc = window->LoadDefinition(QStringLiteral("PIT37_12.AFDef"), nullptr, false, false, false);
        ASSERT_NE(doc, nullptr);
        UsePrinter(75, Paper());
    }
    void TearDown() override
    {
        sheet.reset();
        window.reset();
        Printers::SetProvider({});
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }

    // The printers are one image printer of this resolution and paper; a new
    // printer sheet shows its paper.
    TImagePrinter& UsePrinter(int Dpi, const QPageLayout& Layout)
    {
        sheet.reset();
        Printers::SetProvider({[] { return QStringList{QStringLiteral("Obraz testowy")}; },
                               [Dpi, Layout](const QString&) -> std::unique_ptr<TPrinterDevice> {
                                   return std::make_unique<TImagePrinter>(Dpi, Layout);
                               }});
        sheet = std::make_unique<TFormulPrinterSheet>();
        sheet->resize(400, 600);
        sheet->SetFormulData(doc);
        return Image();
    }
    TImagePrinter& Image() { return dynamic_cast<TImagePrinter&>(Printers::Current()); }

    // One job of the listed sheets (all when none are given); false when it was aborted.
    bool Print(QList<int> Sheets = {})
    {
        if (Sheets.isEmpty())
            for (int i = 1; i <= sheet->SheetCount(); ++i)
                Sheets << i;
        TPrinterDevice& printer = Printers::Current();
        EXPECT_TRUE(printer.BeginDoc(QStringLiteral("PIT-37")));
        sheet->PrintSheets(&printer, nullptr, Sheets, 1, {});
        if (sheet->Aborted) {
            printer.Abort();
            return false;
        }
        EXPECT_TRUE(printer.EndDoc());
        return true;
    }

    // 0.1 mm on the paper to pixels of a page image.
    static int Px(double Units, int Dpi) { return int(std::lround(Units * Dpi / 254.0)); }

    static bool Dark(QRgb C) { return qGray(C) < 128; }

    // The first dark pixel of row Y at or right of X; -1 when none before Limit.
    static int DarkFrom(const QImage& Image, int X, int Y, int Limit)
    {
        for (int x = std::max(0, X); x < std::min(Limit, Image.width()); ++x)
            if (Dark(Image.pixel(x, Y)))
                return x;
        return -1;
    }
    static int DarkDownFrom(const QImage& Image, int X, int Y, int Limit)
    {
        for (int y = std::max(0, Y); y < std::min(Limit, Image.height()); ++y)
            if (Dark(Image.pixel(X, y)))
                return y;
        return -1;
    }

    // The element of the definition drawn for a field of that symbol.
    const TSourceElement* FieldElement(const QString& Symbol) const
    {
        for (const TSourceElement* e : doc->Elements())
            if (e->Kind() == TSourceKind::Field && e->Symbol == Symbol && e->SubSymbol.isEmpty())
                return e;
        return nullptr;
    }
};
