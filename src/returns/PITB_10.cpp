/*
 * Calculates one PIT/B attachment: checks its identifiers and rows, works out partnership shares
 * and incomes, and sums revenues and costs. The set scan goes first, since it settles the
 * attachment's number, its side and its parent return, which choose the aliases used later.
 * CalcPITB is then called field by field: field 0 opens the pass and notes which share amount was
 * typed, and later calls rely on that note. Rows feed the totals in 53 and 54, and these feed the
 * income or loss in 55 and 56. The entry procedure only reformats typed percentages.
 */
#include "returns/PITB_10.h"

#include <cmath>

#include "formengine/UCalcQueue.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/UIdentifiers.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// An amount counts when above a thousandth of a zloty; sums are compared in
// Currency units, ten of them.
constexpr Currency kTol = Currency::fromRaw(10);

// Two businesses carried on alone, then the person's part in three partnerships. The whole
// partnership's amounts (25, 36, 47 and 27, 38, 49) stay out, or the totals would count other
// partners' money.
const QList<int> kRevenues{11, 17, 26, 37, 48};
const QList<int> kCosts{12, 18, 28, 39, 50};

// Gives null for a calculator of another class, so callers test the result before using it.
TPolaFormulPITb_10* pitBOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulPITb_10*>(Calc);
}

QString numbered(const QString& Prefix, int K)
{
    return Prefix + QString::number(K);
}

// Pads with a zero on the left: 3 gives "03", 12 stays "12".
QString twoDigits(int N)
{
    return QString::number(N).rightJustified(2, u'0');
}

// The calculator and the field being calculated, passed together to the helpers. It only borrows
// the calculator and lives for one call.
struct TCtx {
    TPolaFormulPITb_10* C;
    int F;

    Currency A(int N) const { return Currency::fromLongDouble(C->GetAmount(N)); }
    QString T(int N) const
    {
        QString t;
        C->GetText(N, t);
        return t;
    }
    bool Filled(int N) const { return !C->IsFieldEmpty(N); }
    QString L(int N) const
    {
        QString t;
        C->GetFieldLabel(N, t);
        return t;
    }
    bool Parent() const { return C->ParentKind != 0; }
    void Msg(int Severity, const QString& Text) const { C->AddMessage(Severity, Text); }
    // Written when one of the sources holds text, else a zero stays empty.
    void WriteDifference(int Plus, int Minus) const
    {
        C->SetResultAmount((A(Plus) - A(Minus)).toLongDouble(), !Filled(Plus) && !Filled(Minus));
    }
};

// Share percent of an amount, to the grosz, a half grosz away from zero.
Currency shareOf(long double Percent, Currency Amount)
{
    // The first division turns percent into a fraction, the second turns ten-thousandths of a
    // zloty into grosze. 33.33% of 10.05: 33.33 * 100500 / 10000 = 334.9665, rounded to 335
    // grosze, stored as raw 33500, that is 3.35.
    const long double grosze = Percent * static_cast<long double>(Amount.raw()) / 100.0L / 100.0L;
    return Currency::fromRaw(std::llround(grosze) * 100);
}

QString caption(TPITFormulCalc* Calc)
{
    const TCtx X{pitBOf(Calc), 0};
    if (!X.C)
        return {};
    return u"PIT/B - liczba zał. "_s + X.T(3) + u" "_s + X.T(4) + u" "_s + X.T(5);
}

// --- Identifiers and rows ----------------------------------------------------------------

void identifiers(const TCtx& X)
{
    // Each call checks just the field being calculated, so a wrong number is reported once, at its
    // own position. For field 0 no condition matches.
    const int F = X.F;
    // An empty NIP is not a wrong one: the final check asks for it on its own. Every PIT/B checks
    // its own, the first of a person or a later one.
    if (F == 1 && X.Filled(1) && !CheckNIP(X.T(1)))
        X.Msg(0, u"Numer NIP w poz."_s + X.L(1) + u" jest błędny."_s);
    if (F == 7)
        X.C->CheckPesel(7, 6, true, QString());
    if ((F == 9 || F == 15 || F == 23 || F == 34 || F == 45) && X.Filled(F) && !CheckREGON(X.T(F)))
        X.Msg(0, u"Numer REGON w poz."_s + X.L(F) + u" jest błędny."_s);
    if ((F == 22 || F == 33 || F == 44) && X.Filled(F) && !CheckNIP(X.T(F)))
        X.Msg(0, u"Numer NIP w poz."_s + X.L(F) + u" jest błędny."_s);
}

