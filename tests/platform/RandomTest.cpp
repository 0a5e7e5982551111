/*
 * Checks that one seed repeats the same mixed run of whole and fractional draws, that another seed
 * changes it, and that draws stay below their upper bound.
 */
#include <gtest/gtest.h>

#include "platform/Random.h"

#include <vector>

TEST(Random, SeedMakesDrawsRepeatableAndInRange)
{
    auto draw = [] {
        std::vector<double> out;
        for (int i = 0; i < 50; ++i) {
            const int n = Random::next(7);
            EXPECT_GE(n, 0);
            EXPECT_LT(n, 7);
            const double d = Random::nextDouble();
            EXPECT_GE(d, 0.0);
            EXPECT_LT(d, 1.0);
            out.push_back(n);
            out.push_back(d);
        }
        return out;
    };
    Random::seed(2007);
    const auto first = draw();
    Random::seed(2007);
    EXPECT_EQ(draw(), first);
    Random::seed(2008);
    EXPECT_NE(draw(), first);
    Random::reseedFromSystem();

    // A bound of 1 leaves only 0, and zero or negative bounds give 0 too.
    EXPECT_EQ(Random::next(1), 0);
    EXPECT_EQ(Random::next(0), 0);
    EXPECT_EQ(Random::next(-3), 0);
}
