// Tests of the surface division and edge edits: edge flip, quad division
// around the centres, edge division of triangles, the corner-neighbour
// queries, their round trips through undo and redo and their refusals.
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/divide.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "modelling/surface_edit_cases.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using edit_case::Case;
using edit_case::newell;

double area(Surface *surface)
{
    // The Newell normal of a planar polygon is twice its area in length. For example, the unit
    // square's normal has length 2, giving an area of 1. The sum is taken in double.
    point3_t n = newell(surface);
    return std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z) / 2;
}

// How many surfaces use each undirected edge of the object's polygons.
std::map<std::pair<Vertex *, Vertex *>, int> edge_uses(VorlObject *object)
{
    // Each edge key is the pair ordered by pointer, so a to b and b to a count as one edge. The
    // index (i + 1) % size closes the ring from the last corner to the first.
    std::map<std::pair<Vertex *, Vertex *>, int> uses;
    for (Surface *surface : edit_case::surfaces_of(object)) {
        std::vector<Vertex *> v = corner_vertices(surface);
        for (size_t i = 0; i < v.size(); i++) {
            Vertex *a = v[i], *b = v[(i + 1) % v.size()];
            uses[{std::min(a, b), std::max(a, b)}]++;
        }
    }
    return uses;
}

bool every_edge_used_twice(VorlObject *object)
{
    // A closed mesh uses each edge exactly twice. An object with no surfaces also passes, because
    // all_of on an empty map is true.
    auto uses = edge_uses(object);
    return std::all_of(uses.begin(), uses.end(), [](const auto &use) { return use.second == 2; });
}

Surface *surface_with_centre_z(VorlObject *object, float z)
{
    // Each centre is recalculated before it is read. The exact float compare returns the first
    // surface whose centre lies at that z, or nullptr if none does.
    for (Surface *surface : edit_case::surfaces_of(object)) {
        vorl_surface_calc_centre(surface);
        if (surface->centre.z == z)
            return surface;
    }
    return nullptr;
}

void select_top(VorlObject *object)
{
    edit_case::select_surfaces({surface_with_centre_z(object, 1.0f)});
}

void select_shared_edge(VorlObject *object)
{
    // The two triangles' shared vertices (1, 0, 0) and (0, 1, 0).
    std::vector<Vertex *> v = edit_case::vertices_of(object);
    // Relies on vertices_of giving the scene's vertices in its own order. v[0] and v[3] are the
    // two corners the triangles do not share.
    edit_case::select_vertices({v[1], v[2]});
}

// A polygon of n corners as one object, its corners on the circle of
// radius 1 (a regular n-gon).
VorlObject *regular_polygon(int n, int type = SURFACE_POLYGON)
{
    // Angle 2πi/n walks the circle counter-clockwise in the z = 0 plane, so the polygon faces +z.
    // For example, n = 4 gives (1,0), (0,1), (-1,0), (0,-1), with area 2.
    std::vector<point3_t> points;
    std::vector<int> ring;
    for (int i = 0; i < n; i++) {
        const double angle = 2 * M_PI * i / n;
        points.push_back({float(std::cos(angle)), float(std::sin(angle)), 0});
        ring.push_back(i);
    }
    VorlObject *polygon = fixture::mesh("polygon", points, {ring});
    // The mesh has one surface, the head of surfacelist, and the type is set on that surface.
    surface_set_type(static_cast<Surface *>(polygon->surfacelist->data), type);
    return polygon;
}

