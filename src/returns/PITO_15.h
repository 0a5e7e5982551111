#pragma once
// The PIT/O attachment: which return it belongs to and its place among the PIT/O
// of the set, the field links with that return, and the deductions it computes
// and checks for the taxpayer and the spouse.
#include <QString>

#include "formengine/UFormulCalc.h"
#include "platform/Currency.h"

struct TAttachmentModuleDef;

class TPolaFormulPITO_15 : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;

    void ResetState() override;
    void SetupFieldLinks() override;
    // 17 and 18 from their rehabilitation items.
    QList<TOwnRuleValue> FollowOwnRules() override;
    // A PIT/O of one person under the other's return of its kind.
    bool StandsAsAliasSays(const TFormulData& Main, QString& Alias) override;

    QString ParentAlias;
    bool IsTaxpayerAtt = false;    // PITO_Zk
    bool IsSpouseAtt = false;      // PITO_M_Zk
    bool IsTaxpayer28Att = false;  // PITO_28_Zk
    bool IsSpouse28Att = false;    // PITO_28_MAL_Zk
    int AttNo = 0;
    int AttCount = 0;
    QString AttTemplate;
    bool First36Has1 = false;
    bool FirstM36Has1 = false;
    bool First28Has1 = false;
    bool FirstM28Has1 = false;
    bool ParentIs36 = false;
    bool ParentIs37 = false;
    bool ParentIs28 = false;
    bool Spouse36 = false;
    bool Spouse37 = false;
    bool Spouse28 = false;
    bool HasSSER = false;
    bool HasSSERSpouse = false;
    bool HasParent = false;
    bool Joint = false;
    bool LinkedJoint = false;
    // The parent's tax left for the child relief, worked out once a round.
    Currency TaxForChildRelief;
    bool TaxComputed = false;
};

// Descriptor code 40.
void ScanPitOSet(TPITFormulCalc* Calc);
// The entry pass: a later attachment keeps parts A to C empty.
void PitOEntryProc(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
// The main calculation procedure.
void CalcPITO(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
// n children's relief for the year: n x 1 145,08 zl.
Currency PitOChildLimit(int Children);

// Fills the PIT/O module definition.
void InstallPITO_15Module(TAttachmentModuleDef& Def);
