/*
 * Works out the taxpayer's share in the revenue of two partnerships and adds the shares up by
 * rate. Typed revenue goes into the 200 and 300 fields, is summed per partnership, multiplied by
 * the share in field 23 or 65, and joined in fields 92 to 103, 292 to 297 and 392 to 397, from
 * which the main return reads. The scan must come first, since it sets the main return's alias and
 * presence, which supply the year and the number of attachments. Sums and number checks run on
 * every calculation; the checks for empty fields wait for check mode.
 */
#include "returns/P28B_10.h"

#include <algorithm>
#include <cmath>

#include "formengine/UFormulCalc.h"
#include "formengine/UIdentifiers.h"
#include "platform/Currency.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

constexpr Currency kTol = Currency::fromRaw(10);

TPolaformulP28B_10* p28bOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaformulP28B_10*>(Calc);
}

// Pads to two digits but does not cut longer numbers, so 100 stays 100.
QString twoDigits(int N) { return QString::number(N).rightJustified(2, u'0'); }

// The taxpayer's share in percent; attachments for years before 2006 took it to two decimals.
// A share below zero is none: it would take revenue away from the return.
long double shareOf(TPITFormulCalc* C, int Field)
{
    // The share is a percentage, so callers divide by 100. A typed 33.3333 counts as 33.33 for
    // 2005 and in full from 2006; with an empty year it is not rounded.
    long double share = std::max(C->GetNumber(Field), 0.0L);
    if (!FieldText(C, 2).isEmpty() && C->GetDatePart(2, 1) < 2006)
        share = std::round(share * 100.0L) / 100.0L;
    return share;
}

void writeBlankZero(TPITFormulCalc* C, Currency V) { C->SetResultAmount(V.toLongDouble(), true); }

void compute(int N, TPITFormulCalc* C)
{
    // The revenue of one partnership: 24 adds up 25 to 36, and 66 adds up 67 to 78.
    if (N == 24 || N == 66) {
        writeBlankZero(C, C->SumAmounts(FieldSpan(N + 1, N + 12)));
    } else if ((N >= 25 && N <= 30) || (N >= 67 && N <= 72) || (N >= 92 && N <= 97)) {
        // Field 25 is 225 plus 325, and 92 is 292 plus 392, in the same way as the others in these
        // ranges.
        writeBlankZero(C, C->SumAmounts({N + 200, N + 300}));
    } else if ((N >= 37 && N <= 49) || (N >= 238 && N <= 243) || (N >= 338 && N <= 343)
               || (N >= 79 && N <= 91) || (N >= 280 && N <= 285) || (N >= 380 && N <= 385)) {
        const bool first = (N >= 37 && N <= 49) || (N >= 238 && N <= 243) || (N >= 338 && N <= 343);
        const int shareField = first ? 23 : 65;
        // The partnership's own amount lies 13 fields below the share of it. With 10000.00 in
        // field 24 and 25 percent in field 23, field 37 gets 2500.00; field 238 takes its part
        // from 225 in the same way.
        const long double part = shareOf(C, shareField) * C->GetAmount(N - 13) / 100.0L;
        writeBlankZero(C, Currency::fromLongDouble(part));
    } else if ((N >= 98 && N <= 103) || (N >= 292 && N <= 297) || (N >= 392 && N <= 397)) {
        // Joins the shares from both partnerships: field 98 is 44 plus 86, and 292 is 238 plus
        // 280.
        writeBlankZero(C, C->SumAmounts({N - 54, N - 12}));
    }
}

}   // namespace

// Numbers run on across the attachments, two for each: K 1 gives 01 and 02, K 2 gives 03 and 04.
// Other numbers for J would overlap the neighbouring attachment.
QString PartnershipGroupP28B(const QString& Person, int K, int J)
{
    return Person + u"_SPDG"_s + twoDigits(J + 2 * K - 2);
}

// Ten numbers for each attachment: K 3 with J 4 gives 24, and K 10 with J 10 gives 100.
QString CoOwnerGroupP28B(const QString& Person, int K, int J)
{
    return Person + u"_WSP"_s + twoDigits(J + 10 * K - 10);
}

