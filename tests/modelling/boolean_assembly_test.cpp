// boolean_assembly_test.cpp: the boolean modeller's triangles merged back
// into polygons, spare vertices removed, and the faces classified.
#include "modelling/surface_edit_cases.h"

#include "model/edges.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/boolean.h"
#include "modelling/boolean_closure.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using edit_case::corner_points;
using edit_case::surfaces_of;
using edit_case::traces;
using edit_case::vertices_of;

class BooleanAssembly : public testing::Test {
public:
    void SetUp() override { fresh(); }

    void fresh()
    {
        fixture::reset_scene();
        sources_ = nullptr;
    }

    // An object of the triangles, each marked as cut from source.
    VorlObject *cut_triangles(const std::vector<point3_t> &points,
                              const std::vector<std::vector<int>> &triangles, Surface *source)
    {
        VorlObject *object = fixture::add_to_world(fixture::mesh("cut", points, triangles));
        for (Surface *s : surfaces_of(object))
            s->index_ptr = source;
        return object;
    }

    // A surface to stand for the source the triangles were cut from.
    Surface *source(int n)
    {
        if (!sources_)
            sources_ = fixture::add_to_world(fixture::grid("sources", 2, 1));
        return surfaces_of(sources_)[n];
    }

private:
    VorlObject *sources_ = nullptr;
};

const std::vector<point3_t> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

TEST_F(BooleanAssembly, TrianglesOfOneSourceBecomeOnePolygon)
{
    struct Split {
        const char *name;
        std::vector<point3_t> points;
        std::vector<std::vector<int>> triangles;
    };
    std::vector<point3_t> fan = kSquare;
    fan.push_back({1, 1, 0});
    const std::vector<Split> splits = {
        {"two", kSquare, {{0, 1, 2}, {0, 2, 3}}},
        {"four around the centre", fan, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}},
    };
    for (const Split &split : splits) {
        SCOPED_TRACE(split.name);
        fresh();
        Surface *from = source(0);
        VorlObject *object = cut_triangles(split.points, split.triangles, from);
        de_triangulate(object);
        ASSERT_EQ(object->numsurface, 1);
        Surface *merged = surfaces_of(object)[0];
        EXPECT_TRUE(traces(merged, kSquare));
        EXPECT_EQ(merged->index, 0);
        EXPECT_EQ(merged->material, from->material);
        // The centre of the fan no longer has a corner: the clean-up drops it.
        remove_spare_vertices(object);
        EXPECT_EQ(object->numvert, 4);
    }
}

TEST_F(BooleanAssembly, AVertexInsideAnotherTrianglesEdgeJoinsIt)
{
    // An L cut into a big triangle whose long edge passes through the inner
    // corner (1, 1), and two small triangles that end at that corner.
    const std::vector<point3_t> points = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 1, 0},
                                          {1, 1, 0}, {1, 2, 0}};
    VorlObject *object =
        cut_triangles(points, {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}}, source(0));
    de_triangulate(object);
    ASSERT_EQ(object->numsurface, 1);
    EXPECT_TRUE(traces(surfaces_of(object)[0],
                       {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}));
}

TEST_F(BooleanAssembly, TJunctionMendingTakesOnlyVerticesOnAnOpenEdge)
{
    // A tall square beside two short ones: (1, 1) lies inside the tall
    // square's edge; (1.01, 3) lies beside the line of the edge above it.
    const std::vector<point3_t> points = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                                          {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {2, 2, 0},
                                          {1, 4, 0}, {0, 4, 0}, {1.01f, 3, 0}, {2, 3, 0}};
    VorlObject *object = fixture::add_to_world(fixture::mesh(
        "t", points, {{0, 1, 2, 3}, {1, 4, 5, 6}, {6, 5, 7, 2}, {3, 2, 8, 9}, {2, 7, 11, 10}}));
    Surface *tall = surfaces_of(object)[0];
    int corner = 0;
    for (listitem *c = tall->corners; c; c = c->next, corner++)
        static_cast<svertex_t *>(c->data)->v = float(corner); // 0 at (0,0) .. 3 at (0,2)
    EXPECT_EQ(mend_t_junctions(object), 1);
    EXPECT_TRUE(traces(tall, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}));
    EXPECT_FLOAT_EQ(static_cast<svertex_t *>(tall->corners->next->next->data)->v, 1.5f);
    EXPECT_EQ(surfaces_of(object)[3]->corner_count, 4);
    EXPECT_EQ(mend_t_junctions(object), 0);
}

