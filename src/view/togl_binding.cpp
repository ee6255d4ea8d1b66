// togl_binding.cpp: binding drawing windows to Togl widgets, Tk events and cursors.
#include "view/drag.h"
#include "model/alloc.h"
#include "model/entity.h"
#include "model/formatted_text.h"
#include "shell/scene_commands.h"
#include "shell/tcl_bridge.h"
#include "view/keys.h"
#include "view/object_buffers.h"
#include "view/view.h"

#include <tcl.h>
#include <tk.h>
#include <togl.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>

// What a bound window holds of Tk: the cursors it fetched, by name.
struct VorlWin::Binding {
    Display *display = nullptr;
    std::map<std::string, Tk_Cursor> cursors;

    void free_cursors()
    {
        for (auto &entry : cursors)
            Tk_FreeCursor(display, entry.second);
        cursors.clear();
    }
};

namespace
{

// Trampolines: the client data is the window, which removes its handlers
// before it goes.
void on_button_press(ClientData data, XEvent *event)
{
    drag_button_pressed(event->xbutton.button, event->xbutton.state);
    static_cast<VorlWin *>(data)->event_mouse_down(event);
}

void on_button_release(ClientData data, XEvent *event)
{
    static_cast<VorlWin *>(data)->event_mouse_up(event);
}

void on_motion(ClientData data, XEvent *event)
{
    static_cast<VorlWin *>(data)->event_mouse_move(event);
}

void on_enter(ClientData data, XEvent *event)
{
    static_cast<VorlWin *>(data)->event_enter_window();
}

void on_leave(ClientData data, XEvent *event)
{
    static_cast<VorlWin *>(data)->event_leave_window();
}

void on_structure(ClientData data, XEvent *event)
{
    if (event->type == DestroyNotify)
        static_cast<VorlWin *>(data)->widget_destroyed();
    else if (event->type == UnmapNotify)
        static_cast<VorlWin *>(data)->exposed = 0;
}

void on_expose(ClientData data, XEvent *)
{
    static_cast<VorlWin *>(data)->exposed = 1;
}

// Whether the server shows the window now (a widget bound after it was
// mapped has had its Expose already).
bool viewable(Tk_Window tkwin)
{
    XWindowAttributes attributes;
    return Tk_WindowId(tkwin) != None &&
           XGetWindowAttributes(Tk_Display(tkwin), Tk_WindowId(tkwin), &attributes) &&
           attributes.map_state == IsViewable;
}

struct Handler {
    unsigned long mask;
    Tk_EventProc *proc;
};

const Handler kHandlers[] = {
    {ButtonPressMask, on_button_press}, {ButtonReleaseMask, on_button_release},
    {PointerMotionMask, on_motion},     {EnterWindowMask, on_enter},
    {LeaveWindowMask, on_leave},        {StructureNotifyMask, on_structure},
    {ExposureMask, on_expose},
};

const char kDisplayCommand[] = "::vorl::togl_display";
const char kReshapeCommand[] = "::vorl::togl_reshape";
const char kDestroyCommand[] = "::vorl::togl_destroy";

// The window a Togl callback command names by its widget path; NULL when
// the widget is gone or bound to no window.
VorlWin *window_of_callback(Tcl_Interp *tcl, int objc, Tcl_Obj *const objv[], Togl **togl)
{
    *togl = nullptr;
    if (objc < 2 || Togl_GetToglFromObj(tcl, objv[objc - 1], togl) != TCL_OK) {
        Tcl_ResetResult(tcl);
        *togl = nullptr;
        return nullptr;
    }
    return static_cast<VorlWin *>(Togl_GetClientData(*togl));
}

int togl_display(ClientData, Tcl_Interp *tcl, int objc, Tcl_Obj *const objv[])
{
    Togl *togl;
    VorlWin *win = window_of_callback(tcl, objc, objv, &togl);
    if (!win || !win->togl)
        return TCL_OK;
    win->window_width = Togl_Width(togl);
    win->window_height = Togl_Height(togl);
    win->event_redisplay();
    return TCL_OK;
}

int togl_reshape(ClientData, Tcl_Interp *tcl, int objc, Tcl_Obj *const objv[])
{
    Togl *togl;
    VorlWin *win = window_of_callback(tcl, objc, objv, &togl);
    if (!togl) {
        printf("togl is null!\n");
        return TCL_OK;
    }
    if (!win || !win->togl)
        return TCL_OK;
    win->widget_resized(Togl_Width(togl), Togl_Height(togl));
    return TCL_OK;
}

int togl_destroy(ClientData, Tcl_Interp *tcl, int objc, Tcl_Obj *const objv[])
{
    Togl *togl;
    VorlWin *win = window_of_callback(tcl, objc, objv, &togl);
    if (win)
        win->widget_destroyed();
    return TCL_OK;
}

// <path> configure with the three callback options set to the given
// commands ("" clears them). The path goes as a word of its own.
void configure_callbacks(Tcl_Interp *tcl, const char *path, const char *display,
                         const char *reshape, const char *destroy)
{
    const char *words[] = {path,
                           "configure",
                           "-displaycommand",
                           display,
                           "-reshapecommand",
                           reshape,
                           "-destroycommand",
                           destroy};
    Tcl_Obj *objv[8];
    for (int i = 0; i < 8; i++) {
        objv[i] = Tcl_NewStringObj(words[i], -1);
        Tcl_IncrRefCount(objv[i]);
    }
    if (Tcl_EvalObjv(tcl, 8, objv, TCL_EVAL_GLOBAL) != TCL_OK)
        printf("can't set the callbacks of window %s: %s\n", path, Tcl_GetStringResult(tcl));
    Tcl_ResetResult(tcl);
    for (Tcl_Obj *obj : objv)
        Tcl_DecrRefCount(obj);
}

// Tk cursor names of the bounding-box handle codes; anything else "cross".
const char *cursor_name_of(int code)
{
    switch (code) {
    case 5:
        return "top_left_corner";
    case 6:
        return "bottom_left_corner";
    case 9:
        return "top_right_corner";
    case 10:
        return "bottom_right_corner";
    case 17:
        return "top_side";
    case 18:
        return "bottom_side";
    case 20:
        return "left_side";
    case 24:
        return "right_side";
    case 64:
        return "fleur";
    case 65:
        return "exchange";
    case 67:
        return "circle";
    case 68:
        return "dotbox";
    default:
        return "cross";
    }
}

} // namespace

