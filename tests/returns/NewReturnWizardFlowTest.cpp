// A new set and a change of the open set made as the user makes them: the tax-return
// window's commands, the new-return wizard with its real pages, clicks on its links, tabs,
// form buttons and count fields, then the documents the window opened.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <vector>

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "printing/FormulPrint_Form.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"
#include "pitwindow/New2007_Form.h"
#include "pitwindow/NewReturnPages.h"
#include "pitwindow/PITWindow_Form.h"
#include "docwindow/UFormulWindowController.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "returns/UFrame_KosztySPField.h"
#include "SetInWindow.h"
#include "../shell/WindowSteps.h"
#include "formview/UFormulErrPanel.h"
#include "imports/BRDataSelect_Frame.h"
#include "imports/PodatList_Form.h"
#include "imports/UBRData.h"
#include "../shell/ImportBRFixture.h"
#include "pitwindow/UShortCaption.h"

using namespace Qt::StringLiterals;

namespace {

using TWizardSteps = std::function<void(Tform_New2007*)>;

struct WizardFlow : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    TPITWindowServices savedServices;
    TPrintWindowHooks savedPrintHooks;
    QPointer<TForm_PITWindow> window;
    int wizardRuns = 0;

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
        RegisterReturnModules();
        RegisterAttachmentModules();
        answers->setFallback(Questions::Button::No);   // "Nie" to the save question
        savedServices = PITWindowServices();
        savedPrintHooks = PrintWindowHook();
        PITWindowServices().SetShortCaptionByAlias = &SetShortCaptionByAlias;
        RegisterNewReturnWizard();
        RegisterPrintWindow();
        window = new TForm_PITWindow;
        window->resize(1000, 760);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        CloseHelpWindows();
        DeleteAllFormWindows();
        for (TForm_FormulPrint* p : PrintWindows())
            delete p;
        PITWindowServices() = savedServices;
        PrintWindowHook() = savedPrintHooks;
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    // Steps run on the wizard once the command has opened it; a wizard still open after them
    // is cancelled so that the test ends.
    void whenWizardOpens(TWizardSteps Steps)
    {
        // Bound to the window, so that a wizard that never opened leaves nothing behind.
        QTimer::singleShot(0, window.data(), [this, Steps] {
            auto* wizard = qobject_cast<Tform_New2007*>(QApplication::activeModalWidget());
            if (!wizard) {
                ADD_FAILURE() << "the wizard did not open";
                return;
            }
            ++wizardRuns;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard));
            Steps(wizard);
            if (wizard->isVisible())
                wizard->reject();
        });
    }

    static TWizardPage* page(Tform_New2007* W)
    {
        TWizardPage* p = W->ActivePage();
        EXPECT_NE(p, nullptr);
        return p;
    }
    static void clickLink(Tform_New2007* W, const char* Name)
    {
        auto* link = W->findChild<QLabel*>(QString::fromLatin1(Name));
        ASSERT_NE(link, nullptr) << Name;
        QTest::mouseClick(link, Qt::LeftButton);
    }
    // The inner tab and the group holding the button are opened first, as the user does.
    static void clickForm(Tform_New2007* W, const char* Name)
    {
        QAbstractButton* b = page(W)->Button(QString::fromLatin1(Name));
        ASSERT_NE(b, nullptr) << Name;
        if (auto* separate = qobject_cast<TForm_MalzonkowieO*>(W->ActivePage())) {
            const int tab = QString::fromLatin1(Name).endsWith(u"_om"_s) ? 1 : 0;
            if (separate->CurrentTab() != tab) {
                auto* bar = separate->findChild<TWizardTabBar*>();
                ASSERT_NE(bar, nullptr);
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
            }
        }
        for (QObject* o = b->parent(); o; o = o->parent())
            if (auto* group = qobject_cast<TWizardRollOut*>(o)) {
                if (!group->IsExpanded())
                    QTest::mouseClick(group->Header(), Qt::LeftButton);
                break;
            }
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(b->isChecked()) << Name;
    }
    static void typeCount(Tform_New2007* W, const char* Name, int N)
    {
        QSpinBox* spin = page(W)->CountEdit(QString::fromLatin1(Name));
        ASSERT_NE(spin, nullptr) << Name;
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::number(N));
        QTest::keyClick(spin, Qt::Key_Tab);
        EXPECT_EQ(spin->value(), N) << Name;
    }
    static void accept(Tform_New2007* W) { QTest::mouseClick(W->b_OK, Qt::LeftButton); }

    TFrame_FormulWindow& frame() { return window->Frame(); }
    TFormulWindowController& set() { return frame().Controller(); }
    TFormulData* doc(const QString& Alias) { return setinwindow::DocumentByAlias(frame(), Alias); }
    QStringList aliases() { return setinwindow::DocumentAliases(frame()); }
    QStringList tabs() { return setinwindow::TabCaptions(frame()); }
    static QString text(TFormulData* D, const QString& Symbol) { return setinwindow::FieldText(D, Symbol); }
    static void type(TFormulData* D, const QString& Symbol, const QString& Text)
    {
        setinwindow::TypeField(D, Symbol, Text);
    }
    // "Nowy" from the menu, the wizard run by Steps.
    void newSet(TWizardSteps Steps)
    {
        whenWizardOpens(std::move(Steps));
        QAction* fresh = frame().Command(u"menu_New"_s);
        ASSERT_NE(fresh, nullptr);
        fresh->trigger();
    }
};