TEST_F(BooleanAssembly, EachSourceAndEachConnectedPieceMergesApart)
{
    // Two squares side by side from one source, and a third from another,
    // touching the second along an edge.
    const std::vector<point3_t> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                          {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0},
                                          {5, 0, 0}, {5, 1, 0}};
    VorlObject *object = cut_triangles(
        points, {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {5, 8, 9}, {5, 9, 6}}, nullptr);
    for (Surface *s : surfaces_of(object)) {
        bool third = false;
        for (const point3_t &p : corner_points(s))
            third |= p.x == 5;
        s->index_ptr = source(third ? 1 : 0);
    }
    de_triangulate(object);
    ASSERT_EQ(object->numsurface, 3);
    const std::vector<std::vector<point3_t>> squares = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0}},
        {{4, 0, 0}, {5, 0, 0}, {5, 1, 0}, {4, 1, 0}},
    };
    for (const auto &square : squares) {
        int traced = 0;
        for (Surface *s : surfaces_of(object))
            traced += traces(s, square);
        EXPECT_EQ(traced, 1) << square[0].x;
    }
}

TEST_F(BooleanAssembly, RegionsThatOnePolygonCannotTraceStayTriangulated)
{
    // A 3 x 3 ring of squares round a hole, each square in two triangles.
    std::vector<point3_t> points;
    for (int y = 0; y <= 3; y++)
        for (int x = 0; x <= 3; x++)
            points.push_back({float(x), float(y), 0});
    std::vector<std::vector<int>> ring;
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++) {
            if (x == 1 && y == 1)
                continue;
            const int a = y * 4 + x;
            ring.push_back({a, a + 1, a + 5});
            ring.push_back({a, a + 5, a + 4});
        }
    VorlObject *object = cut_triangles(points, ring, source(0));
    de_triangulate(object);
    EXPECT_EQ(object->numsurface, 16);

    // The ring without its corner square: one piece whose outline passes
    // twice through the corner it shares with the hole.
    fresh();
    ring.erase(ring.begin(), ring.begin() + 2);
    VorlObject *notched = cut_triangles(points, ring, source(0));
    testing::internal::CaptureStdout();
    de_triangulate(notched);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(notched->numsurface, 14);
}

TEST_F(BooleanAssembly, SingleEdgeLoop)
{
    std::vector<Vertex *> v;
    for (int i = 0; i < 6; i++)
        v.push_back(new_vertex());
    struct Loop {
        const char *name;
        std::vector<std::pair<int, int>> edges;
        int single;
    };
    const std::vector<Loop> loops = {
        {"square", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 1},
        {"square, edges reversed and shuffled", {{1, 0}, {3, 2}, {0, 3}, {2, 1}}, 1},
        {"open path", {{0, 1}, {1, 2}, {2, 3}}, 0},
        {"two triangles", {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}}, 0},
        {"figure of eight", {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {4, 0}}, 0},
        {"no edges", {}, 0},
    };
    for (const Loop &loop : loops) {
        SCOPED_TRACE(loop.name);
        listitem *edges = nullptr;
        for (auto e : loop.edges)
            list_add_item(&edges, new_edge(nullptr, v[e.first], v[e.second]));
        EXPECT_EQ(is_single_edge_loop(edges), loop.single);
        vorl_edgelist_free(&edges);
    }
    for (Vertex *vertex : v)
        vertex_free(vertex);
}

