/*
 * Tests ini files whose content is shared through the cache returned by PlikiIni. A TQORIniFile
 * takes a reference to the cached content of its path; when the last one goes, a changed content
 * is written and kept as closed for a later opening. Most tests therefore use a block to end the
 * life of a user and then look at the bytes on disk. The cache, the waits and the clock are common
 * to the whole process, so the fixture restores them after each test. Questions to the user are
 * answered by a script, and file locks come from a child process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/QORIni.h"
#include "foundation/UFolders.h"
#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/TempDir.h"
#include "../FailingDisk.h"

using namespace std::chrono_literals;
using Questions::Button;

namespace {

// A missing file and an empty one look the same here; tests that need the difference ask
// QFileInfo::exists.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The time can be set only on an open file, and ReadWrite opens it without cutting its content.
void setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

std::unique_ptr<TStringList> lines(std::initializer_list<const char*> items)
{
    auto list = std::make_unique<TStringList>();
    for (const char* s : items)
        list->Add(QString::fromUtf8(s));
    return list;
}

// Another process holding an fcntl lock on a file until release() (locks of our own
// process never conflict with each other).
class LockHolder {
public:
    // Forks a child that opens the file, takes the lock and reports with one byte. The constructor
    // returns only after that byte or the end of the pipe, so locked() is settled before the test
    // goes on.
    LockHolder(const QString& path, short type)
    {
        const QByteArray name = QFile::encodeName(path);
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        m_pid = ::fork();
        // Each side closes the pipe ends it does not use. If the child kept its copy of the
        // writing end, its read below would never see the end of the pipe.
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            // fcntl grants a write lock only on a descriptor open for writing, and a read lock
            // only on one open for reading.
            const int fd = ::open(name.constData(), type == F_WRLCK ? O_RDWR : O_RDONLY);
            // The zeroed start and length, counted from SEEK_SET, make the lock cover the whole
            // file.
            struct flock fl = {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            // F_SETLK does not wait: if the lock is taken already, the child reports E at once.
            const char state = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0 ? 'L' : 'E';
            [[maybe_unused]] auto w = ::write(fromChild[1], &state, 1);
            char c;
            // Nothing is ever sent; the read ends when the parent closes its end. The lock
            // therefore also goes away if the test process dies.
            [[maybe_unused]] auto r = ::read(toChild[0], &c, 1);
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_release = toChild[1];
        char state = 0;
        // A child that ended without reporting gives a read of 0 bytes, which counts as not
        // locked.
        if (::read(fromChild[0], &state, 1) != 1)
            state = 0;
        ::close(fromChild[0]);
        m_locked = state == 'L';
    }
    ~LockHolder() { release(); }
    bool locked() const { return m_locked; }
    // Closing the pipe lets the child exit, and waiting for it ensures that the lock is gone on
    // return. The reset of m_release makes a second call, such as the one from the destructor, do
    // nothing.
    void release()
    {
        if (m_release < 0)
            return;
        ::close(m_release);
        m_release = -1;
        ::waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

// Answers through a callback, for a question whose answer has to change the world first.
class CallbackAnswerer : public Questions::Answerer {
public:
    explicit CallbackAnswerer(std::function<Button(const Questions::Question&)> f) : m_f(std::move(f)) {}
    Button answer(const Questions::Question& q) override { return m_f(q); }

private:
    std::function<Button(const Questions::Question&)> m_f;
};

// Gives each test its own folder, scripted answers and short waits.
class QORIniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedWaits = QORIniWaits();
        // Waits in milliseconds let the tests with a locked file finish quickly.
        SetQORIniWaits({100ms, 100ms, 5ms});
    }
    void TearDown() override
    {
        // Has to come first: contents still cached may be written now, while the folder, the
        // answerer and the short waits are in place.
        CloseAllIniFiles(true);
        SetQORIniWaits(m_savedWaits);
        Clock::setFixed(QDateTime());
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The file is read and closed at the returned time; then another program rewrites it.
    QDateTime closeThenRewrite(const QString& file, const QByteArray& before, const QByteArray& after)
    {
        writeBytes(file, before);
        const QDateTime t0 = QDateTime::currentDateTime();
        setModified(file, t0.addSecs(-100));
        // Fixed before the file is opened and closed, so the cache counts the age of the content
        // from t0.
        Clock::setFixed(t0);
        { TQORIniFile ini(file); }
        EXPECT_TRUE(PlikiIni().IsClosed(file));
        writeBytes(file, after);
        // The dates are 100 and 50 seconds before t0, so the rewrite shows as a different date
        // however fast the test runs.
        setModified(file, t0.addSecs(-50));
        return t0;
    }

    std::shared_ptr<Questions::ScriptedAnswerer> m_answers = std::make_shared<Questions::ScriptedAnswerer>();
    // Built from m_answers, so it must be declared after it.
    Questions::ScopedAnswerer m_scope{m_answers};
    QTemporaryDir m_dir;
    TQORIniWaits m_savedWaits;
};

TEST_F(QORIniTest, OneContentPerFileWrittenWhenTheLastUserGoes)
{
    const QString file = path(QStringLiteral("x.ini"));
    auto first = std::make_unique<TQORIniFile>(file);
    // The /./ makes another spelling of the same path, and the cache has to see through it.
    TQORIniFile second(m_dir.path() + QStringLiteral("/./x.ini"));
    first->WriteString(QStringLiteral("Dane"), QStringLiteral("Imie"), QStringLiteral("Łucja"));
    // The value comes from the shared content, as nothing is on the disk yet; the names also
    // differ in case.
    EXPECT_EQ(second.ReadString(QStringLiteral("DANE"), QStringLiteral("imie"), QString()), QStringLiteral("Łucja"));
    EXPECT_EQ(&first->File(), &second.File());

    first.reset();
    EXPECT_FALSE(QFileInfo::exists(file)) << "written before its last user let it go";
    // The reference left is the one second holds.
    EXPECT_EQ(PlikiIni().Find(file)->RefCount(), 1);
}

TEST_F(QORIniTest, WrittenBackWhenTheLastUserGoes)
{
    const QString file = path(QStringLiteral("x.ini"));
    {
        TQORIniFile a(file);
        TQORIniFile b(file);
        a.WriteString(QStringLiteral("Dane"), QStringLiteral("Imie"), QStringLiteral("Łucja"));
    }
    EXPECT_EQ(readBytes(file), Codec1250::fromUnicode(u"[Dane]\r\nImie=Łucja\r\n\r\n"));
    // The content stays in the cache without users, ready for the next opening.
    EXPECT_TRUE(PlikiIni().IsClosed(file));
}

TEST_F(QORIniTest, NamesDifferingInCaseAreDifferentFiles)
{
    TQORIniFile lower(path(QStringLiteral("a.ini")));
    TQORIniFile upper(path(QStringLiteral("A.INI")));
    lower.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("1"));
    // Unlike section and key names, file names keep their case, so the value written through lower
    // is not seen here.
    EXPECT_EQ(upper.ReadString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("none")), QStringLiteral("none"));
}

TEST_F(QORIniTest, WriteBackSortsSectionsAndDropsEmptyLines)
{
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray written;
    };
    // Each case writes this section, since an unchanged content would not be written at all. Z
    // sorts after the sections of every case, so the text can simply be appended to the expected
    // one.
    const QByteArray added = "[Z]\r\nq=1\r\n\r\n";
    // The second text is the file as read, the third as written back. Lines before the first
    // header form a section without a name, which goes first with an empty line for its header.
    // For a repeated key, K=3 takes the place of k=1 and so stands before m=2.
    const Case cases[] = {
        {"sections by upper-cased name", "[b]\r\nk=1\r\n[A]\r\nK=2\r\n\r\n", "[A]\r\nK=2\r\n\r\n[b]\r\nk=1\r\n\r\n"},
        {"lines before the first header", "top=1\n[s]\nv=2\n", "\r\ntop=1\r\n\r\n[s]\r\nv=2\r\n\r\n"},
        {"a line of blanks stays", "[s]\r\n   \r\n\r\nv=1\r\n", "[s]\r\n   \r\nv=1\r\n\r\n"},
        {"repeated key: first place, last text", "[s]\r\nk=1\r\nm=2\r\nK=3\r\n", "[s]\r\nK=3\r\nm=2\r\n\r\n"},
        {"repeated section joins the first", "[s]\r\na=1\r\n[t]\r\nb=2\r\n[S]\r\nc=3\r\n",
         "[s]\r\na=1\r\nc=3\r\n\r\n[t]\r\nb=2\r\n\r\n"},
        {"CR line ends, text ends at NUL", QByteArrayLiteral("[s]\rv=1\rw=2\0[x]\r\n"), "[s]\r\nv=1\r\nw=2\r\n\r\n"},
        {"indented header kept as read", "  [Dane]\r\nk=1\r\n", "  [Dane]\r\nk=1\r\n\r\n"},
        {"Windows-1250 text", "[Sekcja]\r\nNazwa=\xa3\xf3\x9f\r\n", "[Sekcja]\r\nNazwa=\xa3\xf3\x9f\r\n\r\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name each time, because the closed content of the previous case is still cached.
        const QString file = path(QStringLiteral("w%1.ini").arg(++n));
        writeBytes(file, c.file);
        {
            TQORIniFile ini(file);
            ini.WriteString(QStringLiteral("Z"), QStringLiteral("q"), QStringLiteral("1"));
        }
        EXPECT_EQ(readBytes(file), c.written + added);
    }
}

TEST_F(QORIniTest, WhatALoadedFileReads)
{
    const QString file = path(QStringLiteral("r.ini"));
    writeBytes(file, "top=0\r\n  [Dane]\r\nk=1\r\n[S]\r\nk = v \r\n=bez nazwy\r\nsama\r\n[\xa3\xf3\x64\x9f]\r\nx=2\r\n");
    TQORIniFile ini(file);
    const auto read = [&](const char* section, const char* ident) {
        return ini.ReadString(QString::fromUtf8(section), QString::fromUtf8(ident), QStringLiteral("?"));
    };
    EXPECT_EQ(read("", "top"), QStringLiteral("0"));
    // The line is split at the equals sign alone, so "k " with its blank is the name and "k" finds
    // nothing.
    EXPECT_EQ(read("s", "k "), QStringLiteral(" v ")) << "blanks belong to name and value";
    EXPECT_EQ(read("s", "k"), QStringLiteral("?"));
    // A line without an equals sign is a name with an empty value, not a missing one.
    EXPECT_EQ(read("s", "SAMA"), QString());
    EXPECT_EQ(read("łódź", "x"), QStringLiteral("2")) << "Polish letters compare without case";
    // The name is the line without its first and last character: "  [Dane]" gives " [Dane".
    EXPECT_EQ(read(" [dane", "k"), QStringLiteral("1")) << "an indented header keeps its first character in the name";
    // An empty name does not find the line "=bez nazwy".
    EXPECT_EQ(read("s", ""), QStringLiteral("?"));

    EXPECT_EQ(read("brak", "k"), QStringLiteral("?"));
    // Tells about the lookup just made, so it has to follow the read of the missing section
    // directly.
    EXPECT_TRUE(ini.SectionMissing());
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Brak")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("s")));

    TStringList names;
    names.Add(QStringLiteral("kept"));
    ini.ReadSection(QStringLiteral("S"), names);
    // The names are appended to what the list held, and the line with no name before its equals
    // sign is left out. ReadSectionValues below gives the lines whole, that one included.
    EXPECT_EQ(names.ToStringList(), (QStringList{QStringLiteral("kept"), QStringLiteral("k "), QStringLiteral("sama")}));
    TStringList values;
    ini.ReadSectionValues(QStringLiteral("S"), values);
    EXPECT_EQ(values.ToStringList(),
              (QStringList{QStringLiteral("k = v "), QStringLiteral("=bez nazwy"), QStringLiteral("sama")}));
    EXPECT_FALSE(ini.File().Changed());
}

TEST_F(QORIniTest, OnlyADifferentLineCountsAsAChange)
{
    const QString file = path(QStringLiteral("c.ini"));
    writeBytes(file, "[s]\r\n\r\nKey=1\r\n[a]\r\n");
    TQORIniFile ini(file);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Key"), QStringLiteral("1"));
    // The new line would be the same as the old, Key=1; the other case of the section name does
    // not matter.
    EXPECT_FALSE(ini.File().Changed());
    ini.WriteString(QStringLiteral("s"), QStringLiteral("KEY"), QStringLiteral("1"));
    // Here the value is equal but the line becomes KEY=1, and the whole line is compared.
    EXPECT_TRUE(ini.File().Changed());
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("key"), QString()), QStringLiteral("1"));
    ASSERT_TRUE(ini.UpdateFile());
    // The save also puts section a before s and drops the empty line, though neither was the
    // change that caused it.
    EXPECT_EQ(readBytes(file), QByteArray("[a]\r\n\r\n[s]\r\nKEY=1\r\n\r\n"));
}

TEST_F(QORIniTest, NothingWrittenWithoutAChange)
{
    const QString file = path(QStringLiteral("u.ini"));
    // Unsorted and with an empty line inside, so that any write back would alter the bytes.
    const QByteArray text = "[b]\r\n\r\nk=1\r\n[a]\r\n";
    writeBytes(file, text);
    { TQORIniFile ini(file); }
    EXPECT_EQ(readBytes(file), text);

    // An emptied content creates no file.
    const QString missing = path(QStringLiteral("missing.ini"));
    {
        TQORIniFile ini(missing);
        ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
        // Empties the content that ini still uses, so its user sees no sections either.
        TQORIniFile emptied(missing, iniClearOnReopen);
        EXPECT_TRUE(ini.File().Changed());
        EXPECT_EQ(ini.File().SectionCount(), 0);
    }
    // The content counts as changed, yet with no sections left there is nothing to create a file
    // for.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(QORIniTest, NeverWrittenFlagHoldsAtReleaseButNotAtFlush)
{
    const QString file = path(QStringLiteral("xx"));
    {
        TQORIniFile ini(file, iniNeverWrite);
        ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    }
    // The change was dropped when the last user went.
    EXPECT_FALSE(QFileInfo::exists(file));
    TQORIniFile ini(file, iniNeverWrite);
    // The value is w this time, so the line is a change even if the first content, with v, is
    // still cached.
    ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("w"));
    // An explicit save is carried out in spite of the flag.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(readBytes(file), QByteArray("[s]\r\nk=w\r\n\r\n"));
}

TEST_F(QORIniTest, ReadIntegerAndWriteInteger)
{
    const auto source = lines({"[n]", "hex=0x1F", "HEX2=0X1f", "dollar=$1F", "mixed=12abc", "empty=", "lead= 12",
                                "trail=12 ", "neg=-5", "plus=+7", "bare=0x", "max=2147483647", "over=2147483648",
                                "min=-2147483648", "allbits=0xFFFFFFFF", "toolong=0x1FFFFFFFF", "neghex=-$10"});
    TQORIniFile ini(*source);
    // The default is -1. Leading blanks are accepted but trailing ones are not, a sign may stand
    // before $, so -$10 is -16, and 2147483648, one above the range, falls back to the default.
    const std::pair<const char*, int> cases[] = {
        {"hex", 31},     {"hex2", 31},    {"dollar", 31},   {"mixed", -1},    {"empty", -1},
        {"lead", 12},    {"trail", -1},   {"neg", -5},      {"plus", 7},      {"bare", -1},
        {"max", 2147483647}, {"over", -1}, {"min", std::numeric_limits<int>::min()}, {"allbits", -1},
        {"toolong", -1}, {"neghex", -16}, {"absent", -1},
    };
    for (const auto& [ident, expected] : cases)
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QString::fromUtf8(ident), -1), expected) << ident;

    ini.WriteInteger(QStringLiteral("n"), QStringLiteral("w"), -42);
    EXPECT_EQ(ini.ReadString(QStringLiteral("n"), QStringLiteral("w"), QString()), QStringLiteral("-42"));
}

TEST_F(QORIniTest, ReadFloat)
{
    const auto source = lines({"[f]", "sep=1 234,5", "empty=", "blanks=   ", "point=3.5", "exp=1e3", "negcomma=-0,25",
                                "text=abc", "twocommas=1,2,3", "dot=.5", "inf=inf", "hexlike=0x10"});
    TQORIniFile ini(*source);
    // This and the fractions below are exact in binary, so the results can be compared for
    // equality. No row holds 7.25, so getting it means that the default was used.
    const long double def = 7.25L;
    // In "1 234,5" the blank is dropped and the comma is the decimal sign, giving 1234.5. Empty or
    // blank text is 0 and not the default, while a second comma, inf or a hexadecimal form makes
    // the text unreadable.
    const std::pair<const char*, long double> cases[] = {
        {"sep", 1234.5L}, {"empty", 0},   {"blanks", 0},      {"point", 3.5L}, {"exp", 1000},  {"negcomma", -0.25L},
        {"text", def},    {"twocommas", def}, {"dot", 0.5L},  {"inf", def},    {"hexlike", def}, {"absent", def},
    };
    for (const auto& [ident, expected] : cases)
        EXPECT_EQ(ini.ReadFloat(QStringLiteral("f"), QString::fromUtf8(ident), def), expected) << ident;
}

TEST_F(QORIniTest, ContentsBuiltFromStringListsAreSeparate)
{
    const auto one = lines({"[s]", "k=1"});
    const auto two = lines({"[s]", "k=2", " [x]", "", "[t]"});
    TQORIniFile first(*one);
    TQORIniFile second(*two);
    EXPECT_EQ(first.ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    EXPECT_EQ(second.ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("2"));
    // A write to one content must not reach the other, though both have a section s with a key k.
    first.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("3"));
    EXPECT_EQ(second.ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("2"));
    EXPECT_NE(&first.File(), &second.File());
    EXPECT_EQ(PlikiIni().Count(), 0) << "a content without a file is not cached";

    // Leading blanks do not make a header here; empty strings are dropped.
    EXPECT_EQ(second.File().SaveText(), QByteArray("[s]\r\nk=2\r\n [x]\r\n\r\n[t]\r\n\r\n"));
}

TEST_F(QORIniTest, ClosedFileIsReusedAndDateCheckedAfterASecond)
{
    const QString file = path(QStringLiteral("d.ini"));
    const QDateTime t0 = closeThenRewrite(file, "[s]\r\nk=1\r\n", "[s]\r\nk=2\r\n");
    // Opens and closes the file on each call, since the date is checked only on opening.
    const auto readK = [&] {
        TQORIniFile ini(file);
        return ini.ReadString(QStringLiteral("s"), QStringLiteral("k"), QString());
    };
    Clock::setFixed(t0.addMSecs(900));
    EXPECT_EQ(readK(), QStringLiteral("1")) << "looked at the disk within a second";
    // Only 600 ms after the previous reopening, which therefore must not have restarted the second
    // counted from t0.
    Clock::setFixed(t0.addMSecs(1500));
    EXPECT_EQ(readK(), QStringLiteral("2"));
}

TEST_F(QORIniTest, ReloadDoesNotRewriteAnotherProgramsFile)
{
    const QString file = path(QStringLiteral("other.ini"));
    // Order and empty lines differ from what a write back gives, so an unwanted save would show in
    // the bytes.
    const QByteArray theirs = "[z]\r\n\r\nb=1\r\n[a]\r\nk=2\r\n";
    const QDateTime t0 = closeThenRewrite(file, "[s]\r\nk=1\r\n", theirs);
    // Past the second in which the disk is not looked at, so the opening below reloads the file.
    Clock::setFixed(t0.addSecs(5));
    {
        TQORIniFile ini(file);
        EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), QString()), QStringLiteral("2"));
        EXPECT_FALSE(ini.File().Changed());
    }
    EXPECT_EQ(readBytes(file), theirs);
}

TEST_F(QORIniTest, AtMostTenClosedFilesAreKept)
{
    QStringList files;
    // One file more than the limit, each closed at the end of its turn, so the first one closed
    // has to leave the cache.
    for (int i = 0; i < tPlikiIni::MaxClosedFiles + 1; ++i) {
        files.append(path(QStringLiteral("f%1.ini").arg(i)));
        TQORIniFile ini(files.last());
    }
    EXPECT_EQ(PlikiIni().ClosedCount(), tPlikiIni::MaxClosedFiles);
    EXPECT_EQ(PlikiIni().Find(files.first()), nullptr);
    EXPECT_TRUE(PlikiIni().IsClosed(files.last()));
}

// Adds a place for the copies made when a save fails: the special folders are moved into the
// folder of the test, so nothing lands in the real ones.
class QORIniSaveFailure : public QORIniTest {
protected:
    void SetUp() override
    {
        QORIniTest::SetUp();
        RedirectSpecialFolders(m_dir.path() + QStringLiteral("/special"));
    }
    void TearDown() override
    {
        RedirectSpecialFolders({});
        QORIniTest::TearDown();
    }

    // The answers given: error boxes carry the real and the temporary name.
    QString fallbackName() const
    {
        const auto& asked = m_answers->asked();
        // A failed save shows two boxes, and only the second names the copy.
        if (asked.size() < 2)
            return {};
        const QString text = asked[asked.size() - 1].question.text;
        const QString head = QStringLiteral("Nowa nazwa pliku: ");
        // Cuts out the text between the heading and the first " .\n"; the length is the position
        // of that mark less the length of the heading.
        return text.mid(head.size(), text.indexOf(QStringLiteral(" .\n")) - head.size());
    }
};

TEST_F(QORIniSaveFailure, FailedSaveKeepsTheChangesAndGoesToAPrivateFriFile)
{
    // The folder later does not exist, so the save fails until the test creates it.
    const QString file = path(QStringLiteral("later/x.ini"));
    TQORIniFile ini(file);
    ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("ą"));
    EXPECT_FALSE(ini.UpdateFile());
    // The changes stay marked although a copy was written, so a later save tries the right file
    // again.
    EXPECT_TRUE(ini.File().Changed());

    const auto& asked = m_answers->asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].question.text, QStringLiteral("Program nie może zapisać pliku: ") + file
                                          + QStringLiteral(" ! \nPlik zostanie zapisany po inną nazwą w katalogu tymczasowym. "));
    EXPECT_EQ(asked[0].question.kind, Questions::Kind::Error);
    EXPECT_EQ(asked[1].question.caption, QStringLiteral("Proszę zanotować: "));
    const QString temp = fallbackName();
    EXPECT_EQ(asked[1].question.text,
              QStringLiteral("Nowa nazwa pliku: ") + temp + QStringLiteral(" .\nWłaściwa nazwa pliku: ") + file
                  + QStringLiteral(" .\nPo usunięciu przyczyny blokady pliku należy zapamiętany plik skopiować pod "
                                   "właściwą nazwą."));
    const QFileInfo info(temp);
    // The copy outlives the program: a folder of the user's own, not the removed temp folder.
    EXPECT_EQ(info.absolutePath(), QDir(GetCommonAppDataFolder() + QStringLiteral("QORVA/fri")).absolutePath());
    struct stat folderStat = {};
    ASSERT_EQ(::stat(QFile::encodeName(info.absolutePath()).constData(), &folderStat), 0);
    // The mask leaves just the permission bits: the folder is open to its owner alone, as is the
    // copy with 0600.
    EXPECT_EQ(folderStat.st_mode & 0777, 0700u);
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("fri")));
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(temp).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // \xb9 is ą in Windows-1250.
    EXPECT_EQ(readBytes(temp), QByteArray("[s]\r\nk=\xb9\r\n\r\n"));

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("later")));
    // The same content goes to its proper place with no further write to it, since the change was
    // still marked.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(ini.File().Changed());
    EXPECT_EQ(readBytes(file), QByteArray("[s]\r\nk=\xb9\r\n\r\n"));
}

TEST_F(QORIniSaveFailure, ChangesAFailedReleaseLeftAreWrittenAtShutdown)
{
    const QString file = path(QStringLiteral("later/y.ini"));
    {
        TQORIniFile ini(file);
        ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("1"));
    }
    ASSERT_EQ(m_answers->asked().size(), 2u);
    ASSERT_TRUE(PlikiIni().Find(file));
    // With no user left, the cache is the only holder of the unsaved content and must not drop it.
    EXPECT_TRUE(PlikiIni().Find(file)->Changed());

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("later")));
    // Tries the save once more, now that the folder exists, and then empties the cache.
    CloseAllIniFiles(true);
    EXPECT_EQ(readBytes(file), QByteArray("[s]\r\nk=1\r\n\r\n"));
    EXPECT_EQ(PlikiIni().Count(), 0);
}

// A full disk is a failed save like any other: the old file stays and the content goes
// to the private copy, never an empty file in the old one's place.
TEST_F(QORIniSaveFailure, FullDiskKeepsTheOldFileAndGoesToTheCopy)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString file = disk.filePath(QStringLiteral("pelny.ini"));
    writeBytes(file, "[s]\r\nk=1\r\n");
    TQORIniFile ini(file);
    ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("2"));
    // Filled only after the old file is on the disk and read, so that just the save lacks room.
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_EQ(readBytes(file), QByteArray("[s]\r\nk=1\r\n"));
    ASSERT_EQ(m_answers->asked().size(), 2u);
    EXPECT_EQ(readBytes(fallbackName()), QByteArray("[s]\r\nk=2\r\n\r\n"));
}

TEST_F(QORIniSaveFailure, WaitsForAFileAnotherProgramHoldsLocked)
{
    const QString file = path(QStringLiteral("held.ini"));
    writeBytes(file, "[s]\r\nk=1\r\n");
    TQORIniFile ini(file);
    ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("2"));
    // A read lock still lets others read but stops a writer, and it is taken after ini has loaded
    // the file.
    LockHolder other(file, F_RDLCK);
    ASSERT_TRUE(other.locked());
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_EQ(readBytes(file), QByteArray("[s]\r\nk=1\r\n"));
    EXPECT_EQ(readBytes(fallbackName()), QByteArray("[s]\r\nk=2\r\n\r\n"));

    other.release();
    // release() returns only when the child is gone, so the lock cannot get in the way of this
    // second try.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(readBytes(file), QByteArray("[s]\r\nk=2\r\n\r\n"));
}

TEST_F(QORIniTest, OpeningALockedFileAsksAndCancelEndsTheAction)
{
    const QString file = path(QStringLiteral("locked.ini"));
    writeBytes(file, "[s]\r\nk=1\r\n");
    // A write lock keeps readers out as well, so the opening itself has to wait.
    LockHolder other(file, F_WRLCK);
    ASSERT_TRUE(other.locked());
    // The answers are used in this order: Ok starts another round of waiting, Cancel ends it with
    // the exception.
    m_answers->enqueue(Button::Ok);
    m_answers->enqueue(Button::Cancel);
    EXPECT_THROW(TQORIniFile ini(file), EQORIniAbort);
    const auto& asked = m_answers->asked();
    ASSERT_EQ(asked.size(), 2u) << "Ok tries again and asks again";
    EXPECT_EQ(asked[0].question.text,
              QStringLiteral("Zbiór ") + file + QStringLiteral(" jest chwilowo zablokowany.\nNależy czekać ..."));
    EXPECT_EQ(asked[0].question.buttons, Button::Ok | Button::Cancel);
    // The abandoned opening must leave no half-made content behind for the next user.
    EXPECT_EQ(PlikiIni().Find(file), nullptr);
}

TEST_F(QORIniTest, OpeningALockedFileReadsItOnceReleased)
{
    const QString file = path(QStringLiteral("locked.ini"));
    writeBytes(file, "[s]\r\nk=1\r\n");
    LockHolder other(file, F_WRLCK);
    ASSERT_TRUE(other.locked());
    int questions = 0;
    // Takes over from the scripted answerer while scope lives. Releasing the lock inside the
    // answer stands for the other program finishing while the box is shown, so the next try
    // succeeds.
    Questions::ScopedAnswerer scope(std::make_shared<CallbackAnswerer>([&](const Questions::Question&) {
        ++questions;
        other.release();
        return Button::Ok;
    }));
    TQORIniFile ini(file);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("1"));
}

TEST_F(QORIniTest, ALockedClosedFileKeepsItsContentWhenTheWaitIsAbandoned)
{
    const QString file = path(QStringLiteral("kept.ini"));
    const QDateTime t0 = closeThenRewrite(file, "[s]\r\nk=1\r\n", "[s]\r\nk=2\r\n");
    LockHolder other(file, F_WRLCK);
    ASSERT_TRUE(other.locked());
    // Late enough that the reopening must look at the disk, where it meets the lock.
    Clock::setFixed(t0.addSecs(5));
    m_answers->enqueue(Button::Cancel);
    EXPECT_THROW(TQORIniFile ini(file), EQORIniAbort);
    other.release();

    const auto cached = PlikiIni().Find(file);
    ASSERT_TRUE(cached);
    // The cache still has the first text, 1, and not the 2 on the disk: the old content may go
    // only when a new one has been read.
    EXPECT_EQ(cached->ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    EXPECT_TRUE(PlikiIni().IsClosed(file));
    // The constructor that threw has no destructor call to give its reference back, so it must not
    // leave one.
    EXPECT_EQ(cached->RefCount(), 0);
}
}
