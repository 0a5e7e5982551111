// PIT-36 sets with a PIT/ZG run through the built program with no display, against
// amounts worked out by hand (tests/fixtures/batch/pitzg_*_expected.txt).
#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

struct Set {
    const char* Name;
    // The message the run names, worked out with the amounts: the sets file costs of
    // more than one kind across the return and its PIT/ZG, so the run ends with status 1.
    const char* Named;
};

class PitZGBatch : public ::testing::TestWithParam<Set> {};

TEST_P(PitZGBatch, ComputedByTheProgramAsByHand)
{
    const QString base = QStringLiteral(ZEFO_FIXTURES "/batch/") + QString::fromUtf8(GetParam().Name);
    const TRun run = runProgram(base + u".txt"_s);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(GetParam().Named))) << run.errors.toStdString();
    expectWritten(transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n')),
                  expectedValues(readLines(base + u"_expected.txt"_s)));
}

// The taxpayer's PIT/ZG under PIT-36; the spouse's PIT/ZG under the joint PIT-36.
INSTANTIATE_TEST_SUITE_P(
    Sets, PitZGBatch,
    ::testing::Values(Set{"pitzg_taxpayer",
                          "(blok 1, ID nowak): Wypełniono poz.42a, 9-koszty a załącznika PIT/ZG i 10-koszty b "
                          "załącznika PIT/ZG. Koszty uzyskania przychodu z więcej niż jednego stosunku pracy należy "
                          "wpisać w jednym podpolu - zastosowano limit kosztów z wielu stosunków pracy w wysokości "
                          "1 953,23 zł."},
                      Set{"pitzg_joint",
                          "(blok 1, ID wrona): Wypełniono poz.85a i 10-koszty c załącznika PIT/ZG. Koszty uzyskania "
                          "przychodu z więcej niż jednego stosunku pracy należy wpisać w jednym podpolu - zastosowano "
                          "limit kosztów z wielu stosunków pracy z dojazdem z innej miejscowości w wysokości "
                          "2 441,54 zł."}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}   // namespace
