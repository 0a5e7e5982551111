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
    expectAsWorked(written, expected);
}

// The tax paid abroad against a domestic loss from shares: the credit stops at the tax and
// nothing is refunded; below that limit, and where the share of the tax limits, as before.
TEST(Pit38Batch, ForeignCreditNeverExceedsTheTax)
{
    expectComputedAsByHandNaming(u"pit38_foreign_credit"_s,
                                 {u"W poz. 33 dokumentu PITZG_2 (blok 10, ID sikora_zg1) wartość \"-500.00\""_s});
}

}   // namespace
