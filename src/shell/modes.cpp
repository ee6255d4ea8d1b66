// modes.cpp: the edit modes (what the mouse does) and the select modes (what a pick selects).
#include "model/bounds.h"
#include "model/notify.h"
#include "shell/dispatcher.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

int mode = 100;
int current_manip_type = 1;

namespace {

struct ModeRow {
    const char *name;
    int8_t code;
    uint8_t selectable;
    int manip_type; // 0 none, 1 move, 2 rotate, 3 extrude
};

// Searched from the top; the first row of a code or name wins, so code 100
// is "subselect" while both "subselect" and "submove" give 100.
constexpr ModeRow kModeTable[] = {
    {"move", 0, 1, 1},        {"rotate", 1, 1, 2},     {"extrude", 2, 1, 3},
    {"polygon", 20, 0, 0},    {"polyline", 21, 0, 0},  {"line", 22, 0, 0},
    {"circle", 23, 0, 0},     {"disk", 24, 0, 0},      {"rect", 25, 0, 0},
    {"grid", 26, 0, 0},       {"mesh", 27, 0, 0},      {"box", 28, 0, 0},
    {"cylinder", 29, 0, 0},   {"sphere", 30, 0, 0},    {"light", 31, 0, 0},
    {"zoom", 32, 0, 0},       {"block", 33, 0, 0},     {"subselect", 100, 0, 0},
    {"submove", 100, 0, 0},   {"subresize", 101, 0, 0}, {"subrotate", 102, 0, 0},
    {"subextrude", 103, 0, 0},
};

// Mode 999 stands for an unknown name.
constexpr int kUnknownMode = 999;

constexpr const char *kSelectModeNames[] = {"tree", "object", "surface", "vertex", "light"};
constexpr int kSelectModeCount = sizeof kSelectModeNames / sizeof kSelectModeNames[0];

const ModeRow *row_of_code(int code)
{
    for (const ModeRow &row : kModeTable)
        if (row.code == code)
            return &row;
    return nullptr;
}

const ModeRow *row_of_name(const char *name)
{
    if (!name)
        return nullptr;
    for (const ModeRow &row : kModeTable)
        if (!strcmp(row.name, name))
            return &row;
    return nullptr;
}

// The click-drawn modes: an object may be half drawn.
bool drawing_by_clicks(int code)
{
    return code >= 20 && code <= 22;
}

// Keeps what was drawn so far; nothing when no object is being drawn.
void finish_half_drawn_object()
{
    cancel_draw_object();
}

// The list of the old selection that the new mode selects again, taken
// under the old mode, and how it is selected under the new one.
enum class Reselect { kNothing, kObjects, kSurfaces, kVertices };

Reselect convert(int old_mode, int new_mode, listitem **items)
{
    const bool from_objects = old_mode == kSelectGroup || old_mode == kSelectObject;
    const bool to_objects = new_mode == kSelectGroup || new_mode == kSelectObject;
    if (from_objects && new_mode == kSelectSurface) {
        // In group mode a selected group stands for its whole tree, so its
        // surfaces are those of every object below it.
        *items = vorl_selection_get_whole_surfaces_all();
        return Reselect::kSurfaces;
    }
    if (from_objects && new_mode == kSelectVertex) {
        *items = vorl_selection_get_vertices_all();
        return Reselect::kVertices;
    }
    if (from_objects && to_objects) {
        *items = vorl_selection_get_objects();
        return Reselect::kObjects;
    }
    if (old_mode == kSelectVertex && new_mode == kSelectObject) {
        *items = vorl_selection_get_part_selected_objects();
        return Reselect::kObjects;
    }
    if (old_mode == kSelectVertex && new_mode == kSelectGroup) {
        *items = vorl_selection_get_part_selected_toplevel_objects();
        return Reselect::kObjects;
    }
    if (old_mode == kSelectVertex && new_mode == kSelectSurface) {
        *items = find_selected_whole_surfaces();
        return Reselect::kSurfaces;
    }
    if (old_mode == kSelectSurface && to_objects) {
        *items = vorl_selection_get_part_selected_objects();
        return Reselect::kObjects;
    }
    if (old_mode == kSelectSurface && new_mode == kSelectVertex) {
        // Selecting the surfaces in vertex mode selects their corner
        // vertices, in corner order.
        *items = vorl_selection_get_surfaces();
        return Reselect::kSurfaces;
    }
    return Reselect::kNothing;
}

} // namespace

