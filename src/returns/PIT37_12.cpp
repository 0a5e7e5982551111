#include "returns/PIT37_12.h"

#include <QDate>
#include <QPointer>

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
const QString kPit37M = u"PIT37_12_M"_s;
const QString kPit36 = u"PIT36_12"_s;
const QString kPit36M = u"PIT36_12_M"_s;
const QString kPit28 = u"PIT28_13"_s;
const QString kPit28M = u"PIT28_13_M"_s;
const QString kNip3 = u"NIP3"_s;
const QString kNip3Mal = u"NIP3_MAL"_s;

TPolaFormulPIT37_12* pit37Of(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulPIT37_12*>(Calc);
}

void fullScan(TPolaFormulPIT37_12* C)
{
    C->MainAlias = kPit37;
    C->PartnerMainAlias.clear();
    C->Pit36LAlias = u"PIT36L_4"_s;
    C->PartnerPit36LAlias = u"PIT36L_4_M"_s;
    C->Pit28Alias.clear();
    C->PartnerPit28Alias.clear();
    C->Pit38Alias.clear();
    C->PartnerPit38Alias.clear();
    C->Pit28Present = C->PartnerPit28Present = C->Pit38Present = C->PartnerPit38Present = false;

    const bool taxpayerForm = !IsAlias(C, kPit37M);

    LookUpForm(C, kPit28, C->Pit28Exists, C->Pit28Present);
    if (C->Pit28Present)
        C->Pit28Alias = kPit28;
    LookUpForm(C, kPit28M, C->PartnerPit28Exists, C->PartnerPit28Present);
    if (C->PartnerPit28Present)
        C->PartnerPit28Alias = kPit28M;

    LookUpForm(C, kPit36, C->Pit36Exists, C->Pit36Present);
    if (C->Pit36Present)
        C->MainAlias = kPit36;
    LookUpForm(C, kPit36M, C->PartnerPit36Exists, C->PartnerPit36Present);
    if (C->PartnerPit36Present)
        C->PartnerMainAlias = kPit36M;
    C->PartnerPit36PresentCopy = C->PartnerPit36Present;

    C->Pit36LPresent = C->Present(C->Pit36LAlias);
    C->PartnerPit36LPresent = C->Present(C->PartnerPit36LAlias);

    LookUpForm(C, kPit37, C->Pit37Exists, C->Pit37Present);
    if (C->Pit37Present)
        C->MainAlias = kPit37;
    LookUpForm(C, kPit37M, C->PartnerPit37Exists, C->PartnerPit37Present);
    if (C->PartnerPit37Present)
        C->PartnerMainAlias = kPit37M;
    C->PartnerPit37PresentCopy = C->PartnerPit37Present;

    C->SpouseRole = !taxpayerForm;
    C->TaxpayerRole = taxpayerForm;

    if (C->SpouseRole) {
        C->Pit38Present = C->Present(u"PIT38_4_M"_s);
        C->Pit38Alias = u"PIT38_4_M"_s;
    } else {
        C->Pit38Present = C->Present(u"PIT38_4"_s);
        C->Pit38Alias = u"PIT38_4"_s;
        if (!C->PartnerPit36Present && !C->PartnerPit37Present) {
            C->PartnerPit38Present = C->Present(u"PIT38_4_M"_s);
            C->PartnerPit38Alias = u"PIT38_4_M"_s;
        }
    }

    LookUpForm(C, u"PITD"_s, C->PitDExists, C->PitDPresent);
    LookUpForm(C, u"PIT2K"_s, C->Pit2KExists, C->Pit2KPresent);
    C->PitDAlias = u"PITD"_s;
    C->Pit2KAlias = u"PIT2K"_s;
    const QString otherD = C->SpouseRole ? u"PITD_M"_s : u"PITD_P"_s;
    const QString other2K = C->SpouseRole ? u"PIT2K_M"_s : u"PIT2K_P"_s;
    if (!C->PitDExists) {
        bool& flag = C->SpouseRole ? C->PitDMPresent : C->PitDPPresent;
        LookUpForm(C, otherD, C->PitDExists, flag);
        C->PitDPresent = flag;
        if (flag)
            C->PitDAlias = otherD;
    }
    if (!C->Pit2KExists) {
        bool& flag = C->SpouseRole ? C->Pit2KMPresent : C->Pit2KPPresent;
        LookUpForm(C, other2K, C->Pit2KExists, flag);
        C->Pit2KPresent = flag;
        if (flag)
            C->Pit2KAlias = other2K;
    }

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

    bool swap = false;
    {
        TNoFieldUpdate noUpdate(C->CalcManager());
        if (C->PitDPPresent || C->PitDMPresent) {
            C->TaxpayerRole = true;
            C->SpouseRole = false;
        } else {
            if (C->Pit37Present)
                swap = C->IsOptionSetOf(kPit37, 120, {2});
            else if (C->Pit36Present)
                swap = C->IsOptionSetOf(kPit36, 308, {2});
            else if (C->Pit28Present)
                swap = C->IsOptionSetOf(kPit28, 131, {2});
            if (!swap) {
                if (!C->Pit37Present && !C->Pit36Present && !C->Pit28Present)
                    swap = true;
                else if (C->PartnerPit37Present)
                    swap = C->IsOptionSetOf(kPit37M, 120, {1});
                else if (C->PartnerPit36Present)
                    swap = C->IsOptionSetOf(kPit36M, 308, {1});
                else if (C->PartnerPit28Present)
                    swap = C->IsOptionSetOf(kPit28M, 131, {1});
            }
        }
        if (!C->PartnerPit37Present && !C->PartnerPit36Present && C->IsOptionSet(6, {2, 3}))
            swap = false;
    }
    if (swap) {
        std::swap(C->MainAlias, C->PartnerMainAlias);
        std::swap(C->Pit28Alias, C->PartnerPit28Alias);
        std::swap(C->Pit36Present, C->PartnerPit36Present);
        std::swap(C->Pit37Present, C->PartnerPit37Present);
        std::swap(C->Pit28Present, C->PartnerPit28Present);
        C->SpouseRole = !C->SpouseRole;
    }
    C->TaxpayerRole = !C->SpouseRole;
}

