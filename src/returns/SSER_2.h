#pragma once
// The SSE-R attachment: the settlement of the income tax on business carried on
// in a special economic zone under a permit. It takes the person's name from the
// PIT-36 it hangs on, works out the share and the value of the public aid, the
// tax by the chosen way of taxation, the aid used and left, the settlement of the
// period, and shows how many SSE/A and SSE-R/A the person attaches.
#include <QString>

#include "formengine/UFormulCalc.h"

struct TAttachmentModuleDef;

class TPolaFormulSser_2 : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;

    void SetupFieldLinks() override;

    QString ParentAlias;           // the PIT-36 this SSE-R hangs on; empty when none
    bool IsTaxpayers = false;
    bool IsSpouses = false;
    bool ParentIsTaxpayers = false;
    bool ParentIsSpouses = false;
    bool AliasIsSpouses = false;   // the own alias is "SSER_MAL"
    // The first SSE/A and SSE-R/A of each person: found, and found and not being detached.
    bool HasSseaTaxpayer = false, SseaTaxpayerPresent = false;
    bool HasSseaSpouse = false, SseaSpousePresent = false;
    bool HasSeraTaxpayer = false, SeraTaxpayerPresent = false;
    bool HasSeraSpouse = false, SeraSpousePresent = false;
    int SseaTaxpayerCount = 0;
    int SseaSpouseCount = 0;
    int SeraTaxpayerCount = 0;
    int SeraSpouseCount = 0;
};

// Descriptor code 40.
void ScanSserSet(TPITFormulCalc* Calc);
// The main calculation procedure.
void CalcSSER(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc);
// How many attachments of Template ("SSEA_Z%n") follow one another from number 1
// (up to 5), each in the set and not being detached.
int CountSserAttachments(TPITFormulCalc* Calc, const QString& Template);

// Fills the SSE-R module definition.
void InstallSSER_2Module(TAttachmentModuleDef& Def);
