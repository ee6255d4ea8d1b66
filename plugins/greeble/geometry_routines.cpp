/* geometry_routines.cpp: the geometry routines the greeble generator and the
 * placement call. Their arithmetic is kept in single precision step by step,
 * so that a run gives the same greebles on every build. */
#include "geometry_routines.h"

#include <cmath>

#include "geometry_library.h"

namespace greeble
{

namespace
{

struct Side {
    double x, y, z;
};

/* Twice the vector area of the fan triangle P(i), P(i+1), P(n-1). */
Side fan_triangle_side(int i, int n, const float x[], const float y[], const float z[])
{
    const double ax = double(x[i]) - x[n - 1], ay = double(y[i]) - y[n - 1],
                 az = double(z[i]) - z[n - 1];
    const double bx = double(x[i + 1]) - x[n - 1], by = double(y[i + 1]) - y[n - 1],
                 bz = double(z[i + 1]) - z[n - 1];
    return {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
}

/* The side the polygon faces: its fan triangles' vector areas summed. */
Side polygon_side(int n, const float x[], const float y[], const float z[])
{
    Side sum = {0, 0, 0};
    for (int i = 0; i + 2 < n; ++i) {
        const Side t = fan_triangle_side(i, n, x, y, z);
        sum = {sum.x + t.x, sum.y + t.y, sum.z + t.z};
    }
    return sum;
}

/* Area of the fan triangle P(i), P(i+1), P(n-1): half its base times the
 * distance of P(n-1) from its foot on the base line. A base of length 0
 * gives 0. At a concave corner the fan covers ground outside the polygon
 * with triangles that face the other way: those count negative, so that
 * the fan adds up to the polygon's own area. */
float fan_triangle_area(int i, int n, const float x[], const float y[], const float z[],
                        const Side &side)
{
    const float ex = x[i + 1] - x[i], ey = y[i + 1] - y[i], ez = z[i + 1] - z[i];
    const float base = std::sqrt(ex * ex + ey * ey + ez * ez);
    float height = 0.0f;
    if (base != 0.0f) {
        const float px = x[n - 1] - x[i], py = y[n - 1] - y[i], pz = z[n - 1] - z[i];
        const float s = (px * ex + py * ey + pz * ez) / (base * base);
        height =
            enorm0_3d(x[i] + s * ex, y[i] + s * ey, z[i] + s * ez, x[n - 1], y[n - 1], z[n - 1]);
    }
    const float area = height * (base * 0.5f);
    const Side t = fan_triangle_side(i, n, x, y, z);
    return t.x * side.x + t.y * side.y + t.z * side.z < 0 ? -area : area;
}

} // namespace

float line_seg_point_dist_3d(float x1, float y1, float z1, float x2, float y2, float z2, float x,
                             float y, float z)
{
    float xn, yn, zn;
    return line_seg_point_near_3d(x1, y1, z1, x2, y2, z2, x, y, z, &xn, &yn, &zn);
}

float polygon_area_2_3d(int n, const float x[], const float y[], const float z[])
{
    const Side side = polygon_side(n, x, y, z);
    float area = 0.0f;
    for (int i = 0; i + 2 < n; ++i)
        area += fan_triangle_area(i, n, x, y, z, side);
    return area;
}

void polygon_centroid_3d(int n, const float x[], const float y[], const float z[], float *cx,
                         float *cy, float *cz)
{
    const Side side = polygon_side(n, x, y, z);
    float area = 0.0f, sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (int i = 0; i + 2 < n; ++i) {
        const float a = fan_triangle_area(i, n, x, y, z, side);
        area += a;
        sx += a * ((x[i] + x[i + 1] + x[n - 1]) / 3.0f);
        sy += a * ((y[i] + y[i + 1] + y[n - 1]) / 3.0f);
        sz += a * ((z[i] + z[i + 1] + z[n - 1]) / 3.0f);
    }
    if (area != 0.0f) {
        *cx = sx / area;
        *cy = sy / area;
        *cz = sz / area;
        return;
    }
    /* a flat polygon has no area to weigh by: its corners' mean stands in */
    sx = sy = sz = 0.0f;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sz += z[i];
    }
    const float count = n > 0 ? static_cast<float>(n) : 1.0f;
    *cx = sx / count;
    *cy = sy / count;
    *cz = sz / count;
}

float angle_rad_2d(float x1, float y1, float x2, float y2, float x3, float y3)
{
    const float ux = x1 - x2, uy = y1 - y2, vx = x3 - x2, vy = y3 - y2;
    const float dot = ux * vx + uy * vy;
    const float cross = ux * vy - vx * uy;
    if (dot == 0.0f && cross == 0.0f)
        return 0.0f;
    float a = static_cast<float>(std::atan2(static_cast<double>(cross), static_cast<double>(dot)));
    if (a < 0.0f)
        a = static_cast<float>(a + 6.283185307179586);
    return a;
}

} // namespace greeble
