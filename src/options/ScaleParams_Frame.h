#pragma once
#include "options/ApliParams_Form.h"

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class TSpinFloatEdit;

// "Skalowanie": the zoom list, the zoom of an opened document, the default zoom and the
// vertical stretch.
class TFrame_ScaleParams : public TParamsFrame {
    Q_OBJECT
public:
    explicit TFrame_ScaleParams(QWidget* Owner);
    bool OnUse() override;

    QListWidget* l_Scale = nullptr;
    QPushButton* b_Add = nullptr;
    QPushButton* b_Del = nullptr;
    QPushButton* b_up = nullptr;
    QPushButton* b_down = nullptr;
    QGroupBox* p_DocScale = nullptr;
    QRadioButton* sd_Adjust = nullptr;
    QRadioButton* sd_other = nullptr;
    TSpinFloatEdit* sd_eOther = nullptr;
    QRadioButton* sd_LastUse = nullptr;
    QRadioButton* sd_LastUseDoc = nullptr;
    QGroupBox* p_BeginScale = nullptr;
    QRadioButton* bs_adjust = nullptr;
    QRadioButton* bs_other = nullptr;
    TSpinFloatEdit* bs_eOther = nullptr;
    TSpinFloatEdit* e_AspectRatio = nullptr;
    TSpinFloatEdit* e_AspectRatioPrint = nullptr;
    bool ListChanged = false;

    void b_AddClick();
    void b_DelClick();
    void b_upClick();
    void b_downClick();
    void UpdateEnabling();

private:
    void moveSelected(int Delta);
};

// A zoom as the list shows it: at most one decimal, "," before it, none for a whole number.
QString ScaleListText(double Value);

void RegisterScaleParamsPage();