// An attached NIP-3 whose own field 4 marks an identification application.
bool isIdentification(TFields& X, const QString& Alias)
{
    return X.OptOf(Alias, 4, {1});
}

double firstOf2007()
{
    return DateTimeSerial::fromDate(QDate(2007, 1, 1));
}

// A head name of an office name; the name itself when the directory has none.
QString headOf(const QString& Office)
{
    const QString head = TaxOfficeHeadByAccount(AccountByTaxOffice(Office).left(40));
    return head.isEmpty() ? Office : head;
}

QString officeOfHead(const QString& Head)
{
    const QString office = TaxOfficeByAccount(AccountByTaxOfficeHead(Head).left(40));
    return office.isEmpty() ? Head : office;
}

void identificationRules(int N, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    const QString t = N >= 1 && N <= 34 ? X.T(N) : QString();
    // A NIP typed beside an identification application of the same person.
    const auto nipBesideApplication = [&](bool NipPresent, const QString& Alias) {
        if (!X.Final() || t.isEmpty() || !NipPresent || !isIdentification(X, Alias))
            return false;
        X.Msg(0, u"W poz."_s + X.L(N) + u" wpisano numer NIP pomimo zaznaczenia w poz."_s + X.L(4)
                     + u" na NIP-3 \"zgłoszenie identyfikacyjne\"."_s);
        return true;
    };
    if (N == 1) {
        if (nipBesideApplication(C->Nip3Present, C->Nip3Alias))
            return;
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
        const bool required = (X.Opt(6, {2}) && N != 29 && N != 31) || (X.Opt(6, {3}) && N < 26);
        if (t.isEmpty() && X.Final() && required)
            X.Msg(0, u"Nie wypełniono poz."_s + num(N) + u"."_s);
    }
}

void officeAndAddressRules(int N, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    const QString own = X.T(N);
    QString taken = own;
    if (N == 7) {
        QString head = own;
        if (!head.isEmpty())
            head = headOf(head);
        // An attached NIP-3 without an office names none: the typed office stays.
        const auto takeFrom = [&](bool IsPresent, const QString& Alias) {
            if (!IsPresent)
                return;
            const QString theirs = X.TO(Alias, 5);
            if (!theirs.isEmpty() && theirs != head)
                taken = theirs;
        };
        takeFrom(C->Nip3Present, C->Nip3Alias);
        takeFrom(C->PartnerNip3Present, C->PartnerNip3Alias);
        if (!taken.isEmpty() && (C->Nip3Present || C->PartnerNip3Present))
            taken = officeOfHead(taken);
        if (taken != own) {
            const QString head = headOf(taken);
            if (C->Nip3Present)
                C->SetTextOf(C->Nip3Alias, 5, head);
            if (C->PartnerNip3Present)
                C->SetTextOf(C->PartnerNip3Alias, 5, head);
        }
    }
    if (taken != own)
        C->SetResultText(taken);
    if (X.Final() && N != 7 && N != 16 && N != 18 && C->IsFieldEmpty(N))
        X.Msg(0, u"Nie wypełniono poz."_s + num(N) + u"."_s);
}

