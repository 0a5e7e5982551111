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
    TFormulField* FindNumbered(int Number) const;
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
    // Indexes of the list's own, made from the prototype's, before the list changes.
    void ownIndexes();
    const TStringList& symbols() const { return m_shared ? m_shared->Symbols : m_symbols; }
    const TStringList& numbers() const { return m_shared ? m_shared->Numbers : m_numbers; }
    const TStringList& order() const { return m_shared ? m_shared->Order : m_order; }
    const TSubSymbolList& pairs() const { return m_shared ? m_shared->Pairs : m_pairs; }
    const std::vector<std::uint16_t>& numbered() const { return m_shared ? m_shared->Numbered : m_numbered; }
    bool numberedOff() const { return m_shared ? m_shared->NumberedOff : m_numberedOff; }
    // The field of entry I of one of the indexes above.
    TFormulField* entry(const TStringList& Index, int I) const;
    int indexOfEntry(const TStringList& Index, const QString& Key, const TFormulField* Field) const;
    // Made again when a list that took a prototype's indexes is first asked.
    const QSet<const TFormulField*>& members() const;
    TFormulField* findNumberedUncached(int Number) const;
    void noteNumbered(TFormulField* Field, int Index);
    void forgetNumbered();

    QList<TFormulField*> m_items;
    mutable QSet<const TFormulField*> m_members;   // complete when as large as m_items
    std::shared_ptr<const TFieldListPrototype> m_shared;
    TStringList m_symbols;
    TStringList m_numbers;
    TStringList m_order;
    TSubSymbolList m_pairs;
    std::uint32_t m_structureStamp = 0;
    const TFieldListPrototype* m_stage = nullptr;
    std::uint32_t m_stageStamp = 0;
    // By number: one more than the list index of the field the number finds, 0 for
    // none. Kept up to date as fields arrive; off once the list is too long for it.
    std::vector<std::uint16_t> m_numbered;
    bool m_numberedOff = false;
};
