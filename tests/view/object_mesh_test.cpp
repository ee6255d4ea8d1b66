// object_mesh_test.cpp: the mesh of a textured object keeps its texture
// coordinates in step with its vertices over every kind of surface; flat
// corners of a vertex share one entry per plane; positions written after a
// build are the built ones, however far apart consecutive entries' vertices.
// An outline that crosses itself is filled and flagged in bounded time.
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "view/object_mesh.h"

#include "support/fixtures.h"
#include "support/surface_kinds.h"
#include "support/time_scale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

namespace
{

using fixture::SurfaceKind;

// Two texture floats per vertex, and each filled corner's entry holds its
// corner's coordinates (the fixture maps every corner by its position).
void expect_texcoords_in_step(const std::vector<SurfaceKind> &kinds)
{
    VorlObject *object = fixture::textured_surfaces(kinds);
    ObjectMesh mesh;
    mesh.build(object, MeshKey::of(object, false), false);
    ASSERT_EQ(2 * mesh.vertices.size(), mesh.texcoords.size());
    for (const MeshBatch &batch : mesh.filled) {
        if (batch.kind != MeshBatch::Triangles)
            continue;
        for (uint32_t i = batch.first; i < batch.first + batch.count; i++) {
            const uint32_t entry = mesh.indices[i];
            const float *p = mesh.vertices[entry].position;
            const point3_t at = {p[0], p[1], p[2]};
            EXPECT_FLOAT_EQ(fixture::u_at(at), mesh.texcoords[2 * entry]) << "entry " << entry;
            EXPECT_FLOAT_EQ(fixture::v_at(at), mesh.texcoords[2 * entry + 1]) << "entry " << entry;
        }
    }
    object_free(object);
}

TEST(ObjectMesh, TexturedMeshKeepsTwoTexcoordsPerVertexOverEveryKindInEveryOrder)
{
    fixture::reset_scene();
    const std::vector<SurfaceKind> &kinds = fixture::surface_kinds();
    for (const SurfaceKind &first : kinds) {
        for (const SurfaceKind &second : kinds) {
            SCOPED_TRACE(std::string(first.name) + ", then " + second.name);
            expect_texcoords_in_step({first, second});
        }
    }
    SCOPED_TRACE("all kinds, forwards and backwards");
    expect_texcoords_in_step(kinds);
    expect_texcoords_in_step(std::vector<SurfaceKind>(kinds.rbegin(), kinds.rend()));
}

// Three flat triangles about the origin, on the planes z = 0, x = 0 and
// z = 0 again: the third's corners take the first's entries though the
// second came between, and every filled corner's entry holds its
// triangle's normal. Entries: the origin and (0, 1, 0) once per plane,
// the other three vertices once.
TEST(ObjectMesh, FlatCornersOfAVertexShareOneEntryPerPlane)
{
    fixture::reset_scene();
    VorlObject *object =
        fixture::mesh("folded", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 0}},
                      {{0, 1, 2}, {0, 3, 4}, {0, 2, 4}});
    for (listitem *l = object->surfacelist; l; l = l->next)
        static_cast<Surface *>(l->data)->smooth = 0;
    ObjectMesh mesh;
    mesh.build(object, MeshKey::of(object, false), false);
    EXPECT_EQ(mesh.vertices.size(), 7u);
    ASSERT_EQ(mesh.filled.size(), 1u);
    uint32_t corner = mesh.filled[0].first;
    for (listitem *l = object->surfacelist; l; l = l->next) {
        const point3_t &normal = static_cast<Surface *>(l->data)->normal;
        for (int k = 0; k < 3; k++, corner++) {
            const float *entry = mesh.vertices[mesh.indices[corner]].normal;
            EXPECT_EQ(entry[0], normal.x) << "corner " << corner;
            EXPECT_EQ(entry[1], normal.y) << "corner " << corner;
            EXPECT_EQ(entry[2], normal.z) << "corner " << corner;
        }
    }
    object_free(object);
}

