// convex_hull_test.cpp: the convex hull command and its engine, checked by
// numbers and against Qhull's qconvex.
#include "modelling/surface_edit_cases.h"

#include "model/bounds.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/convex_hull.h"
#include "modelling/incremental_hull.h"
#include "shell/selection.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/qhull_peer.h"
#include "support/time_scale.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>

namespace {

using edit_case::Case;
using edit_case::select_vertices;
using edit_case::surfaces_of;
using edit_case::vertices_of;
using Faces = std::vector<std::array<int, 3>>;
using Status = incremental_hull::Status;

// The six-fold volume of the tetrahedron (p, a, b, c), exactly.
__int128 six_volume(const hull_point_t &a, const hull_point_t &b, const hull_point_t &c,
                    const hull_point_t &p)
{
    // Each difference is widened to __int128 before subtracting, so coordinates at the int32
    // limits cannot overflow. For example, INT32_MAX - INT32_MIN = 2^32 - 1. The products of three
    // such differences stay far below 2^127.
    const __int128 ax = __int128(a.x) - p.x, ay = __int128(a.y) - p.y, az = __int128(a.z) - p.z;
    const __int128 bx = __int128(b.x) - p.x, by = __int128(b.y) - p.y, bz = __int128(b.z) - p.z;
    const __int128 cx = __int128(c.x) - p.x, cy = __int128(c.y) - p.y, cz = __int128(c.z) - p.z;
    // This is the determinant of (a - p, b - p, c - p). It is zero when p lies in the plane of a,
    // b and c. It is negative when p lies on the side that expect_closed_convex_hull treats as
    // beyond the face.
    return ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
}

// Checks that the faces close up (each edge used once in each direction),
// that V - E + F = 2, and that no point lies beyond a face (so every face
// faces outwards and the hull holds every point).
void expect_closed_convex_hull(const std::vector<hull_point_t> &points, const Faces &faces)
{
    // The counts are keyed by directed edge, so an edge two faces share appears once in each
    // direction when they wind consistently.
    std::map<std::pair<int, int>, int> edges;
    std::set<int> vertices;
    for (const auto &f : faces)
        for (int k = 0; k < 3; k++) {
            // Each triangle adds its three directed edges f0->f1, f1->f2 and f2->f0.
            edges[{f[k], f[(k + 1) % 3]}]++;
            vertices.insert(f[k]);
        }
    for (const auto &edge : edges) {
        // A directed edge used twice means two faces overlap or one of them is turned inside out.
        EXPECT_EQ(edge.second, 1) << edge.first.first << "->" << edge.first.second;
        // The reverse edge must exist, or the surface has a hole along this edge.
        EXPECT_EQ(edges.count({edge.first.second, edge.first.first}), 1u)
            << "open edge " << edge.first.first << "->" << edge.first.second;
    }
    // Every undirected edge was counted once per direction, so E is half the map size. For a
    // tetrahedron, 4 vertices, 12 directed edges (6 edges) and 4 faces give 4 - 6 + 4 = 2.
    EXPECT_EQ(int(vertices.size()) - int(edges.size() / 2) + int(faces.size()), 2);
    // This counts (face, point) pairs with a negative volume. Points in a face's plane give zero
    // and are allowed, so the face's own corners, repeated points and coplanar points never count.
    int beyond = 0;
    for (const auto &f : faces) {
        for (const hull_point_t &p : points)
            beyond += six_volume(points[f[0]], points[f[1]], points[f[2]], p) < 0;
    }
    EXPECT_EQ(beyond, 0);
}

// Each face is summed with the origin as apex. On a closed mesh wound as above, the signed terms
// add up to six times the enclosed volume wherever the origin lies. The exact integer sum holds
// even for the limit table, where the volume is near 2^96.
__int128 hull_six_volume(const std::vector<hull_point_t> &points, const Faces &faces)
{
    __int128 sum = 0;
    const hull_point_t origin = {0, 0, 0};
    for (const auto &f : faces)
        sum += six_volume(points[f[0]], points[f[1]], points[f[2]], origin);
    return sum;
}

// Every int32 is exactly representable as a double, so qconvex sees the same points.
std::vector<std::array<double, 3>> as_doubles(const std::vector<hull_point_t> &points)
{
    std::vector<std::array<double, 3>> table;
    for (const hull_point_t &p : points)
        table.push_back({double(p.x), double(p.y), double(p.z)});
    return table;
}

// The positions of the hull's vertices, so that repeated points compare as one.
std::set<std::array<int32_t, 3>> positions(const std::vector<hull_point_t> &points,
                                           const std::vector<int> &numbers)
{
    // A set drops repeats, so two indices at one position count once.
    std::set<std::array<int32_t, 3>> result;
    for (int n : numbers)
        result.insert({points[n].x, points[n].y, points[n].z});
    return result;
}

// These are the distinct point indices that any face uses, in ascending order.
std::vector<int> vertex_numbers(const Faces &faces)
{
    std::set<int> numbers;
    for (const auto &f : faces)
        numbers.insert(f.begin(), f.end());
    return {numbers.begin(), numbers.end()};
}

// The draw is uniform on [-half, half] inclusive and repeats for a given seed. With half =
// 2147483647 it never yields INT32_MIN.
std::vector<hull_point_t> random_cube(int count, int32_t half, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> coordinate(-half, half);
    std::vector<hull_point_t> points(count);
    for (auto &p : points)
        p = {coordinate(random), coordinate(random), coordinate(random)};
    return points;
}

// Three normal samples scaled to unit length give a uniform direction. Truncating to int32 leaves
// the points near the sphere of the given radius, not exactly on it.
std::vector<hull_point_t> random_sphere(int count, double radius, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    std::vector<hull_point_t> points(count);
    for (auto &p : points) {
        double x = normal(random), y = normal(random), z = normal(random);
        double length = std::sqrt(x * x + y * y + z * z);
        p = {int32_t(radius * x / length), int32_t(radius * y / length),
             int32_t(radius * z / length)};
    }
    return points;
}

// Bit 0 of i sets x, bit 1 sets y and bit 2 sets z. For example, i = 5 (binary 101) gives (100000,
// 0, 100000).
std::vector<hull_point_t> cube_corners()
{
    std::vector<hull_point_t> points;
    for (int i = 0; i < 8; i++)
        points.push_back({(i & 1) * 100000, (i >> 1 & 1) * 100000, (i >> 2 & 1) * 100000});
    return points;
}

TEST(ConvexHullEngine, MatchesQconvexOnPointTables)
{
    // The copies are of points 0, 3, ..., 297, so a hull vertex may appear at two indices.
    std::vector<hull_point_t> repeated = random_cube(300, 50000, 7);
    for (int i = 0; i < 100; i++)
        repeated.push_back(repeated[i * 3]);
    // The inner points span 50000 ± 49999, that is [1, 99999] on each axis. They lie strictly
    // inside the corners' cube, so the hull is the 8 corners alone.
    std::vector<hull_point_t> inner_cube = cube_corners();
    for (const hull_point_t &p : random_cube(200, 49999, 3))
        inner_cube.push_back({p.x + 50000, p.y + 50000, p.z + 50000});
    const struct {
        const char *name;
        std::vector<hull_point_t> points;
    } tables[] = {
        {"tetrahedron", {{0, 0, 0}, {100000, 0, 0}, {0, 100000, 0}, {0, 0, 100000}}},
        {"cube corners (cospherical)", cube_corners()},
        {"cube corners around inner points", inner_cube},
        {"random in a cube", random_cube(2000, 100000, 1)},
        {"random on a sphere", random_sphere(1000, 1e8, 2)},
        {"with duplicates", repeated},
        {"near the limits", random_cube(1000, 2147483647, 4)},
        {"at the limits",
         {{INT32_MIN, INT32_MIN, INT32_MIN},
          {INT32_MAX, INT32_MIN, INT32_MIN},
          {INT32_MIN, INT32_MAX, INT32_MIN},
          {INT32_MIN, INT32_MIN, INT32_MAX},
          {INT32_MAX, INT32_MAX, INT32_MAX},
          {0, 0, 0}}},
    };
    for (const auto &table : tables) {
        SCOPED_TRACE(table.name);
        Faces faces;
        // ASSERT stops at the first table the engine cannot build, before its faces are inspected.
        ASSERT_EQ(convex_hull_faces(table.points, &faces), Status::done);
        expect_closed_convex_hull(table.points, faces);
        qhull_peer::Hull peer = qhull_peer::qconvex(as_doubles(table.points));
        ASSERT_EQ(peer.error, "");
        // Positions are compared instead of indices because each program may pick a different copy
        // of a repeated point.
        EXPECT_EQ(positions(table.points, vertex_numbers(faces)),
                  positions(table.points, peer.vertices));
        // The exact sum is converted once and divided by 6 to get the volume.
        const double volume = double(hull_six_volume(table.points, faces)) / 6;
        // qconvex prints 8 significant digits
        EXPECT_NEAR(volume, peer.volume, 1e-7 * peer.volume);
    }
}

TEST(ConvexHullEngine, RandomCloudsAreClosedAndHoldEveryPoint)
{
    // Each point count is tried with five seeds, so 30 clouds in all.
    for (int count : {4, 5, 6, 10, 50, 300}) {
        for (unsigned seed = 1; seed <= 5; seed++) {
            SCOPED_TRACE(testing::Message() << count << " points, seed " << seed);
            // a small range, so that points repeat and lie in common planes
            std::vector<hull_point_t> points = random_cube(count, count < 50 ? 3 : 20, seed);
            Faces faces;
            Status status = convex_hull_faces(points, &faces);
            // Only a non-done status skips a cloud. A done result must always pass the closed-hull
            // check.
            if (status != Status::done)
                continue; // a flat draw of few points
            expect_closed_convex_hull(points, faces);
        }
    }
}

TEST(ConvexHullEngine, DegenerateSetsFailAsQconvexDoes)
{
    const struct {
        const char *name;
        std::vector<hull_point_t> points;
        Status status;
    } cases[] = {
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {5, 5, 5}, {-3, -3, -3}}, Status::collinear},
        {"one point repeated", {{7, 1, 2}, {7, 1, 2}, {7, 1, 2}, {7, 1, 2}}, Status::collinear},
        {"all on one plane", {{0, 0, 9}, {4, 0, 9}, {0, 4, 9}, {4, 4, 9}, {1, 2, 9}},
         Status::coplanar},
        {"plane in a slant", {{0, 0, 0}, {1, 1, 1}, {1, 0, 2}, {2, 1, 3}, {5, 2, 8}},
         Status::coplanar},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Faces faces;
        // A refused set must also leave the face list empty.
        EXPECT_EQ(convex_hull_faces(c.points, &faces), c.status);
        EXPECT_TRUE(faces.empty());
        // qconvex must also refuse the set. Its message is not compared, only that there is one.
        EXPECT_NE(qhull_peer::qconvex(as_doubles(c.points)).error, "");
    }
}

