/*
 * Checks the entries of a PIT-2K housing statement and supplies its caption, tab order and
 * procedures to the attachment module. ScanPit2KSet records which returns and which PIT/D go with
 * the statement; the later checks read that record through HasMainReturn and MainReturnAlias to
 * decide what is expected of the spouse. CalcPIT2K handles one field per call: checks of entered
 * data run at any time, while the search for missing entries in finalChecks waits until FinalCheck
 * is true.
 */
#include "returns/PIT2K_4.h"

#include "formengine/UCalcQueue.h"
#include "formengine/UIdentifiers.h"
#include "returns/PITD_19.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// Gives null for a null pointer as well as for a calculation object of another class, so callers
// test the result first.
TPolaformulPIT2K_4* pit2KOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaformulPIT2K_4*>(Calc);
}

// Field 17 decides whether a second person is named, and the surnames are compared without regard
// to case. With 3 = X, 4 = A, 16 = x and 17 = B the result is "PIT-2K - A i B X", in the spelling
// of field 3; with 16 = Y it is "PIT-2K - A X i B Y".
QString caption(TPITFormulCalc* Calc)
{
    const QString head = u"PIT-2K - "_s;
    if (FieldText(Calc, 17).isEmpty())
        return head + FieldText(Calc, 4) + u" "_s + FieldText(Calc, 3);
    if (FieldText(Calc, 3).compare(FieldText(Calc, 16), Qt::CaseInsensitive) != 0)
        return head + FieldText(Calc, 4) + u" "_s + FieldText(Calc, 3) + u" i "_s + FieldText(Calc, 17) + u" "_s + FieldText(Calc, 16);
    return head + FieldText(Calc, 4) + u" i "_s + FieldText(Calc, 17) + u" "_s + FieldText(Calc, 3);
}

// Tests field 6 of the main return. It is false when there is no main return, so a caller can't
// tell that case from an option left unmarked.
bool mainOption(TPolaformulPIT2K_4* C, const QList<int>& Options)
{
    return HasMainReturn(C) && C->IsOptionSetOf(C->MainReturnAlias, 6, Options);
}

// Option 4 on the main return takes out every spouse field: 2, 16 to 28 and 37. Option 3 takes out
// only 37, so the spouse's data can still be reached. Without a main return nothing is excluded.
TSwitchSet excludedFromTabOrder(TPITFormulCalc* Calc)
{
    TSwitchSet set;
    TPolaformulPIT2K_4* C = pit2KOf(Calc);
    if (!C)
        return set;
    if (mainOption(C, {4})) {
        set.set(2);
        for (int n = 16; n <= 28; ++n)
            set.set(std::size_t(n));
        set.set(37);
    }
    if (mainOption(C, {3}))
        set.set(37);
    return set;
}

}   // namespace

// --- Set scan -------------------------------------------------------------------------------

void ScanPit2KSet(TPITFormulCalc* Calc)
{
    TPolaformulPIT2K_4* C = pit2KOf(Calc);
    if (!C)
        return;
    // Reading the other forms may calculate their fields, and they read this one:
    // what this form answers meanwhile rests on the last scan, never on half of this one.
    QString pitDAlias;
    bool hasPitD = false;
    THousingScan s = HousingRolesOf(C, u"PIT2K"_s, u"PITD"_s, pitDAlias, hasPitD);
    const bool joint = s.Joint();
    // One routine serves both people, because their returns differ only by the "_M" suffix. PIT-37
    // is preferred as the main return when PIT-36 is present too; with neither, Main keeps the
    // value it came with.
    const auto returns = [C](const QString& Suffix, bool& Has36, bool& Has37, bool& Has28, QString& Main,
                             QString& Main28) {
        Has36 = ReturnPresent(C, u"PIT36_12"_s + Suffix);
        Has37 = ReturnPresent(C, u"PIT37_12"_s + Suffix);
        if (Has37)
            Main = u"PIT37_12"_s + Suffix;
        else if (Has36)
            Main = u"PIT36_12"_s + Suffix;
        // PIT-28 is recorded apart from the main return, so a person may have both aliases set.
        if ((Has28 = ReturnPresent(C, u"PIT28_13"_s + Suffix)))
            Main28 = u"PIT28_13"_s + Suffix;
    };
    // A joint statement reads both sets of returns; otherwise only the owner's set is looked up.
    if (s.TaxpayerOwn || joint)
        returns(QString(), s.HasPIT36, s.HasPIT37, s.HasPIT28, s.MainReturnAlias, s.MainPIT28Alias);
    if (s.SpouseOwn || joint)
        returns(u"_M"_s, s.OtherHasPIT36, s.OtherHasPIT37, s.OtherHasPIT28, s.OtherReturnAlias, s.OtherPIT28Alias);
    // Everything is published here, after the last lookup. Moving any of these assignments above
    // the ReturnPresent calls would expose a half-finished scan.
    StoreHousingScan(C, s);
    C->HasPITD = hasPitD;
    C->PITDAlias = pitDAlias;
}

