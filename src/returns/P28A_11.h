#pragma once
// PIT-28/A, the revenue of one business run alone or of rental, by lump-sum rate.
#include <QString>

#include "platform/Currency.h"
#include "returns/UReturnModule.h"

class TPolaformulP28A_11 : public TReturnFormulCalc {
public:
    using TReturnFormulCalc::TReturnFormulCalc;

    bool MainPresent = false;
    QString MainAlias;
    bool IsTaxpayerAttachment = false;
    int AttachmentNumber = 0;
    bool RentalVariant = false;
};

void ScanSetP28A(TPITFormulCalc* Calc);
void CalcP28A(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);
// The yearly limit of rental revenue taxed at 8,5%, by the year of field 2.
Currency RentalLimitP28A(int Year);

void InstallP28A_11Module(TReturnModuleDef& Def);
