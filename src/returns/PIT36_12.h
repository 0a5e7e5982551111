#pragma once
// The PIT-36 return: which forms of the set it reads and in which role it
// computes, its entry rule, its rules on identification, the filing variant,
// the income rows, the cost limits and the attachment counts, and the field
// procedures it publishes. The tax arithmetic lives in its own unit.
#include <QString>

#include "platform/Currency.h"
#include "returns/UCoupleReturn.h"

class TPolaFormulPIT36_12 : public TCoupleReturnCalc {
public:
    using TCoupleReturnCalc::TCoupleReturnCalc;

    QString Pit36LAlias;
    QString Pit38Alias;
    QString PartnerPit38Alias;
    QString PitOTemplate;
    int PitOCount = 0;
    QString PitBAlias;
    QString PartnerPitBAlias;
    int PitBCount = 0;
    int PartnerPitBCount = 0;
    QString PitZAlias;
    QString PartnerPitZAlias;
    QString PitZGTemplate;
    QString PartnerPitZGTemplate;
    int PitZGCount = 0;
    int PartnerPitZGCount = 0;
    int PitZGCountCopy = 0;
    int PartnerPitZGCountCopy = 0;
    QString PitMTemplate;
    QString PartnerPitMTemplate;
    QString Nip3Alias;
    QString PartnerNip3Alias;
    QString Nip1Alias;
    QString PartnerNip1Alias;

    bool IsTaxpayerFormFlag = false;

    bool PartnerPit36PresentCopy = false, PartnerPit37PresentCopy = false;
    bool Pit36LPresent = false, PartnerPit36LPresent = false, Pit38Present = false, PartnerPit38Present = false;

    bool PitBExists = false, PitBPresent = false, PartnerPitBExists = false, PartnerPitBPresent = false;
    bool PitMExists = false, PitMPresent = false;
    int PitMCount = 0;
    bool PartnerPitMExists = false, PartnerPitMPresent = false;
    int PartnerPitMCount = 0;
    bool PartnerPitZExists = false, PartnerPitZPresent = false, PitZExists = false, PitZPresent = false;
    bool SseaExists = false, SeraExists = false, SserExists = false;
    bool SseaPresent = false, SeraPresent = false, SserPresent = false;
    bool PartnerSseaExists = false, PartnerSeraExists = false, PartnerSserExists = false;
    bool PartnerSseaPresent = false, PartnerSeraPresent = false, PartnerSserPresent = false;
    bool PitOExists = false, PitOPresent = false;
    bool PitZGPresent = false, PartnerPitZGPresent = false, PitZGExists = false, PartnerPitZGExists = false;
    bool Nip1Exists = false, Nip1Present = false, PartnerNip1Exists = false, PartnerNip1Present = false;
    bool Nip3Exists = false, Nip3Present = false, PartnerNip3Exists = false, PartnerNip3Present = false;

    // 4 while the manager attaches a form at the start of the running pass, else 0.
    int CalcContext = 0;
    bool CalcContextBit0 = false, CalcContextBit1 = false, CalcContextBit2 = false;

    bool Attaching() const { return CalcContext != 0; }
};

// Scratch values of one field calculation.
struct TRek36 {
    Currency Total;
    Currency Detail[8];
    Currency ZG[8];
    Currency ForeignCosts;
    Currency Limit;
    Currency LimitCopy;
    QString LimitText;
    int FilledColumns = 0;
    int DetailField = 0;
};

void ScanPit36Set(TPITFormulCalc* Calc);
void Pit36EntryProc(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);
void Pit36FieldRulesA(int FieldNo, int FocusedNo, TRek36& Rek, TPolaFormulPIT36_12* Calc);
void Pit36FieldRulesB(int FieldNo, int FocusedNo, TRek36& Rek, TPolaFormulPIT36_12* Calc);
void Pit36SpouseColumnRules(int FieldNo, int FocusedNo, TRek36& Rek, TPolaFormulPIT36_12* Calc);
void CalcPIT36(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);

void FormatPitOAlias(QString& Alias);
void FormatPartnerPitOAlias(QString& Alias);
Currency SumOwnPitZGAmounts(TPolaFormulPIT36_12* Calc, int FieldNo);
Currency SumPartnerPitZGAmounts(TPolaFormulPIT36_12* Calc, int FieldNo);
Currency CostLimitCurrency(int Kind, int Year);

// Fills the PIT-36 slots of the return module definition.
void InstallPIT36_12Module(TReturnModuleDef& Def);
