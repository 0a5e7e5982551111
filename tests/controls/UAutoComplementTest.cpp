/*
 * Checks text completion from its dictionary of remembered entries to the list and the text the
 * user sees. A key selects the entries, AddEntry stores them and Reload reads them back; typing
 * into the bound control then queues a fill, which runs when events are processed and opens or
 * hides the list. The dictionary, its two switches and the edit query are shared by the whole
 * process, so tests have to start from a known state.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "foundation/UMemIniFile.h"
#include "foundation/controls/UAutoComplement.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

namespace {
class AutoComplementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests turn the switches off and leave entries behind, so the dictionary is emptied and
        // both switches are turned on before each test.
        SetAutoComplementStrings(TStringList());
        SetAutoComplementDictSwitch(true);
        SetAutoComplementFillSwitch(true);
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        layout->addWidget(edit);
        window.show();
        ac.SetEnable(true);
        ac.SetControl(edit);
    }
    void TearDown() override
    {
        SetAutoComplementInputQuery({});
        SetAutoComplementStrings(TStringList());
    }
    // The key comes first, as entries are stored under the current one.
    void remember(const QString& key, const QStringList& texts)
    {
        ac.SetKey(key);
        for (const QString& t : texts)
            ac.AddEntry(t);
        ac.Reload();
    }
    // Types as the user does: the fill request runs once the keys are in.
    void type(const QString& text)
    {
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
    }
    bool listShown() const { return ac.DropDown()->isVisible(); }

    // Declared before ac, so ac is destroyed while the window and the edit it owns still exist.
    QWidget window;
    QLineEdit* edit = nullptr;
    TAutoComplement ac;
};
}

TEST(AutoComplementKeys, AliasesAndLocks)
{
    // Locks are kept in the dictionary too, so one left there would change the answers below.
    SetAutoComplementStrings(TStringList());
    struct Row {
        const char16_t* key;
        const char16_t* dict;
    } rows[] = {{u"IMIE2", u"imie1"}, {u"telRepr", u"tel"}, {u"Wojewodztwo", u"woj"}, {u"nazwisko", u"nazwisko"}};
    for (const Row& r : rows)
        EXPECT_EQ(AutoComplementKeyAlias(QString::fromUtf16(r.key)), QString::fromUtf16(r.dict)) << QString::fromUtf16(r.key).toStdString();

    EXPECT_TRUE(IsAutoComplementKeyLocked(u"-"_s));
    EXPECT_TRUE(IsAutoComplementKeyLocked(u"DATA_Wypeln"_s));
    EXPECT_FALSE(IsAutoComplementKeyLocked(u"nazwisko"_s));
    AutoComplementDictionary().WriteString(u"KeyLock"_s, u"nazwisko"_s, u"1"_s);
    EXPECT_TRUE(IsAutoComplementKeyLocked(u"nazwisko"_s));
    EXPECT_TRUE(IsAutoComplementKeyLocked(u"nazwRepr"_s));   // served by the locked dictionary
    EXPECT_FALSE(IsAutoComplementKeyLocked(u"imie"_s));

    TAutoComplement ac;
    // A locked key is not taken: the key stays empty, and adding an entry then reports -1 and
    // stores nothing.
    ac.SetKey(u"nazwisko"_s);
    EXPECT_TRUE(ac.Key().isEmpty());
    EXPECT_EQ(ac.AddEntry(u"Kowalski"_s), -1);
    ac.SetKey(u"imie_matki"_s);
    EXPECT_EQ(ac.Key(), u"imie1"_s);
    // Takes the lock on nazwisko away again; most tests below store their entries under that key.
    SetAutoComplementStrings(TStringList());
}

TEST_F(AutoComplementTest, RemembersInOrderAndSurvivesCommaText)
{
    ac.SetKey(u"miejscowosc"_s);
    // The result is the entry's index: 0 and 1 for new texts, and 0 again when the first comes
    // back in capitals.
    EXPECT_EQ(ac.AddEntry(u"Kraków"_s), 0);
    EXPECT_EQ(ac.AddEntry(u"Nowy Sącz"_s), 1);
    // The same text in other letters is the same entry, spelt as typed last.
    EXPECT_EQ(ac.AddEntry(u"KRAKÓW"_s), 0);
    ac.SetLastUse(1);

    const QString stored = GetAutoComplementCommaText();
    SetAutoComplementStrings(TStringList());
    ac.Reload();
    // Nothing may be left at this point, or the entries found below would not prove that they came
    // from the stored text.
    EXPECT_EQ(ac.Entries.Count(), 0);
    SetAutoComplementCommaText(stored);
    ac.SetKey(u"poczta"_s);   // the same dictionary key
    EXPECT_EQ(ac.Key(), u"miejsc"_s);
    EXPECT_EQ(ac.Entries.ToStringList(), (QStringList{u"KRAKÓW"_s, u"Nowy Sącz"_s}));
    // The last used entry travels with the text, not only the entries.
    EXPECT_EQ(ac.LastUse(), 1);
}

TEST_F(AutoComplementTest, LoadingAKeyWritesItsLastUse)
{
    ac.SetKey(u"tel"_s);
    // The default "none" tells a missing value from a written 0; setting the key alone is enough
    // to write it.
    EXPECT_EQ(AutoComplementDictionary().ReadString(u"_LastUse"_s, u"tel"_s, u"none"_s), u"0"_s);
}

TEST_F(AutoComplementTest, ManyMatchesNeedThreeTypedCharacters)
{
    QStringList texts;
    // Makes Kow00 to Kow30, 31 entries that all match. One typed letter is too few to open so long
    // a list, while "kow" opens it with all 31.
    for (int i = 0; i < 31; ++i)
        texts << u"Kow%1"_s.arg(i, 2, 10, QLatin1Char('0'));
    remember(u"nazwisko"_s, texts);
    SetAutoComplementFillSwitch(false);
    type(u"k"_s);
    EXPECT_FALSE(listShown());
    type(u"ow"_s);
    EXPECT_TRUE(listShown());
    EXPECT_EQ(ac.DropDown()->Lista->count(), 31);
}

TEST_F(AutoComplementTest, EntryIsTheLastWordUnlessOneText)
{
    remember(u"nazwisko"_s, {u"Kowalski"_s, u"Nowak"_s});
    SetAutoComplementFillSwitch(false);
    // Only "no" after the blank is looked up, which finds Nowak.
    type(u"Jan no"_s);
    EXPECT_TRUE(listShown());
    EXPECT_EQ(ac.DropDown()->ShownTexts(), QStringList{u"Nowak"_s});
    type(u" "_s);   // an empty last word offers nothing
    EXPECT_FALSE(listShown());

    edit->clear();
    ac.SetOneText(true);
    type(u"Jan no"_s);
    // No entry begins with "Jan no", so nothing is offered, whereas a lone "n" below still finds
    // Nowak.
    EXPECT_FALSE(listShown());   // the whole text is the entry now
    edit->clear();
    type(u"n"_s);
    EXPECT_EQ(ac.DropDown()->ShownTexts(), QStringList{u"Nowak"_s});
}

TEST_F(AutoComplementTest, CompletesInPlaceAndEscRestoresTheTypedText)
{
    remember(u"nazwisko"_s, {u"Nowacki"_s, u"Nowak"_s});
    // Both entries match "no"; the last used one, index 1, is completed in place of the first.
    ac.SetLastUse(1);
    type(u"no"_s);
    ASSERT_TRUE(listShown());
    // The typed letters keep their case and only the rest is added: "no" and "wak". The added part
    // is selected, so typing on replaces it.
    EXPECT_EQ(edit->text(), u"nowak"_s);
    EXPECT_EQ(edit->selectedText(), u"wak"_s);
    // QLineEdit clears this flag when its text is set from code, so the completion has to mark the
    // edit as changed again.
    EXPECT_TRUE(edit->isModified());

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), u"no"_s);
    EXPECT_FALSE(listShown());
}

TEST_F(AutoComplementTest, UpOnTheFirstItemRestoresAndKeepsTheList)
{
    remember(u"nazwisko"_s, {u"Nowacki"_s, u"Nowak"_s});
    SetAutoComplementFillSwitch(false);
    type(u"No"_s);
    ASSERT_TRUE(listShown());
    QTest::keyClick(edit, Qt::Key_Down);
    QCoreApplication::processEvents();
    // Choosing from the list puts in the whole entry with its own capitals, unlike the completion
    // while typing.
    EXPECT_EQ(edit->text(), u"Nowacki"_s);
    // Up from the first row goes back to the typed text. Unlike Escape it leaves the list open.
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), u"No"_s);
    EXPECT_TRUE(listShown());
}

TEST_F(AutoComplementTest, DisabledComponentOrSwitchShowsNothing)
{
    remember(u"nazwisko"_s, {u"Nowak"_s});
    // Either switch alone must be enough: first the dictionary is off with the component enabled,
    // then the other way round. "No" and "Now" would both find Nowak.
    SetAutoComplementDictSwitch(false);
    type(u"No"_s);
    EXPECT_FALSE(listShown());
    SetAutoComplementDictSwitch(true);
    ac.SetEnable(false);
    type(u"w"_s);
    EXPECT_FALSE(listShown());
}

TEST_F(AutoComplementTest, DeletingTheOnlyMatchHidesTheList)
{
    remember(u"nazwisko"_s, {u"Nowak"_s, u"Kowalski"_s});
    SetAutoComplementFillSwitch(false);
    type(u"No"_s);
    ASSERT_TRUE(listShown());
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope(answers);
    ac.DeleteClick();   // nothing selected yet
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Najpierw wskaż pozycję do usunięcia."_s);

    ac.DropDown()->Lista->setCurrentRow(0);
    ac.DeleteClick();
    // Kowalski is still remembered but does not match "No", so the list has no rows left and
    // closes. The typed text is not touched.
    EXPECT_FALSE(listShown());
    EXPECT_EQ(edit->text(), u"No"_s);
    EXPECT_EQ(ac.Entries.ToStringList(), QStringList{u"Kowalski"_s});
}

TEST_F(AutoComplementTest, EditRewritesTheText)
{
    remember(u"nazwisko"_s, {u"Nowak"_s});
    SetAutoComplementFillSwitch(false);
    type(u"No"_s);
    ac.DropDown()->Lista->setCurrentRow(0);
    // Stands in for the input window: it gets the old text, changes it through the reference and
    // returns true to accept.
    SetAutoComplementInputQuery([](const QString& caption, const QString&, QString& value) {
        EXPECT_EQ(caption, u"Edytuj:"_s);
        EXPECT_EQ(value, u"Nowak"_s);
        value = u"Nowakowski"_s;
        return true;
    });
    ac.EditClick();
    EXPECT_EQ(ac.Entries.ToStringList(), QStringList{u"Nowakowski"_s});
    // The new text still begins with the typed "No", so the open list shows it in place of the old
    // one.
    EXPECT_EQ(ac.DropDown()->ShownTexts(), QStringList{u"Nowakowski"_s});
}

TEST_F(AutoComplementTest, LineBreaksBecomeBlanksOutsideAWrappingMemo)
{
    remember(u"nazwa"_s, {u"Firma\r\nSpółka"_s});
    SetAutoComplementFillSwitch(false);
    type(u"F"_s);
    ac.DropDown()->Lista->setCurrentRow(0);
    ac.AcceptSelection();
    // A carriage return and line feed together become one blank, not two.
    EXPECT_EQ(edit->text(), u"Firma Spółka"_s);

    QPlainTextEdit memo(&window);
    memo.show();
    // The same component is moved to another control; its key and entries stay.
    ac.SetControl(&memo);
    QTest::keyClicks(&memo, u"F"_s);
    QCoreApplication::processEvents();
    ac.DropDown()->Lista->setCurrentRow(0);
    ac.AcceptSelection();
    EXPECT_EQ(memo.toPlainText(), u"Firma\nSpółka"_s);   // the memo keeps its own line ends
}

TEST_F(AutoComplementTest, AForgottenControlUnbindsSafely)
{
    remember(u"nazwisko"_s, {u"Nowak"_s});
    {
        QLineEdit other(&window);
        ac.SetControl(&other);
    }
    // The control went out of scope while bound, so the component must notice its end and report
    // none.
    EXPECT_EQ(ac.Control(), nullptr);
    ac.UpdateList();   // must not touch the gone control
    EXPECT_FALSE(listShown());
}
