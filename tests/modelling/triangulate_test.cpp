// Tests of triangulation with the GLU tessellator (run without DISPLAY: no
// GL context is needed) and of the convexity test.
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/entity.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/triangulate.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/mesh_cleanup.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

struct P2 {
    float x, y;
};

// An object holding one polygon (in the z = 0 plane unless said otherwise).
// Corner i has u = i, v = 10 + i and normal (0, 0, 1 + i); the polygon has
// material 7, flat shading, one side and the stored normal (0, 0, 1).
class Polygon
{
  public:
    VorlObject *object;
    Surface *surface;
    std::vector<Vertex *> vertices;

    explicit Polygon(const std::vector<point3_t> &points)
    {
        init_classes();
        object = vorl_new_object();
        surface = new_surface();
        for (size_t i = 0; i < points.size(); i++) {
            point3_t p = points[i];
            Vertex *vertex = object_add_new_vertex(object, &p);
            vertices.push_back(vertex);
            svertex_t *corner = surface_add_vertex(surface, vertex, float(i), float(10 + i));
            corner->normal = {0, 0, float(1 + i)};
        }
        surface->material = 7;
        surface->smooth = 0;
        surface->twosided = 0;
        surface->normal = {0, 0, 1};
        object_add_surface(object, surface);
    }
    ~Polygon() { object_delete(object); }

    svertex_t *corner(int i) { return surface_get_svertex_at(surface, i); }
};

std::vector<point3_t> flat(const std::vector<P2> &points)
{
    std::vector<point3_t> result;
    for (const P2 &p : points)
        result.push_back({p.x, p.y, 0});
    return result;
}

