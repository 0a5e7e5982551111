#pragma once
#include <QString>

#include "foundation/TStringList.h"

class TFormulData;

// The pair index of a field list: keys "<symbol>!<sub-symbol>", sorted without
// regard to case, duplicates accepted; objects are the fields.
class TSubSymbolList : public TStringList {
public:
    TSubSymbolList();

    static QString MakeKey(const QString& Symbol, const QString& SubSymbol);
    // Index: the first entry with the key, or where it would be inserted.
    bool FindSymbol(const QString& Symbol, const QString& SubSymbol, int& Index) const;
    // The key at Index up to its first "!" (the whole key without one).
    QString GetSymbol(int Index) const;
};

// The documents a document is attached to, in the order added; not owned.
class TMainDatas : public TStringList {
public:
    // -1, and nothing added, for nullptr.
    int AddData(TFormulData* Document);
    TFormulData* GetData(int I) const;
    int IndexOfData(const TFormulData* Document) const;
};
