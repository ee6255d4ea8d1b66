// snap_test.cpp: snapping an object onto another by two vertices, the grid rounding and the geometric queries.
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "shell/dispatcher.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

class Snap : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_prefs = prefs;
        cube1 = fixture::add_to_world(fixture::cube("cube1"));
        cube2 = fixture::add_to_world(fixture::cube("cube2", {3, 0, 0}));
    }
    void TearDown() override
    {
        prefs = saved_prefs;
        fixture::reset_scene();
    }
    VorlPrefs saved_prefs;
    VorlObject *cube1 = nullptr;
    VorlObject *cube2 = nullptr;
};

// Runs a sub-command through the dispatcher. Results: what it printed.
std::string run(std::vector<std::string> words)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(&word[0]);
    testing::internal::CaptureStdout();
    do_command((int)argv.size(), argv.data());
    return testing::internal::GetCapturedStdout();
}

void select_vertex(VorlObject *object, int position)
{
    listitem *vertices = nullptr;
    list_add_item(&vertices, object_get_vertex_at(object, position));
    vorl_selection_select_vertexlist(vertices);
    list_free(&vertices);
}

// Vertex 1 of cube1 (1, 0, 0) picked first, vertex 0 of cube2 (3, 0, 0)
// second: cube1 moves by (2, 0, 0), children and centre with it.
TEST_F(Snap, ByVerticesMovesFirstVertexObjectOntoSecond)
{
    selectmode = kSelectVertex;
    clear_selection();
    select_vertex(cube1, 1);
    select_vertex(cube2, 0);
    const std::string before = scene_digest();
    run({"object_snap_together_by_vertices"});
    const std::string after = scene_digest();

    EXPECT_EQ(object_get_vertex_at(cube1, 1)->position.x, 3.0f);
    EXPECT_EQ(object_get_vertex_at(cube1, 0)->position.x, 2.0f);
    EXPECT_EQ(cube1->loc.x, 2.0f);
    EXPECT_EQ(object_get_vertex_at(cube2, 0)->position.x, 3.0f);
    UNDO();
    EXPECT_EQ(scene_digest(), before);
    REDO();
    EXPECT_EQ(scene_digest(), after);
}

// cube1's vertex 1 (its corner + (1, 0, 0)) onto cube2's vertex 0 (its
// corner). Far apart, undo gives the scene back bit for bit and redo the
// first result; a move of nothing, or to infinity, pushes nothing.
TEST_F(Snap, ByVerticesExactFarApartAndNothingForNothing)
{
    static const struct {
        const char *label;
        point3_t corner1, corner2;
        bool pushes;
        const char *message; // the last one, when nothing is pushed
    } kCases[] = {
        {"1e9 beside 1", {0.1f, 0.2f, 0.3f}, {1e9f, -1e9f, 7}, true, nullptr},
        {"already there", {0, 0, 0}, {1, 0, 0}, false, ""},
        {"beyond float", {-3e38f, 0, 0}, {3e38f, 0, 0}, false,
         "snap object by vertices: the result would not be finite"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.label);
        fixture::reset_scene();
        cube1 = fixture::add_to_world(fixture::cube("cube1", c.corner1));
        cube2 = fixture::add_to_world(fixture::cube("cube2", c.corner2));
        selectmode = kSelectVertex;
        clear_selection();
        select_vertex(cube1, 1);
        select_vertex(cube2, 0);
        const std::string before = scene_digest();
        UiSink ui;
        run({"object_snap_together_by_vertices"});
        const std::string after = scene_digest();
        if (!c.pushes) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(undo_count, 0);
            EXPECT_EQ(ui.messages().empty() ? "" : ui.messages().back(), c.message);
            continue;
        }
        EXPECT_EQ(undo_count, 1);
        EXPECT_NE(after, before);
        UNDO();
        EXPECT_EQ(scene_digest(), before);
        REDO();
        EXPECT_EQ(scene_digest(), after);
    }
}

