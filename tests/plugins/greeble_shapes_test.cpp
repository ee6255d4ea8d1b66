// greeble_shapes_test.cpp: the greeble plug-in's prototype shapes, custom
// prototype discovery and the placement of one greeble, against the core.
#include "greeble_shapes.h"
#include "greebler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

// The core's class registration (the program calls it at start-up).
void init_classes();

namespace {

using greeble::CGreeble;
using greeble::CTargetSurface;
using greeble::PlacementSettings;

struct P {
    double x, y, z;
};

P operator-(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P cross(P a, P b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(P a, P b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P of(const point3_t &p) { return {p.x, p.y, p.z}; }

std::vector<P> positions(VorlObject *object)
{
    std::vector<P> out;
    for (listitem *item = vorl_object_get_vertexlist(object); item; item = item->next)
        out.push_back(of(static_cast<Vertex *>(item->data)->position));
    return out;
}

// An object with one polygon over the given corners (its normal set from
// the first three).
VorlObject *polygon_object(const std::vector<P> &corners)
{
    VorlObject *object = vorl_new_object();
    Surface *surface = new_surface();
    for (const P &p : corners) {
        Vertex *vertex = new_vertex_set(float(p.x), float(p.y), float(p.z));
        object_add_vertex_head(object, vertex);
        surface_add_vertex(surface, vertex, 0, 0);
    }
    P n = cross(corners[1] - corners[0], corners[2] - corners[0]);
    double length = std::sqrt(dot(n, n));
    surface->normal = {float(n.x / length), float(n.y / length), float(n.z / length)};
    object_add_surface_head(object, surface);
    return object;
}

// An axis-aligned box from lo to hi as a closed object of six quads.
VorlObject *box_object(P lo, P hi)
{
    VorlObject *object = vorl_new_object();
    Vertex *v[8];
    for (int i = 0; i < 8; i++) {
        v[i] = new_vertex_set(float(i & 1 ? hi.x : lo.x), float(i & 2 ? hi.y : lo.y),
                              float(i & 4 ? hi.z : lo.z));
        object_add_vertex_head(object, v[i]);
    }
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                    {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto &face : faces) {
        Surface *surface = new_surface();
        for (int corner : face)
            surface_add_vertex(surface, v[corner], 0, 0);
        object_add_surface_head(object, surface);
    }
    return object;
}

// The target record of the first surface of object, prepared as the
// generator does: corners relative to their mean, turned so that the normal
// is +y and the first edge runs along +x.
CTargetSurface prepare_target(VorlObject *object)
{
    CTargetSurface target;
    target.surface = static_cast<Surface *>(vorl_object_get_surfacelist(object)->data);
    std::vector<P> scene;
    for (listitem *c = target.surface->corners; c; c = c->next)
        scene.push_back(of(static_cast<svertex_t *>(c->data)->vertex->position));
    P mean = {0, 0, 0};
    for (const P &p : scene)
        mean = {mean.x + p.x / scene.size(), mean.y + p.y / scene.size(), mean.z + p.z / scene.size()};
    target.centroid = {float(mean.x), float(mean.y), float(mean.z)};
    while (scene.size() < 4)
        scene.push_back(scene[0]);

    float m[3][3];
    greeble::AlignmentRotation(target.surface->normal, false, m);
    std::vector<P> local;
    for (const P &s : scene) {
        P d = s - mean;
        local.push_back({m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z,
                         m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
                         m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z});
    }
    double angle = -std::atan2(local[1].z - local[0].z, local[1].x - local[0].x);
    target.angle = float(angle);
    double area = 0;
    target.boundsMin = {1e30f, 0, 1e30f};
    target.boundsMax = {-1e30f, 0, -1e30f};
    for (int i = 0; i < 4; i++) {
        const P &p = local[i];
        point3_t &c = target.corners[i];
        c = {float(p.x * std::cos(angle) - p.z * std::sin(angle)), float(p.y),
             float(p.z * std::cos(angle) + p.x * std::sin(angle))};
        target.boundsMin.x = std::min(target.boundsMin.x, c.x);
        target.boundsMin.z = std::min(target.boundsMin.z, c.z);
        target.boundsMax.x = std::max(target.boundsMax.x, c.x);
        target.boundsMax.z = std::max(target.boundsMax.z, c.z);
    }
    for (int i = 0; i < 4; i++) {
        const point3_t &a = target.corners[i], &b = target.corners[(i + 1) % 4];
        area += 0.5 * (a.x * b.z - b.x * a.z);
    }
    target.area = float(std::fabs(area));
    return target;
}

// The unit square at y = 0 as a target in its own frame: (U, W) of warp
// placement become (x + 0.5, z + 0.5), so warping with size 1 changes
// nothing. shift moves the corners along x (the record only).
CTargetSurface square_target(VorlObject *square, float shift = 0)
{
    CTargetSurface target;
    target.surface = static_cast<Surface *>(vorl_object_get_surfacelist(square)->data);
    target.surface->normal = {0, 1, 0};
    const point3_t corners[4] = {{0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}};
    for (int i = 0; i < 4; i++)
        target.corners[i] = {corners[i].x + shift, 0, corners[i].z};
    target.area = 1;
    target.boundsMin = {-0.5f + shift, 0, -0.5f};
    target.boundsMax = {0.5f + shift, 0, 0.5f};
    return target;
}

VorlObject *square_object()
{
    return polygon_object({{0.5, 0, -0.5}, {0.5, 0, 0.5}, {-0.5, 0, 0.5}, {-0.5, 0, -0.5}});
}

// What one or more placements made (all with separateObjects or all without;
// loose vertices and surfaces are gathered into an object to be freed).
struct Placed {
    listitem *objects = nullptr, *surfaces = nullptr, *vertices = nullptr;

    bool loose = false;

    bool place(const CTargetSurface &target, const CGreeble &prototype,
               const PlacementSettings &settings)
    {
        loose = loose || !settings.separateObjects;
        return greeble::GreebleSurface(&objects, &surfaces, &vertices, target, prototype, settings);
    }
    // The vertices in creation order.
    std::vector<Vertex *> vertex_order() const
    {
        std::vector<Vertex *> out;
        for (listitem *item = vertices; item; item = item->next)
            out.push_back(static_cast<Vertex *>(item->data));
        std::reverse(out.begin(), out.end());
        return out;
    }
    ~Placed()
    {
        if (loose) {
            VorlObject *holder = vorl_new_object();
            object_add_vertices(holder, vertices);
            object_add_surfaces(holder, surfaces);
            list_add_item_head(&objects, holder);
        }
        for (listitem *item = objects; item; item = item->next)
            object_delete(static_cast<VorlObject *>(item->data));
        list_free(&objects);
        list_free(&surfaces);
        list_free(&vertices);
    }
};

class GreebleShapes : public testing::Test {
protected:
    static void SetUpTestSuite() { init_classes(); }
    void SetUp() override { srand(12345); }
};

// ---- built-in prototypes ----

struct BuiltIn {
    const char *name;
    void (CGreeble::*create)();
    unsigned vertices, surfaces, tops;
    double top_area; // area of the footprint, covered once by the tops
};

const BuiltIn kBuiltIns[] = {
    {"box", &CGreeble::CreateCubic, 8, 5, 1, 1.0},
    {"L", &CGreeble::CreateL, 12, 8, 2, 0.75},
    {"T", &CGreeble::CreateT, 16, 11, 3, 0.5 + 2 * 0.16666666 * 0.5},
    {"III", &CGreeble::CreateIII, 24, 15, 3, 3 * 0.2 * 0.8},
};

// Counts, bounds, valid corner indices, and tops that together cover the
// footprint once with one winding: a wrong outline point or top corner
// changes the covered area or flips a top.
TEST_F(GreebleShapes, BuiltInShapesStandOnTheUnitSquare)
{
    for (const BuiltIn &shape : kBuiltIns) {
        SCOPED_TRACE(shape.name);
        CGreeble prototype;
        (prototype.*shape.create)();
        EXPECT_EQ(prototype.vertexCount, shape.vertices);
        EXPECT_EQ(prototype.vertices.size(), shape.vertices);
        EXPECT_EQ(prototype.surfaceCount, shape.surfaces);
        EXPECT_EQ(prototype.surfaces.size(), shape.surfaces);
        EXPECT_FALSE(prototype.fitAllowed);
        EXPECT_EQ(prototype.textureIndex, -1);
        EXPECT_EQ(prototype.height, 1.0f);

        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const auto &v : prototype.vertices) {
            const float c[3] = {v.x, v.y, v.z};
            for (int a = 0; a < 3; a++) {
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
            }
            EXPECT_TRUE(v.y == 0.0f || v.y == 1.0f);
        }
        EXPECT_GE(lo[0], -0.5f);
        EXPECT_LE(hi[0], 0.5f);
        EXPECT_GE(lo[2], -0.5f);
        EXPECT_LE(hi[2], 0.5f);
        EXPECT_EQ(lo[1], 0.0f);
        EXPECT_EQ(hi[1], 1.0f);

        unsigned tops = 0;
        double signed_area = 0, absolute_area = 0;
        for (const auto &surface : prototype.surfaces) {
            ASSERT_EQ(surface.cornerCount, 4);
            bool top = true;
            double area = 0;
            for (int i = 0; i < 4; i++) {
                const auto &c = surface.corners[i];
                ASSERT_GE(c.vertex, 0);
                ASSERT_LT(c.vertex, int(prototype.vertexCount));
                const auto &a = prototype.vertices[c.vertex];
                const auto &b = prototype.vertices[surface.corners[(i + 1) % 4].vertex];
                top = top && a.y == 1.0f;
                area += 0.5 * (a.x * b.z - b.x * a.z);
            }
            if (top) {
                tops++;
                signed_area += area;
                absolute_area += std::fabs(area);
            }
        }
        EXPECT_EQ(tops, shape.tops);
        EXPECT_NEAR(std::fabs(signed_area), shape.top_area, 1e-5);
        EXPECT_NEAR(absolute_area, shape.top_area, 1e-5);
    }
}

// ---- custom prototypes ----

// The marker counts only at the start of a line; the walk returns what it
// finds newest first.
TEST_F(GreebleShapes, CustomMarkerIsFoundAtLineStartsOnly)
{
    struct Case {
        const char *data;
        bool found;
    };
    const Case cases[] = {
        {"//CUSTOM_GREEBLE", true},
        {"first line\nsecond\n//CUSTOM_GREEBLE here", true},
        {"old mac line\r//CUSTOM_GREEBLE", true},
        {"dos\r\n//CUSTOM_GREEBLEX", true},
        {" //CUSTOM_GREEBLE", false},
        {"//custom_greeble", false},
        {"text //CUSTOM_GREEBLE", false},
        {"//CUSTOM_GREEBL", false},
        {"", false},
        {nullptr, false},
    };
    VorlObject *parent = vorl_new_group();
    std::vector<VorlObject *> expected;
    for (const Case &c : cases) {
        VorlObject *child = box_object({0, 0, 0}, {1, 1, 1});
        vorl_object_set_data(child, c.data);
        ASSERT_EQ(object_add_child(parent, child), 1);
        if (c.found)
            expected.insert(expected.begin(), child);
    }
    listitem *list = nullptr;
    greeble::gbxGetCustomObjects(&list, parent);
    std::vector<VorlObject *> found;
    for (listitem *item = list; item; item = item->next)
        found.push_back(static_cast<VorlObject *>(item->data));
    EXPECT_EQ(found, expected);
    list_free(&list);
    object_delete(parent);
}

// A marked group is searched, never taken; its marked members are.
TEST_F(GreebleShapes, GroupContributesItsMembersOnly)
{
    VorlObject *parent = vorl_new_group();
    VorlObject *group = vorl_new_group();
    vorl_object_set_data(group, "//CUSTOM_GREEBLE");
    VorlObject *marked = box_object({0, 0, 0}, {1, 1, 1});
    VorlObject *plain = box_object({0, 0, 0}, {1, 1, 1});
    VorlObject *after = box_object({0, 0, 0}, {1, 1, 1});
    vorl_object_set_data(marked, "//CUSTOM_GREEBLE");
    vorl_object_set_data(plain, "nothing");
    vorl_object_set_data(after, "//CUSTOM_GREEBLE");
    object_add_child(parent, group);
    object_add_child(group, marked);
    object_add_child(group, plain);
    object_add_child(parent, after);

    listitem *list = nullptr;
    greeble::gbxGetCustomObjects(&list, parent);
    ASSERT_EQ(list_count(list), 2);
    EXPECT_EQ(list->data, after);
    EXPECT_EQ(list->next->data, marked);
    list_free(&list);
    object_delete(parent);
}

// A custom prototype is a centred copy standing on y = 0 with the source's
// height and texture; the source is untouched.
TEST_F(GreebleShapes, CustomPrototypeIsACentredCopy)
{
    VorlObject *source = box_object({10, 2, -3}, {12, 5, -1});
    ASSERT_EQ(object_texture_set(source, 7), 1);
    const std::vector<P> before = positions(source);

    CGreeble prototype;
    prototype.CreateCubic();
    prototype.LoadFromObject(source);
    EXPECT_TRUE(prototype.fitAllowed);
    EXPECT_EQ(prototype.textureIndex, 7);
    EXPECT_FLOAT_EQ(prototype.height, 3.0f);
    EXPECT_EQ(prototype.vertexCount, 8u);
    EXPECT_EQ(prototype.surfaceCount, 6u);
    float lowest = 1e9f;
    for (const auto &v : prototype.vertices) {
        lowest = std::min(lowest, v.y);
        EXPECT_FLOAT_EQ(std::fabs(v.x), 1.0f);
        EXPECT_FLOAT_EQ(std::fabs(v.z), 1.0f);
        EXPECT_NE(v.source, nullptr);
    }
    EXPECT_EQ(lowest, 0.0f);

    const std::vector<P> after = positions(source);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); i++)
        EXPECT_EQ(dot(after[i] - before[i], after[i] - before[i]), 0.0);
    object_delete(source);
}

// ---- placement ----

// The outline positions of a turned L, to recognise which turn was made.
std::set<std::pair<long, long>> footprint(const std::vector<P> &points, double turn_degrees)
{
    const double a = turn_degrees * M_PI / 180;
    std::set<std::pair<long, long>> out;
    for (const P &p : points)
        out.insert({std::lround((p.x * std::cos(a) - p.z * std::sin(a)) * 1000),
                    std::lround((p.x * std::sin(a) + p.z * std::cos(a)) * 1000)});
    return out;
}

// On a unit square target with size and height 1, warp placement is the
// identity, so the result shows the random turn: multiples of the step
// only, every multiple in time, none for a step of 360 or of 0 and below.
TEST_F(GreebleShapes, RandomTurnUsesMultiplesOfTheStep)
{
    VorlObject *square = square_object();
    const CTargetSurface target = square_target(square);
    CGreeble prototype;
    prototype.CreateL();
    std::vector<P> outline;
    for (const auto &v : prototype.vertices)
        outline.push_back({v.x, v.y, v.z});

    struct Case {
        float step;
        std::set<int> turns; // degrees that may and must occur
    };
    const Case cases[] = {{90, {0, 90, 180, 270}}, {360, {0}}, {0, {0}}, {-90, {0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        PlacementSettings settings;
        settings.rotationStep = c.step;
        settings.greebleSizeMin = settings.greebleSizeMax = 1;
        settings.greebleHeightMin = settings.greebleHeightMax = 1;
        std::set<int> seen;
        for (int run = 0; run < 40; run++) {
            Placed placed;
            ASSERT_TRUE(placed.place(target, prototype, settings));
            std::vector<P> made;
            for (Vertex *v : placed.vertex_order())
                made.push_back(of(v->position));
            int matched = -1;
            for (int turn : {0, 90, 180, 270})
                if (footprint(made, 0) == footprint(outline, turn))
                    matched = turn;
            ASSERT_NE(matched, -1);
            seen.insert(matched);
        }
        EXPECT_EQ(seen, c.turns);
    }
    object_delete(square);
}

// Warp placement of size 1 puts the footprint's corners on the target's
// corners, on tilted quads and on triangles (where the fourth corner is the
// first): every base vertex lies in the target's plane and inside its
// outline, the top at height factor times area above it, every coordinate
// finite.
TEST_F(GreebleShapes, WarpPlacementStandsOnTheTarget)
{
    struct Case {
        const char *name;
        std::vector<P> corners;
        float height_factor;
    };
    const Case cases[] = {
        {"flat quad of area 2", {{0, 0, 0}, {2, 0, 0}, {2, 0, -1}, {0, 0, -1}}, 0.5f},
        {"tilted quad", {{1, 2, 3}, {3, 2.5, 3.2}, {3.0, 4.15, 5.32}, {0.59, 3.63, 5.185}}, 1.0f},
        {"facing down", {{0, 1, 0}, {0, 1, -1}, {1, 1, -1}, {1, 1, 0}}, 1.0f},
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0.3, 0.2, -1}}, 1.0f},
        {"upright triangle", {{5, 0, 1}, {6, 0, 1}, {5, 1, 1}}, 0.4f},
    };
    PlacementSettings settings;
    settings.greebleSizeMin = settings.greebleSizeMax = 1;
    for (const Case &c : cases) {
        VorlObject *object = polygon_object(c.corners);
        CTargetSurface target = prepare_target(object);
        settings.greebleHeightMin = settings.greebleHeightMax = c.height_factor;
        const P n = of(target.surface->normal);
        const size_t count = c.corners.size();
        for (const BuiltIn &shape : kBuiltIns) {
            SCOPED_TRACE(std::string(c.name) + " " + shape.name);
            CGreeble prototype;
            (prototype.*shape.create)();
            Placed placed;
            ASSERT_TRUE(placed.place(target, prototype, settings));
            const std::vector<Vertex *> made = placed.vertex_order();
            ASSERT_EQ(made.size(), prototype.vertexCount);
            std::set<size_t> base_corners;
            for (size_t i = 0; i < made.size(); i++) {
                const P p = of(made[i]->position);
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                const double above = dot(p - c.corners[0], n);
                if (prototype.vertices[i].y != 0.0f) {
                    EXPECT_NEAR(above, c.height_factor * target.area, 1e-4);
                    continue;
                }
                EXPECT_NEAR(above, 0.0, 1e-5);
                // Inside: on the inner side of every edge (or on it).
                for (size_t e = 0; e < count; e++) {
                    const P &a = c.corners[e], &b = c.corners[(e + 1) % count];
                    EXPECT_GE(dot(cross(b - a, p - a), n), -1e-5) << "edge " << e;
                }
                for (size_t k = 0; k < count; k++)
                    if (dot(p - c.corners[k], p - c.corners[k]) < 1e-10)
                        base_corners.insert(k);
            }
            if (shape.create == &CGreeble::CreateCubic) {
                EXPECT_EQ(base_corners.size(), count);
            }
        }
        object_delete(object);
    }
}