void taxYearRule(TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    const double own = C->GetDate(5);
    double taken = own;
    if (own == 0)
        C->SetResultDate(firstOf2007());
    // An empty date of the PIT/O proposes nothing.
    if (C->PitOPresent && taken == own) {
        const double theirs = C->GetDateOf(C->PitOAlias, 3);
        if (theirs != 0 && theirs != own)
            taken = theirs;
    }
    if (taken != 0 && taken != own)
        C->SetResultDate(taken);
    else if (taken == 0)
        C->SetResultDate(firstOf2007());
    const int year = X.Year();
    if (year != 0 && year != 2007)
        X.Msg(1, u"W poz."_s + X.L(5) + u" wpisano nieprawiłowy rok. Formularz służy do rozliczenia "_s + num(2007)
                     + u" roku."_s);
}

void filingVariantRule(int Focused, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    const QString noted = X.T(6);
    if (C->SpouseRole || C->PartnerPit37Present || C->PartnerPit36Present || C->Pit36Present) {
        TSwitchSet one;
        one.set(1);
        C->SetResultChecks(one);
    } else if (!X.Marked() && (X.Final() || !X.S({35, 40, 43, 48, 53}).isZero())) {
        X.Msg(1, u"Nie zaznaczono kwadratu w poz."_s + X.L(6) + u"!"_s);
    }
    if (X.T(6) != noted || Focused == 6) {
        C->ClearFieldLinks();
        C->SetupFieldLinks();
    }
}

TSwitchSet options(std::initializer_list<int> Boxes)
{
    TSwitchSet set;
    for (int b : Boxes)
        set.set(std::size_t(b));
    return set;
}

// PIT/D or PIT-2K count of a present attachment.
int placedCount(TFields& X)
{
    if (!X.C->TaxpayerRole)
        return 0;
    return X.Opt(120, {1, 2}) || X.Opt(121, {2, 3}) ? 0 : 1;
}

