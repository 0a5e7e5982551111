/*
 * Checks and fills the NIP-3 application and ties it to the annual return it accompanies.
 * ScanNip3Set works out whose application this is and which return it follows, and leaves the
 * answer in the TPolaFormulNIP3_4 object. CalcNIP3 then handles one field per call: the final
 * checks run only when a final check is on, the shared and derived-field rules on every call.
 * NIP3ReturnField translates the chosen return into field numbers for the office and the address,
 * so it gives useful answers only after the scan. InstallNIP3_4Module hands these procedures to
 * the form engine.
 */
#include "returns/NIP3_4.h"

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

TPolaFormulNIP3_4* nip3Of(TPITFormulCalc* Calc)
{
    // Null for a null calc as well as for one of another class; the callers test for it and then
    // do nothing.
    return dynamic_cast<TPolaFormulNIP3_4*>(Calc);
}

void readOnlyFirstSwitch(TPITFormulCalc* Calc, int FieldNo)
{
    if (TFormulField* f = FieldByNumberSub(Calc, FieldNo, 1))
        f->SetReadOnly(true);
}

const std::vector<TFieldRange> kFieldOrder{{1, 1}, {101, 102}, {4, 65}, {105, 106}, {66, 68}, {301, 301}};
const std::vector<TFieldRange> kTabOrder{{1, 63}, {64, 67}, {68, 69}};
// NIP fields 1 and 63 and bank account 56 are checked on every pass. The payer's NIP in 67 is left
// out because payerChecks looks at it in the final check.
const TApplicationPassRules kPassRules{u"."_s, u"."_s, {1, 63}, {56}};

QString msgNotFilled(TPITFormulCalc* C, int N, bool UseLabel = true)
{
    // UseLabel false prints the plain field number, as in "poz.5.", instead of the label the form
    // gives the field.
    return u"Nie wypełniono poz."_s + (UseLabel ? Label(C, N) : QString::number(N)) + u"."_s;
}

// The NIP, the kind of the report, the offices and the fields every report fills.
void headerChecks(TPolaFormulNIP3_4* C, int F, bool filled)
{
    switch (F) {
    // Box 1 of field 4 and the NIP exclude each other: without the box the NIP is required, with
    // it the NIP must be empty.
    case 1:
        if (!filled && !Box(C, 4, 1))
            Msg(C, msgNotFilled(C, 1, false));
        else if (filled && Box(C, 4, 1))
            Msg(C, u"W poz.1 wpisano numer NIP mimo zaznaczenia kwadratu 1 w poz.4."_s);
        break;
    case 4:
        if (!Box(C, 4, 1) && !Box(C, 4, 2)) {
            // A missing choice is reported only once field 5 is filled. Either way the test
            // against part B.2 is skipped, as it needs box 1.
            if (Filled(C, 5))
                Msg(C, u"Nie zaznaczony kwadrat w poz.4."_s);
            break;
        }
        if (Box(C, 4, 1)) {
            // One crossed box among the twelve is enough, so the loop stops there and gives a
            // single message.
            for (int k = 1; k <= 12; ++k)
                if (Box(C, 21, k)) {
                    Msg(C, u"W poz.4 zaznaczono niewłaściwy kwadrat, ponieważ zaznaczono kwadrat(-y) w części B.2."_s);
                    break;
                }
        }
        break;
    case 5: case 9: case 10: case 12: case 13: case 14: case 15: case 18: case 19: case 20: case 65:
        if (!filled)
            Msg(C, msgNotFilled(C, F, false));
        break;
    case 6:
        // Field 6 needs a choice with box 2 of field 4 and must have none with box 1.
        if (!Box(C, 6, 1) && !Box(C, 6, 2) && Box(C, 4, 2))
            Msg(C, u"W poz.6 nie zaznaczono kwadratu."_s);
        else if ((Box(C, 6, 1) || Box(C, 6, 2)) && Box(C, 4, 1))
            Msg(C, u"Zaznaczono kwadrat w poz.6 pomimo zaznaczenia kwadratu 1 w poz.4."_s);
        break;
    case 7:
        // These three tests are independent, so one entry can bring up several messages. An empty
        // field 7 is reported only when box 2 is crossed in both field 4 and field 6.
        if (filled) {
            if (Box(C, 4, 1))
                Msg(C, u"Wypełniono poz.7 pomimo zaznaczenia kwadratu 1 w poz.4."_s);
            if (Box(C, 6, 1))
                Msg(C, u"Wypełniono poz.7 pomimo zaznaczenia kwadratu 1 w poz.6."_s);
            if (Text(C, 7).toUpper() == Text(C, 5).toUpper())
                Msg(C, u"Nazwa naczelnika urzędu skarbowego wpisana w poz.7 jest taka sama jak w poz.5."_s);
        } else if (Box(C, 4, 2) && Box(C, 6, 2)) {
            Msg(C, u"W poz."_s + Label(C, 7) + u" nie wpisano nazwy poprzedniego naczelnika urzędu skarbowego!"_s);
        }
        break;
    case 16:
        if (!Box(C, 16, 1) && !Box(C, 16, 2) && Filled(C, 9))
            Msg(C, u"Nie zaznaczono kwadratu w poz."_s + Label(C, 16) + u"."_s);
        break;
    default: break;
    }
}

