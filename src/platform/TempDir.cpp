#include "platform/TempDir.h"

#include "platform/QORError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QTemporaryDir& folder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zefo-XXXXXX"));
    return dir;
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
}
