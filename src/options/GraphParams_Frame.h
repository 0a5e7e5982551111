#pragma once
#include "options/ApliParams_Form.h"

class QCheckBox;
class QSlider;

// "Jakość grafiki": how smoothly the text of the form pages is drawn.
class TFrame_GraphParams : public TParamsFrame {
    Q_OBJECT
public:
    explicit TFrame_GraphParams(QWidget* Owner);
    bool OnUse() override;

    QSlider* tb_AliasLevel = nullptr;
    QCheckBox* c_AliasPrint = nullptr;
};

void RegisterGraphParamsPage();
