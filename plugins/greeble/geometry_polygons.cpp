/* geometry_polygons.cpp: polygons, triangles and simple solids. */
#include <cmath>

#include "geometry_library.h"
#include "geometry_routines.h"

namespace greeble {

namespace {

constexpr float kPi = 3.14159265358979323846f;

/* Sum over the polygon's edges (i, i+1) of weight(edge) times the edge's
 * cross term x[i] y[i+1] - x[i+1] y[i] (Green's theorem), divided by scale.
 * Fewer than 3 corners print the routine's warning and give 0. */
template <class Weight>
float edge_integral(const char *routine, int n, const float x[], const float y[],
                    float scale, Weight weight) {
  // The check comes before the loop, so short input never reaches the division by scale; a caller
  // that wants no warning must test n itself, as polygon_centroid_2d does.
  if (n < 3) {
    geometry_warning(routine);
    return 0.0f;
  }
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    // The last corner's edge closes back to corner 0, so the sum runs over all n edges of the
    // closed boundary.
    const int j = i + 1 < n ? i + 1 : 0;
    sum += weight(x[i], y[i], x[j], y[j]) * cross_2d(x[i], y[i], x[j], y[j]);
  }
  return sum / scale;
}

// With n of 0 or less the sums stay 0 and the divisor 1 keeps the result at the origin instead of
// dividing by zero.
void corner_mean_2d(int n, const float x[], const float y[], float *cx, float *cy) {
  float sx = 0.0f, sy = 0.0f;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
  }
  const float count = n > 0 ? static_cast<float>(n) : 1.0f;
  *cx = sx / count;
  *cy = sy / count;
}

}  // namespace

// Signed area: positive when the corners run counter-clockwise, negative when clockwise. For the
// unit square (0,0), (1,0), (1,1), (0,1) the edge cross terms are 0, 1, 1, 0, so the sum 2 over
// scale 2 gives 1.
float polygon_1_2d(int n, const float x[], const float y[]) {
  return edge_integral("POLYGON_1_2D", n, x, y, 2.0f,
                       [](float, float, float, float) { return 1.0f; });
}

// Signed integral of x over the area, with the same sign as polygon_1_2d, so dividing one by the
// other gives the centroid's x. The unit square gives (0 + 2 + 1 + 0) / 6 = 0.5.
float polygon_x_2d(int n, const float x[], const float y[]) {
  return edge_integral("POLYGON_X_2D", n, x, y, 6.0f,
                       [](float xi, float, float xj, float) { return xi + xj; });
}

// Integral of y over the area, the counterpart of polygon_x_2d.
float polygon_y_2d(int n, const float x[], const float y[]) {
  return edge_integral("POLYGON_Y_2D", n, x, y, 6.0f,
                       [](float, float yi, float, float yj) { return yi + yj; });
}

// Second moment, the integral of x squared over the area; like the others it changes sign with the
// corner order.
float polygon_xx_2d(int n, const float x[], const float y[]) {
  return edge_integral("POLYGON_XX_2D", n, x, y, 12.0f, [](float xi, float, float xj, float) {
    return xi * xi + xi * xj + xj * xj;
  });
}

// Product moment, the integral of x y over the area.
float polygon_xy_2d(int n, const float x[], const float y[]) {
  return edge_integral("POLYGON_XY_2D", n, x, y, 24.0f,
                       [](float xi, float yi, float xj, float yj) {
                         return xi * yj + 2.0f * xi * yi + 2.0f * xj * yj + xj * yi;
                       });
}

float polygon_yy_2d(int n, const float x[], const float y[]) {
  return edge_integral("POLYGON_YY_2D", n, x, y, 12.0f, [](float, float yi, float, float yj) {
    return yi * yi + yi * yj + yj * yj;
  });
}

// The absolute value makes the result independent of corner order, unlike polygon_1_2d and
// polygon_area_2_2d.
float polygon_area_2d(int n, const float x[], const float y[]) {
  return std::fabs(polygon_1_2d(n, x, y));
}

// Sums signed fan triangles P(i), P(i+1), P(n-1), so the result keeps the orientation sign and
// reflex corners subtract the ground the fan covers outside. Fewer than 3 corners give 0 with no
// warning. The unit square's two fan triangles from (0,1) give 0.5 each, 1 in all.
float polygon_area_2_2d(int n, const float x[], const float y[]) {
  float area = 0.0f;
  for (int i = 0; i + 2 < n; ++i)
    area += triangle_area_signed_2d(x[i], y[i], x[i + 1], y[i + 1], x[n - 1], y[n - 1]);
  return area;
}

// Returns the area and writes the unit normal, which follows the corner order by the right-hand
// rule. Fewer than 3 corners, or a vector area that cancels, give area 0 and a normal of 0, 0, 0,
// since vector_unit_3d leaves a zero vector as it is.
float polygon_area_3d(int n, const float x[], const float y[], const float z[],
                      float *nx, float *ny, float *nz) {
  /* Newell's sum: twice the vector area */
  float sx = 0.0f, sy = 0.0f, sz = 0.0f;
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 < n ? i + 1 : 0;
    float cx, cy, cz;
    cross_3d(x[i], y[i], z[i], x[j], y[j], z[j], &cx, &cy, &cz);
    sx += cx;
    sy += cy;
    sz += cz;
  }
  const float area = 0.5f * enorm_3d(sx, sy, sz);
  vector_unit_3d(&sx, &sy, &sz);
  *nx = sx;
  *ny = sy;
  *nz = sz;
  return area;
}

