// Tests of extrude along a path: round trips on profile and path scenes,
// refusals, and the rings of the sweep checked by numbers.
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/extrude.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "modelling/surface_edit_cases.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace
{

using edit_case::Case;
using edit_case::Counts;

// A new object "path" of one surface through the points, in the world.
VorlObject *add_path(const std::vector<point3_t> &points, int type = SURFACE_LINE)
{
    std::vector<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    VorlObject *path = fixture::mesh("path", points, {order});
    static_cast<Surface *>(path->surfacelist->data)->type = type;
    object_calc_normals_force(path);
    return fixture::add_to_world(path);
}

// In object mode an object with children stands for them: group mode
// selects such an object itself.
void select_in_order(std::initializer_list<VorlObject *> objects, int mode = kSelectObject)
{
    selectmode = mode;
    clear_selection();
    for (VorlObject *object : objects)
        vorl_select_object(object);
}

// Selects the scene's object as the profile, then a new path of the points.
std::function<void(VorlObject *)> along(std::vector<point3_t> points, int type = SURFACE_LINE)
{
    return [=](VorlObject *profile) { select_in_order({profile, add_path(points, type)}); };
}

void run() { vorl_extrude_along_path(); }

const std::vector<point3_t> kStraight = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
const std::vector<point3_t> kL = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
const std::vector<point3_t> kSquare = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};

// The profile "textured_quad" is a square of 4 corners, "l_shape" a
// hexagon of 6; each scene gains the path and the new object. A ring per
// end and inner corner of an open path, per corner of a closed one; a quad
// per profile edge and band.
TEST(ExtrudeAlongPath, RoundTrips)
{
    UiSink ui;
    const std::vector<Case> cases = {
        // 3 rings of 4, 2 bands of 4 quads
        {"straight", "textured_quad", along(kStraight), run, {3, 4 + 3 + 12, 1 + 1 + 8}},
        {"L corner", "textured_quad", along(kL), run, {3, 4 + 3 + 12, 1 + 1 + 8}},
        {"turn past a right angle", "textured_quad", along({{0, 0, 0}, {0, 0, 1}, {1, 0, 0.5f}}),
         run, {3, 4 + 3 + 12, 1 + 1 + 8}},
        // oblique and collinear: float steps need not be exactly parallel
        {"oblique straight", "textured_quad",
         along({{0, 0, 0}, {0.1f, 0.2f, 0.3f}, {0.3f, 0.6f, 0.9f}, {0.7f, 1.4f, 2.1f}}), run,
         {3, 4 + 4 + 16, 1 + 1 + 12}},
        // a closed path: 4 rings, 4 bands, the last joined to the first
        {"closed path", "textured_quad", along(kSquare, SURFACE_POLYGON), run,
         {3, 4 + 4 + 16, 1 + 1 + 16}},
        {"closed line path", "textured_quad", along(kSquare, SURFACE_CLOSEDLINE), run,
         {3, 4 + 4 + 16, 1 + 1 + 16}},
        // 3 rings of 6: 6 quads a band, 5 for an open line
        {"hexagon", "l_shape", along(kL), run, {3, 6 + 3 + 18, 1 + 1 + 12}},
        {"open hexagon", "l_shape",
         [](VorlObject *profile) {
             static_cast<Surface *>(profile->surfacelist->data)->type = SURFACE_LINE;
             select_in_order({profile, add_path(kL)});
         },
         run, {3, 6 + 3 + 18, 1 + 1 + 10}},
        // path first: the L (an open line of 3) swept round the square's 4
        // corners, a closed path
        {"path selected first", "textured_quad",
         [](VorlObject *square) { select_in_order({add_path(kL), square}); }, run,
         {3, 4 + 3 + 12, 1 + 1 + 8}},
    };
    for (const Case &c : cases)
        edit_case::check_round_trip(c);
}

