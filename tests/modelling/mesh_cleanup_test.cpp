// mesh_cleanup_test.cpp: combine, flatten, insert vertex and the two
// optimisations, through undo and redo, their refusals, and their geometry.
#include "modelling/surface_edit_cases.h"

#include "model/bounds.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/mesh_cleanup.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using edit_case::Case;
using edit_case::corner_points;
using edit_case::select_object;
using edit_case::select_surfaces;
using edit_case::surfaces_of;
using edit_case::traces;
using edit_case::vertices_of;

// The grid's quad whose first corner lies at (c, r, 0).
Surface *quad_at(VorlObject *grid, int c, int r)
{
    // Each grid quad is found by the position of its first corner. The match is exact float
    // equality against whole numbers, which holds because the grid's vertices sit on integer
    // coordinates. Surfaces are scanned in list order, so the first match wins.
    for (Surface *s : surfaces_of(grid)) {
        // The corner list's data is an svertex_t, and its vertex carries the position. This
        // assumes every surface of the grid has at least one corner.
        const point3_t &p = static_cast<svertex_t *>(s->corners->data)->vertex->position;
        if (p.x == c && p.y == r)
            return s;
    }
    // There is no quad whose first corner lies at (c, r), for example a coordinate outside the
    // grid. The nullptr is then passed on to select_surfaces.
    return nullptr;
}

// Every quad of the grid but the ones listed.
std::vector<Surface *> grid_without(VorlObject *grid, std::vector<Surface *> left_out)
{
    // Every surface is checked against left_out with a linear search, and the kept quads stay in
    // surfaces_of order. An empty left_out keeps the whole grid.
    std::vector<Surface *> kept;
    for (Surface *s : surfaces_of(grid))
        if (std::find(left_out.begin(), left_out.end(), s) == left_out.end())
            kept.push_back(s);
    return kept;
}

// SetUp runs once per TEST_F, so every entry of a case table shares one SetUp and one TearDown.
// TearDown checks that the world still validates. It empties both undo stacks before resetting the
// scene, so no record outlives the items it names.
class MeshCleanup : public testing::Test {
public:
    void SetUp() override
    {
        fixture::reset_scene();
        // Fifty undo levels leave room for each command and its round trip without the limit
        // dropping a record.
        prefs.undo_levels2 = 50;
    }
    void TearDown() override
    {
        // The world can be null after a reset, so validation is skipped then.
        if (world) {
            EXPECT_EQ(validation_problems(world), 0);
        }
        clear_all_undos();
        clear_all_redos();
        fixture::reset_scene();
    }
};

// These wrappers drop the int each command returns, so the case tables can store plain void()
// steps. The tests that check the returned status call the commands directly.
void combine() { selected_combine_surfaces(); }
void flatten() { selected_flatten_surfaces(); }
void insert() { selected_insert_vertex(); }
void optimize() { optimize_selected(); }
void optimize_surfaces() { selected_optimize_surfaces(); }

// Group mode: the object's whole tree stands selected.
void select_tree(VorlObject *object)
{
    // The mode is set before clearing and selecting, so vorl_select_object takes the object's
    // whole tree rather than the object alone.
    selectmode = kSelectGroup;
    clear_selection();
    vorl_select_object(object);
}

void two_quads(VorlObject *grid)
{
    // The quads at (0,0) and (1,0) share the edge at x = 1. Combined, they give the six-corner
    // outline checked in CombinedQuadsTraceTheirOutline.
    select_surfaces({quad_at(grid, 0, 0), quad_at(grid, 1, 0)});
}

// Counts by hand: combining k surfaces leaves one in their place and drops
// the vertices inside the outline; flattening moves vertices only; each
// selected edge gets one new vertex; the duplicates scene is worked out in
// its description (4 and 5 merge; the reversed copy, the 2-corner polygon
// with its own vertex 8 and the empty object go; the light, its group and
// the joint stay).
TEST_F(MeshCleanup, EveryCommandRoundTrips)
{
    auto all = [](VorlObject *object) { edit_case::select_all_surfaces(object); };
    auto whole = select_tree;
    auto all_vertices = [](VorlObject *object) {
        edit_case::select_vertices(vertices_of(object));
    };
    // The second and third numbers of each triple are the expected vertex and surface counts after
    // the step. For example, the 3 x 3 grid has 16 vertices and 9 surfaces. Combining two quads
    // leaves 8 surfaces and all 16 vertices. Inserting on the same two quads touches 7 distinct
    // edges (4 + 4 - 1 shared), giving 16 + 7 = 23 vertices.
    const Case cases[] = {
        {"combine two triangles", "two_triangles", all, combine, {1, 4, 1}},
        {"combine two quads", "grid", two_quads, combine, {1, 16, 8}},
        {"combine the grid", "grid", all, combine, {1, 12, 1}},
        {"combine open box", "open_box", all, combine, {1, 4, 1}},
        {"flatten open box", "open_box", all, flatten, {1, 8, 5}},
        {"flatten cube", "cube", all, flatten, {1, 8, 6}},
        {"insert on two triangles", "two_triangles", all_vertices, insert, {1, 9, 2}},
        {"insert on two quads", "grid", two_quads, insert, {1, 23, 9}},
        {"optimize", "duplicates", whole, optimize, {5, 7, 4}},
        {"optimize surfaces", "duplicates", whole, optimize_surfaces, {4, 8, 2}},
    };
    // check_round_trip takes each case in turn. All of them run under the single SetUp of this
    // test.
    for (const Case &c : cases)
        edit_case::check_round_trip(c);
}

