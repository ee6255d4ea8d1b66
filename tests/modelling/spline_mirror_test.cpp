// Tests of the surface spline and the selection mirror: their round trips
// through undo and redo, the points the spline samples, the orientation a
// mirror keeps, and the refusals that must leave the undo history alone.
#include "model/bounds.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/extrude.h"
#include "modelling/mirror.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "modelling/surface_edit_cases.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

using edit_case::Case;

// Sets spline_steps for a test and puts the old value back.
class SplineSteps
{
  public:
    // Saves the current spline_steps before overwriting it, so the destructor can put it back even
    // when an ASSERT leaves the test early.
    explicit SplineSteps(int steps) : saved_(prefs.spline_steps) { prefs.spline_steps = steps; }
    ~SplineSteps() { prefs.spline_steps = saved_; }

  private:
    int saved_;
};

// Gives the positions in the surface's own corner order, so callers can check the first corner and
// compare orders, not just sets.
std::vector<point3_t> corner_points(Surface *surface)
{
    std::vector<point3_t> points;
    for (svertex_t *corner : list_items<svertex_t>(surface->corners))
        points.push_back(corner->vertex->position);
    return points;
}

std::vector<point3_t> vertex_points(VorlObject *object)
{
    std::vector<point3_t> points;
    for (Vertex *vertex : list_items<Vertex>(object->vertexlist))
        points.push_back(vertex->position);
    return points;
}

// Exact float equality, point by point. The four-iterator std::equal also returns false when the
// two lists differ in length.
bool same_points(const std::vector<point3_t> &a, const std::vector<point3_t> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const point3_t &p, const point3_t &q) {
                          return p.x == q.x && p.y == q.y && p.z == q.z;
                      });
}

// Needs at least one point, since the count is the divisor.
point3_t mean(const std::vector<point3_t> &points)
{
    point3_t sum = {0, 0, 0};
    for (const point3_t &p : points) {
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
    }
    const float n = float(points.size());
    return {sum.x / n, sum.y / n, sum.z / n};
}

// The grid's quad at column 0, row 0 (corner (0, 0, 0)).
void select_corner_quad(VorlObject *grid)
{
    for (Surface *surface : edit_case::surfaces_of(grid)) {
        // Takes the first corner of each surface. This picks the quad whose corner list starts at
        // the grid's origin corner, and every surface must have at least one corner.
        const point3_t first = corner_points(surface)[0];
        if (first.x == 0 && first.y == 0)
            edit_case::select_surfaces({surface});
    }
}

void select_all_vertices(VorlObject *object)
{
    edit_case::select_vertices(edit_case::vertices_of(object));
}

// A named way to select in a scene.
struct Selection {
    const char *name;
    std::function<void(VorlObject *)> select;
};

// Selects the first count vertices in the object's list order.
void select_first_vertices(VorlObject *object, size_t count)
{
    std::vector<Vertex *> vertices = edit_case::vertices_of(object);
    // count must not exceed the vertex count, or resize pads the list with null pointers.
    vertices.resize(count);
    edit_case::select_vertices(vertices);
}

// Expected counts after splining with 4 steps: every closed surface of n
// corners gets 4n new vertices; old vertices go when no unsplined surface
// uses them.
TEST(SurfaceSpline, RoundTrips)
{
    // Every row below runs with 4 steps. That is where the 4n-per-surface counts come from: the
    // cube's 6 quads give 6 × 4 × 4 = 96 vertices, the two triangles 2 × 3 × 4 = 24, and the
    // corner quad's 16 new plus the grid's 16 old less one gives 31.
    SplineSteps steps(4);
    const Case kCases[] = {
        {"every quad of the cube: 6 x 16 new, the 8 old gone",
         "cube",
         edit_case::select_all_surfaces,
         [] { spline_selected(); },
         {1, 96, 6}},
        {"the whole grid: 9 x 16 new, the 16 old gone",
         "grid",
         edit_case::select_all_surfaces,
         [] { spline_selected(); },
         {1, 144, 9}},
        {"the corner quad of the grid: 16 new, only the grid's corner vertex gone",
         "grid",
         select_corner_quad,
         [] { spline_selected(); },
         {1, 31, 9}},
        {"two triangles from object mode: 2 x 12",
         "two_triangles",
         edit_case::select_object,
         [] { spline_selected(); },
         {1, 24, 2}},
        {"the concave hexagon: 6 x 4",
         "l_shape",
         edit_case::select_all_surfaces,
         [] { spline_selected(); },
         {1, 24, 1}},
        {"the open box from vertex mode: 5 x 16",
         "open_box",
         select_all_vertices,
         [] { spline_selected(); },
         {1, 80, 5}},
        {"the textured quad: 16",
         "textured_quad",
         edit_case::select_all_surfaces,
         [] { spline_selected(); },
         {1, 16, 1}},
    };
    // Each row goes through edit_case::check_round_trip in turn, all under the same 4 steps.
    for (const Case &c : kCases)
        edit_case::check_round_trip(c);
}

