/* geometry_planes.cpp: planes, half-spaces, boxes and parallelepipeds. */
#include <algorithm>
#include <cmath>

#include "geometry_library.h"
#include "geometry_routines.h"

namespace greeble {

namespace {

/* Distance of P from the parallelogram C + s u + t v, s and t in [0, 1]. */
float parallelogram_point_dist(const float c[3], const float u[3], const float v[3],
                               const float p[3]) {
  const float w[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  // g is the Gram matrix of u and v; solving g (s, t) = (u·w, v·w) gives the foot of P on the
  // face's plane.
  const float g[2][2] = {{dot_nd(3, u, u), dot_nd(3, u, v)}, {dot_nd(3, u, v), dot_nd(3, v, v)}};
  float inverse[2][2];
  // A zero determinant means u and v are parallel or zero, so the side check below is used
  // instead.
  if (rmat2_det(g) != 0.0f) {
    rmat2_inverse(g, inverse);
    const float uw = dot_nd(3, u, w), vw = dot_nd(3, v, w);
    const float s = inverse[0][0] * uw + inverse[0][1] * vw;
    const float t = inverse[1][0] * uw + inverse[1][1] * vw;
    // A foot inside the face is the nearest point; otherwise the boundary is checked.
    if (s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f)
      return enorm0_3d(c[0] + s * u[0] + t * v[0], c[1] + s * u[1] + t * v[1],
                       c[2] + s * u[2] + t * v[2], p[0], p[1], p[2]);
  }
  /* the foot lies outside (or the face is flat): the nearest point is on a side */
  const float c1[3] = {c[0] + u[0], c[1] + u[1], c[2] + u[2]};
  const float c2[3] = {c1[0] + v[0], c1[1] + v[1], c1[2] + v[2]};
  const float c3[3] = {c[0] + v[0], c[1] + v[1], c[2] + v[2]};
  // The ring repeats c at the end so that the loop covers all four sides.
  const float *ring[5] = {c, c1, c2, c3, c};
  float best = INFINITY;
  for (int i = 0; i < 4; ++i)
    best = std::min(best, line_seg_point_dist_3d(ring[i][0], ring[i][1], ring[i][2],
                                                 ring[i + 1][0], ring[i + 1][1],
                                                 ring[i + 1][2], p[0], p[1], p[2]));
  return best;
}

}  // namespace

void plane_exp2imp_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                      float x3, float y3, float z3, float *a, float *b, float *c, float *d) {
  // The normal comes from cross0_3d, and d is set so that P1 satisfies a x + b y + c z + d = 0.
  cross0_3d(x1, y1, z1, x2, y2, z2, x3, y3, z3, a, b, c);
  // Colinear points give a zero normal; only a warning is given and d comes out 0.
  if (*a == 0.0f && *b == 0.0f && *c == 0.0f) geometry_warning("PLANE_EXP2IMP_3D");
  *d = -dot_3d(*a, *b, *c, x1, y1, z1);
}

void plane_exp_normal_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                         float x3, float y3, float z3, float *xn, float *yn, float *zn) {
  cross0_3d(x1, y1, z1, x2, y2, z2, x3, y3, z3, xn, yn, zn);
  // The normal is reported through geometry_fatal when zero, before it is scaled to unit length.
  if (*xn == 0.0f && *yn == 0.0f && *zn == 0.0f) geometry_fatal("PLANE_EXP_NORMAL_3D");
  vector_unit_3d(xn, yn, zn);
}

void plane_exp2norm_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                       float x3, float y3, float z3, float *xp, float *yp, float *zp,
                       float *xn, float *yn, float *zn) {
  plane_exp_normal_3d(x1, y1, z1, x2, y2, z2, x3, y3, z3, xn, yn, zn);
  *xp = x1;
  *yp = y1;
  *zp = z1;
}

