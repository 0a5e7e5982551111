// A set read into the window shows its progress, and "Przerwij" at any step leaves the
// window as it was: its set, its title, its file and changed state, and its undo history.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "../ScopedHook.h"
#include "WindowTestFixture.h"
#include "docwindow/ULoadProgress.h"
#include "docwindow/USaveSet.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"

using namespace Qt::StringLiterals;

namespace {

// Finds the progress window by its object name among the top-level widgets. A hidden one counts as
// gone, since Qt may keep a closed window alive for a while; null means none is on the screen.
QWidget* progressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"Form_LoadProgress"_s && w->isVisible())
            return w;
    return nullptr;
}

// Twelve documents of the main form, each with its own values.
QStringList twelveDocuments()
{
    QStringList lines;
    // Ten lines a document, with its own ID and values: the third has ID N3, 300,00 in field 10
    // and "Nowak 3" in field 11.
    for (int i = 1; i <= 12; ++i)
        lines << u"[BEGINDATA]"_s << u"[Files]"_s << u"ProjectSymbol=MAIN_1"_s << u"ProjectFileName=MAIN_1.AFDef"_s
              << u"[PARAM]"_s << u"ID=N%1"_s.arg(i) << u"[FormulData]"_s << u"10=%1,00"_s.arg(i * 100)
              << u"11=\"Nowak %1\""_s.arg(i) << u"[ENDDATA]"_s;
    return lines;
}

// What a stop must leave as it was.
struct TWindowState {
    // The whole set as it would be saved, so a change in a single field shows.
    QString Set;
    QString Title;
    QString FileName;
    bool Changed = false;
    // Kept beside the steps because an undone step stays in the list: the same entries at another
    // index are a different state.
    int UndoIndex = 0;
    QStringList Steps;
};

struct LoadProgressTest : WindowTest {
    TFormulWindowController& set() { return frame().Controller(); }
    TWindowState state()
    {
        TWindowState s;
        TStringList lines;
        set().SaveAllToLines(lines);
        s.Set = lines.Text();
        s.Title = form->windowTitle();
        s.FileName = set().DataFileName();
        s.Changed = set().IsSetChanged();
        s.UndoIndex = set().UndoIndex();
        // Goes to UndoCount() and not to UndoIndex(), which takes in the steps that can still be
        // redone.
        for (int i = 0; i < set().UndoCount(); ++i)
            s.Steps << set().UndoEntry(i);
        return s;
    }
    // The set the window holds before the load: two documents typed into, their file, two
    // steps of history and one undone.
    void openSetWithHistory()
    {
        ASSERT_NO_FATAL_FAILURE(showActive());
        TFormulData* main = load(u"MAIN_1"_s, false);
        TFormulData* second = load(u"MAIN_1"_s);
        ASSERT_TRUE(main && second);
        set().SetDataFileName(root.filePath(u"Kowalscy.ZEFO2007NG"_s));
        set().SetSetChanged(false);
        set().ClearUndo();
        // UndoTimerFired() is called by hand after each entry, which makes each one a step of its
        // own without waiting for the timer.
        main->SetFieldValue(u"10"_s, QString(), u"150,00"_s);
        set().UndoTimerFired();
        second->SetFieldValue(u"11"_s, QString(), u"Kowalska"_s);
        set().UndoTimerFired();
        set().Undo();
        // Two typed steps give three entries, and Undo() removes none of them.
        ASSERT_EQ(set().UndoCount(), 3);
        // A redo has to be available here, or the test could not tell whether a stopped load loses
        // it.
        ASSERT_TRUE(set().CanRedo());
    }
    // The twelve documents in a data file of their own, written by another window.
    QString twelveInAFile()
    {
        const QString file = root.filePath(u"Nowakowie.ZEFO2007NG"_s);
        // A separate window, so that writing the file touches neither the set nor the history
        // under test.
        TForm_FormWindow other;
        TStringList lines;
        lines.AddStrings(twelveDocuments());
        EXPECT_TRUE(other.Frame().Controller().LoadDataFile(QString(), false, &lines, false, false, false));
        // The name is set before SaveAll(), whose arguments carry none.
        other.Frame().SetDataFileName(file);
        EXPECT_TRUE(SaveAll(other.Frame(), nullptr, false, false, false, false));
        return file;
    }
};

}   // namespace