TEST(SurfaceDivision, RoundTripOfEveryCommand)
{
    // The counts follow the rule in the comment above. For the cube's top, 8 corners plus 4
    // midpoints plus 1 centre gives 13 vertices, and the top's 4 quads replace it, giving 6-1+4 =
    // 9 surfaces. For the whole cube, 8 + 12 + 6 = 26 vertices and 6×4 = 24 quads. For the two
    // triangles, 5 edges and 2 centres give 11 vertices and 2×3 = 6 quads. Dividing the shared
    // edge adds one vertex and turns 2 triangles into 4.
    auto all = [](VorlObject *object) { edit_case::select_all_surfaces(object); };
    // Quad division: every selected edge gains a midpoint vertex, every
    // selected surface a centre vertex and becomes one quad per corner.
    const Case cases[] = {
        {"flip two triangles", "two_triangles", all, [] { selected_flip_edge(); }, {1, 4, 2}},
        {"divide the cube's top", "cube", select_top, [] { selected_subdivide_surfaces(); },
         {1, 8 + 4 + 1, 6 - 1 + 4}},
        {"divide the whole cube", "cube", all, [] { selected_subdivide_surfaces(); },
         {1, 8 + 12 + 6, 24}},
        {"divide the grid", "grid", all, [] { selected_subdivide_surfaces(); },
         {1, 16 + 24 + 9, 36}},
        {"divide the two triangles", "two_triangles", all, [] { selected_subdivide_surfaces(); },
         {1, 4 + 5 + 2, 6}},
        {"divide the L shape", "l_shape", all, [] { selected_subdivide_surfaces(); },
         {1, 6 + 6 + 1, 6}},
        {"divide the open box", "open_box", all, [] { selected_subdivide_surfaces(); },
         {1, 8 + 12 + 5, 20}},
        {"divide the textured quad", "textured_quad", all, [] { selected_subdivide_surfaces(); },
         {1, 4 + 4 + 1, 4}},
        {"divide the shared edge", "two_triangles", select_shared_edge,
         [] { selected_divide_edges(); }, {1, 5, 4}},
    };
    for (const Case &c : cases)
        edit_case::check_round_trip(c);
    fixture::reset_scene();
}

// The selection's extra object, added to the world from a case's select.
VorlObject *add_object(VorlObject *object)
{
    // Returns the object it adds, so a select lambda can go on to select it.
    return fixture::add_to_world(object);
}

// A polygon of kMaxSurfaceCorners corners added to the object.
Surface *huge_polygon(VorlObject *object)
{
    // The corners lie on a unit circle centred at x = 5, away from the scene's other shapes. They
    // are added from the last to the first at the head, so the finished list runs from corner 0 to
    // the last corner.
    Surface *huge = new_surface();
    listitem *corners = nullptr; // built from the last, so each add is at the head
    for (int i = kMaxSurfaceCorners - 1; i >= 0; i--) {
        const double angle = 2 * M_PI * i / kMaxSurfaceCorners;
        Vertex *vertex = new_vertex_set(float(5 + std::cos(angle)), float(std::sin(angle)), 0);
        object_add_vertex_head(object, vertex);
        list_add_item_head(&corners, new_svertex(vertex, 0, 0));
    }
    // The ring is built first and then installed on the surface in one call.
    vorl_surface_replace_svlist(huge, corners);
    // The surface goes at the head of the object's surfaces, so it comes first in surfaces_of.
    object_add_surface_head(object, huge);
    return huge;
}

