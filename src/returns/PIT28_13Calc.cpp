// The arithmetic of the PIT-28 (revenue by rate, deductions and their allotment,
// the lump sums, their reductions, the exempt part and the settlement), its
// identification and placement rules, and its checks.
#include <QString>

#include <array>
#include <initializer_list>

#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulField.h"
#include "formengine/UIdentifiers.h"
#include "returns/PIT28_13.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// Raw units are ten-thousandths, as the rates below show, so this tolerance is 0.001. It lies well
// under one grosz: a real difference of 0.01 exceeds it, while conversion noise from long double
// does not.
constexpr Currency kTol = Currency::fromRaw(10);
// The six rates in ten-thousandths: 3%, 5,5%, 8,5%, 10%, 17%, 20%.
constexpr std::array<qint64, 6> kRates{300, 550, 850, 1000, 1700, 2000};

// Short accessors over one calculation, so the rules below read like the form. It only borrows the
// pointer and is built anew for each call. Reads go through the calculator, which may compute the
// field being asked for; code that must not trigger that has to go to the field object instead.
struct TX {
    TPolaFormulPIT28_13* C;

    Currency F(int N) const { return Currency::fromLongDouble(C->GetAmount(N)); }
    Currency S(std::initializer_list<int> Ns) const { return C->SumAmounts(QList<int>(Ns)); }
    Currency Span(int First, int Last) const { return C->SumAmounts(FieldSpan(First, Last)); }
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
    // The field number is preset as the label, so a message still names the position when
    // GetFieldLabel puts nothing in its place.
    QString L(int N) const
    {
        QString t = QString::number(N);
        C->GetFieldLabel(N, t);
        return t;
    }
    int I(int N) const { return C->GetInteger(N); }
    bool Opt(int N, const QList<int>& Options) const { return C->IsOptionSet(N, Options); }
    bool OptOf(const QString& Alias, int N, const QList<int>& Options) const
    {
        return C->IsOptionSetOf(Alias, N, Options);
    }
    void Msg(int Severity, const QString& Text) const { C->AddMessage(Severity, Text); }
    void Write(Currency V) const { C->SetResultAmount(V.toLongDouble(), false); }
    // Differs from Write only in the flag handed to SetResultAmount, which is set where a zero
    // should leave the field empty.
    void WriteBlankZero(Currency V) const { C->SetResultAmount(V.toLongDouble(), true); }
    // Cuts off negatives beyond the tolerance only: -5 becomes 0, but -0.0005 passes unchanged, so
    // callers still compare the result with kTol and not with exact zero.
    static Currency Floor0(Currency V) { return V < -kTol ? Currency() : V; }
    // A negative amount counts as present too; only values within 0.001 of zero are treated as
    // nothing entered.
    static bool Present(Currency V) { return V > kTol || V < -kTol; }
};

// --- Identification, contact text, signature ------------------------------------------------

void identificationSwitch(int N, const TX& X)
{
    TPolaFormulPIT28_13* C = X.C;
    switch (N) {
    case 1:
    case 133: {
        const QString nip = X.T(N);
        if (!nip.isEmpty() && !CheckNIP(nip))
            X.Msg(0, u"Numer NIP w poz."_s + X.L(N) + u" jest nieprawidłowy."_s);
        break;
    }
    case 10: {
        const QString pesel = X.T(10);
        if (pesel.isEmpty())
            break;
        // The two PESEL tests are independent, so a wrong number can be reported both as malformed
        // and as not matching the date of birth.
        if (!CheckPESEL(pesel))
            X.Msg(0, u"Numer PESEL w poz."_s + X.L(10) + u" jest błędny."_s);
        // An empty birth date is skipped here, as there is nothing to compare; the missing date is
        // reported by identificationChecks.
        if (!X.T(9).isEmpty() && !PeselMatchesDate(pesel, C->GetDate(9)))
            X.Msg(0, u"W poz."_s + X.L(10) + u" wpisano numer PESEL niezgodny z datą urodzenia z poz."_s + X.L(9)
                         + u"."_s);
        break;
    }
    case 19: {
        const QString code = X.T(19);
        // The Polish format applies only when the country in 11 is POLSKA, in any letter case. An
        // empty code stays silent here and is left to the checks.
        if (!code.isEmpty() && X.T(11).toUpper() == u"POLSKA"_s && !CheckPostalCode(code))
            X.Msg(0, u"Niepoprawny kod pocztowy w poz."_s + X.L(19) + u"."_s);
        break;
    }
    case 135: {
        QString text;
        // The carriers are read as they stand: reading them through the
        // calculation would compute them, and that empties them first.
        for (int n : {401, 402, 403}) {
            const TFormulField* carrier = C->FieldByNumber(n);
            const QString part = carrier ? carrier->GetValueText() : QString();
            if (part.isEmpty())
                continue;
            // The separator goes in after 401 and 402 but not after 403. With "A" in 401, nothing
            // in 402 and "B" in 403 the text becomes "A, B".
            text += n == 403 ? part : part + u", "_s;
            // Each carrier is emptied once its text is taken, so the move happens once and a later
            // pass does not overwrite 135 with the same text.
            C->SetText(n, QString());
        }
        // With all carriers empty the result is not touched, which keeps the text 135 already
        // holds.
        if (!text.isEmpty())
            C->SetResultText(text);
        break;
    }
    case 401:
    case 402:
    case 403: C->SetResultText(QString()); break;
    default: break;
    }
}

