#include <gtest/gtest.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>

#include "platform/HttpFetch.h"
#include "platform/NetSecretLibrary.h"
#include "../ScopedHook.h"

using namespace Qt::StringLiterals;

namespace {
// Whether a shared library whose name holds Name is mapped into this process.
bool mapped(const QByteArray& Name)
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(Name);
}
}

// The HTTP client's libraries come into the process with its first request, not before. A
// fresh process shows it: other tests of this program may have made their requests already.
TEST(NetSecretLibraryDeathTest, TheHttpClientIsLoadedOnItsFirstUse)
{
    const ScopedThreadsafeDeathTests threadsafe;
    EXPECT_EXIT(
        {
            const bool before =
                !NetSecretLibrary::Loaded() && !mapped("libcurl") && !mapped("libsecret") && !mapped("libcrypto");
            HttpFetch::Request req;
            req.Url = u"ftp://127.0.0.1/plik"_s;   // refused before any connection is tried
            const HttpFetch::Result res = HttpFetch::Get(req);
            const bool after = NetSecretLibrary::Loaded() && mapped("libcurl")
                && res.Fail == HttpFetch::Failure::Protocol && NetSecretLibrary::Get()
                && NetSecretLibrary::Get()->Version == NetSecretLibrary::kVersion;
            std::fprintf(stderr, "before %d after %d", int(before), int(after));
            std::exit(before && after ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "before 1 after 1");
}

// The update's signature check comes with the same library (a known Ed25519 vector).
TEST(NetSecretLibrary, VerifiesEd25519Signatures)
{
    const NetSecretLibrary::Api* api = NetSecretLibrary::Get();
    ASSERT_NE(api, nullptr);
    const QByteArray key =
        QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const QByteArray sig = QByteArray::fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
                                               "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    EXPECT_TRUE(api->VerifyEd25519(QByteArray(), sig, key));
    EXPECT_FALSE(api->VerifyEd25519("x", sig, key));
    QByteArray bad = sig;
    bad[10] = char(bad[10] ^ 1);
    EXPECT_FALSE(api->VerifyEd25519(QByteArray(), bad, key));
    EXPECT_FALSE(api->VerifyEd25519(QByteArray(), sig, key.left(31)));
    EXPECT_FALSE(api->VerifyEd25519(QByteArray(), sig.left(63), key));
}
