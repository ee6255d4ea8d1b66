/* geometry_vectors.cpp: vector algebra, angles and trigonometry, and the
 * library's diagnostics. */
#include <cmath>
#include <cstdio>

#include "geometry_library.h"
#include "geometry_routines.h"

namespace greeble {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegree = kPi / 180.0f;
}  // namespace

// Prints to standard output and returns; each caller carries on with its own fallback result.
void geometry_warning(const char *routine) { std::printf("%s - Warning!\n", routine); }

/* These once ended the process; a plug-in must never take the host down, so
 * the caller goes on with a neutral result. */
void geometry_fatal(const char *routine) { std::printf("%s - Fatal error!\n", routine); }

// The z component of the 3D cross product, also twice the signed area of the triangle the two
// vectors span.
float cross_2d(float x1, float y1, float x2, float y2) { return x1 * y2 - y1 * x2; }

void cross_3d(float x1, float y1, float z1, float x2, float y2, float z2,
              float *x3, float *y3, float *z3) {
  *x3 = y1 * z2 - z1 * y2;
  *y3 = z1 * x2 - x1 * z2;
  *z3 = x1 * y2 - y1 * x2;
}

// Cross product of the vectors from P0 to P1 and to P2: positive when P0, P1, P2 turn
// counter-clockwise, 0 when they are collinear.
float cross0_2d(float x0, float y0, float x1, float y1, float x2, float y2) {
  return cross_2d(x1 - x0, y1 - y0, x2 - x0, y2 - y0);
}

void cross0_3d(float x0, float y0, float z0, float x1, float y1, float z1,
               float x2, float y2, float z2, float *x3, float *y3, float *z3) {
  cross_3d(x1 - x0, y1 - y0, z1 - z0, x2 - x0, y2 - y0, z2 - z0, x3, y3, z3);
}

float dot_2d(float x1, float y1, float x2, float y2) { return x1 * x2 + y1 * y2; }

float dot_3d(float x1, float y1, float z1, float x2, float y2, float z2) {
  return x1 * x2 + y1 * y2 + z1 * z2;
}

float dot_nd(int n, const float v1[], const float v2[]) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += v1[i] * v2[i];
  return sum;
}

// Dot product of the vectors from P0 to P1 and to P2; positive when the angle at P0 is acute,
// negative when obtuse.
float dot0_2d(float x0, float y0, float x1, float y1, float x2, float y2) {
  return dot_2d(x1 - x0, y1 - y0, x2 - x0, y2 - y0);
}

float dot0_3d(float x0, float y0, float z0, float x1, float y1, float z1,
              float x2, float y2, float z2) {
  return dot_3d(x1 - x0, y1 - y0, z1 - z0, x2 - x0, y2 - y0, z2 - z0);
}

float enorm_2d(float x, float y) { return std::sqrt(x * x + y * y); }
float enorm_3d(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }
float enorm_nd(int n, const float v[]) { return std::sqrt(dot_nd(n, v, v)); }

// Squared distance, without the square root, for comparing lengths.
float enormsq0_2d(float x0, float y0, float x1, float y1) {
  return dot_2d(x1 - x0, y1 - y0, x1 - x0, y1 - y0);
}

float enormsq0_3d(float x0, float y0, float z0, float x1, float y1, float z1) {
  return dot_3d(x1 - x0, y1 - y0, z1 - z0, x1 - x0, y1 - y0, z1 - z0);
}

float enormsq0_nd(int n, const float v0[], const float v1[]) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += (v1[i] - v0[i]) * (v1[i] - v0[i]);
  return sum;
}

float enorm0_2d(float x0, float y0, float x1, float y1) {
  return std::sqrt(enormsq0_2d(x0, y0, x1, y1));
}

float enorm0_3d(float x0, float y0, float z0, float x1, float y1, float z1) {
  return std::sqrt(enormsq0_3d(x0, y0, z0, x1, y1, z1));
}

float enorm0_nd(int n, const float v0[], const float v1[]) {
  return std::sqrt(enormsq0_nd(n, v0, v1));
}

// A zero vector is left unchanged rather than divided by 0; callers detect it by testing for
// all-zero components afterwards, as vector_rotate_3d does.
void vector_unit_2d(float *x, float *y) {
  const float norm = enorm_2d(*x, *y);
  if (norm == 0.0f) return;
  *x /= norm;
  *y /= norm;
}

void vector_unit_3d(float *x, float *y, float *z) {
  const float norm = enorm_3d(*x, *y, *z);
  if (norm == 0.0f) return;
  *x /= norm;
  *y /= norm;
  *z /= norm;
}

