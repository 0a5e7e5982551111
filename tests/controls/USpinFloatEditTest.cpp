/*
 * Drives the numeric spin edit through its text field, its two-part button, the wheel and the
 * clipboard, and checks both the shown text and the parsed value. The fixture builds the control
 * beside a second line edit, which serves as a place to move the focus to. Tests set the prefix,
 * suffix and decimals first and focus the field afterwards, because gaining and losing focus
 * rewrites the text. Typed input updates the value at once but is reformatted only later, for
 * example by Enter.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "foundation/controls/USpinFloatEdit.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

class SpinFloatEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window.resize(300, 100);
        // Both children belong to Window, which deletes them when the fixture goes.
        Spin = new TSpinFloatEdit(&Window);
        Spin->resize(150, 22);
        Other = new QLineEdit(&Window);
        Other->move(0, 50);
    }
    // Qt gives keyboard focus only inside the active window, so activation is awaited before
    // setFocus.
    void Focus()
    {
        Window.show();
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Spin->Edit()->setFocus();
    }
    QString Text() const { return Spin->Edit()->text(); }
    void Caret(int Pos) { Spin->Edit()->setCursorPosition(Pos); }

    QWidget Window;
    TSpinFloatEdit* Spin = nullptr;
    QLineEdit* Other = nullptr;
};

} // namespace

// Empty text and a lone sign read as 0, and blanks between digits are skipped, so "-1 234,25"
// gives -1234.25. A second separator, a sign inside the number, a letter or a dot throws, and the
// message quotes the text as given.
TEST(SpinFloatEditParse, ReadsSignDigitsAndOneSeparator)
{
    const struct {
        QString Text;
        long double Value;
    } Good[] = {
        {u""_s, 0}, {u"12,5"_s, 12.5L}, {u"-1 234,25"_s, -1234.25L}, {u"+3"_s, 3}, {u",75"_s, 0.75L}, {u"-"_s, 0},
    };
    for (const auto& C : Good)
        EXPECT_NEAR(double(TSpinFloatEdit::ParseNumber(C.Text)), double(C.Value), 1e-12) << C.Text.toStdString();
    for (const QString& Bad : {u"1-2"_s, u"1,2,3"_s, u"12a"_s, u"--1"_s, u"1.5"_s}) {
        try {
            TSpinFloatEdit::ParseNumber(Bad);
            // Reached only if the parser did not throw.
            ADD_FAILURE() << Bad.toStdString();
        } catch (const EQORError& E) {
            EXPECT_EQ(E.text(), u"'%1' nie jest dozwoloną liczbą"_s.arg(Bad));
        }
    }
}

TEST_F(SpinFloatEdit, ShowsPrefixNumberAndSuffix)
{
    Spin->SetPrefix(u"Skala: "_s);
    Spin->SetSuffix(u" %"_s);
    Spin->SetDecimal(1);
    // With one decimal -0.04 rounds to zero, and the minus must go with it: the text is 0,0 and
    // not -0,0.
    Spin->SetValue(-0.04L);
    EXPECT_EQ(Text(), u"Skala: 0,0 %"_s);
    Spin->SetValue(75.24L);
    EXPECT_EQ(Text(), u"Skala: 75,2 %"_s);
}

// Only the text changes with the focus, not the value. The trailing zero comes from the default of
// two decimals.
TEST_F(SpinFloatEdit, ThousandSeparatorsOnlyWhileNotEditing)
{
    Spin->SetThousandSep(true);
    Spin->SetValue(1234.5L);
    EXPECT_EQ(Text(), u"1 234,50"_s);
    Focus();
    EXPECT_EQ(Text(), u"1234,50"_s);
    Other->setFocus();
    EXPECT_EQ(Text(), u"1 234,50"_s);
}

TEST_F(SpinFloatEdit, TypingStaysOutOfPrefixAndSuffix)
{
    Spin->SetPrefix(u"ab"_s);
    Spin->SetSuffix(u"cd"_s);
    Spin->SetDecimal(0);
    Spin->SetValue(5);
    Focus();
    const QString Before = Text();
    struct Case {
        int Caret;
        Qt::Key Key;
    };
    // Into the prefix, Backspace right after it, into the suffix, a letter.
    for (const Case& C : {Case{1, Qt::Key_7}, Case{2, Qt::Key_Backspace}, Case{4, Qt::Key_7}, Case{3, Qt::Key_X}}) {
        Caret(C.Caret);
        QTest::keyClick(Spin->Edit(), C.Key);
        EXPECT_EQ(Text(), Before) << C.Caret;
    }
    Caret(3);
    QTest::keyClick(Spin->Edit(), Qt::Key_7);
    EXPECT_EQ(Text(), u"ab57cd"_s);
    EXPECT_EQ(double(Spin->Value()), 57);
}

// Typing a separator removes the old one and puts the new one at the caret: "12,34" with the caret
// at 1 becomes "1,234", and at the end "1234,". A period is entered as a comma. The three decimals
// survive SetDecimal(2), since typing does not reformat.
TEST_F(SpinFloatEdit, TypedSeparatorMovesToTheCaret)
{
    Spin->SetDecimal(2);
    Spin->SetValue(12.34L);
    Focus();
    Caret(1);
    QTest::keyClick(Spin->Edit(), Qt::Key_Period);
    EXPECT_EQ(Text(), u"1,234"_s);
    EXPECT_NEAR(double(Spin->Value()), 1.234, 1e-12);
    Caret(5);
    QTest::keyClick(Spin->Edit(), Qt::Key_Comma);
    EXPECT_EQ(Text(), u"1234,"_s);
}

TEST_F(SpinFloatEdit, SignOnlyInFrontOfTheNumber)
{
    Spin->SetDecimal(0);
    Spin->SetValue(12);
    Focus();
    // Between the 1 and the 2, where a sign is refused.
    Caret(1);
    QTest::keyClick(Spin->Edit(), Qt::Key_Minus);
    EXPECT_EQ(Text(), u"12"_s);
    Caret(0);
    QTest::keyClick(Spin->Edit(), Qt::Key_Minus);
    EXPECT_EQ(Text(), u"-12"_s);
    EXPECT_EQ(double(Spin->Value()), -12);
    Caret(0);
    QTest::keyClick(Spin->Edit(), Qt::Key_Plus);   // there is a sign already
    EXPECT_EQ(Text(), u"-12"_s);
    Spin->Edit()->setSelection(0, 1);
    QTest::keyClick(Spin->Edit(), Qt::Key_Plus);   // replaces the selected one
    EXPECT_EQ(Text(), u"+12"_s);
}

TEST_F(SpinFloatEdit, EnterFormatsAndDeleteSparesTheSuffix)
{
    Spin->SetSuffix(u"%"_s);
    Spin->SetValue(1);
    Focus();
    // The text is "1,00%", so four characters select exactly the number and typing replaces it
    // without touching the suffix.
    Spin->Edit()->setSelection(0, 4);
    QTest::keyClicks(Spin->Edit(), u"7,5"_s);
    EXPECT_EQ(Text(), u"7,5%"_s);
    QTest::keyClick(Spin->Edit(), Qt::Key_Return);
    EXPECT_EQ(Text(), u"7,50%"_s);
    // Directly before the percent sign, where Delete would otherwise remove it.
    Caret(4);
    QTest::keyClick(Spin->Edit(), Qt::Key_Delete);
    EXPECT_EQ(Text(), u"7,50%"_s);
    Spin->Edit()->selectAll();
    QTest::keyClick(Spin->Edit(), Qt::Key_Delete);   // the selection is kept to the number
    EXPECT_EQ(Text(), u"%"_s);
    // A number deleted altogether counts as 0, although nothing but the suffix is shown.
    EXPECT_EQ(double(Spin->Value()), 0);
}

TEST_F(SpinFloatEdit, StepsWithinLimitsButValueIsSetFreely)
{
    Spin->StepBy(-1000);
    EXPECT_EQ(double(Spin->Value()), -1000);   // Min 0 and Max 0: no limits
    Spin->SetValue(398);
    Spin->SetMax(400);
    // 398 goes to 399 and 400, and the third step stays at the limit.
    for (int I = 0; I < 3; ++I)
        Spin->StepBy(1);
    EXPECT_EQ(double(Spin->Value()), 400);
    Spin->SetValue(1000);
    EXPECT_EQ(double(Spin->Value()), 1000);
    // SetValue accepts 1000 above the maximum, but setting a new maximum pulls the current value
    // down to it.
    Spin->SetMax(500);
    EXPECT_EQ(double(Spin->Value()), 500);
    Spin->SetMin(10);
    Spin->SetValue(12);
    // 12 - 5 would be 7, so the step stops at the minimum of 10.
    Spin->StepBy(-5);
    EXPECT_EQ(double(Spin->Value()), 10);
}

// A press steps by 1 at once and starts a 500 ms timer; each tick then steps by 5, and the first
// shortens the interval to 100 ms. The ticks are called directly instead of being waited for: 0,
// 1, 6, 11. Sliding off the pressed half pauses the repeat and sliding back resumes it.
TEST_F(SpinFloatEdit, HoldingAHalfStepsOnceThenRepeatsWithTheLargeStep)
{
    Spin->setFixedHeight(22);
    Focus();
    TSFEButton* B = Spin->Button();
    QTest::mousePress(B, Qt::LeftButton, {}, B->UpRect.center());
    EXPECT_EQ(double(Spin->Value()), 1);
    EXPECT_TRUE(Spin->Timer()->isActive());
    EXPECT_EQ(Spin->Timer()->interval(), 500);
    Spin->SpinTimer();   // the first tick
    EXPECT_EQ(double(Spin->Value()), 6);
    EXPECT_EQ(Spin->Timer()->interval(), 100);
    Spin->SpinTimer();
    EXPECT_EQ(double(Spin->Value()), 11);
    QTest::mouseMove(B, B->DownRect.center());
    EXPECT_TRUE(B->Released);
    EXPECT_FALSE(Spin->Timer()->isActive());
    QTest::mouseMove(B, B->UpRect.center());
    EXPECT_FALSE(B->Released);
    EXPECT_TRUE(Spin->Timer()->isActive());
    QTest::mouseRelease(B, Qt::LeftButton, {}, B->UpRect.center());
    EXPECT_EQ(Spin->SpinState(), 0);
    EXPECT_FALSE(Spin->Timer()->isActive());
    QTest::mousePress(B, Qt::LeftButton, {}, B->DownRect.center());
    // From 11 the press on the lower half gives 10 and this tick 5.
    Spin->SpinTimer();
    QTest::mouseRelease(B, Qt::LeftButton, {}, B->DownRect.center());
    EXPECT_EQ(double(Spin->Value()), 5);
}

// From a height of 14 the halves stack and the button is half as wide as it is high: 14 gives 7,
// 30 gives 15. Below that they lie side by side and the button is twice as wide as high: 13 gives
// 26. The edit takes the rest of the 120 pixels.
TEST_F(SpinFloatEdit, HalvesStackFromTwiceTheMinimumHeight)
{
    Spin->SetAutoSize(false);
    Window.show();
    struct Case {
        int Height;
        bool Vertical;
        int ButtonWidth;
    };
    for (const Case& C : {Case{14, true, 7}, Case{13, false, 26}, Case{30, true, 15}}) {
        Spin->resize(120, C.Height);
        TSFEButton* B = Spin->Button();
        EXPECT_EQ(B->Vertical, C.Vertical) << C.Height;
        EXPECT_EQ(B->width(), C.ButtonWidth) << C.Height;
        EXPECT_EQ(B->x() + B->width(), 120);
        EXPECT_EQ(Spin->Edit()->width(), 120 - C.ButtonWidth);
        EXPECT_FALSE(B->UpRect.intersects(B->DownRect));
        if (C.Vertical)
            EXPECT_LT(B->UpRect.top(), B->DownRect.top());
        else
            EXPECT_GT(B->UpRect.left(), B->DownRect.left());   // minus first, plus on the right
    }
    Spin->resize(120, 13);
    // On the left side the order of the flat halves is mirrored, so plus comes first, and the edit
    // starts where the button ends.
    Spin->SetButtonAlign(sba_Left);
    EXPECT_EQ(Spin->Button()->x(), 0);
    EXPECT_LT(Spin->Button()->UpRect.left(), Spin->Button()->DownRect.left());
    EXPECT_EQ(Spin->Edit()->x(), Spin->Button()->width());
}

TEST_F(SpinFloatEdit, WheelStepsByIncrementOrWithCtrlByMaxIncrement)
{
    const QPointF P(5, 5);
    auto Wheel = [&](int Delta, Qt::KeyboardModifiers M) {
        QWheelEvent E(P, Spin->Edit()->mapToGlobal(P), QPoint(), QPoint(0, Delta), Qt::NoButton, M,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(Spin->Edit(), &E);
    };
    // A delta of 120 is one wheel notch: 1, then 5 more with Ctrl, then 1 back, which leaves 5.
    Wheel(120, Qt::NoModifier);
    Wheel(120, Qt::ControlModifier);
    Wheel(-120, Qt::NoModifier);
    EXPECT_EQ(double(Spin->Value()), 5);
}

// Pasted text is filtered character by character: from "1a2,5x,7" the letters and the second comma
// drop out, leaving "12,57". Cutting the first three characters puts "12," on the clipboard, and
// the remaining "57" is read again as the value.
TEST_F(SpinFloatEdit, PasteKeepsOnlyWhatStillParsesAndCutRereadsTheValue)
{
    Spin->SetSuffix(u" zł"_s);
    Spin->SetValue(0);
    Focus();
    // Selects the suffix as well, yet the paste replaces only the number.
    Spin->Edit()->selectAll();
    QApplication::clipboard()->setText(u"1a2,5x,7"_s);
    QTest::keySequence(Spin->Edit(), QKeySequence::Paste);
    EXPECT_EQ(Text(), u"12,57 zł"_s);
    EXPECT_NEAR(double(Spin->Value()), 12.57, 1e-12);
    Spin->Edit()->setSelection(0, 3);
    QTest::keySequence(Spin->Edit(), QKeySequence::Cut);
    EXPECT_EQ(QApplication::clipboard()->text(), u"12,"_s);
    EXPECT_EQ(Text(), u"57 zł"_s);
    EXPECT_EQ(double(Spin->Value()), 57);
}
