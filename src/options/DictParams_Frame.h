#pragma once
#include <QString>

#include "options/ApliParams_Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TSpinFloatEdit;

// The dictionary page of the settings dialog. Its unit registers the defaults of its
// settings, from the start-up sequence: "AutoDict" True, "AutoFill" True, "AutoSave" True
// (texts typed into fields are remembered) and "AutoSaveCount" 3 (only texts longer than
// that).
void RegisterDictParamsDefaults();

// "Słownik": the remembered texts of the fields, by dictionary, and the switches of the
// drop-down.
class TFrame_DictParams : public TParamsFrame {
    Q_OBJECT
public:
    explicit TFrame_DictParams(QWidget* Owner);
    bool OnUse() override;

    QComboBox* cbSymbole = nullptr;
    QListWidget* lb_Texts = nullptr;
    QPushButton* bEdit = nullptr;
    QPushButton* bAdd = nullptr;
    QPushButton* bDelete = nullptr;
    QCheckBox* c_KeyLock = nullptr;
    QCheckBox* c_AutoDict = nullptr;
    QCheckBox* c_AutoFill = nullptr;
    QCheckBox* c_AutoSave = nullptr;
    QLabel* l_CharCount = nullptr;
    TSpinFloatEdit* e_CharCount = nullptr;
    QLabel* l_CharCount2 = nullptr;

    // The dictionary key of the chosen caption; empty when none is chosen.
    QString SelectedKey() const;
    void cbSymboleClick();
    void bEditClick();
    void bAddClick();
    void bDeleteClick();
    void c_KeyLockClick();
    void UpdateEnabling();

private:
    void listTexts();
    // Takes Item off the list and selects the same row, or the one before when it was last.
    void removeItem(QListWidgetItem* Item);
};

// Caption and key of every dictionary the page offers, in its order.
struct TDictionaryCaption {
    const char* Caption;
    const char* Key;
};
const std::vector<TDictionaryCaption>& DictionaryCaptions();

void RegisterDictParamsPage();
