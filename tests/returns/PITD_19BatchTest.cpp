#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// A PIT-37 with its PIT/D and PIT-2K through the built program with no display: the loan
// interest and the savings-bank deduction worked out in the attachment and carried
// into the return, as worked out by hand beside the fixture.
TEST(PitDBatch, ReturnItsPitDAndPit2KComputedByTheProgram)
{
    const TValues expected = expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pit37_pitd_expected.txt")));
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/pit37_pitd.txt"));
    ASSERT_EQ(written.size(), expected.size());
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
