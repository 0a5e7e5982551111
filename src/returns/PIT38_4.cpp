/*
 * Ties the PIT-38 to the form engine through a set of procedures installed in the module
 * definition. A scan of the set first notes on the calculation object which returns and
 * attachments are present; the checks and the arithmetic then read those notes for one field at a
 * time, so the scan has to come first. Foreign amounts carried from the PIT/ZG flow into the
 * revenue and costs, then into the income, the tax with its foreign credit, and the final
 * settlement. A separate field procedure, started by the person, copies the address from the
 * NIP-3.
 */
#include "returns/PIT38_4.h"

#include <QDate>

#include <algorithm>
#include <memory>

#include "formengine/UFormulCalcManager.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UUrzedySkarbowe.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Questions.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPit38 = u"PIT38_4"_s;
const QString kNip3 = u"NIP3"_s;
const QString kNip3Mal = u"NIP3_MAL"_s;
// The largest number a PIT/ZG copy of the return may carry.
constexpr int kPitZGMax = 10;

// Amounts closer than a thousandth of a zloty count as equal.
constexpr Currency kTol = Currency::fromRaw(10);

// Gives null for a calculation of another class as well as for a null pointer, so the callers test
// the result before using it.
TPolaFormulPIT38_4* pit38Of(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulPIT38_4*>(Calc);
}

// Being in the set is not enough: the form must also pass the option test on its field 0. The same
// test separates present PIT/ZG attachments from those that merely exist.
bool present(TPITFormulCalc* C, const QString& Alias)
{
    return FormExists(C, Alias) && C->IsOptionSetOf(Alias, 0, {});
}

QString numbered(const QString& Template, int N)
{
    QString alias;
    FormatSymbolNumber(Template, N, alias);
    return alias;
}

QString num(int N) { return QString::number(N); }

// A thin view that holds nothing but a borrowed pointer, made anew for each calculated field. Its
// methods are const, yet they write results and messages to the object behind it.
struct TRek {
    TPolaFormulPIT38_4* C;

    Currency F(int N) const { return Currency::fromLongDouble(C->GetAmount(N)); }
    Currency S(std::initializer_list<int> Ns) const { return C->SumAmounts(QList<int>(Ns)); }
    QString T(int N) const
    {
        QString t;
        C->GetText(N, t);
        return t;
    }
    QString TO(const QString& Alias, int N) const
    {
        QString t;
        C->GetTextOf(Alias, N, t);
        return t;
    }
    QString L(int N) const
    {
        // The number is put in first, so it serves as the label if the lookup leaves the text
        // unchanged.
        QString t = num(N);
        C->GetFieldLabel(N, t);
        return t;
    }
    bool Final() const { return C->FinalCheck(); }
    void Msg(int Severity, const QString& Text) const { C->AddMessage(Severity, Text); }
    void Write(Currency V) const { C->SetResultAmount(V.toLongDouble(), false); }
    void WriteBlankZero(Currency V) const { C->SetResultAmount(V.toLongDouble(), true); }
    Currency Positive(Currency V) const { return V < Currency() ? Currency() : V; }
};

