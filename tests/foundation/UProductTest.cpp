/*
 * Checks the product's fixed names and the loading of optional portal files that lie beside the
 * program file. The fixture builds those side files in a temporary folder, and LoadPortalFiles
 * turns them into a memory file named portal.hta or into the application icon. Both results are
 * shared by the whole process, so the tests clear or restore them afterwards. A scripted answerer
 * is installed throughout to show that loading asks no questions.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "foundation/UF3I.h"
#include "foundation/UProduct.h"
#include "foundation/UQORClasses2.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

TEST(Product, Constants)
{
    EXPECT_EQ(ProductKeyName(), u"ZEFO2007NG"_s);
    EXPECT_EQ(ProductDataFileExt(), u".ZEFO2007NG"_s);
    EXPECT_EQ(ProductBackupFileExt(), u".~ZEFO2007NG"_s);
    EXPECT_EQ(ProductOpenFilter(),
              u"Zeznania PIT za 2007 r.|*.ZEFO2007NG|Zeznania PIT za 2006 r.(tylko do przeglądania)|*.ZEFO2006NG"_s);
    // Only the end of the address is compared, so its front may change without touching this test.
    EXPECT_TRUE(ProductInfoactURL().endsWith(u"/pliki/zefo2007ng.infoact"_s));
    EXPECT_TRUE(FormulFieldTextAntiAlias);
}

// Qt appends a display name to every window caption; the program's captions are
// complete as they stand, so it sets none, and the title lives on its own.
TEST(Product, IdentitySetsNoDisplayNameForCaptions)
{
    SetApplicationIdentity();
    EXPECT_EQ(QCoreApplication::applicationName(), u"Zefo 2007"_s);
    // Qt returns the application name when no display name is set, so equality here means none was
    // set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(ProductApplicationTitle(), u"Zefo 2007 - Rozliczenie podatków za 2007 rok."_s);
}

namespace {
// A program file in a private folder; side files are made next to it. Nobody may
// be asked anything while side files are read.
class PortalFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Memory files outlive a test, so a leftover from an earlier one would make the checks
        // below meaningless.
        ASSERT_EQ(GetMemFile(u"portal.hta"_s), nullptr);
    }
    void TearDown() override
    {
        // Releases until the lookup finds nothing, which is what the next SetUp demands.
        while (GetMemFile(u"portal.hta"_s))
            ReleaseMemFile(u"portal.hta"_s);
        EXPECT_TRUE(answerer->asked().empty());
    }
    QString program() const { return dir.filePath(u"zefo.bin"_s); }
    QString side(const char16_t* suffix) const { return dir.filePath(u"zefo"_s + QString::fromUtf16(suffix)); }
    void writeContainer(const QByteArray& payload)
    {
        TF3IFile file(side(u"_portal.f3i"), true);
        file.WriteRecord(payload, true, QString(), true, u"portal"_s);
        // A second record makes the order matter: only the first may become the page.
        file.WriteRecord(QByteArray("second"), false, QString(), true, u"other"_s);
        ASSERT_TRUE(file.SaveToDisk());
    }
    static QByteArray memFile()
    {
        QBuffer* b = GetMemFile(u"portal.hta"_s);
        // A missing memory file and an empty one look alike here, so tests for absence call
        // GetMemFile directly.
        return b ? b->data() : QByteArray();
    }

    QTemporaryDir dir;
    // Must be declared before the scoped answerer, because members are initialised in order and
    // the scope takes this pointer.
    std::shared_ptr<Questions::ScriptedAnswerer> answerer = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scoped{answerer};
};
}

TEST_F(PortalFiles, FirstRecordBecomesPortalPage)
{
    const QByteArray page = "<html><body>Portal</body></html>";
    writeContainer(page);
    LoadPortalFiles(program());
    EXPECT_EQ(memFile(), page);
}

TEST_F(PortalFiles, MissingOrDamagedArchiveLeavesNothing)
{
    LoadPortalFiles(program());
    EXPECT_EQ(GetMemFile(u"portal.hta"_s), nullptr);

    QFile garbage(side(u"_portal.f3i"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a container at all");
    // Closing flushes the bytes to disk before the loader reads them.
    garbage.close();
    LoadPortalFiles(program());
    EXPECT_EQ(GetMemFile(u"portal.hta"_s), nullptr);

    // A container whose first payload was changed after writing: its checksum fails.
    writeContainer(QByteArray(200, 'p'));
    QFile f(side(u"_portal.f3i"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Lands five bytes past the line feed that follows the record's name, so the header stays
    // readable and the payload is hit.
    const qsizetype at = bytes.indexOf('\n', bytes.indexOf("portal ")) + 5;
    // XOR with a non-zero value is certain to change the byte, whatever it was.
    bytes[at] = char(bytes[at] ^ 0x55);
    // Reading left the position at the end; without the seek the bytes would be appended and the
    // first copy would stay intact.
    f.seek(0);
    f.write(bytes);
    f.close();
    LoadPortalFiles(program());
    EXPECT_EQ(GetMemFile(u"portal.hta"_s), nullptr);
}

TEST_F(PortalFiles, IconBecomesApplicationIcon)
{
    // The window icon belongs to the whole application, so it is put back at the end.
    const QIcon before = QGuiApplication::windowIcon();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The format is named because Qt would otherwise choose it from the .ico suffix.
    ASSERT_TRUE(image.save(side(u"_portal.ico"), "PNG"));
    LoadPortalFiles(program());
    EXPECT_FALSE(QGuiApplication::windowIcon().pixmap(16, 16).isNull());
    QGuiApplication::setWindowIcon(before);
}