// A mirror never adds or removes anything. Each row flips something that
// is not symmetric about its own box (the cube's centre, its loc, moves).
TEST(Mirror, RoundTrips)
{
    // The expected counts equal the starting ones, since a mirror only moves what is selected.
    const Case kCases[] = {
        {"cube, object mode, x: its centre flips too",
         "cube",
         edit_case::select_object,
         [] { selected_mirror(0); },
         {1, 8, 6}},
        {"grid corner quad, surface mode, y",
         "grid",
         select_corner_quad,
         [] { selected_mirror(1); },
         {1, 16, 9}},
        {"two triangles, group mode, x: the diagonal turns",
         "two_triangles",
         [](VorlObject *o) {
             // Group mode is set before clearing and selecting, so the object is selected as a
             // group.
             selectmode = kSelectGroup;
             clear_selection();
             vorl_select_object(o);
         },
         [] { selected_mirror(0); },
         {1, 4, 2}},
        {"L shape, vertex mode, part of it, x",
         "l_shape",
         [](VorlObject *o) { select_first_vertices(o, 3); },
         [] { selected_mirror(0); },
         {1, 6, 1}},
        {"L shape, surface mode, y",
         "l_shape",
         edit_case::select_all_surfaces,
         [] { selected_mirror(1); },
         {1, 6, 1}},
        {"open box, vertex mode, z",
         "open_box",
         select_all_vertices,
         [] { selected_mirror(2); },
         {1, 8, 5}},
        {"textured quad, x: the coordinates go with the corners",
         "textured_quad",
         edit_case::select_all_surfaces,
         [] { selected_mirror(0); },
         {1, 4, 1}},
    };
    for (const Case &c : kCases)
        edit_case::check_round_trip(c);
}

// A 65,535-corner polygon over the triangles' vertices, selected.
void select_huge_surface(VorlObject *object)
{
    // Needs at least three vertices, since the corners cycle through v[0], v[1] and v[2].
    std::vector<Vertex *> v = edit_case::vertices_of(object);
    Surface *surface = new_surface();
    // Exactly kMaxSurfaceCorners corners, so any spline steps above 1 push the surface past the
    // limit. With 4 steps that is 4 × 65,535.
    for (int i = 0; i < kMaxSurfaceCorners; i++)
        surface_add_vertex_head(surface, v[size_t(i) % 3], 0, 0);
    // Added before the test runs, so it counts in the row's expectations as the third surface: {1,
    // 4, 3}.
    object_add_surface(object, surface);
    edit_case::select_surfaces({surface});
}

