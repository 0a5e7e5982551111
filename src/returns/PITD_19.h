#pragma once
// The PIT/D attachment: housing-loan interest limited by the loan amount, housing
// expenses limited by what is left of the limit, savings in a housing savings
// bank, each split into the part for a PIT-28 and the part for a PIT-36/PIT-37
// and each part between taxpayer and spouse; the return it belongs to and the
// field links with it and with its PIT-2K statement.
#include <QString>

#include "returns/UHousingStatement.h"

struct TAttachmentModuleDef;

class TPolaformulPITD_19 : public THousingStatementCalc {
public:
    using THousingStatementCalc::THousingStatementCalc;

    bool HasPIT2K = false;
    QString PIT2KAlias;
    bool JointFiling = false;
    bool SingleParent = false;

protected:
    int FirstPersonField() const override { return 4; }
    QString PresentCompanion() const override { return HasPIT2K ? PIT2KAlias : QString(); }
};

// Descriptor code 40.
void ScanPitDSet(TPITFormulCalc* Calc);
// The main calculation procedure.
void CalcPITD(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);

// Fills the PIT/D module definition.
void InstallPITD_19Module(TAttachmentModuleDef& Def);

// The joint statement of a couple belongs to the spouse's return: the taxpayer has
// no return in the set, or one return's field PitDField (308 of a PIT-36, 120 of a
// PIT-37, 131 of a PIT-28) says so. Shared by the PIT/D and its PIT-2K.
bool HousingSwapped(TPITFormulCalc* Calc);
// Rebuilds the links of the companion Alias (its set scan first), unless it is
// building them itself.
void RelinkCompanion(TPITFormulCalc* Calc, const QString& Alias);
