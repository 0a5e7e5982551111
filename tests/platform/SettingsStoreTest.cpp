/*
 * Runs SettingsStore against real files under a temporary root folder: the text it writes, its
 * registry-like keys, the content that open stores share, and what becomes of a file it cannot
 * read whole. The damage tests follow one path: put bytes on disk, open a store, see what was
 * read, turn the event loop so that the warning reaches a scripted answerer, then save and compare
 * the files byte for byte. Stores open on the same file share their content in memory, so the
 * bytes have to be in place before a store reads them. The inner blocks let the last store go,
 * which saves it and makes the next store read the disk again.
 */
#include <gtest/gtest.h>

#include "platform/Questions.h"
#include "platform/SettingsStore.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Four levels deep with a space in one name, so the tests can also look at parent keys that no
// test created by name.
const QString kKey = QStringLiteral("Software\\QORVA\\Zefo 2007\\Ustawienia");

// Gives a test a root folder of its own. The helpers go to the disk directly, so a test can
// compare what a store believes with what the file holds.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // folder of its own.
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.path());
    }
    // Runs before the fixture's members are destroyed, so the store is pointed away from the
    // folder before that folder is deleted.
    void TearDown() override { SettingsStore::setRootFolder({}); }

    // Gives what is on disk, without changes a store has not saved yet. A missing file and an
    // empty one both give an empty array.
    static QByteArray fileBytes(SettingsStore::Scope scope)
    {
        QFile f(SettingsStore(scope).filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the whole file, since WriteOnly alone truncates. The file is closed on return, so a
    // store opened next sees all the bytes. A failed ASSERT leaves this helper but not the test
    // that called it.
    static void writeFile(SettingsStore::Scope scope, const QByteArray& bytes)
    {
        const QString path = SettingsStore(scope).filePath();
        // The root starts out empty, and opening a file for writing does not create its folder.
        QDir().mkpath(SettingsStore::folder(scope));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

    // Where an unreadable file of the user's is kept aside first.
    static QString asideFile()
    {
        // This is the first name used, next to the settings file; while it is taken, the next file
        // kept aside gets "-2" in its name.
        const QFileInfo file(SettingsStore(SettingsStore::Scope::User).filePath());
        return file.dir().filePath(QStringLiteral("settings.unreadable.ini"));
    }

    // Made anew for each test, as the fixture is, and deleted with its contents afterwards.
    QTemporaryDir root;
};
}

// Saves names and values that clash with the file's own syntax, then reads them back through a
// second store.
TEST_F(SettingsStoreTest, AwkwardNamesAndValuesSurviveTheFile)
{
    // An equals sign in a name could split the line too early, a leading bracket could pass for a
    // key and a semicolon for a comment. "%41" must come back as typed, not as the letter A that a
    // percent escape would make of it. Line breaks and outer spaces must not be lost. The order
    // counts too: Katalog has to be the first line under the key, and the names are later compared
    // as a list.
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("Katalog"), QStringLiteral("C:\\Dokumenty\\Zeznania\\")},
        {QStringLiteral("Zażółć gęślą"), QStringLiteral("jaźń ŁÓDŹ")},
        {QStringLiteral("a=b"), QStringLiteral("x=y=z")},
        {QStringLiteral("[Nagłówek]"), QStringLiteral("[nie sekcja]")},
        {QStringLiteral(";nie komentarz"), QStringLiteral(";")},
        {QStringLiteral("Procent"), QStringLiteral("PITO_Z%n %41 100%")},
        {QStringLiteral("Wiersze"), QStringLiteral("pierwszy\r\ndrugi\n\ttrzeci")},
        {QStringLiteral("  spacje  "), QStringLiteral("  z obu stron  ")},
        {QStringLiteral("Pusta"), QString()},
        {QString(), QStringLiteral("domyślna")},
    };
    // Brackets and a percent sign inside a key's name must not end its header line early or be
    // taken for an escape.
    const QString odd = kKey + QStringLiteral("\\Foldery [1]\\ścieżka%");
    {
        SettingsStore store(SettingsStore::Scope::User);
        for (const auto& [name, value] : values)
            ASSERT_TRUE(store.writeValue(kKey, name, value));
        store.writeValue(odd, QStringLiteral("x"), QStringLiteral("1"));
        ASSERT_TRUE(store.flush());
    }
    const QByteArray written = fileBytes(SettingsStore::Scope::User);
    // Plain UTF-8 with the backslashes as they are, keys in the order they were made.
    EXPECT_TRUE(written.startsWith(QStringLiteral("[%1]\nKatalog=C:\\Dokumenty\\Zeznania\\\n").arg(kKey).toUtf8()))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Zażółć gęślą=jaźń ŁÓDŹ\n").toUtf8()));

    // The first store is gone by now, so this one has to load its content from the file.
    SettingsStore again(SettingsStore::Scope::User);
    QStringList names;
    for (const auto& [name, value] : values) {
        // An empty value and a missing one read alike, so the flag tells them apart. It starts
        // false in each round, so an earlier hit cannot hide a miss.
        bool found = false;
        EXPECT_EQ(again.readValue(kKey, name, &found), value) << name.toStdString();
        EXPECT_TRUE(found) << name.toStdString();
        names << name;
    }
    // The names come in the order they were written; the value of the key below this one is not
    // among them.
    EXPECT_EQ(again.valueNames(kKey), names);
    EXPECT_EQ(again.readValue(odd, QStringLiteral("x")), QStringLiteral("1"));

    // Writing the same content again gives the same bytes.
    again.writeValue(kKey, QStringLiteral("Pusta"), QStringLiteral("chwilowo"));
    // Back to the empty value after a passing change. The bytes can match only if the name also
    // kept its place among the others.
    again.writeValue(kKey, QStringLiteral("Pusta"), QString());
    ASSERT_TRUE(again.flush());
    EXPECT_EQ(fileBytes(SettingsStore::Scope::User), written);
}

