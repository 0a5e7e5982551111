/*
 * Drives the calendar, list and paste dialogs with the clicks and keys a user would give them. A
 * modal dialog blocks the call that shows it, so a test first arms a step with whenOpen and then
 * makes the call; the step runs inside the open window and has to end by closing it. What the user
 * chose is checked after the call returns, from its result and its output argument. Where no modal
 * loop is needed, the form is created and used directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "foundation/controls/Calendar_Form.h"
#include "foundation/controls/PasteData_Form.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "platform/Clock.h"
#include "platform/Questions.h"
#include "../ModalStep.h"

using namespace Qt::StringLiterals;

namespace {
// Acts on the modal window once it is open.
template <class Form>
void whenOpen(std::function<void(Form*)> act)
{
    OnModal<Form>(std::move(act));
}

TStringList& lines(TStringList& list, const QStringList& texts)
{
    list.AddStrings(texts);
    return list;
}

// The clock is process-wide, so the destructor hands it an empty date-time and the fixed day does
// not reach the next test.
struct ClockFix {
    explicit ClockFix(QDate d) { Clock::setFixed(QDateTime(d, QTime(10, 0))); }
    ~ClockFix() { Clock::setFixed(QDateTime()); }
};
}

TEST(CalendarDialog, ZeroStartsOnTodayAndOkGivesThePickedDate)
{
    // The clock must be fixed before the dialog opens, as a date of 0 makes it start on the
    // clock's day, here 30 April 2008.
    ClockFix fix(QDate(2008, 4, 30));
    QWidget parent;
    QLineEdit edit(&parent);
    parent.show();
    double date = 0;
    // Armed before the call below, which does not return until the step has clicked OK.
    whenOpen<TForm_Calendar>([](TForm_Calendar* f) {
        EXPECT_EQ(f->AdvSpinEdit1->date(), QDate(2008, 4, 30));
        EXPECT_EQ(f->windowTitle(), u"Kalendarz"_s);
        f->MonthCalendar1->setSelectedDate(QDate(2008, 4, 11));   // the edit follows the calendar
        f->b_OK->click();
    });
    EXPECT_TRUE(ShowCalendarDialog(&edit, date));
    EXPECT_EQ(DateTimeSerial::toDate(date), QDate(2008, 4, 11));
}

TEST(CalendarDialog, CancelKeepsTheDate)
{
    QWidget parent;
    QLineEdit edit(&parent);
    parent.show();
    double date = DateTimeSerial::fromDate(QDate(2007, 12, 31));
    const double before = date;
    whenOpen<TForm_Calendar>([](TForm_Calendar* f) {
        EXPECT_EQ(f->MonthCalendar1->selectedDate(), QDate(2007, 12, 31));
        // The edit is moved to another day before Escape, so an unchanged date afterwards shows
        // that the change was dropped and not merely that nothing happened.
        f->AdvSpinEdit1->setDate(QDate(2007, 1, 2));
        QTest::keyClick(f->AdvSpinEdit1, Qt::Key_Escape);
    });
    EXPECT_FALSE(ShowCalendarDialog(&edit, date));
    // Compared exactly on purpose: a cancelled dialog must leave the number as it was, not convert
    // it to a date and back.
    EXPECT_EQ(date, before);
    // No step is armed here: without a control the call must come back at once, with no window to
    // close.
    EXPECT_FALSE(ShowCalendarDialog(nullptr, date));
}

TEST(CalendarDialog, DoubleClickOnTheTitleDoesNotPick)
{
    TForm_Calendar f;
    f.SetDate(DateTimeSerial::fromDate(QDate(2007, 5, 5)));
    f.show();
    const int h = f.MonthCalendar1->height();
    // The top fifth of the calendar counts as its title, the limit included. With a height of 180
    // a double click at y = 36 is ignored and one at y = 37 picks the date.
    f.CalendarDblClick(QPoint(10, h / 5));
    // A result of 0 is also what a dialog has before it is closed, so the visibility check is what
    // shows that it was not rejected.
    EXPECT_EQ(f.result(), 0);
    EXPECT_TRUE(f.isVisible());
    f.CalendarDblClick(QPoint(10, h / 5 + 1));
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(CalendarDialog, PlacedBelowOrAboveAndInsideTheScreen)
{
    const QRect area(0, 0, 800, 600);
    const QSize size(200, 180);
    // The point is where the dialog's top left corner goes if it fits: 120 + 180 = 300 is within
    // the height of 600.
    EXPECT_EQ(FitBelowControl(QPoint(100, 120), 20, size, area), QPoint(100, 120));
    // 500 + 180 = 680 would pass the bottom edge, so the dialog goes above the control: up by the
    // control's 20 and its own 180, to y = 300.
    EXPECT_EQ(FitBelowControl(QPoint(100, 500), 20, size, area), QPoint(100, 500 - 20 - 180));
    // 700 + 200 = 900 is wider than 800, so the dialog is moved left until its right edge touches
    // the screen's, at x = 600.
    EXPECT_EQ(FitBelowControl(QPoint(700, 120), 20, size, area), QPoint(600, 120));
}

TEST(ListBoxDialog, FilterKeepsLinesHoldingTheLettersInAnyCase)
{
    // The search is for one run of letters after blanks and punctuation are dropped on both sides.
    // "AN.KOWAL" becomes ANKOWAL and is found across the words of JANKOWALSKI, while KOWALSKIJAN
    // is not, so word order counts. A filter of one blank becomes empty and keeps the line.
    struct Case {
        QString filter;
        QString line;
        bool kept;
    } cases[] = {
        {u"WAL"_s, u"kowalski"_s, true},
        {u"ŁÓD"_s, u"Miasto łódź"_s, true},
        {u"AB"_s, u"a. b/\"`,"_s, true},
        {u"XY"_s, u"kowalski"_s, false},
        // Words typed with blanks and punctuation find their line: both lose them alike.
        {u"A B"_s, u"a b"_s, true},
        {u"PIERWSZY URZĄD SKARBOWY WARSZAWA"_s, u"Pierwszy Urząd Skarbowy Warszawa-Śródmieście"_s, true},
        {u"PIERWSZY URZĄD SKARBOWY WARSZAWA"_s, u"Pierwszy Urząd Skarbowy w Radomiu"_s, false},
        {u"US. \"BOLESŁAWIEC\""_s, u"US Bolesławiec, ul. Garncarska"_s, true},
        {u"AN.KOWAL"_s, u"Jan Kowalski"_s, true},
        {u"KOWALSKI JAN"_s, u"Jan Kowalski"_s, false},
        {u" "_s, u"kowalski"_s, true},
        // A hyphen is a blank of its own kind, in the line and in the typed words.
        {u"WARSZAWA MOKOTÓW"_s, u"Urząd Skarbowy Warszawa-Mokotów"_s, true},
        {u"WARSZAWA MOK"_s, u"Urząd Skarbowy Warszawa-Mokotów"_s, true},
        {u"SKARBOWY WARSZAWA MOK"_s, u"Urząd Skarbowy Warszawa-Mokotów"_s, true},
        {u"ŁÓDŹ-WIDZEW"_s, u"Urząd Skarbowy Łódź Widzew"_s, true},
        {u"WARSZAWA MOK"_s, u"Urząd Skarbowy Warszawa-Bemowo"_s, false},
    };
    // Both texts reach MatchesFilter in capitals: the filters are written so and the line is
    // converted here by Polish rules, which is what lets "ŁÓD" find "łódź".
    for (const Case& c : cases)
        EXPECT_EQ(TForm_UniversalListBox::MatchesFilter(c.filter, QLocale(QLocale::Polish).toUpper(c.line)), c.kept)
            << c.line.toStdString();
}

TEST(ListBoxDialog, PickAfterFilteringGivesTheCallersIndex)
{
    TStringList items;
    lines(items, {u"Kraków"_s, u"Warszawa"_s, u"Łódź"_s, u"Wrocław"_s});
    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* f) {
        EXPECT_EQ(f->windowTitle(), u"Miasto"_s);
        QTest::keyClicks(f->e_Search, u"wro"_s);
        // Called directly so the test need not wait for the timer.
        f->ApplyFilter();   // what the timer does half a second after the last key
        ASSERT_EQ(f->ListBox->count(), 1);
        QTest::keyClick(f->e_Search, Qt::Key_Down);   // passed on to the list
        QTest::keyClick(f->e_Search, Qt::Key_Return);
    });
    QString text;
    // Wrocław is the only row shown, at row 0, yet the result is 3: the index counts in the
    // caller's list, not in the filtered one.
    EXPECT_EQ(ShowListBoxAtCursorText(u"Miasto"_s, &items, text), 3);
    EXPECT_EQ(text, u"Wrocław"_s);
}

// Typed straight through: Enter comes before the filter's pause, and the one line
// the search leaves is taken without arrow keys.
TEST(ListBoxDialog, EnterTakesTheOnlyLineTheSearchLeaves)
{
    TStringList items;
    lines(items, {u"Kraków"_s, u"Warszawa"_s, u"Łódź"_s, u"Wrocław"_s});
    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* f) {
        QTest::keyClicks(f->e_Search, u"WROC"_s);
        // The timer has not run yet, so Enter itself has to apply the search before it can see
        // that one line is left.
        QTest::keyClick(f->e_Search, Qt::Key_Return);
    });
    QString text;
    EXPECT_EQ(ShowListBoxAtCursorText(u"Miasto"_s, &items, text), 3);
    EXPECT_EQ(text, u"Wrocław"_s);

    // Several lines left: nothing is chosen for the user, and the list stays open to choose from.
    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* f) {
        QTest::keyClicks(f->e_Search, u"w"_s);
        QTest::keyClick(f->e_Search, Qt::Key_Return);
        EXPECT_TRUE(f->isVisible());
        // Kraków, Warszawa and Wrocław all hold a "w"; Łódź does not.
        EXPECT_EQ(f->ListBox->count(), 3);
        // Enter left the dialog open, so the step has to close it or the call below would never
        // return.
        QTest::keyClick(f->e_Search, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowListBoxAtCursorText(u"Miasto"_s, &items, text), -1);

    // Several lines left, the last highlighted: Enter takes it.
    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* f) {
        QTest::keyClicks(f->e_Search, u"w"_s);
        // This first Enter only filters. Without it row 2 would still be Łódź; after it the rows
        // are Kraków, Warszawa, Wrocław, and row 2 is the caller's index 3.
        QTest::keyClick(f->e_Search, Qt::Key_Return);
        f->ListBox->setCurrentRow(2);
        QTest::keyClick(f->e_Search, Qt::Key_Return);
    });
    EXPECT_EQ(ShowListBoxAtCursorText(u"Miasto"_s, &items, text), 3);
    EXPECT_EQ(text, u"Wrocław"_s);
}

// The tax-office case: a whole name typed with its blanks, Enter at once.
TEST(ListBoxDialog, EnterTakesTheOfficeTypedWithBlanks)
{
    TStringList items;
    // The lines differ from the typed name in one part at a time: another town, no "Pierwszy", or
    // "Drugi" in its place. Only index 2 holds the whole run of letters.
    lines(items, {u"Pierwszy Urząd Skarbowy w Radomiu"_s, u"Urząd Skarbowy Warszawa-Bemowo"_s,
                  u"Pierwszy Urząd Skarbowy Warszawa-Śródmieście"_s, u"Drugi Urząd Skarbowy Warszawa-Śródmieście"_s});
    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* f) {
        f->e_Search->setText(u"Pierwszy Urząd Skarbowy Warszawa"_s);   // typed: the keys hold letters beyond ASCII
        QTest::keyClick(f->e_Search, Qt::Key_Return);
    });
    QString text;
    EXPECT_EQ(ShowListBoxAtCursorText(u"Urząd skarbowy"_s, &items, text), 2);
    EXPECT_EQ(text, u"Pierwszy Urząd Skarbowy Warszawa-Śródmieście"_s);
}

// A line preselected by the caller stays highlighted while the search keeps it.
TEST(ListBoxDialog, SearchKeepsTheHighlightedLine)
{
    QWidget parent;
    QLineEdit edit(&parent);
    parent.show();
    TStringList items;
    lines(items, {u"Kraków"_s, u"Warszawa"_s, u"Łódź"_s, u"Wrocław"_s});
    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* f) {
        QTest::keyClicks(f->e_Search, u"w"_s);
        // Three lines are left, and Enter takes one of several only when it is highlighted. The
        // result 3 therefore proves that the highlight followed Wrocław from row 3 to row 2.
        QTest::keyClick(f->e_Search, Qt::Key_Return);
    });
    EXPECT_EQ(ShowListBoxBelowControl(&edit, u"x"_s, &items, 3), 3);
}

TEST(ListBoxDialog, WideEnoughForItsLongestLine)
{
    TStringList items;
    const QString office = u"Pierwszy Urząd Skarbowy 59-700 Bolesławiec ul. Garncarska 10"_s;
    lines(items, {u"Urząd Skarbowy 58-500 Jelenia Góra"_s, office});
    TForm_UniversalListBox form;
    form.SetItems(items);
    form.show();
    // Sizes are read only after the window is on screen, when the layout has been applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Measured on the viewport, the part that shows text; the widget's own width would also count
    // its frame and a scroll bar.
    EXPECT_GE(form.ListBox->viewport()->width(), form.ListBox->fontMetrics().horizontalAdvance(office));
    EXPECT_GE(form.e_Search->width(), 150);
    EXPECT_LE(form.width(), form.screen()->availableGeometry().width());
}

TEST(ListBoxDialog, BelowControlPreselectsAndNothingChosenIsMinusOne)
{
    QWidget parent;
    QLineEdit edit(&parent);
    parent.show();
    TStringList items;
    lines(items, {u"A"_s, u"B"_s, u"C"_s});
    // OK with nothing touched returns the line the caller preselected.
    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* f) { f->b_OK->click(); });
    EXPECT_EQ(ShowListBoxBelowControl(&edit, u"x"_s, &items, 2), 2);

    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* f) {
        EXPECT_EQ(f->ListBox->currentRow(), -1);
        f->b_OK->click();   // "Wybierz" with nothing chosen cancels
    });
    // Starts non-empty so the test can tell that a dialog left without a choice clears the text.
    QString text = u"old"_s;
    EXPECT_EQ(ShowListBoxBelowControlText(&edit, u"x"_s, &items, -1, text), -1);
    EXPECT_TRUE(text.isEmpty());

    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* f) {
        // A row is highlighted before Cancel, so -1 shows that Cancel overrules the highlight.
        f->ListBox->setCurrentRow(1);
        f->b_Cancel->click();
    });
    EXPECT_EQ(ShowListBoxAtCursor(u"x"_s, &items), -1);
    EXPECT_EQ(ShowListBoxAtCursor(u"x"_s, nullptr), -1);   // no window opens: nothing to drive
}

TEST(PasteDataDialog, RefusesAnEmptySelectionThenPastesAll)
{
    // The refusal is put as a question; the scripted answerer takes it and records it, so no
    // message window stops the test.
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope(answers);
    TForm_PasteData f;
    f.SetDataText(u"10\t125,00\r\n11\t7\r\n12\tJan\r\n"_s);
    f.SetFieldList(u"10\n11\n12"_s);
    // The line end after the last row does not count as a fourth, empty line.
    ASSERT_EQ(f.lb_Text->count(), 3);
    f.show();

    f.b_OK->click();
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Nie zaznaczono tekstu do wklejenia"_s);
    EXPECT_EQ(answers->asked()[0].question.caption, u"Wklej dane ..."_s);
    EXPECT_TRUE(f.isVisible());

    f.b_All->click();
    f.b_OK->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    QString text;
    f.GetSelectedText(text);
    // Selecting everything gives back the original text, tabs and closing line end included.
    EXPECT_EQ(text, u"10\t125,00\r\n11\t7\r\n12\tJan\r\n"_s);
}

TEST(PasteDataDialog, SelectedLinesInListOrderAndTheStartField)
{
    TForm_PasteData f;
    f.SetDataText(u"a\nb\nc"_s);
    f.SetFieldList(u"10\n11\n12"_s);
    // Selected from the bottom up, to show that the text follows the order of the list and not of
    // the clicks.
    f.lb_Text->item(2)->setSelected(true);
    f.lb_Text->item(0)->setSelected(true);
    QString text;
    f.GetSelectedText(text);
    // The input had bare line feeds; the output ends its lines with a carriage return and line
    // feed, the last one too.
    EXPECT_EQ(text, u"a\r\nc\r\n"_s);

    // A start field matters only for data without field numbers, so the list is enabled by that
    // check box.
    EXPECT_FALSE(f.lb_Field->isEnabled());
    f.cb_WithoutNumbers->setChecked(true);
    EXPECT_TRUE(f.lb_Field->isEnabled());
    EXPECT_TRUE(f.GetPasteWithoutNumbers());
    f.SelectField(u"11"_s);
    f.GetStartField(text);
    EXPECT_EQ(text, u"11"_s);
    // An unknown field clears the choice. Keeping 11 would start the paste at a field the caller
    // did not ask for.
    f.SelectField(u"99"_s);
    f.GetStartField(text);
    EXPECT_TRUE(text.isEmpty());
}
