/*
 * Drives the form editor as a user would, with keys, mouse events and modal dialogs, and checks
 * what ends up in the document's fields. A test opens a field through the manager, types into the
 * widget that has the focus and leaves with a key such as Tab, Enter or Esc, which commits the
 * text; value, formula and error kind are then read back from the field. Keys go to whatever is
 * focused at that moment, so the editor has to be open before a test types. Value changes are
 * counted through a manager callback that some tests replace with their own. Derived fixtures add
 * a digits-only field or put a pop-up frame in place of the memo.
 */
#include <gtest/gtest.h>

#include "EditPageFixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QListWidget>
#include <QTimer>

#include <memory>

#include "formengine/UCalcQueue.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "formview/FormulField_Frame.h"
#include "formview/UEditManagerFrameHost.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "foundation/UMemIniFile.h"
#include "foundation/controls/Calendar_Form.h"
#include "foundation/controls/UAutoComplement.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "platform/Clock.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "../ModalStep.h"

using namespace Qt::StringLiterals;

namespace {

// Amount 10, date 11, text 12, switch 13, integer 14, one under the other.
const QString kForm = uR"([OPIS]
SYMBOL=EDYCJA_1
[KARTKA]
P1.X=0
P1.Y=0
SZER=2100
WYS=2970
[POLE]
NRP=10
TYPPOLA=1
DOKL=2
P1.X=100
P1.Y=100
SZER=600
WYS=80
[POLE]
NRP=11
TYPPOLA=4
P1.X=100
P1.Y=300
SZER=600
WYS=80
[POLE]
NRP=12
P1.X=100
P1.Y=500
SZER=600
WYS=80
[PRZELACZNIK]
NRP=13
NRPRZEL=1
P1.X=100
P1.Y=700
SZER=80
WYS=80
[POLE]
NRP=14
TYPPOLA=3
P1.X=100
P1.Y=900
SZER=600
WYS=80
)"_s;

// Opens kForm afresh for each test and wraps the field lookup and the key presses, so that a test
// can name a field by its symbol.
class EditorTest : public EditPageTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside OpenPage returns from OpenPage alone, so SetUp has to ask for
        // the failure itself before it touches the manager.
        OpenPage(kForm);
        if (HasFatalFailure())
            return;
        manager->OnChangeValue = [this](TFormulEditManager*) { ++valueChanges; };
    }
    void TearDown() override
    {
        EditPageTest::TearDown();
        // The fixed time is set through a static call, so a time left by a test such as the long
        // press would otherwise carry over into the next one.
        Clock::setFixed(QDateTime());
    }

    // Plain fields are found with an empty Sub; the switch needs its number as well, as in field
    // 13 with Sub 1.
    TFormulField* field(const QString& Symbol, const QString& Sub = {}) const { return doc->FindField(Symbol, Sub); }
    // Passes an empty sub-symbol, so the tests open the switch through GoToField with "1" instead.
    void open(const QString& Symbol) { manager->GoToField(Symbol, QString()); }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // Replaces the editor's text as the user would.
    void type(const QString& Text)
    {
        // These assertions end only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(manager->Editor() && manager->Editor()->Memo());
        ASSERT_EQ(focus(), manager->Editor()->Memo());
        // The old text is selected and deleted before typing, so an empty Text leaves the editor
        // empty. That is how the tests clear a field.
        manager->Editor()->Memo()->selectAll();
        QTest::keyClick(focus(), Qt::Key_Delete);
        QTest::keyClicks(focus(), Text);
    }
    // The focused widget is looked up at each call, so after a Tab the next key reaches the editor
    // that has just opened.
    void key(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QTest::keyClick(focus(), Qt::Key(Key), Mods);
    }
    // Centre of the field's page element, in view coordinates.
    QPoint centreOf(const QString& Symbol, const QString& Sub = {})
    {
        TFormulField* f = field(Symbol, Sub);
        TFormulPanel* panel = view->FindPanelByPage(1);
        QRect r;
        // ASSERT_TRUE can't be used here, as it needs a function returning void; a failure is
        // recorded and the centre of an empty rectangle comes back. GetElementRect answers in the
        // panel's coordinates, hence the panel's offset added below.
        EXPECT_TRUE(panel->GetElementRect(f->SourceElement(), r));
        return r.center() + QPoint(panel->Left(), panel->Top());
    }

    // Calls of OnChangeValue since SetUp. It stands still in tests that put another handler there.
    int valueChanges = 0;
};

// --- Typing per kind ---------------------------------------------------------------------

TEST_F(EditorTest, AmountTakesArithmeticAndKeepsTheFormula)
{
    open(u"10"_s);
    type(u"1+2,5"_s);
    key(Qt::Key_Tab);
    TFormulField* f = field(u"10"_s);
    // Raw currency counts ten-thousandths and the comma is the decimal sign: 1 + 2,5 = 3,5 gives
    // 35000.
    EXPECT_EQ(f->GetAmount(), Currency::fromRaw(35000));
    EXPECT_EQ(f->GetFormula(), u"1+2,5"_s);
    EXPECT_EQ(f->ErrorKind(), 0);
    EXPECT_EQ(valueChanges, 1);
    EXPECT_EQ(manager->LastChangedField(), f);

    // Reopening brings back the formula as typed, not its result 3,5.
    open(u"10"_s);
    EXPECT_EQ(manager->Editor()->GetEditText(), u"1+2,5"_s);
}

TEST_F(EditorTest, RetypingAnEqualAmountStillCountsAsAChange)
{
    open(u"10"_s);
    type(u"3,5"_s);
    key(Qt::Key_Tab);
    ASSERT_EQ(valueChanges, 1);
    open(u"10"_s);
    // 3,50 is the same 35000 as before, but the text differs, so the commit has to be counted and
    // the field marked as modified.
    type(u"3,50"_s);
    key(Qt::Key_Tab);
    EXPECT_EQ(valueChanges, 2);
    EXPECT_EQ(field(u"10"_s)->GetAmount(), Currency::fromRaw(35000));
    EXPECT_TRUE(field(u"10"_s)->Modified());
}

