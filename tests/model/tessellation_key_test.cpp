// Tests of reusing the tessellator's triangles by tessellation key: every
// polygon must get exactly the triangles, corner order and list order the
// tessellator itself gives it.
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/tessellation_key.h"
#include "model/triangulate.h"
#include "model/vertex.h"
#include "support/fixtures.h"
#include "support/solid_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

class TessellationKey : public testing::Test {
protected:
    // Each test starts from a scene reset through the shared fixtures.
    void SetUp() override { fixture::reset_scene(); }
};

// An object of one polygon through the points.
VorlObject *polygon(const std::vector<point3_t> &points)
{
    VorlObject *object = vorl_new_object();
    Surface *surface = new_surface();
    // Each point becomes a new vertex of the object and the next corner of the surface, so the
    // corner order is the order of the points.
    for (point3_t p : points)
        surface_add_vertex(surface, object_add_new_vertex(object, &p), 0, 0);
    object_add_surface(object, surface);
    return object;
}

// Flattens the tessellator's triangles, which are small surfaces of their own, into three vertices
// per triangle in list order: the form that surface_triangle_vertices fills.
std::vector<Vertex *> tessellator_vertices(Surface *surface)
{
    std::vector<Vertex *> vertices;
    listitem *triangles = surface_get_triangulations(surface);
    for (listitem *t = triangles; t; t = t->next)
        for (listitem *c = static_cast<Surface *>(t->data)->corners; c; c = c->next)
            vertices.push_back(static_cast<svertex_t *>(c->data)->vertex);
    // Only the vertex pointers are kept, so the triangle list is freed before returning.
    vorl_surfacelist_free(&triangles);
    return vertices;
}

// Every polygon of the objects twice: once so that each key is learnt, then
// each compared with the tessellator's own triangles.
void expect_tessellator_triangles(const std::vector<VorlObject *> &objects)
{
    // First pass: results are thrown away; it only lets each polygon's key be learnt, so the
    // second pass reuses triangles.
    for (VorlObject *object : objects)
        for (listitem *s = object->surfacelist; s; s = s->next) {
            std::vector<Vertex *> ignored;
            surface_triangle_vertices(static_cast<Surface *>(s->data), &ignored);
        }
    // Every mismatch is counted, but only the first five are reported, so a case of 20000 polygons
    // cannot flood the output.
    int mismatches = 0;
    for (VorlObject *object : objects)
        for (listitem *s = object->surfacelist; s; s = s->next) {
            auto *surface = static_cast<Surface *>(s->data);
            std::vector<Vertex *> reused;
            const int count = surface_triangle_vertices(surface, &reused);
            const std::vector<Vertex *> expected = tessellator_vertices(surface);
            // The returned count is of triangles, and the vector must hold three vertices for
            // each.
            EXPECT_EQ(size_t(count) * 3, reused.size());
            // Whole vectors are compared, so vertices, corner order and triangle order must all
            // match.
            if (reused != expected && ++mismatches <= 5)
                ADD_FAILURE() << object->name << " surface " << list_index(object->surfacelist, surface)
                              << " of " << surface->corner_count << " corners";
        }
    EXPECT_EQ(mismatches, 0);
}

// Applies m to (x, y, z), then adds offset. With m the identity, (1, 2, 3) and a zero offset give
// (1, 2, 3).
point3_t rotated(const double m[3][3], double x, double y, double z, const point3_t &offset)
{
    return {float(m[0][0] * x + m[0][1] * y + m[0][2] * z + offset.x),
            float(m[1][0] * x + m[1][1] * y + m[1][2] * z + offset.y),
            float(m[2][0] * x + m[2][1] * y + m[2][2] * z + offset.z)};
}

