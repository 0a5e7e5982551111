#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulPanel.h"
#include "foundation/TStringList.h"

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

}   // namespace

BENCHMARK(BM_PaintA4_100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintA4_200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintA4_100_Smooth)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
