/*
 * Checks how the error list merges repeated errors, clears entries by source and deletes the entry
 * last touched. Add gives back an entry's index and leaves LastIndex one above it; DeleteLast and
 * Clear set LastIndex to 0, which means there is nothing to delete.
 */
#include <gtest/gtest.h>

#include "formengine/UErrorList.h"
#include "platform/QORError.h"

namespace {

const QString kCalc = QStringLiteral("calc");

TEST(ErrorList, SameTextAndTypeIsKeptOnceOtherTypeIsSecond)
{
    TErrorList l;
    EXPECT_EQ(l.Add(QStringLiteral("Brak kwoty"), 7, kCalc), 0);
    EXPECT_EQ(l.Add(QStringLiteral("Inny"), 7, kCalc), 1);
    EXPECT_EQ(l.LastIndex, 2);
    // The source differs but the entry is still found, so the source is no part of the key;
    // LastIndex goes back from 2 to 1.
    EXPECT_EQ(l.Add(QStringLiteral("Brak kwoty"), 7, QStringLiteral("load")), 0);
    EXPECT_EQ(l.LastIndex, 1);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Add(QStringLiteral("Brak kwoty"), 8, kCalc), 2);
    EXPECT_EQ(l.Add(QStringLiteral("brak kwoty"), 7, kCalc), 3); // text compared exactly
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.GetErrType(2), 8);
    EXPECT_EQ(l.GetText(3), QStringLiteral("brak kwoty"));
    EXPECT_TRUE(l.HasErrType(8));
    EXPECT_FALSE(l.HasErrType(9));
}

TEST(ErrorList, ClearBySourceIgnoringCaseAndClearAll)
{
    TErrorList l;
    l.Add(QStringLiteral("a"), 6, kCalc);
    l.Add(QStringLiteral("b"), 11, QString());
    l.Add(QStringLiteral("c"), 9, QStringLiteral("CALC"));
    l.Add(QStringLiteral("d"), 9, QStringLiteral("load"));
    l.Clear(kCalc);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetText(0), QStringLiteral("b"));
    EXPECT_EQ(l.GetText(1), QStringLiteral("d"));
    EXPECT_EQ(l.LastIndex, 0);
    // An empty source clears the whole list, not just entries without one: d came from load and
    // goes too.
    l.Clear(QString());
    EXPECT_EQ(l.Count(), 0);
}

TEST(ErrorList, DeleteLastRemovesExactlyTheLastAddedOrFound)
{
    TErrorList l;
    l.Add(QStringLiteral("a"), 6);
    l.Add(QStringLiteral("b"), 6);
    l.Add(QStringLiteral("c"), 6);
    l.DeleteLast();
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetText(1), QStringLiteral("b"));
    l.DeleteLast(); // nothing: LastIndex was reset
    EXPECT_EQ(l.Count(), 2);

    l.Add(QStringLiteral("a"), 6); // found, not added
    l.DeleteLast();
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetText(0), QStringLiteral("b"));

    l.LastIndex = 5; // stale value set from outside
    // LastIndex 5 would mean index 4 in a list of one, so nothing is deleted, yet LastIndex still
    // returns to 0.
    l.DeleteLast();
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.LastIndex, 0);
}

TEST(ErrorList, IndexOutOfRangeRaises)
{
    TErrorList l;
    l.Add(QStringLiteral("a"), 6);
    EXPECT_THROW(l.GetText(1), EQORError);
    EXPECT_THROW(l.GetErrType(-1), EQORError);
}

} // namespace
