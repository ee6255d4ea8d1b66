// restructure_test.cpp: unweld, merge, create surface, fragment, explode, cut away and
// remove surfaces, through undo and redo, and their refusals.
#include "modelling/surface_edit_cases.h"

#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/selection_marks.h"
#include "model/subdivision_level.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/weight_store.h"
#include "model/world.h"
#include "modelling/delaunay.h"
#include "modelling/restructure.h"
#include "shell/selection.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using edit_case::Case;
using edit_case::pick_objects;
using edit_case::select_object;
using edit_case::select_surfaces;
using edit_case::select_vertices;
using edit_case::surfaces_of;
using edit_case::vertices_of;

// The triangle "tri" at (5, 0, 0), added to the world.
VorlObject *add_triangle()
{
    return fixture::add_to_world(fixture::triangle("tri", {5, 0, 0}));
}

// Object mode, the objects selected in order.
void select_objects(const std::vector<VorlObject *> &objects)
{
    selectmode = kSelectObject;
    clear_selection();
    for (VorlObject *object : objects)
        vorl_select_object(object);
}

// The surface of the object whose corners all have this coordinate.
Surface *face_at(VorlObject *object, int axis, float value)
{
    for (Surface *surface : surfaces_of(object)) {
        bool all = true;
        for (svertex_t *corner : list_items<svertex_t>(surface->corners))
            all = all && (&corner->vertex->position.x)[axis] == value;
        if (all)
            return surface;
    }
    return nullptr;
}

// The object below a group that is not selected: the group is emptied and
// goes when its only child does.
VorlObject *nest_in_group(VorlObject *object, const char *group_name)
{
    VorlObject *group = fixture::add_to_world(fixture::group(group_name));
    object_reparent(object, group);
    return group;
}

// Counts worked out from the scenes: the cube has 8 vertices and 6 quads,
// each vertex on 3 of them; an inner vertex of the 3 x 3 grid is on 4
// quads; the triangle has 3 vertices.
TEST(Restructure, EveryCommandRoundTrips)
{
    const Case cases[] = {
        {"unweld an inner grid vertex: 3 copies", "grid",
         [](VorlObject *grid) { select_vertices({vertices_of(grid)[5]}); },
         [] { selected_unshare_vertices(); }, {1, 19, 9}},
        {"unweld every cube vertex: 2 copies each", "cube",
         [](VorlObject *cube) { select_vertices(vertices_of(cube)); },
         [] { selected_unshare_vertices(); }, {1, 24, 6}},
        {"unweld from surface mode: the top's vertices", "cube",
         [](VorlObject *cube) { select_surfaces({face_at(cube, 2, 1)}); },
         [] { selected_unshare_vertices(); }, {1, 16, 6}},
        {"merge two objects", "cube",
         [](VorlObject *cube) { select_objects({cube, add_triangle()}); },
         [] { selected_object_merge(); }, {1, 11, 7}},
        {"merge an object with a child and another", "cube",
         [](VorlObject *cube) {
             VorlObject *child = fixture::add(cube, fixture::cube("child", {2, 0, 0}));
             pick_objects({cube, child, add_triangle()});
         },
         [] { selected_object_merge(); }, {1, 19, 13}},
        {"merge objects of unselected groups, which are emptied", "cube",
         [](VorlObject *cube) {
             nest_in_group(cube, "outer");
             VorlObject *triangle = add_triangle();
             nest_in_group(triangle, "other");
             select_objects({triangle, cube});
         },
         [] { selected_object_merge(); }, {1, 11, 7}},
        {"create a surface in one object", "cube",
         [](VorlObject *cube) {
             auto v = vertices_of(cube);
             select_vertices({v[0], v[1], v[2]});
         },
         [] { selected_create_surface(); }, {1, 8, 7}},
        {"create a surface over two objects: a new object", "cube",
         [](VorlObject *cube) {
             auto v = vertices_of(cube);
             select_vertices({v[0], v[1], vertices_of(add_triangle())[0]});
         },
         [] { selected_create_surface(); }, {3, 14, 8}},
        {"fragment a cube", "cube", select_object, [] { selected_object_fragment(); },
         {6, 24, 6}},
        {"fragment a group of two levels", "cube",
         [](VorlObject *cube) {
             VorlObject *group = nest_in_group(cube, "group");
             fixture::add(group, fixture::triangle("leaf"));
             select_objects({group});
         },
         [] { selected_object_fragment(); }, {7, 27, 7}},
        {"fragment an object in an unselected group", "grid",
         [](VorlObject *grid) {
             nest_in_group(grid, "group");
             select_objects({grid});
         },
         [] { selected_object_fragment(); }, {9, 36, 9}},
        {"explode a cube", "cube", select_object, [] { selected_object_explode(1); },
         {6, 24, 6}},
        {"cut away the cube's top: its vertices stay for the walls", "cube",
         [](VorlObject *cube) { select_surfaces({face_at(cube, 2, 1)}); },
         [] { selected_surfaces_create_object(); }, {2, 12, 6}},
        {"cut away one triangle: the vertex only it used goes", "two_triangles",
         [](VorlObject *pair) {
             for (Surface *s : surfaces_of(pair))
                 if (surface_contains_vertex(s, vertices_of(pair)[0]))
                     select_surfaces({s});
         },
         [] { selected_surfaces_create_object(); }, {2, 6, 2}},
        {"cut away every surface of a nested object: it and its group go", "two_triangles",
         [](VorlObject *pair) {
             nest_in_group(pair, "group");
             add_triangle();
             edit_case::select_all_surfaces(pair);
         },
         [] { selected_surfaces_create_object(); }, {3, 7, 3}},
        {"remove the cube's top", "cube",
         [](VorlObject *cube) { select_surfaces({face_at(cube, 2, 1)}); },
         [] { selected_remove_surfaces(); }, {1, 8, 5}},
        {"remove a textured quad", "textured_quad", edit_case::select_all_surfaces,
         [] { selected_remove_surfaces(); }, {1, 4, 0}},
    };
    for (const Case &c : cases)
        edit_case::check_round_trip(c);
    fixture::reset_scene();
}

