#pragma once
#include <QFont>

#include "options/ApliParams_Form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// "Ogólne": hints, the font of the document and print windows, the font of the others.
class TFrame_UniversalParams : public TParamsFrame {
    Q_OBJECT
public:
    explicit TFrame_UniversalParams(QWidget* Owner);
    bool OnUse() override;

    QCheckBox* c_ShowHint = nullptr;
    QLineEdit* c_Fonts = nullptr;
    QToolButton* c_FontsButton = nullptr;
    QLabel* l_FontsSize = nullptr;
    QToolButton* b_FontsB = nullptr;
    QToolButton* b_FontsI = nullptr;
    QLineEdit* c_Fonts2 = nullptr;
    QToolButton* c_Fonts2Button = nullptr;
    QLabel* l_FontsSize2 = nullptr;
    QToolButton* b_FontsB2 = nullptr;
    QToolButton* b_FontsI2 = nullptr;

    void c_FontsButtonClick();
    void c_Fonts2ButtonClick();
    void b_FontsClick();

private:
    void showFonts();
    // Every page stores (the dialog's "Zastosuj") and the windows take the new fonts.
    void fontsChanged();
    void askFont(QFont& Font);

    QFont m_Font;
    QFont m_Font2;
};

void RegisterUniversalParamsPage();
