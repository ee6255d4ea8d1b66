// view_window.cpp: view windows: construction, events, walk timer, class "view".
#include "view/drag.h"
#include "model/camera.h"
#include "model/entity.h"
#include "model/list.h"
#include "model/prefs_values.h"
#include "view/object_buffers.h"
#include "view/view.h"

#include <X11/Xlib.h>
#include <tcl.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace
{

VorlClass *view_class = nullptr;

void walk_timer_tick(ClientData data)
{
    VorlViewWin *view = static_cast<VorlViewWin *>(data);
    // The token is spent: the tick arms a new one when it goes on.
    view->timer = nullptr;
    view->event_timer();
}

void walk_timer_after_draw(ClientData data)
{
    VorlViewWin *view = static_cast<VorlViewWin *>(data);
    view->timer_after_draw = false;
    view->timer_on();
}

// A projection code is 0 to 5 (axis views) or 6 (perspective).
bool projection_is_valid(int code)
{
    return code >= 0 && code <= 6;
}

} // namespace

VorlViewWin::VorlViewWin(const char *tk_path, int id, int projection) : VorlWin(tk_path)
{
    set_class(view_class);
    attach(id, projection);
    set_current();
    if (togl) {
        // Start-up may have found no context to ask what GL this is.
        if (view3d_probe_pending())
            init_view3d();
        // A new context has none of the textures yet.
        texture_rebuild_all_textures_for_current_context();
    }
    num_views++;
}

VorlViewWin::VorlViewWin(int id, int projection, int width, int height)
{
    set_class(view_class);
    window_width = width;
    window_height = height;
    attach(id, projection);
    num_views++;
}

void VorlViewWin::attach(int id, int projection)
{
    this->id = id;
    this->projection = projection;
    list_add_item(&view_list, this);
    camera = dynamic_cast<VorlCamera *>(vorl_new_entity("camera"));
    if (camera)
        camera->reset();
}

VorlViewWin::~VorlViewWin()
{
    // A drag in this view ends while the view is whole.
    drag_forget_window(this);
    object_buffers_forget_view(this);
    timer_off();
    if (list_remove_item(&view_list, this))
        num_views--;
    // The scripts may hold the camera's handle: it leaves the entity list
    // with it.
    delete camera;
    camera = nullptr;
    if (current_view == this)
        current_view = nullptr;
}

void VorlViewWin::timer_on()
{
    if (!prefs.allow_3d_spin || timer)
        return;
    timer = Tcl_CreateTimerHandler(1, walk_timer_tick, this);
}

void VorlViewWin::timer_off()
{
    if (timer_after_draw) {
        Tcl_CancelIdleCall(walk_timer_after_draw, this);
        timer_after_draw = false;
    }
    if (!timer)
        return;
    Tcl_DeleteTimerHandler(timer);
    timer = nullptr;
}

void VorlViewWin::set_camera_fov(int degrees)
{
    if (camera)
        camera->fov = (float)degrees;
}

int VorlViewWin::get_camera_fov() const
{
    return camera ? (int)camera->fov : 0;
}

void VorlViewWin::set_camera_walk(int walk)
{
    if (!camera)
        return;
    const int want = walk ? 1 : 0;
    if (want == (camera->is_walk_vehicle() ? 1 : 0))
        return;
    if (want)
        camera->set_walk();
    else
        camera->set_spin();
    request_redraw();
}

void VorlViewWin::set_projection(int code)
{
    if (!projection_is_valid(code))
        return;
    timer_off();
    projection = code;
}

void VorlViewWin::redraw()
{
    // The frame about to be shown is the one asked for: no second one at
    // idle time. A pick frame is never shown.
    const int shown = render_mode != GL_SELECT;
    if (shown)
        redraw_pending = 0;
    redraw_noswap();
    if (shown)
        swap_buffers();
}

int VorlViewWin::set_value_check(VorlResource *resource, void *value)
{
    if (resource && resource->name && value) {
        if (!strcmp(resource->name, "projection")) {
            const int code = *static_cast<int *>(value);
            if (!projection_is_valid(code)) {
                printf("view: projection %d is not 0 to 6\n", code);
                return 0;
            }
        } else if (!strcmp(resource->name, "background_image")) {
            VorlEntity *image = *static_cast<VorlEntity **>(value);
            if (image && !(vorl_entity_exists(image) && image->is_class("image"))) {
                printf("view: background_image must be an image entity\n");
                return 0;
            }
        }
    }
    return VorlWin::set_value_check(resource, value);
}

