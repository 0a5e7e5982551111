/*
 * Files calculation objects under their upper-cased aliases, pairs them with their documents, and
 * runs recalculation cycles over the set. Registration fills the alias runs, the document pairs
 * and the destroyed watches together; forgetCalc takes an object out of all of them, using its
 * pointer only as a key. A cycle opens with BeginRecalc and closes with EndRecalc, and the pass
 * marks, propagated fields and alias answers gathered in between hold for that cycle alone.
 * RecalcAll first resets check states when asked for a full run, then calculates the documents
 * that have no main. AttachForm and DetachForm change the links between documents and call
 * RecalcAll around that change.
 */
#include "formengine/UFormulCalcManager.h"

#include <QPointer>

#include <utility>
#include <vector>

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"

namespace {

// Runs the end steps of a recalculation also when it raised.
template <class F>
class Finally {
public:
    // Takes the steps by value, so they live as long as the guard; whatever they capture by
    // reference must outlive it.
    explicit Finally(F f) : m_f(std::move(f)) {}
    // Runs on return and on an exception alike. The steps must not throw, since an exception
    // leaving a destructor ends the program.
    ~Finally() { m_f(); }
    // A copy would run the end steps a second time, for instance lowering m_Nesting twice for one
    // RecalcAll.
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    F m_f;
};

using CalcGuards = QList<QPointer<TCustomFormulCalc>>;

// A QPointer turns null when its object is destroyed, so a loop over the result can skip objects
// that an earlier turn of the same loop deleted.
CalcGuards guarded(const QList<TCustomFormulCalc*>& Calcs)
{
    CalcGuards result;
    for (TCustomFormulCalc* c : Calcs)
        result << QPointer<TCustomFormulCalc>(c);
    return result;
}

} // namespace

TFormulCalcManager::TFormulCalcManager(QObject* Owner)
    : QObject(Owner), m_LinkFiling(std::make_unique<TFieldLinkFiling>())
{
}

TFormulCalcManager::~TFormulCalcManager()
{
    // The handlers use the tables of this class, and those are destroyed before the QObject base
    // drops its connections. Cutting the watches here keeps a late destroyed signal from reaching
    // them.
    for (const QMetaObject::Connection& c : std::as_const(m_CalcWatches))
        disconnect(c);
    for (const QMetaObject::Connection& c : std::as_const(m_DataWatches))
        disconnect(c);
}

TPITFormulCalc* TFormulCalcManager::CreateCalc(QObject* Window, TFormulData* FormulData, bool Reuse)
{
    // A null document, or one whose object is of another class, falls through to a new object.
    if (Reuse)
        if (auto* existing = dynamic_cast<TPITFormulCalc*>(CalcOfData(FormulData)))
            return existing;
    // The bit is still set when this method returns; EndRecalc clears it at the close of the next
    // cycle.
    m_State |= msCreating;
    TPITFormulCalc* calc = nullptr;
    const TRPITUnitManager* unit =
        FormulData && PITUnitManager() ? PITUnitManager()->FindUnit(FormulData->FormSymbol()) : nullptr;
    if (unit) {
        // CalcClass is a factory and may be missing; the unit's two flags are applied in either
        // case.
        calc = unit->CalcClass ? unit->CalcClass(Window) : new TPITFormulCalc(Window);
        calc->ExpandLinkedFields = unit->FlagA != 0;
        calc->FlagB = unit->FlagB != 0;
    } else {
        calc = new TFormulCalc(Window);
    }
    calc->SetCalcManager(this);
    calc->SetFormulData(FormulData);
    return calc;
}

// --- Registration -------------------------------------------------------------------

void TFormulCalcManager::fileCalc(const QString& Alias, TCustomFormulCalc* Calc)
{
    // The run, the filed alias and the count change together here. The alias is remembered in its
    // own case, while the run's key is in capitals.
    m_Runs[Alias.toUpper()].append(Calc);
    m_FiledAlias.insert(Calc, Alias);
    ++m_CalcCount;
}

