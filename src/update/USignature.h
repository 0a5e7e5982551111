#pragma once
#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures of what the update fetches. A signature is 64 bytes, raw
// or as Base64 text; the public key 32 raw bytes.

// The key the program's releases are signed with, built into the program.
QByteArray UpdatePublicKey();
// True only when Signature is a valid signature of Data by PublicKey.
bool VerifyDetachedSignature(const QByteArray& Data, const QByteArray& Signature, const QByteArray& PublicKey);
// What an installer's signature covers in front of its bytes: the release it was built
// as, so a genuine installer of another release never passes for this one.
QByteArray InstallerSignedPrefix(const QString& Build);
