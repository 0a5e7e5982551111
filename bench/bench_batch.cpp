#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "formengine/UFormUtils.h"
#include "foundation/TStringList.h"
#include "foundation/UF3I.h"
#include "foundation/UQORUtils.h"
#include "platform/SettingsStore.h"
#include "shell/UMainFormFormul.h"

namespace {

const char kDefinition[] = "[OPIS]\r\nSYMBOL=BENCH_1\r\nOPIS=Formularz\r\n[KARTKA]\r\nNRSTR=1\r\n"
                           "[POLE]\r\nNRP=10\r\n[POLE]\r\nNRP=20\r\nTYPPOLA=1\r\nDOKL=2\r\n"
                           "[POLE]\r\nNRP=21\r\nTYPPOLA=1\r\nDOKL=2\r\n"
                           "[PRZELACZNIK]\r\nNRP=30\r\nNRPRZEL=1\r\n[PRZELACZNIK]\r\nNRP=30\r\nNRPRZEL=2\r\n";

// A transfer text of Count documents of one definition, each with its own ID.
void writeTransferText(const QString& FileName, int Count)
{
    TStringList lines;
    for (int i = 0; i < Count; ++i)
        lines.AddStrings(QStringList{QStringLiteral("[BEGINDATA]"), QStringLiteral("[Files]"),
                                     QStringLiteral("ProjectSymbol=BENCH_1"), QStringLiteral("[PARAM]"),
                                     QStringLiteral("ID=D%1").arg(i), QStringLiteral("[FormulData]"),
                                     QStringLiteral("10=\"Dokument %1\"").arg(i),
                                     QStringLiteral("20=%1.25").arg(i * 13), QStringLiteral("30=01"),
                                     QStringLiteral("[ENDDATA]")});
    lines.SaveToFile(FileName);
}

// The whole batch run in the process: read the documents, recalculate, write them out.
void BM_BatchRun(benchmark::State& state)
{
    QTemporaryDir dir;
    SettingsStore::setRootFolder(dir.filePath(QStringLiteral("settings")));
    {
        TF3IFile f3i(dir.filePath(QStringLiteral("BENCH_1.AFDef")), true);
        f3i.WriteRecord(QByteArray(".DIG_V_1.0.0#U=0#D=2007-12-01##\n") + kDefinition, true, QString(), true,
                        QStringLiteral("BENCH_1"));
        f3i.SaveToDisk();
    }
    SetDefinitionsDir(dir.path());
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    writeTransferText(in, int(state.range(0)));
    SetParamList({QStringLiteral("-DTX=") + in, QStringLiteral("-CALC="), QStringLiteral("-DTXOUT=") + out,
                  QStringLiteral("-HIDE=")});
    for (auto _ : state) {
        TForm_MainFormFormul mainForm(CreateControllerWindow, dir.path());
        mainForm.ProcessCommandLine();
        benchmark::DoNotOptimize(mainForm.Terminated());
    }
    TStringList written;
    written.LoadFromFile(out);
    if (written.IndexOf(QStringLiteral("ID=D%1").arg(state.range(0) - 1)) < 0)
        state.SkipWithError("the documents were not written");
}
BENCHMARK(BM_BatchRun)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InitFormUtils();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeAutoFreeList();
    return 0;
}
