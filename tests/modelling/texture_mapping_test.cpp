// Tests of automatic texture mapping: planar maps by view code over an
// object's box and over a given box, the spherical map with its seam and
// pole fixes, and the angle helpers.
#include "model/bounds.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/texture_mapping.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979323846f;

struct UV {
    float u, v;
};

std::vector<UV> uvs(Surface *surface)
{
    std::vector<UV> result;
    for (listitem *link = surface->corners; link; link = link->next) {
        auto *corner = static_cast<svertex_t *>(link->data);
        result.push_back({corner->u, corner->v});
    }
    return result;
}

void expect_uvs(Surface *surface, const std::vector<UV> &expected)
{
    std::vector<UV> got = uvs(surface);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE("corner " + std::to_string(i));
        EXPECT_NEAR(got[i].u, expected[i].u, 1e-6f);
        EXPECT_NEAR(got[i].v, expected[i].v, 1e-6f);
    }
}

// An object that is not in the scene, holding one surface per list of
// points (each point a new vertex). Corners start at (9, 9), so that a
// mapping that skips a corner shows.
class Shape {
public:
    explicit Shape(const std::vector<std::vector<point3_t>> &surface_points)
    {
        object = vorl_new_object();
        for (const std::vector<point3_t> &points : surface_points) {
            Surface *surface = new_surface();
            for (point3_t p : points)
                surface_add_vertex(surface, object_add_new_vertex(object, &p), 9, 9);
            object_add_surface(object, surface);
            surfaces.push_back(surface);
            list_add_item(&surface_list, surface);
        }
    }
    ~Shape()
    {
        list_free(&surface_list);
        object_delete(object);
    }
    Shape(const Shape &) = delete;
    Shape &operator=(const Shape &) = delete;

    VorlObject *object = nullptr;
    std::vector<Surface *> surfaces;
    listitem *surface_list = nullptr;
};

class TextureMapping : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_min = currentselection->min;
        saved_max = currentselection->max;
    }
    void TearDown() override
    {
        currentselection->min = saved_min;
        currentselection->max = saved_max;
        fixture::reset_scene();
    }
    point3_t saved_min{}, saved_max{};
};

// Box from (1, 2, 3) to (3, 6, 11): extents 2, 4 and 8. The third point's
// normalised coordinates differ on every axis: (0.75, 0.25, 0.125).
const point3_t kBoxMin = {1, 2, 3};
const point3_t kBoxMax = {3, 6, 11};
const point3_t kInside = {2.5f, 3, 4};

struct PlanarCase {
    int code;
    std::vector<UV> expected; // at kBoxMin, kBoxMax, kInside
};

