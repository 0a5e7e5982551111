#include "foundation/UResourceMan.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>

#include "platform/Codec1250.h"

namespace {
// Built-in resources live under ":/res/"; the index maps upper-cased names to paths.
const QHash<QString, QString>& resourceIndex()
{
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> h;
        QDirIterator it(QStringLiteral(":/res"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            h.insert(it.fileName().toUpper(), path);
        }
        return h;
    }();
    return index;
}

bool readResource(const QString& fileName, QByteArray& data)
{
    const auto path = resourceIndex().value(ResourceNameForFile(fileName).toUpper());
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    data = f.readAll();
    return !data.isEmpty();
}
}

QString ResourceNameForFile(const QString& fileName)
{
    QString name = fileName;
    const auto dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name[dot] = QLatin1Char('_');
    return name;
}

bool ResourceExistsForFile(const QString& fileName)
{
    QByteArray data;
    return readResource(fileName, data);
}

bool LoadResourceToStream(const QString& fileName, QByteArray& stream)
{
    QByteArray data;
    if (!readResource(fileName, data))
        return false;
    stream.append(data);
    return true;
}

bool LoadResourceToStrings(const QString& fileName, QStringList& list)
{
    QByteArray data;
    if (!readResource(fileName, data))
        return false;
    QString text = Codec1250::toUnicode(data);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    list = lines;
    return true;
}
