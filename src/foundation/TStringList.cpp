/*
 * Keeps an ordered array of lines, each with an optional object pointer, and does its searching,
 * sorting, text conversion and file transfer on that one array. Single additions and insertions
 * end in insertItem, and loading text splits it and adds line by line, so sorting and duplicate
 * rules apply there too. Find, IndexOf and the sorts order lines through CompareStrings, so a
 * sorted list stays searchable only while its lines keep that order. Changes are bracketed by
 * Changing and Changed; BeginUpdate and EndUpdate nest by a counter and hold back OnChange until
 * the outermost one ends.
 */
#include "foundation/TStringList.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <typeinfo>
#include <utility>

#include "platform/Codec1250.h"
#include "platform/FileRead.h"
#include "platform/QORError.h"

namespace {

const QChar kNameValueSeparator = QLatin1Char('=');

[[noreturn]] void duplicateError()
{
    throw EQORError(QStringLiteral("Lista tekstów nie dopuszcza powtórzeń."));
}

[[noreturn]] void sortedListError()
{
    throw EQORError(QStringLiteral("Operacja niedozwolona na posortowanej liście tekstów."));
}

// Advances i past what it read: by two for a valid surrogate pair, otherwise by one. An unpaired
// surrogate is returned as its own value, so malformed text still moves forward and compares
// consistently.
char32_t nextCodePoint(QStringView s, qsizetype& i)
{
    const char16_t c = s[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        return QChar::surrogateToUcs4(c, s[i++].unicode());
    return c;
}

// Folds to upper case, which decides where the signs between the two alphabets go: "_" (0x5F)
// sorts after "Z" (0x5A), hence after every ASCII letter. When one text is the beginning of the
// other, the shorter comes first. foldCase must apply the same mapping, or keys and comparisons
// would disagree.
int compareIgnoringCase(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Field symbols and keys are mostly plain ASCII, compared in every look-up:
        // two such characters need no case table.
        const char16_t ua = a[i].unicode();
        const char16_t ub = b[j].unicode();
        if (ua < 0x80 && ub < 0x80) {
            const char16_t ca = ua >= u'a' && ua <= u'z' ? char16_t(ua - 32) : ua;
            const char16_t cb = ub >= u'a' && ub <= u'z' ? char16_t(ub - 32) : ub;
            if (ca != cb)
                return ca < cb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        // Reached when at least one side is not ASCII. The mapping gives one code point for one,
        // so "ß" stays as it is and does not become "SS".
        const char32_t ca = QChar::toUpper(nextCodePoint(a, i));
        const char32_t cb = QChar::toUpper(nextCodePoint(b, j));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

// The case table the comparison above applies, code point by code point.
QString foldCase(QStringView s)
{
    QString key;
    key.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            key.append(QChar(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c));
            ++i;
            continue;
        }
        const char32_t u = QChar::toUpper(nextCodePoint(s, i));
        if (QChar::requiresSurrogates(u)) {
            key.append(QChar(QChar::highSurrogate(u)));
            key.append(QChar(QChar::lowSurrogate(u)));
        } else {
            key.append(QChar(char16_t(u)));
        }
    }
    return key;
}

// Texts end at the first NUL character, as the files they come from do.
qsizetype lengthBeforeNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text.size() : nul;
}

// NUL is left out on purpose of the range: it ends a text and is not a separator within it.
bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 0x20;
}

// Ends the update on every way out, also when Add throws on a duplicate halfway through a load;
// otherwise the counter would stay raised and OnChange would stay silent for good. The closing
// OnChange then runs inside a destructor, so a handler must not let an exception escape.
class UpdateGuard {
public:
    explicit UpdateGuard(TStringList& list) : m_list(list) { m_list.BeginUpdate(); }
    ~UpdateGuard() { m_list.EndUpdate(); }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    TStringList& m_list;
};

} // namespace

void ListIndexError(int index)
{
    throw EQORError(QStringLiteral("Indeks listy poza zakresem (%1).").arg(index));
}

