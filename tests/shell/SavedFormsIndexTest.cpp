// The index of saved sets: what a saved data file puts into it, how a save, a delete and
// a rebuild change it, and what no name or stored path can do to it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "formengine/UFormUtils.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/UFastMemIniFile.h"
#include "foundation/UFolders.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "savedforms/USavedFormsIndex.h"

#include "../RandomTexts.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray fileBytes(const QString& Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The index as text, lines joined by "|" (the empty line after each section dropped).
QString indexText(const QString& Name)
{
    QStringList lines = Codec1250::toUnicode(fileBytes(Name)).split(u"\r\n"_s);
    lines.removeAll(QString());
    return lines.join(u'|');
}

// One record of a saved set: the header lines of its form, then its field lines.
QStringList record(const QString& Symbol, const QStringList& Fields)
{
    return QStringList{u"[Files]"_s, u"ProjectSymbol="_s + Symbol, u"ProjectFileName="_s + Symbol + u".AFDEF"_s,
                       u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s, u"ID=D1"_s, u"[FormulData]"_s}
           + Fields;
}

struct SavedFormsIndex : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir docs;
    QString folder;
    QString index;

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
        folder = docs.filePath(u"Dokumenty"_s) + u'/';
        QDir().mkpath(folder);
        ApliParams()->SetSectionStore(u"UserFolders"_s, 0);
        ApliParams()->WriteSectionValue(u"UserFolders"_s, u"DocumentsDir_def"_s, folder);
        index = SavedFormsIndexFileName(u"ZEFO2007NG"_s);
    }
    void TearDown() override
    {
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    QString save(const QString& Name, const QList<QStringList>& Records)
    {
        const QString path = QDir(folder).filePath(Name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        TF3IFile file(path, true);
        for (const QStringList& r : Records)
            file.WriteStrings(r, true, QString(), false);
        file.SaveToDisk();
        UpdateSavedFormsIndex(path, u"ZEFO2007NG"_s);
        return path;
    }
};

TEST(TitleCaseWords, FirstLetterOfEveryWordAndPartIsUpperCase)
{
    const std::pair<QString, QString> cases[] = {{u"KOWALSKA-NOWAK"_s, u"Kowalska-Nowak"_s},
                                                 {u"JAN MARIA"_s, u"Jan Maria"_s},
                                                 {u"o'neil"_s, u"O'neil"_s},
                                                 {u"ŻÓŁTOWSKA ŁUCJA"_s, u"Żółtowska Łucja"_s},
                                                 {QString(), QString()}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TitleCaseWords(in), out) << qPrintable(in);
}

TEST_F(SavedFormsIndex, ThreeSetsOfTwoTaxpayersGiveTheirEntries)
{
    save(u"a.ZEFO2007NG"_s,
         {record(u"PIT37_12"_s, {u"12=70010112345"_s, u"9=KOWALSKA-NOWAK"_s, u"10=\"JAN MARIA\""_s}),
          record(u"PITO_15"_s, {u"9=INNY"_s})});
    save(u"lata/b.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=70010112345"_s, u"9=KOWALSKA-NOWAK"_s,
                                                         u"10=\"JAN MARIA\""_s})});
    save(u"c.ZEFO2007NG"_s, {record(u"PIT38_4"_s, {u"10=80020254321"_s, u"7=DAVAREDA"_s, u"8=JAN"_s})});
    EXPECT_EQ(indexText(index),
              u"[podatnicy]|70010112345_KOWALSKA-NOWAK_JAN MARIA=Kowalska-Nowak Jan Maria|"
              u"80020254321_DAVAREDA_JAN=Davareda Jan|"
              u"[formul_70010112345_KOWALSKA-NOWAK_JAN MARIA]|a.ZEFO2007NG=a|lata\\b.ZEFO2007NG=b|"
              u"[formul_80020254321_DAVAREDA_JAN]|c.ZEFO2007NG=c"_s);
}

