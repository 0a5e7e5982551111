/*
 * Tests a pool that cuts large blocks into equal items, rounded up to multiples of sixteen bytes,
 * and adds a block when one is full. Released items are handed out again, the last one first. The
 * tests write marks into the items and compare addresses, so overlap or double use shows up, also
 * with several threads at work.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/FixedPool.h"

namespace {

bool aligned16(const void* P) { return reinterpret_cast<std::uintptr_t>(P) % 16 == 0; }

} // namespace

TEST(FixedPool, ItemSizesRoundToSixteenBytes)
{
    // Sizes go up to the next multiple of 16: 216 is 13.5 steps, so it takes 14, or 224. A whole
    // block is the largest size allowed.
    const struct {
        std::size_t given, step;
    } cases[] = {{1, 16}, {8, 16}, {16, 16}, {17, 32}, {216, 224}, {TFixedPool::BlockSize, TFixedPool::BlockSize}};
    for (const auto& c : cases)
        EXPECT_EQ(TFixedPool(c.given).ItemSize(), c.step) << c.given;
    EXPECT_THROW(TFixedPool(TFixedPool::BlockSize + 1), std::length_error);
}

// More items than one block holds: each its own aligned room, none overlapping another,
// whichever block it came from.
TEST(FixedPool, ItemsFillOneBlockAndGoOnInTheNext)
{
    TFixedPool pool(200);
    const std::size_t perBlock = TFixedPool::BlockSize / pool.ItemSize();
    std::vector<unsigned char*> items;
    for (std::size_t i = 0; i < perBlock + 10; ++i) {
        auto* p = static_cast<unsigned char*>(pool.Allocate());
        ASSERT_TRUE(aligned16(p));
        // The mark stays below 256, so it fits in a byte, and neighbouring items get different
        // marks. First and last bytes are checked only after all writes, when an overlap would
        // have overwritten one.
        std::memset(p, int(i % 251), 200);
        items.push_back(p);
    }
    EXPECT_EQ(pool.BlockCount(), 2u);
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t b : {std::size_t(0), std::size_t(199)})
            ASSERT_EQ(items[i][b], i % 251) << "item " << i;
    EXPECT_EQ(std::set<unsigned char*>(items.begin(), items.end()).size(), items.size());
}

TEST(FixedPool, AnItemGivenBackIsGivenOutAgain)
{
    TFixedPool pool(48);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Release(a);
    pool.Release(b);
    // Null is accepted and not counted: InUse stays at zero instead of going below it.
    pool.Release(nullptr);
    EXPECT_EQ(pool.InUse(), 0u);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_NE(pool.Allocate(), b);
    EXPECT_EQ(pool.InUse(), 3u);
    EXPECT_EQ(pool.BlockCount(), 1u);
}

// Several threads taking and giving back at once never get one item twice.
TEST(FixedPool, ThreadsTakeAndGiveBackAtOnce)
{
    TFixedPool pool(64);
    constexpr int threads = 4, rounds = 20000;
    // Sized before the threads start, so each thread writes only its own element and needs no
    // lock.
    std::vector<std::vector<void*>> kept(threads);
    std::vector<std::thread> run;
    for (int t = 0; t < threads; ++t)
        run.emplace_back([&pool, &kept, t] {
            std::vector<void*> mine;
            for (int i = 0; i < rounds; ++i) {
                auto* p = static_cast<int*>(pool.Allocate());
                *p = t;
                mine.push_back(p);
                if (i % 3 == 2) {
                    EXPECT_EQ(*static_cast<int*>(mine.back()), t);
                    pool.Release(mine.back());
                    mine.pop_back();
                }
            }
            kept[t] = mine;
        });
    for (std::thread& t : run)
        t.join();
    // The set merges equal addresses, so an item kept twice makes it smaller than the total.
    std::set<void*> all;
    for (int t = 0; t < threads; ++t)
        for (void* p : kept[t]) {
            EXPECT_EQ(*static_cast<int*>(p), t);
            all.insert(p);
        }
    std::size_t total = 0;
    for (const auto& k : kept)
        total += k.size();
    EXPECT_EQ(all.size(), total);
    EXPECT_EQ(pool.InUse(), total);
}
