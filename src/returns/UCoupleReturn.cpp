/*
 * Works out which returns of a couple are in the set and in whose role the current one computes,
 * then keeps the PIT/D placement, the tax office and the identification fields in step between
 * them. The lookups fill the aliases and flags of TCoupleReturnCalc, the role functions settle
 * which person they stand for, and the field rules read that state, so the scan has to come before
 * the rules. A rule answers for its own field through the SetResult calls and reaches the couple's
 * other returns by alias. The address procedures at the end scan the set again and ask the user
 * before they copy anything.
 */
#include "returns/UCoupleReturn.h"

#include <utility>

#include "formengine/UFormulCalcManager.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UUrzedySkarbowe.h"
#include "platform/Questions.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// LookUpCoupleReturns builds the spouse's alias by adding "_M" to the plain one, while
// ReturnRolesSwap and CoupleScanWanted use the "_M" constants. Both must give the same text, so
// change a pair together.
const QString kPit36 = u"PIT36_12"_s;
const QString kPit36M = u"PIT36_12_M"_s;
const QString kPit37 = u"PIT37_12"_s;
const QString kPit37M = u"PIT37_12_M"_s;
const QString kPit28 = u"PIT28_13"_s;
const QString kPit28M = u"PIT28_13_M"_s;

// The placement field of each main return.
constexpr int kPit36Placement = 308;
constexpr int kPit37Placement = 120;
constexpr int kPit28Placement = 131;

// A head name of an office name; the name itself when the directory has none.
QString headOf(const QString& Office)
{
    // The way goes over the office's account, cut to its first 40 characters, to the head name
    // kept under it. An office the directory can't resolve comes back unchanged rather than empty.
    const QString head = TaxOfficeHeadByAccount(AccountByTaxOffice(Office).left(40));
    return head.isEmpty() ? Office : head;
}

// The way back from headOf, with the same fallback: a name that is not found as a head is returned
// as it stands.
QString officeOfHead(const QString& Head)
{
    const QString office = TaxOfficeByAccount(AccountByTaxOfficeHead(Head).left(40));
    return office.isEmpty() ? Head : office;
}

// The couple's other returns and their placement fields, seen from this return's role.
struct TPlacementPeers {
    // An empty alias means that return is not present, and PlacementRule then writes nothing to
    // it. OtherReturnField stays 0 in that case.
    QString OwnPit28;
    QString OtherReturn;
    int OtherReturnField = 0;
    QString OtherPit28;
};

// In the taxpayer's role the Partner members describe the other person; in the other role the
// plain members do and the Partner ones are the own side. The rules below that choose by
// TaxpayerRole follow the same reading.
TPlacementPeers placementPeers(TCoupleReturnCalc* C)
{
    TPlacementPeers p;
    if (C->TaxpayerRole) {
        if (C->Pit28Present)
            p.OwnPit28 = C->Pit28Alias;
        if (C->PartnerPit36Present || C->PartnerPit37Present) {
            p.OtherReturn = C->PartnerMainAlias;
            p.OtherReturnField = C->PartnerPit36Present ? kPit36Placement : kPit37Placement;
        }
        if (C->PartnerPit28Present)
            p.OtherPit28 = C->PartnerPit28Alias;
    } else {
        if (C->PartnerPit28Present)
            p.OwnPit28 = C->PartnerPit28Alias;
        if (C->Pit36Present || C->Pit37Present) {
            p.OtherReturn = C->MainAlias;
            p.OtherReturnField = C->Pit36Present ? kPit36Placement : kPit37Placement;
        }
        if (C->Pit28Present)
            p.OtherPit28 = C->Pit28Alias;
    }
    return p;
}

}   // namespace

// --- Set scan -------------------------------------------------------------------------

