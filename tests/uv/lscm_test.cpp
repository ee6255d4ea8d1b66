// lscm_test.cpp: conformal unwrapping of whole objects: flat meshes keep their
// angles, curved ones lose fewer than by a planar projection, the awkward
// objects give finite coordinates, and the step goes through undo and redo.
#include "uv/lscm.h"
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include "support/commands.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"
#include "uv/undo_scene.h"
#include "uv/uv_edit_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using UV = std::pair<double, double>;

class Unwrap : public UndoScene {
protected:
    // Object mode, the objects selected in order.
    void select(const std::vector<VorlObject *> &objects)
    {
        selectmode = kSelectObject;
        clear_selection();
        for (VorlObject *object : objects)
            vorl_select_object(object);
    }
    // select, then object_lscm. Results: what it printed on standard error.
    std::string unwrap(const std::vector<VorlObject *> &objects)
    {
        select(objects);
        ui.clear();
        testing::internal::CaptureStderr();
        selected_object_lscm();
        return testing::internal::GetCapturedStderr();
    }

    UiSink ui;
};

svertex_t *corner_at(listitem *link)
{
    return static_cast<svertex_t *>(link->data);
}

// The u, v of every vertex that has a corner; every corner of a vertex
// must hold the same.
std::map<Vertex *, UV> uv_of(VorlObject *object)
{
    std::map<Vertex *, UV> uv;
    for (Surface *surface : list_items<Surface>(object->surfacelist))
        for (listitem *c = surface->corners; c; c = c->next) {
            const UV here = {corner_at(c)->u, corner_at(c)->v};
            auto found = uv.emplace(corner_at(c)->vertex, here);
            EXPECT_EQ(found.first->second, here) << "corners of one vertex disagree";
            EXPECT_TRUE(std::isfinite(here.first) && std::isfinite(here.second));
        }
    return uv;
}

// The angle at a between b and c, points of dims coordinates.
double angle(const double *a, const double *b, const double *c, int dims)
{
    double ab = 0, bb = 0, cc = 0;
    for (int i = 0; i < dims; i++) {
        ab += (b[i] - a[i]) * (c[i] - a[i]);
        bb += (b[i] - a[i]) * (b[i] - a[i]);
        cc += (c[i] - a[i]) * (c[i] - a[i]);
    }
    return std::acos(std::max(-1.0, std::min(1.0, ab / std::sqrt(bb * cc))));
}

// |angle in uv - angle in space| over every corner of every fan triangle
// of the object's polygons, for the coordinates given: the largest and the
// mean.
struct Distortion {
    double largest = 0, mean = 0;
};
Distortion distortion(VorlObject *object, const std::map<Vertex *, UV> &uv)
{
    Distortion d;
    int count = 0;
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        const std::vector<Vertex *> v = corner_vertices(surface);
        for (size_t i = 1; i + 1 < v.size(); i++) {
            Vertex *t[3] = {v[0], v[i], v[i + 1]};
            double space[3][3], plane[3][2];
            for (int k = 0; k < 3; k++) {
                space[k][0] = t[k]->position.x;
                space[k][1] = t[k]->position.y;
                space[k][2] = t[k]->position.z;
                plane[k][0] = uv.at(t[k]).first;
                plane[k][1] = uv.at(t[k]).second;
            }
            for (int k = 0; k < 3; k++) {
                const int b = (k + 1) % 3, c = (k + 2) % 3;
                const double error = std::fabs(angle(space[k], space[b], space[c], 3) -
                                               angle(plane[k], plane[b], plane[c], 2));
                d.largest = std::max(d.largest, error);
                d.mean += error;
                count++;
            }
        }
    }
    d.mean /= count;
    return d;
}

// The object's vertices projected on a plane: (position[first], position[second]).
std::map<Vertex *, UV> planar(VorlObject *object, int first, int second)
{
    std::map<Vertex *, UV> uv;
    for (Vertex *v : list_items<Vertex>(object->vertexlist))
        uv[v] = {(&v->position.x)[first], (&v->position.x)[second]};
    return uv;
}

// A 4 x 4 grid of unit quads facing +z, placed at rotation R and origin at.
VorlObject *turned_grid(const float *R, point3_t at)
{
    VorlObject *object = fixture::add_to_world(fixture::grid("grid"));
    fixture::place(object, R, at);
    return object;
}

