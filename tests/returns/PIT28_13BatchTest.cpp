#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// Five PIT-28 returns with their PIT-28/A and PIT-28/B through the built program with
// no display, against the figures worked out by hand beside the fixture: a trader at
// 3%, services at 8,5%, rental above the 2007 limit, revenue determined by the tax
// authority, and a share in a partnership.
TEST(Pit28Batch, LumpSumReturnsComputedByTheProgramAsByHand)
{
    const TValues expected = expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pit28_expected.txt")));
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/pit28_sets.txt"));
    ASSERT_EQ(written.size(), 11);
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
