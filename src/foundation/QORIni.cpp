/*
 * Reads, caches and writes INI files, held in memory as sections of lines. A TQORIniFile gets its
 * list from the shared tPlikiIni cache, which keeps one counted tListaIni per normalised path.
 * Reads and writes work on that list; pending changes reach the disk when the last user releases
 * it, or earlier through UpdateFile. Disk access goes through OpenIniFileWait and SaveIniStream,
 * which retry for a limited time before they involve the user. A failed save leaves m_changed set,
 * so that a later close can try again. Section and key names are matched in upper case.
 */
#include "foundation/QORIni.h"
#include <unistd.h>
#include <fcntl.h>
#include "platform/PrivateFile.h"
#include "platform/Random.h"
#include "foundation/UFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <charconv>
#include <functional>
#include <limits>
#include <thread>

#include "foundation/UQORUtils.h"
#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/FileLock.h"
#include "platform/FileRead.h"
#include "platform/QORError.h"
#include "platform/SafeFile.h"
#include "platform/Questions.h"
#include "platform/TempDir.h"

namespace {
using SteadyClock = std::chrono::steady_clock;

// A static inside the function is built on first use, so the waits can be set or read even while
// other globals are still being constructed.
TQORIniWaits& waits()
{
    static TQORIniWaits current;
    return current;
}

// Created by PlikiIni() and set back to null by the destructor of the cache, so a TQORIniFile that
// outlives it can tell that it is gone.
tPlikiIni* g_cache = nullptr;

const QChar kEquals = QLatin1Char('=');
const QString kLineBreak = QStringLiteral("\r\n");

// Character by character, so a key keeps its length (no "ß" -> "SS").
QString upperCase(const QString& s)
{
    QString result = s;
    for (QChar& c : result)
        c = c.toUpper();
    return result;
}

// A missing file gives an invalid date. Invalid dates compare equal to each other and unequal to a
// valid one, so a file that appears or disappears counts as changed in CheckReload.
QDateTime modificationTime(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() ? info.lastModified() : QDateTime();
}

QString programFileName()
{
    return QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : QString();
}

// Reporting must not throw: it runs where an exception cannot leave.
void reportError(const EQORError& e) noexcept
{
    try {
        Questions::message(e.text(), programFileName(), Questions::Kind::Error);
    } catch (...) {
    }
}

// One attempt: the bytes, or none when the file is not there or another program holds it
// locked (Busy). What no wait mends (not a regular file, too large, not readable) is thrown.
std::optional<QByteArray> tryRead(const QString& fileName, bool& busy)
{
    busy = false;
    FileReadResult opened;
    const int fd = OpenNamedFile(fileName, opened);
    if (fd < 0) {
        if (opened.fault == ReadFault::Missing)
            return std::nullopt;
        throw EQORError(opened.faultText(fileName));
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    // Declared after closeFile, so it is destroyed first, while the descriptor is still open.
    FileLock lock;
    if (!lock.tryLock(fd, FileLock::Mode::Shared)) {
        busy = true;
        return std::nullopt;
    }
    FileReadResult read = ReadOpenFile(fd, MaxIniFileBytes);
    if (!read.bytes)
        throw EQORError(read.faultText(fileName));
    return std::move(read.bytes);
}

bool tryWrite(const QByteArray& bytes, const QString& fileName)
{
    // Held on the file being replaced, so a program that keeps it locked is waited for. What
    // no wait mends (not a regular file) is thrown.
    FileLock lock;
    // A file that does not exist yet has nothing to lock and goes straight to the write. The lock
    // lives until the function returns, so it covers the commit as well.
    if (QFileInfo::exists(fileName) && !lock.tryLockPath(fileName, FileLock::Mode::Exclusive)) {
        if (lock.opened().fault == ReadFault::NotAFile)
            throw EQORError(lock.opened().faultText(fileName));
        return false;
    }
    SafeFile out(fileName, FileAccess::Usual);
    out.setDirectWriteFallback(true);
    return out.open() && out.write(bytes) && out.commit();
}

// Tries until done() answers true or limit has passed since the first failure, sleeping
// between tries; false when time ran out.
bool retryFor(std::chrono::milliseconds limit, const std::function<bool()>& done)
{
    // The limit runs from the end of the first failed try, so a slow first try does not use it up.
    // With a limit of 0 there is exactly one try.
    std::optional<SteadyClock::time_point> firstFailure;
    for (;;) {
        if (done())
            return true;
        const auto now = SteadyClock::now();
        if (!firstFailure)
            firstFailure = now;
        if (now - *firstFailure >= limit)
            return false;
        // At least 1 ms, so a pause set to zero does not turn the loop into a busy wait.
        std::this_thread::sleep_for(std::max(waits().RetryPause, std::chrono::milliseconds(1)));
    }
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

int hexDigit(QChar c)
{
    if (isDigit(c))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Up to 32 bits of hexadecimal digits, the top bit giving a negative number.
std::optional<quint32> parseHex(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        // The test comes before the shift: above 0x0FFFFFFF a further digit would push bits out of
        // the 32. "FFFFFFFF" passes, as the value is 0x0FFFFFFF when the eighth digit arrives;
        // "100000000" fails at its ninth. Leading zeros do not count against the limit.
        if (d < 0 || value > 0x0FFFFFFFu)
            return std::nullopt;
        value = (value << 4) | quint32(d);
    }
    return value;
}


// A plain decimal number with "." and an optional exponent; nothing else is a number here.
std::optional<long double> parseFloat(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == QLatin1Char('.'))
        for (++i; i < n && isDigit(text[i]); ++i)
            ++digits;
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        const qsizetype start = i;
        while (i < n && isDigit(text[i]))
            ++i;
        if (i == start)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // The scan above let through nothing but ASCII digits, signs, the point and the exponent
    // letter, so this conversion loses nothing.
    const QByteArray ascii = text.toLatin1();
    const char* first = ascii.constData();
    // std::from_chars accepts a leading minus but not a leading plus.
    if (*first == '+')
        ++first;
    long double value = 0;
    const auto [end, error] = std::from_chars(first, ascii.constData() + ascii.size(), value);
    // A number too large or too small for long double is reported here as an error and so counts
    // as no number.
    if (error != std::errc() || end != ascii.constData() + ascii.size())
        return std::nullopt;
    return value;
}

// Brackets the filling of a caller's list so its watchers see one change.
class ListUpdate {
public:
    // The matching EndUpdate is in the destructor, so it also runs when filling the list throws.
    explicit ListUpdate(TStringList& list) : m_list(list) { m_list.BeginUpdate(); }
    ~ListUpdate() { m_list.EndUpdate(); }
    ListUpdate(const ListUpdate&) = delete;
    ListUpdate& operator=(const ListUpdate&) = delete;

private:
    TStringList& m_list;
};
}

void SetQORIniWaits(const TQORIniWaits& w) { waits() = w; }
TQORIniWaits QORIniWaits() { return waits(); }

// The first "=" separates name and value, so a value may contain more of them: "a=b=c" gives "a"
// and "b=c". A line without "=" is all name, with an empty value.
QString IniLineName(const QString& line)
{
    const qsizetype p = line.indexOf(kEquals);
    return p < 0 ? line : line.left(p);
}

QString IniLineValue(const QString& line)
{
    const qsizetype p = line.indexOf(kEquals);
    return p < 0 ? QString() : line.mid(p + 1);
}

// First retries silently for OpenWait, then asks the user; each Ok buys one more try, and any
// other answer throws EQORIniAbort. An empty result means that the file is missing, which ends the
// wait at once because busy is then false. Errors thrown by tryRead pass straight through.
std::optional<QByteArray> OpenIniFileWait(const QString& FileName)
{
    std::optional<QByteArray> bytes;
    bool busy = false;
    const auto attempt = [&] {
        bytes = tryRead(FileName, busy);
        return !busy;
    };
    if (retryFor(waits().OpenWait, attempt))
        return bytes;
    const QString question = QStringLiteral("Zbiór ") + FileName + QStringLiteral(" jest chwilowo zablokowany.\nNależy czekać ...");
    for (;;) {
        const Questions::Button answer =
            Questions::ask(question, programFileName(), Questions::Button::Ok | Questions::Button::Cancel,
                           Questions::Button::Ok, Questions::Kind::Question);
        if (answer != Questions::Button::Ok)
            throw EQORIniAbort();
        if (attempt())
            return bytes;
    }
}

namespace {
// The copy must outlive the program (the user is told to copy it back later), so it
// goes into a folder of our own that only the user can read, not the temporary folder
// that is removed at exit.
QString keptCopyPath()
{
    const QString folder = GetCommonAppDataFolder() + QStringLiteral("QORVA/fri");
    if (MakePrivateFolder(folder, ExistingFolder::Tighten)) {
        for (int i = 0; i < 100; ++i) {
            const QString name = folder + QStringLiteral("/fri") + QString::number(Random::next(1 << 30), 36)
                                 + QStringLiteral(".tmp");
            // O_EXCL makes the call fail if the name is taken, so an existing copy is not
            // overwritten and the next turn draws another name. The empty file stays behind to
            // reserve the name until SaveIniStream fills it.
            const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::close(fd);
                return name;
            }
        }
    }
    // Reached when the folder cannot be prepared or none of the 100 tries created a file.
    return PrivateTempDir::newFilePath(QStringLiteral("fri"), QStringLiteral(".tmp"), true);
}
}

