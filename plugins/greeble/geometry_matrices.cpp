/* geometry_matrices.cpp: small determinants and inverses, and 4x4
 * transformation matrices. */
#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "geometry_library.h"

namespace greeble {

namespace {

// Converts degrees to radians; the rotation routines take angles in degrees.
constexpr float kDegree = 3.14159265358979323846f / 180.0f;

/* Determinant by elimination with partial pivoting, in double. */
template <int N>
float det_by_elimination(const float a[N][N]) {
  // The work is done on a double copy, so the input is never modified and rounding stays small.
  double m[N][N];
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) m[i][j] = a[i][j];
  double det = 1.0;
  for (int k = 0; k < N; ++k) {
    int pivot = k;
    // Partial pivoting picks the largest magnitude in the column.
    for (int i = k + 1; i < N; ++i)
      if (std::fabs(m[i][k]) > std::fabs(m[pivot][k])) pivot = i;
    // A column with no nonzero pivot means the matrix is singular.
    if (m[pivot][k] == 0.0) return 0.0f;
    if (pivot != k) {
      for (int j = 0; j < N; ++j) std::swap(m[k][j], m[pivot][j]);
      // A row swap flips the determinant's sign.
      det = -det;
    }
    // The determinant is the product of the pivots of the triangular form.
    det *= m[k][k];
    for (int i = k + 1; i < N; ++i) {
      const double factor = m[i][k] / m[k][k];
      for (int j = k; j < N; ++j) m[i][j] -= factor * m[k][j];
    }
  }
  return static_cast<float>(det);
}

struct Entry {
  int row, column;
  float value;
};

/* b = M a, where M is the identity with the given entries replaced. */
void compose(const float a[4][4], float b[4][4], std::initializer_list<Entry> entries) {
  float m[4][4];
  tmat_init(m);
  for (const Entry &e : entries) m[e.row][e.column] = e.value;
  tmat_mxm(m, a, b);
}

void copy_matrix(const float a[4][4], float b[4][4]) {
  // The copy is skipped when the arrays are the same, since memcpy may not overlap.
  if (a != b) std::memcpy(b, a, sizeof(float[4][4]));
}

}  // namespace

float rmat2_det(const float a[2][2]) { return a[0][0] * a[1][1] - a[0][1] * a[1][0]; }

// A singular input zeroes b and returns 0. For [[1,2],[3,4]], det = -2 and the inverse is
// [[-2,1],[1.5,-0.5]].
float rmat2_inverse(const float a[2][2], float b[2][2]) {
  const float det = rmat2_det(a);
  if (det == 0.0f) {
    geometry_warning("RMAT2_INVERSE");
    b[0][0] = b[0][1] = b[1][0] = b[1][1] = 0.0f;
    return det;
  }
  // The entries are read before any write, so b may be the same array as a.
  const float a00 = a[0][0], a01 = a[0][1], a10 = a[1][0], a11 = a[1][1];
  b[0][0] = a11 / det;
  b[0][1] = -a01 / det;
  b[1][0] = -a10 / det;
  b[1][1] = a00 / det;
  return det;
}

float rmat3_det(const float a[3][3]) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

float rmat3_inverse(const float a[3][3], float b[3][3]) {
  const float det = rmat3_det(a);
  // The result is built locally, so b may alias a; a singular input leaves it all zero.
  float inverse[3][3] = {};
  if (det == 0.0f) {
    geometry_warning("RMAT3_INVERSE");
  } else {
    /* adjugate: the cofactor of a[j][i], cyclic indices give its sign */
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // The cyclic indices give each cofactor its sign without a (-1)^(i+j) factor.
        const int j1 = (j + 1) % 3, j2 = (j + 2) % 3, i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        inverse[i][j] = (a[j1][i1] * a[j2][i2] - a[j1][i2] * a[j2][i1]) / det;
      }
  }
  std::memcpy(b, inverse, sizeof inverse);
  return det;
}

float rmat4_det(const float a[4][4]) { return det_by_elimination<4>(a); }
float rmat5_det(const float a[5][5]) { return det_by_elimination<5>(a); }

void tmat_init(float a[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) a[i][j] = i == j ? 1.0f : 0.0f;
}

void tmat_mxm(const float a[4][4], const float b[4][4], float c[4][4]) {
  // A local product lets c alias a or b.
  float product[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
      product[i][j] = sum;
    }
  std::memcpy(c, product, sizeof product);
}

