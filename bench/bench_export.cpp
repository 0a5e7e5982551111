// The PDF and EMF exports of a whole set of returns, page by page: time, the file's size
// and the process's peak memory while the export runs (the set itself already loaded).
// The PDF once more from the window, after every tab of the set was shown in turn.
// And what an edit in a set that large, and its undo, cost: time and the history's bytes.
// And a change of tab in a set that large.
// And a load into the window stopped at its last document read: the time to give the window
// back as it was.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <ctime>
#include <memory>
#include <vector>

#include "ProcessMemory.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/ULoadProgress.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "platform/Currency.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "printing/UExportEMF.h"
#include "printing/UExportPDF.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"

using namespace Qt::StringLiterals;

namespace {

QTemporaryDir* g_dir = nullptr;

// What the allocator hands out now, in MB: beside what the process holds, it tells memory
// kept from what the allocator keeps unused.
double heapMB()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024 * 1024);
#else
    return 0;
#endif
}

// One PIT-37 of a taxpayer with wages, costs and advances.
QStringList pit37Block(int I)
{
    return {u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s, u"ProjectFileName=PIT37_12.AFDef"_s,
            u"[PARAM]"_s, u"ID=R%1"_s.arg(I), u"[FormulData]"_s, u"6=01"_s, u"8=01"_s,
            u"9=\"KOWALSKI%1\""_s.arg(I), u"10=\"JAN\""_s, u"35=52340.00"_s, u"436=1302.00"_s, u"39=4150"_s,
            u"[ENDDATA]"_s};
}

struct TSet {
    std::unique_ptr<TFormulWindowController> Controller = std::make_unique<TFormulWindowController>();
    std::vector<TFormulData*> Documents;

    explicit TSet(int Count)
    {
        TStringList lines;
        for (int i = 0; i < Count; ++i)
            lines.AddStrings(pit37Block(i));
        Controller->LoadDataFile(QString(), false, &lines, false, false, true);
        for (int i = 0; i < Controller->DocumentCount(); ++i)
            Documents.push_back(Controller->GetDocument(i));
    }
};

// Arg: how many returns; Kind 0 the PDF, 1 the EMF (all pages in one file).
void exportSet(benchmark::State& State, int Kind)
{
    TSet set(int(State.range(0)));
    if (set.Documents.empty()) {
        State.SkipWithError("the set did not load");
        return;
    }
    int pages = 0;
    for (TFormulData* d : set.Documents)
        pages += d->GetPageCount();
    const QString file = g_dir->filePath(Kind == 0 ? u"zestaw.pdf"_s : u"zestaw.emf"_s);
    const double held = statusMB("VmRSS:");
    resetPeakMemory();
    for (auto _ : State) {
        const bool written = Kind == 0
            ? WritePDF(set.Documents.front(), nullptr, set.Documents, file, false, false, 2)
            : WriteEMF(set.Documents.front(), nullptr, set.Documents, file, 50, 2, false, 1, false);
        if (!written)
            State.SkipWithError("the export failed");
    }
    State.counters["pages"] = pages;
    State.counters["file_MB"] = double(QFileInfo(file).size()) / (1024 * 1024);
    State.counters["set_MB"] = held;
    State.counters["peak_MB"] = statusMB("VmHWM:");
    State.counters["export_MB"] = statusMB("VmHWM:") - held;
    QFile::remove(file);
}

// The window open on a set of as many returns as the benchmark's first argument, or none
// and the benchmark skipped.
std::unique_ptr<TForm_FormWindow> openSet(benchmark::State& State)
{
    auto form = std::make_unique<TForm_FormWindow>();
    form->resize(1000, 760);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
    TStringList lines;
    for (int i = 0; i < State.range(0); ++i)
        lines.AddStrings(pit37Block(i));
    form->Frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true);
    QCoreApplication::processEvents();
    if (form->Frame().TabCount() >= 2)
        return form;
    State.SkipWithError("the set did not load");
    return nullptr;
}

