#pragma once
#include "foundation/controls/UQORForm.h"

class QButtonGroup;
class QCheckBox;
class QFontComboBox;
class QRadioButton;
class QToolButton;
class TFormulData;

// "Właściwości dokumentu": the data font, colour, upper case and strike-out of
// empty fields of one document. Accepting writes them into the document.
class TForm_FontDoc : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_FontDoc(QWidget* Owner = nullptr);

    void SetDocument(TFormulData* Document);
    void UpdateFontControls();
    void c_FontDefaultClick();
    // Writes the dialog into the document (the OK button runs it before closing).
    void BitBtn1Click();

private:
    TFormulData* m_Document = nullptr;
    QFontComboBox* m_Fonts = nullptr;
    QCheckBox* m_FontDefault = nullptr;
    QToolButton* m_Bold = nullptr;
    QToolButton* m_Italic = nullptr;
    QButtonGroup* m_Color = nullptr;
    QCheckBox* m_UpperCase = nullptr;
    QCheckBox* m_StrikeOut = nullptr;
    QRadioButton* m_Line = nullptr;
    QRadioButton* m_Cross = nullptr;
    QCheckBox* m_NoScreen = nullptr;
};
