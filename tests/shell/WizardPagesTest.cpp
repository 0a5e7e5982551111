// The new-return wizard's pages on their own, with a stand-in wizard that records what the
// pages ask of it and runs the page-state update after every click as the wizard does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

#include "platform/Questions.h"
#include "pitwindow/NewReturnPages.h"

using namespace Qt::StringLiterals;

namespace {

// Stands in for the wizard during a test. A page reports each click here, the click is noted by
// the button's object name, the optional link rules run and the page is then told to update. By
// the time a simulated click returns, the enabled states and counts a test looks at are therefore
// already settled. Help requests and requests for the alone tab are only recorded, so nothing else
// on the page moves because of them.
class TRecordingWizard : public TWizardHost {
public:
    // Not owned. It must be set before the first click, because ButtonClicked uses it without a
    // check.
    TWizardPage* Page = nullptr;
    QStringList Clicks;
    int MouseDowns = 0;
    QStringList Help;
    int AloneLater = 0;
    // Stands in for the link rules the wizard applies before the page-state update.
    std::function<void()> LinkRules;

    // The order matters: the rules may enable or disable buttons, and the update must see the
    // result within the same click. With a rule that disables b_PITZG38, a click on b_PITM is
    // enough to switch off the count belonging to b_PITZG38.
    void ButtonClicked(QAbstractButton* Button) override
    {
        // A null button leaves an empty name in the list, so the number of entries still equals
        // the number of calls.
        Clicks << (Button ? Button->objectName() : QString());
        if (LinkRules)
            LinkRules();
        Page->UpdatePageState(Button);
    }
    void ButtonMouseDown() override { ++MouseDowns; }
    void ShowFormHelp(const QString& Symbol) override { Help << Symbol; }
    void SelectAloneLater() override { ++AloneLater; }
};

// A page on screen with its recording wizard, ready for simulated input. The page is given the
// address of the Wizard member, so an object of this type has to stay where it was built and is
// not to be moved.
struct TShownPage {
    std::unique_ptr<TWizardPage> Page;
    TRecordingWizard Wizard;

