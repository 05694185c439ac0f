// Curves for smoothing chart series.
#include <gtest/gtest.h>

#include "panels/charts/curves.h"

namespace {

TEST(ChartCurves, VectorOperations)
{
    // A zero vector has no direction, so it comes back unchanged instead of being divided by its
    // length 0.
    EXPECT_EQ(Vector().normalize(), Vector());
    // The length is 10, so a limit of 5 halves the vector, while the limit of 20 below leaves it
    // alone.
    EXPECT_EQ(Vector(6, 8, 0).Truncate(5), Vector(3, 4, 0));
    EXPECT_EQ(Vector(6, 8, 0).Truncate(20), Vector(6, 8, 0));
    EXPECT_EQ(Vector(1, 0.5, 0).toString(), "[1, 0.5, 0]");
    EXPECT_DOUBLE_EQ(Vector(3, 4, 0).length(), 5);
    EXPECT_DOUBLE_EQ(Vector(1, 2, 3).dot(Vector(4, 5, 6)), 32);
    EXPECT_EQ(Vector(1, 0, 0).cross(Vector(0, 1, 0)), Vector(0, 0, 1));
    EXPECT_TRUE(Vector(1, 2, 3) <= Vector(1, 2, 4));
    EXPECT_FALSE(Vector(1, 2, 3) >= Vector(1, 2, 4));
    EXPECT_EQ(2 * Vector(1, 2, 3) - Vector(1, 1, 1), Vector(1, 3, 5));
    EXPECT_EQ(Vector(2, 4, 6) / 2, Vector(1, 2, 3));
}

TEST(ChartCurves, CatmullRomNodeCounts)
{
    CatmullRom curve;
    curve.steps = 10;
    curve.add_way_point(Vector(0, 0, 0));
    curve.add_way_point(Vector(1, 2, 0));
    curve.add_way_point(Vector(2, -1, 0));
    EXPECT_EQ(curve.node_count(), 0);
    curve.add_way_point(Vector(3, 5, 0));
    // A segment needs four way points and runs between the middle two; the outer ones only shape
    // it. It has steps + 1 nodes, here 11, because both ends are included.
    ASSERT_EQ(curve.node_count(), 11);
    EXPECT_EQ(curve.node(0), Vector(1, 2, 0));
    EXPECT_EQ(curve.node(10), Vector(2, -1, 0));

    // Changing steps afterwards regenerates nothing.
    curve.steps = 3;
    // Nodes are made as way points are added, so steps has to be set before the points.
    EXPECT_EQ(curve.node_count(), 11);
    curve.clear();
    EXPECT_EQ(curve.node_count(), 0);
    EXPECT_EQ(curve.way_point_count(), 0);
    EXPECT_EQ(curve.steps, 3);
}

// The charts add the first point twice and the last once more.
std::vector<Vector> chartNodes(const std::vector<Vector>& points)
{
    // The repeated ends serve as the outer neighbours of the first and last segments, so n points
    // give n - 1 segments. The list must not be empty, since front() and back() need an element.
    CatmullRom curve;
    curve.steps = 6;
    curve.add_way_point(points.front());
    for (const auto& p : points) curve.add_way_point(p);
    curve.add_way_point(points.back());
    std::vector<Vector> nodes;
    for (int i = 0; i < curve.node_count(); ++i) nodes.push_back(curve.node(i));
    // Starting at -1 lets the first length, 0, pass. Lengths may stay equal, as at a doubled
    // joint, but must not fall.
    double last = -1;
    for (int i = 0; i < curve.node_count(); ++i) {
        EXPECT_GE(curve.length_from_starting_point(i), last);
        last = curve.length_from_starting_point(i);
    }
    if (curve.node_count() > 0) {
        EXPECT_EQ(curve.length_from_starting_point(0), 0);
    }
    return nodes;
}

TEST(ChartCurves, ChartSmoothingRunsFromFirstToLastPoint)
{
    const std::vector<Vector> three = {Vector(10, 50, 0), Vector(20, 30, 0), Vector(30, 70, 0)};
    auto nodes = chartNodes(three);
    // Three points give two segments of 6 + 1 nodes.
    ASSERT_EQ(nodes.size(), 14u);
    EXPECT_EQ(nodes.front(), three.front());
    EXPECT_EQ(nodes.back(), three.back());
    // Joints appear twice: end of one segment, start of the next.
    EXPECT_EQ(nodes[6], nodes[7]);
    EXPECT_EQ(nodes[6], three[1]);

    std::vector<Vector> many;
    // The remainder gives uneven but repeatable heights: 0, 4, 8, 1 and so on.
    for (int i = 0; i < 9; ++i) many.emplace_back(i * 10.0, (i * 37) % 11, 0);
    EXPECT_EQ(chartNodes(many).size(), 7u * (9 - 1));
}

TEST(ChartCurves, BSplineAndBezierWindows)
{
    BSpline spline;
    spline.steps = 4;
    for (int i = 0; i < 5; ++i) spline.add_way_point(Vector(i, i * i, 0));
    // Five points hold two windows of four, each with 4 + 1 nodes.
    EXPECT_EQ(spline.node_count(), 2 * 5);
    // A B-spline starts at (p0 + 4 p1 + p2) / 6, not on a way point.
    EXPECT_EQ(spline.node(0), (Vector(0, 0, 0) + 4 * Vector(1, 1, 0) + Vector(2, 4, 0)) / 6);

    Bezier bezier;
    bezier.steps = 5;
    for (int i = 0; i < 3; ++i) bezier.add_way_point(Vector(i, 0, 0));
    EXPECT_EQ(bezier.node_count(), 0);
    bezier.add_way_point(Vector(3, 3, 0));
    // The first piece takes four way points and the next one two more. It starts where the first
    // ended, so node 6 repeats (3, 3, 0).
    EXPECT_EQ(bezier.node_count(), 6);
    EXPECT_EQ(bezier.node(0), Vector(0, 0, 0));
    EXPECT_EQ(bezier.node(5), Vector(3, 3, 0));
    bezier.add_way_point(Vector(4, 4, 0));
    EXPECT_EQ(bezier.node_count(), 6);   // odd counts add nothing
    bezier.add_way_point(Vector(5, 0, 0));
    EXPECT_EQ(bezier.node_count(), 12);
    EXPECT_EQ(bezier.node(6), Vector(3, 3, 0));
    EXPECT_EQ(bezier.node(11), Vector(5, 0, 0));
}

}  // namespace
