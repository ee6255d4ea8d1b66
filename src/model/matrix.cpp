// matrix.cpp: 4x4 and 3x3 matrices, rotations, frames and surface centres.
#include "model/matrix.h"

#include "model/alloc.h"
#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/vertex.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The same factor as kPi / 180, in double; matrix4_set_rotation multiplies its float degrees by it
// before taking sine and cosine.
constexpr double kDegreesToRadians = 0.017453292519943295;
// An axis shorter than this names no direction: the rotation about it is the
// identity rather than a division by (almost) zero.
constexpr float kMinAxisLength = 0.0001f;

// Sines and cosines are taken in double precision and rounded.
float cos_f(double angle)
{
    // The angle stays double through the library call, and only the result is rounded to float.
    return (float)std::cos(angle);
}

float sin_f(double angle)
{
    return (float)std::sin(angle);
}

float length3(float x, float y, float z)
{
    // Plain Euclidean length in float, e.g. (3, 4, 0) gives 5; the axis checks compare it against
    // kMinAxisLength.
    return std::sqrt(x * x + y * y + z * z);
}

void set_identity3(float *m)
{
    // In the 9-float layout the diagonal (row r, column r) sits at 3r + r = 4r, so i % 4 == 0
    // picks exactly indices 0, 4 and 8.
    for (int i = 0; i < 9; i++)
        m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

// out = m p; out may be p.
void multiply3_point(const float *m, const point3_t *p, point3_t *out)
{
    // Column-major: m[0..2] is column 0, so x scales the first column. The result goes to r first,
    // so writing *out cannot disturb p when they alias.
    point3_t r = {m[0] * p->x + m[3] * p->y + m[6] * p->z,
                  m[1] * p->x + m[4] * p->y + m[7] * p->z,
                  m[2] * p->x + m[5] * p->y + m[8] * p->z};
    *out = r;
}

// out = transpose(m) p; out may be p.
void multiply3t_point(const float *m, const point3_t *p, point3_t *out)
{
    // Uses each stored triple as a row, which is the product with the transpose; for a rotation
    // this turns the point back.
    point3_t r = {m[0] * p->x + m[1] * p->y + m[2] * p->z,
                  m[3] * p->x + m[4] * p->y + m[5] * p->z,
                  m[6] * p->x + m[7] * p->y + m[8] * p->z};
    *out = r;
}

// out = a b; built in a temporary, so out may be a or b.
void multiply3(const float *a, const float *b, float *out)
{
    float r[9];
    // r[3c + row] sums a[3k + row] * b[3c + k] over k: row of a times column c of b.
    for (int c = 0; c < 3; c++)
        for (int row = 0; row < 3; row++)
            r[3 * c + row] =
                a[row] * b[3 * c] + a[3 + row] * b[3 * c + 1] + a[6 + row] * b[3 * c + 2];
    for (int i = 0; i < 9; i++)
        out[i] = r[i];
}

// dst = transpose(src); dst may be src.
void transpose3(const float *src, float *dst)
{
    float r[9];
    for (int c = 0; c < 3; c++)
        for (int row = 0; row < 3; row++)
            r[3 * c + row] = src[3 * row + c];
    for (int i = 0; i < 9; i++)
        dst[i] = r[i];
}

// The objects' vertex positions and centre, rotated about centre by m.
void rotate_object_about(VorlObject *object, const float *m, const point3_t *centre)
{
    // Each point is moved into centre-relative coordinates, rotated, then moved back; centre is
    // read afresh on every call, so it must not be one of the points being turned.
    auto turn = [&](point3_t *p) {
        point3_t d = {p->x - centre->x, p->y - centre->y, p->z - centre->z};
        multiply3_point(m, &d, &d);
        p->x = centre->x + d.x;
        p->y = centre->y + d.y;
        p->z = centre->z + d.z;
    };
    // The object's loc and its vertices, then the same for each descendant, each exactly once.
    for (VorlObject *each : object_tree_preorder(object)) {
        turn(&each->loc);
        for (listitem *l = each->vertexlist; l; l = l->next)
            turn(&((Vertex *)l->data)->position);
    }
}

// Sets the centre to the mean corner position; u and v (when given) receive
// the mean texture coordinates.
void surface_mean(Surface *surface, float *u, float *v)
{
    point3_t sum = {0, 0, 0};
    float sum_u = 0, sum_v = 0;
    int corner_count = 0;
    // Each list item holds an svertex_t whose vertex supplies the position and which carries its
    // own u, v.
    for (listitem *l = surface->corners; l; l = l->next) {
        const svertex_t *corner = (const svertex_t *)l->data;
        sum.x += corner->vertex->position.x;
        sum.y += corner->vertex->position.y;
        sum.z += corner->vertex->position.z;
        sum_u += corner->u;
        sum_v += corner->v;
        corner_count++;
    }
    // Without corners the sums stay zero and no division happens, so the centre becomes (0, 0, 0)
    // and u, v 0. Corners at (0,0,0), (2,0,0), (2,2,0), (0,2,0) give (1, 1, 0).
    if (corner_count > 0) {
        sum.x /= corner_count;
        sum.y /= corner_count;
        sum.z /= corner_count;
        sum_u /= corner_count;
        sum_v /= corner_count;
    }
    surface->centre = sum;
    if (u)
        *u = sum_u;
    if (v)
        *v = sum_v;
}

} // namespace

