/*
 * Calculates and checks the PIT/ZG attachment, which reports foreign income and the tax paid on
 * it, and registers it as a module. ScanPitZGSet has to run first: it finds the return the
 * attachment belongs to and leaves the answer in flags on the form object. CalcPITZG then handles
 * one field per call, wrapping form and field number in a TCtx for the helpers. Sub-fields feed
 * the numbered lines, those lines feed totals 27 to 29, and the part checks compare the filled
 * part with the parent flags.
 */
#include "returns/PITZG_2.h"

#include <array>

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulData.h"
#include "formengine/UIdentifiers.h"
#include "returns/UAttachmentModule.h"
#include "returns/UFrame_KosztySPFieldZG.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// An amount counts when above a thousandth of a zloty (ten Currency units).
constexpr Currency kTol = Currency::fromRaw(10);

// The personal-activity cost items of the PIT-11 pairs: one payer, several.
constexpr Currency kOnePayerLimit = Currency::fromRaw(13020000);
// At 10000 units to the zloty the two limits are 1302 and 1953.23. personalActivity also spells
// both amounts out in its message text, so a change here has to be made there too.
constexpr Currency kSeveralPayersLimit = Currency::fromRaw(19532300);

// Gives null when the calculation belongs to another form class; ScanPitZGSet and CalcPITZG both
// return at once in that case.
TPolaFormulPITZG_2* pitZGOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulPITZG_2*>(Calc);
}

// Bundles the form with the field being calculated. It only borrows the form pointer, and its
// readers ask the form again on each call, so they show the values held at that moment.
struct TCtx {
    TPolaFormulPITZG_2* C;
    int F;

    Currency A(int N) const { return Currency::fromLongDouble(C->GetAmount(N)); }
    // Each amount becomes Currency before it is added, so the sum is made in fixed units and can
    // be compared with kTol without floating-point drift.
    Currency S(std::initializer_list<int> Ns) const
    {
        Currency s;
        for (int n : Ns)
            s += A(n);
        return s;
    }
    QString T(int N) const { return FieldText(C, N); }
    bool Filled(int N) const { return !C->IsFieldEmpty(N); }
    QString L(int N) const
    {
        QString t;
        C->GetFieldLabel(N, t);
        return t;
    }
    void Msg(int Severity, const QString& Text) const { C->AddMessage(Severity, Text); }
    QString Amount(Currency V) const
    {
        QString t;
        FormatAmount(C, t, V);
        return t;
    }
};

QString caption(TPITFormulCalc* Calc)
{
    return u"PIT/ZG - "_s + FieldText(Calc, 3) + u" "_s + FieldText(Calc, 4);
}

// --- Identification ---------------------------------------------------------------------

void identification(const TCtx& X)
{
    TPolaFormulPITZG_2* C = X.C;
    const int F = X.F;
    if (F == 1 && X.Filled(1) && !CheckNIP(X.T(1)) && (!C->HasParent || C->AnyKind))
        X.Msg(0, u"Numer NIP w poz."_s + X.L(1) + u" jest błędny."_s);
    if (F == 6)
        C->CheckPesel(6, 5, true, QString());
    if (F == 2 && C->HasParent) {
        // ParentIs36 is set for the spouse's PIT-36 as well, so one test covers both; the PIT-36L
        // and PIT-38 parents keep the year in field 4.
        const int parentYearField = C->ParentIs36 ? 5 : 4;
        QString parent;
        C->GetTextOf(C->ParentAlias, parentYearField, parent);
        // The parent's date is written only when the two texts differ, so a year already in step
        // is not set again.
        if (parent != X.T(2))
            C->SetResultDate(C->GetDateOf(C->ParentAlias, parentYearField));
    }
    if (F >= 1 && F <= 6 && !C->HasParent && C->FinalCheck()) {
        const QString t = X.T(F);
        if (t.isEmpty() || t == u"0"_s) {
            static const char16_t* const what[] = {u" nie wpisano numeru NIP.", u" nie wpisano roku.",
                                                   u" nie wpisano nazwiska.", u" nie wpisano imienia.",
                                                   u" nie wpisano daty urodzenia."};
            // The outer condition lets field 6 through, but the array has texts for fields 1 to 5
            // only; this guard keeps the index inside it.
            if (F <= 5)
                X.Msg(0, u"W poz."_s + QString::number(F) + QString::fromUtf16(what[F - 1]));
        }
    }
    if (F == 7 && C->FinalCheck() && !X.Filled(7))
        X.Msg(0, u"W poz."_s + u"7"_s + u" nie wpisano nazwy państwa uzyskania dochodu."_s);
}

