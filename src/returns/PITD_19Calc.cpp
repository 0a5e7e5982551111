// The PIT/D calculation: the interest on a housing loan (limited in proportion to
// a loan above 189 000 zl and less the part of the loan spent on what is not
// deductible), housing expenses within what is left of the limit, 30% of the
// savings-bank payments within the common limit, the split of each deduction and
// the checks of identification data and of the split.
#include <QDate>

#include <algorithm>

#include "formengine/UIdentifiers.h"
#include "platform/Clock.h"
#include "returns/PITD_19.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// Amounts are compared as long double, so differences up to a thousandth count as equal.
constexpr long double kTol = 0.001L;
constexpr long double kLoanLimit = 189000;
constexpr long double kSavingsRate = 0.3L;
// Reached at payments of 37 800, as 30% of that is 11 340.
constexpr long double kSavingsCap = 11340;
constexpr long double kInterestRate = 0.19L;
// Equals 19% of kLoanLimit: 0.19 * 189 000 = 35 910.
constexpr long double kTotalLimit = 35910;

bool within(int N, int First, int Last)
{
    return N >= First && N <= Last;
}

// Wraps one call of the calculation: C is the form, F the field being calculated and E the field
// the user edited. It holds no state of its own, so each read goes to the form and sees amounts
// set earlier in the same call.
struct TCtx {
    TPolaformulPITD_19* C;
    int F;
    int E;

    long double A(int N) const { return C->GetAmount(N); }
    QString T(int N) const
    {
        QString t;
        C->GetText(N, t);
        return t;
    }
    bool Filled(int N) const { return !C->IsFieldEmpty(N); }
    // Unlike Filled, this treats a field holding only spaces as empty.
    bool HasText(int N) const { return !T(N).trimmed().isEmpty(); }
    QString L(int N) const
    {
        QString t;
        C->GetFieldLabel(N, t);
        return t;
    }
    QString Money(long double V) const
    {
        QString t;
        FormatAmount(C, t, Currency::fromLongDouble(V));
        return t;
    }
    bool Final() const { return C->FinalCheck(); }
    void Msg(int Severity, const QString& Text) const { C->AddMessage(Severity, Text); }
    // The move acts on the message added last, so nothing may be added between the two calls.
    void MsgTo(int Severity, const QString& Text, int FieldNo) const
    {
        C->AddMessage(Severity, Text);
        C->MoveLastMessage(FieldNo);
    }
    // Looks at the taxpayer's returns only. The scan keeps the spouse's in the OtherHas flags,
    // which firstPart reads directly.
    bool Main() const { return C->HasPIT36 || C->HasPIT37; }
    bool AnyReturn() const { return C->HasPIT36 || C->HasPIT37 || C->HasPIT28; }
    bool MainOption(std::initializer_list<int> Options) const
    {
        // Main() comes first because MainReturnAlias is set only together with one of its flags.
        // Field 6 of the return holds the filing option.
        return Main() && C->IsOptionSetOf(C->MainReturnAlias, 6, QList<int>(Options));
    }
};

// The first field holding spouse data, 0 when none: 2 or 17-29 with text, or a
// spouse's amount.
int spouseDataField(const TCtx& X)
{
    if (X.HasText(2))
        return 2;
    for (int n = 17; n <= 29; ++n)
        if (X.HasText(n))
            return n;
    for (int n : {34, 36, 44, 46, 53, 55})
        if (X.A(n) > kTol)
            return n;
    return 0;
}

// Data entered for a spouse makes the rest of it necessary, except for a single parent, for whom
// personalData reports the entry itself as wrong.
bool spouseRequired(const TCtx& X)
{
    return X.C->JointFiling || (spouseDataField(X) != 0 && !X.C->SingleParent);
}

void missingTaxpayer(const TCtx& X)
{
    X.Msg(0, u"Nie wpisano danych podatnika w poz."_s + X.L(X.F) + u"."_s);
}

void missingSpouse(const TCtx& X)
{
    X.Msg(0, u"Nie wpisano danych małżonka w poz."_s + X.L(X.F) + u"."_s);
}