// True means that the bytes are in FileName. False means that they went into a copy under another
// name, so the caller must still treat its changes as unsaved. If the copy fails too, it throws.
bool SaveIniStream(const QByteArray& bytes, const QString& FileName)
{
    if (retryFor(waits().SaveWait, [&] { return tryWrite(bytes, FileName); }))
        return true;
    const QString tempName = keptCopyPath();
    Questions::message(QStringLiteral("Program nie może zapisać pliku: ") + FileName + QStringLiteral(" ! \n")
                           + QStringLiteral("Plik zostanie zapisany po inną nazwą w katalogu tymczasowym. "),
                       programFileName(), Questions::Kind::Error);
    Questions::message(QStringLiteral("Nowa nazwa pliku: ") + tempName + QStringLiteral(" .\n")
                           + QStringLiteral("Właściwa nazwa pliku: ") + FileName + QStringLiteral(" .\n")
                           + QStringLiteral("Po usunięciu przyczyny blokady pliku należy zapamiętany plik "
                                            "skopiować pod właściwą nazwą."),
                       QStringLiteral("Proszę zanotować: "), Questions::Kind::Error);
    QFile copy(tempName);
    // The flush matters: QFile buffers its writes, so a full disk may show up only when the buffer
    // is written out.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || copy.write(bytes) != bytes.size() || !copy.flush())
        throw EQORError(QStringLiteral("Nie można zapisać pliku tymczasowego: ") + tempName);
    return false;
}