void attachmentCountRules(int N, int Focused, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    const QString pitOFields = X.L(93) + u"/"_s + X.L(94) + u" i/lub "_s + X.L(106) + u"/"_s + X.L(107) + u"."_s;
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
                             + u", a nie wpisano odliczeń z PIT/O w poz."_s + pitOFields);
            if (!none && count == 0)
                X.Msg(0, u"W poz."_s + X.L(116) + u" nie wpisano "_s
                             + u"liczby składanych załączników PIT/O pomimo podania kwot odliczenia w poz."_s
                             + pitOFields);
        }
    } else if (N == 117) {
        const Currency d = X.S({95, 96, 109});
        if (C->PitDPresent) {
            C->SetResultInteger(placedCount(X));
        } else if (C->PitDExists) {
            C->SetResultInteger(0);
            C->SetText(120, QString());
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
        if (C->Pit2KPresent)
            C->SetResultInteger(placedCount(X));
        else if (C->Pit2KExists)
            C->SetResultInteger(0);
        else if (X.I(118) == 0 && !X.F(95).isZero() && X.I(117) == 1)
            X.Msg(3, u"Jeśli odliczenie wydatków poniesionych na spłatę odsetek od kredytu (pożyczki) wystąpiło "
                     u"pierwszy raz, to do zeznania należy dołączyć informację PIT-2K, a w poz."_s
                         + X.L(118) + u" należy wpisać \"1\"."_s);
        const int count = X.I(118);
        if (count > 0 && X.I(117) == 0)
            X.Msg(0, u"Załączono PIT-2K - należy także dołączyć PIT/D lub odłączyć PIT-2K."_s);
        if (count >= 2)
            X.Msg(0, u"W poz."_s + X.L(118) + u" wpisano "_s + num(count) + u". Można załączyć tylko jeden PIT-2K."_s);
    } else if (N == 119) {
        if (C->Nip3Present || C->PartnerNip3Present) {
            int count = C->Nip3Present ? 1 : 0;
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
        if (X.I(119) >= 3 && X.Joint())
            X.Msg(0, u"W poz."_s + X.L(119) + u" wpisano "_s + num(X.I(119)) + u". Można załączyć tylko dwa NIP-3 w "_s
                         + u"przypadku rozliczenia \"wspólnie z małżonkiem\"."_s);
    }
}

// The couple's other forms and their choice fields, seen from this form's role.
struct TPlacementPeers {
    QString OwnPit28;
    QString OtherReturn;
    int OtherReturnField = 0;
    QString OtherPit28;
};

TPlacementPeers placementPeers(TPolaFormulPIT37_12* C)
{
    TPlacementPeers p;
    if (C->TaxpayerRole) {
        if (C->Pit28Present)
            p.OwnPit28 = C->Pit28Alias;
        if (C->PartnerPit36Present || C->PartnerPit37Present) {
            p.OtherReturn = C->PartnerMainAlias;
            p.OtherReturnField = C->PartnerPit36Present ? 308 : 120;
        }
        if (C->PartnerPit28Present)
            p.OtherPit28 = C->PartnerPit28Alias;
    } else {
        if (C->PartnerPit28Present)
            p.OwnPit28 = C->PartnerPit28Alias;
        if (C->Pit36Present || C->Pit37Present) {
            p.OtherReturn = C->MainAlias;
            p.OtherReturnField = C->Pit36Present ? 308 : 120;
        }
        if (C->Pit28Present)
            p.OtherPit28 = C->Pit28Alias;
    }
    return p;
}

void placementRule(int Focused, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    const QString marker = C->PitDPresent ? u"2"_s : u"1"_s;
    const bool changed = Focused == 120 || Focused == 117 || X.T(702) != marker;
    C->SetText(702, marker);
    if (changed) {
        if (X.I(117) > 0 || C->PitDPresent) {
            const TPlacementPeers p = placementPeers(C);
            QString own, other, otherPit28;
            if (X.Opt(120, {1})) {
                other = otherPit28 = u"001"_s;
            } else if (X.Opt(120, {2})) {
                own = u"001"_s;
                otherPit28 = p.OtherReturn.isEmpty() ? QString() : u"01"_s;
            } else {
                own = u"01"_s;
                other = otherPit28 = u"001"_s;
            }
            if (!p.OwnPit28.isEmpty())
                C->SetTextOf(p.OwnPit28, 131, own);
            if (!p.OtherReturn.isEmpty())
                C->SetTextOf(p.OtherReturn, p.OtherReturnField, other);
            if (!p.OtherPit28.isEmpty())
                C->SetTextOf(p.OtherPit28, 131, otherPit28);
        }
        const QList<int> pit36Fields{309, 298, 299}, pit37Fields{121, 117, 118}, pit28Fields{132, 125, 126};
        if (C->SpouseRole && C->Pit36Present)
            C->RecalcFieldsOf(C->MainAlias, pit36Fields, true, true);
        if (C->SpouseRole && C->Pit37Present)
            C->RecalcFieldsOf(C->MainAlias, pit37Fields, true, true);
        if (C->Pit28Present)
            C->RecalcFieldsOf(C->Pit28Alias, pit28Fields, true, true);
        if (C->TaxpayerRole && C->PartnerPit36Present)
            C->RecalcFieldsOf(C->PartnerMainAlias, pit36Fields, true, true);
        if (C->TaxpayerRole && C->PartnerPit37Present)
            C->RecalcFieldsOf(C->PartnerMainAlias, pit37Fields, true, true);
        if (C->PartnerPit28Present)
            C->RecalcFieldsOf(C->PartnerPit28Alias, pit28Fields, true, true);
    }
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
        if (X.Opt(121, {1, 2, 3}))
            X.Msg(0, u"Niepotrzebnie zaznaczono kwadrat w poz."_s + X.L(121) + u"."_s);
        C->SetResultChecks({});
    }
    if (X.Final()
        && ((X.Opt(6, {1, 2, 3}) && X.Opt(120, {1, 2})) || (X.Opt(6, {4}) && X.Opt(120, {1}) && X.I(117) == 0))
        && !X.Opt(121, {1, 2, 3}))
        X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(121) + u"."_s);

    if (C->PitDPresent) {
        const bool t = C->TaxpayerRole;
        if (X.Opt(120, {1})) {
            if (t ? C->Pit28Present : C->PartnerPit28Present)
                C->SetResultChecks(options({1}));
            else if (t ? C->Pit28Exists : C->PartnerPit28Exists)
                C->SetResultChecks({});
        } else if (X.Opt(120, {2})) {
            const QString other = t ? C->PartnerMainAlias : C->MainAlias;
            const bool p37 = t ? C->PartnerPit37Present : C->Pit37Present;
            const bool p36 = t ? C->PartnerPit36Present : C->Pit36Present;
            const bool p28 = t ? C->PartnerPit28Present : C->Pit28Present;
            const bool anyExists = t ? (C->PartnerPit28Exists || C->PartnerPit36Exists || C->PartnerPit37Exists)
                                     : (C->Pit28Exists || C->Pit36Exists || C->Pit37Exists);
            if (p37 && !X.OptOf(other, 120, {1, 2}))
                C->SetResultChecks(options({3}));
            else if (p36 && !X.OptOf(other, 308, {1, 2}))
                C->SetResultChecks(options({2}));
            else if (p28)
                C->SetResultChecks(options({1}));
            else if (anyExists || Focused == 120)
                C->SetResultChecks({});
        } else if (X.I(117) == 0 || Focused == 120) {
            C->SetResultChecks({});
        }
    } else if (C->PitDExists) {
        C->SetResultChecks({});
    }
}

