/*
 * Calculates the main PIT-28 return of a taxpayer or spouse from its own fields and from the
 * attachments in the same set. The scan records which attachments exist, which are included and
 * how many there are, and stores this in the calculation object. Each calculation then works on
 * one field: it takes over the year, tax office, amounts and counts from the attachments, passes
 * the field on to the shared computation and checks, and warns about fields unsuited to a rental
 * return. The field procedures ask the user before copying an address or a sum of months, and
 * rescan first so that they work with current flags.
 */
#include "returns/PIT28_13.h"

#include <QDate>
#include <QPointer>

#include <utility>

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UUrzedySkarbowe.h"
#include "platform/Clock.h"
#include "platform/Questions.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// The spouse's return is recognised by this alias; another alias is treated as the taxpayer's.
const QString kPit28M = u"PIT28_13_M"_s;

// Amounts closer than a thousandth of a zloty count as equal.
constexpr Currency kTol = Currency::fromRaw(10);

TPolaFormulPIT28_13* pit28Of(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulPIT28_13*>(Calc);
}

QString numbered(const QString& Template, int N)
{
    QString alias;
    FormatSymbolNumber(Template, N, alias);
    return alias;
}

// Results of an earlier scan are cleared before the lookups, because the counters below are
// incremented and the flags are mostly set just when something is found.
void fullScan(TPolaFormulPIT28_13* C)
{
    C->IsSpouseForm = IsAlias(C, kPit28M);
    C->SpouseRole = C->IsSpouseForm;
    C->IsTaxpayerForm = C->TaxpayerRole = !C->IsSpouseForm;
    C->Pit28Alias.clear();
    C->PartnerPit28Alias.clear();
    C->MainAlias.clear();
    C->PartnerMainAlias.clear();

    LookUpCoupleReturns(C, TMainReturnFirst::Pit37);

    QString variant;
    C->GetText(1006, variant);
    // PIT-28/A reads the same field 1006 from this return, so both follow one choice.
    C->RentalVariant = variant == u"N"_s;
    C->PitDExists = C->PitDPresent = C->PitDPPresent = C->PitDMPresent = false;
    C->Pit2KExists = C->Pit2KPresent = C->Pit2KPPresent = C->Pit2KMPresent = false;
    C->PitOExists = C->PitOPresent = false;
    C->PitOCount = 0;
    C->Pit28AExists = C->Pit28APresent = C->Pit28BExists = C->Pit28BPresent = false;
    C->Pit28ALast = C->Pit28ACount = C->Pit28BLast = C->Pit28BCount = 0;
    C->Nip1Exists = C->Nip1Present = C->Nip3Exists = C->Nip3Present = false;

    // Aliases follow the form as it was opened; a swap of roles further down does not change which
    // attachments belong to it.
    const bool spouse = C->IsSpouseForm;
    LookUpSeparableAttachment(C, u"PITD"_s, spouse, C->PitDAlias, C->PitDExists, C->PitDPresent, C->PitDPPresent,
                              C->PitDMPresent);
    LookUpSeparableAttachment(C, u"PIT2K"_s, spouse, C->Pit2KAlias, C->Pit2KExists, C->Pit2KPresent, C->Pit2KPPresent,
                              C->Pit2KMPresent);

    const QString pitO = spouse ? u"PITO_28_MAL_Z%n"_s : u"PITO_28_Z%n"_s;
    C->PitOAlias = numbered(pitO, 1);
    LookUpForm(C, C->PitOAlias, C->PitOExists, C->PitOPresent);
    // Further PIT/O attachments are counted when number 1 is included. Numbers 2 to 20 may have
    // gaps, as each included one adds one.
    if (C->PitOPresent) {
        C->PitOCount = 1;
        for (int n = 2; n <= 20; ++n)
            if (C->Present(numbered(pitO, n)))
                ++C->PitOCount;
    }

    C->Pit28ATemplate = spouse ? u"PIT28A_MAL_Z%n"_s : u"PIT28A_Z%n"_s;
    C->Pit28BTemplate = spouse ? u"PIT28B_MAL_Z%n"_s : u"PIT28B_Z%n"_s;
    // Count is how many numbers are included and Last is the highest of them: with 1 and 4
    // included, Count is 2 and Last is 4. Loops over the attachments must therefore run to Last,
    // not to Count. Exists is also set for an attachment that is in the set but not included.
    const auto numberedSet = [C](const QString& Template, bool& Exists, bool& IsPresent, int& Count, int& Last) {
        for (int n = 1; n <= 10; ++n) {
            const QString alias = numbered(Template, n);
            if (!FormExists(C, alias))
                continue;
            Exists = true;
            if (C->IsOptionSetOf(alias, 0, {})) {
                IsPresent = true;
                ++Count;
                Last = n;
            }
        }
    };
    numberedSet(C->Pit28ATemplate, C->Pit28AExists, C->Pit28APresent, C->Pit28ACount, C->Pit28ALast);
    numberedSet(C->Pit28BTemplate, C->Pit28BExists, C->Pit28BPresent, C->Pit28BCount, C->Pit28BLast);

    C->Nip1Alias = spouse ? u"NIP1_28_MAL"_s : u"NIP1_28"_s;
    C->Nip3Alias = spouse ? u"NIP3_28_MAL"_s : u"NIP3_28"_s;
    LookUpForm(C, C->Nip1Alias, C->Nip1Exists, C->Nip1Present);
    LookUpForm(C, C->Nip3Alias, C->Nip3Exists, C->Nip3Present);

    bool swap = false;
    {
        // The guard covers the role decision alone and ends before the roles are swapped.
        TNoFieldUpdate noUpdate(C->CalcManager());
        swap = ReturnRolesSwap(C, TMainReturnFirst::Pit37);
    }
    if (swap)
        SwapCoupleRoles(C, true);
    // Set again after a possible swap, so that exactly one of the two roles holds.
    C->TaxpayerRole = !C->SpouseRole;
}