TStringList::TStringList() = default;

TStringList::~TStringList()
{
    // Dropped before the objects are freed, so nothing their destructors do to this list can reach
    // the handler.
    OnChange = nullptr;
    freeObjects(m_items);
}

QString CaseFoldedKey(QStringView s)
{
    return foldCase(s);
}

void TStringList::Reserve(int count)
{
    if (count > m_items.capacity())
        growTo(count);
}

// QList::reserve copies every line (and so touches every text's count twice);
// moving them leaves the texts where they are.
void TStringList::growTo(qsizetype count)
{
    QList<Item> grown;
    grown.reserve(count);
    // The non-const loop first detaches an array shared with another list, so moving the texts out
    // cannot empty that other list's lines.
    for (Item& item : m_items)
        grown.append(std::move(item));
    m_items.swap(grown);
}

void TStringList::CheckIndex(int index, int count) const
{
    if (index < 0 || index >= count)
        ListIndexError(index);
}

// The reference points into the array and holds only until the list next changes.
const QString& TStringList::Strings(int index) const
{
    CheckIndex(index, Count());
    return m_items[index].s;
}

TObject* TStringList::Objects(int index) const
{
    CheckIndex(index, Count());
    return m_items[index].object;
}

void TStringList::Put(int index, const QString& s)
{
    if (m_sorted)
        sortedListError();
    CheckIndex(index, Count());
    Changing();
    m_items[index].s = s;
    Changed();
}

// Allowed on a sorted list, since objects play no part in the order. The index is checked by hand
// and not by CheckIndex because an owning list must free the refused object before the exception
// leaves.
void TStringList::PutObject(int index, TObject* object)
{
    if (index < 0 || index >= Count()) {
        disposeRefused(object);
        ListIndexError(index);
    }
    Changing();
    // Holds the replaced object until the method returns, after Changed has run, so its destructor
    // finds the new pointer in place. Putting the same object again frees nothing.
    std::unique_ptr<TObject> old;
    if (m_ownsObjects && m_items[index].object != object)
        old.reset(m_items[index].object);
    m_items[index].object = object;
    Changed();
}

void TStringList::disposeRefused(TObject* object)
{
    if (m_ownsObjects) {
        std::unique_ptr<TObject> dispose(object);
    }
}

void TStringList::freeObjects(QList<Item>& items)
{
    if (!m_ownsObjects)
        return;
    for (Item& item : items) {
        // The pointer is cleared before its object is destroyed. Callers other than the destructor
        // pass entries already taken out of the list, so an object's destructor sees a list
        // without them.
        std::unique_ptr<TObject> dispose(std::exchange(item.object, nullptr));
    }
}

int TStringList::Add(const QString& s)
{
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const QString& s, TObject* object)
{
    // The end of the list for an unsorted one. On a sorted list Find overwrites it even when it
    // returns false, leaving the insertion point.
    int index = Count();
    if (m_sorted && Find(s, index)) {
        if (m_duplicates == TDuplicates::dupIgnore) {
            // The entry found keeps its own object. The one offered is refused, unless it is the
            // very object already stored, which freeing would destroy under the list.
            if (m_items[index].object != object)
                disposeRefused(object);
            return index;
        }
        if (m_duplicates == TDuplicates::dupError) {
            disposeRefused(object);
            duplicateError();
        }
    }
    insertItem(index, s, object);
    return index;
}

// The general path notifies for each item, the bulk path once for all of them.
void TStringList::AddObjects(const QList<std::pair<QString, TObject*>>& items)
{
    if (!m_sorted || m_duplicates != TDuplicates::dupAccept || m_ownsObjects) {
        for (const auto& [s, object] : items)
            AddObject(s, object);
        return;
    }
    Changing();
    // One by one, an item goes in front of the equal ones already there: the later
    // of equal items comes first.
    QList<Item> merged;
    merged.reserve(m_items.size() + items.size());
    // Walking backwards and putting the old entries last lets the stable sort give that order:
    // with B1 in the list, adding B2 and B3 yields B3, B2, B1, as single additions would.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        merged.append(Item{it->first, it->second});
    merged.append(m_items);
    std::stable_sort(merged.begin(), merged.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.s, b.s) < 0; });
    m_items.swap(merged);
    Changed();
}

