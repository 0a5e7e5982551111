// The PIT-36 income table: income and loss of every row, the revenue and cost
// fields that add the foreign amounts of PIT/ZG, the business row taken from
// PIT/Z or PIT/B, the foreign pensions, the children's income from PIT/M and the
// checks on the advance and revenue sub-fields.
#include <algorithm>

#include "returns/PIT36_12Calc.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace pit36 {

namespace {

bool in(int N, std::initializer_list<int> L)
{
    return std::find(L.begin(), L.end(), N) != L.end();
}

Currency positive(Currency V)
{
    return V < Currency() ? Currency() : V;
}

// One column of the return: the taxpayer's (own attachments) or the spouse's.
struct Column {
    // Only a reference is kept, so a Column must not outlive the TX it is built on.
    const TX& X;
    bool Own;

    TPolaFormulPIT36_12* C() const { return X.C; }
    int Option() const { return Own ? 1 : 2; }
    // The transfers below ask for present first and exists second: a present attachment supplies
    // the amount, one that merely exists makes the field zero, and with neither the field keeps
    // what was typed.
    bool ZGPresent() const { return Own ? C()->PitZGPresent : C()->PartnerPitZGPresent; }
    bool ZGExists() const { return Own ? C()->PitZGExists : C()->PartnerPitZGExists; }
    // The column's PIT/ZG amount of field N, nothing while its PIT/ZG is absent.
    Currency ZG(int N) const
    {
        if (!ZGPresent())
            return Currency();
        return Own ? SumOwnPitZGAmounts(C(), N) : SumPartnerPitZGAmounts(C(), N);
    }
    bool ZPresent() const { return Own ? C()->PitZPresent : C()->PartnerPitZPresent; }
    bool ZExists() const { return Own ? C()->PitZExists : C()->PartnerPitZExists; }
    QString ZAlias() const { return Own ? C()->PitZAlias : C()->PartnerPitZAlias; }
    bool BPresent() const { return Own ? C()->PitBPresent : C()->PartnerPitBPresent; }
    bool BExists() const { return Own ? C()->PitBExists : C()->PartnerPitBExists; }
    QString BAlias() const { return Own ? C()->PitBAlias : C()->PartnerPitBAlias; }
    bool MPresent() const { return Own ? C()->PitMPresent : C()->PartnerPitMPresent; }
    bool MExists() const { return Own ? C()->PitMExists : C()->PartnerPitMExists; }
    int MCount() const { return Own ? C()->PitMCount : C()->PartnerPitMCount; }
    QString MTemplate() const { return Own ? C()->PitMTemplate : C()->PartnerPitMTemplate; }
    QString Whose() const { return Own ? QString() : u" małżonka"_s; }
};

// Income (revenue less costs) or loss (costs less revenue) of a row, no less than 0.
void incomeOrLoss(int N, const TX& X)
{
    // An income field N finds its revenue at N - 2 and its costs at N - 1, a loss field one
    // position further back. With revenue 1000 in 41 and costs 1200 in 42, field 43 gets 0 and
    // field 44 gets 200. The business fields 51, 52, 94 and 95 are left out because
    // businessIncomeOrLoss computes them.
    if (in(N, {43, 57, 62, 67, 72, 77, 86, 100, 105, 110, 115, 120}))
        X.WriteBlankZero(positive(X.F(N - 2) - X.F(N - 1)));
    else if (in(N, {44, 58, 63, 68, 73, 78, 87, 101, 106, 111, 116, 121}))
        X.WriteBlankZero(positive(X.F(N - 2) - X.F(N - 3)));
}

// Written when something was typed into the parts, else a zero stays empty.
void writeTyped(const TX& X, Currency V, const QList<int>& Parts)
{
    QString joined;
    X.C->ConcatTexts(Parts, joined);
    if (joined.isEmpty())
        X.WriteBlankZero(V);
    else
        X.Write(V);
}

// Business revenue (49a, 92a) or costs (entry of 50, 93) from PIT/Z or the first PIT/B.
void businessFromAttachments(int N, const Column& K, bool Revenue)
{
    const TX& X = K.X;
    const QString kind = Revenue ? u"przychodu"_s : u"kosztów"_s;
    // PIT/Z counts only when field 37 marks this column; without the mark a present PIT/B supplies
    // the amount even if there is a PIT/Z.
    if (K.ZPresent() && X.Opt(37, {K.Option()})) {
        const Currency a = X.FO(K.ZAlias(), Revenue ? 19 : 20);
        WarnTransferPitZ(X, N, kind, QString(), a);
        X.WriteBlankZero(a);
    } else if (K.BPresent()) {
        const int b = Revenue ? 53 : 54;
        const Currency a = X.FO(K.BAlias(), b);
        WarnTransferPitB(X, N, kind, a);
        // A zero entered in PIT/B is carried over as a zero, while an empty PIT/B field leaves the
        // target blank.
        if (a > kTol || !X.TO(K.BAlias(), b).isEmpty())
            X.Write(a);
        else
            X.WriteBlankZero(a);
    } else if (K.ZExists() || K.BExists()) {
        X.WriteBlankZero(Currency());
    }
}

// Exempt income from PIT/Z (54, 97).
void exemptFromPitZ(int N, const Column& K)
{
    const TX& X = K.X;
    if (K.ZPresent() && X.Opt(37, {K.Option()})) {
        const Currency a = X.FO(K.ZAlias(), 23);
        WarnTransferPitZ(X, N, u"dochodu"_s, QString(), a);
        X.WriteBlankZero(a);
    } else if (K.ZExists()) {
        X.WriteBlankZero(Currency());
    }
}

// Business income (51, 94) or loss (52, 95), and the domestic part of it in the
// work field that the deductions read.
void businessIncomeOrLoss(int N, const Column& K)
{
    const TX& X = K.X;
    const bool income = N == 51 || N == 94;
    const int revenue = K.Own ? 49 : 92;
    const int costs = K.Own ? 50 : 93;
    // For a loss the two sides trade places, so r less c is the wanted amount in both cases. g1
    // and g2 follow the same swap: g1 is the foreign amount on the side of r, g2 the one on the
    // side of c.
    const int r = income ? revenue : costs;
    const int c = income ? costs : revenue;
    const int work = (K.Own ? 1051 : 1094) + (income ? 0 : 1);
    const Currency g1 = K.ZG(income ? 113 : 213);
    const Currency g2 = K.ZG(income ? 213 : 113);
    const bool by37 = X.Opt(37, {K.Option()});
    const bool by38 = X.Opt(38, {K.Option()});
    Currency a;
    if (K.ZPresent() && (by37 || by38)) {
        const int p1 = by37 ? (income ? 21 : 22) : (income ? 35 : 36);
        const int p2 = by37 ? (income ? 22 : 21) : (income ? 36 : 35);
        // The work field takes the PIT/Z amount before the foreign result is added, so it stays
        // domestic. With PIT/Z income of 1000 and PIT/ZG revenue 500 and costs 800, 1051 gets 1000
        // and 51 gets 1000 + 500 - 800 = 700. The loss field then works out as 0 + 800 - 500 -
        // 1000 = -700, which is written as 0.
        a = X.FO(K.ZAlias(), p1);
        X.C->SetAmount(work, a.toLongDouble());
        if (K.ZGPresent())
            a = a + g1 - g2 - X.FO(K.ZAlias(), p2);
        else
            WarnTransferPitZ(X, N, income ? u"dochodu"_s : u"straty"_s, QString(), a);
    } else if (!K.Own && K.ZExists()) {
        a = Currency();
    } else {
        // With 37 or 38 marked but no PIT/Z present, the amount already in the field stands;
        // otherwise it is revenue less costs, or the reverse for a loss.
        a = by37 || by38 ? X.F(N) : X.F(r) - X.F(c);
        Currency d = positive(a);
        // Revenue and costs already include the PIT/ZG amounts, so these are taken out again for
        // the work field. Revenue 10000 with 3000 of it foreign and costs 6000 with 1000 of them
        // foreign give 4000 in 51 but 7000 - 5000 = 2000 in 1051.
        if (K.ZGPresent())
            d = positive((X.F(r) - g1) - (X.F(c) - g2));
        X.C->SetAmount(work, d.toLongDouble());
    }
    X.WriteBlankZero(positive(a));
}

// Foreign pensions of the two kinds (376, 377; 419, 420) from PIT/ZG.
void foreignPension(int N, const Column& K)
{
    const TX& X = K.X;
    const int first = K.Own ? 376 : 419;
    if (K.ZGPresent()) {
        const Currency a = K.ZG(N == first ? 245 : 246);
        WarnTransferPitZG(X, N, u"przychodu"_s, QString(), a);
        X.WriteBlankZero(a);
    } else if (K.ZGExists()) {
        X.WriteBlankZero(Currency());
    }
    // Just one field of each pair carries the check, so a missing pension is not reported twice
    // for a column.
    if (N != (K.Own ? 377 : 419) || !X.Final())
        return;
    const bool marked = K.Own ? X.Opt(35, {1}) : X.Opt(35, {2}) && X.Joint();
    const bool noZG = !K.ZGPresent() || K.ZG(245) + K.ZG(246) < kTol;
    if (marked && X.S({first, first + 1}) < kTol && noZG)
        X.Msg(1, u"W poz."_s + X.L(first) + u" lub "_s + X.L(first + 1)
                     + u" nie wpisano kwoty emerytury - renty zagranicznej lub niepotrzebnie zaznaczono kwadrat w poz."_s
                     + X.L(35) + (K.Own ? u"."_s : u"a."_s));
}

// The column's present PIT/M, at most Count of them. Numbers left out of the
// numbering are passed over, so a lone PITM_Z2 still counts.
QStringList pitMAttachments(const Column& K)
{
    QStringList list;
    if (K.MTemplate().isEmpty())
        return list;
    for (int n = 1; n <= 2 && list.size() < K.MCount(); ++n) {
        QString alias;
        FormatSymbolNumber(K.MTemplate(), n, alias);
        if (FormExists(K.C(), alias) && K.C()->IsOptionSetOf(alias, 0, {}))
            list << alias;
    }
    return list;
}

// Children's income (127, 128) and advances (129, 130) from PIT/M. A changed
// amount of advances clears field 184, which depends on it.
void childrenFromPitM(int N, const Column& K)
{
    const TX& X = K.X;
    const bool advances = N == 129 || N == 130;
    if (K.MPresent()) {
        Currency a;
        if (K.MExists() && K.MCount() > 0)
            for (const QString& alias : pitMAttachments(K))
                a += X.FO(alias, advances ? 31 : 30);
        WarnTransferPitM(X, N, K.Whose(), a);
        if (advances && a > kTol) {
            // The old amount has to be compared before the write below replaces it. With 300 in
            // the field and 250 now coming from PIT/M the difference is 50 and 184 is cleared; a
            // difference within kTol leaves 184 alone.
            const Currency diff = X.F(N) - a;
            if (diff > kTol || -diff > kTol)
                X.C->SetText(184, QString());
        }
        X.WriteBlankZero(a);
    } else if (K.MExists()) {
        if (advances && X.F(N) > kTol)
            X.C->SetText(184, QString());
        X.WriteBlankZero(Currency());
    }
}

// Checks on fields the user enters, which they do not write.
void incomeChecks(int N, const TX& X)
{
    // Both amounts are added into the total in 53 or 96, so an advance entered by both methods
    // would count twice.
    if (N == 354 || N == 397) {
        if (!X.F(N - 1).isZero() && !X.F(N).isZero())
            X.Msg(1, u"W poz."_s + X.L(N - 1) + u" i "_s + X.L(N)
                         + u" wpisano kwoty zaliczek obliczonych metodą \"zwykłą\" i metodą uproszczoną. "
                           u"Należy usunąć jedną z kwot!"_s);
    } else if (N == 56 || N == 99) {
        const int a = N == 56 ? 355 : 398;
        if (!X.F(N).isZero() && X.F(a) > kTol && X.F(a + 1) < kTol)
            X.Msg(1, u"Podatnicy nieprowadzący ksiąg nie wypełniają poz."_s + X.L(N) + u"!"_s);
    } else if (N == 69 || N == 112) {
        const int a = N == 69 ? 353 : 396;
        if (X.F(a) > kTol && X.F(N) > kTol)
            X.Msg(1, u"Kwotę zaliczek z dział. gosp. "_s + (N == 69 ? u"podatnika"_s : u"małżonka"_s)
                         + u" oraz najmu i dzierżawy należy wpisać w jednej z poz."_s + X.L(a) + u" lub poz."_s
                         + X.L(N) + u"!"_s);
    } else if (N == 76 || N == 119) {
        const Column k{X, N == 76};
        const int other = N == 76 ? 375 : 418;
        // The warning needs costs without any PIT/ZG part (its field 225 is added to 76 and 119),
        // no revenue in the first pension field and some foreign pension in the other two. It is
        // sent to N + 500 because the costs are typed there, while N itself is calculated.
        if (X.F(N) > kTol && X.F(other) < kTol && k.ZG(225) < kTol && X.S({other + 1, other + 2}) > kTol)
            X.MsgTo(1,
                    u"Koszty uzyskania przychodu nie przysługują od emerytury - renty "_s
                        + (N == 76 ? u"podatnika"_s : u"małżonka"_s) + u" z zagranicy."_s,
                    N + 500);
    }
}

} // namespace