void LookUpCoupleReturns(TCoupleReturnCalc* C, TMainReturnFirst First)
{
    // Each person's return of one kind; its alias is noted when it is present.
    const auto lookUp = [C](const QString& Own, bool& Exists, bool& IsPresent, QString& Alias, bool& SpouseExists,
                            bool& SpousePresent, QString& SpouseAlias) {
        LookUpForm(C, Own, Exists, IsPresent);
        // The alias is noted only for a present return because PIT-36 and PIT-37 share one alias
        // variable. An absent one must not wipe the name the other has just given, and with
        // neither present the alias keeps its former value.
        if (IsPresent)
            Alias = Own;
        const QString spouse = Own + u"_M"_s;
        LookUpForm(C, spouse, SpouseExists, SpousePresent);
        if (SpousePresent)
            SpouseAlias = spouse;
    };
    lookUp(kPit28, C->Pit28Exists, C->Pit28Present, C->Pit28Alias, C->PartnerPit28Exists, C->PartnerPit28Present,
           C->PartnerPit28Alias);
    const auto lookUp36 = [&] {
        lookUp(kPit36, C->Pit36Exists, C->Pit36Present, C->MainAlias, C->PartnerPit36Exists, C->PartnerPit36Present,
               C->PartnerMainAlias);
    };
    const auto lookUp37 = [&] {
        lookUp(kPit37, C->Pit37Exists, C->Pit37Present, C->MainAlias, C->PartnerPit37Exists, C->PartnerPit37Present,
               C->PartnerMainAlias);
    };
    // The first is looked up last, so that it gives the alias.
    if (First == TMainReturnFirst::Pit36) {
        lookUp37();
        lookUp36();
    } else {
        lookUp36();
        lookUp37();
    }
}

void LookUpSeparableAttachment(TCoupleReturnCalc* C, const QString& Plain, bool Spouse, QString& Alias, bool& Exists,
                               bool& IsPresent, bool& PPresent, bool& MPresent)
{
    // The common attachment wins: once it exists the separate ones are not looked up, and PPresent
    // and MPresent keep the values they came with.
    LookUpForm(C, Plain, Exists, IsPresent);
    Alias = Plain;
    if (Exists)
        return;
    // Plain "PITD" gives "PITD_M" for the spouse and "PITD_P" for the taxpayer. Only that person's
    // flag is written. Exists now tells of the separate form, and Alias stays Plain unless that
    // form is present.
    const QString own = Plain + (Spouse ? u"_M"_s : u"_P"_s);
    bool& flag = Spouse ? MPresent : PPresent;
    LookUpForm(C, own, Exists, flag);
    IsPresent = flag;
    if (flag)
        Alias = own;
}

bool ReturnRolesSwap(TCoupleReturnCalc* C, TMainReturnFirst First)
{
    // A separate PIT/D settles the question without reading any placement field. The roles are set
    // here directly, and false tells the caller that there is nothing left to exchange.
    if (C->PitDPPresent || C->PitDMPresent) {
        C->TaxpayerRole = true;
        C->SpouseRole = false;
        return false;
    }
    // Alias is a reference, so it must be bound to one of the constants above. The conditional
    // expressions below yield the constants themselves and not temporary copies, which keeps it
    // valid.
    struct TMain {
        bool IsPresent;
        const QString& Alias;
        int Placement;
    };
    const bool first36 = First == TMainReturnFirst::Pit36;
    // The order in the array is the order of precedence: the preferred main return, the other main
    // return, then PIT-28.
    const TMain own[] = {
        {first36 ? C->Pit36Present : C->Pit37Present, first36 ? kPit36 : kPit37,
         first36 ? kPit36Placement : kPit37Placement},
        {first36 ? C->Pit37Present : C->Pit36Present, first36 ? kPit37 : kPit36,
         first36 ? kPit37Placement : kPit36Placement},
        {C->Pit28Present, kPit28, kPit28Placement}};
    const TMain partner[] = {
        {first36 ? C->PartnerPit36Present : C->PartnerPit37Present, first36 ? kPit36M : kPit37M,
         first36 ? kPit36Placement : kPit37Placement},
        {first36 ? C->PartnerPit37Present : C->PartnerPit36Present, first36 ? kPit37M : kPit36M,
         first36 ? kPit37Placement : kPit36Placement},
        {C->PartnerPit28Present, kPit28M, kPit28Placement}};
    // The own return whose PIT/D goes with the spouse's, or the spouse's whose PIT/D stays with it.
    for (const TMain& m : own) {
        if (!m.IsPresent)
            continue;
        // Only the first own return that is present is asked. With PIT-37 first and both main
        // returns present, option 2 on the PIT-36 alone has no effect here.
        if (C->IsOptionSetOf(m.Alias, m.Placement, {2}))
            return true;
        break;
    }
    // With none of the person's own returns in the set, the return being computed can only be the
    // spouse's, so the roles are exchanged whatever the placement fields say.
    if (!C->Pit36Present && !C->Pit37Present && !C->Pit28Present)
        return true;
    // Reached only when an own return is present and its placement is not option 2. The first of
    // the spouse's returns that is present then decides alone, and its option 1 means an exchange.
    for (const TMain& m : partner)
        if (m.IsPresent)
            return C->IsOptionSetOf(m.Alias, m.Placement, {1});
    return false;
}