// ---------------------------------------------------------------------------
// Matrix and Vector
// ---------------------------------------------------------------------------

Matrix::Matrix()
{
    matrix4_set_identity(m);
}

void Matrix::transform_point3(point3_t *p) const
{
    // Row 3 (m[3], m[7], m[11], m[15]) is ignored: the point is taken with w = 1 and no
    // perspective division is done.
    point3_t r = {m[0] * p->x + m[4] * p->y + m[8] * p->z + m[12],
                  m[1] * p->x + m[5] * p->y + m[9] * p->z + m[13],
                  m[2] * p->x + m[6] * p->y + m[10] * p->z + m[14]};
    *p = r;
}

void Matrix::setTranslation(const point3_t *t)
{
    // Only the translation column changes; the 3x3 part and row 3 keep their values.
    m[12] = t->x;
    m[13] = t->y;
    m[14] = t->z;
}

void Matrix::setInverseTranslation(const point3_t *t)
{
    // Negated offsets: this undoes setTranslation(t) only while the 3x3 part is the identity.
    m[12] = -t->x;
    m[13] = -t->y;
    m[14] = -t->z;
}

void Matrix::setRotationRadians(const point3_t *r)
{
    // With r = (0, 0, pi/2): cy = 0, sy = 1, so m[0] = 0, m[1] = 1, m[4] = -1, and (1, 0, 0) goes
    // to (0, 1, 0).
    const float cr = cos_f(r->x), sr = sin_f(r->x);
    const float cp = cos_f(r->y), sp = sin_f(r->y);
    const float cy = cos_f(r->z), sy = sin_f(r->z);
    m[0] = cp * cy;
    m[1] = cp * sy;
    m[2] = -sp;
    m[4] = sr * sp * cy - cr * sy;
    m[5] = cr * cy + sr * sp * sy;
    m[6] = sr * cp;
    m[8] = cr * sp * cy + sr * sy;
    m[9] = cr * sp * sy - sr * cy;
    m[10] = cr * cp;
}

void Matrix::setInverseRotationRadians(const point3_t *r)
{
    // A fresh Matrix starts as the identity; only its 3x3 part is then set and copied transposed,
    // so this matrix's translation and row 3 are left as they were.
    Matrix rotation;
    rotation.setRotationRadians(r);
    for (int c = 0; c < 3; c++)
        for (int row = 0; row < 3; row++)
            m[4 * c + row] = rotation.m[4 * row + c];
}

void Matrix::setRotationDegrees(const point3_t *r)
{
    // The scale factor is double; the radians are rounded to float before setRotationRadians, e.g.
    // 90 becomes 1.5707964f.
    const double k = kPi / 180.0;
    point3_t radians = {(float)(r->x * k), (float)(r->y * k), (float)(r->z * k)};
    setRotationRadians(&radians);
}

void Matrix::setInverseRotationDegrees(const point3_t *r)
{
    const double k = kPi / 180.0;
    point3_t radians = {(float)(r->x * k), (float)(r->y * k), (float)(r->z * k)};
    setInverseRotationRadians(&radians);
}

void Matrix::setRotationAxisAngle(const point3_t *axis, float degrees)
{
    // Unlike setRotationRadians, this overwrites all sixteen elements, including the translation.
    matrix4_set_rotation(degrees, axis->x, axis->y, axis->z, m);
}

