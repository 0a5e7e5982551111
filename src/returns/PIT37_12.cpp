/*
 * Fills in and checks the PIT-37 return for the tax year 2007, alone or as one of a couple's
 * returns. A scan first records in the calculation object which other returns and attachments
 * exist and whether this return plays the taxpayer or the spouse. CalcPIT37 then takes one field
 * at a time through the rules, which read those flags, propose results and raise messages. The
 * address procedures copy data from an attached NIP-3 and recalculate. InstallPIT37_12Module
 * registers these functions with the program, so the aliases, field numbers and procedure names
 * used there must agree with the rest.
 */
#include "returns/PIT37_12.h"

#include <QDate>
#include <QPointer>

#include <typeinfo>
#include <utility>

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UUrzedySkarbowe.h"
#include "platform/Clock.h"
#include "platform/Questions.h"
#include "returns/PIT37_12Calc.h"
#include "returns/UFrame_KosztySPField.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;
using pit37::kTol;
using pit37::num;
using pit37::TFields;

namespace {

const QString kPit37 = u"PIT37_12"_s;
// A return opened under this alias is scanned in the spouse role; any other alias gives the
// taxpayer role.
const QString kPit37M = u"PIT37_12_M"_s;
const QString kNip3 = u"NIP3"_s;
const QString kNip3Mal = u"NIP3_MAL"_s;

// Gives null for a null pointer or a calculation of another class, so callers have to test the
// result before using it. A derived class fails the exact comparison and is still found by the
// cast.
TPolaFormulPIT37_12* pit37Of(TPITFormulCalc* Calc)
{
    // Asked for every field: the exact class is told apart without the search of a cast.
    if (Calc && typeid(*Calc) == typeid(TPolaFormulPIT37_12))
        return static_cast<TPolaFormulPIT37_12*>(Calc);
    return dynamic_cast<TPolaFormulPIT37_12*>(Calc);
}

// Field numbers handed to the rules shared by couple returns. The rules in this file also write
// 117, 118, 120, 121 and 122/222/322 as literals, so renumbering a field means changing both
// places.
const TCoupleReturnFields kFields{
    .Placement = 120, .OtherForm = 121, .PitDCount = 117, .Pit2KCount = 118, .OtherNip = 122, .OtherName = 222,
    .OtherOffice = 322};

// Rebuilds what the rules know about the surrounding set of forms. The order matters: roles are
// settled before the attachments, because the attachment aliases depend on the role, and a swap of
// roles is decided last, when the lookups are done.
void fullScan(TPolaFormulPIT37_12* C)
{
    C->MainAlias = kPit37;
    C->PartnerMainAlias.clear();
    C->Pit36LAlias = u"PIT36L_4"_s;
    C->PartnerPit36LAlias = u"PIT36L_4_M"_s;
    // Aliases and flags left by an earlier scan are wiped before the lookups, so a form that has
    // since been removed does not linger as present.
    C->Pit28Alias.clear();
    C->PartnerPit28Alias.clear();
    C->Pit38Alias.clear();
    C->PartnerPit38Alias.clear();
    C->Pit28Present = C->PartnerPit28Present = C->Pit38Present = C->PartnerPit38Present = false;

    const bool taxpayerForm = !IsAlias(C, kPit37M);

    LookUpCoupleReturns(C, TMainReturnFirst::Pit37);
    // The copies keep the answer of the lookup as it stood here, before the possible role swap at
    // the end.
    C->PartnerPit36PresentCopy = C->PartnerPit36Present;
    C->PartnerPit37PresentCopy = C->PartnerPit37Present;
    C->Pit36LPresent = C->Present(C->Pit36LAlias);
    C->PartnerPit36LPresent = C->Present(C->PartnerPit36LAlias);

    C->SpouseRole = !taxpayerForm;
    C->TaxpayerRole = taxpayerForm;

    LookUpPit38(C, C->Pit38Alias, C->Pit38Present, C->PartnerPit38Alias, C->PartnerPit38Present);

    LookUpSeparableAttachment(C, u"PITD"_s, C->SpouseRole, C->PitDAlias, C->PitDExists, C->PitDPresent,
                              C->PitDPPresent, C->PitDMPresent);
    LookUpSeparableAttachment(C, u"PIT2K"_s, C->SpouseRole, C->Pit2KAlias, C->Pit2KExists, C->Pit2KPresent,
                              C->Pit2KPPresent, C->Pit2KMPresent);

    // Counts PIT/O attachments as an unbroken run from number 1, up to 20. With numbers 1, 2 and 4
    // present the loop stops at 3 and the count is 2; without number 1 it stays 0 whatever
    // follows.
    C->PitOCount = 0;
    const QString tpl = C->SpouseRole ? u"PITO_M_Z%n"_s : u"PITO_Z%n"_s;
    FormatSymbolNumber(tpl, 1, C->PitOAlias);
    LookUpForm(C, C->PitOAlias, C->PitOExists, C->PitOPresent);
    if (C->PitOPresent) {
        C->PitOCount = 1;
        for (int n = 2; n <= 20; ++n) {
            QString alias;
            FormatSymbolNumber(tpl, n, alias);
            if (!C->Present(alias))
                break;
            ++C->PitOCount;
        }
    }
    C->PitOCountCopy = C->PitOCount;

    // A spouse's return has only its own NIP-3 to look for. A taxpayer's return also looks for the
    // spouse's, but not when the spouse files a separate PIT-37; the partner alias then stays
    // empty.
    C->Nip3Alias.clear();
    C->PartnerNip3Alias.clear();
    if (C->SpouseRole) {
        LookUpSubForm(C, kNip3Mal, C->Nip3Exists, C->Nip3Present);
        C->Nip3Alias = kNip3Mal;
    } else {
        LookUpSubForm(C, kNip3, C->Nip3Exists, C->Nip3Present);
        C->Nip3Alias = kNip3;
        if (!C->PartnerPit37Present) {
            LookUpSubForm(C, kNip3Mal, C->PartnerNip3Exists, C->PartnerNip3Present);
            C->PartnerNip3Alias = kNip3Mal;
        }
    }

    // The inner block limits the life of the update guard: fields are held still while the swap is
    // being decided, and the guard is gone before the roles are really swapped.
    bool swap = false;
    {
        TNoFieldUpdate noUpdate(C->CalcManager());
        swap = ReturnRolesSwap(C, TMainReturnFirst::Pit37);
        // With square 2 or 3 marked and no PIT-37 or PIT-36 of the partner, this single return
        // covers both spouses, so there is nobody to change places with.
        if (!C->PartnerPit37Present && !C->PartnerPit36Present && C->IsOptionSet(6, {2, 3}))
            swap = false;
    }
    if (swap)
        SwapCoupleRoles(C, false);
    // Derived again from the spouse role, which the swap may have changed; the two flags must stay
    // opposite.
    C->TaxpayerRole = !C->SpouseRole;
}

// An attached NIP-3 whose own field 4 marks an identification application.
bool isIdentification(TFields& X, const QString& Alias)
{
    return X.OptOf(Alias, 4, {1});
}

// Checks the NIP numbers in fields 1 and 2 and the spouse's data in fields 22 to 34. Missing
// entries are reported only in the final check, while spouse data in an individual return is
// reported at once.
void identificationRules(int N, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    const QString t = N >= 1 && N <= 34 ? X.T(N) : QString();
    // A NIP typed beside an identification application of the same person.
    const auto nipBesideApplication = [&](bool NipPresent, const QString& Alias) {
        // The result tells the caller that a message was raised, so it can leave and not add a
        // second one about the same field.
        if (!X.Final() || t.isEmpty() || !NipPresent || !isIdentification(X, Alias))
            return false;
        X.Msg(0, u"W poz."_s + X.L(N) + u" wpisano numer NIP pomimo zaznaczenia w poz."_s + X.L(4)
                     + u" na NIP-3 \"zgłoszenie identyfikacyjne\"."_s);
        return true;
    };
    if (N == 1) {
        if (nipBesideApplication(C->Nip3Present, C->Nip3Alias))
            return;
        // A missing NIP is excused when the same person's NIP-3 is an identification application,
        // since that form is what asks for the number.
        if (X.Final() && t.isEmpty() && !(C->Nip3Present && isIdentification(X, C->Nip3Alias)))
            X.Msg(0, u"Nie wpisano numeru NIP podatnika w poz."_s + num(1) + u"."_s);
    } else if (N == 2) {
        if (nipBesideApplication(C->PartnerNip3Present, C->PartnerNip3Alias))
            return;
        if (!t.isEmpty() && X.Individual())
            X.Msg(0, u"Wpisano numer NIP małżonka w poz."_s + X.L(2)
                         + u". Należy usunąć NIP małżonka lub zaznaczyć kwadrat 2 lub 3 w poz."_s + num(6) + u"!"_s);
        if (t.isEmpty() && X.Final() && X.Joint()
            && !(C->PartnerNip3Present && isIdentification(X, C->PartnerNip3Alias)))
            X.Msg(0, u"Nie wpisano numeru NIP małżonka w poz."_s + num(2) + u"."_s);
    } else if (N >= 22 && N <= 34) {
        if (!t.isEmpty() && X.Individual())
            X.Msg(0, u"Wpisano dane małżonka w poz."_s + X.L(N) + u". Należy zaznaczyć kwadrat 2 lub 3 w poz."_s
                         + num(6) + u" lub usunąć dane małżonka!"_s);
        // Square 2 requires all of 22 to 34 except 29 and 31; square 3 requires only 22 to 25. An
        // empty field 27 is therefore reported with square 2 and accepted with square 3.
        const bool required = (X.Opt(6, {2}) && N != 29 && N != 31) || (X.Opt(6, {3}) && N < 26);
        if (t.isEmpty() && X.Final() && required)
            X.Msg(0, u"Nie wypełniono poz."_s + num(N) + u"."_s);
    }
}

// Proposes the date in field 5. An empty one, seen here as zero, becomes the start of 2007, and a
// non-empty date from the PIT/O that differs from the return's own replaces it.
void taxYearRule(TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    const double own = C->GetDate(5);
    double taken = own;
    if (own == 0)
        C->SetResultDate(FirstOf2007());
    // An empty date of the PIT/O proposes nothing.
    if (C->PitOPresent && taken == own) {
        const double theirs = C->GetDateOf(C->PitOAlias, 3);
        if (theirs != 0 && theirs != own)
            taken = theirs;
    }
    if (taken != 0 && taken != own)
        C->SetResultDate(taken);
    else if (taken == 0)
        C->SetResultDate(FirstOf2007());
    const int year = X.Year();
    // A zero year means no date and raises nothing; any other year than 2007 is reported, because
    // the form serves that year alone.
    if (year != 0 && year != 2007)
        X.Msg(1, u"W poz."_s + X.L(5) + u" wpisano nieprawiłowy rok. Formularz służy do rozliczenia "_s + num(2007)
                     + u" roku."_s);
}

void filingVariantRule(int Focused, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    // Remembered before the rule may change the choice, so that the comparison at the end can
    // notice a change.
    const QString noted = X.T(6);
    // A spouse's return, a partner's PIT-37 or PIT-36, or an own PIT-36 rules out a joint
    // settlement here, so square 1 is set without asking.
    if (C->SpouseRole || C->PartnerPit37Present || C->PartnerPit36Present || C->Pit36Present) {
        TSwitchSet one;
        one.set(1);
        // While no square is marked, the reminder waits until the final check or until one of the
        // listed fields gives a non-zero sum, so a blank return stays quiet.
        C->SetResultChecks(one);
    } else if (!X.Marked() && (X.Final() || !X.S({35, 40, 43, 48, 53}).isZero())) {
        X.Msg(1, u"Nie zaznaczono kwadratu w poz."_s + X.L(6) + u"!"_s);
    }
    // The links between fields are rebuilt when the choice changes, and also whenever field 6 has
    // the focus. The old ones must be cleared before the new ones are set up.
    if (X.T(6) != noted || Focused == 6) {
        C->ClearFieldLinks();
        C->SetupFieldLinks();
    }
}

// Each count has up to three sources, tried in order: the attachments found by the scan, zero when
// a form exists but is not present, and otherwise the number typed by the user, which is compared
// with the amounts.
void attachmentCountRules(int N, int Focused, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    // Made only for a message: the rules are asked at every pass.
    const auto pitOFields = [&X] {
        return X.L(93) + u"/"_s + X.L(94) + u" i/lub "_s + X.L(106) + u"/"_s + X.L(107) + u"."_s;
    };
    if (N == 116) {
        if (C->PitOCount >= 1) {
            C->SetResultInteger(C->PitOCount);
        } else if (C->PitOExists) {
            C->SetResultInteger(0);
        } else {
            const bool none = X.F(93) <= kTol && X.F(94) <= kTol && X.F(106) <= kTol && X.F(107) <= kTol;
            const int count = X.I(116);
            if (none && X.Final() && count >= 1 && X.S({93, 94, 106, 107}) < kTol)
                X.Msg(0, u"W poz."_s + X.L(116) + u" wpisano "_s + num(count)
                             + u", a nie wpisano odliczeń z PIT/O w poz."_s + pitOFields());
            if (!none && count == 0)
                X.Msg(0, u"W poz."_s + X.L(116) + u" nie wpisano "_s
                             + u"liczby składanych załączników PIT/O pomimo podania kwot odliczenia w poz."_s
                             + pitOFields());
        }
    } else if (N == 117) {
        const Currency d = X.S({95, 96, 109});
        if (C->PitDPresent) {
            C->SetResultInteger(PlacedCount(C, kFields));
        } else if (C->PitDExists) {
            // With no PIT/D present, the squares telling where it was placed lose their meaning
            // and are emptied along with the count.
            C->SetResultInteger(0);
            C->SetText(120, QString());
            // Proposes 1 for a joint return with deductions, unless a square says the PIT/D is
            // elsewhere. The focus test keeps the proposal from overwriting the number while the
            // user is editing this field.
            C->SetText(121, QString());
        } else if (d > kTol && Focused != 117 && X.I(117) != 1 && X.Joint() && !X.Opt(121, {1})
                   && !X.Opt(120, {1, 2})) {
            C->SetResultInteger(1);
        }
        const int count = X.I(117);
        if (count == 0 && !d.isZero() && !C->PitDPresent && X.Marked() && !X.Opt(120, {1, 2, 3}))
            X.Msg(0, u"Wpisano kwoty z zał. PIT/D w poz."_s + X.L(95) + u", "_s + X.L(96) + u" i "_s + X.L(109)
                         + u", w takim "_s + u"wypadku należy wpisać \"1\" w poz."_s + X.L(117)
                         + u" lub zaznaczyć jeden z kwadratów w poz."_s + X.L(120) + u"."_s);
        if (X.Final() && count > 0 && d.isZero() && !C->PitDPresent)
            X.Msg(0, u"W poz."_s + X.L(117) + u" wpisano ilość zał. PIT/D chociaż w poz."_s + X.L(95) + u", "_s
                         + X.L(96) + u" i "_s + X.L(109) + u" nie wpisano kwot odliczeń."_s);
        if (count >= 2)
            X.Msg(0, u"W poz."_s + X.L(117) + u" wpisano "_s + num(count) + u". Można załączyć tylko jeden PIT/D."_s);
    } else if (N == 118) {
        // The extra check is passed to the shared rule as a callback. It reminds of the PIT-2K
        // when field 95 has an amount and one PIT/D is counted but no PIT-2K is.
        Pit2KCountRule(C, kFields, [&] {
            if (X.I(118) == 0 && !X.F(95).isZero() && X.I(117) == 1)
                X.Msg(3, u"Jeśli odliczenie wydatków poniesionych na spłatę odsetek od kredytu (pożyczki) wystąpiło "
                         u"pierwszy raz, to do zeznania należy dołączyć informację PIT-2K, a w poz."_s
                             + X.L(118) + u" należy wpisać \"1\"."_s);
        });
    } else if (N == 119) {
        if (C->Nip3Present || C->PartnerNip3Present) {
            int count = C->Nip3Present ? 1 : 0;
            // The spouse's NIP-3 is counted here only if the spouse has no PIT-37, PIT-36, PIT-38
            // or PIT-36L to attach it to. With both NIP-3 forms present the count is 2, but a
            // partner's PIT-38 brings it down to 1.
            if (C->TaxpayerRole && C->PartnerNip3Present && !C->PartnerPit37Present && !C->PartnerPit36Present
                && !C->PartnerPit38Present && !C->PartnerPit36LPresent)
                ++count;
            C->SetResultInteger(count);
        } else if (C->Nip3Exists || C->PartnerNip3Exists) {
            C->SetResultInteger(0);
        } else if (X.I(119) > 1 && X.Individual()) {
            X.Msg(0, u"W poz."_s + X.L(119) + u" wpisano "_s + num(X.I(119)) + u". Można załączyć tylko jeden NIP-3 w "_s
                         + u"przypadku rozliczenia \"indywidualnego\" lub \"w sposób przewidziany dla osób samotnie "
                           u"wychowujących dzieci\"."_s);
        }
        // Kept apart from the chain above, so the limit of two is also tested after a count was
        // proposed by the scan.
        if (X.I(119) >= 3 && X.Joint())
            X.Msg(0, u"W poz."_s + X.L(119) + u" wpisano "_s + num(X.I(119)) + u". Można załączyć tylko dwa NIP-3 w "_s
                         + u"przypadku rozliczenia \"wspólnie z małżonkiem\"."_s);
    }
}

void placementRule(int Focused, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    PlacementRule(C, Focused, kFields, true);
    // The shared rule has already run, so these checks see its choice. They are held back during a
    // rescan of the set and until a filing variant is marked.
    if (!C->RescanSet && X.Marked()) {
        if (X.Opt(6, {4}) && X.Opt(120, {2}))
            X.Msg(0, u"W poz."_s + X.L(120) + u" niepotrzebnie zaznaczono kwadrat 2 skoro w poz."_s + X.L(6)
                         + u" zaznaczono kwadrat \"dla osób samotnie wychowujących dzieci\"."_s);
        if (X.Opt(120, {1, 2}) && X.I(117) > 0)
            X.Msg(0, u"Niepotrzebnie zaznaczono kwadrat w poz."_s + X.L(120) + u" skoro w poz."_s + X.L(117)
                         + u" jest "_s + num(X.I(117)) + u"."_s);
    }
    if ((C->PitDPPresent || C->PitDMPresent) && X.Opt(120, {2}))
        X.Msg(0, u"W poz."_s + X.L(120) + u" niepotrzebnie zaznaczono kwadrat 2 skoro wybrano \"separację\"."_s);
}

// Field 121 names the kind of return that carries the PIT/D, so it matters only when field 120
// places that attachment with another return.
void otherReturnFormRule(int Focused, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    if (X.Opt(6, {2, 3, 4}) && X.Opt(121, {2, 3})) {
        X.Msg(0, u"Niepotrzebnie zaznaczono kwadrat 2 lub 3 w poz."_s + X.L(121) + u" skoro w poz."_s + X.L(6)
                     + u" zaznaczono jeden z kwadratów 2-4."_s);
    } else if (X.Opt(120, {1, 2}) && X.I(117) != 1) {
        if (X.Opt(120, {1}) && X.I(117) == 0 && X.Marked() && X.Opt(121, {2, 3}))
            X.Msg(0, u"Podatnik może składać wraz z PIT-37 tylko formularz PIT-28. Załącznik PIT/D może dołączyć "
                     u"tylko do tego PIT-37 lub do PIT-28. Należy zaznaczyć pierwszy kwadrat w poz."_s
                         + X.L(121) + u"."_s);
    } else {
        // The message has to come before the clearing; once the squares are empty there would be
        // nothing left to report.
        if (X.Opt(121, {1, 2, 3}))
            X.Msg(0, u"Niepotrzebnie zaznaczono kwadrat w poz."_s + X.L(121) + u"."_s);
        C->SetResultChecks({});
    }
    // For variants 1 to 3 either placement square makes this choice necessary. For variant 4 only
    // square 1 counts, and only while the PIT/D count is zero.
    if (X.Final()
        && ((X.Opt(6, {1, 2, 3}) && X.Opt(120, {1, 2})) || (X.Opt(6, {4}) && X.Opt(120, {1}) && X.I(117) == 0))
        && !X.Opt(121, {1, 2, 3}))
        X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(121) + u"."_s);