// Custom prototypes are fitted: scaled to the target's width, then shrunk
// in steps of 0.05 until their footprint lies inside, down to 0.05 when it
// never does; warp placement reverses every surface's corners, fit keeps
// them.
TEST_F(GreebleShapes, FitPlacementScalesIntoTheTarget)
{
    VorlObject *square = square_object();
    const CTargetSurface target = square_target(square);
    const CTargetSurface away = square_target(square, 2); // holds no point near its centre

    VorlObject *source = box_object({0, 0, 0}, {2, 1, 0.2});
    CGreeble custom;
    custom.LoadFromObject(source);
    CGreeble box;
    box.CreateCubic();

    PlacementSettings settings;
    settings.rotationStep = 360;
    settings.greebleSizeMin = settings.greebleSizeMax = 1;
    struct Case {
        const char *name;
        const CTargetSurface &target;
        const CGreeble &prototype;
        bool fit;
        double width; // of the placed footprint along the target's x
        bool reversed;
    };
    const Case cases[] = {
        {"fitted, first shrink fits", target, custom, true, 0.95, false},
        {"never fits", away, custom, true, 0.05, false},
        {"custom warped", target, custom, false, 1.0, true},
        {"built-in never fitted", target, box, true, 1.0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.fitCustom = c.fit;
        Placed placed;
        ASSERT_TRUE(placed.place(c.target, c.prototype, settings));
        double lo = 1e9, hi = -1e9;
        for (Vertex *v : placed.vertex_order()) {
            lo = std::min(lo, double(v->position.x));
            hi = std::max(hi, double(v->position.x));
        }
        EXPECT_NEAR(hi - lo, c.width, 1e-4);

        // The emitted surfaces are the prototype's, newest first.
        const std::vector<Vertex *> made = placed.vertex_order();
        size_t s = c.prototype.surfaceCount;
        for (listitem *item = placed.surfaces; item; item = item->next) {
            const auto &record = c.prototype.surfaces[--s];
            std::vector<Vertex *> want, got;
            for (const auto &corner : record.corners)
                want.push_back(made[corner.vertex]);
            if (c.reversed)
                std::reverse(want.begin(), want.end());
            for (listitem *k = static_cast<Surface *>(item->data)->corners; k; k = k->next)
                got.push_back(static_cast<svertex_t *>(k->data)->vertex);
            EXPECT_EQ(got, want);
        }
        EXPECT_EQ(s, 0u);
    }
    object_delete(source);
    object_delete(square);
}

// Greebles that cannot be placed soundly are dropped whole: nothing is
// created for them.
TEST_F(GreebleShapes, UnplaceableGreeblesAreDropped)
{
    VorlObject *square = square_object();
    const CTargetSurface target = square_target(square);
    CTargetSurface lost = target;
    lost.centroid.y = NAN;
    VorlObject *wall = polygon_object({{0, 0, 0}, {0, 0, 1}, {0, 1, 1}}); // no width in x
    CGreeble flat;
    flat.LoadFromObject(wall);
    CGreeble box;
    box.CreateCubic();

    struct Case {
        const char *name;
        const CTargetSurface &target;
        const CGreeble &prototype;
        bool fit;
    };
    const Case cases[] = {
        {"zero width, fitted", target, flat, true},
        {"zero width, warped", target, flat, false},
        {"not finite", lost, box, true},
    };
    PlacementSettings settings;
    settings.rotationStep = 360;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.fitCustom = c.fit;
        Placed placed;
        EXPECT_FALSE(placed.place(c.target, c.prototype, settings));
        EXPECT_EQ(placed.objects, nullptr);
        EXPECT_EQ(placed.surfaces, nullptr);
        EXPECT_EQ(placed.vertices, nullptr);
    }
    object_delete(wall);
    object_delete(square);
}

