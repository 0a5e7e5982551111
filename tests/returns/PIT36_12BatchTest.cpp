#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// A PIT-36 with two PIT/B of the taxpayer (two activities and two partnership
// shares on the first) through the built program with no display.
TEST(Pit36Batch, TwoPitBWithActivitiesAndShares)
{
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/pit36_pitb.txt"));
    expectWritten(written, expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pit36_pitb_expected.txt"))));
}

// A joint PIT-36 with a PIT/M of each parent: the return keeps its joint square.
TEST(Pit36Batch, JointReturnWithAPitMOfEachParent)
{
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/pit36_pitm.txt"));
    expectWritten(written, expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pit36_pitm_expected.txt"))));
    EXPECT_EQ(written[u"lis"_s].value(u"6"_s), u"001"_s) << "box 2, jointly";
}

}   // namespace
