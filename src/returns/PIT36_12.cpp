/*
 * Computes and checks the PIT-36 return for 2007, one field per call. A scan of the form set first
 * records on the calculator which attachments and spouse's returns exist, are present and under
 * which alias; the rules read those flags and do not search the set for themselves. CalcPIT36 then
 * runs two groups of field rules, the pit36 calculation steps and the checks of the spouse's
 * column, passing one fresh TRek36 through them. The remaining routines are procedures the user
 * starts from a field, which ask a question or copy data and may trigger a recalculation.
 * InstallPIT36_12Module hooks these parts into the module definition.
 */
#include "returns/PIT36_12.h"
#include "returns/PIT36_12Calc.h"

#include <QDate>
#include <QPointer>

#include <bit>
#include <utility>

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulField.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UUrzedySkarbowe.h"
#include "platform/Clock.h"
#include "platform/Questions.h"
#include "returns/UFrame_KosztySPField.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// The aliases of the two copies of this return. fullScan compares the calculator with kPit36M to
// tell whether it computes for the spouse.
const QString kPit36 = u"PIT36_12"_s;
const QString kPit36M = u"PIT36_12_M"_s;

using pit36::kTol;

TPolaFormulPIT36_12* pit36Of(TPITFormulCalc* Calc)
{
    // The cast gives null for a null pointer and for a calculator of another return, so callers
    // that use the result directly test it first.
    return dynamic_cast<TPolaFormulPIT36_12*>(Calc);
}

QString num(int N)
{
    return QString::number(N);
}

QString numbered(const QString& Template, int N)
{
    QString alias;
    FormatSymbolNumber(Template, N, alias);
    return alias;
}

using pit36::TX;

// The numbers of this return's PIT/D placement and count fields. The helpers shared by the returns
// of a couple receive them here, so a renumbered field is changed in this table and in the rules
// below that name the number themselves.
const TCoupleReturnFields kFields{
    .Placement = 308, .OtherForm = 309, .PitDCount = 298, .Pit2KCount = 299, .OtherNip = 310, .OtherName = 359,
    .OtherOffice = 369};

// --- Set scan ---------------------------------------------------------------------

// Numbers 1 to Last of Template among the attached forms: a missing number is
// passed over, one being detached ends the count.
int countAttached(TPolaFormulPIT36_12* C, const QString& Template, int Last, bool& Exists)
{
    // With numbers 1 and 3 attached and 2 missing the count is 2; with 2 still in the set but its
    // option 0 off, the count stops at 1. Exists is raised here but not lowered, so the caller has
    // to start from a cleared flag, which clearScan provides.
    int count = 0;
    for (int n = 1; n <= Last; ++n) {
        const QString alias = numbered(Template, n);
        if (!HasSubForm(C, alias))
            continue;
        Exists = true;
        if (!C->IsOptionSetOf(alias, 0, {}))
            break;
        ++count;
    }
    return count;
}

// The present attachments of Template, numbers 1 to Last, in their order. The
// numbering may have gaps (a form of the middle removed): every one present counts.
QStringList presentAttachments(TPolaFormulPIT36_12* C, const QString& Template, int Last)
{
    QStringList list;
    // The spouse's return has empty templates for the partner's attachments; they give an empty
    // list without asking the set.
    if (Template.isEmpty())
        return list;
    for (int n = 1; n <= Last; ++n) {
        const QString alias = numbered(Template, n);
        if (FormExists(C, alias) && C->IsOptionSetOf(alias, 0, {}))
            list << alias;
    }
    return list;
}

// The first present one, else the one with number 1.
QString firstAttachment(TPolaFormulPIT36_12* C, const QString& Template, int Last)
{
    const QStringList list = presentAttachments(C, Template, Last);
    // The result is a usable name even when nothing is attached, so a filled alias does not prove
    // that the form is there. The Present flag has to be tested as well.
    return list.isEmpty() ? numbered(Template, 1) : list.first();
}

// Everything the scan finds starts unfound.
void clearScan(TPolaFormulPIT36_12* C)
{
    // Has to run before the lookups. Some of them are skipped for a role or a filing situation,
    // and countAttached only raises its flag, so a form removed since the last scan would
    // otherwise still count as found. The PIT/O and PIT/ZG counts are not reset here;
    // lookUpNumberedAttachments sets them itself.
    C->PartnerMainAlias.clear();
    C->MainAlias = kPit36;
    C->Pit28Alias.clear();
    C->PartnerPit28Alias.clear();
    C->Pit36LAlias.clear();
    C->Pit38Alias.clear();
    C->PartnerPit38Alias.clear();
    C->Pit28Present = C->PartnerPit28Present = C->Pit38Present = C->PartnerPit38Present = false;
    C->Pit36LPresent = C->PartnerPit36LPresent = false;
    C->PitBExists = C->PitBPresent = C->PartnerPitBExists = C->PartnerPitBPresent = false;
    C->PitBCount = C->PartnerPitBCount = 0;
    C->PitMExists = C->PitMPresent = C->PartnerPitMExists = C->PartnerPitMPresent = false;
    C->PitMCount = C->PartnerPitMCount = 0;
    C->PitZExists = C->PitZPresent = C->PartnerPitZExists = C->PartnerPitZPresent = false;
    C->SseaExists = C->SeraExists = C->SserExists = C->SseaPresent = C->SeraPresent = C->SserPresent = false;
    C->PartnerSseaExists = C->PartnerSeraExists = C->PartnerSserExists = false;
    C->PartnerSseaPresent = C->PartnerSeraPresent = C->PartnerSserPresent = false;
    C->PitDExists = C->PitDPresent = C->PitDPPresent = C->PitDMPresent = false;
    C->Pit2KExists = C->Pit2KPresent = C->Pit2KPPresent = C->Pit2KMPresent = false;
    C->PitOExists = C->PitOPresent = false;
    C->PitZGExists = C->PartnerPitZGExists = C->PitZGPresent = C->PartnerPitZGPresent = false;
    C->Nip1Exists = C->Nip1Present = C->PartnerNip1Exists = C->PartnerNip1Present = false;
    C->Nip3Exists = C->Nip3Present = C->PartnerNip3Exists = C->PartnerNip3Present = false;
    C->Nip1Alias.clear();
    C->PartnerNip1Alias.clear();
    C->Nip3Alias.clear();
    C->PartnerNip3Alias.clear();
    C->PitZAlias.clear();
    C->PartnerPitZAlias.clear();
}

// The numbered attachments of the person: PIT/O, PIT/ZG and PIT/B.
void lookUpNumberedAttachments(TPolaFormulPIT36_12* C, bool Spouse)
{
    // "Own" follows the role: in the spouse's return the forms with M in their alias fill the own
    // fields, and the partner's templates stay empty.
    C->PitOTemplate = Spouse ? u"PITO_M_Z%n"_s : u"PITO_Z%n"_s;
    C->PitOCount = 0;
    LookUpForm(C, numbered(C->PitOTemplate, 1), C->PitOExists, C->PitOPresent);
    if (C->PitOPresent) {
        C->PitOCount = 1;
        // Counts on from number 2 and stops at the first one not present, so numbers 1, 2 and 4
        // give 2. Without number 1 the count stays 0.
        for (int n = 2; n <= 20; ++n) {
            if (!C->Present(numbered(C->PitOTemplate, n)))
                break;
            ++C->PitOCount;
        }
    }

    C->PitZGTemplate = Spouse ? u"PITZG_M_Z%n"_s : u"PITZG_Z%n"_s;
    C->PartnerPitZGTemplate = Spouse ? QString() : u"PITZG_M_Z%n"_s;
    C->PitZGCount = countAttached(C, C->PitZGTemplate, 10, C->PitZGExists);
    C->PartnerPitZGCount = 0;
    if (!Spouse)
        C->PartnerPitZGCount = countAttached(C, C->PartnerPitZGTemplate, 10, C->PartnerPitZGExists);
    C->PitZGPresent = C->PitZGCount > 0;
    C->PartnerPitZGPresent = C->PartnerPitZGCount > 0;
    C->PitZGCountCopy = C->PitZGCount;
    C->PartnerPitZGCountCopy = C->PartnerPitZGCount;

    if (!Spouse) {
        C->PitBCount = countAttached(C, u"PITB_Z%n"_s, 5, C->PitBExists);
        C->PitBPresent = C->PitBCount > 0;
        C->PitBAlias = firstAttachment(C, u"PITB_Z%n"_s, 5);
    }
    // The spouse's PIT/B are counted into PartnerPitBCount in both roles. In the taxpayer's return
    // they stay the partner's; in the spouse's own return PitBPresent and PitBAlias are set from
    // them, while PitBCount remains 0. A rule that needs to know whether the person has a PIT/B
    // should therefore test PitBPresent and not the count.
    C->PartnerPitBCount = countAttached(C, u"PITB_M_Z%n"_s, 5, C->PartnerPitBExists);
    if (!Spouse) {
        C->PartnerPitBPresent = C->PartnerPitBCount > 0;
        C->PartnerPitBAlias = firstAttachment(C, u"PITB_M_Z%n"_s, 5);
    } else {
        C->PitBPresent = C->PartnerPitBCount > 0;
        C->PitBAlias = firstAttachment(C, u"PITB_M_Z%n"_s, 5);
    }
}

