#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include "formengine/UDataTransfer.h"
#include "formengine/UFormUtils.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/UQORUtils.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UReturnModule.h"
#include "BatchInProcess.h"
#include "BatchRun.h"
#include "returns/UAttachmentModule.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UMainFormFormul.h"
#include "foundation/ULoadBudget.h"

using batchrun::dataBlock;

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text without the optional "ProjectFileName=" lines; Every: only every that many
// blocks lose theirs (1: all of them).
QStringList withoutFileNames(const QStringList& Lines, int Every = 1)
{
    QStringList out;
    int seen = 0;
    for (const QString& line : Lines) {
        if (line.startsWith(u"ProjectFileName="_s) && seen++ % Every == 0)
            continue;
        out << line;
    }
    return out;
}

QStringList employee(const QString& Id, const QString& Name, const QString& Income, const QStringList& Params = {})
{
    return dataBlock(u"PIT37_12"_s, Id, Params,
                     {u"6=01"_s, u"8=01"_s, u"9=\""_s + Name + u'"', u"10=\"JAN\""_s, u"35="_s + Income,
                      u"436=1302.00"_s, u"39=4150"_s, u"299=7175.81"_s, u"314=3500.33"_s});
}

// Returns with attachments, links and an attachment placed after another return:
// three parts that must each be read whole.
QStringList severalReturns()
{
    QStringList input;
    input << employee(u"kowalski"_s, u"KOWALSKI"_s, u"52340.00"_s)
          << dataBlock(u"PITO_15"_s, u"kowalski-o"_s, {u"MDID1=kowalski"_s, u"ALIAS=PITO_Z1"_s},
                       {u"19=1200.00"_s})
          << dataBlock(u"NIP3_4"_s, u"kowalski-n"_s, {u"MDID1=kowalski"_s, u"ALIAS=NIP3"_s}, {u"5=\"Warszawa\""_s})
          << employee(u"nowak"_s, u"NOWAK"_s, u"48000.00"_s)
          << employee(u"zielinski"_s, u"ZIELINSKI"_s, u"31000.00"_s)
          // The attachment of the return before the one above.
          << dataBlock(u"PITD_19"_s, u"nowak-d"_s, {u"MDID1=nowak"_s, u"ALIAS=PITD"_s}, {u"230=20000.00"_s, u"330=1000.00"_s})
          << employee(u"wisniewska"_s, u"WISNIEWSKA"_s, u"18400.00"_s, {u"LDID1=wisniewski"_s})
          << employee(u"wisniewski"_s, u"WISNIEWSKI"_s, u"22100.00"_s);
    return input;
}

// The values the returns of Input are written with, read into one window and computed.
batchrun::TValues computed(const QStringList& Input)
{
    const std::unique_ptr<TCommandLineWindow> window = CreateControllerWindow();
    TStringList text;
    text.AddStrings(Input);
    EXPECT_TRUE(window->LoadDataFile(QString(), false, &text, false, false, true, nullptr));
    TStringList out;
    EXPECT_TRUE(window->SaveAll(&out, true, true, false, false));
    return batchrun::transferValues(out.ToStringList());
}

using BatchSetBySet = BatchInProcess;

// The set-by-set batch run writes, byte for byte, what reading and writing the whole
// input at once gives; returns with attachments, links and an attachment placed
// after another return come out as they do then.
TEST_F(BatchSetBySet, OutputIsTheOutputOfTheWholeInput)
{
    QStringList input = severalReturns();
    input << dataBlock(u"PIT99_1"_s, u"nieznany"_s, {}, {u"1=\"bez definicji\""_s})
          << employee(u"lis"_s, u"LIS"_s, u"12a"_s);
    TStringList lines;
    lines.AddStrings(input);
    const QString in = dir.filePath(u"in.txt"_s);
    lines.SaveToFile(in);
    ASSERT_EQ(DataSetLineCounts(lines).size(), 5) << "the input reads in parts";

    // The whole input at once, as a batch run read it before.
    QByteArray whole;
    {
        const std::unique_ptr<TCommandLineWindow> window = CreateControllerWindow();
        TStringList text;
        text.LoadFromFile(in);
        ASSERT_TRUE(window->LoadDataFile(QString(), false, &text, false, false, true, nullptr));
        TStringList out;
        ASSERT_TRUE(window->SaveAll(&out, true, true, false, false));
        whole = out.SaveToBytes();
    }
    ASSERT_TRUE(whole.contains("ID=nowak-d\r\n"));
    ASSERT_TRUE(whole.contains("1=\"bez definicji\"\r\n"));
    const size_t askedBefore = answers->asked().size();

    const QString out = dir.filePath(u"out.txt"_s);
    SetParamList({u"-DTX="_s + in, u"-CALC="_s, u"-DTXOUT="_s + out, u"-HIDE="_s});
    TForm_MainFormFormul run(CreateControllerWindow, dir.path());
    run.ProcessCommandLine();
    EXPECT_TRUE(run.Terminated());
    // The amount that is no number is reported and fails the run, as before; the output is written.
    EXPECT_TRUE(run.Failed());
    EXPECT_EQ(readAll(out), whole);
    // Each message once, in the order of the input, naming the block: the form without a
    // definition, then the value that is no number (between them and around them what the
    // check before printing marks in these returns, which carry no address).
    QStringList messages;
    for (size_t i = askedBefore; i < answers->asked().size(); ++i)
        messages << answers->asked()[i].question.text;
    const auto indexOf = [&](const QString& Start) {
        const auto found = [&](const QString& M) { return M.startsWith(Start); };
        EXPECT_EQ(std::count_if(messages.cbegin(), messages.cend(), found), 1) << qPrintable(Start);
        return std::find_if(messages.cbegin(), messages.cend(), found) - messages.cbegin();
    };
    EXPECT_LT(indexOf(u"Dokument PIT99_1 (blok 9, ID nieznany) nie został otwarty"_s),
              indexOf(u"W poz. 35 dokumentu PIT37_12 (blok 10, ID lis) wartość \"12a\""_s))
        << qPrintable(messages.join(u'\n'));
}

