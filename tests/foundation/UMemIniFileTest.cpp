/*
 * Checks INI content that is held in memory and reaches the disk through UpdateFile, or through
 * the destructor of the auto-saving variant. Content comes in from a file or from lines given to
 * SetStrings, and goes out to a file or through GetStrings; the last test sends the same texts
 * along both ways. The tests fix the exact bytes written, how hand-written files are read, which
 * values fall back to the default, when Modified is set and cleared, and which failures throw.
 * IniValueText, which turns a variant into its stored text, is tested by itself under another
 * locale.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

#include "foundation/UMemIniFile.h"
#include "platform/QORError.h"

namespace {
// A missing file and an empty one look alike here, so the tests that expect no file ask
// QFile::exists instead.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves this function only; the test that called it goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList lines(const TStringList& list) { return list.ToStringList(); }

class MemIniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};
}

TEST(IniValueText, OneFormUnderEveryLocale)
{
    struct Case {
        QVariant value;
        const char* text;
    };
    // Numbers use a point and, where an exponent is needed, at least two digits in it: 2.5e-7
    // becomes 2.5e-07, while 123456789012.0 is written out in full. 1 << 40 shows that whole
    // numbers past 32 bits are not cut, and a null variant gives an empty text.
    const Case cases[] = {
        {QVariant(true), "1"},
        {QVariant(false), "0"},
        {QVariant(0.1), "0.1"},
        {QVariant(-2.5), "-2.5"},
        {QVariant(1e21), "1e+21"},
        {QVariant(123456789012.0), "123456789012"},
        {QVariant(2.5e-7), "2.5e-07"},
        {QVariant(float(0.5)), "0.5"},
        {QVariant(-42), "-42"},
        {QVariant(qint64(1) << 40), "1099511627776"},
        {QVariant(QStringLiteral("zażółć 1,5")), "zażółć 1,5"},
        {QVariant(), ""},
    };
    // A default-constructed QLocale copies the current default, which is shared by the whole
    // process and must be put back for later tests. The loop uses EXPECT_EQ, which does not leave
    // the function, so the restoring line is reached.
    const QLocale saved;
    // Polish writes a decimal comma, so a conversion that followed the default locale would give
    // "0,1" and fail.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    for (const Case& c : cases)
        EXPECT_EQ(IniValueText(c.value), QString::fromUtf8(c.text)) << c.text;
    QLocale::setDefault(saved);
}

TEST_F(MemIniFileTest, ValuesSurviveTheFileInWindows1250)
{
    const QString file = path("a.ini");
    {
        TMemIniFile ini(file);
        // The closing backslash is part of the section name and must stand in the header and be
        // found again.
        ini.WriteString(QStringLiteral("Folders\\"), QStringLiteral("Dir"), QStringLiteral("C:\\Zeznania ąę"));
        ini.WriteInteger(QStringLiteral("N"), QStringLiteral("Int"), -7);
        ini.WriteBool(QStringLiteral("N"), QStringLiteral("On"), true);
        ini.WriteFloat(QStringLiteral("N"), QStringLiteral("F"), 0.1);
        // The largest double needs all 17 digits: rounded to 16, 1.797693134862316e+308 is already
        // out of range and would not read back.
        ini.WriteFloat(QStringLiteral("N"), QStringLiteral("Big"), std::numeric_limits<double>::max());
        EXPECT_TRUE(ini.Modified());
        ini.UpdateFile();
        EXPECT_FALSE(ini.Modified());
    }
    // In Windows-1250 the letters ą and ę take one byte each, B9 and EA.
    EXPECT_EQ(readBytes(file),
              QByteArray("[Folders\\]\r\nDir=C:\\Zeznania \xB9\xEA\r\n\r\n"
                         "[N]\r\nInt=-7\r\nOn=1\r\nF=0.1\r\nBig=1.7976931348623157e+308\r\n\r\n"));
    // A new object, made after the first is gone, has nothing but the file to read from. Sections
    // and names match in any case.
    const TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("folders\\"), QStringLiteral("DIR"), {}), QStringLiteral("C:\\Zeznania ąę"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("Int"), 0), -7);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("On"), false));
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("N"), QStringLiteral("F"), 0), 0.1);
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("N"), QStringLiteral("Big"), 0), std::numeric_limits<double>::max());
}

TEST_F(MemIniFileTest, ReadsHandWrittenFilesAsTheClassicReaderDoes)
{
    const QString file = path("b.ini");
    // orphan=1 stands before the first header and belongs to no section. [MAIN] differs from [
    // Main ] in case and blanks alone, so late=2 joins the section already there.
    writeBytes(file, "orphan=1\n"
                     "; comment\n"
                     "  [ Main ]  \n"
                     "  Name =  value with blanks  \n"
                     "plain line\n"
                     "name=second\n"
                     "empty=\n"
                     "\n"
                     "[other]\r\n"
                     "x=1\r\n"
                     "[MAIN]\n"
                     "late=2\n");
    TMemIniFile ini(file);
    TStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(lines(list), (QStringList{QStringLiteral("Main"), QStringLiteral("other")}));
    // Of the equal names "Name" and "name" the first one answers, without the blanks around its
    // value.
    EXPECT_EQ(ini.ReadString(QStringLiteral("main"), QStringLiteral("NAME"), {}), QStringLiteral("value with blanks"));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("empty")));
    // A key with nothing after "=" exists, so it gives the empty text and not the default.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("orphan"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("late"), {}), QStringLiteral("2"));
    // ReadSection lists names and so skips "plain line", which has no "="; ReadSectionValues below
    // keeps it. Both keep the second of the equal names.
    ini.ReadSection(QStringLiteral("Main"), list);
    EXPECT_EQ(lines(list), (QStringList{QStringLiteral("Name"), QStringLiteral("name"), QStringLiteral("empty"),
                                        QStringLiteral("late")}));
    ini.ReadSectionValues(QStringLiteral("Main"), list);
    EXPECT_EQ(lines(list), (QStringList{QStringLiteral("Name=value with blanks"), QStringLiteral("plain line"),
                                        QStringLiteral("name=second"), QStringLiteral("empty="), QStringLiteral("late=2")}));

    // Writing replaces the first of equal names; the rest stays as it was.
    ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("name"), QStringLiteral("new"));
    ini.UpdateFile();
    // The replaced entry keeps its spelling "Name", though it was written as "name". The comment
    // and the orphan line are not saved, and late=2 now stands under the single [Main].
    EXPECT_EQ(readBytes(file), QByteArray("[Main]\r\nName=new\r\nplain line\r\nname=second\r\nempty=\r\nlate=2\r\n\r\n"
                                          "[other]\r\nx=1\r\n\r\n"));
}

TEST_F(MemIniFileTest, NumbersThatDoNotReadGiveTheDefault)
{
    TStringList text;
    text.SetText(QStringLiteral("[S]\nsp= 12\nneg=-3\nword=abc\nhalf=1,5\nbool=2\nzero=0\nempty=\nexp=1e3\n"));
    TMemIniFile ini;
    ini.SetStrings(text);
    const QString s = QStringLiteral("S");
    // The blank after "=" does not stop the conversion: " 12" reads as 12.
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("sp"), 9), 12);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("neg"), 9), -3);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("word"), 9), 9);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("empty"), 9), 9);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("missing"), 9), 9);
    // Booleans are read as numbers: 2 counts as true and 0 as false, while "word" holds no number
    // and gives the default.
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("bool"), false));
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("zero"), true));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("word"), true));
    // A decimal comma does not convert, whereas an exponent does: 1e3 is 1000. An empty value
    // counts as not converting.
    EXPECT_EQ(ini.ReadFloat(s, QStringLiteral("half"), 7.0), 7.0);
    EXPECT_EQ(ini.ReadFloat(s, QStringLiteral("exp"), 7.0), 1000.0);
    EXPECT_EQ(ini.ReadFloat(s, QStringLiteral("empty"), 7.0), 7.0);
}

TEST_F(MemIniFileTest, EraseAndDeleteChangeOnlyWhatExists)
{
    TStringList text;
    text.SetText(QStringLiteral("[A]\nx=1\ny=2\n[A\\B]\nz=3\n[C]\n"));
    TMemIniFile ini;
    ini.SetStrings(text);
    ini.UpdateFile();   // no file name: nothing written, content stays
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("c")));

    TMemIniFile clean(path("clean.ini"));
    clean.EraseSection(QStringLiteral("none"));
    clean.DeleteKey(QStringLiteral("none"), QStringLiteral("x"));
    clean.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
    clean.UpdateFile();
    // The save has just cleared Modified. Writing the value already there and deleting a missing
    // key are no changes, so it must stay cleared.
    clean.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
    clean.DeleteKey(QStringLiteral("A"), QStringLiteral("missing"));
    EXPECT_FALSE(clean.Modified());

    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("X"));
    // Takes away [A] but not [A\B]: a section is matched by its whole name, not by how it begins.
    ini.EraseSection(QStringLiteral("a"));
    TStringList out;
    ini.GetStrings(out);
    EXPECT_EQ(lines(out), (QStringList{QStringLiteral("[A\\B]"), QStringLiteral("z=3"), QString(), QStringLiteral("[C]"),
                                       QString()}));
    ini.WriteString(QStringLiteral("a"), QStringLiteral("y"), QStringLiteral("back"));
    ini.GetStrings(out);
    // The lines end with "[a]", "y=back" and an empty one, so the header is third from the end. An
    // erased section that is written again comes last, in the new spelling, and not in its old
    // place.
    EXPECT_EQ(out[out.Count() - 3], QStringLiteral("[a]"));
}

TEST_F(MemIniFileTest, AutoSaveWritesChangesWhenItGoesAndNeverThrows)
{
    const QString file = path("auto.ini");
    {
        TAutoSaveMemIniFile ini(file);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    }
    EXPECT_EQ(readBytes(file), QByteArray("[S]\r\nk=v\r\n\r\n"));

    // Reading alone leaves the file alone.
    {
        const TAutoSaveMemIniFile ini(file);
        // Removing the file while the object lives makes a write by the destructor visible: the
        // file would be back after the block.
        ASSERT_TRUE(QFile::remove(file));
    }
    EXPECT_FALSE(QFile::exists(file));

    // The folders do not exist and UpdateFile does not make them, so the save fails.
    const QString unwritable = path("missing/folder/x.ini");
    {
        TAutoSaveMemIniFile ini(unwritable);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        EXPECT_THROW(ini.UpdateFile(), EQORError);
        // A failed save must keep the change marked as unsaved, so that the destructor still has
        // something to write.
        EXPECT_TRUE(ini.Modified());
    }   // the destructor swallows the same failure
    EXPECT_FALSE(QFile::exists(unwritable));
}

TEST_F(MemIniFileTest, AnExistingFileThatCannotBeReadIsAnError)
{
    // A folder under the file's name exists but cannot be opened as a file, so reading fails
    // whatever rights the test runs with.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dir.ini")));
    EXPECT_THROW(TMemIniFile ini(path("dir.ini")), EQORError);

    // A file that does not exist is no error; the object simply starts empty.
    TMemIniFile ini(path("none.ini"));
    writeBytes(path("later.ini"), "[L]\nk=1\n");
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    // With true, the content is replaced by that of the new file: the unsaved [S] is dropped, [L]
    // is loaded, and nothing counts as changed.
    ini.Rename(path("later.ini"), true);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("L"), QStringLiteral("k"), 0), 1);
    EXPECT_FALSE(ini.Modified());
}

// What the program writes into its own INI files reads back as written, through the file and
// through the lines it hands on (the typed-texts dictionary), whatever the text: blanks at
// either end, line breaks, what opens a header or a comment, "=" in a name, "%", characters
// outside Windows-1250 and long values.
TEST_F(MemIniFileTest, AnyTextWrittenReadsBackAsWritten)
{
    // "%41" must come back as three characters and not as the letter A, whose code is 0x41. The
    // Cyrillic text and the emoji have no byte in Windows-1250, and the emoji takes two UTF-16
    // units that must stay together.
    const QString texts[] = {
        QStringLiteral(" lead"), QStringLiteral("trail "), QStringLiteral("  "), QStringLiteral("\t"),
        QStringLiteral("a\r\nb"), QStringLiteral("a\nb"), QStringLiteral("\r"), QStringLiteral("x=y"),
        QStringLiteral("[x]"), QStringLiteral(";x"), QStringLiteral("%41"), QStringLiteral("100%"), QStringLiteral("%u0041"),
        QStringLiteral("%"), QStringLiteral("Zażółć ŁÓDŹ"), QStringLiteral("Привет"), QStringLiteral("a😀b"),
        QStringLiteral("\"q\""), QStringLiteral("a,b"), QStringLiteral("/home/jan/Zeznania 2007/"), QString(20000, u'x'),
    };
    // In "a=b" the first "=" must not be taken for the one that parts name and value.
    const QString names[] = {QStringLiteral("Plain"), QStringLiteral("a=b"), QStringLiteral("[h]"), QStringLiteral(";c"),
                             QStringLiteral(" n "), QStringLiteral("Имя"), QStringLiteral("%")};
    const QString sections[] = {QStringLiteral("S"), QStringLiteral(" s "), QStringLiteral("[x]"), QStringLiteral("Раздел"),
                                QStringLiteral("a%41")};
    const QString file = path("any.ini");
    {
        TMemIniFile ini(file);
        // The index keeps the keys apart, so no text overwrites another: 5 sections with 7 names
        // and 21 texts make 735 entries. It also turns the name "%" into keys such as "%20", which
        // must not be read as a blank.
        for (const QString& section : sections)
            for (const QString& name : names)
                for (int i = 0; i < int(std::size(texts)); ++i)
                    ini.WriteString(section, name + QString::number(i), texts[i]);
        ini.UpdateFile();
    }
    const TMemIniFile fromFile(file);
    TMemIniFile fromLines;
    {
        // These lines must be in the form that SetStrings expects, or the texts would be altered
        // on this second trip though the file itself was right.
        TStringList lines;
        fromFile.GetStrings(lines);
        fromLines.SetStrings(lines);
    }
    // The cast gives both pointers the same type, which the braced list needs: fromFile is const
    // and fromLines is not.
    for (const TMemIniFile* ini : {&fromFile, static_cast<const TMemIniFile*>(&fromLines)})
        for (const QString& section : sections)
            for (const QString& name : names)
                for (int i = 0; i < int(std::size(texts)); ++i) {
                    // The default is none of the texts, so a lost key cannot pass for a match.
                    const QString read = ini->ReadString(section, name + QString::number(i), QStringLiteral("<none>"));
                    // Comparing inside EXPECT_TRUE keeps the text of 20000 characters out of a
                    // failure message, which shows at most 40.
                    EXPECT_TRUE(read == texts[i]) << "[" << section.toStdString() << "] " << name.toStdString() << i
                                                  << " read " << read.left(40).toStdString();
                }
}
