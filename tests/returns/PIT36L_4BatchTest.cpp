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