// --- The PIT/D placement ------------------------------------------------------------------

// The placement field of a main return: 308 of a PIT-36, 120 of a PIT-37, 0 for none.
int placementFieldOf(bool Pit36, bool Pit37)
{
    return Pit36 ? 308 : Pit37 ? 120 : 0;
}

// Passes the choice made in 131 on to the returns of both spouses, then has their dependent fields
// recalculated. It writes into other forms, so it must not run on every pass; field 702 remembers
// the PIT/D state it last ran for.
void placementRule(int N, int Focused, const TX& X)
{
    TPolaFormulPIT28_13* C = X.C;
    const QString marker = C->PitDPresent ? u"2"_s : u"1"_s;
    // Skipped when the PIT/D state is unchanged, unless the user is in this field or in 125.
    // Without this, an ordinary recalculation would push values into the other returns again and
    // again.
    if (N != Focused && Focused != 125 && X.T(702) == marker)
        return;
    // Stored before the writes and recalculations below, so that a nested call for an unfocused
    // field already finds the marker matching and returns.
    C->SetText(702, marker);
    // The same rule serves both spouses' PIT-28. Own and other are swapped by role here, and
    // everything below uses only these names. A field number of 0 means that spouse has no main
    // return to write to.
    const bool t = C->TaxpayerRole;
    const QString ownMain = t ? C->MainAlias : C->PartnerMainAlias;
    const QString otherMain = t ? C->PartnerMainAlias : C->MainAlias;
    const int ownField = t ? placementFieldOf(C->Pit36Present, C->Pit37Present)
                           : placementFieldOf(C->PartnerPit36Present, C->PartnerPit37Present);
    const int otherField = t ? placementFieldOf(C->PartnerPit36Present, C->PartnerPit37Present)
                             : placementFieldOf(C->Pit36Present, C->Pit37Present);
    QString otherPit28;
    if (t && C->PartnerPit28Present)
        otherPit28 = C->PartnerPit28Alias;
    else if (!t && C->Pit28Present)
        otherPit28 = C->Pit28Alias;
    // Nothing is written to the other forms unless a PIT/D is counted in 125 or present in the
    // set. Example: with box 2 chosen and a PIT-37 of the other spouse, the own main return gets
    // "001", field 120 of that PIT-37 gets the variable left unset, and 131 of the other PIT-28
    // gets "01".
    if (X.I(125) > 0 || C->PitDPresent) {
        QString own, other, other28;
        if (X.Opt(131, {1})) {
            other = other28 = u"001"_s;
        } else if (X.Opt(131, {2})) {
            own = u"001"_s;
            other28 = otherField != 0 ? u"01"_s : QString();
        } else {
            own = u"01"_s;
            other = other28 = u"001"_s;
        }
        if (ownField != 0)
            C->SetTextOf(ownMain, ownField, own);
        if (otherField != 0)
            C->SetTextOf(otherMain, otherField, other);
        if (!otherPit28.isEmpty())
            C->SetTextOf(otherPit28, 131, other28);
    }
    // The recalculation stands outside the condition above, so the dependent fields are also
    // refreshed after the PIT/D has gone. Both main returns are covered whatever the role; where a
    // PIT-36 is present, the PIT-37 of the same spouse is passed over.
    const QList<int> pit36Fields{309, 298, 299}, pit37Fields{121, 117, 118};
    for (const auto& [isPresent36, isPresent37, alias] :
         {std::tuple{C->Pit36Present, C->Pit37Present, C->MainAlias},
          std::tuple{C->PartnerPit36Present, C->PartnerPit37Present, C->PartnerMainAlias}}) {
        if (isPresent36)
            C->RecalcFieldsOf(alias, pit36Fields, true, true);
        else if (isPresent37)
            C->RecalcFieldsOf(alias, pit37Fields, true, true);
    }
    if (!otherPit28.isEmpty())
        C->RecalcFieldsOf(otherPit28, {132, 125, 126}, true, true);
}

// Option 1 of the placement: the kind of the own main return.
void ownMainReturnKind(TCoupleReturnCalc* C)
{
    // Picks the flags of the spouse this form belongs to. A present PIT-36 gives box 2, otherwise
    // a present PIT-37 gives box 3. A return that exists without being present clears the boxes,
    // and with neither the result is not set, so a manual choice stays.
    const bool t = C->TaxpayerRole;
    const bool p36 = t ? C->Pit36Present : C->PartnerPit36Present;
    const bool p37 = t ? C->Pit37Present : C->PartnerPit37Present;
    const bool e = t ? (C->Pit36Exists || C->Pit37Exists) : (C->PartnerPit36Exists || C->PartnerPit37Exists);
    if (p36)
        C->SetResultChecks(OptionSet({2}));
    else if (p37)
        C->SetResultChecks(OptionSet({3}));
    else if (e)
        C->SetResultChecks({});
}

// The sequence is shared with other returns; this call supplies the PIT-28 field numbers and the
// callback that handles its own main return.
void returnKindRule(int Focused, const TX& X)
{
    PitDReturnKindRule(X.C, Focused, {.Placement = 131, .OtherForm = 132, .PitDCount = 125}, ownMainReturnKind);
}

