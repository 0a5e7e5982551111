#pragma once
// The SSE/A attachment (the list of shares in companies in a special economic
// zone) and the part it shares with its twin SSE-R/A: both hang on a PIT-36
// beside the person's SSE-R, take the NIP and the name from the return, and show
// their number among the person's attachments of the kind with the count the
// SSE-R holds ("02/03").
#include <QString>

#include "formengine/UFormulCalc.h"

struct TAttachmentModuleDef;

// The state both twins keep, filled by the set scan.
class TPolaFormulSseAttachment : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;

    void SetupFieldLinks() override;

    QString ParentAlias;            // the PIT-36 it hangs on; empty without one
    bool IsTaxpayers = false;
    bool IsSpouses = false;
    bool ParentIsTaxpayers = false;
    bool ParentIsSpouses = false;
    bool AliasIsSpouses = false;    // a spouse's alias on the taxpayer's (joint) return
    int Number = 0;                 // 1..5 within its kind; 0 when the alias matches none
};

// What tells the twins apart in their shared rules.
struct TSseAttachmentKind {
    QString Pattern;      // "SSEA" or "SERA"
    int NameField;        // the person's name line
    int CountField;       // "number/count"
    int SserCountField;   // where the SSE-R counts this kind
};

// Descriptor code 40 for either twin.
void ScanSseAttachmentSet(TPITFormulCalc* Calc, const QString& Pattern);
// The rules both twins run on field F: NIP and name from the return, the number
// and count, the NIP check of field 1 and the format check of the count.
void SseAttachmentCommonRules(TPolaFormulSseAttachment* C, int F, const TSseAttachmentKind& Kind);
// The label of FieldNo as messages quote it.
QString SseFieldLabel(TPITFormulCalc* Calc, int FieldNo);

class TPolaFormulSSEA_1A : public TPolaFormulSseAttachment {
public:
    using TPolaFormulSseAttachment::TPolaFormulSseAttachment;
};

// The main calculation procedure.
void CalcSSEA(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
// Fills the SSE/A module definition.
void InstallSSEA_1AModule(TAttachmentModuleDef& Def);
