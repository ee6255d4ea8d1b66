// collada_matrix.cpp: software modelview matrices for COLLADA transforms.
#include "formats/collada_matrix.h"

#include <cmath>

namespace collada {

Matrix matrix_identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix matrix_multiply(const Matrix &left, const Matrix &right)
{
    Matrix out;
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) {
            float sum = 0;
            for (int k = 0; k < 4; k++)
                sum += left[4 * k + r] * right[4 * c + k];
            out[4 * c + r] = sum;
        }
    return out;
}

void matrix_rotate(Matrix &m, float angle_degrees, float x, float y, float z)
{
    double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (length == 0)
        return;
    double ax = x / length, ay = y / length, az = z / length;
    double radians = double(angle_degrees) * (M_PI / 180.0);
    double s = std::sin(radians), c = std::cos(radians), t = 1 - c;
    Matrix rotation = matrix_identity();
    rotation[0] = float(ax * ax * t + c);
    rotation[1] = float(ay * ax * t + az * s);
    rotation[2] = float(az * ax * t - ay * s);
    rotation[4] = float(ax * ay * t - az * s);
    rotation[5] = float(ay * ay * t + c);
    rotation[6] = float(az * ay * t + ax * s);
    rotation[8] = float(ax * az * t + ay * s);
    rotation[9] = float(ay * az * t - ax * s);
    rotation[10] = float(az * az * t + c);
    m = matrix_multiply(m, rotation);
}

void matrix_translate(Matrix &m, float x, float y, float z)
{
    for (int r = 0; r < 4; r++)
        m[12 + r] += m[r] * x + m[4 + r] * y + m[8 + r] * z;
}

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
    matrix_translate(m, -eye[0], -eye[1], -eye[2]);
}

Matrix matrix_from_rows(const float rows[16])
{
    Matrix out;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            out[4 * c + r] = rows[4 * r + c];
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

}  // namespace collada
