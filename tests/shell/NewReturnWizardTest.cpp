// The new-return wizard driven as a user drives it: tabs, mode links, form buttons and
// "Akceptuj", on pages made from the link rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "HelpSandbox.h"
#include "WizardTestPage.h"
#include "../ScopedHook.h"
#include "foundation/UQORClasses2.h"
#include "foundation/TStringList.h"
#include "platform/Questions.h"
#include "help/HTML_Frame.h"
#include "pitwindow/New2007_Form.h"
#include "pitwindow/NewReturnPages.h"
#include "imports/UBRData.h"
#include "pitwindow/UDocumentList.h"

using namespace Qt::StringLiterals;

namespace {

// Holds the filing-mode arguments that run() passes one by one to RunNewReturnWizard. They work
// both ways: a test may set one to describe an existing set, and after an accepted run it reads
// back the mode the wizard left. The member initialisers make `flags = {}` a full reset to no mode
// at all.
struct Flags {
    bool Alone = false, Jointly = false, Jointly6a = false, SingleParent = false, Separately = false,
         Separation = false;
};

// Runs the modal wizard from a test body. GoogleTest makes a new fixture object for each test, so
// documents, flags and payer start empty. The page factory, the answerer and the accounting-office
// choices live outside the object and have to be set up and cleared around the test.
class NewReturnWizard : public ::testing::Test {
protected:
    // WizardPageFactory() gives access to a process-wide hook. As a member initialiser this fills
    // it before SetUp runs, so a wizard opened by run() is built from TWizardTestPage objects; a
    // derived fixture that wants other pages has to change the hook afterwards.
    ScopedHook<TWizardPageFactory> pages{WizardPageFactory(), [](TWizardPageKind Kind, QWidget* Parent) -> TWizardPage* {
        return new TWizardTestPage(Kind, Parent);
    }};

    void SetUp() override
    {
        // The answerer is shared: the scoped object puts it in force while the fixture keeps a
        // pointer to it, so messages() can read what was asked after the wizard has closed.
        answers = std::make_shared<Questions::ScriptedAnswerer>();
        scoped = std::make_unique<Questions::ScopedAnswerer>(answers);
    }
    void TearDown() override
    {
        // These choices outlive the fixture. Left filled, they would turn up as payer lines in a
        // later test, as the cancel test shows by getting its two payer lines from them.
        BRTaxpayerChoice().Clear();
        BRSpouseChoice().Clear();
        BRPayerData().clear();
    }

    // Runs the wizard and acts on it once it is open; a wizard still open afterwards is
    // cancelled so that the test ends.
    bool run(bool Modify, std::function<void(Tform_New2007*)> Act)
    {
        // RunNewReturnWizard does not return until the wizard closes, so the action has to be
        // queued before the call. The zero timer then fires inside the dialog's own event loop,
        // where the wizard is the active modal widget.
        QTimer::singleShot(0, [Act] {
            auto* wizard = qobject_cast<Tform_New2007*>(QApplication::activeModalWidget());
            if (!wizard) {
                ADD_FAILURE() << "the wizard is not open";
                return;
            }
            // The clicks in Act are aimed at widget and tab rectangles, so the window has to be on
            // screen first.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard));
            Act(wizard);
            // An accepted wizard is hidden already. One that is still visible, because Act never
            // accepted or because a fatal assertion returned early from it, is rejected here;
            // otherwise the modal loop would go on and run() would not return.
            if (wizard->isVisible())
                wizard->reject();
        });
        // The wizard works on the fixture's own objects. A test therefore fills documents and
        // flags before run() and compares the same members afterwards, and the returned value says
        // whether the wizard was accepted.
        return RunNewReturnWizard(nullptr, &documents, Modify, flags.Alone, flags.Jointly, flags.Jointly6a,
                                  flags.SingleParent, flags.Separately, flags.Separation, &payer);
    }