void TFormulCalcManager::unfileCalc(const TCustomFormulCalc* Calc)
{
    // Goes by the alias remembered at filing, not by the object's present one, which may have
    // changed or belong to an object already being destroyed.
    const auto filed = m_FiledAlias.constFind(Calc);
    if (filed == m_FiledAlias.cend())
        return;
    // The run is looked up before the erase, because erasing ends the life of the iterator that
    // holds the alias.
    const auto run = m_Runs.find(filed->toUpper());
    m_FiledAlias.erase(filed);
    if (run == m_Runs.end())
        return;
    QList<TCustomFormulCalc*>& calcs = run->second;
    // From both ends of the run: the object just filed stands last, the one a set closes
    // first stands first, even in a chain of thousands of one alias.
    for (qsizetype lo = 0, hi = calcs.size() - 1; lo <= hi; ++lo, --hi) {
        // In a run of A, B, C, D, E, looking for D compares A and E first, then B and D, and gives
        // position 3. With an odd length the middle one is reached when lo equals hi.
        const qsizetype at = calcs[lo] == Calc ? lo : calcs[hi] == Calc ? hi : -1;
        if (at >= 0) {
            calcs.removeAt(at);
            --m_CalcCount;
            break;
        }
    }
    // An empty run must not stay: FindCalc takes the first element of whatever run it finds.
    if (calcs.isEmpty())
        m_Runs.erase(run);
}

// May be called again for the same object: the first call adds the watch and files it, a later one
// refiles it when the alias differs and pairs it with a document bound since.
void TFormulCalcManager::RegisterCalc(TCustomFormulCalc* Calc)
{
    if (!Calc)
        return;
    // A document the search passed over as without an object has one now.
    m_AliasCache.clear();
    TFormulData* data = Calc->FormulData();
    QString alias;
    if (data) {
        if (data->Alias().isEmpty() && data->FormSymbol().isEmpty())
            data->SetAlias(Calc->AliasSymbol());
        alias = data->GetAlias();
    } else {
        alias = Calc->AliasSymbol();
    }
    const auto filed = m_FiledAlias.constFind(Calc);
    if (filed == m_FiledAlias.cend()) {
        // When destroyed is emitted the derived part of the object is already gone, so the handler
        // may use Calc only as a key.
        m_CalcWatches.insert(Calc, connect(Calc, &QObject::destroyed, this, [this, Calc] { forgetCalc(Calc); }));
        fileCalc(alias, Calc);
    } else if (*filed != alias) {
        // Registered before its document was bound: filed under the document's alias now.
        unfileCalc(Calc);
        // The comparison above minds case, so a change from "abc" to "ABC" also comes here and
        // moves the object to the end of the same run.
        fileCalc(alias, Calc);
    }
    // The first object registered for a document keeps it. A second one is filed under the alias,
    // but CalcOfData goes on answering the first.
    if (data && !m_CalcOfData.contains(data)) {
        m_CalcOfData.insert(data, Calc);
        m_DataOfCalc.insert(Calc, data);
        watchData(data);
    }
}

// A second call finds nothing left: take then yields an empty connection, and forgetCalc has no
// entries to remove.
void TFormulCalcManager::UnregisterCalc(TCustomFormulCalc* Calc)
{
    if (!Calc)
        return;
    // Everything kept of it goes now: its destroyed signal will not come to us any more,
    // and another object may later stand at its address.
    disconnect(m_CalcWatches.take(Calc));
    forgetCalc(Calc);
}

void TFormulCalcManager::RekeyCalc(TCustomFormulCalc* Calc)
{
    if (!m_FiledAlias.contains(Calc))
        return;
    m_AliasCache.clear();
    // The object goes to the end of its run even when the alias is the same. With A and B in one
    // run, rekeying A makes B the one FindCalc answers.
    unfileCalc(Calc);
    fileCalc(Calc->AliasSymbol(), Calc);
}

void TFormulCalcManager::watchData(TFormulData* Data)
{
    const TFormulData* key = Data;
    m_DataWatches.insert(key, connect(Data, &QObject::destroyed, this, [this, key] { dataDestroyed(key); }));
}