void Matrix::set(const point3_t *a, const point3_t *b, const point3_t *c)
{
    // Argument a becomes row 0 (m[0], m[4], m[8]), so transform_point3 yields x' = a . p, y' = b .
    // p, z' = c . p.
    const point3_t *rows[3] = {a, b, c};
    for (int row = 0; row < 3; row++) {
        m[row] = rows[row]->x;
        m[4 + row] = rows[row]->y;
        m[8 + row] = rows[row]->z;
    }
    m[3] = m[7] = m[11] = 0;
    m[12] = m[13] = m[14] = 0;
    m[15] = 1;
}

void Matrix::lookAt(float ex, float ey, float ez, float cx, float cy, float cz, float ux,
                    float uy, float uz)
{
    // f points from the centre towards the eye. If eye equals centre it stays zero, and so do s
    // and u below.
    float f[3] = {ex - cx, ey - cy, ez - cz};
    float length = length3(f[0], f[1], f[2]);
    if (length != 0) {
        f[0] /= length;
        f[1] /= length;
        f[2] /= length;
    }
    // s = up x f. If up is parallel to f, s is zero, the length checks below skip it, and rows 0
    // and 1 end up zero.
    float s[3] = {uy * f[2] - uz * f[1], uz * f[0] - ux * f[2], ux * f[1] - uy * f[0]};
    // u comes from s before s is normalised; it is normalised itself below.
    float u[3] = {f[1] * s[2] - f[2] * s[1], f[2] * s[0] - f[0] * s[2],
                  f[0] * s[1] - f[1] * s[0]};
    // Since f is unit and s is perpendicular to f, |u| equals |s|; normalising both afterwards
    // gives unit rows.
    for (float *v : {s, u}) {
        length = length3(v[0], v[1], v[2]);
        if (length != 0) {
            v[0] /= length;
            v[1] /= length;
            v[2] /= length;
        }
    }
    // Eye (0, 0, 5), centre (0, 0, 0), up (0, 1, 0) gives f = (0, 0, 1), s = (1, 0, 0), u = (0, 1,
    // 0): the identity. The eye position is not subtracted.
    const float *rows[3] = {s, u, f};
    for (int row = 0; row < 3; row++) {
        m[row] = rows[row][0];
        m[4 + row] = rows[row][1];
        m[8 + row] = rows[row][2];
    }
    m[3] = m[7] = m[11] = 0;
    m[12] = m[13] = m[14] = 0;
    m[15] = 1;
}

void Matrix::postMultiply(const Matrix &n)
{
    // n may be *this: read both from copies.
    const Matrix a = *this;
    const Matrix b = n;
    // Only the affine part is formed: 3x3 = A B and translation = A t_n + t_A. A translation by
    // (1, 0, 0) post-multiplied by one by (0, 2, 0) gives (1, 2, 0).
    for (int row = 0; row < 3; row++) {
        for (int c = 0; c < 3; c++)
            m[4 * c + row] = a.m[row] * b.m[4 * c] + a.m[4 + row] * b.m[4 * c + 1] +
                             a.m[8 + row] * b.m[4 * c + 2];
        m[12 + row] = a.m[row] * b.m[12] + a.m[4 + row] * b.m[13] + a.m[8 + row] * b.m[14] +
                      a.m[12 + row];
    }
    m[3] = m[7] = m[11] = 0;
    m[15] = 1;
}

void Matrix::set_direction(const point3_t *d, float f)
{
    // The float argument is passed on, but matrix4_set_direction does not read it.
    matrix4_set_direction(m, d, f);
}

void Matrix::transpose()
{
    // A full 4x4 transpose, so the translation moves into row 3.
    matrix4_transpose(m, m);
}

void Matrix::print() const
{
    // Each printed line is a row r: m[r], m[4 + r], m[8 + r], m[12 + r].
    printf("matrix %lx:\n%f %f %f %f\n%f %f %f %f\n%f %f %f %f\n%f %f %f %f\n\n", address_of(this),
           m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14], m[3], m[7],
           m[11], m[15]);
}

Vector::Vector() : x(0), y(0), z(0), w(1) {}

Vector::Vector(const float *xyz) : x(xyz[0]), y(xyz[1]), z(xyz[2]), w(1) {}

