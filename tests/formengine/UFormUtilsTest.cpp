/*
 * Pins down the behaviour of the form helpers: pictures shared by name, number lists, folder
 * settings, the report, and small text, mouse and file routines. Pictures travel from a drawn
 * QImage through PNG bytes and hex text into the picture manager, then are looked up by name and
 * released. The shared picture manager, the application parameters, the kept folders and the fixed
 * clock outlive a single test, so the tests that change them put them back before they end. Folder
 * tests run on a fixture that points settings at a temporary directory, and the report is watched
 * through a sink that records what it is given.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include "formengine/UFormUtils.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "foundation/ULoadBudget.h"
#include "platform/Clock.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"

namespace {

// Literals here hold Polish letters, so they are decoded as UTF-8 explicitly.
QString s(const char* text) { return QString::fromUtf8(text); }

// Red but for one blue pixel in the last column of the last row, so a wrong size, a flipped image
// or an undecoded one shows up in a single pixel check.
QImage sampleImage()
{
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(Qt::red);
    img.setPixelColor(2, 1, Qt::blue);
    return img;
}

// PNG is lossless, so pixels read back can be compared exactly with the ones drawn.
QByteArray pngOf(const QImage& img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Looks the entry up in the shared manager. An unknown name gives 0, because IndexOf returns a
// negative index that must not reach Objects.
int useCount(const QString& name)
{
    TPictureManager* m = PictureManager();
    const int i = m->IndexOf(name);
    return i < 0 ? 0 : static_cast<TPictureManagerRec*>(m->Objects(i))->UseCount;
}

// ---- Pictures

TEST(PictureManager, SharedByNameUntilTheLastRelease)
{
    TLoadBudget budget(QString(), 0);
    const QString hex = QString::fromLatin1(pngOf(sampleImage()).toHex());
    AddHexPicture(hex, 1, s("Godlo"), budget);
    AddHexPicture(hex.toUpper(), 1, s("GODLO"), budget);   // names and digits in either case
    // One zero byte is no picture and would be refused if decoded, so getting through shows that
    // data is not examined once the name is known.
    AddHexPicture(QStringLiteral("00"), 1, s("godlo"), budget);   // a known name only counts
    EXPECT_EQ(useCount(s("Godlo")), 3);

    const QImage* pic = FindPicture(s("gOdLo"));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->size(), QSize(3, 2));
    EXPECT_EQ(pic->pixelColor(2, 1), QColor(Qt::blue));

    // Three adds need three releases: these two bring the count from 3 to 1 and the picture stays,
    // the third removes it.
    ReleasePicture(s("godlo"));
    ReleasePicture(s("GODLO"));
    EXPECT_NE(FindPicture(s("Godlo")), nullptr);
    ReleasePicture(s("Godlo"));
    EXPECT_EQ(FindPicture(s("Godlo")), nullptr);
    ReleasePicture(s("Godlo"));   // unknown: nothing
    EXPECT_EQ(PictureManager()->IndexOf(s("Godlo")), -1);
}

TEST(PictureManager, HexTextIsReadUpToTheFirstBadPair)
{
    TLoadBudget budget(QString(), 0);
    struct Case {
        const char* hex;
        bool read;
    };
    // Bytes read, which are no picture here, refuse it; none read add nothing.
    const Case cases[] = {
        {"", false},   {"A", false},      // a lone last digit is ignored
        {"zz0A", false},                  // stops at the first pair
        {"0Az", true}, {"0aF", true},  {"g0", false}, {"0g", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name per case matters: a name already present would just be counted and its hex
        // text left unread.
        const QString name = QStringLiteral("hex%1").arg(++n);
        if (c.read)
            EXPECT_THROW(AddHexPicture(s(c.hex), 1, name, budget), ELoadDamaged) << c.hex;
        else
            EXPECT_NO_THROW(AddHexPicture(s(c.hex), 1, name, budget)) << c.hex;
        EXPECT_EQ(FindPicture(name), nullptr) << c.hex;
    }

    // A bad pair inside picture data cuts it short: damaged.
    QString hex = QString::fromLatin1(pngOf(sampleImage()).toHex());
    // Position 40 is even, so "zz" forms a whole bad pair. The 40 digits before it give 20 bytes,
    // which end inside the PNG header.
    hex.insert(40, s("zz"));
    EXPECT_THROW(AddHexPicture(hex, 1, s("cut"), budget), ELoadDamaged);
    EXPECT_EQ(FindPicture(s("cut")), nullptr);
    // The same budget is used again after the refusals, and good data still loads.
    AddHexPicture(QString::fromLatin1(pngOf(sampleImage()).toHex()), 1, s("whole"), budget);
    ASSERT_NE(FindPicture(s("whole")), nullptr);
    EXPECT_FALSE(FindPicture(s("whole"))->isNull());
    ReleasePicture(s("whole"));
}

// Works on its own manager, so Count sees just these entries. Kinds 0 and 2 keep an entry without
// decoding it; an empty name, empty data and refused data leave no entry.
TEST(PictureManager, OnlyKindOneIsDecodedAndBadDataIsRefused)
{
    TLoadBudget budget(QString(), 0);
    TPictureManager m;
    const QByteArray png = pngOf(sampleImage());
    m.AddFromBytes(png, 0, s("k0"), budget);
    m.AddFromBytes(png, 2, s("k2"), budget);
    EXPECT_THROW(m.AddFromBytes(QByteArray("not a picture"), 1, s("bad"), budget), ELoadDamaged);
    m.AddFromBytes(png, 1, QString(), budget);
    m.AddFromBytes(QByteArray(), 1, s("none"), budget);
    for (const char* name : {"k0", "k2"}) {
        ASSERT_NE(m.Find(s(name)), nullptr) << name;
        // Find gives a valid pointer to a null image here, which is not the same as the null
        // pointer for an unknown name. Callers have to tell the two apart.
        EXPECT_TRUE(m.Find(s(name))->isNull()) << name;
    }
    EXPECT_EQ(m.Find(s("bad")), nullptr);
    EXPECT_EQ(m.Find(s("none")), nullptr);
    EXPECT_EQ(m.Count(), 2);
}

// A null picture or an empty name is ignored. Repainting the source green after the add must leave
// the stored picture red, so the manager does not depend on the caller's image.
TEST(PictureManager, AddPictureCopiesAndCounts)
{
    TPictureManager m;
    QImage img = sampleImage();
    m.AddPicture(nullptr, s("a"));
    m.AddPicture(&img, QString());
    EXPECT_EQ(m.Count(), 0);
    m.AddPicture(&img, s("a"));
    const QImage other(1, 1, QImage::Format_ARGB32);
    m.AddPicture(&other, s("A"));   // known name: counted, picture unchanged
    img.fill(Qt::green);
    ASSERT_NE(m.Find(s("a")), nullptr);
    EXPECT_EQ(m.Find(s("a"))->pixelColor(0, 0), QColor(Qt::red));
    // Two adds under "a" and "A" made a count of 2, so the first release keeps the picture and the
    // second drops it.
    m.Release(s("a"));
    EXPECT_NE(m.Find(s("a")), nullptr);
    m.Release(s("a"));
    EXPECT_EQ(m.Find(s("a")), nullptr);
}

// ---- Number lists

TEST(ParseNumberList, Cases)
{
    struct Case {
        const char* text;
        const char* expected;   // comma text of the list
    };
    // Blanks vanish before digits are joined, so "1 2" is 12. Ranges may run downwards, and zero
    // is left out, as is a range with zero at either end. Three dots make no range: "4...6" is 4
    // and 6. The end of one range does not start another, so "1..3..5" lacks 4. Digits after the
    // fifth are dropped, and 70000 wraps to 70000 - 65536 = 4464.
    const Case cases[] = {
        {"1,3,5..8", "1,3,5,6,7,8"},
        {"9..7", "9,8,7"},
        {"1 2", "12"},
        {"0,4", "4"},
        {"3..3", "3"},
        {"0..3,2..0,5", "5"},
        {"5 . . 7", "5,6,7"},
        {"5..x;6", "5,6"},
        {"4...6", "4,6"},
        {"1..3..5", "1,2,3,5"},
        {"1234567", "12345"},
        {"70000", "4464"},   // 16-bit
        {"a1b22c", "1,22"},
        {"", ""},
        {"..,", ""},
    };
    for (const Case& c : cases) {
        TStringList list;
        ParseNumberList(s(c.text), list);
        EXPECT_EQ(list.CommaText(), s(c.expected)) << c.text;
    }

    // Numbers are appended; what the list already held stays in front.
    TStringList list;
    list.Add(s("x"));
    ParseNumberList(s("2"), list);
    EXPECT_EQ(list.CommaText(), s("x,2"));
}

// ---- Folders

class FoldersTest : public ::testing::Test {
protected:
    // Order matters: the settings root and special folders are redirected before the old
    // parameters are freed, and the default is set last because it belongs to the parameters
    // object obtained after that. Emptying both kept folders makes the next Get read the settings.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(s("reg")));
        RedirectSpecialFolders(root.filePath(s("folders")));
        FreeApliParams();
        SetDocumentsDir({});
        SetDefinitionsDir({});
        params()->SetSectionDefault(s("DocumentsDir_def"), dir("default"));
    }
    // Runs before the temporary directory is deleted with the fixture, and clears the kept folders
    // and redirections so that no later test meets paths into it.
    void TearDown() override
    {
        SetDocumentsDir({});
        SetDefinitionsDir({});
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    // Fetched on each use instead of being stored, since SetUp and TearDown free the object.
    static TApliParams* params() { return ApliParams(); }
    // Builds a path without creating anything, so the checks for existing folders reflect what the
    // tested routines did.
    QString dir(const char* name) const { return root.filePath(s(name)); }
    // The user and local values share one key and differ in the section: "UserFolders" here,
    // "Folders" below.
    static void setUserDocs(const QString& v) { params()->WriteSectionValue(s("UserFolders"), s("DocumentsDir_def"), v); }
    static void setLocalDocs(const QString& v) { params()->WriteSectionValue(s("Folders"), s("DocumentsDir_def"), v); }

    QTemporaryDir root;
};

// GetDocumentsDir keeps its first answer despite a changed setting, while ReadDocumentsDir looks
// at the setting again. Passing false reports the path without creating the folder.
TEST_F(FoldersTest, DocumentsDirIsKeptButReadAnewOnRequest)
{
    setUserDocs(dir("mine"));
    EXPECT_EQ(GetDocumentsDir(false), dir("mine") + u'/');
    setUserDocs(dir("other"));
    EXPECT_EQ(GetDocumentsDir(false), dir("mine") + u'/');
    EXPECT_EQ(ReadDocumentsDir(false), dir("other") + u'/');
    EXPECT_FALSE(QDir(dir("other")).exists());

    SetDocumentsDir(dir("saved"));
    EXPECT_EQ(GetDocumentsDir(false), dir("saved") + u'/');
    // An empty path drops the kept value, so the next Get goes back to the settings.
    SetDocumentsDir({});
    EXPECT_EQ(GetDocumentsDir(false), dir("other") + u'/');
}

TEST_F(FoldersTest, UserValueThatIsTheDefaultFallsBackToTheLocalOne)
{
    // The value already ends in a separator, and the result must not gain a second one.
    setLocalDocs(dir("shared") + u'/');
    EXPECT_EQ(ReadDocumentsDir(false), dir("shared") + u'/');   // no user value: its default
    // SetUp made this same path the default, so it counts as no choice by the user and the local
    // value wins. An empty user value is treated alike.
    setUserDocs(dir("default"));
    EXPECT_EQ(ReadDocumentsDir(false), dir("shared") + u'/');
    setUserDocs(QString());
    EXPECT_EQ(ReadDocumentsDir(false), dir("shared") + u'/');
    setUserDocs(dir("mine"));
    EXPECT_EQ(ReadDocumentsDir(false), dir("mine") + u'/');
    // With both values empty the result is empty too, not a lone separator.
    setLocalDocs(QString());
    setUserDocs(QString());
    EXPECT_EQ(ReadDocumentsDir(false), QString());
}

// Missing parent folders are created as well. Reading with creation leaves the kept value alone:
// "first/docs" is still returned afterwards and was not created.
TEST_F(FoldersTest, ReadDocumentsDirCreatesTheFolderItRead)
{
    setUserDocs(dir("first/docs"));
    GetDocumentsDir(false);
    setUserDocs(dir("second/docs"));
    EXPECT_EQ(ReadDocumentsDir(true), dir("second/docs") + u'/');
    EXPECT_TRUE(QDir(dir("second/docs")).exists());
    EXPECT_FALSE(QDir(dir("first")).exists());
    EXPECT_EQ(GetDocumentsDir(false), dir("first/docs") + u'/');
}

TEST_F(FoldersTest, CreationAndItsFailure)
{
    // A plain file stands where a parent folder would be needed, so creating anything below "file"
    // has to fail.
    QFile blocker(dir("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    setUserDocs(dir("file/docs"));
    EXPECT_EQ(GetDocumentsDir(true), QString());
    setUserDocs(dir("a/docs"));
    EXPECT_EQ(GetDocumentsDir(true), dir("a/docs") + u'/');   // emptied, so read again
    EXPECT_TRUE(QDir(dir("a/docs")).exists());

    params()->WriteSectionValue(s("Folders"), s("DefinitionsDir_def"), dir("defs"));
    EXPECT_EQ(GetDefinitionsDir(false), dir("defs"));   // no separator added
    EXPECT_FALSE(QDir(dir("defs")).exists());
    params()->WriteSectionValue(s("Folders"), s("DefinitionsDir_def"), dir("file/defs"));
    // The setting now names a path that cannot be created, yet the call succeeds because the value
    // kept from the earlier Get is used, and its folder is created now.
    EXPECT_EQ(GetDefinitionsDir(true), dir("defs"));   // the kept value
    EXPECT_TRUE(QDir(dir("defs")).exists());
    // Once the kept value is dropped, the blocked path is read, creation fails and the result is
    // empty.
    SetDefinitionsDir({});
    EXPECT_EQ(GetDefinitionsDir(true), QString());
}

// ---- Report

struct RecordingSink : TRaportSink {
    std::vector<QStringList> shown;
    int cleared = 0;
    bool fail = false;
    void ShowLines(const TRaport&, const QStringList& lines) override
    {
        // Recorded before the throw, so the lines of a failing call can still be inspected.
        shown.push_back(lines);
        if (fail)
            throw std::runtime_error("window");
    }
    void ClearWindow() override { ++cleared; }
};

TEST(Raport, HeadingDuplicatesAndWhatTheWindowGets)
{
    // The heading carries the time, so the clock is held still to make its text predictable.
    Clock::setFixed(QDateTime(QDate(2008, 3, 7), QTime(9, 5, 2)));
    TRaport r;
    EXPECT_EQ(r.Add(s("pierwsza")), 0);   // without a window nothing is shown, nothing fails
    EXPECT_EQ(r.Heading(), QString());

    auto sink = std::make_shared<RecordingSink>();
    r.SetSink(sink);
    r.BeginNewReport();
    // True until a line is added to the new report; after that Add the heading is filled in and
    // this turns false.
    EXPECT_TRUE(r.NewHeading());
    EXPECT_EQ(r.Add(s("druga")), 1);
    EXPECT_EQ(r.Heading(), s("Raport: 07-03-2008 09:05:02"));
    EXPECT_FALSE(r.NewHeading());
    // A duplicate returns -1 instead of an index, but the sink is still called with an empty list.
    // That is why three Add calls give three entries in shown.
    EXPECT_EQ(r.Add(s("pierwsza")), -1);
    EXPECT_EQ(r.Add(s("PIERWSZA")), -1);   // the same line in capitals is no news either
    ASSERT_EQ(sink->shown.size(), 3u);
    // The line added before there was a sink was held back and arrives together with the first one
    // added after.
    EXPECT_EQ(sink->shown[0], QStringList({s("pierwsza"), s("druga")}));
    EXPECT_EQ(sink->shown[1], QStringList());   // brought to the front all the same
    EXPECT_EQ(sink->shown[2], QStringList());

    // The two lines take indexes 2 and 3, so the following Add returns 4.
    r.AddStrings({s("dwa razy"), s("dwa razy")});   // taken as they are, repeated ones too
    EXPECT_EQ(sink->shown.back(), QStringList({s("dwa razy"), s("dwa razy")}));
    EXPECT_EQ(r.Add(s("dwa razy")), 4);   // never seen by Add

    // An exception from the window must not escape Add: the line is stored and its index returned.
    sink->fail = true;
    EXPECT_EQ(r.Add(s("trzecia")), 5);

    // Clear also forgets which lines Add has seen, so "druga" is accepted again at index 0. The
    // heading survives.
    r.Clear();
    EXPECT_EQ(r.Lines().Count(), 0);
    EXPECT_EQ(sink->cleared, 1);
    EXPECT_EQ(r.Heading(), s("Raport: 07-03-2008 09:05:02"));
    sink->fail = false;
    EXPECT_EQ(r.Add(s("druga")), 0);
    EXPECT_EQ(sink->shown.back(), QStringList({s("druga")}));
    // Takes the fixed time away again, as the clock is shared with other tests.
    Clock::setFixed(QDateTime());
}

// ---- Other routines

TEST(FormUtils, NotificationManReportsItsOwnRemoval)
{
    // Declared outside the block because the handler writes to it while man is being destroyed.
    // The insert sent before a handler was set leaves no entry, so two remain: the forwarded
    // removal and man's own.
    std::vector<std::pair<TObject*, TOperation>> seen;
    TObject other;
    TObject* self = nullptr;
    {
        TNotificationMan man;
        // Kept for comparing addresses after man is gone; it must not be dereferenced then.
        self = &man;
        man.Notification(&other, TOperation::opInsert);
        man.OnNotification = [&](TObject* c, TOperation op) { seen.emplace_back(c, op); };
        man.Notification(&other, TOperation::opRemove);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(&other, TOperation::opRemove));
    EXPECT_EQ(seen[1], std::make_pair(self, TOperation::opRemove));
}

TEST(FormUtils, TextRoutines)
{
    // The width is a minimum: longer text comes back uncut, and empty text becomes all zeros.
    EXPECT_EQ(PadWithZeros(s("7"), 3), s("007"));
    EXPECT_EQ(PadWithZeros(s("12345"), 3), s("12345"));
    EXPECT_EQ(PadWithZeros(QString(), 2), s("00"));

    struct Case {
        const char *text, *from, *to, *expected;
    };
    // Matches are taken from left to right without overlap, so "aaaa" holds two of "aa". Case
    // counts, and an empty search text changes nothing.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},   // inserted text is not scanned again
        {"aaaa", "aa", "a", "aa"},
        {"abcABCabc", "abc", "x", "xABCx"},
        {"abc", "", "x", "abc"},
        {"łódź", "ó", "o", "łodź"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(s(c.text), s(c.from), s(c.to)), s(c.expected)) << c.text;

    EXPECT_EQ(DocScaleKey(s("PIT37_12")), s("LDS_PIT37_12"));
}

TEST(FormUtils, MessageParameters)
{
    // X is the low 16 bits and Y the high 16, both read as signed: FFFF is -1 and 8000 is -32768.
    // Reading them as unsigned would break negative coordinates.
    EXPECT_EQ(GetXLParam(0xFFFF0001), 1);
    EXPECT_EQ(GetYLParam(0xFFFF0001), -1);
    EXPECT_EQ(GetXLParam(0x7FFF8000), -32768);
    EXPECT_EQ(GetYLParam(0x7FFF8000), 32767);
    // Alt has no flag in the result and is dropped; the other keys and buttons are combined.
    EXPECT_EQ(ShiftToMouseKeys(Qt::ShiftModifier | Qt::AltModifier, Qt::LeftButton | Qt::MiddleButton),
              MK_SHIFT | MK_LBUTTON | MK_MBUTTON);
    EXPECT_EQ(ShiftToMouseKeys(Qt::ControlModifier, Qt::RightButton), MK_CONTROL | MK_RBUTTON);
}

TEST(FormUtils, FirstExistingFileSkipsFoldersAndMissingNames)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.filePath(s("b.AFDef"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // An empty name, an existing folder and a missing file come before the match and must all be
    // passed over. When nothing matches, the result is empty.
    EXPECT_EQ(FirstExistingFile({QString(), tmp.path(), tmp.filePath(s("a.AFDef")), file, file}), file);
    EXPECT_EQ(FirstExistingFile({tmp.filePath(s("a.AFDef"))}), QString());
}

TEST(FormUtils, TextNotAvailableBox)
{
    // Shared ownership lets the test read the recorded question while the scope has the script in
    // place.
    auto script = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope(script);
    ShowTextNotAvailable();
    ASSERT_EQ(script->asked().size(), 1u);
    const auto& q = script->asked()[0].question;
    EXPECT_EQ(q.caption, s("UWAGA !"));
    EXPECT_EQ(q.text, s("W tej wersji programu tekst jest jeszcze niedostępny. \nSprawdź czy jest dostępna aktualizacja "
                        "programu - menu \"Pomoc / Program w internecie / Aktualizuj program\"."));
    EXPECT_EQ(q.kind, Questions::Kind::Information);
    EXPECT_EQ(q.buttons, Questions::Buttons(Questions::Button::Ok));
}

TEST(FormUtils, ProgramNameIsStoredAtStart)
{
    InitFormUtils();
    EXPECT_EQ(ProgramName(), s("test_formengine"));
}

} // namespace
