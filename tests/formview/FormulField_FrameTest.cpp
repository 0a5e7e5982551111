#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/FormulField_Frame.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

namespace {

// The manager and editor seen from the frame: records what the frame asks.
class TestHost : public TFormulFrameHost {
public:
    explicit TestHost(TFormulData* Doc) : Doc(Doc) {}

    TFormulData* FormulData() override { return Doc; }
    bool Tabs() override { return TabsValue; }
    void SetTabs(bool V) override { TabsValue = V; }
    bool TabResult() override { return TabResultValue; }
    bool EnterTab() override { return false; }
    bool MayEdit() override { return !ReadOnlyValue; }
    // Answers from the field's own flag alone; the document-wide refusal is a separate answer,
    // given by MayEdit().
    bool FieldReadOnly(TFormulField* F, bool) override { return F && F->ReadOnly(); }
    void SetStoringFrameValues(bool V) override { Storing = V; }
    void DoChange() override { ++Changes; }
    void DoChangeValue() override { ++ValueChanges; }
    // The same mask is returned for whatever field is asked about, so a test sets Buttons before
    // it makes the frame update its tool bar.
    std::uint16_t GetToolbarButtons(TFormulField*) override { return Buttons; }
    void ExecToolbarButton(QObject*, int Tag, TFormulField*) override { Clicked.append(Tag); }
    bool StopEdit() override
    {
        // Only counts and agrees. The frame is not destroyed here, so a test can still use it
        // after a stop request.
        ++StopEdits;
        return true;
    }
    TFormulField* GetEditedField() override { return nullptr; }
    TFormulField* GetCurrentField() override { return Current; }
    void UpdateEditorBounds() override {}
    bool IsMultiLineEdit() override { return false; }
    bool HasEditor() override { return true; }
    void SetEditorCurrentField(TFormulField* F) override { Current = F; }
    bool StoreValue(TFormulField* F, const QVariant& V, QWidget*) override
    {
        // Latches: one store that arrives while Storing is off turns this false for good. It
        // starts true, so it proves something only together with a non-empty Stored list.
        StoredWhileFlagged = StoredWhileFlagged && Storing;
        // The full symbol carries the panel scope, for example 30/40 for field 40 inside panel 30,
        // which tells it from the plain 40.
        Stored.append(F->GetFullSymbol());
        // A switch takes its state from the variant as a bool; fields of other kinds take its
        // text.
        if (F->Kind() == fkSwitch)
            F->SetChecked(V.toBool());
        else
            F->SetValue(V.toString());
        return true;
    }
    QRect EditorFieldRect() override { return {}; }