TEST_F(EditorTest, BadFormulaKeepsTheTextWithCustomError)
{
    open(u"10"_s);
    type(u"(1+2"_s);
    key(Qt::Key_Tab);
    TFormulField* f = field(u"10"_s);
    EXPECT_EQ(edited(), u"11"_s) << "a bad formula never blocks leaving the field";
    // The unclosed bracket can't be computed, so the typed text is kept both as the value and as
    // the formula, where the user can mend it.
    EXPECT_EQ(f->GetValueText(), u"(1+2"_s);
    EXPECT_EQ(f->ErrorKind(), 9);
    EXPECT_FALSE(f->ErrorText().isEmpty());
    EXPECT_EQ(f->GetFormula(), u"(1+2"_s);
}

TEST_F(EditorTest, ClearingAnAmountEmptiesValueAndFormula)
{
    open(u"10"_s);
    type(u"2*4"_s);
    key(Qt::Key_Tab);
    ASSERT_EQ(field(u"10"_s)->GetAmount(), Currency::fromInteger(8));
    open(u"10"_s);
    // The formula has to go together with the value: the amount editor shows the formula on
    // opening, so a leftover 2*4 would come back.
    type(QString());
    key(Qt::Key_Tab);
    EXPECT_TRUE(field(u"10"_s)->GetValueText().isEmpty());
    EXPECT_TRUE(field(u"10"_s)->GetFormula().isEmpty());
}

TEST_F(EditorTest, PointBecomesTheSeparatorOnlyInAmounts)
{
    open(u"10"_s);
    type(u"2.5"_s);
    // Checked before Tab, so the point is replaced while typing and not at the commit.
    EXPECT_EQ(manager->Editor()->GetEditText(), u"2,5"_s);
    key(Qt::Key_Tab);
    EXPECT_EQ(field(u"10"_s)->GetAmount(), Currency::fromRaw(25000));

    // The integer field keeps the point as typed.
    open(u"14"_s);
    type(u"2.5"_s);
    EXPECT_EQ(manager->Editor()->GetEditText(), u"2.5"_s);
}

TEST_F(EditorTest, AnAmountTakesOnlyWhatAnAmountOrItsArithmeticCanHold)
{
    // Digits, spaces, signs, brackets and operators stay, letters are dropped one by one. In "1e5
    // zl" the e, z and l go while the space remains, which leaves "15 " with its trailing space.
    const struct {
        QString typed, kept;
    } cases[] = {
        {u"12abc"_s, u"12"_s},
        {u"1 234,5"_s, u"1 234,5"_s},
        {u"-7"_s, u"-7"_s},
        {u"(2+3)*4-1/2^2"_s, u"(2+3)*4-1/2^2"_s},
        {u"1e5 zl"_s, u"15 "_s},
    };
    for (const auto& c : cases) {
        open(u"10"_s);
        type(c.typed);
        EXPECT_EQ(manager->Editor()->GetEditText(), c.kept) << c.typed.toStdString();
    }
    // Pasted letters stay out too.
    open(u"10"_s);
    // Emptied first, so that what the editor shows afterwards comes from the paste alone.
    type(QString());
    QApplication::clipboard()->setText(u"12abc"_s);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(manager->Editor()->GetEditText(), u"12"_s);
    key(Qt::Key_Tab);
    EXPECT_EQ(field(u"10"_s)->GetAmount(), Currency::fromInteger(12));

    // A text field takes letters as before.
    open(u"12"_s);
    type(u"12abc"_s);
    EXPECT_EQ(manager->Editor()->GetEditText(), u"12abc"_s);
}

// An amount past the field's range is not taken: it stays as typed with the range
// message, which the value applied again by a recalculation gives once more.
TEST_F(EditorTest, AnAmountPastTheRangeStaysAsTypedWithTheRangeMessage)
{
    // The highest amount with two decimals that is taken is 922337203685477,57. The first text is
    // one hundredth above it; the second is a sum whose parts both fit while the result does not,
    // so the range has to be checked after the arithmetic as well.
    for (const QString& typed : {u"922337203685477,58"_s, u"922337203685477,57+0,01"_s}) {
        open(u"10"_s);
        type(typed);
        key(Qt::Key_Tab);
        TFormulField* f = field(u"10"_s);
        EXPECT_EQ(f->GetValueText(), typed);
        // The amount falls to zero and is not cut down to the highest one allowed; only the text
        // tells what was typed.
        EXPECT_TRUE(f->GetAmount().isZero()) << typed.toStdString();
        EXPECT_NE(f->ErrorKind(), ekNone) << typed.toStdString();
    }
    TFormulField* f = field(u"10"_s);
    open(u"10"_s);
    type(u"922337203685477,58"_s);
    key(Qt::Key_Tab);
    // Clearing the error by hand makes sure that the message below comes from Revalidate, which
    // has to find the fault again in the kept text.
    f->SetErrorKind(ekNone);
    f->Revalidate();
    EXPECT_EQ(f->GetErrorMessage(), u"Kwota jest nieprawidłowa (zbyt duża ?)."_s);

    // The highest amount taken also clears the error left by the previous text.
    open(u"10"_s);
    type(u"922337203685477,57"_s);
    key(Qt::Key_Tab);
    EXPECT_EQ(f->ErrorKind(), ekNone);
    EXPECT_EQ(f->GetAmount(), Currency::fromRaw(9223372036854775700));
}

