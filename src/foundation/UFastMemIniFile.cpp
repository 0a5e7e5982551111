/*
 * Keeps an INI file as a list of sections, each owning a list of its lines, and lets several
 * programs read and change the file at once. Parsed content is shared by the objects of one
 * process on the same path, while each object collects its own edits in Changes, a log of whole
 * sections. Reads look in the log first and then in the shared content. UpdateFile takes the
 * exclusive lock, reloads the file if it changed, lays the log over it, writes the result and
 * empties the log. The typed readers and writers at the end convert to and from the text that
 * ReadString and WriteString handle.
 */
#include "foundation/UFastMemIniFile.h"

#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/FileLock.h"
#include "platform/FileRead.h"
#include "platform/PrivateFile.h"
#include "platform/QORError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// ---------------------------------------------------------------------------
// TFastStringList

namespace {
// Both indexes and both lookups go through this key, which makes section and key names match
// without regard to case while the stored lines keep their own spelling.
QString indexKey(const QString& s) { return s.toCaseFolded(); }

// Enters one line under its full text and, when it has "=", under the part before the first one:
// "a=b=c" is found as the line "a=b=c" and as the name "a". Lines must come in ascending position,
// because an entry already present is not replaced.
void indexLine(QHash<QString, int>& lines, QHash<QString, int>& names, const QString& line, int position)
{
    // The first of equal keys is the one found.
    const QString key = indexKey(line);
    if (!lines.contains(key))
        lines.insert(key, position);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        const QString name = indexKey(line.left(eq));
        if (!names.contains(name))
            names.insert(name, position);
    }
}
}

// Takes ownership of Object, which may be null, and returns the position of the new item.
int TFastStringList::AddObject(const QString& S, std::unique_ptr<TFastStringList> Object)
{
    const int index = Count();
    m_items.push_back({S, std::move(Object)});
    // Appending keeps valid indexes valid, since the new position is higher than those already
    // entered. When they are stale, the next lookup's rebuild picks this line up as well.
    if (m_indexValid)
        indexLine(m_lineIndex, m_nameIndex, S, index);
    return index;
}

// Makes a deep copy: nested lists are copied recursively, so later edits of the copy do not reach
// Source. The log relies on this when it takes a section from the shared content.
void TFastStringList::Assign(const TFastStringList& Source)
{
    // Without this test, Clear would empty the list before it could be copied.
    if (&Source == this)
        return;
    Clear();
    for (const Item& item : Source.m_items) {
        std::unique_ptr<TFastStringList> copy;
        if (item.object) {
            copy = std::make_unique<TFastStringList>();
            copy->Assign(*item.object);
        }
        AddObject(item.line, std::move(copy));
    }
}

// Index must be an existing position; it is not checked here. Items behind it move down by one, so
// the indexed positions no longer hold and are rebuilt at the next lookup.
void TFastStringList::Delete(int Index)
{
    m_items.erase(m_items.begin() + Index);
    m_indexValid = false;
}

void TFastStringList::SetString(int Index, const QString& S)
{
    Item& item = m_items.at(size_t(Index));
    if (item.line == S)
        return;
    // Only the text changes and the attached object stays, which is what allows a log entry to be
    // renamed to its erased form and back. The indexes go stale because the old text may have
    // hidden a later duplicate.
    item.line = S;
    m_indexValid = false;
}

void TFastStringList::Clear()
{
    m_items.clear();
    m_lineIndex.clear();
    m_nameIndex.clear();
    // Empty indexes describe an empty list correctly, so a list filled only through AddObject
    // never needs a rebuild.
    m_indexValid = true;
}

// Const because lookups call it: it changes the index caches, not the items. Several deletions in
// a row thus cost one rebuild, at the next lookup.
void TFastStringList::rebuildIndexes() const
{
    if (m_indexValid)
        return;
    m_lineIndex.clear();
    m_nameIndex.clear();
    for (int i = 0; i < Count(); ++i)
        indexLine(m_lineIndex, m_nameIndex, m_items[size_t(i)].line, i);
    m_indexValid = true;
}

