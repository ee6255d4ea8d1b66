// command_table.cpp: the static table of vorl sub-commands and the typed calls of its handlers.
#include "app/command_table.h"

#include "model/animator.h"
#include "model/camera.h"
#include "model/edges.h"
#include "model/entity.h"
#include "model/material.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/texture.h"
#include "modelling/bevel.h"
#include "modelling/boolean.h"
#include "modelling/convex_hull.h"
#include "modelling/delaunay.h"
#include "modelling/divide.h"
#include "modelling/extrude.h"
#include "modelling/mesh_cleanup.h"
#include "modelling/mesh_edits.h"
#include "modelling/mirror.h"
#include "modelling/polygon_reduction.h"
#include "modelling/restructure.h"
#include "modelling/subdivision.h"
#include "modelling/surface_attributes.h"
#include "modelling/text3d.h"
#include "shell/dispatcher.h"
#include "shell/entity_commands.h"
#include "shell/file_commands.h"
#include "shell/file_registry.h"
#include "shell/grouping.h"
#include "shell/number_query.h"
#include "shell/hide_lock.h"
#include "shell/object_commands.h"
#include "shell/plugin_host.h"
#include "shell/prefs.h"
#include "shell/program.h"
#include "shell/scene_commands.h"
#include "shell/scene_edit.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"

#include "uv/lscm.h"
#include "view/keys.h"
#include "view/view.h"
#include "uv/uv_edit.h"

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

// ---------------------------------------------------------------------------
// Typed calls: each row's handler is called with its words converted to the
// handler's own parameter types, and the compiler checks the row's template
// against them, so a row can never call its handler with the wrong
// arguments.
// ---------------------------------------------------------------------------

// The template letter of a parameter type; 0 for a type no letter gives.
template <typename T> constexpr char letter_of()
{
    // A parameter type's letter is what a row's template must show for it. Both int and
    // vorl_handle_t map to 'd', so a template cannot tell a handle from an int; kind_of keeps that
    // difference. The other types that get a letter are float and const char *. Any other type
    // gets 0, which check() reports as kRowWrongTemplate, so the build stops.
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, vorl_handle_t>)
        return 'd';
    else if constexpr (std::is_same_v<T, float>)
        return 'f';
    else if constexpr (std::is_same_v<T, const char *>)
        return 's';
    else
        return 0;
}

// What the typed call makes of a word of a parameter type: h for a handle,
// else its template letter.
template <typename T> constexpr char kind_of()
{
    // Handles are parsed by handle_parse rather than command_word_int, so the per-word kinds must
    // keep them apart even though the template does not. For example, a handler taking
    // (vorl_handle_t, float) has letters "df" but kinds "hf"; an (int, float) handler has kinds
    // "df".
    return std::is_same_v<T, vorl_handle_t> ? 'h' : letter_of<T>();
}

// Only declared. The four specializations below are the only conversions, one for each type
// letter_of names. Any other parameter type is already refused by check() through the
// static_assert in checked().
template <typename T> T word_as(const char *word);
// The int conversion for 'd' words is delegated to command_word_int, so what a malformed or
// out-of-range word gives is decided there, not here.
template <> int word_as<int>(const char *word)
{
    return command_word_int(word);
}
// Handles keep all 64 bits.
template <> vorl_handle_t word_as<vorl_handle_t>(const char *word)
{
    // A handle word is given to handle_parse instead of command_word_int. This separate path is
    // why a handle parameter is marked 'h' in the kinds string while sharing 'd' in the template.
    return handle_parse(word);
}
// A float parameter's word goes through command_word_float, so float parsing rules and failure
// handling are those of that function.
template <> float word_as<float>(const char *word)
{
    return command_word_float(word);
}
// The word is passed through as the same pointer, not a copy. The handler therefore sees the
// caller's argv storage and must not keep the pointer past the call unless that storage outlives
// it.
template <> const char *word_as<const char *>(const char *word)
{
    return word;
}

// Template texts, NULL included.
constexpr bool same_text(const char *a, const char *b)
{
    // Two non-null texts compare by content; otherwise they are equal only when both are null. So
    // same_text("d", "d") and same_text(nullptr, nullptr) are true, while same_text("d", nullptr)
    // and same_text(nullptr, "") are false. This lets rows with no template (nullptr) be compared
    // in the same way as rows with one.
    return a && b ? std::string_view(a) == b : a == b;
}

// Reports whether the template appears in kAcceptedTemplates, the set declared with the command
// table. Because it is constexpr and only reached from check(), the scan runs while compiling. A
// row whose template matches its handler but is missing from that list is flagged
// kRowUnacceptedTemplate rather than accepted.
constexpr bool accepted(const char *arg_template)
{
    // Linear scan through same_text, so a null entry in the list would match a null template; only
    // the word branch of check() calls this, always with a non-null template.
    for (const char *known : kAcceptedTemplates)
        if (same_text(known, arg_template))
            return true;
    // Falling out of the loop means no listed template matched, including the case of an empty
    // list.
    return false;
}

// The three outcomes of check(). Each failing one has its own static_assert in checked(), so the
// build error names which rule the row broke. A wrong template is tested first, so a row breaking
// both rules reports that one.
enum RowProblem { kRowOk, kRowWrongTemplate, kRowUnacceptedTemplate };

// Declared without a definition. Only the specialization below, for a plain function pointer, is
// complete. A row naming anything else as handler, such as a member function or an object, leaves
// Typed incomplete and the row fails to compile.
template <auto Handler> struct Typed;

