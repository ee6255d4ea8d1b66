// tessellation_key.cpp: the sweep order of a triangle or convex quad as
// the GLU tessellator sees it.
#include "model/tessellation_key.h"

#include "model/finite_numbers.h"
#include "model/object_class.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative margins kept from every tie: far above double rounding, far
// below anything a modeller's polygon comes near except by design.
constexpr double kAxisMargin = 1e-6;
constexpr double kTurnMargin = 1e-6;

struct Corner3 {
    double p[3];
};

// The axis of the longest component, the earlier axis on a tie, as the
// tessellator picks it; -1 when the runner-up is within the margin.
int clear_long_axis(const double n[3])
{
    const double a[3] = {std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])};
    int axis = 0;
    if (a[1] > a[axis])
        axis = 1;
    if (a[2] > a[axis])
        axis = 2;
    const double runner_up = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    return a[axis] - runner_up > kAxisMargin * a[axis] ? axis : -1;
}

// The projection axis of the normal of the corners a, b, c; -1 when they
// are nearly in line or the axis nearly ties.
int triangle_axis(const Corner3 &a, const Corner3 &b, const Corner3 &c)
{
    double d1[3], d2[3];
    for (int k = 0; k < 3; k++) {
        d1[k] = b.p[k] - a.p[k];
        d2[k] = c.p[k] - a.p[k];
    }
    const double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                         d1[0] * d2[1] - d1[1] * d2[0]};
    const double length2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const double scale2 = (d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]) *
                          (d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2]);
    if (!(length2 > kTurnMargin * kTurnMargin * scale2))
        return -1;
    return clear_long_axis(n);
}

// The tessellator takes its normal from some three corners: whichever it
// takes, every three must give the same axis.
int projection_axis(const Corner3 *corners, int count)
{
    static const int kTriples[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    const int triples = count == 3 ? 1 : 4;
    int axis = -1;
    for (int i = 0; i < triples; i++) {
        const int found = triangle_axis(corners[kTriples[i][0]], corners[kTriples[i][1]],
                                        corners[kTriples[i][2]]);
        if (found < 0 || (axis >= 0 && found != axis))
            return -1;
        axis = found;
    }
    return axis;
}

struct Point2 {
    double s, t;
};

// 1 when every corner turns left by a clear margin.
bool strictly_convex(const Point2 *points, int count)
{
    for (int k = 0; k < count; k++) {
        const Point2 &a = points[(k + count - 1) % count], &b = points[k],
                     &c = points[(k + 1) % count];
        const double ds1 = b.s - a.s, dt1 = b.t - a.t, ds2 = c.s - b.s, dt2 = c.t - b.t;
        const double turn = ds1 * dt2 - dt1 * ds2;
        const double scale2 = (ds1 * ds1 + dt1 * dt1) * (ds2 * ds2 + dt2 * dt2);
        if (!(turn > 0 && turn * turn > kTurnMargin * kTurnMargin * scale2))
            return false;
    }
    return true;
}

} // namespace

int tessellation_key(const Surface *surface)
{
    const int count = surface->corner_count;
    if (count != 3 && count != 4)
        return -1;
    Corner3 corners[4];
    int i = 0;
    for (listitem *link = surface->corners; link && i < count; link = link->next, i++) {
        const point3_t &p = static_cast<svertex_t *>(link->data)->vertex->position;
        if (!is_finite_point(p))
            return -1;
        corners[i] = {{p.x, p.y, p.z}};
    }
    if (i != count)
        return -1;
    const int axis = projection_axis(corners, count);
    if (axis < 0)
        return -1;
    Point2 points[4];
    double area = 0;
    for (int k = 0; k < count; k++)
        points[k] = {corners[k].p[(axis + 1) % 3], corners[k].p[(axis + 2) % 3]};
    for (int k = 0; k < count; k++) {
        const Point2 &a = points[k], &b = points[(k + 1) % count];
        area += a.s * b.t - b.s * a.t;
    }
    if (area < 0)
        for (int k = 0; k < count; k++)
            points[k].t = -points[k].t;
    if (!strictly_convex(points, count))
        return -1;
    int order[4] = {0, 1, 2, 3};
    std::sort(order, order + count, [&](int x, int y) {
        return points[x].s < points[y].s || (points[x].s == points[y].s && points[x].t < points[y].t);
    });
    int key = count == 4 ? 1 : 0;
    for (int k = 0; k < count; k++)
        key = key << 2 | order[k];
    for (int k = 0; k + 1 < count; k++)
        key = key << 1 | (points[order[k]].s == points[order[k + 1]].s ? 1 : 0);
    return key;
}