void ScanSetP28B(TPITFormulCalc* Calc)
{
    TPolaformulP28B_10* C = p28bOf(Calc);
    if (!C)
        return;
    static const QString templates[] = {u"PIT28B_Z%n"_s, u"PIT28B_MAL_Z%n"_s};
    int kind = -1;
    FindAttachmentNumber(C, templates, 10, C->AttachmentNumber, kind);
    // Index 0 is the taxpayer's template. A different result leads to the spouse's return.
    C->IsTaxpayerAttachment = kind == 0;
    C->MainAlias = C->IsTaxpayerAttachment ? u"PIT28_13"_s : u"PIT28_13_M"_s;
    C->MainPresent = FormExists(C, C->MainAlias) && C->IsOptionSetOf(C->MainAlias, 0, {});
    // The field of the main return that holds its number of PIT-28/B attachments; fromMainReturn
    // reads it for field 7.
    C->CountField = 130;
}

void EntryP28B(int N, int, TPITFormulCalc* Calc)
{
    if (!Calc || (N != 23 && N != 65))
        return;
    const QString typed = FieldText(Calc, N);
    // An empty share is left empty, because numberChecks tells a missing share from a typed one by
    // its text.
    if (typed.isEmpty())
        return;
    Calc->SetResultText(ShareText(Calc->GetNumber(N)));
}

namespace {

bool blank(TPolaformulP28B_10* C, int F)
{
    return FieldText(C, F).isEmpty();
}

bool anyText(TPolaformulP28B_10* C, std::initializer_list<int> Fs)
{
    for (int f : Fs)
        if (!blank(C, f))
            return true;
    return false;
}

QString notFilledText(int N)
{
    return u"Nie wypełniono poz."_s + QString::number(N) + u"."_s;
}

// The year and the number of attachments taken from the main return.
void fromMainReturn(int N, TPolaformulP28B_10* C)
{
    if (N == 2 && C->MainPresent) {
        QString theirs;
        C->GetTextOf(C->MainAlias, 4, theirs);
        // The date is written when the texts differ, so an equal year causes no new result.
        if (!theirs.isEmpty() && theirs != FieldText(C, 2))
            C->SetResultDate(C->GetDateOf(C->MainAlias, 4));
    } else if (N == 7 && C->MainPresent) {
        C->SetSuppressMismatch(true);
        C->SetResultInteger(C->GetIntegerOf(C->MainAlias, C->CountField));
    }
}

// The NIP, PESEL and REGON numbers and the shares.
void numberChecks(int N, TPolaformulP28B_10* C)
{
    switch (N) {
    case 1:
    case 19:
    case 61:
        if (!blank(C, N) && !CheckNIP(FieldText(C, N)))
            C->AddMessage(0, u"Numer NIP w poz."_s + FieldLabelOf(C, N) + u" jest błędny."_s);
        break;
    case 6:
        if (!blank(C, 6)) {
            if (!CheckPESEL(FieldText(C, 6)))
                C->AddMessage(0, u"Numer PESEL w poz."_s + FieldLabelOf(C, 6) + u" jest błędny."_s);
            if (!blank(C, 5) && !PeselMatchesDate(FieldText(C, 6), C->GetDate(5)))
                C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 6) + u" wpisano numer PESEL niezgodny z datą urodzenia z poz."_s
                                     + FieldLabelOf(C, 5) + u"."_s);
        }
        break;
    case 20:
    case 62:
        if (!blank(C, N) && !CheckREGON(FieldText(C, N)))
            C->AddMessage(0, u"Numer REGON w poz."_s + FieldLabelOf(C, N) + u" jest błędny."_s);
        break;
    case 23:
    case 65:
        // A share above 100 is reported but still used in compute, whereas one below zero is
        // reported here and counts as zero there.
        if (Currency::fromLongDouble(C->GetNumber(N)) > Currency::fromInteger(100))
            C->AddMessage(0, u"Procent w poz."_s + FieldLabelOf(C, N) + u" jest większy od 100."_s);
        else if (TypedBelowZero(C, N))
            C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, N) + u" procent udziału nie może być ujemny!"_s);
        // A share is missed once the partnership's total, in field 24 or 66, is above zero.
        if (blank(C, N) && Currency::fromLongDouble(C->GetAmount(N + 1)) > Currency())
            C->AddMessage(0, u"Nie podano udziału podatnika w poz."_s + FieldLabelOf(C, N) + u"."_s);
        break;
    default: break;
    }
}

