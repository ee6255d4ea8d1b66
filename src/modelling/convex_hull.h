// convex_hull.h: the convex hull of the selected vertices
#pragma once

#include "model/plugin_api.h"
#include "modelling/incremental_hull.h"

#include <vector>
#include <array>
#include <cstdint>

// A point of the 3D hull: the scene's coordinates times 100000, truncated
// toward zero.
struct hull_point_t {
    int32_t x, y, z;
};
// The hull points of a list of point3_t or Vertex, in list order. Results:
// false when a coordinate is not a number or its scaled value lies outside
// 32 bits (beyond ±21474.83647).
bool hull_points_of(listitem *points, std::vector<hull_point_t> *out);
// The 3D hull of the points by the incremental engine with exact integer
// volumes: faces as point-number triples, counter-clockwise seen from
// outside, newest first. Results: the engine's status (faces empty unless
// done).
incremental_hull::Status convex_hull_faces(const std::vector<hull_point_t> &points,
                                           std::vector<std::array<int, 3>> *faces);
// vorl convexhull: a new object that is the convex hull of the selected
// vertices: a closed triangle mesh "convexhull" ("convex hull"), or one
// polygon ("convex hull 2D") when they lie in one plane
// (points_are_coplanar). Fewer than 3 vertices, coordinates out of range,
// and collinear, coplanar or repeated points that leave no tetrahedron are
// refused with a dialog and no step. Results: 1 made, 0 not.
int selected_make_convex_hull();
// The hull of points (point3_t or Vertex) in one plane, projected onto the
// plane of the normal's dominant axis, as one polygon in a new unnamed
// object added as "convex hull 2D". Fewer than 3 points, points that are
// not finite, and a first triple that gives no plane are refused with a
// printed and shown message. Results: 1 made, 0 refused.
extern "C" int convex_hull_2d(listitem *points);