// In the final check, reports an empty field of a row that is in use. Unused rows may stay blank.
void rowCompleteness(const TCtx& X)
{
    const int F = X.F;
    if (!X.C->FinalCheck())
        return;
    if (F >= 8 && F <= 19) {
        // The row's first field; the rest are read as offsets from it. Field 17 gives a = 14 and
        // offset 3, the missing revenue text.
        const int a = F <= 13 ? 8 : 14;
        // One character across the three texts does not yet make a row used; two do, or a non-zero
        // sum of the amounts.
        const bool inUse = !(X.A(a + 3) + X.A(a + 4)).isZero() || (X.T(a) + X.T(a + 1) + X.T(a + 2)).size() >= 2;
        if (!inUse || X.Filled(F))
            return;
        static const char16_t* const what[] = {u" nie wpisano rodzaju działalności.", u" nie wpisano numeru REGON.",
                                               u" nie wpisano miejsca prowadzenia działalności.",
                                               u" nie wpisano kwoty przychodu.", u" nie wpisano kwoty kosztów."};
        // Offset 5 (fields 13 and 19) is the calculated difference. It has no text, and the test
        // keeps the index inside the array.
        if (F - a <= 4)
            X.Msg(0, u"W poz."_s + X.L(F) + QString::fromUtf16(what[F - a]));
        return;
    }
    if (F >= 20 && F <= 52) {
        // Three partnership rows of eleven fields each, starting at 20, 31 and 42. Offset 1 is the
        // percentage, 6 and 8 are the person's part of revenue and costs.
        const int a = F <= 30 ? 20 : F <= 41 ? 31 : 42;
        const long double share = X.C->GetNumber(a + 1);
        const bool inUse = share > 0 || !(X.A(a + 6) + X.A(a + 8)).isZero()
                           || (X.T(a) + X.T(a + 2) + X.T(a + 3) + X.T(a + 4)).size() >= 2;
        if (!inUse)
            return;
        // The percentage is judged by its number, not by emptiness, so a typed 0 in a used row is
        // reported too.
        if (F == a + 1) {
            if (share == 0)
                X.Msg(0, u"W poz."_s + X.L(F) + u" nie wpisano procentu udziału w przychodach spółki."_s);
            return;
        }
        if (X.Filled(F))
            return;
        QString what;
        switch (F - a) {
        case 0: what = u" nie wpisano nazwy spółki."_s; break;
        case 2: what = u" nie wpisano numeru NIP."_s; break;
        case 3: what = u" nie wpisano numeru REGON."_s; break;
        case 4: what = u" nie wpisano miejsca prowadzenia działalności."_s; break;
        case 5: what = u" nie wpisano kwoty przychodu spółki."_s; break;
        case 7: what = u" nie wpisano kwoty kosztów spółki."_s; break;
        // Offsets 6, 8, 9 and 10 are calculated from the other fields, so nobody is asked to type
        // them.
        default: return;
        }
        X.Msg(0, u"W poz."_s + X.L(F) + what);
    }
}

// --- Totals of the person's PIT/B ----------------------------------------------------------

void totals(const TCtx& X)
{
    // Handles field 53 (revenues) or 54 (costs). A first or single PIT/B gets its total written;
    // on a later one with a parent return the field should stay empty; without a parent and with
    // several attachments the typed total is kept and only compared.
    TPolaFormulPITb_10* C = X.C;
    const QList<int>& R = X.F == 53 ? kRevenues : kCosts;
    const int count = C->GetInteger(3);
    if (C->IsFirst || count < 2) {
        Currency total;
        if (count > 5)
            C->SetSuppressMismatch(true);
        QString filled;
        if (X.Parent() && C->IsFirst) {
            // Starts at 2 because this form is number 1 and its own rows are added after the loop.
            for (int k = 2; k <= 5; ++k) {
                const QString alias = C->PersonsAttachment(k);
                total += C->SumAmountsOf(alias, R);
                if (filled.isEmpty())
                    C->ConcatTextsOf(alias, R, filled);
            }
        }
        total += C->SumAmounts(R);
        if (C->IsFirst) {
            // The first PIT/B shows a zero total as zero; the other branch leaves it empty when no
            // row holds text.
            C->SetResultAmount(total.toLongDouble(), false);
        } else {
            if (filled.isEmpty())
                C->ConcatTexts(R, filled);
            C->SetResultAmount(total.toLongDouble(), filled.isEmpty());
        }
        return;
    }
    if (X.Parent()) {
        if (X.A(X.F) > kTol)
            X.Msg(0, u"Poz."_s + X.L(X.F) + u" wypełnia się tylko na pierwszym PIT/B."_s);
        return;
    }
    // Other attachments can only raise the total, so just a shortfall is reported: rows of 500.00
    // against a typed 400.00 give a message, a typed 600.00 does not.
    if (C->SumAmounts(R) - X.A(X.F) > kTol)
        X.Msg(1, u"Wpisana w poz."_s + X.L(X.F)
                     + (X.F == 53 ? u" kwota przychodów jest mniejsza od sumy przychodów z poszczególnych działalności."_s
                                  : u" kwota kosztów jest mniejsza od sumy kosztów z poszczególnych działalności."_s));
}

