// Tests of edge records, edge tables and the edge-list queries. Edge order
// follows vertex addresses, so edges are compared as sets.
#include "model/edges.h"
#include "model/entity.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/vorl_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// An edge named by the numbers of its ends (lower first) and of its
// surfaces.
struct EdgeKey {
    // The lower vertex number comes first, so an edge compares equal whichever way round it was
    // built.
    std::pair<int, int> ends;
    std::set<int> surfaces;
    // Orders by ends, then by surfaces, which std::multiset needs. operator== makes EXPECT_EQ
    // between multisets compare whole keys.
    bool operator<(const EdgeKey &other) const
    {
        return ends != other.ends ? ends < other.ends : surfaces < other.surfaces;
    }
    bool operator==(const EdgeKey &other) const
    {
        return ends == other.ends && surfaces == other.surfaces;
    }
};

// Lets gtest print a key in a failure message: ends 0 and 1 with surfaces 0 and 1 print as "0-1 {
// 0 1 }".
std::ostream &operator<<(std::ostream &out, const EdgeKey &key)
{
    out << key.ends.first << "-" << key.ends.second << " {";
    for (int s : key.surfaces)
        out << " " << s;
    return out << " }";
}

// An object built in code, with its vertices and surfaces numbered in the
// order they were made.
struct Mesh {
    // The indexes into these vectors are the numbers that EdgeKey uses.
    VorlObject *object = nullptr;
    std::vector<Vertex *> vertices;
    std::vector<Surface *> surfaces;

    // Each point becomes a vertex of a new object, numbered by its place in the list.
    explicit Mesh(std::initializer_list<point3_t> points)
    {
        object = vorl_new_object();
        for (const point3_t &p : points) {
            Vertex *vertex = new_vertex_set(p.x, p.y, p.z);
            object_add_vertex(object, vertex);
            vertices.push_back(vertex);
        }
    }
    // Only the object is deleted. The pointers left in the vectors must not be used after this.
    ~Mesh() { object_delete(object); }

    // Corners are vertex numbers, taken in order. The surface goes into the object and into
    // surfaces, so its number is its order of creation.
    Surface *add(std::initializer_list<int> corners, int type = SURFACE_POLYGON)
    {
        Surface *surface = new_surface();
        surface_set_type(surface, type);
        for (int corner : corners)
            surface_add_vertex(surface, vertices[corner], 0, 0);
        object_add_surface(object, surface);
        surfaces.push_back(surface);
        return surface;
    }

    // A linear search. A vertex or surface not made through this Mesh gets -1, which then shows up
    // in its key.
    int number_of(const Vertex *vertex) const
    {
        for (size_t i = 0; i < vertices.size(); i++)
            if (vertices[i] == vertex)
                return static_cast<int>(i);
        return -1;
    }
    int number_of(const Surface *surface) const
    {
        for (size_t i = 0; i < surfaces.size(); i++)
            if (surfaces[i] == surface)
                return static_cast<int>(i);
        return -1;
    }

    // Builds the key and checks two things on the way. num_surfaces must equal the number of
    // distinct surfaces, and it must also equal the length of the surface list, so a surface
    // entered twice fails.
    EdgeKey key_of(const VorlEdge_t *edge) const
    {
        int a = number_of(edge->vertex1), b = number_of(edge->vertex2);
        EdgeKey key{{std::min(a, b), std::max(a, b)}, {}};
        for (listitem *s = edge->surfaces; s; s = s->next)
            key.surfaces.insert(number_of(static_cast<Surface *>(s->data)));
        EXPECT_EQ(edge->num_surfaces, static_cast<int>(key.surfaces.size()));
        EXPECT_EQ(edge->num_surfaces, list_count(edge->surfaces)) << "a surface listed twice";
        return key;
    }

    // A multiset, so an edge the builder made twice shows as two equal keys instead of collapsing
    // into one.
    std::multiset<EdgeKey> keys_of(listitem *edges) const
    {
        std::multiset<EdgeKey> keys;
        for (listitem *e = edges; e; e = e->next)
            keys.insert(key_of(static_cast<VorlEdge_t *>(e->data)));
        return keys;
    }
};

