#pragma once
// The PIT/B attachment: a person's business activities carried on alone and
// shares in partnerships, the income of each, and on the person's first PIT/B
// the revenues and costs of all that person's PIT/B summed.
#include <QString>

#include "formengine/UFormulCalc.h"

struct TAttachmentModuleDef;

class TPolaFormulPITb_10 : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;

    void SetupFieldLinks() override;

    bool TaxpayerSide = false;       // handled as the taxpayer's (also a spouse's on the joint PIT-36)
    bool SpouseSide = false;         // the spouse's, on the spouse's own return
    bool LinkGroupTaxpayer = true;   // not a spouse's alias: link group "1"
    bool HasPIT36 = false;
    bool HasPIT36L = false;
    bool SpouseHasPIT36 = false;
    bool SpouseHasPIT36L = false;
    bool SpouseTables = false;       // the parent and PIT/B aliases of the spouse's side
    // 0 no parent return; 1 PIT-36L; 2 PIT-36; 3 the taxpayer's PIT-36 carrying a spouse's PIT/B.
    int ParentKind = 0;
    bool IsFirst = false;
    bool IsTaxpayersFirst = false;
    bool IsSpousesFirst = false;
    int Number = 0;
    // The share amount typed in this pass while its percentage is empty; set at the
    // start of each pass.
    int LastShareEntry = 0;

    // The parent return's alias for the current kind; empty without one.
    QString ParentAlias() const;
    // The alias of the person's PIT/B number K (1..5) for the current kind.
    QString PersonsAttachment(int K) const;
};

// Descriptor code 40.
void ScanPitBSet(TPITFormulCalc* Calc);
// The entry pass: shares shown with two decimals.
void PitBEntryProc(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
// The main calculation procedure.
void CalcPITB(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);

// Fills the PIT/B module definition.
void InstallPITB_10Module(TAttachmentModuleDef& Def);
