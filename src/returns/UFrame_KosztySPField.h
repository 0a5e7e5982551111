#pragma once
// The pop-up frame of a position of one person's employment costs: one amount
// and what applies (several employments, commuting, separation allowance). The
// amount goes into one of four cost fields by kind, B+400 to B+403, beside the
// personal tickets (B+404) and the costs without limit (B+405), so that the
// return applies the limit of that kind. The allowance flag lives in 890+P.
#include "formview/FormulField_Frame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFormulData;
class TFormulEditManager;

class TFrame_KosztySPField : public TFrame_FormulField {
    Q_OBJECT
public:
    explicit TFrame_KosztySPField(QWidget* AOwner);

    // B: the cost fields are B+400 to B+405.
    int Base() const { return FBase; }
    // 1 taxpayer, 2 spouse.
    int Person() const { return FPerson; }
    // The cost field (400 to 403) the two check boxes choose.
    int ChosenKind() const;

    QLabel* l_Caption = nullptr;
    QLabel* l_KosztySP = nullptr;
    QLineEdit* e_KosztySP = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* c_WieleSP = nullptr;
    QCheckBox* c_Dojazd = nullptr;
    QCheckBox* c_Dodatek = nullptr;
    QLabel* l_KosztBiletow = nullptr;
    QLineEdit* e_KosztBiletow = nullptr;
    QLabel* l_KosztyBezLim = nullptr;
    QLineEdit* e_KosztyBezLim = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QPushButton* b_Dalej = nullptr;

    void DalejClick();
    void SetFocus() override;

protected:
    void BeforeCreate() override { SetKeepClickHandlers(true); }
    void SetField(TFormulField* Field) override;
    void LoadValues() override;
    bool StoreValues() override;
    TFormulField* GetCurrentField() override;
    void resizeEvent(QResizeEvent* Event) override;

    // Set by SetField; the ZG frame sets them its own way.
    virtual void SetUpPerson();
    virtual QString CaptionFormat() const;
    virtual void LoadIncome() {}
    virtual void StoreIncome() {}
    virtual TFormulField* CurrentFieldOtherwise() { return nullptr; }

    TFormulField* CostField(int K) const;
    bool StoreText(TFormulField* Field, const QString& Text, QWidget* Control);
    // Tab goes from First through the costs and their switches; the frame opens in First.
    void OrderEntries(QWidget* First);
    // The controls below the costs edit move down by Shift pixels.
    void ShiftBelowCosts(int Shift);

    int FBase = 0;
    int FPerson = 1;
    QString FPersonWord;
    bool FStoring = false;

private:
    void DojazdClick(QObject* Source);
    void DodatekClick(QObject* Source);
    void HelpClick();
    void Arrange();
    bool FArranging = false;
};

// The field-frame procedure of PIT-37 (36, 63) and PIT-36 (42, 85): the frame of the costs position.
QWidget* CreateKosztySPFrame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field,
                             TFormulEditManager* Manager);

// Makes the allowance flags of persons 1 to Persons (891, 892) in Doc as the frame
// stores them: a set read from a text finds them there before any frame is opened.
void MakeKosztySPFields(TFormulData* Doc, int Persons);
