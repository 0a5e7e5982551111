/*
 * Keeps form fields findable by the pair of symbol and sub-symbol, joined into one key in a sorted
 * list, and keeps a separate list of attached documents, found by pointer because their strings
 * are empty.
 */
#include "formengine/USubSymbolList.h"

#include "formengine/UFormulData.h"

#include <QVarLengthArray>

using namespace Qt::StringLiterals;

TSubSymbolList::TSubSymbolList()
{
    SetSorted(true);
    SetDuplicates(TDuplicates::dupAccept);
}

QString TSubSymbolList::MakeKey(const QString& Symbol, const QString& SubSymbol)
{
    return Symbol + u'!' + SubSymbol;
}

bool TSubSymbolList::FindSymbol(const QString& Symbol, const QString& SubSymbol, int& Index) const
{
    // Every field a calculation reads is looked up here: the key is made on the
    // stack, not on the heap.
    QVarLengthArray<QChar, 64> key;
    key.append(Symbol.constData(), Symbol.size());
    key.append(u'!');
    key.append(SubSymbol.constData(), SubSymbol.size());
    // fromRawData copies nothing, so the string is valid only while the buffer lives, here to the
    // end of the call. A key over 64 characters moves to the heap.
    return Find(QString::fromRawData(key.constData(), key.size()), Index);
}

QString TSubSymbolList::GetSymbol(int Index) const
{
    const QString& key = Strings(Index);
    const qsizetype p = key.indexOf(u'!');
    return p < 0 ? key : key.left(p);
}

int TMainDatas::AddData(TFormulData* Document)
{
    if (!Document)
        return -1;
    return AddObject(QString(), Document);
}

TFormulData* TMainDatas::GetData(int I) const
{
    return static_cast<TFormulData*>(Objects(I));
}

int TMainDatas::IndexOfData(const TFormulData* Document) const
{
    return Document ? IndexOfObject(Document) : -1;
}
