#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// A husband's and a wife's PIT-36L in one set through the built program with no display,
// each with a PIT/B of its own: his business income with social and health contributions
// and a balance to pay, her loss with the contributions cut to nothing and an overpayment.
TEST(Pit36LBatch, HusbandsIncomeAndWifesLossComputedAsByHand)
{
    const TValues expected = expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pit36l_expected.txt")));
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/pit36l_sets.txt"));
    ASSERT_EQ(written.size(), 4);
    expectAsWorked(written, expected);
}

// The tax paid abroad against a business loss at home: the credit stops at the tax; where
// the share of the tax limits, as before. A tax paid abroad given below zero is named, with
// a failure status, and counts as none.
TEST(Pit36LBatch, ForeignCreditNeverExceedsTheTax)
{
    expectComputedAsByHandNaming(u"pit36l_foreign_credit"_s,
                                 {u"W poz. 31 dokumentu PITZG_2 (blok 8, ID czajka_zg1) wartość \"-500.00\""_s});
}

}   // namespace