// A quadrilateral (-1,0) V (cos a, sin a) (0,-2) bent at V = (0,0) by a
// degrees from straight.
VorlObject *bent(float degrees)
{
    const float a = degrees * float(M_PI) / 180.0f;
    return fixture::add_to_world(fixture::mesh(
        "bent", {{-1, 0, 0}, {0, 0, 0}, {std::cos(a), std::sin(a), 0}, {0, -2, 0}},
        {{0, 3, 2, 1}}));
}

TEST_F(BooleanAssembly, SpareVerticesGoOnlyWhereTheEdgesRunStraight)
{
    struct Bend {
        float degrees;
        int corners_left;
    };
    for (Bend bend : {Bend{0, 3}, Bend{4, 3}, Bend{5, 4}, Bend{60, 4}}) {
        SCOPED_TRACE(bend.degrees);
        for (auto pass : {remove_spare_vertices, remove_spare_vertices2}) {
            fresh();
            VorlObject *object = bent(bend.degrees);
            pass(object);
            ASSERT_EQ(object->numsurface, 1);
            EXPECT_EQ(surfaces_of(object)[0]->corner_count, bend.corners_left);
            EXPECT_EQ(object->numvert, bend.corners_left);
        }
    }
}

TEST_F(BooleanAssembly, CubeCutAlongAMidlineLosesTheTwoEdgeVertices)
{
    // The top face carries the midpoints of its front and back edges, and
    // so do the front and back faces: the seam of a cut that merged back.
    VorlObject *cube = fixture::add_to_world(fixture::mesh(
        "cube",
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
         {0.5f, 0, 1}, {0.5f, 1, 1}},
        {{0, 3, 2, 1}, {4, 8, 5, 6, 9, 7}, {0, 1, 5, 8, 4}, {2, 3, 7, 9, 6}, {0, 4, 7, 3},
         {1, 2, 6, 5}}));
    remove_spare_vertices(cube);
    remove_spare_vertices(cube);
    EXPECT_EQ(cube->numvert, 8);
    EXPECT_EQ(cube->numsurface, 6);
    for (Surface *s : surfaces_of(cube))
        EXPECT_EQ(s->corner_count, 4);
    EXPECT_TRUE(vorl_object_is_closed(cube));
}

TEST_F(BooleanAssembly, NeighbouringSpareVerticesGoInOnePassAndTheObjectStays)
{
    // Two spare vertices side by side on one straight edge: the second is
    // decided before the first is deleted.
    VorlObject *object = fixture::add_to_world(fixture::mesh(
        "run", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 3, 0}}, {{0, 1, 2, 3, 4}}));
    remove_spare_vertices(object);
    ASSERT_EQ(object->numsurface, 1);
    EXPECT_TRUE(traces(surfaces_of(object)[0], {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}));

    // Every corner of a flat polygon lies on a straight line: all go, the
    // surface goes, and the object stays, empty.
    VorlObject *flat = fixture::add_to_world(
        fixture::mesh("flat", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}}));
    remove_spare_vertices2(flat);
    EXPECT_EQ(flat->numvert, 0);
    EXPECT_EQ(flat->numsurface, 0);
    EXPECT_EQ(flat->parent, world);
}

TEST_F(BooleanAssembly, StraightVertexOfASliverStaysSoThatTheSolidStaysClosed)
{
    // The top face cut into a sliver along its front edge 4-5 and the rest;
    // 8 lies 0.01 off that edge, nearly straight between its only two
    // neighbours, 4 and 5, which the edge joins already.
    //   7-------6
    //   |       |
    //   |   8   |      top, seen from above
    //   4-------5
    VorlObject *cube = fixture::add_to_world(fixture::mesh(
        "cube",
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
         {0.5f, 0.01f, 1}},
        {{0, 3, 2, 1}, {4, 5, 8}, {8, 5, 6, 7, 4}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3},
         {1, 2, 6, 5}}));
    ASSERT_TRUE(polygons_bound_a_solid({cube}, 0));
    for (auto pass : {remove_spare_vertices, remove_spare_vertices2}) {
        pass(cube);
        EXPECT_EQ(cube->numvert, 9);
        EXPECT_TRUE(polygons_bound_a_solid({cube}, 0));
    }
}