// The attachments each person has one of, PIT/M and the NIP forms.
void lookUpSubForms(TPolaFormulPIT36_12* C, bool Spouse)
{
    // The same forms land in different fields by role: SSER_MAL is the own SSE-R in the spouse's
    // return and the partner's in the taxpayer's return.
    if (Spouse) {
        LookUpSubForm(C, u"SSER_MAL"_s, C->SserExists, C->SserPresent);
        LookUpSubForm(C, u"SSEA_MAL_Z1"_s, C->SseaExists, C->SseaPresent);
        LookUpSubForm(C, u"SERA_MAL_Z1"_s, C->SeraExists, C->SeraPresent);
    } else {
        LookUpSubForm(C, u"SSER"_s, C->SserExists, C->SserPresent);
        LookUpSubForm(C, u"SSEA_Z1"_s, C->SseaExists, C->SseaPresent);
        LookUpSubForm(C, u"SERA_Z1"_s, C->SeraExists, C->SeraPresent);
        LookUpSubForm(C, u"SSER_MAL"_s, C->PartnerSserExists, C->PartnerSserPresent);
        LookUpSubForm(C, u"SSEA_MAL_Z1"_s, C->PartnerSseaExists, C->PartnerSseaPresent);
        LookUpSubForm(C, u"SERA_MAL_Z1"_s, C->PartnerSeraExists, C->PartnerSeraPresent);
    }

    if (Spouse) {
        // A PIT/Z goes with the PIT-36L when that person has one in the set. It is then not looked
        // up here, its flags stay false and the alias stays empty. This depends on fullScan having
        // set the two PIT-36L flags before.
        if (!C->PartnerPit36LPresent) {
            LookUpSubForm(C, u"PITZ_M"_s, C->PitZExists, C->PitZPresent);
            C->PitZAlias = u"PITZ_M"_s;
        }
    } else {
        if (!C->Pit36LPresent) {
            LookUpSubForm(C, u"PITZ"_s, C->PitZExists, C->PitZPresent);
            C->PitZAlias = u"PITZ"_s;
        }
        // The spouse's PIT/Z belongs to the joint picture only while the spouse files neither a
        // PIT-36 nor a PIT-36L; otherwise that return takes care of it.
        if (!C->PartnerPit36Present && !C->PartnerPit36LPresent) {
            LookUpSubForm(C, u"PITZ_M"_s, C->PartnerPitZExists, C->PartnerPitZPresent);
            C->PartnerPitZAlias = u"PITZ_M"_s;
        }
    }

    C->PitMTemplate = Spouse ? u"PITM_M_Z%n"_s : u"PITM_Z%n"_s;
    C->PartnerPitMTemplate = Spouse ? QString() : u"PITM_M_Z%n"_s;
    C->PitMCount = countAttached(C, C->PitMTemplate, 2, C->PitMExists);
    C->PitMPresent = C->PitMCount > 0;
    // In the spouse's return the partner's PIT/M fields keep the zero and false that clearScan
    // gave them.
    if (!Spouse) {
        C->PartnerPitMCount = countAttached(C, C->PartnerPitMTemplate, 2, C->PartnerPitMExists);
        C->PartnerPitMPresent = C->PartnerPitMCount > 0;
    }

    if (Spouse) {
        LookUpSubForm(C, u"NIP1_MAL"_s, C->Nip1Exists, C->Nip1Present);
        C->Nip1Alias = u"NIP1_MAL"_s;
        LookUpSubForm(C, u"NIP3_MAL"_s, C->Nip3Exists, C->Nip3Present);
        C->Nip3Alias = u"NIP3_MAL"_s;
    } else {
        LookUpSubForm(C, u"NIP1"_s, C->Nip1Exists, C->Nip1Present);
        C->Nip1Alias = u"NIP1"_s;
        LookUpSubForm(C, u"NIP3"_s, C->Nip3Exists, C->Nip3Present);
        C->Nip3Alias = u"NIP3"_s;
        // When the spouse has a PIT-36 in the set, the NIP forms of the spouse are that return's
        // business and are left out here.
        if (!C->PartnerPit36Present) {
            LookUpSubForm(C, u"NIP1_MAL"_s, C->PartnerNip1Exists, C->PartnerNip1Present);
            C->PartnerNip1Alias = u"NIP1_MAL"_s;
            LookUpSubForm(C, u"NIP3_MAL"_s, C->PartnerNip3Exists, C->PartnerNip3Present);
            C->PartnerNip3Alias = u"NIP3_MAL"_s;
        }
    }
}

// The role this return computes in, and the spouse's exemption boxes reachable
// only in a joint return.
void decideRole(TPolaFormulPIT36_12* C)
{
    // Declared outside the inner block because the guard that holds back field updates lives only
    // inside it. The role question and the tab stops run under the guard; SwapCoupleRoles runs
    // after it has ended.
    bool swap = false;
    {
        TNoFieldUpdate noUpdate(C->CalcManager());
        swap = ReturnRolesSwap(C, TMainReturnFirst::Pit36);
        const bool joint = C->IsOptionSet(6, {2, 3});
        // In a joint return, box 2 or 3 of field 6, the roles stay as they are when the partner
        // has neither a PIT-37 nor a PIT-36 of their own.
        if (!C->PartnerPit37Present && !C->PartnerPit36Present && joint)
            swap = false;
        // Sub-box 2 of fields 35 to 38 is the spouse's. Outside a joint return the tab key skips
        // it.
        for (int n : {35, 36, 37, 38})
            if (TFormulField* box = FieldByNumberSub(C, n, 2))
                box->SetNoTabStop(!joint);
    }
    if (swap)
        SwapCoupleRoles(C, false);
    // Derived again because the swap may have changed SpouseRole; the two flags have to stay
    // opposite.
    C->TaxpayerRole = !C->SpouseRole;
}

void fullScan(TPolaFormulPIT36_12* C)
{
    // The order matters. Old findings are cleared first, the role by alias comes next, and the
    // PIT-36L flags are set before the sub-forms, whose PIT/Z lookup depends on them. decideRole
    // comes last, because its swap has to act on a complete set of findings.
    clearScan(C);
    C->IsTaxpayerFormFlag = !IsAlias(C, kPit36M);
    const bool spouseForm = !C->IsTaxpayerFormFlag;

    LookUpCoupleReturns(C, TMainReturnFirst::Pit36);
    C->PartnerPit37PresentCopy = C->PartnerPit37Present;
    C->PartnerPit36PresentCopy = C->PartnerPit36Present;

    // A first role, taken from the alias alone. The lookups below need it to choose between own
    // and partner forms; decideRole may still change it at the end.
    C->SpouseRole = spouseForm;
    C->TaxpayerRole = !spouseForm;
    const bool spouse = C->SpouseRole;

    C->Pit36LPresent = C->Present(u"PIT36L_4"_s);
    C->PartnerPit36LPresent = C->Present(u"PIT36L_4_M"_s);
    if (C->Pit36LPresent && C->TaxpayerRole)
        C->Pit36LAlias = u"PIT36L_4"_s;
    if (C->PartnerPit36LPresent && spouse)
        C->Pit36LAlias = u"PIT36L_4_M"_s;

    LookUpPit38(C, C->Pit38Alias, C->Pit38Present, C->PartnerPit38Alias, C->PartnerPit38Present);

    LookUpSeparableAttachment(C, u"PITD"_s, spouse, C->PitDAlias, C->PitDExists, C->PitDPresent, C->PitDPPresent,
                              C->PitDMPresent);
    LookUpSeparableAttachment(C, u"PIT2K"_s, spouse, C->Pit2KAlias, C->Pit2KExists, C->Pit2KPresent, C->Pit2KPPresent,
                              C->Pit2KMPresent);

    lookUpNumberedAttachments(C, spouse);
    lookUpSubForms(C, spouse);
    decideRole(C);
}

// --- Identification ---------------------------------------------------------------

bool isIdentification(const TX& X, const QString& Alias)
{
    // Box 1 of field 4 marks the NIP form as an identification application. nipRules then accepts
    // a missing NIP and objects to one that is entered.
    return X.OptOf(Alias, 4, {1});
}

// Serves field 1 for the taxpayer and field 2 for the spouse. A NIP entered next to an
// identification application is reported once, with the NIP-3 named before the NIP-1. A missing
// NIP is reported only in the final check and only when neither form is such an application.
void nipRules(int N, const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    const QString t = X.T(N);
    const bool taxpayer = N == 1;
    const bool nip3Present = taxpayer ? C->Nip3Present : C->PartnerNip3Present;
    const bool nip1Present = taxpayer ? C->Nip1Present : C->PartnerNip1Present;
    const QString nip3 = taxpayer ? C->Nip3Alias : C->PartnerNip3Alias;
    const QString nip1 = taxpayer ? C->Nip1Alias : C->PartnerNip1Alias;
    const QString whose = taxpayer ? u"podatnika"_s : u"małżonka"_s;
    const bool app3 = nip3Present && isIdentification(X, nip3);
    const bool app1 = nip1Present && isIdentification(X, nip1);
    const QString head = u"W poz."_s + X.L(N) + u" wpisano numer NIP "_s + whose + u" pomimo zaznaczenia w poz."_s
                         + X.L(4);
    if (!t.isEmpty() && app3)
        X.Msg(0, head + u" na NIP-3 "_s + whose + u" \"zgłoszenie identyfikacyjne\"."_s);
    else if (!t.isEmpty() && app1)
        X.Msg(0, head + u" na NIP-1 "_s + whose + u" \"zgłoszenie identyfikacyjne\"."_s);
    if (taxpayer) {
        if (t.isEmpty() && X.Final() && !app3 && !app1)
            X.Msg(0, u"W poz."_s + X.L(1) + u" nie wpisano numeru NIP podatnika."_s);
        return;
    }
    // From here on the field is the spouse's. It has to be empty in an individual return and
    // filled in a joint one, which box 2 or 3 of field 6 decides.
    if (!t.isEmpty() && X.Individual())
        X.Msg(0, u"W poz."_s + X.L(2) + u" wpisano numer NIP małżonka."_s
                     + u" Należy usunąć NIP małżonka lub zaznaczyć kwadrat 2 lub 3 w poz."_s + X.L(6) + u"!"_s);
    if (t.isEmpty() && X.Final() && X.Joint() && !app3 && !app1)
        X.Msg(0, u"W poz."_s + X.L(2) + u" nie wpisano numeru NIP małżonka."_s);
}

void spouseDataRules(int N, const TX& X)
{
    const QString t = X.T(N);
    if (!t.isEmpty() && X.Individual())
        X.Msg(0, u"Wpisano dane małżonka w poz."_s + X.L(N)
                     + u". Należy usunąć dane małżonka lub zaznaczyć kwadrat 2 lub 3 w poz."_s + X.L(6) + u"!"_s);
    // A missing entry matters only in the final check, so a half-filled form stays quiet.
    if (!t.isEmpty() || !X.Final())
        return;
    bool given = false;
    // Box 2 requires fields 22 to 34 except 25, 29 and 31; box 3 requires only 22 to 24. With box
    // 3, an empty 23 is reported and an empty 27 is not. The flag keeps a field from being
    // reported twice.
    if (X.Opt(6, {2}) && N != 25 && N != 29 && N != 31) {
        X.Msg(0, u"Nie wypełniono poz."_s + num(N) + u"."_s);
        given = true;
    }
    if (!given && N <= 24 && X.Opt(6, {3}))
        X.Msg(0, u"Nie wypełniono poz."_s + num(N) + u"."_s);
}

void taxYearRule(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    const double own = C->GetDate(5);
    if (own == 0)
        C->SetResultDate(FirstOf2007());
    // Taken starts as the own date: attachments that agree with it keep it, so a
    // year taken from them stays instead of falling back to 2007 on the next pass.
    double taken = own;
    // Remembers a date only when it differs from the return's own, so among several differing
    // attachments the last one asked wins.
    const auto take = [&](const QString& Alias, int Field) {
        const double theirs = C->GetDateOf(Alias, Field);
        if (theirs != own)
            taken = theirs;
    };
    for (const QString& alias : presentAttachments(C, C->PitMTemplate, 2))
        take(alias, 2);
    for (const QString& alias : presentAttachments(C, C->PartnerPitMTemplate, 2))
        take(alias, 2);
    // The PIT/D is asked only when no PIT/M has disagreed with the own date; the PIT/O is asked
    // regardless and can replace what was taken before. With an own date in 2007, matching PIT/M
    // and another date on the PIT/D, the PIT/D's date is taken unless the PIT/O differs as well.
    if (taken == own && C->PitDPresent)
        take(C->PitDAlias, 3);
    if (C->PitOPresent)
        take(numbered(C->PitOTemplate, 1), 3);
    if (taken != 0 && taken != own)
        C->SetResultDate(taken);
    else if (taken == 0)
        C->SetResultDate(FirstOf2007());
    const int year = X.Year();
    if (year != 0 && year != 2007)
        X.Msg(1, u"W poz."_s + X.L(5) + u" wpisano nieprawidłowy rok. Formularz służy do rozliczenia "_s + u"2007"_s
                     + u" roku."_s);
}

