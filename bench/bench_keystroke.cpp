// Keys in the whole document window (error list, tool bars, status bar, page
// view) with a joint PIT-37 open: Enter on an amount typed into position 35,
// which stores it, recalculates the return and repaints what changed; and one
// character typed into the open editor, which stores nothing. The floor in the
// same run is the store and recalculation alone, without the key path and
// without painting.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORUtils.h"
#include "platform/Currency.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UReturnModule.h"
#include "shell/FormWindows_Form.h"
#include "shell/FormulWindow_Frame.h"
#include "shell/UFormulWindowController.h"

using namespace Qt::StringLiterals;

namespace {

// A joint return with both spouses' wages, costs and advances already in.
const QStringList kJoint{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s,
                         u"ProjectFileName=PIT37_12.AFDef"_s, u"[PARAM]"_s, u"ID=okno"_s, u"[FormulData]"_s,
                         u"6=02"_s, u"8=01"_s, u"35=52340.00"_s, u"436=1335.00"_s, u"39=4150"_s,
                         u"62=41870.50"_s, u"66=3120"_s, u"40=12000.00"_s, u"42=900"_s};

// Counts the paint events of the page view and the pixels they cover.
class PaintCounter : public QObject {
public:
    long Paints = 0;
    double Pixels = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            ++Paints;
            for (const QRect& r : static_cast<QPaintEvent*>(Event)->region())
                Pixels += double(r.width()) * r.height();
        }
        return QObject::eventFilter(Watched, Event);
    }
};

struct Window {
    QTemporaryDir Root;
    std::shared_ptr<Questions::ScriptedAnswerer> Answers = std::make_shared<Questions::ScriptedAnswerer>();
    std::unique_ptr<Questions::ScopedAnswerer> Scope;
    QPointer<TForm_FormWindow> Form;
    TFormulData* Doc = nullptr;

    Window()
    {
        Scope = std::make_unique<Questions::ScopedAnswerer>(Answers);
        SettingsStore::setRootFolder(Root.filePath(u"reg"_s));
        FreeApliParams();
        Form = new TForm_FormWindow;
        Form->resize(1000, 760);
        Form->show();
        QApplication::setActiveWindow(Form);
        (void)QTest::qWaitForWindowActive(Form);
        TStringList lines;
        lines.AddStrings(kJoint);
        Form->Frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true);
        Doc = Form->Frame().ActiveDocument();
        QCoreApplication::processEvents();
    }
    ~Window()
    {
        delete Form.data();
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
    TFrame_FormulWindow& Frame() { return Form->Frame(); }
    TFormulEditManager* Manager() { return Frame().ActiveEditManager(); }
    // The editor opened on a position, as the field box of the tool bar does it.
    bool GoTo(const QString& Number)
    {
        TFormulField* f = Doc ? Doc->FindField(Number) : nullptr;
        if (!f || !Manager())
            return false;
        Manager()->GoToField(Number, QString());
        QCoreApplication::processEvents();
        return Manager()->GetEditedField() == f && Manager()->Editor() && Manager()->Editor()->Memo();
    }
    // The editor of position 35, or the benchmark skipped.
    TEditorMemo* OpenAmount(benchmark::State& State)
    {
        if (Doc && GoTo(u"35"_s))
            return Manager()->Editor()->Memo();
        State.SkipWithError("the window did not open position 35");
        return nullptr;
    }
};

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