TEST(SplineAndMirror, RefusalsPushNothing)
{
    // The default for rows that do not set their own steps.
    SplineSteps steps(4);
    auto spline = [] { spline_selected(); };
    // Returns a step that sets spline_steps to s only for the length of the call. The inner
    // SplineSteps then puts back the 4 set above.
    auto spline_with = [](int s) {
        return [s] {
            SplineSteps set(s);
            spline_selected();
        };
    };
    // Pairs each case with the message its refusal must report; edit_case::check_refused takes
    // both.
    const struct {
        Case c;
        const char *message;
    } kCases[] = {
        {{"spline, nothing selected", "cube", nullptr, spline, {1, 8, 6}},
         "spline: no whole surfaces selected"},
        {{"spline, vertices that hold no whole surface",
          "cube",
          [](VorlObject *o) { select_first_vertices(o, 3); },
          spline,
          {1, 8, 6}},
         "spline: no whole surfaces selected"},
        {{"spline_steps 0 would leave every surface without corners",
          "cube",
          edit_case::select_all_surfaces,
          spline_with(0),
          {1, 8, 6}},
         "spline: spline_steps must be 1 or more"},
        {{"spline_steps -3", "cube", edit_case::select_all_surfaces, spline_with(-3), {1, 8, 6}},
         "spline: spline_steps must be 1 or more"},
        {{"spline_steps 2^31 - 1", "cube", edit_case::select_all_surfaces, spline_with(2147483647),
          {1, 8, 6}},
         "spline: spline_steps must be 1024 or fewer"},
        {{"65,535 corners times 4 do not fit a surface",
          "two_triangles",
          select_huge_surface,
          spline,
          {1, 4, 3}},
         "spline: a surface would get more than 65535 corners"},
        {{"a one-corner surface cannot be splined",
          "cube",
          [](VorlObject *o) {
              // A surface with a single corner, built in the select step so it is part of the
              // starting scene. That is why its row expects 7 surfaces and a report of 0 splined
              // rather than a refusal.
              Surface *dot = new_surface();
              surface_add_vertex(dot, edit_case::vertices_of(o)[0], 0, 0);
              object_add_surface(o, dot);
              edit_case::select_surfaces({dot});
          },
          spline,
          {1, 8, 7}},
         "surfaces splined: 0"},
        {{"mirror, nothing selected", "cube", nullptr, [] { selected_mirror(0); }, {1, 8, 6}},
         "nothing selected"},
        {{"mirror axis 3", "cube", edit_case::select_object, [] { selected_mirror(3); }, {1, 8, 6}},
         "mirror: axis must be 0, 1 or 2"},
        {{"mirror axis -1",
          "cube",
          edit_case::select_object,
          [] { selected_mirror(-1); },
          {1, 8, 6}},
         "mirror: axis must be 0, 1 or 2"},
    };
    for (const auto &row : kCases)
        edit_case::check_refused(row.c, row.message);
    // Leaves the world empty for the tests after this one.
    fixture::reset_scene();
}

// A refused spline must not wipe the history, as its whole-world step would.
TEST(SurfaceSpline, RefusalKeepsOlderSteps)
{
    UiSink ui;
    // Steps of 0 make the spline below refuse.
    SplineSteps steps(0);
    edit_case::select_all_surfaces(edit_case::build("l_shape"));
    // Starts from an empty history, so the count below holds only the mirror.
    clear_all_undos();
    ASSERT_EQ(selected_mirror(0), 1);
    // The refused spline returns 0. The mirror's step must still be there afterwards, which would
    // not be so if the spline had wiped the history.
    EXPECT_EQ(spline_selected(), 0);
    EXPECT_EQ(undo_count, 1);
    clear_all_undos();
    fixture::reset_scene();
}

// The unit square splined stays inside it, with 4 x steps corners, starts
// at the middle of its last and first corners, and its old vertices go.
TEST(SurfaceSpline, SquareStaysInsideItsHull)
{
    UiSink ui;
    // Includes 1, where the curve keeps one point per corner, and 7, an odd count.
    for (int s : {1, 2, 3, 4, 7}) {
        SCOPED_TRACE("spline_steps " + std::to_string(s));
        SplineSteps steps(s);
        VorlObject *quad = edit_case::build("textured_quad"); // (0,0) (1,0) (1,1) (0,1)
        Surface *surface = edit_case::surfaces_of(quad)[0];
        edit_case::select_all_surfaces(quad);
        ASSERT_EQ(spline_selected(), 1);
        std::vector<point3_t> points = corner_points(surface);
        // 4 corners times s points each.
        ASSERT_EQ(points.size(), size_t(4 * s));
        EXPECT_EQ(surface->corner_count, 4 * s);
        // The first point is the middle of the last corner (0,1) and the first (0,0), which is (0,
        // 0.5).
        EXPECT_EQ(points[0].x, 0.0f);
        EXPECT_EQ(points[0].y, 0.5f);
        for (const point3_t &p : points) {
            EXPECT_TRUE(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1 && p.z == 0)
                << p.x << " " << p.y << " " << p.z;
            // Strictly inside away from the edge middles: the curve cuts
            // the corners.
            EXPECT_FALSE((p.x == 0 || p.x == 1) && (p.y == 0 || p.y == 1));
        }
        // Only the new points remain as vertices; the square's 4 old ones were used by no other
        // surface.
        EXPECT_EQ(list_count(quad->vertexlist), 4 * s);
        EXPECT_EQ(validation_problems(world), 0);
        // Clears history on each pass so steps do not pile up across iterations.
        clear_all_undos();
    }
    fixture::reset_scene();
}