// Each call deals with one field number. Both helpers see it first and ignore numbers they do not
// know; no field written by incomeOrLoss has a case in the switch, so the two cannot overwrite
// each other.
void CalcPIT36Incomes(int FieldNo, int, TRek36&, const TX& X)
{
    const int N = FieldNo;
    const Column own{X, true};
    const Column spouse{X, false};
    incomeOrLoss(N, X);
    incomeChecks(N, X);
    switch (N) {
    case 47:
    case 90:
        X.WriteBlankZero(AtLeastZero(X.F(N - 1)));
        break;
    case 49:
        writeTyped(X, X.S({349, 350}) + own.ZG(113), {349, 350});
        break;
    case 50:
    case 93: {
        const Column& k = N == 50 ? own : spouse;
        // The costs are the typed entry plus the PIT/ZG part: 800 in 550 and 200 from abroad make
        // 1000 in 50.
        const Currency v = X.F(N + 500) + k.ZG(213);
        if (X.T(N + 500).isEmpty())
            X.WriteBlankZero(v);
        else
            X.Write(v);
        break;
    }
    case 51:
    case 52:
        businessIncomeOrLoss(N, own);
        break;
    case 53:
    case 96:
        // The two parts lie 300 and 301 above the total: 53 adds 353 and 354, 96 adds 396 and 397.
        X.WriteBlankZero(X.S({N + 300, N + 301}));
        break;
    case 54:
        exemptFromPitZ(N, own);
        break;
    case 55:
    case 98:
        X.WriteBlankZero(X.S({N + 300, N + 301}));
        break;
    case 75:
        writeTyped(X, X.S({375, 376, 377}) + own.ZG(273), {375, 376, 377});
        break;
    case 118:
        writeTyped(X, X.S({418, 419, 420}) + spouse.ZG(273), {418, 419, 420});
        break;
    // 349 and 550 are the entries to which 49 and 50 add the PIT/ZG amounts, so they have to be
    // calculated before them.
    case 349:
        businessFromAttachments(N, own, true);
        break;
    case 550:
        businessFromAttachments(N, own, false);
        break;
    case 376:
    case 377:
        foreignPension(N, own);
        break;
    default:
        break;
    }
}

