#include "formengine/UFormulDataList.h"

#include "formengine/UAliases.h"
#include "formengine/UFormulData.h"

// --- Sub- and linked documents ------------------------------------------------------------

TSubDatas::TSubDatas()
{
    SetSorted(true);
    SetDuplicates(TDuplicates::dupAccept);
}

TFormulData* TSubDatas::GetData(int I) const { return static_cast<TFormulData*>(Objects(I)); }

int TSubDatas::IndexOfData(const TFormulData* Document) const { return Document ? IndexOfObject(Document) : -1; }

// --- Temporary document list ---------------------------------------------------------------

int TTempFormulList::AddOnce(TFormulData* Document)
{
    if (!Document || m_index.contains(Document))
        return -1;
    m_index.insert(Document);
    m_items.append(Document);
    return int(m_items.size()) - 1;
}

void TTempFormulList::Clear()
{
    m_items.clear();
    m_index.clear();
}

bool TTempFormulList::Contains(const TFormulData* Document) const { return m_index.contains(Document); }

// --- Set list --------------------------------------------------------------------------------

TFormulDataList::TFormulDataList()
{
    SetSorted(true);
    SetDuplicates(TDuplicates::dupIgnore);
}

TFormulDataList::~TFormulDataList()
{
    for (int i = Count() - 1; i >= 0; --i)
        if (TFormulData* d = GetData(i); d->m_DataList == this)
            d->m_DataList = nullptr;
    Clear();
}

int TFormulDataList::AddData(TFormulData* Document)
{
    if (!Document)
        return -1;
    int i = 0;
    // Filing a second document under an ID would later let the first one be
    // removed in its place.
    if (Find(Document->ID(), i))
        return GetData(i) == Document ? i : -1;
    if (Document->m_DataList && Document->m_DataList != this)
        Document->m_DataList->RemoveData(Document);
    i = AddObject(Document->ID(), Document);
    Document->m_DataList = this;
    return i;
}

void TFormulDataList::RemoveData(TFormulData* Document)
{
    if (!Document)
        return;
    int i = 0;
    if (Find(Document->ID(), i) && GetData(i) == Document)
        Delete(i);
    if (Document->m_DataList == this)
        Document->m_DataList = nullptr;
}

TFormulData* TFormulDataList::FindByID(const QString& ID) const
{
    int i = 0;
    return Find(ID, i) ? GetData(i) : nullptr;
}

int TFormulDataList::TopLevelCount() const
{
    if (m_FrozenTopLevel >= 0)
        return m_FrozenTopLevel;
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        const TFormulData* d = GetData(i);
        if (!d->FormSymbol().isEmpty() && d->MainDataCount() == 0)
            ++count;
    }
    return count;
}

void TFormulDataList::FreezeTopLevelCount(bool Frozen)
{
    if (Frozen) {
        if (m_FreezeDepth++ == 0)
            m_FrozenTopLevel = TopLevelCount();
    } else if (m_FreezeDepth > 0 && --m_FreezeDepth == 0) {
        m_FrozenTopLevel = -1;
    }
}

TFormulData* TFormulDataList::FindByAlias(const QString& Alias) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetData(i)->GetAlias().compare(Alias, Qt::CaseInsensitive) == 0)
            return GetData(i);
    return nullptr;
}

TFormulData* TFormulDataList::FindBySymbol(const QString& Symbol) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetData(i)->FormSymbol().compare(Symbol, Qt::CaseInsensitive) == 0)
            return GetData(i);
    return nullptr;
}

TFormulData* TFormulDataList::FindBySymbolAndAlias(const QString& Symbol, const QString& Alias) const
{
    for (int i = 0; i < Count(); ++i) {
        TFormulData* d = GetData(i);
        if (d->FormSymbol().compare(Symbol, Qt::CaseInsensitive) == 0
            && d->GetAlias().compare(Alias, Qt::CaseInsensitive) == 0)
            return d;
    }
    return nullptr;
}

TFormulData* TFormulDataList::GetData(int I) const
{
    return I >= 0 && I < Count() ? static_cast<TFormulData*>(Objects(I)) : nullptr;
}

int TFormulDataList::IndexOfData(const TFormulData* Document) const
{
    return Document ? IndexOfObject(Document) : -1;
}

void TFormulDataList::ResolveDataIDs()
{
    for (int i = 0; i < Count(); ++i) {
        TFormulData* d = GetData(i);
        if (d->MainDataCount() == 0)
            for (int k = 0; k < d->MainDataIDCount(); ++k)
                d->AddMainData(FindByID(d->GetMainDataID(k)));
        for (int k = 0; k < d->LinkedDataIDCount(); ++k)
            d->AddLinkedData(FindByID(d->GetLinkedDataID(k)));
    }
}

bool HasAliases(const TFormulData* Document)
{
    return Document && Document->Aliases() && Document->Aliases()->AliasCount() > 0;
}
