// The object coordinate system of a DXF entity, by the arbitrary axis rule.
#include "formats/dxf_ocs.h"

#include <cmath>

namespace {

point3_t cross(const point3_t &a, const point3_t &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool normalise(point3_t *p)
{
    const double length = std::sqrt((double)p->x * p->x + (double)p->y * p->y +
                                    (double)p->z * p->z);
    // Written as !(length > 0) so that a NaN length is rejected as well.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    p->x = (float)(p->x / length);
    p->y = (float)(p->y / length);
    p->z = (float)(p->z / length);
    return true;
}

} // namespace

bool dxf_ocs_of(point3_t normal, Ocs *ocs)
{
    *ocs = Ocs();
    // Any extrusion straight up is treated as the world's own axes, so ocs keeps the defaults set
    // just above, whatever the length.
    if (normal.x == 0 && normal.y == 0 && normal.z > 0)
        return true;
    if (!normalise(&normal))
        return false;
    const double limit = 1.0 / 64.0;
    // A normal within 1/64 of the z axis in both x and y is crossed with world y; any other normal
    // is crossed with world z.
    const point3_t world_axis = std::fabs(normal.x) < limit && std::fabs(normal.y) < limit
                                    ? point3_t{0, 1, 0}
                                    : point3_t{0, 0, 1};
    // For a normal of (0, 0, -1), x = (0, 1, 0) × normal = (-1, 0, 0) and y = (0, 1, 0), so the
    // system is mirrored in x.
    point3_t x = cross(world_axis, normal);
    normalise(&x);
    point3_t y = cross(normal, x);
    normalise(&y);
    ocs->axis[0] = x;
    ocs->axis[1] = y;
    ocs->axis[2] = normal;
    ocs->world = false;
    return true;
}
