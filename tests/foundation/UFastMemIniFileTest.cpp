/*
 * Runs TFastMemIniFile against real files in a temporary folder and checks the text it saves, the
 * log of unsaved changes laid over the loaded content, typed values, and files shared between
 * objects or processes. A typical test writes a file in Windows-1250, changes it through an
 * object, calls UpdateFile and compares the whole text. Where a second process is needed, a forked
 * Child runs a body in step with the test over two pipes: the child reports, the parent waits for
 * that, acts, and lets the child go on. Ending a Child also lets it go and waits for it, so its
 * locks are gone afterwards.
 */
#include <gtest/gtest.h>

#include "foundation/UFastMemIniFile.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// A child process and a pipe each way to keep it in step with the test. The
// child runs the real class: each test runs in a process of its own with no
// second thread, so nothing is left locked across the fork.
class Child {
public:
    explicit Child(const std::function<bool(Child&)>& body)
    {
        // Without both pipes no process is started: m_pid stays -1, and finish() then returns
        // false without waiting for anyone.
        if (::pipe(m_toChild) != 0 || ::pipe(m_toParent) != 0)
            return;
        m_pid = ::fork();
        // The child does not leave this block except through _exit, which runs no destructors: its
        // copy of the fixture must not delete the temporary folder the parent still uses. An
        // exception from the body counts as failure, exit code 1.
        if (m_pid == 0) {
            bool ok = false;
            try {
                ok = body(*this);
            } catch (...) {
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    // A test that leaves early through a failed ASSERT still lets the child go and reaps it here.
    ~Child() { finish(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // From the child: tell the parent; wait for the parent.
    void report() { (void)!::write(m_toParent[1], "r", 1); }
    // Blocks until the parent's byte arrives. The byte waits in the pipe, so a go() sent before
    // the child gets this far is not lost.
    bool awaitGo()
    {
        char c;
        return ::read(m_toChild[0], &c, 1) == 1;
    }
    // From the parent.
    bool awaitReport()
    {
        char c;
        return ::read(m_toParent[0], &c, 1) == 1;
    }
    // The "!" is there because some compilers still warn about the unused result of write when it
    // is merely cast to void.
    void go() { (void)!::write(m_toChild[1], "g", 1); }
    // True when the child ended with success.
    bool finish()
    {
        // Holds when no child was started (-1), in the child's own copy (0), and on a second call
        // after the child was reaped, which gives the remembered result.
        if (m_pid <= 0)
            return m_ok;
        // Frees a child still waiting in awaitGo(); without it waitpid would not return. If the
        // child was let go before, the extra byte just stays unread, and the parent's own open
        // read end keeps the write from raising SIGPIPE.
        go();
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // A child killed by a signal has no exit code and counts as failed.
        m_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m_pid = -1;
        for (int fd : {m_toChild[0], m_toChild[1], m_toParent[0], m_toParent[1]})
            ::close(fd);
        return m_ok;
    }

private:
    pid_t m_pid = -1;
    int m_toChild[2] = {-1, -1};
    int m_toParent[2] = {-1, -1};
    bool m_ok = false;
};

// Another program holding the file exclusively, as plain fcntl does it.
Child holdExclusively(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Child cannot be copied, but returning it as a temporary builds it straight in the caller's
    // variable, so the reference the body received stays good.
    return Child([name](Child& self) {
        const int fd = ::open(name.constData(), O_RDWR);
        // With l_start and l_len left at zero the lock covers the whole file, whatever its length.
        // Such a lock belongs to the process, so it would not hold off another object in the test
        // itself, and it goes when the child exits after awaitGo().
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_SETLK, &fl) != 0)
            return false;
        self.report();
        return self.awaitGo();
    });
}

// The path names a file that does not exist until a test writes or saves it; the folder goes with
// the fixture.
class FastMemIniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("indeks.ini"));
    }
    void writeFile(const QString& text) const { writeBytes(Codec1250::fromUnicode(text)); }
    void writeBytes(const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString fileText() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? Codec1250::toUnicode(f.readAll()) : QStringLiteral("<none>");
    }
    static QStringList sections(const TFastMemIniFile& ini)
    {
        TStringList names;
        ini.ReadSections(names);
        return names.ToStringList();
    }

    QTemporaryDir dir;
    QString path;
};
}

