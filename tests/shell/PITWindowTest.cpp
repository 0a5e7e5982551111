// The tax-return window as the user meets it: its start panel, opening and saving sets
// through its own commands, last year's files for reading only, and mailing a copy.
#include <gtest/gtest.h>
#include <QMenuBar>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "WindowSteps.h"
#include "../QueuedEvents.h"
#include "../WatchedFifo.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "foundation/controls/UMenuHistory.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/UQORClasses2.h"
#include "foundation/UQORUtils.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/ShellServices.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"
#include "pitwindow/PITWindow_Form.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"
#include "docwindow/USaveSet.h"

namespace shelltest {
// Declared by hand in place of a header. SetUp enters the sandbox before it touches the settings,
// and TearDown leaves it as its last step.
void EnterSettingsSandbox(const QString& Root);
void LeaveSettingsSandbox();
}

namespace {

using namespace Qt::StringLiterals;

// A return with a module of its own and the taxpayer's and the spouse's names as linked
// fields (section 1 the taxpayer, 2 the spouse).
const char* const kReturnDefinition = R"([OPIS]
SYMBOL=PITW_1
OPIS=Zeznanie podatkowe próbne
OPISK=PIT-W
[KARTKA]
NRSTR=1
P1.X=0
P1.Y=0
SZER=2100
WYS=2970
[POLE]
NRP=10
NRSTR=1
TYPPOLA=1
DOKL=2
P1.X=600
P1.Y=300
SZER=800
WYS=100
[POLE]
NRP=1005
NRSTR=1
P1.X=1500
P1.Y=300
SZER=200
WYS=100
[POLE]
NRP=20
NRSTR=1
SYMBOL1=imie1
NSEKCJI=1
P1.X=200
P1.Y=500
SZER=800
WYS=100
[POLE]
NRP=21
NRSTR=1
SYMBOL1=nazwisko
NSEKCJI=1
P1.X=1100
P1.Y=500
SZER=800
WYS=100
[POLE]
NRP=22
NRSTR=1
SYMBOL1=imie1
NSEKCJI=2
P1.X=200
P1.Y=700
SZER=800
WYS=100
[POLE]
NRP=23
NRSTR=1
SYMBOL1=nazwisko
NSEKCJI=2
P1.X=1100
P1.Y=700
SZER=800
WYS=100
)";

// A form without a module of its own.
const char* const kPlainDefinition = R"([OPIS]
SYMBOL=PLAIN_1
OPIS=Formularz bez modułu
OPISK=Formularz
[KARTKA]
NRSTR=1
P1.X=0
P1.Y=0
SZER=2100
WYS=1400
[POLE]
NRP=1
NRSTR=1
P1.X=200
P1.Y=200
SZER=800
WYS=100
)";

// Writes a form definition as a container of two records, an information part and the definition
// text. The literals above are UTF-8 with bare line feeds, so the text is converted to CRLF and
// Windows-1250 before it is stored.
void writeDefinition(const QString& Folder, const QString& Symbol, const char* Text)
{
    const QString path = QDir(Folder).filePath(Symbol + u".AFDef"_s);
    TF3IFile file(path, true);
    file.WriteRecord(QByteArray(".INF_V_1.0.0##\r\ninfo\r\n"), true, QString(), false);
    file.WriteRecord(QByteArray(".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n")
                         + Codec1250::fromUnicode(QString::fromUtf8(Text).replace(u"\n"_s, u"\r\n"_s)),
                     true, QString(), false);
    file.SaveToDisk();
}

// Builds the transfer text of one document as separate lines. Values are "field=value" entries, so
// {"20=Jan"} puts Jan into field 20. Two results added together make a set of two documents, for
// which the tests give different ids.
QStringList block(const QString& Symbol, const QString& Id, const QStringList& Values)
{
    return QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Symbol, u"ProjectFileName="_s,
                       u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s, u"ID="_s + Id, u"[FormulData]"_s}
           + Values + QStringList{u"[ENDDATA]"_s};
}

// "HTA01", the members, the directory and its length.
QByteArray htaArchive(const QList<std::pair<QByteArray, QByteArray>>& Members)
{
    QByteArray content;
    QByteArray directory;
    for (const auto& [name, bytes] : Members) {
        // The offset is taken before the member is appended, so it is the number of bytes already
        // stored plus the 5 of the mark. Members of 10 and 4 bytes are listed as "=5,10" and
        // "=15,4".
        directory += name + '=' + QByteArray::number(5 + content.size()) + ',' + QByteArray::number(bytes.size())
                     + "\r\n";
        content += bytes;
    }
    return "HTA01" + content + directory + QByteArray::number(directory.size()).rightJustified(6, '0');
}

// Stores the records in the order given. The order matters to the side files, where the page
// archive is expected first and the text of the author's window second.
void writeContainer(const QString& Path, const QList<QByteArray>& Records)
{
    TF3IFile file(Path, true);
    for (const QByteArray& r : Records)
        file.WriteRecord(r, true, QString(), true);
    file.SaveToDisk();
}