int refuse_window(std::string *refusal, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FormattedText line(format, args);
    va_end(args);
    printf("%s\n", line.text());
    if (refusal)
        *refusal = line.text();
    return 0;
}

int VorlWin::can_bind(const char *tk_path, std::string *refusal)
{
    if (!tk_path)
        return 0;
    Tk_Window main_window = interp ? Tk_MainWindow(interp) : nullptr;
    Tk_Window tkwin = main_window ? Tk_NameToWindow(interp, tk_path, main_window) : nullptr;
    if (!tkwin) {
        if (interp)
            Tcl_ResetResult(interp);
        return refuse_window(refusal, "failed to get Tk windows ID for window named %s", tk_path);
    }
    Togl *togl = nullptr;
    if (Togl_GetToglFromName(interp, tk_path, &togl) != TCL_OK || !togl) {
        Tcl_ResetResult(interp);
        return refuse_window(refusal,
                             "can't get togl id for window %s - it looks like the OpenGL "
                             "window may have failed to open/initialize",
                             tk_path);
    }
    // Two windows on one widget would fight over its client data.
    if (Togl_GetClientData(togl))
        return refuse_window(refusal, "window %s is already an OpenGL window", tk_path);
    return 1;
}

VorlWin::VorlWin(const char *tk_path) : VorlGlobalEntity(vorl_find_class("window"))
{
    name = string_copy(tk_path ? tk_path : "");
    Tk_Window main_window = interp ? Tk_MainWindow(interp) : nullptr;
    tkwin = main_window && tk_path ? Tk_NameToWindow(interp, tk_path, main_window) : nullptr;
    if (!tkwin || Togl_GetToglFromName(interp, tk_path, &togl) != TCL_OK) {
        // Callers ask can_bind first; left unbound this window draws nothing.
        if (interp)
            Tcl_ResetResult(interp);
        tkwin = nullptr;
        togl = nullptr;
    }
    binding = new Binding;
    if (togl) {
        binding->display = Tk_Display(tkwin);
        exposed = viewable(tkwin);
        Togl_SetClientData(togl, this);
        for (const Handler &handler : kHandlers)
            Tk_CreateEventHandler(tkwin, handler.mask, handler.proc, this);
        configure_callbacks(interp, tk_path, kDisplayCommand, kReshapeCommand, kDestroyCommand);
        // A widget already on screen reported its size before the callbacks
        // were ours: a repaint brings the size and the first frame.
        Togl_PostRedisplay(togl);
    }
    font_loaded = 0;
    current = nullptr;
}

