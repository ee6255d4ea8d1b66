// uv_edit_model.cpp: the texture-coordinate editor's state: transforms, selection box, refresh
// from the program's selection, reports to the scripts and the undo record.
#include "uv/uv_edit_model.h"

#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/selection_marks.h"
#include "model/subdivision_level.h"
#include "model/texture.h"
#include "model/world.h"
#include "modelling/modify_geometry.h"
#include "shell/dispatcher.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "view/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <unordered_set>

// The one editor that the selection callback, the command-end hook and the undo records act on.
// The most recently constructed editor takes the role.
UVEditModel *current_uveditor = nullptr;
int uv_commands_registered = 0;

namespace {

// The callback ignores its arguments. It does nothing when there is no current editor.
void on_selection_changed(const char *, void *)
{
    if (current_uveditor)
        current_uveditor->request_refresh();
}

// Runs after each command. A command that changed the selection many times causes only one refresh
// here.
void refresh_when_pending()
{
    if (current_uveditor && current_uveditor->refresh_pending)
        current_uveditor->catch_up();
}

// Texture sizes divide every transform: never below one pixel.
int at_least_one(int size)
{
    return size < 1 ? 1 : size;
}

// Calls visit once for each corner link of the surface, in list order, with the link's data cast
// to svertex_t.
template <typename Visit> void for_each_corner(Surface *surface, Visit visit)
{
    for (listitem *link = surface->corners; link; link = link->next)
        visit(static_cast<svertex_t *>(link->data));
}

} // namespace

UVEditModel::UVEditModel()
{
    texture_width = at_least_one(prefs.uv_default_texture_width);
    texture_height = at_least_one(prefs.uv_default_texture_height);
    // The texture size starts from the preferences, raised to at least 1, until a selection
    // supplies a real image.
    current_uveditor = this;
    // One callback serves whichever editor is current.
    vorl_remove_selection_changed_callback(on_selection_changed);
    vorl_add_selection_changed_callback(on_selection_changed, nullptr);
    add_command_end_hook(refresh_when_pending);
    register_uv_commands();
}