// The percentage field of the partnership row holding F: 26 and 28 give 21, 37 and 39 give 32, 48
// and 50 give 43.
int shareFieldOf(int F)
{
    return F <= 30 ? 21 : F <= 41 ? 32 : 43;
}

}   // namespace

// --- Calculation object ----------------------------------------------------------------------

QString TPolaFormulPITb_10::ParentAlias() const
{
    // Both tables are indexed by ParentKind. Entry 0 is empty for no parent, and kind 3 names the
    // taxpayer's return in both.
    static const QString taxpayer[] = {QString(), u"PIT36L_4"_s, u"PIT36_12"_s, u"PIT36_12"_s};
    static const QString spouse[] = {QString(), u"PIT36L_4_M"_s, u"PIT36_12_M"_s, u"PIT36_12"_s};
    if (ParentKind < 0 || ParentKind > 3)
        return {};
    return SpouseTables ? spouse[ParentKind] : taxpayer[ParentKind];
}

QString TPolaFormulPITb_10::PersonsAttachment(int K) const
{
    // Kind 3 turns the choice round: the tables are the taxpayer's, yet the attachments are the
    // spouse's. Kind 0 does not tell the persons apart, so callers ask only when there is a
    // parent.
    const bool spouses = SpouseTables ? ParentKind != 3 : ParentKind == 3;
    return numbered(spouses ? u"PITB_M_Z"_s : u"PITB_Z"_s, K);
}

void TPolaFormulPITb_10::SetupFieldLinks()
{
    // Links are added once; a repeated call would add them again. Number and LinkGroupTaxpayer
    // come from the scan, which therefore has to run before.
    if (FieldLinks()->Count() != 0)
        return;
    const QString G = LinkGroupTaxpayer ? u"1"_s : u"2"_s;
    AddFieldLinks({1, 2, 4, 5, 6, 7}, G);
    // Row numbers run on through the person's attachments, two businesses and three partnerships
    // on each: PIT/B number 2 gets _DG03 and _DG04, then _SPDG04 to _SPDG06. Changing the rows per
    // form means changing these factors.
    AddFieldLinks({8, 9, 10}, G + u"_DG"_s + twoDigits(2 * Number - 1));
    AddFieldLinks({14, 15, 16}, G + u"_DG"_s + twoDigits(2 * Number));
    AddFieldLinks({20, 22, 23, 24}, G + u"_SPDG"_s + twoDigits(3 * Number - 2));
    AddFieldLinks({31, 33, 34, 35}, G + u"_SPDG"_s + twoDigits(3 * Number - 1));
    AddFieldLinks({42, 44, 45, 46}, G + u"_SPDG"_s + twoDigits(3 * Number));
}

// --- Set scan ------------------------------------------------------------------------------------