// A flat grid keeps every angle in any orientation. Where the two pins come
// out as grid vertices 0 (0, 0) and 20 (4, 0) of the projection, the map
// is the similarity taking grid point (x, y) to (y, -x).
TEST_F(Unwrap, FlatGridInAnyOrientationKeepsItsAngles)
{
    const float s = std::sqrt(0.5f);
    struct Case {
        const char *name;
        float R[9];
        bool pins_at_0_and_20;
    };
    static const Case kCases[] = {
        {"facing +z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, true},
        {"turned about x", {1, 0, 0, 0, 0, 1, 0, -1, 0}, true},
        {"turned about y", {0, 0, 1, 0, 1, 0, -1, 0, 0}, false},
        {"oblique", {s, -s, 0, 0.5f, 0.5f, -s, 0.5f, 0.5f, s}, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        VorlObject *grid = turned_grid(c.R, {0.25f, -0.5f, 0.75f});
        unwrap({grid});
        const std::map<Vertex *, UV> uv = uv_of(grid);
        EXPECT_LT(distortion(grid, uv).largest, 1e-6);
        if (!c.pins_at_0_and_20)
            continue;
        const std::vector<Vertex *> v = list_items<Vertex>(grid->vertexlist);
        for (int i = 0; i < 25; i++) {
            SCOPED_TRACE("vertex " + std::to_string(i));
            // The grid's own coordinates, before it was placed.
            const double x = i % 5, y = i / 5;
            EXPECT_NEAR(uv.at(v[i]).first - uv.at(v[0]).first, y, 1e-5);
            EXPECT_NEAR(uv.at(v[i]).second - uv.at(v[0]).second, -x, 1e-5);
        }
    }
}

// The pins stay where the projection put them: the grid in the xy plane at
// (0.25, -0.5) is projected to (y, x), so vertex 0 is pinned at (-0.5,
// 0.25) and vertex 20 at (3.5, 0.25).
TEST_F(Unwrap, PinsKeepTheirProjectedValues)
{
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    VorlObject *grid = turned_grid(identity, {0.25f, -0.5f, 0});
    unwrap({grid});
    const std::vector<Vertex *> v = list_items<Vertex>(grid->vertexlist);
    const std::map<Vertex *, UV> uv = uv_of(grid);
    EXPECT_EQ(uv.at(v[0]), UV(-0.5f, 0.25f));
    EXPECT_EQ(uv.at(v[20]), UV(3.5f, 0.25f));
}

// A cylinder cut open along a line of doubled vertices is flat pieces that
// unroll exactly; a hemisphere cannot, but loses far fewer angles than its
// projection on the rim's plane.
TEST_F(Unwrap, CurvedMeshesLoseFewerAnglesThanAProjection)
{
    const int segments = 24, rings = 6;
    std::vector<point3_t> points;
    for (int ring = 0; ring <= rings; ring++)
        for (int i = 0; i <= segments; i++) {
            const double turn = 2 * M_PI * (i % segments) / segments;
            points.push_back({float(std::cos(turn)), float(std::sin(turn)), 0.5f * ring});
        }
    std::vector<std::vector<int>> quads;
    for (int ring = 0; ring < rings; ring++)
        for (int i = 0; i < segments; i++) {
            const int at = ring * (segments + 1) + i;
            quads.push_back({at, at + 1, at + segments + 2, at + segments + 1});
        }
    VorlObject *cylinder = fixture::add_to_world(fixture::mesh("cylinder", points, quads));
    unwrap({cylinder});
    const Distortion rolled = distortion(cylinder, uv_of(cylinder));
    EXPECT_LT(rolled.largest, 1e-5);
    EXPECT_GT(distortion(cylinder, planar(cylinder, 0, 2)).mean, 0.1);

    fixture::reset_scene();
    VorlObject *dome = fixture::add_to_world(fixture::hemisphere("dome", 32, 8));
    unwrap({dome});
    const double unwrapped = distortion(dome, uv_of(dome)).mean;
    const double projected = distortion(dome, planar(dome, 0, 1)).mean;
    EXPECT_LT(unwrapped, 0.5 * projected) << unwrapped << " against " << projected;
}

// Objects the map has nothing to solve for get the projection on the plane
// across their smallest extent (the first of equal ones in x, y, z order),
// u along the larger of the other two: a line from the origin to P, whose
// corner at P gets (2, 1) in every case.
TEST_F(Unwrap, LinesGetTheProjectionAcrossTheSmallestExtent)
{
    static const point3_t kEnds[] = {
        {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {2, 0, 1}, {1, 2, 0}, {2, 1, 0},
        // ties
        {1, 2, 1}, {2, 1, 1}, {1, 1, 2},
    };
    for (const point3_t &end : kEnds) {
        SCOPED_TRACE(std::to_string(end.x) + " " + std::to_string(end.y) + " " +
                     std::to_string(end.z));
        fixture::reset_scene();
        VorlObject *line =
            fixture::add_to_world(fixture::mesh("line", {{0, 0, 0}, end}, {{0, 1}}));
        unwrap({line});
        const std::vector<Vertex *> v = list_items<Vertex>(line->vertexlist);
        const std::map<Vertex *, UV> uv = uv_of(line);
        EXPECT_EQ(uv.at(v[0]), UV(0, 0));
        EXPECT_EQ(uv.at(v[1]), UV(2, 1));
        EXPECT_EQ(undo_count, 1);
    }
}

// Degenerate triangles (a repeated corner, three points on a line) and a
// line beside a proper mesh, all in the plane z = x / 2: the mesh keeps its
// angles (its projection would not), the vertices only the others use keep
// their projection, nothing is NaN. A vertex no surface uses changes
// nothing.
TEST_F(Unwrap, DegenerateAndUnusedPartsKeepTheirProjection)
{
    // A quad 0..3 and a triangle 1 4 2 beside it, a sliver 4 5 6 on a line,
    // a triangle 0 1 1, a line 2 7, an unused vertex 8.
    std::vector<point3_t> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},    {0, 1, 0},  {3, 0, 0},
                                    {4, 0.5f, 0}, {5, 1, 0}, {2, 3, 0}, {-4, -4, 0}};
    for (point3_t &p : points)
        p.z = p.x / 2;
    VorlObject *object = fixture::add_to_world(fixture::mesh(
        "mixed", points, {{0, 1, 2, 3}, {1, 4, 2}, {4, 5, 6}, {0, 1, 1}, {2, 7}}));
    unwrap({object});
    const std::vector<Vertex *> v = list_items<Vertex>(object->vertexlist);
    const std::map<Vertex *, UV> uv = uv_of(object);
    // Extents 9, 7 and 4.5: projected to (x, y).
    for (int i : {5, 6, 7}) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_EQ(uv.at(v[i]), UV(points[i].x, points[i].y));
    }
    double flat[5][2];
    for (int k = 0; k < 5; k++)
        flat[k][0] = uv.at(v[k]).first, flat[k][1] = uv.at(v[k]).second;
    // The quad is a rectangle sqrt(1.25) by 1; at vertex 0 its diagonal
    // leaves the long side at atan(1 / sqrt(1.25)).
    EXPECT_NEAR(angle(flat[1], flat[2], flat[0], 2), M_PI / 2, 1e-6);
    EXPECT_NEAR(angle(flat[0], flat[1], flat[2], 2), std::atan(1 / std::sqrt(1.25)), 1e-6);
    // At vertex 4, between 1 (2 sqrt(1.25) away) and 2.
    EXPECT_NEAR(angle(flat[4], flat[1], flat[2], 2), std::atan(1 / (2 * std::sqrt(1.25))), 1e-6);
}

