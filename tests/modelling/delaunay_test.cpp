// Tests of the Delaunay triangulation: the command on the edit scenes (round
// trips, refusals, the new-object case) and the triangles of point tables,
// checked by exact predicates and against Qhull's qdelaunay.
#include "model/alloc.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/delaunay.h"
#include "modelling/exact_predicates.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "modelling/surface_edit_cases.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/qhull_peer.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using edit_case::Case;
using exact::Point2;
using Triangles = std::vector<std::array<int, 3>>;

// This message is expected when the projected points are collinear or coplanar after projection.
const char *const kSamePlace =
    "Unable to perform this function\nbecause one or more points are in the same position or "
    "plane";

// The axis is passed through unchecked, so the refusals can try 3 and -1.
std::function<void()> delaunay(int axis)
{
    return [axis] { selected_delaunay(axis); };
}

void select_all_vertices(VorlObject *object)
{
    edit_case::select_vertices(edit_case::vertices_of(object));
}

// The object's vertices moved into the y, z plane (x becomes z), selected.
void select_in_yz_plane(VorlObject *object)
{
    // (x, y, z) becomes (0, y, x). The grid, which lies in the x, y plane, ends up in the y, z
    // plane.
    for (Vertex *vertex : edit_case::vertices_of(object))
        vertex->position = {0, vertex->position.y, vertex->position.x};
    // The normals are recomputed after the vertices are moved by hand.
    object_calc_normals_force(object);
    select_all_vertices(object);
}

// The first two vertices of "square" and two vertices of a second object at
// the positions of its other two: the same square over two objects.
void select_square_over_two_objects(VorlObject *square)
{
    // The second object's two vertices sit at the square's other two corners, (2, 1) and (1, 1).
    VorlObject *other = fixture::add_to_world(fixture::mesh("other", {{2, 1, 0}, {1, 1, 0}}, {}));
    std::vector<Vertex *> chosen = edit_case::vertices_of(square);
    // Only the square's first two vertices are kept.
    chosen.resize(2);
    for (Vertex *vertex : edit_case::vertices_of(other))
        chosen.push_back(vertex);
    edit_case::select_vertices(chosen);
}

// Each test on a fresh scene with undo on; the records go before the scene.
class Delaunay : public testing::Test {
protected:
    void SetUp() override { prefs.undo_levels2 = 50; }
    void TearDown() override
    {
        // Validation runs while the scene and its records still exist.
        EXPECT_EQ(validation_problems(world), 0);
        // Undo and redo records are cleared before the scene is reset, as the class comment
        // requires.
        clear_all_undos();
        clear_all_redos();
        fixture::reset_scene();
    }
};

// Counts by hand: a square gives two triangles, a 3 x 3 grid of unit cells
// two per cell, and copies are made once per position.
TEST_F(Delaunay, RoundTripsOnTheEditScenes)
{
    // The results imply how each axis projects. Axis 0 works on the x, y grid. Axis 1 works on the
    // grid in the y, z plane, which axes 0 and 2 refuse.
    const Case cases[] = {
        {"square", "square", select_all_vertices, delaunay(0), {1, 4, 3}},
        {"grid", "grid", select_all_vertices, delaunay(0), {1, 16, 27}},
        {"grid seen along x", "grid", select_in_yz_plane, delaunay(1), {1, 16, 27}},
        {"square over two objects", "square", select_square_over_two_objects, delaunay(0),
         {3, 10, 3}},
    };
    for (const Case &c : cases)
        edit_case::check_round_trip(c);
}

