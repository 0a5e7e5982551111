/*
 * Works out whose returns a housing statement goes with and links the fields of the persons' data
 * to match. HousingRolesOf starts a scan with the statement's person and the other statement; the
 * return flags and aliases have to be in the scan before StoreHousingScan puts the right person
 * first and copies everything to the calculation. SetupFieldLinks reads the stored person flags
 * and Swapped, so it depends on that step.
 */
#include "returns/UHousingStatement.h"

#include <utility>

#include "formengine/UCalcQueue.h"

#include "returns/PITD_19.h"
#include "returns/UAttachmentModule.h"

using namespace Qt::StringLiterals;

void THousingStatementCalc::SetupFieldLinks()
{
    if (LinkingGuard || (FieldLinks()->Count() != 0 && Swapped == LinkedSwapped))
        return;
    // A call that comes back here while the links are being built returns at once; without the
    // guard it could clear them halfway.
    LinkingGuard = true;
    ClearFieldLinks();
    const bool joint = !TaxpayerOwn && !SpouseOwn;
    const QString group = SpouseOwn || (joint && Swapped) ? u"2"_s : u"1"_s;
    const int first = FirstPersonField();
    // With first = 10, own holds fields 1 and 10 to 22, and spouse holds 2 and 23 to 35. Swapped
    // changes their groups, not the fields.
    QList<int> own{1};
    for (int n = first; n <= first + 12; ++n)
        own << n;
    AddFieldLinks(own, group);
    if (joint) {
        QList<int> spouse{2};
        for (int n = first + 13; n <= first + 25; ++n)
            spouse << n;
        AddFieldLinks(spouse, Swapped ? u"1"_s : u"2"_s);
    }
    const QString companion = PresentCompanion();
    if (!companion.isEmpty())
        RelinkCompanion(this, companion);
    LinkedSwapped = Swapped;
    LinkingGuard = false;
}

bool HasMainReturn(const THousingStatementCalc* Calc)
{
    return Calc->HasPIT36 || Calc->HasPIT37;
}

std::vector<std::uint16_t> HousingTabOrder(int Last)
{
    std::vector<std::uint16_t> list;
    for (int n = 1; n <= Last; ++n)
        list.push_back(std::uint16_t(n));
    return list;
}

THousingScan HousingRolesOf(THousingStatementCalc* Calc, const QString& Own, const QString& Other,
                            QString& OtherAlias, bool& OtherPresent)
{
    THousingScan s;
    s.TaxpayerOwn = IsAlias(Calc, Own + u"_P"_s);
    s.SpouseOwn = !s.TaxpayerOwn && IsAlias(Calc, Own + u"_M"_s);
    OtherAlias = Other + (s.TaxpayerOwn ? u"_P"_s : s.SpouseOwn ? u"_M"_s : QString());
    OtherPresent = ReturnPresent(Calc, OtherAlias);
    return s;
}

void StoreHousingScan(THousingStatementCalc* C, THousingScan& s)
{
    const auto exchange = [&s] {
        std::swap(s.MainReturnAlias, s.OtherReturnAlias);
        std::swap(s.MainPIT28Alias, s.OtherPIT28Alias);
        std::swap(s.HasPIT36, s.OtherHasPIT36);
        std::swap(s.HasPIT37, s.OtherHasPIT37);
        std::swap(s.HasPIT28, s.OtherHasPIT28);
    };
    if (s.SpouseOwn) {
        exchange();
        s.OtherHasPIT36 = s.OtherHasPIT37 = s.OtherHasPIT28 = false;
    }
    // HousingSwapped is asked while C still has the flags from before this scan. At most one
    // exchange runs, as a spouse's own statement is never joint.
    s.Swapped = s.Joint() && HousingSwapped(C);
    if (s.Swapped)
        exchange();

    C->TaxpayerOwn = s.TaxpayerOwn;
    C->SpouseOwn = s.SpouseOwn;
    C->HasPIT36 = s.HasPIT36;
    C->HasPIT37 = s.HasPIT37;
    C->HasPIT28 = s.HasPIT28;
    C->OtherHasPIT36 = s.OtherHasPIT36;
    C->OtherHasPIT37 = s.OtherHasPIT37;
    C->OtherHasPIT28 = s.OtherHasPIT28;
    C->MainReturnAlias = s.MainReturnAlias;
    C->MainPIT28Alias = s.MainPIT28Alias;
    C->OtherReturnAlias = s.OtherReturnAlias;
    C->OtherPIT28Alias = s.OtherPIT28Alias;
    C->Swapped = s.Swapped;
}
