#include "formengine/UErrorList.h"

int TErrorList::Add(const QString& text, std::uint8_t errType, const QString& source)
{
    for (int i = 0; i < Count(); ++i) {
        const TErrorRec& r = *m_items[static_cast<size_t>(i)];
        if (r.ErrType == errType && r.Text == text) {
            LastIndex = i + 1;
            return i;
        }
    }
    m_items.push_back(std::make_unique<TErrorRec>(text, errType, source));
    LastIndex = Count();
    return LastIndex - 1;
}

void TErrorList::Clear(const QString& source)
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (source.isEmpty()
            || m_items[static_cast<size_t>(i)]->Source.compare(source, Qt::CaseInsensitive) == 0)
            m_items.erase(m_items.begin() + i);
    }
    LastIndex = 0;
}

void TErrorList::DeleteLast()
{
    // LastIndex is a public field: never remove what is not there.
    if (LastIndex > 0 && LastIndex <= Count())
        m_items.erase(m_items.begin() + (LastIndex - 1));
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