struct ModeCase {
    const char* name;
    const char* link;
    std::vector<const char*> clicks;
    QStringList aliases;
    QString code;
    QString boxes;
    QStringList tabs;
};

}   // namespace

TEST_F(WizardFlow, TheStartPanelsLinkOpensTheWizardAndTheChosenSet)
{
    whenWizardOpens([](Tform_New2007* w) {
        clickLink(w, "Label10");
        clickForm(w, "b_PIT37");
        clickForm(w, "b_PITO36");
        typeCount(w, "e_IlePITO36", 3);
        clickForm(w, "b_PITD");
        clickForm(w, "b_PIT2K");
        accept(w);
    });
    auto* link = window->StartPanel()->findChild<QLabel*>(u"Label2"_s);
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(wizardRuns, 1);
    EXPECT_EQ(aliases(), (QStringList{u"PIT37_12"_s, u"PITD"_s, u"PIT2K"_s, u"PITO_Z1"_s, u"PITO_Z2"_s, u"PITO_Z3"_s}));
    TFormulData* ret = doc(u"PIT37_12"_s);
    for (const QString& a : {u"PITD"_s, u"PIT2K"_s, u"PITO_Z1"_s, u"PITO_Z3"_s}) {
        ASSERT_NE(doc(a), nullptr) << a.toStdString();
        EXPECT_EQ(doc(a)->GetMainData(0), ret) << a.toStdString();
    }
    EXPECT_EQ(doc(u"PITD"_s)->FormSymbol(), u"PITD_19"_s);
    EXPECT_EQ(doc(u"PIT2K"_s)->FormSymbol(), u"PIT2K_4"_s);
    EXPECT_EQ(doc(u"PITO_Z2"_s)->FormSymbol(), u"PITO_15"_s);
    EXPECT_EQ(text(ret, u"1005"_s), u"1"_s);
    EXPECT_EQ(text(ret, u"6"_s), u"01"_s);
    EXPECT_TRUE(tabs().contains(u"trzeci PIT/O"_s));
}

