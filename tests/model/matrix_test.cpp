// matrix_test.cpp: rotations, frames, the Matrix and Vector classes and surface centres.
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Absolute tolerance for every near-comparison against kTolerance; results pass through float
// sines and cosines.
constexpr float kTolerance = 1e-6f;
// Pi over two as a float, for the functions that take radians; the ones that take degrees get 90
// instead.
constexpr float kHalfPi = 1.57079632679489661923f;

// Compares each coordinate on its own, so a failure names the axis that is off.
void expect_point(const point3_t &expected, const point3_t &actual)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance);
    EXPECT_NEAR(expected.y, actual.y, kTolerance);
    EXPECT_NEAR(expected.z, actual.z, kTolerance);
}

// 3x3 rotation about one axis through matrix_set_rotate.
void rotation_x(float *m, float a) { matrix_set_rotate(m, a, 0, 0); }
// Like rotation_x, each helper passes its angle in radians to one slot of matrix_set_rotate and
// zero to the other two.
void rotation_y(float *m, float a) { matrix_set_rotate(m, 0, a, 0); }
void rotation_z(float *m, float a) { matrix_set_rotate(m, 0, 0, a); }

// Copies a bare 16-float array into a Matrix, so the results of the matrix4_ functions go through
// the same transform_point3 as the class cases.
void apply_matrix4(const float *m, point3_t *p)
{
    Matrix matrix;
    matrix4_copy(matrix.m, m);
    matrix.transform_point3(p);
}

// Rows r of the 3x3 part of a 4x4 matrix are orthonormal.
void expect_orthonormal4(const float *m)
{
    for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++) {
            // In column-major storage element (row r, column c) sits at 4c + r, so m[a], m[4+a],
            // m[8+a] is row a of the 3x3 part. The dot of rows a and b must be 1 when a equals b
            // and 0 otherwise.
            const float dot = m[a] * m[b] + m[4 + a] * m[4 + b] + m[8 + a] * m[8 + b];
            EXPECT_NEAR(a == b ? 1.0f : 0.0f, dot, kTolerance) << "rows " << a << ", " << b;
        }
}

// One table entry: apply changes the point in place, starting from in, and the result must match
// expected. The lambdas in the table capture nothing, which lets them convert to this plain
// function pointer.
struct PointCase {
    const char *name;
    void (*apply)(point3_t *p);
    point3_t in;
    point3_t expected;
};

