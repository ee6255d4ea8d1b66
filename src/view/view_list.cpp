// view_list.cpp: the list of views, their lookups and the redraw family.
#include "view/view.h"
#include "model/camera.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "shell/dispatcher.h"
#include "view/drag.h"
#include "view/object_buffers.h"
#include "view/picking.h"

#include <cstdio>
#include <cstring>

// These globals are shared by the view code: the list of all views, the count reported by
// command_get_num_views and vorl_get_num_views, and the view that distance_under_pointer measures
// in.
listitem *view_list = nullptr;
int num_views = 0;
VorlViewWin *current_view = nullptr;

namespace
{

// Every link's data is taken as a VorlViewWin; the cast checks nothing.
VorlViewWin *view_of(listitem *link)
{
    return static_cast<VorlViewWin *>(link->data);
}

// The first view bound to a live widget of that path.
VorlViewWin *live_view_named(const char *tk_path)
{
    // Only views that still have a widget (togl) count, so a view whose widget is gone leaves its
    // name free to be bound again. view_of_tk_path ignores togl.
    for (listitem *link = view_list; link; link = link->next)
        if (view_of(link)->togl && view_of(link)->name && !strcmp(view_of(link)->name, tk_path))
            return view_of(link);
    return nullptr;
}

// kRedraw3d picks views with projection 6, kRedrawOrth picks every other view, and kRedrawAll
// ignores the projection.
enum RedrawWhich { kRedrawAll, kRedraw3d, kRedrawOrth };

// At idle time (request_redraw), or at once.
void redraw_views(RedrawWhich which, bool now)
{
    // With redraws turned off, the call returns and queues nothing.
    if (!prefs.allow_redraws)
        return;
    for (listitem *link = view_list; link; link = link->next) {
        VorlViewWin *view = view_of(link);
        // For example, kRedrawOrth against a view with projection 6 compares false with true and
        // skips that view.
        if (which != kRedrawAll && (which == kRedraw3d) != (view->projection == 6))
            continue;
        if (now)
            view->redraw();
        else
            view->request_redraw();
    }
}

} // namespace

// The checks run in order: path, projection, live name, then can_bind. A null path returns nullptr
// without writing any refusal text.
VorlViewWin *make_tcl_window(const char *tk_path, int id, int projection,
                             std::string *refusal)
{
    if (!tk_path)
        return nullptr;
    if (projection < 0 || projection > 6) {
        refuse_window(refusal, "view_openglify - invalid projection %d", projection);
        return nullptr;
    }
    if (live_view_named(tk_path)) {
        refuse_window(refusal, "view_openglify - window %s is already a view", tk_path);
        return nullptr;
    }
    if (!VorlWin::can_bind(tk_path, refusal))
        return nullptr;
    // The new view is returned to the caller; vorl_view_destroy later deletes it by id.
    return new VorlViewWin(tk_path, id, projection);
}

void copy_3d_win_to_clipboard()
{
    // The first view with projection 6 in list order is the one used.
    VorlViewWin *view = vorl_views_get_3d();
    if (!view) {
        display_message("no 3d window is available");
        return;
    }
    view->redraw();
    view->copy_to_clipboard();
    // Nothing reaches a clipboard here: say so rather than claim a copy.
    display_message("copy to clipboard is not supported on this platform");
}

void request_redraw_all()
{
    redraw_views(kRedrawAll, false);
}

void redraw_3d()
{
    redraw_views(kRedraw3d, false);
}

void redraw_orth()
{
    redraw_views(kRedrawOrth, false);
}

// The given view is drawn at once and every other view is queued. A view that is not in the list
// is never drawn here.
void redraw_all_priority(VorlViewWin *view)
{
    if (!prefs.allow_redraws)
        return;
    for (listitem *link = view_list; link; link = link->next) {
        if (view_of(link) == view)
            view->redraw();
        else
            view_of(link)->request_redraw();
    }
}

void redraw_all_now()
{
    redraw_views(kRedrawAll, true);
}

void vorl_view_openglify(const char *tk_path, int id, int projection)
{
    // A script that goes on as if the view were made would draw into, and
    // ask about, a window that is none.
    std::string refusal;
    if (!make_tcl_window(tk_path, id, projection, &refusal))
        command_fail(refusal.c_str());
}

