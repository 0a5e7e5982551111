/*
 * Calculates the SSE-R: aid and eligible costs, the zone income the aid frees from tax, the year's
 * income or loss, the tax and the payments. ScanSserSet first settles the person, the parent
 * return and the attachment counts, and keeps them in the calculation object. CalcSSER then takes
 * one field number, wraps it with that object in a TCtx and passes it to the rule for its group of
 * positions. Rules read other fields and write to the current one, so a result depends on the
 * earlier positions being worked out. Final checks come last and only add messages.
 */
#include "returns/SSER_2.h"

#include <algorithm>
#include <array>

#include "formengine/UCalcQueue.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UTabWyboru.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// Amounts count when above a thousandth of a zloty.
constexpr long double kTol = 0.001L;
constexpr long double kFlatRate = 0.19L;

// Parents that mark the person as a natural one; taxpayerFormRule fills in its defaults by them.
const QString kReturns[] = {u"PIT36_9"_s, u"PIT36_9_M"_s, u"PIT36_10"_s, u"PIT36_10_M"_s, u"PIT36_12"_s,
                            u"PIT36_12_M"_s};

TPolaFormulSser_2* sserOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulSser_2*>(Calc);
}

const std::vector<TTabWyboruItem>& zoneTable()
{
    static const std::vector<TTabWyboruItem> table{
        {QString(), u"Nazwa Specjalnej Strefy Ekonomicznej"_s, TabWyboruKindTitle},
        {u"01"_s, u"Kamiennogórska Specjalna Strefa Ekonomiczna Małej Przedsiębiorczości"_s},
        {u"02"_s, u"Katowicka Specjalna Strefa Ekonomiczna"_s},
        {u"03"_s, u"Kostrzyńsko-Słubicka Specjalna Strefa Ekonomiczna"_s},
        {u"04"_s, u"Krakowski Park Technologiczny"_s},
        {u"05"_s, u"Legnicka Specjalna Strefa Ekonomiczna"_s},
        {u"06"_s, u"Łódzka Specjalna Strefa Ekonomiczna"_s},
        {u"07"_s, u"Pomorska Specjalna Strefa Ekonomiczna"_s},
        {u"08"_s, u"Specjalna Strefa Ekonomiczna EURO-PARK MIELEC"_s},
        {u"09"_s, u"Słupska Specjalna Strefa Ekonomiczna"_s},
        {u"10"_s, u"Specjalna Strefa Ekonomiczna \"Starachowice\" "_s},
        {u"11"_s, u"Suwalska Specjalna Strefa Ekonomiczna"_s},
        {u"12"_s, u"Tarnobrzeska Specjalna Strefa Ekonomiczna EURO-PARK-WISŁOSAN "_s},
        {u"13"_s, u"Wałbrzyska Specjalna Strefa Ekonomiczna INVEST-PARK"_s},
        {u"14"_s, u"Warmińsko-Mazurska Specjalna Strefa Ekonomiczna"_s},
    };
    return table;
}

const std::vector<TTabWyboruItem>& taxationTable()
{
    static const std::vector<TTabWyboruItem> table{
        {QString(), u"Oznaczenie sposobu opodatkowania"_s, TabWyboruKindTitle},
        {u"1"_s, u"Podatnik podatku dochodowego od osób fizycznych wg skali podatkowej"_s},
        {u"2"_s, u"Podatnik podatku dochodowego od osób fizycznych - stawka 19% \"podatek liniowy\""_s},
        {u"3"_s, u"Podatnik podatku dochodowego od osób prawnych"_s},
    };
    return table;
}

// Fields 7, 81 and 86 offer the zones, 446 and 466 the ways of taxation. False means that no list
// was set.
bool choiceTable(TPITFormulCalc* Calc, int FieldNo)
{
    switch (FieldNo) {
    case 7:
    case 81:
    case 86: Calc->SetChoiceTable(zoneTable()); return true;
    case 446:
    case 466: Calc->SetChoiceTable(taxationTable()); return true;
    default: return false;
    }
}

// What a rule needs for one field. C is borrowed, not owned. Result and NotBelowZero take no field
// number: they write to the field under calculation, so a rule can't use them to fill another one.
struct TCtx {
    TPolaFormulSser_2* C;
    int F;