// A refused or empty command leaves the scene, pushes nothing, and so keeps
// the older steps.
TEST(Restructure, RefusedAndEmptyCommandsPushNothing)
{
    const struct {
        Case c;
        const char *message;
    } refusals[] = {
        {{"unweld nothing", "grid", nullptr, [] { selected_unshare_vertices(); }, {}},
         "new vertices created: 0"},
        {{"unweld a vertex of one surface", "l_shape",
          [](VorlObject *l) { select_vertices({vertices_of(l)[0]}); },
          [] { selected_unshare_vertices(); }, {}},
         "new vertices created: 0"},
        {{"merge one object", "cube", select_object, [] { selected_object_merge(); }, {}},
         "Merge: error - select two or more objects"},
        {{"merge with a light", "cube",
          [](VorlObject *cube) {
              select_objects({cube, fixture::add_to_world(fixture::light("lamp"))});
          },
          [] { selected_object_merge(); }, {}},
         "Merge: error - one or more of the selected objects is a light.\nSelect only objects "
         "with geometry."},
        {{"create a surface from nothing", "cube", nullptr, [] { selected_create_surface(); }, {}},
         "Create surface: No vertices selected"},
        {{"create a surface of more corners than a surface holds", "cube",
          [](VorlObject *) {
              VorlObject *big = vorl_new_object();
              listitem *tail = nullptr;
              for (int i = 0; i < 66049; i++)
                  tail = vorl_object_add_vertex_fast(big, new_vertex_set(float(i), 0, 0), tail);
              fixture::add_to_world(big);
              selectmode = kSelectVertex;
              clear_selection();
              vorl_selection_select_vertexlist(big->vertexlist);
          },
          [] { selected_create_surface(); }, {}},
         "Create surface: 66049 vertices selected - a surface holds at most 65535"},
        {{"fragment nothing", "cube", nullptr, [] { selected_object_fragment(); }, {}},
         "Fragment: 0 objects containing one surface created"},
        {{"fragment an object of loose vertices", "cube",
          [](VorlObject *) {
              VorlObject *points = vorl_new_object();
              for (int i = 0; i < 3; i++)
                  object_add_vertex_head(points, new_vertex_set(float(i), 0, 0));
              select_objects({fixture::add_to_world(points)});
          },
          [] { selected_object_explode(1); }, {}},
         "Explode: 0 objects containing one surface created"},
        {{"fragment a light", "cube",
          [](VorlObject *cube) {
              select_objects({cube, fixture::add_to_world(fixture::light("lamp"))});
          },
          [] { selected_object_fragment(); }, {}},
         "Fragment: error - one or more of the selected objects is a light."},
        {{"explode a light", "cube",
          [](VorlObject *) { select_objects({fixture::add_to_world(fixture::light("lamp"))}); },
          [] { selected_object_explode(1); }, {}},
         "Explode: error - one or more of the selected objects is a light."},
        {{"cut away nothing", "cube", nullptr, [] { selected_surfaces_create_object(); }, {}},
         "making object..."},
        {{"remove no surface", "cube", select_object, [] { selected_remove_surfaces(); }, {}},
         "no whole surfaces selected"},
    };
    for (const auto &r : refusals)
        edit_case::check_refused_keeps_older_step(r.c, r.message);
    fixture::reset_scene();
}

