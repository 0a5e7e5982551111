// One run gives the finished set: the program's output, run again, gives every value the same.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// The values of one run of Input, and of a run of what that run wrote.
std::pair<TValues, TValues> runTwice(const QString& Input, const QString& Dir)
{
    const TRun first = runProgram(Input);
    EXPECT_FALSE(first.output.isEmpty()) << qPrintable(Input) << ": " << first.errors.toStdString();
    QFile own(Dir + u"/own.txt"_s);
    EXPECT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(first.output);
    own.close();
    const TRun again = runProgram(own.fileName());
    const auto values = [](const TRun& Run) {
        return transferValues(QString::fromLatin1(Run.output).remove(u'\r').split(u'\n'));
    };
    return {values(first), values(again)};
}

// A PIT-37 with a PIT/O, a PIT/D and a PIT-2K, each naming the taxpayer: whatever the order of
// the documents, one run leaves the NIP and the surname on every attachment.
TEST(BatchSecondRun, EveryAttachmentKeepsTheTaxpayersNameInAnyOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList lines = readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pit37_pitd_pito_named.txt"));
    QStringList blocks;
    for (const QString& line : lines)
        if (line == u"[BEGINDATA]"_s)
            blocks << line;
        else if (!blocks.isEmpty() && !line.isEmpty())
            blocks.last() += u"\r\n"_s + line;
    ASSERT_EQ(blocks.size(), 4);   // PIT-37, PIT/D, PIT-2K, PIT/O
    // The surname's position on each form.
    const QHash<QString, QString> surname{
        {u"nowak"_s, u"9"_s}, {u"nowak_d"_s, u"4"_s}, {u"nowak_2k"_s, u"3"_s}, {u"nowak_o"_s, u"5"_s}};
    const QList<QList<int>> orders{{0, 1, 2, 3}, {0, 2, 1, 3}, {1, 2, 3, 0}, {3, 2, 0, 1}};
    for (const QList<int>& order : orders) {
        QStringList set;
        for (const int i : order)
            set << blocks[i];
        QFile f(dir.filePath(u"set.txt"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((set.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
        f.close();
        const auto [once, twice] = runTwice(f.fileName(), dir.path());
        const std::string what = QString::number(order[0]).toStdString() + QString::number(order[1]).toStdString()
            + QString::number(order[2]).toStdString() + QString::number(order[3]).toStdString();
        for (auto s = surname.cbegin(); s != surname.cend(); ++s) {
            EXPECT_EQ(once[s.key()].value(u"1"_s), u"1234563218"_s) << what << " " << qPrintable(s.key());
            EXPECT_EQ(once[s.key()].value(s.value()), u"NOWAK"_s) << what << " " << qPrintable(s.key());
        }
        EXPECT_EQ(once, twice) << what;
    }
}

}   // namespace
