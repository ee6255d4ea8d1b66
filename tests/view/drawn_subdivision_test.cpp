// drawn_subdivision_test.cpp: a subdivided copy that does not fit in memory
// is drawn from the level below, told once, never thrown.
#include "model/memory_room.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "support/fixtures.h"
#include "support/memory_room_for_test.h"
#include "view/drawn_subdivision.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

} // namespace
