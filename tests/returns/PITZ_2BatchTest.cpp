#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// A joint PIT-36 with a PIT/B and a PIT/Z of each spouse through the built
// program with no display: the taxpayer's PIT/Z fills part B, the spouse's part C.
TEST(PitZBatch, JointReturnWithAPitZOfEachSpouse)
{
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/pitz_joint.txt"));
    const TValues expected = expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pitz_joint_expected.txt")));
    ASSERT_EQ(written.size(), expected.size());
    for (auto doc = expected.cbegin(); doc != expected.cend(); ++doc) {
        ASSERT_TRUE(written.contains(doc.key())) << qPrintable(doc.key());
        for (auto f = doc->cbegin(); f != doc->cend(); ++f)
            EXPECT_EQ(amountOf(written[doc.key()].value(f.key())), amountOf(f.value()))
                << qPrintable(doc.key()) << " field " << qPrintable(f.key()) << ": written "
                << qPrintable(written[doc.key()].value(f.key()));
    }
    // Each PIT/Z shares its person's identification with the return.
    EXPECT_EQ(written[u"zaj_z"_s].value(u"1"_s), u"1234563218"_s);
    EXPECT_EQ(written[u"zaj_zm"_s].value(u"1"_s), u"1111111111"_s);
}

}   // namespace