TEST(SurfaceDivision, RefusalsChangeNothingAndPushNothing)
{
    // Makes no selection, for the "nothing" rows.
    auto none = [](VorlObject *) {};
    auto first_two = [](VorlObject *object) {
        std::vector<Surface *> s = edit_case::surfaces_of(object);
        edit_case::select_surfaces({s[0], s[1]});
    };
    auto one_triangle = [](VorlObject *object) {
        edit_case::select_surfaces({edit_case::surfaces_of(object)[0]});
    };
    auto with_huge = [](VorlObject *object) {
        Surface *triangle = edit_case::surfaces_of(object)[0];
        edit_case::select_surfaces({triangle, huge_polygon(object)});
    };
    auto huge_only = [](VorlObject *object) {
        edit_case::select_surfaces({huge_polygon(object)});
    };
    // All three points lie on the x axis, so the triangle has zero area.
    auto flat_triangle = [](VorlObject *) {
        VorlObject *flat =
            add_object(fixture::mesh("flat", {{0, 0, 3}, {1, 0, 3}, {2, 0, 3}}, {{0, 1, 2}}));
        edit_case::select_all_surfaces(flat);
    };
    auto vertices = edit_case::select_vertex_numbers;
    auto vertices_of_two_objects = [](VorlObject *object) {
        VorlObject *other = add_object(fixture::triangle("other", {0, 0, 5}));
        edit_case::select_vertices(
            {edit_case::vertices_of(object)[0], edit_case::vertices_of(other)[0]});
    };
    auto flip = [] { selected_flip_edge(); };
    // These helpers come from edit_case and are used here as the select step of a case.
    auto triangles_of_two_objects = edit_case::select_triangles_of_two_objects;
    auto triangles_sharing_a_vertex = edit_case::select_triangles_sharing_one_vertex;
    auto divide = [] { selected_subdivide_surfaces(); };
    auto divide_edge = [] { selected_divide_edges(); };
    const struct {
        Case c;
        const char *message;
    } cases[] = {
        {{"flip nothing", "two_triangles", none, flip, {}},
         "Flip edge - select two triangles that share a single edge (two vertices)."},
        {{"flip one triangle", "two_triangles", one_triangle, flip, {}},
         "Flip edge - select two triangles that share a single edge (two vertices)."},
        {{"flip across objects", "two_triangles", triangles_of_two_objects, flip, {}},
         "Flip edge - both triangles must be in the same object.\n"},
        {{"flip two quads", "cube", first_two, flip, {}},
         "Flip edge - both surfaces must be triangles"},
        {{"flip a huge surface", "two_triangles", with_huge, flip, {}},
         "Flip edge - both surfaces must be triangles"},
        {{"flip one shared vertex", "two_triangles", triangles_sharing_a_vertex, flip, {}},
         "Flip edge - two of the vertices must be shared by both surfaces.\n"
         "Number of vertices shared: 1"},
        {{"divide nothing", "cube", none, divide, {}}, "divide surfaces: no surfaces found"},
        {{"divide a flat triangle", "cube", flat_triangle, divide, {}},
         "divide surfaces: a selected surface has no area or an edge of no length"},
        {{"divide a huge surface", "cube", huge_only, divide, {}},
         "divide surfaces: a surface would have more than 65535 corners"},
        {{"divide edge of nothing", "two_triangles", none, divide_edge, {}},
         "Divide edge - select exactly two vertices that share a single edge (in the same "
         "object).\n 0 vertices selected."},
        {{"divide edge of one vertex", "two_triangles", vertices({1}), divide_edge, {}},
         " 1 vertices selected."},
        {{"divide edge of three vertices", "two_triangles", vertices({0, 1, 2}), divide_edge, {}},
         " 3 vertices selected."},
        {{"divide edge across objects", "two_triangles", vertices_of_two_objects, divide_edge,
          {}},
         "Divide edge - the two vertices must be in the same object."},
    };
    for (const auto &refusal : cases)
        edit_case::check_refused(refusal.c, refusal.message);
    fixture::reset_scene();
}