// Handler is a non-type template argument, so each distinct handler gets its own Typed and its own
// call function with a fixed signature. R is deduced from the handler and then discarded by
// call(), so handlers may return anything.
template <typename R, typename... Args, R (*Handler)(Args...)> struct Typed<Handler> {
    // True only for exactly (int, char **), the raw-words form. A handler taking (int, const char
    // **) is not treated as argv: its second type has no letter, so check() reports
    // kRowWrongTemplate.
    static constexpr bool is_argv =
        std::is_same_v<std::tuple<Args...>, std::tuple<int, char **>>;
    // One kind per parameter plus a terminating NUL, so the array is never empty. For zero
    // parameters it is just {'\0'}, which word_kinds() does not hand out. For (vorl_handle_t,
    // float, const char *) it reads "hfs".
    static constexpr char kKinds[] = {kind_of<Args>()..., '\0'};

    // The per-word kinds stored as the last field of the row.
    static constexpr const char *word_kinds()
    {
        // Null in two cases: the handler takes no words, or it takes raw argc/argv and converts
        // words itself. Only word-typed handlers get a kinds string.
        return is_argv || sizeof...(Args) == 0 ? nullptr : kKinds;
    }

    // Runs at compile time through checked(). Each branch is chosen by the handler's shape, and
    // nargs is compared only in the word branch.
    static constexpr RowProblem check(const char *arg_template, int nargs)
    {
        // A handler with no parameters must have a null template. Its nargs is not compared at
        // all.
        if constexpr (sizeof...(Args) == 0) {
            // For example, clear_all's row has a null template, so it passes if command_clear_all
            // takes no parameters; giving it "d" would fail the build.
            return arg_template == nullptr ? kRowOk : kRowWrongTemplate;
        } else if constexpr (is_argv) {
            // Raw-word handlers need the literal template "argv", and their count is not checked
            // here. The boolean row (nargs 0) and align_objects (nargs 4) both pass this branch if
            // their handlers take (int, char **).
            return same_text(arg_template, "argv") ? kRowOk : kRowWrongTemplate;
        } else {
            // Unlike kKinds, this spells a handle as 'd', so the text can be compared directly
            // with the row's template.
            constexpr char letters[] = {letter_of<Args>()..., '\0'};
            // This runs before the text comparison, so a parameter of an unsupported type is
            // reported as a wrong template even if the other letters match.
            for (size_t i = 0; i < sizeof...(Args); i++)
                if (letters[i] == 0)
                    return kRowWrongTemplate;
            // The template text and the count must both agree with the handler. For example,
            // extrude_dist with "fffd" and 4 passes only if the handler takes four parameters
            // whose letters are f, f, f, d. A row with "fff" but nargs 4, or "ffd" for that
            // handler, is kRowWrongTemplate.
            if (!same_text(arg_template, letters) || nargs != (int)sizeof...(Args))
                return kRowWrongTemplate;
            // Only a template that matches its handler reaches this step. It must also be one of
            // the templates the dispatcher is able to call.
            return accepted(arg_template) ? kRowOk : kRowUnacceptedTemplate;
        }
    }

    // argv[1..] are the words after the sub-command; the dispatcher has
    // checked their count.
    template <size_t... I> static void call_words(char **argv, std::index_sequence<I...>)
    {
        Handler(word_as<Args>(argv[I + 1])...);
    }

    // Every row's call has this one signature, TypedCall, whatever its handler takes, so the table
    // can hold them in a single field. Any value the handler returns is dropped.
    static void call(int argc, char **argv)
    {
        // if constexpr builds only the branch that fits the handler's shape. A zero-parameter
        // handler never instantiates call_words, and an argv handler receives argc and argv
        // untouched.
        if constexpr (sizeof...(Args) == 0)
            Handler();
        else if constexpr (is_argv)
            Handler(argc, argv);
        else
            call_words(argv, std::index_sequence_for<Args...>{});
    }
};

using TypedCall = void (*)(int argc, char **argv);

// Problem is a template argument, so the check() call feeding it must be a constant expression and
// is evaluated while compiling. A bad row therefore stops the build at that row instead of failing
// when the command is run.
template <RowProblem Problem> constexpr TypedCall checked(TypedCall call)
{
    // A template or count that disagrees with the handler's parameter list ends compilation here,
    // naming the row's mismatch.
    static_assert(Problem != kRowWrongTemplate,
                  "the row's template and count do not match its handler's parameters");
    // A template that matches the handler but is not in kAcceptedTemplates is refused here,
    // separately from a mismatch.
    static_assert(Problem != kRowUnacceptedTemplate,
                  "the row's template is not one the dispatcher can call");
    // When both asserts hold, the pointer comes back unchanged, so the check costs nothing at run
    // time.
    return call;
}

} // namespace

// A row of the table: word, handler, nargs, template, usage, help.
#define VORL_ROW(word, handler, nargs, arg_template, usage, help)                                 \
    command_t                                                                                     \
    {                                                                                             \
        word, nullptr, nargs, arg_template, usage, help,                                          \
            checked<Typed<&handler>::check(arg_template, nargs)>(&Typed<&handler>::call),         \
            Typed<&handler>::word_kinds()                                                         \
    }