TEST_F(FastMemIniFileTest, SaveWritesSectionsInFileOrderEachFollowedByOneBlankLine)
{
    // The input mixes CRLF, LF and a lone CR as line ends. The CR after k=v has to end that line,
    // or [Ostatnia] would become part of the value instead of opening a section.
    writeFile(u("; komentarz\r\nprzed=1\r\n\r\n[Podatnicy]\r\n  Kowalski=Jan  \r\n;uwaga\r\n\r\n\r\n"
                "[ Inne ]\nk=v\r[Ostatnia]\r\nq=w"));
    TFastMemIniFile ini(path);
    // GetStrings shows the tidied form before anything is saved: blanks trimmed, "[ Inne ]" turned
    // into "[Inne]", surplus empty lines gone, and one empty string closing each section.
    TStringList lines;
    ini.GetStrings(lines);
    EXPECT_EQ(lines.ToStringList(), QStringList({u("[Podatnicy]"), u("Kowalski=Jan"), QString(), u("[Inne]"),
                                                 u("k=v"), QString(), u("[Ostatnia]"), u("q=w"), QString()}));

    // "podatnicy" and "INNE" differ from the file in case alone; both must find the existing
    // section rather than miss it or make a new one.
    ini.WriteString(u("podatnicy"), u("Nowak"), u("Ewa"));
    ini.WriteString(u("Nowa"), u("żółw"), u("Łódź"));
    ini.EraseSection(u("INNE"));
    ini.UpdateFile();

    // Comments and lines before the first section go; a changed section keeps
    // its place and spelling, a new one comes last.
    const QString expected = u("[Podatnicy]\r\nKowalski=Jan\r\nNowak=Ewa\r\n\r\n[Ostatnia]\r\nq=w\r\n\r\n"
                               "[Nowa]\r\nżółw=Łódź\r\n\r\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, Codec1250::fromUnicode(expected));
    // Spells out some bytes so that the check does not rest on Codec1250 alone. The literal is
    // split before "d" because d is a hexadecimal digit and would be drawn into the \xF3 escape.
    EXPECT_TRUE(bytes.contains("\xBF\xF3\xB3w=\xA3\xF3" "d\x9F"));   // Windows-1250
}

TEST_F(FastMemIniFileTest, ReadsSeeTheChangeLogBeforeTheLoadedContent)
{
    writeFile(u("[Podatnicy]\r\na=1\r\nb=2\r\n[Zestawy]\r\nz=1\r\n[Stare]\r\ns=1\r\n[Pusta]\r\n"));
    TFastMemIniFile ini(path);
    ini.WriteString(u("podatnicy"), u("c"), u("3"));
    ini.DeleteKey(u("Podatnicy"), u("A"));
    ini.EraseSection(u("Zestawy"));
    // Erased and then written to again, [Stare] comes back in its old place with the new key
    // alone: s must read as the default and t as 2.
    ini.EraseSection(u("Stare"));
    ini.WriteString(u("Stare"), u("t"), u("2"));
    ini.DeleteKey(u("Brak"), u("x"));
    // [Pusta] has no keys but is still a section, so a deletion that finds nothing must leave it
    // in the list and in the saved file.
    ini.DeleteKey(u("Pusta"), u("x"));

    // A value of "-" is the default passed in and so means the key is not seen: a was deleted, z
    // went with its section, d was never there.
    const struct {
        const char* section;
        const char* ident;
        const char* value;
    } reads[] = {
        {"Podatnicy", "a", "-"}, {"PODATNICY", "B", "2"}, {"podatnicy", "c", "3"}, {"Podatnicy", "d", "-"},
        {"Zestawy", "z", "-"},   {"Stare", "s", "-"},     {"Stare", "t", "2"},     {"Brak", "x", "-"},
    };
    for (const auto& r : reads)
        EXPECT_EQ(ini.ReadString(u(r.section), u(r.ident), u("-")), u(r.value)) << r.section << "/" << r.ident;

    EXPECT_EQ(sections(ini), QStringList({u("Podatnicy"), u("Stare"), u("Pusta")}));
    TStringList list;
    ini.ReadSection(u("Podatnicy"), list);
    EXPECT_EQ(list.ToStringList(), QStringList({u("b"), u("c")}));
    ini.ReadSectionValues(u("Podatnicy"), list);
    EXPECT_EQ(list.ToStringList(), QStringList({u("b=2"), u("c=3")}));
    // The list still holds two lines from the call before, so a count of 0 also shows that it is
    // cleared for an erased section.
    ini.ReadSectionValues(u("Zestawy"), list);
    EXPECT_EQ(list.Count(), 0);

    // Nothing written before the save; deleting what does not exist adds nothing.
    EXPECT_TRUE(fileText().contains(u("a=1")));
    ini.UpdateFile();
    EXPECT_EQ(fileText(), u("[Podatnicy]\r\nb=2\r\nc=3\r\n\r\n[Stare]\r\nt=2\r\n\r\n[Pusta]\r\n\r\n"));
}

TEST_F(FastMemIniFileTest, FileAndFolderAreMadeOnSaveAndTheFileGoesWhenEmptied)
{
    // Neither folder exists yet. Construction and reading must accept that, and the first save has
    // to make both levels.
    path = dir.filePath(QStringLiteral("dane/wspolne/indeks.ini"));
    TFastMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString(u("a"), u("x"), u("-")), u("-"));
    ini.WriteString(u("a"), u("x"), u("1"));
    ini.UpdateFile();
    EXPECT_EQ(fileText(), u("[a]\r\nx=1\r\n\r\n"));

    // With its last section erased, the file is deleted instead of being left empty, and this is
    // not reported as an error.
    ini.EraseSection(u("a"));
    ini.UpdateFile();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ini.LastErrorCode(), 0);
}