UVEditModel::~UVEditModel()
{
    // Only the current editor unregisters. Destroying an editor that has since been replaced
    // leaves the newer editor's callback in place. The command-end hook stays registered, but it
    // checks current_uveditor for null.
    if (current_uveditor == this) {
        vorl_remove_selection_changed_callback(on_selection_changed);
        current_uveditor = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

void UVEditModel::textureuv_to_mouse(float u, float v, float *x, float *y) const
{
    // u spans W - 1 texture pixels. For example, with W = H = 256, s = 1, pan 0 and centre (200,
    // 150): u = 0 gives x = 72 and u = 1 gives x = 327; v = 1 gives y = 22 (the top) and v = 0
    // gives y = 277.
    float w = (float)texture_width, h = (float)texture_height;
    *x = zoom_scale * ((w - 1) * u + pan_x - w / 2) + centre_x;
    *y = zoom_scale * ((h - 1) * (1 - v) + pan_y - h / 2) + centre_y;
}

void UVEditModel::mouse_to_textureuv(float x, float y, float *u, float *v) const
{
    // With the numbers from the example above, x = 327 gives u = 255 / 256.
    float w = (float)texture_width, h = (float)texture_height;
    *u = ((x - centre_x) / zoom_scale + w / 2 - pan_x) / w;
    *v = 1 - ((y - centre_y) / zoom_scale + h / 2 - pan_y) / h;
}

void UVEditModel::texturexy_to_mouse(float tx, float ty, float *x, float *y) const
{
    *x = zoom_scale * (tx + pan_x - texture_width / 2.0f) + centre_x;
    *y = zoom_scale * (ty + pan_y - texture_height / 2.0f) + centre_y;
}

void UVEditModel::mouse_to_texturexy(float x, float y, float *tx, float *ty) const
{
    *tx = (x - centre_x) / zoom_scale + texture_width / 2.0f - pan_x;
    *ty = (y - centre_y) / zoom_scale + texture_height / 2.0f - pan_y;
}

void UVEditModel::pixels_to_textureuv(float dx, float dy, float *du, float *dv) const
{
    *du = dx / zoom_scale / texture_width;
    *dv = dy / zoom_scale / texture_height;
}

// ---------------------------------------------------------------------------
// Texture
// ---------------------------------------------------------------------------

VorlImage *UVEditModel::texture_image() const
{
    // The bounds check means an id of -1, or a stale one, gives no image instead of a lookup out
    // of range.
    VorlImage *image =
        texture_id >= 0 && texture_id < numtextures ? texture_id_to_image(texture_id) : nullptr;
    // A texture whose file could not be read keeps only its name: the
    // editor works as without a texture.
    return image && image->data ? image : nullptr;
}

const char *UVEditModel::texture_name() const
{
    // Unlike texture_image, this gives the name even when the file could not be read.
    return texture_id >= 0 && texture_id < numtextures ? texture_id_to_name(texture_id) : nullptr;
}

void UVEditModel::read_texture_details(VorlObject *object)
{
    // The id is reset first, so that any failed check leaves the editor with no texture. Repeat
    // and offset then keep their earlier values.
    texture_id = -1;
    if (!object || !object_exists(object) || !vorl_object_has_texture(object))
        return;
    texture_id = object->texture_index;
    tex_repeat_u = object->texture_repeat_x;
    tex_repeat_v = object->texture_repeat_y;
    tex_offset_u = object->texture_offset_x;
    tex_offset_v = object->texture_offset_y;
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

bool UVEditModel::forget_dead_items()
{
    // Only pointers are compared: a dead object, surface or corner is never
    // read. One walk of the scene serves every owner.
    std::unordered_set<VorlObject *> live_objects;
    // The scene is walked only when there is something to check. Otherwise live_objects stays
    // empty.
    if (!edited_owners.empty() || edited_object)
        for (VorlObject *object : object_tree_preorder(world))
            live_objects.insert(object);
    std::unordered_set<Surface *> live_surfaces;
    std::vector<VorlObject *> live_owners;
    // Surfaces of dead owners are never walked, since walking them would read freed objects.
    for (VorlObject *owner : edited_owners) {
        if (!live_objects.count(owner))
            continue;
        live_owners.push_back(owner);
        for (listitem *link = owner->surfacelist; link; link = link->next)
            live_surfaces.insert(static_cast<Surface *>(link->data));
    }
    auto dead_surface = [&](Surface *surface) { return !live_surfaces.count(surface); };
    // Items are only ever removed, so comparing this total with the total afterwards shows whether
    // anything was dropped.
    size_t before = edited_surfaces.size() + selected_surfaces.size() + selected_corners.size();
    edited_surfaces.erase(
        std::remove_if(edited_surfaces.begin(), edited_surfaces.end(), dead_surface),
        edited_surfaces.end());
    selected_surfaces.erase(
        std::remove_if(selected_surfaces.begin(), selected_surfaces.end(), dead_surface),
        selected_surfaces.end());
    // A corner counts as live only if it belongs to an edited surface that survived. This step
    // therefore has to come after the edited_surfaces erase.
    if (!selected_corners.empty()) {
        std::unordered_set<svertex_t *> live_corners;
        for (Surface *surface : edited_surfaces)
            for_each_corner(surface, [&](svertex_t *corner) { live_corners.insert(corner); });
        selected_corners.erase(
            std::remove_if(selected_corners.begin(), selected_corners.end(),
                           [&](svertex_t *corner) { return !live_corners.count(corner); }),
            selected_corners.end());
    }
    edited_owners.swap(live_owners);
    if (edited_object && !live_objects.count(edited_object))
        edited_object = nullptr;
    bool dropped =
        edited_surfaces.size() + selected_surfaces.size() + selected_corners.size() != before;
    if (dropped)
        calc_bb();
    return dropped;
}

std::vector<svertex_t *> UVEditModel::selection_corners() const
{
    // In corner mode this is a copy of the selection. In surface mode the corners are listed
    // surface by surface, in corner order.
    if (uv_select_mode)
        return selected_corners;
    std::vector<svertex_t *> corners;
    for (Surface *surface : selected_surfaces)
        for_each_corner(surface, [&](svertex_t *corner) { corners.push_back(corner); });
    return corners;
}

void UVEditModel::calc_bb()
{
    bool any = false;
    float min_u = 0, min_v = 0, max_u = 0, max_v = 0;
    // The first corner seeds both the min and the max, so no sentinel values are needed.
    auto take = [&](svertex_t *corner) {
        if (!any) {
            min_u = max_u = corner->u;
            min_v = max_v = corner->v;
            any = true;
            return;
        }
        min_u = std::min(min_u, corner->u);
        max_u = std::max(max_u, corner->u);
        min_v = std::min(min_v, corner->v);
        max_v = std::max(max_v, corner->v);
    };
    if (uv_select_mode) {
        for (svertex_t *corner : selected_corners)
            take(corner);
    } else {
        for (Surface *surface : selected_surfaces)
            for_each_corner(surface, take);
    }
    // An empty selection clears box_valid but keeps the old edges.
    if (!any) {
        box_valid = 0;
        return;
    }
    box_min_u = min_u;
    box_min_v = min_v;
    box_max_u = max_u;
    box_max_v = max_v;
    box_valid = 1;
    // For example, corners at (0.2, 0.5) and (0.6, 0.1) give u 0.2..0.6, v 0.1..0.5, and an
    // extent. If every corner is the same point, box_has_extent is 0.
    box_has_extent = (max_u - min_u == 0 && max_v - min_v == 0) ? 0 : 1;
}

int UVEditModel::get_bb_centre(float *u, float *v) const
{
    if (!box_valid) {
        *u = *v = 0;
        return 0;
    }
    *u = (box_min_u + box_max_u) / 2;
    *v = (box_min_v + box_max_v) / 2;
    return 1;
}

int UVEditModel::get_bb_size(float *width, float *height) const
{
    if (!box_valid) {
        *width = *height = 0;
        return 0;
    }
    *width = std::fabs(box_max_u - box_min_u);
    *height = std::fabs(box_max_v - box_min_v);
    return 1;
}

void UVEditModel::clear_selection()
{
    selected_surfaces.clear();
    selected_corners.clear();
    // The box edges stay; only box_valid marks them stale.
    box_valid = 0;
}

Surface *svertex_get_surface(svertex_t *corner, const std::vector<Surface *> &surfaces)
{
    // A linear scan comparing pointers. The first surface holding the corner wins.
    for (Surface *surface : surfaces)
        for (listitem *link = surface->corners; link; link = link->next)
            if (link->data == corner)
                return surface;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Coordinate edits
// ---------------------------------------------------------------------------

void svlist_translate(const std::vector<svertex_t *> &corners, float du, float dv)
{
    // No clamping, so coordinates can leave 0..1.
    for (svertex_t *corner : corners) {
        corner->u += du;
        corner->v += dv;
    }
}

void surfacelist_translate_uv(const std::vector<Surface *> &surfaces, float du, float dv)
{
    for (Surface *surface : surfaces)
        for_each_corner(surface, [&](svertex_t *corner) {
            corner->u += du;
            corner->v += dv;
        });
}

void svlist_scale(const std::vector<svertex_t *> &corners, float su, float sv)
{
    // Scales about the origin (0, 0), not about the box. For example, u 0.4 with su 0.5 becomes
    // 0.2.
    for (svertex_t *corner : corners) {
        corner->u *= su;
        corner->v *= sv;
    }
}

void surfacelist_scale_uv(const std::vector<Surface *> &surfaces, float su, float sv)
{
    for (Surface *surface : surfaces)
        for_each_corner(surface, [&](svertex_t *corner) {
            corner->u *= su;
            corner->v *= sv;
        });
}

void UVEditModel::translate_selected_uvs(float du, float dv)
{
    // The mode chooses which selection moves. The other selection is left untouched.
    if (uv_select_mode)
        svlist_translate(selected_corners, du, dv);
    else
        surfacelist_translate_uv(selected_surfaces, du, dv);
}

void UVEditModel::scale_selected_uvs(float su, float sv)
{
    if (uv_select_mode)
        svlist_scale(selected_corners, su, sv);
    else
        surfacelist_scale_uv(selected_surfaces, su, sv);
}

namespace {

// The turn by -theta of the corner relative to (cu, cv), stretched by the
// texture's aspect so that shapes keep their proportions in pixels.
struct UvRotation {
    float cu, cv, aspect, cos_t, sin_t;

    UvRotation(float cu, float cv, float aspect, float degrees) : cu(cu), cv(cv), aspect(aspect)
    {
        // Degrees are converted to radians once, and cos and sin are kept for every corner.
        float theta = degrees * (float)M_PI / 180.0f;
        cos_t = std::cos(theta);
        sin_t = std::sin(theta);
    }
    void apply(svertex_t *corner) const
    {
        // Worked example with W 512, H 256 (aspect 2), a 90 degree turn, and a corner 0.1 right of
        // centre: px = 0.2, giving x = 0 and y = -0.2. So v drops by 0.2. That is 51.2 pixels
        // across becoming 51.2 pixels downward, which is clockwise on screen.
        float px = aspect * (corner->u - cu);
        float py = corner->v - cv;
        float x = px * cos_t + py * sin_t;
        float y = -px * sin_t + py * cos_t;
        corner->u = cu + x / aspect;
        corner->v = cv + y;
    }
};

} // namespace

void UVEditModel::surfacelist_rotate_uv(const std::vector<Surface *> &surfaces, float cu, float cv,
                                        float degrees) const
{
    // at_least_one keeps texture_height nonzero, so the aspect division is always defined.
    UvRotation rotation(cu, cv, (float)texture_width / (float)texture_height, degrees);
    for (Surface *surface : surfaces)
        for_each_corner(surface, [&](svertex_t *corner) { rotation.apply(corner); });
}

void UVEditModel::svlist_rotate(const std::vector<svertex_t *> &corners, float cu, float cv,
                                float degrees) const
{
    UvRotation rotation(cu, cv, (float)texture_width / (float)texture_height, degrees);
    for (svertex_t *corner : corners)
        rotation.apply(corner);
}

int UVEditModel::push_coords_record(const char *name)
{
    // Both selections go into the record. Only the selection for the current mode is expected to
    // be non-empty.
    return add_undo_uveditor_texture_coords(name, selected_surfaces, selected_corners);
}

void UVEditModel::finish_edit()
{
    // The owners hear of the change first. Then the box is recomputed, this editor redraws, and
    // finally every other view redraws.
    for (VorlObject *owner : edited_owners)
        vorl_object_texture_coords_changed(owner);
    calc_bb();
    redisplay();
    redraw_all();
}

// ---------------------------------------------------------------------------
// Refresh from the program's selection
// ---------------------------------------------------------------------------

void UVEditModel::set_edited_surfaces(listitem *surfaces)
{
    std::unordered_set<VorlObject *> owners;
    for (listitem *link = surfaces; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        edited_surfaces.push_back(surface);
        VorlObject *owner = object_of_surface(surface);
        if (owners.insert(owner).second)
            edited_owners.push_back(owner);
    }
}

void UVEditModel::request_refresh()
{
    // While a command is running, the refresh is only marked. The command-end hook performs it
    // later.
    if (command_running())
        refresh_pending = true;
    else
        vorl_selection_changed();
}

void UVEditModel::catch_up()
{
    // forget_dead_items runs even when no refresh was pending, because a command may have deleted
    // edited items without changing the selection.
    if (refresh_pending)
        vorl_selection_changed();
    forget_dead_items();
}

void UVEditModel::let_go_of_drag()
{
    // The mode is reset before the hold ends, and the redisplay removes the drag preview.
    drag_mode = uv_drag_none;
    drag_hold.end();
    redisplay();
}

void UVEditModel::vorl_selection_changed()
{
    // A drag holds the selection this refresh replaces.
    if (drag_hold.held())
        let_go_of_drag();
    // Cleared first, so a selection change made while this refresh runs is not lost to a stale
    // flag.
    refresh_pending = false;
    refreshes++;
    clear_selection();
    edited_surfaces.clear();
    edited_owners.clear();
    texture_id = -1;
    edited_object = nullptr;

    listitem *whole = vorl_selection_get_whole_surfaces_all();
    // Whole selected surfaces take precedence. The edited object is the owner of the first
    // surface, even if the surfaces come from several objects. Only the list links are freed here.
    if (whole) {
        set_edited_surfaces(whole);
        edited_object = object_of_surface(static_cast<Surface *>(whole->data));
        list_free(&whole);
    } else {
        // With no surfaces selected, the editor falls back to every surface of the current object.
        VorlObject *current = get_current_object();
        if (current && object_exists(current)) {
            edited_object = current;
            set_edited_surfaces(current->surfacelist);
        }
    }

    if (edited_object)
        read_texture_details(edited_object);
    VorlImage *image = texture_image();
    // texture_loaded lets the window upload the image before it is drawn. Without an image, the
    // size comes from the preferences again.
    if (image) {
        texture_loaded(image);
        texture_width = at_least_one(image->width);
        texture_height = at_least_one(image->height);
    } else {
        texture_width = at_least_one(prefs.uv_default_texture_width);
        texture_height = at_least_one(prefs.uv_default_texture_height);
    }
    // A fresh refresh starts with everything selected, and the labels then report the new state.
    select_all();
    report();
}

// ---------------------------------------------------------------------------
// Output to the scripts
// ---------------------------------------------------------------------------

void UVEditModel::report()
{
    // Object and texture names come from model files: each goes to the
    // label as one word of its own, never as script text.
    if (edited_surfaces.empty()) {
        tcl_call(".uvedit.info", "configure", "-text",
                 "Select a single textured object or surfaces of a textured object", nullptr);
        tcl_call(".uvedit.info2", "configure", "-text", " ", nullptr);
    } else {
        const char *object_name =
            edited_object && object_exists(edited_object) && edited_object->name
                ? edited_object->name
                : "";
        const char *format =
            uv_select_mode ? "Editing %d surfaces of object: '%s', UVs selected in TCE: %d"
                           : "Editing %d surfaces of object: '%s', Surfaces selected in TCE: %d";
        int selected = uv_select_mode ? get_num_selected_vertices() : get_num_selected_surfaces();
        // Called with a null buffer, snprintf only measures the text. The string is sized to that
        // length and then written with room for the terminating NUL that std::string keeps. A
        // negative result leaves the string empty.
        int length =
            snprintf(nullptr, 0, format, (int)edited_surfaces.size(), object_name, selected);
        std::string line(length > 0 ? (size_t)length : 0, '\0');
        snprintf(&line[0], line.size() + 1, format, (int)edited_surfaces.size(), object_name,
                 selected);
        tcl_call(".uvedit.info", "configure", "-text", line.c_str(), nullptr);
        if (texture_image()) {
            const char *name = texture_name();
            std::string text = std::string("Texture: ") + (name ? name : "") + " (" +
                               std::to_string(texture_width) + " x " +
                               std::to_string(texture_height) + ")";
            tcl_call(".uvedit.info2", "configure", "-text", text.c_str(), nullptr);
        }
    }
    // Runs in both branches, so the script updates its controls' enabled state after every report.
    tcl_call("uv_do_sensitivity", nullptr);
}

// The labels are named by the global array UI, reached with upvar so that
// the scripts work from any call frame.
void UVEditModel::display_scale()
{
    // Rounds to two decimals. For example, a zoom of 1.23456 gives 12346 / 100 = 123.46.
    double percent = (double)(long long)(zoom_scale * 100.0 * 100.0 + 0.5) / 100.0;
    // %% becomes a literal percent sign, and catch keeps a missing label from raising a script
    // error.
    tcl_command("catch {upvar #0 UI UI2; $UI2(uv_scale) configure -text \"%g%%   \"}", percent);
}

void UVEditModel::display_angle(float degrees)
{
    tcl_command("catch {upvar #0 UI UI2; $UI2(uv_coor) configure -text \"%g deg\"}", degrees);
}

void UVEditModel::display_coords(float u, float v)
{
    tcl_command("catch {upvar #0 UI UI2; $UI2(uv_coor) configure -text \"%.3f %.3f\"}", u, v);
}

// ---------------------------------------------------------------------------
// The undo record
// ---------------------------------------------------------------------------

void refresh_current_uveditor()
{
    if (!current_uveditor)
        return;
    // calc_bb runs even when nothing was dropped, because the coordinates themselves changed and
    // the box must follow them.
    current_uveditor->forget_dead_items();
    current_uveditor->calc_bb();
    current_uveditor->redisplay();
}

UndoableUVEditCoors::UndoableUVEditCoors(listitem *surfaces, listitem *corners)
    : UndoableChangeTextureCoords(surfaces, corners)
{
}

void UndoableUVEditCoors::undo()
{
    // The base class restores the coordinates first, so the refresh sees the restored values.
    UndoableChangeTextureCoords::undo();
    refresh_current_uveditor();
}

void UndoableUVEditCoors::redo()
{
    UndoableChangeTextureCoords::redo();
    refresh_current_uveditor();
}

int add_undo_uveditor_texture_coords(const char *name, const std::vector<Surface *> &surfaces,
                                     const std::vector<svertex_t *> &corners)
{
    // The temporary lists are freed as soon as the record has been built, before it is pushed.
    listitem *surface_list = list_of_items(surfaces);
    listitem *corner_list = list_of_items(corners);
    // nothrow turns running out of memory into a 0 result with nothing pushed, instead of an
    // exception.
    auto *record = new (std::nothrow) UndoableUVEditCoors(surface_list, corner_list);
    list_free(&surface_list);
    list_free(&corner_list);
    if (!record)
        return 0;
    return add_undoable(name, record);
}