void LookUpPit38(TCoupleReturnCalc* C, QString& Alias, bool& IsPresent, QString& PartnerAlias, bool& PartnerPresent)
{
    // In the spouse's role only the "_M" form is looked up, and PartnerAlias and PartnerPresent
    // are left alone. Alias is set even when the form is absent, so test IsPresent before using
    // it.
    if (C->SpouseRole) {
        IsPresent = C->Present(u"PIT38_4_M"_s);
        Alias = u"PIT38_4_M"_s;
    } else {
        IsPresent = C->Present(u"PIT38_4"_s);
        Alias = u"PIT38_4"_s;
        // When the spouse does file a PIT-36 or PIT-37, the two partner outputs are not written at
        // all, so the caller has to give them their starting values.
        if (!C->PartnerPit36Present && !C->PartnerPit37Present) {
            PartnerPresent = C->Present(u"PIT38_4_M"_s);
            PartnerAlias = u"PIT38_4_M"_s;
        }
    }
}

// A second call with the same AlsoExists undoes the first. Of the two role flags only SpouseRole
// is flipped here, and the PIT/D and PIT-2K members are not exchanged.
void SwapCoupleRoles(TCoupleReturnCalc* C, bool AlsoExists)
{
    std::swap(C->MainAlias, C->PartnerMainAlias);
    std::swap(C->Pit28Alias, C->PartnerPit28Alias);
    std::swap(C->Pit36Present, C->PartnerPit36Present);
    std::swap(C->Pit37Present, C->PartnerPit37Present);
    std::swap(C->Pit28Present, C->PartnerPit28Present);
    // Without AlsoExists the existence flags still belong to the persons as they were before the
    // exchange, while the presence flags already belong to the new ones.
    if (AlsoExists) {
        std::swap(C->Pit36Exists, C->PartnerPit36Exists);
        std::swap(C->Pit37Exists, C->PartnerPit37Exists);
        std::swap(C->Pit28Exists, C->PartnerPit28Exists);
    }
    C->SpouseRole = !C->SpouseRole;
}

bool CoupleScanWanted(TCoupleReturnCalc* C)
{
    // Without a calculation manager the set counts as not nested.
    bool skip = C->CalcManager() && C->CalcManager()->Nesting() > 0;
    for (const auto& [alias, field] :
         {std::pair{kPit36, kPit36Placement}, std::pair{kPit36M, kPit36Placement}, std::pair{kPit37, kPit37Placement},
          std::pair{kPit37M, kPit37Placement}, std::pair{kPit28, kPit28Placement}, std::pair{kPit28M, kPit28Placement}})
        skip = skip || EditedFieldIs(C, alias, field);
    // Set on each call, also when no full scan follows, so that a skip from an earlier pass is
    // taken back as soon as its cause is gone.
    C->SetSkipLinkedValues(skip);
    return C->RescanSet;
}

// --- PIT/D placement -----------------------------------------------------------------------