// Finds a line by its whole text, -1 when absent. Section names are looked up this way, as a
// section is an item whose line is its name.
int TFastStringList::IndexOf(const QString& S) const
{
    rebuildIndexes();
    return m_lineIndex.value(indexKey(S), -1);
}

int TFastStringList::IndexOfName(const QString& Name) const
{
    rebuildIndexes();
    return m_nameIndex.value(indexKey(Name), -1);
}

// The part before the first "=", or a null string for a line without one.
QString TFastStringList::GetName(const QString& Line)
{
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : Line.left(eq);
}

// ---------------------------------------------------------------------------
// Shared content and the locked descriptor

namespace {
// Prefix of a log entry that stands for an erased section. A section has at most one entry in
// Changes, either under its plain name or under the prefixed one; changedSection and EraseSection
// turn one into the other rather than add a second.
const QString kErased = QStringLiteral("!DEL_");

// One parsed content per file in the process. The map holds no content itself,
// so content lives exactly as long as some object on its file does.
std::shared_ptr<TFastStringList> acquireContent(const QString& fileName)
{
    // Never destroyed: files are still written by objects freed at exit.
    static auto* const shared = new QHash<QString, std::weak_ptr<TFastStringList>>;
    QHash<QString, std::weak_ptr<TFastStringList>>& files = *shared;
    // Entries whose content has gone are dropped on each call, so the map does not grow with files
    // that are no longer in use.
    for (auto it = files.begin(); it != files.end();)
        it = it->expired() ? files.erase(it) : std::next(it);
    // File names differ by case on this system, so the key is the exact path.
    std::weak_ptr<TFastStringList>& slot = files[QDir::cleanPath(QFileInfo(fileName).absoluteFilePath())];
    std::shared_ptr<TFastStringList> content = slot.lock();
    if (!content) {
        content = std::make_shared<TFastStringList>();
        slot = content;
    }
    return content;
}

// ENOTDIR counts too: a part of the path that is not a folder also means that there is no such
// file.
bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// Opened as the reader opens a file; a name that is no regular file is never waited on.
int openFile(const QString& name, int flags)
{
    FileReadResult result;
    const int fd = OpenNamedFile(name, result, flags);
    if (result.fault == ReadFault::NotAFile)
        throw EQORError(result.faultText(name));
    // The callers test errno with isMissing after a failed open, so the error is put back where
    // they look for it.
    errno = result.error;
    return fd;
}

// Compares device and inode of the open descriptor with those of whatever the name leads to now. A
// name that no longer exists gives false.
bool sameFile(int fd, const QByteArray& path)
{
    struct stat held = {};
    struct stat named = {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

// Reads with pread from offset 0, so the result does not depend on the descriptor's position and
// the same locked descriptor can be read again. An interrupted call is repeated; another error
// returns false, with bytes possibly partly filled.
bool readAll(int fd, QByteArray& bytes)
{
    bytes.clear();
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, n);
        offset += n;
    }
}
}

// The file itself is the lock. A save replaces it by renaming a finished copy
// over it, so a waiter may end up holding the lock on a file that is no longer
// the one under the name; every lock is therefore taken on an open descriptor
// and kept only when the name still leads to that same file. Whoever holds the
// lock on the file under the name is then the only one who may replace or
// remove it, and a reader never sees a file half written.
// fcntl locks belong to the process and closing any descriptor of the file drops
// them all, so the file is read only through the locked descriptor. Objects of
// one process never overlap: everything runs on the main thread and no lock
// outlives a call.
struct TLockFileStream {
    explicit TLockFileStream(int descriptor, FileLock::Mode lockMode) : fd(descriptor), mode(lockMode) {}
    ~TLockFileStream()
    {
        // The lock is released while its descriptor is still open.
        lock.unlock();
        ::close(fd);
    }
    TLockFileStream(const TLockFileStream&) = delete;
    TLockFileStream& operator=(const TLockFileStream&) = delete;

    const int fd;
    const FileLock::Mode mode;
    FileLock lock;
};

