// The batch run judges a return as the window does before printing it, and what it
// writes reads back as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "BatchRun.h"
#include "platform/Codec1250.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

QStringList textLines(const QByteArray& Bytes)
{
    return Codec1250::toUnicode(Bytes).remove(u'\r').split(u'\n');
}

// The block of the fixture whose ID is Id, its lines starting with a key of Set
// given that value instead (Set's lines with no such key added, a key with nothing
// after "=" left out).
QStringList blockWith(const QString& Fixture, const QString& Id, const QStringList& Set)
{
    const QStringList all = readLines(QStringLiteral(ZEFO_FIXTURES "/") + Fixture);
    const qsizetype at = all.indexOf(u"ID="_s + Id);
    EXPECT_GE(at, 0) << qPrintable(Id);
    qsizetype begin = at, end = at;
    while (begin > 0 && all[begin] != u"[BEGINDATA]"_s)
        --begin;
    while (end < all.size() && all[end] != u"[ENDDATA]"_s)
        ++end;
    QStringList block = all.mid(begin, end - begin);
    for (const QString& line : Set) {
        const QString key = line.left(line.indexOf(u'=') + 1);
        block.removeIf([&](const QString& l) { return l.startsWith(key); });
        if (line != key)
            block << line;
    }
    return block << u"[ENDDATA]"_s;
}

QString written(const QTemporaryDir& Dir, const QString& Name, const QStringList& Lines)
{
    QFile f(Dir.filePath(Name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Codec1250::fromUnicode(Lines.join(u"\r\n"_s) + u"\r\n"_s));
    return f.fileName();
}

// Each return the window would mark wrong before printing ends the run with status 1,
// named by its block, its ID and the position; the set is written all the same. Each
// return as the fixture has it, filled in whole and right, gives status 0 and silence.
TEST(BatchCheck, ReturnsMarkedWrongBeforePrintingFailTheRun)
{
    const struct {
        QString fixture, id;
        QStringList set;
        QString named;
    } cases[] = {
        {u"pit37/batch_returns.txt"_s, u"kowalski"_s, {u"5=2008"_s},
         u"W poz. 101 dokumentu PIT37_12 (blok 1, ID kowalski): Pusta lub niewłaściwa skala podatkowa!"_s},
        {u"pit37/batch_returns.txt"_s, u"kowalski"_s, {u"5=2006"_s},
         u"W poz. 5 dokumentu PIT37_12 (blok 1, ID kowalski): W poz.5 wpisano nieprawiłowy rok."_s},
        {u"batch/pit36_calc_40pct.txt"_s, u"dab"_s, {u"5=2008"_s},
         u"W poz. 165 dokumentu PIT36_12 (blok 1, ID dab): Pusta lub niewłaściwa skala podatkowa!"_s},
        {u"batch/pit38_sets.txt"_s, u"zysk"_s, {u"30="_s},
         u"W poz. 30 dokumentu PIT38_4 (blok 1, ID zysk): Nie podano stawki podatku w poz.30."_s},
        {u"pit37/batch_returns.txt"_s, u"kowalski"_s, {u"1=1234563219"_s},
         u"W poz. 1 dokumentu PIT37_12 (blok 1, ID kowalski): Numer NIP w poz.1 jest nieprawidłowy."_s},
        {u"pit37/batch_returns.txt"_s, u"kowalski"_s, {u"12=44051401358"_s},
         u"W poz. 12 dokumentu PIT37_12 (blok 1, ID kowalski): Numer PESEL podatnika w poz.12 jest nieprawidłowy."_s},
        {u"batch/pit38_sets.txt"_s, u"zysk"_s, {u"28=900000.00"_s},
         u"W poz. 28 dokumentu PIT38_4 (blok 1, ID zysk): Kwota straty z lat ubiegłych z poz.28 przekracza dochód z poz.26."_s},
        {u"batch/pit36l_sets.txt"_s,
         u"nowak"_s,
         {u"323=100000.00"_s, u"424=40000.00"_s, u"233=900000.00"_s, u"133=\"DZIAŁALNOŚĆ GOSPODARCZA 2005\""_s},
         u"W poz. 33a (233) dokumentu PIT36L_4 (blok 1, ID nowak): W poz.33a należy zmniejszyć odliczaną kwotę straty "
         u"z lat ubiegłych (pozarol. dział. gosp.) do wysokości dochodu z pozarolniczej działalności gospodarczej, "
         u"czyli do kwoty 60 000,00 zł."_s},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.set.join(u' ')));
        const TRun right = runProgram(written(dir, u"right.txt"_s, blockWith(c.fixture, c.id, {})));
        EXPECT_EQ(right.exitCode, 0);
        // Nothing of the program's own; Qt may note the test machine's missing runtime folder.
        QStringList said = right.errors.split(u'\n', Qt::SkipEmptyParts);
        said.removeIf([](const QString& l) { return l.startsWith(u"QStandardPaths:"_s); });
        EXPECT_EQ(said, QStringList());
        const TRun wrong = runProgram(written(dir, u"wrong.txt"_s, blockWith(c.fixture, c.id, c.set)));
        EXPECT_EQ(wrong.exitCode, 1);
        EXPECT_TRUE(wrong.errors.contains(c.named)) << wrong.errors.toStdString();
        EXPECT_TRUE(transferValues(textLines(wrong.output)).contains(c.id));
    }
}

