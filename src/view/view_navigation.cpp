// view_navigation.cpp: zoom, pan, centre and fit of a view.
#include "view/view.h"

#include <cmath>
#include <cstdio>

namespace {

float component(const point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The model axes (0 x, 1 y, 2 z) an orthographic view shows across and up
// the screen. Results: 0 for the perspective view and unknown codes.
int visible_axes(int projection, int *h, int *v)
{
    switch (projection) {
    case 0:
    case 3:
        *h = 0;
        *v = 1;
        return 1;
    case 1:
    case 4:
        *h = 2;
        *v = 1;
        return 1;
    case 2:
    case 5:
        *h = 0;
        *v = 2;
        return 1;
    default:
        return 0;
    }
}

// A zoom that would leave the scale at zero, negative, or not a number
// would turn every later pixel-to-model conversion into inf or NaN.
int usable_scale(double s)
{
    return s > 0 && std::isfinite(s);
}

void widget_size(VorlViewWin *view, int *w, int *h)
{
    // An unbound view has no widget to ask: its cached size stands in.
    if (view->togl) {
        view->get_size(w, h);
    } else {
        *w = view->window_width;
        *h = view->window_height;
    }
}

// Zooms an orthographic view so that the extent (model units per axis)
// fills the widget by fit_view_factor, then centres it on centre. A widget
// without size, or an extent flat on both visible axes, keeps the scale.
// Results: 1 when a zoom was worked out, 0 when the view was only centred.
int fit_to(VorlViewWin *view, const point3_t &extent, const point3_t &centre)
{
    int fitted = 0;
    int w = 0, h = 0, ha = 0, va = 0;
    widget_size(view, &w, &h);
    if (w > 0 && h > 0 && visible_axes(view->projection, &ha, &va)) {
        const double across = component(extent, ha) * view->scale;
        const double up = component(extent, va) * view->scale;
        double m = 0;
        if (across != 0) {
            m = w / across;
            fitted = 1;
        }
        if (up != 0) {
            const double ratio = h / up;
            if (!fitted || ratio < m)
                m = ratio;
            fitted = 1;
        }
        if (fitted && m != 1) {
            const float s = float(view->scale * m * prefs.fit_view_factor);
            if (usable_scale(s))
                view->scale = s;
        }
    }
    view->goto_point(&centre);
    return fitted;
}

// Zooms about the window centre by f (or by 1/f when divide is set).
void scale_by(VorlViewWin *view, double f, int divide, const char *unknown_line)
{
    if (!usable_scale(f))
        return;
    const float s = float(divide ? view->scale / f : view->scale * f);
    if (!usable_scale(s))
        return;
    view->scale = s;
    int ha, va;
    if (visible_axes(view->projection, &ha, &va)) {
        for (int axis : {ha, va})
            view->origin[axis] = float(divide ? view->origin[axis] / f : view->origin[axis] * f);
    } else {
        printf("%s\n", unknown_line);
    }
}

} // namespace

void VorlViewWin::scale_view_nr(float f)
{
    scale_by(this, f, 0, "unknown proj scale_win_nr");
}

void VorlViewWin::scale_view(float f)
{
    scale_view_nr(f);
    redraw();
}

void VorlViewWin::scale_view2_nr(float f)
{
    scale_by(this, f, 1, "unknown proj scale_win2_nr");
}

void VorlViewWin::scale_view2(float f)
{
    scale_view2_nr(f);
    redraw();
}

void VorlViewWin::move_view(float dx, float dy)
{
    switch (projection) {
    case 0:
        origin[0] += dx;
        origin[1] -= dy;
        break;
    case 1:
        origin[2] += dx;
        origin[1] -= dy;
        break;
    case 2:
        origin[0] += dx;
        origin[2] += dy;
        break;
    case 3:
        origin[0] -= dx;
        origin[1] -= dy;
        break;
    case 4:
        origin[2] -= dx;
        origin[1] -= dy;
        break;
    case 5:
        origin[0] += dx;
        origin[2] -= dy;
        break;
    case 6: {
        // The pan divides by the camera's scale; a zero scale cannot pan.
        if (!camera || camera->scale == 0 || !std::isfinite(camera->scale))
            return;
        const float k = camera->scale;
        camera->offset.x -= std::trunc(dx) / 100.0f / k;
        camera->offset.y += std::trunc(dy) / 100.0f / k;
        break;
    }
    default:
        printf("unknown proj move_view\n");
        break;
    }
    redraw();
}

void VorlViewWin::goto_point(const point3_t *p)
{
    origin[0] = -p->x * scale;
    origin[1] = -p->y * scale;
    origin[2] = -p->z * scale;
}

void VorlViewWin::goto_selected()
{
    const point3_t centre = currentselection ? currentselection->centre : point3_t{0, 0, 0};
    if (projection == 6) {
        if (camera)
            camera->look_at(&centre);
    } else {
        goto_point(&centre);
    }
    redraw();
}

void VorlViewWin::reset()
{
    origin[0] = origin[1] = origin[2] = 0;
    scale = 100.0f;
    if (camera)
        camera->reset();
}

void VorlViewWin::fit_all()
{
    if (!world)
        return;
    point3_t max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    point3_t min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    if (find_object_bound(world, &max, &min) < 2)
        return;
    if (projection == 6) {
        if (camera)
            camera->view_all();
        redraw();
        return;
    }
    point3_t size, centre;
    find_box_size(&max, &min, &size);
    find_box_centre(&max, &min, &centre);
    fit_to(this, size, centre);
    redraw();
}

void VorlViewWin::fit_selected()
{
    if (!currentselection || !currentselection->valid) {
        display_message("fit selection: nothing is selected");
        return;
    }
    if (projection == 6) {
        if (camera)
            camera->view_selection();
        redraw();
        return;
    }
    const int fitted = fit_to(this, currentselection->size, currentselection->centre);
    redraw();
    redraw();
    if (fitted)
        display_message("viewing selection");
}

void vorl_view_fit_selected(int id)
{
    if (VorlViewWin *view = vorl_winid_to_view(id))
        view->fit_selected();
}
