// Lists the program builds from what it reads cost what their size says: each benchmark
// grows one such list to 100 000 entries, and its time per entry should stay flat.
//   bench_lists --benchmark_counters_tabular=true
// Release, 100 000 entries (before, each character was looked up in the list of those found:
// 61 000 distinct characters in a note took 25-37 s of a batch run, 27.8 s to paste):
//   BM_UnencodableCharacters 9.7 ms, BM_DecideEncoding 1.6 ms, BM_UnencodableNotes 17.7 ms,
//   BM_PasteIntoPosition 84 ms, BM_ImportNotes 1.07 s (each form's note named once, 101 shown)
// BM_ImportAttachmentsOfOneReturn, 10 000 / 100 000: 709 ms / 80.4 s CPU before (each attachment
// searched the documents made for its return), 398 ms / 4.3 s now.
// BM_CtrlSOfANoteOutsideTheCodePage, 61 000: 4.5 ms CPU, a message of 166 characters in one line
// (the window froze 35 s and showed a box 32 767 px high).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "docwindow/UFormulWindowController.h"
#include "DocumentWindow.h"
#include "docwindow/UDataFile.h"
#include "foundation/UF3I.h"
#include "imports/UImport2007.h"
#include "formview/UFormulEditor.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {

// The field editor with its paste in reach.
struct PasteMemo : TEditorMemo {
    using TEditorMemo::insertFromMimeData;
};

// Count characters no Windows-1250 text holds, each once: Chinese ones of the basic plane,
// then of the next.
QStringList foreignCharacterList(int Count)
{
    QStringList characters;
    for (char32_t c = 0x4E00, n = 0; n < char32_t(Count); ++n, c = c == 0x9FFF ? 0x20000 : c + 1)
        characters << QString::fromUcs4(&c, 1);
    return characters;
}

QString foreignCharacters(int Count) { return foreignCharacterList(Count).join(QString()); }