// ---- tDaneSekcji ----

void tDaneSekcji::AddLine(const QString& line)
{
    // A later line with the same name replaces the earlier one in its place: "A=1", "b=2", "a=3"
    // leaves "a=3", "b=2".
    const QString key = upperCase(IniLineName(line));
    const auto it = NameIndex.constFind(key);
    if (it != NameIndex.cend()) {
        Lines[*it] = line;
        return;
    }
    // The size before the append is the index the new line will get, so this must come first.
    NameIndex.insert(key, int(Lines.size()));
    Lines.append(line);
}

// ---- tListaIni ----

tDaneSekcji* tListaIni::addSection(const QString& header, const QString& upperName)
{
    // A repeated header adds its lines to the first section of that name, so none are lost.
    auto& slot = m_sections[upperName];
    if (!slot)
        slot = std::make_unique<tDaneSekcji>(header);
    return slot.get();
}

void tListaIni::addParsedLine(tDaneSekcji*& current, const QString& line)
{
    // Lines before the first header go into a section with an empty name and an empty header.
    if (!current)
        current = addSection(QString(), QString());
    current->AddLine(line);
}

// Sorts lines into sections: a header switches the current section, and other lines go to it
// through addParsedLine. "[Abc]" has 5 characters, so its middle 3 give the key "ABC", while the
// header is kept as written. Empty lines are dropped, so the blank line that SaveText puts after
// each section does not come back as an entry. It does not touch m_changed; that is left to the
// callers.
void tListaIni::loadLines(const QStringList& lines, bool skipBlanksBeforeHeader)
{
    tDaneSekcji* current = nullptr;
    for (const QString& line : lines) {
        qsizetype first = 0;
        if (skipBlanksBeforeHeader)
            while (first < line.size() && line[first] == QLatin1Char(' '))
                ++first;
        if (first < line.size() && line[first] == QLatin1Char('[')) {
            // The name is the whole line without its first and last characters.
            const QString name = line.size() >= 2 ? line.mid(1, line.size() - 2) : QString();
            current = addSection(line, upperCase(name));
        } else if (!line.isEmpty()) {
            addParsedLine(current, line);
        }
    }
}