// A placed custom greeble holds its own vertices: deleting the source
// object and the prototype leaves it whole. Its object takes the
// prototype's texture; a built-in's takes the target owner's.
TEST_F(GreebleShapes, PlacedGreebleOwnsItsGeometry)
{
    VorlObject *square = square_object();
    ASSERT_EQ(object_texture_set(square, 3), 1);
    const CTargetSurface target = square_target(square);
    VorlObject *source = box_object({0, 0, 0}, {1, 1, 1});
    ASSERT_EQ(object_texture_set(source, 5), 1);
    Placed placed;
    PlacementSettings settings;
    {
        CGreeble custom;
        custom.LoadFromObject(source);
        std::set<Vertex *> borrowed;
        for (listitem *item = vorl_object_get_vertexlist(source); item; item = item->next)
            borrowed.insert(static_cast<Vertex *>(item->data));
        for (const auto &v : custom.vertices)
            borrowed.insert(v.source);
        ASSERT_TRUE(placed.place(target, custom, settings));
        for (Vertex *v : placed.vertex_order())
            EXPECT_EQ(borrowed.count(v), 0u);
        CGreeble box;
        box.CreateCubic();
        ASSERT_TRUE(placed.place(target, box, settings));

        // Without separate objects the same items come without an object.
        Placed loose;
        PlacementSettings together = settings;
        together.separateObjects = false;
        ASSERT_TRUE(loose.place(target, box, together));
        EXPECT_EQ(loose.objects, nullptr);
        EXPECT_EQ(list_count(loose.vertices), 8);
        EXPECT_EQ(list_count(loose.surfaces), 5);
    }
    object_delete(source);

    ASSERT_EQ(list_count(placed.objects), 2);
    VorlObject *built_in = static_cast<VorlObject *>(placed.objects->data);
    VorlObject *custom = static_cast<VorlObject *>(placed.objects->next->data);
    EXPECT_STREQ(vorl_object_get_name(custom), "greeble");
    EXPECT_EQ(vorl_object_get_texture_index(custom), 5);
    EXPECT_EQ(vorl_object_get_texture_index(built_in), 3);
    EXPECT_EQ(vorl_object_get_num_vertices(custom), 8);
    EXPECT_EQ(vorl_object_get_num_surfaces(custom), 6);
    for (const P &p : positions(custom))
        EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
    object_delete(square);
}

} // namespace

