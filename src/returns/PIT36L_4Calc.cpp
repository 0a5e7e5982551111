// The arithmetic of PIT-36L: revenue, costs and income from business with the amounts
// carried from PIT/B, PIT/Z and PIT/ZG, losses, social insurance, the lost deductions,
// the tax at 19%, the foreign tax credit, the health contribution and the settlement.
#include <QDate>

#include <algorithm>

#include "formengine/UFormulCalcManager.h"
#include "platform/Clock.h"
#include "returns/PIT36L_4.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// Amounts closer than a thousandth of a zloty count as equal.
constexpr Currency kTol = Currency::fromRaw(10);

// Bundles the calculator with the number of the field being computed, so a rule needs one
// argument. A reads an amount of this return, Of reads one of another form by its alias. Both
// convert to Currency at once, so the sums and tolerance tests below work on fixed-point values. C
// is a plain pointer that CalcPIT36L has already checked for null.
struct TX {
    TPolaFormulPIT36l_4* C;
    int N;

    Currency A(int F) const { return Currency::fromLongDouble(C->GetAmount(F)); }
    Currency Of(const QString& Alias, int F) const { return Currency::fromLongDouble(C->GetAmountOf(Alias, F)); }
    // The text starts as the bare number, so a message still names the field if GetFieldLabel
    // leaves the text as it is.
    QString L(int F) const
    {
        QString text = QString::number(F);
        C->GetFieldLabel(F, text);
        return text;
    }
    QString Fmt(Currency V) const
    {
        QString text;
        FormatAmount(C, text, V);
        return text;
    }
    void Write(Currency V) const { C->SetResultAmount(V.toLongDouble(), false); }
    void WriteBlankZero(Currency V) const { C->SetResultAmount(V.toLongDouble(), true); }
    void Msg(int Severity, const QString& Text) const { C->AddMessage(Severity, Text); }
    bool Opt(int F, std::initializer_list<int> Options) const { return C->IsOptionSet(F, QList<int>(Options)); }
};

// Looks at today's date, not at the tax year in field 4. The comparison is strict: it is still
// false on 30 April 2006 and turns true on 1 May.
bool afterApril2006() { return Clock::now().date() > QDate(2006, 4, 30); }

// The sum of field F over the present PIT/ZG, whatever their numbers.
Currency pitZGSum(const TX& X, int F)
{
    Currency sum;
    for (const QString& alias : X.C->PitZGAliases)
        sum += X.Of(alias, F);
    return sum;
}

// QStringList::value gives an empty string for an empty list, so the caller tests PitBPresent
// before using the alias.
QString firstPitB(const TX& X) { return X.C->PitBAliases.value(0); }

void warnFromPitB(const TX& X, Currency Carried, const QString& Word)
{
    // Runs before the result is written, so a is the amount the field held until now. An amount
    // below the carried one is reported. An amount above it is reported only while 101 declares no
    // more PIT/B than are attached: with 101 = 2, one attached, 500 entered and 300 carried there
    // is no message, but with 200 entered there is. The general mismatch report is switched off
    // either way, because this message replaces it.
    const Currency a = X.A(X.N);
    if ((a - Carried > kTol && X.C->GetInteger(101) <= X.C->PitBCount) || Carried - a > kTol)
        X.Msg(1, u"Do poz."_s + X.L(X.N) + u" zostanie przeniesiona kwota "_s + Word + u" z załącznika PIT/B. "_s
                     + u"Proszę wypełnić załącznik PIT/B."_s);
    X.C->SetSuppressMismatch(true);
}

void warnFromPitZG(const TX& X, Currency Carried, const QString& Word)
{
    // The same test as for PIT/B, with the number of PIT/ZG declared in 103 against the attached
    // count.
    const Currency a = X.A(X.N);
    if ((a - Carried > kTol && X.C->GetInteger(103) <= X.C->PitZGCount) || Carried - a > kTol)
        X.Msg(1, u"Do poz."_s + X.L(X.N) + u" zostanie przeniesiona kwota "_s + Word + u" z załącznika PIT/ZG. "_s
                     + u"Proszę wpisać kwotę "_s + Word + u" w załączniku PIT/ZG."_s);
    X.C->SetSuppressMismatch(true);
}

