#include "foundation/UResourceMan.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include "platform/Codec1250.h"

namespace {
// The names found under ":/res" at the last walk, first of each name ignoring case.
struct TResourceNames {
    QMutex lock;
    QHash<QString, QString> paths;
};

TResourceNames& resourceNames()
{
    static TResourceNames names;
    return names;
}

// Resources of a library become visible only once it has registered them, which
// may be after the first lookup: a name not known, or no longer there, walks the
// resources again. Every document loaded asks, so a known one is not walked for.
QString resourcePath(const QString& fileName)
{
    QString name = fileName;
    const auto dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name[dot] = QLatin1Char('_');
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    const QString key = name.toCaseFolded();
    TResourceNames& names = resourceNames();
    const QMutexLocker locker(&names.lock);
    const auto known = names.paths.constFind(key);
    if (known != names.paths.cend() && QFileInfo(*known).isFile())
        return *known;
    names.paths.clear();
    QDirIterator it(QStringLiteral(":/res"), QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QString found = it.fileName().toCaseFolded();
        if (!names.paths.contains(found))
            names.paths.insert(found, it.filePath());
    }
    return names.paths.value(key);
}

// Missing, unreadable and empty resources all count as missing.
bool readResource(const QString& fileName, QByteArray& data)
{
    const QString path = resourcePath(fileName);
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    data = f.readAll();
    return !data.isEmpty();
}
}

bool ResourceExistsForFile(const QString& FileName)
{
    return !resourcePath(FileName).isEmpty();
}

bool LoadResourceToStream(const QString& FileName, QIODevice& Stream)
{
    QByteArray data;
    if (!Stream.isWritable() || !readResource(FileName, data))
        return false;
    return Stream.write(data) == data.size();
}

bool LoadResourceToStrings(const QString& FileName, QStringList& List)
{
    QByteArray data;
    if (!readResource(FileName, data))
        return false;
    QString text = Codec1250::toUnicode(data);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    List = lines;
    return true;
}
