#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/SafeFile.h"

// The common base of objects that lists carry beside their strings.
class TObject {
public:
    TObject() = default;
    // A copy is another object: it has a life of its own.
    TObject(const TObject&) {}
    TObject& operator=(const TObject&) { return *this; }
    virtual ~TObject() { EndLife(); }

    // Shared with every TGuardedPtr to this object; reads nullptr once the
    // object is being destroyed.
    const std::shared_ptr<TObject*>& LifeToken() const
    {
        if (!m_life)
            m_life = std::make_shared<TObject*>(const_cast<TObject*>(this));
        return m_life;
    }

protected:
    // Guards read nullptr from here on: a destructor calls it first.
    void EndLife()
    {
        if (m_life)
            *m_life = nullptr;
    }

private:
    mutable std::shared_ptr<TObject*> m_life;
};

// A pointer that reads nullptr once its object is gone, whatever object later
// takes the same address: an object is never recognised by its address.
template <class T> class TGuardedPtr {
public:
    TGuardedPtr() = default;
    TGuardedPtr(T* Object)
    {
        if (Object)
            m_life = static_cast<const TObject*>(Object)->LifeToken();
    }
    TGuardedPtr& operator=(T* Object) { return *this = TGuardedPtr(Object); }

    T* get() const
    {
        const std::shared_ptr<TObject*> life = m_life.lock();
        return life && *life ? static_cast<T*>(*life) : nullptr;
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    void clear() { m_life.reset(); }

private:
    std::weak_ptr<TObject*> m_life;
};

// One line of a TStringList. Moved as raw bytes, so that inserting into a long
// sorted list shifts memory instead of moving every line after it one by one.
struct TStringListItem {
    QString s;
    TObject* object = nullptr;
};
Q_DECLARE_TYPEINFO(TStringListItem, Q_RELOCATABLE_TYPE);

// What a sorted list does with an item equal to one it already holds.
enum class TDuplicates : std::uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

[[noreturn]] void ListIndexError(int index);

// A key equal for two texts exactly when a list that ignores case finds them equal.
QString CaseFoldedKey(QStringView s);

// Appends Item as a delimited text writes it: in Quote (doubled inside) when it
// holds a blank, a control character, Quote or Delimiter; the delimiter before
// it is the caller's.
void AppendDelimitedItem(QString& Text, QStringView Item, QChar Delimiter, QChar Quote);

// Binary search of count sorted items; compareAt(i) compares item i with the
// key. A hit ends the search unless firstOfEqual, which goes on to the first
// equal item. index: the hit or the insertion point.
template <class CompareAt>
bool SortedSearch(int count, bool firstOfEqual, CompareAt compareAt, int& index)
{
    bool found = false;
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = compareAt(mid);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (!firstOfEqual)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

// Strings with an object each. Comparison ignores case unless CaseSensitive;
// it upper-cases by Unicode rules and compares code points, so the order never
// depends on the locale. Lines of the form name=value serve as a dictionary.
// A list with OwnsObjects owns every object handed to it from the call on:
// it frees objects on Delete, Clear, replacement and destruction, and also an
// object whose add was refused.
class TStringList {
public:
    TStringList();
    virtual ~TStringList();
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    int Count() const { return int(m_items.size()); }
    // Room for count items without growing; the list itself is unchanged.
    void Reserve(int count);
    const QString& Strings(int index) const;
    const QString& operator[](int index) const { return Strings(index); }
    virtual void Put(int index, const QString& s);
    TObject* Objects(int index) const;
    virtual void PutObject(int index, TObject* object);

    virtual int Add(const QString& s);
    virtual int AddObject(const QString& s, TObject* object);
    virtual void AddStrings(const TStringList& other);
    void AddStrings(const QStringList& lines);
    // The pairs added as AddObject adds them one by one, in their order; a sorted list
    // that accepts duplicates takes them in one sort, so many cost n log n, not n².
    void AddObjects(const QList<std::pair<QString, TObject*>>& items);
    // Every entry replaced by strings[i] with objects[i], in that order as it stands:
    // a sorted list copied from one in the same order, without comparing again.
    void SetItems(const QStringList& strings, const QList<TObject*>& objects);
    void Assign(const TStringList& other);
    void Insert(int index, const QString& s);
    virtual void InsertObject(int index, const QString& s, TObject* object);
    virtual void Delete(int index);
    virtual void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    QStringList ToStringList() const;

    virtual int IndexOf(const QString& s) const;
    int IndexOfObject(const TObject* object) const;
    int IndexOfName(const QString& name) const;
    // Binary search of a sorted list: the index of the hit (the first of equal
    // items when duplicates are accepted) or the insertion point.
    virtual bool Find(const QString& s, int& index) const;

    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString& name) const;
    // An empty value deletes the entry.
    void SetValue(const QString& name, const QString& value);

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates d) { m_duplicates = d; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool caseSensitive);
    bool OwnsObjects() const { return m_ownsObjects; }
    void SetOwnsObjects(bool owns) { m_ownsObjects = owns; }

    using TStringListSortCompare = std::function<int(const TStringList& list, int index1, int index2)>;
    void Sort();
    // Ignored on a sorted list, whose order is its comparison.
    virtual void CustomSort(const TStringListSortCompare& compare);

    // Every line followed by CR LF; reading splits at CR LF, CR or LF.
    QString Text() const;
    void SetText(const QString& text);
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    QChar Delimiter() const { return m_delimiter; }
    void SetDelimiter(QChar c) { m_delimiter = c; }
    void SetQuoteChar(QChar c) { m_quoteChar = c; }

    // Windows-1250 text.
    void LoadFromBytes(const QByteArray& bytes);
    QByteArray SaveToBytes() const;
    // A file that is no regular file, cannot be read or has more than maxBytes bytes (when
    // maxBytes >= 0) is not read: EQORError names it and why.
    void LoadFromFile(const QString& fileName, qint64 maxBytes = -1);
    // A text file from another program: Windows-1250 or UTF-8 (Codec1250::textToUnicode),
    // read whole; a NUL character stays in its line.
    void LoadTextFromFile(const QString& fileName);
    // As SetText, but a NUL character stays in its line instead of ending the text.
    void SetWholeText(const QString& text) { setLines(text, text.size()); }
    // Replaces the file whole or not at all (EQORError naming why). Access: who may read a new file.
    void SaveToFile(const QString& fileName, FileAccess Access = FileAccess::Usual) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }
    std::function<void(TStringList& sender)> OnChange;

    virtual int CompareStrings(const QString& s1, const QString& s2) const;

protected:
    // Every entry replaced by Other's, shared until either list changes: for a list
    // whose own kind knows Other's order and objects to be its own.
    void ShareItemsOf(const TStringList& Other);
    // Called around every change; Changed fires OnChange outside updates.
    virtual void Changing() {}
    virtual void Changed();
    void CheckIndex(int index, int count) const;

private:
    using Item = TStringListItem;
    void insertItem(int index, const QString& s, TObject* object);
    void growTo(qsizetype count);
    void disposeRefused(TObject* object);
    void freeObjects(QList<Item>& items);
    void sortBy(const std::function<bool(int, int)>& less);
    QString delimitedWith(QChar delimiter, QChar quote) const;
    void setDelimitedWith(const QString& text, QChar delimiter, QChar quote);
    // The lines of text up to end.
    void setLines(const QString& text, qsizetype end);

    QList<Item> m_items;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    bool m_ownsObjects = false;
    TDuplicates m_duplicates = TDuplicates::dupIgnore;
    QChar m_delimiter = QLatin1Char(',');
    QChar m_quoteChar = QLatin1Char('"');
    int m_updateCount = 0;
};
