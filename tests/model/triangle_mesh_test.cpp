// Tests of the indexed triangle mesh, its conversions and property lists.
#include "model/alloc.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each TEST_F here runs fixture::reset_scene first; the PropertyList test uses plain TEST and
// skips it.
class TriangleMesh : public testing::Test {
protected:
    void SetUp() override { fixture::reset_scene(); }
};

std::vector<VorlMeshEdge_t> edges_of(const VorlMeshEdge_t *array, int count)
{
    return std::vector<VorlMeshEdge_t>(array, array + count);
}

// Each edge becomes "(v0,v1 t0,t1)"; for example, vertices 0 and 1 on triangle 0 alone give "(0,1
// 0,0)". A whole edge array is then compared as one string, so a failure prints every edge.
std::string text(const std::vector<VorlMeshEdge_t> &edges)
{
    std::string out;
    for (const VorlMeshEdge_t &e : edges)
        out += "(" + std::to_string(e.vertex[0]) + "," + std::to_string(e.vertex[1]) + " " +
               std::to_string(e.triangle[0]) + "," + std::to_string(e.triangle[1]) + ")";
    return out;
}

// The area is half the length of the cross product of two sides, computed in double. For (0,0,0),
// (1,0,0), (0,1,0) the cross product is (0,0,1), which gives 0.5.
float triangle_area(const point3_t &a, const point3_t &b, const point3_t &c)
{
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double x = uy * vz - uz * vy, y = uz * vx - ux * vz, z = ux * vy - uy * vx;
    return (float)(0.5 * std::sqrt(x * x + y * y + z * z));
}

// A tetrahedron whose corners carry distinct texture coordinates, materials
// and flag words, so that a round trip shows any field lost or reordered.
VorlObject *decorated_tetrahedron()
{
    VorlObject *object = fixture::mesh(
        "tetra", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    // s numbers the surfaces in list order, and k numbers the corners within each surface.
    int s = 0;
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        int k = 0;
        for (svertex_t *corner : list_items<svertex_t>(surface->corners)) {
            // For surface 1, corner 2: u = 0.1 + 0.02 = 0.12 and v = 0.5 + 0.1 - 0.02 = 0.58.
            corner->u = 0.1f * s + 0.01f * k;
            corner->v = 0.5f + 0.1f * s - 0.01f * k;
            k++;
        }
        // Materials run from 2 to 5, one per surface.
        surface_set_col(surface, 2 + s);
        // Surfaces 0 to 3 get flags 0, 0x10, 0x20 and 0x30, so no two surfaces share a flag word.
        vorl_surface_set_flags(surface, (s & 1 ? 0x10 : 0) | (s & 2 ? 0x20 : 0));
        s++;
    }
    return object;
}

// build is called once per case so that each run starts from a fresh object. The remaining fields
// are the expected mesh counts and the total triangle area.
struct RoundTripCase {
    const char *name;
    std::function<VorlObject *()> build;
    int vertices, triangles, edges;
    float area;
};

