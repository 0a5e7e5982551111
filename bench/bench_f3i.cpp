/*
 * Times writing and reading one record of about 1 MB through TF3IFile in memory, with compression
 * off and on, as throughput in payload bytes.
 */
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "foundation/UF3I.h"

namespace {
// About 1 MB of text like a saved set: field lines that repeat with small changes.
QByteArray sampleText()
{
    QByteArray text;
    // The key repeats every 700 lines while the value moves on: i = 0 gives P_0=0,00 and i = 700
    // gives P_0=25900,00.
    for (int i = 0; text.size() < 1 << 20; ++i)
        text += "P_" + QByteArray::number(i % 700) + "=" + QByteArray::number(i * 37 % 100003) + ",00\r\n";
    return text;
}

QByteArray container(const QByteArray& payload, bool compress)
{
    auto f = TF3IFile::CreateFromStream(nullptr, true);
    f->WriteRecord(payload, compress, QString(), false, QStringLiteral("R"));
    // The literal is split because a hex escape takes every hex digit after it: joined, \xFD would
    // swallow the F3 of F3I.
    return f->MemStream()->data() + QByteArray("\xFD\xFD\xFD" "F3I_00000001");
}

void BM_Write(benchmark::State& state)
{
    const QByteArray payload = sampleText();
    for (auto _ : state) {
        auto f = TF3IFile::CreateFromStream(nullptr, true);
        benchmark::DoNotOptimize(f->WriteRecord(payload, state.range(0) != 0, QString(), false));
    }
    state.SetBytesProcessed(state.iterations() * payload.size());
}

void BM_Read(benchmark::State& state)
{
    const QByteArray payload = sampleText();
    // Built before the loop, so only opening and reading are timed.
    const QByteArray image = container(payload, state.range(0) != 0);
    for (auto _ : state) {
        auto f = TF3IFile::CreateFromStream(image);
        QByteArray out;
        f->ReadRecord(out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * payload.size());
}
}

BENCHMARK(BM_Write)->Arg(0)->Arg(1)->ArgName("compress")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Arg(0)->Arg(1)->ArgName("compress")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
