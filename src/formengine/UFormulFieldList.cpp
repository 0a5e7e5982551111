/*
 * Keeps the fields of a document in creation order and answers look-ups by symbol, number text,
 * entry order and symbol pair. Entries are read either from the list's own sorted indexes, whose
 * objects are field pointers, or from a prototype shared between lists, whose objects are list
 * positions plus one; entry() hides the difference. Before the list changes in a way the prototype
 * does not cover, ownIndexes() turns the shared indexes into own ones. Added fields may wait in
 * m_deferred until settle() brings them in, so even a const look-up can rewrite the mutable
 * indexes. Position numbers have a table of their own, filled as fields are indexed.
 */
#include "formengine/UFormulFieldList.h"

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Several fields may share a key, such as the boxes of one switch group, so equal keys must be
// kept side by side; the look-ups walk over such runs.
void makeSortedIndex(TStringList& List)
{
    List.SetSorted(true);
    List.SetDuplicates(TDuplicates::dupAccept);
}


// The value of a symbol written as a plain decimal number ("0" or no leading zero),
// -1 for any other symbol: only such a symbol is the text a number look-up makes.
int plainNumber(const QString& Symbol)
{
    constexpr int kLargest = 65535;
    // Five digits at most keep n within 99999, so the sum below cannot overflow. "007" is refused
    // because the number 7 is searched as "7"; "70000" passes here but ends as -1 for being above
    // kLargest.
    if (Symbol.isEmpty() || Symbol.size() > 5 || (Symbol.size() > 1 && Symbol[0] == u'0'))
        return -1;
    int n = 0;
    for (const QChar c : Symbol) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n <= kLargest ? n : -1;
}

// A symbol without a sub-symbol still counts as a pair: the ByPair look-up with an empty
// sub-symbol depends on that entry.
bool hasPair(const TFormulField* F) { return !(F->Symbol().isEmpty() && F->SubSymbol().isEmpty()); }
// A field with neither number above zero gets no entry in the order index, so NextField and
// PriorField never arrive at it through that index.
bool hasOrder(const TFormulField* F) { return F->PositionNumber() > 0 || F->SwitchNumber() > 0; }

}   // namespace

TFieldListPrototype::TFieldListPrototype()
{
    makeSortedIndex(Symbols);
    makeSortedIndex(Numbers);
    makeSortedIndex(Order);
}

TFormulFieldList::TFormulFieldList()
{
    makeSortedIndex(m_symbols);
    makeSortedIndex(m_numbers);
    makeSortedIndex(m_order);
}

TFormulFieldList::~TFormulFieldList() = default;

// With a prototype the object is a number in a pointer's place and must not be dereferenced: 5
// stands for m_items[4]. With own indexes it is the field itself.
TFormulField* TFormulFieldList::entry(const TStringList& Index, int I) const
{
    TObject* o = Index.Objects(I);
    return m_shared ? m_items[qsizetype(reinterpret_cast<quintptr>(o)) - 1] : static_cast<TFormulField*>(o);
}

// The entry of Key whose field is Field, -1 when there is none.
int TFormulFieldList::indexOfEntry(const TStringList& Index, const QString& Key, const TFormulField* Field) const
{
    int i = 0;
    if (!Index.Find(Key, i))
        return -1;
    for (; i < Index.Count() && Index.CompareStrings(Index[i], Key) == 0; ++i)
        if (entry(Index, i) == Field)
            return i;
    return -1;
}

// Comparing sizes is enough to tell whether the set is complete, because the list refuses
// duplicates and the methods that replace m_items clear the set.
const QSet<const TFormulField*>& TFormulFieldList::members() const
{
    if (m_members.size() != m_items.size()) {
        m_members.clear();
        m_members.reserve(m_items.size());
        for (const TFormulField* f : m_items)
            m_members.insert(f);
    }
    return m_members;
}

// An empty key means no entry in that index; indexField skips it.
TFormulFieldList::TFieldKeys TFormulFieldList::keysOf(TFormulField* Field)
{
    TFieldKeys keys;
    keys.Field = Field;
    keys.Symbol = Field->Symbol();
    // Keys kept with a shared definition are the same for every document.
    const TFieldDefinition& def = *Field->SharedDefinition().constData();
    keys.Number = def.NumberKey.isEmpty() ? Field->GetNumberText() : def.NumberKey;
    if (hasOrder(Field))
        keys.Order = MakeOrderKey(Field->PositionNumber(), Field->SwitchNumber());
    if (hasPair(Field))
        keys.Pair = def.PairKey.isEmpty() ? TSubSymbolList::MakeKey(Field->Symbol(), Field->SubSymbol()) : def.PairKey;
    return keys;
}