// Rings of a sphere in mesh order: a list-order insertion would be
// quadratic on it. The sorted cloud may take no more than a few times the
// shuffled one.
TEST(ConvexHullEngine, SortedInputIsNotSlowerThanShuffled)
{
    std::vector<hull_point_t> sorted;
    // 400 rings of 500 points give 200000 points, in ring order from one pole to the other.
    const int rings = 400, per_ring = 500;
    for (int r = 1; r <= rings; r++) {
        // r runs from 1 to 400 over 401 steps, so no ring sits on a pole and collapses to one
        // point.
        const double theta = M_PI * r / (rings + 1);
        for (int k = 0; k < per_ring; k++) {
            const double phi = 2 * M_PI * k / per_ring;
            // The radius 1e8 is well within int32.
            sorted.push_back({int32_t(1e8 * std::sin(theta) * std::cos(phi)),
                              int32_t(1e8 * std::sin(theta) * std::sin(phi)),
                              int32_t(1e8 * std::cos(theta))});
        }
    }
    std::vector<hull_point_t> shuffled = sorted;
    // A fixed seed keeps the shuffled order, and so the timing baseline, the same on each run.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    // The lambda times one build and reports the number of faces it made.
    auto seconds = [](const std::vector<hull_point_t> &points, size_t *faces_made) {
        const auto start = std::chrono::steady_clock::now();
        Faces faces;
        EXPECT_EQ(convex_hull_faces(points, &faces), Status::done);
        *faces_made = faces.size();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    size_t sorted_faces = 0, shuffled_faces = 0;
    // The shuffled order is timed first as the baseline.
    const double shuffled_time = seconds(shuffled, &shuffled_faces);
    const double sorted_time = seconds(sorted, &sorted_faces);
    // Both orders hold the same points, so they must give the same number of faces.
    EXPECT_EQ(sorted_faces, shuffled_faces);
    // The sorted order may take up to three times the shuffled time plus a fixed allowance for
    // timer noise on short runs.
    EXPECT_LT(sorted_time, 3 * shuffled_time + scaled_seconds(0.5));
    // The absolute cap still fails if both orders are slow.
    EXPECT_LT(sorted_time, scaled_seconds(60));
}

// A kernel whose predicate runs out of memory after a number of calls, as
// an allocation inside a step would.
struct FailingKernel {
    using Point = std::array<double, 3>;
    // The counter is static, so it is shared by every Hull<FailingKernel>. It must be set before
    // each build.
    static inline int calls_left = 0;
    static int volume_sign(const Point &a, const Point &b, const Point &c, const Point &p)
    {
        // The counter is decremented before the test. With calls_left = N, N calls succeed and
        // call N + 1 throws; with 0, the first call throws.
        if (--calls_left < 0)
            throw std::bad_alloc();
        // This is the same determinant as six_volume, in doubles. Only its sign is returned.
        double u[3], v[3], w[3];
        for (int k = 0; k < 3; k++)
            u[k] = a[k] - p[k], v[k] = b[k] - p[k], w[k] = c[k] - p[k];
        const double volume = u[0] * (v[1] * w[2] - v[2] * w[1]) +
                              u[1] * (v[2] * w[0] - v[0] * w[2]) +
                              u[2] * (v[0] * w[1] - v[1] * w[0]);
        return volume > 0 ? 1 : volume < 0 ? -1 : 0;
    }
    // This kernel never reports three points as collinear.
    static bool collinear(const Point &, const Point &, const Point &) { return false; }
};

TEST(ConvexHullEngine, RunningOutOfMemoryIsAFailureNotAnExit)
{
    std::vector<std::array<double, 3>> cloud;
    for (const hull_point_t &p : random_cube(200, 1000, 9))
        cloud.push_back({double(p.x), double(p.y), double(p.z)});
    // 2^30 calls are more than any build of 200 points needs, so the first build never throws.
    const int plenty = 1 << 30;
    FailingKernel::calls_left = plenty;
    ASSERT_EQ(incremental_hull::Hull<FailingKernel>(cloud).build(), Status::done);
    // `used` is the number of predicate calls a complete build makes.
    const int used = plenty - FailingKernel::calls_left;
    // in the first simplex, while sorting the points into its faces, and
    // while adding the last points
    for (int calls : {0, 3, used / 2, used - 1}) {
        SCOPED_TRACE(calls);
        FailingKernel::calls_left = calls;
        incremental_hull::Hull<FailingKernel> hull(cloud);
        // The bad_alloc must come back as a status, and no faces may be left from the half-built
        // hull.
        EXPECT_EQ(hull.build(), Status::out_of_memory);
        EXPECT_TRUE(hull.faces().empty());
    }
}

TEST(ConvexHullEngine, ScaledCoordinatesTruncateAndStayIn32Bits)
{
    // Coordinates are scaled by 100000 and truncated. 0.123456789f becomes about 12345.68, which
    // gives 12345.
    point3_t inside[] = {{0.123456789f, -0.123456789f, 21474.83f}};
    listitem *list = nullptr;
    list_add_item(&list, &inside[0]);
    std::vector<hull_point_t> points;
    ASSERT_TRUE(hull_points_of(list, &points));
    EXPECT_EQ(points[0].x, 12345);
    // Truncation goes toward zero, so -12345.68 becomes -12345, not -12346.
    EXPECT_EQ(points[0].y, -12345);
    // The expected value is computed the same way, from the float widened to double, so the
    // float's rounding of 21474.83 is taken into account.
    EXPECT_EQ(points[0].z, int32_t(std::trunc(double(21474.83f) * 100000)));
    // 21475 × 100000 = 2147500000 exceeds INT32_MAX, so it is refused. NaN and infinity are
    // refused as well.
    for (point3_t outside : {point3_t{21475.0f, 0, 0}, point3_t{0, -21475.0f, 0},
                             point3_t{0, 0, NAN}, point3_t{INFINITY, 0, 0}}) {
        // The one-item list is reused by pointing its item at each rejected point in turn.
        list->data = &outside;
        EXPECT_FALSE(hull_points_of(list, &points));
    }
    list_free(&list);
}

// ---------------------------------------------------------------------------
// The command
// ---------------------------------------------------------------------------

class ConvexHull : public testing::Test {
protected:
    // Each test starts from a reset scene.
    void SetUp() override { fixture::reset_scene(); }
};

// A new object of the points in this order, added to the world with all of
// its vertices selected.
VorlObject *select_points(const std::vector<point3_t> &points)
{
    // built and selected by hand: the fixture helpers append one by one,
    // which is slow for a big cloud
    VorlObject *object = vorl_new_object();
    object_set_name(object, "points");
    // Passing the tail appends each vertex after the previous one, which keeps the given order
    // without walking the list again.
    listitem *tail = nullptr;
    for (const point3_t &p : points)
        tail = vorl_object_add_vertex_fast(object, new_vertex_set(p.x, p.y, p.z), tail);
    fixture::add_to_world(object);
    selectmode = kSelectVertex;
    clear_selection();
    // The temporary list only carries the vertices to the selection call and is freed straight
    // after.
    listitem *list = nullptr;
    for (listitem *link = object->vertexlist; link; link = link->next)
        list_add_item_head(&list, link->data);
    vorl_selection_select_vertexlist(list);
    list_free(&list);
    return object;
}

// The object the command added (the last child of the world).
VorlObject *made_object()
{
    // This returns nullptr when the world has no children.
    std::vector<VorlObject *> children = list_items<VorlObject>(world->childrenlist);
    return children.empty() ? nullptr : children.back();
}

TEST_F(ConvexHull, RoundTripsInSpaceAndInAPlane)
{
    // the cube's 8 corners give 12 triangles; one face's 4 corners one quad
    const Case cases[] = {
        {"cube corners", "cube", [](VorlObject *cube) { select_vertices(vertices_of(cube)); },
         [] { selected_make_convex_hull(); }, {2, 16, 18}},
        {"one face of the cube", "cube",
         [](VorlObject *cube) {
             std::vector<Vertex *> v = vertices_of(cube);
             select_vertices({v[0], v[1], v[2], v[3]});
         },
         [] { selected_make_convex_hull(); }, {2, 12, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        edit_case::check_round_trip(c);
    }
}

TEST_F(ConvexHull, CubeCornersGiveAClosedOutwardTriangleMesh)
{
    VorlObject *cube = edit_case::build("cube");
    select_vertices(vertices_of(cube));
    // A return of 1 means the hull was made.
    ASSERT_EQ(selected_make_convex_hull(), 1);
    VorlObject *hull = made_object();
    // The hull is a new object; the cube is left as it was.
    ASSERT_NE(hull, cube);
    EXPECT_STREQ(vorl_object_get_name(hull), "convexhull");
    std::vector<Surface *> surfaces = surfaces_of(hull);
    // The 6 square faces of the cube are each split into 2 triangles.
    ASSERT_EQ(surfaces.size(), 12u);
    ASSERT_EQ(vertices_of(hull).size(), 8u);
    std::map<std::pair<Vertex *, Vertex *>, int> edges;
    for (Surface *surface : surfaces) {
        std::vector<Vertex *> corners = corner_vertices(surface);
        ASSERT_EQ(corners.size(), 3u);
        // The test expects shading mode 1 on every hull triangle.
        EXPECT_EQ(surface_get_shading(surface), 1);
        for (int k = 0; k < 3; k++)
            edges[{corners[k], corners[(k + 1) % 3]}]++;
        // outward: the vector area points away from the centre
        point3_t area = edit_case::newell(surface);
        const point3_t &p = corners[0]->position;
        // The cube spans [0, 1], so (0.5, 0.5, 0.5) is its centre. A positive dot product with a
        // corner's offset from the centre means the face points outward.
        EXPECT_GT(area.x * (p.x - 0.5f) + area.y * (p.y - 0.5f) + area.z * (p.z - 0.5f), 0);
        // Each triangle is half of an axis-aligned unit square, so its vector has one non-zero
        // component. The expected size 1 is twice the triangle's area.
        EXPECT_NEAR(std::fabs(area.x) + std::fabs(area.y) + std::fabs(area.z), 1.0f, 1e-6f);
    }
    for (const auto &edge : edges)
        EXPECT_EQ(edges.count({edge.first.second, edge.first.first}), 1u);
    // 12 triangles × 3 = 36 directed edges, each with its reverse: 18 shared edges.
    EXPECT_EQ(edges.size(), 36u);
    EXPECT_EQ(validation_problems(hull), 0);
}

TEST_F(ConvexHull, InnerPointsAreLeftOutAndPositionsTruncate)
{
    // (0.3, 0.3, 0.3) and the 0.123456789 point lie inside the hull of the other five, so they
    // must not become vertices.
    select_points({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0.3f, 0.3f, 0.3f},
                   {0.123456789f, 0.123456789f, 0.123456789f}, {2, 2, 2}});
    ASSERT_EQ(selected_make_convex_hull(), 1);
    std::set<std::array<float, 3>> got;
    for (Vertex *v : vertices_of(made_object()))
        got.insert({v->position.x, v->position.y, v->position.z});
    const std::set<std::array<float, 3>> corners = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2},
                                                    {2, 2, 2}};
    EXPECT_EQ(got, corners);

    fixture::reset_scene();
    // The first point's x truncates to 12345 units, so its vertex should come back at 12345 /
    // 100000, not at the input float.
    select_points({{0.123456789f, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    ASSERT_EQ(selected_make_convex_hull(), 1);
    bool truncated = false;
    for (Vertex *v : vertices_of(made_object()))
        truncated = truncated || v->position.x == float(12345 / 100000.0);
    EXPECT_TRUE(truncated);
}

TEST_F(ConvexHull, RefusalsSayWhyAndChangeNothing)
{
    // The cube scene is only a base. The case replaces the selection with a new object of the
    // given points.
    auto points_case = [](std::vector<point3_t> points) {
        return Case{"", "cube", [points](VorlObject *) { select_points(points); },
                    [] { selected_make_convex_hull(); }, {}};
    };
    // The same message is expected for collinear points and for repeated positions.
    const std::string failed = "Convex hull failed\nThis may be because there's more than one "
                               "vertex at the same position";
    const struct {
        const char *name;
        Case c;
        std::string message;
    } cases[] = {
        {"two vertices", points_case({{0, 0, 0}, {1, 0, 0}}),
         "Select 3 or more points to make a surface from"},
        {"nothing selected",
         Case{"", "cube", [](VorlObject *) { clear_selection(); },
              [] { selected_make_convex_hull(); }, {}},
         "Select 3 or more points to make a surface from"},
        {"collinear", points_case({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {4, 4, 4}}), failed},
        // the repeated points make every triple of the first three
        // collinear, so the tolerant plane test cannot run
        {"repeated positions",
         points_case({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}}),
         failed},
        {"out of range",
         points_case({{0, 0, 0}, {21475, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
         "Convex hull: coordinates must lie between -21474.83647 and 21474.83647"},
        {"not a number", points_case({{0, 0, 0}, {NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
         "Convex hull: coordinates must lie between -21474.83647 and 21474.83647"},
    };
    // check_refused expects this message and an unchanged scene.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        edit_case::check_refused(c.c, c.message);
    }
}

TEST_F(ConvexHull, ManyCoplanarPointsMakeOnePolygon)
{
    // more points than the planar hull once held, on a slanted plane
    std::vector<point3_t> points;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> along(-1, 1);
    // 120000 random points lie in [-1, 1) on the plane z = 0.5u.
    for (int i = 0; i < 120000; i++) {
        float u = along(random), v = along(random);
        points.push_back({u, v, 0.5f * u});
    }
    // Three points are overwritten and one is added, so the square's corners (±1, ±1) are
    // certainly present and bound every other point.
    points[0] = {-1, -1, -0.5f};
    points[1] = {1, -1, 0.5f};
    points[2] = {1, 1, 0.5f};
    points.push_back({-1, 1, -0.5f});
    select_points(points);
    ASSERT_EQ(selected_make_convex_hull(), 1);
    VorlObject *hull = made_object();
    std::vector<Surface *> surfaces = surfaces_of(hull);
    // All the points are coplanar, so a single polygon is expected instead of a closed mesh.
    ASSERT_EQ(surfaces.size(), 1u);
    std::vector<Vertex *> corners = corner_vertices(surfaces[0]);
    // Points on the square's edges are dropped, leaving the 4 corners.
    ASSERT_EQ(corners.size(), 4u);
    // the square's corners, in order round it
    for (int k = 0; k < 4; k++) {
        const point3_t &a = corners[k]->position, &b = corners[(k + 1) % 4]->position;
        // Neighbours round the square differ by 2 in exactly one of x and y. A diagonal step would
        // give 4, so this checks the corners are in order.
        EXPECT_EQ(std::fabs(a.x - b.x) + std::fabs(a.y - b.y), 2.0f);
    }
}

TEST_F(ConvexHull, PlanarHullRefusalsAreShown)
{
    const struct {
        const char *message;
        std::vector<point3_t> points;
    } cases[] = {
        {"need at least 3 points", {{0, 0, 0}, {1, 0, 0}}},
        {"zero plane normal", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
        // the normal (1, 1, 0) has no dominant axis
        {"unable to get plane from normal", {{0, 0, 0}, {0, 0, 1}, {1, -1, 0}}},
    };
    for (auto c : cases) {
        listitem *list = nullptr;
        // The list points into c, the loop's own copy, which lives until the end of the iteration.
        for (point3_t &p : c.points)
            list_add_item(&list, &p);
        UiSink ui;
        testing::internal::CaptureStdout();
        // 0 means no polygon was made. The message must reach both standard output and the UI.
        EXPECT_EQ(convex_hull_2d(list), 0);
        EXPECT_NE(testing::internal::GetCapturedStdout().find(c.message), std::string::npos);
        std::vector<std::string> shown = ui.messages();
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.message), shown.end()) << c.message;
        list_free(&list);
    }
    // None of the refusals may have added an object to the world.
    EXPECT_EQ(list_count(world->childrenlist), 0);
}

} // namespace
