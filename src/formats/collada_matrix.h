// collada_matrix.h: the 4x4 float matrices of COLLADA node transforms.
// They follow the fixed-function modelview stack exactly (column-major,
// element 4c + r is row r of column c; every operation multiplies on the
// right, as glRotatef, glTranslatef, glScalef and gluLookAt do), computed in
// software so that an import needs no GL context.
#ifndef VORL_FORMATS_COLLADA_MATRIX_H
#define VORL_FORMATS_COLLADA_MATRIX_H

#include <array>

#include "model/matrix.h"

namespace collada {

using Matrix = std::array<float, 16>;

Matrix matrix_identity();
// left * right: right is applied to points first.
Matrix matrix_multiply(const Matrix &left, const Matrix &right);
// Each multiplies m on the right. A rotation about a zero-length axis
// leaves m unchanged.
void matrix_rotate(Matrix &m, float angle_degrees, float x, float y, float z);
void matrix_translate(Matrix &m, float x, float y, float z);
void matrix_scale(Matrix &m, float x, float y, float z);
// The viewing matrix with the eye at eye, looking at centre, up roughly up.
void matrix_look_at(Matrix &m, const float eye[3], const float centre[3], const float up[3]);
// Sixteen values row by row (a COLLADA <matrix>) into column-major order.
Matrix matrix_from_rows(const float rows[16]);
// x' = m0 x + m4 y + m8 z + m12 and so on; the fourth row is not used.
point3_t transform_point3(const Matrix &m, const point3_t &p);
// The determinant of the upper 3x3 part: negative, the transform mirrors
// and turns the surfaces it places inside out; 0, it flattens them.
double matrix_upper_determinant(const Matrix &m);

}  // namespace collada

#endif
