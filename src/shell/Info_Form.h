#pragma once
#include "foundation/controls/UQORForm.h"

class QLabel;
class QTabWidget;

// "O programie": the program's name, version and build, and a credit for the
// library the program's windows are made with.
class Tform_info : public TQORForm {
    Q_OBJECT
public:
    explicit Tform_info(QWidget* Parent = nullptr);
    QTabWidget* PageControl1 = nullptr;
    QLabel* l_Apl = nullptr;
    QLabel* l_Version = nullptr;
};

// Shown modally over the active window and freed afterwards.
void ShowAboutWindow();
