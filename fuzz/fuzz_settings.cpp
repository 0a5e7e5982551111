// Arbitrary bytes as the settings store's file. What the store reads from it is
// consistent (every listed key exists, every listed value reads back), and what it
// writes reads back as the same keys and values and writes the same bytes again.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/SettingsStore.h"

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}

const QString kProbe = QStringLiteral("FuzzProbe");

// Key path as spelled -> the "name=value" texts of its values in their order.
using Model = QMap<QString, QStringList>;

void collect(const SettingsStore& Store, const QString& Key, Model& Out, int Depth)
{
    require(Depth < 10000);
    require(Store.keyExists(Key));
    QStringList values;
    QStringList seen;
    for (const QString& name : Store.valueNames(Key)) {
        require(!seen.contains(name.toCaseFolded()));
        seen << name.toCaseFolded();
        bool found = false;
        const QString value = Store.readValue(Key, name, &found);
        require(found);
        values << name + u'=' + value;
    }
    if (!Key.isEmpty())
        Out.insert(Key, values);
    for (const QString& child : Store.subkeys(Key)) {
        require(!child.isEmpty() && !child.contains(u'\\'));
        collect(Store, Key.isEmpty() ? child : Key + u'\\' + child, Out, Depth + 1);
    }
}

Model modelOf(const SettingsStore& Store)
{
    Model m;
    collect(Store, QString(), m, 0);
    return m;
}

// A change undone: the content is as it was, but the store writes it.
void touch(SettingsStore& Store)
{
    require(Store.writeValue(kProbe, QStringLiteral("x"), QStringLiteral("1")));
    require(Store.deleteKey(kProbe));
}

QByteArray readAll(const QString& Path)
{
    QFile f(Path);
    require(f.open(QIODevice::ReadOnly));
    return f.readAll();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    SettingsStore::setRootFolder(root.path());
    const QString folder = SettingsStore::folder(SettingsStore::Scope::User);
    require(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("settings.ini"));
    {
        QFile f(path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    Model read;
    QByteArray written;
    {
        SettingsStore store(SettingsStore::Scope::User);
        require(store.filePath() == path);
        // A probe key already in the file would go with the probe.
        store.deleteKey(kProbe);
        read = modelOf(store);
        touch(store);
        require(modelOf(store) == read);
        require(store.flush());
        written = readAll(path);
    }
    {
        SettingsStore store(SettingsStore::Scope::User);
        require(modelOf(store) == read);
        touch(store);
        require(store.flush());
        require(readAll(path) == written);
    }
    return 0;
}
