#include "platform/SafeFile.h"
#include "platform/FileRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype kBufferSize = 1 << 16;
// Where the system keeps a file's access list.
constexpr char kAccessList[] = "system.posix_acl_access";

bool noSuchAttribute(int Errno) { return Errno == ENODATA || Errno == ENOTSUP || Errno == EOPNOTSUPP; }

// The access list of Path as stored; none when it has none beyond its mode bits. Known is
// false when the system would not say which.
std::optional<QByteArray> accessListOf(const QByteArray& Path, bool& Known)
{
    Known = true;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::getxattr(Path.constData(), kAccessList, nullptr, 0);
        if (size <= 0) {
            Known = size == 0 || noSuchAttribute(errno);
            return std::nullopt;
        }
        QByteArray list(size, '\0');
        const ssize_t got = ::getxattr(Path.constData(), kAccessList, list.data(), size_t(list.size()));
        if (got >= 0) {
            list.truncate(got);
            return list;
        }
        if (errno != ERANGE) {   // grown meanwhile: asked again
            Known = noSuchAttribute(errno);
            return std::nullopt;
        }
    }
    Known = false;
    return std::nullopt;
}

QByteArray encoded(const QString& Name) { return QFile::encodeName(Name); }

SaveFailure failureOf(int Errno)
{
    return Errno == ENOSPC || Errno == EDQUOT ? SaveFailure::DiskFull : SaveFailure::WriteError;
}