TEST(ExtrudeAlongPath, Refusals)
{
    const std::string two =
        "extrude path: can only operate on exactly two objects. Select the profile then "
        "shift-select the path.";
    const std::string one_surface =
        "extrude path: objects must have exactly one surface and no children.";
    struct Refusal {
        Case c;
        std::string message;
        std::string line; // on standard error
    };
    const std::vector<Refusal> refusals = {
        {{"profile alone", "textured_quad", edit_case::select_object, run, {}},
         two,
         "extrude_along_path(): can only operate on exactly two objects!\n"},
        {{"three objects", "textured_quad",
          [](VorlObject *profile) { select_in_order({profile, add_path(kL), add_path(kL)}); },
          run, {}},
         two,
         ""},
        {{"two surfaces", "two_triangles", along(kL), run, {}},
         one_surface,
         "extrude_along_path(): must have exactly one surface and no children!\n"},
        {{"path with a child", "textured_quad",
          [](VorlObject *profile) {
              VorlObject *path = add_path(kL);
              fixture::add(path, fixture::triangle("child"));
              select_in_order({profile, path}, kSelectGroup);
          },
          run, {}},
         one_surface,
         ""},
        // A group holding its surface is taken as a polygon object; a
        // light is not one.
        {{"path not a polygon object", "textured_quad",
          [](VorlObject *profile) {
              VorlObject *path = add_path(kL);
              path->type = OBJECT_LIGHT;
              select_in_order({profile, path}, kSelectGroup);
          },
          run, {}},
         "extrude path: objects must be have polygons.",
         "extrude_along_path(): object must be of type OBJECT_NORMAL!\n"},
        {{"path of 2 points", "textured_quad", along({{0, 0, 0}, {0, 0, 1}}), run, {}},
         "extrude path: path must have at least 3 vertices.",
         "extrude_along_path(): path must have at least 3 vertices!\n"},
        {{"profile of 1 point", "textured_quad",
          [](VorlObject *) {
              VorlObject *point =
                  fixture::add_to_world(fixture::mesh("point", {{0, 0, 0}}, {{0}}));
              select_in_order({point, add_path(kL)});
          },
          run, {}},
         "extrude path: profile must have at least 2 vertices.",
         ""},
        {{"repeated point", "textured_quad",
          along({{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 1}}), run, {}},
         "extrude path: path has repeated points.",
         "extrude_along_path(): path has repeated points!\n"},
        {{"closed path ending on its start", "textured_quad",
          along({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 0}}, SURFACE_POLYGON), run, {}},
         "extrude path: path has repeated points.",
         ""},
        {{"turning straight back", "textured_quad", along({{0, 0, 0}, {0, 0, 1}, {0, 0, 0.5f}}),
          run, {}},
         "extrude path: path turns back on itself.",
         "extrude_along_path(): path turns back on itself!\n"},
        // a tenth of a degree short: the mitre would reach 1146 times the profile
        {{"turning nearly straight back", "textured_quad",
          along({{0, 0, 0}, {0, 0, 1}, {0.0017453284f, 0, 0.0000015231f}}), run, {}},
         "extrude path: path turns back on itself.",
         ""},
    };
    for (const Refusal &r : refusals) {
        testing::internal::CaptureStderr();
        edit_case::check_refused(r.c, r.message);
        const std::string said = testing::internal::GetCapturedStderr();
        if (!r.line.empty()) {
            EXPECT_NE(said.find(r.line), std::string::npos) << r.c.name << ": " << said;
        }
    }
    fixture::reset_scene();
}

// ---------------------------------------------------------------------------
// The rings, by numbers
// ---------------------------------------------------------------------------

