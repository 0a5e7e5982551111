/*
 * Checks how the object returned by ApliParams() keeps parameters, named sections and the file
 * history over a program restart, in the settings store or in INI files. The tests change settings
 * through that object; FreeApliParams() then saves and drops it, and the next ApliParams() loads a
 * new one. Stored reads the same data straight from the medium, so what was written is checked
 * apart from the code that wrote it. The store's root and the special folders are process-wide, so
 * the fixtures point them at a temporary folder before the object is used and reset them
 * afterwards. The last fixture ends child processes through exit() and reads in the parent what
 * they left.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/stat.h>

#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "foundation/UMemIniFile.h"
#include "foundation/UQORUtils.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "platform/ShellServices.h"
#include "../ScopedHook.h"

namespace {
const QString kKey = QStringLiteral("Software\\QORVA\\ZEFO2007NG");

// Joins with a single backslash, so key("Params") gives Software\QORVA\ZEFO2007NG\Params. The name
// passed in must not begin with a backslash itself.
QString key(const char* below) { return kKey + u'\\' + QLatin1String(below); }
QString s(const char* text) { return QString::fromUtf8(text); }

enum class Medium { Registry, Ini };
// GoogleTest finds this overload by argument-dependent lookup and prints the name, not a bare
// number, when it shows a test's parameter.
void PrintTo(Medium m, std::ostream* os) { *os << (m == Medium::Registry ? "Registry" : "Ini"); }

// Every test gets its own settings store and special folders, and a fresh ApliParams().
class ApliParamsTest : public ::testing::Test {
protected:
    // The redirection comes before FreeApliParams(): an instance still alive from earlier code
    // would then save into this test's folders, and the first ApliParams() of the test starts from
    // empty ones.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(QStringLiteral("reg")));
        RedirectSpecialFolders(root.filePath(QStringLiteral("folders")));
        FreeApliParams();
    }
    void TearDown() override
    {
        FreeApliParams();   // saves into this test's folders, not the user's
        // Reset only after the instance is gone, because freeing it still writes to the redirected
        // places.
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    // The program ends and starts again.
    static TApliParams* restart()
    {
        // Freeing saves, as AutoSave is on by default, and the next call loads what was saved.
        // Pointers taken before the restart are dangling afterwards, so the tests assign the
        // result back to p.
        FreeApliParams();
        return ApliParams();
    }

    // Only declared here: the bodies need Stored, which is defined below the fixture.
    static QString userIni();
    static QString localIni();

    // The folder is removed with the fixture object, which is destroyed after TearDown(), so the
    // save made there still finds it.
    QTemporaryDir root;
};

// What a medium holds, read without TApliParams. Section names as the store spells them.
struct Stored {
    Medium medium;
    SettingsStore::Scope scope;

    // The section name is used exactly as given, so the caller supplies the trailing backslash
    // where the store has one: "Folders\\" finds a section's values, while "Params", "History" and
    // "Sections" go without it.
    QString value(const QString& section, const QString& name, bool* found = nullptr) const
    {
        // In the settings store a section is a key below kKey; in an INI file it is a section of
        // its own without that prefix.
        if (medium == Medium::Registry)
            return SettingsStore(scope).readValue(kKey + u'\\' + section, name, found);
        // A new object for each call, so the answer comes from the file as it is now and not from
        // an earlier reading.
        const TMemIniFile ini(iniFile());
        // Asked separately, because ReadString() with an empty default gives the same result for a
        // missing value and an empty one.
        if (found)
            *found = ini.ValueExists(section, name);
        return ini.ReadString(section, name, {});
    }
    QStringList names(const QString& section) const
    {
        if (medium == Medium::Registry)
            return SettingsStore(scope).valueNames(kKey + u'\\' + section);
        TStringList list;
        TMemIniFile(iniFile()).ReadSection(section, list);
        return list.ToStringList();
    }
    QString iniFile() const
    {
        // Joined without a slash, since the special folders already end with one. The user and
        // local files differ both in folder and in name.
        return scope == SettingsStore::Scope::User ? GetAppDataFolder() + QStringLiteral("QORVA/ZEFO2007NG.user.ini")
                                                   : GetCommonAppDataFolder() + QStringLiteral("QORVA/ZEFO2007NG.local.ini");
    }
};

QString ApliParamsTest::userIni() { return Stored{Medium::Ini, SettingsStore::Scope::User}.iniFile(); }
QString ApliParamsTest::localIni() { return Stored{Medium::Ini, SettingsStore::Scope::Local}.iniFile(); }

class ApliParamsMediumTest : public ApliParamsTest, public ::testing::WithParamInterface<Medium> {
protected:
    // The program as a user left it in this medium.
    static TApliParams* start()
    {
        TApliParams* p = ApliParams();
        // Nothing to do for Registry: a first start has ToIniFile() false. For Ini the switch
        // comes before the test's own changes, so history entries, which are written at once,
        // reach the INI file too.
        if (GetParam() == Medium::Ini)
            p->SetToIniFile(true);
        return p;
    }
    static Stored user() { return {GetParam(), SettingsStore::Scope::User}; }
    static Stored local() { return {GetParam(), SettingsStore::Scope::Local}; }
};
}

TEST_F(ApliParamsTest, FirstStartGivesDefaultsAndTheEndWritesTheKey)
{
    TApliParams* p = ApliParams();
    EXPECT_TRUE(p->Loaded());
    EXPECT_TRUE(p->AutoSave());
    EXPECT_EQ(p->GetKeyPath(), kKey);
    EXPECT_EQ(p->HistoryCount(), 0);
    EXPECT_FALSE(p->ToIniFile());
    EXPECT_TRUE(p->IniFileInUserAppDataFolder());
    // A default answers GetParam() while no value is set and keeps its type, here the number 8.
    // FontName has neither a value nor a default at this point, so it gives an invalid QVariant.
    p->SetParamDefault(s("FontSize"), 8);
    EXPECT_EQ(p->GetParam(s("FontSize")), QVariant(8));
    EXPECT_FALSE(p->GetParam(s("FontName")).isValid());
    p->SetParam(s("FontName"), s("Arial"));

    FreeApliParams();
    EXPECT_TRUE(SettingsStore(SettingsStore::Scope::User).keyExists(kKey));
    EXPECT_EQ(SettingsStore(SettingsStore::Scope::User).readValue(key("Params"), s("FontName")), s("Arial"));
    const SettingsStore local(SettingsStore::Scope::Local);
    // The choice of medium is itself kept in the local settings store, as "0" or "1", where a
    // start can find it before it knows of any INI file.
    EXPECT_EQ(local.readValue(key("Params"), s("ToIniFile")), s("0"));
    EXPECT_EQ(local.readValue(key("Params"), s("DefUserIniFile")), s("1"));
    EXPECT_EQ(local.readValue(key("Params"), s("DefLocalIniFile")), s("1"));
    EXPECT_FALSE(local.readValue(key("Params"), s("LastPath")).isEmpty());
    EXPECT_EQ(local.readValue(key("Params"), s("AppName")), s("Zefo 2007 - Rozliczenie podatków za 2007 rok."));
    // With ToIniFile off the save leaves no user INI file behind.
    EXPECT_FALSE(QFile::exists(userIni()));
}

TEST_P(ApliParamsMediumTest, ParamsAndSectionsSurviveARestartAsText)
{
    TApliParams* p = start();
    // One value each of int, bool, double and string, to see what text they turn into: 3 becomes
    // "3", true becomes "1" and 0.1 becomes "0.1".
    p->SetParam(s("AALevelPrint"), 3);
    p->SetParam(s("Flag"), true);
    p->SetParam(s("Ratio"), 0.1);
    p->SetParam(s("FontName"), s("Times New Roman"));
    // The store kind says where a section is saved: 0 in the user's store, 1 in the local one, 2
    // in both. The checks after the restart look for each section in the store its kind names.
    p->SetSectionStore(s("Folders"), 1);
    p->WriteSectionValue(s("Folders"), s("DefinitionsDir_def"), s("/opt/zefo/def"));
    p->SetSectionStore(s("UserFolders"), 0);
    p->WriteSectionValue(s("UserFolders"), s("DocumentsDir_def"), s("/home/a/Zeznania ąę"));
    p->SetSectionStore(s("PrintProfiles\\7"), 1);
    // Written with a trailing backslash and read back below without it: both spellings mean the
    // same section.
    p->WriteSectionValue(s("PrintProfiles\\7\\"), s("Copies"), 2);
    p->SetSectionStore(s("Both"), 2);
    p->WriteSectionValue(s("Both"), s("v"), false);
    p->WriteSectionValue(s("Made"), s("x"), s("y"));   // a new section is the user's

    p = restart();
    EXPECT_EQ(p->ToIniFile(), GetParam() == Medium::Ini);
    // The type is lost on the way: 3 was set as an int and comes back as the string "3", so
    // callers convert, as the next check does with toInt().
    EXPECT_EQ(p->GetParam(s("AALevelPrint")), QVariant(s("3")));
    EXPECT_EQ(p->GetParam(s("AALevelPrint")).toInt(), 3);
    EXPECT_EQ(p->GetParam(s("Flag")), QVariant(s("1")));
    EXPECT_EQ(p->GetParam(s("Ratio")), QVariant(s("0.1")));
    // Set as FontName and found as fontname: names are matched without regard to case, and so are
    // section names, as userfolders shows below.
    EXPECT_EQ(p->GetParam(s("fontname")), QVariant(s("Times New Roman")));
    EXPECT_EQ(p->ReadSectionValue(s("Folders\\"), s("DefinitionsDir_def")), QVariant(s("/opt/zefo/def")));
    EXPECT_EQ(p->ReadSectionValue(s("userfolders"), s("DocumentsDir_def")), QVariant(s("/home/a/Zeznania ąę")));
    EXPECT_EQ(p->ReadSectionValue(s("PrintProfiles\\7"), s("Copies")), QVariant(s("2")));
    EXPECT_EQ(p->ReadSectionValue(s("Both"), s("v")), QVariant(s("0")));
    EXPECT_EQ(p->ReadSectionValue(s("Made"), s("x")), QVariant(s("y")));
    const struct {
        const char* section;
        int kind;
    } kinds[] = {{"Folders", 1}, {"UserFolders", 0}, {"PrintProfiles\\7", 1}, {"Both", 2}, {"Made", 0}};
    for (const auto& k : kinds) {
        const TRSectionList* section = p->Sections().GetSection(s(k.section));
        // Has to be an ASSERT, because the pointer is used right after it; GetSection() gives null
        // for an unknown section.
        ASSERT_NE(section, nullptr) << k.section;
        EXPECT_EQ(section->StoreKind, k.kind) << k.section;
    }

    // Sections are held with a trailing "\" and listed without it, each in its store.
    EXPECT_EQ(local().value(s("Sections"), s("Folders")), s("1"));
    EXPECT_EQ(local().value(s("Folders\\"), s("DefinitionsDir_def")), s("/opt/zefo/def"));
    EXPECT_EQ(local().value(s("PrintProfiles\\7\\"), s("Copies")), s("2"));
    EXPECT_EQ(user().value(s("Sections"), s("UserFolders")), s("0"));
    // Starts as true, so the check holds only if the lookup itself reports the value as missing.
    bool found = true;
    user().value(s("Sections"), s("Folders"), &found);
    EXPECT_FALSE(found);
    local().value(s("UserFolders\\"), s("DocumentsDir_def"), &found);
    EXPECT_FALSE(found);
    // Kind 2 puts the same value into both stores, with false written as "0".
    EXPECT_EQ(user().value(s("Both\\"), s("v")), s("0"));
    EXPECT_EQ(local().value(s("Both\\"), s("v")), s("0"));
}

TEST_F(ApliParamsTest, IniFilesOverrideTheSettingsStoreWhichKeepsNoSections)
{
    TApliParams* p = ApliParams();
    p->SetToIniFile(true);
    p->SetParam(s("FontName"), s("Arial"));
    p->WriteSectionValue(s("Dict"), s("1"), s("a,b"));
    p->AddHistory(s("/a.ZEFO2007NG"));
    FreeApliParams();

    TMemIniFile ini(userIni());
    TStringList sections;
    ini.ReadSections(sections);
    // Fixes the order of the sections as well as their names: the three fixed ones come first,
    // then the program's own section, spelled with its trailing backslash.
    EXPECT_EQ(sections.ToStringList(),
              (QStringList{s("Params"), s("History"), s("Sections"), s("Dict\\")}));
    // Changes the INI file behind the program's back. The settings store still says Arial, so the
    // value read after the next start tells which of the two wins.
    ini.WriteString(s("Params"), s("FontName"), s("Courier New"));
    // The edit lives in memory until this call writes it to the file.
    ini.UpdateFile();

    const SettingsStore reg(SettingsStore::Scope::User);
    // In INI mode the parameters and the history go to the settings store as well, but the
    // sections do not: neither the key of Dict nor a name in the list of sections is there.
    EXPECT_EQ(reg.readValue(key("Params"), s("FontName")), s("Arial"));
    EXPECT_EQ(reg.readValue(key("History"), s("1")), s("/a.ZEFO2007NG"));
    EXPECT_FALSE(reg.keyExists(key("Dict")));
    EXPECT_TRUE(reg.valueNames(key("Sections")).isEmpty());

    p = ApliParams();
    EXPECT_EQ(p->GetParam(s("FontName")), QVariant(s("Courier New")));
    // The comma survives: the value comes back as one text and is not split into a list.
    EXPECT_EQ(p->ReadSectionValue(s("Dict"), s("1")), QVariant(s("a,b")));
    EXPECT_EQ(p->GetHistory(0), s("/a.ZEFO2007NG"));
}

TEST_F(ApliParamsTest, IniFilesInTheirConfiguredFolders)
{
    const QString userDir = root.filePath(s("mine"));
    const QString localDir = root.filePath(s("shared/zefo"));   // made, with its parent
    TApliParams* p = ApliParams();
    p->SetToIniFile(true);
    // The given folder takes effect with this switch off; while it is on, the file lies in the
    // application data folder. The local file has its own pair of settings.
    p->SetIniFileInUserAppDataFolder(false);
    p->SetUserIniFileDir(userDir);
    p->SetIniFileInLocalAppDataFolder(false);
    p->SetLocalIniFileDir(localDir);
    p->SetSectionStore(s("Folders"), 1);
    p->WriteSectionValue(s("Folders"), s("BRDir"), s("/x"));
    p->SetParam(s("FontName"), s("Arial"));

    p = restart();
    // Neither default INI file exists, as checked below, so the restarted instance can have learnt
    // these folders only from the settings store.
    EXPECT_EQ(p->UserIniFileDir(), userDir);
    EXPECT_EQ(p->LocalIniFileDir(), localDir);
    EXPECT_FALSE(p->IniFileInLocalAppDataFolder());
    EXPECT_EQ(p->ReadSectionValue(s("Folders"), s("BRDir")), QVariant(s("/x")));
    EXPECT_EQ(TMemIniFile(localDir + s("/ZEFO2007NG.local.ini")).ReadString(s("Folders\\"), s("BRDir"), {}), s("/x"));
    EXPECT_EQ(TMemIniFile(userDir + s("/ZEFO2007NG.user.ini")).ReadString(s("Params"), s("FontName"), {}), s("Arial"));
    EXPECT_FALSE(QFile::exists(userIni()));
    EXPECT_FALSE(QFile::exists(localIni()));
    // They hold the typed texts and the file history the settings store holds, and are as
    // private as its file.
    for (const QString& file : {userDir + s("/ZEFO2007NG.user.ini"), localDir + s("/ZEFO2007NG.local.ini")}) {
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        // The mask 07777 drops the file type and keeps all permission bits, the special ones
        // included, so the file must be readable and writable by its owner and nothing more.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << file.toStdString();
    }
}

TEST_P(ApliParamsMediumTest, HistoryIsWrittenAtOnceAndStoredUpTo101)
{
    TApliParams* p = start();
    // Adds /f1 to /f102, each in front of the one before, so index i holds /f(102 - i): index 0 is
    // /f102 and index 101 is /f1.
    for (int i = 1; i <= 102; ++i)
        p->AddHistory(s("/f%1").arg(i));
    EXPECT_EQ(p->HistoryCount(), 102);
    EXPECT_EQ(p->GetHistory(0), s("/f102"));
    EXPECT_EQ(p->GetHistory(101), s("/f1"));
    // An index past the end gives an empty string.
    EXPECT_EQ(p->GetHistory(102), QString());
    // Stored before any save: the newest first, the oldest left out.
    EXPECT_EQ(user().names(s("History")).size(), 101);
    // Stored names count from 1 while GetHistory() counts from 0, so "1" is index 0 and "101" is
    // index 100, which is /f2. /f1, at index 101, stays in memory only.
    EXPECT_EQ(user().value(s("History"), s("1")), s("/f102"));
    EXPECT_EQ(user().value(s("History"), s("101")), s("/f2"));

    // A path already listed moves to the front and is not added twice. /f50 goes from index 52 to
    // 0, /f51 to /f102 move down by one, and the count stays at 102.
    p->AddHistory(s("/f50"));
    EXPECT_EQ(p->HistoryCount(), 102);
    EXPECT_EQ(user().value(s("History"), s("1")), s("/f50"));
    EXPECT_EQ(user().value(s("History"), s("2")), s("/f102"));

    p = restart();
    // The 102nd entry was never stored, so it is gone after the restart. /f1 is still the oldest
    // after the move, hence /f2 is again the last one kept.
    EXPECT_EQ(p->HistoryCount(), 101);
    EXPECT_EQ(p->GetHistory(0), s("/f50"));
    EXPECT_EQ(p->GetHistory(100), s("/f2"));
}

TEST_P(ApliParamsMediumTest, EraseSectionTakesTheSectionsBelowAlongAtOnce)
{
    TApliParams* p = start();
    // PrintProfiles\7\HP lies below PrintProfiles\7, while PrintProfiles\70 merely begins with the
    // same characters. Erasing 7 must take the first along and leave the second.
    for (const char* name : {"PrintProfiles", "PrintProfiles\\7", "PrintProfiles\\7\\HP", "PrintProfiles\\70",
                             "PrintProfiles\\List"}) {
        p->SetSectionStore(s(name), 1);
        p->WriteSectionValue(s(name), s("v"), s(name));
    }
    p->WriteSectionValue(s("PrintProfiles\\List"), s("7"), s("Mój profil"));
    p->WriteSectionValue(s("PrintProfiles"), s("Select"), s("7"));
    // Saves and loads again, so that what is erased next is known to have come from the store.
    p = restart();

    // The lower-case spelling must find the section stored as PrintProfiles\7.
    p->EraseSection(s("printprofiles\\7"));
    p->DeleteSectionValue(s("PrintProfiles\\List"), s("7"));
    p->DeleteSectionValue(s("PrintProfiles"), s("Select"));
    EXPECT_EQ(p->Sections().GetSection(s("PrintProfiles\\7")), nullptr);
    EXPECT_EQ(p->Sections().GetSection(s("PrintProfiles\\7\\HP")), nullptr);
    EXPECT_NE(p->Sections().GetSection(s("PrintProfiles\\70")), nullptr);
    EXPECT_FALSE(p->SectionValueExists(s("PrintProfiles\\List"), s("7")));
    // Gone from the store before any save.
    bool found = true;
    // Asks for the section below the erased one, in the store itself: clearing it in memory alone
    // would leave it there to be loaded again.
    local().value(s("PrintProfiles\\7\\HP\\"), s("v"), &found);
    EXPECT_FALSE(found);
    local().value(s("PrintProfiles\\List\\"), s("7"), &found);
    EXPECT_FALSE(found);
    // The neighbour has to survive in the store too, not just in memory.
    EXPECT_EQ(local().value(s("PrintProfiles\\70\\"), s("v")), s("PrintProfiles\\70"));

    p = restart();
    EXPECT_EQ(p->Sections().GetSection(s("PrintProfiles\\7")), nullptr);
    EXPECT_EQ(p->Sections().GetSection(s("PrintProfiles\\7\\HP")), nullptr);
    EXPECT_EQ(p->ReadSectionValue(s("PrintProfiles\\70"), s("v")), QVariant(s("PrintProfiles\\70")));
    EXPECT_FALSE(p->SectionValueExists(s("PrintProfiles"), s("Select")));
    TStringList list;
    // Put in beforehand to show that ReadSectionToStrings() appends to the list and does not clear
    // it. Each value is added as name=value; the deleted "7" is missing.
    list.Add(s("kept"));
    p->ReadSectionToStrings(s("PrintProfiles\\List"), list);
    EXPECT_EQ(list.ToStringList(), (QStringList{s("kept"), s("v=PrintProfiles\\List")}));
}

// Runs each TEST_P once per medium. The lambda supplies the end of the test name, which GoogleTest
// allows to hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Media, ApliParamsMediumTest, ::testing::Values(Medium::Registry, Medium::Ini),
                         [](const auto& info) { return info.param == Medium::Registry ? "Registry" : "Ini"; });

TEST_F(ApliParamsTest, SectionDefaultsServeEverySection)
{
    TApliParams* p = ApliParams();
    // Given for a value name alone, without a section, so it answers for that name wherever no
    // value is written, even in a section that does not exist.
    p->SetSectionDefault(s("DocumentsDir_def"), s("/home/a"));
    p->WriteSectionValue(s("UserFolders"), s("Other"), 1);
    EXPECT_EQ(p->ReadSectionValue(s("UserFolders"), s("DocumentsDir_def")), QVariant(s("/home/a")));
    EXPECT_EQ(p->ReadSectionValue(s("NoSuchSection"), s("DocumentsDir_def")), QVariant(s("/home/a")));
    EXPECT_FALSE(p->ReadSectionValue(s("UserFolders"), s("Unknown")).isValid());
    // A default does not count as an existing value: ReadSectionValue() returns it, but
    // SectionValueExists() looks only at what was written.
    EXPECT_FALSE(p->SectionValueExists(s("UserFolders"), s("DocumentsDir_def")));

    p->WriteSectionValue(s("UserFolders"), s("DocumentsDir_def"), s("/data"));
    EXPECT_EQ(p->ReadSectionValue(s("UserFolders"), s("DocumentsDir_def")), QVariant(s("/data")));
    // Writing /data in UserFolders hides the default there and nowhere else.
    EXPECT_EQ(p->ReadSectionValue(s("Folders"), s("DocumentsDir_def")), QVariant(s("/home/a")));

    // An empty value name or an empty section name makes the call do nothing. There is still one
    // section, holding Other and DocumentsDir_def, and the reads from NoSuchSection and Folders
    // above added none either.
    p->WriteSectionValue(s("UserFolders"), QString(), s("x"));
    p->WriteSectionValue(QString(), s("x"), s("x"));
    EXPECT_EQ(p->Sections().Count(), 1);
    EXPECT_EQ(p->Sections().GetSection(s("UserFolders"))->Values.Count(), 2);
}

TEST_F(ApliParamsTest, ALocalStoreThatCannotBeWrittenLosesNothing)
{
    // The local store's folder is taken by a file.
    QFile blocker(SettingsStore::folder(SettingsStore::Scope::Local));
    // Makes the parent folder only, which leaves the last part of the path free for the blocking
    // file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).absolutePath()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TApliParams* p = ApliParams();
    p->SetSectionStore(s("Folders"), 1);
    p->WriteSectionValue(s("Folders"), s("BRDir"), s("/br"));
    p->WriteSectionValue(s("UserFolders"), s("DocumentsDir_def"), s("/docs"));
    // Reports failure because part of the settings could not go where they belong, yet the user's
    // store is written all the same, as the next checks show.
    EXPECT_FALSE(p->Save(false));

    const SettingsStore user(SettingsStore::Scope::User);
    // This value normally goes to the local store, see the first test; with that one blocked it is
    // found in the user's store.
    EXPECT_EQ(user.readValue(key("Params"), s("ToIniFile")), s("0"));
    EXPECT_EQ(user.readValue(key("Sections"), s("UserFolders")), s("0"));

    p = restart();
    // The value and its kind 1 both return although the local store could take neither. Keeping
    // the kind matters: the section still counts as a local one at later saves.
    EXPECT_EQ(p->ReadSectionValue(s("Folders"), s("BRDir")), QVariant(s("/br")));
    EXPECT_EQ(p->Sections().GetSection(s("Folders"))->StoreKind, 1);
    EXPECT_EQ(p->ReadSectionValue(s("UserFolders"), s("DocumentsDir_def")), QVariant(s("/docs")));
}

TEST_F(ApliParamsTest, AnInstanceNeverLoadedDoesNotWipeTheStores)
{
    ApliParams()->AddHistory(s("/kept"));
    FreeApliParams();
    {
        // Goes out of scope with AutoSave on but without a Load(), so it holds an empty history.
        // Saving that from its destructor could replace the stored one.
        TApliParams other;
        other.SetAutoSave(true);
        other.SetProductName(s("ZEFO2007NG"));
    }
    EXPECT_EQ(ApliParams()->GetHistory(0), s("/kept"));

    // Another product's parameters, read and left as they are.
    TApliParams old;
    old.SetKeyName(s("Software\\QORVA"));
    old.SetProductName(s("ZEFO2006NG"));
    // The path is the key name and the product name, joined by a backslash.
    EXPECT_EQ(old.GetKeyPath(), s("Software\\QORVA\\ZEFO2006NG"));
    old.Load(false);
    // Loaded() means that loading was done, not that something was found: nothing is stored for
    // this product.
    EXPECT_TRUE(old.Loaded());
    EXPECT_EQ(old.HistoryCount(), 0);
}

TEST_F(ApliParamsTest, SpecialFoldersEndWithASeparatorAndFollowTheRedirection)
{
    for (const QString& folder : {GetAppDataFolder(), GetCommonAppDataFolder(), GetPersonalFolder()}) {
        // Either spelling of the root is accepted, since the temporary folder may itself be
        // reached through a symbolic link.
        EXPECT_TRUE(folder.startsWith(QDir(root.path()).canonicalPath()) || folder.startsWith(root.path()))
            << folder.toStdString();
        EXPECT_TRUE(folder.endsWith(u'/'));
        EXPECT_TRUE(QDir(folder).exists());
    }
    EXPECT_NE(GetAppDataFolder(), GetCommonAppDataFolder());
    EXPECT_TRUE(GetExeDir().endsWith(u'/'));
    EXPECT_TRUE(QFile::exists(GetExeDir()));
}

// A path typed in another code page once lost the whole history and every setting.
// A user INI file that is a FIFO, a folder, a device or far past what settings take is
// neither waited on nor read: the user hears of it by its name, the program goes on with
// what the settings store holds, and the file stays as it was.
TEST_F(ApliParamsTest, AUserIniFileThatCannotBeReadIsNamedAndLeftAsItIs)
{
    // Declared before the cases because their lambdas take file by reference; each pass of the
    // loop sets it before calling make().
    QString userDir;
    QString file;
    const QString fifo = root.filePath(s("potok"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Has a proper FontName at its start, so a partial reading would show up as Courier New. Its
    // size is 30 + 1048576 + 1 = 1048607 bytes, 31 past the 1 MB limit.
    const QByteArray large = "[Params]\nFontName=Courier New\n" + QByteArray(1 << 20, ';') + '\n';
    const struct {
        const char* what;
        std::function<void()> make;
        QString fault;   // of the file
    } cases[] = {
        {"FIFO", [&] { QFile::link(fifo, file); },
         s("Pod nazwą \"%1\" jest potok (FIFO), a nie zwykły plik: program go nie czyta.")},
        {"folder", [&] { QDir().mkdir(file); },
         s("Pod nazwą \"%1\" jest folder, a nie zwykły plik: program go nie czyta.")},
        {"device", [&] { QFile::link(s("/dev/zero"), file); },
         s("Pod nazwą \"%1\" jest urządzenie, a nie zwykły plik: program go nie czyta.")},
        {"too large",
         [&] {
             QFile f(file);
             if (f.open(QIODevice::WriteOnly))
                 f.write(large);
         },
         s("Plik \"%1\" ma ponad 1 MB, więcej niż program z niego czyta, i nie został wczytany.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own each: the user hears of a file once a run.
        userDir = root.filePath(QString::fromLatin1(c.what));
        file = userDir + s("/ZEFO2007NG.user.ini");
        TApliParams* p = restart();
        p->SetToIniFile(true);
        p->SetIniFileInUserAppDataFolder(false);
        p->SetUserIniFileDir(userDir);
        p->SetParam(s("FontName"), s("Arial"));
        // Saves Arial to both the settings store and the INI file. The file is then removed so
        // that make() can put something else under its name, and the settings store keeps the
        // value to fall back on.
        FreeApliParams();
        QFile::remove(file);
        c.make();

        // Records the questions put to the user. It must be in place before the restart, as the
        // file is read there.
        auto answers = std::make_shared<Questions::ScriptedAnswerer>();
        Questions::ScopedAnswerer scope(answers);
        p = restart();
        // Lets the event loop run, so that a message still waiting there reaches the answerer
        // before the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(p->GetParam(s("FontName")), QVariant(s("Arial")));
        // An ASSERT, because the next check uses the first element.
        ASSERT_EQ(answers->asked().size(), 1u);
        EXPECT_EQ(answers->asked()[0].question.text,
                  c.fault.arg(file) + s(" Ustawienia programu nie zostały z niego wczytane i nie zostaną w nim zapisane."));
        p->SetParam(s("FontName"), s("Times New Roman"));
        FreeApliParams();   // saved: the file is left alone, and not named again
        QCoreApplication::processEvents();
        EXPECT_EQ(answers->asked().size(), 1u);
        // True for the "too large" case alone: the others are links or a folder. Its content must
        // be unchanged, byte for byte.
        if (QFileInfo(file).isFile() && !QFileInfo(file).isSymLink()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), large);
        }
    }
    struct stat st = {};
    // Follows the FIFO itself, not the link: it must still be a FIFO after being linked to and
    // saved over.
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Settings that cannot be kept, where the user's INI file is a link that leads round in a
// loop or its folder is a device, a FIFO, a folder no file can be made in or one that cannot
// be made, are named once, whether read or saved, and the program goes on.
TEST_F(ApliParamsTest, SettingsThatCannotBeKeptAreNamedOnce)
{
    const QString fifo = root.filePath(s("potok"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // An ordinary file, used below as if it were a folder: plik/brak can neither exist nor be
    // created under it.
    const QString plain = root.filePath(s("plik"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString loop = root.filePath(s("pętla"));
    ASSERT_TRUE(QDir().mkpath(loop));
    // Two links that point at each other, so the INI file's name never resolves to a file.
    ASSERT_TRUE(QFile::link(loop + s("/b.ini"), loop + s("/ZEFO2007NG.user.ini")));
    ASSERT_TRUE(QFile::link(loop + s("/ZEFO2007NG.user.ini"), loop + s("/b.ini")));
    const struct {
        QString folder;
        QString named;   // in what the user hears
    } cases[] = {
        {loop, s("Pod nazwą \"%1/ZEFO2007NG.user.ini\" jest dowiązanie symboliczne, które prowadzi w koło").arg(loop)},
        {s("/dev/null"), s("w folderze \"/dev/null\": jest tam urządzenie, a nie folder.")},
        {fifo, s("w folderze \"%1\": jest tam potok (FIFO), a nie folder.").arg(fifo)},
        {s("/proc/self"), s("/proc/self")},
        {plain + s("/brak"), s("w folderze \"%1/brak\": folder nie istnieje i nie może zostać utworzony.").arg(plain)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        auto answers = std::make_shared<Questions::ScriptedAnswerer>();
        Questions::ScopedAnswerer scope(answers);
        TApliParams* p = restart();
        p->SetToIniFile(true);
        p->SetIniFileInUserAppDataFolder(false);
        p->SetUserIniFileDir(c.folder);
        p->SetParam(s("FontName"), s("Arial"));
        p->AddHistory(s("/dom/zeznanie.ZEFO2007NG"));
        p = restart();   // saved, then read
        p->SetParam(s("FontName"), s("Times New Roman"));
        FreeApliParams();   // saved again
        QCoreApplication::processEvents();
        // The unusable place was met three times, by the first save, by the load and by the second
        // save, yet there is just one message.
        ASSERT_EQ(answers->asked().size(), 1u);
        EXPECT_TRUE(answers->asked()[0].question.text.contains(c.named)) << answers->asked()[0].question.text.toStdString();
    }
    // The link must still be a link: saving may not put an ordinary file in its place.
    EXPECT_TRUE(QFileInfo(loop + s("/b.ini")).isSymLink());
}

// The user's INI file is never written past what it is read back from: the oldest entries of
// the file history stay out of it, the user hears of that once, and the next start reads it.
TEST_F(ApliParamsTest, TheUserIniFileIsNeverWrittenPastWhatItIsReadBackFrom)
{
    const QString userDir = root.filePath(s("ini"));
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope(answers);
    TApliParams* p = restart();
    p->SetToIniFile(true);
    p->SetIniFileInUserAppDataFolder(false);
    p->SetUserIniFileDir(userDir);
    // Each path is 2017 to 2019 characters long, and the number near its end keeps the entries
    // distinct.
    const auto path = [](int i) { return s("/dom/") + QString(2000, u'a') + QString::number(i) + s(".ZEFO2007NG"); };
    for (int i = 0; i < 101; ++i)
        p->AddHistory(path(i));
    // Long texts of the word list, which alone take less than the limit.
    p->SetSectionStore(s("Dict"), 0);
    // 220 texts of 4000 characters make 880000, and the 101 paths add 203809. Together that is
    // 1083809, past the limit of 1048576, while either part alone would fit.
    for (int i = 0; i < 220; ++i)
        p->WriteSectionValue(s("Dict"), QString::number(i), QString(4000, u'w'));
    p = restart();
    QCoreApplication::processEvents();
    const QString file = userDir + s("/ZEFO2007NG.user.ini");
    // The limit itself is still allowed: the file may be exactly 1 MB long.
    EXPECT_LE(QFileInfo(file).size(), qint64(1) << 20);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.startsWith(s("Ustawienia programu nie mieściły się w pliku \"%1\"").arg(file)))
        << answers->asked()[0].question.text.toStdString();
    // At least 35233 characters have to go, which takes 18 or more paths, so fewer than 101
    // entries return. The lower bound makes sure that the history is trimmed and not dropped as a
    // whole.
    EXPECT_GT(p->HistoryCount(), 50);
    EXPECT_LT(p->HistoryCount(), 101);
    // The newest path comes first, so the cut was made at the old end.
    EXPECT_EQ(p->GetHistory(0), path(100));
    // Sections are not shortened to make room: the last text written is there in full.
    EXPECT_EQ(p->ReadSectionValue(s("Dict"), s("219")).toString(), QString(4000, u'w'));
}

TEST_F(ApliParamsTest, AStoreNotReadWholeKeepsWhatCanBeReadAndIsNotWrittenOver)
{
    // The second entry holds bytes that are not valid UTF-8: 0xB3 cannot begin a character. The
    // literal is split after \xF3 because a hex escape takes in all hex digits that follow, and
    // the d would become part of it.
    const QByteArray damaged = "[Software\\QORVA\\ZEFO2007NG\\History]\n1=/dom/zeznanie.ZEFO2007NG\n"
                               "2=/dom/\xB3\xF3" "d\xBC.ZEFO2007NG\n3=/dom/stare.ZEFO2007NG\n"
                               "[Software\\QORVA\\ZEFO2007NG\\Params]\nAspectRatio=80\n";
    const QString file = SettingsStore(SettingsStore::Scope::User).filePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    TApliParams* p = restart();
    // The unreadable entry is left out and the others close up, so entry 3 of the file is index 1
    // here. Params, which follows the damage, is still read.
    EXPECT_EQ(p->HistoryCount(), 2);
    EXPECT_EQ(p->GetHistory(1), s("/dom/stare.ZEFO2007NG"));
    EXPECT_EQ(p->GetParam(s("AspectRatio")).toString(), s("80"));
    p = restart();   // saved at the end, loaded again
    EXPECT_EQ(p->HistoryCount(), 2);
    EXPECT_EQ(p->GetParam(s("AspectRatio")).toString(), s("80"));
    // After the save the original bytes are found under this name beside the store, so the entry
    // that could not be read is still there to be recovered.
    QFile kept(QFileInfo(file).dir().filePath(s("settings.unreadable.ini")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    QCoreApplication::processEvents();   // the message, to the silent answerer
}

// Links and files handed to the desktop: documents of the program's own folders, never the
// rest of the user's config and data folders (autostart entries, other programs' files).
TEST_F(ApliParamsTest, OnlyTheProgramsOwnFoldersAreOpenedOutsideTheProgram)
{
    // The list is taken after SetUp() has redirected the folders, so it names places in this
    // test's temporary folder.
    ShellServices::setAllowedFolders(ProgramOwnFolders());
    QList<QUrl> opened;
    // Stands in for the desktop and notes each address it is given. It holds a reference to the
    // local list, so it has to be taken out again before the test ends.
    ShellServices::setOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    // Creates the file and hands the path back, so the calls below ask for files that do exist and
    // a refusal cannot come from a missing one.
    const auto touch = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    };
    for (const QString& own : {GetAppDataFolder() + s("QORVA/raport.htm"), GetCommonAppDataFolder() + s("QORVA/pomoc.pdf"),
                               SettingsStore::folder(SettingsStore::Scope::User) + s("/strona.html"),
                               SettingsStore::folder(SettingsStore::Scope::Local) + s("/obraz.png")})
        EXPECT_TRUE(ShellServices::open(touch(own))) << own.toStdString();
    // The same kinds of file as above, but beside or outside the program's own folders:
    // QORVA/raport.htm is opened, while strona.htm one level higher is not.
    for (const QString& foreign : {GetAppDataFolder() + s("strona.htm"), GetAppDataFolder() + s("inny/strona.htm"),
                                   GetCommonAppDataFolder() + s("applications/zefo.pdf"), GetPersonalFolder() + s("a.pdf")})
        EXPECT_FALSE(ShellServices::open(touch(foreign))) << foreign.toStdString();
    // Four own files and none of the foreign ones: a refused file must not reach the opener at
    // all.
    EXPECT_EQ(opened.size(), 4);
    ShellServices::setOpener({});
    ShellServices::setAllowedFolders({});
}

// Qt ends the process with exit() when the display goes away: main's end never runs and the
// parameters are saved from the exit handlers, after statics made later than the auto-free
// list are gone. Each case runs in a fresh process (the death-test child runs this body
// again and finds the folder through the environment), so its statics are made in the
// order the program makes them.
class ApliParamsExitTest : public ::testing::Test {
protected:
    ScopedThreadsafeDeathTests threadsafe;

    void SetUp() override
    {
        // Empty in the parent, which makes the folder and publishes its path. The child inherits
        // the variable and uses the same folder, so the parent can later read what the child
        // saved.
        const QByteArray inherited = qgetenv(kRootVariable);
        if (inherited.isEmpty()) {
            made.emplace();
            ASSERT_TRUE(made->isValid());
            rootPath = made->path();
            qputenv(kRootVariable, rootPath.toLocal8Bit());
        } else {
            rootPath = QString::fromLocal8Bit(inherited);
        }
    }
    void TearDown() override
    {
        // Whoever made the folder also clears the variable. Left set, it would send the next test
        // to a folder that has been removed by then.
        if (made)
            qunsetenv(kRootVariable);
        SettingsStore::setRootFolder({});
        RedirectSpecialFolders({});
    }
    // Not called from SetUp(): the child calls it inside the tested statement, before its first
    // ApliParams(), and the parent when it reads the result.
    void useTheFolders() const
    {
        SettingsStore::setRootFolder(rootPath + QStringLiteral("/reg"));
        RedirectSpecialFolders(rootPath + QStringLiteral("/folders"));
    }
    QString stored(const char* name) const
    {
        useTheFolders();
        return SettingsStore(SettingsStore::Scope::User).readValue(key("Params"), QLatin1String(name));
    }

    static constexpr const char* kRootVariable = "ZEFO_EXIT_TEST_ROOT";
    // Filled in the parent alone, so the child never owns the folder and cannot remove it.
    std::optional<QTemporaryDir> made;
    QString rootPath;
};

TEST_F(ApliParamsExitTest, ParametersAreSavedWhenTheProcessEndsThroughExit)
{
    // The statement runs in the child. Exit code 3 shows that the process ended through this
    // exit() and did not crash in the exit handlers; the empty pattern accepts any error output.
    EXPECT_EXIT(
        {
            useTheFolders();
            ApliParams()->SetParam(s("Zapis"), s("przy wyjściu"));
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    // Read in the parent, once the child has ended: no FreeApliParams() was called there, so the
    // value was saved by the exit handlers.
    EXPECT_EQ(stored("Zapis"), s("przy wyjściu"));
}

TEST_F(ApliParamsExitTest, ThePrologueRunsBeforeTheParametersGoAtExit)
{
    // The prologue changes a parameter after exit() has begun. Prolog reaches the store only if
    // the prologue runs while the parameters are alive and before they are saved; Zapis shows that
    // the ordinary value is kept as well.
    EXPECT_EXIT(
        {
            useTheFolders();
            ApliParams()->SetParam(s("Zapis"), s("1"));
            // What main keeps this way: a value that lives outside the parameters.
            SetAutoFreeListPrologue([] { ApliParams()->SetParam(s("Prolog"), s("2")); });
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(stored("Zapis"), s("1"));
    EXPECT_EQ(stored("Prolog"), s("2"));
}
