#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class TPrinterDevice;

// "Parametry drukarki": paper and orientation of a printer and, where the printer
// offers them, two-sided printing, the paper source and the print quality.
class TPrinterSetupDialog : public QDialog {
    Q_OBJECT
public:
    TPrinterSetupDialog(TPrinterDevice& Printer, QWidget* Owner = nullptr);

    QLabel* l_Printer = nullptr;
    QComboBox* c_Paper = nullptr;
    QCheckBox* c_Landscape = nullptr;
    // Absent (nullptr) when the printer offers no choice.
    QComboBox* c_Duplex = nullptr;
    QComboBox* c_Source = nullptr;
    QComboBox* c_Quality = nullptr;

    // The choices go to the printer.
    void Apply();

private:
    TPrinterDevice& FPrinter;
};

// Modal; true after OK, the printer then holding the choices.
bool ShowPrinterSetup(QWidget* Owner, TPrinterDevice& Printer);
// Polish names of Qt's duplex modes and paper sources.
QString DuplexCaption(int Mode);
QString PaperSourceCaption(int Source);