TEST_F(Delaunay, RefusalsSayWhyAndChangeNothing)
{
    // The vertices with y == 0 form one row, which is collinear in any projection.
    auto bottom_row = [](VorlObject *grid) {
        std::vector<Vertex *> row;
        for (Vertex *vertex : edit_case::vertices_of(grid))
            if (vertex->position.y == 0)
                row.push_back(vertex);
        edit_case::select_vertices(row);
    };
    const struct {
        Case c;
        const char *message;
    } refusals[] = {
        {{"axis 3", "grid", select_all_vertices, delaunay(3), {}},
         "Delaunay: axis must be 0, 1 or 2"},
        {{"axis -1", "grid", select_all_vertices, delaunay(-1), {}},
         "Delaunay: axis must be 0, 1 or 2"},
        {{"three vertices", "two_triangles", edit_case::select_vertex_numbers({0, 1, 2}),
          delaunay(0), {}},
         "Please select 4 or more vertices."},
        {{"nothing selected", "grid", [](VorlObject *) { clear_selection(); }, delaunay(0), {}},
         "Please select 4 or more vertices."},
        {{"y, z grid along z", "grid", select_in_yz_plane, delaunay(0), {}}, kSamePlace},
        {{"y, z grid along y", "grid", select_in_yz_plane, delaunay(2), {}}, kSamePlace},
        {{"one row", "grid", bottom_row, delaunay(0), {}}, kSamePlace},
    };
    for (const auto &refusal : refusals)
        edit_case::check_refused(refusal.c, refusal.message);
}

// Twice the area of the triangle, signed (counter-clockwise positive), in
// the x, y plane.
double twice_area(const point3_t &a, const point3_t &b, const point3_t &c)
{
    // The result is twice the signed area and uses only x and y. For example, (0, 0), (1, 0), (0,
    // 1) gives 1·1 - 0·0 = 1.
    return double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
}

TEST_F(Delaunay, SquareInOneObjectGetsTwoSelectedTrianglesOverItsOwnVertices)
{
    VorlObject *square = edit_case::build("square");
    const std::vector<Vertex *> vertices = edit_case::vertices_of(square);
    Surface *quad = edit_case::surfaces_of(square).front();
    select_all_vertices(square);
    // A return of 1 means the triangles were made.
    EXPECT_EQ(selected_delaunay(0), 1);

    std::vector<Surface *> made = edit_case::surfaces_of(square);
    // Two new triangles plus the original quad make 3 surfaces.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made.back(), quad); // the triangles went in front
    made.pop_back();
    double area = 0;
    for (Surface *triangle : made) {
        const std::vector<Vertex *> corners = corner_vertices(triangle);
        ASSERT_EQ(corners.size(), 3u);
        for (Vertex *corner : corners)
            EXPECT_NE(std::find(vertices.begin(), vertices.end(), corner), vertices.end());
        const double twice = twice_area(corners[0]->position, corners[1]->position,
                                        corners[2]->position);
        // A twice-area of 1 on a unit square is half its area, and the positive sign means
        // counter-clockwise.
        EXPECT_DOUBLE_EQ(twice, 1.0); // counter-clockwise, half the square
        area += twice / 2;
    }
    EXPECT_DOUBLE_EQ(area, 1.0);
    EXPECT_EQ(selection_get_num_vertices(), 4); // the triangles' vertices
    UNDO();
    // Undo removes both triangles and leaves the quad.
    EXPECT_EQ(edit_case::surfaces_of(square), std::vector<Surface *>{quad});
    REDO();
    // Redo brings back the same surface pointers, in front of the quad as before.
    EXPECT_EQ(edit_case::surfaces_of(square), (std::vector<Surface *>{made[0], made[1], quad}));
}

// In surface mode the record's selection shows: the added surfaces are the
// selection after it, the one before comes back with undo, and redo
// selects them again.
TEST_F(Delaunay, AddedSurfacesRecordSelectsThemAndUndoRestoresTheSelectionBefore)
{
    VorlObject *square = edit_case::build("square");
    Surface *quad = edit_case::surfaces_of(square).front();
    edit_case::select_surfaces({quad});
    const std::vector<Vertex *> v = edit_case::vertices_of(square);
    // Head insertion puts the second triangle first in the record's list.
    listitem *made = nullptr;
    list_add_item_head(&made, vorl_object_add_triangle(square, v[0], v[1], v[2]));
    list_add_item_head(&made, vorl_object_add_triangle(square, v[0], v[2], v[3]));
    // A return of 1 means the record was added.
    ASSERT_EQ(add_undoable("create mesh", new UndoableAddSurfaces(made)), 1);
    list_free(&made); // the record keeps its own copy
    // Selected surfaces are collected in the object's surface order.
    auto selected = [&] {
        std::vector<Surface *> on;
        for (Surface *surface : edit_case::surfaces_of(square))
            if (surface->selected)
                on.push_back(surface);
        return on;
    };
    // The new triangles are the object's first two surfaces.
    const std::vector<Surface *> triangles = {edit_case::surfaces_of(square)[0],
                                              edit_case::surfaces_of(square)[1]};
    EXPECT_EQ(selected(), triangles);
    UNDO();
    EXPECT_EQ(edit_case::surfaces_of(square), std::vector<Surface *>{quad});
    EXPECT_EQ(selected(), std::vector<Surface *>{quad});
    for (Surface *triangle : triangles)
        EXPECT_FALSE(triangle->selected);
    REDO();
    EXPECT_EQ(selected(), triangles);
    UNDO(); // destroyed while out (TearDown): the record frees them
}

