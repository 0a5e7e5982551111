/*
 * Tests two small controls without a page. The toolbar shows the buttons of a given set packed
 * from the left and reports a click by tag through its callback. The size check box keeps its own
 * state and calls OnClick for user input, but not when code sets the state.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "formview/FieldToolbar_Frame.h"
#include "formview/USizeCheckBox.h"

using namespace Qt::StringLiterals;

namespace {

// Left edges of the shown buttons by tag, in layout order.
QList<QPair<int, int>> shown(const TFrame_FieldToolbar& Bar)
{
    // Uses isHidden, because the bar itself is never shown: isVisible would be false for all its
    // buttons.
    QList<QPair<int, int>> result;
    for (const auto& e : Bar.ButtonTable())
        if (!e.Button->isHidden())
            result.append({e.Tag, e.Button->x()});
    return result;
}

TEST(FieldToolbar, ShowsExactlyTheButtonsOfTheSetSideBySide)
{
    struct Case {
        TToolbarButtons Set;
        QList<QPair<int, int>> Expected;
        int Width;
    };
    // The first button stands at 1 and the next 14 further on, at 15. The bar ends 15 after the
    // last left edge, so two buttons give 15 + 15 = 30 and one gives 1 + 15 = 16; an empty set
    // leaves a width of 1.
    const Case cases[] = {
        {TToolbarButtons(ToolbarButton(tbHelp) | ToolbarButton(tbNote)), {{tbHelp, 1}, {tbNote, 15}}, 30},
        {TToolbarButtons(ToolbarButton(tbFieldFunction) | ToolbarButton(tbHelp)),
         {{tbHelp, 1}, {tbFieldFunction, 15}},
         30},
        {TToolbarButtons(ToolbarButton(tbCalendar)), {{tbCalendar, 1}}, 16},
        {0, {}, 1},
    };
    for (const Case& c : cases) {
        TFrame_FieldToolbar bar;
        // Starting from the full set means the second call must hide buttons and close the gaps,
        // not only show some.
        bar.SetButtons(TToolbarButtons(0xFFFF));
        bar.SetButtons(c.Set);
        EXPECT_EQ(shown(bar), c.Expected) << c.Set;
        EXPECT_EQ(bar.width(), c.Width) << c.Set;
    }
}

TEST(FieldToolbar, ReportsTheTagOfTheClickedButton)
{
    TFrame_FieldToolbar bar;
    bar.SetButtons(TToolbarButtons(ToolbarButton(tbAdder) | ToolbarButton(tbSelectList)));
    QList<int> tags;
    bar.SetOnClick([&tags, &bar](TFrame_FieldToolbar* Sender, int Tag) {
        EXPECT_EQ(Sender, &bar);
        tags.append(Tag);
    });
    bar.ButtonByTag(tbAdder)->click();
    bar.ButtonByTag(tbSelectList)->click();
    EXPECT_EQ(tags, (QList<int>{tbAdder, tbSelectList}));
}

TEST(FieldToolbar, ButtonsCarryTheirHints)
{
    TFrame_FieldToolbar bar;
    EXPECT_EQ(bar.ButtonByTag(tbCalendar)->toolTip(), u"Otwiera kalendarz do wyboru daty."_s);
    EXPECT_EQ(bar.ButtonByTag(tbNote)->objectName(), u"b_NoteField"_s);
    // A tag without a button gives null.
    EXPECT_EQ(bar.ButtonByTag(16), nullptr);
}

TEST(SizeCheckBox, DisabledBoxIgnoresClicksButTogglesOnSpace)
{
    QWidget parent;
    TSizeCheckBox box(&parent);
    int clicks = 0;
    // Counts the calls for the whole test; the total is checked at the end.
    box.OnClick = [&clicks](TSizeCheckBox*) { ++clicks; };
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_TRUE(box.Checked());
    box.SetEnabled(false);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_TRUE(box.Checked());
    // The draw state combines both flags: a disabled box still shows its check.
    EXPECT_EQ(box.DrawState(), TSizeCheckBox::dsChecked | TSizeCheckBox::dsInactive);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_FALSE(box.Checked());
    // Three inputs, three calls: the click on the disabled box is reported too, although it leaves
    // the check as it was.
    EXPECT_EQ(clicks, 3);
}

TEST(SizeCheckBox, SettingCheckedFiresNoClick)
{
    TSizeCheckBox box;
    int clicks = 0;
    box.OnClick = [&clicks](TSizeCheckBox*) { ++clicks; };
    // Code can set the state without its own click handler being run.
    box.SetChecked(true);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(box.DrawState(), TSizeCheckBox::dsChecked);
}

TEST(SizeCheckBox, BoxIsAsHighAsTheControl)
{
    TSizeCheckBox box;
    box.resize(100, 40);
    // The box is a square with a side of the height less 1, here 40 - 1 = 39; the width of 100
    // plays no part.
    EXPECT_EQ(box.BoxRect(), QRect(1, 1, 39, 39));
    // A box that was given no caption takes its name as one.
    box.SetName(u"c_Zgoda"_s);
    EXPECT_EQ(box.Caption(), u"c_Zgoda"_s);
}

}   // namespace