Currency amountOf(TPITFormulCalc* C, int N)
{
    return Currency::fromLongDouble(C->GetAmount(N));
}

// Callers set the result first, since the text is needed just when the current field is in
// mismatch.
void setTransferMismatchText(TPITFormulCalc* C, int N, const QString& Source)
{
    if (C->CurrentFieldMismatch())
        C->SetMismatchText(u"Kwota w poz."_s + FieldLabelOf(C, N) + u" jest niezgodna z obliczoną. "_s
                           + u"Kwota jest przenoszona z załącznika "_s + Source + u". Należy wypełnić załącznik."_s);
}

// --- Stage 1: the year and the tax office ----------------------------------------------

void yearRule(TPolaFormulPIT28_13* C)
{
    // An attachment whose date differs from the typed one overrides it, and the last such
    // attachment wins, with PIT-28/B read after PIT-28/A. With 2007 typed and 2006 in the second
    // PIT-28/A, the return takes 2006 and then gets the message about the wrong year.
    const double typed = C->GetDate(4);
    double taken = typed;
    if (typed == 0)
        C->SetResultDate(FirstOf2007());
    const auto fromAttachments = [&](const QString& Template, int Last) {
        for (int n = 1; n <= Last; ++n) {
            const QString alias = numbered(Template, n);
            if (!C->Present(alias))
                continue;
            const double theirs = C->GetDateOf(alias, 2);
            if (theirs != typed)
                taken = theirs;
        }
    };
    if (C->Pit28APresent)
        fromAttachments(C->Pit28ATemplate, C->Pit28ALast);
    if (C->Pit28BPresent)
        fromAttachments(C->Pit28BTemplate, C->Pit28BLast);
    // PIT/O is asked only when neither PIT-28/A nor PIT-28/B gave a different date.
    if (C->PitOPresent && taken == typed) {
        const double theirs = C->GetDateOf(C->PitOAlias, 3);
        if (theirs != typed)
            taken = theirs;
    }
    // A zero date, typed or taken from an attachment, falls back to the first day of 2007.
    if (taken == 0)
        C->SetResultDate(FirstOf2007());
    else if (taken != typed)
        C->SetResultDate(taken);
    const int year = C->GetDatePart(4, 1);
    if (year != 0 && year != 2007)
        C->AddMessage(1, u"W poz."_s + FieldLabelOf(C, 4)
                             + u" wpisano nieprawiłowy rok. Formularz służy do rozliczenia 2007 roku."_s);
}