    // The two sides are joined before the page shows, so anything the page reports while showing
    // finds a wizard. The waits for exposure and activation come before any test step because
    // focus and key events depend on an active window.
    explicit TShownPage(TWizardPageKind Kind)
        : Page(CreateWizardPage(Kind, nullptr))
    {
        Wizard.Page = Page.get();
        Page->SetWizard(&Wizard);
        Page->resize(760, 600);
        Page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
        Page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Page.get()));
        // Sets the starting state by calling the page directly. As the wizard is passed by, Clicks
        // is still empty when the test begins and no link rule has run.
        Page->UpdatePageState(nullptr);
    }
    // An unchecked cast: it relies on CreateWizardPage making pages that derive from
    // TWizardPageBase for every kind used here.
    TWizardPageBase* Base() const { return static_cast<TWizardPageBase*>(Page.get()); }
    QAbstractButton* B(const QString& Name) const
    {
        // A missing button is reported with EXPECT because the fatal ASSERT macros cannot be used
        // in a function that returns a value. The caller still gets the null pointer and has to
        // stop by itself, as Click does.
        QAbstractButton* b = Page->Button(Name);
        EXPECT_NE(b, nullptr) << Name.toStdString();
        return b;
    }
    // The search starts at the parent, so a group passed in yields the group around it and not
    // itself. Null means that the widget lies in no group.
    TWizardRollOut* GroupOf(const QWidget* Widget) const
    {
        for (QObject* o = Widget->parent(); o; o = o->parent())
            if (auto* g = qobject_cast<TWizardRollOut*>(o))
                return g;
        return nullptr;
    }
    // Opens the group holding Widget by a click on its caption, as the user does.
    void OpenGroupOf(const QWidget* Widget) const
    {
        // A widget outside any group is a failure here, so callers that may hold one ask GroupOf
        // first. The caption is clicked only while the group is closed, since a click on an open
        // group's caption closes it. A failed ASSERT leaves this function only; the calling test
        // goes on.
        TWizardRollOut* g = GroupOf(Widget);
        ASSERT_NE(g, nullptr);
        if (!g->IsExpanded())
            QTest::mouseClick(g->Header(), Qt::LeftButton);
        ASSERT_TRUE(g->IsExpanded());
    }
    // The group is opened first so that the button is on screen when the mouse event is aimed at
    // it. Opening one group closes the one open before, so a test that clicks through several
    // groups ends with only the last of them open.
    void Click(const QString& Name) const
    {
        QAbstractButton* b = B(Name);
        ASSERT_TRUE(b);
        if (GroupOf(b))
            OpenGroupOf(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

// The return panel's buttons lie in no group.
void openIfGrouped(const TShownPage& P, QWidget* W)
{
    // OpenGroupOf fails for a widget without a group, hence the question first.
    if (P.GroupOf(W))
        P.OpenGroupOf(W);
}

// Two buttons of one page that exclude each other, in the order the test presses them.
struct TPairCase {
    TWizardPageKind Kind;
    const char* First;
    const char* Second;
};

class ExclusivePair : public ::testing::TestWithParam<TPairCase> {};

TEST_P(ExclusivePair, PressingOneReleasesTheOtherAndASecondClickReleasesIt)
{
    const TPairCase c = GetParam();
    TShownPage p(c.Kind);
    // The wife's buttons end in _om and lie on the second tab, which must be shown before they can
    // be clicked: b_PIT28DG_om selects tab 1, while b_PIT37_op stays on tab 0. The cast holds for
    // the Separate kind only, so the kind is compared first.
    if (c.Kind == TWizardPageKind::Separate && QString::fromLatin1(c.First).endsWith(u"_om"_s))
        static_cast<TForm_MalzonkowieO*>(p.Page.get())->SetCurrentTab(1);
    QAbstractButton* first = p.B(QString::fromLatin1(c.First));
    QAbstractButton* second = p.B(QString::fromLatin1(c.Second));

    // The states run from first on, to second on with first off, to both off. The last step sets
    // the pair apart from ordinary radio buttons: no choice at all is allowed. The mouse is used
    // directly, without opening a group, because these buttons lie in none.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->isChecked());
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(second->isChecked());
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(second->isChecked());
    EXPECT_FALSE(first->isChecked());
    // The wizard hears of every click once, the mouse press before it.
    EXPECT_EQ(p.Wizard.Clicks, QStringList({first->objectName(), second->objectName(), second->objectName()}));
    EXPECT_EQ(p.Wizard.MouseDowns, 3);
}

// Some rows press PIT 36 first and others PIT 37, so the release is tried in both directions. The
// Separate rows cover one pair on each spouse's tab.
INSTANTIATE_TEST_SUITE_P(
    WizardPages, ExclusivePair,
    ::testing::Values(TPairCase{TWizardPageKind::Alone, "b_PIT36", "b_PIT37"},
                      TPairCase{TWizardPageKind::Alone, "b_PIT28N", "b_PIT28DG"},
                      TPairCase{TWizardPageKind::SingleParent, "b_PIT37", "b_PIT36"},
                      TPairCase{TWizardPageKind::Joint, "b_PIT36_w", "b_PIT37_w"},
                      TPairCase{TWizardPageKind::Separate, "b_PIT37_op", "b_PIT36_op"},
                      TPairCase{TWizardPageKind::Separate, "b_PIT28DG_om", "b_PIT28N_om"}));

// Tab reaches the return buttons, and the one it is on is drawn so, chosen or not.
TEST(WizardPages, TheReturnButtonWithTheFocusShowsIt)
{
    // Two pictures of the same button are compared, one without and one with the focus. This is
    // done once while the button is not chosen and once while it is, so the difference can come
    // from the focus alone and not from the chosen look.
    TShownPage p(TWizardPageKind::Alone);
    QAbstractButton* pit36 = p.B(u"b_PIT36"_s);
    QAbstractButton* pit37 = p.B(u"b_PIT37"_s);
    for (const bool chosen : {false, true}) {
        if (chosen)
            p.Click(u"b_PIT37"_s);
        // On the second pass the click before may have left the focus on PIT 37, so it is moved
        // away before the picture without focus is taken.
        pit36->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pit36->hasFocus());
        const QImage without = pit37->grab().toImage();
        // Tab is pressed until the button has the focus, four times at most, so the test does not
        // depend on how many controls lie between the two. The key goes to the window, which hands
        // it to whichever widget has the focus at that moment.
        for (int i = 0; i < 4 && !pit37->hasFocus(); ++i)
            QTest::keyClick(p.Page->windowHandle(), Qt::Key_Tab);
        ASSERT_TRUE(pit37->hasFocus()) << chosen;
        EXPECT_NE(pit37->grab().toImage(), without) << chosen;
    }
}

TEST(WizardPages, OtherReturnsToggleOnTheirOwn)
{
    TShownPage p(TWizardPageKind::Alone);
    // PIT 36L, 36, 38 and 37 are pressed in turn. Only the last press releases anything, namely
    // PIT 36; the other two stay chosen through both changes of the pair.
    p.Click(u"b_PIT36L"_s);
    p.Click(u"b_PIT36"_s);
    p.Click(u"b_PIT38"_s);
    p.Click(u"b_PIT37"_s);
    EXPECT_TRUE(p.B(u"b_PIT36L"_s)->isChecked());
    EXPECT_TRUE(p.B(u"b_PIT38"_s)->isChecked());
    EXPECT_TRUE(p.B(u"b_PIT37"_s)->isChecked());
    EXPECT_FALSE(p.B(u"b_PIT36"_s)->isChecked());
}

// A button, the count field it governs and the highest count allowed. The lowest is 1 in every
// row, so it is not part of the case.
struct TCountCase {
    TWizardPageKind Kind;
    const char* Button;
    const char* Count;
    int Max;
};

class CountField : public ::testing::TestWithParam<TCountCase> {};

TEST_P(CountField, EnabledAndFocusedWhileItsButtonIsChosenWithinItsLimits)
{
    // The test goes through the field's whole life: off with the value 1, on and focused after the
    // click, held to its limits, and off again after the second click.
    const TCountCase c = GetParam();
    TShownPage p(c.Kind);
    QAbstractButton* button = p.B(QString::fromLatin1(c.Button));
    QSpinBox* count = p.Page->CountEdit(QString::fromLatin1(c.Count));
    ASSERT_TRUE(button && count);
    EXPECT_EQ(count->minimum(), 1);
    EXPECT_EQ(count->maximum(), c.Max);
    EXPECT_EQ(count->value(), 1);
    EXPECT_FALSE(count->isEnabled());

    // Every row needs a button that lies in a group, because this call fails for one that does
    // not.
    p.OpenGroupOf(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(count->isEnabled());
    // The page's own focus widget is asked, so the click must have moved the focus from the button
    // on to the count.
    EXPECT_EQ(p.Page->focusWidget(), count);
    // QSpinBox pulls a value outside its range to the nearest limit. For a maximum of 20, setting
    // 25 gives 20, and setting 0 gives 1.
    count->setValue(c.Max + 5);
    EXPECT_EQ(count->value(), c.Max);
    count->setValue(0);
    EXPECT_EQ(count->value(), 1);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(count->isEnabled());
}

// The count names are spelled with Ile, ile or ILE from row to row. They have to match the names
// on the page, so they are not to be evened out. Both b_PITB36 and b_PITB appear with e_ILEPITB,
// the one field they share.
INSTANTIATE_TEST_SUITE_P(
    WizardPages, CountField,
    ::testing::Values(TCountCase{TWizardPageKind::Alone, "b_PITO36", "e_IlePITO36", 20},
                      TCountCase{TWizardPageKind::Alone, "b_PITO28", "e_IlePITO28", 20},
                      TCountCase{TWizardPageKind::Alone, "b_PITZG", "e_IlePITZG", 10},
                      TCountCase{TWizardPageKind::Alone, "b_PITZG36L", "e_IlePITZG36L", 10},
                      TCountCase{TWizardPageKind::Alone, "b_PITZG38", "e_IlePITZG38", 10},
                      TCountCase{TWizardPageKind::Alone, "b_PITM", "e_IlePITM", 2},
                      TCountCase{TWizardPageKind::Alone, "b_PITB36", "e_ILEPITB", 5},
                      TCountCase{TWizardPageKind::Alone, "b_PITB", "e_ILEPITB", 5},
                      TCountCase{TWizardPageKind::Alone, "b_PIT28A", "e_ilePIT28A", 4},
                      TCountCase{TWizardPageKind::Alone, "b_PIT28B", "e_ilePIT28B", 3},
                      TCountCase{TWizardPageKind::Alone, "b_SSERA", "e_ileSSERA", 5},
                      TCountCase{TWizardPageKind::Alone, "b_SSEA", "e_IleSSEA", 5},
                      TCountCase{TWizardPageKind::SingleParent, "b_PITM", "e_IlePITM", 2},
                      TCountCase{TWizardPageKind::Joint, "b_PITO_w", "e_IlePITO_w", 20},
                      TCountCase{TWizardPageKind::Joint, "b_PITO28_wm", "e_IlePITO28_wm", 20},
                      TCountCase{TWizardPageKind::Joint, "b_PIT28A_p", "e_ilePIT28A_p", 4},
                      TCountCase{TWizardPageKind::Joint, "b_PIT28A_m", "e_IlePIT28A_m", 4},
                      TCountCase{TWizardPageKind::Joint, "b_PITZG38_m", "e_IlePITZG38_m", 10},
                      TCountCase{TWizardPageKind::Joint, "b_PITM_p", "e_IlePITM_p", 2},
                      TCountCase{TWizardPageKind::Separate, "b_PITO36_op", "e_IlePITO36_op", 20},
                      TCountCase{TWizardPageKind::Separate, "b_PITB_op", "e_ILEPITB_op", 5}));

TEST(WizardPages, SharedCountAndInformationLabelsFollowEitherButton)
{
    TShownPage p(TWizardPageKind::Alone);
    QSpinBox* pitB = p.Page->CountEdit(u"e_ILEPITB"_s);
    // Both buttons are chosen and then the first is released. The shared count must stay on for
    // the second, so its state has to come from both buttons and not just from the one clicked
    // last.
    p.Click(u"b_PITB36"_s);
    p.Click(u"b_PITB"_s);
    p.Click(u"b_PITB36"_s);
    EXPECT_TRUE(pitB->isEnabled()) << "the PIT/B for PIT-36L is still chosen";
    // One information label serves the three PIT/ZG counts.
    auto* info = p.Page->findChild<QLabel*>(u"l_Info_IlePITZG"_s);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->isEnabled());
    p.Click(u"b_PITZG38"_s);
    EXPECT_TRUE(info->isEnabled());
    // The label follows any of its three buttons, but each count follows its own: with only
    // b_PITZG38 chosen, the label is on while the count of b_PITZG stays off.
    EXPECT_FALSE(p.Page->CountEdit(u"e_IlePITZG"_s)->isEnabled());
    // A disabled button is not chosen, whatever its state: its count stays off.
    p.Wizard.LinkRules = [&] { p.B(u"b_PITZG38"_s)->setEnabled(false); };
    // This click serves only to make the wizard run the rule and the update. b_PITZG38 is not
    // clicked again and so is still checked; being disabled is what turns off its count and
    // labels.
    p.Click(u"b_PITM"_s);
    EXPECT_FALSE(p.Page->CountEdit(u"e_IlePITZG38"_s)->isEnabled());
    EXPECT_FALSE(info->isEnabled());
    EXPECT_FALSE(p.Page->findChild<QLabel*>(u"l_PITZG38"_s)->isEnabled());
}

TEST(WizardPages, PrintFormatBoxOffersThreeLayoutsAndFollowsThePaymentButton)
{
    // Each page kind is built anew with its own payment button and box, so nothing chosen on one
    // page can affect the next.
    for (auto [kind, button, boxName] : {std::tuple{TWizardPageKind::Alone, "b_Prz", "c_prz"},
                                         std::tuple{TWizardPageKind::Joint, "b_Prz_w", "c_prz_w"},
                                         std::tuple{TWizardPageKind::Separate, "b_Prz_op", "c_prz_op"}}) {
        TShownPage p(kind);
        QComboBox* box = p.Page->FormatBox(QString::fromLatin1(boxName));
        ASSERT_TRUE(box) << boxName;
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->itemText(0), u"1 odcinek (na \"przebitce\")"_s);
        EXPECT_EQ(box->itemText(1), u"1x2 (1 strona 2 odcinki)"_s);
        // The space at the end belongs to the expected text, since the comparison is exact.
        EXPECT_EQ(box->itemText(2), u"1x4 (1 strona 4 odcinki) "_s);
        // The second layout is selected from the start, before the box can be used.
        EXPECT_EQ(box->currentIndex(), 1);
        EXPECT_FALSE(box->isEnabled());
        p.Click(QString::fromLatin1(button));
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(p.B(QString::fromLatin1(button))->toolTip(), u"Przelew lub wpłata podatku"_s);
    }
}

