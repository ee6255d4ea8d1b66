// command_table_test.cpp: the static table against the documented list of sub-commands, and
// every word answering through the vorl Tcl command.
#include "app/command_table.h"
#include "model/list.h"
#include "shell/command_result.h"
#include "shell/dispatcher.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/scene_digest.h"
#include "uv/uv_edit_model.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Every word of the table, in its documented order, with open_file (File >
// Open's replacing load, which reads the file once) after load_file_select
// and number_is (the scripts' check of the numbers they send) before
// new_palette_entry.
const char *const kAllWords[] = {
    "add_pref", "add_text", "adjust_subdivision_level", "animator_advance_animation",
    "animator_get_current_time", "animator_get_max_time", "animator_set_current_time",
    "align_vertices_to_axis", "align_objects", "boolean", "calc_surface_area",
    "camera_move_forward", "camera_move_left", "camera_move_up", "camera_turn_left",
    "camera_turn_up", "clear_all", "clear_selection", "clipboard_copy", "clipboard_cut",
    "clipboard_paste", "clone_selection", "commit_subdivisions", "combine_surfaces", "convexhull",
    "copy_3d_win_to_clipboard", "create_quad", "createsurface", "create_text", "delaunay",
    "edit_palette_entry", "entity_get_class_name", "entity_get_class", "entity_get_resource",
    "entity_set_value", "entity_get_value", "entitymanager_get_all", "entitymanager_get_by_class",
    "entity_class_get_resources", "execute", "exporter_write_file", "exporter_select_file",
    "exporters_get_names", "exporters_get_descs", "extrude_along_path", "extrude_edges",
    "extrude_normal_dist", "extrude_dist", "delete", "divide_edge", "duplicate",
    "file_select_texture", "file_select_texture_noset", "file_select_background_image",
    "fit_selected_all", "fit_all", "flatten_surfaces", "flip_edge", "get_3d_cursor",
    "get_axis_from_selection", "get_current_object", "get_world", "get_info", "get_importer_info",
    "get_exporter_info", "get_plugin_info_all", "get_plugin_info", "get_plugin_about",
    "get_plugin_list", "get_lights", "get_platform", "get_selected_objects", "get_selection_size",
    "get_selection_centre", "get_texture_repoff", "get_version_string", "get_version_number",
    "goto_selected_all", "group", "hide_selected", "help", "hide_unselected", "insert_vertex",
    "inituv", "keypress", "keypresswin", "list", "load_vorl", "load_file", "load_file_select",
    "open_file", "add_new_texture", "search_and_set_new_texture", "load_background_image",
    "lock_selected", "lock_unselected", "menu_credits", "mirror", "move", "move_to", "new_cube",
    "number_is", "new_palette_entry", "prefs_set_defaults", "object_explode", "object_find_bound",
    "object_get_children", "object_get_type", "object_get_name", "object_get_surfaces",
    "object_get_vertices", "object_get_centre", "object_get_url", "object_get_data",
    "object_get_crease_angle", "object_set_crease_angle", "object_get_subdivision_level",
    "object_set_subdivision_level", "object_set_data", "object_calc_normals", "object_fragment",
    "object_merge", "object_lscm", "object_mirror", "object_move_to_head", "object_move_to_tail",
    "object_move_up", "object_move_down", "object_recentre", "object_is_selected",
    "object_is_visible", "object_is_hidden", "object_is_locked", "object_hide", "object_unhide",
    "object_lock", "object_reparent", "object_unlock", "object_select", "object_deselect",
    "object_mincentre", "object_snap_together_by_vertices", "optimize", "optimize_surfaces",
    "quad_from_triangle_pair", "palette_get_material", "plugin_load", "recalc_normals_all", "redo",
    "redraw_all", "redraw_3d", "redraw_orth", "reduce", "remake_subdivisions", "remap_textures",
    "removesurface", "reset_views", "resource_get_name", "resource_get_type", "resource_get_flags",
    "revolve", "rotate", "rotate_axis_angle", "rotate_full_axis_angle", "rotate_about",
    "save_vorl", "save_selection_vorl", "save_settings", "set_no_texture", "scale",
    "selection_changed", "select_all", "select_boundary_vertices", "select_by_name", "select_loop",
    "select_outer_vertices", "select_part_selected_surfaces", "selection_get_info",
    "selection_get_num_vertices", "selection_get_num_surfaces", "selection_get_num_objects",
    "select_surfaces_by_material", "selected_texture_off", "set_3d_cursor", "set_col",
    "set_current_object_data", "set_current_object_name", "set_current_object_url",
    "set_draw_mode", "set_palette_entry", "set_select_mode", "set_texture", "set_texture_repeats",
    "set_texture_offsets", "set_surface_type", "size_to", "smooth_vertices", "snaptogether",
    "snaptogetherdistance", "snaptogrid", "surface_bevel", "surface_indent", "start_web_browser",
    "surface_change_vertex_order", "surface_create_object", "surface_flip_normals",
    "surface_make_hole", "surface_set_shaded", "surface_set_twosided", "surface_spike",
    "surface_spline", "surfaces_hide_selected", "surfaces_unhide_all", "select_surfaces_connected",
    "select_surfaces_by_type", "test", "surface_subdivide", "surface_slice", "surface_triangulate",
    "object_subdivision", "texture_set", "ttfont_create_text", "ungroup", "undo", "unhide",
    "unlock", "unselect_by_name", "unshare_vertices", "vertices_set_uv_seam",
    "view_copy_to_clipboard", "view_camera_is_walk", "view_camera_get_fov", "view_camera_set_fov",
    "view_camera_set_walk", "view_clear_background_image", "view_destroy", "view_fit_all",
    "view_fit_selected", "view_get_camera", "view_get_projection", "view_goto_selected",
    "view_openglify", "view_reset", "view_redraw", "view_set_projection", "view_set_aa",
    "view_window_name_to_viewid", "viewid_to_entity", "views_fit_all", "views_get_num",
    "views_get_new_id", "weld_vertices", "zoomview",
};

