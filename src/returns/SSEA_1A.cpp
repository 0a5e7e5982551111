/*
 * Works out whose attachment an SSE/A or SSE-R/A is, fills its NIP, name and number from the
 * return, and checks the rows of the SSE/A. ScanSseAttachmentSet comes first: it stores the parent
 * return, the person and the attachment's own number in the calculation object.
 * SseAttachmentCommonRules then uses that state for both forms, with a TSseAttachmentKind saying
 * which fields play which part. CalcSSEA adds the company NIP check and, in a final check, the
 * messages about positions left empty.
 */
#include "returns/SSEA_1A.h"

#include "formengine/UCalcQueue.h"
#include "formengine/UFormUtils.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UTabWyboru.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// Aliases are tried with the numbers 1 to 5, the same limit CountSserAttachments uses in the
// SSE-R.
constexpr int kMaxNumber = 5;

// The PIT-36 versions an attachment may hang on, newest first: the taxpayer's and the spouse's.
const QString kParents[][2] = {
    {u"PIT36_12"_s, u"PIT36_12_M"_s},
    {u"PIT36_10"_s, u"PIT36_10_M"_s},
    {u"PIT36_9"_s, u"PIT36_9_M"_s},
};

// The return's surname, first name and birth date, and the hidden copies last taken
// from them. The spouse's identification on a joint PIT-36 starts at 22: 21 is the
// taxpayer's post office.
constexpr int kTaxpayerName[] = {9, 10, 11};
constexpr int kSpouseName[] = {22, 23, 24};

TPolaFormulSseAttachment* sseOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulSseAttachment*>(Calc);
}

bool parentPresent(TPITFormulCalc* Calc, const QString& Alias)
{
    return HasMainForm(Calc, Alias) && Calc->IsOptionSetOf(Alias, 0, {});
}

// Returns the number whose alias is this form's own: on SSEA_Z3 the template "SSEA_Z%n" gives 3. A
// result of 0 means that no number fits.
int findNumber(TPITFormulCalc* Calc, const QString& Template)
{
    for (int k = 1; k <= kMaxNumber; ++k) {
        QString alias;
        FormatSymbolNumber(Template, k, alias);
        if (IsAlias(Calc, alias))
            return k;
    }
    return 0;
}

QString parentText(TPITFormulCalc* Calc, const QString& Alias, int FieldNo)
{
    QString t;
    Calc->GetTextOf(Alias, FieldNo, t);
    return t;
}

// Rewrites the name line when the return's name has changed since the last visit. A name edited by
// hand therefore stays until the return changes. C->ParentAlias must not be empty, and the name
// line must be the field being calculated.
void takeName(TPolaFormulSseAttachment* C, int NameField)
{
    const int* from = C->AliasIsSpouses ? kSpouseName : kTaxpayerName;
    const QString own = FieldText(C, NameField);
    QString parent[3];
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        parent[i] = parentText(C, C->ParentAlias, from[i]);
        // The copy of field 9 is kept in 1009, that of 22 in 1022. A part equal to the whole name
        // line does not count as a change.
        if (!changed && parent[i] != FieldText(C, 1000 + from[i]) && parent[i] != own)
            changed = true;
    }
    if (!changed)
        return;
    C->SetResultText(parent[0] + u' ' + parent[1] + u' ' + parent[2]);
    // The copies are renewed together with the line; left old, they would make the next pass
    // overwrite a manual edit.
    for (int i = 0; i < 3; ++i)
        C->SetText(1000 + from[i], parent[i]);
}

