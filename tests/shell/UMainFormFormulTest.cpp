#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "foundation/TStringList.h"
#include "foundation/UQORUtils.h"
#include "platform/Questions.h"
#include "platform/SafeFile.h"
#include "docwindow/UMainFormFormul.h"

using namespace Qt::StringLiterals;

namespace {

// Records what the command line asks of each window, as "window:call:argument".
struct Journal {
    QStringList calls;
    int made = 0;
};

class RecordingWindow : public TCommandLineWindow {
public:
    RecordingWindow(Journal& journal, int id) : m_journal(journal), m_id(id) {}
    bool LoadDataFile(const QString& FileName, bool, TStringList* Lines, bool, bool Show, bool Calc, TLoadBudget*) override
    {
        log(QStringLiteral("data:%1%2%3%4")
                .arg(QFileInfo(FileName).fileName(), Lines ? u"lines="_s + QString::number(Lines->Count()) : QString(),
                     Show ? QStringLiteral(":shown") : QString(), Calc ? QStringLiteral(":calc") : QString()));
        return true;
    }
    void LoadDefinition(const QString& FileName, bool, bool, bool) override
    {
        log(u"def:"_s + QFileInfo(FileName).fileName());
    }
    bool SaveAll(TStringList* Strings, bool WithEmpty, bool SysValues, bool ExtSymbols, bool KeepChanged) override
    {
        EXPECT_TRUE(Strings && WithEmpty && SysValues && !ExtSymbols && !KeepChanged);
        if (Strings)
            Strings->AddStrings(QStringList{QStringLiteral("[BEGINDATA]"), QStringLiteral("ł=1"),
                                            QStringLiteral("[ENDDATA]")});
        log(QStringLiteral("save"));
        return true;
    }
    void Show() override { log(QStringLiteral("show")); }
    bool CloseQuery() override
    {
        log(QStringLiteral("close"));
        return refuseClose == false;
    }
    bool refuseClose = false;

private:
    void log(const QString& s) { m_journal.calls << QString::number(m_id) + u':' + s; }
    Journal& m_journal;
    int m_id;
};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"a.dat", "b.dat", "def.AFDef", "more.dat"})
            touch(QString::fromLatin1(name));
    }
    void touch(const QString& name)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QStringList run(const QStringList& args)
    {
        SetParamList(args);
        form = std::make_unique<TForm_MainFormFormul>(
            [this]() -> std::unique_ptr<TCommandLineWindow> {
                return std::make_unique<RecordingWindow>(journal, ++journal.made);
            },
            dir.path());
        form->ProcessCommandLine();
        return journal.calls;
    }

    QTemporaryDir dir;
    Journal journal;
    std::unique_ptr<TForm_MainFormFormul> form;
};

TEST_F(MainFormTest, FileArgumentsAndFileSwitches)
{
    struct Case {
        QStringList args;
        QStringList expected;
    };
    const QString missing = QStringLiteral("/nonexistent/x.dat");
    const std::vector<Case> cases = {
        // the first existing plain file is the data file
        {{missing, path("b.dat")}, {u"1:data:b.dat:shown"_s, u"1:show"_s}},
        // a definition after it replaces it, the rest is ignored
        {{path("a.dat"), path("def.AFDef"), path("more.dat"), u"-D="_s + path("b.dat")},
         {u"1:data:a.dat:shown"_s, u"1:def:def.AFDef"_s, u"1:show"_s}},
        // two -D= open in two windows, recalculated with CALC wherever it stands
        {{u"-D="_s + path("a.dat"), u"-d="_s + path("b.dat"), u"/CALC="_s},
         {u"1:data:a.dat:shown:calc"_s, u"2:data:b.dat:shown:calc"_s, u"1:show"_s, u"2:show"_s}},
        // -FN= always a new window; -F= into the first and goes on
        {{u"-FN="_s + path("def.AFDef"), u"-F="_s + path("def.AFDef"), path("a.dat"), u"-D="_s + missing},
         {u"2:def:def.AFDef"_s, u"1:def:def.AFDef"_s, u"1:data:a.dat:shown"_s, u"1:show"_s, u"2:show"_s}},
        // after a definition a -D= file goes to a new window
        {{u"-F="_s + path("def.AFDef"), u"-D="_s + path("a.dat")},
         {u"1:def:def.AFDef"_s, u"2:data:a.dat:shown"_s, u"1:show"_s, u"2:show"_s}},
        // a bare name is a built-in definition; one that is not built in is skipped
        {{u"-F=PIT37_12.AFDef"_s, u"-FN=NOSUCH_1.AFDef"_s}, {u"1:def:PIT37_12.AFDef"_s, u"1:show"_s}},
        // a folder is not an existing file; a bare -HIDE is not the switch
        {{dir.path(), u"-HIDE"_s, u"-CALC"_s, u"-D="_s + path("a.dat")}, {u"1:data:a.dat:shown"_s, u"1:show"_s}},
        // -hide=0 is the switch: nothing is shown
        {{path("a.dat"), u"-hide=0"_s}, {u"1:data:a.dat:shown"_s}},
    };
    for (const Case& c : cases) {
        journal = {};
        EXPECT_EQ(run(c.args), c.expected) << c.args.join(u' ').toStdString();
        EXPECT_EQ(form->Terminated(), !c.expected.contains(u"1:show"_s));
    }
}

