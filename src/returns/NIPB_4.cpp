/*
 * Checks ten bank account rows of five fields, which start at fields 4, 9 and so on up to 49. The
 * entry procedure reduces the NIP and the account numbers to digits, and the calculation then
 * tests them with the help of the shared head rules and name line. Whether a row is complete is
 * judged from its first field.
 */
#include "returns/NIPB_4.h"

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulField.h"
#include "formengine/UIdentifiers.h"
#include "returns/NIP1_4Shared.h"
#include "returns/UAttachmentModule.h"

using namespace Qt::StringLiterals;
using namespace nipforms;

namespace {

void entry(int FieldNo, int, TPITFormulCalc* Calc)
{
    const int F = FieldNo & 0xFFFF;
    if (Calc && (F == 1 || (F >= 7 && F <= 52 && (F - 7) % 5 == 0)))
        KeepOnlyDigits(Calc, F);
}

void calc(int FieldNo, int, TPITFormulCalc* Calc)
{
    TNip1AttachmentCalc* C = Nip1AttachmentOf(Calc);
    if (!C)
        return;
    const int F = FieldNo & 0xFFFF;
    Nip1AttachmentHeadRules(C, F, 54);
    // For the row at 4, text in 4 to 7 or a tick in box 8 makes 5, 6 and 7 required; field 4
    // itself may stay empty.
    if (C->FinalCheck() && F >= 4 && F <= 49 && (F - 4) % 5 == 0) {
        if (AnyFilled(C, F, F + 3) || Box(C, F + 4, 1))
            RequireFilled(C, {F + 1, F + 2, F + 3}, u" pomimo wypełnienia pól w części."_s);
    }
    if (F >= 7 && F <= 52 && (F - 7) % 5 == 0 && Filled(C, F) && !CheckBankAccount(Text(C, F)))
        C->AddMessage(1, u"Numer rachunku w poz. "_s + Label(C, F) + u" wydaje się niepoprawny."_s);
    NameLineFromNip1(C, F);
}

}   // namespace

void InstallNIPB_4Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"NIPB_4"_s;
    InstallNip1AttachmentDef(Def, u"NIPB"_s, u"NIP-B"_s);
    Def.ShortName = u"NIPB"_s;
    Def.ShortTitle = u"NIP-B(4)"_s;
    Def.OfficialName = u"Informacja o rachunkach bankowych"_s;
    Def.NumberAnswers = {{36, PackDate(2006, 1, 9)}};
    Def.FieldOrder = {{1, 56}};
    Def.TabOrderRanges = {{1, 56}};
    Def.CalcProc = calc;
    Def.EntryProc = entry;
    Def.CalcClass = FormulCalcClassOf<TPolaFormulNIPB_4>();
}