    static TWizardPage* page(Tform_New2007* W)
    {
        TWizardPage* p = W->ActivePage();
        EXPECT_NE(p, nullptr);
        return p;
    }
    static QAbstractButton* button(Tform_New2007* W, const char* Name)
    {
        // The name is looked up on the active page alone, so a test has to open the right tab
        // first. The variants of one form carry different names on different pages, such as
        // b_PIT37, b_PIT37_w and b_PIT37_op.
        QAbstractButton* b = page(W)->Button(QString::fromLatin1(Name));
        EXPECT_NE(b, nullptr) << Name;
        return b;
    }
    static void click(Tform_New2007* W, const char* Name)
    {
        QAbstractButton* b = button(W, Name);
        b->ensurePolished();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void clickTab(Tform_New2007* W, QWidget* Tab)
    {
        QTabBar* bar = W->PageControl1->tabBar();
        // The page widget is turned into an index and then into the tab's rectangle, so the tests
        // do not depend on the order of the tabs. The click goes to the tab bar itself, as a
        // user's would.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(W->PageControl1->indexOf(Tab)).center());
    }
    static void clickLink(Tform_New2007* W, const char* Name)
    {
        auto* link = W->findChild<QLabel*>(QString::fromLatin1(Name));
        // A fatal assertion leaves just this helper, not the calling test. It keeps a null label
        // from being clicked, while the caller carries on with its next step.
        ASSERT_NE(link, nullptr) << Name;
        QTest::mouseClick(link, Qt::LeftButton);
    }
    static void accept(Tform_New2007* W) { QTest::mouseClick(W->b_OK, Qt::LeftButton); }

    // Gives one "symbol project-symbol" line per document in list order, for example "PITO_Z1
    // PITO_15". Comparing the whole list checks the order and the absence of extra documents as
    // well as the names.
    QStringList documentLines() const
    {
        QStringList lines;
        for (int i = 0; i < documents.Count(); ++i)
            lines.append(documents.GetSymbol(i) + u' ' + documents.GetProjectSymbol(i));
        return lines;
    }
    // Joins caption and text of each recorded question in the order they were asked. An equality
    // check against this list also proves that nothing else was asked.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& asked : answers->asked())
            texts.append(asked.question.caption + u": "_s + asked.question.text);
        return texts;
    }

    // Seeded before a modify run to stand for the existing set, and read after the run for the
    // result.
    TDocumentList documents;
    Flags flags;
    TStringList payer;
    std::shared_ptr<Questions::ScriptedAnswerer> answers;
    std::unique_ptr<Questions::ScopedAnswerer> scoped;
};

}   // namespace

// Accepts three times. The first tab has no filing mode and the taxpayer's tab has no return yet,
// so the first two attempts give one message each and leave the wizard open; the third succeeds.
TEST_F(NewReturnWizard, ANewRunStartsOnTheFirstTabAndRefusesUntilAReturnIsChosen)
{
    const bool accepted = run(false, [](Tform_New2007* w) {
        EXPECT_EQ(w->windowTitle(), u"Wybierz zeznanie i załączniki do nowego zestawu !"_s);
        EXPECT_EQ(w->PageControl1->currentWidget(), w->Tab_home);
        EXPECT_FALSE(w->h_portal->isVisible());   // no portal archive in memory
        accept(w);
        EXPECT_TRUE(w->isVisible());
        clickTab(w, w->Tab_Podatnik);
        accept(w);
        EXPECT_TRUE(w->isVisible());
        click(w, "b_PITD");   // not offered before a return
        click(w, "b_PIT37");
        click(w, "b_PITO36");
        accept(w);
    });
    EXPECT_TRUE(accepted);
    // The order of the messages follows the two refused attempts: first the missing filing mode,
    // then the missing return.
    EXPECT_EQ(messages(), (QStringList{u"UWAGA !: Wybierz sposób rozliczenia !"_s, u"UWAGA !: Nie wybrano zeznania !"_s}));
    EXPECT_EQ(answers->asked().at(0).question.kind, Questions::Kind::Error);
    // PITD is absent although its button was clicked: that click came before a return was chosen
    // and had no effect. The later click on PIT/O, made after PIT-37, did count.
    EXPECT_EQ(documentLines(), (QStringList{u"PIT37_12 PIT37_12"_s, u"PITO_Z1 PITO_15"_s}));
    // Links are indexes into the same list, so the first link of document 1, the PIT/O, points at
    // the return in position 0.
    EXPECT_EQ(documents.GetLink(1, 0), 0);
    EXPECT_TRUE(flags.Alone);
    EXPECT_FALSE(flags.Jointly || flags.Jointly6a || flags.SingleParent || flags.Separately || flags.Separation);
}

TEST_F(NewReturnWizard, ModeLinksOpenTheirTabs)
{
    struct Case {
        const char* link;
        // A pointer to member lets one table name the flag to check: `flags.*c.flag` reads Alone
        // for "Label10" and SingleParent for "Label11".
        bool Flags::*flag;
        bool sixA;
    };
    for (const Case& c : {Case{"Label10", &Flags::Alone, false}, Case{"Label11", &Flags::SingleParent, false},
                          Case{"Label13", &Flags::Jointly, false}, Case{"Label1", &Flags::Jointly6a, true},
                          Case{"Label14", &Flags::Separately, false}}) {
        // The previous round left its own mode in the flags, and it would otherwise go into the
        // next run as a mode already set.
        flags = {};
        const bool accepted = run(false, [&](Tform_New2007* w) {
            clickLink(w, c.link);
            // The PIT-37 button is named after the page it stands on, so the name is picked from
            // the mode the link has just opened: "_w" for the joint page, "_op" for the first
            // person of the separate page, no suffix for the other two.
            const char* main = w->IsJointly() ? "b_PIT37_w" : w->IsSeparately() ? "b_PIT37_op" : "b_PIT37";
            click(w, main);
            accept(w);
        });
        EXPECT_TRUE(accepted) << c.link;
        EXPECT_TRUE(flags.*c.flag) << c.link;
        EXPECT_EQ(flags.Jointly6a, c.sixA) << c.link;
        // The deceased-spouse variant counts as a joint return too. "Label1" has Jointly6a as its
        // flag and sixA true, so Jointly is expected as well; "Label13" expects Jointly without
        // Jointly6a; "Label10" expects neither.
        EXPECT_EQ(flags.Jointly, c.flag == &Flags::Jointly || c.sixA) << c.link;
        EXPECT_EQ(documentLines().value(0), u"PIT37_12 PIT37_12"_s) << c.link;
    }
}

