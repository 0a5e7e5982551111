/*
 * Checks the conversion between date-times and serial day numbers in both directions, and a clock
 * that can be held at a fixed moment.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"

TEST(DateTimeSerial, KnownSerials)
{
    struct Case { QDateTime dt; double serial; };
    // Day 0 is 30 December 1899. Before it the fraction still counts forward from midnight: -1.25
    // is one day back, at 06:00.
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0},
        {QDateTime(QDate(2008, 4, 30), QTime(12, 0)), 39568.5},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DateTimeSerial::fromDateTime(c.dt), c.serial);
        EXPECT_EQ(DateTimeSerial::toDateTime(c.serial), c.dt);
    }
}

TEST(Clock, FixedTimeAndBack)
{
    const QDateTime when(QDate(2008, 2, 1), QTime(9, 30));
    Clock::setFixed(when);
    EXPECT_EQ(Clock::now(), when);
    EXPECT_EQ(Clock::today(), QDate(2008, 2, 1));
    // An empty date-time releases the clock; otherwise later tests would stay in 2008.
    Clock::setFixed({});
    EXPECT_GT(Clock::today().year(), 2020);
}
