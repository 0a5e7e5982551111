/*
 * Keeps the header and attachment counts of a PIT-36L return in line with the forms attached to
 * it. ScanSetPIT36L stores the person's role, the aliases of that person's attachments and their
 * state in the calculation object; CheckHeaderPIT36L then applies the rule for one field at a time
 * from that stored scan. EntryPIT36L treats values as they are entered, and the Pytanie and Czy
 * procedures ask the user before changing fields. Those that depend on attachments rescan first,
 * and each ends a change with a recalculation.
 */
#include "returns/PIT36L_4.h"

#include <QDate>

#include <utility>

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UUrzedySkarbowe.h"
#include "platform/Clock.h"
#include "platform/Questions.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// The only alias that marks the taxpayer's own return; fullScan treats a return under any other
// alias as the spouse's.
const QString kOwnAlias = u"PIT36L_4"_s;

TPolaFormulPIT36l_4* pit36lOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulPIT36l_4*>(Calc);
}

QString numbered(const QString& Template, int N)
{
    QString alias;
    FormatSymbolNumber(Template, N, alias);
    return alias;
}

// Existence alone is not enough: the form must also pass the option test on its field 0. The test
// is skipped for a form that does not exist.
bool present(TPITFormulCalc* C, const QString& Alias)
{
    return FormExists(C, Alias) && C->IsOptionSetOf(Alias, 0, {});
}

// True from 1 May 2006 on. The clock is read on each call, so the result depends on the day of
// calculation and not on the year of the return.
bool afterApril2006() { return Clock::now().date() > QDate(2006, 4, 30); }

// Numbered copies 1..Last of Template attached to this return: Exists when any is,
// the present ones in number order. A missing number stops nothing.
QStringList scanCopies(TPITFormulCalc* C, const QString& Template, int Last, bool& Exists)
{
    QStringList list;
    Exists = false;
    for (int n = 1; n <= Last; ++n) {
        const QString alias = numbered(Template, n);
        if (!HasSubForm(C, alias))
            continue;
        // Set before the option test, so an attached copy that fails it still counts as existing.
        // The list can then be empty while Exists is true, and the count rules write 0 in that
        // case instead of leaving the field alone.
        Exists = true;
        if (C->IsOptionSetOf(alias, 0, {}))
            list << alias;
    }
    return list;
}

// The role is settled first because every alias and template below depends on it: the spouse's
// return looks only at the spouse's attachments. Present is derived from the list size, which
// guarantees that PitBAliases has a first element whenever PitBPresent is true.
void fullScan(TPolaFormulPIT36l_4* C)
{
    C->IsTaxpayerForm = IsAlias(C, kOwnAlias);
    C->IsSpouseForm = !C->IsTaxpayerForm;
    C->Pit36Present = present(C, u"PIT36_12"_s);
    C->PartnerPit36Present = present(C, u"PIT36_12_M"_s);
    C->Pit37Present = present(C, u"PIT37_12"_s);
    C->PartnerPit37Present = present(C, u"PIT37_12_M"_s);

    const bool spouse = C->IsSpouseForm;
    C->PitBTemplate = spouse ? u"PITB_M_Z%n"_s : u"PITB_Z%n"_s;
    C->PitBAliases = scanCopies(C, C->PitBTemplate, 5, C->PitBExists);
    C->PitBCount = C->PitBCountCopy = int(C->PitBAliases.size());
    C->PitBPresent = C->PitBCount > 0;

    C->PitZAlias = spouse ? u"PITZ_M"_s : u"PITZ"_s;
    C->Nip1Alias = spouse ? u"NIP1_MAL"_s : u"NIP1"_s;
    C->Nip3Alias = spouse ? u"NIP3_MAL"_s : u"NIP3"_s;
    LookUpSubForm(C, C->PitZAlias, C->PitZExists, C->PitZPresent);
    LookUpSubForm(C, C->Nip1Alias, C->Nip1Exists, C->Nip1Present);
    LookUpSubForm(C, C->Nip3Alias, C->Nip3Exists, C->Nip3Present);

    C->PitZGTemplate = spouse ? u"PITZG36L_M_Z%n"_s : u"PITZG36L_Z%n"_s;
    C->PitZGAliases = scanCopies(C, C->PitZGTemplate, 10, C->PitZGExists);
    C->PitZGCount = C->PitZGCountCopy = int(C->PitZGAliases.size());
    C->PitZGPresent = C->PitZGCount > 0;
}

