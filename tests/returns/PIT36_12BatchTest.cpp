#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// Every hand-worked amount of Expected among what the program wrote.
void expectWritten(const TValues& Written, const TValues& Expected)
{
    ASSERT_EQ(Written.size(), Expected.size());
    for (auto doc = Expected.cbegin(); doc != Expected.cend(); ++doc) {
        ASSERT_TRUE(Written.contains(doc.key())) << qPrintable(doc.key());
        const QHash<QString, QString>& fields = Written[doc.key()];
        for (auto f = doc->cbegin(); f != doc->cend(); ++f)
            EXPECT_EQ(amountOf(fields.value(f.key())), amountOf(f.value()))
                << qPrintable(doc.key()) << " field " << qPrintable(f.key()) << ": written "
                << qPrintable(fields.value(f.key()));
    }
}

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