void warnFromPitZ(const TX& X, Currency Carried, const QString& Word)
{
    // Speaks up only when the PIT/Z carries nothing and the field holds an amount. Any other
    // difference leaves the mismatch report on, which businessAmount relies on for its own text.
    if (AbsOf(Carried) < kTol && !X.A(X.N).isZero()) {
        X.Msg(1, u"Do poz."_s + X.L(X.N) + u" zostanie przeniesiona kwota "_s + Word + u" z załącznika PIT/Z. "_s
                     + u"Proszę wpisać kwotę "_s + Word + u" w załączniku PIT/Z."_s);
        X.C->SetSuppressMismatch(true);
    }
}

// 323 and 424: from the PIT/Z when its box is ticked, else from the first PIT/B.
void businessAmount(const TX& X, int PitZField, int PitBField, const QString& Word, const QString& Mismatch)
{
    // The order of the branches sets the precedence: a present PIT/Z counts only with box 21
    // ticked, otherwise the PIT/B supplies the amount. A form that exists but is not present gives
    // 0. With neither form in the set nothing is written, and the amount entered by hand stands.
    TPolaFormulPIT36l_4* C = X.C;
    if (C->PitZPresent && X.Opt(21, {1})) {
        const Currency v = X.Of(C->PitZAlias, PitZField);
        warnFromPitZ(X, v, Word);
        X.WriteBlankZero(v);
        // Asked after the write, so the comparison concerns the amount just carried; the text then
        // points the user to the PIT/Z.
        if (C->IsCheckMode() && C->CurrentFieldMismatch())
            C->SetMismatchText(u"Kwota w poz."_s + X.L(X.N) + u" jest niezgodna z obliczoną. "_s + Mismatch);
    } else if (C->PitBPresent) {
        const Currency v = X.Of(firstPitB(X), PitBField);
        warnFromPitB(X, v, Word);
        X.WriteBlankZero(v);
    } else if (C->PitZExists || C->PitBExists) {
        X.WriteBlankZero(Currency());
    }
}

void foreignAmount(const TX& X, int PitZGField, const QString& Word)
{
    // The amounts carried from PIT/ZG have their own message, so the mismatch report is off in
    // each branch. As with the business amounts, a PIT/ZG that exists but is not present gives 0,
    // and without one the entered amount stays.
    X.C->SetSuppressMismatch(true);
    if (X.C->PitZGPresent) {
        const Currency v = pitZGSum(X, PitZGField);
        warnFromPitZG(X, v, Word);
        X.WriteBlankZero(v);
    } else if (X.C->PitZGExists) {
        X.WriteBlankZero(Currency());
    }
}

// The foreign part (325 and 524) is taken out of revenue and costs first. With revenue 100000, of
// which 20000 foreign, and costs 60000, of which 5000 foreign, the domestic income is 80000 -
// 55000 = 25000 and the domestic loss 0. The two are opposite differences, so at most one is above
// zero.
Currency domesticIncome(const TX& X) { return AtLeastZero((X.A(23) - X.A(325)) - (X.A(24) - X.A(524))); }
Currency domesticLoss(const TX& X) { return AtLeastZero((X.A(24) - X.A(524)) - (X.A(23) - X.A(325))); }

void incomeOrLoss(const TX& X)
{
    TPolaFormulPIT36l_4* C = X.C;
    const bool income = X.N == 25;
    // 1025 and 1026 keep the domestic income and loss beside 25 and 26. lostDeductions works from
    // them, so each branch below has to set the hidden field too.
    const int hidden = income ? 1025 : 1026;
    const bool foreign = X.A(524) + X.A(325) > kTol;
    Currency r;
    if (!X.Opt(21, {1}) && !C->PitZExists) {
        r = income ? AtLeastZero(X.A(23) - X.A(24)) : AtLeastZero(X.A(24) - X.A(23));
        C->SetAmount(hidden, (income ? domesticIncome(X) : domesticLoss(X)).toLongDouble());
    } else if (income ? C->PitZPresent : C->PitZExists) {
        const Currency z = income ? X.Of(C->PitZAlias, 35) : AtLeastZero(X.Of(C->PitZAlias, 36));
        C->SetAmount(hidden, z.toLongDouble());
        if (foreign) {
            // The PIT/Z amounts are joined with the foreign income. With a PIT/Z loss of 10000,
            // foreign revenue 20000 and foreign costs 5000, field 25 gets 0 + 15000 - 10000 = 5000
            // and field 26 gets 10000 - 15000 - 0 = -5000, which the last line of the method turns
            // into 0.
            r = income ? z + X.A(325) - X.A(524) - X.Of(C->PitZAlias, 36)
                       : z + X.A(524) - X.A(325) - X.Of(C->PitZAlias, 35);
        } else {
            warnFromPitZ(X, z, income ? u"dochodu"_s : u"straty"_s);
            r = z;
        }
    } else {
        // Reached, for example, when box 21 is ticked but the set has no PIT/Z: there is nothing
        // to compute from, so the entered amount is kept.
        r = X.A(X.N);
        C->SetAmount(hidden, (income ? domesticIncome(X) : domesticLoss(X)).toLongDouble());
    }
    X.WriteBlankZero(r < kTol ? Currency() : r);
}