// --- Header stage ------------------------------------------------------------------------

void nipRule(TPolaFormulPIT36l_4* C)
{
    QString nip;
    C->GetText(1, nip);
    // True when the attached form has option 1 marked in its field 4, which the messages call an
    // identification filing.
    const auto identification = [C](bool IsPresent, const QString& Alias) {
        return IsPresent && C->IsOptionSetOf(Alias, 4, {1});
    };
    if (!nip.isEmpty()) {
        const QString prefix = u"W poz."_s + FieldLabelOf(C, 1) + u" wpisano numer NIP pomimo zaznaczenia w poz."_s;
        // NIP-3 is tested before NIP-1 and the branches exclude each other, so at most one
        // conflict is reported even with both attached.
        if (identification(C->Nip3Present, C->Nip3Alias)) {
            QString l4 = u"4"_s;
            C->GetFieldLabel(4, l4);
            C->AddMessage(0, prefix + l4 + u" na NIP-3 \"zgłoszenie identyfikacyjne\"."_s);
        } else if (identification(C->Nip1Present, C->Nip1Alias)) {
            QString l4 = u"4"_s;
            C->GetFieldLabel(4, l4);
            C->AddMessage(0, prefix + l4 + u" na NIP-1 \"zgłoszenie identyfikacyjne\"."_s);
        }
    } else if (C->IsCheckMode() && !identification(C->Nip3Present, C->Nip3Alias)
               && !identification(C->Nip1Present, C->Nip1Alias)) {
        C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 1) + u" nie wpisano numeru NIP podatnika."_s);
    }
}

// Takes the tax office from the attached NIP form, reading NIP-3 last so that its office replaces
// the one from NIP-1.
void officeRule(TPolaFormulPIT36l_4* C)
{
    QString own;
    C->GetText(5, own);
    QString office = own;
    QString other;
    if (C->Nip1Present)
        C->GetTextOf(C->Nip1Alias, 5, other);
    if (C->Nip3Present)
        C->GetTextOf(C->Nip3Alias, 5, other);
    if ((C->Nip1Present || C->Nip3Present) && other != own) {
        // The attachment's text is not copied directly: it is turned into an account and back into
        // an office name. If either lookup comes back empty, the return keeps its own office.
        const QString account = AccountByTaxOfficeHead(other).left(40);
        if (!account.isEmpty()) {
            other = TaxOfficeByAccount(account);
            if (!other.isEmpty() && other != own)
                office = other;
        }
    }
    if (office != own)
        C->SetResultText(office);
}

// A date on a present PIT/Z wins over the one in field 4, and 2007 is the default when neither has
// one. Here t keeps the value found at the start and d becomes the value wanted, so a result is
// written only for an empty field or a real difference.
void yearRule(TPolaFormulPIT36l_4* C)
{
    const double first2007 = FirstOf2007();
    double d = C->GetDate(4);
    const double t = d;
    if (d == 0)
        C->SetResultDate(first2007);
    if (C->PitZPresent) {
        const double theirs = C->GetDateOf(C->PitZAlias, 2);
        if (theirs != 0 && theirs != t)
            d = theirs;
    }
    if (d == 0)
        C->SetResultDate(first2007);
    else if (d != t)
        C->SetResultDate(d);
    // Any other year gives only a message; the date itself is not corrected.
    const int year = C->GetDatePart(4, 1);
    if (year != 0 && year != 2007)
        C->AddMessage(1, u"W poz."_s + FieldLabelOf(C, 4) + u" wpisano nieprawidłowy rok. Formularz służy do rozliczenia "_s
                             + u"2007"_s + u" roku."_s);
}