    TFormulData* Doc;
    bool TabsValue = true;
    bool TabResultValue = false;
    bool ReadOnlyValue = false;
    bool Storing = false;
    bool StoredWhileFlagged = true;
    int Changes = 0;
    int ValueChanges = 0;
    int StopEdits = 0;
    TFormulField* Current = nullptr;
    QStringList Stored;
    std::uint16_t Buttons = 0;
    QList<int> Clicked;
};

// A designed frame as a form module would make one.
class TestFrame : public TFrame_FormulField {
public:
    explicit TestFrame(QWidget* Owner) : TFrame_FormulField(Owner)
    {
        auto* L = new QVBoxLayout;
        L->setContentsMargins(8, 20, 8, 8);
        // Creation order is also the tab order: S_10, S_40, S_99, then the edit in the panel, then
        // the check box. The Tab and Enter tests rely on it.
        for (const QString& Name : {u"S_10"_s, u"S_40"_s, u"S_99"_s}) {
            auto* E = new QLineEdit(this);
            E->setObjectName(Name);
            L->addWidget(E);
        }
        auto* Panel = new QFrame(this);
        Panel->setObjectName(u"S_30"_s);
        // Bears the same object name as the edit made in the loop above. Only its parent, the
        // panel S_30, sets the two apart, which is what the binding by scope is tested with.
        auto* Inner = new QLineEdit(Panel);
        Inner->setObjectName(u"S_40"_s);
        auto* PL = new QVBoxLayout(Panel);
        PL->addWidget(Inner);
        L->addWidget(Panel);
        auto* Check = new QCheckBox(this);
        Check->setObjectName(u"S_50"_s);
        L->addWidget(Check);
        setLayout(L);
    }
    template <class W> W* Child(const QString& Name, QWidget* Parent = nullptr) const
    {
        // Searches direct children only, because the name S_40 occurs twice; a recursive search
        // for it could return the edit inside the panel.
        return (Parent ? Parent : const_cast<TestFrame*>(this))->findChild<W*>(Name, Qt::FindDirectChildrenOnly);
    }
    QLineEdit* Inner() const { return Child<QLineEdit>(u"S_40"_s, Child<QFrame>(u"S_30"_s)); }
};

// Watches every key that reaches a receiver, posted or sent.
class KeySpy : public QObject {
public:
    // A filter on the application object sees an event before its receiver does, whichever object
    // that is, so posted copies of a key are caught as well as the original press.
    KeySpy() { qApp->installEventFilter(this); }
    ~KeySpy() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* Watched, QEvent* E) override
    {
        if (E->type() == QEvent::KeyPress)
            Keys.append({Watched, static_cast<QKeyEvent*>(E)->key()});
        // Returning false lets the key go on to its receiver; the spy must not change what it
        // watches.
        return false;
    }
    int Count(const QObject* Receiver, int Key) const
    {
        int N = 0;
        // Each match adds 1. The receiver is compared too, so a key seen by an edit and again by
        // the frame counts separately for each.
        for (const auto& K : Keys)
            N += K.first == Receiver && K.second == Key;
        return N;
    }
    QList<QPair<QObject*, int>> Keys;
};

// Collects what a widget was asked to paint.
class PaintSpy : public QObject {
public:
    bool eventFilter(QObject*, QEvent* E) override
    {
        // Regions are united over all paint events and are in the coordinates of the watched
        // widget. The watched object is not recorded, so one spy should be installed on one widget
        // only.
        if (E->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent*>(E)->region();
        return false;
    }
    QRegion Painted;
};

class FormulFieldFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto Make = [&](const QString& S, const QString& Sub, std::uint8_t Kind) {
            return Doc.FindOrCreateValueField(S, Sub, true, Kind, 0);
        };
        // Field 40 exists both at the top level and under 30, with different texts, so a mix-up in
        // the binding shows up in the values as well.
        F10 = Make(u"10"_s, {}, fkText);
        F30 = Make(u"30"_s, {}, fkText);
        F30_40 = Make(u"30"_s, u"40"_s, fkText);
        F40 = Make(u"40"_s, {}, fkText);
        F50 = Make(u"50"_s, {}, fkSwitch);
        F10->SetValue(u"dziesięć"_s);
        F30_40->SetValue(u"w panelu"_s);
        F40->SetValue(u"poza"_s);
        F50->SetChecked(true);
        Window.resize(600, 600);
        // A focusable edit beside the frame, near the window's foot: somewhere a Tab could wander
        // to if the frame let it go.
        Outside = new QLineEdit(&Window);
        Outside->setObjectName(u"outside"_s);
        Outside->setGeometry(0, 560, 100, 20);
    }
    TestFrame* Open()
    {
        // The field's rectangle covers y 10 to 30, so a frame opened right under it starts at y
        // 30.
        auto* F = TFrame_FormulField::Create<TestFrame>(&Window, nullptr, F10, QRect(10, 10, 100, 20), &Host);
        Frame = F;
        return F;
    }
    void Show()
    {
        Window.show();
        Window.activateWindow();
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    }
    // The frame on show, its check box out of the tab order so that the edit before it is its
    // last, "!" typed there.
    TestFrame* OpenWithLastEditTyped()
    {
        TestFrame* F = Open();
        // Loads the fields into the controls first, so that the typed "!" is added to "w panelu"
        // and the edit ends up with "w panelu!".
        F->property("UpdateValues");
        Show();
        F->Child<QCheckBox>(u"S_50"_s)->setFocusPolicy(Qt::NoFocus);
        F->Inner()->setFocus();
        QTest::keyClicks(F->Inner(), u"!"_s);
        return F;
    }

    TFormulData Doc;
    TFormulField *F10 = nullptr, *F30 = nullptr, *F30_40 = nullptr, *F40 = nullptr, *F50 = nullptr;
    // Declared before Window on purpose of order: members are destroyed in reverse, and the frame,
    // a child of Window, still calls the host to give the tabs back when it goes.
    TestHost Host{&Doc};
    QWidget Window;
    QLineEdit* Outside = nullptr;
    // Becomes null by itself when the frame is deleted, whether by a test or by Window.
    QPointer<TestFrame> Frame;
};

} // namespace