TEST_F(Snap, ByVerticesRefusesTwoVerticesOfOneObject)
{
    selectmode = kSelectVertex;
    clear_selection();
    select_vertex(cube1, 1);
    select_vertex(cube1, 2);
    const std::string before = scene_digest();
    EXPECT_NE(run({"object_snap_together_by_vertices"})
                  .find("both vertices must be in different objects\n"),
              std::string::npos);
    EXPECT_EQ(scene_digest(), before);
    EXPECT_EQ(undo_count, 0);
}

// snaptogrid on a cube placed on halves of the grid: they go away from
// zero. A grid that is not a positive number changes nothing.
TEST_F(Snap, ToGridCommand)
{
    struct Case {
        const char *label;
        float corner; // of a cube of size 2 x corner (on every axis)
        double grid;
        float low, high; // its coordinates after snaptogrid
    };
    static const Case kCases[] = {
        {"halves of 0.5", -0.25f, 0.5, -0.5f, 0.5f},
        {"halves of 0.25", -0.125f, 0.25, -0.25f, 0.25f},
        {"one and a half of 0.25", -0.375f, 0.25, -0.5f, 0.5f},
        {"zero grid", -0.25f, 0, -0.25f, 0.25f},
        {"negative grid", -0.25f, -0.5, -0.25f, 0.25f},
        {"infinite grid", -0.25f, INFINITY, -0.25f, 0.25f},
        {"NaN grid", -0.25f, NAN, -0.25f, 0.25f},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.label);
        fixture::reset_scene();
        VorlObject *cube = fixture::add_to_world(
            fixture::cube("cube", {c.corner, c.corner, c.corner}, -2 * c.corner));
        selectmode = kSelectVertex;
        clear_selection();
        vorl_select_object(cube);
        const int steps = undo_count;
        prefs.grid = c.grid;
        const std::string printed = run({"snaptogrid"});

        const bool usable = c.grid > 0 && std::isfinite(c.grid);
        EXPECT_EQ(undo_count, steps + (usable ? 1 : 0));
        EXPECT_EQ(printed.find("snap to grid: the grid spacing") != std::string::npos, !usable);
        for (listitem *link = cube->vertexlist; link; link = link->next) {
            const point3_t &p = static_cast<Vertex *>(link->data)->position;
            for (float v : {p.x, p.y, p.z})
                EXPECT_TRUE(v == c.low || v == c.high) << v;
        }
    }
}

TEST(SnapGrid, RoundsPerAxisAndOnlyWhileGridsnapIsOn)
{
    struct Case {
        const char *label;
        point3_t point;
        double gx, gy, gz;
        point3_t expected;
    };
    static const Case kCases[] = {
        {"halves away from zero", {0.25f, -0.25f, 0.75f}, 0.5, 0.5, 0.5, {0.5f, -0.5f, 1.0f}},
        {"per-axis spacing", {0.3f, 0.3f, 0.3f}, 0.25, 1, 0.5, {0.25f, 0, 0.5f}},
        {"no usable spacing leaves the axis", {0.3f, 0.3f, 0.3f}, 0, -1, NAN, {0.3f, 0.3f, 0.3f}},
        {"infinite spacing leaves the axis", {0.3f, 7, -2}, INFINITY, 1, 1, {0.3f, 7, -2}},
        {"a multiple beyond float stays put", {3.4e38f, 0, 0}, 2e38, 1, 1, {3.4e38f, 0, 0}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.label);
        point3_t p = c.point;
        snap_to_grid_float(&p, c.gx, c.gy, c.gz);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.z, c.expected.z);
    }

    const VorlPrefs saved = prefs;
    prefs.grid = 0.5;
    point3_t p = {0.3f, 0.3f, 0.3f};
    prefs.gridsnap = 0;
    snap_to_grid(&p);
    EXPECT_EQ(p.x, 0.3f);
    prefs.gridsnap = 1;
    snap_to_grid(&p);
    EXPECT_EQ(p.x, 0.5f);
    prefs = saved;
}

