/*
 * Calculates the PIT/M attachment, which gathers the income of minor children and the share
 * falling on one parent. ScanPitMSet first settles whose attachment it is and which PIT-36 it
 * belongs to; SetupFieldLinks and CalcPITM rely on those flags and on ParentAlias. CalcPITM
 * handles one field per call, going from revenue and costs to income or loss per source, then to
 * totals and finally to the parent's share. InstallPITM_4Module registers these procedures with
 * the engine.
 */
#include "returns/PITM_4.h"

#include <cmath>

#include "formengine/UCalcQueue.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/UIdentifiers.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// An amount counts when above a thousandth of a zloty.
constexpr Currency kTol = Currency::fromRaw(10);

TPolaFormulPITM_4* pitMOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulPITM_4*>(Calc);
}

// Alias is Template with 1 or 2 put in.
bool isOneOfFirstTwo(TPITFormulCalc* Calc, const QString& Template)
{
    for (int k = 1; k <= 2; ++k) {
        QString alias;
        FormatSymbolNumber(Template, k, alias);
        if (IsAlias(Calc, alias))
            return true;
    }
    return false;
}

// Turns the amount into fixed-point Currency, so sums and comparisons are free of binary rounding.
Currency amount(TPITFormulCalc* Calc, int FieldNo)
{
    return Currency::fromLongDouble(Calc->GetAmount(FieldNo));
}

QString caption(TPITFormulCalc* Calc)
{
    return u"PIT/M "_s + FieldText(Calc, 3) + u" "_s + FieldText(Calc, 4);
}

// Half of a total, to the grosz, a half grosz away from zero.
Currency half(Currency V)
{
    // Raw units are ten-thousandths of a zloty, so dividing by 200 gives half in grosze. For 10.01
    // zl, 100 100 / 200 = 500.5 rounds to 501, which is 5.01 zl.
    return Currency::fromRaw(std::llround(static_cast<long double>(V.raw()) / 200.0L) * 100);
}

}   // namespace

void TPolaFormulPITM_4::SetupFieldLinks()
{
    // Links that already exist are kept; a second call would otherwise add them twice.
    if (FieldLinks()->Count() != 0)
        return;
    // IsTaxpayers comes from the scan, so the scan has to run before the links are built.
    AddFieldLinks({1, 2, 3, 4, 5, 6}, IsTaxpayers ? u"1"_s : u"2"_s);
}

void ScanPitMSet(TPITFormulCalc* Calc)
{
    TPolaFormulPITM_4* C = pitMOf(Calc);
    if (!C)
        return;
    // The calc object outlives a scan, so what the last one found is cleared first.
    C->HasParent = false;
    C->SpouseHasPIT36 = false;
    C->ParentAlias.clear();
    C->IsTaxpayers = isOneOfFirstTwo(C, u"PITM_Z%n"_s);
    C->IsSpouses = isOneOfFirstTwo(C, u"PITM_M_Z%n"_s);
    C->SpouseOnJointReturn = C->IsSpouses;
    if (C->IsTaxpayers) {
        C->HasParent = ReturnPresent(C, u"PIT36_12"_s);
        if (C->HasParent)
            C->ParentAlias = u"PIT36_12"_s;
    }
    if (C->IsSpouses) {
        C->SpouseHasPIT36 = ReturnPresent(C, u"PIT36_12_M"_s);
        if (C->SpouseHasPIT36) {
            C->HasParent = true;
            C->ParentAlias = u"PIT36_12_M"_s;
        } else {
            // Without a PIT-36 of their own, the spouse's attachment falls back to the taxpayer's,
            // and SpouseOnJointReturn then stays set.
            C->HasParent = ReturnPresent(C, u"PIT36_12"_s);
            if (C->HasParent)
                C->ParentAlias = u"PIT36_12"_s;
        }
        if (C->SpouseHasPIT36)
            C->SpouseOnJointReturn = false;
    }
}

