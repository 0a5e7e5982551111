#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// PIT-38 returns through the built program with no display, against the figures worked
// out by hand beside the fixture: a gain, a loss, a loss of earlier years, and a couple
// in one set, each with the tax paid abroad carried from their PIT/ZG (the spouse's
// numbered 1 and 3).
TEST(Pit38Batch, FlatRateReturnsComputedByTheProgramAsByHand)
{
    const TValues expected = expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pit38_expected.txt")));
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/pit38_sets.txt"));
    ASSERT_EQ(written.size(), 8);
    expectAsWorked(written, expected);
}

// Each spouse's return keeps the identification typed in it, though the PIT/ZG attached to
// it gives none: the attachments take it from their return, never hand it their blanks.
TEST(Pit38Batch, EachSpouseKeepsTheIdentificationTyped)
{
    const QString set = QStringLiteral(ZEFO_FIXTURES "/batch/pit38_sets.txt");
    const TValues given = transferValues(readLines(set));
    const TValues written = runBatch(set);
    const struct {
        QString person, attachment;
    } couple[] = {{u"mak"_s, u"mak_zg1"_s}, {u"makowa"_s, u"makowa_zg1"_s}, {u"makowa"_s, u"makowa_zg3"_s}};
    for (const auto& c : couple) {
        SCOPED_TRACE(qPrintable(c.attachment));
        const auto& person = written[c.person];
        const auto& attachment = written[c.attachment];
        // NIP, surname, first name, PESEL; the date of birth as written is a day number.
        for (const QString& field : {u"1"_s, u"7"_s, u"8"_s, u"10"_s})
            EXPECT_EQ(person[field].toStdString(), given[c.person][field].toStdString()) << qPrintable(field);
        EXPECT_EQ(attachment[u"1"_s].toStdString(), given[c.person][u"1"_s].toStdString());
        EXPECT_FALSE(person[u"9"_s].isEmpty());
        EXPECT_EQ(attachment[u"5"_s].toStdString(), person[u"9"_s].toStdString());
    }
}

// The tax paid abroad against a domestic loss from shares: the credit stops at the tax and
// nothing is refunded; below that limit, and where the share of the tax limits, as before.
TEST(Pit38Batch, ForeignCreditNeverExceedsTheTax)
{
    expectComputedAsByHandNaming(u"pit38_foreign_credit"_s,
                                 {u"W poz. 33 dokumentu PITZG_2 (blok 10, ID sikora_zg1) wartość \"-500.00\""_s});
}

}   // namespace
