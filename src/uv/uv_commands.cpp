// uv_commands.cpp: the uv_* sub-commands of the texture-coordinate editor, added at run time.
// Without an editor they do nothing and the queries answer "0" or "0 0".
#include "uv/uv_edit_model.h"

#include "shell/shell.h"

namespace {

// The current editor with whatever died since the last command dropped, or
// NULL.
UVEditModel *editor()
{
    if (current_uveditor)
        current_uveditor->forget_dead_items();
    return current_uveditor;
}

int uv_flip(int horizontal)
{
    if (UVEditModel *e = editor())
        e->flip_selection(horizontal);
    return 1;
}

int uv_selectmode(int mode)
{
    if (UVEditModel *e = editor())
        e->change_select_mode(mode);
    return 1;
}

int uv_rotate(float degrees)
{
    if (UVEditModel *e = editor())
        e->rotate_selection_about_centre(degrees);
    return 1;
}

int uv_remap(int code)
{
    if (UVEditModel *e = editor())
        e->remap_selected_surfaces(code);
    return 1;
}

int uv_snap_together()
{
    if (UVEditModel *e = editor())
        e->selected_snap_together();
    return 1;
}

int closeuv()
{
    delete current_uveditor;
    current_uveditor = nullptr;
    return 1;
}

int uv_select_all()
{
    if (UVEditModel *e = editor())
        e->select_all();
    return 1;
}

int uv_clear_selection()
{
    if (UVEditModel *e = editor()) {
        e->clear_selection();
        e->redisplay();
    }
    return 1;
}

int uv_get_selected_vertices()
{
    UVEditModel *e = editor();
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

int uv_view_reset()
{
    if (UVEditModel *e = editor())
        e->view_reset();
    return 1;
}

int uv_redisplay()
{
    if (UVEditModel *e = editor())
        e->redisplay();
    return 1;
}

int uv_zoom(int steps)
{
    if (UVEditModel *e = editor())
        e->zoom(steps);
    return 1;
}

int uv_set_scale(float scale)
{
    if (UVEditModel *e = editor())
        e->set_scale(scale);
    return 1;
}

int uv_snap_to_side(char *side)
{
    if (UVEditModel *e = editor())
        e->selected_snap_to_side(side);
    return 1;
}

int uv_move_to(float u, float v)
{
    if (UVEditModel *e = editor())
        e->move_selection_to(u, v);
    return 1;
}

int uv_move_relative(float du, float dv)
{
    if (UVEditModel *e = editor())
        e->move_selection(du, dv);
    return 1;
}

// "%f %f" of the pair when the editor answered 1, else "0 0".
void answer_pair(int valid, float a, float b)
{
    command_result_set("");
    if (valid)
        command_result_appendf("%f %f", a, b);
    else
        command_result_append_string("0 0");
}

int uv_get_bb_centre()
{
    float u = 0, v = 0;
    UVEditModel *e = editor();
    int valid = e && e->get_bb_centre(&u, &v);
    answer_pair(valid, u, v);
    return 1;
}

int uv_snap_to_edges(int flags)
{
    if (UVEditModel *e = editor())
        e->selected_snap_to_edges(flags);
    return 1;
}

int uv_update_texture_size()
{
    if (UVEditModel *e = editor())
        e->update_texture_size(prefs.uv_default_texture_width, prefs.uv_default_texture_height);
    return 1;
}

int uv_get_bb_size()
{
    float width = 0, height = 0;
    UVEditModel *e = editor();
    int valid = e && e->get_bb_size(&width, &height);
    answer_pair(valid, width, height);
    return 1;
}

int uv_size_to(float width, float height)
{
    if (UVEditModel *e = editor())
        e->selected_size_to(width, height);
    return 1;
}

int uv_select_surfaces_in_primary()
{
    if (UVEditModel *e = editor())
        e->select_surfaces_in_primary_selection();
    return 1;
}

template <typename Handler> vorl_command_func as_command(Handler handler)
{
    return reinterpret_cast<vorl_command_func>(handler);
}

} // namespace

void register_uv_commands()
{
    if (uv_commands_registered)
        return;
    vorl_add_command_full("uv_flip", as_command(uv_flip), 1, "d", "<0 or 1 horiz or vert>",
                          "uv editor flip");
    vorl_add_command_full("uv_selectmode", as_command(uv_selectmode), 1, "d",
                          "<0 or 1 - surface or vertex>", "uv editor select mode");
    vorl_add_command_full("uv_rotate", as_command(uv_rotate), 1, "f", "<angle>",
                          "uv editor rotate");
    vorl_add_command_full("uv_remap", as_command(uv_remap), 1, "d", "<0-4>", "uv editor map");
    vorl_add_command_full("uv_snap_together", as_command(uv_snap_together), 0, nullptr, "",
                          "uv editor snap");
    vorl_add_command("closeuv", as_command(closeuv));
    vorl_add_command("uv_select_all", as_command(uv_select_all));
    vorl_add_command("uv_clear_selection", as_command(uv_clear_selection));
    vorl_add_command("uv_get_selected_vertices", as_command(uv_get_selected_vertices));
    vorl_add_command("uv_get_selected_surfaces", as_command(uv_get_selected_surfaces));
    vorl_add_command("uv_view_reset", as_command(uv_view_reset));
    vorl_add_command("uv_redisplay", as_command(uv_redisplay));
    vorl_add_command_full("uv_zoom", as_command(uv_zoom), 1, "d", "dist", "uv editor zoom");
    vorl_add_command_full("uv_set_scale", as_command(uv_set_scale), 1, "f", "<scale>",
                          "uv editor set the zoom scale");
    vorl_add_command_full("uv_snap_to_side", as_command(uv_snap_to_side), 1, "s",
                          "<top, bottom, left, right>",
                          "uv editor move selection to loine up against the specified side");
    vorl_add_command_full("uv_move_to", as_command(uv_move_to), 2, "ff", "<x, y>",
                          "uv editor move selection to x, y");
    vorl_add_command_full("uv_move_relative", as_command(uv_move_relative), 2, "ff", "<x, y>",
                          "uv editor - add x, y to selection");
    vorl_add_command("uv_get_bb_centre", as_command(uv_get_bb_centre));
    vorl_add_command_full("uv_snap_to_edges", as_command(uv_snap_to_edges), 1, "d",
                          "// 1 = horiz, 2 = vert, 3 = both", "uv editor snap selection to edges");
    vorl_add_command("uv_update_texture_size", as_command(uv_update_texture_size));
    vorl_add_command("uv_get_bb_size", as_command(uv_get_bb_size));
    vorl_add_command_full("uv_size_to", as_command(uv_size_to), 2, "ff", "<width, height>",
                          "size the TCE selection to this size");
    vorl_add_command("uv_select_surfaces_in_primary", as_command(uv_select_surfaces_in_primary));
    uv_commands_registered = 1;
}
