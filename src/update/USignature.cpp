#include "update/USignature.h"

#include "platform/NetSecretLibrary.h"

// Set when the program is built (the cache variable ZEFO_UPDATE_PUBLIC_KEY); nothing the
// program reads at run time can change it.
#ifndef ZEFO_UPDATE_PUBLIC_KEY
#error "ZEFO_UPDATE_PUBLIC_KEY (Base64 of the 32-byte Ed25519 public key) must be defined"
#endif

QByteArray UpdatePublicKey()
{
    static const QByteArray key =
        QByteArray::fromBase64(ZEFO_UPDATE_PUBLIC_KEY, QByteArray::AbortOnBase64DecodingErrors);
    return key;
}

QByteArray InstallerSignedPrefix(const QString& Build)
{
    return "zefo2007-installer build=" + Build.trimmed().toLatin1() + '\n';
}

bool VerifyDetachedSignature(const QByteArray& Data, const QByteArray& Signature, const QByteArray& PublicKey)
{
    if (PublicKey.size() != 32)
        return false;
    QByteArray sig = Signature;
    if (sig.size() != 64)
        sig = QByteArray::fromBase64(Signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (sig.size() != 64)
        return false;
    // libcrypto comes with the update's network library, loaded on first use: a start
    // that never checks an update does not load it. Without it nothing verifies.
    const NetSecretLibrary::Api* api = NetSecretLibrary::Get();
    return api && api->VerifyEd25519(Data, sig, PublicKey);
}
