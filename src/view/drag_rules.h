// drag_rules.h: the rules of a mouse drag that need no GL and no view: which
// drag a press starts, the box-side planes and axes, the axis lock, the
// rotate angle, the walk rates and the edit mode after a release.
#pragma once

#include "shell/selection.h"

#include <functional>

// What lies under the pointer at a press: the side of the selection's box
// (0 +z, 1 -x, 2 +y, 3 -z, 4 +x, 5 -y) and the handle (a resize handle's
// name, a cone 64-69), each -1 for none.
struct PointerPick {
    int side = -1;
    int handle = -1;
};

// Everything a press is decided from besides what lies under the pointer.
struct PressFacts {
    int mode = 0;   // the edit mode
    int button = 1; // 1-3
    int shift = 0, control = 0, alt = 0;
    int perspective = 0;    // the view is the perspective one
    int walk_camera = 0;    // the view's camera is a walk camera
    int viewing_only = 0;   // the view only looks: no editing in it
    int nav_select = 0;     // preference: empty-space drags in 3D turn the camera
    int lock_move_axis = 0; // preference: moves and extrudes lock to one axis
    // The selection offers resize handles in this view.
    int resize_allowed = 0;
};

// What a press starts.
enum class PressStart {
    kClickDraw,   // click-drawn modes: nothing at the press
    kPaint,       // Control and Shift: the drag paints a selection
    kView,        // pan, zoom or a camera turn (code says which)
    kRubberBand,  // a selection rectangle
    kMove,        // the selection, on the plane of the pressed side
    kExtrude,     // an extrusion, then moved like kMove
    kRotate,      // the selection, about the pressed side's axis
    kConeMove,    // the selection, along the cone's axis
    kConeExtrude, // an extrusion, then moved along the cone's axis
    kResize,      // the selection's box by a handle
    kEditMode,    // nothing of the drag's own: the edit mode goes on
};

struct PressPlan {
    PressStart start = PressStart::kEditMode;
    int code = 0; // the drag code the edit mode gives way to (0: none)
    int add_to_selection = 0, remove_from_selection = 0;
    int axis_lock = 0; // move and extrude: lock to one axis
    int cone_drag = 0;
    int locked_axis = 0; // cone drags: 1 x, 2 y, 3 z
    int resize_symmetric = 0;
    PointerPick pick; // as found (-1s when the press was decided before picking)
};

// The press of a button in a view, decided whole (the table of the drag
// codes is DragCode in drag.h):
//
//   edit mode   button / qualifiers          under the pointer   drag
//   20-22       any                          -                   none (click drawing)
//   any         Control+Shift                -                   paint select
//   any         Alt, or a viewing-only view:
//                 perspective, walk camera   -                   109 navigate
//                 perspective, button 1      -                   107 camera turn
//                 button 1 or 2              -                   105 pan
//                 button 3                   -                   106 zoom
//   any         button 3 + Control (no walk) -                   105 pan
//   any         button 2 / 3, no selection
//               qualifier (no walk camera)   -                   105 / 106
//   0-2         Shift (adds with button 1,   no handle           99 rubber band
//               removes with 2 or 3)
//   0-2         -                            nothing             99 rubber band (109 in the
//                                                                perspective view with
//                                                                nav_select)
//   0 / 1 / 2   -                            a side              100 move / 102 rotate /
//                                                                103 extrude
//   0 / 2       -                            a cone              100 / 103 along its axis
//   any         -                            a resize handle     101 resize
//   other modes (drawing): the edit mode goes on.
//
// pick is called at most once, only when the press depends on what lies
// under the pointer.
PressPlan decide_press(const PressFacts &facts, const std::function<PointerPick()> &pick);

// 1 for the names of the drag cones (64 + the side they stand on).
int is_drag_cone(int name);
// The axis a cone drags along: 1 x (65, 68), 2 y (66, 69), 3 z (64, 67);
// 0 for another name.
int cone_axis(int name);
// The outward normal of a side of the box; (0, 0, 0) for no side.
point3_t side_axis(int side);
// The plane of a side of the box max, min as n.X + d = 0, n the side's
// axis (its plane code is the side): the d. Results: 0 for a side outside
// 0-5 (d 0 then).
int side_plane(int side, const point3_t &max, const point3_t &min, float *d);

// The axis lock. Before an axis is chosen the pointer must have left the
// press by threshold pixels in x or y; then the axis (1 x, 2 y, 3 z) is the
// one of the two in the pressed side's plane along which the point has
// moved farther from where the drag started (ties to the second of the two,
// as listed: x or z for sides 2 and 5, y or z for 1 and 4, x or y for 0 and
// 3; a side outside 0-5 has the plane z).
int lock_threshold_passed(int dx, int dy, int threshold);
int choose_lock_axis(int side, const point3_t &moved);
// q with only the locked axis's coordinate kept, the others from start.
point3_t locked_point(int axis, const point3_t &q, const point3_t &start);

// The unit direction from `from` to `to`; (0, 0, 0) when they coincide or
// the length is not finite.
point3_t unit_direction(const point3_t &from, const point3_t &to);
// The ray from `from` through `to` against the plane normal.X + d = 0:
// out = to + t u, u the ray's unit direction. Results: 1 on a hit, with d
// != 0 only at or beyond `to` (t >= 0); 0 when the ray runs parallel to the
// plane or has no direction (out = to).
int IntersectionPoint(const point3_t &normal, const point3_t &from, const point3_t &to, float d,
                      point3_t *out);

// The pick ray meets the line through the box centre along axis (1-3) in
// one of two axis planes through the centre: the plane code (0 z, 1 x, 2 y)
// and d of the plane the ray crosses more steeply. Results: 0 for another
// axis.
int bb_axis_plane(int axis, const point3_t &ray, const point3_t &centre, int *plane, float *d);

// The turn of a rotate drag, degrees: dx pixels at degrees_per_pixel (1
// when that is not above 0).
float drag_rotate_degrees(int dx, double degrees_per_pixel);

// The walk camera's rates while a button drags from (start_x, start_y) to
// (x, y): button 1 moves and turns, 2 rises and slides, 3 tilts and turns.
struct WalkRates {
    float moverate = 0, turnrate = 0, uprate = 0, siderate = 0, tiltrate = 0;
};
WalkRates walk_rates(int button, int start_x, int start_y, int x, int y, double move_speed,
                     double turn_speed);

// The edit mode after the release of a drag of that code (or edit mode):
// the click-drawn modes stay; drawing, a finished drawing and an extrusion
// go back to move (0) unless preserve (drawmode_preserve) is set; anything
// else returns to the mode at the press.
int mode_after_release(int code, int mode_at_press, int preserve);
