// boolean_crossing_test.cpp: the exact test of a boolean result's drawn
// triangles for crossings, on pairs of triangles that meet in each way
// (sharing an edge, a corner or nothing), and the flat-drawing test of a
// polygon with corners in a line but for their rounding.
#include "modelling/boolean_crossing.h"
#include "modelling/boolean_flat_drawing.h"

#include "model/object.h"
#include "model/object_class.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A result of the polygons over the points, judged with empty inputs: every
// polygon counts as made by the cutting.
bool crosses(const std::vector<point3_t> &points, const std::vector<std::vector<int>> &polygons)
{
    VorlObject *result = fixture::mesh("result", points, polygons);
    VorlObject *a = new_object(OBJECT_NORMAL), *b = new_object(OBJECT_NORMAL);
    const bool crossing = result_crosses_itself(result, InputPoints(a, b));
    object_free(result);
    object_free(a);
    object_free(b);
    return crossing;
}

TEST(BooleanCrossing, TrianglesMeetingOnlyWhereTheyShareDoNotCross)
{
    fixture::reset_scene();
    const struct Row {
        const char *name;
        std::vector<point3_t> points;
        std::vector<std::vector<int>> polygons;
        bool crossing;
    } rows[] = {
        {"a closed tetrahedron",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}},
         false},
        {"an edge, the two flat side by side",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, -1, 0}},
         {{0, 1, 2}, {1, 0, 3}},
         false},
        {"an edge, folded onto each other",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
         {{0, 1, 2}, {1, 0, 3}},
         true},
        {"an edge, at an angle",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 0, 1}},
         {{0, 1, 2}, {1, 0, 3}},
         false},
        {"a corner, in one plane, apart",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
         {{0, 1, 2}, {0, 3, 4}},
         false},
        {"a corner, in one plane, overlapping",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0.5f, 0}},
         {{0, 1, 2}, {0, 4, 3}},
         true},
        {"a corner, the far edge of one through the other",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}},
         {{0, 1, 2}, {0, 3, 4}},
         true},
        {"a corner, the other standing on it",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {-1, -1, 1}, {-1, -2, 1}},
         {{0, 1, 2}, {0, 3, 4}},
         false},
        {"nothing shared, one through the other",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, {3, 3, 0}},
         {{0, 1, 2}, {3, 5, 4}},
         true},
        {"nothing shared, a corner of one inside the other",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}, {3, 3, 1}},
         {{0, 1, 2}, {3, 5, 4}},
         true},
        {"nothing shared, apart",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5f, 0.5f, 0.1f}, {0.5f, 0.5f, 1}, {3, 3, 1}},
         {{0, 1, 2}, {3, 5, 4}},
         false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(crosses(row.points, row.polygons), row.crossing) << row.name;
}

// A wall whose top edge holds points on a line but for the last bit of a
// float: the tessellator draws slivers across them, standing in the plane
// of the top. Cut at its corners it is drawn flat.
TEST(BooleanCrossing, WallWithRoundedPointsOnItsEdgeIsCutFlat)
{
    fixture::reset_scene();
    std::vector<point3_t> points = {{0, 0, -1}, {4, 1, -1}, {4, 1, 0}};
    // Points of the top edge from (4, 1, 0) back to (0, 0, 0), y rounded.
    for (int k = 1; k < 8; k++) {
        const float x = 4 - 0.5f * k;
        points.push_back({x, std::nextafter(x / 4, k % 2 ? 1.0f : -1.0f), 0});
    }
    points.push_back({0, 0, 0});
    std::vector<int> wall;
    for (int k = 0; k < int(points.size()); k++)
        wall.push_back(k);
    VorlObject *result = fixture::mesh("wall", points, {wall});
    Surface *surface = static_cast<Surface *>(result->surfacelist->data);
    EXPECT_FALSE(polygon_drawn_flat(surface)) << "drawn flat: the case shows nothing";
    VorlObject *a = new_object(OBJECT_NORMAL), *b = new_object(OBJECT_NORMAL);
    const int cut = cut_unflat_polygons(result, InputPoints(a, b));
    EXPECT_EQ(cut, 1);
    for (listitem *s = result->surfacelist; s; s = s->next)
        EXPECT_TRUE(polygon_drawn_flat(static_cast<Surface *>(s->data)));
    object_free(result);
    object_free(a);
    object_free(b);
}

} // namespace