TEST_F(NewReturnWizard, AModifyRunOnTheDeceasedSpouseVariantKeepsIt)
{
    documents.Add(u"PIT37_12"_s, u"PIT37_12"_s);
    // Jointly is deliberately left false. The variant flag alone has to open the joint page with
    // its box ticked, and accepting without any change has to return both flags set.
    flags.Jointly6a = true;
    const bool accepted = run(true, [](Tform_New2007* w) {
        EXPECT_EQ(w->windowTitle(), u"Modyfikacja: Dołącz lub usuń załączniki !"_s);
        EXPECT_TRUE(w->IsJointly());
        EXPECT_TRUE(page(w)->CheckBox(u"cb_6a"_s)->isChecked());
        EXPECT_TRUE(button(w, "b_PIT37_w")->isChecked());
        accept(w);
    });
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(flags.Jointly && flags.Jointly6a);
    EXPECT_FALSE(flags.Alone);
    EXPECT_EQ(documentLines(), QStringList{u"PIT37_12 PIT37_12"_s});
}

TEST_F(NewReturnWizard, AModifyRunPreselectsTheSetsDocuments)
{
    documents.Add(u"PIT37_12"_s, u"PIT37_12"_s);
    // The last argument lists the indexes of the documents this one is attached to, here the
    // return at position 0.
    documents.Add(u"PITO_Z1"_s, u"PITO_15"_s, {0});
    documents.Add(u"PITO_Z2"_s, u"PITO_15"_s, {0});
    // The project symbol carries the format of this attachment. USP4_2 has to select entry 2 of
    // the format box, while the joint run further down finds entry 0 for USP1_2.
    documents.Add(u"USPW"_s, u"USP4_2"_s, {0});
    flags.Alone = true;
    const bool accepted = run(true, [](Tform_New2007* w) {
        EXPECT_TRUE(w->IsAlone());
        EXPECT_TRUE(button(w, "b_PIT37")->isChecked());
        EXPECT_TRUE(button(w, "b_PITO36")->isChecked());
        // The two PIT/O documents of the set are shown as one pressed button with a count of 2,
        // not as two separate choices.
        EXPECT_EQ(page(w)->CountEdit(u"e_IlePITO36"_s)->value(), 2);
        EXPECT_TRUE(button(w, "b_Prz")->isChecked());
        EXPECT_EQ(page(w)->FormatBox(u"c_prz"_s)->currentIndex(), 2);
        EXPECT_FALSE(button(w, "b_PITD")->isChecked());
        // One PIT/O fewer, a PIT/D more.
        page(w)->CountEdit(u"e_IlePITO36"_s)->setValue(1);
        click(w, "b_PITD");
        accept(w);
    });
    EXPECT_TRUE(accepted);
    // Accepting gives the list in the wizard's own order: the new PITD stands before the PIT/O
    // that was there already. Lowering the count from 2 to 1 dropped PITO_Z2 and kept PITO_Z1.
    EXPECT_EQ(documentLines(), (QStringList{u"PIT37_12 PIT37_12"_s, u"PITD PITD_19"_s, u"PITO_Z1 PITO_15"_s,
                                            u"USPW USP4_2"_s}));
}

// Goes from the joint tab to the taxpayer's and back. The tick in cb_6a survives the round trip,
// but the PIT-37 choice neither carries over to the other tab nor is still there on return.
TEST_F(NewReturnWizard, LeavingATabKeepsTheDeceasedSpouseBoxButNotTheButtons)
{
    run(false, [](Tform_New2007* w) {
        clickLink(w, "Label1");
        ASSERT_TRUE(w->IsJointly());
        ASSERT_TRUE(page(w)->CheckBox(u"cb_6a"_s)->isChecked());
        click(w, "b_PIT37_w");
        clickTab(w, w->Tab_Podatnik);
        EXPECT_TRUE(w->IsAlone());
        EXPECT_FALSE(button(w, "b_PIT37")->isChecked());
        clickTab(w, w->Tab_Malzonkowie_R);
        EXPECT_TRUE(page(w)->CheckBox(u"cb_6a"_s)->isChecked());
        EXPECT_FALSE(button(w, "b_PIT37_w")->isChecked());
    });
}

