/*
 * Finds the program's and the user's folders and remembers them in one process-wide cache behind a
 * mutex. Each getter hands a slot of that cache and an ordered list of candidates to one helper,
 * which fills the slot under the lock. A redirected root, when set, comes before the standard
 * locations, and the executable's folder is the last resort. Changing the root empties the slots,
 * so the next call works them out again.
 */
#include "foundation/UFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QStandardPaths>

#include "platform/SettingsStore.h"

namespace {
struct FolderCache {
    // Guards the root and all slots. It is not recursive, so a candidate run by cached() must not
    // call a Get... function, which would deadlock.
    QMutex mutex;
    QString root;
    QString exeDir;
    QString appData;
    QString commonAppData;
    QString personal;
};

// Never destroyed: the parameters ask for their folders while they save at exit.
FolderCache& cache()
{
    static FolderCache* const c = new FolderCache;
    return *c;
}

QString withTrailingSeparator(const QString& path)
{
    // An empty path stays empty instead of becoming "/", so cached() moves on to the next
    // candidate.
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString standardFolder(QStandardPaths::StandardLocation location)
{
    return withTrailingSeparator(QStandardPaths::writableLocation(location));
}

QString exeDir()
{
    if (!QCoreApplication::instance())
        return {};
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

// The first non-empty of the candidates, kept in slot once found.
template <class... Candidates>
QString cached(QString FolderCache::*slot, Candidates... candidates)
{
    FolderCache& c = cache();
    QMutexLocker lock(&c.mutex);
    if ((c.*slot).isEmpty()) {
        QString found;
        ((found.isEmpty() ? (void)(found = candidates()) : (void)0), ...);
        // An empty result leaves the slot empty, so GetExeDir called before the application object
        // exists is tried again later.
        c.*slot = found;
    }
    return c.*slot;
}

// Called under the cache's lock.
QString redirected(const char16_t* name)
{
    const QString& root = cache().root;
    return root.isEmpty() ? QString() : withTrailingSeparator(root + u'/' + QString::fromUtf16(name));
}
}

QString GetExeDir()
{
    return cached(&FolderCache::exeDir, exeDir);
}

QString GetAppDataFolder()
{
    return cached(
        &FolderCache::appData, [] { return redirected(u"AppData"); },
        [] { return standardFolder(QStandardPaths::GenericConfigLocation); }, exeDir);
}

QString GetCommonAppDataFolder()
{
    return cached(
        &FolderCache::commonAppData, [] { return redirected(u"CommonAppData"); },
        [] { return standardFolder(QStandardPaths::GenericDataLocation); }, exeDir);
}

QString GetPersonalFolder()
{
    return cached(
        &FolderCache::personal, [] { return redirected(u"Personal"); },
        [] { return standardFolder(QStandardPaths::DocumentsLocation); },
        [] { return standardFolder(QStandardPaths::GenericConfigLocation); }, exeDir);
}

QStringList ProgramOwnFolders()
{
    const QString maker = QStringLiteral("QORVA/");
    QStringList folders{GetExeDir(), GetAppDataFolder() + maker, GetCommonAppDataFolder() + maker,
                        SettingsStore::folder(SettingsStore::Scope::User),
                        SettingsStore::folder(SettingsStore::Scope::Local)};
    // An unknown base folder leaves just "QORVA/", a path relative to the current directory, so it
    // is dropped.
    folders.removeAll(maker);
    folders.removeAll(QString());
    return folders;
}

void RedirectSpecialFolders(const QString& Root)
{
    FolderCache& c = cache();
    QMutexLocker lock(&c.mutex);
    // With "/tmp/t/" the root becomes "/tmp/t", and redirected() then gives "/tmp/t/AppData/"
    // without a doubled slash.
    c.root = Root.isEmpty() ? QString() : QDir::cleanPath(Root);
    c.exeDir.clear();
    c.appData.clear();
    c.commonAppData.clear();
    c.personal.clear();
    if (!c.root.isEmpty())
        for (const char* name : {"AppData", "CommonAppData", "Personal"})
            QDir().mkpath(c.root + u'/' + QLatin1String(name));
}
