// PIT-36 sets with a PIT/ZG run through the built program with no display, against
// amounts worked out by hand (tests/fixtures/batch/pitzg_*_expected.txt).
#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

struct Set {
    const char* Name;
};

class PitZGBatch : public ::testing::TestWithParam<Set> {};

TEST_P(PitZGBatch, ComputedByTheProgramAsByHand)
{
    const QString base = QStringLiteral(ZEFO_FIXTURES "/batch/") + QString::fromUtf8(GetParam().Name);
    const TValues written = runBatch(base + u".txt"_s);
    expectWritten(written, expectedValues(readLines(base + u"_expected.txt"_s)));
}

// The taxpayer's PIT/ZG under PIT-36; the spouse's PIT/ZG under the joint PIT-36.
INSTANTIATE_TEST_SUITE_P(Sets, PitZGBatch, ::testing::Values(Set{"pitzg_taxpayer"}, Set{"pitzg_joint"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}   // namespace
