#include <gtest/gtest.h>

#include "BatchRun.h"
#include "platform/Currency.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// Three returns through the built program with no display: read, computed, written out.
TEST(Pit37Batch, ThreeReturnsComputedByTheProgram)
{
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_returns.txt"));
    const TValues expected = expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_expected.txt")));
    ASSERT_EQ(expected.size(), 3);
    for (auto doc = expected.cbegin(); doc != expected.cend(); ++doc) {
        ASSERT_TRUE(written.contains(doc.key())) << qPrintable(doc.key());
        const QHash<QString, QString>& fields = written[doc.key()];
        for (auto f = doc->cbegin(); f != doc->cend(); ++f)
            EXPECT_EQ(amountOf(fields.value(f.key())), amountOf(f.value()))
                << qPrintable(doc.key()) << " field " << qPrintable(f.key()) << ": written "
                << qPrintable(fields.value(f.key()));
    }
}

// The file the program writes for the three returns stays as it was, byte for byte.
TEST(Pit37Batch, OutputOfTheThreeReturnsIsUnchanged)
{
    QFile expected(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_output.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(runBatchOutput(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_returns.txt")), expected.readAll());
}

}   // namespace
