/*
 * Relays questions from the engine to a form module's callable hooks and turns the module's tables
 * into document state. Answers travel as variants whose accessors fall back to an empty value when
 * another kind is held. A field procedure is found in two steps, first its name through the
 * descriptor and then the name in the module's map, and it can ask back through HostQuery, which
 * forwards to the handler it was given. Binding asks for sub-fields before the orders, because the
 * order functions here work from the fields the document holds at that moment.
 */
#include "formengine/UFormulModule.h"

#include <QList>
#include <QSet>

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "foundation/TStringList.h"
#include "foundation/UQORUtils.h"

namespace {

// A symbol that is not a number asks with 0.
int FieldNumberOf(const QString& Symbol)
{
    return TryStrToInt(Symbol).value_or(0);
}

// The field numbered N: the one without a sub-symbol first, so that a switch
// group rather than one of its switches stands for its number.
TFormulField* FieldOfNumber(const TFormulData* Data, int N)
{
    return Data->Fields().FindNumbered(N);
}

}   // namespace

// --- TDescriptorAnswer ------------------------------------------------------------------

QString TDescriptorAnswer::AsText() const
{
    // get_if gives a null pointer when another alternative is held, so a nil or a number falls
    // through to the null text; std::get would throw here.
    const QString* S = std::get_if<QString>(&m_Value);
    return S ? *S : QString();
}

std::int64_t TDescriptorAnswer::AsNumber() const
{
    const std::int64_t* N = std::get_if<std::int64_t>(&m_Value);
    return N ? *N : 0;
}

QString DescriptorText(const TFormulDescriptorProc& Descriptor, std::uint8_t Code, TPITFormulCalc* Calc, int Arg)
{
    return Descriptor ? Descriptor(Code, Calc, Arg).AsText() : QString();
}

// --- Host query ----------------------------------------------------------------------------

THostAnswer THostAnswer::Window(QObject* W)
{
    THostAnswer A;
    // A null window must leave the variant at monostate. Storing the null pointer would select the
    // window alternative, and IsNil would then be false for an answer with nothing in it.
    if (W)
        A.m_Value = W;
    return A;
}

THostAnswer THostAnswer::Calc(TPITFormulCalc* C)
{
    THostAnswer A;
    if (C)
        A.m_Value = C;
    return A;
}

bool THostAnswer::IsNil() const
{
    return std::holds_alternative<std::monostate>(m_Value);
}

QObject* THostAnswer::AsWindow() const
{
    QObject* const* W = std::get_if<QObject*>(&m_Value);
    return W ? *W : nullptr;
}

TPITFormulCalc* THostAnswer::AsCalc() const
{
    TPITFormulCalc* const* C = std::get_if<TPITFormulCalc*>(&m_Value);
    return C ? *C : nullptr;
}

THostAnswer HostQuery(void* /*Reserved*/, const QString& QueryText, const THostQueryHandler& Handler)
{
    // Starts as nil and goes to the handler by reference, so a handler that does not know the
    // query can simply leave it alone.
    THostAnswer Answer;
    if (Handler)
        Handler(0, QueryText, Answer);
    return Answer;
}

THostAnswer AnswerHostQuery(TPITFormulCalc* Calc, const QString& QueryText, const std::function<QObject*()>& FindWindow)
{
    if (QueryText.isNull())
        return {};
    const QString Query = QueryText.toUpper();
    // FindWindow runs only for these two queries; a null result from it becomes nil in
    // THostAnswer::Window.
    if (Query == u"WH" || Query == u"GFWH")
        return THostAnswer::Window(FindWindow ? FindWindow() : nullptr);
    if (Query == u"GPF")
        return THostAnswer::Calc(Calc);
    return {};
}

// --- Field procedures ------------------------------------------------------------------------

TFormulFieldProc FindFieldProc(const TRPITUnitManager* Module, const QString& Name)
{
    if (!Module || Name.isNull())
        return {};
    const auto It = Module->FieldProcs.find(Name);
    return It == Module->FieldProcs.end() ? TFormulFieldProc() : It->second;
}

TFormulFieldProc GetModuleFieldProc(const TRPITUnitManager* Module, TPITFormulCalc* Calc, const QString& Symbol)
{
    if (!Module || !Module->DescriptorProc)
        return {};
    const TDescriptorAnswer Name =
        Module->DescriptorProc(FormulDescriptor::dcFieldProcName, Calc, FieldNumberOf(Symbol));
    // A number answer gets past this test, but AsText turns it into a null text, which
    // FindFieldProc refuses, so the result is still empty.
    if (Name.IsNil())
        return {};
    return FindFieldProc(Module, Name.AsText());
}

bool RunModuleFieldProc(const TFormulFieldProc& Proc, const QString& Symbol, const THostQueryHandler& Handler)
{
    if (!Proc)
        return false;
    // True tells the caller that the field has a procedure, not that it ran: a symbol that
    // converts to 0 skips the call and still returns true.
    const int N = FieldNumberOf(Symbol);
    if (N != 0)
        Proc(&HostQuery, nullptr, N, Handler, 0);
    return true;
}

// --- Binding and tables -----------------------------------------------------------------------

void AskBindingDescriptors(const TRPITUnitManager* Module, TPITFormulCalc* Calc,
                           const std::function<void()>& StartCalcOrder)
{
    if (!Module || !Module->DescriptorProc)
        return;
    const TFormulDescriptorProc& Descriptor = Module->DescriptorProc;
    // Comes first so that the linked copies exist when the orders are worked out.
    // ExistingFieldNumbers drops a number whose field is not there yet, and ApplyTabOrder can
    // expand only copies already made.
    Descriptor(FormulDescriptor::dcSubFields, Calc, 0);
    if (StartCalcOrder)
        StartCalcOrder();
    Descriptor(FormulDescriptor::dcCalcOrder, Calc, 0);
    Descriptor(FormulDescriptor::dcTabOrder, Calc, 0);
}

