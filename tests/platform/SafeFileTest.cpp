#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "../FailingDisk.h"
#include "platform/SafeFile.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray readBytes(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(brak pliku)");
}

int mode(const QString& FileName)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(FileName).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

bool writeOld(const QString& FileName, const QByteArray& Bytes)
{
    QFile f(FileName);
    return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
}

// A write the disk takes only in part: Qt's buffer goes out inside commit, and what it
// could not write must not replace the old file.
TEST(SafeFile, WriteTheDiskRefusesKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"plik.txt"_s);
    ASSERT_TRUE(writeOld(file, "stare dane"));
    QString failure;
    {
        const ScopedFileSizeLimit limit(100);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(SaveBytesToFile(file, QByteArray(800, 'n'), FileAccess::OwnerOnly, &failure));
        // Nor is half a new file left behind.
        EXPECT_FALSE(SaveBytesToFile(dir.filePath(u"nowy.txt"_s), QByteArray(800, 'n'), FileAccess::OwnerOnly));
    }
    EXPECT_EQ(readBytes(file), QByteArray("stare dane"));
    EXPECT_EQ(failure, u"Zapis na dysk nie powiódł się. Poprzednia zawartość pliku została zachowana."_s);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"plik.txt"_s});

    // Streamed in parts, the same.
    {
        const ScopedFileSizeLimit limit(100);
        SafeFile out(file);
        ASSERT_TRUE(out.open());
        EXPECT_TRUE(out.write(QByteArray(60, 'a')));
        EXPECT_TRUE(out.write(QByteArray(60, 'b')));
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(out.failure(), SaveFailure::WriteError);
    }
    EXPECT_EQ(readBytes(file), QByteArray("stare dane"));
}

TEST(SafeFile, FullDiskIsNamedAndKeepsTheOldFile)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString file = disk.filePath(u"plik.txt"_s);
    ASSERT_TRUE(writeOld(file, "stare dane"));
    ASSERT_TRUE(disk.fill());
    const struct {
        QString file;
        QString text;
    } cases[] = {
        {file, u"Na dysku zabrakło miejsca. Poprzednia zawartość pliku została zachowana."_s},
        {disk.filePath(u"nowy.txt"_s), u"Na dysku zabrakło miejsca. Plik nie został zapisany."_s},
    };
    for (const auto& c : cases) {
        QString failure;
        EXPECT_FALSE(SaveBytesToFile(c.file, "nowe dane", FileAccess::OwnerOnly, &failure));
        EXPECT_EQ(failure, c.text);
    }
    EXPECT_EQ(readBytes(file), QByteArray("stare dane"));
    EXPECT_FALSE(QFile::exists(disk.filePath(u"nowy.txt"_s)));
}

TEST(SafeFile, NewFileIsTheOwnersAloneAndAnOldOneKeepsItsPermissions)
{
    QTemporaryDir dir;
    const mode_t umaskWas = ::umask(022);
    const struct {
        const char* name;
        FileAccess access;
        int oldMode;   // -1: no file yet
        int mode;
    } cases[] = {
        {"prywatny", FileAccess::OwnerOnly, -1, 0600},
        {"zwykly", FileAccess::Usual, -1, 0644},
        {"istniejacy", FileAccess::OwnerOnly, 0640, 0640},
    };
    for (const auto& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        if (c.oldMode >= 0) {
            ASSERT_TRUE(writeOld(file, "x"));
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.oldMode)), 0);
        }
        EXPECT_TRUE(SaveBytesToFile(file, "dane", c.access));
        EXPECT_EQ(readBytes(file), QByteArray("dane")) << c.name;
        EXPECT_EQ(mode(file), c.mode) << c.name;
    }
    ::umask(umaskWas);
}

}   // namespace