// Gives each test a complete private environment: settings, form definitions, a documents folder
// and a program folder in temporary directories, with the window's dialogs replaced by scripted
// ones. The services, the window class and the folder settings are process-wide, so TearDown has
// to put them back.
struct PITWindowTest : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir defs;
    QTemporaryDir docs;
    QTemporaryDir program;
    // Declared before `scope` because members are initialised in declaration order and the scoped
    // answerer takes this pointer.
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    // Copies of the process-wide services and window class as they were before the test, taken in
    // SetUp and written back in TearDown.
    TPITWindowServices savedServices;
    TFormWindowClass savedClass = nullptr;

    // What the window's dialogs were asked and will answer.
    QStringList openAnswers;
    // One "title|absolute folder" entry for each time the open dialog was asked for. The size of
    // the list tells whether a dialog appeared at all.
    QStringList openRequests;
    // Answers for the save dialog, used from the front. "*" accepts the proposed name as it is,
    // and an empty list acts as Cancel.
    QStringList nameAnswers;
    QStringList proposals;
    // One "file|index" entry for each file handed to the index of saved forms. Its size counts the
    // recorded saves, which is how the tests notice a save that should not have happened.
    QStringList indexed;

    void SetUp() override
    {
        // The sandbox comes first because the steps below write the documents folder into the
        // settings, which must not be the user's own.
        shelltest::EnterSettingsSandbox(root.filePath(u"reg"_s));
        writeDefinition(defs.path(), u"PITW_1"_s, kReturnDefinition);
        writeDefinition(defs.path(), u"PLAIN_1"_s, kPlainDefinition);
        SetDefinitionsDir(defs.path());
        // A static initialiser runs once per process, while SetUp runs for each test, so the
        // form's module is registered a single time. Its calculation is empty. PLAIN_1 is left
        // unregistered on purpose: the read-only test needs a form without a module.
        static const bool registered = [] {
            RegisterFormulUnitNamed(u"PITW_1"_s, [](int, int, TPITFormulCalc*) {}, {}, {}, {}, {});
            return true;
        }();
        (void)registered;
        ApliParams()->SetSectionStore(u"UserFolders"_s, 0);
        // Makes the test's documents folder the default. The tests then expect it as the starting
        // folder of the open dialog and as the place where new sets are saved.
        ApliParams()->WriteSectionValue(u"UserFolders"_s, u"DocumentsDir_def"_s, docs.path());
        SetDocumentsDir({});
        SetPITProgramFile(program.filePath(u"zefo2007"_s));
        // Saved before any test can call RegisterPITWindowClass, so that TearDown can restore the
        // earlier value.
        savedClass = FormWindowClass;
        savedServices = PITWindowServices();
        // This is a reference, so the assignments below change the services the window really
        // uses. The lambdas capture the fixture and must not stay installed after it is gone.
        TPITWindowServices& s = PITWindowServices();
        s.ChooseSavedForms = {};
        s.OpenDataDialog = [this](QWidget*, const QString& Title, const QString& Folder, const QString&) {
            openRequests << Title + u'|' + QDir(Folder).absolutePath();
            // With no answer prepared, the dialog returns an empty name, which the window takes as
            // cancelled. Tests rely on this when they trigger the command without queuing a file.
            return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
        };
        s.AskSaveFormsName = [this](QWidget*, const QString& Proposal) {
            proposals << Proposal;
            const QString answer = nameAnswers.isEmpty() ? QString() : nameAnswers.takeFirst();
            return answer == u"*"_s ? Proposal : answer;
        };
        s.UpdateSavedFormsIndex = [this](const QString& File, const QString& Index) { indexed << File + u'|' + Index; };
    }
    void TearDown() override
    {
        // The windows go first, while the services, the definitions and the settings they may use
        // are still in place. Restoring those follows.
        DeleteAllFormWindows();
        // The side files' memory archives are process-wide and would shadow other tests' help.
        for (const QString& name : {u"infoTop.hta"_s, u"odAutora.hta"_s})
            while (GetMemFile(name))
                ReleaseMemFile(name);
        PITWindowServices() = savedServices;
        FormWindowClass = savedClass;
        SetPITProgramFile({});
        ShellServices::setMailProgram({});
        SetDefinitionsDir({});
        SetDocumentsDir({});
        shelltest::LeaveSettingsSandbox();
    }

    // A saved set of one return with the taxpayer's name, at Path.
    void writeSet(const QString& Path, const QString& Symbol = u"PITW_1"_s)
    {
        // Produces the file through the program's own loading and writing code instead of a stored
        // sample. The text is loaded from memory into a temporary controller, and its documents
        // are then written to Path. The file therefore matches the current format, and the
        // extension in Path is up to the test.
        TFormulWindowController c;
        TStringList lines;
        lines.SetText(block(Symbol, u"A-1"_s, {u"10=100,00"_s, u"20=Jan"_s, u"21=Kowalski"_s}).join(u"\r\n"_s));
        ASSERT_TRUE(c.LoadDataFile(QString(), false, &lines, false, false, false));
        std::vector<TFormulData*> set;
        for (int i = 0; i < c.DocumentCount(); ++i)
            set.push_back(c.GetDocument(i));
        ASSERT_EQ(WriteDataFile(Path, set, false, false, false), TDataFileWriteResult::Saved);
    }

    TForm_PITWindow* newWindow()
    {
        // The test does not own the window through a smart pointer: it appears in
        // FormWindowList(), and TearDown removes it with DeleteAllFormWindows().
        auto* w = new TForm_PITWindow;
        w->resize(900, 700);
        w->show();
        // The shortcuts typed by the tests, such as Ctrl+S, need an active window to reach their
        // actions.
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    static void click(QWidget* W)
    {
        ASSERT_NE(W, nullptr);
        QTest::mouseClick(W, Qt::LeftButton, {}, W->rect().center());
    }
    // Looks an action up by its object name inside the given window, so it must be asked of the
    // window that holds the set when there are several.
    static QAction* command(TForm_PITWindow* W, const QString& Name) { return W->findChild<QAction*>(Name); }
    static QString value(TForm_PITWindow* W, const QString& Symbol)
    {
        // Reads from the first document and needs a loaded set that has the field; callers check
        // the document count beforehand.
        return W->Frame().Controller().GetDocument(0)->FindField(Symbol)->GetValueText();
    }
};

TEST_F(PITWindowTest, TheProgramStartsIntoTheTaxReturnWindowWithItsStartPanel)
{
    // Has to come before the main form is created: it decides the class of the window that
    // start-up opens, which the cast below then checks.
    RegisterPITWindowClass();
    TForm_MainFormFormul mainForm(CreateDocumentWindow, program.path());
    mainForm.FormCreate();
    ASSERT_EQ(FormWindowList().size(), 1u);
    auto* w = qobject_cast<TForm_PITWindow*>(FormWindowList().front());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(w->windowTitle().contains(u"Zefo 2007"_s)) << w->windowTitle().toStdString();
    QWidget* panel = w->StartPanel();
    // Being visible is not enough. The panel gets its size from the layout, so the wait also asks
    // for a real height before positions are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible() && panel->height() > 100; }));
    // Below the menu and the tool bars, over the rest of the window.
    EXPECT_GT(panel->y(), 0);
    EXPECT_EQ(panel->width(), w->width());
    const auto* open = w->findChild<QLabel*>(u"Label3"_s);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), u"Otwórz zapisane PIT-y"_s);
    EXPECT_TRUE(open->isVisible());
    // A new set is built through the wizard, from the link and from "Nowy".
    EXPECT_EQ(w->findChild<QLabel*>(u"Label2"_s)->text(), u"Twórz nowe PIT-y"_s);
    EXPECT_TRUE(w->findChild<QLabel*>(u"Label2"_s)->isEnabled());
    EXPECT_TRUE(command(w, u"menu_New"_s)->isEnabled());
    EXPECT_EQ(command(w, u"menu_New"_s)->toolTip(), u"Otwarcie nowej deklaracji i załączników"_s);
    // Without side files: no banner, no information frame.
    EXPECT_FALSE(w->BannerPanel()->isVisible());
    EXPECT_FALSE(w->InfoFrame()->isVisible());
    // Every menu of the bar is in view, those this window adds too.
    auto* bar = w->findChild<QWidget*>(u"tb_Menu"_s)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* menu : bar->actions()) {
        if (menu->isVisible()) {
            // A menu whose right edge lies beyond the bar would be cut off or moved behind an
            // extension arrow. Hidden menus are left out by the check above.
            EXPECT_LE(bar->actionGeometry(menu).right(), bar->width()) << menu->text().toStdString();
        }
    }
}