// The addresses of part B, the address for letters and part B.7.
void partBChecks(TPolaFormulNIP3_4* C, int F, bool filled)
{
    switch (F) {
    // Fields 22 and 23, and 24 and 25, form pairs: the empty half is reported when the other is
    // filled, and two empty halves pass.
    case 22: case 24:
        if (!filled && Filled(C, F + 1))
            Msg(C, msgNotFilled(C, F));
        break;
    case 23: case 25:
        if (!filled && Filled(C, F - 1))
            Msg(C, msgNotFilled(C, F));
        break;
    case 26:
        if (!filled && !Box(C, 6, 1))
            Msg(C, msgNotFilled(C, F));
        break;
    case 27: case 32: case 34: case 35:
        if (!filled)
            Msg(C, msgNotFilled(C, F));
        break;
    case 37:
        // Tested on field 37 alone, so the clash with field 38 is reported once.
        if (Box(C, 38, 1) && Box(C, 37, 1))
            Msg(C, u"Zaznaczono jednocześnie kwadrat w poz."_s + Label(C, 37) + u" i "_s + Label(C, 38) + u"."_s);
        break;
    case 39:
        // Field 39 is required when box 1 is crossed in both 4 and 38 but not in 37, and unwanted
        // when it is crossed in 37 but not in 38.
        if (!filled && Box(C, 4, 1) && Box(C, 38, 1) && !Box(C, 37, 1))
            Msg(C, msgNotFilled(C, F));
        else if (filled && Box(C, 37, 1) && !Box(C, 38, 1))
            Msg(C, u"Niepotrzebnie wypełniono poz."_s + Label(C, F) + u"."_s);
        break;
    default: break;
    }
    // These parts of the address are required only in Poland. With field 27 empty, only the
    // country and the fields required everywhere are reported.
    if (F == 28 || F == 29 || F == 30 || F == 36) {
        if (IsPoland(C, 27) && !filled)
            Msg(C, msgNotFilled(C, F));
    }
    if (F >= 40 && F <= 49) {
        // One filled field from 39 to 49, or box 1 of field 38, makes the letter address required
        // unless box 1 of field 37 is crossed. With only 45 filled, fields 40, 47 and 48 are each
        // reported.
        const bool needed = !Box(C, 37, 1) && (AnyFilled(C, 39, 49) || Box(C, 38, 1));
        if ((F == 40 || F == 45 || F == 47 || F == 48) && !filled && needed)
            Msg(C, msgNotFilled(C, F));
        if (filled && Box(C, 37, 1))
            Msg(C, u"Niepotrzebnie wypełniono poz."_s + Label(C, F) + u"."_s);
        // Fields 41, 42, 43 and 49 depend on the country of this address in field 40, not on field
        // 27.
        if ((F == 41 || F == 42 || F == 43 || F == 49) && IsPoland(C, 40) && !filled && !Box(C, 37, 1))
            Msg(C, msgNotFilled(C, F));
    }
    // Field 53 can trigger the check but is not itself required. With only 56 filled, 54 and 55
    // are reported.
    if (F >= 54 && F <= 56 && !filled && (AnyFilled(C, 53, 56) || Box(C, 57, 1)))
        Msg(C, u"Nie wypełniono poz."_s + Label(C, F) + u" pomimo podania innych danych w części B.7."_s);
}