// Where divide edge finds no triangle to divide, the record is dropped and
// nothing changes: the geometry and the selection stay.
TEST(SurfaceDivision, DivideEdgeWithoutATriangleDropsTheRecord)
{
    const struct {
        const char *scene;
        std::vector<point3_t> extra; // a triangle added to the scene's object
        const char *printed;
    } cases[] = {
        {"cube", {}, ""},                                    // quads: silently left
        {"l_shape", {}, "can't divide surfaces with 6 vertices"},
        {"two_triangles", {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}, "can't divide an edge of zero length"},
    };
    // An empty extra keeps the scene's first two vertices. Any other value takes the branch that
    // adds a triangle with two corners at one place.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scene);
        VorlObject *object = edit_case::build(c.scene);
        std::vector<Vertex *> pair;
        if (c.extra.empty()) {
            std::vector<Vertex *> v = edit_case::vertices_of(object);
            pair = {v[0], v[1]};
        } else {
            // Two vertices at one place, joined by an edge of a triangle.
            Vertex *a = new_vertex_set(0, 0, 0);
            Vertex *b = new_vertex_set(0, 0, 0);
            Vertex *c3 = new_vertex_set(0, 0, 2);
            for (Vertex *v : {a, b, c3})
                object_add_vertex_head(object, v);
            // The two coincident vertices are joined by an edge of this triangle, giving divide
            // edge an edge of zero length.
            vorl_object_add_triangle(object, a, b, c3);
            pair = {a, b};
        }
        edit_case::select_vertices(pair);
        const edit_case::Counts before = edit_case::scene_counts();
        UiSink ui;
        testing::internal::CaptureStdout();
        EXPECT_EQ(selected_divide_edges(), 0);
        const std::string printed = testing::internal::GetCapturedStdout();
        // An empty expected text is found in any output, so the cube row only requires that divide
        // edge refuse; that row prints nothing specific.
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        EXPECT_EQ(edit_case::scene_counts(), before);
        // undo_count stays 0, so the record the command started is not left on the stack.
        EXPECT_EQ(undo_count, 0);
        EXPECT_EQ(selection_get_num_vertices(), 2) << "nothing changed: the pair stays selected";
        // The last status line counts zero divided edges.
        EXPECT_EQ(ui.messages().back(), "divided 0 edges");
    }
    fixture::reset_scene();
}

TEST(SurfaceDivision, FlipJoinsTheVerticesThatWereNotShared)
{
    VorlObject *object = edit_case::build("two_triangles");
    std::vector<Vertex *> v = edit_case::vertices_of(object);
    edit_case::select_all_surfaces(object);
    UiSink ui;
    ASSERT_EQ(selected_flip_edge(), 1);
    EXPECT_EQ(ui.messages().back(), "edge flipped");
    std::vector<Surface *> flipped = edit_case::surfaces_of(object);
    ASSERT_EQ(flipped.size(), 2u);
    for (Surface *triangle : flipped) {
        std::vector<Vertex *> c = corner_vertices(triangle);
        ASSERT_EQ(c.size(), 3u);
        // Both hold the new diagonal (0,0,0)-(1,1,0), neither the old one,
        // and each still faces +z.
        EXPECT_EQ(std::count(c.begin(), c.end(), v[0]), 1);
        EXPECT_EQ(std::count(c.begin(), c.end(), v[3]), 1);
        EXPECT_EQ(std::count(c.begin(), c.end(), v[1]) + std::count(c.begin(), c.end(), v[2]), 1);
        EXPECT_GT(newell(triangle).z, 0);
        EXPECT_TRUE(triangle->selected);
    }
    EXPECT_EQ(selection_get_num_surfaces(), 2);
    // The two triangles cover the unit square before and after the flip, so their areas still add
    // up to 1.
    EXPECT_DOUBLE_EQ(area(flipped[0]) + area(flipped[1]), 1.0);
    fixture::reset_scene();
}

// An n-gon becomes n quads around its centre whose areas add up to its own.
TEST(SurfaceDivision, QuadDivisionOfAnNGonKeepsItsArea)
{
    for (int n = 3; n <= 9; n++) {
        SCOPED_TRACE(n);
        // Each n starts from an empty world, so surfaces_of sees only the new polygon.
        fixture::reset_scene();
        VorlObject *polygon = fixture::add_to_world(regular_polygon(n));
        const double before = area(edit_case::surfaces_of(polygon)[0]);
        edit_case::select_all_surfaces(polygon);
        UiSink ui;
        ASSERT_EQ(selected_subdivide_surfaces(), 1);
        EXPECT_EQ(ui.messages().back(), "surfaces divided: 1");
        std::vector<Surface *> quads = edit_case::surfaces_of(polygon);
        ASSERT_EQ(quads.size(), size_t(n));
        double sum = 0;
        for (Surface *quad : quads) {
            EXPECT_EQ(quad->corner_count, 4);
            EXPECT_GT(newell(quad).z, 0) << "turned over";
            sum += area(quad);
        }
        // The tolerance allows for float positions. For example, the square's four quads must add
        // up to 2.
        EXPECT_NEAR(sum, before, 1e-5);
        EXPECT_EQ(selection_get_num_surfaces(), n);
    }
    fixture::reset_scene();
}

