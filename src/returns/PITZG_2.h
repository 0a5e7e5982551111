#pragma once
// The PIT/ZG attachment: one person's foreign income by source and the tax paid
// abroad, attached to PIT-36, PIT-36L or PIT-38. It works out each source's
// income from revenue and costs, holds employment costs to the yearly limits,
// and checks that each attachment fills only the part of its own return.
#include <QString>

#include "formengine/UFormulCalc.h"

struct TAttachmentModuleDef;

class TPolaFormulPITZG_2 : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;

    void SetupFieldLinks() override;

    // Which alias template matched: PITZG_Z, PITZG_M_Z, PITZG36L_Z, PITZG36L_M_Z,
    // PITZG38_Z, PITZG38_M_Z.
    bool IsZG36 = false, IsZG36Spouse = false, IsZG36L = false, IsZG36LSpouse = false, IsZG38 = false,
         IsZG38Spouse = false;
    bool ParentIs36 = false, ParentIsSpouse36 = false, ParentIs36L = false, ParentIsSpouse36L = false,
         ParentIs38 = false, ParentIsSpouse38 = false;
    QString ParentAlias;   // empty without a parent
    bool TaxpayerKind = false;
    bool AnyKind = false;
    bool HasParent = false;
};

// Descriptor code 40.
void ScanPitZGSet(TPITFormulCalc* Calc);
// The main calculation procedure.
void CalcPITZG(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);

// Fills the PIT/ZG module definition.
void InstallPITZG_2Module(TAttachmentModuleDef& Def);
