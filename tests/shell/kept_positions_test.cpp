// kept_positions_test.cpp: the positions a change of geometry replaces, put back bit for bit.
#include "model/joint.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/scene_digest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Each test starts and ends on a freshly reset scene, so objects added to the world by one test
// never reach the next.
class KeptPositionsTest : public testing::Test {
protected:
    void SetUp() override { fixture::reset_scene(); }
    void TearDown() override { fixture::reset_scene(); }
};

// Walks the object's vertexlist links in list order and casts each payload to a Vertex; an object
// with no vertices gives an empty vector.
std::vector<Vertex *> vertices_of(VorlObject *object)
{
    std::vector<Vertex *> vertices;
    for (listitem *link = object->vertexlist; link; link = link->next)
        vertices.push_back(static_cast<Vertex *>(link->data));
    return vertices;
}

TEST_F(KeptPositionsTest, ClassifiesWhatAMapDoesToEveryKeptPoint)
{
    // Coordinates far apart, in the listed vertices and in a kept object.
    VorlObject *near = fixture::add_to_world(fixture::cube("near", {0.1f, 0.2f, 0.3f}));
    // Near 1e9 a float's spacing is 64, so adding 0.1 to a coordinate there rounds straight back,
    // while near's coordinates around 0.1 keep such small moves.
    VorlObject *far = fixture::add_to_world(fixture::cube("far", {1e9f, -1e9f, 3e8f}));
    far->loc = {1e9f, 0, 0};
    KeptPositions kept;
    kept.keep_vertices(vertices_of(near));
    // The kept object's points are classified together with the listed vertices of near, so one
    // map must be judged against both scales at once.
    kept.keep_object(far, false);

    // A NaN in the added x makes every mapped x NaN, which classify reports as kNotFinite rather
    // than as a move.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    static const struct {
        const char *label;
        point3_t add, times;
        PointsUnder expected;
    } kCases[] = {
        {"identity", {0, 0, 0}, {1, 1, 1}, PointsUnder::kStay},
        {"a move lost to rounding everywhere", {1e-30f, 0, 0}, {1, 1, 1}, PointsUnder::kStay},
        {"a move of the small ones only", {1e-3f, 0, 0}, {1, 1, 1}, PointsUnder::kMove},
        {"a scale", {0, 0, 0}, {1, 1, 3}, PointsUnder::kMove},
        {"beyond float", {0, 0, 0}, {1, 1e30f, 1}, PointsUnder::kNotFinite},
        {"NaN", {nan, 0, 0}, {1, 1, 1}, PointsUnder::kNotFinite},
    };
    // Worked cases: adding 1e-3 changes 0.1 but not 1e9, and one changed point gives kMove;
    // multiplying y = -1e9 by 1e30 gives -1e39, past the float maximum of about 3.4e38, so it
    // becomes infinite and the result is kNotFinite.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.label);
        // The lambda maps each point to p * times + add, component by component, and classify
        // calls it on the kept points.
        EXPECT_EQ(kept.classify([&c](const point3_t &p) {
            return point3_t{p.x * c.times.x + c.add.x, p.y * c.times.y + c.add.y,
                            p.z * c.times.z + c.add.z};
        }),
                  c.expected);
    }
}

// A group with a cube and a joint (with a joint below it) moved far and back
// by arithmetic: rounding loses the small coordinates, restore gives every
// vertex, loc, local position and joint transform back bit for bit.
TEST_F(KeptPositionsTest, RestoresVerticesFramesAndJointsExactly)
{
    VorlObject *group = fixture::add_to_world(fixture::group("group"));
    group->loc = {0.3f, 0.7f, -0.1f};
    // The cube sits under the group, so keep_object(group, true) must reach it through the group
    // for its small coordinates to come back.
    fixture::add(group, fixture::cube("speck", {0.1f, 0.2f, 0.3f}, 1e-3f));
    // Anything vorl_new_joint prints is captured and thrown away at the next GetCapturedStdout,
    // keeping the test output quiet.
    testing::internal::CaptureStdout();
    VorlObject *joint = vorl_new_joint();
    VorlObject *tip = vorl_new_joint();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(joint, nullptr);
    ASSERT_NE(tip, nullptr);
    fixture::add(group, joint);
    fixture::add(joint, tip);
    joint->local_position = {0.25f, 0.5f, 0.125f};
    tip->local_position = {0.01f, 0, 0};
    // The transforms are built from the local positions before the snapshot below, so
    // transform_before holds the tip's values derived from them.
    joint->init_transform_recurse();
    // The triangle lies outside the group, so its vertices are kept only through keep_vertices and
    // moved only by the explicit per-vertex loop.
    VorlObject *other = fixture::add_to_world(fixture::triangle("other", {0.3f, 0.6f, 0.9f}));
    const std::vector<Vertex *> listed = vertices_of(other);

    // All three snapshots are taken before anything is kept or moved, and restore must match them
    // exactly.
    const std::string before = object_digest(world);
    const point3_t joint_before = joint->local_position;
    float transform_before[16];
    memcpy(transform_before, tip->transform.m, sizeof transform_before);

    KeptPositions kept;
    kept.keep_vertices(listed);
    kept.keep_object(group, true);
    // 1e9 is exact in float, so 0.1 + 1e9 rounds to 1e9 and subtracting 1e9 gives 0, not 0.1: the
    // trip there and back loses the small coordinates.
    point3_t there = {1e9f, -1e9f, 3e8f}, back = {-there.x, -there.y, -there.z};
    testing::internal::CaptureStdout();
    // Each step moves the group and the listed vertices by the same vector, mirroring what kept
    // and classify see.
    for (point3_t *step : {&there, &back}) {
        translate_object(group, step);
        for (Vertex *vertex : listed)
            vorl_vertex_translate(vertex, step);
    }
    testing::internal::GetCapturedStdout();
    // These asserts guard the test: if the arithmetic had happened to be exact, a matching digest
    // after restore would prove nothing.
    ASSERT_NE(object_digest(world), before) << "the arithmetic alone is not exact";
    ASSERT_NE(memcmp(&joint->local_position, &joint_before, sizeof joint_before), 0);

    // restore is given the same vertex list that keep_vertices received.
    kept.restore(listed);
    EXPECT_EQ(object_digest(world), before);
    EXPECT_EQ(memcmp(&joint->local_position, &joint_before, sizeof joint_before), 0);
    EXPECT_EQ(memcmp(tip->transform.m, transform_before, sizeof transform_before), 0);
    // Restored listed vertices come back marked dirty.
    EXPECT_TRUE(static_cast<Vertex *>(other->vertexlist->data)->dirty);

    kept.clear();
    EXPECT_TRUE(kept.empty());
}

} // namespace
