#pragma once
// What the PIT/D and its PIT-2K share: the returns of the couple that the
// statement goes with, as its set scan found them, and the field links of the
// two persons' data (each statement keeps its own field numbers and its own
// rule for which return it reads).
#include <QString>

#include <cstdint>
#include <vector>

#include "formengine/UFormulCalc.h"

class THousingStatementCalc : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;

    void SetupFieldLinks() override;

    bool TaxpayerOwn = false;   // the taxpayer's own statement ("_P")
    bool SpouseOwn = false;     // the spouse's own statement ("_M")
    bool HasPIT36 = false;
    bool HasPIT37 = false;
    bool HasPIT28 = false;
    bool OtherHasPIT36 = false;
    bool OtherHasPIT37 = false;
    bool OtherHasPIT28 = false;
    QString MainReturnAlias;
    QString MainPIT28Alias;
    QString OtherReturnAlias;
    QString OtherPIT28Alias;
    bool Swapped = false;
    bool LinkedSwapped = false;
    bool LinkingGuard = false;

protected:
    // The first of the taxpayer's thirteen fields that follow field 1; the
    // spouse's thirteen follow field 2 right after them.
    virtual int FirstPersonField() const = 0;
    // The companion statement when it is in the set, else empty.
    virtual QString PresentCompanion() const = 0;
};

// What one set scan of a statement finds, before it is stored.
struct THousingScan {
    bool TaxpayerOwn = false, SpouseOwn = false, HasPIT36 = false, HasPIT37 = false, HasPIT28 = false;
    bool OtherHasPIT36 = false, OtherHasPIT37 = false, OtherHasPIT28 = false, Swapped = false;
    QString MainReturnAlias, MainPIT28Alias, OtherReturnAlias, OtherPIT28Alias;

    bool Joint() const { return !TaxpayerOwn && !SpouseOwn; }
};

// The persons' returns exchanged for a spouse's own statement (who then has no
// other), and for a joint statement that goes with the spouse's return; then the
// scan is stored in the statement.
void StoreHousingScan(THousingStatementCalc* Calc, THousingScan& Scan);
// The statement goes with a PIT-36 or PIT-37 of its person.
bool HasMainReturn(const THousingStatementCalc* Calc);
// Fields 1 to Last, in order.
std::vector<std::uint16_t> HousingTabOrder(int Last);
// The statement's person from its alias (Own with "_P" or "_M", else the couple's) and
// the other statement of that person (Other, the same way) with whether it is present.
THousingScan HousingRolesOf(THousingStatementCalc* Calc, const QString& Own, const QString& Other,
                            QString& OtherAlias, bool& OtherPresent);