void otherPersonDataRule(int N, TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    if (!X.Opt(120, {2})) {
        C->SetResultText(QString());
    } else {
        QString text;
        bool found = false;
        const auto joined = [&](const QString& Alias, int A, int B) {
            return X.TO(Alias, A) + u" "_s + X.TO(Alias, B);
        };
        if (C->Pit28Present) {
            found = true;
            text = N == 122 ? X.TO(C->Pit28Alias, 1) : N == 222 ? joined(C->Pit28Alias, 7, 8) : X.TO(C->Pit28Alias, 5);
        }
        if (C->Pit36Present || C->Pit37Present) {
            found = true;
            const QString& m = C->MainAlias;
            const bool alone = X.OptOf(m, 6, {1}) || !X.OptOf(m, 6, {1, 2, 3, 4});
            if (N == 122)
                text = X.TO(m, alone ? 1 : 2);
            else if (N == 222)
                text = alone ? joined(m, 9, 10) : joined(m, 22, 23);
            else
                text = X.TO(m, 7);
        }
        if (found)
            C->SetResultText(text);
    }
    if (X.Final() && X.T(122).isEmpty() && X.T(222).isEmpty() && X.T(322).isEmpty() && X.Opt(120, {2})
        && X.I(117) == 0 && X.Opt(6, {1}))
        X.Msg(0, u"Nie wypełniono poz."_s + X.L(N) + u"."_s);
}

}   // namespace

bool TPolaFormulPIT37_12::Present(const QString& Alias)
{
    return IsPresent(Alias);
}

void ScanPit37Set(TPITFormulCalc* Calc)
{
    TPolaFormulPIT37_12* C = pit37Of(Calc);
    if (!C)
        return;
    bool skip = C->CalcManager() && C->CalcManager()->Nesting() > 0;
    for (const auto& [alias, field] : {std::pair{kPit36, 308}, std::pair{kPit36M, 308}, std::pair{kPit37, 120},
                                       std::pair{kPit37M, 120}, std::pair{kPit28, 131}, std::pair{kPit28M, 131}})
        skip = skip || EditedFieldIs(C, alias, field);
    C->SetSkipLinkedValues(skip);
    if (!C->RescanSet)
        return;
    fullScan(C);
}

void FormatPit37PitOAlias(QString& Alias)
{
    FormatSymbolNumber(u"PITO_Z%n"_s, 1, Alias);
}

void FormatPit37PartnerPitOAlias(QString& Alias)
{
    FormatSymbolNumber(u"PITO_M_Z%n"_s, 1, Alias);
}

Currency Pit37CostLimitCurrency(int Kind, int Year)
{
    return GetEmploymentCostLimit(Kind, Year);
}