// The point returned is the plane's point nearest the origin, -d (a,b,c)/|n|². For 2z - 4 = 0,
// normsq = 4, so the point is (0,0,2) and the normal is (0,0,1).
void plane_imp2norm_3d(float a, float b, float c, float d, float *xp, float *yp, float *zp,
                       float *xn, float *yn, float *zn) {
  const float normsq = dot_3d(a, b, c, a, b, c);
  if (normsq == 0.0f) {
    geometry_fatal("PLANE_IMP2NORM_3D");
    *xp = *yp = *zp = *xn = *yn = *zn = 0.0f;
    return;
  }
  *xp = -d * a / normsq;
  *yp = -d * b / normsq;
  *zp = -d * c / normsq;
  *xn = a;
  *yn = b;
  *zn = c;
  vector_unit_3d(xn, yn, zn);
}

// The normal is used as given, not normalised; d = -n·p puts the point on the plane.
void plane_norm2imp_3d(float xp, float yp, float zp, float xn, float yn, float zn,
                       float *a, float *b, float *c, float *d) {
  *a = xn;
  *b = yn;
  *c = zn;
  *d = -dot_3d(xn, yn, zn, xp, yp, zp);
}

// Returns q and r that, with the unit normal, form a right-handed orthonormal set; the plane point
// plays no part.
void plane_norm_basis_3d(float xp, float yp, float zp, float xn, float yn, float zn,
                         float *xq, float *yq, float *zq, float *xr, float *yr, float *zr) {
  (void)xp;
  (void)yp;
  (void)zp;
  vector_unit_3d(&xn, &yn, &zn);
  if (xn == 0.0f && yn == 0.0f && zn == 0.0f) {
    geometry_fatal("PLANE_NORM_BASIS_3D");
    *xq = *yq = *zq = *xr = *yr = *zr = 0.0f;
    return;
  }
  /* cross with the axis the normal leans on least: never near parallel */
  const float ax = std::fabs(xn), ay = std::fabs(yn), az = std::fabs(zn);
  // Ties among the smallest components go to x, then y. For example, n = (0,0,1) picks x, giving q
  // = (0,1,0) and r = (-1,0,0) if cross_3d is the usual cross product.
  const float ex = ax <= ay && ax <= az ? 1.0f : 0.0f;
  const float ey = ex == 0.0f && ay <= az ? 1.0f : 0.0f;
  const float ez = ex == 0.0f && ey == 0.0f ? 1.0f : 0.0f;
  cross_3d(xn, yn, zn, ex, ey, ez, xq, yq, zq);
  vector_unit_3d(xq, yq, zq);
  // r needs no normalising, since n and q are perpendicular unit vectors.
  cross_3d(xn, yn, zn, *xq, *yq, *zq, xr, yr, zr);
}

float plane_imp_point_dist_signed_3d(float a, float b, float c, float d,
                                     float x, float y, float z) {
  const float norm = enorm_3d(a, b, c);
  if (norm == 0.0f) {
    geometry_warning("PLANE_IMP_POINT_DIST_SIGNED_3D");
    return 0.0f;
  }
  // The result is positive on the side the normal points to. For example, with 2z - 4 = 0, the
  // point (0,0,5) gives 6/2 = 3.
  return (dot_3d(a, b, c, x, y, z) + d) / norm;
}

float plane_imp_point_dist_3d(float a, float b, float c, float d, float x, float y, float z) {
  return std::fabs(plane_imp_point_dist_signed_3d(a, b, c, d, x, y, z));
}