void Vector::transform(const Matrix &matrix)
{
    const float *m = matrix.m;
    // The old coordinates are kept because x is overwritten before y, z and w are computed from
    // them.
    const float ox = x, oy = y, oz = z;
    x = m[0] * ox + m[4] * oy + m[8] * oz + m[12];
    y = m[1] * ox + m[5] * oy + m[9] * oz + m[13];
    z = m[2] * ox + m[6] * oy + m[10] * oz + m[14];
    w = m[3] * ox + m[7] * oy + m[11] * oz + m[15];
}

void Vector::transform3(const Matrix &matrix)
{
    const float *m = matrix.m;
    const float ox = x, oy = y, oz = z;
    x = m[0] * ox + m[4] * oy + m[8] * oz;
    y = m[1] * ox + m[5] * oy + m[9] * oz;
    z = m[2] * ox + m[6] * oy + m[10] * oz;
    // The translation and row 3 are never read here, so the result is a direction, not a point.
    w = 1;
}

// ---------------------------------------------------------------------------
// 4x4 arrays
// ---------------------------------------------------------------------------

const float identity_matrix4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

float *matrix4_set_identity(float *m)
{
    matrix4_copy(m, identity_matrix4);
    // Returns m so the call can be nested in an expression.
    return m;
}

void matrix4_copy(float *dst, const float *src)
{
    for (int i = 0; i < 16; i++)
        dst[i] = src[i];
}

void matrix4_transpose(float *dst, const float *src)
{
    // Through a temporary, so that dst may be src.
    float r[16];
    for (int c = 0; c < 4; c++)
        for (int row = 0; row < 4; row++)
            r[4 * c + row] = src[4 * row + c];
    matrix4_copy(dst, r);
}

void matrix4_multiply(float *out, const float *a, const float *b)
{
    // Built in r, so out may be a or b; r[4c + row] sums a[4k + row] * b[4c + k].
    float r[16];
    for (int c = 0; c < 4; c++)
        for (int row = 0; row < 4; row++)
            r[4 * c + row] = a[row] * b[4 * c] + a[4 + row] * b[4 * c + 1] +
                             a[8 + row] * b[4 * c + 2] + a[12 + row] * b[4 * c + 3];
    matrix4_copy(out, r);
}

void matrix4_normalise(float *m)
{
    // Only the upper three elements of columns 0 to 2 are rescaled; translation and row 3 are
    // untouched.
    for (int c = 0; c < 3; c++) {
        point3_t column = {m[4 * c], m[4 * c + 1], m[4 * c + 2]};
        normalize_point(&column);
        m[4 * c] = column.x;
        m[4 * c + 1] = column.y;
        m[4 * c + 2] = column.z;
    }
}

void matrix4_set_rotation(float degrees, float x, float y, float z, float *out)
{
    // The sine and cosine are computed before the axis check, but only used once the axis is long
    // enough.
    const double angle = degrees * kDegreesToRadians;
    const float c = cos_f(angle), s = sin_f(angle);
    const float n = length3(x, y, z);
    if (n <= kMinAxisLength) {
        matrix4_set_identity(out);
        return;
    }
    // The formula below needs a unit axis: 90 degrees about (0, 0, 1) gives out[1] = 1 and out[4]
    // = -1, so (1, 0, 0) goes to (0, 1, 0).
    x /= n;
    y /= n;
    z /= n;
    const float t = 1 - c;
    out[0] = c + t * x * x;
    out[4] = t * x * y - s * z;
    out[8] = t * x * z + s * y;
    out[1] = t * x * y + s * z;
    out[5] = c + t * y * y;
    out[9] = t * y * z - s * x;
    out[2] = t * x * z - s * y;
    out[6] = t * y * z + s * x;
    out[10] = c + t * z * z;
    out[3] = out[7] = out[11] = 0;
    // The whole matrix is written, translation cleared and out[15] = 1, so out need not be
    // initialised.
    out[12] = out[13] = out[14] = 0;
    out[15] = 1;
}

