// Saved sets of real returns found again by the taxpayer's name: saved through the
// tax-return window's save dialog, listed in the index, found in the chooser by typing,
// the index rebuilt with its progress shown and a file deleted.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "../ScopedHook.h"
#include "../shell/WindowSteps.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "foundation/controls/UMenuHistory.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "formview/DocumentWindowHooks.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UReturnModule.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/USaveSet.h"
#include "pitwindow/PITWindow_Form.h"
#include "options/UFolderDialog.h"
#include "docwindow/UFormulWindowController.h"
#include "savedforms/USavedFormsIndex.h"
#include "savedforms/WyborFormularza_Form.h"

using namespace Qt::StringLiterals;

namespace {

// Builds the text of a saved set holding one PIT-37, a line per list entry. The person is in three
// entries under [FormulData]: Pesel in 12, Surname in 9 and First in 10. The index key asserted in
// the tests is made of these same three values. First is written in quotes, yet the key expected
// for it has none.
QStringList pit37(const QString& Pesel, const QString& Surname, const QString& First)
{
    return {u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s, u"ProjectFileName=PIT37_12.AFDef"_s,
            u"[PARAM]"_s, u"ID=okno"_s, u"[FormulData]"_s, u"6=01"_s, u"8=01"_s, u"12="_s + Pesel,
            u"9="_s + Surname, u"10=\""_s + First + u"\""_s, u"[ENDDATA]"_s};
}

// Takes the rows in the order shown. A caller that doesn't mean to test the order sorts the result
// before comparing.
QStringList texts(const QListWidget* List)
{
    QStringList t;
    for (int i = 0; i < List->count(); ++i)
        t << List->item(i)->text();
    return t;
}

// Gives each test its own settings, folders and window. TearDown resets the global state, so the
// tests don't depend on the order they run in.
struct SavedFormsWindow : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir docs;
    QTemporaryDir program;
    QString folder;
    // Must be declared before scope, which is constructed from it. A test queues its answers here
    // beforehand and reads back the questions asked.
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    TPITWindowServices savedServices;
    // Does not own the window. It turns null once the window is deleted, and the last test uses
    // that to tell that a cancelled close kept the window.
    QPointer<TForm_PITWindow> window;

    // Settings and folders are redirected before the window is created, so the window starts on
    // the temporary ones.
    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
        RegisterReturnModules();
        // The trailing slash matters: file names are appended to folder directly, as in folder +
        // Name.
        folder = docs.path() + u'/';
        SetUserDocumentsFolder(folder);
        SetDocumentsDir({});
        SetPITProgramFile(program.filePath(u"zefo2007"_s));
        // Copied before anything is installed or replaced. The services are global, and the last
        // test puts its own wizard into them; TearDown restores this copy.
        savedServices = PITWindowServices();
        InstallSavedFormsServices();
        // The key outlives a single test, so one left by an earlier test must not decide which
        // taxpayer the chooser starts on.
        LastTaxpayerKey().clear();
        window = new TForm_PITWindow;
        window->resize(1000, 760);
        window->show();
        // Key presses are sent to QApplication::focusWidget() in the last test, and that is null
        // unless a window of the program is active.
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // Windows go first, while the folders and services they were created with are still in place;
    // only then are the global settings reset.
    void TearDown() override
    {
        DeleteAllFormWindows();
        PITWindowServices() = savedServices;
        SetPITProgramFile({});
        SetDocumentsDir({});
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    TFrame_FormulWindow& frame() { return window->Frame(); }
    // Finds the action by its object name, at any depth below the window. An unknown name gives
    // null, and callers use the result directly, so Name has to match exactly.
    QAction* command(const QString& Name) { return window->findChild<QAction*>(Name); }

    // A new set of one PIT-37, saved through the save dialog under Name (typed).
    void saveNew(const QStringList& Set, const QString& Name)
    {
        TStringList lines;
        lines.AddStrings(Set);
        // Documents of the previous call are dropped, so the file saved below holds this one
        // return only.
        frame().Controller().CloseAllDocuments();
        ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
        // After an earlier saveNew the frame still carries that file's name. It is emptied so that
        // this set counts as not yet saved and Save asks for a name.
        frame().SetDataFileName(QString());
        frame().DoChangeFormuls();
        // Set up before the command is triggered: the dialog is modal, so trigger() does not
        // return until it has been closed.
        whenModal<TForm_ZapisFormularza>([Name](TForm_ZapisFormularza* d) {
            d->e_Nazwa->selectAll();
            QTest::keyClicks(d->e_Nazwa, Name);
            QTest::keyClick(d->e_Nazwa, Qt::Key_Return);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return command(u"menu_Save"_s)->isEnabled(); }));
        command(u"menu_Save"_s)->trigger();
        // Only the bare name was typed; the documents folder and the extension are added on
        // saving. For "a" the result is folder + "a.ZEFO2007NG".
        ASSERT_EQ(frame().DataFileName(), folder + Name + u".ZEFO2007NG"_s);
        ASSERT_TRUE(QFileInfo::exists(frame().DataFileName()));
    }
    // Returns the index as one string to compare: decoded from code page 1250, empty lines
    // dropped, the rest joined with "|". Two lines "[podatnicy]" and "x=y" become
    // "[podatnicy]|x=y". A file that can't be opened gives an empty string, which fails the
    // comparisons that expect content.
    QString indexText()
    {
        QFile f(SavedFormsIndexFileName(u"ZEFO2007NG"_s));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        QStringList lines = Codec1250::toUnicode(f.readAll()).split(u"\r\n"_s);
        lines.removeAll(QString());
        return lines.join(u'|');
    }
};