void filingVariantRule(int Focused, const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    // Kept from before the rule changes the boxes; the end of the method compares against it to
    // see whether the field links have to be rebuilt.
    const QString noted = X.T(6);
    // Signs that the spouse's side has been filled: the NIP or the first data field, an amount in
    // the spouse's revenue, or a spouse's box in 35 to 38. They serve to decide whether a missing
    // choice in field 6 is already worth a message.
    bool spouseData = !X.T(2).isEmpty() || !X.T(22).isEmpty()
                      || X.S({84, 89, 92, 98, 103, 108, 113, 118, 128}) > kTol
                      || X.Opt(35, {2}) || X.Opt(36, {2}) || X.Opt(37, {2}) || X.Opt(38, {2});
    // A spouse's return, or a PIT-36 or PIT-37 of its own beside this one, excludes the joint
    // variant, so box 1 is set whatever was ticked.
    if (C->SpouseRole || C->PartnerPit36Present || C->PartnerPit37Present || C->Pit37Present) {
        C->SetResultChecks(OptionSet({1}));
    } else if (X.Marked()) {
        if (C->PartnerPitBPresent && X.Individual())
            X.MsgTo(0, u"Niepotrzebnie załączono PIT/B małżonka. PIT/B małżonka należy odłączyć od zestawu."_s, 0);
    } else {
        if (!spouseData && C->PitOPresent) {
            const QString pitO = numbered(C->PitOTemplate, 1);
            // The spouse's amounts on the first PIT/O also count as spouse's data, but they are
            // looked up only when the return itself shows none.
            spouseData = X.FO(pitO, 29) + X.FO(pitO, 41) > kTol;
        }
        // The message is held back only while three things are true together: it is not the final
        // check, there is no spouse's data, and the taxpayer's revenue fields are empty. A form
        // just opened is therefore not complained about, but the first revenue amount brings the
        // message.
        if (!(!X.Final() && !spouseData && X.S({41, 46, 49, 55, 60, 65, 70, 75}) <= kTol))
            X.Msg(1, u"Nie zaznaczono kwadratu w poz."_s + X.L(6)
                         + u"! Należy zaznaczyć kwadrat w zależności od sposobu rozliczania podatku."_s);
    }
    // An individual return has no place for the spouse's attachments. The loop gives one message
    // for each kind found, so several can appear at once.
    if (X.Individual()) {
        const std::pair<bool, const char16_t*> extra[] = {
            {C->PartnerPitZGPresent, u"PIT/ZG"}, {C->PartnerSseaPresent, u"SSE/A"},
            {C->PartnerSeraPresent, u"SSE-R/A"}, {C->PartnerSserPresent, u"SSE-R"}};
        for (const auto& [present, name] : extra) {
            if (!present)
                continue;
            const QString n = QString::fromUtf16(name);
            X.MsgTo(0, u"Niepotrzebnie załączono "_s + n + u" małżonka. "_s + n
                           + u" małżonka należy odłączyć od zestawu."_s, 0);
        }
    }
    // The links between fields depend on the chosen variant. The old ones are cleared before the
    // new ones are set up, and this happens only when the field changed in this call or is the one
    // being edited.
    if (X.T(6) != noted || Focused == 6) {
        C->ClearFieldLinks();
        C->SetupFieldLinks();
    }
}

// --- Income rows and cost limits ------------------------------------------------------

void columnTotal(int N, const TX& X)
{
    // Maps each total to the fields it adds up. 80 to 83 are the taxpayer's column totals, 123 to
    // 126 the spouse's. The spouse's number is the taxpayer's plus 43 throughout the table: 41
    // becomes 84, 79 becomes 122 and 80 becomes 123. A row added for one person needs its
    // counterpart for the other.
    static const QHash<int, QList<int>> sums{
        {80, {41, 46, 49, 55, 60, 65, 70, 75}},    {81, {42, 50, 56, 61, 66, 71, 76}},
        {82, {43, 47, 51, 57, 62, 67, 72, 77}},    {83, {45, 48, 53, 59, 64, 69, 74, 79}},
        {123, {84, 89, 92, 98, 103, 108, 113, 118}}, {124, {85, 93, 99, 104, 109, 114, 119}},
        {125, {86, 90, 94, 100, 105, 110, 115, 120}}, {126, {88, 91, 96, 102, 107, 112, 117, 122}}};
    X.C->SetResultAmount(X.S(sums.value(N)).toLongDouble(), true);
}

// K is 61 for the taxpayer or 104 for the spouse, and the eight sub-fields start at K + 400, so
// 461 to 468 or 504 to 511. The first six form three pairs; the first of a pair has the limit of
// 1302 zł, the second that of 1953,23 zł. The last two have no limit. The method adds the PIT/ZG
// costs, caps the first six and writes the sum.
void personalActivityCosts(int K, TRek36& R, const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    C->SetSuppressMismatch(true);
    // These point into the record, so the merged and capped amounts stay there for the steps that
    // get the same record later in the call.
    Currency* D = R.Detail;
    Currency* Z = R.ZG;
    bool anyText = false;
    for (int i = 0; i < 8; ++i) {
        D[i] = X.F(K + 400 + i);
        anyText = anyText || !X.T(K + 400 + i).isEmpty();
    }
    // Taken before the PIT/ZG amounts are merged in, so the PIT-11 and PIT-40 check below concerns
    // only what was entered in this return.
    const Currency s = D[0] + D[1] + D[2] + D[3] + D[4] + D[5];
    const bool zg = K == 61 ? C->PitZGPresent : C->PartnerPitZGPresent;
    for (int i = 0; i < 8; ++i)
        Z[i] = !zg ? Currency() : K == 61 ? SumOwnPitZGAmounts(C, 459 + i) : SumPartnerPitZGAmounts(C, 459 + i);
    const char16_t* points[] = {u"5", u"7", u"9"};
    for (int p = 0; p < 3; ++p) {
        if (D[2 * p] > kTol && D[2 * p + 1] > kTol)
            X.MsgTo(1, u"Wypełniono poz."_s + X.L(K + 400 + 2 * p) + u" i "_s + X.L(K + 401 + 2 * p)
                           + u". Można wypełnić tylko jedną z tych pozycji dotyczących kosztów uzyskania "_s
                           + u"przychodów - art.13 pkt "_s + QString::fromUtf16(points[p]) + u" ustawy."_s,
                    K + 400 + 2 * p);
    }
    if (s > Currency::fromRaw(100) && D[7] > Currency())
        X.MsgTo(1, u"Wpisano kwotę kosztów uzyskania przychodu na podst. PIT-11 w poz. od "_s + X.L(K + 400)
                       + u" do "_s + X.L(K + 405) + u" oraz na podst. PIT-40 w poz."_s + X.L(K + 407)
                       + u" - w takim przypadku"_s
                       + u" program nie jest w stanie poprawnie wyliczyć limitu kosztów uzyskania przychodu."_s,
                K + 407);
    for (int p = 0; p < 3; ++p) {
        Currency& d1 = D[2 * p];
        Currency& d2 = D[2 * p + 1];
        Currency& z1 = Z[2 * p];
        Currency& z2 = Z[2 * p + 1];
        // Costs of one pair must end up under one limit. If the PIT/ZG uses only the second
        // column, the return's own first column moves there, and the other way round. Without
        // this, 1302 in the return and 1953,23 on the PIT/ZG would both pass and give 3255,23;
        // merged, they are cut to 1953,23.
        if (z1 < kTol && z2 > kTol) {
            d2 += d1;
            d1 = Currency();
        } else if (d1 < kTol && d2 > kTol) {
            z2 += z1;
            z1 = Currency();
        }
        d1 += z1;
        d2 += z2;
    }
    D[6] += Z[6];
    D[7] += Z[7];
    const Currency one = Currency::fromInteger(1302);
    const Currency many = Currency::fromRaw(19532300);
    for (int i = 0; i < 6; ++i) {
        const Currency limit = i % 2 == 0 ? one : many;
        // Only the six paired amounts are capped. 1500 in a first column becomes 1302, while the
        // same 1500 in a second column stays. The message goes to the sub-field that was cut.
        if (D[i] > kTol && D[i] - limit > kTol) {
            D[i] = limit;
            X.MsgTo(3, u"W poz."_s + X.L(K + 400 + i) + u" kwotę kosztów uzyskania przychodu ograniczono do przysługującego "_s
                           + (i % 2 == 0 ? u"limitu kosztów w wysokości 1302 zł."_s
                                         : u"limitu kosztów w wysokości 1953,23 zł."_s),
                    K + 400 + i);
        }
    }
    Currency total;
    for (int i = 0; i < 8; ++i)
        total += D[i];
    // A zero total is left blank only when no sub-field has text; an entered 0 therefore shows up
    // as a 0.
    C->SetResultAmount(total.toLongDouble(), !anyText);
}

const char16_t* const kLimitTexts[] = {u"z jednego stosunku pracy", u"z wielu stosunków pracy",
                                       u"z jednego stosunku pracy z dojazdem z innej miejscowości",
                                       u"z wielu stosunków pracy z dojazdem z innej miejscowości"};

void applyEmploymentCostLimit(int Index, TRek36& R, const TX& X)
{
    // Index 0 to 3 stands for the four kinds of employment costs, which the limit lookup numbers
    // from 1. Any other index gives -1 zł, which means no limit.
    const Currency value = Index < 4 ? CostLimitCurrency(Index + 1, X.Year()) : -Currency::zloty();
    // The limit only goes up, so calling this again for the combined kinds cannot lower what the
    // first call found. LimitCopy keeps the full amount for the messages, because the caller later
    // reduces Limit by the foreign costs.
    if (R.Limit >= value)
        return;
    R.Limit = R.LimitCopy = value;
    R.LimitText = Index < 4 ? QString::fromUtf16(kLimitTexts[Index]) : QString();
}

// Cost item N of the person's PIT/ZG named as the first one holding it names it.
QString pitZGCostLabel(TPolaFormulPIT36_12* C, bool Own, int N)
{
    for (const QString& alias : presentAttachments(C, Own ? C->PitZGTemplate : C->PartnerPitZGTemplate, 10)) {
        // PIT/ZG without an amount in this item are skipped, so the label comes from a form that
        // really holds the cost.
        if (Currency::fromLongDouble(C->GetAmountOf(alias, N)) <= kTol)
            continue;
        QString label = QString::number(N);
        if (TCustomFormulCalc* zg = C->ReachableCalcOf(alias))
            zg->GetFieldLabel(N, label);
        return label + u" załącznika PIT/ZG"_s;
    }
    return QString::number(N);
}