void matrix4_set_direction(float *m, const point3_t *direction, float)
{
    // The caller's direction is copied before normalising, so it is not changed.
    point3_t d = *direction;
    normalize_point(&d);
    // s = d x (0, 1, 0); straight up or down it is zero and becomes (1, 0, 0).
    point3_t s = {-d.z, 0, d.x};
    normalize_point(&s);
    matrix4_set_identity(m);
    // d = (0, 0, 1) gives s = (-1, 0, 0), row 1 = (0, 1, 0) and row 2 = (0, 0, 1).
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    // Row 1 = s x d, so that the three rows are orthonormal for every d.
    m[1] = s.y * d.z - s.z * d.y;
    m[5] = s.z * d.x - s.x * d.z;
    m[9] = s.x * d.y - s.y * d.x;
    m[2] = d.x;
    m[6] = d.y;
    m[10] = d.z;
}

void matrix4_level(float *m)
{
    // These are row 1 and column 1 of the 3x3 part, which become (0, 1, 0). A column 0 of (3, 1,
    // 4) becomes (3, 0, 4), then (0.6, 0, 0.8).
    m[1] = m[4] = m[6] = m[9] = 0;
    m[5] = 1;
    matrix4_normalise(m);
}

void matrix4_print(const float *m)
{
    printf("\n");
    for (int row = 0; row < 4; row++)
        printf("\t%f %f %f %f\n", m[row], m[row + 4], m[row + 8], m[row + 12]);
}

// ---------------------------------------------------------------------------
// 3x3 rotations
// ---------------------------------------------------------------------------

void matrix_copy(const float *src, float *dst)
{
    for (int i = 0; i < 9; i++)
        dst[i] = src[i];
}

void matrix_multiply(const float *a, const float *b, float *out)
{
    // Same product as rotmult, with the output as the last argument instead of the first.
    multiply3(a, b, out);
}

void rotmult(float *out, const float *a, const float *b)
{
    multiply3(a, b, out);
}

void rotinvert(float *dst, const float *src)
{
    // The transpose equals the inverse only for an orthonormal matrix.
    transpose3(src, dst);
}

int matrix_is_identity(const float *m)
{
    // The comparison is exact, so any rounding error, or a NaN, reports 0.
    for (int i = 0; i < 9; i++)
        if (m[i] != ((i % 4 == 0) ? 1.0f : 0.0f))
            return 0;
    return 1;
}

int matrix_is_orthonormal(const float *m, float tolerance)
{
    // The stored triples m[3a..3a+2] are the columns in this layout; for a square matrix
    // orthonormal columns imply orthonormal rows. The six pairs a <= b cover every dot product.
    for (int a = 0; a < 3; a++)
        for (int b = a; b < 3; b++) {
            // In double: rows of huge elements must not overflow to a
            // product that looks like anything.
            double dot = 0;
            for (int k = 0; k < 3; k++)
                dot += (double)m[3 * a + k] * m[3 * b + k];
            const double wanted = a == b ? 1.0 : 0.0;
            // Written as !(x <= tolerance) so that a NaN dot product fails the test.
            if (!(std::fabs(dot - wanted) <= tolerance))
                return 0;
        }
    return 1;
}

double matrix_determinant(const float *m)
{
    // Cofactor expansion on m[0], m[3], m[6], which gives the same value for either layout. The
    // identity gives 1; diag(-1, 1, 1) gives -1.
    return (double)m[0] * ((double)m[4] * m[8] - (double)m[5] * m[7]) -
           (double)m[3] * ((double)m[1] * m[8] - (double)m[2] * m[7]) +
           (double)m[6] * ((double)m[1] * m[5] - (double)m[2] * m[4]);
}

void matrix_rotate_point(const float *m, point3_t *p)
{
    multiply3_point(m, p, p);
}

void matrix_set_rotate(float *m, float ax, float ay, float az)
{
    // With only az = pi/2: m[0] = 0, m[1] = 1, m[3] = -1, so (1, 0, 0) goes to (0, 1, 0).
    const float cx = cos_f(ax), sx = sin_f(ax);
    const float cy = cos_f(ay), sy = sin_f(ay);
    const float cz = cos_f(az), sz = sin_f(az);
    m[0] = cz * cy;
    m[1] = cz * sy * sx + sz * cx;
    m[2] = -cz * sy * cx + sz * sx;
    m[3] = -sz * cy;
    m[4] = -sz * sy * sx + cz * cx;
    m[5] = sz * sy * cx + cz * sx;
    m[6] = sy;
    m[7] = -cy * sx;
    m[8] = cy * cx;
}

