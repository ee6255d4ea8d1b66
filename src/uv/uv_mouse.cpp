// uv_mouse.cpp: hit testing, the press rule and the drag arithmetic of the
// texture-coordinate editor, in window pixels and u, v.
#include "uv/uv_mouse.h"

#include <algorithm>
#include <cmath>

namespace
{

// (x, y) in the rectangle from (left, top) of that size, edges included.
int in_rect(int x, int y, int left, int top, int width, int height)
{
    // Both edges are included, so a rectangle of width w covers w + 1 pixel columns.
    return x >= left && x <= left + width && y >= top && y <= top + height;
}

// These are the codes of the four corner squares in uv_is_in_handle.
int is_corner(int handle)
{
    return handle == 5 || handle == 6 || handle == 9 || handle == 10;
}

// Factors of both axes with the centred-corner mean applied.
void mean_for_centred_corner(int handle, int centred, float *a, float *b)
{
    // Only a centred corner drag averages the two factors: factors 2 and 1 both become 1.5, so the
    // box keeps its proportions.
    if (centred && is_corner(handle)) {
        const float mean = (*a + *b) * 0.5f;
        *a = mean;
        *b = mean;
    }
}

} // namespace

UVBoxPixels uv_box_pixels(float xa, float ya, float xb, float yb)
{
    // Truncated to int, then ordered, so either corner can come first: xa 10.7 and xb 3.2 give
    // left 3 and right 10.
    const int x0 = (int)xa, x1 = (int)xb, y0 = (int)ya, y1 = (int)yb;
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

int uv_in_grown_box(const UVBoxPixels &box, int margin, int x, int y)
{
    return in_rect(x, y, box.left - margin, box.top - margin, box.right - box.left + 2 * margin,
                   box.bottom - box.top + 2 * margin);
}

// A box without extent has no handles, so the result is 0 with code 0. Otherwise the eight squares
// are tried in order and the first match wins. A point inside the box itself gives 0 (move).
// Anything else in the grown band gives the rotate code. The caller must first check the point is
// in the grown box, as mousepress and uv_hover_code do.
int uv_is_in_handle(const UVBoxPixels &box, int has_extent, int margin, int handle_size, int x,
                    int y, int *code)
{
    *code = 0;
    if (!has_extent)
        return 0;
    const int width = box.right - box.left + 2 * margin;
    const int height = box.bottom - box.top + 2 * margin;
    const int left = box.left - margin, top = box.top - margin;
    // Right and bottom squares start handle_size in from the grown edge, so they sit inside it:
    // right 100, margin 4 and size 6 put the square at x 98 to 104.
    const int right = box.right + margin - handle_size;
    const int bottom = box.bottom + margin - handle_size;
    // Centres the middle squares: left 10, width 100 and size 6 give x 57.
    const int middle_x = left + width / 2 - handle_size / 2;
    const int middle_y = top + height / 2 - handle_size / 2;
    const struct {
        int x, y, code;
    } squares[] = {
        {left, top, 5},       {right, top, 9},       {left, bottom, 6},    {right, bottom, 10},
        {middle_x, top, 17},  {middle_x, bottom, 18}, {left, middle_y, 20}, {right, middle_y, 24},
    };
    for (const auto &square : squares) {
        if (in_rect(x, y, square.x, square.y, handle_size, handle_size)) {
            *code = square.code;
            return 1;
        }
    }
    if (in_rect(x, y, box.left, box.top, box.right - box.left, box.bottom - box.top))
        return 0;
    *code = uv_code_rotate;
    return 1;
}

int uv_hover_code(const UVBoxPixels &box, int box_valid, int has_extent, int margin,
                  int handle_size, int x, int y)
{
    // Returns 0 outside the grown box or with no valid box. A box without extent gives move
    // everywhere inside.
    if (!box_valid || !uv_in_grown_box(box, margin, x, y))
        return 0;
    int code;
    return uv_is_in_handle(box, has_extent, margin, handle_size, x, y, &code) ? code
                                                                             : uv_code_move;
}

UVPress uv_press_rule(int button, int shift, int control, int in_grown_box, int handle_hit,
                      int handle_code)
{
    UVPress press = {0, 0, 0, 0};
    // Shift with button 1 adds and with button 2 or 3 removes, always as a rubber band, even on a
    // handle. Shift with any other button falls through to the plain rule.
    if (shift) {
        if (button == 1)
            press.add_to_selection = 1;
        else if (button == 2 || button == 3)
            press.remove_from_selection = 1;
    }
    if (press.add_to_selection || press.remove_from_selection) {
        press.mode = uv_drag_rubber_band;
        return press;
    }
    // Button 1 rubber-bands outside the grown box, rotates or resizes on a handle, and otherwise
    // moves. Other buttons leave mode at 0.
    switch (button) {
    case 1:
        if (!in_grown_box) {
            press.mode = uv_drag_rubber_band;
        } else if (handle_hit) {
            press.handle = handle_code;
            press.mode = handle_code == uv_code_rotate ? uv_drag_rotate : uv_drag_resize;
        } else {
            press.mode = uv_drag_move;
        }
        break;
    case 2:
        press.mode = uv_drag_pan;
        break;
    case 3:
        press.mode = control ? uv_drag_pan : uv_drag_zoom;
        break;
    default:
        break;
    }
    return press;
}

// A positive edge moves hi by delta with lo fixed, and a negative edge moves lo with hi fixed.
// Centred drags anchor at the centre. Size is clamped at 0. Example: lo 0, hi 0.5, delta 0.25,
// edge 1 gives factor 1.5 about anchor 0.
UVAxisScale uv_axis_resize(float lo, float hi, float delta, int edge, int centred)
{
    const float size = hi - lo;
    const float centre = lo + size / 2;
    float new_size = size;
    float anchor = centre;
    if (edge > 0) {
        anchor = centred ? centre : lo;
        new_size = std::max(0.0f, size + delta);
    } else if (edge < 0) {
        anchor = centred ? centre : hi;
        new_size = std::max(0.0f, size - delta);
    }
    // Edge 0 keeps factor 1. A zero-size axis also gives factor 1, which avoids dividing by zero.
    return {size == 0 ? 1.0f : new_size / size, anchor};
}

UVScale uv_resize_rule(int dx, int dy, int handle, int centred, float zoom, int width, int height,
                       float min_u, float min_v, float max_u, float max_v)
{
    float du = dx / zoom / width;
    float dv = dy / zoom / height;
    // Doubled because a centred drag moves both opposite sides by the pointer travel.
    if (centred) {
        du *= 2;
        dv *= 2;
    }
    const float lo_u = std::min(min_u, max_u), hi_u = std::max(min_u, max_u);
    const float lo_v = std::min(min_v, max_v), hi_v = std::max(min_v, max_v);
    const int u_edge = handle & uv_handle_right ? 1 : handle & uv_handle_left ? -1 : 0;
    // v grows upwards: the top handle drags max v, and pointer travel
    // downwards lowers it.
    const int v_edge = handle & uv_handle_top ? 1 : handle & uv_handle_bottom ? -1 : 0;
    const UVAxisScale u = uv_axis_resize(lo_u, hi_u, du, u_edge, centred);
    const UVAxisScale v = uv_axis_resize(lo_v, hi_v, -dv, v_edge, centred);
    UVScale scale = {u.factor, v.factor, u.anchor, v.anchor};
    mean_for_centred_corner(handle, centred, &scale.su, &scale.sv);
    return scale;
}

UVRect uv_resize_preview(const UVRect &box, int dx, int dy, int handle, int centred)
{
    const float travel = centred ? 2.0f : 1.0f;
    const int x_edge = handle & uv_handle_right ? 1 : handle & uv_handle_left ? -1 : 0;
    // In pixels y grows downwards, so here the bottom handle is the positive edge.
    const int y_edge = handle & uv_handle_bottom ? 1 : handle & uv_handle_top ? -1 : 0;
    UVAxisScale x = uv_axis_resize(box.left, box.right, dx * travel, x_edge, centred);
    UVAxisScale y = uv_axis_resize(box.top, box.bottom, dy * travel, y_edge, centred);
    mean_for_centred_corner(handle, centred, &x.factor, &y.factor);
    // Each side is scaled about its axis anchor, the same mapping mouserelease applies to u, v.
    return {x.anchor + (box.left - x.anchor) * x.factor, y.anchor + (box.top - y.anchor) * y.factor,
            x.anchor + (box.right - x.anchor) * x.factor,
            y.anchor + (box.bottom - y.anchor) * y.factor};
}

void uv_move_delta(int dx, int dy, float zoom, int width, int height, float *du, float *dv)
{
    *du = (dx / zoom) / width;
    *dv = -((dy / zoom) / height);
}

float uv_rotate_degrees(int dx, float degrees_per_pixel)
{
    return dx * degrees_per_pixel;
}

void uv_rotated_corners(const UVRect &box, float degrees, float out_x[4], float out_y[4])
{
    const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const double theta = degrees * M_PI / 180.0;
    const float c = (float)std::cos(theta), s = (float)std::sin(theta);
    const float xs[4] = {box.left, box.right, box.right, box.left};
    const float ys[4] = {box.top, box.top, box.bottom, box.bottom};
    for (int i = 0; i < 4; i++) {
        const float x = xs[i] - cx, y = ys[i] - cy;
        out_x[i] = cx + x * c - y * s;
        out_y[i] = cy + x * s + y * c;
    }
}

// Each GL_SELECT record is a name count, two depth words, then the names. Reading stops at the
// first record that would run past the buffer. Names at or above limit are dropped, and duplicates
// are kept.
std::vector<uint32_t> uv_hit_names(int hits, const uint32_t *buffer, int buffer_words,
                                   uint32_t limit)
{
    std::vector<uint32_t> names;
    long at = 0;
    for (int hit = 0; hit < hits; hit++) {
        if (at + 3 > buffer_words)
            break;
        const uint32_t count = buffer[at];
        // The names must fit in the words left after the three-word header.
        if (count > (uint32_t)(buffer_words - at - 3))
            break;
        for (uint32_t i = 0; i < count; i++) {
            const uint32_t name = buffer[at + 3 + i];
            if (name < limit)
                names.push_back(name);
        }
        at += 3 + (long)count;
    }
    return names;
}
