#include "foundation/ULoadBudget.h"

#include <gtest/gtest.h>

#include "../CraftedPictures.h"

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

TEST(LoadBudget, PastTheLimitNothingIsChargedUntilItsLoadLiftsTheLimit)
{
    TLoadBudget budget(u"a"_s, 0);
    budget.Charge(budget.Limit());
    EXPECT_FALSE(budget.TryCharge(1));
    EXPECT_EQ(budget.Spent(), budget.Limit());
    budget.SetUnlimited();
    EXPECT_TRUE(budget.TryCharge(1));
    EXPECT_EQ(budget.Spent(), budget.Limit() + 1);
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

// A resumed load charges the budget it was given, whatever load runs around it, and that
// one goes on after it.
TEST(LoadBudget, AResumedLoadChargesTheBudgetItWasGivenWhateverRuns)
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
        {
            TLoadScope resumed(container);
            EXPECT_EQ(&resumed.Budget(), &container);
            TLoadScope nested(u"wewnątrz"_s, 0);
            nested.Budget().Charge(50);
        }
        EXPECT_EQ(TLoadBudget::Current(), &set.Budget());
        EXPECT_EQ(set.Budget().Spent(), 0);
    }
    EXPECT_EQ(container.Spent(), 150);
}

// A picture is charged the bytes its decoded frame takes: four a pixel of 8-bit colour,
// eight of 16-bit; an icon whose directory states less than its image holds is stopped by
// its decoder at what the budget has left, and stays empty.
TEST(LoadBudget, APictureIsChargedWhatItDecodesTo)
{
    const TScopedLoadFloor floor(16 << 20);
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 charged;
        QSize size;
    } cases[] = {
        {"8-bit", CraftedPng(QSize(100, 50)), 100 * 50 * 4, QSize(100, 50)},
        {"16-bit", CraftedPng(QSize(100, 50), QImage::Format_RGBA64), 100 * 50 * 8, QSize(100, 50)},
        {"icon", CraftedIcon(QSize(16, 16), QSize(2500, 2500)), 0, QSize(0, 0)},
        {"not a picture", QByteArray("GIF89a?"), 0, QSize(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLoadBudget budget(u"obraz"_s, 0);
        const QImage picture = DecodeChargedPicture(c.bytes, budget);
        EXPECT_EQ(picture.size(), c.size);
        EXPECT_EQ(budget.Spent(), c.charged);
    }
    // A 16-bit picture whose four bytes a pixel would fit is refused before it is decoded.
    TLoadBudget budget(u"obraz"_s, 0);
    budget.Charge(budget.Limit() - 100 * 50 * 6);
    EXPECT_THROW(DecodeChargedPicture(CraftedPng(QSize(100, 50), QImage::Format_RGBA64), budget), ELoadTooCostly);
    EXPECT_EQ(budget.Left(), 100 * 50 * 6);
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