    long double A(int N) const { return C->GetAmount(N); }
    long double Num(int N) const { return C->GetNumber(N); }
    QString T(int N) const { return FieldText(C, N); }
    bool Filled(int N) const { return !T(N).trimmed().isEmpty(); }
    QString L(int N) const
    {
        QString t;
        C->GetFieldLabel(N, t);
        return t;
    }
    void Msg(int Severity, const QString& Text) const { C->AddMessage(Severity, Text); }
    void Result(long double V, bool BlankZero = false) const { C->SetResultAmount(V, BlankZero); }
    void NotBelowZero(long double V, bool BlankZero = false) const { Result(std::max(V, 0.0L), BlankZero); }
    // The way of taxation in field N: 0 when empty, -1 for a text that is no number.
    int Way(int N) const
    {
        const QString t = T(N).trimmed();
        if (t.isEmpty())
            return 0;
        const long double w = A(N);
        // Whole numbers alone are accepted: 2 gives 2, while 2.5 is cut to 2, differs from it and
        // gives -1.
        return w == static_cast<long double>(static_cast<int>(w)) ? static_cast<int>(w) : -1;
    }
    // 0 stands for a missing date, and callers have to allow for it: scaleTax reports it,
    // taxOnBase treats it like a year before 2006.
    int Year5() const { return Filled(5) ? C->GetDatePart(5, 1) : 0; }
};

// The scale tax of the year of field 5, with its messages.
long double scaleTax(const TCtx& X, long double Income)
{
    const int year = X.Year5();
    // The scale depends on the year, so without a date there is nothing to calculate by. The
    // message is moved to field 5, where the date has to be entered.
    if (year == 0) {
        X.Msg(2, u"Brak daty w poz."_s + X.L(5) + u" - nie mogę obliczyć podatku!"_s);
        X.C->MoveLastMessage(5);
        return 0;
    }
    const long double tax = X.C->CalcTax(year, Currency::fromLongDouble(Income));
    // TaxStatus is asked after CalcTax because it tells how that call went. A bad scale is
    // reported, but the tax it gave is still returned.
    if (X.C->TaxStatus() != 0)
        X.Msg(2, u"Pusta lub niewłaściwa skala podatkowa!"_s);
    return tax;
}

// Field 46: the tax on 45 by the way chosen in 446.
void taxOnZoneIncome(const TCtx& X)
{
    const long double income = X.A(45);
    const int way = X.Way(446);
    const long double rate = X.Num(447);
    long double tax = 0;
    // With 10000 in 45, way 3 and a rate of 19 give 10000 * 19 * 0.01 = 1900. An empty or unknown
    // way, or way 3 without a rate, leaves the tax at 0.
    if (income > kTol) {
        if (way == 3 && rate > 0)
            tax = income * rate * 0.01L;
        else if (way == 2)
            tax = income * kFlatRate;
        else if (way == 1)
            tax = scaleTax(X, income);
    }
    X.Result(tax);
}

// Field 66: the tax on the base 64 by the way chosen in 466, rounded as the
// year of field 5 asks.
void taxOnBase(const TCtx& X)
{
    // A reference to the calculation object's own format, not a copy: the settings made below are
    // in place when RoundAsCurrentField runs.
    TRObject& format = X.C->NumberFormat();
    const long double base = X.A(64);
    const int way = X.Way(466);
    const long double rate = X.Num(467);
    const int year = X.Year5();
    long double tax = 0;
    if (base > kTol && way != 0) {
        if (way == 3 && rate > 0) {
            tax = base * rate * 0.01L;
            // A date in 2005 or none at all asks for truncation, one from 2006 on for a rounding
            // step of one zloty.
            if (year < 2006)
                format.Truncate = true;
            else
                format.RoundStep = 1.0L;
            tax = RoundAsCurrentField(X.C, tax);
        } else if (way == 2) {
            tax = base * kFlatRate;
            // Up to 2005 the flat tax goes on without this rounding; from 2006 the step is one
            // zloty, as for way 3.
            if (year > 2005) {
                format.RoundStep = 1.0L;
                tax = RoundAsCurrentField(X.C, tax);
            }
        } else if (way == 1) {
            tax = scaleTax(X, base);
            // The former step is put back after the rounding, so the whole-zloty step does not
            // outlast this branch.
            const long double step = format.RoundStep;
            format.RoundStep = 1.0L;
            tax = RoundAsCurrentField(X.C, tax);
            format.RoundStep = step;
        }
    }
    X.Result(tax);
}