// Fills the spouse's NIP (133), name (433) and the single field 434 from the taxpayer's returns in
// the set. With box 2 in 131 the data is copied; with another choice it is cleared, but only if
// some return of either spouse is present. With no source at hand, typed data is left alone.
void spouseDataRule(int N, const TX& X)
{
    TPolaFormulPIT28_13* C = X.C;
    if (X.Opt(131, {2})) {
        QString text;
        bool found = false;
        if (C->Pit36Present || C->Pit37Present) {
            found = true;
            const QString& m = C->MainAlias;
            text = N == 133 ? X.TO(m, 1) : N == 433 ? X.TO(m, 9) + u" "_s + X.TO(m, 10) : X.TO(m, 7);
        }
        // Runs after the main return and replaces its text, so the PIT-28 wins when both are
        // present. The same data sits under other numbers there: the name is in 7 and 8, against 9
        // and 10 in the main return.
        if (C->Pit28Present) {
            found = true;
            const QString& p = C->Pit28Alias;
            text = N == 133 ? X.TO(p, 1) : N == 433 ? X.TO(p, 7) + u" "_s + X.TO(p, 8) : X.TO(p, 5);
        }
        if (found)
            C->SetResultText(text);
    } else if (C->Pit36Present || C->Pit37Present || C->Pit28Present || C->PartnerPit36Present
               || C->PartnerPit37Present || C->PartnerPit28Present) {
        C->SetResultText(QString());
    }
}

// --- Amounts --------------------------------------------------------------------------------

// A revenue at one rate, as declared (38 to 43) or determined by the tax authority
// (45 to 50). One below zero counts as none: the lump sums, the deductions and the
// shares of the other rates are worked out from it.
Currency revenueAt(int N, const TX& X)
{
    return TX::Floor0(X.F(N));
}

// The revenue of every rate, both kinds: what the shares divide.
Currency revenueOfAllRates(const TX& X)
{
    Currency sum;
    for (int k = 0; k < 6; ++k)
        sum += revenueAt(38 + k, X) + revenueAt(45 + k, X);
    return sum;
}

// The deduction allotted to the authority-determined revenue of rate k.
Currency authorityDeduction(int k, const TX& X)
{
    // Works from the total deduction in 73 and the percentage in 58 to 63, and never gives more
    // than the revenue itself. With 1000 in 73 and a share of 25 the part is 250; if that revenue
    // were only 200, the part would be 200. There is no field for this value per rate, so 80, 87
    // and 95 all derive it from here.
    const Currency total = X.F(73);
    Currency d = Currency::fromLongDouble(total.toLongDouble() * X.C->GetNumber(58 + k) / 100.0L);
    const Currency revenue = revenueAt(45 + k, X);
    if (d - revenue > kTol)
        d = revenue;
    return d;
}

// The authority-determined revenue of rate k after its deduction, in whole zloty.
Currency authorityBase(int k, const TX& X)
{
    return TX::Floor0(revenueAt(45 + k, X) - authorityDeduction(k, X)).roundedTo(Currency::zloty());
}

// Writes the percentage that field Of has in the revenue of all rates. With 3000 in 38 and 1000 in
// 45 and nothing else, 52 becomes 75 and 58 becomes 25. Fields 74 to 79 and authorityDeduction
// then split the deductions by these figures.
void shareRule(int N, int Of, const TX& X)
{
    const Currency s = revenueOfAllRates(X);
    // No revenue at all means a zero share; the division below would have no valid divisor.
    if (!TX::Present(s)) {
        X.Write(Currency());
        return;
    }
    X.C->SetResultNumber(100.0L * revenueAt(Of, X).toLongDouble() / s.toLongDouble());
    Q_UNUSED(N);
}

// Fields 338 to 343 hold the exempt part of the revenue, one per rate. They are also included in
// 38 to 43, where revenueAmounts adds them to 238 to 243.
Currency exemptRevenue(const TX& X)
{
    return X.S({338, 339, 340, 341, 342, 343});
}

// The part of the lump sum that falls on exempt revenue.
void exemptLumpSum(const TX& X)
{
    // Computes 204 in two stages: first the lump sum that the exempt revenue would bear rate by
    // rate, then its proportion of the lump sum still due. Example: 338 is 2000, 38 is 8000 and 81
    // is 6000, so a quarter of 6000, or 1500, at 3% gives 45.
    TPolaFormulPIT28_13* C = X.C;
    C->SetSuppressMismatch(true);
    if (exemptRevenue(X) <= kTol) {
        X.WriteBlankZero(Currency());
        return;
    }
    Currency acc;
    for (int k = 0; k < 6; ++k) {
        Currency q = X.F(338 + k);
        const Currency revenue = X.F(38 + k);
        // Turns the exempt amount into its fraction of the revenue at this rate: 2000 of 8000
        // becomes 0.25. The next step applies it to the revenue after deductions, so the exempt
        // part bears its proportion of them.
        if (q > kTol && revenue > kTol)
            q = q.divRounded(revenue);
        Currency r = X.F(81 + k).mulRounded(q);
        // The base is rounded to whole zloty before the rate is applied and the product to grosz
        // after it. Changing this order changes the result.
        r = TX::Floor0(r).roundedTo(Currency::zloty());
        r = r.mulRounded(Currency::fromRaw(kRates[std::size_t(k)])).roundedTo(Currency::grosz());
        acc += r;
    }
    Currency part;
    // With no lump sum (96 zero: revenue of one rate offset by another's, or 96
    // typed over) there is no share to divide by, and nothing of it is exempt.
    const Currency lumpSum = X.F(96);
    if (acc > kTol && TX::Present(lumpSum)) {
        // When nothing was added in 97 or taken off in 99, 100 and 102, the amount is used whole.
        // Otherwise the share, kept to two decimals, is applied to what remains in 104: 45 of a
        // lump sum of 180 is 0.25, and with 120 left in 104 the result is 30.
        const Currency share = acc.divRounded(lumpSum).roundedTo(Currency::grosz());
        if (X.S({97, 99, 100, 102}) < kTol)
            part = acc;
        else
            part = X.F(104).mulRounded(share);
    }
    X.Write(part);
}

