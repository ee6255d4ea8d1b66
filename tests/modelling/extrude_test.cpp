// Tests of extrusion: the walls, caps and removed originals of both kinds,
// the orientation of what they build, undo and redo, and the exported
// builders of the same family.
#include "model/bounds.h"
#include "model/list.h"
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/extrude.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "modelling/surface_edit_cases.h"
#include "support/concave_polygons.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using edit_case::select_surfaces;

point3_t minus(const point3_t &a, const point3_t &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double dot(const point3_t &a, const point3_t &b)
{
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

point3_t cross(const point3_t &a, const point3_t &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The volume the object's polygons enclose, positive when they face out.
double signed_volume(VorlObject *object)
{
    double volume = 0;
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        std::vector<Vertex *> v = corner_vertices(surface);
        for (size_t i = 1; i + 1 < v.size(); i++)
            volume += dot(v[0]->position, cross(v[i]->position, v[i + 1]->position)) / 6;
    }
    return volume;
}

// Every directed edge of the polygons is used once at most, and in a closed
// shell its reverse once too: neighbours agree on which side is out.
bool consistently_oriented(VorlObject *object, bool closed)
{
    std::map<std::pair<Vertex *, Vertex *>, int> uses;
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        std::vector<Vertex *> v = corner_vertices(surface);
        for (size_t i = 0; i < v.size(); i++)
            if (++uses[{v[i], v[(i + 1) % v.size()]}] > 1)
                return false;
    }
    if (closed)
        for (const auto &use : uses)
            if (!uses.count({use.first.second, use.first.first}))
                return false;
    return true;
}

// For a convex result: every stored normal points away from the middle.
bool normals_face_out(VorlObject *object)
{
    point3_t middle = {0, 0, 0};
    for (Vertex *vertex : list_items<Vertex>(object->vertexlist))
        middle = {middle.x + vertex->position.x, middle.y + vertex->position.y,
                  middle.z + vertex->position.z};
    const float n = float(object->numvert);
    middle = {middle.x / n, middle.y / n, middle.z / n};
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        vorl_surface_calc_centre(surface);
        if (dot(surface->normal, minus(surface->centre, middle)) <= 0)
            return false;
    }
    return true;
}

// The surface of the object whose corners all lie at the coordinate on the
// axis (0 x, 1 y, 2 z).
Surface *face_at(VorlObject *object, int axis, float at)
{
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        bool all = true;
        for (Vertex *vertex : corner_vertices(surface)) {
            const float p[3] = {vertex->position.x, vertex->position.y, vertex->position.z};
            all = all && p[axis] == at;
        }
        if (all)
            return surface;
    }
    return nullptr;
}

Vertex *vertex_near(VorlObject *object, point3_t at)
{
    for (Vertex *vertex : list_items<Vertex>(object->vertexlist))
        if (std::fabs(vertex->position.x - at.x) < 1e-5f &&
            std::fabs(vertex->position.y - at.y) < 1e-5f &&
            std::fabs(vertex->position.z - at.z) < 1e-5f)
            return vertex;
    return nullptr;
}

// The distinct values of one coordinate of the object's vertices.
std::set<float> coordinates(VorlObject *object, int axis)
{
    std::set<float> values;
    for (Vertex *vertex : list_items<Vertex>(object->vertexlist)) {
        const float p[3] = {vertex->position.x, vertex->position.y, vertex->position.z};
        values.insert(p[axis]);
    }
    return values;
}


// The 4 x 4 grid's quad at column c, row r (see fixtures.h).
Surface *grid_quad(VorlObject *grid, int c, int r)
{
    return static_cast<Surface *>(list_get_item(grid->surfacelist, r * 4 + c));
}

// The 3 x 3 block of the 4 x 4 grid at its origin corner, selected: its
// four inner vertices are used by no other surface.
void select_grid_block(VorlObject *grid)
{
    std::vector<Surface *> block;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            block.push_back(grid_quad(grid, c, r));
    select_surfaces(block);
}

