#pragma once
// The pop-up frames of a payment form's amount: the amount, transfer or cash, and
// for cash whether the amount in words is written in three-letter codes or in
// full words. The slip keeps the choices in field 6 and the parameter "bpw_tks",
// the order to the tax office in its fields 900 and 901.
#include "formview/FormulField_Frame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormulEditManager;

class TFrame_KwotaField : public TFrame_FormulField {
    Q_OBJECT
public:
    explicit TFrame_KwotaField(QWidget* AOwner);

    QLabel* l_Kwota = nullptr;
    QLineEdit* e_Kwota = nullptr;
    QCheckBox* c_Przelew = nullptr;
    QCheckBox* c_Wplata = nullptr;
    QCheckBox* c_rodz1 = nullptr;
    QCheckBox* c_rodz2 = nullptr;
    QPushButton* b_Dalej = nullptr;

    void DalejClick();

protected:
    void BeforeCreate() override { SetKeepClickHandlers(true); }
    void LoadValues() override;
    bool StoreValues() override;
    TFormulField* GetCurrentField() override;

    virtual int AmountField() const = 0;
    virtual bool Transfer() = 0;
    virtual bool Cash() = 0;
    // 0 three-letter codes, 1 full words.
    virtual int WordsMode() = 0;
    virtual void WriteTransfer(bool Cash) = 0;
    virtual void WriteWordsMode(int Mode) = 0;

private:
    void pairClick(QCheckBox* Clicked, QCheckBox* Other);
    bool Storing = false;
};

class TFrame_KwotaBPWField : public TFrame_KwotaField {
    Q_OBJECT
public:
    using TFrame_KwotaField::TFrame_KwotaField;

protected:
    int AmountField() const override { return 7; }
    bool Transfer() override;
    bool Cash() override;
    int WordsMode() override;
    void WriteTransfer(bool Cash) override;
    void WriteWordsMode(int Mode) override;
};

class TFrame_KwotaUSPField : public TFrame_KwotaField {
    Q_OBJECT
public:
    using TFrame_KwotaField::TFrame_KwotaField;

protected:
    int AmountField() const override { return 5; }
    bool Transfer() override;
    bool Cash() override;
    int WordsMode() override;
    void WriteTransfer(bool Cash) override;
    void WriteWordsMode(int Mode) override;
};

// The field-frame procedures of the two modules: the frame of the amount field,
// and of field 6 (order) or 8 (slip) while cash is chosen; nullptr otherwise.
QWidget* CreateKwotaBPWFrame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field, TFormulEditManager* Manager);
QWidget* CreateKwotaUSPFrame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field, TFormulEditManager* Manager);
