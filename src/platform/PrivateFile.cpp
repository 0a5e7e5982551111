#include "platform/PrivateFile.h"

#include <QFile>
#include <QFileInfo>

#include "platform/SafeFile.h"

#include <cerrno>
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
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    if (info.exists() && ::access(file.constData(), W_OK) != 0)
        return WriteErrorReason(errno, FileName, false);
    // The new content is made beside the file and renamed into place: the folder must take it.
    if (::access(QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK) != 0)
        return WriteErrorReason(errno, FileName, true);
    return QString();
}
