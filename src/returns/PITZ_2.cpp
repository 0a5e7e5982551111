/*
 * Works out a business's income or loss and the amounts carried on to the return, one field per
 * call. ScanPitZSet runs first for a set: it finds the return the attachment belongs to and the
 * person's first PIT/B, and leaves the result in flags and aliases on the calculator. CalcPITZ
 * then reads those flags. It first lets copyFromParent bring in the two years, then checks the
 * requested field or calculates it from other fields of the form. Revenue and costs come from
 * PIT/B through sectionOne and sectionTwo, and which section gets them depends on options ticked
 * in the return.
 */
#include "returns/PITZ_2.h"

#include "formengine/UCalcQueue.h"
#include "formengine/UIdentifiers.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// An amount counts when above a thousandth of a zloty.
constexpr Currency kTol = Currency::fromRaw(10);

// Gives null for a calculator of another class; ScanPitZSet and CalcPITZ then return without
// touching anything.
TPolaFormulPITZ_2* pitZOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulPITZ_2*>(Calc);
}

// Bundles the calculator with the number of the field being calculated, so that the helpers can
// tell which field Write will fill.
struct TCtx {
    TPolaFormulPITZ_2* C;
    int F;

    // Converted to Currency at once, so that the sums, differences and comparisons below are made
    // on fixed-point amounts.
    Currency A(int N) const { return Currency::fromLongDouble(C->GetAmount(N)); }
    bool Filled(int N) const { return !C->IsFieldEmpty(N); }
    QString L(int N) const
    {
        QString t;
        C->GetFieldLabel(N, t);
        return t;
    }
    // Reads an option in the return, not in this form. ParentAlias must be set, so callers test
    // ParentIs36 or ParentIs36L first.
    bool ParentOpt(int N, int Option) const { return C->IsOptionSetOf(C->ParentAlias, N, {Option}); }
    // The value of the field being calculated; a zero left empty.
    void Write(Currency V, bool BlankZero) const { C->SetResultAmount(V.toLongDouble(), BlankZero); }
};

QString caption(TPITFormulCalc* Calc)
{
    return u"PIT/Z "_s + FieldText(Calc, 3) + u" "_s + FieldText(Calc, 4);
}

// The year (field 2) and the year of the exemption (field 28) as the return gives them.
void copyFromParent(const TCtx& X)
{
    TPolaFormulPITZ_2* C = X.C;
    if (X.F != 2 && X.F != 28)
        return;
    int yearField = 0, exemptionSwitch = 0, option = 0, exemptionYear = 0;
    // A joint PIT-36 holds both persons' answers: option 2 and field 40 are the spouse's, option 1
    // and field 39 the taxpayer's. A spouse with a separate return has SpouseOnJoint false and so
    // reads the first column of that return.
    if (C->ParentIs36 && C->SpouseOnJoint) {
        yearField = 5, exemptionSwitch = 38, option = 2, exemptionYear = 40;
    } else if (C->ParentIs36) {
        yearField = 5, exemptionSwitch = 38, option = 1, exemptionYear = 39;
    } else if (C->ParentIs36L) {
        yearField = 4, exemptionSwitch = 21, option = 1, exemptionYear = 22;
    } else {
        return;
    }
    if (X.F == 2) {
        QString theirs;
        C->GetTextOf(C->ParentAlias, yearField, theirs);
        // The date is written only when the two texts differ, so a year that already agrees is
        // left alone.
        if (theirs != FieldText(C, 2))
            C->SetResultDate(C->GetDateOf(C->ParentAlias, yearField));
        return;
    }
    // Without the ticked exemption option, field 28 keeps what was typed there.
    if (!X.ParentOpt(exemptionSwitch, option))
        return;
    QString theirs;
    C->GetTextOf(C->ParentAlias, exemptionYear, theirs);
    // Written as digits: a year shown with a thousands blank would not fit its four boxes.
    if (!theirs.trimmed().isEmpty())
        C->SetResultText(QString::number(C->GetIntegerOf(C->ParentAlias, exemptionYear)));
}