TEST_F(NewReturnWizard, CancelKeepsTheDocumentsAndFlagsAndStillHandsOverThePayer)
{
    documents.Add(u"PIT36_12"_s, u"PIT36_12"_s);
    flags.SingleParent = true;
    // Persons picked from the accounting-office data earlier in the run.
    BRTaxpayerChoice().Data = QStringList{u"imie1=Jan"_s};
    BRSpouseChoice().Data = QStringList{u"imie1=Anna"_s};
    // A line from before the run. The final count of 2 proves that the payer list is refilled
    // rather than appended to.
    payer.Add(u"stale=1"_s);
    const bool accepted = run(true, [](Tform_New2007* w) {
        EXPECT_TRUE(w->IsSingleParent());
        click(w, "b_PIT36");   // released
        click(w, "b_PIT37");
        QTest::mouseClick(w->b_Cancel, Qt::LeftButton);
    });
    EXPECT_FALSE(accepted);
    // The pressed buttons were changed before cancelling, so an unchanged PIT-36 shows that clicks
    // act on the page alone until the wizard is accepted.
    EXPECT_EQ(documentLines(), QStringList{u"PIT36_12 PIT36_12"_s});
    EXPECT_TRUE(flags.SingleParent);
    EXPECT_FALSE(flags.Alone);
    EXPECT_EQ(payer.Count(), 2);
    // The prefix tells the persons apart: "imie1=Jan" from the taxpayer becomes "1_imie1=Jan", and
    // the spouse's "imie1=Anna" becomes "2_imie1=Anna".
    EXPECT_EQ(payer.Strings(0), u"1_imie1=Jan"_s);
    EXPECT_EQ(payer.Strings(1), u"2_imie1=Anna"_s);
}

TEST_F(NewReturnWizard, NipOneAndNipThreeOfAPersonRuleEachOtherOut)
{
    run(false, [](Tform_New2007* w) {
        clickLink(w, "Label14");
        // A return is chosen for each person before that person's NIP form, since an attachment
        // clicked before a return is not taken.
        click(w, "b_PIT36_op");
        click(w, "b_NIP1_op");
        click(w, "b_PIT36_om");
        click(w, "b_NIP1_om");
        click(w, "b_NIP3_op");
        EXPECT_FALSE(button(w, "b_NIP1_op")->isChecked());
        EXPECT_TRUE(button(w, "b_NIP3_op")->isChecked());
        EXPECT_TRUE(button(w, "b_NIP1_om")->isChecked());   // the other person's stays
        click(w, "b_NIP1_op");
        EXPECT_FALSE(button(w, "b_NIP3_op")->isChecked());
        // PIT-36L and the business PIT-28 of one person, on this page only.
        click(w, "b_PIT28DG_om");
        click(w, "b_PIT36L_om");
        // The exclusion works both ways and the last click wins: PIT-36L releases the business
        // PIT-28, and clicking PIT-28 again releases PIT-36L.
        EXPECT_FALSE(button(w, "b_PIT28DG_om")->isChecked());
        click(w, "b_PIT28DG_om");
        EXPECT_FALSE(button(w, "b_PIT36L_om")->isChecked());
    });
}

TEST_F(NewReturnWizard, EveryClickReachesThePageStateWithItsButton)
{
    run(false, [](Tform_New2007* w) {
        clickTab(w, w->Tab_Podatnik);
        // The cast holds because this fixture's factory makes TWizardTestPage objects. It would
        // not hold in NewReturnWizardPages, which empties the factory.
        auto* p = static_cast<TWizardTestPage*>(page(w));
        // Read after the tab is open, so that updates made while opening it do not count; one
        // click then has to add exactly one.
        const int before = p->StateUpdates;
        click(w, "b_PIT38");
        EXPECT_EQ(p->LastClicked, button(w, "b_PIT38"));
        EXPECT_EQ(p->StateUpdates, before + 1);
    });
}

TEST_F(NewReturnWizard, TheSeparationRefusalSwitchesToTheAloneTabOnceTheClickIsOver)
{
    run(false, [](Tform_New2007* w) {
        clickLink(w, "Label14");
        ASSERT_TRUE(w->IsSeparately());
        // The switch is only requested here. The next line checks that the separate page is still
        // active right after the call, and qWaitFor then lets the event loop carry the switch out.
        page(w)->Wizard()->SelectAloneLater();
        EXPECT_TRUE(w->IsSeparately());
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->IsAlone(); }));
        EXPECT_NE(w->ActivePage(), nullptr);
    });
}

namespace {

// "HTA01", the members, the directory and its length.
// The portal's archive: its first page, and the page its link leads to.
QByteArray portalArchive(const QByteArray& Index)
{
    const QByteArray other = "<html><body><p>Inne</p></body></html>";
    // Positions count from the start of the archive, whose mark "HTA01" takes 5 bytes. With an
    // index of 100 bytes and the 37 bytes of the other page, the directory reads
    // "index.html=5,100" and "inne.html=105,37".
    const QByteArray directory = "index.html=5," + QByteArray::number(Index.size()) + "\r\ninne.html="
        + QByteArray::number(5 + Index.size()) + ',' + QByteArray::number(other.size()) + "\r\n";
    // The length closes the archive as six digits padded with zeros. The two directory lines of
    // the example above take 18 bytes each with their line ends, so the archive would end in
    // "000036".
    return "HTA01" + Index + other + directory + QByteArray::number(directory.size()).rightJustified(6, '0');
}

// Releases the portal archive that the test puts into memory. Left there, it would make the panel
// visible in later wizards, while the first test of the file expects it hidden.
struct NewReturnWizardPortal : HelpSandbox {
    void TearDown() override
    {
        ReleaseMemFile(QStringLiteral("portal.hta"));
        HelpSandbox::TearDown();
    }
};

}   // namespace