TEST_F(FastMemIniFileTest, TypedValuesUseFixedFormats)
{
    // No file exists and none is saved in this test, so the values are read back from the change
    // log.
    TFastMemIniFile ini(path);
    const QDate date(2008, 4, 30);
    ini.WriteDate(u("t"), u("data"), date);
    // Midnight is left out of the text: this gives just "30-04-2008", and ReadDateTime must put
    // 00:00 back.
    ini.WriteDateTime(u("t"), u("polnoc"), QDateTime(date, QTime(0, 0)));
    ini.WriteDateTime(u("t"), u("chwila"), QDateTime(date, QTime(13, 5, 9)));
    ini.WriteTime(u("t"), u("czas"), QTime(7, 8, 9));
    ini.WriteFloat(u("t"), u("kwota"), 1234.5);
    // Very large and very small numbers take an exponent without plus sign or padding: 1e20
    // becomes 1E20 and -0.000015 becomes -1.5E-5.
    ini.WriteFloat(u("t"), u("duza"), 1e20);
    ini.WriteFloat(u("t"), u("mala"), -0.000015);
    ini.WriteInteger(u("t"), u("liczba"), -42);
    ini.WriteBool(u("t"), u("tak"), true);
    TStringList values;
    ini.ReadSectionValues(u("t"), values);
    EXPECT_EQ(values.ToStringList(),
              QStringList({u("data=30-04-2008"), u("polnoc=30-04-2008"), u("chwila=30-04-2008 13:05:09"),
                           u("czas=07:08:09"), u("kwota=1234.5"), u("duza=1E20"), u("mala=-1.5E-5"),
                           u("liczba=-42"), u("tak=1")}));

    EXPECT_EQ(ini.ReadDate(u("t"), u("data"), {}), date);
    EXPECT_EQ(ini.ReadDateTime(u("t"), u("chwila"), {}), QDateTime(date, QTime(13, 5, 9)));
    EXPECT_EQ(ini.ReadDateTime(u("t"), u("polnoc"), {}), QDateTime(date, QTime(0, 0)));
    EXPECT_EQ(ini.ReadTime(u("t"), u("czas"), {}), QTime(7, 8, 9));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(u("t"), u("mala"), 0), -0.000015);
    EXPECT_EQ(ini.ReadInteger(u("t"), u("liczba"), 0), -42);
    EXPECT_TRUE(ini.ReadBool(u("t"), u("tak"), false));

    // Texts that do not convert give the default.
    ini.WriteString(u("z"), u("data"), u("31-02-2008"));
    // The decimal separator is a point, so "1,5" does not convert and the default 7.0 comes back.
    ini.WriteString(u("z"), u("kwota"), u("1,5"));
    ini.WriteString(u("z"), u("czas"), u("25:00"));
    ini.WriteString(u("z"), u("liczba"), u("12a"));
    // This text and the next do convert: "$" marks hexadecimal, so $1F is 1 * 16 + 15 = 31, and
    // 8-1-05 is day 8, month 1, with the short year taken as 2005.
    ini.WriteString(u("z"), u("hex"), u("$1F"));
    ini.WriteString(u("z"), u("rok"), u("8-1-05"));
    const QDate fallback(2000, 1, 1);
    // 31-02-2008 has the right form but is no day in the calendar, just as 25:00 below has an hour
    // past 23.
    EXPECT_EQ(ini.ReadDate(u("z"), u("data"), fallback), fallback);
    EXPECT_EQ(ini.ReadFloat(u("z"), u("kwota"), 7.0), 7.0);
    EXPECT_EQ(ini.ReadTime(u("z"), u("czas"), QTime(1, 2)), QTime(1, 2));
    EXPECT_EQ(ini.ReadInteger(u("z"), u("liczba"), 5), 5);
    EXPECT_EQ(ini.ReadInteger(u("z"), u("hex"), 5), 31);
    EXPECT_EQ(ini.ReadDate(u("z"), u("rok"), fallback), QDate(2005, 1, 8));
    EXPECT_EQ(ini.ReadFloat(u("z"), u("brak"), 2.5), 2.5);
}

