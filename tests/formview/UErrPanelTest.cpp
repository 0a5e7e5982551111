/*
 * Exercises the message list and the panel around it: messages go in with an id, text, parameters,
 * procedure and kind, and the tests read back rows, selection, fonts and button states. List tests
 * mostly use a bare TErrListBox, while panel tests reach the list through ListBox(). The tests of
 * message procedures share g_call, filled by recordingProc, and must reset it first. Blinking,
 * flashing and item layout need the event loop, so those results are polled with a time limit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "formview/UErrPanel.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

namespace {
// The texts of the rows now in the list, top to bottom. Messages filtered out have no row, so one
// comparison checks both order and filtering.
QStringList shown(const TErrListBox& list)
{
    QStringList r;
    for (int i = 0; i < list.count(); ++i)
        r << list.item(i)->text();
    return r;
}

// What the last call of recordingProc received; count adds up over calls while the other fields
// are overwritten. sender points to a list local to a test, so it must not be followed after that
// test ends.
struct Call {
    QObject* sender = nullptr;
    QString id;
    TArrayParams params;
    int count = 0;
};
Call g_call;

void recordingProc(QObject* Sender, const QString& Id, std::uint8_t, const TArrayParams& Params)
{
    g_call.sender = Sender;
    g_call.id = Id;
    g_call.params = Params;
    ++g_call.count;
}

// Several tests call this in one process, so the name is looked up before it is registered. The
// null test has to come first, as FindProc is called through that pointer.
void registerOnce()
{
    if (!ErrorProcList() || !ErrorProcList()->FindProc(u"PanelTestProc"_s))
        RegisterErrorProc(recordingProc, u"PanelTestProc"_s);
}

// One message of each kind and one of an unknown kind, posted out of order.
void postMixed(TErrListBox& list)
{
    // The last argument is the kind: 3 error, 2 warning, 1 note, 0 info. 4 is none of these.
    list.AddErr(u"i"_s, u"info"_s, {}, nullptr, 0);
    list.AddErr(u"w"_s, u"warning"_s, {}, nullptr, 2);
    list.AddErr(u"x"_s, u"odd"_s, {}, nullptr, 4);
    list.AddErr(u"e"_s, u"error"_s, {}, nullptr, 3);
    list.AddErr(u"n"_s, u"note"_s, {}, nullptr, 1);
}
}

TEST(ErrListBox, SortedByKindInfoOnlyOnRequestUnknownKindOnlyUnsorted)
{
    TErrListBox list;
    postMixed(list);
    EXPECT_EQ(shown(list), (QStringList{u"error"_s, u"warning"_s, u"note"_s}));
    list.SetShowInfo(true);
    EXPECT_EQ(shown(list), (QStringList{u"error"_s, u"warning"_s, u"note"_s, u"info"_s}));
    list.SetSortedErr(false);
    // Unsorted, the rows keep the order of posting, and the message of kind 4 appears for the
    // first time.
    EXPECT_EQ(shown(list), (QStringList{u"info"_s, u"warning"_s, u"odd"_s, u"error"_s, u"note"_s}));
}

TEST(ErrListBox, HiddenIdSurvivesClearAndComesBackHidden)
{
    TErrListBox list;
    list.AddErr(u"abc"_s, u"one"_s, {}, nullptr, 3);
    list.AddErr(u"def"_s, u"two"_s, {}, nullptr, 3);
    // The id is hidden in another letter case than it was added in, and comes back below in a
    // third: ids match without regard to case.
    list.HideErr(u"ABC"_s);
    EXPECT_EQ(shown(list), QStringList{u"two"_s});
    list.ClearErrors();
    list.AddErr(u"Abc"_s, u"one again"_s, {}, nullptr, 2);
    // ClearErrors drops the messages but not the hidden ids, so the new message gets no row
    // although its text and kind differ.
    EXPECT_EQ(list.count(), 0);
    list.SetShowHidden(true);
    EXPECT_EQ(shown(list), QStringList{u"one again"_s});
    list.UnhideErr(u"abc"_s);
    // With hidden messages no longer shown, the row can only remain because its id was really
    // unhidden.
    list.SetShowHidden(false);
    EXPECT_EQ(shown(list), QStringList{u"one again"_s});
}

TEST(ErrListBox, SelectionFollowsTheMessageAcrossRebuilds)
{
    TErrListBox list;
    list.AddErr(u"w"_s, u"warning"_s, {}, nullptr, 2);
    list.setCurrentRow(0);
    list.AddErr(u"e"_s, u"error"_s, {}, nullptr, 3);
    // The error sorts above the warning, pushing the selected message from row 0 to row 1; the
    // selection goes by id, not by row. Ids are returned in upper case.
    EXPECT_EQ(list.GetSelectedId(), u"W"_s);
    EXPECT_EQ(list.currentRow(), 1);
}

TEST(ErrListBox, OnlyANewMessageRebuildsAndReportsAChange)
{
    TErrListBox list;
    int changes = 0;
    QObject::connect(&list, &TErrListBox::Changed, [&] { ++changes; });
    list.AddErr(u"a"_s, u"first"_s, {}, nullptr, 3);
    list.AddErr(u"a"_s, u"first"_s, {}, nullptr, 3);
    list.AddErr(u"a"_s, u"changed"_s, {}, nullptr, 3);
    // Only the first call counts as a change. The second repeats it, and the third has the same
    // id, so it replaces the text in place without a signal.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.Messages().Strings(0), u"changed"_s);
}

TEST(ErrListBox, KindsGetTheirFontsAndErrorLinesBlink)
{
    TErrListBox list;
    postMixed(list);
    list.SetShowInfo(true);
    QFont font;
    QColor colour;
    // Rows follow the sorted order with info shown: error 0, warning 1, note 2, info 3.
    list.DoFontItem(0, font, colour);   // error
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(colour, QColor(Qt::red));
    list.DoFontItem(1, font, colour);   // warning
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(colour, QColor(Qt::black));
    list.DoFontItem(2, font, colour);   // note (a wrong NIP or PESEL): as heavy as a warning
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(colour, QColor(Qt::black));
    list.DoFontItem(3, font, colour);   // info
    EXPECT_FALSE(font.bold());
    // Grey, readable on white: a contrast of at least 4.5 to 1.
    EXPECT_TRUE(colour.red() == colour.green() && colour.green() == colour.blue());
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // For a grey the three channels are equal, so red alone gives the luminance. White has
    // luminance 1, hence 1 + 0.05 above the line; a ratio of 4.5 allows the grey at most 1.05 /
    // 4.5 - 0.05, about 0.183.
    const double luminance = linear(colour.redF());
    EXPECT_GE(1.05 / (luminance + 0.05), 4.5);

    // Drawing an error line started the blink timer: one tick later errors are black.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.BlinkCounter() == 1; }, 3000));
    // The same row was red while the counter stood at 0, so the colour depends on the counter as
    // well as on the kind.
    list.DoFontItem(0, font, colour);
    EXPECT_EQ(colour, QColor(Qt::black));
}

TEST(ErrListBox, DoubleClickCallsTheMessageProcedureWithItsParams)
{
    registerOnce();
    g_call = {};
    TErrListBox list;
    list.AddErr(u"p"_s, u"go"_s, {7, u"x"_s}, recordingProc, 3);
    list.AddErr(u"q"_s, u"none"_s, {}, nullptr, 2);
    // Sorting puts the error with the procedure in row 0 and the warning without one in row 1,
    // where a double click must do nothing.
    list.setCurrentRow(1);
    list.DblClick();
    EXPECT_EQ(g_call.count, 0);
    list.setCurrentRow(0);
    list.DblClick();
    EXPECT_EQ(g_call.count, 1);
    EXPECT_EQ(g_call.sender, &list);
    EXPECT_EQ(g_call.id, u"P"_s);
    EXPECT_EQ(g_call.params, (TArrayParams{7, u"x"_s}));
}

// From the keyboard: the arrows select a message, Enter goes where a double click goes.
TEST(ErrListBox, EnterOnTheSelectedMessageCallsItsProcedure)
{
    registerOnce();
    g_call = {};
    TErrPanel panel;
    TErrListBox& list = *panel.ListBox();
    list.AddErr(u"q"_s, u"none"_s, {}, nullptr, 2);
    list.AddErr(u"p"_s, u"go"_s, {5}, recordingProc, 3);
    panel.show();
    panel.activateWindow();
    // The keys below are sent to the window, which passes them to the widget with focus; without
    // an active window and a focused list they would not arrive.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    list.setFocus();
    list.setCurrentRow(-1);
    QTest::keyClick(panel.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(g_call.count, 0);
    // The sorted list puts the error first.
    QTest::keyClick(panel.windowHandle(), Qt::Key_Down);
    ASSERT_EQ(list.currentRow(), 0);
    QTest::keyClick(panel.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(g_call.count, 1);
    EXPECT_EQ(g_call.id, u"P"_s);
    // The keypad's Enter has its own key code, apart from Return, and must work too.
    QTest::keyClick(panel.windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(g_call.count, 2);
}

TEST(ErrPanel, ErrorsChangedComparesTextsAndIdsInOrder)
{
    TErrPanel panel;
    TErrListBox& list = *panel.ListBox();
    list.AddErr(u"a"_s, u"A"_s, {}, nullptr, 3);
    list.AddErr(u"b"_s, u"B"_s, {}, nullptr, 3);
    panel.SaveErrors();
    EXPECT_FALSE(panel.ErrorsChanged());

    list.ClearErrors();
    list.AddErr(u"a"_s, u"A"_s, {}, nullptr, 3);
    list.AddErr(u"b"_s, u"B"_s, {}, nullptr, 3);
    // The list was emptied and filled again with the same messages: the comparison is with the
    // contents saved, not with whether anything was touched.
    EXPECT_FALSE(panel.ErrorsChanged());

    list.ClearErrors();
    list.AddErr(u"b"_s, u"B"_s, {}, nullptr, 3);
    list.AddErr(u"a"_s, u"A"_s, {}, nullptr, 3);
    // Same messages, swapped: order alone is enough to count as a change.
    EXPECT_TRUE(panel.ErrorsChanged());
}

TEST(ErrPanel, FlashTurnsYellowAndStopsOnWhite)
{
    TErrPanel panel;
    panel.resize(400, 80);
    panel.SetFlashInterval(20);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.Blink();
    EXPECT_TRUE(panel.Flashing());
    // Yellow is awaited before the end of the flash, because a white list alone would not show
    // that it had flashed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.ListColor() == QColor(Qt::yellow); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.Flashing(); }, 2000));
    EXPECT_EQ(panel.ListColor(), QColor(Qt::white));
}

TEST(ErrPanel, ButtonsFollowTheSelectionAndHiddenMessagesOfferUnhide)
{
    TErrPanel panel;
    TErrListBox& list = *panel.ListBox();
    list.AddErr(u"a"_s, u"A"_s, {}, nullptr, 3);
    list.AddErr(u"b"_s, u"B"_s, {}, nullptr, 3);
    panel.UpdateButtons();
    EXPECT_FALSE(panel.GoToButton()->isEnabled());
    // The info button works in reverse: it is checked while info messages are not shown.
    EXPECT_TRUE(panel.InfoButton()->isChecked());
    EXPECT_FALSE(panel.GetShowInfo());

    list.setCurrentRow(0);
    EXPECT_TRUE(panel.HideButton()->isEnabled());
    panel.HideClick();
    EXPECT_EQ(shown(list), QStringList{u"B"_s});
    EXPECT_EQ(panel.HideMenuItem()->text(), u"Ukryj tekst"_s);

    panel.ShowHiddenButton()->setChecked(true);
    // With false the button's checked state is taken as it stands, so it has to be set before the
    // call.
    panel.ShowHiddenClick(false);
    EXPECT_TRUE(panel.GetShowHidden());
    list.setCurrentRow(0);
    EXPECT_EQ(list.GetSelectedId(), u"A"_s);
    EXPECT_EQ(panel.HideMenuItem()->text(), u"Uwidocznij tekst"_s);
    EXPECT_EQ(panel.HideButton()->toolTip(), u"Wskaż ukryty tekst i uwidocznij go."_s);
    // The same click works both ways: on a message already hidden it makes it visible again, and
    // the menu text returns to hiding.
    panel.HideClick();
    EXPECT_EQ(list.GetItemRec(list.currentRow())->Visible, 1);
    EXPECT_EQ(panel.HideMenuItem()->text(), u"Ukryj tekst"_s);

    // From the menu the new state is the opposite of the button's.
    panel.ShowHiddenClick(true);
    EXPECT_FALSE(panel.GetShowHidden());
    EXPECT_FALSE(panel.ShowHiddenButton()->isChecked());
}

TEST(ErrPanel, GoToAndHideWithoutSelectionAskForOne)
{
    // Questions go to this answerer while scope lives, so no dialog waits for a user. The test
    // keeps its own pointer to read afterwards what was asked.
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope(answers);
    TErrPanel panel;
    panel.ListBox()->AddErr(u"a"_s, u"A"_s, {}, nullptr, 3);
    panel.ListBox()->setCurrentRow(-1);
    panel.GoToClick();
    panel.HideClick();
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Najpierw wskaż tekst w spisie błędów."_s);
    EXPECT_EQ(answers->asked()[1].question.caption, u"Uwaga !"_s);
    // Without a selection the hide click only asks; the message stays in the list.
    EXPECT_EQ(panel.ListBox()->count(), 1);
}

TEST(ErrPanel, ButtonsStackInColumnsLeftOfTheList)
{
    TErrPanel panel;
    panel.resize(300, 60);
    panel.show();
    EXPECT_EQ(panel.GoToButton()->pos(), QPoint(3, 3));
    EXPECT_EQ(panel.HideButton()->pos(), QPoint(3, 28));
    // The third would end below the client height: a new column.
    EXPECT_EQ(panel.InfoButton()->pos(), QPoint(29, 3));
    EXPECT_EQ(panel.ShowHiddenButton()->pos(), QPoint(29, 21));
    // The second column steps by 21 - 3 = 18 pixels where the first steps by 25. The list starts
    // at x 46 and takes the rest of the width, 300 - 46 = 254, at full height.
    EXPECT_EQ(panel.ListBox()->geometry(), QRect(46, 0, 254, 60));
}

TEST(ErrListBox, LongLinesWrapIntoTallerItemsAndFollowTheWidth)
{
    TErrListBox list;
    // Narrow enough for the long text to need at least three lines while the short one fits in a
    // single line.
    list.resize(160, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.AddErr(u"s"_s, u"Krótki"_s, {}, nullptr, 3);
    list.AddErr(u"l"_s, u"Bardzo długi tekst komunikatu o błędzie, który nie mieści się w jednym wierszu listy"_s,
                {}, nullptr, 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.visualItemRect(list.item(1)).height() >= 3 * list.visualItemRect(list.item(0)).height(); }, 5000));
    const int narrow = list.visualItemRect(list.item(1)).height();
    list.resize(1600, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.visualItemRect(list.item(1)).height() < narrow; }, 5000));
    list.SetWordWrap(false);
    // With wrapping off the long text takes one line, so both items end up equally tall.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.visualItemRect(list.item(1)).height() == list.visualItemRect(list.item(0)).height(); }, 5000));
}

namespace {
// Counts the pixels of the icon at 16 by 16 that are not fully transparent. A null icon gives an
// empty image and so 0.
int opaquePixels(const QIcon& Icon)
{
    const QImage image = Icon.pixmap(QSize(16, 16)).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).alpha() > 0;
    return n;
}
}

TEST(ErrPanel, GlyphsArePicturesOfTheirNamesAndAnUnknownNameIsNone)
{
    // One name is written in mixed case, so the lookup must not depend on the case of the letters.
    for (const QString& name : {u"GOTO_GLYPH"_s, u"Delete_glyph"_s, u"UNDELETE_GLYPH"_s, u"INFO_GLYPH"_s,
                                u"VISIBLE_GLYPH"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QIcon glyph = ErrPanelGlyph(name);
        EXPECT_FALSE(glyph.isNull());
        EXPECT_GT(opaquePixels(glyph), 10);
        // The menu's variant ("...1") is the same picture.
        EXPECT_EQ(glyph.pixmap(QSize(16, 16)).toImage(), ErrPanelGlyph(name + u"1"_s).pixmap(QSize(16, 16)).toImage());
    }
    EXPECT_TRUE(ErrPanelGlyph(u"NO_SUCH_GLYPH"_s).isNull());
    // The panel's buttons show theirs.
    TErrPanel panel;
    for (QToolButton* button : {panel.GoToButton(), panel.HideButton(), panel.InfoButton(), panel.ShowHiddenButton()})
        EXPECT_GT(opaquePixels(button->icon()), 10) << qPrintable(button->objectName());
}
