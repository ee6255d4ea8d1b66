// view_commands.cpp: the view sub-commands of vorl and the scene-wide view actions.
#include "view/view.h"

#include "model/bounds.h"
#include "model/entity.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "model/texture_mapping.h"
#include "model/world.h"
#include "modelling/modify_geometry.h"
#include "shell/command_result.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{

// The view of a sub-command's id word; an unknown id prints the
// handler's line and answers NULL.
VorlViewWin *view_or_refuse(int id, const char *handler)
{
    VorlViewWin *view = vorl_winid_to_view(id);
    if (!view)
        printf("%s - invalid viewid %d\n", handler, id);
    return view;
}

// More zoom steps than a drag or a script could want: a drag's pixel count
// stays far below, and at the default factor (1.01) they zoom by about
// 10^43. A larger count would only take time.
constexpr long long kMaxZoomSteps = 10000;

// The loop reads link->next only after the action returns, so an action must leave its own link in
// view_list; views are visited from the head of the list.
template <typename Action> void each_view(Action action)
{
    for (listitem *link = view_list; link; link = link->next)
        action(static_cast<VorlViewWin *>(link->data));
}

} // namespace

// The count goes into the command result, not the return value. Every handler here returns 0,
// whether or not its view was found, and reports a miss only by printing.
int command_get_num_views()
{
    command_result_append_int(num_views);
    return 0;
}

// Both refusals print and return 0 with the view untouched. Projections run 0 to 6: the code
// elsewhere treats 6 as the 3D view and 0 to 5 as the orthographic ones, so -1 or 7 is refused
// here.
int command_view_set_projection(int id, int projection)
{
    VorlViewWin *view = vorl_winid_to_view(id);
    if (!view) {
        printf("vorl_view_set_projection - no such view (id %d)\n", id);
        return 0;
    }
    if (projection < 0 || projection > 6) {
        printf("vorl_view_set_projection - invalid projection %d\n", projection);
        return 0;
    }
    view->set_projection(projection);
    return 0;
}

// The view itself is handed back as an entity handle; the static_cast relies on VorlViewWin
// deriving from VorlEntity.
int command_viewid_to_entity(int id)
{
    if (VorlViewWin *view = view_or_refuse(id, "command_viewid_to_entity"))
        command_result_append_handle(static_cast<VorlEntity *>(view));
    return 0;
}

int command_view_get_projection(int id)
{
    if (VorlViewWin *view = view_or_refuse(id, "command_view_get_projection"))
        command_result_appendf("%d", view->projection);
    return 0;
}

// A view with no camera appends nothing, so the script gets the same empty result it gets for an
// unknown id.
int command_view_get_camera(int id)
{
    VorlViewWin *view = view_or_refuse(id, "command_view_get_camera");
    if (view && view->camera)
        command_result_append_handle(static_cast<VorlEntity *>(view->camera));
    return 0;
}

int command_view_get_camera_fov(int id)
{
    if (VorlViewWin *view = view_or_refuse(id, "command_view_get_camera_fov"))
        command_result_appendf("%d", view->get_camera_fov());
    return 0;
}

int command_view_set_camera_fov(int id, int fov)
{
    VorlViewWin *view = view_or_refuse(id, "command_view_set_camera_fov");
    if (!view)
        return 0;
    // Outside (0, 180) there is no perspective: the frustum's half width
    // tan(fov / 2) is 0, infinite or of the wrong sign. A word that is not a
    // number (nan, inf) reads as 0 and is refused with them.
    if (fov <= 0 || fov >= 180) {
        display_message("view_camera_set_fov: the field of view must be above 0 and below "
                        "180 degrees");
        return 0;
    }
    // The angle is set before the redraw request, so the next frame uses it; for example, 90
    // passes, while 0 and 180 are refused above.
    view->set_camera_fov(fov);
    view->request_redraw();
    return 0;
}

int command_view_get_walk(int id)
{
    VorlViewWin *view = view_or_refuse(id, "command_view_get_walk");
    // The answer is 1 or 0, whatever is_walk_vehicle returns. A view with no camera leaves the
    // result empty.
    if (view && view->camera)
        command_result_appendf("%d", view->camera->is_walk_vehicle() ? 1 : 0);
    return 0;
}

int command_view_set_walk(int id, int walk)
{
    // The walk word is passed on as given, unlike the antialias flag below.
    if (VorlViewWin *view = view_or_refuse(id, "command_view_set_walk"))
        view->set_camera_walk(walk);
    return 0;
}

int command_view_redraw(int id)
{
    if (VorlViewWin *view = view_or_refuse(id, "command_view_redraw"))
        view->request_redraw();
    return 0;
}

int command_view_copy_to_clipboard(int id)
{
    if (VorlViewWin *view = view_or_refuse(id, "command_view_copy_to_clipboard")) {
        // The view is drawn first, so the copy is taken from a frame of its current state.
        view->redraw();
        view->copy_to_clipboard();
        display_message("copy to clipboard is not supported on this platform");
    }
    return 0;
}

