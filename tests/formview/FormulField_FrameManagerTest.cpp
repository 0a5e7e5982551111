/*
 * Checks how a frame that stands in for the usual editor works with the edit manager, on a page
 * with three fields. A callback gives the manager the frame for field 20 and leaves other fields
 * alone; texts typed in the frame go to the document, and Tab from the last edit, Esc or the Next
 * button ends it. The first tests use a hand-made frame with two edits, the later ones a frame
 * generated from the sub-fields of 20. Closing goes through the event loop, so tests process
 * events before they check that the frame is gone.
 */
#include <gtest/gtest.h>

#include "EditPageFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/FormulField_Frame.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {

// Three text fields one under the other; 20 is edited in a frame.
const QString kForm = uR"([OPIS]
SYMBOL=RAMKA_1
[KARTKA]
P1.X=0
P1.Y=0
SZER=2100
WYS=2970
[POLE]
NRP=10
P1.X=100
P1.Y=100
SZER=600
WYS=80
[POLE]
NRP=20
P1.X=100
P1.Y=300
SZER=600
WYS=80
[POLE]
NRP=30
P1.X=100
P1.Y=500
SZER=600
WYS=80
)"_s;

// The object names tie the edits to fields: S_ and the symbol. S_20 is created first, so Tab goes
// from it to S_10, which belongs to a field other than the one being edited.
class TwoEditFrame : public TFrame_FormulField {
public:
    explicit TwoEditFrame(QWidget* Owner) : TFrame_FormulField(Owner)
    {
        auto* L = new QVBoxLayout(this);
        L->setContentsMargins(8, 20, 8, 8);
        for (const QString& Name : {u"S_20"_s, u"S_10"_s}) {
            auto* E = new QLineEdit(this);
            E->setObjectName(Name);
            L->addWidget(E);
        }
    }
    QLineEdit* Edit(const QString& Name) const { return findChild<QLineEdit*>(Name); }
};

class FrameWithManager : public EditPageTest {
protected:
    void SetUp() override
    {
        // An assertion that fails in OpenPage does not leave this function, and manager would then
        // be null below.
        OpenPage(kForm);
        if (HasFatalFailure())
            return;
        // Setting Control gives the manager this frame as its editor; returning without setting it
        // leaves the field to the manager's own editor.
        manager->OnBeforeOpenEditor = [this](TFormulEditManager* M, TFormulPanel*, TFormulField* Field,
                                             const QRect& R, QWidget*& Control) {
            if (Field->Symbol() != u"20"_s)
                return;
            Frame = TFrame_FormulField::Create<TwoEditFrame>(view->viewport(), nullptr, Field, R, M);
            Control = Frame;
        };
    }

    // Becomes null when the frame is deleted, which is how the tests see that it has closed.
    QPointer<TwoEditFrame> Frame;
};

} // namespace

TEST_F(FrameWithManager, TabFromTheLastEditStoresTheFrameAndMovesToTheNextField)
{
    doc->FindField(u"10"_s)->SetValue(u"dziesięć"_s);
    manager->GoToField(u"20"_s, QString());
    ASSERT_TRUE(Frame);
    // The manager's own tabbing is off while the frame is open, so that Tab can walk through the
    // edits, and on again after the frame has closed.
    EXPECT_FALSE(manager->Tabs());
    // Fills the edits from the document, so S_10 shows the value set before the frame was opened.
    Frame->GetUpdateValues();
    EXPECT_EQ(Frame->Edit(u"S_10"_s)->text(), u"dziesięć"_s);

    QLineEdit* First = Frame->Edit(u"S_20"_s);
    First->setFocus();
    QTest::keyClicks(First, u"abc"_s);
    QTest::keyClick(First, Qt::Key_Tab);
    // Inside the frame: the focus only moves on.
    ASSERT_TRUE(Frame);
    EXPECT_EQ(QApplication::focusWidget(), Frame->Edit(u"S_10"_s));
    // Leaving an edit stores it at once: field 20 has its text while the frame is still open.
    EXPECT_EQ(doc->FindField(u"20"_s)->GetValueText(), u"abc"_s);
    QCoreApplication::processEvents();

    // This Tab comes from the last edit, so it leaves the frame. The events that follow close it
    // and open the editor of 30, the next field in the default order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Frame);
    EXPECT_EQ(edited(), u"30"_s);
    EXPECT_TRUE(manager->Tabs());
}

TEST_F(FrameWithManager, EscClosesTheEditorAndKeepsWhatWasTyped)
{
    manager->GoToField(u"20"_s, QString());
    ASSERT_TRUE(Frame);
    QLineEdit* First = Frame->Edit(u"S_20"_s);
    First->setFocus();
    QTest::keyClicks(First, u"xyz"_s);
    // Esc ends the editing but is no undo: the text typed so far is in the document afterwards.
    QTest::keyClick(First, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Frame);
    EXPECT_EQ(manager->Editor(), nullptr);
    EXPECT_EQ(doc->FindField(u"20"_s)->GetValueText(), u"xyz"_s);
}