// The fields that the crossed-out choice of who files asks for or leaves out.
void whoFilesChecks(TPolaFormulNIP3_4* C, int F, bool filled)
{
    // Box 1 of field 105 makes these fields required, box 1 of 106 makes them unwanted. With
    // neither crossed nothing is said here; crossedOutChecks reports that on field 106.
    if (F >= 61 && F <= 64) {
        if (!filled && Box(C, 105, 1))
            Msg(C, msgNotFilled(C, F));
        else if (filled && Box(C, 106, 1))
            Msg(C, u"Niepotrzebnie wypełniono poz."_s + Label(C, F) + u"."_s);
    }
}

// The payer's NIP and its pair of fields.
void payerChecks(TPolaFormulNIP3_4* C, int F, bool filled)
{
    // The payer's NIP is checked with the final check only.
    if (F == 67 && filled && !CheckNIP(Text(C, 67)))
        C->AddMessage(1, u"W poz."_s + Label(C, 67) + u" wpisano błędny numer NIP."_s);
    // Messages land on the empty half of the pair; both empty or both filled gives none.
    if (F == 67 && !filled && Filled(C, 68))
        Msg(C, u"Nie wypełniono poz."_s + Label(C, 67) + u" pomimo wypełnienia poz."_s + Label(C, 68) + u"."_s);
    if (F == 68 && !filled && Filled(C, 67))
        Msg(C, u"Nie wypełniono poz."_s + Label(C, 68) + u" pomimo wypełnienia poz."_s + Label(C, 67) + u"."_s);
}

// The crossed-out choices of the report's kind and of who files it.
void crossedOutChecks(TPolaFormulNIP3_4* C, int F)
{
    if (F == 102 && Box(C, 102, 1) && Box(C, 101, 1)) {
        Msg(C, u"Skreślono obie możliwości \"ZGŁOSZENIE IDENTYFIKACYJNE\" i \"ZGŁOSZENIE AKTUALIZACYJNE\"."_s);
        // MoveLastMessage acts on the latest message, so it must directly follow Msg. Fields 101
        // and 102 are derived from field 4, which is where the choice can be corrected.
        C->MoveLastMessage(4);
    }
    if (F == 106) {
        if (Box(C, 106, 1) && Box(C, 105, 1)) {
            Msg(C, u"Skreślono obie możliwości \"składającego\" i \"osoby reprezentującej składającego\"."_s);
            C->MoveLastMessage(67);
        } else if (!Box(C, 106, 1) && !Box(C, 105, 1)) {
            Msg(C, u"Nie skreślono żadnej możliwości \"składającego\" i \"osoby reprezentującej składającego\"."_s);
            C->MoveLastMessage(66);
        }
    }
}

// The checks of the final check.
void finalChecks(TPolaFormulNIP3_4* C, int F)
{
    const bool filled = F > 0 && Filled(C, F);
    headerChecks(C, F, filled);
    partBChecks(C, F, filled);
    whoFilesChecks(C, F, filled);
    payerChecks(C, F, filled);
    crossedOutChecks(C, F);
}

void everyPass(TPolaFormulNIP3_4* C, int F)
{
    // The lambda puts off the office lookup until the shared rules reach field 5 with a return
    // found.
    ApplicationPassRules(C, F, kPassRules, C->IsNIP3Spouse, [C] { return NIP3ReturnField(C, 6); });
    switch (F) {
    case 0:
        // A spouse's application is following the taxpayer's own return, with no spouse's return
        // among the four kinds, and field 6 of that return has option 1 or 4. At field 0 no field
        // is being calculated, hence PassMessage rather than Msg.
        if (C->ReturnFound && C->IsNIP3Spouse && IsOneOf(C->ReturnAlias, {u"PIT36_12", u"PIT37_12"})
            && !C->Pit36SpouseFound && !C->Pit37SpouseFound && !C->Pit38SpouseFound && !C->Pit36LSpouseFound
            && C->IsOptionSetOf(C->ReturnAlias, 6, {1, 4}))
            PassMessage(C, 0, u"Załączono NIP-3 małżonka a zeznanie wypełnia tylko podatnik, lub źle zaznaczono "
                              u"kwadrat w poz.6 zeznania."_s);
        break;
    case 16: SexFromLetter(C, 301); break;
    // Fields 101 and 102 cross out the kind that was not chosen: box 2 of field 4 fills 101, box 1
    // fills 102. They are recomputed on every pass, so a value set elsewhere does not last.
    case 101: C->SetText(101, Box(C, 4, 2) ? u"01"_s : QString()); break;
    case 102: C->SetText(102, Box(C, 4, 1) ? u"01"_s : QString()); break;
    case 170: C->StopRecalc(); break;
    default: break;
    }
}