// Every byte written, from the file's position or (Offset >= 0) from Offset on: 0, or the
// error that stopped it (a write that takes nothing is a full disk).
int writeWhole(int Fd, const char* Data, qsizetype Size, off_t Offset = -1)
{
    while (Size > 0) {
        const ssize_t done = Offset < 0 ? ::write(Fd, Data, size_t(Size)) : ::pwrite(Fd, Data, size_t(Size), Offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return done < 0 ? errno : ENOSPC;
        Data += done;
        Size -= done;
        if (Offset >= 0)
            Offset += done;
    }
    return 0;
}

// From's whole content written into To at the same places: 0, or the error that stopped it
// (Reading says whether it came from reading From).
int copyContent(int From, int To, bool& Reading)
{
    QByteArray chunk(kBufferSize, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(From, chunk.data(), size_t(chunk.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        Reading = got < 0;
        if (got <= 0)
            return got < 0 ? errno : 0;
        if (const int error = writeWhole(To, chunk.constData(), got, at))
            return error;
        at += got;
    }
}

// Name cut to at most Bytes bytes of UTF-8, at a whole character.
QString cutToBytes(const QString& Name, qsizetype Bytes)
{
    qsizetype used = 0;
    for (qsizetype i = 0; i < Name.size();) {
        const char16_t c = Name[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < Name.size() && Name[i + 1].isLowSurrogate();
        const qsizetype size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (used + size > Bytes)
            return Name.left(i);
        used += size;
        i += pair ? 2 : 1;
    }
    return Name;
}

// Marks the copies a save makes beside its file, so that one a killed save left can be told
// from the user's own files.
constexpr QLatin1StringView kCopyMark(".zefo~");
// A save still writing its copy touches it often; one untouched this long was left behind.
constexpr time_t kStrayAge = 600;

QString copyPrefix(const QString& Target) { return cutToBytes(QFileInfo(Target).fileName(), 200) + kCopyMark; }

// A name beside Target, short enough for the file system whenever Target's own name is:
// the system counts a name's bytes (255), not its characters.
QString tempNameBeside(const QString& Target)
{
    return QFileInfo(Target).absolutePath() + u'/' + copyPrefix(Target)
        + QString::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFull, 36);
}

// Whole copies of Target that a save killed between naming them and the rename left
// behind: the user's own, unlinked elsewhere and long untouched.
void removeStrays(const QString& Target)
{
    const QByteArray prefix = encoded(copyPrefix(Target));
    const int dir = ::open(encoded(QFileInfo(Target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    DIR* list = ::fdopendir(dir);
    if (!list) {
        ::close(dir);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(list)) {
        const QByteArrayView name(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        const QByteArrayView token = name.sliced(prefix.size());
        if (token.isEmpty() || token.size() > 8
            || !std::all_of(token.begin(), token.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }))
            continue;
        struct stat st = {};
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == ::geteuid() && st.st_nlink == 1 && now - st.st_mtime > kStrayAge)
            ::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(list);
}

// The whole old content of a file written in place is kept beside it under these names
// (the first free one) until the new content is on disk, named as the window's save names
// its backup, after the file's whole name so that neither takes the other's.
constexpr int kMaxOldCopies = 99;

QString oldCopyName(const QString& Target, int Number)
{
    const QFileInfo info(Target);
    const QString suffix = u".~"_s + cutToBytes(info.suffix(), 40) + (Number > 1 ? u'.' + QString::number(Number) : QString());
    return info.absolutePath() + u'/' + cutToBytes(info.fileName(), 255 - encoded(suffix).size()) + suffix;
}

QStringList oldCopiesOf(const QString& Target)
{
    QStringList copies;
    for (int number = 1; number <= kMaxOldCopies; ++number) {
        const QString name = oldCopyName(Target, number);
        struct stat st = {};
        if (::lstat(encoded(name).constData(), &st) == 0 && S_ISREG(st.st_mode))
            copies << name;
    }
    return copies;
}

// The rename is in the folder's own data: until that reaches the disk, a power loss can
// bring the old file back after the save was reported done.
void syncFolder(const QString& Folder)
{
    const int fd = ::open(encoded(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QList<gid_t> supplementaryGroups()
{
    QList<gid_t> groups(std::max(::getgroups(0, nullptr), 0));
    groups.resize(std::max(::getgroups(int(groups.size()), groups.data()), 0));
    return groups;
}

// Read without changing it: umask() sets as it reads, which other threads would see.
mode_t currentUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mode_t(mask);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

mode_t modeOf(QFileDevice::Permissions P)
{
    mode_t m = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto& [flag, bit] : bits)
        if (P.testFlag(flag))
            m |= bit;
    return m;
}

QString notAFileText(mode_t Kind, const QString& Name)
{
    return u"Pod nazwą \"%1\" jest %2, a nie zwykły plik: program go nie zastępuje."_s.arg(
        QDir::toNativeSeparators(Name), FileKindName(Kind));
}

QString keptText(bool FileExisted)
{
    return FileExisted ? u"Poprzednia zawartość pliku została zachowana."_s : u"Plik nie został zapisany."_s;
}

// An ordinary user is asked of the kernel, which knows the file's access list and the file
// system's own rules; the superuser, whom they do not bind, keeps the mode rule.
bool mayWrite(const QByteArray& Path, const struct stat& St)
{
    const uid_t uid = ::geteuid();
    if (uid == 0)
        return MayWriteFile(St.st_mode, St.st_uid, St.st_gid, uid, ::getegid(), supplementaryGroups());
    // Anything but a refusal (a read-only medium, a file gone meanwhile) is told by the write itself.
    return ::faccessat(AT_FDCWD, Path.constData(), W_OK, AT_EACCESS) == 0 || (errno != EACCES && errno != EPERM);
}

// What a name stands for once its links are followed as an open would follow them.
struct Examined {
    QString target;
    int error = 0;         // the name itself is wrong
    mode_t kind = 0;       // of a target that is no regular file
    QString refusal;       // why the name is never written
    bool exists = false;   // a regular file
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::optional<QByteArray> accessList;
    bool accessListKnown = true;
};

Examined examine(const QString& Name)
{
    Examined e;
    e.target = Name;
    QByteArray path = encoded(Name);
    bool throughLink = false;
    for (int depth = 0;; ++depth) {
        struct stat link = {};
        if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            break;
        if (depth == 40) {
            e.error = ELOOP;
            return e;
        }
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
        struct stat dir = {};
        if (::stat(folder.constData(), &dir) == 0 && !MayFollowLink(link.st_uid, dir.st_mode, dir.st_uid, ::geteuid())) {
            e.refusal = u"Dowiązanie \"%1\" w folderze, do którego każdy może zapisywać, należy do innego "
                        u"użytkownika: program za nim nie podąża."_s.arg(QDir::toNativeSeparators(QFile::decodeName(path)));
            return e;
        }
        QByteArray to(qsizetype(link.st_size > 0 ? link.st_size : 4095) + 1, '\0');
        const ssize_t size = ::readlink(path.constData(), to.data(), size_t(to.size()));
        if (size < 0 || size >= to.size()) {
            e.error = size < 0 ? errno : ELOOP;
            return e;
        }
        to.truncate(size);
        path = to.startsWith('/') || slash < 0 ? to : path.left(slash + 1) + to;
        e.target = QFile::decodeName(path);
        throughLink = true;
    }
    struct stat st = {};
    if (::stat(path.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            e.kind = st.st_mode & S_IFMT;
        } else {
            e.exists = true;
            e.mode = st.st_mode & 07777;
            e.owner = st.st_uid;
            e.group = st.st_gid;
            e.accessList = accessListOf(path, e.accessListKnown);
            if (!mayWrite(path, st))
                e.refusal = u"Plik \"%1\" jest zabezpieczony przed zapisem: program go nie zastępuje."_s.arg(
                    QDir::toNativeSeparators(e.target));
        }
    } else if (errno == ENAMETOOLONG || errno == ELOOP) {
        e.error = errno;
    } else if (throughLink && (errno == ENOENT || errno == ENOTDIR)) {
        // A new file would be made wherever the link points, a place the user never named.
        e.refusal = u"Dowiązanie \"%1\" wskazuje na \"%2\", a takiego pliku nie ma: program nie tworzy pliku "
                    u"pod nazwą wskazaną dowiązaniem."_s.arg(QDir::toNativeSeparators(Name),
                                                            QDir::toNativeSeparators(e.target));
    }
    return e;
}
}

bool MayWriteFile(mode_t Mode, uid_t Owner, gid_t Group, uid_t Uid, gid_t Gid, const QList<gid_t>& Groups)
{
    if (Uid == 0)
        return (Mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    if (Uid == Owner)
        return (Mode & S_IWUSR) != 0;
    if (Group == Gid || Groups.contains(Group))
        return (Mode & S_IWGRP) != 0;
    return (Mode & S_IWOTH) != 0;
}

bool MayFollowLink(uid_t LinkOwner, mode_t FolderMode, uid_t FolderOwner, uid_t Uid)
{
    if ((FolderMode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return LinkOwner == Uid || LinkOwner == FolderOwner;
}

SafeFileTestHooks& safeFileTestHooks()
{
    static SafeFileTestHooks hooks;
    return hooks;
}

SafeFile::SafeFile(const QString& FileName, FileAccess Access)
    : m_name(FileName)
    , m_target(FileName)
    , m_access(Access)
{
}

SafeFile::~SafeFile() { discard(); }

void SafeFile::fail(SaveFailure Failure, int Errno)
{
    if (m_failure == SaveFailure::None) {
        m_failure = Failure;
        m_errno = Errno;
    }
    discard();
}

void SafeFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
    // A file left written in part keeps the whole new content named beside it, and the old.
    if (m_partlyWritten)
        m_keptCopy = m_tempName;
    else if (!m_tempName.isEmpty())
        ::unlink(encoded(m_tempName).constData());
    m_tempName.clear();
    if (!m_partlyWritten && !m_oldCopy.isEmpty()) {
        ::unlink(encoded(m_oldCopy).constData());
        m_oldCopy.clear();
    }
}

bool SafeFile::open()
{
    // Links are followed, so the link stays and the file it names gets the content.
    const Examined examined = examine(m_name);
    m_target = examined.target;
    m_existed = examined.exists;
    m_existingMode = examined.mode;
    m_existingOwner = examined.owner;
    m_existingGroup = examined.group;
    m_existingAcl = examined.accessList;
    m_existingAclKnown = examined.accessListKnown;
    if (examined.error) {
        // The name itself is wrong: no copy made beside it would ever take its place.
        fail(SaveFailure::CannotCreate, examined.error);
        return false;
    }
    if (examined.kind) {
        m_targetKind = examined.kind;
        fail(SaveFailure::NotAFile, 0);
        return false;
    }
    if (!examined.refusal.isEmpty()) {
        m_refusal = examined.refusal;
        fail(SaveFailure::Refused, 0);
        return false;
    }

    removeStrays(m_target);
    const QString folder = QFileInfo(m_target).absolutePath();
    // Private from its first byte: made with the owner's mode alone, whatever the umask.
    if (!safeFileTestHooks().RefuseUnnamedTemp) {
        m_fd = ::open(encoded(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        m_unnamed = m_fd >= 0;
    }
    int error = 0;
    if (m_fd < 0) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate = tempNameBeside(m_target);
            m_fd = ::open(encoded(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (m_fd >= 0) {
                m_tempName = candidate;
                break;
            }
            error = errno;
            if (error != EEXIST)
                break;
        }
        if (m_fd >= 0 && safeFileTestHooks().NamedTempMade)
            safeFileTestHooks().NamedTempMade(m_tempName);
    }
    if (m_fd < 0 && m_directFallback && (error == EACCES || error == EPERM)) {
        m_fd = ::open(encoded(m_target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, finalMode());
        m_direct = m_fd >= 0;
        if (m_fd < 0) {
            fail(SaveFailure::CannotCreate, errno);
            return false;
        }
    }
    if (m_fd < 0) {
        m_errorInFolder = true;
        fail(SaveFailure::CannotCreate, error);
        return false;
    }
    return true;
}

mode_t SafeFile::finalMode() const
{
    if (m_mode)
        return *m_mode;
    if (m_existed)
        return m_existingMode;
    return m_access == FileAccess::OwnerOnly ? mode_t(0600) : mode_t(0666 & ~currentUmask());
}

bool SafeFile::setPermissions(QFileDevice::Permissions Permissions)
{
    if (m_fd < 0)
        return false;
    m_mode = modeOf(Permissions);
    return true;
}

bool SafeFile::flushBuffer()
{
    if (const int error = writeWhole(m_fd, m_buffer.constData(), m_buffer.size())) {
        fail(failureOf(error), error);
        return false;
    }
    m_buffer.clear();
    return true;
}

bool SafeFile::write(QByteArrayView Bytes)
{
    if (m_failure != SaveFailure::None || m_cancelled || m_fd < 0)
        return false;
    m_buffer.append(Bytes.data(), Bytes.size());
    return m_buffer.size() < kBufferSize || flushBuffer();
}

void SafeFile::cancel()
{
    m_cancelled = true;
    discard();
}

bool SafeFile::commit()
{
    if (m_fd < 0) {
        if (m_failure == SaveFailure::None && !m_cancelled)
            m_failure = SaveFailure::CannotCreate;
        return false;
    }
    if (m_failure != SaveFailure::None || m_cancelled) {
        discard();
        return false;
    }
    if (!flushBuffer())
        return false;
    // A file system that allocates late reports a full disk only now.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
        fail(failureOf(errno), errno);
        return false;
    }
    // Written over, a file keeps who may use it; a copy that cannot take that over is
    // written over the file in place once it has a name.
    const bool inPlace = m_existed && !m_direct && !takeOldFilesOwners();
    if (!inPlace && (!m_direct || m_mode) && ::fchmod(m_fd, finalMode()) != 0) {
        fail(SaveFailure::WriteError, errno);
        return false;
    }
    if (m_unnamed) {
        // The content gets a name beside the file only now that it is whole.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < 100 && m_tempName.isEmpty(); ++attempt) {
            const QString candidate = tempNameBeside(m_target);
            const QByteArray name = encoded(candidate);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0
                || (errno == ENOENT && ::linkat(m_fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0))
                m_tempName = candidate;
            else if (errno != EEXIST)
                break;
        }
        if (m_tempName.isEmpty()) {
            fail(SaveFailure::WriteError, errno);
            return false;
        }
    }
    if (inPlace)
        return writeOverInPlace();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        fail(SaveFailure::WriteError, errno);
        return false;
    }
    if (m_direct)
        return true;
    if (::rename(encoded(m_tempName).constData(), encoded(m_target).constData()) != 0) {
        fail(SaveFailure::WriteError, errno);
        return false;
    }
    m_tempName.clear();
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

bool SafeFile::takeOldFilesOwners()
{
    struct stat st = {};
    if (::fstat(m_fd, &st) != 0)
        return false;
    if ((st.st_uid != m_existingOwner || st.st_gid != m_existingGroup)
        && ::fchown(m_fd, m_existingOwner, m_existingGroup) != 0)
        return false;
    // The old file's list, and no other: not one the folder hands its new files. A list the
    // system would not tell is kept by writing the old file over in place.
    if (!m_existingAclKnown)
        return false;
    if (m_existingAcl)
        return ::fsetxattr(m_fd, kAccessList, m_existingAcl->constData(), size_t(m_existingAcl->size()), 0) == 0;
    return ::fremovexattr(m_fd, kAccessList) == 0 || noSuchAttribute(errno);
}

bool SafeFile::writeOverInPlace()
{
    const int copy = m_fd;
    m_fd = -1;
    const auto closeCopy = qScopeGuard([copy] { ::close(copy); });
    // Never through a link put in the file's place since it was examined. Read too: its old
    // content is kept before a byte of it is written over.
    const int out = ::open(encoded(m_target).constData(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (out < 0) {
        fail(SaveFailure::WriteError, errno);
        return false;
    }
    const auto closeOut = qScopeGuard([out] { ::close(out); });
    struct stat st = {};
    const off_t size = ::lseek(copy, 0, SEEK_END);
    if (::fstat(out, &st) != 0 || !S_ISREG(st.st_mode) || size < 0) {
        fail(SaveFailure::WriteError, size < 0 ? errno : EIO);
        return false;
    }
    if (!keepOldContent(out))
        return false;
    // Room for the whole content first: a full disk leaves the old content as it was.
    if (const int error = ::posix_fallocate(out, 0, std::max<off_t>(size, 1)); error != 0 && error != EOPNOTSUPP) {
        fail(failureOf(error), error);
        return false;
    }
    m_partlyWritten = true;
    bool reading = false;
    if (const int error = copyContent(copy, out, reading)) {
        fail(reading ? SaveFailure::WriteError : failureOf(error), error);
        return false;
    }
    if (::ftruncate(out, size) != 0 || (::fsync(out) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)) {
        fail(failureOf(errno), errno);
        return false;
    }
    // Only now that the new content is on disk is the old one let go.
    m_partlyWritten = false;
    ::unlink(encoded(m_tempName).constData());
    m_tempName.clear();
    ::unlink(encoded(m_oldCopy).constData());
    m_oldCopy.clear();
    return true;
}

bool SafeFile::keepOldContent(int File)
{
    int copy = -1;
    QString temp;
    int openError = 0;
    for (int attempt = 0; attempt < 100 && copy < 0; ++attempt) {
        temp = tempNameBeside(m_target);
        copy = ::open(encoded(temp).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        openError = errno;
        if (copy < 0 && openError != EEXIST)
            break;
    }
    if (copy < 0) {
        m_errorInFolder = true;
        fail(SaveFailure::CannotCreate, openError);
        return false;
    }
    // Under its own name only once whole: a copy named beside the file is always all of it.
    bool named = false;
    const auto cleanUp = qScopeGuard([&] {
        ::close(copy);
        if (!named)
            ::unlink(encoded(temp).constData());
    });
    bool reading = false;
    if (const int error = copyContent(File, copy, reading)) {
        fail(reading ? SaveFailure::WriteError : failureOf(error), error);
        return false;
    }
    if (::fsync(copy) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
        fail(failureOf(errno), errno);
        return false;
    }
    const QByteArray from = encoded(temp);
    for (int number = 1; number <= kMaxOldCopies && !named; ++number) {
        // An earlier copy a write cut short left is never taken over: it may be the only whole one.
        const QString name = oldCopyName(m_target, number);
        const QByteArray to = encoded(name);
        int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS) && (result = ::link(from.constData(), to.constData())) == 0)
            ::unlink(from.constData());
        if (result == 0) {
            named = true;
            m_oldCopy = name;
        } else if (errno != EEXIST) {
            fail(SaveFailure::WriteError, errno);
            return false;
        }
    }
    if (!named) {
        m_oldCopiesFull = true;
        fail(SaveFailure::WriteError, EEXIST);
        return false;
    }
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

QString SafeFile::failureText() const
{
    if (m_failure == SaveFailure::None && !m_cancelled)
        return QString();
    if (m_failure == SaveFailure::NotAFile)
        return notAFileText(m_targetKind, m_target) + u' ' + keptText(false);
    if (m_failure == SaveFailure::Refused)
        return m_refusal + u' ' + keptText(m_existed);
    if (m_errno == 0 || m_failure == SaveFailure::None)
        return SaveFailureText(m_failure, m_existed);
    const QString reason = m_oldCopiesFull
        ? u"Obok pliku leży już %1 kopii jego poprzedniej zawartości z przerwanych zapisów (\"%2\" i kolejne): "
          u"program żadnej z nich nie zastępuje, bo każda może być jedyną całą. Należy je przejrzeć i usunąć "
          u"zbędne."_s.arg(kMaxOldCopies).arg(QDir::toNativeSeparators(oldCopyName(m_target, 1)))
        : WriteErrorReason(m_errno, m_target, m_errorInFolder);
    QString text;
    if (m_failure == SaveFailure::CannotCreate)
        text = u"Nie można utworzyć pliku. "_s;
    else if (m_failure == SaveFailure::WriteError)
        text = u"Zapis na dysk nie powiódł się. "_s;
    if (m_partlyWritten)
        return text + reason
            + u" Plik mógł zostać zapisany tylko w części; cała nowa zawartość jest w pliku \"%1\", a poprzednia "
              u"w pliku \"%2\"."_s.arg(QDir::toNativeSeparators(m_keptCopy), QDir::toNativeSeparators(m_oldCopy));
    return text + reason + u' ' + keptText(m_existed);
}

QString SaveFailureText(SaveFailure Failure, bool FileExisted)
{
    QString reason;
    switch (Failure) {
    case SaveFailure::None:
        return keptText(FileExisted);
    case SaveFailure::DiskFull:
        reason = u"Na dysku zabrakło miejsca."_s;
        break;
    case SaveFailure::WriteError:
        reason = u"Zapis na dysk nie powiódł się."_s;
        break;
    case SaveFailure::CannotCreate:
    case SaveFailure::NotAFile:
    case SaveFailure::Refused:
        reason = u"Nie można utworzyć pliku."_s;
        break;
    }
    return reason + u' ' + keptText(FileExisted);
}

QString WriteErrorReason(int Errno, const QString& FileName, bool InFolder)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(FileName).absolutePath());
    switch (Errno) {
    case EACCES:
    case EPERM:
        return InFolder ? u"Brak uprawnień do zapisu w folderze \"%1\"."_s.arg(folder)
                        : u"Plik jest zabezpieczony przed zapisem (brak uprawnień)."_s;
    case EROFS:
        return u"Folder \"%1\" leży na nośniku tylko do odczytu."_s.arg(folder);
    case ENOENT:
    case ENOTDIR:
        return u"Folder \"%1\" nie istnieje."_s.arg(folder);
    case ENOSPC:
        return u"Na dysku zabrakło miejsca."_s;
    case EDQUOT:
        return u"Przekroczony został przydział miejsca na dysku (limit użytkownika)."_s;
    case EFBIG:
        return u"Plik przekroczył największy rozmiar dozwolony przez system."_s;
    case ENAMETOOLONG:
        return u"Nazwa pliku jest zbyt długa."_s;
    case ELOOP:
        return u"Ścieżka pliku zawiera zbyt wiele dowiązań symbolicznych."_s;
    case ETXTBSY:
    case EBUSY:
        return u"Plik jest używany przez inny program."_s;
    case EIO:
        return u"Wystąpił błąd wejścia-wyjścia nośnika."_s;
    case EMFILE:
    case ENFILE:
        return u"Otwartych jest zbyt wiele plików."_s;
    default:
        return u"System zgłosił błąd nr %1."_s.arg(Errno);
    }
}

QString NotAFileReason(const QString& Name)
{
    struct stat st = {};
    if (::stat(encoded(Name).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return QString();
    return notAFileText(st.st_mode & S_IFMT, Name);
}

QString RefusedNameReason(const QString& Name) { return examine(Name).refusal; }

QString InterruptedWriteNote(const QString& FileName)
{
    const QString target = examine(FileName).target;
    const QStringList copies = oldCopiesOf(target);
    if (copies.isEmpty())
        return QString();
    QStringList named;
    for (const QString& copy : copies)
        named << u'"' + QDir::toNativeSeparators(copy) + u'"';
    const QString text = copies.size() == 1
        ? u"Zapis pliku \"%1\" został przerwany przed końcem: plik mógł zostać zapisany tylko w części. Cała "
          u"jego poprzednia zawartość jest w pliku %2."_s
        : u"Zapisy pliku \"%1\" zostały przerwane przed końcem: plik mógł zostać zapisany tylko w części. Cała "
          u"jego poprzednia zawartość sprzed tych zapisów jest w plikach %2."_s;
    return text.arg(QDir::toNativeSeparators(target), named.join(u", "_s));
}

std::optional<QByteArray> ReadRegularFile(const QString& Name, QString* NotAFile, qint64 MaxBytes)
{
    FileReadResult read = ReadNamedFile(Name, MaxBytes, PastLimit::Cut);
    if (read.fault == ReadFault::NotAFile && NotAFile)
        *NotAFile = notAFileText(read.kind, Name);
    return std::move(read.bytes);
}

bool SaveBytesToFile(const QString& FileName, QByteArrayView Bytes, FileAccess Access, QString* Failure)
{
    SafeFile file(FileName, Access);
    if (file.open() && file.write(Bytes) && file.commit())
        return true;
    if (Failure)
        *Failure = file.failureText();
    return false;
}
