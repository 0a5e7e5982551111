/*
 * Keeps an ordered list of document entries, each with a symbol, a project symbol, links and an
 * attached TFormulData pointer. The list owns its entries through unique pointers, so an entry's
 * address stays valid while others are added, until Clear or Assign. The accessors go through
 * GetItem, which requires a valid index.
 */
#include "pitwindow/UDocumentList.h"

#include <QtGlobal>

int TDocumentList::Add(const QString& Symbol, const QString& ProjectSymbol, const QVector<int>& Links)
{
    auto entry = std::make_unique<TRDocumentList>();
    entry->Symbol = Symbol;
    entry->ProjectSymbol = ProjectSymbol;
    entry->Links = Links;
    m_Items.push_back(std::move(entry));
    return Count() - 1;
}

// Copies the symbols and links but not FormulData, so an assigned list does not take over the
// source's attached documents.
int TDocumentList::AddFrom(const TRDocumentList* Entry)
{
    if (!Entry)
        return -1;
    return Add(Entry->Symbol, Entry->ProjectSymbol, Entry->Links);
}

void TDocumentList::Assign(const TDocumentList* Source)
{
    // Has to come before Clear, or assigning a list to itself would empty it. A null source leaves
    // the list empty.
    if (Source == this)
        return;
    Clear();
    if (!Source)
        return;
    for (const auto& entry : Source->m_Items)
        AddFrom(entry.get());
}

void TDocumentList::Clear()
{
    m_Items.clear();
}

TRDocumentList* TDocumentList::GetItem(int Index) const
{
    // Checked only in builds with assertions enabled; callers have to keep Index in range.
    Q_ASSERT(Index >= 0 && Index < Count());
    return m_Items[size_t(Index)].get();
}

QString TDocumentList::GetSymbol(int Index) const
{
    return GetItem(Index)->Symbol;
}

QString TDocumentList::GetProjectSymbol(int Index) const
{
    return GetItem(Index)->ProjectSymbol;
}

int TDocumentList::GetLinkCount(int Index) const
{
    return int(GetItem(Index)->Links.size());
}

int TDocumentList::GetLink(int Index, int LinkIndex) const
{
    const QVector<int>& links = GetItem(Index)->Links;
    if (LinkIndex < 0 || LinkIndex >= links.size())
        return -1;
    return links[LinkIndex];
}

TFormulData* TDocumentList::GetFormulData(int Index) const
{
    return GetItem(Index)->FormulData;
}

TFormulData* TDocumentList::GetFormulDataOrNil(int Index) const
{
    if (Index < 0)
        return nullptr;
    return GetFormulData(Index);
}

void TDocumentList::SetFormulData(int Index, TFormulData* Data)
{
    GetItem(Index)->FormulData = Data;
}

// To find the next match, pass the last result plus one. A negative start searches from the
// beginning.
int TDocumentList::IndexOfSymbol(const QString& Symbol, int StartIndex) const
{
    for (int i = qMax(0, StartIndex); i < Count(); ++i)
        if (m_Items[size_t(i)]->Symbol == Symbol)
            return i;
    return -1;
}
