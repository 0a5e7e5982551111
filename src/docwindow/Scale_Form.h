#pragma once
#include "foundation/controls/UQORForm.h"

class QAbstractButton;
class QComboBox;
class QDoubleSpinBox;

// The small dialog that asks for a zoom in percent.
class TForm_Scale : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_Scale(QWidget* Owner = nullptr);

    double Value() const;
    void SetValue(double Value);

private:
    QDoubleSpinBox* m_Scale = nullptr;
};

// The dialog under Combo (its bottom-left corner); True with the new value on OK.
bool AskScale(double& Scale, QComboBox* Combo);
// The same captioned "Dodaj skalę", starting at 0, under Button.
bool AskNewScale(double& Scale, QAbstractButton* Button);
