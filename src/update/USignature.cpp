#include "update/USignature.h"

#include "foundation/UApliParams.h"
#include "platform/NetSecretLibrary.h"

using namespace Qt::StringLiterals;

QByteArray BuiltInUpdatePublicKey()
{
    // A stand-in: the maker's release key replaces it before a signed release.
    return QByteArray::fromBase64("d1WBewdi+sfLOtfR+4iOdrXAjzGp6OCeeIr+SHm1V2Q=");
}

QByteArray UpdatePublicKey()
{
    if (TApliParams* params = ApliParams()) {
        const QByteArray text = params->GetParam(u"UpdatePublicKey"_s).toString().trimmed().toLatin1();
        const QByteArray key = QByteArray::fromBase64(text, QByteArray::AbortOnBase64DecodingErrors);
        if (key.size() == 32)
            return key;
    }
    return BuiltInUpdatePublicKey();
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
