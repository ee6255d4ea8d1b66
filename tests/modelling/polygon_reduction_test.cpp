// polygon_reduction_test.cpp: reduction by edge collapse — closedness,
// orientation, distance to the original, borders, seams, materials — and
// the reduce command through undo and redo.
#include "modelling/surface_edit_cases.h"

#include "formats/format_table.h"
#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/polygon_reduction.h"
#include "shell/undo.h"
#include "shell/file_registry.h"
#include "shell/selection.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/mesh_distance.h"
#include "support/object_geometry_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using edit_case::Case;
using edit_case::select_object;
using edit_case::surfaces_of;
using edit_case::vertices_of;

// A sphere of radius r about the origin: two poles and rings x slices,
// 2 * slices * rings triangles facing outwards.
VorlObject *sphere(int slices, int rings, float r)
{
    std::vector<point3_t> points{{0, 0, r}, {0, 0, -r}};
    const double pi = std::acos(-1.0);
    for (int i = 1; i <= rings; i++)
        for (int j = 0; j < slices; j++) {
            const double theta = pi * i / (rings + 1), phi = 2 * pi * j / slices;
            points.push_back({(float)(r * std::sin(theta) * std::cos(phi)),
                              (float)(r * std::sin(theta) * std::sin(phi)),
                              (float)(r * std::cos(theta))});
        }
    auto at = [&](int i, int j) { return 2 + (i - 1) * slices + (j % slices); };
    std::vector<std::vector<int>> faces;
    for (int j = 0; j < slices; j++) {
        faces.push_back({0, at(1, j), at(1, j + 1)});
        faces.push_back({1, at(rings, j + 1), at(rings, j)});
        for (int i = 1; i < rings; i++) {
            faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return fixture::mesh("sphere", points, faces);
}

std::vector<point3_t> positions_of(VorlObject *object)
{
    std::vector<point3_t> points;
    for (Vertex *v : vertices_of(object))
        points.push_back(v->position);
    return points;
}

bool has_position(VorlObject *object, point3_t p)
{
    for (Vertex *v : vertices_of(object))
        if (v->position.x == p.x && v->position.y == p.y && v->position.z == p.z)
            return true;
    return false;
}

// How many times each directed side occurs among the triangles.
std::map<std::pair<Vertex *, Vertex *>, int> directed_sides(VorlObject *object)
{
    std::map<std::pair<Vertex *, Vertex *>, int> sides;
    for (Surface *s : surfaces_of(object)) {
        std::vector<Vertex *> c = corner_vertices(s);
        for (size_t k = 0; k < c.size(); k++)
            sides[{c[k], c[(k + 1) % c.size()]}]++;
    }
    return sides;
}

class PolygonReduction : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_ = prefs;
        prefs.undo_levels2 = 50;
    }
    void TearDown() override
    {
        prefs = saved_;
        fixture::reset_scene();
    }
    VorlPrefs saved_;
    UiSink ui_;
};

// 20,000 triangles to 10 %: still closed and consistently oriented (every
// side met once each way), every triangle facing outwards, and close to
// the original both ways.
TEST_F(PolygonReduction, SphereStaysClosedOutwardAndClose)
{
    const float r = 2;
    VorlObject *original = sphere(100, 100, r);
    ASSERT_EQ(original->numsurface, 20000);
    VorlObject *object = fixture::add_to_world(object_clone(original));
    listitem *made = vorl_object_reduce(object, 10, 1);
    ASSERT_EQ(list_count(made), 1);
    VorlObject *reduced = (VorlObject *)made->data;
    list_free(&made);

    EXPECT_EQ(reduced->numvert, 1000); // 10 % of 10002
    // A closed surface of genus 0: V - E + F = 2, F = 2V - 4.
    EXPECT_EQ(reduced->numsurface, 2 * reduced->numvert - 4);
    const auto sides = directed_sides(reduced);
    int unmatched = 0;
    for (const auto &[side, count] : sides)
        if (count != 1 || !sides.count({side.second, side.first}))
            unmatched++;
    EXPECT_EQ(unmatched, 0);

    int inward = 0;
    for (Surface *s : surfaces_of(reduced)) {
        std::vector<Vertex *> c = corner_vertices(s);
        const point3_t a = c[0]->position, b = c[1]->position, d = c[2]->position;
        const point3_t u = {b.x - a.x, b.y - a.y, b.z - a.z}, v = {d.x - a.x, d.y - a.y, d.z - a.z};
        const point3_t n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        if (n.x * (a.x + b.x + d.x) + n.y * (a.y + b.y + d.y) + n.z * (a.z + b.z + d.z) <= 0)
            inward++;
    }
    EXPECT_EQ(inward, 0);

    // Both ways: the reduced vertices and triangle centres against the
    // original, and the original vertices against the reduced surface.
    std::vector<point3_t> samples = positions_of(reduced);
    for (Surface *s : surfaces_of(reduced)) {
        std::vector<Vertex *> c = corner_vertices(s);
        samples.push_back({(c[0]->position.x + c[1]->position.x + c[2]->position.x) / 3,
                           (c[0]->position.y + c[1]->position.y + c[2]->position.y) / 3,
                           (c[0]->position.z + c[1]->position.z + c[2]->position.z) / 3});
    }
    EXPECT_LT(mean_distance_to_surfaces(samples, original), 0.01 * r);
    EXPECT_LT(mean_distance_to_surfaces(positions_of(original), reduced), 0.01 * r);
    object_delete(reduced);
    object_delete(original);
}

