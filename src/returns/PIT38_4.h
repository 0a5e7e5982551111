#pragma once
// The PIT-38 return, income taxed at a flat rate: which forms of the set it reads,
// the amounts it carries from its PIT/ZG attachments, its arithmetic, its checks
// and the field procedure it publishes.
#include <QList>
#include <QString>

#include "returns/UReturnModule.h"

class TPolaFormulPIT38_4 : public TReturnFormulCalc {
public:
    using TReturnFormulCalc::TReturnFormulCalc;

    bool IsTaxpayerForm = false;
    bool IsSpouseForm = false;
    bool Pit36LPresent = false;
    bool PartnerPit36LPresent = false;
    bool Pit37Present = false;
    bool PartnerPit37Present = false;
    bool Pit36Present = false;
    bool PartnerPit36Present = false;
    bool Nip3Exists = false;
    bool AddressOffer = false;
    bool PartnerNip3Exists = false;
    bool Nip3Present = false;
    bool PartnerNip3Present = false;
    QString Nip3Alias;
    QString PitZGTemplate;
    bool PitZGExists = false;
    bool PitZGPresent = false;
    int PitZGCount = 0;
    // The numbers of the present PIT/ZG attachments, in order; a gap in the
    // numbering drops none of them.
    QList<int> PitZGNumbers;
    // The calculation context of this return's whole-form pass: attaching a form leaves
    // the identification fields as they are.
    int CalcContext = 0;
};

void ScanPit38Set(TPITFormulCalc* Calc);
void Pit38EntryProc(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);
void CalcPIT38(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);

// Fills the PIT-38 slots of the return module definition.
void InstallPIT38_4Module(TReturnModuleDef& Def);
