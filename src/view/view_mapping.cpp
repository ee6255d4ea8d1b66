// view_mapping.cpp: conversions between model points and window pixels of a view.
#include "view/drag_rules.h"
#include "shell/scene_commands.h"
#include "view/view.h"

#include <cmath>
#include <cstdio>

namespace {

// The axes an orthographic view shows: h runs left to right on the screen,
// v bottom to top, each along a model axis (0 x, 1 y, 2 z) with a sign;
// depth is the axis seen end-on.
struct ViewAxes {
    int h, h_sign;
    int v, v_sign;
    int depth;
};

const ViewAxes kViewAxes[6] = {
    {0, +1, 1, +1, 2}, // 0 front: +x, +y
    {2, +1, 1, +1, 0}, // 1 left: +z, +y
    {0, +1, 2, -1, 1}, // 2 top: +x, -z
    {0, -1, 1, +1, 2}, // 3 back: -x, +y
    {2, -1, 1, +1, 0}, // 4 right: -z, +y
    {0, +1, 2, +1, 1}, // 5 bottom: +x, +z
};

// The nearest pixel, halves up. Truncating toward zero instead would move
// everything left of or above the window's origin (and, with the sign
// folded in, every point of the mirrored views) one pixel off its place,
// so that grid lines and marks would miss the model points they stand for.
// Pixel coordinates are clamped to this: a far point at a high zoom would
// otherwise overflow int (undefined), and NaN lands on the lower limit.
constexpr double kPixelLimit = 1 << 30;

int clamped_pixel(double value)
{
    if (!(value > -kPixelLimit))
        return -int(kPixelLimit);
    if (value > kPixelLimit)
        return int(kPixelLimit);
    return int(value);
}

int nearest_pixel(float value)
{
    return clamped_pixel(std::floor(double(value) + 0.5));
}

float &component(point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

float component(const point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The depth axis of a projection code's view (z for 0 and 3, x for 1 and 4,
// y otherwise), as the plane codes of the pick ray use it.
int depth_axis(int code)
{
    if (code == 0 || code == 3)
        return 2;
    if (code == 1 || code == 4)
        return 0;
    return 1;
}

// The model point under window point (x, y up, depth), unprojected through
// the view's projection and position set up afresh in its context.
int unproject(VorlViewWin *view, double x, double y, double depth, point3_t *out)
{
    // Without a widget there is no context of the view's own: GL would
    // answer for whichever context is current.
    if (!view->togl)
        return 0;
    view->set_current();
    view->opengl_set_projection_and_position();
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble ox, oy, oz;
    if (gluUnProject(x, y, depth, modelview, projection, viewport, &ox, &oy, &oz) != GL_TRUE)
        return 0;
    *out = {float(ox), float(oy), float(oz)};
    return 1;
}

// The pick ray through pixel (x, y down): from its point at depth 0 (near)
// through its point at depth 0.9 (far).
int pick_ray(VorlViewWin *view, int x, int y, point3_t *near, point3_t *far)
{
    int width = 0, height = 0;
    view->set_current();
    view->opengl_get_viewport_size(&width, &height);
    const double up_y = double(height) - y;
    return unproject(view, x, up_y, 0.0, near) && unproject(view, x, up_y, 0.9, far);
}

// The unit normal of the plane code's axis plane.
point3_t plane_normal(int plane)
{
    point3_t n = {0, 0, 0};
    component(n, depth_axis(plane)) = 1;
    return n;
}

// The ray against the plane n.X + d = 0 of the plane code.
int plane_hit(const point3_t &near, const point3_t &far, int plane, float d, point3_t *out)
{
    return IntersectionPoint(plane_normal(plane), near, far, d, out);
}

} // namespace

void VorlViewWin::point2xy(const point3_t *p, int *x, int *y) const
{
    int code = projection;
    if (code == 6)
        code = 0;
    if (code < 0 || code > 5) {
        printf("point2xy - unknown proj %d\n", projection);
        *x = 0;
        *y = 0;
        return;
    }
    const ViewAxes &a = kViewAxes[code];
    const float u = scale * component(*p, a.h) + origin[a.h];
    const float w = scale * component(*p, a.v) + origin[a.v];
    const float cx = float(centre_x), cy = float(centre_y);
    *x = nearest_pixel(cx + a.h_sign * u);
    *y = nearest_pixel(cy - a.v_sign * w);
}

int VorlViewWin::xy2point(int x, int y, point3_t *p)
{
    if (projection == 6) {
        const int plane = mouse_to_3d(this, x, y, p);
        if (plane >= 0 && plane <= 5) {
            const int axis = depth_axis(plane);
            component(*p, axis) = component(cursor, axis);
        }
        return plane;
    }
    if (projection < 0 || projection > 5) {
        printf("xy2point - unknown proj %d\n", projection);
        *p = {0, 0, 0};
        return projection;
    }
    const ViewAxes &a = kViewAxes[projection];
    component(*p, a.h) = (a.h_sign * float(x - centre_x) - origin[a.h]) / scale;
    component(*p, a.v) = (a.v_sign * float(centre_y - y) - origin[a.v]) / scale;
    component(*p, a.depth) = component(cursor, a.depth);
    return projection;
}

void VorlViewWin::world_to_mouse(const point3_t *p, int *x, int *y) const
{
    GLdouble wx, wy, wz;
    if (gluProject(p->x, p->y, p->z, modelview_matrix, projection_matrix, viewport, &wx, &wy,
                   &wz) != GL_TRUE) {
        *x = 0;
        *y = 0;
        return;
    }
    // The height of the viewport the matrices were read with: the window's
    // height when it was drawn.
    *x = clamped_pixel(wx);
    *y = viewport[3] - clamped_pixel(wy);
}

void VorlViewWin::pixels_to_world(const point3_t *p, float n, float *horizontal,
                                  float *vertical) const
{
    *horizontal = 0;
    *vertical = 0;
    // Nothing drawn yet: no viewport to measure pixels in.
    if (viewport[2] <= 0 || viewport[3] <= 0)
        return;
    GLdouble wx, wy, wz;
    if (gluProject(p->x, p->y, p->z, modelview_matrix, projection_matrix, viewport, &wx, &wy,
                   &wz) != GL_TRUE)
        return;
    GLdouble rx, ry, rz, ux, uy, uz;
    if (gluUnProject(wx + n, wy, wz, modelview_matrix, projection_matrix, viewport, &rx, &ry,
                     &rz) != GL_TRUE ||
        gluUnProject(wx, wy + n, wz, modelview_matrix, projection_matrix, viewport, &ux, &uy,
                     &uz) != GL_TRUE)
        return;
    *horizontal = float(std::sqrt((rx - p->x) * (rx - p->x) + (ry - p->y) * (ry - p->y) +
                                  (rz - p->z) * (rz - p->z)));
    *vertical = float(std::sqrt((ux - p->x) * (ux - p->x) + (uy - p->y) * (uy - p->y) +
                                (uz - p->z) * (uz - p->z)));
}

int VorlViewWin::distance_to_pixels(float d) const
{
    return clamped_pixel(d * scale + 0.5f);
}

float VorlViewWin::pixels_to_distance(int n) const
{
    return float(n) / scale;
}

int mouse_to_world(VorlViewWin *view, const point3_t *window_point, point3_t *out)
{
    return unproject(view, window_point->x, window_point->y, window_point->z, out);
}

int find_mouse_to_plane_intersection_point_plane(VorlViewWin *view, int x, int y,
                                                 const point3_t *normal, float d, point3_t *out,
                                                 point3_t *ray)
{
    point3_t near = {0, 0, 0}, far = {0, 0, 0};
    if (!pick_ray(view, x, y, &near, &far))
        near = far = {0, 0, 0};
    if (ray)
        *ray = unit_direction(near, far);
    return IntersectionPoint(*normal, near, far, d, out);
}

int find_mouse_to_plane_intersection_point(VorlViewWin *view, int x, int y, int plane, float d,
                                           point3_t *out, point3_t *ray)
{
    const point3_t n = plane_normal(plane);
    return find_mouse_to_plane_intersection_point_plane(view, x, y, &n, d, out, ray);
}

int mouse_to_axis_vector(VorlViewWin *view, int x, int y, point3_t *out)
{
    point3_t near, far;
    if (!pick_ray(view, x, y, &near, &far)) {
        *out = {0, 0, 0};
        return 0;
    }
    *out = unit_direction(near, far);
    return 1;
}

int mouse_to_3d(VorlViewWin *view, int x, int y, point3_t *p)
{
    point3_t near, far;
    if (!pick_ray(view, x, y, &near, &far)) {
        *p = {0, 0, 0};
        return 6;
    }
    const point3_t u = unit_direction(near, far);
    const float ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
    int plane = 2;
    if (ax > ay && ax > az)
        plane = 1;
    else if (az > ax && az > ay)
        plane = 0;
    point3_t hit;
    if (!plane_hit(near, far, plane, 0, &hit)) {
        *p = {0, 0, 0};
        return 6;
    }
    *p = hit;
    return plane;
}

int vorl_view_distance_to_pixels(VorlViewWin *view, float d)
{
    return view ? view->distance_to_pixels(d) : 0;
}

float vorl_view_pixels_to_distance(VorlViewWin *view, int n)
{
    return view ? view->pixels_to_distance(n) : 0;
}
