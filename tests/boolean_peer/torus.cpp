// torus.cpp: a torus of quads.
#include "torus.h"

#include "support/fixtures.h"

#include <cmath>

namespace torus {

// Point (i, j) lands at index i * across + j. The angle u runs around z and v around the tube, so
// j = 0 lies on the outer ring at radius major + minor.
Polyhedron quads(double major, double minor, int around, int across, point3_t centre)
{
    Polyhedron p;
    for (int i = 0; i < around; i++)
        for (int j = 0; j < across; j++) {
            const double u = 2 * M_PI * i / around, v = 2 * M_PI * j / across;
            const double r = major + minor * std::cos(v);
            p.points.push_back({float(centre.x + r * std::cos(u)), float(centre.y + r * std::sin(u)),
                                float(centre.z + minor * std::sin(v))});
        }
    // The wrap means the last row and column of quads join back to the first. With around 4 and
    // across 3, at(4, 3) is 0.
    auto at = [&](int i, int j) { return (i % around) * across + (j % across); };
    for (int i = 0; i < around; i++)
        for (int j = 0; j < across; j++)
            p.polygons.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    return p;
}

VorlObject *object(const char *name, double major, double minor, int around, int across,
                   point3_t centre)
{
    const Polyhedron p = quads(major, minor, around, across, centre);
    return fixture::mesh(name, p.points, p.polygons);
}

} // namespace torus