// --- Calculation ------------------------------------------------------------------------------

namespace {

struct TCtx {
    TPolaformulPIT2K_4* C;
    int F;

    QString T(int N) const { return FieldText(C, N); }
    bool Empty(int N) const { return C->IsFieldEmpty(N); }
    QString L(int N) const
    {
        QString t;
        C->GetFieldLabel(N, t);
        return t;
    }
    void Msg(int Severity, const QString& Text) const { C->AddMessage(Severity, Text); }
    bool Main() const { return HasMainReturn(C); }
};

// Without a return to say whether the couple files together, the spouse's data are
// asked for once some of them are given.
bool spouseDataGiven(const TCtx& X)
{
    for (int n = 16; n <= 28; ++n)
        if (!X.T(n).trimmed().isEmpty())
            return true;
    return false;
}

// Zero means "no date", so comparisons must allow for it: an unfilled field counts as earlier than
// any real year.
int yearOf(const TCtx& X, int N)
{
    return X.Empty(N) || X.C->GetDate(N) == 0 ? 0 : X.C->GetDatePart(N, 1);
}

// The spouse's fields are required only when no main return is attached and at least one of fields
// 16 to 28 holds more than blanks. One filled spouse field thus makes all ten listed ones
// compulsory.
void finalChecks(const TCtx& X)
{
    TPolaformulPIT2K_4* C = X.C;
    const int F = X.F;
    static const QList<int> required{3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 29, 30, 31, 34};
    static const QList<int> spouseRequired{16, 17, 18, 19, 20, 21, 22, 24, 26, 27};
    if ((required.contains(F) || (spouseRequired.contains(F) && !X.Main() && spouseDataGiven(X))) && X.Empty(F))
        X.Msg(0, u"Nie wypełniono poz."_s + X.L(F) + u"."_s);
    switch (F) {
    case 32:
        // Field 32 holds only the year: the dates are compared by their years.
        if (!X.Empty(32) && !X.Empty(31) && yearOf(X, 31) > yearOf(X, 32))
            X.Msg(0, u"Data w poz."_s + X.L(32) + u" jest wcześniejsza od daty z poz."_s + X.L(31) + u"."_s);
        break;
    case 33:
        if (!C->IsOptionSet(33, {1, 2, 3, 4}))
            X.Msg(0, u"Nie zaznaczono żadnego przełącznika w poz."_s + X.L(33) + u"."_s);
        // The missing year belongs to field 32 but is noticed while field 33 is handled, so the
        // message is moved to 32 right after it is added. Another message in between would be
        // moved instead.
        if (X.Empty(32) && C->IsOptionSet(33, {1, 4})) {
            X.Msg(0, u"W poz."_s + X.L(32) + u" należy wpisać rok zakończenia budowy."_s);
            C->MoveLastMessage(32);
        }
        break;
    case 35:
        // The margin absorbs floating-point noise: equal amounts pass, while an excess of one
        // grosz, 0.01, is reported.
        if (C->GetAmount(35) - C->GetAmount(34) > 0.001L)
            X.Msg(0, u"Kwota w poz."_s + X.L(35) + u" jest większa od kwoty z poz."_s + X.L(34) + u"."_s);
        break;
    default: break;
    }
}

}   // namespace