namespace {
// Takes ownership of fd: once the stream exists, a refused lock or a replaced file closes the
// descriptor on return. The name is checked after locking, because the file could be replaced
// between the open and the lock.
std::unique_ptr<TLockFileStream> lockOpened(int fd, const QByteArray& path, FileLock::Mode mode)
{
    if (fd < 0)
        return nullptr;
    auto stream = std::make_unique<TLockFileStream>(fd, mode);
    if (!stream->lock.tryLock(fd, mode) || !sameFile(fd, path))
        return nullptr;
    return stream;
}
}

// ---------------------------------------------------------------------------
// TFastMemIniFile

TFastMemIniFile::TFastMemIniFile(const QString& FileName, std::chrono::milliseconds LockTimeout,
                                 std::chrono::milliseconds RetryPeriod)
    : m_fileName(FileName), m_lockTimeout(LockTimeout), m_retryPeriod(RetryPeriod),
      Sections(acquireContent(FileName))
{
    // The result is not used: when the lock cannot be had in time, the object starts with what the
    // shared content already holds. A successful load refills that content for the other objects
    // on the file too.
    LoadFile(false);
}

// Gives back locks still held but writes nothing: entries left in Changes are dropped unless
// UpdateFile ran before. Exceptions stop here, as one leaving a destructor would end the program.
TFastMemIniFile::~TFastMemIniFile()
{
    // Content stays for the other objects on the file; it goes with the last.
    try {
        while (LockCount > 0)
            Unlock();
    } catch (...) {
    }
}

// Called after a failed attempt, so at least one attempt is made even with a timeout of zero.
// Returns false once the time since start has used up the timeout, otherwise sleeps one period.
bool TFastMemIniFile::waitBeforeRetry(std::chrono::steady_clock::time_point start) const
{
    if (std::chrono::steady_clock::now() - start >= m_lockTimeout)
        return false;
    std::this_thread::sleep_for(m_retryPeriod);
    return true;
}

// Locks nest by counting: a call made while one is held only raises LockCount, and each needs its
// own Unlock. UpdateFile depends on this, since LoadFile asks for a read lock while the write lock
// is held; opening and closing the file a second time would drop that lock.
bool TFastMemIniFile::nestInHeldLock()
{
    if (LockCount < 0)
        LockCount = 0;
    if (LockCount == 0)
        return false;
    ++LockCount;
    return true;
}

bool TFastMemIniFile::LockForRead()
{
    if (nestInHeldLock())
        return true;
    const QByteArray path = QFile::encodeName(m_fileName);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Reopened on each attempt, because a descriptor of a file replaced meanwhile would never
        // pass the name check again.
        const int fd = openFile(m_fileName, O_RDONLY);
        // A missing file can be read as empty: the call succeeds and is counted, but LockStream
        // stays null, which is how LoadFile recognises the case.
        if (fd < 0 && isMissing(errno)) {
            ++LockCount;
            return true;
        }
        // Other open errors arrive here as a negative fd and are retried until the timeout, like a
        // lock held elsewhere.
        if ((LockStream = lockOpened(fd, path, FileLock::Mode::Shared))) {
            ++LockCount;
            return true;
        }
        if (!waitBeforeRetry(start))
            return false;
    }
}

// Unlike LockForRead, it needs a real file to lock, so a missing one is created, with its folder.
// On failure the code and text of the last error are set: -10 for the folder, -20 for the timeout.
bool TFastMemIniFile::LockForWrite()
{
    if (nestInHeldLock())
        return true;
    const QByteArray path = QFile::encodeName(m_fileName);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        int fd = openFile(m_fileName, O_RDWR);
        if (fd < 0 && isMissing(errno)) {
            const QString folder = QFileInfo(m_fileName).absolutePath();
            if (!MakePrivateFolder(folder)) {
                m_lastErrorCode = -10;
                m_lastErrorText = QStringLiteral("Odmowa utworzenia katalogu:\r\n\r\n \"%1\" !").arg(folder);
                return false;
            }
            // The date of the new empty file is not recorded: whatever the content
            // held came from a file that is gone, so the sync must reload.
            fd = openFile(m_fileName, O_RDWR | O_CREAT);
        }
        if ((LockStream = lockOpened(fd, path, FileLock::Mode::Exclusive))) {
            ++LockCount;
            return true;
        }
        if (!waitBeforeRetry(start)) {
            m_lastErrorCode = -20;
            m_lastErrorText =
                QStringLiteral("Zwyt długi czas oczekiwania na dostęp dopliku:\r\n\r\n \"%1\" !").arg(m_fileName);
            return false;
        }
    }
}

