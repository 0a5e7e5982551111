#pragma once
// The PIT-28 return, the lump sum on recorded revenue: which forms of the set it
// reads and in which role it computes, the amounts it carries from its
// attachments, its arithmetic, its checks and the field procedures it publishes.
#include <QString>

#include "platform/Currency.h"
#include "returns/UCoupleReturn.h"

class TPolaFormulPIT28_13 : public TCoupleReturnCalc {
public:
    using TCoupleReturnCalc::TCoupleReturnCalc;

    QString Nip1Alias;
    QString Nip3Alias;
    QString PitOAlias;
    int PitOCount = 0;
    QString Pit28ATemplate;
    QString Pit28BTemplate;

    bool IsTaxpayerForm = false;
    bool IsSpouseForm = false;

    bool PitOExists = false;
    bool PitOPresent = false;
    bool Pit28AExists = false;
    bool Pit28APresent = false;
    int Pit28ALast = 0;
    int Pit28ACount = 0;
    bool Pit28BExists = false;
    bool Pit28BPresent = false;
    int Pit28BLast = 0;
    int Pit28BCount = 0;
    bool Nip1Exists = false;
    bool Nip1Present = false;
    bool Nip3Exists = false;
    bool Nip3Present = false;
    bool RentalVariant = false;
};

// Scratch values of one call of the main procedure.
struct TRek28 {
    Currency A;
    Currency B;
};

void ScanSetPIT28(TPITFormulCalc* Calc);
void EntryPIT28(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);
void CalcPIT28(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);
// The part of the main procedure after the transfers: amounts, identification
// and placement rules (always), then the checks (check mode only).
void ComputeFieldsPIT28(int FieldNo, int FocusedNo, TPolaFormulPIT28_13* Calc);
void CheckFieldsPIT28(int FieldNo, int FocusedNo, TPolaFormulPIT28_13* Calc);

// The yearly limit of rental revenue taxed at 8,5%.
Currency RentalLimitPIT28(int Year);

// Fills the PIT-28 slots of the return module definition.
void InstallPIT28_13Module(TReturnModuleDef& Def);
