#pragma once
// NIP-B (version 4), the bank accounts of a person's NIP-1: the name line from the
// NIP-1, the NIP and PESEL linked with the person's other forms, and the rows checked.
#include <QString>

#include "returns/NIPBC_4Shared.h"

class TPolaFormulNIPB_4 : public TNip1AttachmentCalc {
public:
    using TNip1AttachmentCalc::TNip1AttachmentCalc;
};

void InstallNIPB_4Module(TAttachmentModuleDef& Def);