void employmentCosts(int K, TRek36& R, const TX& X)
{
    // Works in stages: first the kinds on the PIT/ZG rows 430 to 433 and the foreign costs, then
    // the return's own costs with the PIT/ZG row from 440, then the limit for the kinds together.
    // The limit is reduced by the foreign costs and the total is cut to it. The two amounts
    // outside the limit are added at the very end.
    TPolaFormulPIT36_12* C = X.C;
    const bool own = K == 42;
    const bool zg = own ? C->PitZGPresent : C->PartnerPitZGPresent;
    const auto zgAmount = [&](int N) {
        if (!zg)
            return Currency();
        return own ? SumOwnPitZGAmounts(C, N) : SumPartnerPitZGAmounts(C, N);
    };
    // The sub-fields of the costs: 442 to 447 for the taxpayer, 485 to 490 for the spouse. The
    // first four are the limited kinds, the fifth is the cost of personal tickets, and the sixth
    // is added after the cap.
    const int first = own ? 442 : 485;
    R.Total = Currency();
    // Starts at -1 zł and not at 0, so that three states can be told apart: -1 means no kind of
    // cost was found, 0 means the year has no limit defined, and a positive amount is a real
    // limit. Since a limit of 0 is above -1, it replaces the starting value and leads to the
    // message about the missing definition.
    R.Limit = R.LimitCopy = -Currency::zloty();
    R.ForeignCosts = Currency();
    R.FilledColumns = 0;
    // The kinds of the return's own costs and of both cost rows of its PIT/ZG are the
    // person's employments together: more than one kind is several employments.
    unsigned filled = 0;
    QStringList labels, zgLabels;
    for (int i = 0; i < 5; ++i) {
        Currency a = zgAmount(430 + i);
        if (a < Currency())
            a = Currency();
        // Only the first four kinds set a bit, bit 0 for item 430 up to bit 3 for item 433. The
        // fifth has no kind of its own and no influence on the limit.
        if (a > kTol && i < 4) {
            filled |= 1u << i;
            zgLabels << pitZGCostLabel(C, own, 430 + i);
        }
    }
    if (const int kind = EmploymentCostKindOf(filled))
        applyEmploymentCostLimit(kind - 1, R, X);
    // The difference between items 109 and 9 of the PIT/ZG is the cost settled by exemption with
    // progression. It uses up part of the same yearly limit, and if it is above that limit by
    // itself, the message points to the PIT/ZG.
    R.ForeignCosts = zgAmount(109) - zgAmount(9);
    if (R.ForeignCosts > kTol && R.Limit > kTol && R.ForeignCosts > R.Limit)
        X.MsgTo(1, u"Łączna kwota kosztów uzyskania przychodów ze stosunku pracy wykazanych w załącznikach PIT/ZG "
                   u"rozliczanych metodą \"wyłączenia z progresją\" przekracza dopuszczalny limit o wysokości "_s
                       + X.A(R.Limit) + u" zł."_s,
                0);
    R.Total = Currency();
    for (int i = 0; i < 5; ++i) {
        // The fifth column joins the total and the number of filled columns but not the kinds.
        // With ticket costs alone the limit stays at -1, and the cap further down does not apply.
        const Currency c = X.F(first + i);
        R.Total += c;
        if (c > kTol) {
            ++R.FilledColumns;
            if (i < 4) {
                filled |= 1u << i;
                labels << X.L(first + i);
            }
        }
        const Currency z = zgAmount(440 + i);
        R.Total += z;
        if (z > kTol && i < 4) {
            filled |= 1u << i;
            zgLabels << pitZGCostLabel(C, own, 440 + i);
        }
    }
    labels += zgLabels;
    // The bits now cover the return and both PIT/ZG rows. Two different kinds, one here and one
    // abroad, therefore count as several kinds and bring the message that lists where they were
    // found.
    if (const int kind = EmploymentCostKindOf(filled)) {
        applyEmploymentCostLimit(kind - 1, R, X);
        if (std::popcount(filled) > 1)
            X.Msg(1, SeveralEmploymentCostKindsMessage(labels, R.LimitText,
                                                        R.LimitCopy > Currency() ? X.A(R.LimitCopy) : QString()));
    }
    // With a limit of 1300 and foreign costs of 300, the return may still use 1000; foreign costs
    // above the limit leave 0 and not a negative amount.
    if (R.ForeignCosts > kTol) {
        R.Limit = R.Limit - R.ForeignCosts;
        if (R.Limit < Currency())
            R.Limit = Currency();
    }
    if (R.FilledColumns > 1 && !X.S({first, first + 1, first + 2, first + 3}).isZero() && !X.F(first + 4).isZero())
        X.Msg(1, u"Nie można jednocześnie zastosować kosztów biletów imiennych i kosztów zryczałtowanych!"_s);
    // LimitCopy is tested, not Limit: after the foreign costs Limit may be 0 although a limit
    // exists, and the total then has to become 0. With 1000 left, a total of 1200 is cut to 1000,
    // while the message names the full limit.
    if (R.LimitCopy > kTol && R.Total - R.Limit > kTol) {
        R.Total = R.Limit;
        QString text = u"W poz."_s + X.L(K) + u" kwotę kosztów uzyskania przychodu ograniczono do przysługującego "_s
                       + u"limitu kosztów "_s + R.LimitText + u" w wysokości "_s + X.A(R.LimitCopy) + u" zł."_s;
        if (R.ForeignCosts > kTol)
            text += u" UWAGA ! Zostały uwzględnione "_s
                    + u"koszty zagraniczne związane z dochodami rozliczanymi metodą \"wyłączenia z progresją\"."_s;
        X.MsgTo(3, text, first);
    }
    if (R.LimitCopy.isZero())
        X.MsgTo(1, u"Brak definicji limitów kosztów ze stosunku pracy na rok "_s + num(X.Year()) + u"!"_s, 0);
    // Added after the cap, so these two amounts are not limited. Moving them above it would cut
    // them together with the rest.
    R.Total += X.F(first + 5);
    R.Total += zgAmount(445);
    C->SetResultAmount(R.Total.toLongDouble(), R.FilledColumns == 0);
}

void exemptionRules(int N, const TX& X)
{
    // The rules come in pairs for the two persons: 54 and 97 for the income, 39 and 40 for the
    // year, sub-boxes 1 and 2 of fields 37 and 38. The label of a spouse's box gets the letter "a"
    // in the messages. The rules only report and change no amount.
    TPolaFormulPIT36_12* C = X.C;
    const bool afterApril2006 = Clock::now().date() > QDate(2006, 4, 30);
    switch (N) {
    case 54:
        // Without a PIT/Z to carry from, the exempt income has to be entered by hand. The reminder
        // comes only when box 37 is ticked and there is revenue or cost, but neither an income in
        // 54 nor a loss in 52.
        if (!C->PitZPresent && X.Opt(37, {1}) && X.S({49, 50}) > kTol && X.T(54).isEmpty() && X.T(52).isEmpty())
            X.Msg(1, u"Do poz."_s + X.L(54) + u" należy przenieść kwotę dochodu objętego zwolnieniem z PIT/Z "_s
                         + u"podatnika lub wpisać kwotę straty w poz."_s + X.L(52) + u"."_s);
        break;
    case 97:
        if (!C->PartnerPitZPresent && X.Opt(37, {2}) && X.S({92, 93}) > kTol && X.T(97).isEmpty()
            && X.T(95).isEmpty())
            X.Msg(1, u"Do poz."_s + X.L(97) + u" należy przenieść kwotę dochodu objętego zwolnieniem z PIT/Z małżonka "_s
                         + u"lub wpisać kwotę straty w poz."_s + X.L(95) + u"."_s);
        break;
    case 37:
        if (!X.Final())
            break;
        // A tick in either 37 or 38 justifies an attached PIT/Z, so the message needs both to be
        // missing. The checks of this case wait for the final check, because attachment and box
        // are filled in at different moments.
        if (!X.Opt(37, {1}) && !X.Opt(38, {1}) && C->PitZPresent)
            X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(37) + u" lub "_s
                         + u"niepotrzebnie dołączono do zestawu PIT/Z podatnika."_s);
        if (!X.Opt(37, {2}) && !X.Opt(38, {2}) && C->PartnerPitZPresent)
            X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(37) + u"a lub "_s
                         + u"niepotrzebnie dołączono do zestawu PIT/Z małżonka."_s);
        if (!X.Opt(37, {1}) && !C->PitZPresent && !X.F(54).isZero())
            X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(37) + u" lub "_s
                         + u"niepotrzebnie wpisano dochód objęty zwolnieniem w poz."_s + X.L(54) + u"."_s);
        if (!X.Opt(37, {2}) && !C->PartnerPitZPresent && !X.F(97).isZero() && X.Joint())
            X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(37) + u"a lub "_s
                         + u"niepotrzebnie wpisano dochód objęty zwolnieniem w poz."_s + X.L(97) + u"."_s);
        break;
    case 38:
        if (!X.Opt(38, {1}) && !X.T(39).isEmpty() && afterApril2006)
            X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(38) + u" "_s + u"albo niepotrzebnie podano rok w poz."_s
                         + X.L(39) + u"."_s);
        if (!X.Opt(38, {2}) && !X.T(40).isEmpty() && X.Joint() && afterApril2006)
            X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(38) + u"a "_s + u"albo niepotrzebnie podano rok w poz."_s
                         + X.L(40) + u"."_s);
        if (X.Opt(37, {1}) && X.Opt(38, {1}))
            X.Msg(1, u"Zaznaczono kwadraty w poz."_s + X.L(37) + u" i "_s + X.L(38)
                         + u". Można zaznaczyć tylko jeden z nich."_s);
        if (X.Opt(37, {2}) && X.Opt(38, {2}))
            X.Msg(1, u"Zaznaczono kwadraty w poz."_s + X.L(37) + u"a i "_s + X.L(38)
                         + u"a. Można zaznaczyć tylko jeden z nich."_s);
        break;
    case 39:
        if (X.Opt(38, {1}) && X.T(39).isEmpty() && afterApril2006)
            X.Msg(0, u"Nie wypełniono poz."_s + X.L(39) + u" albo w poz."_s + X.L(38)
                         + u" niepotrzebnie zaznaczono kwadrat dotyczący podatnika."_s);
        break;
    case 40:
        if (X.Joint() && X.Opt(38, {2}) && X.T(40).isEmpty() && afterApril2006)
            X.Msg(0, u"Nie wypełniono poz."_s + X.L(40) + u" albo w poz."_s + X.L(38) + u"a"_s
                         + u" niepotrzebnie zaznaczono kwadrat dotyczący małżonka."_s);
        if (X.Individual() && !X.T(40).isEmpty() && afterApril2006)
            X.Msg(0, u"Niepotrzebnie podano rok korzystania ze zwolnienia małżonka w poz."_s + X.L(40) + u" albo "_s
                         + u"zaznaczono nieodpowiedni kwadrat w poz."_s + X.L(6) + u"."_s);
        break;
    default: break;
    }
}