TEST_F(FormulFieldFrame, BindsControlsByNameAndPanelScope)
{
    TestFrame* F = Open();
    // S_99 has no field in the document, so its control must stay unbound and yield null rather
    // than some near match.
    struct Case {
        QWidget* Control;
        TFormulField* Field;
    };
    const Case Cases[] = {
        {F->Child<QLineEdit>(u"S_10"_s), F10},
        {F->Child<QLineEdit>(u"S_40"_s), F40},
        {F->Inner(), F30_40},
        {F->Child<QCheckBox>(u"S_50"_s), F50},
        {F->Child<QLineEdit>(u"S_99"_s), nullptr},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(F->FieldOfControl(C.Control), C.Field) << C.Control->objectName().toStdString();
    EXPECT_TRUE(F->objectName().isEmpty());
}

TEST_F(FormulFieldFrame, OpensUnderTheFieldAndTakesTheTabsUntilItGoes)
{
    TestFrame* F = Open();
    EXPECT_EQ(F->pos(), QPoint(10, 30));
    // The host starts with the tabs on. The frame turns them off while it is open and its
    // destruction turns them on again.
    EXPECT_FALSE(Host.TabsValue);
    delete F;
    EXPECT_TRUE(Host.TabsValue);
}

TEST_F(FormulFieldFrame, UpdateValuesLoadsEveryBoundControl)
{
    TestFrame* F = Open();
    // Binding loads nothing of the base walk; the editor asks for it.
    EXPECT_TRUE(F->Child<QLineEdit>(u"S_10"_s)->text().isEmpty());
    F50->SetChecked(true);
    // A field with a formula shows the formula in its edit, so 2+3 is expected below and not a
    // result.
    F40->SetFormula(u"2+3"_s);
    EXPECT_TRUE(F->property("UpdateValues").toBool());
    EXPECT_EQ(F->Child<QLineEdit>(u"S_10"_s)->text(), u"dziesięć"_s);
    EXPECT_EQ(F->Inner()->text(), u"w panelu"_s);
    EXPECT_EQ(F->Child<QLineEdit>(u"S_40"_s)->text(), u"2+3"_s);
    EXPECT_TRUE(F->Child<QCheckBox>(u"S_50"_s)->isChecked());
    // Filling the controls is not an edit by the user, so it must leave the frame unmodified.
    EXPECT_FALSE(F->property("Modified").toBool());
}

TEST_F(FormulFieldFrame, ComputedFieldIsSilverAndSkippedByTab)
{
    struct Case {
        bool TabResult;
        bool Error;
        bool TabStop;
        QColor Color;
    };
    // A computed field is passed over by Tab unless it holds an error or the host lets Tab visit
    // results. The colour follows the host's setting alone: the error row stays silver although it
    // is a tab stop.
    const Case Cases[] = {
        {false, false, false, QColor(192, 192, 192)},
        {false, true, true, QColor(192, 192, 192)},
        {true, false, true, QColor(Qt::white)},
    };
    F10->SetCalcAssigned(true);
    for (const Case& C : Cases) {
        Host.TabResultValue = C.TabResult;
        F10->SetErrorKind(C.Error ? ekBadNumber : ekNone);
        // Opened anew for each row and deleted at the end of it, so no row inherits the focus
        // policy or palette set for the one before.
        TestFrame* F = Open();
        F->property("UpdateValues");
        QLineEdit* E = F->Child<QLineEdit>(u"S_10"_s);
        EXPECT_EQ(bool(E->focusPolicy() & Qt::TabFocus), C.TabStop);
        EXPECT_EQ(E->palette().color(QPalette::Base), C.Color);
        // An entry field next to it stays white and a tab stop.
        EXPECT_TRUE(F->Child<QLineEdit>(u"S_40"_s)->focusPolicy() & Qt::TabFocus);
        delete F;
    }
}

TEST_F(FormulFieldFrame, StopEditStoresModifiedEditsAndEverySwitch)
{
    TestFrame* F = Open();
    F->property("UpdateValues");
    Show();
    QLineEdit* Inner = F->Inner();
    Inner->setFocus();
    // With the old text selected, typing replaces it, so the field is expected to hold just
    // "nowy".
    Inner->selectAll();
    QTest::keyClicks(Inner, u"nowy"_s);
    EXPECT_TRUE(F->property("Modified").toBool());
    // Forgets whatever was stored so far, so the list checked below comes from the StopEdit pass
    // alone.
    Host.Stored.clear();
    EXPECT_TRUE(F->property("StopEdit").toBool());
    EXPECT_EQ(F30_40->GetValueText(), u"nowy"_s);
    // Unchanged edits are left alone; a switch is always stored.
    EXPECT_EQ(Host.Stored, QStringList({u"30/40"_s, u"50"_s}));
    EXPECT_TRUE(Host.StoredWhileFlagged);
    EXPECT_FALSE(Host.Storing);
    // This counter was not reset along with Stored, so the single change covers the typing and the
    // storing together.
    EXPECT_EQ(Host.ValueChanges, 1);
}

TEST_F(FormulFieldFrame, StopEditWithoutEditorStoresNothing)
{
    struct NoEditor : TestHost {
        using TestHost::TestHost;
        // Overrides nothing but this answer, so the refusal below can only come from the missing
        // editor.
        bool HasEditor() override { return false; }
    } Bare(&Doc);
    auto* F = TFrame_FormulField::Create<TestFrame>(&Window, nullptr, F10, QRect(), &Bare);
    // Marks the edit as changed, so an empty store list cannot be put down to there being nothing
    // new to store.
    F->Child<QLineEdit>(u"S_10"_s)->setModified(true);
    EXPECT_FALSE(F->property("StopEdit").toBool());
    EXPECT_TRUE(Bare.Stored.isEmpty());
    // Bare is a local object while the frame belongs to the fixture's Window. Left to Window, the
    // frame would call a host that no longer exists.
    delete F;
}

TEST_F(FormulFieldFrame, TabBetweenControlsStaysInside)
{
    TestFrame* F = Open();
    F->property("UpdateValues");
    Show();
    QLineEdit* First = F->Child<QLineEdit>(u"S_10"_s);
    First->setFocus();
    KeySpy Spy;
    // The key is sent synchronously, so the focus has already moved when this returns; the frame's
    // decision about the Tab stays pending until the queue runs.
    QTest::keyClick(First, Qt::Key_Tab);
    EXPECT_TRUE(F->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(F->TabPending());
    QCoreApplication::processEvents();
    EXPECT_FALSE(F->TabPending());
    EXPECT_FALSE(Host.TabsValue);
    EXPECT_EQ(Spy.Count(First, Qt::Key_Tab), 1);   // nothing re-posted
}

TEST_F(FormulFieldFrame, TabFromTheLastControlStoresAndHandsTheTabToTheManager)
{
    TestFrame* F = OpenWithLastEditTyped();
    QLineEdit* Last = F->Inner();
    KeySpy Spy;
    QList<QWidget*> Passed;
    // Keeps every widget that gains the focus, so a brief stop at another control would show even
    // though the final focus is right. The lambda refers to local variables, hence the explicit
    // disconnect.
    const auto Watch =
        QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* Now) { Passed += Now; });
    QTest::keyClick(Last, Qt::Key_Tab);
    QObject::disconnect(Watch);
    EXPECT_EQ(QApplication::focusWidget(), F);   // the frame took the focus back
    EXPECT_EQ(Passed, QList<QWidget*>{F}) << "the focus went straight back to the frame";
    EXPECT_EQ(F30_40->GetValueText(), u"w panelu!"_s);
    // The tabs are the manager's again before the queue has run, while the frame still exists; the
    // posted copy of the Tab must find them switched on.
    EXPECT_TRUE(Host.TabsValue);
    QCoreApplication::processEvents();
    // The press stays in the frame (it would move the focus through the window's
    // other controls); its copy goes to the manager.
    EXPECT_EQ(Spy.Count(Last, Qt::Key_Tab), 1);
    EXPECT_FALSE(F->TabPending());
}

