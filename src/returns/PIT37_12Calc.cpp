/*
 * Works out the PIT-37 arithmetic one field per call: the field number passes through five rule
 * groups, and the group that knows it reads other fields, or amounts on the PIT/O and PIT/D, and
 * then writes a result or a message. Nothing is kept here between calls, so amounts travel through
 * the fields of the form and a field comes out right when those it reads were calculated first.
 * Revenue and costs lead to the income in 60 and 87, contributions and deductions lead to the base
 * in 100, then come the tax and the settlement in 113 to 115. The check of the spouse's columns
 * stands apart and writes messages without results.
 */
#include "returns/PIT37_12Calc.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace pit37 {

QString num(int N)
{
    return QString::number(N);
}

namespace {

bool within(int N, int First, int Last)
{
    return N >= First && N <= Last;
}

// Relies on the layout of the income table: revenue stands two numbers before the net income and
// costs one before, so 37 is 35 less 36. A negative difference becomes zero, because the loss has
// its own field right after.
void netIncome(int N, const TFields& X)
{
    X.WriteBlankZero(AtLeastZero(X.F(N - 2) - X.F(N - 1)));
}

// The mirror of netIncome, seen from one field further on: 38 is 36 less 35. With revenue of 1000
// and costs of 1200, field 37 gets 0 and 38 gets 200; at most one of the two is above zero.
void loss(int N, const TFields& X)
{
    X.WriteBlankZero(AtLeastZero(X.F(N - 2) - X.F(N - 3)));
}

// The sum is written even when the warning is given, so the totals that depend on it still add up
// while the person corrects the option in 6.
void sumWithSpouseWarning(const TFields& X, std::initializer_list<int> Ns, const QString& What)
{
    const Currency s = X.S(Ns);
    X.WriteBlankZero(s);
    if (!s.isZero() && X.Individual())
        X.Msg(1, u"Wypełniono "_s + What + u" małżonka. Należy zaznaczyć kwadrat 2 lub 3 w poz."_s + X.L(6)
                     + u" (rozliczenie wspólne) lub usunąć "_s + What + u" małżonka!"_s);
}

// Serves 36 and 63 from hidden detail fields at an offset of 400. For 36 these are 436 to 439 for
// the four lump-sum kinds, 440 for the ticket costs, and 441 for an amount that stays outside the
// limit.
void employmentCosts(int N, int Focused, const TFields& X)
{
    static const char16_t* const kinds[] = {u"z jednego stosunku pracy", u"z wielu stosunków pracy",
                                            u"z jednego stosunku pracy z dojazdem",
                                            u"z wielu stosunków pracy z dojazdem"};
    const int year = X.Year();
    Currency sum;
    int count = 0;
    // One bit for each lump-sum kind that has an amount: kinds 0 and 2 together give binary 101.
    // The ticket amount, k = 4, is counted and summed but sets no bit, so it has no say in which
    // limit applies.
    unsigned filled = 0;
    QStringList labels;
    for (int k = 0; k <= 4; ++k) {
        const Currency a = X.F(N + 400 + k);
        sum += a;
        if (a > Currency()) {
            ++count;
            if (k < 4) {
                filled |= 1u << k;
                labels << X.L(N + 400 + k);
            }
        }
    }
    const int kind = EmploymentCostKindOf(filled);
    // Three outcomes are kept apart by sign: a positive limit caps the sum, zero means that the
    // year has no limit defined for the kind and is reported below, and a negative value means
    // that no kind was chosen, so there is neither a cap nor a report.
    const Currency limit = kind ? Pit37CostLimitCurrency(kind, year) : -Currency::zloty();
    const QString description = kind ? QString::fromUtf16(kinds[kind - 1]) : QString();
    if (labels.size() > 1)
        X.Msg(1, SeveralEmploymentCostKindsMessage(labels, description, limit > Currency() ? X.A(limit) : QString()));
    if (count > 1 && AbsOf(X.S({N + 400, N + 401, N + 402, N + 403})) > kTol && AbsOf(X.F(N + 404)) > kTol)
        X.Msg(1, u"Nie można jednocześnie zastosować kosztów biletów imiennych i kosztów zryczałtowanych!"_s);
    // With no detail filled in and the focus elsewhere, the procedure leaves without writing a
    // result. While one of the detail fields has the focus it goes on, so clearing the last detail
    // brings the total down as well.
    if (count == 0 && X.F(N + 405).isZero() && !within(Focused, N + 400, N + 405))
        return;
    // The cap covers the lump sums and the tickets together. With a limit of 1000 and a sum of
    // 1200, the sum falls to 1000, and 50 in N + 405 then makes the result 1050.
    if (limit > Currency() && sum - limit > kTol) {
        sum = limit;
        X.MsgTo(3,
                u"W poz."_s + X.L(N) + u" kwotę kosztów uzyskania przychodu ograniczono do przysługującego "_s
                    + u"limitu kosztów "_s + description + u" w wysokości "_s + X.A(limit) + u" zł."_s,
                N + 400);
    }
    if (limit.isZero())
        X.MsgTo(1, u"Brak definicji limitów kosztów ze stosunku pracy na rok "_s + num(year) + u"!"_s, 0);
    X.WriteBlankZero(X.F(N + 405) + sum);
}

// Serves 44 and 71. Fields N + 400 to N + 405 form three pairs, one pair for each point of the
// article named in the message; N + 406 and N + 407 are added without a limit.
void activityCosts(int N, int Focused, const TFields& X)
{
    // Stands before the early return below, so it takes effect whether or not a result is written.
    X.Suppress();
    Currency a[6];
    Currency q;
    // q is taken from the amounts as entered, before they are capped, and serves just to tell
    // whether something was filled in. The result is built separately in total.
    for (int k = 0; k < 6; ++k) {
        a[k] = X.F(N + 400 + k);
        q += a[k];
    }
    static const char16_t* const points[] = {u"5", u"7", u"9"};
    // Indexes 2p and 2p + 1 are the two alternatives of one point, so p = 1 compares N + 402 with
    // N + 403. A double entry is reported, yet both amounts still enter the total.
    for (int p = 0; p < 3; ++p) {
        if (a[2 * p] > Currency() && a[2 * p + 1] > Currency())
            X.MsgTo(1,
                    u"Wypełniono poz."_s + X.L(N + 400 + 2 * p) + u" i "_s + X.L(N + 401 + 2 * p)
                        + u". Można wypełnić tylko jedną z tych pozycji dotyczących kosztów uzyskania przychodów - "
                          u"art.13 pkt "_s
                        + QString::fromUtf16(points[p]) + u" ustawy."_s,
                    N + 401 + 2 * p);
    }
    if (q > Currency() && X.F(N + 407) > Currency())
        X.MsgTo(2,
                u"Wpisano kwotę kosztów uzyskania przychodu na podst. PIT-11 w poz. od "_s + X.L(N + 400) + u" do "_s
                    + X.L(N + 405) + u" oraz na podst. PIT-40 w poz."_s + X.L(N + 407)
                    + u" - w takim przypadku program nie jest w stanie poprawnie wyliczyć kosztów uzyskania przychodu."_s,
                N + 407);
    if (AbsOf(q) <= kTol && X.F(N + 406).isZero() && X.F(N + 407).isZero() && !within(Focused, N + 400, N + 407))
        return;
    Currency total = X.F(N + 406) + X.F(N + 407);
    for (int k = 0; k < 6; ++k) {
        // Limits apply to the amounts one by one, not to their sum: the first of a pair is held to
        // cost kind 1, the second to kind 2, both taken from the 2007 limits.
        const Currency limit = Pit37CostLimitCurrency(k % 2 == 0 ? 1 : 2, 2007);
        if (a[k] > Currency() && a[k] - limit > kTol) {
            a[k] = limit;
            X.MsgTo(3,
                    u"W poz."_s + X.L(N + 400 + k)
                        + u" kwotę kosztów uzyskania przychodu ograniczono do przysługującego "_s
                        + u"limitu kosztów w wysokości "_s + X.A(limit) + u" zł."_s,
                    N + 400 + k);
        }
        total += a[k];
    }
    X.WriteBlankZero(total);
}

// 89 and 90: social contributions up to the income.
void socialContribution(int N, const TFields& X)
{
    const bool own = N == 89;
    // The contribution is entered in 299 or 300, and the form's own field receives it cut down to
    // the income of the same person.
    const int sub = own ? 299 : 300;
    const int income = own ? 60 : 87;
    const QString whose = own ? u"podatnika"_s : u"małżonka"_s;
    Currency r = X.F(sub);
    // An entry of 5000 against an income of 4200 gives 4200. A difference within the tolerance is
    // not cut.
    if (r - X.F(income) > kTol) {
        r = X.F(income);
        X.Msg(3, u"W poz."_s + X.L(N) + u" skorygowano kwotę składki na ubezpieczenia społeczne "_s + whose + u" do "_s
                     + u"wysokości dochodu z poz."_s + X.L(income) + u"."_s);
    }
    // The text is tested and not the amount: a typed zero is carried over as zero, while an empty
    // entry leaves the field empty.
    if (!X.T(sub).isEmpty())
        X.Write(r);
    else
        X.Clear();
    // Looks at the amount the form holds in the field itself, not at the r worked out above.
    const Currency f = X.F(N);
    if (f > Currency() && f - X.F(income) > kTol)
        X.Msg(1, u"Składka "_s + whose + u" z poz."_s + X.L(N) + u" przekracza dochód z poz."_s + X.L(income) + u" o "_s
                     + X.A(f - X.F(income)) + u" zł! Należy skorygować kwotę składki "_s + whose + u"."_s);
}

// 91 and 92: income after the contributions.
void incomeAfterContribution(int N, const TFields& X)
{
    const int income = N == 91 ? 60 : 87;
    const int contribution = N == 91 ? 89 : 90;
    Currency r = X.F(income) - X.F(contribution);
    // Reached when the contribution field holds more than the income, for instance 5000 against
    // 4200: the result is 0 and not -800, since later fields add up 91 and 92 of both persons.
    if (r < Currency()) {
        X.Msg(3, u"W poz."_s + X.L(N) + u"skorygowano wielkość kwoty składki z poz."_s + X.L(contribution)
                     + u" do wielkości dochodu z poz."_s + X.L(income) + u"."_s);
        r = Currency();
    }
    X.Write(r);
}

// 93 and 94: deductions from income carried from the PIT/O.
void incomeDeductions(int N, TRek& Rek, const TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    const bool own = N == 93;
    const int limitField = own ? 91 : 92;
    const Currency limit = X.F(limitField);
    const QString whose = own ? u"podatnika"_s : u"małżonka"_s;
    // The cases run in order: a present PIT/O with a spouse's column but no joint option gives
    // zero; a present PIT/O supplies the amount; a PIT/O that is attached but not present gives
    // zero; without a PIT/O the amount typed by hand stays and is just compared with the income.
    if (C->PitOPresent && !own && !X.Joint()) {
        X.WriteBlankZero(Currency());
    } else if (C->PitOPresent) {
        // R becomes the amount to write and P remembers what the PIT/O held before the cut; P
        // later decides how a zero is written.
        Rek.R = X.FO(C->PitOAlias, own ? 28 : 29);
        Rek.P = Rek.R;
        if (Rek.R > kTol && Rek.R - limit > kTol) {
            X.Msg(3, u"Przeniesiono odliczenia "_s + whose + u" z poz."_s + (own ? u"28"_s : u"29"_s)
                         + u" zał. PIT/O w wysokości dochodu z poz."_s + X.L(limitField) + u"."_s);
            Rek.R = limit;
            if (X.Final() && X.F(own ? 58 : 85).isZero())
                X.Msg(0, u"W PIT-37 nie wpisano przychodów "_s + whose
                             + u", a w PIT/O wpisano odliczenia od przychodów. W PIT-37 należy uzupełnić przychody i "
                               u"koszty "_s
                             + whose + u"."_s);
        } else if (Rek.R <= kTol && X.F(N) > kTol) {
            // The PIT/O holds nothing for this person although the field has an amount. The person
            // is told to fill in the attachment, and the zero from the PIT/O is still written
            // below.
            X.Msg(1, u"Kwota odliczeń do poz."_s + X.L(N) + u" zostanie przeniesiona z załącznika PIT/O w wysokości "_s
                         + u"nieprzekraczającej dochodu po odliczeniu składki. "_s + u"Proszę wypełnić załącznik PIT/O."_s);
            X.Suppress();
        }
        // If the PIT/O had 300 and the income is 0, the outcome is a true zero, so Write is used.
        // With nothing on the PIT/O the zero goes out through WriteBlankZero.
        if (Rek.P > kTol)
            X.Write(Rek.R);
        else
            X.WriteBlankZero(Rek.R);
    } else if (C->PitOExists) {
        X.WriteBlankZero(Currency());
    } else if (X.F(N) > Currency() && X.F(N) - limit > kTol) {
        const QString amount = X.A(X.F(N) - limit);
        if (own)
            X.Msg(1, u"Kwota odliczeń podatnika z poz."_s + X.L(93) + u" jest większa od kwoty dochodu z poz."_s
                         + X.L(91) + u" o "_s + amount + u" zł! W poz."_s + X.L(93)
                         + u" należy skorygować kwotę odliczeń podatnika."_s);
        else
            X.Msg(1, u"Kwota odliczeń z poz."_s + X.L(94) + u" jest większa od kwoty dochodu z poz."_s + X.L(92)
                         + u" o "_s + amount + u" zł! W poz."_s + X.L(94) + u" należy skorygować kwotę odliczeń małżonka."_s);
    }
}

void housingInterest(const TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    // The room for interest is what both incomes leave after the deductions in 93 and 94, so these
    // four fields have to be calculated before 95.
    const Currency avail = X.S({91, 92}) - X.S({93, 94});
    if (C->PitDPresent) {
        Currency r = X.FromPitD(32, 36, 35, 32, true);
        if (r - avail > kTol) {
            r = avail;
            X.Msg(3, u"Przeniesiono z PIT/D kwotę wydatków poniesionych na spłatę odsetek od kredytu (pożyczki) "
                     u"mieszkaniowego w wysokości sumy dochodów z poz."_s
                         + X.L(91) + u" i "_s + X.L(92) + u" pomniejszonej o sumę odliczeń z poz."_s + X.L(93) + u" i "_s
                         + X.L(94) + u"."_s);
        }
        // The room itself may be negative: incomes of 1000 with deductions of 1200 give -200,
        // which the cap above has just copied into r.
        if (r < -kTol)
            r = Currency();
        // r is tested after the cap, so the message also appears when the PIT/D has an amount but
        // no income is left to take it.
        if (r < kTol && X.F(95) > kTol) {
            X.Msg(1, u"Kwota odsetek do poz."_s + X.L(95) + u" zostanie przeniesiona z załącznika PIT/D w wysokości "_s
                         + u"nieprzekraczającej dochodu po odliczeniu składki na ubezpieczenia społeczne i odliczeń z "
                           u"poz."_s
                         + X.L(93) + u" i "_s + X.L(94) + u". Proszę wypełnić załącznik PIT/D."_s);
            X.Suppress();
        }
        X.Write(r);
    } else if (C->PitDExists) {
        X.WriteBlankZero(Currency());
    } else if (X.F(95) > kTol && X.F(95) - avail > kTol) {
        X.Msg(1, u"Odliczenie z poz."_s + X.L(95) + u" przekracza dochód z poz."_s + X.L(91) + u" i "_s + X.L(92)
                     + u" pomniejszony o odliczenia z poz."_s + X.L(93) + u" i "_s + X.L(94)
                     + u". Kwotę odliczenia należy zmniejszyć do "_s + X.A(AtLeastZero(avail)) + u" zł."_s);
    }
}

// 96 and 109: amounts carried from the PIT/D as they stand.
void fromPitDField(int N, const TFields& X, int Joint, int Alone, int Own)
{
    TPolaFormulPIT37_12* C = X.C;
    // No cap here, unlike housingInterest. The full amount is carried, and the fields that follow
    // split it into the part used and the part left over: 97 and 98 for 96, 110 and 111 for 109.
    if (C->PitDPresent) {
        const Currency r = X.FromPitD(Joint, Alone, Own, Joint, false);
        if (r < kTol && X.F(N) > kTol) {
            X.Msg(1, u"Kwota odliczeń do poz."_s + X.L(N) + u" zostanie przeniesiona z załącznika PIT/D. "_s
                         + u"Proszę wypełnić załącznik PIT/D."_s);
            X.Suppress();
        }
        X.WriteBlankZero(r);
    } else if (C->PitDExists) {
        X.WriteBlankZero(Currency());
    }
}

void baseOfTax(const TFields& X)
{
    Currency r = X.F(99);
    // Under the halving options the base is half the joint income, and taxByScale doubles the tax
    // afterwards. Both must test the same condition: an income of 60000 is taxed as twice the tax
    // on 30000.
    if (X.Halving()) {
        r = HalvedToEven(r);
    } else if (r > Currency() && !X.Marked()) {
        X.MsgTo(1,
                u"Ponieważ w poz."_s + X.L(6) + u" nie zaznaczono żadnego kwadratu "_s
                    + u"nie ma pewności że podstawa opodatkowania w poz."_s + X.L(100) + u" jest poprawnie obliczona! "_s
                    + u"Należy zaznaczyć kwadrat w poz."_s + X.L(6) + u"!"_s,
                6);
    }
    X.Write(r);
}

void taxByScale(const TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    const int year = X.Year();
    long double tax = C->CalcTax(year, X.F(100));
    if (X.Halving()) {
        tax *= 2;
    } else if (tax > 0 && !X.Marked()) {
        X.MsgTo(1,
                u"Ponieważ w poz."_s + X.L(6) + u" nie zaznaczono żadnego kwadratu "_s
                    + u"nie ma pewności że podatek w poz."_s + X.L(101) + u" jest poprawnie obliczony! "_s
                    + u"Należy zaznaczyć kwadrat w poz."_s + X.L(6) + u"!"_s,
                6);
    }
    // A missing year is left out here because it gets its own message next, so one cause does not
    // produce two messages.
    if (year != 0 && C->TaxStatus() != 0)
        X.Msg(2, u"Pusta lub niewłaściwa skala podatkowa! Należy uzupełnić skalę podatkową lub zainstalować nowszą "
                 u"wersję programu."_s);
    if (year == 0)
        X.MsgTo(2, u"Brak roku w poz."_s + X.L(5) + u" - nie mogę obliczyć podatku!"_s, 5);
    // Doubling was done on the long double value, so the conversion to Currency happens once, at
    // the end, and its rounding is not doubled.
    X.Write(Currency::fromLongDouble(tax));
}

void healthContribution(int N, const TFields& X)
{
    const bool own = N == 104;
    const Currency tax = X.F(103);
    Currency r = X.F(own ? 314 : 315);
    // The taxpayer may use up the whole tax, the spouse just what 104 leaves, so 104 has to be
    // calculated before 105. With a tax of 1000 and entries of 700 and 500, field 104 gets 700 and
    // 105 gets 300.
    const Currency room = own ? tax : tax - X.F(104);
    if (r - room > kTol) {
        // If 104 already exceeds the tax, the room is negative and the contribution becomes zero
        // rather than a negative amount.
        r = room < -kTol ? Currency() : room;
        HealthContributionCutMessage(X.C, own, own ? 104 : 105, 103);
    }
    if (!X.T(own ? 314 : 315).isEmpty())
        X.Write(r);
    else
        X.Clear();
    if (own) {
        const Currency f = X.F(104);
        if (f > Currency() && f - tax > kTol)
            X.Msg(1, u"Kwota składki podatnika z poz."_s + X.L(104) + u" jest większa od kwoty podatku z poz."_s
                         + X.L(103) + u" o "_s + X.A(f - tax) + u"zł! "_s + u"Należy skorygować kwotę składki podatnika."_s);
    } else {
        const Currency both = X.S({104, 105});
        // An empty 105 stays silent here; a contribution of the taxpayer that is too large by
        // itself is reported at 104.
        if (!X.F(105).isZero() && both > Currency() && both - tax > kTol)
            X.Msg(1, u"Suma składek z poz."_s + X.L(104) + u" i "_s + X.L(105) + u" jest większa od kwoty podatku z poz."_s
                         + X.L(103) + u" o "_s + X.A(both - tax) + u"zł! "_s + u"Należy skorygować kwotę składek."_s);
    }
}

// Writes no result: the caller still writes the zero from the PIT/O. Suppress is called even when
// there is no typed amount to warn about.
void pitOCarriedMissing(int N, const TFields& X)
{
    if (X.F(N) > kTol)
        X.Msg(1, u"Kwota odliczeń do poz."_s + X.L(N) + u" zostanie przeniesiona z załącznika PIT/O w wysokości "_s
                     + u"nieprzekraczającej podatku po odliczeniu składki. "_s + u"Proszę wypełnić załącznik PIT/O."_s);
    X.Suppress();
}

// The callers pass the deduction after it was cut, so one that was cut down to zero raises no
// message. It is asked just during the final check.
void noIncomeButTaxDeduction(const TFields& X, Currency H, int IncomeField, const QString& Whose)
{
    if (X.Final() && H > Currency() && X.F(IncomeField).isZero())
        X.Msg(0, u"W PIT-37 nie wpisano przychodów "_s + Whose
                     + u", a w PIT/O wpisano odliczenia od podatku. W PIT-37 należy uzupełnić przychody i koszty "_s
                     + Whose + u"."_s);
}

// 106 and 107: deductions from tax carried from the PIT/O, shared in proportion.
void taxDeductions(int N, TRek& Rek, const TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    // q is floored at zero because it is shared out as a result. taxLeft keeps its sign for the
    // comparisons with typed amounts: a tax of 100 with contributions of 150 leaves -50, and a
    // typed deduction of 30 is then reported as 80 too large.
    const Currency q = AtLeastZero(X.F(103) - X.S({104, 105}));
    const Currency taxLeft = X.F(103) - X.S({104, 105});
    const QString& o = C->PitOAlias;
    if (N == 106) {
        if (C->PitOPresent) {
            Currency h = X.FO(o, 40);
            Rek.P = h;
            if (h <= kTol) {
                pitOCarriedMissing(106, X);
            } else {
                const Currency other = X.Joint() ? X.FO(o, 41) : Currency();
                if (h + other - q > kTol) {
                    // The tax left is divided in proportion to the two deductions. With 600 left,
                    // 500 in field 40 and 300 in field 41, the taxpayer gets 600 * 500 / 800 =
                    // 375. The test for zero guards the division.
                    const long double share =
                        (h + other).isZero() ? 0 : h.toLongDouble() / (h + other).toLongDouble();
                    h = Currency::fromLongDouble(share * q.toLongDouble());
                    if (!other.isZero())
                        X.Msg(3, u"Przeniesiono odliczenia podatnika z poz."_s + u"40"_s
                                     + u" zał. PIT/O tak, aby suma odliczeń z poz."_s + X.L(106) + u" i "_s + X.L(107)
                                     + u" nie przekraczała kwoty podatku po odjęciu kwoty składek na ubezp. zdrowotne."_s);
                    else
                        X.Msg(3, u"Przeniesiono odliczenia podatnika z poz."_s + u"40"_s
                                     + u" zał. PIT/O tak, aby suma odliczeń nie przekraczała "_s
                                     + u"kwoty podatku po odjęciu kwoty składek na ubezp. zdrowotne."_s);
                    noIncomeButTaxDeduction(X, h, 58, u"podatnika"_s);
                }
            }
            Rek.R = h;
            if (Rek.P > kTol)
                X.Write(h);
            else
                X.WriteBlankZero(h);
        } else if (C->PitOExists) {
            X.WriteBlankZero(Currency());
        } else if (X.Individual() && X.F(106) > Currency() && X.F(106) - taxLeft > kTol) {
            // This check is for individual settlement; for a joint one the sum of both fields is
            // tested at 107.
            X.Msg(1, u"Kwota odliczeń podatnika z poz."_s + X.L(106) + u" jest większa od kwoty podatku z poz."_s
                         + X.L(103) + u" pomniejszonego o kwotę składek z poz."_s + X.L(104) + u" i "_s + X.L(105)
                         + u" o "_s + X.A(X.F(106) - taxLeft) + u" zł! Należy skorygować kwotę odliczeń podatnika."_s);
        }
        return;
    }
    if (C->PitOPresent && X.Joint()) {
        Currency h = X.FO(o, 41);
        Rek.P = h;
        if (h <= kTol) {
            pitOCarriedMissing(107, X);
        } else if (h + X.FO(o, 40) - q > kTol) {
            // The spouse takes the remainder instead of a share of their own, so the two fields
            // add up to q exactly and rounding falls on 107. In the example of 375 out of 600 this
            // gives 225. It needs 106 to be calculated already.
            h = q - X.F(106);
            X.Msg(3, u"Przeniesiono odliczenia małżonka z poz."_s + u"41"_s
                         + u" zał. PIT/O tak, aby suma odliczeń z poz."_s + X.L(106) + u" i "_s + X.L(107)
                         + u" nie przekraczała kwoty podatku po odjęciu kwoty składek na ubezp. zdrowotne."_s);
            noIncomeButTaxDeduction(X, h, 85, u"małżonka"_s);
        }
        Rek.R = h;
        if (Rek.P > kTol)
            X.Write(h);
        else
            X.WriteBlankZero(h);
    } else if (C->PitOPresent || C->PitOExists) {
        X.WriteBlankZero(Currency());
    } else if (X.Joint() && X.S({106, 107}) > Currency() && X.S({106, 107}) - taxLeft > kTol) {
        X.Msg(1, u"Suma odliczeń z poz."_s + X.L(106) + u" i "_s + X.L(107) + u" jest większa od kwoty podatku z poz."_s
                     + X.L(103) + u" pomniejszonego o kwotę składki z poz."_s + X.L(104) + u" i "_s + X.L(105) + u" o "_s
                     + X.A(X.S({106, 107}) - taxLeft) + u" zł! Należy skorygować kwoty odliczeń."_s);
    }
}

// The organisation chosen for the 1% and its contact text.
void oppRule(int N, int Focused, const TFields& X)
{
    TPolaFormulPIT37_12* C = X.C;
    switch (N) {
    case 0:
    case 124:
    case 125:
    case 126:
    // Field 112, the tax after the relief, is handed over next to the OPP fields; it comes from
    // taxRule.
    case 326: ApplyOPPRules(C, N, Focused, 124, 125, 126, 112, 326); break;
    case 123:
    case 404:
    case 405:
    case 406:
    case 407: BuildOPPContactText(C, N, Focused, 123, 404); break;
    default: break;
    }
}

// Revenue, costs, income and loss by source, and their totals.
void incomeRule(int N, int Focused, const TFields& X)
{
    switch (N) {
    case 37:
    case 45:
    case 50:
    case 55:
    case 64:
    case 72:
    case 77:
    case 82: netIncome(N, X); break;
    case 38:
    case 46:
    case 51:
    case 56:
    case 65:
    case 73:
    case 78:
    case 83: loss(N, X); break;
    case 41:
    // These sources have no cost field, so the income is the revenue in the field just before.
    case 68: X.WriteBlankZero(AtLeastZero(X.F(N - 1))); break;
    case 58: X.WriteBlankZero(X.S({35, 40, 43, 48, 53})); break;
    case 59: X.WriteBlankZero(X.S({36, 44, 49, 54})); break;
    // Adds the net incomes and leaves out the loss fields, so a loss from one source does not
    // lower the income from another.
    case 60: X.WriteBlankZero(X.S({37, 41, 45, 50, 55})); break;
    case 61: X.WriteBlankZero(X.S({39, 42, 47, 52, 57})); break;
    case 85: sumWithSpouseWarning(X, {62, 67, 70, 75, 80}, u"przychody"_s); break;
    case 86: sumWithSpouseWarning(X, {63, 71, 76, 81}, u"koszty"_s); break;
    case 87: X.WriteBlankZero(X.S({64, 68, 72, 77, 82})); break;
    case 88: sumWithSpouseWarning(X, {66, 69, 74, 79, 84}, u"zaliczki"_s); break;
    case 36:
    case 63: employmentCosts(N, Focused, X); break;
    case 44:
    case 71: activityCosts(N, Focused, X); break;
    default: break;
    }
}

// The contributions and the deductions from income.
void deductionRule(int N, TRek& Rek, const TFields& X)
{
    switch (N) {
    case 89:
    case 90: socialContribution(N, X); break;
    case 91:
    case 92: incomeAfterContribution(N, X); break;
    case 93:
    case 94: incomeDeductions(N, Rek, X); break;
    case 95: housingInterest(X); break;
    case 96: fromPitDField(96, X, 42, 46, 45); break;
    case 97: {
        Currency r = X.F(96);
        if (r.isZero())
            X.ZeroAsEmpty();
        // The relief is used up to the income still left: 5000 in 96 with 3000 available gives
        // 3000 here, and 98 then shows the other 2000.
        const Currency avail = X.S({91, 92}) - X.S({93, 94, 95});
        if (r - avail > kTol)
            r = avail;
        X.Write(AtLeastZero(r));
        break;
    }
    case 98:
        if (X.F(96).isZero())
            X.ZeroAsEmpty();
        X.Write(X.F(96) - X.F(97));
        break;
    case 99: {
        // Subtracts 97, the part of the relief that fits, and not the full amount in 96.
        Currency r = X.S({91, 92}) - X.S({93, 94, 95, 97});
        if (r < -kTol) {
            X.Msg(3, u"Obliczono dochód w poz."_s + X.L(99)
                         + u" korygując kwotę odliczeń do wysokości sumy dochodów z poz."_s + X.L(91) + u" i "_s
                         + X.L(92) + u"."_s);
            r = Currency();
        }
        X.Write(r);
        break;
    }
    default: break;
    }
}

// The tax, its deductions and the relief.
void taxRule(int N, TRek& Rek, const TFields& X)
{
    switch (N) {
    case 100: baseOfTax(X); break;
    case 101: taxByScale(X); break;
    case 103: X.Write(X.S({101, 102})); break;
    case 104:
    case 105: healthContribution(N, X); break;
    case 106:
    case 107: taxDeductions(N, Rek, X); break;
    case 108: {
        Currency r = X.F(103) - X.S({104, 105, 106, 107});
        if (r < Currency()) {
            X.Msg(3, u"Obliczono podatek w poz."_s + X.L(108) + u" korygując odliczenia z poz."_s + X.L(104) + u" do "_s
                         + X.L(107) + u" do wysokości podatku z poz."_s + X.L(103) + u"."_s);
            r = Currency();
        }
        X.Write(r);
        break;
    }
    case 109: fromPitDField(109, X, 51, 55, 54); break;
    case 110: {
        const Currency relief = X.F(109);
        // The same split against the tax: with 800 in 108 and 1000 in 109, field 110 gets 800, 111
        // gets 200 and 112 ends at 0.
        const Currency r = relief - X.F(108) > kTol ? X.F(108) : relief;
        if (relief.isZero())
            X.ZeroAsEmpty();
        X.Write(AtLeastZero(r));
        break;
    }
    case 111:
        if (X.F(109).isZero())
            X.ZeroAsEmpty();
        X.Write(X.F(109) - X.F(110));
        break;
    case 112: X.Write(X.F(108) - X.F(110)); break;
    default: break;
    }
}

// The advances, what is left to pay and the overpayment.
void paymentRule(int N, const TFields& X)
{
    switch (N) {
    // Joins the advances of both persons, 61 and 88. Of the next two fields at most one is above
    // zero: a tax of 800 against advances of 950 gives 0 in 114 and 150 in 115.
    case 113: X.Write(X.S({61, 88})); break;
    case 114: X.Write(AtLeastZero(X.F(112) - X.F(113))); break;
    case 115: X.Write(AtLeastZero(X.F(113) - X.F(112))); break;
    default: break;
    }
}

}   // namespace