void CzyAdresN3(THostQueryProc Query, void*, int, const THostQueryHandler& Handler, int)
{
    // Without a Query, or when it yields another form's calc, the user is not asked at all.
    TPolaFormulNIP3_4* C = Query ? nip3Of(Query(nullptr, u"GPF"_s, Handler).AsCalc()) : nullptr;
    if (C)
        CopyAddressFromFoundReturn(C, NIP3ReturnField(C, 7), NIP3ReturnField(C, 8),
                                   C->IsNIP3Spouse || C->IsNIP3For28Spouse);
}

}   // namespace

// Aliases are matched without regard to letter case, and an unknown one gives 0 for the office and
// the first address field. An explicit Alias still gives 0 until the scan has found a return.
int NIP3ReturnField(TPolaFormulNIP3_4* Calc, int Kind, const QString& Alias)
{
    if (!Calc || !Calc->ReturnFound)
        return 0;
    const QString a = Alias.isEmpty() ? Calc->ReturnAlias : Alias;
    switch (Kind) {
    case 6:
        if (IsOneOf(a, {u"PIT36_12", u"PIT36_12_M", u"PIT37_12", u"PIT37_12_M"}))
            return 7;
        if (IsOneOf(a, {u"PIT38_4", u"PIT38_4_M", u"PIT36L_4", u"PIT36L_4_M", u"PIT28_13", u"PIT28_13_M"}))
            return 5;
        return 0;
    // 999 tells CopyAddressFromReturn that there is no country to copy, so field 27 keeps its
    // text.
    case 7: return IsOneOf(a, {u"PIT28_13", u"PIT28_13_M"}) ? 11 : 999;
    case 8:
        if (IsOneOf(a, {u"PIT36_12", u"PIT37_12"}))
            return IsAlias(Calc, u"NIP3_MAL"_s) ? 26 : 13;
        if (IsOneOf(a, {u"PIT36_12_M", u"PIT37_12_M"}))
            return 13;
        if (IsOneOf(a, {u"PIT38_4", u"PIT38_4_M", u"PIT36L_4", u"PIT36L_4_M"}))
            return 11;
        if (IsOneOf(a, {u"PIT28_13", u"PIT28_13_M"}))
            return 12;
        return 0;
    default: return 0;
    }
}

void TPolaFormulNIP3_4::SetupFieldLinks()
{
    // The flags come from ScanNip3Set; before it has set one of them no links are made.
    LinkApplicantFields(this, IsNIP3 || IsNIP3For28, IsNIP3Spouse || IsNIP3For28Spouse);
}