void TFormulCalcManager::dataDestroyed(const TFormulData* Data)
{
    m_DataWatches.remove(Data);
    // Losing the document takes its object out of every table, although the object itself lives
    // on. It must register again to be found.
    if (const TCustomFormulCalc* calc = CalcOfData(Data)) {
        disconnect(m_CalcWatches.take(calc));
        forgetCalc(calc);
    }
    // The cast only fits the list's element type; the pointer is compared, never followed.
    m_TempForms.removeAll(const_cast<TFormulData*>(Data));
}

// Shared by UnregisterCalc and both destroyed handlers, so it must not call anything on Calc.
void TFormulCalcManager::forgetCalc(const TCustomFormulCalc* Calc)
{
    m_CalcWatches.remove(Calc);
    unfileCalc(Calc);
    // Every document it was filed for: none may lead to it once it is gone.
    for (const TFormulData* data : m_DataOfCalc.values(Calc)) {
        disconnect(m_DataWatches.take(data));
        m_CalcOfData.remove(data);
    }
    m_DataOfCalc.remove(Calc);
    // Without this, a new object created at the same address would count as having had its passes.
    for (auto& done : m_PassDone)
        done.remove(Calc);
    // As a registration does: walking the answers for this one object's would make closing
    // a chain of documents quadratic.
    m_AliasCache.clear();
    if (static_cast<const TCustomFormulCalc*>(m_ActiveCalc) == Calc)
        m_ActiveCalc = nullptr;
}

TCustomFormulCalc* TFormulCalcManager::FindCalc(const QString& Alias) const
{
    const auto run = m_Runs.find(Alias.toUpper());
    // Of several objects with one alias, the one filed earliest answers.
    return run != m_Runs.end() ? run->second.constFirst() : nullptr;
}

TCustomFormulCalc* TFormulCalcManager::CalcOfData(const TFormulData* FormulData) const
{
    if (!FormulData)
        return nullptr;
    return m_CalcOfData.value(FormulData);
}

TCustomFormulCalc* TFormulCalcManager::CalcOfField(const TFormulField* Field) const
{
    return Field ? CalcOfData(Field->FormulData()) : nullptr;
}

TCustomFormulCalc* TFormulCalcManager::GetCalc(int Index) const
{
    // Index is lowered by the length of each run passed. With runs of 2 and 3 objects, index 3
    // becomes 1 in the second run and gives its second object.
    if (Index < 0)
        return nullptr;
    for (const auto& [key, calcs] : m_Runs) {
        if (Index < calcs.size())
            return calcs[Index];
        Index -= int(calcs.size());
    }
    return nullptr;
}

QList<TCustomFormulCalc*> TFormulCalcManager::Calcs() const
{
    // The caller gets a list of its own, so objects may register or leave while it is being
    // walked.
    QList<TCustomFormulCalc*> all;
    all.reserve(m_CalcCount);
    for (const auto& [key, calcs] : m_Runs)
        all += calcs;
    return all;
}

QObject* TFormulCalcManager::GetFormulWindowOf(TCustomFormulCalc* Calc)
{
    return m_OnGetFormulWindow ? m_OnGetFormulWindow(*this, Calc) : nullptr;
}

// --- Calculation cycle ------------------------------------------------------------------

void TFormulCalcManager::clearCycleLists()
{
    m_AliasCache.clear();
    m_PropagatedFields.clear();
    m_TempForms.clear();
    for (auto& done : m_PassDone)
        done.clear();
}

void TFormulCalcManager::BeginRecalc()
{
    clearCycleLists();
    // Emptied only at the start of a cycle: EndRecalc leaves these values for those who read the
    // results.
    m_ComputedUnderTyped.Clear();
    for (const QPointer<TCustomFormulCalc>& c : guarded(Calcs()))
        if (c)
            c->ResetState();
}

void TFormulCalcManager::EndRecalc()
{
    clearCycleLists();
    // Only this bit goes. The attaching and detaching bits span several cycles and are cleared by
    // the guards in AttachForm and DetachForm.
    m_State &= ~msCreating;
}

