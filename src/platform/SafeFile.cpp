#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype kBufferSize = 1 << 16;

QByteArray encoded(const QString& Name) { return QFile::encodeName(Name); }

SaveFailure failureOf(int Errno)
{
    return Errno == ENOSPC || Errno == EDQUOT ? SaveFailure::DiskFull : SaveFailure::WriteError;
}

// A name beside Target, short enough for the file system whenever Target's own name is.
QString tempNameBeside(const QString& Target)
{
    const QFileInfo info(Target);
    return info.absolutePath() + u'/' + info.fileName().left(200) + u'.'
        + QString::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFull, 36);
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

QString kindName(mode_t Kind)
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

QString notAFileText(mode_t Kind, const QString& Name)
{
    return u"Pod nazwą \"%1\" jest %2, a nie zwykły plik: program go nie zastępuje."_s.arg(
        QDir::toNativeSeparators(Name), kindName(Kind));
}

QString keptText(bool FileExisted)
{
    return FileExisted ? u"Poprzednia zawartość pliku została zachowana."_s : u"Plik nie został zapisany."_s;
}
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
    if (!m_tempName.isEmpty())
        ::unlink(encoded(m_tempName).constData());
    m_tempName.clear();
}

bool SafeFile::open()
{
    // Links are followed, so the link stays and the file it names gets the content.
    QFileInfo info(m_name);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    if (info.isSymLink()) {
        fail(SaveFailure::CannotCreate, ELOOP);
        return false;
    }
    m_target = info.filePath();

    struct stat st = {};
    if (::stat(encoded(m_target).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            m_targetKind = st.st_mode & S_IFMT;
            fail(SaveFailure::NotAFile, 0);
            return false;
        }
        m_existed = true;
        m_existingMode = st.st_mode & 07777;
    } else if (errno == ENAMETOOLONG || errno == ELOOP) {
        // The name itself is wrong: no copy made beside it would ever take its place.
        fail(SaveFailure::CannotCreate, errno);
        return false;
    }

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
    const char* data = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        const ssize_t done = ::write(m_fd, data, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            fail(failureOf(done < 0 ? errno : ENOSPC), done < 0 ? errno : ENOSPC);
            return false;
        }
        data += done;
        left -= done;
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
    if ((!m_direct || m_mode) && ::fchmod(m_fd, finalMode()) != 0) {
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
    return true;
}

QString SafeFile::failureText() const
{
    if (m_failure == SaveFailure::None && !m_cancelled)
        return QString();
    if (m_failure == SaveFailure::NotAFile)
        return notAFileText(m_targetKind, m_target) + u' ' + keptText(false);
    if (m_errno == 0 || m_failure == SaveFailure::None)
        return SaveFailureText(m_failure, m_existed);
    const QString reason = WriteErrorReason(m_errno, m_target, m_errorInFolder);
    QString text;
    if (m_failure == SaveFailure::CannotCreate)
        text = u"Nie można utworzyć pliku. "_s;
    else if (m_failure == SaveFailure::WriteError)
        text = u"Zapis na dysk nie powiódł się. "_s;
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

bool SaveBytesToFile(const QString& FileName, QByteArrayView Bytes, FileAccess Access, QString* Failure)
{
    SafeFile file(FileName, Access);
    if (file.open() && file.write(Bytes) && file.commit())
        return true;
    if (Failure)
        *Failure = file.failureText();
    return false;
}