// Arg: how many returns, open in the document window. Every tab is shown and painted in
// turn, then all of them go into one PDF: memory after the walk and at the peak of both.
// Release, 3 000 returns, busy machine: the set 250 MB; the walk added 12.1 MB (11.6 MB of
// heap) and took 679 s, the peak 272.4 MB; with a view out of sight giving back its edit
// manager and a change of tab no longer passing the set, 8.1 MB (7.6 MB), 94 s, 267.9 MB.
void BM_ExportPDFAfterEveryTab(benchmark::State& State)
{
    const std::unique_ptr<TForm_FormWindow> form = openSet(State);
    if (!form)
        return;
    TFrame_FormulWindow& frame = form->Frame();
    const QString file = g_dir->filePath(u"okno.pdf"_s);
    const double loaded = statusMB("VmRSS:");
    const double loadPeak = statusMB("VmHWM:");
    const double loadedHeap = heapMB();
    resetPeakMemory();
    double walked = 0;
    double walkedHeap = 0;
    double walkSeconds = 0;
    for (auto _ : State) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < frame.TabCount(); ++i) {
            frame.SelectNextTab(true);
            QCoreApplication::processEvents();
            // What the window's event loop deletes once control comes back to it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        walkSeconds = double(clock.nsecsElapsed()) / 1e9;
        walked = statusMB("VmRSS:");
        walkedHeap = heapMB();
        if (!WritePDF(frame.ActiveDocument(), nullptr, frame.TabDocuments(), file, false, false, 2))
            State.SkipWithError("the export failed");
    }
    State.counters["tabs"] = frame.TabCount();
    State.counters["set_MB"] = loaded;
    // Of the whole process so far: run alone, the load of the set.
    State.counters["load_peak_MB"] = loadPeak;
    State.counters["after_tabs_MB"] = walked;
    State.counters["tabs_MB"] = walked - loaded;
    State.counters["set_heap_MB"] = loadedHeap;
    State.counters["tabs_heap_MB"] = walkedHeap - loadedHeap;
    State.counters["walk_s"] = walkSeconds;
    State.counters["peak_MB"] = statusMB("VmHWM:");
    QFile::remove(file);
}

// Arg: how many returns, open in the document window. One change of tab to the next, as
// Ctrl+Tab makes it: the CPU time of each, and the time until the view on show is drawn.
// Release, on a machine busy with other builds: 92 ms at 3 000 and 333 ms at 10 000 when every
// change made the captions of the whole set again, laid the views' updates off and on and
// measured every tab to paint the bar; about 50 ms at both since.
void BM_TabChange(benchmark::State& State)
{
    const std::unique_ptr<TForm_FormWindow> form = openSet(State);
    if (!form)
        return;
    TFrame_FormulWindow& frame = form->Frame();
    // The window's own thread: what the change costs, with the refreshes it leaves to its
    // timers (the command state, the message list) and without the time waited for them.
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    double direct = 0;
    for (auto _ : State) {
        const double begun = cpu();
        QElapsedTimer clock;
        clock.start();
        frame.SelectNextTab(true);
        QCoreApplication::processEvents();
        direct += double(clock.nsecsElapsed()) / 1e6;
        QTest::qWait(150);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        State.SetIterationTime(cpu() - begun);
    }
    State.counters["tabs"] = frame.TabCount();
    State.counters["shown_ms"] = benchmark::Counter(direct, benchmark::Counter::kAvgIterations);
}

