/*
 * Describes the PIT/D attachment to the form engine and finds out which returns of the set it
 * belongs to. InstallPITD_19Module hands over titles, field order, sub-field labels and procedures
 * in one definition. ScanPitDSet records on the calc object which returns are present; the
 * calculation later reads those flags, derives JointFiling and SingleParent from the main return,
 * and excludedFromTabOrder turns these two into skipped fields. HousingSwapped and RelinkCompanion
 * stand beside that path and serve the links between returns and companion statements.
 */
#include "returns/PITD_19.h"

#include "formengine/UCalcQueue.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// The result is null both for a null pointer and for a calc of another class, so one test is
// enough for the callers.
TPolaformulPITD_19* pitDOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaformulPITD_19*>(Calc);
}

// When fields 4 and 17 agree, ignoring case, the shared text is shown once and only field 18
// follows; otherwise both 17 and 18 are appended.
QString caption(TPITFormulCalc* Calc)
{
    const QString head = u"PIT/D - "_s + FieldText(Calc, 3) + u" "_s + FieldText(Calc, 4) + u" "_s + FieldText(Calc, 5) + u" "_s;
    if (FieldText(Calc, 4).compare(FieldText(Calc, 17), Qt::CaseInsensitive) == 0)
        return head + FieldText(Calc, 18);
    return head + FieldText(Calc, 17) + u" "_s + FieldText(Calc, 18);
}

// Each group of sub-fields stands directly before the field it feeds: 230 to 530 before 30, 238 to
// 438 before 38, 247 to 447 before 47. A result placed ahead of its inputs would come before the
// values it is worked out from.
const std::vector<TFieldRange> kFieldOrder{{1, 29},    {230, 230}, {330, 330}, {430, 430}, {530, 530}, {30, 37},
                                           {238, 238}, {338, 338}, {438, 438}, {38, 46},   {247, 247}, {347, 347},
                                           {447, 447}, {47, 55}};

TSwitchSet excludedFromTabOrder(TPITFormulCalc* Calc)
{
    TSwitchSet set;
    const TPolaformulPITD_19* C = pitDOf(Calc);
    // Without a main return nothing is excluded, because the two flags below are read from that
    // return.
    if (!C || !HasMainReturn(C))
        return set;
    // These are the shares of the PIT-36/PIT-37 part; splitField warns when one of them holds an
    // amount on a joint return.
    if (C->JointFiling)
        for (int n : {35, 36, 45, 46, 54, 55})
            set.set(std::size_t(n));
    if (C->SingleParent) {
        const auto span = [&set](int First, int Last) {
            for (int n = First; n <= Last; ++n)
                set.set(std::size_t(n));
        };
        // For a single parent the spouse's NIP and personal data drop out, and so do all the
        // fields that split a deduction between two people.
        span(2, 2);
        span(17, 29);
        span(33, 36);
        span(43, 46);
        span(52, 55);
    }
    return set;
}

// Each row gives the owning field, the field entered, its short label and its full caption. The
// owner closes its own group, as in the row 30, 30.
std::vector<TRTabPodpol> subFields()
{
    static const TSubFieldRow rows[] = {
        {30, 230, u"30a",
         u"30a. Kwota zaciągniętego kredytu (pożyczki) udzielonego podatnikowi / po dniu 1 stycznia 2002 r. a przed "
         u"dniem 1 stycznia 2007 r. przeznaczona na własne potrzeby mieszkaniowe"},
        {30, 330, u"30b",
         u"30b. Kwota zapłaconych odsetek od kredytu (pożyczki) przeznaczonego na własne potrzeby mieszkaniowe / "
         u"(jeszcze nieodliczonych w poprzednich latach)"},
        {30, 430, u"30c",
         u"30c. Kwota kredytu (pożyczki) przeznaczona na wydatki niepodlegające odliczeniu, np. zakup gruntu"},
        {30, 530, u"30d", u"30d. Łączna kwota wydatków poniesionych w związku z inwestycją"},
        {30, 30, u"30",
         u"30. Wydatki poniesione na spłatę odsetek od kredytu (pożyczki) przypadające do odliczenia w 2007 r."},
        {38, 238, u"38a", u"38a. Przysługujący podatnikowi limit odliczeń w latach 1992-2007"},
        {38, 338, u"38b", u"38b. Limit odliczeń wykorzystany w latach 1992-2006"},
        {38, 438, u"38c",
         u"38c. Kwota wydatków mieszkaniowych poniesionych w 2007 r. / (na zasadzie praw nabytych) - wpisz pełną "
         u"kwotę"},
        {38, 38, u"38",
         u"38. Kwota wydatków mieszkaniowych poniesionych w 2007 r. / OGRANICZONA DO PRZYSŁUGUJĄCEGO LIMITU"},
        {47, 247, u"47a", u"47a. Limit odliczeń wykorzystany w latach ubiegłych 1992-2006"},
        {47, 347, u"47b",
         u"47b. Kwota dalszych wydatków poniesionych w 2007 r. na kontynuację  / systemat. gromadzenia oszczędności "
         u"w kasie mieszkaniowej"},
        {47, 447, u"47c",
         u"47c. Kwota spłaconych w 2007 r. odsetek od kredytu bankowego lub pożyczki z zakładu pracy  / otrzymanych w "
         u"latach 1992-1993 na cele mieszkaniowe (zawierająca się w kwocie z poz.38c) / - w celu ustalenia "
         u"przysługującego limitu odliczeń"},
        {47, 47, u"47",
         u"47. Kwota przysługującego odliczenia z tytułu systematycznego  / gromadzenia w 2007 r. oszczędności"},
    };
    return SubFieldTable(rows);
}

}   // namespace

// --- The return the statement belongs to ----------------------------------------------------

