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
                               u"pit36_calc_40pct"_s, u"pit36_calc_foreign_credit"_s, u"pit36_calc_pito_child"_s}) {
        SCOPED_TRACE(qPrintable(set));
        const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/") + set + u".txt"_s);
        const TValues expected =
            expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/") + set + u"_expected.txt"_s));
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
}

}   // namespace
