#pragma once
#include "foundation/controls/UQORForm.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// Lets the user pick another printer of the system.
class TPrinterSelectDialog : public TQORForm {
    Q_OBJECT
public:
    explicit TPrinterSelectDialog(QWidget* Owner = nullptr);

    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* c_PrinterList = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

public Q_SLOTS:
    void OKBtnClick();
};

// Shows the printer choice modally; true when it was closed with "Wybierz",
// the chosen printer then being the current one.
bool SelectPrinterDialog(QWidget* Owner = nullptr);