TEST_F(BooleanAssembly, ThinSpikeKeepsItsCornersSoThatTheSolidStaysClosed)
{
    // The top face cut into a thin spike 4-a-t-b-8 and the rest. a and b
    // lie midway along its sides; at its tip t the sides double back
    // within 3 degrees, which reads as straight too: all three going would
    // leave the spike the two corners 4 and 8.
    //   7-----------6
    //   |           |
    //   8 b         |      top, seen from above
    //   |    t      |
    //   4 a---------5
    VorlObject *cube = fixture::add_to_world(fixture::mesh(
        "cube",
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
         {0, 0.05f, 1}, {0.9f, 0.45f, 1}, {0.45f, 0.225f, 1}, {0.45f, 0.25f, 1}},
        {{0, 3, 2, 1}, {4, 10, 9, 11, 8}, {4, 5, 6, 7, 8, 11, 9, 10}, {0, 1, 5, 4}, {2, 3, 7, 6},
         {0, 4, 8, 7, 3}, {1, 2, 6, 5}}));
    ASSERT_TRUE(polygons_bound_a_solid({cube}, 0));
    remove_spare_vertices2(cube);
    EXPECT_EQ(cube->numvert, 12);
    EXPECT_TRUE(polygons_bound_a_solid({cube}, 0));
}

TEST_F(BooleanAssembly, PiecesMeetingAlongACutKeepItsVerticesTogether)
{
    // Two pieces meeting along y = 1: m is straight in the lower piece
    // alone, but the upper piece has an edge up from it, so it stays in
    // both.
    //   +---+---+
    //   |   |   |      upper
    //   +---m---+
    //   |       |      lower
    //   +-------+
    VorlObject *lower = fixture::add_to_world(fixture::mesh(
        "lower", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3, 4}}));
    VorlObject *upper = fixture::add_to_world(fixture::mesh(
        "upper", {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}},
        {{0, 1, 4, 3}, {1, 2, 5, 4}}));
    remove_spare_vertices_of_pieces(upper, lower);
    EXPECT_EQ(lower->numvert, 5);
    EXPECT_EQ(upper->numvert, 6);
    // Alone, the lower piece loses m.
    remove_spare_vertices2(lower);
    EXPECT_EQ(lower->numvert, 4);
}

TEST_F(BooleanAssembly, ExportedHelpers)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
    listitem *edges = vorl_object_get_edges(cube);
    Vertex *corner = vertices_of(cube)[0];
    EXPECT_EQ(vertex_count_edges(corner, edges), 3);
    auto *edge = static_cast<VorlEdge_t *>(edges->data);
    point3_t along;
    vorl_edge_get_vector(edge, edge->vertex2, &along);
    EXPECT_FLOAT_EQ(along.x, edge->vertex1->position.x - edge->vertex2->position.x);
    EXPECT_FLOAT_EQ(along.y, edge->vertex1->position.y - edge->vertex2->position.y);
    EXPECT_FLOAT_EQ(along.z, edge->vertex1->position.z - edge->vertex2->position.z);
    vorl_edgelist_free(&edges);

    EXPECT_EQ(vorl_object_contains_polygons_only(cube), 1);
    surfaces_of(cube)[2]->type = SURFACE_CLOSEDLINE;
    EXPECT_EQ(vorl_object_contains_polygons_only(cube), 0);

    object_set_surface_indexes(cube, 7);
    for (Surface *s : surfaces_of(cube))
        EXPECT_EQ(s->index, 7);
}

} // namespace