void tmat_mxp(const float a[4][4], const float x[3], float y[3]) {
  float result[3];
  // Treats x as a point: the translation column is added. Row 3 is ignored, so there is no
  // perspective divide.
  for (int i = 0; i < 3; ++i) result[i] = a[i][0] * x[0] + a[i][1] * x[1] + a[i][2] * x[2] + a[i][3];
  std::memcpy(y, result, sizeof result);
}

void tmat_mxp2(const float a[4][4], int n, const float x[][3], float y[][3]) {
  for (int i = 0; i < n; ++i) tmat_mxp(a, x[i], y[i]);
}

void tmat_mxv(const float a[4][4], const float x[3], float y[3]) {
  float result[3];
  // Treats x as a direction: the translation column is left out.
  for (int i = 0; i < 3; ++i) result[i] = a[i][0] * x[0] + a[i][1] * x[1] + a[i][2] * x[2];
  std::memcpy(y, result, sizeof result);
}

void tmat_rot_axis(const float a[4][4], float b[4][4], float angle, char axis) {
  // The axis letter is read without regard to case, so 'x' and 'X' both map to 0.
  const int k = std::tolower(static_cast<unsigned char>(axis)) - 'x';
  if (k < 0 || k > 2) {
    geometry_fatal("TMAT_ROT_AXIS");
    copy_matrix(a, b);
    return;
  }
  /* the two coordinates after the axis, cyclically, turn into each other */
  const int i = (k + 1) % 3, j = (k + 2) % 3;
  const float c = std::cos(angle * kDegree), s = std::sin(angle * kDegree);
  // For axis z, i = 0 and j = 1, so 90 degrees takes (1,0,0) to about (0,1,0).
  compose(a, b, {{i, i, c}, {i, j, -s}, {j, i, s}, {j, j, c}});
}

void tmat_rot_vector(const float a[4][4], float b[4][4], float angle, float v1, float v2,
                     float v3) {
  // The axis is normalised first, and an axis that comes back all zero is rejected.
  vector_unit_3d(&v1, &v2, &v3);
  if (v1 == 0.0f && v2 == 0.0f && v3 == 0.0f) {
    geometry_fatal("TMAT_ROT_VECTOR");
    copy_matrix(a, b);
    return;
  }
  const float c = std::cos(angle * kDegree), s = std::sin(angle * kDegree), t = 1.0f - c;
  // Rotation about the unit axis through the origin, in the usual axis-angle form with t = 1 -
  // cos.
  const float rotation[4][4] = {
      {t * v1 * v1 + c, t * v1 * v2 - s * v3, t * v1 * v3 + s * v2, 0.0f},
      {t * v1 * v2 + s * v3, t * v2 * v2 + c, t * v2 * v3 - s * v1, 0.0f},
      {t * v1 * v3 - s * v2, t * v2 * v3 + s * v1, t * v3 * v3 + c, 0.0f},
      {0.0f, 0.0f, 0.0f, 1.0f}};
  // The rotation is multiplied on the left, matching the order used by compose.
  tmat_mxm(rotation, a, b);
}

void tmat_scale(const float a[4][4], float b[4][4], float sx, float sy, float sz) {
  compose(a, b, {{0, 0, sx}, {1, 1, sy}, {2, 2, sz}});
}

void tmat_shear(const float a[4][4], float b[4][4], const char *axes, float s) {
  // The axes string must be exactly two different letters from x, y and z, in any case. Anything
  // else is rejected and b gets a copy of a.
  const int i = axes && axes[0] ? std::tolower(static_cast<unsigned char>(axes[0])) - 'x' : -1;
  const int j = i >= 0 && axes[1] ? std::tolower(static_cast<unsigned char>(axes[1])) - 'x' : -1;
  if (i < 0 || i > 2 || j < 0 || j > 2 || i == j || axes[2] != '\0') {
    geometry_fatal("TMAT_SHEAR");
    copy_matrix(a, b);
    return;
  }
  // Entry (i, j) = s adds s times coordinate j to coordinate i. For example, "xy" with s = 2 gives
  // x' = x + 2y.
  compose(a, b, {{i, j, s}});
}

void tmat_trans(const float a[4][4], float b[4][4], float x, float y, float z) {
  // The offsets go in column 3, which tmat_mxp adds to points but tmat_mxv leaves out.
  compose(a, b, {{0, 3, x}, {1, 3, y}, {2, 3, z}});
}

}  // namespace greeble