// The count the person's SSE-R holds for this kind; 0 without it.
int sserCount(TPolaFormulSseAttachment* C, int SserCountField)
{
    if (!C->IsTaxpayers && !C->IsSpouses)
        return 0;
    const QString sser = C->IsSpouses ? u"SSER_MAL"_s : u"SSER"_s;
    if (!ReturnPresent(C, sser))
        return 0;
    bool ok = false;
    // An empty or non-numeric text fails the conversion and counts as 0.
    const int n = parentText(C, sser, SserCountField).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// --- SSE/A -------------------------------------------------------------------------------

const TSseAttachmentKind kSsea{u"SSEA"_s, 5, 4, 88};

// The rows take five positions from 6-10 to 36-40; the NIP opens a row, as in 6, 11 and 16.
bool isCompanyNip(int F)
{
    return F >= 6 && F <= 36 && (F - 6) % 5 == 0;
}

// The zone is the fourth position of a row: 9, 14 and so on up to 39.
bool isZoneField(int F)
{
    return F >= 9 && F <= 39 && (F - 9) % 5 == 0;
}

const QList<TTabWyboruItem>& zoneList()
{
    static const QList<TTabWyboruItem> list{
        {QString(), u"Nazwa Specjalnej Strefy Ekonomicznej"_s, TabWyboruKindTitle},
        {u"01"_s, u"Kamiennogórska Specjalna Strefa Ekonomiczna Małej Przedsiębiorczości"_s},
        {u"02"_s, u"Katowicka Specjalna Strefa Ekonomiczna"_s},
        {u"03"_s, u"Kostrzyńsko-Słubicka Specjalna Strefa Ekonomiczna"_s},
        {u"04"_s, u"Krakowski Park Technologiczny"_s},
        {u"05"_s, u"Legnicka Specjalna Strefa Ekonomiczna"_s},
        {u"06"_s, u"Łódzka Specjalna Strefa Ekonomiczna"_s},
        {u"07"_s, u"Pomorska Specjalna Strefa Ekonomiczna"_s},
        {u"08"_s, u"Specjalna Strefa Ekonomiczna EURO-PARK MIELEC"_s},
        {u"09"_s, u"Słupska Specjalna Strefa Ekonomiczna"_s},
        {u"10"_s, u"Specjalna Strefa Ekonomiczna \"Starachowice\" "_s},
        {u"11"_s, u"Suwalska Specjalna Strefa Ekonomiczna"_s},
        {u"12"_s, u"Tarnobrzeska Specjalna Strefa Ekonomiczna EURO-PARK-WISŁOSAN "_s},
        {u"13"_s, u"Wałbrzyska Specjalna Strefa Ekonomiczna INVEST-PARK"_s},
        {u"14"_s, u"Warmińsko-Mazurska Specjalna Strefa Ekonomiczna"_s},
    };
    return list;
}

void missing(TPITFormulCalc* C, int F)
{
    if (FieldText(C, F).isEmpty())
        C->AddMessage(0, u"Nie wypełniona poz. "_s + SseFieldLabel(C, F) + u"."_s);
}

QString caption(TPITFormulCalc* Calc)
{
    return u"SSE/A - "_s + FieldText(Calc, 5) + u" nr zał. "_s + FieldText(Calc, 4);
}

}   // namespace

QString SseFieldLabel(TPITFormulCalc* Calc, int FieldNo)
{
    QString t;
    Calc->GetFieldLabel(FieldNo, t);
    return t;
}

void TPolaFormulSseAttachment::SetupFieldLinks()
{
    // Links are added once. IsTaxpayers must already be set by then, because it decides between
    // "1" and "2".
    if (FieldLinks()->Count() != 0)
        return;
    AddFieldLinks({1}, IsTaxpayers ? u"1"_s : u"2"_s);
}

void ScanSseAttachmentSet(TPITFormulCalc* Calc, const QString& Pattern)
{
    TPolaFormulSseAttachment* C = sseOf(Calc);
    if (!C)
        return;
    // Everything is cleared first, so that a scan after the set has changed keeps nothing of the
    // earlier person or return.
    C->IsTaxpayers = C->IsSpouses = false;
    C->ParentIsTaxpayers = C->ParentIsSpouses = false;
    C->AliasIsSpouses = false;
    C->ParentAlias.clear();
    // The first version with a return present ends the search. When both returns of that version
    // are there, the spouse's alias is the one kept.
    for (const auto& pair : kParents) {
        if (parentPresent(C, pair[0])) {
            C->ParentIsTaxpayers = true;
            C->ParentAlias = pair[0];
        }
        if (parentPresent(C, pair[1])) {
            C->ParentIsSpouses = true;
            C->ParentAlias = pair[1];
        }
        if (!C->ParentAlias.isEmpty())
            break;
    }
    // The taxpayer's alias form is tried first, then the spouse's: SSEA_MAL_Z2 fails the first
    // search and gives number 2 with AliasIsSpouses set.
    C->Number = findNumber(C, Pattern + u"_Z%n"_s);
    if (C->Number == 0) {
        C->Number = findNumber(C, Pattern + u"_MAL_Z%n"_s);
        C->AliasIsSpouses = C->Number != 0;
    }
    if (C->ParentIsTaxpayers) {
        C->IsSpouses = C->AliasIsSpouses;
        C->IsTaxpayers = !C->AliasIsSpouses;
    }
    // On a return of their own the spouse is the main person, so AliasIsSpouses is cleared and the
    // NIP and name come from 1 and 9-11 instead of 2 and 22-24.
    if (C->ParentIsSpouses) {
        C->IsSpouses = true;
        C->AliasIsSpouses = false;
    }
}

