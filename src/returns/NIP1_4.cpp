/*
 * Checks a sole trader's identification or update report against itself and against the other
 * forms of the set. The scan records which tax return was found, its alias and which of four
 * applications this document is; the pass rules, the field links and the address copy rely on
 * that. The calculation takes one field at a time: field 0 notes which parts were begun, the final
 * checks of a field run when they are due, and further rules run on every pass. At the final
 * check, filled and empty fields also go to separate rules.
 */
#include "returns/NIP1_4.h"

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulField.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UUrzedySkarbowe.h"
#include "returns/PodpisNIPField_Frame.h"
#include "returns/NIP1_4Shared.h"
#include "returns/UAttachmentModule.h"

using namespace Qt::StringLiterals;
using namespace nipforms;

namespace {

TPolaFormulNIP1_4* nip1Of(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulNIP1_4*>(Calc);
}

// Field 316 comes first, so it is handled before field 16, which is derived from it. The tab order
// leaves out 201 and 202, which are calculated and made read-only by the scan.
const std::vector<TFieldRange> kFieldOrder{{316, 316}, {1, 1}, {4, 129}, {201, 202}, {205, 206}, {130, 130}};
const std::vector<TFieldRange> kTabOrder{{1, 1}, {4, 129}, {205, 206}, {130, 130}};
const TApplicationPassRules kPassRules{u". "_s, u".  "_s, {1, 80, 127}, {56, 66, 67, 71, 76}};

QString pos(TPITFormulCalc* C, int N)
{
    return u"Nie wypełniono poz. "_s + Label(C, N);
}

// The NIP, the kind of the report, the offices and the fields every report fills.
void headerChecks(TPolaFormulNIP1_4* C, int F, bool filled)
{
    switch (F) {
    // Box 1 of field 4 means a first identification, where a NIP is not expected; box 2 means an
    // update, where it is required.
    case 1:
        if (Box(C, 4, 2) && !filled)
            Msg(C, u"Nie wypełniono poz. 1."_s);
        if (Box(C, 4, 1) && filled)
            Msg(C, u"Wypełniono poz. 1 pomimo zaznaczenia w poz. 4 kwadratu \"zgłoszenie identyfikacyjne\"."_s);
        break;
    case 4:
        if (!Box(C, 4, 1) && !Box(C, 4, 2))
            Msg(C, u"W poz. 4 nie zaznaczono kwadratu."_s);
        break;
    case 5: case 9: case 10: case 12: case 13: case 14: case 15: case 18: case 19: case 20: case 129:
        if (!filled)
            Msg(C, u"Nie wypełniono poz. "_s + QString::number(F) + u"."_s);
        break;
    // Field 6 belongs to an update: with box 2 of field 4 one of its boxes is asked for, and with
    // box 1 a marked one is reported.
    case 6:
        if (!Box(C, 6, 1) && !Box(C, 6, 2)) {
            if (Box(C, 4, 2))
                Msg(C, u"W poz. 6 nie zaznaczono kwadratu."_s);
        } else if (Box(C, 4, 1)) {
            Msg(C, u"Zaznaczono kwadrat w poz. 6 pomimo zaznaczenia kwadratu 1 w poz. 4."_s);
        }
        break;
    // The former tax office is required for an update with box 2 of field 6. Its name is compared
    // with field 5 in upper case, so a difference in case alone still counts as the same office.
    case 7:
        if (filled) {
            if (Box(C, 4, 1))
                Msg(C, u"Wypełniono poz. 7 pomimo zaznaczenia kwadratu 1 w poz. 4."_s);
            if (Box(C, 6, 1))
                Msg(C, u"Wypełniono poz. 7 pomimo zaznaczenia kwadratu 1 w poz. 6."_s);
            if (Text(C, 7).toUpper() == Text(C, 5).toUpper())
                Msg(C, u"Nazwa naczelnika urzędu skarbowego wpisana w poz. 7 jest taka sama jak w poz. 5."_s);
        } else if (Box(C, 4, 2) && Box(C, 6, 2)) {
            Msg(C, u"W poz. "_s + Label(C, 7) + u" nie wpisano nazwy poprzedniego naczelnika urzędu skarbowego!"_s);
        }
        break;
    case 16:
        if (!Box(C, 16, 1) && !Box(C, 16, 2))
            Msg(C, u"Nie zaznaczono żadnego kwadratu w poz. 16."_s);
        break;
    default: break;
    }
}

// The subjects of the report, the addresses and their marks in part B.
void partBChecks(TPolaFormulNIP1_4* C, int F, bool filled)
{
    switch (F) {
    // One marked box of the twelve is enough, and the break keeps it to a single message.
    case 21:
        if (Box(C, 4, 1))
            for (int k = 1; k <= 12; ++k)
                if (Box(C, 21, k)) {
                    Msg(C, u"Wypełniono cześć B.2. pomimo zaznaczenia w poz. 4 \"zgłoszenie identyfikacyjne\"."_s);
                    break;
                }
        break;
    // Fields 22 and 23, like 24 and 25, go in pairs. The empty one reports and names its filled
    // partner: with 22 filled and 23 empty, only the case for 23 speaks.
    case 22: case 24:
        if (!filled && Filled(C, F + 1))
            Msg(C, pos(C, F) + u" pomimo wypełnienia poz. "_s + Label(C, F + 1) + u"."_s);
        break;
    case 23: case 25:
        if (!filled && Filled(C, F - 1))
            Msg(C, pos(C, F) + u" pomimo wypełnienia poz. "_s + Label(C, F - 1) + u"."_s);
        break;
    case 37:
        if (Box(C, 37, 1) && Box(C, 38, 1))
            Msg(C, u"Jednocześnie zaznaczono kwadrat w poz. "_s + Label(C, 37) + u" oraz "_s + Label(C, 38) + u"."_s);
        break;
    // Field 39 is asked for once part B.5 was begun, unless box 2 of field 4, box 1 of field 6 or
    // box 1 of field 37 excuses it.
    case 39:
        if (C->PartB5Filled && !filled && !Box(C, 4, 2) && !Box(C, 6, 1) && !Box(C, 37, 1))
            Msg(C, pos(C, F) + u" pomimo wypełnienia części B.5."_s);
        break;
    case 62:
        if (Box(C, 62, 1) && Box(C, 62, 2))
            Msg(C, u"Zaznaczono jednocześnie kwadraty 1 i 2 w poz. "_s + Label(C, 62) + u"."_s);
        break;
    default: break;
    }
}

// The kinds of activity and of the accounts in part C.
void partCChecks(TPolaFormulNIP1_4* C, int F)
{
    switch (F) {
    case 78:
        if (!Box(C, 78, 1) && !Box(C, 78, 2) && !Box(C, 78, 3) && !Box(C, 78, 4) && Box(C, 4, 1))
            Msg(C, u"Nie zaznaczono kwadratu w poz. 78."_s);
        break;
    // Boxes 1 to 3 of field 78 ask for an answer here, and box 4 rules one out. The two messages
    // cannot appear together, since one needs field 79 unmarked and the other needs it marked.
    case 79:
        if (!Box(C, 79, 1) && !Box(C, 79, 2) && (Box(C, 78, 1) || Box(C, 78, 2) || Box(C, 78, 3)))
            Msg(C, u"Nie zaznaczono kwadratu w poz. 79."_s);
        if ((Box(C, 79, 1) || Box(C, 79, 2)) && Box(C, 78, 4))
            Msg(C, u"Zaznaczono jeden z kwadratów w poz. "_s + Label(C, 79) + u" "_s + u"pomimo zaznaczenia w poz. "_s
                + Label(C, 78) + u" kwadratu 4."_s);
        break;
    case 110:
        if (C->PartC52Filled && !Box(C, 110, 1) && !Box(C, 110, 2) && AnyFilled(C, 111, 121))
            Msg(C, u"Nie zaznaczono żadnego z kwadratów w poz. "_s + Label(C, 110) + u" pomimo wypełnienia części C.5.2."_s);
        break;
    default: break;
    }
}

// The crossed-out choices of the report's kind and of who signs it.
void crossedOutChecks(TPolaFormulNIP1_4* C, int F)
{
    switch (F) {
    case 202:
        if (Box(C, 202, 1) && Box(C, 201, 1))
            Msg(C, u"Skreślono jednocześnie poz. "_s + Label(C, 201) + u" i "_s + Label(C, 202) + u"."_s);
        break;
    // Exactly one of 205 and 206 has to be crossed out. The pair is tested only at 206, so it is
    // not reported twice.
    case 206:
        if (!Box(C, 206, 1) && !Box(C, 205, 1))
            Msg(C, u"Nie skreślono poz. "_s + Label(C, 205) + u" lub "_s + Label(C, 206) + u"."_s);
        else if (Box(C, 206, 1) && Box(C, 205, 1))
            Msg(C, u"Skreślono jednocześnie poz. "_s + Label(C, 205) + u" i "_s + Label(C, 206) + u"."_s);
        break;
    default: break;
    }
}

// An empty field that a filled part or a marked box asks for.
void emptyDespitePartChecks(TPolaFormulNIP1_4* C, int F)
{
    // Called for empty fields only. The chain stops at the first match, so a field gets at most
    // one message from it. Some fields are needed once their part was begun, others only when the
    // country of the address is Poland: with Poland in 27 an empty 28 is reported under B.4, with
    // another country it is not. Fields absent from the chain, such as 31 and 33, may stay empty.
    // The part flags come from field 0 of CalcNIP1.
    if (((F == 26 || F == 27 || F == 32 || F == 34 || F == 35) && C->PartB4Filled)
        || (F >= 28 && F <= 30 && IsPoland(C, 27)))
        Msg(C, pos(C, F) + u" pomimo wypełnienia części B.4."_s);
    else if (((F == 40 || F == 45 || F == 47 || F == 48) && C->PartB5Filled && !Box(C, 37, 1))
             || (F >= 41 && F <= 43 && IsPoland(C, 40)))
        Msg(C, pos(C, F) + u" pomimo wypełnienia części B.5."_s);
    else if (F >= 54 && F <= 56 && (C->PartB7Filled || Box(C, 57, 1)))
        Msg(C, pos(C, F) + u" pomimo częściowego wypełnienia części B.7."_s);
    else if (F >= 58 && F <= 61 && Box(C, 4, 1))
        Msg(C, pos(C, F) + u"."_s);
    else if (F >= 64 && F <= 66 && C->PartC21Filled)
        Msg(C, pos(C, F) + u" pomimo częściowego wypełnienia części C.2.1."_s);
    else if (F >= 69 && F <= 71 && C->PartC22Point1Filled)
        Msg(C, pos(C, F) + u" pomimo częściowego wypełnienia części C.2.2. pkt 1."_s);
    else if (F >= 74 && F <= 76 && C->PartC22Point2Filled)
        Msg(C, pos(C, F) + u" pomimo częściowego wypełnienia części C.2.2. pkt 2."_s);
    else if ((F == 80 || F == 81 || F == 82 || F == 87 || F == 89 || F == 90) && Box(C, 79, 1))
        Msg(C, pos(C, F) + u"."_s);
    else if (F >= 83 && F <= 85 && IsPoland(C, 82) && Box(C, 79, 1))
        Msg(C, pos(C, F) + u"."_s);
    else if (F >= 92 && F <= 97 && C->PartC4Filled)
        Msg(C, pos(C, F) + u" pomimo wypełnienia części C.4."_s);
    else if (((F == 99 || F == 100 || F == 105 || F == 107 || F == 108) && (C->PartC51Filled || Box(C, 98, 1)))
             || (F >= 101 && F <= 103 && IsPoland(C, 100)))
        Msg(C, pos(C, F) + u" pomimo wypełnienia części C.5.1."_s);
    else if (((F == 111 || F == 116 || F == 118 || F == 119) && !Filled(C, 121)
              && (C->PartC52Filled || Box(C, 110, 1) || Box(C, 110, 2)))
             || (F >= 112 && F <= 114 && IsPoland(C, 111)))
        Msg(C, pos(C, F) + u" pomimo wypełnienia części C.5.2."_s);
    else if (F >= 125 && F <= 128 && Box(C, 205, 1) && !Box(C, 206, 1))
        Msg(C, pos(C, F) + u"."_s);
}

// A filled field that a marked box leaves out or a wrong postal code.
void filledDespiteChoiceChecks(TPolaFormulNIP1_4* C, int F)
{
    if ((F == 80 || F == 81) && Box(C, 78, 4))
        Msg(C, u"Wypełniono poz. "_s + Label(C, F) + u" pomimo zaznaczenia w poz. "_s + Label(C, 78) + u" kwadratu 4."_s);
    // The postal code is checked only when the country field of the same address is Poland, as
    // foreign codes have other forms.
    if (F == 90 && IsPoland(C, 82) && !CheckPostalCode(Text(C, 90)))
        Msg(C, u"Niepoprawny kod pocztowy w poz. "_s + Label(C, 90) + u"."_s);
    if (F == 108 && IsPoland(C, 100) && !CheckPostalCode(Text(C, 108)))
        Msg(C, u"Niepoprawny kod pocztowy w poz. "_s + Label(C, 108) + u"."_s);
    if (F >= 125 && F <= 128 && Box(C, 206, 1))
        Msg(C, u"Wypełniono poz. "_s + Label(C, F) + u" pomimo przekreślenia \"osoby reprezentującej składającego\"."_s);
}

void finalChecks(TPolaFormulNIP1_4* C, int F)
{
    // Field 0 is no field of the form, so it counts as empty and matches none of the rules below.
    const bool filled = F > 0 && Filled(C, F);
    headerChecks(C, F, filled);
    partBChecks(C, F, filled);
    partCChecks(C, F);
    crossedOutChecks(C, F);
    if (filled)
        filledDespiteChoiceChecks(C, F);
    else
        emptyDespitePartChecks(C, F);
}

// Gives 1 when the attached form is present, 0 when it exists without being marked as present, and
// leaves the field alone when there is no such form. The mismatch is suppressed only together with
// the 1.
void presence(TPolaFormulNIP1_4* C, bool Present, bool Exists)
{
    if (Present) {
        C->SetResultInteger(1);
        C->SetSuppressMismatch(true);
    } else if (Exists) {
        C->SetResultInteger(0);
    }
}

// Runs for a field on every pass, so contradictions between filled fields and marked boxes show up
// before the final check.
void everyPass(TPolaFormulNIP1_4* C, int F)
{
    const bool filled = F > 0 && Filled(C, F);
    if (F >= 39 && F <= 49 && filled && Box(C, 37, 1))
        Msg(C, u"Wypełniono poz. "_s + Label(C, F) + u" pomimo zaznaczenia kwadratu w poz. "_s + Label(C, 37) + u"."_s);
    if (F >= 80 && F <= 91 && filled) {
        if (Box(C, 78, 4))
            Msg(C, u"Wypełniono poz. "_s + QString::number(F) + u" pomimo zaznaczenia kwadratu 4 w poz. 78."_s);
        if ((F == 80 || F == 81) && Box(C, 79, 2))
            Msg(C, u"Wypełniono poz. "_s + QString::number(F) + u" pomimo zaznaczenia kwadratu 2 w poz. 79."_s);
    }
    ApplicationPassRules(C, F, kPassRules, C->IsNIP1Spouse, [C] { return NIP1ReturnField(C, 6); });
    switch (F) {
    case 0:
        // Speaks only for a spouse's application tied to the taxpayer's PIT-36, when the set has
        // no spouse's PIT-36 or PIT-36L and option 1 or 4 is marked in field 6 of the return.
        if (C->ReturnFound && C->IsNIP1Spouse && IsOneOf(C->ReturnAlias, {u"PIT36_12", u"PIT36_10", u"PIT36_9"})
            && !C->Pit36SpouseFound && !C->Pit36LSpouseFound && C->IsOptionSetOf(C->ReturnAlias, 6, {1, 4}))
            PassMessage(C, 0, u"Załączono NIP-1 małżonka a zeznanie wypełnia tylko podatnik, lub źle zaznaczono "
                              u"kwadrat w poz. 6 zeznania."_s);
        break;
    case 6:
        if ((Box(C, 6, 1) || Box(C, 6, 2)) && Box(C, 4, 1))
            Msg(C, u"Zaznaczono kwadrat w poz. "_s + Label(C, 6) + u" pomimo zaznaczenia kwadratu 1 w poz. 4."_s);
        if (Filled(C, 7) && Box(C, 6, 1))
            Msg(C, u"W poz. "_s + Label(C, 6)
                 + u" zaznaczono niewłaściwy kwadrat, ponieważ w poz. 7 wypełniono dane poprzedniego US."_s);
        break;
    case 59:
        if (filled && !CheckREGON(Text(C, 59)))
            C->AddMessage(1, u"W poz. "_s + Label(C, 59) + u" wpisano błędny numer REGON."_s);
        break;
    case 122: presence(C, C->NipBPresent, C->NipBExists); break;
    case 123: presence(C, C->NipCPresent, C->NipCExists); break;
    default: break;
    }
}

void CzyAdresN1(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    // A null query gives a null calculation, and nothing is copied then. Kinds 7 and 8 name the
    // fields of the found return to copy from.
    TPolaFormulNIP1_4* C = Query ? nip1Of(Query(nullptr, u"GPF"_s, Handler).AsCalc()) : nullptr;
    if (C)
        CopyAddressFromFoundReturn(C, NIP1ReturnField(C, 7), NIP1ReturnField(C, 8),
                                   C->IsNIP1Spouse || C->IsNIP1For28Spouse);
}

}   // namespace