TEST_F(FastMemIniFileTest, FreeingOneObjectLeavesTheContentToTheOthers)
{
    writeFile(u("[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n\r\n"));
    TFastMemIniFile kept(path);
    {
        // Both objects are open on the same path. The change made here is never saved, so it must
        // vanish with its object: neither written by the destructor nor picked up when kept saves.
        TFastMemIniFile gone(path);
        gone.WriteString(u("a"), u("x"), u("niezapisane"));
    }
    EXPECT_EQ(kept.ReadString(u("b"), u("y"), u("-")), u("2"));
    kept.WriteString(u("c"), u("z"), u("3"));
    kept.UpdateFile();
    EXPECT_EQ(fileText(), u("[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n\r\n[c]\r\nz=3\r\n\r\n"));
}

TEST_F(FastMemIniFileTest, ChangeOfEqualSizeAndDateIsStillSeen)
{
    writeFile(u("[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n\r\n"));
    const QDateTime loadedAt = QFileInfo(path).lastModified();
    TFastMemIniFile ini(path);

    // One digit replaces another, so the size stays the same, and the block below puts the old
    // modification time back. Neither of them tells the two versions apart.
    writeFile(u("[a]\r\nx=9\r\n\r\n[b]\r\ny=2\r\n\r\n"));
    {
        QFile f(path);
        // setFileTime needs an open file, and ReadWrite without Truncate keeps the new content.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(loadedAt, QFileDevice::FileModificationTime));
    }
    // These guard the setup: if the file system had rounded the time, or the object held another
    // date, the change could be noticed by date and the test would prove nothing.
    ASSERT_EQ(QFileInfo(path).lastModified(), loadedAt);
    ASSERT_EQ(ini.FileDate(), loadedAt);

    EXPECT_TRUE(ini.SyncWithFile());
    EXPECT_EQ(ini.ReadString(u("a"), u("x"), u("-")), u("9"));
    // The object now stands on the reloaded content, so saving a change to y must keep the x=9
    // written from outside.
    ini.WriteString(u("b"), u("y"), u("3"));
    ini.UpdateFile();
    EXPECT_EQ(fileText(), u("[a]\r\nx=9\r\n\r\n[b]\r\ny=3\r\n\r\n"));
}

TEST_F(FastMemIniFileTest, TwoProcessesChangeTheFileAndBothChangesSurvive)
{
    writeFile(u("[wspolna]\r\nk=0\r\n\r\n[stara]\r\nx=1\r\n\r\n"));
    TFastMemIniFile ours(path);
    ours.WriteString(u("rodzic"), u("a"), u("1"));
    // Both processes write this key. The later save wins, and here that is the child's.
    ours.WriteString(u("wspolna"), u("k"), u("rodzic"));

    // Both have loaded the file before either saves; the child saves last.
    Child other([this](Child& self) {
        TFastMemIniFile theirs(path);
        theirs.WriteString(u("dziecko"), u("b"), u("2"));
        theirs.WriteString(u("wspolna"), u("k"), u("dziecko"));
        self.report();
        if (!self.awaitGo())
            return false;
        theirs.UpdateFile();
        return true;
    });
    ASSERT_TRUE(other.awaitReport());
    // The child's loaded content lacks this change. Its later save must apply its own log to the
    // file as it then stands, or [rodzic] would be lost.
    ours.UpdateFile();
    other.go();
    ASSERT_TRUE(other.finish());

    TFastMemIniFile after(path);
    // New sections are appended in the order of the saves, the parent's before the child's.
    EXPECT_EQ(sections(after), QStringList({u("wspolna"), u("stara"), u("rodzic"), u("dziecko")}));
    EXPECT_EQ(after.ReadString(u("rodzic"), u("a"), u("-")), u("1"));
    EXPECT_EQ(after.ReadString(u("dziecko"), u("b"), u("-")), u("2"));
    EXPECT_EQ(after.ReadString(u("stara"), u("x"), u("-")), u("1"));
    EXPECT_EQ(after.ReadString(u("wspolna"), u("k"), u("-")), u("dziecko"));
}