void SseAttachmentCommonRules(TPolaFormulSseAttachment* C, int F, const TSseAttachmentKind& Kind)
{
    const bool parent = !C->ParentAlias.isEmpty();
    if (parent && F == 1) {
        const QString nip = parentText(C, C->ParentAlias, C->AliasIsSpouses ? 2 : 1);
        if (nip != FieldText(C, 1))
            C->SetResultText(nip);
    }
    if (parent && F == Kind.NameField && ReturnPresent(C, C->ParentAlias))
        takeName(C, Kind.NameField);
    if (F == 1) {
        const QString nip = FieldText(C, 1);
        if (!nip.isEmpty() && !CheckNIP(nip))
            C->AddMessage(1, u"W poz. "_s + SseFieldLabel(C, 1) + u" wpisano błędny numer NIP."_s);
    }
    if (F != Kind.CountField)
        return;
    if (!parent) {
        const QString t = FieldText(C, F);
        // Without a return the text is typed by hand. The search for the slash starts at the
        // second character, so "1/3" passes while "/3" and "1/" are reported.
        if (C->FinalCheck() && !t.isEmpty() && (t.indexOf(u'/', 1) < 0 || t.endsWith(u'/')))
            C->AddMessage(0, u"Nieprawidłowy format w poz. "_s + SseFieldLabel(C, F)
                                 + u". Powinien być nr załącznika / ilość załączników."_s);
    } else if (C->Number != 0) {
        // Number 2 with three attachments counted gives "02/03"; without a readable SSE-R count
        // the second part is 00.
        C->SetResultText(PadWithZeros(QString::number(C->Number), 2) + u'/'
                         + PadWithZeros(QString::number(sserCount(C, Kind.SserCountField)), 2));
    }
}

void CalcSSEA(int FieldNo, int, TPITFormulCalc* Calc)
{
    TPolaFormulSseAttachment* C = sseOf(Calc);
    if (!C)
        return;
    const int F = FieldNo & 0xFFFF;
    if (F == 0)
        return;
    SseAttachmentCommonRules(C, F, kSsea);
    if (isCompanyNip(F)) {
        const QString nip = FieldText(C, F);
        if (!nip.isEmpty() && !CheckNIP(nip))
            C->AddMessage(1, u"W poz. "_s + SseFieldLabel(C, F) + u" wpisano błędny numer NIP."_s);
    }
    if (!C->FinalCheck())
        return;
    // The first row, 6-10, is required along with the NIP, the count and the name; later rows may
    // stay empty.
    if (F == 1 || (F >= 4 && F <= 10))
        missing(C, F);
    if (F >= 11 && F <= 40) {
        // Integer division finds the row's start: for 23, (23 - 11) / 5 is 2, so the row is 21-25.
        // A position is missed only when something else in its row is filled.
        const int first = 11 + (F - 11) / 5 * 5;
        QString row;
        C->ConcatTexts({first, first + 1, first + 2, first + 3, first + 4}, row);
        if (!row.isEmpty())
            missing(C, F);
    }
}

void InstallSSEA_1AModule(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"SSEA_1A"_s;
    Def.SecondName = u"Ssea_1a"_s;
    Def.ShortName = u"SSEA"_s;
    Def.ShortTitle = u"SSE/A(1)(2005)"_s;
    Def.OfficialName = u"Wykaz udziałów w spółkach"_s;
    Def.DisplayName = u"SSE/A"_s;
    Def.FormInteger = 11;
    Def.KindInteger = 2;
    Def.FlagA = false;
    Def.Caption = caption;
    Def.SetScan = [](TPITFormulCalc* Calc) { ScanSseAttachmentSet(Calc, u"SSEA"_s); };
    Def.ScanAlways = true;
    Def.CalcProc = CalcSSEA;
    Def.EntryProc = [](int, int, TPITFormulCalc*) {};
    Def.CalcClass = FormulCalcClassOf<TPolaFormulSSEA_1A>();
    Def.ChoiceTable = [](TPITFormulCalc* Calc, int FieldNo) {
        if (!isZoneField(FieldNo))
            return false;
        Calc->SetChoiceTable(zoneList());
        return true;
    };
}