float plane_imp_line_seg_near_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                                 float a, float b, float c, float d,
                                 float *xs, float *ys, float *zs,
                                 float *xp, float *yp, float *zp) {
  const float d1 = plane_imp_point_dist_signed_3d(a, b, c, d, x1, y1, z1);
  const float d2 = plane_imp_point_dist_signed_3d(a, b, c, d, x2, y2, z2);
  // A product of zero or less means the ends are on opposite sides or touching, so the segment
  // meets the plane.
  if (d1 * d2 <= 0.0f) {
    /* the segment meets the plane (a degenerate plane gives P1) */
    const float t = d1 == d2 ? 0.0f : d1 / (d1 - d2);
    *xs = *xp = x1 + t * (x2 - x1);
    *ys = *yp = y1 + t * (y2 - y1);
    *zs = *zp = z1 + t * (z2 - z1);
    return 0.0f;
  }
  // The endpoint nearer the plane is chosen; on a tie P1 is kept.
  const bool first = std::fabs(d1) <= std::fabs(d2);
  const float dist = first ? d1 : d2;
  *xs = first ? x1 : x2;
  *ys = first ? y1 : y2;
  *zs = first ? z1 : z2;
  float px, py, pz, nx, ny, nz;
  // This branch is only reached when the distances are nonzero, so the plane's normal is nonzero
  // here. Stepping back dist along the unit normal lands on the plane.
  plane_imp2norm_3d(a, b, c, d, &px, &py, &pz, &nx, &ny, &nz);
  *xp = *xs - dist * nx;
  *yp = *ys - dist * ny;
  *zp = *zs - dist * nz;
  return std::fabs(dist);
}

void plane_imp_triangle_int_add_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                                   float dist1, float dist2, int *num,
                                   float px[], float py[], float pz[]) {
  // Only strict sign changes add a point. Vertices lying on the plane are recorded by the caller,
  // so they are never added twice.
  if (!((dist1 < 0.0f && dist2 > 0.0f) || (dist1 > 0.0f && dist2 < 0.0f))) return;
  // The ratio is unchanged if both distances are scaled, so unnormalised values work. For example,
  // 1 and -3 give t = 0.25.
  const float t = dist1 / (dist1 - dist2);
  px[*num] = x1 + t * (x2 - x1);
  py[*num] = y1 + t * (y2 - y1);
  pz[*num] = z1 + t * (z2 - z1);
  ++*num;
}

int plane_imp_triangle_int_3d(const float x[3], const float y[3], const float z[3],
                              float a, float b, float c, float d,
                              float px[3], float py[3], float pz[3]) {
  float dist[3];
  // Only the signs and ratios of these unnormalised distances matter.
  for (int i = 0; i < 3; ++i) dist[i] = dot_3d(a, b, c, x[i], y[i], z[i]) + d;
  int num = 0;
  for (int i = 0; i < 3; ++i) {
    if (dist[i] != 0.0f) continue;
    px[num] = x[i];
    py[num] = y[i];
    pz[num] = z[i];
    ++num;
  }
  // On-plane vertices come first, then strict crossings. Checking each count of zero vertices
  // shows that at most 3 points result, which fits px[3].
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    plane_imp_triangle_int_add_3d(x[i], y[i], z[i], x[j], y[j], z[j], dist[i], dist[j], &num,
                                  px, py, pz);
  }
  return num;
}

int halfspace_triangle_int_3d(const float x[3], const float y[3], const float z[3],
                              const float dist[3], float px[4], float py[4], float pz[4]) {
  /* one clipping step: keep corners inside, add the crossing of every edge
   * that leaves or enters */
  int num = 0;
  // Corners with dist of 0 or less are inside. Each is followed by its outgoing edge's crossing,
  // so points come out in boundary order.
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    if (dist[i] <= 0.0f) {
      px[num] = x[i];
      py[num] = y[i];
      pz[num] = z[i];
      ++num;
    }
    plane_imp_triangle_int_add_3d(x[i], y[i], z[i], x[j], y[j], z[j], dist[i], dist[j], &num,
                                  px, py, pz);
  }
  // At most 4 points result: two inside corners plus two crossings form a quadrilateral, while
  // all-outside gives 0.
  return num;
}

