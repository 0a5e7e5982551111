#pragma once
// PIT-28/B, the revenue of partnerships and the taxpayer's share of it.
#include <QString>

#include "returns/UReturnModule.h"

class TPolaformulP28B_10 : public TReturnFormulCalc {
public:
    using TReturnFormulCalc::TReturnFormulCalc;

    bool MainPresent = false;
    QString MainAlias;
    bool IsTaxpayerAttachment = false;
    int CountField = 130;
    int AttachmentNumber = 0;
};

void ScanSetP28B(TPITFormulCalc* Calc);
void EntryP28B(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);
void CalcP28B(int FieldNo, int FocusedNo, TPITFormulCalc* Calc);
// Link group of partnership J (1 or 2) and of co-owner pair J (1 to 10) of attachment K.
QString PartnershipGroupP28B(const QString& Person, int K, int J);
QString CoOwnerGroupP28B(const QString& Person, int K, int J);

void InstallP28B_10Module(TReturnModuleDef& Def);