// Takes the tax office from the included NIP forms. They name the head of the office while this
// return names the office, so names are translated through the account that both share. If NIP-1
// and NIP-3 both differ from the return, the NIP-3 decides.
void taxOfficeRule(TPolaFormulPIT28_13* C)
{
    if (!C->Nip1Present && !C->Nip3Present)
        return;
    QString own;
    C->GetText(5, own);
    QString office = own, head = own;
    // The return's own office is turned into its head so that it can be compared with the NIP
    // forms. A name without an account is compared as it stands.
    if (!head.isEmpty()) {
        const QString account = AccountByTaxOffice(head).left(40);
        if (!account.isEmpty())
            head = TaxOfficeHeadByAccount(account);
    }
    for (const auto& [isPresent, alias] : {std::pair{C->Nip1Present, C->Nip1Alias}, std::pair{C->Nip3Present, C->Nip3Alias}}) {
        if (!isPresent)
            continue;
        QString theirs;
        C->GetTextOf(alias, 5, theirs);
        if (theirs != head)
            office = theirs;
    }
    // The way back, from head to office. If no account is found the name is kept unchanged.
    if (!office.isEmpty()) {
        const QString account = AccountByTaxOfficeHead(office).left(40);
        if (!account.isEmpty())
            office = TaxOfficeByAccount(account);
    }
    if (office != own)
        C->SetResultText(office);
}

// --- Stage 2: the amounts carried from the attachments ---------------------------------

// The sum of field F over the present numbers 1..Last of Template, each addend rounded to a unit.
Currency sumOver(TPITFormulCalc* C, const QString& Template, int Last, int F)
{
    Currency sum;
    // With Last at 0 the loop does not run and the sum is zero. Fields 45 to 50 rely on this when
    // they add two templates of which one has no included attachment.
    for (int n = 1; n <= Last; ++n) {
        const QString alias = numbered(Template, n);
        if (FormExists(C, alias))
            sum += Currency::fromLongDouble(C->GetAmountOf(alias, F));
    }
    return sum;
}

void writeBlankZero(TPITFormulCalc* C, Currency V) { C->SetResultAmount(V.toLongDouble(), true); }
void write(TPITFormulCalc* C, Currency V) { C->SetResultAmount(V.toLongDouble(), false); }

// The PIT/D field by the rule shared by 68, 70 and 101: Whole for a separate
// PIT/D, SpouseField in the spouse's role, else Part (Whole when Part is 0).
Currency pitDAmount(TPolaFormulPIT28_13* C, int Whole, int SpouseField, int Part)
{
    // For field 68 a separate PIT/D gives its field 31. In a joint one the spouse takes field 34,
    // even if it is zero, and the taxpayer takes 33, or 31 when 33 is zero.
    const QString& a = C->PitDAlias;
    if (C->PitDPPresent || C->PitDMPresent)
        return Currency::fromLongDouble(C->GetAmountOf(a, Whole));
    if (C->SpouseRole)
        return Currency::fromLongDouble(C->GetAmountOf(a, SpouseField));
    const Currency part = Currency::fromLongDouble(C->GetAmountOf(a, Part));
    return part.isZero() ? Currency::fromLongDouble(C->GetAmountOf(a, Whole)) : part;
}

// The placement field, the kind of the other return and the PIT/D count.
const TCoupleReturnFields kFields{.Placement = 131, .OtherForm = 132, .PitDCount = 125};

