#pragma once
#include <QString>
#include <QStringList>

#include "foundation/controls/UQORForm.h"
#include "shell/UBRData.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTimer;
class QWidget;

// "Wybór podatnika lub pracownika": the taxpayers of the accounting-office data folder
// above, the employees of the one selected below, both narrowed by typing.
class TForm_PodatList : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_PodatList(QWidget* Owner = nullptr);
    ~TForm_PodatList() override;

    QWidget* Panel3 = nullptr;
    QWidget* SearchPanel = nullptr;
    QLabel* l_Szukaj = nullptr;
    QLineEdit* e_Szukaj = nullptr;
    QPushButton* b_OK1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QListWidget* ListBox = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* e_Szukaj2 = nullptr;
    QPushButton* b_OK2 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;

    QStringList FTaxpayerNames;
    QStringList FEmployeeNames;
    QString FVariantNo;
    QString FVariantName;
    bool FTaxpayersOnly = false;
    bool FSkipVariant = false;
    QStringList FTaxpayerLines;
    QStringList FEmployeeLines;

    void LoadTaxpayers();
    void FilterTaxpayers();
    void SelectTaxpayer(int Index);
    void SelectTaxpayerByKey(const QString& Key);
    void LoadEmployees();
    void FilterEmployees();
    void SetTaxpayersOnly(bool Value);
    // Line indexes of the selected taxpayer and employee; -1 for none.
    int SelectedTaxpayerIndex() const;
    int SelectedEmployeeIndex() const;
    // "0001. Name", as the upper list shows the taxpayer of line Index.
    QString TaxpayerListText(int Index) const;

    void b_OK1Click();
    void b_OK2Click();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void setDefaultButton(QPushButton* Button);
};

// Shows the chooser for Choice; true when it was closed with OK, and Choice then
// describes the pick. Cancelled: false, Choice unchanged.
bool ChooseBRPerson(TResultWyborPodatLubPrac& Choice, bool TaxpayersOnly, bool SkipVariant, QWidget* Owner = nullptr);