TEST_F(EditorTest, AnAmountKeptAsWrittenIsFramedInRedOnScreenOnly)
{
    // Counts pure red pixels in Area, both edges included. Points outside the image are skipped,
    // since QImage::pixel may only be asked for coordinates within it.
    const auto redIn = [](const QImage& Image, const QRect& Area) {
        int n = 0;
        for (int y = Area.top(); y <= Area.bottom(); ++y)
            for (int x = Area.left(); x <= Area.right(); ++x)
                if (Image.rect().contains(x, y) && Image.pixel(x, y) == qRgb(255, 0, 0))
                    ++n;
        return n;
    };
    TFormulPanel* panel = view->FindPanelByPage(1);
    QRect r;
    ASSERT_TRUE(panel->GetElementRect(field(u"10"_s)->SourceElement(), r));
    // Panel coordinates are moved into the view and widened by two pixels on each side, so that a
    // frame drawn on or just outside the field's edge is counted too.
    const QRect onView = r.translated(panel->Left(), panel->Top()).adjusted(-2, -2, 2, 2);
    // No red before the bad value, so whatever is found later belongs to the error.
    EXPECT_EQ(redIn(view->viewport()->grab().toImage(), onView), 0);

    // As a data file may bring it.
    field(u"10"_s)->SetValue(u"12abc"_s);
    // SetValue goes past the editor, whose key filter would have refused the letters.
    ASSERT_NE(field(u"10"_s)->ErrorKind(), 0);
    view->viewport()->repaint();
    // A lower limit, well above a stray pixel or two, so that the test does not depend on the
    // exact size of the frame.
    EXPECT_GT(redIn(view->viewport()->grab().toImage(), onView), 20);

    // The printed page shows the data as they are.
    TFormulPanel print;
    // A separate panel outside the view, fed with the same document while field 10 is still in
    // error, so a missing frame can't be put down to good data.
    print.SetFormulData(doc.get());
    print.SetScale(100);
    print.BuildPage();
    QImage paper(print.Width(), print.Height(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&paper);
        print.Paint(painter);
    }
    EXPECT_EQ(redIn(paper, paper.rect()), 0);
}

// The form above with a KRS number: a text field of ten digits alone.
class DigitsEditorTest : public EditorTest {
protected:
    // Opens its own page in place of EditorTest::SetUp, so the change counter is not connected
    // here and valueChanges stays at 0.
    void SetUp() override
    {
        OpenPage(kForm + uR"([POLE]
NRP=20
MAXZNAKOW=10
TYLKOCYFRY=1
P1.X=100
P1.Y=1100
SZER=600
WYS=80
)"_s);
    }
};

TEST_F(DigitsEditorTest, ADigitsFieldRefusesOtherSignsAndMarksThemWhenRead)
{
    open(u"20"_s);
    type(u"00 12-ab34"_s);
    EXPECT_EQ(manager->Editor()->GetEditText(), u"001234"_s);
    type(QString());
    // Sixteen characters, ten of them digits. The signs have to be dropped before the text is cut
    // to length: the first ten characters, "KRS 0000 2", would leave only 00002. The leading zeros
    // stay, as this is text and not a number.
    QApplication::clipboard()->setText(u"KRS 0000 270 809"_s);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(manager->Editor()->GetEditText(), u"0000270809"_s);
    key(Qt::Key_Tab);
    EXPECT_EQ(field(u"20"_s)->GetValueText(), u"0000270809"_s);
    EXPECT_EQ(field(u"20"_s)->ErrorKind(), 0);

    // As a data file may bring it: kept as written, marked, and mended by digits.
    field(u"20"_s)->SetValue(u"KRS 270809"_s);
    EXPECT_EQ(field(u"20"_s)->GetValueText(), u"KRS 270809"_s);
    EXPECT_EQ(field(u"20"_s)->ErrorKind(), ekNotDigits);
    field(u"20"_s)->SetValue(u"0000270809"_s);
    EXPECT_EQ(field(u"20"_s)->ErrorKind(), 0);
}

// What the data files cannot hold becomes "?" as it is pasted, so the field shows what it
// will keep, and the user is told which characters changed.
TEST_F(EditorTest, PastedCharactersTheDataCannotHoldShowAsKeptAndAreTold)
{
    // Sixty-one thousand different characters: the message names the first and counts the
    // rest, so that it fits the screen.
    QString many;
    // Runs through U+4E00 to U+9FFF, which is 20992 characters, then jumps to U+20000 for the
    // other 40008, so none repeats. Those from U+20000 on take two QChars each, which makes the
    // string longer than 61000.
    for (char32_t c = 0x4E00, n = 0; n < 61000; ++n, c = c == 0x9FFF ? 0x20000 : c + 1)
        many += QString::fromUcs4(&c, 1);
    const struct {
        // Each character that can't be held turns into one "?" per UTF-16 unit: Ñ gives one, the
        // emoji, a surrogate pair, gives two but is named once. In the last case ten characters
        // are named and 60990 counted, together the 61000 pasted.
        QString field, pasted, kept;
        QString told;   // the characters named, empty when nothing is said
    } cases[] = {
        {u"12"_s, u"MUÑOZ-ЖУК"_s, u"MU?OZ-???"_s, u"(Ñ, Ж, У, К)"_s},
        {u"12"_s, u"Zażółć „gęślą” jaźń"_s, u"Zażółć „gęślą” jaźń"_s, QString()},
        {u"12"_s, u"Ola 😀"_s, u"Ola ??"_s, u"(😀)"_s},
        {u"10"_s, u"12 ЖУК"_s, u"12 "_s, QString()},   // an amount takes no letters at all
        // As many as the position holds.
        {u"12"_s, many, QString(FieldTextLimit(field(u"12"_s)), u'?'), u"(一, 丁, 丂, 七, 丄, 丅, 丆, 万, 丈, 三 i jeszcze 60990 innych)"_s},
    };
    for (const auto& c : cases) {
        // A new answerer for each case, so asked() holds the questions of this case alone.
        auto answers = std::make_shared<Questions::ScriptedAnswerer>();
        const Questions::ScopedAnswerer scope(answers);
        open(c.field);
        type(QString());
        QApplication::clipboard()->setText(c.pasted);
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(manager->Editor()->GetEditText(), c.kept) << c.pasted.left(20).toStdString();
        key(Qt::Key_Tab);
        if (c.field == u"12"_s) {
            EXPECT_EQ(field(c.field)->GetValueText(), c.kept) << c.pasted.left(20).toStdString();
        }
        // Asked after the field has been left, so this also shows that the warning comes once for
        // the paste and is not repeated by the commit.
        ASSERT_EQ(answers->asked().size(), c.told.isEmpty() ? 0u : 1u) << c.pasted.left(20).toStdString();
        if (!c.told.isEmpty()) {
            EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Warning);
            EXPECT_TRUE(answers->asked()[0].question.text.contains(c.told))
                << answers->asked()[0].question.text.toStdString();
        }
    }
}

