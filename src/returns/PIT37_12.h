#pragma once
// The PIT-37 return: which forms of the set it reads and in which role it
// computes, its entry rule, its identification and placement rules, its
// arithmetic and the field procedures it publishes.
#include <QString>

#include "platform/Currency.h"
#include "returns/UCoupleReturn.h"

class TPolaFormulPIT37_12 : public TCoupleReturnCalc {
public:
    using TCoupleReturnCalc::TCoupleReturnCalc;

    // Aliases of the forms of the set.
    QString Pit36LAlias;
    QString PartnerPit36LAlias;
    QString Pit38Alias;
    QString PartnerPit38Alias;
    QString PitOAlias;
    int PitOCount = 0;
    int PitOCountCopy = 0;
    QString Nip3Alias;
    QString PartnerNip3Alias;

    bool PartnerPit37PresentCopy = false;
    bool PartnerPit36PresentCopy = false;
    bool Pit36LPresent = false;
    bool PartnerPit36LPresent = false;
    bool Pit38Present = false;
    bool PartnerPit38Present = false;

    bool PitOExists = false;
    bool PitOPresent = false;
    bool Nip3Exists = false;
    bool Nip3Present = false;
    bool PartnerNip3Exists = false;
    bool PartnerNip3Present = false;

    // 4 while the manager attaches a form at the start of the running pass, else 0.
    int CalcContext = 0;
};

// Scratch values of one call of the main procedure.
struct TRek {
    Currency R;
    Currency P;
};

void ScanPit37Set(TPITFormulCalc* Calc);
void Pit37EntryProc(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);
void Pit37FieldRulesA(int FieldNo, int FocusedNo, TRek& Rek, TPolaFormulPIT37_12* Calc);
void Pit37FieldRulesB(int FieldNo, int FocusedNo, TRek& Rek, TPolaFormulPIT37_12* Calc);
// The other person's data for the PIT/D and the signatures, checked after the rules.
void Pit37OwnChecks(int FieldNo, TPolaFormulPIT37_12* Calc);
void CalcPIT37(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);

void FormatPit37PitOAlias(QString& Alias);
void FormatPit37PartnerPitOAlias(QString& Alias);
// The yearly employment cost limit of Kind as a Currency value; zero when none is defined.
Currency Pit37CostLimitCurrency(int Kind, int Year);

// Fills the PIT-37 slots of the return module definition.
void InstallPIT37_12Module(TReturnModuleDef& Def);
