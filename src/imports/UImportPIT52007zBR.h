#pragma once
#include "imports/UImportPUZZLE.h"

#include <memory>

class TResultWyborFormularzaBR;

// The same annual return built from the PIT-5 / PIT-5L forms kept in the
// accounting-office program itself: the chosen December and November forms of each
// person are put together, in memory, as an export of TaxPro/Puzzle would hold them.
// Nothing is archived or deleted.
class TForm_ImportPIT5zBR : public TForm_ImportPUZZLE {
    Q_OBJECT
public:
    explicit TForm_ImportPIT5zBR(QWidget* Parent = nullptr);
    ~TForm_ImportPIT5zBR() override;

    bool Run() override;
    std::unique_ptr<TQORIniFile> OpenPersonSource(int Person) override;
    void UpdatePersonControls() override;
    // Chooses a PIT-5 or PIT-5L of 2007 (or 2006) of the office program for Edit; the old
    // choice goes. False, and no choice, when the chooser is closed without one.
    bool ChooseMonthForm(QLineEdit* Edit, std::unique_ptr<TResultWyborFormularzaBR>& Choice);

    QLabel* Label4 = nullptr;
    QLineEdit* e_FileNameListopad = nullptr;
    QToolButton* e_FileNameListopadBrowse = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* e_FileNameListopad_mal = nullptr;
    QToolButton* e_FileNameListopad_malBrowse = nullptr;

    std::unique_ptr<TResultWyborFormularzaBR> FTaxpayerDecember;
    std::unique_ptr<TResultWyborFormularzaBR> FTaxpayerNovember;
    std::unique_ptr<TResultWyborFormularzaBR> FSpouseDecember;
    std::unique_ptr<TResultWyborFormularzaBR> FSpouseNovember;

protected:
    void showEvent(QShowEvent* Event) override;
    void b_ImpClick() override;
    bool ChooseForEdit(QLineEdit* Edit) override;
};
