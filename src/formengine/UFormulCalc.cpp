/*
 * Runs a form module's calculation over one document and the documents related to it, and passes
 * linked values and messages between them. Calculate sets the state of a run and starts
 * calculation and entry passes; a pass goes through the document's own queue with RecalcAll, then
 * walks the related documents and calls Calculate on their objects. CalcField hands each field to
 * the module, which may read other fields and so re-enter CalcField. The manager holds the flags
 * shared by all objects: calculating, check mode, walks under way and passes done. Module code can
 * remove the document or the manager, so both pointers are tested again after it.
 */
#include "formengine/UFormulCalc.h"

#include <QSet>

#include <exception>

#include "formengine/UCalcQueue.h"
#include "formengine/UErrList.h"
#include "formengine/UErrorList.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormUtils.h"
#include "formengine/UPITUnitManager.h"
#include "formengine/UTypedSign.h"
#include "foundation/UQORFields.h"
#include "platform/AmountOverflow.h"

namespace {

// Runs the end steps of a calculation also when a module throws.
template <class F>
class TAtExit {
public:
    explicit TAtExit(F f) : m_f(std::move(f)) {}
    // A handler may throw on the ordinary way out; while unwinding it must not.
    ~TAtExit() noexcept(false)
    {
        // Comparing with the count taken at construction, rather than with zero, tells whether
        // this very scope is being unwound. An object built inside a destructor during another
        // exception, with count 1 then and 1 now, still counts as leaving normally.
        if (std::uncaught_exceptions() == m_uncaught) {
            m_f();
            return;
        }
        try {
            m_f();
        } catch (...) {
        }
    }
    // A copy would run the end steps a second time.
    TAtExit(const TAtExit&) = delete;
    TAtExit& operator=(const TAtExit&) = delete;

private:
    F m_f;
    int m_uncaught = std::uncaught_exceptions();
};

// A module that keeps changing its own results would never settle.
constexpr int MaxCalcPasses = 50;

// Left on the document when the bound ends the passes, so the results are not taken as final.
QString UnsettledText()
{
    return QStringLiteral("Obliczenia formularza nie ustaliły się po %1 przeliczeniach - wyniki mogą być "
                          "nieprawidłowe. Sprawdź dane formularza.")
        .arg(MaxCalcPasses);
}

// The part of a field's value record a calculation compares before and after,
// kept apart so that a calculated field does not copy its texts. The value itself
// is the field's snapshot, taken when its calculation starts.
struct TValueBlock {
    Currency Amount;
    long double Number = 0;
    TSwitchSet SetValue;
    double DateValue = 0;
    int IntValue = 0;
    // An unfilled block says unknown, not off.
    std::uint8_t SwitchState = ssUnknown;
    QVariant Value;

    void take(const TRFF& R)
    {
        Value = R.Value;
        Amount = R.Amount;
        Number = R.Number;
        SetValue = R.SetValue;
        DateValue = R.DateValue;
        IntValue = R.IntValue;
        SwitchState = R.SwitchState;
    }
    bool sameAs(const TFormulField& Field) const
    {
        const TRFF& R = Field.RFF();
        // The plain numbers come first and the variant last, so a changed amount is found without
        // comparing variants. The comparison is exact: any difference, however small, counts as a
        // change.
        return Amount == R.Amount && Number == R.Number && IntValue == R.IntValue && DateValue == R.DateValue
            && SetValue == R.SetValue && SwitchState == R.SwitchState && Value == R.Value;
    }
};

// The number format a field's calculation sets and gives back.
struct TFormatBlock {
    long double RoundStep = 0;
    int Decimals = 0;
    bool Truncate = false;
    // CalcField sets only the first three members for a field. The separators and ResultWritten
    // are saved as well, so whatever happens to them while an inner field is calculated does not
    // reach the outer one.
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    bool ResultWritten = false;