TEST_F(FastMemIniFileTest, SavesRacingFromTwoProcessesLoseNothing)
{
    // A new object is made for each round, so loading, changing and saving all race, and each
    // round has its own key. A save that let the other process write between its read and its
    // write would drop a key, and that section would count fewer than 25.
    constexpr int rounds = 25;
    const auto saveRounds = [this](const QString& section) {
        for (int i = 0; i < rounds; ++i) {
            TFastMemIniFile ini(path);
            ini.WriteString(section, QString::number(i), QString::number(i));
            ini.UpdateFile();
        }
    };
    Child other([&](Child& self) {
        // Held here until the parent is ready, so that both loops run at about the same time.
        if (!self.awaitGo())
            return false;
        saveRounds(u("dziecko"));
        return true;
    });
    other.go();
    saveRounds(u("rodzic"));
    ASSERT_TRUE(other.finish());

    TFastMemIniFile after(path);
    TStringList keys;
    for (const char* section : {"rodzic", "dziecko"}) {
        after.ReadSection(u(section), keys);
        EXPECT_EQ(keys.Count(), rounds) << section;
    }
}

TEST_F(FastMemIniFileTest, FileHeldByAnotherProcessTimesOut)
{
    writeFile(u("[stara]\r\nx=1\r\n\r\n"));
    // Loads the file and logs its change before the lock is taken, so it is the save alone that
    // meets the lock.
    TFastMemIniFile early(path, 300ms, 20ms);
    early.WriteString(u("nowa"), u("y"), u("2"));
    {
        Child holder = holdExclusively(path);
        ASSERT_TRUE(holder.awaitReport());

        try {
            early.UpdateFile();
            ADD_FAILURE() << "saved a file another process holds";
        } catch (const EQORError& e) {
            // The message is compared to the letter, so a change of its wording must be made here
            // too. LastErrorText carries a different text from the one thrown.
            EXPECT_EQ(e.text(), u("Nie można zapisac pliku \"%1\" ponieważ jest zablokowany!").arg(path));
        }
        EXPECT_EQ(early.LastErrorCode(), -20);
        EXPECT_EQ(early.LastErrorText(),
                  u("Zwyt długi czas oczekiwania na dostęp dopliku:\r\n\r\n \"%1\" !").arg(path));
    }
    // The end of the block destroyed holder and with it the lock. The failed save must have left
    // the file as it was.
    EXPECT_EQ(fileText(), u("[stara]\r\nx=1\r\n\r\n"));
    // The change log outlives the failure.
    early.UpdateFile();
    EXPECT_EQ(fileText(), u("[stara]\r\nx=1\r\n\r\n[nowa]\r\ny=2\r\n\r\n"));
}

TEST_F(FastMemIniFileTest, ObjectThatCouldNotReadReloadsBeforeItSaves)
{
    writeFile(u("[stara]\r\nx=1\r\n\r\n"));
    Child holder = holdExclusively(path);
    ASSERT_TRUE(holder.awaitReport());
    // Here the lock comes first. The constructor does not throw but leaves the object without
    // content, so x reads as the default.
    TFastMemIniFile late(path, 200ms, 20ms);
    EXPECT_EQ(late.ReadString(u("stara"), u("x"), u("-")), u("-"));
    ASSERT_TRUE(holder.finish());

    late.WriteString(u("nowa"), u("y"), u("2"));
    // The object has to load the file before it applies its log; saved from its empty state, the
    // file would lose [stara].
    late.UpdateFile();
    EXPECT_EQ(fileText(), u("[stara]\r\nx=1\r\n\r\n[nowa]\r\ny=2\r\n\r\n"));
}

TEST_F(FastMemIniFileTest, FolderThatCannotBeMadeFailsAtOnce)
{
    writeFile(u("[a]\r\n"));
    // indeks.ini is an ordinary file, so no folder can be made beneath it, whatever rights the
    // test runs with.
    path = dir.filePath(QStringLiteral("indeks.ini/podkatalog/plik.ini"));
    TFastMemIniFile ini(path);
    ini.WriteString(u("a"), u("x"), u("1"));
    EXPECT_THROW(ini.UpdateFile(), EQORError);
    // A refused folder has its own code, apart from the -20 given for a file that stays locked.
    EXPECT_EQ(ini.LastErrorCode(), -10);
    EXPECT_EQ(ini.LastErrorText(),
              u("Odmowa utworzenia katalogu:\r\n\r\n \"%1\" !").arg(dir.filePath(QStringLiteral("indeks.ini/podkatalog"))));
}