// Each of the four quads at an inner grid vertex gets a vertex of its own
// there: moving one leaves the others.
TEST(Restructure, UnweldGivesEachSurfaceItsOwnVertex)
{
    UiSink ui;
    VorlObject *grid = edit_case::build("grid");
    Vertex *inner = vertices_of(grid)[5];
    const point3_t at = inner->position;
    select_vertices({inner});
    EXPECT_EQ(selected_unshare_vertices(), 3);
    EXPECT_EQ(ui.messages().back(), "new vertices created: 3");
    std::set<Vertex *> there;
    for (Surface *surface : surfaces_of(grid))
        for (svertex_t *corner : list_items<svertex_t>(surface->corners))
            if (corner->vertex->position.x == at.x && corner->vertex->position.y == at.y) {
                EXPECT_TRUE(there.insert(corner->vertex).second) << "a vertex shared";
            }
    EXPECT_EQ(there.size(), 4u);
    EXPECT_EQ(selection_get_num_vertices(), 4);
    fixture::reset_scene();
}

// Corners follow the picking order, and take the texture coordinates the
// vertices have in the surface that uses them.
TEST(Restructure, CreateSurfaceFollowsThePickingOrder)
{
    VorlObject *quad = edit_case::build("textured_quad");
    auto v = vertices_of(quad);
    select_vertices({v[3], v[2], v[1]});
    EXPECT_EQ(selected_create_surface(), 1);
    Surface *made = surfaces_of(quad)[0];
    ASSERT_EQ(made->corner_count, 3);
    Surface *old = surfaces_of(quad)[1];
    auto corners = list_items<svertex_t>(made->corners);
    const Vertex *expected[] = {v[3], v[2], v[1]};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(corners[i]->vertex, expected[i]);
        svertex_t *source = surface_get_svertex(old, corners[i]->vertex);
        EXPECT_EQ(corners[i]->u, source->u);
        EXPECT_EQ(corners[i]->v, source->v);
    }
    EXPECT_EQ(selection_get_num_vertices(), 3);
    fixture::reset_scene();
}

// Each face of the unit cube moves one unit outwards: its centre ends 1.5
// from the cube's centre, along one axis.
TEST(Restructure, ExplodeMovesEachFaceAlongItsNormal)
{
    UiSink ui;
    VorlObject *cube = edit_case::build("cube");
    select_object(cube);
    EXPECT_EQ(selected_object_explode(1), 6);
    EXPECT_EQ(ui.messages().back(), "Explode: 6 objects containing one surface created");
    int pieces = 0;
    for (VorlObject *piece : list_items<VorlObject>(world->childrenlist)) {
        pieces++;
        ASSERT_EQ(piece->numsurface, 1);
        point3_t sum = {0, 0, 0};
        for (Vertex *vertex : vertices_of(piece)) {
            sum.x += vertex->position.x - 0.5f;
            sum.y += vertex->position.y - 0.5f;
            sum.z += vertex->position.z - 0.5f;
        }
        EXPECT_NEAR(std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z) / 4, 1.5, 1e-6);
        EXPECT_STREQ(piece->name, "cube");
    }
    EXPECT_EQ(pieces, 6);
    EXPECT_EQ(selection_get_num_objects(), 6);
    fixture::reset_scene();
}

// The lent weight items of a refined copy's vertices.
size_t weights_lent(VorlObject *copy)
{
    size_t lent = 0;
    for (Vertex *vertex : vertices_of(copy))
        lent += size_t(vertex_weights(vertex).count);
    return lent;
}