TEST_F(EditorTest, DateAndTextAreStoredAsTyped)
{
    open(u"11"_s);
    type(u"01-02-2007"_s);
    key(Qt::Key_Tab);
    // Day, month, year: 01-02-2007 is the first of February.
    EXPECT_EQ(field(u"11"_s)->GetQDate(), QDate(2007, 2, 1));
    EXPECT_EQ(field(u"11"_s)->GetFormula(), u"01-02-2007"_s);

    // The Tab above has moved on from 11, so the text goes straight into field 12.
    ASSERT_EQ(edited(), u"12"_s);
    type(u"Kowalski"_s);
    key(Qt::Key_Escape);
    EXPECT_EQ(field(u"12"_s)->GetValueText(), u"Kowalski"_s);
    EXPECT_EQ(manager->Editor(), nullptr) << "Esc commits and closes";
    EXPECT_EQ(focus(), view.get());
}

TEST_F(EditorTest, EnterCommitsAndStaysInTheField)
{
    open(u"12"_s);
    type(u"Nowak"_s);
    // Enter stores the text as Tab does, but the same field stays open for editing.
    key(Qt::Key_Return);
    EXPECT_EQ(field(u"12"_s)->GetValueText(), u"Nowak"_s);
    EXPECT_EQ(edited(), u"12"_s);
    EXPECT_EQ(manager->Editor()->GetEditText(), u"Nowak"_s) << "no new line in a one-line field";
}

TEST_F(EditorTest, EnterOnASwitchMovesOnAsTabDoes)
{
    // First finds out where Tab leads, then expects Enter to lead to the same place, so the next
    // field need not be written out here.
    manager->GoToField(u"13"_s, u"1"_s);
    ASSERT_EQ(edited(), u"13"_s);
    key(Qt::Key_Tab);
    const QString next = edited();
    // Without this check the comparison below would also hold if neither key moved at all.
    ASSERT_NE(next, u"13"_s);

    manager->GoToField(u"13"_s, u"1"_s);
    key(Qt::Key_Return);
    EXPECT_EQ(edited(), next);
    EXPECT_FALSE(field(u"13"_s, u"1"_s)->GetChecked()) << "Enter does not toggle the switch";
}

TEST_F(EditorTest, ReadOnlyFieldDropsTyping)
{
    // Only field 12 is read-only; the last argument, whether the query is silent, makes no
    // difference here.
    manager->OnFieldReadOnlyQuery = [](TFormulEditManager*, TFormulField* F, bool& ReadOnly, bool) {
        ReadOnly = F->Symbol() == u"12"_s;
    };
    // Set directly on the field, which does not go through OnChangeValue: the count below is still
    // expected to be 0.
    field(u"12"_s)->SetValue(u"Stare"_s);
    open(u"12"_s);
    // Typing and Backspace are tried at the end of the text, Delete at its start, so each key
    // would have something to change if it were let through.
    QTest::keyClick(focus(), Qt::Key_End);
    QTest::keyClicks(focus(), u"xyz"_s);
    key(Qt::Key_Backspace);
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    key(Qt::Key_Tab);
    EXPECT_EQ(field(u"12"_s)->GetValueText(), u"Stare"_s);
    EXPECT_EQ(valueChanges, 0);
}

TEST_F(EditorTest, EnterInAMultiLineFieldAddsALine)
{
    // The fixture's definition is the document's own, so its element may be changed.
    doc->OwnElements()[field(u"12"_s)->SourceElement()->Index]->MaxLines = 2;
    open(u"12"_s);
    // Word wrap shows that the editor opened in its form for several lines, which the element got
    // from MaxLines before the field was opened.
    ASSERT_TRUE(manager->Editor()->Memo()->WordWrap());
    type(u"ab"_s);
    key(Qt::Key_Return);
    // Typed directly, because type() would delete the first line.
    QTest::keyClicks(focus(), u"cd"_s);
    key(Qt::Key_Tab);
    // One Enter in the memo is stored as a carriage return and a line feed.
    EXPECT_EQ(field(u"12"_s)->GetValueText(), u"ab\r\ncd"_s);
}

TEST_F(EditorTest, ToolBarShowsTheFieldsButtonsAndDispatchesThem)
{
    // Fills in the buttons for field 12 alone; field 10 keeps the empty set, which gives it no
    // toolbar and makes HelpExec return false.
    manager->OnGetToolbarbuttons = [](TFormulEditManager*, TFormulField* F, TToolbarButtons& Result) {
        if (F->Symbol() == u"12"_s)
            Result = TToolbarButtons(ToolbarButton(tbHelp) | ToolbarButton(tbNote));
    };
    QStringList calls;
    manager->OnNoteFieldExec = [&calls](TFormulEditManager*, TFormulField* F, bool&) { calls << u"note "_s + F->Symbol(); };
    manager->OnFieldHelpExec = [&calls](TFormulEditManager*, TFormulField* F, bool&) { calls << u"help "_s + F->Symbol(); };

    open(u"10"_s);
    EXPECT_EQ(manager->Editor()->Toolbar(), nullptr);
    EXPECT_FALSE(manager->HelpExec());
    manager->StopEdit();

    open(u"12"_s);
    TFrame_FieldToolbar* bar = manager->Editor()->Toolbar();
    ASSERT_NE(bar, nullptr);
    const QRect memo = manager->Editor()->Memo()->geometry();
    EXPECT_TRUE(bar->isVisible());
    // QRect::bottom() is the last row inside the memo, so + 2 leaves one free row between the memo
    // and the bar.
    EXPECT_EQ(bar->pos(), QPoint(memo.left(), memo.bottom() + 2));
    bar->ButtonByTag(tbNote)->click();
    EXPECT_TRUE(manager->HelpExec());
    // The note comes from a click on the button, the help from the manager's own call, and both
    // reach the callbacks with the edited field.
    EXPECT_EQ(calls, (QStringList{u"note 12"_s, u"help 12"_s}));
}