// Field 50: the income the aid used in the year frees from tax.
void exemptIncome(const TCtx& X)
{
    const long double aid = X.A(42);
    // No aid to use frees no income, whatever the zone income is.
    if (aid == 0) {
        X.Result(0);
        return;
    }
    const long double zoneIncome = X.A(43);
    // Field 47 holds the aid left over after the tax in 46. If some is left, the tax is covered in
    // full and the whole income of 43 is exempt.
    if (X.A(47) > kTol) {
        X.Result(zoneIncome);
        return;
    }
    const long double used = X.A(49);
    const long double rate = X.Num(447);
    // Turns the aid used back into the income whose tax it covers. With 43 = 10000, 44 = 2000, 45
    // = 8000 and a rate of 19, the tax is 1520; aid of 760 covers 760 / 0.19 = 4000, and with 44
    // added 6000 is exempt. The scale has no single rate, so way 1 takes the share 49 / 46 of the
    // income in 45 instead.
    long double income = 0;
    if (used > kTol && rate > kTol)
        income = X.A(44) + used / (rate * 0.01L);
    else if (used > kTol && X.Way(446) == 2)
        income = X.A(44) + used / kFlatRate;
    else if (X.A(46) > kTol && used > kTol && X.Way(446) == 1)
        income = X.A(44) + X.A(45) * used / X.A(46);
    // A division that falls a grosz short of 43 still frees all of it.
    if (income > zoneIncome - 0.01L)
        income = zoneIncome;
    X.Result(income);
}

// Fields 446 and 466 in a final check: the way of taxation against the person's kind in 106.
void checkWayOfTaxation(const TCtx& X)
{
    const int way = X.Way(X.F);
    // Each way belongs to its own base: 446 to the income in 45, 466 to the tax base in 64. An
    // empty way matters only when that base is above the tolerance.
    const long double income = X.A(X.F == 446 ? 45 : 64);
    if (way == 0) {
        if (income > kTol)
            X.Msg(0, u"Należy wypełnić poz. "_s + X.L(X.F) + u" w celu poprawnego obliczenia podatku!"_s);
        return;
    }
    if (way < 1 || way > 3) {
        X.Msg(0, u"W poz. "_s + X.L(X.F) + u" wybrano inne oznaczenie sposobu opodatkowania "_s
                     + u"niż podane na liście. Program nie jest w stanie poprawnie obliczyć podatku!"_s);
        return;
    }
    // In 106 square 1 goes with ways 1 and 2, square 2 with way 3; a mismatch is reported and
    // nothing is changed.
    if (way != 3 && X.C->IsOptionSet(106, {2}))
        X.Msg(0, u"Wybrano sposób opodatkowania dla osoby fizycznej pomimo zaznaczenia w poz. "_s + X.L(106)
                     + u" kwadratu 2."_s);
    if (way == 3 && X.C->IsOptionSet(106, {1}))
        X.Msg(0, u"Wybrano sposób opodatkowania dla osoby prawnej pomimo zaznaczenia w poz. "_s + X.L(106)
                     + u" kwadratu 1."_s);
}

// Each test asks about the current field, so a message comes up with the position it concerns and
// not once for every field.
void finalChecks(const TCtx& X)
{
    const int F = X.F;
    if ((F == 1 || (F >= 4 && F <= 10)) && !X.Filled(F))
        X.Msg(0, u"Nie wypełniono poz."_s + X.L(F) + u"."_s);
    // Both positions are choices between two squares, and one of them has to be marked.
    if ((F == 12 || F == 106) && !X.C->IsOptionSet(F, {1}) && !X.C->IsOptionSet(F, {2}))
        X.Msg(0, u"Nie zaznaczono żadnego kwadratu w poz."_s + X.L(F) + u"."_s);
    // 442 shows the aid still available by the formula, while 42 is entered by the user. An empty
    // 42 is reported only if the formula leaves something to use.
    if (F == 42 && !X.Filled(42) && X.A(442) > kTol)
        X.Msg(0, u"Nie wpisano wartości zdyskontowanej pomocy do wykorzystania w poz. "_s + X.L(42) + u"."_s);
    if (F == 53 && X.Num(53) > 100)
        X.Msg(1, u"W poz."_s + X.L(53) + u" wpisany procent udziału przekracza 100."_s);
    if (F == 75 && X.A(72) > kTol && X.A(75) > kTol)
        X.Msg(0, u"Nie wypełnia się jednocześnie poz. "_s + X.L(72) + u" i "_s + X.L(75) + u"."_s);
    if ((F >= 78 && F <= 87) && !X.Filled(F)) {
        // Two blocks of five, 78-82 and 83-87: for 85 the block starts at 83. A block left wholly
        // empty is accepted, one begun must be complete.
        const int first = F <= 82 ? 78 : 83;
        QString group;
        X.C->ConcatTexts({first, first + 1, first + 2, first + 3, first + 4}, group);
        if (!group.trimmed().isEmpty())
            X.Msg(0, u"Nie wypełniona poz. "_s + X.L(F) + u"."_s);
    }
    // The description in 118 is needed once 18, 19 or 20 give an amount under other forms of aid.
    if (F == 118 && !X.Filled(118) && X.C->SumAmounts({18, 19, 20}) != Currency())
        X.Msg(0, u"Nie wymieniono \"Innych form pomocy\" w poz."_s + X.L(118) + u"."_s);
    if (F == 446 || F == 466)
        checkWayOfTaxation(X);
}