// An object of one open line through (0,0,0), (1,0,0), (1,1,0).
VorlObject *open_line()
{
    VorlObject *object = vorl_new_object();
    object_set_name(object, "line");
    Surface *line = new_surface();
    const point3_t points[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    for (point3_t p : points)
        surface_add_vertex(line, object_add_new_vertex(object, &p), 0, 0);
    line->type = SURFACE_LINE;
    object_add_surface(object, line);
    return object;
}

class Extrude : public testing::Test {
public:
    void SetUp() override
    {
        fixture::reset_scene();
        prefs.undo_levels2 = 50;
        saved_ = {prefs.extrude_cap_end, prefs.extrude_delete_original, prefs.extrude_flip_cap};
        prefs.extrude_cap_end = 1;
        prefs.extrude_delete_original = 1;
        prefs.extrude_flip_cap = 0;
    }
    void TearDown() override
    {
        EXPECT_EQ(validation_problems(world), 0);
        clear_all_undos();
        clear_all_redos();
        prefs.extrude_cap_end = saved_[0];
        prefs.extrude_delete_original = saved_[1];
        prefs.extrude_flip_cap = saved_[2];
    }

    // A unit cube in the world with its top face (z = 1) selected.
    VorlObject *cube_with_top_selected()
    {
        VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
        select_surfaces({face_at(cube, 2, 1)});
        return cube;
    }

    UiSink ui;

private:
    std::vector<int> saved_;
};

struct VectorCase {
    const char *name;
    point3_t vector;
    int sections;
    int cap, keep_original;
    int vertices, surfaces; // of the cube afterwards
    double volume;          // 0: the result is not closed
    bool convex;
};

//        7-------6            the top face 4 5 6 7 (z = 1) is extruded;
//       /|      /|            walls run A0 B0 B1 A1 along its edges,
//      4-------5 |            the cap is its copy at the far end
//      | 3-----|-2
//      |/      |/
//      0-------1
const VectorCase kVectorCases[] = {
    {"OneSectionUp", {0, 0, 1}, 1, 1, 0, 12, 10, 2, true},
    {"ThreeSectionsUp", {0, 0, 1}, 3, 1, 0, 20, 18, 2, true},
    {"Inwards", {0, 0, -0.5f}, 1, 1, 0, 12, 10, 0.5, false},
    {"Slanted", {0.5f, 0.25f, 1}, 1, 1, 0, 12, 10, 2, true},
    {"NoCap", {0, 0, 1}, 1, 0, 0, 12, 9, 0, false},
    {"KeepOriginal", {0, 0, 1}, 1, 1, 1, 12, 11, 0, false},
};

TEST_F(Extrude, AlongVectorBuildsOutwardWallsAndCap)
{
    for (const VectorCase &c : kVectorCases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        prefs.extrude_cap_end = c.cap;
        prefs.extrude_delete_original = !c.keep_original;
        VorlObject *cube = cube_with_top_selected();
        Surface *top = face_at(cube, 2, 1);
        ui.clear();

        ASSERT_EQ(selected_extrude_dist(c.vector.x, c.vector.y, c.vector.z, c.sections), 1);
        EXPECT_EQ(cube->numvert, c.vertices);
        EXPECT_EQ(cube->numsurface, c.surfaces);
        EXPECT_EQ(list_index(cube->surfacelist, top) >= 0, bool(c.keep_original));
        EXPECT_EQ(ui.messages(),
                  (std::vector<std::string>{"extruding...", "nothing selected", "extrude done."}));
        // A kept original faces into the new volume, as it did before.
        if (!c.keep_original) {
            EXPECT_TRUE(consistently_oriented(cube, c.volume != 0));
        }
        if (c.volume != 0) {
            EXPECT_NEAR(signed_volume(cube), c.volume, 1e-5);
        }
        if (c.convex) {
            EXPECT_TRUE(normals_face_out(cube));
        }
        // The cap alone is selected, in surface mode.
        EXPECT_EQ(selectmode, kSelectSurface);
        EXPECT_EQ(selection_get_num_surfaces(), c.cap);
        if (c.cap) {
            Surface *cap = list_items<Surface>(cube->surfacelist)[0];
            EXPECT_TRUE(cap->selected);
            EXPECT_EQ(cap->normal.z, 1.0f);
        }
    }
}

TEST_F(Extrude, IntermediateRingsLieAtTheirShareOfTheVector)
{
    VorlObject *cube = cube_with_top_selected();
    selected_extrude_dist(0, 0, 1, 3);
    const std::set<float> heights = coordinates(cube, 2);
    ASSERT_EQ(heights.size(), 5u);
    std::vector<float> z(heights.begin(), heights.end());
    EXPECT_FLOAT_EQ(z[2], 1 + 1.0f / 3);
    EXPECT_FLOAT_EQ(z[3], 1 + 2.0f / 3);
    EXPECT_EQ(z[4], 2.0f);
}

TEST_F(Extrude, FlipReversesCapsAndWalls)
{
    // A surface as its corner positions, turned to start at the smallest, so
    // that equal rings compare equal.
    using Ring = std::vector<std::vector<float>>;
    auto ring_of = [](Surface *surface, bool reversed) {
        Ring ring;
        for (Vertex *vertex : corner_vertices(surface))
            ring.push_back({vertex->position.x, vertex->position.y, vertex->position.z});
        if (reversed)
            std::reverse(ring.begin(), ring.end());
        std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
        return ring;
    };
    std::multiset<Ring> added[2]; // straight; flipped, read backwards
    for (int flip : {0, 1}) {
        fixture::reset_scene();
        prefs.extrude_flip_cap = flip;
        VorlObject *cube = cube_with_top_selected();
        const std::vector<Surface *> old_surfaces = list_items<Surface>(cube->surfacelist);
        const std::set<Surface *> before(old_surfaces.begin(), old_surfaces.end());
        selected_extrude_dist(0, 0, 1, 1);
        for (Surface *surface : list_items<Surface>(cube->surfacelist))
            if (!before.count(surface))
                added[flip].insert(ring_of(surface, flip != 0));
    }
    EXPECT_EQ(added[0].size(), 5u); // four walls and the cap
    EXPECT_EQ(added[1], added[0]);
}

TEST_F(Extrude, PatchEdgesAndVertexReuse)
{
    struct Case {
        const char *name;
        std::function<VorlObject *()> select; // builds, selects, answers the object
        int walls, caps, vertices_added, vertices_removed;
    };
    const Case cases[] = {
        // The shared edge of two neighbours is inner: no wall.
        {"TwoAdjacentQuads",
         [] {
             VorlObject *grid = fixture::add_to_world(fixture::grid("grid"));
             select_surfaces({grid_quad(grid, 1, 1), grid_quad(grid, 2, 1)});
             return grid;
         },
         6, 2, 6, 0},
        // A 3 x 3 block: its four inner vertices go with the quads.
        {"BlockWithInnerVertices",
         [] {
             VorlObject *grid = fixture::add_to_world(fixture::grid("grid"));
             select_grid_block(grid);
             return grid;
         },
         12, 9, 16, 4},
        // An open line has no closing edge.
        {"OpenLine",
         [] {
             VorlObject *line = fixture::add_to_world(open_line());
             select_surfaces(list_items<Surface>(line->surfacelist));
             return line;
         },
         2, 1, 3, 0},
        // A far corner lands exactly on a vertex already there: reused.
        {"ReusesVertexAtTheFarPoint",
         [] {
             VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
             point3_t there = {1, 1, 2};
             object_add_new_vertex(cube, &there);
             select_surfaces({face_at(cube, 2, 1)});
             return cube;
         },
         4, 1, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        VorlObject *object = c.select();
        const int vertices = object->numvert, surfaces = object->numsurface;
        const int selected = selection_get_num_surfaces();
        ASSERT_EQ(selected_extrude_dist(0, 0, 1, 1), 1);
        EXPECT_EQ(object->numsurface, surfaces - selected + c.walls + c.caps);
        EXPECT_EQ(object->numvert, vertices + c.vertices_added - c.vertices_removed);
        EXPECT_EQ(selection_get_num_surfaces(), c.caps);
        EXPECT_TRUE(consistently_oriented(object, false));
    }
}

TEST_F(Extrude, NothingToSweepAbortsWithoutAStep)
{
    struct Case {
        const char *name;
        std::function<void(VorlObject *)> select;
        const char *dialog;
    };
    const Case cases[] = {
        {"ClosedShell",
         [](VorlObject *cube) { select_surfaces(list_items<Surface>(cube->surfacelist)); },
         "Extrude failed: There are no external surface edges."},
        {"NothingWhole",
         [](VorlObject *cube) {
             selectmode = kSelectVertex;
             clear_selection();
             listitem *one = nullptr;
             list_add_item(&one, cube->vertexlist->data);
             vorl_selection_select_vertexlist(one);
             list_free(&one);
         },
         "Extrude: no WHOLE surfaces selected."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
        select_all(); // a step the failed extrusion must leave on top
        c.select(cube);
        const std::string before = scene_digest();
        const int undo_steps = undo_count;
        ui.clear();
        EXPECT_EQ(selected_extrude_dist(0, 0, 1, 1), 0);
        EXPECT_EQ(extrude_selected(&cube->loc, &cube->loc, 1), 0);
        EXPECT_EQ(ui.calls("tk_messageBox"), (std::vector<std::string>{c.dialog, c.dialog}));
        // The status line gives the box's cause: nobody cancelled.
        EXPECT_EQ(ui.messages().back(), c.dialog);
        EXPECT_EQ(scene_digest(), before);
        EXPECT_EQ(undo_count, undo_steps);
        EXPECT_TRUE(ui.calls("set_undo_string").empty());
    }
}

TEST_F(Extrude, UndoAndRedoGiveBothScenesBack)
{
    struct Case {
        const char *name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"Vector", [] { selected_extrude_dist(0.25f, 0, 1, 1); }},
        {"VectorSections", [] { selected_extrude_dist(0, 0, 1, 3); }},
        {"Normals", [] { selected_extrude_normal_dist(1, 2); }},
        {"Drag",
         [] {
             point3_t from = {1, 1, 1}, to = {1, 1, 3};
             extrude_selected(&from, &to, 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        select_grid_block(fixture::add_to_world(fixture::grid("grid")));
        const std::string before = scene_digest_any_order();
        c.run();
        const std::string after = scene_digest_any_order();
        EXPECT_NE(after, before);
        UNDO();
        EXPECT_EQ(scene_digest_any_order(), before);
        EXPECT_EQ(validation_problems(world), 0);
        REDO();
        EXPECT_EQ(scene_digest_any_order(), after);
    }
}

// In vertex mode the block's inner vertices leave the object while still
// selected; the caps' corners are selected after, and undo counts the old
// selection again.
TEST_F(Extrude, VertexModeSelectsTheCapCorners)
{
    VorlObject *grid = fixture::add_to_world(fixture::grid("grid"));
    select_grid_block(grid);
    add_undoable_change_select_mode(kSelectVertex, "change select mode");
    ASSERT_EQ(selection_get_num_vertices(), 16);
    const std::string before = scene_digest_any_order();
    ASSERT_EQ(selected_extrude_dist(0, 0, 1, 1), 1);
    EXPECT_EQ(selectmode, kSelectVertex);
    EXPECT_EQ(selection_get_num_vertices(), 16);
    for (Vertex *vertex : list_items<Vertex>(grid->vertexlist))
        EXPECT_EQ(vertex->selected, vertex->position.z == 1);
    UNDO();
    EXPECT_EQ(selection_get_num_vertices(), 16);
    EXPECT_EQ(scene_digest_any_order(), before);
}

TEST_F(Extrude, ObjectModeSwitchesToSurfacesInTheSameStep)
{
    VorlObject *grid = fixture::add_to_world(fixture::grid("grid"));
    selectmode = kSelectObject;
    vorl_select_object(grid);
    const std::string before = scene_digest_any_order();
    ui.clear();
    ASSERT_EQ(selected_extrude_dist(0, 0, 1, 1), 1);
    EXPECT_EQ(ui.calls("set_undo_string"),
              (std::vector<std::string>{"change select mode", "extrude"}));
    EXPECT_EQ(selectmode, kSelectSurface);
    EXPECT_EQ(selection_get_num_surfaces(), 16);
    // One undo gives back the mode and the object's selection with the
    // geometry; one redo makes both again.
    UNDO();
    EXPECT_EQ(selectmode, kSelectObject);
    EXPECT_EQ(selection_get_num_objects(), 1);
    EXPECT_EQ(scene_digest_any_order(), before);
    REDO();
    EXPECT_EQ(selectmode, kSelectSurface);
    EXPECT_EQ(selection_get_num_surfaces(), 16);
}

TEST_F(Extrude, RefusedSectionsPushNothing)
{
    VorlObject *cube = cube_with_top_selected();
    const std::string before = scene_digest();
    ui.clear();
    point3_t up = {0, 0, 1};
    const float nan = std::nanf("");
    EXPECT_EQ(selected_extrude_dist(0, 0, 1, 0), 0);
    EXPECT_EQ(selected_extrude_normal_dist(1, 0.9f), 0);
    EXPECT_EQ(selected_extrude_normal_dist(1, nan), 0);
    EXPECT_EQ(extrude_selected(&cube->loc, &up, -1), 0);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>(4, "extrude: the number of sections must be 1 or more"));
    // Counts past the bound are refused before a ring is allocated: 2^31 - 1
    // sections ran for minutes into gigabytes, 2^32 asked for 32 GB at once.
    ui.clear();
    EXPECT_EQ(selected_extrude_dist(0, 0, 1, 1025), 0);
    EXPECT_EQ(selected_extrude_dist(0, 0, 1, INT_MAX), 0);
    EXPECT_EQ(selected_extrude_normal_dist(1, 1025.0f), 0);
    EXPECT_EQ(selected_extrude_normal_dist(1, 4294967296.0f), 0);
    EXPECT_EQ(selected_extrude_normal_dist(1, INFINITY), 0);
    EXPECT_EQ(extrude_selected(&cube->loc, &up, INT_MAX), 0);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>(6, "extrude: the number of sections must be 1024 or fewer"));
    EXPECT_EQ(scene_digest(), before);
    EXPECT_EQ(undo_count, 0);
}

TEST_F(Extrude, AlongNormalsPlacesFreshRings)
{
    struct Case {
        const char *name;
        float distance;
        int sections, cap;
        std::vector<float> heights; // the distinct z of the cube afterwards
    };
    const Case cases[] = {
        {"OneSection", 1, 1, 1, {0, 1, 2}},
        {"ThreeSections", 1, 3, 1, {0, 1, 1 + 1.0f / 3, 1 + 2.0f / 3, 2}},
        {"NoCapWallsAlone", 0.5f, 2, 0, {0, 1, 1.25f, 1.5f}},
        {"Inwards", -0.5f, 1, 1, {0, 0.5f, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        prefs.extrude_cap_end = c.cap;
        VorlObject *cube = cube_with_top_selected();
        // Where the walls were once built provisionally, and where the far
        // ring ends: these vertices are not the extrusion's to take.
        point3_t provisional = {0.1f, 0.1f, 1.1f}, far = {0, 0, 1 + c.distance};
        Vertex *bystanders[2] = {object_add_new_vertex(cube, &provisional),
                                 object_add_new_vertex(cube, &far)};
        const int vertices = cube->numvert;

        ASSERT_EQ(selected_extrude_normal_dist(c.distance, float(c.sections) + 0.5f), 1);
        EXPECT_EQ(cube->numvert, vertices + 4 * c.sections);
        EXPECT_EQ(bystanders[0]->position.z, provisional.z);
        EXPECT_EQ(bystanders[1]->position.z, far.z);
        std::set<float> heights = coordinates(cube, 2);
        heights.erase(provisional.z);
        ASSERT_EQ(heights.size(), c.heights.size());
        size_t i = 0;
        for (float z : heights)
            EXPECT_NEAR(z, c.heights[i++], 1e-6);
        object_delete_vertex(cube, bystanders[0]);
        object_delete_vertex(cube, bystanders[1]);
        EXPECT_TRUE(consistently_oriented(cube, c.cap != 0));
        if (c.cap) {
            EXPECT_NEAR(signed_volume(cube), 1 + c.distance, 1e-5);
        }
    }
}

TEST_F(Extrude, AlongNormalsSharedCornerFollowsTheSumOfNormals)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
    select_surfaces({face_at(cube, 2, 1), face_at(cube, 1, 0)}); // top and front
    ASSERT_EQ(selected_extrude_normal_dist(1, 1), 1);
    // Corner (0, 0, 1) of both: two walls and a cap on each side, so it goes
    // along (0, -1, 1) / sqrt 2.
    const float s = std::sqrt(0.5f);
    EXPECT_NE(vertex_near(cube, {0, -s, 1 + s}), nullptr);
    EXPECT_NE(vertex_near(cube, {1, -s, 1 + s}), nullptr);
    // Corner (0, 1, 1) of the top alone goes straight up.
    EXPECT_NE(vertex_near(cube, {0, 1, 2}), nullptr);
    EXPECT_TRUE(consistently_oriented(cube, true));
    EXPECT_GT(signed_volume(cube), 1);
}

// A counter-clockwise concave polygon in z = 0 goes up along its normal,
// whichever corner comes first: the cap lies at z = 1, the walls between.
TEST_F(Extrude, AlongNormalsConcavePolygonsGoTheWayTheyFace)
{
    for (const fixture::NamedPolygon &polygon : fixture::concave_ccw_polygons()) {
        SCOPED_TRACE(polygon.name);
        fixture::reset_scene();
        std::vector<int> corners;
        for (size_t k = 0; k < polygon.corners.size(); k++)
            corners.push_back(int(k));
        VorlObject *object =
            fixture::add_to_world(fixture::mesh("polygon", polygon.corners, {corners}));
        select_surfaces({face_at(object, 2, 0)});
        ASSERT_EQ(selected_extrude_normal_dist(1, 1), 1);
        EXPECT_EQ(coordinates(object, 2), (std::set<float>{0, 1}));
        Surface *cap = face_at(object, 2, 1);
        ASSERT_NE(cap, nullptr);
        EXPECT_GT(cap->normal.z, 0);
        EXPECT_TRUE(consistently_oriented(object, false));
    }
}

// ---- the exported builders ----

TEST_F(Extrude, SurfaceEdgeAndCapEnd)
{
    VorlObject *cube = fixture::cube("cube");
    Surface *top = face_at(cube, 2, 1);
    std::vector<svertex_t *> c = list_items<svertex_t>(top->corners);
    point3_t up = {0, 0, 2};
    listitem *walls = nullptr, *made = nullptr;
    // Flipped, as the edge extrusion asks: A0, A1, B1, B0.
    EXPECT_EQ(extrude_surface_edge(cube, top, c[0], c[1], &up, 2, 1, &walls, &made), 2);
    ASSERT_EQ(list_count(walls), 2);
    ASSERT_EQ(list_count(made), 4);
    std::vector<Vertex *> v = list_items<Vertex>(made); // A1, B1, A2, B2
    EXPECT_EQ(v[0]->position.z, 2.0f);
    EXPECT_EQ(v[3]->position.z, 3.0f);
    Surface *last = list_items<Surface>(walls)[0];
    EXPECT_EQ(corner_vertices(last), (std::vector<Vertex *>{v[0], v[2], v[3], v[1]}));
    EXPECT_EQ(list_items<Surface>(cube->surfacelist)[0], last);
    EXPECT_EQ(last->material, top->material);
    EXPECT_EQ(extrude_surface_edge(cube, top, c[0], c[1], &up, 0, 0, &walls, &made), 0);

    // The cap reuses the far ring the walls made and appends the rest.
    listitem *tops = nullptr;
    list_add_item(&tops, top);
    listitem *caps = extrude_cap_end(tops, &up, 0, &made);
    ASSERT_EQ(list_count(caps), 1);
    std::vector<Vertex *> cap = corner_vertices(static_cast<Surface *>(caps->data));
    EXPECT_EQ(cap[0], v[2]);
    EXPECT_EQ(cap[1], v[3]);
    EXPECT_EQ(list_count(made), 6);
    EXPECT_EQ(list_items<Vertex>(cube->vertexlist).back(), list_items<Vertex>(made).back());
    EXPECT_EQ(cube->numvert, 14);
    list_free(&tops);
    list_free(&caps);
    list_free(&walls);
    list_free(&made);
    EXPECT_EQ(validation_problems(cube), 0);
    object_free(cube);
}

TEST_F(Extrude, CopyAndLinkSurfacelists)
{
    // A ring copied one unit up; its edge 0 -> 1 is turned about an axis
    // through vertex 1, which therefore stays.
    VorlObject *object = vorl_new_object();
    Surface *line = new_surface();
    line->material = 4;
    line->type = SURFACE_LINE;
    std::vector<Vertex *> old_vertices, new_vertices;
    const point3_t points[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    for (point3_t p : points) {
        old_vertices.push_back(object_add_new_vertex(object, &p));
        surface_add_vertex(line, old_vertices.back(), 0.5f, 0.5f);
    }
    object_add_surface(object, line);
    for (int i = 0; i < 3; i++) {
        point3_t p = old_vertices[size_t(i)]->position;
        if (i != 1)
            p.z += 1;
        new_vertices.push_back(object_add_new_vertex(object, &p));
    }
    listitem *old_list = nullptr, *new_list = nullptr, *surfaces = nullptr;
    for (Vertex *vertex : old_vertices)
        list_add_item(&old_list, vertex);
    for (Vertex *vertex : new_vertices)
        list_add_item(&new_list, vertex);
    list_add_item(&surfaces, line);

    listitem *copies = copy_surfacelist(surfaces, old_list, new_list);
    ASSERT_EQ(list_count(copies), 1);
    Surface *copy = static_cast<Surface *>(copies->data);
    EXPECT_EQ(corner_vertices(copy), new_vertices);
    EXPECT_EQ(copy->type, SURFACE_LINE);
    EXPECT_EQ(static_cast<svertex_t *>(copy->corners->data)->u, 0.0f);

    // An open line: two edges, no closing one; the edge whose end stays
    // gives triangles.
    EXPECT_EQ(copy_surfacelist(nullptr, old_list, new_list), nullptr);
    listitem *links = create_link_surfaces(surfaces, old_list, new_list);
    ASSERT_EQ(list_count(links), 2);
    std::vector<Surface *> made = list_items<Surface>(links); // last edge first
    const auto &o = old_vertices;
    const auto &n = new_vertices;
    // Edge 1 -> 2: V2, N2, N1 (N1 is V1's point: V1 left out).
    EXPECT_EQ(corner_vertices(made[0]), (std::vector<Vertex *>{o[2], n[2], n[1]}));
    // Edge 0 -> 1: V2 (N2 is at its point), N1, V1.
    EXPECT_EQ(corner_vertices(made[1]), (std::vector<Vertex *>{o[1], n[0], o[0]}));
    EXPECT_EQ(made[1]->material, 4);
    vorl_surfacelist_free(&copies);
    vorl_surfacelist_free(&links);
    list_free(&old_list);
    list_free(&new_list);
    list_free(&surfaces);
    object_free(object);
}

TEST_F(Extrude, PointListsAndLinkedCorners)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
    VorlObject *other = fixture::add_to_world(fixture::cube("other"));
    std::vector<Vertex *> v = list_items<Vertex>(cube->vertexlist);
    vertex_weights_to_change(v[2])->reserve_exact(2);
    vertex_weights_to_change(v[2])->append({v[0], 0.5f});
    vorl_vertex_set_joint(v[2], 3);

    listitem *two = nullptr;
    list_add_item(&two, v[1]);
    list_add_item(&two, v[2]);
    point3_t offset = {1, 0, 0};
    listitem *copies = copy_pointlist(two, &offset);
    std::vector<Vertex *> c = list_items<Vertex>(copies);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0]->position.x, 0.0f);
    EXPECT_EQ(c[1]->owner, cube);
    EXPECT_EQ(vorl_vertex_get_joint(c[1]), 3);
    ASSERT_EQ(vertex_weights(c[1]).count, 1);
    EXPECT_NE(vertex_weights(c[1]).items, vertex_weights(v[2]).items);
    EXPECT_EQ(vertex_weights(c[1]).items[0].vertex, v[0]);
    vorl_vertexlist_free(&copies);

    EXPECT_EQ(vertices_owned_by_same_object(nullptr), 1);
    EXPECT_EQ(vertices_owned_by_same_object(two), 1);
    list_add_item(&two, other->vertexlist->data);
    EXPECT_EQ(vertices_owned_by_same_object(two), 0);
    list_free(&two);

    // The bottom 0 3 2 1; the open line (0,0,0) (1,0,0) (1,1,0).
    Surface *bottom = face_at(cube, 2, 0);
    VorlObject *line = fixture::add_to_world(open_line());
    std::vector<Vertex *> l = list_items<Vertex>(line->vertexlist);
    Surface *open = static_cast<Surface *>(line->surfacelist->data);
    struct Linked {
        Surface *surface;
        Vertex *a, *b;
        int linked;
    };
    const Linked cases[] = {
        {bottom, v[0], v[3], 1}, {bottom, v[3], v[0], 1}, {bottom, v[1], v[0], 1},
        {bottom, v[0], v[2], 0}, {bottom, v[0], v[4], 0}, {open, l[0], l[1], 1},
        {open, l[0], l[2], 0},
    };
    for (const Linked &k : cases)
        EXPECT_EQ(surface_points_are_linked(k.surface, k.a, k.b), k.linked);

    // Only the world's own surfaces count.
    EXPECT_EQ(points_are_joined(v[0], v[3]), 0);
    Surface *own = new_surface();
    surface_add_tri_refs(own, v[0], v[5], v[6]);
    object_add_surface(world, own);
    EXPECT_EQ(points_are_joined(v[6], v[0]), 1);
    EXPECT_EQ(points_are_joined(v[0], v[1]), 0);
    object_remove_surface(world, own);
    surface_free(own);
}

} // namespace