TEST_F(EditorTest, HoveringHighlightsAnEditableField)
{
    open(u"10"_s);
    QTest::mouseMove(view->viewport(), centreOf(u"12"_s));
    // Waited for and not asserted at once, as the highlight may need the event loop to run first.
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->IsFieldHighlighted(field(u"12"_s)); }));
    QTest::mouseMove(view->viewport(), centreOf(u"14"_s));
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->IsFieldHighlighted(field(u"14"_s)); }));
    // Only one of the two is lit at a time: moving to field 14 has to take the highlight off field
    // 12.
    EXPECT_FALSE(view->IsFieldHighlighted(field(u"12"_s)));
}

TEST_F(EditorTest, WheelOverTheEditorScrollsThePageOnceAndTheEditorFollows)
{
    open(u"12"_s);
    QPlainTextEdit* memo = manager->Editor()->Memo();
    const int top = memo->y();
    ASSERT_EQ(view->VertPosition(), 0);
    const QPointF at = memo->viewport()->rect().center();
    // An angle of -120 is one notch of a common wheel, turned towards the user. It is sent to the
    // memo's viewport, the widget that would lie under the pointer.
    QWheelEvent wheel(at, memo->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo->viewport(), &wheel);
    QCoreApplication::processEvents();
    // One notch moves the page by 120 pixels exactly; if the memo's event were handled twice on
    // its way up, the page would move by 240.
    EXPECT_EQ(view->VertPosition(), 120);
    EXPECT_EQ(memo->y(), top - 120);
}

// An editor opened on a field below the view is seen at once, before any key.
TEST_F(EditorTest, EditorOpenedOutsideTheViewIsScrolledIntoIt)
{
    // A view only 160 pixels high leaves field 14 below its lower edge.
    view->resize(900, 160);
    QCoreApplication::processEvents();
    const QRect shown = view->viewport()->rect();
    // True only when the whole control lies within the viewport; a control that is partly cut off
    // does not count.
    auto seen = [&] {
        QWidget* c = manager->Editor() ? manager->Editor()->Control() : nullptr;
        return c && c->isVisible() && shown.contains(c->geometry());
    };
    open(u"14"_s);   // as the field box and a message do
    ASSERT_EQ(edited(), u"14"_s);
    EXPECT_TRUE(seen()) << "field 14 at " << manager->Editor()->Control()->y();
    EXPECT_GT(view->VertPosition(), 0);

    // From the top, Tab moves down the page field by field.
    view->SetVertPosition(0);
    // Starts again from the top, because the first part has left the page scrolled down.
    open(u"12"_s);
    ASSERT_TRUE(seen());
    key(Qt::Key_Tab);   // 13, the switch
    key(Qt::Key_Tab);
    ASSERT_EQ(edited(), u"14"_s);
    EXPECT_TRUE(seen());
}

TEST_F(EditorTest, EditorFollowsThePagesScale)
{
    open(u"12"_s);
    view->SetScale(200);
    QCoreApplication::processEvents();
    TFormulPanel* panel = view->FindPanelByPage(1);
    QRect r;
    ASSERT_TRUE(panel->GetElementRect(field(u"12"_s)->SourceElement(), r));
    // The memo covers the field's rectangle at the new scale and is one pixel taller.
    EXPECT_EQ(manager->Editor()->Memo()->geometry(),
              r.translated(panel->Left(), panel->Top()).adjusted(0, 0, 0, 1));
    manager->StopEdit();
    // The page had no handler before the editor opened, so what it gets back is an empty one.
    EXPECT_FALSE(panel->OnAfterScale) << "the page gets its own handler back";
}

// --- Switches and the mouse ------------------------------------------------------------------

TEST_F(EditorTest, ClickOnSwitchOpensAndTogglesIt)
{
    TFormulField* sw = field(u"13"_s, u"1"_s);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(u"13"_s, u"1"_s));
    EXPECT_EQ(manager->GetEditedField(), sw);
    EXPECT_TRUE(sw->GetChecked());
    // Opening and toggling come from the same click and count as a single change.
    EXPECT_EQ(valueChanges, 1);
    // A second click on the open switch goes to its check box.
    QTest::mouseClick(manager->Editor()->CheckBox(), Qt::LeftButton);
    EXPECT_FALSE(sw->GetChecked());
    EXPECT_EQ(valueChanges, 2);
}

TEST_F(EditorTest, ReadOnlySwitchStaysAsItIs)
{
    int loudQueries = 0;
    // Counts the queries that come with Silent off.
    manager->OnFieldReadOnlyQuery = [&loudQueries](TFormulEditManager*, TFormulField*, bool& ReadOnly, bool Silent) {
        ReadOnly = true;
        loudQueries += Silent ? 0 : 1;
    };
    TFormulField* sw = field(u"13"_s, u"1"_s);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(u"13"_s, u"1"_s));
    ASSERT_EQ(manager->GetEditedField(), sw);
    // The click still opens the switch for editing, it only leaves its value alone.
    EXPECT_FALSE(sw->GetChecked());
    QTest::mouseClick(manager->Editor()->CheckBox(), Qt::LeftButton);
    EXPECT_FALSE(manager->Editor()->CheckBox()->Checked()) << "the box springs back";
    EXPECT_FALSE(sw->GetChecked());
    EXPECT_EQ(valueChanges, 0);
    // How many such queries come is left open; an attempt to change the value must lead to at
    // least one.
    EXPECT_GT(loudQueries, 0);
}

TEST_F(EditorTest, ClickOpensOnlyWhenThePointerStayedNearby)
{
    const QPoint p = centreOf(u"12"_s);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, p);
    // Three pixels along one axis are too many, while two along both are accepted further down, so
    // the limit is not the sum of the two distances (3 against 4).
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, p + QPoint(3, 0));
    EXPECT_EQ(manager->Editor(), nullptr);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, p + QPoint(2, 2));
    EXPECT_EQ(edited(), u"12"_s);
}

