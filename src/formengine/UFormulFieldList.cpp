#include "formengine/UFormulFieldList.h"

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulField.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

void makeSortedIndex(TStringList& List)
{
    List.SetSorted(true);
    List.SetDuplicates(TDuplicates::dupAccept);
}

TFormulField* fieldAt(const TStringList& List, int I) { return static_cast<TFormulField*>(List.Objects(I)); }

// The entry of Key whose object is Field, -1 when there is none.
int indexOfEntry(const TStringList& List, const QString& Key, const TFormulField* Field)
{
    int i = 0;
    if (!List.Find(Key, i))
        return -1;
    for (; i < List.Count() && List.CompareStrings(List[i], Key) == 0; ++i)
        if (List.Objects(i) == Field)
            return i;
    return -1;
}

// The value of a symbol written as a plain decimal number ("0" or no leading zero),
// -1 for any other symbol: only such a symbol is the text a number look-up makes.
int plainNumber(const QString& Symbol)
{
    constexpr int kLargest = 65535;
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

bool hasPair(const TFormulField* F) { return !(F->Symbol().isEmpty() && F->SubSymbol().isEmpty()); }
bool hasOrder(const TFormulField* F) { return F->PositionNumber() > 0 || F->SwitchNumber() > 0; }

}   // namespace

TFormulFieldList::TFormulFieldList()
{
    makeSortedIndex(m_symbols);
    makeSortedIndex(m_numbers);
    makeSortedIndex(m_order);
}

TFormulFieldList::~TFormulFieldList() = default;

int TFormulFieldList::Add(TFormulField* Field)
{
    // The same object twice would be freed twice.
    if (!Field || m_members.contains(Field))
        return -1;
    m_items.append(Field);
    m_members.insert(Field);
    ++m_structureStamp;
    if (!Field->Symbol().isEmpty())
        m_symbols.AddObject(Field->Symbol(), Field);
    // Keys kept with a shared definition are the same for every document.
    const TFieldDefinition& def = *Field->SharedDefinition().constData();
    const QString numberText = def.NumberKey.isEmpty() ? Field->GetNumberText() : def.NumberKey;
    if (!numberText.isEmpty())
        m_numbers.AddObject(numberText, Field);
    if (hasOrder(Field))
        m_order.AddObject(MakeOrderKey(Field->PositionNumber(), Field->SwitchNumber()), Field);
    if (hasPair(Field))
        m_pairs.AddObject(def.PairKey.isEmpty() ? TSubSymbolList::MakeKey(Field->Symbol(), Field->SubSymbol()) : def.PairKey,
                          Field);
    noteNumbered(Field, int(m_items.size()) - 1);
    return int(m_items.size()) - 1;
}

void TFormulFieldList::AddMany(const QList<TFormulField*>& Fields)
{
    QList<std::pair<QString, TObject*>> symbols, numbers, order, pairs;
    QList<TFormulField*> added;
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
        noteNumbered(added[i], int(m_items.size() - added.size()) + i);
}

namespace {

TFieldListPrototype::TIndex indexByPosition(const TStringList& List, const QHash<const TObject*, int>& Positions)
{
    TFieldListPrototype::TIndex index;
    index.Keys.reserve(List.Count());
    index.Items.reserve(List.Count());
    for (int i = 0; i < List.Count(); ++i) {
        index.Keys.append(List[i]);
        index.Items.append(Positions.value(List.Objects(i), -1));
    }
    return index;
}

void takeIndex(TStringList& List, const TFieldListPrototype::TIndex& Index, const QList<TFormulField*>& Fields)
{
    QList<TObject*> objects;
    objects.reserve(Index.Items.size());
    for (const int i : Index.Items)
        objects.append(Fields[i]);
    List.SetItems(Index.Keys, objects);
}

}   // namespace