void TFormulFieldList::indexField(const TFieldKeys& Keys, int Index) const
{
    if (!Keys.Symbol.isEmpty())
        m_symbols.AddObject(Keys.Symbol, Keys.Field);
    if (!Keys.Number.isEmpty())
        m_numbers.AddObject(Keys.Number, Keys.Field);
    if (!Keys.Order.isEmpty())
        m_order.AddObject(Keys.Order, Keys.Field);
    if (!Keys.Pair.isEmpty())
        m_pairs.AddObject(Keys.Pair, Keys.Field);
    // This comes last because it searches the symbol and pair indexes, which must hold the field
    // by then.
    noteNumbered(Keys.Field, Keys.Symbol, Index);
}

int TFormulFieldList::Add(TFormulField* Field)
{
    if (!Field)
        return -1;
    // Near the number table's limit the field is indexed at once, as the table needs.
    if (m_deferAdds && m_shared && m_items.size() + 1 < 0xFFFF) {
        // Looking through the list costs less than making the set of its members again.
        const bool complete = m_members.size() == m_items.size();
        if (complete ? m_members.contains(Field) : m_items.contains(Field))
            return -1;
        m_items.append(Field);
        // An incomplete set is left as it is; members() makes it again from m_items when it is
        // next needed.
        if (complete)
            m_members.insert(Field);
        ++m_structureStamp;
        m_deferred.append(keysOf(Field));
        return int(m_items.size()) - 1;
    }
    // The same object twice would be freed twice.
    if (members().contains(Field))
        return -1;
    // Must run before the append: it works out the positions of the deferred fields from the
    // present length of m_items, and one field more would shift them all by one.
    ownIndexes();
    m_items.append(Field);
    m_members.insert(Field);
    ++m_structureStamp;
    indexField(keysOf(Field), int(m_items.size()) - 1);
    return int(m_items.size()) - 1;
}

// The waiting fields never entered an index, so they can simply be dropped from m_deferred once
// the prototype covers them. Only the count is compared here; that the fields match the
// prototype's is the caller's part.
bool TFormulFieldList::ShareDeferred(const std::shared_ptr<const TFieldListPrototype>& Prototype)
{
    if (!Prototype || !m_shared || m_deferred.isEmpty() || Prototype->Count != m_items.size())
        return false;
    sharePrototype(Prototype);
    return true;
}

// Deliberately wide: it tries a case-blind comparison, the symbol index's own and the pair index's
// own on the part before '!' ("12" of "12!3"). A needless yes costs one settling of the indexes,
// while a wrong no would hide a field from the look-up.
bool TFormulFieldList::deferredMayHold(const QString& Symbol) const
{
    for (const TFieldKeys& keys : std::as_const(m_deferred))
        if (keys.Symbol.compare(Symbol, Qt::CaseInsensitive) == 0 || symbolsAsIs().CompareStrings(keys.Symbol, Symbol) == 0
            || pairsAsIs().CompareStrings(keys.Pair.section(u'!', 0, 0), Symbol) == 0)
            return true;
    return false;
}

void TFormulFieldList::AddMany(const QList<TFormulField*>& Fields)
{
    QList<std::pair<QString, TObject*>> symbols, numbers, order, pairs;
    QList<TFormulField*> added;
    if (Fields.isEmpty())
        return;
    // The loop tests and extends m_members directly, so the set has to be complete first. As
    // fields enter it on the way, one given twice in Fields is also taken once.
    members();
    ownIndexes();
    for (TFormulField* f : Fields) {
        if (!f || m_members.contains(f))
            continue;
        m_items.append(f);
        m_members.insert(f);
        added.append(f);
        if (!f->Symbol().isEmpty())
            symbols.append({f->Symbol(), f});
        const TFieldDefinition& def = *f->SharedDefinition().constData();
        const QString numberText = def.NumberKey.isEmpty() ? f->GetNumberText() : def.NumberKey;
        if (!numberText.isEmpty())
            numbers.append({numberText, f});
        if (hasOrder(f))
            order.append({MakeOrderKey(f->PositionNumber(), f->SwitchNumber()), f});
        if (hasPair(f))
            pairs.append({def.PairKey.isEmpty() ? TSubSymbolList::MakeKey(f->Symbol(), f->SubSymbol()) : def.PairKey, f});
    }
    if (added.isEmpty())
        return;
    ++m_structureStamp;
    m_symbols.AddObjects(symbols);
    m_numbers.AddObjects(numbers);
    m_order.AddObjects(order);
    m_pairs.AddObjects(pairs);
    // What a number finds is settled by the whole list now; a field that is not what
    // its number finds leaves the table as it was.
    for (int i = 0; i < added.size(); ++i)
        noteNumbered(added[i], added[i]->Symbol(), int(m_items.size() - added.size()) + i);
}

