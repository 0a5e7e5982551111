/*
 * Checks one field of the SSE-R/A at a time and describes the form to the engine through a module
 * definition. CalcSERA first runs the rules shared with the SSE/A, which take over NIP, name and
 * number, then adds its own row and cost-kind checks. Those shared rules read the parent alias and
 * the number from the calculation object, so ScanSseAttachmentSet has to fill them beforehand. The
 * form's own rules write no values, only messages.
 */
#include "returns/SERA_2.h"

#include "formengine/UTabWyboru.h"
#include "returns/UAttachmentModule.h"

using namespace Qt::StringLiterals;

namespace {

// Field 3 is the name line and field 2 the number with the count. The count is read from field 89
// of the SSE-R, which CalcSSER fills.
const TSseAttachmentKind kSera{u"SERA"_s, 3, 2, 89};

constexpr int kFirstRow = 4;
constexpr int kLastField = 163;
constexpr int kFirstCostKind = 38;

// Rows start at 4, 9, 14 and so on up to 159, whose fifth position is 163.
bool isRowStart(int F)
{
    return F >= kFirstRow && F <= kLastField && (F - kFirstRow) % 5 == 0;
}

// The cost kind closes a row: 38 is the last position of the row begun at 34. Rows before that one
// have no such position.
bool isCostKind(int F)
{
    return F >= kFirstCostKind && F <= kLastField && (F - kFirstCostKind) % 5 == 0;
}

const QList<TTabWyboruItem>& costKinds()
{
    static const QList<TTabWyboruItem> list{
        {QString(), u"Rodzaj kosztu"_s, TabWyboruKindTitle},
        {u"1"_s, u"Zakup albo wytworzenie we własnym zakresie środków trwałych lub ich spłata określona w umowie "
                 u"leasingu lub \u02D9innej umowie o podobnym charakterze ..."_s},
        {u"2"_s, u"Rozbudowa lub modernizacja istniejących środków trwałych, zaliczonych do wartości początkowej "
                 u"tych \u02D9środków trwałych zgodnie z przepisami o podatku dochodowym"_s},
        {u"3"_s, u"Wytworzenie lub zakup wartości niematerialnych i prawnych związanych z uzyskaniem patentów, "
                 u"licencji \u02D9operacyjnych bądź opatentowanych licencji typu know-how"_s},
        {u"4"_s, u"Wkłady niepieniężne wniesione do przedsiębiorstwa przed dniem 01.05.2004 r., spełniające "
                 u"kryteria kosztów \u02D9kwalifikujących się do objęcia pomocą, zgodnie z odrębnymi przepisami"_s},
    };
    return list;
}

QString caption(TPITFormulCalc* Calc)
{
    return u"SSE-R/A - "_s + FieldText(Calc, 3) + u", załącznik nr "_s + FieldText(Calc, 2);
}

void finalChecks(TPITFormulCalc* C, int F)
{
    if (F >= 1 && F <= 3 && FieldText(C, F).isEmpty())
        C->AddMessage(0, u"Nie wypełniona poz. "_s + SseFieldLabel(C, F) + u"."_s);
    if (!isRowStart(F))
        return;
    // The whole row is judged when its first field comes up. An untouched row joins to an empty
    // text and is accepted.
    QString row;
    C->ConcatTexts({F, F + 1, F + 2, F + 3, F + 4}, row);
    if (row.isEmpty())
        return;
    for (int n = F; n < F + 5; ++n) {
        if (!FieldText(C, n).isEmpty())
            continue;
        C->AddMessage(0, u"Nie wypełniono poz. "_s + SseFieldLabel(C, n) + u"."_s);
        // The check runs on the row's first field, so the message is moved to the position it
        // names.
        C->MoveLastMessage(n);
    }
}

}   // namespace

void CalcSERA(int FieldNo, int, TPITFormulCalc* Calc)
{
    auto* C = dynamic_cast<TPolaFormulSseAttachment*>(Calc);
    if (!C)
        return;
    const int F = FieldNo & 0xFFFF;
    if (F == 0)
        return;
    SseAttachmentCommonRules(C, F, kSera);
    if (C->FinalCheck())
        finalChecks(C, F);
    if (isCostKind(F)) {
        const QString kind = FieldText(C, F);
        // The comparison looks at the first character: "3" passes, "5" or a letter is reported.
        if (!kind.isEmpty() && (kind[0] < u'1' || kind[0] > u'4'))
            C->AddMessage(0, u"W poz. "_s + SseFieldLabel(C, F) + u" wpisano nieodpowiednią liczbę "_s
                                 + u"wg klasyfikacji ujętej w części C.2 formularza SSE-R."_s);
    }
}

void InstallSERA_2Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"SERA_2"_s;
    Def.SecondName = u"Sera_2"_s;
    Def.ShortName = u"SERA"_s;
    Def.ShortTitle = u"SSE-R/A(2)"_s;
    Def.OfficialName = u"Rozliczenie zdyskontowanej wartości udzielonej pomocy publicznej i kosztów "
                       u"kwalifikujących się do objęcia tą pomocą"_s;
    Def.DisplayName = u"SSE-R/A"_s;
    Def.FormInteger = 20;
    Def.KindInteger = 2;
    Def.FlagA = false;
    Def.Caption = caption;
    Def.SetScan = [](TPITFormulCalc* Calc) { ScanSseAttachmentSet(Calc, u"SERA"_s); };
    Def.ScanAlways = true;
    Def.CalcProc = CalcSERA;
    Def.EntryProc = [](int, int, TPITFormulCalc*) {};
    Def.CalcClass = FormulCalcClassOf<TPolaFormulSERA_2>();
    Def.ChoiceTable = [](TPITFormulCalc* Calc, int FieldNo) {
        // False leaves the choice table unset for fields outside the cost-kind column.
        if (!isCostKind(FieldNo))
            return false;
        Calc->SetChoiceTable(costKinds());
        return true;
    };
}