// Copies the data pointers in list order, so tests can compare order as well as content.
std::vector<void *> items_of(listitem *list)
{
    std::vector<void *> items;
    for (; list; list = list->next)
        items.push_back(list->data);
    return items;
}

// The edges are freed first, while items can still be read. Then the array's storage is released
// and the array object deleted.
void free_edge_array(VorlEdgeArray *array)
{
    for (int i = 0; i < array->count; i++)
        vorl_edge_free(array->items[i]);
    array->release();
    delete array;
}

// init_classes runs once, before any test of the suite.
class Edges : public testing::Test {
protected:
    static void SetUpTestSuite() { init_classes(); }
};

// Every case gives the smallest prime at least as large as the count asked for, and 1 for any
// count of 1 or less. For example 8 and 9 both give 11, and -7 gives 1.
TEST(EdgeTable, BucketCountTable)
{
    static const struct {
        int wanted, made;
    } kCases[] = {{10, 11}, {25, 29}, {4, 5}, {3, 3}, {2, 2}, {1, 1}, {0, 1}, {-7, 1},
                  {7, 7}, {8, 11}, {9, 11}, {49, 53}, {1000, 1009}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << "wanted " << c.wanted);
        VorlEdgeTable table(c.wanted);
        EXPECT_EQ(table.num_buckets, c.made);
        EXPECT_EQ(table.count(), 0);
    }
}