namespace {

// Index with each entry's object the list position of its field, plus one.
void indexByPosition(TStringList& Target, const TStringList& List, const QHash<const TObject*, int>& Positions)
{
    QList<TObject*> objects;
    objects.reserve(List.Count());
    for (int i = 0; i < List.Count(); ++i)
        objects.append(reinterpret_cast<TObject*>(quintptr(Positions.value(List.Objects(i), -1) + 1)));
    Target.SetItems(List.ToStringList(), objects);
}

// The objects are already positions here, not pointers, so they are carried over unchanged.
void copyIndex(TStringList& Target, const TStringList& Index)
{
    QList<TObject*> objects;
    objects.reserve(Index.Count());
    for (int i = 0; i < Index.Count(); ++i)
        objects.append(Index.Objects(i));
    Target.SetItems(Index.ToStringList(), objects);
}

// The prototype's index over the list's own fields.
void takeIndex(TStringList& List, const TStringList& Index, const QList<TFormulField*>& Fields)
{
    QList<TObject*> objects;
    objects.reserve(Index.Count());
    for (int i = 0; i < Index.Count(); ++i)
        objects.append(Fields[qsizetype(reinterpret_cast<quintptr>(Index.Objects(i))) - 1]);
    List.SetItems(Index.ToStringList(), objects);
}

}   // namespace

std::shared_ptr<const TFieldListPrototype> TFormulFieldList::MakePrototype() const
{
    // Settling deferred fields gives up m_shared, so if it is still set below, the list holds just
    // what that prototype describes and its indexes can be copied.
    settle();
    QHash<const TObject*, int> positions;
    positions.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i)
        positions.insert(m_items[i], i);
    auto made = std::make_shared<TFieldListPrototype>();
    if (m_shared) {
        // The same fields in the same order: the same indexes.
        copyIndex(made->Symbols, m_shared->Symbols);
        copyIndex(made->Numbers, m_shared->Numbers);
        copyIndex(made->Order, m_shared->Order);
        copyIndex(made->Pairs, m_shared->Pairs);
    } else {
        indexByPosition(made->Symbols, m_symbols, positions);
        indexByPosition(made->Numbers, m_numbers, positions);
        indexByPosition(made->Order, m_order, positions);
        indexByPosition(made->Pairs, m_pairs, positions);
    }
    made->Numbered = numbered();
    made->NumberedOff = numberedOff();
    made->Count = int(m_items.size());
    return made;
}

// The common last step of adopting, extending and sharing deferred fields. m_items must already
// match the prototype, as from here on its positions are read against it. The raised stamp makes
// Stage() answer nullptr until SetStage is called again.
void TFormulFieldList::sharePrototype(const std::shared_ptr<const TFieldListPrototype>& Prototype)
{
    ++m_structureStamp;
    m_shared = Prototype;
    m_deferred.clear();
    m_symbols.Clear();
    m_numbers.Clear();
    m_order.Clear();
    m_pairs.Clear();
    forgetNumbered();
}

void TFormulFieldList::ownIndexes() const
{
    if (m_shared) {
        // m_shared is emptied before the indexes are filled, so that entry() reads the new objects
        // as pointers and not as positions. The local copy keeps the prototype alive meanwhile.
        const std::shared_ptr<const TFieldListPrototype> shared = std::exchange(m_shared, nullptr);
        takeIndex(m_symbols, shared->Symbols, m_items);
        takeIndex(m_numbers, shared->Numbers, m_items);
        takeIndex(m_order, shared->Order, m_items);
        takeIndex(m_pairs, shared->Pairs, m_items);
        m_numbered = shared->Numbered;
        m_numberedOff = shared->NumberedOff;
    }
    // In the order they came, each as it was when it came: as if added one by one.
    const QList<TFieldKeys> deferred = std::exchange(m_deferred, {});
    const int first = int(m_items.size() - deferred.size());
    for (int i = 0; i < deferred.size(); ++i)
        indexField(deferred[i], first + i);
}

