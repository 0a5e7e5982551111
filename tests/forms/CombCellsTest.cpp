#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "docwindow/UFormulWindowController.h"
#include "../formview/RenderFixture.h"

using namespace Qt::StringLiterals;

namespace {

bool isDark(QRgb C)
{
    return qRed(C) < 100 && qGreen(C) < 100 && qBlue(C) < 100;
}

// The cells of a comb field that hold ink, as the page paints them at 300 dpi; the
// middle of each cell is looked at, away from the lines between the cells.
QString inkedCells(const QString& Definition, const QString& Symbol, const QString& Value, bool Amount)
{
    TFormulWindowController controller;
    TFormulData* doc = controller.LoadDefinition(Definition, nullptr, false, false, false);
    if (!doc)
        return u"no form"_s;
    TFormulField* field = doc->FindField(Symbol);
    if (!field || !field->SourceElement())
        return u"no field"_s;
    if (Amount)
        field->SetStoredValueText(Value);
    else
        field->SetValue(Value);
    const TSourceElement& e = *field->SourceElement();

    QImage image(10, 10, QImage::Format_RGB32);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const std::unique_ptr<TScaler> scaler = CreateDeviceScaler(image, true, 100);
    TFormulPanel panel;
    SetUpPrintPanel(panel, scaler.get(), doc);
    panel.SetScaleXY(100, 100);
    panel.SetActivePage(e.Page);
    image = QImage(panel.Width(), panel.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        panel.Paint(painter);
    }

    QString cells;
    const double width = double(e.X2 - e.X1 + 1) / e.MaxChars;
    for (int c = 0; c < e.MaxChars; ++c) {
        const int left = int(e.X1 + c * width + width / 4);
        QRect units(QPoint(left, e.Y1 + (e.Y2 - e.Y1) / 4), QPoint(int(left + width / 2), e.Y2 - (e.Y2 - e.Y1) / 4));
        const QRect px = scaler->UnitsToDeviceRect(units, true);
        int ink = 0;
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x)
                if (image.rect().contains(x, y) && isDark(image.pixel(x, y)))
                    ++ink;
        cells += ink > 3 ? u'#' : u'.';
    }
    return cells;
}

}   // namespace

// Each character of a comb field in its own cell: a NIP in the middle of its 13 cells,
// the amount of a payment slip at the right end of its 15 cells without an empty cell
// for the thousands blank.
TEST(CombCells, EachCharacterTakesOneCellAndABlankBetweenThousandsNone)
{
    const struct {
        QString Definition, Symbol, Value;
        bool Amount;
        QString Cells;
    } cases[] = {
        {u"PIT37_12.AFDef"_s, u"1"_s, u"1234567890"_s, false, u"..##########."_s},
        {u"USP1_2.AFDef"_s, u"5"_s, u"1234.56"_s, true, u"........#######"_s},
        {u"USP1_2.AFDef"_s, u"5"_s, u"1234567.89"_s, true, u".....##########"_s},
        {u"USP1_2.AFDef"_s, u"5"_s, u"12.50"_s, true, u"..........#####"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inkedCells(c.Definition, c.Symbol, c.Value, c.Amount).toStdString(), c.Cells.toStdString())
            << c.Definition.toStdString() << " " << c.Value.toStdString();
}
