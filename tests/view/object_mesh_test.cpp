// object_mesh_test.cpp: the mesh of a textured object keeps its texture
// coordinates in step with its vertices over every kind of surface.
#include "view/object_mesh.h"
#include "model/object.h"
#include "model/object_class.h"

#include "support/fixtures.h"
#include "support/surface_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

} // namespace
