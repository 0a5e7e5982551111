/*
 * Checks that a window's place, size and state are saved and brought back, through the program's
 * settings or an ini file. The fixture moves the settings to a temporary folder and makes
 * ApliParams afresh, so nothing is left over from another test. PlacedWindow sets up a placement
 * and ends with Loaded; tests then save and restore by hand, or let showing and closing do it. A
 * test mostly uses two windows on one section, the first to save and the second to restore. The
 * fitting tests cover places that do not lie inside the screen.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "foundation/UApliParams.h"
#include "foundation/UMemIniFile.h"
#include "foundation/controls/UPlacement.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {
class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        // Freed after the root is changed, so that the next ApliParams() is made on the temporary
        // folder.
        FreeApliParams();
        ApliParams()->SetProductName(u"Zefo test"_s);
    }
    void TearDown() override
    {
        // Freed while the temporary root still stands; the usual root comes back after that.
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }

    QTemporaryDir root;
};

// A window placed at a known geometry, with a placement on the program's settings key.
struct PlacedWindow {
    QDialog form;
    TFormPlacement* placement;
    explicit PlacedWindow(const QString& section, TPlacementOptions options = fpState | fpPosition)
    {
        placement = new TFormPlacement(&form);
        placement->SetUseRegistry(true);
        placement->SetIniFileName(ApliParams()->GetKeyPath());
        placement->SetIniSection(section);
        placement->SetOptions(options);
        // Called last, once the kind of storage, file name, section and options are set.
        placement->Loaded();
    }
};
}

TEST_F(PlacementTest, RegistryPlacementOnTheSettingsKeyLandsInItsSubkey)
{
    {
        // The trailing backslash is not part of the name: the values are found under plain
        // "MainForm" below.
        PlacedWindow w(u"MainForm\\"_s);
        w.form.setGeometry(40, 50, 321, 234);
        w.placement->SaveFormPlacement();
    }
    EXPECT_EQ(ApliParams()->ReadSectionValue(u"MainForm"_s, u"Width"_s).toString(), u"321"_s);
    ASSERT_TRUE(ApliParams()->Save(false));
    // A store of its own, so these reads go past ApliParams and show what Save has written.
    const SettingsStore store(SettingsStore::Scope::User);
    EXPECT_EQ(store.readValue(ApliParams()->GetKeyPath() + u"\\MainForm"_s, u"Height"_s), u"234"_s);
    EXPECT_EQ(store.readValue(ApliParams()->GetKeyPath() + u"\\MainForm"_s, u"Left"_s), u"40"_s);

    PlacedWindow again(u"MainForm\\"_s);
    // A different place and size, so that the check can't pass without a restore.
    again.form.setGeometry(0, 0, 200, 150);
    again.placement->RestoreFormPlacement();
    EXPECT_EQ(again.form.size(), QSize(321, 234));
    EXPECT_EQ(again.form.pos(), QPoint(40, 50));
}

TEST_F(PlacementTest, PositionOnlyLeavesTheStateAndLocationOnlyLeavesTheSize)
{
    ApliParams()->WriteSectionValue(u"P"_s, u"Left"_s, u"11"_s);
    ApliParams()->WriteSectionValue(u"P"_s, u"Top"_s, u"12"_s);
    ApliParams()->WriteSectionValue(u"P"_s, u"Width"_s, u"300"_s);
    ApliParams()->WriteSectionValue(u"P"_s, u"Height"_s, u"200"_s);
    ApliParams()->WriteSectionValue(u"P"_s, u"State"_s, u"2"_s);

    // With fpPosition alone the place and size are taken and the stored State is left aside.
    PlacedWindow w(u"P"_s, fpPosition);
    w.form.setGeometry(0, 0, 120, 90);
    w.placement->RestoreFormPlacement();
    EXPECT_EQ(w.form.geometry(), QRect(11, 12, 300, 200));
    EXPECT_FALSE(w.form.windowState() & Qt::WindowMaximized);

    PlacedWindow loc(u"P"_s);
    // Replaces the options PlacedWindow set. The place 11, 12 is taken from the section, while the
    // size stays 120 by 90 although 300 by 200 is stored.
    loc.placement->SetPlacementOptions(jfpLocation);
    loc.form.setGeometry(0, 0, 120, 90);
    loc.placement->RestoreFormPlacement();
    EXPECT_EQ(loc.form.geometry(), QRect(11, 12, 120, 90));
}

TEST_F(PlacementTest, OptionsAndRootsTranslateBothWays)
{
    EXPECT_EQ(TranslateOptions(fpPosition), jfpSize | jfpLocation);
    EXPECT_EQ(TranslateOptions(fpState | fpActiveControl), jfpState | jfpActiveControl);
    // The way back is coarser: size or location alone gives fpPosition, which stands for both. A
    // set that went there and back can therefore have grown.
    EXPECT_EQ(TranslateJvOptions(jfpSize), fpPosition);
    EXPECT_EQ(TranslateJvOptions(jfpLocation | jfpState), fpPosition | fpState);
    // A root with no counterpart falls back to the current user.
    EXPECT_EQ(TranslateRegKey(TJvRegKey::hkPerformanceData), TPlacementRegRoot::prCurrentUser);
    for (auto r : {TPlacementRegRoot::prCurrentUser, TPlacementRegRoot::prLocalMachine,
                   TPlacementRegRoot::prCurrentConfig, TPlacementRegRoot::prClassesRoot,
                   TPlacementRegRoot::prUsers, TPlacementRegRoot::prDynData})
        EXPECT_EQ(TranslateRegKey(TranslateRegRoot(r)), r);
}

TEST_F(PlacementTest, StorageKindFollowsTheOlderPropertiesAndAGivenStorageReplacesIt)
{
    QDialog form;
    TFormPlacement p(&form);
    EXPECT_FALSE(p.UseRegistry());
    p.SetUseRegistry(true);
    p.SetRegistryRoot(TPlacementRegRoot::prLocalMachine);
    p.Loaded();
    EXPECT_TRUE(p.UseRegistry());
    EXPECT_EQ(p.RegistryRoot(), TPlacementRegRoot::prLocalMachine);
    // The storage that the placement uses by itself is not reported as one given from outside.
    EXPECT_EQ(p.AppStorage(), nullptr);

    TIniPlacementStorage other;
    p.SetAppStorage(&other);
    EXPECT_EQ(p.AppStorage(), &other);
    // From here on the given storage is the one in use, ahead of what the older properties chose.
    EXPECT_EQ(p.Storage(), &other);
    p.SetUseRegistry(false);
    EXPECT_FALSE(p.UseRegistry());
}

TEST_F(PlacementTest, IniPlacementWritesTheSectionOfTheFile)
{
    const QString file = root.filePath(u"place.ini"_s);
    {
        QDialog form;
        TFormPlacement p(&form);
        p.SetIniFileName(file);
        p.SetIniSection(u"NotesForm"_s);
        p.Loaded();
        form.setGeometry(5, 6, 250, 160);
        p.SaveFormPlacement();
    }
    // Opened after the form and its placement are gone, so the values come from the file itself.
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString(u"NotesForm"_s, u"Width"_s, {}), u"250"_s);
    EXPECT_EQ(ini.ReadString(u"NotesForm"_s, u"Top"_s, {}), u"6"_s);
}

TEST_F(PlacementTest, FormStorageKeepsChosenProperties)
{
    {
        QDialog form;
        auto* edit = new QLineEdit(&form);
        edit->setObjectName(u"e_Name"_s);
        edit->setText(u"Zażółć"_s);
        TFormStorage s(&form);
        s.SetUseRegistry(true);
        // These properties are set without a call of Loaded, and saving and restoring work all the
        // same.
        s.SetIniFileName(ApliParams()->GetKeyPath());
        s.SetIniSection(u"ParamsForm\\"_s);
        // Each entry is an object name, a dot and a property of that object. A text and a boolean
        // are used, so both kinds have to survive being stored.
        s.StoredProps() << u"e_Name.text"_s << u"e_Name.readOnly"_s;
        edit->setReadOnly(true);
        s.SaveFormPlacement();
    }
    QDialog form;
    auto* edit = new QLineEdit(&form);
    // The same name as on the first form, since the entries find their control by it.
    edit->setObjectName(u"e_Name"_s);
    TFormStorage s(&form);
    s.SetUseRegistry(true);
    s.SetIniFileName(ApliParams()->GetKeyPath());
    s.SetIniSection(u"ParamsForm\\"_s);
    s.StoredProps() << u"e_Name.text"_s << u"e_Name.readOnly"_s;
    s.RestoreFormPlacement();
    EXPECT_EQ(edit->text(), u"Zażółć"_s);
    EXPECT_TRUE(edit->isReadOnly());
}

TEST_F(PlacementTest, ShowRestoresAndClosingSaves)
{
    {
        PlacedWindow w(u"AdderGrid"_s);
        w.form.setGeometry(30, 40, 444, 222);
        w.form.show();
        // Resized while shown: closing has to keep this size and not the 444 by 222 the window
        // opened with.
        w.form.resize(500, 260);
        w.form.close();
    }
    EXPECT_EQ(ApliParams()->ReadSectionValue(u"AdderGrid"_s, u"Width"_s).toString(), u"500"_s);
    PlacedWindow w(u"AdderGrid"_s);
    // No restore is called here; showing the window does it.
    w.form.show();
    EXPECT_EQ(w.form.size(), QSize(500, 260));
    w.form.hide();
}

// Two runs that only open and close the window must leave it where it was.
TEST_F(PlacementTest, PositionSurvivesRepeatedRunsWithoutDrifting)
{
    {
        PlacedWindow w(u"NotesForm"_s);
        w.form.show();
        w.form.setGeometry(130, 140, 400, 200);
        w.form.close();
    }
    // A place saved with the window's frame and put back without it would shift by the frame at
    // each run, so the second pass would show a drift the first could hide.
    for (int run = 0; run < 2; ++run) {
        PlacedWindow w(u"NotesForm"_s);
        w.form.show();
        EXPECT_EQ(w.form.geometry(), QRect(130, 140, 400, 200)) << run;
        w.form.close();
    }
}

TEST(FontComboBox, TextSelectsTheFontOfThatNameOrNothing)
{
    TFontComboBox box;
    ASSERT_GT(box.count(), 0);
    // The last name, so that the index found differs from the first row whenever there is more
    // than one font.
    const QString name = box.itemText(box.count() - 1);
    box.SetText(name);
    EXPECT_EQ(box.currentIndex(), box.count() - 1);
    EXPECT_EQ(box.Text(), name);
    box.SetText(u"Brak takiej czcionki 123"_s);
    // An unknown name clears the selection and does not leave the former font chosen.
    EXPECT_EQ(box.currentIndex(), -1);
}

// A place kept from a larger screen, or off this one, is moved inside the screen, then shrunk
// to it, the window frame's room kept.
TEST(FitInsideScreen, MovesThenShrinksInsideTheScreen)
{
    // Past the bottom right, x becomes 1024 - 300 = 724 and y 768 - 200 = 568. In the print
    // window's row the frame takes 22 above and 1 on each other side: the height shrinks to 768 -
    // 23 = 745, and x moves back to 1024 - 1 - 791 = 232. The last row loses 8 of width and 24 of
    // height to its frame.
    const QRect a(0, 0, 1024, 768);
    const struct {
        const char* Name;
        QRect Wanted;
        QMargins Frame;
        QRect Fitted;
    } cases[] = {
        {"inside", QRect(30, 40, 300, 200), {}, QRect(30, 40, 300, 200)},
        {"larger", QRect(10, 10, 1600, 1000), {}, a},
        {"past the bottom right", QRect(1500, 900, 300, 200), {}, QRect(724, 568, 300, 200)},
        {"before the top left", QRect(-1000, -50, 300, 200), {}, QRect(0, 0, 300, 200)},
        {"the print window of a larger screen", QRect(406, 136, 791, 768), QMargins(1, 22, 1, 1),
         QRect(232, 22, 791, 745)},
        {"framed and larger", QRect(0, 0, 1600, 1000), QMargins(4, 20, 4, 4), QRect(4, 20, 1016, 744)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitInsideScreen(c.Wanted, a, c.Frame), c.Fitted) << c.Name;
}

// The window opens inside the screen whatever place was kept.
TEST_F(PlacementTest, RestoredWindowIsFittedInsideTheScreen)
{
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    {
        PlacedWindow w(u"PrintForm"_s);
        // Both beyond the screen's corner and larger than the screen, so the window has to be
        // moved and shrunk.
        w.form.setGeometry(a.right() + 500, a.bottom() + 400, a.width() + 300, a.height() + 200);
        w.placement->SaveFormPlacement();
    }
    PlacedWindow w(u"PrintForm"_s);
    w.form.show();
    EXPECT_EQ(w.form.size(), a.size());
    // Where the frame goes is the window system's: the window is moved onto the screen.
    EXPECT_TRUE(a.contains(w.form.geometry().topLeft()));
    w.form.hide();
}

// Once the window manager's frame is known, a window placed without it (the first of a
// session) is fitted again so that its frame too lies inside the screen; a maximised
// window is left to the window manager.
TEST_F(PlacementTest, AShownWindowIsFittedAgainWithItsFrame)
{
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    // Margins handed over directly, so the later checks don't depend on the frame of the window
    // manager in use.
    const QMargins frame(1, 20, 1, 1);
    {
        PlacedWindow w(u"MainForm"_s);
        w.form.setGeometry(a.left() + 10, a.top() + 10, a.width() + 600, a.height() + 400);
        w.placement->SaveFormPlacement();
    }
    PlacedWindow w(u"MainForm"_s);
    w.form.show();
    // The frame becomes known once the window is up: then it too is inside the screen.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !w.form.windowHandle()->frameMargins().isNull() && a.contains(w.form.frameGeometry());
    })) << w.form.frameGeometry().x() << "," << w.form.frameGeometry().y() << " "
        << w.form.frameGeometry().width() << "x" << w.form.frameGeometry().height();
    // The window asked for more than the screen has, so with its frame it fills the available area
    // exactly.
    EXPECT_EQ(w.form.frameGeometry().size(), a.size());

    // One that fits stays where it is.
    const QRect inside(a.left() + 30, a.top() + 40, a.width() / 2, a.height() / 2);
    w.form.setGeometry(inside);
    // The top edge is 40 below the screen's and the frame needs 20, so nothing has to move.
    FitFormOnScreen(w.form, frame);
    EXPECT_EQ(w.form.geometry(), inside);

    w.form.showMaximized();
    const QRect maximised = w.form.geometry();
    // Margins this wide would shrink a normal window of that size, so unchanged geometry shows
    // that a maximised one is passed over.
    FitFormOnScreen(w.form, QMargins(40, 40, 40, 40));
    EXPECT_EQ(w.form.geometry(), maximised);
    w.form.hide();
}

// A window left maximised comes back maximised, also where only its place is kept, and
// goes back to its own size when restored.
TEST_F(PlacementTest, AWindowLeftMaximisedComesBackMaximised)
{
    // The first pass keeps the place without fpState, and the window must still come back
    // maximised.
    for (const TPlacementOptions options : {TPlacementOptions(fpPosition), fpState | fpPosition}) {
        {
            PlacedWindow w(u"MainForm\\"_s, options);
            w.form.show();
            // Set before maximising: this is the size the window must return to, not the screen's.
            w.form.setGeometry(60, 70, 320, 240);
            w.form.showMaximized();
            // The window system may answer later, and closing before that would save the wrong
            // state.
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.form.isMaximized(); }));
            w.form.close();
        }
        PlacedWindow w(u"MainForm\\"_s, options);
        w.form.show();
        EXPECT_TRUE(w.form.windowState() & Qt::WindowMaximized) << options;
        w.form.showNormal();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.form.geometry() == QRect(60, 70, 320, 240); })) << options;
        // Closed as a normal window, so the second pass does not begin with a maximised one.
        w.form.close();
    }
}