void tListaIni::Clear()
{
    // Emptying a list that is already empty is no change and must not cause a write.
    if (!m_sections.empty())
        m_changed = true;
    m_sections.clear();
}

void tListaIni::LoadStrings(const TStringList& Strings)
{
    Clear();
    loadLines(Strings.ToStringList(), false);
}

void tListaIni::LoadFile(bool Reload)
{
    if (m_fileName.isEmpty()) {
        Clear();
        return;
    }
    // Read before emptying: a wait the user abandons leaves the content as it was.
    const std::optional<QByteArray> bytes = OpenIniFileWait(m_fileName);
    // Emptied directly and not through Clear(), which would mark the list as changed although it
    // is about to match the disk.
    m_sections.clear();
    m_changed = false;
    if (!bytes)
        return;
    if (!Reload) {
        m_fileDate = modificationTime(m_fileName);
        m_lastCheck = Clock::now();
    }
    TStringList lines;
    lines.LoadFromBytes(*bytes);   // ends at the first NUL, splits at CR LF, CR or LF
    loadLines(lines.ToStringList(), true);
}

void tListaIni::CheckReload()
{
    // Pending changes win over the disk: a reload here would throw them away.
    if (m_changed || m_fileName.isEmpty())
        return;
    const QDateTime now = Clock::now();
    if (m_lastCheck.isValid()) {
        const qint64 since = m_lastCheck.msecsTo(now);
        // The disk is looked at no more than about once a second. A negative difference means that
        // the clock was set back; the check then goes ahead instead of waiting for the clock to
        // catch up.
        if (since >= 0 && since <= 1000)
            return;
    }
    if (modificationTime(m_fileName) != m_fileDate)
        LoadFile(true);
    else
        m_lastCheck = now;
}

const tDaneSekcji* tListaIni::FindSection(const QString& Section) const
{
    const auto it = m_sections.find(upperCase(Section));
    return it == m_sections.end() ? nullptr : it->second.get();
}

QString tListaIni::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    // Assumed missing until the key is found, so each early return leaves the right answer for
    // KeyMissing(). With an empty Ident the section flag keeps its value from the previous read.
    m_keyMissing = true;
    if (Ident.isEmpty())
        return Default;
    const tDaneSekcji* section = FindSection(Section);
    m_sectionMissing = section == nullptr;
    if (!section)
        return Default;
    const int index = section->IndexOfName(upperCase(Ident));
    if (index < 0)
        return Default;
    m_keyMissing = false;
    return IniLineValue(section->Lines[index]);
}

