// uv_edits.cpp: the editor's numeric edits of the selected texture coordinates: flip, rotate,
// move, snap, stretch, size and remap, each one undoable step.
#include "uv/uv_edit_model.h"

#include "model/finite_numbers.h"
#include "model/prefs_values.h"
#include "model/texture_mapping.h"
#include "shell/scene_commands.h"
#include "shell/transform.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// An edit of an empty selection: no step, and a line that says why.
bool refuse_empty(int box_valid, const char *what)
{
    if (!box_valid)
        display_message("%s: nothing selected", what);
    return !box_valid;
}

// A move by nothing: no step (the sums would still pick up rounding).
bool refuse_no_move(float du, float dv)
{
    if (du == 0 && dv == 0)
        display_message("move texture coords: they are there already");
    return du == 0 && dv == 0;
}

} // namespace

void UVEditModel::flip_selection(int horizontal)
{
    if (refuse_empty(box_valid, "flip texture coords"))
        return;
    push_coords_record("flip texture coords");
    // The stored box, valid or not: an empty selection has nothing to move.
    float cu = (box_min_u + box_max_u) / 2, cv = (box_min_v + box_max_v) / 2;
    for (svertex_t *corner : selection_corners()) {
        if (horizontal)
            corner->u = 2 * cu - corner->u;
        else
            corner->v = 2 * cv - corner->v;
    }
    finish_edit();
}

void UVEditModel::rotate_selection_about_centre(float degrees)
{
    if (refuse_non_finite("uv_rotate", {degrees}) ||
        refuse_empty(box_valid, "rotate texture coords"))
        return;
    // Turned by nothing, the coordinates would still pick up rounding.
    if (degrees == 0) {
        display_message("rotate texture coords: a turn of 0 degrees changes nothing");
        return;
    }
    push_coords_record("rotate texture coords");
    float cu = (box_min_u + box_max_u) / 2, cv = (box_min_v + box_max_v) / 2;
    if (uv_select_mode)
        svlist_rotate(selected_corners, cu, cv, degrees);
    else
        surfacelist_rotate_uv(selected_surfaces, cu, cv, degrees);
    finish_edit();
}

void UVEditModel::move_selection_to(float u, float v)
{
    if (refuse_non_finite("uv_move_to", {u, v}) ||
        refuse_empty(box_valid, "move texture coords"))
        return;
    float cu = (box_min_u + box_max_u) / 2, cv = (box_min_v + box_max_v) / 2;
    if (refuse_no_move(u - cu, v - cv))
        return;
    push_coords_record("move texture coords");
    translate_selected_uvs(u - cu, v - cv);
    finish_edit();
}

void UVEditModel::move_selection(float du, float dv)
{
    if (refuse_non_finite("uv_move_relative", {du, dv}) ||
        refuse_empty(box_valid, "move texture coords") || refuse_no_move(du, dv))
        return;
    push_coords_record("move texture coords");
    translate_selected_uvs(du, dv);
    finish_edit();
}

void UVEditModel::selected_snap_to_side(const char *side)
{
    if (refuse_empty(box_valid, "move texture coords"))
        return;
    float du = 0, dv = 0;
    if (!strcmp(side, "left"))
        du = -box_min_u;
    else if (!strcmp(side, "right"))
        du = 1 - box_max_u;
    else if (!strcmp(side, "bottom"))
        dv = -box_min_v;
    else if (!strcmp(side, "top"))
        dv = 1 - box_max_v;
    else {
        display_message("uv_snap_to_side: the side must be top, bottom, left or right");
        return;
    }
    if (refuse_no_move(du, dv))
        return;
    push_coords_record("move texture coords");
    translate_selected_uvs(du, dv);
    finish_edit();
}

void UVEditModel::selected_snap_to_edges(int flags)
{
    if (refuse_empty(box_valid, "size texture coords"))
        return;
    float width = box_max_u - box_min_u, height = box_max_v - box_min_v;
    if (width == 0)
        width = 0.5f;
    if (height == 0)
        height = 0.5f;
    push_coords_record("size texture coords");
    for (svertex_t *corner : selection_corners()) {
        if (flags & 1)
            corner->u = (corner->u - box_min_u) / width;
        if (flags & 2)
            corner->v = (corner->v - box_min_v) / height;
    }
    finish_edit();
}