// Amounts are typed down the rows, one Enter after another: Enter stores the row and goes on
// to the next one, whose text the next typing takes the place of.
TEST_F(FormulFieldFrame, EnterStoresTheRowAndGoesOnToTheNext)
{
    TestFrame* F = Open();
    F->property("UpdateValues");
    Show();
    QLineEdit* E = F->Child<QLineEdit>(u"S_10"_s);
    E->setFocus();
    QTest::keyClicks(E, u"x"_s);
    Host.Stored.clear();
    QTest::keyClick(E, Qt::Key_Return);
    EXPECT_TRUE(Host.Stored.contains(u"10"_s));
    // Setting the focus selected nothing, so the x was added: "dziesięć" became "dziesięćx".
    EXPECT_EQ(F10->GetValueText(), u"dziesięćx"_s);
    QLineEdit* Next = F->Child<QLineEdit>(u"S_40"_s);
    ASSERT_EQ(QApplication::focusWidget(), Next);
    // Nothing is selected by the test here. That field 40 ends up as "inna" and not "pozainna"
    // shows that Enter selected the text of the row it moved to.
    QTest::keyClicks(Next, u"inna"_s);
    QTest::keyClick(Next, Qt::Key_Return);
    EXPECT_EQ(F40->GetValueText(), u"inna"_s);
    // S_99 has no field behind it, yet it still counts as a row.
    EXPECT_EQ(QApplication::focusWidget(), F->Child<QLineEdit>(u"S_99"_s));
    // A switch is a row as well.
    F->Inner()->setFocus();
    QTest::keyClick(F->Inner(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), F->Child<QCheckBox>(u"S_50"_s));
    EXPECT_TRUE(F->isVisible());
    // Enter stores without asking the host to stop the edit, so the frame stays open for the next
    // row.
    EXPECT_EQ(Host.StopEdits, 0);
}