TEST_F(SavedFormsWindow, SavedSetsAreFoundByTheTaxpayersName)
{
    saveNew(pit37(u"70010112345"_s, u"KOWALSKA-NOWAK"_s, u"JAN MARIA"_s), u"a"_s);
    saveNew(pit37(u"70010112345"_s, u"KOWALSKA-NOWAK"_s, u"JAN MARIA"_s), u"a korekta"_s);
    saveNew(pit37(u"80020254321"_s, u"DAVAREDA"_s, u"JAN"_s), u"d"_s);
    // Three files but two taxpayers: "a" and "a korekta" share a key and so a section. Taxpayers
    // stand in the order first saved, not by the alphabet, and the shown name is recased, also
    // after the hyphen.
    EXPECT_EQ(indexText(), u"[podatnicy]|70010112345_KOWALSKA-NOWAK_JAN MARIA=Kowalska-Nowak Jan Maria|"
                           u"80020254321_DAVAREDA_JAN=Davareda Jan|"
                           u"[formul_70010112345_KOWALSKA-NOWAK_JAN MARIA]|a.ZEFO2007NG=a|a korekta.ZEFO2007NG=a korekta|"
                           u"[formul_80020254321_DAVAREDA_JAN]|d.ZEFO2007NG=d"_s)
        << qPrintable(indexText());

    // Open: the chooser; the taxpayer by typing, the file by typing, Enter.
    whenModal<TForm_WyborFormularza>([](TForm_WyborFormularza* c) {
        // The lists are waited for, not read at once. An ASSERT that fails in this lambda leaves
        // only the lambda, not the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c->ListBox->count() == 2; }));
        QTest::keyClicks(c->e_Szukaj, u"kowalska"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c->ListBox->count() == 1; }));
        QTest::keyClick(c->e_Szukaj, Qt::Key_Down);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c->ListBox2->count() == 2; }));
        c->e_Szukaj2->setFocus();
        QTest::keyClicks(c->e_Szukaj2, u"korekta"_s);
        // "korekta" is not at the start of "a korekta", so the search has to match inside a name
        // as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return texts(c->ListBox2) == QStringList{u"a korekta"_s}; }));
        QTest::keyClick(c->e_Szukaj2, Qt::Key_Return);
    });
    command(u"menu_Open"_s)->trigger();
    EXPECT_EQ(frame().DataFileName(), folder + u"a korekta.ZEFO2007NG"_s);
    ASSERT_EQ(frame().Controller().DocumentCount(), 1);
    EXPECT_EQ(frame().Controller().GetDocument(0)->FindField(u"9"_s)->GetValueText(), u"KOWALSKA-NOWAK"_s);

    // Files copied in and removed outside the program: the list is brought up to date with
    // its progress shown, and a file is deleted from the list and the disk.
    QFile::remove(folder + u"d.ZEFO2007NG"_s);
    QDir().mkpath(folder + u"2006"_s);
    QFile::copy(folder + u"a.ZEFO2007NG"_s, folder + u"2006/kopia.ZEFO2007NG"_s);
    QStringList shown;
    // With an interval of 0 the timer fires on every pass of the event loop, so it can catch the
    // label while the rebuild is under way. Each text is kept once.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (TForm_TrwaSynchronizacja* box = RebuildProgressBox())
            if (!shown.contains(box->Label1->text()))
                shown << box->Label1->text();
    });
    watch.start(0);
    // Queued in advance, because a question raised from the modal chooser is answered from this
    // queue.
    answers->enqueue(Questions::Button::Yes);
    whenModal<TForm_WyborFormularza>([](TForm_WyborFormularza* c) {
        // No taxpayer has been picked here, yet two files are expected: the chooser opens on the
        // person whose set was opened last.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c->ListBox2->count() == 2; }));
        QTest::mouseClick(c->Button1, Qt::LeftButton);
        // The taxpayer of "d" is gone from the list, as the only file under that key was removed
        // from the disk.
        EXPECT_EQ(texts(c->ListBox), QStringList{u"Kowalska-Nowak Jan Maria"_s});
        c->SelectTaxpayerByKey(u"70010112345_KOWALSKA-NOWAK_JAN MARIA"_s);
        QStringList files = texts(c->ListBox2);
        files.sort();
        EXPECT_EQ(files, (QStringList{u"a"_s, u"a korekta"_s, u"kopia"_s}));
        // The match must be exact, since "a korekta" and "kopia" contain an "a" too.
        c->ListBox2->setCurrentItem(c->ListBox2->findItems(u"a"_s, Qt::MatchExactly).value(0));
        QTest::mouseClick(c->BitBtn1, Qt::LeftButton);
        files = texts(c->ListBox2);
        files.sort();
        EXPECT_EQ(files, (QStringList{u"a korekta"_s, u"kopia"_s}));
        QTest::mouseClick(c->BitBtn4, Qt::LeftButton);
    });
    command(u"menu_Open"_s)->trigger();
    watch.stop();
    EXPECT_TRUE(shown.contains(folder + u"2006/kopia.ZEFO2007NG"_s)) << qPrintable(shown.join(u'|'));
    EXPECT_FALSE(QFileInfo::exists(folder + u"a.ZEFO2007NG"_s));
    const QString index = indexText();
    // The first [formul_...] section follows straight after one taxpayer, which shows that the
    // second was dropped. The files are checked one by one below, so their order is left open.
    EXPECT_TRUE(index.startsWith(u"[podatnicy]|70010112345_KOWALSKA-NOWAK_JAN MARIA=Kowalska-Nowak Jan Maria|"
                                 u"[formul_70010112345_KOWALSKA-NOWAK_JAN MARIA]|"_s))
        << qPrintable(index);
    EXPECT_TRUE(index.contains(u"|a korekta.ZEFO2007NG=a korekta"_s)) << qPrintable(index);
    // The index writes the subfolder with a backslash, while the progress label showed the path
    // with a slash.
    EXPECT_TRUE(index.contains(u"|2006\\kopia.ZEFO2007NG=kopia"_s)) << qPrintable(index);
    // The leading "|" ties the match to the start of a line. Without it "kopia.ZEFO2007NG" would
    // match as well, since it ends in "a.ZEFO2007NG".
    EXPECT_FALSE(index.contains(u"|a.ZEFO2007NG"_s)) << qPrintable(index);
    EXPECT_EQ(frame().DataFileName(), folder + u"a korekta.ZEFO2007NG"_s);
}

