/*
 * Works out the return from the loss deductions (133) down to the tax base (161), one field per
 * call, and reports amounts that exceed the income left to cover them. Income less the first
 * deductions gives 137 and 138; the attachment deductions, reductions and exemptions are then
 * measured against these two, and 161 gathers the result. Fields mostly come in pairs, the
 * taxpayer's first and the spouse's next, and k is 0 or 1 accordingly. All state lives in the
 * return's fields, so a field is right only if those it reads are already up to date. On a joint
 * return the interest and housing expenses are also split between the spouses, and the limits of
 * the later fields use those shares.
 */
#include "returns/PIT36_12Calc.h"

#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace pit36 {

namespace {

// Both ends of the band are included. Elsewhere a plain test below kTol is used, which also takes
// in negative amounts.
bool nearZero(Currency V)
{
    return V <= kTol && V >= -kTol;
}

Currency scaled(long double Zloty)
{
    return Currency::fromLongDouble(Zloty);
}

QString whoseOf(int K)
{
    return K == 0 ? u"podatnika"_s : u"małżonka"_s;
}

// 133 and 134: losses with the other deductions must not exceed the income.
void losses(int N, const TX& X)
{
    const int k = N - 133;
    // For 133 this picks 131, 82 and 127; for 134 it picks 132, 125 and 128.
    const int deduction = 131 + k, income = k == 0 ? 82 : 125, children = 127 + k;
    const Currency d = X.S({deduction, N});
    const Currency i = X.S({income, children});
    // With 1000 in 131, 5000 in 133 and an income of 4000, the message names an excess of 2000.
    // Without income it only says that there is nothing to deduct from.
    if (d - i > kTol) {
        if (i > kTol)
            X.Msg(1, u"Suma odliczeń z poz."_s + X.L(deduction) + u" i "_s + X.L(N) + u" przekracza dochód "_s
                         + whoseOf(k) + u" wykazany w poz."_s + X.L(income) + u" i "_s + X.L(children) + u" o "_s
                         + X.A(d - i) + u" zł. Należy zmniejszyć kwotę odliczenia."_s);
        else
            X.Msg(1, u"W poz."_s + X.L(deduction) + u" i "_s + X.L(N) + u" wpisano odliczenia, "_s + u"chociaż w poz."_s
                         + X.L(income) + u" i "_s + X.L(children) + u" nie wystąpił dochód."_s);
    }
    // Text field 333 serves both columns, so it is checked once, in the turn of 134, and only in
    // the final pass.
    if (N != 134 || !X.Final() || X.T(333).isEmpty())
        return;
    // A value typed below zero is named for its sign where every position is.
    if (TypedBelowZero(X.C, 133) || (X.Joint() && TypedBelowZero(X.C, 134)))
        return;
    if (X.Joint() && X.S({133, 134}) < kTol)
        X.MsgTo(0, u"Nie wpisano kwot w poz."_s + X.L(133) + u" i/lub "_s + X.L(134)
                       + u" lub niepotrzebnie wpisano tekst w poz."_s + X.L(333) + u"."_s, 133);
    else if (!X.Joint() && X.F(133) < kTol)
        X.MsgTo(0, u"Nie wpisano kwoty w poz."_s + X.L(133) + u" lub niepotrzebnie wpisano tekst w poz."_s + X.L(333)
                       + u"."_s, 133);
}

// 135 and 136: contributions as typed in 335 / 336, up to the income left after
// the other deductions.
void socialInsurance(int N, const TX& X)
{
    const int k = N - 135;
    const Currency income = k == 0 ? X.S({82, 127}) : X.S({125, 128});
    const Currency deductions = X.S({131 + k, 133 + k});
    const Currency q = income - deductions;
    // The typed amount stays in 335 or 336 and only the limited copy goes to 135 or 136, so a
    // later rise in income can restore the full contribution.
    Currency m = X.F(N + 200);
    const QString corrected = u"W poz."_s + X.L(N) + u" skorygowano kwotę ubezpieczenia społecznego "_s + whoseOf(k)
                              + u" do wysokości "_s + u"dochodu pomniejszonego o odliczenia."_s;
    // With income 10000, other deductions 3000 and 8000 typed, q is 7000 and m drops from 8000 to
    // 7000.
    if (q > kTol && m - q > kTol) {
        m = q;
        X.Msg(3, corrected);
    }
    // No income is left, so any typed contribution becomes zero. The test on m keeps the message
    // away when nothing was there to correct.
    if (q < kTol && !nearZero(m)) {
        m = Currency();
        X.Msg(3, corrected);
    }
    // An untouched source field leaves this one empty, while a typed zero is written as a zero.
    if (X.T(N + 200).isEmpty())
        X.Clear();
    else
        X.Write(m);
}

// 137 and 138: income after the deductions of the table above.
void incomeAfterDeductions(int N, const TX& X)
{
    const int k = N - 137;
    const int income = k == 0 ? 82 : 125;
    // With income 10000 and deductions of 4000, 3000 and 1000 the result is 2000. Field 135 or 136
    // is already limited by then, so an overrun comes from the first two deductions.
    Currency v = X.S({income, 127 + k}) - X.S({131 + k, 133 + k, 135 + k});
    if (v < -kTol) {
        X.Msg(3, u"W poz."_s + X.L(N) + u" skorygowano sumę odliczeń z poz."_s + X.L(131 + k) + u", "_s
                     + X.L(133 + k) + u" i "_s + X.L(135 + k) + u" do wysokości sumy dochodów z poz."_s + X.L(income)
                     + u" i "_s + X.L(127 + k) + u"."_s);
        v = Currency();
    }
    // Only the spouse's column can show its zero as blank, and only with option 1 or 4 of field 6.
    if (N == 138 && X.Opt(6, {1, 4}))
        X.WriteBlankZero(v);
    else
        X.Write(v);
}

// 139 and 140: deductions from income carried from the first PIT/O, up to the income.
void pitODeductions(int N, const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    const int k = N - 139;
    const int pitOField = 28 + k, income = 137 + k, revenue = k == 0 ? 80 : 123;
    // Three cases follow: a present PIT/O supplies the amount, one that exists without being
    // present gives a blank zero, and with neither the typed amount is kept and merely checked.
    // The spouse's column takes the first case only on a joint return.
    if (C->PitOPresent && (k == 0 || X.Joint())) {
        QString alias;
        FormatSymbolNumber(C->PitOTemplate, 1, alias);
        Currency a = X.FO(alias, pitOField);
        // Keeps the amount from before the limit. If PIT/O gives 800 and the income is 0, a
        // becomes 0 but h is still 800, so a visible zero is written instead of a blank.
        const Currency h = a;
        if (a > kTol) {
            const Currency q = X.F(income);
            if (a - q > kTol) {
                X.Msg(3, u"Przeniesiono odliczenia "_s + whoseOf(k) + u" z poz."_s + QString::number(pitOField)
                             + u" zał. PIT/O w wysokości dochodu z poz."_s + X.L(income) + u"."_s);
                a = q;
                if (X.Final()) {
                    if (k == 0 && X.F(revenue) < kTol)
                        X.Msg(1, u"Nie wpisano dochodów podatnika, a w PIT/O wpisano odliczenia od dochodów."_s);
                    if (k == 1 && X.F(revenue).isZero() && X.Joint())
                        X.Msg(0, u"Nie wpisano dochodów małżonka, a w PIT/O wpisano odliczenia od dochodów."_s);
                }
            }
        } else {
            WarnTransferPitO(X, N, u"dochodu"_s, a);
        }
        if (h > kTol)
            X.Write(a);
        else
            X.WriteBlankZero(a);
        return;
    }
    if (C->PitOExists) {
        X.WriteBlankZero(Currency());
        return;
    }
    const Currency a = X.F(N);
    const Currency q = X.F(income);
    // With 500 typed and an income of 300, the message reports 200 too much and asks for 300.
    // AtLeastZero keeps the suggested amount from going negative.
    if ((k == 0 ? a > kTol : a > Currency()) && a - q > kTol)
        X.Msg(1, u"Kwota odliczeń "_s + whoseOf(k) + u" z poz."_s + X.L(N) + u" jest większa od kwoty dochodu z poz."_s
                     + X.L(income) + u" o "_s + X.A(a - q) + u" zł! Należy skorygować kwotę odliczeń "_s + whoseOf(k)
                     + u" do kwoty "_s + X.A(AtLeastZero(q)) + u" zł."_s);
}

// Used only to see whether the PIT/D fields hold any text, which tells a typed zero from an empty
// form.
QString pitDTexts(const TX& X, const QList<int>& Ns)
{
    QString t;
    X.C->ConcatTextsOf(X.C->PitDAlias, Ns, t);
    return t;
}

// 141: housing-loan interest from PIT/D, up to the income left after PIT/O.
void housingInterest(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    if (C->PitDPresent) {
        Currency a = X.FromPitD(32, 36, 35, 32, true);
        // As in the PIT/O deductions, the amount before the limit decides whether a zero result is
        // shown or left blank.
        const Currency h = a;
        WarnTransferPitD(X, 141, u"odsetek"_s, u"dochodu"_s, a);
        // The limit is common to both spouses: incomes of 5000 and 3000 less PIT/O deductions of
        // 1000 and 500 leave 6500 for the interest.
        const Currency q = X.S({137, 138}) - X.S({139, 140});
        if (a - q > kTol) {
            a = q;
            X.Msg(3, u"Do poz."_s + X.L(141) + u" przeniesiono z zał. PIT/D kwotę odliczeń w wysokości sumy kwot z poz."_s
                         + X.L(137) + u" i "_s + X.L(138) + u" pomniejszonej o sumę kwot z poz."_s + X.L(139) + u" i "_s + X.L(140) + u"."_s);
        }
        // The income left can be negative, and a was just lowered to it, so the floor has to come
        // after the limit.
        a = AtLeastZero(a);
        if (h > kTol || !pitDTexts(X, {32, 35, 36}).isEmpty())
            X.Write(a);
        else
            X.WriteBlankZero(a);
        return;
    }
    if (C->PitDExists) {
        X.WriteBlankZero(Currency());
        return;
    }
    const Currency a = X.F(141);
    if (a <= kTol)
        return;
    const Currency q = X.S({137, 138}) - X.S({139, 140});
    if (a - q > kTol)
        X.Msg(1, u"Odliczenie w poz."_s + X.L(141) + u" przekracza sumę kwot z poz."_s + X.L(137) + u" i "_s + X.L(138)
                     + u" pomniejszoną o sumę kwot z poz."_s + X.L(139) + u" i "_s + X.L(140)
                     + u". Należy skorygować wielkość odliczenia do kwoty "_s + X.A(AtLeastZero(q)) + u" zł."_s);
}

// 144: housing expenses from PIT/D.
void housingExpenses(const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    if (C->PitDPresent) {
        // No income limit is applied here; 145 takes what fits this year and 146 keeps the rest.
        const Currency a = X.FromPitD(42, 46, 45, 42, false);
        WarnTransferPitD(X, 144, u"odliczeń"_s, QString(), a);
        // With no text in the PIT/D fields the field is not written at all and keeps its present
        // content.
        if (!pitDTexts(X, {42, 45, 46}).isEmpty())
            X.Write(a);
    } else if (C->PitDExists) {
        X.WriteBlankZero(Currency());
    }
}

// 145 deductible this year, 146 left for the years after.
void housingExpensesThisYear(int N, const TX& X)
{
    const Currency a = X.F(144);
    if (N == 146) {
        if (a < kTol)
            X.C->ZeroAsEmptyAmounts = true;
        // Needs 145 first. If 144 is 1000 and the income left is 600, 145 is 600 and 146 is 400.
        X.Write(a - X.F(145));
        return;
    }
    // Unlike the limit for the interest, this one also takes off the interest itself and the
    // reductions in 142 and 143.
    const Currency q = AtLeastZero(X.S({137, 138}) - X.S({139, 140, 141, 142, 143}));
    if (a < kTol)
        X.C->ZeroAsEmptyAmounts = true;
    X.Write(a - q > kTol ? q : a);
}

// The taxpayer's share of the interest (141) or of the expenses (145) in
// proportion to the two incomes left, kept within each spouse's income.
long double taxpayersShare(int Total, const TX& X)
{
    // Incomes left to the taxpayer (o) and the spouse (p). The expenses come after the reductions,
    // so for 145 those are taken off as well.
    Currency o, p;
    if (Total == 141) {
        o = X.F(137) - X.F(139);
        p = X.F(138) - X.F(140);
    } else {
        o = X.F(137) - X.S({139, 142});
        p = X.F(138) - X.S({140, 143});
    }
    // Incomes of 6000 and 2000 give 0.75, so 750 of a total of 1000 is the taxpayer's. When the
    // incomes add up to zero the whole total goes to the taxpayer, which also avoids dividing by
    // zero.
    const long double v = (o + p).isZero() ? 1.0L : static_cast<long double>(o.raw()) / (o + p).raw();
    // Compared in ten-thousandths, unrounded.
    const long double u = X.F(Total).raw(), tol = kTol.raw();
    long double w = v * u;
    // With both incomes non-negative and the total within their sum, the proportional share
    // already fits both spouses, so this bound and the next act only outside that case.
    if (w - o.raw() > tol)
        w = o.raw();
    if (u - w - p.raw() > tol)
        w = u - p.raw();
    // Incomes of -1000 and 5000 make the ratio -0.25; the floor then gives the taxpayer nothing.
    // The division turns raw units back into zlotys.
    return w < 0 ? 0.0L : w / Currency::kScale;
}

// Writes an amount into a share field by number, or empties it when there is none.
void setShare(const TX& X, int N, long double Zloty)
{
    // Check mode must leave the return unchanged, so nothing is set or emptied then.
    if (X.C->IsCheckMode())
        return;
    if (scaled(Zloty) > kTol)
        X.C->SetAmount(N, Zloty);
    else
        X.C->SetText(N, QString());
}

void shares(int N, int Focused, const TX& X)
{
    TPolaFormulPIT36_12* C = X.C;
    if (X.Joint() && N != Focused)
        X.Suppress();
    switch (N) {
    // The two shares always complement each other to 141. The one being edited is kept and the
    // other takes the rest: with 900 in 141 and 300 typed in 342, 341 becomes 600. When neither is
    // edited, 341 is worked out first and 342 follows from it.
    case 341:
        if (Focused == 341)
            return;
        if (Focused == 342)
            setShare(X, 341, (X.F(141) - X.F(342)).toLongDouble());
        else if (!X.Joint() || X.F(141) <= kTol)
            setShare(X, 341, X.F(141).toLongDouble());
        else
            setShare(X, 341, taxpayersShare(141, X));
        return;
    case 342:
        // An edit of the spouse's share updates the taxpayer's at once, without waiting for the
        // turn of 341.
        if (Focused == 342)
            C->SetAmount(341, (X.F(141) - X.F(342)).toLongDouble());
        else
            setShare(X, 342, (X.F(141) - X.F(341)).toLongDouble());
        return;
    // The same scheme for the housing expenses in 145, with 345 and 346 as the shares.
    case 345:
        if (Focused == 345)
            return;
        if (Focused == 346)
            X.WriteBlankZero(X.F(145) - X.F(346));
        else if (!X.Joint() || X.F(145) <= kTol)
            X.WriteBlankZero(X.F(145));
        else
            X.WriteBlankZero(scaled(taxpayersShare(145, X)));
        return;
    case 346:
        if (Focused == 346)
            C->SetAmount(345, (X.F(145) - X.F(346)).toLongDouble());
        else
            X.WriteBlankZero(X.F(145) - X.F(345));
        return;
    default: return;
    }
}

// Both forms close the sentence, so callers continue with a space and a new sentence.
QString partSuffix(int K, const TX& X)
{
    if (!X.Joint())
        return u"."_s;
    return K == 0 ? u" (w części przypadającej na podatnika)."_s : u" (w części przypadającej na małżonka)."_s;
}

void interestSplitHint(const TX& X)
{
    X.MsgTo(3, u"Podział odsetek z poz."_s + X.L(141) + u" na podatnika i małżonka można skorygować w poz."_s + X.L(341)
                   + u" lub "_s + X.L(342) + u"."_s, 341);
}

// 142 and 143: a reduction may not exceed the income left.
void reductions(int N, const TX& X)
{
    const int k = N - 142;
    const Currency a = X.F(N);
    // On a joint return the person's own share of the interest counts. With 5000 in 137, 1000 in
    // 139 and 500 in 341, q is 3500, and a reduction of 4000 is reported with 3500 as the amount
    // to lower to.
    const Currency q =
        AtLeastZero(X.F(137 + k) - (X.Joint() ? X.S({139 + k, 341 + k}) : X.S({139 + k, 141 + k})));
    if (a - q <= kTol)
        return;
    X.Msg(1, u"Kwota obniżki z poz."_s + X.L(N) + u" jest większa od kwoty dochodu z poz."_s + X.L(137 + k)
                 + u" po odliczeniu sumy kwot z poz."_s + X.L(139 + k) + u" i "_s + X.L(141) + partSuffix(k, X)
                 + u" Należy pomniejszyć obniżkę do kwoty "_s + X.A(q) + u" zł!"_s);
    // Moving interest to the other spouse can raise this limit, so the hint appears only when
    // there is interest to move.
    if (X.F(141) > kTol && X.Joint())
        interestSplitHint(X);
}

// 147 and 148: exempt income, alone among the exemptions and within the income left.
void exemptIncome(int N, const TX& X)
{
    const int k = N - 147;
    const Currency a = X.F(N);
    if (a <= kTol)
        return;
    // This check, the next one and the limit are independent, so one amount can bring several
    // messages.
    if (X.F(131 + k) > kTol)
        X.Msg(1, u"Jednocześnie wpisano kwoty w poz."_s + X.L(N) + u" oraz "_s + X.L(131 + k)
                     + u". Nie można jednocześnie korzystać z odliczenia dwóch różnych dochodów zwolnionych od podatku."_s);
    if (X.F(142 + k) > kTol)
        X.Msg(1, u"Jednocześnie wpisano kwoty w poz."_s + X.L(N) + u" oraz "_s + X.L(142 + k)
                     + u". Nie można jednocześnie korzystać z odliczenia dochodu zwolnionego i dodatkowej obniżki."_s);
    // Reads the shares, so 341, 342, 345 and 346 must be current even on a single return, where
    // 341 and 345 take the whole amounts. With 8000 in 137, 1000 in 139, 500 in 341 and 1500 in
    // 345, at most 5000 can be exempt.
    const Currency q = X.F(137 + k) - X.S({139 + k, 341 + k, 345 + k});
    if (a - q <= kTol)
        return;
    // The amount to lower to is never below nothing.
    X.Msg(1, u"Kwota dochodu zwolnionego od podatku z poz."_s + X.L(N) + u" jest większa od kwoty dochodu z poz."_s
                 + X.L(137 + k) + u" po odliczeniu sumy kwot z poz."_s + X.L(139 + k) + u", "_s + X.L(141) + u" i "_s
                 + X.L(145) + partSuffix(k, X) + u" Należy pomniejszyć kwotę dochodu zwolnionego do kwoty "_s
                 + X.A(AtLeastZero(q)) + u" zł!"_s);
    if (X.F(145) > kTol && X.Joint()) {
        interestSplitHint(X);
        X.MsgTo(3, u"Podział wydatków z poz."_s + X.L(145) + u" na podatnika i małżonka można skorygować w poz."_s
                       + X.L(345) + u" lub "_s + X.L(346) + u"."_s, 345);
    }
}

} // namespace