// Field 6: the name from the return whenever the return's name fields changed.
void nameFromReturn(const TCtx& X)
{
    // Writes to the current field, so it may be called for field 6 alone and needs a parent alias.
    // On a joint return the spouse's name is in 22-24, otherwise the person's is in 9-11.
    TPolaFormulSser_2* C = X.C;
    const std::array<int, 3> theirs = C->AliasIsSpouses ? std::array<int, 3>{22, 23, 24}
                                                        : std::array<int, 3>{9, 10, 11};
    // The hidden copies are 1009-1011 and 1022-1024.
    constexpr int copies = 1000;
    const QString own = X.T(6);
    std::array<QString, 3> parent;
    bool changed = false;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        C->GetTextOf(C->ParentAlias, theirs[i], parent[i]);
        if (!changed && parent[i] != X.T(copies + theirs[i]) && parent[i] != own)
            changed = true;
    }
    if (!changed)
        return;
    C->SetResultText(parent[0] + u' ' + parent[1] + u' ' + parent[2]);
    // With the copies renewed, the next pass sees no change and leaves a name corrected by hand as
    // it is.
    for (std::size_t i = 0; i < theirs.size(); ++i)
        C->SetText(copies + theirs[i], parent[i]);
}

int attachmentCount(const TPolaFormulSser_2* C, bool Ssea)
{
    // A set in which no taxpayer was found counts as the spouse's. If no spouse was found either,
    // the scan has left those counts at 0.
    const bool spouse = C->AliasIsSpouses || !C->IsTaxpayers;
    if (Ssea)
        return spouse ? C->SseaSpouseCount : C->SseaTaxpayerCount;
    return spouse ? C->SeraSpouseCount : C->SeraTaxpayerCount;
}

bool isReturnAlias(const QString& Alias)
{
    // Letter case is ignored. An empty alias matches none of the returns, so a form without a
    // parent gets no defaults.
    return std::any_of(std::begin(kReturns), std::end(kReturns),
                       [&](const QString& R) { return R.compare(Alias, Qt::CaseInsensitive) == 0; });
}

QString caption(TPITFormulCalc* Calc)
{
    return u"SSE-R - "_s + FieldText(Calc, 6);
}

// One printed position may hold several fields: 46 is made up of 446, 447 and 46 itself. The extra
// numbers start at 400 plus the position, so 447 belongs to 46 and not to 47, and 467 to 66 and
// not to 67.
const TSubFieldRow kSubFields[] = {
    {42, 442, u"42a", u"42a. Wartość pomocy do wykorzystania wyliczana wg wzoru"},
    {42, 42, u"42", u"42. Zdyskontowana wartość pomocy do wykorzystania"},
    {46, 446, u"46a", u"46a. Oznaczenie sposobu opodatkowania. Proszę wybrać z listy!"},
    {46, 447, u"46b", u"46b. Stawka podatku  CIT - wypełniają podatnicy podatku dochodowego od osób prawnych"},
    {46, 46, u"46", u"46. Podatek od dochodu wykazanego w poz.45"},
    {66, 466, u"66a", u"66a. Oznaczenie sposobu opodatkowania. Proszę wybrać z listy!"},
    {66, 467, u"66b", u"66b. Stawka podatku  CIT - wypełniają podatnicy podatku dochodowego od osób prawnych."},
    {66, 66, u"66", u"66. Podatek obliczony od podstawy opodatkowania z poz.64"},
};

}   // namespace

// --- Calculation object ------------------------------------------------------------------

void TPolaFormulSser_2::SetupFieldLinks()
{
    // A second call finds the links in place and adds none. The scan must have set IsTaxpayers
    // before the first one.
    if (FieldLinks()->Count() != 0)
        return;
    AddFieldLinks({1}, IsTaxpayers ? u"1"_s : u"2"_s);
}

// --- Set scan ------------------------------------------------------------------------------