// A position is named as the form prints it and by the key the input gave it.
TEST(BatchCheck, APositionIsNamedByItsNumberAndItsKey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TRun run = runProgram(
        written(dir, u"in.txt"_s, blockWith(u"pit37/batch_returns.txt"_s, u"kowalski"_s, {u"299=-7175.81"_s})));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(u"W poz. 89a (299) dokumentu PIT37_12 (blok 1, ID kowalski)"_s))
        << run.errors.toStdString();
}

// A value the program could not read is refused on every later reading of what it
// wrote, never taken for another value.
TEST(BatchCheck, AValueNotReadStaysNotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QString fixture, id, key, given, kind;
    } cases[] = {
        {u"batch/pit37_pitd.txt"_s, u"nowak_2k"_s, u"29"_s, u"2005"_s, u"data"_s},
        {u"pit37/batch_returns.txt"_s, u"kowalski"_s, u"35"_s, u"52340.0"_s, u"liczba"_s},
    };
    for (const auto& c : cases) {
        QStringList input = blockWith(c.fixture, c.id, {c.key + u'=' + c.given});
        QString in = written(dir, u"in.txt"_s, input);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            const TRun run = runProgram(in);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.errors.contains(u" wartość \""_s + c.given + u"\" nie została odczytana jako "_s + c.kind))
                << run.errors.toStdString();
            in = written(dir, u"round.txt"_s, textLines(run.output));
        }
    }
}

// What the program wrote, read back and written again, is the same text.
TEST(BatchCheck, TheOutputReadBackIsWrittenTheSame)
{
    QStringList fixtures = QDir(QStringLiteral(ZEFO_FIXTURES "/batch")).entryList({u"*.txt"_s}, QDir::Files);
    fixtures.removeIf([](const QString& f) { return f.contains(u"expected"_s); });
    fixtures.removeIf([](const QString& f) { return f == u"batch_1.txt"_s || f == u"in.txt"_s; });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& fixture : fixtures) {
        SCOPED_TRACE(qPrintable(fixture));
        const TRun first = runProgram(QStringLiteral(ZEFO_FIXTURES "/batch/") + fixture);
        ASSERT_FALSE(first.output.isEmpty());
        const QString again = dir.filePath(u"again.txt"_s);
        QFile f(again);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(first.output);
        f.close();
        EXPECT_EQ(runProgram(again).output, first.output);
    }
}

// A value typed below zero over a computed position is named once, with what was typed,
// however the line gives it: beside the computed value, as the value itself, or as a
// value unlike both; the computed value counts and is written. Each line of the run that
// names the position is counted: a second message on the same fault (its difference from
// the computed value) or none at all fails alike.
TEST(BatchCheck, AMinusTypedOverAComputedPositionIsNamedOnce)
{
    const struct {
        QString fixture, id, line, position, typed;
    } cases[] = {
        {u"pit37/batch_returns.txt"_s, u"kowalski"_s, u"37=51038.00,f=-500"_s, u"37"_s, u"-500"_s},
        {u"pit37/batch_returns.txt"_s, u"kowalski"_s, u"37=-500.00,f=-500"_s, u"37"_s, u"-500"_s},
        {u"pit37/batch_returns.txt"_s, u"kowalski"_s, u"37=500.00,\"f=-500,00\""_s, u"37"_s, u"-500,00"_s},
        {u"pit37/batch_returns.txt"_s, u"kowalski"_s, u"114=161.00,f=-161"_s, u"114"_s, u"-161"_s},
        {u"pit37/batch_returns.txt"_s, u"kowalski"_s, u"89=7175.81,f=100-7175.81"_s, u"89"_s, u"100-7175.81"_s},
        {u"batch/pit38_sets.txt"_s, u"zysk"_s, u"26=20000.00,f=-20000"_s, u"26"_s, u"-20000"_s},
        {u"batch/pit38_sets.txt"_s, u"zysk"_s, u"31=-3800.00,f=-3800"_s, u"31"_s, u"-3800"_s},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.line));
        const TRun run = runProgram(written(dir, u"in.txt"_s, blockWith(c.fixture, c.id, {c.line})));
        EXPECT_EQ(run.exitCode, 1);
        const QRegularExpression position(u"\\b[Pp]oz\\. "_s + c.position + u"\\b"_s);
        QStringList named = run.errors.split(u'\n', Qt::SkipEmptyParts);
        named.removeIf([&](const QString& l) { return !position.match(l).hasMatch(); });
        ASSERT_EQ(named.size(), 1) << run.errors.toStdString();
        EXPECT_TRUE(named[0].contains(u"wartość \""_s + c.typed + u"\" pominięto w obliczeniach"_s)) << named[0].toStdString();
    }
}

// A computed count given otherwise than computed is named as a computed amount is: three
// PIT/O declared in 116 of a return with one is written back as 1, and the run says so.
TEST(BatchCheck, AComputedCountGivenOtherwiseIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList lines = readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pit37_pito_joint.txt"));
    lines.removeIf([](const QString& l) { return l.startsWith(u"116="_s); });
    lines.insert(lines.indexOf(u"[FormulData]"_s) + 1, u"116=3"_s);
    const TRun run = runProgram(written(dir, u"in.txt"_s, lines));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(u"jest obliczana: podano 3, a obliczono i zapisano 1."_s))
        << run.errors.toStdString();
    EXPECT_EQ(transferValues(textLines(run.output))[u"kowalscy"_s].value(u"116"_s), u"1"_s);
}

}   // namespace
