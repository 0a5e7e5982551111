/*
 * Holds the working half of the export dialogs. A derived dialog makes its widgets with the Make
 * methods, fills the printer list and then calls ConnectCommands, which needs the list and the
 * buttons to exist. The file edit is where the name is kept, and the save dialog only writes into
 * it. The export button runs the callback of the derived dialog, which can have FileNameAccepted
 * check the name and ask about files to be replaced while the dialog is still open.
 */
#include "printing/UExportDialog.h"
#include "foundation/UCommand.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Printers.h"
#include "platform/Questions.h"
#include "printing/UExportPDF.h"

using namespace Qt::StringLiterals;

namespace {
const QString kWarning = u"UWAGA !"_s;
}   // namespace

int TExportDialog::What() const
{
    // The button ids follow the order on screen, not the export's own numbering, so 1 and 2 change
    // places. No checked button gives id -1 and counts as the visible document.
    switch (rg_Items->checkedId()) {
    case 1: return 2;
    case 2: return 1;
    default: return 0;
    }
}

void TExportDialog::OpenFileChooser()
{
    FilenameEdit->setFocus();
    if (!OnChooseFile)
        return;
    const QString current = FilenameEdit->text();
    const QString name = OnChooseFile(this, current.isEmpty() ? ProposedFileName : current);
    if (!name.isEmpty())
        FilenameEdit->setText(name);
}

void TExportDialog::MakeFileEdit(QWidget* Owner)
{
    FilenameEdit = new QLineEdit(Owner);
    FilenameEdit->setObjectName(u"FilenameEdit"_s);
    FilenameButton = new QPushButton(u"..."_s, Owner);
    FilenameButton->setObjectName(u"FilenameButton"_s);
}

void TExportDialog::MakePrinterList(QWidget* Owner)
{
    c_PrinterList = new QComboBox(Owner);
    c_PrinterList->setObjectName(u"c_PrinterList"_s);
    c_PrinterList->setMaxVisibleItems(20);
}

void TExportDialog::FillPrinterList()
{
    const QStringList printers = Printers::Names();
    c_PrinterList->addItem(u"Bez drukarki"_s);
    if (printers.isEmpty()) {
        c_PrinterList->setCurrentIndex(0);
        UsePrinter = false;
    } else {
        c_PrinterList->addItems(printers);
        // Row 0 is the entry without a printer, so printer 2 stands in row 3.
        c_PrinterList->setCurrentIndex(Printers::Index() + 1);
        UsePrinter = true;
    }
}

QHBoxLayout* TExportDialog::MakeButtons(QWidget* Owner)
{
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(u"&Eksportuj"_s, Owner);
    Button1->setObjectName(u"Button1"_s);
    Button1->setDefault(true);
    Button2 = new QPushButton(u"Anuluj"_s, Owner);
    Button2->setObjectName(u"Button2"_s);
    Button3 = new QPushButton(u"&Pomoc"_s, Owner);
    Button3->setObjectName(u"Button3"_s);
    Button3->hide();
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    return buttons;
}

void TExportDialog::ConnectCommands(const QString& Title, const QString& Filter, const QString& Extension,
                                    std::function<void()> Export)
{
    // The activated signal comes only from the user's own choice, so filling the list does not
    // touch the current printer. Row 3 makes printer 2 current in Printers, where the export later
    // looks it up.
    connectCommand(c_PrinterList, &QComboBox::activated, this, [this](int Index) {
        UsePrinter = Index > 0;
        if (UsePrinter)
            Printers::SetIndex(Index - 1);
    });
    connectCommand(FilenameButton, &QPushButton::clicked, this, [this] { OpenFileChooser(); });
    connectCommand(Button1, &QPushButton::clicked, this, std::move(Export));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    OnChooseFile = [Title, Filter, Extension](QWidget* Owner, const QString& Current) {
        // The files the export would write over are asked about once the export is chosen:
        // the name picked here may still gain an extension or stand for numbered files.
        QString name = QFileDialog::getSaveFileName(Owner, Title, Current, Filter, nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
        // A cancelled dialog must stay an empty name, or OpenFileChooser would put a bare
        // extension in the edit. "raport" gains the extension, while "raport.v2" already has the
        // suffix "v2" and is kept.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += Extension;
        return name;
    };
}

bool TExportDialog::FileNameAccepted()
{
    const QString name = FilenameEdit->text();
    if (name.isEmpty()) {
        Questions::message(u"Wprowadź nazwę pliku !"_s, kWarning, Questions::Kind::Error);
        // The result is false even when a name gets picked here, so the user presses the export
        // button again and the new name goes through all the checks.
        OpenFileChooser();
        return false;
    }
    if (!IsValidExportFileName(name)) {
        Questions::message(u"Nazwa pliku jest nieprawidłowa. Proszę poprawić !"_s, kWarning, Questions::Kind::Error);
        return false;
    }
    return ReplaceAccepted(OutputFiles ? OutputFiles(name) : QStringList());
}

void TExportDialog::Propose(const QString& Proposed)
{
    FilenameEdit->setText(Proposed);
}

bool ReplaceAccepted(const QStringList& Files)
{
    QStringList there;
    for (const QString& file : Files)
        if (QFileInfo::exists(file))
            there << file;
    if (there.isEmpty())
        return true;
    // A long list is named by its first files.
    constexpr int kNamed = 5;
    // With seven files found, the first five are listed and "..." stands for the other two.
    QString names = there.mid(0, kNamed).join(u'\n');
    if (there.size() > kNamed)
        names += u"\n..."_s;
    const QString text = there.size() == 1 ? u"%1 - Ten plik już istnieje. \n\nCzy chcesz go zastąpić ?"_s.arg(names)
                                           : u"%1 - Te pliki już istnieją. \n\nCzy chcesz je zastąpić ?"_s.arg(names);
    return Questions::ask(text, kWarning, Questions::Button::Yes | Questions::Button::No, Questions::Button::No,
                          Questions::Kind::Question)
        == Questions::Button::Yes;
}

void TExportDialog::RemoveSetItem()
{
    // The items must have been made already, as button 2 has to exist. Once it is gone, What()
    // yields only 0 or 2.
    QAbstractButton* set = rg_Items->button(2);
    rg_Items->removeButton(set);
    delete set;
}
