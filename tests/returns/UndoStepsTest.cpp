// Every way a person changes a set in the window is seen by the undo history: the documents
// whose text the change altered show a new revision (an undo step writes again only those),
// the step taken holds the set as it now is, and "Cofnij dane" gives the set back byte for byte.
#include "BatchRun.h"
#include "ReturnsSandbox.h"
#include "UndoStepCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

#include "../ModalStep.h"
#include "../ScopedHook.h"
#include "docwindow/ULoadProgress.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"
#include "formengine/UDataText.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/AdderGrid_Form.h"
#include "formview/Notes_Form.h"
#include "formview/UFormulErrPanel.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "foundation/controls/PasteData_Form.h"

using batchrun::dataBlock;

using namespace Qt::StringLiterals;

namespace {

// Kowalski's PIT-37 with its PIT/O, Nowak's PIT-37, and a PIT/D standing alone.
QStringList family()
{
    return dataBlock(u"PIT37_12"_s, u"kowalski"_s, {},
                     {u"1=1234563218"_s, u"6=01"_s, u"8=01"_s, u"9=\"KOWALSKI\""_s, u"10=\"JAN\""_s,
                      u"11=02-02-1961"_s, u"12=61020210109"_s, u"35=52340.00"_s, u"436=1302.00"_s, u"39=4150"_s})
        + dataBlock(u"PITO_15"_s, u"kowalski_o"_s, {u"MDID1=kowalski"_s, u"ALIAS=PITO_Z1"_s}, {u"42=\"FUNDACJA\""_s})
        + dataBlock(u"PIT37_12"_s, u"nowak"_s, {}, {u"6=01"_s, u"8=01"_s, u"9=\"NOWAK\""_s, u"10=\"ADAM\""_s, u"35=20000.00"_s})
        + dataBlock(u"PITD_19"_s, u"kowalski_d"_s, {}, {u"230=1000.00"_s});
}

struct UndoSteps : TDocumentWindowSandbox {
    // Every load shows its progress window, whose closing leaves no window active on the
    // platform without a display, as a load that runs long does.
    const ScopedHook<TLoadProgressHook> progress{LoadProgressHook(), TLoadProgressHook{{}, true}};
    TFormulWindowController& set() { return frame().Controller(); }
    TFormulData* doc(const QString& ID) { return set().FindByID(ID); }
    void show(const QString& ID) { ASSERT_TRUE(frame().ShowDocument(doc(ID))); }
    QWidget* focus() { return QApplication::focusWidget(); }
    // The position opened through the field box of the document on show, Text typed, Enter.
    void type(const QString& Number, const QString& Text)
    {
        goTo(Number);
        ASSERT_EQ(edited(), Number);
        QTest::keyClicks(focus(), Text);
        QTest::keyClick(focus(), Qt::Key_Return);
    }
    // The value an editor stores, as a click on a box of a group does.
    void store(const QString& Number, const QString& Text)
    {
        goTo(Number);
        TFormulEditManager* m = manager();
        ASSERT_TRUE(m && m->Editor());
        TFormulField* f = m->GetEditedField();
        ASSERT_NE(f, nullptr);
        m->Editor()->SetModified(true);
        m->Editor()->StoreValue(f->GroupField() ? f->GroupField() : f, Text, m->Editor()->Control());
    }
    // The command chosen once the window offers it (its commands are brought up to date after
    // each change).
    void command(const QString& Name)
    {
        QAction* a = frame().Command(Name);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return a->isEnabled(); })) << qPrintable(Name);
        a->trigger();
    }
    // Document ID attached to MainID, as the PIT/D the chooser was asked for.
    void attach(const QString& ID, const QString& MainID)
    {
        TFormulData* main = doc(MainID);
        frame().OnSelectMainData = [main](const std::vector<TFormulData*>&, QString& Alias) {
            Alias = u"PITD"_s;
            return main;
        };
        show(ID);
        frame().menu_ConnectToMainFormClick();
        ASSERT_EQ(doc(ID)->MainDataCount(), 1);
    }
    void detach(const QString& ID)
    {
        show(ID);
        command(u"menu_DisconnectSubForm"_s);
        ASSERT_EQ(doc(ID)->MainDataCount(), 0);
    }
    void remove(const QString& ID)
    {
        show(ID);
        answers->enqueue(Questions::Button::Yes);
        command(u"menu_DocDelete"_s);
        ASSERT_EQ(doc(ID), nullptr);
    }
    // Each document's captions, and the tabs' texts made of them (a tab not looked at yet
    // shows its number until then), a line each.
    QString captionsShown()
    {
        frame().RefreshTabCaptions();
        QStringList lines;
        for (int i = 0; i < set().DocumentCount(); ++i) {
            const TFormulData* d = set().GetDocument(i);
            lines << d->ID() + u": "_s + d->UserCaption() + u" | "_s + d->ShortUserCaption();
        }
        for (int i = 0; i < frame().TabCount(); ++i)
            lines << u"tab: "_s + frame().TabControl()->tabText(i);
        return lines.join(u"\n"_s);
    }
    // All of From's data pasted into To.
    void pasteAll(const QString& From, const QString& To)
    {
        show(From);
        command(u"menu_CopyData"_s);
        show(To);
        frame().OnPasteDialog = [](TForm_PasteData& Dialog) {
            Dialog.b_All->click();
            return true;
        };
        command(u"menu_PasteData"_s);
    }
};

}   // namespace