int PlacedCount(TCoupleReturnCalc* C, const TCoupleReturnFields& F)
{
    // The attachment is counted once for the couple, on the taxpayer's side; the spouse's role
    // gives 0.
    if (!C->TaxpayerRole)
        return 0;
    return C->IsOptionSet(F.Placement, {1, 2}) || C->IsOptionSet(F.OtherForm, {2, 3}) ? 0 : 1;
}

void PlacementRule(TCoupleReturnCalc* C, int Focused, const TCoupleReturnFields& F, bool Pit28BeforePartnerMain)
{
    // Field 702 remembers whether a PIT/D was present at the last run. A difference from the
    // present state counts as a change, so attaching or detaching one triggers the rule without
    // any field being edited.
    const QString marker = C->PitDPresent ? u"2"_s : u"1"_s;
    const bool changed = Focused == F.Placement || Focused == F.PitDCount || FieldText(C, 702) != marker;
    // Written before the early return and before the other returns are touched, so that the next
    // run compares with the current state and does not repeat the work.
    C->SetText(702, marker);
    if (!changed)
        return;
    // Without a PIT/D, counted or present, the other returns keep their placement texts, but the
    // recalculation further down still runs.
    if (C->GetInteger(F.PitDCount) > 0 || C->PitDPresent) {
        const TPlacementPeers p = placementPeers(C);
        QString own, other, otherPit28;
        // Texts not assigned in a branch stay empty and are written as such. Option 1 therefore
        // empties the placement of the own PIT-28 and gives "001" to both returns of the other
        // person.
        if (C->IsOptionSet(F.Placement, {1})) {
            other = otherPit28 = u"001"_s;
        } else if (C->IsOptionSet(F.Placement, {2})) {
            own = u"001"_s;
            // The other person's PIT-28 gets "01" only beside a main return of that person. If it
            // is the only return there, it is emptied, just as the main return would be.
            otherPit28 = p.OtherReturn.isEmpty() ? QString() : u"01"_s;
        } else {
            own = u"01"_s;
            other = otherPit28 = u"001"_s;
        }
        if (!p.OwnPit28.isEmpty())
            C->SetTextOf(p.OwnPit28, kPit28Placement, own);
        if (!p.OtherReturn.isEmpty())
            C->SetTextOf(p.OtherReturn, p.OtherReturnField, other);
        if (!p.OtherPit28.isEmpty())
            C->SetTextOf(p.OtherPit28, kPit28Placement, otherPit28);
    }
    // The recalculation comes after all the writes above, so the other returns compute with the
    // new placement.
    const QList<int> pit36Fields{309, 298, 299}, pit37Fields{121, 117, 118}, pit28Fields{132, 125, 126};
    if (C->SpouseRole && C->Pit36Present)
        C->RecalcFieldsOf(C->MainAlias, pit36Fields, true, true);
    if (C->SpouseRole && C->Pit37Present)
        C->RecalcFieldsOf(C->MainAlias, pit37Fields, true, true);
    // This and the matching test further down exclude each other, so the PIT-28 is recalculated
    // once, either before or after the spouse's main return.
    if (Pit28BeforePartnerMain && C->Pit28Present)
        C->RecalcFieldsOf(C->Pit28Alias, pit28Fields, true, true);
    if (C->TaxpayerRole && C->PartnerPit36Present)
        C->RecalcFieldsOf(C->PartnerMainAlias, pit36Fields, true, true);
    if (C->TaxpayerRole && C->PartnerPit37Present)
        C->RecalcFieldsOf(C->PartnerMainAlias, pit37Fields, true, true);
    if (!Pit28BeforePartnerMain && C->Pit28Present)
        C->RecalcFieldsOf(C->Pit28Alias, pit28Fields, true, true);
    if (C->PartnerPit28Present)
        C->RecalcFieldsOf(C->PartnerPit28Alias, pit28Fields, true, true);
}