void identification(const TCtx& X)
{
    TPolaformulPITD_19* C = X.C;
    const int F = X.F;
    // The year follows a PIT-28 only when there is one: with none, the year typed stays.
    if (F == 3 && C->HasPIT28 && !C->MainPIT28Alias.isEmpty()) {
        const double year = C->GetDateOf(C->MainPIT28Alias, 4);
        if (year != C->GetDate(3))
            C->SetResultDate(year);
    }
    if (X.Main()) {
        if (F == 0) {
            // Both flags are worked out on field 0, the start of the pass, because the later
            // fields read them. A statement owned by one spouse is never joint, whatever the
            // option in the return says.
            C->JointFiling = !C->TaxpayerOwn && !C->SpouseOwn && X.MainOption({2, 3});
            C->SingleParent = X.MainOption({4});
        }
        if (F == 3) {
            const double year = C->GetDateOf(C->MainReturnAlias, 5);
            if (year != C->GetDate(3))
                C->SetResultDate(year);
        }
    }
    // The attachment's own NIPs are checked whatever return it belongs to, as every attachment's are.
    if ((F == 1 || F == 2) && X.Filled(F) && !CheckNIP(X.T(F)))
        X.Msg(0, u"Numer NIP w poz."_s + X.L(F) + u" jest błędny! Proszę poprawić."_s);
    // For joint filers and single parents the checks below do not run; the NIP check above has
    // already been made for them.
    if (X.Main() && (C->JointFiling || C->SingleParent))
        return;
    switch (F) {
    case 1:
    case 2:
        if (F == 2 && X.Filled(2) && X.T(2) == X.T(1))
            X.Msg(0, u"Numer NIP małżonka jest identyczny jak numer podatnika. Proszę poprawić."_s);
        break;
    case 3:
        // As long as the clock shows 2008 or earlier, the date comes from FirstOf2007, even after
        // a year was taken from a return above.
        if (Clock::today().year() <= 2008)
            C->SetResultDate(FirstOf2007());
        if (X.Final() && C->GetDate(3) == 0)
            X.Msg(1, u"Brak roku w poz."_s + X.L(3) + u"."_s);
        break;
    case 18:
        // Both names are joined before comparing, so a shared surname alone raises nothing. An
        // empty field 18 is skipped.
        if (X.HasText(18) && (X.T(17) + X.T(18)).compare(X.T(4) + X.T(5), Qt::CaseInsensitive) == 0)
            X.Msg(0, u"Imiona i nazwiska podatnika i małżonka są takie same. Proszę poprawić."_s);
        break;
    default: break;
    }
}

void personalData(const TCtx& X)
{
    TPolaformulPITD_19* C = X.C;
    const int F = X.F;
    switch (F) {
    case 0:
        // Relies on identification having run just before, since the excluded fields depend on
        // JointFiling and SingleParent.
        C->UpdateTabOrder();
        // Marks a first part as typed by the user: editing 31 puts "1" in 831. firstPart then no
        // longer replaces the amount.
        if (X.E == 31 || X.E == 41 || X.E == 50)
            C->SetText(X.E + 800, u"1"_s);
        return;
    case 1:
        // A missing NIP is reported only for an attachment without any return of the taxpayer.
        if (X.Final() && !X.Filled(1) && !X.AnyReturn())
            missingTaxpayer(X);
        return;
    case 2:
        if (X.Final() && !X.Filled(2) && !X.AnyReturn() && spouseRequired(X))
            missingSpouse(X);
        return;
    case 7: C->CheckPesel(7, 6, true, u"podatnika "_s); return;
    case 20: {
        const int hit = spouseDataField(X);
        if (hit != 0 && C->SingleParent)
            X.MsgTo(0, u"Wypełniono poz."_s + X.L(hit)
                           + u". W rozliczeniu osoby samotnie wychowującej dziecko nie należy wpisywać danych małżonka."_s,
                    hit);
        C->CheckPesel(20, 19, C->JointFiling || hit != 0, u"małżonka "_s);
        return;
    }
    default: break;
    }
    // From here on only empty fields in the final check matter. Fields 11, 13, 24 and 26 match
    // none of the ranges below, so they may stay empty without a message.
    if (!X.Final() || X.Filled(F))
        return;
    if (within(F, 4, 6) || within(F, 8, 10) || F == 12 || within(F, 14, 16))
        missingTaxpayer(X);
    else if (within(F, 17, 19) && spouseRequired(X))
        missingSpouse(X);
    else if ((within(F, 21, 23) || F == 25 || within(F, 27, 29)) && X.MainOption({2}) && spouseRequired(X))
        missingSpouse(X);
}