TEST_F(NewReturnWizardPortal, ThePortalPageShowsOnTheFirstTabAndItsLinksOpenElsewhere)
{
    // The archive has to be in memory before the wizard is constructed, as the page is expected to
    // show as soon as the window is open.
    PutMemFile(u"portal.hta"_s, portalArchive("<html><body><p>Aktualnosci</p>"
                                              "<a href=\"inne.html\">inne</a></body></html>"));
    Tform_New2007 wizard;
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    ASSERT_TRUE(wizard.h_portal->isVisible());
    EXPECT_EQ(wizard.h_portal->CurrentPage(), u"index.html"_s);
    EXPECT_TRUE(wizard.h_portal->Viewer1->toPlainText().contains(u"Aktualnosci"_s));

    // A page of the archive opens in the help window; the panel keeps its page.
    const int before = HelpWindowsOpened();
    wizard.h_portal->Viewer1->setFocus();
    // The viewer's signal is emitted directly, so the test need not find where the link stands in
    // the laid-out text.
    Q_EMIT wizard.h_portal->Viewer1->anchorClicked(QUrl(u"inne.html"_s));
    EXPECT_EQ(HelpWindowsOpened(), before + 1);
    ASSERT_NE(FindHelpWindow(u"portal.hta"_s), nullptr);
    EXPECT_EQ(FindHelpWindow(u"portal.hta"_s)->HTML->CurrentPage(), u"inne.html"_s);
    EXPECT_EQ(wizard.h_portal->CurrentPage(), u"index.html"_s);

    // An internet address goes to the system.
    Q_EMIT wizard.h_portal->Viewer1->anchorClicked(QUrl(u"http://www.example.com/pit"_s));
    EXPECT_EQ(opened, QStringList{u"http://www.example.com/pit"_s});
}

// ---- The wizard with its real pages

namespace {

// Repeats the fixture with the wizard's real pages. Those have inner tabs and collapsible groups,
// so a form button may first have to be brought into view, which clickForm does.
class NewReturnWizardPages : public NewReturnWizard {
protected:
    void SetUp() override
    {
        NewReturnWizard::SetUp();
        // The base fixture's member has already filled the factory by the time SetUp runs, so it
        // is emptied here. With no factory set, the wizard creates its own pages.
        WizardPageFactory() = nullptr;
    }

    // A click on a form button as the user reaches it: the inner tab and the group holding
    // it are opened first.
    static void clickForm(Tform_New2007* W, const char* Name)
    {
        QAbstractButton* b = button(W, Name);
        ASSERT_NE(b, nullptr);
        if (auto* separate = qobject_cast<TForm_MalzonkowieO*>(W->ActivePage())) {
            // On the separate page the suffix of the name tells whose tab holds the button:
            // "b_PIT36_om" leads to tab 1, "b_PITD_op" to tab 0.
            const int tab = QString::fromLatin1(Name).endsWith(u"_om"_s) ? 1 : 0;
            if (separate->CurrentTab() != tab) {
                auto* bar = separate->findChild<TWizardTabBar*>();
                ASSERT_NE(bar, nullptr);
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
                ASSERT_EQ(separate->CurrentTab(), tab);
            }
        }
        // Walks up from the button to the nearest enclosing group and opens it if it is closed. A
        // button outside any group ends the walk at the top without a click on a header.
        for (QObject* o = b->parent(); o; o = o->parent())
            if (auto* group = qobject_cast<TWizardRollOut*>(o)) {
                if (!group->IsExpanded())
                    QTest::mouseClick(group->Header(), Qt::LeftButton);
                EXPECT_TRUE(group->IsExpanded()) << Name;
                break;
            }
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void typeCount(Tform_New2007* W, const char* Name, int N)
    {
        QSpinBox* spin = page(W)->CountEdit(QString::fromLatin1(Name));
        ASSERT_NE(spin, nullptr) << Name;
        ASSERT_TRUE(spin->isEnabled()) << Name;
        spin->setFocus();
        // Selecting everything first makes the typed number replace the old one; without it, 3
        // typed beside a 1 would read 13 or 31. The Tab at the end takes the focus away, which
        // finishes the edit.
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::number(N));
        QTest::keyClick(spin, Qt::Key_Tab);
    }
    // Extends documentLines() with the links. A return reads "PIT37_12 PIT37_12 []", and an
    // attachment of documents 0 and 1 ends in "[0,1]".
    QStringList linkedLines() const
    {
        QStringList lines;
        for (int i = 0; i < documents.Count(); ++i) {
            QStringList links;
            for (int k = 0; k < documents.GetLinkCount(i); ++k)
                links.append(QString::number(documents.GetLink(i, k)));
            lines.append(documents.GetSymbol(i) + u' ' + documents.GetProjectSymbol(i) + u" ["_s + links.join(u',') + u']');
        }
        return lines;
    }
};

}   // namespace

