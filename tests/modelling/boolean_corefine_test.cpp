// boolean_corefine_test.cpp: the cutting's points closer together than single
// precision tells apart, made one before the results are read out.
#include "modelling/boolean_corefine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A solid's vertices at the points (none within the solid's tolerance of
// another).
void add_points(BObject &solid, const std::vector<Point3d_t> &points)
{
    for (const Point3d_t &p : points)
        solid.addVertex(p, BVERTEX_UNKNOWN);
}

void expect_at(const BObject &solid, int i, const Point3d_t &p)
{
    SCOPED_TRACE(i);
    const Point3d_t &at = solid.vertices.items[i]->position;
    EXPECT_EQ(at.x, p.x);
    EXPECT_EQ(at.y, p.y);
    EXPECT_EQ(at.z, p.z);
}

// The solid's first three points as the corners of a face the cutting
// replaced, as the originals near its points are.
void cut_face_over_first_three(BObject &solid)
{
    solid.addFace(solid.newFace(solid.vertices.items[0], solid.vertices.items[1],
                                solid.vertices.items[2], nullptr));
    solid.discardFace(0);
}

TEST(BooleanWeld, CloseNewPointsGoToAnOriginalOrTheLeastOfThem)
{
    const double d = 1e-6;
    BObject a, b;
    // a: three originals, two of them 0.8 d apart, then new points: one
    // 0.5 d from the first original (and 1.3 d from the second), one far
    // from all, and the copy of a point of b's that the same cut made in
    // both.
    add_points(a, {{0, 0, 0}, {0.8 * d, 0, 0}, {0, 1, 0}, {-0.5 * d, 0, 0}, {5, 5, 5},
                   {3, 3, 3 + 0.6 * d}});
    cut_face_over_first_three(a);
    // b: three originals, then new points: one 0.4 d from a's first
    // original, and two 0.6 d apart far from any original.
    add_points(b, {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {0, 0.4 * d, 0}, {3, 3, 3},
                   {3, 3, 3 + 0.6 * d}});
    cut_face_over_first_three(b);
    weld_close_cut_points(&a, 3, &b, 3, d);
    expect_at(a, 0, {0, 0, 0});       // originals stay,
    expect_at(a, 1, {0.8 * d, 0, 0}); // even within the distance of another
    expect_at(a, 3, {0, 0, 0});       // to the nearest original
    expect_at(a, 4, {5, 5, 5});       // nothing near
    expect_at(a, 5, {3, 3, 3});       // both copies with the least of theirs
    expect_at(b, 0, {1, 1, 1});
    expect_at(b, 3, {0, 0, 0});       // to the other solid's original
    expect_at(b, 4, {3, 3, 3});
    expect_at(b, 5, {3, 3, 3});
}

} // namespace
