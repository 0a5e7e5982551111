#pragma once
// The PIT-36L return, business income at the flat 19%: which attachments of the set
// it reads, its identification and attachment counts, its arithmetic, and the field
// procedures it publishes. The taxpayer's and the spouse's returns compute on their own.
#include <QString>
#include <QStringList>

#include "platform/Currency.h"
#include "returns/UReturnModule.h"

class TPolaFormulPIT36l_4 : public TReturnFormulCalc {
public:
    using TReturnFormulCalc::TReturnFormulCalc;

    QString PitBTemplate;
    QString PitZAlias;
    QString Nip1Alias;
    QString Nip3Alias;
    bool IsTaxpayerForm = false;
    bool IsSpouseForm = false;
    bool Pit36Present = false;
    bool PartnerPit36Present = false;
    bool Pit37Present = false;
    bool PartnerPit37Present = false;
    bool PitBExists = false;
    bool PitBPresent = false;
    int PitBCount = 0;
    int PitBCountCopy = 0;
    bool PitZExists = false;
    bool PitZPresent = false;
    bool Nip1Exists = false;
    bool Nip1Present = false;
    bool Nip3Exists = false;
    bool Nip3Present = false;
    QString PitZGTemplate;
    bool PitZGExists = false;
    bool PitZGPresent = false;
    int PitZGCount = 0;
    int PitZGCountCopy = 0;

    // The present copies in number order; a gap in the numbering drops none of them.
    QStringList PitBAliases;
    QStringList PitZGAliases;
    // The calculation context of this return's whole-form pass.
    int CalcContext = 0;
};

void ScanSetPIT36L(TPITFormulCalc* Calc);
void EntryPIT36L(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);
// The identification, year, office, PIT/Z marks and attachment counts, run first in every call.
void CheckHeaderPIT36L(int FieldNo, TPolaFormulPIT36l_4* C);
void CalcPIT36L(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);

// Fills the PIT-36L slots of the return module definition.
void InstallPIT36L_4Module(TReturnModuleDef& Def);