    PitDReturnKindRule(C, Focused, kFields, OwnPit28ReturnKind);
}

void otherPersonDataRule(int N, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    // Filling comes first, so the check below sees any data the shared rule has supplied. One
    // filled field of the three is enough to silence it; Pit37OwnChecks asks for each field
    // separately.
    FillOtherPersonField(C, N, kFields);
    if (X.Final() && X.T(122).isEmpty() && X.T(222).isEmpty() && X.T(322).isEmpty() && X.Opt(120, {2})
        && X.I(117) == 0 && X.Opt(6, {1}))
        X.Msg(0, u"Nie wypełniono poz."_s + X.L(N) + u"."_s);
}

}   // namespace

void ScanPit37Set(TPITFormulCalc* Calc)
{
    ScanCoupleSet(pit37Of(Calc), fullScan);
}

// The flag passed on selects whose alias is built: false for the return's own side, true for the
// partner's in the function below.
void FormatPit37PitOAlias(QString& Alias)
{
    FormatCouplePitOAlias(false, Alias);
}

void FormatPit37PartnerPitOAlias(QString& Alias)
{
    FormatCouplePitOAlias(true, Alias);
}

Currency Pit37CostLimitCurrency(int Kind, int Year)
{
    return GetEmploymentCostLimit(Kind, Year);
}