// Vertices at the points, in one object, all selected in vertex mode (the
// selection lists them in the table's order), then snapped together by
// distance. Results: where each went, in the same order, and the last
// message.
struct Snapped {
    std::vector<point3_t> points;
    std::string message;
};

Snapped snap_by_distance(const std::vector<point3_t> &points, float distance)
{
    fixture::reset_scene();
    VorlObject *object = vorl_new_object();
    std::vector<Vertex *> vertices;
    // The selection lists an object's vertices from its last one.
    for (const point3_t &p : points) {
        vertices.push_back(new_vertex_set(p.x, p.y, p.z));
        object_add_vertex_head(object, vertices.back());
    }
    fixture::add_to_world(object);
    selectmode = kSelectVertex;
    clear_selection();
    vorl_select_object(object);
    UiSink ui;
    selected_snap_together_distance(distance);
    Snapped result;
    for (Vertex *vertex : vertices)
        result.points.push_back(vertex->position);
    result.message = ui.messages().empty() ? "" : ui.messages().back();
    return result;
}

// The clusters as a plain search forms them: the first vertex not yet taken
// gathers every untaken vertex within the distance of it, and they all go
// to their centroid, summed in single precision in selection order.
std::vector<point3_t> snapped_by_search(std::vector<point3_t> points, float distance)
{
    std::vector<bool> taken(points.size(), false);
    std::vector<point3_t> result = points;
    for (size_t first = 0; first < points.size(); first++) {
        if (taken[first])
            continue;
        std::vector<size_t> members;
        point3_t sum = {0, 0, 0};
        for (size_t i = first; i < points.size(); i++) {
            if (taken[i] || !(points_dist(&points[first], &points[i]) <= distance))
                continue;
            taken[i] = true;
            members.push_back(i);
            sum.x += points[i].x;
            sum.y += points[i].y;
            sum.z += points[i].z;
        }
        taken[first] = true;
        const float count = (float)members.size();
        for (size_t i : members)
            result[i] = {sum.x / count, sum.y / count, sum.z / count};
    }
    return result;
}

std::string text_of(const std::vector<point3_t> &points)
{
    std::string text;
    char word[96];
    for (const point3_t &p : points) {
        snprintf(word, sizeof word, "(%.9g %.9g %.9g) ", p.x, p.y, p.z);
        text += word;
    }
    return text;
}

