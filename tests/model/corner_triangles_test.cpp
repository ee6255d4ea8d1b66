// corner_triangles_test.cpp: outlines of every shape the program can make
// (random points, crossing, non-planar, repeated and collinear corners,
// huge and tiny, thousands of corners), from a fixed seed, cut into
// triangles that close up exactly where the outline does, cover a simple
// one without overlap, and come in bounded time; the crossing test that
// keeps them from GLU's tessellator.
#include "model/corner_triangles.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/triangulate.h"
#include "model/vertex.h"

#include "support/fixtures.h"
#include "support/time_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using Points = std::vector<point3_t>;
using Clock = std::chrono::steady_clock;

// Uniform in [low, high), the same on every library (mt19937's output is
// fixed by the standard, its distributions are not).
double uniform(std::mt19937 &random, double low, double high)
{
    return low + (high - low) * (random() / 4294967296.0);
}

// A star-shaped outline about the origin in the plane z = 0: corners at
// rising angles and random radii, so it never crosses itself.
Points star(std::mt19937 &random, int corners)
{
    Points points;
    for (int i = 0; i < corners; i++) {
        const double angle = 2 * M_PI * (i + uniform(random, 0.1, 0.9)) / corners;
        const double radius = uniform(random, 0.3, 1.0);
        points.push_back({float(radius * std::cos(angle)), float(radius * std::sin(angle)), 0});
    }
    return points;
}

Points scaled(Points points, float factor)
{
    for (point3_t &p : points)
        p = {p.x * factor, p.y * factor, p.z * factor};
    return points;
}

// The outline turned out of every coordinate plane.
Points tilted(Points points)
{
    for (point3_t &p : points)
        p = {0.8f * p.x + 0.36f * p.y, -0.48f * p.x + 1.24f * p.y, 0.5f * p.x + 0.6f * p.y};
    return points;
}

Points cloud(std::mt19937 &random, int corners, float depth)
{
    Points points;
    for (int i = 0; i < corners; i++)
        points.push_back({float(uniform(random, -1, 1)), float(uniform(random, -1, 1)),
                          float(uniform(random, -depth, depth))});
    return points;
}

struct Outline {
    std::string name;
    Points points;
    bool simple; // a planar outline that does not cross itself
};

std::vector<Outline> outlines()
{
    std::mt19937 random(20261217);
    std::vector<Outline> all;
    for (int corners : {4, 5, 9, 40}) {
        const std::string n = std::to_string(corners);
        all.push_back({"star " + n, star(random, corners), true});
        all.push_back({"tilted star " + n, tilted(star(random, corners)), true});
        all.push_back({"random points " + n, cloud(random, corners, 1), false});
        all.push_back({"flat random points " + n, cloud(random, corners, 0), false});
    }
    Points bumpy = star(random, 60);
    for (point3_t &p : bumpy)
        p.z = float(uniform(random, -0.3, 0.3));
    all.push_back({"non-planar star", bumpy, false});
    // Corners again in place: next to themselves and across the outline.
    Points repeated;
    for (const point3_t &p : star(random, 30))
        repeated.insert(repeated.end(), 1 + random() % 3, p);
    repeated.insert(repeated.begin() + 20, repeated[5]);
    all.push_back({"repeated corners", repeated, false});
    Points line;
    for (int i = 0; i < 12; i++)
        line.push_back({float(uniform(random, 0, 4)), 1, 2});
    all.push_back({"collinear", line, false});
    Points straight_sides = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0},
                             {3, 2, 0}, {2, 2, 0}, {1, 1, 0}, {0, 2, 0}, {0, 1, 0}};
    all.push_back({"straight sides", straight_sides, true});
    all.push_back({"huge star", scaled(star(random, 30), 1e30f), true});
    all.push_back({"tiny star", scaled(star(random, 30), 1e-30f), true});
    all.push_back({"star of 5000", tilted(star(random, 5000)), true});
    all.push_back({"band of 3000", cloud(random, 3000, 0.05f), false});
    return all;
}

// Twice the signed area of the triangle a, b, c in the plane.
double turn(const PlanePoint &a, const PlanePoint &b, const PlanePoint &c)
{
    return (b.s - a.s) * (c.t - a.t) - (b.t - a.t) * (c.s - a.s);
}

double twice_area(const std::vector<PlanePoint> &p)
{
    double sum = 0;
    for (size_t i = 0; i < p.size(); i++)
        sum += p[i].s * p[(i + 1) % p.size()].t - p[(i + 1) % p.size()].s * p[i].t;
    return sum;
}

using Key = std::tuple<float, float, float>;

Key key_of(const point3_t &p)
{
    return Key(p.x, p.y, p.z);
}

// Whether the triangles' sides, taken with their direction, leave exactly
// the outline's: then they close up where it does, as a surface of a
// closed mesh must (edges of no length aside).
bool closes_like(const Points &outline, const std::vector<Points> &triangles)
{
    std::map<std::pair<Key, Key>, int> net;
    auto walk = [&](const point3_t &a, const point3_t &b, int step) {
        const Key from = key_of(a), to = key_of(b);
        if (from < to)
            net[{from, to}] += step;
        else if (to < from)
            net[{to, from}] -= step;
    };
    for (size_t i = 0; i < outline.size(); i++)
        walk(outline[i], outline[(i + 1) % outline.size()], -1);
    for (const Points &t : triangles)
        for (int k = 0; k < 3; k++)
            walk(t[k], t[(k + 1) % 3], 1);
    return std::all_of(net.begin(), net.end(), [](const auto &e) { return e.second == 0; });
}