TEST_F(PITWindowTest, ASavedSetOpensFromTheStartPanelAndTheOpenCommand)
{
    const QString file = QDir(docs.path()).filePath(u"Jan Kowalski.ZEFO2007NG"_s);
    writeSet(file);
    TForm_PITWindow* w = newWindow();
    openAnswers << file;
    click(w->findChild<QLabel*>(u"Label3"_s));
    ASSERT_EQ(openRequests.size(), 1);
    // The recorded entry joins the dialog's title and its folder, so one comparison proves both
    // the wording and that the dialog starts in the documents folder.
    EXPECT_EQ(openRequests[0], u"Wybierz zapisaną deklarację|"_s + QDir(docs.path()).absolutePath());
    ASSERT_EQ(w->Frame().Controller().DocumentCount(), 1);
    EXPECT_EQ(value(w, u"20"_s), u"Jan"_s);
    EXPECT_FALSE(w->ReadOnly());
    EXPECT_FALSE(w->StartPanel()->isVisible());
    // The title shows the file's name without its extension, after the folder.
    EXPECT_TRUE(w->windowTitle().endsWith(u"/Jan Kowalski - Zefo 2007"_s)) << w->windowTitle().toStdString();
    EXPECT_EQ(ApliParams()->GetHistory(0), file);

    // A cancelled dialog changes nothing; the command opens through the same rules.
    command(w, u"menu_Open"_s)->trigger();
    // No file was queued this time, so the dialog was shown and cancelled. The request is counted,
    // but the set and the number of windows stay the same.
    EXPECT_EQ(openRequests.size(), 2);
    EXPECT_EQ(w->Frame().Controller().DocumentCount(), 1);
    EXPECT_EQ(FormWindowList().size(), 1u);
}

// "Dowolny plik" given what is not a regular file (a FIFO, a device, a folder), by any name,
// names it and opens no window, not even while it is named, nor waits on it.
TEST_F(PITWindowTest, AnyFileThatIsNoRegularFileIsNamedAndOpensNoWindow)
{
    // The windows standing when the user is told.
    struct WindowsWhenTold : Questions::ScriptedAnswerer {
        // Filled at the moment a question is put, since a window opened and closed again around
        // the message would not show up afterwards. The answer itself is left to the base class,
        // which also keeps asked() working.
        std::vector<std::size_t> windows;
        Questions::Button answer(const Questions::Question& Question) override
        {
            windows.push_back(FormWindowList().size());
            return ScriptedAnswerer::answer(Question);
        }
    };
    auto told = std::make_shared<WindowsWhenTold>();
    // Replaces the fixture's answerer for this test alone and hides the member of the same name,
    // so the questions here are found in `told`, not in `answers`.
    const Questions::ScopedAnswerer scope(told);
    // A reader that would wait on a FIFO is let go: the test fails rather than hangs.
    const QString fifo = QDir(docs.path()).filePath(u"potok.ZEFO2007NG"_s);
    const WatchedFifo watched(fifo);
    ASSERT_TRUE(watched.Made());
    const QString fifoOther = QDir(docs.path()).filePath(u"potok.txt"_s);
    const WatchedFifo watchedOther(fifoOther);
    ASSERT_TRUE(watchedOther.Made());
    const QString folder = QDir(docs.path()).filePath(u"folder"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString device = QDir(docs.path()).filePath(u"urzadzenie.ZEFO2006NG"_s);
    // A link with a data file's extension that leads to a device. The name alone looks acceptable,
    // so the refusal has to come from what the name stands for.
    ASSERT_TRUE(QFile::link(u"/dev/null"_s, device));
    const struct {
        QString name;
        QString kind;
    } cases[] = {
        {fifo, u"potok (FIFO)"_s},
        {fifoOther, u"potok (FIFO)"_s},
        {folder, u"folder"_s},
        {device, u"urządzenie"_s},
        {u"/dev/zero"_s, u"urządzenie"_s},
    };
    TForm_PITWindow* w = newWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const size_t before = told->asked().size();
        openAnswers << c.name;
        command(w, u"menu_Open"_s)->trigger();
        // Exactly one more message per case; the count taken before the command keeps the cases
        // independent of each other.
        ASSERT_EQ(told->asked().size(), before + 1);
        EXPECT_TRUE(told->asked().back().question.text.contains(
            u"Pod nazwą \"%1\" jest %2"_s.arg(QDir::toNativeSeparators(c.name), c.kind)))
            << told->asked().back().question.text.toStdString();
        // The single window is the one made above. A second one at this moment would mean that a
        // window had been prepared before the file was refused.
        EXPECT_EQ(told->windows.back(), 1u);
        EXPECT_EQ(FormWindowList().size(), 1u);
        EXPECT_EQ(w->Frame().Controller().DocumentCount(), 0);
        EXPECT_TRUE(w->StartPanel()->isVisible());
    }
    // Counts openings of either FIFO. Zero proves that the kind was found out without opening it,
    // which for a FIFO without a writer could wait for ever.
    EXPECT_EQ(watched.Opened() + watchedOther.Opened(), 0);
}

// The title and the status bar name what the window holds: a file that is not there
// leaves the set as it was; a damaged one closes the set before it fails, and the name goes too.
TEST_F(PITWindowTest, AFileThatFailsToOpenLeavesTheTitleNamingWhatTheWindowHolds)
{
    const QString set = QDir(docs.path()).filePath(u"Jan Kowalski.ZEFO2007NG"_s);
    writeSet(set);
    const QString damaged = QDir(docs.path()).filePath(u"Wisniewski multi.ZEFO2007NG"_s);
    {
        // The inner block closes the file and thereby writes it out before the window tries to
        // read it.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("F3I uszkodzony\r\n\x01\x02");
    }
    TForm_PITWindow* w = newWindow();
    openAnswers << set;
    ASSERT_TRUE(ClickFileMenuItem(w->Frame(), u"menu_Open"_s));
    ASSERT_EQ(w->Frame().Controller().DocumentCount(), 1);
    const QString setCaption = w->windowTitle();
    ASSERT_TRUE(setCaption.endsWith(u"/Jan Kowalski - Zefo 2007"_s)) << setCaption.toStdString();
    const QString setStatus = w->Frame().StatusBarText();

    // This file does not exist. One message is expected, and the title, the status bar and the
    // document count must be exactly what they were with the first set.
    openAnswers << QDir(docs.path()).filePath(u"Nie ma.ZEFO2007NG"_s);
    ASSERT_TRUE(ClickFileMenuItem(w->Frame(), u"menu_Open"_s));
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(w->Frame().Controller().DocumentCount(), 1);
    EXPECT_EQ(w->windowTitle(), setCaption);
    EXPECT_EQ(w->Frame().StatusBarText(), setStatus);

    openAnswers << damaged;
    ASSERT_TRUE(ClickFileMenuItem(w->Frame(), u"menu_Open"_s));
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[1].question.kind, Questions::Kind::Error);
    // The title follows the set in a queued call.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->windowTitle().contains(u"Kowalski"_s); }, 10000));
    // Lets the remaining queued calls run, so that the checks below see the final state and not
    // one that a later call would still change.
    EXPECT_TRUE(RunQueuedEvents());
    EXPECT_EQ(w->Frame().Controller().DocumentCount(), 0);
    EXPECT_TRUE(w->StartPanel()->isVisible());
    EXPECT_TRUE(w->windowTitle().endsWith(u"Zefo 2007"_s)) << w->windowTitle().toStdString();
    // Neither name may remain: not that of the set that was closed, nor that of the damaged file
    // that never became the window's set.
    EXPECT_FALSE(w->windowTitle().contains(u"Kowalski"_s)) << w->windowTitle().toStdString();
    EXPECT_FALSE(w->windowTitle().contains(u"Wisniewski"_s)) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->Frame().StatusBarText().isEmpty()) << w->Frame().StatusBarText().toStdString();
}