// Works out field 30 from its four sub-fields. With a loan of 252 000, interest of 10 000, and 50
// 000 of 200 000 not deductible, 10 000 - 2 500 = 7 500 remains, and the loan limit reduces it to
// 7 500 * 189 000 / 252 000 = 5 625.
void interest(const TCtx& X)
{
    TPolaformulPITD_19* C = X.C;
    const long double loan = X.A(230), paid = X.A(330), excluded = X.A(430), total = X.A(530);
    const long double s = loan + paid + excluded + total;
    if (s >= -kTol && s <= kTol) {
        // Field 630 remembers the last sum of the sub-fields. When they have just been cleared it
        // is still above zero, so the old result is wiped once; after that an amount typed
        // straight into 30 is left alone.
        if (X.A(630) > kTol) {
            C->SetResultAmount(0, true);
            C->SetAmount(630, 0);
        }
        return;
    }
    C->SetAmount(630, s);
    long double r = paid;
    // The share is taken off only when both amounts are given and the excluded one does not exceed
    // the total. This also prevents division by zero and a negative result.
    if (!(std::abs(excluded) <= kTol || std::abs(total) <= kTol || excluded - total >= kTol))
        r = paid - paid * excluded / total;
    // The loan is above the limit here, so the division is by a positive number.
    if (loan - kLoanLimit > kTol)
        r = r * kLoanLimit / loan;
    if (std::abs(loan) <= kTol)
        C->ZeroAsEmptyAmounts = true;
    C->SetResultAmount(r, false);
}

// The three deductions: X the whole, P its part for a PIT-28, Q its part for a PIT-36 or PIT-37.
struct TDeduction {
    int X, P, Q;
};
// The order matters: kPairs refers to these entries by index.
constexpr TDeduction kDeductions[] = {{30, 31, 32}, {40, 41, 42}, {49, 50, 51}};

// Matches the two parts, not the whole, so fields 30, 40 and 49 fall through to the switch in
// deductions.
const TDeduction* deductionOfPart(int F)
{
    for (const TDeduction& d : kDeductions)
        if (F == d.P || F == d.Q)
            return &d;
    return nullptr;
}

void firstPart(const TCtx& X, const TDeduction& D)
{
    TPolaformulPITD_19* C = X.C;
    // True when the couple has a PIT-28 but neither spouse has a PIT-36 or PIT-37, so the whole
    // deduction can go only to the PIT-28.
    const bool only28 = (C->HasPIT28 || C->OtherHasPIT28)
                        && !(C->HasPIT36 || C->HasPIT37 || C->OtherHasPIT36 || C->OtherHasPIT37);
    // An amount the user typed, marked in P + 800, is kept even then.
    if (only28 && std::abs(X.A(D.P) - X.A(D.X)) > kTol / 10 && !X.Filled(D.P + 800)) {
        C->SetSuppressMismatch(true);
        C->SetResultAmount(X.A(D.X), false);
    }
    if (X.A(D.P) - X.A(D.X) > kTol)
        X.Msg(1, u"Kwota z poz."_s + X.L(D.P) + u" jest większa od kwoty odliczeń z poz."_s + X.L(D.X)
                     + u"! Należy zmniejszyć kwotę z poz."_s + X.L(D.P) + u"."_s);
}

// Keeps the two parts adding up to the whole, the untouched one giving way. With a whole of 5 000,
// typing 2 000 in Q makes P 3 000; if instead P is 6 000, Q becomes 0 and not negative.
void secondPart(const TCtx& X, const TDeduction& D)
{
    TPolaformulPITD_19* C = X.C;
    if (X.F == X.E) {
        C->SetAmount(D.P, std::max<long double>(0, X.A(D.X) - X.A(D.Q)));
        // The mark stops firstPart from replacing the amount just derived from the user's entry.
        C->SetText(D.P + 800, u"1"_s);
    } else {
        C->SetAmount(D.Q, std::max<long double>(0, X.A(D.X) - X.A(D.P)));
    }
}

// The pairs splitting a part between taxpayer (A) and spouse (B); T the part, D its deduction.
struct TPair {
    int A, B, T;
    TDeduction D;
};
// Each deduction has two pairs: first the one splitting the PIT-28 part, then the one splitting
// the PIT-36/PIT-37 part.
constexpr TPair kPairs[] = {{33, 34, 31, kDeductions[0]}, {35, 36, 32, kDeductions[0]}, {43, 44, 41, kDeductions[1]},
                            {45, 46, 42, kDeductions[1]}, {52, 53, 50, kDeductions[2]}, {54, 55, 51, kDeductions[2]}};

const TPair* pairOf(int F)
{
    for (const TPair& p : kPairs)
        if (F == p.A || F == p.B)
            return &p;
    return nullptr;
}

