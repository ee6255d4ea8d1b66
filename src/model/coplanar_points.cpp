// coplanar_points.cpp: whether points lie in one plane, to the convex
// hull's precision.
#include "model/list.h"
#include "model/prefs_values.h"
#include "model/surface.h"

#include <cmath>
#include <cstdio>

// The plane goes through the first three points; with fewer than three the answer is 0.
int points_are_coplanar(listitem *points)
{
    if (list_count(points) < 3)
        return 0;
    // The items are point3_t or Vertex, whose position comes first.
    const point3_t *p0 = static_cast<point3_t *>(points->data);
    const point3_t *p1 = static_cast<point3_t *>(points->next->data);
    const point3_t *p2 = static_cast<point3_t *>(points->next->next->data);
    double ux = p1->x - p0->x, uy = p1->y - p0->y, uz = p1->z - p0->z;
    double vx = p2->x - p0->x, vy = p2->y - p0->y, vz = p2->z - p0->z;
    // Cross product u x v: u = (1, 0, 0) and v = (0, 1, 0) give the normal (0, 0, 1).
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // When the first three points are collinear or coincide, the answer is 0 even if every point
    // lies in one plane.
    if (length == 0.0) {
        printf("zero plane normal\n");
        return 0;
    }
    nx /= length;
    ny /= length;
    nz /= length;
    double d0 = nx * p0->x + ny * p0->y + nz * p0->z;
    for (listitem *link = points; link; link = link->next) {
        const point3_t *p = static_cast<point3_t *>(link->data);
        // The signed distance from the plane along the unit normal; the first three points give
        // about 0.
        if (std::fabs(nx * p->x + ny * p->y + nz * p->z - d0) > prefs.convexhull_precision)
            return 0;
    }
    return 1;
}