TEST_F(PITWindowTest, ANewSetIsSavedUnderTheProposedNameAndThenWithoutAsking)
{
    TForm_PITWindow* w = newWindow();
    TStringList lines;
    lines.SetText(block(u"PITW_1"_s, u"A-1"_s, {u"20=Jan"_s, u"21=Kowalski"_s, u"22=Anna"_s, u"23=Nowak"_s})
                      .join(u"\r\n"_s));
    // The set is loaded through the controller without a file name, so it is new to the window.
    // DoChangeFormuls() then brings the frame up to date with documents that did not come through
    // its own commands.
    ASSERT_TRUE(w->Frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
    w->Frame().DoChangeFormuls();
    const QString caption = w->Frame().Controller().GetDocument(0)->GetCaption(true);
    ASSERT_FALSE(caption.isEmpty());

    // The proposal is taken as it is.
    nameAnswers << u"*"_s;
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(proposals.size(), 1);
    // The proposal is the return's caption, then the taxpayer from fields 20 and 21, then the
    // spouse from 22 and 23, joined by commas.
    EXPECT_EQ(proposals[0], caption + u", Jan Kowalski, Anna Nowak"_s);
    const QString proposed = QDir(docs.path()).filePath(proposals[0] + u".ZEFO2007NG"_s);
    EXPECT_TRUE(QFile::exists(proposed));
    EXPECT_EQ(w->Frame().DataFileName(), proposed);
    EXPECT_EQ(indexed, QStringList{proposed + u"|ZEFO2007NG"_s});
    EXPECT_EQ(ApliParams()->GetHistory(0), proposed);
    EXPECT_EQ(QDir(GetDocumentsDir(false)), QDir(docs.path()));
    EXPECT_FALSE(IsSetChanged(w->Frame()));

    // A set with a file is written again without a dialog.
    w->Frame().Controller().GetDocument(0)->SetFieldValue(u"21"_s, QString(), u"Nowak"_s);
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    // The number of proposals is still one, so no dialog was shown, while the second index entry
    // proves that the file was written.
    EXPECT_EQ(proposals.size(), 1);
    EXPECT_EQ(indexed.size(), 2);
    EXPECT_FALSE(IsSetChanged(w->Frame()));

    // Save as always asks; a colon, which a file name cannot hold, becomes "_".
    nameAnswers << u"Jan: Kowalski"_s;
    command(w, u"menu_SaveAs"_s)->trigger();
    ASSERT_EQ(proposals.size(), 2);
    // The surname was changed to Nowak in between, yet the proposal is the same as before: once a
    // set has a file, Save as offers that file's name and does not build one from the fields.
    EXPECT_EQ(proposals[1], proposals[0]);
    const QString saved = QDir(docs.path()).filePath(u"Jan_ Kowalski.ZEFO2007NG"_s);
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(w->Frame().DataFileName(), saved);

    // A "|" is refused, an existing name answered No asks again with that name, and
    // Cancel in the dialog ends the save without writing.
    nameAnswers << u"a|b"_s << u"Jan_ Kowalski"_s;
    // Answers for the two messages to come. Ok closes the refusal of "a|b"; No declines to
    // overwrite "Jan_ Kowalski", which the previous step created.
    answers->enqueue(Questions::Button::Ok);
    answers->enqueue(Questions::Button::No);
    command(w, u"menu_SaveAs"_s)->trigger();
    // Two dialogs came before this command and it adds three: the current name, then "a|b" after
    // its refusal, then the existing name after No. No answer is left for the third, so it cancels
    // the save.
    ASSERT_EQ(proposals.size(), 5);
    EXPECT_EQ(proposals[2], u"Jan_ Kowalski"_s);
    EXPECT_EQ(proposals[3], u"a|b"_s);
    EXPECT_EQ(proposals[4], u"Jan_ Kowalski"_s);
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_TRUE(answers->asked()[0].question.text.endsWith(u"\n jest nieprawidłowa. Proszę poprawić"_s));
    EXPECT_TRUE(answers->asked()[1].question.text.startsWith(u"Plik danych o nazwie: \n"_s + saved));
    // Unchanged since the last successful save: two writes under the first name and one under the
    // second.
    EXPECT_EQ(indexed.size(), 3);
    EXPECT_FALSE(QFile::exists(QDir(docs.path()).filePath(u"a|b.ZEFO2007NG"_s)));

    // A name that cannot be written (a folder stands there): the set keeps its file's name
    // and stays changed.
    ASSERT_TRUE(QDir(docs.path()).mkdir(u"Zajęty.ZEFO2007NG"_s));
    // Makes the set changed again, so that the checks below can tell a failed save from a
    // successful one, which would clear the mark.
    w->Frame().Controller().GetDocument(0)->SetFieldValue(u"21"_s, QString(), u"Wiśniewski"_s);
    nameAnswers << u"Zajęty"_s;
    answers->enqueue(Questions::Button::Yes);   // over the existing name
    command(w, u"menu_SaveAs"_s)->trigger();
    // The new name is taken over only after a successful write. The title check below confirms
    // that the window too still shows the old file.
    EXPECT_EQ(w->Frame().DataFileName(), saved);
    EXPECT_TRUE(IsSetChanged(w->Frame()));
    EXPECT_TRUE(w->windowTitle().contains(u"Jan_ Kowalski"_s)) << qPrintable(w->windowTitle());
}

// A set of several returns is proposed with every return's own people after its caption.
TEST_F(PITWindowTest, TheNameProposedForASetOfSeveralReturnsNamesEachReturnsPeople)
{
    TForm_PITWindow* w = newWindow();
    TStringList lines;
    // Two blocks in one text give two returns. The second has no spouse, so its part of the
    // proposal has to end after the taxpayer.
    lines.SetText((block(u"PITW_1"_s, u"A-1"_s, {u"20=Jan"_s, u"21=Kowalski"_s, u"22=Anna"_s, u"23=Kowalska"_s})
                   + block(u"PITW_1"_s, u"B-1"_s, {u"20=Piotr"_s, u"21=Kowalski"_s}))
                      .join(u"\r\n"_s));
    ASSERT_TRUE(w->Frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
    w->Frame().DoChangeFormuls();
    ASSERT_EQ(w->Frame().Controller().DocumentCount(), 2);
    const QString first = w->Frame().Controller().GetDocument(0)->GetCaption(true);
    const QString second = w->Frame().Controller().GetDocument(1)->GetCaption(true);

    nameAnswers << QString();   // the dialog cancelled
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(proposals.size(), 1);
    // Returns are separated by a semicolon, and the people within one by commas. The missing
    // spouse of the second leaves no empty entry behind.
    EXPECT_EQ(proposals[0], first + u", Jan Kowalski, Anna Kowalska; "_s + second + u", Piotr Kowalski"_s);
}

TEST_F(PITWindowTest, LastYearsFileOpensForReadingOnlyAndThisYearsInAnyCaseForEditing)
{
    const QString old = QDir(docs.path()).filePath(u"Stary.ZEFO2006NG"_s);
    // writeSet stores the same return as elsewhere; only the extension in the path is last year's,
    // and that is enough to make the set read-only.
    writeSet(old);
    TForm_PITWindow* w = newWindow();
    openAnswers << old;
    command(w, u"menu_Open"_s)->trigger();
    // The set may be shown in another window than the one that received the command, so the window
    // is asked for again before anything is checked.
    TForm_PITWindow* shown = PITWindow();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->Frame().Controller().DocumentCount(), 1);
    EXPECT_EQ(value(shown, u"21"_s), u"Kowalski"_s);
    EXPECT_TRUE(shown->ReadOnly());
    EXPECT_TRUE(shown->windowTitle().endsWith(u" (Tylko do przeglądania)"_s)) << shown->windowTitle().toStdString();
    EXPECT_FALSE(command(shown, u"menu_Save"_s)->isEnabled());

    // A file of this year that cannot be opened leaves last year's set read-only.
    shown->OpenFile(QDir(docs.path()).filePath(u"brak.ZEFO2007NG"_s));
    // A message must have been given for the missing file. The read-only state has to follow the
    // set still shown, not the extension of the file that failed.
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(shown->Frame().Controller().DocumentCount(), 1);
    EXPECT_TRUE(shown->ReadOnly());

    // Closing the documents brings back the start panel and an editable window.
    command(shown, u"menu_CloseDoc"_s)->trigger();
    // With the documents gone, the restriction goes as well: it belongs to the loaded set, not to
    // the window.
    EXPECT_EQ(shown->Frame().Controller().DocumentCount(), 0);
    EXPECT_TRUE(shown->StartPanel()->isVisible());
    EXPECT_FALSE(shown->ReadOnly());

    // The same extension in small letters. It has to be recognised as this year's, or the set
    // would not be editable.
    const QString lower = QDir(docs.path()).filePath(u"nowy.zefo2007ng"_s);
    writeSet(lower);
    w->OpenFile(lower);
    ASSERT_EQ(w->Frame().Controller().DocumentCount(), 1);
    EXPECT_FALSE(w->ReadOnly());

    // Chosen from the recent files, last year's set is read-only all the same.
    command(w, u"menu_CloseDoc"_s)->trigger();
    ApliParams()->AddHistory(old);
    // The history was changed behind the menu's back, so the menu is rebuilt before its items are
    // searched.
    w->Frame().RefreshRecentFiles();
    QAction* recent = nullptr;
    // The item is found by a part of its text, so the test does not depend on its position or on
    // what else the text contains.
    for (QAction* item : w->Frame().MenuHistory()->Items())
        if (item->text().contains(u"Stary"_s))
            recent = item;
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    shown = PITWindow();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->Frame().Controller().DocumentCount(), 1);
    EXPECT_EQ(value(shown, u"21"_s), u"Kowalski"_s);
    EXPECT_TRUE(shown->ReadOnly());
}