// Fields 109 (to pay) and 110 (overpaid) are the same difference with opposite signs, so at most
// one of them is above zero. With box 2, 104 at 120, 204 at 30 and 108 at 100, the difference is
// -10: 109 gets 0 and 110 gets 10.
void settlement(int N, const TX& X)
{
    TPolaFormulPIT28_13* C = X.C;
    C->SetSuppressMismatch(true);
    const bool exempt = exemptRevenue(X) > kTol;
    Currency v;
    bool computed = true;
    // Box 2 settles only when some exempt revenue was entered. Without it, as with box 1 or no
    // box, both fields are blanked; exemptionChecks tells the user why.
    if (X.Opt(107, {2}) && exempt)
        v = N == 109 ? X.F(104) - X.F(204) - X.F(108) : X.F(108) - X.F(104) + X.F(204);
    else if (X.Opt(107, {3}))
        v = N == 109 ? X.S({104, 106}) - X.F(108) : X.F(108) - X.S({104, 106});
    else
        computed = false;
    // The losing side of the pair is held at zero, so a negative amount is not shown as payable or
    // overpaid.
    if (computed)
        X.Write(v < Currency() ? Currency() : v);
    else
        X.WriteBlankZero(Currency());
}

// The organisation chosen for the 1%.
void oppRule(int N, int Focused, const TX& X)
{
    // The numbers are filtered here because amounts calls this step for every field. Field 0 is
    // let through as well.
    if (N == 0 || N == 136 || N == 137 || N == 138 || N == 438)
        ApplyOPPRules(X.C, N, Focused, 136, 137, 138, 104, 438);
}

// Revenue by rate, from the spouses' parts and in total.
void revenueAmounts(int N, const TX& X)
{
    // Each total is the sum of its two parts, found 200 and 300 higher: 21 is 221 plus 321, and 38
    // is 238 plus 338.
    if ((N >= 21 && N <= 26) || (N >= 28 && N <= 33) || (N >= 38 && N <= 43)) {
        X.WriteBlankZero(X.S({N + 200, N + 300}));
        return;
    }
    // Adds the two sources of each rate: 238 is 221 plus 228, and 338 is 321 plus 328. Fields 35
    // and 36 have no split into parts, so they go whole into 240 and 243; with 223 at 100, 230 at
    // 50 and 35 at 20, 240 is 170.
    if ((N >= 238 && N <= 243) || (N >= 338 && N <= 343)) {
        if (N == 240)
            X.Write(X.S({223, 230, 35}));
        else if (N == 243)
            X.Write(X.S({226, 233, 36}));
        else
            X.Write(X.S({N - 17, N - 10}));
        return;
    }
    switch (N) {
    case 27: X.WriteBlankZero(X.Span(21, 26)); break;
    case 34: X.WriteBlankZero(X.Span(28, 33)); break;
    case 37: X.WriteBlankZero(X.S({35, 36})); break;
    case 44: X.WriteBlankZero(X.S({27, 34, 37})); break;
    case 51: X.WriteBlankZero(X.Span(45, 50)); break;
    default: break;
    }
}

