#include <gtest/gtest.h>

#include "platform/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// What is spooled leaves no name behind: a run killed while it writes leaves nothing of it.
TEST(PrivateTempDir, AnUnnamedFileHasNoNameInTheFolder)
{
    const QDir dir(PrivateTempDir::path());
    const QStringList before = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const int fd = PrivateTempDir::openUnnamedFile();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "zeznanie", 8), 8);
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    char back[8] = {};
    EXPECT_EQ(::pread(fd, back, sizeof back, 0), 8);
    EXPECT_EQ(QByteArray(back, 8), QByteArray("zeznanie"));
    ::close(fd);
}

// The folder of a run that was killed is removed at the next start; a living run's, one an
// older program made without its lock and anything else in the temporary folder stay.
TEST(PrivateTempDir, AKilledRunsFolderIsRemovedAtTheNextStart)
{
    QTemporaryDir scratch;
    const QByteArray tmpWas = qgetenv("TMPDIR");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const auto restore = qScopeGuard([&] { hadTmp ? qputenv("TMPDIR", tmpWas) : qunsetenv("TMPDIR"); });
    qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    ASSERT_EQ(QDir::tempPath(), QDir(scratch.path()).canonicalPath());

    const auto folder = [&](const char* Name) {
        const QString path = scratch.filePath(QString::fromLatin1(Name));
        EXPECT_TRUE(QDir().mkdir(path));
        QFile inside(path + QStringLiteral("/set-x.txt"));
        EXPECT_TRUE(inside.open(QIODevice::WriteOnly) && inside.write("dane") == 4);
        return path;
    };
    // Each held by a process of its own, as each run holds its folder.
    // The child of a threaded process makes only system calls: its name is encoded before.
    const auto holdIn = [](const QString& Path, int Pipe) {
        const QByteArray name = QFile::encodeName(Path);
        const pid_t child = ::fork();
        if (child == 0) {
            PrivateTempDir::holdFolder(name.constData());
            char c = 0;
            (void)!::write(Pipe, &c, 1);
            ::pause();
            ::_exit(0);
        }
        return child;
    };
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    const QString killed = folder("zefo-k1ll3d");
    const QString living = folder("zefo-l1v1ng");
    const QString older = folder("zefo-0ld3r0");
    const QString other = folder("zefo-mine");
    const pid_t killedChild = holdIn(killed, pipes[1]);
    const pid_t livingChild = holdIn(living, pipes[1]);
    ASSERT_GT(killedChild, 0);
    ASSERT_GT(livingChild, 0);
    char c;
    ASSERT_EQ(::read(pipes[0], &c, 1), 1);
    ASSERT_EQ(::read(pipes[0], &c, 1), 1);
    ::close(pipes[0]);
    ::close(pipes[1]);
    ::kill(killedChild, SIGKILL);
    ::waitpid(killedChild, nullptr, 0);

    PrivateTempDir::removeStaleFolders();
    ::kill(livingChild, SIGKILL);
    ::waitpid(livingChild, nullptr, 0);

    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(living + QStringLiteral("/set-x.txt")));
    EXPECT_TRUE(QFileInfo::exists(older + QStringLiteral("/set-x.txt")));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/set-x.txt")));
}
