// Whole PIT-36 sets through the built program with no display, against results
// worked out by hand.
#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

TEST(Pit36CalcBatch, HandWorkedSets)
{
    for (const QString& set : {u"pit36_calc_mandate_rental"_s, u"pit36_calc_business"_s, u"pit36_calc_joint_loss"_s,
                               u"pit36_calc_40pct"_s, u"pit36_calc_pito_child"_s})
        expectComputedAsByHand(set);
    expectComputedAsByHandNaming(u"pit36_calc_foreign_credit"_s,
                                 {u"W poz. 167a (867) dokumentu PIT36_12 (blok 3, ID wrona) wartość \"-20000.00\""_s,
                                  u"W poz. 14 dokumentu PITZG_2 (blok 5, ID kania_zg1) wartość \"-500.00\""_s});
}

// Adam Wrona's loss abroad, typed with a minus, is refused; the tax he paid there then stands
// against no income abroad, which the return names as well. Nothing else in the set is named.
TEST(Pit36CalcBatch, ARefusedLossAbroadLeavesTheTaxPaidThereWithoutIncome)
{
    const TRun run = runProgram(QStringLiteral(ZEFO_FIXTURES "/batch/pit36_calc_foreign_credit.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(u"W poz. 167a (867) dokumentu PIT36_12 (blok 3, ID wrona): "
                                    u"W poz.167a nie wpisano kwoty dochodu uzyskanego za granicą."_s))
        << run.errors.toStdString();
    EXPECT_EQ(run.errors.count(u"UWAGA !:"_s), 3) << run.errors.toStdString();
}

// A business loss at home netted with a business abroad: the credit for the tax paid
// there stops at the tax, alone and for a couple together.
TEST(Pit36CalcBatch, ForeignCreditNeverExceedsTheTax)
{
    expectComputedAsByHand(u"pit36_calc_foreign_loss"_s);
}

}   // namespace