TEST_F(WizardFlow, EveryFilingModeReachesFields1005And6)
{
    const std::vector<ModeCase> cases{
        {"alone", "Label10", {"b_PIT37"}, {u"PIT37_12"_s}, u"1"_s, u"01"_s, {u"PIT-37"_s}},
        {"single parent", "Label11", {"b_PIT36", "b_PITM"}, {u"PIT36_12"_s, u"PITM_Z1"_s}, u"2"_s, u"00001"_s,
         {u"PIT-36"_s, u"PIT/M"_s}},
        {"jointly",
         "Label13",
         {"b_PIT36_w", "b_PITB_p", "b_PITB_m"},
         {u"PIT36_12"_s, u"PITB_Z1"_s, u"PITB_Z2"_s, u"PITB_M_Z1"_s},
         u"3"_s,
         u"001"_s,
         {u"PIT-36"_s, u"PIT/B podatnika"_s, u"drugi PIT/B podatnika"_s, u"PIT/B małżonka"_s}},
        {"deceased spouse", "Label1", {"b_PIT37_w"}, {u"PIT37_12"_s}, u"6"_s, u"0001"_s, {u"PIT-37"_s}},
        {"separately",
         "Label14",
         {"b_PIT37_op", "b_PIT37_om"},
         {u"PIT37_12"_s, u"PIT37_12_M"_s},
         u"4"_s,
         u"01"_s,
         {u"PIT-37 męża"_s, u"PIT-37 żony"_s}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        newSet([&c](Tform_New2007* w) {
            clickLink(w, c.link);
            for (const char* name : c.clicks) {
                clickForm(w, name);
                if (QString::fromLatin1(name) == u"b_PITB_p"_s)
                    typeCount(w, "e_ILEPITB_p", 2);
            }
            accept(w);
        });
        ASSERT_EQ(aliases(), c.aliases);
        for (int i = 0; i < set().DocumentCount(); ++i)
            EXPECT_EQ(text(set().GetDocument(i), u"1005"_s), c.code) << i;
        for (const QString& a : c.aliases) {
            if (a.startsWith(u"PIT36_12"_s) || a.startsWith(u"PIT37_12"_s)) {
                EXPECT_EQ(text(doc(a), u"6"_s), c.boxes) << a.toStdString();
            }
        }
        QStringList shown = tabs();
        shown.sort();
        QStringList expected = c.tabs;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(WizardFlow, ChangingTheSetThroughTheWizardKeepsWhatWasTyped)
{
    newSet([](Tform_New2007* w) {
        clickLink(w, "Label10");
        clickForm(w, "b_PIT37");
        clickForm(w, "b_PITO36");
        typeCount(w, "e_IlePITO36", 2);
        accept(w);
    });
    ASSERT_EQ(aliases(), (QStringList{u"PIT37_12"_s, u"PITO_Z1"_s, u"PITO_Z2"_s}));
    TFormulData* ret = doc(u"PIT37_12"_s);
    TFormulData* first = doc(u"PITO_Z1"_s);
    type(ret, u"9"_s, u"Kowalski"_s);
    type(first, u"42"_s, u"Obdarowany pierwszy"_s);

    auto* change = window->findChild<QToolButton*>(u"btn_Add"_s);
    ASSERT_NE(change, nullptr);
    // The tool bar follows the set once its update has run.
    ASSERT_TRUE(QTest::qWaitFor([change] { return change->isEnabled(); }));

    // The wizard opens on the set: PIT 37 and two PIT/O chosen. One PIT/O fewer, a PIT/D more.
    whenWizardOpens([](Tform_New2007* w) {
        EXPECT_EQ(w->windowTitle(), u"Modyfikacja: Dołącz lub usuń załączniki !"_s);
        ASSERT_TRUE(w->IsAlone());
        EXPECT_TRUE(page(w)->Button(u"b_PIT37"_s)->isChecked());
        EXPECT_TRUE(page(w)->Button(u"b_PITO36"_s)->isChecked());
        EXPECT_EQ(page(w)->CountEdit(u"e_IlePITO36"_s)->value(), 2);
        clickForm(w, "b_PITD");
        typeCount(w, "e_IlePITO36", 1);
        accept(w);
    });
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(wizardRuns, 2);
    EXPECT_EQ(aliases(), (QStringList{u"PIT37_12"_s, u"PITO_Z1"_s, u"PITD"_s}));
    EXPECT_EQ(doc(u"PIT37_12"_s), ret);
    EXPECT_EQ(doc(u"PITO_Z1"_s), first);
    EXPECT_EQ(text(ret, u"9"_s), u"Kowalski"_s);
    EXPECT_EQ(text(first, u"42"_s), u"Obdarowany pierwszy"_s);
    EXPECT_EQ(doc(u"PITD"_s)->GetMainData(0), ret);
    EXPECT_EQ(text(doc(u"PITD"_s), u"1005"_s), u"1"_s);
}

TEST_F(WizardFlow, AFormsHelpButtonOpensItsHelpThroughTheWindow)
{
    const int before = HelpWindowsOpened();
    QString helpPage;
    newSet([&](Tform_New2007* w) {
        clickLink(w, "Label10");
        auto* help = page(w)->findChild<QAbstractButton*>(u"h_pit37"_s);
        ASSERT_NE(help, nullptr);
        QTest::mouseClick(help, Qt::LeftButton);
        if (TForm_HTML* shown = HelpWindows().empty() ? nullptr : HelpWindows().back())
            helpPage = shown->HTML->CurrentPage();
        QTest::mouseClick(w->b_Cancel, Qt::LeftButton);
    });
    EXPECT_EQ(HelpWindowsOpened(), before + 1);
    EXPECT_TRUE(helpPage.startsWith(u"PIT37_12"_s, Qt::CaseInsensitive)) << helpPage.toStdString();
    EXPECT_TRUE(answers->asked().empty());
}

// Looking is no change: the print window opened with Ctrl+P and closed with Esc, and the
// costs box of position 36 opened from the field box and left with Esc, leave the set of a
// return and two attachments as it was, and closing asks nothing.
TEST_F(WizardFlow, ThePrintWindowAndASubFieldBoxLeftWithEscChangeNothing)
{
    newSet([](Tform_New2007* w) {
        clickLink(w, "Label10");
        clickForm(w, "b_PIT37");
        clickForm(w, "b_PITO36");
        clickForm(w, "b_PITD");
        accept(w);
    });
    ASSERT_EQ(aliases(), (QStringList{u"PIT37_12"_s, u"PITD"_s, u"PITO_Z1"_s}));
    ASSERT_FALSE(set().IsSetChanged());
    ASSERT_EQ(frame().ActiveDocument(), doc(u"PIT37_12"_s));
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // The new return has errors: "Nie" to going back to them, and the print window opens.
    answers->enqueue(Questions::Button::No);
    QTest::keyClick(frame().ActiveView(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return FormulPrintWindow() && FormulPrintWindow()->isVisible(); }));
    TForm_FormulPrint* print = FormulPrintWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(print));
    QTest::keyClick(print, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([print] { return !print->isVisible(); }));
    EXPECT_FALSE(set().IsSetChanged());
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QComboBox* box = frame().FieldBox();
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), u"36"_s);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    TFormulEditManager* editing = frame().ActiveEditManager();
    ASSERT_NE(editing, nullptr);
    const auto costsBox = [editing] {
        return editing->Editor() ? qobject_cast<TFrame_KosztySPField*>(editing->Editor()->Control()) : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return costsBox() != nullptr; }));
    ASSERT_EQ(QApplication::focusWidget(), costsBox()->e_KosztySP);
    QTest::keyClick(costsBox()->e_KosztySP, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return costsBox() == nullptr; }));
    EXPECT_FALSE(set().IsSetChanged());

    const size_t asked = answers->asked().size();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(answers->asked().size(), asked) << "the save question came";
}