void polygon_centroid_2d(int n, const float x[], const float y[], float *cx, float *cy) {
  // Testing n first skips the warning edge_integral would print, so a short polygon warns only
  // once, here.
  const float area = n < 3 ? 0.0f : polygon_1_2d(n, x, y);
  if (area == 0.0f) {
    geometry_warning("POLYGON_CENTROID_2D");
    corner_mean_2d(n, x, y, cx, cy);
    return;
  }
  *cx = polygon_x_2d(n, x, y) / area;
  *cy = polygon_y_2d(n, x, y) / area;
}

// The same centroid by another route: the fan triangles' centroids weighted by their signed areas.
// A zero total, fewer than 3 corners included, warns and gives the corner mean.
void polygon_centroid_2_2d(int n, const float x[], const float y[], float *cx, float *cy) {
  float area = 0.0f, sx = 0.0f, sy = 0.0f;
  for (int i = 0; i + 2 < n; ++i) {
    const float a =
        triangle_area_signed_2d(x[i], y[i], x[i + 1], y[i + 1], x[n - 1], y[n - 1]);
    float tx, ty;
    triangle_centroid_2d(x[i], y[i], x[i + 1], y[i + 1], x[n - 1], y[n - 1], &tx, &ty);
    area += a;
    sx += a * tx;
    sy += a * ty;
  }
  if (area == 0.0f) {
    geometry_warning("POLYGON_CENTROID_2_2D");
    corner_mean_2d(n, x, y, cx, cy);
    return;
  }
  *cx = sx / area;
  *cy = sy / area;
}

// Half the cross product of the edges from the first corner: positive when the three corners turn
// counter-clockwise.
float triangle_area_signed_2d(float x1, float y1, float x2, float y2, float x3, float y3) {
  return 0.5f * cross0_2d(x1, y1, x2, y2, x3, y3);
}

float triangle_area_2d(float x1, float y1, float x2, float y2, float x3, float y3) {
  return std::fabs(triangle_area_signed_2d(x1, y1, x2, y2, x3, y3));
}

// Half the length of the cross product of the two edges from the first corner, so never negative.
float triangle_area_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                       float x3, float y3, float z3) {
  float cx, cy, cz;
  cross0_3d(x1, y1, z1, x2, y2, z2, x3, y3, z3, &cx, &cy, &cz);
  return 0.5f * enorm_3d(cx, cy, cz);
}

void triangle_centroid_2d(float x1, float y1, float x2, float y2, float x3, float y3,
                          float *cx, float *cy) {
  *cx = (x1 + x2 + x3) / 3.0f;
  *cy = (y1 + y2 + y3) / 3.0f;
}

void triangle_centroid_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                          float x3, float y3, float z3, float *cx, float *cy, float *cz) {
  triangle_centroid_2d(x1, y1, x2, y2, x3, y3, cx, cy);
  *cz = (z1 + z2 + z3) / 3.0f;
}

// The radius is the area divided by half the perimeter.
void triangle_incircle_2d(float x1, float y1, float x2, float y2, float x3, float y3,
                          float *r, float *cx, float *cy) {
  /* the incentre weighs each corner by the length of the side facing it */
  const float a = enorm0_2d(x2, y2, x3, y3);
  const float b = enorm0_2d(x3, y3, x1, y1);
  // For (0,0), (4,0), (0,3) the sides are a = 5, b = 3, c = 4 and the perimeter 12, so the centre
  // is (1, 1) and r = 2 * 6 / 12 = 1.
  const float c = enorm0_2d(x1, y1, x2, y2);
  // The perimeter is 0 only when all three corners coincide; the circle then shrinks to corner 1.
  const float perimeter = a + b + c;
  if (perimeter == 0.0f) {
    geometry_warning("TRIANGLE_INCIRCLE_2D");
    *r = 0.0f;
    *cx = x1;
    *cy = y1;
    return;
  }
  *cx = (a * x1 + b * x2 + c * x3) / perimeter;
  *cy = (a * y1 + b * y2 + c * y3) / perimeter;
  *r = 2.0f * triangle_area_2d(x1, y1, x2, y2, x3, y3) / perimeter;
}

// Lateral area only, pi r times the slant height; the base disc is not included.
float cone_area_3d(float h, float r) { return kPi * r * std::sqrt(h * h + r * r); }
float cone_volume_3d(float h, float r) { return kPi * r * r * h / 3.0f; }
float sphere_imp_volume_3d(float r) { return 4.0f / 3.0f * kPi * r * r * r; }
// r1 plays the distance from the axis to the tube's centre and r2 the tube's radius, in 2 pi^2 r1
// r2^2.
float torus_volume_3d(float r1, float r2) { return 2.0f * kPi * kPi * r1 * r2 * r2; }

// The mean of the four corners is also the centroid of the solid tetrahedron.
void tetra_centroid_3d(const float x[4], const float y[4], const float z[4],
                       float *cx, float *cy, float *cz) {
  *cx = (x[0] + x[1] + x[2] + x[3]) / 4.0f;
  *cy = (y[0] + y[1] + y[2] + y[3]) / 4.0f;
  *cz = (z[0] + z[1] + z[2] + z[3]) / 4.0f;
}

// The triple product of the three edges from corner 0 is six times the signed volume; fabs drops
// the sign that the corner order gives.
float tetra_volume_3d(const float x[4], const float y[4], const float z[4]) {
  float cx, cy, cz;
  cross0_3d(x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2], &cx, &cy, &cz);
  return std::fabs(dot_3d(cx, cy, cz, x[3] - x[0], y[3] - y[0], z[3] - z[0])) / 6.0f;
}

}  // namespace greeble