// --- the generated sub-field frame ---------------------------------------------------------

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "formview/AutoField_Frame.h"

namespace {

// Field 20 has the sub-fields 21, 22 (amount texts) and 23 (a switch); the
// entry order holds 22 before 21 and leaves 23 out.
class AutoFrameWithManager : public FrameWithManager {
protected:
    void SetUp() override
    {
        FrameWithManager::SetUp();
        TFormulField* Master = doc->FindField(u"20"_s);
        // The last argument is the link name, which the frame shows as the caption above the row;
        // 23 gets none.
        Sub21 = doc->CreateLinkedCopy(u"21"_s, QString(), Master, u"20a"_s, u"Pierwsza kwota"_s);
        Sub22 = doc->CreateLinkedCopy(u"22"_s, QString(), Master, u"20b"_s, u"Druga kwota"_s);
        Sub23 = doc->CreateLinkedCopy(u"23"_s, QString(), Master, u"20c"_s, QString());
        Sub23->SetKind(fkSwitch);
        // Replaces the default order. Field 20 is not in it either, so the tests open it by
        // GoToField.
        doc->SetTabsQueue({{u"10"_s, {}}, {u"22"_s, {}}, {u"21"_s, {}}, {u"30"_s, {}}});
        // Replaces the callback set by the base fixture, so field 20 now gets the generated frame
        // and Frame stays null.
        manager->OnBeforeOpenEditor = [this](TFormulEditManager* M, TFormulPanel*, TFormulField* Field,
                                             const QRect& R, QWidget*& Control) {
            if (Field->Symbol() != u"20"_s)
                return;
            Auto = TFrame_FormulField::Create<TFrame_AutoField>(view->viewport(), nullptr, Field, R, M);
            Control = Auto;
        };
        // Only 21 has a button, so the frame should build a toolbar for that row and none for 22.
        manager->OnGetToolbarbuttons = [this](TFormulEditManager*, TFormulField* Field, TToolbarButtons& Result) {
            Result = Field == Sub21 ? ToolbarButton(tbNote) : 0;
        };
    }
    QWidget* Row(const QString& Symbol) const { return Auto->findChild<QWidget*>(u"S_"_s + Symbol); }
    // Symbols of the input rows in list order; captions and toolbars are in the same list and are
    // passed over by kind.
    QStringList InputOrder() const
    {
        QStringList Symbols;
        for (int I = 0; I < Auto->Rows().Count(); ++I)
            if (Auto->Rows()[I].Kind == u"TEdit"_s || Auto->Rows()[I].Kind == u"TCheckBox"_s)
                Symbols << Auto->Rows()[I].Field->Symbol();
        return Symbols;
    }

    TFormulField *Sub21 = nullptr, *Sub22 = nullptr, *Sub23 = nullptr;
    QPointer<TFrame_AutoField> Auto;
};

} // namespace

TEST_F(AutoFrameWithManager, BuildsOneRowPerSubFieldInEntryOrder)
{
    manager->GoToField(u"20"_s, QString());
    ASSERT_TRUE(Auto);
    EXPECT_EQ(Auto->l_Caption->text(), u"Podpola do poz."_s + doc->FindField(u"20"_s)->GetNumberText());
    // Not in the entry order: last, and no tab stop.
    EXPECT_EQ(InputOrder(), QStringList({u"22"_s, u"21"_s, u"23"_s}));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(Row(u"23"_s)));
    // The policy is a set of flags, so the Tab bit is tested alone: 23 may still take the focus in
    // other ways.
    EXPECT_FALSE(Row(u"23"_s)->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(Row(u"22"_s)->focusPolicy() & Qt::TabFocus);
    for (const QString& S : {u"21"_s, u"22"_s}) {
        auto* Edit = qobject_cast<QLineEdit*>(Row(S));
        ASSERT_TRUE(Edit) << S.toStdString();
        EXPECT_EQ(Edit->width(), Auto->GetFieldRect().width());
        // Its caption stands right above it.
        QLabel* Caption = nullptr;
        // Captions are found by their text, which equals the link name of the sub-field.
        for (QLabel* L : Auto->RowsParent()->findChildren<QLabel*>())
            if (L->text() == doc->FindField(S)->LinkName())
                Caption = L;
        ASSERT_TRUE(Caption);
        EXPECT_LT(Caption->y(), Edit->y());
    }
}

TEST_F(AutoFrameWithManager, SubFieldWithButtonsGetsItsToolbarUnderItsControl)
{
    manager->GoToField(u"20"_s, QString());
    ASSERT_TRUE(Auto);
    QWidget* Edit = Row(u"21"_s);
    auto* Bar = Auto->findChild<TFrame_FieldToolbar*>(u"T21"_s);
    ASSERT_TRUE(Bar);
    EXPECT_EQ(Bar->Field(), Sub21);
    EXPECT_EQ(Bar->Control(), Edit);
    EXPECT_GE(Bar->y(), Edit->y() + Edit->height());
    // In the list of rows the toolbar comes right after the control it serves.
    EXPECT_EQ(Auto->Rows().IndexOfControl(Bar), Auto->Rows().IndexOfControl(Edit) + 1);
    EXPECT_EQ(Auto->findChild<TFrame_FieldToolbar*>(u"T22"_s), nullptr);
}

