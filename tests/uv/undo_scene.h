// undo_scene.h: a test fixture with a fresh scene and undo on (50 levels),
// both put back afterwards.
#pragma once

#include "model/prefs_values.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

class UndoScene : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_levels_ = prefs.undo_levels2;
        prefs.undo_levels2 = 50;
    }
    void TearDown() override
    {
        prefs.undo_levels2 = saved_levels_;
        fixture::reset_scene();
    }

private:
    int saved_levels_ = 0;
};
