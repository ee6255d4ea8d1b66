// face_triangulation_test.cpp: a triangle triangulated afresh with points
// on its edges and inside, and edges forced in.
#include "modelling/face_triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

// Twice the signed area of triangle a b c, positive when the corners turn counter-clockwise: for
// (0,0), (8,0), (0,8) it is 8*8 - 0*0 = 64.
double area2(const exact::Point2 &a, const exact::Point2 &b, const exact::Point2 &c)
{
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// The undirected edges of the triangles.
std::set<std::pair<int, int>> edges_of(const std::vector<std::array<int, 3>> &triangles)
{
    std::set<std::pair<int, int>> edges;
    for (const auto &t : triangles)
        for (int k = 0; k < 3; k++)
            edges.insert(std::minmax(t[k], t[(k + 1) % 3]));
    return edges;
}

TEST(FaceTriangulation, PointsAndEdgesGoInAndTheTriangleIsCoveredOnce)
{
    // Point 3 (4,0) lies on corner edge 0-1 and point 4 (4,4) on edge 1-2; points 5 (1,1), 6 (2,2)
    // and 4 all lie on the line y = x.
    const std::vector<exact::Point2> points = {
        {0, 0}, {8, 0}, {0, 8},  // the corners
        {4, 0}, {4, 4},          // on the edges c1-c2 and c2-c3
        {1, 1}, {2, 2},          // inside, on the line from 5 to 4
        {5, 1}, {6, 1.5}, {1, 2}};
    FaceTriangulation t;
    for (const exact::Point2 &p : points)
        t.add_point(p);
    ASSERT_TRUE(t.start());
    // The third point must lie on the edge between the first two; afterwards the edge 0-1 gives
    // way to 0-3 and 3-1.
    t.split_boundary(0, 1, 3);
    t.split_boundary(1, 2, 4);
    for (int p : {5, 6, 7, 8, 9})
        EXPECT_TRUE(t.insert_point(p));
    EXPECT_TRUE(t.insert_edge(5, 4)); // through point 6: two edges
    EXPECT_TRUE(t.insert_edge(7, 8));
    // The segment from (4,0) to (1,2) meets y = x at (1.6, 1.6), between points 5 and 6, so it
    // would cut the forced edge.
    EXPECT_FALSE(t.insert_edge(3, 9)) << "crosses the forced edge 5-6";

    const std::vector<std::array<int, 3>> triangles = t.triangles();
    double sum = 0;
    for (const auto &tri : triangles) {
        const double a = area2(points[tri[0]], points[tri[1]], points[tri[2]]);
        EXPECT_GT(a, 0) << "counter-clockwise and not flat";
        sum += a;
    }
    // Exact equality holds because every coordinate is a multiple of 0.5, so each product and sum
    // of these small values is exact in double.
    EXPECT_EQ(sum, area2(points[0], points[1], points[2]));
    const std::set<std::pair<int, int>> edges = edges_of(triangles);
    for (std::pair<int, int> forced : {std::make_pair(5, 6), std::make_pair(4, 6),
                                       std::make_pair(7, 8), std::make_pair(0, 3),
                                       std::make_pair(1, 3), std::make_pair(1, 4),
                                       std::make_pair(2, 4)})
        EXPECT_TRUE(edges.count(forced)) << forced.first << "-" << forced.second;
    // Splitting edge 1-2 at point 4 leaves 1-4 and 4-2 in its place.
    EXPECT_FALSE(edges.count({1, 2})) << "the split edge is gone";
    EXPECT_FALSE(edges.count({0, 1}));
}

TEST(FaceTriangulation, CornersTurningClockwiseAreRefused)
{
    FaceTriangulation t;
    t.add_point({0, 0});
    t.add_point({0, 1});
    t.add_point({1, 0});
    // These corners give area2 = 0*0 - 1*1 = -1, a clockwise turn.
    EXPECT_FALSE(t.start());
}

} // namespace
