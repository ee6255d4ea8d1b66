// drag_rules.cpp: the rules of a mouse drag that need no GL: the press decision and the drag
// geometry.
#include "view/drag_rules.h"

#include "shell/selection.h"
#include "view/drag.h"

#include <cmath>
#include <cstdlib>

namespace
{

// Cone names run from this base, one for each side 0-5, so 64 is the cone on side 0 and 69 the one
// on side 5.
constexpr int kConeBase = 64;

float coordinate(const point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Only start and code change: qualifier flags and any pick already in the plan pass through
// unchanged.
PressPlan view_drag(PressPlan plan, int code)
{
    plan.start = PressStart::kView;
    plan.code = code;
    return plan;
}

// Alt or a viewing-only view: the buttons move the view, never the scene.
PressPlan view_only_press(const PressFacts &f, PressPlan plan)
{
    // The walk camera is checked before the button, so in the perspective view any button
    // navigates it.
    if (f.perspective && f.walk_camera)
        return view_drag(plan, drag_camera_navigate);
    if (f.perspective && f.button == 1)
        return view_drag(plan, drag_camera_rotate);
    return view_drag(plan, f.button == 3 ? drag_zoom : drag_pan);
}

// Nothing under the pointer, or a selection qualifier held.
PressPlan empty_space_press(const PressFacts &f, PressPlan plan)
{
    // In a mode without selection the plan goes back untouched: kEditMode with code 0, so the edit
    // mode handles the press.
    if (!mode_is_selectable(f.mode))
        return plan;
    const int qualified = plan.add_to_selection || plan.remove_from_selection;
    // A held selection qualifier overrides nav_select, so Shift-dragging empty space in
    // perspective still draws a rubber band.
    if (f.perspective && f.nav_select && !qualified)
        return view_drag(plan, drag_camera_navigate);
    plan.start = PressStart::kRubberBand;
    plan.code = drag_rubber_band;
    return plan;
}

PressPlan side_press(const PressFacts &f, PressPlan plan)
{
    switch (f.mode) {
    case 0:
        plan.start = PressStart::kMove;
        plan.code = drag_move;
        break;
    case 1:
        plan.start = PressStart::kRotate;
        plan.code = drag_rotate;
        // Rotate returns before axis_lock is set, so rotate drags never lock to an axis; move and
        // extrude lock with Control or the preference.
        return plan;
    case 2:
        plan.start = PressStart::kExtrude;
        plan.code = drag_extrude;
        break;
    default:
        return plan;
    }
    plan.axis_lock = f.control || f.lock_move_axis;
    return plan;
}

PressPlan cone_press(const PressFacts &f, PressPlan plan)
{
    // cone_drag and locked_axis are set in every mode, but only modes 0 and 2 choose a start; in
    // mode 1 the plan stays kEditMode.
    plan.cone_drag = 1;
    plan.locked_axis = cone_axis(plan.pick.handle);
    if (f.mode == 0) {
        plan.start = PressStart::kConeMove;
        plan.code = drag_move;
    } else if (f.mode == 2) {
        plan.start = PressStart::kConeExtrude;
        plan.code = drag_extrude;
    }
    return plan;
}

} // namespace

PressPlan decide_press(const PressFacts &f, const std::function<PointerPick()> &pick)
{
    PressPlan plan;
    // Checks run in priority order. For example, mode 21 with Control+Shift gives click drawing,
    // because that check comes before paint.
    if (f.mode >= 20 && f.mode <= 22) {
        plan.start = PressStart::kClickDraw;
        return plan;
    }
    if (mode_is_selectable(f.mode) && f.shift) {
        plan.add_to_selection = f.button == 1;
        plan.remove_from_selection = f.button == 2 || f.button == 3;
    }
    if (f.control && f.shift) {
        plan.start = PressStart::kPaint;
        return plan;
    }
    if (f.alt || f.viewing_only)
        return view_only_press(f, plan);
    // Button 3 with Control pans even when Shift is held. Otherwise a qualifier on button 2 or 3
    // means removing from the selection, so the press goes on to picking.
    if ((f.button == 2 || f.button == 3) && !f.walk_camera) {
        if (f.button == 3 && f.control)
            return view_drag(plan, drag_pan);
        if (!plan.add_to_selection && !plan.remove_from_selection)
            return view_drag(plan, f.button == 2 ? drag_pan : drag_zoom);
    }

    // This is the only call to pick, made once and only after every case that does not depend on
    // the pointer has returned.
    plan.pick = pick();
    const int handle = plan.pick.handle;
    if (handle < 0) {
        // A qualifier wins over a side under the pointer: Shift on a side starts a rubber band,
        // not a move.
        if (plan.add_to_selection || plan.remove_from_selection || plan.pick.side < 0)
            return empty_space_press(f, plan);
        return side_press(f, plan);
    }
    if (is_drag_cone(handle))
        return cone_press(f, plan);
    // A non-cone handle without resize permission leaves kEditMode with code 0, but the pick is
    // kept.
    if (f.resize_allowed) {
        plan.start = PressStart::kResize;
        plan.code = drag_resize;
        plan.resize_symmetric = f.control;
    }
    return plan;
}

int is_drag_cone(int name)
{
    return name >= kConeBase && name < kConeBase + 6;
}

int cone_axis(int name)
{
    if (!is_drag_cone(name))
        return 0;
    // Offsets 0 and 3 (sides +z and -z) fall to the default and give z, matching the pairs 1/4 for
    // x and 2/5 for y.
    switch (name - kConeBase) {
    case 1:
    case 4:
        return 1;
    case 2:
    case 5:
        return 2;
    default:
        return 3;
    }
}

point3_t side_axis(int side)
{
    switch (side) {
    case 0:
        return {0, 0, 1};
    case 1:
        return {-1, 0, 0};
    case 2:
        return {0, 1, 0};
    case 3:
        return {0, 0, -1};
    case 4:
        return {1, 0, 0};
    case 5:
        return {0, -1, 0};
    default:
        return {0, 0, 0};
    }
}

int side_plane(int side, const point3_t &max, const point3_t &min, float *d)
{
    // d is the negated face coordinate: max for sides 0, 2 and 4, min for 1, 3 and 5. For example,
    // side 4 with max.x = 3 gives d = -3.
    switch (side) {
    case 0:
        *d = -max.z;
        return 1;
    case 1:
        *d = -min.x;
        return 1;
    case 2:
        *d = -max.y;
        return 1;
    case 3:
        *d = -min.z;
        return 1;
    case 4:
        *d = -max.x;
        return 1;
    case 5:
        *d = -min.y;
        return 1;
    default:
        *d = 0;
        return 0;
    }
}

int lock_threshold_passed(int dx, int dy, int threshold)
{
    // In 64 bits: a pointer far outside the window must not overflow.
    return std::llabs((long long)dx) >= threshold || std::llabs((long long)dy) >= threshold;
}

int choose_lock_axis(int side, const point3_t &moved)
{
    const float ax = std::fabs(moved.x), ay = std::fabs(moved.y), az = std::fabs(moved.z);
    switch (side) {
    case 2:
    case 5:
        // For a y face with moved (2, 0, 2), az < ax is false, so z (3) is chosen.
        return az < ax ? 1 : 3;
    case 1:
    case 4:
        return az < ay ? 2 : 3;
    default:
        return ay < ax ? 1 : 2;
    }
}

point3_t locked_point(int axis, const point3_t &q, const point3_t &start)
{
    // For axis 0 or anything outside 1-3, start comes back unchanged.
    point3_t p = start;
    if (axis == 1)
        p.x = q.x;
    else if (axis == 2)
        p.y = q.y;
    else if (axis == 3)
        p.z = q.z;
    return p;
}

point3_t unit_direction(const point3_t &from, const point3_t &to)
{
    point3_t u = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    // The negated test also catches a NaN length. For example, (3, 4, 0) has length 5 and gives
    // (0.6, 0.8, 0).
    if (!(length > 0) || !std::isfinite(length))
        return {0, 0, 0};
    return {u.x / length, u.y / length, u.z / length};
}

int IntersectionPoint(const point3_t &normal, const point3_t &from, const point3_t &to, float d,
                      point3_t *out)
{
    const point3_t u = unit_direction(from, to);
    const float nu = normal.x * u.x + normal.y * u.y + normal.z * u.z;
    if (nu == 0 || !std::isfinite(nu)) {
        *out = to;
        return 0;
    }
    // Solving n.(to + t u) + d = 0 gives t. With normal (0, 0, 1), d = -2, from the origin to (0,
    // 0, 1): t = 1 and out = (0, 0, 2).
    const float t = -(d + normal.x * to.x + normal.y * to.y + normal.z * to.z) / nu;
    *out = {to.x + t * u.x, to.y + t * u.y, to.z + t * u.z};
    // With d == 0 a hit counts even behind `to`.
    return d == 0 || t >= 0;
}

int bb_axis_plane(int axis, const point3_t &ray, const point3_t &centre, int *plane, float *d)
{
    const float rx = std::fabs(ray.x), ry = std::fabs(ray.y), rz = std::fabs(ray.z);
    int code;
    switch (axis) {
    case 1:
        // The two planes containing the x line are y (2) and z (0), and the ray's larger component
        // decides between them. Ties go to z here and to x for axes 2 and 3.
        code = ry > rz ? 2 : 0;
        break;
    case 2:
        code = rz > rx ? 0 : 1;
        break;
    case 3:
        code = ry > rx ? 2 : 1;
        break;
    default:
        return 0;
    }
    *plane = code;
    // The plane's axis: z for code 0, x for 1, y for 2.
    *d = -coordinate(centre, code == 0 ? 2 : code == 1 ? 0 : 1);
    return 1;
}

float drag_rotate_degrees(int dx, double degrees_per_pixel)
{
    // For example, dx 30 at 0.5 gives 15 degrees, while a rate of 0 or less gives 30.
    const double rate = degrees_per_pixel > 0 ? degrees_per_pixel : 1.0;
    return (float)(dx * rate);
}

WalkRates walk_rates(int button, int start_x, int start_y, int x, int y, double move_speed,
                     double turn_speed)
{
    WalkRates rates;
    // The differences are taken in double so that extreme coordinates cannot overflow int. For
    // example, from (100, 100) to (90, 80) with move_speed 0.1, button 1 gives moverate 2.
    const double across = (double)start_x - x;
    const double up = (double)start_y - y;
    switch (button) {
    case 1:
        rates.moverate = (float)(move_speed * up);
        rates.turnrate = (float)(turn_speed * across);
        break;
    case 2:
        rates.uprate = (float)(move_speed * up);
        rates.siderate = (float)(move_speed * across);
        break;
    case 3:
        rates.tiltrate = (float)(turn_speed * up);
        rates.turnrate = (float)(turn_speed * across);
        break;
    default:
        // An unknown button leaves all rates at zero.
        break;
    }
    return rates;
}

int mode_after_release(int code, int mode_at_press, int preserve)
{
    // The click-drawn codes return themselves, whatever mode was active at the press.
    if (code >= 20 && code <= 22)
        return code;
    const int drew =
        (code >= 23 && code <= 31) || code == 33 || code == drag_extrude || code == draw_finished;
    // For example, code 25 gives 0 without preserve and mode_at_press with it.
    if (drew && !preserve)
        return 0;
    return mode_at_press;
}