TEST_F(PITWindowTest, ASetWithAFormWithoutItsModuleOpensReadOnlyBesideAnEmptyWindow)
{
    const QString file = QDir(docs.path()).filePath(u"Inny.ZEFO2007NG"_s);
    // PLAIN_1 has a definition but no registered module. The extension is this year's, so the
    // missing module alone makes the set read-only.
    writeSet(file, u"PLAIN_1"_s);
    TForm_PITWindow* w = newWindow();
    w->OpenFile(file);
    ASSERT_EQ(w->Frame().Controller().DocumentCount(), 1);
    EXPECT_TRUE(w->ReadOnly());
    // The set took the first window, so a second, empty and editable one is opened for further
    // work. It is the last in the list, being the newest.
    ASSERT_EQ(FormWindowList().size(), 2u);
    auto* fresh = qobject_cast<TForm_PITWindow*>(FormWindowList().back());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->ReadOnly());
    EXPECT_EQ(fresh->Frame().Controller().DocumentCount(), 0);
}

TEST_F(PITWindowTest, AFileOfUnknownFormatOpensNoWindow)
{
    const QString file = QDir(docs.path()).filePath(u"notatki.txt"_s);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("To nie jest plik danych.\r\n");
    }
    TForm_PITWindow* w = newWindow();
    const QString caption = w->windowTitle();
    openAnswers << file;
    ASSERT_TRUE(ClickFileMenuItem(w->Frame(), u"menu_Open"_s));
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Error);
    // A window opened by a queued call would appear only now, so the events are run before the
    // windows are counted.
    EXPECT_TRUE(RunQueuedEvents());
    EXPECT_EQ(FormWindowList().size(), 1u);
    // The window made by newWindow() is not the one PITWindow() returns. A null here shows that
    // the refused file has not brought one into being.
    EXPECT_EQ(PITWindow(), nullptr);
    EXPECT_EQ(w->windowTitle(), caption);
    EXPECT_EQ(w->Frame().Controller().DocumentCount(), 0);
}

// The hand-off program's status tells whether a mail program took the message: a desktop
// without one makes xdg-email fail, and the user is told.
TEST_F(PITWindowTest, MailThatNoMailProgramTookIsReported)
{
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    // The temporary folder is put in front, so the script is found before any installed xdg-email.
    // The rest of the path stays, as the shell and its commands are still needed.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    ShellServices::setMailProgram({});
    TForm_PITWindow* w = newWindow();
    const QString file = QDir(docs.path()).filePath(u"Jan.ZEFO2007NG"_s);
    writeSet(file);
    w->OpenFile(file);
    ASSERT_EQ(w->Frame().Controller().DocumentCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return command(w, u"menu_Sendmail"_s)->isEnabled(); }));
    // Runs the same command against a program that fails and one that succeeds. The second pass
    // guards against a message that is shown regardless of the status.
    for (const int status : {1, 0}) {
        QFile script(bin.filePath(u"xdg-email"_s));
        // The second pass rewrites the same script, so the old contents have to be cut off. The
        // file is closed before it is run, and it needs the execute permission set below.
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\nexit " + QByteArray::number(status) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Counted anew in each pass, so the message from the failing one is not taken for a
        // message of the next.
        const size_t asked = answers->asked().size();
        ASSERT_TRUE(ClickFileSubMenuItem(w->Frame(), u"menu_SendmailMenu"_s, u"m_mailWithData"_s));
        if (status != 0) {
            ASSERT_EQ(answers->asked().size(), asked + 1);
            EXPECT_EQ(answers->asked().back().question.text,
                      u"Nie udało się przekazać wiadomości do programu pocztowego."_s);
        } else {
            EXPECT_EQ(answers->asked().size(), asked);
        }
    }
    // The environment belongs to the whole process, so later tests would otherwise look for
    // programs in a folder that no longer exists.
    qputenv("PATH", path);
}

