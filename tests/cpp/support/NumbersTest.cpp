/*
 * Pins number conversion at its edges: doubles cut to 32 bits are clamped instead of overflowing,
 * and number texts keep the point as decimal mark whatever the C locale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarnkit/support/Numbers.h"

using namespace tarnkit;

TEST(Numbers, SaturatingTruncate) {
    EXPECT_EQ(saturatingTruncate(4.9), 4);
    EXPECT_EQ(saturatingTruncate(-4.9), -4);
    EXPECT_EQ(saturatingTruncate(std::nan("")), 0);
    EXPECT_EQ(saturatingTruncate(INFINITY), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturatingTruncate(-INFINITY), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(saturatingTruncate(1e12), std::numeric_limits<std::int32_t>::max());
}

TEST(Numbers, TextsDoNotDependOnTheLocale) {
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // a comma locale, where installed
    EXPECT_EQ(formatInt(-12), "-12");
    EXPECT_EQ(formatFixed(2.5, 2), "2.50");
    EXPECT_EQ(formatShortest(2.5), "2.5");
    EXPECT_EQ(formatShortest(3.0), "3");
    EXPECT_EQ(formatShortest(0.1f), "0.1");
    // The locale belongs to the whole process, so later tests would inherit it.
    std::setlocale(LC_ALL, "C");
}