// object -> mesh -> object: positions in order, one surface per mesh
// triangle (last first) holding its corners, uv, material and flags; the
// triangulation covers the same area.
TEST_F(TriangleMesh, RoundTripTable)
{
    // Tetrahedron: three right-angled faces of 0.5 each, plus an equilateral face with side sqrt
    // 2, whose area is sqrt 3 / 2. Cube: six faces of area 4, split into 12 triangles with 12
    // sides plus 6 diagonals. Grid: 12 sides plus 4 diagonals. Pentagon: the shoelace sums
    // 0+2+8+4+0 = 14 give area 7, over 3 triangles with 5 sides and 2 diagonals.
    const RoundTripCase cases[] = {
        {"tetrahedron", decorated_tetrahedron, 4, 4, 6, 1.5f + 0.5f * std::sqrt(3.0f)},
        {"cube of quads", [] { return fixture::cube("c", {1, 2, 3}, 2); }, 8, 12, 18, 24},
        {"2x2 grid", [] { return fixture::grid("g", 2, 2); }, 9, 8, 16, 4},
        {"pentagon",
         [] {
             return fixture::mesh("p", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}},
                                  {{0, 1, 2, 3, 4}});
         },
         5, 3, 7, 7.0f},
        {"lines and two-corner surfaces beside a triangle",
         [] {
             VorlObject *o = fixture::mesh("l", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}},
                                           {{1, 3, 2}, {0, 3}, {0, 1, 2}});
             // The expected area 0.5 belongs to triangle 0 1 2, so the surface turned into a line
             // here is 1 3 2. The lone vertex (5,5,5) still counts among the 4 vertices.
             surface_set_type((Surface *)o->surfacelist->data, SURFACE_LINE);
             return o;
         },
         4, 1, 3, 0.5f},
    };
    for (const RoundTripCase &c : cases) {
        SCOPED_TRACE(c.name);
        VorlObject *original = c.build();
        VorlMesh_t *mesh = vorl_object_to_mesh(original);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->num_vertices, c.vertices);
        EXPECT_EQ(mesh->num_triangles, c.triangles);
        EXPECT_EQ(mesh->num_edges, c.edges);

        // The original's vertex pointers are collected before converting back, so that positions
        // can be compared index by index.
        std::vector<Vertex *> old_vertices = list_items<Vertex>(original->vertexlist);
        VorlObject *copy = vorl_mesh_to_object(mesh);
        ASSERT_EQ(copy->numvert, c.vertices);
        ASSERT_EQ(copy->numsurface, c.triangles);
        std::vector<Vertex *> vertices = list_items<Vertex>(copy->vertexlist);
        for (int n = 0; n < c.vertices; n++) {
            EXPECT_EQ(vertices[n]->position.x, old_vertices[n]->position.x);
            EXPECT_EQ(vertices[n]->position.y, old_vertices[n]->position.y);
            EXPECT_EQ(vertices[n]->position.z, old_vertices[n]->position.z);
        }
        std::vector<Surface *> surfaces = list_items<Surface>(copy->surfacelist);
        float area = 0;
        for (int t = 0; t < c.triangles; t++) {
            const VorlMeshTriangle_t &tri = mesh->triangles[t];
            // With 4 triangles, mesh triangle 0 is matched against surfaces[3] and triangle 3
            // against surfaces[0].
            Surface *surface = surfaces[c.triangles - 1 - t];
            std::vector<svertex_t *> corners = list_items<svertex_t>(surface->corners);
            ASSERT_EQ(corners.size(), 3u);
            for (int k = 0; k < 3; k++) {
                // Corners are compared by pointer against the copy's vertex at the triangle's
                // index. This checks the link as well as the position.
                EXPECT_EQ(corners[k]->vertex, vertices[tri.vertex[k]]);
                EXPECT_EQ(corners[k]->u, tri.u[k]);
                EXPECT_EQ(corners[k]->v, tri.v[k]);
            }
            EXPECT_EQ(vorl_surface_get_col(surface), tri.material);
            EXPECT_EQ(vorl_surface_get_flags(surface), tri.flags);
            // The area is summed from the mesh's own vertices, so it measures the triangulation.
            // The 1e-4 tolerance absorbs float rounding.
            area += triangle_area(mesh->vertices[tri.vertex[0]], mesh->vertices[tri.vertex[1]],
                                  mesh->vertices[tri.vertex[2]]);
        }
        EXPECT_NEAR(area, c.area, 1e-4f);
        object_delete(copy);
        vorl_mesh_free(mesh);
        object_delete(original);
    }
}

// Triangles come back exactly: the same surfaces in the same order, corner
// for corner.
TEST_F(TriangleMesh, TrianglesComeBackExactly)
{
    VorlObject *original = decorated_tetrahedron();
    VorlMesh_t *mesh = vorl_object_to_mesh(original);
    VorlObject *copy = vorl_mesh_to_object(mesh);
    std::vector<Surface *> before = list_items<Surface>(original->surfacelist);
    std::vector<Surface *> after = list_items<Surface>(copy->surfacelist);
    std::vector<Vertex *> old_vertices = list_items<Vertex>(original->vertexlist);
    std::vector<Vertex *> new_vertices = list_items<Vertex>(copy->vertexlist);
    ASSERT_EQ(before.size(), after.size());
    // RoundTripTable shows that the copy's surfaces run opposite to the mesh's triangles. Since
    // this test shows they also run in the original's order, the mesh holds the tetrahedron's
    // triangles in reverse surface order.
    for (size_t s = 0; s < before.size(); s++) {
        std::vector<svertex_t *> a = list_items<svertex_t>(before[s]->corners);
        std::vector<svertex_t *> b = list_items<svertex_t>(after[s]->corners);
        for (int k = 0; k < 3; k++) {
            size_t n = 0;
            // n is the position of the corner's vertex in the original list. Because vertex order
            // is kept, the copy's vertex at the same position must be the corner's vertex.
            while (old_vertices[n] != a[k]->vertex)
                n++;
            EXPECT_EQ(b[k]->vertex, new_vertices[n]) << s << " " << k;
            EXPECT_EQ(b[k]->u, a[k]->u);
            EXPECT_EQ(b[k]->v, a[k]->v);
        }
        EXPECT_EQ(vorl_surface_get_col(after[s]), vorl_surface_get_col(before[s]));
        EXPECT_EQ(vorl_surface_get_flags(after[s]), vorl_surface_get_flags(before[s]));
    }
    object_delete(copy);
    vorl_mesh_free(mesh);
    object_delete(original);
}

