// Start-up as a user meets it: each iteration starts the program and measures the
// time until its first window has been painted (the program says so and ends, see
// platform/FirstPaintProbe.h), beside a Qt Widgets hello world built alike.
// Run by hand on a Release build, e.g.
//   bench_startup --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Without a display the programs draw offscreen.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

// Settings files the program never writes, under a megabyte but one: 0: 10 000 keys;
// 1: 100 000 keys; 2: 80 000 values in one key; 3: 100 000 files of history; 4: 80 000
// values among the program's parameters; 5: 150 000 keys (1.3 MB), past the size a
// settings file may have, which is set aside with a message.
QByteArray craftedSettings(int Kind)
{
    const QByteArray root = "[Software\\QORVA\\Zefo 2007";
    QByteArray text = root + "\\Params]\nShowTips=0\n";
    const int count = Kind == 0 ? 10'000 : Kind == 2 || Kind == 4 ? 80'000 : Kind == 5 ? 150'000 : 100'000;
    if (Kind == 2 || Kind == 3 || Kind == 4)
        text += Kind == 2 ? "[Inne]\n" : Kind == 3 ? root + "\\History]\n" : root + "\\Params]\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (Kind == 2 || Kind == 4)
            text += "k" + n + "=1\n";
        else if (Kind == 3)
            text += n + "=/p\n";
        else
            text += "[k" + n + "]\n";
    }
    return text;
}

// Start-up with a crafted settings file in the user's folder.
void BM_StartUpWithCraftedSettings(benchmark::State& State)
{
    QTemporaryDir home;
    const QByteArray text = craftedSettings(int(State.range(0)));
    for (auto _ : State) {
        // Set aside by the run before: put in place again.
        QDir().mkpath(home.filePath(QStringLiteral("config/Zefo 2007")));
        QFile file(home.filePath(QStringLiteral("config/Zefo 2007/settings.ini")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        bool ok = false;
        const double s = timeToFirstPaint(QStringLiteral(ZEFO_APP_BINARY), home, ok);
        if (!ok) {
            State.SkipWithError("the program painted no window");
            return;
        }
        State.SetIterationTime(s);
    }
    State.counters["file_KB"] = double(text.size()) / 1024;
}
void BM_StartUpToFirstPaint_QtHelloWorld(benchmark::State& State) { startUp(State, ZEFO_HELLO_BINARY); }

}   // namespace

BENCHMARK(BM_StartUpToFirstPaint_QtHelloWorld)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToFirstPaint_Zefo2007)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpWithCraftedSettings)->DenseRange(0, 5)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