// Mailing a set hands over a copy. Saving the set itself to the temporary name would
// clear its changed marks and put the temporary file into the index and the recent list.
TEST_F(PITWindowTest, MailingTheSetHandsACopyToTheMailProgramAndLeavesTheSetAsItWas)
{
    const QString file = QDir(docs.path()).filePath(u"Jan Kowalski.ZEFO2007NG"_s);
    writeSet(file);
    TForm_PITWindow* w = newWindow();
    w->OpenFile(file);
    ASSERT_EQ(w->Frame().Controller().DocumentCount(), 1);
    TFormulData* doc = w->Frame().Controller().GetDocument(0);
    // An unsaved change serves two checks: the copy has to contain it, and the original has to be
    // still marked as changed after mailing.
    doc->SetFieldValue(u"21"_s, QString(), u"Zmieniony"_s);
    ASSERT_TRUE(doc->Changed());
    // Taken after the set was opened, which itself adds to the recent files; a difference later on
    // can then come only from mailing.
    const QString historyBefore = ApliParams()->History().Text();

    QTemporaryDir standIn;
    const QString record = standIn.filePath(u"args.txt"_s);
    const QString script = standIn.filePath(u"xdg-email"_s);
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" \""
                + QFile::encodeName(record) + "\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ShellServices::setMailProgram(script);

    QAction* mail = command(w, u"m_mailWithData"_s);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->text(), u"e-mail z plikiem danych"_s);
    mail->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
    QFile got(record);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(got.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // An option and its value stand on consecutive lines, so the attachment is the line after
    // "--attach". The subject and the body are found the same way.
    const qsizetype at = args.indexOf(u"--attach"_s);
    ASSERT_GE(at, 0);
    const QString attachment = args.value(at + 1);
    // The name is built from the fields as they stand now, so it contains Zmieniony, although the
    // set's own file is still called Jan Kowalski.
    EXPECT_TRUE(attachment.endsWith(u"/PIT-W, Jan Zmieniony.ZEFO2007NG"_s)) << attachment.toStdString();
    EXPECT_EQ(args.value(args.indexOf(u"--subject"_s) + 1), u"Zeznanie(a) PIT-W, Jan Zmieniony"_s);
    EXPECT_TRUE(args.value(args.indexOf(u"--body"_s) + 1)
                    .startsWith(u"To jest plik danych z zeznaniem podatkowym, który może być otwarty przy pomocy "
                                u"programu \"Zefo 2007 - Rozliczenie podatków za 2007 rok.\" do pobrania z "_s));

    // The copy holds the set as it is now.
    TFormulWindowController copy;
    // A separate controller reads the copy back, so the check goes through the file on disk and
    // not through the window's documents.
    ASSERT_TRUE(copy.LoadDataFile(attachment, false, nullptr, true, false, false));
    ASSERT_EQ(copy.DocumentCount(), 1);
    EXPECT_EQ(copy.GetDocument(0)->FindField(u"21"_s)->GetValueText(), u"Zmieniony"_s);

    // The set keeps its file, its changed marks, and nothing was recorded as saved.
    EXPECT_EQ(w->Frame().DataFileName(), file);
    // Saving the set under the temporary name would have cleared this mark, so it shows that the
    // copy was written apart from the set.
    EXPECT_TRUE(doc->Changed());
    EXPECT_TRUE(IsSetChanged(w->Frame()));
    EXPECT_TRUE(indexed.isEmpty());
    EXPECT_EQ(ApliParams()->History().Text(), historyBefore);
    for (int i = 0; i < ApliParams()->HistoryCount(); ++i)
        EXPECT_NE(ApliParams()->GetHistory(i), attachment);

    // A name with a dot in it keeps the dot: only a data extension is replaced.
    ASSERT_TRUE(QFile::remove(record));
    // The earlier record was removed first; otherwise the wait below would end at once on the old
    // arguments. Cutting the name at its last dot would turn "Jan Zm. Nowy" into "Jan Zm".
    doc->SetFieldValue(u"21"_s, QString(), u"Zm. Nowy"_s);
    mail->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
    QFile again(record);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    const QStringList args2 = QString::fromUtf8(again.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QString attachment2 = args2.value(args2.indexOf(u"--attach"_s) + 1);
    EXPECT_TRUE(attachment2.endsWith(u"/PIT-W, Jan Zm. Nowy.ZEFO2007NG"_s)) << attachment2.toStdString();

    // Sending to the tax office is not offered yet, and says so.
    command(w, u"m_DataToUS"_s)->trigger();
    // Guards the call of back() below, which must not be made on an empty list.
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(answers->asked().back().question.text,
              u"Wysyłanie zeznań do urzędu skarbowego aktualnie nie jest dostępne."_s);
}

TEST_F(PITWindowTest, SideFilesGiveTheBannerTheInformationFrameAndTheFeaturedOrganisation)
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(200, 10, 10));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // The side files are looked up in the program folder and have to be there before the window is
    // created, because it shows their contents from the start.
    writeContainer(program.filePath(u"logo.f3i"_s), {png});
    // The lines have fixed places: the number, the exclusive mark, the lock on the fields and the
    // minimum amount. They are stored in Windows-1250, so the Polish letters in the marks also
    // check the decoding.
    const QByteArray krs = Codec1250::fromUnicode(u"0000012345\r\nwyłączność\r\nblokadaPólOPP\r\ndolnyLimitOPP=10"_s);
    writeContainer(program.filePath(u"zefo2007_html.f3i"_s),
                   {htaArchive({{"index.html", "<html><body>Informacja</body></html>"}, {"KRS.htm", krs}}),
                    QByteArray("krótki")});
    // Stays empty unless the window calls the service, so has_value() below tells "never called"
    // from "called with defaults". The service is replaced before the window exists, or the call
    // would be missed.
    std::optional<TFeaturedOPP> featured;
    PITWindowServices().ApplyFeaturedOPP = [&](const TFeaturedOPP& F) { featured = F; };

    TForm_PITWindow* w = newWindow();
    EXPECT_FALSE(w->Banner().isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->BannerPanel()->isVisible(); }));
    // The logo is one solid colour, and the window is expected to take over exactly this colour as
    // its background.
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(200, 10, 10));
    EXPECT_TRUE(w->InfoFrame()->isVisible());
    ASSERT_TRUE(featured.has_value());
    EXPECT_EQ(featured->KRS, u"0000012345"_s);
    EXPECT_TRUE(featured->Only);
    EXPECT_TRUE(featured->FieldsLocked);
    EXPECT_TRUE(featured->MinimumSet);
    // The number comes from "dolnyLimitOPP=10". MinimumSet is checked beside it, since the amount
    // has a default of its own when the line is missing.
    EXPECT_EQ(featured->Minimum, Currency::fromInteger(10));
    // A second record of ten bytes or less hides the author's window.
    if (QAction* author = w->Frame().findChild<QAction*>(u"m_OdAutora"_s)) {
        // The second record holds the word "krótki", which is seven bytes long in UTF-8 and so
        // below the limit.
        EXPECT_FALSE(author->isVisible());
    }
    EXPECT_FALSE(w->findChild<QLabel*>(u"Label5"_s)->isVisible());
}