// 10 x 10 quads at 50 %: 121 vertices to exactly 60, all 40 on the border
// kept where they were.
TEST_F(PolygonReduction, GridKeepsItsBorder)
{
    VorlObject *grid = fixture::add_to_world(fixture::grid("g", 10, 10));
    std::vector<point3_t> border;
    for (point3_t p : positions_of(grid))
        if (p.x == 0 || p.y == 0 || p.x == 10 || p.y == 10)
            border.push_back(p);
    ASSERT_EQ(border.size(), 40u);
    listitem *made = vorl_object_reduce(grid, 50, 0);
    ASSERT_EQ(list_count(made), 1);
    EXPECT_EQ(made->data, grid);
    list_free(&made);
    EXPECT_EQ(grid->numvert, 60);
    for (point3_t p : border)
        EXPECT_TRUE(has_position(grid, p)) << p.x << " " << p.y;
    // Still a flat disc: F = 2V - B - 2 with B = 40, every triangle facing +z.
    EXPECT_EQ(grid->numsurface, 2 * 60 - 40 - 2);
    for (Surface *s : surfaces_of(grid))
        EXPECT_GT(edit_case::newell(s).z, 0);
}

// A 6 x 6 grid whose texture jumps by 0.5 in u across x = 3. Crossing the
// seam costs the most, so at 60 % (49 -> 29 vertices) the seam is still a
// line of edges at x = 3: every triangle lies on one side of it with that
// side's mapping at all its corners.
TEST_F(PolygonReduction, TextureSeamStays)
{
    VorlObject *grid = fixture::add_to_world(fixture::grid("g", 6, 6));
    for (Surface *s : surfaces_of(grid)) {
        float left = 6;
        for (svertex_t *c : list_items<svertex_t>(s->corners))
            left = std::min(left, c->vertex->position.x);
        for (svertex_t *c : list_items<svertex_t>(s->corners)) {
            c->u = c->vertex->position.x / 6 + (left >= 3 ? 0.5f : 0);
            c->v = c->vertex->position.y / 6;
        }
    }
    listitem *made = vorl_object_reduce(grid, 60, 0);
    list_free(&made);
    ASSERT_EQ(grid->numvert, 29);
    EXPECT_TRUE(has_position(grid, {3, 0, 0}));
    EXPECT_TRUE(has_position(grid, {3, 6, 0}));
    for (Surface *s : surfaces_of(grid)) {
        std::set<int> sides;
        float low = 6, high = 0;
        for (svertex_t *c : list_items<svertex_t>(s->corners)) {
            const float x = c->vertex->position.x, offset = c->u - x / 6;
            low = std::min(low, x);
            high = std::max(high, x);
            EXPECT_NEAR(c->v, c->vertex->position.y / 6, 1e-6);
            sides.insert(std::fabs(offset - 0.5f) < 1e-5 ? 1 : std::fabs(offset) < 1e-5 ? 0 : 9);
        }
        ASSERT_EQ(sides.size(), 1u);
        EXPECT_EQ(sides.count(9), 0u);
        if (sides.count(0))
            EXPECT_LE(high, 3);
        else
            EXPECT_GE(low, 3);
    }
}

