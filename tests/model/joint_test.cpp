// joint_test.cpp: joints (bones): class, parent joint, bounds, moves; translation to a parent.
#include "formats/format_table.h"
#include "model/bounds.h"
#include "model/entity.h"
#include "model/joint.h"
#include "model/material.h"
#include "model/native_file.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"

#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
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

// ---- joints in files ----

// A group at (1, 0, 0) holding the joint "elbow" at (0, 2, 0) in its frame,
// which holds "wrist" at (3, 0, 0) in the elbow's: (1, 2, 0) and (4, 2, 0)
// in the world.
const char kArm[] = "Vorlb\nOBJECT world\nkids 1\n"
                    "OBJECT group\nname \"arm\"\nloc 1 0 0\nkids 1\n"
                    "OBJECT joint\nname \"elbow\"\nloc 0 2 0\nkids 1\n"
                    "OBJECT joint\nname \"wrist\"\nloc 3 0 0\nkids 0\n";

point3_t bound_of(VorlObject *object)
{
    point3_t max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    point3_t min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    EXPECT_EQ(object->find_bound(&max, &min), 1);
    expect_point(max, min);
    return max;
}

class JointFile : public Joint {
protected:
    void SetUp() override
    {
        Joint::SetUp();
        create_palette();
        if (!vorl_get_file_importer_by_suffix(".vorl"))
            vorl_register_internal_file_importers();
        ASSERT_FALSE(dir_.path().empty());
    }
    // Loads the file into the world, stdout swallowed.
    void load(const std::string &path)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(vorl_world_import_file(path.c_str()), 1);
        testing::internal::GetCapturedStdout();
    }
    // Saves the world, then loads it into a fresh one.
    void save_and_reload()
    {
        const std::string saved = dir_.path() + "/saved.vorl";
        testing::internal::CaptureStdout();
        EXPECT_EQ(write_vorl_object(saved.c_str(), world), 1);
        testing::internal::GetCapturedStdout();
        fixture::reset_scene();
        load(saved);
    }
    // Picks the named object in object mode, then moves the selection as
    // the move command does.
    void move(const char *name, point3_t by)
    {
        set_new_select_mode(kSelectObject);
        clear_selection();
        listitem *hits = nullptr;
        list_add_item(&hits, fixture::find(name));
        selection_alter(hits, 0, 0);
        list_free(&hits);
        testing::internal::CaptureStdout();
        EXPECT_EQ(selected_translate(&by), 1);
        testing::internal::GetCapturedStdout();
    }

    TempDir dir_{"vorl_joint_"};
};

// Each joint is drawn (at its transform's origin) and bounded at the place
// the file gives it, and written back there.
TEST_F(JointFile, LoadedJointsStandWhereTheFileSays)
{
    const std::string path = dir_.path() + "/arm.vorl";
    write_file(path, kArm);
    load(path);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round ? "saved and loaded again" : "loaded");
        VorlObject *elbow = fixture::find("elbow");
        VorlObject *wrist = fixture::find("wrist");
        ASSERT_NE(wrist, nullptr);
        expect_point({1, 2, 0}, elbow->loc);
        expect_point({4, 2, 0}, wrist->loc);
        expect_point({1, 2, 0}, origin_of(elbow));
        expect_point({4, 2, 0}, origin_of(wrist));
        expect_point({1, 2, 0}, bound_of(elbow));
        expect_point({4, 2, 0}, bound_of(wrist));
        save_and_reload();
    }
}

// A move reaches the joint's transform and the loc the file keeps: saved
// and loaded again, the joint is where it was moved to; undo brings it back.
TEST_F(JointFile, MovedJointIsSavedWhereItWasMoved)
{
    const std::string path = dir_.path() + "/arm.vorl";
    write_file(path, kArm);
    load(path);
    move("elbow", {0, 0, 5});
    // The wrist hangs on the elbow.
    expect_point({1, 2, 5}, fixture::find("elbow")->loc);
    expect_point({4, 2, 5}, fixture::find("wrist")->loc);
    expect_point({4, 2, 5}, bound_of(fixture::find("wrist")));

    testing::internal::CaptureStdout();
    UNDO();
    testing::internal::GetCapturedStdout();
    expect_point({1, 2, 0}, fixture::find("elbow")->loc);
    expect_point({4, 2, 0}, origin_of(fixture::find("wrist")));
    testing::internal::CaptureStdout();
    REDO();
    testing::internal::GetCapturedStdout();

    save_and_reload();
    expect_point({1, 2, 5}, fixture::find("elbow")->loc);
    expect_point({4, 2, 5}, fixture::find("wrist")->loc);
    expect_point({4, 2, 5}, bound_of(fixture::find("wrist")));
}

// A rotation of the group moves the joints' locs alone: they are bounded
// there at once, and a later move of a joint starts from there.
TEST_F(JointFile, JointsFollowTheirLocsAfterARotation)
{
    const std::string path = dir_.path() + "/arm.vorl";
    write_file(path, kArm);
    load(path);
    set_new_select_mode(kSelectGroup);
    clear_selection();
    vorl_select_object(fixture::find("arm"));
    testing::internal::CaptureStdout();
    rotate_selection_f(0, 0, 90);
    testing::internal::GetCapturedStdout();
    VorlObject *elbow = fixture::find("elbow");
    VorlObject *wrist = fixture::find("wrist");
    const point3_t elbow_turned = elbow->loc;
    const point3_t wrist_turned = wrist->loc;
    EXPECT_GT(std::fabs(wrist_turned.x - 4) + std::fabs(wrist_turned.y - 2), 1) << "turned";
    expect_point(elbow_turned, bound_of(elbow));
    expect_point(wrist_turned, bound_of(wrist));

    move("elbow", {0, 0, 5});
    expect_point({elbow_turned.x, elbow_turned.y, 5}, elbow->loc);
    expect_point({wrist_turned.x, wrist_turned.y, 5}, wrist->loc);
    expect_point({wrist_turned.x, wrist_turned.y, 5}, origin_of(wrist));
}

} // namespace
