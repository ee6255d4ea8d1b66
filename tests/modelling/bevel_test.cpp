// Tests of bevel, indent, spike and make hole: their round trips on the edit
// scenes, refusals, and the geometry they build, checked by numbers.
#include "app/command_table.h"
#include "model/list.h"
#include "model/matrix.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/bevel.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "modelling/surface_edit_cases.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using edit_case::Case;

Vertex *corner_vertex(listitem *link)
{
    return static_cast<svertex_t *>(link->data)->vertex;
}

// (to - from) . direction.
double along(const point3_t &direction, const point3_t &from, const point3_t &to)
{
    return double(direction.x) * (to.x - from.x) + double(direction.y) * (to.y - from.y) +
           double(direction.z) * (to.z - from.z);
}

double distance(const point3_t &a, const point3_t &b)
{
    const point3_t d = {a.x - b.x, a.y - b.y, a.z - b.z};
    return std::sqrt(along(d, b, a));
}

// How often each directed edge of the object's surfaces is used.
std::map<std::pair<Vertex *, Vertex *>, int> directed_edges(VorlObject *object)
{
    std::map<std::pair<Vertex *, Vertex *>, int> uses;
    for (Surface *surface : list_items<Surface>(object->surfacelist))
        for (listitem *c = surface->corners; c; c = c->next)
            uses[{corner_vertex(c), corner_vertex(c->next ? c->next : surface->corners)}]++;
    return uses;
}

// The directed edges that are not used exactly once with their reverse used
// exactly once: empty for a closed shell whose neighbours agree on which
// side is out (every edge shared by exactly two surfaces).
std::set<std::pair<Vertex *, Vertex *>> open_edges(VorlObject *object)
{
    std::set<std::pair<Vertex *, Vertex *>> open;
    const auto uses = directed_edges(object);
    for (const auto &use : uses) {
        auto back = uses.find({use.first.second, use.first.first});
        if (use.second != 1 || back == uses.end() || back->second != 1)
            open.insert(use.first);
    }
    return open;
}

// Every surface's normal points away from the point.
bool normals_face_away_from(VorlObject *object, const point3_t &middle)
{
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        surface_calc_normal(surface);
        if (along(surface->normal, middle, surface->centre) <= 0)
            return false;
    }
    return true;
}

// Whether (x, y) lies strictly inside the polygon of the points' x and y.
bool inside(const std::vector<point3_t> &polygon, float x, float y)
{
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const point3_t &a = polygon[i], &b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

void expect_near(const point3_t &got, const point3_t &want, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.x, want.x, 1e-5);
    EXPECT_NEAR(got.y, want.y, 1e-5);
    EXPECT_NEAR(got.z, want.z, 1e-5);
}

// The selected surfaces' corner positions, each surface a list.
std::vector<std::vector<point3_t>> selected_outlines(VorlObject *object)
{
    std::vector<std::vector<point3_t>> outlines;
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        if (!surface->selected)
            continue;
        outlines.emplace_back();
        for (listitem *c = surface->corners; c; c = c->next)
            outlines.back().push_back(corner_vertex(c)->position);
    }
    return outlines;
}

// The surface of the cube whose centre lies at z = 1.
void select_cube_top(VorlObject *cube)
{
    for (Surface *surface : edit_case::surfaces_of(cube)) {
        vorl_surface_calc_centre(surface);
        if (surface->centre.z == 1.0f)
            edit_case::select_surfaces({surface});
    }
}

// One polygon over the points, in order, alone in the world and selected.
VorlObject *selected_polygon(const std::vector<point3_t> &points)
{
    std::vector<int> order;
    for (size_t i = 0; i < points.size(); i++)
        order.push_back(int(i));
    fixture::reset_scene();
    VorlObject *object = fixture::add_to_world(fixture::mesh("polygon", points, {order}));
    edit_case::select_all_surfaces(object);
    return object;
}

class SurfaceRings : public testing::Test
{
  public:
    void SetUp() override
    {
        fixture::reset_scene();
        prefs.undo_levels2 = 50;
    }
    void TearDown() override
    {
        EXPECT_EQ(validation_problems(world), 0);
        clear_all_undos();
        clear_all_redos();
        prefs.bevel_indent = saved_.bevel_indent;
        prefs.bevel_out = saved_.bevel_out;
        prefs.indent_distance = saved_.indent_distance;
        prefs.spike_factor = saved_.spike_factor;
        prefs.hole_percent = saved_.hole_percent;
        fixture::reset_scene();
    }