// A row that is misspelt, out of order, doubled or not documented fails
// here, and so does a documented word without a row.
TEST(CommandTable, RowsAreTheDocumentedWordsInOrder)
{
    std::map<std::string, int> position;
    for (const char *word : kAllWords)
        EXPECT_TRUE(position.emplace(word, (int)position.size()).second)
            << word << " is documented twice";
    std::set<std::string> rows;
    int last_position = -1;
    std::string last_word;
    for (int i = 0; i < num_commands; i++) {
        const std::string word = commands[i].name;
        SCOPED_TRACE("row " + std::to_string(i) + ": " + word);
        EXPECT_TRUE(rows.insert(word).second) << "a second row";
        auto found = position.find(word);
        if (found == position.end()) {
            ADD_FAILURE() << "not a documented word";
            continue;
        }
        EXPECT_GT(found->second, last_position) << "documented before " << last_word;
        last_position = found->second;
        last_word = word;
    }
    for (const char *word : kAllWords)
        EXPECT_TRUE(rows.count(word)) << word << " has no row";
}

// Every documented word reaches a row with something to call, and `vorl help`
// run by a Tcl interpreter answers for it with that row's usage and help.
// The words themselves are not run: some open windows, quit or start a browser.
TEST(CommandTable, EveryWordHasAHandlerAndHelpAnswersForIt)
{
    Tcl_FindExecutable(nullptr);
    Tcl_Interp *tcl = Tcl_CreateInterp();
    register_vorl_command(tcl);
    for (const char *word : kAllWords) {
        SCOPED_TRACE(word);
        const command_t *row = find_command(word);
        if (!row) {
            ADD_FAILURE() << "not found by the dispatcher";
            continue;
        }
        EXPECT_TRUE(row->typed_call || row->handler) << "no handler";
        // The words are plain identifiers: no quoting needed.
        ASSERT_EQ(Tcl_Eval(tcl, ("vorl help " + std::string(word)).c_str()), TCL_OK);
        EXPECT_EQ(Tcl_GetStringResult(tcl), std::string(word) + " " +
                                                (row->usage ? row->usage : "") + "\n" +
                                                (row->help ? row->help : ""));
    }
    Tcl_DeleteInterp(tcl);
}

