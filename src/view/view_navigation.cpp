// view_navigation.cpp: zoom, pan, centre and fit of a view.
#include "view/view.h"
#include "model/bounds.h"
#include "model/camera.h"
#include "model/prefs_values.h"
#include "model/world.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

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

// A zoom that would leave the scale at zero (or so small that pixels
// become infinite distances), negative, infinite or not a number would
// turn every later pixel-to-model conversion into inf or NaN. Checked in
// double, before the float scale can overflow.
int usable_scale(double s)
{
    return s >= FLT_MIN && s <= FLT_MAX;
}

// The largest pixel offset of the origin a view keeps. Far below FLT_MAX,
// so that a point as far on the other side still maps to a finite pixel.
constexpr double kOriginLimit = FLT_MAX / 4;

constexpr double kPi = 3.14159265358979323846;

// A box from its corners in double: a float centre or size of corners far
// apart (a model out at 1e38) overflows to infinity.
struct Box {
    double centre[3];
    double size[3];
};

Box box_of(const point3_t &max, const point3_t &min)
{
    const float hi[3] = {max.x, max.y, max.z}, lo[3] = {min.x, min.y, min.z};
    Box box;
    for (int axis = 0; axis < 3; axis++) {
        box.centre[axis] = (double(hi[axis]) + lo[axis]) / 2;
        box.size[axis] = std::fabs(double(hi[axis]) - lo[axis]);
    }
    return box;
}

// Places the origin so that the point lies at the window centre. A point
// too far out for the scale lowers the scale until its origin fits, so the
// view never holds an infinite origin. A point that is not finite leaves
// the view as it is.
void centre_on(VorlViewWin *view, const double p[3])
{
    double farthest = 0;
    for (int axis = 0; axis < 3; axis++) {
        if (!std::isfinite(p[axis]))
            return;
        farthest = std::fmax(farthest, std::fabs(p[axis] * view->scale));
    }
    if (farthest > kOriginLimit) {
        const double s = view->scale * (kOriginLimit / farthest);
        if (!usable_scale(s))
            return;
        view->scale = float(s);
    }
    for (int axis = 0; axis < 3; axis++)
        view->origin[axis] = float(-p[axis] * view->scale);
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

// Zooms an orthographic view so that the box fills the widget by
// fit_view_factor, then centres it on the box. A widget without size, or a
// box flat on both visible axes, keeps the scale.
// Results: 1 when a zoom was worked out, 0 when the view was only centred.
int fit_to(VorlViewWin *view, const Box &box)
{
    int fitted = 0;
    int w = 0, h = 0, ha = 0, va = 0;
    widget_size(view, &w, &h);
    if (w > 0 && h > 0 && visible_axes(view->projection, &ha, &va)) {
        const double across = box.size[ha] * view->scale;
        const double up = box.size[va] * view->scale;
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
            const double s = view->scale * m * prefs.fit_view_factor;
            if (usable_scale(s))
                view->scale = float(s);
        }
    }
    centre_on(view, box.centre);
    return fitted;
}

// Sets the orbit camera's distance so that the whole box shows: its
// bounding sphere fills fit_view_factor of the field of view across the
// window's narrower side, and the camera stands outside it. The model is
// drawn scaled by the camera's scale and then moved init3d away from the
// eye, so the camera stands |init3d| / scale from the orbit origin. A
// walk camera, a box of no size, a widget without size or an eye at the
// orbit origin keep the scale.
void fit_orbit_distance(VorlViewWin *view, const Box &box)
{
    VorlCamera *camera = view->camera;
    if (!camera || camera->is_walk_vehicle())
        return;
    const double radius = std::hypot(box.size[0], box.size[1], box.size[2]) / 2;
    const double eye = std::hypot(prefs.init3d_x, prefs.init3d_y, prefs.init3d_z);
    int w = 0, h = 0;
    widget_size(view, &w, &h);
    if (!(radius > 0) || !std::isfinite(radius) || !(eye > 0) || !std::isfinite(eye) || w <= 0 ||
        h <= 0)
        return;
    // The field of view spans the longer side (clamped as it is drawn).
    const double fov = std::isfinite(camera->fov) ? std::fmin(179, std::fmax(1, camera->fov)) : 50;
    const double narrow = double(std::min(w, h)) / std::max(w, h);
    const double half = std::atan(std::tan(fov / 2 * kPi / 180) * narrow);
    const double fill = std::fmin(1.0, std::fmax(0.01, prefs.fit_view_factor));
    const double s = fill * eye * std::sin(half) / radius;
    if (usable_scale(s))
        camera->scale = float(s);
}

// Zooms about the window centre by f (or by 1/f when divide is set).
void scale_by(VorlViewWin *view, double f, int divide, const char *unknown_line)
{
    if (!usable_scale(f))
        return;
    const double s = divide ? view->scale / f : double(view->scale) * f;
    if (!usable_scale(s))
        return;
    int ha, va;
    const int orthographic = visible_axes(view->projection, &ha, &va);
    double origin[2] = {0, 0};
    if (orthographic) {
        // Zooming in far from the model's origin moves the origin out: a
        // step it cannot take finitely is not taken.
        for (int i = 0; i < 2; i++) {
            const float o = view->origin[i == 0 ? ha : va];
            origin[i] = divide ? o / f : double(o) * f;
            if (!(std::fabs(origin[i]) <= kOriginLimit))
                return;
        }
    }
    view->scale = float(s);
    if (orthographic) {
        view->origin[ha] = float(origin[0]);
        view->origin[va] = float(origin[1]);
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

void VorlViewWin::zoom_step(float factor, int in)
{
    if (projection != 6) {
        if (in)
            scale_view_nr(factor);
        else
            scale_view2_nr(factor);
        return;
    }
    if (!camera || camera->is_walk_vehicle() || !usable_scale(factor))
        return;
    if (!usable_scale(in ? double(camera->scale) * factor : camera->scale / double(factor)))
        return;
    if (in)
        camera->scale_mult(factor);
    else
        camera->scale_div(factor);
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
    const double at[3] = {p->x, p->y, p->z};
    centre_on(this, at);
}

void VorlViewWin::goto_selected()
{
    VorlSelection *selection = currentselection;
    const point3_t nothing = selection ? selection->centre : point3_t{0, 0, 0};
    const Box box = selection && selection->valid ? box_of(selection->max, selection->min)
                                                  : box_of(nothing, nothing);
    if (projection == 6) {
        const point3_t centre = {float(box.centre[0]), float(box.centre[1]),
                                 float(box.centre[2])};
        if (camera)
            camera->look_at(&centre);
    } else {
        centre_on(this, box.centre);
    }
    request_redraw();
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
        if (camera) {
            camera->view_all();
            fit_orbit_distance(this, box_of(max, min));
        }
        request_redraw();
        return;
    }
    fit_to(this, box_of(max, min));
    request_redraw();
}

void VorlViewWin::fit_selected()
{
    if (!currentselection || !currentselection->valid) {
        display_message("fit selection: nothing is selected");
        return;
    }
    if (projection == 6) {
        if (camera) {
            camera->view_selection();
            fit_orbit_distance(this, box_of(currentselection->max, currentselection->min));
        }
        request_redraw();
        return;
    }
    const int fitted = fit_to(this, box_of(currentselection->max, currentselection->min));
    // One frame: a second one would show the same picture again.
    request_redraw();
    if (fitted)
        display_message("viewing selection");
}

void vorl_view_fit_selected(int id)
{
    if (VorlViewWin *view = vorl_winid_to_view(id))
        view->fit_selected();
}
