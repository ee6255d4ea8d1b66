// matrix.h: matrices and rotation math
#pragma once

#include "model/plugin_api.h"

class VorlObject;

// Conventions: a 4x4 matrix is 16 floats, column-major (row r, column c at
// 4c + r), translation at 12..14. A 3x3 matrix is 9 floats, column-major
// (row r, column c at 3c + r); p' = m p. A frame is a 3x3 rotation R with an
// origin t, mapping a local point p to R p + t. Angles are radians unless a
// name or comment says degrees. Products whose output is also an input are
// safe (the result is built in a temporary).

// 4x4 floats, column-major, translation at 12..14. Constructed as identity.
class Matrix {
public:
    float m[16];
    Matrix();

    // p = M p + translation.
    void transform_point3(point3_t *p) const;
    void setTranslation(const point3_t *t);
    void setInverseTranslation(const point3_t *t);
    // 3x3 part = Rz(r.z) Ry(r.y) Rx(r.x): x is applied first. Other elements
    // stay.
    void setRotationRadians(const point3_t *r);
    // 3x3 part = the transpose of setRotationRadians(r).
    void setInverseRotationRadians(const point3_t *r);
    void setRotationDegrees(const point3_t *r);
    void setInverseRotationDegrees(const point3_t *r);
    // Whole matrix = rotation by degrees about the axis (as
    // matrix4_set_rotation); an axis shorter than 1e-4 gives the identity.
    void setRotationAxisAngle(const point3_t *axis, float degrees);
    // Rows 0..2 of the 3x3 part = a, b, c; translation 0; last row 0 0 0 1.
    void set(const point3_t *a, const point3_t *b, const point3_t *c);
    // Rows s, u, f of the view frame from eye to centre with up; no
    // translation.
    void lookAt(float ex, float ey, float ez, float cx, float cy, float cz, float ux, float uy,
                float uz);
    // M = M n, both taken as affine (last row 0 0 0 1).
    void postMultiply(const Matrix &n);
    // As matrix4_set_direction; f is ignored.
    void set_direction(const point3_t *d, float f);
    void transpose();
    void print() const;
};

class Vector {
public:
    float x, y, z, w;

    Vector();
    explicit Vector(const float *xyz); // w = 1
    // Full 4x4 product; the translation is added whatever w holds.
    void transform(const Matrix &m);
    // 3x3 part only; w becomes 1.
    void transform3(const Matrix &m);
};

extern const float identity_matrix4[16];

// ---- 4x4 arrays ----
float *matrix4_set_identity(float *m);
void matrix4_copy(float *dst, const float *src);
void matrix4_transpose(float *dst, const float *src);
// out = a b.
void matrix4_multiply(float *out, const float *a, const float *b);
// Makes the first three columns unit length (a zero column becomes
// (1, 0, 0), as normalize_point does).
void matrix4_normalise(float *m);
// Rotation of points by degrees about (x, y, z), right-handed; an axis
// shorter than 1e-4 gives the identity.
void matrix4_set_rotation(float degrees, float x, float y, float z, float *out);
// An orientation looking along direction: row 0 the side vector
// d x (0, 1, 0), row 1 side x d, row 2 d; no translation. f is ignored.
void matrix4_set_direction(float *m, const point3_t *direction, float f);
// Removes roll and tilt (m1, m4, m6, m9 = 0, m5 = 1), then normalises.
void matrix4_level(float *m);
void matrix4_print(const float *m);

