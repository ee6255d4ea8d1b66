// Tests of the primitive shape builders: counts, closed and outward-facing
// solids, plane shapes in their plane, sizes, documented orders and messages,
// and degenerate preferences (run these under ASan).
#include "model/count_bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "support/fixtures.h"
#include "support/memory_room_for_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Walks a listitem chain from the given head to its null next and casts each data pointer to T, so
// the vector keeps list order and an empty list gives an empty vector; the items stay owned by the
// list.
template <class T> std::vector<T *> items(listitem *list)
{
    std::vector<T *> result;
    for (; list; list = list->next)
        result.push_back(static_cast<T *>(list->data));
    return result;
}

// Puts every preference back when the test ends.
class PrefsGuard {
public:
    // Copies the whole global prefs when the guard is built, so any preference a test changes
    // afterwards is written back by the destructor, even when an ASSERT ends the test early.
    PrefsGuard() : saved_(prefs) {}
    ~PrefsGuard() { prefs = saved_; }

private:
    VorlPrefs saved_;
};

// Deletes the built object when the test ends.
struct Built {
    // Owned object, or null; a null object is left alone when the wrapper goes.
    VorlObject *object;
    explicit Built(VorlObject *o) : object(o) {}
    // Deletes with object_delete, so every builder result handed to a Built is freed at the end of
    // its scope, including when an ASSERT returns from the test body.
    ~Built()
    {
        if (object)
            object_delete(object);
    }
    // Copying is forbidden because two copies would both call object_delete on the same pointer.
    Built(const Built &) = delete;
    Built &operator=(const Built &) = delete;
    // Lets tests write built->numvert; it does not check for null, which is why each test asserts
    // the object first.
    VorlObject *operator->() const { return object; }
};

// Each test starts from a reset scene; guard_ is a member, so it copies prefs before SetUp runs
// and restores them after the test ends.
class Primitives : public testing::Test {
protected:
    void SetUp() override { fixture::reset_scene(); }
    PrefsGuard guard_;
};

using Builder = std::function<VorlObject *()>;

