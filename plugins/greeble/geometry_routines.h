/* geometry_routines.h: the geometry routines the greeble generator and the
 * placement call. Points are separate float coordinates, polygons a corner
 * count and one float array per coordinate. The rest of the plug-in's
 * geometry library is declared in geometry_library.h. */
#ifndef GREEBLE_GEOMETRY_ROUTINES_H
#define GREEBLE_GEOMETRY_ROUTINES_H

namespace greeble {

/* Distance of the point (x, y, z) from the segment (x1, y1, z1)-(x2, y2, z2).
 * A segment whose ends coincide is the point (x1, y1, z1). */
float line_seg_point_dist_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                             float x, float y, float z);

/* Area of the polygon of n corners in space, summed over the fan of
 * triangles from the last corner. Fewer than 3 corners give 0. */
float polygon_area_2_3d(int n, const float x[], const float y[], const float z[]);

/* Centroid of the polygon of n corners in space: the mean of the fan
 * triangles' centroids weighted by their areas. A polygon of zero area
 * (fewer than 3 corners included) gives the mean of its corners; no corners
 * give the origin. */
void polygon_centroid_3d(int n, const float x[], const float y[], const float z[],
                         float *cx, float *cy, float *cz);

/* Angle at (x2, y2) turning from the ray towards (x1, y1) to the ray towards
 * (x3, y3), counter-clockwise, in [0, 2 pi). Degenerate rays give 0. */
float angle_rad_2d(float x1, float y1, float x2, float y2, float x3, float y3);

}  // namespace greeble

#endif