namespace {

// Built once on first use and shared by reference. The entry procedure and the list of entry
// fields both read it, so they cannot disagree about which fields the rule covers.
const TWholeZlotyRule& pit37WholeZlotyRule()
{
    static const TWholeZlotyRule rule{
        {39, 42, 47, 52, 57, 61, 66, 69, 74, 79, 84, 88, 113},
        {},
        {61, 88},
        u"Uwaga! Zgodnie z ustawą kwoty zaliczek należy wpisywać zaokrąglone do pełnych złotych. Program umożliwia "
        u"wpisanie kwot zaliczek także z groszami (dla przypadku gdy pracodawca źle naliczył kwoty zaliczek !). "
        u"Należy jednak sprawdzić, czy Urząd zaakceptuje złożenie tak wypełnionego zeznania !"_s};
    return rule;
}

// The organisation's name, KRS and contact keep their text; the signatures are blanked.
constexpr int kOppTextFirst = 124;
constexpr int kOppTextLast = 126;
constexpr int kBlankedFirst = 127;
constexpr int kBlankedLast = 128;

}   // namespace

void Pit37EntryProc(int FieldNo, int, TPITFormulCalc* Calc)
{
    // The whole-zloty rule goes first, and a field it has dealt with needs nothing more here.
    if (!Calc || ApplyWholeZlotyRule(Calc, FieldNo, pit37WholeZlotyRule()))
        return;
    if (FieldNo >= kOppTextFirst && FieldNo <= kOppTextLast) {
        QString text;
        Calc->GetText(FieldNo, text);
        // Writing the text back as the result is what keeps it; the signature fields below get a
        // single space instead.
        Calc->SetResultText(text);
    } else if (FieldNo >= kBlankedFirst && FieldNo <= kBlankedLast) {
        Calc->SetResultText(u" "_s);
    }
}