// Undoes one LockForRead or LockForWrite. Returns true only when this call released a real lock,
// so false is also the normal answer for a nested call or a file that was missing.
bool TFastMemIniFile::Unlock()
{
    --LockCount;
    if (!LockStream || LockCount > 0)
        return false;
    LockCount = 0;
    if (LockStream->mode == FileLock::Mode::Exclusive) {
        // Only the holder of the exclusive lock may remove the file, and only
        // while the name still leads to the file it holds.
        const QByteArray path = QFile::encodeName(m_fileName);
        // A file left empty, whether just created by LockForWrite or truncated by UpdateFile, is
        // removed. After a save by renaming, the held descriptor is the old file, so the name
        // check keeps the new one in place.
        struct stat st = {};
        if (::fstat(LockStream->fd, &st) == 0 && st.st_size == 0 && sameFile(LockStream->fd, path))
            ::unlink(path.constData());
    }
    LockStream.reset();
    return true;
}

namespace {
// Runs f when the scope is left, by return or by exception, so that each successful lock is
// matched by one Unlock.
template <class F>
struct Finally {
    F f;
    ~Finally() { f(); }
};
template <class F>
Finally(F) -> Finally<F>;
}

// Reads the file under a shared lock, or under the lock already held, into the shared content. On
// failure the content stays as it was and the stamp is cleared; a missing file counts as success
// and leaves no sections.
bool TFastMemIniFile::LoadFile(bool onlyWhenChanged)
{
    if (!LockForRead()) {
        m_stamp = {};
        return false;
    }
    Finally release{[this] { Unlock(); }};
    Stamp disk;
    QByteArray bytes;
    if (LockStream) {
        struct stat st = {};
        if (::fstat(LockStream->fd, &st) != 0 || !readAll(LockStream->fd, bytes)) {
            m_stamp = {};
            return false;
        }
        disk.exists = true;
        disk.date = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
        disk.size = st.st_size;
        // Date and size alone miss a rewrite of equal length within the
        // resolution of file times.
        disk.hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }
    // Tells a completed load from a cleared stamp, also when the file is missing and the other
    // fields keep their defaults.
    disk.read = true;
    // The hash needs the bytes, so an unchanged file is still read in full; what is spared is
    // parsing and replacing the content.
    if (onlyWhenChanged && disk == m_stamp)
        return true;
    ParseStrings(bytes, *Sections);
    m_stamp = disk;
    return true;
}

// Replaces Sections with the parsed text. Blank lines, lines starting with ";" and lines before
// the first section header are not kept, so they do not survive a save. Only the ends of a line
// are trimmed: "a = 1" has the name "a " and the value " 1".
void TFastMemIniFile::ParseStrings(QByteArrayView Bytes, TFastStringList& Sections)
{
    Sections.Clear();
    const QString text = Codec1250::toUnicode(Bytes);
    TFastStringList* current = nullptr;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        const QString line = QStringView(text).mid(start, end - start).trimmed().toString();
        // Steps over the break, taking CR LF as one: in "a\r\nb" the first line ends at 1 and the
        // next starts at 3. Without a final break, start passes the size and the loop ends.
        start = end + (end + 1 < text.size() && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n') ? 2 : 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            auto section = std::make_unique<TFastStringList>();
            current = section.get();
            Sections.AddObject(line.mid(1, line.size() - 2).trimmed(), std::move(section));
        } else if (current) {
            current->Add(line);
        }
    }
}

namespace {
// The one place that fixes the layout of the file: header, lines, then an empty line after each
// section. ParseStrings drops those empty lines, so they do not pile up over repeated saves.
template <class Emit>
void forEachIniLine(const TFastStringList& sections, Emit emit)
{
    for (int i = 0; i < sections.Count(); ++i) {
        emit(QLatin1Char('[') + sections.Strings(i) + QLatin1Char(']'));
        if (const TFastStringList* lines = sections.Objects(i))
            for (int j = 0; j < lines->Count(); ++j)
                emit(lines->Strings(j));
        emit(QString());
    }
}
}

