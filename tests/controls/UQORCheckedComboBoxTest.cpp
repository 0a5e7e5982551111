/*
 * Checks the comma lists that hold ticked items and the combo box whose text is such a list. Ticks
 * set by SetChecked, by the list widget or by CheckAll end in the same text, in the order of
 * ticking, and the list's length limit can refuse one. The drop-down tests open the window by
 * DropDownClick and look at its size, its side and how it treats the click that closed it.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

#include "foundation/controls/UQORCheckedComboBox.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

TEST(CommaList, RemoveAndAdd)
{
    // Removing takes one occurrence, so "a,b,b" becomes "a,b", and compares whole items: "b"
    // leaves "ab" alone. A comma goes with the item, also at either end.
    struct Case {
        QString item, list, result;
    } cases[] = {
        {u"a"_s, u"a,b,c"_s, u"b,c"_s},  {u"b"_s, u"a,b,c"_s, u"a,c"_s}, {u"c"_s, u"a,b,c"_s, u"a,b"_s},
        {u"a"_s, u"a"_s, QString()},     {u"x"_s, u"a,b"_s, u"a,b"_s},   {u"b"_s, u"a,b,b"_s, u"a,b"_s},
        {u"b"_s, u"ab,b"_s, u"ab"_s},
    };
    for (const Case& c : cases) {
        QString r;
        RemoveFromCommaList(c.item, c.list, r);
        EXPECT_EQ(r, c.result) << c.item.toStdString() << " from " << c.list.toStdString();
    }

    QString list;
    EXPECT_TRUE(AddToCommaList(u"a"_s, list));
    EXPECT_TRUE(AddToCommaList(u"b"_s, list));
    // An item already held is refused and the list stays as it was; the result tells whether
    // something changed.
    EXPECT_FALSE(AddToCommaList(u"a"_s, list));
    EXPECT_EQ(list, u"a,b"_s);
    EXPECT_TRUE(IsInCommaList(u"b"_s, list));
    // Case counts when items are compared.
    EXPECT_FALSE(IsInCommaList(u"B"_s, list));
    EXPECT_FALSE(RemoveFromCommaListVar(u"x"_s, list));
    EXPECT_TRUE(RemoveFromCommaListVar(u"a"_s, list));
    EXPECT_EQ(list, u"b"_s);
}

TEST(CommaList, NoRoomShowsTheMessageEvenForAHeldItem)
{
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope(answers);
    QString list = QString(1250, u'x') + u",ab"_s;   // 1253 characters
    const QString before = list;
    // The room is tested before the list is searched, so even an item already held brings up the
    // message.
    EXPECT_FALSE(AddToCommaList(u"ab"_s, list));   // 1253 + 2 + 1 reaches 1256
    EXPECT_EQ(list, before);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Brak miejsca na więcej zaznaczeń."_s);
    // 1253 + 1 + 1 is 1255, one below the limit, so this one is taken.
    EXPECT_TRUE(AddToCommaList(u"a"_s, list = QString(1253, u'y')));
}

TEST(CheckedComboBox, TextFollowsTheOrderOfTicking)
{
    TQORCheckedComboBox box;
    box.SetItems({u"Pola"_s, u"Tło"_s, u"Uwagi"_s});
    QSignalSpy changes(&box, &TCheckedComboBox::OnChange);
    // The last item is ticked first and so leads the text, ahead of the item that stands above it
    // in the list.
    box.SetChecked(2, true);
    box.SetChecked(0, true);
    EXPECT_EQ(box.Text(), u"Uwagi,Pola"_s);
    box.SetChecked(2, false);
    EXPECT_EQ(box.Text(), u"Pola"_s);
    EXPECT_TRUE(box.GetChecked(0));
    EXPECT_FALSE(box.GetChecked(2));
    EXPECT_EQ(changes.count(), 3);

    // An index outside the items is ignored: no tick, no text and no report of a change.
    box.SetChecked(5, true);   // beyond the items
    EXPECT_FALSE(box.GetChecked(5));
    EXPECT_EQ(changes.count(), 3);

    // Ticking in the list goes the same way.
    box.CheckList()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(box.Text(), u"Pola,Tło"_s);

    // Adds just what is missing, at the end, so the two items already ticked keep their places.
    box.CheckAll();
    EXPECT_EQ(box.Text(), u"Pola,Tło,Uwagi"_s);
    box.UncheckAll();
    EXPECT_TRUE(box.Text().isEmpty());
    EXPECT_FALSE(box.GetChecked(1));

    box.SetChecked(1, true);
    const int before = changes.count();
    box.SetItems({u"A"_s});   // new items: nothing ticked, no change reported
    EXPECT_TRUE(box.Text().isEmpty());
    EXPECT_FALSE(box.GetChecked(0));
    EXPECT_EQ(changes.count(), before);
}

TEST(CheckedComboBox, ATickWithoutRoomIsTakenBack)
{
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope(answers);
    TCheckedComboBox box;
    // The first fits by itself; both together would need 1200 + 1 + 100 = 1301 characters.
    box.SetItems({QString(1200, u'a'), QString(100, u'b')});
    box.SetChecked(0, true);
    // The list widget has already set the tick when the box learns of it, so a refused tick has to
    // be undone there too.
    box.CheckList()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(box.Text(), QString(1200, u'a'));
    EXPECT_FALSE(box.GetChecked(1));
}

TEST(CheckedComboBox, DropDownLinesAndTheClosingClick)
{
    QWidget window;
    window.resize(300, 200);
    TQORCheckedComboBox box;
    box.setParent(&window);
    box.move(10, 10);
    window.show();
    QStringList items;
    for (int i = 0; i < 20; ++i)
        items << u"Warstwa %1"_s.arg(i);
    box.SetItems(items);
    box.SetColumns(3);
    box.DropDownClick();
    ASSERT_TRUE(box.DropDownWindow()->isVisible());
    // 20 items in 3 columns need 7 lines, as 6 lines hold just 18.
    EXPECT_EQ(box.DropDownLines(), 7);
    EXPECT_EQ(box.DropDownWindow()->height(), box.ItemHeight() * 7 + 4);
    EXPECT_EQ(box.DropDownWindow()->width(), box.width());

    box.CloseDropDown(true);   // the click on the button closed it
    EXPECT_FALSE(box.DropDownWindow()->isVisible());
    // The click that closed the list also reaches the button. It is swallowed once, or the list
    // would open again at once; the next click opens it.
    box.DropDownClick();
    EXPECT_FALSE(box.DropDownWindow()->isVisible());
    box.DropDownClick();
    EXPECT_TRUE(box.DropDownWindow()->isVisible());
    box.CloseDropDown(false);

    TCheckedComboBox fresh(&window);
    fresh.SetItems({u"a"_s, u"b"_s});
    fresh.SetColumns(1);
    fresh.SetDropDownLines(3);   // out of range: not taken
    fresh.DropDownClick();
    // The 3 was refused, so the list opens with 6 lines, although two items in one column would
    // need fewer.
    EXPECT_EQ(fresh.DropDownLines(), 6);
    fresh.CloseDropDown(false);
}

TEST(CheckedComboBox, DropsUpwardsNearTheBottom)
{
    QWidget window;
    const QRect screen = window.screen()->geometry();
    // The window's top is 60 above the screen's lower edge, which leaves too little room for a
    // list below the box.
    window.setGeometry(0, screen.height() - 60, 300, 50);
    TCheckedComboBox box(&window);
    window.show();
    box.SetItems({u"a"_s, u"b"_s});
    box.DropDownClick();
    const QPoint top = box.mapToGlobal(QPoint(0, 0));
    // QRect's bottom is the last row inside, so one is added to get the edge that must meet the
    // top of the box.
    EXPECT_EQ(box.DropDownWindow()->geometry().bottom() + 1, top.y());
    box.CloseDropDown(false);
}
