#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UQORUtils.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UReturnModule.h"
#include "docwindow/UDataFile.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"

// Run by hand on a Release build:
//   bench_batch --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// Returns a second is items_per_second; the floor is the same input without -CALC=.

using namespace Qt::StringLiterals;

namespace {

// Three PIT-37 returns as a person fills them in: an employee alone, a couple filing
// jointly, a single parent; each with its office, purpose, identifiers and address, so
// that the check before printing passes them.
const QStringList kOffice{u"7=\"URZĄD SKARBOWY WARSZAWA-ŚRÓDMIEŚCIE\""_s};
QStringList address(int First)
{
    QStringList lines;
    const QString values[] = {u"MAZOWIECKIE"_s, u"WARSZAWA"_s, u"WARSZAWA"_s, {}, u"10"_s, {}, u"WARSZAWA"_s, u"00-950"_s,
                              u"WARSZAWA"_s};
    for (int i = 0; i < 9; ++i)
        if (!values[i].isEmpty())
            lines << QStringLiteral("%1=%2").arg(First + i).arg(values[i]);
    return lines;
}
const QStringList kReturns[] = {
    QStringList{u"1=1234563218"_s, u"6=01"_s, u"8=01"_s, u"9=\"KOWALSKI\""_s, u"10=\"JAN\""_s, u"11=14-05-1944"_s,
                u"12=44051401359"_s, u"35=52340.00"_s, u"436=1302.00"_s, u"39=4150"_s, u"299=7175.81"_s,
                u"314=3500.33"_s, u"124=\"FUNDACJA POMOCY DZIECIOM\""_s, u"125=0000012345"_s}
        + kOffice + address(13),
    QStringList{u"1=1234567742"_s, u"2=2234567820"_s, u"6=001"_s, u"8=01"_s, u"9=\"NOWAK\""_s, u"10=\"PIOTR\""_s,
                u"11=03-03-1962"_s, u"12=62030310203"_s, u"22=\"NOWAK\""_s, u"23=\"ANNA\""_s, u"24=03-03-1962"_s,
                u"25=62030310210"_s, u"35=48000.00"_s, u"437=2400.00"_s, u"39=3900"_s, u"62=36500.00"_s,
                u"463=1302.00"_s, u"66=2850"_s, u"299=6580.80"_s, u"300=5004.15"_s, u"314=3077.45"_s,
                u"315=2340.26"_s}
        + kOffice + address(13) + address(26),
    QStringList{u"1=1234568115"_s, u"6=00001"_s, u"8=01"_s, u"9=\"WISNIEWSKA\""_s, u"10=\"MARIA\""_s,
                u"11=04-04-1963"_s, u"12=63040410307"_s, u"40=18400.00"_s, u"42=1150"_s, u"43=6000.00"_s,
                u"450=1200.00"_s, u"47=860"_s, u"299=822.60"_s, u"314=1672.18"_s}
        + kOffice + address(13),
};

// The same returns with their figures alone: the check names what each lacks.
const QStringList kIncompleteReturns[] = {
    {u"6=01"_s, u"8=01"_s, u"9=\"KOWALSKI\""_s, u"10=\"JAN\""_s, u"12=44051401359"_s, u"35=52340.00"_s, u"436=1302.00"_s, u"39=4150"_s,
     u"299=7175.81"_s, u"314=3500.33"_s, u"124=\"FUNDACJA POMOCY DZIECIOM\""_s, u"125=0000012345"_s},
    {u"6=001"_s, u"8=01"_s, u"9=\"NOWAK\""_s, u"10=\"PIOTR\""_s, u"22=\"NOWAK\""_s, u"23=\"ANNA\""_s, u"35=48000.00"_s, u"437=2400.00"_s,
     u"39=3900"_s, u"62=36500.00"_s, u"463=1302.00"_s, u"66=2850"_s, u"299=6580.80"_s, u"300=5004.15"_s, u"314=3077.45"_s,
     u"315=2340.26"_s},
    {u"6=00001"_s, u"8=01"_s, u"9=\"WISNIEWSKA\""_s, u"10=\"MARIA\""_s, u"40=18400.00"_s, u"42=1150"_s, u"43=6000.00"_s, u"450=1200.00"_s,
     u"47=860"_s, u"299=822.60"_s, u"314=1672.18"_s},
};

// FileNamed: with the optional "ProjectFileName=" line.
QStringList pit37Block(int I, const QStringList& Params = {}, bool FileNamed = true, bool Complete = true)
{
    QStringList head{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s};
    if (FileNamed)
        head << u"ProjectFileName=PIT37_12.AFDef"_s;
    const QStringList& fields = Complete ? kReturns[I % 3] : kIncompleteReturns[I % 3];
    return head + QStringList{u"[PARAM]"_s, QStringLiteral("ID=R%1").arg(I)} + Params + QStringList{u"[FormulData]"_s}
           + fields + QStringList{u"[ENDDATA]"_s};
}

// Count returns, each attached to the one before it when Chained (a chain of main documents).
QStringList pit37Chain(int Count, bool Chained)
{
    QStringList text;
    for (int i = 0; i < Count; ++i)
        text += pit37Block(i, Chained && i > 0 ? QStringList{QStringLiteral("MDID1=R%1").arg(i - 1),
                                                            QStringLiteral("ALIAS=PIT37_12_M")}
                                               : QStringList{});
    return text;
}

// A transfer text of Count returns, each with its own ID.
void writeReturns(const QString& FileName, int Count, bool FileNamed, bool Complete)
{
    TStringList lines;
    for (int i = 0; i < Count; ++i)
        lines.AddStrings(pit37Block(i, {}, FileNamed, Complete));
    lines.SaveToFile(FileName);
}

struct Sandbox {
    QTemporaryDir dir;
    Sandbox()
    {
        SettingsStore::setRootFolder(dir.filePath(QStringLiteral("settings")));
        FreeApliParams();
    }
    ~Sandbox()
    {
        SetParamList({});
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
    QString path(const QString& Name) const { return dir.filePath(Name); }
};

QStringList batchArgs(const QString& In, const QString& Out, bool Calc)
{
    QStringList args{QStringLiteral("-DTX=") + In};
    if (Calc)
        args << QStringLiteral("-CALC=");
    return args << QStringLiteral("-DTXOUT=") + Out << QStringLiteral("-HIDE=");
}

// A batch run of Program in a child process: its peak memory (VmHWM) in KiB and its wall
// time, or a peak of -1 when it did not end with Status (any exit of its own when Status
// is AnyStatus).
// Read from the child while it runs: the high-water mark of a forked child's rusage
// would count this process's memory too. So would a reading taken between fork and
// exec, while the child is still a copy of this process: only the program counts.
struct TChildRun {
    long PeakKiB = -1;
    double Seconds = 0;
    double CpuSeconds = 0;   // its own user and system time, which a busy machine changes less
    int ExitStatus = -1;     // -1 when it did not end by itself
};
constexpr int AnyStatus = -1;
TChildRun runChild(const QString& Program, const QStringList& Args, const QString& Home, int Status)
{
    std::vector<QByteArray> owned{Program.toLocal8Bit()};
    for (const QString& a : Args)
        owned.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray home = Home.toLocal8Bit();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.constData(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").constData(), 1);
        unsetenv("DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return {};
    const QByteArray status = "/proc/" + QByteArray::number(pid) + "/status";
    const QString exe = QString::fromLatin1("/proc/" + QByteArray::number(pid) + "/exe");
    const QString program = QFileInfo(Program).canonicalFilePath();
    long peak = 0;
    int result = 0;
    rusage usage{};
    while (wait4(pid, &result, WNOHANG, &usage) == 0) {
        if (QFileInfo(exe).canonicalFilePath() != program) {
            usleep(200);
            continue;
        }
        QFile f(QString::fromLatin1(status));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peak = std::max(peak, line.mid(6).trimmed().split(' ').value(0).toLong());
        usleep(2000);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const auto seconds = [](const timeval& T) { return double(T.tv_sec) + double(T.tv_usec) / 1e6; };
    const bool ended = WIFEXITED(result) && (Status == AnyStatus || WEXITSTATUS(result) == Status);
    return {ended ? peak : -1, took.count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime), WIFEXITED(result) ? WEXITSTATUS(result) : -1};
}

long childPeakKiB(const QStringList& Args, const QString& Home, int Status)
{
    return runChild(QString::fromLocal8Bit(ZEFO_APP_BINARY), Args, Home, Status).PeakKiB;
}

// The whole batch run in this process: read, (compute and check,) write, set by set.
// Args: number of returns, 1 with -CALC= (0: the floor, the same input not computed),
// 1 when the blocks carry their optional "ProjectFileName=" line (0: only the symbol),
// 1 when the returns are filled in whole (0: the check names what each lacks, and the
// run fails, as it should).
// Release, 1 000 complete returns (medians of 7): computed and checked 375 ms, not computed
// 182 ms (2.1x); with the check left out the computed run took 378 ms, so what is left is the
// calculation of whole returns. Before the tax offices were looked up by index: 413 ms (2.3x).
// 10 000 incomplete returns, the program's own run, CPU seconds (medians of 3, a machine
// loaded 20 deep, so wall time told nothing): computed and checked 8.6 s against 2.4 s not
// computed (3.6x) while the check's messages were kept one string each until the end, which
// scattered the heap every later set was built in; kept as one text, each document named once
// for its messages and a read's sign check made without its text: 6.9 s (2.8x).
void BM_BatchPit37(benchmark::State& state)
{
    Sandbox box;
    const int count = int(state.range(0));
    const bool calc = state.range(1) != 0;
    const bool complete = state.range(3) != 0;
    const QString in = box.path(QStringLiteral("in.txt"));
    const QString out = box.path(QStringLiteral("out.txt"));
    writeReturns(in, count, state.range(2) != 0, complete);
    const QStringList args = batchArgs(in, out, calc);
    SetParamList(args);
    for (auto _ : state) {
        TForm_MainFormFormul mainForm(CreateControllerWindow, box.dir.path());
        mainForm.ProcessCommandLine();
        if (mainForm.Failed() == (complete || !calc))
            state.SkipWithError(complete || !calc ? "the batch run failed" : "the incomplete returns passed the check");
    }
    state.SetItemsProcessed(state.iterations() * count);
    TStringList written;
    written.LoadFromFile(out);
    if (written.IndexOf(QStringLiteral("ID=R%1").arg(count - 1)) < 0)
        state.SkipWithError("the returns were not written");
    const int status = complete || !calc ? 0 : 1;
    state.counters["peak_MiB"] = double(childPeakKiB(args, box.path(QStringLiteral("home")), status)) / 1024.0;
}
BENCHMARK(BM_BatchPit37)
    ->ArgsProduct({{100, 1000, 10000}, {1, 0}, {1}, {1}})
    ->ArgsProduct({{100, 1000, 10000}, {1}, {0}, {1}})
    ->ArgsProduct({{1000, 10000}, {1, 0}, {1}, {0}})
    ->ArgNames({"returns", "calc", "filename", "complete"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same complete returns with -CALC= and without, one run after the other in every
// iteration, so the two rates and their ratio come from one run on one machine state.
// Counters: returns a second computed and not (best iteration of each), and the ratio.
// Instructions of the program's own run of 1 000 (callgrind, which a busy machine leaves
// alone): before the reader named every line it did not take, 3.29 G computed and 1.43 G not
// (2.29x); with it, 3.58 G and 1.71 G; with the links written in place and the keys looked up
// without copies, 3.43 G and 1.56 G (2.20x); with amounts read and shown without digit
// texts, alias descriptions found without comparing every line, plain value lines taken
// whole, fields joining their document once built and text values given as held, 3.11 G
// and 1.42 G (2.20x), both below the build before the ledger; with the signature rules
// reading only the signatures, the entry pass kept to the fields its rules name, link lists
// indexed when first asked, computed amounts not read back from their own text and message
// texts made only for a message, 2.59 G and 1.40 G (1.85x).
void BM_BatchPit37BothWays(benchmark::State& state)
{
    Sandbox box;
    const int count = int(state.range(0));
    const QString in = box.path(QStringLiteral("in.txt"));
    const QString out = box.path(QStringLiteral("out.txt"));
    writeReturns(in, count, true, true);
    double best[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (auto _ : state)
        for (const bool calc : {true, false}) {
            SetParamList(batchArgs(in, out, calc));
            const auto start = std::chrono::steady_clock::now();
            bool failed = false;
            {
                TForm_MainFormFormul mainForm(CreateControllerWindow, box.dir.path());
                mainForm.ProcessCommandLine();
                failed = mainForm.Failed();
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (failed)
                state.SkipWithError("the batch run failed");
            best[calc ? 0 : 1] = std::min(best[calc ? 0 : 1], took.count());
        }
    state.SetItemsProcessed(state.iterations() * count * 2);
    state.counters["calc_per_s"] = count / best[0];
    state.counters["plain_per_s"] = count / best[1];
    state.counters["ratio"] = best[0] / best[1];
}
BENCHMARK(BM_BatchPit37BothWays)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The other build ZEFO_BATCH_BASELINE names, or an empty text once the case has run
// nothing and said so (this library has no skip that is not an error).
QString baselineOrSkip(benchmark::State& state)
{
    const QString baseline = qEnvironmentVariable("ZEFO_BATCH_BASELINE");
    if (!baseline.isEmpty() && QFileInfo(baseline).isExecutable())
        return baseline;
    for (auto _ : state) {
    }
    state.SetLabel("skipped: ZEFO_BATCH_BASELINE names no program");
    return {};
}

// This build (0) and Baseline (1), each with -CALC= and without, taken in turn in every
// iteration so that all four come from one run on one machine state. Check is told of
// every run with the text it wrote (Out). Counters: the best iteration of each in wall
// and in the program's own CPU time, as returns a second when PerReturn and as seconds
// otherwise, the peak of each in MiB, and own over base in both times (above 1: this
// build is faster).
void runSideBySide(benchmark::State& state, const QString& Baseline, const QString& In, int Status, bool PerReturn,
                   const Sandbox& Box, const std::function<void(int P, int Calc, const QString& Out, const TChildRun&)>& Check)
{
    const QString programs[] = {QString::fromLocal8Bit(ZEFO_APP_BINARY), Baseline};
    const char* names[] = {"own", "base"};
    double best[2][2], bestCpu[2][2];
    long peak[2][2] = {};
    for (int p = 0; p < 2; ++p)
        best[p][0] = best[p][1] = bestCpu[p][0] = bestCpu[p][1] = std::numeric_limits<double>::infinity();
    for (auto _ : state)
        for (int p = 0; p < 2; ++p)
            for (const int calc : {1, 0}) {
                const QString out = Box.path(QStringLiteral("out%1%2.txt").arg(p).arg(calc));
                QFile::remove(out);
                const TChildRun run =
                    runChild(programs[p], batchArgs(In, out, calc != 0), Box.path(QStringLiteral("home%1").arg(p)), Status);
                Check(p, calc, out, run);
                best[p][calc] = std::min(best[p][calc], run.Seconds);
                bestCpu[p][calc] = std::min(bestCpu[p][calc], run.CpuSeconds);
                peak[p][calc] = std::max(peak[p][calc], run.PeakKiB);
            }
    const double count = double(state.range(0));
    for (int p = 0; p < 2; ++p)
        for (const int calc : {1, 0}) {
            const std::string key = std::string(names[p]) + (calc ? "_calc" : "_plain");
            if (PerReturn) {
                state.counters[key + "_per_s"] = count / best[p][calc];
                state.counters[key + "_per_cpu_s"] = count / bestCpu[p][calc];
            } else {
                state.counters[key + "_s"] = best[p][calc];
                state.counters[key + "_cpu_s"] = bestCpu[p][calc];
            }
            state.counters[key + "_peak_MiB"] = double(peak[p][calc]) / 1024.0;
        }
    state.counters["own_over_base_calc"] = best[1][1] / best[0][1];
    state.counters["own_over_base_plain"] = best[1][0] / best[0][0];
    state.counters["own_over_base_calc_cpu"] = bestCpu[1][1] / bestCpu[0][1];
    state.counters["own_over_base_plain_cpu"] = bestCpu[1][0] / bestCpu[0][0];
}

// The program's own batch and another build's (ZEFO_BATCH_BASELINE, a path to its
// program) side by side on the same complete returns, in returns a second; the two must
// write the same texts. Skipped when no other build is named.
void BM_BatchAgainstBaseline(benchmark::State& state)
{
    const QString baseline = baselineOrSkip(state);
    if (baseline.isEmpty())
        return;
    Sandbox box;
    const QString in = box.path(QStringLiteral("in.txt"));
    writeReturns(in, int(state.range(0)), true, true);
    QByteArray written[2][2];
    runSideBySide(state, baseline, in, 0, true, box, [&](int P, int Calc, const QString& Out, const TChildRun& Run) {
        if (Run.PeakKiB < 0)
            state.SkipWithError("a batch run failed");
        QFile f(Out);
        if (f.open(QIODevice::ReadOnly))
            written[P][Calc] = f.readAll();
    });
    for (const int calc : {1, 0})
        if (written[0][calc] != written[1][calc])
            state.SkipWithError("the two builds wrote different texts");
}
BENCHMARK(BM_BatchAgainstBaseline)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The chained set (each return attached to the one before it) through the program's own
// batch in a child process, as a user runs it. Arg 0: returns; Arg 1: 1 with -CALC=.
// Counters: seconds of the best iteration (wall and the program's CPU), its peak, its exit
// status and whether the chain was written. The batch reads a chain as one set under the
// limit the same set saved as a file has (64 MiB and 400 bytes a stored byte): the chain of
// 10 000 PIT-37 is read whole and written (the build before the ledger, and this one while a
// transfer text earned 64 bytes a byte, refused it and wrote nothing). The returns copy their
// main's positions, so the run ends 1 by its messages.
void BM_BatchChain(benchmark::State& state)
{
    Sandbox box;
    const int count = int(state.range(0));
    const QString in = box.path(QStringLiteral("in.txt"));
    const QString out = box.path(QStringLiteral("out.txt"));
    TStringList lines;
    lines.AddStrings(pit37Chain(count, true));
    lines.SaveToFile(in);
    double best = std::numeric_limits<double>::infinity(), bestCpu = best;
    long peak = 0;
    int status = -1;
    for (auto _ : state) {
        QFile::remove(out);
        const TChildRun run = runChild(QString::fromLocal8Bit(ZEFO_APP_BINARY), batchArgs(in, out, state.range(1) != 0),
                                       box.path(QStringLiteral("home")), 1);
        if (run.ExitStatus < 0)
            state.SkipWithError("the batch run did not end by itself");
        status = run.ExitStatus;
        best = std::min(best, run.Seconds);
        bestCpu = std::min(bestCpu, run.CpuSeconds);
        peak = std::max(peak, run.PeakKiB);
    }
    TStringList written;
    if (QFileInfo::exists(out))
        written.LoadFromFile(out);
    const bool whole = written.IndexOf(QStringLiteral("MDID1=R%1").arg(count - 2)) >= 0;
    state.SetLabel(whole ? "written" : "refused, nothing written");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["best_s"] = best;
    state.counters["best_cpu_s"] = bestCpu;
    state.counters["peak_MiB"] = double(peak) / 1024.0;
    state.counters["exit_status"] = status;
}
BENCHMARK(BM_BatchChain)
    ->ArgsProduct({{300, 10000}, {1, 0}})
    ->ArgNames({"returns", "calc"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The chained set through this build and through ZEFO_BATCH_BASELINE's side by side, in
// seconds. A build that refuses the chain spends its time on the refusal, so its time
// says nothing about reading one: each run must write the whole chain, or the case
// fails. A baseline that refuses it needs its set limit raised (its Floor in
// ULoadCosts.h) to be compared. The texts are not compared: a return attached to another
// takes its main's taxpayer now, which older builds did not.
void BM_BatchChainAgainstBaseline(benchmark::State& state)
{
    const QString baseline = baselineOrSkip(state);
    if (baseline.isEmpty())
        return;
    Sandbox box;
    const int count = int(state.range(0));
    const QString in = box.path(QStringLiteral("in.txt"));
    TStringList lines;
    lines.AddStrings(pit37Chain(count, true));
    lines.SaveToFile(in);
    const QString last = QStringLiteral("MDID1=R%1").arg(count - 2);
    // Whether the copied positions' messages end the run 1 differs between builds.
    runSideBySide(state, baseline, in, AnyStatus, false, box, [&](int P, int, const QString& Out, const TChildRun& Run) {
        TStringList written;
        if (QFileInfo::exists(Out))
            written.LoadFromFile(Out);
        if (Run.ExitStatus < 0 || written.IndexOf(last) < 0)
            state.SkipWithError(P == 0 ? "this build did not write the whole chain"
                                       : "the baseline did not write the whole chain");
    });
}
BENCHMARK(BM_BatchChainAgainstBaseline)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A set this large is read on only when the user says so; each benchmark says so.
std::shared_ptr<Questions::ScriptedAnswerer> yesToAll()
{
    const auto yes = std::make_shared<Questions::ScriptedAnswerer>();
    yes->setFallback(Questions::Button::Yes);
    return yes;
}

// Heap a document takes beyond the definition it shares: returns opened in one window.
void BM_DocumentHeap(benchmark::State& state)
{
    Sandbox box;
    const int count = int(state.range(0));
    TStringList text;
    for (int i = 0; i < count; ++i)
        text.AddStrings(pit37Block(i));
    double perDocument = 0;
    const Questions::ScopedAnswerer answering(yesToAll());
    for (auto _ : state) {
        TFormulWindowController window;
        {
            // The definition is read and parsed before: it is shared, not counted.
            TStringList one;
            one.AddStrings(pit37Block(0));
            window.LoadDataFile(QString(), false, &one, false, false, true);
            window.CloseAllDocuments();
        }
        malloc_trim(0);
        // The fields have a pool of their own, outside the heap malloc counts.
        const size_t before = mallinfo2().uordblks + TFormulField::PooledBytes();
        TStringList lines;
        lines.AddStrings(text.ToStringList());
        window.LoadDataFile(QString(), false, &lines, false, false, true);
        const size_t after = mallinfo2().uordblks + TFormulField::PooledBytes();
        perDocument = (double(after) - double(before)) / count;
        if (window.DocumentCount() != count)
            state.SkipWithError("the returns were not opened");
    }
    state.counters["bytes_per_document"] = perDocument;
}
BENCHMARK(BM_DocumentHeap)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The text read into one window (computed when Calc) at every iteration.
void loadIntoOneWindow(benchmark::State& state, const QStringList& Text, int Documents, bool Calc)
{
    const Questions::ScopedAnswerer answering(yesToAll());
    for (auto _ : state) {
        TFormulWindowController window;
        TStringList lines;
        lines.AddStrings(Text);
        window.LoadDataFile(QString(), false, &lines, false, false, Calc);
        if (window.DocumentCount() != Documents)
            state.SkipWithError("the returns were not opened");
    }
}

// A transfer text of Arg returns read into one window: returns a second should
// not fall as the text grows.
void BM_TransferTextInOneWindow(benchmark::State& state)
{
    Sandbox box;
    const int count = int(state.range(0));
    QStringList text;
    for (int i = 0; i < count; ++i)
        text += pit37Block(i);
    loadIntoOneWindow(state, text, count, true);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TransferTextInOneWindow)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a saved set in the window: the controller's load of a data file. The
// largest set the built-in forms make is a couple filing jointly: the taxpayer's
// PIT-37 and the spouse's, attached to it. Arg: sets in the file.
// Sets couples filing jointly into the program's data file; false when it was not saved.
bool writeSavedSet(const QString& File, int Sets)
{
    TStringList text;
    for (int i = 0; i < Sets; ++i) {
        text.AddStrings(pit37Block(2 * i));
        text.AddStrings(
            pit37Block(2 * i + 1, {QStringLiteral("MDID1=R%1").arg(2 * i), QStringLiteral("ALIAS=PIT37_12_M")}));
    }
    TFormulWindowController window;
    if (!window.LoadDataFile(QString(), false, &text, false, false, true) || window.DocumentCount() != 2 * Sets)
        return false;
    std::vector<TFormulData*> docs;
    for (int i = 0; i < window.DocumentCount(); ++i)
        docs.push_back(window.GetDocument(i));
    return WriteDataFile(File, docs, false, false, false) == TDataFileWriteResult::Saved;
}

void BM_OpenSavedSet(benchmark::State& state)
{
    Sandbox box;
    const int sets = int(state.range(0));
    const QString file = box.path(QStringLiteral("zestaw.ZEFO2007NG"));
    const Questions::ScopedAnswerer answering(yesToAll());
    if (!writeSavedSet(file, sets))
        state.SkipWithError("the set was not saved");
    for (auto _ : state) {
        TFormulWindowController window;
        if (!window.LoadDataFile(file, false, nullptr, true, true, true) || window.DocumentCount() != 2 * sets)
            state.SkipWithError("the set was not opened");
    }
    state.SetItemsProcessed(state.iterations() * 2 * sets);
}
BENCHMARK(BM_OpenSavedSet)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same saved set opened in the document window, as the Open command does,
// until the window shows its first page. The time a return should not grow
// with the set. Arg: returns (half of them the spouses' attached ones).
void BM_OpenSavedSetInWindow(benchmark::State& state)
{
    Sandbox box;
    const int returns = int(state.range(0));
    const QString file = box.path(QStringLiteral("zestaw.ZEFO2007NG"));
    // Before the set is written too: the text it is made from is past a load's budget.
    const Questions::ScopedAnswerer answering(yesToAll());
    if (!writeSavedSet(file, returns / 2))
        state.SkipWithError("the set was not saved");
    // One iteration: the window is made and shown before.
    const auto form = std::make_unique<TForm_FormWindow>();
    form->resize(1000, 760);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        state.SkipWithError("the window was not shown");
    TFrame_FormulWindow& frame = form->Frame();
    for (auto _ : state) {
        const bool opened = frame.Controller().OpenDataFile(file, true);
        const bool shown = opened && QTest::qWaitFor([&] {
            const TFormulScrollBox* view = frame.ActiveView();
            return view && view->PanelCount() > 0 && view->GetPanel(0)->HoldsPageImage();
        });
        if (!shown || frame.Controller().DocumentCount() != returns)
            state.SkipWithError("the set was not shown");
    }
    state.SetItemsProcessed(state.iterations() * returns);
}
BENCHMARK(BM_OpenSavedSetInWindow)
    ->Arg(300)
    ->Arg(600)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Sets made to be slow: the time per document or per field line must stay the same as
// the set grows. A transfer text of returns read into one window and computed.
// Arg 0: returns; Arg 1: 1 when each is attached to the one before it (a chain of main
// documents), 0 when none is.
void BM_MainChain(benchmark::State& state)
{
    Sandbox box;
    const int count = int(state.range(0));
    const bool chained = state.range(1) != 0;
    loadIntoOneWindow(state, pit37Chain(count, chained), count, true);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MainChain)
    ->ArgsProduct({{1000, 10000, 20000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// One return whose block holds Arg field lines, none of them a field of the form.
void BM_FieldsInOneBlock(benchmark::State& state)
{
    Sandbox box;
    const int count = int(state.range(0));
    QStringList fields;
    for (int i = 0; i < count; ++i)
        fields << QStringLiteral("X%1=%2").arg(i).arg(i % 977);
    QStringList block = pit37Block(0);
    block.removeLast();
    block += fields;
    block << u"[ENDDATA]"_s;
    loadIntoOneWindow(state, block, 1, false);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FieldsInOneBlock)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitFormUtils();
    RegisterReturnModules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeAutoFreeList();
    return 0;
}
