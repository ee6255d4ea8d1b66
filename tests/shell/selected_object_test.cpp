// selected_object_test.cpp: the selected object of single-object helpers.
#include "model/bounds.h"
#include "model/entity.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/selection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test starts from a new world holding two normal objects, stored in objects_, with
// selectmode set to 1 and nothing selected.
class SelectedObject : public testing::Test
{
  protected:
    void SetUp() override
    {
        init_classes();
        world = new_world();
        ASSERT_NE(world, nullptr);
        // The loop variable is a reference, so each new object is stored in objects_ as well as
        // added to the world.
        for (VorlObject *&object : objects_) {
            object = new_object(OBJECT_NORMAL);
            object_add_child(world, object);
        }
        selectmode = 1;
        clear_selection();
    }
    void TearDown() override
    {
        // The selection is cleared before the world is deleted, so it refers to none of the
        // deleted objects.
        clear_selection();
        object_delete(world);
        world = nullptr;
    }
    VorlObject *objects_[2] = {};
};

TEST_F(SelectedObject, NoneOneOrMore)
{
    EXPECT_EQ(get_current_selected_object(), nullptr);
    vorl_select_object(objects_[1]);
    EXPECT_EQ(get_current_selected_object(), objects_[1]);
    vorl_select_object(objects_[0]);
    // With both objects selected the helper may return either one, so the test accepts both.
    VorlObject *either = get_current_selected_object();
    EXPECT_TRUE(either == objects_[0] || either == objects_[1]);
}

TEST_F(SelectedObject, CountWithoutFlaggedObjectIsReported)
{
    // A count of one with no object flagged as selected makes the helper print its problem line
    // and return null; the count is put back so TearDown's clear_selection starts from a
    // consistent selection.
    currentselection->num_objects = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_current_selected_object(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "problem in get_current_selected_object -report\n");
    currentselection->num_objects = 0;
}

} // namespace