void foreignPensionRule(const TX& X)
{
    // Compares the foreign pensions with the total revenue in 80. The box claims they are the only
    // revenue: 10000 of pension in a total of 12000 contradicts it and is reported at once. A
    // forgotten box is reported only in the final check and only when the two amounts are equal.
    // The second half does the same for the spouse with 419, 420 and 123.
    const Currency p = X.S({376, 377});
    const Currency total = X.F(80);
    if (X.Opt(35, {1}) && total - p > kTol)
        X.Msg(0, u"Niepotrzebnie zaznaczono kwadrat w poz."_s + X.L(35) + u". "_s
                     + u"Przychody z emerytury - renty zagr. nie są jedynymi uzyskanymi przychodami."_s);
    if (!X.Opt(35, {1}) && p > kTol && p == total && X.Final())
        X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(35) + u" chociaż wpisana kwota "_s
                     + u"emerytury - renty zagr. jest jedynym przychodem."_s);
    const Currency ps = X.S({419, 420});
    const Currency totalS = X.F(123);
    if (X.Opt(35, {2}) && totalS - ps > kTol)
        X.Msg(0, u"Niepotrzebnie zaznaczono kwadrat w poz."_s + X.L(35) + u"a. "_s
                     + u"Przychody z emerytury - renty zagr. nie są jedynymi uzyskanymi przychodami małżonka."_s);
    if (!X.Opt(35, {2}) && ps > kTol && ps == totalS && X.Final())
        X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(35) + u"a chociaż wpisana kwota "_s
                     + u"emerytury - renty zagr. jest jedynym przychodem."_s);
}

void otherAmountRules(int N, const TX& X)
{
    // Field 191 may not exceed 189, and 192 may not exceed 190.
    if ((N == 191 || N == 192) && X.F(N) - X.F(N - 2) > kTol)
        X.Msg(1, u"Kwota z poz."_s + X.L(N) + u" przekracza kwotę z poz."_s + X.L(N - 2) + u"."_s);
    // Looks at the twelve fields from First on: 249 to 260 for the taxpayer and 261 to 272 for the
    // spouse. The check hangs on the first field of each block, so an empty block gives one
    // message and not twelve.
    const auto allEmpty = [&](int First) {
        for (int n = First; n < First + 12; ++n)
            if (!X.T(n).isEmpty())
                return false;
        return true;
    };
    if (N == 249 && X.Final() && X.S({353, 69}) > kTol && allEmpty(249))
        X.Msg(0, u"Nie wypełniono części N.1. - należnych zaliczek miesięcznych/kwartalnych z pozarolniczej "
                 u"działalności gospodarczej i/lub najmu."_s);
    if (N == 261 && X.Final() && X.Joint() && X.S({396, 112}) > kTol && allEmpty(261))
        X.Msg(0, u"Nie wypełniono części N.2. - należnych zaliczek małżonka miesięcznych/kwartalnych z "
                 u"pozarolniczej działalności gospodarczej i/lub najmu."_s);
}

// --- Attachment counts --------------------------------------------------------------

// PIT/B: from the set, or enough for the business income.
void pitBCount(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    // The forms in the set decide as soon as one exists, even if none is present; the count is
    // then 0. Field 3 of each person's first PIT/B supplies that person's number. Without such
    // forms the entered number stays and is only checked.
    if (C->PitBExists || C->PartnerPitBExists) {
        int count = 0;
        if (C->PitBPresent)
            count += C->GetIntegerOf(C->PitBAlias, 3);
        if (C->PartnerPitBPresent)
            count += C->GetIntegerOf(C->PartnerPitBAlias, 3);
        C->SetResultInteger(count);
    } else {
        // One PIT/B is needed for each person with business revenue, 349 for the taxpayer and 392
        // for the spouse. With revenue in both and 1 entered in 297 the number is reported as too
        // small.
        const int need = (X.F(349) > kTol ? 1 : 0) + (X.F(392) > kTol ? 1 : 0);
        if (need > 0) {
            const int count = X.I(297);
            if (count < need)
                X.Msg(0, u"W poz."_s + X.L(297) + u" wpisano zbyt małą ilość załączników PIT/B. Ponieważ podatnik "_s
                             + u"oraz małżonek uzyskali przychód z działalności gospodarczej muszą dołączyć swój "
                               u"załącznik PIT/B."_s);
            if (count == 0 && X.Final() && X.I(302) == 0)
                X.Msg(0, u"W poz."_s + X.L(297) + u" nie wpisano ilości zał. PIT/B lub/i w poz."_s + X.L(302)
                             + u" ilości zał. PIT/ZG."_s);
        }
    }
}

// PIT/M: from the set, or one for each person with part D.3.
void pitMCount(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    if (C->PitMExists || C->PartnerPitMExists) {
        C->SetResultInteger((C->PitMPresent ? C->PitMCount : 0)
                            + (C->PartnerPitMPresent ? C->PartnerPitMCount : 0));
    } else {
        const int n = (X.S({127, 129}) > kTol ? 1 : 0) + (X.S({128, 130}) > kTol ? 1 : 0);
        // Read before the new number is written, so the message below still speaks of what the
        // user entered. The number itself is corrected to 0, 1 or 2 persons with amounts in part
        // D.3.
        const int count = X.I(300);
        if (count != n)
            C->SetResultInteger(n);
        if (n == 0 && count >= 1)
            X.Msg(0, u"W poz."_s + X.L(300)
                         + u" wpisano ilość załączników PIT/M, lecz nie wypełniono części D.3."_s);
    }
}

// PIT/O: from the set, or checked against the amounts carried from it.
void pitOCount(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    if (C->PitOPresent)
        C->SetResultInteger(C->PitOCount);
    else if (C->PitOExists)
        C->SetResultInteger(0);
    // The four amounts that come from the PIT/O. Without that attachment, number and amounts have
    // to agree: amounts without a number are reported at once, a number without amounts only in
    // the final check.
    const Currency amounts = X.S({139, 140, 172, 173});
    const int count = X.I(301);
    const QString fields = X.L(139) + u", "_s + X.L(140) + u", "_s + X.L(172) + u" i "_s + X.L(173);
    if (count == 0) {
        if (C->PitOPresent)
            X.Msg(0, u"W poz."_s + X.L(301) + u" należy wpisać liczbę składanych załączników PIT/O."_s);
        else if (amounts > kTol)
            X.Msg(0, u"W poz."_s + X.L(301) + u" należy wpisać liczbę składanych załączników "_s
                         + u"lub usunąć kwoty przeniesione z zał. PIT/O w poz."_s + fields + u"."_s);
    } else if (X.Final() && amounts.isZero() && !C->PitOPresent) {
        X.Msg(0, u"W poz."_s + X.L(301) + u" wpisano "_s + num(count) + u" chociaż w poz."_s + fields
                     + u" nie wpisano kwot odliczeń."_s);
    }
}

// PIT/ZG: from the set, or enough for the foreign income.
void pitZGCount(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    if (C->PitZGExists || C->PartnerPitZGExists) {
        C->SetResultInteger((C->PitZGPresent ? C->PitZGCount : 0)
                            + (C->PartnerPitZGPresent ? C->PartnerPitZGCount : 0));
    } else {
        // Tested for being non-zero and not for being positive, so a negative foreign amount also
        // calls for a PIT/ZG. 162 and 167 stand for the taxpayer, 163 and 168 for the spouse.
        const int need = (!X.S({162, 167}).isZero() ? 1 : 0) + (!X.S({163, 168}).isZero() ? 1 : 0);
        if (need > 0) {
            const int count = X.I(302);
            if (count < need)
                X.Msg(0, u"W poz."_s + X.L(302) + u" wpisano zbyt małą ilość załączników PIT/ZG. Ponieważ podatnik "_s
                             + u"oraz małżonek uzyskali dochody z zagranicy, muszą złożyć odrębne załączniki PIT/ZG."_s);
            if (count == 0 && X.Final())
                X.Msg(0, u"W poz."_s + X.L(302) + u" nie wpisano ilości załączników PIT/ZG."_s);
        }
    }
}

// PIT/Z: from the set, or one for each person with exempt income.
void pitZCount(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    if (C->PitZExists || C->PartnerPitZExists) {
        const int count = (C->PitZPresent ? 1 : 0) + (C->PartnerPitZPresent ? 1 : 0);
        // The comparison comes before the write, since afterwards the entered number would be
        // gone. The result is written even when the two agree.
        if (count >= 1 && X.I(303) != count)
            X.Msg(0, u"W poz."_s + X.L(303) + u" wpisano inną ilość zał. PIT/Z niż jest dołączonych do zestawu."_s);
        C->SetResultInteger(count);
    } else {
        // A person needs a PIT/Z when box 37 or 38 is ticked for them and there is an amount in
        // their business rows, 49 to 54 or 92 to 97. An entered number that is too high for the
        // filing variant is first reported and then replaced by this count.
        const int n = ((X.Opt(37, {1}) || X.Opt(38, {1})) && X.S({49, 50, 51, 52, 53, 54}) > kTol ? 1 : 0)
                      + ((X.Opt(37, {2}) || X.Opt(38, {2})) && X.S({92, 93, 94, 95, 96, 97}) > kTol ? 1 : 0);
        const int count = X.I(303);
        if (count > 1 && X.Individual())
            X.Msg(0, u"W poz."_s + X.L(303) + u" wpisano "_s + num(count) + u". "_s
                         + u"Można załączyć tylko jeden PIT/Z, jeśli podatnik nie rozlicza się razem z małżonkiem."_s);
        else if (count > 2 && X.Joint())
            X.Msg(0, u"W poz."_s + X.L(303) + u" wpisano "_s + num(count) + u". "_s
                         + u"Można załączyć tylko dwa PIT/Z, jeśli podatnik rozlicza się wspólnie z małżonkiem."_s);
        if (count != n)
            C->SetResultInteger(n);
    }
}

// SSE-R: from the set.
void sserCount(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    // When neither person has an SSE-R in the set, nothing is written and the entered number
    // stands without a check.
    if (C->SserExists || C->PartnerSserExists) {
        const int count = (C->SserPresent ? 1 : 0) + (C->PartnerSserPresent ? 1 : 0);
        if (count >= 1 && X.I(304) != count)
            X.Msg(0, u"W poz."_s + X.L(304) + u" wpisano inną ilość zał. SSE-R niż jest dołączonych do zestawu."_s);
        C->SetResultInteger(count);
    }
}

// The NIP forms: from the set, or checked against the filing variant.
void nipCount(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    const bool any = C->Nip1Present || C->Nip3Present || C->PartnerNip1Present || C->PartnerNip3Present;
    if (any) {
        int count = (C->Nip1Present ? 1 : 0) + (C->Nip3Present ? 1 : 0);
        // The spouse's NIP forms count here only if this is the taxpayer's return and the spouse
        // has no PIT-36, PIT-36L, PIT-37 or PIT-38 in the set. Otherwise they are left out of this
        // return's number.
        if (C->TaxpayerRole && !C->PartnerPit37Present && !C->PartnerPit36Present && !C->PartnerPit38Present
            && !C->PartnerPit36LPresent)
            count += (C->PartnerNip1Present ? 1 : 0) + (C->PartnerNip3Present ? 1 : 0);
        C->SetResultInteger(count);
        // A person files either a NIP-1 or a NIP-3. Both attached still count as 2, and the
        // message asks for one to be removed.
        if (C->Nip1Present && C->Nip3Present)
            X.Msg(0, u"Do zestawu jednocześnie załączono NIP-1 podatnika i NIP-3 podatnika. Jeden z załączników "
                     u"należy odłączyć od zestawu."_s);
        if (C->PartnerNip1Present && C->PartnerNip3Present)
            X.Msg(0, u"Do zestawu jednocześnie załączono NIP-1 małżonka i NIP-3 małżonka. Jeden z załączników "
                     u"należy odłączyć od zestawu."_s);
    } else {
        const int count = X.I(305);
        if (count > 1 && X.Individual())
            X.Msg(0, u"Wpisano liczbę załączników NIP większą od 1 pomimo zaznaczenia w poz."_s + X.L(6)
                         + u" kwadratu 1 lub 4."_s);
        else if (count > 2 && X.Joint())
            X.Msg(0, u"Wpisano liczbę załączników NIP większą od 2 pomimo zaznaczenia w poz."_s + X.L(6)
                         + u" kwadratu 2 lub 3."_s);
        // Forms that are in the set but not present give 0. This comes after the messages, which
        // concern the number the user had entered.
        if (C->Nip1Exists || C->Nip3Exists || C->PartnerNip1Exists || C->PartnerNip3Exists)
            C->SetResultInteger(0);
    }
}