// The index names the taxpayers: the owner's alone, also when an older index was readable
// by others.
TEST_F(SavedFormsIndex, TheIndexIsTheOwnersAlone)
{
    constexpr QFileDevice::Permissions kOwnerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    const QStringList fields{u"12=70010112345"_s, u"9=KOWALSKA"_s, u"10=ANNA"_s};
    save(u"a.ZEFO2007NG"_s, {record(u"PIT37_12"_s, fields)});
    EXPECT_EQ(QFile::permissions(index), kOwnerOnly);
    ASSERT_TRUE(QFile::setPermissions(index, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    save(u"b.ZEFO2007NG"_s, {record(u"PIT37_12"_s, fields)});
    EXPECT_EQ(QFile::permissions(index), kOwnerOnly);
    EXPECT_TRUE(indexText(index).contains(u"b.ZEFO2007NG=b"_s));
}

TEST_F(SavedFormsIndex, KeysOfEmptyAndSpouseFields)
{
    struct Case {
        QStringList Record;
        QString Index;
    };
    const Case cases[] = {
        // Nothing known of the taxpayer.
        {record(u"PIT37_12"_s, {}), u"[podatnicy]|?=?|[formul_?]|s.ZEFO2007NG=s"_s},
        // The PESEL number alone.
        {record(u"PIT36_12"_s, {u"12=70010112345"_s}),
         u"[podatnicy]|70010112345__=?|[formul_70010112345__]|s.ZEFO2007NG=s"_s},
        // The spouse from the same record.
        {record(u"PIT37_12"_s, {u"12=1"_s, u"9=A"_s, u"10=B"_s, u"25=2"_s, u"22=C"_s, u"23=D"_s}),
         u"[podatnicy]|1_A_B=A B|2_C_D=C D|[formul_1_A_B]|s.ZEFO2007NG=s|[formul_2_C_D]|s.ZEFO2007NG=s"_s},
        // A name with a blank is stored quoted, and a field may carry a note after its value.
        {record(u"PIT37_12"_s, {u"12=1"_s, u"9=\"DE LA CRUZ\",no=uwaga"_s, u"10=\"JAN MARIA\""_s}),
         u"[podatnicy]|1_DE LA CRUZ_JAN MARIA=De La Cruz Jan Maria|[formul_1_DE LA CRUZ_JAN MARIA]|s.ZEFO2007NG=s"_s},
        // A form without a spouse part reads no spouse fields.
        {record(u"PIT28_13"_s, {u"10=3"_s, u"7=E"_s, u"8=F"_s, u"25=2"_s, u"22=C"_s, u"23=D"_s}),
         u"[podatnicy]|3_E_F=E F|[formul_3_E_F]|s.ZEFO2007NG=s"_s},
        // A set without a return adds nothing.
        {record(u"NIP3_1"_s, {u"12=1"_s, u"9=A"_s, u"10=B"_s}), QString()},
    };
    for (const Case& c : cases) {
        QFile::remove(index);
        save(u"s.ZEFO2007NG"_s, {c.Record});
        EXPECT_EQ(indexText(index), c.Index) << qPrintable(c.Record.join(u',')) << "\n" << qPrintable(indexText(index));
    }
}

TEST_F(SavedFormsIndex, SavingAgainMovesTheFileAndATaxpayerWithoutFilesGoes)
{
    save(u"a.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=1"_s, u"9=NOWAK"_s, u"10=EWA"_s})});
    save(u"b.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=1"_s, u"9=NOWAK"_s, u"10=EWA"_s})});
    save(u"a.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=1"_s, u"9=NOWAK-LIS"_s, u"10=EWA"_s})});
    EXPECT_EQ(indexText(index), u"[podatnicy]|1_NOWAK_EWA=Nowak Ewa|1_NOWAK-LIS_EWA=Nowak-Lis Ewa|"
                                u"[formul_1_NOWAK_EWA]|b.ZEFO2007NG=b|[formul_1_NOWAK-LIS_EWA]|a.ZEFO2007NG=a"_s);
    save(u"b.ZEFO2007NG"_s, {record(u"NIP3_1"_s, {})});
    EXPECT_EQ(indexText(index), u"[podatnicy]|1_NOWAK-LIS_EWA=Nowak-Lis Ewa|[formul_1_NOWAK-LIS_EWA]|a.ZEFO2007NG=a"_s);
}

TEST_F(SavedFormsIndex, AFileBesideTheFolderIsKeptByItsRelativePath)
{
    const QString outside = QDir(docs.path()).filePath(u"inne/x.ZEFO2007NG"_s);
    QDir().mkpath(QFileInfo(outside).absolutePath());
    {
        TF3IFile file(outside, true);
        file.WriteStrings(record(u"PIT37_12"_s, {u"12=1"_s, u"9=A"_s, u"10=B"_s}), true, QString(), false);
        file.SaveToDisk();
    }
    UpdateSavedFormsIndex(outside, u"ZEFO2007NG"_s);
    TFastMemIniFile ini(index);
    const QList<TIndexLine> files = ReadIndexSection(ini, u"formul_1_A_B"_s);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].RawName, u"..\\inne\\x.ZEFO2007NG"_s);
    EXPECT_EQ(files[0].Value, u"x"_s);
    EXPECT_EQ(QFileInfo(SavedFormsStoredPathToFile(files[0].RawName, folder)).canonicalFilePath(),
              QFileInfo(outside).canonicalFilePath());
}