// Deductions from revenue and their allotment to the rates.
void deductionAmounts(int N, const TX& X)
{
    TPolaFormulPIT28_13* C = X.C;
    // The offset leads from a share to its revenue: 52 to 38 up to 57 to 43. In the next block 58
    // leads to 45 and 63 to 50.
    if (N >= 52 && N <= 57) {
        shareRule(N, N - 14, X);
        return;
    }
    if (N >= 58 && N <= 63) {
        shareRule(N, N - 13, X);
        return;
    }
    if (N >= 74 && N <= 79) {
        const int k = N - 74;
        Currency d = Currency::fromLongDouble(X.F(73).toLongDouble() * C->GetNumber(52 + k) / 100.0L);
        // A deduction may not exceed the revenue of its rate. Unlike authorityDeduction, this cut
        // is announced to the user, since the amount has a field of its own. It also keeps the
        // computed 81 to 86 from falling below zero.
        if (d - revenueAt(38 + k, X) > kTol) {
            d = revenueAt(38 + k, X);
            X.Msg(3, u"Skorygowano wysokość kwoty w poz."_s + X.L(N) + u" do wysokości kwoty z poz."_s + X.L(38 + k)
                         + u"."_s);
        }
        X.Write(d);
        return;
    }
    if (N >= 81 && N <= 86) {
        // Revenue less its deduction: 81 is 38 minus 74, and 86 is 43 minus 79.
        X.Write(revenueAt(N - 43, X) - X.F(N - 7));
        return;
    }
    switch (N) {
    case 67: {
        // Compares against both kinds of revenue, 44 and 51. The result is held at zero, so the
        // excess would go unnoticed without the message below.
        const Currency deductions = X.S({64, 65, 66});
        const Currency revenue = X.S({44, 51});
        X.Write(TX::Floor0(revenue - deductions));
        if (deductions - revenue > kTol)
            X.Msg(0, u"Suma odliczeń od przychodów jest większa od sumy kwot z poz.44 i 51."_s);
        break;
    }
    case 68:
        if (X.F(68) - X.F(67) > kTol)
            X.Msg(0, u"Kwota w poz.68 jest większa od kwoty z poz.67."_s);
        break;
    case 69: X.Write(TX::Floor0(X.F(67) - X.F(68))); break;
    // Takes the smaller of the claim in 70 and the room in 69, and 72 keeps what did not fit. With
    // 69 at 3500 and 70 at 4000, 71 is 3500 and 72 is 500.
    case 71: X.Write(X.F(70) < X.F(69) - kTol ? X.F(70) : X.F(69)); break;
    case 72: X.Write(X.F(70) - X.F(71)); break;
    // The total that is spread over the rates. It takes 71, the part of the claim that fitted, and
    // not 70, so an unused claim does not reduce the revenue.
    case 73: X.Write(X.S({64, 65, 66, 68, 71})); break;
    case 80: {
        Currency sum;
        for (int k = 0; k < 6; ++k)
            sum += authorityDeduction(k, X);
        X.Write(sum);
        break;
    }
    case 87: {
        // Sums bases already rounded for each rate, the same ones that 95 taxes. Rounding only the
        // total could give a figure that disagrees with them.
        Currency sum;
        for (int k = 0; k < 6; ++k)
            sum += authorityBase(k, X);
        X.Write(sum);
        break;
    }
    case 88: X.Write(X.Span(81, 87)); break;
    default: break;
    }
}

// The lump sums, the health contribution and their reductions.
void lumpSumAmounts(int N, const TX& X)
{
    TPolaFormulPIT28_13* C = X.C;
    if (N >= 89 && N <= 94) {
        // The base is eight numbers lower and the rates follow field order: 91 takes 83 at 8,5%,
        // so 1000 gives 85.
        X.Write(X.F(N - 8).mulRounded(Currency::fromRaw(kRates[std::size_t(N - 89)])));
        return;
    }
    switch (N) {
    case 95: {
        // Five times the rate, at most three quarters of the revenue.
        static constexpr std::array<qint64, 6> fivefold{1500, 2750, 4250, 5000, 8500, 10000};
        Currency sum;
        for (int k = 0; k < 6; ++k) {
            Currency l = authorityBase(k, X).mulRounded(Currency::fromRaw(fivefold[std::size_t(k)]));
            l = l.roundedTo(Currency::grosz());
            // The cap uses the revenue before deductions, while the fivefold rate is applied to
            // the base after them. At 20% the fivefold rate is 100%: revenue of 1000 with a base
            // of 900 gives 900, cut to 750. At 3% a base of 900 gives 135, and the cap has no
            // effect.
            const Currency cap = revenueAt(45 + k, X).mulRounded(Currency::fromRaw(7500));
            if (l > cap)
                l = cap;
            sum += l.roundedTo(Currency::grosz());
        }
        X.Write(sum);
        break;
    }
    case 96: X.Write(X.Span(89, 95)); break;
    case 98: X.Write(X.S({96, 97})); break;
    case 99: {
        const Currency paid = X.F(199), lumpSum = X.F(98);
        // The contribution paid, held in 199, can reduce the lump sum to zero but no further. With
        // 500 in 199 and 420 in 98, 99 becomes 420 and the user is told of the cut.
        if (paid - lumpSum > kTol) {
            X.WriteBlankZero(lumpSum);
            X.Msg(3, u"Skorygowano kwotę składki na ubezpieczenie zdrowotne do wysokości ryczałtu z poz.98."_s);
        } else {
            X.WriteBlankZero(paid);
        }
        // Reads 99 back instead of using the value just worked out, so a different amount standing
        // in that field is still compared with 98.
        if (X.F(99) - lumpSum > kTol)
            X.Msg(0, u"Kwota w poz.składki na ubezpieczenie zdrowotne (poz.99) jest większa od kwoty ryczałtu z "
                     u"poz.98."_s);
        break;
    }
    case 100:
        if (X.F(100) - (X.F(98) - X.F(99)) > kTol)
            X.Msg(0, u"Kwota w poz."_s + X.L(100) + u" jest większa od kwoty z poz.98 pomniejszonej o kwotę z poz.99."_s);
        break;
    case 102: {
        // What is left of the lump sum once 99 and 100 have been taken off. With 98 at 420, 99 at
        // 300 and 100 at 50 the room is 70, so a claim of 100 in 101 gives 70 in 102 and leaves 30
        // for 103.
        const Currency room = X.F(98) - X.F(99) - X.F(100);
        const Currency claimed = X.F(101);
        Currency v = claimed < room - kTol ? claimed : room;
        if (v < Currency())
            v = Currency();
        // The flag depends on the claim, not on the result: a claim with no room left gives an
        // explicit zero, while no claim at all leaves the field blank. Field 103 uses the same
        // condition, so the pair stays consistent.
        C->SetResultAmount(v.toLongDouble(), claimed.isZero());
        break;
    }
    case 103: C->SetResultAmount((X.F(101) - X.F(102)).toLongDouble(), X.F(101).isZero()); break;
    case 104: {
        // The lump sum due after all reductions, held at zero. The settlement, the exempt part in
        // 204 and the 1% rule all take this amount.
        const Currency v = X.F(98) - X.S({99, 100, 102});
        X.Write(v < Currency() ? Currency() : v);
        break;
    }
    case 204: exemptLumpSum(X); break;
    default: break;
    }
}

