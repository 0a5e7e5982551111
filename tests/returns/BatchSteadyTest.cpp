// The batch run writes the same bytes every time: however the sets of a file follow each
// other, with -CALC= or without, in one process or in separate runs, and each set as it
// comes out when it stands alone in its file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include "BatchInProcess.h"
#include "BatchRun.h"
#include "docwindow/UMainFormFormul.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray fixture(const QString& Name, int From = 0, int To = -1)
{
    QByteArray bytes = readAll(QStringLiteral(ZEFO_FIXTURES "/batch/") + Name);
    if (To < 0)
        return bytes;
    QList<QByteArray> lines = bytes.split('\n');
    QByteArray part;
    for (int i = From; i <= To && i < lines.size(); ++i)
        part += lines[i] + '\n';
    return part;
}

// The file-wide list of the forms used, which the first block carries for the whole file.
QByteArray withoutFileInfo(const QByteArray& Output)
{
    QByteArray out;
    const QList<QByteArray> lines = Output.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("[FileInfo]") && i + 1 < lines.size() && lines[i + 1].startsWith("UseSymbols=")) {
            ++i;
            continue;
        }
        out += lines[i];
        if (i + 1 < lines.size())
            out += '\n';
    }
    return out;
}

struct BatchSteady : BatchInProcess {
    QString save(const QString& Name, const QByteArray& Bytes)
    {
        const QString file = dir.filePath(Name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return file;
    }
    // One batch run of In inside this process, as the command line starts it.
    QByteArray runHere(const QString& In, bool Calc)
    {
        const QString out = dir.filePath(u"out.txt"_s);
        SetBatchParams(In, out, Calc);
        TForm_MainFormFormul run(CreateControllerWindow, dir.path());
        run.ProcessCommandLine();
        EXPECT_TRUE(run.Terminated());
        return readAll(out);
    }
};

// Returns with attachments of other forms one after another. The spouse's copies of a
// joint PIT/O (2, 9-12) and every other value of a set come out as when the set stands
// alone, in every order of the sets and in every run.
TEST_F(BatchSteady, SetsInEveryOrderGiveTheBytesEachGivesAlone)
{
    const QList<QByteArray> sets{
        fixture(u"pit36_calc_pito_child.txt"_s),   // PIT-36 + PIT/O
        fixture(u"pit37_pito_joint.txt"_s),        // joint PIT-37 + PIT/O
        fixture(u"pit38_sets.txt"_s, 79, 121),     // PIT-38 + PIT/ZG
        fixture(u"pit37_pitd.txt"_s),              // joint PIT-37 + PIT/D
    };
    for (const QByteArray& set : sets)
        ASSERT_TRUE(set.contains("[ENDDATA]"));
    for (const bool calc : {false, true}) {
        QList<QByteArray> alone;
        for (int i = 0; i < sets.size(); ++i) {
            alone << withoutFileInfo(runHere(save(u"alone%1.txt"_s.arg(i), sets[i]), calc));
            ASSERT_FALSE(alone.last().isEmpty()) << i;
        }
        std::vector<int> order(std::size_t(sets.size()));
        for (int i = 0; i < sets.size(); ++i)
            order[std::size_t(i)] = i;
        do {
            QByteArray input, expected;
            QString name;
            for (int i : order) {
                input += sets[i];
                expected += alone[i];
                name += QString::number(i);
            }
            const QString in = save(u"in"_s + name + u".txt"_s, input);
            const QByteArray first = runHere(in, calc);
            EXPECT_EQ(withoutFileInfo(first), expected) << qPrintable(name) << " calc " << calc;
            EXPECT_EQ(runHere(in, calc), first) << qPrintable(name) << " calc " << calc << ", run again";
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// The same as programs of their own: the sets that crashed a run without -CALC= and the
// ones whose spouse's copies came out empty in some runs.
TEST_F(BatchSteady, SeparateRunsWriteTheSameBytes)
{
    const QByteArray crashed = fixture(u"pit36_calc_pito_child.txt"_s) + fixture(u"pit37_pito_joint.txt"_s);
    const QByteArray copies = fixture(u"pit38_sets.txt"_s, 79, 121) + fixture(u"pit37_pito_joint.txt"_s);
    for (const auto& [name, bytes] : {std::pair(u"crashed.txt"_s, crashed), std::pair(u"copies.txt"_s, copies)}) {
        const QString in = save(name, bytes);
        for (const bool calc : {false, true}) {
            const batchrun::TRun first = batchrun::runProgram(in, calc);
            ASSERT_EQ(first.exitCode, 0) << qPrintable(name) << calc << first.errors.toStdString();
            for (int run = 0; run < 3; ++run) {
                const batchrun::TRun again = batchrun::runProgram(in, calc);
                EXPECT_EQ(again.exitCode, 0) << qPrintable(name) << calc;
                EXPECT_EQ(again.output, first.output) << qPrintable(name) << calc;
            }
            if (bytes == copies) {
                // The joint PIT/O takes the spouse from its return, whatever came before.
                const QString out = QString::fromLatin1(first.output);
                const qsizetype pito = out.lastIndexOf(u"ID=kowalscy_o"_s);
                ASSERT_GE(pito, 0);
                for (const QString& line : {u"\n2=2234567412\r"_s, u"\n9=KOWALSKA\r"_s, u"\n10=EWA\r"_s})
                    EXPECT_TRUE(out.indexOf(line, pito) > 0) << qPrintable(line) << " calc " << calc;
            }
        }
    }
}

}   // namespace