// Imports and transfers put a "[BEGINDATA]" text into the single window as a new set.
TEST_F(PITWindowTest, ATransferTextBecomesANewUnchangedSetOfTheSingleWindow)
{
    TStringList lines;
    lines.SetText(block(u"PITW_1"_s, u"A-1"_s, {u"20=Jan"_s, u"10=12,50"_s}).join(u"\r\n"_s));
    // No window exists yet, so the call has to create one. The later call finds this window and
    // must ask before it replaces the set.
    TForm_PITWindow* w = OpenBeginDataInPITWindow(lines);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, PITWindow());
    ASSERT_EQ(w->Frame().Controller().DocumentCount(), 1);
    EXPECT_EQ(value(w, u"20"_s), u"Jan"_s);
    // Values that arrive with the text count as the starting state, not as the user's changes;
    // closing the set at once would lose nothing.
    EXPECT_FALSE(IsSetChanged(w->Frame()));
    EXPECT_EQ(w->Frame().FormulData1().Title(), u"Nowe zeznanie(a) podatkowe"_s);
    EXPECT_TRUE(w->windowTitle().startsWith(u"Nowe zeznanie(a) podatkowe - "_s)) << w->windowTitle().toStdString();
    EXPECT_FALSE(w->StartPanel()->isVisible());

    // The same window again: its changed set is asked about, and Cancel keeps it.
    w->Frame().Controller().GetDocument(0)->SetFieldValue(u"20"_s, QString(), u"Adam"_s);
    // The question about saving comes up inside the next call, so its answer is queued first. With
    // Cancel the call returns null and the first set stays, including the changed field.
    answers->enqueue(Questions::Button::Cancel);
    TStringList again;
    again.SetText(block(u"PITW_1"_s, u"B-1"_s, {u"20=Ewa"_s}).join(u"\r\n"_s));
    EXPECT_EQ(OpenBeginDataInPITWindow(again), nullptr);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Czy zapisać zmienione dane w formularzach ?"_s);
    EXPECT_EQ(value(w, u"20"_s), u"Adam"_s);
    EXPECT_EQ(FormWindowList().size(), 1u);
}

// The short captions follow the filing mode in field "1005" whenever the set changes.
TEST_F(PITWindowTest, ShortCaptionsFollowTheFilingMode)
{
    // As the forms' own service: the caption is kept in the document's variable too.
    PITWindowServices().SetShortCaptionByAlias = [](TFormulData* D, bool Joint, bool Separate) {
        D->SetVariable(u"ShortUserCaption"_s, Joint ? u"PIT-W wspólnie"_s : Separate ? u"PIT-W osobno"_s : u"PIT-W"_s);
        D->SetShortUserCaption(D->GetVariable(u"ShortUserCaption"_s).toString());
    };
    TForm_PITWindow* w = newWindow();
    TStringList lines;
    // In field 1005, "3" leads to the joint caption and the later "4" to the separate one. The tab
    // follows after DoChangeFormuls(), which is why the call is made again after the change.
    lines.SetText(block(u"PITW_1"_s, u"A-1"_s, {u"1005=3"_s}).join(u"\r\n"_s));
    ASSERT_TRUE(w->Frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
    w->Frame().DoChangeFormuls();
    ASSERT_EQ(w->Frame().TabCount(), 1);
    EXPECT_EQ(w->Frame().TabControl()->tabText(0), u"PIT-W wspólnie"_s);
    w->Frame().Controller().GetDocument(0)->SetFieldValue(u"1005"_s, QString(), u"4"_s);
    w->Frame().DoChangeFormuls();
    EXPECT_EQ(w->Frame().TabControl()->tabText(0), u"PIT-W osobno"_s);
}

// Returns of one caption are told apart by their numbers, and captioning them by the
// filing mode keeps the numbers.
TEST_F(PITWindowTest, ReturnsOfOneCaptionKeepTheirNumbersThroughTheFilingModesCaptions)
{
    PITWindowServices().SetShortCaptionByAlias = [](TFormulData* D, bool, bool) {
        // The same caption for any document and mode, set anew at each call. This is what could
        // wipe out the numbers, so the tabs have to get them back every time.
        D->SetVariable(u"ShortUserCaption"_s, u"PIT-W"_s);
        D->SetShortUserCaption(D->GetVariable(u"ShortUserCaption"_s).toString());
    };
    TForm_PITWindow* w = newWindow();
    TStringList lines;
    lines.SetText((block(u"PITW_1"_s, u"A-1"_s, {u"20=Jan"_s}) + block(u"PITW_1"_s, u"B-1"_s, {u"20=Ewa"_s}))
                      .join(u"\r\n"_s));
    ASSERT_TRUE(w->Frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
    w->Frame().DoChangeFormuls();
    // Checks the tabs after each step, and `When` names the step in a failure. The numbers follow
    // the position in the set: the first return gets "[1]", the second "[2]".
    const auto numbered = [w](const char* When) {
        ASSERT_EQ(w->Frame().TabCount(), 2) << When;
        EXPECT_EQ(w->Frame().TabControl()->tabText(0), u"[1] PIT-W"_s) << When;
        EXPECT_EQ(w->Frame().TabControl()->tabText(1), u"[2] PIT-W"_s) << When;
    };
    numbered("made");
    // A change in the second return alone must not renumber or rename either tab.
    w->Frame().Controller().GetDocument(1)->SetFieldValue(u"20"_s, QString(), u"Anna"_s);
    w->Frame().DoChangeFormuls();
    numbered("typed into");

    nameAnswers << u"Rodzina"_s;
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    const QString file = w->Frame().DataFileName();
    // The answer has no extension and no folder; the window adds both, so the full name is read
    // back from the frame before it is used to open the file again.
    ASSERT_TRUE(QFile::exists(file));
    numbered("saved");
    openAnswers << file;
    command(w, u"menu_Open"_s)->trigger();
    ASSERT_EQ(w->Frame().DataFileName(), file);
    numbered("opened again");
}

TEST(PITWindowNames, FeaturedOrganisationLines)
{
    // Just the number, without the optional lines. The marks stay off and the minimum falls back
    // to 5.
    const TFeaturedOPP none = ParseFeaturedOPP({u"123"_s});
    EXPECT_EQ(none.KRS, u"123"_s);
    EXPECT_FALSE(none.Only || none.FieldsLocked || none.MinimumSet);
    EXPECT_EQ(none.Minimum, Currency::fromInteger(5));
    // Lines in the right places but with other texts. "blokada" is not the full mark and "abc" is
    // no amount, so nothing is switched on.
    const TFeaturedOPP odd = ParseFeaturedOPP({u"1"_s, u"inna"_s, u"blokada"_s, u"dolnyLimitOPP=abc"_s});
    EXPECT_FALSE(odd.Only || odd.FieldsLocked || odd.MinimumSet);
    // The amount keeps four decimal places: 7,12345 is 71234.5 ten-thousandths and is rounded up
    // to 71235. The empty second and third lines hold the places of the two marks.
    EXPECT_EQ(ParseFeaturedOPP({u"1"_s, {}, {}, u"dolnyLimitOPP=7,12345"_s}).Minimum, Currency::fromRaw(71235));
    // Seven characters that cause trouble in file names each become one "_", so the length of the
    // name does not change.
    EXPECT_EQ(PITSafeFileName(u"a'b\"c:d?e*f\\g/h"_s), u"a_b_c_d_e_f_g_h"_s);
}

} // namespace

// A form whose field 11 is twice field 10.
const char* const kDoublingDefinition = R"([OPIS]
SYMBOL=DBLW_1
OPIS=Formularz liczący
OPISK=DBL
[KARTKA]
NRSTR=1
P1.X=0
P1.Y=0
SZER=2100
WYS=1400
[POLE]
NRP=10
NRSTR=1
TYPPOLA=1
DOKL=2
P1.X=200
P1.Y=200
SZER=800
WYS=100
[POLE]
NRP=11
NRSTR=1
TYPPOLA=1
DOKL=2
P1.X=200
P1.Y=400
SZER=800
WYS=100
)";

