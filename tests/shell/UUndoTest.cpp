/*
 * Exercises the undo list of TFormulWindowController with no window on screen. A step is made by
 * changing a field and firing the undo timer by hand, or by a pair of AddUndo calls, kinds 1 and
 * 2, around a command that adds documents. The tests then move through the list with Undo and Redo
 * and compare the data with what is expected at that point, also after old entries have been
 * dropped.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "platform/Questions.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

namespace shelltest {
void RegisterTestModule();
QString MakeDefinition(const QString& Folder, const QString& Symbol, const QString& Title);
QStringList Block(const QString& Id, const QString& Value, const QStringList& Extra = {});
bool LoadText(TFormulWindowController& W, const QStringList& Text, bool Add = false);
void EnterSettingsSandbox(const QString& Root);
void LeaveSettingsSandbox();
}
using namespace shelltest;

namespace {

struct UndoTest : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir defs;
    Questions::ScopedAnswerer scope{std::make_shared<Questions::ScriptedAnswerer>()};
    TFormulWindowController w;

    void SetUp() override
    {
        EnterSettingsSandbox(root.filePath(u"reg"_s));
        RegisterTestModule();
        MakeDefinition(defs.path(), u"TST_1"_s, u"Wzór"_s);
        SetDefinitionsDir(defs.path());
        ASSERT_TRUE(LoadText(w, Block(u"A-1"_s, u"0"_s)));
        // Starts the list from the loaded data, which stay as its one entry; the counts in the
        // tests include it.
        w.ClearUndo();
    }
    void TearDown() override
    {
        SetDefinitionsDir(QString());
        LeaveSettingsSandbox();
    }

    // Looked up afresh at each call, because undo and redo can take documents out of the set and
    // bring them back.
    TFormulData* doc() { return w.FindByID(u"A-1"_s); }
    QString value() { return doc()->GetFieldValue(u"1"_s, QString()).toString(); }
    // Firing the timer directly ends the step at once, so one call makes one entry, or none when
    // the data are the same as before.
    void type(const QString& Value)
    {
        doc()->SetFieldValue(u"1"_s, QString(), Value);
        w.UndoTimerFired();
    }
};

TEST_F(UndoTest, ThreeChangesUndoBackToTheLoadedState)
{
    type(u"a"_s);
    type(u"b"_s);
    type(u"c"_s);
    EXPECT_EQ(w.UndoCount(), 4);
    for (const QString& expected : {u"b"_s, u"a"_s, u"0"_s}) {
        ASSERT_TRUE(w.CanUndo());
        w.Undo();
        EXPECT_EQ(value(), expected);
    }
    EXPECT_FALSE(w.CanUndo());
    w.Redo();
    EXPECT_EQ(value(), u"a"_s);
}

TEST_F(UndoTest, UnchangedDataAddNoEntryAndNewChangeCutsRedo)
{
    type(u"a"_s);
    type(u"a"_s);
    EXPECT_EQ(w.UndoCount(), 2);
    type(u"b"_s);
    w.Undo();
    type(u"c"_s);
    // The list was 0, a, b; after the undo the new value replaces b, which leaves 0, a, c and
    // nothing to redo.
    EXPECT_EQ(w.UndoCount(), 3);
    EXPECT_FALSE(w.CanRedo());
}

TEST_F(UndoTest, TrimmingKeepsTheHistoryAfterUndoingFarBack)
{
    for (int i = 1; i <= 30; ++i)
        type(QString::number(i));
    EXPECT_EQ(w.UndoCount(), TFormulWindowController::MaxUndoEntries);
    // Back to the oldest kept entry, then a new change: the history must stay.
    while (w.CanUndo())
        w.Undo();
    EXPECT_EQ(w.UndoIndex(), 0);
    type(u"nowy"_s);
    EXPECT_EQ(w.UndoCount(), 2);
    EXPECT_EQ(w.UndoIndex(), 1);
    w.Undo();
    // The loaded 0 and the typed 1 to 30 make 31 states, of which the last 26 are kept, so the
    // oldest is 5.
    EXPECT_EQ(value(), u"5"_s);
}

TEST_F(UndoTest, TrimmingDropsAnAfterEntryLeftAtTheFront)
{
    w.AddUndo(u"Dołącz"_s, u'1');
    w.AddUndo(u"Dołącz"_s, u'2');
    for (int i = 0; i < 23; ++i)
        type(QString::number(i));
    ASSERT_EQ(w.UndoCount(), 26);
    type(u"ostatni"_s);   // drops the first entry, then the kind-1 one becomes oldest
    EXPECT_EQ(w.UndoCount(), 26);
    type(u"jeszcze"_s);   // drops the kind-1 entry; the kind-2 entry at the front goes too
    EXPECT_EQ(w.UndoCount(), 25);
    EXPECT_FALSE(w.UndoEntry(0).startsWith(QChar(TFormulWindowController::UndoAfter)));
    EXPECT_EQ(w.UndoIndex(), w.UndoCount() - 1);
}

// A set of many documents in which each step changes one, with a document added on the way.
// A step holds what it changed, so a bound of a few whole sets keeps every step the count
// allows; a tighter bound drops the oldest, and each step kept, undone and redone, brings
// back the set as it was then.
TEST_F(UndoTest, TheStepsOfALargeSetHoldWhatChangedAndEveryStepKeptRestoresItsSet)
{
    const auto id = [](int I) { return u"D-%1"_s.arg(I); };
    using TState = std::map<QString, QString>;
    const auto state = [&] {
        TState s;
        for (int i = 0; i < w.DocumentCount(); ++i)
            s[w.GetDocument(i)->ID()] = w.GetDocument(i)->GetFieldValue(u"1"_s, QString()).toString();
        return s;
    };
    // A bound under two whole sets: the set before and after the documents added take more.
    for (const double wholeSets : {8.0, 1.5}) {
        SCOPED_TRACE(wholeSets);
        QStringList text;
        for (int i = 0; i < 40; ++i)
            text << Block(id(i), u"p%1-"_s.arg(i) + QString(300, u'x'));
        ASSERT_TRUE(LoadText(w, text));
        // Lifts the bound of the previous pass before the set is measured. After ClearUndo the
        // list holds one whole set, so UndoBytes gives its size and the new limit follows from
        // that.
        w.SetUndoBytesLimit(TFormulWindowController::DefaultUndoBytesLimit);
        w.ClearUndo();
        const auto limit = qsizetype(wholeSets * double(w.UndoBytes()));
        w.SetUndoBytesLimit(limit);
        // Index 0 is the loaded set and index n the set after n steps, so 30 steps give 31 states;
        // the pair around the added document counts as one.
        std::vector<TState> states{state()};
        for (int step = 0; step < 30; ++step) {
            if (step == 12) {
                w.AddUndo(u"Dołącz"_s, u'1');
                ASSERT_TRUE(LoadText(w, Block(u"B-1"_s, u"nowy"_s), true));
                w.AddUndo(u"Dołącz"_s, u'2');
            } else {
                w.FindByID(id(step))->SetFieldValue(u"1"_s, QString(), u"zmiana%1"_s.arg(step));
                w.UndoTimerFired();
            }
            states.push_back(state());
        }
        EXPECT_LE(w.UndoBytes(), limit);
        if (wholeSets > 2)
            EXPECT_EQ(w.UndoCount(), TFormulWindowController::MaxUndoEntries);
        else
            EXPECT_LT(w.UndoCount(), TFormulWindowController::MaxUndoEntries);
        int undone = 0;
        while (w.CanUndo()) {
            w.Undo();
            ++undone;
            ASSERT_LT(undone, int(states.size()));
            EXPECT_EQ(state(), states[states.size() - 1 - undone]) << undone;
        }
        EXPECT_GT(undone, 5);
        // undone is lowered after the check, so with n steps undone the first redo must give
        // states[31 - n], one later than states[30 - n] where the undoing ended.
        for (; w.CanRedo(); --undone) {
            w.Redo();
            EXPECT_EQ(state(), states[states.size() - undone]) << undone;
        }
        EXPECT_EQ(undone, 0);
    }
}

TEST_F(UndoTest, RefusedStepLeavesTheIndex)
{
    type(u"a"_s);
    type(u"b"_s);
    // Leaves the list at the middle of its three entries, so that there is a step to refuse in
    // both directions.
    w.Undo();
    bool canClose = false;
    w.OnEditorsCanClose = [&] { return canClose; };
    const int index = w.UndoIndex();
    w.Undo();
    EXPECT_EQ(w.UndoIndex(), index);
    w.Redo();
    EXPECT_EQ(w.UndoIndex(), index);
    EXPECT_EQ(value(), u"a"_s);
    canClose = true;
    w.Redo();
    EXPECT_EQ(value(), u"b"_s);
}

TEST_F(UndoTest, UndoingAddedDocumentsIsOneStepAndKeepsFileAndChangedState)
{
    w.SetDataFileName(u"/dane/zestaw.ZEFO2007NG"_s);
    w.AddUndo(u"Dołącz"_s, u'1');
    ASSERT_TRUE(LoadText(w, Block(u"B-1"_s, u"nowy"_s), true));
    w.AddUndo(u"Dołącz"_s, u'2');
    ASSERT_EQ(w.DocumentCount(), 2);
    EXPECT_EQ(w.UndoLabel(), u"Dołącz"_s);

    // One undo passes both entries of the pair and reaches index 0. The file name stays, as undo
    // brings back data and not the file they belong to, and the set counts as changed.
    w.Undo();
    EXPECT_EQ(w.DocumentCount(), 1);
    EXPECT_EQ(w.UndoIndex(), 0);
    EXPECT_EQ(w.DataFileName(), u"/dane/zestaw.ZEFO2007NG"_s);
    EXPECT_TRUE(w.IsSetChanged());

    w.Redo();
    EXPECT_EQ(w.DocumentCount(), 2);
    ASSERT_NE(w.FindByID(u"B-1"_s), nullptr);
    EXPECT_EQ(w.FindByID(u"B-1"_s)->GetFieldValue(u"1"_s, QString()).toString(), u"nowy"_s);
    EXPECT_EQ(w.DataFileName(), u"/dane/zestaw.ZEFO2007NG"_s);
    EXPECT_FALSE(w.CanRedo());
}

// A kind 1 entry with no kind 2 after it holds the state before a command that did not finish, so
// there is nothing for Redo to bring back and the index must stay.
TEST_F(UndoTest, RedoDoesNotMoveOntoATrailingBeforeEntry)
{
    w.AddUndo(u"Dołącz"_s, u'1');   // the command failed afterwards
    w.Undo();
    EXPECT_EQ(w.UndoIndex(), 0);
    w.Redo();
    EXPECT_EQ(w.UndoIndex(), 0);
}

}   // namespace