bool TFormulCalcManager::IsPassDone(TCalcPass Pass, const TCustomFormulCalc* Calc) const
{
    return m_PassDone[std::size_t(Pass)].contains(Calc);
}

void TFormulCalcManager::SetPassDone(TCalcPass Pass, TCustomFormulCalc* Calc)
{
    m_PassDone[std::size_t(Pass)].insert(Calc);
}

bool TFormulCalcManager::IsPropagated(const TFormulField* Field) const { return m_PropagatedFields.contains(Field); }

void TFormulCalcManager::AddPropagated(TFormulField* Field)
{
    if (Field)
        m_PropagatedFields.insert(Field);
}

// True with Calc null means the search was made and found nothing; only false asks the caller to
// search.
bool TFormulCalcManager::FindCachedAlias(const TCustomFormulCalc* Asker, const QString& Alias,
                                         TCustomFormulCalc*& Calc) const
{
    // Outdated answers are just passed over here, since the method is const; CacheAlias empties
    // them when it next stores one.
    if (m_AliasCacheStamp != TFormulData::RelationStamp())
        return false;
    const auto it = m_AliasCache.constFind(qMakePair(Asker, Alias.toUpper()));
    if (it == m_AliasCache.cend())
        return false;
    Calc = it.value();
    return true;
}

void TFormulCalcManager::CacheAlias(const TCustomFormulCalc* Asker, const QString& Alias, TCustomFormulCalc* Calc)
{
    // An answer found before a document of the set was joined or let go is no answer after.
    if (const std::uint64_t stamp = TFormulData::RelationStamp(); stamp != m_AliasCacheStamp) {
        m_AliasCache.clear();
        m_AliasCacheStamp = stamp;
    }
    m_AliasCache.insert(qMakePair(Asker, Alias.toUpper()), Calc);
}

// --- Whole-set recalculations ---------------------------------------------------------

void TFormulCalcManager::RecalcAll(QObject* Sender, bool CheckMode, bool FinalCheck,
                                   const QList<TCustomFormulCalc*>* Calcs, bool Full, bool EntryOnly)
{
    ++m_Nesting;
    Finally end([this] {
        m_CheckMode = false;
        EndRecalc();
        --m_Nesting;
    });
    BeginRecalc();
    m_CheckMode = CheckMode;

    QList<TCustomFormulCalc*> chosen;
    if (Calcs)
        chosen = *Calcs;
    else
        chosen = this->Calcs();
    // Calculating one document may destroy the object of another, so the list is held through
    // guards from here on.
    const CalcGuards calcs = guarded(chosen);

    // The resets finish for the whole set before the first Calculate, so that none falls between
    // two calculations. If main M has attachments A and B, resetting M puts both in reached and
    // their own turns are skipped.
    if (Full) {
        // A deep reset reaches every document related to the first: one per group of
        // related documents, or a chain of them would be reset once per document.
        QSet<const TFormulData*> reached;
        for (const QPointer<TCustomFormulCalc>& c : calcs) {
            TFormulData* d = c ? c->FormulData() : nullptr;
            if (!d || reached.contains(d))
                continue;
            reached.insert(d);
            d->ResetCheckState(false, false, CalcErrorSource, false);
            d->ForEachRelated(TFormulData::rMain | TFormulData::rSub | TFormulData::rLinked, [&](TFormulData* D) {
                reached.insert(D);
                D->ResetCheckState(false, false, CalcErrorSource, false);
                return false;
            });
        }
    }
    // An object whose document has a main is passed over even when the caller named it in Calcs. A
    // list holding just an attachment therefore calculates nothing.
    for (const QPointer<TCustomFormulCalc>& c : calcs)
        if (c && c->FormulData() && c->FormulData()->MainDataCount() == 0)
            c->Calculate(TCalcSender(Sender), CheckMode, FinalCheck, Full, EntryOnly);
}

void TFormulCalcManager::CheckAll(bool FinalCheck) { RecalcAll(this, true, FinalCheck, nullptr, true, false); }