// PIT/D: from the set, or 1 for the deductions carried from it.
void pitDCount(int Focused, const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    const Currency d = X.S({141, 144, 174});
    if (C->PitDPresent) {
        C->SetResultInteger(PlacedCount(C, kFields));
    } else if (C->PitDExists) {
        // A PIT/D that is in the set but not attached leaves no placement to declare, so the boxes
        // of 308 and 309 are emptied along with the count.
        C->SetResultInteger(0);
        C->SetText(308, QString());
        C->SetText(309, QString());
    } else if (d > kTol && Focused != 298 && X.I(298) != 1 && X.Opt(6, {2, 3, 4}) && !X.Opt(308, {1})) {
        C->SetResultInteger(1);
    }
    // Read only now, after the branches above may have set the number, so the messages match what
    // the field shows.
    const int count = X.I(298);
    if (count == 0 && d > kTol && !C->PitDPresent && X.Opt(6, {2, 3, 4}))
        X.Msg(0, u"W poz."_s + X.L(298) + u" należy wpisać 1 lub usunąć kwoty z zał. PIT/D z poz."_s + X.L(141)
                     + u", "_s + X.L(144) + u" i "_s + X.L(174) + u"."_s);
    if (X.Final() && count >= 1 && d < kTol && !C->PitDPresent)
        X.Msg(0, u"W poz."_s + X.L(298) + u" wpisano "_s + num(count) + u" chociaż w poz."_s + X.L(141) + u", "_s
                     + X.L(144) + u" i "_s + X.L(174) + u" nie wpisano kwot odliczeń."_s);
    if (count >= 2)
        X.Msg(0, u"W poz."_s + X.L(298) + u" wpisano "_s + num(count) + u". Można załączyć tylko jeden PIT/D."_s);
}

// PIT-2K.
void pit2KCount(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    // The common rule handles the count; the part handed to it is this return's own reminder. It
    // needs an interest deduction in 141 and a PIT/D declared with 1 in 298, while no PIT-2K is
    // entered in 299.
    Pit2KCountRule(C, kFields, [&] {
        if (X.I(299) == 0 && X.F(141) > kTol && X.I(298) == 1)
            X.Msg(3, u"Jeśli odliczenie wydatków na spłatę odsetek od kredytu (pożyczki) wystąpiło pierwszy "
                     u"raz, to do zeznania należy dołączyć informację PIT-2K, a w poz."_s
                         + X.L(299) + u" należy wpisać 1."_s);
    });
}

void attachmentCountRules(int N, int Focused, const TX& X)
{
    // These numbers have to be listed in the switch of Pit36FieldRulesA as well, or the call does
    // not get here.
    switch (N) {
    case 297: pitBCount(X); break;
    case 300: pitMCount(X); break;
    case 301: pitOCount(X); break;
    case 302: pitZGCount(X); break;
    case 303: pitZCount(X); break;
    case 304: sserCount(X); break;
    case 305: nipCount(X); break;
    case 298: pitDCount(Focused, X); break;
    case 299: pit2KCount(X); break;
    default: break;
    }
}

// --- PIT/D placement ------------------------------------------------------------------

void placementRule(int Focused, const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    PlacementRule(C, Focused, kFields, false);
    // The common placement rule comes first, then the cross-checks of this return. They need a
    // choice in field 6 and are skipped during a rescan of the set. They form one chain, so at
    // most one of the three messages appears.
    if (!C->RescanSet && X.Marked()) {
        const Currency d = X.S({141, 144, 174});
        if (X.Opt(6, {4}) && X.Opt(308, {2}))
            X.Msg(0, u"W poz."_s + X.L(308) + u" niepotrzebnie zaznaczono kwadrat 2 skoro w poz."_s + X.L(6)
                         + u" zaznaczono kwadrat 4."_s);
        else if (X.Opt(308, {1, 2}) && X.I(298) == 1)
            X.Msg(0, u"Niepotrzebnie zaznaczono kwadrat w poz."_s + X.L(308) + u" skoro w poz."_s + X.L(298)
                         + u" jest "_s + num(1) + u"."_s);
        else if (X.Final() && X.Opt(6, {1}) && d > kTol && !X.Opt(308, {1, 2}) && X.I(298) == 0)
            X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(308) + u" lub nie wpisano 1 w poz."_s + X.L(298)
                         + u"."_s);
    }
    // Stands apart from the chain because it depends on the attached forms alone: with a separated
    // PIT/D, box 2 is wrong whatever field 6 says.
    if ((C->PitDPPresent || C->PitDMPresent) && X.Opt(308, {2}))
        X.Msg(0, u"W poz."_s + X.L(308) + u" niepotrzebnie zaznaczono kwadrat 2 skoro wybrano \"separację\"."_s);
}

void otherReturnFormRule(int Focused, const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    // Field 309 names the return that carries the PIT/D when this one does not. The first branch
    // rejects boxes 2 and 3 in a joint or single-parent return. The second covers a placement in
    // 308 without a PIT/D counted here. In the last branch there is nothing to declare, so a tick
    // is reported and then cleared.
    if (X.Opt(6, {2, 3, 4}) && X.Opt(309, {2, 3})) {
        X.Msg(0, u"Niepotrzebnie zaznaczono kwadrat 2 lub 3 w poz."_s + X.L(309) + u" skoro w poz."_s + X.L(6)
                     + u" zaznaczono kwadrat 2-4."_s);
    } else if (X.Opt(308, {1, 2, 3}) && X.I(298) != 1) {
        // Box 1 of 308 in an individual return, with no PIT/D here, leaves only the PIT-28 as its
        // place. Box 1 of 309 is therefore set automatically, after a message if 2 or 3 was
        // ticked.
        if (X.Opt(308, {1}) && X.I(298) == 0 && X.Opt(6, {1})) {
            if (X.Opt(309, {2, 3}))
                X.Msg(0, u"Podatnik może składać wraz z PIT-36 tylko formularz PIT-28. Załącznik PIT/D może dołączyć "
                         u"tylko do tego PIT-36 lub do PIT-28. Należy zaznaczyć pierwszy kwadrat w poz."_s
                             + X.L(309) + u"."_s);
            C->SetResultChecks(OptionSet({1}));
        } else if (X.Final()
                   && ((X.Opt(6, {1, 2, 3}) && X.Opt(308, {1, 2}))
                       || (X.Opt(6, {4}) && X.Opt(308, {1}) && X.I(298) == 0))
                   && !X.Opt(309, {1, 2, 3})) {
            X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(309) + u"."_s);
        }
    } else {
        if (X.Opt(309, {1, 2, 3}))
            X.Msg(0, u"Niepotrzebnie zaznaczono kwadrat w poz."_s + X.L(309) + u"."_s);
        C->SetResultChecks({});
    }
    // Runs after whichever branch was taken, so it sees the boxes as they were just set.
    PitDReturnKindRule(C, Focused, kFields, OwnPit28ReturnKind);
}

void otherPersonDataRule(int N, const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    // Filled in first, so the checks below also judge a text that came from the other person's
    // form.
    FillOtherPersonField(C, N, kFields);
    const QString t = X.T(N);
    // The spouse's data are needed only when 308 says that the spouse attaches the PIT/D, this
    // return counts none and the taxpayer files individually.
    if (X.Final() && t.isEmpty() && X.Opt(308, {2}) && X.I(298) == 0 && X.Opt(6, {1})) {
        if (N == 310)
            X.Msg(0, u"Nie wpisano numeru NIP małżonka w poz."_s + X.L(310) + u"."_s);
        else if (N == 359)
            X.Msg(0, u"Nie wpisano imienia i nazwiska małżonka w poz."_s + X.L(359) + u"."_s);
        else
            X.Msg(0, u"W poz."_s + X.L(369) + u" nie wpisano nazwy urzędu, do którego został złożony załącznik PIT/D."_s);
    }
    // Reasons why the field should be empty, in order of precedence; the first that fits gives the
    // message. The NIP check after it is independent, so an unneeded and wrong number gets two
    // messages.
    if (!t.isEmpty()) {
        if (X.Opt(6, {4}))
            X.Msg(0, u"Poz."_s + X.L(N) + u" nie wypełnia osoba samotnie wychowująca dzieci."_s);
        else if (X.Opt(308, {1}))
            X.Msg(0, u"Niepotrzebnie wypełniono poz."_s + X.L(N) + u" skoro w poz."_s + X.L(308)
                         + u" zaznaczono kwadrat nr 1."_s);
        else if (X.I(298) > 0)
            X.Msg(0, u"Niepotrzebnie wypełniono poz."_s + X.L(N) + u" skoro w poz."_s + X.L(298) + u" wpisano "_s
                         + num(X.I(298)) + u"."_s);
    }
    if (N == 310 && !t.isEmpty() && !CheckNIP(t))
        X.Msg(0, u"Numer NIP w poz."_s + X.L(310) + u" jest nieprawidłowy."_s);
}

// --- Spouse columns -----------------------------------------------------------------

bool inList(int N, std::initializer_list<int> L)
{
    return std::find(L.begin(), L.end(), N) != L.end();
}

bool isSpouseAmountField(int N)
{
    // The spouse's amounts outside the income table, including four blocks of twelve fields for
    // the months. The revenue, cost and advance columns are not here, because
    // Pit36SpouseColumnRules lists them itself to word their messages differently. A new spouse's
    // field has to be added here, or an amount in it goes unnoticed in an individual return.
    return inList(N, {128, 130, 132, 134, 138, 140, 143, 148, 152, 154, 156, 158, 160, 163, 168, 171, 173, 179,
                      186, 188, 190, 192, 194, 196, 198, 336, 371, 450, 750, 850})
           || (N >= 213 && N <= 224) || (N >= 237 && N <= 248) || (N >= 261 && N <= 272) || (N >= 285 && N <= 296);
}

}   // namespace

// --- Public routines ----------------------------------------------------------------

void ScanPit36Set(TPITFormulCalc* Calc)
{
    // The work is done in fullScan; it is passed on as a callback, so the common routine for
    // couples runs it.
    ScanCoupleSet(pit36Of(Calc), fullScan);
}

void FormatPitOAlias(QString& Alias)
{
    FormatCouplePitOAlias(false, Alias);
}