void splitField(const TCtx& X, const TPair& P)
{
    TPolaformulPITD_19* C = X.C;
    const int F = X.F;
    const int partner = F == P.A ? P.B : P.A;
    const long double sum = X.A(P.A) + X.A(P.B);
    // The field being edited is never overwritten, and two empty shares are not filled in. With
    // shares of 1 000 and 2 000, cutting the part from 3 000 to 2 500 makes the first 500 and
    // keeps the second; cutting it to 1 500 gives 0, then 1 500.
    if (sum != 0 && (X.E == partner || X.E == P.D.P || X.E == P.D.Q))
        C->SetAmount(F, std::max<long double>(0, X.A(P.T) - X.A(partner)));

    // Checked at the second share only, so that a pair is reported once. The sum is read anew
    // because the step above may have changed this field.
    if (F == P.B) {
        const long double u = X.A(P.A) + X.A(P.B);
        const long double t = X.A(P.T);
        const QString head = u"Suma kwot w poz."_s + X.L(P.A) + u" i "_s + X.L(P.B);
        // The difference is told as a positive amount either way.
        if (u != 0 && t - u > kTol)
            X.Msg(1, head + u" jest mniejsza od kwoty w poz."_s + X.L(P.T) + u" o "_s + X.Money(t - u)
                         + u" zł. Kwoty należy skorygować."_s);
        else if (u != 0 && u - t > kTol)
            X.Msg(1, head + u" jest większa od kwoty w poz."_s + X.L(P.T) + u" o "_s + X.Money(u - t)
                         + u" zł. Kwoty należy skorygować."_s);
    }
    // Tells whether the pair splits the PIT-28 part, where shares are expected even on a joint
    // return; in the other pair they are not.
    const bool firstSplit = P.T == P.D.P;
    if (F == P.B && firstSplit) {
        if (C->SingleParent && X.A(F) > kTol)
            X.Msg(1, u"Wypełniono poz."_s + X.L(F) + u", mimo że rozliczenie jest osoby samotnie wychowującej dzieci "_s
                         + u"(zaznaczony kwadrat 4 w poz.6 na zeznaniu)."_s);
        // The message arises at the second share but is moved to the first, where entry should
        // begin.
        if ((C->JointFiling || (!X.Main() && X.HasText(17))) && X.A(P.A) + X.A(P.B) == 0 && X.A(P.T) > kTol)
            X.MsgTo(1, u"W poz."_s + X.L(P.A) + u" i "_s + X.L(P.B) + u" nie wpisano kwot odliczenia z poz."_s + X.L(P.T)
                           + u" przypadających na podatnika i małżonka!"_s,
                    P.A);
    }
    if (!firstSplit && X.A(F) > kTol) {
        if (C->JointFiling)
            X.Msg(1, u"Wypełniono poz."_s + X.L(F) + u", mimo że rozliczenie jest wspólne z małżonkiem "_s
                         + u"(zaznaczony kwadrat 2 lub 3 w poz."_s + X.L(6) + u" na zeznaniu)."_s);
        else if (C->SingleParent)
            X.Msg(1, u"Wypełniono poz."_s + X.L(F) + u", mimo że rozliczenie jest osoby samotnie wychowującej dzieci "_s
                         + u"(zaznaczony kwadrat 4 w poz."_s + X.L(6) + u" na zeznaniu)."_s);
    }
}

void willBeComputed(const TCtx& X, int From)
{
    X.Msg(0, u"Kwota w poz."_s + X.L(X.F) + u" zostanie obliczona przez program po wypełnieniu poz."_s + X.L(From)
                 + u"."_s);
}

