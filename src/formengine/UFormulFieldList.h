#pragma once
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "formengine/USubSymbolList.h"
#include "foundation/TStringList.h"

class TFormulField;

// The indexes of a field list by list position: a list built from the same fields in
// the same order looks its fields up in them, without sorting again or holding indexes of
// its own (a set holds thousands of documents of one form). An entry's object is one more
// than the list position of its field.
struct TFieldListPrototype {
    TFieldListPrototype();
    TStringList Symbols, Numbers, Order;
    TSubSymbolList Pairs;
    std::vector<std::uint16_t> Numbered;
    bool NumberedOff = false;
    int Count = 0;
};

// The fields of a document in creation order, with four indexes: by symbol,
// by number text, by entry order (position and switch number) and by the pair
// symbol!sub-symbol. The list does not own its fields: FreeFields frees them.
class TFormulFieldList {
public:
    TFormulFieldList();
    ~TFormulFieldList();
    TFormulFieldList(const TFormulFieldList&) = delete;
    TFormulFieldList& operator=(const TFormulFieldList&) = delete;

    // -1 for nullptr or a field already in the list; else its list index. A
    // second field with the same symbol and sub-symbol is accepted.
    int Add(TFormulField* Field);
    // Adds the fields as Add does one by one, with each index sorted once: a document
    // read with many fields the form does not have stays n log n.
    void AddMany(const QList<TFormulField*>& Fields);
    int Count() const { return int(m_items.size()); }
    // The indexes as they stand, by list position.
    std::shared_ptr<const TFieldListPrototype> MakePrototype() const;
    // An empty list takes Fields, which are what the prototype's list held in that order
    // (their keys included), with the prototype's indexes. False, and nothing taken,
    // when the list is not empty or the count differs.
    bool AdoptPrototype(const std::shared_ptr<const TFieldListPrototype>& Prototype,
                        const QList<TFormulField*>& Fields);
    // The list, holding the first fields of the prototype's list, takes Added, the rest
    // of them in order, with the prototype's indexes. False, and nothing taken, when the
    // counts differ or one of Added is in the list already.
    bool ExtendToPrototype(const std::shared_ptr<const TFieldListPrototype>& Prototype,
                           const QList<TFormulField*>& Added);
    // The prototype the list stands as: set when the list was made from it or it from the
    // list, and forgotten at the first change of the structure after. Documents that stand
    // as the same prototype have fields alike in all the entry order and links are made of.
    const TFieldListPrototype* Stage() const { return m_stageStamp == m_structureStamp ? m_stage : nullptr; }
    // While on, a field added to a list that looks up through a prototype's indexes stays
    // out of them until a look-up could find it or the list changes otherwise: a document
    // that makes a field or two more than its prototype then need not copy every index.
    void SetDeferAdds(bool On) { m_deferAdds = On; }
    // The list, whose fields stand at every index as the prototype's list's did, takes the
    // prototype's indexes; only while every field added since it last took indexes is
    // still out of them. False, and nothing changed, otherwise.
    bool ShareDeferred(const std::shared_ptr<const TFieldListPrototype>& Prototype);
    void SetStage(const TFieldListPrototype* Prototype)
    {
        m_stage = Prototype;
        m_stageStamp = m_structureStamp;
    }
    TFormulField* GetField(int I) const;
    TFormulField* operator[](int I) const { return GetField(I); }
    bool Contains(const TFormulField* Field) const { return members().contains(Field); }

    // A sub-symbol or ByPair looks the pair up; otherwise the symbol. LowestSwitch
    // goes back to the first pair of the symbol; PreferEditable passes over
    // read-only and hidden fields of the same symbol.
    TFormulField* FindField(const QString& Symbol, const QString& SubSymbol = QString(), bool PreferEditable = false,
                            bool LowestSwitch = false, bool ByPair = false) const;
    // The field a calculation means by a position number: the one with that symbol
    // and no sub-symbol, else the first of the symbol. Kept per number, as the
    // calculation asks for the same positions over and over.
    TFormulField* FindNumbered(int Number) const
    {
        // Asked over and over in every pass: a number in the table is read here at once.
        if (m_deferred.isEmpty()) {
            const TFieldListPrototype* shared = m_shared.get();
            const std::vector<std::uint16_t>& table = shared ? shared->Numbered : m_numbered;
            if (!(shared ? shared->NumberedOff : m_numberedOff) && std::size_t(Number) < table.size()) {
                const std::uint16_t at = table[std::size_t(Number)];
                return at ? m_items[at - 1] : nullptr;
            }
        }
        return findNumbered(Number);
    }
    TFormulField* FindByFullSymbol(const QString& Key) const;
    TFormulField* FindByNumberText(const QString& Text) const;
    // Adds every field of Symbol (and SubSymbol, when given; both exact) to Target.
    bool CollectFields(const QString& Symbol, const QString& SubSymbol, TFormulFieldList* Target) const;
    // In entry order; nullptr starts at the first (last) field.
    TFormulField* NextField(const TFormulField* Field) const;
    TFormulField* PriorField(const TFormulField* Field) const;

