/*
 * Works out the tax of the return, the reductions that come off it and the balance to pay or get
 * back. CalcPIT36Tax and CalcPIT36Due pick a helper by field number; it reads other fields and
 * attachments through X and writes its result back, so results pass from step to step through the
 * fields. The main chain runs from the base in 164 to the tax in 165, then 169, 177 and 180, and
 * ends in 199 and 200; the fields a step reads must be calculated before it. Helpers that carry
 * amounts from an attachment generally write zero when it exists without being present, and
 * otherwise leave the entry and at most check it.
 */
#include "returns/PIT36_12Calc.h"

#include <algorithm>
#include <cmath>

#include "formengine/UFormulField.h"
#include "formengine/UTaxManager.h"
#include "foundation/UQORUtils.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace pit36 {

namespace {

bool oneOf(int N, std::initializer_list<int> Ns)
{
    return std::find(Ns.begin(), Ns.end(), N) != Ns.end();
}

void zeroAsEmpty(const TX& X)
{
    X.C->ZeroAsEmptyAmounts = true;
}

QString whoseOf(bool Own)
{
    return Own ? QString() : u" małżonka"_s;
}

// Does not ask whether a PIT/ZG is there, so callers test zgPresent first.
Currency zgAmount(const TX& X, bool Own, int N)
{
    return Own ? SumOwnPitZGAmounts(X.C, N) : SumPartnerPitZGAmounts(X.C, N);
}

bool zgPresent(const TX& X, bool Own)
{
    return Own ? X.C->PitZGPresent : X.C->PartnerPitZGPresent;
}

bool zgExists(const TX& X, bool Own)
{
    return Own ? X.C->PitZGExists : X.C->PartnerPitZGExists;
}

// 162 and 163: income exempt with progression, carried from the PIT/ZG.
void exemptForeignIncome(int N, const TX& X)
{
    const bool own = N == 162;
    X.Suppress();
    if (zgPresent(X, own)) {
        const Currency a = zgAmount(X, own, 27);
        WarnTransferPitZG(X, N, u"dochodu"_s, whoseOf(own), a);
        X.WriteBlankZero(a);
    } else if (zgExists(X, own)) {
        X.WriteBlankZero(Currency());
    }
}

void baseForScale(const TX& X)
{
    Currency m = X.F(161);
    // On a halved return the scale is applied to half of the base, and taxByScale doubles the
    // result; both have to follow the same X.Halving().
    if (X.Halving()) {
        m = HalvedToEven(m);
    } else if (m > kTol && !X.Marked()) {
        X.Msg(1, u"Ponieważ w poz."_s + X.L(6) + u" nie zaznaczono żadnego kwadratu "_s
                     + u"nie ma pewności, że podstawa opodatkowania w poz."_s + X.L(164) + u" jest poprawnie obliczona!"_s);
    }
    X.Write(m);
}

void unmarkedTaxWarning(const TX& X, const QString& From)
{
    X.Msg(1, u"Ponieważ "_s + From + u" poz."_s + X.L(6) + u" nie zaznaczono żadnego kwadratu "_s
                 + u"nie ma pewności, że podatek w poz."_s + X.L(165) + u" jest poprawnie obliczony!"_s);
}

// The effective rate of the scale on Income (Currency units), as a fraction,
// rounded to two decimals of a percent with the field's own rounding.
long double effectiveRate(const TX& X, int Year, Currency Income)
{
    TPITFormulCalc* C = X.C;
    // The factor brings the tax to the same scale as Income.raw(), so the quotient below is a
    // plain ratio. Income must not be zero, which the caller ensures by testing it against kTol.
    // The tax is calculated before the number format is changed.
    const long double tax = std::nearbyint(C->CalcTax(Year, Income) * 10000.0L);
    TRObject& format = C->NumberFormat();
    const long double step = format.RoundStep;
    const int decimals = format.Decimals;
    // RoundAsCurrentField works with the calculator's shared format, so the step and decimals are
    // swapped for this one rounding and put back afterwards; otherwise the field itself would be
    // written with them. A tax of 8500 on 62345 is 13.634 percent, rounded to 13.63 and returned
    // as 0.1363.
    format.RoundStep = 0.01L;
    format.Decimals = 2;
    const long double rate = RoundAsCurrentField(C, tax / static_cast<long double>(Income.raw()) * 100) / 100;
    format.RoundStep = step;
    format.Decimals = decimals;
    return rate;
}

// The first-bracket limit of the year's scale, 0 when the scale has none.
Currency firstBracketLimit(const TX& X, int Year)
{
    int code = 0;
    // An unreadable or missing limit becomes 0. The pension floor in taxByScale is then 0 as well
    // and comes into play only if the tax exceeds the base.
    const Currency limit = X.C->ParseAmountText(TaxManager().Scale.Values(u"doKwoty_1_"_s + QString::number(Year)), code);
    return code == 0 ? limit : Currency();
}

void taxByScale(const TX& X)
{
    TPITFormulCalc* C = X.C;
    const int year = X.Year();
    long double w = 0;
    if (X.S({162, 163}) >= kTol) {
        // Exemption with progression: the rate of the whole income on the base.
        Currency r = X.S({161, 162});
        // The rate is taken from the base and the exempt income together, but applied to 164
        // alone. Take a halved return with 80000 in 161, 20000 in 162 and nothing in 163: r is
        // 50000 and 164 holds 40000. If the scale gives 5000 on 50000, the rate is 0.10 and the
        // tax is 4000, doubled to 8000.
        if (X.Halving())
            r = HalvedToEven(r + X.F(163));
        else if (r > kTol && !X.Marked())
            unmarkedTaxWarning(X, u"z"_s);
        if (r > kTol) {
            w = X.F(164).toLongDouble() * effectiveRate(X, year, r);
            if (X.Halving())
                w *= 2;
        }
    } else {
        const Currency pensions = X.S({376, 419});
        // The floor applies only when foreign pensions make up the whole revenue of both columns,
        // to within kTol.
        const bool onlyPensions = AbsOf(pensions) > kTol && AbsOf(X.S({80, 123}) - pensions) <= kTol;
        const Currency base = X.F(164);
        w = C->CalcTax(year, base);
        if (onlyPensions) {
            // The tax may not leave less than a fifth of the first-bracket limit.
            const Currency fifth = Currency::fromLongDouble(firstBracketLimit(X, year).toLongDouble() * 0.2L);
            // With a limit of 10000 the fifth is 2000. A base of 2100 with a tax of 180 would
            // leave 1920, so the tax drops to 100; a base below 2000 bears no tax.
            if (base - Currency::fromLongDouble(w) - fifth < -kTol)
                w = AtLeastZero(base - fifth).toLongDouble();
        }
        // Doubling comes after the floor, so the floor is measured on one half of the base.
        if (X.Halving())
            w *= 2;
        else if (w > 0.001L && !X.Marked())
            unmarkedTaxWarning(X, u"w"_s);
    }
    if (year == 0)
        X.MsgTo(2, u"Brak roku w poz."_s + X.L(5) + u" - nie mogę obliczyć podatku!"_s, 5);
    else if (C->TaxStatus() != 0)
        X.Msg(2, u"Pusta lub niewłaściwa skala podatkowa!"_s);
    X.Write(Currency::fromLongDouble(w));
}

// 167 and 168: the tax paid abroad, up to the part of the tax on the foreign income.
// A domestic loss can make that part larger than the tax; the two credits together
// still never exceed it, the spouse's taking what the taxpayer's leaves. A foreign loss
// bears no tax to credit.
void foreignTaxCredit(int N, const TX& X)
{
    const int income = N == 167 ? 867 : 868;
    const int paid = N == 167 ? 877 : 878;
    const long double u = X.S({82, 125, 127, 128}).toLongDouble();
    // The tax is shared out by the foreign income's part in the total income; a total of zero
    // gives no credit instead of a division by zero.
    const long double w = u != 0 ? X.F(165).toLongDouble() * X.F(income).toLongDouble() / u : 0;
    // The spouse's credit reads 167, so that field has to be calculated before 168.
    const Currency taxLeft = AtLeastZero(N == 167 ? X.F(165) : X.F(165) - X.F(167));
    const Currency limit = std::max(Currency(), std::min(Currency::fromLongDouble(w), taxLeft));
    const Currency paidAbroad = X.F(paid);
    // The amount paid is written unchanged while it fits the limit to within kTol, so a tiny
    // difference in the limit does not alter it. With a tax of 10000 and 20000 of 50000 earned
    // abroad the limit is 4000: 3500 paid is credited in full, 4600 is cut to 4000.
    X.WriteBlankZero(paidAbroad - limit <= kTol ? paidAbroad : limit);
}

// 867 and 868: the foreign income for the credit.
void foreignIncome(int N, const TX& X)
{
    const bool own = N == 867;
    const QString part = own ? u"D.1."_s : u"D.2."_s;
    X.Suppress();
    if (zgPresent(X, own)) {
        const Currency a = zgAmount(X, own, 28);
        WarnTransferPitZG(X, N, u"dochodu"_s, whoseOf(own), a);
        X.WriteBlankZero(a);
        if (a > kTol)
            X.Msg(3, u"Również do części "_s + part + u" został przeniesiony dochód "_s
                         + (own ? u"podatnika"_s : u"małżonka"_s) + u" z załącznika(-ów) PIT/ZG."_s);
        return;
    }
    if (zgExists(X, own)) {
        X.WriteBlankZero(Currency());
        return;
    }
    // From here on the amount is the user's own entry, which is checked against the column's
    // totals and never changed. With 5000 typed and an income of 4200 in the column, the excess of
    // 800 brings up a message.
    const Currency typed = X.F(N);
    if (typed <= kTol)
        return;
    const Currency revenue = own ? X.S({80, 127}) : X.S({123, 128});
    const Currency income = own ? X.S({82, 127}) : X.S({125, 128});
    if (revenue < kTol)
        X.Msg(1, u"W poz."_s + X.L(N) + u" wykazano kwotę dochodów uzyskanych za granicą. "_s
                     + u"Kwotę dochodów (przychodów i kosztów) należy także wpisać w części "_s + part);
    else if (typed - income > kTol && own)
        X.Msg(1, u"Dochód uzyskany za granicą wpisany w poz."_s + X.L(867)
                     + u" jest większy od sumy dochodów wykazanych w części D.1."_s
                     + u". Także w części D.1. powinien być wpisany dochód (kwota przychodów i kosztów) uzyskany za granicą. "_s
                     + u"Proszę sprawdzić."_s);
    else if (typed - income > kTol)
        X.Msg(1, u"Dochód uzyskany za granicą wpisany w poz."_s + X.L(868)
                     + u" jest większy od sumy dochodów wykazanych w części D.2.."_s
                     + u" Także w części D.2. powinien być wpisany dochód (kwota przychodów i kosztów) uzyskany za granicą. "_s
                     + u"Proszę sprawdzić."_s);
}

// 877 and 878: the tax paid abroad.
void foreignTaxPaid(int N, const TX& X)
{
    const bool own = N == 877;
    const int incomeField = own ? 867 : 868;
    const QString part = own ? u"D.1."_s : u"D.2."_s;
    X.Suppress();
    Currency m = X.F(N);
    const Currency d = X.F(incomeField);
    if (zgPresent(X, own)) {
        m = zgAmount(X, own, 29);
        WarnTransferPitZG(X, N, u"podatku"_s, whoseOf(own), m);
        X.WriteBlankZero(m);
    } else if (zgExists(X, own)) {
        X.WriteBlankZero(Currency());
    } else {
        // The whole income of the column is foreign, yet its advances are also in part D.
        const bool allForeign = own ? d > kTol && X.F(83) > kTol && AbsOf(X.S({82, 127}) - d) <= kTol
                                          && X.S({83, 129}) > kTol
                                    : d > kTol && X.S({126, 130}) > kTol && AbsOf(X.S({125, 128}) - d) <= kTol
                                          && X.S({125, 128}) > kTol;
        // This check is reached only for typed amounts. Having 5000 in 867, the same 5000 as the
        // sum of 82 and 127, and an advance in 83 suggests that the foreign tax was also entered
        // among the advances.
        if (allForeign)
            X.Msg(1, u"Podatku zapłaconego za granicą od dochodu wykazanego w części "_s + part + u" i w poz."_s
                         + X.L(incomeField) + u" nie należy wpisywać w części "_s + part + u". "_s
                         + u"Należy usunąć tę kwotę z części "_s + part + u" z kolumny \"f\" a wpisać tylko w poz."_s
                         + X.L(N) + u"."_s);
    }
    // A tax paid abroad needs a foreign income to go with it. For the spouse this is not asked
    // when box 1 or 4 of field 6 is marked.
    if (m > kTol && d < kTol && (own || !X.Opt(6, {1, 4})))
        X.MsgTo(1, u"W poz."_s + X.L(incomeField) + u" nie wpisano kwoty dochodu uzyskanego za granicą."_s, incomeField);
}

// --- Deductions from tax and the amounts due ---------------------------------------------

void healthContribution(int N, const TX& X)
{
    const bool own = N == 170;
    const Currency tax = X.F(169);
    // The taxpayer's contribution is served first and the spouse's gets what remains, so 170 must
    // be calculated before 171. With a tax of 1000 and contributions of 700 and 500, 170 gets 700
    // and 171 is cut to 300.
    const Currency room = own ? tax : tax - X.F(170);
    Currency m = X.F(own ? 370 : 371);
    if (m - room > kTol) {
        m = room;
        HealthContributionCutMessage(X.C, own, own ? 170 : 171, 169);
    }
    // An empty entry clears the field, while a typed zero is written as a zero.
    if (X.T(own ? 370 : 371).isEmpty())
        X.Clear();
    else
        X.Write(m);
    if (own) {
        const Currency d = X.F(170);
        if (d > kTol && d - tax > kTol)
            X.Msg(1, u"Kwota składki z poz."_s + X.L(170) + u" jest większa od kwoty podatku z poz."_s + X.L(169)
                         + u". Należy zmniejszyć składkę do kwoty "_s + X.A(tax) + u" zł!"_s);
    } else if (X.F(171) > kTol) {
        const Currency d = X.S({170, 171});
        if (d > kTol && d - tax > kTol)
            X.Msg(1, u"Suma składek z poz."_s + X.L(170) + u" i "_s + X.L(171) + u" jest większa od kwoty podatku z poz."_s
                         + X.L(169) + u" o "_s + X.A(d - tax) + u" zł!"_s);
    }
}

// 172 and 173: deductions from tax carried from the PIT/O, shared between the
// spouses in proportion to their entries when together they exceed the tax left.
void taxDeductions(int N, const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    const bool own = N == 172;
    const Currency taxLeft = X.F(169) - X.S({170, 171});
    // On a return that is not joint the spouse's field skips this branch, and an existing PIT/O
    // then sets it to zero.
    if (C->PitOPresent && (own || X.Joint())) {
        QString alias;
        FormatSymbolNumber(C->PitOTemplate, 1, alias);
        const int ownField = own ? 40 : 41;
        const int otherField = own ? 41 : 40;
        Currency u = X.FO(alias, ownField);
        const Currency h = u;
        if (u > kTol) {
            const Currency d = X.FO(alias, otherField);
            const Currency r = AtLeastZero(taxLeft);
            // Both spouses' fields run this same calculation with the entries swapped, so their
            // shares add up to the tax left. Entries of 600 and 400 against 500 left give 0.6 *
            // 500 = 300 and 0.4 * 500 = 200.
            if (u + d - r > kTol) {
                const long double both = (u + d).toLongDouble();
                const long double v =
                    CompareFloatEps(both, 0, 1e-7L) != 0 ? u.toLongDouble() / both : 0;
                const QString sumOf = u" zał. PIT/O tak aby suma odliczeń z poz."_s + X.L(172) + u" i "_s + X.L(173)
                                      + u" nie przekraczała kwoty podatku po odjęciu kwoty składek na ubezp. zdrowotne."_s;
                if (!own)
                    X.Msg(3, u"Przeniesiono odliczenia małżonka z poz."_s + QString::number(41) + sumOf);
                else if (!d.isZero())
                    X.Msg(3, u"Przeniesiono odliczenia podatnika z poz."_s + QString::number(40) + sumOf);
                else
                    X.Msg(3, u"Przeniesiono odliczenia podatnika z poz."_s + QString::number(40)
                                 + u" zał. PIT/O tak aby nie przekraczała "_s
                                 + u"kwoty podatku po odjęciu kwoty składek na ubezp. zdrowotne."_s);
                u = Currency::fromLongDouble(v * r.toLongDouble());
                if (X.Final() && u > kTol) {
                    if (own && X.F(80).isZero())
                        X.Msg(0, u"Nie wpisano przychodów podatnika w cz.D.1., a w PIT/O wpisano odliczenia od podatku."_s);
                    else if (!own && X.F(123).isZero())
                        X.Msg(0, u"Nie wpisano przychodów małżonka w cz. D.2., a w PIT/O wpisano odliczenia od podatku "
                                 u"małżonka."_s);
                }
            }
        } else {
            WarnTransferPitO(X, N, u"podatku po odliczeniu składki"_s, h);
        }
        // The decision rests on the amount before the cut, so a deduction reduced to nothing still
        // shows a zero.
        if (h > kTol)
            X.Write(u);
        else
            X.WriteBlankZero(u);
    } else if (C->PitOExists) {
        X.WriteBlankZero(Currency());
    } else if (own && X.F(173) < kTol) {
        // Without a PIT/O the entries are only checked. When the spouse also has a deduction, the
        // check waits for 173, which compares the sum of both, so the excess is not reported
        // twice.
        const Currency d = X.F(172);
        if (d > kTol && d - taxLeft > kTol)
            X.Msg(1, u"Kwota odliczeń podatnika z poz."_s + X.L(172) + u" jest większa od kwoty podatku z poz."_s
                         + X.L(169) + u" pomniejszonego o kwotę składki z poz."_s + X.L(170) + u" i "_s + X.L(171)
                         + u" o "_s + X.A(d - taxLeft) + u" zł! "_s + u"Należy skorygować kwotę odliczeń."_s);
    } else if (!own && X.F(173) > kTol) {
        const Currency d = X.S({172, 173});
        if (d > kTol && d - taxLeft > kTol)
            X.Msg(1, u"Suma odliczeń z poz."_s + X.L(172) + u" i "_s + X.L(173) + u" jest większa od kwoty podatku z poz."_s
                         + X.L(169) + u" pomniejszonego o sumę kwot składek z poz."_s + X.L(170) + u" i "_s + X.L(171)
                         + u" o "_s + X.A(d - taxLeft) + u" zł! "_s + u"Należy skorygować kwoty odliczeń."_s);
    }
}

// 174: the relief carried from the PIT/D, by role and filing variant.
void reliefFromPitD(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    if (C->PitDPresent) {
        const QString& d = C->PitDAlias;
        Currency a;
        if (C->SpouseRole) {
            a = X.FO(d, X.Joint() ? 174 : 55);
        } else if (X.Opt(6, {1})) {
            a = X.FO(d, 54);
            // Field 51 is used only when both 54 and 55 are empty.
            if (a < kTol && X.FO(d, 55) < kTol)
                a = X.FO(d, 51);
        } else {
            a = X.FO(d, 51);
        }
        WarnTransferPitD(X, 174, u"odliczeń"_s, QString(), a);
        QString texts;
        C->ConcatTextsOf(d, {51, 54, 55}, texts);
        // The relief is written if any of the three PIT/D fields holds text, even a zero; when all
        // are empty, 174 keeps what it had.
        if (!texts.isEmpty())
            X.Write(a);
    } else if (C->PitDExists) {
        X.WriteBlankZero(Currency());
    }
}

void deductibleRelief(const TX& X)
{
    const Currency r = X.F(174);
    // What is left of the tax after contributions and deductions caps the relief. With a relief of
    // 800 and 500 left, 175 gets 500 and the unused 300 goes to 176.
    const Currency h = X.F(169) - X.S({170, 171, 172, 173});
    if (r < kTol)
        zeroAsEmpty(X);
    X.Write(AtLeastZero(r - h > kTol ? h : r));
}

// 184: what was actually paid, entered where the return has self-computed advances.
void advancesPaid(int FocusedNo, const TX& X)
{
    const Currency m = X.S({49, 55, 65, 53, 59, 69, 92, 98, 108, 96, 102, 112, 127, 128});
    // Without amounts in these income fields 184 is not left to the user and simply repeats the
    // total of the advances in 181.
    if (m < kTol) {
        X.Write(X.F(181));
        return;
    }
    // When the focused field is one of those the entry depends on, the old amount in 184 is
    // dropped. This comes before the check below, so a final run reports the field as empty.
    // Advances carried from PIT/M clear it separately in childrenFromPitM.
    if (oneOf(FocusedNo, {45, 48, 59, 64, 69, 74, 79, 88, 91, 102, 107, 112, 117, 122, 129, 130, 353, 354, 396, 397}))
        if (TFormulField* f = X.C->FieldByNumber(184))
            f->ClearValue();
    if (X.Final() && X.F(184) < kTol && X.F(181) > kTol) {
        // A value typed below zero is named for its sign where every position is.
        if (!TypedBelowZero(X.C, 184))
            X.Msg(1, u"Nie wpisano kwoty w poz."_s + X.L(184) + u"."_s);
    }
}

// 195 to 198: the settlement lines.
void settlementLine(int N, const TX& X)
{
    const bool first = N == 195 || N == 197;
    const Currency h = X.F(first ? 189 : 190);
    const Currency d = first ? X.S({191, 193}) : X.S({192, 194});
    // 195 and 196 take what the first amount has over the other two, 197 and 198 the reverse. With
    // 1000 in 189 and 600 in 191 and 193 together, 195 gets 400 and 197 gets 0.
    const Currency v = AtLeastZero(N <= 196 ? h - d : d - h);
    // A settled line shows its zero; a line with nothing on either side stays blank.
    if (h > kTol || d > kTol)
        X.Write(v);
    else
        X.WriteBlankZero(v);
}

} // namespace

