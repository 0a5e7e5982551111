#pragma once
// NIP-3 (version 4), the identification or update application of a person who runs
// no business, attached to the annual return: the head of the tax office follows
// the return, the address may be copied from it, and the application is checked.
#include <QString>

#include "returns/NIP1_4Shared.h"

struct TAttachmentModuleDef;

class TPolaFormulNIP3_4 : public TNipApplicationCalc {
public:
    using TNipApplicationCalc::TNipApplicationCalc;

    void SetupFieldLinks() override;

    bool Pit37Found = false, Pit37SpouseFound = false;
    bool Pit38Found = false, Pit38SpouseFound = false;
    bool IsNIP3 = false, IsNIP3Spouse = false, IsNIP3For28 = false, IsNIP3For28Spouse = false;
    QString Pit37Alias, Pit38Alias;
};

// The field of the annual return of Kind (6 the tax office, 7 the country, 8 the first
// address field) for Alias (empty: the return found); 0 when no return was found.
int NIP3ReturnField(TPolaFormulNIP3_4* Calc, int Kind, const QString& Alias = QString());

// Descriptor code 40.
void ScanNip3Set(TPITFormulCalc* Calc);
void CalcNIP3(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
void Nip3EntryProc(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);

void InstallNIP3_4Module(TAttachmentModuleDef& Def);