// Each piece of a subdivided object keeps the level and refines its one
// surface, with stores that hold about what they lend: a store of sixteen
// megabytes per copy made a few hundred pieces take gigabytes when they were
// drawn. The scene holds a cube and a cube holding surfaces of its own with
// a cube below it (what a VRML 1 Separator around a shape and a nested one
// become), all at level 2, refined before the edit as the views would.
TEST(Restructure, PiecesOfSubdividedObjectsRefineInProportion)
{
    const struct {
        const char *what;
        int (*edit)();
    } kEdits[] = {
        {"explode", [] { return selected_object_explode(0.5f); }},
        {"fragment", [] { return selected_object_fragment(); }},
    };
    for (const auto &edit : kEdits) {
        SCOPED_TRACE(edit.what);
        UiSink ui;
        fixture::reset_scene();
        VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
        VorlObject *outer = fixture::add_to_world(fixture::cube("outer", {3, 0, 0}));
        VorlObject *inner = fixture::add_to_world(fixture::cube("inner", {6, 0, 0}));
        object_reparent(inner, outer);
        for (VorlObject *object : {cube, outer, inner}) {
            ASSERT_EQ(object->set_subdivision_level(2), 1);
            ASSERT_NE(vorl_object_get_subdivision(object), nullptr);
        }
        // Group mode: the outer cube stands for its tree.
        selectmode = kSelectGroup;
        clear_selection();
        vorl_select_object(cube);
        vorl_select_object(outer);
        ASSERT_EQ(edit.edit(), 18);
        int pieces = 0;
        for (VorlObject *piece : list_items<VorlObject>(world->childrenlist)) {
            pieces++;
            ASSERT_EQ(piece->subdivision_level, 2);
            VorlObject *refined = vorl_object_get_subdivision(piece);
            ASSERT_NE(refined, nullptr);
            EXPECT_EQ(refined->numsurface, 16);
            for (VorlObject *copy : vorl_object_cached_subdivisions(piece)) {
                ASSERT_NE(copy->weight_store, nullptr);
                const size_t lent = weights_lent(copy);
                EXPECT_LE(copy->weight_store->held_items(), 2 * lent + 256) << lent << " lent";
            }
        }
        EXPECT_EQ(pieces, 18);
        EXPECT_TRUE(ui.calls("tk_messageBox").empty());
        fixture::reset_scene();
    }
}

// The merged object takes the first selected object's name, wherever that
// object was in the tree.
TEST(Restructure, MergeTakesTheFirstObjectsProperties)
{
    VorlObject *cube = edit_case::build("cube");
    VorlObject *triangle = add_triangle();
    nest_in_group(triangle, "group");
    select_objects({triangle, cube});
    EXPECT_EQ(selected_object_merge(), 1);
    ASSERT_EQ(world->numchildren, 1);
    VorlObject *merged = static_cast<VorlObject *>(world->childrenlist->data);
    EXPECT_STREQ(merged->name, "tri");
    EXPECT_EQ(get_current_object(), merged);
    fixture::reset_scene();
}

// The hashed gathering gives what a search of the target's list for each
// corner gives: the first vertex exactly at the point (-0 equal to +0),
// else a new one at the head; a NaN point matches nothing.
TEST(Restructure, StripReusingVerticesMatchesTheListSearch)
{
    const float nan = std::nanf("");
    const std::vector<point3_t> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-0.0f, 1, 0},
                                          {2, 0, 0}, {nan, 0, 0}, {1, 0, 0}};
    const std::vector<std::vector<int>> polygons = {{0, 1, 2, 3}, {1, 4, 2}, {5, 6, 4}};
    auto target = [] {
        // Two vertices at one point: the first of them is found.
        return fixture::mesh("to", {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 3}});
    };
    // The positions of the target's vertices in order, and each surface's
    // corners as indices into them.
    auto shape = [](VorlObject *object) {
        std::vector<Vertex *> vertices = vertices_of(object);
        std::string text;
        for (Vertex *v : vertices)
            text += std::to_string(v->position.x) + "," + std::to_string(v->position.y) + " ";
        for (Surface *s : surfaces_of(object)) {
            text += "|";
            for (svertex_t *c : list_items<svertex_t>(s->corners))
                text += " " + std::to_string(std::find(vertices.begin(), vertices.end(),
                                                       c->vertex) - vertices.begin());
        }
        return text;
    };

    fixture::reset_scene();
    VorlObject *to = fixture::add_to_world(target());
    VorlObject *from = fixture::add_to_world(fixture::mesh("from", points, polygons));
    fixture::add(from, fixture::triangle("child", {1, 1, 0}));
    strip_object_reuse_vertices(from, to);
    EXPECT_EQ(world->numchildren, 1);
    const std::string hashed = shape(to);

    fixture::reset_scene();
    VorlObject *reference = fixture::add_to_world(target());
    VorlObject *source = fixture::mesh("from", points, polygons);
    fixture::add(source, fixture::triangle("child", {1, 1, 0}));
    for (VorlObject *each : object_tree_preorder(source))
        for (Surface *s : surfaces_of(each)) {
            for (svertex_t *c : list_items<svertex_t>(s->corners))
                c->vertex = object_add_new_vertex_reuse(reference, &c->vertex->position);
        }
    for (VorlObject *each : object_tree_preorder(source))
        for (Surface *s : surfaces_of(each)) {
            object_remove_surface(each, s);
            object_add_surface_head(reference, s);
        }
    object_free(source);
    EXPECT_EQ(hashed, shape(reference));
    fixture::reset_scene();
}

} // namespace
