#pragma once
#include <QString>

#include "options/ApliParams_Form.h"
// The readers of this page's accounting-office folders live with the lookup that uses them.
#include "imports/UBRData.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The folders page of the settings dialog. Its unit registers the default of the
// documents folder, from the start-up sequence: the user's documents folder + "Dokumenty
// ZAv" (section default of "DocumentsDir_def"), where the open and save dialogs start.
void RegisterFoldersParamsDefaults();

// "Foldery": the documents folder, the folders of the accounting-office program and
// where the parameters themselves are kept.
class TFrame_FoldersParams : public TParamsFrame {
    Q_OBJECT
public:
    explicit TFrame_FoldersParams(QWidget* Owner);
    bool OnUse() override;

    QLineEdit* e_DocDir = nullptr;
    QLineEdit* e_DefDir = nullptr;
    QLineEdit* e_CorDir = nullptr;
    QLineEdit* e_BRDir = nullptr;
    QLineEdit* e_BRDataDir = nullptr;
    QPushButton* b_advenced = nullptr;
    QGroupBox* p_Advenced = nullptr;
    QRadioButton* rg_parApp_Registry = nullptr;
    QRadioButton* rg_parApp_Files = nullptr;
    QLabel* l_UserAppDataDir = nullptr;
    QCheckBox* c_DefUserAppDataDir = nullptr;
    QLineEdit* e_UserAppDataDir = nullptr;
    QLabel* l_LocalAppDataDir = nullptr;
    QCheckBox* c_DefLocalAppDataDir = nullptr;
    QLineEdit* e_LocalAppDataDir = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;

    void b_advencedClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void UpdateEnabling();
};

void RegisterFoldersParamsPage();