// First stage for a field. The pass for field 0 refreshes the calculation context, and a non-zero
// context makes this stage skip the identification and address rules for the fields that follow,
// so field 0 has to be calculated before them.
void Pit37FieldRulesA(int N, int Focused, TRek&, TPolaFormulPIT37_12* C)
{
    TFields X{C};
    // These fields are shown empty instead of zero when the return is not joint. This stands
    // before the context test, so it applies in every context.
    if ((N == 85 || N == 86 || N == 87 || N == 88 || N == 92) && !X.Joint())
        X.ZeroAsEmpty();
    if (N == 0) {
        C->CalcContext = GetCalcContextFlags(C);
        C->UpdateTabOrder();
    }
    if (C->CalcContext != 0)
        return;
    if ((N >= 1 && N <= 2) || (N >= 22 && N <= 34))
        identificationRules(N, X);
    // Both NIP-3 forms are passed as pairs of presence and alias, so the shared rule can take them
    // into account without knowing this class's flags.
    if (N == 7 || (N >= 9 && N <= 21))
        OfficeAndAddressRule(C, N, {{C->Nip3Present, C->Nip3Alias}, {C->PartnerNip3Present, C->PartnerNip3Alias}},
                             {7, 16, 18});
    Q_UNUSED(Focused);
}

