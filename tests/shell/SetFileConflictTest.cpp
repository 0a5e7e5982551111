// Two copies of the program on one set, and a save that cannot reach its folder.
#include "WindowTestFixture.h"
#include "../FailingDisk.h"

#include "docwindow/UDataFile.h"
#include "docwindow/USaveSet.h"

namespace {

using Questions::Button;

// Two document windows on one set stand for two copies of the program: each knows the
// file only as it read or wrote it.
struct SetFileConflictTest : WindowTest {
    QPointer<TForm_FormWindow> other;
    QString file;

    void SetUp() override
    {
        WindowTest::SetUp();
        file = QDir(root.path()).filePath(u"zestaw.ZEFO2007NG"_s);
        ASSERT_NE(load(u"MAIN_1"_s), nullptr);
        setName(frame(), u"Kowalski"_s);
        frame().SetDataFileName(file);
        ASSERT_TRUE(SaveAll(frame(), nullptr, false, false, false, false));
        other = new TForm_FormWindow;
        ASSERT_TRUE(otherFrame().Controller().LoadDataFile(file, false, nullptr, true, true, true, false));
    }
    void TearDown() override
    {
        delete other.data();
        SetSaveFileChooser({});
        WindowTest::TearDown();
    }

    TFrame_FormulWindow& otherFrame() { return other->Frame(); }
    static void setName(TFrame_FormulWindow& Frame, const QString& Name)
    {
        Frame.TabDocument(0)->SetFieldValue(u"10"_s, QString(), Name);
        Frame.TabDocument(0)->SetChanged(true);
    }
    static QString savedName(const QString& File)
    {
        TForm_FormWindow reader;
        if (!reader.Frame().Controller().LoadDataFile(File, false, nullptr, true, true, true, false))
            return QString();
        return reader.Frame().TabDocument(0)->GetFieldValue(u"10"_s, QString()).toString();
    }
    // The first copy saves a change; the second then saves its own over the same file.
    void saveInBoth()
    {
        setName(frame(), u"Nowak"_s);
        SaveClick(frame());
        ASSERT_EQ(savedName(file), u"Nowak"_s);
        setName(otherFrame(), u"Wiśniewski"_s);
        SaveClick(otherFrame());
    }
};

TEST_F(SetFileConflictTest, TheLaterCopyAsksBeforeItWritesOverTheEarlierSave)
{
    struct Case {
        Button answer;
        QString inFile;           // what the set's file holds afterwards
        bool secondStillChanged;  // the later copy's change is still unsaved
    };
    const Case cases[] = {
        {Button::Cancel, u"Nowak"_s, true},
        {Button::Yes, u"Wiśniewski"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        answers->enqueue(c.answer);
        saveInBoth();
        ASSERT_EQ(answers->asked().size(), 1u);
        const Questions::Question& q = answers->asked()[0].question;
        EXPECT_EQ(q.text, DataFileChangedOnDiskText(file));
        EXPECT_EQ(q.buttons, Button::Yes | Button::No | Button::Cancel);
        EXPECT_EQ(q.defaultButton, Button::Cancel);
        EXPECT_EQ(savedName(file), c.inFile);
        EXPECT_EQ(IsSetChanged(otherFrame()), c.secondStillChanged);
        answers = std::make_shared<Questions::ScriptedAnswerer>();
        Questions::setAnswerer(answers);
        // Both windows know the file as it is now before the next round.
        frame().Controller().DataFileStamp() = TDataFileStamp::Of(file);
        otherFrame().Controller().DataFileStamp() = TDataFileStamp::Of(file);
    }
    // A save over a file nobody else touched asks nothing.
    setName(otherFrame(), u"Zieliński"_s);
    SaveClick(otherFrame());
    EXPECT_TRUE(answers->asked().empty());
    EXPECT_EQ(savedName(file), u"Zieliński"_s);
}

TEST_F(SetFileConflictTest, AnotherNameKeepsTheEarlierSaveAndTheSetMovesThere)
{
    const QString elsewhere = QDir(root.path()).filePath(u"drugi.ZEFO2007NG"_s);
    SetSaveFileChooser([&](const TSaveFileRequest&) { return std::optional<QString>(elsewhere); });
    answers->enqueue(Button::No);
    saveInBoth();
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(savedName(file), u"Nowak"_s);
    EXPECT_EQ(savedName(elsewhere), u"Wiśniewski"_s);
    EXPECT_EQ(otherFrame().DataFileName(), elsewhere);
    EXPECT_FALSE(IsSetChanged(otherFrame()));
}

// A folder that takes no file: the message keeps its text and says why on the next line.
TEST_F(SetFileConflictTest, AReadOnlyFolderNamesTheReason)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_TRUE(disk.makeReadOnly());
    const QString there = disk.filePath(u"zeznanie.ZEFO2007NG"_s);
    frame().SetDataFileName(there);
    setName(frame(), u"Nowak"_s);
    SaveClick(frame());
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Nie można zapisać pliku \"%1\"!\nFolder \"%2\" leży na nośniku tylko do odczytu."_s.arg(
                  there, disk.path()));
    EXPECT_FALSE(QFile::exists(there));
    EXPECT_TRUE(IsSetChanged(frame()));
}

}   // namespace