TEST(WizardPages, SingleParentOffersNoLinearOrBusinessReturnAndAddsTheOthersOnlyBesideTheScale)
{
    TShownPage p(TWizardPageKind::SingleParent);
    // The controls exist on this page but are hidden, so findChild still returns them. isHidden
    // tells that a widget was hidden itself; isVisible would also be false for a control that
    // merely lies in a closed group.
    for (const char* hidden : {"b_PIT36L", "b_PIT28DG", "l_PIT36L", "l_PIT28DG", "h_pit36L", "b_PITZG36L",
                               "e_IlePITZG36L"})
        EXPECT_TRUE(p.Page->findChild<QWidget*>(QString::fromLatin1(hidden))->isHidden()) << hidden;
    // The PIT 28 help stands beside the rental PIT 28.
    EXPECT_EQ(p.Page->findChild<QWidget*>(u"h_pit28"_s)->parentWidget(), p.B(u"b_PIT28N"_s)->parentWidget());
    EXPECT_FALSE(p.Page->findChild<QWidget*>(u"h_pit28"_s)->isHidden());

    QAbstractButton* pit38 = p.B(u"b_PIT38"_s);
    QAbstractButton* rental = p.B(u"b_PIT28N"_s);
    // With neither PIT 36 nor PIT 37 chosen, the other returns cannot be picked, and their labels
    // are greyed with them.
    EXPECT_FALSE(pit38->isEnabled());
    EXPECT_FALSE(rental->isEnabled());
    EXPECT_FALSE(p.Page->findChild<QLabel*>(u"l_PIT38"_s)->isEnabled());
    p.Click(u"b_PIT37"_s);
    ASSERT_TRUE(pit38->isEnabled());
    EXPECT_TRUE(rental->isEnabled());
    EXPECT_TRUE(p.Page->findChild<QLabel*>(u"l_PIT38"_s)->isEnabled());
    p.Click(u"b_PIT38"_s);
    p.Click(u"b_PIT28N"_s);
    p.Click(u"b_PIT36"_s);   // moves from PIT 37 to PIT 36: the others stay
    EXPECT_TRUE(pit38->isChecked());
    // This second click on PIT 36 leaves neither of the pair chosen. The other returns are then
    // not only disabled but also released, so no choice remains behind a disabled button.
    p.Click(u"b_PIT36"_s);
    EXPECT_FALSE(pit38->isChecked());
    EXPECT_FALSE(rental->isChecked());
    EXPECT_FALSE(pit38->isEnabled());

    // PIT 36L is not offered to a single parent, so the texts leave it out. The alone page has
    // "PIT-36, 36L" in the same label.
    EXPECT_EQ(p.Page->findChild<QLabel*>(u"l_NIP1"_s)->text(), u"- Załącznik do <b>PIT-36</b>"_s);
    EXPECT_EQ(p.Page->findChild<QLabel*>(u"l_NIP3"_s)->text(), u"- Załącznik do <b>PIT-36, 37, 38</b>"_s);
}