bool TFormulFieldList::AdoptPrototype(const std::shared_ptr<const TFieldListPrototype>& Prototype,
                                      const QList<TFormulField*>& Fields)
{
    if (!Prototype || !m_items.isEmpty() || Fields.size() != Prototype->Count)
        return false;
    m_items = Fields;
    m_members.clear();
    sharePrototype(Prototype);
    return true;
}

bool TFormulFieldList::ExtendToPrototype(const std::shared_ptr<const TFieldListPrototype>& Prototype,
                                         const QList<TFormulField*>& Added)
{
    if (!Prototype || m_items.size() + Added.size() != Prototype->Count)
        return false;
    // All of Added is checked before anything changes. The set catches a field that appears twice
    // within Added, which Contains cannot see.
    QSet<const TFormulField*> added;
    added.reserve(Added.size());
    for (const TFormulField* f : Added)
        if (!f || Contains(f) || added.contains(f))
            return false;
        else
            added.insert(f);
    // Exactly as long as the prototype's: a set holds thousands of these lists.
    m_items.reserve(Prototype->Count);
    m_items.append(Added);
    m_members.clear();
    sharePrototype(Prototype);
    return true;
}

TFormulField* TFormulFieldList::GetField(int I) const
{
    if (I < 0 || I >= m_items.size())
        ListIndexError(I);
    return m_items[I];
}

TFormulField* TFormulFieldList::FindField(const QString& Symbol, const QString& SubSymbol, bool PreferEditable,
                                          bool LowestSwitch, bool ByPair) const
{
    // A plain look-up that no field waiting outside the indexes could answer reads them as
    // they stand.
    if (PreferEditable || LowestSwitch || deferredMayHold(Symbol))
        settle();
    // Taken only after settling, which may release the prototype these references would point
    // into.
    const TStringList& bySymbol = symbolsAsIs();
    const TSubSymbolList& byPair = pairsAsIs();
    TFormulField* found = nullptr;
    int i = 0;
    // With ByPair an empty sub-symbol means the field that has none; without it, an empty
    // sub-symbol means the first entry of the symbol.
    if (!SubSymbol.isEmpty() || ByPair) {
        if (!byPair.FindSymbol(Symbol, SubSymbol, i))
            return nullptr;
        found = entry(byPair, i);
    } else {
        if (!bySymbol.Find(Symbol, i))
            return nullptr;
        found = entry(bySymbol, i);
        // Goes from the found field's place in the pair index back to the first pair of the
        // symbol: with 12!1, 12!2, 12!3 and 12!3 found, j falls from 2 to 0 and 12!1 is the
        // result.
        if (LowestSwitch && !found->SubSymbol().isEmpty()) {
            int j = 0;
            byPair.FindSymbol(found->Symbol(), found->SubSymbol(), j);
            while (j > 0 && byPair.GetSymbol(j - 1).compare(Symbol, Qt::CaseInsensitive) == 0)
                --j;
            if (j < byPair.Count())
                found = entry(byPair, j);
        }
    }
    if (!PreferEditable || !(found->ReadOnly() || found->Hidden()))
        return found;

    // The field may have come from the pair index, so its place in the symbol index is looked up
    // by its own symbol. Without an entry there it has no neighbours to try, and it is returned as
    // it is.
    const int own = indexOfEntry(bySymbol, found->Symbol(), found);
    if (own < 0)
        return found;
    auto sameSymbol = [&](int k) { return bySymbol.CompareStrings(bySymbol[k], found->Symbol()) == 0; };
    auto editable = [](const TFormulField* f) { return !f->ReadOnly() && !f->Hidden(); };
    // Earlier entries are tried first, nearest first, then later ones. If none is editable, the
    // last one examined is returned, not the one first found: for A, B, C all read-only with B
    // found, that is C.
    TFormulField* examined = found;
    for (int k = own - 1; k >= 0 && sameSymbol(k); --k) {
        examined = entry(bySymbol, k);
        if (editable(examined))
            return examined;
    }
    for (int k = own + 1; k < bySymbol.Count() && sameSymbol(k); ++k) {
        examined = entry(bySymbol, k);
        if (editable(examined))
            return examined;
    }
    return examined;
}

TFormulField* TFormulFieldList::findNumberedUncached(int Number) const
{
    const QString key = QString::number(Number);
    if (TFormulField* bare = FindField(key, QString(), false, false, true))
        return bare;
    return FindField(key);
}

