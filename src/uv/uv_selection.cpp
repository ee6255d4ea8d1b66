// uv_selection.cpp: the editor's selection modes, select all, handing its selection to the
// program, and its view (zoom, pan, texture size).
#include "uv/uv_edit_model.h"

#include "model/bounds.h"
#include "model/prefs_values.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "view/view.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

void UVEditModel::change_select_mode(int mode)
{
    if (uv_select_mode == 0 && mode == 1) {
        selected_corners = selection_corners();
        selected_surfaces.clear();
        uv_select_mode = 1;
        calc_bb();
    } else if (uv_select_mode == 1 && mode == 0) {
        // Each corner's first edited surface, found through one table.
        std::unordered_map<svertex_t *, Surface *> surface_of;
        for (Surface *surface : edited_surfaces)
            for (listitem *link = surface->corners; link; link = link->next)
                surface_of.emplace(static_cast<svertex_t *>(link->data), surface);
        std::unordered_set<Surface *> taken;
        selected_surfaces.clear();
        for (svertex_t *corner : selected_corners) {
            auto found = surface_of.find(corner);
            if (found != surface_of.end() && taken.insert(found->second).second)
                selected_surfaces.push_back(found->second);
        }
        selected_corners.clear();
        uv_select_mode = 0;
        calc_bb();
    }
    redisplay();
}

void UVEditModel::select_all()
{
    selected_surfaces.clear();
    selected_corners.clear();
    if (uv_select_mode) {
        for (Surface *surface : edited_surfaces)
            for (listitem *link = surface->corners; link; link = link->next)
                selected_corners.push_back(static_cast<svertex_t *>(link->data));
    } else {
        selected_surfaces = edited_surfaces;
    }
    calc_bb();
    redisplay();
}

void UVEditModel::select_surfaces_in_primary_selection()
{
    if (selected_surfaces.empty()) {
        display_message("no TCE surfaces selected");
        return;
    }
    if (selectmode != kSelectSurface) {
        display_message("Change the primary select-mode to Surface for this to work");
        return;
    }
    add_undoable_change_selection("Select TCE surfaces");
    // The refresh announced below replaces the editor's lists.
    listitem *surfaces = list_of_items(selected_surfaces);
    int count = (int)selected_surfaces.size();
    ::clear_selection();
    vorl_selection_select_by_surfaces(surfaces);
    list_free(&surfaces);
    find_bounding_box();
    display_status();
    selection_changed("select_tce_surfaces");
    redraw_all();
    display_message("%d surfaces selected", count);
}

// ---------------------------------------------------------------------------
// View
// ---------------------------------------------------------------------------

namespace {

// Zooms far enough to divide by zero or overflow are never reached.
constexpr float kMinZoom = 1e-3f, kMaxZoom = 1e3f;

} // namespace

void UVEditModel::zoom(int steps)
{
    if (steps != 0) {
        double factor = prefs.zoom_accelerated
                            ? std::pow(prefs.zoom_accelerated_factor, steps)
                            : (steps > 0 ? prefs.zoom_factor_2d : 1 / prefs.zoom_factor_2d);
        double zoomed = zoom_scale * factor;
        // A huge step count overflows to infinity or underflows to zero:
        // both clamp.
        if (!std::isnan(zoomed))
            zoom_scale = (float)std::fmin(std::fmax(zoomed, kMinZoom), kMaxZoom);
    }
    display_scale();
    if (steps != 0)
        redisplay();
}

void UVEditModel::set_scale(float scale)
{
    // A zoom of zero, below zero or not a number breaks every conversion
    // from the window to texture space.
    if (!std::isfinite(scale) || scale <= 0)
        return;
    zoom_scale = scale;
    display_scale();
    redisplay();
    redraw_all();
}

void UVEditModel::view_reset()
{
    pan_x = pan_y = 0;
    zoom_scale = 1;
    redisplay();
}

void UVEditModel::update_texture_size(int width, int height)
{
    texture_width = width < 1 ? 1 : width;
    texture_height = height < 1 ? 1 : height;
    redisplay();
}