TEST_F(SavedFormsIndex, NamesHoldingIniSyntaxCannotBreakTheIndex)
{
    const QString odd = u"x=y]; [z] %41 .ZEFO2007NG"_s;
    save(odd, {record(u"PIT37_12"_s, {u"12=1=2"_s, u"9=NO]WAK"_s, u"10=[EWA"_s})});
    save(u"zwykly.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=3"_s, u"9=LIS"_s, u"10=ADAM"_s})});

    // Two taxpayers, two file sections, and nothing else made of the names.
    TFastMemIniFile ini(index);
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.Count(), 3) << qPrintable(indexText(index));
    const QList<TIndexLine> taxpayers = ReadIndexSection(ini, u"podatnicy"_s);
    ASSERT_EQ(taxpayers.size(), 2);
    EXPECT_EQ(taxpayers[0].Name, u"1=2_NO]WAK_[EWA"_s);
    EXPECT_EQ(taxpayers[0].Value, u"No]wak [ewa"_s);
    EXPECT_EQ(taxpayers[1].Name, u"3_LIS_ADAM"_s);
    const QList<TIndexLine> files = ReadIndexSection(ini, SavedFormsFileSection(taxpayers[0].RawName));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].Value, u"x=y]; [z] %41 "_s);
    EXPECT_EQ(SavedFormsStoredPathToFile(files[0].RawName, folder), folder + odd);

    // Saved again, the odd file is found under its stored path and not listed twice.
    save(odd, {record(u"PIT37_12"_s, {u"12=1=2"_s, u"9=NO]WAK"_s, u"10=[EWA"_s})});
    TFastMemIniFile again(index);
    EXPECT_EQ(ReadIndexSection(again, SavedFormsFileSection(taxpayers[0].RawName)).size(), 1);
    EXPECT_EQ(DecodeIndexText(EncodeIndexText(u" a\\b\r\nc żółć € \u4e2d "_s)), u" a\\b\r\nc żółć € \u4e2d "_s);
}

TEST_F(SavedFormsIndex, DeletingRemovesOnlyFilesInsideTheDocumentsFolder)
{
    const QString inside = save(u"a.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=1"_s, u"9=A"_s, u"10=B"_s})});
    // Files that an index entry may point at from outside: beside the folder, and behind a
    // link that leads out of it.
    const QString beside = QDir(docs.path()).filePath(u"cenny.ZEFO2007NG"_s);
    QFile(inside).copy(beside);
    QTemporaryDir elsewhere;
    const QString far = QDir(elsewhere.path()).filePath(u"f.ZEFO2007NG"_s);
    QFile(inside).copy(far);
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder + u"link"_s));
    UpdateSavedFormsIndex(beside, u"ZEFO2007NG"_s);
    const QByteArray before = fileBytes(index);

    for (const QString& path : {folder + u"../cenny.ZEFO2007NG"_s, folder + u"link/f.ZEFO2007NG"_s, beside}) {
        EXPECT_FALSE(DeleteSavedFormsFile(path)) << qPrintable(path);
        EXPECT_EQ(fileBytes(index), before);
    }
    EXPECT_TRUE(QFileInfo::exists(beside));
    EXPECT_TRUE(QFileInfo::exists(far));

    EXPECT_TRUE(DeleteSavedFormsFile(inside));
    EXPECT_FALSE(QFileInfo::exists(inside));
    EXPECT_EQ(indexText(index), u"[podatnicy]|1_A_B=A B|[formul_1_A_B]|..\\cenny.ZEFO2007NG=cenny"_s);
    // A missing file outside is only taken off the list.
    QFile::remove(beside);
    EXPECT_TRUE(DeleteSavedFormsFile(folder + u"../cenny.ZEFO2007NG"_s));
    EXPECT_EQ(indexText(index), u"[podatnicy]"_s);
}