void TFormulCalcManager::CheckForm(TFormulData* FormulData, bool FinalCheck)
{
    // Calculate is called directly, so an attachment can be checked alone, which RecalcAll would
    // skip. BeginRecalc still resets every registered object.
    TCustomFormulCalc* calc = CalcOfData(FormulData);
    if (!calc)
        return;
    BeginRecalc();
    Finally end([this] { EndRecalc(); });
    calc->Calculate(nullptr, true, FinalCheck, true, false);
}

void TFormulCalcManager::AttachForm(TFormulData* FormulData, const QString& Alias, bool Recalc,
                                    TFormulData* MainData)
{
    if (!FormulData)
        return;
    FormulData->SetAlias(Alias);
    if (MainData)
        FormulData->AddMainData(MainData);

    // The symbol is set first because RekeyCalc files the object under what AliasSymbol answers.
    auto takeAlias = [this, FormulData](TCustomFormulCalc* Calc) {
        Calc->SetAliasSymbol(FormulData->GetAlias());
        RekeyCalc(Calc);
    };
    if (!Recalc) {
        if (TCustomFormulCalc* calc = CalcOfData(FormulData))
            takeAlias(calc);
        return;
    }
    m_State |= msAttaching;
    Finally end([this] { m_State &= ~msAttaching; });
    QList<TCustomFormulCalc*> mains;
    // The list may stay empty, and that differs from nullptr: RecalcAll then opens and closes a
    // cycle without calculating, instead of taking every object.
    if (TCustomFormulCalc* main = CalcOfData(MainData))
        mains << main;
    RecalcAll(this, false, false, &mains, true, false);
    // Looked up only now, after the main's recalculation, and calculated directly because
    // RecalcAll leaves out documents that have a main.
    if (TCustomFormulCalc* calc = CalcOfData(FormulData)) {
        takeAlias(calc);
        calc->Calculate(TCalcSender(this), false, false, true, false);
    }
}

void TFormulCalcManager::DetachForm(TFormulData* FormulData, TFormulData* MainData)
{
    if (!FormulData || FormulData->MainDataCount() == 0)
        return;
    m_State |= msDetaching;
    const QPointer<TCustomFormulCalc> detached = CalcOfData(FormulData);
    // The guard holds its own QPointer, so the flag is taken back only if the object outlived the
    // recalculations.
    Finally end([this, detached] {
        if (detached)
            detached->SetDetaching(false);
        m_State &= ~msDetaching;
    });

    // The mains are copied out before anything is unlinked, since UnlinkMainData changes the very
    // list that GetMainData indexes.
    QList<TFormulData*> mains;
    if (MainData)
        mains << MainData;
    else
        for (int i = 0; i < FormulData->MainDataCount(); ++i)
            mains << FormulData->GetMainData(i);
    QList<TCustomFormulCalc*> calcs;
    for (TFormulData* m : std::as_const(mains))
        if (TCustomFormulCalc* c = CalcOfData(m))
            calcs << c;

    // The mains are calculated once more while every read from them into the
    // detached form answers empty, so that its amounts leave their totals.
    if (detached)
        detached->SetDetaching(true);
    RecalcAll(this, false, false, &calcs, true, false);
    for (TFormulData* m : std::as_const(mains))
        FormulData->UnlinkMainData(m);
    // The freed document joins the second run, but RecalcAll calculates it only if no other main
    // is left.
    if (detached)
        calcs << detached.data();
    RecalcAll(this, false, false, &calcs, true, false);
}

void TFormulCalcManager::DetachSubForms(TFormulData* FormulData)
{
    if (!FormulData)
        return;
    // Goes from the end because each detaching shortens the list. The count is read again in case
    // a recalculation removed more: if one entry is left after index 2, index 1 is skipped and 0
    // is still done.
    for (int i = FormulData->SubDataCount() - 1; i >= 0; --i)
        if (i < FormulData->SubDataCount())
            DetachForm(FormulData->GetSubData(i), nullptr);
}
