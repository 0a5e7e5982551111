/*
 * Checks eight rows of twelve fields, which start with a choice box at 4, 16 and so on up to 88.
 * The calculation recognises a field by its distance from the box of its row and adds the shared
 * head rules and name line. Gaps are reported in the final check, a wrong postal code at once.
 */
#include "returns/NIPC_4.h"

#include <algorithm>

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
    if (Calc && (FieldNo & 0xFFFF) == 1)
        KeepOnlyDigits(Calc, 1);
}

bool isRowBox(int F)
{
    return F >= 4 && F <= 88 && (F - 4) % 12 == 0;
}

void calc(int FieldNo, int, TPITFormulCalc* Calc)
{
    TNip1AttachmentCalc* C = Nip1AttachmentOf(Calc);
    if (!C)
        return;
    const int F = FieldNo & 0xFFFF;
    const bool final = C->FinalCheck();
    Nip1AttachmentHeadRules(C, F, 100);
    if (final && isRowBox(F) && !Box(C, F, 1) && !Box(C, F, 2) && AnyFilled(C, F + 1, F + 11))
        C->AddMessage(0, u"Nie zaznaczono żadnej możliwości w poz. "_s + Label(C, F) + u"."_s);
    // The row is checked from the field after its box. For the box at 4, fields 5, 10, 12 and 13
    // are required, and 6, 7 and 8 as well when the country in 5 is Poland.
    if (final && isRowBox(F - 1)) {
        const int c = F;
        if (AnyFilled(C, c, c + 10) || Box(C, c - 1, 1) || Box(C, c - 1, 2)) {
            QList<int> required{c, c + 5, c + 7, c + 8};
            if (IsPoland(C, c))
                required << c + 1 << c + 2 << c + 3;
            // The fields for Poland were appended last; sorting puts the messages in field order.
            std::sort(required.begin(), required.end());
            RequireFilled(C, required, u"."_s);
        }
    }
    // For the box at 4 this is field 13, with its country in field 5.
    if (isRowBox(F - 9) && Filled(C, F) && IsPoland(C, F - 8) && !CheckPostalCode(Text(C, F)))
        C->AddMessage(0, u"Niepoprawny kod pocztowy w poz. "_s + Label(C, F) + u"."_s);
    NameLineFromNip1(C, F);
}

}   // namespace

void InstallNIPC_4Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"NIPC_4"_s;
    InstallNip1AttachmentDef(Def, u"NIPC"_s, u"NIP-C"_s);
    Def.ShortName = u"NIPC"_s;
    Def.ShortTitle = u"NIP-C(4)"_s;
    Def.OfficialName = u"Informacja o miejscach wykonywania działalności"_s;
    Def.YearField = 100;
    Def.MonthField = 100;
    Def.FieldOrder = {{1, 102}};
    Def.TabOrderRanges = {{1, 102}};
    Def.CalcProc = calc;
    Def.EntryProc = entry;
    Def.CalcClass = FormulCalcClassOf<TPolaFormulNIPC_4>();
}