void lossesOfPastYears(const TX& X)
{
    // Only warns and changes nothing: 233 is held against the business income in 25, 333 against
    // the income in 30. Without income the first message says so and the return avoids a second
    // one; with a loss of 8000 and income of 5000 the second asks to go down to 5000.
    const bool business = X.N == 233;
    const Currency loss = X.A(X.N);
    const Currency income = X.A(business ? 25 : 30);
    if (loss > kTol && income < kTol) {
        X.Msg(0, business ? u"Ponieważ nie wystąpił dochód z pozarolniczej działalności gospodarczej, nie można odliczać "
                            u"strat z lat ubiegłych."_s
                          : u"Ponieważ nie wystąpił dochód z działów specjalnych produkcji rolnej, nie można odliczać "
                            u"strat z lat ubiegłych."_s);
        return;
    }
    if (loss - income > kTol)
        X.Msg(0, u"W poz."_s + X.L(X.N) + u" należy zmniejszyć odliczaną kwotę straty z lat "_s
                     + (business ? u"ubiegłych (pozarol. dział. gosp.) do wysokości "_s
                                     + u"dochodu z pozarolniczej działalności gospodarczej, czyli do kwoty "_s
                                 : u"ubiegłych (działy spec. prod. rolnej) do wysokości "_s
                                     + u"dochodu z działów spec. prod. rolnej, czyli do kwoty "_s)
                     + X.Fmt(income) + u" zł."_s);
}

// The smaller of Deduction and Loss when there is a loss, else 0.
Currency absorbed(const TX& X, int Deduction, int Loss)
{
    if (X.A(Loss) <= kTol)
        return Currency();
    // A deduction of 1000 against a loss of 3000 gives 1000; against a loss of 700 it gives 700,
    // and the remaining 300 go to field 37.
    return X.A(Deduction) - X.A(Loss) > kTol ? X.A(Loss) : X.A(Deduction);
}

Currency lossLeft(const TX& X, int Deduction, int Absorbed, int Loss)
{
    // What remains of the loss after the absorbed part: 3000 - 1000 = 2000. Where no deduction was
    // lost the result is 0, even if there is a loss.
    if (AbsOf(X.A(Deduction)) < kTol)
        return Currency();
    return X.A(Absorbed) <= X.A(Loss) ? X.A(Loss) - X.A(Absorbed) : Currency();
}

void lostDeductions(const TX& X)
{
    // Anything in 1036 stops the calculation, and fields 37 to 41 keep the amounts they hold.
    if (!X.C->IsFieldEmpty(1036))
        return;
    switch (X.N) {
    case 37: {
        // Each lost deduction, 436 for the business and 536 for the other source, enters in full
        // when its source has no loss, and otherwise only with the part above the loss. Fields 38
        // and 39 take the rest, so 37, 38 and 39 together account for both deductions.
        Currency acc;
        if (X.A(1025) >= Currency() && X.A(1026).isZero())
            acc += X.A(436);
        if (X.A(30) >= Currency() && X.A(31).isZero())
            acc += X.A(536);
        if (X.A(1026) > kTol && X.A(436) - X.A(1026) > kTol)
            acc += X.A(436) - X.A(1026);
        if (X.A(31) > Currency() && X.A(536) - X.A(31) > kTol)
            acc += X.A(536) - X.A(31);
        X.WriteBlankZero(acc);
        break;
    }
    case 38: X.WriteBlankZero(absorbed(X, 436, 1026)); break;
    case 39: X.WriteBlankZero(absorbed(X, 536, 31)); break;
    case 40: X.WriteBlankZero(lossLeft(X, 436, 38, 1026)); break;
    case 41: X.WriteBlankZero(lossLeft(X, 536, 39, 31)); break;
    default: break;
    }
}