TEST_F(Delaunay, VerticesOfTwoObjectsGoToANewObjectOfCopiesWithTheDialog)
{
    VorlObject *square = edit_case::build("square");
    select_square_over_two_objects(square);
    UiSink ui;
    EXPECT_EQ(selected_delaunay(0), 1);
    EXPECT_EQ(ui.calls("tk_messageBox"),
              std::vector<std::string>{"A new object containing copies of the selected vertices "
                                       "was created\nbecause all of the selected vertices were "
                                       "not owned by the same object"});
    VorlObject *made = nullptr;
    // The new object is the child that is neither the square nor "other".
    for (VorlObject *child : list_items<VorlObject>(world->childrenlist))
        if (child != square && child != fixture::find("other"))
            made = child;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(edit_case::vertices_of(made).size(), 4u);
    ASSERT_EQ(edit_case::surfaces_of(made).size(), 2u);
    std::set<std::pair<float, float>> corners;
    for (Surface *triangle : edit_case::surfaces_of(made)) {
        const std::vector<Vertex *> at = corner_vertices(triangle);
        EXPECT_DOUBLE_EQ(twice_area(at[0]->position, at[1]->position, at[2]->position), 1.0);
        for (Vertex *vertex : at) {
            // Every corner must be a copy owned by the new object, not a vertex of either
            // original.
            EXPECT_EQ(vertex->owner, made);
            corners.insert({vertex->position.x, vertex->position.y});
        }
    }
    // These are the square's four corners, taken from both objects.
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{1, 0}, {2, 0}, {2, 1}, {1, 1}}));
}

// Each grid cell is split in two: every triangle spans one unit cell and
// has half its area.
TEST_F(Delaunay, GridCellsGetTwoTrianglesEach)
{
    VorlObject *grid = edit_case::build("grid");
    // The quads are counted before the command, so the triangles can be told from them afterwards.
    const size_t quads = edit_case::surfaces_of(grid).size();
    select_all_vertices(grid);
    ASSERT_EQ(selected_delaunay(0), 1);
    std::map<std::pair<float, float>, int> per_cell;
    std::vector<Surface *> surfaces = edit_case::surfaces_of(grid);
    // The triangles went in front, so dropping the last `quads` surfaces leaves only the
    // triangles.
    surfaces.resize(surfaces.size() - quads);
    for (Surface *triangle : surfaces) {
        const std::vector<Vertex *> at = corner_vertices(triangle);
        float low_x = 1e9f, low_y = 1e9f, high_x = -1e9f, high_y = -1e9f;
        for (Vertex *vertex : at) {
            low_x = std::min(low_x, vertex->position.x);
            low_y = std::min(low_y, vertex->position.y);
            high_x = std::max(high_x, vertex->position.x);
            high_y = std::max(high_y, vertex->position.y);
        }
        // A one-unit bounding box together with a twice-area of 1 means the triangle is half of
        // one cell.
        EXPECT_EQ(high_x - low_x, 1.0f);
        EXPECT_EQ(high_y - low_y, 1.0f);
        EXPECT_DOUBLE_EQ(twice_area(at[0]->position, at[1]->position, at[2]->position), 1.0);
        // Cells are keyed by their lower-left corner.
        per_cell[{low_x, low_y}]++;
    }
    // A 3 × 3 grid has 9 cells, each with 2 triangles.
    EXPECT_EQ(per_cell.size(), 9u);
    for (const auto &cell : per_cell)
        EXPECT_EQ(cell.second, 2);
}

// ---------------------------------------------------------------------------
// The triangles of point tables
// ---------------------------------------------------------------------------