void FormatPartnerPitOAlias(QString& Alias)
{
    FormatCouplePitOAlias(true, Alias);
}

Currency SumOwnPitZGAmounts(TPolaFormulPIT36_12* C, int FieldNo)
{
    Currency sum;
    // A null calculator or a count of 0 gives 0. Otherwise the present PIT/ZG are added by what is
    // really there: with numbers 1 and 3 present both enter the sum.
    if (!C || C->PitZGCount <= 0)
        return sum;
    for (const QString& alias : presentAttachments(C, C->PitZGTemplate, 10))
        sum += Currency::fromLongDouble(C->GetAmountOf(alias, FieldNo));
    return sum;
}

Currency SumPartnerPitZGAmounts(TPolaFormulPIT36_12* C, int FieldNo)
{
    Currency sum;
    // In the spouse's return the partner's template is empty, so the sum is 0 there; the spouse's
    // PIT/ZG are then the own ones and come from SumOwnPitZGAmounts.
    if (!C || C->PartnerPitZGTemplate.isEmpty() || C->PartnerPitZGCount <= 0)
        return sum;
    for (const QString& alias : presentAttachments(C, C->PartnerPitZGTemplate, 10))
        sum += Currency::fromLongDouble(C->GetAmountOf(alias, FieldNo));
    return sum;
}

Currency CostLimitCurrency(int Kind, int Year)
{
    // Kind counts from 1, while applyEmploymentCostLimit counts from 0 and adds 1. A result of 0
    // is what employmentCosts reports as a missing definition for the year.
    return GetEmploymentCostLimit(Kind, Year);
}

namespace {

// The organisation's name, KRS and contact keep their text; these are blanked.
constexpr int kOppTextFirst = 312;
constexpr int kOppTextLast = 314;
const QList<int>& pit36BlankedFields()
{
    // Built on the first call and kept. The module definition takes its entry fields from the same
    // list, so a number added here is both registered and blanked.
    static const QList<int> fields{315, 316, 541, 550, 560, 565, 566, 570, 571,
                                   576, 584, 593, 603, 608, 609, 613, 614, 619};
    return fields;
}

}   // namespace

void Pit36EntryProc(int FieldNo, int, TPITFormulCalc* Calc)
{
    // The whole-zloty rule has the first say; when it has dealt with the field, the text rules
    // below are skipped.
    if (!Calc || ApplyWholeZlotyRule(Calc, FieldNo, Pit36WholeZlotyRule()))
        return;
    if (FieldNo >= kOppTextFirst && FieldNo <= kOppTextLast) {
        QString text;
        Calc->GetText(FieldNo, text);
        Calc->SetResultText(text);
    } else if (pit36BlankedFields().contains(FieldNo)) {
        // The field gets a single space and not an empty text.
        Calc->SetResultText(u" "_s);
    }
}

void Pit36FieldRulesA(int N, int Focused, TRek36& Rek, TPolaFormulPIT36_12* C)
{
    const TX X{C};
    // Field 0 stands for the form as a whole. The context flags are read here and split into bits,
    // so they are fresh when the numbered fields follow. The two messages enforce that a PIT/Z
    // comes with the PIT/B of the same person.
    if (N == 0) {
        C->CalcContext = GetCalcContextFlags(C);
        C->CalcContextBit0 = (C->CalcContext & 1) != 0;
        C->CalcContextBit1 = (C->CalcContext & 2) != 0;
        C->CalcContextBit2 = (C->CalcContext & 4) != 0;
        C->UpdateTabOrder();
        if (C->PartnerPitZPresent && !C->PartnerPitBPresent)
            X.Msg(0, u"Załączono PIT/Z małżonka - należy także dołączyć PIT/B małżonka lub odłączyć PIT/Z."_s);
        if (C->PitZPresent && !C->PitBPresent)
            X.Msg(0, u"Załączono PIT/Z podatnika - należy także dołączyć PIT/B podatnika lub odłączyć PIT/Z."_s);
        return;
    }
    // While a form is being attached, the rules on NIP, office, address and spouse's data are left
    // out. The amount rules in the switch run regardless.
    const bool attaching = C->Attaching();
    if ((N == 1 || N == 2) && !attaching)
        nipRules(N, X);
    if ((N == 7 || (N >= 9 && N <= 21)) && !attaching)
        OfficeAndAddressRule(C, N,
                             {{C->Nip1Present, C->Nip1Alias},
                              {C->Nip3Present, C->Nip3Alias},
                              {C->PartnerNip1Present, C->PartnerNip1Alias},
                              {C->PartnerNip3Present, C->PartnerNip3Alias}},
                             {7, 12, 16, 18});
    if (N >= 22 && N <= 34 && !attaching)
        spouseDataRules(N, X);
    switch (N) {
    case 6: filingVariantRule(Focused, X); break;
    case 61:
    case 104: personalActivityCosts(N, Rek, X); break;
    case 80:
    case 81:
    case 82:
    case 83:
    case 123:
    case 124:
    case 125:
    case 126: columnTotal(N, X); break;
    case 54:
    case 97:
    case 37:
    case 38:
    case 39:
    case 40: exemptionRules(N, X); break;
    case 297:
    case 298:
    case 299:
    case 300:
    case 301:
    case 302:
    case 303:
    case 304:
    case 305: attachmentCountRules(N, Focused, X); break;
    case 308: placementRule(Focused, X); break;
    case 309: otherReturnFormRule(Focused, X); break;
    default: break;
    }
}

void Pit36FieldRulesB(int N, int Focused, TRek36& Rek, TPolaFormulPIT36_12* C)
{
    const TX X{C};
    Q_UNUSED(Focused);
    // Called for each field number, outside the switch; the last argument tells it whether the
    // spouse's identification matters too.
    IdentificationChecks(C, N, true, X.Joint());
    switch (N) {
    case 5: taxYearRule(X); break;
    case 35: foreignPensionRule(X); break;
    case 42:
    case 85: employmentCosts(N, Rek, X); break;
    case 191:
    case 192:
    case 249:
    case 261: otherAmountRules(N, X); break;
    case 310:
    case 359:
    case 369: otherPersonDataRule(N, X); break;
    case 315:
    case 316: SignatureRules(C, N, 315, 316); break;
    default: break;
    }
}

void Pit36SpouseColumnRules(int N, int Focused, TRek36&, TPolaFormulPIT36_12* C)
{
    const TX X{C};
    // Outside the final check only the field being edited is judged, so a change elsewhere does
    // not bring messages for the whole spouse's column.
    if (!X.Final() && N != Focused)
        return;
    if (inList(N, {35, 36, 37, 38})) {
        if (X.Individual() && X.Opt(N, {2}))
            X.Msg(0, u"Niepotrzebnie zaznaczono kwadrat "_s + X.L(N) + u"a lub "_s + u"w poz."_s + X.L(6)
                         + u" zaznaczono nieodpowiedni kwadrat!"_s);
        return;
    }
    const bool revenue = inList(N, {84, 89, 92, 98, 103, 108, 113, 118});
    const bool costs = inList(N, {85, 93, 97, 99, 104, 109, 114, 119});
    const bool advances = inList(N, {88, 91, 96, 102, 107, 112, 117, 122});
    const bool other = isSpouseAmountField(N);
    // In a joint return these amounts are in order, and an empty or negative field gives no reason
    // to complain. What remains is a positive spouse's amount without a joint variant.
    if (!(revenue || costs || advances || other) || X.Joint() || X.F(N) <= kTol)
        return;
    // With nothing ticked in field 6 the choice is missing rather than wrong, so one plain message
    // replaces the detailed ones.
    if (!X.Marked()) {
        X.Msg(1, u"Nie zaznaczono kwadratu w poz."_s + X.L(6) + u"!"_s);
        return;
    }
    const QString tail = u"w poz."_s + X.L(6) + u" zaznaczono nieodpowiedni kwadrat!"_s;
    if (revenue) {
        // Two separate tables: the first gives the field whose label the text names, the second
        // the field the message is attached to. For 84 both are 584. For 92 the text still names
        // 92, but the message sits at 392. A number missing from the second table leaves the
        // message where it is.
        static const QHash<int, int> shown{{84, 584}, {103, 603}, {108, 608}, {113, 613}};
        static const QHash<int, int> moved{{84, 584}, {103, 603}, {108, 608}, {113, 613}, {92, 392}, {98, 398},
                                           {118, 418}};
        const int l = shown.value(N, N);
        X.Msg(1, u"W poz."_s + X.L(l) + u" niepotrzebnie wpisano przychód małżonka lub "_s + tail);
        if (moved.contains(N))
            C->MoveLastMessage(moved.value(N));
    } else if (costs) {
        static const QHash<int, int> shown{{93, 593}, {109, 609}, {114, 614}, {119, 619}};
        static const QHash<int, int> moved{{93, 593}, {109, 609}, {114, 614}, {119, 619}, {85, 485}, {104, 504}};
        const int l = shown.value(N, N);
        const QString what = N == 97 ? u" niepotrzebnie wpisano kwotę dochodu małżonka lub "_s
                                     : u" niepotrzebnie wpisano kwotę kosztów małżonka lub "_s;
        X.Msg(1, u"W poz."_s + X.L(l) + what + tail);
        if (moved.contains(N))
            C->MoveLastMessage(moved.value(N));
    } else if (advances) {
        X.Msg(1, u"W poz."_s + X.L(N) + u" niepotrzebnie wpisano kwotę należnej zaliczki małżonka lub "_s + tail);
        if (N == 96)
            C->MoveLastMessage(396);
    } else {
        X.Msg(1, u"W poz."_s + X.L(N) + u" niepotrzebnie wpisano kwotę małżonka lub "_s + tail);
    }
}

void CalcPIT36(int FieldNo, int FocusedNo, TPITFormulCalc* Calc)
{
    TPolaFormulPIT36_12* C = pit36Of(Calc);
    if (!C)
        return;
    // Zeroed for each call and shared by the steps below, so costs and limits found by the first
    // rules are there for the later ones, and nothing carries over from one field to the next.
    TRek36 rek{};
    // Set before the rules run, since it concerns how they write zeros. Without box 2 or 3 of
    // field 6, these five fields are to look empty instead of showing 0.
    if (inList(FieldNo, {121, 122, 123, 124, 136}) && !C->IsOptionSet(6, {2, 3}))
        C->ZeroAsEmptyAmounts = true;
    Pit36FieldRulesA(FieldNo, FocusedNo, rek, C);
    Pit36FieldRulesB(FieldNo, FocusedNo, rek, C);
    const TX X{C};
    pit36::CalcPIT36Incomes(FieldNo, FocusedNo, rek, X);
    pit36::CalcPIT36IncomeDeductions(FieldNo, FocusedNo, rek, X);
    pit36::CalcPIT36Deductions(FieldNo, FocusedNo, rek, X);
    pit36::CalcPIT36IncomeTotals(FieldNo, FocusedNo, rek, X);
    pit36::CalcPIT36Base(FieldNo, FocusedNo, rek, X);
    pit36::CalcPIT36Tax(FieldNo, FocusedNo, rek, X);
    pit36::CalcPIT36Due(FieldNo, FocusedNo, rek, X);
    // Comes last because it judges the amount in the field, which the steps above may just have
    // computed.
    Pit36SpouseColumnRules(FieldNo, FocusedNo, rek, C);
}