void Pit2KCountRule(TCoupleReturnCalc* C, const TCoupleReturnFields& F, const std::function<void()>& NoPit2K)
{
    // A PIT-2K that exists without being present forces the count to 0. Only when there is none at
    // all does NoPit2K decide; it is called without a test, so it must not be empty.
    if (C->Pit2KPresent)
        C->SetResultInteger(PlacedCount(C, F));
    else if (C->Pit2KExists)
        C->SetResultInteger(0);
    else
        NoPit2K();
    // The two checks are independent: a count of 2 with no PIT/D counted gives both messages.
    const int count = C->GetInteger(F.Pit2KCount);
    if (count > 0 && C->GetInteger(F.PitDCount) == 0)
        C->AddMessage(0, u"Załączono PIT-2K - należy także dołączyć PIT/D lub odłączyć PIT-2K."_s);
    if (count >= 2)
        C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, F.Pit2KCount) + u" wpisano "_s + QString::number(count)
                             + u". Można załączyć tylko jeden PIT-2K."_s);
}

void PitDReturnKindRule(TCoupleReturnCalc* C, int Focused, const TCoupleReturnFields& F,
                        void (*SameReturnKind)(TCoupleReturnCalc*))
{
    if (!C->PitDPresent) {
        // With no PIT/D in the set at all the result is left alone, so a choice entered by hand
        // stays.
        if (C->PitDExists)
            C->SetResultChecks({});
        return;
    }
    const bool t = C->TaxpayerRole;
    if (C->IsOptionSet(F.Placement, {1})) {
        SameReturnKind(C);
    } else if (C->IsOptionSet(F.Placement, {2})) {
        // From here on the other person's returns are meant: the Partner members in the taxpayer's
        // role, the plain ones otherwise.
        const QString other = t ? C->PartnerMainAlias : C->MainAlias;
        const bool p37 = t ? C->PartnerPit37Present : C->Pit37Present;
        const bool p36 = t ? C->PartnerPit36Present : C->Pit36Present;
        const bool p28 = t ? C->PartnerPit28Present : C->Pit28Present;
        const bool anyExists = t ? (C->PartnerPit28Exists || C->PartnerPit36Exists || C->PartnerPit37Exists)
                                 : (C->Pit28Exists || C->Pit36Exists || C->Pit37Exists);
        // A main return is chosen only while its own placement is neither option 1 nor 2. A PIT-37
        // marked 2 beside a PIT-28, with no PIT-36, falls through and the result is option 1, the
        // PIT-28.
        if (p37 && !C->IsOptionSetOf(other, kPit37Placement, {1, 2}))
            C->SetResultChecks(OptionSet({3}));
        else if (p36 && !C->IsOptionSetOf(other, kPit36Placement, {1, 2}))
            C->SetResultChecks(OptionSet({2}));
        else if (p28)
            C->SetResultChecks(OptionSet({1}));
        else if (anyExists || Focused == F.Placement)
            C->SetResultChecks({});
    } else if (C->GetInteger(F.PitDCount) == 0 || Focused == F.Placement) {
        // Reached when the placement is neither option 1 nor 2. The kind is kept as long as a
        // PIT/D is counted, until the placement itself is edited.
        C->SetResultChecks({});
    }
}

void OwnPit28ReturnKind(TCoupleReturnCalc* C)
{
    // If that person's PIT-28 neither is present nor exists, no result is set and the field keeps
    // its content.
    const bool t = C->TaxpayerRole;
    if (t ? C->Pit28Present : C->PartnerPit28Present)
        C->SetResultChecks(OptionSet({1}));
    else if (t ? C->Pit28Exists : C->PartnerPit28Exists)
        C->SetResultChecks({});
}