// The amounts carried from PIT-28/A and PIT-28/B, the rental ones up to the limit of the year.
void attachmentAmounts(int N, TPolaFormulPIT28_13* C)
{
    const Currency limit = RentalLimitPIT28(C->GetDatePart(4, 1));
    if ((N >= 221 && N <= 226) || (N >= 321 && N <= 326)) {
        if (C->Pit28APresent) {
            // Field 221 collects field 210 of the attachments, and 326 collects 315.
            writeBlankZero(C, sumOver(C, C->Pit28ATemplate, C->Pit28ALast, N - 11));
            setTransferMismatchText(C, N, u"PIT-28/A"_s);
        }
    } else if ((N >= 228 && N <= 233) || (N >= 328 && N <= 333)) {
        if (C->Pit28BPresent) {
            // Field 228 collects field 292 of the attachments, and 333 collects 397.
            writeBlankZero(C, sumOver(C, C->Pit28BTemplate, C->Pit28BLast, N + 64));
            setTransferMismatchText(C, N, u"PIT-28/B"_s);
        }
    } else if (N == 35) {
        if (C->Pit28APresent) {
            Currency sum = sumOver(C, C->Pit28ATemplate, C->Pit28ALast, 16);
            // The limit applies to the sum over the attachments, not to each one. For 2007, two
            // attachments with 10000.00 and 8000.00 give 15934.00 here, and the remaining 2066.00
            // goes to field 36.
            if (sum - limit > kTol)
                sum = limit;
            writeBlankZero(C, sum);
            setTransferMismatchText(C, N, u"PIT-28/A"_s);
        } else if (amountOf(C, 35) - limit > kTol) {
            C->AddMessage(1, u"W poz."_s + FieldLabelOf(C, 35) + u" kwota najmu przekroczyła "_s + AmountText(C, limit)
                                 + u" zł."_s + u" Nadwyżkę należy wpisać do stawki 20% w poz."_s + FieldLabelOf(C, 36)
                                 + u"."_s);
        }
    } else if (N == 36) {
        if (C->Pit28APresent) {
            Currency sum = sumOver(C, C->Pit28ATemplate, C->Pit28ALast, 17);
            const Currency at85 = sumOver(C, C->Pit28ATemplate, C->Pit28ALast, 16);
            // This must stay the same test as for field 35: the amount cut off there is the amount
            // added here, so no revenue is lost or counted twice.
            if (at85 - limit > kTol) {
                sum += at85 - limit;
                C->AddMessage(3, u"Suma kwot przychodów z najmu wg stawki 8,5% przekroczyła kwotę "_s
                                     + AmountText(C, limit) + u" zł."_s + u" Nadwyżka została zsumowana w poz."_s
                                     + FieldLabelOf(C, 36) + u"."_s);
            }
            writeBlankZero(C, sum);
            setTransferMismatchText(C, N, u"PIT-28/A"_s);
        }
    } else if (N >= 45 && N <= 50) {
        if (C->Pit28APresent || C->Pit28BPresent) {
            // Field 45 adds field 18 of PIT-28/A and field 98 of PIT-28/B; field 50 adds 23 and
            // 103.
            writeBlankZero(C, sumOver(C, C->Pit28ATemplate, C->Pit28ALast, N - 27)
                                  + sumOver(C, C->Pit28BTemplate, C->Pit28BLast, N + 53));
            setTransferMismatchText(C, N, u"PIT-28/A lub B"_s);
        }
    }
}

