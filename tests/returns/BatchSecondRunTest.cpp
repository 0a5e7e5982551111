// One run gives the finished set: the program's output, run again, gives every value the same.
#include <gtest/gtest.h>

#include <QDir>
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

TEST(BatchSecondRun, EachFixtureIsFinishedInOneRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir batch(QStringLiteral(ZEFO_FIXTURES "/batch"));
    QStringList inputs{QStringLiteral(ZEFO_FIXTURES "/pit37/batch_returns.txt")};
    for (const QString& name : batch.entryList({u"*.txt"_s}, QDir::Files, QDir::Name))
        if (!name.endsWith(u"expected.txt"_s) && name != u"batch_1.txt"_s && name != u"in.txt"_s)
            inputs << batch.filePath(name);
    for (const QString& input : inputs) {
        const auto [once, twice] = runTwice(input, dir.path());
        EXPECT_FALSE(once.isEmpty()) << qPrintable(input);
        EXPECT_EQ(once, twice) << qPrintable(input);
    }
}

}   // namespace