TEST_F(MeshCleanup, RefusalsChangeNothingAndPushNothing)
{
    auto all = [](VorlObject *object) { edit_case::select_all_surfaces(object); };
    auto one = [](VorlObject *object) { select_surfaces({surfaces_of(object)[0]}); };
    // The quad at (0,0) spans 0..1 and the quad at (2,2) spans 2..3, so the two share no vertex.
    auto apart = [](VorlObject *grid) { select_surfaces({quad_at(grid, 0, 0), quad_at(grid, 2, 2)}); };
    // The eight quads around the centre quad (1,1) meet all round it, so their union has a hole.
    auto ring = [](VorlObject *grid) { select_surfaces(grid_without(grid, {quad_at(grid, 1, 1)})); };
    // A second object is added to the world, and one surface of each object is selected.
    auto two_objects = [](VorlObject *object) {
        VorlObject *other = fixture::add_to_world(fixture::triangle("other", {1, 0, 0}));
        select_surfaces({surfaces_of(object)[0], surfaces_of(other)[0]});
    };
    auto whole = select_tree;
    // A nullptr selector leaves nothing selected. The expected message is matched as the command
    // prints it.
    struct Refusal {
        Case c;
        std::string message;
    } refusals[] = {
        {{"combine nothing", "grid", nullptr, combine, {}},
         "combine surfaces: no edges found\nSelect two or more surfaces that share one or more "
         "edges\n"},
        {{"combine one", "grid", one, combine, {}},
         "Combine surfaces: select two or more adjacent surfaces"},
        {{"combine two objects", "two_triangles", two_objects, combine, {}},
         "Combine surfaces: surfaces must be in the same object.\n(use Object->Merge to create a "
         "single object or use Surface->Cut-away)"},
        {{"combine apart", "grid", apart, combine, {}},
         "combine surfaces: all surfaces must be adjacent (with vertices shared between "
         "surfaces)"},
        {{"combine closed", "cube", all, combine, {}},
         "combine surfaces: no outside edges were found"},
        {{"combine around a hole", "grid", ring, combine, {}},
         "combine surfaces: the surfaces enclose a hole"},
        {{"flatten nothing", "grid", nullptr, flatten, {}}, "Flatten: select one or more surfaces"},
        {{"insert nothing", "grid", nullptr, insert, {}}, "insert vertex: no edges found"},
        {{"optimize nothing", "grid", nullptr, optimize, {}}, "optimize: not objects selected"},
        {{"optimize surfaces nothing", "grid", nullptr, optimize_surfaces, {}},
         "optimize: not objects selected"},
        // Nothing to merge or remove: a whole-world step would only end
        // every older one.
        {{"optimize clean", "grid", whole, optimize, {}},
         "Vertex optimization finished - vertices removed = 0"},
        {{"optimize surfaces clean", "grid", whole, optimize_surfaces, {}},
         "removed :0\nObjects (with no geometry or children) removed: 0"},
    };
    for (const Refusal &r : refusals)
        edit_case::check_refused(r.c, r.message);
}