// The deductions carried from PIT/O and PIT/D.
void deductionAmounts(int N, TPolaFormulPIT28_13* C)
{
    // Deductions for fields 66, 68 and 100 are cut to what is left to deduct from, with a message;
    // those for 70 and 101 are carried over uncut.
    if (N == 66) {
        if (C->PitOPresent) {
            Currency v = Currency::fromLongDouble(C->GetAmountOf(C->PitOAlias, 28));
            // What earlier deductions leave over. With 1000.00 in 44, 500.00 in 51 and 1400.00 in
            // 64 and 65 together, 100.00 remains, and a PIT/O deduction of 300.00 is cut to that.
            const Currency room = C->SumAmounts({44, 51}) - C->SumAmounts({64, 65});
            if (v > kTol && v - room > Currency::fromRaw(1)) {
                // If the earlier deductions already exceed the revenue, nothing more is deducted.
                v = room < -kTol ? Currency() : room;
                C->AddMessage(3, u"Skorygowano kwotę w poz.66 do wysokości sumy kwot z poz. 44 i 51 pomniejszonej o "
                                 u"kwoty z poz.64 i 65."_s);
            }
            write(C, v);
            setTransferMismatchText(C, N, u"PIT/O"_s);
        }
    } else if (N == 68) {
        if (C->PitDPresent) {
            Currency v = pitDAmount(C, 31, 34, 33);
            const Currency room = amountOf(C, 67);
            if (v > room) {
                v = room;
                C->AddMessage(3, u"Skorygowano kwotę w poz.68 do wysokości kwoty z poz.67."_s);
            }
            write(C, v);
            setTransferMismatchText(C, N, u"PIT/D"_s);
        }
    } else if (N == 70) {
        if (C->PitDPresent) {
            write(C, pitDAmount(C, 41, 44, 43));
            setTransferMismatchText(C, N, u"PIT/D"_s);
        }
    } else if (N == 100) {
        if (C->PitOPresent) {
            Currency v = Currency::fromLongDouble(C->GetAmountOf(C->PitOAlias, 40));
            // The tax left after field 99: with 500.00 in 98 and 450.00 in 99, a PIT/O deduction
            // of 80.00 becomes 50.00.
            const Currency room = amountOf(C, 98) - amountOf(C, 99);
            if (v > kTol && v - room > Currency::fromRaw(1)) {
                v = room;
                C->AddMessage(3, u"Skorygowano kwotę w poz.100 do wysokości kwoty ryczałtu z poz.98 pomniejszonej o "
                                 u"kwotę z poz.99."_s);
            }
            write(C, v);
            setTransferMismatchText(C, N, u"PIT/O"_s);
        }
    } else if (N == 101) {
        if (C->PitDPresent) {
            write(C, pitDAmount(C, 50, 53, 52));
            setTransferMismatchText(C, N, u"PIT/D"_s);
        }
    }
}

// The numbers of attachments as the set holds them.
void attachmentCounts(int N, TPolaFormulPIT28_13* C)
{
    // An included attachment gives its count, and one that exists without being included gives 0.
    // If there is none in the set, the field is not touched and a typed number stays.
    if (N == 124) {
        if (C->PitOPresent)
            C->SetResultInteger(C->PitOCount);
        else if (C->PitOExists)
            C->SetResultInteger(0);
    } else if (N == 125) {
        if (C->PitDExists) {
            if (C->PitDPresent) {
                C->SetResultInteger(PlacedCount(C, kFields));
            } else {
                // Without an included PIT/D its placement and the kind of the other return have no
                // meaning, so both fields are emptied along with the count.
                C->SetResultInteger(0);
                C->SetText(131, QString());
                C->SetText(132, QString());
            }
        }
    } else if (N == 126) {
        if (C->Pit2KExists)
            C->SetResultInteger(C->Pit2KPresent ? PlacedCount(C, kFields) : 0);
    } else if (N == 127 || N == 128) {
        const bool exists = N == 127 ? C->Nip1Exists : C->Nip3Exists;
        const bool isPresent = N == 127 ? C->Nip1Present : C->Nip3Present;
        if (exists) {
            C->SetSuppressMismatch(true);
            C->SetResultInteger(isPresent ? 1 : 0);
        }
    } else if (N == 129) {
        if (C->Pit28APresent)
            C->SetResultInteger(C->Pit28ACount);
        else if (C->Pit28AExists)
            C->SetResultInteger(0);
    } else if (N == 130) {
        if (C->Pit28BPresent)
            C->SetResultInteger(C->Pit28BCount);
        else if (C->Pit28BExists)
            C->SetResultInteger(0);
    }
}