void tListaIni::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    // Finds the section or creates it; the header built here is used just for a new one.
    tDaneSekcji* section = addSection(QLatin1Char('[') + Section + QLatin1Char(']'), upperCase(Section));
    const QString line = Ident + kEquals + Value;
    const int index = section->IndexOfName(upperCase(Ident));
    if (index >= 0) {
        // The whole line is compared, so a new spelling of the key counts as a change, while
        // writing the same text again does not cause a save.
        if (section->Lines[index] != line)
            m_changed = true;
        section->PutLine(index, line);
    } else {
        section->AddLine(line);
        m_changed = true;
    }
}

// Each section becomes its header, its lines and one blank line: "[A]" with "x=1" gives "[A]",
// "x=1" and an empty line, each ended by CR LF. The text is then encoded as code page 1250.
QByteArray tListaIni::SaveText() const
{
    QString text;
    for (const auto& [name, section] : m_sections) {
        text += section->Header + kLineBreak;
        for (const QString& line : section->Lines)
            text += line + kLineBreak;
        text += kLineBreak;
    }
    return Codec1250::fromUnicode(text);
}

// True means that nothing is left pending, which includes the cases where no write was needed. If
// the save throws, m_changed stays set as well.
bool tListaIni::SaveFile(const QString& FileName, bool ignoreNeverWrite)
{
    if (!m_changed)
        return true;
    const bool neverWrite = (m_flags & iniNeverWrite) && !ignoreNeverWrite;
    // An empty list does not create a file that was not there, but it does overwrite an existing
    // one. In the cases skipped here the changes stay in memory and just lose their mark.
    if (neverWrite || FileName.isEmpty() || (m_sections.empty() && !QFileInfo::exists(FileName))) {
        m_changed = false;
        return true;
    }
    const QByteArray bytes = SaveText();
    m_lastCheck = Clock::now();
    if (!SaveIniStream(bytes, FileName))
        return false;   // the real file still lacks the changes: keep them pending
    // Taken after the write, so that CheckReload does not mistake our own save for a change by
    // another program.
    m_fileDate = modificationTime(FileName);
    m_changed = false;
    return true;
}

// ---- tPlikiIni ----

tPlikiIni::~tPlikiIni()
{
    // Runs while g_cache still points here; the pointer is cleared once the files are closed.
    CloseAll(true);
    if (g_cache == this)
        g_cache = nullptr;
}

// Makes different spellings of a path share one entry: "/a/../b.ini" and "/b.ini" give the same
// key. Symbolic links are not resolved. An empty name stays empty, which Open takes to mean a list
// that is not cached.
QString tPlikiIni::Key(const QString& FileName)
{
    return FileName.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
}

std::shared_ptr<tListaIni> tPlikiIni::Find(const QString& FileName) const
{
    const auto it = m_files.find(Key(FileName));
    return it == m_files.end() ? nullptr : it->second;
}

// Returns the cached list with its count raised, or loads a new one with a count of 1. A new list
// enters the cache after loading, so a load that throws leaves no entry behind. For a list already
// cached, the flags of the latest caller replace the earlier ones.
std::shared_ptr<tListaIni> tPlikiIni::Open(const QString& FileName, const TStringList* Strings, int Flags)
{
    const QString key = Key(FileName);
    const auto it = key.isEmpty() ? m_files.end() : m_files.find(key);
    if (it == m_files.end()) {
        auto file = std::make_shared<tListaIni>(FileName, Flags);
        if (Strings)
            file->LoadStrings(*Strings);
        else
            file->LoadFile();
        file->m_refCount = 1;
        if (!key.isEmpty())
            m_files.emplace(key, file);
        return file;
    }
    std::shared_ptr<tListaIni> file = it->second;
    file->m_flags = Flags;
    // Just a file that nobody had open is compared with the disk; one still in use stays as its
    // users see it. The key leaves m_closed after the check, so if the check throws, the file is
    // still counted as closed.
    if (m_closed.contains(key)) {
        file->CheckReload();
        m_closed.removeAll(key);
    }
    ++file->m_refCount;
    if (Flags & iniClearOnReopen)
        file->Clear();
    if (Strings)
        file->LoadStrings(*Strings);
    return file;
}