void matrix_set_rotate_angle_axis(float *m, float x, float y, float z, float angle)
{
    // The axis may come from script words: a zero axis must not spread NaN
    // into the selection.
    const float n = length3(x, y, z);
    if (n <= kMinAxisLength) {
        set_identity3(m);
        return;
    }
    const double h = angle / 2.0;
    // Dividing by n gives a unit quaternion, so the axis need not be normalised by the caller. The
    // angle is in radians and is halved in double.
    const float k = sin_f(h) / n;
    const float qx = x * k, qy = y * k, qz = z * k;
    const float w = cos_f(h);
    m[0] = 1 - 2 * (qz * qz + qy * qy);
    // Each off-diagonal sign is the opposite of the usual quaternion matrix: pi/2 about z gives
    // m[1] = -1, m[3] = 1, sending (1, 0, 0) to (0, -1, 0).
    m[1] = 2 * (qx * qy - w * qz);
    m[2] = 2 * (qx * qz + w * qy);
    m[3] = 2 * (qx * qy + w * qz);
    m[4] = 1 - 2 * (qz * qz + qx * qx);
    m[5] = 2 * (qy * qz - w * qx);
    m[6] = 2 * (qx * qz - w * qy);
    m[7] = 2 * (w * qx + qy * qz);
    m[8] = 1 - 2 * (qy * qy + qx * qx);
}

void matrix_set_rotate_quaternion(float *m, float q0, float q1, float q2, float q3)
{
    // q0..q2 take the place of qx..qz above and q3 that of w, so the result matches
    // matrix_set_rotate_angle_axis. q is used as given and is not normalised, so it must be unit
    // for a rotation.
    m[0] = 1 - 2 * (q2 * q2 + q1 * q1);
    m[1] = 2 * (q0 * q1 - q2 * q3);
    m[2] = 2 * (q0 * q2 + q1 * q3);
    m[3] = 2 * (q0 * q1 + q2 * q3);
    m[4] = 1 - 2 * (q2 * q2 + q0 * q0);
    m[5] = 2 * (q1 * q2 - q0 * q3);
    m[6] = 2 * (q0 * q2 - q1 * q3);
    m[7] = 2 * (q0 * q3 + q1 * q2);
    m[8] = 1 - 2 * (q1 * q1 + q0 * q0);
}

void angle_axis(const point3_t *axis, double angle, float *out)
{
    // Radians. The axis is used unscaled and without a length check, so it must already be unit
    // length.
    const float c = cos_f(angle), s = sin_f(angle);
    const float t = 1 - c;
    const float x = axis->x, y = axis->y, z = axis->z;
    out[0] = c + t * x * x;
    out[1] = t * x * y + s * z;
    out[2] = t * x * z - s * y;
    out[3] = t * x * y - s * z;
    out[4] = c + t * y * y;
    out[5] = t * y * z + s * x;
    out[6] = t * x * z + s * y;
    out[7] = t * y * z - s * x;
    out[8] = c + t * z * z;
}

void matrix_print(const float *m)
{
    // Each printed line is a stored triple, which in this layout is a column; matrix4_print prints
    // rows instead.
    printf("Matrix:\n%f %f %f\n%f %f %f\n%f %f %f\n", m[0], m[1], m[2], m[3], m[4], m[5], m[6],
           m[7], m[8]);
}

void pointlist_rotate_matrix(listitem *list, const float *m)
{
    // Each list item's data is a point3_t, rotated in place.
    for (listitem *l = list; l; l = l->next)
        matrix_rotate_point(m, (point3_t *)l->data);
}

// ---------------------------------------------------------------------------
// The process-wide rotation
// ---------------------------------------------------------------------------

// The identity, so that a use before any set leaves points where they are.
float global_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void set_global_matrix_rotate(float ax, float ay, float az)
{
    matrix_set_rotate(global_rotation, ax, ay, az);
}

void set_global_matrix_rotate_inv(float ax, float ay, float az)
{
    matrix_set_rotate(global_rotation, ax, ay, az);
    // The in-place transpose works because transpose3 builds the result in a temporary.
    transpose3(global_rotation, global_rotation);
}

void set_global_matrix_angle_axis(float x, float y, float z, float angle)
{
    matrix_set_rotate_angle_axis(global_rotation, x, y, z, angle);
}

point3_t *rotate_point_3d(point3_t *p)
{
    multiply3_point(global_rotation, p, p);
    // Returns the same pointer so the call can be nested.
    return p;
}