// Second stage, run whatever the first one decided. Identification checks are made for every
// field; the switch then picks the rule for fields tied to attachments, the tax year or the filing
// variant, and the rest pass through.
void Pit37FieldRulesB(int N, int Focused, TRek&, TPolaFormulPIT37_12* C)
{
    TFields X{C};
    IdentificationChecks(C, N, false, false);
    switch (N) {
    case 5: taxYearRule(X); break;
    case 6: filingVariantRule(Focused, X); break;
    case 116:
    case 117:
    case 118:
    case 119: attachmentCountRules(N, Focused, X); break;
    case 120: placementRule(Focused, X); break;
    case 121: otherReturnFormRule(Focused, X); break;
    case 122:
    case 222:
    case 322: otherPersonDataRule(N, X); break;
    default: break;
    }
}

// Runs after the field has been calculated, so it judges the final text. For the other person's
// data, square 2 in field 120 without variant 4 demands an entry.
void Pit37OwnChecks(int N, TPolaFormulPIT37_12* C)
{
    TFields X{C};
    if (N == 122 || N == 222 || N == 322) {
        const QString t = X.T(N);
        if (N == 122 && !t.isEmpty() && !CheckNIP(t))
            X.Msg(0, u"Numer NIP w poz."_s + X.L(122) + u" jest nieprawidłowy."_s);
        if (X.Final() && X.Opt(120, {2}) && !X.Opt(6, {4}) && t.isEmpty())
            X.Msg(0, u"Nie wypełniono poz."_s + X.L(N) + u"."_s);
        // The two complaints about a needless entry exclude each other by variant 4. With variant
        // 1 and square 1 in field 120, text in field 222 raises this one only.
        if (!t.isEmpty() && !X.Opt(120, {2}) && !X.Opt(6, {4}))
            X.Msg(0, u"Niepotrzebnie wypełniono poz."_s + X.L(N) + u" lub nie zaznaczono kwadratu 2 w poz."_s
                         + X.L(120) + u"."_s);
        if (!t.isEmpty() && X.Opt(6, {4}))
            X.Msg(0, u"Niepotrzebnie wypełniono poz."_s + X.L(N)
                         + u" lub błędnie zaznaczono kwadrat \"dla osób samotnie wychowujących dzieci\" w poz."_s
                         + X.L(6) + u"."_s);
    } else {
        SignatureRules(C, N, 127, 128);
    }
}