void pitZMarks(const TX& X)
{
    QString year;
    X.C->GetText(4, year);
    const bool after = afterApril2006();
    switch (X.N) {
    case 21:
        if (X.Opt(21, {1}) && !after)
            X.Msg(1, u"W roku "_s + year + u" podatnicy nie wypełniają poz."_s + X.L(21) + u"."_s);
        else if (!X.Opt(21, {1}) && !X.C->IsFieldEmpty(22) && after)
            X.Msg(0, u"Nie zaznaczono kwadratu w poz."_s + X.L(21) + u" "_s + u"albo niepotrzebnie podano rok w poz."_s
                         + X.L(22) + u"."_s);
        break;
    case 22:
        // A year without the tick is reported under field 21, a tick without the year here. The
        // latter waits for check mode, so a user who has just ticked the box is not warned before
        // typing the year.
        if (!X.C->IsFieldEmpty(22) && !after)
            X.Msg(1, u"W roku "_s + year + u" podatnicy nie wypełniają poz."_s + X.L(22) + u"."_s);
        else if (X.C->IsCheckMode() && X.Opt(21, {1}) && X.C->IsFieldEmpty(22) && after)
            X.Msg(0, u"Nie podano roku w poz."_s + X.L(22) + u" albo niepotrzebnie zaznaczono kwadrat "_s + u"w poz."_s
                         + X.L(21) + u"."_s);
        break;
    case 102:
        if (X.C->GetInteger(102) != 0 && !after)
            X.Msg(1, u"W roku "_s + year + u" podatnicy nie dołączają PIT/Z."_s);
        break;
    default: break;
    }
}

// The organisation chosen for the 1% and its contact text.
void oppRule(int Focused, const TX& X)
{
    TPolaFormulPIT36l_4* C = X.C;
    const int N = X.N;
    switch (X.N) {
    case 0:
    case 108:
    case 109:
    case 110:
    case 410: ApplyOPPRules(C, N, Focused, 108, 109, 110, 51, 410); break;
    case 107:
    case 404:
    case 405:
    case 406:
    case 407: BuildOPPContactText(C, N, Focused, 107, 404); break;
    default: break;
    }
}

// Revenue, costs and the income or loss of the business.
void incomeRule(const TX& X)
{
    switch (X.N) {
    case 323:
        businessAmount(X, 33, 53, u"przychodu"_s, u"Kwotę należy podać w załączniku PIT-Z."_s);
        break;
    case 424:
        businessAmount(X, 34, 54, u"kosztów"_s, u"Kwotę należy w wpisać załączniku PIT-Z."_s);
        break;
    case 325: foreignAmount(X, 130, u"przychodu"_s); break;
    case 524: foreignAmount(X, 230, u"kosztów"_s); break;
    case 23: X.WriteBlankZero(X.A(323) + X.A(324) + X.A(325)); break;
    case 24: X.WriteBlankZero(X.A(424) + X.A(524)); break;
    case 25:
    case 26: incomeOrLoss(X); break;
    case 30: X.WriteBlankZero(AtLeastZero(X.A(28) - X.A(29))); break;
    case 31: X.WriteBlankZero(AtLeastZero(X.A(29) - X.A(28))); break;
    default: break;
    }
}