// Args: how many returns; 0 an edit, 1 an undo, 2 an edit of what a caption shows. An edit
// is one amount of one return changed as the window commits it (the document calculated, the
// captions refreshed) and the undo step the window takes after it; an undo is "Cofnij dane"
// of that step (the data put back, the document calculated again), with the edit before it
// left out of the time. The third edit gives the return the surname of another in turn, so
// the set's captions are numbered again. The undo history's bytes at its first step, and
// what a step adds to them. Release, 10 000 returns: the edit of a caption 99 ms when it
// numbered the whole set again, 13 ms since only the runs it leaves and joins are; a step
// adds about 2.5 KB.
void BM_UndoStepOfAnEdit(benchmark::State& State)
{
    TSet set(int(State.range(0)));
    const bool undo = State.range(1) == 1;
    const bool named = State.range(1) == 2;
    TFormulData* d = set.Documents.empty() ? nullptr : set.Documents[set.Documents.size() / 2];
    TFormulField* f = d ? d->FindField(named ? u"9"_s : u"35"_s) : nullptr;
    if (!f) {
        State.SkipWithError("the set did not load");
        return;
    }
    TFormulWindowController& c = *set.Controller;
    c.SetActiveDocument(d);
    c.ClearUndo();
    const double loaded = statusMB("VmRSS:");
    const qsizetype first = c.UndoBytes();
    qsizetype added = 0;
    long steps = 0;
    long i = 0;
    const auto edit = [&] {
        if (named)
            f->SetValue(++i % 2 ? u"KOWALSKI0"_s : u"KOWALSKI%1"_s.arg(set.Documents.size() / 2));
        else
            f->SetAmount(Currency::parse(++i % 2 ? u"52340.00" : u"61875.40").value());
        c.EditorValueChanged(f);
        const qsizetype before = c.UndoBytes();
        c.UndoTimerFired();
        added += c.UndoBytes() - before;
        ++steps;
    };
    for (auto _ : State) {
        if (!undo) {
            edit();
            continue;
        }
        State.PauseTiming();
        edit();
        State.ResumeTiming();
        c.Undo();
    }
    if (c.UndoCount() < 1 || (undo && c.CanUndo()))
        State.SkipWithError("the history is not as the steps left it");
    // The captions the steps left are those a working-out from nothing gives.
    const auto captions = [&c] {
        QStringList all;
        for (int k = 0; k < c.DocumentCount(); ++k)
            all << c.GetDocument(k)->UserCaption() + u'|' + c.GetDocument(k)->ShortUserCaption();
        return all;
    };
    const QStringList left = captions();
    c.ForgetCaptions();
    c.RefreshDocuments(true);
    if (captions() != left)
        State.SkipWithError("the captions differ from those worked out from nothing");
    State.counters["set_MB"] = loaded;
    State.counters["undo_first_MB"] = double(first) / (1024 * 1024);
    State.counters["step_KB"] = steps ? double(added) / steps / 1024 : 0;
    State.counters["undo_MB"] = double(c.UndoBytes()) / (1024 * 1024);
}

// Arg: how many returns read into an empty window before "Przerwij": the time from the stop
// until the window is as it was.
void BM_LoadStoppedAtItsLastDocument(benchmark::State& State)
{
    QPointer<TForm_FormWindow> form = new TForm_FormWindow;
    form->resize(1000, 760);
    form->show();
    (void)QTest::qWaitForWindowExposed(form);
    TFrame_FormulWindow& frame = form->Frame();
    TStringList text;
    for (int i = 0; i < State.range(0); ++i)
        text.AddStrings(pit37Block(i));
    QElapsedTimer clock;
    TLoadProgressHook& hook = LoadProgressHook();
    const TLoadProgressHook kept = hook;
    hook = TLoadProgressHook{[&clock](bool Calculating, qint64 Done, qint64 Total) {
                                 if (Calculating || Done < Total)
                                     return true;
                                 clock.start();
                                 return false;
                             },
                             false};
    for (auto _ : State) {
        TStringList lines;
        lines.AddStrings(text);
        const bool loaded = frame.Controller().LoadDataFile(QString(), false, &lines, false, true, true);
        State.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (loaded || frame.Controller().DocumentCount() != 0)
            State.SkipWithError("the load was not stopped");
    }
    hook = kept;
    delete form.data();
}

void BM_ExportPDF(benchmark::State& State) { exportSet(State, 0); }
void BM_ExportEMF(benchmark::State& State) { exportSet(State, 1); }

}   // namespace

BENCHMARK(BM_ExportPDF)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ExportPDFAfterEveryTab)->Arg(300)->Arg(3000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TabChange)->Arg(3000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ExportEMF)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_UndoStepOfAnEdit)
    ->ArgsProduct({{1000, 10000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_LoadStoppedAtItsLastDocument)->Arg(1000)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // As the program sets it at its start.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    SettingsStore::setRootFolder(dir.filePath(u"reg"_s));
    FreeApliParams();
    // A set this large is read whole when asked.
    auto answerer = std::make_shared<Questions::ScriptedAnswerer>();
    answerer->setFallback(Questions::Button::Yes);
    Questions::ScopedAnswerer answers(answerer);
    RegisterReturnModules();
    RegisterAttachmentModules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
