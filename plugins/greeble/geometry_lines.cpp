/* geometry_lines.cpp: lines, segments and circles. */
#include <algorithm>
#include <cmath>

#include "geometry_library.h"
#include "geometry_routines.h"

namespace greeble {

namespace {

// Clamps to [0, 1]; a NaN fails the first test and comes out as 0. For example, 1.5 gives 1 and
// -0.2 gives 0.
float clamp01(float t) { return t > 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f; }

/* Colinearity from a triangle's area and side lengths. */
float colinearity(float area, float perimeter) {
  // A zero perimeter would divide by zero, so 0 is returned instead.
  if (perimeter == 0.0f) return 0.0f;
  // If triangle_area returns the area, an equilateral triangle of side s gives (sqrt(3)/4 s²)·36 /
  // (sqrt(3)·9 s²) = 1, and three points on one line give 0.
  return area * 36.0f / (std::sqrt(3.0f) * perimeter * perimeter);
}

}  // namespace

// Builds a x + b y + c = 0 through both points: substituting P1 gives (y2-y1)x1 + (x1-x2)y1 + x2
// y1 - x1 y2 = 0. For example, (0,0) and (1,1) give x - y = 0. Coincident points only warn and
// still write a = b = c = 0.
void line_exp2imp_2d(float x1, float y1, float x2, float y2, float *a, float *b, float *c) {
  if (x1 == x2 && y1 == y2) geometry_warning("LINE_EXP2IMP_2D");
  *a = y2 - y1;
  *b = x1 - x2;
  *c = x2 * y1 - x1 * y2;
}

// The direction P2 - P1 is scaled by vector_unit_3d and the base point is P1. Coincident points
// still pass a zero direction on after the warning.
void line_exp2par_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                     float *f, float *g, float *h, float *x0, float *y0, float *z0) {
  if (x1 == x2 && y1 == y2 && z1 == z2) geometry_warning("LINE_EXP2PAR_3D");
  *f = x2 - x1;
  *g = y2 - y1;
  *h = z2 - z1;
  vector_unit_3d(f, g, h);
  *x0 = x1;
  *y0 = y1;
  *z0 = z1;
}

float line_exp_point_dist_signed_2d(float x1, float y1, float x2, float y2, float x, float y) {
  const float length = enorm0_2d(x1, y1, x2, y2);
  // With P1 = P2 there is no line, so the distance to P1 is returned instead.
  if (length == 0.0f) {
    geometry_warning("LINE_EXP_POINT_DIST_SIGNED_2D");
    return enorm0_2d(x1, y1, x, y);
  }
  return cross0_2d(x1, y1, x2, y2, x, y) / length;
}

// The unsigned distance is the magnitude of the signed one, so it shares its degenerate fallback.
float line_exp_point_dist_2d(float x1, float y1, float x2, float y2, float x, float y) {
  return std::fabs(line_exp_point_dist_signed_2d(x1, y1, x2, y2, x, y));
}

float line_exp_point_dist_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                             float x, float y, float z) {
  const float length = enorm0_3d(x1, y1, z1, x2, y2, z2);
  if (length == 0.0f) {
    geometry_warning("LINE_EXP_POINT_DIST_3D");
    return enorm0_3d(x1, y1, z1, x, y, z);
  }
  // The cross0_3d result is divided by the segment length. No sign is kept, unlike the 2D version.
  float cx, cy, cz;
  cross0_3d(x1, y1, z1, x2, y2, z2, x, y, z, &cx, &cy, &cz);
  return enorm_3d(cx, cy, cz) / length;
}

