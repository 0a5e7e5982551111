#include <gtest/gtest.h>

#include "platform/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace {
mode_t modeOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}
}

TEST(PrivateTempDir, FolderIsPrivateAndStable)
{
    const QString dir = PrivateTempDir::path();
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_EQ(modeOf(dir), mode_t(0700));
    EXPECT_EQ(PrivateTempDir::path(), dir);
}

TEST(PrivateTempDir, NewFilesAreUniquePrivateAndStayInside)
{
    const QString dir = PrivateTempDir::path();
    QSet<QString> names;
    for (int i = 0; i < 100; ++i) {
        const QString file = PrivateTempDir::newFilePath(QStringLiteral("zal"), QStringLiteral(".pdf"), true);
        EXPECT_EQ(modeOf(file), mode_t(0600)) << file.toStdString();
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(u"zal"));
        EXPECT_TRUE(file.endsWith(u".pdf"));
        names.insert(file);
    }
    EXPECT_EQ(names.size(), 100);

    const QString planned = PrivateTempDir::newFilePath(QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(planned));
    EXPECT_NE(planned, PrivateTempDir::newFilePath(QStringLiteral("x")));

    // A prefix taken from a document name cannot lead out of the folder.
    const QString escaped = PrivateTempDir::newFilePath(QStringLiteral("../../etc/"), QStringLiteral("/x"), true);
    EXPECT_EQ(QFileInfo(escaped).absolutePath(), QDir(dir).absolutePath());
    EXPECT_TRUE(QFile::exists(escaped));
}