// Surplus strings or objects beyond the shorter list are ignored. Nothing is sorted or checked for
// duplicates, so on a sorted list the caller must pass the strings in its order, or later searches
// miss entries. An owning list frees its former objects after the swap, so the new ones must not
// include any of them.
void TStringList::SetItems(const QStringList& strings, const QList<TObject*>& objects)
{
    Changing();
    QList<Item> items;
    const qsizetype n = std::min(strings.size(), objects.size());
    items.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        items.append(Item{strings[i], objects[i]});
    m_items.swap(items);
    freeObjects(items);
    Changed();
}

void TStringList::AddStrings(const TStringList& other)
{
    // Adding to the array while walking it would invalidate the loop, so a list added to itself
    // goes through a copy of its lines, which carries no objects.
    if (&other == this)
        return AddStrings(ToStringList());
    UpdateGuard guard(*this);
    if (!m_sorted && m_items.capacity() < m_items.size() + other.m_items.size())
        growTo(m_items.size() + std::max(other.m_items.size(), m_items.size() / 2 + 4));
    // An owning list takes the texts only; with the pointers it would later free objects that the
    // other list still holds.
    for (const Item& item : other.m_items)
        AddObject(item.s, m_ownsObjects ? nullptr : item.object);
}

void TStringList::AddStrings(const QStringList& lines)
{
    UpdateGuard guard(*this);
    for (const QString& s : lines)
        Add(s);
}

void TStringList::Assign(const TStringList& other)
{
    if (&other == this)
        return;
    UpdateGuard guard(*this);
    Clear();
    // Two plain lists of one order share the lines until either changes: documents of a
    // form copy the same lines by the thousand.
    if (typeid(*this) == typeid(TStringList) && typeid(other) == typeid(TStringList) && !m_ownsObjects
        && !other.m_ownsObjects
        && (!m_sorted
            || (other.m_sorted && other.m_caseSensitive == m_caseSensitive && other.m_duplicates == m_duplicates))) {
        if (other.m_items.isEmpty())
            return;
        Changing();
        m_items = other.m_items;
        Changed();
        return;
    }
    AddStrings(other);
}

// Copies the object pointers along with the lines and checks neither order nor ownership; the
// caller answers for both.
void TStringList::ShareItemsOf(const TStringList& Other)
{
    if (&Other == this)
        return;
    UpdateGuard guard(*this);
    Clear();
    if (Other.m_items.isEmpty())
        return;
    Changing();
    m_items = Other.m_items;
    Changed();
}

void TStringList::Insert(int index, const QString& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const QString& s, TObject* object)
{
    if (m_sorted) {
        disposeRefused(object);
        sortedListError();
    }
    // An index equal to Count is valid and appends.
    if (index < 0 || index > Count()) {
        disposeRefused(object);
        ListIndexError(index);
    }
    insertItem(index, s, object);
}

// The caller has already settled the index and, on a sorted list, the duplicates. A full list of
// 10 entries grows to room for 10 + 5 + 4 = 19.
void TStringList::insertItem(int index, const QString& s, TObject* object)
{
    Changing();
    // Every document keeps several lists of a few hundred entries: those grow by
    // half, not twice over; long texts grow as the list does by itself.
    constexpr qsizetype kSmallList = 4096;
    if (m_items.size() == m_items.capacity() && m_items.size() < kSmallList)
        growTo(m_items.size() + m_items.size() / 2 + 4);
    m_items.insert(index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index, Count());
    Changing();
    QList<Item> removed{m_items.takeAt(index)};
    freeObjects(removed);
    Changed();
}

