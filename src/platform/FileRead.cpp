/*
 * Opens and reads files by name, accepting only regular ones, and turns failures into a ReadFault
 * with a message for the user. Named access goes through OpenNamedFile() and openRegular(), which
 * look at the name before opening it and at the descriptor afterwards. ReadNamedFile() passes that
 * descriptor to ReadOpenFile(), OpenNamedFileDevice() wraps it in a QFile, and NamedFileFault()
 * closes it at once.
 */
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
    // A part of the path that is not a folder also means that no such file exists.
    case ENOTDIR:
        return failed(ReadFault::Missing, Error);
    case EACCES:
    case EPERM:
        return failed(ReadFault::Denied, Error);
    default:
        return failed(ReadFault::Failed, Error);
    }
}

// Whole mebibytes are shown as MB, anything else as KB rounded up: 5242880 gives "5 MB", 1500
// gives "2 KB".
QString sizeText(qint64 Bytes)
{
    constexpr qint64 mib = qint64(1) << 20;
    if (Bytes >= mib && Bytes % mib == 0)
        return u"%1 MB"_s.arg(Bytes / mib);
    return u"%1 KB"_s.arg((Bytes + 1023) / 1024);
}

// Opens Name only when it is a regular file, and checks again what was opened: the name may
// have become a FIFO in between, which the open does not wait on either.
int openRegular(const QString& Name, FileReadResult& Result, struct stat& St, int Flags)
{
    const QByteArray path = QFile::encodeName(Name);
    if (Name.isEmpty()) {
        Result = failed(ReadFault::Missing, ENOENT);
        return -1;
    }
    const bool create = Flags & O_CREAT;
    int fd = -1;
    if (::stat(path.constData(), &St) != 0) {
        // Only a plainly absent file may be created; other errors end here. The mode set below
        // merely lets the name pass as regular until fstat() fills in the real one.
        if (!create || errno != ENOENT) {
            Result = fromErrno(errno);
            return -1;
        }
        St.st_mode = S_IFREG;
    }
    if (S_ISREG(St.st_mode)) {
        do {
            // O_NONBLOCK keeps the open from waiting if the name has become a FIFO, O_NOCTTY keeps
            // a terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out
            // of programs started later. A created file is at most readable and writable by its
            // owner.
            fd = ::open(path.constData(), Flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            Result = fromErrno(errno);
            return -1;
        }
        if (::fstat(fd, &St) != 0) {
            // errno is read before close(), which may change it.
            Result = fromErrno(errno);
            ::close(fd);
            return -1;
        }
    }
    // Reached without a descriptor when stat() found something else, or with one when the name
    // changed before the open.
    if (!S_ISREG(St.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        Result = failed(ReadFault::NotAFile);
        // Only the type bits are kept, since FileKindName() compares them whole.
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
        // ELOOP has no case in fromErrno(), so it arrives here as Failed.
        if (error == ELOOP)
            return u"Pod nazwą \"%1\" jest dowiązanie symboliczne, które prowadzi w koło: program go nie czyta."_s.arg(name);
        return u"Nie można odczytać pliku \"%1\" (błąd systemu nr %2)."_s.arg(name).arg(error);
    }
    return QString();
}

int OpenNamedFile(const QString& Name, FileReadResult& Result, int Flags)
{
    // Clears what an earlier call left, so a reused Result cannot show an old fault.
    Result = FileReadResult();
    struct stat st = {};
    return openRegular(Name, Result, st, Flags);
}

FileReadResult ReadOpenFile(int Fd, qint64 MaxBytes, PastLimit Past, const std::function<void(qint64 Size)>& SizeKnown)
{
    FileReadResult result;
    result.kind = S_IFREG;
    struct stat st = {};
    if (::fstat(Fd, &st) != 0)
        return fromErrno(errno);
    const qint64 offset = ::lseek(Fd, 0, SEEK_CUR);
    // Counts from the current position, so a descriptor already partly read is measured by what is
    // left. A failed lseek() counts as position 0.
    const qint64 size = std::max<qint64>(0, qint64(st.st_size) - std::max<qint64>(0, offset));
    const bool refuse = MaxBytes >= 0 && Past == PastLimit::Refuse;
    // Refuses by size before SizeKnown is called or a byte is read.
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
    // Reserves no more than the file holds, so a generous limit on a small file costs no memory.
    bytes.reserve(qsizetype(std::min(want, size)));
    char chunk[1 << 16];
    while (bytes.size() < want) {
        const ssize_t done = ::read(Fd, chunk, size_t(std::min<qint64>(sizeof chunk, want - bytes.size())));
        if (done < 0 && errno == EINTR)
            continue;
        // Bytes read so far are dropped: a result with an error never carries partial content.
        if (done < 0)
            return fromErrno(errno);
        // The file ended before the expected size, as when it was shortened meanwhile; what was
        // read counts as its content.
        if (done == 0)
            break;
        bytes.append(chunk, done);
    }
    if (refuse && bytes.size() > MaxBytes) {
        result.fault = ReadFault::TooLarge;
        result.limit = MaxBytes;
        return result;
    }
    // An empty file also sets bytes, to an empty array, so test the optional and not its length.
    result.bytes = std::move(bytes);
    return result;
}

FileReadResult ReadNamedFile(const QString& Name, qint64 MaxBytes, PastLimit Past,
                             const std::function<void(qint64 Size)>& SizeKnown)
{
    FileReadResult result;
    const int fd = OpenNamedFile(Name, result);
    if (fd < 0)
        return result;
    // Closes the descriptor on each way out, including an exception from SizeKnown.
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    return ReadOpenFile(fd, MaxBytes, Past, SizeKnown);
}

namespace {

// A file opened from its descriptor keeps the name it was opened by: whoever reads it names it.
class NamedDescriptorFile : public QFile {
public:
    explicit NamedDescriptorFile(const QString& Name) : m_name(Name) {}
    QString fileName() const override { return m_name; }

private:
    QString m_name;
};

}

std::unique_ptr<QFile> OpenNamedFileDevice(const QString& Name, FileReadResult& Result, qint64 MaxBytes)
{
    const int fd = OpenNamedFile(Name, Result);
    if (fd < 0)
        return nullptr;
    struct stat st = {};
    // The limit is checked once, at opening; growth while the caller streams the file is not
    // measured.
    if (MaxBytes >= 0 && ::fstat(fd, &st) == 0 && qint64(st.st_size) > MaxBytes) {
        ::close(fd);
        Result.fault = ReadFault::TooLarge;
        Result.limit = MaxBytes;
        return nullptr;
    }
    auto file = std::make_unique<NamedDescriptorFile>(Name);
    // With AutoCloseHandle the QFile closes the descriptor once open() succeeds; until then
    // closing it falls to this function.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Result.fault = ReadFault::Failed;
        return nullptr;
    }
    return file;
}

QString NamedFileFault(const QString& Name)
{
    FileReadResult result;
    const int fd = OpenNamedFile(Name, result);
    if (fd >= 0)
        ::close(fd);
    // A successful open leaves the fault at None, for which faultText() gives "".
    return result.faultText(Name);
}
