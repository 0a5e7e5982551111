#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// A joint PIT-36 with an SSE-R of each spouse through the built program with no
// display: the taxpayer's taxed at 19 % on the zone income and by the scale on the
// base, the spouse's at the corporate rate typed in.
TEST(SserBatch, Pit36WithAnSserOfEachSpouse)
{
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/sser_pit36.txt"));
    const TValues expected =
        expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/sser_pit36_expected.txt")));
    for (auto doc = expected.cbegin(); doc != expected.cend(); ++doc) {
        ASSERT_TRUE(written.contains(doc.key())) << qPrintable(doc.key());
        const QHash<QString, QString>& fields = written[doc.key()];
        for (auto f = doc->cbegin(); f != doc->cend(); ++f)
            EXPECT_EQ(amountOf(fields.value(f.key())), amountOf(f.value()))
                << qPrintable(doc.key()) << " field " << qPrintable(f.key()) << ": written "
                << qPrintable(fields.value(f.key()));
    }
    // The names come from the return, each person's own.
    EXPECT_EQ(written[u"kot_sser"_s].value(u"6"_s), u"KOT JAN 12-05-1970"_s);
    EXPECT_EQ(written[u"kot_sser_m"_s].value(u"6"_s), u"KOT ANNA 03-04-1972"_s);
    // Zone income wholly freed by the aid left over: nothing of it is taxed.
    EXPECT_EQ(amountOf(written[u"kot_sser"_s].value(u"51"_s)), amountOf(u"0"_s));
}

}   // namespace
