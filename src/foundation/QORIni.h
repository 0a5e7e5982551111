#pragma once
#include "foundation/UQORUtils.h"
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <optional>

#include "foundation/TStringList.h"

// INI text files kept in one process-wide cache. Every object that opens a file gets the
// same content, counted by users; the last user writes it back; a closed file stays cached
// for reuse and is checked against the disk date when taken again. Files are Windows-1250.

// Flag bits of an opening; every opening replaces the flags of the cached file with its own.
constexpr int iniClearOnReopen = 2;   // empty the content when opened again from the cache
constexpr int iniOpenedByName = 4;    // set by every opening by name; no effect of its own
constexpr int iniNeverWrite = 8;      // no write-back at release (a flush still writes)

// The user chose to stop waiting for a locked file: ends the caller's action without a message.
class EQORIniAbort : public EAbort {
public:
    const char* what() const noexcept override { return "INI file wait abandoned"; }
};

// How long the engine waits for other programs. The defaults are the program's; tests shorten them.
struct TQORIniWaits {
    std::chrono::milliseconds OpenWait{30000};    // silent retries before asking the user
    std::chrono::milliseconds SaveWait{10000};    // silent retries before the temporary copy
    std::chrono::milliseconds RetryPause{100};    // sleep between two attempts
};
void SetQORIniWaits(const TQORIniWaits& waits);
TQORIniWaits QORIniWaits();

// Text before the first "=" (the whole line without one), and text after it (empty without
// one). Nothing is trimmed. Each pair is one operation under two names.
QString IniLineName(const QString& line);
QString IniLineValue(const QString& line);
inline QString NameOfNameValue(const QString& line) { return IniLineName(line); }
inline QString ValueOfNameValue(const QString& line) { return IniLineValue(line); }

// Far more than any settings or exchange file of another program holds.
inline constexpr qint64 MaxIniFileBytes = qint64(16) << 20;

// The bytes of the file, or none when it does not exist. Waits while another program holds
// it locked; after OpenWait asks the user, and throws EQORIniAbort when the user gives up.
// A name that is no regular file, a file past 16 MB or one that cannot be read is never
// waited on: EQORError names it.
std::optional<QByteArray> OpenIniFileWait(const QString& FileName);

// Writes bytes as FileName, retrying for SaveWait. When the file still cannot be written the
// bytes go to a "fri" file in the private temporary folder, the user is told both names, and
// the result is false. A name that is no regular file is never waited on, and an error writing
// that copy throws: EQORError names it.
bool SaveIniStream(const QByteArray& bytes, const QString& FileName);

// One section: its lines in file order, each kept whole.
class tDaneSekcji {
public:
    explicit tDaneSekcji(const QString& header) : Header(header) {}

    // A repeated name keeps its first position and takes the last text.
    void AddLine(const QString& line);
    // Index of the line whose upper-cased name part is upperName, or -1.
    int IndexOfName(const QString& upperName) const { return NameIndex.value(upperName, -1); }
    void PutLine(int index, const QString& line) { Lines[index] = line; }

    QString Header;   // as read, "[" name "]" when made by a write, empty for the nameless one
    QStringList Lines;

private:
    QHash<QString, int> NameIndex;   // upper-cased name part -> index in Lines
};

// The content of one file (or of a string list).
class tListaIni {
public:
    tListaIni(const QString& fileName, int flags) : m_fileName(fileName), m_flags(flags) {}

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default);
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    // nullptr when the section is absent.
    const tDaneSekcji* FindSection(const QString& Section) const;

    // Empties the content; emptying sections that were there counts as a change.
    void Clear();
    void LoadStrings(const TStringList& Strings);
    // Reads the file. The first load also takes the file's date; a reload does not.
    // The content then matches the file, so it counts as unchanged.
    void LoadFile(bool Reload = false);
    // Reloads when the file's date moved on since the last look (more than a second ago).
    void CheckReload();
    // Writes the content back as FileName when it has changes. True when nothing was left
    // unsaved; false when the file could not be written (the changes then stay pending).
    bool SaveFile(const QString& FileName, bool ignoreNeverWrite = false);
    // The text a write-back produces: sections by upper-cased name, the nameless one first.
    QByteArray SaveText() const;

    const QString& FileName() const { return m_fileName; }
    int Flags() const { return m_flags; }
    int RefCount() const { return m_refCount; }
    bool Changed() const { return m_changed; }
    bool KeyMissing() const { return m_keyMissing; }
    bool SectionMissing() const { return m_sectionMissing; }
    QDateTime FileDate() const { return m_fileDate; }
    QDateTime LastCheck() const { return m_lastCheck; }
    int SectionCount() const { return int(m_sections.size()); }

