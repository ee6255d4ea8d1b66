// boolean_box_tree_test.cpp: the face box tree finds exactly the boxes a
// box or a line meets, and the ray tree keeps every face a ray may hit.
#include "modelling/boolean_box_tree.h"
#include "modelling/boolean_solid.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

bool boxes_meet(const BoxTree::Box &a, const BoxTree::Box &b)
{
    for (int k = 0; k < 3; k++)
        if (a.lo[k] > b.hi[k] || b.lo[k] > a.hi[k])
            return false;
    return true;
}

BoxTree::Box random_box(std::mt19937 &random)
{
    std::uniform_real_distribution<double> where(-10, 10), size(0, 2);
    BoxTree::Box box;
    for (int k = 0; k < 3; k++) {
        box.lo[k] = where(random);
        // Some flat boxes, as an axis-aligned face has.
        box.hi[k] = box.lo[k] + (random() % 5 == 0 ? 0 : size(random));
    }
    return box;
}

std::vector<BoxTree::Box> random_boxes(std::mt19937 &random, int count)
{
    std::vector<BoxTree::Box> boxes;
    for (int i = 0; i < count; i++)
        boxes.push_back(random_box(random));
    return boxes;
}

// Many boxes, so that the tree has several levels; the queries against a
// test of every box. Lines along an axis meet a box exactly when their
// other two coordinates lie in its ranges.
TEST(BooleanBoxTree, QueriesFindExactlyTheBoxesTheyMeetInOrder)
{
    std::mt19937 random(7);
    const std::vector<BoxTree::Box> boxes = random_boxes(random, 500);
    const BoxTree tree(boxes);
    std::vector<int> found;
    for (int q = 0; q < 100; q++) {
        const BoxTree::Box query = random_box(random);
        std::vector<int> expected;
        for (int i = 0; i < (int)boxes.size(); i++)
            if (boxes_meet(boxes[i], query))
                expected.push_back(i);
        tree.overlapping(query, found);
        EXPECT_EQ(found, expected) << "query " << q;

        const int axis = q % 3, u = (axis + 1) % 3, v = (axis + 2) % 3;
        // A corner of a box now and then: its edges count as met.
        double at[3] = {query.lo[0], query.lo[1], query.lo[2]};
        if (q % 2) {
            at[u] = boxes[q].hi[u];
            at[v] = boxes[q].lo[v];
        }
        expected.clear();
        for (int i = 0; i < (int)boxes.size(); i++)
            if (at[u] >= boxes[i].lo[u] && at[u] <= boxes[i].hi[u] && at[v] >= boxes[i].lo[v] &&
                at[v] <= boxes[i].hi[v])
                expected.push_back(i);
        Point3d_t direction = {0, 0, 0};
        (axis == 0 ? direction.x : axis == 1 ? direction.y : direction.z) = q % 4 < 2 ? 1 : -1;
        tree.along_line({at[0], at[1], at[2]}, direction, found);
        EXPECT_EQ(found, expected) << "line " << q;
    }
}

// Slanted lines through corners of the boxes, some with components too
// small or too large to invert: the tree prunes its nodes by a quicker
// test, which must never lose a box the test of each box finds.
TEST(BooleanBoxTree, SlantedLinesFindWhatTestingEveryBoxFinds)
{
    std::mt19937 random(11);
    const std::vector<BoxTree::Box> boxes = random_boxes(random, 2000);
    const BoxTree tree(boxes);
    std::uniform_real_distribution<double> unit(-1, 1);
    const double scales[] = {1, 1e-3, 1e-250, 1e250, 0};
    std::vector<int> found, expected;
    for (int q = 0; q < 400; q++) {
        const BoxTree::Box &corner_of = boxes[random() % boxes.size()];
        double point[3], direction[3];
        for (int k = 0; k < 3; k++) {
            point[k] = random() % 2 ? corner_of.lo[k] : corner_of.hi[k];
            direction[k] = unit(random) * scales[(q + k * (q / 5)) % 5];
        }
        const Point3d_t at = {point[0], point[1], point[2]};
        const Point3d_t along = {direction[0], direction[1], direction[2]};
        expected.clear();
        for (int i = 0; i < (int)boxes.size(); i++)
            if (line_meets_box(boxes[i], at, along))
                expected.push_back(i);
        tree.along_line(at, along, found);
        EXPECT_EQ(found, expected) << "line " << q;
    }
}