// A section "A" with the line "x=1" becomes "[A]\r\nx=1\r\n\r\n". The text is empty only when
// there are no sections, since even an empty section has its header.
QString TFastMemIniFile::IniText(const TFastStringList& Sections)
{
    QString text;
    forEachIniLine(Sections, [&](const QString& line) { text += line + QLatin1String("\r\n"); });
    return text;
}

void TFastMemIniFile::GetStrings(TStringList& Strings) const
{
    Strings.Clear();
    forEachIniLine(*Sections, [&](const QString& line) { Strings.Add(line); });
}

// Brings the shared content up to date and lays this object's log over it. The unit is the
// section: a logged one replaces all lines of its namesake, while sections not in the log keep
// what the file holds. Changes itself is left for UpdateFile to clear.
bool TFastMemIniFile::SyncWithFile()
{
    LoadFile(true);
    for (int i = 0; i < Changes.Count(); ++i) {
        const QString& name = Changes.Strings(i);
        if (name.startsWith(kErased)) {
            const int gone = Sections->IndexOf(name.mid(kErased.size()));
            if (gone >= 0)
                Sections->Delete(gone);
            continue;
        }
        int index = Sections->IndexOf(name);
        if (index < 0)
            index = Sections->AddObject(name, std::make_unique<TFastStringList>());
        Sections->Objects(index)->Assign(*Changes.Objects(i));
    }
    return true;
}

// The exclusive lock is held from the reload to the end of the write, so no other program that
// takes the lock can save in between and have its changes lost.
void TFastMemIniFile::UpdateFile()
{
    if (!LockForWrite())
        throw EQORError(QStringLiteral("Nie można zapisac pliku \"%1\" ponieważ jest zablokowany!").arg(m_fileName));
    Finally release{[this] { Unlock(); }};
    SyncWithFile();
    const QByteArray bytes = Codec1250::fromUnicode(IniText(*Sections));
    if (bytes.isEmpty()) {
        // Unlock removes the file, which is ours and still empty or about to be.
        if (::ftruncate(LockStream->fd, 0) != 0)
            throw EQORError(QStringLiteral("Błąd zapisu pliku \"%1\".").arg(m_fileName));
    } else {
        QString failure;
        if (!SavePrivateFile(m_fileName, bytes, &failure))
            throw EQORError(QStringLiteral("Błąd zapisu pliku \"%1\".\n").arg(m_fileName) + failure);
    }
    // Reached only after a successful write; when one of the errors above is thrown, the log is
    // kept and a later call can try again.
    Changes.Clear();
}

// ---------------------------------------------------------------------------
// Reading and changing

const TFastStringList* TFastMemIniFile::visibleSection(const QString& Section) const
{
    int index = Changes.IndexOf(Section);
    if (index >= 0)
        return Changes.Objects(index);
    if (Changes.IndexOf(kErased + Section) >= 0)
        return nullptr;
    index = Sections->IndexOf(Section);
    return index >= 0 ? Sections->Objects(index) : nullptr;
}

// The section's list in the log, ready to be edited. On the first change the loaded lines are
// copied in, because SyncWithFile replaces the whole section and a log with only the changed key
// would lose the others.
TFastStringList* TFastMemIniFile::changedSection(const QString& Section)
{
    int index = Changes.IndexOf(Section);
    if (index >= 0)
        return Changes.Objects(index);
    index = Changes.IndexOf(kErased + Section);
    if (index >= 0) {
        // Written again after an erase: the section holds only what comes now.
        Changes.SetString(index, Section);
        return Changes.Objects(index);
    }
    auto lines = std::make_unique<TFastStringList>();
    const int loaded = Sections->IndexOf(Section);
    if (loaded >= 0)
        lines->Assign(*Sections->Objects(loaded));
    // Also reached for a section that does not exist yet, which then starts empty.
    return Changes.Objects(Changes.AddObject(Section, std::move(lines)));
}

