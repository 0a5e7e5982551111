/*
 * Runs four writers of text files against a disk that accepts only the first bytes, and checks
 * that each reports failure and leaves the earlier file untouched. Each case supplies a path and a
 * function that saves through its writer and turns an exception or a false result into one bool.
 * The loop writes the old file, sets the size limit, saves, and compares the folder after the
 * limit is lifted.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "../FailingDisk.h"
#include "foundation/TStringList.h"
#include "foundation/UF3I.h"
#include "foundation/UFastMemIniFile.h"
#include "platform/QORError.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray readBytes(const QString& FileName)
{
    QFile f(FileName);
    // The marker text keeps a file that cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(brak pliku)");
}

void writeBytes(const QString& FileName, const QByteArray& Bytes)
{
    QFile f(FileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(Bytes), Bytes.size());
}

// Forty lines of text: more than the disk takes, less than Qt keeps in its buffer.
QStringList someLines()
{
    QStringList lines;
    // A line has 28 or 29 characters, 1150 in all even without line ends, well above the limit of
    // 200 bytes.
    for (int i = 0; i < 40; ++i)
        lines << u"Wiersz %1 tekstu do zapisania"_s.arg(i);
    return lines;
}

// Every writer below the windows: when the new content does not reach the disk whole, the
// old file stays as it was and the caller learns of it.
TEST(FailingWrite, WritersKeepTheOldFileWhenTheDiskRefusesTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray old = "[stare]\r\nwartosc=1\r\n";
    struct Case {
        const char* what;
        QString file;
        std::function<bool(const QString&)> save;   // true: the writer reported success
    };
    const Case cases[] = {
        {"TStringList", dir.filePath(u"lista/lista.txt"_s),
         [](const QString& File) {
             TStringList list;
             list.AddStrings(someLines());
             try {
                 list.SaveToFile(File);
             } catch (const EQORError&) {
                 return false;
             }
             return true;
         }},
        {"TF3IFile", dir.filePath(u"f3i/zestaw.ZEFO2007NG"_s),
         [](const QString& File) {
             TF3IFile f3i(File, true);
             f3i.WriteStrings(someLines(), false, QString(), false);
             try {
                 return f3i.SaveToDisk();
             } catch (const EQORError&) {
                 // Set before the return, where f3i is destroyed with its lines still unsaved.
                 f3i.SetNoWrite(true);
                 return false;
             }
         }},
        {"TFastMemIniFile", dir.filePath(u"fast/fast.ini"_s),
         [](const QString& File) {
             TFastMemIniFile ini(File);
             const QStringList lines = someLines();
             for (int i = 0; i < lines.size(); ++i)
                 ini.WriteString(u"stare"_s, u"k%1"_s.arg(i), lines[i]);
             try {
                 ini.UpdateFile();
             } catch (const EQORError&) {
                 return false;
             }
             return true;
         }},
        {"SettingsStore", dir.filePath(u"ustawienia/user/settings.ini"_s),
         [&dir](const QString&) {
             // The store derives its path from this root, so the file named in the case must be
             // the one it arrives at; the argument is not used.
             SettingsStore::setRootFolder(dir.filePath(u"ustawienia"_s));
             SettingsStore store(SettingsStore::Scope::User);
             const QStringList lines = someLines();
             for (int i = 0; i < lines.size(); ++i)
                 store.writeValue(u"Software\\Zefo"_s, u"k%1"_s.arg(i), lines[i]);
             const bool flushed = store.flush();
             // The root is shared by all stores, and this one points into a folder that is removed
             // with the test.
             SettingsStore::setRootFolder({});
             return flushed;
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.file).absolutePath()));
        writeBytes(c.file, old);
        bool saved = true;
        {
            // The old file is written before the limit starts. The writer is created and destroyed
            // within it, so a write made by a destructor meets it too.
            const ScopedFileSizeLimit limit(200);
            ASSERT_TRUE(limit.active());
            saved = c.save(c.file);
        }
        EXPECT_FALSE(saved) << c.what;
        EXPECT_EQ(readBytes(c.file), old) << c.what;
        // Each case has a folder of its own, so a second entry would be a temporary file left
        // behind; hidden names count as well.
        EXPECT_EQ(QDir(QFileInfo(c.file).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.what;
    }
}

}   // namespace
