/*
 * Checks the recent-files part of a menu: entries go into TApliParams, UpdateMenu turns them into
 * numbered items, and a click or the pick list gives the full entry back. The fixture joins
 * params, menu and history in SetUp and keeps the store in a temporary folder. Adding an entry
 * does not count as updating the menu here, so the tests call UpdateMenu before they look at the
 * items.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "foundation/UApliParams.h"
#include "foundation/controls/UMenuHistory.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "platform/SettingsStore.h"
#include "../ModalStep.h"

using namespace Qt::StringLiterals;

namespace {
class MenuHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The history is written to the user store at once: keep it private.
        SettingsStore::setRootFolder(root.path());
        params.SetProductName(u"MenuHistoryTest"_s);
        // Named before SetMenu, because the items built there take their names from it.
        mh.setObjectName(u"MenuHistory1"_s);
        mh.SetApliParams(&params);
        // The program's own item is in the menu first, so the history items start at index 1.
        menu.addAction(u"Otwórz"_s);
        mh.SetMenu(&menu);
    }
    // Runs before the members are destroyed, so the store lets go of the folder while it still
    // exists.
    void TearDown() override { SettingsStore::setRootFolder({}); }

    // Added oldest first, so entry i is the (count - i)th most recent.
    void history(int count)
    {
        for (int i = count; i >= 1; --i)
            params.AddHistory(u"/dane/plik%1.ZEFO2007NG"_s.arg(i));
    }
    // Takes the numbered items alone: the separator and the "more" item are asked for separately
    // and are not part of Items.
    QStringList shownCaptions() const
    {
        QStringList list;
        for (const QAction* a : mh.Items())
            if (a->isVisible())
                list << a->text();
        return list;
    }

    // The first member, so the folder is removed after the objects that work with it.
    QTemporaryDir root;
    TApliParams params;
    QMenu menu;
    TMenuHistory mh;
};
}

TEST_F(MenuHistoryTest, ItemsAreBuiltHiddenAtTheEndOfTheMenu)
{
    const QList<QAction*> actions = menu.actions();
    // The program's item, the separator, five entries and the "more" item.
    ASSERT_EQ(actions.size(), 1 + 1 + 5 + 1);
    EXPECT_EQ(actions[1]->objectName(), u"MenuHistory1N"_s);
    EXPECT_TRUE(actions[1]->isSeparator());
    // The object's name followed by the entry's number 1, not by eleven.
    EXPECT_EQ(actions[2]->objectName(), u"MenuHistory11"_s);
    EXPECT_EQ(actions[7]->text(), u"Więcej ..."_s);
    for (int i = 1; i < actions.size(); ++i)
        EXPECT_FALSE(actions[i]->isVisible());

    // Without a name of its own the history makes up one that starts with "mh"; index 1 is the
    // first entry, behind the separator.
    TMenuHistory unnamed;
    QMenu other;
    unnamed.SetMenu(&other);
    EXPECT_TRUE(other.actions()[1]->objectName().startsWith(u"mh"_s));
    EXPECT_TRUE(other.actions()[1]->objectName().endsWith(u"_1"_s));
}

TEST_F(MenuHistoryTest, NumberedItemsAndTheMoreItem)
{
    // With no entries the separator stays hidden as well, so the menu does not end in a stray
    // line.
    mh.UpdateMenu();
    EXPECT_FALSE(mh.SeparatorItem()->isVisible());
    EXPECT_TRUE(shownCaptions().isEmpty());

    history(5);
    mh.UpdateMenu();
    EXPECT_TRUE(mh.SeparatorItem()->isVisible());
    // Five entries fill the five items exactly; the "more" item is for a sixth.
    EXPECT_FALSE(mh.MoreItem()->isVisible());
    EXPECT_EQ(shownCaptions().size(), 5);

    params.AddHistory(u"/dane/plik6.ZEFO2007NG"_s);
    params.AddHistory(u"/dane/plik7.ZEFO2007NG"_s);
    mh.UpdateMenu();
    EXPECT_TRUE(mh.MoreItem()->isVisible());
    const QStringList captions = shownCaptions();
    ASSERT_EQ(captions.size(), 5);
    EXPECT_EQ(captions.first(), u"&1. /dane/plik7.ZEFO2007NG"_s);
    // The order is now 7, 6, 1, 2, 3, 4, 5, newest first, so the fifth item shows plik3 and the
    // last two are left to the "more" item.
    EXPECT_EQ(captions.last(), u"&5. /dane/plik3.ZEFO2007NG"_s);

    // Counts on from the given character: five items run from A to E. The null character below
    // brings the digits back.
    mh.SetFirstLpChar(u'A');
    mh.UpdateMenu();
    EXPECT_TRUE(shownCaptions().first().startsWith(u"&A. "_s));
    EXPECT_TRUE(shownCaptions().last().startsWith(u"&E. "_s));
    mh.SetFirstLpChar(QChar());
    mh.UpdateMenu();
    EXPECT_TRUE(shownCaptions().last().startsWith(u"&5. "_s));
}

TEST_F(MenuHistoryTest, PrefixesAreStrippedButTheClickGetsTheFullEntry)
{
    // Written in capitals on purpose: the prefix has to match "/dane/" whatever its case.
    mh.AddPathPrefix(u"/DANE/"_s);
    // The part up to "=" is not shown. The folder is, since it is not among the prefixes, and that
    // tells the two files of one name apart.
    params.AddHistory(u"Davareda=/inne/DAVAREDA.ZEFO2007NG"_s);
    params.AddHistory(u"/dane/DAVAREDA.ZEFO2007NG"_s);
    mh.UpdateMenu();
    EXPECT_EQ(shownCaptions(), (QStringList{u"&1. DAVAREDA.ZEFO2007NG"_s, u"&2. /inne/DAVAREDA.ZEFO2007NG"_s}));

    QString clicked;
    mh.OnHistClick = [&](QAction*, const QString& caption) { clicked = caption; };
    mh.Items().first()->trigger();
    EXPECT_EQ(clicked, u"/dane/DAVAREDA.ZEFO2007NG"_s);
}

TEST_F(MenuHistoryTest, AllEntriesInAPickList)
{
    history(7);
    mh.AddPathPrefix(u"/dane/"_s);
    // Set up before the call below, which does not return until the dialog is closed.
    OnModal<TForm_UniversalListBox>([](TForm_UniversalListBox* f) {
        EXPECT_EQ(f->windowTitle(), u"Więcej plików..."_s);
        EXPECT_EQ(f->ListBox->item(6)->text(), u"plik7.ZEFO2007NG"_s);
        // plik7 was added first, so it is the oldest of the seven and stands in the last row, 6.
        f->ListBox->setCurrentRow(6);
        f->b_OK->click();
    });
    QString entry;
    EXPECT_TRUE(mh.ShowAllHistory(entry));
    // The row showed the name without its folder, but the caller gets the entry as it was stored.
    EXPECT_EQ(entry, u"/dane/plik7.ZEFO2007NG"_s);
}

// The open menu takes an item by its number, as a person picks a recent file from the
// keyboard; an "&" in a file's name is shown, not taken as a key.
TEST_F(MenuHistoryTest, TheNumberKeyChoosesItsItem)
{
    params.AddHistory(u"/dane/Kowalski & syn.ZEFO2007NG"_s);
    params.AddHistory(u"/dane/Nowak.ZEFO2007NG"_s);
    mh.UpdateMenu();
    // The "&" before the number marks the key; the one in the name is doubled so that the menu
    // draws it.
    EXPECT_EQ(shownCaptions().last(), u"&2. /dane/Kowalski && syn.ZEFO2007NG"_s);
    QString clicked;
    mh.OnHistClick = [&](QAction*, const QString& caption) { clicked = caption; };
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::keyClick(&menu, Qt::Key_2);
    // The entry comes back with its single "&", not with the doubled one of the caption.
    EXPECT_EQ(clicked, u"/dane/Kowalski & syn.ZEFO2007NG"_s);
    EXPECT_FALSE(menu.isVisible());
}