    static QString MakeOrderKey(int PositionNumber, int SwitchNumber);

    void Clear();            // list and indexes emptied, fields not freed
    void FreeFields();
    void ClearValues();
    void ResetChangeFlags();

    // The field's number text was OldKey; re-keys it when it is in the list.
    void NumberTextChanged(TFormulField* Field, const QString& OldKey);

    // Changes whenever a field joins or leaves the list or changes what the entry
    // order is made of (its symbols, kind, switches, linked copies).
    std::uint32_t StructureStamp() const { return m_structureStamp; }
    void StructureChanged() { ++m_structureStamp; }

    QList<TFormulField*>::const_iterator begin() const { return m_items.cbegin(); }
    QList<TFormulField*>::const_iterator end() const { return m_items.cend(); }

private:
    int orderIndexOf(const TFormulField* Field) const;
    // Looks up through the prototype's indexes from now on.
    void sharePrototype(const std::shared_ptr<const TFieldListPrototype>& Prototype);
    // Indexes of the list's own, made from the prototype's, with the deferred fields in
    // them, before the list changes.
    void ownIndexes() const;
    // The deferred fields taken into the indexes, before they are read.
    void settle() const
    {
        if (!m_deferred.isEmpty())
            ownIndexes();
    }
    // Whether a deferred field has a symbol a look-up of Symbol would take.
    bool deferredMayHold(const QString& Symbol) const;
    const TStringList& symbols() const
    {
        settle();
        return symbolsAsIs();
    }
    const TStringList& numbers() const
    {
        settle();
        return m_shared ? m_shared->Numbers : m_numbers;
    }
    const TStringList& order() const
    {
        settle();
        return m_shared ? m_shared->Order : m_order;
    }
    const TSubSymbolList& pairs() const
    {
        settle();
        return pairsAsIs();
    }
    const std::vector<std::uint16_t>& numbered() const
    {
        settle();
        return m_shared ? m_shared->Numbered : m_numbered;
    }
    bool numberedOff() const
    {
        settle();
        return m_shared ? m_shared->NumberedOff : m_numberedOff;
    }
    // As they stand, without the deferred fields.
    const TStringList& symbolsAsIs() const { return m_shared ? m_shared->Symbols : m_symbols; }
    const TSubSymbolList& pairsAsIs() const { return m_shared ? m_shared->Pairs : m_pairs; }
    // A field's keys in the four indexes, as they are when it joins the list.
    struct TFieldKeys {
        TFormulField* Field = nullptr;
        QString Symbol, Number, Order, Pair;
    };
    static TFieldKeys keysOf(TFormulField* Field);
    // Enters a field at list index Index into the list's own indexes.
    void indexField(const TFieldKeys& Keys, int Index) const;
    // The field of entry I of one of the indexes above.
    TFormulField* entry(const TStringList& Index, int I) const;
    int indexOfEntry(const TStringList& Index, const QString& Key, const TFormulField* Field) const;
    // Made again when a list that took a prototype's indexes is first asked.
    const QSet<const TFormulField*>& members() const;
    TFormulField* findNumbered(int Number) const;
    TFormulField* findNumberedUncached(int Number) const;
    void noteNumbered(TFormulField* Field, const QString& Symbol, int Index) const;
    void forgetNumbered();

    QList<TFormulField*> m_items;
    mutable QSet<const TFormulField*> m_members;   // complete when as large as m_items
    // The indexes are settled when first read after fields were deferred.
    mutable std::shared_ptr<const TFieldListPrototype> m_shared;
    mutable TStringList m_symbols;
    mutable TStringList m_numbers;
    mutable TStringList m_order;
    mutable TSubSymbolList m_pairs;
    // Fields at the end of m_items not yet in the indexes (only while m_shared is set).
    mutable QList<TFieldKeys> m_deferred;
    bool m_deferAdds = false;
    std::uint32_t m_structureStamp = 0;
    const TFieldListPrototype* m_stage = nullptr;
    std::uint32_t m_stageStamp = 0;
    // By number: one more than the list index of the field the number finds, 0 for
    // none. Kept up to date as fields arrive; off once the list is too long for it.
    mutable std::vector<std::uint16_t> m_numbered;
    mutable bool m_numberedOff = false;
};
