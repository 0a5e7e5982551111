#pragma once
#include <QString>

// Secrets (passwords) of the program. They go to the desktop's secret store when one
// answers; otherwise into a file readable by the user alone (mode 0600) beside the
// settings, which is not encrypted: callers tell the user so (StoredInClear).
namespace SecretStore {

// True when the secret was stored (in either place).
bool Write(const QString& Key, const QString& Secret);
// Empty when there is none; Found tells an empty secret from a missing one.
QString Read(const QString& Key, bool* Found = nullptr);
void Remove(const QString& Key);
// True when the last write or read had to use the file.
bool StoredInClear();
// Whether a desktop secret store may be asked at all.
bool DesktopStoreAvailable();
// The fallback file.
QString FallbackFile();
// Off: only the file is used (tests, and machines where the store would hang).
void SetDesktopStoreEnabled(bool Enabled);

}