TEST_F(AutoFrameWithManager, TabInsideIsForgottenSoALaterClickElsewhereMovesNowhere)
{
    manager->GoToField(u"20"_s, QString());
    ASSERT_TRUE(Auto);
    Row(u"22"_s)->setFocus();
    QTest::keyClick(Row(u"22"_s), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Row(u"21"_s));
    QCoreApplication::processEvents();
    // The mark left by Tab must be gone once the events have run; otherwise the next loss of focus
    // would pass for a Tab and move on to another field.
    EXPECT_FALSE(Auto->TabPending());
    view->setFocus();   // the user clicks elsewhere
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Losing the focus alone does not close the frame, and 20 is still the edited field.
    EXPECT_TRUE(Auto);
    EXPECT_EQ(edited(), u"20"_s);
}

TEST_F(AutoFrameWithManager, NextButtonStoresTheRowsAndLeavesTheFrame)
{
    manager->GoToField(u"20"_s, QString());
    ASSERT_TRUE(Auto);
    auto* Edit = qobject_cast<QLineEdit*>(Row(u"22"_s));
    Edit->setFocus();
    QTest::keyClicks(Edit, u"15"_s);
    Auto->b_Next->click();
    // Storing, closing and moving on are spread over several rounds of the event loop, so one
    // round may not be enough.
    for (int I = 0; I < 4; ++I)
        QCoreApplication::processEvents();
    EXPECT_FALSE(Auto);
    EXPECT_NE(edited(), u"20"_s);
    EXPECT_EQ(Sub22->GetValueText(), u"15"_s);
}

TEST_F(AutoFrameWithManager, TallerThanThePageScrollsAndWidens)
{
    manager->GoToField(u"20"_s, QString());
    ASSERT_TRUE(Auto);
    const int Width = Auto->width();
    // All rows fit at first, so there is nothing to scroll.
    EXPECT_EQ(Auto->RowsBox()->verticalScrollBar()->maximum(), 0);
    // Makes the page too low for the frame. UpdateFrame then lets the rows scroll and widens the
    // frame by 30.
    view->resize(900, 190);
    Auto->UpdateFrame();
    EXPECT_EQ(Auto->width(), Width + 30);
    EXPECT_GT(Auto->RowsBox()->verticalScrollBar()->maximum(), 0);
}

TEST(AutoFieldFrame, FieldWithoutDocumentGivesAnEmptyFrame)
{
    QWidget Window;
    TFormulField Lone;
    Lone.SetSymbol(u"5"_s);
    // The cast gives the null host a type, as a bare nullptr would not say which kind of host is
    // meant.
    auto* Frame = TFrame_FormulField::Create<TFrame_AutoField>(&Window, nullptr, &Lone, QRect(),
                                                               static_cast<TFormulFrameHost*>(nullptr));
    EXPECT_TRUE(Frame->l_Caption->text().isEmpty());
    EXPECT_EQ(Frame->Rows().Count(), 0);
    // Deleted by hand because Lone is destroyed before Window: left to its parent, the frame would
    // outlive the field it was made for.
    delete Frame;
}

TEST(AutoFieldFrame, AddListKeepsOneRowPerFieldAndKind)
{
    // An entry is known by its field and kind together. Add returns the index of the entry, and -1
    // as the position appends.
    TAddList Rows;
    TFormulField A, B;
    QWidget W1, W2, W3;
    EXPECT_EQ(Rows.Add(&W1, &A, -1, u"TEdit"_s), 0);
    EXPECT_EQ(Rows.Add(&W2, &B, -1, u"TEdit"_s), 1);
    // The pair of A and TEdit is already there, so its index 0 comes back and the list does not
    // grow.
    EXPECT_EQ(Rows.Add(&W3, &A, -1, u"TEdit"_s), 0);   // already there
    // The same field with another kind is a new entry. Put in at 1, it moves B from 1 to 2.
    EXPECT_EQ(Rows.Add(&W3, &A, 1, u"TFrame_FieldToolbar"_s), 1);
    EXPECT_EQ(Rows.Count(), 3);
    EXPECT_EQ(Rows.FindControl(&B, u"TEdit"_s), &W2);
    EXPECT_EQ(Rows.IndexOfControl(&W2), 2);
    Rows.Remove(&W3);
    // A missing entry gives -1 from IndexOf and null from FindControl.
    EXPECT_EQ(Rows.IndexOf(&A, u"TFrame_FieldToolbar"_s), -1);
    EXPECT_EQ(Rows.FindControl(&A, u"TLabel"_s), nullptr);
}