// What is left to pay or overpaid.
void settlementAmounts(int N, const TX& X)
{
    switch (N) {
    case 109:
    case 110: settlement(N, X); break;
    case 122:
        // The sum is formed only for boxes 2 and 3. With box 1 this part of the form stays empty,
        // and a total here would set off settlementFilledDespiteBox1.
        if (X.Opt(107, {2, 3}))
            X.Write(X.Span(111, 121));
        else
            X.WriteBlankZero(Currency());
        break;
    default: break;
    }
}

// Attachments, placement, the spouse and the signature.
void attachmentAndSignatureRule(int N, int Focused, const TX& X)
{
    switch (N) {
    case 127:
        // Reported under 127 only, so the conflict between the two attachments does not appear
        // twice.
        if (X.I(127) > 0 && X.I(128) > 0)
            X.Msg(0, u"Dołączono załącznik NIP-1 i NIP-3. Należy dołączyć tylko jeden z nich."_s);
        break;
    case 131: placementRule(N, Focused, X); break;
    case 132: returnKindRule(Focused, X); break;
    case 133:
    case 433:
    case 434: spouseDataRule(N, X); break;
    case 139:
        if (!X.T(139).isEmpty())
            X.Msg(1, u"W poz."_s + X.L(139) + u" podatnik powinien złożyć swój podpis!"_s);
        break;
    default: break;
    }
}

// Each field number belongs to one part of the form, so one step below acts.
void amounts(int N, int Focused, const TX& X)
{
    oppRule(N, Focused, X);
    revenueAmounts(N, X);
    deductionAmounts(N, X);
    lumpSumAmounts(N, X);
    settlementAmounts(N, X);
    attachmentAndSignatureRule(N, Focused, X);
}

// --- Checks --------------------------------------------------------------------------------

bool blank(const TX& X, int F) { return X.T(F).isEmpty(); }

void notFilled(const TX& X, int F) { X.Msg(0, u"Nie wypełniono poz."_s + X.L(F) + u"."_s); }

// Parts K and L are left empty when the whole revenue is taxed (box 1 in poz.107).
bool settlementFilledDespiteBox1(int N, const TX& X)
{
    // Covers 108 to 123. Returning true makes checks stop for this field, so an amount that should
    // not be there at all does not draw further messages.
    if (N >= 108 && N <= 123 && TX::Present(X.F(N)) && X.Opt(107, {1})) {
        X.Msg(0, u"Zaznaczono kwadrat 1 w poz.107 - w tym przypadku nie wypełnia się części K i L (poz."_s + X.L(N)
                     + u")."_s);
        return true;
    }
    return false;
}

// The taxpayer's NIP, name and address.
void identificationChecks(int N, const TX& X)
{
    TPolaFormulPIT28_13* C = X.C;
    const bool polska = X.T(11).toUpper() == u"POLSKA"_s;
    switch (N) {
    case 1: {
        // Box 1 in field 4 of an attached NIP-1 or NIP-3 marks an identification notice. The NIP
        // may then be blank, and a NIP entered alongside it is the contradiction. NIP-3 is tested
        // first, so only one message appears when both carry the mark.
        const bool nip3Id = C->Nip3Present && X.OptOf(C->Nip3Alias, 4, {1});
        const bool nip1Id = C->Nip1Present && X.OptOf(C->Nip1Alias, 4, {1});
        if (blank(X, 1)) {
            if (!nip3Id && !nip1Id)
                X.Msg(0, u"W poz."_s + X.L(1) + u" nie wpisano numeru NIP."_s);
        } else if (nip3Id) {
            X.Msg(0, u"W poz."_s + X.L(1) + u" wpisano numer NIP pomimo zaznaczenia w poz."_s + X.L(4)
                         + u" na NIP-3 \"zgłoszenie identyfikacyjne\"."_s);
        } else if (nip1Id) {
            X.Msg(0, u"W poz."_s + X.L(1) + u" wpisano numer NIP pomimo zaznaczenia w poz."_s + X.L(4)
                         + u" na NIP-1 \"zgłoszenie identyfikacyjne\"."_s);
        }
        break;
    }
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 11:
    case 16:
    case 18:
        if (blank(X, N))
            notFilled(X, N);
        break;
    case 6:
        if (!X.Opt(6, {1, 2}))
            X.Msg(0, u"Nie zaznaczono żadnego z kwadratów w poz."_s + X.L(6) + u"."_s);
        break;
    case 12:
    case 13:
    case 14:
        // These address fields are required only when the country is POLSKA; an address abroad may
        // leave them empty.
        if (blank(X, N) && polska)
            notFilled(X, N);
        break;
    case 19:
        if (blank(X, 19))
            notFilled(X, 19);
        else if (polska && !CheckPostalCode(X.T(19)))
            X.Msg(0, u"W poz."_s + X.L(19) + u" wpisano niepoprawny kod pocztowy."_s);
        break;
    default: break;
    }
}