// The last row stores and stays: what is typed next takes the place of its text.
TEST_F(FormulFieldFrame, EnterInTheLastRowStoresAndStays)
{
    TestFrame* F = OpenWithLastEditTyped();
    QLineEdit* Last = F->Inner();
    Host.Stored.clear();
    QTest::keyClick(Last, Qt::Key_Return);
    EXPECT_TRUE(Host.Stored.contains(F30_40->GetFullSymbol()));
    EXPECT_EQ(F30_40->GetValueText(), u"w panelu!"_s);
    EXPECT_EQ(QApplication::focusWidget(), Last);
    // Typed straight after Enter with no selecting in between: the stored "w panelu!" must give
    // way to "nowy", not grow into "w panelu!nowy".
    QTest::keyClicks(Last, u"nowy"_s);
    QTest::keyClick(Last, Qt::Key_Return);
    EXPECT_EQ(F30_40->GetValueText(), u"nowy"_s);
    EXPECT_EQ(QApplication::focusWidget(), Last);
    EXPECT_TRUE(F->isVisible());
}

TEST_F(FormulFieldFrame, EscInAChildGoesToTheFrameWhichClosesTheEditor)
{
    TestFrame* F = Open();
    Show();
    QLineEdit* E = F->Child<QLineEdit>(u"S_10"_s);
    E->setFocus();
    KeySpy Spy;
    QTest::keyClick(E, Qt::Key_Escape);
    // The press itself closes nothing; the request travels through the event queue.
    EXPECT_EQ(Host.StopEdits, 0);
    QCoreApplication::processEvents();
    // A second round, for an event that is queued while the first round is handling the Esc.
    QCoreApplication::processEvents();
    EXPECT_EQ(Spy.Count(F, Qt::Key_Escape), 1);
    EXPECT_EQ(Host.StopEdits, 1);
}

TEST_F(FormulFieldFrame, CloseButtonStopsTheEdit)
{
    TestFrame* F = Open();
    F->b_Close->click();
    EXPECT_EQ(Host.StopEdits, 0);   // posted, not called
    QCoreApplication::processEvents();
    EXPECT_EQ(Host.StopEdits, 1);
}