QString TFastMemIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    const TFastStringList* lines = visibleSection(Section);
    const int index = lines ? lines->IndexOfName(Ident) : -1;
    if (index < 0)
        return Default;
    const QString& line = lines->Strings(index);
    // The value starts after the first "=", so "a=b=c" gives "b=c" for "a". A key with nothing
    // after "=" gives an empty string, not Default.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

// Replaces the first line with this name in place, keeping the order of keys, or adds one at the
// end. Nothing reaches the disk before UpdateFile.
void TFastMemIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    TFastStringList* lines = changedSection(Section);
    const QString line = Ident + QLatin1Char('=') + Value;
    const int index = lines->IndexOfName(Ident);
    if (index >= 0)
        lines->SetString(index, line);
    else
        lines->Add(line);
}

void TFastMemIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    // A key that is not there changes nothing; taking the section into the log
    // anyway would write back a stale copy over other programs' changes.
    const TFastStringList* visible = visibleSection(Section);
    if (!visible || visible->IndexOfName(Ident) < 0)
        return;
    TFastStringList* lines = changedSection(Section);
    // The logged list holds the same lines as the visible one checked above, so the name is found
    // and the index is valid.
    lines->Delete(lines->IndexOfName(Ident));
}

// Logs the erasure even if the section is not loaded, so one that another program adds before the
// save is removed too.
void TFastMemIniFile::EraseSection(const QString& Section)
{
    const int index = Changes.IndexOf(Section);
    if (index >= 0) {
        // Emptied because changedSection reuses this list if the section is written again; old
        // lines would otherwise come back.
        Changes.Objects(index)->Clear();
        Changes.SetString(index, kErased + Section);
    } else if (Changes.IndexOf(kErased + Section) < 0) {
        Changes.AddObject(kErased + Section, std::make_unique<TFastStringList>());
    }
}

void TFastMemIniFile::ReadSection(const QString& Section, TStringList& Strings) const
{
    Strings.Clear();
    if (const TFastStringList* lines = visibleSection(Section))
        for (int i = 0; i < lines->Count(); ++i)
            Strings.Add(TFastStringList::GetName(lines->Strings(i)));
}

void TFastMemIniFile::ReadSectionValues(const QString& Section, TStringList& Strings) const
{
    Strings.Clear();
    if (const TFastStringList* lines = visibleSection(Section))
        for (int i = 0; i < lines->Count(); ++i)
            Strings.Add(lines->Strings(i));
}

// Loaded sections come first in file order, then those that exist only in the log. A changed
// section that is also loaded is not added twice.
void TFastMemIniFile::ReadSections(TStringList& Strings) const
{
    Strings.Clear();
    for (int i = 0; i < Sections->Count(); ++i)
        Strings.Add(Sections->Strings(i));
    for (int i = 0; i < Changes.Count(); ++i) {
        const QString& name = Changes.Strings(i);
        if (name.startsWith(kErased)) {
            const int gone = Strings.IndexOf(name.mid(kErased.size()));
            if (gone >= 0)
                Strings.Delete(gone);
        } else if (Sections->IndexOf(name) < 0) {
            Strings.Add(name);
        }
    }
}

// ---------------------------------------------------------------------------
// Typed values: numbers with ".", dates dd-MM-yyyy, times hh:mm:ss

namespace {
const QString kDateFormat = QStringLiteral("dd-MM-yyyy");
const QString kTimeFormat = QStringLiteral("hh:mm:ss");

bool parseDate(const QString& text, QDate& date)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})-(\\d{1,2})-(\\d{1,4})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    int year = m.captured(3).toInt();
    if (m.capturedLength(3) <= 2) {
        // Two-digit years fall within the 95 years before the current one.
        const int window = Clock::today().year() - 95;
        // Places the year in the century of the window's start, then moves it on if it falls
        // before that start. With 2024 as the current year the window starts at 1929: 28 becomes
        // 1928 and then 2028, while 29 stays 1929. Years of three or four digits are taken as
        // written.
        year += window / 100 * 100;
        if (year < window)
            year += 100;
    }
    date = QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
    // The pattern limits only the digit counts; a day such as 31-02 is refused here.
    return date.isValid();
}

