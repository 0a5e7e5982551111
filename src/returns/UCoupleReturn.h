#pragma once
// What PIT-36, PIT-37 and PIT-28 share as the returns of one of a couple: the
// other returns of the set and the role this one computes in, the placement of
// the PIT/D among them, the tax office taken from the NIP forms, the checks of
// the identification part, and the field procedures PIT-36 and PIT-37 both
// publish. Each return keeps its own field numbers in a TCoupleReturnFields.
#include <QList>
#include <QString>

#include <functional>
#include <utility>

#include "formengine/UFormulModule.h"
#include "returns/UReturnModule.h"

// The main returns and the PIT/D and PIT-2K of the couple, as the set scan found them.
class TCoupleReturnCalc : public TReturnFormulCalc {
public:
    using TReturnFormulCalc::TReturnFormulCalc;

    QString MainAlias;
    QString PartnerMainAlias;
    QString Pit28Alias;
    QString PartnerPit28Alias;
    QString PitDAlias;
    QString Pit2KAlias;

    // Role of this return; opposite after every full scan.
    bool TaxpayerRole = false;
    bool SpouseRole = false;

    bool Pit36Exists = false, Pit36Present = false, PartnerPit36Exists = false, PartnerPit36Present = false;
    bool Pit37Exists = false, Pit37Present = false, PartnerPit37Exists = false, PartnerPit37Present = false;
    bool Pit28Exists = false, Pit28Present = false, PartnerPit28Exists = false, PartnerPit28Present = false;

    bool PitDExists = false, PitDPresent = false, PitDPPresent = false, PitDMPresent = false;
    bool Pit2KExists = false, Pit2KPresent = false, Pit2KPPresent = false, Pit2KMPresent = false;

    // In the set and not being detached.
    bool Present(const QString& Alias) { return IsPresent(Alias); }
};

// The field numbers of one couple return.
struct TCoupleReturnFields {
    int Placement;    // where the PIT/D is placed: 1 here, 2 with the spouse's return, 3 separately
    int OtherForm;    // the kind of return the PIT/D goes with
    int PitDCount;    // number of PIT/D attached
    int Pit2KCount = 0;   // number of PIT-2K attached
    // The other person's NIP, name and office, filled when the PIT/D goes with the spouse's return.
    int OtherNip = 0, OtherName = 0, OtherOffice = 0;
};

// --- Set scan -------------------------------------------------------------------------

// Which main return comes first: it gives MainAlias when both PIT-36 and PIT-37
// are present, and its placement field is read first for the roles.
enum class TMainReturnFirst { Pit36, Pit37 };
// Looks up the couple's PIT-28 and their main returns PIT-36 and PIT-37.
void LookUpCoupleReturns(TCoupleReturnCalc* C, TMainReturnFirst First);
// Looks up the PIT/D (Plain "PITD") or PIT-2K ("PIT2K") of the couple, else the one
// the person of Spouse files separately (Plain with "_P" or "_M").
void LookUpSeparableAttachment(TCoupleReturnCalc* C, const QString& Plain, bool Spouse, QString& Alias, bool& Exists,
                               bool& IsPresent, bool& PPresent, bool& MPresent);
// Whether this return computes in the other role than its alias gives, as the
// placement fields of the couple's returns tell; a PIT/D filed separately keeps
// the taxpayer's role. Call it with the field update off (TNoFieldUpdate).
bool ReturnRolesSwap(TCoupleReturnCalc* C, TMainReturnFirst First);
// The PIT-38 of this return's person, and in the taxpayer's role, while the spouse
// files neither PIT-36 nor PIT-37, the spouse's (PIT-36 and PIT-37).
void LookUpPit38(TCoupleReturnCalc* C, QString& Alias, bool& IsPresent, QString& PartnerAlias, bool& PartnerPresent);
// Exchanges the aliases and presence of the two persons' returns and the roles;
// with AlsoExists the existence flags too.
void SwapCoupleRoles(TCoupleReturnCalc* C, bool AlsoExists);
// The linked values are skipped while the set is nested or a placement field of
// the couple's returns is being edited; true when the engine asks for the full scan.
bool CoupleScanWanted(TCoupleReturnCalc* C);
// The set scan of a couple return: FullScan when the engine asks for it.
template <class TCalc>
void ScanCoupleSet(TCalc* C, void (*FullScan)(TCalc*))
{
    if (C && CoupleScanWanted(C))
        FullScan(C);
}

