// vector_area.h: twice the vector area of a closed polygon, by Newell's sum.
#pragma once

#include "model/plugin_api.h"

#include <cmath>

// Newell's sum over the edges of a closed polygon, edge by edge: its
// direction follows the turning of the corners (counter-clockwise corners
// seen from the front point it at the viewer) for any simple polygon,
// concave or not, and no three corners on a line make it vanish; its length
// is twice the polygon's area. Summed in double: a long outline far from the
// origin would lose its area in float sums.
struct VectorArea {
    double x = 0, y = 0, z = 0;

    // The edge from p to q; every edge once, the closing one included.
    void add_edge(const point3_t &p, const point3_t &q)
    {
        x += (double(p.y) - q.y) * (double(p.z) + q.z);
        y += (double(p.z) - q.z) * (double(p.x) + q.x);
        z += (double(p.x) - q.x) * (double(p.y) + q.y);
    }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
};

// The vector area of a surface's corner positions (offsets not added),
// around the closed ring of its corners.
VectorArea surface_vector_area(const Surface *surface);
