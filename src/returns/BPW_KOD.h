#pragma once
// The general payment slip (three layouts sharing one module): a transfer or a
// cash payment to any recipient, completed from the payee list, with the amount
// in words and the star padding, the repeated parts of the sheet as read-only
// copies of the first one, and the checks of the slip.
#include <QList>
#include <QString>

#include "formengine/UFormulCalc.h"

struct TAttachmentModuleDef;

class TPolaFormulBPW_1 : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;

    void SetupFieldLinks() override {}

    bool FullWords = false;
    bool FillWithStars = false;
    bool ParamsRead = false;
};

struct TPayee {
    QString Account;
    QString Name;   // the display text: name, a blank, address
    bool Preselected = false;
};

// The payees a slip may be completed from (the window's donation-payee table), and where
// they were read. The list is read only from the program's own folder (the file named
// after the program with "_cele.f3i") or from the program's resource "cele_f3i": a file
// in any other place would send payments to an account nobody chose.
struct TPayeeList {
    QList<TPayee> Payees;
    QString Source;   // the file read, or "" for the built-in list
    bool Loaded = false;
    int PreselectedCount = 0;
};
const TPayeeList& PayeeList();
// Reads the list once; later calls do nothing. The container's second record becomes the
// in-memory page "cele.htm", its third, when not empty, "cele.css".
void LoadPayeeList();
// The first preselected payee; null when none is.
const TPayee* PreselectedPayee();
// Hands the tax-return window the table and its preselected payee.
void RegisterDonationTargets();
// The records of one container's first record: comma text lines of name, address,
// account and an optional flag ("1": preselected).
QList<TPayee> ParsePayeeLines(const QString& Text);
// For tests: the list as given, or unloaded.
void SetPayeeList(const QList<TPayee>& Payees, const QString& Source);
void ResetPayeeList();
// The file of the program's folder the list is read from.
QString PayeeListFileName();

QString BPWAmountText(int Decimals, bool FullWords, long double Value);
// The text of field 25: the decimal separator taken out and grosze made two digits.
QString BPWGroszeText(const QString& Text);

void CalcBPW(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
void BPWEntryProc(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);

// Variant: 2 (BPW2_1), 4 (BPW4_1) or 5 (BPW5_1).
void InstallBPWModule(TAttachmentModuleDef& Def, int Variant);