TEST(WizardPages, AlonePageKeepsEveryReturn)
{
    TShownPage p(TWizardPageKind::Alone);
    // The counterpart of the single parent page: here PIT 38 and the rental PIT 28 are enabled
    // before anything is chosen, and the linear and business returns are shown.
    for (const char* name : {"b_PIT36", "b_PIT37", "b_PIT36L", "b_PIT28DG", "b_PIT38", "b_PIT28N"}) {
        EXPECT_FALSE(p.B(QString::fromLatin1(name))->isHidden()) << name;
        EXPECT_TRUE(p.B(QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_EQ(p.Page->findChild<QLabel*>(u"l_NIP1"_s)->text(), u"- Załącznik do <b>PIT-36, 36L</b>"_s);
    EXPECT_EQ(p.Page->findChild<QLabel*>(u"l_NIP3"_s)->text(), u"- Załącznik do <b>PIT-36, 36L, 37, 38</b>"_s);
}

TEST(WizardPages, OneGroupOpenAtATimeAndTheStepsShowWhileNoneIs)
{
    TShownPage p(TWizardPageKind::Alone);
    const std::vector<TWizardRollOut*> groups = p.Base()->Groups();
    ASSERT_EQ(groups.size(), 7u);
    QWidget* steps = p.Base()->StepsPanel();
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->objectName(), u"p_Info"_s);
    // This page starts with all its groups closed, which is why the steps are visible without any
    // click.
    for (TWizardRollOut* g : groups)
        EXPECT_FALSE(g->IsExpanded()) << g->objectName().toStdString();
    EXPECT_TRUE(steps->isVisible());

    // Opening the first group hides the steps, opening the second closes the first while the steps
    // stay hidden, and closing the second brings the steps back.
    QTest::mouseClick(groups[0]->Header(), Qt::LeftButton);
    EXPECT_TRUE(groups[0]->IsExpanded());
    EXPECT_FALSE(steps->isVisible());
    QTest::mouseClick(groups[1]->Header(), Qt::LeftButton);
    EXPECT_FALSE(groups[0]->IsExpanded());
    EXPECT_TRUE(groups[1]->IsExpanded());
    EXPECT_FALSE(steps->isVisible());
    QTest::mouseClick(groups[1]->Header(), Qt::LeftButton);
    EXPECT_FALSE(groups[1]->IsExpanded());
    EXPECT_TRUE(steps->isVisible());
    // Alt and the caption's digit open a group from the keyboard.
    QTest::keyClick(p.Page.get(), Qt::Key_4, Qt::AltModifier);
    // The digit counts from 1 and the list from 0, so Alt+4 opens groups[3]. The result is waited
    // for instead of being read straight after the key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return groups[3]->IsExpanded(); }));
}

TEST(WizardPages, AClosedGroupKeepsItsChoiceAndShowsIt)
{
    TShownPage p(TWizardPageKind::Alone);
    p.Click(u"b_PITO36"_s);
    TWizardRollOut* group = p.GroupOf(p.B(u"b_PITO36"_s));
    // Image 3 marks a group that holds a choice and image 1 a group without one. The test sees 3
    // while the group is open and again after it has closed.
    EXPECT_EQ(group->ImageIndex(), 3);
    QTest::mouseClick(group->Header(), Qt::LeftButton);
    ASSERT_FALSE(group->IsExpanded());
    // The body may shrink over some time after the click, so its height is polled. The checks that
    // follow are then made on a fully closed group, where a test based on visibility would miss
    // the choice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return group->Body()->height() == 0; }));
    EXPECT_TRUE(IsButtonActive(p.B(u"b_PITO36"_s), p.Page.get()));
    // A click elsewhere makes the page update again while the group is closed; its choice, picture
    // and count must come through unchanged.
    p.Click(u"b_PIT37"_s);
    EXPECT_EQ(group->ImageIndex(), 3);
    EXPECT_TRUE(p.Page->CountEdit(u"e_IlePITO36"_s)->isEnabled());
    for (TWizardRollOut* other : p.Base()->Groups()) {
        if (other == group)
            continue;
        EXPECT_EQ(other->ImageIndex(), 1) << other->objectName().toStdString();
    }
}

TEST(WizardPages, TabPassesOverTheControlsOfClosedGroups)
{
    TShownPage p(TWizardPageKind::Alone);
    // The two clicks open the first group and close it again, so every group is closed afterwards.
    // Tab from the second caption must then pass over that group's own controls and land on the
    // third caption.
    QTest::mouseClick(p.Base()->Groups()[0]->Header(), Qt::LeftButton);
    QTest::mouseClick(p.Base()->Groups()[0]->Header(), Qt::LeftButton);
    p.Base()->Groups()[1]->Header()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), p.Base()->Groups()[2]->Header());
}