// An unknown id only prints; otherwise the delete is the whole teardown done in this function.
void vorl_view_destroy(int id)
{
    VorlViewWin *view = vorl_winid_to_view(id);
    if (!view) {
        printf("vorl_view_destroy - invalid viewid %d\n", id);
        return;
    }
    delete view;
}

VorlViewWin *vorl_views_get_current(void)
{
    return current_view;
}

// Nothing here keeps ids unique, so the first view with that id in list order is returned.
VorlViewWin *vorl_winid_to_view(int id)
{
    for (listitem *link = view_list; link; link = link->next)
        if (view_of(link)->id == id)
            return view_of(link);
    return nullptr;
}

listitem *vorl_views_get_list(void)
{
    return view_list;
}

int vorl_get_num_views(void)
{
    return num_views;
}

VorlViewWin *vorl_views_get_3d(void)
{
    for (listitem *link = view_list; link; link = link->next)
        if (view_of(link)->projection == 6)
            return view_of(link);
    return nullptr;
}

// Unlike live_view_named, this also matches a view that has lost its widget.
VorlViewWin *view_of_tk_path(const char *tk_path)
{
    if (!tk_path)
        return nullptr;
    for (listitem *link = view_list; link; link = link->next)
        if (view_of(link)->name && !strcmp(view_of(link)->name, tk_path))
            return view_of(link);
    return nullptr;
}

int vorl_views_tkname_to_viewid(const char *name)
{
    VorlViewWin *view = view_of_tk_path(name);
    return view ? view->id : -1;
}

// The scan always ends, because the list is finite and ids start at 0.
int vorl_views_get_new_id(void)
{
    for (int id = 0;; id++)
        if (!vorl_winid_to_view(id))
            return id;
}

int vorl_view_get_projection(VorlViewWin *view)
{
    // A null view answers -1, which lies outside the range 0 to 6.
    return view ? view->projection : -1;
}

void vorl_view_get_size(VorlViewWin *view, int *width, int *height)
{
    // A live view hands both pointers to get_size as given; only the null-view path guards against
    // null outputs, writing 0 to each one.
    if (view) {
        view->get_size(width, height);
        return;
    }
    if (width)
        *width = 0;
    if (height)
        *height = 0;
}

void vorl_view_redraw(VorlViewWin *view)
{
    if (view)
        view->redraw();
}

// ---------------------------------------------------------------------------
// The view hooks of the notices (model/notify.h)
// ---------------------------------------------------------------------------

namespace {

void redraw_every_view()
{
    redraw_views(kRedrawAll, false);
}

// The object is dropped from drag and drawing state. Only a world object also releases the pick
// memory.
void forget_everywhere(VorlObject *object)
{
    drag_forget_object(object);
    forget_drawn_object(object);
    // The scene goes as a whole: the picks' memory sized for it goes too.
    if (object->type == OBJECT_WORLD)
        pick_memory_release();
}

// The 3D hooks use the first view with projection 6, and answer null or false when there is none.
VorlCamera *first_3d_camera()
{
    VorlViewWin *view = vorl_views_get_3d();
    return view ? view->camera : nullptr;
}

float distance_under_pointer(int pixels)
{
    // With no current view, the distance is 0.
    return current_view ? vorl_view_pixels_to_distance(current_view, pixels) : 0.0f;
}

bool first_3d_size(int *width, int *height)
{
    VorlViewWin *view = vorl_views_get_3d();
    if (!view)
        return false;
    vorl_view_get_size(view, width, height);
    return true;
}

void register_view_classes()
{
    init_and_register_class_window();
    init_and_register_class_view();
}

// Aggregate initialisation is positional, so this order must match the order of the fields in
// ViewHooks.
const ViewHooks kViewHooks = {redraw_every_view,
                              forget_everywhere,
                              free_object_buffers,
                              texture_build_for_all_windows,
                              end_drawing_in_progress,
                              fit_views_to_selection,
                              first_3d_camera,
                              first_3d_size,
                              register_view_classes,
                              distance_under_pointer};

} // namespace

const ViewHooks *view_list_hooks()
{
    return &kViewHooks;
}