// The year of the exemption, its lump sum and the boxes of poz.107.
void exemptionChecks(int N, const TX& X)
{
    const QString exemption = u"1 lub 2 w poz.107. Zwolnienie z art.21 ust.6-13 ustawy przysługuje podatnikowi "
                              u"rozpoczynającemu pozarol. dział. gospodarczą."_s;
    switch (N) {
    case 105:
        // The year in 105 and the amount in 106 must come together unless box 1 or 2 is chosen. A
        // missing year is reported here and a missing amount under 106, so each gap shows up at
        // the field to be filled.
        if (blank(X, 105) && TX::Present(X.F(106)) && !X.Opt(107, {1, 2}))
            X.Msg(0, u"Nie podano roku objętego zwolnieniem w poz."_s + X.L(105) + u" pomimo podania kwoty "_s
                         + u"należnego ryczałtu w poz.106."_s);
        break;
    case 106:
        if (!blank(X, 105) && !TX::Present(X.F(106)) && !X.Opt(107, {1, 2}))
            X.Msg(0, u"Nie podano kwoty należnego ryczałtu w poz."_s + X.L(106) + u" pomimo podania roku objętego "_s
                         + u"zwolnieniem w poz.105."_s);
        break;
    case 107: {
        if (X.Opt(107, {1, 2}) && TX::Present(X.F(106)))
            X.Msg(0, u"Podano kwotę 20% należnego ryczałtu w poz."_s + X.L(106) + u" i jednocześnie zaznaczono kwadrat "_s
                         + exemption);
        // Requires a zero in 106, so a form with both the year and the amount gets the message
        // above and not this one as well.
        if (X.Opt(107, {1, 2}) && X.F(106).isZero() && !blank(X, 105))
            X.Msg(0, u"Podano rok zwolnienia w poz."_s + X.L(105) + u" i jednocześnie zaznaczono kwadrat "_s + exemption);
        if (!X.Opt(107, {1, 2, 3}))
            X.Msg(1, u"Nie zaznaczono żadnego z kwadratów w poz."_s + X.L(107) + u"."_s);
        const Currency exempt = exemptRevenue(X);
        if (X.Opt(107, {3}) && exempt > kTol)
            X.Msg(0, u"Wpisano kwotę dochodu zwolnionego w części C i zaznaczono kwadrat 3 w poz."_s + X.L(107) + u"."_s);
        // With box 2 and no exempt revenue, settlement blanks 109 and 110. This message explains
        // the empty fields and says what to enter.
        if (X.Opt(107, {2}) && exempt < kTol)
            X.Msg(1, u"Zaznaczono kwadrat 2 w poz."_s + X.L(107) + u". Aby program mógł wyliczyć kwotę ryczałtu do "_s
                         + u"zapłaty/nadpłaty należy wpisać kwotę przychodu zwolnionego we właściwe podpole w części C."_s);
        break;
    }
    case 108:
        if (X.Opt(107, {2, 3}) && !TX::Present(X.F(108)) && X.F(122) > kTol)
            X.Msg(1, u"Nie wpisano kwoty w poz."_s + X.L(108) + u"."_s);
        break;
    default: break;
    }
}

