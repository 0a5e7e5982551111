#include "returns/NIPB_4.h"

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulField.h"
#include "formengine/UIdentifiers.h"
#include "returns/NIP1_4Shared.h"
#include "returns/UAttachmentModule.h"

using namespace Qt::StringLiterals;
using namespace nipforms;

namespace {

TPolaFormulNIPB_4* nipBOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulNIPB_4*>(Calc);
}

const QString kOwn[] = {u"NIPB"_s, u"NIPB_MAL"_s, u"NIPB_28"_s, u"NIPB_28_MAL"_s};
const QString kNip1[] = {u"NIP1"_s, u"NIP1_MAL"_s, u"NIP1_28"_s, u"NIP1_28_MAL"_s};

void scan(TPITFormulCalc* Calc)
{
    TPolaFormulNIPB_4* C = nipBOf(Calc);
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
    const int F = FieldNo & 0xFFFF;
    if (Calc && (F == 1 || (F >= 7 && F <= 52 && (F - 7) % 5 == 0)))
        KeepOnlyDigits(Calc, F);
}

void calc(int FieldNo, int, TPITFormulCalc* Calc)
{
    TPolaFormulNIPB_4* C = nipBOf(Calc);
    if (!C)
        return;
    const int F = FieldNo & 0xFFFF;
    if (F == 1 && Filled(C, 1) && !CheckNIP(Text(C, 1)))
        C->AddMessage(1, u"W poz. "_s + Label(C, 1) + u" wpisano błędny numer NIP."_s);
    if (C->FinalCheck() && (F == 2 || F == 3 || F == 54) && !Filled(C, F))
        C->AddMessage(0, u"Nie wypełniono poz. "_s + Label(C, F) + u"."_s);
    if (C->FinalCheck() && F >= 4 && F <= 49 && (F - 4) % 5 == 0) {
        if (AnyFilled(C, F, F + 3) || Box(C, F + 4, 1))
            for (int n = F + 1; n <= F + 3; ++n)
                if (!Filled(C, n)) {
                    C->AddMessage(0, u"Nie wypełniono poz. "_s + Label(C, n) + u" pomimo wypełnienia pól w części."_s);
                    C->MoveLastMessage(n);
                }
    }
    if (F >= 7 && F <= 52 && (F - 7) % 5 == 0 && Filled(C, F) && !CheckBankAccount(Text(C, F)))
        C->AddMessage(1, u"Numer rachunku w poz. "_s + Label(C, F) + u" wydaje się niepoprawny."_s);
    if (F == 2 && C->Nip1Exists) {
        QString surname, name, born;
        C->GetTextOf(C->Nip1Alias, 9, surname);
        C->GetTextOf(C->Nip1Alias, 10, name);
        C->GetTextOf(C->Nip1Alias, 14, born);
        C->SetResultText((surname + u' ' + name + u' ' + born).trimmed());
    }
}

}   // namespace

void TPolaFormulNIPB_4::SetupFieldLinks()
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

void InstallNIPB_4Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"NIPB_4"_s;
    Def.ShortName = u"NIPB"_s;
    Def.ShortTitle = u"NIP-B(4)"_s;
    Def.OfficialName = u"Informacja o rachunkach bankowych"_s;
    Def.Catalogue = u"Rejestracyjne NIP\\Załączniki"_s;
    Def.FormInteger = 40;
    Def.KindInteger = 2;
    Def.NumberAnswers = {{36, PackDate(2006, 1, 9)}};
    Def.Caption = [](TPITFormulCalc* Calc) { return u"NIP-B - "_s + FieldText(Calc, 2); };
    Def.FieldOrder = {{1, 56}};
    Def.TabOrderRanges = {{1, 56}};
    Def.SetScan = scan;
    Def.ScanAlways = true;
    Def.CalcProc = calc;
    Def.EntryProc = entry;
    Def.CalcClass = FormulCalcClassOf<TPolaFormulNIPB_4>();
}
