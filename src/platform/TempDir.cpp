#include "platform/TempDir.h"

#include "platform/QORError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// The folder's name as the signal handler reads it: no allocation, no lock.
char g_folderPath[4096];
volatile sig_atomic_t g_folderKnown = 0;
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

constexpr char kFolderPrefix[] = "zefo-";
constexpr int kFolderRandomLength = 6;
// Locked for as long as the folder's process lives: a later run that can lock it knows the
// folder was left behind.
constexpr char kLockName[] = ".lock";

// Taken under another name first, so that no run ever sees the lock's name unlocked.
void lockFolder(const char* Folder)
{
    const int dir = ::open(Folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return;
    const int lock = ::openat(dir, ".lock-new", O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0)
        ::renameat(dir, ".lock-new", dir, kLockName);   // the descriptor stays open, and locked, to the end
    else if (lock >= 0)
        ::close(lock);
    ::close(dir);
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir(QDir::tempPath() + u'/' + QLatin1StringView(kFolderPrefix)
                             + QString(kFolderRandomLength, u'X'));
    static const bool known = [] {
        const QByteArray name = QFile::encodeName(dir.path());
        if (!dir.isValid() || size_t(name.size()) >= sizeof g_folderPath)
            return false;
        lockFolder(name.constData());
        std::memcpy(g_folderPath, name.constData(), size_t(name.size()) + 1);
        g_folderKnown = 1;
        return true;
    }();
    Q_UNUSED(known);
    return dir;
}

// Only async-signal-safe calls: the entries are read with the raw system call, as readdir
// may allocate.
void removeEntries(int Folder, int Depth)
{
    alignas(8) char buffer[4096];
    for (bool removed = true; removed;) {
        removed = false;
        ::lseek(Folder, 0, SEEK_SET);
        long got;
        while ((got = ::syscall(SYS_getdents64, Folder, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < got;) {
                struct Entry {
                    uint64_t ino;
                    int64_t off;
                    unsigned short reclen;
                    unsigned char type;
                    char name[1];
                };
                const Entry* e = reinterpret_cast<const Entry*>(buffer + at);
                at += e->reclen;
                if (std::strcmp(e->name, ".") == 0 || std::strcmp(e->name, "..") == 0)
                    continue;
                if (::unlinkat(Folder, e->name, 0) == 0) {
                    removed = true;
                } else if (errno == EISDIR && Depth > 0) {
                    const int sub = ::openat(Folder, e->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (sub >= 0) {
                        removeEntries(sub, Depth - 1);
                        ::close(sub);
                    }
                    removed = ::unlinkat(Folder, e->name, AT_REMOVEDIR) == 0 || removed;
                }
            }
        }
    }
}

void removeFolderAndStop(int Signal)
{
    const int savedErrno = errno;
    if (g_folderKnown) {
        const int dir = ::open(g_folderPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir >= 0) {
            removeEntries(dir, 8);
            ::close(dir);
        }
        ::rmdir(g_folderPath);
    }
    errno = savedErrno;
    // The handler was reset on entry: the signal, blocked until we return, then ends the
    // process as it would have, and whoever waits sees it.
    ::raise(Signal);
}

QString safePart(QString part)
{
    part.replace(u'/', u'_');
    part.replace(QChar(0), u'_');
    return part;
}

QString randomToken()
{
    // Unpredictable on purpose: the system generator, not the seedable program source.
    quint64 words[2];
    QRandomGenerator::system()->fillRange(words);
    return QString::number(words[0], 36) + QString::number(words[1], 36);
}
}

namespace PrivateTempDir {
QString path()
{
    QTemporaryDir& dir = folder();
    if (!dir.isValid())
        throw EQORError(QStringLiteral("Nie można utworzyć katalogu tymczasowego."));
    return dir.path();
}

QString newFilePath(const QString& prefix, const QString& suffix, bool create)
{
    const QString base = path() + u'/';
    const QString head = safePart(prefix);
    const QString tail = safePart(suffix);
    for (;;) {
        const QString candidate = base + head + randomToken() + tail;
        if (!create)
            return candidate;
        const QByteArray name = QFile::encodeName(candidate);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);   // whatever the umask left
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST && errno != EINTR)
            throw EQORError(QStringLiteral("Nie można utworzyć pliku tymczasowego:\n%1").arg(candidate));
    }
}

int openUnnamedFile()
{
    const QByteArray folderName = QFile::encodeName(path());
    int fd = ::open(folderName.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EACCES && errno != EPERM && errno != ENOSPC) {
        // A file system without unnamed files: the name goes the moment the file is open.
        const QString name = newFilePath(QStringLiteral("spool-"), QString(), true);
        fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        ::unlink(QFile::encodeName(name).constData());
    }
    if (fd < 0)
        throw EQORError(QStringLiteral("Nie można utworzyć pliku tymczasowego w folderze:\n%1").arg(path()));
    return fd;
}

void holdFolder(const char* Folder) { lockFolder(Folder); }

void removeStaleFolders()
{
    const QByteArray top = QFile::encodeName(QDir::tempPath());
    const int topFd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (topFd < 0)
        return;
    DIR* list = ::fdopendir(::dup(topFd));
    if (!list) {
        ::close(topFd);
        return;
    }
    const size_t prefixLength = sizeof kFolderPrefix - 1;
    while (const dirent* entry = ::readdir(list)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, kFolderPrefix, prefixLength) != 0 || std::strlen(name) != prefixLength + kFolderRandomLength)
            continue;
        const int dir = ::openat(topFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0)
            continue;
        struct stat st = {};
        // A folder without the lock is an older program's, or one being made this moment.
        const int lock = ::fstat(dir, &st) == 0 && st.st_uid == ::geteuid()
                             ? ::openat(dir, kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC)
                             : -1;
        if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            removeEntries(dir, 8);
            ::unlinkat(topFd, name, AT_REMOVEDIR);
        }
        if (lock >= 0)
            ::close(lock);
        ::close(dir);
    }
    ::closedir(list);
    ::close(topFd);
}

void removeOnStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = removeFolderAndStop;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : kStopSignals) {
        struct sigaction was = {};
        // A signal ignored by whoever started us stays ignored.
        if (::sigaction(signal, nullptr, &was) == 0 && was.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}
}