void fullScan(TPolaFormulPIT38_4* C)
{
    // The alias decides the role, and the spouse role is simply its negation. That is why at most
    // one of the two NIP-3 blocks below can set the offer and the alias.
    C->IsTaxpayerForm = IsAlias(C, kPit38);
    C->IsSpouseForm = !C->IsTaxpayerForm;
    C->Pit36LPresent = present(C, u"PIT36L_4"_s);
    C->PartnerPit36LPresent = present(C, u"PIT36L_4_M"_s);
    C->Pit37Present = present(C, u"PIT37_12"_s);
    C->PartnerPit37Present = present(C, u"PIT37_12_M"_s);
    C->Pit36Present = present(C, u"PIT36_12"_s);
    C->PartnerPit36Present = present(C, u"PIT36_12_M"_s);

    // Cleared before the lookups because the object may be scanned again: an offer from an earlier
    // scan must not outlive the NIP-3 it came from.
    C->AddressOffer = false;
    C->Nip3Alias.clear();
    LookUpSubForm(C, kNip3, C->Nip3Exists, C->Nip3Present);
    if (C->Nip3Present && C->IsTaxpayerForm) {
        C->AddressOffer = true;
        C->Nip3Alias = kNip3;
    }
    LookUpSubForm(C, kNip3Mal, C->PartnerNip3Exists, C->PartnerNip3Present);
    if (C->PartnerNip3Present && C->IsSpouseForm) {
        C->AddressOffer = true;
        C->Nip3Alias = kNip3Mal;
    }

    C->PitZGTemplate = C->IsTaxpayerForm ? u"PITZG38_Z%n"_s : u"PITZG38_M_Z%n"_s;
    C->PitZGExists = false;
    C->PitZGNumbers.clear();
    // Every number is looked at: PITZG38_Z1 and PITZG38_Z3 without a Z2 are two attachments.
    for (int n = 1; n <= kPitZGMax; ++n) {
        const QString alias = numbered(C->PitZGTemplate, n);
        if (!HasSubForm(C, alias))
            continue;
        // Noted before the option test, so an attachment that exists but is not present still
        // counts as existing; later rules then write zero instead of leaving a typed amount.
        C->PitZGExists = true;
        if (C->IsOptionSetOf(alias, 0, {}))
            C->PitZGNumbers << n;
    }
    // Taken from the list and not from the highest number: with 1 and 3 present the count is 2.
    C->PitZGCount = int(C->PitZGNumbers.size());
    C->PitZGPresent = C->PitZGCount > 0;
}

// The sum of field N over the present PIT/ZG attachments.
Currency sumPitZG38(TPolaFormulPIT38_4* C, int N)
{
    Currency sum;
    // Goes through the numbers found by the scan, so gaps in the numbering do no harm; an empty
    // list gives zero.
    for (int n : C->PitZGNumbers)
        sum += Currency::fromLongDouble(C->GetAmountOf(numbered(C->PitZGTemplate, n), N));
    return sum;
}

// Covers a typed amount that the attachments do not confirm: they add up to nothing while the
// field holds something. The caller writes the zero afterwards.
void warnTransferPitZG38(const TRek& X, int N, const QString& Kind, Currency Amount)
{
    if (AbsOf(Amount) < kTol && AbsOf(X.F(N)) > kTol) {
        X.Msg(1, u"Do poz."_s + X.L(N) + u" zostanie przeniesiona kwota "_s + Kind + u" z załącznika(-ów) PIT/ZG. "_s
                     + u"Proszę wpisać kwotę "_s + Kind + u" w załączniku(-ach) PIT/ZG."_s);
        X.C->SetSuppressMismatch(true);
    }
}

QString officeOfHead(const QString& Head)
{
    // Goes through the directory in two steps, from the head to the account and from the account
    // to the office, with the account cut to 40 characters.
    const QString office = TaxOfficeByAccount(AccountByTaxOfficeHead(Head).left(40));
    // A directory without the head's account leaves the name as the NIP-3 gives it.
    return office.isEmpty() ? Head : office;
}

void officeRule(const TRek& X)
{
    TPolaFormulPIT38_4* C = X.C;
    const QString own = X.T(5);
    QString taken = own;
    if (C->AddressOffer) {
        const QString theirs = X.TO(C->Nip3Alias, 5);
        if (!theirs.isEmpty() && theirs != own) {
            const QString office = officeOfHead(theirs);
            // Compared again after the translation: the head's name may lead to the very office
            // already entered, and then nothing is changed.
            if (!office.isEmpty() && office != own)
                taken = office;
        }
    }
    if (taken != own)
        C->SetResultText(taken);
}

