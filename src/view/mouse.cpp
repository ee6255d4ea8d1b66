// mouse.cpp: the pointer in a view: a press starts a drag, motion previews it, the release commits
// it.
//
// One drag at a time lives in draginfo and in the global edit mode, which
// holds the drag's code (DragCode, drag.h) until the release puts an edit
// mode back. Which drag a press starts is decide_press (drag_rules.h).
#include "view/drag.h"
#include "view/drag_rules.h"
#include "view/picking.h"
#include "view/view.h"

#include "model/bounds.h"
#include "model/camera.h"
#include "model/gesture_hold.h"
#include "model/matrix.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/scene_generation.h"
#include "model/selection_marks.h"
#include "model/world.h"
#include "modelling/extrude.h"
#include "shell/selection.h"
#include "shell/status.h"
#include "shell/tcl_bridge.h"
#include "shell/transform.h"
#include "shell/undo.h"

#include <cmath>

DragInfo draginfo;
int lastmode = 0;
int mousedown = 0;
VorlViewWin *drag_view = nullptr;

namespace
{

// The X state bits of buttons 1 to 5.
constexpr int kButtonMasks = 0x1f00;
// The offset of the end of the extrusion made at an extrude press.
constexpr float kExtrudeStart = 0.0001f;

// While a press or a release is handled, an operation it calls may run an
// event loop (a message box): the pointer events that come meanwhile are
// not handled inside it. A release that comes during the press is handled
// when the press is done.
int busy = 0;
struct PendingRelease {
    VorlViewWin *view = nullptr;
    int x = 0, y = 0, button = 0;
};
PendingRelease pending_release;

// The angle the rotate preview last turned the marked vertices by.
float previewed_degrees = 0;

// An extrude press waits for the pointer to move before it extrudes: a
// click extrudes nothing, and a click on a selection that cannot be
// extruded (a closed box) says so in no dialog.
bool extrusion_waits = false;
// The steps kept before the extrusion was made: those after it are the
// extrusion's.
unsigned long extrusion_pushes_before = 0;
// The undo step of the drag in progress: everything one gesture pushes
// (the extrusion at its first motion, the move at its release) is undone
// and redone as one, as the records of one word are.
unsigned long gesture_step = 0;

// The drag's hold on the scene: a step that is not the drag's own (those
// are pushed while its handlers run) ends the drag.
class ViewDragHold : public GestureHold {
public:
    void let_go() override
    {
        if (!busy)
            cancel_mouse_drag();
    }
};
ViewDragHold drag_hold;

// What a resize drag's press found selected (the release sizes that, as
// the preview did), and the scene count it was taken at: records freed or
// hidden since leave the release to the selection as it is then.
std::unique_ptr<DragStart> resize_start;
uint64_t resize_generation = 0;

bool is_click_drawn(int code)
{
    return code >= 20 && code <= 22;
}

bool is_drawing(int code)
{
    return code >= 20 && code <= 33;
}

// The modes whose object is made at the press.
bool is_drag_drawn(int code)
{
    return (code >= 23 && code <= 30) || code == 33;
}

float radians(float degrees)
{
    return (float)(degrees * M_PI / 180.0);
}

point3_t plus(const point3_t &a, const point3_t &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

point3_t minus(const point3_t &a, const point3_t &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

DragContext **context_of_move()
{
    return mode == drag_extrude ? &current_extrude_context : &current_move_context;
}

void stop_walking(VorlViewWin *view)
{
    view->moverate = view->turnrate = view->uprate = view->siderate = view->tiltrate = 0;
    view->timer_off();
}

// ---------------------------------------------------------------------------
// Press
// ---------------------------------------------------------------------------

const point3_t kExtrudeNudge = {kExtrudeStart, kExtrudeStart, kExtrudeStart};

// The extrude drag from the press's start point, its extrusion made at the
// first motion away from the press (extrusion_waits).
void await_extrusion()
{
    mode = drag_extrude;
    extrusion_waits = true;
}

// An extrusion of the selection from p, a nudge long so that its new
// surfaces stand apart; moved by the drag that follows.
void start_extrusion(point3_t p)
{
    extrusion_waits = false;
    extrusion_pushes_before = undo_pushes_kept();
    point3_t end = plus(p, kExtrudeNudge);
    int extruded = 0;
    {
        UndoStepScope part(&gesture_step);
        extruded = extrude_selected(&p, &end, 1);
    }
    if (extruded) {
        current_extrude_context = drag_context_new();
        mode = drag_extrude;
        // The new caps are the selection: their vertices are the ones the
        // drag moves.
        if (selectmode == kSelectSurface && world)
            object_mark_vertices_of_selected_surfaces(world);
    } else {
        mode = drag_extrude_failed;
    }
}

// The press point on the pressed side's plane, snapped to the grid: where
// a move or an extrusion starts.
point3_t side_start(VorlViewWin *view, int x, int y)
{
    point3_t p = draginfo.start_point;
    mouse_to_point_on_bb_plane(view, draginfo.side, x, y, &p);
    snap_to_grid(&p);
    return p;
}

void start_rotation(VorlViewWin *view, int x, int y)
{
    DragInfo &d = draginfo;
    point3_t p = d.start_point;
    mouse_to_point_on_bb_plane(view, d.side, x, y, &p);
    set_start_drag_point(&p);
    VorlObject *object = get_current_object();
    DragContext *context = drag_context_new();
    context->centre = prefs.rotate_about_object_centre && object ? object->loc : p;
    context->axis = side_axis(d.side);
    context->side = d.side;
    current_rotate_context = context;
    previewed_degrees = 0;
    mode = drag_rotate;
}

PressFacts facts_of(VorlViewWin *view, int button)
{
    const DragInfo &d = draginfo;
    PressFacts f;
    f.mode = mode;
    f.button = button;
    f.shift = d.shift;
    f.control = d.control;
    f.alt = d.alt;
    f.perspective = view->is_3d();
    f.walk_camera = view->camera && view->camera->is_walk_vehicle();
    f.viewing_only = view->viewingonly;
    f.nav_select = prefs.nav_select;
    f.lock_move_axis = prefs.lock_move_axis;
    f.resize_allowed = currentselection->resize_handles_are_valid(view->projection);
    return f;
}

void start_drag(VorlViewWin *view, int x, int y, int button, int state)
{
    DragInfo &d = draginfo;
    d = DragInfo();
    gesture_step = 0;
    d.button = button;
    d.start_x = d.last_x = x;
    d.start_y = d.last_y = y;
    d.box_max = currentselection->max;
    d.box_min = currentselection->min;
    d.box_centre = currentselection->centre;
    d.side = d.handle = -1;
    point3_t far;
    find_mouse_to_plane_intersection_point(view, x, y, 0, 0, &far, &d.ray);
    d.shift = qualifier_shift((unsigned)state);
    d.control = qualifier_control((unsigned)state);
    d.alt = qualifier_alt((unsigned)state);
    point3_t p;
    d.plane = view->xy2point(x, y, &p);
    d.start_point = d.current_point = d.pick_point = d.hover_point = p;

    const PressPlan plan = decide_press(facts_of(view, button), [view, x, y] {
        PointerPick pick;
        pick.side = check_side(x, y, view);
        pick.handle = check_handle(x, y, view);
        return pick;
    });
    d.add_to_selection = plan.add_to_selection;
    d.remove_from_selection = plan.remove_from_selection;
    d.side = plan.pick.side;
    d.handle = plan.pick.handle;
    d.axis_lock = plan.axis_lock;
    d.cone_drag = plan.cone_drag;
    d.locked_axis = plan.locked_axis;
    d.resize_symmetric = plan.resize_symmetric;

    switch (plan.start) {
    case PressStart::kClickDraw:
        return;
    case PressStart::kPaint:
        d.paint_select = 1;
        // The stroke is one step, pushed at its release.
        hold_selection_step();
        return;
    case PressStart::kView:
        mode = plan.code;
        return;
    case PressStart::kRubberBand:
        rubber_band_init(view);
        mode = drag_rubber_band;
        break;
    case PressStart::kRotate:
        start_rotation(view, x, y);
        break;
    case PressStart::kMove:
        d.start_point = side_start(view, x, y);
        current_move_context = drag_context_new();
        mode = drag_move;
        break;
    case PressStart::kExtrude:
        d.start_point = side_start(view, x, y);
        await_extrusion();
        break;
    case PressStart::kConeMove:
    case PressStart::kConeExtrude: {
        point3_t p_axis = d.start_point;
        mouse_to_point_on_bb_axis(view, d.locked_axis, x, y, &p_axis);
        snap_to_grid(&p_axis);
        d.start_point = p_axis;
        if (plan.start == PressStart::kConeExtrude) {
            await_extrusion();
        } else {
            current_move_context = drag_context_new();
            mode = drag_move;
        }
        break;
    }
    case PressStart::kResize:
        d.start_point = side_start(view, x, y);
        mode = drag_resize;
        resize_start.reset(new DragStart);
        resize_start->targets = collect_targets(Reach::kOwn);
        resize_generation = scene_generation;
        break;
    case PressStart::kEditMode:
        break;
    }

    if (mode < drag_rubber_band || mode > drag_extrude) {
        snap_to_grid(&d.start_point);
        snap_to_grid(&d.current_point);
        snap_to_grid(&d.pick_point);
    }
    if (plan.start == PressStart::kEditMode && is_drag_drawn(mode))
        draw_object_press(view);
    // The resize preview moves the marked vertices in surface mode.
    if (selectmode == kSelectSurface && world)
        object_mark_vertices_of_selected_surfaces(world);
}

// ---------------------------------------------------------------------------
// Motion
// ---------------------------------------------------------------------------

// The pointer over a view with no button held: the cursor says what a
// press would do, the status line where the pointer is.
void hover(VorlViewWin *view, int x, int y, const point3_t &p)
{
    VorlSelection *box = currentselection;
    if (!box->valid) {
        view->set_cursor(0);
        show_coors(&p);
        return;
    }
    if (view->viewingonly) {
        view->set_cursor(0);
    } else if ((mode == 0 || mode == 2) && prefs.pov_active_pointer &&
               check_handle(x, y, view) >= 0) {
        view->set_cursor(66);
    } else if (check_side(x, y, view) >= 0) {
        win_set_mode_cursor(view, mode);
    } else {
        view->set_cursor(0);
    }
    show_coors_and_selection(&p);
}

// The point a move or extrude drag has reached under (x, y).
point3_t moved_point(VorlViewWin *view, int x, int y)
{
    DragInfo &d = draginfo;
    point3_t q = d.current_point;
    if (d.cone_drag) {
        mouse_to_point_on_bb_axis(view, d.locked_axis, x, y, &q);
    } else {
        const int hit = mouse_to_point_on_bb_plane(view, d.side, x, y, &q);
        if (!hit && view->is_3d())
            q = d.current_point;
        if (d.axis_lock) {
            lock_to_axis(x, y, &q);
            if (d.locked_axis == 0)
                return q;
        }
    }
    snap_to_grid(&q);
    return q;
}

void move_motion(VorlViewWin *view, int x, int y)
{
    DragInfo &d = draginfo;
    const point3_t q = moved_point(view, x, y);
    d.delta = minus(q, d.start_point);
    d.current_point = q;
    currentselection->max = plus(d.box_max, d.delta);
    currentselection->min = plus(d.box_min, d.delta);
    currentselection->centre = plus(d.box_centre, d.delta);
    drag_context_move_preview(*context_of_move(), &d.delta);
    redraw_with_move(view, &d.delta, nullptr);
    show_coors_and_len(&q, &d.start_point, &q);
}

void resize_motion(VorlViewWin *view, int x, int y)
{
    DragInfo &d = draginfo;
    point3_t q = d.current_point;
    if (!mouse_to_point_on_bb_plane(view, d.side, x, y, &q) && view->is_3d())
        q = d.current_point;
    snap_to_grid(&q);
    d.current_point = q;
    VorlSelection *box = currentselection;
    if (d.side >= 0) {
        resize_bounding_box(&q, &d.pick_point, &d.box_max, &d.box_min, d.side, d.resize_symmetric,
                            d.handle);
    } else {
        // A handle pressed off every side names no plane to resize in.
        box->max = d.box_max;
        box->min = d.box_min;
        recalc_bb_info();
    }
    redraw_with_scale(view, &d.box_max, &d.box_min, &box->max, &box->min);
    show_size(&box->max, &box->min);
}

// The rotate preview's turn as global_rotation, and the marked vertices'
// offsets for it.
void preview_rotation(DragContext *context, float degrees)
{
    if (!context->per_vertex)
        return;
    angle_axis(&context->axis, radians(-degrees), global_rotation);
    drag_context_rotate_preview(context);
    previewed_degrees = degrees;
}

void rotate_motion(VorlViewWin *view, int x, const point3_t &p)
{
    DragInfo &d = draginfo;
    d.current_point = p;
    DragContext *context = current_rotate_context;
    if (!context)
        return;
    const float degrees = drag_rotate_degrees(x - d.start_x, prefs.mouse_rotate_degs);
    preview_rotation(context, degrees);
    redraw_with_rotate(context->side, &context->centre, -degrees, &context->axis);
    show_angle(degrees);
}

void camera_motion(VorlViewWin *view, int x, int y)
{
    DragInfo &d = draginfo;
    VorlCamera *camera = view->camera;
    if (!camera)
        return;
    if (camera->is_walk_vehicle()) {
        const WalkRates r = walk_rates(d.button, d.start_x, d.start_y, x, y, prefs.walk_move_speed,
                                       prefs.walk_turn_speed);
        view->moverate = r.moverate;
        view->turnrate = r.turnrate;
        view->uprate = r.uprate;
        view->siderate = r.siderate;
        view->tiltrate = r.tiltrate;
        if (!view->timer_is_on())
            view->timer_on();
        return;
    }
    camera->rotation.x += (float)(y - d.last_y);
    camera->rotation.y += (float)(x - d.last_x);
    push_interactive();
    view->redraw();
    pop_interactive();
}

void zoom_motion(VorlViewWin *view, int y)
{
    const int m = y - draginfo.last_y;
    push_interactive();
    if (prefs.zoom_accelerated) {
        // Up zooms in.
        zoomview(view->id, -m);
    } else if (m < 0) {
        view->scale_view((float)prefs.zoom_factor_2d);
    } else if (m > 0) {
        view->scale_view2((float)prefs.zoom_factor_2d);
    }
    pop_interactive();
}

void drag_motion(VorlViewWin *view, int x, int y, const point3_t &p)
{
    DragInfo &d = draginfo;
    switch (mode) {
    case drag_pan:
        push_interactive();
        view->move_view((float)(x - d.last_x), (float)(y - d.last_y));
        pop_interactive();
        break;
    case drag_zoom:
        zoom_motion(view, y);
        break;
    case drag_camera_rotate:
    case drag_camera_navigate:
        camera_motion(view, x, y);
        break;
    case drag_extrude:
        if (extrusion_waits) {
            if (x == d.start_x && y == d.start_y)
                break;
            start_extrusion(d.start_point);
            if (mode != drag_extrude)
                break;
        }
        move_motion(view, x, y);
        break;
    case drag_move:
        move_motion(view, x, y);
        break;
    case drag_resize:
        resize_motion(view, x, y);
        break;
    case drag_rotate:
        rotate_motion(view, x, p);
        break;
    default:
        if (is_drawing(mode) && !is_click_drawn(mode))
            draw_object_motion(view, p);
        break;
    }
}

// ---------------------------------------------------------------------------
// Release
// ---------------------------------------------------------------------------

void release_rubber_band(VorlViewWin *view, int x, int y)
{
    const DragInfo &d = draginfo;
    rubber_band_cleanup();
    const int click = x == d.start_x && y == d.start_y;
    if (prefs.select_transparent)
        window_select_transparent(d.start_x, d.start_y, x, y, view, d.add_to_selection,
                                  d.remove_from_selection, click);
    else
        window_select_opaque(d.start_x, d.start_y, x, y, view, d.add_to_selection,
                             d.remove_from_selection);
}

void release_move(const char *name = "move selection")
{
    if (!drag_context_release_move(context_of_move(), &draginfo.delta, name)) {
        find_bounding_box();
        request_redraw_all();
    }
}

bool same_point(const point3_t &a, const point3_t &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

void release_resize()
{
    DragInfo &d = draginfo;
    VorlSelection *box = currentselection;
    point3_t max = box->max, min = box->min;
    // The box the press found is no step: scaled by 1 about its centre,
    // (p - c) + c is not always p in single precision.
    const bool resized = !same_point(max, d.box_max) || !same_point(min, d.box_min);
    std::unique_ptr<DragStart> start = std::move(resize_start);
    if (resize_generation != scene_generation)
        start.reset();
    if (!resized || !selected_scale_to_bound(&d.box_max, &d.box_min, &max, &min, start.get()))
        find_bounding_box();
    redraw_all();
}

void release_rotate(int x)
{
    DragContext *context = current_rotate_context;
    if (!context)
        return;
    const float degrees = drag_rotate_degrees(x - draginfo.start_x, prefs.mouse_rotate_degs);
    // The offsets committed are those of the angle recorded.
    if (context->per_vertex && degrees != previewed_degrees)
        preview_rotation(context, degrees);
    if (!drag_context_release_rotate(&current_rotate_context, degrees)) {
        find_bounding_box();
        request_redraw_all();
    }
}

// An extrude drag released where it started extrudes nothing, as a click
// does: the steps of its extrusion are taken back, which puts back the
// very positions of its press (the nudge taken back by arithmetic would
// not). Results: false when the drag went somewhere, or undo is off and
// the steps cannot be taken back.
bool release_extrusion_at_start()
{
    const point3_t &d = draginfo.delta;
    if (d.x != 0 || d.y != 0 || d.z != 0)
        return false;
    drag_context_free(&current_extrude_context, 1);
    if (!take_back_newest((int)(undo_pushes_kept() - extrusion_pushes_before)))
        return false;
    find_bounding_box();
    redraw_all();
    return true;
}

void finish_drag(VorlViewWin *view, int x, int y, int button)
{
    DragInfo &d = draginfo;
    mousedown = 0;
    drag_view = nullptr;
    drag_hold.end();
    stop_walking(view);
    point3_t p;
    view->xy2point(x, y, &p);
    if (mode == drag_camera_navigate && x == d.start_x && y == d.start_y)
        mode = drag_rubber_band;
    if (mode != drag_rubber_band)
        snap_to_grid(&p);
    if (d.paint_select) {
        window_select_opaque(d.last_x, d.last_y, x, y, view, d.add_to_selection,
                             d.remove_from_selection);
        d.paint_select = 0;
        push_held_selection_step("change selection");
        display_status();
        return;
    }
    switch (mode) {
    case drag_rubber_band:
        release_rubber_band(view, x, y);
        break;
    case drag_move:
        release_move();
        break;
    case drag_extrude:
        // A click made no extrusion: extrude mode stays.
        if (extrusion_waits) {
            extrusion_waits = false;
            mode = lastmode;
            break;
        }
        if (release_extrusion_at_start())
            break;
        // The move ends the drag's length from where the extrusion started:
        // the nudge it was made with is taken back.
        draginfo.delta = minus(draginfo.delta, kExtrudeNudge);
        if (current_extrude_context)
            drag_context_move_preview(current_extrude_context, &draginfo.delta);
        {
            UndoStepScope part(&gesture_step);
            release_move("extrude");
        }
        redraw_all();
        // The drag made an extrusion: the move that ends it says no more.
        display_message("extrude done.");
        break;
    case drag_resize:
        release_resize();
        break;
    case drag_rotate:
        release_rotate(x);
        break;
    case drag_pan:
    case drag_zoom:
    case drag_camera_rotate:
    case drag_camera_navigate:
        view->redraw();
        break;
    default:
        if (is_drawing(mode))
            draw_object_release(view, button, p);
        break;
    }
    // A click-drawn object goes on being drawn in its mode.
    if (!is_click_drawn(mode))
        set_new_draw_mode(mode_after_release(mode, lastmode, drawmode_preserve));
    display_status();
}

} // namespace

int event_mouse_is_pressed()
{
    return mousedown != 0;
}

void set_start_drag_point(const point3_t *p)
{
    draginfo.start_point = draginfo.current_point = draginfo.pick_point = *p;
}

void lock_to_axis(int x, int y, point3_t *p)
{
    DragInfo &d = draginfo;
    if (d.locked_axis == 0) {
        if (!lock_threshold_passed(x - d.start_x, y - d.start_y, prefs.lock_axis_threshold)) {
            *p = d.start_point;
            return;
        }
        d.locked_axis = choose_lock_axis(d.side, minus(*p, d.start_point));
    }
    *p = locked_point(d.locked_axis, *p, d.start_point);
}

void cancel_mouse_drag()
{
    if (!mousedown)
        return;
    VorlViewWin *view = drag_view;
    mousedown = 0;
    drag_view = nullptr;
    drag_hold.end();
    // A stroke cut short gives back the selection it started from.
    if (draginfo.paint_select)
        drop_held_selection_step();
    draginfo.paint_select = 0;
    if (view)
        stop_walking(view);
    rubber_band_cleanup();
    drag_context_free(&current_move_context, 1);
    drag_context_free(&current_extrude_context, 1);
    drag_context_free(&current_rotate_context, 1);
    resize_start.reset();
    extrusion_waits = false;
    // The object made at the press stays as that step made it.
    created_object = nullptr;
    // A drag code gives way to the edit mode of the press; an edit mode
    // (drawing) stays what it is.
    if (!is_drawing(mode))
        mode = lastmode;
    find_bounding_box();
    request_redraw_all();
}

void drag_forget_window(VorlWin *window)
{
    if (!window)
        return;
    rubber_band_forget_window(window);
    if (pending_release.view && static_cast<VorlWin *>(pending_release.view) == window)
        pending_release = PendingRelease();
    if (drag_view && static_cast<VorlWin *>(drag_view) == window)
        cancel_mouse_drag();
}

void drag_forget_object(VorlObject *object)
{
    drag_contexts_forget_object(object);
}

namespace
{

// Runs one handler's work with the other pointer events held off, then the
// release that came meanwhile.
template <typename Work> void guarded(Work work)
{
    busy = 1;
    work();
    busy = 0;
    if (pending_release.view) {
        const PendingRelease r = pending_release;
        pending_release = PendingRelease();
        r.view->handle_mouse_up(r.x, r.y, r.button, 0);
    }
}

} // namespace

void VorlViewWin::handle_mouse_down(int x, int y, int button, int state, int time)
{
    // Buttons 4 and 5 are the wheel: they start no drag.
    if (button < 1 || button > 3 || busy)
        return;
    if (mousedown) {
        // Another button held: ignored. No button held at all: the release
        // of the last drag never came, and that drag ends here.
        if (state & kButtonMasks)
            return;
        cancel_mouse_drag();
    }
    lastmode = mode;
    mousedown = button;
    drag_view = this;
    drag_hold.take();
    if (is_click_drawn(mode))
        return;
    guarded([&] { start_drag(this, x, y, button, state); });
}

void VorlViewWin::handle_mouse_move(int x, int y, int time)
{
    if (busy || (mousedown && drag_view != this))
        return;
    DragInfo &d = draginfo;
    point3_t p;
    xy2point(x, y, &p);
    if (mousedown && mode == drag_rubber_band) {
        d.current_point = p;
        d.last_x = x;
        d.last_y = y;
        rubber_band_draw_rect(d.start_x, d.start_y, x - d.start_x, y - d.start_y);
        show_size(&d.start_point, &p);
        return;
    }
    snap_to_grid(&p);
    if (is_click_drawn(mode))
        draw_object_motion(this, p);
    else if (!mousedown)
        hover(this, x, y, p);
    if (mousedown) {
        if (d.paint_select) {
            guarded([&] {
                window_select_opaque(d.last_x, d.last_y, x, y, this, d.add_to_selection,
                                     d.remove_from_selection);
            });
            d.last_x = x;
            d.last_y = y;
            return;
        }
        guarded([&] { drag_motion(this, x, y, p); });
    }
    d.hover_point = p;
    d.last_x = x;
    d.last_y = y;
}

void VorlViewWin::handle_mouse_up(int x, int y, int button, int time)
{
    if (busy) {
        if (mousedown == button && drag_view == this)
            pending_release = {this, x, y, button};
        return;
    }
    if (!mousedown || button != mousedown || drag_view != this)
        return;
    guarded([&] { finish_drag(this, x, y, button); });
}
