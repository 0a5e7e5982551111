#include "platform/SafeFile.h"

#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
SaveFailure failureOf(QFileDevice::FileError Error, int Errno)
{
    // Qt reports a full disk as a resource error, but only when nothing of a write went through.
    if (Error == QFileDevice::ResourceError || Errno == ENOSPC || Errno == EDQUOT)
        return SaveFailure::DiskFull;
    return SaveFailure::WriteError;
}
}

SafeFile::SafeFile(const QString& FileName, FileAccess Access)
    : m_file(FileName)
    , m_access(Access)
{
}

SafeFile::~SafeFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void SafeFile::setDirectWriteFallback(bool Enabled) { m_file.setDirectWriteFallback(Enabled); }

QString SafeFile::fileName() const { return m_file.fileName(); }

void SafeFile::fail(SaveFailure Failure)
{
    if (m_failure == SaveFailure::None)
        m_failure = Failure;
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool SafeFile::open()
{
    m_existed = QFileInfo::exists(m_file.fileName());
    if (!m_file.open(QIODevice::WriteOnly)) {
        fail(SaveFailure::CannotCreate);
        return false;
    }
    // Only a new file: one that exists keeps what its owner chose.
    if (!m_existed && m_access == FileAccess::OwnerOnly)
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool SafeFile::write(QByteArrayView Bytes)
{
    if (m_failure != SaveFailure::None || m_cancelled || !m_file.isOpen())
        return false;
    errno = 0;
    if (m_file.write(Bytes.data(), Bytes.size()) != Bytes.size()) {
        const int error = errno;
        fail(failureOf(m_file.error(), error));
        return false;
    }
    return true;
}

void SafeFile::cancel()
{
    m_cancelled = true;
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool SafeFile::commit()
{
    if (!m_file.isOpen()) {
        if (m_failure == SaveFailure::None && !m_cancelled)
            m_failure = SaveFailure::CannotCreate;
        return false;
    }
    if (m_failure != SaveFailure::None || m_cancelled) {
        m_file.cancelWriting();
        m_file.commit();
        return false;
    }
    // The buffer goes out here, where a failure is still seen; commit() would hide it.
    errno = 0;
    if (!m_file.flush()) {
        const int error = errno;
        fail(failureOf(m_file.error(), error));
        m_file.commit();
        return false;
    }
    // A file system that allocates late reports a full disk only now.
    const int fd = m_file.handle();
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
        const int error = errno;
        fail(failureOf(QFileDevice::WriteError, error));
        m_file.commit();
        return false;
    }
    if (!m_file.commit()) {
        if (m_failure == SaveFailure::None)
            m_failure = SaveFailure::WriteError;
        return false;
    }
    return true;
}

QString SafeFile::failureText() const
{
    if (m_failure == SaveFailure::None && !m_cancelled)
        return QString();
    return SaveFailureText(m_failure, m_existed);
}

QString SaveFailureText(SaveFailure Failure, bool FileExisted)
{
    const QString kept = FileExisted ? u"Poprzednia zawartość pliku została zachowana."_s : u"Plik nie został zapisany."_s;
    QString reason;
    switch (Failure) {
    case SaveFailure::None:
        return kept;
    case SaveFailure::DiskFull:
        reason = u"Na dysku zabrakło miejsca."_s;
        break;
    case SaveFailure::WriteError:
        reason = u"Zapis na dysk nie powiódł się."_s;
        break;
    case SaveFailure::CannotCreate:
        reason = u"Nie można utworzyć pliku."_s;
        break;
    }
    return reason + u' ' + kept;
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
