#pragma once
// What NIP-B and NIP-C, the attachments of a person's NIP-1, do alike: their role
// and NIP-1 from their alias, the NIP and PESEL linked with the person's other
// forms, the checks of their head and the name line taken from the NIP-1.
#include <QString>

#include "formengine/UFormulCalc.h"

struct TAttachmentModuleDef;

class TNip1AttachmentCalc : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;
    void SetupFieldLinks() override;

    QString Nip1Alias;
    bool Nip1Exists = false;
    bool IsTaxpayer = false, IsSpouse = false, IsTaxpayer28 = false, IsSpouse28 = false;
};

namespace nipforms {

// The role from the alias (Prefix, alone or with "_MAL", "_28", "_28_MAL") and the NIP-1 of that role.
void ScanNip1Attachment(TPITFormulCalc* Calc, const QString& Prefix);
// The NIP of field 1, and in a final check fields 2, 3 and DateField filled.
void Nip1AttachmentHeadRules(TNip1AttachmentCalc* C, int F, int DateField);
// Field 2: surname, name and birth date from the NIP-1.
void NameLineFromNip1(TNip1AttachmentCalc* C, int F);
// Each of Fields left empty is reported on itself as "Nie wypełniono poz. <label>" and Tail.
void RequireFilled(TNip1AttachmentCalc* C, const QList<int>& Fields, const QString& Tail);
// The slots NIP-B and NIP-C fill alike; the set scan looks up the role by Prefix, the
// caption is Title and the name line.
void InstallNip1AttachmentDef(TAttachmentModuleDef& Def, const QString& Prefix, const QString& Title);
// The calculation of a NIP-B or NIP-C, null for any other.
TNip1AttachmentCalc* Nip1AttachmentOf(TPITFormulCalc* Calc);

}   // namespace nipforms
