// revolve_mirror_test.cpp: smoothing, revolve and the welded object mirror, through
// undo and redo, their geometry, and their refusals.
#include "modelling/surface_edit_cases.h"

#include "model/bounds.h"
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "modelling/mirror.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

using edit_case::Case;
using edit_case::pick_objects;
using edit_case::select_object;
using edit_case::select_vertices;
using edit_case::surfaces_of;
using edit_case::vertices_of;

point3_t sub(point3_t a, point3_t b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float dot(point3_t a, point3_t b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The area-weighted normal of the corner loop (Newell), its length twice the
// area; counter-clockwise seen from where it points.
point3_t newell(Surface *surface)
{
    point3_t n = {0, 0, 0};
    auto corners = corner_vertices(surface);
    for (size_t i = 0; i < corners.size(); i++) {
        const point3_t &a = corners[i]->position;
        const point3_t &b = corners[(i + 1) % corners.size()]->position;
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

point3_t centroid(Surface *surface)
{
    point3_t sum = {0, 0, 0};
    auto corners = corner_vertices(surface);
    for (Vertex *v : corners)
        sum = {sum.x + v->position.x, sum.y + v->position.y, sum.z + v->position.z};
    const float n = float(corners.size());
    return {sum.x / n, sum.y / n, sum.z / n};
}

// Each directed edge of the surfaces with the number of surfaces running it.
std::map<std::pair<Vertex *, Vertex *>, int> directed_edges(const std::vector<Surface *> &surfaces)
{
    std::map<std::pair<Vertex *, Vertex *>, int> edges;
    for (Surface *s : surfaces) {
        auto corners = corner_vertices(s);
        for (size_t i = 0; i < corners.size(); i++)
            edges[{corners[i], corners[(i + 1) % corners.size()]}]++;
    }
    return edges;
}

// Every edge is run once each way: a closed surface, consistently turned.
void expect_closed_and_consistent(const std::vector<Surface *> &surfaces)
{
    auto edges = directed_edges(surfaces);
    for (const auto &[edge, count] : edges) {
        EXPECT_EQ(count, 1) << "an edge run twice the same way";
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "an open edge";
    }
}

// Vertices of the list at the same position.
int coincident_pairs(const std::vector<Vertex *> &vertices)
{
    std::map<std::tuple<float, float, float>, int> at;
    int pairs = 0;
    for (Vertex *v : vertices)
        pairs += at[{v->position.x, v->position.y, v->position.z}]++;
    return pairs;
}

std::vector<Vertex *> used_vertices(const std::vector<Surface *> &surfaces)
{
    std::set<Vertex *> used;
    for (Surface *s : surfaces)
        for (Vertex *v : corner_vertices(s))
            used.insert(v);
    return {used.begin(), used.end()};
}

// Sets the revolve preferences for the life of the value.
class RevolvePrefs {
public:
    RevolvePrefs(int degrees, int segments, double offset)
        : degrees_(prefs.revolve_degs), segments_(prefs.revolve_segments),
          offset_(prefs.revolve_offset)
    {
        prefs.revolve_degs = degrees;
        prefs.revolve_segments = segments;
        prefs.revolve_offset = offset;
    }
    ~RevolvePrefs()
    {
        prefs.revolve_degs = degrees_;
        prefs.revolve_segments = segments_;
        prefs.revolve_offset = offset_;
    }

private:
    int degrees_;
    int segments_;
    double offset_;
};

// An open line profile in the XY plane, added to the world.
VorlObject *add_line_profile(const std::vector<point3_t> &points)
{
    std::vector<int> order;
    for (size_t i = 0; i < points.size(); i++)
        order.push_back(int(i));
    VorlObject *line = fixture::add_to_world(fixture::mesh("profile", points, {order}));
    surfaces_of(line)[0]->type = SURFACE_LINE;
    return line;
}

// The revolve of the square about y: the profile's 4 vertices and 4 more
// per ring; per step one quad per edge of the square, and the square and
// the last ring's copy as caps.
TEST(RevolveMirror, EveryCommandRoundTrips)
{
    auto revolve = [](int degrees, int segments, double offset) {
        return [=] {
            RevolvePrefs set(degrees, segments, offset);
            rotate_form_selected_objects(1);
        };
    };
    const Case cases[] = {
        {"revolve a square 360 degrees in 12", "square", select_object, revolve(360, 12, 0),
         {1, 4 + 12 * 4, 12 * 4 + 2}},
        {"revolve a square 90 degrees in 3", "square", select_object, revolve(90, 3, 0),
         {1, 4 + 3 * 4, 3 * 4 + 2}},
        {"revolve a square once round as a helix", "square", select_object, revolve(360, 12, 1),
         {1, 4 + 12 * 4, 12 * 4 + 2}},
        {"revolve a square in one step", "square", select_object, revolve(360, 1, 0),
         {1, 4 + 4, 4 + 2}},
        {"revolve an object and its selected child once each", "square",
         [](VorlObject *square) {
             pick_objects({square, fixture::add(square, fixture::mesh("child",
                                                                      {{3, 0, 0}, {4, 0, 0}, {4, 1, 0}},
                                                                      {{0, 1, 2}}))});
         },
         revolve(180, 2, 0), {2, (4 + 2 * 4) + (3 + 2 * 3), (2 * 4 + 2) + (2 * 3 + 2)}},
        {"revolve a line profile: no line left, the axis vertices give triangles", "square",
         [](VorlObject *) {
             select_object(add_line_profile({{0, 0, 0}, {1, 1, 0}, {0, 2, 0}}));
         },
         revolve(360, 12, 0), {2, 4 + 3 + 12 * 3, 1 + 12 * 2}},
        {"smooth every vertex of the grid", "grid",
         [](VorlObject *grid) { select_vertices(vertices_of(grid)); },
         [] { selected_smooth_vertices(); }, {1, 16, 9}},
        {"smooth the cube in object mode", "cube", select_object,
         [] { selected_smooth_vertices(); }, {1, 8, 6}},
        {"mirror the open box across its top: the rim is shared", "open_box", select_object,
         [] { selected_object_mirror(2); }, {1, 8 + 4, 5 + 5}},
        {"mirror the open box across its bottom", "open_box", select_object,
         [] { selected_object_mirror(5); }, {1, 8 + 4, 5 + 5}},
        {"mirror an object and its selected child once each", "square",
         [](VorlObject *square) {
             pick_objects({square, fixture::add(square, fixture::triangle("child", {1, 0, 0}))});
         },
         // x = 1: two vertices of each on the plane
         [] { selected_object_mirror(3); }, {2, (4 + 2) + (3 + 1), 2 + 2}},
    };
    for (const Case &c : cases)
        edit_case::check_round_trip(c);
    fixture::reset_scene();
}

// Refused commands leave the scene and push nothing, so older steps stay.
TEST(RevolveMirror, RefusalsPushNothing)
{
    const struct {
        Case c;
        const char *message;
    } refusals[] = {
        {{"revolve zero degrees", "square", select_object,
          [] {
              RevolvePrefs set(0, 12, 0);
              rotate_form_selected_objects(1);
          },
          {}},
         "The setting 'revolve degrees' is out of range (should be above 0)"},
        {{"revolve zero segments", "square", select_object,
          [] {
              RevolvePrefs set(360, 0, 0);
              rotate_form_selected_objects(1);
          },
          {}},
         "The setting 'revolve segments' is out of range (should be above 0)"},
        {{"revolve negative segments", "square", select_object,
          [] { rotate_form_selected_objects_param(1, 360, -3, 0); }, {}},
         "The setting 'revolve segments' is out of range (should be above 0)"},
        {{"revolve 2^31 - 1 segments", "square", select_object,
          [] { rotate_form_selected_objects_param(1, 360, 2147483647, 0); }, {}},
         "The setting 'revolve segments' is out of range (should be 1024 or fewer)"},
        {{"revolve about axis 3", "square", select_object,
          [] { rotate_form_selected_objects(3); }, {}},
         "revolve: axis must be 0, 1 or 2"},
        {{"revolve nothing", "square", nullptr, [] { rotate_form_selected_objects(1); }, {}},
         "revolve: no objects selected"},
        {{"mirror code 6", "square", select_object, [] { selected_object_mirror(6); }, {}},
         "object mirror: the code must be 0 to 5"},
        {{"mirror code -1", "square", select_object, [] { selected_object_mirror(-1); }, {}},
         "object mirror: the code must be 0 to 5"},
        {{"mirror nothing", "square", nullptr, [] { selected_object_mirror(0); }, {}},
         "object mirror: no objects selected"},
        {{"mirror a light", "square",
          [](VorlObject *) { select_object(fixture::add_to_world(fixture::light("lamp"))); },
          [] { selected_object_mirror(0); }, {}},
         "object mirror: nothing to mirror"},
    };
    for (const auto &r : refusals)
        edit_case::check_refused_keeps_older_step(r.c, r.message);
    // Smoothing nothing pushes nothing either.
    edit_case::build("grid");
    selectmode = kSelectVertex;
    clear_selection();
    EXPECT_EQ(selected_smooth_vertices(), 0);
    EXPECT_EQ(undo_count, 0);
    fixture::reset_scene();
}

// A full turn: the walls close on the profile itself, over the profile and
// rings 1 to 11 with no two vertices at one point; ring 12 is added but
// only the end cap, coincident with the square and facing the other way,
// uses it. Every wall faces away from the circle through the square's
// centre.
TEST(RevolveMirror, FullTurnClosesAndFacesOutwards)
{
    VorlObject *square = edit_case::build("square");
    Surface *start = surfaces_of(square)[0];
    select_object(square);
    RevolvePrefs set(360, 12, 0);
    ASSERT_EQ(rotate_form_selected_objects(1), 1);
    std::vector<Surface *> walls;
    Surface *end = nullptr;
    for (Surface *s : surfaces_of(square)) {
        if (s == start)
            continue;
        if (std::fabs(centroid(s).z) < 1e-5 && centroid(s).x > 0)
            end = s;
        else
            walls.push_back(s);
    }
    ASSERT_EQ(walls.size(), 48u);
    ASSERT_NE(end, nullptr);
    expect_closed_and_consistent(walls);
    const std::vector<Vertex *> used = used_vertices(walls);
    EXPECT_EQ(used.size(), 48u);
    EXPECT_EQ(coincident_pairs(used), 0);
    for (Surface *wall : walls) {
        const point3_t c = centroid(wall);
        const float r = std::sqrt(c.x * c.x + c.z * c.z);
        const point3_t on_circle = {1.5f * c.x / r, 0.5f, 1.5f * c.z / r};
        EXPECT_GT(dot(newell(wall), sub(c, on_circle)), 0.5f);
    }
    // The end cap: on ring 12, which nothing else uses, facing -z.
    std::set<Vertex *> used_set(used.begin(), used.end());
    for (Vertex *v : corner_vertices(end))
        EXPECT_EQ(used_set.count(v), 0u);
    EXPECT_LT(newell(end).z, -0.99f);
    EXPECT_GT(newell(start).z, 0.99f);
    EXPECT_EQ(list_count(square->vertexlist), 52);
    fixture::reset_scene();
}

// Part of a turn: walls and both caps make one closed solid facing out.
TEST(RevolveMirror, QuarterTurnIsAClosedSolid)
{
    VorlObject *square = edit_case::build("square");
    select_object(square);
    ASSERT_EQ(rotate_form_selected_objects_param(1, 90, 3, 0), 1);
    expect_closed_and_consistent(surfaces_of(square));
    // The end cap lies in x = 0 (a quarter turn about y takes +x to -z).
    for (Surface *s : surfaces_of(square))
        if (std::fabs(centroid(s).x) < 1e-5) {
            EXPECT_LT(newell(s).x, -0.99f);
            EXPECT_NEAR(centroid(s).z, -1.5f, 1e-5);
        }
    fixture::reset_scene();
}

// With an offset the last ring lies one offset along the axis from the
// profile, and nothing links it back.
TEST(RevolveMirror, OffsetMakesAHelix)
{
    VorlObject *square = edit_case::build("square");
    const std::vector<Vertex *> profile = vertices_of(square);
    select_object(square);
    ASSERT_EQ(rotate_form_selected_objects_param(1, 360, 12, 2), 1);
    const std::vector<Vertex *> all = vertices_of(square);
    ASSERT_EQ(all.size(), 52u);
    for (size_t i = 0; i < 4; i++) {
        const Vertex *last = all[48 + i];
        EXPECT_NEAR(last->position.x, profile[i]->position.x, 1e-5);
        EXPECT_NEAR(last->position.y, profile[i]->position.y + 2, 1e-5);
        EXPECT_NEAR(last->position.z, profile[i]->position.z, 1e-5);
    }
    // Open at both ends: the square and the end cap close it.
    expect_closed_and_consistent(surfaces_of(square));
    fixture::reset_scene();
}

// A copy keeps its source's flags and numbers but never its weights.
TEST(RevolveMirror, RotatedCopiesOwnTheirData)
{
    Vertex *source = new_vertex_set(1, 2, 3);
    source->selected = 1;
    vorl_vertex_set_joint(source, 7);
    vertex_weights_to_change(source)->append(vertex_weight_t{});
    listitem *list = nullptr;
    list_add_item(&list, source);
    set_global_matrix_rotate(0, 0, float(M_PI / 2));
    listitem *copies = copy_pointlist_rotate(list);
    set_global_matrix_rotate(0, 0, 0);
    ASSERT_EQ(list_count(copies), 1);
    Vertex *copy = static_cast<Vertex *>(copies->data);
    EXPECT_NEAR(copy->position.x, -2, 1e-6);
    EXPECT_NEAR(copy->position.y, 1, 1e-6);
    EXPECT_EQ(copy->selected, 1);
    EXPECT_EQ(vorl_vertex_get_joint(copy), 7);
    EXPECT_EQ(vertex_weights(copy).count, 0);
    EXPECT_EQ(copy->subdivision_data, nullptr);
    vorl_vertexlist_free(&copies);
    vorl_vertexlist_free(&list);
}

// Mirrored across its open top, the box closes: the rim is shared, no two
// vertices meet, and every surface faces away from the centre.
TEST(RevolveMirror, MirrorWeldsAlongThePlane)
{
    VorlObject *box = edit_case::build("open_box");
    select_object(box);
    ASSERT_EQ(selected_object_mirror(2), 1);
    EXPECT_EQ(coincident_pairs(vertices_of(box)), 0);
    expect_closed_and_consistent(surfaces_of(box));
    for (Surface *s : surfaces_of(box))
        EXPECT_GT(dot(newell(s), sub(centroid(s), {0.5f, 0.5f, 1})), 0.4f);
    fixture::reset_scene();
}

// The plane of each code: 0-2 the box's maximum side, 3-5 its minimum, 6-8
// the origin. A vertex 1e-6 off the plane gets an image of its own.
TEST(RevolveMirror, EachCodeMirrorsAcrossItsPlane)
{
    const point3_t min = {-1, -2, -3}, max = {4, 5, 6};
    const struct {
        int code, axis;
        float plane;
    } rows[] = {{0, 0, 4},  {1, 1, 5},  {2, 2, 6}, {3, 0, -1}, {4, 1, -2},
                {5, 2, -3}, {6, 0, 0}, {7, 1, 0}, {8, 2, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.code);
        fixture::reset_scene();
        point3_t on = {1, 1, 1}, off = {1, 1, 1};
        (&on.x)[row.axis] = row.plane;
        (&off.x)[row.axis] = row.plane + 1e-6f;
        VorlObject *object = fixture::add_to_world(
            fixture::mesh("o", {on, off, {0.5f, 0.25f, 0.125f}}, {{0, 1, 2}}));
        listitem *vertices = nullptr, *surfaces = nullptr;
        point3_t lo = min, hi = max;
        ASSERT_EQ(object_mirror(object, row.code, &lo, &hi, &vertices, &surfaces), 1);
        ASSERT_EQ(list_count(vertices), 2);
        ASSERT_EQ(list_count(surfaces), 1);
        const Vertex *image = static_cast<Vertex *>(vertices->data);
        EXPECT_NEAR((&image->position.x)[row.axis], row.plane - 1e-6f, 1e-5);
        const Vertex *third = static_cast<Vertex *>(vertices->next->data);
        const float source[] = {0.5f, 0.25f, 0.125f};
        EXPECT_FLOAT_EQ((&third->position.x)[row.axis], 2 * row.plane - source[row.axis]);
        list_free(&vertices);
        list_free(&surfaces);
    }
    // Any other code copies everything in place, facing the other way.
    fixture::reset_scene();
    VorlObject *triangle = fixture::add_to_world(fixture::triangle("t"));
    listitem *vertices = nullptr, *surfaces = nullptr;
    point3_t lo = min, hi = max;
    object_mirror(triangle, 9, &lo, &hi, &vertices, &surfaces);
    EXPECT_EQ(list_count(vertices), 3);
    ASSERT_EQ(list_count(surfaces), 1);
    EXPECT_LT(newell(static_cast<Surface *>(surfaces->data)).z, 0);
    list_free(&vertices);
    list_free(&surfaces);
    fixture::reset_scene();
}

// Smoothing uses each surface's centre as the corners give it now: a grid
// vertex raised by 5 without a refresh ends at 2 (its own 5 and a quarter
// of 5 from each of its 4 quads, over 5); a vertex on no surface stays.
TEST(RevolveMirror, SmoothingUsesFreshCentres)
{
    VorlObject *grid = edit_case::build("grid");
    Vertex *inner = vertices_of(grid)[5];
    const point3_t was = inner->position;
    inner->position.z = 5;
    inner->dirty = 0;
    point3_t far = {9, 9, 9};
    Vertex *lone = object_add_new_vertex(grid, &far);
    select_vertices({inner, lone});
    ASSERT_EQ(selected_smooth_vertices(), 1);
    EXPECT_FLOAT_EQ(inner->position.x, was.x);
    EXPECT_FLOAT_EQ(inner->position.y, was.y);
    EXPECT_FLOAT_EQ(inner->position.z, 2);
    EXPECT_EQ(lone->position.x, 9);
    EXPECT_EQ(lone->position.z, 9);
    EXPECT_EQ(undo_count, 1);
    fixture::reset_scene();
}

} // namespace