// Turns a kind of data (6, 7 or 8) into a field number of the tax return, since the numbering
// differs between forms. It needs the results of ScanNip1Set: without a found return the answer is
// 0, even when Alias is given. An alias not listed gives 0 for kinds 6 and 8 but 999 for kind 7.
int NIP1ReturnField(TPolaFormulNIP1_4* Calc, int Kind, const QString& Alias)
{
    if (!Calc || !Calc->ReturnFound2)
        return 0;
    const QString a = Alias.isEmpty() ? Calc->ReturnAlias : Alias;
    const bool spouseDoc = IsAlias(Calc, u"NIP1_MAL"_s);
    switch (Kind) {
    case 6:
        if (IsOneOf(a, {u"PIT36_9", u"PIT36_9_M", u"PIT36_10", u"PIT36_10_M", u"PIT36_12", u"PIT36_12_M"}))
            return 7;
        if (IsOneOf(a, {u"PIT36L_2", u"PIT36L_2_M", u"PIT36L_3", u"PIT36L_3_M", u"PIT36L_4", u"PIT36L_4_M",
                        u"PIT28_12", u"PIT28_12_M", u"P28_12B", u"PIT28_12B_M", u"PIT28_13", u"PIT28_13_M"}))
            return 5;
        return 0;
    case 7:
        if (IsOneOf(a, {u"PIT28_12", u"PIT28_12_M", u"P28_12B", u"PIT28_12B_M"}))
            return 9;
        if (IsOneOf(a, {u"PIT28_13", u"PIT28_13_M"}))
            return 11;
        return 999;
    case 8:
        // A joint PIT-36 holds both persons, so the spouse's application reads another field:
        // PIT36_12 gives 26 for NIP1_MAL and 13 otherwise. The spouse's own return, ending in _M,
        // gives 13 for either.
        if (IsOneOf(a, {u"PIT36_9", u"PIT36_10"}))
            return spouseDoc ? 24 : 12;
        if (IsOneOf(a, {u"PIT36_12"}))
            return spouseDoc ? 26 : 13;
        if (IsOneOf(a, {u"PIT36_9_M", u"PIT36_10_M"}))
            return 12;
        if (IsOneOf(a, {u"PIT36_12_M"}))
            return 13;
        if (IsOneOf(a, {u"PIT36L_2", u"PIT36L_2_M", u"PIT36L_3", u"PIT36L_3_M"}))
            return 10;
        if (IsOneOf(a, {u"PIT36L_4", u"PIT36L_4_M"}))
            return 11;
        if (IsOneOf(a, {u"PIT28_12", u"PIT28_12_M", u"P28_12B", u"PIT28_12B_M"}))
            return 10;
        if (IsOneOf(a, {u"PIT28_13", u"PIT28_13_M"}))
            return 12;
        return 0;
    default: return 0;
    }
}