// Convex triangles and quads, slightly bent out of their planes, in random
// planes, either way round, of sizes from 1e-3 to 1e3.
std::vector<VorlObject *> random_convex_polygons(int how_many)
{
    // A fixed seed makes every run test the same polygons.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<VorlObject *> objects;
    for (int i = 0; i < how_many; i++) {
        // Taking b as acos of a uniform value in [-1, 1] spreads the plane normals evenly over the
        // sphere.
        const double a = 2 * M_PI * unit(random), b = std::acos(2 * unit(random) - 1),
                     c = 2 * M_PI * unit(random);
        // A rotation by the Euler angles a, b, c in z-x-z order.
        const double m[3][3] = {
            {std::cos(a) * std::cos(c) - std::sin(a) * std::cos(b) * std::sin(c),
             -std::cos(a) * std::sin(c) - std::sin(a) * std::cos(b) * std::cos(c),
             std::sin(a) * std::sin(b)},
            {std::sin(a) * std::cos(c) + std::cos(a) * std::cos(b) * std::sin(c),
             -std::sin(a) * std::sin(c) + std::cos(a) * std::cos(b) * std::cos(c),
             -std::cos(a) * std::sin(b)},
            {std::sin(b) * std::sin(c), std::sin(b) * std::cos(c), std::cos(b)}};
        // Cases alternate between triangles (even i) and quads (odd i).
        const int corners = 3 + i % 2;
        // Sizes are log-uniform from 1e-3 to 1e3. A draw of 0.5 gives 10^0 = 1.
        const double size = std::pow(10.0, 6 * unit(random) - 3);
        const point3_t offset = {float(size * (unit(random) - 0.5)), float(size * unit(random)),
                                 float(-size * unit(random))};
        std::vector<double> angles;
        for (int k = 0; k < corners; k++)
            angles.push_back(2 * M_PI * unit(random));
        // Sorted angles on the ellipse of semi-axes size and size/2 give corners in order around a
        // convex outline.
        std::sort(angles.begin(), angles.end());
        // Reversal applies when i % 4 is 2 or 3. So i = 0 gives a triangle and i = 1 a quad, one
        // way round; i = 2 and i = 3 give the same kinds the other way round.
        if (i % 4 >= 2)
            std::reverse(angles.begin(), angles.end());
        std::vector<point3_t> points;
        for (double angle : angles)
            points.push_back(rotated(m, size * std::cos(angle), 0.5 * size * std::sin(angle),
                                     0.05 * size * (unit(random) - 0.5), offset));
        objects.push_back(polygon(points));
    }
    return objects;
}

TEST_F(TessellationKey, ReusedTrianglesAreTheTessellators)
{
    // Objects come from a generator, so each case is built only when its turn comes in the loop.
    struct Case {
        const char *name;
        std::function<std::vector<VorlObject *>()> objects;
    };
    const Case cases[] = {
        {"spheres of the boolean benchmark",
         [] {
             return std::vector<VorlObject *>{
                 solid::sphere("a", {0, 0, 0}, 1, 500, 201),
                 solid::sphere("b", {0.5f, 0, 0}, 1, 200, 51)};
         }},
        {"spheres and solids of the boolean tests",
         [] {
             return std::vector<VorlObject *>{
                 solid::sphere("ball", {0.5f, 0.1f, 0.05f}, 1, 48, 25),
                 solid::sphere("small", {0, 0, 0}, 1, 32, 16),
                 solid::cylinder("rod", {0, 0, 0}, 0.3, 3, 20, 2),
                 solid::turned_cube("cube", {0.5f, 0.5f, 0.5f}, 1, 30)};
         }},
        {"random convex polygons", [] { return random_convex_polygons(20000); }},
    };
    // Each case's objects are built, checked and freed before the next case starts.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<VorlObject *> objects = c.objects();
        expect_tessellator_triangles(objects);
        for (VorlObject *object : objects)
            object_free(object);
    }
}

TEST_F(TessellationKey, OnlyClearConvexTrianglesAndQuadsHaveKeys)
{
    struct Case {
        const char *name;
        std::vector<point3_t> points;
        bool keyed;
    };
    const Case cases[] = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true},
        {"square seen from behind", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, true},
        {"corners in a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false},
        {"a corner in a side", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, false},
        {"concave quad", {{0, 0, 0}, {2, 0, 0}, {1, 0.5f, 0}, {1, 2, 0}}, false},
        {"bow-tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, false},
        {"two corners on one point", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false},
        {"plane at 45 degrees between two axes", {{0, 0, 0}, {1, 1, 0}, {1, 1, 1}, {0, 0, 1}}, false},
        {"pentagon", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}}, false},
        {"corner at infinity", {{0, 0, 0}, {INFINITY, 0, 0}, {0, 1, 0}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VorlObject *object = polygon(c.points);
        auto *surface = static_cast<Surface *>(object->surfacelist->data);
        // A negative key means the polygon has none.
        EXPECT_EQ(tessellation_key(surface) >= 0, c.keyed);
        std::vector<Vertex *> reused;
        // Polygons without a key must still come out of the same call with exactly the
        // tessellator's triangles.
        surface_triangle_vertices(surface, &reused);
        EXPECT_EQ(reused, tessellator_vertices(surface));
        object_free(object);
    }
}

} // namespace