int mode_is_selectable(int code)
{
    const ModeRow *row = row_of_code(code);
    return row ? row->selectable : 0;
}

int mode_to_manip_type(int code)
{
    const ModeRow *row = row_of_code(code);
    if (!row) {
        printf("ERROR!!! mode %d has no equiv manip type!\n", code);
        return 0;
    }
    return row->manip_type;
}

const char *mode_to_string(int code)
{
    const ModeRow *row = row_of_code(code);
    if (!row) {
        printf("ERROR!!! mode %d has no equiv string!\n", code);
        return nullptr;
    }
    return row->name;
}

int string_to_mode(const char *name)
{
    const ModeRow *row = row_of_name(name);
    if (!row) {
        printf("ERROR!!! mode %s has no equiv number!\n", name ? name : "(null)");
        return kUnknownMode;
    }
    return row->code;
}

void set_new_draw_mode(int code)
{
    const int old_manip_type = current_manip_type;
    if (drawing_by_clicks(mode))
        finish_half_drawn_object();
    const char *name = mode_to_string(code);
    if (!name) {
        printf("ERROR!!! set_new_draw_mode_string %d has no equiv string!\n", code);
        return;
    }
    mode = code;
    current_manip_type = mode_to_manip_type(code);
    tcl_call("set_draw_mode_ui", name, nullptr);
    if (current_manip_type != old_manip_type) {
        // The views draw the handles of the manipulation type.
        redraw_all();
    }
}

void set_new_draw_mode_string(const char *name)
{
    if (drawing_by_clicks(mode)) {
        finish_half_drawn_object();
        redraw_all();
    }
    if (!row_of_name(name)) {
        string_to_mode(name); // prints the first line
        printf("ERROR!!! set_new_draw_mode %s has no equiv number!\n", name ? name : "(null)");
        return;
    }
    set_new_draw_mode(string_to_mode(name));
}

void set_new_select_mode_ui(int code)
{
    if (code < 0 || code >= kSelectModeCount)
        return;
    tcl_call("set_select_mode_ui", kSelectModeNames[code], nullptr);
}

void display_select_mode()
{
    static const char *const kStatusLines[] = {
        "select mode set to 'group'", "select mode set to 'object'",
        "select mode set to 'surface'", "select mode set to 'vertex'"};
    if (selectmode >= 0 && selectmode < 4)
        display_message("%s", kStatusLines[selectmode]);
}

void add_undoable_change_select_mode(int new_mode, const char *undo_name)
{
    // Only the named modes exist; another code would index past the names.
    if (new_mode < 0 || new_mode >= kSelectModeCount) {
        printf("unknown select mode %d - ignored\n", new_mode);
        return;
    }
    if (new_mode == selectmode) {
        set_new_select_mode_ui(new_mode);
        display_select_mode();
        return;
    }
    add_undoable_change_selection(undo_name);

    listitem *items = nullptr;
    Reselect how = convert(selectmode, new_mode, &items);
    selectmode = new_mode;
    clear_selection();
    switch (how) {
    case Reselect::kObjects:
        vorl_selection_select_objectlist(items);
        break;
    case Reselect::kSurfaces:
        vorl_selection_select_surfacelist(items);
        break;
    case Reselect::kVertices:
        vorl_selection_select_vertexlist(items);
        break;
    case Reselect::kNothing:
        break;
    }
    list_free(&items);

    display_select_mode();
    set_new_select_mode_ui(new_mode);
}

void set_new_select_mode(int new_mode)
{
    add_undoable_change_select_mode(new_mode, "change select mode");
}

int command_set_select_mode(int new_mode)
{
    // A script asking for a mode that does not exist is told so.
    if (!command_int_within("set_select_mode", new_mode, 0, kSelectModeCount - 1))
        return 0;
    set_new_select_mode(new_mode);
    return 1;
}