void UVEditModel::selected_size_to(float width, float height)
{
    if (refuse_non_finite("uv_size_to", {width, height}) ||
        refuse_empty(box_valid, "size-to texture coords"))
        return;
    float box_width = box_max_u - box_min_u, box_height = box_max_v - box_min_v;
    // A box without extent along an axis cannot be sized along it.
    float su = box_width == 0 ? 1 : width / box_width;
    float sv = box_height == 0 ? 1 : height / box_height;
    if (refuse_non_finite("uv_size_to", {su, sv}))
        return;
    float cu = (box_min_u + box_max_u) / 2, cv = (box_min_v + box_max_v) / 2;
    push_coords_record("size-to texture coords");
    for (svertex_t *corner : selection_corners()) {
        corner->u = (corner->u - cu) * su + cu;
        corner->v = (corner->v - cv) * sv + cv;
    }
    finish_edit();
}

void UVEditModel::selected_snap_together()
{
    if (selected_corners.empty()) {
        printf("select some svs first\n");
        return;
    }
    push_coords_record("snap texture coords");
    float sum_u = 0, sum_v = 0;
    for (svertex_t *corner : selected_corners) {
        sum_u += corner->u;
        sum_v += corner->v;
    }
    float u = sum_u / selected_corners.size(), v = sum_v / selected_corners.size();
    for (svertex_t *corner : selected_corners) {
        corner->u = u;
        corner->v = v;
    }
    finish_edit();
}

namespace {

// One of the two scale factors of a planar mapping from axes a and b, t
// being a's extent over b's in texture pixels.
void keep_ratio_of(float da, float db, float t, float *sa, float *sb)
{
    if (t == 0 || da <= db)
        *sa = t;
    else
        *sb = 1 / t;
}

// The scale factors that keep the selection's proportions in texture
// pixels for a planar mapping code; aspect is texture width / height. An
// axis without extent is left to the mapping (which puts it at 0).
point3_t keep_ratio_scale(int code, const point3_t &extent, float aspect)
{
    point3_t scale = {1, 1, 1};
    float dx = extent.x, dy = extent.y, dz = extent.z;
    if ((code == 0 || code == 3) && dy > 0) {
        keep_ratio_of(dx, dy, (dx / dy) / aspect, &scale.x, &scale.y);
    } else if ((code == 1 || code == 4) && dz > 0) {
        float t = (dy / dz) * aspect;
        if (t != 0 && dz < dy)
            scale.z = 1 / t;
        else
            scale.y = t;
    } else if ((code == 2 || code == 5) && dz > 0) {
        keep_ratio_of(dx, dz, (dx / dz) / aspect, &scale.x, &scale.z);
    }
    return scale;
}

} // namespace

void UVEditModel::remap_selected_surfaces(int code)
{
    if (selected_surfaces.empty()) {
        printf("no surfaces selected\n");
        return;
    }
    push_coords_record("remap texture coords");
    point3_t min = {0, 0, 0}, max = {0, 0, 0};
    bool any = false;
    for (Surface *surface : selected_surfaces) {
        for (listitem *link = surface->corners; link; link = link->next) {
            const point3_t &p = static_cast<svertex_t *>(link->data)->vertex->position;
            if (!any) {
                min = max = p;
                any = true;
                continue;
            }
            min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
            max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
        }
    }
    point3_t scale = {1, 1, 1};
    if (prefs.uv_map_keep_ratio)
        scale = keep_ratio_scale(code, {max.x - min.x, max.y - min.y, max.z - min.z},
                                 (float)texture_width / (float)texture_height);
    listitem *surfaces = list_of_items(selected_surfaces);
    surfaces_calc_texture_coors_bound(surfaces, code, &min, &max, &scale);
    list_free(&surfaces);
    finish_edit();
}
