#pragma once
#include "options/ApliParams_Form.h"

class QCheckBox;

// "Internet": whether the program looks for a newer version when it starts. Sections of
// other subsystems (the proxy) are added to it through RegisterParamsSection.
class TFrame_InternetParams : public TParamsFrame {
    Q_OBJECT
public:
    explicit TFrame_InternetParams(QWidget* Owner);
    bool OnUse() override;

    QCheckBox* c_AutoUpdate = nullptr;
};

void RegisterInternetParamsPage();
