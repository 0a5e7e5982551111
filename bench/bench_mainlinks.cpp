#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "formengine/UFormulData.h"
#include "formengine/UFormulDataList.h"

namespace {
// A set read from saved IDs: Pairs pairs of returns naming each other as main return
// (circle 2), or one circle through all of them (circle 0), each return with an attachment.
void BM_ResolveMainCircles(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int length = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<TFormulData>> docs;
        TFormulDataList set;
        for (int i = 0; i < count; ++i) {
            const int next = length == 0 ? (i + 1) % count : i - i % length + (i % length + 1) % length;
            auto ret = std::make_unique<TFormulData>();
            ret->SetID(QStringLiteral("r%1").arg(i));
            ret->AddMainDataID(QStringLiteral("r%1").arg(next));
            auto att = std::make_unique<TFormulData>();
            att->SetID(QStringLiteral("z%1").arg(i));
            att->AddMainDataID(ret->ID());
            set.AddData(ret.get());
            set.AddData(att.get());
            docs.push_back(std::move(ret));
            docs.push_back(std::move(att));
        }
        state.ResumeTiming();
        set.ResolveDataIDs();
        benchmark::DoNotOptimize(set.MainCycles().size());
        state.PauseTiming();
        docs.clear();
        state.ResumeTiming();
    }
}
}

BENCHMARK(BM_ResolveMainCircles)
    ->ArgsProduct({{1000, 4000, 16000}, {2, 0}})
    ->ArgNames({"returns", "circle"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
