/*
 * Checks how file names are mapped to compiled-in resources and how their content is loaded into a
 * stream or a string list. Both loaders return false for a missing and for an empty resource, and
 * then leave the caller's target as it was.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "foundation/UResourceMan.h"

// The resources come from testres.qrc, compiled into this test program.
namespace {
// The length is given because the data holds a zero byte, where a plain C string would end. The
// literal is split so that the "da" of "data" is not read as part of the hex escape.
const QByteArray kCele("F3I\x00\x01\xff\xb9" "data", 11);

TEST(ResourceMan, FileNameBecomesResourceName)
{
    struct Case { const char* fileName; bool exists; };
    // The first dot turns into an underscore, so "CELE.F3I" asks for CELE_F3I, and a name without
    // a dot is looked up as it stands.
    const Case cases[] = {
        {"CELE.F3I", true},
        {"cele.f3i", true},          // names ignore case
        {"CELE_F3I", true},
        {"A.B.C", true},             // only the first dot: A_B.C
        {"a.b.c", true},
        {"A_B.C", false},            // its dot is the first: A_B_C
        {"PUSTY.TXT", true},         // empty, but it exists
        {"A_B_C", false},
        {"CELE", false},
        {"CELE.F3I.BAK", false},
        {"", false},
        {"res/CELE.F3I", false},     // a folder never reaches into the resources
        {"../res/CELE.F3I", false},
        {"C:\\Program\\CELE.F3I", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResourceExistsForFile(QString::fromUtf8(c.fileName)), c.exists) << c.fileName;
}

TEST(ResourceMan, StreamReceivesBytesAtItsPosition)
{
    QByteArray bytes("0123456789ABCDEFGHIJ");
    QBuffer stream(&bytes);
    ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
    stream.seek(2);
    ASSERT_TRUE(LoadResourceToStream(QStringLiteral("cele.f3i"), stream));
    EXPECT_EQ(stream.pos(), 2 + kCele.size());
    // The eleven bytes overwrite positions 2 to 12, so the text resumes at "D"; nothing is
    // inserted or cut off.
    EXPECT_EQ(bytes, QByteArray("01") + kCele + QByteArray("DEFGHIJ"));

    // At the end of the stream the same write makes it longer.
    stream.seek(stream.size());
    ASSERT_TRUE(LoadResourceToStream(QStringLiteral("CELE.F3I"), stream));
    EXPECT_EQ(bytes.right(kCele.size()), kCele);
}

TEST(ResourceMan, MissingOrEmptyResourceLeavesStreamUntouched)
{
    QByteArray bytes("keep");
    QBuffer stream(&bytes);
    ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
    stream.seek(1);
    EXPECT_FALSE(LoadResourceToStream(QStringLiteral("BRAK.F3I"), stream));
    // This resource exists, yet loading it reports false, so the result alone doesn't tell empty
    // from missing.
    EXPECT_FALSE(LoadResourceToStream(QStringLiteral("PUSTY.TXT"), stream));
    EXPECT_EQ(bytes, QByteArray("keep"));
    EXPECT_EQ(stream.pos(), 1);

    // A stream that was never opened must give false too.
    QBuffer closed;
    EXPECT_FALSE(LoadResourceToStream(QStringLiteral("CELE.F3I"), closed));
}

TEST(ResourceMan, StringsSplitAtEveryLineEnd)
{
    QStringList list{QStringLiteral("stara")};
    ASSERT_TRUE(LoadResourceToStrings(QStringLiteral("A.B.C"), list));
    // The old entry "stara" is gone because loading replaces the list, and the blank line stays as
    // an empty entry.
    const QStringList expected{
        QStringLiteral("pierwsza"),
        QStringLiteral("Zażółć gęślą"),
        QStringLiteral("trzecia"),
        QString(),
        QStringLiteral("ostatnia"),
    };
    EXPECT_EQ(list, expected);
}

TEST(ResourceMan, MissingOrEmptyResourceLeavesListUntouched)
{
    const QStringList before{QStringLiteral("a"), QStringLiteral("b")};
    QStringList list = before;
    EXPECT_FALSE(LoadResourceToStrings(QStringLiteral("BRAK.TXT"), list));
    EXPECT_FALSE(LoadResourceToStrings(QStringLiteral("PUSTY.TXT"), list));
    EXPECT_EQ(list, before);
}
}