std::shared_ptr<const TFieldListPrototype> TFormulFieldList::MakePrototype() const
{
    QHash<const TObject*, int> positions;
    positions.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i)
        positions.insert(m_items[i], i);
    auto made = std::make_shared<TFieldListPrototype>();
    made->Symbols = indexByPosition(m_symbols, positions);
    made->Numbers = indexByPosition(m_numbers, positions);
    made->Order = indexByPosition(m_order, positions);
    made->Pairs = indexByPosition(m_pairs, positions);
    made->Numbered = m_numbered;
    made->NumberedOff = m_numberedOff;
    made->Count = int(m_items.size());
    return made;
}

void TFormulFieldList::takePrototypeIndexes(const TFieldListPrototype& Prototype)
{
    ++m_structureStamp;
    takeIndex(m_symbols, Prototype.Symbols, m_items);
    takeIndex(m_numbers, Prototype.Numbers, m_items);
    takeIndex(m_order, Prototype.Order, m_items);
    takeIndex(m_pairs, Prototype.Pairs, m_items);
    m_numbered = Prototype.Numbered;
    m_numberedOff = Prototype.NumberedOff;
}

bool TFormulFieldList::AdoptPrototype(const TFieldListPrototype& Prototype, const QList<TFormulField*>& Fields)
{
    if (!m_items.isEmpty() || Fields.size() != Prototype.Count)
        return false;
    m_items = Fields;
    m_members.reserve(Fields.size());
    for (TFormulField* f : Fields)
        m_members.insert(f);
    takePrototypeIndexes(Prototype);
    return true;
}