namespace {

// Finds which attachment this is from its alias, then which return in the set it belongs to.
// Number stays 0 when no alias matches.
void scanPitB(TPolaFormulPITb_10* C)
{
    C->HasPIT36 = C->HasPIT36L = C->SpouseHasPIT36 = C->SpouseHasPIT36L = false;
    C->Number = 0;
    C->SpouseSide = false;
    // A kind kept from an earlier scan would name a return that has left the set.
    C->ParentKind = 0;
    for (int k = 1; k <= 5; ++k) {
        if (IsAlias(C, numbered(u"PITB_Z"_s, k))) {
            C->Number = k;
            break;
        }
        if (IsAlias(C, numbered(u"PITB_M_Z"_s, k))) {
            C->Number = k;
            C->SpouseSide = true;
            break;
        }
    }
    const bool spouseAlias = C->SpouseSide;
    // LinkGroupTaxpayer follows the alias alone, while TaxpayerSide may still change below for a
    // spouse's PIT/B on the taxpayer's PIT-36.
    C->TaxpayerSide = C->LinkGroupTaxpayer = !spouseAlias;
    C->IsTaxpayersFirst = IsAlias(C, u"PITB_Z1"_s);
    C->IsSpousesFirst = IsAlias(C, u"PITB_M_Z1"_s);
    C->IsFirst = C->IsTaxpayersFirst || C->IsSpousesFirst;
    C->SpouseTables = false;
    if (!spouseAlias) {
        if ((C->HasPIT36 = ReturnPresent(C, u"PIT36_12"_s)))
            C->ParentKind = 2;
        // Tested after PIT-36 so that PIT-36L wins when both are in the set.
        if ((C->HasPIT36L = ReturnPresent(C, u"PIT36L_4"_s))) {
            C->ParentKind = 1;
            C->HasPIT36 = false;
        }
        return;
    }
    if ((C->SpouseHasPIT36 = ReturnPresent(C, u"PIT36_12_M"_s))) {
        C->HasPIT36 = true;
        C->SpouseTables = true;
        C->ParentKind = 2;
    } else {
        // The spouse has no PIT-36 of their own, so the attachment is handled on the taxpayer's
        // side, under the taxpayer's PIT-36 if there is one.
        C->TaxpayerSide = true;
        C->SpouseSide = false;
        C->HasPIT36 = ReturnPresent(C, u"PIT36_12"_s);
        // Kind 3 only with that return in the set: without it the attachment has no parent.
        if (C->HasPIT36)
            C->ParentKind = 3;
    }
    // The spouse's own PIT-36L overrides whatever was chosen above and puts the attachment back on
    // the spouse's side.
    if ((C->SpouseHasPIT36L = ReturnPresent(C, u"PIT36L_4_M"_s))) {
        C->HasPIT36L = true;
        C->SpouseTables = true;
        C->ParentKind = 1;
        C->TaxpayerSide = false;
        C->SpouseSide = true;
    }
    // IsFirst was worked out earlier and keeps its value; the totals depend on that one.
    if (C->SpouseHasPIT36 || C->SpouseHasPIT36L)
        C->IsSpousesFirst = false;
}

}   // namespace

void ScanPitBSet(TPITFormulCalc* Calc)
{
    TPolaFormulPITb_10* C = pitBOf(Calc);
    if (!C)
        return;
    scanPitB(C);
    // A pass start clears it without a return; a scan in the middle of the pass
    // (another form was calculated) must not bring it back.
    if (C->ParentKind == 0)
        C->IsFirst = false;
}

// --- Entry pass ------------------------------------------------------------------------------------

void PitBEntryProc(int FieldNo, int, TPITFormulCalc* Calc)
{
    const int F = FieldNo & 0xFFFF;
    if (!Calc)
        return;
    if (F == 57) {
        Calc->StopRecalc();
        return;
    }
    if (F != 21 && F != 32 && F != 43)
        return;
    QString t;
    Calc->GetText(F, t);
    if (t.trimmed().isEmpty())
        return;
    bool ok = false;
    const double share = QString(t).remove(u' ').replace(u',', u'.').toDouble(&ok);
    if (ok)
        Calc->SetResultText(ShareText(share));
}

// --- Main procedure --------------------------------------------------------------------------------

