// Tests of re-positioning a subdivided copy from its weight lists: the sums
// by hand, and the flat form following the copy and its controls.
#include "model/entity.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PositionStencil : public testing::Test {
protected:
    static void SetUpTestSuite() { init_classes(); }
    void TearDown() override
    {
        for (VorlObject *object : owned)
            object_delete(object);
    }

    VorlObject *object()
    {
        owned.push_back(vorl_new_object());
        return owned.back();
    }

    static Vertex *vertex_in(VorlObject *object, point3_t p)
    {
        Vertex *vertex = new_vertex_set(p.x, p.y, p.z);
        object_add_vertex(object, vertex);
        return vertex;
    }

    std::vector<VorlObject *> owned;
};

void expect_at(const Vertex *vertex, point3_t p)
{
    EXPECT_NEAR(vertex->position.x, p.x, 1e-6);
    EXPECT_NEAR(vertex->position.y, p.y, 1e-6);
    EXPECT_NEAR(vertex->position.z, p.z, 1e-6);
}

// Repeated controls, drag offsets and moves between calls: each image is
// its weighted sum, the control object's index words are left alone, and
// only moved images are written.
TEST_F(PositionStencil, SumsFollowTheControls)
{
    VorlObject *cage = object();
    VorlObject *copy = object();
    Vertex *a = vertex_in(cage, {0, 0, 0});
    Vertex *b = vertex_in(cage, {4, 0, 0});
    Vertex *c = vertex_in(cage, {0, 8, 0});
    a->index = 77;
    Vertex *twice = vertex_in(copy, {0, 0, 0});
    vertex_weights_to_change(twice)->append({a, 0.25f});
    vertex_weights_to_change(twice)->append({b, 0.5f});
    vertex_weights_to_change(twice)->append({a, 0.25f});
    Vertex *spread = vertex_in(copy, {0, 0, 0});
    for (Vertex *control : {a, b, c, c})
        vertex_weights_to_change(spread)->append({control, 0.25f});

    vorl_position_subdivided_vertices(copy);
    expect_at(twice, {2, 0, 0});
    expect_at(spread, {1, 4, 0});
    EXPECT_EQ(a->index, 77);

    vertex_set_offset(b, {0, 0, 2});
    twice->dirty = spread->dirty = 0;
    point3_t moved = {0, 4, 0};
    vertex_set_point(c, &moved);
    vorl_position_subdivided_vertices(copy);
    expect_at(twice, {2, 0, 1});
    expect_at(spread, {1, 2, 0.5f});

    twice->dirty = spread->dirty = 0;
    point3_t back = {0, 8, 0};
    vertex_set_point(c, &back);
    vorl_position_subdivided_vertices(copy);
    EXPECT_EQ(twice->dirty, 0) << "unchanged, not written";
    EXPECT_EQ(spread->dirty, 1);
    expect_at(spread, {1, 4, 0.5f});
}

// A vertex added to the copy after a re-positioning is positioned by the
// next one; weights naming vertices of two objects are summed all the same.
TEST_F(PositionStencil, ChangedCopiesAndMixedControls)
{
    VorlObject *cage = object();
    VorlObject *other = object();
    VorlObject *copy = object();
    Vertex *a = vertex_in(cage, {2, 0, 0});
    Vertex *b = vertex_in(other, {0, 6, 0});
    Vertex *first = vertex_in(copy, {0, 0, 0});
    vertex_weights_to_change(first)->append({a, 1.0f});
    vorl_position_subdivided_vertices(copy);
    expect_at(first, {2, 0, 0});

    Vertex *added = vertex_in(copy, {0, 0, 0});
    vertex_weights_to_change(added)->append({a, 0.5f});
    vertex_weights_to_change(added)->append({b, 0.5f});
    vorl_position_subdivided_vertices(copy);
    expect_at(added, {1, 3, 0});
    expect_at(first, {2, 0, 0});
}

// A vertex without weights says so and stays where it is.
TEST_F(PositionStencil, VertexWithoutWeightsWarns)
{
    VorlObject *cage = object();
    VorlObject *copy = object();
    Vertex *a = vertex_in(cage, {2, 0, 0});
    Vertex *weighted = vertex_in(copy, {0, 0, 0});
    vertex_weights_to_change(weighted)->append({a, 1.0f});
    Vertex *bare = vertex_in(copy, {5, 5, 5});
    testing::internal::CaptureStdout();
    vorl_position_subdivided_vertices(copy);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "WARNING! - VERTEX HAS NO WEIGHTS! - PLEASE REPORT\n");
    expect_at(bare, {5, 5, 5});
    expect_at(weighted, {2, 0, 0});
}

} // namespace