// The optional "ProjectFileName=" lines change nothing: without them, or with some of
// them, the batch run reads the returns in the same parts and writes the same bytes.
TEST_F(BatchSetBySet, OutputIsTheSameWithoutTheOptionalFileNames)
{
    QStringList input = severalReturns();
    input << employee(u"lis"_s, u"LIS"_s, u"12000.00"_s);
    const auto save = [this](const QString& Name, const QStringList& Lines) {
        TStringList text;
        text.AddStrings(Lines);
        const QString file = dir.filePath(Name);
        text.SaveToFile(file);
        return file;
    };
    // These returns carry no address: each run names that alike and writes them all the same.
    const batchrun::TRun named = batchrun::runProgram(save(u"named.txt"_s, input));
    ASSERT_TRUE(named.output.contains("ID=lis\r\n"));
    ASSERT_TRUE(named.output.contains("ProjectFileName=PIT37_12.AFDef\r\n"));
    for (const auto& [name, lines] : {std::pair(u"bare.txt"_s, withoutFileNames(input)),
                                      std::pair(u"mixed.txt"_s, withoutFileNames(input, 2))}) {
        const batchrun::TRun run = batchrun::runProgram(save(name, lines));
        EXPECT_EQ(run.output, named.output) << qPrintable(name);
        EXPECT_EQ(run.errors, named.errors) << qPrintable(name);
        EXPECT_EQ(run.exitCode, named.exitCode) << qPrintable(name);
    }

    TStringList bare;
    bare.AddStrings(withoutFileNames(input));
    TStringList full;
    full.AddStrings(input);
    EXPECT_EQ(DataSetLineCounts(bare).size(), 4) << "a return, its attachments and its linked return make a part";
    EXPECT_EQ(DataSetLineCounts(full).size(), 4);
}

// The returns of several taxpayers read into one window each compute from their own
// attachments: one return's PIT/O or missing PIT/D never reaches another's.
TEST_F(BatchSetBySet, EachReturnOfAWindowComputesAsItDoesAlone)
{
    const QStringList kowalski =
        employee(u"kowalski"_s, u"KOWALSKI"_s, u"52340.00"_s)
        + dataBlock(u"PITO_15"_s, u"kowalski-o"_s, {u"MDID1=kowalski"_s, u"ALIAS=PITO_Z1"_s},
                    {u"19=1200.00"_s});
    const QStringList nowak = employee(u"nowak"_s, u"NOWAK"_s, u"48000.00"_s)
        + dataBlock(u"PITD_19"_s, u"nowak-d"_s, {u"MDID1=nowak"_s, u"ALIAS=PITD"_s}, {u"230=20000.00"_s, u"330=1000.00"_s});
    const batchrun::TValues together = computed(kowalski + nowak);
    const batchrun::TValues alone = computed(nowak);
    ASSERT_TRUE(alone.contains(u"nowak"_s));
    EXPECT_EQ(together[u"nowak"_s], alone[u"nowak"_s]);
    EXPECT_EQ(together[u"nowak-d"_s], alone[u"nowak-d"_s]);
    EXPECT_EQ(together[u"kowalski"_s], computed(kowalski)[u"kowalski"_s]);
}