void pitBCountRule(TPolaFormulPIT36l_4* C)
{
    int n = 0;
    if (C->PitBPresent) {
        // The first copy present holds the person's number of PIT/B, whatever its number.
        n = C->GetIntegerOf(C->PitBAliases.first(), 3);
        // The number stated on the first copy is used only above 5, since the scan looks for no
        // more than five copies. With two copies attached, a stated 7 gives 7, while a stated 3
        // gives 2.
        C->SetResultInteger(n > 5 ? n : C->PitBCount);
    } else if (C->PitBExists) {
        C->SetResultInteger(0);
    }
    // Here n is still 0 if no copy is present, so the two messages below need a present PIT/B that
    // states at least one.
    if (n < 1)
        return;
    const int typed = C->GetInteger(101);
    if (typed == 0)
        C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 101) + u" nie wpisano ilości załączników PIT/B."_s);
    else if (typed < n)
        C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 101) + u" wpisano zbyt małą ilość załączników PIT/B."_s);
}

// A PIT/Z that is present gives 1, and one that exists without being present gives 0. With none,
// the count follows option 1 of field 21, but only after April 2006, and is written only if it
// differs.
void pitZCountRule(TPolaFormulPIT36l_4* C)
{
    if (C->PitZPresent) {
        C->SetResultInteger(1);
    } else if (C->PitZExists) {
        C->SetResultInteger(0);
    } else {
        const int w = C->IsOptionSet(21, {1}) && afterApril2006() ? 1 : 0;
        if (C->GetInteger(102) != w)
            C->SetResultInteger(w);
    }
    const int n = C->GetInteger(102);
    if (n >= 2 && afterApril2006())
        C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 102) + u" wpisano "_s + QString::number(n)
                             + u". Można załączyć tylko jeden PIT/Z."_s);
}

// Attached copies settle the count and end the rule. The comparisons with the amounts run only in
// check mode and only when no PIT/ZG is attached at all, as the number then comes from the user.
void pitZGCountRule(TPolaFormulPIT36l_4* C)
{
    if (C->PitZGPresent) {
        C->SetResultInteger(C->PitZGCount);
        return;
    }
    if (C->PitZGExists) {
        C->SetResultInteger(0);
        return;
    }
    if (!C->IsCheckMode())
        return;
    const int n = C->GetInteger(103);
    const auto amount = [C](int F) { return Currency::fromLongDouble(C->GetAmount(F)); };
    // Amounts are converted to Currency before adding, so the zero test is made on the Currency
    // sum. With 100 in field 325, nothing in 524 and 46, and a count of 0, the message appears.
    if (!(amount(325) + amount(524) + amount(46)).isZero() && n == 0)
        C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 103) + u" nie wpisano ilości załączników PIT/ZG."_s);
    if (n >= 1) {
        if (C->IsFieldEmpty(346) && amount(325) > Currency())
            C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 103) + u" wpisano "_s + QString::number(n) + u", chociaż w poz."_s
                                 + FieldLabelOf(C, 46) + u" nie podano kwoty podatku zapłaconego za granicą."_s);
        if (C->IsFieldEmpty(325) && C->IsFieldEmpty(524))
            C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 103) + u" wpisano "_s + QString::number(n) + u", chociaż w poz."_s
                                 + FieldLabelOf(C, 325) + u" nie podano kwoty przychodów uzyskanych za granicą."_s);
    }
}