// The indexes change only as fields arrive, and a newcomer either is what its
// number now finds or leaves that as it was: the table follows without searching
// again for what it knows.
// Position numbers of the forms stay far below; a larger one is looked up by its text.
constexpr int kNumberedSlots = 4096;

// Field must already be in m_items and in the symbol and pair indexes, as the ordinary search
// decides whether it belongs in the table.
void TFormulFieldList::noteNumbered(TFormulField* Field, const QString& Symbol, int Index) const
{
    const int n = plainNumber(Symbol);
    if (n < 0 || n >= kNumberedSlots || m_numberedOff)
        return;
    // A slot holds the position plus one in 16 bits. From 65535 fields on the table is dropped,
    // and numbers are searched by text instead.
    if (m_items.size() >= 0xFFFF) {
        m_numberedOff = true;
        m_numbered = {};
        return;
    }
    // If "12" without a sub-symbol is in the list and "12" with sub-symbol "2" arrives, the search
    // still finds the former, and the slot stays.
    if (findNumberedUncached(n) != Field)
        return;
    const std::size_t slot = std::size_t(n);
    if (slot >= m_numbered.size()) {
        // Fields come mostly in rising numbers: grow by half, not by one.
        m_numbered.reserve(std::max(slot + 1, m_numbered.size() + m_numbered.size() / 2));
        m_numbered.resize(slot + 1, 0);
    }
    m_numbered[slot] = std::uint16_t(Index + 1);
}

// The slower way behind FindNumbered, for when fields are deferred, the table is off or the number
// lies outside it. Negative numbers and those from kNumberedSlots up are never in the table and go
// to the text search.
TFormulField* TFormulFieldList::findNumbered(int Number) const
{
    settle();
    const TFieldListPrototype* shared = m_shared.get();
    if ((shared ? shared->NumberedOff : m_numberedOff) || Number < 0 || Number >= kNumberedSlots)
        return findNumberedUncached(Number);
    const std::size_t slot = std::size_t(Number);
    const std::vector<std::uint16_t>& table = shared ? shared->Numbered : m_numbered;
    const std::uint16_t at = slot < table.size() ? table[slot] : 0;
    return at ? m_items[at - 1] : nullptr;
}

// The table is switched on again because the list that was too long for it is being emptied or now
// reads a prototype's table.
void TFormulFieldList::forgetNumbered()
{
    m_numbered = {};
    m_numberedOff = false;
}

TFormulField* TFormulFieldList::FindByFullSymbol(const QString& Key) const
{
    QString symbol, subSymbol;
    if (!SplitFullSymbol(Key, symbol, subSymbol))
        return nullptr;
    // ByPair makes a key with an empty sub-symbol find the field without one, rather than
    // whichever field of the symbol comes first.
    return FindField(symbol, subSymbol, false, false, true);
}

TFormulField* TFormulFieldList::FindByNumberText(const QString& Text) const
{
    int i = 0;
    if (!numbers().Find(Text, i))
        return nullptr;
    // The boxes of a switch group share its printed number; the group holds the value.
    TFormulField* first = entry(numbers(), i);
    // Passes over boxes that belong to a group until it meets a field that does not; if all of
    // them are in groups, the first entry is the answer.
    for (int j = i; j < numbers().Count() && numbers().CompareStrings(numbers()[j], Text) == 0; ++j)
        if (!entry(numbers(), j)->InGroup())
            return entry(numbers(), j);
    return first;
}

bool TFormulFieldList::CollectFields(const QString& Symbol, const QString& SubSymbol, TFormulFieldList* Target) const
{
    if (!Target)
        return false;
    int i = 0;
    // The result of Find can be ignored: when the symbol is missing, the loop's own comparison
    // ends it at once.
    symbols().Find(Symbol, i);
    bool any = false;
    for (; i < symbols().Count() && symbols().CompareStrings(symbols()[i], Symbol) == 0; ++i) {
        TFormulField* f = entry(symbols(), i);
        // The index may treat symbols as equal that differ in their exact text, so both parts are
        // compared again here.
        if (f->Symbol() != Symbol || (!SubSymbol.isEmpty() && f->SubSymbol() != SubSymbol))
            continue;
        // Add refuses a field Target already holds, so a true result means that a field matched,
        // not that Target grew.
        Target->Add(f);
        any = true;
    }
    return any;
}