// The convex hull's area by the monotone chain (exact turns).
double hull_area(std::vector<Point2> points)
{
    // Points are sorted by u, then by v, as the monotone chain needs.
    std::sort(points.begin(), points.end(), [](const Point2 &a, const Point2 &b) {
        return a.u < b.u || (a.u == b.u && a.v < b.v);
    });
    std::vector<Point2> chain;
    // Pass 0 builds the lower chain. Pass 1 runs over the points reversed and builds the upper
    // chain.
    for (int pass = 0; pass < 2; pass++) {
        // Each pass pops only points it pushed itself, never the previous chain's.
        const size_t start = chain.size();
        for (const Point2 &p : points) {
            // Non-left turns are popped, so collinear points on the hull are dropped too.
            while (chain.size() >= start + 2 &&
                   exact::orient2d(chain[chain.size() - 2], chain.back(), p) <= 0)
                chain.pop_back();
            chain.push_back(p);
        }
        // The last point of each chain is the first of the next, so it is removed to avoid
        // counting it twice.
        chain.pop_back();
        std::reverse(points.begin(), points.end());
    }
    double twice = 0;
    // The shoelace sum over the closed chain gives twice the area, which is positive for this
    // counter-clockwise order.
    for (size_t i = 0; i < chain.size(); i++) {
        const Point2 &a = chain[i], &b = chain[(i + 1) % chain.size()];
        twice += a.u * b.v - a.v * b.u;
    }
    return twice / 2;
}

// What a Delaunay triangulation of the points must be: counter-clockwise
// triangles, each directed edge used once at most (no overlap), every
// distinct position used, the hull's area covered, no point strictly inside
// any triangle's circumcircle.
void expect_delaunay(const std::vector<Point2> &points, const Triangles &triangles)
{
    // Directed edges let triangles that share an edge pass while overlapping ones fail.
    std::set<std::pair<int, int>> edges;
    std::set<std::pair<double, double>> used, all;
    double area = 0;
    for (const Point2 &p : points)
        all.insert({p.u, p.v});
    int empty_failures = 0;
    for (const auto &t : triangles) {
        const Point2 &a = points[t[0]], &b = points[t[1]], &c = points[t[2]];
        // Strictly counter-clockwise: a zero-area triangle fails here.
        ASSERT_EQ(exact::orient2d(a, b, c), 1);
        for (int i = 0; i < 3; i++) {
            // insert fails when a directed edge repeats, which means two triangles overlap along
            // it.
            EXPECT_TRUE(edges.insert({t[i], t[(i + 1) % 3]}).second);
            used.insert({points[t[i]].u, points[t[i]].v});
        }
        area += ((b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u)) / 2;
        for (const Point2 &p : points)
            empty_failures += exact::incircle(a, b, c, p) > 0;
    }
    EXPECT_EQ(empty_failures, 0);
    // Every distinct position must be a triangle corner, so repeated points are covered by any one
    // copy.
    EXPECT_EQ(used, all);
    const double hull = hull_area(points);
    // Triangles covering the hull's area without overlapping also means there are no gaps.
    EXPECT_NEAR(area, hull, 1e-9 * std::fabs(hull));
}

std::vector<Point2> random_square(int n, unsigned seed)
{
    std::mt19937 random(seed);
    // The points are floats in [-1, 1), matching Point2's use in the tables.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Point2> points;
    for (int i = 0; i < n; i++)
        points.push_back({unit(random), unit(random)});
    return points;
}

struct PointSet {
    const char *name;
    std::vector<Point2> points;
};