// Picks the rule by field number; 149 to 161 belong to CalcPIT36Base. Only the share fields need
// to know which field is being edited.
void CalcPIT36Deductions(int FieldNo, int FocusedNo, TRek36&, const TX& X)
{
    switch (FieldNo) {
    case 133:
    case 134: losses(FieldNo, X); break;
    case 333:
        // The reverse of the check made with 134: losses are deducted but their sources are not
        // named.
        if (X.T(333).isEmpty() && X.S({133, 134}) > kTol)
            X.Msg(0, u"Brak wymienionych źródeł strat dla poz."_s + X.L(133) + u" i "_s + X.L(134) + u"."_s);
        break;
    case 135:
    case 136: socialInsurance(FieldNo, X); break;
    case 137:
    case 138: incomeAfterDeductions(FieldNo, X); break;
    case 139:
    case 140: pitODeductions(FieldNo, X); break;
    case 141: housingInterest(X); break;
    case 142:
    case 143: reductions(FieldNo, X); break;
    case 144: housingExpenses(X); break;
    case 145:
    case 146: housingExpensesThisYear(FieldNo, X); break;
    case 147:
    case 148: exemptIncome(FieldNo, X); break;
    case 341:
    case 342:
    case 345:
    case 346: shares(FieldNo, FocusedNo, X); break;
    default: break;
    }
}

