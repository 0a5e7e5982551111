/*
 * Exercises tHTAFile against small archives built in memory, then against the help archives built
 * into the program. An archive is a signature, the member bytes, a text directory of
 * name=offset,length lines and a six-digit directory length, so a reader finds the directory from
 * the end. Offsets count from the start of the archive, which puts the first member at 5. The
 * tests load bytes first and extract by name afterwards, and failures are compared as the text of
 * the thrown EQORError.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/UF3I.h"
#include "foundation/UResourceMan.h"
#include "platform/QORError.h"
#include "help/UHTAFile.h"

using namespace Qt::StringLiterals;

namespace {
const QString kReadError = u"Wystapił błąd odczytu tekstu pomocy."_s;

// "HTA01", the members, and the directory with its six-digit length.
QByteArray archive(const QByteArray& Members, const QByteArray& Directory)
{
    // The padding only fills up to six digits and cuts nothing, so a directory above 999999 bytes
    // would get a longer trailer and break the layout.
    return "HTA01" + Members + Directory + QByteArray::number(Directory.size()).rightJustified(6, '0');
}

// An empty result means that no EQORError was thrown; any other exception type passes through and
// fails the test.
QString errorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EQORError& e) {
        return e.text();
    }
    return {};
}

QByteArray wrapped(const QByteArray& Content, bool Compress)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.hta"_s);
    {
        // The inner scope destroys the writer before the same path is opened for reading. The
        // bytes are returned by value, so they outlive the temporary folder.
        TF3IFile f3i(path, true);
        f3i.WriteRecord(Content, Compress, QString(), true, u"A_HTA"_s);
        f3i.SaveToDisk();
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
}

TEST(HTAFile, ASmallArchiveGivesItsMember)
{
    tHTAFile file;
    file.LoadFromBytes("HTA01" "abc" "a.htm=5,3\r\n" "000011");
    EXPECT_EQ(file.ExtractFile(u"A.HTM"_s), QByteArray("abc"));
    EXPECT_EQ(file.Directory(), QStringList{u"a.htm=5,3"_s});
}

TEST(HTAFile, NamesIgnoreCaseAndTakeSlashesAsBackslashes)
{
    // The members lie at 5 to 7, 8 to 10 and 11 to 15. The repeated wp_07in.htm points at "two",
    // so a lookup that took the last listing would be noticed.
    const QByteArray bytes = archive("onetwothree",
                                     "wp_07in.htm=5,3\r\nSUB\\X.GIF=8,3\r\npomoc_.htm=11,5\r\nwp_07in.htm=8,3\r\n"
                                     "bez rownosci\r\n");
    tHTAFile file;
    file.LoadFromBytes(bytes);
    EXPECT_EQ(file.ExtractFile(u"WP_07IN.HTM"_s), QByteArray("one"));   // the first listing wins
    EXPECT_EQ(file.ExtractFile(u"wp_07in.htm"_s), QByteArray("one"));
    EXPECT_EQ(file.ExtractFile(u"sub/x.gif"_s), QByteArray("two"));
    EXPECT_EQ(file.ExtractFile(u"pomoc.htm"_s), QByteArray("three"));   // listed as pomoc_.htm
    // Names keep their listed case, order and duplicates; the line without an equals sign is left
    // out.
    EXPECT_EQ(file.MemberNames(), (QStringList{u"wp_07in.htm"_s, u"SUB\\X.GIF"_s, u"pomoc_.htm"_s, u"wp_07in.htm"_s}));
    EXPECT_EQ(errorOf([&] { file.ExtractFile(u"brak/plik.htm"_s); }), u"Nie odnaleziono danych brak\\plik.htm."_s);
    // The parent folder prefix is not resolved away: the name must match a listing as a whole,
    // after slashes are turned.
    EXPECT_EQ(errorOf([&] { file.ExtractFile(u"../wp_07in.htm"_s); }), u"Nie odnaleziono danych ..\\wp_07in.htm."_s);
    QByteArray appended("x");
    file.ExtractFile(&appended, u"SUB/X.GIF"_s);
    EXPECT_EQ(appended, QByteArray("xtwo"));
}

// Offsets and lengths are checked against the members: never into the signature,
// never over the directory, signed 32-bit values only.
TEST(HTAFile, EntriesOutsideTheMembersAreReadErrors)
{
    // With three member bytes the valid range is 5 up to 8, so 6,2 just fits and 5,4 runs one byte
    // into the directory. The length 4294967299 is 2^32 + 3 and would pass as 3 if cut to 32 bits;
    // two values of 2147483647 would overflow a 32-bit sum.
    const struct {
        const char* entry;
        bool ok;
    } cases[] = {
        {"a=5,3", true},       {"a=5,0", true},         {"a=6,2", true},
        {"a=4,3", false},      {"a=0,3", false},        {"a=5,4", false},
        {"a=8,1", false},      {"a=-1,3", false},       {"a=5,-3", false},
        {"a=5", false},        {"a=x,3", false},        {"a=5,3x", false},
        {"a=2147483647,2147483647", false},             {"a=2147483648,1", false},
        {"a=99999999999999999999,1", false},            {"a=5,4294967299", false},
    };
    for (const auto& c : cases) {
        const QByteArray dir = QByteArray(c.entry) + "\r\n";
        tHTAFile file;
        file.LoadFromBytes(archive("abc", dir));
        const QString error = errorOf([&] { file.ExtractFile(u"a"_s); });
        EXPECT_EQ(error.isEmpty(), c.ok) << c.entry;
        if (!c.ok) {
            EXPECT_EQ(error, kReadError) << c.entry;
        }
    }
}

TEST(HTAFile, DamagedArchivesAreReadErrors)
{
    // The 25-byte samples have 19 bytes before the trailer. A directory length of 11 starts it at
    // 8, after "abc"; a length of 19 would start it at 0, on top of the signature.
    const QByteArray cases[] = {
        "HTA02abca.htm=5,3\r\n000011",     // wrong signature
        "HTA01abca.htm=5,3\r\n00001x",     // trailer not a number
        "HTA01abca.htm=5,3\r\n999999",     // directory longer than the archive
        "HTA01abca.htm=5,3\r\n000019",     // directory over the signature
        "HTA0",                            // too short
        "HTA01000",                        // no room for a trailer after the signature
    };
    for (const QByteArray& bytes : cases) {
        tHTAFile file;
        EXPECT_EQ(errorOf([&] { file.LoadFromBytes(bytes); }), kReadError) << bytes.toStdString();
        // The object stays usable.
        file.LoadFromBytes("HTA01abca.htm=5,3\r\n000011");
        EXPECT_EQ(file.ExtractFile(u"a.htm"_s), QByteArray("abc"));
    }
    QByteArray zero("HTA01abca.htm=5,3\r\n000011");
    // Index 12 is the last letter of a.htm in the directory. The zero is set afterwards because
    // building the array from a literal stops at the first zero byte.
    zero[12] = '\0';
    tHTAFile file;
    EXPECT_EQ(errorOf([&] { file.LoadFromBytes(zero); }), kReadError);
}

TEST(HTAFile, EmptyDirectoryLoadsAndFindsNothing)
{
    tHTAFile file;
    // The line break counts as member bytes here, since the trailer gives the directory no length
    // at all.
    file.LoadFromBytes("HTA01\r\n000000");
    EXPECT_TRUE(file.Directory().isEmpty());
    EXPECT_EQ(errorOf([&] { file.ExtractFile(u"index.html"_s); }), u"Nie odnaleziono danych index.html."_s);
    // Before any load, and for an empty name, nothing happens.
    tHTAFile fresh;
    // Without a loaded archive the result is just empty, whereas a loaded one throws for an
    // unknown name.
    EXPECT_TRUE(fresh.ExtractFile(u"index.html"_s).isEmpty());
    EXPECT_TRUE(file.ExtractFile(QString()).isEmpty());
}

TEST(HTAFile, WrappedInF3IGivesTheSameMembers)
{
    const QByteArray plain = archive("abcdef", "a.htm=5,3\r\nb.htm=8,3\r\n");
    for (bool compress : {false, true}) {
        tHTAFile file;
        file.LoadFromBytes(wrapped(plain, compress));
        // Content is the unwrapped archive, so directory offsets count from its signature and not
        // from the start of the container.
        EXPECT_EQ(file.Content(), plain);
        EXPECT_EQ(file.ExtractFile(u"b.htm"_s), QByteArray("def"));
    }
}

TEST(HTAFile, MissingFileIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"brak.hta"_s);
    tHTAFile file;
    EXPECT_EQ(errorOf([&] { file.LoadFromFile(path); }), u"Nie odnaleziono danych %1."_s.arg(path));
}

TEST(HTAFile, EveryBuiltInArchiveHandsOutEachMemberWhole)
{
    for (const QString& name : {u"pa2007.hta"_s, u"czyWiesz.hta"_s, u"teksty.hta"_s, u"zpd2007.hta"_s,
                                u"pdof2007.hta"_s, u"zefo2007.hta"_s}) {
        ASSERT_TRUE(ResourceExistsForFile(name)) << name.toStdString();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(LoadResourceToStream(name, buffer));
        // The literal is split because a hex escape takes all hex digits that follow, and F and 3
        // would be read as part of it.
        ASSERT_TRUE(buffer.data().startsWith("\xFF\xFF\xFF" "F3I")) << name.toStdString();
        tHTAFile file;
        file.LoadFromBytes(buffer.data());
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(file.MemberNames().isEmpty());
        for (const QString& line : file.Directory()) {
            const QString member = line.section(u'=', 0, 0);
            // For a.htm=5,3 this gives 3. Extraction returns the first listing of a name, so a
            // repeated name with another length would fail here.
            const qsizetype length = line.section(u',', 1).toLongLong();
            EXPECT_EQ(file.ExtractFile(member).size(), length) << line.toStdString();
        }
    }
}