void tPlikiIni::remove(const QString& key)
{
    m_closed.removeAll(key);
    m_files.erase(key);
}

// Gives back one use. With other users left it merely counts down; the last one saves the file and
// moves it to the closed list, where a later Open can find it without reading it again. Releasing
// a file that is already closed removes it from the cache and returns false, which closeOne uses
// for its second step.
bool tPlikiIni::Release(const QString& FileName)
{
    const QString key = Key(FileName);
    const auto it = m_files.find(key);
    if (it == m_files.end())
        return false;
    tListaIni& file = *it->second;
    if (file.m_refCount > 1) {
        --file.m_refCount;
        return true;
    }
    if (file.m_refCount < 1) {
        remove(key);
        return false;
    }
    const auto close = [&] {
        file.m_refCount = 0;
        m_closed.append(key);
        // New keys are appended at the end, so the first is the one closed longest ago.
        while (m_closed.size() > MaxClosedFiles) {
            // Forgotten rather than kept unchecked; pending changes keep a file cached.
            const QString oldest = m_closed.takeFirst();
            const auto old = m_files.find(oldest);
            if (old != m_files.end() && !old->second->Changed())
                m_files.erase(old);
        }
    };
    try {
        file.SaveFile(FileName);
    } catch (...) {
        // The file is closed even when the save throws, so the count does not stay at 1 with no
        // user. m_changed is still set, which keeps the list cached.
        close();
        throw;
    }
    close();
    return true;
}

bool tPlikiIni::Flush(const QString& FileName)
{
    const auto file = Find(FileName);
    return !file || file->SaveFile(FileName, true);
}

void tPlikiIni::closeOne(const QString& key, bool twice)
{
    // Our own shared pointer keeps the list alive while remove or Release erases its map entry.
    const std::shared_ptr<tListaIni> file = m_files.at(key);
    if (file->m_refCount < 1) {
        // Changes a failed write-back left pending get one more try.
        if (file->Changed())
            file->SaveFile(file->FileName());
        remove(key);
        return;
    }
    // Forces the final close however many users are left: a count of 3 becomes 1, the first
    // Release saves and makes it 0, and the second one removes the entry. Users with their own
    // pointer keep a working list.
    file->m_refCount = 1;
    Release(file->FileName());
    if (twice)
        Release(file->FileName());
}

void tPlikiIni::CloseAll(bool Twice)
{
    // The keys are copied first because closing a file can erase entries, its own or older closed
    // ones, while the loop runs. That is also why each key is looked up again before use.
    QStringList keys;
    for (const auto& entry : m_files)
        keys.append(entry.first);
    for (auto k = keys.crbegin(); k != keys.crend(); ++k) {
        if (!m_files.contains(*k))
            continue;
        try {
            closeOne(*k, Twice);
        } catch (const EQORError& e) {
            reportError(e);
            // When closing twice, the entry goes even though its save failed; the remaining files
            // still get their turn.
            if (Twice)
                remove(*k);
        } catch (...) {
            if (Twice)
                remove(*k);
        }
    }
}

tPlikiIni& PlikiIni()
{
    if (!g_cache) {
        g_cache = new tPlikiIni;
        AddToAutoFreeList(g_cache);
    }
    return *g_cache;
}

void CloseAllIniFiles(bool Twice)
{
    // Tests the pointer instead of calling PlikiIni(), which would create a cache just to close
    // it.
    if (g_cache)
        g_cache->CloseAll(Twice);
}

// ---- TQORIniFile ----

TQORIniFile::TQORIniFile(const QString& FileName, int Flags)
    : m_fileName(FileName), m_file(PlikiIni().Open(FileName, nullptr, Flags | iniOpenedByName))
{
}

