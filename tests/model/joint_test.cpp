// joint_test.cpp: joints (bones): class, parent joint, bounds, moves; translation to a parent.
#include "model/model.h"

#include "shell/shell.h"
#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float kTolerance = 1e-5f;
constexpr float kHalfPi = 1.57079632679489661923f;

void expect_point(const point3_t &expected, const point3_t &actual)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance);
    EXPECT_NEAR(expected.y, actual.y, kTolerance);
    EXPECT_NEAR(expected.z, actual.z, kTolerance);
}

point3_t origin_of(const VorlObject *object)
{
    return {object->transform.m[12], object->transform.m[13], object->transform.m[14]};
}

// A new joint with its trace line swallowed.
VorlJoint *quiet_joint(point3_t local_position = {0, 0, 0}, point3_t local_rotation = {0, 0, 0})
{
    testing::internal::CaptureStdout();
    VorlJoint *joint = vorl_new_joint();
    testing::internal::GetCapturedStdout();
    joint->set_local_position(&local_position);
    joint->set_local_rotation(&local_rotation);
    return joint;
}

class Joint : public testing::Test {
protected:
    void SetUp() override { fixture::reset_scene(); }
};

TEST_F(Joint, EveryNewJointPrintsNewBoneAndIsAGroupOfTypeFive)
{
    testing::internal::CaptureStdout();
    VorlJoint *joint = vorl_new_joint();
    VorlEntity *by_class = vorl_new_entity("joint");
    EXPECT_EQ("new bone\nnew bone\n", testing::internal::GetCapturedStdout());

    for (VorlEntity *entity : {static_cast<VorlEntity *>(joint), by_class}) {
        ASSERT_NE(nullptr, entity);
        VorlObject *object = static_cast<VorlObject *>(entity);
        EXPECT_EQ(OBJECT_JOINT, object->type);
        EXPECT_STREQ("joint", entity->get_class_name());
        EXPECT_EQ(vorl_find_class("group"), entity->get_class()->get_superclass());
        EXPECT_EQ(nullptr, entity->get_class()->get_resources());
        // The object resources come through the superclass chain.
        EXPECT_NE(nullptr, vorl_entity_get_resource(entity, "local_position"));
        EXPECT_EQ(1, vorl_entity_exists(entity));
        object_delete(object);
    }
}

TEST_F(Joint, ParentJointIsOnlyAJointParent)
{
    VorlJoint *root = quiet_joint();
    VorlJoint *child = quiet_joint();
    fixture::add(fixture::add_to_world(root), child);
    EXPECT_EQ(root, child->get_parent_joint());
    EXPECT_EQ(nullptr, root->get_parent_joint()); // its parent is the world

    VorlJoint *loose = quiet_joint();
    EXPECT_EQ(nullptr, loose->get_parent_joint());
    VorlObject *group = fixture::add_to_world(fixture::group("g"));
    fixture::add(group, loose);
    EXPECT_EQ(nullptr, loose->get_parent_joint());

    // A type word of 5 on something that is no joint is not taken for one.
    VorlObject *impostor = fixture::add_to_world(fixture::group("impostor"));
    impostor->type = OBJECT_JOINT;
    VorlJoint *under_impostor = quiet_joint();
    fixture::add(impostor, under_impostor);
    EXPECT_EQ(nullptr, under_impostor->get_parent_joint());
}

// A joint counts its global origin once, whatever its children hold.
TEST_F(Joint, FindBoundCountsOnlyTheGlobalOrigin)
{
    VorlJoint *joint = quiet_joint({1, 2, 3});
    fixture::add_to_world(joint);
    fixture::add(joint, fixture::cube("far", {50, 50, 50}));
    fixture::add(joint, quiet_joint({-40, 0, 0}));
    joint->init_transform_recurse();

    point3_t max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    point3_t min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    EXPECT_EQ(1, joint->find_bound(&max, &min));
    expect_point({1, 2, 3}, max);
    expect_point({1, 2, 3}, min);

    // Through the world, the same single point.
    max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    EXPECT_EQ(1, find_object_bound(world, &max, &min));
}

// The move is given in global coordinates and applied in the parent's
// frame; the joint's descendants follow.
TEST_F(Joint, TranslateMovesThroughTheParentsFrame)
{
    //   root at (10, 0, 0), turned 90 degrees about z
    //   +- bone at (1, 0, 0) in root's frame: (10, 1, 0) in the world
    //      +- tip at (0, 1, 0) in bone's frame: (9, 1, 0) in the world
    VorlJoint *root = quiet_joint({10, 0, 0}, {0, 0, kHalfPi});
    VorlJoint *bone = quiet_joint({1, 0, 0});
    VorlJoint *tip = quiet_joint({0, 1, 0});
    fixture::add(fixture::add(fixture::add_to_world(root), bone), tip);
    root->init_transform_recurse();
    expect_point({10, 1, 0}, origin_of(bone));
    expect_point({9, 1, 0}, origin_of(tip));

    point3_t delta = {2, 0, 0};
    testing::internal::CaptureStdout();
    bone->translate(&delta);
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());

    // Global x is the root's -y.
    expect_point({1, -2, 0}, bone->local_position);
    expect_point({12, 1, 0}, origin_of(bone));
    expect_point({11, 1, 0}, origin_of(tip));
    expect_point({10, 0, 0}, origin_of(root));

    static const char *const kLabels[] = {
        "trans joint ", "local pos ", "local pos in global ", "local pos in global translated ",
        "local pos back in local ", "ANDSER in global ",
    };
    ASSERT_EQ(6u, lines.size());
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(0u, lines[i].find(kLabels[i])) << lines[i];
    EXPECT_EQ("trans joint 2.000000 0.000000 0.000000", lines[0]);
    EXPECT_EQ("local pos 1.000000 0.000000 0.000000", lines[1]);
}

TEST_F(Joint, TranslateWithoutAParentMovesTheLocalPosition)
{
    VorlJoint *joint = quiet_joint({1, 2, 3});
    point3_t delta = {1, 1, -1};
    testing::internal::CaptureStdout();
    joint->translate(&delta);
    testing::internal::GetCapturedStdout();
    expect_point({2, 3, 2}, joint->local_position);
    expect_point({2, 3, 2}, origin_of(joint));
    expect_point({2, 3, 2}, joint->loc);
    object_delete(joint);
}

TEST_F(Joint, TranslationToTheParentAddsOnlyTheParentsLocation)
{
    VorlObject *parent = fixture::add_to_world(fixture::group("p"));
    parent->loc = {1, 2, 3};
    parent->rot[0] = -1; // rotation plays no part
    VorlObject *child = fixture::add(parent, fixture::group("c"));
    child->loc = {100, 100, 100};
    VorlObject *loose = fixture::group("loose");

    const point3_t p = {1, 1, 1};
    point3_t out;
    object_translation_local_to_global(child, &p, &out);
    expect_point({2, 3, 4}, out);
    object_translation_local_to_global(loose, &p, &out);
    expect_point({1, 1, 1}, out);
    object_delete(loose);
}

} // namespace
