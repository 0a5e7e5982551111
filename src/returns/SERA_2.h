#pragma once
// The SSE-R/A attachment: the discounted value of the public aid granted and the
// costs that qualify for it, in rows of five positions, the last ones with the
// kind of cost as the SSE-R classifies it. It computes no amounts: it takes the
// NIP and the name from the return, its number and count from the SSE-R, and
// checks that a row once begun is complete.
#include "returns/SSEA_1A.h"

class TPolaFormulSERA_2 : public TPolaFormulSseAttachment {
public:
    using TPolaFormulSseAttachment::TPolaFormulSseAttachment;
};

// The main calculation procedure.
void CalcSERA(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
// Fills the SSE-R/A module definition.
void InstallSERA_2Module(TAttachmentModuleDef& Def);
