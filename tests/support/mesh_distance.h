// mesh_distance.h: how far points lie from a triangulated surface.
#pragma once

#include "model/object_class.h"

#include <cstddef>
#include <vector>

// Mean distance from each point to the nearest of the triangles; the
// triangles are bucketed in a uniform grid, so a query looks only at the
// cells around its point. positions: x y z per vertex; indices: three per
// triangle. 0 for no points; infinity for no triangles.
double mean_distance_to_triangles(const std::vector<point3_t> &points, const float *positions,
                                  size_t num_vertices, const unsigned *indices,
                                  size_t num_indices);
// The same against the triangulation of the object's polygons (its own,
// not its children's).
double mean_distance_to_surfaces(const std::vector<point3_t> &points, VorlObject *object);
