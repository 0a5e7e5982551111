/*
 * Implements containers on top of string and pointer lists: named variants, a sorted list of
 * pointer-sized items with an integer version, and reference-counted files held in memory. The
 * named kinds keep their data as objects owned by the list entries, so deleting an entry frees its
 * data. The in-memory files live in one process-wide list, reached through PutMemFile, GetMemFile
 * and ReleaseMemFile; each put has to be matched by a release before the data goes away.
 */
#include "foundation/UQORClasses2.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/QORError.h"

namespace {

[[noreturn]] void conversionError(const QString& text)
{
    throw EQORError(QStringLiteral("'%1' nie jest prawidłową liczbą całkowitą").arg(text));
}

// Takes an optional sign and decimal digits and nothing else: blanks, empty text and a lone sign
// raise EQORError.
int StrToInt(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        conversionError(text);
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            conversionError(text);
        value = value * 10 + (c - u'0');
        // One above the int maximum is let through here so that "-2147483648" can be read; the
        // check after the sign is applied refuses "2147483648". Checking at each digit also keeps
        // the 64-bit value from overflowing.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            conversionError(text);
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        conversionError(text);
    return int(value);
}

// Made by the first put; with create false the result is nullptr until then, so reading or
// releasing does not create the list.
TMemFileBuffer* MemFileBuffer(bool create)
{
    static std::unique_ptr<TMemFileBuffer> buffer;
    if (!buffer && create)
        buffer = std::make_unique<TMemFileBuffer>();
    return buffer.get();
}

} // namespace

// TVariantList

TVariantList::TVariantList()
{
    SetOwnsObjects(true);
    SetSorted(true);
}

TRVariantList* TVariantList::holder(int index) const
{
    // The cast is unchecked: entries must come from AddValue, which stores a TRVariantList with
    // each name.
    return static_cast<TRVariantList*>(Objects(index));
}

int TVariantList::AddValue(const QString& Name, const QVariant& Value)
{
    int index = IndexOf(Name);
    if (index >= 0)
        holder(index)->Value = Value;
    else
        index = AddObject(Name, new TRVariantList(Value));
    m_lastNotFound = false;
    return index;
}

void TVariantList::SetValue(const QString& Name, const QVariant& Value)
{
    AddValue(Name, Value);
}

QVariant TVariantList::GetValue(const QString& Name) const
{
    const int index = IndexOf(Name);
    m_lastNotFound = index < 0;
    return index < 0 ? m_default : holder(index)->Value;
}

QVariant TVariantList::GetValueAt(int Index) const
{
    // Read before the flag is reset, so an exception from the lookup would leave the flag as it
    // was.
    const QVariant value = holder(Index)->Value;
    m_lastNotFound = false;
    return value;
}

bool TVariantList::Exists(const QString& Name) const
{
    m_lastNotFound = IndexOf(Name) < 0;
    return !m_lastNotFound;
}

void TVariantList::Clear()
{
    TStringList::Clear();
    m_lastNotFound = false;
}

// TSortedList

TSortedList::TSortedList() = default;

TSortedList::~TSortedList() = default;

void* TSortedList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    return m_items[Index];
}

// Without CompareFn the order is that of the pointer values. Changing CompareFn does not reorder
// items already present; that takes SetSorted(false) and then SetSorted(true).
int TSortedList::Compare(void* Item1, void* Item2) const
{
    if (CompareFn)
        return CompareFn(Item1, Item2);
    const auto a = reinterpret_cast<std::intptr_t>(Item1);
    const auto b = reinterpret_cast<std::intptr_t>(Item2);
    return a == b ? 0 : (a > b ? 1 : -1);
}

bool TSortedList::Find(void* Item, int& Index) const
{
    if (!m_sorted) {
        Index = IndexOf(Item);
        return Index >= 0;
    }
    return SortedSearch(
        Count(), m_duplicates == TDuplicates::dupAccept,
        [&](int i) { return Compare(m_items[i], Item); }, Index);
}

int TSortedList::Add(void* Item)
{
    // An unsorted list appends at this index; on a sorted one Find replaces it with the place that
    // keeps the order.
    int index = Count();
    if (m_sorted && Find(Item, index)) {
        if (m_duplicates == TDuplicates::dupIgnore)
            return -1;
        if (m_duplicates == TDuplicates::dupError)
            throw EQORError(QStringLiteral("Powtórzony element w posortowanej liście."));
    }
    Insert(index, Item);
    return index;
}

// While sorted, the match is made by Compare, so the item removed is one equal to Item and may be
// a different pointer.
int TSortedList::Remove(void* Item)
{
    int index = -1;
    if (!Find(Item, index))
        return -1;
    Delete(index);
    return index;
}

int TSortedList::IndexOf(void* Item) const
{
    return int(m_items.indexOf(Item));
}

// Does not look at the order: on a sorted list the caller must pass the index that Find gave, or
// later binary searches miss items.
void TSortedList::Insert(int Index, void* Item)
{
    if (Index < 0 || Index > Count())
        ListIndexError(Index);
    m_items.insert(Index, Item);
    // Null items are not notified. In a TIntegerList the value 0 is stored as a null pointer, so
    // it is added and deleted without a call.
    if (Item)
        Notify(Item, TListNotification::lnAdded);
}

void TSortedList::Delete(int Index)
{
    void* item = Items(Index);
    m_items.removeAt(Index);
    if (item)
        Notify(item, TListNotification::lnDeleted);
}