// --- Employment (9 and 10) ------------------------------------------------------------------

const char16_t* const kLimitWords[] = {u"z jednego stosunku pracy", u"z wielu stosunków pracy",
                                       u"z jednego stosunku pracy z dojazdem",
                                       u"z wielu stosunków pracy z dojazdem"};

void employment(const TCtx& X)
{
    TPolaFormulPITZG_2* C = X.C;
    const int first = X.F == 9 ? 430 : 440;
    const int year = C->GetDatePart(2, 1);
    Currency items[6];
    for (int i = 0; i < 6; ++i)
        items[i] = X.A(first + i);
    Currency total;
    int positive = 0;
    bool counted = false;
    unsigned filled = 0;
    QStringList labels;
    for (int i = 0; i < 5; ++i) {
        total += items[i];
        if (items[i] <= Currency())
            continue;
        ++positive;
        counted = true;
        if (i < 4) {
            // One bit for each flat-rate kind: filling 430 and 432 gives 1 + 4 = 5, from which
            // EmploymentCostKindOf picks the kind that sets the limit. Ticket costs set no bit.
            filled |= 1u << i;
            labels << X.L(first + i);
        }
    }
    const int kind = EmploymentCostKindOf(filled);
    // Three outcomes share this value. Above zero it is the cap, zero means the year has no limit
    // defined and leads to a message, and the negative amount marks that no kind was found, so
    // neither the cap nor that message applies.
    const Currency maxLimit = kind ? GetEmploymentCostLimit(kind, year) : -Currency::zloty();
    // Kinds count from 1 while kLimitWords counts from 0; kind 0 is held at 0 so the index cannot
    // become -1.
    const int maxKind = kind ? kind - 1 : 0;
    if (labels.size() > 1)
        X.Msg(1, SeveralEmploymentCostKindsMessage(labels, QString::fromUtf16(kLimitWords[maxKind]),
                                                    maxLimit > Currency() ? X.Amount(maxLimit) : QString()));
    if (items[5] > Currency())
        counted = true;
    if (positive > 1 && !(items[0] + items[1] + items[2] + items[3]).isZero() && !items[4].isZero())
        X.Msg(1, u"Nie można jednocześnie zastosować kosztów biletów imiennych i kosztów zryczałtowanych!"_s);
    if (maxLimit > Currency() && total - maxLimit > kTol) {
        total = maxLimit;
        X.Msg(3, u"W poz."_s + X.L(X.F) + u" kwotę kosztów uzyskania przychodu ograniczono do przysługującego "_s
                     + u"limitu kosztów "_s + QString::fromUtf16(kLimitWords[maxKind]) + u" w wysokości "_s
                     + X.Amount(maxLimit) + u" zł."_s);
    }
    if (maxLimit.isZero())
        X.Msg(1, u"Brak definicji limitów kosztów ze stosunku pracy na rok "_s + QString::number(year) + u"!"_s);
    // Item 5 joins after the cap because it has no limit. With a cap of 1302, 1400 in field 430
    // and 200 in field 435 give costs of 1302 + 200 = 1502, so revenue of 20000 leaves an income
    // of 18498.
    total += items[5];
    Currency income = X.A(X.F + 100) - total;
    if (income < kTol)
        income = Currency();
    C->SetResultAmount(income.toLongDouble(), !counted);
}

// --- Personal activity (16) -----------------------------------------------------------------

