#include "platform/FileRead.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
FileReadResult failed(ReadFault Fault, int Error = 0)
{
    FileReadResult result;
    result.fault = Fault;
    result.error = Error;
    return result;
}

FileReadResult fromErrno(int Error)
{
    switch (Error) {
    case ENOENT:
    case ENOTDIR:
        return failed(ReadFault::Missing, Error);
    case EACCES:
    case EPERM:
        return failed(ReadFault::Denied, Error);
    default:
        return failed(ReadFault::Failed, Error);
    }
}

QString sizeText(qint64 Bytes)
{
    constexpr qint64 mib = qint64(1) << 20;
    if (Bytes >= mib && Bytes % mib == 0)
        return u"%1 MB"_s.arg(Bytes / mib);
    return u"%1 KB"_s.arg((Bytes + 1023) / 1024);
}

// Opens Name only when it is a regular file, and checks again what was opened: the name may
// have become a FIFO in between, which the open does not wait on either.
int openRegular(const QString& Name, FileReadResult& Result, struct stat& St)
{
    const QByteArray path = QFile::encodeName(Name);
    if (Name.isEmpty()) {
        Result = failed(ReadFault::Missing, ENOENT);
        return -1;
    }
    if (::stat(path.constData(), &St) != 0) {
        Result = fromErrno(errno);
        return -1;
    }
    int fd = -1;
    if (S_ISREG(St.st_mode)) {
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            Result = fromErrno(errno);
            return -1;
        }
        if (::fstat(fd, &St) != 0) {
            Result = fromErrno(errno);
            ::close(fd);
            return -1;
        }
    }
    if (!S_ISREG(St.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        Result = failed(ReadFault::NotAFile);
        Result.kind = St.st_mode & S_IFMT;
        return -1;
    }
    Result.kind = S_IFREG;
    return fd;
}
}

QString FileKindName(mode_t Kind)
{
    switch (Kind) {
    case S_IFDIR:
        return u"folder"_s;
    case S_IFIFO:
        return u"potok (FIFO)"_s;
    case S_IFCHR:
    case S_IFBLK:
        return u"urządzenie"_s;
    case S_IFSOCK:
        return u"gniazdo"_s;
    default:
        return u"plik specjalny"_s;
    }
}

QString FileReadResult::faultText(const QString& Name) const
{
    const QString name = QDir::toNativeSeparators(Name);
    switch (fault) {
    case ReadFault::None:
        return QString();
    case ReadFault::Missing:
        return u"Nie znalazłem pliku: %1 !"_s.arg(name);
    case ReadFault::NotAFile:
        return u"Pod nazwą \"%1\" jest %2, a nie zwykły plik: program go nie czyta."_s.arg(name, FileKindName(kind));
    case ReadFault::Denied:
        return u"Brak uprawnień do odczytu pliku \"%1\"."_s.arg(name);
    case ReadFault::TooLarge:
        return u"Plik \"%1\" ma ponad %2, więcej niż program z niego czyta, i nie został wczytany."_s.arg(
            name, sizeText(limit));
    case ReadFault::Failed:
        return u"Nie można odczytać pliku \"%1\" (błąd systemu nr %2)."_s.arg(name).arg(error);
    }
    return QString();
}

FileReadResult ReadNamedFile(const QString& Name, qint64 MaxBytes, PastLimit Past,
                             const std::function<void(qint64 Size)>& SizeKnown)
{
    FileReadResult result;
    struct stat st = {};
    const int fd = openRegular(Name, result, st);
    if (fd < 0)
        return result;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    const qint64 size = qint64(st.st_size);
    const bool refuse = MaxBytes >= 0 && Past == PastLimit::Refuse;
    if (refuse && size > MaxBytes) {
        result.fault = ReadFault::TooLarge;
        result.limit = MaxBytes;
        return result;
    }
    if (SizeKnown)
        SizeKnown(size);
    // What the file holds when opened, never more: one that keeps growing while it is read
    // cannot take all the memory. A limit that refuses looks one byte past itself.
    const qint64 want = MaxBytes < 0 ? size : refuse ? MaxBytes + 1 : MaxBytes;
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(want, size)));
    char chunk[1 << 16];
    while (bytes.size() < want) {
        const ssize_t done = ::read(fd, chunk, size_t(std::min<qint64>(sizeof chunk, want - bytes.size())));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return fromErrno(errno);
        if (done == 0)
            break;
        bytes.append(chunk, done);
    }
    if (refuse && bytes.size() > MaxBytes) {
        result.fault = ReadFault::TooLarge;
        result.limit = MaxBytes;
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

QString NamedFileFault(const QString& Name)
{
    FileReadResult result;
    struct stat st = {};
    const int fd = openRegular(Name, result, st);
    if (fd >= 0)
        ::close(fd);
    return result.faultText(Name);
}