bool TFormulFieldList::ExtendToPrototype(const TFieldListPrototype& Prototype, const QList<TFormulField*>& Added)
{
    if (m_items.size() + Added.size() != Prototype.Count)
        return false;
    for (const TFormulField* f : Added)
        if (!f || m_members.contains(f))
            return false;
    m_items.append(Added);
    for (TFormulField* f : Added)
        m_members.insert(f);
    if (m_members.size() != m_items.size()) {
        // The same field twice in Added.
        m_items.resize(m_items.size() - Added.size());
        for (TFormulField* f : Added)
            m_members.remove(f);
        return false;
    }
    takePrototypeIndexes(Prototype);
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
    TFormulField* found = nullptr;
    int i = 0;
    if (!SubSymbol.isEmpty() || ByPair) {
        if (!m_pairs.FindSymbol(Symbol, SubSymbol, i))
            return nullptr;
        found = fieldAt(m_pairs, i);
    } else {
        if (!m_symbols.Find(Symbol, i))
            return nullptr;
        found = fieldAt(m_symbols, i);
        if (LowestSwitch && !found->SubSymbol().isEmpty()) {
            int j = 0;
            m_pairs.FindSymbol(found->Symbol(), found->SubSymbol(), j);
            while (j > 0 && m_pairs.GetSymbol(j - 1).compare(Symbol, Qt::CaseInsensitive) == 0)
                --j;
            if (j < m_pairs.Count())
                found = fieldAt(m_pairs, j);
        }
    }
    if (!PreferEditable || !(found->ReadOnly() || found->Hidden()))
        return found;

    const int own = indexOfEntry(m_symbols, found->Symbol(), found);
    if (own < 0)
        return found;
    auto sameSymbol = [&](int k) { return m_symbols.CompareStrings(m_symbols[k], found->Symbol()) == 0; };
    auto editable = [](const TFormulField* f) { return !f->ReadOnly() && !f->Hidden(); };
    TFormulField* examined = found;
    for (int k = own - 1; k >= 0 && sameSymbol(k); --k) {
        examined = fieldAt(m_symbols, k);
        if (editable(examined))
            return examined;
    }
    for (int k = own + 1; k < m_symbols.Count() && sameSymbol(k); ++k) {
        examined = fieldAt(m_symbols, k);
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

void TFormulFieldList::noteNumbered(TFormulField* Field, int Index)
{
    const int n = plainNumber(Field->Symbol());
    if (n < 0 || n >= kNumberedSlots || m_numberedOff)
        return;
    if (m_items.size() >= 0xFFFF) {
        m_numberedOff = true;
        m_numbered = {};
        return;
    }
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

TFormulField* TFormulFieldList::FindNumbered(int Number) const
{
    if (m_numberedOff || Number < 0 || Number >= kNumberedSlots)
        return findNumberedUncached(Number);
    const std::size_t slot = std::size_t(Number);
    const std::uint16_t at = slot < m_numbered.size() ? m_numbered[slot] : 0;
    return at ? m_items[at - 1] : nullptr;
}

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
    return FindField(symbol, subSymbol, false, false, true);
}

TFormulField* TFormulFieldList::FindByNumberText(const QString& Text) const
{
    int i = 0;
    if (!m_numbers.Find(Text, i))
        return nullptr;
    // The boxes of a switch group share its printed number; the group holds the value.
    TFormulField* first = fieldAt(m_numbers, i);
    for (int j = i; j < m_numbers.Count() && m_numbers.CompareStrings(m_numbers[j], Text) == 0; ++j)
        if (!fieldAt(m_numbers, j)->InGroup())
            return fieldAt(m_numbers, j);
    return first;
}

bool TFormulFieldList::CollectFields(const QString& Symbol, const QString& SubSymbol, TFormulFieldList* Target) const
{
    if (!Target)
        return false;
    int i = 0;
    m_symbols.Find(Symbol, i);
    bool any = false;
    for (; i < m_symbols.Count() && m_symbols.CompareStrings(m_symbols[i], Symbol) == 0; ++i) {
        TFormulField* f = fieldAt(m_symbols, i);
        if (f->Symbol() != Symbol || (!SubSymbol.isEmpty() && f->SubSymbol() != SubSymbol))
            continue;
        Target->Add(f);
        any = true;
    }
    return any;
}

int TFormulFieldList::orderIndexOf(const TFormulField* Field) const
{
    if (!hasOrder(Field))
        return -1;
    return indexOfEntry(m_order, MakeOrderKey(Field->PositionNumber(), Field->SwitchNumber()), Field);
}

TFormulField* TFormulFieldList::NextField(const TFormulField* Field) const
{
    if (!Field) {
        if (m_order.Count() > 0)
            return fieldAt(m_order, 0);
        return m_items.isEmpty() ? nullptr : m_items.first();
    }
    const int i = orderIndexOf(Field);
    return i >= 0 && i + 1 < m_order.Count() ? fieldAt(m_order, i + 1) : nullptr;
}

TFormulField* TFormulFieldList::PriorField(const TFormulField* Field) const
{
    if (!Field) {
        if (m_order.Count() > 0)
            return fieldAt(m_order, m_order.Count() - 1);
        return m_items.isEmpty() ? nullptr : m_items.last();
    }
    const int i = orderIndexOf(Field);
    return i > 0 ? fieldAt(m_order, i - 1) : nullptr;
}

QString TFormulFieldList::MakeOrderKey(int PositionNumber, int SwitchNumber)
{
    // Every document of a form keys its entry order by the same few hundred pairs:
    // one text a pair, shared, instead of one a field of every document.
    thread_local QHash<std::pair<int, int>, QString> keys;
    QString& key = keys[{PositionNumber, SwitchNumber}];
    if (key.isEmpty())
        key = QString::number(PositionNumber).rightJustified(4, u' ') + QString::number(SwitchNumber).rightJustified(4, u' ');
    return key;
}

void TFormulFieldList::Clear()
{
    ++m_structureStamp;
    forgetNumbered();
    m_items.clear();
    m_members.clear();
    m_symbols.Clear();
    m_numbers.Clear();
    m_order.Clear();
    m_pairs.Clear();
}

void TFormulFieldList::FreeFields()
{
    ++m_structureStamp;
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
    for (TFormulField* f : std::as_const(m_items))
        f->ClearValue();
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
    if (!Field || !m_members.contains(Field))
        return;
    ++m_structureStamp;
    const int i = indexOfEntry(m_numbers, OldKey, Field);
    if (i >= 0)
        m_numbers.Delete(i);
    const QString key = Field->GetNumberText();
    if (!key.isEmpty())
        m_numbers.AddObject(key, Field);
}