// Calculates one field; a null or foreign calculation is ignored. The order is fixed: rules that
// propose values, the calculation proper, then the checks, which must see the finished result.
void CalcPIT37(int FieldNo, int FocusedNo, TPITFormulCalc* Calc)
{
    TPolaFormulPIT37_12* C = pit37Of(Calc);
    if (!C)
        return;
    // Starts zeroed for each field and is handed through the stages by reference.
    TRek rek{};
    Pit37FieldRulesA(FieldNo, FocusedNo, rek, C);
    Pit37FieldRulesB(FieldNo, FocusedNo, rek, C);
    const TFields X{C};
    pit37::CalcPit37Field(FieldNo, FocusedNo, rek, X);
    Pit37OwnChecks(FieldNo, C);
    pit37::CheckSpouseColumn(FieldNo, X);
}

// --- Field procedures ------------------------------------------------------------------

namespace {

using Questions::Button;

// Asks the host for the current calculation. Null comes back when no query function was given or
// when the calculation is not a PIT-37 of this class.
TPolaFormulPIT37_12* calcOfQuery(THostQueryProc Query, const THostQueryHandler& Handler)
{
    return Query ? pit37Of(Query(nullptr, u"GPF"_s, Handler).AsCalc()) : nullptr;
}

void recalculateDirectly(TPITFormulCalc* C)
{
    C->Calculate(nullptr, false, false, true, false);
}

void CzyAdres37(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    TPolaFormulPIT37_12* C = calcOfQuery(Query, Handler);
    // The copy comes from the NIP-3 the scan found present, never from one that is missing.
    const auto source = [C] {
        QString alias;
        if (C->Nip3Present)
            alias = C->Nip3Alias;
        // In the spouse role the partner's NIP-3 takes precedence when both are present. If
        // neither is found the alias stays empty and the pair is marked as absent.
        if (C->SpouseRole && C->PartnerNip3Present)
            alias = C->PartnerNip3Alias;
        return TNipForms{{!alias.isEmpty(), alias}};
    };
    // The source is a function, so the flags are read when the copy asks for them and not before.
    // Only a copy reported as done leads to a recalculation.
    if (CopyNipAddress(C, u"podatnika"_s, source, 13, 21, u"Do PIT-37 przepisano adres podatnika z załącznika NIP."_s))
        recalculateDirectly(C);
}

void CzyAdres37M(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    TPolaFormulPIT37_12* C = calcOfQuery(Query, Handler);
    if (CopyNipAddress(
            C, u"małżonka"_s, [C] { return TNipForms{{C->PartnerNip3Present, kNip3Mal}}; }, 26, 34,
            u"Przepisano do PIT-37 adres małżonka z załącznika NIP."_s))
        recalculateDirectly(C);
}

// Supplies the test that tells the form the state of a field procedure. For another class the
// facts stay empty, without a scan. The stored function keeps a plain pointer, so it must not be
// used after the calculation object is gone.
returns::TFieldProcFacts fieldProcFacts(TPITFormulCalc* Calc)
{
    returns::TFieldProcFacts facts;
    TPolaFormulPIT37_12* C = pit37Of(Calc);
    if (!C)
        return facts;
    facts.Scan = [C](const returns::TFieldProcRow& Row, std::uint16_t) -> int {
        // The set is scanned anew before each answer, because the flags below may be out of date
        // once forms were added or removed.
        RescanSetNow(C);
        const QLatin1StringView name(Row.Procedure);
        if (name == QLatin1StringView("CzyAdres37"))
            // The text is looked for in the NIP-3 the procedure copies from (a lone
            // spouse's return copies from "NIP3_MAL").
            return (C->TaxpayerRole && C->Nip3Present && HasNipAddressText(C, C->Nip3Alias))
                    || (C->SpouseRole && C->PartnerNip3Present && HasNipAddressText(C, kNip3Mal))
                ? 1
                : 0;
        return CoupleFieldProcState(C, C->PartnerNip3Present && HasNipAddressText(C, kNip3Mal),
                                    C->PartnerPit36LPresent);
    };
    return facts;
}

}   // namespace