TEST(WizardPages, JointPageStartsWithTheExtraReturnsOpen)
{
    TShownPage p(TWizardPageKind::Joint);
    auto* extra = p.Page->findChild<TWizardRollOut*>(u"r_zeznania"_s);
    ASSERT_TRUE(extra);
    // Unlike on the alone page, one group is open at the start, so the steps are hidden from the
    // beginning. Its caption carries the digit 0, so on this page a digit cannot be taken as the
    // place in the list.
    EXPECT_TRUE(extra->IsExpanded());
    EXPECT_EQ(extra->Caption(), u"&0. Dodatkowe zeznania - PIT-38 i PIT-28"_s);
    EXPECT_FALSE(p.Base()->StepsPanel()->isVisible());
    EXPECT_EQ(p.Base()->StepsPanel()->objectName(), u"p_Info_w"_s);
    EXPECT_EQ(p.Base()->Groups().size(), 8u);
}

TEST(WizardPages, SeparationIsRefusedWithAnInformationAndTheAloneTab)
{
    // The scripted answerer is put in place before the page exists, so the question raised by the
    // click is recorded here and no real message window has to be closed.
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope(answers);
    TShownPage p(TWizardPageKind::Separate);
    QCheckBox* box = p.Page->CheckBox(u"cb_Separacja"_s);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), u"Orzeczona separacja"_s);
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(answers->asked().size(), 1u);
    const Questions::Question& q = answers->asked()[0].question;
    EXPECT_EQ(q.caption, u"Rozliczenia małżonków w separacji"_s);
    EXPECT_EQ(q.text, u"Dla rozliczenia małżonków będących w separacji orzeczonej przez sąd należy "
                      u"utworzyć\nodrębne zeznania dwóch podatników."_s);
    EXPECT_EQ(q.kind, Questions::Kind::Information);
    // The tick is taken back after the message, and the wizard is asked once for the alone tab.
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(p.Wizard.AloneLater, 1);
    // Set by the wizard (a kept separation), the same.
    box->setChecked(true);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(p.Wizard.AloneLater, 2);
    EXPECT_EQ(answers->asked().size(), 2u);
}