// An empty list returns without notifying. Otherwise the entries are swapped out before their
// objects are freed, so the list already reads as empty meanwhile.
void TStringList::Clear()
{
    if (m_items.isEmpty())
        return;
    Changing();
    QList<Item> removed;
    removed.swap(m_items);
    freeObjects(removed);
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    Changing();
    m_items.swapItemsAt(index1, index2);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    // Tested before anything else, so equal indexes do nothing even on a sorted list.
    if (curIndex == newIndex)
        return;
    CheckIndex(curIndex, Count());
    CheckIndex(newIndex, Count());
    if (m_sorted)
        sortedListError();
    Changing();
    m_items.move(curIndex, newIndex);
    Changed();
}

QStringList TStringList::ToStringList() const
{
    QStringList lines;
    lines.reserve(Count());
    for (const Item& item : m_items)
        lines.append(item.s);
    return lines;
}

int TStringList::IndexOf(const QString& s) const
{
    if (m_sorted) {
        int index = -1;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(m_items[i].s, s) == 0)
            return i;
    return -1;
}

int TStringList::IndexOfObject(const TObject* object) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[i].object == object)
            return i;
    return -1;
}

// Linear even on a sorted list, because lines are ordered as wholes and not by name: "a-b=1" comes
// before "a=1", as "-" sorts before "=", although the name "a" comes before "a-b". Lines without
// "=" are passed over, and the first match wins.
int TStringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& s = m_items[i].s;
        const qsizetype p = s.indexOf(kNameValueSeparator);
        // The name is read in place: a look-up walks every line.
        if (p >= 0 && CompareStrings(QString::fromRawData(s.constData(), p), name) == 0)
            return i;
    }
    return -1;
}

// Meaningful only while the lines are in CompareStrings order; m_sorted is not checked here. For B
// among A, B, B, B, C it probes 2, 0 and 1 and gives 1 when duplicates are accepted; otherwise it
// stops at the first hit, 2.
bool TStringList::Find(const QString& s, int& index) const
{
    return SortedSearch(
        Count(), m_duplicates == TDuplicates::dupAccept,
        [&](int i) { return CompareStrings(m_items[i].s, s); }, index);
}

QString TStringList::Names(int index) const
{
    const QString& s = Strings(index);
    const qsizetype p = s.indexOf(kNameValueSeparator);
    return p >= 0 ? s.left(p) : QString();
}