void ScanNip3Set(TPITFormulCalc* Calc)
{
    TPolaFormulNIP3_4* C = nip3Of(Calc);
    if (!C)
        return;
    // Both switches are computed from field 4 in everyPass, so they are closed to editing.
    readOnlyFirstSwitch(C, 101);
    readOnlyFirstSwitch(C, 102);
    // The scan runs repeatedly on the same object, so everything is cleared first; otherwise a
    // detached return would still count as found.
    C->Pit36Found = C->Pit36SpouseFound = C->Pit37Found = C->Pit37SpouseFound = false;
    C->Pit38Found = C->Pit38SpouseFound = C->Pit36LFound = C->Pit36LSpouseFound = false;
    C->Pit28Found = C->Pit28SpouseFound = false;
    C->ReturnAlias.clear();
    C->Pit36Alias.clear();
    C->Pit36LAlias.clear();
    C->Pit37Alias.clear();
    C->Pit38Alias.clear();
    C->Pit28Alias.clear();
    C->IsNIP3 = IsAlias(C, u"NIP3"_s);
    C->IsNIP3Spouse = IsAlias(C, u"NIP3_MAL"_s);
    C->IsNIP3For28 = IsAlias(C, u"NIP3_28"_s);
    C->IsNIP3For28Spouse = IsAlias(C, u"NIP3_28_MAL"_s);

    // The taxpayer's return, then the spouse's; a spouse's application takes the
    // spouse's return when there is one.
    const auto pair = [C](const QString& Own, bool& Found, bool& SpouseFound, QString& Alias, bool SpouseDocument) {
        if (ReturnFound(C, Own)) {
            Found = true;
            Alias = Own;
        }
        const QString spouse = Own + u"_M"_s;
        if (ReturnFound(C, spouse)) {
            SpouseFound = true;
            // For the taxpayer's application a spouse's return sets only SpouseFound. For the
            // spouse's it also replaces the alias, for example PIT36_12 with PIT36_12_M, which is
            // why it is looked up second.
            if (SpouseDocument) {
                Found = true;
                Alias = spouse;
            }
        }
    };
    pair(u"PIT36L_4"_s, C->Pit36LFound, C->Pit36LSpouseFound, C->Pit36LAlias, C->IsNIP3Spouse);
    pair(u"PIT36_12"_s, C->Pit36Found, C->Pit36SpouseFound, C->Pit36Alias, C->IsNIP3Spouse);
    pair(u"PIT37_12"_s, C->Pit37Found, C->Pit37SpouseFound, C->Pit37Alias, C->IsNIP3Spouse);
    pair(u"PIT38_4"_s, C->Pit38Found, C->Pit38SpouseFound, C->Pit38Alias, C->IsNIP3Spouse);
    // PIT-28 has its own spouse's application, NIP3_28_MAL, so this call tests a different flag
    // from the four above.
    pair(u"PIT28_13"_s, C->Pit28Found, C->Pit28SpouseFound, C->Pit28Alias, C->IsNIP3For28Spouse);

    // Later assignments win, so the order of these tests is the order of preference, lowest first.
    // With both PIT-36 and PIT-38 present the application follows PIT38_4, and a PIT-28 beats them
    // all.
    if (C->Pit36LFound)
        C->ReturnAlias = C->Pit36LAlias;
    if (C->Pit36Found)
        C->ReturnAlias = C->Pit36Alias;
    if (C->Pit37Found)
        C->ReturnAlias = C->Pit37Alias;
    if (C->Pit38Found)
        C->ReturnAlias = C->Pit38Alias;
    if (C->Pit28Found)
        C->ReturnAlias = C->Pit28Alias;
    C->ReturnFound = C->Pit36LFound || C->Pit36Found || C->Pit37Found || C->Pit38Found || C->Pit28Found;
    C->ReturnFound2 = C->ReturnFound;
}

void Nip3EntryProc(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc)
{
    // Spaces and dashes typed into the bank account or these two NIP fields disappear during
    // entry.
    KeepOnlyDigitsWhileEdited(FieldNo, EditedFieldNo, Calc, {56, 63, 67});
}

void CalcNIP3(int FieldNo, int, TPITFormulCalc* Calc)
{
    TPolaFormulNIP3_4* C = nip3Of(Calc);
    if (!C)
        return;
    // Only the low 16 bits hold the field number, so 0x10005 is handled as field 5.
    const int F = FieldNo & 0xFFFF;
    if (C->FinalCheck())
        finalChecks(C, F);
    everyPass(C, F);
}

void InstallNIP3_4Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"NIP3_4"_s;
    // Field 65 holds the date of the application and serves as both the year and the month field.
    InstallNipApplicationDef(Def, u"NIP-3"_s, 65);
    Def.ShortName = u"NIP3"_s;
    Def.ShortTitle = u"NIP-3(4)"_s;
    Def.OfficialName = u"Zgłoszenie identyfikacyjne / zgłoszenie aktualizacyjne osoby fizycznej nieprowadzącej "
                       u"samodzielnie działalności gospodarczej"_s;
    Def.NumberAnswers = {{36, PackDate(2006, 1, 9)}};
    Def.FieldOrder = kFieldOrder;
    Def.TabOrderRanges = kTabOrder;
    InstallNipAddressProc(Def, u"CzyAdresN3"_s, CzyAdresN3);
    Def.SetScan = ScanNip3Set;
    Def.CalcProc = CalcNIP3;
    Def.EntryProc = Nip3EntryProc;
    // The calc must be of this class: nip3Of gives null for another one, and the scan, the
    // calculation and the address procedure would then do nothing.
    Def.CalcClass = FormulCalcClassOf<TPolaFormulNIP3_4>();
    Def.FrameFields = {66, 105, 106, 167};
    Def.MakeFrame = CreatePodpisNIP3Frame;
}
