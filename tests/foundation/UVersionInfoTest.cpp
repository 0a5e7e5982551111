/*
 * Checks how version details are read from a prepared block, from the running program and from
 * files without a version record. Text values come from the table of the first translation, and an
 * empty version text gives way to the packed 64-bit number. The last test covers the instance
 * shared by the process, whose file is settled by the first call.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/UVersionInfo.h"
#include "platform/Clock.h"
#include "../ScopedHook.h"

namespace {
// Builds a block with one translation, whose two numbers in four hex digits each form the table
// key "041504E2". No product version text is set, so that one always comes from the fixed number
// 2.1.0.7.
TVersionBlock blockWith(const QString& fileVersion, quint64 fixedFile)
{
    TVersionBlock block;
    block.Translations.append({0x0415, 0x04E2});
    block.StringFileInfo[QStringLiteral("041504E2")][QStringLiteral("FileVersion")] = fileVersion;
    block.FileVersion = fixedFile;
    block.ProductVersion = 0x0002000100000007ULL;
    return block;
}

TEST(VersionInfo, VersionToStrTakesFourSixteenBitParts)
{
    // The highest 16 bits come first, and the last part, 0x001B, is 27.
    EXPECT_EQ(VersionToStr(0x000100000003001BULL), QStringLiteral("1.0.3.27"));
    EXPECT_EQ(VersionToStr(0xFFFF000100020003ULL), QStringLiteral("65535.1.2.3"));
    EXPECT_EQ(VersionToStr(0), QStringLiteral("0.0.0.0"));
}

TEST(VersionInfo, EmptyStringValueFallsBackToFixedVersion)
{
    const TVersionInfo info(QStringLiteral("x"), blockWith(QString(), 0x000100000003001BULL));
    EXPECT_TRUE(info.Valid());
    EXPECT_EQ(info.GetFileVersion(), QStringLiteral("1.0.3.27"));
    EXPECT_EQ(info.GetProductVersion(), QStringLiteral("2.1.0.7"));

    // A text that is present is returned as it stands, even when it is no plain number.
    const TVersionInfo named(QStringLiteral("x"), blockWith(QStringLiteral("1.0 beta"), 0x000100000003001BULL));
    EXPECT_EQ(named.GetFileVersion(), QStringLiteral("1.0 beta"));
}

TEST(VersionInfo, StringValuesFollowTheFirstTranslation)
{
    TVersionBlock block = blockWith(QStringLiteral("3.0"), 0);
    // The second translation has a complete table of its own, which shows that its "9.9" is passed
    // over.
    block.Translations.append({0x0409, 0x04B0});
    block.StringFileInfo[QStringLiteral("040904B0")][QStringLiteral("FileVersion")] = QStringLiteral("9.9");
    const TVersionInfo info(QStringLiteral("x"), block);
    EXPECT_EQ(info.GetTranslationHex(), QStringLiteral("041504E2"));
    EXPECT_EQ(info.GetFileVersion(), QStringLiteral("3.0"));
    // Only version texts have a number to fall back on; other missing values are empty.
    EXPECT_EQ(info.GetCompanyName(), QString());

    const TVersionInfo untranslated(QStringLiteral("x"), TVersionBlock{});
    EXPECT_TRUE(untranslated.Valid());
    EXPECT_FALSE(untranslated.GetTranslation().has_value());
    EXPECT_EQ(untranslated.GetTranslationHex(), QString());
    EXPECT_EQ(untranslated.GetFileVersion(), QStringLiteral("0.0.0.0"));
}

TEST(VersionInfo, ProgramFileAnswersTheBuildVersion)
{
    const TVersionInfo info(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(info.Valid());
    ASSERT_TRUE(info.GetTranslation().has_value());
    EXPECT_EQ(info.GetTranslation()->Language, 0x0415);
    EXPECT_EQ(info.GetTranslation()->CodePage, 0x04E2);
    EXPECT_EQ(info.GetTranslationHex(), QStringLiteral("041504E2"));
    EXPECT_EQ(info.GetProductName(), QStringLiteral("Zefo 2007"));
    EXPECT_EQ(info.GetCompanyName(), QStringLiteral("Zefo"));
    EXPECT_FALSE(info.GetComments().isEmpty());
    EXPECT_EQ(info.GetFileVersion(), QStringLiteral("1.1.0.0"));
    EXPECT_EQ(info.GetProductVersion(), QStringLiteral("1.1.0.0"));
    EXPECT_EQ(info.GetFixedFileVersion(), 0x0001000100000000ULL);
    EXPECT_EQ(VersionToStr(info.GetFixedProductVersion()), info.GetProductVersion());
    // The date changes with each build, so only a lower bound can be checked.
    EXPECT_GT(info.GetFileDate(), DateTimeSerial::fromDate(QDate(2020, 1, 1)));
}

TEST(VersionInfo, OtherFileHasNoRecordButADate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dane.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The byte must reach the file before its time is set, since a later write would renew the
    // modification time.
    file.flush();
    const QDateTime stamp(QDate(2008, 4, 30), QTime(12, 0));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    const TVersionInfo info(path);
    EXPECT_FALSE(info.Valid());
    EXPECT_EQ(info.GetFileName(), path);
    EXPECT_FALSE(info.GetTranslation().has_value());
    EXPECT_EQ(info.GetTranslationHex(), QString());
    EXPECT_EQ(info.GetProductName(), QString());
    // Without a record the version is empty, unlike the zeros of a valid but empty block.
    EXPECT_EQ(info.GetFileVersion(), QString());
    EXPECT_EQ(info.GetProductVersion(), QString());
    EXPECT_EQ(info.GetFixedFileVersion(), 0u);
    // The date is a serial day number, 39568 days after 30 December 1899, and noon adds the half.
    EXPECT_DOUBLE_EQ(info.GetFileDate(), 39568.5);

    const TVersionInfo missing(dir.filePath(QStringLiteral("brak.exe")));
    EXPECT_FALSE(missing.Valid());
    // A date of zero stands for a file that doesn't exist.
    EXPECT_EQ(missing.GetFileDate(), 0.0);
}

// The shared instance lives for the whole process; a fresh process shows
// which call decides.
TEST(VersionInfoDeathTest, FirstCallDecidesTheSharedFile)
{
    // In this style the child process starts the program anew, so the shared instance does not
    // exist yet when the statement runs.
    const ScopedThreadsafeDeathTests threadsafe;
    EXPECT_EXIT({
        TVersionInfo& first = GetVersionInfo(QStringLiteral("/nonexistent/inny.exe"));
        TVersionInfo& later = GetVersionInfo(QString());
        const bool ok = &first == &later && !later.Valid()
            && later.GetFileName() == QStringLiteral("/nonexistent/inny.exe");
        std::exit(ok ? 0 : 1);
    }, ::testing::ExitedWithCode(0), "");

    // With an empty name first, the instance describes the program itself, and the name given
    // later has no effect.
    EXPECT_EXIT({
        TVersionInfo& own = GetVersionInfo(QString());
        const bool ok = own.GetFileName() == QCoreApplication::applicationFilePath()
            && own.GetProductName() == QStringLiteral("Zefo 2007")
            && &GetVersionInfo(QStringLiteral("/nonexistent/inny.exe")) == &own;
        std::exit(ok ? 0 : 1);
    }, ::testing::ExitedWithCode(0), "");
}
}