// The amount of the first PIT/B goes into the field being calculated; a different
// amount there (a larger one only while the person has at most five PIT/B) is said.
void transfer(const TCtx& X, const QString& Word, Currency Amount)
{
    // The typed amount has to be read here, before fromPitB overwrites the field. With 1000.00 in
    // PIT/B, a typed 800.00 always gives the message, while a typed 1200.00 gives it only up to
    // five PIT/B. The PIT/B amount is written in either case.
    const Currency typed = X.A(X.F);
    if ((typed - Amount > kTol && X.C->BNumber <= 5) || Amount - typed > kTol)
        X.C->AddMessage(1, u"Do poz."_s + X.L(X.F) + u" zostanie przeniesiona kwota "_s + Word
                               + u" z załącznika PIT/B"_s + u". Proszę wypełnić załącznik PIT/B"_s + u"."_s);
    X.C->SetSuppressMismatch(true);
}

// Field 53 of PIT/B is the revenue and 54 the costs; the number also picks the word used in the
// message.
void fromPitB(const TCtx& X, int BField)
{
    const Currency amount = Currency::fromLongDouble(X.C->GetAmountOf(X.C->BAlias, BField));
    transfer(X, BField == 53 ? u"przychodu"_s : u"kosztów"_s, amount);
    X.Write(amount, true);
}

// Revenue and costs of section 1.
void sectionOne(const TCtx& X)
{
    TPolaFormulPITZ_2* C = X.C;
    if (!C->BPresent || !C->ParentIs36)
        return;
    // Option 37 of the PIT-36 sends the PIT/B amounts to section 1. Option 38 sends them to
    // section 2, so here the field is emptied and the same money is not counted in both. With
    // neither ticked, or without PIT/B, the typed amount stays.
    const int option = C->SpouseOnJoint ? 2 : 1;
    if (X.ParentOpt(37, option))
        fromPitB(X, X.F == 7 ? 53 : 54);
    else if (X.ParentOpt(38, option))
        X.Write(Currency(), true);
}

// Revenue and costs of section 2.
void sectionTwo(const TCtx& X)
{
    TPolaFormulPITZ_2* C = X.C;
    if (!C->BPresent || !(C->ParentIs36 || C->ParentIs36L))
        return;
    // Mirrors sectionOne with the two options swapped: 38 fills this section and 37 empties it. A
    // PIT-36L has its own switch, field 21, and no branch that empties the fields.
    const int bField = X.F == 24 ? 53 : 54;
    if (C->SpouseOnJoint) {
        if (C->ParentIs36 && X.ParentOpt(38, 2))
            fromPitB(X, bField);
        else if (C->ParentIs36 && X.ParentOpt(37, 2))
            X.Write(Currency(), true);
        return;
    }
    if ((C->ParentIs36 && X.ParentOpt(38, 1)) || (C->ParentIs36L && X.ParentOpt(21, 1)))
        fromPitB(X, bField);
    else if (C->ParentIs36 && X.ParentOpt(37, 1))
        X.Write(Currency(), true);
}

}   // namespace

void TPolaFormulPITZ_2::SetupFieldLinks()
{
    // Links are added once. IsTaxpayerZ must be known by then, since it picks the key that keeps
    // the taxpayer's identity fields apart from the spouse's.
    if (FieldLinks()->Count() != 0)
        return;
    AddFieldLinks({1, 2, 3, 4, 5, 6}, IsTaxpayerZ ? u"1"_s : u"2"_s);
}

