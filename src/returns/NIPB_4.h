#pragma once
// NIP-B (version 4), the bank accounts of a person's NIP-1: the name line from the
// NIP-1, the NIP and PESEL linked with the person's other forms, and the rows checked.
#include <QString>

#include "formengine/UFormulCalc.h"

struct TAttachmentModuleDef;

class TPolaFormulNIPB_4 : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;
    void SetupFieldLinks() override;

    QString Nip1Alias;
    bool Nip1Exists = false;
    bool IsTaxpayer = false, IsSpouse = false, IsTaxpayer28 = false, IsSpouse28 = false;
};

void InstallNIPB_4Module(TAttachmentModuleDef& Def);
