// corner_triangles.h: a polygon cut into triangles of its own corners, in
// bounded time whatever its shape, and the test of whether GLU's
// tessellator can take it without running long.
#pragma once

#include "model/plugin_api.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A corner seen in the plane a polygon is cut in.
struct PlanePoint {
    double s, t;
};

// The corners seen along the longest axis of the polygon's Newell normal
// (when that vanishes, along the axis the corners spread least), turned so
// that the polygon's area comes out positive. Defined in corner_triangles.cpp.
std::vector<PlanePoint> polygon_in_plane(const point3_t *corners, size_t count);

// n - 2 triangles over the n corners, three places of corners each, in the
// turn of the polygon (each as prev, corner, next), appended to *triangles.
// Every edge of the polygon is used once in its own direction and every
// other edge once each way, so the triangles close up exactly where the
// polygon did, whether it is planar, concave, crossing itself or
// degenerate. A simple polygon is cut by its ears and covered without
// overlap; a corner at the place of its neighbour is cut off first (a
// triangle of two corners at one place); no corner on a straight line
// between its neighbours is cut off while another can be. The work is
// bounded: past it the rest is cut at its convex corners without the test
// that keeps an ear inside the polygon. Defined in corner_triangles.cpp.
void corner_triangles(const std::vector<PlanePoint> &points, std::vector<uint32_t> *triangles);

// Whether two edges of the polygon, as GLU's tessellator sees it (along the
// longest axis of the normal it works out for itself), cross at a point
// inside both: it has no way through such a polygon without a combine
// callback, and its sweep over an outline that crosses itself many times
// runs for minutes. Also true when the test would take too long to tell.
// Corners must be finite. Defined in corner_triangles.cpp.
bool tessellator_sees_crossing(const point3_t *corners, size_t count);
