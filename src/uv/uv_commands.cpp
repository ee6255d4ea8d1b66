// uv_commands.cpp: the uv_* sub-commands of the texture-coordinate editor, added at run time.
// Without an editor they do nothing and the queries answer "0" or "0 0".
#include "uv/uv_edit_model.h"

#include "model/prefs_values.h"
#include "shell/command_result.h"
#include "shell/scene_commands.h"
#include "shell/selection.h"
#include "shell/transform.h"

namespace {

// The current editor brought up to date (catch_up), or NULL.
UVEditModel *editor()
{
    // Every handler below goes through this, so catch_up runs before each operation or query. With
    // no editor it returns NULL and nothing runs.
    if (current_uveditor)
        current_uveditor->catch_up();
    return current_uveditor;
}

// A handler that runs the operation on the current editor with the words
// the dispatcher converted, as the operation's own parameters.
template <auto Operation> struct OnEditor;
// This matches a member function pointer and deduces its parameter types Args. call then takes
// exactly those parameters, so one template serves every member whose arguments the dispatcher can
// supply.
template <typename... Args, void (UVEditModel::*Operation)(Args...)> struct OnEditor<Operation> {
    static int call(Args... args)
    {
        if (UVEditModel *e = editor())
            (e->*Operation)(args...);
        // Returns 1 with or without an editor, so a command never fails for lack of one.
        return 1;
    }
};

// The dispatcher passes s words as char *.
int uv_snap_to_side(char *side)
{
    // call's parameter is the member's own parameter type, so the char * converts to it here.
    return OnEditor<&UVEditModel::selected_snap_to_side>::call(side);
}

int closeuv()
{
    // Deleting NULL does nothing, so closeuv with no editor has no effect. Resetting the pointer
    // keeps later editor() calls from reaching the deleted object.
    delete current_uveditor;
    current_uveditor = nullptr;
    return 1;
}

int uv_clear_selection()
{
    if (UVEditModel *e = editor()) {
        e->clear_selection();
        // redisplay follows the clear here, whereas the OnEditor handlers make no such call.
        e->redisplay();
    }
    return 1;
}

int uv_update_texture_size()
{
    if (UVEditModel *e = editor())
        e->update_texture_size(prefs.uv_default_texture_width, prefs.uv_default_texture_height);
    return 1;
}

int uv_get_selected_vertices()
{
    UVEditModel *e = editor();
    // The result is emptied first so the count replaces any earlier answer. Without an editor the
    // count is 0.
    command_result_set("");
    command_result_append_int(e ? e->get_num_selected_vertices() : 0);
    return 1;
}

int uv_get_selected_surfaces()
{
    UVEditModel *e = editor();
    command_result_set("");
    command_result_append_int(e ? e->get_num_selected_surfaces() : 0);
    return 1;
}

// "%f %f" of the pair the editor's query gives when it answers 1, else
// "0 0".
template <int (UVEditModel::*Query)(float *, float *) const> int answer_pair()
{
    // The values start at zero and are printed only when the query answers nonzero.
    float a = 0, b = 0;
    UVEditModel *e = editor();
    // && stops at a null editor before the query is called.
    int valid = e && (e->*Query)(&a, &b);
    command_result_set("");
    if (valid)
        command_result_appendf("%f %f", a, b);
    else
        command_result_append_string("0 0");
    return 1;
}

template <typename Handler> vorl_command_func as_command(Handler handler)
{
    // The cast erases the handler's parameter list. The format given at registration ("d", "f",
    // "ff", "s" or none) is therefore what must agree with that list.
    return reinterpret_cast<vorl_command_func>(handler);
}

} // namespace

void register_uv_commands()
{
    // A second call returns at once, so no command is added twice. The flag is set only after
    // every command is in.
    if (uv_commands_registered)
        return;
    // Each _full registration gives the argument count, the format the words are converted with, a
    // usage text and a description.
    vorl_add_command_full("uv_flip", as_command(OnEditor<&UVEditModel::flip_selection>::call), 1,
                          "d", "<0 or 1 horiz or vert>", "uv editor flip");
    vorl_add_command_full("uv_selectmode",
                          as_command(OnEditor<&UVEditModel::change_select_mode>::call), 1, "d",
                          "<0 or 1 - surface or vertex>", "uv editor select mode");
    vorl_add_command_full("uv_rotate",
                          as_command(OnEditor<&UVEditModel::rotate_selection_about_centre>::call),
                          1, "f", "<angle>", "uv editor rotate");
    vorl_add_command_full("uv_remap",
                          as_command(OnEditor<&UVEditModel::remap_selected_surfaces>::call), 1, "d",
                          "<0-4>", "uv editor map");
    vorl_add_command_full("uv_snap_together",
                          as_command(OnEditor<&UVEditModel::selected_snap_together>::call), 0,
                          nullptr, "", "uv editor snap");
    // Commands added with vorl_add_command are given no count or format here.
    vorl_add_command("closeuv", as_command(closeuv));
    vorl_add_command("uv_select_all", as_command(OnEditor<&UVEditModel::select_all>::call));
    vorl_add_command("uv_clear_selection", as_command(uv_clear_selection));
    vorl_add_command("uv_get_selected_vertices", as_command(uv_get_selected_vertices));
    vorl_add_command("uv_get_selected_surfaces", as_command(uv_get_selected_surfaces));
    vorl_add_command("uv_view_reset", as_command(OnEditor<&UVEditModel::view_reset>::call));
    vorl_add_command("uv_redisplay", as_command(OnEditor<&UVEditModel::redisplay>::call));
    vorl_add_command_full("uv_zoom", as_command(OnEditor<&UVEditModel::zoom>::call), 1, "d", "dist",
                          "uv editor zoom");
    vorl_add_command_full("uv_set_scale", as_command(OnEditor<&UVEditModel::set_scale>::call), 1,
                          "f", "<scale>", "uv editor set the zoom scale");
    vorl_add_command_full("uv_snap_to_side", as_command(uv_snap_to_side), 1, "s",
                          "<top, bottom, left, right>",
                          "uv editor move selection to loine up against the specified side");
    vorl_add_command_full("uv_move_to", as_command(OnEditor<&UVEditModel::move_selection_to>::call),
                          2, "ff", "<x, y>", "uv editor move selection to x, y");
    vorl_add_command_full("uv_move_relative",
                          as_command(OnEditor<&UVEditModel::move_selection>::call), 2, "ff",
                          "<x, y>", "uv editor - add x, y to selection");
    vorl_add_command("uv_get_bb_centre", as_command(answer_pair<&UVEditModel::get_bb_centre>));
    vorl_add_command_full("uv_snap_to_edges",
                          as_command(OnEditor<&UVEditModel::selected_snap_to_edges>::call), 1, "d",
                          "// 1 = horiz, 2 = vert, 3 = both", "uv editor snap selection to edges");
    vorl_add_command("uv_update_texture_size", as_command(uv_update_texture_size));
    vorl_add_command("uv_get_bb_size", as_command(answer_pair<&UVEditModel::get_bb_size>));
    vorl_add_command_full("uv_size_to", as_command(OnEditor<&UVEditModel::selected_size_to>::call),
                          2, "ff", "<width, height>", "size the TCE selection to this size");
    vorl_add_command(
        "uv_select_surfaces_in_primary",
        as_command(OnEditor<&UVEditModel::select_surfaces_in_primary_selection>::call));
    uv_commands_registered = 1;
}