// Each vertex at a place of its own; the triangles' corners step between
// vertex numbers near and far, up and down, so that the steps the mesh
// keeps from entry to entry take one, two and three bytes.
TEST(ObjectMesh, WrittenPositionsAreTheBuiltOnesWhateverTheStepsBetweenEntries)
{
    struct Case {
        const char *name;
        int vertices;
        std::vector<std::vector<int>> triangles;
    };
    const std::vector<Case> cases = {
        {"neighbours", 4, {{0, 1, 2}, {2, 1, 3}}},
        {"steps about one byte's reach", 300, {{0, 63, 64}, {127, 1, 191}, {299, 0, 150}}},
        {"steps about two bytes' reach", 20000, {{0, 8191, 8192}, {19999, 3, 16385}, {5, 8197, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        std::vector<point3_t> points;
        for (int i = 0; i < c.vertices; i++)
            points.push_back({(float)i, (float)(i % 7), (float)(i / 7)});
        VorlObject *object = fixture::mesh("steps", points, c.triangles);
        ObjectMesh mesh;
        mesh.build(object, MeshKey::of(object, false), false);
        ASSERT_TRUE(mesh.positions_follow_vertices);
        std::vector<MeshVertex> written(mesh.vertices.size(), MeshVertex{{-1, -1, -1}, {0, 0, 0}});
        mesh.write_positions(object, written[0].position, sizeof(MeshVertex));
        for (size_t entry = 0; entry < written.size(); entry++) {
            for (int k = 0; k < 3; k++)
                ASSERT_EQ(written[entry].position[k], mesh.vertices[entry].position[k])
                    << "entry " << entry;
        }
        object_free(object);
    }
}

// Twice the signed area, seen from +z, of the triangle of three entries.
double twice_area(const ObjectMesh &mesh, uint32_t a, uint32_t b, uint32_t c)
{
    const float *p = mesh.vertices[a].position, *q = mesh.vertices[b].position,
                *r = mesh.vertices[c].position;
    return (double)(q[0] - p[0]) * (r[1] - p[1]) - (double)(q[1] - p[1]) * (r[0] - p[0]);
}

// A quadrilateral facing +z with its corner turned inwards at each place
// in turn, and a square.
//
//   wing (0, 2)
//      |   \  notch (1, 1)
//      |    >------------ tip (4, 1)       area 3
//      |   /
//   wing (0, 0)
struct QuadCase {
    const char *name;
    std::vector<point3_t> corners;
    double area;
};
const point3_t kWingLow = {0, 0, 0}, kTip = {4, 1, 0}, kWingHigh = {0, 2, 0}, kNotch = {1, 1, 0};
const QuadCase kQuadCases[] = {
    {"square", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 4},
    {"notch at corner 0", {kNotch, kWingLow, kTip, kWingHigh}, 3},
    {"notch at corner 1", {kWingHigh, kNotch, kWingLow, kTip}, 3},
    {"notch at corner 2", {kTip, kWingHigh, kNotch, kWingLow}, 3},
    {"notch at corner 3", {kWingLow, kTip, kWingHigh, kNotch}, 3},
};

// Its two triangles each face +z and cover its area exactly, so that none
// spills over its outline; its mesh follows its corners as they move.
TEST(ObjectMesh, QuadrilateralTrianglesStayInsideWhicheverCornerTurnsInwards)
{
    for (const QuadCase &c : kQuadCases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        VorlObject *object = fixture::mesh("quad", c.corners, {{0, 1, 2, 3}});
        ObjectMesh mesh;
        mesh.build(object, MeshKey::of(object, false), false);
        ASSERT_EQ(mesh.filled.size(), 1u);
        ASSERT_EQ(mesh.filled[0].count, 6u);
        double total = 0;
        for (uint32_t i = mesh.filled[0].first; i < mesh.filled[0].first + 6; i += 3) {
            const double area =
                twice_area(mesh, mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]) / 2;
            EXPECT_GT(area, 0) << "triangle " << (i - mesh.filled[0].first) / 3;
            total += area;
        }
        EXPECT_DOUBLE_EQ(total, c.area);
        EXPECT_TRUE(mesh.positions_follow_vertices);
        object_free(object);
    }
}

void put_corners(VorlObject *object, const std::vector<point3_t> &corners)
{
    Surface *surface = static_cast<Surface *>(object->surfacelist->data);
    for (int k = 0; k < 4; k++) {
        point3_t p = corners[(size_t)k];
        vertex_set_point(surface_get_vertex(surface, k), &p);
    }
}

// The mesh of one shape, its corners moved to another's and back (a move
// and its undo), its diagonals decided again each time: its indices and
// the normal it leaves set are a new build's, whether rewritten in place
// or written out afresh for a copy that only GL holds. The corners' normals
// differ, so that the normal left set tells the split.
TEST(ObjectMesh, QuadsMovedFromOneShapeToAnotherAndBackSplitAsANewBuildWould)
{
    for (const QuadCase &from : kQuadCases) {
        for (const QuadCase &to : kQuadCases) {
            fixture::reset_scene();
            VorlObject *object = fixture::mesh("quad", from.corners, {{0, 1, 2, 3}});
            Surface *surface = static_cast<Surface *>(object->surfacelist->data);
            surface->smooth = 1;
            for (int k = 0; k < 4; k++)
                surface_get_svertex_at(surface, k)->normal = {0.1f * k, 0, 1};
            ObjectMesh mesh;
            mesh.build(object, MeshKey::of(object, false), false);
            const MeshArray<uint32_t> first_indices = mesh.indices;
            for (const QuadCase *now : {&to, &from}) {
                SCOPED_TRACE(std::string(from.name) + " to " + to.name + ", now " + now->name);
                put_corners(object, now->corners);
                MeshArray<uint32_t> copy = first_indices;
                mesh.resplit_quads(object, mesh.indices.data());
                mesh.write_quad_indices(copy.data());
                ObjectMesh built;
                built.build(object, MeshKey::of(object, false), false);
                EXPECT_TRUE(mesh.indices == built.indices);
                EXPECT_TRUE(copy == built.indices);
                EXPECT_EQ(mesh.filled_end_normal.x, built.filled_end_normal.x);
            }
            object_free(object);
        }
    }
}

} // namespace

// A surface made from vertices picked with a band in the top view: an
// outline of thousands of corners, not planar, crossing itself everywhere,
// which GLU's tessellator would sweep for minutes before rejecting it. It
// is built in bounded time, flagged, outlined in red and filled all the
// same with triangles of its own corners.
TEST(ObjectMesh, OutlineCrossingItselfIsFilledFlaggedAndBuiltInBoundedTime)
{
    std::mt19937 random(5);
    auto uniform = [&](double low, double high) {
        return float(low + (high - low) * (random() / 4294967296.0));
    };
    for (int corners : {5, 300, 4000}) {
        SCOPED_TRACE(corners);
        fixture::reset_scene();
        std::vector<point3_t> points;
        std::vector<int> ring;
        for (int i = 0; i < corners; i++) {
            points.push_back({uniform(-1, 1), uniform(-0.05, 0.05), uniform(-1, 1)});
            ring.push_back(i);
        }
        VorlObject *object = fixture::mesh("band", points, {ring});
        Surface *surface = static_cast<Surface *>(object->surfacelist->data);
        ObjectMesh mesh;
        const auto start = std::chrono::steady_clock::now();
        mesh.build(object, MeshKey::of(object, false), true);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  scaled_seconds(1.0));
        EXPECT_EQ(surface->triangulation_failed, 1);
        size_t filled = 0, failed = 0;
        for (const MeshBatch &batch : mesh.filled) {
            if (batch.kind == MeshBatch::Triangles)
                filled += batch.count;
            failed += batch.kind == MeshBatch::Failed;
        }
        EXPECT_EQ(filled, 3 * (size_t)(corners - 2));
        EXPECT_EQ(failed, 1u);
        object_free(object);
    }
}
