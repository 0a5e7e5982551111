/*
 * Exercises how a window's set of documents is saved: the name proposed for it, the choice of a
 * file, the write with its backup, and the questions put before closing or replacing. FakeWindow
 * keeps the set's state in plain fields, so a test sets the conditions there, calls a saving
 * function and reads back what changed. File choices and answers come from the fixture rather than
 * from dialogs. Settings and folders are process-wide, so the fixture points them into a temporary
 * directory before a test and resets them after it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "formengine/UDIG.h"
#include "formengine/UDataText.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "options/FoldersParams_Frame.h"
#include "foundation/UQORUtils.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "docwindow/UDataFile.h"
#include "docwindow/USaveSet.h"

using namespace Qt::StringLiterals;
using Questions::Button;

namespace {

// Builds a document with unsaved changes. The elements must be parsed in before the fields are
// built from the document, and the data come after both, since they fill a field. Symbol goes into
// the ID and the form symbol alike: for A the data text carries ID=id-A, so two documents made
// with one Symbol get the same ID line.
std::unique_ptr<TFormulData> newDocument(const QString& Symbol)
{
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    lines.LoadFromFile(QStringLiteral(ZEFO_FIXTURES "/datatext/form.txt"));
    ParseDefinitionText(&lines, &doc->OwnElements(), 1);
    BuildFormulFields(doc.get(), &doc->Fields());
    TStringList data;
    data.SetText(u"[PARAM]\nID=id-"_s + Symbol + u"\n[FormulData]\n10=wartość\n"_s);
    LoadDataFromStrings(*doc, &data, false, false, false);
    doc->SetFormSymbol(Symbol);
    doc->SetChanged(true);
    return doc;
}

// A window as the saving code sees it.
class FakeWindow : public TSaveSetHost {
public:
    std::vector<TFormulData*> SavingOrder() const override { return docs; }
    std::vector<TFormulData*> DocumentList() const override { return docs; }
    QString DataFileName() const override { return fileName; }
    void SetDataFileName(const QString& Name) override { fileName = Name; }
    bool Saving() const override { return saving; }
    void SetSaving(bool Value) override { saving = Value; }
    bool SetChanged() const override { return setChanged; }
    void SetSetChanged(bool Value) override { setChanged = Value; }
    bool NoSave() const override { return noSave; }
    bool ReadOnly() const override { return readOnly; }
    void BeforeSaveData(int& Result) override { Result = beforeSave; }
    void AfterSave() override { ++afterSave; }
    void MakeFileNameEvent(QString& Name) override
    {
        if (makeFileName)
            makeFileName(Name);
    }
    bool EndEditing() override { return editorsEnd; }
    void DoChangeFormuls() override { ++changeFormuls; }
    // SaveAsClick has put the flag back by the time it returns, so savingAsSeen latches that it
    // was ever on.
    void SetSavingAs(bool Value) override { savingAsSeen |= Value; savingAs = Value; }
    void StopProgramUpdate() override { ++updateStops; }
    bool PrintWindowCanClose() override { return printCloses; }

    bool anyChanged() const
    {
        for (const TFormulData* d : docs)
            if (d->Changed())
                return true;
        return setChanged;
    }

    std::vector<TFormulData*> docs;
    QString fileName;
    bool saving = false, setChanged = true, noSave = false, readOnly = false, editorsEnd = true;
    int beforeSave = 0, afterSave = 0, updateStops = 0, changeFormuls = 0;
    bool savingAs = false, savingAsSeen = false, printCloses = true;
    std::function<void(QString&)> makeFileName;
};

class SaveSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        SetDocumentsDir(root.filePath(u"docs"_s));
        FreeApliParams();
        SetParamList({});
        // The lambda holds this, so it must not outlive the fixture; TearDown takes it out again.
        // It logs the request and returns chosen, where an empty optional stands for Cancel in the
        // dialog.
        SetSaveFileChooser([this](const TSaveFileRequest& r) -> std::optional<QString> {
            requests.push_back(r);
            return chosen;
        });
        doc = newDocument(u"PIT37_12"_s);
        window.docs = {doc.get()};
    }
    // The root member is destroyed after this method, so its folder still exists while the
    // parameters are freed and the redirections are lifted.
    void TearDown() override
    {
        SetSaveFileChooser({});
        FreeApliParams();
        SetDocumentsDir({});
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    QString path(const QString& Name) const { return root.filePath(Name); }

    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    std::vector<TSaveFileRequest> requests;
    std::optional<QString> chosen;
    std::unique_ptr<TFormulData> doc;
    FakeWindow window;
};

}   // namespace

// Titles are joined with a semicolon and a blank in window order. The document attached to a by
// AddMainData is left out, and a user caption takes the place of the title.
TEST_F(SaveSetTest, ProposedNameJoinsMainDocumentsAndCleansIt)
{
    auto a = newDocument(u"A"_s), b = newDocument(u"B"_s), c = newDocument(u"C"_s), att = newDocument(u"Z"_s);
    a->SetTitle(u"PIT-37 2007/Kowalski"_s);
    b->SetTitle(u"PIT-37: \"Nowak\""_s);
    c->SetTitle(u"PIT-28"_s);
    c->SetUserCaption(u"Moje: PIT-28"_s);   // the full description
    att->SetTitle(u"PIT/O"_s);
    att->AddMainData(a.get());
    window.docs = {a.get(), att.get(), b.get(), c.get()};
    // A forbidden character becomes one blank and blanks are not merged: in b the colon, the blank
    // after it and the opening quote give three in a row, and the closing quote leaves one before
    // the semicolon.
    EXPECT_EQ(window.MakeDataFileName(), u"PIT-37 2007 Kowalski; PIT-37   Nowak ; Moje  PIT-28"_s);

    // The event sees the raw text; the cleaning and the cut follow it: 255 bytes less the
    // backup's ".~ZEFO2007NG" (12) and "..." leave 240.
    window.makeFileName = [](QString& Name) { Name = u"x/"_s + QString(300, u'a'); };
    const QString longName = window.MakeDataFileName();
    // The slash became a blank, so "x " takes 2 of the 240 bytes and 238 letters fill the rest;
    // with the dots and the backup extension that is exactly 255.
    EXPECT_EQ(longName, u"x "_s + QString(238, u'a') + u"..."_s);
}

// Cut at a whole character, as long as the file system still takes it with either extension.
TEST_F(SaveSetTest, ProposedNameFitsTheFileSystemInBytes)
{
    const QString euro = u"€"_s;   // three bytes
    const QString clef = QString::fromUcs4(U"\U0001D11E");   // four bytes, two UTF-16 units
    // The leading letters shift the longer characters off the 240-byte limit, so the cut cannot
    // fall between characters by luck. In UTF-8, ą repeated gives 120 characters in 240 bytes,
    // while a followed by ż stops at 239, after 119 of them.
    for (const QString& raw : {QString(300, u'ą'), u"a"_s + QString(300, u'ż'), u"ab"_s + euro.repeated(100),
                               clef.repeated(80), u"a"_s + clef.repeated(80), QString(245, u'x'),
                               QString(120, u'ł')}) {
        window.makeFileName = [&](QString& Name) { Name = raw; };
        const QString name = window.MakeDataFileName();
        const QByteArray bytes = QFile::encodeName(name);
        EXPECT_EQ(QFile::decodeName(bytes), name) << bytes.constData();   // no character cut in half
        for (const QString& ext : {u".ZEFO2007NG"_s, u".~ZEFO2007NG"_s})
            EXPECT_LE(QFile::encodeName(name + ext).size(), 255) << bytes.constData();
        // A name that fits with the longer extension must come back untouched: 120 ł are 240
        // bytes, 252 with it. The 245 x would fit alone but make 257, so they are cut.
        if (QFile::encodeName(raw + u".~ZEFO2007NG"_s).size() <= 255) {
            EXPECT_EQ(name, raw);
            continue;
        }
        ASSERT_TRUE(name.endsWith(u"..."_s)) << bytes.constData();
        const QString kept = name.chopped(3);
        EXPECT_TRUE(raw.startsWith(kept));
        // Not a character shorter than it need be.
        const qsizetype next = raw.at(kept.size()).isHighSurrogate() ? 2 : 1;
        // The four dots are the ellipsis and the dot of the extension. Taking one more character
        // must overflow: after ab and 79 euro signs, 239 bytes, another gives 242, and 15 more
        // make 257.
        EXPECT_GT(QFile::encodeName(raw.left(kept.size() + next) + u"....~ZEFO2007NG"_s).size(), 255)
            << bytes.constData();
    }
}

// A set of many documents is saved under the name proposed for it, its backup beside it.
TEST_F(SaveSetTest, ALongProposalIsSavedAndBackedUp)
{
    std::vector<std::unique_ptr<TFormulData>> docs;
    window.docs.clear();
    for (int i = 0; i < 20; ++i) {
        docs.push_back(newDocument(u"PIT37_12"_s));
        docs.back()->SetTitle(u"Zeznanie roczne PIT-37 Łukasza Żółtowskiego %1"_s.arg(i + 1));
        window.docs.push_back(docs.back().get());
    }
    SetSaveFileChooser([this](const TSaveFileRequest& r) -> std::optional<QString> {
        requests.push_back(r);
        return QDir(r.Folder).filePath(r.FileName + u'.' + r.DefaultExt);
    });
    EXPECT_TRUE(SaveAll(window, nullptr, false, false, false, false));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].FileName.startsWith(u"Zeznanie roczne PIT-37 Łukasza Żółtowskiego 1; "_s));
    EXPECT_TRUE(QFile::exists(window.fileName)) << qPrintable(window.fileName);
    EXPECT_TRUE(answers->asked().empty());
    // The first save cleared the marks, so one is set again. The backup is looked for after this
    // second save, as the first had no earlier file to keep.
    docs.front()->SetChanged(true);
    SaveClick(window);
    EXPECT_TRUE(QFile::exists(DataFileBackupName(window.fileName)));
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(SaveSetTest, FirstSaveAsksForANameThenWritesAndClearsTheMarks)
{
    doc->SetTitle(u"PIT-37"_s);
    chosen = path(u"docs/zeznanie.ZEFO2007NG"_s);
    EXPECT_TRUE(SaveAll(window, nullptr, false, false, false, false));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].FileName, u"PIT-37"_s);
    EXPECT_EQ(QDir(requests[0].Folder), QDir(GetDocumentsDir(false)));
    EXPECT_EQ(requests[0].DefaultExt, u"ZEFO2007NG"_s);
    EXPECT_EQ(window.fileName, *chosen);
    EXPECT_TRUE(QFile::exists(*chosen));
    EXPECT_FALSE(window.anyChanged());
    EXPECT_FALSE(window.saving);
    EXPECT_EQ(window.afterSave, 1);
    EXPECT_EQ(ApliParams()->GetHistory(0), *chosen);
    EXPECT_EQ(ApliParams()->ReadSectionValue(u"DocParams"_s, u"PIT37_12"_s).toString(), DocParamsText(*doc));

    // Once named, a plain save asks nothing and keeps a backup, even when an
    // editor cannot end its editing.
    doc->SetChanged(true);
    window.editorsEnd = false;
    SaveClick(window);
    EXPECT_FALSE(doc->Changed());
    EXPECT_EQ(window.changeFormuls, 2);   // after the named save and after this one
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(QFile::exists(path(u"docs/zeznanie.~ZEFO2007NG"_s)));
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(SaveSetTest, FailedWriteShowsTheFileAndKeepsTheMarks)
{
    // The folder brak is not created under the root, so the file cannot be opened for writing and
    // the save has to fail.
    window.fileName = path(u"brak/zeznanie.ZEFO2007NG"_s);
    EXPECT_FALSE(SaveAll(window, nullptr, false, false, false, false));
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.contains(window.fileName));
    EXPECT_TRUE(doc->Changed());
    EXPECT_TRUE(window.setChanged);
    EXPECT_EQ(window.afterSave, 0);
    EXPECT_FALSE(window.saving);

    // Save as to a name that cannot be written keeps the name the set had.
    const QString named = path(u"zeznanie.ZEFO2007NG"_s);
    window.fileName = named;
    chosen = path(u"brak/inne.ZEFO2007NG"_s);
    SaveAsClick(window);
    EXPECT_EQ(window.fileName, named);
    EXPECT_TRUE(doc->Changed());
    window.fileName = path(u"brak/zeznanie.ZEFO2007NG"_s);

    // Closing: Yes with a failing save is a Cancel, and the marks stay.
    answers->enqueue(Button::Yes);
    // The result is 2 for Cancel and 7 for No in these tests. A failed save must not come back as
    // anything that lets the window close, or the changes would be lost.
    EXPECT_EQ(QuerySaveChanges(window), 2);
    EXPECT_TRUE(doc->Changed());
    EXPECT_FALSE(CanCloseWindow(window));   // no answer left: the default Yes saves and fails again
    EXPECT_TRUE(doc->Changed());
    EXPECT_EQ(window.updateStops, 0);
}

TEST_F(SaveSetTest, SavesThatMustNotWrite)
{
    window.fileName = path(u"zeznanie.ZEFO2007NG"_s);

    window.saving = true;   // a save already running
    EXPECT_FALSE(SaveAll(window, nullptr, false, false, false, false));
    window.saving = false;

    window.beforeSave = 1;   // taken over by the event
    // True here does not mean that a file was written: the event has taken the save over, so
    // AfterSave is not called and the document keeps its mark.
    EXPECT_TRUE(SaveAll(window, nullptr, false, false, false, false));
    EXPECT_EQ(window.afterSave, 0);
    window.beforeSave = 0;
    EXPECT_FALSE(QFile::exists(window.fileName));
    EXPECT_TRUE(doc->Changed());

    // Choosing a form definition's file and answering No.
    window.fileName.clear();
    chosen = path(u"wzor.afdef"_s);
    answers->enqueue(Button::No);
    SaveDataAs(window);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Czy na pewno chcesz zastąpić plik wzor.afdef zawierający wzór formularza ?"_s);
    EXPECT_EQ(answers->asked()[0].question.defaultButton, Button::No);
    // After No the name stays empty, so a later save asks for a file again instead of writing over
    // the definition.
    EXPECT_TRUE(window.fileName.isEmpty());
    EXPECT_FALSE(QFile::exists(*chosen));

    // Cancel in the dialog, from the Save as command.
    chosen.reset();
    SaveAsClick(window);
    EXPECT_TRUE(window.savingAsSeen);
    EXPECT_FALSE(window.savingAs);
    EXPECT_EQ(window.changeFormuls, 1);
    EXPECT_FALSE(SaveAll(window, nullptr, false, false, false, false));
    EXPECT_TRUE(doc->Changed());
}

// Given a list to fill, SaveAll writes the text between two marker lines and needs no file name,
// so the chooser is not called. The last argument keeps the change marks when true; the second
// call passes false and clears them.
TEST_F(SaveSetTest, TransferTextLeavesNoFileAndKeepChangedKeepsTheMarks)
{
    TStringList out;
    EXPECT_TRUE(SaveAll(window, &out, true, true, false, true));
    EXPECT_EQ(out.Strings(0), u"[BEGINDATA]"_s);
    EXPECT_EQ(out.Strings(out.Count() - 1), u"[ENDDATA]"_s);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(doc->Changed());
    EXPECT_TRUE(SaveAll(window, &out, true, true, false, false));
    EXPECT_FALSE(window.anyChanged());
}

TEST_F(SaveSetTest, QuestionBeforeClosing)
{
    window.noSave = true;
    EXPECT_EQ(QuerySaveChanges(window), 7);
    EXPECT_TRUE(answers->asked().empty());
    EXPECT_TRUE(doc->Changed());
    window.noSave = false;

    answers->enqueue(Button::Cancel);
    EXPECT_EQ(QuerySaveChanges(window), 2);
    EXPECT_TRUE(doc->Changed());
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Czy zapisać zmienione dane w formularzach ?"_s);
    EXPECT_EQ(answers->asked()[0].question.caption, u"UWAGA ! Zamykanie dokumentów !"_s);

    answers->enqueue(Button::No);
    EXPECT_EQ(QuerySaveChanges(window), 7);
    EXPECT_FALSE(window.anyChanged());
    EXPECT_EQ(QuerySaveChanges(window), 7);   // nothing changed: no second question
    EXPECT_EQ(answers->asked().size(), 2u);

    doc->SetChanged(true);
    window.fileName = path(u"zeznanie.ZEFO2007NG"_s);
    answers->enqueue(Button::Yes);
    EXPECT_TRUE(CanCloseWindow(window));
    EXPECT_TRUE(QFile::exists(window.fileName));
    EXPECT_EQ(window.updateStops, 1);

    doc->SetChanged(true);
    // Unlike a plain save, closing gives way to an editor that cannot end its editing. A read-only
    // window closes all the same, though the document is still marked as changed.
    window.editorsEnd = false;
    EXPECT_FALSE(CanCloseWindow(window));
    window.readOnly = true;
    EXPECT_TRUE(CanCloseWindow(window));
    EXPECT_EQ(answers->asked().size(), 3u);
}

// "Nie" gives the changes up only when the documents then go: not when the print window
// keeps them open, and never before an action that may still not replace them.
TEST_F(SaveSetTest, NoGivesTheChangesUpOnlyWhenTheDocumentsGo)
{
    // Both functions share one signature, so a row names the function and what must hold after No:
    // 2 with the marks kept when the print window stays, 7 otherwise. Of the two, just closing
    // drops the marks.
    const struct {
        const char* Name;
        int (*Query)(TSaveSetHost&);
        bool PrintCloses;
        int Answer;
        bool Changed;
    } cases[] = {
        {"closing", QuerySaveChanges, true, 7, false},
        {"closing, the print window staying", QuerySaveChanges, false, 2, true},
        {"replacing", QuerySaveBeforeReplacing, true, 7, true},
        {"replacing, the print window staying", QuerySaveBeforeReplacing, false, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        doc->SetChanged(true);
        // With the set's own mark off, IsSetChanged depends on the document alone, which is why
        // both checks expect the same value.
        window.setChanged = false;
        window.printCloses = c.PrintCloses;
        answers->enqueue(Button::No);
        EXPECT_EQ(c.Query(window), c.Answer);
        EXPECT_EQ(answers->pending(), 0);
        EXPECT_EQ(IsSetChanged(window), c.Changed);
        EXPECT_EQ(doc->Changed(), c.Changed);
    }
}

TEST_F(SaveSetTest, WithNoFolderSetTheSaveDialogStartsInTheDocumentsFolder)
{
    SetDocumentsDir({});
    RegisterFoldersParamsDefaults();   // as the start-up does
    SaveDataAs(window);
    ASSERT_EQ(requests.size(), 1u);
    const QString expected = GetPersonalFolder() + u"Dokumenty ZAv/"_s;
    // Makes sure the personal folder is the redirected one, so a run does not create folders in
    // the real home directory.
    EXPECT_TRUE(expected.startsWith(root.path())) << expected.toStdString();
    EXPECT_EQ(requests[0].Folder, expected);
    // The test itself makes no such folder, so finding it shows that the called code created it.
    EXPECT_TRUE(QDir(expected).exists());
}