  private:
    struct Saved {
        double bevel_indent = prefs.bevel_indent, bevel_out = prefs.bevel_out,
               indent_distance = prefs.indent_distance, spike_factor = prefs.spike_factor;
        int hole_percent = prefs.hole_percent;
    } saved_;
};

// Counts worked out from the shapes: bevel and indent add a vertex per
// corner and replace an n-gon by a cap and n quads; spike adds a tip and
// replaces it by n triangles; make hole adds a vertex per corner and
// replaces it by n quads.
TEST_F(SurfaceRings, EveryCommandRoundTripsOnTheEditScenes)
{
    auto all = [](VorlObject *object) { edit_case::select_all_surfaces(object); };
    auto bevel = [] { selected_surfaces_bevel(); };
    auto indent = [] { selected_surfaces_indent(); };
    auto spike = [] { selected_spike_surfaces(); };
    auto hole = [] { selected_surfaces_make_hole(); };
    const Case cases[] = {
        {"bevel cube", "cube", all, bevel, {1, 32, 30}},
        {"bevel cube top", "cube", select_cube_top, bevel, {1, 12, 10}},
        {"bevel cube as object", "cube", edit_case::select_object, bevel, {1, 32, 30}},
        {"bevel two triangles", "two_triangles", all, bevel, {1, 10, 8}},
        {"bevel open box", "open_box", all, bevel, {1, 28, 25}},
        {"bevel textured quad", "textured_quad", all, bevel, {1, 8, 5}},
        {"indent grid", "grid", all, indent, {1, 52, 45}},
        {"indent l shape", "l_shape", all, indent, {1, 12, 7}},
        {"spike cube", "cube", all, spike, {1, 14, 24}},
        {"spike grid", "grid", all, spike, {1, 25, 36}},
        {"spike l shape", "l_shape", all, spike, {1, 7, 6}},
        {"spike textured quad", "textured_quad", all, spike, {1, 5, 4}},
        {"hole cube", "cube", all, hole, {1, 32, 24}},
        {"hole grid", "grid", all, hole, {1, 52, 36}},
        {"hole l shape", "l_shape", all, hole, {1, 12, 6}},
        {"hole two triangles", "two_triangles", all, hole, {1, 10, 6}},
        {"hole textured quad", "textured_quad", all, hole, {1, 8, 4}},
    };
    for (const Case &c : cases)
        edit_case::check_round_trip(c);
}

// A quad squashed onto a line: it has corners but no area.
void select_flattened(VorlObject *quad)
{
    for (Vertex *vertex : edit_case::vertices_of(quad))
        vertex->position.y = 0;
    edit_case::select_all_surfaces(quad);
}

TEST_F(SurfaceRings, RefusalsChangeNothingAndPushNothing)
{
    auto bevel = [] { selected_surfaces_bevel(); };
    auto indent = [] { selected_surfaces_indent(); };
    auto spike = [] { selected_spike_surfaces(); };
    auto hole = [] { selected_surfaces_make_hole(); };
    const edit_case::Counts quad = {1, 4, 1};
    const struct {
        Case c;
        const char *message;
    } refusals[] = {
        {{"bevel nothing", "cube", nullptr, bevel, {}}, "surface bevel: no surfaces selected"},
        {{"indent nothing", "cube", nullptr, indent, {}}, "surface indent: no surfaces selected"},
        {{"spike nothing", "cube", nullptr, spike, {}}, "Spike: no whole surfaces selected."},
        {{"hole nothing", "cube", nullptr, hole, {}}, "surface make hole - no surfaces selected"},
        // One vertex does not make a whole surface.
        {{"bevel one vertex",
          "cube",
          [](VorlObject *o) { edit_case::select_vertices({edit_case::vertices_of(o)[0]}); },
          bevel,
          {}},
         "surface bevel: no surfaces selected"},
        {{"bevel flat quad", "textured_quad", select_flattened, bevel, quad},
         "Surface bevel error: need a surface with non-zero area"},
        {{"indent flat quad", "textured_quad", select_flattened, indent, quad},
         "Surface bevel error: need a surface with non-zero area"},
        {{"spike flat quad", "textured_quad", select_flattened, spike, quad}, "no surfaces spiked"},
        {{"hole flat quad", "textured_quad", select_flattened, hole, quad},
         "make hole - no polygon with an area selected, 1 surfaces skipped"},
    };
    for (const auto &refusal : refusals)
        edit_case::check_refused(refusal.c, refusal.message);

    prefs.hole_percent = -1;
    edit_case::check_refused({"hole -1 percent", "textured_quad",
                              [](VorlObject *o) { edit_case::select_all_surfaces(o); }, hole, quad},
                             "the hole % setting is less than zero - set it to a positive number");
}