void rotate_pointlist_3d(listitem *list)
{
    for (listitem *l = list; l; l = l->next)
        multiply3_point(global_rotation, (point3_t *)l->data, (point3_t *)l->data);
}

void rotate_matrix(float *m)
{
    // m = m G: applied to a point, the global rotation acts first, then m.
    multiply3(m, global_rotation, m);
}

void global_matrix_print()
{
    matrix_print(global_rotation);
}

void rotate_object_only(VorlObject *object)
{
    // The rotation is about the origin, not about loc, so loc itself moves too.
    rotate_point_3d(&object->loc);
    for (listitem *l = object->vertexlist; l; l = l->next)
        rotate_point_3d(&((Vertex *)l->data)->position);
}

void rotate_object(VorlObject *object)
{
    // Each node is rotated once, so a point reached through two objects would turn twice.
    for (VorlObject *each : object_tree_preorder(object))
        rotate_object_only(each);
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

void frame_cp(float *Rout, point3_t *tout, const float *R, const point3_t *t)
{
    matrix_copy(R, Rout);
    *tout = *t;
}

void frame_mult(float *Rout, point3_t *tout, const float *R1, const point3_t *t1, const float *R2,
                const point3_t *t2)
{
    // tout is computed before Rout is written: Rout may be R1.
    point3_t t;
    // Worked case: R1 a quarter turn about z, t1 = (1, 0, 0), t2 = (1, 0, 0) gives R1 t2 = (0, 1,
    // 0) and tout = (1, 1, 0).
    multiply3_point(R1, t2, &t);
    t.x += t1->x;
    t.y += t1->y;
    t.z += t1->z;
    multiply3(R1, R2, Rout);
    *tout = t;
}

void frame_postmult(float *R, point3_t *t, const float *R2, const point3_t *t2)
{
    // Frame 1 and the output share storage, which works because frame_mult reads R and t before
    // writing them.
    frame_mult(R, t, R, t, R2, t2);
}

void frame_invert(float *Rout, point3_t *tout, const float *R, const point3_t *t)
{
    point3_t r;
    // r is taken before Rout is written, so Rout may be R; t is read before tout is written, so
    // tout may be t. R identity and t (1, 2, 3) give tout (-1, -2, -3).
    multiply3t_point(R, t, &r);
    transpose3(R, Rout);
    tout->x = -r.x;
    tout->y = -r.y;
    tout->z = -r.z;
}

void frame_multinv(float *Rout, point3_t *tout, const float *R1, const point3_t *t1,
                   const float *R2, const point3_t *t2)
{
    // d is read from both origins before anything is written, and the transpose goes to r1t, so
    // the outputs may alias either input frame.
    point3_t d = {t2->x - t1->x, t2->y - t1->y, t2->z - t1->z};
    multiply3t_point(R1, &d, &d);
    float r1t[9];
    transpose3(R1, r1t);
    multiply3(r1t, R2, Rout);
    *tout = d;
}

void point_transform_global_to_local(point3_t *out, const float *R, const point3_t *t,
                                     const point3_t *p)
{
    // The inverse of point_transform_local_to_global when R is orthonormal: R identity, t (1, 0,
    // 0), p (3, 0, 0) give (2, 0, 0).
    point3_t d = {p->x - t->x, p->y - t->y, p->z - t->z};
    multiply3t_point(R, &d, out);
}

void point_transform_local_to_global(point3_t *out, const float *R, const point3_t *t,
                                     const point3_t *p)
{
    point3_t r;
    // The rotated point is held in r, so out may be p.
    multiply3_point(R, p, &r);
    out->x = r.x + t->x;
    out->y = r.y + t->y;
    out->z = r.z + t->z;
}

void object_rotate_matrix(VorlObject *object, const float *m, const point3_t *centre)
{
    // centre may point at the object's own loc, which the walk changes.
    const point3_t pivot = *centre;
    rotate_object_about(object, m, &pivot);
}

// ---------------------------------------------------------------------------
// Surface centres
// ---------------------------------------------------------------------------

void vorl_surface_calc_centre(Surface *surface)
{
    // Null u and v tell surface_mean to store only the centre.
    surface_mean(surface, nullptr, nullptr);
}

void vorl_surface_calc_centre_uv(Surface *surface, float *u, float *v)
{
    surface_mean(surface, u, v);
}