// A transfer text named on the command line opens in the window as stored: the check lists
// what the calculation would change, and the recalculation command is there to apply it.
TEST_F(PITWindowTest, ATransferTextFromTheCommandLineIsCheckedAndCanBeRecalculated)
{
    writeDefinition(defs.path(), u"DBLW_1"_s, kDoublingDefinition);
    static const bool registered = [] {
        RegisterFormulUnitNamed(
            u"DBLW_1"_s,
            [](int FieldNo, int, TPITFormulCalc* C) {
                // The calculation is called with a field number and answers for field 11 alone;
                // other fields keep the values they have.
                if (FieldNo == 11)
                    SetResultAmount(C, C->GetAmount(10) * 2);
            },
            {}, {}, {}, {});
        return true;
    }();
    (void)registered;
    const QString in = program.filePath(u"set.txt"_s);
    TStringList text;
    // The stored 3.00 is wrong on purpose. Twice field 10 is 10.00, so the check has a difference
    // to report and the calculation something to change.
    text.SetText(block(u"DBLW_1"_s, u"D-1"_s, {u"10=5.00"_s, u"11=3.00"_s}).join(u"\r\n"_s));
    text.SaveToFile(in);
    RegisterPITWindowClass();

    for (const bool calc : {false, true}) {
        SCOPED_TRACE(calc ? "-CALC=" : "as stored");
        // The two rounds differ by the second parameter alone. Without it the stored values are
        // kept and checked; with it the set is calculated while opening.
        SetParamList(calc ? QStringList{u"-DTX="_s + in, u"-CALC="_s} : QStringList{u"-DTX="_s + in});
        TForm_MainFormFormul mainForm(CreateDocumentWindow, program.path());
        mainForm.FormCreate();
        // The parameters are process-wide, so they are cleared as soon as start-up has read them
        // and cannot make a later start open this text again.
        SetParamList({});
        ASSERT_EQ(FormWindowList().size(), 1u);
        QPointer<TForm_FormWindow> w = FormWindowList().front();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        TFrame_FormulWindow& frame = w->Frame();
        ASSERT_EQ(frame.Controller().DocumentCount(), 1);
        TFormulField* computed = frame.Controller().GetDocument(0)->FindField(u"11"_s);
        ASSERT_NE(computed, nullptr);
        EXPECT_EQ(computed->GetValueText(), calc ? u"10,00"_s : u"3,00"_s);
        // The error mark stands for the difference between the stored and the computed value: set
        // for the stored 3,00 and absent once the field holds 10,00.
        EXPECT_EQ(computed->HasError(), !calc);
        QAction* recalc = frame.Command(u"menu_CalcDoc"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return recalc->isEnabled(); }));
        recalc->trigger();
        // Reached in both rounds: the command corrects the value kept as stored and leaves the
        // calculated one as it is.
        EXPECT_EQ(computed->GetValueText(), u"10,00"_s);
        EXPECT_FALSE(computed->HasError());
        frame.SetSetChanged(false);
        // The window has to go before the next round, which again expects exactly one window in
        // the list.
        delete w.data();
    }
}

TEST_F(PITWindowTest, HelpOfTheOpenDocumentUnderTaxesFollowsTheDocumentsHelp)
{
    // Messages that no test step prepares for are answered with Ok, so they do not stop the run.
    answers->setFallback(Questions::Button::Ok);
    TForm_PITWindow* w = newWindow();
    auto* taxes = w->findChild<QMenu*>(u"m_Podatki"_s);
    ASSERT_NE(taxes, nullptr);
    QAction* item = command(w, u"menu_HelpToPIT"_s);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), u"Pomoc do otwartego dokumentu"_s);
    EXPECT_EQ(taxes->actions().value(0), item);
    // Opens the menu for real and reads the item while it is shown, so the result is the state a
    // user would see. The menu is hidden again before returning.
    auto openTaxes = [&] {
        taxes->popup(w->mapToGlobal(QPoint(20, 20)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(taxes));
        const bool enabled = item->isEnabled();
        taxes->hide();
        return enabled;
    };
    QAction* frameHelp = command(w, u"menu_HelpToDoc1"_s);
    // The frame's command is updated some time after the window appears. Waiting for it first
    // gives the item under "Podatki" a settled state to follow.
    ASSERT_TRUE(QTest::qWaitFor([frameHelp] { return !frameHelp->isEnabled(); }));
    EXPECT_FALSE(openTaxes());   // no document: nothing to help with

    ASSERT_NE(w->Frame().Controller().LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, false, true, true), nullptr);
    // Loading the definition does not enable the help command at once either, so the menu is
    // opened only after the frame has caught up with the new document.
    ASSERT_TRUE(QTest::qWaitFor([frameHelp] { return frameHelp->isEnabled(); }));
    EXPECT_TRUE(openTaxes());
    item->trigger();
    TForm_HTML* help = FindHelpWindow(QString());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->HTML->CurrentPage().startsWith(u"PIT37_12.htm"_s)) << help->HTML->CurrentPage().toStdString();
    EXPECT_TRUE(help->HTML->Viewer1->toPlainText().startsWith(u"PIT-37 za rok 2007"_s));
    // Help windows are separate from the document windows that TearDown deletes, so the test
    // closes its own.
    CloseHelpWindows();
}