void taxYearRule(const TRek& X)
{
    TPolaFormulPIT38_4* C = X.C;
    const double own = C->GetDate(4);
    // A date of zero means that the field is empty. This first result may be replaced below by the
    // date of an attachment.
    if (own == 0)
        C->SetResultDate(FirstOf2007());
    double taken = own;
    if (C->PitZGPresent)
        for (int n : C->PitZGNumbers) {
            // Stops after the first attachment whose date differs, so the lowest such number wins
            // over later ones.
            if (taken != own)
                break;
            const double theirs = C->GetDateOf(numbered(C->PitZGTemplate, n), 2);
            if (theirs != own)
                taken = theirs;
        }
    // taken is zero when the field is empty and no attachment gave another date, and also when the
    // first differing attachment has no date itself; both end in 2007.
    if (taken == 0)
        C->SetResultDate(FirstOf2007());
    else if (taken != own)
        C->SetResultDate(taken);
    const int year = C->GetDatePart(4, 1);
    if (year != 0 && year != 2007)
        X.Msg(1, u"W poz."_s + X.L(4) + u" wpisano nieprawidłowy rok. Formularz służy do rozliczenia "_s + num(2007)
                     + u" roku."_s);
    else if (year == 0)
        X.Msg(0, u"Brak roku w poz."_s + num(4) + u"."_s);
}

// The statute's rate for the year, in percent.
constexpr int kStatuteRate = 19;

// Whether the rate as typed, its sign included, is outside 0 to 100%, whatever the
// calculation reads there.
bool rateOutOfRange(const TRek& X)
{
    int code = 0;
    // Reads the typed text because its sign has to count. When the text does not parse, the amount
    // the form holds is judged instead. Both 0 and 100 are accepted.
    const Currency typed = X.C->ParseAmountText(X.T(30), code);
    const Currency rate = code == 0 ? typed : X.F(30);
    return rate < Currency() || rate > Currency::fromInteger(100);
}

// The rate the tax is worked out at: one outside 0 to 100% is none.
Currency rateOf(const TRek& X)
{
    // Matches the message in rateRule: a typed -19 gives a rate of zero and thus a tax of zero,
    // not a negative tax.
    return rateOutOfRange(X) ? Currency() : X.F(30);
}

void rateRule(const TRek& X)
{
    // A rate the person typed is there: it is its value that is wrong, not that it is missing.
    if (rateOutOfRange(X)) {
        X.C->AddMessage(0, u"Stawka podatku w poz."_s + num(30) + u" musi wynosić od 0 do 100%. "_s
                               + u"Podatek obliczono bez stawki."_s);
        return;
    }
    // A missing rate matters just when there is a base in 29 to apply it to.
    if (X.Final() && X.F(30) < kTol && !X.F(29).isZero())
        X.Msg(0, u"Nie podano stawki podatku w poz."_s + num(30) + u"."_s);
    // A rate within the range but other than the statute's is pointed out, yet field 31 still
    // calculates with it.
    if (!X.T(30).isEmpty() && X.F(30) != Currency::fromInteger(kStatuteRate))
        X.C->AddMessage(1, u"W poz."_s + num(30) + u" wpisano stawkę podatku inną niż "_s + num(kStatuteRate)
                               + u"%. Podatek od tych dochodów za 2007 rok wynosi "_s + num(kStatuteRate) + u"%."_s);
}

bool identificationApplication(const TRek& X)
{
    // The offer is tested first because the alias is empty without it.
    return X.C->AddressOffer && X.C->IsOptionSetOf(X.C->Nip3Alias, 4, {1});
}

