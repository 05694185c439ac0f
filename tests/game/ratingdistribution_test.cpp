/*
 * Checks a distribution held as equal cells over a range, from its grid through filling and
 * normalising to the bounds of a confidence interval. The bounds are found by summing probability
 * inwards from one end until the tail is reached, so the edge cases here are mass at an end, too
 * little mass and no cells.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/stats/ratingdistribution.h"

TEST(RatingDistribution, GridValuesAreCellMiddles)
{
    // An odd number of cells puts the middle of cell 500 on 0. Indices -1 and 1001 lie half a cell
    // outside the range and continue the same line.
    CDist d(1001, -1500, 1500);
    ASSERT_EQ(d.probabilities.size(), 1001u);
    const double cell = 3000.0 / 1001;
    EXPECT_DOUBLE_EQ(d.valueAt(0), -1500 + cell / 2);
    EXPECT_NEAR(d.valueAt(500), 0, 1e-9);
    EXPECT_DOUBLE_EQ(d.valueAt(-1), -1500 - cell / 2);
    EXPECT_NEAR(d.valueAt(1001), 1500 + cell / 2, 1e-9);
}

TEST(RatingDistribution, StandardNormalGivesTheUsualQuantile)
{
    // Cells are 0.02 wide, so 0.01 is half a cell. A confidence of 0.95 leaves 2.5% in each tail,
    // hence 1.96.
    CDist d(1000, -10, 10);
    d.SetNormal(0, 1);
    double sum = 0;
    for (double p : d.probabilities) sum += p;
    EXPECT_NEAR(sum, 1, 1e-12);
    EXPECT_NEAR(d.GetUpperValue(0.95), 1.96, 0.01);
    EXPECT_NEAR(d.GetLowerValue(0.95), -1.96, 0.01);
    EXPECT_NEAR(d.GetUpperValue(0.95), -d.GetLowerValue(0.95), 1e-9);
    EXPECT_NEAR(d.GetUpperValue(0.6827), 1.0, 0.01);
}

TEST(RatingDistribution, ShiftedNormalIsCentredOnItsMean)
{
    CDist d(1001, -1500, 1500);
    d.SetNormal(200, 50);
    EXPECT_NEAR((d.GetLowerValue(0.95) + d.GetUpperValue(0.95)) / 2, 200, 0.5);
    EXPECT_NEAR(d.GetUpperValue(0.95) - 200, 1.96 * 50, 1.5);
}

TEST(RatingDistribution, NormalizeAndLogNormalize)
{
    Distribution zeros;
    zeros.probabilities = {0, 0, 0};
    // The sum is 0, and dividing by it would give NaN, so the values stay.
    zeros.Normalize();
    EXPECT_EQ(zeros.probabilities, (std::vector<double>{0, 0, 0}));

    Distribution equal;
    equal.probabilities = {-700, -700, -700, -700};   // exp alone would underflow
    equal.LogNormalize();
    for (double p : equal.probabilities) EXPECT_DOUBLE_EQ(p, 0.25);

    Distribution logs;
    // exp gives 1 and 3, with sum 4, hence 0.25 and 0.75.
    logs.probabilities = {0, std::log(3.0)};
    logs.LogNormalize();
    EXPECT_NEAR(logs.probabilities[0], 0.25, 1e-12);
    EXPECT_NEAR(logs.probabilities[1], 0.75, 1e-12);

    Distribution empty;
    empty.Normalize();
    empty.LogNormalize();
    EXPECT_TRUE(empty.probabilities.empty());
}

TEST(RatingDistribution, MassInTheFirstCellInterpolatesOutsideTheRange)
{
    // Cells are 1 wide, so v(-1) is -0.5 and v(0) is 0.5. The 0.025 tail is a 0.05 share of the
    // half entry, which gives -0.45.
    CDist d(10, 0, 10);
    d.probabilities[0] = 1;
    // Half of the first entry is integrated on the first step, towards v(-1).
    EXPECT_NEAR(d.GetLowerValue(0.95), d.valueAt(-1) + 0.05 * (d.valueAt(0) - d.valueAt(-1)), 1e-12);
    EXPECT_LT(d.GetLowerValue(0.95), d.minValue);
}

TEST(RatingDistribution, TargetNeverReached)
{
    CDist d(10, 0, 10);
    // Each walk runs to its far end, so the lower bound (9.5) exceeds the upper (0.5).
    d.probabilities[5] = 0.01;   // far below the 2.5% tail
    EXPECT_DOUBLE_EQ(d.GetLowerValue(0.95), d.valueAt(9));
    EXPECT_DOUBLE_EQ(d.GetUpperValue(0.95), d.valueAt(0));

    CDist none(10, 0, 10);
    none.probabilities.clear();
    EXPECT_DOUBLE_EQ(none.GetLowerValue(0.95), none.valueAt(-1));
    EXPECT_DOUBLE_EQ(none.GetUpperValue(0.95), none.valueAt(0));
}

TEST(RatingDistribution, FullConfidenceOnEmptyEdgesStaysFinite)
{
    // A tail of 0 is met at once in cells without mass, where interpolating by that mass would
    // divide zero by zero.
    CDist d(10, 0, 10);
    d.probabilities[4] = 0.5;
    d.probabilities[5] = 0.5;
    EXPECT_TRUE(std::isfinite(d.GetLowerValue(1.0)));
    EXPECT_TRUE(std::isfinite(d.GetUpperValue(1.0)));
}
