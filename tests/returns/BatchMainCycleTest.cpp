// Returns that name each other round as their main return: the run says so, naming the
// blocks, and computes each of them as the same return standing alone.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "BatchRun.h"
#include "platform/Codec1250.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// A PIT-37 of wages only, attached to the returns Mains.
QStringList pit37(const QString& Id, const QStringList& Mains)
{
    QStringList block{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s, u"ProjectFileName=PIT37_12.AFDef"_s,
                      u"[PARAM]"_s, u"ID="_s + Id};
    for (qsizetype i = 0; i < Mains.size(); ++i)
        block << u"MDID%1=%2"_s.arg(i + 1).arg(Mains[i]);
    return block << u"[FormulData]"_s << u"5=2007"_s << u"6=01"_s << u"35=52340.00"_s << u"[ENDDATA]"_s;
}

TRun run(const QTemporaryDir& Dir, const QList<QStringList>& Blocks)
{
    QStringList lines;
    for (const QStringList& block : Blocks)
        lines << block;
    QFile f(Dir.filePath(u"in.txt"_s));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Codec1250::fromUnicode(lines.join(u"\r\n"_s) + u"\r\n"_s));
    f.close();
    return runProgram(f.fileName());
}

QStringList lines(const TRun& Run)
{
    return Codec1250::toUnicode(Run.output).remove(u'\r').split(u'\n');
}

// The program's own lines of a run's error output.
QStringList said(const TRun& Run)
{
    QStringList lines = Run.errors.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& l) { return l.startsWith(u"QStandardPaths:"_s); });
    for (QString& line : lines)
        if (line.startsWith(u"UWAGA !: "_s))
            line.remove(0, 9);
    return lines;
}

QString circle(const QStringList& Steps)
{
    return u"Dokumenty główne (MDID) zataczają koło: dokument główny "_s + Steps.join(u", "_s)
        + u". Każdy z tych dokumentów obliczono osobno, bez tych powiązań."_s;
}

QString step(int Block, const QString& Id, int MainBlock, const QString& MainId)
{
    return u"dokumentu PIT37_12 (blok %1, ID %2) to PIT37_12 (blok %3, ID %4)"_s.arg(Block).arg(Id).arg(MainBlock).arg(
        MainId);
}

// Circles of two, of one (a return naming itself) and of three beside a return standing
// alone: status 1, one message a circle naming its blocks in the order the links go,
// and every return computed and checked as it is alone (37, 60, 101 and its messages).
TEST(BatchMainCycle, IsToldAndEachReturnIsComputedAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TRun alone = run(dir, {pit37(u"x"_s, {})});
    EXPECT_EQ(alone.exitCode, 1);
    const QStringList aloneSaid = said(alone);
    EXPECT_EQ(aloneSaid.size(), 14) << alone.errors.toStdString();
    const QHash<QString, QString> computed = transferValues(lines(alone))[u"x"_s];
    for (const QString& field : {u"37"_s, u"60"_s, u"101"_s})
        EXPECT_FALSE(computed.value(field).isEmpty()) << qPrintable(field);

    const struct {
        QList<QStringList> blocks;
        QStringList ids;
        QStringList told;
    } cases[] = {
        {{pit37(u"a"_s, {u"b"_s}), pit37(u"b"_s, {u"a"_s})},
         {u"a"_s, u"b"_s},
         {circle({step(1, u"a"_s, 2, u"b"_s), step(2, u"b"_s, 1, u"a"_s)})}},
        {{pit37(u"a"_s, {u"a"_s})}, {u"a"_s}, {circle({step(1, u"a"_s, 1, u"a"_s)})}},
        {{pit37(u"c"_s, {u"a"_s}), pit37(u"x"_s, {}), pit37(u"a"_s, {u"b"_s}), pit37(u"b"_s, {u"c"_s})},
         {u"a"_s, u"b"_s, u"c"_s, u"x"_s},
         {circle({step(3, u"a"_s, 4, u"b"_s), step(4, u"b"_s, 1, u"c"_s), step(1, u"c"_s, 3, u"a"_s)})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.ids.join(u' ')));
        const TRun got = run(dir, c.blocks);
        EXPECT_EQ(got.exitCode, 1);
        QStringList rest = said(got);
        for (const QString& told : c.told)
            EXPECT_EQ(rest.removeAll(told), 1) << got.errors.toStdString();
        // What remains is each return's own messages, as it gives them alone.
        EXPECT_EQ(rest.size(), aloneSaid.size() * c.ids.size()) << got.errors.toStdString();
        const TValues values = transferValues(lines(got));
        for (const QString& id : c.ids)
            for (const QString& field : {u"37"_s, u"60"_s, u"101"_s})
                EXPECT_EQ(values[id].value(field), computed.value(field)) << qPrintable(id) << " " << qPrintable(field);
    }
}

// Many pairs in one file: each pair is told once and every return is computed.
TEST(BatchMainCycle, EveryPairOfAManyIsTold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int pairs = 200;
    QList<QStringList> blocks;
    for (int i = 0; i < pairs; ++i) {
        blocks << pit37(u"a%1"_s.arg(i), {u"b%1"_s.arg(i)});
        blocks << pit37(u"b%1"_s.arg(i), {u"a%1"_s.arg(i)});
    }
    const TRun got = run(dir, blocks);
    EXPECT_EQ(got.exitCode, 1);
    const QStringList told = said(got);
    for (int i = 0; i < pairs; i += 37)
        EXPECT_EQ(told.count(circle({step(2 * i + 1, u"a%1"_s.arg(i), 2 * i + 2, u"b%1"_s.arg(i)),
                                      step(2 * i + 2, u"b%1"_s.arg(i), 2 * i + 1, u"a%1"_s.arg(i))})),
                  1)
            << i;
    const TValues values = transferValues(lines(got));
    EXPECT_EQ(values.size(), 2 * pairs);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_FALSE(it->value(u"101"_s).isEmpty()) << qPrintable(it.key());
}

}   // namespace
