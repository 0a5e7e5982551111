// The settings file between two copies of the program, who may read it, and a save that fails.
#include <gtest/gtest.h>

#include "../FailingDisk.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
const QString kKey = u"Software\\QORVA\\Zefo 2007\\Slownik"_s;

int modeOf(const QString& File)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(File).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QByteArray bytesOf(const QString& File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& File, const QByteArray& Bytes)
{
    QDir().mkpath(QFileInfo(File).absolutePath());
    QFile f(File);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Bytes) == Bytes.size();
}

struct SettingsSharing : ::testing::Test {
    QTemporaryDir root;
    void SetUp() override { SettingsStore::setRootFolder(root.path()); }
    void TearDown() override { SettingsStore::setRootFolder({}); }
    QString file() const { return SettingsStore(SettingsStore::Scope::User).filePath(); }
};
}

// It holds what the user typed (surnames, PESEL and NIP numbers): the owner's alone, also
// when an earlier version left it readable by others; a stricter mode stays, and a file
// the user may not write is not written at all.
TEST_F(SettingsSharing, TheFileIsTheOwnersAlone)
{
    const struct {
        int before;
        int after;
        bool saved;
    } cases[] = {{-1, 0600, true}, {0644, 0600, true}, {0664, 0600, true}, {0600, 0600, true}, {0400, 0400, false}};
    for (const auto& [before, after, saved] : cases) {
        SCOPED_TRACE(before);
        QTemporaryDir caseRoot;
        SettingsStore::setRootFolder(caseRoot.path());
        SettingsStore store(SettingsStore::Scope::User);
        if (before >= 0) {
            ASSERT_TRUE(writeBytes(store.filePath(), "[A]\nb=c\n"));
            ASSERT_EQ(::chmod(QFile::encodeName(store.filePath()).constData(), mode_t(before)), 0);
        }
        store.writeValue(kKey, u"Nazwisko"_s, u"KOWALSKI"_s);
        ASSERT_EQ(store.flush(), saved);
        EXPECT_EQ(modeOf(store.filePath()), after);
        if (!saved) {
            EXPECT_EQ(bytesOf(store.filePath()), QByteArray("[A]\nb=c\n"));
            // Writable again, it is saved: no failed save is left to tell at the end.
            ASSERT_EQ(::chmod(QFile::encodeName(store.filePath()).constData(), 0600), 0);
            EXPECT_TRUE(store.flush());
        }
    }
}

// Another copy saved the file after this one read it: what that copy changed and this one
// did not stays; what this one changed or deleted wins.
TEST_F(SettingsSharing, AnotherCopysChangesSurviveThisCopysSave)
{
    ASSERT_TRUE(writeBytes(file(), "[K]\na=1\nb=2\nx=9\n\n[L]\nc=3\n\n"));
    SettingsStore store(SettingsStore::Scope::User);
    store.writeValue(u"K"_s, u"a"_s, u"10"_s);
    store.deleteValue(u"K"_s, u"x"_s);
    store.writeValue(u"K"_s, u"d"_s, u"4"_s);
    // The other copy changed b, added e and the key M, and deleted L.
    ASSERT_TRUE(writeBytes(file(), "[K]\na=1\nb=20\nx=9\ne=5\n\n[M]\nf=6\n\n"));
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(bytesOf(file()), QByteArray("[K]\na=10\nb=20\ne=5\nd=4\n\n[M]\nf=6\n\n"));
    // This copy now sees them too.
    EXPECT_EQ(store.readValue(u"K"_s, u"b"_s), u"20"_s);
    EXPECT_FALSE(store.keyExists(u"L"_s));
}

// A save that fails when the program ends goes to the error output, and the next start
// tells the user in Polish why; the note is then gone.
TEST_F(SettingsSharing, AFailedSaveAtTheEndIsToldAtTheNextStart)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    SettingsStore::setRootFolder(disk.path());
    // The other store's folder still takes a file.
    ASSERT_TRUE(QFile::link(root.path(), disk.filePath(u"local"_s)));
    const QString settings = file();
    {
        SettingsStore store(SettingsStore::Scope::User);
        store.writeValue(kKey, u"Nazwisko"_s, u"KOWALSKI"_s);
        ASSERT_TRUE(store.flush());
        store.writeValue(kKey, u"Nazwisko"_s, u"NOWAK"_s);
        ASSERT_TRUE(disk.makeReadOnly());
        EXPECT_FALSE(store.flush());
    }
    testing::internal::CaptureStderr();
    SettingsStore::reportFailedSaves();
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStderr());
    const QString told = u"Nie udało się zapisać ustawień programu w pliku %1.\nNie można utworzyć pliku. Folder "
                         u"\"%2\" leży na nośniku tylko do odczytu. Poprzednia zawartość pliku została "
                         u"zachowana."_s.arg(settings, QFileInfo(settings).absolutePath());
    EXPECT_EQ(printed, told + u'\n');
    const QString note = QDir(root.path()).filePath(u"settings.unsaved.txt"_s);
    EXPECT_EQ(modeOf(note), 0600);

    const auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    const Questions::ScopedAnswerer scope(answers);
    SettingsStore::reportFailedSavesOfLastRun();
    QCoreApplication::processEvents();
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Przy ostatnim zamknięciu programu nie udało się zapisać jego ustawień.\n\n"_s + told
                  + u"\n\nZmiany ustawień z tamtej pracy z programem, także nowe wpisy słownika podpowiedzi, "
                    u"mogły zostać utracone."_s);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Warning);
    EXPECT_FALSE(QFile::exists(note));
    // Told once: a save that went well since leaves nothing to tell.
    testing::internal::CaptureStderr();
    SettingsStore::reportFailedSaves();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
