// primitive_planes.cpp: the views' planes the shapes are laid out in, and
// the boxes the regular shapes fill.
#include "model/primitive_surfaces.h"

#include <algorithm>
#include <cmath>

namespace primitive_surfaces
{

float &component(point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

float component(const point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

float radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

point3_t midpoint(const point3_t &p, const point3_t &q)
{
    return {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
}

// The point a along the plane's first axis and b along its second.
point3_t in_plane(int code, float a, float b)
{
    point3_t p = {0, 0, 0};
    PlaneAxes axes;
    if (plane_axes(code, &axes)) {
        component(p, axes.first) = a;
        component(p, axes.second) = b;
    }
    return p;
}

// p with its first and / or second in-plane coordinate taken from q.
point3_t plane_corner(int code, const point3_t &p, const point3_t &q, bool first_from_q,
                      bool second_from_q)
{
    PlaneAxes axes;
    if (!plane_axes(code, &axes))
        return {0, 0, 0};
    point3_t corner = p;
    if (first_from_q)
        component(corner, axes.first) = component(q, axes.first);
    if (second_from_q)
        component(corner, axes.second) = component(q, axes.second);
    return corner;
}

// Half the extents of the box of p and q along the plane's two axes.
void plane_radii(int code, const point3_t &p, const point3_t &q, float *r1, float *r2)
{
    PlaneAxes axes;
    *r1 = *r2 = 0;
    if (!plane_axes(code, &axes))
        return;
    *r1 = std::fabs(component(q, axes.first) - component(p, axes.first)) / 2;
    *r2 = std::fabs(component(q, axes.second) - component(p, axes.second)) / 2;
}

// Two equal corners would make a shape without area: they become the
// corners of a unit square in the plane (the depth stays).
void widen_equal_corners(int code, point3_t *p, point3_t *q)
{
    PlaneAxes axes;
    if (p->x != q->x || p->y != q->y || p->z != q->z || !plane_axes(code, &axes))
        return;
    for (int axis : {axes.first, axes.second}) {
        component(*p, axis) -= 0.5f;
        component(*q, axis) += 0.5f;
    }
}

} // namespace primitive_surfaces

using namespace primitive_surfaces;

bool plane_axes(int code, PlaneAxes *axes)
{
    switch (code) {
    case 0:
    case 3:
        *axes = {0, 1, 2};
        return true;
    case 1:
    case 4:
        *axes = {2, 1, 0};
        return true;
    case 2:
    case 5:
        *axes = {0, 2, 1};
        return true;
    default:
        return false;
    }
}

// ---- points ----

void calc_min_point(point3_t *a, point3_t *b, point3_t *out)
{
    *out = {std::min(a->x, b->x), std::min(a->y, b->y), std::min(a->z, b->z)};
}

void calc_max_point(point3_t *a, point3_t *b, point3_t *out)
{
    *out = {std::max(a->x, b->x), std::max(a->y, b->y), std::max(a->z, b->z)};
}

int make_regular_shape(int code, point3_t *min, point3_t *max, point3_t *centre, int flag)
{
    point3_t h = {0.5f, 0.5f, 0.5f};
    int result = flag;
    PlaneAxes axes;
    if (!flag) {
        // A code without a plane keeps the full cube and answers 0.
        result = 0;
        if (plane_axes(code, &axes)) {
            component(h, axes.depth) = 0;
            result = 1 << code;
        }
    }
    *min = {centre->x - h.x, centre->y - h.y, centre->z - h.z};
    *max = {centre->x + h.x, centre->y + h.y, centre->z + h.z};
    return result;
}