TQORIniFile::TQORIniFile(const TStringList& Strings, int Flags)
    : m_file(PlikiIni().Open(QString(), &Strings, Flags | iniClearOnReopen))
{
}

TQORIniFile::~TQORIniFile()
{
    if (m_fileName.isEmpty())
        return;
    try {
        // The cache may have dropped this list and opened the same path again since. Releasing by
        // name would then take away a use that belongs to someone else, so the pointers are
        // compared first.
        if (g_cache && g_cache->Find(m_fileName) == m_file)
            g_cache->Release(m_fileName);
        else if (m_file.use_count() == 1)
            m_file->SaveFile(m_fileName);   // outlived the cache: still its last user
    } catch (const EQORError& e) {
        reportError(e);
    } catch (...) {
    }
}

bool TQORIniFile::UpdateFile()
{
    // Passing true saves even a list opened with iniNeverWrite.
    return m_fileName.isEmpty() || m_file->SaveFile(m_fileName, true);
}

QString TQORIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    return m_file->ReadString(SectionPrefix + Section, Ident, Default);
}

void TQORIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    m_file->WriteString(SectionPrefix + Section, Ident, Value);
    // With AutoWrite each changed value is a full save of the file, so WriteSectionValues may save
    // once per line.
    if (AutoWrite)
        UpdateFile();
}

// Accepts hexadecimal with a 0x prefix as well as what TryStrToInt reads. "0x1F" gives 31, and
// "0xFFFFFFFF" gives -1 because the 32 bits are taken as a signed number. A bare "0x" is too short
// for the first branch.
int TQORIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default)
{
    const QString text = ReadString(Section, Ident, QString());
    std::optional<int> value;
    if (text.size() > 2 && text[0] == QLatin1Char('0') && (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
        if (const auto hex = parseHex(QStringView(text).mid(2)))
            value = qint32(*hex);
    } else {
        value = TryStrToInt(text);
    }
    return value.value_or(Default);
}

void TQORIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

long double TQORIniFile::ReadFloat(const QString& Section, const QString& Ident, long double Default)
{
    QString text = ReadString(Section, Ident, QString());
    // Tells a missing key, which gives Default, from a key with an empty value, which gives 0
    // below.
    if (m_file->KeyMissing())
        return Default;
    text.truncate(40);
    // Accepts a decimal comma and spaces between digits: "1 234,50" becomes "1234.50" and reads as
    // 1234.5. Just the first comma is replaced, so "1,234.5" becomes "1.234.5", which parseFloat
    // rejects, and Default is returned.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return 0;
    return parseFloat(text).value_or(Default);
}

// Names are added to what List already holds. Lines that begin with "=" have no name and are
// skipped.
void TQORIniFile::ReadSection(const QString& Section, TStringList& List)
{
    ListUpdate update(List);
    if (const tDaneSekcji* section = m_file->FindSection(SectionPrefix + Section))
        for (const QString& line : section->Lines) {
            const QString name = IniLineName(line);
            if (!name.isEmpty())
                List.Add(name);
        }
}

void TQORIniFile::ReadSectionValues(const QString& Section, TStringList& List)
{
    ListUpdate update(List);
    if (const tDaneSekcji* section = m_file->FindSection(SectionPrefix + Section))
        for (const QString& line : section->Lines)
            List.Add(line);
}

// Merges into the section: keys not in List keep their values. A line without "=" is stored with
// one, so "abc" becomes "abc=".
void TQORIniFile::WriteSectionValues(const QString& Section, const TStringList& List)
{
    for (int i = 0; i < List.Count(); ++i)
        WriteString(Section, IniLineName(List[i]), IniLineValue(List[i]));
}

bool TQORIniFile::SectionExists(const QString& Section)
{
    // The read is made for its side effect on SectionMissing(). The key need not exist, but it
    // must not be empty, since ReadString would then return before looking for the section.
    ReadString(Section, QStringLiteral("x"), QString());
    return !m_file->SectionMissing();
}