// Connects the functions above with the module definition.
void InstallPIT37_12Module(TReturnModuleDef& Def)
{
    Def.CalcProc = CalcPIT37;
    Def.EntryProc = Pit37EntryProc;
    // Has to list every field Pit37EntryProc reacts to: those of the whole-zloty rule plus 124 to
    // 128. Extending one without the other leaves them out of step.
    Def.EntryFields = WholeZlotyEntryFields(pit37WholeZlotyRule(),
                                            FieldSpan(kOppTextFirst, kOppTextLast) + FieldSpan(kBlankedFirst, kBlankedLast));
    Def.CalcClass = FormulCalcClassOf<TPolaFormulPIT37_12>();
    Def.SetScan = ScanPit37Set;
    Def.FieldProcFacts = fieldProcFacts;
    Def.MakePopupFrame = CreateKosztySPFrame;
    Def.MakePopupFields = [](TFormulData* Doc) { MakeKosztySPFields(Doc, 2); };
    TFormulFieldProcMap& procs = Def.FieldProcs;
    // The key is also compared as text in fieldProcFacts, so renaming it here alone would send the
    // procedure to the general couple test.
    procs[u"CzyAdres37"_s] = CzyAdres37;
    procs[u"CzyAdres37M"_s] = CzyAdres37M;
    AddCoupleFieldProcs(procs, u"PytanieCzyRozlaka_pod"_s, u"PytanieCzyRozlaka_mal"_s);
    // The text breaks off just before the field number, which is added at registration: with "36."
    // it ends in "poz.36.". The taxpayer's fields are 36 and 44, the spouse's 63 and 71.
    const QString costs = u"Ze względu na różne limity kosztów ze stosunku pracy, należy zwrócić uwagę, aby kwotę "
                          u"kosztów wpisać poniżej w odpowiednie podpole poz."_s;
    const QString activity = u"Ze względu na różne limity kosztów z działalności wykon. osobiście, należy zwrócić uwagę, "
                             u"aby kwotę kosztów wpisać poniżej w odpowiednie podpole poz."_s;
    procs[u"InfoKosztySP_pod"_s] = InformationProc(costs + u"36."_s);
    procs[u"InfoKosztySP_mal"_s] = InformationProc(costs + u"63."_s);
    procs[u"InfoKosztyDzialOsob_pod"_s] = InformationProc(activity + u"44."_s);
    procs[u"InfoKosztyDzialOsob_mal"_s] = InformationProc(activity + u"71."_s);
    AddSharedFieldProcs(procs);
}