float line_seg_point_near_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                             float x, float y, float z, float *xn, float *yn, float *zn) {
  float t = 0.0f;
  if (x1 != x2 || y1 != y2 || z1 != z2) {
    // Projection parameter of P onto P1P2, since (P1-P2)·(P1-P) equals (P2-P1)·(P-P1). For
    // example, with P1=(0,0,0), P2=(2,0,0) and P=(1,5,0), t = 2/4 = 0.5, the nearest point is
    // (1,0,0) and the distance is 5.
    t = dot_3d(x1 - x2, y1 - y2, z1 - z2, x1 - x, y1 - y, z1 - z) /
        enormsq0_3d(x1, y1, z1, x2, y2, z2);
    /* written so that a NaN quotient also ends at P1 */
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
  }
  *xn = x1 + t * (x2 - x1);
  *yn = y1 + t * (y2 - y1);
  *zn = z1 + t * (z2 - z1);
  return enorm0_3d(x, y, z, *xn, *yn, *zn);
}

// Returns 0 for no intersection or a degenerate line, 1 for a single point, and 2 when both
// describe the same line.
int lines_imp_int_2d(float a1, float b1, float c1, float a2, float b2, float c2,
                     float *x, float *y) {
  *x = *y = 0.0f;
  if ((a1 == 0.0f && b1 == 0.0f) || (a2 == 0.0f && b2 == 0.0f)) {
    geometry_warning("LINES_IMP_INT_2D");
    return 0;
  }
  const float det = a1 * b2 - a2 * b1;
  // Cramer's rule. For x + y - 2 = 0 and x - y = 0, det = -2, x = (0 - 2)/-2 = 1 and y = (-2 -
  // 0)/-2 = 1.
  if (det != 0.0f) {
    *x = (b1 * c2 - b2 * c1) / det;
    *y = (a2 * c1 - a1 * c2) / det;
    return 1;
  }
  // The lines are parallel; unless every 2x2 minor with c vanishes, they are distinct, so there is
  // no intersection.
  if (a1 * c2 - a2 * c1 != 0.0f || b1 * c2 - b2 * c1 != 0.0f) return 0;
  // The lines coincide, so the point of the line nearest the origin, -c (a, b)/(a² + b²), is
  // reported.
  const float scale = -c1 / (a1 * a1 + b1 * b1);
  *x = a1 * scale;
  *y = b1 * scale;
  return 2;
}

float lines_seg_dist_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                        float u1, float v1, float w1, float u2, float v2, float w2) {
  /* parameters s on P1P2 and t on Q1Q2 of the closest pair, each clamped to
   * its segment and the other recomputed after a clamp */
  const float d1[3] = {x2 - x1, y2 - y1, z2 - z1};
  const float d2[3] = {u2 - u1, v2 - v1, w2 - w1};
  const float r[3] = {x1 - u1, y1 - v1, z1 - w1};
  const float a = dot_nd(3, d1, d1), e = dot_nd(3, d2, d2), f = dot_nd(3, d2, r);
  float s = 0.0f, t = 0.0f;
  // The first segment is a single point, so only its projection onto Q1Q2 is needed, giving t =
  // f/e.
  if (a == 0.0f) {
    t = e == 0.0f ? 0.0f : clamp01(f / e);
  } else {
    const float c = dot_nd(3, d1, r);
    // The second segment is a single point, so s is P1P2's projection parameter for Q1.
    if (e == 0.0f) {
      s = clamp01(-c / a);
    } else {
      const float b = dot_nd(3, d1, d2);
      const float denom = a * e - b * b;
      // A zero denominator means parallel segments; any s is as good, so s = 0 is used and t
      // follows from it.
      s = denom != 0.0f ? clamp01((b * f - c * e) / denom) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f || t > 1.0f) {
        t = clamp01(t);
        // After t is clamped, s must be re-solved for the clamped t, or the pair would not be the
        // closest one.
        s = clamp01((t * b - c) / a);
      }
    }
  }
  return enorm0_3d(x1 + s * d1[0], y1 + s * d1[1], z1 + s * d1[2], u1 + t * d2[0],
                   v1 + t * d2[1], w1 + t * d2[2]);
}

float points_colin_2d(float x1, float y1, float x2, float y2, float x3, float y3) {
  return colinearity(triangle_area_2d(x1, y1, x2, y2, x3, y3),
                     enorm0_2d(x1, y1, x2, y2) + enorm0_2d(x2, y2, x3, y3) +
                         enorm0_2d(x3, y3, x1, y1));
}