// A bevelled cube is still closed, every edge between exactly two surfaces
// that agree on the outside, and every surface faces away from the middle.
TEST_F(SurfaceRings, BevelledCubeStaysClosedWithOutwardNormals)
{
    VorlObject *cube = edit_case::build("cube");
    edit_case::select_all_surfaces(cube);
    ASSERT_EQ(selected_surfaces_bevel(), 1);
    EXPECT_EQ(cube->numsurface, 30);
    EXPECT_TRUE(open_edges(cube).empty());
    EXPECT_TRUE(normals_face_away_from(cube, {0.5f, 0.5f, 0.5f}));
    // The caps are the selection, each pushed out by bevel_out.
    const auto caps = selected_outlines(cube);
    ASSERT_EQ(caps.size(), 6u);
    for (const auto &cap : caps)
        for (const point3_t &p : cap) {
            const float far =
                std::max({std::fabs(p.x - 0.5f), std::fabs(p.y - 0.5f), std::fabs(p.z - 0.5f)});
            EXPECT_NEAR(far, 0.55f, 1e-6);
        }
}

// The hole's inner ring is the only open border; the rest stays closed.
TEST_F(SurfaceRings, HoleLeavesOnlyItsRingOpen)
{
    VorlObject *cube = edit_case::build("cube");
    select_cube_top(cube);
    ASSERT_EQ(selected_surfaces_make_hole(), 1);
    const auto open = open_edges(cube);
    ASSERT_EQ(open.size(), 4u);
    for (const auto &edge : open) {
        const point3_t a = edge.first->position, b = edge.second->position;
        EXPECT_EQ(a.z, 1.0f);
        EXPECT_EQ(b.z, 1.0f);
        // The inner square of half the size: corners 0.25 and 0.75.
        for (float c : {a.x, a.y, b.x, b.y})
            EXPECT_TRUE(c == 0.25f || c == 0.75f) << c;
    }
    EXPECT_TRUE(normals_face_away_from(cube, {0.5f, 0.5f, 0.5f}));
}

// The tip lies on the normal through the centre at spike_factor; with 0 the
// triangles lie flat and meet at the centre. The quad stands in the plane
// x = y, whose normal sums to 0.
TEST_F(SurfaceRings, SpikeTipLiesOnTheNormalAtTheSetDistance)
{
    const std::vector<point3_t> slanted = {{0, 0, 0}, {1, 1, 0}, {1, 1, 1}, {0, 0, 1}};
    const float root_half = std::sqrt(0.5f);
    for (float factor : {0.2f, 0.0f, -0.5f}) {
        SCOPED_TRACE(factor);
        prefs.spike_factor = factor;
        VorlObject *object = selected_polygon(slanted);
        ASSERT_EQ(selected_spike_surfaces(), 1);
        ASSERT_EQ(object->numsurface, 4);
        Vertex *tip = edit_case::vertices_of(object)[0];
        expect_near(tip->position, {0.5f + factor * root_half, 0.5f - factor * root_half, 0.5f},
                    "tip");
        for (Surface *triangle : edit_case::surfaces_of(object)) {
            EXPECT_EQ(corner_vertex(list_seekto(triangle->corners, 2)), tip);
            EXPECT_TRUE(triangle->selected);
        }
    }
}

// Indent of a unit square: each inner corner 0.1 from its corner along the
// bisector, in the plane; the cap is selected.
TEST_F(SurfaceRings, IndentOfASquareMovesEachCornerAlongItsBisector)
{
    prefs.indent_distance = 0.1;
    VorlObject *square = selected_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    ASSERT_EQ(selected_surfaces_indent(), 1);
    EXPECT_EQ(square->numsurface, 5);
    const auto caps = selected_outlines(square);
    ASSERT_EQ(caps.size(), 1u);
    const float d = 0.1f / std::sqrt(2.0f);
    const point3_t want[4] = {{d, d, 0}, {1 - d, d, 0}, {1 - d, 1 - d, 0}, {d, 1 - d, 0}};
    ASSERT_EQ(caps[0].size(), 4u);
    for (int k = 0; k < 4; k++)
        expect_near(caps[0][k], want[k], "inner corner");
}