// The order of the cases is not the order of calculation: 167 and 168 read 867, 868, 877 and 878,
// which stand further down.
void CalcPIT36Tax(int FieldNo, int, TRek36&, const TX& X)
{
    switch (FieldNo) {
    case 162:
    case 163: exemptForeignIncome(FieldNo, X); break;
    case 164: baseForScale(X); break;
    case 165: taxByScale(X); break;
    case 167:
    case 168: foreignTaxCredit(FieldNo, X); break;
    case 169: X.Write(AtLeastZero(X.S({165, 166}) - X.S({167, 168}))); break;
    case 867:
    case 868: foreignIncome(FieldNo, X); break;
    case 877:
    case 878: foreignTaxPaid(FieldNo, X); break;
    default: break;
    }
}

void CalcPIT36Due(int FieldNo, int FocusedNo, TRek36&, const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    switch (FieldNo) {
    case 0:
    case 312:
    case 313:
    case 314:
    case 814: ApplyOPPRules(C, FieldNo, FocusedNo, 312, 313, 314, 180, 814); break;
    case 311:
    case 404:
    case 405:
    case 406:
    case 407: BuildOPPContactText(C, FieldNo, FocusedNo, 311, 404); break;
    case 170:
    case 171: healthContribution(FieldNo, X); break;
    case 172:
    case 173: taxDeductions(FieldNo, X); break;
    case 174: reliefFromPitD(X); break;
    case 175: deductibleRelief(X); break;
    case 176:
        if (X.F(174) < kTol)
            zeroAsEmpty(X);
        X.Write(X.F(174) - X.F(175));
        break;
    case 177: X.Write(AtLeastZero(X.F(169) - X.S({170, 171, 172, 173, 175}))); break;
    case 180: X.Write(AtLeastZero(X.S({177, 178, 179}))); break;
    case 181: X.Write(X.S({83, 126, 129, 130})); break;
    // 182 and 183 are the two sides of one difference, so at most one is above zero: 5000 in 180
    // against 5600 in 181 gives 0 and 600.
    case 182: X.Write(AtLeastZero(X.F(180) - X.F(181))); break;
    case 183: X.Write(AtLeastZero(X.F(181) - X.F(180))); break;
    case 184: advancesPaid(FocusedNo, X); break;
    case 195:
    case 196:
    case 197:
    case 198: settlementLine(FieldNo, X); break;
    case 199:
    case 200: {
        const Currency owed = X.S({180, 185, 186, 187, 188, 195, 196});
        const Currency paid = X.S({184, 197, 198});
        X.Write(AtLeastZero(FieldNo == 199 ? owed - paid : paid - owed));
        break;
    }
    default: break;
    }
}

} // namespace pit36
