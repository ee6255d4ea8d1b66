// uv_mouse.h: the texture-coordinate editor's mouse arithmetic, free of GL and
// Tk: hit testing of the selection box and its handles, what a press starts,
// the resize, move and rotate rules, the drag previews in window pixels and
// the reading of GL_SELECT hit records.
#pragma once

#include <cstdint>
#include <vector>

// Drag modes of the editor, from the press to the release; 0 is no drag
// (uv_drag_none of the editor's state).
enum UVDragMode {
    uv_drag_zoom = 1,
    uv_drag_pan = 2,
    uv_drag_rubber_band = 3,
    uv_drag_move = 4,
    uv_drag_resize = 5,
    uv_drag_rotate = 6,
};

// Handle bits (also the pointer-shape codes of VorlWin::set_cursor): 1 top,
// 2 bottom, 4 left, 8 right, 16 side middle; 64 moves, 65 rotates.
enum UVHandleCode {
    uv_handle_top = 1,
    uv_handle_bottom = 2,
    uv_handle_left = 4,
    uv_handle_right = 8,
    uv_handle_side = 16,
    uv_code_move = 64,
    uv_code_rotate = 65,
};

// The selection box in whole window pixels: left and right x, top and
// bottom y (top is max v).
struct UVBoxPixels {
    int left, top, right, bottom;
};

// The box from the window positions of two opposite corners (the u, v to
// window transform of its min and max corners), truncated toward zero.
UVBoxPixels uv_box_pixels(float xa, float ya, float xb, float yb);

// The grown rectangle (box widened by margin on every side), edges
// included. Results: 1 when (x, y) lies in it.
int uv_in_grown_box(const UVBoxPixels &box, int margin, int x, int y);

// Hit testing of the handles of a box with extent, in the fixed order top-left
// 5, top-right 9, bottom-left 6, bottom-right 10, top 17, bottom 18, left 20,
// right 24 (squares of side handle_size inside the grown rectangle); then the
// box proper. Results: 1 with *code a handle code or 65 (the margin, rotate);
// 0 inside the box proper, and always 0 for a box without extent.
int uv_is_in_handle(const UVBoxPixels &box, int has_extent, int margin, int handle_size, int x,
                    int y, int *code);

// The pointer shape while no button is held: 0 outside the grown box (or with
// no valid box), a handle code, 65 in the margin, else 64 (move).
int uv_hover_code(const UVBoxPixels &box, int box_valid, int has_extent, int margin,
                  int handle_size, int x, int y);

// What a press starts.
struct UVPress {
    int mode;            // UVDragMode, 0 for none
    int handle;          // handle code of a resize or rotate, else 0
    int add_to_selection;
    int remove_from_selection;
};

// The press rule: Shift with button 1 adds, with buttons 2 and 3 removes,
// both by rubber band; button 1 outside the grown box bands, on a handle
// resizes, in the margin rotates, else moves; button 2 pans; button 3 pans
// with Control, else zooms; other buttons start nothing. handle_hit and
// handle_code are uv_is_in_handle's answers at the press.
UVPress uv_press_rule(int button, int shift, int control, int in_grown_box, int handle_hit,
                      int handle_code);

// One axis of a resize: the box [lo, hi] with its hi edge dragged by delta
// (edge 1), its lo edge (edge -1) or neither (edge 0); about the centre when
// centred (the caller doubles delta). The size never goes below 0; the
// factor is 1 for a box of size 0.
struct UVAxisScale {
    float factor;
    float anchor;
};
UVAxisScale uv_axis_resize(float lo, float hi, float delta, int edge, int centred);

// The resize rule in u, v for a handle dragged by (dx, dy) window pixels at
// zoom s in a W x H texture space, on the box [min_u, max_u] x [min_v,
// max_v]: factors (su, sv) and the fixed point (au, av). Centred: the travel
// counts twice about the centre, and a corner handle takes the mean of both
// factors.
struct UVScale {
    float su, sv;
    float au, av;
};
UVScale uv_resize_rule(int dx, int dy, int handle, int centred, float zoom, int width, int height,
                       float min_u, float min_v, float max_u, float max_v);

// The same rule in window pixels for the preview: the rectangle a release
// at this travel gives, as left, top, right, bottom.
struct UVRect {
    float left, top, right, bottom;
};
UVRect uv_resize_preview(const UVRect &box, int dx, int dy, int handle, int centred);

// A move drag of (dx, dy) pixels at zoom s: du = dx/s/W, dv = -dy/s/H.
void uv_move_delta(int dx, int dy, float zoom, int width, int height, float *du, float *dv);

// The rotate drag's angle in degrees: horizontal travel times the degrees
// per pixel, in single precision.
float uv_rotate_degrees(int dx, float degrees_per_pixel);

// The four corners of a window rectangle turned by degrees about its centre
// (x' = x cos - y sin, y' = x sin + y cos: clockwise on screen), in the order
// top-left, top-right, bottom-right, bottom-left.
void uv_rotated_corners(const UVRect &box, float degrees, float out_x[4], float out_y[4]);

// The names of a GL_SELECT buffer of buffer_words words holding hits records
// (count, depth min, depth max, names), in order; names at or above limit
// are skipped, and the walk stops at a record that does not fit.
std::vector<uint32_t> uv_hit_names(int hits, const uint32_t *buffer, int buffer_words,
                                   uint32_t limit);