// Counts the NIP forms to be declared on this return. NIP-1 is left out when the same person has a
// PIT-36, and NIP-3 when there is a PIT-36 or a PIT-37. A taxpayer with both forms and a PIT-37
// therefore gets 1, for the NIP-1.
void nipCountRule(TPolaFormulPIT36l_4* C)
{
    if (C->Nip1Present || C->Nip3Present) {
        int count = 0;
        if (C->Nip1Present
            && !((C->IsTaxpayerForm && C->Pit36Present) || (C->IsSpouseForm && C->PartnerPit36Present)))
            ++count;
        if (C->Nip3Present
            && !((C->IsTaxpayerForm && (C->Pit36Present || C->Pit37Present))
                 || (C->IsSpouseForm && (C->PartnerPit36Present || C->PartnerPit37Present))))
            ++count;
        C->SetResultInteger(count);
        // This looks at the forms themselves, not at count, so it is reported even when the count
        // is 0 or 1.
        if (C->Nip1Present && C->Nip3Present)
            C->AddMessage(0, u"Do PIT-36L załączono NIP-1 podatnika i NIP-3 podatnika. Jeden z załączników należy "
                             u"odłączyć."_s);
    } else if (C->Nip1Exists || C->Nip3Exists) {
        C->SetResultInteger(0);
    }
}

}   // namespace

// Does nothing unless RescanSet is raised; until then the rules go on using the stored flags and
// aliases.
void ScanSetPIT36L(TPITFormulCalc* Calc)
{
    TPolaFormulPIT36l_4* C = pit36lOf(Calc);
    if (!C || !C->RescanSet)
        return;
    fullScan(C);
}

namespace {

// Built once, on the first call, and shared by reference between EntryPIT36L and the module's list
// of entry fields, so both work from the same fields 27, 32 and 55.
const TWholeZlotyRule& pit36lWholeZlotyRule()
{
    static const TWholeZlotyRule rule{
        {27, 32, 55},
        {},
        {},
        u"Uwaga! Zgodnie z ustawą kwoty zaliczek należy wpisywać zaokrąglone do pełnych złotych. Program umożliwia "
        u"wpisanie kwot zaliczek także z groszami (dla przypadku gdy jednak nie zostały zaokrąglone !). Należy jednak "
        u"sprawdzić, czy Urząd zaakceptuje złożenie tak wypełnionego zeznania !"_s};
    return rule;
}

// The organisation's name, KRS and contact keep their text; the signature is blanked.
constexpr int kOppTextFirst = 108;
constexpr int kOppTextLast = 110;
constexpr int kBlanked = 111;

}   // namespace

void EntryPIT36L(int FieldNo, int, TPITFormulCalc* Calc)
{
    if (!Calc)
        return;
    // A true result means the amount rule has dealt with the field, and nothing further may
    // overwrite its result.
    if (ApplyWholeZlotyRule(Calc, FieldNo, pit36lWholeZlotyRule()))
        return;
    if (FieldNo >= kOppTextFirst && FieldNo <= kOppTextLast) {
        QString text;
        Calc->GetText(FieldNo, text);
        Calc->SetResultText(text);
    } else if (FieldNo == kBlanked) {
        Calc->SetResultText(u" "_s);
    }
}

