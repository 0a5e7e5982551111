#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <filesystem>
#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORUtils.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UReturnModule.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"

#include "DocumentWindow.h"

using namespace Qt::StringLiterals;

namespace {

// The page the rendering test draws, with its fields filled in.
std::unique_ptr<TFormulData> loadFixture()
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path() / "../tests/fixtures/forms/render.txt";
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    lines.LoadFromFile(QString::fromStdString(file.string()));
    doc->LoadDefinition(&lines, 2, 1);
    doc->SetActive(true);
    if (TFormulField* f = doc->FindField(QStringLiteral("10")))
        f->SetStoredValueText(QStringLiteral("1234.56"));
    if (TFormulField* f = doc->FindField(QStringLiteral("11")))
        f->SetValue(QStringLiteral("12345"));
    if (TFormulField* f = doc->FindField(QStringLiteral("30"), QStringLiteral("1")))
        f->SetChecked(true);
    return doc;
}

// The elements painted straight into the image each time (the printing path).
void paintPage(benchmark::State& State, double Scale, int AALevel)
{
    auto doc = loadFixture();
    TFormulPanel panel;
    panel.SetAALevel(AALevel);
    panel.SetFormulData(doc.get());
    panel.SetScale(Scale);
    QImage image(panel.Width(), panel.Height(), QImage::Format_RGB32);
    for (auto _ : State) {
        QPainter painter(&image);
        panel.Paint(painter);
        benchmark::DoNotOptimize(image.constBits());
    }
    State.counters["px"] = double(image.width()) * image.height();
}

void BM_PaintA4_100(benchmark::State& State) { paintPage(State, 100, 0); }
void BM_PaintA4_200(benchmark::State& State) { paintPage(State, 200, 0); }
void BM_PaintA4_100_Smooth(benchmark::State& State) { paintPage(State, 100, 2); }

// A joint PIT-37 with incomes of both spouses, computed, as the window opens it.
struct Pit37 {
    QTemporaryDir Root;
    std::unique_ptr<Questions::ScopedAnswerer> Scope;
    std::unique_ptr<TFormulWindowController> Controller;
    TFormulData* Doc = nullptr;

    Pit37()
    {
        Scope = std::make_unique<Questions::ScopedAnswerer>(std::make_shared<Questions::ScriptedAnswerer>());
        SettingsStore::setRootFolder(Root.filePath(u"reg"_s));
        FreeApliParams();
        Controller = std::make_unique<TFormulWindowController>();
        TStringList lines;
        lines.AddStrings(benchwindow::kJoint);
        Controller->LoadDataFile(QString(), false, &lines, false, false, true);
        Doc = Controller->ActiveDocument();
    }
    ~Pit37()
    {
        Controller.reset();
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
};

// Page 2 of the PIT-37 (the income tables, the densest sheet) at 100 %, as
// the page view paints it: Cached 0 paints the elements each time, 1 builds the
// page image each time (the first paint of a page), 2 copies the kept image.
void paintPit37(benchmark::State& State, int Cached)
{
    Pit37 pit;
    if (!pit.Doc) {
        State.SkipWithError("PIT-37 did not load");
        return;
    }
    TFormulPanel panel;
    panel.SetActivePage(2);
    panel.SetFormulData(pit.Doc);
    panel.SetScale(100);
    panel.SetPaintCache(Cached > 0);
    QImage image(panel.Width(), panel.Height(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        panel.Paint(painter);
    }
    for (auto _ : State) {
        if (Cached == 1)
            panel.InvalidateCache();
        QPainter painter(&image);
        panel.Paint(painter);
        benchmark::DoNotOptimize(image.constBits());
    }
    State.counters["px"] = double(image.width()) * image.height();
    State.counters["elements"] = panel.Elements().Count();
}

void BM_PaintPit37Page_100_Uncached(benchmark::State& State) { paintPit37(State, 0); }
void BM_PaintPit37Page_100_FirstPaint(benchmark::State& State) { paintPit37(State, 1); }
void BM_PaintPit37Page_100_Cached(benchmark::State& State) { paintPit37(State, 2); }

// The whole document window at the size it takes on its first start on the
// 1600x1000 desktop (an A4 page's width at 100 %), with the joint PIT-37 open
// and its first page shown and painted once: what a user meets when the page
// is painted again.
struct ShownPage : benchwindow::Window {
    TFormulScrollBox* View = nullptr;
    QWidget* Viewport = nullptr;
    benchwindow::PaintCounter Counter;

    static QSize firstStartSize()
    {
        bool maximised = false;
        return FirstStartWindowGeometry(QGuiApplication::primaryScreen()->availableGeometry(), maximised).size();
    }
    explicit ShownPage(benchmark::State& State) : Window(firstStartSize())
    {
        View = Doc ? Frame().ActiveView() : nullptr;
        if (!View || View->PanelCount() == 0) {
            State.SkipWithError("the window did not show the return");
            return;
        }
        Viewport = View->viewport();
        Viewport->repaint();
        Viewport->installEventFilter(&Counter);
    }
    void Report(benchmark::State& State)
    {
        State.counters["paints"] = benchmark::Counter(double(Counter.Paints), benchmark::Counter::kAvgIterations);
        State.counters["painted_px"] = benchmark::Counter(Counter.Pixels, benchmark::Counter::kAvgIterations);
        State.counters["window_w"] = Form->width();
        State.counters["window_h"] = Form->height();
        State.counters["viewport_w"] = Viewport->width();
        State.counters["viewport_h"] = Viewport->height();
        State.counters["scale"] = View->GetPanel(0)->ScaleX();
    }
};

// The page view painted again whole, as when the window is uncovered.
void BM_WindowPageRepaint(benchmark::State& State)
{
    ShownPage w(State);
    if (!w.Viewport)
        return;
    for (auto _ : State)
        w.Viewport->repaint();
    w.Report(State);
}

// One step of the mouse wheel, down and up in turn: the pages move and the
// strip that comes into view is painted.
void BM_WindowPageWheelStep(benchmark::State& State)
{
    ShownPage w(State);
    if (!w.Viewport)
        return;
    const QPointF at(w.Viewport->width() / 2.0, w.Viewport->height() / 2.0);
    int step = -120;
    for (auto _ : State) {
        QWheelEvent wheel(at, w.Viewport->mapToGlobal(at), QPoint(), QPoint(0, step), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w.Viewport, &wheel);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        step = -step;
    }
    w.Report(State);
}

}   // namespace

BENCHMARK(BM_PaintA4_100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintA4_200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintA4_100_Smooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPit37Page_100_Uncached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPit37Page_100_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPit37Page_100_Cached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPageRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPageWheelStep)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Offscreen on a 1600x1000 desktop, unless a platform is named
    // (QT_QPA_PLATFORM=xcb measures the window on an X display).
    QTemporaryDir screens;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        QFile config(screens.filePath(u"screens.json"_s));
        if (config.open(QIODevice::WriteOnly))
            config.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1600, "height": 1000,
                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    RegisterReturnModules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeAutoFreeList();
    return 0;
}