// Every integer word of every row (the static table, and the run-time rows
// of the UV editor, which plug-ins' rows are like) is read whole or
// refused: none reaches its handler read in part ("1e2" as 1, "abc" as 0,
// "1e-320" as 1) or as nothing (""). The other words are valid, so the
// refusal is the integer word's.
TEST(CommandTable, EveryIntegerWordRefusesWhatIsNotAWholeInteger)
{
    register_uv_commands();
    std::vector<const command_t *> rows;
    for (listitem *link = usercommands; link; link = link->next)
        rows.push_back(static_cast<const command_t *>(link->data));
    for (int i = 0; i < num_commands; i++)
        rows.push_back(&commands[i]);

    const char *const kNotWhole[] = {"1e2", "abc", "1e-320", "2.5", ""};
    int integer_words = 0;
    for (const command_t *row : rows) {
        if (!row->arg_template || !strcmp(row->arg_template, "argv"))
            continue;
        const char *kinds = row->typed_call && row->word_kinds ? row->word_kinds
                                                               : row->arg_template;
        std::vector<std::string> valid;
        for (int i = 0; i < row->nargs; i++)
            valid.push_back(kinds[i] == 's' ? "x" : "0");
        for (int at = 0; at < row->nargs; at++) {
            if (kinds[at] != 'd' && kinds[at] != 'h')
                continue;
            integer_words++;
            const std::string range = kinds[at] == 'h'
                                          ? std::to_string(LLONG_MIN) + " to " +
                                                std::to_string(LLONG_MAX)
                                          : std::to_string(INT_MIN) + " to " +
                                                std::to_string(INT_MAX);
            for (const char *bad : kNotWhole) {
                SCOPED_TRACE(std::string(row->name) + " word " + std::to_string(at + 1) + " '" +
                             bad + "'");
                std::vector<std::string> words = valid;
                words[at] = bad;
                std::vector<char *> argv = {const_cast<char *>(row->name)};
                for (std::string &word : words)
                    argv.push_back(&word[0]);
                testing::internal::CaptureStdout();
                EXPECT_EQ(do_command((int)argv.size(), argv.data()), 0);
                testing::internal::GetCapturedStdout();
                const char *answer = command_result_get();
                EXPECT_EQ(answer ? answer : "", std::string(row->name) + ": '" + bad +
                                                    "' is not an integer from " + range);
            }
        }
    }
    // The walk reached the rows: the UV editor's and the static table's.
    EXPECT_TRUE(find_command("uv_flip"));
    EXPECT_GT(integer_words, 0);
}

// The words of a call as do_command takes them.
int run_words(std::vector<std::string> words)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(&word[0]);
    testing::internal::CaptureStdout();
    const int result = do_command((int)argv.size(), argv.data());
    testing::internal::GetCapturedStdout();
    return result;
}

// What a save would write, and where the 3D cursor is.
std::string saved_state()
{
    run_words({"get_3d_cursor"});
    const char *cursor = command_result_get();
    return saved_scene() + "cursor " + (cursor ? cursor : "");
}

// Every real word of every row, the same rows as above, is read as typed or
// refused: none reaches its handler read in part ("2,5" as 2, "12abc" as
// 12), as nothing ("abc", "" as 0), in another base ("0x10"), as 0 when it
// is not ("1e-320") or as a number no float holds (nan, inf, 1e39). A
// refused word leaves the scene, the saved file and the undo list as they
// were, with a cube selected for the words that act on a selection.
TEST(CommandTable, EveryRealWordIsReadAsTypedOrRefused)
{
    register_uv_commands();
    fixture::reset_scene();
    fixture::add_to_world(fixture::cube("cube"));
    run_words({"set_select_mode", "1"});
    run_words({"select_all"});
    std::vector<const command_t *> rows;
    for (listitem *link = usercommands; link; link = link->next)
        rows.push_back(static_cast<const command_t *>(link->data));
    for (int i = 0; i < num_commands; i++)
        rows.push_back(&commands[i]);

    const struct {
        const char *word;
        bool finite_form; // a number whose value is the fault
    } kNotReals[] = {
        {"2,5", false},  {"12abc", false}, {"abc", false},  {"", false},   {"0x10", false},
        {"1e-320", false}, {"nan", true},  {"inf", true},   {"-inf", true}, {"1e39", true},
    };
    const std::string before = saved_state();
    const int undos = undo_count;
    int real_words = 0;
    for (const command_t *row : rows) {
        if (!row->arg_template || !strcmp(row->arg_template, "argv"))
            continue;
        std::vector<std::string> valid = {row->name};
        for (int i = 0; i < row->nargs; i++)
            valid.push_back(row->arg_template[i] == 's' ? "x" : "1");
        for (int at = 1; at <= row->nargs; at++) {
            if (row->arg_template[at - 1] != 'f')
                continue;
            real_words++;
            for (const auto &bad : kNotReals) {
                SCOPED_TRACE(std::string(row->name) + " word " + std::to_string(at) + " '" +
                             bad.word + "'");
                std::vector<std::string> words = valid;
                words[at] = bad.word;
                EXPECT_EQ(run_words(words), 0);
                const char *answer = command_result_get();
                EXPECT_EQ(answer ? answer : "",
                          std::string(row->name) +
                              (bad.finite_form ? ": numbers must be finite"
                                               : ": '" + std::string(bad.word) + "' is not a number"));
                EXPECT_EQ(undo_count, undos);
            }
        }
    }
    EXPECT_EQ(saved_state(), before);
    EXPECT_GT(real_words, 0);
    // Blanks around a number are Tcl's, and the number is read as typed.
    ASSERT_EQ(run_words({"set_3d_cursor", " 2.5", "-1e-3 ", "1e38"}), 1);
    run_words({"get_3d_cursor"});
    const char *cursor = command_result_get();
    EXPECT_STREQ(cursor ? cursor : "", "2.5 -0.001 1e+38");
    fixture::reset_scene();
}

} // namespace
