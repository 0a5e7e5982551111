#pragma once
// NIP-C (version 4), the places where a person's business is carried on: the name
// line from the NIP-1, the NIP and PESEL linked with the person's other forms, and
// the places checked.
#include <QString>

#include "returns/NIPBC_4Shared.h"

class TPolaFormulNIPC_4 : public TNip1AttachmentCalc {
public:
    using TNip1AttachmentCalc::TNip1AttachmentCalc;
};

void InstallNIPC_4Module(TAttachmentModuleDef& Def);