// Builds a small tree through differently spelled paths, takes it apart again, and checks that
// what is left outlives a save.
TEST_F(SettingsStoreTest, KeysBehaveLikeRegistryKeys)
{
    SettingsStore store(SettingsStore::Scope::Local);
    // The backslash at the end adds no nameless key below Folders.
    store.writeValue(kKey + QStringLiteral("\\Folders\\"), QStringLiteral("Dane"), QStringLiteral("1"));
    store.writeValue(kKey + QStringLiteral("\\PrintProfiles\\7"), QStringLiteral("Nazwa"), QStringLiteral("A4"));
    store.writeValue(kKey + QStringLiteral("\\PrintProfiles\\7\\Strony"), QStringLiteral("1"), QStringLiteral("2"));
    // PrintProfiles already exists as the parent of key 7, so this lowercase spelling adds a value
    // to it and makes no second key.
    store.writeValue(kKey + QStringLiteral("\\printprofiles"), QStringLiteral("Select"), QStringLiteral("7"));
    // A key with neither values nor subkeys, to see that it is listed and saved all the same.
    store.createKey(kKey + QStringLiteral("\\Puste"));

    // Case and stray backslashes do not matter; the first spelling is kept.
    bool found = false;
    EXPECT_EQ(store.readValue(QStringLiteral("software\\qorva\\ZEFO 2007\\ustawienia\\folders"), QStringLiteral("DANE"),
                              &found),
              QStringLiteral("1"));
    EXPECT_TRUE(found);
    // The flag is still true from the read before, so this also shows that a miss clears it.
    store.readValue(kKey, QStringLiteral("Brak"), &found);
    EXPECT_FALSE(found);
    // Direct children alone: 7 and Strony lie deeper and are not listed.
    EXPECT_EQ(store.subkeys(kKey), (QStringList{QStringLiteral("Folders"), QStringLiteral("PrintProfiles"),
                                                QStringLiteral("Puste")}));
    // An empty path stands for the root above all keys.
    EXPECT_EQ(store.subkeys({}), QStringList{QStringLiteral("Software")});
    EXPECT_TRUE(store.keyExists(QStringLiteral("Software\\QORVA")));
    EXPECT_TRUE(store.keyExists(kKey + QStringLiteral("\\Puste\\")));
    // Keys match by whole names; "Pust" is merely the beginning of one.
    EXPECT_FALSE(store.keyExists(kKey + QStringLiteral("\\Pust")));

    EXPECT_TRUE(store.deleteValue(kKey + QStringLiteral("\\PrintProfiles"), QStringLiteral("select")));
    // The second call finds nothing to delete and says so. The first one matched "Select" despite
    // the case.
    EXPECT_FALSE(store.deleteValue(kKey + QStringLiteral("\\PrintProfiles"), QStringLiteral("select")));
    EXPECT_TRUE(store.valueNames(kKey + QStringLiteral("\\PrintProfiles")).isEmpty());

    // Deleting a key takes every key below it; its parent stays.
    EXPECT_TRUE(store.deleteKey(kKey + QStringLiteral("\\PrintProfiles\\7")));
    EXPECT_FALSE(store.keyExists(kKey + QStringLiteral("\\PrintProfiles\\7\\Strony")));
    EXPECT_TRUE(store.keyExists(kKey + QStringLiteral("\\PrintProfiles")));
    // The key went with the call above, so deleting it again reports false.
    EXPECT_FALSE(store.deleteKey(kKey + QStringLiteral("\\PrintProfiles\\7")));
    EXPECT_TRUE(store.deleteKey(kKey + QStringLiteral("\\Folders")));
    EXPECT_TRUE(store.keyExists(kKey));
    // Without its backslashes this path names no key, and a value needs a key to live in.
    EXPECT_FALSE(store.writeValue(QStringLiteral("\\\\"), QStringLiteral("x"), QStringLiteral("y")));

    ASSERT_TRUE(store.flush());
    SettingsStore::setRootFolder({});   // the open content is shared, not re-read
    SettingsStore::setRootFolder(root.path());
    // Neither key holds a value any more, so the file has to record empty keys as well. The store
    // above is still open; moving the root away and back is what makes this one read the disk.
    EXPECT_EQ(SettingsStore(SettingsStore::Scope::Local).subkeys(kKey),
              (QStringList{QStringLiteral("PrintProfiles"), QStringLiteral("Puste")}));
}