TEST_F(TriangleMesh, ObjectsWithoutPolygonsGiveNoMesh)
{
    VorlObject *lines = fixture::mesh("lines", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}, {0, 1}});
    // After this type change no surface yields a triangle, so each call below must report nothing.
    surface_set_type((Surface *)lines->surfacelist->data, SURFACE_CLOSEDLINE);
    EXPECT_EQ(vorl_object_to_mesh(lines), nullptr);
    // The pointer is first aimed at itself, a non-null marker, so the check below proves the call
    // wrote nullptr.
    VorlMeshTriangle_t *array = (VorlMeshTriangle_t *)&array;
    EXPECT_EQ(vorl_object_get_meshtriangle_array(lines, &array), 0);
    EXPECT_EQ(array, nullptr);
    VorlObject *empty = vorl_new_object();
    EXPECT_EQ(vorl_object_to_mesh(empty), nullptr);
    VorlMesh_t *mesh = vorl_new_mesh();
    // An object without vertices gives a count of 0 and leaves the mesh's vertex array null.
    EXPECT_EQ(vorl_mesh_get_object_vertices(empty, mesh), 0);
    EXPECT_EQ(mesh->vertices, nullptr);
    vorl_mesh_free(mesh);
    object_delete(empty);
    object_delete(lines);
}

// A quad gives two records, the list holding the last made first; a
// triangle over a repeated vertex is dropped with its trace line.
TEST_F(TriangleMesh, TriangleListOrderAndDroppedTriangles)
{
    // The surfaces are triangle 2 3 0, the degenerate 0 1 1 and a quad. The quad splits into two
    // triangles, so three records survive.
    VorlObject *object = fixture::mesh("o", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                       {{2, 3, 0}, {0, 1, 1}, {0, 1, 2, 3}});
    // Setting debug to 1 makes the dropped triangle print its trace line into the captured stdout.
    // It is set back to 0 at once so that later output stays unchanged.
    debug = 1;
    testing::internal::CaptureStdout();
    listitem *list = vorl_object_get_meshtriangle_list(object);
    std::string out = testing::internal::GetCapturedStdout();
    debug = 0;
    EXPECT_NE(out.find("bad mesh triangle indexes 0 1 1 (save vertices in triangle)"),
              std::string::npos)
        << out;
    std::vector<VorlMeshTriangle_t *> records = list_items<VorlMeshTriangle_t>(list);
    ASSERT_EQ(records.size(), 3u);
    // Last made first: the quad's two triangles, then (2 3 0).
    EXPECT_EQ(records[2]->vertex[0], 2);
    EXPECT_EQ(records[2]->vertex[1], 3);
    EXPECT_EQ(records[2]->vertex[2], 0);
    // Records and list nodes are released separately: each record with free, then the nodes with
    // list_free.
    for (VorlMeshTriangle_t *record : records)
        free(record);
    list_free(&list);
    object_delete(object);
}

// The conversion numbers vertices in their index words: it must give the
// words back, and a corner over another object's vertex, whose word happens
// to hold a number in range, must still be dropped.
TEST_F(TriangleMesh, VertexNumbersLeaveIndexWordsAndForeignVertices)
{
    VorlObject *object = fixture::mesh("o", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                       {{0, 1, 2}, {0, 2, 3}});
    // The other object's vertex gets index word 3, which lies inside 0..3 for this object's four
    // vertices. A conversion that trusted index words alone would therefore accept the stray
    // corner.
    VorlObject *other = fixture::mesh("other", {{5, 5, 5}}, {});
    Vertex *foreign = list_items<Vertex>(other->vertexlist)[0];
    foreign->index = 3;
    std::vector<Vertex *> own = list_items<Vertex>(object->vertexlist);
    Surface *stray = new_surface();
    for (Vertex *vertex : {own[0], own[1], foreign})
        surface_add_vertex(stray, vertex, 0, 0);
    object_add_surface(object, stray);
    // Own vertices hold 100 to 103 before the conversion, all out of range, so the checks
    // afterwards show that the conversion put back the values it overwrote.
    for (size_t n = 0; n < own.size(); n++)
        own[n]->index = 100 + (intptr_t)n;

    VorlMesh_t *mesh = vorl_object_to_mesh(object);
    ASSERT_NE(mesh, nullptr);
    // Only the two square triangles remain, because the stray surface with the foreign corner is
    // dropped.
    EXPECT_EQ(mesh->num_triangles, 2);
    for (int t = 0; t < mesh->num_triangles; t++)
        for (int n : mesh->triangles[t].vertex)
            EXPECT_TRUE(n >= 0 && n < 4) << t;
    for (size_t n = 0; n < own.size(); n++)
        EXPECT_EQ(own[n]->index, 100 + (intptr_t)n);
    EXPECT_EQ(foreign->index, 3);
    vorl_mesh_free(mesh);
    object_delete(object);
    object_delete(other);
}