// Every rotation convention of the module on points where a wrong sign, a
// wrong product order or a wrong unit moves the point somewhere else.
const PointCase kPointCases[] = {
    {"matrix4_set_rotation z 90 is right-handed",
     [](point3_t *p) {
         float m[16];
         // Degrees about +z: a right-handed quarter turn takes (1,0,0) to (0,1,0).
         matrix4_set_rotation(90, 0, 0, 1, m);
         apply_matrix4(m, p);
     },
     {1, 0, 0}, {0, 1, 0}},
    {"matrix4_set_rotation normalises the axis",
     [](point3_t *p) {
         float m[16];
         // An axis of length 5 must give the same quarter turn as a unit axis, so the axis length
         // does not scale the angle.
         matrix4_set_rotation(90, 0, 0, 5, m);
         apply_matrix4(m, p);
     },
     {1, 0, 0}, {0, 1, 0}},
    {"matrix4_set_rotation 120 about (1,1,1) cycles the axes",
     [](point3_t *p) {
         float m[16];
         // A third of a turn about the diagonal sends x to y, y to z and z to x.
         matrix4_set_rotation(120, 1, 1, 1, m);
         apply_matrix4(m, p);
     },
     {1, 0, 0}, {0, 1, 0}},
    {"matrix4_set_rotation with a zero axis is the identity",
     [](point3_t *p) {
         float m[16];
         // With no axis to normalise, the matrix stays the identity and (1,2,3) comes back
         // unchanged.
         matrix4_set_rotation(90, 0, 0, 0, m);
         apply_matrix4(m, p);
     },
     {1, 2, 3}, {1, 2, 3}},
    {"global rotate z 90",
     [](point3_t *p) {
         // The set_global_ functions write shared state that rotate_point_3d reads. Each case sets
         // that state right before it rotates, so no case depends on the one before.
         set_global_matrix_rotate(0, 0, kHalfPi);
         rotate_point_3d(p);
     },
     {1, 0, 0}, {0, 1, 0}},
    {"global rotate y 90 takes z to x",
     [](point3_t *p) {
         // Turning (0,0,1) by +90 degrees about y gives (1,0,0), so the y sign follows the
         // right-hand rule.
         set_global_matrix_rotate(0, kHalfPi, 0);
         rotate_point_3d(p);
     },
     {0, 0, 1}, {1, 0, 0}},
    {"global rotate x and z turns about z first",
     [](point3_t *p) {
         // Turning about z first sends (1,0,0) to (0,1,0), and x then sends it to (0,0,1). With x
         // first, (1,0,0) would stay put and end at (0,1,0).
         set_global_matrix_rotate(kHalfPi, 0, kHalfPi);
         rotate_point_3d(p);
     },
     {1, 0, 0}, {0, 0, 1}},
    {"global rotate inverse undoes the rotation",
     [](point3_t *p) {
         // This inverse takes the previous case's output (0,0,1) back to (1,0,0).
         set_global_matrix_rotate_inv(kHalfPi, 0, kHalfPi);
         rotate_point_3d(p);
     },
     {0, 0, 1}, {1, 0, 0}},
    {"global angle-axis turns by minus the angle",
     [](point3_t *p) {
         // With +90 degrees in radians about +z, (1,0,0) ends at (0,-1,0), the opposite of
         // angle_axis below.
         set_global_matrix_angle_axis(0, 0, 1, kHalfPi);
         rotate_point_3d(p);
     },
     {1, 0, 0}, {0, -1, 0}},
    {"global angle-axis with a zero axis is the identity",
     [](point3_t *p) {
         set_global_matrix_angle_axis(0, 0, 0, 1.0f);
         rotate_point_3d(p);
     },
     {1, 2, 3}, {1, 2, 3}},
    {"quaternion (0, 0, sin 45, cos 45) turns by minus 90 about z",
     [](point3_t *p) {
         // h is sin 45 degrees and cos 45 degrees at once, about 0.7071; the resulting matrix
         // takes (1,0,0) to (0,-1,0).
         float m[9];
         const float h = std::sqrt(0.5f);
         matrix_set_rotate_quaternion(m, 0, 0, h, h);
         matrix_rotate_point(m, p);
     },
     {1, 0, 0}, {0, -1, 0}},
    {"angle_axis turns by plus the angle",
     [](point3_t *p) {
         float m[9];
         const point3_t axis = {0, 0, 1};
         // Same axis and angle as the global angle-axis case, yet here (1,0,0) goes to (0,1,0):
         // the two conventions turn opposite ways.
         angle_axis(&axis, kHalfPi, m);
         matrix_rotate_point(m, p);
     },
     {1, 0, 0}, {0, 1, 0}},
    {"setRotationRadians turns about x first",
     [](point3_t *p) {
         Matrix m;
         const point3_t r = {kHalfPi, 0, kHalfPi};
         // Turning about x first sends (0,1,0) to (0,0,1), which z then leaves alone. With z
         // first, it would go to (-1,0,0), which x leaves alone.
         m.setRotationRadians(&r);
         m.transform_point3(p);
     },
     {0, 1, 0}, {0, 0, 1}},
    {"setInverseRotationRadians undoes it",
     [](point3_t *p) {
         Matrix m;
         const point3_t r = {kHalfPi, 0, kHalfPi};
         m.setInverseRotationRadians(&r);
         m.transform_point3(p);
     },
     {0, 0, 1}, {0, 1, 0}},
    {"setRotationDegrees takes degrees",
     [](point3_t *p) {
         Matrix m;
         const point3_t r = {90, 0, 0};
         // The value 90 here must act as a quarter turn about x, the same as kHalfPi radians
         // above.
         m.setRotationDegrees(&r);
         m.transform_point3(p);
     },
     {0, 1, 0}, {0, 0, 1}},
    {"setInverseRotationDegrees takes degrees",
     [](point3_t *p) {
         Matrix m;
         const point3_t r = {90, 0, 0};
         m.setInverseRotationDegrees(&r);
         m.transform_point3(p);
     },
     {0, 0, 1}, {0, 1, 0}},
    {"setRotationAxisAngle in degrees about an unnormalised axis",
     [](point3_t *p) {
         Matrix m;
         const point3_t axis = {0, 0, 2};
         // The angle is in degrees and the axis has length 2, which must be normalised: x goes to
         // y.
         m.setRotationAxisAngle(&axis, 90);
         m.transform_point3(p);
     },
     {1, 0, 0}, {0, 1, 0}},
    {"transform_point3 rotates, then adds the translation",
     [](point3_t *p) {
         Matrix m;
         const point3_t r = {0, 0, kHalfPi}, t = {1, 2, 3};
         m.setRotationRadians(&r);
         // The rotation takes (1,0,0) to (0,1,0), and adding (1,2,3) gives (1,3,3). Translating
         // first would give (2,2,3), turned to (-2,2,3).
         m.setTranslation(&t);
         m.transform_point3(p);
     },
     {1, 0, 0}, {1, 3, 3}},
    {"postMultiply applies the right-hand matrix first",
     [](point3_t *p) {
         Matrix move, turn;
         const point3_t t = {1, 0, 0}, r = {0, 0, kHalfPi};
         move.setTranslation(&t);
         turn.setRotationRadians(&r);
         // move becomes move times turn, so the turn acts first: (1,0,0) goes to (0,1,0), then the
         // move gives (1,1,0). The other order would give (0,2,0).
         move.postMultiply(turn);
         move.transform_point3(p);
     },
     {1, 0, 0}, {1, 1, 0}},
    {"lookAt turns the view direction onto +z",
     [](point3_t *p) {
         Matrix m;
         // The eye is at (5,0,0), looking at the origin with +y up; the eye point itself comes out
         // at (0,0,5), not at the origin.
         m.lookAt(5, 0, 0, 0, 0, 0, 0, 1, 0);
         m.transform_point3(p);
     },
     {5, 0, 0}, {0, 0, 5}},
    {"frame local to global",
     [](point3_t *p) {
         float R[9];
         rotation_z(R, kHalfPi);
         // The call takes separate output and input points, so the input is copied out of *p
         // first. Local (1,0,0) turns to (0,1,0), and adding t gives (1,3,3).
         const point3_t t = {1, 2, 3}, in = *p;
         point_transform_local_to_global(p, R, &t, &in);
     },
     {1, 0, 0}, {1, 3, 3}},
    {"frame global to local",
     [](point3_t *p) {
         float R[9];
         rotation_z(R, kHalfPi);
         const point3_t t = {1, 2, 3}, in = *p;
         // Inverse of the case above: (1,3,3) minus t is (0,1,0), which the inverse turn takes
         // back to (1,0,0).
         point_transform_global_to_local(p, R, &t, &in);
     },
     {1, 3, 3}, {1, 0, 0}},
};