TEST_F(TextureMapping, ObjectBoxMapsEachViewUnmirrored)
{
    static const PlanarCase kCases[] = {
        {0, {{0, 0}, {1, 1}, {0.75f, 0.25f}}},      // front: x, y
        {1, {{0, 0}, {1, 1}, {0.125f, 0.25f}}},     // left: z, y
        {2, {{0, 1}, {1, 0}, {0.75f, 0.875f}}},     // top: x, 1 - z
        {3, {{1, 0}, {0, 1}, {0.25f, 0.25f}}},      // back: 1 - x, y
        {4, {{1, 0}, {0, 1}, {0.875f, 0.25f}}},     // right: 1 - z, y
        {5, {{1, 1}, {0, 0}, {0.25f, 0.875f}}},     // bottom: 1 - x, 1 - z
        {6, {{0, 0}, {0, 0}, {0, 0}}},              // perspective: no planar map
        {7, {{0, 0}, {0, 0}, {0, 0}}},
        {-1, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const PlanarCase &c : kCases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        Shape shape({{kBoxMin, kBoxMax, kInside}});
        calc_texture_coors(shape.object, c.code);
        expect_uvs(shape.surfaces[0], c.expected);
    }
}

TEST_F(TextureMapping, GivenBoxMapsOppositeViewsAlikeAndScales)
{
    // Scale (2, 3, 4) multiplies nx, ny, nz, so a factor on the wrong axis
    // shows.
    static const PlanarCase kCases[] = {
        {0, {{0, 0}, {2, 3}, {1.5f, 0.75f}}},
        {3, {{0, 0}, {2, 3}, {1.5f, 0.75f}}},
        {1, {{0, 0}, {4, 3}, {0.5f, 0.75f}}},
        {4, {{0, 0}, {4, 3}, {0.5f, 0.75f}}},
        {2, {{0, 1}, {2, -3}, {1.5f, 0.5f}}},
        {5, {{0, 1}, {2, -3}, {1.5f, 0.5f}}},
        {7, {{0, 0}, {0, 0}, {0, 0}}},
        {-1, {{0, 0}, {0, 0}, {0, 0}}},
    };
    const point3_t scale = {2, 3, 4};
    for (const PlanarCase &c : kCases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        Shape shape({{kBoxMin, kBoxMax, kInside}});
        surfaces_calc_texture_coors_bound(shape.surface_list, c.code, &kBoxMin, &kBoxMax, &scale);
        expect_uvs(shape.surfaces[0], c.expected);
    }
}

TEST_F(TextureMapping, SelectionBoxMapIsUnmirroredWhereObjectMapMirrors)
{
    // The box is read from the selection, not from the surfaces.
    currentselection->min = {0, 0, 0};
    currentselection->max = {10, 10, 10};
    Shape shape({{{1, 2, 3}, {4, 5, 6}}});
    surfaces_calc_texture_coors(shape.surface_list, 3);
    expect_uvs(shape.surfaces[0], {{0.1f, 0.2f}, {0.4f, 0.5f}});

    calc_texture_coors(shape.object, 3);
    expect_uvs(shape.surfaces[0], {{1, 0}, {0, 1}});
}

TEST_F(TextureMapping, FlatOrPointLikeShapesMapWithoutDividingByZero)
{
    // A square in the z = 0 plane seen from the side has no depth to spread
    // over: every corner lands on one line of the texture, by the object's
    // own box and by a flat given box alike.
    struct FlatCase {
        int code;
        bool along_u;             // the flat axis gives u (else v)
        float object_value;       // by calc_texture_coors
        float box_value;          // by surfaces_calc_texture_coors_bound
    };
    static const FlatCase kCases[] = {
        {1, true, 0, 0}, {4, true, 1, 0}, {2, false, 1, 1}, {5, false, 1, 1},
    };
    const std::vector<point3_t> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const point3_t scale = {1, 1, 1};
    const point3_t flat_min = {0, 0, 0};
    const point3_t flat_max = {2, 2, 0};
    for (const FlatCase &c : kCases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        Shape by_object({square});
        Shape by_box({square});
        calc_texture_coors(by_object.object, c.code);
        surfaces_calc_texture_coors_bound(by_box.surface_list, c.code, &flat_min, &flat_max,
                                          &scale);
        for (const UV &uv : uvs(by_object.surfaces[0])) {
            ASSERT_TRUE(std::isfinite(uv.u) && std::isfinite(uv.v));
            EXPECT_EQ(c.along_u ? uv.u : uv.v, c.object_value);
        }
        for (const UV &uv : uvs(by_box.surfaces[0])) {
            ASSERT_TRUE(std::isfinite(uv.u) && std::isfinite(uv.v));
            EXPECT_EQ(c.along_u ? uv.u : uv.v, c.box_value);
        }
    }

    // Every corner at one point: no extent on any axis.
    for (int code = 0; code <= 5; code++) {
        SCOPED_TRACE("point, code " + std::to_string(code));
        Shape point({{{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}});
        calc_texture_coors(point.object, code);
        for (const UV &uv : uvs(point.surfaces[0]))
            EXPECT_TRUE(std::isfinite(uv.u) && std::isfinite(uv.v));
    }
}

TEST_F(TextureMapping, ChildrenMapOverTheirOwnBoxes)
{
    // group > child, group > subgroup > grandchild, each a unit triangle far
    // from the others: over any box but its own, a triangle would not span
    // exactly 0..1.
    VorlObject *group = fixture::group("group");
    VorlObject *child = fixture::add(group, fixture::triangle("child", {10, 20, 0}));
    VorlObject *subgroup = fixture::add(group, fixture::group("subgroup"));
    VorlObject *grandchild = fixture::add(subgroup, fixture::triangle("grandchild", {-7, 5, 2}));
    fixture::add_to_world(group);
    calc_texture_coors(group, 0);
    for (VorlObject *object : {child, grandchild}) {
        SCOPED_TRACE(object == child ? "child" : "grandchild");
        ASSERT_EQ(object->numsurface, 1);
        auto *surface = static_cast<Surface *>(object->surfacelist->data);
        float u_sum = 0, v_sum = 0;
        for (const UV &uv : uvs(surface)) {
            EXPECT_TRUE((uv.u == 0 || uv.u == 1) && (uv.v == 0 || uv.v == 1) && uv.u + uv.v <= 1)
                << uv.u << " " << uv.v;
            u_sum += uv.u;
            v_sum += uv.v;
        }
        // (0, 0), (1, 0) and (0, 1) in some order.
        EXPECT_EQ(u_sum, 1);
        EXPECT_EQ(v_sum, 1);
    }
}

struct SphericalCase {
    const char *name;
    int axis;
    point3_t direction;
    UV expected;
};

TEST_F(TextureMapping, SphericalMapPerAxis)
{
    // One corner per surface, so neither fix changes anything. Axis 1: pole
    // +y, u 0.5 towards +z, 0.75 towards +x, 0.25 towards -x, 0 towards -z.
    static const SphericalCase kCases[] = {
        {"y: +z", 1, {0, 0, 1}, {0.5f, 0.5f}},
        {"y: +x", 1, {1, 0, 0}, {0.75f, 0.5f}},
        {"y: -x", 1, {-1, 0, 0}, {0.25f, 0.5f}},
        {"y: -z", 1, {0, 0, -1}, {0, 0.5f}},
        {"y: north pole", 1, {0, 1, 0}, {0.5f, 1}},
        {"y: south pole", 1, {0, -1, 0}, {0.5f, 0}},
        {"y: 45 deg up towards +x", 1, {1, 1, 0}, {0.75f, 0.75f}},
        {"x: +z", 0, {0, 0, 1}, {0.5f, 0.5f}},
        {"x: -y", 0, {0, -1, 0}, {0.75f, 0.5f}},
        {"x: +y", 0, {0, 1, 0}, {0.25f, 0.5f}},
        {"x: pole", 0, {1, 0, 0}, {0.5f, 1}},
        // Axis 2 mirrors u and puts v below 0.
        {"z: +y", 2, {0, 1, 0}, {0.5f, -0.5f}},
        {"z: -x", 2, {-1, 0, 0}, {0.25f, -0.5f}},
        {"z: +x", 2, {1, 0, 0}, {0.75f, -0.5f}},
        {"z: pole", 2, {0, 0, 1}, {0.5f, -1}},
        {"other axis as y: +x", 7, {1, 0, 0}, {0.75f, 0.5f}},
        {"other axis as y: pole", 7, {0, 1, 0}, {0.5f, 1}},
    };
    const point3_t centre = {10, 20, 30};
    for (const SphericalCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const point3_t p = {centre.x + 3 * c.direction.x, centre.y + 3 * c.direction.y,
                            centre.z + 3 * c.direction.z};
        Shape shape({{p}});
        map_spherical(shape.surface_list, c.axis, &centre);
        expect_uvs(shape.surfaces[0], {c.expected});
    }
}

// A latitude-longitude sphere of radius 1 about centre: a fan of triangles
// round each pole and quads between the rings, longitude k at angle
// 2 pi k / segments from +z towards +x. Longitude segments / 2 lies on the
// u = 0/1 seam (towards -z).
std::vector<std::vector<point3_t>> sphere(point3_t centre, int segments, int rings)
{
    auto at = [&](int ring, int k) {
        float theta = kPi * float(ring) / float(rings);
        float phi = 2 * kPi * float(k % segments) / float(segments);
        return point3_t{centre.x + std::sin(theta) * std::sin(phi), centre.y + std::cos(theta),
                        centre.z + std::sin(theta) * std::cos(phi)};
    };
    const point3_t north = {centre.x, centre.y + 1, centre.z};
    const point3_t south = {centre.x, centre.y - 1, centre.z};
    std::vector<std::vector<point3_t>> surfaces;
    for (int k = 0; k < segments; k++) {
        surfaces.push_back({north, at(1, k), at(1, k + 1)});
        for (int ring = 1; ring < rings - 1; ring++)
            surfaces.push_back({at(ring, k), at(ring + 1, k), at(ring + 1, k + 1), at(ring, k + 1)});
        surfaces.push_back({south, at(rings - 1, k + 1), at(rings - 1, k)});
    }
    return surfaces;
}

TEST_F(TextureMapping, SphereGetsContiguousCoordinatesAndFixedPoles)
{
    const point3_t centre = {1, 2, 3};
    Shape shape(sphere(centre, 8, 4));
    map_spherical(shape.surface_list, 1, &centre);
    for (size_t i = 0; i < shape.surfaces.size(); i++) {
        SCOPED_TRACE("surface " + std::to_string(i));
        Surface *surface = shape.surfaces[i];
        std::vector<UV> got = uvs(surface);
        float lowest = 100, highest = -100;
        for (const UV &uv : got) {
            ASSERT_TRUE(std::isfinite(uv.u) && std::isfinite(uv.v));
            lowest = std::min(lowest, uv.u);
            highest = std::max(highest, uv.u);
        }
        EXPECT_LT(highest - lowest, 0.5f) << "the surface must not run across the seam";
        EXPECT_GE(lowest, -1e-6f);
        EXPECT_LE(highest, 1 + 1e-6f);
        // A pole corner (the first of each fan triangle) sits in the middle
        // of its two neighbours, at v 1 (north) or 0 (south).
        auto *first = static_cast<svertex_t *>(surface->corners->data);
        if (first->vertex->position.x == centre.x && first->vertex->position.z == centre.z) {
            ASSERT_EQ(got.size(), 3u);
            EXPECT_NEAR(got[0].u, (got[1].u + got[2].u) / 2, 1e-6f);
            EXPECT_NEAR(got[0].v, first->vertex->position.y > centre.y ? 1 : 0, 1e-6f);
        }
    }
}

TEST_F(TextureMapping, SphericalCodeMapsAboutTheBoxCentre)
{
    // Code 6 of the box variants is the spherical map about the box centre,
    // pole along y, whatever the scale; the object variant leaves (0, 0).
    const point3_t centre = {4, -2, 1};
    const point3_t min = {centre.x - 1, centre.y - 1, centre.z - 1};
    const point3_t max = {centre.x + 1, centre.y + 1, centre.z + 1};
    const point3_t scale = {5, 6, 7};
    Shape expected(sphere(centre, 6, 3));
    Shape bound(sphere(centre, 6, 3));
    Shape selection(sphere(centre, 6, 3));
    Shape object(sphere(centre, 6, 3));
    map_spherical(expected.surface_list, 1, &centre);
    surfaces_calc_texture_coors_bound(bound.surface_list, 6, &min, &max, &scale);
    currentselection->min = min;
    currentselection->max = max;
    surfaces_calc_texture_coors(selection.surface_list, 6);
    calc_texture_coors(object.object, 6);
    for (size_t i = 0; i < expected.surfaces.size(); i++) {
        SCOPED_TRACE("surface " + std::to_string(i));
        std::vector<UV> want = uvs(expected.surfaces[i]);
        expect_uvs(bound.surfaces[i], want);
        expect_uvs(selection.surfaces[i], want);
        expect_uvs(object.surfaces[i], std::vector<UV>(want.size(), UV{0, 0}));
    }
}

struct UCase {
    const char *name;
    std::vector<float> u;
    std::vector<float> expected;
};

void set_u(Surface *surface, const std::vector<float> &u)
{
    size_t i = 0;
    for (listitem *link = surface->corners; link; link = link->next)
        static_cast<svertex_t *>(link->data)->u = u[i++];
}

std::vector<float> get_u(Surface *surface)
{
    std::vector<float> result;
    for (const UV &uv : uvs(surface))
        result.push_back(uv.u);
    return result;
}

void expect_u(Surface *surface, const std::vector<float> &expected)
{
    std::vector<float> got = get_u(surface);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], expected[i], 1e-6f) << "corner " << i;
}