TEST_F(TriangleMesh, MeshEdgesOfTwoTriangles)
{
    VorlMesh_t *mesh = vorl_new_mesh();
    point3_t points[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    VorlMeshTriangle_t triangles[2] = {};
    // The two triangles share the diagonal 0-2.
    int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; t++)
        memcpy(triangles[t].vertex, corners[t], sizeof corners[t]);
    vorl_mesh_add_vertices(mesh, points, 4);
    // Adding the triangles one call at a time checks appending: the third corner of triangles[1]
    // must be 3, from the second triangle.
    vorl_mesh_add_triangles(mesh, triangles, 1);
    vorl_mesh_add_triangles(mesh, triangles + 1, 1);
    ASSERT_EQ(mesh->num_triangles, 2);
    EXPECT_EQ(mesh->triangles[1].vertex[2], 3);

    ASSERT_EQ(vorl_mesh_find_edges(mesh), 5);
    // Edges are found in corner order: 0-1, 1-2 and 2-0 from triangle 0, then 2-3 and 3-0 from
    // triangle 1. The array lists the last found first. Edge 2-0 keeps triangle 0's direction and
    // gains triangle 1 as its second owner, while an edge with one owner names that triangle
    // twice.
    EXPECT_EQ(text(edges_of(mesh->edges, 5)), "(3,0 1,1)(2,3 1,1)(2,0 0,1)(1,2 0,0)(0,1 0,0)");
    int direction = 7;
    // Asking for the stored direction 2 to 0 gives 1, the reverse gives -1, and an absent pair
    // returns -1 with direction 0.
    EXPECT_EQ(find_edge_in_meshedges(mesh, 2, 0, &direction), 2);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(find_edge_in_meshedges(mesh, 0, 2, &direction), 2);
    EXPECT_EQ(direction, -1);
    EXPECT_EQ(find_edge_in_meshedges(mesh, 1, 3, &direction), -1);
    EXPECT_EQ(direction, 0);

    listitem *list = vorl_mesh_get_edge_list(mesh);
    std::vector<VorlMeshEdge_t> listed;
    // The list carries separate edge copies, each freed here after its value has been kept for
    // comparison.
    for (VorlMeshEdge_t *edge : list_items<VorlMeshEdge_t>(list)) {
        listed.push_back(*edge);
        free(edge);
    }
    list_free(&list);
    EXPECT_EQ(text(listed), text(edges_of(mesh->edges, 5)));

    // Emptying the triangles twice and adding again is safe.
    vorl_mesh_delete_all_triangles(mesh);
    vorl_mesh_delete_all_triangles(mesh);
    // After clearing, adding again starts from an empty array, so triangles[1] is the second new
    // triangle, 0 2 3.
    EXPECT_EQ(mesh->triangles, nullptr);
    EXPECT_EQ(mesh->num_triangles, 0);
    vorl_mesh_add_triangles(mesh, triangles, 2);
    EXPECT_EQ(mesh->num_triangles, 2);
    EXPECT_EQ(mesh->triangles[1].vertex[1], 2);
    vorl_mesh_free(mesh);
}