TEST(CornerTriangles, EveryOutlineIsCutWholeAndInBoundedTime)
{
    for (const Outline &outline : outlines()) {
        SCOPED_TRACE(outline.name);
        const Points &points = outline.points;
        const size_t n = points.size();
        const Clock::time_point start = Clock::now();
        const std::vector<PlanePoint> plane = polygon_in_plane(points.data(), n);
        std::vector<uint32_t> places;
        corner_triangles(plane, &places);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), scaled_seconds(0.5));

        ASSERT_EQ(places.size(), 3 * (n - 2));
        std::vector<Points> triangles;
        double twice_sum = 0, twice_covered = 0, largest = 0;
        int flat = 0;
        for (size_t k = 0; k < places.size(); k += 3) {
            const uint32_t a = places[k], b = places[k + 1], c = places[k + 2];
            ASSERT_TRUE(a < n && b < n && c < n);
            triangles.push_back({points[a], points[b], points[c]});
            const double t = turn(plane[a], plane[b], plane[c]);
            twice_sum += t;
            twice_covered += std::fabs(t);
            largest = std::max(largest, std::fabs(t));
            const bool at_one_place = key_of(points[a]) == key_of(points[b]) ||
                                      key_of(points[b]) == key_of(points[c]) ||
                                      key_of(points[c]) == key_of(points[a]);
            if (t == 0 && !at_one_place)
                flat++;
            if (outline.simple) {
                EXPECT_GT(t, 0) << "triangle " << k / 3 << " faces away or has no area";
            }
        }
        EXPECT_TRUE(closes_like(points, triangles));
        // Seen along the plane's axis the outline's area is positive and the
        // triangles' signed areas add up to it, whatever its shape; a simple
        // one they cover without overlap.
        const double outline_area = twice_area(plane);
        EXPECT_GE(outline_area, 0);
        EXPECT_NEAR(twice_sum, outline_area, 1e-9 * std::max(twice_covered, largest * n));
        if (outline.simple) {
            EXPECT_NEAR(twice_covered, outline_area, 1e-9 * twice_covered);
            EXPECT_EQ(flat, 0);
        }
        if (outline.name == "collinear")
            continue;
        EXPECT_EQ(flat, 0) << "a triangle of no area between three places";
    }
}

// The corners of each triangle surface in the list.
std::vector<Points> triangle_corners(listitem *triangles)
{
    std::vector<Points> all;
    for (listitem *link = triangles; link; link = link->next) {
        Surface *triangle = static_cast<Surface *>(link->data);
        Points corners;
        for (listitem *c = triangle->corners; c; c = c->next)
            corners.push_back(static_cast<svertex_t *>(c->data)->vertex->position);
        all.push_back(corners);
    }
    return all;
}

// Through the tessellator and its fall-backs: every outline comes back
// whole, in bounded time, also where GLU's sweep would cross thousands of
// edges; an outline GLU would see crossing is flagged, as GLU would have.
TEST(CornerTriangles, SurfacesAreTriangulatedWholeInBoundedTime)
{
    fixture::reset_scene();
    for (const Outline &outline : outlines()) {
        SCOPED_TRACE(outline.name);
        std::vector<int> ring(outline.points.size());
        for (size_t i = 0; i < ring.size(); i++)
            ring[i] = (int)i;
        VorlObject *object = fixture::mesh("outline", outline.points, {ring});
        Surface *surface = static_cast<Surface *>(object->surfacelist->data);
        const bool crossing =
            tessellator_sees_crossing(outline.points.data(), outline.points.size());
        if (outline.simple) {
            EXPECT_FALSE(crossing);
        } else if (outline.name.find("random") != std::string::npos && outline.points.size() > 5) {
            EXPECT_TRUE(crossing);
        }
        const Clock::time_point start = Clock::now();
        listitem *triangles = surface_get_triangulations(surface);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), scaled_seconds(1.0));
        if (crossing) {
            EXPECT_EQ(surface->triangulation_failed, 1);
        }
        EXPECT_TRUE(closes_like(outline.points, triangle_corners(triangles)));
        vorl_surfacelist_free(&triangles);
        object_free(object);
    }
}

// The test answers as GLU finds: outlines it takes and outlines it rejects
// for want of a combine callback, along whichever axis it projects.
TEST(CornerTriangles, CrossingAsTheTessellatorSeesIt)
{
    const struct {
        const char *name;
        Points points;
        bool crossing;
    } kCases[] = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false},
        {"bow-tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, true},
        {"bow-tie standing in y = 2", {{0, 2, 0}, {1, 2, 1}, {1, 2, 0}, {0, 2, 1}}, true},
        // Touching at a corner is no crossing: GLU joins the two there.
        {"figure eight through a corner",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}},
         false},
        {"corner on a side", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0, 0}, {0, 2, 0}}, false},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {2, 2, 2}}, false},
        {"one place", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, false},
        // Folded: seen along the axis GLU picks for it, it crosses.
        {"folded quad", {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}}, true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tessellator_sees_crossing(c.points.data(), c.points.size()), c.crossing);
    }
}

} // namespace