// ---- plane routines of the generator ----

TEST(GreeblePlane, SegmentsCrossWhereTheirLinesMeet)
{
    using greeble::point2_t;
    struct Case {
        const char *name;
        point2_t p1, p2, p3, p4;
        int result;
        point2_t out;
    };
    static const Case kCases[] = {
        {"crossing inside both", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, {1, 1}},
        {"meeting at an end", {0, 0}, {1, 0}, {1, -1}, {1, 1}, 1, {1, 0}},
        {"lines meet beyond the first", {0, 0}, {1, 0}, {3, -1}, {3, 1}, 0, {3, 0}},
        {"lines meet beyond the second", {0, 0}, {4, 0}, {2, 1}, {2, 3}, 0, {2, 0}},
        {"parallel gives p1", {1, 1}, {3, 1}, {1, 2}, {3, 2}, 0, {1, 1}},
        {"overlapping on one line", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 0, {0, 0}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        point2_t out = {9, 9};
        EXPECT_EQ(greeble::isect_2d(&c.p1, &c.p2, &c.p3, &c.p4, &out), c.result);
        EXPECT_FLOAT_EQ(out.x, c.out.x);
        EXPECT_FLOAT_EQ(out.y, c.out.y);
    }
}

// An L-shaped hexagon, closed by its first corner again: points in each arm,
// in the notch, outside, and level with corners (where an edge end must be
// counted once).
TEST(GreeblePlane, PointInPolygonByTheEvenOddRule)
{
    using greeble::point2_t;
    static const point2_t kL[] = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}, {0, 0}};
    struct Case {
        point2_t point;
        int inside;
    };
    static const Case kCases[] = {
        {{0.5f, 3}, 1}, {{3, 0.5f}, 1}, {{2, 2}, 0},  {{-1, 0.5f}, 0},
        {{5, 0.5f}, 0}, {{0.5f, 1}, 1}, {{-1, 1}, 0}, {{0.5f, 5}, 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(greeble::point_in_poly(kL, 6, &c.point), c.inside)
            << c.point.x << ", " << c.point.y;
}

TEST_F(GreebleShapes, VertexListAppendsAfterWhatTheArraysHold)
{
    VorlObject *object = polygon_object({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    float xs[5] = {-1, -1, -1, -1, -1}, ys[5] = {-1, -1, -1, -1, -1}, zs[5] = {-1, -1, -1, -1, -1};
    int count = 1;
    greeble::vorlvlist2arr(vorl_object_get_vertexlist(object), &count, xs, ys, zs);
    EXPECT_EQ(count, 4);
    // The list holds the corners newest first.
    const float expected_x[5] = {-1, 7, 4, 1, -1}, expected_z[5] = {-1, 9, 6, 3, -1};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(xs[i], expected_x[i]) << i;
        EXPECT_EQ(ys[i], expected_x[i] == -1 ? -1 : expected_x[i] + 1) << i;
        EXPECT_EQ(zs[i], expected_z[i]) << i;
    }
    greeble::vorlvlist2arr(nullptr, &count, xs, ys, zs);
    EXPECT_EQ(count, 4);
    object_delete(object);
}