// Only the first "=" separates, so "a=b=c" has the name "a" and the value "b=c".
QString TStringList::ValueFromIndex(int index) const
{
    const QString& s = Strings(index);
    const qsizetype p = s.indexOf(kNameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : QString();
}

QString TStringList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

// The line is rebuilt with the name as passed, so setting "key" over "KEY=1" also changes the
// spelling of the name. An absent name is added, with an empty value it is left absent.
void TStringList::SetValue(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + kNameValueSeparator + value;
    if (i < 0) {
        Add(line);
        return;
    }
    if (!m_sorted) {
        Put(i, line);
        return;
    }
    // A sorted list keeps the entry's object and moves the line to its new place.
    Changing();
    // Taken out before the search, so the new line cannot be found equal to the entry it replaces.
    Item item = m_items.takeAt(i);
    int j = 0;
    if (Find(line, j) && m_duplicates != TDuplicates::dupAccept) {
        if (m_duplicates == TDuplicates::dupError) {
            // Restores the entry at its old place, so a refused change leaves the list as it was.
            m_items.insert(i, item);
            duplicateError();
        }
        // Another entry already has this line, so the one taken out disappears, and its object
        // with it if the list owns objects.
        if (m_items[j].object != item.object)
            disposeRefused(item.object);
    } else {
        m_items.insert(j, Item{line, item.object});
    }
    Changed();
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    // Must come before the flag is set, since Sort does nothing on a list marked sorted. Equal
    // lines already present are kept, whatever the duplicates setting.
    if (sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == m_caseSensitive)
        return;
    // Set first because CompareStrings reads it. sortBy is called directly, as Sort would skip a
    // sorted list.
    m_caseSensitive = caseSensitive;
    if (m_sorted)
        sortBy([this](int a, int b) { return CompareStrings(m_items[a].s, m_items[b].s) < 0; });
}

void TStringList::Sort()
{
    if (!m_sorted)
        sortBy([this](int a, int b) { return CompareStrings(m_items[a].s, m_items[b].s) < 0; });
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    if (!m_sorted)
        sortBy([this, &compare](int a, int b) { return compare(*this, a, b) < 0; });
}

// Sorts indexes while the lines stay put, so less always gets positions in the unchanged list, and
// a compare function must not alter that list. For C, A, B the order becomes 1, 2, 0. Equal lines
// keep their relative order, and each object travels with its line.
void TStringList::sortBy(const std::function<bool(int, int)>& less)
{
    if (Count() < 2)
        return;
    QList<int> order(Count());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    QList<Item> sorted;
    sorted.reserve(Count());
    for (int i : order)
        sorted.append(m_items[i]);
    Changing();
    m_items.swap(sorted);
    Changed();
}

// The setting changes more than equality: "B" precedes "a" when case counts (66 against 97), but
// follows it when case is ignored. An override changes searching and sorting alike.
int TStringList::CompareStrings(const QString& s1, const QString& s2) const
{
    if (m_caseSensitive)
        return s1.compare(s2, Qt::CaseSensitive);
    return compareIgnoringCase(s1, s2);
}

QString TStringList::Text() const
{
    qsizetype size = 0;
    for (const Item& item : m_items)
        size += item.s.size() + 2;
    QString text;
    text.reserve(size);
    for (const Item& item : m_items) {
        text += item.s;
        text += QLatin1String("\r\n");
    }
    return text;
}

void TStringList::SetText(const QString& text)
{
    setLines(text, lengthBeforeNul(text));
}

// A line end closes a line and does not open another: "a\r\n" gives one line, "a\r\n\r\nb" gives
// "a", "" and "b". CR is tried before LF so that the pair counts once.
void TStringList::setLines(const QString& text, qsizetype end)
{
    UpdateGuard guard(*this);
    Clear();
    qsizetype p = 0;
    while (p < end) {
        const qsizetype start = p;
        while (p < end && text[p] != QLatin1Char('\r') && text[p] != QLatin1Char('\n'))
            ++p;
        Add(text.mid(start, p - start));
        if (p < end && text[p] == QLatin1Char('\r'))
            ++p;
        if (p < end && text[p] == QLatin1Char('\n'))
            ++p;
    }
}

QString TStringList::CommaText() const
{
    return delimitedWith(QLatin1Char(','), QLatin1Char('"'));
}

void TStringList::SetCommaText(const QString& text)
{
    setDelimitedWith(text, QLatin1Char(','), QLatin1Char('"'));
}

QString TStringList::DelimitedText() const
{
    return delimitedWith(m_delimiter, m_quoteChar);
}

void TStringList::SetDelimitedText(const QString& text)
{
    setDelimitedWith(text, m_delimiter, m_quoteChar);
}

QString TStringList::delimitedWith(QChar delimiter, QChar quote) const
{
    // A single empty line is written as two quotes, since an empty result already stands for a
    // list without lines.
    if (Count() == 1 && m_items[0].s.isEmpty())
        return QString(2, quote);
    QString result;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            result += delimiter;
        AppendDelimitedItem(result, m_items[i].s, delimiter, quote);
    }
    return result;
}

void AppendDelimitedItem(QString& Text, QStringView Item, QChar Delimiter, QChar Quote)
{
    const bool quoted = std::any_of(Item.begin(), Item.end(), [&](QChar c) {
        return c.unicode() <= 0x20 || c == Quote || c == Delimiter;
    });
    if (!quoted) {
        Text += Item;
        return;
    }
    // With the usual comma and quote, the item c"d is written as "c""d".
    Text += Quote;
    for (const QChar c : Item) {
        if (c == Quote)
            Text += Quote;
        Text += c;
    }
    Text += Quote;
}