struct V {
    double x, y, z;
};
V v(const point3_t &p) { return {p.x, p.y, p.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V unit(V a)
{
    const double length = std::sqrt(dot(a, a));
    return {a.x / length, a.y / length, a.z / length};
}
double length(V a) { return std::sqrt(dot(a, a)); }

const std::vector<point3_t> kProfile = {
    {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};

class Sweep : public testing::Test
{
  public:
    void SetUp() override { fixture::reset_scene(); }
    void TearDown() override
    {
        EXPECT_EQ(validation_problems(world), 0);
        clear_all_undos();
        clear_all_redos();
        fixture::reset_scene();
    }

    // Sweeps the square profile (centred on the origin in the XY plane)
    // along an open path. Results: the new object's vertex positions, ring
    // after ring; empty when nothing was made.
    std::vector<V> sweep(const std::vector<point3_t> &path, int type = SURFACE_LINE)
    {
        UiSink ui;
        std::vector<int> order(kProfile.size());
        std::iota(order.begin(), order.end(), 0);
        VorlObject *profile = fixture::add_to_world(fixture::mesh("profile", kProfile, {order}));
        select_in_order({profile, add_path(path, type)});
        if (!vorl_extrude_along_path())
            return {};
        listitem *made = vorl_selection_get_objects();
        std::vector<V> points;
        if (list_count(made) == 1)
            for (Vertex *vertex : list_items<Vertex>(static_cast<VorlObject *>(made->data)->vertexlist))
                points.push_back(v(vertex->position));
        list_free(&made);
        return points;
    }
};

// Every vertex of ring k lies on the plane through the point with the
// normal, within 1e-5.
void expect_ring_on_plane(const std::vector<V> &points, size_t k, V at, V normal,
                          const char *what)
{
    SCOPED_TRACE(what);
    const V n = unit(normal);
    for (size_t j = 0; j < kProfile.size(); j++)
        EXPECT_NEAR(dot(points[k * kProfile.size() + j] - at, n), 0, 1e-5) << "corner " << j;
}

// Corner j of ring k + 1 is corner j of ring k moved along the direction.
void expect_band_along(const std::vector<V> &points, size_t k, V direction)
{
    const size_t n = kProfile.size();
    for (size_t j = 0; j < n; j++) {
        const V step = points[(k + 1) * n + j] - points[k * n + j];
        EXPECT_NEAR(dot(unit(step), unit(direction)), 1, 1e-6) << "band " << k << " corner " << j;
    }
}

// At a corner of the path the ring is the mitre: it lies in the plane
// through the corner that bisects the two directions; the end rings are
// square to their segments and the tube runs along each segment. The path
// starts away from the profile: only its segment vectors matter, the
// sweep starts at the profile's centre (the origin).
TEST_F(Sweep, CornerRingLiesInTheBisectingPlane)
{
    const std::vector<std::vector<point3_t>> paths = {
        {{5, 5, 5}, {5, 5, 6}, {6, 5, 6}},        // the L: a right angle
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 2}},        // 45 degrees
        {{1, 2, 3}, {2, 3, 3}, {2.5f, 3.5f, 4}},  // oblique, out of the first plane
        {{0, 0, 0}, {0, 0, 2}, {-1, 1.5f, 2.5f}}, // near a right angle, another way
    };
    for (const auto &path : paths) {
        SCOPED_TRACE(testing::Message() << "path to " << path[2].x << " " << path[2].y << " "
                                        << path[2].z);
        const std::vector<V> points = sweep(path);
        ASSERT_EQ(points.size(), 3 * kProfile.size());
        const V d1 = v(path[1]) - v(path[0]), d2 = v(path[2]) - v(path[1]);
        const V corner = d1;
        expect_ring_on_plane(points, 0, {0, 0, 0}, d1, "first ring");
        expect_ring_on_plane(points, 1, corner, unit(d1) + unit(d2), "corner ring");
        expect_ring_on_plane(points, 2, corner + d2, d2, "last ring");
        expect_band_along(points, 0, d1);
        expect_band_along(points, 1, d2);
        // The profile keeps its size in the end rings.
        for (size_t k : {size_t(0), size_t(2)})
            EXPECT_NEAR(length(points[k * 4 + 2] - points[k * 4]), std::sqrt(2.0), 1e-5);
    }
}

V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V scaled(double s, V a) { return {s * a.x, s * a.y, s * a.z}; }
point3_t p3(V a) { return {float(a.x), float(a.y), float(a.z)}; }

// The volume the selected (new) object's quads enclose, by the divergence
// theorem; for an open path the first and last rings close it as caps,
// each turned against the quads that run along it.
double swept_volume(const std::vector<V> &points, bool closed_path)
{
    listitem *made = vorl_selection_get_objects();
    if (list_count(made) != 1) {
        ADD_FAILURE() << "not one new object selected";
        list_free(&made);
        return 0;
    }
    double six_volumes = 0;
    auto add_fan = [&](const std::vector<V> &corners) {
        for (size_t i = 1; i + 1 < corners.size(); i++)
            six_volumes += dot(corners[0], cross(corners[i], corners[i + 1]));
    };
    VorlObject *object = static_cast<VorlObject *>(made->data);
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        std::vector<V> corners;
        for (Vertex *vertex : corner_vertices(surface))
            corners.push_back(v(vertex->position));
        add_fan(corners);
    }
    list_free(&made);
    if (!closed_path) {
        const size_t n = kProfile.size();
        const std::vector<V> first(points.rend() - n, points.rend());
        const std::vector<V> last(points.end() - n, points.end());
        add_fan(first);
        add_fan(last);
    }
    return std::fabs(six_volumes) / 6;
}