int command_view_reset(int id)
{
    if (VorlViewWin *view = view_or_refuse(id, "command_view_reset"))
        view->reset();
    return 0;
}

int command_vorl_view_set_aa(int id, int on)
{
    if (VorlViewWin *view = view_or_refuse(id, "command_vorl_view_set_aa")) {
        // Any nonzero word turns antialiasing on; for example, 5 is passed on as 1.
        view->set_antialias(on ? 1 : 0);
        view->request_redraw();
    }
    return 0;
}

int command_view_goto_selected(int id)
{
    if (VorlViewWin *view = view_or_refuse(id, "command_view_goto_selected"))
        view->goto_selected();
    return 0;
}

int command_view_fit_selected(int id)
{
    if (VorlViewWin *view = view_or_refuse(id, "command_view_fit_selected"))
        view->fit_selected();
    return 0;
}

int command_view_fit_all(int id)
{
    if (VorlViewWin *view = view_or_refuse(id, "command_view_fit_all"))
        view->fit_all();
    return 0;
}

// The smallest id that no view holds; with views 0, 1 and 3 open, this answers 2.
int command_views_get_new_id()
{
    command_result_append_int(vorl_views_get_new_id());
    return 0;
}

int command_view_window_name_to_viewid(const char *tk_path)
{
    // A null path or an unknown path answers -1.
    command_result_append_int(vorl_views_tkname_to_viewid(tk_path));
    return 0;
}

void fit_all_views()
{
    // The box starts inside out, max at -kBoundEmpty and min at +kBoundEmpty. Views are fitted
    // only when find_object_bound answers more than 1, so a missing world or an answer of 1 or
    // less leaves every view as it was.
    point3_t max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    point3_t min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    if (!world || find_object_bound(world, &max, &min) <= 1)
        return;
    each_view([](VorlViewWin *view) { view->fit_all(); });
}

void fit_views_to_selection()
{
    each_view([](VorlViewWin *view) { view->fit_selected(); });
}

void goto_selected_all()
{
    // Without a valid current selection, no view moves; fit_views_to_selection makes no such
    // check.
    if (!currentselection || !currentselection->valid)
        return;
    each_view([](VorlViewWin *view) { view->goto_selected(); });
}

void reset_views()
{
    // Each reset changes only its own view; the single redraw_all afterwards draws them all
    // together.
    each_view([](VorlViewWin *view) { view->reset(); });
    redraw_all();
}

// The sign of direction picks in or out, and its size gives the step count. Direction -3 at factor
// 1.01 makes three zoom_step calls told false. A count of 0 still requests a redraw, and 50000 is
// cut to 10000.
void zoomview(int id, int direction)
{
    VorlViewWin *view = view_or_refuse(id, "command_zoomview");
    if (!view)
        return;
    const float factor = (float)prefs.zoom_accelerated_factor;
    // A factor of 0 or less would collapse the scale for good. |INT_MIN|
    // needs more than an int.
    const long long asked = factor > 0 ? std::llabs((long long)direction) : 0;
    // The minimum is taken in long long before narrowing, so the int cast always fits.
    const int steps = (int)std::min(asked, kMaxZoomSteps);
    for (int i = 0; i < steps; i++)
        view->zoom_step(factor, direction > 0);
    view->request_redraw();
}

// Only whole selected surfaces are remapped, through the view's projection code. An unknown window
// or an empty selection changes nothing but still ends in redraw_all.
void remap_textures(int window)
{
    VorlViewWin *view = vorl_winid_to_view(window);
    if (!view) {
        printf("remap_textures - invalid viewid %d\n", window);
    } else if (listitem *surfaces = find_selected_whole_surfaces()) {
        // The undo entry is built from the surfaces before their coordinates are recomputed.
        add_undoable("remap texture coords", new UndoableChangeTextureCoords(surfaces, nullptr));
        surfaces_calc_texture_coors(surfaces, view->projection);
        // Owners are gathered once per surface, so an object with three selected surfaces is
        // listed three times before the vector is moved into the call.
        std::vector<VorlObject *> owners;
        for (listitem *s = surfaces; s; s = s->next)
            owners.push_back(static_cast<Surface *>(s->data)->owner);
        texture_coords_changed_once_each(std::move(owners));
        // The surface list is freed only after every owner has been read from it.
        list_free(&surfaces);
        printf(" selected_calc_texture_coors needs looking at\n");
    }
    redraw_all();
}

// Answers 1 once the mapping is done and 0 for an unknown window. The view is non-null here, so
// vorl_view_get_projection never gives its -1.
int object_calc_texture_coors(VorlObject *object, int window)
{
    VorlViewWin *view = vorl_winid_to_view(window);
    if (!view) {
        printf("object_calc_texture_coors - invalid viewid %d\n", window);
        return 0;
    }
    // Descendants are mapped too, each over its own box.
    calc_texture_coors(object, vorl_view_get_projection(view));
    return 1;
}
