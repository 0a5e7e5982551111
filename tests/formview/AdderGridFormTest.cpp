/*
 * Drives the adder window, a grid of 99 descriptions and amounts, against one field of a small
 * document. A test loads the field's stored list with SetField, changes rows through SetRow or key
 * events, and leaves through OKBtnClick, close or Esc; the outcome shows in the dialog result and
 * in the field's AdderData. Questions go to a scripted answerer, so an answer has to be queued
 * before the action that asks. The row methods count from 1, while the grid's indexes count from
 * 0, with descriptions in column 1 and amounts in column 2.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/AdderGrid_Form.h"
#include "foundation/UApliParams.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "../ScopedHook.h"

using namespace Qt::StringLiterals;
using Questions::Button;

namespace {
// Gives each test a fresh document, field and window, with the settings root in a temporary folder
// of its own.
class AdderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        FreeApliParams();
        doc = std::make_unique<TFormulData>();
        TStringList lines;
        // One page with one field. NRP=20 is the number that FindField looks for below and that
        // the window title and the printout show.
        lines.SetText(u"[OPIS]\nSYMBOL=T\n[KARTKA]\nNRSTR=1\nP1.X=0\nP1.Y=0\nSZER=1000\nWYS=1000\n"
                      "[POLE]\nNRP=20\nNRTX=20\nNRSTR=1\nP1.X=0\nP1.Y=0\nSZER=100\nWYS=20\nTYPPOLA=1\nDOKL=2\n"_s);
        doc->LoadDefinition(&lines, 2, 1);
        field = doc->FindField(u"20"_s);
        ASSERT_NE(field, nullptr);
        field->SetDecimals(2);
        adder = std::make_unique<TForm_AdderGrid>();
    }
    void TearDown() override
    {
        // The window goes before the document, since it was given a pointer to a field the
        // document owns. The settings root is reset while the temporary folder still exists, as
        // members are destroyed only after TearDown.
        adder.reset();
        doc.reset();
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }

    QTemporaryDir root;
    std::unique_ptr<TFormulData> doc;
    // Borrowed from doc, so it is valid only until doc is reset.
    TFormulField* field = nullptr;
    std::unique_ptr<TForm_AdderGrid> adder;
    // Must stay above scope: members are built in the order of declaration, and scope is built
    // from this pointer.
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
};
}

TEST_F(AdderTest, AFieldWithoutDataShowsEmptyRowsAndTheInitialSum)
{
    adder->SetField(field);
    EXPECT_EQ(adder->windowTitle(), u"Sumator kwot dla pola 20"_s);
    EXPECT_EQ(adder->Grid()->rowCount(), 99);
    // An untouched row has no value at all, which differs from the zero value an unreadable amount
    // gives.
    for (int r = 1; r <= 99; ++r)
        EXPECT_TRUE(adder->Description(r).isEmpty() && adder->AmountText(r).isEmpty() && !adder->RowValue(r));
    // The sum starts as a bare 0; once rows have been entered or cleared it is shown with two
    // decimals, as 0,00.
    EXPECT_EQ(adder->SumLabel()->text(), u"0"_s);
    EXPECT_EQ(adder->GetRowsText(), QString());
    // A null field is allowed and gives a title without a number.
    adder->SetField(nullptr);
    EXPECT_EQ(adder->windowTitle(), u"Sumator kwot dla pola"_s);
}

TEST_F(AdderTest, StoringClosesGapsQuotesWhereNeededAndLoadsBack)
{
    adder->SetField(field);
    // Rows 1, 3 and 7 are filled to leave gaps. Stored and loaded again, the same entries stand in
    // rows 1, 2 and 3.
    adder->SetRow(1, u"Pensja"_s, u"1 234,50"_s);
    adder->SetRow(3, u"Umowa, zlecenie"_s, u"2*3"_s);
    adder->SetRow(7, u"a=b"_s, u"-10"_s);
    // 1234.50 + 2*3 - 10 = 1230.50; the amount text is worked out as a formula for the sum but
    // stays 2*3 in its row.
    EXPECT_EQ(adder->SumLabel()->text(), u"1 230,50"_s);
    adder->OKBtnClick();
    EXPECT_EQ(adder->result(), QDialog::Accepted);
    // Each entry is the amount, "=" and the description. The first two are quoted, having a blank
    // or a comma in them; the third has neither and stays bare. Loading splits at the first "=",
    // so -10=a=b gives the amount -10 and the description a=b.
    EXPECT_EQ(field->AdderData(), u"\"1 234,50=Pensja\",\"2*3=Umowa, zlecenie\",-10=a=b"_s);
    // Raw currency counts ten-thousandths: 1230.50 * 10000 = 12305000.
    EXPECT_EQ(adder->Sum(), Currency::fromRaw(12305000));

    TForm_AdderGrid again;
    again.SetField(field);
    EXPECT_EQ(again.Description(2), u"Umowa, zlecenie"_s);
    EXPECT_EQ(again.AmountText(2), u"2*3"_s);
    EXPECT_EQ(again.Description(3), u"a=b"_s);
    EXPECT_EQ(again.AmountText(3), u"-10"_s);
    EXPECT_TRUE(again.AmountText(4).isEmpty());
    EXPECT_EQ(again.Sum(), Currency::fromRaw(12305000));
    EXPECT_EQ(again.LoadedText(), field->AdderData());
}

TEST_F(AdderTest, AnUnchangedListClosesWithCancelAndLeavesTheField)
{
    // Quotes around the second entry keep its blank inside one entry when the list is split.
    field->SetAdderData(u"5=x,\"7=a b\""_s);
    adder->SetField(field);
    EXPECT_EQ(adder->Description(2), u"a b"_s);
    // Nothing was changed since SetField, so OK ends as Rejected and the stored text stays exactly
    // as it was.
    adder->OKBtnClick();
    EXPECT_EQ(adder->result(), QDialog::Rejected);
    EXPECT_EQ(field->AdderData(), u"5=x,\"7=a b\""_s);

    // An entry without "=" is an amount without a description.
    TForm_AdderGrid bare;
    field->SetAdderData(u"7"_s);
    bare.SetField(field);
    EXPECT_EQ(bare.AmountText(1), u"7"_s);
    EXPECT_EQ(bare.Description(1), QString());
}

TEST_F(AdderTest, AmountsParseAsArithmeticWithBlanksAndCommas)
{
    struct Case {
        QString text;
        qint64 raw;
        bool error;
    };
    // Expected raw values are ten-thousandths: (1+2)*3,5 is 10.5, so 105000. Empty or blank text
    // is zero without an error, while a word or a division by zero is zero with one.
    for (const Case& c : {Case{u"1 234,5"_s, 12345000, false}, Case{u"(1+2)*3,5"_s, 105000, false},
                          Case{u""_s, 0, false}, Case{u"  "_s, 0, false}, Case{u"abc"_s, 0, true},
                          Case{u"1/0"_s, 0, true}}) {
        // Starts as the opposite of the expected flag, so the test passes only if ParseAmount sets
        // it in both outcomes.
        bool error = !c.error;
        EXPECT_EQ(TForm_AdderGrid::ParseAmount(c.text, error), Currency::fromRaw(c.raw)) << c.text.toStdString();
        EXPECT_EQ(error, c.error) << c.text.toStdString();
    }
}

TEST_F(AdderTest, ABadAmountCountsAsZeroAndCannotBeLeftOrStored)
{
    adder->SetField(field);
    adder->SetRow(1, u"ok"_s, u"10"_s);
    adder->SetRow(2, u"zła"_s, u"abc"_s);
    // The unreadable second amount adds nothing, so the sum is that of row 1 alone.
    EXPECT_EQ(adder->SumLabel()->text(), u"10,00"_s);
    EXPECT_EQ(adder->RowValue(2), Currency());
    EXPECT_EQ(adder->FormatValue(*adder->RowValue(2)), u"0,00"_s);

    // Grid indexes count from 0, so this is the amount cell of row 2, the bad one.
    adder->Grid()->setCurrentCell(1, 2);
    adder->Grid()->setCurrentCell(2, 1);   // leaving the bad cell
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Kwota: abc jest nieprawidłowa. Należy poprawić lub usunąć !"_s);
    EXPECT_EQ(answers->asked()[0].question.caption, u"UWAGA !"_s);
    // The move was undone: the current cell is again the one with the bad amount.
    EXPECT_EQ(adder->Grid()->currentRow(), 1);
    EXPECT_EQ(adder->Grid()->currentColumn(), 2);

    // Storing checks the amounts too. It asks a second time, leaves the dialog without a result
    // and does not touch the field.
    adder->OKBtnClick();
    EXPECT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(adder->result(), 0);   // still open
    EXPECT_EQ(field->AdderData(), QString());
}

TEST_F(AdderTest, ClosingWithChangesAsksWhetherToStore)
{
    adder->SetField(field);
    adder->show();
    adder->SetRow(1, u"a"_s, u"1"_s);
    // The question is raised inside close(), so its answer must be waiting beforehand. Cancel
    // makes close() fail and keeps the window; No lets it close and drops the changes.
    answers->enqueue(Button::Cancel);
    EXPECT_FALSE(adder->close());
    answers->enqueue(Button::No);
    EXPECT_TRUE(adder->close());
    EXPECT_EQ(field->AdderData(), QString());
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Czy zapamiętać wprowadzone zmiany ?"_s);

    // Yes is tried on a new window, since the first one has already closed.
    TForm_AdderGrid second;
    second.SetField(field);
    second.show();
    second.SetRow(1, u"b"_s, u"2"_s);
    answers->enqueue(Button::Yes);
    EXPECT_TRUE(second.close());
    // Closing with Yes ends like OK: the dialog is accepted and the list is in the field.
    EXPECT_EQ(second.result(), QDialog::Accepted);
    EXPECT_EQ(field->AdderData(), u"2=b"_s);
}

TEST_F(AdderTest, EscInAnOpenCellEditorClosesTheWindow)
{
    adder->SetField(field);
    // Runs for the description and the amount column, because in both the open editor is the first
    // to get the key.
    for (const int column : {1, 2}) {
        adder->show();
        adder->Grid()->setCurrentCell(0, column);
        adder->Grid()->edit(adder->Grid()->currentIndex());
        QWidget* editor = adder->Grid()->CellEditor();
        ASSERT_NE(editor, nullptr) << column;
        // In a plain Qt item view Esc would only end the editing of the cell; here one press has
        // to close the whole window.
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_FALSE(adder->isVisible()) << column;
    }
    // No text was changed in either pass, so there was nothing to ask about.
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(AdderTest, ClearEmptiesTheRowsUnlessReadOnly)
{
    field->SetAdderData(u"5=x,-7=y"_s);
    adder->SetField(field);
    EXPECT_EQ(adder->SumLabel()->text(), u"-2,00"_s);
    adder->SetReadOnly(true);
    EXPECT_FALSE(adder->ClearButton()->isEnabled());
    // Called directly, past the disabled button: the handler itself has to refuse while the window
    // is read-only.
    adder->ClearBtnClick();
    EXPECT_EQ(adder->AmountText(1), u"5"_s);
    adder->SetReadOnly(false);
    adder->ClearBtnClick();
    EXPECT_EQ(adder->GetRowsText(), QString());
    EXPECT_EQ(adder->SumLabel()->text(), u"0,00"_s);
    // Clearing empties only the window. The field keeps its list until the window is stored.
    EXPECT_EQ(field->AdderData(), u"5=x,-7=y"_s);
}

TEST_F(AdderTest, MoreEntriesThanRowsAreShownReadOnlyAndNeverDropped)
{
    QStringList entries;
    // 105 entries are six more than the grid has rows, so the last six cannot be shown.
    for (int i = 1; i <= 105; ++i)
        entries << QString::number(i);
    const QString data = entries.join(u',');
    field->SetAdderData(data);
    adder->SetField(field);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.contains(u"105"_s));
    // Storing writes what the rows hold, so with entries left over the window has to be read-only
    // or those entries would be lost.
    EXPECT_TRUE(adder->ReadOnly());
    EXPECT_EQ(adder->AmountText(99), u"99"_s);
    // Neither clearing nor OK may change anything now: the dialog is rejected and all 105 entries
    // are still in the field.
    adder->ClearBtnClick();
    adder->OKBtnClick();
    EXPECT_EQ(adder->result(), QDialog::Rejected);
    EXPECT_EQ(field->AdderData(), data);
}

TEST_F(AdderTest, PrintoutEscapesUserTextAndSumsInTheLastRow)
{
    QString printed;
    QWidget* owner = nullptr;
    // Takes the place of the print procedure and keeps the owner and the HTML, so the page can be
    // checked as text.
    const ScopedHook print(AdderPrintProc(), [&](QWidget* o, const QString& html) {
        owner = o;
        printed = html;
    });
    adder->SetField(field);
    // What follows "z: " is a file path. The heading uses only its base name, without folder and
    // extension, and escapes the markup characters in it.
    adder->SetDocumentCaption(u"PIT-37 z: /home/jan/Jan <i>&.zefo"_s);
    adder->SetRow(2, u"<script>x</script> & co"_s, u"1000"_s);
    adder->SetRow(4, u"Drugi"_s, u"-0,5"_s);
    adder->b_PrintClick();
    EXPECT_EQ(owner, adder.get());
    EXPECT_FALSE(printed.contains(u"<script>"_s));
    EXPECT_FALSE(printed.contains(u"<i>"_s));
    EXPECT_TRUE(printed.contains(u"&lt;script&gt;x&lt;/script&gt; &amp; co"_s));
    EXPECT_TRUE(printed.contains(u"\"Jan &lt;i&gt;&amp;\"<br>poz. 20"_s));
    EXPECT_TRUE(printed.contains(u"<title>Wydruk sumatora</title>"_s));
    EXPECT_TRUE(printed.contains(u"href=\"QOR.CSS\""_s));
    EXPECT_TRUE(printed.contains(u"charset=windows-1250"_s));
    // 1000 - 0.5 = 999.50.
    EXPECT_TRUE(printed.contains(u"Suma: 999,50"_s));
    EXPECT_TRUE(printed.contains(u"1 000,00"_s));
    // Rows keep their numbers from the grid; the order is heading, rows, sum.
    const qsizetype heading = printed.indexOf(u"Kwota"_s);
    const qsizetype second = printed.indexOf(u"\n2</td>"_s);
    const qsizetype fourth = printed.indexOf(u"\n4</td>"_s);
    const qsizetype sum = printed.indexOf(u"Suma:"_s);
    // indexOf gives -1 for text it cannot find, so a missing row or sum breaks the chain as well
    // as a wrong order.
    EXPECT_TRUE(heading < second && second < fourth && fourth < sum) << printed.toStdString();
}

TEST_F(AdderTest, PrintoutHeadingUsesTheWholeCaptionWhenTheFileNameIsEmpty)
{
    QString printed;
    const ScopedHook print(AdderPrintProc(), [&](QWidget*, const QString& html) { printed = html; });
    adder->SetField(field);
    // With nothing after "z: " there is no base name to show, and the caption is quoted in full
    // instead.
    adder->SetDocumentCaption(u"PIT-37 z: "_s);
    adder->b_PrintClick();
    EXPECT_TRUE(printed.contains(u"\"PIT-37 z: \"<br>poz. 20"_s)) << printed.toStdString();
}

// Typed down the list Tab by Tab as a person does: Tab from an amount goes on to the next
// row's description, never into a row's number, so nothing typed is lost.
TEST_F(AdderTest, TabFromAnAmountGoesOnToTheNextRowsDescription)
{
    adder->SetField(field);
    adder->show();
    // A click on the first description, as a person starts.
    QTest::mouseClick(adder->Grid()->viewport(), Qt::LeftButton, {},
                      adder->Grid()->visualRect(adder->Grid()->model()->index(0, 1)).center());
    // The keys go to the window, and in it where it has its focus.
    adder->activateWindow();
    // Qt hands keys sent to a window on to its focus widget, so the window must be active before
    // anything is typed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(adder.get()));
    // The four texts fill two rows, description then amount, with a Tab after each one.
    for (const QString& typed : {u"Alfa"_s, u"100"_s, u"Beta SA"_s, u"200,50"_s}) {
        for (const QChar c : typed)
            QTest::keyClick(adder->windowHandle(), c.toLatin1());
        QTest::keyClick(adder->windowHandle(), Qt::Key_Tab);
    }
    EXPECT_EQ(adder->Description(1), u"Alfa"_s);
    EXPECT_EQ(adder->AmountText(1), u"100"_s);
    EXPECT_EQ(adder->Description(2), u"Beta SA"_s);
    EXPECT_EQ(adder->AmountText(2), u"200,50"_s);
    // Index 2 is the third row: the Tab after 200,50 has moved on to the next empty description.
    EXPECT_EQ(adder->Grid()->currentRow(), 2);
    EXPECT_EQ(adder->Grid()->currentColumn(), 1);
    EXPECT_EQ(adder->SumLabel()->text(), u"300,50"_s);
}

// Without a mouse: the window opens with the keyboard in the table's first amount, typing
// fills it, Tab goes along the rows, and Esc with "Tak" stores the list. From the buttons Tab
// comes back into the table where it was left.
TEST_F(AdderTest, FilledAndStoredWithTheKeyboardAlone)
{
    adder->SetField(field);
    adder->show();
    adder->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(adder.get()));
    QWindow* top = adder->windowHandle();
    const auto type = [top](const QString& Text) {
        for (const QChar c : Text)
            QTest::keyClick(top, c.toLatin1());
    };
    // The first text lands in the amount of row 1, where the window opens. Tab then leads to the
    // description of row 2 and on to its amount, so the first description stays empty and the sum
    // is 100 + 2*3 = 106.
    for (const QString& typed : {u"100"_s, u"Beta"_s, u"2*3"_s}) {
        type(typed);
        QTest::keyClick(top, Qt::Key_Tab);
    }
    EXPECT_EQ(adder->AmountText(1), u"100"_s);
    EXPECT_EQ(adder->Description(1), QString());
    EXPECT_EQ(adder->Description(2), u"Beta"_s);
    EXPECT_EQ(adder->AmountText(2), u"2*3"_s);
    EXPECT_EQ(adder->SumLabel()->text(), u"106,00"_s);

    // The button is found by its text, in which & marks the shortcut letter.
    QPushButton* print = nullptr;
    for (QPushButton* b : adder->findChildren<QPushButton*>())
        if (b->text() == u"&Drukuj"_s)
            print = b;
    ASSERT_NE(print, nullptr);
    print->setFocus(Qt::TabFocusReason);
    QTest::keyClick(top, Qt::Key_Tab);
    // The focus may be on the grid itself or on a cell editor opened inside it; both count as
    // being back in the table.
    EXPECT_TRUE(QApplication::focusWidget() == adder->Grid()
                || adder->Grid()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(adder->Grid()->currentRow(), 2);
    EXPECT_EQ(adder->Grid()->currentColumn(), 1);
    type(u"Gamma"_s);
    QTest::keyClick(top, Qt::Key_Tab);
    type(u"4"_s);
    // Esc asks whether to keep what was typed; "Tak" stores it.
    answers->enqueue(Button::Yes);
    QTest::keyClick(top, Qt::Key_Escape);
    EXPECT_EQ(adder->result(), QDialog::Accepted);
    EXPECT_FALSE(adder->isVisible());
    // An amount without a description keeps its "=". The 4 is stored although no Tab followed it:
    // closing takes over the text of the editor still open.
    EXPECT_EQ(field->AdderData(), u"100=,2*3=Beta,4=Gamma"_s);
}

// Amounts typed down the column, each ended with Enter, one key straight after another as a
// quick hand types, also when it comes before the window has had a moment to itself: each
// Enter goes on to the next row's amount, a second Enter on an amount not typed into too.
TEST_F(AdderTest, EnterAfterAnAmountGoesOnToTheNextRowsAmount)
{
    adder->SetField(field);
    adder->show();
    adder->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(adder.get()));
    // Sends press and release straight to the focus widget, with no event processing in between.
    // The focus is looked up anew for each key, since Enter moves it to another cell.
    const auto key = [](Qt::Key Key, char Text = 0) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text ? QString(QLatin1Char(Text)) : QString());
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text ? QString(QLatin1Char(Text)) : QString());
        QApplication::sendEvent(focus, &release);
    };
    // The empty text sends Enter alone: row 4 gets no amount, yet the next text goes into row 5.
    for (const char* typed : {"100", "77", "5", "", "1,5"}) {
        // The codes of Qt::Key for digits and the comma equal their ASCII codes, so the character
        // can be cast to a key.
        for (const char* c = typed; *c; ++c)
            key(Qt::Key(*c), *c);
        key(Qt::Key_Return, '\r');
    }
    // Lets work the window has put off until the event loop runs finish before the result is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(adder->AmountText(1), u"100"_s);
    EXPECT_EQ(adder->AmountText(2), u"77"_s);
    EXPECT_EQ(adder->AmountText(3), u"5"_s);
    EXPECT_EQ(adder->AmountText(4), QString());
    EXPECT_EQ(adder->AmountText(5), u"1,5"_s);
    EXPECT_EQ(adder->Description(1), QString());
    EXPECT_EQ(adder->SumLabel()->text(), u"183,50"_s);
    // Five Enters, one row each, lead from index 0 to index 5, the sixth row.
    EXPECT_EQ(adder->Grid()->currentRow(), 5);
    EXPECT_EQ(adder->Grid()->currentColumn(), 2);
}

// What has no amount gives the field no value: descriptions alone are neither stored nor
// asked about, by Esc or by "Zapamiętaj"; a list that had amounts still stores its clearing.
TEST_F(AdderTest, DescriptionsAloneAreNotStoredAndEscAsksNothing)
{
    // Each way out gets its own new window, so the second pass starts without the rows of the
    // first.
    for (const bool byEsc : {true, false}) {
        TForm_AdderGrid typed;
        typed.SetField(field);
        typed.show();
        typed.SetRow(1, u"123"_s, QString());
        // An amount made of blanks counts as no amount.
        typed.SetRow(2, u"czynsz"_s, u"  "_s);
        if (byEsc)
            QTest::keyClick(typed.Grid(), Qt::Key_Escape);
        else
            typed.OKBtnClick();
        EXPECT_FALSE(typed.isVisible()) << byEsc;
        EXPECT_EQ(typed.result(), QDialog::Rejected) << byEsc;
        EXPECT_EQ(field->AdderData(), QString()) << byEsc;
    }
    EXPECT_TRUE(answers->asked().empty());

    field->SetAdderData(u"10=a"_s);
    TForm_AdderGrid cleared;
    cleared.SetField(field);
    cleared.show();
    // Takes the amount away but keeps the description. The field had a value before, so this is a
    // change to store, and the entry becomes "=a" with nothing before the "=".
    cleared.SetRow(1, u"a"_s, QString());
    cleared.OKBtnClick();
    EXPECT_EQ(cleared.result(), QDialog::Accepted);
    EXPECT_EQ(field->AdderData(), u"=a"_s);
}

// A field whose amounts were listed before opens its adder after the last of them: amounts typed
// at once, each ended with Enter, are added to the list, never typed over its rows.
TEST_F(AdderTest, TypingAtOnceAddsToTheRowsListedBefore)
{
    field->SetAdderData(u"100=Leki,77=,5=Apteka"_s);
    adder->SetField(field);
    adder->show();
    adder->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(adder.get()));
    QWindow* top = adder->windowHandle();
    // The list has three entries, so typing starts in row 4, and the Enter after 20 leads to row
    // 5. The sum is 100 + 77 + 5 + 20 + 3 = 205.
    for (const char* typed : {"20", "3"}) {
        for (const char* c = typed; *c; ++c)
            QTest::keyClick(top, *c);
        QTest::keyClick(top, Qt::Key_Return);
    }
    EXPECT_EQ(adder->AmountText(1), u"100"_s);
    EXPECT_EQ(adder->Description(1), u"Leki"_s);
    EXPECT_EQ(adder->AmountText(2), u"77"_s);
    EXPECT_EQ(adder->AmountText(3), u"5"_s);
    EXPECT_EQ(adder->Description(3), u"Apteka"_s);
    EXPECT_EQ(adder->AmountText(4), u"20"_s);
    EXPECT_EQ(adder->AmountText(5), u"3"_s);
    EXPECT_EQ(adder->SumLabel()->text(), u"205,00"_s);
}