void personalActivity(const TCtx& X)
{
    TPolaFormulPITZG_2* C = X.C;
    C->SetSuppressMismatch(true);
    Currency items[8];
    // Fields 459 to 464 are three pairs, the even index for one payer and the odd for several.
    // Index 6 is field 465, the costs of sub-field 16b, and index 7 is field 466, the costs from
    // PIT-40 or PIT-53.
    for (int i = 0; i < 8; ++i)
        items[i] = X.A(459 + i);
    const char16_t* const points[] = {u"5", u"7", u"9"};
    // Only one field of a pair may be filled. For p = 1 the fields compared are 461 and 462, and
    // the message names point 7.
    for (int p = 0; p < 3; ++p)
        if (items[2 * p] > kTol && items[2 * p + 1] > kTol)
            X.Msg(1, u"Wypełniono poz."_s + X.L(459 + 2 * p) + u" i "_s + X.L(460 + 2 * p)
                         + u". Można wypełnić tylko jedną z tych pozycji dotyczących kosztów uzyskania "_s
                         + u"przychodów - art.13 pkt "_s + QString::fromUtf16(points[p]) + u" ustawy."_s);
    Currency flat;
    for (int i = 0; i < 6; ++i)
        flat += items[i];
    // Both kinds of source together only bring a warning; the calculation goes on with all the
    // items. The threshold of 100 units is one hundredth of a zloty.
    if (flat > Currency::fromRaw(100) && items[7] > Currency())
        X.Msg(1, u"Wpisano kwotę kosztów uzyskania przychodu na podst. PIT-11 w poz. od "_s + X.L(459) + u" do "_s
                     + X.L(464) + u" oraz na podst. PIT-40 i/lub PIT-53 w poz."_s + X.L(466) + u" - w takim przypadku"_s
                     + u" program nie jest w stanie poprawnie wyliczyć limitu kosztów uzyskania przychodu."_s);
    // The 2007 limits of costs from one payer and from several.
    for (int i = 0; i < 6; ++i) {
        const bool one = i % 2 == 0;
        const Currency limit = one ? kOnePayerLimit : kSeveralPayersLimit;
        // The cap is set for each item apart, not for their sum: 2000 in field 459 becomes 1302,
        // and 2000 in field 460 becomes 1953.23. Only the local copy changes. The last two items
        // are outside this loop and count in full.
        if (items[i] - limit > kTol) {
            items[i] = limit;
            X.Msg(3, u"W poz."_s + X.L(459 + i) + u" kwotę kosztów uzyskania przychodu ograniczono do przysługującego "_s
                         + (one ? u"limitu kosztów w wysokości 1302 zł."_s : u"limitu kosztów w wysokości 1953,23 zł."_s));
        }
    }
    Currency costs;
    for (const Currency& c : items)
        costs += c;
    Currency income = X.A(116) - costs;
    if (income < kTol)
        income = Currency();
    C->SetResultAmount(income.toLongDouble(), costs.isZero());
}

// --- Part checks --------------------------------------------------------------------------

bool aboveTenUnits(Currency V)
{
    return V > kTol;
}

void partChecks(const TCtx& X)
{
    TPolaFormulPITZG_2* C = X.C;
    const int F = X.F;
    // All parent flags are false when no parent return was found, so a form standing alone gets
    // none of the messages about the wrong return.
    if (F == 29 && (C->ParentIs36L || C->ParentIs38) && aboveTenUnits(X.S({27, 28, 29})))
        X.Msg(0, u"Jeśli podatnik wypełnia część C.1. na PIT/ZG, załącznik PIT/ZG dołącza do zeznania PIT-36."_s);
    if (F == 31 && (C->ParentIs36 || C->ParentIs38) && aboveTenUnits(X.S({30, 31})))
        X.Msg(0, u"Jeśli podatnik wypełnia część C.2. na PIT/ZG, załącznik PIT/ZG dołącza do zeznania PIT-36L."_s);
    if (F != 33)
        return;
    // C.2 and C.3 are judged by revenue and costs, not by income. With 500 in field 130 and 800 in
    // field 230 the income in field 30 is zero, yet the part still counts as filled.
    const bool parts[3] = {aboveTenUnits(X.S({27, 28, 29})), aboveTenUnits(X.S({130, 230, 31})),
                           aboveTenUnits(X.S({132, 232, 33}))};
    int count = 0;
    int last = 0;
    for (int p = 0; p < 3; ++p)
        if (parts[p]) {
            ++count;
            last = p;
        }
    if (count > 1) {
        X.Msg(1, u"Można wypełnić tylko jedną z części: C.1, C.2 lub C.3. Do zeznań PIT-36, PIT-36L, PIT-38 załącza "_s
                     u"się odrębne załączniki PIT/ZG."_s);
        // Two parts at least are filled here, so last is 1 or 2 and field 29 needs no case of its
        // own.
        C->MoveLastMessage(last == 2 ? 33 : 31);
    }
    if ((C->ParentIs36 || C->ParentIs36L) && aboveTenUnits(X.S({32, 33})))
        X.Msg(0, u"Jeśli podatnik wypełnia część C.3. na PIT/ZG, załącznik PIT/ZG dołącza do zeznania PIT-38."_s);
}

// --- Tables -----------------------------------------------------------------------------