// The links follow the four flags set by ScanNip1Set, so they match the document only after the
// scan.
void TPolaFormulNIP1_4::SetupFieldLinks()
{
    LinkApplicantFields(this, IsNIP1 || IsNIP1For28, IsNIP1Spouse || IsNIP1For28Spouse);
}

void ScanNip1Set(TPITFormulCalc* Calc)
{
    TPolaFormulNIP1_4* C = nip1Of(Calc);
    if (!C)
        return;
    for (int n : {201, 202})
        if (TFormulField* f = FieldByNumberSub(C, n, 1))
            f->SetReadOnly(true);
    // The findings are cleared first, or a return removed from the set since the last scan would
    // still count as found.
    C->Pit36Found = C->Pit36SpouseFound = C->Pit36LFound = C->Pit36LSpouseFound = false;
    C->Pit28Found = C->Pit28SpouseFound = false;
    C->ReturnAlias.clear();
    C->Pit36Alias.clear();
    C->Pit36LAlias.clear();
    C->Pit28Alias.clear();
    C->IsNIP1 = IsAlias(C, u"NIP1"_s);
    C->IsNIP1Spouse = IsAlias(C, u"NIP1_MAL"_s);
    C->IsNIP1For28 = IsAlias(C, u"NIP1_28"_s);
    C->IsNIP1For28Spouse = IsAlias(C, u"NIP1_28_MAL"_s);

    // The newest version of each return first; a spouse's application takes the
    // spouse's return when there is one.
    const auto family = [C](std::initializer_list<const char16_t*> Versions, bool& Found, bool& SpouseFound,
                            QString& Alias, bool SpouseDocument) {
        for (const char16_t* v : Versions)
            if (!Found && ReturnFound(C, QString::fromUtf16(v))) {
                Found = true;
                Alias = QString::fromUtf16(v);
            }
        // Runs after the first loop so that it can replace its result: with PIT36_12 and
        // PIT36_10_M in the set, NIP1_MAL ends with PIT36_10_M. Other documents only learn that a
        // spouse's return exists.
        for (const char16_t* v : Versions) {
            const QString spouse = QString::fromUtf16(v) + u"_M"_s;
            if (!SpouseFound && ReturnFound(C, spouse)) {
                SpouseFound = true;
                if (SpouseDocument) {
                    Found = true;
                    Alias = spouse;
                }
            }
        }
    };
    family({u"PIT36_12", u"PIT36_10", u"PIT36_9"}, C->Pit36Found, C->Pit36SpouseFound, C->Pit36Alias,
           C->IsNIP1Spouse);
    family({u"PIT36L_4", u"PIT36L_3", u"PIT36L_2"}, C->Pit36LFound, C->Pit36LSpouseFound, C->Pit36LAlias,
           C->IsNIP1Spouse);
    // Flag tells that the form was found, while the alias is taken over only with Replace; a
    // taxpayer's application thus notes the spouse's return without using it.
    const auto found28 = [C](const QString& Alias, bool& Flag, bool Replace) {
        if (!ReturnFound(C, Alias))
            return false;
        Flag = true;
        if (Replace)
            C->Pit28Alias = Alias;
        return true;
    };
    if (!found28(u"PIT28_13"_s, C->Pit28Found, true))
        found28(u"P28_12B"_s, C->Pit28Found, true);
    if (!found28(u"PIT28_13_M"_s, C->Pit28SpouseFound, C->IsNIP1For28Spouse))
        found28(u"PIT28_12B_M"_s, C->Pit28SpouseFound, C->IsNIP1For28Spouse);
    if (C->Pit28SpouseFound && C->IsNIP1For28Spouse)
        C->Pit28Found = true;
    // PIT28_12 is tried only when neither newer form was found for either person.
    if (!C->Pit28Found && !C->Pit28SpouseFound) {
        found28(u"PIT28_12"_s, C->Pit28Found, true);
        // The call has to stand on the left: it sets Pit28SpouseFound for whichever application
        // this is, and only the spouse's one then counts it as its own return.
        if (found28(u"PIT28_12_M"_s, C->Pit28SpouseFound, C->IsNIP1For28Spouse) && C->IsNIP1For28Spouse)
            C->Pit28Found = true;
    }

    // A later assignment overrides an earlier one, so PIT-28 wins over PIT-36L, and that over
    // PIT-36.
    if (C->Pit36Found)
        C->ReturnAlias = C->Pit36Alias;
    if (C->Pit36LFound)
        C->ReturnAlias = C->Pit36LAlias;
    if (C->Pit28Found)
        C->ReturnAlias = C->Pit28Alias;
    C->ReturnFound = C->Pit36Found || C->Pit36LFound || C->Pit28Found;
    C->ReturnFound2 = C->ReturnFound;

    // Each application has its own pair of attachments. For any other alias the names stay empty,
    // and the flags below become false without a look-up.
    QString b, c;
    if (C->IsNIP1) {
        b = u"NIPB"_s;
        c = u"NIPC"_s;
    } else if (C->IsNIP1Spouse) {
        b = u"NIPB_MAL"_s;
        c = u"NIPC_MAL"_s;
    } else if (C->IsNIP1For28) {
        b = u"NIPB_28"_s;
        c = u"NIPC_28"_s;
    } else if (C->IsNIP1For28Spouse) {
        b = u"NIPB_28_MAL"_s;
        c = u"NIPC_28_MAL"_s;
    }
    C->NipBExists = !b.isEmpty() && FormExists(C, b);
    // Present asks for more than Exists: option 1 in field 0 of the attachment must be set too.
    // Fields 122 and 123 show the difference as 1 or 0.
    C->NipBPresent = C->NipBExists && C->IsOptionSetOf(b, 0, {1});
    C->NipCExists = !c.isEmpty() && FormExists(C, c);
    C->NipCPresent = C->NipCExists && C->IsOptionSetOf(c, 0, {1});
}