void CalcPIT2K(int FieldNo, int, TPITFormulCalc* Calc)
{
    TPolaformulPIT2K_4* C = pit2KOf(Calc);
    if (!C)
        return;
    // Only the low 16 bits of FieldNo select the field.
    const TCtx X{C, FieldNo & 0xFFFF};
    const int F = X.F;
    switch (F) {
    // Field 0 refreshes the tab order and returns at once, so the final checks never see it.
    case 0: C->UpdateTabOrder(); return;
    case 1:
    case 2:
        // The statement's own NIP is checked beside a PIT-28 too, as every attachment's is.
        if (!X.T(F).isEmpty() && !CheckNIP(X.T(F)))
            X.Msg(0, u"Numer NIP w poz."_s + X.L(F) + u" jest błędny! Proszę poprawić."_s);
        if (F == 2 && !X.T(2).isEmpty() && X.T(2) == X.T(1))
            X.Msg(0, u"Numer NIP małżonka jest identyczny jak numer podatnika. Proszę poprawić."_s);
        break;
    case 17:
        // Both names are joined before comparing, so a shared surname alone gives no message.
        if (!X.T(17).isEmpty() && (X.T(16) + X.T(17)).compare(X.T(3) + X.T(4), Qt::CaseInsensitive) == 0)
            X.Msg(0, u"Imiona i nazwiska podatnika i małżonka są takie same. Proszę poprawić."_s);
        break;
    case 29:
        // The date is tested first because yearOf gives 0 for an unfilled one, which would count
        // as before 2002. Both limits are inclusive: 2002 and 2006 pass, 2001 and 2007 give the
        // message.
        if (!X.Empty(29) && C->GetDate(29) != 0) {
            const int year = yearOf(X, 29);
            if (year < 2002 || year > 2006)
                X.Msg(1, u"Odliczenie stosuje się, jeżeli kredyt (pożyczka) został udzielony w latach 2002-2006."_s);
        }
        break;
    case 32:
        if (yearOf(X, 32) < 2002 && C->IsOptionSet(33, {1, 4}))
            X.Msg(1, u"Odliczenie stosuje się, jeżeli inwestycja dotyczy budynku mieszkalnego lub lokalumieszkalnego, "
                     u"którego budowa została zakończona nie wcześniej niż w 2002 r."_s);
        break;
    case 5: C->CheckPesel(5, 6, true, u"podatnika"_s); break;
    // The third argument follows the same condition that makes the spouse's fields required in
    // finalChecks; keep the two in step.
    case 18: C->CheckPesel(18, 19, !X.Main() && spouseDataGiven(X), u"małżonka"_s); break;
    case 36:
        if (!X.T(36).isEmpty())
            X.Msg(1, u"W poz."_s + X.L(36) + u" podatnik powinien złożyć własnoręczny podpis."_s);
        break;
    case 37:
        if (!X.T(37).isEmpty()) {
            // Option 2 on the main return asks for the spouse's own signature, while 1, 3 and 4
            // reject any entry here. Without a main return neither branch applies.
            if (mainOption(C, {2}))
                X.Msg(1, u"W poz."_s + X.L(37) + u" małżonek powinien złożyć własnoręczny podpis."_s);
            else if (mainOption(C, {1, 3, 4}))
                X.Msg(0, u"Nie należy wypełniać poz."_s + X.L(37) + u"."_s);
        }
        break;
    default: break;
    }
    if (C->FinalCheck())
        finalChecks(X);
}

// Whatever was entered in a signature field is replaced by a single space.
void Pit2KEntryProc(int FieldNo, int, TPITFormulCalc* Calc)
{
    if (Calc && (FieldNo == 36 || FieldNo == 37))
        Calc->SetResultText(u" "_s);
}

// --- Module -----------------------------------------------------------------------------------

void InstallPIT2K_4Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"PIT2K_4"_s;
    Def.ShortName = u"PIT2K"_s;
    Def.ShortTitle = u"PIT-2K(4)"_s;
    Def.OfficialName = u"Oświadczenie o wysokości wydatków związanych z inwestycją służącą zaspokojeniu potrzeb "
                       u"mieszkaniowych"_s;
    Def.Catalogue = u"Podatek dochodowy - PIT\\Oświadczenia"_s;
    Def.FormInteger = -40;
    Def.KindInteger = 3;
    // The caption, tab order, scan, calculation and entry procedures are separate hooks that share
    // state only through the object of CalcClass; pit2KOf relies on that class.
    Def.Caption = caption;
    Def.FieldOrder = {{1, 38}};
    Def.TabOrder = HousingTabOrder(38);
    Def.ExcludedFromTabOrder = excludedFromTabOrder;
    Def.SetScan = ScanPit2KSet;
    Def.CalcProc = CalcPIT2K;
    Def.EntryProc = Pit2KEntryProc;
    Def.CalcClass = FormulCalcClassOf<TPolaformulPIT2K_4>();
}
