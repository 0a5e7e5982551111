#pragma once
// A whole set run through the built program with no display (-DTX= -CALC=
// -DTXOUT= -HIDE=) and the values it wrote.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <span>

#include "../BatchEnvironment.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "platform/Codec1250.h"
#include "platform/Currency.h"

namespace batchrun {

using namespace Qt::StringLiterals;

using TValues = QHash<QString, QHash<QString, QString>>;   // document ID -> field -> value

inline QStringList readLines(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).remove(u'\r').split(u'\n');
}

// The field values of every document of a transfer text, by its ID.
inline TValues transferValues(const QStringList& Lines)
{
    TValues values;
    QString id, section;
    for (const QString& line : Lines) {
        if (line.startsWith(u'[')) {
            section = line;
            if (line == u"[BEGINDATA]"_s)
                id.clear();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        QString value = line.mid(eq + 1);
        if (section == u"[PARAM]"_s && key == u"ID"_s) {
            id = value;
        } else if (section == u"[FormulData]"_s) {
            if (value.startsWith(u'"'))
                value = value.mid(1, value.indexOf(u'"', 1) - 1);
            else if (const qsizetype comma = value.indexOf(u','); comma >= 0)
                value = value.left(comma);
            values[id][key] = value;
        }
    }
    return values;
}

// What a run of the program on an input gave: its status, its error output and the
// bytes it wrote out (empty when it wrote nothing).
struct TRun {
    int exitCode = -1;
    QString errors;
    QByteArray output;
};

// Calc false leaves -CALC= out: the set is read and written without being computed.
inline TRun runProgram(const QString& Input, bool Calc = true)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QProcessEnvironment env = BatchEnvironment(dir.path());
    const QString out = dir.filePath(u"out.txt"_s);
    QProcess app;
    app.setProcessEnvironment(env);
    QStringList args{u"-DTX="_s + Input, u"-DTXOUT="_s + out, u"-HIDE="_s};
    if (Calc)
        args.insert(1, u"-CALC="_s);
    app.start(QStringLiteral(ZEFO_APP_BINARY), args);
    EXPECT_TRUE(app.waitForFinished(120000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    TRun run{app.exitCode(), QString::fromLocal8Bit(app.readAllStandardError()), {}};
    QFile f(out);
    if (f.open(QIODevice::ReadOnly))
        run.output = f.readAll();
    return run;
}

// Runs the program on Input; the bytes it wrote out, empty when it failed.
inline QByteArray runBatchOutput(const QString& Input)
{
    const TRun run = runProgram(Input);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return run.output;
}

// Runs the program on Input; the values it wrote out, empty when it failed.
// Written, when given, receives the lines of the file the program wrote.
inline TValues runBatch(const QString& Input, QStringList* Written = nullptr)
{
    const TRun run = runProgram(Input);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList lines =
        run.output.isEmpty() ? QStringList() : QString::fromLatin1(run.output).remove(u'\r').split(u'\n');
    if (Written)
        *Written = lines;
    return transferValues(lines);
}

// The hand-worked results: "[ID]" sections of "field=amount" lines, "#" comments.
inline TValues expectedValues(const QStringList& Lines)
{
    TValues values;
    QString id;
    for (const QString& line : Lines) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            id = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        values[id][line.left(eq)] = line.mid(eq + 1);
    }
    return values;
}

// One block of a transfer text: the form, the ID, the lines of "[PARAM]" after the ID, the
// field lines.
inline QStringList dataBlock(const QString& Symbol, const QString& Id, const QStringList& Params,
                             const QStringList& Fields)
{
    return QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Symbol,
                       u"ProjectFileName="_s + Symbol + u".AFDef"_s, u"[PARAM]"_s, u"ID="_s + Id}
           + Params + QStringList{u"[FormulData]"_s} + Fields + QStringList{u"[ENDDATA]"_s};
}