VorlWin::~VorlWin()
{
    if (binding) {
        if (tkwin) {
            for (const Handler &handler : kHandlers)
                Tk_DeleteEventHandler(tkwin, handler.mask, handler.proc, this);
        }
        if (togl) {
            Togl_SetClientData(togl, nullptr);
            if (interp)
                configure_callbacks(interp, name, "", "", "");
        }
        if (tkwin)
            binding->free_cursors();
        delete binding;
        binding = nullptr;
    }
    xor_release();
    if (current == this)
        current = nullptr;
    drag_forget_window(this);
    myfree(name);
    name = nullptr;
}

void VorlWin::widget_destroyed()
{
    if (!binding || !togl)
        return;
    // Tk still knows the window while it reports its destruction: the
    // cursors go back now, the handlers go with the window.
    binding->free_cursors();
    xor_release();
    togl = nullptr;
    tkwin = nullptr;
    if (current == this)
        current = nullptr;
    // No pointer event can come from it any more.
    drag_forget_window(this);
}

void VorlWin::widget_resized(int width, int height)
{
    window_width = width;
    window_height = height;
    event_resize_window(width, height);
    // Mesa's software GL (llvmpipe through XPutImage) asks the X server
    // for a window's size again only after a swap: a frame drawn after a
    // resize with no swap between (a view's first frame, the widget grown
    // from its made size to its pane) would go into a back buffer of the
    // old size and show in that size's corner of the window, the rest left
    // unpainted until some later frame. Showing the old back buffer once
    // more costs a copy of it and no drawing, so a large model is still
    // drawn once.
    set_current();
    swap_now();
}

int VorlWin::is_mapped() const
{
    return tkwin && Tk_IsMapped(tkwin) ? 1 : 0;
}

void VorlWin::get_size(int *width, int *height) const
{
    int w = 0, h = 0;
    if (togl) {
        w = Togl_Width(togl);
        h = Togl_Height(togl);
    } else if (!binding) {
        // Unbound: the size it was made with.
        w = window_width;
        h = window_height;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void VorlWin::set_current()
{
    if (!togl)
        return;
    Togl_MakeCurrent(togl);
    current = this;
}

void VorlWin::swap_buffers()
{
    // A new frame: the XOR shapes shown over the old one are gone with it.
    xor_forget();
    frames_swapped++;
    swap_now();
    if (release_after_swap && togl && current == this)
        release_frame_memory();
    release_after_swap = false;
    object_buffers_after_swap();
}

void VorlWin::swap_now()
{
    if (!togl)
        return;
    Togl_SwapBuffers(togl);
    glFlush();
}

void VorlWin::request_redraw()
{
    if (togl)
        Togl_PostRedisplay(togl);
}

void VorlWin::set_named_cursor(const char *cursor_name)
{
    if (!tkwin || !binding)
        return;
    if (!cursor_name) {
        Tk_DefineCursor(tkwin, None);
        return;
    }
    auto found = binding->cursors.find(cursor_name);
    if (found == binding->cursors.end()) {
        Tk_Cursor cursor = Tk_GetCursor(interp, tkwin, Tk_GetUid(cursor_name));
        if (!cursor) {
            Tcl_ResetResult(interp);
            return;
        }
        found = binding->cursors.emplace(cursor_name, cursor).first;
    }
    Tk_DefineCursor(tkwin, found->second);
}

void VorlWin::set_cursor(int code)
{
    set_named_cursor(code == 0 ? nullptr : cursor_name_of(code));
}

void win_set_mode_cursor(VorlViewWin *view, int kind)
{
    static const char *const kModeCursors[] = {"fleur", "exchange", "diamond_cross"};
    if (view && kind >= 0 && kind < 3)
        view->set_named_cursor(kModeCursors[kind]);
}

int vorl_views_init_tcl(Tcl_Interp *tcl)
{
    if (!tcl)
        return TCL_ERROR;
    int code = Togl_Init(tcl);
    Tcl_Obj *reason = Tcl_GetObjResult(tcl);
    Tcl_IncrRefCount(reason);
    Tcl_StaticPackage(tcl, "Togl", Togl_Init, nullptr);
    Tcl_Eval(tcl, "namespace eval ::vorl {}");
    Tcl_CreateObjCommand(tcl, kDisplayCommand, togl_display, nullptr, nullptr);
    Tcl_CreateObjCommand(tcl, kReshapeCommand, togl_reshape, nullptr, nullptr);
    Tcl_CreateObjCommand(tcl, kDestroyCommand, togl_destroy, nullptr, nullptr);
    install_drag_key_guard();
    Tcl_SetObjResult(tcl, reason);
    Tcl_DecrRefCount(reason);
    return code;
}
