/*
 * Collects messages without repeating a text of the same type, and remembers the last one added or
 * found so that DeleteLast can take it back. The hash finds a text without a walk through the
 * list; it stores positions, so whatever removes items must call Reindex.
 */
#include "formengine/UErrorList.h"

int TErrorList::Add(const QString& text, std::uint8_t errType, const QString& source)
{
    for (auto it = m_byText.constFind(text); it != m_byText.cend() && it.key() == text; ++it) {
        if (m_items[static_cast<size_t>(*it)]->ErrType == errType) {
            // One more than the index, so that 0 can mean none: a message found at index 4 gives
            // 5.
            LastIndex = *it + 1;
            return *it;
        }
    }
    m_items.push_back(std::make_unique<TErrorRec>(text, errType, source));
    m_byText.insert(m_items.back()->Text, Count() - 1);
    LastIndex = Count();
    return LastIndex - 1;
}

void TErrorList::Reindex()
{
    m_byText.clear();
    for (int i = 0; i < Count(); ++i)
        m_byText.insert(m_items[static_cast<size_t>(i)]->Text, i);
}

void TErrorList::Clear(const QString& source)
{
    if (source.isEmpty()) {
        m_items.clear();
    } else {
        std::erase_if(m_items, [&](const std::unique_ptr<TErrorRec>& r) {
            return r->Source.compare(source, Qt::CaseInsensitive) == 0;
        });
    }
    Reindex();
    // Reset even when nothing was removed, so a DeleteLast right after Clear does nothing.
    LastIndex = 0;
}

void TErrorList::DeleteLast()
{
    // LastIndex is a public field: never remove what is not there.
    if (LastIndex > 0 && LastIndex <= Count()) {
        m_items.erase(m_items.begin() + (LastIndex - 1));
        Reindex();
    }
    LastIndex = 0;
}

const TErrorRec& TErrorList::At(int i) const
{
    if (i < 0 || i >= Count())
        ListIndexError(i);
    return *m_items[static_cast<size_t>(i)];
}

const QString& TErrorList::GetText(int i) const { return At(i).Text; }
std::uint8_t TErrorList::GetErrType(int i) const { return At(i).ErrType; }

const QString& TErrorList::GetSource(int i) const { return At(i).Source; }

bool TErrorList::HasErrType(std::uint8_t t) const
{
    for (const auto& r : m_items)
        if (r->ErrType == t)
            return true;
    return false;
}
