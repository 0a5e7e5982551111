#include "platform/PrivateFile.h"
#include "platform/SecretStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "platform/FileRead.h"
#include "platform/NetSecretLibrary.h"
#include "platform/Questions.h"
#include "platform/SafeFile.h"
#include "platform/SettingsStore.h"

namespace SecretStore {
namespace {

const QString kService = QStringLiteral("Zefo 2007");
bool g_desktop = true;
bool g_inClear = false;

// The store's library is loaded only when a secret is asked for.
const NetSecretLibrary::Api* DesktopStore()
{
    return DesktopStoreAvailable() ? NetSecretLibrary::Get() : nullptr;
}

// Far more than the few passwords the file keeps.
constexpr qint64 kMaxFileBytes = qint64(1) << 20;

QJsonObject ReadFile()
{
    const QString path = FallbackFile();
    const FileReadResult read = ReadNamedFile(path, kMaxFileBytes);
    if (!read.bytes) {
        // A name that is no regular file, or a file past what it holds, is named once a run
        // for what is found there: what takes its place later is named again.
        static QSet<QString> told;
        const QString fault = read.faultText(path);
        if (read.fault != ReadFault::Missing && !told.contains(fault)) {
            told.insert(fault);
            Questions::message(fault, kService, Questions::Kind::Warning);
        }
        return {};
    }
    return QJsonDocument::fromJson(*read.bytes).object();
}

bool WriteFile(const QJsonObject& Object)
{
    const QString path = FallbackFile();
    MakePrivateFolder(QFileInfo(path).absolutePath(), ExistingFolder::Tighten);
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
    if (const NetSecretLibrary::Api* store = DesktopStore()) {
        if (store->WriteSecret(kService, Key, Secret)) {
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
    if (const NetSecretLibrary::Api* store = DesktopStore()) {
        QString secret;
        if (store->ReadSecret(kService, Key, &secret)) {
            g_inClear = false;
            if (Found)
                *Found = true;
            return secret;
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
    if (const NetSecretLibrary::Api* store = DesktopStore())
        store->RemoveSecret(kService, Key);
    QJsonObject o = ReadFile();
    if (o.contains(Key)) {
        o.remove(Key);
        WriteFile(o);
    }
}

}