// Above 100 %: the geometry comes back triangulated, nothing removed;
// texture coordinates, materials and flags stay with their triangles, and
// a line keeps its own vertices.
TEST_F(PolygonReduction, AboveHundredOnlyTriangulates)
{
    VorlObject *object = edit_case::build("grid"); // 3 x 3 quads, 16 vertices
    int k = 0;
    for (Surface *s : surfaces_of(object)) {
        surface_set_col(s, 3 + k % 2);
        vorl_surface_set_flags(s, k % 3 == 0 ? 0x20 : 0x10);
        k++;
    }
    Surface *line = new_surface();
    surface_set_type(line, SURFACE_LINE);
    surface_add_vertex(line, vertices_of(object)[0], 0, 0);
    surface_add_vertex(line, vertices_of(object)[5], 0, 0);
    object_add_surface_head(object, line);

    std::map<std::pair<int, int>, int> wanted; // (material, flags) -> triangles
    std::set<std::vector<float>> corners;      // x y u v material flags
    auto corners_of = [](Surface *s) {
        std::set<std::vector<float>> found;
        for (svertex_t *c : list_items<svertex_t>(s->corners))
            found.insert({c->vertex->position.x, c->vertex->position.y, c->u, c->v,
                          (float)vorl_surface_get_col(s), (float)vorl_surface_get_flags(s)});
        return found;
    };
    for (Surface *s : surfaces_of(object))
        if (s != line) {
            wanted[{vorl_surface_get_col(s), vorl_surface_get_flags(s)}] += 2;
            corners.merge(corners_of(s));
        }
    listitem *made = vorl_object_reduce(object, 150, 0);
    list_free(&made);
    EXPECT_EQ(object->numvert, 16 + 2);
    ASSERT_EQ(object->numsurface, 18 + 1);
    std::map<std::pair<int, int>, int> got;
    int lines = 0;
    for (Surface *s : surfaces_of(object)) {
        if (s->type == SURFACE_LINE) {
            lines++;
            std::vector<Vertex *> c = corner_vertices(s);
            ASSERT_EQ(c.size(), 2u);
            for (Surface *t : surfaces_of(object))
                EXPECT_TRUE(t == s || !surface_contains_vertex(t, c[0]));
            continue;
        }
        got[{vorl_surface_get_col(s), vorl_surface_get_flags(s)}]++;
        for (const std::vector<float> &corner : corners_of(s))
            EXPECT_EQ(corners.count(corner), 1u) << corner[0] << " " << corner[1];
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(got, wanted);
}

// Whole-world and add-beside steps through undo and redo, a group's
// descendants, 0 % emptying the object.
TEST_F(PolygonReduction, CommandRoundTrips)
{
    auto reduce_with = [](int keep, int percent) {
        return [=] {
            prefs.reduce_keep_original = keep;
            selected_objects_reduce(percent);
        };
    };
    auto select_group = [](VorlObject *object) {
        VorlObject *group = fixture::add_to_world(fixture::group("holder"));
        object_reparent(object, group);
        VorlObject *second = fixture::grid("second", 3, 3, {10, 0, 0});
        fixture::add(group, second);
        select_object(group);
    };
    // "grid": 16 vertices, 4 inside; 75 % leaves the 12 on the border over
    // 10 triangles.
    const Case cases[] = {
        {"in place", "grid", select_object, reduce_with(0, 75), {1, 12, 10}},
        {"beside", "grid", select_object, reduce_with(1, 75), {2, 16 + 12, 9 + 10}},
        {"group", "grid", select_group, reduce_with(0, 75), {3, 24, 20}},
        {"nothing kept", "grid", select_object, reduce_with(0, 0), {1, 0, 0}},
    };
    for (const Case &c : cases)
        edit_case::check_round_trip(c);
}

TEST_F(PolygonReduction, KeptCopiesAreSelectedAndCountsAddUp)
{
    VorlObject *object = edit_case::build("grid");
    VorlObject *group = fixture::add_to_world(fixture::group("holder"));
    object_reparent(object, group);
    fixture::add(group, fixture::grid("second", 3, 3, {10, 0, 0}));
    select_object(group);
    prefs.reduce_keep_original = 1;
    ui_.clear();
    EXPECT_EQ(selected_objects_reduce(75), 1);
    EXPECT_EQ(ui_.messages().back(), "vertices removed 8, triangles removed: 16");
    listitem *selected = vorl_selection_get_objects();
    EXPECT_EQ(list_count(selected), 2);
    for (VorlObject *each : list_items<VorlObject>(selected)) {
        EXPECT_EQ(each->parent, world);
        EXPECT_EQ(each->numvert, 12);
    }
    list_free(&selected);
}

// Every collapse of a tetrahedron would fold a face onto another: the
// reduction stops where it is, the counts say so, and the unchanged
// tetrahedron is no step (one would end every older step).
TEST_F(PolygonReduction, StopsShortWhenNoSoundCollapseIsLeft)
{
    VorlObject *tetra = fixture::add_to_world(fixture::mesh(
        "tetra", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}}));
    select_object(tetra);
    ui_.clear();
    const unsigned long pushes = undo_mark();
    EXPECT_EQ(selected_objects_reduce(50), 0); // target 2
    EXPECT_EQ(undo_mark(), pushes);
    EXPECT_EQ(ui_.messages().back(), "vertices removed 0, triangles removed: 0");
    EXPECT_EQ(tetra->numvert, 4);
    EXPECT_EQ(tetra->numsurface, 4);
}