TEST_F(FormulFieldFrame, ReadOnlyDocumentRefusesSwitchesAndTyping)
{
    // Set before the frame opens, so that both loading and editing happen under the refusal.
    Host.ReadOnlyValue = true;
    TestFrame* F = Open();
    F->property("UpdateValues");
    Show();
    QCheckBox* Check = F->Child<QCheckBox>(u"S_50"_s);
    ASSERT_TRUE(Check->isChecked());
    // The click would normally clear the box. Both the control and the field must still be checked
    // afterwards, so the two cannot drift apart.
    Check->click();
    EXPECT_TRUE(Check->isChecked());
    EXPECT_TRUE(F50->GetChecked());
    QLineEdit* E = F->Child<QLineEdit>(u"S_40"_s);
    E->setFocus();
    QTest::keyClicks(E, u"abc"_s);
    QTest::keyClick(E, Qt::Key_Delete);
    EXPECT_EQ(E->text(), u"poza"_s);
}

TEST_F(FormulFieldFrame, SwitchIsStoredAtOnce)
{
    TestFrame* F = Open();
    F->property("UpdateValues");
    Show();
    F->Child<QCheckBox>(u"S_50"_s)->click();
    // No StopEdit is read here: the click alone has to reach the field, unlike an edit, whose text
    // waits to be stored.
    EXPECT_FALSE(F50->GetChecked());
    EXPECT_TRUE(F->property("Modified").toBool());
}

TEST_F(FormulFieldFrame, FrameWiderThanThePageIsScaledDown)
{
    Window.resize(260, 600);
    TestFrame* F = Open();
    // Requests a scale at which the frame would not fit the 260 pixel window. The frame lowers it
    // by itself, so reading the property back gives less than the 150 asked for; the width may be
    // a pixel off through rounding.
    F->setProperty("ScaleX", 150.0);
    EXPECT_NEAR(F->width(), 260, 1);
    EXPECT_LT(F->property("ScaleX").toDouble(), 150.0);
    EXPECT_GE(F->x(), 0);
}

TEST_F(FormulFieldFrame, StaysInsideThePageWhereverItIsPut)
{
    TestFrame* F = Open();
    Show();
    F->move(Window.width() - 20, Window.height() - 10);
    // Uses x plus width, because QRect::right() is one less than that sum.
    EXPECT_EQ(F->x() + F->width(), Window.width());
    EXPECT_EQ(F->y() + F->height(), Window.height());
    // Right under this rectangle would be x -50, y -70 (-80 + 10). Both are negative, so the frame
    // is held at 0,0.
    F->SetFieldRect(QRect(-50, -80, 10, 10));
    EXPECT_EQ(F->pos(), QPoint(0, 0));
}

// The surface under an open frame grows smaller (a panel opens under the view) or the frame
// is moved onto a smaller one: it stays whole on it.
TEST_F(FormulFieldFrame, StaysWholeWhenThePageUnderItShrinks)
{
    TestFrame* F = Open();
    F->setProperty("ScaleX", 100.0);
    Show();
    // Puts the frame in the far corner, so that any loss of width or height would cut it.
    F->move(Window.width() - F->width(), Window.height() - F->height());
    const QSize designed = F->size();
    const QSize smaller = Window.size() - QSize(40, 60);
    Window.resize(smaller);
    // A shown window may take its new size only after a round trip to the window system, so the
    // test waits instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window.size() == smaller; }));
    EXPECT_TRUE(Window.rect().contains(F->geometry())) << F->x() << ',' << F->y();
    // Moving was enough to fit, so the scale must not have been touched.
    EXPECT_EQ(F->size(), designed);
    // Smaller than the frame: scaled down to it.
    const QSize narrow(designed.width() * 4 / 5, Window.height());
    Window.resize(narrow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window.size() == narrow; }));
    EXPECT_TRUE(Window.rect().contains(F->geometry())) << F->width();
    QWidget Surface(&Window);
    // Leaves only ten spare pixels each way, so a frame that kept its y of 200 would hang out of
    // the new parent.
    Surface.setGeometry(0, 0, F->width() + 10, F->height() + 10);
    Surface.show();
    F->move(Window.width() - F->width(), 200);
    F->setParent(&Surface);
    EXPECT_TRUE(Surface.rect().contains(F->geometry())) << F->width();
    delete F;
}