// A square in the plane x = y bevels like any other: in by bevel_indent
// along the bisectors and out by bevel_out along the normal.
TEST_F(SurfaceRings, BevelOfASquareInThePlaneXEqualsY)
{
    VorlObject *square = selected_polygon({{0, 0, 0}, {1, 1, 0}, {1, 1, 1}, {0, 0, 1}});
    testing::internal::CaptureStdout();
    ASSERT_EQ(selected_surfaces_bevel(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("non-zero area"), std::string::npos);
    const auto caps = selected_outlines(square);
    ASSERT_EQ(caps.size(), 1u);
    // Normal (1, -1, 0) / sqrt 2; the first corner's bisector (1, 1, sqrt 2) / 2.
    const float n = 0.05f / std::sqrt(2.0f), b = 0.05f / 2;
    expect_near(caps[0][0], {n + b, -n + b, b * std::sqrt(2.0f)}, "first inner corner");
    EXPECT_EQ(open_edges(square).size(), 4u); // the old outline, the only border
}

// The L-shape's inner outline stays inside it, whichever corner comes
// first, the reflex one (1, 1) included; every inner corner lies inset away
// from its corner.
TEST_F(SurfaceRings, InnerOutlineOfAnLShapeStaysInside)
{
    const std::vector<point3_t> l_shape = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0},
                                           {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    prefs.indent_distance = 0.1;
    for (size_t first = 0; first < l_shape.size(); first++) {
        SCOPED_TRACE(first);
        std::vector<point3_t> outline;
        for (size_t k = 0; k < l_shape.size(); k++)
            outline.push_back(l_shape[(first + k) % l_shape.size()]);
        VorlObject *object = selected_polygon(outline);
        ASSERT_EQ(selected_surfaces_indent(), 1);
        const auto caps = selected_outlines(object);
        ASSERT_EQ(caps.size(), 1u);
        ASSERT_EQ(caps[0].size(), outline.size());
        for (size_t k = 0; k < outline.size(); k++) {
            EXPECT_TRUE(inside(l_shape, caps[0][k].x, caps[0][k].y))
                << caps[0][k].x << " " << caps[0][k].y;
            EXPECT_NEAR(distance(caps[0][k], outline[k]), 0.1, 1e-6);
        }
    }
}

// A corner on a straight edge does not turn: it takes the offsets of its
// neighbours, weighted by distance, also when it is the first corner.
TEST_F(SurfaceRings, CornersOnAStraightEdgeAreInterpolated)
{
    prefs.indent_distance = 0.1;
    const float d = 0.1f / std::sqrt(2.0f);
    VorlObject *object = selected_polygon({{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    ASSERT_EQ(selected_surfaces_indent(), 1);
    const auto caps = selected_outlines(object);
    ASSERT_EQ(caps.size(), 1u);
    expect_near(caps[0][0], {1, d, 0}, "the middle of the first edge");
    expect_near(caps[0][1], {2 - d, d, 0}, "the next corner");
}

// The ring at 50 % lies inside, at 150 % outside with its quads reversed:
// either way they face as the square did.
TEST_F(SurfaceRings, HoleRingInsideAndOutsideFacesTheSameWay)
{
    for (int percent : {50, 150}) {
        SCOPED_TRACE(percent);
        prefs.hole_percent = percent;
        VorlObject *square = selected_polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
        ASSERT_EQ(selected_surfaces_make_hole(), 1);
        ASSERT_EQ(square->numsurface, 4);
        const float near = 1 - percent / 100.0f;
        for (Surface *quad : edit_case::surfaces_of(square)) {
            surface_calc_normal(quad);
            EXPECT_GT(quad->normal.z, 0.99f);
            EXPECT_TRUE(quad->selected);
        }
        std::set<float> xs;
        for (Vertex *vertex : edit_case::vertices_of(square))
            xs.insert(vertex->position.x);
        EXPECT_EQ(xs, (std::set<float>{0, 2, near, 2 - near}));
    }
}

// Only the surfaces that got a ring leave: a closed line selected with a
// quad stays, and the status line counts it.
TEST_F(SurfaceRings, HoleKeepsSurfacesWithoutARing)
{
    VorlObject *object = selected_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Surface *line = new_surface();
    for (Vertex *vertex : edit_case::vertices_of(object))
        surface_add_vertex(line, vertex, 0, 0);
    line->type = SURFACE_CLOSEDLINE;
    object_add_surface(object, line);
    edit_case::select_all_surfaces(object);
    UiSink ui;
    ASSERT_EQ(selected_surfaces_make_hole(), 1);
    EXPECT_EQ(object->numsurface, 5);
    EXPECT_EQ(list_index(object->surfacelist, line) >= 0, true);
    const auto said = ui.messages();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[said.size() - 2], "make hole - done");
    EXPECT_EQ(said.back(), "make hole - 1 surfaces skipped (not polygons with an area)");
    UNDO();
    EXPECT_EQ(object->numsurface, 2);
}

// A polygon of the largest corner count (a star, so that every corner
// turns), built behind its tails: every command handles it, in time linear
// in its corners, and undo gives it back. The spike lies flat: a tip among
// that many different normals is slow to smooth.
TEST_F(SurfaceRings, PolygonOfTheLargestCornerCount)
{
    const int n = kMaxSurfaceCorners;
    prefs.spike_factor = 0;
    auto star = [n] {
        fixture::reset_scene();
        VorlObject *object = vorl_new_object();
        Surface *surface = new_surface();
        listitem *vertex_tail = nullptr, *corner_tail = nullptr;
        for (int k = 0; k < n; k++) {
            const double a = 2 * M_PI * k / n, r = k % 2 ? 90 : 100;
            Vertex *vertex = new_vertex_set(float(r * std::cos(a)), float(r * std::sin(a)), 0);
            vertex_tail = vorl_object_add_vertex_fast(object, vertex, vertex_tail);
            corner_tail = surface_add_vertex_fast(surface, vertex, 0, 0, corner_tail);
        }
        object_add_surface(object, surface);
        object_calc_normals_force(object);
        fixture::add_to_world(object);
        edit_case::select_all_surfaces(object);
        return object;
    };
    const struct {
        int (*run)();
        int vertices, surfaces;
    } commands[] = {
        {selected_surfaces_bevel, 2 * n, n + 1},
        {selected_spike_surfaces, n + 1, n},
        {selected_surfaces_make_hole, 2 * n, n},
    };
    for (const auto &command : commands) {
        VorlObject *object = star();
        ASSERT_EQ(command.run(), 1);
        EXPECT_EQ(object->numvert, command.vertices);
        EXPECT_EQ(object->numsurface, command.surfaces);
        UNDO();
        EXPECT_EQ(object->numvert, n);
        EXPECT_EQ(object->numsurface, 1);
    }
}

// The exported functions fill the caller's lists, newest first, and leave
// the replaced surface out (bevel) or in (make hole).
TEST_F(SurfaceRings, ExportedFunctionsFillTheCallersLists)
{
    VorlObject *object = selected_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Surface *square = edit_case::surfaces_of(object)[0];
    listitem *vertices = nullptr, *surfaces = nullptr, *removed_vertices = nullptr,
             *removed = nullptr;
    Surface *cap =
        surface_bevel(object, square, 0.1f, 0, &vertices, &surfaces, &removed_vertices, &removed);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(list_count(vertices), 4);
    EXPECT_EQ(list_count(surfaces), 5);
    EXPECT_EQ(list_last_item(surfaces), cap);
    EXPECT_EQ(removed_vertices, nullptr);
    EXPECT_EQ(list_count(removed), 1);
    EXPECT_EQ(list_index(object->surfacelist, square), -1);
    list_free(&vertices);
    list_free(&surfaces);
    vorl_surfacelist_free(&removed);

    EXPECT_EQ(surface_make_hole(object, cap, 0.5f, 1, &vertices, &surfaces), nullptr);
    EXPECT_EQ(list_count(vertices), 4);
    EXPECT_EQ(list_count(surfaces), 4);
    Surface *inner = surface_make_hole(object, cap, 0.5f, 0, &vertices, &surfaces);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->corner_count, 4);
    EXPECT_EQ(list_count(vertices), 8);
    EXPECT_EQ(list_count(surfaces), 8);
    EXPECT_GE(list_index(object->surfacelist, cap), 0);
    list_free(&vertices);
    list_free(&surfaces);
    clear_selection();
}

} // namespace