// An amount past what money holds stops its own return, not the file: that return is
// written as given and named with its block, ID and position; every other return is computed
// and written as it is without it, and the run ends with status 1. Read whole or set by set.
TEST_F(BatchSetBySet, AnAmountPastWhatMoneyHoldsStopsItsReturnAlone)
{
    const QStringList huge = dataBlock(u"PIT37_12"_s, u"duzy"_s, {},
                                   {u"6=01"_s, u"8=01"_s, u"35=900000000000000.00"_s, u"40=900000000000000.00"_s});
    const QStringList others = severalReturns();
    const batchrun::TValues alone = computed(others);
    // After the first return with its attachments, as the fourth block.
    qsizetype at = -1;
    for (int begun = 0; begun < 4;)
        begun += others[++at] == u"[BEGINDATA]"_s;
    const QStringList input = others.mid(0, at) + huge + others.mid(at);
    const batchrun::TValues whole = computed(input);
    ASSERT_EQ(whole.size(), alone.size() + 1);
    for (auto it = alone.cbegin(); it != alone.cend(); ++it)
        EXPECT_EQ(whole.value(it.key()), it.value()) << qPrintable(it.key());
    const QHash<QString, QString>& given = whole[u"duzy"_s];
    EXPECT_EQ(given.value(u"35"_s), u"900000000000000.00"_s);
    EXPECT_EQ(given.value(u"40"_s), u"900000000000000.00"_s);
    // Nothing computed: the sum of the incomes is empty, as it was given.
    EXPECT_EQ(given.value(u"37"_s), QString());

    TStringList lines;
    lines.AddStrings(input);
    const QString in = dir.filePath(u"in.txt"_s);
    lines.SaveToFile(in);
    const QString out = dir.filePath(u"out.txt"_s);
    SetParamList({u"-DTX="_s + in, u"-CALC="_s, u"-DTXOUT="_s + out, u"-HIDE="_s});
    const size_t askedBefore = answers->asked().size();
    TForm_MainFormFormul run(CreateControllerWindow, dir.path());
    run.ProcessCommandLine();
    EXPECT_TRUE(run.Failed());
    const batchrun::TValues converted = batchrun::transferValues(batchrun::readLines(out));
    EXPECT_EQ(converted, whole);
    QStringList messages;
    for (size_t i = askedBefore; i < answers->asked().size(); ++i)
        messages << answers->asked()[i].question.text;
    EXPECT_TRUE(messages.contains(u"W danych dokumentu PIT37_12 (blok 4, ID duzy): Przekroczenie zakresu kwoty w poz. "
                                  u"60: dokumentu i dokumentów z nim związanych nie obliczono, zostawiono je tak, jak "
                                  u"je podano."_s))
        << qPrintable(messages.join(u'\n'));
}

// A saved set converts set by set, as a transfer text does: the output is what reading the
// file whole gives, and nothing is asked of a set the program saved, read set by set or whole:
// its records pay for its documents.
TEST_F(BatchSetBySet, ASavedSetConvertsSetBySet)
{
    QStringList input;
    for (int i = 0; i < 20; ++i)
        input << severalReturns().replaceInStrings(u"ID="_s, u"ID=%1-"_s.arg(i))
                     .replaceInStrings(u"MDID1="_s, u"MDID1=%1-"_s.arg(i))
                     .replaceInStrings(u"LDID1="_s, u"LDID1=%1-"_s.arg(i));
    const QString saved = dir.filePath(u"zestaw.ZEFO2007NG"_s);
    QByteArray whole;
    {
        const std::unique_ptr<TCommandLineWindow> window = CreateControllerWindow();
        TStringList text;
        text.AddStrings(input);
        ASSERT_TRUE(window->LoadDataFile(QString(), false, &text, false, false, false, nullptr));
        ASSERT_EQ(WriteDataFile(saved, window->Documents(), false, false, false), TDataFileWriteResult::Saved);
        const std::unique_ptr<TCommandLineWindow> reread = CreateControllerWindow();
        ASSERT_TRUE(reread->LoadDataFile(saved, false, nullptr, false, true, true, nullptr));
        TStringList out;
        ASSERT_TRUE(reread->SaveAll(&out, true, true, false, false));
        whole = out.SaveToBytes();
    }
    ASSERT_TRUE(whole.contains("ID=19-wisniewski\r\n"));
    const QString out = dir.filePath(u"out.txt"_s);
    SetParamList({u"-D="_s + saved, u"-CALC="_s, u"-DTXOUT="_s + out, u"-HIDE="_s});
    {
        // A floor that one set of the file fits in, not all of them.
        const TScopedLoadFloor floor(4 * 1024 * 1024);
        const size_t askedBefore = answers->asked().size();
        TForm_MainFormFormul run(CreateControllerWindow, dir.path());
        run.ProcessCommandLine();
        EXPECT_TRUE(run.Terminated());
        for (size_t i = askedBefore; i < answers->asked().size(); ++i)
            EXPECT_FALSE(answers->asked()[i].question.text.contains(u"zajmują w pamięci"_s))
                << qPrintable(answers->asked()[i].question.text);
    }
    {
        // The same file read whole in the window too.
        const size_t askedBefore = answers->asked().size();
        const std::unique_ptr<TCommandLineWindow> window = CreateControllerWindow();
        EXPECT_TRUE(window->LoadDataFile(saved, false, nullptr, false, true, true, nullptr));
        EXPECT_EQ(int(window->Documents().size()), 160);
        for (size_t i = askedBefore; i < answers->asked().size(); ++i)
            EXPECT_FALSE(answers->asked()[i].question.text.contains(u"zajmują w pamięci"_s))
                << qPrintable(answers->asked()[i].question.text);
    }
    EXPECT_EQ(readAll(out), whole);
}

}   // namespace