void FillOtherPersonField(TCoupleReturnCalc* C, int N, const TCoupleReturnFields& F)
{
    if (!C->IsOptionSet(F.Placement, {2})) {
        C->SetResultText(QString());
        return;
    }
    // The PIT-28 is read first and a main return, if present, overwrites its text, so the main
    // return has the last word.
    QString text;
    bool found = false;
    const auto joined = [C](const QString& Alias, int A, int B) {
        return FieldTextOf(C, Alias, A) + u" "_s + FieldTextOf(C, Alias, B);
    };
    if (C->Pit28Present) {
        found = true;
        const QString& a = C->Pit28Alias;
        // A field number that is neither OtherNip nor OtherName is taken for the office, here and
        // in the main return below. The PIT-28 keeps the name in fields 7 and 8, the main return
        // in 9 and 10.
        text = N == F.OtherNip ? FieldTextOf(C, a, 1) : N == F.OtherName ? joined(a, 7, 8) : FieldTextOf(C, a, 5);
    }
    if (C->Pit36Present || C->Pit37Present) {
        found = true;
        const QString& m = C->MainAlias;
        // A joint return names the spouse in its own fields 2, 22 and 23.
        const bool together = C->IsOptionSetOf(m, 6, {2, 3, 4}) && !C->IsOptionSetOf(m, 6, {1});
        if (N == F.OtherNip)
            text = FieldTextOf(C, m, together ? 2 : 1);
        else if (N == F.OtherName)
            text = together ? joined(m, 22, 23) : joined(m, 9, 10);
        else
            text = FieldTextOf(C, m, 7);
    }
    // With no return to read from, the text typed into the field stays instead of being emptied.
    if (found)
        C->SetResultText(text);
}

// --- Identification ---------------------------------------------------------------------

void OfficeAndAddressRule(TCoupleReturnCalc* C, int N, const TNipForms& Nips, const QList<int>& Optional)
{
    const QString own = FieldText(C, N);
    if (N == 7) {
        // The NIP forms hold the head's name while field 7 holds the office's, so the own office
        // is turned into its head name before the two are compared.
        const QString ownHead = own.isEmpty() ? own : headOf(own);
        QString taken = own;
        bool anyNip = false;
        for (const auto& [present, alias] : Nips) {
            if (!present)
                continue;
            anyNip = true;
            const QString theirs = FieldTextOf(C, alias, 5);
            // A NIP form without an office names none: the typed office stays.
            if (!theirs.isEmpty() && theirs != ownHead)
                taken = theirs;
        }
        // The text taken from a form is a head name and has to become an office name before it can
        // stand in field 7.
        if (!taken.isEmpty() && anyNip)
            taken = officeOfHead(taken);
        // All present forms get the same head name back, also those that differed from the one
        // taken. On the next run they match the own head, so the exchange comes to rest.
        if (taken != own) {
            const QString head = headOf(taken);
            for (const auto& [present, alias] : Nips)
                if (present)
                    C->SetTextOf(alias, 5, head);
            C->SetResultText(taken);
        }
    }
    // Field 7 passes through here as well as through IdentificationChecks. An empty one is
    // reported by both in a final check unless Optional names it.
    if (C->FinalCheck() && !Optional.contains(N) && C->IsFieldEmpty(N))
        C->AddMessage(0, u"Nie wypełniono poz."_s + QString::number(N) + u"."_s);
}

void IdentificationChecks(TCoupleReturnCalc* C, int N, bool TaxpayerPeselRequired, bool SpousePeselRequired)
{
    const auto label = [C](int Field) { return FieldLabelOf(C, Field); };
    switch (N) {
    case 1:
    case 2: {
        const QString nip = FieldText(C, N);
        if (!nip.isEmpty() && !CheckNIP(nip))
            C->AddMessage(0, u"Numer NIP w poz."_s + label(N) + u" jest nieprawidłowy."_s);
        // Two empty NIPs do not count as equal. A NIP that is both invalid and the same as the
        // taxpayer's gives two messages.
        if (N == 2 && !nip.isEmpty() && nip == FieldText(C, 1))
            C->AddMessage(
                0, u"NIP małżonka jest taki sam jak NIP podatnika. Należy poprawić NIP podatnika lub małżonka."_s);
        break;
    }
    case 7:
        if (C->FinalCheck() && C->IsFieldEmpty(7))
            C->AddMessage(0, u"W poz."_s + label(7) + u" nie wpisano nazwy urzędu."_s);
        break;
    case 8:
        if (C->FinalCheck() && !C->IsOptionSet(8, {1, 2}))
            C->AddMessage(0, u"Nie zaznaczono kwadratu w poz."_s + label(8) + u"."_s);
        break;
    case 12: C->CheckPesel(12, 11, TaxpayerPeselRequired, u"podatnika"_s); break;
    case 23: {
        const QString surname = FieldText(C, 23), name = FieldText(C, 22);
        // Surname and first name must both be filled and both match, ignoring letter case; a
        // shared surname alone is normal for a couple.
        if (!surname.isEmpty() && surname.compare(FieldText(C, 10), Qt::CaseInsensitive) == 0 && !name.isEmpty()
            && name.compare(FieldText(C, 9), Qt::CaseInsensitive) == 0)
            C->AddMessage(0, u"Nazwisko i imię małżonka są takie same jak podatnika. Należy poprawić dane podatnika "
                             u"lub małżonka."_s);
        break;
    }
    case 25: C->CheckPesel(25, 24, SpousePeselRequired, u"małżonka"_s); break;
    default: break;
    }
}