// Each field number belongs to one part of the form, so one step below acts.
void CalcPit37Field(int N, int Focused, TRek& Rek, const TFields& X)
{
    oppRule(N, Focused, X);
    incomeRule(N, Focused, X);
    // Rek goes just to the two groups that carry amounts from the PIT/O.
    deductionRule(N, Rek, X);
    taxRule(N, Rek, X);
    paymentRule(N, X);
}

void CheckSpouseColumn(int N, const TFields& X)
{
    // Asked for every field: one look in a table by number.
    static constexpr auto isSpouseField = [] {
        // The size is the highest listed number plus one. The table is built at compile time, so
        // adding a number above 315 without enlarging it does not compile.
        std::array<bool, 316> table{};
        // The spouse's totals 85, 86 and 88 are missing from the list because sumWithSpouseWarning
        // already warns about them.
        for (const int n : {62, 63, 66, 67, 69, 70, 71, 74, 75, 76, 79, 80, 81, 84, 90, 94, 105, 107, 300, 315})
            table[std::size_t(n)] = true;
        return table;
    }();
    // The bounds come before the lookup, and the lookup before the option and the amount, so most
    // fields leave after a cheap test.
    if (N < 0 || std::size_t(N) >= isSpouseField.size() || !isSpouseField[std::size_t(N)] || X.Joint()
        || X.F(N).isZero())
        return;
    // With the individual option the message stays on the field that holds the amount; with no
    // option marked it is attached to 6, where the choice has to be made.
    if (X.Individual())
        X.Msg(1, u"W poz."_s + X.L(N) + u" niepotrzebnie wpisano kwotę małżonka lub "_s + u"w poz."_s + X.L(6)
                     + u" zaznaczono nieodpowiedni kwadrat!"_s);
    else
        X.MsgTo(1, u"Nie zaznaczono kwadratu w poz."_s + X.L(6) + u"!"_s, 6);
}

} // namespace pit37