TEST_F(MainFormTest, DefaultDataFileName)
{
    run({u"/DN=zeznanie.ZEFO2007NG"_s});
    EXPECT_EQ(DefaultDataFileName, u"zeznanie.ZEFO2007NG"_s);
    run({});
    EXPECT_TRUE(DefaultDataFileName.isEmpty());
}

TEST_F(MainFormTest, TransferTextIsReadFromTheProgramFolderAndWrittenInWindows1250)
{
    {
        QFile f(path("in.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[BEGINDATA]\r\nx=1\r\n[ENDDATA]\r\n");
    }
    const QStringList calls =
        run({u"-DTX=in.txt"_s, u"-CALC="_s, u"-DTXOUT=out.txt"_s, u"-HIDE="_s});
    EXPECT_EQ(calls, (QStringList{u"1:data:lines=3:calc"_s, u"1:save"_s}));
    EXPECT_TRUE(form->Terminated());
    QFile out(path("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("[BEGINDATA]\r\n\xb3=1\r\n[ENDDATA]\r\n"));

    // without CALC the documents stay as stored; a missing DTX is skipped
    journal = {};
    EXPECT_EQ(run({u"-DTX=in.txt"_s}), (QStringList{u"1:data:lines=3:shown"_s, u"1:show"_s}));
    journal = {};
    EXPECT_EQ(run({u"-DTX=none.txt"_s}), QStringList{u"1:show"_s});
}

// A name with a folder (./in.txt) is taken as it stands, from the current folder; each
// name without one from the program's folder, whatever the other one is.
TEST_F(MainFormTest, TransferTextNamedWithAFolderIsTakenFromIt)
{
    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    for (const QString& folder : {here.path(), dir.path()}) {
        QFile f(folder + u"/in.txt"_s);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[BEGINDATA]\r\nx=1\r\n[ENDDATA]\r\n");
    }
    const struct {
        QString in, out;
        QString written;   // where the output goes
    } cases[] = {
        {u"./in.txt"_s, u"./out.txt"_s, here.filePath(u"out.txt"_s)},
        {here.filePath(u"in.txt"_s), u"out.txt"_s, path("out.txt")},
        {u"in.txt"_s, here.filePath(u"out.txt"_s), here.filePath(u"out.txt"_s)},
    };
    for (const auto& c : cases) {
        QFile::remove(here.filePath(u"out.txt"_s));
        QFile::remove(path("out.txt"));
        journal = {};
        run({u"-DTX="_s + c.in, u"-DTXOUT="_s + c.out, u"-HIDE="_s});
        EXPECT_FALSE(form->Failed()) << c.in.toStdString();
        EXPECT_TRUE(QFile::exists(c.written)) << c.in.toStdString() << " " << c.out.toStdString();
    }
}

TEST_F(MainFormTest, FailedTransferWriteIsReportedAndTheRunGoesOn)
{
    auto answerer = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scoped(answerer);
    run({u"-DTXOUT="_s, u"-HIDE="_s});
    ASSERT_EQ(answerer->asked().size(), 1u);
    const Questions::Question& q = answerer->asked()[0].question;
    // The reason on the line after the message: the program folder is no file to replace.
    EXPECT_EQ(q.text, u"Wystąpił błąd w zapisie pliku: %1/ .\nPod nazwą \"%1/\" jest folder, a nie zwykły plik: program "
                      u"go nie zastępuje. Plik nie został zapisany."_s.arg(dir.path()));
    EXPECT_EQ(q.caption, u"Uwaga !"_s);
    EXPECT_EQ(q.kind, Questions::Kind::Error);
    EXPECT_TRUE(form->Terminated());
}

// A whole copy of the old content that a write over the output cut short left beside it is
// named before the run writes; the run does its work.
TEST_F(MainFormTest, ACopyAWriteCutShortLeftBesideTheOutputIsNamed)
{
    for (const char* name : {"out.txt", "out.txt.~txt"}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stare");
    }
    auto answerer = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scoped(answerer);
    run({u"-DTXOUT=out.txt"_s, u"-HIDE="_s});
    ASSERT_EQ(answerer->asked().size(), 1u);
    const Questions::Question& q = answerer->asked()[0].question;
    EXPECT_EQ(q.text, InterruptedWriteNote(path("out.txt")));
    EXPECT_TRUE(q.text.contains(path("out.txt.~txt")));
    EXPECT_EQ(q.kind, Questions::Kind::Warning);
    EXPECT_FALSE(form->Failed());
}

TEST_F(MainFormTest, NoWindowClassEndsTheProgram)
{
    SetParamList({path("a.dat")});
    TForm_MainFormFormul f(nullptr, dir.path());
    f.ProcessCommandLine();
    EXPECT_TRUE(f.Terminated());
    EXPECT_TRUE(f.FormWindowList().empty());
}

TEST_F(MainFormTest, CloseQueryAsksFromTheLastWindowAndStopsAtARefusal)
{
    run({u"-D="_s + path("a.dat"), u"-D="_s + path("b.dat"), u"-D="_s + path("more.dat")});
    journal.calls.clear();
    static_cast<RecordingWindow*>(form->FormWindowList()[1].get())->refuseClose = true;
    EXPECT_FALSE(form->FormCloseQuery());
    EXPECT_EQ(journal.calls, (QStringList{u"3:close"_s, u"2:close"_s}));
    static_cast<RecordingWindow*>(form->FormWindowList()[1].get())->refuseClose = false;
    EXPECT_TRUE(form->FormCloseQuery());
}

}
