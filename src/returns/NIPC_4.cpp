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

TPolaFormulNIPC_4* nipCOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulNIPC_4*>(Calc);
}

const QString kOwn[] = {u"NIPC"_s, u"NIPC_MAL"_s, u"NIPC_28"_s, u"NIPC_28_MAL"_s};
const QString kNip1[] = {u"NIP1"_s, u"NIP1_MAL"_s, u"NIP1_28"_s, u"NIP1_28_MAL"_s};

void scan(TPITFormulCalc* Calc)
{
    TPolaFormulNIPC_4* C = nipCOf(Calc);
    if (!C)
        return;
    bool* flags[] = {&C->IsTaxpayer, &C->IsSpouse, &C->IsTaxpayer28, &C->IsSpouse28};
    C->Nip1Alias.clear();
    for (int i = 0; i < 4; ++i) {
        *flags[i] = IsAlias(C, kOwn[i]);
        if (*flags[i] && C->Nip1Alias.isEmpty())
            C->Nip1Alias = kNip1[i];
    }
    C->Nip1Exists = !C->Nip1Alias.isEmpty() && FormExists(C, C->Nip1Alias);
}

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
    TPolaFormulNIPC_4* C = nipCOf(Calc);
    if (!C)
        return;
    const int F = FieldNo & 0xFFFF;
    const bool final = C->FinalCheck();
    if (F == 1 && Filled(C, 1) && !CheckNIP(Text(C, 1)))
        C->AddMessage(1, u"W poz. "_s + Label(C, 1) + u" wpisano błędny numer NIP."_s);
    if (final && (F == 2 || F == 3 || F == 100) && !Filled(C, F))
        C->AddMessage(0, u"Nie wypełniono poz. "_s + Label(C, F) + u"."_s);
    if (final && isRowBox(F) && !Box(C, F, 1) && !Box(C, F, 2) && AnyFilled(C, F + 1, F + 11))
        C->AddMessage(0, u"Nie zaznaczono żadnej możliwości w poz. "_s + Label(C, F) + u"."_s);
    if (final && isRowBox(F - 1)) {
        const int c = F;
        if (AnyFilled(C, c, c + 10) || Box(C, c - 1, 1) || Box(C, c - 1, 2)) {
            QList<int> required{c, c + 5, c + 7, c + 8};
            if (IsPoland(C, c))
                required << c + 1 << c + 2 << c + 3;
            std::sort(required.begin(), required.end());
            for (int n : required)
                if (!Filled(C, n)) {
                    C->AddMessage(0, u"Nie wypełniono poz. "_s + Label(C, n) + u"."_s);
                    C->MoveLastMessage(n);
                }
        }
    }
    if (isRowBox(F - 9) && Filled(C, F) && IsPoland(C, F - 8) && !CheckPostalCode(Text(C, F)))
        C->AddMessage(0, u"Niepoprawny kod pocztowy w poz. "_s + Label(C, F) + u"."_s);
    if (F == 2 && C->Nip1Exists) {
        QString surname, name, born;
        C->GetTextOf(C->Nip1Alias, 9, surname);
        C->GetTextOf(C->Nip1Alias, 10, name);
        C->GetTextOf(C->Nip1Alias, 14, born);
        C->SetResultText((surname + u' ' + name + u' ' + born).trimmed());
    }
}

}   // namespace

void TPolaFormulNIPC_4::SetupFieldLinks()
{
    if (FieldLinks().Count() != 0)
        return;
    if (TFormulField* f = FieldByNumber(3))
        f->SetSymbolList(u"Pesel"_s);
    if (IsTaxpayer || IsTaxpayer28)
        AddFieldLinks({1, 3}, u"1"_s);
    else if (IsSpouse || IsSpouse28)
        AddFieldLinks({1, 3}, u"2"_s);
}

void InstallNIPC_4Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"NIPC_4"_s;
    Def.ShortName = u"NIPC"_s;
    Def.ShortTitle = u"NIP-C(4)"_s;
    Def.OfficialName = u"Informacja o miejscach wykonywania działalności"_s;
    Def.Catalogue = u"Rejestracyjne NIP\\Załączniki"_s;
    Def.FormInteger = 40;
    Def.KindInteger = 2;
    Def.YearField = 100;
    Def.MonthField = 100;
    Def.Caption = [](TPITFormulCalc* Calc) { return u"NIP-C - "_s + FieldText(Calc, 2); };
    Def.FieldOrder = {{1, 102}};
    Def.TabOrderRanges = {{1, 102}};
    Def.SetScan = scan;
    Def.ScanAlways = true;
    Def.CalcProc = calc;
    Def.EntryProc = entry;
    Def.CalcClass = FormulCalcClassOf<TPolaFormulNIPC_4>();
}