void ApplySubFieldTable(TFormulData* Data, std::span<const TRTabPodpol> Table)
{
    ApplyLinkedCopyTable(Data, Table);
}

std::vector<std::uint16_t> ExistingFieldNumbers(const TFormulData* Data, std::span<const TFieldRange> Ranges)
{
    std::vector<std::uint16_t> Numbers;
    if (!Data)
        return Numbers;
    for (const TFieldRange& R : Ranges) {
        // A range 5 to 3 is walked as 5, 4, 3. The end is tested after the visit, so a range with
        // First equal to Last still yields its one number, and the int counter cannot wrap at 0 or
        // 65535. Overlapping ranges give a number more than once.
        const int Step = R.First <= R.Last ? 1 : -1;
        for (int N = R.First;; N += Step) {
            if (FieldOfNumber(Data, N))
                Numbers.push_back(std::uint16_t(N));
            if (N == R.Last)
                break;
        }
    }
    return Numbers;
}

namespace {
// A text as a list that ignores case compares it; symbols are mostly digits,
// which are their own key.
QString listedKey(const QString& Text)
{
    // Only these characters send the text through folding; "42A" is returned as it stands. That
    // relies on CaseFoldedKey folding to upper case, since the key of "42a" has to equal it.
    for (const QChar c : Text)
        if (c.unicode() >= 0x80 || (c.unicode() >= u'a' && c.unicode() <= u'z'))
            return CaseFoldedKey(Text);
    return Text;
}
}   // namespace

void ApplyTabOrder(TFormulData* Data, std::span<const std::uint16_t> FieldNos, bool ExpandLinkedFields)
{
    if (!Data)
        return;
    // Documents of one form standing alike get the same order from the same numbers.
    if (const TTabsQueue* Kept = StageTabsQueue(Data, FieldNos, ExpandLinkedFields)) {
        Data->SetTabsQueue(*Kept);
        return;
    }
    struct TEntry {
        QString Key;
        TFormulField* Field = nullptr;
    };
    // Every calculation pass asks again: the keys are the fields' own texts where
    // they can be, and nothing is sorted.
    QList<TEntry> L;
    L.reserve(qsizetype(FieldNos.size()));
    for (const std::uint16_t N : FieldNos) {
        const QString Number = QString::number(N);
        TFormulField* Field = FieldOfNumber(Data, N);
        if (Field && Field->SwitchCount() > 0) {
            // The group itself gets no entry. The joined key, such as "7/1" for switch 1 of group
            // 7, serves the lookup in Listed; the queue later takes the two parts separately.
            for (int I = 0; I < Field->SwitchCount(); ++I) {
                TFormulField* Switch = Field->GetSwitch(I);
                L.append({Switch->Symbol() + u'/' + Switch->SubSymbol(), Switch});
            }
        } else {
            // A number without a field keeps its place with a null Field: expansion passes over it
            // and it reaches the queue as plain text.
            L.append({Field && Field->Symbol() == Number ? Field->Symbol() : Number, Field});
        }
    }

    if (ExpandLinkedFields) {
        // Holds the keys as they were before expansion and is not extended below, so a field
        // listed twice gets its copies before both places.
        QSet<QString> Listed;
        Listed.reserve(L.size());
        for (const TEntry& E : L)
            Listed.insert(listedKey(E.Key));
        // Walked from the end because each insertion shifts what follows: only entries already
        // handled move, and the inserted copies are not expanded in turn.
        for (qsizetype I = L.size() - 1; I >= 0; --I) {
            TFormulField* Field = L[I].Field;
            if (!Field)
                continue;
            // Every copy goes in at the same index, so counting down keeps their order: field 42
            // with copies 442 and 443 ends as 442, 443, 42.
            for (int K = Field->LinkedFieldCount() - 1; K >= 0; --K) {
                TFormulField* Copy = Field->GetLinkedField(K);
                if (Copy && !Listed.contains(listedKey(Copy->Symbol())))
                    L.insert(I, {Copy->Symbol(), Copy});
            }
        }
    }

    TTabsQueue Queue;
    Queue.reserve(L.size());
    for (const TEntry& E : L) {
        if (E.Field && E.Field->Kind() == fkSwitch)
            Queue.append({E.Field->Symbol(), E.Field->SubSymbol()});
        else
            Queue.append({E.Key, QString()});
    }
    Data->SetTabsQueue(SharedTabsQueue(Data, Queue));
    // Gets no queue, only Data, so it follows SetTabsQueue. The inputs must match those given to
    // StageTabsQueue above; anything else that comes to influence the order has to be added to
    // both calls.
    KeepStageTabsQueue(Data, FieldNos, ExpandLinkedFields);
}

bool FillSelectListFromTable(const TTabWyboruDyn& Table, TSelectList& List)
{
    if (Table.empty())
        return false;
    // An entry whose Code is empty but not null is still added, as "Description=". The result is
    // true for a table with entries even if none of them reached the list.
    for (const TTabWyboruItem& Item : Table) {
        if (Item.Kind == TabWyboruKindTitle)
            List.SetTitle(Item.Description);
        else if (!Item.Code.isNull())
            List.Items.Add(Item.Description + u'=' + Item.Code);
    }
    return true;
}
