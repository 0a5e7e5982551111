#pragma once
#include <QString>

#include "platform/HttpFetch.h"

// The online update's HTTP client, its signature check and the desktop secret store pull
// in some thirty shared libraries (libcurl, libcrypto, libsecret and what they need). They live in a library of
// their own beside the program, loaded on their first use, so that a start that never
// goes online does not load them.
namespace NetSecretLibrary {

// What the library gives; the loader checks Version before using anything else.
struct Api {
    int Version;
    HttpFetch::Result (*Get)(const HttpFetch::Request& Req);
    // The desktop secret store; each returns true when the store did what was asked.
    bool (*WriteSecret)(const QString& Service, const QString& Key, const QString& Secret);
    bool (*ReadSecret)(const QString& Service, const QString& Key, QString* Secret);
    bool (*RemoveSecret)(const QString& Service, const QString& Key);
    // Whether Signature (64 bytes) is a valid Ed25519 signature of Data by PublicKey (32 bytes).
    bool (*VerifyEd25519)(const QByteArray& Data, const QByteArray& Signature, const QByteArray& PublicKey);
};

inline constexpr int kVersion = 3;
inline constexpr const char* kEntryName = "zefo_netsecret_api";
using EntryFunction = const Api* (*)();

// Loaded on the first call (from any thread); nullptr when the library cannot be loaded.
const Api* Get();
// Whether it has been loaded so far, without loading it.
bool Loaded();

}