// Worked by hand: surfaces s0 quad 0 1 2 3, s1 triangle 1 4 2, s2 line
// 3 4, s3 triangle 2 0 3. The other surface is the lowest-numbered one with
// a corner at both ends, a side or not (s3's 2-0 is s0's diagonal).
TEST_F(TriangleMesh, ObjectEdges)
{
    VorlObject *object = fixture::mesh(
        "o", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}},
        {{0, 1, 2, 3}, {1, 4, 2}, {3, 4}, {2, 0, 3}});
    surface_set_type((Surface *)list_get_item(object->surfacelist, 2), SURFACE_LINE);
    VorlMeshEdge_t *array = nullptr;
    const int count = vorl_object_find_edges(object, &array);
    ASSERT_EQ(count, 8);
    EXPECT_EQ(text(edges_of(array, count)),
              "(2,0 3,0)(3,4 2,2)(4,2 1,1)(1,4 1,1)(3,0 0,3)(2,3 0,3)(1,2 0,1)(0,1 0,0)");
    myfree(array);

    VorlObject *empty = vorl_new_object();
    // The self-pointing marker again shows that an empty object makes the call write nullptr.
    array = (VorlMeshEdge_t *)&array;
    EXPECT_EQ(vorl_object_find_edges(empty, &array), 0);
    EXPECT_EQ(array, nullptr);
    object_delete(empty);
    object_delete(object);
}

TEST_F(TriangleMesh, EdgeRecordAndPrint)
{
    VorlMeshEdge_t *edge = vorl_new_edge(1, 2, 3, 4);
    testing::internal::CaptureStdout();
    vorl_edge_print(edge);
    std::string out = testing::internal::GetCapturedStdout();
    char expected[80];
    // The printed line begins with the edge's own address in hex, so the expected text is built
    // from address_of(edge).
    snprintf(expected, sizeof expected, "VorlMeshEdge %lx 1 2  3 4\n", address_of(edge));
    EXPECT_EQ(out, expected);
    free(edge);
}

TEST_F(TriangleMesh, BadTriangleIndexesAreSkippedWhenBuildingAnObject)
{
    VorlMesh_t *mesh = vorl_new_mesh();
    point3_t points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    VorlMeshTriangle_t triangles[2] = {};
    // The bad triangle points at vertex 3, one past the last of the three points. The object
    // therefore gets all three vertices but only the good surface.
    int good[3] = {0, 1, 2}, bad[3] = {0, 1, 3};
    memcpy(triangles[0].vertex, good, sizeof good);
    memcpy(triangles[1].vertex, bad, sizeof bad);
    vorl_mesh_add_vertices(mesh, points, 3);
    vorl_mesh_add_triangles(mesh, triangles, 2);
    VorlObject *object = vorl_mesh_to_object(mesh);
    EXPECT_EQ(object->numvert, 3);
    EXPECT_EQ(object->numsurface, 1);
    object_delete(object);
    vorl_mesh_free(mesh);
}

TEST(PropertyList, LookUpAndUpdate)
{
    listitem *list = nullptr;
    EXPECT_EQ(vorl_proplist_get_prop(list, "size"), nullptr);
    // set_value returns 0 when it adds a new name and 1 when it replaces an existing one.
    EXPECT_EQ(vorl_proplist_set_value(&list, "size", "int", "3"), 0);
    EXPECT_EQ(vorl_proplist_set_value(&list, "name", "string", "box"), 0);
    EXPECT_STREQ(vorl_proplist_get_value(list, "size"), "3");
    // A second set with another type replaces the value; the type stays.
    EXPECT_EQ(vorl_proplist_set_value(&list, "size", "float", "4.5"), 1);
    VorlProp_t *size = vorl_proplist_get_prop(list, "size");
    ASSERT_NE(size, nullptr);
    EXPECT_STREQ(size->type, "int");
    EXPECT_STREQ(size->value, "4.5");
    EXPECT_EQ(vorl_proplist_get_value(list, "absent"), nullptr);
    // Lookup matches names case-sensitively, and a null name finds nothing.
    EXPECT_EQ(vorl_proplist_get_value(list, "Size"), nullptr);
    EXPECT_EQ(vorl_proplist_get_value(list, nullptr), nullptr);
    EXPECT_EQ(list_count(list), 2);

    listitem *copy = vorl_proplist_duplicate(list);
    ASSERT_EQ(list_count(copy), 2);
    EXPECT_STREQ(((VorlProp_t *)copy->next->data)->name, "name");
    vorl_proplist_set_value(&copy, "name", "string", "ball");
    // Changing the copy leaves the original's value as "box", so the duplicate does not share
    // value storage with the original.
    EXPECT_STREQ(vorl_proplist_get_value(list, "name"), "box");
    EXPECT_EQ(vorl_proplist_duplicate(nullptr), nullptr);

    for (listitem **each : {&list, &copy}) {
        for (VorlProp_t *prop : list_items<VorlProp_t>(*each)) {
            // vorl_prop_free releases the property's contents and clears name. The record itself
            // is then freed, and list_free releases the nodes.
            vorl_prop_free(prop);
            EXPECT_EQ(prop->name, nullptr);
            free(prop);
        }
        list_free(each);
    }
}

} // namespace
