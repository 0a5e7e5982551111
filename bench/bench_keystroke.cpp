// Keys in the whole document window (error list, tool bars, status bar, page
// view) with a joint PIT-37 open: Enter on an amount typed into position 35,
// which stores it, recalculates the return and repaints what changed; and one
// character typed into the open editor, which stores nothing. The floor in the
// same run is the store and recalculation alone, without the key path and
// without painting.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UQORUtils.h"
#include "platform/Currency.h"
#include "returns/UReturnModule.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"

#include "DocumentWindow.h"

using namespace Qt::StringLiterals;

namespace {

using benchwindow::PaintCounter;
using benchwindow::Window;

// Alternating amounts, so that every store changes the return: as typed and as stored.
QString typedAmount(long I) { return I % 2 ? u"52340"_s : u"61875,40"_s; }
Currency storedAmount(long I) { return Currency::parse(I % 2 ? u"52340.00" : u"61875.40").value(); }

void BM_WindowEnterStoresRecalcsRepaints(benchmark::State& State)
{
    Window w;
    TEditorMemo* memo = w.OpenAmount(State);
    if (!memo)
        return;
    PaintCounter counter;
    w.Frame().ActiveView()->viewport()->installEventFilter(&counter);
    long i = 0;
    for (auto _ : State) {
        // The text as typed (the memo marks itself changed), then the key.
        memo->selectAll();
        memo->insertPlainText(typedAmount(++i));
        QTest::keyClick(memo, Qt::Key_Return);
        // The repaint the key asked for.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    int builds = 0;
    int repaints = 0;
    for (int p = 0; p < w.Frame().ActiveView()->PanelCount(); ++p) {
        builds += w.Frame().ActiveView()->GetPanel(p)->CacheStats().Builds;
        repaints += w.Frame().ActiveView()->GetPanel(p)->CacheStats().Repaints;
    }
    State.counters["image_builds"] = builds;
    State.counters["image_repaints"] = benchmark::Counter(repaints, benchmark::Counter::kAvgIterations);
    State.counters["paints"] = benchmark::Counter(double(counter.Paints), benchmark::Counter::kAvgIterations);
    State.counters["painted_px"] = benchmark::Counter(counter.Pixels, benchmark::Counter::kAvgIterations);
    State.counters["tax_due"] = w.Doc->FindField(u"112"_s) ? w.Doc->FindField(u"112"_s)->GetAmount().toDouble() : 0;
}

// One digit typed over the editor's selected text, as a user corrects an amount,
// and what the window does before the next key (the editor's own repaint).
void BM_WindowTypedCharacter(benchmark::State& State)
{
    Window w;
    TEditorMemo* memo = w.OpenAmount(State);
    if (!memo)
        return;
    const Qt::Key digits[] = {Qt::Key_4, Qt::Key_7};
    long i = 0;
    for (auto _ : State) {
        memo->selectAll();
        QTest::keyClick(memo, digits[++i % 2]);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    State.counters["text_len"] = double(memo->toPlainText().size());
}

// The floor: the same stores and recalculations through the controller, with
// the window's views told of the change but nothing painted.
void BM_KeystrokeRecalcOnly(benchmark::State& State)
{
    Window w;
    TFormulField* f = w.Doc ? w.Doc->FindField(u"35"_s) : nullptr;
    if (!f) {
        State.SkipWithError("no position 35");
        return;
    }
    long i = 0;
    for (auto _ : State) {
        f->SetAmount(storedAmount(++i));
        w.Frame().Controller().EditorValueChanged(f);
    }
    State.counters["tax_due"] = w.Doc->FindField(u"112"_s) ? w.Doc->FindField(u"112"_s)->GetAmount().toDouble() : 0;
}

}   // namespace

BENCHMARK(BM_WindowEnterStoresRecalcsRepaints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowTypedCharacter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeRecalcOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterReturnModules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeAutoFreeList();
    return 0;
}