// Each field takes at most one of the three: their fields do not overlap.
void transfers(int N, TPolaFormulPIT28_13* C)
{
    attachmentAmounts(N, C);
    deductionAmounts(N, C);
    attachmentCounts(N, C);
}

// Applies when field 1006 holds N. Fields 219 to 231 and 319 to 331 should then be empty, and an
// amount above the tolerance gives a message without being removed.
void rentalVariantRule(int N, TPolaFormulPIT28_13* C)
{
    if (!C->RentalVariant || !((N >= 219 && N <= 231) || (N >= 319 && N <= 331)))
        return;
    if (amountOf(C, N) > kTol)
        C->AddMessage(1, u"Nie należy wypełniać poz."_s + FieldLabelOf(C, N) + u", gdy PIT-28 wybrano jako zeznanie "_s
                             + u"o wysokości uzyskanego przychodu z najmu lub dzierżawy."_s);
}

}   // namespace

// Raw values are ten-thousandths of a zloty, so 159340000 is 15934.00. The default serves 2007 and
// also other unlisted years, including 0 for an empty date. PIT-28/A uses the same limits.
Currency RentalLimitPIT28(int Year)
{
    switch (Year) {
    case 2003: return Currency::fromRaw(163660000);
    case 2004: return Currency::fromRaw(182740000);
    case 2005: return Currency::fromRaw(175148000);
    case 2006: return Currency::fromRaw(156664000);
    default: return Currency::fromRaw(159340000);
    }
}

void ScanSetPIT28(TPITFormulCalc* Calc)
{
    TPolaFormulPIT28_13* C = pit28Of(Calc);
    if (!C)
        return;
    // If no scan is wanted, the flags and counts of the previous one stay in force.
    if (CoupleScanWanted(C))
        fullScan(C);
}

void EntryPIT28(int FieldNo, int, TPITFormulCalc* Calc)
{
    if (!Calc)
        return;
    // Fields 136 to 138 get their own text back as the result, while 139 gets a single space in
    // place of what it held.
    if (FieldNo >= 136 && FieldNo <= 138) {
        QString text;
        Calc->GetText(FieldNo, text);
        Calc->SetResultText(text);
    } else if (FieldNo == 139) {
        Calc->SetResultText(u" "_s);
    }
}

void CalcPIT28(int FieldNo, int FocusedNo, TPITFormulCalc* Calc)
{
    TPolaFormulPIT28_13* C = pit28Of(Calc);
    if (!C)
        return;
    if (FieldNo == 4)
        yearRule(C);
    else if (FieldNo == 5)
        taxOfficeRule(C);
    // Transfers come before the computation, and the checks follow both. The rental rule stands
    // outside the check mode condition and so runs on every calculation.
    transfers(FieldNo, C);
    ComputeFieldsPIT28(FieldNo, FocusedNo, C);
    if (C->IsCheckMode())
        CheckFieldsPIT28(FieldNo, FocusedNo, C);
    rentalVariantRule(FieldNo, C);
}

// --- Field procedures ------------------------------------------------------------------