int CountSserAttachments(TPITFormulCalc* Calc, const QString& Template)
{
    int count = 0;
    for (int k = 1; k <= 5; ++k) {
        QString alias;
        FormatSymbolNumber(Template, k, alias);
        // Counting stops at the first gap: with numbers 1, 2 and 4 present the result is 2.
        if (!ReturnPresent(Calc, alias))
            break;
        ++count;
    }
    return count;
}

void ScanSserSet(TPITFormulCalc* Calc)
{
    TPolaFormulSser_2* C = sserOf(Calc);
    if (!C)
        return;
    // The calculation object outlives a scan, so the person and parent are reset before looking
    // again.
    C->IsTaxpayers = C->IsSpouses = false;
    C->ParentIsTaxpayers = C->ParentIsSpouses = false;
    // Kept from an earlier parent, it would read the other person's name.
    C->AliasIsSpouses = false;
    C->ParentAlias.clear();
    const auto isParent = [C](const QString& Alias) {
        return HasMainForm(C, Alias) && C->IsOptionSetOf(Alias, 0, {});
    };
    for (const char16_t* version : {u"PIT36_12", u"PIT36_10", u"PIT36_9"}) {
        const QString taxpayers = QString::fromUtf16(version);
        const QString spouses = taxpayers + u"_M"_s;
        // The assignments inside the conditions are intended: both flags are set anew for each
        // version and in the end describe the one at which the loop stops. When both returns
        // exist, the spouse's alias replaces the taxpayer's.
        if ((C->ParentIsTaxpayers = isParent(taxpayers)))
            C->ParentAlias = taxpayers;
        if ((C->ParentIsSpouses = isParent(spouses)))
            C->ParentAlias = spouses;
        if (!C->ParentAlias.isEmpty())
            break;
    }
    C->HasSseaTaxpayer = FormExists(C, u"SSEA_Z1"_s);
    C->HasSseaSpouse = FormExists(C, u"SSEA_MAL_Z1"_s);
    C->HasSeraTaxpayer = FormExists(C, u"SERA_Z1"_s);
    C->HasSeraSpouse = FormExists(C, u"SERA_MAL_Z1"_s);
    C->SseaTaxpayerPresent = ReturnPresent(C, u"SSEA_Z1"_s);
    C->SseaSpousePresent = ReturnPresent(C, u"SSEA_MAL_Z1"_s);
    C->SeraTaxpayerPresent = ReturnPresent(C, u"SERA_Z1"_s);
    C->SeraSpousePresent = ReturnPresent(C, u"SERA_MAL_Z1"_s);
    // Counts only for a person the scan found; nothing kept from a set that has changed.
    C->SseaTaxpayerCount = C->SseaSpouseCount = C->SeraTaxpayerCount = C->SeraSpouseCount = 0;
    const auto takeTaxpayers = [C] {
        C->SseaTaxpayerCount = CountSserAttachments(C, u"SSEA_Z%n"_s);
        C->SeraTaxpayerCount = CountSserAttachments(C, u"SERA_Z%n"_s);
    };
    const auto takeSpouses = [C] {
        C->SseaSpouseCount = CountSserAttachments(C, u"SSEA_MAL_Z%n"_s);
        C->SeraSpouseCount = CountSserAttachments(C, u"SERA_MAL_Z%n"_s);
    };
    if (C->ParentIsTaxpayers) {
        // A taxpayer's return can be a joint one carrying both persons' SSE-R, so this form's own
        // alias tells whose it is and whose attachments to count.
        C->AliasIsSpouses = IsAlias(C, u"SSER_MAL"_s);
        if (C->AliasIsSpouses) {
            C->IsSpouses = true;
            takeSpouses();
        } else {
            C->IsTaxpayers = true;
            takeTaxpayers();
        }
    }
    // Here the spouse has a separate return. IsSpouses is set but AliasIsSpouses is not, so
    // nameFromReturn reads the main person's fields 9-11.
    if (C->ParentIsSpouses) {
        C->IsSpouses = true;
        takeSpouses();
    }
}

