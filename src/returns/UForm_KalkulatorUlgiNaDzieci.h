#pragma once
// The child-relief calculator of PIT/O: a dialog that works out the largest
// relief for raising children from their number and, for divorced or separated
// parents, from the children living with the taxpayer month by month, and the
// field procedure that opens it and writes the result into the PIT/O.
#include <QCheckBox>
#include <QDialog>

#include <array>
#include <functional>

#include "formengine/UFormulModule.h"
#include "platform/Currency.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TFormulData;
class TPITFormulCalc;

// The relief for one child over the whole year.
Currency KwotaUlgiNaDziecko();   // 1 145,08

// The one record the dialog edits.
struct TKalkulatorUlgiData {
    int IloscDzieci = 0;
    bool CzyRozwod = false;
    bool CalyRok = false;
    std::array<int, 12> iloscDzieci{};   // January to December
    Currency KwotaUlgi;
};

// The relief of children living with the taxpayer in some months: a twelfth of
// AmountPerChild per child and month, the running total kept to 0.0001 zł
// (half to even) after every month.
Currency MonthlyChildRelief(const std::array<int, 12>& Children, Currency AmountPerChild);

// A check box whose text wraps to its width.
class TWrapCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    bool hitButton(const QPoint& Pos) const override { return rect().contains(Pos); }

private:
    int IndicatorWidth() const;
};

class TForm_KalkulatorUlgiNaDzieci : public QDialog {
    Q_OBJECT
public:
    explicit TForm_KalkulatorUlgiNaDzieci(QWidget* Owner = nullptr);

    void Recalculate();
    void SetAmountPerChild(Currency Value) { AmountPerChild = Value; }
    void SetJointReturn(bool Value) { Joint = Value; }
    void SetFormulData(TFormulData* Value) { FormulData = Value; }

    // The record; LoadRecord shows a new one as the data-bound controls would.
    const TKalkulatorUlgiData& Data1() const { return FData; }
    void LoadRecord(const TKalkulatorUlgiData& Data);

    // --- designed components ---
    QFrame* p_top = nullptr;
    QLabel* Label1 = nullptr;
    QSpinBox* e_IloscDzieci = nullptr;
    QToolButton* b_help1 = nullptr;
    QCheckBox* c_Czyrozwod = nullptr;
    TWrapCheckBox* c_CalyRok = nullptr;
    QFrame* p_Mies = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QLabel*, 12> MonthLabels{};      // Label2, Label4 .. Label14
    std::array<QSpinBox*, 12> e_IloscDzieciM{}; // e_IloscDzieci1 .. e_IloscDzieci12
    QFrame* p_Bottom = nullptr;
    QLabel* Label15 = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QPushButton* b_OK = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void buildCountPanel();
    void buildMonthsPanel();
    void buildButtonsPanel();
    void FormShow();
    // A value of the record changed: the relief is computed again.
    void RecordChanged();
    void c_CalyRokChange();
    void e_IloscDzieciChange(QSpinBox* Sender);
    // The record as a new dialog starts it: every count and box empty.
    void StartEmptyRecord();
    void b_help1Click();
    // The record into the controls, without their change handlers.
    void ShowRecord();

    TKalkulatorUlgiData FData;
    Currency AmountPerChild;
    bool Joint = false;
    bool Updating = false;
    TFormulData* FormulData = nullptr;
};

// Whether the PIT/O of a calculation object uses the spouse's columns (its Joint flag).
using TJointReturnQuery = std::function<bool(TPITFormulCalc* Calc)>;

// The field procedure: opens the dialog for the PIT/O of the host's calculation
// object and, on "Akceptuj", writes the numbers and the relief into it.
void KalkulatorUlgiNaDzieci(THostQueryProc Query, void* Reserved, int FieldNo, const THostQueryHandler& Handler,
                            int Reserved2, const TJointReturnQuery& JointReturn);

// The same as the PIT/O publishes it under "KalkulatorUlgiNaDzieci".
TFormulFieldProc KalkulatorUlgiNaDzieciProc(TJointReturnQuery JointReturn);