void checkRules(int N, const TRek& X)
{
    TPolaFormulPIT38_4* C = X.C;
    switch (N) {
    case 1: {
        const QString nip = X.T(1);
        if (!nip.isEmpty() && !CheckNIP(nip))
            X.Msg(0, u"W poz."_s + X.L(1) + u" wpisano błędny numer NIP."_s);
        if (!nip.isEmpty() && identificationApplication(X))
            X.Msg(0, u"W poz."_s + X.L(1) + u" wpisano numer NIP pomimo zaznaczenia w poz."_s + X.L(4)
                         + u" na NIP-3 \"zgłoszenie identyfikacyjne\"."_s);
        // A person who applies for identification on the NIP-3 has no number yet, so its absence
        // is accepted in that case.
        if (nip.isEmpty() && X.Final() && !identificationApplication(X))
            X.Msg(0, u"W poz."_s + X.L(1) + u" nie wpisano numeru NIP."_s);
        break;
    }
    case 4: taxYearRule(X); break;
    case 5:
    case 7:
    case 8:
    case 9:
    case 15:
    case 17:
    case 18:
        if (X.Final() && X.T(N).isEmpty())
            X.Msg(0, u"Nie wypełniono poz."_s + num(N) + u"."_s);
        break;
    case 6:
        if (X.Final() && !C->IsOptionSet(6, {1, 2}))
            X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + num(6) + u"."_s);
        break;
    case 10: C->CheckPesel(10, 9, true, QString()); break;
    case 28:
        // Just a warning: field 29 stops at zero by itself when the earlier loss is larger than
        // the income.
        if (X.F(28) - X.F(26) > kTol)
            X.Msg(1, u"Kwota straty z lat ubiegłych z poz."_s + num(28) + u" przekracza dochód z poz."_s + X.L(26)
                         + u"."_s);
        break;
    case 30: rateRule(X); break;
    case 39:
        if (X.F(39) - X.F(38) > kTol)
            X.Msg(1, u"Kwota z poz."_s + X.L(39) + u" nie może przekraczać kwoty z poz."_s + X.L(38) + u"."_s);
        break;
    case 42:
        if (X.Final() && X.F(42) > kTol && X.F(41) > kTol)
            X.Msg(0, u"Wpisano jednocześnie w poz."_s + num(41) + u" oraz poz."_s + num(42) + u" kwoty większe od 0."_s);
        break;
    case 57:
        if (C->AddressOffer) {
            // One NIP-3 must not be counted on two returns. A taxpayer who also has a PIT-36,
            // PIT-37 or PIT-36L gets 0 here, otherwise 1; the spouse's form follows the same rule
            // with the partner's returns.
            int count = 0;
            if (C->IsTaxpayerForm && (C->Pit36Present || C->Pit37Present || C->Pit36LPresent))
                count = 0;   // the NIP-3 is counted on that return
            else if (!C->IsSpouseForm
                     || !(C->PartnerPit36Present || C->PartnerPit37Present || C->PartnerPit36LPresent))
                count = 1;
            C->SetResultInteger(count);
        } else if (C->Nip3Exists) {
            C->SetResultInteger(0);
        } else if (C->GetInteger(57) >= 2) {
            X.Msg(0, u"W poz."_s + X.L(57) + u" wpisano "_s + num(C->GetInteger(57))
                         + u". Można załączyć tylko jeden NIP-3."_s);
        }
        break;
    case 58:
        // With present attachments the count comes from the scan, and with attachments that merely
        // exist it is 0. Without them the typed count stays and is checked against the foreign
        // amounts.
        if (C->PitZGPresent) {
            C->SetResultInteger(C->PitZGCount);
        } else if (C->PitZGExists) {
            C->SetResultInteger(0);
        } else {
            const int count = C->GetInteger(58);
            if (!X.S({323, 32}).isZero() && count == 0)
                X.Msg(0, u"W poz."_s + X.L(58) + u" nie wpisano ilości załączników PIT/ZG."_s);
            if (X.Final() && count > 0 && X.T(332).isEmpty())
                X.Msg(0, u"W poz."_s + X.L(58) + u" wpisano "_s + num(count) + u" chociaż w poz."_s + X.L(332)
                             + u" nie podano kwoty podatku zapłaconego za granicą."_s);
        }
        break;
    case 63:
        // Pit38EntryProc puts a space into this field, which is enough to make the text non-empty
        // and bring up the reminder.
        if (!X.T(63).isEmpty())
            X.Msg(1, u"W poz."_s + X.L(63) + u" podatnik powinien złożyć swój podpis!"_s);
        break;
    default: break;
    }
}

// 323, 424 and 332 carried from the PIT/ZG attachments.
void pitZGTransfer(int N, const TRek& X, int ZGField, const QString& Kind)
{
    TPolaFormulPIT38_4* C = X.C;
    if (C->PitZGPresent) {
        SetCurrentFieldMark(C, true);
        const Currency a = sumPitZG38(C, ZGField);
        // A count above ten goes beyond the numbers the scan looks at, so a typed amount larger
        // than the sum found is not questioned.
        if (C->GetInteger(58) > 10 && X.F(N) - a > kTol)
            C->SetSuppressMismatch(true);
        else
            warnTransferPitZG38(X, N, Kind, a);
        X.WriteBlankZero(a);
    } else if (C->PitZGExists) {
        X.WriteBlankZero(Currency());
    }
}