void deductions(const TCtx& X)
{
    TPolaformulPITD_19* C = X.C;
    const int F = X.F;
    // Parts and shares are handled by the tables first; only fields found in neither reach the
    // switch.
    if (const TDeduction* d = deductionOfPart(F)) {
        if (F == d->P)
            firstPart(X, *d);
        else
            secondPart(X, *d);
        return;
    }
    if (const TPair* p = pairOf(F)) {
        splitField(X, *p);
        return;
    }
    switch (F) {
    case 30: interest(X); break;
    case 37:
        if (X.A(38) != 0 && !X.Filled(37))
            X.Msg(0, u"Nie wpisano rodzaju wydatków poniesionych w "_s + u"2007"_s + u" r. w poz."_s + X.L(37)
                         + u" pomimo wpisania kwoty wydatków."_s);
        break;
    case 38:
        // An amount typed directly into 38 stays and only brings a notice. Clearing 438 itself
        // takes the other branch, so the result drops to 0 along with it.
        if (X.A(438) <= kTol && X.E != 438) {
            if (X.A(38) > kTol)
                willBeComputed(X, 438);
        } else {
            // The inner minimum keeps the remaining limit from going below zero. With a limit of
            // 35 910, 30 000 used and 8 000 spent, the result is min(8 000, 5 910) = 5 910.
            C->SetResultAmount(std::min(X.A(438), X.A(238) - std::min(X.A(338), X.A(238))), false);
        }
        break;
    case 40: C->SetResultAmount(X.A(38) + X.A(39), true); break;
    case 49: C->SetResultAmount(X.A(47) + X.A(48), true); break;
    case 47:
        if (X.A(347) <= kTol) {
            if (X.A(47) > kTol)
                willBeComputed(X, 347);
        } else {
            const long double a = std::min(kSavingsRate * X.A(347), kSavingsCap);
            // Holding b to the total limit keeps the remainder at zero or more. With 20 000 paid
            // in, 30 000 used earlier and 10 000 of interest, a is 6 000, b is 31 900 and the
            // result is 4 010.
            const long double b = std::min(X.A(247) + kInterestRate * X.A(447), kTotalLimit);
            C->SetResultAmount(std::min(a, kTotalLimit - b), false);
        }
        break;
    case 338:
        if (X.A(338) >= X.A(238) + kTol)
            X.Msg(1, u"Kwota odliczeń z poz."_s + X.L(338) + u" przekracza limit "_s + X.Money(X.A(238))
                         + u" zł wykazany w poz."_s + X.L(238) + u"."_s);
        break;
    case 230:
        // Without the loan the interest cannot be held to the part of a loan within the limit.
        if (std::abs(X.A(230)) <= kTol && X.A(330) > kTol)
            X.Msg(0, u"Podano kwotę zapłaconych odsetek od kredytu (pożyczki) w poz."_s + X.L(330)
                         + u" bez kwoty kredytu (pożyczki) w poz."_s + X.L(230) + u". Aby program mógł zastosować "_s
                         + u"limit "_s + X.Money(kLoanLimit) + u" zł, należy podać kwotę zaciągniętego kredytu (pożyczki) w poz."_s + X.L(230)
                         + u"."_s);
        break;
    case 430:
        // In this case interest leaves out the reduction for the excluded part, so the message
        // points to a result that ignores field 430.
        if (X.A(430) != 0 && X.A(530) != 0 && X.A(430) > X.A(530) + kTol)
            X.Msg(0, u"Kwota przeznaczona na wydatki niepodlegające odliczeniu sfinansowana częścią kredytu (pożyczki) w poz."_s
                         + X.L(430) + u" jest większa od łącznej kwoty wydatków poniesionych w związku z inwestycją w "_s
                         + u"poz."_s + X.L(530) + u"."_s);
        break;
    case 438:
        if (X.A(438) == 0 && X.HasText(37))
            X.Msg(0, u"Nie wpisano wydatków mieszkaniowych poniesionych w 2007 r. w poz."_s + X.L(438)
                         + u" pomimo wpisania rodzaju wydatków."_s);
        if (X.A(438) != 0 && X.A(238) == 0)
            X.Msg(0, u"Wpisano kwotę wydatków poniesionych w 2007 r. pomimo nie podania limitu przysługującego w latach "
                     u"1992-2007 w poz."_s
                         + X.L(238) + u"."_s);
        break;
    case 447:
        if (X.A(447) >= X.A(438) + kTol)
            X.Msg(1, u"Kwota odsetek spłaconych w 2007 r. z poz."_s + X.L(447) + u" jest większa od wydatków "_s
                         + u"poniesionych w "_s + u"2007"_s + u" r. wykazanych w poz."_s + X.L(438) + u" o "_s
                         + X.Money(X.A(447) - X.A(438)) + u" zł."_s);
        break;
    case 530:
        // Without the total there is nothing to divide by, and interest takes no share off.
        if (X.A(530) == 0 && X.A(430) != 0)
            X.Msg(0, u"Podano kwotę wydatków niepodlegających odliczeniu sfinansowaną częścią kredytu (pożyczki) w poz."_s
                         + X.L(430) + u". "_s + u"Aby program mógł poprawnie obliczyć kwotę "_s
                         + u"odsetek od kredytu (pożyczki) przypadającą do odliczenia w "_s + u"2007"_s
                         + u" r., należy podać łączną kwotę wydatków w poz."_s + X.L(530) + u"."_s);
        break;
    default: break;
    }
}

}   // namespace

// Entry point for one field, or for the start of a pass when the field is 0. The order is fixed:
// identification sets the filing flags that the other two steps read.
void CalcPITD(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc)
{
    auto* C = dynamic_cast<TPolaformulPITD_19*>(Calc);
    if (!C)
        return;
    // Only the low 16 bits of both arguments are used as field numbers.
    const TCtx X{C, FieldNo & 0xFFFF, EditedFieldNo & 0xFFFF};
    identification(X);
    personalData(X);
    if (X.F != 0)
        deductions(X);
}