void TSortedList::Clear()
{
    // From the end, so that no removal shifts the items still to go, and through Delete, so that
    // Notify is called for them.
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i);
}

void TSortedList::SetSorted(bool sorted)
{
    if (sorted && !m_sorted)
        std::stable_sort(m_items.begin(), m_items.end(),
                         [this](void* a, void* b) { return Compare(a, b) < 0; });
    m_sorted = sorted;
}

void TSortedList::Notify(void*, TListNotification) {}

// TIntegerList

void* TIntegerList::ToItem(int Value)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(Value));
}

int TIntegerList::FromItem(void* Item)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(Item));
}

int TIntegerList::Add(int Value)
{
    return TSortedList::Add(ToItem(Value));
}

bool TIntegerList::Find(int Value, int& Index) const
{
    return TSortedList::Find(ToItem(Value), Index);
}

int TIntegerList::GetItem(int Index) const
{
    return FromItem(Items(Index));
}

// Orders by the signed numbers and does not consult CompareFn.
int TIntegerList::Compare(void* Item1, void* Item2) const
{
    const int a = FromItem(Item1);
    const int b = FromItem(Item2);
    return a == b ? 0 : (a > b ? 1 : -1);
}

QString TIntegerList::GetCommaText() const
{
    TStringList items;
    for (int i = 0; i < Count(); ++i)
        items.Add(QString::number(GetItem(i)));
    return items.CommaText();
}

void TIntegerList::SetCommaText(const QString& Text)
{
    Clear();
    TStringList items;
    items.SetCommaText(Text);
    for (int i = 0; i < items.Count(); ++i)
        Add(StrToInt(items[i]));
}

// TThreadList

TObject* TThreadList::GetItemObject(int Index) const
{
    return Objects(Index);
}

void TThreadList::RemoveObject(TObject* Object)
{
    const int index = IndexOfObject(Object);
    if (index >= 0)
        Delete(index);
}

void TThreadList::FreeAll()
{
    if (OwnsObjects())
        return Clear();
    // The objects are taken over before Clear and freed when this vector goes out of scope, after
    // the list has let go of them. Reserving first means that adding a pointer cannot fail
    // halfway.
    std::vector<std::unique_ptr<TObject>> objects;
    objects.reserve(size_t(Count()));
    for (int i = 0; i < Count(); ++i)
        objects.emplace_back(Objects(i));
    Clear();
}

// TRMemFileBuffer

TRMemFileBuffer::TRMemFileBuffer(const QString& Name, QIODevice* Source) : m_name(Name)
{
    if (!Source)
        return;
    m_stream = std::make_unique<QBuffer>();
    // A source that cannot be read still gives a stream, an empty one. The data must be set before
    // open, as QBuffer ignores setData while open.
    if (Source->isReadable())
        m_stream->setData(Source->readAll());
    m_stream->open(QIODevice::ReadWrite);
}

TRMemFileBuffer::~TRMemFileBuffer() = default;

int TRMemFileBuffer::AddRef()
{
    return ++m_refCount;
}

int TRMemFileBuffer::Release()
{
    if (m_refCount > 0)
        --m_refCount;
    return m_refCount;
}

// TMemFileBuffer

TMemFileBuffer::TMemFileBuffer()
{
    SetOwnsObjects(true);
    SetSorted(true);
}

TRMemFileBuffer* TMemFileBuffer::GetFile(int Index) const
{
    return static_cast<TRMemFileBuffer*>(Objects(Index));
}

int TMemFileBuffer::AddFile(const QString& Name, QIODevice* Stream)
{
    if (Name.isEmpty())
        return -1;
    const int index = IndexOf(Name);
    // A known name only gains a reference: Stream is ignored and the old contents stay. Two puts
    // bring the count to 2, so the first release leaves 1 and the second deletes the file.
    if (index >= 0) {
        GetFile(index)->AddRef();
        return index;
    }
    return AddObject(Name, new TRMemFileBuffer(Name, Stream));
}

void TMemFileBuffer::Release(const QString& Name)
{
    const int index = IndexOf(Name);
    if (index >= 0 && GetFile(index)->Release() == 0)
        Delete(index);
}

QBuffer* TMemFileBuffer::GetStream(const QString& Name) const
{
    const int index = IndexOf(Name);
    return index >= 0 ? GetFile(index)->Stream() : nullptr;
}

// The process-wide in-memory files

void PutMemFile(const QString& Name, QIODevice* Stream)
{
    MemFileBuffer(true)->AddFile(Name, Stream);
}

void PutMemFile(const QString& Name, const QByteArray& Data)
{
    QBuffer source;
    source.setData(Data);
    // The record copies only from a readable device; left closed, this source would give an empty
    // file.
    source.open(QIODevice::ReadOnly);
    PutMemFile(Name, &source);
}

QBuffer* GetMemFile(const QString& Name)
{
    TMemFileBuffer* buffer = MemFileBuffer(false);
    QBuffer* stream = buffer ? buffer->GetStream(Name) : nullptr;
    // All callers share this one stream and its position, so a new call also rewinds it for
    // earlier ones.
    if (stream)
        stream->seek(0);
    return stream;
}

void ReleaseMemFile(const QString& Name)
{
    if (TMemFileBuffer* buffer = MemFileBuffer(false))
        buffer->Release(Name);
}