// Two stores on one file act as one: a write through either is seen by the other at once, and the
// last to go saves it.
TEST_F(SettingsStoreTest, StoresOnOneFileShareContentAndTheLastOneSaves)
{
    {
        SettingsStore a(SettingsStore::Scope::User);
        SettingsStore b(SettingsStore::Scope::User);
        a.writeValue(kKey, QStringLiteral("Okno"), QStringLiteral("10,20"));
        // b was opened before the write and nothing has been saved, so the value can have come
        // from shared memory alone.
        EXPECT_EQ(b.readValue(kKey, QStringLiteral("Okno")), QStringLiteral("10,20"));
        EXPECT_FALSE(SettingsStore(SettingsStore::Scope::Local).keyExists(kKey));
    }
    // Neither flushed; letting the last one go wrote the file.
    EXPECT_TRUE(fileBytes(SettingsStore::Scope::User).contains("Okno=10,20"));
    EXPECT_NE(SettingsStore(SettingsStore::Scope::User).filePath(), SettingsStore(SettingsStore::Scope::Local).filePath());
}

// Covers the harmless case of no file at all, then a file with stray lines, then one with just
// comments and empty lines added.
TEST_F(SettingsStoreTest, MissingFileReadsAsEmptyAndStrayLinesAreSkipped)
{
    // This store is gone at the end of the statement, so the file written below is read afresh.
    EXPECT_TRUE(SettingsStore(SettingsStore::Scope::User).subkeys({}).isEmpty());

    // Readable lines survive stray ones; the file, not read whole, is kept aside.
    const QByteArray stray =
        "\xEF\xBB\xBFwolny=0\r\n[A\\B]\r\nbez znaku\r\n; uwaga\r\nx=1\r\n[]\r\ny=2\r\n[\r\n[A\\B]\r\nz=%zz%4\r\n";
    // wolny=0 stands under no key, "bez znaku" has no equals sign, y=2 follows a header without a
    // name, and "[" is never closed: all are dropped. x=1 is kept, and the second [A\B] reopens
    // the same key, so z joins x there. The line ends are CR LF, and the CR must not end up in a
    // value.
    writeFile(SettingsStore::Scope::User, stray);
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    // While this lives, questions are recorded by the scripted answerer, so the test can read
    // their text and needs nobody to answer.
    const Questions::ScopedAnswerer scope(answers);
    SettingsStore store(SettingsStore::Scope::User);
    EXPECT_EQ(store.subkeys({}), QStringList{QStringLiteral("A")});
    EXPECT_EQ(store.valueNames(QStringLiteral("A\\B")), (QStringList{QStringLiteral("x"), QStringLiteral("z")}));
    // "zz" is not a pair of hex digits and "%4" is cut short, so neither is an escape and both
    // stay as they stand.
    EXPECT_EQ(store.readValue(QStringLiteral("A\\B"), QStringLiteral("z")), QStringLiteral("%zz%4"));
    QFile kept(asideFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), stray);
    // The warning is delivered from the event loop, so it has to turn before the questions are
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.contains(QStringLiteral("Wczytano z niego to, co było czytelne")));

    // What the program writes, with comments and empty lines, reads whole: nothing is kept
    // aside or told.
    EXPECT_TRUE(store.flush());
    // No value was changed through the store, yet the flush above must have put a readable file in
    // place of the one kept aside; its bytes now serve the other scope, which has read no file so
    // far.
    writeFile(SettingsStore::Scope::Local, "; uwaga\n\n" + fileBytes(SettingsStore::Scope::User) + "\r\n");
    EXPECT_EQ(SettingsStore(SettingsStore::Scope::Local).readValue(QStringLiteral("A\\B"), QStringLiteral("x")),
              QStringLiteral("1"));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers->asked().size(), 1u);
    // Hidden files are listed too, so a copy kept aside or a temporary file left behind would show
    // up.
    EXPECT_EQ(QDir(SettingsStore::folder(SettingsStore::Scope::Local)).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("settings.ini")});
}