namespace {

// NIP numbers and the order of the two dates.
void identificationRule(const TCtx& X)
{
    TPolaFormulSser_2* C = X.C;
    const int F = X.F;
    switch (X.F) {
    case 1:
    case 78:
    case 83:
        if (X.Filled(F) && !CheckNIP(X.T(F)))
            X.Msg(1, u"W poz."_s + X.L(F) + u" wpisano błędny numer NIP."_s);
        break;
    case 5:
        // The order of the dates is judged in a final check and with both filled in; equal dates
        // pass.
        if (C->FinalCheck() && X.Filled(4) && X.Filled(5) && C->GetDate(4) > C->GetDate(5))
            X.Msg(1, u"Data w poz. "_s + X.L(5) + u" jest wcześniejsza od daty w poz. "_s + X.L(4) + u"."_s);
        break;
    default: break;
    }
}

// The aid received and the eligible costs, and the intensity they give.
void aidAndCostRule(const TCtx& X)
{
    TPolaFormulSser_2* C = X.C;
    switch (X.F) {
    // The three sums run down separate columns, and 23 has two parts where 21 and 22 have three.
    // The true argument passes BlankZero for a sum of zero.
    case 21: X.Result(C->SumAmounts({13, 15, 18}).toLongDouble(), true); break;
    case 22: X.Result(C->SumAmounts({14, 16, 19}).toLongDouble(), true); break;
    case 23: X.Result(C->SumAmounts({17, 20}).toLongDouble(), true); break;
    case 36: X.Result(C->SumAmounts({24, 27, 30, 33}).toLongDouble(), true); break;
    case 37: X.Result(C->SumAmounts({25, 28, 31, 34}).toLongDouble(), true); break;
    case 38: X.Result(C->SumAmounts({26, 29, 32, 35}).toLongDouble(), true); break;
    case 39: {
        const long double aid = X.A(21) + X.A(22) + X.A(23);
        const long double costs = X.A(36) + X.A(37) + X.A(38);
        // The intensity is a percentage: aid of 300 on costs of 1200 gives 25. Requiring both to
        // be positive also keeps the division away from zero.
        C->SetResultNumber(aid > 0 && costs > 0 ? aid * 100 / costs : 0);
        break;
    }
    case 41: {
        const long double costs = X.A(36) + X.A(37) + X.A(38);
        const long double intensity = X.Num(40);
        // The aid allowed by the intensity in 40: 50 percent of costs of 1200 is 600. Field 442
        // then takes off the aid already received.
        X.Result(intensity > 0 && costs > 0 ? intensity * costs / 100 : 0, true);
        break;
    }
    default: break;
    }
}

// The income from the zone, its tax and the part exempt.
void zoneIncomeRule(const TCtx& X)
{
    switch (X.F) {
    case 442: X.NotBelowZero(X.A(41) - (X.A(21) + X.A(22) + X.A(23))); break;
    case 45: X.NotBelowZero(X.A(43) - X.A(44)); break;
    case 46: taxOnZoneIncome(X); break;
    case 47:
        // With no tax in 46 nothing is written, so 47 keeps what it has.
        if (X.A(46) > kTol)
            X.NotBelowZero(X.A(42) - X.A(46));
        break;
    // 48 is the tax the aid does not cover and 49 the aid used. With 42 = 760 and 46 = 1520 both
    // are 760; with 42 = 2000 they are 0 and 1520, and 47 shows the 480 left.
    case 48: X.Result(X.A(46) <= X.A(42) ? 0 : X.A(46) - X.A(42)); break;
    case 49: X.Result(std::min(X.A(42), X.A(46))); break;
    case 50: exemptIncome(X); break;
    case 51: X.NotBelowZero(X.A(43) - X.A(50)); break;
    default: break;
    }
}

// The share of the income deducted (position 53 or 54) and what it leaves.
void deductionShareRule(const TCtx& X)
{
    TPolaFormulSser_2* C = X.C;
    switch (X.F) {
    case 54:
        // The share and the amount are alternatives. Filling both brings a message but empties
        // neither; 55 then goes by the share.
        if (X.Num(53) > 0 && X.A(54) > 0)
            X.Msg(0, u"Nie wypełnia się jednocześnie poz. 53 i poz. 54."_s);
        break;
    case 55: {
        const long double income = X.A(51);
        // With 51 = 4000 a share of 25 in 53 deducts 1000, while an amount of 5000 in 54 is cut to
        // 4000 so as not to exceed the income. If neither is filled, no result is set.
        if (income == 0) {
            C->ZeroAsEmptyAmounts = true;
            X.Result(0);
        } else if (X.Num(53) > kTol && income > kTol) {
            X.Result(X.Num(53) * income * 0.01L);
        } else if (X.A(54) > kTol) {
            X.Result(std::min(X.A(54), income));
        }
        break;
    }
    case 56: X.NotBelowZero(X.A(51) - X.A(55)); break;
    case 57:
        if (X.A(52) != 0 && X.Num(53) != 0) {
            // The part left after the share: 52 = 2000 with 53 = 25 leaves 1500. A share of 100 or
            // more leaves 0, not a negative amount.
            const long double rest = 100 - X.Num(53);
            X.Result(rest > kTol ? X.A(52) * rest * 0.01L : 0, true);
        }
        break;
    default: break;
    }
}

// The income or loss of the year and the base of the tax.
void incomeAndLossRule(const TCtx& X)
{
    switch (X.F) {
    // 60 and 61 are the same difference with opposite signs, each cut at zero, so at most one of
    // them is positive. 56 = 3000, 57 = 1500 and 58 = 1000 give 2500 in 60 and 0 in 61.
    case 60: X.NotBelowZero((X.A(56) + X.A(58)) - (X.A(57) + X.A(59))); break;
    case 61: X.NotBelowZero((X.A(57) + X.A(59)) - (X.A(56) + X.A(58))); break;
    case 62:
        if (X.A(62) - X.A(60) > kTol)
            X.Msg(0, u"Kwota w poz. 62 przekracza kwotę z poz. 60. Należy skorygować kwotę do wysokości kwoty "
                     u"z poz. 60."_s);
        break;
    case 64: {
        // With income, 60 = 2500, 62 = 500 and 63 = 100 give 2100. Without it, 63 must first cover
        // the loss: 61 = 300 and 63 = 1000 leave 700. A loss larger than 63 gives no base, and the
        // rest appears in 65.
        long double base = 0;
        if (X.A(60) > kTol)
            base = X.A(60) + X.A(63) - X.A(62);
        else if (X.A(61) < X.A(63) + kTol)
            base = X.A(63) - (X.A(61) + X.A(62));
        X.NotBelowZero(base);
        break;
    }
    case 65: X.NotBelowZero((X.A(61) + X.A(62)) - (X.A(60) + X.A(63))); break;
    default: break;
    }
}

// The tax, what was paid and what is left to pay or returned.
void taxAndPaymentRule(const TCtx& X)
{
    TPolaFormulSser_2* C = X.C;
    switch (X.F) {
    case 66: taxOnBase(X); break;
    case 67:
        // The amount is the user's own, so it is reported and not cut down; 69 meanwhile stops at
        // zero.
        if (X.A(67) - X.A(66) > kTol)
            X.Msg(0, u"Kwota w poz. 67 przekracza kwotę z poz. 66. Należy skorygować kwotę do wysokości kwoty "
                     u"z poz. 66."_s);
        break;
    case 69: X.NotBelowZero(X.A(66) - X.A(67)); break;
    case 70: X.NotBelowZero(X.A(68) - X.A(69)); break;
    // 72 and 75 exclude each other by their amounts: a zero written out as 0,00 and
    // read back must not empty the other one.
    case 72:
        C->SetSuppressMismatch(true);
        // 70 = 500 and 71 = 200 give 300 here. If 75 already holds an amount, this field gives way
        // to it.
        if (X.A(75) > kTol)
            X.Result(0, true);
        else
            X.NotBelowZero(X.A(70) - X.A(71), true);
        break;
    case 75:
        C->SetSuppressMismatch(true);
        if (X.A(72) > kTol)
            X.Result(0, true);
        else
            X.Result(std::min(std::max(X.A(71) - X.A(70), 0.0L), X.A(74)), true);
        break;
    case 76: X.NotBelowZero(X.A(72) + X.A(73) - X.A(75)); break;
    case 77: X.NotBelowZero(X.A(73) - (X.A(74) + X.A(75))); break;
    default: break;
    }
}

// The kind of person and the form of taxation.
void taxpayerFormRule(const TCtx& X)
{
    TPolaFormulSser_2* C = X.C;
    const int F = X.F;
    switch (X.F) {
    case 106:
        // A PIT-36 is a natural person's return, so square 1 is marked when neither is. A square
        // already chosen stays, even if it is 2.
        if (!C->IsOptionSet(106, {1}) && !C->IsOptionSet(106, {2}) && isReturnAlias(C->ParentAlias)) {
            TSwitchSet natural;
            natural.set(1);
            C->SetResultChecks(natural);
        }
        break;
    case 446:
    case 466:
        // The tax scale is the default way under a PIT-36. Only an empty field is filled, so a
        // chosen 2 or 3 stays.
        if (!X.Filled(F) && isReturnAlias(C->ParentAlias))
            C->SetResultText(u"1"_s);
        break;
    case 447:
    case 467: {
        // The way stands one number before its rate: 446 for 447, 466 for 467.
        const int way = X.Way(F - 1);
        const long double rate = X.Num(F);
        if (way == 3 && rate == 0)
            X.Msg(0, u"Nie wpisano stawki podatku CIT w poz. "_s + X.L(F) + u" pomimo "_s
                         + u"wybrania \"3 - Podatnik podatku dochodowego od osób prawnych\"."_s);
        else if (way != 3 && rate != 0)
            X.Msg(0, u"Wpisano stawkę podatku CIT w poz. "_s + X.L(F) + u" pomimo "_s
                         + u"wybrania innej formy opodatkowania."_s);
        break;
    }
    default: break;
    }
}

}   // namespace

