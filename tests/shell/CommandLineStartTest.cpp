/*
 * Runs document windows from command-line arguments and checks what is open, what the user was
 * told and whether the run counts as failed. The fixture writes MAIN_1 as a definition file into a
 * temporary folder, points the program there, and builds data sets of one or more records next to
 * it. A test then sets the argument list, creates the main form and reads the windows and the
 * scripted answerer's record of questions. The argument list, definitions folder, settings and
 * working folder are shared by the process, so they are put back after use. The last test replaces
 * the real window with a small logging class.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <new>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UQORUtils.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"

#include "../CraftedPictures.h"

namespace shelltest {
void EnterSettingsSandbox(const QString& Root);
void LeaveSettingsSandbox();
}

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives the same empty array as an empty file. A caller that needs
// the contents has to check what it finds in them, as writeCutSet does with its markers.
QByteArray fileBytes(const QString& Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The start of a normal run: real document windows over data files of the fixture
// form MAIN_1, with every message answered by the scripted answerer.
struct CommandLineStart : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir dir;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    std::unique_ptr<TForm_MainFormFormul> mainForm;

    void SetUp() override
    {
        // The sandbox comes first, so that what follows works on settings under the temporary
        // root. TearDown leaves it last, in the reverse order.
        shelltest::EnterSettingsSandbox(root.filePath(u"reg"_s));
        ASSERT_FALSE(writeDefinition(u"MAIN_1.AFDef"_s, QByteArray()).isEmpty());
        SetDefinitionsDir(dir.path());
    }
    // The definition of MAIN_1 as a file of Name, with Extra after its text.
    QString writeDefinition(const QString& Name, const QByteArray& Extra)
    {
        QFile source(QStringLiteral(ZEFO_FIXTURES "/window/MAIN_1.txt"));
        if (!source.open(QIODevice::ReadOnly))
            return {};
        // The fixture text must hold bare line feeds: a line that already ended in CR LF would
        // come out with two carriage returns.
        const QString text = QString::fromUtf8(source.readAll()).replace(u"\n"_s, u"\r\n"_s);
        const QString path = dir.filePath(Name);
        TF3IFile definition(path, true);
        definition.WriteRecord(QByteArray(".INF_V_1.0.0##\r\ninfo\r\n"), true, QString(), false);
        // Extra is appended as raw bytes after the text has been encoded, so a caller must pass it
        // already in Windows-1250 or plain ASCII.
        definition.WriteRecord(QByteArray(".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n") + Codec1250::fromUnicode(text) + Extra,
                               true, QString(), false);
        return definition.SaveToDisk() ? path : QString();
    }
    void TearDown() override
    {
        // The main form goes while the definitions folder, the arguments and the sandbox it worked
        // with are still in place.
        mainForm.reset();
        SetDefinitionsDir(QString());
        SetParamList({});
        shelltest::LeaveSettingsSandbox();
    }

    // The lines of one record. The [FileInfo] heading goes into the first record of a file alone.
    // In the filler lines the first arg call fills both %1 marks and the second fills %2, so i = 3
    // with Id C-1 gives "Uwaga3=uwaga numer 3 do dokumentu C-1".
    static QStringList record(const QString& Id, const QString& Amount, bool First)
    {
        QStringList lines;
        if (First)
            lines << u"[FileInfo]"_s << u"UseSymbols=MAIN_1"_s;
        lines << u"[Files]"_s << u"ProjectSymbol=MAIN_1"_s << u"ProjectFileName=MAIN_1.AFDef"_s
              << u"DedicationId=ZEFO2006NG_1_1"_s << u"[PARAM]"_s << u"ID="_s + Id;
        // Enough text that a cut into the compressed record is a cut into its data.
        for (int i = 0; i < 40; ++i)
            lines << u"Uwaga%1=uwaga numer %1 do dokumentu %2"_s.arg(i).arg(Id);
        lines << u"[FormulData]"_s << u"10="_s + Amount;
        return lines;
    }
    // Amounts follow the position of the Id: {C-1, C-2} gives field 10 the value 100 in the first
    // record and 200 in the second.
    QString writeSet(const QString& Name, const QStringList& Ids)
    {
        const QString path = dir.filePath(Name);
        TF3IFile file(path, true);
        for (int i = 0; i < Ids.size(); ++i)
            file.WriteStrings(record(Ids[i], QString::number(100 * (i + 1)), i == 0), true, QString(), false);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns a path.
        EXPECT_TRUE(file.SaveToDisk());
        return path;
    }
    // A set whose last record's data end too early: reading it raises an error.
    QString writeCutSet(const QString& Name)
    {
        const QString path = writeSet(Name, {u"C-1"_s, u"C-2"_s});
        QByteArray bytes = fileBytes(path);
        // The last header mark belongs to the last record, so the cut leaves the records before it
        // untouched. The data start after the line feed that ends the header line.
        const qsizetype header = bytes.lastIndexOf(QByteArray("\xFE\xFE\xFE" "F3I"));
        const qsizetype payload = bytes.indexOf('\n', header) + 1;
        const qsizetype end = bytes.lastIndexOf(QByteArray("\xFD\xFD\xFD" "F3I"));
        EXPECT_GT(header, 0);
        EXPECT_GT(end - payload, 60);
        // Two bytes of data and the end mark stay. With the data at 500 and the end mark at 800,
        // 298 bytes go from 502 on. The check above makes sure that more than 60 bytes were there
        // to cut.
        bytes.remove(payload + 2, end - payload - 2);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    void start(const QStringList& Args)
    {
        SetParamList(Args);
        // The new main form is built before the old one is destroyed by the assignment, so a test
        // that starts twice must reset mainForm in between.
        mainForm = std::make_unique<TForm_MainFormFormul>(CreateDocumentWindow, dir.path());
        mainForm->FormCreate();
    }
    static QStringList documentIds(TForm_FormWindow* Form)
    {
        QStringList ids;
        TFormulWindowController& c = Form->Frame().Controller();
        for (int i = 0; i < c.DocumentCount(); ++i)
            ids << c.GetDocument(i)->ID();
        return ids;
    }
};

// A damaged later record of one -D= file is reported; the records before it, and the
// files named after it, are open and their windows on the screen.
TEST_F(CommandLineStart, DamagedRecordIsReportedAndEveryOtherFileIsShown)
{
    const QString good = writeSet(u"dobry.ZEFO2007NG"_s, {u"A-1"_s});
    // The damaged file stands between two whole ones, so the test sees both what was opened before
    // the error and what is opened after it.
    const QString cut = writeCutSet(u"uciety.ZEFO2007NG"_s);
    const QString last = writeSet(u"ostatni.ZEFO2007NG"_s, {u"B-1"_s});

    start({u"-D="_s + good, u"-D="_s + cut, u"-D="_s + last});

    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Error);
    EXPECT_TRUE(answers->asked()[0].question.text.contains(cut)) << answers->asked()[0].question.text.toStdString();
    EXPECT_FALSE(mainForm->Terminated());
    const std::vector<TForm_FormWindow*>& windows = FormWindowList();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(documentIds(windows[0]), QStringList{u"A-1"_s});
    // C-1 was read before the error in C-2 and stays open; C-2 does not appear.
    EXPECT_EQ(documentIds(windows[1]), QStringList{u"C-1"_s});
    EXPECT_EQ(documentIds(windows[2]), QStringList{u"B-1"_s});
    for (TForm_FormWindow* w : windows)
        EXPECT_TRUE(w->isVisible());
}

// A definition holding a picture that cannot be decoded is refused as damaged, its file
// named, and the run fails.
TEST_F(CommandLineStart, APictureThatCannotBeDecodedRefusesItsDefinitionNamingTheFile)
{
    // The picture's bytes are written as hex digits, plain ASCII, so they can go through Extra as
    // they are. The text of MAIN_1 before them is the same one the other tests open.
    const QString path = writeDefinition(u"OBRAZ_1.AFDef"_s, "[RYSUNEK]\r\nNAZWA=zly\r\nRODZAJ=0\r\nP1.X=10\r\nP1.Y=10\r\n"
                                                              "P2.X=20\r\nP2.Y=20\r\nDANE="
                                                                  + PngWithBadChecksum(CraftedPng(QSize(1, 1))).toHex() + "\r\n");
    ASSERT_FALSE(path.isEmpty());
    start({u"-F="_s + path});
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, TLoadBudget::DamagedText(path));
    EXPECT_TRUE(mainForm->Failed());
}

// A definition named from the working folder is opened as the file it is, not looked
// for among the built-in ones.
TEST_F(CommandLineStart, DefinitionNamedFromTheWorkingFolderOpens)
{
    const QString before = QDir::currentPath();
    // Set up before the folder changes, so the process returns to its old working folder even when
    // an ASSERT leaves the test early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const QString& arg : {u"-D=MAIN_1.AFDef"_s, u"MAIN_1.AFDef"_s}) {
        start({arg});
        // The text after the check is evaluated on failure alone, so asked()[0] is not touched
        // while the list is empty.
        EXPECT_TRUE(answers->asked().empty()) << qPrintable(arg) << ": " << answers->asked()[0].question.text.toStdString();
        const std::vector<TForm_FormWindow*>& windows = FormWindowList();
        ASSERT_EQ(windows.size(), 1u) << qPrintable(arg);
        ASSERT_EQ(windows[0]->Frame().Controller().DocumentCount(), 1) << qPrintable(arg);
        EXPECT_EQ(windows[0]->Frame().Controller().GetDocument(0)->FormSymbol(), u"MAIN_1"_s) << qPrintable(arg);
        // The second pass expects a single window again, so the first run has to be gone by then.
        mainForm.reset();
    }
}

// Whatever a step raises, out of memory included, reaches the user as a Polish text
// and the command line goes on.
TEST(CommandLineErrors, EveryErrorGetsAPolishTextAndTheRestOfTheLineRuns)
{
    EXPECT_EQ(ExceptionMessageText(std::bad_alloc()),
              u"Za mało pamięci, aby wykonać tę operację."_s);

    struct Throwing : TCommandLineWindow {
        explicit Throwing(QStringList& Log) : log(Log) {}
        bool LoadDataFile(const QString& FileName, bool, TStringList*, bool, bool, bool, TLoadBudget*) override
        {
            // Logged before the throw, so the log also shows the load that failed.
            log << u"data:"_s + QFileInfo(FileName).fileName();
            if (FileName.endsWith(u"duzy.dat"_s))
                throw std::bad_alloc();
            return true;
        }
        void LoadDefinition(const QString&, bool, bool, bool) override {}
        bool SaveAll(TStringList*, bool, bool, bool, bool) override { return true; }
        void Show() override { log << u"show"_s; }
        bool CloseQuery() override { return true; }
        QStringList& log;
    };
    QTemporaryDir dir;
    for (const char* name : {"duzy.dat", "maly.dat"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope(answers);
    // The windows keep a reference to this list, so it is declared before the form and outlives
    // it.
    QStringList log;
    SetParamList({u"-D="_s + dir.filePath(u"duzy.dat"_s), u"-D="_s + dir.filePath(u"maly.dat"_s)});
    TForm_MainFormFormul form([&] { return std::make_unique<Throwing>(log); }, dir.path());
    form.ProcessCommandLine();
    // Cleared before the checks: this test has no fixture to do it, and an ASSERT below may return
    // early.
    SetParamList({});
    // Both files are tried before a window is shown, and two windows are shown although the first
    // load threw.
    EXPECT_EQ(log, (QStringList{u"data:duzy.dat"_s, u"data:maly.dat"_s, u"show"_s, u"show"_s}));
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, ExceptionMessageText(std::bad_alloc()));
    // The error marks the run as failed without ending it; the two flags are separate.
    EXPECT_TRUE(form.Failed());
    EXPECT_FALSE(form.Terminated());
}

}   // namespace
