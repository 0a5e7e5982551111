#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "foundation/TStringList.h"

// One Variant held as the object of a TVariantList entry.
class TRVariantList : public TObject {
public:
    explicit TRVariantList(const QVariant& value) : Value(value) {}
    QVariant Value;
};

// Name -> Variant, sorted, names without regard to case. Every lookup sets
// LastNotFound; writes and Clear reset it.
class TVariantList : public TStringList {
public:
    TVariantList();

    int AddValue(const QString& Name, const QVariant& Value);
    void SetValue(const QString& Name, const QVariant& Value);
    QVariant GetValue(const QString& Name) const;
    QVariant GetValueAt(int Index) const;
    bool Exists(const QString& Name) const;
    void Clear() override;

    const QVariant& Default() const { return m_default; }
    void SetDefault(const QVariant& value) { m_default = value; }
    bool LastNotFound() const { return m_lastNotFound; }

private:
    TRVariantList* holder(int index) const;

    QVariant m_default;
    mutable bool m_lastNotFound = false;
};

// A list of pointer-sized items, kept in the order of Compare while Sorted.
class TSortedList {
public:
    enum class TListNotification { lnAdded, lnExtracted, lnDeleted };
    using TCompareFn = std::function<int(void* Item1, void* Item2)>;

    TSortedList();
    virtual ~TSortedList();
    TSortedList(const TSortedList&) = delete;
    TSortedList& operator=(const TSortedList&) = delete;

    int Count() const { return int(m_items.size()); }
    void* Items(int Index) const;
    void* operator[](int Index) const { return Items(Index); }

    // Sorted: by the duplicates policy; -1 when an equal item is ignored.
    int Add(void* Item);
    // Sorted: binary search, Index the hit or the insertion point; otherwise
    // the position of the identical pointer.
    bool Find(void* Item, int& Index) const;
    int Remove(void* Item);
    int IndexOf(void* Item) const;
    void Insert(int Index, void* Item);
    void Delete(int Index);
    virtual void Clear();

    virtual int Compare(void* Item1, void* Item2) const;

    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates d) { m_duplicates = d; }
    bool Sorted() const { return m_sorted; }
    // Turning it on puts the items present into order.
    void SetSorted(bool sorted);

    TCompareFn CompareFn;

protected:
    // Not called while the list is destroyed.
    virtual void Notify(void* Item, TListNotification Action);

private:
    QList<void*> m_items;
    TDuplicates m_duplicates = TDuplicates::dupAccept;
    bool m_sorted = true;
};

// Signed 32-bit integers in the item slots.
class TIntegerList : public TSortedList {
public:
    int Add(int Value);
    bool Find(int Value, int& Index) const;
    int GetItem(int Index) const;
    QString GetCommaText() const;
    // A non-number item raises EQORError; the numbers before it stay added.
    void SetCommaText(const QString& Text);

    int Compare(void* Item1, void* Item2) const override;

    static void* ToItem(int Value);
    static int FromItem(void* Item);
};

// Named entries with objects that the user frees through FreeAll; Clear and
// RemoveObject leave the objects alone.
class TThreadList : public TStringList {
public:
    TObject* GetItemObject(int Index) const;
    void RemoveObject(TObject* Object);
    void FreeAll();
};

// One named in-memory file with its reference count.
class TRMemFileBuffer : public TObject {
public:
    // Copies Source from its current position to its end; no stream without Source.
    TRMemFileBuffer(const QString& Name, QIODevice* Source);
    ~TRMemFileBuffer() override;

    int AddRef();
    int Release();
    int RefCount() const { return m_refCount; }
    const QString& Name() const { return m_name; }
    QBuffer* Stream() const { return m_stream.get(); }

private:
    int m_refCount = 1;
    QString m_name;
    std::unique_ptr<QBuffer> m_stream;
};

// Name -> TRMemFileBuffer, sorted, names without regard to case; owns its records.
class TMemFileBuffer : public TStringList {
public:
    TMemFileBuffer();

    int AddFile(const QString& Name, QIODevice* Stream);
    void Release(const QString& Name);
    QBuffer* GetStream(const QString& Name) const;
    TRMemFileBuffer* GetFile(int Index) const;
};

// The program's named in-memory files.
void PutMemFile(const QString& Name, QIODevice* Stream);
void PutMemFile(const QString& Name, const QByteArray& Data);
// The stream rewound to 0, or nullptr; valid until the last release.
QBuffer* GetMemFile(const QString& Name);
void ReleaseMemFile(const QString& Name);
