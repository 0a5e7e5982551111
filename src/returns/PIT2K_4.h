#pragma once
// The PIT-2K statement of the expenses on a housing investment: the companion of
// the PIT/D with the same suffix. It computes nothing; it checks identification
// data, dates, the kind of investment and the signatures, and keeps its field
// links and those of its PIT/D in step.
#include <QString>

#include "returns/UHousingStatement.h"

struct TAttachmentModuleDef;

class TPolaformulPIT2K_4 : public THousingStatementCalc {
public:
    using THousingStatementCalc::THousingStatementCalc;

    bool HasPITD = false;
    QString PITDAlias;

protected:
    int FirstPersonField() const override { return 3; }
    QString PresentCompanion() const override { return HasPITD ? PITDAlias : QString(); }
};

// Descriptor code 40.
void ScanPit2KSet(TPITFormulCalc* Calc);
// The main calculation procedure.
void CalcPIT2K(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
// The entry pass: the signature fields hold no typed text.
void Pit2KEntryProc(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);

// Fills the PIT-2K module definition.
void InstallPIT2K_4Module(TAttachmentModuleDef& Def);