// A changed set let go at the save question ("Nie") before an action that is then not carried
// out stays unsaved: closing the window asks again, and "Nowy" asks before its wizard.
TEST_F(SavedFormsWindow, ASetLetGoForAnActionNotCarriedOutIsStillAskedAbout)
{
    TStringList lines;
    lines.AddStrings(pit37(u"44051401359"_s, u"KOWALSKI"_s, u"JAN"_s));
    ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
    // Starts from an unchanged set, so that the check after the typing proves that the typing
    // itself marked it.
    frame().SetSetChanged(false);
    frame().DoChangeFormuls();
    window->UpdatePanels();
    // The advances typed into 39.
    QComboBox* box = frame().FieldBox();
    box->setFocus();
    box->lineEdit()->selectAll();
    // Return in the field box moves the focus to field 39; the keys that follow go to whichever
    // widget then has the focus.
    QTest::keyClicks(box->lineEdit(), u"39"_s);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), u"6000"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    TFormulField* advances = frame().Controller().GetDocument(0)->FindField(u"39"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return advances->GetAmount() == Currency::fromDouble(6000); }));
    ASSERT_TRUE(IsSetChanged(frame()));

    // A recent file that is gone is said so before any question and leaves the list; one that is
    // there (kept outside the folder the chooser lists) is asked about first, and the print window
    // that will not close keeps it from being read.
    const QString gone = folder + u"Nie ma.ZEFO2007NG"_s;
    const QString there = root.filePath(u"Jest.ZEFO2007NG"_s);
    {
        QFile f(there);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[BEGINDATA]\n");
    }
    ApliParams()->AddHistory(there);
    ApliParams()->AddHistory(gone);
    frame().RefreshRecentFiles();
    TMenuHistory* history = frame().MenuHistory();
    // Refreshes the menu on each call, so the item returned fits the current history. Hidden items
    // are skipped, and null means that no visible item contains Name.
    const auto recentFor = [&](const QString& Name) -> QAction* {
        frame().RefreshRecentFiles();
        for (QAction* item : history->Items())
            if (item->isVisible() && item->text().contains(Name))
                return item;
        return nullptr;
    };
    ASSERT_NE(recentFor(u"Nie ma"_s), nullptr);
    ASSERT_NE(recentFor(u"Jest"_s), nullptr);
    QAction* all = history->findChild<QAction*>(history->objectName() + u'W');
    ASSERT_NE(all, nullptr);
    bool printCloses = true;
    // Reads printCloses by reference, so a step can make the print window refuse just by switching
    // the flag around its own action.
    const ScopedHook printHook(PrintWindowHook().CanClose, [&](QWidget*) { return printCloses; });

    const QString question = u"Czy zapisać zmienione dane w formularzach ?"_s;
    {
        SCOPED_TRACE("a recent file that is gone");
        // The count before the action is also the index of the first question asked after it.
        // Later blocks use it the same way.
        const size_t asked = answers->asked().size();
        recentFor(u"Nie ma"_s)->trigger();
        ASSERT_GT(answers->asked().size(), asked);
        EXPECT_NE(answers->asked()[asked].question.text, question);
        EXPECT_TRUE(answers->asked()[asked].question.text.contains(u"Nie ma.ZEFO2007NG"_s));
        EXPECT_FALSE(ApliParams()->History().ToStringList().contains(gone));
        EXPECT_EQ(advances->GetAmount(), Currency::fromDouble(6000));
        EXPECT_TRUE(IsSetChanged(frame()));
    }
    // Each path gets past the save question and then stops before another set is read.
    const struct {
        const char* Name;
        std::function<void()> Act;
    } paths[] = {
        {"Otwórz, then Zamknij in its chooser",
         [&] {
             whenModal<TForm_WyborFormularza>([](TForm_WyborFormularza* d) { d->BitBtn4->click(); });
             ASSERT_TRUE(ClickFileMenuItem(frame(), u"menu_Open"_s));
         }},
        {"the list of all recent files, cancelled",
         [&] {
             whenModal<TForm_UniversalListBox>([](TForm_UniversalListBox* d) { d->b_Cancel->click(); });
             all->trigger();
         }},
        {"the print window's own cancel",
         [&] {
             printCloses = false;
             recentFor(u"Jest"_s)->trigger();
             printCloses = true;
         }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.Name);
        const size_t asked = answers->asked().size();
        answers->enqueue(Questions::Button::No);
        path.Act();
        ASSERT_GT(answers->asked().size(), asked);
        EXPECT_EQ(answers->asked()[asked].question.text, question);
        // The "No" must have been used up; left in the queue, it would answer the closing question
        // below in place of "Cancel".
        EXPECT_EQ(answers->pending(), 0);
        ASSERT_EQ(frame().Controller().DocumentCount(), 1);
        EXPECT_EQ(advances->GetAmount(), Currency::fromDouble(6000));
        // "No" alone must not clear the mark: the 6000 is still only in memory, and an unmarked
        // set could be closed without a question.
        EXPECT_TRUE(IsSetChanged(frame()));

        // Closed (Alt+F4), the window asks; "Anuluj" keeps it.
        const size_t beforeClose = answers->asked().size();
        answers->enqueue(Questions::Button::Cancel);
        // Closes through the native window handle, the way a close from the window system arrives,
        // so the window's own close handling runs.
        window->windowHandle()->close();
        ASSERT_EQ(answers->asked().size(), beforeClose + 1);
        EXPECT_EQ(answers->asked().back().question.text, question);
        ASSERT_FALSE(window.isNull());
    }

    // "Nowy" asks before its wizard; "Anuluj" runs none.
    int wizards = 0;
    // Stands in for the wizard and only counts its runs, so the test can tell that cancelling the
    // question came before any wizard.
    PITWindowServices().RunNewReturnWizard = [&](TForm_PITWindow*, TDocumentList*, bool, bool&, bool&, bool&,
                                                 bool&, bool&, bool&, TStringList*) {
        ++wizards;
        return false;
    };
    const size_t asked = answers->asked().size();
    answers->enqueue(Questions::Button::Cancel);
    ASSERT_TRUE(ClickFileMenuItem(frame(), u"menu_New"_s));
    ASSERT_EQ(answers->asked().size(), asked + 1);
    EXPECT_EQ(answers->asked().back().question.text, question);
    EXPECT_EQ(wizards, 0);
}

} // namespace
