// drawn_subdivision_test.cpp: a subdivided copy that does not fit in memory
// is drawn from the level below, told once, never thrown.
#include "model/memory_room.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "model/subdivision_level.h"
#include "modelling/mirror.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/limited_child.h"
#include "support/memory_room_for_test.h"
#include "view/drawn_subdivision.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

int occurrences(const std::string &text, const std::string &of)
{
    int count = 0;
    for (size_t at = text.find(of); at != std::string::npos; at = text.find(of, at + 1))
        count++;
    return count;
}

TEST(DrawnSubdivision, ALevelThatDoesNotFitIsDrawnFromTheOneBelowWithOneNotice)
{
    const VorlPrefs saved = prefs;
    prefs.subdiv_max_level = 5;
    prefs.subdivision_max_polys = 1 << 30;
    fixture::reset_scene();
    VorlObject *grid = fixture::add_to_world(fixture::grid("grid", 16, 16));
    ASSERT_EQ(vorl_object_set_subdivision_level(grid, 1), 1);
    VorlObject *level1 = subdivision_to_draw(grid);
    ASSERT_NE(level1, nullptr);
    ASSERT_EQ(vorl_object_set_subdivision_level(grid, 3), 1);
    {
        // Room for the program, none for level 2's thousands of faces.
        MemoryRoomForTest room(64.0 * 1024 * 1024 + 1024);
        testing::internal::CaptureStdout();
        for (int frame = 0; frame < 3; frame++)
            EXPECT_EQ(subdivision_to_draw(grid), level1);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(occurrences(said, "does not fit in memory: it is drawn at level 1"), 1) << said;
    }
    // With room again the object's own level is drawn.
    testing::internal::CaptureStdout();
    VorlObject *level3 = subdivision_to_draw(grid);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(level3, nullptr);
    EXPECT_EQ(level3, vorl_object_cached_subdivisions(grid).back());
    EXPECT_EQ(vorl_object_cached_subdivisions(grid).size(), 3u);
    prefs = saved;
    fixture::reset_scene();
}

// A grid of 2,048 triangles at level 3 revolved in 12 segments would grow
// its subdivided copy to gigabytes. In a child whose address space is held
// to a gigabyte over what it uses, with the memory read from the system as
// the program does: the revolve is refused before memory grows (or done),
// and drawing the grid afterwards neither throws nor aborts.
TEST(DrawnSubdivision, ALevelThreeGridRevolvedUnderAnAddressSpaceLimitNeverAborts)
{
    const ChildRun run = run_in_child(
        [] {
            prefs.subdiv_max_level = 5;
            prefs.subdivision_max_polys = 1 << 30;
            prefs.meshx = prefs.meshy = 32;
            prefs.mesh_triangles = 1;
            fixture::reset_scene();
            VorlObject *grid = fixture::add_to_world(create_regular_mesh(0));
            if (!grid || vorl_object_set_subdivision_level(grid, 3) != 1)
                return 2;
            vorl_select_object(grid);
            const long surfaces_before = grid->numsurface;
            rotate_form_selected_objects_param(1, 360, 12, 0);
            printf("surfaces %ld -> %d\n", surfaces_before, grid->numsurface);
            for (int frame = 0; frame < 3; frame++)
                subdivision_to_draw(grid);
            return 0;
        },
        60);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    // Refused: the grid is as it was, and the dialog names the bytes.
    if (run.output.find("surfaces 2048 -> 2048") != std::string::npos)
        EXPECT_NE(run.output.find("revolve: this would need about "), std::string::npos)
            << run.output;
}

} // namespace