// ---- 3x3 rotations ----
void matrix_copy(const float *src, float *dst);
// out = a b.
void matrix_multiply(const float *a, const float *b, float *out);
// out = a b (output first).
void rotmult(float *out, const float *a, const float *b);
// dst = transpose of src.
void rotinvert(float *dst, const float *src);
// 1 when m is exactly the identity, else 0.
int matrix_is_identity(const float *m);
// Whether the 3x3 matrix is a rotation (or a reflection): its rows of unit
// length and at right angles, each product of rows within tolerance of the
// identity's. NaN fails.
int matrix_is_orthonormal(const float *m, float tolerance);
// The determinant of a 3x3 matrix (either layout), in double: negative
// when the matrix mirrors, turning the surfaces it moves inside out.
double matrix_determinant(const float *m);
// p = m p.
void matrix_rotate_point(const float *m, point3_t *p);
// m = Rx(ax) Ry(ay) Rz(az): a point turns about z first, then y, then x.
void matrix_set_rotate(float *m, float ax, float ay, float az);
// Rotation of points by MINUS angle about (x, y, z), from the half-angle
// quaternion; an axis shorter than 1e-4 gives the identity.
void matrix_set_rotate_angle_axis(float *m, float x, float y, float z, float angle);
void matrix_set_rotate_quaternion(float *m, float q0, float q1, float q2, float q3);
// Rotation of points by PLUS angle about the unit axis (Rodrigues).
void angle_axis(const point3_t *axis, double angle, float *out);
void matrix_print(const float *m);
// Every point3_t of a list of point pointers = m p.
void pointlist_rotate_matrix(listitem *list, const float *m);

// ---- the process-wide rotation ----
// Set once by an operation and applied per point; starts as the identity.
extern float global_rotation[9];
void set_global_matrix_rotate(float ax, float ay, float az);
// global_rotation = the inverse (transpose) of matrix_set_rotate(ax, ay, az).
void set_global_matrix_rotate_inv(float ax, float ay, float az);
void set_global_matrix_angle_axis(float x, float y, float z, float angle);
// p = global_rotation p. Results: p.
point3_t *rotate_point_3d(point3_t *p);
void rotate_pointlist_3d(listitem *list);
// m = m global_rotation.
void rotate_matrix(float *m);
void global_matrix_print();
// Applies global_rotation to the object's centre (loc) and vertex positions,
// not to its children.
void rotate_object_only(VorlObject *object);
// rotate_object_only for the object and every descendant.
void rotate_object(VorlObject *object);

// ---- frames ----
void frame_cp(float *Rout, point3_t *tout, const float *R, const point3_t *t);
// Frame 2 inside frame 1: Rout = R1 R2, tout = R1 t2 + t1.
void frame_mult(float *Rout, point3_t *tout, const float *R1, const point3_t *t1, const float *R2,
                const point3_t *t2);
// R, t become R R2, R t2 + t.
void frame_postmult(float *R, point3_t *t, const float *R2, const point3_t *t2);
// Rout = transpose(R), tout = -(Rout t).
void frame_invert(float *Rout, point3_t *tout, const float *R, const point3_t *t);
// Frame 2 seen from frame 1: Rout = transpose(R1) R2, tout = transpose(R1) (t2 - t1).
void frame_multinv(float *Rout, point3_t *tout, const float *R1, const point3_t *t1,
                   const float *R2, const point3_t *t2);
// out = transpose(R) (p - t). Inside VorlObject members call it as
// ::point_transform_global_to_local (the member of that name hides it).
void point_transform_global_to_local(point3_t *out, const float *R, const point3_t *t,
                                     const point3_t *p);
// out = R p + t.
void point_transform_local_to_global(point3_t *out, const float *R, const point3_t *t,
                                     const point3_t *p);
// For the centre (loc) and each vertex of the object and of every
// descendant: p = centre + m (p - centre).
void object_rotate_matrix(VorlObject *object, const float *m, const point3_t *centre);

extern "C" {
// Sets the surface's centre to the mean of its corners' vertex positions;
// (0, 0, 0) without corners.
void vorl_surface_calc_centre(Surface *surface);
// As vorl_surface_calc_centre, and the mean texture coordinates into *u, *v
// (0, 0 without corners).
void vorl_surface_calc_centre_uv(Surface *surface, float *u, float *v);
}
