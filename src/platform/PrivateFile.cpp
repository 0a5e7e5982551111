#include "platform/PrivateFile.h"

#include <QDir>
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

QString errnoReason(int Error, const QString& Folder, const QString& FileName)
{
    const QString folder = QDir::toNativeSeparators(Folder);
    switch (Error) {
    case EACCES:
    case EPERM:
        return FileName.isEmpty() ? u"Brak uprawnień do zapisu w folderze \"%1\"."_s.arg(folder)
                                  : u"Plik jest zabezpieczony przed zapisem (brak uprawnień)."_s;
    case EROFS:
        return u"Folder \"%1\" leży na nośniku tylko do odczytu."_s.arg(folder);
    case ENOENT:
    case ENOTDIR:
        return u"Folder \"%1\" nie istnieje."_s.arg(folder);
    case ENOSPC:
    case EDQUOT:
        return u"Na dysku zabrakło miejsca."_s;
    case ENAMETOOLONG:
        return u"Nazwa pliku jest zbyt długa."_s;
    default:
        return u"System zgłosił błąd nr %1."_s.arg(Error);
    }
}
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
        // Set before a byte is written, so the content is never readable by others.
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
    const QString folder = info.absolutePath();
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    if (info.exists() && ::access(file.constData(), W_OK) != 0)
        return errnoReason(errno, folder, FileName);
    // The new content is made beside the file and renamed into place: the folder must take it.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return errnoReason(errno, folder, QString());
    return QString();
}