// In the documented order; later rows join in their place as their handlers
// are built.
command_t commands[] = {
    VORL_ROW("add_pref", tcl_add_pref, 2, "ss", "<string pref-name> <string default-value>",
             nullptr),
    VORL_ROW("add_text", add_text, 1, "s", "<string text>", nullptr),
    VORL_ROW("adjust_subdivision_level", command_selected_change_subdivision_level, 1, "d",
             "<int adjust>", "adjust subdiv level on selected objects -ve or +ve"),
    VORL_ROW("animator_advance_animation", animator_advance_animation, 1, "f", "<delta time>",
             "move anim this far ahead in time"),
    VORL_ROW("animator_get_current_time", command_animator_get_current_time, 0, nullptr, nullptr,
             nullptr),
    VORL_ROW("animator_get_max_time", command_animator_get_max_time, 0, nullptr, nullptr, nullptr),
    VORL_ROW("animator_set_current_time", animator_set_current_time, 1, "f", "<time>",
             "zap straight to this point in time"),
    VORL_ROW("align_vertices_to_axis", selected_vertices_align_to_axis, 1, "d", "<int axis>",
             "align vertices to axis"),
    VORL_ROW("align_objects", command_selected_objects_align, 4, "argv",
             "<boolean x> <boolean y> <boolean z> <int alignment>", "align selected objects"),
    VORL_ROW("boolean", command_do_boolean, 0, "argv", "<subtract, union or intersect>",
             "perform a boolean operation"),
    VORL_ROW("calc_surface_area", selected_calc_area, 0, nullptr, nullptr,
             "popup a surface area dialog"),
    VORL_ROW("camera_move_forward", command_camera_move_forward, 2, "df",
             "<camera entity> <distance>", "move camera (-ve for back)"),
    VORL_ROW("camera_move_left", command_camera_move_left, 2, "df", "<camera entity> <distance>",
             "move camera (-ve for right)"),
    VORL_ROW("camera_move_up", command_camera_move_up, 2, "df", "<camera entity> <distance>",
             "move camera (-ve for down)"),
    VORL_ROW("camera_turn_left", command_camera_turn_left, 2, "df",
             "<camera entity> <angle degs>", "turn camera (-ve for right)"),
    VORL_ROW("camera_turn_up", command_camera_turn_up, 2, "df", "<camera entity> <angle degs>",
             "turn camera (-ve for right)"),
    VORL_ROW("clear_all", command_clear_all, 0, nullptr, nullptr, "delete everything"),
    VORL_ROW("clear_selection", command_clear_selection, 0, nullptr, nullptr,
             "clear selection and redraw windows"),
    VORL_ROW("clipboard_copy", clipboard_copy, 0, nullptr, nullptr, nullptr),
    VORL_ROW("clipboard_cut", clipboard_cut, 0, nullptr, nullptr, nullptr),
    VORL_ROW("clipboard_paste", clipboard_paste, 0, nullptr, nullptr, nullptr),
    VORL_ROW("clone_selection", command_clone_selection, 0, nullptr, nullptr, nullptr),
    VORL_ROW("commit_subdivisions", selected_commit_subdivisions, 0, nullptr, nullptr, nullptr),
    VORL_ROW("combine_surfaces", selected_combine_surfaces, 0, nullptr, nullptr, nullptr),
    VORL_ROW("convexhull", selected_make_convex_hull, 0, nullptr, nullptr, nullptr),
    VORL_ROW("copy_3d_win_to_clipboard", copy_3d_win_to_clipboard, 0, nullptr, nullptr,
             "copy the first 3d window image found to the clipboard"),
    VORL_ROW("create_quad", selected_create_quad_from_three_vertices, 0, nullptr, nullptr,
             "create a new quad surface from three vertices"),
    VORL_ROW("createsurface", selected_create_surface, 0, nullptr, nullptr,
             "create a surface using selected vertices (order is important)"),
    VORL_ROW("create_text", add_text, 1, "s", "<string text>", nullptr),
    VORL_ROW("delaunay", selected_delaunay, 1, "d", "<int axis>", "delaunay"),
    VORL_ROW("edit_palette_entry", command_edit_palette_entry, 1, "d", "<entrynum>", nullptr),
    VORL_ROW("entity_get_class_name", command_entity_get_class_name, 1, "d", "<entity>",
             "get class name"),
    VORL_ROW("entity_get_class", command_entity_get_class, 1, "d", "<entity>", "get class name"),
    VORL_ROW("entity_get_resource", command_entity_get_resource, 2, "ds", "object, resource_name",
             nullptr),
    VORL_ROW("entity_set_value", command_entity_set_value, 3, "dss",
             "object, resource_name, value", nullptr),
    VORL_ROW("entity_get_value", command_entity_get_value, 2, "ds", "object, resource_name",
             nullptr),
    VORL_ROW("entitymanager_get_all", command_entitymanager_get_all, 0, nullptr, nullptr,
             "get list of all entities"),
    VORL_ROW("entitymanager_get_by_class", command_entitymanager_get_by_class, 1, "s",
             "<string classname>", "get list of entities with this class"),
    VORL_ROW("entity_class_get_resources", command_entity_class_get_resources, 1, "d", "<class>",
             "get class resources"),
    VORL_ROW("execute", command_execute, 1, "s", "<string system-command>", nullptr),
    VORL_ROW("exporter_write_file", vorl_exporter_write_file, 2, "ss",
             "<string exporter-name> <filename>", nullptr),
    VORL_ROW("exporter_select_file", vorl_exporter_select_file, 1, "s", "<string exporter-name>",
             nullptr),
    VORL_ROW("exporters_get_names", command_exporters_get_names, 0, nullptr, nullptr, nullptr),
    VORL_ROW("exporters_get_descs", command_exporters_get_descs, 0, nullptr, nullptr, nullptr),
    VORL_ROW("extrude_along_path", vorl_extrude_along_path, 0, nullptr, nullptr,
             "extrude along the defined path"),
    VORL_ROW("extrude_edges", selected_extrude_edges, 0, nullptr, nullptr,
             "extrude selected edges"),
    VORL_ROW("extrude_normal_dist", selected_extrude_normal_dist, 2, "ff",
             "<float distance> <float sections>",
             "extrude selection by this distance, along the surface normals"),
    VORL_ROW("extrude_dist", selected_extrude_dist, 4, "fffd",
             "<float x> <float y> <float z> <int sections>",
             "extrude selection by this distance/direction"),
    VORL_ROW("delete", delete_all_selected, 0, nullptr, nullptr,
             "remove selection and redraw all"),
    VORL_ROW("divide_edge", selected_divide_edges, 0, nullptr, nullptr, nullptr),
    VORL_ROW("duplicate", selected_duplicate, 0, nullptr, nullptr,
             "clone selected and translate by one grid cell"),
    VORL_ROW("file_select_texture", command_file_select_texture, 0, nullptr, nullptr,
             "open a texture file dialog and load a texture, set tetxure on current selection"),
    VORL_ROW("file_select_texture_noset", command_file_select_texture_noset, 0, nullptr, nullptr,
             "open a texture file dialog and load a texture"),
    VORL_ROW("file_select_background_image", command_file_select_background_image, 1, "d",
             "<windownum>", "open a texture file dialog and load as a background image"),
    VORL_ROW("fit_selected_all", fit_selected_all, 0, nullptr, nullptr,
             "Fit selection to orth views"),
    VORL_ROW("fit_all", fit_all_views, 0, nullptr, nullptr, "Fit model to orth views"),
    VORL_ROW("flatten_surfaces", selected_flatten_surfaces, 0, nullptr, nullptr, nullptr),
    VORL_ROW("flip_edge", selected_flip_edge, 0, nullptr, nullptr,
             "flip the edge of two adjacent triangles"),
    VORL_ROW("get_3d_cursor", command_get_3d_cursor, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_axis_from_selection", command_get_axis_from_selection, 0, nullptr, nullptr,
             nullptr),
    VORL_ROW("get_current_object", command_get_current_object, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_world", command_get_world, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_info", command_get_info, 0, nullptr, nullptr, "get details about current model"),
    VORL_ROW("get_importer_info", command_get_importer_info, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_exporter_info", command_get_exporter_info, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_plugin_info_all", command_get_plugin_info_all, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_plugin_info", command_get_plugin_info, 1, "s", nullptr, nullptr),
    VORL_ROW("get_plugin_about", command_get_plugin_about, 1, "s", nullptr, nullptr),
    VORL_ROW("get_plugin_list", command_get_plugin_list, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_lights", command_get_lights, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_platform", command_get_platform, 0, nullptr, nullptr,
             "returns a string indicating the OS/machine type"),
    VORL_ROW("get_selected_objects", command_get_selected_objects, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_selection_size", command_get_selection_size, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_selection_centre", command_get_selection_centre, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_texture_repoff", command_get_texture_repoff, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_version_string", command_get_version_string, 0, nullptr, nullptr, nullptr),
    VORL_ROW("get_version_number", command_get_version_number, 0, nullptr, nullptr, nullptr),
    VORL_ROW("goto_selected_all", goto_selected_all, 0, nullptr, nullptr,
             "Centre orth views about selection"),
    VORL_ROW("group", group_selected_objects, 0, nullptr, "group", "group selected objects"),
    VORL_ROW("hide_selected", hide_selected, 0, nullptr, nullptr, nullptr),
    VORL_ROW("help", command_help, 0, "argv", nullptr,
             "help <command> - gives help text for specified command"),
    VORL_ROW("hide_unselected", hide_unselected, 0, nullptr, nullptr, nullptr),
    VORL_ROW("insert_vertex", selected_insert_vertex, 0, nullptr, nullptr, nullptr),
    VORL_ROW("inituv", init_uv_editor, 1, "s", nullptr, nullptr),
    VORL_ROW("keypress", handle_key_press, 3, "dsd", "<win> <key> <qual>", "handle keypress"),
    VORL_ROW("keypresswin", command_keypresswin, 3, "ssd", "<winname> <key> <qual>",
             "handle keypress"),
    VORL_ROW("list", command_list, 0, nullptr, nullptr, "get a list of all Vorl commands"),
    VORL_ROW("load_vorl", command_load_vorl, 1, "s", "<filename>", "load an Vorl format file"),
    VORL_ROW("load_file", vorl_world_import_file, 1, "s", "<filename>",
             "load a geometry file (uses file suffix to determine importer)"),
    VORL_ROW("load_file_select", vorl_file_select_import, 1, "s", "<title>",
             "select and load a geometry file (uses file suffix to determine importer)"),
    VORL_ROW("open_file", vorl_world_open_file, 1, "s", "<filename>",
             "replace the scene with a geometry file (the scene stays when nothing loads)"),
    VORL_ROW("add_new_texture", add_new_texture_reload, 2, "ss",
             "<filename> <filename (possibly without path)", nullptr),
    VORL_ROW("search_and_set_new_texture", search_and_set_new_texture, 2, "ss",
             "<geometryfilename> <texturename>", nullptr),
    VORL_ROW("load_background_image", command_load_background_image, 2, "sd",
             "<filename> <windownum>", "Load named picture file into the bcakground of window"),
    VORL_ROW("lock_selected", lock_selected, 0, nullptr, nullptr, nullptr),
    VORL_ROW("lock_unselected", lock_unselected, 0, nullptr, nullptr, nullptr),
    VORL_ROW("menu_credits", command_menu_credits, 0, nullptr, nullptr, nullptr),
    VORL_ROW("mirror", selected_mirror, 1, "d", "<int axis>",
             "mirror selected about specified axis"),
    VORL_ROW("move", command_move, 3, "fff", "<float x> <float y> <float z>",
             "translate selection (relative)"),
    VORL_ROW("move_to", selection_move_to_f, 3, "fff", "<float x> <float y> <float z>",
             "translate selection (absolute - based on centre point)"),
    VORL_ROW("new_cube", command_new_cube, 0, nullptr, nullptr,
             "add a regular cube centred at the origin"),
    VORL_ROW("number_is", command_number_is, 2, "argv",
             "integer|real <text> ?<least> <most>?",
             "1 when the text is a number a command takes, within least to most when given"),
    VORL_ROW("new_palette_entry", command_new_palette_entry, 1, "d", "<int index>", nullptr),
    VORL_ROW("prefs_set_defaults", prefs_set_defaults, 0, nullptr, nullptr, nullptr),
    VORL_ROW("object_explode", selected_object_explode, 1, "f", "<float explode_dist>",
             "fragment and explode surfaces"),
    VORL_ROW("object_find_bound", command_object_find_bound, 1, "d", "<int object_id>",
             "returns 6 floats - max point and min point"),
    VORL_ROW("object_get_children", command_object_get_children, 1, "d", "<int object_id>",
             "returns a list of object ids"),
    VORL_ROW("object_get_type", command_object_get_type, 1, "d", "<int object_id>",
             "returns the object's type"),
    VORL_ROW("object_get_name", command_object_get_name, 1, "d", "<int object_id>",
             "returns the object's name"),
    VORL_ROW("object_get_surfaces", command_object_get_surfaces, 1, "d", "<int object_id>",
             "returns list of surfaces ids"),
    VORL_ROW("object_get_vertices", command_object_get_vertices, 1, "d", "<int object_id>",
             "returns list of surfaces ids"),
    VORL_ROW("object_get_centre", command_object_get_centre, 1, "d", "<int object_id>",
             "returns object centre x y z"),
    VORL_ROW("object_get_url", command_object_get_url, 1, "d", "<int object_id>", "returns object url"),
    VORL_ROW("object_get_data", command_object_get_data, 1, "d", "<int object_id>", "returns object data"),
    VORL_ROW("object_get_crease_angle", command_object_get_crease_angle, 1, "d", "<int object_id>",
             "returns object's crease angle"),
    VORL_ROW("object_set_crease_angle", command_object_set_crease_angle, 2, "df",
             "<int object_id> <float angle>", "sets object's crease angle"),
    VORL_ROW("object_get_subdivision_level", command_object_get_subdivision_level, 1, "d",
             "<int object_id>", "returns object's subdivision level"),
    VORL_ROW("object_set_subdivision_level", command_object_set_subdivision_level, 2, "dd",
             "<int object_id> <int level>", "sets object's subdivision level"),
    VORL_ROW("object_set_data", command_object_set_data, 2, "ds", "<int object_id> <string data>",
             "set object data"),
    VORL_ROW("object_calc_normals", command_object_calc_normals, 1, "d", "<int objectid>",
             nullptr),
    VORL_ROW("object_fragment", selected_object_fragment, 0, nullptr, nullptr, nullptr),
    VORL_ROW("object_merge", selected_object_merge, 0, nullptr, nullptr, nullptr),
    VORL_ROW("object_lscm", selected_object_lscm, 0, nullptr, "", ""),
    VORL_ROW("object_mirror", selected_object_mirror, 1, "d", "<int 0-5>",
             "mirrors +x, -x, +y, -y, +z or -z"),
    VORL_ROW("object_move_to_head", command_object_move_to_head, 1, "d", "<int objectid>",
             "move object to the head (start) in it's parents list of children"),
    VORL_ROW("object_move_to_tail", command_object_move_to_tail, 1, "d", "<int objectid>",
             "move object to the tail (end) position in it's parents list of children"),
    VORL_ROW("object_move_up", command_object_move_up, 1, "d", "<int objectid>",
             "move object towards the head by one position"),
    VORL_ROW("object_move_down", command_object_move_down, 1, "d", "<int objectid>",
             "move object towards the tail by one position"),
    VORL_ROW("object_recentre", selected_recentre, 0, nullptr, nullptr, nullptr),
    VORL_ROW("object_is_selected", command_object_is_selected, 1, "d", "<int object_id>", nullptr),
    VORL_ROW("object_is_visible", command_object_is_visible, 1, "d", "<int object_id>", nullptr),
    VORL_ROW("object_is_hidden", command_object_is_hidden, 1, "d", "<int object_id>", nullptr),
    VORL_ROW("object_is_locked", command_object_is_locked, 1, "d", "<int object_id>", nullptr),
    VORL_ROW("object_hide", command_object_hide, 1, "d", "<int object_id>", nullptr),
    VORL_ROW("object_unhide", command_object_unhide, 1, "d", "<int object_id>", nullptr),
    VORL_ROW("object_lock", command_object_lock, 1, "d", "<int object_id>", nullptr),
    VORL_ROW("object_reparent", command_object_reparent, 2, "dd",
             "<int drag_object_id> <int dropped_on_object>", nullptr),
    VORL_ROW("object_unlock", command_object_unlock, 1, "d", "<int object_id>", nullptr),
    VORL_ROW("object_select", command_object_select, 1, "d", "<int object_id>", "select the object"),
    VORL_ROW("object_deselect", command_object_deselect, 1, "d", "<int object_id>", "deselect the object"),
    VORL_ROW("object_mincentre", selected_mincentre, 0, nullptr, nullptr, nullptr),
    VORL_ROW("object_snap_together_by_vertices", allign_objects_using_2_vert, 0, nullptr, nullptr,
             nullptr),
    VORL_ROW("optimize", optimize_selected, 0, nullptr, nullptr, nullptr),
    VORL_ROW("optimize_surfaces", selected_optimize_surfaces, 0, nullptr, nullptr, nullptr),
    VORL_ROW("quad_from_triangle_pair", selected_quad_from_triangle_pair, 0, nullptr, nullptr,
             nullptr),
    VORL_ROW("palette_get_material", command_palette_get_material, 1, "d", "<int mat_index>",
             "get the material entity for this palette index"),
    VORL_ROW("plugin_load", command_plugin_load, 1, "s", "<filename>",
             "load and initialise a plugin"),
    VORL_ROW("recalc_normals_all", command_recalc_normals_all, 0, nullptr, nullptr,
             "recalculate all normals"),
    VORL_ROW("redo", REDO, 0, nullptr, nullptr, "redo last undo"),
    VORL_ROW("redraw_all", redraw_all, 0, nullptr, nullptr, "redraw 3D and orthographic windows"),
    VORL_ROW("redraw_3d", redraw_3d, 0, nullptr, nullptr, "redraw 3d window"),
    VORL_ROW("redraw_orth", redraw_orth, 0, nullptr, nullptr, "redraw orthograpic windows"),
    VORL_ROW("reduce", selected_objects_reduce, 1, "d", "<int target percentage vertex loss>",
             "reduce polys"),
    VORL_ROW("remake_subdivisions", command_selected_remake_subdivisions, 0, nullptr, nullptr,
             "remake subdivisions on selected objects"),
    VORL_ROW("remap_textures", remap_textures, 1, "d", "<int window>", nullptr),
    VORL_ROW("removesurface", selected_remove_surfaces, 0, nullptr, nullptr,
             "remove selected surfaces, vertices remain"),
    VORL_ROW("reset_views", reset_views, 0, nullptr, nullptr,
             "reset window views to initial setup"),
    VORL_ROW("resource_get_name", command_resource_get_name, 1, "d", "<int resource>",
             "get name of resource"),
    VORL_ROW("resource_get_type", command_resource_get_type, 1, "d", "<int resource>",
             "get type of resource"),
    VORL_ROW("resource_get_flags", command_resource_get_flags, 1, "d", "<int resource>",
             "get flags for resource"),
    VORL_ROW("revolve", rotate_form_selected_objects, 1, "d", "<int axis>",
             "Revolve selected around an axis"),
    VORL_ROW("rotate", rotate_selection_f, 3, "fff",
             "<float rx-degs> <float ry-degs> <float rz-degs>", "rotate selection about origin"),
    VORL_ROW("rotate_axis_angle", selection_rotate_axis_angle, 2, "ff",
             "<float axis> <float angle>", "Rotate selected around an axis, with angle"),
    VORL_ROW("rotate_full_axis_angle", com_selection_rotate_full_axis_angle, 7, "argv",
             "<float axisx> <float axisy> <float axisz> <float centx> <float centy> "
             "<float centz> <float angle>",
             "Rotate selected around a specified axis, with angle"),
    VORL_ROW("rotate_about", rotate_selection_about_f, 6, "ffffff",
             "<float rx-degs> <float ry-degs> <float rz-degs> <float x_ <float y> <float z>",
             "rotate selection about a point"),
    VORL_ROW("save_vorl", command_save_vorl, 1, "s", "<filename>", "save an Vorl format file"),
    VORL_ROW("save_selection_vorl", command_save_selection_vorl, 1, "s", "<filename>",
             "save the selection in an Vorl format file"),
    VORL_ROW("save_settings", save_prefs, 0, nullptr, nullptr, nullptr),
    VORL_ROW("set_no_texture", selected_texture_off, 0, nullptr, nullptr, nullptr),
    VORL_ROW("scale", selected_scale, 3, "fff",
             "<float scale-x> <float scale-y> <float scale-z>", nullptr),
    VORL_ROW("selection_changed", selection_changed, 1, "s", "<reason>",
             "call the callbacks that update to the new selection"),
    VORL_ROW("select_all", select_all, 0, nullptr, nullptr, nullptr),
    VORL_ROW("select_boundary_vertices", command_select_boundary_vertices, 0, nullptr,
             "from the current selection, select vertices that are on external edges", nullptr),
    VORL_ROW("select_by_name", select_by_name, 1, "s", "<string name>", nullptr),
    VORL_ROW("select_loop", command_select_loop, 0, nullptr, "select a loop", nullptr),
    VORL_ROW("select_outer_vertices", command_select_outer_vertices, 0, nullptr,
             "select outer vertices of current selection", nullptr),
    VORL_ROW("select_part_selected_surfaces", select_part_selected_surfaces, 0, nullptr, nullptr,
             "select all vertices in surfaces that are part selected"),
    VORL_ROW("selection_get_info", command_selection_get_info, 0, nullptr, nullptr,
             "get info about seletion (returns <objects> <surfaces> <edges> <vertices>"),
    VORL_ROW("selection_get_num_vertices", command_selection_get_num_vertices, 0, nullptr, nullptr,
             "get number selected"),
    VORL_ROW("selection_get_num_surfaces", command_selection_get_num_surfaces, 0, nullptr, nullptr,
             "get number selected"),
    VORL_ROW("selection_get_num_objects", command_selection_get_num_objects, 0, nullptr, nullptr,
             "get number selected"),
    VORL_ROW("select_surfaces_by_material", select_surfaces_by_material, 1, "d",
             "<material number>", nullptr),
    VORL_ROW("selected_texture_off", selected_texture_off, 0, nullptr, nullptr,
             "set no textures on all selected"),
    VORL_ROW("set_3d_cursor", command_set_3d_cursor, 3, "fff", "<x, y, z>",
             "Set the cursor position"),
    VORL_ROW("set_col", selected_set_surface_col_index, 1, "d", "<int colindex>",
             "set selected surfaces to this col"),
    VORL_ROW("set_current_object_data", set_current_object_data, 1, "s", "<string new-data>",
             nullptr),
    VORL_ROW("set_current_object_name", set_current_object_name, 1, "s", "<string new-name>",
             nullptr),
    VORL_ROW("set_current_object_url", set_current_object_url, 1, "s", "<string new-url>",
             nullptr),
    VORL_ROW("set_draw_mode", set_new_draw_mode_string, 1, "s", "<string draw-mode-num>",
             nullptr),
    VORL_ROW("set_palette_entry", command_set_palette_entry, 15, "dffffffffffffff",
             "<int entrynum> <float red> <float green> <float blue>  <float ambient-red> "
             "<float ambient-green> <float ambient-blue> <float emissive-red> "
             "<float emissive-green> <float emissive-blue> <float specular-red> "
             "<float specular-green> <float specular-blue> <float shininess> <float transp>",
             nullptr),
    VORL_ROW("set_select_mode", command_set_select_mode, 1, "d", "<int select-mode-num>", nullptr),
    VORL_ROW("set_texture", selected_texture_set, 1, "d", "<int texture-num>", nullptr),
    VORL_ROW("set_texture_repeats", selected_set_texture_repeats, 2, "ff",
             "<float rx> <float ry>", nullptr),
    VORL_ROW("set_texture_offsets", selected_set_texture_offsets, 2, "ff",
             "<float rx> <float ry>", nullptr),
    VORL_ROW("set_surface_type", selected_set_surface_type, 1, "d", "<int surfacetype>", nullptr),
    VORL_ROW("size_to", selection_size_to_f, 3, "fff", "<float x> <float y> <float z>", nullptr),
    VORL_ROW("smooth_vertices", selected_smooth_vertices, 0, nullptr, nullptr, nullptr),
    VORL_ROW("snaptogether", selected_snap_together, 0, nullptr, nullptr, nullptr),
    VORL_ROW("snaptogetherdistance", selected_snap_together_distance, 1, "f", "<dist>",
             "snap vertices together by distance"),
    VORL_ROW("snaptogrid", selected_snap_to_grid, 0, nullptr, nullptr,
             "move all selected vertices to closest grid point"),
    VORL_ROW("surface_bevel", selected_surfaces_bevel, 0, nullptr, nullptr, nullptr),
    VORL_ROW("surface_indent", selected_surfaces_indent, 0, nullptr, nullptr, nullptr),
    VORL_ROW("start_web_browser", start_web_browser, 1, "s", "<string url>",
             "start up a web browser with this URL"),
    VORL_ROW("surface_change_vertex_order", selected_surface_change_vertex_order, 0, nullptr,
             nullptr, "change the order of a surfaces vertex references (moves first to last)"),
    VORL_ROW("surface_create_object", selected_surfaces_create_object, 0, nullptr, nullptr,
             nullptr),
    VORL_ROW("surface_flip_normals", selected_flip_surface_normals, 0, nullptr, nullptr, nullptr),
    VORL_ROW("surface_make_hole", selected_surfaces_make_hole, 0, nullptr, nullptr, nullptr),
    VORL_ROW("surface_set_shaded", selected_set_surface_shading, 1, "d", "<int flag>", nullptr),
    VORL_ROW("surface_set_twosided", selected_set_surface_twosided, 1, "d", "<int flag>",
             nullptr),
    VORL_ROW("surface_spike", selected_spike_surfaces, 0, nullptr, nullptr, nullptr),
    VORL_ROW("surface_spline", spline_selected, 0, nullptr, nullptr, nullptr),
    VORL_ROW("surfaces_hide_selected", surfaces_hide_selected, 0, nullptr, nullptr,
             "hide selected surfaces"),
    VORL_ROW("surfaces_unhide_all", surfaces_unhide_all, 0, nullptr, nullptr,
             "unhide all surfaces"),
    VORL_ROW("select_surfaces_connected", command_surfaces_select_connected, 0, nullptr, nullptr,
             "select connected surfaces"),
    VORL_ROW("select_surfaces_by_type", surfaces_select_by_type, 1, "argv", "<string type>",
             "select surfaces of this type"),
    VORL_ROW("test", command_test, 0, nullptr, nullptr, nullptr),
    VORL_ROW("surface_subdivide", selected_subdivide_surfaces, 0, nullptr, nullptr, nullptr),
    VORL_ROW("surface_slice", selected_slice_surface_across_vertices, 0, nullptr, nullptr,
             nullptr),
    VORL_ROW("surface_triangulate", selected_surface_triangulate, 0, nullptr, nullptr, nullptr),
    VORL_ROW("object_subdivision", selected_subdivide_objects, 0, nullptr, nullptr, nullptr),
    VORL_ROW("texture_set", selected_texture_set, 1, "d", "<int texture-index>",
             "set this texture on all selected objects"),
    VORL_ROW("ttfont_create_text", ttfont_create_text, 8, "argv",
             "<font path> <text> <object type> <point size> <extrude depth> <bevel depth> "
             "<bevel angle> <font detail>",
             "Render 3D text shaped by truetype (.ttf) font"),
    VORL_ROW("ungroup", ungroup_selected_objects, 0, nullptr, "ungroup", "ungroup selected objects"),
    VORL_ROW("undo", UNDO, 0, nullptr, nullptr, "undo"),
    VORL_ROW("unhide", show_all, 0, nullptr, nullptr, nullptr),
    VORL_ROW("unlock", unlock_all, 0, nullptr, nullptr, "unlock all"),
    VORL_ROW("unselect_by_name", unselect_by_name, 1, "s", "<string object_name>",
             "remove objects with this name from the selection"),
    VORL_ROW("unshare_vertices", selected_unshare_vertices, 0, nullptr, nullptr,
             "ensure each selected vertex is owned by one surface only"),
    VORL_ROW("vertices_set_uv_seam", selected_vertices_set_uv_seam, 1, "d", "Boolean set_unset",
             "set or unset seams for LSCM uvmapping"),
    VORL_ROW("view_copy_to_clipboard", command_view_copy_to_clipboard, 1, "d", "<int viewid>",
             "copy this view to the clipboard"),
    VORL_ROW("view_camera_is_walk", command_view_get_walk, 1, "d", "<int viewid>",
             "get walk mode/spin mode for view"),
    VORL_ROW("view_camera_get_fov", command_view_get_camera_fov, 1, "d", "<int viewid>",
             "get fov for view"),
    VORL_ROW("view_camera_set_fov", command_view_set_camera_fov, 2, "dd",
             "<int viewid> <int fov>", "set this view's field of view"),
    VORL_ROW("view_camera_set_walk", command_view_set_walk, 2, "dd", "<int viewid> <int 1/0>",
             "set walk mode/spin mode for view"),
    VORL_ROW("view_clear_background_image", command_view_clear_background_image, 1, "d",
             "<win>", "remove a background image from an orth window"),
    VORL_ROW("view_destroy", vorl_view_destroy, 1, "d", "<view id>", "destroy this view"),
    VORL_ROW("view_fit_all", command_view_fit_all, 1, "d", "<view id>", "fit all to this view"),
    VORL_ROW("view_fit_selected", command_view_fit_selected, 1, "d", "<view id>",
             "fit selection to this view"),
    VORL_ROW("view_get_camera", command_view_get_camera, 1, "d", "<int viewid>",
             "get camera entity"),
    VORL_ROW("view_get_projection", command_view_get_projection, 1, "d", "<int viewid>",
             "get projection for view"),
    VORL_ROW("view_goto_selected", command_view_goto_selected, 1, "d", "<view id>",
             "centre this view on the selection"),
    VORL_ROW("view_openglify", vorl_view_openglify, 3, "sdd",
             "<string windowtkname> <int viewid> <int projection>",
             "make this window into an Vorl view"),
    VORL_ROW("view_reset", command_view_reset, 1, "d", "<view id>",
             "reset scale/origin of this view"),
    VORL_ROW("view_redraw", command_view_redraw, 1, "d", "<view id>", "redraw view"),
    VORL_ROW("view_set_projection", command_view_set_projection, 2, "dd",
             "<int viewid> <int projection>", "set this view's projection mode"),
    VORL_ROW("view_set_aa", command_vorl_view_set_aa, 2, "dd", "<int viewid> <int onoff>",
             "set this view's aa mode"),
    VORL_ROW("view_window_name_to_viewid", command_view_window_name_to_viewid, 1, "s",
             "<string tk window name>", "get view id for windowname (-1 if none)"),
    VORL_ROW("viewid_to_entity", command_viewid_to_entity, 1, "d", "<int viewid>",
             "get the entity from a view id"),
    VORL_ROW("views_fit_all", fit_all_views, 0, nullptr, nullptr, "fit all"),
    VORL_ROW("views_get_num", command_get_num_views, 0, nullptr, nullptr,
             "get the number of views"),
    VORL_ROW("views_get_new_id", command_views_get_new_id, 0, nullptr, nullptr,
             "get a new/unused view id"),
    VORL_ROW("weld_vertices", command_weld_selected_vertices, 0, nullptr, nullptr,
             "weld selected vertices together"),
    VORL_ROW("zoomview", zoomview, 2, "dd", "<view id (0-3)> <direction>", "zoom a view"),
};

// Counted from the array's size, so adding or removing a row updates it with no other edit.
// listed() also uses it as the end of the static rows.
const int num_commands = sizeof commands / sizeof commands[0];

namespace {

// The rows that only read the scene. A new row is taken to change it unless
// it is listed here.
constexpr std::string_view kReadOnlyCommands[] = {
    "animator_get_current_time", "animator_get_max_time", "entity_get_class_name",
    "entity_get_class", "entity_get_resource", "entity_get_value", "entitymanager_get_all",
    "entitymanager_get_by_class", "entity_class_get_resources", "exporters_get_names",
    "exporters_get_descs", "get_3d_cursor", "get_axis_from_selection", "get_current_object",
    "get_world", "get_info", "get_importer_info", "get_exporter_info", "get_plugin_info_all",
    "get_plugin_info", "get_plugin_about", "get_plugin_list", "get_lights", "get_platform",
    "get_selected_objects", "get_selection_size", "get_selection_centre", "get_texture_repoff",
    "get_version_string", "get_version_number", "help", "list", "number_is", "object_find_bound",
    "object_get_children", "object_get_type", "object_get_name", "object_get_surfaces",
    "object_get_vertices", "object_get_centre", "object_get_url", "object_get_data",
    "object_get_crease_angle", "object_get_subdivision_level", "object_is_selected",
    "object_is_visible", "object_is_hidden", "object_is_locked", "palette_get_material",
    "redraw_all", "redraw_3d", "redraw_orth", "resource_get_name", "resource_get_type",
    "resource_get_flags", "selection_get_info", "selection_get_num_vertices",
    "selection_get_num_surfaces", "selection_get_num_objects", "view_camera_is_walk",
    "view_camera_get_fov", "view_get_camera", "view_get_projection", "view_redraw",
    "view_window_name_to_viewid", "viewid_to_entity", "views_get_num", "views_get_new_id",
};

// N is deduced from the array, so any fixed list of names can be searched. The result is true only
// for a row inside the static commands array whose handler field is still null and whose word is
// in the list.
template <size_t N> bool listed(const std::string_view (&names)[N], const command_t *command)
{
    // Static rows only: a run-time row of the same word, or a replaced
    // handler, is not the row listed.
    if (!command || command < commands || command >= commands + num_commands ||
        command->handler)
        return false;
    // Linear scan comparing each listed word with the row's name by content, so the row's name
    // need only hold the same text as a listed word.
    for (std::string_view name : names)
        if (name == command->name)
            return true;
    // Reached for a static row whose word is not listed. For example, move's row returns false
    // here.
    return false;
}

} // namespace

// Gives 1 for a static row whose word is in kReadOnlyCommands and whose handler field is still
// null, and 0 otherwise. The 0 cases include a null pointer, a row built at run time, and any word
// not on the list.
int command_only_reads(const command_t *command)
{
    // The bool from listed() becomes 1 or 0. For example, the get_world row gives 1 and the move
    // row gives 0.
    return listed(kReadOnlyCommands, command);
}
