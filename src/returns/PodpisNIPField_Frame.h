#pragma once
// The signature frames of the registration forms NIP-1 and NIP-3: who signs, the
// applicant or the person representing the applicant. Each choice is a one-option
// check field ("01" ticked); the two exclude each other.
#include "formview/FormulField_Frame.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TFormulEditManager;

class TFrame_PodpisNIPField : public TFrame_FormulField {
    Q_OBJECT
public:
    explicit TFrame_PodpisNIPField(QWidget* AOwner);

    QLabel* Label1 = nullptr;
    QCheckBox* c_s = nullptr;
    QCheckBox* c_or = nullptr;
    QPushButton* b_Dalej = nullptr;

    void DalejClick();

protected:
    void BeforeCreate() override { SetKeepClickHandlers(true); }
    void AfterCreate() override;
    void LoadValues() override;
    bool StoreValues() override;

    // The number shown in the label, the applicant's field, the representative's field.
    virtual int LabelNumber() const = 0;
    virtual int ApplicantField() const = 0;
    virtual int RepresentativeField() const = 0;

private:
    void boxClick(QCheckBox* Clicked, QCheckBox* Other);
    bool Storing = false;
};

class TFrame_PodpisNIP1Field : public TFrame_PodpisNIPField {
    Q_OBJECT
public:
    using TFrame_PodpisNIPField::TFrame_PodpisNIPField;

protected:
    int LabelNumber() const override { return 130; }
    int ApplicantField() const override { return 206; }
    int RepresentativeField() const override { return 205; }
};

class TFrame_PodpisNIP3Field : public TFrame_PodpisNIPField {
    Q_OBJECT
public:
    using TFrame_PodpisNIPField::TFrame_PodpisNIPField;

protected:
    int LabelNumber() const override { return 66; }
    int ApplicantField() const override { return 106; }
    int RepresentativeField() const override { return 105; }
};

// The field-frame procedures of the two forms (their own field lists choose the fields).
QWidget* CreatePodpisNIP1Frame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field,
                               TFormulEditManager* Manager);
QWidget* CreatePodpisNIP3Frame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field,
                               TFormulEditManager* Manager);