void ScanPitZSet(TPITFormulCalc* Calc)
{
    TPolaFormulPITZ_2* C = pitZOf(Calc);
    if (!C)
        return;
    // The calculator outlives a single scan, so the old findings are cleared; otherwise a return
    // removed from the set would still count as the parent.
    C->ParentIs36 = C->ParentIsSpouse36 = C->ParentIs36L = C->ParentIsSpouse36L = false;
    C->ParentAlias.clear();
    C->BAlias.clear();
    C->IsTaxpayerZ = IsAlias(C, u"PITZ"_s);
    C->IsSpouseZ = IsAlias(C, u"PITZ_M"_s);
    C->SpouseOnJoint = C->IsSpouseZ;
    const auto parentOf = [C](const QString& Alias) { return HasMainForm(C, Alias) && ReturnPresent(C, Alias); };
    if (C->IsTaxpayerZ) {
        if ((C->ParentIs36 = parentOf(u"PIT36_12"_s)))
            C->ParentAlias = u"PIT36_12"_s;
        // When both returns are there, PIT-36L wins: it replaces the alias and clears ParentIs36,
        // so that the two flags do not hold together.
        if ((C->ParentIs36L = parentOf(u"PIT36L_4"_s))) {
            C->ParentAlias = u"PIT36L_4"_s;
            C->ParentIs36 = false;
        }
    }
    if (C->IsSpouseZ) {
        // The spouse's own PIT-36 is tried before the taxpayer's, and a spouse's PIT-36L overrides
        // both. SpouseOnJoint survives only when neither of the spouse's own returns is found.
        if ((C->ParentIsSpouse36 = parentOf(u"PIT36_12_M"_s))) {
            C->ParentIs36 = true;
            C->ParentAlias = u"PIT36_12_M"_s;
        } else if ((C->ParentIs36 = parentOf(u"PIT36_12"_s))) {
            C->ParentAlias = u"PIT36_12"_s;
        }
        if ((C->ParentIsSpouse36L = ReturnPresent(C, u"PIT36L_4_M"_s))) {
            C->ParentIs36L = true;
            C->ParentAlias = u"PIT36L_4_M"_s;
            C->ParentIs36 = false;
        }
        if (C->ParentIsSpouse36 || C->ParentIsSpouse36L)
            C->SpouseOnJoint = false;
    }
    C->BAlias = C->IsTaxpayerZ ? u"PITB_Z1"_s : u"PITB_M_Z1"_s;
    C->BPresent = ReturnPresent(C, C->BAlias);
    C->BNumber = C->BPresent ? std::uint8_t(C->GetIntegerOf(C->BAlias, 3) & 0xFF) : 0;
}