TEST(WizardPages, SpousesSeparatelyShareTheHousingDeductionForms)
{
    TShownPage p(TWizardPageKind::Separate);
    auto* page = static_cast<TForm_MalzonkowieO*>(p.Page.get());
    EXPECT_EQ(page->CurrentTab(), 0);
    QAbstractButton* husbandD = p.B(u"b_PITD_op"_s);
    QAbstractButton* wifeD = p.B(u"b_PITD_om"_s);
    QAbstractButton* husband2K = p.B(u"b_PIT2K_op"_s);
    QAbstractButton* wife2K = p.B(u"b_PIT2K_om"_s);

    // Each spouse has a button for the same form. A click on the husband's sets the wife's as
    // well, though her tab is not shown.
    p.Click(u"b_PITD_op"_s);
    EXPECT_TRUE(wifeD->isChecked());
    p.Click(u"b_PIT2K_op"_s);
    EXPECT_TRUE(wife2K->isChecked());

    page->SetCurrentTab(1);
    // The link works from the wife's side too. Her button was already set by the husband's click,
    // so this click releases both, and the later click on it sets both again.
    p.Click(u"b_PITD_om"_s);
    EXPECT_FALSE(husbandD->isChecked());
    EXPECT_FALSE(wifeD->isChecked());
    p.Click(u"b_PIT2K_om"_s);
    EXPECT_FALSE(husband2K->isChecked());
    p.Click(u"b_PITD_om"_s);
    EXPECT_TRUE(husbandD->isChecked());

    // The rules enable the husband's buttons only; the wife's follow after the click and
    // on a change of tab.
    p.Wizard.LinkRules = [&] { husband2K->setEnabled(false); };
    // Any click would do here. It runs the rule, which disables the husband's button, and the
    // update then carries that state over to the wife's.
    p.Click(u"b_PIT36_om"_s);
    EXPECT_FALSE(wife2K->isEnabled());
    // The husband's button is enabled without a click, so no update runs. The change of tab alone
    // has to bring the wife's button into line.
    husband2K->setEnabled(true);
    page->SetCurrentTab(0);
    EXPECT_TRUE(wife2K->isEnabled());
}

TEST(WizardPages, ChoicesOnTheTabNotShownStillCount)
{
    TShownPage p(TWizardPageKind::Separate);
    auto* page = static_cast<TForm_MalzonkowieO*>(p.Page.get());
    page->SetCurrentTab(1);
    p.Click(u"b_PIT37_om"_s);
    page->SetCurrentTab(0);
    // The wife's tab is hidden by now, so the choice has to be read from the button's state and
    // not from whether it can be seen.
    EXPECT_TRUE(IsButtonActive(p.B(u"b_PIT37_om"_s), p.Page.get()));
    // The wife's group captions take no shortcut while her tab is not shown.
    QTest::keyClick(p.Page.get(), Qt::Key_2, Qt::AltModifier);
    // Both spouses have a group for the digit 2. Waiting for the husband's to open also ensures
    // that the key has been handled before the wife's is checked to be still closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.Page->findChild<TWizardRollOut*>(u"ro_DG_op"_s)->IsExpanded(); }));
    EXPECT_FALSE(p.Page->findChild<TWizardRollOut*>(u"rok_DG_om"_s)->IsExpanded());
}

// A help button and the form symbol the wizard must be asked for.
struct THelpCase {
    TWizardPageKind Kind;
    const char* Button;
    const char* Symbol;
};

class HelpButton : public ::testing::TestWithParam<THelpCase> {};