// --- Field procedures of PIT-36 and PIT-37 -------------------------------------------------

using Questions::Button;

namespace {

void CzyAdresMalzonka(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    // Without a return there is nowhere to copy to, so the question is not asked.
    TPITFormulCalc* C = Query ? Query(nullptr, u"GPF"_s, Handler).AsCalc() : nullptr;
    if (!C)
        return;
    RescanSetNow(C);
    // Fields from 13 on go one by one into 26 to 34, nine in all: 13 into 26 and 21 into 34.
    // Nothing is copied unless the answer is yes.
    if (Questions::ask(u"Czy przepisać dane adresowe podatnika do danych adresowych małżonka  ?"_s,
                       u"Pytanie o adres małżonka"_s, Button::Yes | Button::No, Button::Yes, Questions::Kind::Question)
        == Button::Yes)
        CopyFieldTexts(C, QString(), 13, 26, 34);
}

// Asked on the commuting cost rows: a separation allowance rules out the higher limit.
void askSeparationAllowance(THostQueryProc Query, int FieldNo, const THostQueryHandler& Handler, bool Spouse)
{
    TPITFormulCalc* C = Query ? dynamic_cast<TCoupleReturnCalc*>(Query(nullptr, u"GPF"_s, Handler).AsCalc()) : nullptr;
    const QString question = Spouse ? u"Czy małżonek otrzymywał dodatek za rozłąkę?"_s
                                    : u"Czy podatnik otrzymywał dodatek za rozłąkę?"_s;
    if (Questions::ask(question, u"Pytanie do kosztów ze stosunku pracy"_s, Button::Yes | Button::No, Button::Yes,
                       Questions::Kind::Question)
        == Button::Yes) {
        // An amount already entered changes the advice from "can be entered" to "has to be moved".
        // The procedure itself moves nothing.
        const bool filled = C && C->GetAmount(FieldNo) != 0;
        Questions::message(u"Ponieważ otrzymano kwotę dodatku za rozłąkę, nie można podwyższać limitu kosztów z tytułu "
                           u"dojazdów.\n"_s
                               + (filled ? u"Kwotę kosztów należy przenieść do poz."_s
                                         : u"Kwotę kosztów można wpisać w poz."_s)
                               + FieldLabelOf(C, FieldNo - 2) + u"."_s,
                           u"Uwaga!"_s);
    } else {
        Questions::message(u"Ponieważ nie otrzymano dodatku za rozłąkę, w poz."_s + FieldLabelOf(C, FieldNo)
                               + u" można wpisać kwotę kosztów."_s,
                           u"Informacja"_s);
    }
}

}   // namespace

// An entry already filed under one of these names is replaced, so the two separation names must
// differ, or only the spouse's question remains.
void AddCoupleFieldProcs(TFormulFieldProcMap& Procs, const QString& SeparationTaxpayer, const QString& SeparationSpouse)
{
    Procs[u"CzyAdresMalzonka"_s] = CzyAdresMalzonka;
    Procs[SeparationTaxpayer] = [](THostQueryProc Q, void*, int N, const THostQueryHandler& H, int) {
        askSeparationAllowance(Q, N, H, false);
    };
    Procs[SeparationSpouse] = [](THostQueryProc Q, void*, int N, const THostQueryHandler& H, int) {
        askSeparationAllowance(Q, N, H, true);
    };
}