TEST_F(UndoSteps, EveryWayOfChangingTheSetIsTakenByItsStepAndUndoneByteForByte)
{
    struct TRow {
        const char* Name;
        std::function<void(UndoSteps&)> Change;
    };
    const TRow rows[] = {
        {"an amount typed", [](UndoSteps& T) { T.type(u"39"_s, u"4500"_s); }},
        {"the NIP typed, which the attachment copies",
         [](UndoSteps& T) { T.type(u"1"_s, u"5260250995"_s); }},
        {"a deduction typed in the attachment, which its return takes",
         [](UndoSteps& T) {
             T.show(u"kowalski_o"_s);
             T.type(u"21"_s, u"760"_s);
         }},
        {"income and its costs in the panel",
         [](UndoSteps& T) {
             T.goTo(u"35"_s);
             QTest::keyClicks(T.focus(), u"61000"_s);
             QTest::keyClick(T.focus(), Qt::Key_Tab);
             ASSERT_TRUE(QTest::qWaitFor([&] { return T.edited() != u"35"_s; }));
             QTest::keyClicks(T.focus(), u"1500"_s);
             QTest::keyClick(T.focus(), Qt::Key_Return);
         }},
        {"the adder",
         [](UndoSteps& T) {
             T.goTo(u"39"_s);
             OnModal<TForm_AdderGrid>([](TForm_AdderGrid* Adder) {
                 Adder->SetRow(1, u"pierwszy"_s, u"3000"_s);
                 Adder->SetRow(2, u"drugi"_s, u"1234,5"_s);
                 Adder->OKBtnClick();
             });
             QTest::keyClick(T.focus(), Qt::Key_A, Qt::ControlModifier);
         }},
        {"a note",
         [](UndoSteps& T) {
             T.goTo(u"39"_s);
             OnModal<TForm_Notes>([](TForm_Notes* Notes) {
                 QTest::keyClicks(Notes->Memo(), u"zaliczki z dwoch zakladow"_s);
                 Notes->OKBtnClick();
             });
             T.command(u"menu_Notes"_s);
         }},
        {"a calculation lock",
         [](UndoSteps& T) {
             T.goTo(u"37"_s);
             T.command(u"menu_SetNoCalc"_s);
         }},
        {"upper case",
         [](UndoSteps& T) {
             // The command shows the document's mode once the commands are brought up to date.
             QAction* upper = T.frame().Command(u"menu_UpperCase"_s);
             TFormulData* d = T.frame().ActiveDocument();
             ASSERT_TRUE(QTest::qWaitFor([&] { return upper->isChecked() == d->UpperCase(); }));
             upper->trigger();
         }},
        {"filed jointly", [](UndoSteps& T) { T.store(u"6"_s, u"001"_s); }},
        {"a correction of the return", [](UndoSteps& T) { T.store(u"8"_s, u"001"_s); }},
        {"attached", [](UndoSteps& T) { T.attach(u"kowalski_d"_s, u"kowalski"_s); }},
        {"detached", [](UndoSteps& T) { T.detach(u"kowalski_o"_s); }},
        {"deleted", [](UndoSteps& T) { T.remove(u"nowak"_s); }},
        {"data pasted from another return", [](UndoSteps& T) { T.pasteAll(u"kowalski"_s, u"nowak"_s); }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TFormulData* first = nullptr;
        ASSERT_NO_FATAL_FAILURE(openWindowWith(family(), first));
        set().ClearUndo();
        const QString before = undocheck::WholeSet(set());
        const QList<undocheck::TSeen> seen = undocheck::See(set());
        ASSERT_FALSE(set().CanUndo());

        ASSERT_NO_FATAL_FAILURE(row.Change(*this));
        // A burst's step is taken 10 ms after its last value.
        ASSERT_TRUE(QTest::qWaitFor([&] { return set().CanUndo(); }));
        const int changed = undocheck::ExpectChangesMarked(seen);
        EXPECT_TRUE(changed > 0 || set().DocumentCount() != seen.size()) << "nothing changed";
        undocheck::ExpectLastStepHoldsSet(set());

        // "Cofnij dane", as often as the change took steps, gives back the set as it was,
        // byte for byte.
        QAction* undo = frame().Command(u"menu_UndoData"_s);
        for (int steps = set().UndoIndex(); steps > 0 && set().CanUndo(); --steps) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return undo->isEnabled(); }));
            undo->trigger();
        }
        EXPECT_FALSE(set().CanUndo());
        EXPECT_EQ(undocheck::WholeSet(set()), before);
    }
}