    void take(const TRObject& F)
    {
        RoundStep = F.RoundStep;
        Decimals = F.Decimals;
        Truncate = F.Truncate;
        DecimalSeparator = F.DecimalSeparator;
        ThousandSeparator = F.ThousandSeparator;
        ResultWritten = F.ResultWritten;
    }
    void giveBack(TRObject& F) const
    {
        F.RoundStep = RoundStep;
        F.Decimals = Decimals;
        F.Truncate = Truncate;
        F.DecimalSeparator = DecimalSeparator;
        F.ThousandSeparator = ThousandSeparator;
        F.ResultWritten = ResultWritten;
    }
};

TRPITUnitManager* FindModule(const QString& FormSymbol)
{
    TPITUnitManager* registry = PITUnitManager();
    // Null without a registry; callers take a null module as a form that has no procedures of its
    // own.
    return registry ? registry->FindUnit(FormSymbol) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TCustomFormulCalc: binding

TCustomFormulCalc::TCustomFormulCalc(QObject* Owner)
    : QObject(Owner), m_DataLink(std::make_unique<TDataLink>()), m_CalcQueue(std::make_unique<TCalcQueue>()),
      m_FieldLinks(std::make_shared<const TFieldLinkList>())
{
}

TCustomFormulCalc::~TCustomFormulCalc()
{
    // Done while the manager pointer is still valid and the object is still whole, since the
    // manager works with this object during the call.
    UnregisterFromManager();
    QObject::disconnect(m_ManagerGone);
    QObject::disconnect(m_DataGone);
    // The document holds a bare pointer to the data link, so it must let go before the unique_ptr
    // frees it. If the document went first, Notification has already set the pointer to null.
    if (m_FormulData)
        m_FormulData->RemoveDataLink(m_DataLink.get());
}

QString TCustomFormulCalc::AliasSymbol() const
{
    // While a document is bound its alias alone counts, even an empty one; m_Alias answers only
    // without a document.
    return m_FormulData ? m_FormulData->GetAlias() : m_Alias;
}

void TCustomFormulCalc::SetAliasSymbol(const QString& Value)
{
    if (Value == m_Alias)
        return;
    m_Alias = Value;
    if (m_CalcManager)
        m_CalcManager->RekeyCalc(this);
}

void TCustomFormulCalc::SetFormulData(TFormulData* Value)
{
    if (Value == m_FormulData)
        return;
    // Registered before without document: the manager files it anew with one.
    UnregisterFromManager();
    if (m_FormulData) {
        m_FormulData->RemoveDataLink(m_DataLink.get());
        // The queue points at fields of the old document. An empty queue also lets PrepareOrders
        // or the module make a new order.
        m_CalcQueue->Clear();
        QObject::disconnect(m_DataGone);
    }
    m_FormulData = Value;
    if (!Value)
        return;
    m_DataGone = QObject::connect(Value, &QObject::destroyed, this, [this] { Notification(nullptr); });
    const QString alias = AliasSymbol();
    if (!alias.isEmpty())
        Value->SetAlias(alias);
    Value->AddDataLink(m_DataLink.get());
    RegisterWithManager();
}

void TCustomFormulCalc::SetCalcManager(TFormulCalcManager* Value)
{
    if (Value == m_CalcManager)
        return;
    // Must come before the pointer changes, or the old manager would keep an entry for an object
    // that no longer reports to it.
    UnregisterFromManager();
    QObject::disconnect(m_ManagerGone);
    m_CalcManager = Value;
    if (!Value)
        return;
    m_ManagerGone = QObject::connect(Value, &QObject::destroyed, this, [this] { m_CalcManager = nullptr; });
    if (m_FormulData) {
        const QString alias = AliasSymbol();
        if (!alias.isEmpty())
            m_FormulData->SetAlias(alias);
    }
    RegisterWithManager();
}

// Only the document's removal reaches here: its fields are gone with it.
void TCustomFormulCalc::Notification(QObject*)
{
    m_CalcQueue->Clear();
    m_FormulData = nullptr;
    // These point into the document's fields, so they would dangle. The data link is not removed
    // here, because the document that held it is the one going away.
    m_CurrentField = m_MessageField = m_ChangedField = nullptr;
}

void TCustomFormulCalc::RegisterWithManager()
{
    if (m_CalcManager)
        m_CalcManager->RegisterCalc(this);
}

void TCustomFormulCalc::UnregisterFromManager()
{
    if (m_CalcManager)
        m_CalcManager->UnregisterCalc(this);
}

// ---------------------------------------------------------------------------
// Flags shared through the manager

bool TCustomFormulCalc::IsCalculating()
{
    // The manager's flag wins and refreshes the local copy, which remains the answer once the
    // manager is gone.
    if (m_CalcManager)
        m_Calculating = m_CalcManager->Calculating();
    return m_Calculating;
}

void TCustomFormulCalc::SetCalculating(bool Value)
{
    m_Calculating = Value;
    if (m_CalcManager)
        m_CalcManager->SetCalculating(Value);
}

bool TCustomFormulCalc::IsCheckMode() const
{
    return m_CalcManager && m_CalcManager->CheckMode();
}

// ---------------------------------------------------------------------------
// One recalculation

void TCustomFormulCalc::Calculate(TCalcSender Sender, bool CheckMode, bool FinalCheck, bool Full, bool EntryOnly)
{
    // A call that comes back to an object already calculating, from its module or through a
    // related document, ends here. Without this the relations, which may form a ring, would
    // recurse without end.
    if (m_InCalculate || !m_FormulData || !m_CalcManager)
        return;
    TFormulCalcManager& manager = *m_CalcManager;
    const bool savedCheck = IsCheckMode();
    // Related objects run their own Calculate inside this one and share the manager's flags, so
    // each call must leave them as it found them.
    const bool savedCalculating = manager.Calculating();
    // A check writes nothing; re-reading a field to show its format errors is no change.
    const bool keepUnchanged = CheckMode && !m_FormulData->Changed();
    manager.SetCalculating(true);
    m_InCalculate = true;
    TAtExit atExit([&] {
        if (keepUnchanged && m_FormulData)
            m_FormulData->SetChanged(false);
        // The manager may be gone when a module closed the window.
        if (m_CalcManager) {
            m_CalcManager->SetCheckMode(savedCheck);
            m_CalcManager->SetCalculating(savedCalculating);
        }
        m_EntryMode = false;
        m_ChangedField = nullptr;
        m_Sender = TCalcSender();
        // Cleared before the handler is called, so the handler can start a new calculation of this
        // object.
        m_InCalculate = false;
        if (m_OnAfterCalc)
            m_OnAfterCalc(this);
    });

    m_Sender = Sender;
    m_ChangedField = Sender.Field;
    m_FinalCheck = FinalCheck;
    m_Full = Full;
    m_Unsettled = false;
    // A full run makes up to four passes: calculate, entry, then both again as checks. With
    // CheckMode set just the two checking passes run, so nothing is computed anew. Related objects
    // are called with Full false and make a single pass of the kind their caller is walking.
    if (Full) {
        m_FormulData->ResetCheckState(true, false, CalcErrorSource, false);
        if (!CheckMode) {
            CalculationPass(false);
            EntryPass(false);
        }
        CalculationPass(true);
        EntryPass(true);
        // After the checking pass, which clears the calculation's messages.
        if (m_Unsettled && m_FormulData)
            m_FormulData->Errors().Add(UnsettledText(), 9, CalcErrorSource);
    } else if (EntryOnly) {
        EntryPass(CheckMode);
    } else {
        CalculationPass(CheckMode);
    }
}

void TCustomFormulCalc::WalkRelated(const std::function<void(TCustomFormulCalc*)>& Visit)
{
    if (!m_FormulData || !m_CalcManager)
        return;
    // The starting document counts as entered from the outset. As no document is entered twice,
    // rings of relations end and a document reached by two ways is visited once.
    QSet<TFormulData*> entered{m_FormulData};
    TFormulCalcManager& manager = *m_CalcManager;
    // Depth first on a stack of our own: a set may chain thousands of documents.
    struct Frame {
        TFormulData* Doc;
        int Next;   // the next relation to enter: mains, then subs, then linked
    };
    std::vector<Frame> stack{{m_FormulData, 0}};
    while (!stack.empty()) {
        TFormulData* doc = stack.back().Doc;
        const int mains = doc->MainDataCount();
        const int subs = doc->SubDataCount();
        TFormulData* related = nullptr;
        while (!related && stack.back().Next < mains + subs + doc->LinkedDataCount()) {
            // One running index covers the three relations. With 2 mains and 3 subs, 0 and 1 are
            // mains, 4 is sub 2, and 5 is the first linked document. It is advanced before the
            // push below, so the frame goes on with the next relation when the walk comes back to
            // it.
            const int i = stack.back().Next++;
            TFormulData* d = i < mains          ? doc->GetMainData(i)
                             : i < mains + subs ? doc->GetSubData(i - mains)
                                                : doc->GetLinkedData(i - mains - subs);
            if (d && !entered.contains(d)) {
                entered.insert(d);
                related = d;
            }
        }
        if (related) {
            stack.push_back({related, 0});
            continue;
        }
        stack.pop_back();
        // Visited on leaving, so the documents entered from this one have had their turn before
        // it. The starting document is left out; callers deal with their own object themselves.
        if (doc != m_FormulData)
            if (TCustomFormulCalc* calc = manager.CalcOfData(doc))
                Visit(calc);
    }
}

// The first object of a pass walks the related documents; the ones it calculates
// on the way do not walk again.
void TCustomFormulCalc::WalkPass(TCalcPass Kind, const std::function<void(TCustomFormulCalc*)>& Visit)
{
    // The flag is kept for each kind of pass apart, so a checking walk is not held back by a
    // calculating one.
    if (m_CalcManager->IsWalking(Kind))
        return;
    m_CalcManager->SetWalking(Kind, true);
    // The manager may be gone when a module closed the window.
    TAtExit end([&] {
        if (m_CalcManager)
            m_CalcManager->SetWalking(Kind, false);
    });
    WalkRelated(Visit);
}

void TCustomFormulCalc::CalculationPass(bool Check)
{
    m_CalcManager->SetCheckMode(Check);
    m_EntryMode = false;
    const TCalcPass kind = CalcPassOf(false, Check);
    int passes = 0;
    do {
        // CalcField raises this when a field's value ends up different from what it was at the
        // start of its calculation.
        m_RepeatRequested = false;
        if (m_Full)
            m_FormulData->ResetCheckState(true, true, CalcErrorSource, true);
        // The object that walks the pass prepares itself and every related object now (a full
        // pass all of them anew), so each is read with its links from the first field on; the
        // objects it calculates on the way do not walk again.
        if (m_Full || !m_CalcManager->IsWalking(kind)) {
            const auto prepare = [this](TCustomFormulCalc* Calc) {
                if (m_Full)
                    Calc->m_Prepared = false;
                if (Calc->m_Prepared)
                    return;
                // Prepare leaves the calculating flag set for a RecalcAll to put back.
                const bool calculating = Calc->IsCalculating();
                Calc->Prepare(false);
                Calc->SetCalculating(calculating);
            };
            prepare(this);
            // Visits the related documents outside WalkPass, so the walking flag and the marks of
            // passes done are untouched by the preparation.
            WalkRelated(prepare);
        }
        // The own fields come first, then the related documents, so these can read results already
        // computed here.
        RecalcAll(false);
        WalkPass(kind, [&](TCustomFormulCalc* Calc) {
            if (!m_CalcManager || m_CalcManager->IsPassDone(kind, Calc))
                return;
            // Marked before the calculation starts, so an object reached again while it runs is
            // not calculated twice in the pass.
            m_CalcManager->SetPassDone(kind, Calc);
            Calc->Calculate(m_Sender, Check, m_FinalCheck, false, false);
            // One changed document is enough to repeat the whole round, since its results may feed
            // any of the others.
            m_RepeatRequested = m_RepeatRequested || Calc->m_RepeatRequested;
        });
    } while (m_Full && !Check && m_RepeatRequested && ++passes < MaxCalcPasses && m_CalcManager);
    if (m_Full && !Check && m_RepeatRequested && passes >= MaxCalcPasses)
        m_Unsettled = true;
}

void TCustomFormulCalc::EntryPass(bool Check)
{
    m_CalcManager->SetCheckMode(Check);
    // Makes CalcField call the module's EntryProc instead of CalcProc and keep a separate done
    // flag.
    m_EntryMode = true;
    RecalcAll(false);
    const TCalcPass kind = CalcPassOf(true, Check);
    WalkPass(kind, [&](TCustomFormulCalc* Calc) {
        if (!m_CalcManager || m_CalcManager->IsPassDone(kind, Calc))
            return;
        Calc->Calculate(m_Sender, Check, m_FinalCheck, false, true);
        if (m_CalcManager)
            m_CalcManager->SetPassDone(kind, Calc);
    });
}

bool TCustomFormulCalc::PrepareOrders(bool ResetErrors)
{
    if (m_Prepared || !m_FormulData)
        return false;
    // Kept for the exit step of RecalcAll, which puts the flag back once the fields have been gone
    // through.
    m_SavedCalculating = IsCalculating();
    SetCalculating(true);
    // Built only when empty, so an order that a module has already set is left alone.
    if (m_CalcQueue->Count() == 0)
        BuildDefaultCalcQueue(*m_CalcQueue, m_FormulData->Fields());
    if (m_FormulData->TabsQueueCount() == 0)
        m_FormulData->SetTabsQueue(BuildDefaultTabsQueue(m_FormulData->Fields()));
    if (ResetErrors)
        m_FormulData->ResetCheckState(false, false, CalcErrorSource, false);
    // False means already prepared or no document; Prepare then stops before its own steps.
    return true;
}

void TCustomFormulCalc::Prepare(bool ResetErrors)
{
    if (!PrepareOrders(ResetErrors))
        return;
    SetupFieldLinks();
    m_Prepared = true;
}

void TCustomFormulCalc::RecalcAll(bool ResetErrors)
{
    if (!m_FormulData)
        return;
    TAtExit atExit([&] { SetCalculating(m_SavedCalculating); });
    if (!m_Prepared)
        Prepare(ResetErrors);
    // The first entry of the default order is a placeholder.
    for (int i = 1; i < m_CalcQueue->Count() && m_FormulData; ++i)
        CalcField(m_CalcQueue->Field(i), false);
    // Change flags last for one run through the queue and are dropped after the last field.
    if (m_FormulData)
        m_FormulData->Fields().ResetChangeFlags();
}

// The base has no module to ask; TPITFormulCalc supplies the real calculation.
void TCustomFormulCalc::CalcField(TFormulField*, bool) {}

// ---------------------------------------------------------------------------
// Fields, links, other documents

// A bare number means the field without sub-symbol (a switch group rather than
// its first switch) when there is one.
TFormulField* TCustomFormulCalc::FindField(const QString& Symbol, const QString& SubSymbol) const
{
    if (!m_FormulData)
        return nullptr;
    if (SubSymbol.isEmpty())
        if (TFormulField* bare = m_FormulData->Fields().FindField(Symbol, QString(), false, false, true))
            return bare;
    return m_FormulData->FindField(Symbol, SubSymbol);
}

TCustomFormulCalc* TCustomFormulCalc::GetCalcOf(const QString& Alias)
{
    return FindCalcByAlias(Alias);
}

void TCustomFormulCalc::GetEditedFieldSymbol(QString& Symbol) const
{
    // Calculate clears m_ChangedField at its end, after which the answer is an empty text.
    Symbol = m_ChangedField ? m_ChangedField->Symbol() : QString();
}

void TCustomFormulCalc::GetEditedFieldSymbolOf(const QString& Alias, QString& Symbol)
{
    Symbol.clear();
    if (TCustomFormulCalc* calc = FindCalcByAlias(Alias))
        calc->GetEditedFieldSymbol(Symbol);
}

// A document's calculation object asks itself, its sub-documents, then each main document's
// object (which asks the same of its own), then each linked one's. Each object's own
// search is run on a stack of our own, as a set may chain thousands of main documents;
// an object already searching answers nothing, and each answer is kept for the cycle.
TCustomFormulCalc* TCustomFormulCalc::FindCalcByAlias(const QString& Alias)
{
    // One level of the search. Found is a document whose object is still to be looked up, Result
    // an object already known; either one ends the level.
    struct Search {
        TCustomFormulCalc* Calc;
        bool Linked = false;              // through main documents first, then linked ones
        int Next = 0;
        TFormulData* Asked = nullptr;     // the document whose object's answer is awaited
        TFormulData* Found = nullptr;
        TCustomFormulCalc* Result = nullptr;
    };
    // Texts of other lengths never match without regard to case: told apart before the slow compare.
    const auto isAlias = [&](TFormulData* Doc) {
        if (!Doc)
            return false;
        const QString alias = Doc->GetAlias();
        return alias.size() == Alias.size() && alias.compare(Alias, Qt::CaseInsensitive) == 0;
    };
    // A document related to none answers for itself alone, as the search below would.
    if (TFormulData* data = m_FormulData; data && m_CalcManager && !m_InAliasSearch && data->MainDataCount() == 0
        && data->SubDataCount() == 0 && data->LinkedDataCount() == 0)
        return isAlias(data) ? m_CalcManager->CalcOfData(data) : nullptr;
    std::vector<Search> stack;
    TAtExit atExit([&] {
        // Needed when something throws midway: the searches still open would otherwise stay marked
        // and their objects would never answer again. On the ordinary way out the stack is already
        // empty.
        for (const Search& s : stack)
            s.Calc->m_InAliasSearch = false;
    });
    // Opens Calc's search; false when it answers at once (Answer).
    const auto open = [&](TCustomFormulCalc* Calc, TCustomFormulCalc*& Answer) {
        Answer = nullptr;
        // This is what ends a ring of relations: an object met again during its own search answers
        // null, and the asker goes on.
        if (!Calc->m_CalcManager || Calc->m_InAliasSearch)
            return false;
        // A cached null is a true hit as well: it says the alias was looked for and not found.
        if (Calc->m_CalcManager->FindCachedAlias(Calc, Alias, Answer))
            return false;
        Search s{Calc};
        if (TFormulData* data = Calc->m_FormulData) {
            // The own document goes before its subs. Whichever matches is put in Found at once, so
            // the loop below asks no main or linked document.
            if (isAlias(data))
                s.Found = data;
            else if (data->SubDataCount() > 0)
                s.Found = data->FindSubDataByAlias(Alias, true);
        }
        stack.push_back(s);
        Calc->m_InAliasSearch = true;
        return true;
    };
    // What a document of the search's relation holds when its object had no answer.
    const auto deeper = [&](const Search& S, TFormulData* Doc) {
        return S.Linked ? Doc->FindLinkedDataByAlias(Alias) : Doc->FindSubDataByAlias(Alias, false);
    };

    TCustomFormulCalc* answer = nullptr;
    if (!open(this, answer))
        return answer;
    // Example: A has main B, B has linked C, and A asks for C's alias. A's search opens B's and
    // waits; B has no mains, turns to its linked documents and finds C. B's level is popped, C's
    // object becomes A's Result, and A's level returns it.
    while (!stack.empty()) {
        const size_t top = stack.size() - 1;
        // May be null for an object without document; its level then ends at once with no answer.
        TFormulData* data = stack[top].Calc->m_FormulData;
        bool waiting = false;
        while (data && !waiting && !stack[top].Found && !stack[top].Result) {
            Search& s = stack[top];
            const int count = s.Linked ? data->LinkedDataCount() : data->MainDataCount();
            if (s.Next >= count) {
                // With the mains used up the search turns to the linked documents, and with those
                // used up it ends empty.
                if (s.Linked)
                    break;
                s.Linked = true;
                s.Next = 0;
                continue;
            }
            TFormulData* doc = s.Linked ? data->GetLinkedData(s.Next) : data->GetMainData(s.Next);
            // Advanced before asking, so a level that gets no answer resumes with the next
            // document and not with the same one.
            ++s.Next;
            if (!doc)
                continue;
            if (isAlias(doc)) {
                s.Found = doc;
                break;
            }
            if (TCustomFormulCalc* calc = s.Calc->m_CalcManager->CalcOfData(doc)) {
                s.Asked = doc;
                // Opening pushes onto the vector and may move its elements, so s must not be used
                // after this call; the code below goes through stack[top].
                if (open(calc, answer)) {
                    waiting = true;
                    break;
                }
                stack[top].Result = answer;
            }
            if (!stack[top].Result)
                stack[top].Found = deeper(stack[top], doc);
        }
        if (waiting)
            continue;
        // Copied out, as the pop destroys the element. The mark is cleared at the same time, so
        // this object can be asked again by the searches still open.
        const Search done = stack.back();
        stack.pop_back();
        done.Calc->m_InAliasSearch = false;
        TFormulCalcManager& manager = *done.Calc->m_CalcManager;
        TCustomFormulCalc* result = done.Result;
        // Found may be null or carry another alias, and isAlias refuses both. A matching document
        // without a calculation object still gives null.
        if (!result && isAlias(done.Found))
            result = manager.CalcOfData(done.Found);
        // An alias found in exactly the asked spelling is cached, and so is a miss. If "abc" led
        // to a document named "ABC", the answer is returned but not cached, and the next call
        // searches again.
        if (!result || result->AliasSymbol() == Alias)
            manager.CacheAlias(done.Calc, Alias, result);
        if (stack.empty())
            return result;
        Search& asker = stack.back();
        asker.Result = result;
        // The object had no answer, so the document itself is searched one way deeper. If that
        // fails too, the asker's loop goes on with its next relation.
        if (!result)
            asker.Found = deeper(asker, asker.Asked);
    }
    return nullptr;
}

void TCustomFormulCalc::PushLinkedFieldOf(const QString& Alias, const QString& Symbol, const QString& SubSymbol)
{
    if (TCustomFormulCalc* calc = FindCalcByAlias(Alias))
        calc->PushLinkedField(Symbol, SubSymbol);
}

void TCustomFormulCalc::PushLinkedField(const QString& Symbol, const QString& SubSymbol)
{
    if (TFormulField* field = FindField(Symbol, SubSymbol))
        PushLinkedValues(field);
}

TFieldLinkList& TCustomFormulCalc::ownLinks()
{
    // Exactly one of m_MadeLinks and m_FieldLinks is set between calls: a private list that can be
    // changed, or a shared one that cannot. The first change after sharing makes a copy, so
    // holders of the shared list see no difference.
    if (!m_MadeLinks) {
        m_MadeLinks = CopyFieldLinks(*m_FieldLinks);
        m_FieldLinks.reset();
    }
    return *m_MadeLinks;
}

// What it gives is the member: a caller holds a copy across anything that may change the links.
const std::shared_ptr<const TFieldLinkList>& TCustomFormulCalc::links()
{
    if (m_MadeLinks) {
        std::shared_ptr<const TFieldLinkList> made(std::move(m_MadeLinks));
        // The manager's filing may hand back a list that others hold too, which is why it is const
        // from here on and later changes go through ownLinks. Without a manager the list is simply
        // frozen as it is.
        m_FieldLinks = m_CalcManager ? m_CalcManager->LinkFiling().File(std::move(made)) : std::move(made);
    }
    return m_FieldLinks;
}

void TCustomFormulCalc::SetupFieldLinks()
{
    // Links that the module added during its scan are kept; the automatic ones are built only when
    // there are none.
    if (links()->Count() == 0)
        BuildFieldLinks();
}

void TCustomFormulCalc::BuildFieldLinks()
{
    // The leading colons reach the free function, which the member of the same name hides.
    if (m_FormulData)
        ::BuildFieldLinks(ownLinks(), *m_FormulData);
}

void TCustomFormulCalc::AddFieldLink(const QString& FieldSymbol, const QString& Links)
{
    ownLinks().AddLinks(FieldSymbol, Links);
}

void TCustomFormulCalc::AddFieldLinksBySymbols(const QStringList& Symbols, const QString& Group)
{
    if (m_FormulData)
        ::AddFieldLinksBySymbols(ownLinks(), *m_FormulData, Symbols, Group);
}

void TCustomFormulCalc::ClearFieldLinks()
{
    if (m_MadeLinks) {
        m_MadeLinks->Clear();
        return;
    }
    // A fresh list, where ownLinks would first copy the shared one just to empty it.
    m_MadeLinks = std::make_unique<TFieldLinkList>();
    m_FieldLinks.reset();
}

QList<TLinkPeer> TCustomFormulCalc::LinkPeers(bool IncludeSelf)
{
    QList<TLinkPeer> peers;
    if (!m_FormulData || !m_CalcManager)
        return peers;
    const auto add = [&](TCustomFormulCalc* Calc) {
        if (!Calc->m_FormulData)
            return;
        TLinkPeer peer;
        peer.Data = Calc->m_FormulData;
        peer.Links = Calc->links();
        // The reader holds a bare pointer to the object, so a list of peers is for use within one
        // operation and must not outlive the calculation objects.
        peer.FieldText = [Calc](const QString& Symbol, const QString& SubSymbol) {
            QString text;
            Calc->GetFieldText(Symbol, SubSymbol, text, false);
            return text;
        };
        bool main = false;
        for (int i = 0; i < m_FormulData->MainDataCount(); ++i)
            main = main || m_FormulData->GetMainData(i) == Calc->m_FormulData;
        // The first test that fits decides: a document that is both a main and a sub of this one
        // ranks as Main. What is neither, such as another attachment reached through a common
        // main, ranks as Sibling.
        peer.Rank = Calc == this                                                  ? TLinkRank::Own
                    : main                                                        ? TLinkRank::Main
                    : m_FormulData->IndexOfSubData(Calc->m_FormulData) >= 0 ? TLinkRank::Sub
                                                                            : TLinkRank::Sibling;
        peers.append(peer);
    };
    if (IncludeSelf)
        add(this);
    WalkRelated(add);
    return peers;
}

void TCustomFormulCalc::PushLinkedValues(TFormulField* Field)
{
    if (!m_FormulData)
        return;
    const QList<TLinkPeer> peers = LinkPeers(true);
    // Held while values move: what they start may give this calculation other links.
    const std::shared_ptr<const TFieldLinkList> own = links();
    // A null field pushes the values of the whole document.
    if (Field)
        PushLinkedValue(*own, *Field, peers);
    else
        ::PushLinkedValues(*own, *m_FormulData, peers);
}

void TCustomFormulCalc::PullLinkedValue(TFormulField* Field)
{
    // A check must not change values. CalcField marks the field the user has just edited, or its
    // group, as calculating, so a linked value does not overwrite the entry.
    if (m_SkipLinkedValues || links()->Count() == 0 || !m_FormulData || !Field || IsCheckMode()
        || Field->Calculating() || !m_CalcManager)
        return;
    // A field that already took a linked value is not given one again while the manager keeps that
    // note.
    if (m_CalcManager->IsPropagated(Field))
        return;
    const std::shared_ptr<const TFieldLinkList> own = links();
    // The pull may run module code, so the manager is tested again before it is told.
    if (::PullLinkedValue(*own, *Field, LinkPeers(false), m_ChangedField) && m_CalcManager)
        m_CalcManager->AddPropagated(Field);
}

QList<TCustomFormulCalc::TFollowedLink> TCustomFormulCalc::FollowMainLinks()
{
    QList<TFollowedLink> followed;
    if (!m_FormulData || !m_CalcManager || m_FormulData->MainDataCount() == 0)
        return followed;
    // The mains' links are made before any are read below, since links on both sides are needed to
    // pair the fields.
    for (int i = 0; i < m_FormulData->MainDataCount(); ++i)
        if (TCustomFormulCalc* main = m_CalcManager->CalcOfData(m_FormulData->GetMainData(i)))
            main->MakeFieldLinks();
    MakeFieldLinks();
    const std::shared_ptr<const TFieldLinkList> own = links();
    if (own->Count() == 0)
        return followed;
    // Only the document's own mains, taken as stored: nothing of them is computed for it,
    // and a long chain of attachments is not walked for each of its links.
    QList<TLinkPeer> mains;
    QSet<const TFormulData*> taken;
    for (int i = 0; i < m_FormulData->MainDataCount(); ++i) {
        TFormulData* data = m_FormulData->GetMainData(i);
        TCustomFormulCalc* main = data ? m_CalcManager->CalcOfData(data) : nullptr;
        // The same document can be listed as a main more than once; it gives one peer. An object
        // without document has nothing to give.
        if (!main || !main->m_FormulData || main == this || taken.contains(data))
            continue;
        taken.insert(data);
        // FieldText stays empty here, unlike in LinkPeers, so that reading a main's value cannot
        // start its calculation.
        TLinkPeer peer;
        peer.Data = data;
        peer.Links = main->links();
        peer.Rank = TLinkRank::Main;
        mains << peer;
    }
    if (mains.isEmpty())
        return followed;
    for (TFormulField* f : m_FormulData->Fields()) {
        // Read before the pull, which overwrites it; the caller receives the former text of each
        // field that changed.
        QString given = f->GetValueText();
        if (::PullLinkedValue(*own, *f, mains, nullptr))
            followed.append({f, std::move(given)});
    }
    return followed;
}

void TCustomFormulCalc::GetLinkedValues(TStringList& List, bool IncludeEmpty)
{
    if (!m_FormulData)
        return;
    const std::shared_ptr<const TFieldLinkList> own = links();
    ::GetLinkedValues(*own, *m_FormulData, List, IncludeEmpty);
}

bool TCustomFormulCalc::SetLinkedValues(const TStringList& List)
{
    if (!m_FormulData)
        return false;
    const std::shared_ptr<const TFieldLinkList> own = links();
    return ::SetLinkedValues(*own, *m_FormulData, List);
}

void TCustomFormulCalc::GetCaption(QString& Caption)
{
    Caption.clear();
}

TFormulFieldProc TCustomFormulCalc::GetFieldProc(const QString&, const QString&)
{
    // No module, no procedure; the neighbouring defaults likewise report that nothing was done.
    return {};
}

bool TCustomFormulCalc::RunFieldProc(const QString&, const QString&)
{
    return false;
}

bool TCustomFormulCalc::FillChoiceList(const QString&, const QString&, TSelectList*)
{
    return false;
}

// ---------------------------------------------------------------------------
// Messages

bool TCustomFormulCalc::CollectsMessages() const
{
    // With a manager, messages are kept in checking passes only, so the computing passes that run
    // before them add none. Without a manager they are always kept.
    return !m_CalcManager || IsCheckMode();
}

void TCustomFormulCalc::AddMessageTo(TFormulField* Field, std::uint8_t Kind, const QString& Text,
                                     const QString& Source)
{
    if (!Field || !CollectsMessages())
        return;
    Field->Errors().Add(Text, Kind, Source);
    // Remembered so that MoveLastMessage can add the same message elsewhere.
    m_LastMessageText = Text;
    m_LastMessageKind = Kind;
}

namespace {
// Severity 0, 1, 2, 3 as message kinds.
constexpr std::uint8_t MessageKinds[] = {mkError, mkWarning, mkThirdLevel, mkInformation};
}

void TCustomFormulCalc::AddMessage(int Severity, const QString& Text)
{
    // The severity indexes MessageKinds, so 0 is an error and 3 an information; other values are
    // ignored and never reach the array.
    if (Severity < 0 || Severity > 3)
        return;
    AddMessageTo(m_MessageField, MessageKinds[Severity], Text);
}

void TCustomFormulCalc::MoveLastMessage(int FieldNo)
{
    // Outside a check nothing was added, and the list's last entry is someone else's.
    if (!m_FormulData || !CollectsMessages())
        return;
    // The original is removed only while the message field is still the one being calculated,
    // which is where AddMessage put it.
    if (m_MessageField && m_MessageField == m_CurrentField)
        m_MessageField->Errors().DeleteLast();
    if (TFormulField* target = FindField(QString::number(FieldNo)))
        AddMessageTo(target, m_LastMessageKind, m_LastMessageText);
    else
        m_FormulData->Errors().Add(m_LastMessageText, m_LastMessageKind, CalcErrorSource);
}

bool TCustomFormulCalc::CurrentFieldMismatch()
{
    return m_MessageField && CollectsMessages() && m_MessageField->ErrorKind() == ekMismatch;
}

void TCustomFormulCalc::SetMismatchText(const QString& Text)
{
    if (!m_MessageField || !CollectsMessages())
        return;
    m_MessageField->SetErrorKind(ekMismatch);
    m_MessageField->SetErrorText(Text);
}

void TCustomFormulCalc::ReportMismatch(TFormulField* Field, const QString& Text, const TObject* Sender)
{
    // Unlike SetMismatchText this writes in every mode and also notes who reported it. Field must
    // not be null.
    Field->SetErrorKind(ekMismatch);
    Field->SetErrorText(Text);
    Field->SetErrorSender(Sender);
}

// ---------------------------------------------------------------------------
// TPITFormulCalc

struct TPITFormulCalc::TTabOrderMade {
    bool Valid = false;
    bool ExpandLinkedFields = false;
    std::uint32_t FieldsStamp = 0;
    std::vector<std::uint16_t> FieldNos;
    TTabsQueue Queue;
};

TPITFormulCalc::TPITFormulCalc(QObject* Owner) : TCustomFormulCalc(Owner), m_NumberFormat(std::make_unique<TRObject>())
{
}

// Defined here because the unique_ptr to TTabOrderMade needs the complete type to delete it.
TPITFormulCalc::~TPITFormulCalc() = default;

void TPITFormulCalc::SetFormulData(TFormulData* Value)
{
    if (Value == m_FormulData)
        return;
    // The remembered order belongs to the former document.
    m_TabOrderMade.reset();
    TCustomFormulCalc::SetFormulData(Value);
    if (!Value)
        return;
    m_Module = FindModule(Value->FormSymbol());
    // The callback makes the next SetFieldOrderRanges call count as the calculation order rather
    // than the tab order.
    AskBindingDescriptors(m_Module, this, [this] { FirstRangeCall = true; });
}

void TPITFormulCalc::Prepare(bool ResetErrors)
{
    if (m_Prepared)
        return;
    m_StopRequested = false;
    ZeroAsEmptyAmounts = false;
    ZeroAsEmptyIntegers = false;
    if (!PrepareOrders(ResetErrors))
        return;
    // Set before the scan: a field the module reads during it enters CalcField, which would
    // otherwise start Prepare once more.
    m_Prepared = true;
    RescanSet = true;
    RunSetScan();
    // After the scan, so that links the module adds take precedence over the built ones.
    SetupFieldLinks();
    RescanSet = false;
}

void TPITFormulCalc::MakeFieldLinks()
{
    // Made once before the first pass, which scans the set again; a return asked for
    // each of its attachments is not scanned for each.
    if (m_Prepared || links()->Count() != 0)
        return;
    // m_Prepared stays false, so the first calculation still goes through the whole of Prepare.
    RescanSet = true;
    RunSetScan();
    RescanSet = false;
    SetupFieldLinks();
}

bool TPITFormulCalc::IsReturnAttachment()
{
    constexpr std::uint8_t kFormKind = 28;
    constexpr std::int64_t kReturnAttachment = 3;
    return Descriptor(kFormKind, 0).AsNumber() == kReturnAttachment;
}

void TPITFormulCalc::RecalcAll(bool ResetErrors)
{
    if (!m_FormulData)
        return;
    TAtExit atExit([&] { SetCalculating(m_SavedCalculating); });
    if (!m_Prepared)
        Prepare(ResetErrors);
    m_StopRequested = false;
    // The module is called first with field number 0, before any field of the queue, which gives
    // it a place for work on the document as a whole.
    CalcField(nullptr, false);
    for (int i = 0; i < m_CalcQueue->Count() && m_FormulData; ++i) {
        CalcField(m_CalcQueue->Field(i), false);
        // A stop asked for by the module takes effect after the field in hand; the remaining ones
        // are left uncalculated in this run.
        if (m_StopRequested)
            break;
    }
    if (m_FormulData)
        m_FormulData->Fields().ResetChangeFlags();
}

void TPITFormulCalc::CalcField(TFormulField* Field, bool Force)
{
    if (Field
        && ((Field->CalcDone() && !Force && (!m_EntryMode || Field->EntryCalcDone())) || Field->SnapshotSet()))
        return;
    if (!m_Prepared) {
        // A field read before any run gets the same start as in RecalcAll: preparation first, then
        // the module's call for number 0.
        Prepare(false);
        CalcField(nullptr, false);
    }
    if (Field && Field->Kind() == fkSwitch)
        return;
    // A module names the few fields its entry procedure acts on; the entry pass
    // passes the rest by.
    if (m_EntryMode && Field && m_Module && !m_Module->EntryActsOn(Field->FieldNo())) {
        Field->SetEntryCalcDone(true);
        return;
    }

    TValueBlock before;
    bool fieldCalculating = false;
    // A field read while another is being calculated must not leave its own
    // precision behind for the first one.
    TFormatBlock savedFormat;
    savedFormat.take(*m_NumberFormat);
    if (Field) {
        m_SuppressMismatch = false;
        m_NumberFormat->RoundStep = Field->RoundUnit();
        m_NumberFormat->Decimals = Field->Decimals();
        m_NumberFormat->Truncate = Field->Truncate();
        fieldCalculating = Field->Calculating();
        before.take(Field->RFF());
        // The field keeps the address of a local, so finish must take it back before this function
        // is left by any way.
        Field->SetCalcSnapshot(&before.Value);
        if (!m_EntryMode && m_ChangedField
            && (Field == m_ChangedField || Field == m_ChangedField->GroupField()))
            Field->SetCalculating(true);
    }
    TFormulField* const savedCurrent = m_CurrentField;
    TFormulField* const savedMessage = m_MessageField;
    // A field read on demand inside another's calculation starts from its own
    // zero rule; the outer field's rule must still hold when it writes.
    const bool savedZeroAmounts = ZeroAsEmptyAmounts;
    const bool savedZeroIntegers = ZeroAsEmptyIntegers;
    // The end steps, also when a module throws (then any error of their own is dropped).
    // Not a TAtExit: asking for the exceptions in flight costs more than the rest here.
    const auto finish = [&] {
        m_CurrentField = savedCurrent;
        m_MessageField = savedMessage;
        ZeroAsEmptyAmounts = savedZeroAmounts;
        ZeroAsEmptyIntegers = savedZeroIntegers;
        if (Field) {
            Field->SetCalcSnapshot(nullptr);
            savedFormat.giveBack(*m_NumberFormat);
            // Only a real difference asks for another round: a module that writes 100 over 100
            // sets Modified but does not repeat the pass. Once raised, the request stays, and the
            // comparison is spared for later fields.
            if (Field->Modified() && !m_RepeatRequested)
                m_RepeatRequested = !before.sameAs(*Field);
            Field->SetCalculating(fieldCalculating);
            if (m_EntryMode)
                Field->SetEntryCalcDone(true);
            else
                Field->SetCalcDone(true);
        }
    };
    const auto run = [&] {
        m_CurrentField = m_MessageField = Field;
        ZeroAsEmptyAmounts = false;
        ZeroAsEmptyIntegers = false;

        if (m_CalcManager) {
            // Another object was the last to run, so the module scans the set again for this one
            // before it calculates.
            if (m_CalcManager->ActiveCalc() != this)
                RunSetScan();
            if (m_CalcManager)
                m_CalcManager->SetActiveCalc(this);
        }
        // Tested after the scan, since that runs module code too.
        if (!m_Module || !m_FormulData)
            return;
        const int fieldNo = Field ? Field->FieldNo() : 0;
        const int changedNo =
            m_ChangedField && m_ChangedField->FormulData() == m_FormulData ? m_ChangedField->FieldNo() : 0;
        if (!m_EntryMode) {
            // Before CalcProc, so the module calculates with the linked value already in place.
            PullLinkedValue(Field);
            if (m_Module->CalcProc)
                m_Module->CalcProc(fieldNo, changedNo, this);
            // Neither calculated nor assigned by the module, so its content is what was entered
            // and has to be validated by itself.
            if (Field && IsCheckMode() && !Field->CalcDone() && !Field->CalcAssigned())
                Field->Revalidate();
            if (Field && IsCheckMode() && TypedBelowZero(*Field))
                AddMessageTo(Field, mkError, NegativeAmountText(), TypedSignSource);
        } else {
            if (m_Module->EntryProc)
                m_Module->EntryProc(fieldNo, changedNo, this);
        }
    };
    try {
        run();
    } catch (const EAmountOverflow& e) {
        try {
            finish();
        } catch (...) {
        }
        // Named by the innermost position being computed; the positions around it pass it on.
        if (!e.DocumentID().isEmpty() || !Field || !m_FormulData)
            throw;
        throw EAmountOverflow(m_FormulData->ID(), Field->GetFullSymbol(),
                              Field->NumberText().isEmpty() ? Field->GetFullSymbol() : Field->NumberText());
    } catch (...) {
        try {
            finish();
        } catch (...) {
        }
        throw;
    }
    finish();
}

TDescriptorAnswer TPITFormulCalc::Descriptor(std::uint8_t Code, int Arg)
{
    // Callers can ask without testing for a module; they get an empty answer.
    if (!m_Module || !m_Module->DescriptorProc)
        return {};
    return m_Module->DescriptorProc(Code, this, Arg);
}

void TPITFormulCalc::RunSetScan()
{
    // The scan may read fields, and CalcField starts a scan when this object is not the active
    // one; the flag keeps that from nesting.
    if (m_InSetScan)
        return;
    m_InSetScan = true;
    TAtExit atExit([&] { m_InSetScan = false; });
    Descriptor(40, 0);
}

void TPITFormulCalc::UpdateTabOrder()
{
    Descriptor(18, 0);
}

// ---------------------------------------------------------------------------
// Module protocol

void TCustomFormulCalc::SetSubFieldTable(std::span<const TRTabPodpol> Table)
{
    ApplySubFieldTable(m_FormulData, Table);
}

void TPITFormulCalc::SetFieldOrderRanges(std::span<const TFieldRange> Ranges)
{
    if (FirstRangeCall && TakeStageCalcOrder(m_FormulData, Ranges, *m_CalcQueue)) {
        FirstRangeCall = false;
        return;
    }
    const std::vector<std::uint16_t> numbers = ExistingFieldNumbers(m_FormulData, Ranges);
    // The first call after binding gives the calculation order; the ones that follow give the tab
    // order.
    if (!FirstRangeCall) {
        SetTabOrder(numbers);
        return;
    }
    m_CalcQueue->Clear();
    for (const std::uint16_t n : numbers) {
        const QString key = QString::number(n);
        // Null when the document has no field of that number; the entry is still added under its
        // number.
        TFormulField* field = FieldByNumberText(n);
        // The field's symbol is the same text, kept once for every document.
        m_CalcQueue->AddObject(field && field->Symbol() == key ? field->Symbol() : key, field);
    }
    // Kept for the same ranges, so that the check at the top can take the order ready made.
    KeepStageCalcOrder(m_FormulData, Ranges, *m_CalcQueue);
    FirstRangeCall = false;
}

void TPITFormulCalc::SetTabOrder(std::span<const std::uint16_t> FieldNos)
{
    if (!m_FormulData)
        return;
    if (!m_TabOrderMade)
        m_TabOrderMade = std::make_unique<TTabOrderMade>();
    TTabOrderMade& made = *m_TabOrderMade;
    // The queue held here keeps its data alive: the document still holding that
    // very data means nobody set another queue since.
    if (made.Valid && made.ExpandLinkedFields == ExpandLinkedFields
        && made.FieldsStamp == m_FormulData->Fields().StructureStamp()
        && m_FormulData->TabsQueue().isSharedWith(made.Queue)
        && std::equal(FieldNos.begin(), FieldNos.end(), made.FieldNos.begin(), made.FieldNos.end()))
        return;
    ApplyTabOrder(m_FormulData, FieldNos, ExpandLinkedFields);
    made.Valid = true;
    made.ExpandLinkedFields = ExpandLinkedFields;
    // Stamp and queue are read after ApplyTabOrder, because the next call compares with the state
    // that it leaves behind.
    made.FieldsStamp = m_FormulData->Fields().StructureStamp();
    made.FieldNos.assign(FieldNos.begin(), FieldNos.end());
    made.Queue = m_FormulData->TabsQueue();
}

int TPITFormulCalc::SetChoiceTable(std::span<const TTabWyboruItem> Items)
{
    // An own copy, as FillChoiceList reads it only after the module's call has returned.
    m_ChoiceTable.assign(Items.begin(), Items.end());
    return 1;
}

void TPITFormulCalc::GetCaption(QString& Caption)
{
    Caption = Descriptor(FormulDescriptor::dcCaption, 0).AsText();
}

TFormulFieldProc TPITFormulCalc::GetFieldProc(const QString& Symbol, const QString&)
{
    return GetModuleFieldProc(m_Module, this, Symbol);
}

bool TPITFormulCalc::RunFieldProc(const QString& Symbol, const QString& SubSymbol)
{
    return RunModuleFieldProc(GetFieldProc(Symbol, SubSymbol), Symbol,
                              [this](int Reserved, const QString& QueryText, THostAnswer& Answer) {
                                  QueryAnswer(Reserved, QueryText, Answer);
                              });
}

void TPITFormulCalc::QueryAnswer(int, const QString& QueryText, THostAnswer& Answer)
{
    // The window is passed as a function, so it is looked up only if the query needs it.
    Answer = AnswerHostQuery(this, QueryText, [this]() -> QObject* {
        return m_CalcManager ? m_CalcManager->GetFormulWindowOf(this) : nullptr;
    });
}

bool TPITFormulCalc::FillChoiceList(const QString& Symbol, const QString&, TSelectList* List)
{
    if (!m_Module || !m_Module->DescriptorProc || !List)
        return false;
    // The module fills m_ChoiceTable through SetChoiceTable while it is being asked. A nil answer
    // means it has no table for this field, and the one left by an earlier field must not be
    // offered.
    if (Descriptor(FormulDescriptor::dcChoiceList, SymbolToFieldNo(Symbol)).IsNil())
        m_ChoiceTable.clear();
    return FillSelectListFromTable(m_ChoiceTable, *List);
}

void TPITFormulCalc::AddFieldLinks(const QList<int>& FieldNos, const QString& Group)
{
    if (m_FormulData)
        AddFieldLinksByNumbers(ownLinks(), *m_FormulData, FieldNos, Group);
}

void CreateTwinCalc(TPITFormulCalc*& Calc, TCustomFormulCalc* Source)
{
    Calc = nullptr;
    if (!Source)
        return;
    TFormulData* data = Source->FormulData();
    TRPITUnitManager* module = data ? FindModule(data->FormSymbol()) : nullptr;
    QObject* owner = Source->parent();
    // The twin gets the same parent as the source, which then owns it. A module may supply its own
    // class; otherwise the general one is used.
    Calc = module && module->CalcClass ? module->CalcClass(owner) : new TPITFormulCalc(owner);
    Calc->SetFormulData(data);
    Calc->SetAliasSymbol(Source->AliasSymbol());
    // Set last: without a manager the binding above registers nothing, so the twin is registered
    // once, with its document and alias in place.
    Calc->SetCalcManager(Source->CalcManager());
    if (auto* pit = dynamic_cast<TPITFormulCalc*>(Source))
        Calc->OnInfo = pit->OnInfo;
    // The module's flags must be on the object before the scan, since SetTabOrder uses
    // ExpandLinkedFields when the module calls it.
    if (module) {
        Calc->ExpandLinkedFields = module->FlagA != 0;
        Calc->FlagB = module->FlagB != 0;
    }
    Calc->RescanSet = true;
    Calc->RunSetScan();
    Calc->SetupFieldLinks();
}