// Each vertex joins the cluster of the first untaken vertex within the
// distance of it (not of a vertex between), wherever the vertices lie.
// The status line counts the vertices that moved (a -0 made +0 counts).
TEST(SnapTogetherDistance, ClustersFormAroundEachSeedInSelectionOrder)
{
    const float kInf = INFINITY;
    const float kNan = NAN;
    struct Case {
        const char *label;
        float distance;
        std::vector<point3_t> points;
        std::vector<point3_t> expected;
        const char *message;
    };
    const Case kCases[] = {
        {"a chain from one end gathers only the seed's neighbour", 1,
         {{0, 0, 0}, {0.9f, 0, 0}, {1.8f, 0, 0}},
         {{0.45f, 0, 0}, {0.45f, 0, 0}, {1.8f, 0, 0}},
         "vertices moved: 2 (2 clusters)"},
        {"the chain from the other end", 1,
         {{1.8f, 0, 0}, {0.9f, 0, 0}, {0, 0, 0}},
         {{(1.8f + 0.9f) / 2, 0, 0}, {(1.8f + 0.9f) / 2, 0, 0}, {0, 0, 0}},
         "vertices moved: 2 (2 clusters)"},
        {"the chain from its middle gathers all", 1,
         {{0.9f, 0, 0}, {0, 0, 0}, {1.8f, 0, 0}},
         {{(0.9f + 1.8f) / 3, 0, 0}, {(0.9f + 1.8f) / 3, 0, 0}, {(0.9f + 1.8f) / 3, 0, 0}},
         "vertices moved: 3 (1 clusters)"},
        {"exactly the distance apart", 1, {{0, 0, 0}, {0, 1, 0}}, {{0, 0.5f, 0}, {0, 0.5f, 0}},
         "vertices moved: 2 (1 clusters)"},
        {"just beyond it", 1, {{0, 0, 0}, {0, 0, std::nextafter(1.0f, 2.0f)}},
         {{0, 0, 0}, {0, 0, std::nextafter(1.0f, 2.0f)}}, "vertices moved: 0 (2 clusters)"},
        {"near on every axis but not in space", 1, {{0, 0, 0}, {0.6f, 0.6f, 0.6f}},
         {{0, 0, 0}, {0.6f, 0.6f, 0.6f}}, "vertices moved: 0 (2 clusters)"},
        {"across zero", 0.5f, {{-0.25f, 3, 0}, {0.25f, 3, 0}}, {{0, 3, 0}, {0, 3, 0}},
         "vertices moved: 2 (1 clusters)"},
        {"distance 0 joins equal points only, -0 and +0 alike", 0,
         {{1, 2, 3}, {-0.0f, 0, 0}, {1, 2, std::nextafter(3.0f, 4.0f)}, {1, 2, 3}, {0, 0, 0}},
         {{1, 2, 3}, {0, 0, 0}, {1, 2, std::nextafter(3.0f, 4.0f)}, {1, 2, 3}, {0, 0, 0}},
         "vertices moved: 1 (3 clusters)"},
        {"far apart: 1e30 beside 1", 0.5f, {{1e30f, 0, 0}, {1, 0, 0}, {1e30f, 0, 0}},
         {{1e30f, 0, 0}, {1, 0, 0}, {1e30f, 0, 0}}, "vertices moved: 0 (2 clusters)"},
        {"equal far coordinates, near ones close", 1e-3f, {{3e6f, 0, 0}, {3e6f, 0, 5e-4f}},
         {{3e6f, 0, 2.5e-4f}, {3e6f, 0, 2.5e-4f}}, "vertices moved: 2 (1 clusters)"},
        {"non-finite points stay out", 1,
         {{kInf, 0, 0}, {0, 0, 0}, {kNan, 0, 0}, {0.5f, 0, 0}},
         {{kInf, 0, 0}, {0.25f, 0, 0}, {kNan, 0, 0}, {0.25f, 0, 0}},
         "vertices moved: 2 (1 clusters)"},
        {"an infinite distance gathers every finite point", kInf,
         {{kNan, 0, 0}, {0, 0, 0}, {10, 0, 0}, {-4, 3, 0}},
         {{kNan, 0, 0}, {2, 1, 0}, {2, 1, 0}, {2, 1, 0}}, "vertices moved: 3 (1 clusters)"},
        {"and an infinite point, which refuses the step", kInf, {{0, 0, 0}, {kInf, 0, 0}},
         {{0, 0, 0}, {kInf, 0, 0}}, "snap together by distance: the result would not be finite"},
        {"the centroid sums in selection order", 3e8f,
         {{1e8f, 0, 0}, {1, 0, 0}, {-1e8f, 0, 0}},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, "vertices moved: 3 (1 clusters)"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.label);
        Snapped snapped = snap_by_distance(c.points, c.distance);
        EXPECT_EQ(text_of(snapped.points), text_of(c.expected));
        EXPECT_EQ(snapped.message, c.message);
    }
}