// A step back or on through the history shows the set as any change does: the tabs keep the
// order they had (a document that comes back stands behind its return), and the message list
// shows the set's messages at once, blinking only when they changed.
TEST_F(UndoSteps, UndoAndRedoKeepTheTabsInTheirOrderAndShowTheMessagesAsAnyChange)
{
    TFormulData* first = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWindowWith(family(), first));
    set().ClearUndo();
    const auto tabs = [this] {
        QStringList ids;
        for (int i = 0; i < frame().TabCount(); ++i)
            ids << frame().TabDocument(i)->ID();
        return ids;
    };
    const auto messages = [this] {
        QStringList lines;
        for (int i = 0; i < frame().ErrPanel()->ListBox()->count(); ++i)
            lines << frame().ErrPanel()->ListBox()->item(i)->text();
        return lines;
    };
    auto* refresh = frame().findChild<QTimer*>(u"Timer1"_s);
    ASSERT_NE(refresh, nullptr);
    const auto settled = [&] { return !refresh->isActive() && !frame().ErrPanel()->Flashing(); };
    QAction* undo = frame().Command(u"menu_UndoData"_s);
    QAction* redo = frame().Command(u"menu_RedoData"_s);
    // The PIT/D attached: its tab goes behind its return.
    ASSERT_NO_FATAL_FAILURE(attach(u"kowalski_d"_s, u"kowalski"_s));
    const QStringList ordered{u"kowalski"_s, u"kowalski_d"_s, u"kowalski_o"_s, u"nowak"_s};
    ASSERT_EQ(tabs(), ordered);
    // Nowak's return on show with every message it has, which the attachment does not touch.
    show(u"nowak"_s);
    command(u"menu_CalcDoc"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages().isEmpty(); }));
    ASSERT_TRUE(QTest::qWaitFor(settled, 10000));
    const QStringList shown = messages();
    ASSERT_FALSE(shown.isEmpty());

    for (QAction* step : {undo, redo}) {
        SCOPED_TRACE(step->objectName().toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return step->isEnabled(); }));
        step->trigger();
        EXPECT_EQ(tabs(), ordered);
        EXPECT_EQ(doc(u"kowalski_d"_s)->MainDataCount(), step == undo ? 0 : 1);
        // The step changed nothing Nowak's return says: nothing blinks.
        ASSERT_EQ(frame().ActiveDocument()->ID(), u"nowak"_s);
        EXPECT_EQ(messages(), shown);
        EXPECT_FALSE(frame().ErrPanel()->Flashing());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !refresh->isActive(); }));
        EXPECT_FALSE(frame().ErrPanel()->Flashing());
        EXPECT_EQ(messages(), shown);
    }
}