bool parseTime(const QString& text, QTime& time)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    // Missing seconds and fraction count as 0. The fraction is padded on the right to
    // milliseconds, so ".5" is 500 and ".05" is 50.
    time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                 m.captured(4).leftJustified(3, QLatin1Char('0')).toInt());
    return time.isValid();
}

bool parseDateTime(const QString& text, QDateTime& value)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    QDate date;
    QTime time(0, 0);
    // Without a blank, left(-1) returns the whole text, so a date alone is accepted and means
    // midnight.
    if (!parseDate(text.left(blank), date) || (blank >= 0 && !parseTime(text.mid(blank + 1).trimmed(), time)))
        return false;
    value = QDateTime(date, time);
    return true;
}

bool parseFloat(const QString& text, double& value)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    bool ok = false;
    if (re.match(text).hasMatch())
        value = text.toDouble(&ok);
    return ok;
}

// Up to 15 significant digits, with the exponent rewritten without plus sign or leading zeros:
// "1e+20" becomes "1E20" and "1e-07" becomes "1E-7". parseFloat reads both forms.
QString formatFloat(double value)
{
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0)
        text = text.left(e) + QLatin1Char('E') + QString::number(text.mid(e + 1).toInt());
    return text;
}

// Accepts an optional sign, then decimal digits or hexadecimal ones after "$" or "0x": "-$10"
// gives -16. Values outside the range of int are refused, not cut off.
bool parseInteger(const QString& text, int& value)
{
    QString digits = text;
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        digits.remove(0, 1);
        base = 16;
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits.remove(0, 2);
        base = 16;
    }
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    // Refuses an empty rest and a second sign or blank, which toLongLong would let through.
    // Letters in a decimal number pass here but fail in the conversion, as base 10 does not know
    // them.
    if (!hex.match(digits).hasMatch())
        return false;
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok, base);
    const qint64 signedValue = negative ? -magnitude : magnitude;
    if (!ok || signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
        return false;
    value = int(signedValue);
    return true;
}

// Shared by the typed readers: a key that is absent, blank or not readable as T gives fallback.
// Blanks around the value are ignored, unlike in ReadString.
template <class T, class Parse>
T readTyped(const TFastMemIniFile& ini, const QString& section, const QString& ident, const T& fallback, Parse parse)
{
    const QString text = ini.ReadString(section, ident, QString()).trimmed();
    T value{};
    return !text.isEmpty() && parse(text, value) ? value : fallback;
}
}

QDate TFastMemIniFile::ReadDate(const QString& Section, const QString& Ident, const QDate& Default) const
{
    return readTyped(*this, Section, Ident, Default, parseDate);
}

QDateTime TFastMemIniFile::ReadDateTime(const QString& Section, const QString& Ident, const QDateTime& Default) const
{
    return readTyped(*this, Section, Ident, Default, parseDateTime);
}

double TFastMemIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const
{
    return readTyped(*this, Section, Ident, Default, parseFloat);
}

QTime TFastMemIniFile::ReadTime(const QString& Section, const QString& Ident, const QTime& Default) const
{
    return readTyped(*this, Section, Ident, Default, parseTime);
}

int TFastMemIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const
{
    return readTyped(*this, Section, Ident, Default, parseInteger);
}

// Any integer other than 0 is true; a word such as "true" is not a number and gives Default.
bool TFastMemIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TFastMemIniFile::WriteDate(const QString& Section, const QString& Ident, const QDate& Value)
{
    WriteString(Section, Ident, Value.toString(kDateFormat));
}

void TFastMemIniFile::WriteDateTime(const QString& Section, const QString& Ident, const QDateTime& Value)
{
    QString text = Value.date().toString(kDateFormat);
    // Midnight is left out and parseDateTime puts it back. The time is written in whole seconds,
    // so milliseconds are lost.
    if (Value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + Value.time().toString(kTimeFormat);
    WriteString(Section, Ident, text);
}

void TFastMemIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value)
{
    WriteString(Section, Ident, formatFloat(Value));
}

void TFastMemIniFile::WriteTime(const QString& Section, const QString& Ident, const QTime& Value)
{
    WriteString(Section, Ident, Value.toString(kTimeFormat));
}

void TFastMemIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TFastMemIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}