// Whatever shape a file takes that is not read whole (one long line of garbage, binary
// bytes, values under no key), it is kept aside as it was and the user is told what was read
// of it, "nothing" where nothing was; the next save writes a new file.
TEST_F(SettingsStoreTest, AnyFileNotReadWholeIsKeptAsideAndToldWhatWasRead)
{
    // 900 KB stays below the 1 MB past which a file is not read at all, so this one really goes
    // through the reader.
    QByteArray garbage(900 * 1024, 'x');
    // Every seventh byte runs through the 90 characters from '!' to 'z': '!' at 0, '(' at 7, and
    // so on. Brackets, semicolons and equals signs turn up inside the line, but no line break
    // does, and the line starts with '!'.
    for (qsizetype i = 0; i < garbage.size(); i += 7)
        garbage[i] = char('!' + i % 90);
    QByteArray binary;
    // 37 is odd, so each run of 128 bytes holds every value from 0 to 127 once, NUL and line
    // breaks included. No byte is above 127, so it is all valid UTF-8 and has to be turned down
    // for its content.
    for (int i = 0; i < 4096; ++i)
        binary += char(i * 37 % 128);
    const struct {
        const char* what;
        QByteArray bytes;
        // Says whether key A exists after loading, and so which of the two sentences the warning
        // must hold and which it must not.
        bool somethingRead;
    } cases[] = {
        {"one long line", garbage, false},
        {"binary", binary, false},
        {"values under no key", "x=1\ny=2\n", false},
        {"a stray line among keys", "[A]\nx=1\nto nie jest ustawienie\n", true},
    };
    // One answerer serves all the cases and its list keeps growing, so each round compares with
    // the count it started from.
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    const Questions::ScopedAnswerer scope(answers);
    const QString file = SettingsStore(SettingsStore::Scope::User).filePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With the last round's copy still there, the next one would be kept under a numbered name
        // and the checks would read the old bytes.
        QFile::remove(asideFile());
        writeFile(SettingsStore::Scope::User, c.bytes);
        const size_t before = answers->asked().size();
        {
            SettingsStore store(SettingsStore::Scope::User);
            EXPECT_EQ(store.keyExists(QStringLiteral("A")), c.somethingRead);
            QCoreApplication::processEvents();
            ASSERT_EQ(answers->asked().size(), before + 1);
            const QString told = answers->asked().back().question.text;
            EXPECT_TRUE(told.contains(QDir::toNativeSeparators(asideFile()))) << told.toStdString();
            EXPECT_EQ(told.contains(QStringLiteral("Nie wczytano z niego nic")), !c.somethingRead) << told.toStdString();
            EXPECT_EQ(told.contains(QStringLiteral("Wczytano z niego to, co było czytelne")), c.somethingRead)
                << told.toStdString();
            // None of the cases has a key B, so finding it in the file proves that a new one was
            // written.
            store.writeValue(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("2"));
            EXPECT_TRUE(store.flush());
        }
        QFile kept(asideFile());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE so that a failure does not print 900 KB.
        EXPECT_TRUE(kept.readAll() == c.bytes);
        EXPECT_TRUE(fileBytes(SettingsStore::Scope::User).contains("[B]\ny=2\n"));
    }
}