// --- Field procedures ------------------------------------------------------------------

namespace {

using Questions::Button;

TPolaFormulPIT36_12* calcOfQuery(THostQueryProc Query, const THostQueryHandler& Handler)
{
    // Null when there is no query or when the answer is not a PIT-36 calculator.
    return Query ? pit36Of(Query(nullptr, u"GPF"_s, Handler).AsCalc()) : nullptr;
}

void CzyAdres36(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    TPolaFormulPIT36_12* C = calcOfQuery(Query, Handler);
    // The NIP-3 is copied last, so with both attached its address stands.
    CopyNipAddress(
        C, u"podatnika"_s,
        [C] {
            // The flags are read when the function is called, not when it is handed over. In the
            // spouse's role the partner's NIP forms are used. Fields 13 to 21 receive the address.
            const bool spouse = C->SpouseRole;
            return TNipForms{{spouse ? C->PartnerNip1Present : C->Nip1Present,
                              spouse ? C->PartnerNip1Alias : C->Nip1Alias},
                             {spouse ? C->PartnerNip3Present : C->Nip3Present,
                              spouse ? C->PartnerNip3Alias : C->Nip3Alias}};
        },
        13, 21, u"Przepisano do PIT-36 adres podatnika z załącznika NIP."_s);
}

void CzyAdres36M(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    TPolaFormulPIT36_12* C = calcOfQuery(Query, Handler);
    CopyNipAddress(
        C, u"małżonka"_s,
        [C] { return TNipForms{{C->PartnerNip1Present, u"NIP1_MAL"_s}, {C->PartnerNip3Present, u"NIP3_MAL"_s}}; },
        26, 34, u"Przepisano do PIT-36 adres małżonka z załącznika NIP."_s);
}

void lostRights(THostQueryProc Query, const THostQueryHandler& Handler, bool Spouse)
{
    // Part G assumes that the amount in 149, or 150 for the spouse, concerns business or special
    // agricultural income as a whole. The question asks whether that is true, and the answer is
    // kept in the hidden field 1149 or 1150: empty means yes, "1" means the user computes the
    // amounts.
    const QString whose = Spouse ? u"małżonka"_s : u"podatnika"_s;
    const QString question = u"Przy obliczeniu kwot "_s + whose + u" w części G program przyjął, że kwota wpisana w poz."_s
                             + (Spouse ? u"150"_s : u"149"_s) + u" dotyczy"_s + u"\n"_s + u"w całości przychodu "_s + whose
                             + u" z działalności gospodarczej lub działów spec. prod. rolnej."_s + u"\n"_s
                             + u"Czy sytuacja "_s + whose + u" jest faktycznie zgodna z tym założeniem?"_s;
    const Button answer = Questions::ask(question, u"Obliczenia w części G"_s, Button::Yes | Button::No, Button::No,
                                         Questions::Kind::Question);
    TPolaFormulPIT36_12* C = calcOfQuery(Query, Handler);
    if (!C)
        return;
    const int flag = Spouse ? 1150 : 1149;
    if (answer == Button::Yes) {
        C->SetText(flag, QString());
    } else {
        Questions::message(u"W takim przypadku należy samodzielnie obliczyć kwoty w polach części G."_s,
                           u"Obliczenia w części G"_s);
        QString marked;
        C->GetText(flag, marked);
        // The computed amounts are emptied only when the answer changes to no. On a repeated no
        // the flag is already set, and the amounts the user has typed in the meantime survive.
        if (marked.isEmpty())
            for (int n : Spouse ? QList<int>{152, 154, 156, 158, 160} : QList<int>{151, 153, 155, 157, 159})
                C->SetText(n, QString());
        C->SetText(flag, u"1"_s);
    }
    // Needed after both answers: the flag has changed how the fields of part G are to be treated,
    // and the form has to follow.
    RecalculateInFieldUpdate(C);
}

void PytaniePIT36_SumaWplaconychZaliczek(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    const Button answer = Questions::ask(
        u"Czy kwota zaliczek FAKTYCZNIE ZAPŁACONYCH i pobranych przez płatników jest równa kwocie zaliczek NALEŻNYCH?"_s
            + u"\n"_s + u"Jeśli tak, to do poz."_s + u"184"_s + u" można przenieść kwotę z poz."_s + u"181"_s + u"."_s
            + u"\n\n"_s + u"Czy przenieść tę kwotę?"_s,
        u"Kwota w poz."_s + u"184"_s, Button::Yes | Button::No | Button::Cancel, Button::Cancel,
        Questions::Kind::Question);
    TPolaFormulPIT36_12* C = calcOfQuery(Query, Handler);
    // On yes the text of 181 is copied to 184 and the form is recalculated; on no the user is told
    // to enter the sum of the real payments. Cancel, which is the default button, changes nothing.
    if (answer == Button::Yes) {
        if (C) {
            QString text;
            C->GetText(181, text);
            C->SetText(184, text);
            RecalculateInFieldUpdate(C);
        }
        Questions::message(u"Przeniesiono kwotę z poz."_s + u"181"_s + u" do poz."_s + u"184"_s + u"."_s,
                           u"Informacja"_s);
    } else if (answer == Button::No) {
        Questions::message(u"Kwotę w poz."_s + u"184"_s
                               + u" należy wpisać na podstawie faktycznie dokonanych wpłat i dokumentów od płatników."_s,
                           u"Informacja"_s);
    }
}

returns::TFieldProcFacts fieldProcFacts(TPITFormulCalc* Calc)
{
    returns::TFieldProcFacts facts;
    TPolaFormulPIT36_12* C = pit36Of(Calc);
    if (!C)
        return facts;
    // The facts decide which procedures are offered, so the set is scanned anew before the flags
    // are read.
    RescanSetNow(C);
    facts.PitZGPresent = C->PitZGPresent;
    facts.PartnerPitZGPresent = C->PartnerPitZGPresent;
    // The function keeps the calculator's pointer and not a copy of the flags. It sees later
    // changes, but must not be called once the calculator is gone.
    facts.Scan = [C](const returns::TFieldProcRow& Row, std::uint16_t) -> int {
        const QLatin1StringView name(Row.Procedure);
        if (name == QLatin1StringView("CzyAdres36")) {
            const bool own = C->TaxpayerRole && ((C->Nip1Present && HasNipAddressText(C, C->Nip1Alias))
                                                 || (C->Nip3Present && HasNipAddressText(C, C->Nip3Alias)));
            // The spouse's NIP forms can be under either name: the spouse's own return records
            // NIP1_MAL and NIP3_MAL as its own, the main return records them as the partner's.
            // Both are therefore asked. A form counts only if it holds some address text to copy.
            const bool spouse = C->SpouseRole && ((C->PartnerNip1Present && HasNipAddressText(C, u"NIP1_MAL"_s))
                                                  || (C->PartnerNip3Present && HasNipAddressText(C, u"NIP3_MAL"_s))
                                                  || (C->Nip1Present && HasNipAddressText(C, C->Nip1Alias))
                                                  || (C->Nip3Present && HasNipAddressText(C, C->Nip3Alias)));
            return own || spouse ? 1 : 0;
        }
        const bool partnerNip = (C->PartnerNip1Present && HasNipAddressText(C, u"NIP1_MAL"_s))
                                || (C->PartnerNip3Present && HasNipAddressText(C, u"NIP3_MAL"_s));
        // The other procedures get their state from the common rule for couples, which is told
        // whether the spouse's NIP form has an address and whether the spouse has a PIT-36L.
        return CoupleFieldProcState(C, partnerNip, C->PartnerPit36LPresent);
    };
    return facts;
}

}   // namespace

void InstallPIT36_12Module(TReturnModuleDef& Def)
{
    Def.CalcProc = CalcPIT36;
    Def.EntryProc = Pit36EntryProc;
    // Has to cover the fields that Pit36EntryProc handles, so it is put together from the same
    // whole-zloty rule, text span and blanked list that the procedure uses.
    Def.EntryFields =
        WholeZlotyEntryFields(Pit36WholeZlotyRule(), FieldSpan(kOppTextFirst, kOppTextLast) + pit36BlankedFields());
    Def.CalcClass = FormulCalcClassOf<TPolaFormulPIT36_12>();
    Def.SetScan = ScanPit36Set;
    Def.FieldProcFacts = fieldProcFacts;
    Def.MakePopupFrame = CreateKosztySPFrame;
    Def.MakePopupFields = [](TFormulData* Doc) { MakeKosztySPFields(Doc, 2); };
    TFormulFieldProcMap& procs = Def.FieldProcs;
    // The names are the keys by which a field finds its procedure. "CzyAdres36" is also compared
    // in fieldProcFacts, so a renamed key has to be changed in both places.
    procs[u"CzyAdres36"_s] = CzyAdres36;
    procs[u"CzyAdres36M"_s] = CzyAdres36M;
    // The question is the same for both persons; the wrappers only settle which one it concerns
    // and adapt lostRights to the signature the map expects.
    procs[u"PytaniePIT36_UtrataPrawDoOdliczen_pod"_s] = [](THostQueryProc Q, void*, int, const THostQueryHandler& H,
                                                           int) { lostRights(Q, H, false); };
    procs[u"PytaniePIT36_UtrataPrawDoOdliczen_mal"_s] = [](THostQueryProc Q, void*, int, const THostQueryHandler& H,
                                                           int) { lostRights(Q, H, true); };
    procs[u"PytaniePIT36_SumaWplaconychZaliczek"_s] = PytaniePIT36_SumaWplaconychZaliczek;
    AddCoupleFieldProcs(procs, u"PytanieDodatekZaRozlake_pod"_s, u"PytanieDodatekZaRozlake_mal"_s);
    const QString costs = u"Ze względu na różne limity kosztów ze stosunku pracy, należy zwrócić uwagę, aby kwotę "
                          u"kosztów wpisać w odpowiednie podpole poz."_s;
    const QString activity = u"Ze względu na różne limity kosztów z działalności wykonywanej osobiście, o której mowa "
                             u"w art.13 ustawy, należy zwrócić uwagę, aby kwotę kosztów wpisać w odpowiednie podpole "
                             u"poz."_s;
    procs[u"InfoPIT36_KosztySP_pod"_s] = InformationProc(costs + u"42."_s);
    procs[u"InfoPIT36_KosztySP_mal"_s] = InformationProc(costs + u"85."_s);
    procs[u"InfoPIT36_KosztyDzialOsob_pod"_s] = InformationProc(activity + u"61."_s);
    procs[u"InfoPIT36_KosztyDzialOsob_mal"_s] = InformationProc(activity + u"104."_s);
    procs[u"InfoZG"_s] = InformationProc(u"Przychody i koszty z zagranicy rozliczane metodą \n\"odliczenia podatku "
                                     u"zapłaconego za granicą\"\nsą automatycznie przenoszone z załącznika PIT/ZG "
                                     u"dołączonego do zestawu formularzy !"_s);
    AddSharedFieldProcs(procs);
}