TEST_F(TextureMapping, SeamFixJoinsSurfacesAcrossUZeroOne)
{
    static const UCase kCases[] = {
        {"quad across the seam", {0.9f, 0.95f, 0.05f, 0.0f}, {0.9f, 0.95f, 1.05f, 1.0f}},
        {"triangle counted as wrapping", {0.1f, 0.2f, 0.7f}, {1.1f, 1.2f, 0.7f}},
        {"mostly beyond 1: lowered", {0.95f, 0.1f, 0.05f}, {-0.05f, 0.1f, 0.05f}},
        {"exactly half apart wraps", {0.0f, 0.5f}, {1.0f, 0.5f}},
        {"less than half apart: unchanged", {0.1f, 0.55f, 0.3f}, {0.1f, 0.55f, 0.3f}},
        {"one corner", {0.9f}, {0.9f}},
    };
    for (const UCase &c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<point3_t> points(c.u.size(), point3_t{0, 0, 0});
        Shape shape({points});
        set_u(shape.surfaces[0], c.u);
        FixUVWrap(shape.surfaces[0]);
        expect_u(shape.surfaces[0], c.expected);
    }
    Shape empty(std::vector<std::vector<point3_t>>(1));
    FixUVWrap(empty.surfaces[0]);
    EXPECT_EQ(empty.surfaces[0]->corner_count, 0);
}