namespace {

using Questions::Button;

// Gives null for an empty Query and for a calculation of another class, and the procedures then
// end without asking.
TPolaFormulPIT28_13* calcOfQuery(THostQueryProc Query, const THostQueryHandler& Handler)
{
    return Query ? pit28Of(Query(nullptr, u"GPF"_s, Handler).AsCalc()) : nullptr;
}

void CzyAdresPIT28(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    TPolaFormulPIT28_13* C = calcOfQuery(Query, Handler);
    if (!C)
        return;
    // NIP forms may have been added or removed since the last scan, and the copying below depends
    // on their flags.
    RescanSetNow(C);
    if (Questions::ask(u"Czy adres zamieszkania podatnika 31 grudnia był taki jak obecny adres zamieszkania wpisany w "
                       u"załączonym  zgłoszeniu NIP?"_s,
                       u"Pytanie o adres"_s, Button::Yes | Button::No | Button::Cancel, Button::Cancel,
                       Questions::Kind::Question)
        != Button::Yes)
        return;
    for (const auto& [isPresent, alias] : {std::pair{C->Nip1Present, C->Nip1Alias}, std::pair{C->Nip3Present, C->Nip3Alias}}) {
        if (!isPresent)
            continue;
        // Address fields here start at 11 and in the NIP forms at 27, the same distance of 16 that
        // hasAddressText uses. With both forms included, the NIP-3 is copied second.
        CopyFieldTexts(C, alias, 27, 11, 20);
    }
    Questions::message(u"Przepisano do PIT-28 adres podatnika z załącznika NIP."_s, u"Adres"_s);
}

void CzySumaMiesPIT28(THostQueryProc Query, void*, int FieldNo, const THostQueryHandler& Handler, int)
{
    TPolaFormulPIT28_13* C = calcOfQuery(Query, Handler);
    if (!C)
        return;
    RescanSetNow(C);
    const QString label = FieldLabelOf(C, FieldNo);
    if (Questions::ask(u"Czy przenieść do poz."_s + label
                           + u" sumę kwot ryczałtu wykazanych za miesiące od stycznia do listopada "_s
                           + u"w pozycjach od 111 do 121 lub kwot kwartalnych wykazanych w pozycjach "_s
                           + u"113, 116 i 119?"_s,
                       u"Czy sumować?"_s, Button::Yes | Button::No, Button::No, Questions::Kind::Question)
        != Button::Yes)
        return;
    // One span serves both ways of paying, because the quarterly fields 113, 116 and 119 lie
    // within 111 to 121.
    C->SetText(FieldNo, AmountText(C, C->SumAmounts(FieldSpan(111, 121))));
    // The text was set directly, so the return is recalculated before the user is told that the
    // sum is in place.
    RecalculateInFieldUpdate(C);
    Questions::message(u"Przeniesiono do poz."_s + label + u" sumę kwot ryczałtu od stycznia do listopada lub"_s
                           + u" kwot ryczałtu kwartalnego."_s,
                       u"Potwierdzenie sumowania"_s);
}

// True if one of the fields 27 to 29, or the one matching FieldNo, holds text; for field 20 that
// is 36.
bool hasAddressText(TPITFormulCalc* C, const QString& Alias, int FieldNo)
{
    QString text;
    C->ConcatTextsOf(Alias, {27, 28, 29, FieldNo + 16}, text);
    return !text.isEmpty();
}

returns::TFieldProcFacts fieldProcFacts(TPITFormulCalc* Calc)
{
    returns::TFieldProcFacts facts;
    TPolaFormulPIT28_13* C = pit28Of(Calc);
    if (!C)
        return facts;
    // Answers 1 when an included NIP form has address text to offer for the field, else 0. The
    // function keeps a plain pointer to the calculation and must not be called after that is gone.
    facts.Scan = [C](const returns::TFieldProcRow&, std::uint16_t FieldNo) -> int {
        RescanSetNow(C);
        if (C->Nip1Present && hasAddressText(C, C->Nip1Alias, FieldNo))
            return 1;
        return C->Nip3Present && hasAddressText(C, C->Nip3Alias, FieldNo) ? 1 : 0;
    };
    return facts;
}

}   // namespace

void InstallPIT28_13Module(TReturnModuleDef& Def)
{
    Def.CalcProc = CalcPIT28;
    Def.EntryProc = EntryPIT28;
    // pit28Of casts to this class; with another one the scan, the calculation and the field
    // procedures would do nothing.
    Def.CalcClass = FormulCalcClassOf<TPolaFormulPIT28_13>();
    Def.SetScan = ScanSetPIT28;
    Def.FieldProcFacts = fieldProcFacts;
    Def.FieldProcs[u"CzyAdresPIT28"_s] = CzyAdresPIT28;
    Def.FieldProcs[u"CzySumaMiesPIT28"_s] = CzySumaMiesPIT28;
    AddSharedFieldProcs(Def.FieldProcs);
}
