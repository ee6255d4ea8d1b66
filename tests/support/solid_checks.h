// solid_checks.h: what every boolean result is checked for (volume,
// closedness, facing, degenerate surfaces), and the closed solids the
// boolean tests and the benchmark are built on.
#pragma once

#include "model/object_class.h"

#include <string>

namespace solid {

// The object's volume by the divergence theorem: the signed tetrahedra
// from the origin over the triangulation of each polygon
// (surface_get_triangulations), in double precision, in the object's own
// frame. Positive for a closed solid whose surfaces face outwards.
double volume(VorlObject *object);
// The summed area of the object's polygons (Newell's sum per polygon).
double area(VorlObject *object);

// "" when every edge of the object's polygons is used by exactly two
// surfaces, once in each direction (closed and consistently wound; an edge
// that one polygon walks there and back is a fault);
// otherwise the first fault found, e.g. "edge (0 0 0)-(1 0 0) used 1 time(s)
// this way and 0 the other". Edges are pairs of vertex records.
std::string closedness_fault(VorlObject *object);
// closedness_fault empty and a positive volume: a closed solid whose
// surfaces face outwards.
bool closed_and_outward(VorlObject *object);
// The number of polygons whose area (Newell) is at most min_area, or which
// have fewer than three corners.
int zero_area_surfaces(VorlObject *object, double min_area = 1e-10);

// A UV sphere around centre: segments meridians (turned by half a segment,
// so that the planes x = centre.x and y = centre.y cut its faces, not its
// edges, and the sphere is mirror-symmetric in both), rings bands (two
// rings of triangles at the poles, quads between), outward-facing,
// 2 * segments * (rings - 1) triangles. Built in linear time, not in the
// scene, normals computed.
VorlObject *sphere(const char *name, point3_t centre, double radius, int segments, int rings);
// The exact volume of that polyhedron: a stack of frustums of regular
// segments-gons.
double sphere_volume(double radius, int segments, int rings);
// A prism of segments sides around an axis (0 x, 1 y, 2 z) through
// centre, its two caps single polygons, outward-facing, normals computed.
VorlObject *cylinder(const char *name, point3_t centre, double radius, double length,
                     int segments, int axis);
double cylinder_volume(double radius, double length, int segments);
// A cube of edge size centred at centre, turned by degrees about the z
// axis through its centre; six outward quads.
VorlObject *turned_cube(const char *name, point3_t centre, double size, double degrees);

} // namespace solid
