// every_word_made_bounds_test.cpp: every word of the command table, run on a
// selected scene with the bound of one step lowered under the scene's size
// and every count preference at the top of its range, makes no more than
// that bound. A step that makes geometry and holds to no bound shows here
// without a model of millions of surfaces.
#include "modelling/surface_edit_cases.h"

#include "app/command_table.h"
#include "model/count_bounds.h"
#include "model/prefs_values.h"
#include "shell/undo.h"
#include "support/commands.h"
#include "support/fixtures.h"
#include "support/lowered_made_bounds.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Words that are not run here: they read or write files, start programs or
// plug-ins, need a window, a view or the user, or end the program. None of
// them keeps geometry made from the selection.
const std::set<std::string> kNotRun = {
    "add_new_texture", "add_pref", "copy_3d_win_to_clipboard", "edit_palette_entry",
    "execute", "exporter_select_file", "exporter_write_file", "file_select_background_image",
    "file_select_texture", "file_select_texture_noset", "inituv", "keypress", "keypresswin",
    "load_background_image", "load_file", "load_file_select", "load_vorl", "menu_credits",
    "open_file", "plugin_load", "save_selection_vorl", "save_settings", "save_vorl",
    "search_and_set_new_texture", "start_web_browser", "view_camera_get_fov",
    "view_camera_is_walk", "view_camera_set_fov", "view_camera_set_walk",
    "view_clear_background_image", "view_copy_to_clipboard", "view_destroy", "view_fit_all",
    "view_fit_selected", "view_get_camera", "view_get_projection", "view_goto_selected",
    "view_openglify", "view_redraw", "view_reset", "view_set_aa", "view_set_projection",
    "view_window_name_to_viewid", "viewid_to_entity",
    // Sums the areas of triangles it frees before it answers: nothing stays.
    "calc_surface_area",
};

// Words whose own numbers ask for the most: the words given here replace
// the plain ones ("1" for a number, "x" for a text, the scene's object for
// a handle).
const std::map<std::string, std::vector<std::string>> kLargestWords = {
    {"adjust_subdivision_level", {"5"}},
    {"align_objects", {"1", "1", "1", "1"}},
    {"boolean", {"union"}},
    {"extrude_dist", {"0", "0", "1", "1024"}},
    {"extrude_normal_dist", {"1", "1"}},
    {"revolve", {"1"}},
    {"rotate_full_axis_angle", {"0", "0", "0", "0", "0", "1", "90"}},
    {"select_surfaces_by_type", {"0"}},
    {"ttfont_create_text", {"x", "x", "1", "1", "1", "1", "1", "1"}},
};

// The largest value of every count preference that multiplies what a step
// makes.
void counts_at_their_most()
{
    prefs.num_surface_div = prefs.meshx = prefs.meshy = kMostMultiplyingCount;
    prefs.blockx = prefs.blocky = prefs.blockz = kMostMultiplyingCount;
    prefs.revolve_segments = prefs.spline_steps = prefs.extrude_num = kMostMultiplyingCount;
    prefs.cylinder_segments = prefs.disk_segments = prefs.ellipse_segments = kMostOutlineCount;
    prefs.grid_object_x = prefs.grid_object_y = kMostOutlineCount;
}

std::vector<std::string> words_for(const command_t &row, const std::string &object)
{
    std::vector<std::string> words = {row.name};
    auto largest = kLargestWords.find(row.name);
    if (largest != kLargestWords.end()) {
        words.insert(words.end(), largest->second.begin(), largest->second.end());
        return words;
    }
    const char *kinds = row.word_kinds ? row.word_kinds : row.arg_template;
    for (int i = 0; kinds && i < row.nargs; i++)
        words.push_back(kinds[i] == 'h' ? object : kinds[i] == 's' ? "x" : "1");
    return words;
}

TEST(EveryWordMadeBounds, NoWordMakesMoreThanOneStepsBound)
{
    // 30 x 30 quads on 961 vertices: more than half of each bound, so that a
    // step making two of a kind per surface or per vertex passes it.
    const MadeBounds lowered = {1000, 1800};
    const VorlPrefs saved = prefs;
    const std::function<void(VorlObject *)> selections[] = {
        edit_case::select_all_surfaces, edit_case::select_object};
    for (int i = 0; i < num_commands; i++) {
        const command_t &row = commands[i];
        if (kNotRun.count(row.name) || command_only_reads(&row))
            continue;
        for (int s = 0; s < 2; s++) {
            SCOPED_TRACE(std::string(row.name) + (s ? " on the object" : " on its surfaces"));
            fixture::reset_scene();
            prefs = saved;
            counts_at_their_most();
            VorlObject *grid = fixture::add_to_world(fixture::grid("grid", 30, 30));
            selections[s](grid);
            const RecordsMade before = records_made();
            {
                LoweredMadeBounds bound(lowered);
                testing::internal::CaptureStdout();
                answer(words_for(row, handle_word(grid)));
                testing::internal::GetCapturedStdout();
            }
            const RecordsMade after = records_made();
            EXPECT_LE(after.surfaces - before.surfaces, (unsigned long)lowered.surfaces)
                << row.name << " made surfaces";
            EXPECT_LE(after.vertices - before.vertices, (unsigned long)lowered.vertices)
                << row.name << " made vertices";
        }
    }
    prefs = saved;
    fixture::reset_scene();
}

} // namespace