void calculation(int N, int Focused, const TRek& X)
{
    TPolaFormulPIT38_4* C = X.C;
    switch (N) {
    case 0:
    case 60:
    case 61:
    case 62:
    case 362: ApplyOPPRules(C, N, Focused, 60, 61, 62, 34, 362); break;
    case 59:
    case 404:
    case 405:
    case 406:
    case 407: BuildOPPContactText(C, N, Focused, 59, 404); break;
    // Foreign amounts come in here and in 23 through 323 and 424, so those two must be calculated
    // first.
    case 22: X.WriteBlankZero(X.S({322, 323})); break;
    case 23: X.WriteBlankZero(X.S({423, 424})); break;
    case 24: X.Write(X.S({20, 22})); break;
    case 25: X.Write(X.S({21, 23})); break;
    // Fields 26 and 27 take the same difference with opposite signs, each floored at zero, so
    // income and loss are not both above zero.
    case 26: X.WriteBlankZero(X.Positive(X.F(24) - X.F(25))); break;
    case 27: X.WriteBlankZero(X.Positive(X.F(25) - X.F(24))); break;
    case 29: X.Write(X.Positive(X.F(26) - X.F(28))); break;
    case 31:
        // The rate is a percentage: a base of 1000 at 19 gives 190.
        X.Write(Currency::fromLongDouble(X.F(29).toLongDouble() * rateOf(X).toLongDouble() / 100.0L));
        break;
    case 32: {
        Currency r;
        // Guards the division; without income the creditable share stays at zero.
        if (X.F(26) > kTol)
            r = Currency::fromLongDouble((X.F(323) - X.F(424)).toLongDouble() * X.F(31).toLongDouble()
                                         / X.F(26).toLongDouble());
        // A domestic loss makes the foreign income larger than the whole income: the
        // share of the tax then exceeds the tax, and no foreign tax is ever refunded; a
        // foreign loss bears no tax, so nothing is credited.
        r = std::max(Currency(), std::min(r, X.F(31)));
        // The credit is the smaller of the tax paid abroad and the share. With 4000 in 323, 1000
        // in 424, 10000 in 26 and a tax of 1900, the share is 3000 * 1900 / 10000 = 570: 800 paid
        // abroad is cut to 570, while 400 is credited in full.
        const Currency paid = X.F(332);
        if (paid - r > kTol)
            X.Write(r);
        else
            X.WriteBlankZero(paid);
        break;
    }
    case 34: X.Write(X.Positive(X.F(31) - X.S({32, 33}))); break;
    case 35: X.Write(X.Positive(X.S({32, 33}) - X.F(31))); break;
    case 41: X.Write(X.Positive(X.F(38) - X.S({39, 40}))); break;
    case 42: X.Write(X.Positive(X.S({39, 40}) - X.F(38))); break;
    // Nets what is due against what is overpaid across both parts of the form, and 44 is the
    // reverse. With 200 in 34 and 250 in 42, field 43 gets 0 and 44 gets 50.
    case 43: X.Write(X.Positive(X.S({34, 36, 37, 41}) - X.S({35, 42}))); break;
    case 44: X.Write(X.Positive(X.S({35, 42}) - X.S({34, 36, 37, 41}))); break;
    case 323: pitZGTransfer(N, X, 132, u"przychodu"_s); break;
    case 424: pitZGTransfer(N, X, 232, u"kosztów"_s); break;
    case 332:
        // Set here even without an attachment, whereas 323 and 424 get the mark just when one is
        // present.
        SetCurrentFieldMark(C, true);
        if (C->PitZGPresent)
            pitZGTransfer(N, X, 33, u"podatku"_s);
        else if (C->PitZGExists)
            X.WriteBlankZero(Currency());
        if (!C->PitZGPresent && X.F(332) > kTol && X.T(323).isEmpty()) {
            X.Msg(1, u"W poz."_s + X.L(323) + u" nie wpisano kwoty przychodu uzyskanego za granicą."_s);
            // Acts on the message added just before, so nothing may report in between. The message
            // moves to the empty revenue field, where the entry is needed.
            C->MoveLastMessage(323);
        }
        break;
    default: break;
    }
}

}   // namespace