constexpr TSubFieldRow kSubFields[] = {
    {9, 109, u"9a", u"9a. Przychód - należności ze stosunku pracy"},
    {9, 430, u"9-koszty a", u"9-koszty a. Koszty uzyskania przychodu z jednego stosunku pracy max 1302 zł / (wybierz właściwe podpole!)"},
    {9, 431, u"9-koszty b", u"9-koszty b. Koszty uzyskania przychodu z wielu stosunków pracy max 1953,23 zł / (wybierz właściwe podpole!)"},
    {9, 432, u"9-koszty c", u"9-koszty c. Koszty uzyskania przychodu z jednego stosunku pracy + dojazd z innej / miejscowości max 1627,56 zł / (wybierz właściwe podpole!)"},
    {9, 433, u"9-koszty d", u"9-koszty d. Koszty uzyskania przychodu z wielu stosunków pracy + dojazd z innej / miejscowości max 2441,54 zł / (wybierz właściwe podpole!)"},
    {9, 434, u"9-koszty e", u"9-koszty e. Koszty uzyskania przychodu z jednego lub wielu stosunków pracy + dojazd / z innej miejscowości udokumentowany biletami imiennymi / (wybierz właściwe podpole!)"},
    {9, 435, u"9-koszty f", u"9-koszty f. Inne koszty nielimitowane / (wybierz właściwe podpole!)"},
    {10, 110, u"10a", u"10a. Przychód - należności ze stosunku pracy"},
    {10, 440, u"10-koszty a", u"10-koszty a. Koszty uzyskania przychodu z jednego stosunku pracy max 1302 zł / (wybierz właściwe podpole!)"},
    {10, 441, u"10-koszty b", u"10-koszty b. Koszty uzyskania przychodu z wielu stosunków pracy max 1953,23 zł / (wybierz właściwe podpole!)"},
    {10, 442, u"10-koszty c", u"10-koszty c. Koszty uzyskania przychodu z jednego stosunku pracy + dojazd z innej / miejscowości max 1627,56 zł / (wybierz właściwe podpole!)"},
    {10, 443, u"10-koszty d", u"10-koszty d. Koszty uzyskania przychodu z wielu stosunków pracy + dojazd z innej / miejscowości max 2441,54 zł / (wybierz właściwe podpole!)"},
    {10, 444, u"10-koszty e", u"10-koszty e. Koszty uzyskania przychodu z jednego lub wielu stosunków pracy + dojazd / z innej miejscowości udokumentowany biletami imiennymi / (wybierz właściwe podpole!)"},
    {10, 445, u"10-koszty f", u"10-koszty f. Inne koszty nielimitowane / (wybierz właściwe podpole!)"},
    {13, 113, u"13a", u"13a. Przychód - pozarolnicza działalność gospodarcza"},
    {13, 213, u"13b", u"13b. Koszty uzyskania przychodu - pozarolnicza działalność gospodarcza"},
    {16, 116, u"16a", u"16a. Przychód - działalność wykonywana osobiście"},
    {16, 465, u"16b", u"16b. Koszty uzyskania przychodu - działalność wykonywana osobiście"},
    {19, 119, u"19a", u"19a. Przychód - najem lub dzierżawa"},
    {19, 219, u"19b", u"19b. Koszty uzyskania przychodu - najem lub dzierżawa"},
    {22, 122, u"22a", u"22a. Przychód - prawa autorskie i inne prawa majątkowe"},
    {22, 222, u"22b", u"22b. Koszty uzyskania przychodu - prawa autorskie i inne prawa majątkowe"},
    {25, 245, u"25a", u"25a. Emerytury - renty zagraniczne nieubruttowione stosownie do art.55 ust.6 ustawy / (prawo do emer. - renty i obowiązek podatkowy istniały w dniu 1 stycznia 1992 r. lub po tym dniu) / (wybierz właściwe podpole!)"},
    {25, 246, u"25b", u"25b. Emerytury - renty zagraniczne, do których nie stosuje się art.55 ust.6 ustawy / (prawo do emer. - renty i obowiązek podatkowy istniały przed dniem 1 stycznia 1992 r.) / (wybierz właściwe podpole!)"},
    {25, 273, u"25c", u"25c. Inne źródła, niewymienione w wierszach od 1 do 5 i w podpolach 25a i 25b / (wybierz właściwe podpole!)"},
    {25, 225, u"25d", u"25d. Koszty uzyskania przychodu - inne źródła, niewymienione w wierszach od 1 do 5"},
    {30, 130, u"30a", u"30a. Przychód"},
    {30, 230, u"30b", u"30b. Koszty uzyskania przychodu"},
    {32, 132, u"32a", u"32a. Przychód"},
    {32, 232, u"32b", u"32b. Koszty uzyskania przychodu"},
};