// A link in the file's place is never renamed: renamed, it would go on naming the file the
// program writes next. What the file it names holds is copied aside and the link stays; a
// link through which nothing can be read (a loop) stays as it is, is never written, and the
// user is told nothing was read.
TEST_F(SettingsStoreTest, ALinkInTheFilesPlaceIsNeverRenamed)
{
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    const Questions::ScopedAnswerer scope(answers);
    const QString file = SettingsStore(SettingsStore::Scope::User).filePath();
    const QString folder = SettingsStore::folder(SettingsStore::Scope::User);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Gives an absolute path even for a link made with a relative name, and an empty string for
    // what is no longer a link.
    const auto linkTarget = [](const QString& Name) {
        return QFileInfo(Name).isSymLink() ? QFile::symLinkTarget(Name) : QString();
    };

    // A loop, of one link and of two (each told once a run: each in a scope of its own).
    const std::pair<SettingsStore::Scope, QString> loops[] = {
        {SettingsStore::Scope::User, QStringLiteral("settings.ini")},
        {SettingsStore::Scope::Local, QStringLiteral("petla.ini")},
    };
    // via is the name that settings.ini links to. In the user's scope settings.ini names itself;
    // in the local one it names petla.ini, which names settings.ini again. The names are relative,
    // so they resolve inside the link's own folder.
    for (const auto& [loopScope, via] : loops) {
        SCOPED_TRACE(via.toStdString());
        const QString loopFolder = SettingsStore::folder(loopScope);
        const QString loopFile = SettingsStore(loopScope).filePath();
        ASSERT_TRUE(QDir().mkpath(loopFolder));
        ASSERT_TRUE(QFile::link(via, loopFile));
        if (via != QStringLiteral("settings.ini")) {
            ASSERT_TRUE(QFile::link(QStringLiteral("settings.ini"), QDir(loopFolder).filePath(via)));
        }
        const size_t before = answers->asked().size();
        {
            SettingsStore store(loopScope);
            store.writeValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
            EXPECT_FALSE(store.flush());
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(answers->asked().size(), before + 1);
        const QString told = answers->asked().back().question.text;
        EXPECT_TRUE(told.contains(QStringLiteral("Nie wczytano z niego nic"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("Wczytano z niego to"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("prowadzi w koło"))) << told.toStdString();
        EXPECT_EQ(linkTarget(loopFile), QDir(loopFolder).filePath(via));
        // QDir leaves out links that lead nowhere unless System is given. The exact list shows
        // that the loop is still there and that neither a copy nor a temporary file was added.
        EXPECT_EQ(QDir(loopFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  via == QStringLiteral("settings.ini") ? QStringList{via} : (QStringList{via, QStringLiteral("settings.ini")}));
    }

    // A link to a file of garbage: the garbage is kept aside, and the settings go on through the link.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("ustawienia.ini"));
    const QByteArray garbage(900 * 1024, '#');
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    // Takes away the link to itself left by the first round, so that the name is free for the new
    // link.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(target, file));
    const size_t before = answers->asked().size();
    {
        SettingsStore store(SettingsStore::Scope::User);
        store.writeValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
        EXPECT_TRUE(store.flush());
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(answers->asked().size(), before + 1);
    const QString told = answers->asked().back().question.text;
    EXPECT_TRUE(told.contains(QStringLiteral("Nie wczytano z niego nic"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(asideFile()))) << told.toStdString();
    EXPECT_EQ(linkTarget(file), target);
    // Had the link itself been moved here, this name would lead to the target, which by now holds
    // the new settings and not the garbage.
    EXPECT_FALSE(QFileInfo(asideFile()).isSymLink());
    QFile kept(asideFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == garbage);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The new content is in the file the link names, so the save went through the link and did not
    // replace it.
    EXPECT_EQ(written.readAll(), "[A]\nx=1\n\n");
}

// One byte that is not UTF-8 (a path typed in another code page) costs that line alone,
// and the file itself is kept aside, never written over.
TEST_F(SettingsStoreTest, FileNotReadWholeGivesWhatCanBeReadAndIsKeptAside)
{
    // The literal is split after \xB3 because the "e" that follows is a hex digit and would be
    // read as part of the escape. \xB3 cannot start a UTF-8 character, and \xC5 starts one that
    // the line break cuts short. So entries 2 and 4 are lost while 1 and 3 stay, and zgubiona has
    // no readable key to belong to.
    const QByteArray damaged = "[Soft\\History]\n1=/dom/pierwsze.ZEFO2007NG\n2=/dom/z\xB3" "e.ZEFO2007NG\n"
                               "3=/dom/trzecie.ZEFO2007NG\n4=urwane \xC5\n"
                               "[Soft\\Z\xB3y klucz]\nzgubiona=1\n"
                               "[Soft\\Params]\nAutoSave=1\n";
    writeFile(SettingsStore::Scope::User, damaged);
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    const Questions::ScopedAnswerer scope(answers);
    const QString file = SettingsStore(SettingsStore::Scope::User).filePath();
    const QString aside = asideFile();
    {
        SettingsStore store(SettingsStore::Scope::User);
        EXPECT_EQ(store.valueNames(QStringLiteral("Soft\\History")), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
        EXPECT_EQ(store.readValue(QStringLiteral("Soft\\History"), QStringLiteral("3")),
                  QStringLiteral("/dom/trzecie.ZEFO2007NG"));
        EXPECT_EQ(store.readValue(QStringLiteral("Soft\\Params"), QStringLiteral("AutoSave")), QStringLiteral("1"));
        // The values of a key whose line is unreadable do not land in the key before it.
        EXPECT_EQ(store.subkeys(QStringLiteral("Soft")), (QStringList{QStringLiteral("History"), QStringLiteral("Params")}));

        // Told when the event loop runs.
        EXPECT_TRUE(answers->asked().empty());
        QCoreApplication::processEvents();
        // Neither work on the other scope nor another turn of the event loop may tell the same
        // damage twice.
        SettingsStore(SettingsStore::Scope::Local).flush();
        QCoreApplication::processEvents();
        ASSERT_EQ(answers->asked().size(), 1u);
        EXPECT_EQ(answers->asked()[0].question.caption, QStringLiteral("Uwaga !"));
        EXPECT_TRUE(answers->asked()[0].question.text.contains(QDir::toNativeSeparators(aside)));
        store.writeValue(QStringLiteral("Soft\\History"), QStringLiteral("1"), QStringLiteral("/dom/nowe.ZEFO2007NG"));
        EXPECT_TRUE(store.flush());
    }
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    const QByteArray rewritten = fileBytes(SettingsStore::Scope::User);
    EXPECT_TRUE(rewritten.contains("3=/dom/trzecie.ZEFO2007NG")) << rewritten.toStdString();
    EXPECT_TRUE(rewritten.contains("1=/dom/nowe.ZEFO2007NG"));

    // A second damaged file does not take the place of the first one kept.
    writeFile(SettingsStore::Scope::User, "[A]\n\xFF\n");
    {
        // Nothing is written through this store: reading a damaged file is enough to have it kept
        // aside.
        const SettingsStore again(SettingsStore::Scope::User);
        EXPECT_TRUE(again.keyExists(QStringLiteral("A")));
    }
    EXPECT_TRUE(QFile::exists(QFileInfo(file).dir().filePath(QStringLiteral("settings.unreadable-2.ini"))));
    QFile first(aside);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), damaged);
    QCoreApplication::processEvents();
    // The second damaged file is news of its own, so it is told as well.
    EXPECT_EQ(answers->asked().size(), 2u);
}

// A file far larger than the program writes is not read at all, only kept aside.
TEST_F(SettingsStoreTest, FilePastTheSaneSizeIsNotReadButKeptAside)
{
    // y alone is 1048577 bytes, one more than 1 << 20. The readable lines stand in front of it, so
    // a reader that merely stopped at the limit would still find key A.
    const QByteArray large = "[A]\nx=1\ny=" + QByteArray((1 << 20) + 1, 'a') + "\n";
    writeFile(SettingsStore::Scope::User, large);
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    const Questions::ScopedAnswerer scope(answers);
    const QString file = SettingsStore(SettingsStore::Scope::User).filePath();
    const QString aside = asideFile();
    {
        SettingsStore store(SettingsStore::Scope::User);
        EXPECT_FALSE(store.keyExists(QStringLiteral("A")));
        QCoreApplication::processEvents();
        ASSERT_EQ(answers->asked().size(), 1u);
        EXPECT_EQ(answers->asked()[0].question.text,
                  QStringLiteral("Plik ustawień programu %1 ma ponad 1 MB, znacznie więcej niż ustawienia programu, "
                                 "i nie został wczytany. Odłożono go bez zmian jako %2.")
                      .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(aside)));
        store.writeValue(QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("2"));
        EXPECT_TRUE(store.flush());
    }
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), large);
    // The whole file is compared: nothing of the large file's key A has come along.
    EXPECT_EQ(fileBytes(SettingsStore::Scope::User), "[B]\nx=2\n\n");
}

// Nor is such a file ever written: the save fails, and the file on disk stays as it was.
TEST_F(SettingsStoreTest, SettingsPastTheSaneSizeAreNeverWritten)
{
    writeFile(SettingsStore::Scope::User, "[A]\nx=1\n\n");
    {
        SettingsStore store(SettingsStore::Scope::User);
        // The value alone takes 1048576 bytes, exactly 1 << 20; the key line, x=1 and "y=" push
        // the file past that.
        store.writeValue(QStringLiteral("A"), QStringLiteral("y"), QString(1 << 20, u'a'));
        EXPECT_FALSE(store.flush());
        // The refused save leaves the store usable: once y is short again, the same store saves,
        // with x still in it.
        store.writeValue(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2"));
        EXPECT_TRUE(store.flush());
    }
    EXPECT_EQ(fileBytes(SettingsStore::Scope::User), "[A]\nx=1\ny=2\n\n");
}

// The file can be read but not moved out of the way, so saving over it would destroy the sole copy
// of the lines that were not understood.
TEST_F(SettingsStoreTest, FileNotReadWholeThatCannotBeKeptAsideIsNeverWritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    const QByteArray damaged = "[A]\nx=1\n\xFF\n";
    writeFile(SettingsStore::Scope::User, damaged);
    const QString folder = SettingsStore::folder(SettingsStore::Scope::User);
    // Without write permission on the folder no name in it can be added, renamed or removed, while
    // the file itself stays readable.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        SettingsStore store(SettingsStore::Scope::User);
        EXPECT_EQ(store.readValue(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
        store.writeValue(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2"));
        EXPECT_FALSE(store.flush());
    }
    // The store has gone by now, so its last attempt to save met the locked folder too. The
    // permission is given back so that the temporary folder can be deleted.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(fileBytes(SettingsStore::Scope::User), damaged);
    // Turns the event loop here so that a warning still waiting in it does not turn up in a later
    // test.
    QCoreApplication::processEvents();
}

// A FIFO or a folder in the file's place is neither waited on, put aside nor written: the
// user is told what stands there, as a save would tell it.
TEST_F(SettingsStoreTest, NameThatIsNoRegularFileIsNeitherReadNorWritten)
{
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    const Questions::ScopedAnswerer scope(answers);
    const struct {
        SettingsStore::Scope scope;
        bool fifo;
        // The words the message uses for what stands there; they fill in %2 of the expected text.
        QString kind;
    } cases[] = {
        {SettingsStore::Scope::User, true, QStringLiteral("potok (FIFO)")},
        {SettingsStore::Scope::Local, false, QStringLiteral("folder")},
    };
    for (const auto& c : cases) {
        const QString file = SettingsStore(c.scope).filePath();
        ASSERT_TRUE(QDir().mkpath(SettingsStore::folder(c.scope)));
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(c.fifo ? ::mkfifo(name.constData(), 0600) : ::mkdir(name.constData(), 0700), 0);
        const size_t askedBefore = answers->asked().size();
        // Opening a FIFO for reading can block until a writer comes. On a thread of its own such a
        // wait fails the test and does not hang it.
        auto opened = std::async(std::launch::async, [&] {
            SettingsStore store(c.scope);
            store.writeValue(kKey, QStringLiteral("Okno"), QStringLiteral("10,20"));
            return std::make_pair(store.keyExists(kKey), store.flush());
        });
        bool waited = false;
        // Ten seconds for the first wait, then one second per retry. The non-blocking open fails
        // at once if no reader is waiting, and close(-1) then does nothing. If one is waiting, it
        // lets that reader go on to the end of input. Without it the loop would not end, and
        // neither would the future's destructor.
        while (opened.wait_for(std::chrono::seconds(waited ? 1 : 10)) != std::future_status::ready) {
            // A writer that comes and goes lets a waiting reader go on.
            waited = true;
            ::close(::open(name.constData(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_FALSE(waited) << "waited on " << name.constData();
        const auto [kept, flushed] = opened.get();
        // The value written stays readable in memory although the file could not be saved.
        EXPECT_TRUE(kept);
        EXPECT_FALSE(flushed);
        QCoreApplication::processEvents();
        ASSERT_EQ(answers->asked().size(), askedBefore + 1);
        EXPECT_EQ(answers->asked()[askedBefore].question.text,
                  QStringLiteral("Ustawienia programu nie zostały wczytane z pliku %1 i nie zostaną w nim zapisane. "
                                 "Pod nazwą \"%1\" jest %2, a nie zwykły plik: program go nie zastępuje.")
                      .arg(file, c.kind));
        struct stat st = {};
        // lstat looks at the name itself, so a link put in its place would not pass for the FIFO
        // or folder.
        ASSERT_EQ(::lstat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, mode_t(c.fifo ? S_IFIFO : S_IFDIR));
        // System is what makes QDir list a FIFO. A single name means nothing was put aside and no
        // temporary file was left.
        EXPECT_EQ(QDir(SettingsStore::folder(c.scope)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                 QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("settings.ini")});
    }
}

// The settings' folder holds what the user typed: made the owner's alone.
TEST_F(SettingsStoreTest, NewFolderIsTheOwnersAlone)
{
    // Under this umask a folder made with the usual 0777 would come out as 0755, so 0700 below has
    // to be the store's own doing.
    const mode_t umaskWas = ::umask(022);
    SettingsStore store(SettingsStore::Scope::User);
    store.writeValue(kKey, QStringLiteral("Okno"), QStringLiteral("10,20"));
    const bool flushed = store.flush();
    ::umask(umaskWas);
    // Checked after the umask is back: it belongs to the whole process, and a failed ASSERT
    // returns at once, which would leave the changed one to later tests.
    ASSERT_TRUE(flushed);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(SettingsStore::folder(SettingsStore::Scope::User)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
