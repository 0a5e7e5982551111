#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// A joint PIT-36 with the SSE/A and SSE-R/A attachments of both spouses through
// the built program with no display: each attachment carries its person's NIP and
// name line from the return and its number among the person's attachments.
TEST(SseAttachmentsBatch, JointReturnWithTheAttachmentsOfBothSpouses)
{
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/ssea_sera_joint.txt"));
    const TValues expected =
        expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/ssea_sera_joint_expected.txt")));
    ASSERT_FALSE(expected.isEmpty());
    for (auto doc = expected.cbegin(); doc != expected.cend(); ++doc) {
        ASSERT_TRUE(written.contains(doc.key())) << qPrintable(doc.key());
        for (auto f = doc->cbegin(); f != doc->cend(); ++f)
            EXPECT_EQ(written[doc.key()].value(f.key()), f.value())
                << qPrintable(doc.key()) << " field " << qPrintable(f.key());
    }
}

}   // namespace
