#pragma once
#include <QString>
#include <QStringList>

#include "foundation/controls/UQORForm.h"
#include "imports/UBRData.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTimer;
class QWidget;

// What both choosers of the accounting-office data share: the taxpayers of the data
// folder above, narrowed by typing, and below a list that follows the taxpayer selected
// (the employees, or the saved forms).
class TBRTaxpayerChooser : public TQORForm {
    Q_OBJECT
public:
    explicit TBRTaxpayerChooser(QWidget* Owner = nullptr);
    ~TBRTaxpayerChooser() override;

    QWidget* Panel3 = nullptr;
    QWidget* SearchPanel = nullptr;
    QLabel* l_Szukaj = nullptr;
    QLineEdit* e_Szukaj = nullptr;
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
    QStringList FTaxpayerLines;

    // The [nazwy] lines of "sPodat.ini" become the upper list.
    void SetTaxpayerLines(const QStringList& Lines);
    void FilterTaxpayers();
    void SelectTaxpayer(int Index);
    void SelectTaxpayerByKey(const QString& Key);
    // Line index of the selected taxpayer; -1 for none.
    int SelectedTaxpayerIndex() const;
    // The folder key of taxpayer line Index; empty for none.
    QString TaxpayerKey(int Index) const;
    // "0001. Name", as the upper list shows the taxpayer of line Index.
    QString TaxpayerListText(int Index) const;

    // The line index an item of List carries, when it is selected; -1 for none.
    static int SelectedLineIndex(const QListWidget* List);
    // Selects the item at Row (none when out of range) without telling anyone.
    static void SelectRow(QListWidget* List, int Row);

protected:
    // Fills the lower list anew for the selected taxpayer.
    virtual void LoadLowerList() = 0;
    // Narrows the lower list by its search text.
    virtual void FilterLowerList() = 0;
    // A search edit got the focus.
    virtual void SearchEntered(QLineEdit* Edit);
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// "Wybór podatnika lub pracownika": the taxpayers of the accounting-office data folder
// above, the employees of the one selected below, both narrowed by typing.
class TForm_PodatList : public TBRTaxpayerChooser {
    Q_OBJECT
public:
    explicit TForm_PodatList(QWidget* Owner = nullptr);
    ~TForm_PodatList() override;

    QPushButton* b_OK1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    QStringList FEmployeeNames;
    QString FVariantNo;
    QString FVariantName;
    bool FTaxpayersOnly = false;
    bool FSkipVariant = false;
    QStringList FEmployeeLines;

    void LoadTaxpayers();
    void LoadEmployees();
    void FilterEmployees();
    void SetTaxpayersOnly(bool Value);
    // Line index of the selected employee; -1 for none.
    int SelectedEmployeeIndex() const;

    void b_OK1Click();
    void b_OK2Click();

protected:
    void LoadLowerList() override { LoadEmployees(); }
    void FilterLowerList() override { FilterEmployees(); }
    void SearchEntered(QLineEdit* Edit) override;

private:
    void setDefaultButton(QPushButton* Button);
};

// Shows the chooser for Choice; true when it was closed with OK, and Choice then
// describes the pick. Cancelled: false, Choice unchanged.
bool ChooseBRPerson(TResultWyborPodatLubPrac& Choice, bool TaxpayersOnly, bool SkipVariant, QWidget* Owner = nullptr);
