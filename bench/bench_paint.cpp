#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulPanel.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORUtils.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UReturnModule.h"
#include "shell/UFormulWindowController.h"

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
        lines.AddStrings({u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s,
                          u"ProjectFileName=PIT37_12.AFDef"_s, u"[PARAM]"_s, u"ID=okno"_s, u"[FormulData]"_s,
                          u"6=02"_s, u"8=01"_s, u"35=52340.00"_s, u"39=4150"_s, u"62=41870.50"_s, u"66=3120"_s,
                          u"40=12000.00"_s, u"42=900"_s});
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

}   // namespace

BENCHMARK(BM_PaintA4_100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintA4_200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintA4_100_Smooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPit37Page_100_Uncached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPit37Page_100_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPit37Page_100_Cached)->Unit(benchmark::kMillisecond);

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