// Losses of past years, contributions and deductions lost.
void deductionRule(const TX& X)
{
    TPolaFormulPIT36l_4* C = X.C;
    switch (X.N) {
    case 233:
    case 333: lossesOfPastYears(X); break;
    case 33:
        X.WriteBlankZero(X.A(233) + X.A(333));
        // The sum has just been written, so this reads the new total. Sources listed in 133
        // without any loss amount are reported at 233, where the amount belongs; the opposite case
        // is reported under 133 itself.
        if (C->IsCheckMode() && X.A(33) < kTol && !C->IsFieldEmpty(133)) {
            X.Msg(1, u"Nie wpisano kwot strat z lat ubiegłych (poz."_s + X.L(33)
                         + u") a wymieniono źródła powstania strat."_s);
            C->MoveLastMessage(233);
        }
        break;
    case 133:
        if (C->IsFieldEmpty(133) && X.A(33) > kTol)
            X.Msg(1, u"W poz."_s + X.L(133) + u" nie wymieniono źródeł strat z lat ubiegłych."_s);
        break;
    case 34: {
        Currency r = X.A(334);
        // Both sources share one limit, so losses above the income of one source also reduce the
        // room left by the other. With 25 = 10000, 233 = 4000 and nothing in 30 and 333, the limit
        // is 6000, and contributions of 7000 in 334 are cut to 6000 with a message.
        const Currency limit = AtLeastZero((X.A(25) - X.A(233)) + (X.A(30) - X.A(333)));
        if (r - limit > kTol) {
            r = limit;
            X.Msg(3, u"W poz."_s + X.L(34) + u" skorygowano kwotę składki na ubezpieczenia społeczne do wysokości "_s
                         + u"dochodu pomniejszonego o straty z lat ubiegłych."_s);
        }
        // An empty 334 gives an empty field, which keeps "not entered" apart from an entered zero.
        if (C->IsFieldEmpty(334))
            C->SetResultText(QString());
        else
            X.Write(r);
        break;
    }
    case 35: {
        Currency r = (X.A(25) + X.A(30)) - (X.A(33) + X.A(34));
        if (r < -kTol) {
            X.Msg(3, u"Skorygowane: Suma odliczeń w części E przekracza dochód o "_s + X.Fmt(-r) + u" zł."_s);
            r = Currency();
        }
        X.Write(r);
        break;
    }
    case 36: X.WriteBlankZero(X.A(436) + X.A(536)); break;
    case 37:
    case 38:
    case 39:
    case 40:
    case 41: lostDeductions(X); break;
    default: break;
    }
}

// The tax, the tax paid abroad and the health contribution.
void taxRule(const TX& X)
{
    TPolaFormulPIT36l_4* C = X.C;
    switch (X.N) {
    // The deductions lost in 37 are added back to the income, and the 19% is taken from that sum.
    case 42: X.WriteBlankZero(X.A(35) + X.A(37)); break;
    case 43: X.WriteBlankZero(X.A(42)); break;
    case 44: X.WriteBlankZero(Currency::fromLongDouble(X.A(43).toLongDouble() * 0.19L)); break;
    case 346:
        foreignAmount(X, 31, u"podatku"_s);
        if (X.A(346) > kTol && X.A(325).isZero())
            X.Msg(1, u"W poz."_s + X.L(325) + u" nie wpisano kwoty przychodu uzyskanego za granicą, "_s
                         + u"pomimo podania kwoty podatku."_s);
        break;
    case 46: {
        const Currency s = X.A(25) + X.A(30);
        Currency limit;
        // The tax is shared out by the foreign part of the income: tax 9500, foreign income 10000
        // and total income 50000 give 1900, so 2500 paid abroad is credited as 1900 and 1500 in
        // full. Without income the limit stays 0, which also avoids a division by zero.
        if (s > kTol)
            limit = Currency::fromLongDouble(X.A(44).toLongDouble() * (X.A(325) - X.A(524)).toLongDouble()
                                             / s.toLongDouble());
        // A domestic loss makes the foreign income larger than the whole income; the
        // credit still never exceeds the tax. A foreign loss bears no tax to credit.
        limit = std::max(Currency(), std::min(limit, X.A(44)));
        const Currency paid = X.A(346);
        if (paid > Currency())
            X.Write(paid - limit > kTol ? limit : paid);
        else
            X.WriteBlankZero(paid);
        break;
    }
    case 47: X.Write(AtLeastZero((X.A(44) + X.A(45)) - X.A(46))); break;
    case 48: {
        Currency r = X.A(348);
        // The contribution cannot take the tax in 47 below zero: 900 entered in 348 against a tax
        // of 700 gives 700.
        if (r - X.A(47) > kTol) {
            r = X.A(47);
            X.Msg(3, u"W poz."_s + X.L(48) + u" skorygowano kwotę składki na ubezpieczenie zdrowotne do "_s
                         + u"wysokości podatku z poz."_s + X.L(47) + u"."_s);
        }
        if (C->IsFieldEmpty(348))
            C->SetResultText(QString());
        else
            X.Write(r);
        if (X.A(48) > Currency() && X.A(48) - X.A(47) > kTol)
            X.Msg(1, u"Kwota składki z poz."_s + X.L(48) + u" jest większa od kwoty podatku z poz."_s + X.L(47)
                         + u". Należy zmniejszyć składkę do kwoty "_s + X.Fmt(X.A(47)) + u" zł!"_s);
        break;
    }
    case 49: X.Write(AtLeastZero(X.A(47) - X.A(48))); break;
    case 51: X.Write(AtLeastZero(X.A(49) + X.A(50))); break;
    case 52: X.WriteBlankZero(X.A(27) + X.A(32)); break;
    // 53 and 54 are the same difference taken both ways, so at most one of them is above zero.
    case 53: X.Write(AtLeastZero(X.A(51) - X.A(52))); break;
    case 54: X.Write(AtLeastZero(X.A(52) - X.A(51))); break;
    default: break;
    }
}