// A saved set holding a document of a form this program does not know: the change of forms
// leaves it as it was and the next save keeps it; undoing the change shows the forms under
// their captions again.
TEST_F(WizardFlow, AChangeOfFormsKeepsADocumentOfAnUnknownFormAndUndoRecaptions)
{
    newSet([](Tform_New2007* w) {
        clickLink(w, "Label10");
        clickForm(w, "b_PIT37");
        accept(w);
    });
    TStringList lines;
    set().SaveAllToLines(lines);
    for (const QString& l : {u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=NIEZNANY_1"_s,
                             u"ProjectFileName=NIEZNANY_1.AFDef"_s, u"[PARAM]"_s, u"ID=obcy"_s, u"[FormulData]"_s,
                             u"1=dane obce"_s, u"[ENDDATA]"_s})
        lines.Add(l);
    ASSERT_TRUE(set().LoadDataFile(QString(), false, &lines, false, true, true));
    frame().DoChangeFormuls();
    set().ClearUndo();
    ASSERT_EQ(set().DocumentCount(), 2);
    ASSERT_TRUE(set().GetDocument(1)->Unopened());
    ASSERT_EQ(tabs(), QStringList{u"PIT-37"_s});

    auto* change = window->findChild<QToolButton*>(u"btn_Add"_s);
    ASSERT_NE(change, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([change] { return change->isEnabled(); }));
    whenWizardOpens([](Tform_New2007* w) {
        ASSERT_TRUE(w->IsAlone());
        clickForm(w, "b_PITD");
        accept(w);
    });
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(wizardRuns, 2);
    EXPECT_EQ(aliases(), (QStringList{u"PIT37_12"_s, QString(), u"PITD"_s}));
    ASSERT_EQ(set().DocumentCount(), 3);
    EXPECT_TRUE(set().GetDocument(1)->Unopened());
    TStringList saved;
    set().SaveAllToLines(saved);
    EXPECT_GE(saved.IndexOf(u"ProjectSymbol=NIEZNANY_1"_s), 0);
    EXPECT_GE(saved.IndexOf(u"1=dane obce"_s), 0);
    EXPECT_EQ(tabs(), (QStringList{u"PIT-37"_s, u"PIT/D"_s}));

    QAction* undo = frame().Command(u"menu_UndoData"_s);
    ASSERT_NE(undo, nullptr);
    // The step itself, then the command once it names the step (it may stand enabled from before).
    ASSERT_TRUE(set().CanUndo());
    ASSERT_TRUE(QTest::qWaitFor([undo] { return undo->isEnabled() && undo->text() == u"Cofnij Zmień zeznanie i załączniki"_s; }))
        << undo->text().toStdString();
    undo->trigger();
    EXPECT_EQ(tabs(), QStringList{u"PIT-37"_s});
    EXPECT_EQ(set().DocumentCount(), 2);
    QAction* redo = frame().Command(u"menu_RedoData"_s);
    ASSERT_TRUE(set().CanRedo());
    ASSERT_TRUE(QTest::qWaitFor([redo] { return redo->isEnabled(); }));
    redo->trigger();
    EXPECT_EQ(tabs(), (QStringList{u"PIT-37"_s, u"PIT/D"_s}));
}