// Blanks outside quotes separate items just as the delimiter does: "a b,c" gives a, b and c.
// Quotes keep blanks and delimiters inside an item.
void TStringList::setDelimitedWith(const QString& text, QChar delimiter, QChar quote)
{
    UpdateGuard guard(*this);
    Clear();
    const qsizetype end = lengthBeforeNul(text);
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < end && isBlank(text[p]))
            ++p;
    };
    skipBlanks();
    while (p < end) {
        QString item;
        if (text[p] == quote) {
            ++p;
            for (;;) {
                qsizetype q = text.indexOf(quote, p);
                // The search runs over the whole text, so a quote found past the NUL counts as
                // none. An item whose quote is never closed takes everything up to the end.
                if (q < 0 || q >= end) {
                    item += QStringView(text).mid(p, end - p);
                    p = end;
                    break;
                }
                item += QStringView(text).mid(p, q - p);
                p = q + 1;
                // Two quotes in a row stand for one inside the item, and the search goes on behind
                // them; a single one closes it.
                if (p < end && text[p] == quote) {
                    item += quote;
                    ++p;
                } else {
                    break;
                }
            }
        } else {
            const qsizetype start = p;
            while (p < end && text[p].unicode() > 0x20 && text[p] != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        Add(item);
        skipBlanks();
        if (p < end && text[p] == delimiter) {
            // A delimiter as the last character announces one more, empty item, which the loop
            // would not reach: "a," gives "a" and "".
            if (p + 1 == end)
                Add(QString());
            ++p;
            skipBlanks();
        }
    }
}

void TStringList::LoadFromBytes(const QByteArray& bytes)
{
    SetText(Codec1250::toUnicode(bytes));
}

QByteArray TStringList::SaveToBytes() const
{
    return Codec1250::fromUnicode(Text());
}

namespace {
QByteArray readWholeFile(const QString& fileName, qint64 maxBytes = -1)
{
    FileReadResult read = ReadNamedFile(fileName, maxBytes);
    if (!read.bytes)
        throw EQORError(read.faultText(fileName));
    return std::move(*read.bytes);
}
}

void TStringList::LoadFromFile(const QString& fileName, qint64 maxBytes)
{
    // The file is read completely before the list is touched, so a failed read leaves the old
    // lines in place.
    LoadFromBytes(readWholeFile(fileName, maxBytes));
}

void TStringList::LoadTextFromFile(const QString& fileName)
{
    // Another program's NUL ends neither the file nor its line: what follows it is
    // there for the reader to see, not dropped unseen.
    SetWholeText(Codec1250::textToUnicode(readWholeFile(fileName)));
}

void TStringList::SaveToFile(const QString& fileName, FileAccess Access) const
{
    SafeFile file(fileName, Access);
    if (!file.open())
        throw EQORError(QStringLiteral("Nie można utworzyć pliku \"%1\".").arg(fileName));
    // commit runs only after the write succeeded; if either fails, the reason from the file object
    // is added to the message.
    if (!file.write(SaveToBytes()) || !file.commit())
        throw EQORError(QStringLiteral("Błąd zapisu pliku \"%1\".\n").arg(fileName) + file.failureText());
}

// Only the outermost call announces the change here, but operations inside the update still call
// Changing and Changed themselves, which matters to classes overriding them.
void TStringList::BeginUpdate()
{
    if (m_updateCount == 0)
        Changing();
    ++m_updateCount;
}

void TStringList::EndUpdate()
{
    if (m_updateCount == 0)
        return;
    // The counter drops before Changed is called, because Changed stays silent while it is above
    // zero. OnChange fires here even if nothing was altered in between.
    if (--m_updateCount == 0)
        Changed();
}

void TStringList::Changed()
{
    if (m_updateCount == 0 && OnChange)
        OnChange(*this);
}