TEST(Matrix, RotationsMovePointsAsDocumented)
{
    // Each case starts from a copy of its input, and SCOPED_TRACE puts the case name on any
    // failure inside.
    for (const PointCase &c : kPointCases) {
        SCOPED_TRACE(c.name);
        point3_t p = c.in;
        c.apply(&p);
        expect_point(c.expected, p);
    }
}

// Rotations about different axes do not commute, so the product order of
// each Euler form is visible.
TEST(Matrix, EulerFormsComposeInTheirOwnOrder)
{
    // Three different nonzero angles, so every axis contributes and the two product orders differ.
    const float ax = 0.3f, ay = -1.1f, az = 2.0f;
    float rx[9], ry[9], rz[9], xyz[9], zyx[9], m[9];
    rotation_x(rx, ax);
    rotation_y(ry, ay);
    rotation_z(rz, az);
    // xyz is rx times (ry times rz), formed in two steps.
    matrix_multiply(ry, rz, xyz);
    matrix_multiply(rx, xyz, xyz); // output aliases an input
    // zyx uses the same three factors in another order, with rotmult for the last step.
    matrix_multiply(ry, rx, zyx);
    rotmult(zyx, rz, zyx);

    matrix_set_rotate(m, ax, ay, az);
    for (int i = 0; i < 9; i++) {
        EXPECT_NEAR(xyz[i], m[i], kTolerance) << i;
    }
    // Sum of absolute differences between the two products. If it were near zero, the comparisons
    // above and below could not tell the orders apart.
    float difference = 0;
    for (int i = 0; i < 9; i++)
        difference += std::fabs(xyz[i] - zyx[i]);
    EXPECT_GT(difference, 0.1f) << "the angles chosen must not commute";

    // setRotationRadians must match zyx. Both layouts are column-major, so entry (row, c) sits at
    // 3c + row in the 3x3 array and at 4c + row in the 4x4 one.
    Matrix radians;
    const point3_t r = {ax, ay, az};
    radians.setRotationRadians(&r);
    for (int c = 0; c < 3; c++)
        for (int row = 0; row < 3; row++)
            EXPECT_NEAR(zyx[3 * c + row], radians.m[4 * c + row], kTolerance) << row << c;
}