// A refresh works out again only what moved; whatever way the set changed, the window then
// shows the captions (each document's long and short one, and the tabs) that working all of
// them out from nothing gives, numbering of equal ones included.
TEST_F(UndoSteps, EveryChangeShowsTheCaptionsThatWorkingThemAllOutGives)
{
    const auto typed = [](const QString& Number, const QString& Text) {
        return [Number, Text](UndoSteps& T) {
            T.type(Number, Text);
            ASSERT_TRUE(QTest::qWaitFor([&] { return T.set().CanUndo(); }));
        };
    };
    // Kowalski's return given Nowak's name: two captions alike, numbered.
    const auto renamed = [](UndoSteps& T) {
        T.show(u"kowalski"_s);
        T.type(u"9"_s, u"NOWAK"_s);
        T.type(u"10"_s, u"ADAM"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return T.set().CanUndo(); }));
        ASSERT_TRUE(T.doc(u"nowak"_s)->UserCaption().startsWith(u"[2] "_s))
            << qPrintable(T.doc(u"nowak"_s)->UserCaption());
    };
    const auto undone = [](UndoSteps& T) {
        QAction* undo = T.frame().Command(u"menu_UndoData"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return undo->isEnabled(); }));
        undo->trigger();
    };
    const auto attached = [](UndoSteps& T) { T.attach(u"kowalski_d"_s, u"nowak"_s); };
    const auto deleted = [](UndoSteps& T) { T.remove(u"nowak"_s); };
    // Another return read into the set: a second Nowak, and a set opened in place of this one.
    const auto read = [](bool Add) {
        return [Add](UndoSteps& T) {
            ASSERT_NO_FATAL_FAILURE(T.readSet(
                dataBlock(u"PIT37_12"_s, u"nowak2"_s, {}, {u"6=01"_s, u"8=01"_s, u"9=\"NOWAK\""_s, u"10=\"ADAM\""_s}),
                Add));
            ASSERT_NE(T.doc(u"nowak2"_s), nullptr);
        };
    };
    // Kowalski's, Nowak's and a second Nowak's return: a run of three alike, numbered in
    // window order; then the one given shows Surname.
    const auto runOfThreeLeft = [&](const QString& ID, const QString& Surname) {
        return [&, ID, Surname](UndoSteps& T) {
            ASSERT_NO_FATAL_FAILURE(read(true)(T));
            ASSERT_NO_FATAL_FAILURE(renamed(T));
            ASSERT_TRUE(T.doc(u"nowak2"_s)->UserCaption().startsWith(u"[3] "_s))
                << qPrintable(T.doc(u"nowak2"_s)->UserCaption());
            T.show(ID);
            ASSERT_NO_FATAL_FAILURE(typed(u"9"_s, Surname)(T));
            ASSERT_TRUE(QTest::qWaitFor([&] { return T.doc(ID)->UserCaption().contains(Surname); }));
        };
    };
    struct TRow {
        const char* Name;
        std::function<void(UndoSteps&)> Change;
    };
    const TRow rows[] = {
        {"an amount typed, which no caption shows", typed(u"39"_s, u"4500"_s)},
        {"the surname typed", typed(u"9"_s, u"KOWALSKA"_s)},
        {"the PESEL typed", typed(u"12"_s, u"61020210110"_s)},
        {"the NIP typed, which the attachment copies", typed(u"1"_s, u"5260250995"_s)},
        {"filed jointly", [](UndoSteps& T) { T.store(u"6"_s, u"001"_s); }},
        {"a name that makes two captions alike", renamed},
        {"a name that leaves the run it made", [&](UndoSteps& T) {
             ASSERT_NO_FATAL_FAILURE(renamed(T));
             ASSERT_NO_FATAL_FAILURE(typed(u"9"_s, u"WISNIEWSKI"_s)(T));
             ASSERT_TRUE(QTest::qWaitFor([&] { return !T.doc(u"nowak"_s)->UserCaption().startsWith(u"["_s); }));
         }},
        // Kowalski's PIT/O names its return: its caption follows.
        {"the first of a run of three leaves it", runOfThreeLeft(u"kowalski"_s, u"KOWALSKI"_s)},
        {"the last of a run of three leaves it", runOfThreeLeft(u"nowak2"_s, u"ZIELINSKI"_s)},
        {"the middle of a run of three leaves it", runOfThreeLeft(u"nowak"_s, u"NOWAKOWSKI"_s)},
        {"the same undone",
         [&](UndoSteps& T) {
             ASSERT_NO_FATAL_FAILURE(renamed(T));
             ASSERT_NO_FATAL_FAILURE(undone(T));
             ASSERT_TRUE(QTest::qWaitFor([&] { return !T.doc(u"nowak"_s)->UserCaption().startsWith(u"["_s); }));
         }},
        {"the same undone and redone",
         [&](UndoSteps& T) {
             ASSERT_NO_FATAL_FAILURE(renamed(T));
             ASSERT_NO_FATAL_FAILURE(undone(T));
             QAction* redo = T.frame().Command(u"menu_RedoData"_s);
             ASSERT_TRUE(QTest::qWaitFor([&] { return redo->isEnabled(); }));
             redo->trigger();
         }},
        {"attached", attached},
        {"detached", [](UndoSteps& T) { T.detach(u"kowalski_o"_s); }},
        {"attached and undone",
         [&](UndoSteps& T) {
             ASSERT_NO_FATAL_FAILURE(attached(T));
             ASSERT_NO_FATAL_FAILURE(undone(T));
             ASSERT_TRUE(QTest::qWaitFor([&] { return T.doc(u"kowalski_d"_s)->MainDataCount() == 0; }));
         }},
        {"deleted", deleted},
        {"deleted and undone, the documents in another order",
         [&](UndoSteps& T) {
             ASSERT_NO_FATAL_FAILURE(deleted(T));
             ASSERT_NO_FATAL_FAILURE(undone(T));
             ASSERT_TRUE(QTest::qWaitFor([&] { return T.doc(u"nowak"_s) != nullptr; }));
         }},
        {"data pasted from another return",
         [](UndoSteps& T) {
             T.pasteAll(u"kowalski"_s, u"nowak"_s);
             ASSERT_TRUE(QTest::qWaitFor([&] { return T.set().CanUndo(); }));
         }},
        {"a return added", read(true)},
        {"a set opened in its place", read(false)},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TFormulData* first = nullptr;
        ASSERT_NO_FATAL_FAILURE(openWindowWith(family(), first));
        set().ClearUndo();
        // Every caption worked out once before the change, as the window keeps them.
        set().RefreshDocuments(true);
        ASSERT_NO_FATAL_FAILURE(row.Change(*this));
        const QString seen = captionsShown();

        set().ForgetCaptions();
        set().RefreshDocuments(true);
        EXPECT_EQ(seen.toStdString(), captionsShown().toStdString());
    }
}

