/* geometry_random.cpp: parabolas through three points, and random numbers
 * and directions from a caller-held seed. */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "geometry_library.h"

namespace greeble {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int64_t kModulus = 2147483647;  // 2^31 - 1, a prime

/* Advances the seed and returns it over the modulus, in (0, 1). */
double next_uniform(int *seed) {
  int64_t s = *seed % kModulus;
  if (s < 0) s += kModulus;
  if (s == 0) s = 1;  // 0 is the generator's fixed point
  s = s * 16807 % kModulus;
  *seed = static_cast<int>(s);
  return static_cast<double>(s) / static_cast<double>(kModulus);
}

/* Coefficients of y = a x^2 + b x + c through three points; returns 1 when
 * two x coincide (all written 0), 2 when a is 0 (no extremum), else 0. */
int fit_parabola(const char *routine, float x1, float y1, float x2, float y2, float x3,
                 float y3, float *a, float *b, float *c) {
  *a = *b = *c = 0.0f;
  if (x1 == x2 || x2 == x3 || x1 == x3) {
    geometry_warning(routine);
    return 1;
  }
  const float slope12 = (y2 - y1) / (x2 - x1), slope13 = (y3 - y1) / (x3 - x1);
  *a = (slope13 - slope12) / (x3 - x2);
  *b = slope12 - *a * (x1 + x2);
  *c = y1 - (*a * x1 + *b) * x1;
  return *a == 0.0f ? 2 : 0;
}

/* The extremum of a fitted parabola, or 0, 0 with the routine's warning. */
int parabola_vertex(const char *routine, int code, float a, float b, float c, float *x,
                    float *y) {
  *x = *y = 0.0f;
  if (code == 2) geometry_warning(routine);
  if (code != 0) return code;
  *x = -b / (2.0f * a);
  *y = (a * *x + b) * *x + c;
  return 0;
}

}  // namespace

int parabola_ex2(float x1, float y1, float x2, float y2, float x3, float y3, float *x,
                 float *y, float *a, float *b, float *c) {
  const int code = fit_parabola("PARABOLA_EX2", x1, y1, x2, y2, x3, y3, a, b, c);
  return parabola_vertex("PARABOLA_EX2", code, *a, *b, *c, x, y);
}

int parabola_ex(float x1, float y1, float x2, float y2, float x3, float y3, float *x, float *y) {
  float a, b, c;
  const int code = fit_parabola("PARABOLA_EX", x1, y1, x2, y2, x3, y3, &a, &b, &c);
  return parabola_vertex("PARABOLA_EX", code, a, b, c, x, y);
}

int minquad(float x1, float y1, float x2, float y2, float x3, float y3, float xlo,
            float xhi, float *xmin, float *ymin) {
  float a, b, c;
  *xmin = *ymin = 0.0f;
  if (fit_parabola("MINQUAD", x1, y1, x2, y2, x3, y3, &a, &b, &c) == 1) return 1;
  if (xlo > xhi) std::swap(xlo, xhi);
  float candidates[3] = {xlo, xhi, xlo};
  if (a > 0.0f) candidates[2] = std::min(std::max(-b / (2.0f * a), xlo), xhi);
  *xmin = candidates[0];
  *ymin = (a * xlo + b) * xlo + c;
  for (float candidate : candidates) {
    const float value = (a * candidate + b) * candidate + c;
    if (value < *ymin) {
      *xmin = candidate;
      *ymin = value;
    }
  }
  return 0;
}

int get_seed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t micro = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  return static_cast<int>(micro % (kModulus - 1) + 1);
}

float uniform_01_sample(int *seed) {
  /* the largest state rounds to 1 in single precision: keep the result below */
  const float u = static_cast<float>(next_uniform(seed));
  return u < 1.0f ? u : std::nextafter(1.0f, 0.0f);
}

int i_random(int ilo, int ihi, int *seed) {
  const int64_t lo = std::min(ilo, ihi), hi = std::max(ilo, ihi);
  const int64_t value = lo + static_cast<int64_t>(next_uniform(seed) * (hi - lo + 1));
  return static_cast<int>(std::min(value, hi));
}

float normal_01_sample(int *seed) {
  static bool have_second = false;
  static float second = 0.0f;
  if (have_second) {
    have_second = false;
    return second;
  }
  const double radius = std::sqrt(-2.0 * std::log(next_uniform(seed)));
  const double angle = kTwoPi * next_uniform(seed);
  second = static_cast<float>(radius * std::sin(angle));
  have_second = true;
  return static_cast<float>(radius * std::cos(angle));
}

void direction_random_3d(int *seed, float *x, float *y, float *z) {
  /* z uniform in [-1, 1] and a uniform longitude cover the sphere evenly */
  const double height = 2.0 * next_uniform(seed) - 1.0;
  const double angle = kTwoPi * next_uniform(seed);
  const double radius = std::sqrt(std::max(0.0, 1.0 - height * height));
  *x = static_cast<float>(radius * std::cos(angle));
  *y = static_cast<float>(radius * std::sin(angle));
  *z = static_cast<float>(height);
}

void direction_random_nd(int n, int *seed, float w[]) {
  /* a vector of independent normal numbers points in no preferred direction */
  for (int i = 0; i < n; ++i) w[i] = normal_01_sample(seed);
  vector_unit_nd(n, w);
}

void direction_pert_3d(float sigma, float xb, float yb, float zb, int *seed, float *x,
                       float *y, float *z) {
  vector_unit_3d(&xb, &yb, &zb);
  const bool no_base = xb == 0.0f && yb == 0.0f && zb == 0.0f;
  if (no_base) geometry_warning("DIRECTION_PERT_3D");
  if (no_base || sigma <= 0.0f) {
    direction_random_3d(seed, x, y, z);
    return;
  }
  if (sigma >= 1.0f) {
    *x = xb;
    *y = yb;
    *z = zb;
    return;
  }
  /* uniform over the cap of half-angle (1 - sigma) pi about the base */
  const double cos_max = std::cos((1.0 - sigma) * kTwoPi / 2.0);
  const double cos_t = 1.0 - next_uniform(seed) * (1.0 - cos_max);
  const double sin_t = std::sqrt(std::max(0.0, 1.0 - cos_t * cos_t));
  const double phi = kTwoPi * next_uniform(seed);
  float xq, yq, zq, xr, yr, zr;
  plane_norm_basis_3d(0.0f, 0.0f, 0.0f, xb, yb, zb, &xq, &yq, &zq, &xr, &yr, &zr);
  const double cq = sin_t * std::cos(phi), cr = sin_t * std::sin(phi);
  *x = static_cast<float>(cos_t * xb + cq * xq + cr * xr);
  *y = static_cast<float>(cos_t * yb + cq * yq + cr * yr);
  *z = static_cast<float>(cos_t * zb + cq * zq + cr * zr);
  vector_unit_3d(x, y, z);
}

}  // namespace greeble
