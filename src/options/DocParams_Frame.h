#pragma once
#include "options/ApliParams_Form.h"

class QCheckBox;
class QRadioButton;
class QToolButton;
class TFontComboBox;

// "Dokumenty": upper-case display and the default data font of the documents.
class TFrame_DocParams : public TParamsFrame {
    Q_OBJECT
public:
    explicit TFrame_DocParams(QWidget* Owner);
    bool OnUse() override;

    QCheckBox* c_UpperCaseDef = nullptr;
    QCheckBox* c_UpperCaseDoc = nullptr;
    QCheckBox* c_FontsDocDoc = nullptr;
    TFontComboBox* e_FontsDoc = nullptr;
    QToolButton* b_FontsBDoc = nullptr;
    QToolButton* b_FontsIDoc = nullptr;
    QRadioButton* r_Black = nullptr;
    QRadioButton* r_Blue = nullptr;

private:
    QString m_StoredFontName;
};

// Blue as the settings keep a colour.
inline constexpr int DocFontBlue = 0xFF0000;

// The default data font and colour given to the open documents of every document window
// that follow the defaults, which are redrawn; a document whose stored font changed is
// marked changed.
void CarryDocumentDefaults(const QString& FontName, int FontStyle, int FontColor);

void RegisterDocParamsPage();