// Call it with N = 0 first: that call stores CalcContext, which the later calls only read. The NIP
// and office rules and the list of required fields apply in context 0 alone, while the switch
// below runs in every context.
void CheckHeaderPIT36L(int N, TPolaFormulPIT36l_4* C)
{
    if (N == 0)
        C->CalcContext = GetCalcContextFlags(C);
    if (C->CalcContext == 0) {
        if (N == 1)
            nipRule(C);
        else if (N == 5)
            officeRule(C);
        static const QList<int> required{7, 8, 9, 11, 12, 13, 15, 17, 18, 19};
        if (C->IsCheckMode() && required.contains(N) && C->IsFieldEmpty(N))
            C->AddMessage(0, u"Nie wypełniono poz."_s + FieldLabelOf(C, N) + u"."_s);
    }
    switch (N) {
    case 1: {
        QString nip;
        C->GetText(1, nip);
        if (!nip.isEmpty() && !CheckNIP(nip))
            C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 1) + u" wpisano błędny numer NIP."_s);
        break;
    }
    case 4: yearRule(C); break;
    case 5:
        if (C->IsCheckMode() && C->IsFieldEmpty(5))
            C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 5) + u" nie wpisano nazwy urzędu."_s);
        break;
    case 6:
        if (C->IsCheckMode() && !C->IsOptionSet(6, {1, 2}))
            C->AddMessage(0, u"Nie zaznaczono kwadratu w poz."_s + FieldLabelOf(C, 6) + u"."_s);
        break;
    case 10: C->CheckPesel(10, 9, true, QString()); break;
    case 21:
        // Mirrors the PIT/Z: present marks option 1, existing but not present clears the field,
        // and with none the user's choice stays. That choice is what pitZCountRule reads for field
        // 102.
        if (afterApril2006()) {
            if (C->PitZPresent)
                C->SetResultChecks(OptionSet({1}));
            else if (C->PitZExists)
                C->SetResultChecks({});
        }
        break;
    // Field 22 follows field 28 of a present PIT/Z, even when that one is empty, and a differing
    // entry is replaced.
    case 22:
        if (C->PitZPresent) {
            QString theirs, own;
            C->GetTextOf(C->PitZAlias, 28, theirs);
            C->GetText(22, own);
            if (theirs != own)
                C->SetResultText(theirs);
        }
        break;
    case 101: pitBCountRule(C); break;
    case 102: pitZCountRule(C); break;
    case 103: pitZGCountRule(C); break;
    case 104: nipCountRule(C); break;
    default: break;
    }
}

// --- Field procedures --------------------------------------------------------------------