void ScanPit38Set(TPITFormulCalc* Calc)
{
    TPolaFormulPIT38_4* C = pit38Of(Calc);
    // Without a request to rescan, the findings of the previous scan stay in force.
    if (!C || !C->RescanSet)
        return;
    fullScan(C);
}

void Pit38EntryProc(int FieldNo, int, TPITFormulCalc* Calc)
{
    if (!Calc)
        return;
    // Hands the text already in the OPP fields back as the result, so entering one of them keeps
    // its content.
    if (FieldNo >= 60 && FieldNo <= 62) {
        QString text;
        Calc->GetText(FieldNo, text);
        Calc->SetResultText(text);
    } else if (FieldNo == 63) {
        Calc->SetResultText(u" "_s);
    }
}

void CalcPIT38(int FieldNo, int FocusedNo, TPITFormulCalc* Calc)
{
    TPolaFormulPIT38_4* C = pit38Of(Calc);
    if (!C)
        return;
    const TRek X{C};
    // Taken once, at field 0, and read again at field 5, so field 0 has to be calculated before 5.
    if (FieldNo == 0)
        C->CalcContext = GetCalcContextFlags(C);
    if (FieldNo == 5 && C->CalcContext == 0)
        officeRule(X);
    // The checks come before the arithmetic; for 57 and 58 they also write the result, as
    // calculation has no case for these two.
    checkRules(FieldNo, X);
    calculation(FieldNo, FocusedNo, X);
}

// --- Field procedure ---------------------------------------------------------------------

namespace {

void CzyAdresP38(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    TPITFormulCalc* source = Query ? Query(nullptr, u"GPF"_s, Handler).AsCalc() : nullptr;
    if (!source)
        return;
    // Asked before the twin is created, so a refusal leaves nothing to undo.
    if (!AskNipAddress(u"podatnika"_s))
        return;
    TPITFormulCalc* twin = nullptr;
    CreateTwinCalc(twin, source);
    // Owns the twin from here on, so it is released on each way out, including the early return
    // below.
    std::unique_ptr<TPITFormulCalc> owned(twin);
    TPolaFormulPIT38_4* C = pit38Of(twin);
    if (!C)
        return;
    // Must come before the scan: ScanPit38Set does nothing while this flag is false, and the NIP-3
    // alias used below would then not be refreshed.
    C->RescanSet = true;
    C->RunSetScan();
    if (C->Nip3Present && !C->Nip3Alias.isEmpty())
        CopyFieldTexts(C, C->Nip3Alias, 28, 11, 19);
    Questions::message(u"Przepisano do PIT-38 adres podatnika z załącznika NIP."_s, u"Adres"_s);
    C->Calculate(nullptr, false, false, true, false);
}

returns::TFieldProcFacts fieldProcFacts(TPITFormulCalc* Calc)
{
    returns::TFieldProcFacts facts;
    TPolaFormulPIT38_4* C = pit38Of(Calc);
    if (!C)
        return facts;
    // Holds the bare pointer, so the returned facts must not be used after the calculation object
    // is gone. The scan runs first, so the answer reflects the set as it is now.
    facts.Scan = [C](const returns::TFieldProcRow&, std::uint16_t) -> int {
        RescanSetNow(C);
        return C->AddressOffer ? 1 : 0;
    };
    return facts;
}

}   // namespace

void InstallPIT38_4Module(TReturnModuleDef& Def)
{
    Def.CalcProc = CalcPIT38;
    Def.EntryProc = Pit38EntryProc;
    // Has to be this class: the scan and the calculation cast to it and return without doing
    // anything for another one.
    Def.CalcClass = FormulCalcClassOf<TPolaFormulPIT38_4>();
    Def.SetScan = ScanPit38Set;
    Def.FieldProcFacts = fieldProcFacts;
    Def.FieldProcs[u"CzyAdresP38"_s] = CzyAdresP38;
    AddSharedFieldProcs(Def.FieldProcs);
}
