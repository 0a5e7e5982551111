#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTime>

#include <chrono>
#include <memory>
#include <vector>

#include "foundation/TStringList.h"

// Lines in order, each with an optional owned sub-list (a section list holds the
// lines of each section there). Whole lines and the names before "=" are found
// without regard to case; the first of equal lines wins.
class TFastStringList {
public:
    TFastStringList() = default;
    TFastStringList(const TFastStringList&) = delete;
    TFastStringList& operator=(const TFastStringList&) = delete;

    int Count() const { return int(m_items.size()); }
    const QString& Strings(int Index) const { return m_items.at(size_t(Index)).line; }
    TFastStringList* Objects(int Index) const { return m_items.at(size_t(Index)).object.get(); }

    int Add(const QString& S) { return AddObject(S, nullptr); }
    int AddObject(const QString& S, std::unique_ptr<TFastStringList> Object);
    // Clears, then copies every line and sub-list of Source.
    void Assign(const TFastStringList& Source);
    void Delete(int Index);
    void SetString(int Index, const QString& S);
    void Clear();

    int IndexOf(const QString& S) const;
    int IndexOfName(const QString& Name) const;
    // The part before the first "=", empty without one.
    static QString GetName(const QString& Line);

private:
    struct Item {
        QString line;
        std::unique_ptr<TFastStringList> object;
    };
    void rebuildIndexes() const;

    std::vector<Item> m_items;
    mutable QHash<QString, int> m_lineIndex;
    mutable QHash<QString, int> m_nameIndex;
    mutable bool m_indexValid = true;
};

struct TLockFileStream;

// An INI file that several running copies of the program share. Each object
// keeps its own change log; UpdateFile re-reads the file under an exclusive
// lock when it changed, lays the changed sections over it and replaces it.
// Objects of one process on one file share the parsed content.
// The text is Windows-1250.
class TFastMemIniFile {
public:
    static constexpr std::chrono::milliseconds DefaultLockTimeout{5000};
    static constexpr std::chrono::milliseconds DefaultRetryPeriod{100};

    explicit TFastMemIniFile(const QString& FileName,
                             std::chrono::milliseconds LockTimeout = DefaultLockTimeout,
                             std::chrono::milliseconds RetryPeriod = DefaultRetryPeriod);
    ~TFastMemIniFile();
    TFastMemIniFile(const TFastMemIniFile&) = delete;
    TFastMemIniFile& operator=(const TFastMemIniFile&) = delete;

    const QString& FileName() const { return m_fileName; }

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    QDate ReadDate(const QString& Section, const QString& Ident, const QDate& Default) const;
    QDateTime ReadDateTime(const QString& Section, const QString& Ident, const QDateTime& Default) const;
    double ReadFloat(const QString& Section, const QString& Ident, double Default) const;
    QTime ReadTime(const QString& Section, const QString& Ident, const QTime& Default) const;
    void WriteDate(const QString& Section, const QString& Ident, const QDate& Value);
    void WriteDateTime(const QString& Section, const QString& Ident, const QDateTime& Value);
    void WriteFloat(const QString& Section, const QString& Ident, double Value);
    void WriteTime(const QString& Section, const QString& Ident, const QTime& Value);
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    void WriteBool(const QString& Section, const QString& Ident, bool Value);

    void ReadSection(const QString& Section, TStringList& Strings) const;
    void ReadSections(TStringList& Strings) const;
    void ReadSectionValues(const QString& Section, TStringList& Strings) const;
    void EraseSection(const QString& Section);
    void DeleteKey(const QString& Section, const QString& Ident);

    // Throws EQORError when the file cannot be locked or written; the change
    // log is then kept.
    void UpdateFile();
    // Reloads the content when the file changed on disk, then lays this
    // object's changes over it.
    bool SyncWithFile();
    // The shared content as INI text.
    void GetStrings(TStringList& Strings) const;

    int LastErrorCode() const { return m_lastErrorCode; }
    const QString& LastErrorText() const { return m_lastErrorText; }
    // Of the file as this object last read it; invalid date and 0 when it was missing.
    const QDateTime& FileDate() const { return m_stamp.date; }
    qint64 FileSize() const { return m_stamp.size; }

    // The reader and writer of the text, on their own.
    static void ParseStrings(QByteArrayView Bytes, TFastStringList& Sections);
    static QString IniText(const TFastStringList& Sections);

private:
    bool LoadFile(bool onlyWhenChanged);
    bool nestInHeldLock();
    bool LockForRead();
    bool LockForWrite();
    bool Unlock();
    bool waitBeforeRetry(std::chrono::steady_clock::time_point start) const;
    const TFastStringList* visibleSection(const QString& Section) const;
    TFastStringList* changedSection(const QString& Section);

    QString m_fileName;
    std::chrono::milliseconds m_lockTimeout;
    std::chrono::milliseconds m_retryPeriod;
    std::shared_ptr<TFastStringList> Sections;
    TFastStringList Changes;
    std::unique_ptr<TLockFileStream> LockStream;
    int LockCount = 0;
    struct Stamp {
        bool read = false;   // false: nothing read yet, the next sync reloads
        bool exists = false;
        QDateTime date;
        qint64 size = 0;
        QByteArray hash;
        bool operator==(const Stamp&) const = default;
    };
    Stamp m_stamp;
    int m_lastErrorCode = 0;
    QString m_lastErrorText;
};