int TFormulFieldList::orderIndexOf(const TFormulField* Field) const
{
    if (!hasOrder(Field))
        return -1;
    // The key is made from the field's present numbers, which must be the ones it was indexed
    // with, or the entry is not found.
    return indexOfEntry(order(), MakeOrderKey(Field->PositionNumber(), Field->SwitchNumber()), Field);
}

TFormulField* TFormulFieldList::NextField(const TFormulField* Field) const
{
    if (!Field) {
        if (order().Count() > 0)
            return entry(order(), 0);
        // When no field has an entry order, creation order supplies the starting field.
        return m_items.isEmpty() ? nullptr : m_items.first();
    }
    const int i = orderIndexOf(Field);
    return i >= 0 && i + 1 < order().Count() ? entry(order(), i + 1) : nullptr;
}

TFormulField* TFormulFieldList::PriorField(const TFormulField* Field) const
{
    if (!Field) {
        if (order().Count() > 0)
            return entry(order(), order().Count() - 1);
        return m_items.isEmpty() ? nullptr : m_items.last();
    }
    const int i = orderIndexOf(Field);
    // Covers two cases at once: -1 for a field without an order entry, and 0 for the first field,
    // which has none before it.
    return i > 0 ? entry(order(), i - 1) : nullptr;
}

// Padding with spaces makes text order follow number order: (9, 1) gives "   9   1", which sorts
// before "  12   3" for (12, 3). This holds for numbers of up to four digits; longer ones are not
// cut and would break the alignment.
QString TFormulFieldList::MakeOrderKey(int PositionNumber, int SwitchNumber)
{
    // Every document of a form keys its entry order by the same few hundred pairs:
    // one text a pair, shared, instead of one a field of every document.
    thread_local QHash<std::pair<int, int>, QString> keys;
    // A pair not met before gets an empty string here, and a finished key is never empty, so
    // emptiness marks a key still to be made. The hash is one per thread and needs no lock.
    QString& key = keys[{PositionNumber, SwitchNumber}];
    if (key.isEmpty())
        key = QString::number(PositionNumber).rightJustified(4, u' ') + QString::number(SwitchNumber).rightJustified(4, u' ');
    return key;
}

// The SetDeferAdds setting survives, but it has no effect until the list stands on a prototype
// again.
void TFormulFieldList::Clear()
{
    ++m_structureStamp;
    m_shared.reset();
    m_deferred.clear();
    forgetNumbered();
    m_items.clear();
    m_members.clear();
    m_symbols.Clear();
    m_numbers.Clear();
    m_order.Clear();
    m_pairs.Clear();
}

// Other lists filled from this one, as by CollectFields, hold the same pointers and must not use
// them afterwards.
void TFormulFieldList::FreeFields()
{
    ++m_structureStamp;
    m_shared.reset();
    m_deferred.clear();
    forgetNumbered();
    m_symbols.Clear();
    m_numbers.Clear();
    m_order.Clear();
    m_pairs.Clear();
    m_members.clear();
    // Fields unhook themselves from their groups and links as they go.
    const QList<TFormulField*> items = std::exchange(m_items, {});
    for (TFormulField* f : items)
        std::unique_ptr<TFormulField> owned(f);
}

void TFormulFieldList::ClearValues()
{
    // Each document is marked once, not once a field.
    TFormulData* marked = nullptr;
    for (TFormulField* f : std::as_const(m_items)) {
        f->ClearValue(false);
        // Only the document marked last is remembered, so a document is marked once as long as its
        // fields stand together. Fields without a document are passed over.
        if (TFormulData* d = f->FormulData(); d && d != marked) {
            d->MarkDataChanged();
            marked = d;
        }
    }
}

void TFormulFieldList::ResetChangeFlags()
{
    for (TFormulField* f : std::as_const(m_items)) {
        f->SetChangedFlag(false);
        f->SetModified(false);
    }
}

void TFormulFieldList::NumberTextChanged(TFormulField* Field, const QString& OldKey)
{
    if (!Field || !Contains(Field))
        return;
    // A prototype may serve other lists and must not be changed, so the list needs indexes of its
    // own first. Fields still deferred enter under the keys they had when added, which lets OldKey
    // find them below.
    ownIndexes();
    ++m_structureStamp;
    // When the old text was empty there is no entry to remove, and the field is just added. The
    // other indexes and the number table are not keyed by number text and stay as they are.
    const int i = indexOfEntry(m_numbers, OldKey, Field);
    if (i >= 0)
        m_numbers.Delete(i);
    const QString key = Field->GetNumberText();
    if (!key.isEmpty())
        m_numbers.AddObject(key, Field);
}
