#pragma once
// The payment order to the tax office (three layouts sharing one module): the
// office, its account with the sub-account of the tax, the amount and the amount
// in words taken from the annual return it is attached to, the repeated parts of
// the sheet as read-only copies of the first one, and the checks of the order.
#include <QString>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulModule.h"

struct TAttachmentModuleDef;

class TPolaformulUSPW_2 : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;
    ~TPolaformulUSPW_2() override;

    void SetupFieldLinks() override;

    QString MainAlias;
    int MainIndex = 0;
    int Mode = 0;   // 0 not known, 1 transfer, 2 cash payment
    bool FullWords = false;
};

// The amount in words: three-letter codes of the digits joined by "*", or the
// zloty in full words and the grosze as "45/100". Digit5 is the code of the digit 5
// and GroszeGap what stands between the words and the grosze.
QString PaymentAmountText(int Decimals, bool FullWords, long double Value, const QString& Digit5,
                          const QString& GroszeGap);
QString USPWAmountText(int Decimals, bool FullWords, long double Value);
// Part 1 of the amount in words is what its line of Cells cells holds, cut after a
// whole code or word; part 2 the rest, for the stub. A text that fits is part 1 whole.
QString AmountWordsPart(const QString& Words, int Cells, int Part);
// The cells of a slip's line of the payer's account or the amount in words.
constexpr int kAmountWordsCells = 26;
// Line breaks of a pasted name turned into blanks.
QString JoinLineBreaks(const QString& Text);
// Part 1 or 2 of Text split at a blank near its middle; a text shorter than Limit whole.
QString SplitLineNearMiddle(const QString& Text, int Limit, int Part);
// The sub-account of a tax kind: "3000000" (new form) or "-3" (old form) for PIT ...
QString TaxSubAccountSuffix(const QString& Symbol, bool NewFormat);
QString TaxOfficeAccountWithSub(const QString& Account, const QString& Symbol, bool NewFormat);
// The first line of a name of Limit characters a line, and the rest for the second.
QString NameFirstLine(const QString& S, int Limit);
QString NameSecondLine(const QString& S, int Limit);

// The field procedures every layout publishes: the first only asks the host; the
// second asks whether the amount is written in full words and recalculates.
void Pytanie1USPW_2(THostQueryProc Query, void* Reserved, int FieldNo, const THostQueryHandler& Handler,
                    int Reserved2);
void Pytanie2USPW_2(THostQueryProc Query, void* Reserved, int FieldNo, const THostQueryHandler& Handler,
                    int Reserved2);

void USPWReadModeFlags(TPolaformulUSPW_2* C);
void CalcUSPW(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
void USPWEntryProc(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
void ScanUSPWSet(TPITFormulCalc* Calc);

// Variant: 1 (USP1_2), 4 (USP4_2) or 5 (USP5_2).
void InstallUSPWModule(TAttachmentModuleDef& Def, int Variant);