// Each element of the identity is moved by 1e-7 in turn, and the check must then fail, so it uses
// no tolerance.
TEST(Matrix, IsIdentityIsExact)
{
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(1, matrix_is_identity(identity));
    for (int i = 0; i < 9; i++) {
        SCOPED_TRACE(i);
        float m[9];
        matrix_copy(identity, m);
        // On the diagonal, 1 + 1e-7f rounds to 1 + 2^-23 rather than back to 1, so each of the
        // nine elements really changes.
        m[i] += 1e-7f;
        EXPECT_EQ(0, matrix_is_identity(m));
    }
}

TEST(Matrix, TransposesInPlace)
{
    float m[16], original[16];
    // With m[i] = i, after the transpose m[1] must hold 4, m[4] must hold 1, and so on.
    for (int i = 0; i < 16; i++)
        m[i] = original[i] = (float)i;
    // Input and output are the same array, so the transpose must work in place.
    matrix4_transpose(m, m);
    for (int c = 0; c < 4; c++)
        for (int row = 0; row < 4; row++)
            EXPECT_EQ(original[4 * row + c], m[4 * c + row]);

    Matrix matrix;
    matrix4_copy(matrix.m, original);
    matrix.transpose();
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(m[i], matrix.m[i]) << i;

    float r[9], inverse[9], product[9];
    matrix_set_rotate(r, 0.4f, 0.5f, 0.6f);
    // The out-of-place and in-place forms of rotinvert must agree exactly.
    rotinvert(inverse, r);
    rotinvert(r, r);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(inverse[i], r[i]);
    // r was overwritten by its inverse, so it is rebuilt here. Then r times its inverse must be
    // the identity; i % 4 == 0 picks indices 0, 4 and 8, the diagonal.
    matrix_set_rotate(r, 0.4f, 0.5f, 0.6f);
    matrix_multiply(r, inverse, product);
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(i % 4 == 0 ? 1.0f : 0.0f, product[i], kTolerance);
}

TEST(Matrix, Multiply4MatchesComposition)
{
    float a[16], b[16], ab[16];
    matrix4_set_rotation(30, 1, 2, 3, a);
    a[12] = 4; // a translation makes the fourth column count
    matrix4_set_rotation(-70, 3, 0, 1, b);
    b[13] = -2;
    // ab is a times b, so it must match applying b first and then a, as q does below.
    matrix4_multiply(ab, a, b);
    point3_t p = {0.5f, -1, 2}, q = p;
    apply_matrix4(b, &q);
    apply_matrix4(a, &q);
    apply_matrix4(ab, &p);
    expect_point(q, p);

    // Computed again into a itself, the result must equal ab bit for bit.
    matrix4_multiply(a, a, b); // output aliases an input
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(ab[i], a[i]) << i;
}

struct DirectionCase {
    const char *name;
    point3_t direction;
};

TEST(Matrix, SetDirectionIsOrthonormalWithDAsRowTwo)
{
    // Besides ordinary views, the table has a direction straight up and the zero vector; neither
    // has a horizontal component.
    static const DirectionCase kCases[] = {
        {"default view", {0, 0, -1}},
        {"oblique, tilted", {1, 2, -3}},
        {"straight up", {0, 4, 0}},
        {"zero", {0, 0, 0}},
    };
    for (const DirectionCase &c : kCases) {
        SCOPED_TRACE(c.name);
        float m[16];
        // The 123 here and the 0 in the set_direction call below must give the same array.
        matrix4_set_direction(m, &c.direction, 123.0f);
        expect_orthonormal4(m);
        point3_t d = c.direction;
        normalize_point(&d);
        // Row 2, at elements 2, 6 and 10, must be the unit direction.
        expect_point(d, point3_t{m[2], m[6], m[10]});
        // Element 4 is row 0, column 1: the y part of the side vector.
        EXPECT_EQ(0.0f, m[4]) << "the side vector stays horizontal";
        for (int i : {3, 7, 11, 12, 13, 14})
            EXPECT_EQ(0.0f, m[i]) << i;
        EXPECT_EQ(1.0f, m[15]);

        Matrix matrix;
        matrix.m[12] = 9; // set_direction replaces the whole matrix
        matrix.set_direction(&c.direction, 0);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(m[i], matrix.m[i]) << i;
    }

    float m[16];
    const point3_t ahead = {0, 0, -1};
    // Looking down -z gives rows (1,0,0), (0,1,0) and (0,0,-1).
    matrix4_set_direction(m, &ahead, 0);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(expected[i], m[i], kTolerance) << i;
}