TEST(NewReturnWizardRows, EveryRowFindsItsControlsOnTheRealPage)
{
    for (TWizardPageKind kind : {TWizardPageKind::Alone, TWizardPageKind::SingleParent, TWizardPageKind::Joint,
                                 TWizardPageKind::Separate}) {
        std::unique_ptr<TWizardPage> p(CreateWizardPage(kind, nullptr));
        // Compares the names in the link rows with the controls of the page built for the same
        // kind. A misspelt name in either place gives a null pointer and is reported with the kind
        // and the name.
        const TLinkNames names = PageLinkNames(kind);
        for (const QString& name : names.Buttons)
            EXPECT_NE(p->Button(name), nullptr) << int(kind) << ' ' << name.toStdString();
        for (const QString& name : names.CountEdits)
            EXPECT_NE(p->CountEdit(name), nullptr) << int(kind) << ' ' << name.toStdString();
        for (const QString& name : names.FormatBoxes) {
            QComboBox* box = p->FormatBox(name);
            ASSERT_NE(box, nullptr) << int(kind) << ' ' << name.toStdString();
            // The format boxes have entries 0 to 2, which the modify runs rely on when they expect
            // index 2 or 0.
            EXPECT_EQ(box->count(), 3);
        }
    }
}

TEST_F(NewReturnWizardPages, AloneReturnWithThreePitOAndTheHousingForms)
{
    const bool accepted = run(false, [](Tform_New2007* w) {
        clickTab(w, w->Tab_Podatnik);
        clickForm(w, "b_PIT37");
        clickForm(w, "b_PITO36");
        typeCount(w, "e_IlePITO36", 3);
        clickForm(w, "b_PITD");
        clickForm(w, "b_PIT2K");
        accept(w);
    });
    ASSERT_TRUE(accepted);
    // The count of 3 becomes PITO_Z1 to PITO_Z3, each linked to the return at 0. They come last
    // although PIT/O was clicked before the other attachments, so the order is not that of the
    // clicks.
    EXPECT_EQ(linkedLines(), (QStringList{u"PIT37_12 PIT37_12 []"_s, u"PITD PITD_19 [0]"_s, u"PIT2K PIT2K_4 [0]"_s,
                                          u"PITO_Z1 PITO_15 [0]"_s, u"PITO_Z2 PITO_15 [0]"_s,
                                          u"PITO_Z3 PITO_15 [0]"_s}));
    EXPECT_TRUE(flags.Alone);
}

TEST_F(NewReturnWizardPages, SpousesSeparatelyChooseOnBothInnerTabs)
{
    const bool accepted = run(false, [](Tform_New2007* w) {
        clickLink(w, "Label14");
        clickForm(w, "b_PIT37_op");
        clickForm(w, "b_PIT36_om");
        clickForm(w, "b_PITB36_om");
        clickForm(w, "b_PITD_op");
        // Accepted while the wife's tab is not the one on show.
        accept(w);
    });
    ASSERT_TRUE(accepted);
    // Position 0 is the PIT-37 and position 1 the PIT-36 marked "_M". One click on PIT/D attaches
    // it to both returns, "[0,1]", while the PIT/B chosen on the second tab belongs to 1 alone.
    EXPECT_EQ(linkedLines(), (QStringList{u"PIT37_12 PIT37_12 []"_s, u"PIT36_12_M PIT36_12 []"_s,
                                          u"PITD PITD_19 [0,1]"_s, u"PITB_M_Z1 PITB_10 [1]"_s}));
    EXPECT_TRUE(flags.Separately);
    EXPECT_FALSE(flags.Separation || flags.Alone);
}

TEST_F(NewReturnWizardPages, JointModifyRunWithTheDeceasedSpouse)
{
    documents.Add(u"PIT36_12"_s, u"PIT36_12"_s);
    documents.Add(u"PITB_Z1"_s, u"PITB_10"_s, {0});
    documents.Add(u"PITB_Z2"_s, u"PITB_10"_s, {0});
    documents.Add(u"USPW"_s, u"USP1_2"_s, {0});
    flags.Jointly = true;
    flags.Jointly6a = true;
    const bool accepted = run(true, [](Tform_New2007* w) {
        ASSERT_TRUE(w->IsJointly());
        EXPECT_TRUE(page(w)->CheckBox(u"cb_6a"_s)->isChecked());
        EXPECT_TRUE(button(w, "b_PIT36_w")->isChecked());
        EXPECT_TRUE(button(w, "b_PITB_p")->isChecked());
        EXPECT_EQ(page(w)->CountEdit(u"e_ILEPITB_p"_s)->value(), 2);
        EXPECT_TRUE(page(w)->CountEdit(u"e_ILEPITB_p"_s)->isEnabled());
        EXPECT_EQ(page(w)->FormatBox(u"c_prz_w"_s)->currentIndex(), 0);
        clickForm(w, "b_PITZ_p");
        accept(w);
    });
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(flags.Jointly && flags.Jointly6a);
    // USPW was added last but now stands right after the return, and the new PIT/Z goes to the
    // end. The two PIT/B documents keep their numbers and their links.
    EXPECT_EQ(linkedLines(), (QStringList{u"PIT36_12 PIT36_12 []"_s, u"USPW USP1_2 [0]"_s, u"PITB_Z1 PITB_10 [0]"_s,
                                          u"PITB_Z2 PITB_10 [0]"_s, u"PITZ PITZ_2 [0]"_s}));
}