void Pit37EntryProc(int FieldNo, int, TPITFormulCalc* Calc)
{
    static const TWholeZlotyRule rule{
        {39, 42, 47, 52, 57, 61, 66, 69, 74, 79, 84, 88, 113},
        {},
        {61, 88},
        u"Uwaga! Zgodnie z ustawą kwoty zaliczek należy wpisywać zaokrąglone do pełnych złotych. Program umożliwia "
        u"wpisanie kwot zaliczek także z groszami (dla przypadku gdy pracodawca źle naliczył kwoty zaliczek !). "
        u"Należy jednak sprawdzić, czy Urząd zaakceptuje złożenie tak wypełnionego zeznania !"_s};
    if (!Calc || ApplyWholeZlotyRule(Calc, FieldNo, rule))
        return;
    if (FieldNo >= 124 && FieldNo <= 126) {
        QString text;
        Calc->GetText(FieldNo, text);
        Calc->SetResultText(text);
    } else if (FieldNo == 127 || FieldNo == 128) {
        Calc->SetResultText(u" "_s);
    }
}

void Pit37FieldRulesA(int N, int Focused, TRek&, TPolaFormulPIT37_12* C)
{
    TFields X{C};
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
    if (N == 7 || (N >= 9 && N <= 21))
        officeAndAddressRules(N, X);
    Q_UNUSED(Focused);
}