int halfspace_imp_triangle_int_3d(const float x[3], const float y[3], const float z[3],
                                  float a, float b, float c, float d,
                                  float px[4], float py[4], float pz[4]) {
  float dist[3];
  for (int i = 0; i < 3; ++i) dist[i] = dot_3d(a, b, c, x[i], y[i], z[i]) + d;
  return halfspace_triangle_int_3d(x, y, z, dist, px, py, pz);
}

int halfspace_norm_triangle_int_3d(const float x[3], const float y[3], const float z[3],
                                   float xp, float yp, float zp, float xn, float yn, float zn,
                                   float px[4], float py[4], float pz[4]) {
  float a, b, c, d;
  // The normal form is turned into a x + b y + c z + d = 0, whose side of 0 or less is kept.
  plane_norm2imp_3d(xp, yp, zp, xn, yn, zn, &a, &b, &c, &d);
  return halfspace_imp_triangle_int_3d(x, y, z, a, b, c, d, px, py, pz);
}

bool box_contains_point_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                           float x, float y, float z) {
  // The test is an exact zero: inside or on the surface, every axis gap is 0.
  return box_point_dist_3d(x1, y1, z1, x2, y2, z2, x, y, z) == 0.0f;
}

// The corners may be given in any order. For the box (0,0,0)-(1,1,1) and P = (2,1.5,0.5), the gaps
// are 1, 0.5 and 0, so the distance is sqrt 1.25.
float box_point_dist_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                        float x, float y, float z) {
  const float lo[3] = {std::min(x1, x2), std::min(y1, y2), std::min(z1, z2)};
  const float hi[3] = {std::max(x1, x2), std::max(y1, y2), std::max(z1, z2)};
  const float p[3] = {x, y, z};
  float sq = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float gap = std::max({lo[i] - p[i], 0.0f, p[i] - hi[i]});
    sq += gap * gap;
  }
  return std::sqrt(sq);
}

bool para_contains_point_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                            float x3, float y3, float z3, float x4, float y4, float z4,
                            float x, float y, float z) {
  /* the point's coordinates along the three edges must all lie in [0, 1] */
  const float edges[3][3] = {{x2 - x1, x3 - x1, x4 - x1},
                             {y2 - y1, y3 - y1, y4 - y1},
                             {z2 - z1, z3 - z1, z4 - z1}};
  // Flat edges have no interior, so the result is false.
  if (rmat3_det(edges) == 0.0f) {
    geometry_warning("PARA_CONTAINS_POINT_3D");
    return false;
  }
  float inverse[3][3];
  rmat3_inverse(edges, inverse);
  const float w[3] = {x - x1, y - y1, z - z1};
  for (int i = 0; i < 3; ++i) {
    // Row i of the inverse gives P's coordinate along edge i.
    const float s = dot_nd(3, inverse[i], w);
    if (s < 0.0f || s > 1.0f) return false;
  }
  return true;
}

float para_point_dist_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                         float x3, float y3, float z3, float x4, float y4, float z4,
                         float x, float y, float z) {
  if (para_contains_point_3d(x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4, x, y, z))
    return 0.0f;
  const float p1[3] = {x1, y1, z1};
  const float e[3][3] = {
      {x2 - x1, y2 - y1, z2 - z1}, {x3 - x1, y3 - y1, z3 - z1}, {x4 - x1, y4 - y1, z4 - z1}};
  const float p[3] = {x, y, z};
  /* outside a convex solid the nearest point lies on one of its six faces:
   * for each pair of edges, the face at P1 and the one across from it */
  float best = INFINITY;
  // Each k yields the two faces spanned by the other two edges, at P1 and at P1 + e[k], covering
  // all six faces.
  for (int k = 0; k < 3; ++k) {
    const float *u = e[(k + 1) % 3], *v = e[(k + 2) % 3];
    const float far[3] = {x1 + e[k][0], y1 + e[k][1], z1 + e[k][2]};
    best = std::min({best, parallelogram_point_dist(p1, u, v, p),
                     parallelogram_point_dist(far, u, v, p)});
  }
  return best;
}

}  // namespace greeble
