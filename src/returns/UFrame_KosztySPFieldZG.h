#pragma once
// The employment-cost frame of a PIT/ZG income column (positions 9 and 10): the
// revenue of the row above the costs, which go into the cost fields of the
// column's own base (430 to 435 or 440 to 445) as on the return.
#include "returns/UFrame_KosztySPField.h"

class TFrame_KosztySPFieldZG : public TFrame_KosztySPField {
    Q_OBJECT
public:
    // FieldBase: 30 for position 9, 40 for position 10.
    TFrame_KosztySPFieldZG(QWidget* AOwner, int FieldBase);

    template <class THost>
    static TFrame_KosztySPFieldZG* Create(QWidget* AOwner, TCustomFormulCalc* Calc, int FieldBase,
                                          TFormulField* Field, const QRect& R, THost* Manager)
    {
        auto* frame = new TFrame_KosztySPFieldZG(AOwner, FieldBase);
        frame->Initialize(Calc, Field, R, Manager);
        return frame;
    }

    QLabel* Label1 = nullptr;
    QLineEdit* e_PrzychodSP = nullptr;

protected:
    void SetUpPerson() override;
    QString CaptionFormat() const override;
    void LoadIncome() override;
    void StoreIncome() override;
    TFormulField* CurrentFieldOtherwise() override { return IncomeField(); }

private:
    TFormulField* IncomeField() const;
    int FFieldBase = 0;
};

// The PIT/ZG field-frame procedure: the frame of position 9 or 10, nullptr for any other.
QWidget* CreateKosztySPFrameZG(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field,
                               TFormulEditManager* Manager);
// The fields that frame keeps its entries in beside the form's: the allowance flag of
// its one person.
void MakeKosztySPFieldsZG(TFormulData* Doc);