// A PIT-37 opened directly holds no filing mode and its boxes of 6 cannot be ticked: the
// panel's first line on 6 says where the mode is chosen, and a double-click on the message
// that asks for a box opens "Zmień zeznanie i załączniki"; the mode chosen there fills 6.
TEST_F(WizardFlow, TheFilingModeMessagesLeadToTheWizard)
{
    ASSERT_NE(set().LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, false, true, true), nullptr);
    TFormulData* ret = frame().ActiveDocument();
    ASSERT_NE(ret, nullptr);
    QComboBox* box = frame().FieldBox();
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), u"35"_s);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), u"52340"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    QListWidget* list = frame().ErrPanel()->ListBox();
    const auto row = [list](const QString& Text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().contains(Text))
                return i;
        return -1;
    };
    const QString asked = u"Należy zaznaczyć kwadrat w poz.6!"_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(asked) >= 0; }));
    const QString first = list->item(row(u"(Poz.6)"_s))->text();
    EXPECT_TRUE(first.contains(u"„Zmień zeznanie i załączniki”"_s)) << first.toStdString();
    EXPECT_TRUE(first.contains(u"kliknij dwukrotnie"_s)) << first.toStdString();

    int runs = 0;
    whenModal<Tform_New2007>([&runs](Tform_New2007* w) {
        ++runs;
        EXPECT_EQ(w->windowTitle(), u"Modyfikacja: Dołącz lub usuń załączniki !"_s);
        EXPECT_TRUE(w->IsAlone());
        accept(w);
    });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row(asked))).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(doc(u"PIT37_12"_s), ret);
    EXPECT_EQ(text(ret, u"6"_s), u"01"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(u"(Poz.6)"_s) < 0; }));
}