// The taxpayer's fields, the year and the number of attachments.
void headerFillChecks(int N, TPolaformulP28B_10* C)
{
    switch (N) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
        if (blank(C, N))
            C->AddMessage(0, notFilledText(N));
        break;
    case 2:
        // With the main return in the set the year is taken from there, so its absence is reported
        // here just for an attachment without one.
        if (!C->MainPresent && C->GetDatePart(2, 1) == 0)
            C->AddMessage(0, u"Brak roku w poz."_s + FieldLabelOf(C, 2) + u"."_s);
        break;
    case 7:
        if (C->GetInteger(7) == 0)
            C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 7) + u" nie wpisano ilości składanych załączników PIT-28/B."_s);
        break;
    default: break;
    }
}

// The partnerships' fields, filled as a whole or not at all.
void partnershipFillChecks(int N, TPolaformulP28B_10* C)
{
    switch (N) {
    case 8:
    case 9:
    case 10:
    case 19:
    case 20:
    case 21:
    case 22:
        if (blank(C, N)
            && (C->SumAmounts({23, 24}) > kTol || anyText(C, {8, 9, 11, 15, 17, 19, 20, 21, 22, 23})))
            C->AddMessage(0, notFilledText(N));
        break;
    case 50:
    case 51:
    case 52:
    case 61:
    case 62:
    case 63:
    case 64:
        // A blank field is reported once something else of the second partnership is filled, be it
        // text, share or revenue. A partnership left wholly empty gives no message. The sum of
        // share and revenue serves as a test for content and has no meaning as an amount.
        if (blank(C, N) && (C->SumAmounts({65, 66}) > kTol || anyText(C, {50, 51, 52, 61, 62, 63, 64})))
            C->AddMessage(0, notFilledText(N));
        break;
    default: break;
    }
}

// The partners' surnames and first names, each with the other.
void partnerNameChecks(int N, TPolaformulP28B_10* C)
{
    switch (N) {
    case 11:
    case 13:
    case 15:
    case 17:
    case 53:
    case 55:
    case 57:
    case 59:
        // Surnames stand in the odd fields, with the first name one field higher, as in 11 and 12.
        // A pair with both fields blank is accepted.
        if (blank(C, N) && !blank(C, N + 1))
            C->AddMessage(0, u"Nie wpisano nazwiska w poz."_s + FieldLabelOf(C, N) + u"."_s);
        break;
    case 12:
    case 14:
    case 16:
    case 18:
    case 54:
    case 56:
    case 58:
    case 60:
        if (blank(C, N) && !blank(C, N - 1))
            C->AddMessage(0, u"Nie wpisano imienia w poz."_s + FieldLabelOf(C, N) + u"."_s);
        break;
    default: break;
    }
}

}   // namespace

void CalcP28B(int N, int, TPITFormulCalc* Calc)
{
    TPolaformulP28B_10* C = p28bOf(Calc);
    if (!C)
        return;
    // The values from the main return come first, then the sums, then the checks that also run
    // outside check mode.
    fromMainReturn(N, C);
    compute(N, C);
    numberChecks(N, C);
    if (!C->IsCheckMode())
        return;
    headerFillChecks(N, C);
    partnershipFillChecks(N, C);
    partnerNameChecks(N, C);
}

void InstallP28B_10Module(TReturnModuleDef& Def)
{
    Def.CalcProc = CalcP28B;
    Def.EntryProc = EntryP28B;
    // p28bOf casts to this class, and the scan stores its results in it.
    Def.CalcClass = FormulCalcClassOf<TPolaformulP28B_10>();
    Def.SetScan = ScanSetP28B;
}