// Open lines keep their ends; a closed two-corner surface runs out and back.
TEST(SurfaceSpline, LinesAndShortSurfaces)
{
    SplineSteps steps(4);
    struct Row {
        const char *name;
        std::vector<point3_t> points;
        int type;
        int corners;
    } kRows[] = {
        {"open line of 2: the two ends cloned", {{0, 0, 0}, {3, 0, 0}}, SURFACE_LINE, 2},
        {"open line of 4: (4 - 2) x 4 + 2",
         {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}},
         SURFACE_LINE,
         10},
        {"closed line of 2: segments (V1, V0, V1) and (V0, V1, V0)",
         {{0, 0, 0}, {4, 0, 0}},
         SURFACE_CLOSEDLINE,
         8},
        {"triangle: starts at (V2 + V0) / 2",
         {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}},
         SURFACE_POLYGON,
         12},
    };
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        fixture::reset_scene();
        std::vector<int> order;
        for (size_t i = 0; i < row.points.size(); i++)
            order.push_back(int(i));
        VorlObject *object = fixture::add_to_world(fixture::mesh("shape", row.points, {order}));
        Surface *surface = edit_case::surfaces_of(object)[0];
        // Set after building, overriding whatever type fixture::mesh gave the surface.
        surface->type = row.type;
        const std::vector<point3_t> old = corner_points(surface);
        // Splines one surface directly, with no selection, and must report 1.
        ASSERT_EQ(surface_spline(surface, nullptr), 1);
        std::vector<point3_t> now = corner_points(surface);
        // Open line of 4: (4 - 2) × 4 + 2 = 10. Closed line of 2: 2 × 4 = 8. Triangle: 3 × 4 = 12.
        // An open line of 2 keeps only its two ends.
        ASSERT_EQ(int(now.size()), row.corners);
        // The old vertices went and only the spline's points are left.
        EXPECT_EQ(list_count(object->vertexlist), row.corners);
        if (row.type == SURFACE_LINE) {
            EXPECT_TRUE(same_points({now.front(), now.back()}, {old.front(), old.back()}));
            if (now.size() > 2) {
                // The first point after the kept end is the middle of the first two old corners:
                // (0 + 1) / 2 = 0.5.
                EXPECT_EQ(now[1].x, (old[0].x + old[1].x) / 2);
            }
        } else {
            const point3_t &last = old.back();
            // A closed surface starts at the middle of its last and first corners. For the
            // triangle that is ((0 + 0) / 2, (4 + 0) / 2, 0) = (0, 2, 0).
            EXPECT_TRUE(same_points({now[0]}, {{(last.x + old[0].x) / 2, (last.y + old[0].y) / 2,
                                                (last.z + old[0].z) / 2}}));
        }
        if (row.type == SURFACE_CLOSEDLINE) {
            // Out along the line and back: every point on the segment.
            for (const point3_t &p : now)
                EXPECT_TRUE(p.x >= 0 && p.x <= 4 && p.y == 0);
            // The second four points retrace the first four mirrored about x = 2, the way back
            // along the same segment.
            for (size_t i = 0; i < 4; i++)
                EXPECT_EQ(now[i + 4].x, 4 - now[i].x) << i;
        }
    }
    fixture::reset_scene();
}

TEST(SurfaceSpline, SplinepointsSamplesOneSegment)
{
    Vertex *p[3];
    const point3_t at[3] = {{0, 0, 0}, {2, 2, 0}, {4, 0, 0}};
    for (int i = 0; i < 3; i++) {
        p[i] = new_vertex();
        p[i]->position = at[i];
    }
    listitem *list = nullptr;
    // The list already holds p[0], so the check below proves splinepoints appends its 4 samples
    // behind it.
    list_add_item(&list, p[0]); // appended behind what is there
    splinepoints(p[0], p[1], p[2], 4, &list);
    std::vector<Vertex *> made = list_items<Vertex>(list);
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made[0], p[0]);
    // u = 0, 1/4, 1/2, 3/4 of the quadratic basis.
    const float x[] = {1, 1.5f, 2, 2.5f};
    const float y[] = {1, 1.375f, 1.5f, 1.375f};
    // The numbers match the uniform quadratic weights. At u = 1/4 they are 0.28125, 0.6875 and
    // 0.03125, giving x = 0.6875 × 2 + 0.03125 × 4 = 1.5 and y = 0.6875 × 2 = 1.375.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(made[size_t(i) + 1]->position.x, x[i]) << i;
        EXPECT_EQ(made[size_t(i) + 1]->position.y, y[i]) << i;
        // The samples belong to no object yet.
        EXPECT_EQ(made[size_t(i) + 1]->owner, nullptr);
    }
    // Starts at 1, because made[0] is p[0], which the loop at the end frees.
    for (size_t i = 1; i < made.size(); i++)
        vertex_free(made[i]);
    // Frees only the list's links; the vertices were freed above or are freed below.
    list_free(&list);
    for (Vertex *vertex : p)
        vertex_free(vertex);
}