// The lines of a set written as the program's input (Windows-1250) and run, computed or not.
inline TRun runLines(const QStringList& Set, bool Calc)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    QFile in(dir.filePath(u"in.txt"_s));
    EXPECT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(Codec1250::fromUnicode(Set.join(u"\r\n"_s) + u"\r\n"_s));
    in.close();
    return runProgram(in.fileName(), Calc);
}

inline Currency amountOf(const QString& Text)
{
    return Text.isEmpty() ? Currency() : Currency::parse(Text).value_or(Currency::min());
}

// Every field of every document worked out by hand, as the program wrote it.
inline void expectAsWorked(const TValues& Written, const TValues& Expected)
{
    for (auto doc = Expected.cbegin(); doc != Expected.cend(); ++doc) {
        ASSERT_TRUE(Written.contains(doc.key())) << qPrintable(doc.key());
        const QHash<QString, QString>& fields = Written[doc.key()];
        for (auto f = doc->cbegin(); f != doc->cend(); ++f)
            EXPECT_EQ(amountOf(fields.value(f.key())), amountOf(f.value()))
                << qPrintable(doc.key()) << " field " << qPrintable(f.key()) << ": written "
                << qPrintable(fields.value(f.key()));
    }
}

// As expectAsWorked, and the program wrote no document more or less.
inline void expectWritten(const TValues& Written, const TValues& Expected)
{
    ASSERT_EQ(Written.size(), Expected.size());
    expectAsWorked(Written, Expected);
}

// Runs the fixture set Name.txt and compares every document it wrote with the results
// worked out by hand in Name_expected.txt.
inline void expectComputedAsByHand(const QString& Name)
{
    SCOPED_TRACE(qPrintable(Name));
    const QString base = QStringLiteral(ZEFO_FIXTURES "/batch/") + Name;
    const TValues written = runBatch(base + u".txt"_s);
    const TValues expected = expectedValues(readLines(base + u"_expected.txt"_s));
    expectWritten(written, expected);
}

// As expectComputedAsByHand for a set that gives values where the forms take no sign: the run
// names each of Named on its error output, ends with status 1 and still writes the set.
inline void expectComputedAsByHandNaming(const QString& Name, const QStringList& Named)
{
    SCOPED_TRACE(qPrintable(Name));
    const QString base = QStringLiteral(ZEFO_FIXTURES "/batch/") + Name;
    const TRun run = runProgram(base + u".txt"_s);
    EXPECT_EQ(run.exitCode, 1);
    for (const QString& n : Named)
        EXPECT_TRUE(run.errors.contains(n + u" pominięto w obliczeniach: Kwota nie może być ujemna."_s))
            << run.errors.toStdString();
    expectWritten(transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n')),
                  expectedValues(readLines(base + u"_expected.txt"_s)));
}

// A position filled in the document window: as typed there, and as a batch input gives it.
struct TTyped {
    QString Field;
    QString Text;     // as typed
    QString Stored;   // as the batch input gives it
};

// The block Start (of ID "okno") with the values of Typed, through the batch run: each
// position of Computed comes out as Doc, the same return typed in the window, holds it.
inline void expectComputedAsTheWindow(TFormulData* Doc, const QStringList& Start, std::span<const TTyped> Typed,
                                      std::span<const char* const> Computed)
{
    QTemporaryDir dir;
    QStringList input = Start;
    for (const TTyped& t : Typed)
        input += t.Field + u'=' + t.Stored;
    input += u"[ENDDATA]"_s;
    const QString inputFile = dir.filePath(u"in.txt"_s);
    {
        QFile f(inputFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Codec1250::fromUnicode(input.join(u"\r\n"_s) + u"\r\n"_s));
    }
    const TValues written = runBatch(inputFile);
    ASSERT_TRUE(written.contains(u"okno"_s));
    for (const char* n : Computed) {
        const QString number = QString::fromLatin1(n);
        const QString batch = written[u"okno"_s].value(number);
        EXPECT_EQ(Doc->FindField(number)->GetAmount(), amountOf(batch))
            << "position " << n << ": window " << qPrintable(Doc->FindField(number)->GetValueText()) << ", batch "
            << qPrintable(batch);
    }
}

}   // namespace batchrun