namespace {

// 149 and 150: the sum of the lost rights, alone among the exemptions.
void lostRights(int N, int Focused, const TX& X)
{
    const int k = N - 149;
    const int first = 449 + k;
    const QList<int> parts{first, 749 + k, 849 + k};
    const Currency v = X.S(parts);
    // With no parts the field is normally left as it stands, so an amount typed straight into it
    // survives. While a part is being edited it is rewritten even at zero, so deleting the last
    // part clears the sum.
    if (v > Currency() || parts.contains(Focused))
        X.WriteBlankZero(v);
    if (v <= kTol)
        return;
    // Each column has its own two rivals: 147 and 350 for the taxpayer, 148 and 393 for the
    // spouse. The message is attached to the first part of the sum.
    for (const int other : {147 + k, k == 0 ? 350 : 393})
        if (X.F(other) > kTol)
            X.MsgTo(1, u"Nie można jednocześnie wpisać kwot w poz."_s + X.L(N) + u" oraz "_s + X.L(other) + u"."_s,
                    first);
}

// 151 to 160: what the lost rights add to the base, and how much of them the
// business and the special-branch losses cover.
void addedAmounts(int N, const TX& X)
{
    // Odd numbers are the taxpayer's and even ones the spouse's. For 156, k is 1 and own is 155,
    // so one case below serves both columns.
    const int k = (N - 151) % 2;
    // Any text in 1149 or 1150 switches the calculation off for that column, and its fields keep
    // their content.
    if (!X.T(1149 + k).isEmpty())
        return;
    const int income = k == 0 ? 51 : 94, loss = k == 0 ? 52 : 95;
    const int workIncome = k == 0 ? 1051 : 1094, workLoss = k == 0 ? 1052 : 1095;
    const int exempt = k == 0 ? 54 : 97, rowIncome = k == 0 ? 57 : 100, rowLoss = k == 0 ? 58 : 101;
    const int own = N - k;
    // The work fields are written when the business row is calculated.
    if (own == 151)
        (void)X.F(income);
    // Read for its effect, before workLoss is taken below. Fields 155 and 159 depend only on
    // rowLoss and do without it.
    if (own == 151 || own == 153 || own == 157)
        (void)X.F(loss);
    // Two separate pairs follow: b is set against the business loss l, and r against the
    // special-branch loss m.
    const Currency b = X.S({449 + k, 849 + k});
    const Currency l = X.F(workLoss);
    const Currency r = X.F(749 + k);
    const Currency m = X.F(rowLoss);
    Currency v;
    switch (own) {
    case 151:
        // Without a loss the whole lost right adds to the base; with a smaller loss only the part
        // above it does. For b of 1000 and l of 300 that is 700. The b and r parts are added
        // together.
        if (X.S({workIncome, exempt}) >= Currency() && X.F(workLoss).isZero())
            v += b;
        if (X.F(rowIncome) >= Currency() && m < kTol)
            v += r;
        if (l > kTol && b - l > kTol)
            v += b - l;
        if (m > Currency() && r - m > kTol)
            v += r - m;
        break;
    case 153:
        // The part of the loss used up is the smaller of the two: b of 1000 against a loss of 1500
        // gives 1000, against a loss of 300 gives 300.
        if (l > kTol)
            v = b - l > kTol ? l : b;
        break;
    case 155:
        if (m > kTol)
            v = r - m > kTol ? m : r;
        break;
    case 157:
        // What is left of the loss after 153, which must be calculated first: 1500 less 1000
        // leaves 500. Without a lost right nothing is reported here, even if there is a loss.
        if (!nearZero(b)) {
            const Currency covered = X.F(153 + k);
            v = covered > l ? Currency() : l - covered;
        }
        break;
    case 159:
        // The same remainder for the special branch, taken from 155 or 156.
        if (!nearZero(r)) {
            const Currency covered = X.F(155 + k);
            v = covered > m ? Currency() : m - covered;
        }
        break;
    default: return;
    }
    X.WriteBlankZero(v);
}

// 161: the income left after every deduction, with what the lost rights add.
void taxBase(const TX& X)
{
    Currency m = X.S({137, 138}) - X.S({139, 140, 141, 142, 143, 145, 147, 148});
    // The floor comes before 151 and 152 are added, so excess deductions cannot eat into them.
    // Incomes of 1000, deductions of 1200 and 300 in 151 give a base of 300, not 100.
    if (m < Currency()) {
        X.Msg(3, u"W sumowaniu poz."_s + X.L(161) + u" skorygowano kwotę odliczeń do wysokości dochodu z poz."_s
                     + X.L(137) + u" i "_s + X.L(138) + u"."_s);
        m = Currency();
    }
    X.Write(m + X.S({151, 152}));
}

} // namespace

// Handles 149 to 161 and ignores other numbers. The sums in 149 and 150 are not read by the later
// fields, which go back to the parts themselves.
void CalcPIT36Base(int FieldNo, int FocusedNo, TRek36&, const TX& X)
{
    if (FieldNo == 149 || FieldNo == 150)
        lostRights(FieldNo, FocusedNo, X);
    else if (FieldNo >= 151 && FieldNo <= 160)
        addedAmounts(FieldNo, X);
    else if (FieldNo == 161)
        taxBase(X);
}

} // namespace pit36