// The encoding decision and the "?" notes of a batch run and a save: the characters a text lacks.
void BM_UnencodableCharacters(benchmark::State& state)
{
    const QString text = u"Uwaga: "_s + foreignCharacters(int(state.range(0)));
    for (auto _ : state) {
        const Codec1250::Unencodable lost = Codec1250::unencodable(text);
        benchmark::DoNotOptimize(lost.count);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnencodableCharacters)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A transfer text read by the batch: valid UTF-8 whose characters Windows-1250 lacks, in a note.
void BM_DecideEncoding(benchmark::State& state)
{
    const QByteArray bytes = "[BEGINDATA]\r\n[PARAM]\r\nNOTE=" + foreignCharacters(int(state.range(0))).toUtf8() + "\r\n[ENDDATA]\r\n";
    for (auto _ : state) {
        QString doubt;
        benchmark::DoNotOptimize(Codec1250::decodeText(bytes, doubt));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecideEncoding)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The notes of a save and of a batch's output: one line of a text holding every character,
// then as many lines of one character each.
void BM_UnencodableNotes(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QStringList each = foreignCharacterList(count);
    QStringList lines{u"[BEGINDATA]"_s, u"[PARAM]"_s, u"ID=a"_s, u"NOTE="_s + each.join(QString()), u"[FormulData]"_s};
    for (qsizetype i = 0; i < each.size(); ++i)
        lines << u"%1=%2"_s.arg(i).arg(each[i]);
    lines << u"[ENDDATA]"_s;
    qsizetype notes = 0;
    for (auto _ : state)
        notes = UnencodableCharacterNotes(lines).size();
    state.counters["notes"] = double(notes);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UnencodableNotes)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Pasting such a text into a position of the window: the field editor keeps only what the
// code page holds and says what it replaced.
void BM_PasteIntoPosition(benchmark::State& state)
{
    const QString text = foreignCharacters(int(state.range(0)));
    QMimeData pasted;
    pasted.setText(text);
    for (auto _ : state) {
        state.PauseTiming();
        PasteMemo memo;
        state.ResumeTiming();
        memo.insertFromMimeData(&pasted);
        benchmark::DoNotOptimize(memo.document());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PasteIntoPosition)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Last year's file of the records Record(i) gives for i below Count.
QString writeLastYearsFile(benchmark::State& state, const QTemporaryDir& Dir, int Count,
                           const std::function<QStringList(int)>& Record)
{
    const QString path = Dir.filePath(u"zeszloroczny.ZEFO2006NG"_s);
    TF3IFile file(path, true);
    file.WriteStrings({u"[FileInfo]"_s, u"UseSymbols=PIT37_10,PITO_14"_s}, true, QString(), false);
    for (int i = 0; i < Count; ++i)
        file.WriteStrings(Record(i), true, QString(), false);
    if (!file.SaveToDisk())
        state.SkipWithError("the file was not written");
    return path;
}

QStringList lastYearsRecord(const QString& Symbol, const QString& Alias)
{
    QStringList lines{u"[Files]"_s, u"ProjectSymbol="_s + Symbol, u"DedicationId=ZEFO2006NG_1_1"_s};
    if (!Alias.isEmpty())
        lines << u"[PARAM]"_s << u"alias="_s + Alias;
    return lines << u"[FormulData]"_s;
}

// Last year's file of as many forms the import cannot take, each named once in its notes.
void BM_ImportNotes(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString path =
        writeLastYearsFile(state, dir, count, [](int I) { return lastYearsRecord(u"OBCY_%1"_s.arg(I), QString()); });
    qsizetype shown = 0;
    for (auto _ : state) {
        TForm_Import2006 imp;
        imp.FFileName = path;
        imp.ReadSource();
        shown = imp.NotesShown().size();
    }
    state.counters["notes_shown"] = double(shown);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImportNotes)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Last year's file of one PIT-37 and as many PIT/O: each made anew and tied to the new return.
void BM_ImportAttachmentsOfOneReturn(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString path = writeLastYearsFile(state, dir, count + 1, [](int I) {
        return I == 0 ? lastYearsRecord(u"PIT37_10"_s, u"PIT37_10"_s) : lastYearsRecord(u"PITO_14"_s, u"PITO_Z1"_s);
    });
    for (auto _ : state) {
        TForm_Import2006 imp;
        imp.FFileName = path;
        imp.c_NewFormul->setChecked(true);
        if (!imp.ReadSource() || !imp.FDocs || imp.FDocs->Count() != count + 1
            || imp.FDocs->GetDoc(count)->MainIds != QStringList{imp.FDocs->GetDoc(0)->Id})
            state.SkipWithError("the attachments were not made under their return");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImportAttachmentsOfOneReturn)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ctrl+S of a PIT-37 whose note holds as many characters Windows-1250 lacks, all distinct, in
// the window: the set saved and what the file could not hold said, in a message of a bounded
// size (counted in characters and lines).
void BM_CtrlSOfANoteOutsideTheCodePage(benchmark::State& state)
{
    benchwindow::Window w;
    if (!w.Doc) {
        state.SkipWithError("the window did not open");
        return;
    }
    const QString file = w.Root.filePath(u"uwaga.ZEFO2007NG"_s);
    w.Frame().Controller().SetDataFileName(file);
    w.Doc->SetNote(foreignCharacters(int(state.range(0))));
    QString said;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        const size_t asked = w.Answers->asked().size();
        w.Doc->SetNote(w.Doc->Note() + u' ');
        state.ResumeTiming();
        QTest::keyClick(w.Form, Qt::Key_S, Qt::ControlModifier);
        state.PauseTiming();
        if (!QFile::exists(file) || w.Answers->asked().size() == asked) {
            state.SkipWithError("the set was not saved, or nothing was said");
            return;
        }
        said = w.Answers->asked().back().question.text;
        state.ResumeTiming();
    }
    state.counters["message_chars"] = double(said.size());
    state.counters["message_lines"] = double(said.count(u'\n') + 1);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CtrlSOfANoteOutsideTheCodePage)->Arg(1000)->Arg(61'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore::setRootFolder(dir.filePath(QStringLiteral("reg")));
    // The paste's message is answered at once.
    Questions::ScopedAnswerer answers(std::make_shared<Questions::ScriptedAnswerer>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