// --- PIT/D placement -----------------------------------------------------------------------

// The PIT/D or PIT-2K count of a present attachment: 1 in the taxpayer's role
// unless the PIT/D is placed elsewhere or goes with a return of another kind.
int PlacedCount(TCoupleReturnCalc* C, const TCoupleReturnFields& F);
// When the placement or the PIT/D changed: writes the placement into the couple's
// other returns and recalculates their placement fields (PIT-37 recalculates its
// PIT-28 before the spouse's main return, PIT-36 after). Field 702 notes the PIT/D.
void PlacementRule(TCoupleReturnCalc* C, int Focused, const TCoupleReturnFields& F, bool Pit28BeforePartnerMain);
// The PIT-2K count: from the set when it holds one, else NoPit2K (the return's own
// hint); then checked against the PIT/D count (PIT-36 and PIT-37).
void Pit2KCountRule(TCoupleReturnCalc* C, const TCoupleReturnFields& F, const std::function<void()>& NoPit2K);
// The kind of the other return while a PIT/D is present (a PIT/D of the set
// missing empties it): option 1 of the placement field leaves it to SameReturnKind.
void PitDReturnKindRule(TCoupleReturnCalc* C, int Focused, const TCoupleReturnFields& F,
                        void (*SameReturnKind)(TCoupleReturnCalc*));
// The PIT-28 of the own role as the kind of the other return (PIT-36 and PIT-37).
void OwnPit28ReturnKind(TCoupleReturnCalc* C);
// The other person's NIP, name or office from the spouse's return while the PIT/D
// goes with it, else empty (PIT-36 and PIT-37).
void FillOtherPersonField(TCoupleReturnCalc* C, int N, const TCoupleReturnFields& F);

// --- Identification ---------------------------------------------------------------------


// The NIP forms whose office field 5 the office of field 7 follows.
using TNipForms = QList<std::pair<bool, QString>>;
// Field 7 (the office) follows the office of the present NIP forms, which are
// given the office's head name back. Fields 9 to 21 keep their own text; in a
// final check an empty one that is not Optional is reported.
void OfficeAndAddressRule(TCoupleReturnCalc* C, int N, const TNipForms& Nips, const QList<int>& Optional);
// The checks of fields 1, 2, 7, 8, 12, 23 and 25 that PIT-36 and PIT-37 share.
// TaxpayerPeselRequired and SpousePeselRequired are what CheckPesel is given.
void IdentificationChecks(TCoupleReturnCalc* C, int N, bool TaxpayerPeselRequired, bool SpousePeselRequired);

// --- Rules of PIT-36 and PIT-37 under their own field numbers -------------------------------

// The signatures: Taxpayer and Spouse are the fields the two persons sign in.
void SignatureRules(TCoupleReturnCalc* C, int N, int Taxpayer, int Spouse);
// The health contribution of field N was cut down to the tax of TaxField (Own: the
// taxpayer's; else the spouse's, to the tax less the taxpayer's).
void HealthContributionCutMessage(TCoupleReturnCalc* C, bool Own, int N, int TaxField);
// The alias of the first PIT/O of the taxpayer or of the spouse.
void FormatCouplePitOAlias(bool Spouse, QString& Alias);

// --- Field procedures of PIT-36 and PIT-37 -------------------------------------------------

// "CzyAdresMalzonka" and the separation-allowance question under the names each return gives it.
void AddCoupleFieldProcs(TFormulFieldProcMap& Procs, const QString& SeparationTaxpayer,
                         const QString& SeparationSpouse);
// What the couple return's other field procedures offer: 1 in the taxpayer's role while
// the spouse's NIP form holds an address (PartnerNipAddress) and the spouse files neither
// PIT-36, PIT-37 nor PIT-36L; else 2 for a joint return and 0 otherwise.
int CoupleFieldProcState(TCoupleReturnCalc* C, bool PartnerNipAddress, bool PartnerPit36LPresent);
// The address procedures: after the set scan asks whether the address of Whose was the
// one of the NIP form, copies fields 28 on of each present form Sources gives (in their
// order) into First..Last and tells Done. False when there is no return or the answer is no.
bool CopyNipAddress(TCoupleReturnCalc* C, const QString& Whose, const std::function<TNipForms()>& Sources, int First,
                    int Last, const QString& Done);
