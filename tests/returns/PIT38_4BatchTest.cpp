#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// PIT-38 returns through the built program with no display, against the figures worked
// out by hand beside the fixture: a gain, a loss, a loss of earlier years, and a couple
// in one set, each with the tax paid abroad carried from their PIT/ZG (the spouse's
// numbered 1 and 3).
TEST(Pit38Batch, FlatRateReturnsComputedByTheProgramAsByHand)
{
    const TValues expected = expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pit38_expected.txt")));
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/pit38_sets.txt"));
    ASSERT_EQ(written.size(), 8);
    for (auto doc = expected.cbegin(); doc != expected.cend(); ++doc) {
        ASSERT_TRUE(written.contains(doc.key())) << qPrintable(doc.key());
        const QHash<QString, QString>& fields = written[doc.key()];
        for (auto f = doc->cbegin(); f != doc->cend(); ++f)
            EXPECT_EQ(amountOf(fields.value(f.key())), amountOf(f.value()))
                << qPrintable(doc.key()) << " field " << qPrintable(f.key()) << ": written "
                << qPrintable(fields.value(f.key()));
    }
}

}   // namespace
