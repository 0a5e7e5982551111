// Start-up as a user meets it: each iteration starts the program and measures the
// time until its first window has been painted (the program says so and ends, see
// platform/FirstPaintProbe.h), beside a Qt Widgets hello world built alike.
// Run by hand on a Release build, e.g.
//   bench_startup --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Without a display the programs draw offscreen.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Settings and data of a run stay in a folder of their own, never the user's.
double timeToFirstPaint(const QString& Program, const QTemporaryDir& Home, bool& Ok)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEFO_FIRST_PAINT_EXIT"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), Home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), Home.filePath(QStringLiteral("cache")));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(Program, {});
    Ok = p.waitForStarted(30000);
    QByteArray out;
    while (Ok && !out.contains("first-paint\n")) {
        if (!p.waitForReadyRead(60000)) {
            Ok = false;
            break;
        }
        out += p.readAllStandardOutput();
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    return seconds;
}

void startUp(benchmark::State& State, const char* Program)
{
    QTemporaryDir home;
    for (auto _ : State) {
        bool ok = false;
        const double s = timeToFirstPaint(QString::fromLocal8Bit(Program), home, ok);
        if (!ok) {
            State.SkipWithError("the program painted no window");
            return;
        }
        State.SetIterationTime(s);
    }
}

void BM_StartUpToFirstPaint_Zefo2007(benchmark::State& State) { startUp(State, ZEFO_APP_BINARY); }
void BM_StartUpToFirstPaint_QtHelloWorld(benchmark::State& State) { startUp(State, ZEFO_HELLO_BINARY); }

}   // namespace

BENCHMARK(BM_StartUpToFirstPaint_QtHelloWorld)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToFirstPaint_Zefo2007)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