// Twice the signed area of a triangle seen along z.
float signed_area2(const point3_t &a, const point3_t &b, const point3_t &c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

float polygon_signed_area(const std::vector<point3_t> &points)
{
    float twice = 0;
    for (size_t i = 0; i < points.size(); i++) {
        const point3_t &p = points[i];
        const point3_t &q = points[(i + 1) % points.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return twice / 2;
}

const point3_t &position(Surface *triangle, int i)
{
    return surface_get_vertex(triangle, i)->position;
}

struct TriangulationCase {
    const char *name;
    std::vector<P2> points;
    int triangles; // by the tessellator; 0: it fails (NULL)
    int whole;     // by surface_get_triangulations, which never leaves a part out
};

//   L-hexagon:  (0,2)-(1,2)
//                 |     |
//                 |   (1,1)-(2,1)
//                 |           |
//               (0,0) ----- (2,0)
const TriangulationCase kTriangulationCases[] = {
    {"Triangle", {{0, 0}, {1, 0}, {0, 1}}, 1, 1},
    {"ConvexQuad", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 2, 2},
    {"ClockwiseQuad", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 2, 2},
    {"ConcaveLHexagon", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 4, 4},
    {"ConvexPentagon", {{0, 0}, {2, 0}, {3, 1}, {1, 3}, {-1, 1}}, 3, 3},
    // Edges that cross need a combine callback, which is not given.
    {"SelfIntersectingPentagram", {{0, 3}, {2, -3}, {-3, 1}, {3, 1}, {-2, -3}}, 0, 3},
    {"SelfIntersectingHexagon", {{0, 0}, {4, 0}, {4, 2}, {1, -1}, {1, 3}, {0, 3}}, 0, 4},
    {"TwoCorners", {{0, 0}, {1, 0}}, 0, 0},
    // Zero area: GLU emits nothing and reports no error. Whole, the
    // triangles of distinct corners stay (their edges are the neighbours'),
    // those of two corners at one place go.
    {"CollinearQuad", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0, 2},
    {"CollinearTriangle", {{0, 0}, {1, 1}, {2, 2}}, 0, 1},
    {"OnePointThrice", {{1, 1}, {1, 1}, {1, 1}}, 0, 0},
    // The tessellator merges the two corners at (2, 0) and leaves a
    // triangle out; cut at its corners the square is whole.
    {"RepeatedCorner", {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}, 2, 2},
};

TEST(Triangulate, TrianglesCoverThePolygonWithCopiedCorners)
{
    for (const TriangulationCase &c : kTriangulationCases) {
        for (bool whole : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (whole ? " whole" : " tessellated"));
            std::vector<point3_t> points = flat(c.points);
            Polygon polygon(points);
            const int expect_failed = c.triangles == 0;
            polygon.surface->triangulation_failed = !expect_failed; // must be written
            listitem *triangles = whole ? surface_get_triangulations(polygon.surface)
                                        : surface_tessellated_triangles(polygon.surface);

            EXPECT_EQ(list_count(triangles), whole ? c.whole : c.triangles);
            if (points.size() > 2) {
                EXPECT_EQ(polygon.surface->triangulation_failed, expect_failed);
            }
            // The source stays as it was.
            EXPECT_EQ(int(polygon.surface->corner_count), int(points.size()));
            EXPECT_EQ(polygon.object->numsurface, 1);

            float area = 0, signed_sum = 0;
            const float polygon_area = polygon_signed_area(points);
            for (listitem *link = triangles; link; link = link->next) {
                auto *triangle = static_cast<Surface *>(link->data);
                ASSERT_EQ(triangle->corner_count, 3);
                EXPECT_EQ(triangle->owner, nullptr);
                EXPECT_EQ(triangle->material, 7);
                EXPECT_EQ(triangle->smooth, 0);
                EXPECT_EQ(triangle->twosided, 0);
                EXPECT_EQ(triangle->normal.z, 1.0f);
                for (listitem *c_link = triangle->corners; c_link; c_link = c_link->next) {
                    auto *corner = static_cast<svertex_t *>(c_link->data);
                    svertex_t *source = surface_get_svertex(polygon.surface, corner->vertex);
                    ASSERT_NE(source, nullptr);
                    EXPECT_NE(corner, source);
                    EXPECT_EQ(corner->u, source->u);
                    EXPECT_EQ(corner->v, source->v);
                    EXPECT_EQ(corner->normal.z, source->normal.z);
                    EXPECT_EQ(corner->edge, nullptr);
                }
                float twice = signed_area2(position(triangle, 0), position(triangle, 1),
                                           position(triangle, 2));
                // Each triangle faces the way the polygon does (GLU may emit a
                // flat one: the L-hexagon's (0,2) (2,0) (1,1)); not so where
                // the outline crosses itself.
                if (!expect_failed) {
                    EXPECT_GE(twice * polygon_area, 0.0f);
                }
                area += std::fabs(twice) / 2;
                signed_sum += twice / 2;
            }
            if (!expect_failed) {
                EXPECT_FLOAT_EQ(area, std::fabs(polygon_area));
            }
            // Triangles that close up where the outline does add up to its
            // signed area, whatever its shape.
            EXPECT_NEAR(signed_sum, triangles ? polygon_area : 0.0f, 1e-4f);
            vorl_surfacelist_free(&triangles);
        }
    }
}

TEST(Triangulate, AreaKeptOffTheXYPlane)
{
    // The L-hexagon stood up in the x = 1 plane.
    std::vector<point3_t> points = {{1, 0, 0}, {1, 0, 2}, {1, 1, 2},
                                    {1, 1, 1}, {1, 2, 1}, {1, 2, 0}};
    Polygon polygon(points);
    EXPECT_FLOAT_EQ(vorl_surface_calculate_area(polygon.surface), 3.0f);
}

TEST(Triangulate, RejectedQuadIsSplitAlongFirstDiagonal)
{
    //   bow-tie: 0 (0,0) -> 1 (2,2) -> 2 (2,0) -> 3 (0,2)
    Polygon polygon(flat({{0, 0}, {2, 2}, {2, 0}, {0, 2}}));
    listitem *triangles = surface_get_triangulations(polygon.surface);
    ASSERT_EQ(list_count(triangles), 2);
    static const int kExpected[2][3] = {{0, 1, 2}, {0, 2, 3}};
    int t = 0;
    for (listitem *link = triangles; link; link = link->next, t++) {
        auto *triangle = static_cast<Surface *>(link->data);
        SCOPED_TRACE(t);
        EXPECT_EQ(triangle->material, 7);
        for (int i = 0; i < 3; i++) {
            svertex_t *corner = surface_get_svertex_at(triangle, i);
            svertex_t *source = polygon.corner(kExpected[t][i]);
            EXPECT_EQ(corner->vertex, source->vertex);
            EXPECT_EQ(corner->u, source->u);
            EXPECT_EQ(corner->v, source->v);
            // The split does not copy corner normals.
            EXPECT_EQ(corner->normal.y, 1.0f);
            EXPECT_EQ(corner->normal.z, 0.0f);
        }
    }
    EXPECT_EQ(polygon.surface->triangulation_failed, 1);
    vorl_surfacelist_free(&triangles);
}

// Sloping quads whose two corners differ only along the longest axis of
// the normal, where the tessellator sees them as one corner and gave one
// triangle (a bevel band of a 16-point letter among them): two triangles
// over the corners, facing the quad's way, from either corner.
TEST(Triangulate, QuadWhoseCornersMeetInTheTessellatorsViewGivesTwoTriangles)
{
    const std::vector<std::vector<point3_t>> quads = {
        {{5.53515625f, 10.5429688f, 0}, {4.734375f, 9.9375f, -1.73205078f},
         {4.73828125f, 9.9375f, -1.73205078f}, {5.61328125f, 10.4257812f, 0}},
        // The same turned round by a corner.
        {{5.61328125f, 10.4257812f, 0}, {5.53515625f, 10.5429688f, 0},
         {4.734375f, 9.9375f, -1.73205078f}, {4.73828125f, 9.9375f, -1.73205078f}},
    };
    for (const std::vector<point3_t> &quad : quads) {
        Polygon polygon(quad);
        listitem *triangles = surface_get_triangulations(polygon.surface);
        ASSERT_EQ(list_count(triangles), 2);
        std::vector<int> uses(4, 0);
        for (listitem *link = triangles; link; link = link->next)
            for (int i = 0; i < 3; i++) {
                Vertex *vertex = surface_get_svertex_at(static_cast<Surface *>(link->data), i)->vertex;
                for (int k = 0; k < 4; k++)
                    uses[size_t(k)] += vertex == polygon.vertices[size_t(k)];
            }
        // Two corners on the diagonal, in both triangles; two in one each.
        std::sort(uses.begin(), uses.end());
        EXPECT_EQ(uses, (std::vector<int>{1, 1, 2, 2}));
        EXPECT_EQ(polygon.surface->triangulation_failed, 0);
        vorl_surfacelist_free(&triangles);
    }
}

// A polygon with corners exactly in line along one side (a wall a boolean
// cut): the tessellator gave a flat triangle over the middle corner and one
// spanning that side past it, so the side's edges met the triangles beyond
// only at their ends. Every side of the outline is now an edge of one
// triangle, and no triangle is flat.
TEST(Triangulate, CornersInLineAreCornersOfTheirTriangles)
{
    Polygon polygon({{3.89453125f, 1.9609375f, -1.28284276f},
                     {3.89453125f, 1.9609375f, -1.71715724f},
                     {5.64453125f, 1.9609375f, -1.71715724f},
                     {5.64453125f, 1.9609375f, -1.28284276f},
                     {5.36132812f, 1.9609375f, -1},
                     {5.28700066f, 1.9609375f, -1},
                     {4.17773438f, 1.9609375f, -1}});
    listitem *triangles = surface_get_triangulations(polygon.surface);
    ASSERT_EQ(list_count(triangles), 5);
    const size_t n = polygon.vertices.size();
    std::vector<int> sides(n, 0);
    for (listitem *link = triangles; link; link = link->next) {
        auto *triangle = static_cast<Surface *>(link->data);
        Vertex *v[3];
        for (int i = 0; i < 3; i++)
            v[i] = surface_get_svertex_at(triangle, i)->vertex;
        // Twice the area seen along y, the polygon's normal.
        const point3_t &a = v[0]->position, &b = v[1]->position, &c = v[2]->position;
        const double twice = (double(b.z) - a.z) * (double(c.x) - a.x) -
                             (double(b.x) - a.x) * (double(c.z) - a.z);
        EXPECT_NE(twice, 0) << "a flat triangle";
        for (size_t k = 0; k < n; k++)
            for (int i = 0; i < 3; i++)
                sides[k] += v[i] == polygon.vertices[k] &&
                            v[(i + 1) % 3] == polygon.vertices[(k + 1) % n];
    }
    EXPECT_EQ(sides, std::vector<int>(n, 1));
    vorl_surfacelist_free(&triangles);
}

// GLU's tessellator must never see a NaN or an infinity: it crashes on
// them. Each value goes into one coordinate of one corner of each shape, and
// every way in to the tessellator refuses the polygon.
const float kNonFinite[] = {NAN, INFINITY, -INFINITY};

const std::vector<P2> kGuardShapes[] = {
    {{0, 0}, {1, 0}, {0, 1}},                         // triangle
    {{0, 0}, {2, 0}, {2, 2}, {0, 2}},                 // quad (no split fallback either)
    {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, // L-hexagon
};

TEST(Triangulate, NonFiniteCornerIsNeverTessellated)
{
    for (const std::vector<P2> &shape : kGuardShapes) {
        for (size_t corner = 0; corner < shape.size(); corner++) {
            for (int axis = 0; axis < 3; axis++) {
                for (float value : kNonFinite) {
                    SCOPED_TRACE(testing::Message() << shape.size() << " corners, corner " << corner
                                                    << " axis " << axis << " = " << value);
                    Polygon polygon(flat(shape));
                    point3_t &p = polygon.vertices[corner]->position;
                    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = value;

                    EXPECT_EQ(surface_get_triangulations(polygon.surface), nullptr);
                    EXPECT_EQ(polygon.surface->triangulation_failed, 1);
                    EXPECT_EQ(vorl_surface_calculate_area(polygon.surface), 0.0f);
                    listitem *triangles = vorl_object_get_triangle_surfaces(polygon.object);
                    // A triangle is copied as it stands, without the tessellator.
                    EXPECT_EQ(list_count(triangles), shape.size() == 3 ? 1 : 0);
                    vorl_surfacelist_free(&triangles);
                    EXPECT_EQ(surface_triangulate(polygon.object, polygon.surface), nullptr);
                    EXPECT_EQ(polygon.object->numsurface, 1);
                    EXPECT_EQ(polygon.object->surfacelist->data, polygon.surface);
                }
            }
        }
    }
}

// Finite corners near the float limit, whose sums and products overflow in
// single precision, still reach GLU (which works in double) and triangulate.
TEST(Triangulate, HugeFiniteCornersTriangulate)
{
    const float big = 3e38f;
    Polygon quad({{-big, -big, 0}, {big, -big, 0}, {big, big, 0}, {-big, big, 0}});
    listitem *triangles = surface_get_triangulations(quad.surface);
    EXPECT_EQ(list_count(triangles), 2);
    EXPECT_EQ(quad.surface->triangulation_failed, 0);
    vorl_surfacelist_free(&triangles);
    // Heron's formula overflows: no area, but no NaN either.
    EXPECT_EQ(vorl_surface_calculate_area(quad.surface), 0.0f);

    const float step = 1.5e38f; // the L-hexagon, 2 steps across
    Polygon hexagon(flat(
        {{0, 0}, {2 * step, 0}, {2 * step, step}, {step, step}, {step, 2 * step}, {0, 2 * step}}));
    triangles = surface_get_triangulations(hexagon.surface);
    EXPECT_EQ(list_count(triangles), 4);
    vorl_surfacelist_free(&triangles);
}

TEST(Triangulate, FailureLeavesNoStateForTheNextRun)
{
    init_classes(); // its descriptors live on: registered before counting
    int blocks = get_total_blocks();
    {
        Polygon star(flat({{0, 3}, {2, -3}, {-3, 1}, {3, 1}, {-2, -3}}));
        EXPECT_EQ(surface_tessellated_triangles(star.surface), nullptr);
        listitem *cut = surface_get_triangulations(star.surface);
        EXPECT_EQ(list_count(cut), 3);
        vorl_surfacelist_free(&cut);
        Polygon square(flat({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
        listitem *triangles = surface_get_triangulations(square.surface);
        EXPECT_EQ(list_count(triangles), 2);
        EXPECT_EQ(square.surface->triangulation_failed, 0);
        vorl_surfacelist_free(&triangles);
    }
    EXPECT_EQ(get_total_blocks(), blocks);
}

TEST(Triangulate, SurfaceTriangulateReplacesTheSurfaceInItsObject)
{
    Polygon polygon(flat({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}));
    Surface *other = new_surface();
    surface_add_tri_refs(other, polygon.vertices[0], polygon.vertices[1], polygon.vertices[2]);
    object_add_surface(polygon.object, other);

    listitem *triangles = surface_triangulate(polygon.object, polygon.surface);
    ASSERT_EQ(list_count(triangles), 4);
    EXPECT_EQ(polygon.object->numsurface, 5);
    EXPECT_EQ(list_count(polygon.object->surfacelist), 5);
    EXPECT_EQ(list_index(polygon.object->surfacelist, other), 4); // triangles went in front
    for (listitem *link = triangles; link; link = link->next)
        EXPECT_EQ(static_cast<Surface *>(link->data)->owner, polygon.object);
    list_free(&triangles);

    // A triangle, a surface of another object and a failing polygon change
    // nothing.
    EXPECT_EQ(surface_triangulate(polygon.object, other), nullptr);
    Polygon star(flat({{0, 3}, {2, -3}, {-3, 1}, {3, 1}, {-2, -3}}));
    EXPECT_EQ(surface_triangulate(polygon.object, star.surface), nullptr);
    EXPECT_EQ(surface_triangulate(star.object, star.surface), nullptr);
    EXPECT_EQ(polygon.object->numsurface, 5);
    EXPECT_EQ(star.object->numsurface, 1);
}

struct ConvexCase {
    const char *name;
    std::vector<point3_t> points;
    point3_t normal;
    int convex;
    const char *trace; // the class, as the -debug trace names it
};

const ConvexCase kConvexCases[] = {
    {"CounterClockwiseSquare",
     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
     {0, 0, 1},
     1,
     "Convex Counter-Clockwise\n"},
    {"ClockwiseSquare",
     {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
     {0, 0, 1},
     1,
     "Convex Clockwise\n"},
    {"RepeatedCornerStillConvex",
     {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}},
     {0, 0, 1},
     1,
     "Convex Counter-Clockwise\n"},
    {"ReflexLHexagon",
     {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
     {0, 0, 1},
     0,
     "Not Convex"},
    {"BowTie", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 0, 1}, 0, "Not Convex"},
    // Turns one way throughout, but winds twice.
    {"Pentagram",
     {{0, 3, 0}, {2, -3, 0}, {-3, 1, 0}, {3, 1, 0}, {-2, -3, 0}},
     {0, 0, 1},
     0,
     "Not Convex"},
    {"CollinearBackAndForth",
     {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}},
     {0, 0, 1},
     0,
     "Not Convex Degenerate\n"},
    {"CollinearLine", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 1}, 1, "Convex Degenerate\n"},
    {"OnePoint", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 1}, 1, "Convex Degenerate\n"},
    // Seen along x as (z, y): the square turns clockwise there; seen as
    // (x, y) it would collapse to a line.
    {"SquareAlongX",
     {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}},
     {-1, 0, 0},
     1,
     "Convex Clockwise\n"},
    {"ReflexAlongX",
     {{0, 0, 0}, {0, 0, 2}, {0, 1, 2}, {0, 1, 1}, {0, 2, 1}, {0, 2, 0}},
     {1, 0, 0},
     0,
     "Not Convex"},
    // Seen along y as (x, z).
    {"SquareAlongY",
     {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
     {0, 1, 0},
     1,
     "Convex Counter-Clockwise\n"},
    // A tie counts as z.
    {"TieSeenAsXY",
     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
     {1, 1, 0},
     1,
     "Convex Counter-Clockwise\n"},
    {"TwoCorners", {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1}, 0, ""},
};

TEST(Triangulate, ConvexityClasses)
{
    for (const ConvexCase &c : kConvexCases) {
        SCOPED_TRACE(c.name);
        Polygon polygon(c.points);
        polygon.surface->normal = c.normal;
        int saved_debug = debug;
        debug = 1;
        testing::internal::CaptureStdout();
        int convex = surface_is_convex(polygon.surface);
        std::string out = testing::internal::GetCapturedStdout();
        debug = saved_debug;
        EXPECT_EQ(convex, c.convex);
        // The trace line is "<seconds>.<microseconds> : " and the class.
        std::string text =
            out.substr(out.find(" : ") == std::string::npos ? 0 : out.find(" : ") + 3);
        EXPECT_EQ(text, c.trace) << out;
    }
}

// The command over one object holding a square, the star above, a closed
// line of 5 corners and one of 3, all selected in surface mode.
TEST(TriangulateCommand, DialogCountsWhatWasLeftAloneAndUndoPutsTheSquareBack)
{
    fixture::reset_scene();
    prefs.undo_levels2 = 50;
    VorlObject *object = vorl_new_object();
    auto polygon = [object](const std::vector<P2> &points, int type) {
        Surface *surface = new_surface();
        for (const P2 &p : points) {
            point3_t at = {p.x, p.y, 0};
            surface_add_vertex(surface, object_add_new_vertex_reuse(object, &at), 0, 0);
        }
        surface_set_type(surface, type);
        object_add_surface(object, surface);
        return surface;
    };
    Surface *square = polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, SURFACE_POLYGON);
    polygon({{0, 3}, {2, -3}, {-3, 1}, {3, 1}, {-2, -3}}, SURFACE_POLYGON);
    polygon({{5, 0}, {6, 0}, {7, 1}, {6, 2}, {5, 2}}, SURFACE_CLOSEDLINE);
    polygon({{8, 0}, {9, 0}, {9, 1}}, SURFACE_CLOSEDLINE);
    fixture::add_to_world(object);
    selectmode = kSelectSurface;
    vorl_selection_select_surfacelist(object->surfacelist);

    testing::internal::CaptureStdout();
    EXPECT_EQ(selected_surface_triangulate(), 1);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(polys_triangulated, 1);
    EXPECT_EQ(polys_ignored, 1);
    EXPECT_EQ(lines_ignored, 1);
    EXPECT_NE(printed.find("Some surfaces were not triangulated (this is probably due to "
                           "overlapping edges - move the vertices) :\n\npolys not "
                           "triangulated: 1\nlines/polylines ignored: 1"),
              std::string::npos)
        << printed;
    EXPECT_EQ(object->numsurface, 5);
    EXPECT_EQ(list_index(object->surfacelist, square), -1);
    EXPECT_EQ(currentselection->num_surfaces, 2) << "the two triangles";

    UNDO();
    EXPECT_EQ(object->numsurface, 4);
    EXPECT_EQ(object->surfacelist->data, square);
    EXPECT_EQ(currentselection->num_surfaces, 4);
    clear_all_undos();
    clear_all_redos();
    object_free(world);
    world = nullptr;
}

TEST(TriangulateCommand, NonFinitePolygonIsLeftAloneWithTheDialog)
{
    fixture::reset_scene();
    prefs.undo_levels2 = 50;
    VorlObject *object = vorl_new_object();
    auto polygon = [object](const std::vector<point3_t> &points) {
        Surface *surface = new_surface();
        for (point3_t p : points)
            surface_add_vertex(surface, object_add_new_vertex(object, &p), 0, 0);
        object_add_surface(object, surface);
        return surface;
    };
    Surface *square = polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    Surface *broken = polygon({{4, 0, 0}, {6, 0, 0}, {7, NAN, 0}, {6, 2, 0}, {4, 2, 0}});
    fixture::add_to_world(object);
    selectmode = kSelectSurface;
    vorl_selection_select_surfacelist(object->surfacelist);

    testing::internal::CaptureStdout();
    selected_surface_triangulate();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(polys_triangulated, 1);
    EXPECT_EQ(polys_ignored, 1);
    EXPECT_NE(printed.find("polys not triangulated: 1\nlines/polylines ignored: 0"),
              std::string::npos)
        << printed;
    EXPECT_EQ(list_index(object->surfacelist, square), -1);
    EXPECT_GE(list_index(object->surfacelist, broken), 0);
    EXPECT_EQ(object->numsurface, 3);
    clear_all_undos();
    clear_all_redos();
    object_free(world);
    world = nullptr;
}

} // namespace