// The outline runs the way the quads do: (0,0) (1,0) (2,0) (2,1) (1,1) (0,1).
TEST_F(MeshCleanup, CombinedQuadsTraceTheirOutline)
{
    VorlObject *grid = edit_case::build("grid");
    two_quads(grid);
    ASSERT_EQ(selected_combine_surfaces(), 1);
    // After the combine, the merged surface is the first in the grid's list. The count then drops
    // from 9 to 8.
    Surface *merged = surfaces_of(grid)[0];
    EXPECT_TRUE(traces(merged, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_TRUE(merged->selected);
    EXPECT_EQ(grid->numsurface, 8);
}

// Only what the combined surfaces used alone goes: the grid's four inner
// vertices; the outline keeps its corners.
TEST_F(MeshCleanup, CombinedGridLosesOnlyItsInnerVertices)
{
    VorlObject *grid = edit_case::build("grid");
    edit_case::select_all_surfaces(grid);
    ASSERT_EQ(selected_combine_surfaces(), 1);
    ASSERT_EQ(grid->numsurface, 1);
    // All 9 quads become one surface. Of the 16 vertices, the 4 inner ones at 1..2 by 1..2 go, and
    // the 12 on the border become its corners.
    EXPECT_EQ(surfaces_of(grid)[0]->corner_count, 12);
    for (Vertex *v : vertices_of(grid)) {
        const bool inner = v->position.x > 0 && v->position.x < 3 && v->position.y > 0 &&
                           v->position.y < 3;
        EXPECT_FALSE(inner) << v->position.x << " " << v->position.y;
    }
}

// Two bent quads: every vertex ends on the plane through the mean centre
// with the mean normal.
TEST_F(MeshCleanup, FlattenPutsEveryVertexOnTheMeanPlane)
{
    // The two quads share the edge between vertices 1 and 2. Their differing z values keep them
    // off any single plane.
    VorlObject *bent = fixture::add_to_world(fixture::mesh(
        "bent", {{0, 0, 0}, {1, 0, 0.3f}, {1, 1, -0.2f}, {0, 1, 0.1f}, {2, 0, 0.7f}, {2, 1, 1.1f}},
        {{0, 1, 2, 3}, {1, 4, 5, 2}}));
    point3_t n = {0, 0, 0}, c = {0, 0, 0};
    for (Surface *s : surfaces_of(bent)) {
        surface_calc_normal(s);
        n = {n.x + s->normal.x, n.y + s->normal.y, n.z + s->normal.z};
        // There are exactly two surfaces, so halving each centre and summing gives their mean.
        c = {c.x + s->centre.x / 2, c.y + s->centre.y / 2, c.z + s->centre.z / 2};
    }
    // The normalised sum of the two normals has the direction of their mean.
    normalize_point(&n);
    edit_case::select_all_surfaces(bent);
    ASSERT_EQ(selected_flatten_surfaces(), 1);
    for (Vertex *v : vertices_of(bent))
        EXPECT_NEAR(distance_from_plane(v->position, n, c), 0.0f, 1e-5f);
    // The flatten is one undoable step.
    EXPECT_EQ(undo_count, 1);
}

TEST_F(MeshCleanup, InsertVertexPutsOneSharedMidpointIntoBothTriangles)
{
    VorlObject *pair = edit_case::build("two_triangles");
    // These two vertices form the diagonal the triangles share, and it is the only edge with both
    // ends selected.
    Vertex *b = vertices_of(pair)[1], *c = vertices_of(pair)[2]; // (1,0,0) and (0,1,0)
    edit_case::select_vertices({b, c});
    ASSERT_EQ(selected_insert_vertex(), 1);
    ASSERT_EQ(pair->numvert, 5);
    // The new midpoint is checked at the head of the vertex list, taking the count from 4 to 5.
    Vertex *middle = vertices_of(pair)[0];
    EXPECT_EQ(middle->position.x, 0.5f);
    EXPECT_EQ(middle->position.y, 0.5f);
    EXPECT_TRUE(middle->selected);
    for (Surface *s : surfaces_of(pair)) {
        EXPECT_EQ(s->corner_count, 4);
        // Both triangles take the one shared vertex, so each grows to four corners.
        EXPECT_TRUE(surface_contains_vertex(s, middle));
    }
}

// Exact positions only: 1 and 4, 2 and 5 merge onto the first of each
// pair; 8, 1e-7 off 0, stays; the light below the selected object stays.
TEST_F(MeshCleanup, OptimizeMergesExactDuplicatesOntoTheFirst)
{
    VorlObject *object = edit_case::build("duplicates");
    // The vertices are captured before the optimize, so the merged-away records can still be named
    // afterwards.
    const std::vector<Vertex *> v = vertices_of(object);
    select_tree(object);
    UiSink ui;
    EXPECT_EQ(optimize_selected(), 2);
    EXPECT_EQ(object->numvert, 7);
    for (Surface *s : surfaces_of(object))
        for (listitem *c = s->corners; c; c = c->next) {
            Vertex *used = static_cast<svertex_t *>(c->data)->vertex;
            EXPECT_NE(used, v[4]);
            EXPECT_NE(used, v[5]);
        }
    // Vertex 8 lies 1e-7 from 0, so no exact match merges it and it stays in the list.
    EXPECT_NE(list_index(object->vertexlist, v[8]), -1);
    EXPECT_NE(fixture::find("lamp"), nullptr);
    // UiSink records each message box, and the optimize shows exactly one.
    EXPECT_EQ(ui.calls("tk_messageBox").size(), 1u);
}

TEST_F(MeshCleanup, OptimizeSurfacesKeepsLightsAndJointsAndRemovesOnlyWhatIsDegenerate)
{
    VorlObject *object = edit_case::build("duplicates");
    select_tree(object);
    UiSink ui;
    EXPECT_EQ(selected_optimize_surfaces(), 2);
    EXPECT_NE(fixture::find("lamp"), nullptr);
    EXPECT_NE(fixture::find("holder"), nullptr);
    EXPECT_NE(fixture::find("bone"), nullptr);
    // Only the empty object goes. The light, its group and the joint have no geometry but are
    // kept.
    EXPECT_EQ(fixture::find("hollow"), nullptr);
    EXPECT_EQ(object->numsurface, 2);
    EXPECT_EQ(object->numvert, 8);
    const auto boxes = ui.calls("tk_messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    // The box reports two surfaces removed and one object removed.
    EXPECT_NE(boxes[0].find("removed :2\nObjects (with no geometry or children) removed: 1"),
              std::string::npos);
    EXPECT_TRUE(object->selected);
}

// Same vertices with the same multiplicity, in any order.
TEST_F(MeshCleanup, SurfaceCompareMatchesVertexMultisets)
{
    // The four surfaces are a triangle, the same triangle reversed, a triangle with vertex 0
    // twice, and a two-corner polygon.
    VorlObject *object = fixture::add_to_world(fixture::mesh(
        "tris", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, 1, 2}, {2, 1, 0}, {0, 0, 1}, {0, 1}}));
    // Each surface by its corners' vertex numbers (x + 2 y).
    std::map<std::string, Surface *> by_corners;
    for (Surface *s : surfaces_of(object)) {
        std::string key;
        for (const point3_t &p : corner_points(s))
            key += char('0' + int(p.x + 2 * p.y));
        by_corners[key] = s;
    }
    Surface *tri = by_corners["012"], *flipped = by_corners["210"],
            *repeated = by_corners["001"], *line = by_corners["01"];
    EXPECT_EQ(surface_compare(tri, flipped), 1);
    EXPECT_EQ(surface_compare(flipped, tri), 1);
    // {0,0,1} differs from {0,1,2} in multiplicity, so the comparison fails both ways.
    EXPECT_EQ(surface_compare(repeated, tri), 0);
    EXPECT_EQ(surface_compare(tri, repeated), 0);
    // A two-corner surface never matches a three-corner one.
    EXPECT_EQ(surface_compare(line, tri), 0);
}

TEST_F(MeshCleanup, SmallExportedFunctions)
{
    // The plane passes through z = 1 with normal +z, so the point at z = 3 lies 2 above it.
    EXPECT_FLOAT_EQ(distance_from_plane({1, 2, 3}, {0, 0, 1}, {5, 5, 1}), 2.0f);
    VorlObject *object = fixture::add_to_world(fixture::mesh(
        "tris", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 1, 1}}));
    EXPECT_EQ(object_optimize_surface_vertices(object), 3);
    EXPECT_EQ(surfaces_of(object)[0]->corner_count, 3);
    EXPECT_EQ(object_delete_marked_vertices(object), 0);

    // The stray vertex is added to the surface but never to the object, so the integrity check
    // reports a corner whose vertex the object lacks.
    Vertex *stray = new_vertex_set(9, 9, 9);
    surface_add_vertex(surfaces_of(object)[0], stray, 0, 0);
    testing::internal::CaptureStdout();
    vorl_object_check_integrity(object);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("CHECKING OBJECT ", 0), 0u);
    EXPECT_NE(printed.find("numvert 4\nSVertex references vertex not in object ("),
              std::string::npos);
    EXPECT_NE(printed.find(")\ncheck finished.\n"), std::string::npos);
    EXPECT_EQ(surfaces_of(object)[0]->material, 11);
    // The stray is taken out of the surface before it is freed. This leaves no corner pointing at
    // freed memory, and TearDown's validation sees a consistent object.
    surface_remove_vertex(surfaces_of(object)[0], stray);
    vertex_free(stray);
}

// -0 and +0 are one position; a NaN equals no position, itself included.
TEST_F(MeshCleanup, ObjectOptimizeTreatsSignedZerosAsEqualAndNaNAsUnique)
{
    const float nan = std::nanf("");
    // Under IEEE comparison, -0 equals +0, so those two positions merge. A NaN compares unequal
    // even to itself, so both NaN vertices stay, taking the count from 4 to 3.
    VorlObject *object = fixture::add_to_world(fixture::mesh(
        "zeros", {{0, 0, 0}, {-0.0f, 0, 0}, {nan, 0, 0}, {nan, 0, 0}}, {}));
    // Whatever object_optimize prints is captured and dropped.
    testing::internal::CaptureStdout();
    EXPECT_EQ(object_optimize(object), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(object->numvert, 3);
}

} // namespace
