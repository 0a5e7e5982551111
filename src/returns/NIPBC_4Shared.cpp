/*
 * Gives two attachments of a NIP-1 their common behaviour. The scan works out from the alias whose
 * attachment it is and stores the role flags, the NIP-1 alias and whether that NIP-1 exists in the
 * calculation object. The field links and the name line read this state, so they need the scan to
 * have run first.
 */
#include "returns/NIPBC_4Shared.h"

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulField.h"
#include "formengine/UIdentifiers.h"
#include "returns/NIP1_4Shared.h"
#include "returns/UAttachmentModule.h"

using namespace Qt::StringLiterals;

void TNip1AttachmentCalc::SetupFieldLinks()
{
    // Links that are already there are kept, so a second call does not add them again.
    if (FieldLinks()->Count() != 0)
        return;
    if (TFormulField* f = FieldByNumber(3))
        f->SetSymbolList(u"Pesel"_s);
    if (IsTaxpayer || IsTaxpayer28)
        AddFieldLinks({1, 3}, u"1"_s);
    else if (IsSpouse || IsSpouse28)
        AddFieldLinks({1, 3}, u"2"_s);
}

namespace nipforms {

void ScanNip1Attachment(TPITFormulCalc* Calc, const QString& Prefix)
{
    auto* C = dynamic_cast<TNip1AttachmentCalc*>(Calc);
    if (!C)
        return;
    static const QString kSuffixes[] = {QString(), u"_MAL"_s, u"_28"_s, u"_28_MAL"_s};
    bool* flags[] = {&C->IsTaxpayer, &C->IsSpouse, &C->IsTaxpayer28, &C->IsSpouse28};
    C->Nip1Alias.clear();
    // The first matching suffix decides the NIP-1: with Prefix NIPB, the alias NIPB_28 sets
    // IsTaxpayer28 and Nip1Alias NIP1_28. Without a match the alias stays empty and Nip1Exists is
    // false.
    for (int i = 0; i < 4; ++i) {
        *flags[i] = IsAlias(C, Prefix + kSuffixes[i]);
        if (*flags[i] && C->Nip1Alias.isEmpty())
            C->Nip1Alias = u"NIP1"_s + kSuffixes[i];
    }
    C->Nip1Exists = !C->Nip1Alias.isEmpty() && FormExists(C, C->Nip1Alias);
}

void Nip1AttachmentHeadRules(TNip1AttachmentCalc* C, int F, int DateField)
{
    if (F == 1 && Filled(C, 1) && !CheckNIP(Text(C, 1)))
        C->AddMessage(1, u"W poz. "_s + Label(C, 1) + u" wpisano błędny numer NIP."_s);
    if (C->FinalCheck() && (F == 2 || F == 3 || F == DateField) && !Filled(C, F))
        C->AddMessage(0, u"Nie wypełniono poz. "_s + Label(C, F) + u"."_s);
}

void NameLineFromNip1(TNip1AttachmentCalc* C, int F)
{
    if (F != 2 || !C->Nip1Exists)
        return;
    QString surname, name, born;
    C->GetTextOf(C->Nip1Alias, 9, surname);
    C->GetTextOf(C->Nip1Alias, 10, name);
    C->GetTextOf(C->Nip1Alias, 14, born);
    C->SetResultText((surname + u' ' + name + u' ' + born).trimmed());
}

void RequireFilled(TNip1AttachmentCalc* C, const QList<int>& Fields, const QString& Tail)
{
    for (int n : Fields)
        if (!Filled(C, n)) {
            // The message is added first and then moved to the empty field, so MoveLastMessage
            // must follow directly.
            C->AddMessage(0, u"Nie wypełniono poz. "_s + Label(C, n) + Tail);
            C->MoveLastMessage(n);
        }
}

void InstallNip1AttachmentDef(TAttachmentModuleDef& Def, const QString& Prefix, const QString& Title)
{
    Def.Catalogue = u"Rejestracyjne NIP\\Załączniki"_s;
    Def.FormInteger = 40;
    Def.KindInteger = 2;
    Def.ScanAlways = true;
    // Prefix and Title are captured by value because the stored functions outlive this call's
    // reference parameters.
    Def.SetScan = [Prefix](TPITFormulCalc* Calc) { ScanNip1Attachment(Calc, Prefix); };
    Def.Caption = [Title](TPITFormulCalc* Calc) { return Title + u" - "_s + FieldText(Calc, 2); };
}

TNip1AttachmentCalc* Nip1AttachmentOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TNip1AttachmentCalc*>(Calc);
}

}   // namespace nipforms
