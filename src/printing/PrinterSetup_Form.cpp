/*
 * Shows the settings of one printer and writes them back when the user confirms. The constructor
 * reads the printer's present state into the controls and keeps a reference to the printer;
 * nothing is changed until OK runs Apply, which sends each control's value back. Every list entry
 * carries its numeric Qt value as item data, so captions can be reworded or reordered without
 * touching Apply. Rows for which the printer reports no values are not built, and their pointers
 * stay null.
 */
#include "printing/PrinterSetup_Form.h"
#include "foundation/UCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>

#include "platform/Printers.h"

using namespace Qt::StringLiterals;

QString DuplexCaption(int Mode)
{
    switch (QPrinter::DuplexMode(Mode)) {
    case QPrinter::DuplexNone: return u"Jednostronnie"_s;
    case QPrinter::DuplexAuto: return u"Dwustronnie (jak drukarka)"_s;
    case QPrinter::DuplexLongSide: return u"Dwustronnie, wzdłuż dłuższej krawędzi"_s;
    case QPrinter::DuplexShortSide: return u"Dwustronnie, wzdłuż krótszej krawędzi"_s;
    }
    // A mode outside the four cases, which a printer can report as a plain number, still gets a
    // readable entry.
    return QString::number(Mode);
}

QString PaperSourceCaption(int Source)
{
    switch (QPrinter::PaperSource(Source)) {
    case QPrinter::OnlyOne: return u"Górny podajnik"_s;
    case QPrinter::Lower: return u"Dolny podajnik"_s;
    case QPrinter::Middle: return u"Środkowy podajnik"_s;
    case QPrinter::Manual: return u"Podawanie ręczne"_s;
    case QPrinter::Envelope: return u"Koperty"_s;
    case QPrinter::EnvelopeManual: return u"Koperty, podawanie ręczne"_s;
    case QPrinter::Auto: return u"Wybór automatyczny"_s;
    case QPrinter::Tractor: return u"Traktor"_s;
    case QPrinter::SmallFormat: return u"Mały format"_s;
    case QPrinter::LargeFormat: return u"Duży format"_s;
    case QPrinter::LargeCapacity: return u"Podajnik o dużej pojemności"_s;
    case QPrinter::Cassette: return u"Kaseta"_s;
    case QPrinter::FormSource: return u"Podajnik formularzy"_s;
    // Source numbers beyond the named ones keep their number in the caption, so 20 and 21 remain
    // distinguishable in the list.
    default: return u"Podajnik %1"_s.arg(Source);
    }
}

TPrinterSetupDialog::TPrinterSetupDialog(TPrinterDevice& Printer, QWidget* Owner) : QDialog(Owner), FPrinter(Printer)
{
    setObjectName(u"PrinterSetupDialog"_s);
    setWindowTitle(u"Parametry drukarki"_s);
    setMinimumWidth(360);
    auto* form = new QFormLayout(this);
    l_Printer = new QLabel(Printer.Name(), this);
    l_Printer->setObjectName(u"l_Printer"_s);
    form->addRow(u"Drukarka:"_s, l_Printer);
    c_Paper = new QComboBox(this);
    c_Paper->setObjectName(u"c_Paper"_s);
    const QList<QPageSize::PageSizeId> sizes{QPageSize::A4, QPageSize::A5, QPageSize::A3, QPageSize::B5,
                                             QPageSize::Letter, QPageSize::Legal};
    for (QPageSize::PageSizeId id : sizes)
        c_Paper->addItem(QPageSize::name(id), int(id));
    // findData gives -1 for a paper size that is not among the six; max turns that into row 0, A4,
    // so currentData always has a value for Apply to read.
    c_Paper->setCurrentIndex(std::max(0, c_Paper->findData(int(Printer.PageLayout().pageSize().id()))));
    form->addRow(u"Papier:"_s, c_Paper);
    c_Landscape = new QCheckBox(u"Kartka poziomo"_s, this);
    c_Landscape->setObjectName(u"c_Landscape"_s);
    c_Landscape->setChecked(Printer.Orientation() == QPageLayout::Landscape);
    form->addRow(c_Landscape);

    // Builds one optional row: the values become item data, the caption function gives their text,
    // and a current value missing from the list selects the first row. An empty list returns null
    // and adds no row, which is what Apply tests for.
    auto choice = [this, form](const QString& Name, const QString& Label, const QList<int>& Values, int Current,
                               const std::function<QString(int)>& Caption) -> QComboBox* {
        if (Values.isEmpty())
            return nullptr;
        auto* box = new QComboBox(this);
        box->setObjectName(Name);
        for (int v : Values)
            box->addItem(Caption(v), v);
        box->setCurrentIndex(std::max(0, box->findData(Current)));
        form->addRow(Label, box);
        return box;
    };
    c_Duplex = choice(u"c_Duplex"_s, u"Druk dwustronny:"_s, Printer.DuplexModes(), Printer.Duplex(), DuplexCaption);
    c_Source = choice(u"c_Source"_s, u"Źródło papieru:"_s, Printer.PaperSources(), Printer.PaperSource(),
                      PaperSourceCaption);
    QList<int> qualities = Printer.Resolutions();
    // A quality of zero or less counts as not set, and the printer's resolution is preselected
    // instead: quality 0 with resolution 600 selects the entry for 600 dpi.
    c_Quality = choice(u"c_Quality"_s, u"Jakość wydruku:"_s, qualities,
                       Printer.Quality() > 0 ? Printer.Quality() : Printer.Resolution(),
                       [](int Dpi) { return u"%1 dpi"_s.arg(Dpi); });

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole)->setObjectName(u"OKBtn"_s);
    buttons->addButton(u"Anuluj"_s, QDialogButtonBox::RejectRole)->setObjectName(u"CancelBtn"_s);
    // Apply comes before accept, so the printer already holds the choices when exec returns to
    // ShowPrinterSetup.
    connectCommand(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void TPrinterSetupDialog::Apply()
{
    // Starts from the printer's own layout and replaces only size and orientation, so the parts of
    // the layout this dialog does not show are not reset to defaults.
    QPageLayout layout = FPrinter.PageLayout();
    layout.setPageSize(QPageSize(QPageSize::PageSizeId(c_Paper->currentData().toInt())));
    layout.setOrientation(c_Landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    FPrinter.SetPageLayout(layout);
    if (c_Duplex)
        FPrinter.SetDuplex(c_Duplex->currentData().toInt());
    if (c_Source)
        FPrinter.SetPaperSource(c_Source->currentData().toInt());
    if (c_Quality)
        FPrinter.SetQuality(c_Quality->currentData().toInt());
}

bool ShowPrinterSetup(QWidget* Owner, TPrinterDevice& Printer)
{
    // The dialog only refers to Printer, which must outlive it; here the modal call ensures that.
    TPrinterSetupDialog dialog(Printer, Owner);
    return dialog.exec() == QDialog::Accepted;
}