// Closed meshes stay closed: the replaced surfaces' neighbours take the
// midpoints into their own rings.
TEST(SurfaceDivision, ClosedMeshesStayClosed)
{
    // A cube whose top and front share a fifth vertex (0.5, 0, 1): two
    // pentagons, odd corner counts.
    auto pentagon_cube = [] {
        // Vertex 8 sits on the edge from 4 to 5, so the top {4,8,5,6,7} and the front {0,1,5,8,4}
        // are pentagons sharing two edges through it.
        return fixture::mesh("cube5",
                             {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0.5f, 0, 1}},
                             {{0, 3, 2, 1}, {4, 8, 5, 6, 7}, {0, 1, 5, 8, 4}, {2, 3, 7, 6},
                              {0, 4, 7, 3}, {1, 2, 6, 5}});
    };
    auto tetrahedron = [] {
        return fixture::mesh("tetra", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                             {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    };
    auto every = [](VorlObject *object) { return edit_case::surfaces_of(object); };
    auto top = [](VorlObject *object) {
        return std::vector<Surface *>{surface_with_centre_z(object, 1.0f)};
    };
    auto first = [](VorlObject *object) {
        return std::vector<Surface *>{edit_case::surfaces_of(object)[0]};
    };
    // The surface counts work out as follows. All faces of the pentagon cube give 4 quads × 4 + 2
    // pentagons × 5 = 26. Its top alone gives 6-1+5 = 10. One cube face gives 6-1+4 = 9, and one
    // tetrahedron face gives 4-1+3 = 6.
    const struct {
        const char *name;
        std::function<VorlObject *()> make;
        std::function<std::vector<Surface *>(VorlObject *)> pick;
        int surfaces_after;
    } cases[] = {
        {"pentagon cube, all", pentagon_cube, every, 4 * 4 + 2 * 5},
        {"pentagon cube, top", pentagon_cube, top, 6 - 1 + 5},
        {"cube, one face", [] { return fixture::cube("cube"); }, first, 6 - 1 + 4},
        {"tetrahedron, one face", tetrahedron, first, 4 - 1 + 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        VorlObject *object = fixture::add_to_world(c.make());
        // This asserts that the input is closed, so a failure after the division can only come
        // from the division.
        ASSERT_TRUE(every_edge_used_twice(object));
        const std::vector<Surface *> picked = c.pick(object);
        edit_case::select_surfaces(picked);
        UiSink ui;
        ASSERT_EQ(selected_subdivide_surfaces(), 1);
        EXPECT_EQ(ui.messages().back(), "surfaces divided: " + std::to_string(picked.size()));
        EXPECT_EQ(object->numsurface, c.surfaces_after);
        EXPECT_TRUE(every_edge_used_twice(object));
    }
    fixture::reset_scene();
}

// Lines and closed lines are not divided, nor do they get midpoints: they
// stay as they are and nothing is pushed.
TEST(SurfaceDivision, LinesAndClosedLinesStayAsTheyAre)
{
    // regular_polygon(2) gives the two points (1,0) and (-1,0). Both line types with 2 and 4
    // corners must return 0, add no vertices or surfaces and keep their corner counts.
    for (int type : {SURFACE_LINE, SURFACE_CLOSEDLINE}) {
        for (int corners : {2, 4}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << corners << " corners");
            fixture::reset_scene();
            VorlObject *line = fixture::add_to_world(regular_polygon(corners, type));
            edit_case::select_all_surfaces(line);
            // Compares against the count before the command, because the reset is not shown to
            // clear the undo stack.
            const int undos = undo_count;
            EXPECT_EQ(selected_subdivide_surfaces(), 0);
            EXPECT_EQ(undo_count, undos);
            EXPECT_EQ(line->numvert, corners);
            EXPECT_EQ(line->numsurface, 1);
            EXPECT_EQ(static_cast<Surface *>(line->surfacelist->data)->corner_count, corners);
        }
    }
    fixture::reset_scene();
}

TEST(SurfaceDivision, DivideEdgeSplitsBothTrianglesAtOneNewVertex)
{
    VorlObject *object = edit_case::build("two_triangles");
    select_shared_edge(object);
    UiSink ui;
    // Both triangles hold the shared edge, so the status line counts two divided edges.
    ASSERT_EQ(selected_divide_edges(), 1);
    EXPECT_EQ(ui.messages().back(), "divided 2 edges");
    ASSERT_EQ(object->numvert, 5);
    // The new vertex comes first in vertices_of. It lies at (0.5, 0.5), the midpoint of (1,0,0)
    // and (0,1,0).
    Vertex *middle = edit_case::vertices_of(object)[0];
    EXPECT_EQ(middle->position.x, 0.5f);
    EXPECT_EQ(middle->position.y, 0.5f);
    EXPECT_TRUE(middle->selected);
    // After the division, only the new vertex is selected.
    EXPECT_EQ(selection_get_num_vertices(), 1);
    double sum = 0;
    for (Surface *triangle : edit_case::surfaces_of(object)) {
        EXPECT_EQ(triangle->corner_count, 3);
        EXPECT_TRUE(surface_contains_vertex(triangle, middle));
        EXPECT_GT(newell(triangle).z, 0);
        sum += area(triangle);
    }
    // The four triangles still cover the unit square, so their areas still add up to 1.
    EXPECT_DOUBLE_EQ(sum, 1.0);
    fixture::reset_scene();
}

TEST(SurfaceDivision, CornerNeighbours)
{
    VorlObject *quad = edit_case::build("textured_quad");
    Surface *s = edit_case::surfaces_of(quad)[0];
    std::vector<svertex_t *> c = list_items<svertex_t>(s->corners);
    std::vector<Vertex *> v = corner_vertices(s);
    // stranger is a vertex outside the quad, and loose is a corner record in no list. empty is a
    // value-initialised surface with no corners. Each of these must give nullptr.
    Vertex stranger{};
    svertex_t loose{};
    Surface empty{};
    // The next and previous queries take a vertex, and svertex_after takes a corner record. Both
    // wrap around the ring: the corner after the last is c[0], and the one before the first is
    // c[3].
    EXPECT_EQ(surface_get_next_svertex(s, v[0]), c[1]);
    EXPECT_EQ(surface_get_next_svertex(s, v[3]), c[0]);
    EXPECT_EQ(surface_get_next_svertex(s, &stranger), nullptr);
    EXPECT_EQ(surface_get_previous_svertex(s, v[2]), c[1]);
    EXPECT_EQ(surface_get_previous_svertex(s, v[0]), c[3]);
    EXPECT_EQ(surface_get_previous_svertex(s, &stranger), nullptr);
    EXPECT_EQ(surface_get_svertex_after(s, c[2]), c[3]);
    EXPECT_EQ(surface_get_svertex_after(s, c[3]), c[0]);
    EXPECT_EQ(surface_get_svertex_after(s, &loose), nullptr);
    EXPECT_EQ(surface_get_next_svertex(&empty, v[0]), nullptr);
    EXPECT_EQ(surface_get_previous_svertex(&empty, v[0]), nullptr);
    EXPECT_EQ(surface_get_svertex_after(&empty, c[0]), nullptr);
    fixture::reset_scene();
}

} // namespace