TEST(Matrix, LevelKeepsTheHeadingOnly)
{
    float m[16];
    const point3_t up_and_right = {1, 1, 0};
    // (1,1,0) looks along +x, tilted 45 degrees up. Levelling drops the tilt and keeps the heading
    // along +x.
    matrix4_set_direction(m, &up_and_right, 0);
    matrix4_level(m);
    // Looking along +x, horizontal: rows (0, 0, 1), (0, 1, 0), (1, 0, 0).
    const float expected[16] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(expected[i], m[i], kTolerance) << i;
}

TEST(Matrix, FramesComposeAndInvert)
{
    float R1[9], R2[9], R[9], Rinv[9], Rback[9];
    matrix_set_rotate(R1, 0.2f, -0.7f, 1.3f);
    matrix_set_rotate(R2, -1.0f, 0.4f, 0.1f);
    const point3_t t1 = {1, 2, 3}, t2 = {-4, 0.5f, 2};
    point3_t t, tinv, tback;

    // Frame 2 inside frame 1 maps a point as frame 2 then frame 1.
    frame_mult(R, &t, R1, &t1, R2, &t2);
    const point3_t p = {0.3f, -2, 5};
    point3_t step, inner, whole;
    // Maps p through frame 2 and then frame 1 in two steps; the product frame must give the same
    // point in one step.
    point_transform_local_to_global(&step, R2, &t2, &p);
    point_transform_local_to_global(&inner, R1, &t1, &step);
    point_transform_local_to_global(&whole, R, &t, &p);
    expect_point(inner, whole);

    // Frame 1 inverted and composed with the product gives frame 2 back.
    frame_multinv(Rback, &tback, R1, &t1, R, &t);
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(R2[i], Rback[i], kTolerance) << i;
    expect_point(t2, tback);

    // A frame composed with its inverse is the identity frame.
    frame_invert(Rinv, &tinv, R1, &t1);
    // R and t are reused here: they become a copy of frame 1, and frame 1's inverse is then
    // applied after it.
    frame_cp(R, &t, R1, &t1);
    frame_postmult(R, &t, Rinv, &tinv);
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(i % 4 == 0 ? 1.0f : 0.0f, R[i], kTolerance) << i;
    expect_point(point3_t{0, 0, 0}, t);
}

TEST(Matrix, VectorTransformsWithAndWithoutTranslation)
{
    Matrix m;
    const point3_t r = {0, 0, kHalfPi}, move = {1, 2, 3};
    m.setRotationRadians(&r);
    m.setTranslation(&move);
    m.m[3] = 2; // a projective last row shows in w

    Vector v;
    EXPECT_EQ(1.0f, v.w);
    const float xyz[3] = {1, 0, 0};
    Vector full(xyz), rotation_only(xyz);
    full.w = 0; // the translation is added whatever w holds
    full.transform(m);
    // (1,0,0) turns to (0,1,0), and adding (1,2,3) gives (1,3,3). Then w is m3 = 2 times x = 1,
    // plus 1, so 3.
    expect_point(point3_t{1, 3, 3}, point3_t{full.x, full.y, full.z});
    EXPECT_NEAR(3.0f, full.w, kTolerance); // m3 x + m15
    // transform3 only rotates, giving (0,1,0), and leaves w at its default 1.
    rotation_only.transform3(m);
    expect_point(point3_t{0, 1, 0}, point3_t{rotation_only.x, rotation_only.y, rotation_only.z});
    EXPECT_EQ(1.0f, rotation_only.w);
}