void Nip1EntryProc(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc)
{
    KeepOnlyDigitsWhileEdited(FieldNo, EditedFieldNo, Calc, {56, 59, 66, 67, 71, 76, 80, 127});
}

void CalcNIP1(int FieldNo, int, TPITFormulCalc* Calc)
{
    TPolaFormulNIP1_4* C = nip1Of(Calc);
    if (!C)
        return;
    // Only the low 16 bits count as the field number: 65552 (0x10010) is treated as field 16.
    const int F = FieldNo & 0xFFFF;
    switch (F) {
    // The flags are refreshed at field 0 and read by the final checks of other fields. Some ranges
    // are wider than the fields asked for: 53 alone sets PartB7Filled, which makes 54 to 56
    // required.
    case 0:
        C->PartB4Filled = AnyFilled(C, 26, 36);
        C->PartB5Filled = AnyFilled(C, 39, 49);
        C->PartB7Filled = AnyFilled(C, 53, 56);
        C->PartC21Filled = AnyFilled(C, 63, 66);
        C->PartC22Point1Filled = AnyFilled(C, 68, 71);
        C->PartC22Point2Filled = AnyFilled(C, 73, 76);
        C->PartC4Filled = AnyFilled(C, 92, 97);
        C->PartC51Filled = AnyFilled(C, 99, 109);
        C->PartC52Filled = AnyFilled(C, 111, 120);
        break;
    case 16: SexFromLetter(C, 316); break;
    // The choice that does not apply is crossed out: an update (box 2 of field 4) crosses out 201,
    // an identification 202.
    case 201: C->SetText(201, Box(C, 4, 2) ? u"01"_s : QString()); break;
    case 202: C->SetText(202, Box(C, 4, 1) ? u"01"_s : QString()); break;
    default: break;
    }
    if (C->FinalCheck())
        finalChecks(C, F);
    everyPass(C, F);
}

void InstallNIP1_4Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"NIP1_4"_s;
    // The shared setup runs before the assignments below, so the values given there for this form
    // are the ones that stay.
    InstallNipApplicationDef(Def, u"NIP-1"_s, 129);
    Def.ShortName = u"NIP1"_s;
    Def.ShortTitle = u"NIP-1(4)"_s;
    Def.OfficialName = u"Zgłoszenie identyfikacyjne / zgłoszenie aktualizacyjne osoby fizycznej prowadzącej "
                       u"samodzielnie działalność gospodarczą"_s;
    Def.NumberAnswers = {{36, PackDate(2006, 9, 1)}};
    Def.FieldOrder = kFieldOrder;
    Def.TabOrderRanges = kTabOrder;
    InstallNipAddressProc(Def, u"CzyAdresN1"_s, CzyAdresN1);
    Def.SetScan = ScanNip1Set;
    Def.CalcProc = CalcNIP1;
    Def.EntryProc = Nip1EntryProc;
    Def.CalcClass = FormulCalcClassOf<TPolaFormulNIP1_4>();
    Def.FrameFields = {130, 205, 206};
    Def.MakeFrame = CreatePodpisNIP1Frame;
}