// Every ring is mitred, whatever the turn: a corner ring in the plane that
// bisects its corner, an end ring square to its segment and of the
// profile's size, so that the tube holds the profile's area (1) times the
// path's length. Each open path turns by the angle twice, in two planes;
// the closed triangle turns by 120 degrees at each corner. Segments of 10
// keep the mitres of a 160-degree turn (4 from the corner) apart.
TEST_F(Sweep, MitreAtEveryTurnKeepsTheVolume)
{
    struct Row {
        std::string what;
        std::vector<V> path;
        bool closed;
    };
    std::vector<Row> rows;
    for (double degrees : {60.0, 90.0, 120.0, 160.0}) {
        const double a = degrees * M_PI / 180;
        const V d1 = {0, 0, 10}, d2 = scaled(10, {std::sin(a), 0, std::cos(a)});
        // d2 turned by the angle about (cos a, 0, -sin a), out of the first plane
        const V d3 = scaled(std::cos(a), d2) + scaled(-10 * std::sin(a), {0, 1, 0});
        rows.push_back({"open, turns of " + std::to_string(int(degrees)) + " degrees",
                        {{0, 0, 0}, d1, d1 + d2, d1 + d2 + d3},
                        false});
    }
    const double h = 10 * std::sqrt(3.0) / 2;
    rows.push_back({"closed triangle", {{0, 0, 0}, {0, 0, 10}, {h, 0, 5}}, true});

    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<point3_t> path;
        for (V point : row.path)
            path.push_back(p3(point));
        const std::vector<V> points = sweep(path, row.closed ? SURFACE_POLYGON : SURFACE_LINE);
        const size_t corners = row.path.size();
        ASSERT_EQ(points.size(), corners * kProfile.size());
        double path_length = 0;
        for (size_t k = 0; k < corners; k++)
            if (row.closed || k + 1 < corners)
                path_length += length(row.path[(k + 1) % corners] - row.path[k]);
        EXPECT_NEAR(swept_volume(points, row.closed), path_length, 1e-3);

        // the ring of path corner i is ring i, or i - 1 on a closed path
        const size_t shift = row.closed ? corners - 1 : 0;
        for (size_t i = row.closed ? 0 : 1; i < (row.closed ? corners : corners - 1); i++) {
            const V in = row.path[i] - row.path[(i + corners - 1) % corners];
            const V out = row.path[(i + 1) % corners] - row.path[i];
            expect_ring_on_plane(points, (i + shift) % corners, row.path[i], unit(in) + unit(out),
                                 "corner ring");
        }
        if (!row.closed) {
            const V last_segment = row.path[corners - 1] - row.path[corners - 2];
            expect_ring_on_plane(points, corners - 1, row.path[corners - 1], last_segment,
                                 "last ring");
            expect_band_along(points, corners - 2, last_segment);
            const size_t k = (corners - 1) * 4;
            EXPECT_NEAR(length(points[k + 2] - points[k]), std::sqrt(2.0), 1e-5);
        }
    }
}

