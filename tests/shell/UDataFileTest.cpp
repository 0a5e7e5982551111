/*
 * Checks how a document set is written to disk, backed up, exported as transfer text and read
 * back. Documents built from one fixture form go through WriteDataFile or TSetTextWriter, and the
 * tests then look at the raw bytes, at the records TF3IFile or TDataFileReader hands back, and at
 * the questions collected by a scripted answerer. The fixture moves settings and special folders
 * into a temporary folder, so a test starts from its own state. Failure cases first save a good
 * file, then put an obstacle in the way (a folder, a read-only or full disk, a size limit) and
 * compare the old bytes afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "formengine/UDIG.h"
#include "formengine/UDataText.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulRoutines.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/UFolders.h"
#include "foundation/UQORUtils.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "docwindow/UDataFile.h"
#include "platform/SafeFile.h"
#include "../FailingDisk.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a document in the order the loader needs: the definition is parsed, fields are made from
// it, and only then is the data text loaded into those fields. Value lands in field 10 and the ID
// is derived from Symbol, so PITO_15 gets "id-PITO_15", which the code page warning quotes later.
std::unique_ptr<TFormulData> newDocument(const QString& Symbol, const QString& Value)
{
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    lines.LoadFromFile(QStringLiteral(ZEFO_FIXTURES "/datatext/form.txt"));
    ParseDefinitionText(&lines, &doc->OwnElements(), 1);
    BuildFormulFields(doc.get(), &doc->Fields());
    TStringList data;
    // The data is one text split into lines, so a Value holding a line break would spill into a
    // line of its own. A test that needs such a value sets the field directly instead.
    data.SetText(u"[PARAM]\nID=id-"_s + Symbol + u"\n[FormulData]\n10="_s + Value + u'\n');
    LoadDataFromStrings(*doc, &data, false, false, false);
    // The symbol and the project file name are set by hand because the data text carries neither.
    // The writer puts both in the record header, for example ProjectSymbol=PIT37_12 and
    // ProjectFileName=PIT37_12.AFDef.
    doc->SetFormSymbol(Symbol);
    doc->SetVariable(u"ProjectFileName"_s, Symbol + u".AFDef"_s);
    return doc;
}

// The caption is asked from the program and not typed into the expected texts, so those that
// contain it follow a change of the product name.
QString productCaption()
{
    QString caption;
    GetProductCaption(caption);
    return caption;
}

// A file that cannot be opened gives the same empty array as an empty file. A test that compares
// contents before and after a failure should therefore first make sure that the earlier bytes are
// not empty.
QByteArray fileBytes(const QString& Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DataFileTest : public ::testing::Test {
protected:
    // The settings root and the special folders are moved before the application parameters are
    // freed, so parameters created from here on belong to the temporary folder and not to the
    // user's settings.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
        SetParamList({});
    }
    // Switches and parameters a test has set must not reach the next one. The temporary folder
    // still exists at this point, because the fixture's members are destroyed only after TearDown.
    void TearDown() override
    {
        SetParamList({});
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    QString path(const QString& Name) const { return root.filePath(Name); }

    // A container whose records are the given texts (lines split at "\n").
    QString container(const QString& Name, const QStringList& Records)
    {
        const QString file = path(Name);
        TF3IFile f(file, true);
        for (const QString& r : Records)
            f.WriteStrings(r.split(u'\n'), true, QString(), false);
        // A helper that returns a value cannot use ASSERT_TRUE, which needs a void function. A
        // failed write is therefore recorded here, and the test goes on with the file name.
        EXPECT_TRUE(f.SaveToDisk());
        return file;
    }

    QTemporaryDir root;
    // Declared before the scope that is built from it, since members are initialised in order of
    // declaration and destroyed in reverse. GoogleTest makes a new fixture for every test, so the
    // list of questions starts empty each time.
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
};

}   // namespace

// The record has to match byte for byte in three rounds: without a switch, with -NOZIP on the
// command line, and with the NOZIP parameter. Only the first round may compress it, and the
// payload read back is the same in all three.
TEST_F(DataFileTest, OneDocumentRecordIsByteExactCompressedUnlessNozip)
{
    enum Switch { None, CommandLine, Parameter };
    for (const Switch sw : {None, CommandLine, Parameter}) {
        SCOPED_TRACE(int(sw));
        // Both switches are set in every round, also to their off state, so that a round does not
        // inherit the setting of the one before it.
        SetParamList(sw == CommandLine ? QStringList{u"-NOZIP="_s} : QStringList{});
        ApliParams()->SetParam(u"NOZIP"_s, sw == Parameter);
        auto doc = newDocument(u"PIT37_12"_s, u"Zażółć"_s);
        const QString file = path(u"set.ZEFO2007NG"_s);
        ASSERT_EQ(WriteDataFile(file, {doc.get()}, false, false, false), TDataFileWriteResult::Saved);

        TStringList text;
        // The header lines are typed out below, while the body comes from the document's own text
        // writer. The test thus fixes the header, the order and the CRLF line ends, not the full
        // layout of the document data.
        SaveAllDataToStrings(*doc, &text, false, false, false, true);
        const QByteArray expected = Codec1250::fromUnicode(
            u"[FileInfo]\r\nUseSymbols=PIT37_12\r\n[Files]\r\nProjectSymbol=PIT37_12\r\n"
            u"ProjectFileName=PIT37_12.AFDef\r\nDedicationId=ZEFO2006NG_1_1\r\nDedicationName="_s
            + productCaption() + u"\r\n"_s + text.Text());

        TF3IFile f(file, false);
        EXPECT_EQ(f.RecordCount(), 1);
        QByteArray payload;
        f.ReadRecord(payload);
        EXPECT_EQ(f.LastError(), 0);
        EXPECT_TRUE(f.CurrentHeader().IsText);
        EXPECT_FALSE(f.CurrentHeader().Scrambled);
        EXPECT_EQ(f.CurrentHeader().Compressed, sw == None);
        EXPECT_TRUE(f.Eof());
        EXPECT_EQ(payload, expected);
        // The expected payload was encoded with Codec1250 itself, so this line checks the encoding
        // independently: ż, ó, ł and ć have to be the bytes BF, F3, B3 and E6.
        EXPECT_TRUE(payload.contains("10=Za\xBF\xF3\xB3\xE6\r\n"));
        EXPECT_TRUE(productCaption().endsWith(u" wersja 1.1"_s));
        // The [BEGINDATA] and [ENDDATA] frame belongs to the transfer text; a record in the
        // container is bounded by the container itself.
        EXPECT_FALSE(payload.contains("[ENDDATA]"));
    }
}

// What the code page cannot hold is written as "?": the save goes on, and the user is told
// where, once the set is saved; a set that holds none is saved without a word.
TEST_F(DataFileTest, CharactersTheFileCannotHoldAreToldOnceTheSetIsSaved)
{
    auto plain = newDocument(u"PIT37_12"_s, u"Zażółć"_s);
    // Of the characters here ú exists in Windows-1250 as byte FA, while Ñ and ☺ do not. The value
    // is therefore stored as "?and", FA, a space and "?", and the message lists just the two lost
    // characters.
    auto foreign = newDocument(u"PITO_15"_s, u"\"Ñandú ☺\""_s);
    const QString file = path(u"set.ZEFO2007NG"_s);
    ASSERT_EQ(WriteDataFile(file, {plain.get()}, false, false, false), TDataFileWriteResult::Saved);
    EXPECT_TRUE(answers->asked().empty());

    ASSERT_EQ(WriteDataFile(file, {plain.get(), foreign.get()}, false, false, false), TDataFileWriteResult::Saved);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"W poz. 10 dokumentu PITO_15 (ID id-PITO_15) znaki spoza strony kodowej Windows-1250 (Ñ, ☺) "
              u"zapisano jako \"?\"."_s);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Warning);
    TF3IFile f(file, false);
    QByteArray payload;
    // The first read returns the plain document and is overwritten by the second, which is the
    // record with the replaced characters.
    f.ReadRecord(payload);
    f.ReadRecord(payload);
    EXPECT_TRUE(payload.contains("10=\"?and\xFA ?\"\r\n")) << payload.constData();
}

// A "˙" typed into a text is the character of byte 255, which the file uses for a line
// break: it comes back as the character, beside a line break of the same text.
TEST_F(DataFileTest, ATypedDotAboveSurvivesSavingAndReadingBesideALineBreak)
{
    const QString typed = u"Wiersz˙pierwszy\r\ndrugi ˙"_s;
    auto doc = newDocument(u"PIT37_12"_s, u"x"_s);
    // The value goes straight into the field, because the CRLF inside it would break the
    // line-based data text of newDocument.
    doc->FindField(u"10"_s)->SetValue(typed);
    doc->SetNote(u"Uwaga˙"_s);
    const QString file = path(u"set.ZEFO2007NG"_s);
    ASSERT_EQ(WriteDataFile(file, {doc.get()}, false, false, false), TDataFileWriteResult::Saved);
    EXPECT_TRUE(answers->asked().empty());

    TDataFileReader reader(file);
    ASSERT_EQ(reader.Open(), TDataFileReader::TOpenResult::Data);
    QStringList record;
    ASSERT_TRUE(reader.NextRecord(record));
    // The target starts with "y" and without the note, so a load that did nothing could not pass
    // for a successful one.
    auto reread = newDocument(u"PIT37_12"_s, u"y"_s);
    TStringList lines;
    lines.AddStrings(record);
    LoadDataFromStrings(*reread, &lines, false, false, false);
    EXPECT_EQ(reread->FindField(u"10"_s)->GetValueText(), typed);
    EXPECT_EQ(reread->Note(), u"Uwaga˙"_s);
}

// Two documents give two framed blocks. The [FileInfo] section stands only in the first, right
// after its opening line, and its UseSymbols already names both documents, so a reader knows the
// whole set from the start.
TEST_F(DataFileTest, TransferTextWrapsEachDocumentAndOnlyTheFirstCarriesFileInfo)
{
    auto a = newDocument(u"PIT37_12"_s, u"a"_s);
    auto b = newDocument(u"PITO_2"_s, u"b"_s);
    TStringList out;
    SaveSetToStrings({a.get(), b.get()}, out, false, false, false);
    const QStringList lines = out.ToStringList();
    EXPECT_EQ(lines.count(u"[BEGINDATA]"_s), 2);
    EXPECT_EQ(lines.count(u"[ENDDATA]"_s), 2);
    EXPECT_EQ(lines.count(u"[FileInfo]"_s), 1);
    EXPECT_EQ(lines.value(1), u"[FileInfo]"_s);
    EXPECT_EQ(lines.value(2), u"UseSymbols=PIT37_12,PITO_2"_s);
    EXPECT_EQ(lines.last(), u"[ENDDATA]"_s);
}

TEST_F(DataFileTest, BackupHoldsThePreviousFile)
{
    const QString file = path(u"zeznanie.ZEFO2007NG"_s);
    const QString backup = path(u"zeznanie.~ZEFO2007NG"_s);
    EXPECT_EQ(DataFileBackupName(file), backup);
    // Only a suffix in the last part of the path is replaced. The dot in the folder name b.c does
    // not count, so a file without a suffix simply gets the backup suffix added.
    EXPECT_EQ(DataFileBackupName(u"/a/b.c/plik"_s), u"/a/b.c/plik.~ZEFO2007NG"_s);

    auto doc = newDocument(u"PIT37_12"_s, u"pierwsza"_s);
    ASSERT_EQ(WriteDataFile(file, {doc.get()}, false, false, false), TDataFileWriteResult::Saved);
    EXPECT_FALSE(QFile::exists(backup));   // nothing to copy yet
    const QByteArray first = fileBytes(file);

    auto second = newDocument(u"PIT37_12"_s, u"druga"_s);
    ASSERT_EQ(WriteDataFile(file, {second.get()}, false, false, false), TDataFileWriteResult::Saved);
    // The backup is the file as it was before this save, byte for byte, and not a copy of what has
    // just been written.
    EXPECT_EQ(fileBytes(backup), first);
    EXPECT_NE(fileBytes(file), first);

    // An old backup is replaced, not kept.
    ASSERT_EQ(WriteDataFile(file, {doc.get()}, false, false, false), TDataFileWriteResult::Saved);
    // This third save writes the first document again, so a backup still equal to the first file
    // would mean that the one from the previous save had never been replaced.
    EXPECT_NE(fileBytes(backup), first);
}

// The old backup goes only when a complete new copy takes its place.
TEST_F(DataFileTest, OldBackupStaysUntilANewCopyReplacesIt)
{
    const QString file = path(u"kopia.ZEFO2007NG"_s);
    const QString backup = path(u"kopia.~ZEFO2007NG"_s);
    // ASSERT_TRUE leaves only this lambda, so a failed open is reported but does not stop the
    // test. Opening for writing empties a file that exists, so the given bytes are its whole
    // content.
    const auto write = [](const QString& Name, const QByteArray& Bytes) {
        QFile f(Name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
    };
    write(backup, "stara kopia");

    // Nothing to copy (the data file is gone, or is a folder): the old backup is kept.
    MakeDataFileBackup(file);
    EXPECT_EQ(fileBytes(backup), QByteArray("stara kopia"));
    // A folder now takes the data file's own name, the second way of having nothing to copy. It
    // has to be removed again before a real file can be written there.
    ASSERT_TRUE(QDir().mkpath(file));
    MakeDataFileBackup(file);
    EXPECT_EQ(fileBytes(backup), QByteArray("stara kopia"));
    ASSERT_TRUE(QDir(file).removeRecursively());

    // A data file that cannot be read leaves the old backup too.
    write(file, "nowe dane");
    // Root can read a file whatever its permission bits say, so the unreadable case can be staged
    // only under another user.
    if (geteuid() != 0) {
        QFile::setPermissions(file, QFileDevice::WriteOwner);
        MakeDataFileBackup(file);
        EXPECT_EQ(fileBytes(backup), QByteArray("stara kopia"));
        // Reading is allowed again, because the next step needs the same file as a good source.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A readable one replaces it whole, and no temporary copy is left beside it.
    const QStringList before = QDir(root.path()).entryList(QDir::Files);
    MakeDataFileBackup(file);
    EXPECT_EQ(fileBytes(backup), QByteArray("nowe dane"));
    // The backup existed before the call as well, so a correct replacement leaves the list of
    // names unchanged; a forgotten temporary copy would add one.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), before);
}

// Two refusals with different results: a folder under the target name counts as WriteProtected, a
// parent folder that does not exist as Failed. Each shows one message, and neither creates a file.
TEST_F(DataFileTest, RefusedSaveLeavesTheFileAndShowsTheMessage)
{
    // A folder in place of the file cannot be opened for writing.
    const QString busy = path(u"zajety.ZEFO2007NG"_s);
    ASSERT_TRUE(QDir().mkpath(busy));
    auto doc = newDocument(u"PIT37_12"_s, u"x"_s);
    EXPECT_EQ(WriteDataFile(busy, {doc.get()}, false, false, false), TDataFileWriteResult::WriteProtected);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              DataFileWriteProtectedText()
                  + u"\nPod nazwą \"%1\" jest folder, a nie zwykły plik: program go nie zastępuje."_s.arg(busy));
    EXPECT_EQ(answers->asked()[0].question.caption, u"UWAGA !"_s);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Error);

    // The folder "brak" is never created, so there is nowhere to put the file. Only the path is
    // looked for in the message, which leaves the rest of its wording free.
    const QString nowhere = path(u"brak/plik.ZEFO2007NG"_s);
    EXPECT_EQ(WriteDataFile(nowhere, {doc.get()}, false, false, false), TDataFileWriteResult::Failed);
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_TRUE(answers->asked()[1].question.text.contains(nowhere));
    EXPECT_FALSE(QFile::exists(nowhere));
}

// A folder where the backup belongs: the set is saved without one, and the user is told.
TEST_F(DataFileTest, BackupNameHeldByAFolderIsTold)
{
    const QString file = path(u"zeznanie.ZEFO2007NG"_s);
    const QString backup = path(u"zeznanie.~ZEFO2007NG"_s);
    auto first = newDocument(u"PIT37_12"_s, u"pierwsza"_s);
    auto second = newDocument(u"PIT37_12"_s, u"druga"_s);
    ASSERT_EQ(WriteDataFile(file, {first.get()}, false, false, false), TDataFileWriteResult::Saved);
    // The folder is made after the first save, which had nothing to back up. The second save is
    // the first to need the backup name and finds it taken.
    ASSERT_TRUE(QDir().mkdir(backup));
    const QByteArray before = fileBytes(file);

    // A missing backup does not fail the save: the result stays Saved, the new bytes are in place,
    // and the message is a Warning and not an Error.
    EXPECT_EQ(WriteDataFile(file, {second.get()}, false, false, false), TDataFileWriteResult::Saved);
    EXPECT_NE(fileBytes(file), before);
    EXPECT_TRUE(QFileInfo(backup).isDir());
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Kopia zapasowa zestawu nie została utworzona. Pod nazwą \"%1\" jest folder, a nie zwykły plik: "
              u"program go nie zastępuje."_s.arg(backup));
    EXPECT_EQ(answers->asked()[0].question.caption, u"UWAGA !"_s);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Warning);
}

// Over a set on a read-only medium the known message gets the reason on its next line.
TEST_F(DataFileTest, SaveOverASetOnAReadOnlyMediumSaysWhy)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString file = disk.filePath(u"zeznanie.ZEFO2007NG"_s);
    auto doc = newDocument(u"PIT37_12"_s, u"pierwsza"_s);
    // The set is saved while the disk still takes writes, so the later refusal concerns a file
    // that exists and whose bytes can be compared.
    ASSERT_EQ(WriteDataFile(file, {doc.get()}, false, false, false), TDataFileWriteResult::Saved);
    const QByteArray saved = fileBytes(file);
    ASSERT_TRUE(disk.makeReadOnly());

    EXPECT_EQ(WriteDataFile(file, {doc.get()}, false, false, false), TDataFileWriteResult::WriteProtected);
    EXPECT_EQ(fileBytes(file), saved);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              DataFileWriteProtectedText() + u"\nFolder \"%1\" leży na nośniku tylko do odczytu."_s.arg(disk.path()));
}

// On a full disk neither the set nor its backup is emptied: the save fails and says why.
TEST_F(DataFileTest, SaveOnAFullDiskKeepsTheSetAndItsBackup)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString file = disk.filePath(u"zeznanie.ZEFO2007NG"_s);
    const QString backup = disk.filePath(u"zeznanie.~ZEFO2007NG"_s);
    auto first = newDocument(u"PIT37_12"_s, u"pierwsza"_s);
    auto second = newDocument(u"PIT37_12"_s, u"druga"_s);
    ASSERT_EQ(WriteDataFile(file, {first.get()}, false, false, false), TDataFileWriteResult::Saved);
    // The second save is what creates the backup. The set and its backup now hold different
    // documents, so mixing them up on the full disk would show in the comparison.
    ASSERT_EQ(WriteDataFile(file, {second.get()}, false, false, false), TDataFileWriteResult::Saved);
    const QByteArray saved = fileBytes(file);
    const QByteArray kept = fileBytes(backup);
    // fileBytes gives an empty array for an unreadable file too, so without these checks the
    // comparisons after the failed save could hold between two empty results.
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_TRUE(disk.fill());

    auto third = newDocument(u"PIT37_12"_s, u"trzecia"_s);
    EXPECT_EQ(WriteDataFile(file, {third.get()}, false, false, false), TDataFileWriteResult::Failed);
    EXPECT_EQ(fileBytes(file), saved);
    EXPECT_EQ(fileBytes(backup), kept);
    // One failed save gives one message. The backup, which could not be renewed either, does not
    // add a second.
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Nie można zapisać pliku \"%1\"!\nNa dysku zabrakło miejsca. Poprzednia zawartość pliku została "
              u"zachowana."_s.arg(file));
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Error);
}

// A transfer text that does not reach the disk whole never takes the place of the old one.
TEST_F(DataFileTest, TransferTextThatCannotBeWrittenWholeKeepsTheOldFile)
{
    const QString file = path(u"wynik.txt"_s);
    {
        // The block closes the file, so the old text is on disk before the writer is tried on the
        // same name.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("poprzedni wynik\r\n");
    }
    auto doc = newDocument(u"PIT37_12"_s, u"wartość"_s);
    TSetTextWriter writer;
    writer.AddSet({doc.get()}, true, true, false);
    // The whole text once, for its size; the disk then takes all but its last bytes.
    const QString whole = path(u"caly.txt"_s);
    ASSERT_TRUE(writer.SaveToFile(whole));
    // The limit is taken from a real run of the same writer, so it stays right when the text
    // changes: a text of 500 bytes would get a limit of 480. The full copy has to be written
    // before this line, as the limit then holds until the end of the test.
    const ScopedFileSizeLimit limit(rlim_t(QFileInfo(whole).size() - 20));
    ASSERT_TRUE(limit.active());
    QString failure;
    // The reason comes back through the second argument, and the old 17 bytes must still be there,
    // neither emptied nor partly overwritten.
    EXPECT_FALSE(writer.SaveToFile(file, &failure));
    EXPECT_EQ(failure, u"Zapis na dysk nie powiódł się. Plik przekroczył największy rozmiar dozwolony przez system. "
                       u"Poprzednia zawartość pliku została zachowana."_s);
    EXPECT_EQ(fileBytes(file), QByteArray("poprzedni wynik\r\n"));
}

// What the user saves is theirs alone: a new set, its backup and a transfer text are
// readable by the owner only; a file that exists keeps the permissions it has.
TEST_F(DataFileTest, SavedFilesAreReadableByTheOwnerOnly)
{
    const QString file = path(u"prywatny.ZEFO2007NG"_s);
    const QString backup = path(u"prywatny.~ZEFO2007NG"_s);
    const QString text = path(u"prywatny.txt"_s);
    auto doc = newDocument(u"PIT37_12"_s, u"x"_s);
    ASSERT_EQ(WriteDataFile(file, {doc.get()}, false, false, false), TDataFileWriteResult::Saved);
    // The same set is saved twice because the first save leaves no backup whose mode could be
    // checked.
    ASSERT_EQ(WriteDataFile(file, {doc.get()}, false, false, false), TDataFileWriteResult::Saved);
    TSetTextWriter writer;
    writer.AddSet({doc.get()}, true, true, false);
    ASSERT_TRUE(writer.SaveToFile(text));
    // The mask keeps the permission bits and drops the file type, so a regular file of mode
    // 0100600 gives 0600. A file that cannot be examined gives -1, which matches none of the
    // expected modes.
    const auto mode = [](const QString& Name) {
        struct stat st = {};
        return ::stat(QFile::encodeName(Name).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    EXPECT_EQ(mode(file), 0600);
    EXPECT_EQ(mode(backup), 0600);
    EXPECT_EQ(mode(text), 0600);

    // 0640 differs from the 0600 a new file gets, so the check after the next save can tell kept
    // permissions from ones set afresh.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_EQ(WriteDataFile(file, {doc.get()}, false, false, false), TDataFileWriteResult::Saved);
    EXPECT_EQ(mode(file), 0640);
}

TEST_F(DataFileTest, RoundTripHandsOutEveryRecordAndMarksDamage)
{
    SetParamList({u"-NOZIP="_s});   // plain records, so one byte can be spoiled
    auto a = newDocument(u"PIT37_12"_s, u"Zażółć"_s);
    auto b = newDocument(u"PITO_2"_s, u"drugi"_s);
    const QString file = path(u"set.ZEFO2007NG"_s);
    ASSERT_EQ(WriteDataFile(file, {a.get(), b.get()}, false, false, false), TDataFileWriteResult::Saved);

    {
        TDataFileReader reader(file);
        ASSERT_EQ(reader.Open(), TDataFileReader::TOpenResult::Data);
        EXPECT_EQ(reader.DedicationId(), u"ZEFO2006NG_1_1"_s);
        QStringList lines;
        ASSERT_TRUE(reader.NextRecord(lines));
        // Only the first record of the set begins with [FileInfo]; the second starts directly with
        // [Files].
        EXPECT_EQ(lines.value(0), u"[FileInfo]"_s);
        EXPECT_TRUE(lines.contains(u"10=Zażółć"_s));
        ASSERT_TRUE(reader.NextRecord(lines));
        EXPECT_EQ(lines.value(0), u"[Files]"_s);
        EXPECT_TRUE(lines.contains(u"ProjectSymbol=PITO_2"_s));
        EXPECT_FALSE(reader.NextRecord(lines));
    }

    QByteArray bytes = fileBytes(file);
    const qsizetype at = bytes.indexOf("drugi");
    ASSERT_GT(at, 0);
    // One letter changes and the length stays the same, so the container's structure is still
    // intact and only the content of the second record is wrong.
    bytes[at] = 'D';
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closing writes the buffered bytes out; the reader below opens the file by name and has to
    // see the spoiled version.
    out.close();

    TDataFileReader reader(file);
    ASSERT_EQ(reader.Open(), TDataFileReader::TOpenResult::Data);
    QStringList lines;
    ASSERT_TRUE(reader.NextRecord(lines));
    EXPECT_NE(lines.last(), DataFileDamageLines().last());
    // Damage does not end the reading. The record is still handed out, with two lines added at its
    // end that put Err3 into [PARAM], while the undamaged first record gets none.
    ASSERT_TRUE(reader.NextRecord(lines));
    EXPECT_EQ(lines.mid(lines.size() - 2), DataFileDamageLines());
    EXPECT_EQ(DataFileDamageLines(),
              QStringList({u"[PARAM]"_s, u"Err3=W odczytanych danych dokumentu stwierdzono uszkodzenia lub celowe zmiany !"_s}));
}

TEST_F(DataFileTest, ReadingStopsAfterARecordBeginningWithD3I)
{
    // Three records are written, but only two come back: the one beginning with [D3I] is still
    // handed out, and the record after it is not.
    const QString file = container(u"d3i.ZEFO2007NG"_s,
                                   {u"[Files]\nProjectSymbol=A\nDedicationId=ZEFO2006NG"_s, u"[D3I]\nx=1"_s,
                                    u"[Files]\nProjectSymbol=B"_s});
    TDataFileReader reader(file);
    ASSERT_EQ(reader.Open(), TDataFileReader::TOpenResult::Data);
    QStringList lines;
    EXPECT_TRUE(reader.NextRecord(lines));
    EXPECT_TRUE(reader.NextRecord(lines));
    EXPECT_EQ(lines.value(0), u"[D3I]"_s);
    EXPECT_FALSE(reader.NextRecord(lines));
}

TEST_F(DataFileTest, FileLevelChecksGiveTheirMessages)
{
    const QString caption = productCaption();
    QFile plain(path(u"tekst.ZEFO2007NG"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("[Files]\r\nProjectSymbol=PIT37_12\r\n");
    plain.close();
    const QString missing = path(u"brak.ZEFO2007NG"_s);

    // The rows go from a file that is missing or is no container, through a container of unknown
    // content and a form definition, to the kinds of data. The lower-case zefo2005ng is accepted.
    // A foreign DedicationId with a name yields a message that sends the user to that program,
    // while an empty one yields a message naming this program.
    const struct {
        QString file;
        TDataFileReader::TOpenResult result;
        QString message;   // empty: none shown
    } cases[] = {
        {missing, TDataFileReader::TOpenResult::Failed, u"Nie znalazłem pliku: "_s + missing + u" !"_s},
        {plain.fileName(), TDataFileReader::TOpenResult::Failed,
         u"Plik "_s + plain.fileName() + u" jest uzywany przez inną aplikację, ma nieznany format lub jest uszkodzony"_s},
        {container(u"obcy.f3i"_s, {u"[Inny]\nA=1"_s}), TDataFileReader::TOpenResult::Failed,
         u"Plik "_s + path(u"obcy.f3i"_s) + u" jest uzywany przez inną aplikację, ma nieznany format lub jest uszkodzony"_s},
        {container(u"wzor.AFDef"_s, {u".INF_V_1.0.0#N=x##"_s}), TDataFileReader::TOpenResult::Definition, QString()},
        {container(u"stary.ZEFO2006NG"_s, {u"[Files]\nProjectSymbol=A\nDedicationId=zefo2005ng"_s}),
         TDataFileReader::TOpenResult::Data, QString()},
        {container(u"inny.ZEFO2007NG"_s,
                   {u"[Files]\nProjectSymbol=A\nDedicationId=INNY_1\nDedicationName=Inny program"_s}),
         TDataFileReader::TOpenResult::Failed,
         u"Dane z pliku "_s + path(u"inny.ZEFO2007NG"_s)
             + u" są przeznaczone dla programu \"Inny program\". \n\nAby otworzyć plik uruchom program \"Inny program\"."_s},
        {container(u"pusty.ZEFO2007NG"_s, {u"[Files]\nProjectSymbol=A\nDedicationId="_s}),
         TDataFileReader::TOpenResult::Failed,
         u"Dane z pliku "_s + path(u"pusty.ZEFO2007NG"_s) + u" nie są przeznaczone dla programu \""_s + caption
             + u"\" !"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The answerer keeps the questions of the earlier rows, so each row is judged by how much
        // the count grows and by the last question.
        const size_t before = answers->asked().size();
        TDataFileReader reader(c.file);
        EXPECT_EQ(reader.Open(), c.result);
        if (c.message.isEmpty()) {
            EXPECT_EQ(answers->asked().size(), before);
            continue;
        }
        ASSERT_EQ(answers->asked().size(), before + 1);
        const Questions::Question& q = answers->asked().back().question;
        EXPECT_EQ(q.text, c.message);
        EXPECT_EQ(q.caption, u"UWAGA !"_s);
        EXPECT_EQ(q.kind, Questions::Kind::Error);
    }
}

// A whole copy of the old content that a write over the file cut short left beside it is named
// when the file is opened: a damaged file's message points to it, an open that succeeds warns.
TEST_F(DataFileTest, AnOpenNamesTheOldContentAWriteCutShortLeftBesideTheFile)
{
    // Plain text under the data file's name stands for a file cut short: it is no container, so
    // opening it has to fail. The other row is a sound container of an older kind, which opens.
    QFile torn(path(u"przerwany.ZEFO2007NG"_s));
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
    torn.write("[Files]\r\nProjectSymbol=PIT37_12\r\n");
    torn.close();
    const QString whole = container(u"caly.ZEFO2007NG"_s, {u"[Files]\nProjectSymbol=A\nDedicationId=zefo2005ng"_s});
    const struct {
        QString file;
        TDataFileReader::TOpenResult result;
        QString message;   // before the note
        Questions::Kind kind;
    } cases[] = {
        {torn.fileName(), TDataFileReader::TOpenResult::Failed,
         u"Plik "_s + torn.fileName() + u" jest uzywany przez inną aplikację, ma nieznany format lub jest uszkodzony\n\n"_s,
         Questions::Kind::Error},
        {whole, TDataFileReader::TOpenResult::Data, QString(), Questions::Kind::Warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The leftover copy keeps the full file name and adds a suffix, as in
        // caly.ZEFO2007NG.~ZEFO2007NG. The ordinary backup replaces the suffix and would be
        // caly.~ZEFO2007NG, so the two names do not clash. An empty file is enough here.
        QFile copy(c.file + u".~ZEFO2007NG"_s);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.close();
        const QString note = InterruptedWriteNote(c.file);
        // Without this check an empty note would make the comparison below pass for the damaged
        // file with no copy named at all.
        ASSERT_TRUE(note.contains(copy.fileName()));
        const size_t before = answers->asked().size();
        TDataFileReader reader(c.file);
        EXPECT_EQ(reader.Open(), c.result);
        // There is one question in both rows: a failed open joins the note to its error message,
        // and a successful one shows the note alone as a warning.
        ASSERT_EQ(answers->asked().size(), before + 1);
        EXPECT_EQ(answers->asked().back().question.text, c.message + note);
        EXPECT_EQ(answers->asked().back().question.kind, c.kind);
    }
}

// The handler's Action decides what becomes of data made for another program: 0 leaves the usual
// refusal with its message, 1 abandons the open without a word, 2 accepts the data as if it were
// the program's own.
TEST_F(DataFileTest, DedicationHandlerDecidesAboutAForeignKind)
{
    const QString file = container(u"inny.ZEFO2007NG"_s,
                                   {u"[Files]\nProjectSymbol=A\nDedicationId=INNY\nDedicationName=Inny"_s,
                                    u"[Files]\nProjectSymbol=B"_s});
    for (const int action : {0, 1, 2}) {
        SCOPED_TRACE(action);
        const size_t before = answers->asked().size();
        QStringList seen;
        TDataFileReader reader(file);
        const auto result = reader.Open([&](const QString& Name, QString& Kind, QString&, const QStringList& First,
                                            int& Action) {
            EXPECT_EQ(Name, file);
            EXPECT_EQ(Kind, u"INNY"_s);
            seen = First;
            Action = action;
        });
        // The handler gets the lines of the first record. This also proves that it was called,
        // since an untouched list would give an empty string here.
        EXPECT_EQ(seen.value(1), u"ProjectSymbol=A"_s);
        // Indexed by the action, so the order of the entries has to follow 0, 1, 2.
        const TDataFileReader::TOpenResult expected[] = {TDataFileReader::TOpenResult::Failed,
                                                          TDataFileReader::TOpenResult::Abandoned,
                                                          TDataFileReader::TOpenResult::Data};
        EXPECT_EQ(result, expected[action]);
        EXPECT_EQ(answers->asked().size(), before + (action == 0 ? 1 : 0));
        if (action == 2) {
            QStringList lines;
            // Open() had already read the first record to learn its kind, yet the reader still
            // hands it out first. Record B follows, and then the end, so nothing is lost or
            // repeated.
            ASSERT_TRUE(reader.NextRecord(lines));
            EXPECT_EQ(lines.value(1), u"ProjectSymbol=A"_s);
            ASSERT_TRUE(reader.NextRecord(lines));
            EXPECT_EQ(lines.value(1), u"ProjectSymbol=B"_s);
            EXPECT_FALSE(reader.NextRecord(lines));
        }
    }
}
