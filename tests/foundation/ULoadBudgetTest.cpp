#include "foundation/ULoadBudget.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(LoadBudget, ALoadInsideAnotherDrawsOnWhatTheOuterHasLeft)
{
    const TScopedLoadFloor floor(1000);
    ASSERT_EQ(TLoadBudget::Current(), nullptr);
    {
        TLoadScope outer(u"zestaw.ZEFO"_s, 10);
        EXPECT_TRUE(outer.Outermost());
        EXPECT_EQ(outer.Budget().Limit(), TLoadBudget::LimitFor(10));
        outer.Budget().Charge(900);
        {
            // The inner file's own size never widens the budget.
            TLoadScope inner(u"wewnątrz"_s, 1'000'000);
            EXPECT_FALSE(inner.Outermost());
            EXPECT_EQ(&inner.Budget(), &outer.Budget());
            EXPECT_EQ(inner.Budget().Left(), TLoadBudget::LimitFor(10) - 900);
        }
        EXPECT_EQ(TLoadBudget::Current(), &outer.Budget());
        try {
            outer.Budget().Charge(TLoadBudget::LimitFor(10));
            FAIL() << "past the limit";
        } catch (const ELoadTooCostly& e) {
            EXPECT_EQ(e.text(), u"Dane w pliku \"zestaw.ZEFO\" są uszkodzone !"_s);
        }
        EXPECT_EQ(outer.Budget().Spent(), 900);
    }
    EXPECT_EQ(TLoadBudget::Current(), nullptr);
}

TEST(LoadBudget, TheQueryIsAskedOnceAndItsYesLiftsTheLimit)
{
    struct Case {
        bool answer;
        bool secondPasses;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        TLoadBudget budget(u"a"_s, 0);
        int asked = 0;
        budget.SetExceededQuery([&](const TLoadBudget& b) {
            ++asked;
            EXPECT_EQ(b.FileName(), u"a"_s);
            return c.answer;
        });
        budget.Charge(budget.Limit());
        EXPECT_EQ(budget.TryCharge(1), c.answer);
        EXPECT_EQ(budget.TryCharge(1), c.secondPasses);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(budget.Unlimited(), c.answer);
    }
}

TEST(LoadBudget, GrowsWithTheSizeOnDiskAndNeverOverflows)
{
    const TScopedLoadFloor floor(100);
    EXPECT_EQ(TLoadBudget::LimitFor(0), 100);
    EXPECT_GT(TLoadBudget::LimitFor(1000), TLoadBudget::LimitFor(10));
    EXPECT_EQ(TLoadBudget::LimitFor(std::numeric_limits<qint64>::max()), std::numeric_limits<qint64>::max());
    TLoadBudget budget(u"b"_s, 0);
    budget.Charge(60);
    budget.Release(50);
    EXPECT_EQ(budget.Spent(), 10);
    EXPECT_TRUE(budget.TryCharge(90));
    EXPECT_FALSE(budget.TryCharge(1));
}

TEST(LoadBudget, AResumedLoadGoesOnWithItsBudgetUnlessAnotherIsRunning)
{
    const TScopedLoadFloor floor(1000);
    TLoadBudget container(u"wzor.AFDef"_s, 0);
    {
        TLoadScope resumed(container);
        EXPECT_TRUE(resumed.Outermost());
        EXPECT_EQ(TLoadBudget::Current(), &container);
        TLoadScope nested(u"wewnątrz"_s, 1'000'000);
        nested.Budget().Charge(100);
    }
    EXPECT_EQ(TLoadBudget::Current(), nullptr);
    EXPECT_EQ(container.Spent(), 100);
    {
        TLoadScope set(u"zestaw.ZEFO"_s, 0);
        TLoadScope resumed(container);
        EXPECT_FALSE(resumed.Outermost());
        EXPECT_EQ(&resumed.Budget(), &set.Budget());
    }
    EXPECT_EQ(container.Spent(), 100);
}

TEST(LoadBudget, AFileOfItsOwnMetDuringALoadNeitherDrawsOnItNorEndsIt)
{
    TLoadScope set(u"zestaw"_s, 0);
    set.Budget().Charge(100);
    {
        const TSeparateLoad separate;
        EXPECT_EQ(TLoadBudget::Current(), nullptr);
        TLoadScope definition(u"PIT37.AFDef"_s, 0);
        EXPECT_TRUE(definition.Outermost());
        definition.Budget().Charge(1000);
    }
    EXPECT_EQ(TLoadBudget::Current(), &set.Budget());
    EXPECT_EQ(set.Budget().Spent(), 100);
}
