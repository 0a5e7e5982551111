#include <gtest/gtest.h>

#include <QFile>

#include "platform/HttpFetch.h"
#include "platform/NetSecretLibrary.h"

using namespace Qt::StringLiterals;

namespace {
// Whether a shared library whose name holds Name is mapped into this process.
bool mapped(const QByteArray& Name)
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(Name);
}
}

// The HTTP client's libraries come into the process with its first request, not before.
TEST(NetSecretLibrary, TheHttpClientIsLoadedOnItsFirstUse)
{
    ASSERT_FALSE(NetSecretLibrary::Loaded());
    EXPECT_FALSE(mapped("libcurl"));
    EXPECT_FALSE(mapped("libsecret"));

    HttpFetch::Request req;
    req.Url = u"ftp://127.0.0.1/plik"_s;   // refused before any connection is tried
    const HttpFetch::Result res = HttpFetch::Get(req);
    EXPECT_TRUE(NetSecretLibrary::Loaded());
    EXPECT_TRUE(mapped("libcurl"));
    EXPECT_EQ(res.Fail, HttpFetch::Failure::Protocol);
    ASSERT_NE(NetSecretLibrary::Get(), nullptr);
    EXPECT_EQ(NetSecretLibrary::Get()->Version, NetSecretLibrary::kVersion);
}
