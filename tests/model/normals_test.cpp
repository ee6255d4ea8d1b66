// Tests of surface normals, corner normals with the crease angle, and the
// refresh that recalculates only what an edit marked.
#include "model/corner_smoothing.h"
#include "model/corner_table.h"
#include "model/entity.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "support/concave_polygons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr float kTolerance = 1e-5f;
const float kHalfRoot2 = static_cast<float>(std::sqrt(0.5));

class Normals : public testing::Test {
protected:
    static void SetUpTestSuite() { init_classes(); }
    void TearDown() override
    {
        for (VorlObject *object : owned)
            object_delete(object);
    }

    // A new object deleted at the end of the test (children go with it).
    VorlObject *make_object()
    {
        VorlObject *object = vorl_new_object();
        owned.push_back(object);
        return object;
    }

    std::vector<VorlObject *> owned;
};

Vertex *add_vertex(VorlObject *object, point3_t p)
{
    Vertex *vertex = new_vertex_set(p.x, p.y, p.z);
    object_add_vertex(object, vertex);
    return vertex;
}

Surface *add_surface(VorlObject *object, std::initializer_list<Vertex *> corners)
{
    Surface *surface = new_surface();
    for (Vertex *vertex : corners)
        surface_add_vertex(surface, vertex, 0, 0);
    object_add_surface(object, surface);
    return surface;
}

svertex_t *corner_at(Surface *surface, Vertex *vertex)
{
    return surface_get_svertex(surface, vertex);
}