TEST(Matrix, ObjectRotateMatrixTurnsTheTreeAboutTheCentre)
{
    VorlObject *parent = new VorlObject();
    VorlObject *child = new VorlObject();
    Vertex *a = new_vertex_set(2, 1, 0);
    Vertex *b = new_vertex_set(1, 1, 5);
    object_add_vertex_head(parent, a);
    object_add_vertex_head(child, b);
    object_add_child(parent, child);
    parent->loc = {1, 1, 0};
    child->loc = {3, 1, 0};

    float m[9];
    rotation_z(m, kHalfPi);
    // The centre is the parent's own loc, which the walk writes to.
    object_rotate_matrix(parent, m, &parent->loc);
    expect_point(point3_t{1, 1, 0}, parent->loc);
    // A quarter turn about z around (1,1,0) takes a from (2,1,0) to (1,2,0) and the child's loc
    // from (3,1,0) to (1,3,0). b lies on the axis through the centre, so it stays at (1,1,5).
    expect_point(point3_t{1, 2, 0}, a->position);
    expect_point(point3_t{1, 3, 0}, child->loc);
    expect_point(point3_t{1, 1, 5}, b->position);

    // rotate_object_only leaves the children alone; rotate_object does not.
    set_global_matrix_rotate(0, 0, kHalfPi);
    // This turn is about the origin: the parent's loc (1,1,0) goes to (-1,1,0), while the child's
    // loc stays at (1,3,0).
    rotate_object_only(parent);
    expect_point(point3_t{-1, 1, 0}, parent->loc);
    expect_point(point3_t{1, 3, 0}, child->loc);
    // This turns the whole tree once more: the parent's loc goes to (-1,-1,0), the child's from
    // (1,3,0) to (-3,1,0), and b from (1,1,5) to (-1,1,5).
    rotate_object(parent);
    expect_point(point3_t{-1, -1, 0}, parent->loc);
    expect_point(point3_t{-3, 1, 0}, child->loc);
    expect_point(point3_t{-1, 1, 5}, b->position);

    object_free(parent);
}

TEST(Matrix, SurfaceCentreAveragesCorners)
{
    Vertex *v[3] = {new_vertex_set(0, 0, 0), new_vertex_set(3, 0, 0), new_vertex_set(0, 6, 3)};
    Surface *surface = new_surface();
    surface->centre = {7, 7, 7};
    float u = -1, w = -1;
    // With no corners, the centre and both texture coordinates come out as zero.
    vorl_surface_calc_centre_uv(surface, &u, &w);
    expect_point(point3_t{0, 0, 0}, surface->centre);
    EXPECT_EQ(0.0f, u);
    EXPECT_EQ(0.0f, w);

    surface_add_vertex(surface, v[0], 0, 0);
    surface_add_vertex(surface, v[1], 1, 0);
    surface_add_vertex(surface, v[2], 1, 1);
    // The average of (0,0,0), (3,0,0) and (0,6,3) is (1,2,1).
    vorl_surface_calc_centre(surface);
    expect_point(point3_t{1, 2, 1}, surface->centre);
    surface->centre = {7, 7, 7};
    // The uv form also writes the centre. It averages u over 0, 1, 1 to 2/3 and w over 0, 0, 1 to
    // 1/3.
    vorl_surface_calc_centre_uv(surface, &u, &w);
    expect_point(point3_t{1, 2, 1}, surface->centre);
    EXPECT_NEAR(2.0f / 3, u, kTolerance);
    EXPECT_NEAR(1.0f / 3, w, kTolerance);

    surface_free(surface);
    // The vertices are freed on their own, after the surface.
    for (Vertex *vertex : v)
        vertex_free(vertex);
}

TEST(Matrix, PrintsRowsOfColumnMajorStorage)
{
    float m[16];
    for (int i = 0; i < 16; i++)
        m[i] = (float)i;
    testing::internal::CaptureStdout();
    // The 4x4 printer walks column-major storage by rows: its first line is elements 0, 4, 8 and
    // 12, and each line starts with a tab.
    matrix4_print(m);
    const float r[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The 3x3 printer, by contrast, prints the array in storage order, three to a line, after a
    // heading.
    matrix_print(r);
    EXPECT_EQ("\n"
              "\t0.000000 4.000000 8.000000 12.000000\n"
              "\t1.000000 5.000000 9.000000 13.000000\n"
              "\t2.000000 6.000000 10.000000 14.000000\n"
              "\t3.000000 7.000000 11.000000 15.000000\n"
              "Matrix:\n"
              "0.000000 1.000000 2.000000\n"
              "3.000000 4.000000 5.000000\n"
              "6.000000 7.000000 8.000000\n",
              testing::internal::GetCapturedStdout());
}

} // namespace