void CalcPITZ(int FieldNo, int, TPITFormulCalc* Calc)
{
    TPolaFormulPITZ_2* C = pitZOf(Calc);
    if (!C)
        return;
    const TCtx X{C, FieldNo & 0xFFFF};
    const int F = X.F;
    copyFromParent(X);
    switch (F) {
    // Field 0 stands for the form as a whole: these messages concern the set, not one box.
    case 0:
        if (!C->BPresent)
            AttachmentPassMessage(C, 0, u"Do zestawu należy załączyć także PIT/B."_s);
        if (C->SpouseOnJoint && C->IsOptionSetOf(C->ParentAlias, 6, {1, 4}))
            AttachmentPassMessage(C, 0, u"Załączono PIT/Z małżonka a zeznanie wypełnia tylko podatnik, lub źle "_s
                                            + u"zaznaczono kwadrat w poz."_s + u"6"_s + u" zeznania."_s);
        break;
    case 1: {
        const QString nip = FieldText(C, 1);
        if (!nip.isEmpty() && !CheckNIP(nip))
            C->AddMessage(0, u"Numer NIP w poz."_s + X.L(1) + u" jest nieprawidłowy."_s);
        break;
    }
    case 2:
        if (FieldText(C, 2).trimmed().isEmpty())
            C->AddMessage(0, u"Brak roku w poz."_s + X.L(2) + u"."_s);
        break;
    case 3:
    case 4:
    case 5:
        if (C->FinalCheck() && FieldText(C, F).trimmed().isEmpty())
            C->AddMessage(0, u"W poz."_s + X.L(F) + u" nie wpisano danych identyfikacyjnych."_s);
        break;
    case 6: C->CheckPesel(6, 5, true, QString()); break;
    case 7:
    case 8: sectionOne(X); break;
    case 9:
    case 13:
    case 17:
    // Income is revenue less costs, never below zero; field 9, for example, is field 7 less field
    // 8. Revenue 1000 and costs 1300 give a written 0, while no revenue leaves the box empty.
    case 26: {
        const Currency revenue = X.A(F - 2);
        X.Write(AtLeastZero(revenue - X.A(F - 1)), revenue.isZero());
        break;
    }
    case 10:
    case 14:
    case 18:
    // The loss is the same difference turned round, with revenue three fields back and costs two:
    // field 10 is field 8 less field 7. Revenue 1000 and costs 1300 give 300. A loss without
    // revenue is still written, as only a zero can be left empty.
    case 27: {
        const Currency revenue = X.A(F - 3);
        X.Write(AtLeastZero(X.A(F - 2) - revenue), revenue.isZero());
        break;
    }
    case 19:
        // Fields 19 to 23 gather section 1: revenue, costs, then the income and losses of the
        // later groups, with field 22 adding the losses of fields 14 and 18.
        X.Write(X.A(7), true);
        if (!C->SumAmounts({19, 20, 21, 22, 23}).isZero() && C->ParentIs36L)
            C->AddMessage(1, u"Części B nie wypełniają podatnicy, którzy są opodatkowani na zasadach określonych "_s
                                 + u"w art.30c ustawy."_s);
        break;
    case 20: X.Write(X.A(8), true); break;
    case 21: X.Write(X.A(13), true); break;
    case 22: X.Write(X.A(14) + X.A(18), true); break;
    case 23: X.Write(X.A(17), true); break;
    case 24:
    case 25: sectionTwo(X); break;
    case 28:
        if (C->FinalCheck() && !X.Filled(28) && X.Filled(29))
            C->AddMessage(0, u"W poz."_s + X.L(28) + u" nie wpisano roku, w którym podatnik korzystał ze zwolnienia."_s);
        break;
    case 30:
    case 31: {
        // Fields 30 and 31 are the two sides of one difference, so at most one is above zero. With
        // 500 in field 27 and 200 in field 29, field 30 gets 300 and field 31 a written 0. Both
        // stay empty when neither source is filled.
        if (!X.Filled(27) && !X.Filled(29)) {
            X.Write(Currency(), true);
            break;
        }
        const Currency d = F == 30 ? X.A(27) - X.A(29) : X.A(29) - X.A(27);
        X.Write(AtLeastZero(d), false);
        break;
    }
    case 32: X.Write(X.A(26) + X.A(31), !X.Filled(26) && !X.Filled(31)); break;
    case 33:
    case 34:
    case 35:
    case 36: {
        // Indexed by F - 33, so the order must follow the case labels: field 33 takes 24, 34 takes
        // 25, 35 takes 32 and 36 takes 30. A zero in the source is carried as a zero; an empty
        // source stays empty.
        static const int source[] = {24, 25, 32, 30};
        const int from = source[F - 33];
        X.Write(X.A(from), !X.Filled(from));
        break;
    }
    default: break;
    }
}

void InstallPITZ_2Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"PITZ_2"_s;
    Def.ShortName = u"PITZ"_s;
    Def.ShortTitle = u"PIT/Z(2)(za 2007)"_s;
    // Two blanks before "ustawy", as the title is stored.
    Def.OfficialName = u"Informacja o wysokości dochodu (straty) z pozarolniczej działalności gospodarczej, "
                       u"prowadzonej przez podatników korzystających ze zwolnienia na podstawie art.44 ust.7a  "
                       u"ustawy"_s;
    Def.FormInteger = -20;
    Def.KindInteger = 3;
    Def.FlagA = false;
    Def.YearField = 2;
    Def.FamilySwitches = {53};
    Def.Caption = caption;
    Def.SetScan = ScanPitZSet;
    Def.ScanAlways = false;
    Def.CalcProc = CalcPITZ;
    Def.EntryProc = [](int, int, TPITFormulCalc*) {};
    // Must be the class pitZOf casts to, or the scan and the calculation would do nothing.
    Def.CalcClass = FormulCalcClassOf<TPolaFormulPITZ_2>();
}
