#pragma once
// The PIT-2K statement of the expenses on a housing investment: the companion of
// the PIT/D with the same suffix. It computes nothing; it checks identification
// data, dates, the kind of investment and the signatures, and keeps its field
// links and those of its PIT/D in step.
#include <QString>

#include "formengine/UFormulCalc.h"

struct TAttachmentModuleDef;

class TPolaformulPIT2K_4 : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;

    void SetupFieldLinks() override;

    bool TaxpayerOwn = false;   // PIT2K_P
    bool SpouseOwn = false;     // PIT2K_M
    bool HasPIT36 = false;
    bool HasPIT37 = false;
    bool HasPIT28 = false;
    bool HasPITD = false;
    bool OtherHasPIT36 = false;
    bool OtherHasPIT37 = false;
    bool OtherHasPIT28 = false;
    QString MainReturnAlias;
    QString MainPIT28Alias;
    QString OtherReturnAlias;
    QString OtherPIT28Alias;
    QString PITDAlias;
    bool Swapped = false;
    bool LinkedSwapped = false;
    bool LinkingGuard = false;
};

// Descriptor code 40.
void ScanPit2KSet(TPITFormulCalc* Calc);
// The main calculation procedure.
void CalcPIT2K(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
// The entry pass: the signature fields hold no typed text.
void Pit2KEntryProc(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);

// Fills the PIT-2K module definition.
void InstallPIT2K_4Module(TAttachmentModuleDef& Def);