bool HousingSwapped(TPITFormulCalc* Calc)
{
    struct TReturn {
        QString Alias;
        int PitDField = 0;
    };
    // The order of kinds decides: a PIT-36 hides a PIT-37, and either hides a PIT-28. With none
    // present the Alias stays empty, which is what the callers test.
    const auto firstReturn = [Calc](const QString& Suffix) {
        static const std::pair<const char16_t*, int> kinds[] = {{u"PIT36_12", 308}, {u"PIT37_12", 120}, {u"PIT28_13", 131}};
        for (const auto& [alias, field] : kinds)
            if (ReturnPresent(Calc, QString::fromUtf16(alias) + Suffix))
                return TReturn{QString::fromUtf16(alias) + Suffix, field};
        return TReturn{};
    };
    const TReturn own = firstReturn(QString());
    const TReturn other = firstReturn(u"_M"_s);
    bool swapped = false;
    // The taxpayer's return is asked first, for option 2 in its own field. With PIT37_12 and
    // PIT36_12_M present, that is field 120 of the former, then option 1 in field 308 of the
    // latter.
    if (!other.Alias.isEmpty() && !own.Alias.isEmpty())
        swapped = Calc->IsOptionSetOf(own.Alias, own.PitDField, {2});
    if (!swapped) {
        // No return of the taxpayer is enough for a swap, even if the spouse has none either.
        if (own.Alias.isEmpty())
            swapped = true;
        else if (!other.Alias.isEmpty())
            swapped = Calc->IsOptionSetOf(other.Alias, other.PitDField, {1});
    }
    return swapped;
}

void RelinkCompanion(TPITFormulCalc* Calc, const QString& Alias)
{
    // An alias that leads to no calc of this type, or back to the caller, leaves everything as it
    // was.
    auto* other = dynamic_cast<TPITFormulCalc*>(Calc->FindCalcByAlias(Alias));
    if (!other || other == Calc)
        return;
    const bool rescan = other->RescanSet;
    other->RescanSet = true;
    // The scan has to precede the links, since a form may choose its links by what its scan found.
    other->RunSetScan();
    other->SetupFieldLinks();
    // The earlier value goes back, not simply false, so a flag that was already raised stays
    // raised.
    other->RescanSet = rescan;
}

// --- Set scan -------------------------------------------------------------------------------

void ScanPitDSet(TPITFormulCalc* Calc)
{
    TPolaformulPITD_19* C = pitDOf(Calc);
    if (!C)
        return;
    // Reading the other forms may calculate their fields, and they read this one:
    // what this form answers meanwhile rests on the last scan, never on half of this one.
    QString pit2KAlias;
    bool hasPit2K = false;
    THousingScan s = HousingRolesOf(C, u"PITD"_s, u"PIT2K"_s, pit2KAlias, hasPit2K);
    const bool joint = s.Joint();
    if (s.TaxpayerOwn || joint) {
        // The assignment inside the condition is intended. A PIT-37 is looked for only when there
        // is no PIT-36, so one main alias is enough, while a PIT-28 may exist beside either.
        if ((s.HasPIT36 = ReturnPresent(C, u"PIT36_12"_s)))
            s.MainReturnAlias = u"PIT36_12"_s;
        else if ((s.HasPIT37 = ReturnPresent(C, u"PIT37_12"_s)))
            s.MainReturnAlias = u"PIT37_12"_s;
        if ((s.HasPIT28 = ReturnPresent(C, u"PIT28_13"_s)))
            s.MainPIT28Alias = u"PIT28_13"_s;
    }
    // On a joint statement both this block and the one above run, so the returns of both spouses
    // are recorded.
    if (s.SpouseOwn || joint) {
        if ((s.OtherHasPIT36 = ReturnPresent(C, u"PIT36_12_M"_s)))
            s.OtherReturnAlias = u"PIT36_12_M"_s;
        else if ((s.OtherHasPIT37 = ReturnPresent(C, u"PIT37_12_M"_s)))
            s.OtherReturnAlias = u"PIT37_12_M"_s;
        if ((s.OtherHasPIT28 = ReturnPresent(C, u"PIT28_13_M"_s)))
            s.OtherPIT28Alias = u"PIT28_13_M"_s;
    }
    // All reading of other forms ends before this call; the results are stored together from here
    // on.
    StoreHousingScan(C, s);
    C->HasPIT2K = hasPit2K;
    C->PIT2KAlias = pit2KAlias;
    // Set again from the return at the start of the pass; without one they stay off.
    C->JointFiling = false;
    C->SingleParent = false;
}

// --- Module -----------------------------------------------------------------------------------

void InstallPITD_19Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"PITD_19"_s;
    Def.ShortName = u"PITD"_s;
    Def.ShortTitle = u"PIT/D(19)(za 2007)"_s;
    Def.OfficialName = u"Informacja o odliczeniu wydatków mieszkaniowych w roku podatkowym"_s;
    Def.DisplayName = u"PIT/D"_s;
    Def.FormInteger = -190;
    Def.KindInteger = 3;
    Def.FamilySwitches = {60};
    Def.FlagA = true;
    // Field 3 is also the one that the calculation fills with the year of the return.
    Def.YearField = 3;
    Def.Caption = caption;
    Def.FieldOrder = kFieldOrder;
    Def.TabOrder = HousingTabOrder(55);
    Def.ExcludedFromTabOrder = excludedFromTabOrder;
    Def.SubFields = subFields();
    Def.SetScan = ScanPitDSet;
    Def.CalcProc = CalcPITD;
    // The class must be this one: ScanPitDSet and CalcPITD do nothing for a calc that pitDOf or
    // their own cast rejects.
    Def.CalcClass = FormulCalcClassOf<TPolaformulPITD_19>();
}
