#include "foundation/ULoadBudget.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include <chrono>
#include <future>
#include <stdexcept>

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
// eight of 16-bit. One its decoder stops at what the budget has left (an icon whose
// directory states less than its image holds, a bitmap whose rows run top down), or that
// cannot be decoded at all, refuses its file as damaged: nothing charged, nothing dropped
// in silence, the decoder's limit as it was.
TEST(LoadBudget, APictureIsChargedWhatItDecodesToOrRefusedAsDamaged)
{
    const TScopedLoadFloor floor(16 << 20);
    const int limitBefore = QImageReader::allocationLimit();
    QByteArray overDirectory = CraftedIconOfEntries(CraftedPng(QSize(16, 16)), 1, true);
    qToLittleEndian<quint32>(6 + 8, overDirectory.data() + 6 + 12);
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 charged;
        QSize size;
    } cases[] = {
        {"8-bit", CraftedPng(QSize(100, 50)), 100 * 50 * 4, QSize(100, 50)},
        {"16-bit", CraftedPng(QSize(100, 50), QImage::Format_RGBA64), 100 * 50 * 8, QSize(100, 50)},
        {"icon", CraftedIcon(QSize(16, 16), QSize(2500, 2500)), -1, {}},
        {"icon of two images", CraftedIconOfEntries(CraftedPng(QSize(16, 16)), 2, false), 16 * 16 * 4, QSize(16, 16)},
        // Images that overlap could add up to many times the file.
        {"icon whose images are one", CraftedIconOfEntries(CraftedPng(QSize(16, 16)), 3, true), -1, {}},
        {"icon whose image starts in its directory", overDirectory, -1, {}},
        {"not a picture", QByteArray("GIF89a?"), -1, {}},
        {"bad checksum", PngWithBadChecksum(CraftedPng(QSize(1, 1))), -1, {}},
        {"run-length bitmap", CraftedBmp(30000, 30000, true), -1, {}},
        {"bitmap top down", CraftedBmp(5000, -5000, false), -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLoadBudget budget(u"obraz"_s, 0);
        try {
            const QImage picture = DecodeChargedPicture(c.bytes, budget);
            EXPECT_EQ(picture.size(), c.size);
            EXPECT_EQ(budget.Spent(), c.charged);
        } catch (const ELoadDamaged& e) {
            EXPECT_EQ(c.charged, -1);
            EXPECT_EQ(e.text(), u"Dane w pliku \"obraz\" są uszkodzone !"_s);
            EXPECT_EQ(budget.Spent(), 0);
        }
        EXPECT_EQ(QImageReader::allocationLimit(), limitBefore);
    }
    // A 16-bit picture whose four bytes a pixel would fit is refused before it is decoded.
    TLoadBudget budget(u"obraz"_s, 0);
    budget.Charge(budget.Limit() - 100 * 50 * 6);
    EXPECT_THROW(DecodeChargedPicture(CraftedPng(QSize(100, 50), QImage::Format_RGBA64), budget), ELoadTooCostly);
    EXPECT_EQ(budget.Left(), 100 * 50 * 6);
}

// The text chunks a PNG carries, deflated or not, alone or in an icon, never reach its
// reader: each of these would be inflated to 7.9 MB as the picture's size is asked.
TEST(LoadBudget, APicturesTextIsNeverRead)
{
    const QByteArray png = CraftedPng(QSize(1, 1));
    for (const QByteArray type : {"tEXt", "zTXt", "iTXt"}) {
        SCOPED_TRACE(type.constData());
        const QByteArray texts = PngWithChunks(png, QList<QByteArray>(3, PngTextChunk(type, type == "tEXt" ? 1000 : 7900000)));
        for (const QByteArray& bytes : {texts, CraftedIconOf(QSize(1, 1), texts)}) {
            TLoadBudget budget(u"obraz"_s, 0);
            const QImage picture = DecodeChargedPicture(bytes, budget);
            EXPECT_EQ(picture.size(), QSize(1, 1));
            EXPECT_FALSE(picture.textKeys().contains(u"Comment"_s));
            EXPECT_EQ(budget.Spent(), 4);
        }
    }
}