// "Akceptuj" has a key of its own that nothing else on any tab answers to: pressed on
// "Podatnika", it accepts what was chosen there instead of opening another tab.
TEST_F(NewReturnWizardPages, AkceptujHasAKeyOfItsOwnAndKeepsTheChoice)
{
    const bool accepted = run(false, [](Tform_New2007* w) {
        // The key is read from the button's caption, so the test follows a change of the letter.
        // Without a marked letter the sequence is empty and nothing could be compared.
        const QKeySequence key = QKeySequence::mnemonic(w->b_OK->text());
        ASSERT_FALSE(key.isEmpty()) << qPrintable(w->b_OK->text());
        for (QWidget* tab : {w->Tab_home, w->Tab_Podatnik, w->Tab_Samotna, w->Tab_Malzonkowie_R, w->Tab_Malzonkowie_O}) {
            w->PageControl1->setCurrentWidget(tab);
            QStringList clashes;
            for (int i = 0; i < w->PageControl1->count(); ++i)
                if (QKeySequence::mnemonic(w->PageControl1->tabText(i)) == key)
                    clashes << w->PageControl1->tabText(i);
            // The visibility check limits the search to what the current tab shows, which is why
            // the loop goes through the tabs one at a time. Labels are counted below only with a
            // buddy, since without one their key leads nowhere.
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b != w->b_OK && b->isVisible() && QKeySequence::mnemonic(b->text()) == key)
                    clashes << b->text();
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->isVisible() && l->buddy() && QKeySequence::mnemonic(l->text()) == key)
                    clashes << l->text();
            EXPECT_TRUE(clashes.isEmpty()) << tab->objectName().toStdString() << ": "
                                           << clashes.join(u" | "_s).toStdString();
        }
        clickTab(w, w->Tab_Podatnik);
        clickForm(w, "b_PIT37");
        clickForm(w, "b_PITO36");
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The mnemonic already contains Alt. The bare key is taken out of it and Alt is given as
        // the modifier, as QTest expects the two apart.
        QTest::keyClick(focus, Qt::Key(key[0].key()), Qt::AltModifier);
        // The button shows itself pressed a moment before it acts.
        EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }));
    });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(linkedLines(), (QStringList{u"PIT37_12 PIT37_12 []"_s, u"PITO_Z1 PITO_15 [0]"_s}));
    EXPECT_TRUE(flags.Alone);
}

// A group's key (Alt+1 ... Alt+7) opens it at once: the Tab typed straight after it, before
// anything else runs, goes into the group's forms, as it does at a person's pace.
TEST_F(NewReturnWizardPages, TheTabTypedRightAfterAGroupsKeyGoesIntoTheGroup)
{
    run(false, [](Tform_New2007* w) {
        clickTab(w, w->Tab_Podatnik);
        clickForm(w, "b_PIT36");
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* groups = qobject_cast<TWizardPageBase*>(page(w));
        ASSERT_NE(groups, nullptr);
        int checked = 0;
        for (TWizardRollOut* g : groups->Groups()) {
            SCOPED_TRACE(g->Caption().toStdString());
            // A group that is open from the start would prove nothing, so it is closed first and
            // the next line makes sure of it.
            if (g->IsExpanded())
                QTest::mouseClick(g->Header(), Qt::LeftButton);
            ASSERT_FALSE(g->IsExpanded());
            g->Header()->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return g->Header()->hasFocus(); }));
            // The digit key is computed from the group's number: group 3 gives Key_0 + 3, which is
            // Key_3.
            QTest::keyClick(g->Header(), Qt::Key(Qt::Key_0 + g->GroupNumber()), Qt::AltModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(g->IsExpanded());
            EXPECT_TRUE(g->Body()->isAncestorOf(QApplication::focusWidget()))
                << QApplication::focusWidget()->metaObject()->className() << ' '
                << QApplication::focusWidget()->objectName().toStdString();
            ++checked;
        }
        // Without this count an empty list of groups would pass the test, because the loop body
        // would never run.
        EXPECT_EQ(checked, 7);
    });
}