// Edge sets of small meshes, through every builder; the corners point at
// the edge that starts at them.
TEST_F(Edges, EdgeSetTable)
{
    // Holds a pointer to one of the meshes built below, so the meshes outlive the case list.
    // closed is the answer expected from vorl_object_is_closed.
    struct Case {
        const char *name;
        Mesh *mesh;
        std::multiset<EdgeKey> expected;
        int closed;
    };
    // 3 --- 2
    // |  0  |
    // 0 --- 1
    Mesh quad({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    quad.add({0, 1, 2, 3});
    Mesh line({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}});
    line.add({0, 1, 2}, SURFACE_LINE);
    Mesh closed_line({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}});
    closed_line.add({0, 1, 2}, SURFACE_CLOSEDLINE);
    //     2
    //   / 1 \     two triangles sharing 0-1
    // 0 ----- 1
    //   \ 0 /
    //     3
    Mesh triangles({{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -1, 0}});
    triangles.add({0, 3, 1});
    triangles.add({1, 2, 0});
    // One surface along 0-1 and 0-2 twice each: it counts once per edge.
    Mesh doubled({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    doubled.add({0, 1, 0, 2});
    // With no surfaces there are no edges, and the object counts as closed (1).
    Mesh lone_vertex({{1, 2, 3}});

    const std::vector<Case> cases = {
        {"quad", &quad, {{{0, 1}, {0}}, {{1, 2}, {0}}, {{2, 3}, {0}}, {{0, 3}, {0}}}, 0},
        {"open line", &line, {{{0, 1}, {0}}, {{1, 2}, {0}}}, 0},
        {"closed line", &closed_line, {{{0, 1}, {0}}, {{1, 2}, {0}}, {{0, 2}, {0}}}, 0},
        {"two triangles",
         &triangles,
         {{{0, 3}, {0}}, {{1, 3}, {0}}, {{0, 1}, {0, 1}}, {{1, 2}, {1}}, {{0, 2}, {1}}},
         0},
        {"surface passing its edges twice", &doubled, {{{0, 1}, {0}}, {{0, 2}, {0}}}, 0},
        {"one vertex, no surfaces", &lone_vertex, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mesh &mesh = *c.mesh;

        // The same edge set must come out of three builders: the object's edge list, its edge
        // array, and the edges of an array of its surfaces.
        listitem *edges = vorl_object_get_edges(mesh.object);
        EXPECT_EQ(mesh.keys_of(edges), c.expected);
        // Each corner's edge pointer must be the list's edge from that corner to the next one, and
        // the last corner wraps round to the first.
        for (Surface *surface : mesh.surfaces) {
            int position = 0;
            for (listitem *k = surface->corners; k; k = k->next, position++) {
                svertex_t *corner = static_cast<svertex_t *>(k->data);
                listitem *next = k->next ? k->next : surface->corners;
                // An open line's last corner has no side of its own after it, so it is not checked
                // here.
                if (!k->next && surface_get_type(surface) == SURFACE_LINE)
                    continue;
                VorlEdge_t *edge = static_cast<VorlEdge_t *>(corner->edge);
                ASSERT_NE(edge, nullptr) << "corner " << position;
                EXPECT_EQ(edge, vorl_edgelist_get_by_vertices(
                                    edges, corner->vertex,
                                    static_cast<svertex_t *>(next->data)->vertex));
            }
        }
        // Freeing the list also sets its head to null.
        vorl_edgelist_free(&edges);
        EXPECT_EQ(edges, nullptr);

        VorlEdgeArray *array = vorl_object_get_edge_array(mesh.object);
        std::multiset<EdgeKey> from_array;
        for (int i = 0; i < array->count; i++)
            from_array.insert(mesh.key_of(array->items[i]));
        EXPECT_EQ(from_array, c.expected);
        // Even the lone vertex, with no edges, gets an array that can hold at least two.
        EXPECT_GE(array->capacity, 2);
        free_edge_array(array);

        // The surfaces still belong to the mesh's object; only the array holding them is released
        // afterwards.
        VorlArray<Surface *> surfaces;
        for (Surface *surface : mesh.surfaces)
            surfaces.append(surface);
        listitem *from_surfaces = vorl_surfaces_get_edges(&surfaces);
        EXPECT_EQ(mesh.keys_of(from_surfaces), c.expected);
        vorl_edgelist_free(&from_surfaces);
        surfaces.release();

        // Every case expects 0 here except the lone vertex.
        EXPECT_EQ(vorl_object_is_closed(mesh.object), c.closed);
    }
}

// The box of the primitive builder: twelve edges, each between two
// vertices that differ in one coordinate, each bordered by two faces.
TEST_F(Edges, CubeHasTwelveSharedEdgesAndIsClosed)
{
    Mesh cube({{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
               {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}});
    // Six quads over the eight vertices. Each vertex lies in three of them.
    for (auto corners : {std::initializer_list<int>{0, 1, 2, 3}, {7, 4, 5, 6}, {4, 3, 2, 5},
                         {6, 1, 0, 7}, {7, 0, 3, 4}, {5, 2, 1, 6}})
        cube.add(corners);

    listitem *edges = vorl_object_get_edges(cube.object);
    std::multiset<EdgeKey> keys = cube.keys_of(edges);
    vorl_edgelist_free(&edges);

    // The expected edges are derived from the positions: the pairs that differ in exactly one
    // coordinate. Each vertex has three such neighbours, so 8 × 3 / 2 gives 12 of the 28 pairs.
    std::set<std::pair<int, int>> expected_ends;
    for (int a = 0; a < 8; a++)
        for (int b = a + 1; b < 8; b++) {
            const point3_t &p = cube.vertices[a]->position, &q = cube.vertices[b]->position;
            if ((p.x != q.x) + (p.y != q.y) + (p.z != q.z) == 1)
                expected_ends.insert({a, b});
        }
    ASSERT_EQ(expected_ends.size(), 12u);
    std::set<std::pair<int, int>> ends;
    for (const EdgeKey &key : keys) {
        // Every edge of a closed box borders two faces.
        EXPECT_EQ(key.surfaces.size(), 2u) << key;
        ends.insert(key.ends);
    }
    EXPECT_EQ(keys.size(), 12u);
    EXPECT_EQ(ends, expected_ends);
    EXPECT_EQ(vorl_object_is_closed(cube.object), 1);
}

// A strip of quads 0-1-2-3 and a quad 4 apart, sharing no vertex:
//
//   5 - 6 - 7 - 8 - 9     13 - 12
//   | 0 | 1 | 2 | 3 |      | 4  |
//   0 - 1 - 2 - 3 - 4     10 - 11
TEST_F(Edges, EdgeListQueries)
{
    // Vertices 0 to 9 form the strip and 10 to 13 the quad apart, following the drawing above.
    Mesh strip({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0},
                {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0},
                {9, 0, 0}, {10, 0, 0}, {10, 1, 0}, {9, 1, 0}});
    for (int i = 0; i < 4; i++)
        strip.add({i, i + 1, i + 6, i + 5});
    strip.add({10, 11, 12, 13});
    listitem *edges = vorl_object_get_edges(strip.object);
    // Four quads have 16 sides, of which 3 are shared, so the strip has 13 edges. The quad apart
    // adds 4.
    ASSERT_EQ(list_count(edges), 13 + 4);

    // Depth first from the end of the strip: each quad once, in strip
    // order, and never the quad apart.
    listitem *connected = vorl_edgelist_get_connected_surfaces(edges, strip.surfaces[0]);
    EXPECT_EQ(items_of(connected),
              (std::vector<void *>{strip.surfaces[0], strip.surfaces[1], strip.surfaces[2],
                                   strip.surfaces[3]}));
    list_free(&connected);
    connected = vorl_edgelist_get_connected_surfaces(edges, strip.surfaces[4]);
    EXPECT_EQ(items_of(connected), (std::vector<void *>{strip.surfaces[4]}));
    list_free(&connected);

    // Lookup finds the same edge with its ends given in either order. 0-6 is a diagonal of quad 0
    // and no edge, so it gives null.
    VorlEdge_t *shared = vorl_edgelist_get_by_vertices(edges, strip.vertices[6], strip.vertices[1]);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, vorl_edgelist_get_by_vertices(edges, strip.vertices[1], strip.vertices[6]));
    EXPECT_EQ(vorl_edgelist_get_by_vertices(edges, strip.vertices[0], strip.vertices[6]), nullptr);

    // Vertex 1 ends three edges: 0-1, 1-2 and 1-6.
    listitem *at_vertex = vorl_edgelist_get_edges_with_vertex(edges, strip.vertices[1]);
    EXPECT_EQ(strip.keys_of(at_vertex),
              (std::multiset<EdgeKey>{{{0, 1}, {0}}, {{1, 2}, {1}}, {{1, 6}, {0, 1}}}));
    // The edges at vertex 1 other than the edge passed in, here 1-6.
    listitem *others = vorl_edgelist_get_connected(edges, shared, strip.vertices[1]);
    EXPECT_EQ(strip.keys_of(others), (std::multiset<EdgeKey>{{{0, 1}, {0}}, {{1, 2}, {1}}}));
    // Both lists keep the order of the edge list they were taken from.
    std::vector<void *> filtered;
    for (void *edge : items_of(edges))
        if (edge != shared && (static_cast<VorlEdge_t *>(edge)->vertex1 == strip.vertices[1] ||
                               static_cast<VorlEdge_t *>(edge)->vertex2 == strip.vertices[1]))
            filtered.push_back(edge);
    EXPECT_EQ(items_of(others), filtered);
    list_free(&at_vertex);
    list_free(&others);

    // Quad 1's four sides, each with the surfaces it borders.
    listitem *around = vorl_edgelist_get_by_surface(edges, strip.surfaces[1]);
    EXPECT_EQ(strip.keys_of(around), (std::multiset<EdgeKey>{{{1, 2}, {1}}, {{6, 7}, {1}},
                                                             {{1, 6}, {0, 1}}, {{2, 7}, {1, 2}}}));
    list_free(&around);
    // The set compare shows that every surface appears. The size check adds that none appears
    // twice.
    listitem *bordering = vorl_edgelist_get_surfaces(edges);
    std::vector<void *> surfaces = items_of(bordering);
    EXPECT_EQ(std::set<void *>(surfaces.begin(), surfaces.end()),
              std::set<void *>(strip.surfaces.begin(), strip.surfaces.end()));
    EXPECT_EQ(surfaces.size(), strip.surfaces.size());
    list_free(&bordering);

    // Internal edges: the three between neighbours of the strip.
    listitem *outline = vorl_object_get_edges(strip.object);
    // Removal can change the head, so the result is stored back. 17 edges less the 3 shared ones
    // leave 14, each with one surface.
    outline = vorl_edgelist_remove_internal_edges(&outline);
    EXPECT_EQ(list_count(outline), 17 - 3);
    for (void *edge : items_of(outline))
        EXPECT_EQ(static_cast<VorlEdge_t *>(edge)->num_surfaces, 1);
    vorl_edgelist_free(&outline);
    listitem *inner = vorl_object_get_edges(strip.object);
    inner = vorl_edgelist_remove_external_edges(&inner);
    EXPECT_EQ(strip.keys_of(inner), (std::multiset<EdgeKey>{{{1, 6}, {0, 1}},
                                                            {{2, 7}, {1, 2}},
                                                            {{3, 8}, {2, 3}}}));
    vorl_edgelist_free(&inner);
    vorl_edgelist_free(&edges);
}

// The adjacency the subdivision code builds: per vertex the surfaces (once
// per corner) and the distinct edges; boundary flags cleared on the ends of
// shared edges only; the last corner of an open line takes the previous
// corner's edge.
TEST_F(Edges, SubdivisionInfo)
{
    // Triangles 0 (0, 3, 1) and 1 (1, 2, 0) share 0-1; line 2 runs 2-4-5.
    Mesh mesh({{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -1, 0}, {1, 2, 0}, {1, 3, 0}});
    mesh.add({0, 3, 1});
    mesh.add({1, 2, 0});
    Surface *line = mesh.add({2, 4, 5}, SURFACE_LINE);
    // 77 is written into every index, so that the later check against 0 proves the builder set
    // each index itself.
    for (Vertex *vertex : mesh.vertices)
        vertex->index = 77;
    // A stale record from an earlier run is replaced, not leaked.
    VorlEdgeArray *first = vorl_object_get_edges_and_subdiv_info(mesh.object);
    free_edge_array(first);
    VorlEdgeArray *edges = vorl_object_get_edges_and_subdiv_info(mesh.object);

    std::multiset<EdgeKey> keys;
    for (int i = 0; i < edges->count; i++)
        keys.insert(mesh.key_of(edges->items[i]));
    EXPECT_EQ(keys, (std::multiset<EdgeKey>{{{0, 3}, {0}}, {{1, 3}, {0}}, {{0, 1}, {0, 1}},
                                             {{1, 2}, {1}}, {{0, 2}, {1}}, {{2, 4}, {2}},
                                             {{4, 5}, {2}}}));
    static const struct {
        int surfaces, edges, boundary;
    } kExpected[] = {{2, 3, 0}, {2, 3, 0}, {2, 3, 1}, {1, 2, 1}, {1, 2, 1}, {1, 1, 1}};
    for (int v = 0; v < 6; v++) {
        SCOPED_TRACE(testing::Message() << "vertex " << v);
        Vertex *vertex = mesh.vertices[v];
        auto *record = static_cast<vertex_adjacency_t *>(vertex->subdivision_data);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->surfaces.count, kExpected[v].surfaces);
        EXPECT_EQ(record->edges.count, kExpected[v].edges);
        EXPECT_EQ(vertex->boundary, kExpected[v].boundary);
        EXPECT_EQ(vertex->index, 0);
    }
    // The line's last corner, at index 2, shares the middle corner's edge 4-5.
    svertex_t *last = surface_get_svertex_at(line, 2);
    svertex_t *middle = surface_get_svertex_at(line, 1);
    EXPECT_EQ(last->edge, middle->edge);
    EXPECT_EQ(mesh.key_of(static_cast<VorlEdge_t *>(last->edge)), (EdgeKey{{4, 5}, {2}}));

    // Freeing the subdivision data leaves every vertex's pointer null.
    mesh.object->free_vertex_subdiv_data();
    for (Vertex *vertex : mesh.vertices)
        EXPECT_EQ(vertex->subdivision_data, nullptr);
    free_edge_array(edges);
}

// A vertex goes into every surface along the edge; a second insertion on
// the same ends reuses the middle vertex; an edge whose ends are not
// neighbours in a surface fails.
TEST_F(Edges, InsertVertexIntoEdge)
{
    // Quad 0 (0, 1, 2, 3) and triangle 1 (1, 0, 4) share 0-1.
    Mesh mesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, -1, 0}});
    mesh.add({0, 1, 2, 3});
    mesh.add({1, 0, 4});
    listitem *edges = vorl_object_get_edges(mesh.object);
    VorlEdge_t *shared = vorl_edgelist_get_by_vertices(edges, mesh.vertices[0], mesh.vertices[1]);
    ASSERT_NE(shared, nullptr);

    // -1 is a sentinel, so the test sees that the call wrote created.
    int created = -1;
    Vertex *middle = vorl_edge_insert_vertex(shared, &created);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(created, 1);
    // The new vertex sits halfway along 0-1, at (1, 0). Both surfaces gain a corner: the quad goes
    // to 5 and the triangle to 4. The object grows from 5 to 6 vertices.
    EXPECT_FLOAT_EQ(middle->position.x, 1);
    EXPECT_FLOAT_EQ(middle->position.y, 0);
    EXPECT_EQ(mesh.surfaces[0]->corner_count, 5);
    EXPECT_EQ(mesh.surfaces[1]->corner_count, 4);
    EXPECT_EQ(mesh.object->numvert, 6);

    // The ends are no longer neighbours in either surface.
    created = -1;
    EXPECT_EQ(vorl_edge_insert_vertex(shared, &created), nullptr);
    EXPECT_EQ(created, 0);
    vorl_edgelist_free(&edges);

    // A hand-made edge along the quad's diagonal 0-2. Its ends are not neighbours in the quad, so
    // insertion fails. It is freed on its own because no list holds it.
    VorlEdge_t *diagonal = new_edge(mesh.surfaces[0], mesh.vertices[0], mesh.vertices[2]);
    created = -1;
    EXPECT_EQ(vorl_edge_insert_vertex(diagonal, &created), nullptr);
    EXPECT_EQ(created, 0);
    vorl_edge_free(diagonal);
}

