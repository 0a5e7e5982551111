#pragma once
#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

#include "formengine/USourceElements.h"
#include "foundation/TStringList.h"
#include "platform/FileStamp.h"

class TLoadBudget;

// Which file a container was read from and how it stood then.
struct TDefinitionFileStamp {
    QString Key;            // empty: not to be kept
    FileStamp File;         // date and size; empty for a built-in copy
    bool operator==(const TDefinitionFileStamp&) const = default;
};

// One record of a definition container as it was read.
struct TDefinitionRecord {
    QString Name;
    QByteArray Payload;
    bool Damaged = false;   // its checksum did not match
};

// A definition container read whole: its records and the definitions parsed from
// them, made once and shared by every document made from them.
class TDefinitionContainer {
public:
    // Reads every record of Source; an error on the way is kept for Rethrow,
    // after the records read before it. Reading and parsing are one load of the
    // file, the container's own, which a refusal names: a set that names the
    // definition never pays for it.
    explicit TDefinitionContainer(QIODevice* Source);
    ~TDefinitionContainer();
    TDefinitionContainer(const TDefinitionContainer&) = delete;
    TDefinitionContainer& operator=(const TDefinitionContainer&) = delete;

    const QList<TDefinitionRecord>& Records() const { return m_records; }
    // Raises what ended the reading, when something did.
    void RethrowFailure() const;
    // The definition text Text of record Index (page 0), parsed on first use.
    // A text that does not parse raises its error every time.
    TFormDefinitionPtr Definition(int Index, const QByteArray& Text) const;
    // What record Index leaves in memory after the load (help copied into the in-memory
    // help) is paid from the file's budget once, however often the file is read into
    // documents; ELoadTooCostly naming the file when it does not fit.
    void ChargeKept(int Index, qint64 Bytes) const;

private:
    QList<TDefinitionRecord> m_records;
    std::exception_ptr m_failure;
    std::unique_ptr<TLoadBudget> m_budget;
    mutable QHash<int, TFormDefinitionPtr> m_parsed;
    mutable QSet<int> m_keptPaid;
};

// The containers this process has read, by file. A file is read again when its
// date or size is no longer what it was.
class TDefinitionCache : public TObject {
public:
    TDefinitionCache() = default;
    ~TDefinitionCache() override;
    // The container of the file Stamp names: the one kept when the file still
    // stands as it did, else read from what Open gives (nullptr: nothing, and
    // nothing is kept).
    std::shared_ptr<const TDefinitionContainer> Container(const TDefinitionFileStamp& Stamp,
                                                          const std::function<std::unique_ptr<QIODevice>()>& Open);
    int Count() const { return int(m_entries.size()); }
    void Clear() { m_entries.clear(); }

private:
    struct TEntry {
        TDefinitionFileStamp Stamp;
        std::shared_ptr<const TDefinitionContainer> Container;
    };
    QHash<QString, TEntry> m_entries;
};

// Made on first use and freed with the program's auto-free list.
TDefinitionCache& DefinitionCache();
