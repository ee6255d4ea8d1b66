// collada_matrix.cpp: software modelview matrices for COLLADA transforms.
#include "formats/collada_matrix.h"
#include "model/matrix.h"

#include <cmath>

namespace collada {

Matrix matrix_identity()
{
    Matrix out;
    matrix4_set_identity(out.data());
    return out;
}

Matrix matrix_multiply(const Matrix &left, const Matrix &right)
{
    Matrix out;
    matrix4_multiply(out.data(), left.data(), right.data());
    return out;
}

// The rotation is built apart and multiplied on the right, so points meet it before any transform
// already in m.
void matrix_rotate(Matrix &m, float angle_degrees, float x, float y, float z)
{
    // An axis of (almost) no length gives the identity, as the GL's does.
    Matrix rotation;
    matrix4_set_rotation(angle_degrees, x, y, z, rotation.data());
    m = matrix_multiply(m, rotation);
}

// The same as m times a translation: only column 3 changes, each row r gaining its first three
// entries dotted with (x, y, z). Example: the identity with (1, 2, 3) gets m[12..14] = 1, 2, 3.
void matrix_translate(Matrix &m, float x, float y, float z)
{
    for (int r = 0; r < 4; r++)
        m[12 + r] += m[r] * x + m[4 + r] * y + m[8 + r] * z;
}

// The same as m times a scaling: column c is multiplied by the c-th factor and the translation
// column is untouched.
void matrix_scale(Matrix &m, float x, float y, float z)
{
    for (int r = 0; r < 4; r++) {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
}

namespace {

// A zero vector stays as it is, as the GL utility library leaves it.
void normalize3(float v[3])
{
    // Squares and sum are taken in double, so large float components don't overflow before the
    // root.
    double length = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    if (length == 0)
        return;
    for (int i = 0; i < 3; i++)
        v[i] = float(v[i] / length);
}

void cross3(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// side and forward are unit length and at right angles, so true_up is too without normalising.
// When up is parallel to forward, side stays zero and the rows are degenerate.
void matrix_look_at(Matrix &m, const float eye[3], const float centre[3], const float up[3])
{
    float forward[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    normalize3(forward);
    float side[3];
    cross3(forward, up, side);
    normalize3(side);
    float true_up[3];
    cross3(side, forward, true_up);
    // Rows: side, up, -forward.
    Matrix view = matrix_identity();
    for (int c = 0; c < 3; c++) {
        view[4 * c + 0] = side[c];
        view[4 * c + 1] = true_up[c];
        view[4 * c + 2] = -forward[c];
    }
    m = matrix_multiply(m, view);
    // Applied after the rotation on the right, so points move by -eye first, putting the eye at
    // the origin.
    matrix_translate(m, -eye[0], -eye[1], -eye[2]);
}

Matrix matrix_from_rows(const float rows[16])
{
    Matrix out;
    matrix4_transpose(out.data(), rows);
    return out;
}

point3_t transform_point3(const Matrix &m, const point3_t &p)
{
    point3_t out;
    out.x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    out.y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    out.z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    return out;
}

// Taken in column-major order, i.e. transposed, which leaves a determinant unchanged.
double matrix_upper_determinant(const Matrix &m)
{
    const float upper[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
    return matrix_determinant(upper);
}

}  // namespace collada
