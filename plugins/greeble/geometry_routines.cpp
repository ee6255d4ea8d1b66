/* geometry_routines.cpp: the geometry routines the greeble generator and the
 * placement call. Their arithmetic is kept in single precision step by step,
 * so that a run gives the same greebles on every build. */
#include "geometry_routines.h"

#include <cmath>

#include "geometry_library.h"

namespace greeble {

namespace {

/* Area of the fan triangle P(i), P(i+1), P(n-1): half its base times the
 * distance of P(n-1) from the base line. A base of length 0 gives 0. */
float fan_triangle_area(int i, int n, const float x[], const float y[], const float z[]) {
  const float ex = x[i + 1] - x[i], ey = y[i + 1] - y[i], ez = z[i + 1] - z[i];
  const float base = std::sqrt(ex * ex + ey * ey + ez * ez);
  float height = 0.0f;
  if (base != 0.0f) {
    const float px = x[n - 1] - x[i], py = y[n - 1] - y[i], pz = z[n - 1] - z[i];
    const float s = (px * ex + py * ey + pz * ez) / (base * base);
    height = enorm_3d(px - s * ex, py - s * ey, pz - s * ez);
  }
  return height * (base * 0.5f);
}

}  // namespace

float line_seg_point_dist_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                             float x, float y, float z) {
  float xn, yn, zn;
  return line_seg_point_near_3d(x1, y1, z1, x2, y2, z2, x, y, z, &xn, &yn, &zn);
}

float polygon_area_2_3d(int n, const float x[], const float y[], const float z[]) {
  float area = 0.0f;
  for (int i = 0; i + 2 < n; ++i) area += fan_triangle_area(i, n, x, y, z);
  return area;
}

void polygon_centroid_3d(int n, const float x[], const float y[], const float z[],
                         float *cx, float *cy, float *cz) {
  float area = 0.0f, sx = 0.0f, sy = 0.0f, sz = 0.0f;
  for (int i = 0; i + 2 < n; ++i) {
    const float a = fan_triangle_area(i, n, x, y, z);
    area += a;
    sx += a * ((x[i] + x[i + 1] + x[n - 1]) / 3.0f);
    sy += a * ((y[i] + y[i + 1] + y[n - 1]) / 3.0f);
    sz += a * ((z[i] + z[i + 1] + z[n - 1]) / 3.0f);
  }
  if (area != 0.0f) {
    *cx = sx / area;
    *cy = sy / area;
    *cz = sz / area;
    return;
  }
  /* a flat polygon has no area to weigh by: its corners' mean stands in */
  sx = sy = sz = 0.0f;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
    sz += z[i];
  }
  const float count = n > 0 ? static_cast<float>(n) : 1.0f;
  *cx = sx / count;
  *cy = sy / count;
  *cz = sz / count;
}

float angle_rad_2d(float x1, float y1, float x2, float y2, float x3, float y3) {
  const float ux = x1 - x2, uy = y1 - y2, vx = x3 - x2, vy = y3 - y2;
  const float dot = ux * vx + uy * vy;
  const float cross = ux * vy - vx * uy;
  if (dot == 0.0f && cross == 0.0f) return 0.0f;
  float a = static_cast<float>(std::atan2(static_cast<double>(cross), static_cast<double>(dot)));
  if (a < 0.0f) a = static_cast<float>(a + 6.283185307179586);
  return a;
}

}  // namespace greeble