private:
    friend class tPlikiIni;
    tDaneSekcji* addSection(const QString& header, const QString& upperName);
    void addParsedLine(tDaneSekcji*& current, const QString& line);
    void loadLines(const QStringList& lines, bool skipBlanksBeforeHeader);

    std::map<QString, std::unique_ptr<tDaneSekcji>> m_sections;   // upper-cased name -> section
    QString m_fileName;   // as the first opener gave it; empty for a string-built content
    int m_flags = 0;
    int m_refCount = 0;
    bool m_changed = false;
    bool m_keyMissing = false;
    bool m_sectionMissing = false;
    QDateTime m_fileDate;
    QDateTime m_lastCheck;
};

// The process-wide cache, made on first use and freed with the auto-free list at shutdown
// (writing back what is still changed). Used from the main thread only.
class tPlikiIni : public TObject {
public:
    static constexpr int MaxClosedFiles = 10;

    ~tPlikiIni() override;

    // Content without a file name is never cached: each such opening gets its own.
    std::shared_ptr<tListaIni> Open(const QString& FileName, const TStringList* Strings, int Flags);
    // False when the file is not cached.
    bool Release(const QString& FileName);
    // Writes the file now if it has changes; false when that failed.
    bool Flush(const QString& FileName);
    void CloseAll(bool Twice);

    std::shared_ptr<tListaIni> Find(const QString& FileName) const;
    bool IsClosed(const QString& FileName) const { return m_closed.contains(Key(FileName)); }
    int Count() const { return int(m_files.size()); }
    int ClosedCount() const { return int(m_closed.size()); }

    // Case is kept: on this system names that differ in case are different files.
    static QString Key(const QString& FileName);

private:
    void remove(const QString& key);
    void closeOne(const QString& key, bool twice);

    std::map<QString, std::shared_ptr<tListaIni>> m_files;
    QStringList m_closed;   // keys of cached files without users, oldest first
};

tPlikiIni& PlikiIni();
// Releases every cached file (written back when changed); with Twice they also leave the cache.
void CloseAllIniFiles(bool Twice);

class TQORIniFile {
public:
    // Opens FileName through the cache with the caller's flags.
    explicit TQORIniFile(const QString& FileName, int Flags = 0);
    // Content from a string list, no file; nothing is shared with any other object.
    explicit TQORIniFile(const TStringList& Strings, int Flags = 0);
    virtual ~TQORIniFile();
    TQORIniFile(const TQORIniFile&) = delete;
    TQORIniFile& operator=(const TQORIniFile&) = delete;

    // Writes the file now if it has changes. False when it could not be written; the changes
    // then stay pending and are tried again at release.
    virtual bool UpdateFile();

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default);
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    int ReadInteger(const QString& Section, const QString& Ident, int Default);
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    long double ReadFloat(const QString& Section, const QString& Ident, long double Default);
    void ReadSection(const QString& Section, TStringList& List);
    void ReadSectionValues(const QString& Section, TStringList& List);
    void WriteSectionValues(const QString& Section, const TStringList& List);
    bool SectionExists(const QString& Section);
    bool SectionMissing() const { return m_file->SectionMissing(); }

    const QString& FileName() const { return m_fileName; }
    tListaIni& File() const { return *m_file; }

    QString SectionPrefix;
    bool AutoWrite = false;

private:
    QString m_fileName;
    std::shared_ptr<tListaIni> m_file;
};
