// hide_lock_test.cpp: the global hide and lock flags and the lists of hidden objects.
#include "model/bounds.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "shell/hide_lock.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

class HideLock : public testing::Test {
protected:
    void SetUp() override { fixture::reset_scene(); }
    void TearDown() override { fixture::reset_scene(); }
};

VorlObject *named(const char *name)
{
    VorlObject *object = fixture::find(name);
    EXPECT_NE(object, nullptr) << name;
    return object;
}

// The scripts read the global flags; after any undo they say whether
// something is hidden or locked now.
TEST_F(HideLock, GlobalFlagsFollowUndo)
{
    fixture::build_scene("two_cubes");
    fixture::hide(named("cube2"));
    show_all();
    EXPECT_EQ(objects_are_hidden, 0);
    UNDO();
    EXPECT_EQ(objects_are_hidden, 1);
    EXPECT_FALSE(named("cube2")->visible);
    REDO();

    selectmode = kSelectGroup;
    vorl_select_object(named("cube1"));
    lock_selected();
    EXPECT_EQ(objects_are_locked, 1);
    UNDO();
    EXPECT_EQ(objects_are_locked, 0);
}

// get_hidden_objects stays as plug-ins know it: hidden or locked, top-level
// only in group mode.
TEST_F(HideLock, HiddenObjectsPerMode)
{
    fixture::build_scene("parent");
    fixture::build_scene("two_cubes");
    fixture::lock(named("cube1"));
    fixture::hide(named("arm"));
    for (int mode : {kSelectGroup, kSelectObject}) {
        SCOPED_TRACE(mode);
        selectmode = mode;
        listitem *hidden = get_hidden_objects();
        EXPECT_EQ(list_count(hidden), mode == kSelectGroup ? 1 : 2);
        EXPECT_GE(list_index(hidden, named("cube1")), 0);
        EXPECT_EQ(list_index(hidden, named("arm")) >= 0, mode == kSelectObject);
        list_free(&hidden);
    }
}

} // namespace

// Hiding or locking the unselected objects leaves a selected object below
// one of them visible and unlocked: it stays selected, and the next move
// must not take what cannot be seen.
TEST_F(HideLock, UnselectedParentKeepsItsSelectedChild)
{
    struct Case {
        const char *label;
        int mode;
        void (*command)();
        bool hide;
    };
    const Case kCases[] = {
        {"hide, object mode", kSelectObject, hide_unselected, true},
        {"hide, surface mode", kSelectSurface, hide_unselected, true},
        {"hide, vertex mode", kSelectVertex, hide_unselected, true},
        {"lock, object mode", kSelectObject, lock_unselected, false},
        {"lock, vertex mode", kSelectVertex, lock_unselected, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.label);
        fixture::reset_scene();
        fixture::build_scene("parent"); // body with the children arm and leg
        selectmode = c.mode;
        vorl_select_object(named("arm"));
        ASSERT_FALSE(nothing_is_selected());
        auto flagged = [&c](const char *name) {
            VorlObject *object = named(name);
            return c.hide ? !object->visible : (bool)object->locked;
        };
        c.command();
        EXPECT_TRUE(flagged("body"));
        EXPECT_TRUE(flagged("leg"));
        EXPECT_FALSE(flagged("arm"));
        EXPECT_FALSE(nothing_is_selected());
        EXPECT_EQ(c.hide ? objects_are_hidden : objects_are_locked, 1);
        UNDO();
        EXPECT_FALSE(flagged("body"));
        EXPECT_FALSE(flagged("leg"));
        EXPECT_EQ(c.hide ? objects_are_hidden : objects_are_locked, 0);
    }
}