void VorlViewWin::redraw_noswap()
{
    if (!is_mapped())
        return;
    set_current();
    if (projection == 6)
        render_3d(this);
    else
        render_orth(this);
}

void VorlViewWin::event_enter_window()
{
    current_view = this;
}

void VorlViewWin::event_leave_window()
{
    current_view = nullptr;
}

void VorlViewWin::event_timer()
{
    VorlCamera *c = camera;
    if (c) {
        if (c->spin.x != 0 || c->spin.y != 0) {
            c->rotation.x -= c->spin.x;
            c->rotation.y -= c->spin.y;
            request_redraw();
        }
        if (moverate != 0)
            c->move_forward(moverate / 10);
        if (turnrate != 0)
            c->turn_left(turnrate / 10);
        if (uprate != 0)
            c->move_up(uprate / 10);
        if (siderate != 0)
            c->move_left(siderate / 10);
        if (tiltrate != 0)
            c->turn_up(tiltrate / 10);
        if (moverate != 0 || turnrate != 0 || uprate != 0 || siderate != 0 || tiltrate != 0)
            request_redraw();
        // The redraw asked for above is an idle call made before this one.
        if (c->spin.x != 0 || c->spin.y != 0 || moverate != 0 || turnrate != 0 || uprate != 0 ||
            siderate != 0 || tiltrate != 0) {
            if (!timer_after_draw) {
                timer_after_draw = true;
                Tcl_DoWhenIdle(walk_timer_after_draw, this);
            }
            return;
        }
    }
    // Re-armed even when nothing moved, until allow_3d_spin goes off.
    timer_on();
}

void VorlViewWin::event_mouse_down(XEvent *event)
{
    const XButtonEvent &button = event->xbutton;
    handle_mouse_down(button.x, button.y, (int)button.button, (int)button.state, (int)button.time);
}

void VorlViewWin::event_mouse_move(XEvent *event)
{
    const XMotionEvent &motion = event->xmotion;
    handle_mouse_move(motion.x, motion.y, (int)motion.time);
}

void VorlViewWin::event_mouse_up(XEvent *event)
{
    const XButtonEvent &button = event->xbutton;
    handle_mouse_up(button.x, button.y, (int)button.button, (int)button.time);
}

void VorlViewWin::event_redisplay()
{
    centre_x = window_width / 2;
    centre_y = window_height / 2;
    // Togl asks at every size the widget passes through on its way to the
    // screen; the first Expose asks again once the frame can be seen.
    if (!awaiting_exposure())
        redraw();
}

void VorlViewWin::event_resize_window(int width, int height)
{
    centre_x = width / 2;
    centre_y = height / 2;
    set_current();
    if (togl)
        glViewport(0, 0, width, height);
}

VorlClass *init_and_register_class_view()
{
    view_class = new VorlClass("view", vorl_find_class("window"));
    // Offsets measured on an unbound view, gone again at once.
    struct Probe : VorlViewWin {
        Probe() : VorlViewWin(-1, 0, 0, 0) {}
    } probe;
    const char *base = reinterpret_cast<const char *>(static_cast<VorlEntity *>(&probe));
    auto add = [&](const char *name, const char *type, const void *field, int flags) {
        view_class->add_resource(
            name, type, static_cast<int>(static_cast<const char *>(field) - base), 4, flags);
    };
    add("projection", "int", &probe.projection, 0);
    add("camera", "entity", &probe.camera, 1);
    add("showeditable", "int", &probe.showeditable, 0);
    add("background_image_xoffset", "int", &probe.background_image_xoffset, 0);
    add("background_image_yoffset", "int", &probe.background_image_yoffset, 0);
    add("background_image_scale", "float", &probe.background_image_scale, 0);
    add("background_image", "entity", &probe.background_image, 0);
    add("antialias", "boolean", &probe.antialias, 0);
    add("moverate", "float", &probe.moverate, 0);
    add("turnrate", "float", &probe.turnrate, 0);
    add("uprate", "float", &probe.uprate, 0);
    add("siderate", "float", &probe.siderate, 0);
    add("tiltrate", "float", &probe.tiltrate, 0);
    // Listed twice, as the scripts have always seen it.
    add("showeditable", "int", &probe.showeditable, 0);
    add("viewingonly", "int", &probe.viewingonly, 0);
    vorl_register_class(view_class);
    return view_class;
}