void CalcPITM(int FieldNo, int, TPITFormulCalc* Calc)
{
    TPolaFormulPITM_4* C = pitMOf(Calc);
    if (!C)
        return;
    const int F = FieldNo & 0xFFFF;
    QString own;
    // Field 5 is left out because it is a date and is checked through GetDate.
    if ((F >= 1 && F <= 4) || F == 6)
        own = FieldText(C, F);
    if (F == 2 && !C->ParentAlias.isEmpty()) {
        QString parent;
        C->GetTextOf(C->ParentAlias, 5, parent);
        if (parent != own) {
            C->SetResultDate(C->GetDateOf(C->ParentAlias, 5));
            // The missing-year check below must see the year just taken over, not the text read
            // before.
            own = parent;
        }
    }
    switch (F) {
    case 0:
        // A spouse's attachment on the taxpayer's return does not fit option 1 or 4 there.
        if (C->SpouseOnJointReturn && C->IsOptionSetOf(C->ParentAlias, 6, {1, 4}))
            AttachmentPassMessage(C, 0, u"Załączono PIT/M małżonka a zeznanie wypełnia tylko podatnik, lub źle zaznaczono kwadrat "
                             u"w poz.6 zeznania."_s);
        break;
    case 1:
        if (!own.isEmpty() && !CheckNIP(own))
            C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 1) + u" wpisano błędny numer NIP."_s);
        break;
    case 2:
        // A missing year matters only once an amount has reached field 30.
        if (own.isEmpty() && !amount(C, 30).isZero())
            C->AddMessage(0, u"Brak roku w poz."_s + FieldLabelOf(C, 2) + u"."_s);
        break;
    case 3:
    case 4:
        if (C->FinalCheck() && own.isEmpty())
            C->AddMessage(0, u"Nie wypełniono danych podatnika w poz."_s + FieldLabelOf(C, F) + u"."_s);
        break;
    case 5:
        if (C->FinalCheck() && C->GetDate(5) == 0)
            C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 5) + u" nie wpisano daty urodzenia."_s);
        break;
    case 6: C->CheckPesel(6, 5, true, QString()); break;
    case 8: C->SetResultAmount(amount(C, 7).toLongDouble(), true); break;
    case 12:
    case 17:
    case 22: {
        // Revenue and costs stand two and one fields before the income: 12 is 10 less 11, 17 is 15
        // less 16, 22 is 20 less 21.
        const Currency revenue = amount(C, F - 2);
        C->SetResultAmount(AtLeastZero(revenue - amount(C, F - 1)).toLongDouble(), revenue <= kTol);
        break;
    }
    case 13:
    case 18:
    case 23: {
        // The mirror of the income above, so at most one of the two is above zero. Revenue of 1
        // 000 with costs of 1 200 gives income 0 in field 12 and a loss of 200 in field 13.
        const Currency revenue = amount(C, F - 3);
        C->SetResultAmount(AtLeastZero(amount(C, F - 2) - revenue).toLongDouble(), revenue <= kTol);
        break;
    }
    case 25: C->SetResultAmount(C->SumAmounts({7, 10, 15, 20}).toLongDouble(), false); break;
    case 26: C->SetResultAmount(C->SumAmounts({11, 16, 21}).toLongDouble(), false); break;
    // Adds up the incomes instead of taking 26 from 25, since a loss in one source must not lower
    // the income of another.
    case 27: C->SetResultAmount(C->SumAmounts({8, 12, 17, 22}).toLongDouble(), false); break;
    case 28: C->SetResultAmount(C->SumAmounts({9, 14, 19, 24}).toLongDouble(), false); break;
    case 29:
        if (C->FinalCheck() && !C->IsOptionSet(29, {1}) && !C->IsOptionSet(29, {2}) && amount(C, 27) > kTol)
            C->AddMessage(1, u"Nie zaznaczono kwadratu w poz."_s + FieldLabelOf(C, 29) + u"!"_s);
        break;
    case 30:
    case 31: {
        // Field 30 takes the income total from 27 and field 31 the loss total from 28. Option 1 in
        // field 29 halves them; otherwise the whole total is kept.
        const Currency total = amount(C, F - 3);
        C->SetResultAmount((C->IsOptionSet(29, {1}) ? half(total) : total).toLongDouble(), true);
        if (F == 31)
            C->StopRecalc();
        break;
    }
    default: break;
    }
}

void InstallPITM_4Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"PITM_4"_s;
    Def.ShortName = u"PITM"_s;
    Def.ShortTitle = u"PIT/M(4)(za 2007)"_s;
    Def.OfficialName = u"Informacja o dochodach małoletnich dzieci, podlegających łącznemu opodatkowaniu z "
                       u"dochodami rodziców w roku podatkowym"_s;
    Def.FormInteger = -40;
    Def.KindInteger = 3;
    Def.FlagA = false;
    Def.YearField = 2;
    Def.FamilySwitches = {53};
    Def.Caption = caption;
    Def.SetScan = ScanPitMSet;
    // Whose attachment this is and its ParentAlias depend on the other forms in the set.
    Def.ScanAlways = true;
    Def.CalcProc = CalcPITM;
    Def.EntryProc = [](int, int, TPITFormulCalc*) {};
    // Has to be this class, because pitMOf gives null for others and the procedures then return at
    // once.
    Def.CalcClass = FormulCalcClassOf<TPolaFormulPITM_4>();
}
