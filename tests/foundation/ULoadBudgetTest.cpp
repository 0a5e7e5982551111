#include "foundation/ULoadBudget.h"

#include <gtest/gtest.h>

#include "../CraftedPictures.h"

using namespace Qt::StringLiterals;

TEST(LoadBudget, ALoadPastItsLimitIsRefusedNamingItsFileAndChargesNothing)
{
    const TScopedLoadFloor floor(1000);
    TLoadBudget load(u"zestaw.ZEFO"_s, 10);
    EXPECT_EQ(load.Limit(), TLoadBudget::LimitFor(10));
    load.Charge(900);
    EXPECT_EQ(load.Left(), TLoadBudget::LimitFor(10) - 900);
    try {
        load.Charge(TLoadBudget::LimitFor(10));
        FAIL() << "past the limit";
    } catch (const ELoadTooCostly& e) {
        EXPECT_EQ(e.text(), u"Dane w pliku \"zestaw.ZEFO\" są uszkodzone !"_s);
    }
    EXPECT_EQ(load.Spent(), 900);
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
