// The software modelview matrices of COLLADA transforms, against products
// worked out by hand.
#include "formats/collada_matrix.h"
#include "model/matrix.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using collada::Matrix;

// One case: build receives an identity matrix, then point must map to expected within 1e-5 on each
// axis, and what labels any failure.
struct MatrixCase {
    std::string what;
    std::function<void(Matrix &)> build;
    point3_t point, expected;
};

// Each operation multiplies the current matrix on the right, so the last call acts on the point
// first, as glTranslate and glRotate do on the modelview stack.
TEST(ColladaMatrix, OperationsMultiplyOnTheRightAsTheGlStackDoes)
{
    // eye_x looks at the origin along -x. Forward (-1,0,0) crossed with up gives a view x axis of
    // (0,0,-1), so (5,0,1), one unit along +z from the eye, lands at x = -1.
    const float eye_z[3] = {0, 0, 5}, eye_x[3] = {5, 0, 0}, origin[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    // Written in rows, so the translation (5, 6, 7) is the last column. (1, 1, 1) maps to (6, 7,
    // 8) only if each row is stored as a column.
    const float rows[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
    // Row-major turn of 90 degrees about z: the second row is (1, 0, 0), so x goes to y.
    const float rotate_rows[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The 120-degree turn about (1,1,1) cycles the axes, x to y. A zero axis must leave the point
    // untouched rather than turn it.
    const MatrixCase cases[] = {
        {"rotate 90 about z", [](Matrix &m) { collada::matrix_rotate(m, 90, 0, 0, 1); },
         {1, 0, 0}, {0, 1, 0}},
        {"axis length does not matter", [](Matrix &m) { collada::matrix_rotate(m, 90, 0, 0, 5); },
         {1, 0, 0}, {0, 1, 0}},
        {"rotate 120 about the diagonal", [](Matrix &m) { collada::matrix_rotate(m, 120, 1, 1, 1); },
         {1, 0, 0}, {0, 1, 0}},
        {"zero axis is the identity", [](Matrix &m) { collada::matrix_rotate(m, 90, 0, 0, 0); },
         {1, 2, 3}, {1, 2, 3}},
        {"translate then rotate: the rotation acts first",
         [](Matrix &m) {
             // T times R: the rotation sends (1,0,0) to (0,1,0), then the translation gives
             // (1,1,0).
             collada::matrix_translate(m, 1, 0, 0);
             collada::matrix_rotate(m, 90, 0, 0, 1);
         },
         {1, 0, 0}, {1, 1, 0}},
        {"rotate then translate: the translation is rotated",
         [](Matrix &m) {
             // R times T: (0,0,0) is first moved to (1,0,0), then turned to (0,1,0).
             collada::matrix_rotate(m, 90, 0, 0, 1);
             collada::matrix_translate(m, 1, 0, 0);
         },
         {0, 0, 0}, {0, 1, 0}},
        {"scale then translate scales the translation",
         [](Matrix &m) {
             // S times T: (1,0,0) is first moved to (2,1,1), then scaled to (4,3,4).
             collada::matrix_scale(m, 2, 3, 4);
             collada::matrix_translate(m, 1, 1, 1);
         },
         {1, 0, 0}, {4, 3, 4}},
        {"rows are loaded into columns", [&](Matrix &m) { m = collada::matrix_from_rows(rows); },
         {1, 1, 1}, {6, 7, 8}},
        {"a row matrix rotates as written",
         [&](Matrix &m) { m = collada::matrix_from_rows(rotate_rows); }, {1, 0, 0}, {0, 1, 0}},
        {"look at the origin down -z", [&](Matrix &m) { collada::matrix_look_at(m, eye_z, origin, up); },
         {1, 2, 0}, {1, 2, -5}},
        {"look at the origin from +x", [&](Matrix &m) { collada::matrix_look_at(m, eye_x, origin, up); },
         {5, 0, 1}, {-1, 0, 0}},
        {"look at after a translation",
         [&](Matrix &m) {
             // The look-at view alone puts the origin at z = -5. The translation made before it
             // then adds 10, giving z = 5.
             collada::matrix_translate(m, 0, 0, 10);
             collada::matrix_look_at(m, eye_z, origin, up);
         },
         {0, 0, 0}, {0, 0, 5}},
    };
    // Each case starts again from identity, so no case's operations carry into the next.
    for (const MatrixCase &c : cases) {
        Matrix m = collada::matrix_identity();
        c.build(m);
        point3_t out = collada::transform_point3(m, c.point);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5) << c.what;
        EXPECT_NEAR(out.y, c.expected.y, 1e-5) << c.what;
        EXPECT_NEAR(out.z, c.expected.z, 1e-5) << c.what;
    }
}

// Column-major storage keeps row r, column c at index 4c + r. Index 4 is therefore row 0, column
// 1, and index 1 is row 1, column 0.
TEST(ColladaMatrix, MultiplyIsLeftTimesRightInColumnMajorOrder)
{
    // Only the upper-left 2x2 blocks differ from identity. Row 0 of left times column 0 of right
    // is 1·1 + 2·3 = 7.
    float left_rows[16] = {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float right_rows[16] = {1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // [[1,2],[0,1]] x [[1,0],[3,1]] = [[7,2],[3,1]].
    Matrix product = collada::matrix_multiply(collada::matrix_from_rows(left_rows),
                                               collada::matrix_from_rows(right_rows));
    EXPECT_EQ(product[0], 7);
    EXPECT_EQ(product[4], 2);
    EXPECT_EQ(product[1], 3);
    EXPECT_EQ(product[5], 1);
    EXPECT_EQ(product[15], 1);
}

}  // namespace
