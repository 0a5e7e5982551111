#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/SafeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// The owner's mode bits; the "User" ones say what this process may do, which for root is all.
constexpr QFileDevice::Permissions kOwnerBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
}

QFileDevice::Permissions PrivateFilePermissions(const QString& FileName)
{
    const QFileInfo info(FileName);
    if (!info.exists())
        return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    return info.permissions() & kOwnerBits;
}

bool SavePrivateFile(const QString& FileName, QByteArrayView Bytes, QString* Failure)
{
    SafeFile file(FileName, FileAccess::OwnerOnly);
    const QFileDevice::Permissions permissions = PrivateFilePermissions(FileName);
    if (file.open()) {
        // The copy is private while written; these are what the file keeps afterwards.
        if (!file.setPermissions(permissions))
            file.cancel();
        else if (file.write(Bytes) && file.commit())
            return true;
    }
    if (Failure)
        *Failure = file.failureText();
    return false;
}

QString CannotWriteReason(const QString& FileName)
{
    const QFileInfo info(FileName);
    if (const QString notAFile = NotAFileReason(FileName); !notAFile.isEmpty())
        return notAFile;
    // As the writer decides it, which access() does not for the superuser.
    if (const QString refused = RefusedNameReason(FileName); !refused.isEmpty())
        return refused;
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    if (info.exists() && ::access(file.constData(), W_OK) != 0)
        return WriteErrorReason(errno, FileName, false);
    // The new content is made beside the file and renamed into place: the folder must take it.
    if (::access(QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK) != 0)
        return WriteErrorReason(errno, FileName, true);
    return QString();
}

bool MakePrivateFolder(const QString& Folder, ExistingFolder Existing)
{
    if (Folder.isEmpty())
        return false;
    const auto isFolder = [](const QByteArray& Path) {
        struct stat st = {};
        return ::stat(Path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    const QByteArray path = QFile::encodeName(QDir::cleanPath(QFileInfo(Folder).absoluteFilePath()));
    // Each folder on the way from the top, so that none is made with the umask's bits.
    for (qsizetype end = path.indexOf('/', 1);; end = path.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? path : path.left(end);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST && !isFolder(part))
            return false;
        if (end < 0)
            break;
    }
    if (Existing == ExistingFolder::Tighten) {
        // Through the folder itself, never a link put in its place.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st = {};
        const bool ok = ::fstat(fd, &st) == 0
                        && (st.st_uid != ::geteuid() || (st.st_mode & 077) == 0
                            || ::fchmod(fd, st.st_mode & 07700) == 0);
        ::close(fd);
        return ok;
    }
    return isFolder(path);
}
