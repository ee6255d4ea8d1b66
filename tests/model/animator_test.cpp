// animator_test.cpp: the keyframe clock, its limits and the order it rebuilds the scene in.
#include "model/animator.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/dispatcher.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kTolerance = 1e-5f;

int run(std::vector<std::string> words)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(&word[0]);
    return do_command((int)argv.size(), argv.data());
}

// Records the order in which the clock reaches the objects.
std::vector<std::string> visits;

class RecordingObject : public VorlObject {
public:
    void transform_to_time(float time) override
    {
        visits.push_back(name);
        VorlObject::transform_to_time(time);
    }
};

VorlObject *recording(const char *name, VorlObject *parent)
{
    VorlObject *object = new RecordingObject();
    object_set_name(object, name);
    return fixture::add(parent, object);
}

point3_t translation_of(const VorlObject *object)
{
    return {object->transform.m[12], object->transform.m[13], object->transform.m[14]};
}

void expect_point(const point3_t &expected, const point3_t &actual)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance);
    EXPECT_NEAR(expected.y, actual.y, kTolerance);
    EXPECT_NEAR(expected.z, actual.z, kTolerance);
}

// The clock is one global: every test starts it afresh at the documented
// values and quiets its trace line.
class AnimatorClock : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        animator.max_time = 60;
        animator.current_time = 0;
        visits.clear();
    }
    void TearDown() override
    {
        animator.max_time = 60;
        animator.current_time = 0;
    }
};

TEST_F(AnimatorClock, StartsAtZeroWithSixtyAsTheEnd)
{
    const Animator fresh;
    EXPECT_EQ(60.0f, fresh.get_max_time());
    EXPECT_EQ(0.0f, fresh.get_current_time());
}

TEST_F(AnimatorClock, SettingTheTimeKeepsItBetweenOneAndTheEnd)
{
    struct Case {
        float max_time;
        const char *word;
        float expected;
    };
    static const Case kCases[] = {
        {60, "0", 1},     {60, "100", 60}, {60, "30.5", 30.5f}, {60, "1", 1},
        {60, "-7", 1},    {60, "60", 60},  {10, "25", 10},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.word);
        animator_set_max_time(c.max_time);
        testing::internal::CaptureStdout();
        EXPECT_EQ(1, run({"animator_set_current_time", c.word}));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.expected, animator_get_current_time());
        char line[80];
        snprintf(line, sizeof line, "Animator::build_transformations_to_time %f\n", c.expected);
        EXPECT_EQ(line, printed);
    }
    // A word that is no number a float holds is refused; the time stays.
    animator_set_max_time(60);
    run({"animator_set_current_time", "30"});
    for (const char *word : {"nan", "1e99", "abc", "2,5"}) {
        SCOPED_TRACE(word);
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, run({"animator_set_current_time", word}));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(30.0f, animator_get_current_time());
    }
}

TEST_F(AnimatorClock, AdvancingWrapsToOneAndStopsAtOne)
{
    struct Case {
        float start;
        float step;
        float expected;
    };
    static const Case kCases[] = {
        {55, 10, 1},   // past the end: back to 1, not 5
        {55, 5, 60},   // at the end: stays
        {10, 2.5f, 12.5f},
        {3, -10, 1},   // a step back stops at the first time
        {0, 0.5f, 1},  // the start value 0 is below the first time
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.step));
        animator.current_time = c.start;
        testing::internal::CaptureStdout();
        EXPECT_EQ(1, run({"animator_advance_animation", std::to_string(c.step)}));
        testing::internal::GetCapturedStdout();
        EXPECT_NEAR(c.expected, animator_get_current_time(), kTolerance);
    }
}

// Setting the time moves the world first and then every object depth
// first, each parent before its children, so each child builds on its
// parent's transform at the new time.
TEST_F(AnimatorClock, RebuildGoesDepthFirstParentsBeforeChildren)
{
    //   world
    //   +- a
    //   |  +- a1
    //   |  |  +- a1x
    //   |  +- a2
    //   +- b
    VorlObject *a = recording("a", world);
    VorlObject *a1 = recording("a1", a);
    recording("a1x", a1);
    recording("a2", a);
    VorlObject *b = recording("b", world);

    // The world slides along x over time; a along y; a1 and b only carry
    // their local offsets.
    point3_t zero = {0, 0, 0};
    point3_t world_start = {0, 0, 0}, world_end = {10, 0, 0};
    world->add_position_key(1, &world_start);
    world->add_position_key(11, &world_end);
    world->add_rotation_key(1, &zero);
    point3_t a_start = {0, 0, 0}, a_end = {0, 20, 0};
    a->add_position_key(1, &a_start);
    a->add_position_key(11, &a_end);
    a->add_rotation_key(1, &zero);
    point3_t a1_local = {0, 0, 3};
    a1->set_local_position(&a1_local);
    a1->add_position_key(1, &zero);
    a1->add_rotation_key(1, &zero);
    b->add_position_key(1, &zero);
    b->add_rotation_key(1, &zero);

    testing::internal::CaptureStdout();
    animator_set_current_time(6);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ((std::vector<std::string>{"a", "a1", "a1x", "a2", "b"}), visits);
    expect_point({5, 0, 0}, translation_of(world));
    expect_point({5, 10, 0}, translation_of(a));
    expect_point({5, 10, 3}, translation_of(a1));
    expect_point({5, 0, 0}, translation_of(b));
}

} // namespace