QWidget* makeFrame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field, TFormulEditManager* Manager)
{
    return CreateKosztySPFrameZG(Owner, Calc, Field, Manager);
}

}   // namespace

void TPolaFormulPITZG_2::SetupFieldLinks()
{
    // Links are added only while there are none, so TaxpayerKind has to be settled before the
    // first call; a later change does not reach links already present. Field 2 is not linked, as
    // identification takes the year from the parent.
    if (FieldLinks()->Count() != 0)
        return;
    AddFieldLinks({1, 3, 4, 5, 6}, TaxpayerKind ? u"1"_s : u"2"_s);
}

void ScanPitZGSet(TPITFormulCalc* Calc)
{
    TPolaFormulPITZG_2* C = pitZGOf(Calc);
    if (!C)
        return;
    // The order carries meaning: kind / 2 gives the return family and an odd kind means the
    // spouse. PITZG36L_M is kind 3, hence family 1 and the spouse of PIT-36L. The kinds array
    // below must keep the same order.
    static const std::array<QString, 6> kTemplates = {u"PITZG_Z%n"_s,    u"PITZG_M_Z%n"_s, u"PITZG36L_Z%n"_s,
                                                      u"PITZG36L_M_Z%n"_s, u"PITZG38_Z%n"_s, u"PITZG38_M_Z%n"_s};
    int number = 0, kind = -1;
    FindAttachmentNumber(C, kTemplates, 10, number, kind);
    bool* kinds[] = {&C->IsZG36, &C->IsZG36Spouse, &C->IsZG36L, &C->IsZG36LSpouse, &C->IsZG38, &C->IsZG38Spouse};
    for (int k = 0; k < 6; ++k)
        *kinds[k] = k == kind;
    // Cleared on each scan, since the code below only ever sets flags to true; a parent that has
    // left the set would otherwise still be reported.
    C->ParentIs36 = C->ParentIsSpouse36 = C->ParentIs36L = C->ParentIsSpouse36L = C->ParentIs38 =
        C->ParentIsSpouse38 = false;
    C->ParentAlias.clear();
    C->AnyKind = kind >= 0;
    C->TaxpayerKind = kind == 0 || kind == 2 || kind == 4;
    if (kind >= 0) {
        static const QString kParents[3] = {u"PIT36_12"_s, u"PIT36L_4"_s, u"PIT38_4"_s};
        bool* is[3] = {&C->ParentIs36, &C->ParentIs36L, &C->ParentIs38};
        bool* isSpouse[3] = {&C->ParentIsSpouse36, &C->ParentIsSpouse36L, &C->ParentIsSpouse38};
        const int family = kind / 2;
        const QString& parent = kParents[family];
        const QString spouseParent = parent + u"_M"_s;
        // A spouse's attachment looks for the spouse's return first and falls back to the main
        // one, in which case the spouse flag stays false. If neither is present the alias stays
        // empty and HasParent is false, although AnyKind is true.
        if (kind % 2 == 1 && ReturnPresent(C, spouseParent)) {
            *isSpouse[family] = true;
            *is[family] = true;
            C->ParentAlias = spouseParent;
        } else if (ReturnPresent(C, parent)) {
            *is[family] = true;
            C->ParentAlias = parent;
        }
    }
    C->HasParent = C->ParentIs36 || C->ParentIs36L || C->ParentIs38;
}