// A turn short of straight back by half a degree: the mitre reaches far
// (about 160 from the corner) but every corner is a finite point and the
// last ring is the profile again, square to the way back; the volume holds.
TEST_F(Sweep, NearlyStraightBackStaysFinite)
{
    const double a = 179.5 * M_PI / 180;
    const V end = {10 * std::sin(a), 0, 10 + 10 * std::cos(a)};
    const std::vector<V> points = sweep({{0, 0, 0}, {0, 0, 10}, p3(end)});
    ASSERT_EQ(points.size(), 12u);
    for (V point : points)
        EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
    expect_ring_on_plane(points, 2, end, end - V{0, 0, 10}, "last ring");
    EXPECT_NEAR(length(points[10] - points[8]), std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(swept_volume(points, false), 20, 1e-3);
}

// A closed path closes the tube: every edge is shared by two quads, in
// opposite directions, and each ring lies in its corner's mitre plane.
TEST_F(Sweep, ClosedPathClosesTheTube)
{
    const std::vector<V> points = sweep(kSquare, SURFACE_POLYGON);
    ASSERT_EQ(points.size(), 16u);
    // rings at the corners (0,0,1), (1,0,1), (1,0,0), then (0,0,0)
    const V corners[] = {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}};
    const V bisectors[] = {{1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {-1, 0, 1}};
    for (size_t k = 0; k < 4; k++)
        expect_ring_on_plane(points, k, corners[k], bisectors[k], "ring");
    listitem *made = vorl_selection_get_objects();
    ASSERT_EQ(list_count(made), 1);
    std::map<std::pair<Vertex *, Vertex *>, int> uses;
    for (Surface *surface : list_items<Surface>(static_cast<VorlObject *>(made->data)->surfacelist)) {
        const std::vector<Vertex *> c = corner_vertices(surface);
        for (size_t i = 0; i < c.size(); i++)
            uses[{c[i], c[(i + 1) % c.size()]}]++;
    }
    list_free(&made);
    EXPECT_EQ(uses.size(), 64u);
    for (const auto &use : uses) {
        EXPECT_EQ(use.second, 1);
        EXPECT_EQ(uses.count({use.first.second, use.first.first}), 1u);
    }
}

// The nearest point of two lines, and parallel lines, which have none.
TEST(ExtrudeAlongPath, NearestPointOfTwoLines)
{
    struct Row {
        point3_t a, b, c, d, want;
    };
    const Row rows[] = {
        // skew lines: x axis and the line x = 2, z = 1 along y
        {{0, 0, 0}, {1, 0, 0}, {2, -1, 1}, {2, 1, 1}, {2, 0, 0}},
        // crossing lines
        {{0, 0, 0}, {0, 0, 1}, {-1, 0, 3}, {1, 0, 3}, {0, 0, 3}},
        // parallel and antiparallel lines, a line that is a point: b
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 5}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, -5}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Row &row : rows) {
        Vertex *a = new_vertex_set(row.a.x, row.a.y, row.a.z);
        Vertex *b = new_vertex_set(row.b.x, row.b.y, row.b.z);
        Vertex *c = new_vertex_set(row.c.x, row.c.y, row.c.z);
        Vertex *d = new_vertex_set(row.d.x, row.d.y, row.d.z);
        Vertex *got = vtx_line_intersection(a, b, c, d);
        ASSERT_NE(got, nullptr);
        EXPECT_NEAR(got->position.x, row.want.x, 1e-6);
        EXPECT_NEAR(got->position.y, row.want.y, 1e-6);
        EXPECT_NEAR(got->position.z, row.want.z, 1e-6);
        for (Vertex *vertex : {a, b, c, d, got})
            vertex_free(vertex);
    }
}

} // namespace
