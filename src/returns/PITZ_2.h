#pragma once
// The PIT/Z attachment: the income or loss of a business run under the exemption
// of art. 44 ust. 7a. It takes the year and the year of the exemption from the
// PIT-36 it belongs to, the revenue and costs from the person's first PIT/B, and
// works out the income, the loss and the amounts carried to the return.
#include <QString>

#include <cstdint>

#include "formengine/UFormulCalc.h"

struct TAttachmentModuleDef;

class TPolaFormulPITZ_2 : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;

    void SetupFieldLinks() override;

    QString ParentAlias;         // "PIT36_12", "PIT36L_4", "PIT36_12_M", "PIT36L_4_M"; empty without one
    QString BAlias;              // "PITB_Z1" or "PITB_M_Z1"
    std::uint8_t BNumber = 0;    // field 3 of that PIT/B (the person's PIT/B count); 0 without it
    bool IsTaxpayerZ = false;    // PITZ
    bool IsSpouseZ = false;      // PITZ_M
    bool ParentIs36 = false;
    bool ParentIsSpouse36 = false;
    bool ParentIs36L = false;
    bool ParentIsSpouse36L = false;
    bool BPresent = false;
    bool SpouseOnJoint = false;  // the spouse's PIT/Z on the taxpayer's joint return
};

// Descriptor code 40, while a pass is prepared.
void ScanPitZSet(TPITFormulCalc* Calc);
// The main calculation procedure.
void CalcPITZ(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);

// Fills the PIT/Z module definition.
void InstallPITZ_2Module(TAttachmentModuleDef& Def);