TEST_F(EditorTest, LongPressOpensOnlyWithoutMoving)
{
    const QPoint p = centreOf(u"12"_s);
    const QDateTime t0(QDate(2008, 3, 1), QTime(10, 0));
    // One millisecond beyond the double-click interval, the shortest time the test treats as a
    // long press.
    const int longPress = QApplication::doubleClickInterval() + 1;
    // Moving the fixed clock between press and release makes the press last without any waiting.
    Clock::setFixed(t0);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, p);
    Clock::setFixed(t0.addMSecs(longPress));
    // One pixel is enough to refuse a long press, although a quick click may stray by two.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, p + QPoint(1, 0));
    EXPECT_EQ(manager->Editor(), nullptr) << "a long press that moved is no click";

    Clock::setFixed(t0);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, p);
    Clock::setFixed(t0.addMSecs(longPress));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(edited(), u"12"_s);
}

// --- Entry order ---------------------------------------------------------------------------------

TEST_F(EditorTest, TabAndShiftTabWalkTheEntryOrderWithWrap)
{
    open(u"10"_s);
    QStringList forward;
    // Five Tabs from field 10 pass the other four and come back to it, which shows the wrap.
    for (int i = 0; i < 5; ++i) {
        key(Qt::Key_Tab);
        forward << manager->GetEditedField()->GetFullSymbol();
    }
    EXPECT_EQ(forward, (QStringList{u"11"_s, u"12"_s, field(u"13"_s, u"1"_s)->GetFullSymbol(), u"14"_s, u"10"_s}));
    // Qt reports Shift+Tab as Key_Backtab. From field 10, the first, it wraps backwards to 14.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(edited(), u"14"_s);
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(edited(), u"14"_s) << "Ctrl+Tab is no field move";
}

TEST_F(EditorTest, TabPassesComputedFieldsUnlessAskedOrInError)
{
    // One way of marking the computed field 12, with the field Tab should reach from 11: passed by
    // it is 13, while TabResult or an error of its own makes Tab stop at 12.
    struct Case {
        bool TabResult;
        std::uint8_t Error;
        QString Expected;
    };
    const Case cases[] = {{false, 0, u"13"_s}, {true, 0, u"12"_s}, {false, ekBadNumber, u"12"_s}};
    for (const Case& c : cases) {
        field(u"12"_s)->SetCalcAssigned(true);
        field(u"12"_s)->SetErrorKind(c.Error);
        manager->SetTabResult(c.TabResult);
        open(u"11"_s);
        key(Qt::Key_Tab);
        EXPECT_EQ(edited(), c.Expected) << c.TabResult << int(c.Error);
        // Closes the editor, so that the next case marks field 12 with nothing open.
        manager->StopEdit();
    }
}

TEST_F(EditorTest, WalkEndsWhenOnlyComputedFieldsAreLeft)
{
    // Field 10 is marked too, yet it can still be opened by GoToField; only the walk by Tab passes
    // computed fields.
    for (TFormulField* f : doc->Fields())
        f->SetCalcAssigned(true);
    open(u"10"_s);
    key(Qt::Key_Tab);
    // With no field to stop at, the walk closes the editor and gives the focus to the view instead
    // of going round for ever.
    EXPECT_EQ(manager->Editor(), nullptr);
    EXPECT_EQ(focus(), view.get());
}

// --- Pick dialogs -----------------------------------------------------------------------------------

TEST_F(EditorTest, SelectListSetsTheChosenValue)
{
    // An entry reads "shown text=code", and the code is what the field gets: picking "Nie" stores
    // N.
    manager->OnGetFieldSelectList = [](TFormulEditManager*, TFormulField* F, TSelectList*& List) {
        if (F->Symbol() != u"12"_s)
            return;
        List->Title = u"Wybierz"_s;
        List->Items.Add(u"Tak=T"_s);
        List->Items.Add(u"Nie=N"_s);
    };
    open(u"12"_s);
    QString caption;
    // Set up before F2 is pressed, because the key call returns only once the modal dialog has
    // closed.
    OnModal<TForm_UniversalListBox>([&caption](TForm_UniversalListBox* form) {
        caption = form->windowTitle();
        // Index 1 is the second entry, "Nie=N". A failed assertion here leaves only the callback.
        ASSERT_TRUE(SetListBoxItemIndex(form, 1));
        form->b_OK->click();
    });
    key(Qt::Key_F2);
    EXPECT_EQ(caption, u"Wybierz"_s);
    EXPECT_EQ(field(u"12"_s)->GetValueText(), u"N"_s);
    EXPECT_EQ(manager->Editor()->GetEditText(), u"N"_s);
    EXPECT_TRUE(manager->IsModified());
}