// The numbers of attachments.
void attachmentChecks(int N, const TX& X)
{
    TPolaFormulPIT28_13* C = X.C;
    switch (N) {
    case 124: {
        const int count = X.I(124);
        if (count == 0 && TX::Present(X.S({66, 100}))) {
            X.Msg(0, u"Nie podano liczby załączników PIT/O w poz."_s + X.L(124)
                         + u", pomimo podania kwoty odliczenia w poz.66 i/lub 100."_s);
            break;
        }
        QString texts;
        // Tests the text and not the amount, so a deduction field that has been filled in counts
        // as filled whatever its value.
        C->ConcatTexts({66, 100}, texts);
        if (!C->PitOPresent && count >= 1 && texts.isEmpty())
            X.Msg(0, u"Nie wpisano kwot odliczeń, chociaż w poz."_s + X.L(124) + u" wpisano ilość załączników PIT/O."_s);
        break;
    }
    case 125: {
        const int count = X.I(125);
        // A deduction without a PIT/D counted here is accepted when box 1 or 2 in 131 is chosen,
        // because the attachment then goes with another return.
        if (count == 0 && TX::Present(X.S({68, 70, 101})) && !X.Opt(131, {1, 2}))
            X.Msg(0, u"Nie podano liczby załączników PIT/D w poz."_s + X.L(125) + u" lub nie zaznaczono kwadratu w poz.131"_s
                         + u", pomimo podania kwoty odliczenia w poz.68, 70 lub 101."_s);
        if (count >= 2)
            X.Msg(0, u"Liczba załączników PIT/D w poz."_s + X.L(125) + u" jest większa niż 1."_s);
        // Tests for exactly one, since a higher count already has its own message above. A PIT/D
        // present in the set also silences it.
        if (count == 1 && !C->PitDPresent && blank(X, 68) && blank(X, 70) && blank(X, 101))
            X.Msg(0, u"Nie wpisano kwot odliczeń, chociaż w poz."_s + X.L(125) + u" wpisano ilość załączników PIT/D."_s);
        break;
    }
    case 126: {
        const int count = X.I(126);
        if (count > 1)
            X.Msg(0, u"Liczba załączników PIT-2K w poz."_s + X.L(126) + u" jest większa niż 1."_s);
        if (count > 0 && X.I(125) == 0)
            X.Msg(0, u"Podano liczbę załączników PIT-2K (poz.126), pomimo nie podania liczby załączników PIT/D "
                     u"(poz.125)."_s);
        if (count == 0 && TX::Present(X.F(68)) && !X.Opt(131, {1, 2}))
            X.Msg(3, u"Jeśli odliczenie wydatków na spłatę odsetek od kredytu wystąpiło pierwszy raz, to do zeznania "
                     u"należy dołączyć informację PIT-2K i w poz.126 wpisać 1. Informację PIT-2K składa się do tego "
                     u"samego zeznania co PIT/D."_s);
        break;
    }
    case 127:
    case 128:
        if (X.I(N) >= 2)
            X.Msg(0, u"Liczba załączników "_s + (N == 127 ? u"NIP-1"_s : u"NIP-3"_s) + u" w poz."_s + X.L(N)
                         + u" jest większa niż 1."_s);
        break;
    case 129:
        if (X.I(129) == 0 && TX::Present(X.S({27, 37}))) {
            X.Msg(0, u"Nie podano liczby załączników PIT-28/A w poz."_s + X.L(129) + u"."_s);
        }
        // Revenue determined by the authority may belong to either attachment, so both counts must
        // be zero before this is raised. It is tested under 129 alone to avoid a second copy under
        // 130.
        if (X.I(129) == 0 && X.I(130) == 0 && TX::Present(X.F(51)))
            X.Msg(0, u"Nie podano liczby załączników PIT-28/A ani PIT-28/B pomimo podania przychodów określonych przez "
                     u"organ podatkowy."_s);
        break;
    case 130:
        if (X.I(130) == 0 && TX::Present(X.F(34)))
            X.Msg(0, u"Nie podano liczby załączników PIT-28/B w poz."_s + X.L(130) + u"."_s);
        break;
    default: break;
    }
}

// Joint filing with the spouse and the spouse's data.
void jointFilingChecks(int N, const TX& X)
{
    switch (N) {
    case 131:
        // Fields 131 and 132 must be chosen together. Each case reports its own empty side, so the
        // message appears at the field that still needs a choice.
        if (X.Opt(132, {1, 2, 3}) && !X.Opt(131, {1, 2}))
            X.Msg(0, u"Nie zaznaczono żadnego przełącznika w poz.131, pomimo zaznaczenia przełącznika w poz.132."_s);
        if (X.I(125) >= 1 && X.Opt(131, {1, 2}))
            X.Msg(0, u"Niepotrzebnie zaznaczono kwadrat w poz.131 skoro w poz.125 jest \"1\"."_s);
        break;
    case 132:
        if (X.Opt(131, {1, 2}) && !X.Opt(132, {1, 2, 3}))
            X.Msg(0, u"Nie zaznaczono żadnego przełącznika w poz.132, pomimo zaznaczenia przełącznika w poz.131."_s);
        break;
    case 133:
    case 433:
    case 434:
        // The spouse's data is required with box 2 in 131 and unwanted otherwise, matching
        // spouseDataRule, which fills it in the first case and clears it in the second.
        if (blank(X, N) && X.Opt(131, {2}))
            notFilled(X, N);
        else if (!blank(X, N) && !X.Opt(131, {2}))
            X.Msg(0, u"Niepotrzebnie wypełniono poz."_s + X.L(N) + u"."_s);
        break;
    default: break;
    }
}

// Each field number belongs to one part of the form, so one step below acts.
void checks(int N, const TX& X)
{
    if (settlementFilledDespiteBox1(N, X))
        return;
    identificationChecks(N, X);
    exemptionChecks(N, X);
    attachmentChecks(N, X);
    jointFilingChecks(N, X);
}

}   // namespace

// Handles one field per call, in check mode and outside it. Field 133 is dealt with by both steps:
// its NIP is tested first, then spouseDataRule may fill or clear it.
void ComputeFieldsPIT28(int FieldNo, int FocusedNo, TPolaFormulPIT28_13* Calc)
{
    const TX X{Calc};
    identificationSwitch(FieldNo, X);
    amounts(FieldNo, FocusedNo, X);
}

// The focused field is not needed here; the parameter keeps the signature in line with
// ComputeFieldsPIT28. Outside check mode nothing is reported, so a half-filled form does not draw
// these messages while it is being typed.
void CheckFieldsPIT28(int FieldNo, int, TPolaFormulPIT28_13* Calc)
{
    if (!Calc->IsCheckMode())
        return;
    checks(FieldNo, TX{Calc});
}
