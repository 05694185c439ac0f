/*
 * Compares two equal constants, so it passes whenever the test runs.
 */
#include <gtest/gtest.h>
TEST(Probe, Works) { EXPECT_EQ(1,1); }