// A set closed and another family's of the same shape opened (its documents likely where the
// closed ones were, with the same forms and titles): the captions are the new family's.
TEST_F(UndoSteps, ASetOpenedAfterAnotherOfItsShapeShowsItsOwnCaptions)
{
    const auto other = [](bool Numbered) {
        QStringList surnames{u"KOWALSKI"_s, u"NOWAK"_s};
        if (Numbered)
            surnames = {u"WISNIEWSKI"_s, u"WISNIEWSKI"_s};
        return dataBlock(u"PIT37_12"_s, u"kowalski"_s, {},
                         {u"6=01"_s, u"8=01"_s, u"9=\"%1\""_s.arg(surnames[0]), u"10=\"JAN\""_s})
            + dataBlock(u"PITO_15"_s, u"kowalski_o"_s, {u"MDID1=kowalski"_s, u"ALIAS=PITO_Z1"_s}, {u"42=\"FUNDACJA\""_s})
            + dataBlock(u"PIT37_12"_s, u"nowak"_s, {}, {u"6=01"_s, u"8=01"_s, u"9=\"%1\""_s.arg(surnames[1]), u"10=\"JAN\""_s})
            + dataBlock(u"PITD_19"_s, u"kowalski_d"_s, {}, {u"230=1000.00"_s});
    };
    for (const bool numbered : {true, false}) {
        SCOPED_TRACE(numbered ? "the new family's names alike" : "the old family's alike");
        TFormulData* first = nullptr;
        ASSERT_NO_FATAL_FAILURE(openWindowWith(other(!numbered), first));
        set().RefreshDocuments(true);
        // Nowak's caption: its long one numbered when two returns' are alike.
        const auto nowak = [this] { return doc(u"nowak"_s)->UserCaption(); };
        ASSERT_EQ(nowak().startsWith(u"[2] "_s), !numbered) << nowak().toStdString();

        set().CloseAllDocuments();
        set().RefreshDocuments(true);
        ASSERT_NO_FATAL_FAILURE(readSet(other(numbered)));
        set().RefreshDocuments(true);
        const QString seen = captionsShown();
        EXPECT_EQ(nowak().contains(u"WISNIEWSKI"_s), numbered) << nowak().toStdString();
        EXPECT_EQ(nowak().startsWith(u"[2] "_s), numbered) << nowak().toStdString();
        set().ForgetCaptions();
        set().RefreshDocuments(true);
        EXPECT_EQ(seen.toStdString(), captionsShown().toStdString());
    }
}
