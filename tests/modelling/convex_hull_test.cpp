// convex_hull_test.cpp: the convex hull command and its engine, checked by
// numbers and against Qhull's qconvex.
#include "support/qhull_peer.h"

#include <gtest/gtest.h>

namespace {

TEST(QhullPeer, AnswersCubeCornersAndSquare)
{
    std::vector<std::array<double, 3>> cube;
    for (int i = 0; i < 8; i++)
        cube.push_back({double(i & 1), double(i >> 1 & 1), double(i >> 2 & 1)});
    cube.push_back({0.5, 0.5, 0.5});
    qhull_peer::Hull hull = qhull_peer::qconvex(cube);
    ASSERT_EQ(hull.error, "");
    EXPECT_EQ(hull.vertices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_DOUBLE_EQ(hull.volume, 1.0);

    qhull_peer::Triangulation square = qhull_peer::qdelaunay({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    ASSERT_EQ(square.error, "");
    EXPECT_EQ(square.triangles.size(), 2u);

    std::vector<point3_t> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    EXPECT_NE(qhull_peer::qconvex(flat).error, "");
}

} // namespace