// The user's path through a long list of names: the list opens from the
// keyboard, a search leaves one name, Enter takes it, and Tab then moves on
// to the next field instead of typing into the chosen text.
TEST_F(EditorTest, PickedNameIsTakenByEnterAndTabMovesOn)
{
    const QString office = u"Urząd Skarbowy 59-700 Bolesławiec ul. Garncarska 10 (Pierwszy Urząd)"_s;
    manager->OnGetFieldSelectList = [office](TFormulEditManager*, TFormulField* F, TSelectList*& List) {
        if (F->Symbol() != u"12"_s)
            return;
        List->Title = u"Urzędy skarbowe"_s;
        // Description=code, the code being the office text itself.
        for (const QString& name : {u"Urząd Skarbowy 58-500 Jelenia Góra ul. Bankowa 5"_s, office,
                                    u"Urząd Skarbowy 59-220 Legnica ul. Wrocławska 8"_s})
            List->Items.Add(name + u'=' + name);
    };
    open(u"12"_s);
    int listWidth = 0, searchWidth = 0, textWidth = 0;
    OnModal<TForm_UniversalListBox>([&](TForm_UniversalListBox* form) {
        // The widths are read after the window has been shown, when the layout has given the list
        // and the search box their real sizes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        listWidth = form->ListBox->viewport()->width();
        searchWidth = form->e_Search->width();
        textWidth = form->ListBox->fontMetrics().horizontalAdvance(form->FullItems().at(1));
        // The shown entry is the part before "=", without the code.
        EXPECT_EQ(form->FullItems().at(1), office);
        QTest::keyClicks(form->e_Search, u"boles"_s);
        QTest::keyClick(form->e_Search, Qt::Key_Return);
    });
    key(Qt::Key_F2);
    // The chosen name fits into the list without being cut.
    EXPECT_GE(listWidth, textWidth);
    EXPECT_GE(searchWidth, 150);
    EXPECT_EQ(field(u"12"_s)->GetValueText(), office);
    ASSERT_TRUE(manager->Editor());
    // The focus may come back to the editor only after the dialog has closed and events have run;
    // a Tab sent earlier would go to another widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus() == manager->Editor()->Control(); }));
    key(Qt::Key_Tab);
    // The Tab must move on and not land in the text, which would replace or lengthen the name.
    EXPECT_EQ(field(u"12"_s)->GetValueText(), office);
    EXPECT_NE(edited(), u"12"_s);
}

TEST_F(EditorTest, CalendarSetsTheDate)
{
    field(u"11"_s)->SetDate(QDate(2007, 5, 20));
    open(u"11"_s);
    // Stays at -1 if the dialog never opens, so the comparison below fails in that case too.
    double shown = -1;
    OnModal<TForm_Calendar>([&shown](TForm_Calendar* form) {
        shown = form->GetDate();
        form->SetDate(DateTimeSerial::fromDate(QDate(2007, 3, 15)));
        form->b_OK->click();
    });
    key(Qt::Key_D, Qt::ControlModifier);
    // The calendar starts from the date the field already holds, not from today's.
    EXPECT_EQ(shown, DateTimeSerial::fromDate(QDate(2007, 5, 20)));
    EXPECT_EQ(field(u"11"_s)->GetQDate(), QDate(2007, 3, 15));
    EXPECT_TRUE(manager->IsModified());
}

TEST_F(EditorTest, CalendarWritesTheDateIntoATextField)
{
    open(u"12"_s);
    OnModal<TForm_Calendar>([](TForm_Calendar* form) {
        form->SetDate(DateTimeSerial::fromDate(QDate(2007, 3, 15)));
        form->b_OK->click();
    });
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(manager->Editor()->GetEditText(), u"15-03-2007"_s);
    // The date written into the text is left selected, so typing on would replace it.
    EXPECT_EQ(manager->Editor()->Memo()->textCursor().selectedText(), u"15-03-2007"_s);
    EXPECT_TRUE(manager->IsModified());
}

TEST_F(EditorTest, FailingCommitIsReportedAndKeepsTheEditor)
{
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scoped(answers);
    // Takes the place of the fixture's counter and throws while Tab commits the text.
    manager->OnChangeValue = [](TFormulEditManager*) { throw EQORError(u"Obliczenie przerwane"_s); };
    open(u"12"_s);
    type(u"abc"_s);
    key(Qt::Key_Tab);
    // The exception has to be caught inside the commit and shown once as a message; Tab then
    // neither moves on nor loses the typed text.
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Obliczenie przerwane"_s);
    EXPECT_EQ(edited(), u"12"_s);
    EXPECT_EQ(manager->Editor()->GetEditText(), u"abc"_s);
}

// --- Life of the editor -----------------------------------------------------------------------------

TEST_F(EditorTest, ManagerTakesItsEditorAlong)
{
    open(u"12"_s);
    // A QPointer turns null when its widget is destroyed, which lets the test look at the memo
    // after the manager has gone.
    QPointer<QWidget> memo = manager->Editor()->Memo();
    ASSERT_TRUE(memo);
    EXPECT_EQ(TFormulEditManagerList::Instance().FindByFormulData(doc.get()), manager.get());
    manager.reset();
    // No events run in between, so the memo has to be destroyed together with the manager and not
    // at some later turn of the event loop.
    EXPECT_FALSE(memo);
    EXPECT_EQ(TFormulEditManagerList::Instance().FindByFormulData(doc.get()), nullptr);
    // The view no longer answers to an editor that is gone.
    QTest::keyClick(view.get(), Qt::Key_Tab);
}

TEST_F(EditorTest, EditorLeavesWithItsDocument)
{
    open(u"12"_s);
    ASSERT_NE(manager->Editor(), nullptr);
    // The view lets go of the document first, so that it holds no pointer to it when the document
    // is destroyed.
    view->SetFormulData(nullptr);
    doc.reset();
    EXPECT_EQ(manager->Editor(), nullptr);
    // The manager outlives the document and must drop its pointer to it along with the editor.
    EXPECT_EQ(manager->FormulData(), nullptr);
}

TEST_F(EditorTest, NewDefinitionDropsTheOpenEditor)
{
    open(u"12"_s);
    type(u"abc"_s);
    TStringList lines;
    lines.SetText(kForm);
    // Loads the same definition again while "abc" is typed but not committed; the field objects
    // the editor was opened on are replaced.
    doc->LoadDefinition(&lines, 2, 1);
    // One more key after the reload, sent to whatever has the focus. Neither this key nor "abc"
    // may end up in the new field 12.
    QTest::keyPress(focus(), Qt::Key_D);
    EXPECT_EQ(manager->Editor(), nullptr);
    EXPECT_TRUE(field(u"12"_s)->GetValueText().isEmpty());
}