// A picture's copy without its text, alone or put together from an icon's images, is paid
// before it is made: twice the picture's bytes while it is made. A budget a byte short of
// that refuses the picture and keeps what it had.
TEST(LoadBudget, APicturesCopyWithoutItsTextIsPaidBeforeItIsMade)
{
    const QByteArray png = PngWithChunks(CraftedPng(QSize(1, 1)), {PngTextChunk("tEXt", 100000)});
    for (const QByteArray& bytes : {png, CraftedIconOf(QSize(1, 1), png)}) {
        for (const qint64 lacking : {0, 1}) {
            SCOPED_TRACE(lacking);
            TLoadBudget budget(u"obraz"_s, 0);
            budget.Charge(budget.Limit() - (2 * bytes.size() - lacking));
            const qint64 spent = budget.Spent();
            if (lacking) {
                EXPECT_THROW(DecodeChargedPicture(bytes, budget), ELoadTooCostly);
                EXPECT_EQ(budget.Spent(), spent);
            } else {
                EXPECT_EQ(DecodeChargedPicture(bytes, budget).size(), QSize(1, 1));
            }
        }
    }
}

// A JPEG of many scans keeps all its coefficients while it decodes (more here than the frame
// it gives): it is paid for them before it is decoded; the same picture of one scan keeps a
// strip of them and fits.
TEST(LoadBudget, AJpegIsPaidWhatItsDecoderHoldsBeforeItIsDecoded)
{
    const QSize size(1500, 1500);
    const TScopedLoadFloor floor(qint64(size.width()) * size.height() * 4 + (4 << 20));
    TLoadBudget baseline(u"obraz"_s, 0);
    EXPECT_EQ(DecodeChargedPicture(CraftedJpeg(size, false), baseline).size(), size);
    TLoadBudget progressive(u"obraz"_s, 0);
    EXPECT_THROW(DecodeChargedPicture(CraftedJpeg(size, true), progressive), ELoadTooCostly);
    EXPECT_EQ(progressive.Spent(), 0);
    // Each of its scans passes over all its blocks: a small one of many scans takes the time
    // a large one would.
    const QSize small(400, 400);
    TLoadBudget fewScans(u"obraz"_s, 0);
    EXPECT_EQ(DecodeChargedPicture(CraftedJpeg(small, true, 3, 2), fewScans).size(), small);
    TLoadBudget manyScans(u"obraz"_s, 0);
    EXPECT_THROW(DecodeChargedPicture(CraftedJpeg(small, true, 3, 40000), manyScans), ELoadTooCostly);
}

// The decoder's limit, which is the whole process's, is lowered for a scope and never
// raised, nor lifted by a scope of nothing; an exception leaves it as it was before.
TEST(LoadBudget, TheDecodersLimitIsPutBackHoweverItsScopeEnds)
{
    const int before = QImageReader::allocationLimit();
    try {
        const TScopedPictureLimit outer(5 * 1024 * 1024 - 1);
        EXPECT_EQ(QImageReader::allocationLimit(), 5);
        {
            const TScopedPictureLimit inner(qint64(1) << 40);
            EXPECT_EQ(QImageReader::allocationLimit(), 5);
        }
        {
            const TScopedPictureLimit nothing(0);
            EXPECT_EQ(QImageReader::allocationLimit(), 1);
        }
        throw std::runtime_error("dekoder");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QImageReader::allocationLimit(), before);
}

// A scope in another thread waits for this one to end: had it begun within this one and
// ended after it, it would put back this scope's limit for good.
TEST(LoadBudget, AScopeInAnotherThreadWaitsForTheDecodersLimitToBePutBack)
{
    const int before = QImageReader::allocationLimit();
    std::promise<void> begun;
    std::promise<void> mayEnd;
    std::future<void> other;
    bool begunWithin = false;
    {
        const TScopedPictureLimit outer(5 * 1024 * 1024);
        other = std::async(std::launch::async, [&, ended = mayEnd.get_future()] {
            const TScopedPictureLimit inner(3 * 1024 * 1024);
            begun.set_value();
            ended.wait();
        });
        begunWithin = begun.get_future().wait_for(std::chrono::milliseconds(300)) == std::future_status::ready;
    }
    mayEnd.set_value();
    other.get();
    EXPECT_FALSE(begunWithin);
    EXPECT_EQ(QImageReader::allocationLimit(), before);
}