void vector_unit_nd(int n, float v[]) {
  const float norm = enorm_nd(n, v);
  if (norm == 0.0f) return;
  for (int i = 0; i < n; ++i) v[i] /= norm;
}

// Rotates counter-clockwise by angle radians.
void vector_rotate_2d(float x1, float y1, float angle, float *x2, float *y2) {
  const float c = std::cos(angle), s = std::sin(angle);
  *x2 = c * x1 - s * y1;
  *y2 = s * x1 + c * y1;
}

// The axis need not have unit length: it is normalised first.
void vector_rotate_3d(float x1, float y1, float z1, float ax, float ay, float az,
                      float angle, float *x2, float *y2, float *z2) {
  vector_unit_3d(&ax, &ay, &az);
  // A zero axis gives no direction to turn about, so the vector comes back unrotated.
  if (ax == 0.0f && ay == 0.0f && az == 0.0f) {
    *x2 = x1;
    *y2 = y1;
    *z2 = z1;
    return;
  }
  /* Rodrigues: v cos + (k x v) sin + k (k . v)(1 - cos) */
  const float c = std::cos(angle), s = std::sin(angle);
  // The factor (k . v)(1 - cos) of the axis term, worked out once for all three components.
  const float kv = dot_3d(ax, ay, az, x1, y1, z1) * (1.0f - c);
  float cx, cy, cz;
  cross_3d(ax, ay, az, x1, y1, z1, &cx, &cy, &cz);
  *x2 = x1 * c + cx * s + ax * kv;
  *y2 = y1 * c + cy * s + ay * kv;
  *z2 = z1 * c + cz * s + az * kv;
}

// Dividing by kDegree converts to degrees, so the result lies in [0, 360).
float angle_deg_2d(float x1, float y1, float x2, float y2, float x3, float y3) {
  return angle_rad_2d(x1, y1, x2, y2, x3, y3) / kDegree;
}

// Folds the counter-clockwise angle into [0, pi], the angle between the rays in either order: 3 pi
// / 2 becomes pi / 2.
float anglei_rad_2d(float x1, float y1, float x2, float y2, float x3, float y3) {
  const float a = angle_rad_2d(x1, y1, x2, y2, x3, y3);
  return a > kPi ? 2.0f * kPi - a : a;
}

float anglei_deg_2d(float x1, float y1, float x2, float y2, float x3, float y3) {
  return anglei_rad_2d(x1, y1, x2, y2, x3, y3) / kDegree;
}

float angle_rad_nd(int n, const float v1[], const float v2[]) {
  const float norms = enorm_nd(n, v1) * enorm_nd(n, v2);
  // A vector of length 0 has no direction: warning and 0.
  if (norms == 0.0f) {
    geometry_warning("ANGLE_RAD_ND");
    return 0.0f;
  }
  // arc_cosine clamps the ratio, which rounding can push just past 1 or -1 where acos would give
  // NaN; the result lies in [0, pi].
  return arc_cosine(dot_nd(n, v1, v2) / norms);
}

float angle_rad_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                   float x3, float y3, float z3) {
  const float u[3] = {x1 - x2, y1 - y2, z1 - z2};
  const float v[3] = {x3 - x2, y3 - y2, z3 - z2};
  return angle_rad_nd(3, u, v);
}

// The ray towards (x, y) lies inside when its counter-clockwise angle from the first ray is at
// most that of the second ray; a ray along the first ray gives 0 and counts as inside.
bool angle_contains_ray_2d(float x1, float y1, float x2, float y2, float x3, float y3,
                           float x, float y) {
  return angle_rad_2d(x1, y1, x2, y2, x, y) <= angle_rad_2d(x1, y1, x2, y2, x3, y3);
}

// For lines a x + b y + c = 0 only the normals (a, b) set the direction, so c1 and c2 play no
// part; normals pointing opposite ways give pi rather than 0.
float lines_imp_angle_2d(float a1, float b1, float c1, float a2, float b2, float c2) {
  (void)c1;
  (void)c2;
  const float n1[2] = {a1, b1}, n2[2] = {a2, b2};
  return angle_rad_nd(2, n1, n2);
}

float arc_cosine(float c) {
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  return std::acos(c);
}

// Like atan2 but in [0, 2 pi); the origin gives 0.
float atan4(float y, float x) {
  if (x == 0.0f && y == 0.0f) return 0.0f;
  const float a = std::atan2(y, x);
  return a < 0.0f ? a + 2.0f * kPi : a;
}

float tan_deg(float angle) { return std::tan(angle * kDegree); }
float cot_rad(float angle) { return 1.0f / std::tan(angle); }
float cot_deg(float angle) { return cot_rad(angle * kDegree); }

}  // namespace greeble