// Each way a set comes into the window, stopped at a step of its reading or of its
// calculation, leaves the window as it was; the progress window names the step and goes.
TEST_F(LoadProgressTest, PrzerwijAtAnyStepLeavesTheWindowAsItWas)
{
    // A fatal failure inside a helper only leaves the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(openSetWithHistory());
    const QString file = twelveInAFile();
    struct TCase {
        const char* Name;
        // Takes the fixture as an argument, so the loads can be written once as lambdas and used
        // by several cases.
        std::function<bool(LoadProgressTest&)> Load;
        bool Calculating;
        // The number of the document, from 1 to 12, within the phase that Calculating selects.
        int StopAt;
    };
    const auto open = [&file](LoadProgressTest& T) { return T.frame().OpenDataFile(file, true); };
    const auto text = [](LoadProgressTest& T) {
        TStringList lines;
        lines.AddStrings(twelveDocuments());
        return T.set().LoadDataFile(QString(), false, &lines, false, true, true);
    };
    // Differs from the load above only in its second argument, which adds the documents to the set
    // and does not replace it.
    const auto added = [](LoadProgressTest& T) {
        TStringList lines;
        lines.AddStrings(twelveDocuments());
        return T.set().LoadDataFile(QString(), true, &lines, false, true, true);
    };
    const TCase cases[] = {
        {"Otwórz, at the first document", open, false, 1},
        {"Otwórz, halfway", open, false, 6},
        {"Otwórz, at the last document", open, false, 12},
        {"a text in place of the set, while read", text, false, 4},
        {"a text in place of the set, while calculated", text, true, 5},
        {"a text added to the set", added, false, 3},
        {"a text added to the set, while calculated", added, true, 12},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Taken anew for each case, since the cases run one after another in the same window.
        const TWindowState before = state();
        QStringList shown;
        int steps = 0;
        bool stopped = false;
        // Declared after the variables its callback captures by reference, so it goes before they
        // do.
        const ScopedHook progress(LoadProgressHook(),
                                  TLoadProgressHook{[&](bool Calculating, qint64 Done, qint64 Total) {
                                                        EXPECT_FALSE(stopped) << "a step after the stop";
                                                        ++steps;
                                                        QWidget* w = progressWindow();
                                                        // The callback returns a value, so an ASSERT cannot
                                                        // be used; the null is recorded and the callback
                                                        // left.
                                                        EXPECT_NE(w, nullptr);
                                                        if (!w)
                                                            return false;
                                                        // Read before the click, so the last text kept is
                                                        // that of the step where the stop came.
                                                        shown << w->findChild<QLabel*>(u"l_Step"_s)->text();
                                                        // Both have to match: with Calculating set and
                                                        // StopAt 5, the fifth document read passes by and
                                                        // the fifth one calculated is stopped.
                                                        if (Calculating == c.Calculating && Done == c.StopAt) {
                                                            stopped = true;
                                                            QTest::mouseClick(w->findChild<QPushButton*>(u"b_Break"_s),
                                                                              Qt::LeftButton);
                                                        }
                                                        // Only the incoming documents count: adding twelve
                                                        // to the two already there still gives 12, not 14.
                                                        EXPECT_EQ(Total, 12);
                                                        // Returned after the click too, so it is the button
                                                        // that stops the load and not the callback's answer.
                                                        return true;
                                                    },
                                                    true});
        EXPECT_FALSE(c.Load(*this));
        // Ties the false result to the click; a load that failed for another reason would leave
        // this unset.
        EXPECT_TRUE(stopped);
        // Fatal, because back() on an empty list is undefined.
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.back(), (c.Calculating ? u"Obliczanie: dokument %1 z 12"_s : u"Wczytywanie: dokument %1 z 12"_s)
                                    .arg(c.StopAt));
        EXPECT_EQ(progressWindow(), nullptr);
        const TWindowState after = state();
        // Compared as std::string so that GoogleTest prints a difference as readable text.
        EXPECT_EQ(after.Set.toStdString(), before.Set.toStdString());
        EXPECT_EQ(after.Title, before.Title);
        EXPECT_EQ(after.FileName, before.FileName);
        EXPECT_EQ(after.Changed, before.Changed);
        EXPECT_EQ(after.UndoIndex, before.UndoIndex);
        EXPECT_EQ(after.Steps, before.Steps);
        // Neither the load nor its stop put a question to the user.
        EXPECT_TRUE(answers->asked().empty());
    }
    // The history stands where it stood: the step undone comes back.
    set().Redo();
    // Documents are numbered from 0, so this is the second one, whose field 11
    // openSetWithHistory() typed and then undid.
    EXPECT_EQ(set().FindByID(set().GetDocument(1)->ID())->GetFieldValue(u"11"_s, QString()).toString(),
              u"Kowalska"_s);
}

// Read to its end, the load steps through every document read, then every one calculated.
TEST_F(LoadProgressTest, AWholeLoadShowsEveryDocumentReadAndCalculated)
{
    ASSERT_NO_FATAL_FAILURE(showActive());
    QStringList shown;
    const ScopedHook progress(LoadProgressHook(), TLoadProgressHook{[&](bool, qint64, qint64) {
                                                                          // A step without the window adds no text, which the
                                                                          // count and the comparison below would then show.
                                                                          if (QWidget* w = progressWindow())
                                                                              shown << w->findChild<QLabel*>(u"l_Step"_s)->text();
                                                                          return true;
                                                                      },
                                                                      true});
    TStringList lines;
    lines.AddStrings(twelveDocuments());
    ASSERT_TRUE(set().LoadDataFile(QString(), false, &lines, false, true, true));
    EXPECT_EQ(set().DocumentCount(), 12);
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << u"Wczytywanie: dokument %1 z 12"_s.arg(i);
    // A lower bound, twelve read and twelve calculated. The number of texts in the calculation is
    // left open, while the first twelve and the last one are fixed below.
    ASSERT_GE(shown.size(), 24);
    EXPECT_EQ(shown.mid(0, 12), expected);
    EXPECT_EQ(shown.back(), u"Obliczanie: dokument 12 z 12"_s);
    EXPECT_EQ(progressWindow(), nullptr);
}