void expect_point(const point3_t &actual, point3_t expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

bool same_point(const point3_t &a, const point3_t &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Two unit quads meeting at 90 degrees along the edge e0-e1 (an L seen
// from +x):
//
//   a1 ---- a0         A lies in z = 0 and faces +z,
//   |   A    |         B lies in y = 0 and faces -y;
//   e0 ---- e1         both are counter-clockwise seen from outside.
//   |   B    |
//   b0 ---- b1  (z = -1)
struct LShape {
    Vertex *e0, *e1, *a0, *a1, *b0, *b1;
    Surface *a, *b;
};

LShape make_l_shape(VorlObject *object)
{
    LShape l;
    l.e0 = add_vertex(object, {0, 0, 0});
    l.e1 = add_vertex(object, {1, 0, 0});
    l.a0 = add_vertex(object, {1, 1, 0});
    l.a1 = add_vertex(object, {0, 1, 0});
    l.b0 = add_vertex(object, {0, 0, -1});
    l.b1 = add_vertex(object, {1, 0, -1});
    l.a = add_surface(object, {l.e0, l.e1, l.a0, l.a1});
    l.b = add_surface(object, {l.e1, l.e0, l.b0, l.b1});
    return l;
}

// Normal and centre of one surface, from positions and one drag offset.
TEST_F(Normals, SurfaceNormalAndCentreTable)
{
    struct Case {
        const char *name;
        std::vector<point3_t> corners;
        int dragged;     // corner whose vertex carries an offset, or -1
        point3_t offset; // the offset
        point3_t normal;
        point3_t centre;
    };
    const float r5 = 1 / std::sqrt(5.0f);
    static const Case kCases[] = {
        {"counter-clockwise triangle faces +z",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, -1, {}, {0, 0, 1}, {1 / 3.0f, 1 / 3.0f, 0}},
        {"clockwise triangle faces -z",
         {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, -1, {}, {0, 0, -1}, {1 / 3.0f, 1 / 3.0f, 0}},
        // A fan from the first corner would give (1, -1, 2) / sqrt(6).
        {"bent quad sums consecutive triples",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, -1, {}, {r5, 0, 2 * r5},
         {0.5f, 0.5f, 0.25f}},
        {"collinear corners keep a zero normal",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, -1, {}, {0, 0, 0}, {1, 0, 0}},
        // The third corner is shown at (0, 0, 1): the normal follows the
        // drag, the centre stays on the stored positions.
        {"drag offset turns the normal, not the centre",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 2, {0, -1, 1}, {0, -1, 0}, {1 / 3.0f, 1 / 3.0f, 0}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        VorlObject *object = make_object();
        Surface *surface = new_surface();
        for (size_t i = 0; i < c.corners.size(); i++) {
            Vertex *vertex = add_vertex(object, c.corners[i]);
            if (static_cast<int>(i) == c.dragged)
                vertex_set_offset(vertex, c.offset);
            surface_add_vertex(surface, vertex, 0, 0);
        }
        object_add_surface(object, surface);
        surface->normal = {7, 7, 7};
        surface->needs_recalc = 1;
        surface_calc_normal(surface);
        expect_point(surface->normal, c.normal);
        expect_point(surface->centre, c.centre);
        EXPECT_EQ(surface->needs_recalc, 0);
    }
}

// A polygon's normal follows the turning of its corners wherever its
// reflex corners fall in the corner order: counter-clockwise faces +z,
// clockwise -z; by the surface and through the flat corner table alike.
TEST_F(Normals, ConcavePolygonsFaceTheWayTheyTurn)
{
    for (const fixture::NamedPolygon &polygon : fixture::concave_ccw_polygons())
        for (bool clockwise : {false, true}) {
            SCOPED_TRACE(polygon.name + (clockwise ? ", clockwise" : ""));
            std::vector<point3_t> corners = polygon.corners;
            if (clockwise)
                std::reverse(corners.begin(), corners.end());
            VorlObject *object = make_object();
            Surface *surface = new_surface();
            for (const point3_t &corner : corners)
                surface_add_vertex(surface, add_vertex(object, corner), 0, 0);
            object_add_surface(object, surface);
            const point3_t facing = {0, 0, clockwise ? -1.0f : 1.0f};
            surface_calc_normal(surface);
            EXPECT_TRUE(same_point(surface->normal, facing));
            surface->normal = {0, 0, 0};
            for (listitem *v = object->vertexlist; v; v = v->next)
                static_cast<Vertex *>(v->data)->dirty = 1;
            ASSERT_TRUE(recalc_moved_normals_by_table(object));
            EXPECT_TRUE(same_point(surface->normal, facing));
        }
}

TEST_F(Normals, TwoCornerSurfaceKeepsNormalAndCentre)
{
    VorlObject *object = make_object();
    Vertex *a = add_vertex(object, {0, 0, 0});
    Vertex *b = add_vertex(object, {4, 0, 0});
    Surface *line = add_surface(object, {a, b});
    line->normal = {0, 1, 0};
    line->centre = {5, 5, 5};
    line->needs_recalc = 1;

    surface_calc_normal(line);

    expect_point(line->normal, {0, 1, 0});
    expect_point(line->centre, {5, 5, 5});
    EXPECT_EQ(line->needs_recalc, 0);
}

// Corner normals of the L for each crease angle, through the forced
// recalculation and through a refresh of a fresh object (everything is
// marked dirty when it is built); both must agree.
TEST_F(Normals, CreaseAngleTable)
{
    struct Case {
        float crease;
        bool smoothed; // shared corners take the sum of both normals
    };
    static const Case kCases[] = {{0, false}, {45, false}, {100, true}, {180, true}};
    const point3_t up = {0, 0, 1}, front = {0, -1, 0};
    const point3_t both = {0, -kHalfRoot2, kHalfRoot2};
    for (bool forced : {true, false}) {
        for (const Case &c : kCases) {
            SCOPED_TRACE(testing::Message()
                         << "crease " << c.crease << (forced ? " forced" : " refresh"));
            VorlObject *object = make_object();
            object->crease = c.crease;
            LShape l = make_l_shape(object);
            if (forced)
                object_calc_normals_force(object);
            else
                object_calc_normals(object);

            expect_point(l.a->normal, up);
            expect_point(l.b->normal, front);
            for (Vertex *shared : {l.e0, l.e1}) {
                expect_point(corner_at(l.a, shared)->normal, c.smoothed ? both : up);
                expect_point(corner_at(l.b, shared)->normal, c.smoothed ? both : front);
            }
            for (Vertex *own : {l.a0, l.a1})
                expect_point(corner_at(l.a, own)->normal, up);
            for (Vertex *own : {l.b0, l.b1})
                expect_point(corner_at(l.b, own)->normal, front);
            EXPECT_EQ(object->normals_dirty, 0);
        }
    }
}

// A vertex shared by more surfaces than the gathering threshold (64): 40
// flat triangles (+z), 40 tilted by 45 degrees and one polygon with two
// corners there. Each corner at the centre must be what the definition
// gives: its surface's normal plus the normal of every other surface there
// within the crease angle, normalised.
TEST_F(Normals, BigFanCentreFollowsTheCreaseAngle)
{
    for (float crease : {30.0f, 60.0f}) {
        SCOPED_TRACE(testing::Message() << "crease " << crease);
        VorlObject *object = make_object();
        object->crease = crease;
        Vertex *centre = add_vertex(object, {0, 0, 0});
        std::vector<Surface *> at_centre; // one entry per corner at the centre
        for (int i = 0; i < 80; i++) {
            float h = i < 40 ? 0.0f : 1.0f;
            Vertex *a = add_vertex(object, {1, float(i), h});
            Vertex *b = add_vertex(object, {1, float(i + 1), h});
            at_centre.push_back(add_surface(object, {centre, a, b}));
        }
        Vertex *c = add_vertex(object, {2, 0, 0});
        Vertex *d = add_vertex(object, {2, 1, 0});
        Surface *twice = add_surface(object, {centre, c, d, centre});
        at_centre.push_back(twice);
        at_centre.push_back(twice);
        object_calc_normals_force(object);

        const float cos_crease = std::cos(crease * float(M_PI) / 180);
        for (Surface *surface : at_centre) {
            point3_t expected = surface->normal;
            for (Surface *other : at_centre) {
                const point3_t &n = other->normal;
                const point3_t &m = surface->normal;
                if (other != surface && m.x * n.x + m.y * n.y + m.z * n.z > cos_crease) {
                    expected.x += n.x;
                    expected.y += n.y;
                    expected.z += n.z;
                }
            }
            normalize_point(&expected);
            expect_point(corner_at(surface, centre)->normal, expected);
        }
        // The flat ones stay flat below 45 degrees and lean above it.
        EXPECT_EQ(corner_at(at_centre[0], centre)->normal.x == 0.0f, crease < 45);
    }
}

// A vertex of a child moves; refreshing the parent must recalculate the
// child's surface at it (the parent's pass must not take the child's dirty
// marks before the child spreads them), and leave everything clean.
TEST_F(Normals, ChildVertexMovedRefreshedThroughParent)
{
    for (bool parent_has_surfaces : {false, true}) {
        SCOPED_TRACE(parent_has_surfaces ? "parent with a surface" : "empty parent");
        VorlObject *parent = make_object();
        if (parent_has_surfaces) {
            Vertex *p0 = add_vertex(parent, {5, 0, 0});
            Vertex *p1 = add_vertex(parent, {6, 0, 0});
            Vertex *p2 = add_vertex(parent, {5, 1, 0});
            add_surface(parent, {p0, p1, p2});
        }
        VorlObject *child = vorl_new_object();
        ASSERT_EQ(object_add_child(parent, child), 1);
        LShape l = make_l_shape(child);
        object_calc_normals_force(parent);
        expect_point(l.a->normal, {0, 0, 1});

        point3_t lifted = {1, 1, 1};
        vertex_set_point(l.a0, &lifted);
        object_calc_normals(parent);

        // (0,0,0), (1,0,0), (1,1,1), (0,1,0): (0,-1,1) + (-1,-1,1), unit.
        expect_point(l.a->normal, {-1 / 3.0f, -2 / 3.0f, 2 / 3.0f});
        expect_point(corner_at(l.a, l.a0)->normal, {-1 / 3.0f, -2 / 3.0f, 2 / 3.0f});
        EXPECT_EQ(l.a->needs_recalc, 0);
        for (listitem *v = child->vertexlist; v; v = v->next)
            EXPECT_EQ(static_cast<Vertex *>(v->data)->dirty, 0);
    }
}

// A 5 x 5 grid of vertices (4 x 4 quads). After every normal is set to a
// sentinel and every mark cleared, vertex (1, 1) moves: the refresh must
// recalculate exactly the four quads at it, and exactly the corners at the
// vertices of those quads (the 3 x 3 block around it), in any quad.
TEST_F(Normals, DirtyRefreshIsLocal)
{
    constexpr int kSide = 5;
    const point3_t kSentinel = {9, 9, 9};
    VorlObject *object = make_object();
    Vertex *grid[kSide][kSide];
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++)
            grid[y][x] = add_vertex(object, {float(x), float(y), 0});
    struct Quad {
        int x, y;
        Surface *surface;
    };
    std::vector<Quad> quads;
    for (int y = 0; y + 1 < kSide; y++)
        for (int x = 0; x + 1 < kSide; x++)
            quads.push_back({x, y,
                             add_surface(object, {grid[y][x], grid[y][x + 1], grid[y + 1][x + 1],
                                                  grid[y + 1][x]})});
    object_calc_normals_force(object);
    for (const Quad &q : quads) {
        q.surface->normal = kSentinel;
        q.surface->needs_recalc = 0;
        for (listitem *c = q.surface->corners; c; c = c->next)
            static_cast<svertex_t *>(c->data)->normal = kSentinel;
    }
    for (listitem *v = object->vertexlist; v; v = v->next)
        static_cast<Vertex *>(v->data)->dirty = 0;
    object->geometry_changed = 0;

    point3_t moved = {1, 1, 0.5f};
    vertex_set_point(grid[1][1], &moved);
    object->refresh();

    for (const Quad &q : quads) {
        SCOPED_TRACE(testing::Message() << "quad " << q.x << "," << q.y);
        const bool at_moved_vertex = q.x <= 1 && q.y <= 1;
        EXPECT_EQ(!same_point(q.surface->normal, kSentinel), at_moved_vertex);
        for (int corner = 0; corner < 4; corner++) {
            static const int kOffsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            const int x = q.x + kOffsets[corner][0], y = q.y + kOffsets[corner][1];
            const bool in_block = x <= 2 && y <= 2;
            svertex_t *c = surface_get_svertex_at(q.surface, corner);
            EXPECT_EQ(!same_point(c->normal, kSentinel), in_block) << "corner at " << x << "," << y;
        }
    }
}

// A hand-made subdivided copy: each copy vertex stands on one control
// vertex with weight 1. Moving a control vertex and refreshing moves the
// copy and recalculates its normals; copies of an object whose geometry
// changed are left alone (their weights may name freed vertices).
TEST_F(Normals, SubdividedCopyFollowsItsControlVertices)
{
    for (bool geometry_changed : {false, true}) {
        SCOPED_TRACE(geometry_changed ? "geometry changed" : "geometry unchanged");
        VorlObject *object = make_object();
        VorlObject *copy = vorl_new_object();
        Vertex *control[3];
        Vertex *image[3];
        const point3_t points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (int i = 0; i < 3; i++) {
            control[i] = add_vertex(object, points[i]);
            image[i] = add_vertex(copy, points[i]);
            vertex_weights_to_change(image[i])->append({control[i], 1.0f});
        }
        add_surface(object, {control[0], control[1], control[2]});
        Surface *copied = add_surface(copy, {image[0], image[1], image[2]});
        object_calc_normals_force(object);
        object_calc_normals_force(copy);
        object->subdivision_level = 1;
        object->subdivision_count = 1;
        object->subdivisions.append(copy);
        object->subdivisions_dirty = 0;

        // Turn the triangle to face -y: (0,0,0), (1,0,0), (0,0,1).
        point3_t raised = {0, 0, 1};
        vertex_set_point(control[2], &raised);
        object->geometry_changed = geometry_changed;
        object->refresh_subdivision();

        if (geometry_changed) {
            expect_point(image[2]->position, {0, 1, 0});
            expect_point(copied->normal, {0, 0, 1});
        } else {
            expect_point(image[2]->position, {0, 0, 1});
            expect_point(copied->normal, {0, -1, 0});
            expect_point(corner_at(copied, image[0])->normal, {0, -1, 0});
            EXPECT_EQ(image[2]->dirty, 0);
        }
    }
}

// The corner table serves an object only while each corner's vertex is in
// its vertex list, once: otherwise it refuses and changes nothing (no
// vertex is cleaned, no index word left set), and the list walk takes the
// normals instead.
TEST_F(Normals, CornerTableRefusesVerticesListedTwiceOrNotAtAll)
{
    enum Fault { kNone, kListedTwice, kUnlisted };
    for (Fault fault : {kNone, kListedTwice, kUnlisted}) {
        SCOPED_TRACE(fault);
        VorlObject *object = make_object();
        Vertex *a = add_vertex(object, {0, 0, 0});
        Vertex *b = add_vertex(object, {1, 0, 0});
        Vertex *c = add_vertex(fault == kUnlisted ? make_object() : object, {0, 1, 0});
        Vertex *d = add_vertex(object, {1, 1, 0});
        add_surface(object, {a, b, c});
        add_surface(object, {b, d, c});
        if (fault == kListedTwice)
            object_add_vertex(object, b);
        for (Vertex *vertex : {a, b, c, d})
            vertex->dirty = 1;

        EXPECT_EQ(recalc_moved_normals_by_table(object), fault == kNone);
        for (Vertex *vertex : {a, b, c, d}) {
            EXPECT_EQ(vertex->dirty, fault == kNone ? 0 : 1);
            EXPECT_EQ(vertex->index, 0);
        }
        if (fault == kListedTwice) {
            list_remove_item(&object->vertexlist, b);
            object->numvert--;
        }
    }
}

} // namespace

// A patch made for the marks of a move recalculates the same normals as the
// dirty refresh, bit for bit, at every step of a drag's offsets; a fan
// centre of 80 triangles takes the grouped path.
TEST_F(Normals, PatchGivesWhatTheDirtyRefreshGives)
{
    VorlObject *object = make_object();
    object->crease = 60;
    Vertex *centre = add_vertex(object, {0, 0, 0});
    std::vector<Vertex *> rim;
    for (int i = 0; i <= 80; i++)
        rim.push_back(add_vertex(object, {1, float(i), i < 40 ? 0.0f : 1.0f}));
    for (int i = 0; i < 80; i++)
        add_surface(object, {centre, rim[i], rim[i + 1]});
    LShape l = make_l_shape(object);
    object_calc_normals_force(object);

    // What a drag of the centre and one corner of the L marks.
    for (listitem *v = object->vertexlist; v; v = v->next)
        static_cast<Vertex *>(v->data)->dirty = 0;
    centre->dirty = 1;
    l.a0->dirty = 1;
    object->dirty_affected_surfaces_and_vertex();
    NormalsPatch patch(object);
    ASSERT_FALSE(patch.empty());

    auto normals = [object] {
        std::vector<point3_t> all;
        for (listitem *s = object->surfacelist; s; s = s->next) {
            Surface *surface = static_cast<Surface *>(s->data);
            all.push_back(surface->normal);
            for (listitem *c = surface->corners; c; c = c->next)
                all.push_back(static_cast<svertex_t *>(c->data)->normal);
        }
        return all;
    };
    for (float step : {0.3f, -0.7f}) {
        SCOPED_TRACE(step);
        vertex_set_offset(centre, {0, step, step});
        vertex_set_offset(l.a0, {step, 0, -step});
        patch.recalc();
        const std::vector<point3_t> patched = normals();
        object->calc_dirty_surface_normals(0);
        object->calc_dirty_vertex_normals(0);
        const std::vector<point3_t> refreshed = normals();
        ASSERT_EQ(patched.size(), refreshed.size());
        for (size_t i = 0; i < patched.size(); i++)
            EXPECT_TRUE(same_point(patched[i], refreshed[i])) << i;
    }
    EXPECT_EQ(l.a->needs_recalc, 1) << "the marks stay for the next step";
    vertex_set_offset(centre, {0, 0, 0});
    vertex_set_offset(l.a0, {0, 0, 0});
}

// The batched normalisation gives normalize_point's bits for every point,
// whatever group of four it falls in: lengths that round differently when
// divided in float or with a fused multiply-add, a zero sum among others
// (taken as (1, 0, 0)), a tiny and a huge one, a NaN, and a count that
// leaves points over after the last whole group.
TEST(NormalizePoints, SameBitsAsOneByOne)
{
    const std::vector<point3_t> points = {
        {0.3f, -0.7f, 0.1f},   {1, 1, 1},          {0, 0, 0},           {-0.0f, 0, 0},
        {3.0f, 4.0f, 12.0f},   {1e-30f, 2e-30f, 0}, {1e30f, -1e30f, 3e29f}, {0.1f, 0.2f, 0.3f},
        {NAN, 1, 0},           {0.577f, 0.577f, 0.578f}, {-2, 0.5f, 7}};
    std::vector<float> x, y, z;
    for (const point3_t &p : points) {
        x.push_back(p.x);
        y.push_back(p.y);
        z.push_back(p.z);
    }
    normalize_points(x.data(), y.data(), z.data(), points.size());
    for (size_t i = 0; i < points.size(); i++) {
        point3_t expected = points[i];
        normalize_point(&expected);
        const point3_t batched = {x[i], y[i], z[i]};
        EXPECT_EQ(std::memcmp(&batched, &expected, sizeof expected), 0)
            << "point " << i << ": " << batched.x << " " << batched.y << " " << batched.z;
    }
}