bool CopyNipAddress(TCoupleReturnCalc* C, const QString& Whose, const std::function<TNipForms()>& Sources, int First,
                    int Last, const QString& Done)
{
    if (!C)
        return false;
    RescanSetNow(C);
    if (!AskNipAddress(Whose))
        return false;
    // Sources is a function and not a ready list so that the presence flags are read after the
    // scan above. Each present form writes the same range First to Last, so a later one overwrites
    // an earlier one.
    for (const auto& [present, alias] : Sources())
        if (present)
            CopyFieldTexts(C, alias, 28, First, Last);
    // Done is shown and true returned after a yes even when no form was present and nothing was
    // copied.
    Questions::message(Done, u"Adres"_s);
    return true;
}

void SignatureRules(TCoupleReturnCalc* C, int N, int Taxpayer, int Spouse)
{
    // Asked of every position of a return: only the two signatures are read.
    if (N != Taxpayer && N != Spouse)
        return;
    const bool filled = !FieldText(C, N).isEmpty();
    if (N == Taxpayer) {
        if (filled)
            C->AddMessage(1, u"W poz."_s + FieldLabelOf(C, Taxpayer) + u" podatnik powinien złożyć swój podpis!"_s);
    } else if (N == Spouse) {
        // The choice in field 6 decides: with option 2 the spouse is to sign, with 1, 3 or 4 the
        // position should stay empty. With no option marked there is no message.
        if (filled && C->IsOptionSet(6, {2}))
            C->AddMessage(1, u"W poz."_s + FieldLabelOf(C, Spouse) + u" małżonek powinien złożyć swój podpis!"_s);
        else if (filled && C->IsOptionSet(6, {1, 3, 4}))
            C->AddMessage(1, u"Nie należy wypełniać poz."_s + FieldLabelOf(C, Spouse) + u"."_s);
    }
}

void HealthContributionCutMessage(TCoupleReturnCalc* C, bool Own, int N, int TaxField)
{
    // Only the message is made here; the amount itself is not touched. The spouse's limit is what
    // the taxpayer's contribution leaves of the tax: with a tax of 500 and 300 used by the
    // taxpayer, 200 remain.
    if (Own)
        C->AddMessage(3, u"W poz."_s + FieldLabelOf(C, N) + u" skorygowano kwotę składki na ubezpieczenie zdrowotne "_s
                             + u"podatnika do wysokości podatku z poz."_s + FieldLabelOf(C, TaxField) + u"."_s);
    else
        C->AddMessage(3, u"W poz."_s + FieldLabelOf(C, N) + u" skorygowano kwotę składki na ubezpieczenie zdrowotne "_s
                             + u"małżonka do wysokości podatku z poz."_s + FieldLabelOf(C, TaxField)
                             + u" pomniejszonego o składkę podatnika."_s);
}

void FormatCouplePitOAlias(bool Spouse, QString& Alias)
{
    // The number 1 takes the place of %n, which gives PITO_M_Z1 for the spouse and PITO_Z1 for the
    // taxpayer.
    FormatSymbolNumber(Spouse ? u"PITO_M_Z%n"_s : u"PITO_Z%n"_s, 1, Alias);
}

int CoupleFieldProcState(TCoupleReturnCalc* C, bool PartnerNipAddress, bool PartnerPit36LPresent)
{
    // Tested before field 6, so the NIP address takes precedence: a return with option 2 there
    // still answers 1 when these conditions hold.
    if (C->TaxpayerRole && PartnerNipAddress && !C->PartnerPit36Present && !C->PartnerPit37Present
        && !PartnerPit36LPresent)
        return 1;
    return C->IsOptionSet(6, {2, 3}) ? 2 : 0;
}