void Pit37FieldRulesB(int N, int Focused, TRek&, TPolaFormulPIT37_12* C)
{
    TFields X{C};
    switch (N) {
    case 1:
    case 2: {
        const QString nip = X.T(N);
        if (!nip.isEmpty() && !CheckNIP(nip))
            X.Msg(0, u"Numer NIP w poz."_s + X.L(N) + u" jest nieprawidłowy."_s);
        if (N == 2 && !nip.isEmpty() && nip == X.T(1))
            X.Msg(0, u"NIP małżonka jest taki sam jak NIP podatnika. Należy poprawić NIP podatnika lub małżonka."_s);
        break;
    }
    case 5: taxYearRule(X); break;
    case 6: filingVariantRule(Focused, X); break;
    case 7:
        if (X.Final() && C->IsFieldEmpty(7))
            X.Msg(0, u"W poz."_s + X.L(7) + u" nie wpisano nazwy urzędu."_s);
        break;
    case 8:
        if (X.Final() && !X.Opt(8, {1, 2}))
            X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(8) + u"."_s);
        break;
    case 12: C->CheckPesel(12, 11, false, u"podatnika"_s); break;
    case 23: {
        const QString surname = X.T(23), name = X.T(22);
        if (!surname.isEmpty() && surname.compare(X.T(10), Qt::CaseInsensitive) == 0 && !name.isEmpty()
            && name.compare(X.T(9), Qt::CaseInsensitive) == 0)
            X.Msg(0, u"Nazwisko i imię małżonka są takie same jak podatnika. Należy poprawić dane podatnika lub "
                     u"małżonka."_s);
        break;
    }
    case 25: C->CheckPesel(25, 24, false, u"małżonka"_s); break;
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

void Pit37OwnChecks(int N, TPolaFormulPIT37_12* C)
{
    TFields X{C};
    if (N == 122 || N == 222 || N == 322) {
        const QString t = X.T(N);
        if (N == 122 && !t.isEmpty() && !CheckNIP(t))
            X.Msg(0, u"Numer NIP w poz."_s + X.L(122) + u" jest nieprawidłowy."_s);
        if (X.Final() && X.Opt(120, {2}) && !X.Opt(6, {4}) && t.isEmpty())
            X.Msg(0, u"Nie wypełniono poz."_s + X.L(N) + u"."_s);
        if (!t.isEmpty() && !X.Opt(120, {2}) && !X.Opt(6, {4}))
            X.Msg(0, u"Niepotrzebnie wypełniono poz."_s + X.L(N) + u" lub nie zaznaczono kwadratu 2 w poz."_s
                         + X.L(120) + u"."_s);
        if (!t.isEmpty() && X.Opt(6, {4}))
            X.Msg(0, u"Niepotrzebnie wypełniono poz."_s + X.L(N)
                         + u" lub błędnie zaznaczono kwadrat \"dla osób samotnie wychowujących dzieci\" w poz."_s
                         + X.L(6) + u"."_s);
    } else if (N == 127) {
        if (!X.T(127).isEmpty())
            X.Msg(1, u"W poz."_s + X.L(127) + u" podatnik powinien złożyć swój podpis!"_s);
    } else if (N == 128) {
        if (!X.T(128).isEmpty() && X.Opt(6, {2}))
            X.Msg(1, u"W poz."_s + X.L(128) + u" małżonek powinien złożyć swój podpis!"_s);
        else if (!X.T(128).isEmpty() && X.Opt(6, {1, 3, 4}))
            X.Msg(1, u"Nie należy wypełniać poz."_s + X.L(128) + u"."_s);
    }
}

void CalcPIT37(int FieldNo, int FocusedNo, TPITFormulCalc* Calc)
{
    TPolaFormulPIT37_12* C = pit37Of(Calc);
    if (!C)
        return;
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

TPolaFormulPIT37_12* calcOfQuery(THostQueryProc Query, const THostQueryHandler& Handler)
{
    return Query ? pit37Of(Query(nullptr, u"GPF"_s, Handler).AsCalc()) : nullptr;
}

void recalculateDirectly(TPITFormulCalc* C)
{
    C->Calculate(nullptr, false, false, true, false);
}

QString labelOf(TPITFormulCalc* C, int N)
{
    QString text = QString::number(N);
    if (C)
        C->GetFieldLabel(N, text);
    return text;
}

void copyFields(TPITFormulCalc* C, const QString& From, int FirstFrom, int First, int Last)
{
    for (int n = First; n <= Last; ++n) {
        QString text;
        if (From.isEmpty())
            C->GetText(FirstFrom + n - First, text);
        else
            C->GetTextOf(From, FirstFrom + n - First, text);
        C->SetText(n, text);
    }
}

bool hasAddressText(TPITFormulCalc* C, const QString& Alias)
{
    QString text;
    C->ConcatTextsOf(Alias, FieldSpan(28, 36), text);
    return !text.isEmpty();
}

const QString kAddressQuestion =
    u"Czy adres zamieszkania %1 31 grudnia był taki jak obecny adres zamieszkania wpisany w załączonej informacji NIP?"_s;

bool askAddress(const QString& Whose)
{
    return Questions::ask(kAddressQuestion.arg(Whose), u"Pytanie o adres"_s, Button::Yes | Button::No | Button::Cancel,
                          Button::Cancel, Questions::Kind::Question)
        == Button::Yes;
}

void CzyAdres37(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    TPolaFormulPIT37_12* C = calcOfQuery(Query, Handler);
    if (!C)
        return;
    RescanSetNow(C);
    if (!askAddress(u"podatnika"_s))
        return;
    // The copy comes from the NIP-3 the scan found present, never from one that is missing.
    QString source;
    if (C->Nip3Present)
        source = C->Nip3Alias;
    if (C->SpouseRole && C->PartnerNip3Present)
        source = C->PartnerNip3Alias;
    if (!source.isEmpty())
        copyFields(C, source, 28, 13, 21);
    Questions::message(u"Do PIT-37 przepisano adres podatnika z załącznika NIP."_s, u"Adres"_s);
    recalculateDirectly(C);
}

void CzyAdres37M(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    TPolaFormulPIT37_12* C = calcOfQuery(Query, Handler);
    if (!C)
        return;
    RescanSetNow(C);
    if (!askAddress(u"małżonka"_s))
        return;
    if (C->PartnerNip3Present)
        copyFields(C, kNip3Mal, 28, 26, 34);
    Questions::message(u"Przepisano do PIT-37 adres małżonka z załącznika NIP."_s, u"Adres"_s);
    recalculateDirectly(C);
}

void CzyAdresMalzonka(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    TPITFormulCalc* C = Query ? Query(nullptr, u"GPF"_s, Handler).AsCalc() : nullptr;
    if (!C)
        return;
    RescanSetNow(C);
    if (Questions::ask(u"Czy przepisać dane adresowe podatnika do danych adresowych małżonka  ?"_s,
                       u"Pytanie o adres małżonka"_s, Button::Yes | Button::No, Button::Yes, Questions::Kind::Question)
        == Button::Yes)
        copyFields(C, QString(), 13, 26, 34);
}

// Asked on the commuting cost rows: a separation allowance rules out the higher limit.
void askSeparationAllowance(THostQueryProc Query, int FieldNo, const THostQueryHandler& Handler, bool Spouse)
{
    TPolaFormulPIT37_12* C = calcOfQuery(Query, Handler);
    const QString question = Spouse ? u"Czy małżonek otrzymywał dodatek za rozłąkę?"_s
                                    : u"Czy podatnik otrzymywał dodatek za rozłąkę?"_s;
    if (Questions::ask(question, u"Pytanie do kosztów ze stosunku pracy"_s, Button::Yes | Button::No, Button::Yes,
                       Questions::Kind::Question)
        == Button::Yes) {
        const bool filled = C && C->GetAmount(FieldNo) != 0;
        Questions::message(u"Ponieważ otrzymano kwotę dodatku za rozłąkę, nie można podwyższać limitu kosztów z tytułu "
                           u"dojazdów.\n"_s
                               + (filled ? u"Kwotę kosztów należy przenieść do poz."_s
                                         : u"Kwotę kosztów można wpisać w poz."_s)
                               + labelOf(C, FieldNo - 2) + u"."_s,
                           u"Uwaga!"_s);
    } else {
        Questions::message(u"Ponieważ nie otrzymano dodatku za rozłąkę, w poz."_s + labelOf(C, FieldNo)
                               + u" można wpisać kwotę kosztów."_s,
                           u"Informacja"_s);
    }
}

TFormulFieldProc information(const QString& Text)
{
    return [Text](THostQueryProc, void*, int, const THostQueryHandler&, int) {
        Questions::message(Text, u"UWAGA!"_s);
    };
}

returns::TFieldProcFacts fieldProcFacts(TPITFormulCalc* Calc)
{
    returns::TFieldProcFacts facts;
    TPolaFormulPIT37_12* C = pit37Of(Calc);
    if (!C)
        return facts;
    facts.Scan = [C](const returns::TFieldProcRow& Row, std::uint16_t) -> int {
        RescanSetNow(C);
        const QLatin1StringView name(Row.Procedure);
        if (name == QLatin1StringView("CzyAdres37"))
            // The text is looked for in the NIP-3 the procedure copies from (a lone
            // spouse's return copies from "NIP3_MAL").
            return (C->TaxpayerRole && C->Nip3Present && hasAddressText(C, C->Nip3Alias))
                    || (C->SpouseRole && C->PartnerNip3Present && hasAddressText(C, kNip3Mal))
                ? 1
                : 0;
        if (C->PartnerNip3Present && C->TaxpayerRole && hasAddressText(C, kNip3Mal) && !C->PartnerPit36Present
            && !C->PartnerPit37Present && !C->PartnerPit36LPresent)
            return 1;
        return C->IsOptionSet(6, {2, 3}) ? 2 : 0;
    };
    return facts;
}

}   // namespace

void InstallPIT37_12Module(TReturnModuleDef& Def)
{
    Def.CalcProc = CalcPIT37;
    Def.EntryProc = Pit37EntryProc;
    Def.CalcClass = FormulCalcClassOf<TPolaFormulPIT37_12>();
    Def.SetScan = ScanPit37Set;
    Def.FieldProcFacts = fieldProcFacts;
    Def.MakePopupFrame = CreateKosztySPFrame;
    TFormulFieldProcMap& procs = Def.FieldProcs;
    procs[u"CzyAdres37"_s] = CzyAdres37;
    procs[u"CzyAdres37M"_s] = CzyAdres37M;
    procs[u"CzyAdresMalzonka"_s] = CzyAdresMalzonka;
    procs[u"PytanieCzyRozlaka_pod"_s] = [](THostQueryProc Q, void*, int N, const THostQueryHandler& H, int) {
        askSeparationAllowance(Q, N, H, false);
    };
    procs[u"PytanieCzyRozlaka_mal"_s] = [](THostQueryProc Q, void*, int N, const THostQueryHandler& H, int) {
        askSeparationAllowance(Q, N, H, true);
    };
    const QString costs = u"Ze względu na różne limity kosztów ze stosunku pracy, należy zwrócić uwagę, aby kwotę "
                          u"kosztów wpisać poniżej w odpowiednie podpole poz."_s;
    const QString activity = u"Ze względu na różne limity kosztów z działalności wykon. osobiście, należy zwrócić uwagę, "
                             u"aby kwotę kosztów wpisać poniżej w odpowiednie podpole poz."_s;
    procs[u"InfoKosztySP_pod"_s] = information(costs + u"36."_s);
    procs[u"InfoKosztySP_mal"_s] = information(costs + u"63."_s);
    procs[u"InfoKosztyDzialOsob_pod"_s] = information(activity + u"44."_s);
    procs[u"InfoKosztyDzialOsob_mal"_s] = information(activity + u"71."_s);
    AddSharedFieldProcs(procs);
}
