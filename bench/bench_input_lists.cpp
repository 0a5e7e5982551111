// Lists of documents and IDs that the input can make long: each benchmark grows one to
// 100 000 entries, and its time per entry should stay flat.
//   bench_input_lists --benchmark_counters_tabular=true
// Release, CPU at 1 000 / 10 000 / 100 000, on a machine kept busy by other builds:
//   BM_OneMissingMainID 0.58 s / 4.8 s / 82 s.
//   BM_OneSharedID 0.56 s / 36.3 s / past 600 s before (each later document searched the
//   numbers held from "~2" on); now 0.39 s / 4.7 s / 80 s.
//   BM_SetChangeBesideOtherTaxpayers 0.26 s / 4.76 s / past 360 s before (each document looked
//   for among those aside); now 0.22 s / 2.08 s / 27.6 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"
#include "formengine/UDataTransfer.h"
#include "foundation/TStringList.h"
#include "foundation/ULoadBudget.h"
#include "pitwindow/PITWindow_Form.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {

// A block of a small attachment.
QStringList block(const QString& Id, const QStringList& Params)
{
    return QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=NIP3_4"_s, u"ProjectFileName=NIP3_4.AFDef"_s,
                       u"[PARAM]"_s, u"ID="_s + Id}
           + Params + QStringList{u"[FormulData]"_s, u"5=\"Warszawa\""_s, u"[ENDDATA]"_s};
}

// What a load may spend is not what these benchmarks measure: past it the load asks whether
// to read on, and the answer "Nie" would leave nothing to check.
constexpr qint64 kNoLoadFloor = qint64(1) << 40;

// The batch reading the text and writing it back; what it says of the IDs is counted.
void readAndWrite(benchmark::State& state, const QStringList& Text, int Documents)
{
    const TScopedLoadFloor floor(kNoLoadFloor);
    qsizetype faults = 0;
    for (auto _ : state) {
        const std::unique_ptr<TCommandLineWindow> window = CreateControllerWindow();
        TStringList lines;
        lines.AddStrings(Text);
        window->LoadDataFile(QString(), false, &lines, false, false, false, nullptr);
        if (qsizetype(window->Documents().size()) != Documents) {
            state.SkipWithError("the set was not read whole");
            return;
        }
        TStringList out;
        window->SaveAll(&out, true, true, false, false);
        faults = window->IDFaults().size();
        benchmark::DoNotOptimize(out.Count());
    }
    state.counters["faults"] = double(faults);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every document names as its main one an ID no document has.
void BM_OneMissingMainID(benchmark::State& state)
{
    QStringList text;
    for (int i = 0; i < int(state.range(0)); ++i)
        text << block(u"d%1"_s.arg(i), {u"MDID1=brak"_s});
    readAndWrite(state, text, int(state.range(0)));
}
BENCHMARK(BM_OneMissingMainID)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every document has one ID and names it as linked.
void BM_OneSharedID(benchmark::State& state)
{
    QStringList text;
    for (int i = 0; i < int(state.range(0)); ++i)
        text << block(u"wspolny"_s, {u"LDID1=wspolny"_s});
    readAndWrite(state, text, int(state.range(0)));
}
BENCHMARK(BM_OneSharedID)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One document names as many main documents, none of which is there.
void BM_ManyMainIDsOfOne(benchmark::State& state)
{
    QStringList params;
    for (int i = 0; i < int(state.range(0)); ++i)
        params << u"MDID%1=g%1"_s.arg(i + 1);
    readAndWrite(state, block(u"d"_s, params), 1);
}
BENCHMARK(BM_ManyMainIDsOfOne)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// An import's document tied to as many main and linked documents.
void BM_ImportedDocumentIDs(benchmark::State& state)
{
    const int count = int(state.range(0));
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << u"id%1"_s.arg(i);
    for (auto _ : state) {
        TDoc doc;
        for (const QString& id : std::as_const(ids)) {
            doc.AddMainId(id);
            doc.AddLinkedId(id);
        }
        // Each again: already there.
        for (const QString& id : std::as_const(ids))
            doc.AddMainId(id);
        benchmark::DoNotOptimize(doc.MainIds.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImportedDocumentIDs)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// "Zmień zeznanie i załączniki" on a window that holds as many forms of other taxpayers under
// the same alias: each of them stays aside, as it is, while the form on show is kept.
void BM_SetChangeBesideOtherTaxpayers(benchmark::State& state)
{
    const int count = int(state.range(0));
    const TScopedLoadFloor floor(kNoLoadFloor);
    const TPITWindowServices saved = PITWindowServices();
    // The wizard keeps what it is shown.
    PITWindowServices().RunNewReturnWizard = [](TForm_PITWindow*, TDocumentList*, bool, bool&, bool&, bool&, bool&,
                                                bool&, bool&, TStringList*) { return true; };
    QPointer<TForm_PITWindow> window = new TForm_PITWindow;
    window->resize(1000, 760);
    window->show();
    TStringList lines;
    for (int i = 0; i < count; ++i)
        lines.AddStrings(block(u"p%1"_s.arg(i), {}));
    TFormulWindowController& set = window->Frame().Controller();
    set.LoadDataFile(QString(), false, &lines, false, false, false);
    if (set.DocumentCount() != count)
        state.SkipWithError("the set was not read whole");
    for (auto _ : state)
        if (!window->FormulWindowmenu_AddClick() || set.DocumentCount() != count)
            state.SkipWithError("the set was not changed, or not as it was");
    state.SetItemsProcessed(state.iterations() * count);
    delete window.data();
    PITWindowServices() = saved;
}
BENCHMARK(BM_SetChangeBesideOtherTaxpayers)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore::setRootFolder(dir.filePath(QStringLiteral("reg")));
    // Whatever the reading asks is answered at once.
    Questions::ScopedAnswerer answers(std::make_shared<Questions::ScriptedAnswerer>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