void CalcPITB(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc)
{
    TPolaFormulPITb_10* C = pitBOf(Calc);
    if (!C)
        return;
    const TCtx X{C, FieldNo & 0xFFFF};
    const int F = X.F;
    const int E = EditedFieldNo & 0xFFFF;
    identifiers(X);
    rowCompleteness(X);

    if (F == 0) {
        // Totals over several attachments are summed only on the first PIT/B, so a later one
        // without it is reported.
        if (X.Parent() && !C->IsFirst && !FormExists(C, C->PersonsAttachment(1)))
            AttachmentPassMessage(C, 1, u"W zestawie brak pierwszego PIT/B"_s + u"."_s + u" Należy dołączyć pierwszy PIT/B"_s
                                  + u"."_s);
        if (!X.Parent())
            C->IsFirst = false;
        // The share as it stands: calculating it here, before the entry is known,
        // would settle it for the whole pass.
        const auto storedShare = [C](int N) {
            const TFormulField* f = C->FieldByNumber(N);
            return f ? f->GetNumber() : 0;
        };
        C->LastShareEntry = 0;
        // The percentage lies five fields before the revenue part and seven before the costs part:
        // 26 - 5 and 28 - 7 both give 21. A percentage already present is kept, and the typed
        // amount is not used to derive one.
        if ((E == 26 || E == 37 || E == 48) && storedShare(E - 5) == 0)
            C->LastShareEntry = E;
        if ((E == 28 || E == 39 || E == 50) && storedShare(E - 7) == 0)
            C->LastShareEntry = E;
        return;
    }
    // Without a parent return these fields have to be typed, and a lone "0" counts as not filled.
    if (F >= 1 && F <= 6 && !X.Parent() && C->FinalCheck() && (X.T(F).trimmed().isEmpty() || X.T(F) == u"0"_s)) {
        static const char16_t* const what[] = {u" nie wpisano numeru NIP.", u" nie wpisano roku.",
                                               u" nie wpisano liczby załączników PIT/B.", u" nie wpisano nazwiska.",
                                               u" nie wpisano imienia.", u" nie wpisano daty urodzenia."};
        X.Msg(0, u"W poz."_s + QString::number(F) + QString::fromUtf16(what[F - 1]));
    }
    switch (F) {
    case 2: {
        // Only a return that is in the set gives the year; none leaves it as it is.
        const QString parent = C->ParentAlias();
        if (parent.isEmpty() || !FormExists(C, parent))
            break;
        // The year sits in field 4 of PIT-36L and in field 5 of PIT-36.
        const int yearField = C->ParentKind == 1 ? 4 : 5;
        QString theirs;
        C->GetTextOf(parent, yearField, theirs);
        if (theirs != X.T(2))
            C->SetResultDate(C->GetDateOf(parent, yearField));
        break;
    }
    case 3:
        if (X.Parent()) {
            int n = 0;
            // Counts the attachments that exist, so a gap does no harm: numbers 1 and 3 give 2.
            // Without a parent the typed count stays.
            for (int k = 1; k <= 5; ++k)
                n += FormExists(C, C->PersonsAttachment(k)) ? 1 : 0;
            C->SetResultInteger(n);
        }
        break;
    case 13:
    case 19: X.WriteDifference(F - 2, F - 1); break;
    case 21:
    case 32:
    case 43: {
        long double share = C->GetNumber(F);
        const int entry = C->LastShareEntry;
        // Works the percentage back from the typed part: 250 in field 26 with 1000 in field 25
        // gives 25. It has to come before fields 26 and 28, which are then recalculated from it.
        // The zero test also guards the division.
        if (share == 0 && (entry == F + 5 || entry == F + 7) && !X.A(entry - 1).isZero()) {
            share = X.A(entry).toLongDouble() / X.A(entry - 1).toLongDouble() * 100;
            C->SetResultNumber(share);
        }
        if (share > 100)
            X.Msg(1, u"W poz."_s + X.L(F) + u" wpisany procent udziału przekracza 100."_s);
        else if (share < 0)
            X.Msg(1, u"W poz."_s + X.L(F) + u" procent udziału nie może być ujemny!"_s);
        break;
    }
    case 26:
    case 28:
    case 37:
    case 39:
    case 48:
    case 50:
        // Field F - 1 holds the whole partnership's amount: field 39 is the percentage in 32
        // applied to 38.
        C->SetResultAmount(shareOf(C->GetNumber(shareFieldOf(F)), X.A(F - 1)).toLongDouble(), true);
        break;
    case 29:
    case 30:
    case 40:
    case 41:
    case 51:
    // One formula serves both results: 29 is 25 - 27 for the whole partnership, 30 is 26 - 28 for
    // the person's part.
    case 52: X.WriteDifference(F - 4, F - 2); break;
    case 53:
    case 54: totals(X); break;
    case 55:
    case 56: {
        // Income in 55, loss in 56, the negative one cut to zero: revenues 300 and costs 500 give
        // 0 and 200.
        const Currency d = F == 55 ? X.A(53) - X.A(54) : X.A(54) - X.A(53);
        C->SetResultAmount((d < Currency() ? Currency() : d).toLongDouble(), !X.Filled(53) && !X.Filled(54));
        break;
    }
    case 57: C->StopRecalc(); break;
    default: break;
    }
}

void InstallPITB_10Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"PITB_10"_s;
    Def.ShortName = u"PITB"_s;
    Def.ShortTitle = u"PIT/B(10)(za 2007)"_s;
    Def.OfficialName = u"Informacja o wysokości dochodu (straty) z pozarolniczej działalności gospodarczej"_s;
    Def.DisplayName = u"PIT/B"_s;
    Def.FormInteger = -100;
    Def.KindInteger = 3;
    Def.FlagA = true;
    // The same field that CalcPITB fills from the parent return.
    Def.YearField = 2;
    Def.Caption = caption;
    Def.FieldOrder = {{1, 56}};
    Def.SetScan = ScanPitBSet;
    Def.ScanAlways = true;
    Def.CalcProc = CalcPITB;
    Def.EntryProc = PitBEntryProc;
    // Has to be this class: pitBOf casts to it, and with another one the scan and the calculation
    // would return without doing anything.
    Def.CalcClass = FormulCalcClassOf<TPolaFormulPITb_10>();
}