TEST(BooleanBoxTree, SlantedLines)
{
    // The unit cube and a flat square at z = 3.
    const BoxTree tree(std::vector<BoxTree::Box>{{{0, 0, 0}, {1, 1, 1}}, {{0, 0, 3}, {1, 1, 3}}});
    struct Line {
        Point3d_t point, direction;
        std::vector<int> met;
    };
    const Line lines[] = {
        {{-1, -1, -1}, {1, 1, 1}, {0}},        // through the cube's diagonal
        {{0.5, 0.5, 5}, {0, 0.1, -1}, {0, 1}}, // down through both
        {{2, 0, 0}, {-1, 0.5, 0}, {0}},        // in the cube's bottom plane
        {{2, 0, 0}, {-1, 3, 0}, {}},           // past the cube's corner
        {{0, 0, 4}, {1, 1, -1}, {1}},          // the square's corner only
        {{-5, 0.5, 3}, {1, 0, 0}, {1}},        // in the square's plane
        {{-5, 0.5, 3.001}, {1, 0, 1e-12}, {}}, // just above it
    };
    std::vector<int> found;
    for (const Line &line : lines) {
        tree.along_line(line.point, line.direction, found);
        EXPECT_EQ(found, line.met) << line.point.x << " " << line.point.y << " " << line.point.z;
    }
    tree.overlapping({{0.5, 0.5, 1}, {2, 2, 2}}, found);
    EXPECT_EQ(found, std::vector<int>{0});
    const BoxTree empty(std::vector<BoxTree::Box>{});
    empty.along_line({0, 0, 0}, {1, 0, 0}, found);
    EXPECT_TRUE(found.empty());
}

// A face tilted 1e-7 off the x axis: the ray from below must find it, as it
// did before the tree, and only where it meets the face itself (seen along
// the normal, not along the axis the line-position test projects on, which
// took a point 0.05 beyond its edge for a hit).
TEST(BooleanBoxTree, RayFindsAFaceAlmostAlongItsProjectionAxis)
{
    const double tilt = 1e-7;
    BObject other;
    BVertex *a = other.addVertex({0, 0, 0}, BVERTEX_UNKNOWN);
    BVertex *b = other.addVertex({1, 0, -tilt}, BVERTEX_UNKNOWN);
    BVertex *c = other.addVertex({0, 1, 0}, BVERTEX_UNKNOWN);
    BFace *face = other.newFace(a, b, c, nullptr);
    ASSERT_NE(face, nullptr);
    other.addFace(face);
    other.computeBound();
    ASSERT_GT(face->normal.x, kBooleanTolerance);

    // The centroid (x, 0.5, -1), facing up: at x = -0.05 the ray passes the
    // face 0.05 beyond its edge from (0, 1, 0) to the origin.
    for (double x : {-0.05, 0.25}) {
        SCOPED_TRACE(x);
        BVertex p1({x - 0.1, 0.4, -1}, BVERTEX_UNKNOWN);
        BVertex p2({x + 0.1, 0.4, -1}, BVERTEX_UNKNOWN);
        BVertex p3({x, 0.7, -1}, BVERTEX_UNKNOWN);
        BFace probe(&p1, &p2, &p3, nullptr);
        probe.rayTraceClassify(&other);
        EXPECT_EQ(probe.status, x > 0 ? BFACE_INSIDE : BFACE_OUTSIDE);
    }
}

} // namespace