// "Akceptuj" by its key accepts at once: a digit typed straight after it, meant for the new
// set's first field, no longer reaches the PIT/O count that had the keyboard.
TEST_F(NewReturnWizardPages, ADigitTypedRightAfterAkceptujsKeyLeavesTheChoiceAsItWas)
{
    const bool accepted = run(false, [](Tform_New2007* w) {
        clickTab(w, w->Tab_Podatnik);
        clickForm(w, "b_PIT37");
        clickForm(w, "b_PITO36");
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QSpinBox* count = page(w)->CountEdit(u"e_IlePITO36"_s);
        ASSERT_NE(count, nullptr);
        count->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return count->hasFocus(); }));
        // With the old count selected, a digit that still reached the box would replace it. The 3
        // typed below would then give three PIT/O documents instead of the single one expected at
        // the end.
        count->selectAll();
        QTest::keyClick(count, Qt::Key(QKeySequence::mnemonic(w->b_OK->text())[0].key()), Qt::AltModifier);
        // Once the wizard has accepted, no widget may have the focus, so the digit is typed only
        // if one does.
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClick(focus, Qt::Key_3);
        EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }));
    });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(linkedLines().join(u" | "_s).toStdString(), "PIT37_12 PIT37_12 [] | PITO_Z1 PITO_15 [0]");
}

// On an 800x600 screen the window with its frame stays inside what the screen offers, and
// no tab's content is wider than the window: nothing scrolls sideways.
TEST_F(NewReturnWizardPages, OnASmallScreenTheWindowFitsAndNothingScrollsSideways)
{
    run(false, [](Tform_New2007* w) {
        const QRect screen(0, 0, 800, 600);
        const QMargins frame(1, 20, 1, 5);
        // The screen and frame sizes are given rather than taken from the machine. The frame takes
        // 2 pixels across and 25 down, so the window itself may measure at most 798 by 575.
        w->FitOnScreen(screen, frame);
        EXPECT_TRUE(screen.contains(w->geometry().marginsAdded(frame)))
            << w->geometry().width() << "x" << w->geometry().height();
        for (QWidget* tab : {w->Tab_home, w->Tab_Podatnik, w->Tab_Samotna, w->Tab_Malzonkowie_R, w->Tab_Malzonkowie_O}) {
            w->PageControl1->setCurrentWidget(tab);
            // Each layout level posts the request of the next.
            for (int i = 0; i < 10; ++i)
                QApplication::processEvents();
            // The outer scroll box and the scroll areas inside the tab are checked alike. A
            // horizontal maximum of 0 means there is no range to scroll.
            std::vector<QScrollArea*> areas = {w->ScrollBox};
            for (QScrollArea* inner : tab->findChildren<QScrollArea*>())
                areas.push_back(inner);
            for (QScrollArea* area : areas)
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
                    << tab->objectName().toStdString() << ' ' << area->objectName().toStdString();
        }
    });
}

// From the tabs, Tab goes into the page to its return buttons one after another (their help
// buttons are no stops), and reaches "Akceptuj" and "Anuluj" after the page.
TEST_F(NewReturnWizardPages, TabGoesFromTheTabsToTheReturnButtonsInTheirOrder)
{
    const struct {
        const char* tab;
        std::vector<const char*> buttons;
    } rows[] = {
        {"Tab_Podatnik", {"b_PIT36", "b_PIT37", "b_PIT36L", "b_PIT28DG", "b_PIT38", "b_PIT28N"}},
        {"Tab_Malzonkowie_R", {"b_PIT36_w", "b_PIT37_w"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tab);
        QStringList reached;
        run(false, [&](Tform_New2007* w) {
            auto* tab = w->findChild<QWidget*>(QString::fromLatin1(r.tab));
            ASSERT_NE(tab, nullptr);
            clickTab(w, tab);
            QTabBar* bar = w->PageControl1->tabBar();
            bar->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return bar->hasFocus(); }));
            for (std::size_t i = 0; i < r.buttons.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                const QWidget* at = QApplication::focusWidget();
                // A widget without an object name is recorded by its class, so an unexpected stop
                // still shows up readably in the comparison with the expected list.
                reached << (at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                       : at->objectName());
            }
            // On to the window's buttons, which come after the whole page.
            for (int i = 0; i < 500 && QApplication::focusWidget() != w->b_OK; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // Meeting the tab bar again means that the focus has gone full circle without
                // passing the window's buttons. Together with the limit of 500 steps this ends the
                // walk if "Akceptuj" cannot be reached.
                ASSERT_NE(QApplication::focusWidget(), bar) << "back at the tabs before the window's buttons";
                ASSERT_NE(QApplication::focusWidget(), w->b_Cancel) << "at \"Anuluj\" before \"Akceptuj\"";
            }
            EXPECT_EQ(QApplication::focusWidget(), w->b_OK);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), w->b_Cancel);
        });
        QStringList expected;
        for (const char* b : r.buttons)
            expected << QString::fromLatin1(b);
        EXPECT_EQ(reached, expected);
    }
}