TEST_F(Edges, TableFreeAndClearLeaveNothingBehind)
{
    Mesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Surface *quad = mesh.add({0, 1, 2, 3});
    VorlEdgeTable table(4);
    // The quad's four sides are added in corner order.
    for (int i = 0; i < 4; i++)
        table.add(quad, mesh.vertices[i], mesh.vertices[(i + 1) % 4]);
    // The same edge from the other side, by the same surface, counts once.
    VorlEdge_t *again = table.add(quad, mesh.vertices[1], mesh.vertices[0]);
    EXPECT_EQ(table.count(), 4);
    EXPECT_EQ(again->num_surfaces, 1);
    EXPECT_EQ(again->vertex1, mesh.vertices[0]);

    // Both views are taken from the same table. The array's capacity is exactly its count of 4.
    listitem *list = table.get_list();
    VorlEdgeArray *array = table.get_array();
    ASSERT_EQ(array->count, 4);
    EXPECT_EQ(array->capacity, 4);
    // The list runs opposite to the array.
    std::vector<void *> reversed(array->items, array->items + 4);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(items_of(list), reversed);
    list_free(&list);
    // Only the array is freed here. The edges stay in the table until free_edges below.
    array->release();
    delete array;

    // Clearing the connection info empties each edge's surface list but keeps the edges
    // themselves.
    table.clear_edge_connection_info();
    EXPECT_EQ(again->num_surfaces, 0);
    EXPECT_EQ(again->surfaces, nullptr);
    // After free_edges the table counts none, and a list taken from it is empty.
    table.free_edges();
    EXPECT_EQ(table.count(), 0);
    listitem *after = table.get_list();
    EXPECT_EQ(after, nullptr);
}

TEST_F(Edges, PrintFormats)
{
    Mesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh.add({0, 1, 2});
    listitem *edges = vorl_object_get_edges(mesh.object);
    testing::internal::CaptureStdout();
    vorl_edgelist_print(edges);
    std::string printed = testing::internal::GetCapturedStdout();
    // Output is "edges3" followed by one line per edge. Each line gives its index 0 to 2, the hex
    // addresses of both ends, and the address of its one connected surface.
    EXPECT_TRUE(std::regex_match(
        printed, std::regex("edges3\n(edge [0-2]  v1 [0-9a-f]+  v2 [0-9a-f]+  connected surf 1: "
                            "[0-9a-f]+; \n){3}")))
        << printed;
    vorl_edgelist_free(&edges);

    testing::internal::CaptureStdout();
    // command_test prints "test" and answers 1.
    EXPECT_EQ(command_test(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "test\n");
}

} // namespace
