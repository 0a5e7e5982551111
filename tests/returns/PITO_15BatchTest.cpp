#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// A PIT-37 with its PIT/O through the built program with no display, one set a
// run: the attachment's deductions computed, carried into the return and the
// return's tax back into the child relief, as worked out by hand beside the fixtures.
TEST(PitOBatch, ReturnAndItsPitOComputedByTheProgram)
{
    const TValues expected =
        expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pit37_pito_expected.txt")));
    ASSERT_EQ(expected.size(), 4);
    TValues written;
    for (const QString& set : {u"pit37_pito_joint"_s, u"pit37_pito_alone"_s}) {
        const TValues one = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/") + set + u".txt"_s);
        ASSERT_EQ(one.size(), 2) << qPrintable(set);
        written.insert(one);
    }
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