TEST_F(PolygonReduction, RefusalsPushNothing)
{
    auto select_line_object = [](VorlObject *object) {
        for (Surface *s : surfaces_of(object))
            surface_set_type(s, SURFACE_CLOSEDLINE);
        select_object(object);
    };
    const struct {
        Case c;
        const char *message;
    } refusals[] = {
        {{"nothing selected", "grid", nullptr, [] { selected_objects_reduce(50); }, {}},
         "Reduce: select some objects to reduce"},
        {{"no triangles", "grid", select_line_object, [] { selected_objects_reduce(50); }, {}},
         "vertices removed 0, triangles removed: 0"},
    };
    for (const auto &r : refusals)
        edit_case::check_refused_keeps_older_step(r.c, r.message);
}

// Which vertices survive, and the order of everything left, follow from
// the order of the collapses; each prefix of that order is seen at three
// targets. Flat grids and symmetric spheres are full of equal costs, the
// hemisphere's pole has more neighbours than are costed eagerly, and the
// duck has texture seams. The digests were taken from the straightforward
// implementation; a faster one must leave them as they are.
TEST_F(PolygonReduction, CollapseOrderIsFixed)
{
    auto seam_grid = [] {
        VorlObject *grid = fixture::grid("g", 8, 8);
        for (Surface *s : surfaces_of(grid))
            for (svertex_t *c : list_items<svertex_t>(s->corners)) {
                c->u = c->vertex->position.x / 8 + (c->vertex->position.x > 4 ? 0.5f : 0);
                c->v = c->vertex->position.y / 8;
            }
        return grid;
    };
    auto duck = [] {
        vorl_register_internal_file_importers();
        VorlObject *read = vorl_import_file(VORL_FIXTURES_DIR "/formats/collada/duck.dae");
        VorlObject *mesh = nullptr;
        for (VorlObject *each : object_tree_preorder(read))
            if (!mesh && each->numsurface > 1000)
                mesh = object_clone(each);
        object_free(read);
        // The digest holds palette numbers: the duck's materials numbered
        // as they first appear, whatever the palette held before the read.
        std::map<int, int> renumbered;
        for (Surface *s : surfaces_of(mesh))
            surface_set_col(s, renumbered.emplace(vorl_surface_get_col(s), (int)renumbered.size())
                                   .first->second);
        return mesh;
    };
    const struct {
        const char *name;
        std::function<VorlObject *()> build;
        const char *digests[3]; // at 90, 50 and 10 %
    } cases[] = {
        {"grid", [] { return fixture::grid("g", 12, 12); }, {"f4cdc4ffd1906eb4", "cd96a70e8e032245", "9ac6e0fd42716592"}},
        {"seam grid", seam_grid, {"ce5a56e02dddc706", "f3f67eee3517b578", "dc6ed69fe0152aa0"}},
        {"sphere", [] { return sphere(24, 16, 1); }, {"5593690612357d74", "cae1c22e6471595f", "79bf86d1dfe53b30"}},
        {"hemisphere", [] { return fixture::hemisphere("h", 30, 8); }, {"d24c8f4303bcddb9", "0ac387e01f0de9d3", "0db8b388b53da973"}},
        {"duck", duck, {"6b5c62c79a3979db", "186e6eb9e8183367", "6f713f9a92c95305"}},
    };
    const int percents[] = {90, 50, 10};
    for (const auto &c : cases) {
        VorlObject *object = c.build();
        ASSERT_NE(object, nullptr) << c.name;
        fixture::add_to_world(object);
        for (int k = 0; k < 3; k++) {
            listitem *made = vorl_object_reduce(object, percents[k], 1);
            ASSERT_EQ(list_count(made), 1) << c.name;
            VorlObject *reduced = (VorlObject *)made->data;
            list_free(&made);
            EXPECT_EQ(object_geometry_digest(reduced), c.digests[k]) << c.name << " at " << percents[k];
            object_free(reduced);
        }
    }
}

TEST(MeshDistance, AgainstHandNumbers)
{
    fixture::reset_scene();
    VorlObject *square = fixture::grid("g", 2, 2); // (0,0)-(2,2) at z = 0
    const std::vector<point3_t> points{{1, 1, 3}, {4, 1, 0}, {-3, -4, 0}, {0.5f, 0.5f, 0}};
    EXPECT_NEAR(mean_distance_to_surfaces(points, square), (3.0 + 2 + 5 + 0) / 4, 1e-6);
    object_delete(square);
}

} // namespace
