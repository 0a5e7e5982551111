/*
 * Drives the notes window, which edits the note of a whole document or of one of its fields, or
 * shows all notes joined. Each test gets a small document with three fields and a settings folder
 * of its own, picks a target, types into the memo and checks what reached the document. Questions
 * the window asks are answered from a script and recorded, so tests can also check that none was
 * asked. Notes are stored with CR LF line ends while the memo shows plain LF, which is why
 * expected texts differ between the two.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/Notes_Form.h"
#include "foundation/UApliParams.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;
using Questions::Button;

namespace {
class NotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
        // document and window unchecked.
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        FreeApliParams();
        doc = std::make_unique<TFormulData>();
        QString text = u"[OPIS]\nSYMBOL=T\n[KARTKA]\nNRSTR=1\nP1.X=0\nP1.Y=0\nSZER=1000\nWYS=1000\n"_s;
        // Defined out of order, so the sorting is really tested: by number the list runs 4, 12,
        // 30, while as text "12" would come before "4".
        for (int n : {30, 4, 12})
            text += u"[POLE]\nNRP=%1\nNRTX=%1\nNRSTR=1\nP1.X=0\nP1.Y=%1\nSZER=100\nWYS=20\n"_s.arg(n);
        TStringList lines;
        lines.SetText(text);
        doc->LoadDefinition(&lines, 2, 1);
        f4 = doc->FindField(u"4"_s);
        f12 = doc->FindField(u"12"_s);
        f30 = doc->FindField(u"30"_s);
        ASSERT_TRUE(f4 && f12 && f30);
        notes = std::make_unique<TForm_Notes>();
    }
    void TearDown() override
    {
        // The window holds a plain pointer to the document, so it goes first.
        notes.reset();
        doc.reset();
        FreeApliParams();
        // Points the settings away from the temporary folder before that folder is removed along
        // with the fixture.
        SettingsStore::setRootFolder({});
    }

    // As the document window opens the window.
    void open(TFormulField* field, bool readOnly = false)
    {
        // The document is set first, since the targets and the field belong to it. A null field
        // means the view of all notes.
        notes->SetFormulData(doc.get());
        notes->SetAllNotesView(field == nullptr);
        notes->SetField(field);
        notes->SetReadOnly(readOnly);
    }
    // Gives -1 for a text not in the list. Index 0 is the view of all notes and index 1 the
    // document; the fields follow.
    int itemOf(const QString& text) const { return notes->Targets()->findText(text); }
    void type(const QString& text) { QTest::keyClicks(notes->Memo(), text); }

    QTemporaryDir root;
    std::unique_ptr<TFormulData> doc;
    TFormulField* f4 = nullptr;
    TFormulField* f12 = nullptr;
    TFormulField* f30 = nullptr;
    std::unique_ptr<TForm_Notes> notes;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    // Declared after answers, so it is built from a ready object and is the first of the two to
    // go.
    Questions::ScopedAnswerer scope{answers};
};
}

TEST_F(NotesTest, TargetsListAllNotesTheDocumentThenTheFieldsByNumber)
{
    open(nullptr);
    QStringList items;
    for (int i = 0; i < notes->Targets()->count(); ++i)
        items << notes->Targets()->itemText(i);
    EXPECT_EQ(items, (QStringList{u"Wszystkie notatki"_s, u"Do dokumentu"_s, u"4"_s, u"12"_s, u"30"_s}));
    EXPECT_EQ(notes->Targets()->currentIndex(), 0);
    // The joined text belongs to no single target, so it can be neither typed into nor cleared.
    EXPECT_TRUE(notes->Memo()->isReadOnly());
    EXPECT_FALSE(notes->ClearButton()->isEnabled());
}

TEST_F(NotesTest, AllNotesTextJoinsTheDocumentNoteAndFieldNotesInListOrder)
{
    open(nullptr);
    // With no notes at all the text is empty: targets without a note do not leave a heading
    // behind.
    EXPECT_EQ(notes->AllNotesText(), QString());
    EXPECT_TRUE(notes->Memo()->toPlainText().isEmpty());

    doc->SetNote(u"Całość"_s);
    EXPECT_EQ(notes->AllNotesText(), u"Do dokumentu: Całość"_s);

    // Field 30 gets its note before field 4, yet 4 comes first in the joined text: the order is
    // that of the list, not of writing.
    f30->SetNote(u"trzydzieści\r\ndruga linia"_s);
    f4->SetNote(u"cztery"_s);
    EXPECT_EQ(notes->AllNotesText(),
              u"Do dokumentu: Całość\r\nDo poz.4: cztery\r\nDo poz.30: trzydzieści\r\ndruga linia"_s);
    // Selecting the entry again makes the memo take in the notes set directly on the document
    // since it was opened.
    notes->l_FieldsClick(0);
    EXPECT_EQ(notes->Memo()->toPlainText(),
              u"Do dokumentu: Całość\nDo poz.4: cztery\nDo poz.30: trzydzieści\ndruga linia"_s);
    EXPECT_TRUE(notes->TargetHasNote(1));
    EXPECT_TRUE(notes->TargetHasNote(itemOf(u"30"_s)));
    EXPECT_FALSE(notes->TargetHasNote(itemOf(u"12"_s)));
}

TEST_F(NotesTest, MovingToAnotherTargetStoresTheNoteWithoutAsking)
{
    open(f4);
    EXPECT_EQ(notes->Targets()->currentIndex(), itemOf(u"4"_s));
    EXPECT_FALSE(notes->Memo()->isReadOnly());
    type(u"Pierwsza"_s);
    EXPECT_TRUE(notes->ClearButton()->isEnabled());
    notes->l_FieldsClick(itemOf(u"12"_s));
    EXPECT_EQ(f4->Note(), u"Pierwsza"_s);
    EXPECT_EQ(notes->Field(), f12);
    EXPECT_TRUE(notes->Memo()->toPlainText().isEmpty());

    type(u"Dwanascie"_s);
    notes->l_FieldsClick(1);   // the document: the field note is stored, the document's shown
    EXPECT_EQ(f12->Note(), u"Dwanascie"_s);
    doc->SetNote(QString());
    // Selects the document again after its note was changed from outside, so that typing starts
    // from an empty memo.
    notes->l_FieldsClick(1);
    type(u"Dok"_s);
    notes->l_FieldsClick(0);   // all notes: the document note is stored first
    EXPECT_EQ(doc->Note(), u"Dok"_s);
    EXPECT_TRUE(notes->AllNotesView());
    EXPECT_EQ(notes->Memo()->toPlainText(), u"Dok"_s.prepend(u"Do dokumentu: "_s) + u"\nDo poz.4: Pierwsza\nDo poz.12: Dwanascie"_s);
    // Changing targets stored three notes along the way without a single question; only closing
    // asks.
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(NotesTest, ClosingAModifiedNoteAsks)
{
    f4->SetNote(u"stara"_s);
    open(f4);
    notes->show();
    type(u"X"_s);
    // Queued beforehand, because close() asks and uses the answer before it returns. Cancel keeps
    // the window open, No closes it and drops the text, Yes further down stores it.
    answers->enqueue(Button::Cancel);
    EXPECT_FALSE(notes->close());
    answers->enqueue(Button::No);
    EXPECT_TRUE(notes->close());
    EXPECT_EQ(f4->Note(), u"stara"_s);
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Czy zapisać zmienioną notatkę ?"_s);
    EXPECT_EQ(answers->asked()[0].question.caption, u"Uwaga !"_s);
    EXPECT_EQ(answers->asked()[0].question.defaultButton, Button::Cancel);

    TForm_Notes again;
    again.SetFormulData(doc.get());
    again.SetField(f4);
    again.show();
    // The cursor stands at the start of the loaded note, so "nowa " goes in front of "stara".
    QTest::keyClicks(again.Memo(), u"nowa "_s);
    answers->enqueue(Button::Yes);
    EXPECT_TRUE(again.close());
    EXPECT_EQ(f4->Note(), u"nowa stara"_s);
}

TEST_F(NotesTest, CancelLeavesTheNoteAndOkStoresIt)
{
    open(f12);
    type(u"abc"_s);
    // Rejecting drops the typed text, so the field is left without a note.
    notes->reject();
    EXPECT_EQ(f12->Note(), QString());
    EXPECT_EQ(notes->result(), QDialog::Rejected);

    TForm_Notes again;
    again.SetFormulData(doc.get());
    again.SetField(f12);
    QTest::keyClicks(again.Memo(), u"line"_s);
    // In the memo Return starts a new line and does not press OK; the break is stored as CR LF.
    QTest::keyClick(again.Memo(), Qt::Key_Return);
    QTest::keyClicks(again.Memo(), u"two"_s);
    again.OKBtnClick();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(f12->Note(), u"line\r\ntwo"_s);
}

TEST_F(NotesTest, TypingInTheAllNotesViewExplainsAndChangesNothing)
{
    doc->SetNote(u"D"_s);
    open(nullptr);
    // One key, one explanation. The memo is read-only here, so the text must come out unchanged.
    type(u"x"_s);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Aby edytować notatkę w \"Notatka do\" wybierz konkretne pole lub cały formularz."_s);
    EXPECT_EQ(answers->asked()[0].question.caption, u"UWAGA !"_s);
    EXPECT_EQ(notes->Memo()->toPlainText(), u"Do dokumentu: D"_s);
}

TEST_F(NotesTest, AReadOnlyDocumentCannotBeEditedOrCleared)
{
    f4->SetNote(u"n"_s);
    open(f4, true);
    EXPECT_TRUE(notes->Memo()->isReadOnly());
    EXPECT_FALSE(notes->ClearButton()->isEnabled());
    type(u"zz"_s);
    // OK may be used on a read-only document too; it must leave the note alone and ask nothing.
    notes->OKBtnClick();
    EXPECT_EQ(f4->Note(), u"n"_s);
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(NotesTest, ClearEmptiesTheMemoAndStoringKeepsIt)
{
    f4->SetNote(u"n"_s);
    open(f4);
    EXPECT_TRUE(notes->ClearButton()->isEnabled());
    // Empties only the memo, and the button goes off with the text. The field loses its note when
    // OK stores the empty memo.
    notes->ClearBtnClick();
    EXPECT_FALSE(notes->ClearButton()->isEnabled());
    notes->OKBtnClick();
    EXPECT_EQ(f4->Note(), QString());
}