float points_colin_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                      float x3, float y3, float z3) {
  return colinearity(triangle_area_3d(x1, y1, z1, x2, y2, z2, x3, y3, z3),
                     enorm0_3d(x1, y1, z1, x2, y2, z2) + enorm0_3d(x2, y2, z2, x3, y3, z3) +
                         enorm0_3d(x3, y3, z3, x1, y1, z1));
}

// The two points are the ends of a diameter. For example, (0,0) and (2,0) give r = 1 and centre
// (1,0).
void circle_dia2imp_2d(float x1, float y1, float x2, float y2, float *r, float *cx, float *cy) {
  *r = 0.5f * enorm0_2d(x1, y1, x2, y2);
  *cx = 0.5f * (x1 + x2);
  *cy = 0.5f * (y1 + y2);
}

bool circle_imp_contains_point_2d(float r, float cx, float cy, float x, float y) {
  // Squared distances avoid a square root, and a point on the circle counts as inside.
  return enormsq0_2d(cx, cy, x, y) <= r * r;
}

bool circle_exp_contains_point_2d(float x1, float y1, float x2, float y2, float x3, float y3,
                                  float x, float y) {
  /* circumcentre relative to P1 */
  const float bx = x2 - x1, by = y2 - y1, cx = x3 - x1, cy = y3 - y1;
  const float det = 2.0f * cross_2d(bx, by, cx, cy);
  // Colinear points have no circumcircle, so the result is false.
  if (det == 0.0f) {
    geometry_warning("CIRCLE_EXP_CONTAINS_POINT_2D");
    return false;
  }
  const float bb = dot_2d(bx, by, bx, by), cc = dot_2d(cx, cy, cx, cy);
  // With P1=(0,0), P2=(2,0) and P3=(0,2), and cross_2d giving bx·cy - by·cx, det = 8 and ux = uy =
  // 8/8 = 1. The centre is (1,1) and the radius is sqrt 2.
  const float ux = (cy * bb - by * cc) / det, uy = (bx * cc - cx * bb) / det;
  return circle_imp_contains_point_2d(enorm_2d(ux, uy), x1 + ux, y1 + uy, x, y);
}

int circle_imp_line_par_int_2d(float r, float cx, float cy, float x0, float y0, float f,
                               float g, float x[2], float y[2]) {
  const float a = dot_2d(f, g, f, g);
  if (a == 0.0f) {
    geometry_warning("CIRCLE_IMP_LINE_PAR_INT_2D");
    return 0;
  }
  const float px = x0 - cx, py = y0 - cy;
  const float b = dot_2d(f, g, px, py);  // half the linear coefficient
  // The quarter discriminant of a t² + 2b t + (|p|² - r²). For r=1, centre (0,0), P0=(-2,0) and
  // direction (1,0), b = -2 and disc = 4 - 3 = 1. This gives t = 1 and 3, that is x = -1 and 1.
  const float disc = b * b - a * (dot_2d(px, py, px, py) - r * r);
  if (disc < 0.0f) return 0;
  const float root = std::sqrt(disc);
  const float t[2] = {(-b - root) / a, (-b + root) / a};
  // Only an exactly zero discriminant counts as tangent; x[1] and y[1] are then left unwritten.
  const int count = disc == 0.0f ? 1 : 2;
  for (int i = 0; i < count; ++i) {
    x[i] = x0 + t[i] * f;
    y[i] = y0 + t[i] * g;
  }
  return count;
}

// Points run counterclockwise from (cx + r, cy) at equal angles. For example, n = 4 and r = 1 give
// about (1,0), (0,1), (-1,0) and (0,-1). An n of zero or less writes nothing.
void circle_points_2d(int n, float r, float cx, float cy, float x[], float y[]) {
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * 3.14159265358979323846 * i / n;
    x[i] = cx + r * static_cast<float>(std::cos(angle));
    y[i] = cy + r * static_cast<float>(std::sin(angle));
  }
}

}  // namespace greeble
