#pragma once
// NIP-C (version 4), the places where a person's business is carried on: the name
// line from the NIP-1, the NIP and PESEL linked with the person's other forms, and
// the places checked.
#include <QString>

#include "formengine/UFormulCalc.h"

struct TAttachmentModuleDef;

class TPolaFormulNIPC_4 : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;
    void SetupFieldLinks() override;

    bool Nip1Exists = false;
    QString Nip1Alias;
    bool IsTaxpayer = false, IsSpouse = false, IsTaxpayer28 = false, IsSpouse28 = false;
};

void InstallNIPC_4Module(TAttachmentModuleDef& Def);
