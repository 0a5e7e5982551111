#include "platform/SecretStore.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <qt6keychain/keychain.h>

#include "platform/SafeFile.h"
#include "platform/SettingsStore.h"

namespace SecretStore {
namespace {

const QString kService = QStringLiteral("Zefo 2007");
bool g_desktop = true;
bool g_inClear = false;

template <typename Job>
bool RunJob(Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError;
}

QJsonObject ReadFile()
{
    QFile f(FallbackFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

bool WriteFile(const QJsonObject& Object)
{
    const QString path = FallbackFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    SafeFile f(path, FileAccess::OwnerOnly);
    if (!f.open())
        return false;
    // The mode is set before a byte is written, also over a file that exists.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(QJsonDocument(Object).toJson(QJsonDocument::Compact)) && f.commit();
}

}

bool DesktopStoreAvailable() { return g_desktop && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

QString FallbackFile() { return SettingsStore::folder(SettingsStore::Scope::User) + QStringLiteral("/secrets.json"); }

void SetDesktopStoreEnabled(bool Enabled) { g_desktop = Enabled; }

bool StoredInClear() { return g_inClear; }

bool Write(const QString& Key, const QString& Secret)
{
    if (DesktopStoreAvailable()) {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(Key);
        job.setTextData(Secret);
        if (RunJob(job)) {
            g_inClear = false;
            // A copy left in the file from a time without the store goes.
            QJsonObject o = ReadFile();
            if (o.contains(Key)) {
                o.remove(Key);
                WriteFile(o);
            }
            return true;
        }
    }
    g_inClear = true;
    QJsonObject o = ReadFile();
    o.insert(Key, Secret);
    return WriteFile(o);
}

QString Read(const QString& Key, bool* Found)
{
    if (Found)
        *Found = false;
    if (DesktopStoreAvailable()) {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(Key);
        if (RunJob(job)) {
            g_inClear = false;
            if (Found)
                *Found = true;
            return job.textData();
        }
    }
    const QJsonObject o = ReadFile();
    if (!o.contains(Key))
        return {};
    g_inClear = true;
    if (Found)
        *Found = true;
    return o.value(Key).toString();
}

void Remove(const QString& Key)
{
    if (DesktopStoreAvailable()) {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(Key);
        RunJob(job);
    }
    QJsonObject o = ReadFile();
    if (o.contains(Key)) {
        o.remove(Key);
        WriteFile(o);
    }
}

}