// A closed cube, whose three extents are equal, is projected across x and
// solved to finite coordinates; its pins (vertex 0 at u = z = 0 and vertex
// 4 at u = 1) keep (0, 0) and (1, 0).
TEST_F(Unwrap, CubeWithEqualExtentsGetsFiniteCoordinates)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
    unwrap({cube});
    const std::vector<Vertex *> v = list_items<Vertex>(cube->vertexlist);
    const std::map<Vertex *, UV> uv = uv_of(cube);
    EXPECT_EQ(uv.at(v[0]), UV(0, 0));
    EXPECT_EQ(uv.at(v[4]), UV(1, 0));
}

// Two objects unwrapped together get what each gets alone, in one step;
// an object without vertices is passed over with a line on standard error.
TEST_F(Unwrap, ObjectsAreUnwrappedIndependentlyInOneStep)
{
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    VorlObject *grid = turned_grid(identity, {0, 0, 0});
    VorlObject *dome = fixture::add_to_world(fixture::hemisphere("dome", 12, 4));
    unwrap({grid});
    unwrap({dome});
    const auto grid_alone = uv_of(grid), dome_alone = uv_of(dome);
    while (undo_count)
        UNDO();

    VorlObject *empty = fixture::add_to_world(fixture::mesh("empty", {}, {}));
    const std::string errors = unwrap({dome, empty, grid});
    EXPECT_EQ(undo_count, 1);
    EXPECT_EQ(uv_of(grid), grid_alone);
    EXPECT_EQ(uv_of(dome), dome_alone);
    EXPECT_NE(errors.find("object_lscm: skipped an object without vertices"), std::string::npos)
        << errors;
    for (const char *line : {"Loading ...", "Using Jacobi pre-conditioned conjugate gradient",
                             "Solving ...", "Solver time: ", "Saving ..."})
        EXPECT_NE(errors.find(line), std::string::npos) << line;
}