TEST_P(HelpButton, AsksTheWizardForTheHelpOfItsForm)
{
    const THelpCase c = GetParam();
    TShownPage p(c.Kind);
    auto* help = p.Page->findChild<QAbstractButton*>(QString::fromLatin1(c.Button));
    ASSERT_TRUE(help) << c.Button;
    // Some help buttons lie in groups and others on the return panel, and both kinds run through
    // this one test.
    openIfGrouped(p, help);
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(p.Wizard.Help, QStringList{QString::fromLatin1(c.Symbol)});
    // Help does not count as a choice: it reaches the wizard through ShowFormHelp only, so no link
    // rules or page update follow.
    EXPECT_TRUE(p.Wizard.Clicks.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(WizardPages, HelpButton,
                         ::testing::Values(THelpCase{TWizardPageKind::Alone, "h_pit36", "PIT36_12"},
                                           THelpCase{TWizardPageKind::Alone, "h_pit36L", "PIT36L_4"},
                                           THelpCase{TWizardPageKind::Alone, "h_pit37", "PIT37_12"},
                                           THelpCase{TWizardPageKind::Alone, "h_pit38", "PIT38_4"},
                                           THelpCase{TWizardPageKind::Alone, "h_pit28", "PIT28_13"},
                                           THelpCase{TWizardPageKind::Alone, "h_pitD", "PITD_19"},
                                           THelpCase{TWizardPageKind::Alone, "h_pito", "PITO_15"},
                                           THelpCase{TWizardPageKind::Alone, "h_PITZG", "PITZG_2"},
                                           THelpCase{TWizardPageKind::SingleParent, "h_pit28", "PIT28_13"},
                                           THelpCase{TWizardPageKind::Joint, "h_PITD_w", "PITD_19"},
                                           THelpCase{TWizardPageKind::Joint, "h_pit28", "PIT28_13"},
                                           THelpCase{TWizardPageKind::Joint, "h_PITZG_wp", "PITZG_2"},
                                           THelpCase{TWizardPageKind::Separate, "h_PITZG_op", "PITZG_2"}));

// The wizard preselects a modified set's forms before it shows the page.
TEST(WizardPages, ChoicesCountBeforeThePageIsShown)
{
    // TShownPage is not used because it shows the page and updates it first. Here the page is
    // never shown, and the only updates are those that the clicks cause.
    std::unique_ptr<TWizardPage> page(CreateWizardPage(TWizardPageKind::Separate, nullptr));
    TRecordingWizard wizard;
    wizard.Page = page.get();
    page->SetWizard(&wizard);
    // click() acts without the mouse and does nothing on a disabled button, so these buttons must
    // be enabled on a page that has only just been made.
    page->Button(u"b_PIT37_om"_s)->click();
    page->Button(u"b_PITO36_om"_s)->click();
    EXPECT_TRUE(IsButtonActive(page->Button(u"b_PIT37_om"_s), page.get()));
    // isEnabled does not depend on the page being shown, so the count can be checked here like on
    // a visible page.
    EXPECT_TRUE(page->CountEdit(u"e_IlePITO36_om"_s)->isEnabled());
    EXPECT_EQ(wizard.Clicks, QStringList({u"b_PIT37_om"_s, u"b_PITO36_om"_s}));
}

TEST(WizardPages, TheNip3HelpIsHidden)
{
    TShownPage p(TWizardPageKind::Alone);
    EXPECT_TRUE(p.Page->findChild<QWidget*>(u"h_NIP3"_s)->isHidden());
}

TEST(WizardPages, InformationLabelsGrowUnderTheMouseWhileEnabled)
{
    TShownPage p(TWizardPageKind::Alone);
    auto* info = p.Page->findChild<QLabel*>(u"l_Info_IlePITO36"_s);
    ASSERT_TRUE(info);
    // The events are sent straight to the label, so the result does not depend on where the real
    // pointer is. sendEvent leaves ownership with the caller, so one enter event can serve twice.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(info, &enter);
    EXPECT_EQ(info->font().pointSize(), 8) << "disabled: unchanged";
    // Choosing the button enables the label; the same enter event that changed nothing before now
    // raises the font from 8 to 9 points, and leaving restores it.
    p.Click(u"b_PITO36"_s);
    QApplication::sendEvent(info, &enter);
    EXPECT_EQ(info->font().pointSize(), 9);
    QApplication::sendEvent(info, &leave);
    EXPECT_EQ(info->font().pointSize(), 8);
}

// Every component the link table names, on the page it names it.
QStringList aloneButtons()
{
    // Bare names, which namesOf completes with a prefix and, for spouses taxed separately, a
    // suffix: PITD becomes b_PITD alone and b_PITD_op for the husband.
    return {u"PIT28DG"_s, u"PIT28N"_s, u"PIT36"_s,   u"PIT36L"_s,  u"PIT37"_s,   u"PIT38"_s,  u"PITD"_s,
            u"PIT2K"_s,   u"PITO28"_s, u"PITO36"_s,  u"PIT28A"_s,  u"PIT28B"_s,  u"PITM"_s,   u"PITZG"_s,
            u"PITZG36L"_s, u"PITZG38"_s, u"PITB36"_s, u"PITB"_s,   u"PITZ"_s,    u"SSER"_s,   u"SSERA"_s,
            u"SSEA"_s,    u"NIP1"_s,   u"NIPB"_s,    u"NIPC"_s,    u"NIP1_28"_s, u"NIPB_28"_s, u"NIPC_28"_s,
            u"NIP3"_s,    u"NIP3_28"_s, u"Prz"_s};
}
QStringList aloneCounts()
{
    // There are fewer counts than buttons, as many buttons have none and ILEPITB serves two of
    // them.
    return {u"IlePITO28"_s, u"IlePITO36"_s, u"ilePIT28A"_s,   u"ilePIT28B"_s, u"IlePITM"_s, u"IlePITZG"_s,
            u"IlePITZG36L"_s, u"IlePITZG38"_s, u"ILEPITB"_s, u"ileSSERA"_s,  u"IleSSEA"_s};
}

// Full object names, one list for each way of looking them up. An empty list means that nothing of
// that sort is checked for the page.
struct TNames {
    QStringList Buttons, Counts, Formats, Checks, Groups;
};

TNames namesOf(TWizardPageKind Kind)
{
    auto suffixed = [](const QStringList& Names, const QString& Prefix, const QString& Suffix) {
        QStringList out;
        for (const QString& n : Names)
            out << Prefix + n + Suffix;
        return out;
    };
    switch (Kind) {
    case TWizardPageKind::Alone:
    case TWizardPageKind::SingleParent:
        // The single parent page shares the alone list. The controls it does not offer are only
        // hidden, so they are still found by name.
        return {suffixed(aloneButtons(), u"b_"_s, {}), suffixed(aloneCounts(), u"e_"_s, {}), {u"c_prz"_s}, {}, {}};
    case TWizardPageKind::Separate: {
        TNames n;
        // Every name of the alone page occurs twice here, once for each spouse, on the two tabs of
        // one page.
        for (const QString& s : {u"_op"_s, u"_om"_s}) {
            n.Buttons << suffixed(aloneButtons(), u"b_"_s, s);
            n.Counts << suffixed(aloneCounts(), u"e_"_s, s);
            n.Formats << u"c_prz"_s + s;
        }
        n.Checks = {u"cb_Separacja"_s};
        // The prefixes ro_ and rok_ are mixed, even between the same groups of the two spouses
        // (ro_DG_op, rok_DG_om), so these names are written out and not built from the suffix.
        n.Groups = {u"ro_odliczenia_op"_s, u"ro_DG_op"_s,    u"ro_sse_op"_s,   u"ro_zagr_op"_s, u"ro_nip3_op"_s,
                    u"ro_nip1_op"_s,       u"ro_przel_op"_s, u"ro_odliczenia_om"_s, u"rok_DG_om"_s, u"ro_sse_om"_s,
                    u"rok_zagr_om"_s,      u"ro_nip3_om"_s,  u"rok_nip1_om"_s, u"ro_przel_om"_s};
        return n;
    }
    case TWizardPageKind::Joint:
        // Written out in full because the suffix varies from form to form: _w, _p, _m, _wp or _wm.
        // The braces fill the lists in the order Buttons, Counts, Formats, Checks, Groups.
        return {{u"b_PIT36_w"_s,   u"b_PIT37_w"_s,   u"b_PIT28N_p"_s,   u"b_PIT28N_m"_s,  u"b_PIT38_p"_s,
                 u"b_PIT38_m"_s,   u"b_PITD_w"_s,    u"b_PIT2K_w"_s,    u"b_PITO_w"_s,    u"b_PITO28_wp"_s,
                 u"b_PITO28_wm"_s, u"b_Prz_w"_s,     u"b_PITM_p"_s,     u"b_PITM_m"_s,    u"b_PITZG_p"_s,
                 u"b_PITZG_m"_s,   u"b_PITZG38_p"_s, u"b_PITZG38_m"_s,  u"b_PITB_p"_s,    u"b_PITB_m"_s,
                 u"b_PITZ_p"_s,    u"b_PITZ_m"_s,    u"b_SSER_p"_s,     u"b_SSER_m"_s,    u"b_SSERA_p"_s,
                 u"b_SSERA_m"_s,   u"b_SSEA_p"_s,    u"b_SSEA_m"_s,     u"b_NIP1_p"_s,    u"b_NIPB_p"_s,
                 u"b_NIPC_p"_s,    u"b_NIP1_m"_s,    u"b_NIPB_m"_s,     u"b_NIPC_m"_s,    u"b_NIP3_p"_s,
                 u"b_NIP3_m"_s,    u"b_PIT28A_p"_s,  u"b_PIT28A_m"_s},
                {u"e_IlePITO_w"_s, u"e_IlePITO28_wp"_s, u"e_IlePITO28_wm"_s, u"e_IlePITM_p"_s, u"e_IlePITM_m"_s,
                 u"e_IlePITZG_p"_s, u"e_IlePITZG_m"_s, u"e_IlePITZG38_p"_s, u"e_IlePITZG38_m"_s, u"e_ILEPITB_p"_s,
                 u"e_ILEPITB_m"_s, u"e_ileSSERA_p"_s, u"e_ileSSERA_m"_s, u"e_IleSSEA_p"_s, u"e_IleSSEA_m"_s,
                 u"e_ilePIT28A_p"_s, u"e_IlePIT28A_m"_s},
                {u"c_prz_w"_s},
                {u"cb_6a"_s},
                {u"r_zeznania"_s}};
    }
    // A kind without a case would get empty lists, and the name test would then pass without
    // looking at anything. A new kind therefore needs its own case above.
    return {};
}

class LinkTableNames : public ::testing::TestWithParam<TWizardPageKind> {};

TEST_P(LinkTableNames, EveryComponentTheLinkTableNamesIsOnThePageOnce)
{
    TShownPage p(GetParam());
    const TNames names = namesOf(GetParam());
    for (const QString& n : names.Buttons) {
        QAbstractButton* b = p.Page->Button(n);
        // This has to be fatal, because the next line uses the pointer.
        ASSERT_TRUE(b) << n.toStdString();
        EXPECT_TRUE(b->isCheckable()) << n.toStdString();
        // Button returns a single widget and cannot reveal a second one of the same name.
        // findChildren searches the whole page, both tabs included, so a duplicate name gives 2
        // and fails.
        EXPECT_EQ(p.Page->findChildren<QAbstractButton*>(n).size(), 1) << n.toStdString();
    }
    for (const QString& n : names.Counts)
        EXPECT_TRUE(p.Page->CountEdit(n)) << n.toStdString();
    for (const QString& n : names.Formats)
        EXPECT_TRUE(p.Page->FormatBox(n)) << n.toStdString();
    for (const QString& n : names.Checks)
        EXPECT_TRUE(p.Page->CheckBox(n)) << n.toStdString();
    for (const QString& n : names.Groups)
        EXPECT_TRUE(p.Page->findChild<TWizardRollOut*>(n)) << n.toStdString();
}

// The instantiation covers all tests of the suite, including the one defined after it, so both run
// for each of the four kinds.
INSTANTIATE_TEST_SUITE_P(WizardPages, LinkTableNames,
                         ::testing::Values(TWizardPageKind::Alone, TWizardPageKind::SingleParent,
                                           TWizardPageKind::Joint, TWizardPageKind::Separate));

// At the wizard's size every group fits the width; the page scrolls only downwards.
TEST_P(LinkTableNames, EveryGroupOpenFitsTheWizardsWidth)
{
    TShownPage p(GetParam());
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    // Pictures are saved only if this variable names a folder; unset, it reads as an empty string
    // and the test just measures. The folder must already exist, since saving does not create it.
    const QString shots = qEnvironmentVariable("ZEFO_WIZARD_PAGE_SHOTS");
    auto* page = p.Base();
    int n = 0;
    if (!shots.isEmpty())
        page->grab().save(QDir(shots).filePath(u"%1_start.png"_s.arg(page->objectName())));
    for (TWizardRollOut* g : page->Groups()) {
        // On the page for separate spouses the tab has to follow the group, or its caption could
        // not be clicked. For the other pages the cast gives null and this is skipped.
        if (auto* o = qobject_cast<TForm_MalzonkowieO*>(page))
            o->SetCurrentTab(g->objectName().endsWith(u"_om"_s) ? 1 : 0);
        // A group that is open already, such as the extra returns on the joint page, is left
        // alone, because a click would close it.
        if (!g->IsExpanded())
            QTest::mouseClick(g->Header(), Qt::LeftButton);
        // Each layout level posts the request of the next.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
            // A maximum of 0 means that there is nothing to scroll sideways. A group that is too
            // wide makes it positive, and the message names the group that was open at the time.
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << g->objectName().toStdString();
        }
        if (!shots.isEmpty())
            page->grab().save(QDir(shots).filePath(u"%1_%2.png"_s.arg(page->objectName()).arg(n++)));
    }
}

}
