#include "foundation/UResourceMan.h"

#include <QDirIterator>
#include <QFile>

#include "platform/Codec1250.h"

namespace {
// Looked up afresh every time: resources of a library become visible only
// once it has registered them, which may be after the first lookup.
QString resourcePath(const QString& fileName)
{
    QString name = fileName;
    const auto dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name[dot] = QLatin1Char('_');
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    QDirIterator it(QStringLiteral(":/res"), QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return it.filePath();
    }
    return {};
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