// Serves the spouse's business row and foreign pensions, and the children's fields of both
// columns. The spouse's 93, 96, 98 and 118 are handled in CalcPIT36Incomes, so a change to a row
// may have to be made in both functions.
void CalcPIT36IncomeDeductions(int FieldNo, int, TRek36&, const TX& X)
{
    const int N = FieldNo;
    const Column own{X, true};
    const Column spouse{X, false};
    switch (N) {
    case 92:
        writeTyped(X, X.S({392, 393}) + spouse.ZG(113), {392, 393});
        break;
    case 94:
    case 95:
        businessIncomeOrLoss(N, spouse);
        break;
    case 97:
        exemptFromPitZ(N, spouse);
        break;
    case 127:
    case 129:
        childrenFromPitM(N, own);
        break;
    case 128:
    case 130:
        childrenFromPitM(N, spouse);
        break;
    case 392:
        businessFromAttachments(N, spouse, true);
        break;
    case 593:
        businessFromAttachments(N, spouse, false);
        break;
    case 419:
    case 420:
        foreignPension(N, spouse);
        break;
    default:
        break;
    }
}

void CalcPIT36IncomeTotals(int FieldNo, int, TRek36&, const TX& X)
{
    // Revenue and cost fields: the typed entry (field + 500) and the PIT/ZG amount.
    static constexpr struct {
        int Field, ZG;
    } kRows[] = {{41, 110}, {60, 116}, {65, 119}, {66, 219}, {70, 122}, {71, 222}, {76, 225}};
    for (const auto& row : kRows) {
        for (const bool own : {true, false}) {
            // The spouse's field lies 43 above the taxpayer's, so 41 pairs with 84 and 76 with
            // 119. The two sets do not overlap, so at most one entry matches.
            const int n = row.Field + (own ? 0 : 43);
            if (n != FieldNo)
                continue;
            // For field 41, 2000 typed in 541 and 300 in field 110 of PIT/ZG give 2300. Without a
            // present PIT/ZG the second term is zero and the typed entry stands alone.
            const Currency v = X.F(n + 500) + Column{X, own}.ZG(row.ZG);
            if (X.T(n + 500).isEmpty())
                X.WriteBlankZero(v);
            else
                X.Write(v);
            return;
        }
    }
}

} // namespace pit36