// The page shows again what the frame and its tool bar covered, the value stored through
// the frame included, as soon as the frame goes.
TEST_F(FormulFieldFrame, PageUnderTheFrameIsPaintedAgainWhenItCloses)
{
    TestFrame* F = Open();
    Show();
    Host.Current = F40;
    Host.Buttons = ToolbarButton(tbHelp);
    ASSERT_TRUE(F->property("UpdateToolbar").toBool());
    ASSERT_TRUE(F->GetToolbar());
    // Flushes the paints still due from showing the frame and bar, so that the spy sees only what
    // their going away causes.
    QApplication::processEvents();
    // Taken before the delete, as neither widget can be asked afterwards. Frame and bar are
    // siblings, so both rectangles are in Window coordinates and can be united.
    const QRegion Covered = QRegion(F->geometry()) + QRegion(F->GetToolbar()->geometry());
    PaintSpy Spy;
    Window.installEventFilter(&Spy);
    delete F;
    // Empty means each covered pixel was painted at least once, in however many events, within
    // half a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Covered.subtracted(Spy.Painted).isEmpty(); }, 500))
        << (Covered.subtracted(Spy.Painted)).boundingRect().width();
    Window.removeEventFilter(&Spy);
}

TEST_F(FormulFieldFrame, ToolbarSitsOnTheBottomEdgeWhileTheFieldHasButtons)
{
    TestFrame* F = Open();
    Show();
    Host.Current = F40;
    Host.Buttons = ToolbarButton(tbHelp) | ToolbarButton(tbNote);
    EXPECT_TRUE(F->property("UpdateToolbar").toBool());
    // A guarded pointer, since the bar is destroyed, not hidden, once the field has no buttons
    // left.
    QPointer<TFrame_FieldToolbar> Bar = F->GetToolbar();
    ASSERT_TRUE(Bar);
    EXPECT_EQ(Bar->parentWidget(), F->parentWidget());
    EXPECT_EQ(Bar->x(), F->x() + 40);
    // One pixel of the frame stays free below the bar: with a bar 24 high and the frame's foot at
    // y 200, the bar starts at y 175.
    EXPECT_EQ(Bar->y() + Bar->height() + 1, F->y() + F->height());
    EXPECT_EQ(Bar->Field(), F40);
    EXPECT_TRUE(Bar->isVisible());
    Bar->ButtonByTag(tbNote)->click();
    EXPECT_EQ(Host.Clicked, QList<int>({tbNote}));
    Host.Buttons = 0;
    F->property("UpdateToolbar");
    EXPECT_FALSE(Bar);
}

// Bounds recorded again after a clear name only the controls recorded since, in their order:
// a control freed before leaves nothing behind, whatever control later stands at its address.
TEST(DesignedBounds, AClearLeavesNoControlOfBeforeInTheOrder)
{
    QWidget page;
    TOrgParamList bounds;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // The controls of the previous round were destroyed at its end, so the list is cleared
        // while it still names widgets that are gone.
        bounds.Clear();
        // Lives for one round only. The allocator may then hand the same addresses to the next
        // round's widgets, the case in which a stale entry would pass for a new one.
        std::vector<std::unique_ptr<QWidget>> controls;
        for (int i = 0; i < round; ++i) {
            controls.push_back(std::make_unique<QWidget>(&page));
            // The left edge equals the index, so the Left read back below tells which control a
            // record was made for.
            controls.back()->setGeometry(i, 2 * i, 10 + i, 5);
            bounds.Add(controls.back().get());
        }
        ASSERT_EQ(bounds.Count(), round);
        ASSERT_EQ(bounds.Order().size(), size_t(round));
        for (int i = 0; i < round; ++i) {
            EXPECT_EQ(bounds.Order()[size_t(i)], controls[size_t(i)].get());
            const TROrgParamList* r = bounds.Find(controls[size_t(i)].get());
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->Left, i);
        }
    }
}
