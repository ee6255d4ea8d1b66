// Tests of the mesh edits on a few selected items: triangle pair to quad,
// slicing, border quads, edge extrusion, welding and the area dialog, their
// round trips through undo and redo and their refusals.
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/mesh_edits.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "modelling/surface_edit_cases.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using edit_case::Case;
using edit_case::newell;

std::vector<point3_t> corner_points(Surface *surface)
{
    std::vector<point3_t> points;
    for (Vertex *v : corner_vertices(surface))
        points.push_back(v->position);
    return points;
}

bool same_point(const point3_t &a, const point3_t &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Whether the surface's corners lie at the points in this cyclic order,
// starting anywhere.
bool corners_run(Surface *surface, const std::vector<point3_t> &points)
{
    const std::vector<point3_t> got = corner_points(surface);
    if (got.size() != points.size())
        return false;
    for (size_t start = 0; start < got.size(); start++) {
        size_t i = 0;
        while (i < got.size() && same_point(got[(start + i) % got.size()], points[i]))
            i++;
        if (i == got.size())
            return true;
    }
    return false;
}

// How often each directed edge of the object's polygons is used: in a
// consistently wound mesh no directed edge is used twice.
bool consistently_wound(VorlObject *object)
{
    std::set<std::pair<Vertex *, Vertex *>> seen;
    for (Surface *surface : edit_case::surfaces_of(object)) {
        std::vector<Vertex *> v = corner_vertices(surface);
        for (size_t i = 0; i < v.size(); i++)
            if (!seen.insert({v[i], v[(i + 1) % v.size()]}).second)
                return false;
    }
    return true;
}

const auto vertices = edit_case::select_vertex_numbers;

void all_surfaces(VorlObject *object)
{
    edit_case::select_all_surfaces(object);
}

void all_vertices(VorlObject *object)
{
    edit_case::select_vertices(edit_case::vertices_of(object));
}

// The second triangle of "two_triangles" turned the other way round
// before both are selected.
void opposite_triangles(VorlObject *object)
{
    surface_reverse_normal(edit_case::surfaces_of(object)[0]);
    edit_case::select_all_surfaces(object);
}

// A vertex of no surface added to the object, selected with the others.
void all_vertices_and_a_loose_one(VorlObject *object)
{
    point3_t far = {5, 5, 5};
    object_add_new_vertex(object, &far);
    all_vertices(object);
}

// A triangle whose first two corners lie 4e-7 apart, added as a second
// object, all its vertices selected.
VorlObject *thin_triangle()
{
    return fixture::add_to_world(
        fixture::mesh("thin", {{0, 0, 3}, {4e-7f, 0, 3}, {0, 1, 3}}, {{0, 1, 2}}));
}

// A second object holding a pentagon, its corners 0 and 2 selected.
void pentagon_first_and_third(VorlObject *)
{
    VorlObject *pentagon = fixture::add_to_world(fixture::mesh(
        "pentagon", {{0, 0, 5}, {2, 0, 5}, {3, 1, 5}, {1, 2, 5}, {-1, 1, 5}}, {{0, 1, 2, 3, 4}}));
    vertices({0, 2})(pentagon);
}

auto quadrangulate = [] { selected_quad_from_triangle_pair(); };
auto slice = [] { selected_slice_surface_across_vertices(); };
auto create_quad = [] { selected_create_quad_from_three_vertices(); };
auto extrude_edges = [] { selected_extrude_edges(); };
auto weld = [] { command_weld_selected_vertices(); };

TEST(MeshEdits, RoundTripOfEveryCommand)
{
    UiSink ui;
    const Case cases[] = {
        // Both triangles leave and the quad comes: no cornerless surface.
        {"quad from two triangles", "two_triangles", all_surfaces, quadrangulate, {1, 4, 1}},
        {"quad from opposite triangles", "two_triangles", opposite_triangles, quadrangulate,
         {1, 4, 1}},
        {"slice a quad across", "textured_quad", vertices({0, 2}), slice, {1, 4, 2}},
        // The quads around the selected diagonal hold one selected vertex.
        {"slice a grid quad", "grid", vertices({0, 5}), slice, {1, 16, 9 - 1 + 2}},
        {"slice the L shape", "l_shape", vertices({0, 3}), slice, {1, 6, 2}},
        {"slice a pentagon", "cube", pentagon_first_and_third, slice, {2, 8 + 5, 6 + 2}},
        {"create a quad in the L", "l_quads", vertices({5, 4, 7}), create_quad, {1, 9, 4}},
        // The four border edges of the open box: a wall each over four new
        // vertices shared at the corners.
        {"extrude the open box's rim", "open_box", vertices({4, 5, 6, 7}), extrude_edges,
         {1, 12, 9}},
        {"extrude one edge", "grid", vertices({0, 1}), extrude_edges, {1, 18, 10}},
        {"weld the seam", "seam", all_vertices, weld, {1, 6, 2}},
        {"weld the seam in object mode", "seam", edit_case::select_object, weld, {1, 6, 2}},
        {"weld the seam in surface mode", "seam", all_surfaces, weld, {1, 6, 2}},
        {"weld the seam and a loose vertex", "seam", all_vertices_and_a_loose_one, weld,
         {1, 6, 2}},
        {"weld a thin triangle", "cube",
         [](VorlObject *) { all_vertices(thin_triangle()); }, weld, {2, 8 + 2, 6 + 1}},
    };
    for (const Case &c : cases)
        edit_case::check_round_trip(c);
    fixture::reset_scene();
}

TEST(MeshEdits, RefusalsChangeNothingAndPushNothing)
{
    auto none = [](VorlObject *) {};
    auto first_two = [](VorlObject *object) {
        std::vector<Surface *> s = edit_case::surfaces_of(object);
        edit_case::select_surfaces({s[0], s[1]});
    };
    auto triangles_of_two_objects = edit_case::select_triangles_of_two_objects;
    auto triangles_sharing_a_vertex = edit_case::select_triangles_sharing_one_vertex;
    auto empty_object = [](VorlObject *) {
        edit_case::select_object(fixture::add_to_world(new_object(0)));
    };
    const char *const needs_two =
        "Quadrangulate - select two triangles that share a single edge (two vertices).";
    const char *const bad_pairs = "slice-surface: ensure that two vertices are selected in each "
                                  "surface.  Each pair of vertices must not be adjacent in each "
                                  "surface.";
    const char *const three_vertices = "Create Quad: select three vertices, one of the vertices "
                                       "must be shared between two surfaces";
    const struct {
        Case c;
        const char *message;
    } cases[] = {
        {{"quad from nothing", "two_triangles", none, quadrangulate, {}}, needs_two},
        {{"quad from one triangle", "two_triangles",
          [](VorlObject *o) { edit_case::select_surfaces({edit_case::surfaces_of(o)[0]}); },
          quadrangulate, {}},
         needs_two},
        {{"quad across objects", "two_triangles", triangles_of_two_objects, quadrangulate, {}},
         "Quadrangulate - both triangles must be in the same object.\n"},
        {{"quad from two quads", "cube", first_two, quadrangulate, {}},
         "Quadrangulate - both surfaces must be triangles"},
        {{"quad from one shared vertex", "two_triangles", triangles_sharing_a_vertex,
          quadrangulate, {}},
         "Quadrangulate - two of the vertices must be shared by both surfaces.\n"
         "Number of vertices shared: 1"},
        {{"slice nothing", "textured_quad", none, slice, {}},
         "slice-surface: select two vertices in each surface to define where the surface will "
         "be split"},
        {{"slice neighbours", "textured_quad", vertices({0, 1}), slice, {}}, bad_pairs},
        {{"slice three corners", "textured_quad", vertices({0, 1, 2}), slice, {}}, bad_pairs},
        {{"slice vertices of different surfaces", "two_triangles", vertices({0, 3}), slice, {}},
         bad_pairs},
        {{"slice a triangle's corners", "two_triangles", vertices({0, 1}), slice, {}},
         bad_pairs},
        {{"create quad in surface mode", "l_quads", all_surfaces, create_quad, {}},
         "Create Quad: switch to Vertex select-mode first, then select three edge vertices"},
        {{"create quad from two vertices", "l_quads", vertices({5, 4}), create_quad, {}},
         three_vertices},
        {{"create quad from a triangle's corners", "two_triangles", vertices({0, 1, 2}),
          create_quad, {}},
         three_vertices},
        {{"create quad on an inner edge", "l_quads", vertices({1, 4, 5}), create_quad, {}},
         "Create Quad: each edge may only have one connected surface"},
        {{"extrude edges in surface mode", "open_box", all_surfaces, extrude_edges, {}},
         "extrude edges: switch to Vertex select-mode first"},
        {{"extrude edges of one vertex", "open_box", vertices({4}), extrude_edges, {}},
         "extrude edges: no edges found"},
        {{"weld nothing", "seam", none, weld, {}}, "weld : nothing selected"},
        {{"weld an object without vertices", "seam", empty_object, weld, {}},
         "weld : no vertices found"},
        {{"area of nothing", "cube", none, [] { selected_calc_area(); }, {}},
         "calculate area: no whole surfaces selected"},
    };
    for (const auto &refusal : cases)
        edit_case::check_refused(refusal.c, refusal.message);
    fixture::reset_scene();
}

// The quad runs round the outline of both triangles, facing their way,
// whichever way the second one was wound.
TEST(MeshEdits, QuadTracesTheOutlineOfBothTriangles)
{
    UiSink ui;
    for (bool opposite : {false, true}) {
        SCOPED_TRACE(opposite ? "opposite winding" : "same winding");
        VorlObject *object = edit_case::build("two_triangles");
        if (opposite)
            opposite_triangles(object);
        else
            all_surfaces(object);
        ASSERT_EQ(selected_quad_from_triangle_pair(), 1);
        std::vector<Surface *> surfaces = edit_case::surfaces_of(object);
        ASSERT_EQ(surfaces.size(), 1u);
        EXPECT_TRUE(corners_run(surfaces[0], {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
        EXPECT_EQ(newell(surfaces[0]).z, 2.0f);
        EXPECT_EQ(ui.messages().back(), "Quad created");
        clear_all_undos();
    }
    fixture::reset_scene();
}

TEST(MeshEdits, SliceCutsAlongTheSelectedPair)
{
    UiSink ui;
    // The pentagon's first and third corners: a triangle and a quad that
    // share the cut and keep the pentagon's turn.
    VorlObject *object = edit_case::build("cube");
    pentagon_first_and_third(object);
    VorlObject *pentagon = fixture::find("pentagon");
    ASSERT_EQ(selected_slice_surface_across_vertices(), 1);
    std::vector<Surface *> parts = edit_case::surfaces_of(pentagon);
    ASSERT_EQ(parts.size(), 2u);
    std::vector<Vertex *> v = edit_case::vertices_of(pentagon);
    std::vector<std::vector<Vertex *>> corners = {corner_vertices(parts[0]),
                                                  corner_vertices(parts[1])};
    std::sort(corners.begin(), corners.end(),
              [](const auto &a, const auto &b) { return a.size() < b.size(); });
    EXPECT_EQ(corners[0], (std::vector<Vertex *>{v[0], v[1], v[2]}));
    EXPECT_EQ(corners[1], (std::vector<Vertex *>{v[2], v[3], v[4], v[0]}));
    EXPECT_TRUE(consistently_wound(pentagon));
    // The cut vertices stay selected.
    EXPECT_TRUE(v[0]->selected && v[2]->selected);
    EXPECT_EQ(selection_get_num_vertices(), 2);
    clear_all_undos();
    fixture::reset_scene();
}

TEST(MeshEdits, CreateQuadFillsTheBorderCorner)
{
    UiSink ui;
    VorlObject *object = edit_case::build("l_quads");
    vertices({5, 4, 7})(object);
    ASSERT_EQ(selected_create_quad_from_three_vertices(), 1);
    Vertex *fourth = edit_case::vertices_of(object)[0];
    EXPECT_TRUE(same_point(fourth->position, {1.5f, 1.5f, 0}));
    EXPECT_TRUE(fourth->selected);
    EXPECT_EQ(selection_get_num_vertices(), 1);
    // Q (1,2), S (1,1), P (2,1), N: against the quads of both edges.
    Surface *quad = edit_case::surfaces_of(object).back();
    EXPECT_TRUE(corners_run(quad, {{1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {1.5f, 1.5f, 0}}));
    EXPECT_TRUE(consistently_wound(object));
    EXPECT_EQ(ui.messages().back(), "Quad created");
    clear_all_undos();
    fixture::reset_scene();
}

// The far edge is moved back onto the edge: (p + o) - o is p to within a
// rounding of p + o, not always p itself.
TEST(MeshEdits, ExtrudedEdgesLieOnTheirEdges)
{
    UiSink ui;
    VorlObject *object = edit_case::build("open_box");
    std::vector<Vertex *> rim = edit_case::vertices_of(object);
    rim.erase(rim.begin(), rim.begin() + 4);
    edit_case::select_vertices(rim);
    ASSERT_EQ(selected_extrude_edges(), 1);
    std::vector<Vertex *> all = edit_case::vertices_of(object);
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(selection_get_num_vertices(), 4);
    int new_ones = 0;
    for (Vertex *vertex : all) {
        if (!vertex->selected)
            continue;
        new_ones++;
        // Each new vertex sits on the rim vertex it was made from.
        const Vertex *nearest = *std::min_element(rim.begin(), rim.end(), [&](auto *a, auto *b) {
            auto d = [&](const Vertex *r) {
                return std::fabs(r->position.x - vertex->position.x) +
                       std::fabs(r->position.y - vertex->position.y) +
                       std::fabs(r->position.z - vertex->position.z);
            };
            return d(a) < d(b);
        });
        const float offset[3] = {1.12354f, 2.23432f, 3.3453f};
        for (int axis = 0; axis < 3; axis++) {
            const float was = (&nearest->position.x)[axis];
            const float now = (&vertex->position.x)[axis];
            EXPECT_LE(std::fabs(now - was), std::fabs(was + offset[axis]) * FLT_EPSILON)
                << "axis " << axis;
        }
    }
    EXPECT_EQ(new_ones, 4);
    // Four walls, each a quad joined to the open box the box's way round.
    for (Surface *surface : edit_case::surfaces_of(object))
        EXPECT_EQ(surface->corner_count, 4);
    EXPECT_TRUE(consistently_wound(object));
    EXPECT_EQ(ui.messages().back(), "Edges extruded 4, 4 new surfaces created");
    clear_all_undos();
    fixture::reset_scene();
}

// No surface is left using a vertex twice or two corners within the
// tolerance: only the triangle of the thin case keeps two corners (the
// corner at the joining vertex goes, the triangle stays).
TEST(MeshEdits, WeldLeavesNoDegenerateSurface)
{
    UiSink ui;
    const struct {
        float gap;
        int vertices_after;
        int pushed; // nothing welded is no step
    } rows[] = {{4e-7f, 6, 1}, {6e-7f, 8, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.gap);
        fixture::reset_scene();
        VorlObject *seam = fixture::add_to_world(fixture::mesh(
            "seam",
            {{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {row.gap, 0, 0}, {1, 0, 0},
             {1, 1, 0}, {row.gap, 1, 0}},
            {{0, 1, 2, 3}, {4, 5, 6, 7}}));
        all_vertices(seam);
        ASSERT_EQ(command_weld_selected_vertices(), row.pushed);
        EXPECT_EQ(int(list_count(seam->vertexlist)), row.vertices_after);
        for (Surface *surface : edit_case::surfaces_of(seam)) {
            std::vector<Vertex *> v = corner_vertices(surface);
            EXPECT_EQ(v.size(), 4u);
            for (size_t i = 0; i < v.size(); i++)
                for (size_t j = i + 1; j < v.size(); j++) {
                    EXPECT_NE(v[i], v[j]);
                    EXPECT_FALSE(std::fabs(v[i]->position.x - v[j]->position.x) < 5e-7f &&
                                 std::fabs(v[i]->position.y - v[j]->position.y) < 5e-7f &&
                                 std::fabs(v[i]->position.z - v[j]->position.z) < 5e-7f);
                }
        }
        EXPECT_TRUE(consistently_wound(seam));
        EXPECT_EQ(validation_problems(world), 0);
        clear_all_undos();
    }

    fixture::reset_scene();
    VorlObject *thin = thin_triangle();
    std::vector<Vertex *> v = edit_case::vertices_of(thin);
    all_vertices(thin);
    ui.clear();
    ASSERT_EQ(command_weld_selected_vertices(), 1);
    Surface *triangle = edit_case::surfaces_of(thin)[0];
    EXPECT_EQ(corner_vertices(triangle), (std::vector<Vertex *>{v[0], v[2]}));
    EXPECT_EQ(edit_case::vertices_of(thin), (std::vector<Vertex *>{v[0], v[2]}));
    EXPECT_EQ(ui.calls("tk_messageBox"), (std::vector<std::string>{"Removed 1 vertices"}));
    EXPECT_EQ(ui.messages().back(), "welded 1 verts in 1 objects");
    clear_all_undos();
    fixture::reset_scene();
}

TEST(MeshEdits, AreaDialogSumsTheWholeSurfaces)
{
    UiSink ui;
    const struct {
        const char *scene;
        const char *text;
    } rows[] = {
        {"textured_quad", "Surfaces: 1\n\nTotal polygon area = 1.000000"},
        {"cube", "Surfaces: 6\n\nTotal polygon area = 6.000000"},
        // Its corners (0, 2), (1, 1) and (2, 0) lie in line: the triangles
        // meet at (1, 1), and their sides along the diagonal round in
        // Heron's formula.
        {"l_shape", "Surfaces: 1\n\nTotal polygon area = 3.000000"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.scene);
        all_surfaces(edit_case::build(row.scene));
        ui.clear();
        EXPECT_EQ(selected_calc_area(), 1);
        EXPECT_EQ(ui.calls("tk_messageBox"), (std::vector<std::string>{row.text}));
        EXPECT_EQ(undo_count, 0);
    }
    fixture::reset_scene();
}

} // namespace