// --- Main procedure --------------------------------------------------------------------------

void CalcSSER(int FieldNo, int, TPITFormulCalc* Calc)
{
    TPolaFormulSser_2* C = sserOf(Calc);
    if (!C)
        return;
    // The low 16 bits are the field number; a zero there leaves nothing to calculate.
    const TCtx X{C, FieldNo & 0xFFFF};
    const int F = X.F;
    if (F == 0)
        return;

    // Name and counts are taken over only under a return. In a form without one, entries in 6, 88
    // and 89 stay as typed.
    if (!C->ParentAlias.isEmpty()) {
        if (F == 6 && ReturnPresent(C, C->ParentAlias))
            nameFromReturn(X);
        if (F == 88 || F == 89) {
            C->SetSuppressMismatch(true);
            // 88 counts the SSE/A and 89 the SSE-R/A. The attachments read these two fields back
            // to show a number such as "02/03", so the numbers must agree with their
            // TSseAttachmentKind.
            C->SetResultInteger(attachmentCount(C, F == 88));
        }
    }

    // Each group must list the same fields as the switch in its rule: a field added to a rule but
    // not here would not be reached.
    switch (F) {
    case 1:
    case 78:
    case 83:
    case 5: identificationRule(X); break;
    case 21:
    case 22:
    case 23:
    case 36:
    case 37:
    case 38:
    case 39:
    case 41: aidAndCostRule(X); break;
    case 442:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
    case 50:
    case 51: zoneIncomeRule(X); break;
    case 54:
    case 55:
    case 56:
    case 57: deductionShareRule(X); break;
    case 60:
    case 61:
    case 62:
    case 64:
    case 65: incomeAndLossRule(X); break;
    case 66:
    case 67:
    case 69:
    case 70:
    case 72:
    case 75:
    case 76:
    case 77: taxAndPaymentRule(X); break;
    case 106:
    case 446:
    case 466:
    case 447:
    case 467: taxpayerFormRule(X); break;
    default: break;
    }

    // Runs for fields without a rule too, since several of the checks concern plain entries such
    // as 42 or 118.
    if (C->FinalCheck())
        finalChecks(X);
}