TEST_F(TextureMapping, PoleFixCentresPoleCornersPerAxis)
{
    struct PoleCase {
        const char *name;
        int axis;
        std::vector<point3_t> points; // relative to the centre
        std::vector<float> u;
        std::vector<float> expected;
    };
    static const PoleCase kCases[] = {
        {"y pole between 0.2 and 0.4", 1, {{0, 5, 0}, {1, 0, 0}, {0, 0, 1}}, {0.5f, 0.2f, 0.4f},
         {0.3f, 0.2f, 0.4f}},
        {"x pole", 0, {{-5, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.5f, 0.6f, 0.7f}, {0.65f, 0.6f, 0.7f}},
        {"z pole", 2, {{0, 0, 5}, {1, 0, 0}, {0, 1, 0}}, {0.5f, 0.1f, 0.2f}, {0.15f, 0.1f, 0.2f}},
        {"within tolerance", 1, {{4e-6f, 5, -4e-6f}, {1, 0, 0}, {0, 0, 1}}, {0.5f, 0.2f, 0.4f},
         {0.3f, 0.2f, 0.4f}},
        {"off the pole", 1, {{1e-5f, 5, 0}, {1, 0, 0}, {0, 0, 1}}, {0.5f, 0.2f, 0.4f},
         {0.5f, 0.2f, 0.4f}},
        // The wrapped pole triangle of the seam: centred, then lowered.
        {"mostly beyond 1", 1, {{0, 5, 0}, {1, 0, 0}, {0, 0, 1}}, {0.5f, 1.0f, 1.0625f},
         {0.03125f, 0.0f, 0.0625f}},
        {"pole corner alone", 1, {{0, 5, 0}}, {0.7f}, {0.7f}},
        // Each pole corner in turn: the second sees the first's new u.
        {"two pole corners", 1, {{0, 5, 0}, {1, 0, 0}, {0, -5, 0}, {0, 0, 1}},
         {0.9f, 0.2f, 0.1f, 0.3f}, {0.2f, 0.2f, 0.25f, 0.3f}},
        {"every corner on the pole", 1, {{0, 5, 0}, {0, 1, 0}, {0, -5, 0}},
         {0.1f, 0.5f, 0.9f}, {0.7f, 0.8f, 0.75f}},
    };
    const point3_t centre = {1, 2, 3};
    for (const PoleCase &c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<point3_t> points;
        for (const point3_t &p : c.points)
            points.push_back({centre.x + p.x, centre.y + p.y, centre.z + p.z});
        Shape shape({points});
        set_u(shape.surfaces[0], c.u);
        sphere_fix_polar_mapping(shape.surface_list, c.axis, &centre);
        expect_u(shape.surfaces[0], c.expected);
    }
}

TEST(TextureMappingAngles, HeadingPitchAndTurn)
{
    struct HeadingCase {
        float x, y, expected;
    };
    static const HeadingCase kHeadings[] = {
        {0, 0, 0},
        {-1, 0, kPi / 2},
        {1, 0, -kPi / 2},
        {1, 1, -kPi / 4},
        {-1, 1, kPi / 4},
        {1, -1, kPi + kPi / 4},
        {-1, -1, kPi - kPi / 4},
    };
    for (const HeadingCase &c : kHeadings) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        EXPECT_NEAR(xyztoh(c.x, c.y, 99), c.expected, 1e-6f);
        // The same rule over x and z.
        float heading = -9, pitch = -9;
        xyztohp(c.x, 0, c.y, &heading, &pitch);
        EXPECT_NEAR(heading, c.expected, 1e-6f);
    }

    struct PitchCase {
        point3_t p;
        float expected;
    };
    static const PitchCase kPitches[] = {
        {{0, 2, 0}, kPi / 2}, {{0, -2, 0}, -kPi / 2}, {{0, 0, 0}, 0},
        {{3, 5, 4}, std::atan(1.0f)}, {{1, -1, 0}, -kPi / 4},
    };
    for (const PitchCase &c : kPitches) {
        float heading = -9, pitch = -9;
        xyztohp(c.p.x, c.p.y, c.p.z, &heading, &pitch);
        EXPECT_NEAR(pitch, c.expected, 1e-6f) << c.p.x << " " << c.p.y << " " << c.p.z;
    }

    struct TurnCase {
        float x, y, expected;
        const char *printed;
    };
    static const TurnCase kTurns[] = {
        {1, 0, 0, "at 0.000000 0.000000degs\n"},
        {0, 1, 0.25f, "at 1.570796 90.000000degs\n"},
        {-1, 0, 0.5f, "at 3.141593 180.000000degs\n"},
        {0, -2, 0.75f, "at 4.712389 270.000000degs\n"},
        // Just below the positive x axis: a whole turn is 0, never 1.
        {1, -1e-30f, 0, "at 0.000000 0.000000degs\n"},
    };
    for (const TurnCase &c : kTurns) {
        SCOPED_TRACE(c.printed);
        testing::internal::CaptureStdout();
        float turn = xyztoangle(c.x, c.y, 5);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_NEAR(turn, c.expected, 1e-6f);
        EXPECT_LT(turn, 1.0f);
    }
}

} // namespace