// A NUL ends the name the system sees where Qt's checks go on reading it: such a name is
// never inside, whatever the rest of it spells.
TEST_F(SavedFormsIndex, OnlyACanonicalPathWithoutANulIsInsideTheFolder)
{
    ASSERT_TRUE(QDir().mkpath(folder + u"x"_s));
    const QChar nul(0);
    const struct {
        QString file;
        bool inside;
    } cases[] = {
        {folder + u"a.ZEFO2007NG"_s, true},
        {folder + u"x/a.ZEFO2007NG"_s, true},
        {folder + u"x/../a.ZEFO2007NG"_s, true},
        {folder + u"../x"_s, false},
        {folder + u"../x"_s + nul, false},
        {folder + u"x"_s + nul + u"/../../cenny.ZEFO2007NG"_s, false},
        {folder + u"x/"_s + nul + u"/../../../cenny.ZEFO2007NG"_s, false},
        {folder + u"a"_s + nul + u".ZEFO2007NG"_s, false},
        {folder + u".."_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInsideFolder(c.file, folder), c.inside) << qPrintable(QString(c.file).replace(nul, u"<NUL>"_s));
    EXPECT_FALSE(IsInsideFolder(folder + u"a.ZEFO2007NG"_s, folder + nul));
    EXPECT_FALSE(IsInsideFolder(folder + u"a.ZEFO2007NG"_s, folder + u"x"_s + nul + u"/.."_s));
}

TEST_F(SavedFormsIndex, RebuildMakesTheIndexAnewFromTheFolder)
{
    save(u"a.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=1"_s, u"9=A"_s, u"10=B"_s})});
    const QString gone = save(u"g.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=1"_s, u"9=A"_s, u"10=B"_s})});
    const QString alone = save(u"h.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=9"_s, u"9=C"_s, u"10=D"_s})});
    QFile::remove(gone);
    QFile::remove(alone);
    // Found by the rebuild only: put there outside the program, in a sub-folder; and a
    // backup copy, which is no data file.
    const QString sub = QDir(folder).filePath(u"2007/k.zefo2007ng"_s);
    QDir().mkpath(QFileInfo(sub).absolutePath());
    QFile::copy(folder + u"a.ZEFO2007NG"_s, sub);
    QFile::copy(folder + u"a.ZEFO2007NG"_s, folder + u"a.~ZEFO2007NG"_s);

    QStringList visited;
    ASSERT_TRUE(BuildSavedFormsIndex(folder, u"ZEFO2007NG"_s, u".ZEFO2007NG"_s, [&](const QString& Path) {
        visited << Path;
        return false;
    }));
    EXPECT_EQ(indexText(index), u"[podatnicy]|1_A_B=A B|[formul_1_A_B]|a.ZEFO2007NG=a|2007\\k.zefo2007ng=k"_s);
    EXPECT_TRUE(visited.contains(sub));
}

TEST_F(SavedFormsIndex, AStoppedRebuildLeavesTheOldIndexAsItWas)
{
    save(u"a.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=1"_s, u"9=A"_s, u"10=B"_s})});
    QFile::copy(folder + u"a.ZEFO2007NG"_s, folder + u"b.ZEFO2007NG"_s);
    const QByteArray before = fileBytes(index);
    ASSERT_FALSE(before.isEmpty());

    // Stopped at the second path.
    int calls = 0;
    EXPECT_FALSE(BuildSavedFormsIndex(folder, u"ZEFO2007NG"_s, u".ZEFO2007NG"_s, [&](const QString&) {
        return ++calls == 2;
    }));
    EXPECT_EQ(fileBytes(index), before);
}

// A data file that cannot be read, a FIFO or one that is no container, is left out of the
// list made anew and named once; every other file is listed.
TEST_F(SavedFormsIndex, ARebuildListsEveryFileItCanReadAndNamesTheOthersOnce)
{
    save(u"a.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=1"_s, u"9=A"_s, u"10=B"_s})});
    save(u"z/b.ZEFO2007NG"_s, {record(u"PIT37_12"_s, {u"12=2"_s, u"9=C"_s, u"10=D"_s})});
    const QString fifo = folder + u"m/potok.ZEFO2007NG"_s;
    ASSERT_TRUE(QDir().mkpath(folder + u"m"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString bad = folder + u"n/zly.ZEFO2007NG"_s;
    ASSERT_TRUE(QDir().mkpath(folder + u"n"_s));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("to nie jest plik danych");
    f.close();
    QFile::remove(index);

    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    const Questions::ScopedAnswerer scope(answers);
    ASSERT_TRUE(BuildSavedFormsIndex(folder, u"ZEFO2007NG"_s, u".ZEFO2007NG"_s, {}));
    EXPECT_EQ(indexText(index),
              u"[podatnicy]|1_A_B=A B|2_C_D=C D|[formul_1_A_B]|a.ZEFO2007NG=a|[formul_2_C_D]|z\\b.ZEFO2007NG=b"_s);
    ASSERT_EQ(answers->asked().size(), 1u);
    const QString told = answers->asked().front().question.text;
    EXPECT_TRUE(told.contains(u"Pod nazwą \"%1\" jest potok (FIFO)"_s.arg(fifo))) << told.toStdString();
    EXPECT_TRUE(told.contains(bad)) << told.toStdString();
}

} // namespace

// Whatever a taxpayer's key, name or file name holds, the index gives back.
TEST(SavedFormsIndexText, EveryEncodedTextDecodesAsItWas)
{
    std::mt19937 rng(2007);
    for (int i = 0; i < 5000; ++i) {
        const QString text = randomIniText(rng, 8);
        ASSERT_EQ(DecodeIndexText(EncodeIndexText(text)), text) << EncodeIndexText(text).toStdString();
    }
}