void InstallSSER_2Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"SSER_2"_s;
    Def.SecondName = QString();
    Def.ShortName = u"SSER"_s;
    Def.ShortTitle = u"SSE-R(2)"_s;
    Def.OfficialName = u"Rozliczenie podatku dochodowego od dochodów osiąganych z tytułu prowadzonej działalności "
                       u"na terenie specjalnej strefy ekonomicznej na podstawie zezwolenia"_s;
    Def.FormInteger = 20;
    Def.KindInteger = 2;
    Def.FlagA = true;
    Def.YearField = 4;
    Def.FamilySwitches = {50};
    Def.NumberAnswers = {{6, 1}};
    Def.Caption = caption;
    // Puts the extra fields beside their positions: 446 and 447 stand before 46 and 466 and 467
    // before 66, the taxes that read them. A new field needs a place here as well as in
    // kSubFields.
    Def.FieldOrder = {{1, 6},    {106, 106}, {7, 17},   {118, 118}, {18, 42}, {442, 442},
                      {43, 45},  {446, 447}, {46, 65},  {466, 467}, {66, 89}};
    Def.TabOrderRanges = {{1, 6}, {106, 106}, {7, 17}, {118, 118}, {18, 42}, {43, 45}, {46, 65}, {66, 89}};
    Def.SubFields = SubFieldTable(kSubFields);
    Def.ChoiceTable = choiceTable;
    Def.SetScan = ScanSserSet;
    Def.ScanAlways = true;
    Def.CalcProc = CalcSSER;
    Def.EntryProc = [](int, int, TPITFormulCalc*) {};
    Def.CalcClass = FormulCalcClassOf<TPolaFormulSser_2>();
}
