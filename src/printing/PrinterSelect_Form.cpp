/*
 * Lists the system's printers in a small modal dialog and makes the picked one current. The
 * constructor fills the list from Printers and selects its current printer; the confirming button
 * hands the picked row back to Printers before the dialog closes. The caller therefore gets only
 * yes or no and finds the choice itself in Printers.
 */
#include "printing/PrinterSelect_Form.h"
#include "foundation/UCommand.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "platform/Printers.h"

using namespace Qt::StringLiterals;

TPrinterSelectDialog::TPrinterSelectDialog(QWidget* Owner) : TQORForm(Owner)
{
    setObjectName(u"PrinterSelectDialog"_s);
    setWindowTitle(u"Wybór drukarki"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(430, 160);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(u"Bevel1"_s);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 414, 105);

    Label1 = new QLabel(u"Drukarka"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(24, 30, 380, 18);

    c_PrinterList = new QComboBox(this);
    c_PrinterList->setObjectName(u"c_PrinterList"_s);
    c_PrinterList->setToolTip(u"Lista do wyboru drukarki"_s);
    c_PrinterList->setMaxVisibleItems(20);
    c_PrinterList->setGeometry(24, 52, 382, 24);
    Label1->setBuddy(c_PrinterList);

    OKBtn = new QPushButton(u"Wybierz"_s, this);
    OKBtn->setObjectName(u"OKBtn"_s);
    OKBtn->setDefault(true);
    OKBtn->setGeometry(262, 124, 75, 27);
    CancelBtn = new QPushButton(u"Anuluj"_s, this);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    CancelBtn->setAutoDefault(false);
    CancelBtn->setGeometry(345, 124, 75, 27);
    connectCommand(OKBtn, &QPushButton::clicked, this, &TPrinterSelectDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    c_PrinterList->addItems(Printers::Names());
    // The row number doubles as the printer's index, here and in OKBtnClick: the names go in
    // unsorted and without gaps, so row 2 is index 2. Sorting or filtering the list would select
    // the wrong printer.
    c_PrinterList->setCurrentIndex(Printers::Index());
}

void TPrinterSelectDialog::OKBtnClick()
{
    const int index = c_PrinterList->currentIndex();
    if (index < 0)
        AppMessageBox(u"Proszę wybrać drukarkę."_s, u"UWAGA !"_s, Questions::Button::Ok, Questions::Kind::Error);
    Printers::SetIndex(index);
    // With nothing selected the dialog stays open and the focus goes to the list, so it closes as
    // accepted only with a real row.
    if (index < 0) {
        c_PrinterList->setFocus();
        return;
    }
    accept();
}

bool SelectPrinterDialog(QWidget* Owner)
{
    TPrinterSelectDialog dialog(Owner);
    return dialog.exec() == QDialog::Accepted;
}