std::vector<PointSet> point_sets()
{
    std::vector<PointSet> sets;
    sets.push_back({"random in a square", random_square(400, 1)});

    std::vector<Point2> circle;
    for (int i = 0; i < 64; i++)
        circle.push_back({float(std::cos(i * 0.0981747704)), float(std::sin(i * 0.0981747704))});
    sets.push_back({"on a circle (rounded)", circle});

    // Integer points exactly on x^2 + y^2 = 25 (all on it: no hull of the
    // lifted points), then with the centre added.
    std::vector<Point2> exact_circle = {{5, 0},  {4, 3},  {3, 4},   {0, 5},  {-3, 4}, {-4, 3},
                                        {-5, 0}, {-4, -3}, {-3, -4}, {0, -5}, {3, -4}, {4, -3}};
    sets.push_back({"exactly on a circle", exact_circle});
    exact_circle.push_back({0, 0});
    // With the centre added there are interior points, so triangles appear around it.
    sets.push_back({"a circle and its centre", exact_circle});

    std::vector<Point2> grid;
    for (int i = 0; i < 15; i++)
        for (int j = 0; j < 12; j++)
            grid.push_back({float(i) * 0.25f, float(j) * 0.25f});
    sets.push_back({"a regular grid", grid});

    std::vector<Point2> repeated;
    for (const Point2 &p : random_square(100, 2))
        for (int k = 0; k < 3; k++)
            repeated.push_back(p);
    // A fixed seed scatters the three copies of each position through the list.
    std::shuffle(repeated.begin(), repeated.end(), std::mt19937(3));
    sets.push_back({"each position three times", repeated});

    // Near 2^24, where floats still hold every integer: the lifted values
    // are far beyond the doubles' exact range.
    std::mt19937 random(4);
    std::uniform_int_distribution<int> small(0, 60);
    std::vector<Point2> large;
    for (int i = 0; i < 300; i++)
        large.push_back({16000000.0 + small(random), -16000000.0 + small(random)});
    sets.push_back({"integers near 2^24", large});
    return sets;
}

TEST(DelaunayTriangles, PointTablesGiveDelaunayTriangulations)
{
    for (const PointSet &set : point_sets()) {
        SCOPED_TRACE(set.name);
        Triangles triangles;
        // A table that cannot be triangulated stops the test before its triangles are checked.
        ASSERT_TRUE(delaunay_triangulate(set.points, triangles));
        expect_delaunay(set.points, triangles);
    }
}

TEST(DelaunayTriangles, RandomPointsGiveQhullsTriangles)
{
    for (int n : {50, 1000}) {
        SCOPED_TRACE(n);
        // The seed depends on n, so the two sizes use different clouds.
        const std::vector<Point2> points = random_square(n, 10 + n);
        std::vector<std::array<double, 2>> table;
        for (const Point2 &p : points)
            table.push_back({p.u, p.v});
        const qhull_peer::Triangulation peer = qhull_peer::qdelaunay(table);
        ASSERT_EQ(peer.error, "");
        Triangles mine;
        ASSERT_TRUE(delaunay_triangulate(points, mine));
        // Corners and triangles are sorted, so winding and listing order do not affect the
        // comparison.
        auto canonical = [](Triangles triangles) {
            for (auto &t : triangles)
                std::sort(t.begin(), t.end());
            std::sort(triangles.begin(), triangles.end());
            return triangles;
        };
        EXPECT_EQ(canonical(mine), canonical(peer.triangles));
    }
}

TEST(DelaunayTriangles, NoTriangleOnALineOrAtTwoPositions)
{
    const std::vector<Point2> refused[] = {
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {-7, -7}},
        {{0, 0}, {1, 2}, {0, 0}, {1, 2}, {1, 2}},
        {{3, 3}, {3, 3}, {3, 3}, {3, 3}},
        {},
    };
    for (const auto &points : refused) {
        // The list starts with one triangle, so a refusal is seen to clear it.
        Triangles triangles{{0, 1, 2}};
        EXPECT_FALSE(delaunay_triangulate(points, triangles));
        EXPECT_TRUE(triangles.empty());
    }
}

} // namespace

namespace {

// The trace goes to standard error under -debug only.
TEST(DelaunayTriangles, TracesOnlyUnderDebug)
{
    const std::vector<Point2> points = random_square(20, 5);
    Triangles triangles;
    std::string traced[2];
    // The debug global is set for each run and reset afterwards, so other tests run with it off.
    for (int on : {0, 1}) {
        debug = on;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(delaunay_triangulate(points, triangles));
        traced[on] = testing::internal::GetCapturedStderr();
    }
    debug = 0;
    // With debug off, nothing may be written to standard error.
    EXPECT_EQ(traced[0], "");
    EXPECT_NE(traced[1].find("DoubleTriangle: finished. Head repositioned at v3.\n"),
              std::string::npos);
    EXPECT_NE(traced[1].find("faddr: "), std::string::npos);
    EXPECT_NE(traced[1].find("Vertex List\n"), std::string::npos);
    EXPECT_NE(traced[1].find("Face List\n"), std::string::npos);
}

} // namespace
