#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "BatchRun.h"
#include "platform/Codec1250.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// The first return of the fixture with the line of Key written as Line (empty: left out).
QString kowalskiWith(const QString& Dir, const QString& Key, const QString& Line)
{
    QStringList lines = readLines(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_returns.txt"));
    lines = lines.mid(0, lines.indexOf(u"[ENDDATA]"_s) + 1);
    const qsizetype at = lines.indexOf(QRegularExpression(Key + u"=.*"_s));
    EXPECT_GE(at, 0) << qPrintable(Key);
    if (at < 0)
        return QString();
    if (Line.isEmpty())
        lines.removeAt(at);
    else
        lines[at] = Line;
    QFile f(Dir + u"/in.txt"_s);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Codec1250::fromUnicode(lines.join(u"\r\n"_s) + u"\r\n"_s));
    return f.fileName();
}

// The health contribution given as -3 500,33 is named with a failure status, kept as given,
// and the return is written computed as with it empty. By hand (the fixture's figures
// without 104): 108 = 7 811,51, 112 = 7 812, 114 = 7 812 - 4 150 = 3 662,
// 126 = 1% of 7 812 = 78,12 cut to 78,10.
TEST(NegativeAmountsBatch, ANegativeAmountIsNamedAndComputedAsEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TRun run = runProgram(kowalskiWith(dir.path(), u"314"_s, u"314=-3500.33"_s));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(u"W poz. 104a (314) dokumentu PIT37_12 (blok 1, ID kowalski) wartość \"-3500.33\" "
                                    u"pominięto w obliczeniach: Kwota nie może być ujemna."_s))
        << run.errors.toStdString();
    const QStringList lines = QString::fromLatin1(run.output).remove(u'\r').split(u'\n');
    const QHash<QString, QString> written = transferValues(lines)[u"kowalski"_s];
    EXPECT_EQ(amountOf(written.value(u"314"_s)), amountOf(u"-3500.33"_s));
    const struct {
        const char* field;
        const char* amount;
    } expected[] = {{"104", "0"}, {"108", "7811.51"}, {"112", "7812"}, {"114", "3662"}, {"126", "78.10"}};
    for (const auto& e : expected)
        EXPECT_EQ(amountOf(written.value(QString::fromLatin1(e.field))), amountOf(QString::fromLatin1(e.amount)))
            << e.field;

    const TRun empty = runProgram(kowalskiWith(dir.path(), u"314"_s, QString()));
    EXPECT_EQ(empty.exitCode, 0) << empty.errors.toStdString();
    const QHash<QString, QString> computed =
        transferValues(QString::fromLatin1(empty.output).remove(u'\r').split(u'\n'))[u"kowalski"_s];
    for (auto f = computed.cbegin(); f != computed.cend(); ++f)
        if (f.key() != u"314"_s && f.key() != u"104"_s) {
            EXPECT_EQ(amountOf(written.value(f.key())), amountOf(f.value())) << qPrintable(f.key());
        }
}

// The social contributions typed over as -4 113,00 (the output's own way of keeping what was
// typed over a computed position) are not taken: the return is written as computed from
// their rows, 89 keeps what was typed, and the run names it.
TEST(NegativeAmountsBatch, AMinusTypedOverAComputedAmountIsNamedAndNotTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TRun run = runProgram(kowalskiWith(dir.path(), u"299"_s, u"299=7175.81\r\n89=-4113.00,\"f=-4113,00\""_s));
    EXPECT_TRUE(run.errors.contains(u"Kwota nie może być ujemna."_s)) << run.errors.toStdString();
    const QHash<QString, QString> written =
        transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n'))[u"kowalski"_s];
    EXPECT_EQ(amountOf(written.value(u"89"_s)), amountOf(u"-4113.00"_s));
    const QHash<QString, QString> expected =
        expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_expected.txt")))[u"kowalski"_s];
    for (auto e = expected.cbegin(); e != expected.cend(); ++e)
        if (e.key() != u"89"_s) {
            EXPECT_EQ(amountOf(written.value(e.key())), amountOf(e.value())) << qPrintable(e.key());
        }
}

}   // namespace
