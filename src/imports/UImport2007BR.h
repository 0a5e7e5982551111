#pragma once
#include <QString>
#include <QStringList>

#include <memory>

#include "imports/UImport2007.h"

class QLabel;
class QWidget;

// A form saved by the accounting-office program, as picked in its chooser.
class TResultWyborFormularzaBR {
public:
    QString TaxpayerDir;     // BRDataDir() + TaxpayerKey + "/"
    QString TaxpayerKey;     // the taxpayer's folder, a name of [nazwy] in "sPodat.ini"
    int TaxpayerIndex = -1;  // line of the taxpayer in the chooser; -1 for none
    int FormIndex = -1;      // line of the form in the chooser; -1 for none
    QString FormCaption;     // the form's description
    QString FormSymbol;      // the section of "DANEFORM.FRI" it was listed from
    QString SetId;           // the set id of its line
    QString YearDir;         // TaxpayerDir + "ROK" + year + "/"
};

// Shows the form chooser for the forms with one of Symbols saved in the year folders of
// Year - 1 and Year; true when closed with OK, and Choice then describes the pick.
// Cancelled: false, Choice unchanged.
bool ChooseBRForm(TResultWyborFormularzaBR& Choice, quint16 Year, const QStringList& Symbols,
                  QWidget* Owner = nullptr);

// Last year's return (or the whole set it belongs to) from the accounting-office program,
// mapped as last year's data files are.
class TForm_Import2006BR : public TForm_Import2006 {
    Q_OBJECT
public:
    explicit TForm_Import2006BR(QWidget* Parent = nullptr);
    ~TForm_Import2006BR() override;

    QLabel* Label3 = nullptr;
    std::unique_ptr<TResultWyborFormularzaBR> FChoice;

    // Lets the user pick a return of 2006; the edit shows it. False (and no choice) when
    // the chooser was closed without one.
    bool ChooseForm();
    bool Run() override;
    bool ReadSource() override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void b_ImpClick();
    bool FChooseAtShowDone = false;
};