// Right-handed cross product: cross({1,0,0}, {0,1,0}) gives {0,0,1}.
point3_t cross(const point3_t &a, const point3_t &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const point3_t &a, const point3_t &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The vertex of each corner in corner-list order, so a ring a, b, c gives the sides a->b, b->c and
// c->a to the helpers below.
std::vector<Vertex *> corner_vertices(Surface *surface)
{
    std::vector<Vertex *> result;
    for (svertex_t *corner : items<svertex_t>(surface->corners))
        result.push_back(corner->vertex);
    return result;
}

// Edges of the polygons that break a closed, consistently oriented surface:
// every directed edge must occur once and its reverse once, so that each
// edge borders exactly two surfaces that run it in opposite directions.
int bad_edges(VorlObject *object)
{
    // Key is (from, to) in the direction the corners run; two triangles sharing side a-b the same
    // way both add to (a, b), giving it a count of 2.
    std::map<std::pair<Vertex *, Vertex *>, int> directed;
    for (Surface *surface : items<Surface>(object->surfacelist)) {
        std::vector<Vertex *> ring = corner_vertices(surface);
        for (size_t i = 0; i < ring.size(); i++)
            directed[{ring[i], ring[(i + 1) % ring.size()]}]++;
    }
    int bad = 0;
    for (const auto &entry : directed) {
        auto reverse = directed.find({entry.first.second, entry.first.first});
        // Bad when the side occurs more than once, or its reverse is missing or repeated. A lone
        // triangle gives 3, one per side; two triangles correctly sharing one side give 4, their
        // unshared sides.
        if (entry.second != 1 || reverse == directed.end() || reverse->second != 1)
            bad++;
    }
    return bad;
}

// Volume enclosed by the polygons (fans from each first corner); positive
// when they face outwards.
double signed_volume(VorlObject *object)
{
    // Sums the triple product p0 . (pi x pi+1) for each fan triangle, six times its signed volume
    // against the origin. For the tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) only the far face
    // adds anything: (1,0,0) . (1,0,0) = 1, so the result is 1/6.
    double six_v = 0;
    for (Surface *surface : items<Surface>(object->surfacelist)) {
        std::vector<Vertex *> ring = corner_vertices(surface);
        // A polygon of n corners gives n - 2 fan triangles; lines with two corners or fewer add
        // nothing.
        for (size_t i = 1; i + 1 < ring.size(); i++)
            six_v += dot(ring[0]->position, cross(ring[i]->position, ring[i + 1]->position));
    }
    return six_v / 6;
}

struct Box {
    point3_t min, max;
};

Box bounds(VorlObject *object)
{
    // Starts inverted at plus and minus 1e30 so the first vertex sets both ends; an object with no
    // vertices comes back with this inverted box.
    Box box = {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (Vertex *vertex : items<Vertex>(object->vertexlist)) {
        const point3_t &p = vertex->position;
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    return box;
}

// A tolerance of 0 makes EXPECT_NEAR demand exact equality, which several bounds checks below use.
void expect_box(const Box &box, point3_t min, point3_t max, float tolerance)
{
    EXPECT_NEAR(box.min.x, min.x, tolerance);
    EXPECT_NEAR(box.min.y, min.y, tolerance);
    EXPECT_NEAR(box.min.z, min.z, tolerance);
    EXPECT_NEAR(box.max.x, max.x, tolerance);
    EXPECT_NEAR(box.max.y, max.y, tolerance);
    EXPECT_NEAR(box.max.z, max.z, tolerance);
}

// Fails on NaN or an infinity in any coordinate, which is what a division by a zero segment count
// would leave.
bool all_finite(VorlObject *object)
{
    for (Vertex *vertex : items<Vertex>(object->vertexlist)) {
        const point3_t &p = vertex->position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    }
    return true;
}

// Sums each surface's stored corner_count rather than walking its corner list, so the tests check
// the counter the builders keep.
int total_corners(VorlObject *object)
{
    int corners = 0;
    for (Surface *surface : items<Surface>(object->surfacelist))
        corners += surface->corner_count;
    return corners;
}

// Axis 0 is x, 1 is y, and any other value z.
float coordinate(const point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Hands the callback a fresh empty object and returns whatever the callback returns; the tests
// pass the object_add_*_view calls, whose return is then owned by a Built.
VorlObject *added_to_new(const std::function<VorlObject *(VorlObject *)> &add)
{
    return add(vorl_new_object());
}

// Two corners in no particular order (the builders take them unsorted).
point3_t corner_p = {-1, 2, 0.5f};
// Together with corner_p this spans x from -1 to 3, y from -2 to 2 and z from 0.5 to 4.5, with
// centre (1, 0, 2.5); the bounds tests below expect these numbers.
point3_t corner_q = {3, -2, 4.5f};

// What a reader counts before it makes a sphere or a cylinder is what the
// builders then make, at any segment preferences.
TEST_F(Primitives, CountedSpheresAndCylindersAreWhatIsMade)
{
    // 5 segment counts x 2 triangle settings x 3 cap settings gives 30 runs, including 101, which
    // is odd and large.
    for (int segments : {3, 4, 7, 16, 101})
        for (int triangles : {0, 1})
            for (int caps : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << segments << " segments, triangles "
                                                << triangles << ", caps " << caps);
                // Both shapes take the same count, so one loop covers the sphere's and the
                // cylinder's segment preferences.
                prefs.num_surface_div = segments;
                prefs.cylinder_segments = segments;
                prefs.sphere_triangles = triangles;
                VorlObject *object = vorl_new_object();
                // The counters before the call; the difference afterwards is what the sphere
                // actually made, and is compared with what sphere_view_made predicts.
                RecordsMade before = records_made();
                ASSERT_NE(object_add_sphere_view(object, 1), nullptr);
                ShapeMade counted = sphere_view_made();
                EXPECT_EQ(double(records_made().surfaces - before.surfaces), counted.surfaces);
                EXPECT_EQ(double(records_made().vertices - before.vertices), counted.vertices);
                // Taken again because the cylinder is added to the same object; without this the
                // sphere's records would count towards the cylinder.
                before = records_made();
                ASSERT_NE(object_add_cylinder_view(object, 2, 1, 2, caps > 0, caps > 1), nullptr);
                // caps 0 gives no ends, 1 only the first end flag, 2 both, the same flags as the
                // call above.
                counted = cylinder_view_made(caps > 0, caps > 1);
                EXPECT_EQ(double(records_made().surfaces - before.surfaces), counted.surfaces);
                EXPECT_EQ(double(records_made().vertices - before.vertices), counted.vertices);
                object_delete(object);
            }
}

TEST_F(Primitives, CountsAndNamesFollowPreferences)
{
    struct Case {
        const char *name;
        std::function<void()> set;
        Builder build;
        int vertices, surfaces, corners;
        const char *object_name;
    };
    const auto none = [] {};
    // The numbers are worked from the shapes, as in these examples. Block 3 3 3: 4^3 - 2^3 = 56
    // lattice points on the surface and 6 x 9 = 54 quads. Block 1 2 4: 2 x 3 x 5 = 30 points, 2 x
    // (2 + 8 + 4) = 28 quads. Sphere 16: 15 rings of 16 plus 2 poles = 242, with 14 x 16 quads and
    // 32 pole triangles. Sphere 5: 4 x 5 + 2 = 22, 15 quads plus 10 triangles. Cylinder 12: 24 rim
    // vertices plus 2 centres, 12 sides plus 24 end triangles. Shapes added to an object keep that
    // object's empty name.
    const Case cases[] = {
        {"box", none, create_regular_cube, 8, 6, 24, "box"},
        {"box between corners", none, [] { return add_cube(6, &corner_p, &corner_q); }, 8, 6, 24,
         "box"},
        {"block 3 3 3", none, create_regular_block, 56, 54, 216, "block"},
        {"block 1 2 4", [] { prefs.blockx = 1, prefs.blocky = 2, prefs.blockz = 4; },
         create_regular_block, 30, 28, 112, "block"},
        {"sphere 16 quads", none, create_regular_sphere, 242, 256, 14 * 16 * 4 + 32 * 3, "sphere"},
        {"sphere 16 triangles", [] { prefs.sphere_triangles = 1; }, create_regular_sphere, 242,
         448 + 32, (448 + 32) * 3, "sphere"},
        {"sphere 5", [] { prefs.num_surface_div = 5; }, create_regular_sphere, 22, 25, 90,
         "sphere"},
        {"sphere added to an object", none,
         [] { return added_to_new([](VorlObject *o) { return object_add_sphere_view(o, 2); }); },
         242, 256, 14 * 16 * 4 + 32 * 3, ""},
        {"cylinder with ends", none, [] { return new_cylinder(2); }, 26, 36, 48 + 72, "cylinder"},
        {"cylinder open", [] { prefs.cylinder_has_ends = 0; }, [] { return new_cylinder(2); }, 24,
         12, 48, "cylinder"},
        {"cylinder one end", [] { prefs.cylinder_segments = 5; },
         [] {
             return added_to_new(
                 [](VorlObject *o) { return object_add_cylinder_view(o, 1, 1, 2, 0, 1); });
         },
         11, 10, 35, ""},
        {"disk", none, [] { return create_regular_disk(0); }, 13, 12, 36, "disk"},
        {"disk between corners", [] { prefs.disk_segments = 7; },
         [] { return add_disk(2, &corner_p, &corner_q); }, 8, 7, 21, "disk"},
        {"ellipse", none, [] { return create_regular_elipse(0); }, 16, 1, 16, "ellipse"},
        {"ellipse between corners", none, [] { return add_circle(4, &corner_p, &corner_q); }, 16, 1,
         16, "ellipse"},
        {"ellipse of no points", none, [] { return new_circle(0, 1, 1, 0); }, 0, 1, 0, "ellipse"},
        {"full arc", none, [] { return new_arc(0, 1, 30, 30, 16); }, 17, 1, 17, "arc"},
        {"half arc", none, [] { return new_arc(0, 1, 180, 0, 16); }, 9, 1, 9, "arc"},
        {"short arc", none, [] { return new_arc(0, 1, 0, 1, 16); }, 3, 1, 3, "arc"},
        {"rect", none, [] { return create_regular_rect(0); }, 4, 1, 4, "rect"},
        {"grid", none, [] { return create_regular_grid(2); }, 36, 18, 36, "grid"},
        {"grid 3 by 1", [] { prefs.grid_object_x = 3, prefs.grid_object_y = 1; },
         [] { return create_regular_grid(2); }, 12, 6, 12, "grid"},
        {"mesh", none, [] { return create_regular_mesh(1); }, 81, 64, 256, "mesh"},
        {"mesh triangles 3 by 2",
         [] { prefs.meshx = 3, prefs.meshy = 2, prefs.mesh_triangles = 1; },
         [] { return create_regular_mesh(1); }, 12, 12, 36, "mesh"},
        {"icosahedron", none, create_ico, 12, 20, 60, ""},
    };
    // Taken after the guard has copied prefs; each case resets to these so one case's set does not
    // leak into the next.
    const VorlPrefs defaults = prefs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs = defaults;
        c.set();
        Built built(c.build());
        ASSERT_NE(built.object, nullptr);
        EXPECT_EQ(built->type, OBJECT_NORMAL);
        // Both the list length and the numvert counter are checked, so a builder that fills the
        // list without keeping the counter fails here.
        EXPECT_EQ(list_count(built->vertexlist), c.vertices);
        EXPECT_EQ(built->numvert, c.vertices);
        EXPECT_EQ(list_count(built->surfacelist), c.surfaces);
        EXPECT_EQ(total_corners(built.object), c.corners);
        EXPECT_STREQ(built->name, c.object_name);
        EXPECT_TRUE(all_finite(built.object));
        // Builders return detached objects; none of them is expected to parent the result
        // anywhere.
        EXPECT_EQ(built->parent, nullptr);
    }
}

TEST_F(Primitives, SolidsAreClosedAndFaceOutwards)
{
    struct Case {
        const char *name;
        std::function<void()> set;
        Builder build;
    };
    const auto none = [] {};
    // Makes a builder for one orientation code: radius 0.7, height 2, both ends on, so each of
    // codes 0 to 5 has to come out closed.
    auto cylinder = [](int code) {
        return [code] {
            return added_to_new(
                [code](VorlObject *o) { return object_add_cylinder_view(o, code, 0.7f, 2, 1, 1); });
        };
    };
    // Every shape here must pass both checks below: no unmatched directed side, and a positive
    // enclosed volume.
    const Case cases[] = {
        {"box", none, create_regular_cube},
        {"box of sizes", none,
         [] {
             return added_to_new([](VorlObject *o) { return object_add_cube_view(o, 1, 2, 3); });
         }},
        {"box between corners", none, [] { return add_cube(0, &corner_q, &corner_p); }},
        {"block 3 3 3", none, create_regular_block},
        {"block 1 2 4", [] { prefs.blockx = 1, prefs.blocky = 2, prefs.blockz = 4; },
         create_regular_block},
        {"sphere", none, create_regular_sphere},
        {"sphere of triangles", [] { prefs.sphere_triangles = 1; }, create_regular_sphere},
        {"sphere 3", [] { prefs.num_surface_div = 3; }, create_regular_sphere},
        {"sphere 7 triangles", [] { prefs.num_surface_div = 7, prefs.sphere_triangles = 1; },
         create_regular_sphere},
        {"ellipsoid between corners", none, [] { return add_sphere(6, &corner_p, &corner_q); }},
        {"sphere added", none,
         [] { return added_to_new([](VorlObject *o) { return object_add_sphere_view(o, 3); }); }},
        {"cylinder 0", none, cylinder(0)},
        {"cylinder 1", none, cylinder(1)},
        {"cylinder 2", none, cylinder(2)},
        {"cylinder 3", none, cylinder(3)},
        {"cylinder 4", none, cylinder(4)},
        {"cylinder 5", none, cylinder(5)},
        {"cylinder of 3", [] { prefs.cylinder_segments = 3; }, cylinder(2)},
        {"icosahedron", none, create_ico},
    };
    const VorlPrefs defaults = prefs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs = defaults;
        c.set();
        Built built(c.build());
        ASSERT_NE(built.object, nullptr);
        // Zero means every directed side is met exactly once each way, so the shape is closed with
        // consistent winding.
        EXPECT_EQ(bad_edges(built.object), 0);
        // Together with a closed surface, a positive volume means the winding faces outwards
        // rather than in.
        EXPECT_GT(signed_volume(built.object), 0.0);
    }
}

TEST_F(Primitives, OneSidedWhereClosed)
{
    // Maps each twosided value to how many surfaces carry it.
    auto sidedness = [](VorlObject *object) {
        std::map<int, int> count;
        for (Surface *surface : items<Surface>(object->surfacelist))
            count[surface->twosided]++;
        return count;
    };
    Built sphere(create_regular_sphere());
    EXPECT_EQ(sidedness(sphere.object), (std::map<int, int>{{0, 256}}));
    Built box(add_cube(0, &corner_p, &corner_q));
    EXPECT_EQ(sidedness(box.object), (std::map<int, int>{{0, 6}}));
    Built closed(new_cylinder(0));
    EXPECT_EQ(sidedness(closed.object), (std::map<int, int>{{0, 36}}));
    // With an end open the inside shows, so the sides stay two-sided.
    Built half(
        added_to_new([](VorlObject *o) { return object_add_cylinder_view(o, 0, 1, 1, 1, 0); }));
    // One end on and one off at the default count: the 12 side quads are two-sided, the 12 end
    // triangles are not.
    EXPECT_EQ(sidedness(half.object), (std::map<int, int>{{0, 12}, {1, 12}}));
}

TEST_F(Primitives, PlaneShapesLieInTheirPlane)
{
    struct Shape {
        const char *name;
        std::function<VorlObject *(int code)> build;
        const point3_t *depth_from; // the corner whose depth they take; NULL: the origin's
    };
    const Shape shapes[] = {
        {"disk", create_regular_disk, nullptr},
        {"disk added",
         [](int code) {
             return added_to_new(
                 [code](VorlObject *o) { return object_add_disk_view(o, code, 1, 2, 9); });
         },
         nullptr},
        {"ellipse", create_regular_elipse, nullptr},
        {"arc", [](int code) { return new_arc(code, 2, 10, 200, 24); }, nullptr},
        {"rect", [](int code) { return add_rect(code, &corner_p, &corner_q); }, &corner_p},
        {"grid", [](int code) { return add_grid(code, &corner_p, &corner_q); }, &corner_p},
        {"mesh", [](int code) { return add_mesh(code, &corner_p, &corner_q); }, &corner_p},
        {"mesh of triangles",
         [](int code) {
             // Set inside the builder because prefs are reset to the defaults just before each
             // build; the corners are swapped so the depth must come from corner_q, the first
             // corner passed.
             prefs.mesh_triangles = 1;
             return add_mesh(code, &corner_q, &corner_p);
         },
         &corner_q},
    };
    // Depth axis for each code: 0 and 3 are z, 1 and 4 are x, 2 and 5 are y.
    const int depth_axis[6] = {2, 0, 1, 2, 0, 1};
    const point3_t origin = {0, 0, 0};
    const VorlPrefs defaults = prefs;
    for (const Shape &shape : shapes) {
        // Code 6 is included, and handled separately below.
        for (int code = 0; code <= 6; code++) {
            SCOPED_TRACE(std::string(shape.name) + " code " + std::to_string(code));
            prefs = defaults;
            Built built(shape.build(code));
            ASSERT_NE(built.object, nullptr);
            std::vector<Vertex *> vertices = items<Vertex>(built->vertexlist);
            ASSERT_FALSE(vertices.empty());
            for (Vertex *vertex : vertices) {
                const point3_t &p = vertex->position;
                // With code 6 every vertex is expected at the origin.
                if (code == 6) {
                    // No plane: nothing is placed.
                    EXPECT_EQ(p.x, 0.0f);
                    EXPECT_EQ(p.y, 0.0f);
                    EXPECT_EQ(p.z, 0.0f);
                } else {
                    // Shapes without a corner take their depth from the origin; those between
                    // corners take it from their first corner, which differs from the second on
                    // every axis, so using the wrong one would be seen.
                    const point3_t &from = shape.depth_from ? *shape.depth_from : origin;
                    EXPECT_EQ(coordinate(p, depth_axis[code]), coordinate(from, depth_axis[code]));
                }
            }
        }
    }
}

TEST_F(Primitives, BoundsMatchRequestedSizes)
{
    {
        SCOPED_TRACE("box of sizes");
        // Sizes 2, 4 and 6 give half-extents 1, 2 and 3 about the origin.
        Built built(added_to_new([](VorlObject *o) { return object_add_cube_view(o, 2, 4, 6); }));
        expect_box(bounds(built.object), {-1, -2, -3}, {1, 2, 3}, 0);
    }
    {
        SCOPED_TRACE("box between corners");
        // The corners are passed reversed, yet the box spans them and the object's loc is their
        // centre (1, 0, 2.5).
        Built built(add_cube(3, &corner_q, &corner_p));
        expect_box(bounds(built.object), {-1, -2, 0.5f}, {3, 2, 4.5f}, 0);
        EXPECT_EQ(built->loc.x, 1.0f);
        EXPECT_EQ(built->loc.y, 0.0f);
        EXPECT_EQ(built->loc.z, 2.5f);
    }
    {
        SCOPED_TRACE("box moved to a centre");
        point3_t centre = {5, 6, 7};
        // A unit box placed at (5, 6, 7), so it runs 0.5 either side.
        Built built(create_regular_cube_at(&centre));
        expect_box(bounds(built.object), {4.5f, 5.5f, 6.5f}, {5.5f, 6.5f, 7.5f}, 1e-6f);
        EXPECT_EQ(built->loc.x, 5.0f);
    }
    // Whatever the block's counts, its outside is the unit cube.
    for (int b : {1, 3, 7}) {
        SCOPED_TRACE("block " + std::to_string(b));
        prefs.blockx = prefs.blocky = prefs.blockz = b;
        Built built(create_regular_block());
        expect_box(bounds(built.object), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0);
    }
    {
        SCOPED_TRACE("ellipsoid");
        // The first argument gives the half-extents: (1, 2, 3) about (10, 20, 30) makes the box 9
        // to 11, 18 to 22 and 27 to 33.
        Built built(add_sphere_size_centre({1, 2, 3}, {10, 20, 30}));
        expect_box(bounds(built.object), {9, 18, 27}, {11, 22, 33}, 2e-5f);
        EXPECT_EQ(built->loc.y, 20.0f);
    }
    {
        SCOPED_TRACE("ellipsoid between corners");
        // Spans the corners like the box, with loc at their centre.
        Built built(add_sphere(1, &corner_p, &corner_q));
        expect_box(bounds(built.object), {-1, -2, 0.5f}, {3, 2, 4.5f}, 2e-5f);
        EXPECT_EQ(built->loc.z, 2.5f);
    }
    {
        SCOPED_TRACE("sphere added to an object");
        Built built(added_to_new([](VorlObject *o) { return object_add_sphere_view(o, 2); }));
        expect_box(bounds(built.object), {-2, -2, -2}, {2, 2, 2}, 2e-5f);
        for (Vertex *vertex : items<Vertex>(built->vertexlist))
            EXPECT_NEAR(std::sqrt(dot(vertex->position, vertex->position)), 2.0f, 1e-5f);
    }
    for (int code = 0; code < 6; code++) {
        SCOPED_TRACE("cylinder " + std::to_string(code));
        Built built(added_to_new(
            [code](VorlObject *o) { return object_add_cylinder_view(o, code, 0.5f, 3, 1, 1); }));
        // Depth axis of each code, the same mapping as in the plane test: codes 0 and 3 are z, 1
        // and 4 are x, 2 and 5 are y; radius 0.5, height 3 gives 1.5 along it.
        const int depth = (code == 0 || code == 3) ? 2 : (code == 1 || code == 4) ? 0 : 1;
        Box box = bounds(built.object);
        for (int axis = 0; axis < 3; axis++) {
            // 12 segments reach the radius at 90, 180, 270 and 360 degrees.
            const float extent = axis == depth ? 1.5f : 0.5f;
            EXPECT_NEAR(coordinate(box.max, axis), extent, 1e-6f) << "axis " << axis;
            EXPECT_NEAR(coordinate(box.min, axis), -extent, 1e-6f) << "axis " << axis;
        }
    }
    {
        SCOPED_TRACE("rect, grid and mesh span their corners");
        // Code 2 keeps y fixed, taken from the first corner corner_q at -2, while x and z span
        // both corners.
        for (auto build : {add_rect, add_grid, add_mesh}) {
            Built built(build(2, &corner_q, &corner_p));
            expect_box(bounds(built.object), {-1, -2, 0.5f}, {3, -2, 4.5f}, 1e-6f);
            EXPECT_EQ(built->loc.x, 1.0f);
        }
    }
    {
        SCOPED_TRACE("equal corners give a unit square around them");
        point3_t at = {1, 2, 3};
        for (auto build : {add_rect, add_grid, add_mesh}) {
            // Code 4 keeps x fixed; equal corners give a square of side 1 about (y, z) = (2, 3).
            Built built(build(4, &at, &at));
            expect_box(bounds(built.object), {1, 1.5f, 2.5f}, {1, 2.5f, 3.5f}, 0);
        }
    }
    {
        SCOPED_TRACE("disk between corners");
        prefs.disk_segments = 4;
        Built built(add_disk(0, &corner_p, &corner_q));
        // Both corner spans are 4, so the expected radius is 2; the disk is expected about the
        // origin at z = 0, not about the corners' centre (1, 0, 2.5).
        expect_box(bounds(built.object), {-2, -2, 0}, {2, 2, 0}, 1e-6f);
    }
    {
        SCOPED_TRACE("icosahedron");
        Built built(create_ico());
        for (Vertex *vertex : items<Vertex>(built->vertexlist))
            EXPECT_NEAR(std::sqrt(dot(vertex->position, vertex->position)), 1.0f, 1e-6f);
    }
}

// The box's surfaces are prepended as made, so files list s5 first.
TEST_F(Primitives, BoxListsItsSurfacesLastMadeFirst)
{
    Built built(create_regular_cube());
    const std::vector<Vertex *> v = items<Vertex>(built->vertexlist);
    ASSERT_EQ(v.size(), 8u);
    // The eight corners of the unit box in the order they are expected in the vertex list.
    const point3_t expected_points[8] = {
        {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f},
        {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(v[i]->position.x, expected_points[i].x) << i;
        EXPECT_EQ(v[i]->position.y, expected_points[i].y) << i;
        EXPECT_EQ(v[i]->position.z, expected_points[i].z) << i;
    }
    // Indices into the vertex list above for the corners of each listed surface, the last made
    // surface first.
    const int listed[6][4] = {
        {5, 2, 1, 6}, {7, 0, 3, 4}, {6, 1, 0, 7}, {4, 3, 2, 5}, {7, 4, 5, 6}, {0, 1, 2, 3},
    };
    // Every face maps its four corners in order to (0,0), (1,0), (1,1), (0,1).
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<Surface *> surfaces = items<Surface>(built->surfacelist);
    ASSERT_EQ(surfaces.size(), 6u);
    for (int s = 0; s < 6; s++) {
        SCOPED_TRACE("surface " + std::to_string(s));
        std::vector<svertex_t *> corners = items<svertex_t>(surfaces[s]->corners);
        ASSERT_EQ(corners.size(), 4u);
        for (int c = 0; c < 4; c++) {
            EXPECT_EQ(corners[c]->vertex, v[listed[s][c]]) << c;
            EXPECT_EQ(corners[c]->u, uv[c][0]);
            EXPECT_EQ(corners[c]->v, uv[c][1]);
        }
        // Every face of this box is expected to be two-sided with material 1.
        EXPECT_EQ(surfaces[s]->twosided, 1);
        EXPECT_EQ(surfaces[s]->material, 1);
    }
}

// Degenerate counts must never divide by zero or index past the rings: a
// count below the smallest sound one builds the smallest shape.
TEST_F(Primitives, DegenerateCountsGiveTheSmallestShape)
{
    struct Case {
        const char *name;
        std::function<void(int)> set;
        Builder build;
        int smallest;           // the smallest sound count
        int vertices, surfaces; // of the smallest shape
    };
    // The smallest shapes are worked from counts: a sphere of 3 segments has 2 rings of 3 plus 2
    // poles = 8 vertices, with 3 quads and 6 pole triangles = 9, or 3 x 2 + 6 = 12 triangles; a
    // disk of 3 has 3 rim vertices and a centre.
    const Case cases[] = {
        {"sphere", [](int n) { prefs.num_surface_div = n; }, create_regular_sphere, 3, 8, 9},
        {"sphere of triangles",
         [](int n) { prefs.num_surface_div = n, prefs.sphere_triangles = 1; },
         create_regular_sphere, 3, 8, 12},
        {"sphere added", [](int n) { prefs.num_surface_div = n; },
         [] { return added_to_new([](VorlObject *o) { return object_add_sphere_view(o, 1); }); }, 3,
         8, 9},
        {"cylinder", [](int n) { prefs.cylinder_segments = n; }, [] { return new_cylinder(5); }, 3,
         8, 9},
        {"disk", [](int n) { prefs.disk_segments = n; }, [] { return create_regular_disk(3); }, 3,
         4, 3},
        {"disk added", [](int n) { prefs.disk_segments = n; },
         [] {
             return added_to_new([](VorlObject *o) {
                 return object_add_disk_view(o, 1, 1, 1, prefs.disk_segments);
             });
         },
         3, 4, 3},
        {"mesh", [](int n) { prefs.meshx = prefs.meshy = n; },
         [] { return create_regular_mesh(0); }, 1, 4, 1},
        {"mesh of triangles",
         [](int n) { prefs.meshx = prefs.meshy = n, prefs.mesh_triangles = 1; },
         [] { return create_regular_mesh(2); }, 1, 4, 2},
        {"block", [](int n) { prefs.blockx = prefs.blocky = prefs.blockz = n; },
         create_regular_block, 1, 8, 6},
        {"grid", [](int n) { prefs.grid_object_x = prefs.grid_object_y = n; },
         [] { return create_regular_grid(1); }, 1, 8, 4},
        {"ellipse", [](int n) { prefs.ellipse_segments = n; },
         [] { return create_regular_elipse(0); }, 0, 0, 1},
    };
    const VorlPrefs defaults = prefs;
    for (const Case &c : cases) {
        // Zero, one, two and a negative value, each fed to the preference.
        for (int setting : {0, 1, 2, -1}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(setting));
            prefs = defaults;
            c.set(setting);
            Built built(c.build());
            ASSERT_NE(built.object, nullptr);
            EXPECT_TRUE(all_finite(built.object));
            // The counts are checked only at or below the smallest sound count; above it only
            // finiteness is checked, so mesh and block at 2 are not counted.
            if (setting <= c.smallest) {
                EXPECT_EQ(list_count(built->vertexlist), c.vertices);
                EXPECT_EQ(list_count(built->surfacelist), c.surfaces);
            }
        }
    }
}

TEST_F(Primitives, RefusalsAndMinimumCountMessages)
{
    // Two segments is below the sphere's minimum of 3.
    prefs.num_surface_div = 2;
    testing::internal::CaptureStdout();
    // The corner builder refuses outright and returns null, with its message on stdout.
    EXPECT_EQ(add_sphere(0, &corner_p, &corner_q), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Please set sphere segments to 3 or above\n");

    prefs.disk_segments = 1;
    testing::internal::CaptureStdout();
    // One disk segment is corrected to 3 with a message; 3 rim vertices and the centre make 4.
    Built disk(add_disk(0, &corner_p, &corner_q));
    // This message is expected without a trailing newline, unlike the other two.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "3 is the minimum segments");
    EXPECT_EQ(disk->numvert, 4);

    prefs.ellipse_segments = -1;
    testing::internal::CaptureStdout();
    // A negative count gives a 3-sided closed line and a message.
    Built ellipse(add_circle(0, &corner_p, &corner_q));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "3 is the minimum. Making a 3 sided shape\n");
    EXPECT_EQ(ellipse->numvert, 3);

    // The builders behind them take low counts without a word.
    prefs.disk_segments = 0;
    // The capture must stay empty across both builders, though the sphere still sees
    // num_surface_div = 2 from above.
    testing::internal::CaptureStdout();
    Built quiet(create_regular_disk(0));
    Built sphere(added_to_new([](VorlObject *o) { return object_add_sphere_view(o, 1); }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// At the largest count each preference takes, no shape makes more than one
// step may: the block, the sphere and the mesh, whose counts multiply, are
// refused with a dialog before anything is made; the others stay within.
TEST_F(Primitives, LargestCountsMakeNoMoreThanOneStepMay)
{
    // The block, the sphere and the mesh need gigabytes; the rest a few
    // megabytes.
    MemoryRoomForTest room(512.0 * 1024 * 1024);
    // Counts that multiply take kMostMultiplyingCount, counts that only lengthen an outline take
    // kMostOutlineCount; triangle forms are chosen because they make more surfaces.
    prefs.num_surface_div = prefs.meshx = prefs.meshy = kMostMultiplyingCount;
    prefs.blockx = prefs.blocky = prefs.blockz = kMostMultiplyingCount;
    prefs.cylinder_segments = prefs.disk_segments = prefs.ellipse_segments = kMostOutlineCount;
    prefs.grid_object_x = prefs.grid_object_y = kMostOutlineCount;
    prefs.sphere_triangles = prefs.mesh_triangles = 1;
    struct Case {
        const char *name;
        Builder build;
        const char *refusal; // nullptr: made within the bounds
    } cases[] = {
        {"block", create_regular_block, "add block: this would need about "},
        {"sphere", create_regular_sphere, "add sphere: this would need about "},
        {"sphere in an object",
         [] {
             VorlObject *object = vorl_new_object();
             object_add_sphere_view(object, 1);
             return object;
         },
         "sphere: this would need about "},
        {"mesh", [] { return create_regular_mesh(0); }, "add mesh: this would need about "},
        {"cylinder", [] { return new_cylinder(0); }, nullptr},
        {"disk", [] { return create_regular_disk(0); }, nullptr},
        {"ellipse", [] { return create_regular_elipse(0); }, nullptr},
        {"grid", [] { return create_regular_grid(0); }, nullptr},
    };
    // Each case captures its own stdout, so a message from one shape cannot satisfy another.
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        Built built(c.build());
        const std::string said = testing::internal::GetCapturedStdout();
        if (c.refusal) {
            // The sphere added to an object leaves that object as it was.
            EXPECT_TRUE(!built.object || built->numsurface == 0) << c.name;
            // The message must end by naming the memory free for steps, written by bytes_text, and
            // this closing sentence.
            const std::string tail = " is free for it. Lower the counts and try again.\n";
            // rfind from position 0 can only match at the start, so this checks that the message
            // begins with the refusal.
            EXPECT_EQ(said.rfind(c.refusal, 0), 0u) << said;
            // Checks that the message contains the free-memory text as formatted by bytes_text.
            EXPECT_NE(said.find(std::string(" of memory, and ") +
                                bytes_text(memory_for_steps()).text + tail),
                      std::string::npos)
                << said;
            continue;
        }
        // Shapes that are not refused must be made, stay within the surface and vertex bounds, and
        // print nothing.
        ASSERT_NE(built.object, nullptr) << c.name;
        EXPECT_LE(built->numsurface, kMostSurfacesMade) << c.name;
        EXPECT_LE(built->numvert, kMostVerticesMade) << c.name;
        EXPECT_EQ(said, "") << c.name;
    }
}

// A million surfaces is still one step: a grid of 1000 x 1000 quads.
TEST_F(Primitives, MillionSurfaceMeshIsMade)
{
    // 1000 x 1000 quads: one million surfaces on a lattice of 1001 x 1001 vertices.
    prefs.meshx = prefs.meshy = 1000;
    prefs.mesh_triangles = 0;
    Built mesh(create_regular_mesh(0));
    ASSERT_NE(mesh.object, nullptr);
    EXPECT_EQ(mesh->numsurface, 1000000);
    EXPECT_EQ(mesh->numvert, 1001 * 1001);
}

// A disk added to an object that holds other geometry uses its own vertices.
TEST_F(Primitives, DiskAddedToAFilledObjectUsesItsOwnVertices)
{
    Built built(fixture::cube("holder", {2, 2, 2}));
    std::vector<Vertex *> before = items<Vertex>(built->vertexlist);
    object_add_disk_view(built.object, 0, 1, 0.5f, 6);
    std::vector<Vertex *> after = items<Vertex>(built->vertexlist);
    // Six rim vertices and one centre, appended behind the holder's eight.
    ASSERT_EQ(after.size(), before.size() + 7);
    std::vector<Surface *> surfaces = items<Surface>(built->surfacelist);
    ASSERT_EQ(surfaces.size(), 6u + 6u);
    // The centre is the last vertex appended.
    Vertex *centre = after.back();
    EXPECT_EQ(centre->position.x, 0.0f);
    EXPECT_EQ(centre->position.y, 0.0f);
    // The disk's triangles come after the holder's six faces; triangle i runs rim i, rim i + 1
    // wrapping to 0 at the end, then the centre.
    for (size_t i = 0; i < 6; i++) {
        SCOPED_TRACE("triangle " + std::to_string(i));
        std::vector<Vertex *> ring = corner_vertices(surfaces[6 + i]);
        ASSERT_EQ(ring.size(), 3u);
        EXPECT_EQ(ring[0], after[before.size() + i]);
        EXPECT_EQ(ring[1], after[before.size() + (i + 1) % 6]);
        EXPECT_EQ(ring[2], centre);
    }
    // The rim: angle i * 60 degrees on the ellipse of radii 1 and 0.5.
    EXPECT_NEAR(after[before.size() + 1]->position.x, 0.5f, 1e-6f);
    // Rim vertex 1 is at 60 degrees: x = 1 x cos 60 = 0.5 and y = 0.5 x sin 60 = 0.5 x sqrt 3 / 2.
    EXPECT_NEAR(after[before.size() + 1]->position.y, 0.5f * std::sqrt(3.0f) / 2, 1e-6f);
}

// The box, sphere and cylinder added to an object that already holds a box:
// the holder's vertices keep their place (the new ones behind them, the
// cylinder's in front), the new surfaces come first, everything is the
// holder's, and every new surface and corner has its normal, facing out.
TEST_F(Primitives, ShapesAddedToAFilledObjectJoinItWithTheirNormals)
{
    struct Case {
        const char *name;
        std::function<void(VorlObject *)> add;
        bool vertices_in_front;
    };
    const Case cases[] = {
        {"box", [](VorlObject *o) { object_add_cube_view(o, 1, 2, 3); }, false},
        {"sphere", [](VorlObject *o) { object_add_sphere_view(o, 1); }, false},
        {"cylinder", [](VorlObject *o) { object_add_cylinder_view(o, 2, 1, 2, 1, 1); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Built holder(fixture::cube("holder", {5, 5, 5}));
        // Crease set to 10 on the holder before the add.
        holder->crease = 10;
        std::vector<Vertex *> old_vertices = items<Vertex>(holder->vertexlist);
        std::vector<Surface *> old_surfaces = items<Surface>(holder->surfacelist);
        // Cleared so the check below proves the add itself sets the flag.
        holder->geometry_changed = 0;
        c.add(holder.object);

        std::vector<Vertex *> vertices = items<Vertex>(holder->vertexlist);
        std::vector<Surface *> surfaces = items<Surface>(holder->surfacelist);
        EXPECT_EQ(holder->numvert, int(vertices.size()));
        EXPECT_EQ(holder->numsurface, int(surfaces.size()));
        ASSERT_GT(vertices.size(), old_vertices.size());
        // The old vertices must sit together: at the end of the list when the new ones are in
        // front, otherwise at the start.
        auto old_place =
            c.vertices_in_front ? vertices.end() - old_vertices.size() : vertices.begin();
        // Same pointers in the same order, so no holder vertex was moved or replaced.
        EXPECT_TRUE(std::equal(old_vertices.begin(), old_vertices.end(), old_place));
        EXPECT_TRUE(std::equal(old_surfaces.begin(), old_surfaces.end(),
                               surfaces.end() - old_surfaces.size()));
        // The add has to mark the object as changed.
        EXPECT_EQ(holder->geometry_changed, 1);
        for (Vertex *vertex : vertices)
            EXPECT_EQ(vertex->owner, holder.object);
        // Only the new surfaces, which come first in the list; the holder's follow them.
        for (size_t i = 0; i + old_surfaces.size() < surfaces.size(); i++) {
            Surface *surface = surfaces[i];
            EXPECT_EQ(surface->owner, holder.object);
            EXPECT_NEAR(dot(surface->normal, surface->normal), 1.0f, 1e-4f);
            // A positive dot with the surface centre means the normal points away from the origin,
            // about which these shapes are built.
            EXPECT_GT(dot(surface->normal, surface->centre), 0.0f) << "surface " << i;
            for (svertex_t *corner : items<svertex_t>(surface->corners))
                EXPECT_NEAR(dot(corner->normal, corner->normal), 1.0f, 1e-4f);
        }
    }
}

TEST_F(Primitives, SpherePolesAreSingleAndCapsMapDifferently)
{
    for (int n : {3, 4, 9, 16}) {
        SCOPED_TRACE("segments " + std::to_string(n));
        prefs.num_surface_div = n;
        Built built(create_regular_sphere());
        Box box = bounds(built.object);
        int at_south = 0, at_north = 0;
        for (Vertex *vertex : items<Vertex>(built->vertexlist)) {
            // Counts vertices that sit exactly on the lowest and highest y; each must be a single
            // pole.
            at_south += vertex->position.y == box.min.y;
            at_north += vertex->position.y == box.max.y;
        }
        EXPECT_EQ(at_south, 1);
        EXPECT_EQ(at_north, 1);
        EXPECT_EQ(box.min.y, -0.5f);
        EXPECT_EQ(box.max.y, 0.5f);
    }
    // The last surface made is the north cap's triangle of meridian n - 1:
    // its pole corner is half a cell in on the new object only.
    prefs.num_surface_div = 8;
    // Eight segments for both spheres, so the half-cell of u below is 0.5 / 8 = 0.0625.
    Built standalone(create_regular_sphere());
    Built added(added_to_new([](VorlObject *o) { return object_add_sphere_view(o, 0.5f); }));
    // First listed surface, first corner: the north pole of the last made cap triangle.
    svertex_t *pole = items<svertex_t>(items<Surface>(standalone->surfacelist)[0]->corners)[0];
    EXPECT_FLOAT_EQ(pole->u, 0.5f / 8);
    EXPECT_FLOAT_EQ(pole->v, 1.0f);
    pole = items<svertex_t>(items<Surface>(added->surfacelist)[0]->corners)[0];
    // The same corner on a sphere added to an object is expected at u = 0.
    EXPECT_NEAR(pole->u, 0.0f, 1e-6f);
}

// The new sphere sets its crease and centre; a sphere added to an object
// leaves the object's own.
TEST_F(Primitives, AddedSphereKeepsTheObjectsSettings)
{
    prefs.default_crease_angle = 10;
    point3_t centre = {1, 2, 3};
    // A standalone sphere is expected to read crease 45 although the preference was just set to
    // 10, and to be placed with loc at the given centre.
    Built standalone(create_regular_sphere_at(&centre));
    EXPECT_FLOAT_EQ(standalone->crease, 45.0f);
    EXPECT_EQ(standalone->loc.z, 3.0f);
    Built added(fixture::cube("holder", {4, 4, 4}));
    added->loc = {7, 8, 9};
    std::vector<Vertex *> before = items<Vertex>(added->vertexlist);
    object_add_sphere_view(added.object, 1);
    // The holder's crease, loc and name are expected unchanged after the sphere is added.
    EXPECT_FLOAT_EQ(added->crease, 10.0f);
    EXPECT_EQ(added->loc.x, 7.0f);
    EXPECT_STREQ(added->name, "holder");
    EXPECT_EQ(added->numvert, 8 + 242);
    // Appended behind the holder's vertices, south pole first, north last.
    std::vector<Vertex *> after = items<Vertex>(added->vertexlist);
    ASSERT_EQ(after.size(), 8u + 242u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    // Radius 1: the first appended vertex is the south pole at y = -1 and the last the north pole
    // at y = 1.
    EXPECT_EQ(after[8]->position.y, -1.0f);
    EXPECT_EQ(after.back()->position.y, 1.0f);
}

TEST_F(Primitives, ArcRunsBetweenItsAngles)
{
    {
        SCOPED_TRACE("equal angles: the full circle, last point on the first");
        // 12 segments over a full turn give 13 points, the 13th landing on the first, all in one
        // open line in vertex order.
        Built built(new_arc(0, 2, 90, 90, 12));
        std::vector<Vertex *> v = items<Vertex>(built->vertexlist);
        ASSERT_EQ(v.size(), 13u);
        EXPECT_NEAR(v[0]->position.x, 2.0f, 1e-6f);
        EXPECT_NEAR(v[12]->position.x, v[0]->position.x, 1e-5f);
        EXPECT_NEAR(v[12]->position.y, v[0]->position.y, 1e-5f);
        Surface *line = items<Surface>(built->surfacelist)[0];
        EXPECT_EQ(line->type, SURFACE_LINE);
        EXPECT_EQ(corner_vertices(line), v);
    }
    {
        SCOPED_TRACE("reversed angles are swapped");
        // Start 90 and end 0 are swapped; code 2 lies in x-z, so the arc runs from (1, 0, 0) to
        // (0, 0, 1) in 3 points.
        Built built(new_arc(2, 1, 90, 0, 8));
        std::vector<Vertex *> v = items<Vertex>(built->vertexlist);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_NEAR(v[0]->position.x, 1.0f, 1e-6f);
        EXPECT_NEAR(v[0]->position.z, 0.0f, 1e-6f);
        EXPECT_NEAR(v[2]->position.x, 0.0f, 1e-6f);
        EXPECT_NEAR(v[2]->position.z, 1.0f, 1e-6f);
    }
    {
        SCOPED_TRACE("a count past one surface's corners is bounded");
        testing::internal::CaptureStdout();
        // A huge angle and a count of 1000 are cut to kMaxSurfaceCorners points without any
        // message.
        Built built(new_arc(0, 1, 0, 1e30f, 1000));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(built->numvert, kMaxSurfaceCorners);
        EXPECT_EQ(items<Surface>(built->surfacelist)[0]->corner_count, kMaxSurfaceCorners);
    }
}

TEST_F(Primitives, EllipseIsOneClosedLineInAngleOrder)
{
    // Code 1, radii 2 and 1, 4 points: one closed line whose corners follow the vertex list.
    Built built(new_circle(1, 2, 1, 4));
    std::vector<Vertex *> v = items<Vertex>(built->vertexlist);
    ASSERT_EQ(v.size(), 4u);
    Surface *line = items<Surface>(built->surfacelist)[0];
    EXPECT_EQ(line->type, SURFACE_CLOSEDLINE);
    EXPECT_EQ(corner_vertices(line), v);
    // Code 1: first axis z (radius 2), second y (radius 1).
    const point3_t expected[4] = {{0, 0, 2}, {0, 1, 0}, {0, 0, -2}, {0, -1, 0}};
    // Points at 0, 90, 180 and 270 degrees: z = 2, y = 1, z = -2, y = -1.
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(v[k]->position.x, expected[k].x, 1e-6f) << k;
        EXPECT_NEAR(v[k]->position.y, expected[k].y, 1e-6f) << k;
        EXPECT_NEAR(v[k]->position.z, expected[k].z, 1e-6f) << k;
    }
}

TEST_F(Primitives, MeshIsChequered)
{
    point3_t p = {0, 0, 0}, q = {1, 1, 0};
    {
        SCOPED_TRACE("one cell of triangles");
        prefs.meshx = prefs.meshy = 1;
        prefs.mesh_triangles = 1;
        // One cell with triangles: two triangles, the second made listed first.
        Built built(add_mesh(0, &p, &q));
        std::vector<Surface *> s = items<Surface>(built->surfacelist);
        ASSERT_EQ(s.size(), 2u);
        // H (1,1), G (1,0), I (0,0), J (0,1); made (H,G,I) then (H,I,J).
        auto at = [](Vertex *v) { return std::make_pair(v->position.x, v->position.y); };
        using XY = std::pair<float, float>;
        // The expected x-y corners of the two triangles, in the order the corners run.
        const std::vector<XY> second = {{1, 1}, {0, 0}, {0, 1}}, first = {{1, 1}, {1, 0}, {0, 0}};
        std::vector<XY> got0, got1;
        for (Vertex *v : corner_vertices(s[0]))
            got0.push_back(at(v));
        for (Vertex *v : corner_vertices(s[1]))
            got1.push_back(at(v));
        // The last made triangle is listed first.
        EXPECT_EQ(got0, second);
        EXPECT_EQ(got1, first);
        EXPECT_EQ(s[0]->material, 0);
        EXPECT_EQ(s[1]->material, 0);
        EXPECT_FLOAT_EQ(built->crease, 180.0f);
    }
    {
        SCOPED_TRACE("2 by 2 quads");
        prefs.meshx = prefs.meshy = 2;
        prefs.mesh_triangles = 0;
        Built built(add_mesh(0, &p, &q));
        std::vector<Surface *> s = items<Surface>(built->surfacelist);
        ASSERT_EQ(s.size(), 4u);
        // Made (r, c) = (0,0) 0, (0,1) 1, (1,0) 1, (1,1) 0; listed last first.
        const int material[4] = {0, 1, 1, 0};
        // The 2 by 2 quads alternate material like a chequer board and are all smooth.
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(s[i]->material, material[i]) << i;
            EXPECT_EQ(s[i]->smooth, 1) << i;
        }
    }
}

TEST_F(Primitives, RegularShapeCorners)
{
    struct Case {
        int code, flag;
        point3_t half;
        int result;
    };
    // The return value is 1 shifted left by the code for codes 0 to 5; code 6 returns 0, and a
    // nonzero flag is returned as it stands. The box is 1 wide on its two in-plane axes and flat
    // on the depth axis, or a full unit cube for code 6 and for the flag case.
    const Case cases[] = {
        {0, 0, {0.5f, 0.5f, 0}, 1},    {3, 0, {0.5f, 0.5f, 0}, 8},    {1, 0, {0, 0.5f, 0.5f}, 2},
        {4, 0, {0, 0.5f, 0.5f}, 16},   {2, 0, {0.5f, 0, 0.5f}, 4},    {5, 0, {0.5f, 0, 0.5f}, 32},
        {6, 0, {0.5f, 0.5f, 0.5f}, 0}, {2, 7, {0.5f, 0.5f, 0.5f}, 7},
    };
    point3_t centre = {1, 2, 3};
    for (const Case &c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " flag " + std::to_string(c.flag));
        point3_t min, max;
        // The min and max are written through the pointers around the centre (1, 2, 3).
        EXPECT_EQ(make_regular_shape(c.code, &min, &max, &centre, c.flag), c.result);
        expect_box({min, max}, {1 - c.half.x, 2 - c.half.y, 3 - c.half.z},
                   {1 + c.half.x, 2 + c.half.y, 3 + c.half.z}, 0);
    }
    point3_t a = {1, -5, 3}, b = {-2, 4, 3}, out;
    // Per-component minimum, then maximum, of a and b: (-2, -5, 3) and (1, 4, 3).
    calc_min_point(&a, &b, &out);
    expect_box({out, out}, {-2, -5, 3}, {-2, -5, 3}, 0);
    calc_max_point(&a, &b, &out);
    expect_box({out, out}, {1, 4, 3}, {1, 4, 3}, 0);
}

} // namespace