TEST_F(EditorTest, LongTextsAreRememberedForTheFieldsKey)
{
    ApliParams()->SetParam(u"AutoSave"_s, true);
    ApliParams()->SetParam(u"AutoSaveCount"_s, 3);
    // The symbol list serves as the key under which the field's texts are remembered; it is set
    // before the field is opened.
    field(u"12"_s)->SetSymbolList(u"nazwisko_testowe"_s);
    open(u"12"_s);
    ASSERT_TRUE(manager->Editor()->AutoComplement()->Enable());
    // Three characters with AutoSaveCount at 3 are too few, as only the longer "Kowalski" is
    // expected in the dictionary.
    type(u"Abc"_s);
    key(Qt::Key_Tab);
    open(u"12"_s);
    type(u"Kowalski"_s);
    key(Qt::Key_Tab);
    TStringList names;
    AutoComplementDictionary().ReadSection(u"nazwisko_testowe"_s, names);
    EXPECT_EQ(names.CommaText(), u"Kowalski"_s);
    // The remembered text must be in the parameters as well, not just in the dictionary in memory.
    EXPECT_TRUE(ApliParams()->ReadSectionValue(u"Dict"_s, u"1"_s).toString().contains(u"Kowalski"_s));
}

TEST_F(EditorTest, EscFirstClosesAnOpenDropDown)
{
    // Puts the word into the dictionary directly, as the name of an entry with no value, so that
    // "Kr" has something to complete.
    AutoComplementDictionary().WriteString(u"miasto_testowe"_s, u"Kraków"_s, QString());
    field(u"12"_s)->SetSymbolList(u"miasto_testowe"_s);
    open(u"12"_s);
    type(u"Kr"_s);
    TFrmAutoC* dropDown = manager->Editor()->AutoComplement()->DropDown();
    ASSERT_TRUE(QTest::qWaitFor([dropDown] { return dropDown->isVisible(); }));
    // The offscreen platform activates the drop-down's window; a desktop does not.
    QApplication::setActiveWindow(view.get());
    // The editor must hold the focus while the drop-down is still showing, because key() sends Esc
    // to the focused widget.
    manager->Editor()->SetFocus();
    ASSERT_TRUE(manager->Editor()->IsFocused());
    ASSERT_TRUE(dropDown->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(dropDown->isVisible());
    EXPECT_EQ(edited(), u"12"_s) << "the drop-down took the Esc";
    key(Qt::Key_Escape);
    EXPECT_EQ(manager->Editor(), nullptr);
}

TEST_F(EditorTest, FieldWithoutKeyHasNoAutoComplete)
{
    // Field 12 has no symbol list here, and without that key there is nothing to complete from.
    open(u"12"_s);
    EXPECT_FALSE(manager->Editor()->AutoComplement()->Enable());
}

// --- A pop-up frame in place of the memo ----------------------------------------------------------

// Two edits bound to the amount and the text field.
class TwoFieldFrame : public TFrame_FormulField {
public:
    explicit TwoFieldFrame(QWidget* Owner) : TFrame_FormulField(Owner)
    {
        auto* layout = new QVBoxLayout(this);
        // An edit is bound to its field by its object name, S_ followed by the field's symbol.
        for (const QString& name : {u"S_10"_s, u"S_12"_s}) {
            auto* e = new QLineEdit(this);
            e->setObjectName(name);
            layout->addWidget(e);
        }
        resize(200, 80);
    }
    QLineEdit* Edit(const QString& Name) const { return findChild<QLineEdit*>(Name); }
};

// Has the manager open a TwoFieldFrame for field 12, while the other fields get the usual editor.
class FrameEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        host = std::make_unique<TEditManagerFrameHost>(manager.get());
        manager->OnBeforeOpenEditor = [this](TFormulEditManager*, TFormulPanel*, TFormulField* F, const QRect& R,
                                             QWidget*& Control) {
            if (F->Symbol() != u"12"_s)
                return;
            frame = TFrame_FormulField::Create<TwoFieldFrame>(nullptr, nullptr, F, R, host.get());
            frame->property("UpdateValues");
            // Handing a widget back in Control makes the manager use it in place of its own memo.
            Control = frame;
        };
    }
    std::unique_ptr<TEditManagerFrameHost> host;
    // The frame is destroyed when it closes, and the tests know that by this pointer turning null.
    QPointer<TwoFieldFrame> frame;
};

TEST_F(FrameEditorTest, EscStoresAndClosesTheFrame)
{
    open(u"12"_s);
    ASSERT_TRUE(frame);
    QLineEdit* text = frame->Edit(u"S_12"_s);
    // Focus is set by hand, so the test does not depend on which edit the frame starts in.
    text->setFocus();
    QTest::keyClicks(text, u"xyz"_s);
    QTest::keyClick(text, Qt::Key_Escape);
    // The frame goes away only when the event loop runs, hence the wait before the stored value is
    // checked.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !frame; }));
    EXPECT_EQ(field(u"12"_s)->GetValueText(), u"xyz"_s);
    EXPECT_EQ(manager->Editor(), nullptr);
    EXPECT_EQ(focus(), view.get());
}

TEST_F(FrameEditorTest, FrameStoresThroughTheEditorAndHandsTheTabOn)
{
    open(u"12"_s);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->parentWidget(), view->viewport());
    EXPECT_TRUE(frame->isVisible());

    QLineEdit* amount = frame->Edit(u"S_10"_s);
    QLineEdit* text = frame->Edit(u"S_12"_s);
    amount->setFocus();
    QTest::keyClicks(amount, u"2*3"_s);
    QTest::keyClick(amount, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // The first Tab stays within the frame and goes from one edit to the next.
    ASSERT_EQ(focus(), text);
    QTest::keyClicks(text, u"abc"_s);
    // Tab in the last edit closes the frame and moves on from field 12, for which it was opened,
    // to the switch 13.
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !frame; }));

    // The text goes through the same arithmetic as in the memo: 2*3 stores 6 and keeps the
    // formula, although field 10 was never opened itself.
    EXPECT_EQ(field(u"10"_s)->GetAmount(), Currency::fromInteger(6));
    EXPECT_EQ(field(u"10"_s)->GetFormula(), u"2*3"_s);
    EXPECT_EQ(field(u"12"_s)->GetValueText(), u"abc"_s);
    EXPECT_EQ(manager->GetEditedField(), field(u"13"_s, u"1"_s));
    EXPECT_TRUE(manager->Tabs());
}

}   // namespace