// Clouds full of ties (points on a lattice of half the distance, some
// nudged by one step of float) cluster as the plain search does, bit for
// bit, far from the origin too.
TEST(SnapTogetherDistance, MatchesThePlainSearchOnCloudsOfTies)
{
    struct Cloud {
        float distance;
        point3_t origin;
        int lattice; // points per axis
    };
    const Cloud kClouds[] = {
        {1, {0, 0, 0}, 6}, {0.25f, {-1, 2, -3}, 6}, {0, {0, 0, 0}, 3}, {1e-3f, {3e6f, 0, -7}, 4},
    };
    std::mt19937 random(20261214);
    for (const Cloud &cloud : kClouds) {
        for (int round = 0; round < 5; round++) {
            SCOPED_TRACE(testing::Message() << "distance " << cloud.distance << " round " << round);
            const float step = cloud.distance > 0 ? cloud.distance / 2 : 1;
            std::uniform_int_distribution<int> cell(0, cloud.lattice - 1);
            std::uniform_int_distribution<int> nudge(-1, 1);
            auto coordinate = [&](float origin) {
                float value = origin + step * (float)cell(random);
                int by = nudge(random);
                return by == 0 ? value : std::nextafter(value, by * INFINITY);
            };
            std::vector<point3_t> points(150);
            for (point3_t &p : points)
                p = {coordinate(cloud.origin.x), coordinate(cloud.origin.y),
                     coordinate(cloud.origin.z)};
            Snapped snapped = snap_by_distance(points, cloud.distance);
            EXPECT_EQ(text_of(snapped.points), text_of(snapped_by_search(points, cloud.distance)));
        }
    }
}

TEST_F(Snap, Queries)
{
    point3_t origin = {0, 0, 0}, far = {3, 4, 0};
    EXPECT_EQ(points_dist(&origin, &far), 5.0);

    point3_t a = {9, 9, 9}, b = {1, 1, 0}, c = {1, 1, 0.5f};
    listitem *points = nullptr;
    EXPECT_EQ(point_find_nearest(&origin, points), nullptr);
    for (point3_t *p : {&a, &b, &c})
        list_add_item(&points, p);
    EXPECT_EQ(point_find_nearest(&origin, points), &b);
    list_free(&points);

    // Vertices of cube1 within 1 of (0, 0, 0): the corner and its three
    // neighbours.
    point3_t centroid;
    listitem *close = vertexlist_get_closest(cube1->vertexlist, &origin, 1.0f, &centroid);
    EXPECT_EQ(list_count(close), 4);
    EXPECT_EQ(centroid.x, 0.25f);
    list_free(&close);
    close = vertexlist_get_closest(cube1->vertexlist, &far, 0.5f, &centroid);
    EXPECT_EQ(close, nullptr);
    EXPECT_EQ(centroid.x, 0.0f);

    // The nearest other vertex, skipping one and any at the same place.
    Vertex *corner = object_get_vertex_at(cube1, 0);
    Vertex *twin = new_vertex_set(0, 0, 0);
    listitem *candidates = list_clone(cube1->vertexlist);
    list_add_item_head(&candidates, twin);
    testing::internal::CaptureStdout();
    Vertex *nearest = find_closest(corner, candidates, object_get_vertex_at(cube1, 1));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nearest, object_get_vertex_at(cube1, 3)); // (0, 1, 0); (1, 0, 0) skipped
    char line[64];
    snprintf(line, sizeof line, "near %lx\n", address_of(nearest));
    EXPECT_NE(printed.find(line), std::string::npos);
    list_free(&candidates);
    vertex_free(twin);
}

TEST_F(Snap, AlignReferencePoints)
{
    struct Case {
        int code;
        int written;
        point3_t expected;
    };
    cube2->loc = {7, 8, 9};
    static const Case kCases[] = {
        {0, 1, {4, 1, 1}}, {1, 1, {3, 0, 0}}, {2, 1, {3.5f, 0.5f, 0.5f}}, {3, 1, {7, 8, 9}},
        {4, 0, {-1, -1, -1}}, {-1, 0, {-1, -1, -1}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.code);
        point3_t out = {-1, -1, -1};
        EXPECT_EQ(align_get_by_point(cube2, c.code, &out), c.written);
        EXPECT_EQ(out.x, c.expected.x);
        EXPECT_EQ(out.y, c.expected.y);
        EXPECT_EQ(out.z, c.expected.z);
    }
    // An object without any point stands at its centre for every code.
    VorlObject *empty = fixture::add_to_world(vorl_new_object());
    empty->loc = {5, 6, 7};
    point3_t out;
    align_get_by_point(empty, 0, &out);
    EXPECT_EQ(out.x, 5.0f);
}

} // namespace
