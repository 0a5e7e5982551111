#pragma once
// NIP-1 (version 4), the identification or update application of a person who runs
// a business alone, attached to the annual return (PIT-36, PIT-36L, PIT-28): the
// head of the tax office follows the return, the address may be copied from it,
// the attached NIP-B and NIP-C are counted, and the application is checked.
#include <QString>

#include "returns/NIP1_4Shared.h"

struct TAttachmentModuleDef;

class TPolaFormulNIP1_4 : public TNipApplicationCalc {
public:
    using TNipApplicationCalc::TNipApplicationCalc;

    void SetupFieldLinks() override;

    bool PartB4Filled = false, PartB5Filled = false;
    bool IsNIP1 = false, IsNIP1Spouse = false, IsNIP1For28 = false, IsNIP1For28Spouse = false;
    bool NipBPresent = false, NipBExists = false, NipCPresent = false, NipCExists = false;
    // Parts at least partly filled, as the pass start found them.
    bool PartB7Filled = false, PartC21Filled = false, PartC22Point1Filled = false, PartC22Point2Filled = false;
    bool PartC4Filled = false, PartC51Filled = false, PartC52Filled = false;
};

// The field of the annual return of Kind (6 the tax office, 7 the country, 8 the first
// address field) for Alias (empty: the return found); 0 when no return was found.
int NIP1ReturnField(TPolaFormulNIP1_4* Calc, int Kind, const QString& Alias = QString());

void ScanNip1Set(TPITFormulCalc* Calc);
void CalcNIP1(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
void Nip1EntryProc(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);

void InstallNIP1_4Module(TAttachmentModuleDef& Def);