// Only objects without vertices (or nothing selected): nothing is pushed,
// and the status line says why.
TEST_F(Unwrap, NothingToUnwrapPushesNothing)
{
    VorlObject *empty = fixture::add_to_world(fixture::mesh("empty", {}, {}));
    unwrap({empty});
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"unwrap: no surfaces to unwrap"});
    unwrap({});
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"unwrap: no objects selected"});
    EXPECT_EQ(undo_count, 0);
}

// An editor counting its pictures.
class ShownEditor : public UVEditModel {
public:
    void redisplay() override { shown++; }
    int shown = 0;
};

// The open texture-coordinate editor shows the new coordinates at once:
// its box spans them and it has drawn again.
TEST_F(Unwrap, EditorShowsTheUnwrappedCoordinates)
{
    VorlObject *dome = fixture::add_to_world(fixture::hemisphere("dome", 12, 4));
    select({dome});
    ui.eval("foreach p {.uvedit.info .uvedit.info2 uv_do_sensitivity} {proc $p args {}}");
    ShownEditor editor;
    editor.vorl_selection_changed();
    editor.shown = 0;
    EXPECT_EQ("", answer({"object_lscm"}));
    float min_u = INFINITY, min_v = INFINITY, max_u = -INFINITY, max_v = -INFINITY;
    for (const auto &vertex_uv : uv_of(dome)) {
        min_u = std::min(min_u, (float)vertex_uv.second.first);
        max_u = std::max(max_u, (float)vertex_uv.second.first);
        min_v = std::min(min_v, (float)vertex_uv.second.second);
        max_v = std::max(max_v, (float)vertex_uv.second.second);
    }
    EXPECT_GE(editor.shown, 1);
    EXPECT_EQ(1, editor.box_valid);
    EXPECT_EQ(min_u, editor.box_min_u);
    EXPECT_EQ(min_v, editor.box_min_v);
    EXPECT_EQ(max_u, editor.box_max_u);
    EXPECT_EQ(max_v, editor.box_max_v);
}

// Undo gives back every corner's coordinates exactly, redo the unwrap's.
TEST_F(Unwrap, UndoRestoresExactlyAndRedoRepeats)
{
    VorlObject *dome = fixture::add_to_world(fixture::hemisphere("dome", 12, 4));
    float u = 0.125f;
    for (Surface *surface : list_items<Surface>(dome->surfacelist))
        for (listitem *c = surface->corners; c; c = c->next, u += 0.25f)
            corner_at(c)->u = corner_at(c)->v = u;
    select({dome});
    const std::string before = scene_digest_with_attributes();
    unwrap({dome});
    const std::string after = scene_digest_with_attributes();
    EXPECT_NE(after, before);
    EXPECT_EQ(ui.calls("set_undo_string").back(), "lscm");
    UNDO();
    EXPECT_EQ(scene_digest_with_attributes(), before);
    REDO();
    EXPECT_EQ(scene_digest_with_attributes(), after);
    UNDO();
    EXPECT_EQ(scene_digest_with_attributes(), before);
}

// Misuse of the facet calls ends the program, in release builds too.
TEST(IndexedMeshDeathTest, FacetMisuseEndsTheProgram)
{
    struct Case {
        const char *what;
        void (*misuse)(IndexedMesh &mesh);
        const char *report;
    };
    static const Case kCases[] = {
        {"two facets open", [](IndexedMesh &m) { m.begin_facet(); m.begin_facet(); },
         "Facet\\* IndexedMesh::begin_facet\\(\\): Assertion `!in_facet' failed"},
        {"no facet open", [](IndexedMesh &m) { m.add_vertex_to_facet(0); },
         "Assertion `in_facet' failed"},
        {"no such vertex", [](IndexedMesh &m) { m.begin_facet(); m.add_vertex_to_facet(1); },
         "Assertion `i < vertex.size\\(\\)' failed"},
        {"ended twice", [](IndexedMesh &m) { m.begin_facet(); m.end_facet(); m.end_facet(); },
         "src/lscm:[0-9]+: void IndexedMesh::end_facet\\(\\): Assertion `in_facet' failed"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        IndexedMesh mesh;
        mesh.vertex.resize(1);
        EXPECT_DEATH(c.misuse(mesh), c.report);
    }
}

} // namespace
