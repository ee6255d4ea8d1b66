// keys.cpp: keyboard shortcuts in the views.
//
// The scripts send every key pressed in a view as a word: one character, or
// an X key-symbol name. Orthographic views pan, zoom and move the
// background image with the arrows; the perspective view steers its
// camera; both share one table of letters.
#include "model/camera.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/prefs_values.h"
#include "modelling/bevel.h"
#include "modelling/mesh_cleanup.h"
#include "shell/hide_lock.h"
#include "shell/scene_edit.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "view/drag.h"
#include "view/keys.h"
#include "view/view.h"

#include <cctype>
#include <cstdio>
#include <cstring>

float anaglyph_stereo_eyedist = 0.005f;

namespace
{

// ---------------------------------------------------------------------------
// The letter table
// ---------------------------------------------------------------------------

// What a letter does in one kind of view: an operation, or a flipped
// preference with its message for "now on" and "now off". Neither: the
// letter has no row there.
struct LetterAction {
    void (*run)(VorlViewWin *view);
    int *toggled;
    const char *now_on;
    const char *now_off;
};

constexpr LetterAction none()
{
    return {nullptr, nullptr, nullptr, nullptr};
}

constexpr LetterAction op(void (*run)(VorlViewWin *view))
{
    return {run, nullptr, nullptr, nullptr};
}

constexpr LetterAction toggle(int *pref, const char *now_on, const char *now_off)
{
    return {nullptr, pref, now_on, now_off};
}

void delete_selection(VorlViewWin *)
{
    delete_all_selected();
}

// No undo record: a selection cleared by a key is not a step.
void clear_selection_and_redraw(VorlViewWin *)
{
    clear_selection();
    redraw_all();
}

// The scripts switch the view's camera.
void ask_camera_walk(VorlViewWin *view, const char *walk)
{
    char id[16];
    snprintf(id, sizeof id, "%d", view->id);
    tcl_call("ui_view_camera_set_walk", id, walk, nullptr);
}

void camera_orbit(VorlViewWin *view)
{
    ask_camera_walk(view, "0");
}

void camera_walk(VorlViewWin *view)
{
    ask_camera_walk(view, "1");
}

void print_hierarchy(VorlViewWin *)
{
    list_objects();
}

void fit_selection(VorlViewWin *view)
{
    view->fit_selected();
}

void hide_selection(VorlViewWin *)
{
    hide_selected();
}

void select_loop(VorlViewWin *)
{
    command_select_loop();
}

void print_camera(VorlViewWin *view)
{
    if (view->camera)
        view->camera->print();
}

void edit_mode(int code, const char *message)
{
    set_new_draw_mode(code);
    redraw_orth();
    display_message("%s", message);
}

void move_mode(VorlViewWin *)
{
    edit_mode(0, "move/resize");
}

void rotate_mode(VorlViewWin *)
{
    edit_mode(1, "rotate");
}

void extrude_mode_orth(VorlViewWin *)
{
    edit_mode(2, "drag selection in orth window to extrude");
}

void extrude_mode_3d(VorlViewWin *)
{
    edit_mode(2, "drag selection in an orth window to extrude");
}

// An undoable step of its own.
void select_mode(int code)
{
    set_new_select_mode(code);
    redraw_all();
}

void object_mode(VorlViewWin *)
{
    select_mode(1);
}

void surface_mode(VorlViewWin *)
{
    select_mode(2);
}

void vertex_mode(VorlViewWin *)
{
    select_mode(3);
}

struct LetterRow {
    int key; // upper case
    LetterAction orth;
    LetterAction persp;
};

void bevel_selection(VorlViewWin *)
{
    selected_surfaces_bevel();
}

void indent_selection(VorlViewWin *)
{
    selected_surfaces_indent();
}

void combine_selection(VorlViewWin *)
{
    selected_combine_surfaces();
}

const LetterRow kLetters[] = {
    {8, op(delete_selection), none()},
    {127, op(delete_selection), none()},
    {27, op(clear_selection_and_redraw), none()},
    {'1', none(), op(camera_orbit)},
    {'2', none(), op(camera_walk)},
    {'?', op(print_hierarchy), op(print_hierarchy)},
    {'B', op(bevel_selection), op(bevel_selection)},
    {'C', op(combine_selection), op(combine_selection)},
    {'D',
     toggle(&prefs.preview_subdivisions_orth, "subdivision preview on", "subdivision preview off"),
     toggle(&prefs.preview_subdivisions_3d, "subdivision preview ON in 3D window",
            "subdivision preview OFF in 3D window")},
    {'E', op(extrude_mode_orth), op(extrude_mode_3d)},
    {'F', op(fit_selection), op(fit_selection)},
    {'G', toggle(&prefs.show_drawgrid, "grid ON", "grid OFF"),
     toggle(&prefs.grid3d_show, "grid ON", "grid OFF")},
    {'H', op(hide_selection), op(hide_selection)},
    {'I', op(indent_selection), op(indent_selection)},
    {'L', op(select_loop), op(select_loop)},
    {'M', op(move_mode), op(move_mode)},
    {'N', toggle(&prefs.show_normals_orth, "display of normals ON", "display of normals OFF"),
     toggle(&prefs.show_3d_normals, "display of normals ON in 3D window",
            "display of normals OFF in 3D window")},
    {'O', op(object_mode), op(object_mode)},
    {'P', none(), op(print_camera)},
    {'R', op(rotate_mode), op(rotate_mode)},
    {'S', op(surface_mode), op(surface_mode)},
    {'T', toggle(&prefs.orth_textures, "textures ON", "textures OFF"),
     toggle(&prefs.view3dtextures, "textures ON in 3D window", "textures OFF in 3D window")},
    {'V', op(vertex_mode), op(vertex_mode)},
    // view3dmode counts 1 as wireframe.
    {'W', toggle(&prefs.filled_orth, "filled view", "wireframe view"),
     toggle(&prefs.view3dmode, "wireframe view", "filled view")},
};

// A flipped preference reaches the scripts' linked variable, and the views
// of that kind show it. The view is not touched: the scripts run here may
// destroy it.
void run_toggle(int persp, const LetterAction &action)
{
    int *pref = action.toggled;
    *pref = *pref ? 0 : 1;
    ui_update_linked_var(pref);
    display_message("%s", *pref ? action.now_on : action.now_off);
    if (persp)
        redraw_3d();
    else
        redraw_orth();
}

// Results: 1 when the character has a row for the view's kind.
int run_letter(VorlViewWin *view, char c)
{
    const int key = toupper((unsigned char)c);
    const int persp = view->is_3d();
    for (const LetterRow &row : kLetters) {
        if (row.key != key)
            continue;
        const LetterAction &action = persp ? row.persp : row.orth;
        if (action.toggled)
            run_toggle(persp, action);
        else if (action.run)
            action.run(view);
        else
            return 0;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Named keys
// ---------------------------------------------------------------------------

// Scale steps of the selection, run as the scripts would type them.
struct ScaleKey {
    const char *name;
    const char *factors;
};

const ScaleKey kScaleKeys[] = {
    {"bracketright", "1.1 1.1 1.1"},
    {"bracketleft", "0.9 0.9 0.9"},
    {"braceright", "2 2 2"},
    {"braceleft", "0.5 0.5 0.5"},
};

// The keys both kinds of view share: delete, move along normals, scale the
// selection (with a redraw of every view when asked). Results: 0 for
// another name.
int shared_named_key(const char *key, int redraw_after_scale)
{
    if (!strcmp(key, "Delete") || !strcmp(key, "BackSpace")) {
        delete_all_selected();
        return 1;
    }
    if (!strcmp(key, "plus")) {
        selected_move_surfaces_forward(float(prefs.move_normal_distance));
        return 1;
    }
    if (!strcmp(key, "minus")) {
        selected_move_surfaces_forward(float(-prefs.move_normal_distance));
        return 1;
    }
    for (const ScaleKey &scale : kScaleKeys) {
        if (strcmp(key, scale.name))
            continue;
        if (redraw_after_scale)
            tcl_command("vorl scale %s ; vorl redraw_all", scale.factors);
        else
            tcl_command("vorl scale %s", scale.factors);
        return 1;
    }
    return 0;
}

// The arrows of an orthographic view: the pan direction (times the step),
// the background image's offset step, and for Up and Down the zoom (1 in,
// -1 out).
struct OrthArrow {
    const char *name;
    int pan_x, pan_y;
    int image_x, image_y;
    int zoom;
};

const OrthArrow kOrthArrows[] = {
    {"Up", 0, 1, 0, -1, 1},
    {"Down", 0, -1, 0, 1, -1},
    {"Left", 1, 0, 1, 0, 0},
    {"Right", -1, 0, -1, 0, 0},
};

// Control comes first: with Left and Right it pans as without it.
void orth_arrow(VorlViewWin *view, const OrthArrow &arrow, int shift, int control, int alt)
{
    if (control && arrow.zoom) {
        const float factor = shift ? 1.5f : 1.1f;
        if (arrow.zoom > 0)
            view->scale_view(factor);
        else
            view->scale_view2(factor);
        return;
    }
    if (alt && !control) {
        if (shift && arrow.zoom) {
            const double factor = prefs.background_image_zoom_factor;
            view->background_image_scale =
                float(arrow.zoom > 0 ? view->background_image_scale * factor
                                     : view->background_image_scale / factor);
        } else {
            view->background_image_xoffset += arrow.image_x;
            view->background_image_yoffset += arrow.image_y;
        }
        view->request_redraw();
        return;
    }
    const float step = shift ? 50.0f : 20.0f;
    view->move_view(arrow.pan_x * step, arrow.pan_y * step);
}

// The arrows of the perspective view. A walk camera moves by m (its
// move_dist, times 5 with Shift) and turns by t (its move_angle, times 3
// with Shift): Alt moves, Control turns, and without either Left and Right
// turn while Up and Down move ahead and back. An orbit camera spins about
// one axis by the preference key_rotate_degs_3d, and Up and Down with
// Control zoom it.
struct CameraArrow {
    const char *name;
    int spin_axis; // 0 rotation.x, 1 rotation.y
    int spin_sign;
    int zoom; // with Control: 1 in, -1 out, 0 spin as without
    void (VorlCamera::*alt_move)(float);
    void (VorlCamera::*control_turn)(float);
    void (VorlCamera::*plain)(float);
    int plain_turns;
};

const CameraArrow kCameraArrows[] = {
    {"Left", 1, -1, 0, &VorlCamera::move_left, &VorlCamera::turn_left, &VorlCamera::turn_left, 1},
    {"Right", 1, 1, 0, &VorlCamera::move_right, &VorlCamera::turn_right, &VorlCamera::turn_right,
     1},
    {"Up", 0, -1, 1, &VorlCamera::move_up, &VorlCamera::turn_up, &VorlCamera::move_forward, 0},
    {"Down", 0, 1, -1, &VorlCamera::move_down, &VorlCamera::turn_down, &VorlCamera::move_back, 0},
};

void camera_arrow(VorlViewWin *view, const CameraArrow &arrow, int shift, int control, int alt)
{
    VorlCamera *camera = view->camera;
    if (!camera)
        return;
    if (!camera->is_walk_vehicle()) {
        if (control && arrow.zoom) {
            view->zoom_step(1.1f, arrow.zoom > 0);
        } else {
            float &angle = arrow.spin_axis == 0 ? camera->rotation.x : camera->rotation.y;
            angle += arrow.spin_sign * float(prefs.key_rotate_degs_3d);
        }
        return;
    }
    const float m = camera->move_dist * (shift ? 5.0f : 1.0f);
    const float t = camera->move_angle * (shift ? 3.0f : 1.0f);
    if (alt)
        (camera->*arrow.alt_move)(m);
    else if (control)
        (camera->*arrow.control_turn)(t);
    else
        (camera->*arrow.plain)(arrow.plain_turns ? t : m);
}

void change_eyedist(float step)
{
    anaglyph_stereo_eyedist += step;
    printf("anaglyph_stereo_eyedist %f\n", anaglyph_stereo_eyedist);
    redraw_3d();
}

// The key in a view already found; see handle_key_press.
int key_press_in(VorlViewWin *view, const char *key, int qualifiers)
{
    if (!view || !key || !key[0])
        return 0;
    const int shift = qualifier_shift((unsigned)qualifiers);
    const int control = qualifier_control((unsigned)qualifiers);
    const int alt = qualifier_alt((unsigned)qualifiers);
    if (view->is_3d()) {
        handle_key_3d(view, key, shift, control, alt);
        return 1;
    }
    if (key[1]) {
        handle_special_key_press(view, key, qualifiers);
        return 1;
    }
    if (shift || control || !run_letter(view, key[0]))
        return 0;
    display_status();
    return 1;
}

} // namespace

int handle_key_press(int view_id, const char *key, int qualifiers)
{
    if (event_mouse_is_pressed())
        return 0;
    return key_press_in(vorl_winid_to_view(view_id), key, qualifiers);
}

int command_keypresswin(const char *tk_path, const char *key, int qualifiers)
{
    if (event_mouse_is_pressed())
        return 0;
    return key_press_in(view_of_tk_path(tk_path), key, qualifiers);
}

int handle_key_3d(VorlViewWin *view, const char *key, int shift, int control, int alt)
{
    if (!view || !key || !key[0])
        return 0;
    if (key[1])
        return handle_special_key_3d(view, key, shift, control, alt);
    if (shift || control)
        return 1;
    return run_letter(view, key[0]);
}

int handle_special_key_press(VorlViewWin *view, const char *key, int qualifiers)
{
    if (!view || !key)
        return 0;
    for (const OrthArrow &arrow : kOrthArrows) {
        if (!strcmp(key, arrow.name)) {
            orth_arrow(view, arrow, qualifier_shift((unsigned)qualifiers),
                       qualifier_control((unsigned)qualifiers),
                       qualifier_alt((unsigned)qualifiers));
            return 1;
        }
    }
    return shared_named_key(key, 1);
}

int handle_special_key_3d(VorlViewWin *view, const char *key, int shift, int control, int alt)
{
    if (!view || !key)
        return 0;
    for (const CameraArrow &arrow : kCameraArrows) {
        if (!strcmp(key, arrow.name)) {
            camera_arrow(view, arrow, shift, control, alt);
            redraw_3d();
            return 1;
        }
    }
    if (!strcmp(key, "comma")) {
        anaglyph_stereo_decrease_eyedist();
        return 1;
    }
    if (!strcmp(key, "period")) {
        anaglyph_stereo_increase_eyedist();
        return 1;
    }
    return shared_named_key(key, 0);
}

void selected_move_surfaces_forward(float distance)
{
    point3_t direction;
    if (!vorl_selection_get_direction(&direction)) {
        display_message("move along normals: no whole surfaces selected");
        return;
    }
    point3_t offset = {direction.x * distance, direction.y * distance, direction.z * distance};
    selected_translate(&offset);
}

void anaglyph_stereo_increase_eyedist()
{
    change_eyedist(0.001f);
}

void anaglyph_stereo_decrease_eyedist()
{
    change_eyedist(-0.001f);
}
