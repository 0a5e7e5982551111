#include "update/USignature.h"

#include <openssl/evp.h>

#include <memory>

#include "foundation/UApliParams.h"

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
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(PublicKey.constData()), 32),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), size_t(sig.size()),
                            reinterpret_cast<const unsigned char*>(Data.constData()), size_t(Data.size())) == 1;
}