namespace {

// The accounting office's program installed, its taxpayer Jan Kowalski with one variant of
// data whose date of birth is written as DateOfBirth.
struct OfficeTaxpayerWizard : WizardFlow {
    void TearDown() override
    {
        brforms::resetOfficeState();
        WizardFlow::TearDown();
    }
    // Each case's data in a folder of its own, as files read once may be kept.
    void installOffice(const QString& Folder, const QString& DateOfBirth)
    {
        const QString program = root.filePath(u"BR"_s) + u'/';
        const QString data = root.filePath(Folder) + u'/';
        brforms::write(program + u"FORMUL.INI"_s, u"[Formularze]\n"_s);
        brforms::writeOfficeData(data);
        brforms::write(data + u"DANE0001.OBS/danest.dta"_s, u"[warianty]\n1=Podstawowy\n[wariant-1]\n"
                                                            "nazwisko=KOWALSKI\nimie1=JAN\ndataUr="_s
                                                                + DateOfBirth + u'\n');
        ApliParams()->SetSectionStore(u"Folders"_s, 1);
        ApliParams()->WriteSectionValue(u"Folders"_s, u"BRDir"_s, program);
        ApliParams()->WriteSectionValue(u"Folders"_s, u"BRDataDir"_s, data);
        brforms::resetOfficeState();
        FindBRFolders();
    }
};

}   // namespace

// The taxpayer is chosen on the wizard's first page, then a PIT-37 alone: the new return holds
// his name and his date of birth; a date that cannot be read leaves the field empty to be
// typed, with the message of an empty field, and the program goes on.
TEST_F(OfficeTaxpayerWizard, TheTaxpayersDataAndDateOfBirthReachTheNewReturn)
{
    const struct {
        QString written, shown;
    } cases[] = {
        {u"21.12.1965"_s, u"21-12-1965"_s},
        {u"31-02-1970"_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        installOffice(u"DANE"_s + QString::number(&c - cases), c.written);
        ASSERT_TRUE(BRFound());
        newSet([](Tform_New2007* w) {
            ASSERT_TRUE(w->p_BR->isVisible());
            whenModal<TForm_PodatList>([](TForm_PodatList* f) {
                const QList<QListWidgetItem*> found = f->ListBox->findItems(u"0001. Kowalski Jan"_s, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1);
                QTest::mouseClick(f->ListBox->viewport(), Qt::LeftButton, {},
                                  f->ListBox->visualItemRect(found.front()).center());
                QTest::mouseClick(f->b_OK1, Qt::LeftButton);
            });
            QTest::mouseClick(w->p_BR->b_dane1, Qt::LeftButton);
            EXPECT_EQ(w->p_BR->l_p->text(), u"0001. Kowalski Jan"_s);
            clickLink(w, "Label10");
            clickForm(w, "b_PIT37");
            accept(w);
        });
        ASSERT_EQ(aliases(), QStringList{u"PIT37_12"_s});
        TFormulData* ret = doc(u"PIT37_12"_s);
        EXPECT_EQ(text(ret, u"9"_s), u"KOWALSKI"_s);
        EXPECT_EQ(text(ret, u"10"_s), u"JAN"_s);
        EXPECT_EQ(text(ret, u"11"_s), c.shown);
        // Every error shown: the empty field is named as any field left empty is.
        QAction* all = frame().Command(u"menu_CalcDoc"_s);
        ASSERT_NE(all, nullptr);
        // The menu follows the new set once its update has run.
        ASSERT_TRUE(QTest::qWaitFor([all] { return all->isEnabled(); }));
        if (all->isChecked())
            all->trigger();   // a set before may have left it on: turned on anew for this one
        all->trigger();
        const QListWidget* list = frame().ErrPanel()->ListBox();
        const auto shows = [list](const QString& Text) {
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == Text)
                    return true;
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(u"(Poz.13) Nie wypełniono poz.13."_s); }));
        const QString empty11 = u"(Poz.11) Nie wypełniono poz.11."_s;
        if (c.shown.isEmpty())
            EXPECT_TRUE(QTest::qWaitFor([&] { return shows(empty11); }));
        else
            EXPECT_FALSE(shows(empty11));
    }
}