namespace {

using Questions::Button;

// Null when there is no query procedure or the calculation belongs to another form; each procedure
// below then leaves without asking anything.
TPolaFormulPIT36l_4* calcOfQuery(THostQueryProc Query, const THostQueryHandler& Handler)
{
    return Query ? pit36lOf(Query(nullptr, u"GPF"_s, Handler).AsCalc()) : nullptr;
}

void CzyAdres36L(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    TPolaFormulPIT36l_4* C = calcOfQuery(Query, Handler);
    if (!C)
        return;
    // The aliases and flags used below come from the stored scan, so it is refreshed before the
    // question is put.
    RescanSetNow(C);
    if (!AskNipAddress(u"podatnika"_s))
        return;
    // The NIP-3 is copied last, so with both attached its address stands.
    for (const auto& [isPresent, alias] : {std::pair{C->Nip1Present, C->Nip1Alias}, std::pair{C->Nip3Present, C->Nip3Alias}}) {
        if (!isPresent)
            continue;
        CopyFieldTexts(C, alias, 28, 11, 19);
    }
    RecalculateInFieldUpdate(C);
    Questions::message(u"Do PIT-36L przepisano adres podatnika z załącznika NIP."_s, u"Adres"_s);
}

void PytaniePIT36L_SumaZaliczekWplaconych(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    TPolaFormulPIT36l_4* C = calcOfQuery(Query, Handler);
    if (!C)
        return;
    const Button answer = Questions::ask(
        u"Czy kwota zaliczek FAKTYCZNIE ZAPŁACONYCH przez podatnika jest równa kwocie zaliczek NALEŻNYCH?\n"_s
            + u"Jeśli tak, to do poz."_s + u"55"_s + u" można przenieść kwotę z poz."_s + u"52"_s + u"."_s
            + u"\n\nCzy przenieść tę kwotę?"_s,
        u"Kwota w poz."_s + u"55"_s, Button::Yes | Button::No | Button::Cancel, Button::Cancel,
        Questions::Kind::Question);
    // Yes copies the text of field 52 over whatever field 55 held. No only explains how to fill it
    // in, and Cancel, the default button, changes nothing.
    if (answer == Button::Yes) {
        QString text;
        C->GetText(52, text);
        C->SetText(55, text);
        RecalculateInFieldUpdate(C);
        Questions::message(u"Przeniesiono kwotę z poz."_s + u"52"_s + u" do poz."_s + u"55"_s + u"."_s,
                           u"Informacja"_s);
    } else if (answer == Button::No) {
        Questions::message(u"Kwotę w poz."_s + u"55"_s
                               + u" należy wpisać na podstawie faktycznie dokonanych wpłat przez podatnika."_s,
                           u"Informacja"_s);
    }
}

// Field 1036 remembers the answer: empty means the program's assumption about field 36 holds, "1"
// means the user works out part F alone.
void PytaniePIT36L_OdliczeniaDoKtorychUtraconoPrawo(THostQueryProc Query, void*, int, const THostQueryHandler& Handler,
                                                    int)
{
    TPolaFormulPIT36l_4* C = calcOfQuery(Query, Handler);
    if (!C)
        return;
    const QString caption = u"Obliczenia w części F"_s;
    const Button answer = Questions::ask(
        u"Przy obliczeniu kwot w części F program przyjął, że kwota wpisana w poz."_s + u"36"_s + u" dotyczy"_s
            + u"\n"_s + u"w całości przychodu z pozarol. dział. gosp. (poz."_s + u"23"_s + u") "_s
            + u"lub działów spec. prod. rolnej (poz."_s + u"28"_s + u")."_s + u"\n"_s
            + u"Czy sytuacja podatnika jest faktycznie zgodna z tym założeniem?"_s,
        caption, Button::Yes | Button::No, Button::No, Questions::Kind::Question);
    if (answer == Button::Yes) {
        C->SetText(1036, QString());
    } else {
        Questions::message(u"W takim przypadku podatnik sam musi obliczyć kwoty w polach części F."_s, caption);
        // Fields 37 to 41 are cleared only on the change from empty to "1", so answering No again
        // keeps the figures the user has typed. The test must therefore come before 1036 is set.
        if (C->IsFieldEmpty(1036))
            for (int n = 37; n <= 41; ++n)
                C->SetText(n, QString());
        C->SetText(1036, u"1"_s);
    }
    RecalculateInFieldUpdate(C);
}

// Scan yields 1 when a present NIP-1 or NIP-3 has address text and 0 otherwise, after a fresh scan
// of the set. It holds a bare pointer to the calculation, so it must not be called once that
// object is gone. For another class of calculation, Scan stays unset.
returns::TFieldProcFacts fieldProcFacts(TPITFormulCalc* Calc)
{
    returns::TFieldProcFacts facts;
    TPolaFormulPIT36l_4* C = pit36lOf(Calc);
    if (!C)
        return facts;
    facts.Scan = [C](const returns::TFieldProcRow&, std::uint16_t) -> int {
        RescanSetNow(C);
        return (C->Nip1Present && HasNipAddressText(C, C->Nip1Alias)) || (C->Nip3Present && HasNipAddressText(C, C->Nip3Alias))
                   ? 1
                   : 0;
    };
    return facts;
}

}   // namespace

void InstallPIT36L_4Module(TReturnModuleDef& Def)
{
    Def.CalcProc = CalcPIT36L;
    Def.EntryProc = EntryPIT36L;
    // Uses the same rule and limits that EntryPIT36L tests, here fields 108 to 111; a field added
    // to one must reach the other.
    Def.EntryFields = WholeZlotyEntryFields(pit36lWholeZlotyRule(), FieldSpan(kOppTextFirst, kBlanked));
    Def.CalcClass = FormulCalcClassOf<TPolaFormulPIT36l_4>();
    Def.SetScan = ScanSetPIT36L;
    Def.FieldProcFacts = fieldProcFacts;
    // The keys are looked up as text, so renaming a function here does not change the name it is
    // registered under.
    Def.FieldProcs[u"CzyAdres36L"_s] = CzyAdres36L;
    Def.FieldProcs[u"PytaniePIT36L_SumaZaliczekWplaconych"_s] = PytaniePIT36L_SumaZaliczekWplaconych;
    Def.FieldProcs[u"PytaniePIT36L_OdliczeniaDoKtorychUtraconoPrawo"_s] =
        PytaniePIT36L_OdliczeniaDoKtorychUtraconoPrawo;
    AddSharedFieldProcs(Def.FieldProcs);
}