void CalcPITZG(int FieldNo, int, TPITFormulCalc* Calc)
{
    TPolaFormulPITZG_2* C = pitZGOf(Calc);
    if (!C)
        return;
    // Only the low 16 bits of the number choose the field; anything carried above them is dropped
    // before the switch.
    const TCtx X{C, FieldNo & 0xFFFF};
    const int F = X.F;
    if (F >= 1 && F <= 7) {
        identification(X);
        return;
    }
    switch (F) {
    case 9:
    case 10: employment(X); break;
    case 11:
    case 14:
    case 17:
    case 20:
    case 23:
    case 26:
        // The test asks whether the tax field is empty, not whether its amount is zero, because 0
        // is the very entry the message asks for. F - 1 is the income field of the same line.
        if (C->FinalCheck() && C->ParentIs36 && !X.Filled(F) && X.A(F - 1) > kTol)
            X.Msg(1, u"W poz."_s + X.L(F) + u" nie wpisano kwoty podatku zapłaconego za granicą. "_s
                         + u"Jeśli podatek nie był zapłacony za granicą należy wpisać 0."_s);
        break;
    case 13:
    case 19:
    case 22:
    case 30:
    case 32: {
        Currency income = X.A(F + 100) - X.A(F + 200);
        if (income < kTol)
            income = Currency();
        C->SetResultAmount(income.toLongDouble(), !X.Filled(F + 100));
        break;
    }
    case 16: personalActivity(X); break;
    case 25: {
        // Costs reduce only the other sources, and are floored before the pensions are added. With
        // 300 in 273, 500 in 225 and 1000 in 245 the result is 1000; a single floor at the end
        // would give 800 and let costs eat into the pension.
        Currency other = X.A(273) - X.A(225);
        if (other < Currency())
            other = Currency();
        C->SetResultAmount((X.A(245) + X.A(246) + other).toLongDouble(),
                           !X.Filled(273) && !X.Filled(245) && !X.Filled(246) && !X.Filled(225));
        break;
    }
    case 225:
        if (!X.A(225).isZero() && X.A(273).isZero() && !(X.A(245) + X.A(246)).isZero())
            X.Msg(1, u"Koszty uzyskania przychodu nie przysługują od emerytury - renty z zagranicy."_s);
        break;
    case 27:
        // The flag is taken from the other two columns, not from the sum itself: 5000 in field 9
        // alone passes true, and 3000 in field 10 turns it false.
        C->SetResultAmount(X.S({9, 12, 15, 18, 21, 24}).toLongDouble(),
                           X.S({10, 13, 16, 19, 22, 25, 11, 14, 17, 20, 23, 26}) < kTol);
        break;
    case 28:
        C->SetResultAmount(X.S({10, 13, 16, 19, 22, 25}).toLongDouble(),
                           X.S({27, 11, 14, 17, 20, 23, 26}) < kTol);
        break;
    case 29:
        // Here the flag rests on totals 27 and 28, so those have to be calculated before 29.
        C->SetResultAmount(X.S({11, 14, 17, 20, 23, 26}).toLongDouble(), X.S({27, 28}) < kTol);
        partChecks(X);
        break;
    case 31:
    case 33: partChecks(X); break;
    default: break;
    }
}

void InstallPITZG_2Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"PITZG_2"_s;
    Def.ShortName = u"PITZG"_s;
    Def.ShortTitle = u"PIT/ZG(2)(za 2007)"_s;
    Def.OfficialName = u"Informacja o wysokości dochodów z zagranicy i zapłaconym podatku"_s;
    Def.DisplayName = u"PIT/ZG"_s;
    Def.FormInteger = -20;
    Def.KindInteger = 3;
    Def.FlagA = false;
    Def.YearField = 2;
    Def.Caption = caption;
    Def.FieldOrder = {{109, 109}, {430, 435}, {110, 110}, {440, 445}, {113, 113}, {213, 213}, {116, 116},
                      {459, 466}, {119, 119}, {219, 219}, {122, 122}, {222, 222}, {245, 246}, {273, 273},
                      {225, 225}, {130, 130}, {230, 230}, {132, 132}, {232, 232}, {303, 304}, {1, 34}};
    Def.TabOrder = {1,   2,   3,   4,   5,   6,   7,   109, 430, 431, 432, 433, 434, 435, 110, 440, 441, 442,
                    443, 444, 445, 11,  12,  113, 213, 14,  15,  116, 459, 460, 461, 462, 463, 464, 465, 466,
                    17,  18,  119, 219, 20,  21,  122, 222, 23,  24,  245, 246, 273, 225, 26,  27,  28,  29,
                    130, 230, 31,  132, 232, 33};
    Def.SubFields = SubFieldTable(kSubFields);
    Def.SetScan = ScanPitZGSet;
    Def.ScanAlways = false;
    Def.CalcProc = CalcPITZG;
    Def.EntryProc = [](int, int, TPITFormulCalc*) {};
    // Must stay the class pitZGOf casts to, or the scan and the calculation would both return
    // without doing anything.
    Def.CalcClass = FormulCalcClassOf<TPolaFormulPITZG_2>();
    Def.FrameFields = {9, 10};
    Def.MakeFrame = makeFrame;
    Def.MakeFrameFields = MakeKosztySPFieldsZG;
}