// Advances, what is left to pay and the overpayment.
void paymentRule(const TX& X)
{
    switch (X.N) {
    case 59:
        if (X.A(59) - X.A(58) > kTol)
            X.Msg(1, u"Kwota z poz."_s + X.L(59) + u" nie może przekraczać kwoty z poz."_s + X.L(58) + u"."_s);
        break;
    // 61 and 62 are opposite differences: with 58 = 1000, 59 = 600 and 60 = 500, 61 is 0 and 62 is
    // 100. Both feed 63 and 64, which form the next such pair.
    case 61: X.Write(AtLeastZero(X.A(58) - (X.A(59) + X.A(60)))); break;
    case 62: X.Write(AtLeastZero((X.A(59) + X.A(60)) - X.A(58))); break;
    case 63: X.Write(AtLeastZero((X.A(51) + X.A(56) + X.A(57) + X.A(61)) - (X.A(55) + X.A(62)))); break;
    case 64: X.Write(AtLeastZero((X.A(55) + X.A(62)) - (X.A(51) + X.A(56) + X.A(57) + X.A(61)))); break;
    default: break;
    }
}

// Attachments, the signature and the end of the pass.
void attachmentAndSignatureRule(const TX& X)
{
    TPolaFormulPIT36l_4* C = X.C;
    switch (X.N) {
    case 21:
    case 22:
    case 102: pitZMarks(X); break;
    case 104:
        if (C->GetInteger(104) > 1)
            X.Msg(0, u"W poz."_s + X.L(104) + u" wpisano "_s + QString::number(C->GetInteger(104)) + u". "_s
                         + u"Można załączyć tylko jeden NIP-1 lub NIP-3."_s);
        break;
    case 111:
        if (!C->IsFieldEmpty(111))
            X.Msg(1, u"W poz."_s + X.L(111) + u" podatnik powinien złożyć swój podpis!"_s);
        break;
    case 112: C->StopRecalc(); break;
    default: break;
    }
}

void fieldRule(int Focused, const TX& X)
{
    // Sends the field to its group. The groups have switches of their own, so a new field number
    // has to be entered both here and in its group; with one of the two missing it falls through
    // to default and nothing happens.
    switch (X.N) {
    case 0:
    case 108:
    case 109:
    case 110:
    case 410:
    case 107:
    case 404:
    case 405:
    case 406:
    case 407: oppRule(Focused, X); break;
    case 323:
    case 424:
    case 325:
    case 524:
    case 23:
    case 24:
    case 25:
    case 26:
    case 30:
    case 31: incomeRule(X); break;
    case 233:
    case 333:
    case 33:
    case 133:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41: deductionRule(X); break;
    case 42:
    case 43:
    case 44:
    case 346:
    case 46:
    case 47:
    case 48:
    case 49:
    case 51:
    case 52:
    case 53:
    case 54: taxRule(X); break;
    case 59:
    case 61:
    case 62:
    case 63:
    case 64: paymentRule(X); break;
    case 21:
    case 22:
    case 102:
    case 104:
    case 111:
    case 112: attachmentAndSignatureRule(X); break;
    default: break;
    }
}

}   // namespace

void CalcPIT36L(int FieldNo, int FocusedNo, TPITFormulCalc* Calc)
{
    // A calculator of another class, or a null pointer, makes the cast give null and the call does
    // nothing.
    auto* C = dynamic_cast<TPolaFormulPIT36l_4*>(Calc);
    if (!C)
        return;
    CheckHeaderPIT36L(FieldNo, C);
    const TX X{C, FieldNo};
    fieldRule(FocusedNo, X);
    if (C->IsCheckMode() && FieldNo == 4 && C->IsFieldEmpty(4))
        X.Msg(0, u"Nie wypełniono poz."_s + X.L(4) + u"."_s);
}