// Every stored surface normal of a closed convex object points away from
// its middle.
bool normals_face_out(VorlObject *object)
{
    // Compares against the mean of all vertices. That only works as a test of outward facing for
    // convex objects such as the cube.
    const point3_t middle = mean(vertex_points(object));
    for (Surface *surface : edit_case::surfaces_of(object)) {
        const point3_t centre = mean(corner_points(surface));
        const point3_t &n = surface->normal;
        // A zero or sideways normal gives a dot product of 0 and counts as failing.
        if (n.x * (centre.x - middle.x) + n.y * (centre.y - middle.y) +
                n.z * (centre.z - middle.z) <=
            0)
            return false;
    }
    return true;
}

TEST(Mirror, ClosedCubeKeepsOutwardNormals)
{
    UiSink ui;
    const Selection kSelections[] = {
        {"object mode", edit_case::select_object},
        {"surface mode", edit_case::select_all_surfaces},
        {"vertex mode", select_all_vertices},
    };
    for (const auto &selection : kSelections)
        for (int axis = 0; axis < 3; axis++) {
            SCOPED_TRACE(std::string(selection.name) + " axis " + std::to_string(axis));
            VorlObject *cube = edit_case::build("cube");
            // Checked first, so a pass afterwards shows the mirror kept the orientation rather
            // than the fixture having it wrong.
            ASSERT_TRUE(normals_face_out(cube));
            selection.select(cube);
            const std::vector<point3_t> before = vertex_points(cube);
            ASSERT_EQ(selected_mirror(axis), 1);
            // The mirror must move something, or the normal check after it proves nothing.
            EXPECT_FALSE(same_points(vertex_points(cube), before));
            EXPECT_TRUE(normals_face_out(cube));
            UNDO();
            EXPECT_TRUE(same_points(vertex_points(cube), before));
            EXPECT_TRUE(normals_face_out(cube));
            // Both lists are cleared so the next pass begins with no history.
            clear_all_undos();
            clear_all_redos();
        }
    fixture::reset_scene();
}

// Two flips about the same axis give the scene back exactly, corner order
// included; so does undo, whatever the selection has become.
TEST(Mirror, TwiceGivesTheOriginal)
{
    UiSink ui;
    const Selection kRows[] = {
        {"l_shape", edit_case::select_all_surfaces},
        {"cube", edit_case::select_object},
        {"grid", select_corner_quad},
        {"open_box", [](VorlObject *o) { select_first_vertices(o, 5); }},
    };
    for (const auto &row : kRows)
        for (int axis = 0; axis < 3; axis++) {
            SCOPED_TRACE(std::string(row.name) + " axis " + std::to_string(axis));
            VorlObject *object = edit_case::build(row.name);
            row.select(object);
            // The digest covers the whole scene, including corner order, so two flips must restore
            // the order exactly, not just the positions.
            const std::string before = scene_digest();
            ASSERT_EQ(selected_mirror(axis), 1);
            ASSERT_EQ(selected_mirror(axis), 1);
            EXPECT_EQ(scene_digest(), before);
            // Two undos take back both flips before the third one below.
            UNDO();
            UNDO();
            const std::vector<point3_t> original = vertex_points(object);
            ASSERT_EQ(selected_mirror(axis), 1);
            // The selection is cleared before undo, so a restore shows the undo record does not
            // depend on what is selected now.
            clear_selection();
            UNDO();
            EXPECT_TRUE(same_points(vertex_points(object), original));
            clear_all_undos();
            clear_all_redos();
        }
    fixture::reset_scene();
}

} // namespace
