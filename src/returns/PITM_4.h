#pragma once
// The PIT/M attachment: the income of minor children taxed with a parent's. It
// carries the year from the PIT-36 it belongs to, works out each source's income
// or loss and the totals, and the part of them that falls on this parent.
#include <QString>

#include "formengine/UFormulCalc.h"

struct TAttachmentModuleDef;

class TPolaFormulPITM_4 : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;

    void SetupFieldLinks() override;

    QString ParentAlias;               // "PIT36_12" or "PIT36_12_M"; empty without a return
    bool IsTaxpayers = false;          // PITM_Z1, PITM_Z2
    bool IsSpouses = false;            // PITM_M_Z1, PITM_M_Z2
    bool HasParent = false;
    bool SpouseHasPIT36 = false;
    bool SpouseOnJointReturn = false;  // the spouse's PIT/M on the taxpayer's PIT-36
};

// Descriptor code 40.
void ScanPitMSet(TPITFormulCalc* Calc);
// The main calculation procedure.
void CalcPITM(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);

// Fills the PIT/M module definition.
void InstallPITM_4Module(TAttachmentModuleDef& Def);
