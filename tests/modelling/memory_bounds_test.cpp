// memory_bounds_test.cpp: steps refused by what they would need in bytes
// against the memory there is (fixed per test), and revolve's count of what
// it adds against what it adds.
#include "modelling/surface_edit_cases.h"

#include "model/count_bounds.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "modelling/mirror.h"
#include "shell/scene_commands.h"
#include "shell/scene_edit.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/memory_room_for_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr double kMiB = 1024.0 * 1024;
// What memory_for_steps leaves a test with room(kMargin + bytes): about bytes.
constexpr double kMargin = 64 * kMiB;

// Revolve's count is what the objects hold after it, for profiles of
// quads, triangles and closed solids, in full and part turns.
TEST(MemoryBounds, RevolveCountsWhatItAdds)
{
    const struct {
        const char *name;
        std::function<VorlObject *()> make;
        int steps;
        float degrees;
    } cases[] = {
        {"quads, full turn",
         [] {
             return fixture::grid("g", 5, 4, {1, 0, 0});
         },
         12, 360},
        {"quads, part turn",
         [] {
             return fixture::grid("g", 3, 3, {1, 0, 0});
         },
         7, 90},
        {"triangle",
         [] {
             return fixture::triangle("t", {1, 0, 0});
         },
         12, 360},
        {"cube",
         [] {
             return fixture::cube("c", {1, 0, 0});
         },
         4, 180},
        {"hemisphere", [] { return fixture::hemisphere("h", 8, 4); }, 3, 360},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        clear_all_undos();
        VorlObject *object = fixture::add_to_world(c.make());
        edit_case::select_object(object);
        const int surfaces_before = object->numsurface, vertices_before = object->numvert;
        listitem root = {object, nullptr};
        const RevolveMade counted = revolve_made(&root, c.steps);
        testing::internal::CaptureStdout();
        ASSERT_EQ(rotate_form_selected_objects_param(1, c.degrees, c.steps, 0), 1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(counted.surfaces, object->numsurface - surfaces_before);
        EXPECT_EQ(counted.vertices, object->numvert - vertices_before);
    }
    clear_all_undos();
    fixture::reset_scene();
}

struct Refusal {
    const char *name;
    std::function<void()> run;
    const char *what;
    const char *advice;
};

// Steps that copy or multiply a selected 30 x 30 grid are refused before
// anything is made when it does not fit, the dialog naming the bytes
// needed and free; with room they are done. At level 3 the subdivided copy
// the result carries is counted: a revolve that fits bare is refused.
TEST(MemoryBounds, StepsAreRefusedByTheBytesTheyNeed)
{
    const Refusal steps[] = {
        {"duplicate", [] { selected_duplicate(); }, "duplicate", "Select less and try again."},
        {"clone", [] { command_clone_selection(); }, "duplicate selection",
         "Select less and try again."},
        {"revolve", [] { rotate_form_selected_objects_param(1, 360, 8, 0); }, "revolve",
         "Lower the counts and try again."},
    };
    const VorlPrefs saved = prefs;
    prefs.subdiv_max_level = 5;
    prefs.subdivision_max_polys = 1 << 30;
    for (int level : {0, 3})
        for (const Refusal &step : steps) {
            SCOPED_TRACE(std::string(step.name) + " at level " + std::to_string(level));
            // 900 quads: copied bare, under half a megabyte; at level 3
            // their subdivided copies need some 50 MB more, and revolved
            // some 2 GB.
            const double room = 32 * kMiB;
            {
                fixture::reset_scene();
                clear_all_undos();
                VorlObject *grid = fixture::add_to_world(fixture::grid("grid", 30, 30));
                ASSERT_EQ(vorl_object_set_subdivision_level(grid, level), 1);
                edit_case::select_object(grid);
                MemoryRoomForTest fixed(kMargin + room / 0.8);
                const RecordsMade before = records_made();
                testing::internal::CaptureStdout();
                step.run();
                const std::string said = testing::internal::GetCapturedStdout();
                const bool refused = level > 0;
                if (!refused) {
                    EXPECT_EQ(said.find("of memory, and"), std::string::npos) << said;
                    EXPECT_EQ(undo_count, 1);
                    continue;
                }
                EXPECT_EQ(said.rfind(std::string(step.what) + ": this would need about ", 0), 0u)
                    << said;
                EXPECT_NE(said.find(std::string(" of memory, and ") +
                                    bytes_text(memory_for_steps()).text + " is free for it. " +
                                    step.advice),
                          std::string::npos)
                    << said;
                EXPECT_EQ(records_made().surfaces, before.surfaces);
                EXPECT_EQ(records_made().vertices, before.vertices);
                EXPECT_EQ(undo_count, 0);
            }
        }
    prefs = saved;
    clear_all_undos();
    fixture::reset_scene();
}

} // namespace
