// Tests of the greeble plug-in's geometry routines: closed-form answers for
// the routines the generator calls, and a few cases for every other family.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry_library.h"
#include "geometry_routines.h"

using namespace greeble;

namespace
{

// Pi rounded to float; the expected angles below are built from it, so they carry the same
// rounding as the routines' float results.
const float kPi = 3.14159265358979323846f;
// Computed once when the program starts; it is the distance of a point one unit off two axes, as
// in the "before the first end" and box-edge cases.
const float kSqrt2 = std::sqrt(2.0f);

/* One row: what a routine gave (all its outputs) and the closed-form answer,
 * compared relative to the answer's size when that is above 1. */
struct Row {
    // Label streamed with every failure, so a mismatch names the routine and, through the output
    // index, which of its outputs is off.
    const char *what;
    // All outputs of one routine call, in the order the routine writes them; got and want must be
    // the same length for the row to be compared.
    std::vector<float> got, want;
};

void check_rows(const std::vector<Row> &rows, float tolerance = 1e-5f)
{
    for (const Row &row : rows) {
        // A length mismatch stops check_rows, so later rows go unchecked, but the calling test
        // goes on with its next statement.
        ASSERT_EQ(row.got.size(), row.want.size()) << row.what;
        for (size_t i = 0; i < row.got.size(); ++i)
            EXPECT_NEAR(row.got[i], row.want[i], tolerance * std::max(1.0f, std::fabs(row.want[i])))
                << row.what << " output " << i;
    }
}

/* Outputs of a routine writing two or three floats through pointers. */
template <class F> std::vector<float> out2(F f)
{
    // Starting as NaN makes an output the routine never writes fail EXPECT_NEAR, because NaN is
    // never near anything.
    float a = NAN, b = NAN;
    // f receives the addresses of the locals and is expected to make the routine write through
    // them.
    f(&a, &b);
    return {a, b};
}

// Same as out2 for routines with three outputs, again starting each from NaN.
template <class F> std::vector<float> out3(F f)
{
    float a = NAN, b = NAN, c = NAN;
    f(&a, &b, &c);
    return {a, b, c};
}

/* A polygon as one array per coordinate. */
struct Polygon {
    // Parallel coordinate arrays. n() reads only x, so y and z must hold as many entries as x.
    std::vector<float> x, y, z;
    // The int count the routines take as their corner count.
    int n() const { return static_cast<int>(x.size()); }
};

// the pentagon: a 2x2 square with a roof of height 1; area 5, centroid (1, 19/15)
const Polygon kHouse{{0, 2, 2, 1, 0}, {0, 0, 2, 3, 2}, {5, 5, 5, 5, 5}};

} // namespace

// ---- the routines the generator calls ----------------------------------

TEST(GeometryUsed, SegmentPointDistance)
{
    // P1 and P2 are the segment's ends, (x, y, z) is the point, and want is the expected distance.
    struct Case {
        const char *what;
        float x1, y1, z1, x2, y2, z2, x, y, z, want;
    };
    // Traces: for "past the second end" the nearest point is (1,0,0), so the distance is √(3² +
    // 4²) = 5. For "before the first end" it is (1,0,0) again, giving √2. For "slanted in space"
    // the foot is (0,0,2), giving √(9 + 16) = 5.
    const Case cases[] = {
        {"foot inside", 0, 0, 0, 2, 0, 0, 0, 1, 0, 1},
        {"before the first end", 1, 0, 0, 2, 0, 0, 0, 1, 0, kSqrt2},
        {"past the second end", 0, 0, 0, 1, 0, 0, 4, 4, 0, 5},
        {"on the segment", 0, 0, 0, 2, 2, 2, 1, 1, 1, 0},
        {"slanted in space", 0, 0, 0, 0, 0, 4, 3, 4, 2, 5},
        {"coinciding ends", 1, 1, 1, 1, 1, 1, 1, 3, 1, 2},
        // the squared length underflows to 0: the quotient is 0/0, the foot P1
        {"ends apart by less than float resolution", 0, 0, 0, 1e-30f, 0, 0, 0, 1, 0, 1},
    };
    // The allowance is an absolute 1e-6, tighter than check_rows, because every answer here is a
    // small exact number.
    for (const Case &c : cases)
        EXPECT_NEAR(line_seg_point_dist_3d(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2, c.x, c.y, c.z),
                    c.want, 1e-6f)
            << c.what;
}

TEST(GeometryUsed, PolygonAreaAndCentroid)
{
    // With h = √0.5 the corner (0,h,h) lies 1 from the origin, so the tilted square keeps unit
    // sides and area 1.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char *what;
        Polygon p;
        float area, cx, cy, cz;
    };
    // Pentagon trace: the square gives area 4 with centroid y = 1, and the roof triangle gives
    // area 1 with y = 7/3, so y = (4 + 7/3)/5 = 19/15. For the L, the 2x1 bar (centre (1, 0.5))
    // and the unit square (centre (0.5, 1.5)) give (2·1 + 0.5)/3 = 5/6 on both axes.
    const Case cases[] = {
        {"unit square, xy plane", {{0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}}, 1, 0.5f, 0.5f, 0},
        {"square, xz plane", {{0, 2, 2, 0}, {0, 0, 0, 0}, {0, 0, 2, 2}}, 4, 1, 0, 1},
        // clang-format off
        {"tilted unit square", {{0, 1, 1, 0}, {0, 0, h, h}, {0, 0, h, h}}, 1, 0.5f, h / 2, h / 2},
        {"right triangle", {{0, 3, 0}, {0, 0, 3}, {0, 0, 0}}, 4.5f, 1, 1, 0},
        {"pentagon", kHouse, 5, 1, 19.0f / 15.0f, 5},
        // weighted by area, not by corners: the extra corner must not pull it
        {"corner mid-side", {{0, 1, 2, 2, 0}, {0, 0, 0, 2, 2}, {0, 0, 0, 0, 0}}, 4, 1, 1, 0},
        // concave: the fan from the last corner has a triangle outside, which
        // counts against the rest (unsigned, the L gave 4 and the dart 8)
        {"L", {{0, 2, 2, 1, 1, 0}, {0, 0, 1, 1, 2, 2}, {0, 0, 0, 0, 0, 0}}, 3, 5 / 6.0f, 5 / 6.0f, 0},
        {"dart, clockwise", {{2, 0, 2, 4}, {1, 0, 3, 0}, {0, 0, 0, 0}}, 4, 2, 4 / 3.0f, 0},
        {"dart, in the yz plane", {{1, 1, 1, 1}, {2, 4, 2, 0}, {1, 0, 3, 0}}, 4, 1, 2, 4 / 3.0f},
        // clang-format on
        {"repeated corner", {{0, 1, 1, 1, 0}, {0, 0, 0, 1, 1}, {0, 0, 0, 0, 0}}, 1, 0.5f, 0.5f, 0},
        // no area: the corners' mean
        {"collinear corners", {{0, 1, 5}, {0, 0, 0}, {0, 0, 0}}, 0, 2, 0, 0},
        {"two corners", {{0, 2}, {1, 3}, {0, 4}}, 0, 1, 2, 2},
    };
    // For each case, the area and the centroid are checked against the same expectation.
    for (const Case &c : cases) {
        EXPECT_NEAR(polygon_area_2_3d(c.p.n(), c.p.x.data(), c.p.y.data(), c.p.z.data()), c.area,
                    1e-5f)
            << c.what;
        // NaN start so a centroid component left unwritten fails.
        float cx = NAN, cy = NAN, cz = NAN;
        polygon_centroid_3d(c.p.n(), c.p.x.data(), c.p.y.data(), c.p.z.data(), &cx, &cy, &cz);
        EXPECT_NEAR(cx, c.cx, 1e-5f) << c.what;
        EXPECT_NEAR(cy, c.cy, 1e-5f) << c.what;
        EXPECT_NEAR(cz, c.cz, 1e-5f) << c.what;
    }
    // Zero corners with null arrays must give 0 without reading any array.
    EXPECT_EQ(polygon_area_2_3d(0, nullptr, nullptr, nullptr), 0.0f);
}

// angle_rad_2d(P1, vertex P2, P3) is the counter-clockwise turn from ray P2→P1 to ray P2→P3, in
// [0, 2π). So (1,0) then (0,1) gives π/2, and the same rays swapped give 3π/2.
TEST(GeometryUsed, AngleBetweenRays)
{
    struct Case {
        const char *what;
        float x1, y1, x2, y2, x3, y3, want;
    };
    // In "edge along -z", the first ray from (2,1) points along +y and the second along -x. The
    // counter-clockwise turn between them is π/2.
    const Case cases[] = {
        {"quarter turn", 1, 0, 0, 0, 0, 1, kPi / 2},
        {"three quarter turn", 0, 1, 0, 0, 1, 0, 3 * kPi / 2},
        {"half turn", 1, 0, 0, 0, -1, 0, kPi},
        {"eighth turn back", 1, 0, 0, 0, 1, -1, 7 * kPi / 4},
        {"same ray", 1, 0, 0, 0, 3, 0, 0},
        {"vertex away from the origin", 6, 5, 5, 5, 5, 6, kPi / 2},
        {"first ray of no length", 0, 0, 0, 0, 1, 1, 0},
        // as the generator asks for the turn laying an edge along +x
        {"edge along -z", 2, 3, 2, 1, 1, 1, kPi / 2},
    };
    for (const Case &c : cases) {
        const float a = angle_rad_2d(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
        EXPECT_NEAR(a, c.want, 1e-6f) << c.what;
        // The result is never negative: a clockwise turn comes out as its counter-clockwise
        // complement, as 7π/4 for "eighth turn back".
        EXPECT_GE(a, 0.0f) << c.what;
    }
}

// ---- the other families ------------------------------------------------

TEST(GeometryFamilies, VectorAlgebra)
{
    // n-dimensional inputs of length 4. For example, enormsq0_nd(4, zeros, four) = 1 + 4 + 9 + 16
    // = 30.
    const float four[4] = {1, 2, 3, 4}, ones[4] = {1, 1, 1, 1}, zeros[4] = {};
    // The "0" variants measure from their first point. cross0_2d(1,1, 2,1, 1,2) takes (1,0)×(0,1)
    // = 1, and dot0_3d(1,1,1, 2,2,2, 3,1,1) takes (1,1,1)·(2,0,0) = 2. cross_3d gives (2·6−3·5,
    // 3·4−1·6, 1·5−2·4) = (−3, 6, −3).
    check_rows({
        {"cross_2d", {cross_2d(2, 3, 4, 5)}, {-2}},
        {"cross_3d",
         out3([](float *x, float *y, float *z) { cross_3d(1, 2, 3, 4, 5, 6, x, y, z); }),
         {-3, 6, -3}},
        {"cross0_2d", {cross0_2d(1, 1, 2, 1, 1, 2)}, {1}},
        {"cross0_3d",
         out3([](float *x, float *y, float *z) { cross0_3d(1, 1, 1, 2, 1, 1, 1, 2, 1, x, y, z); }),
         {0, 0, 1}},
        {"dot",
         {dot_2d(1, 2, 3, 4), dot_3d(1, 2, 3, 4, 5, 6), dot_nd(4, four, ones)},
         {11, 32, 10}},
        {"dot0", {dot0_2d(1, 1, 3, 1, 1, 4), dot0_3d(1, 1, 1, 2, 2, 2, 3, 1, 1)}, {0, 2}},
        {"enorm", {enorm_2d(3, 4), enorm_3d(2, 3, 6), enorm_nd(4, ones)}, {5, 7, 2}},
        {"enorm0",
         {enorm0_2d(1, 1, 4, 5), enorm0_3d(1, 1, 1, 3, 4, 5), enorm0_nd(4, zeros, ones)},
         {5, std::sqrt(29.0f), 2}},
        {"enormsq0",
         {enormsq0_2d(1, 1, 4, 5), enormsq0_3d(1, 1, 1, 2, 3, 4), enormsq0_nd(4, zeros, four)},
         {25, 14, 30}},
        {"vector_unit_2d",
         out2([](float *x, float *y) {
             *x = -3;
             *y = 4;
             // Normalises in place: (−3, 4) has length 5, so it becomes (−0.6, 0.8).
             vector_unit_2d(x, y);
         }),
         {-0.6f, 0.8f}},
        {"vector_unit_3d",
         out3([](float *x, float *y, float *z) {
             *x = 0;
             *y = 3;
             *z = 4;
             vector_unit_3d(x, y, z);
         }),
         {0, 0.6f, 0.8f}},
        {"vector_unit_3d of zero",
         out3([](float *x, float *y, float *z) {
             *x = *y = *z = 0;
             // A zero vector must stay zero rather than become NaN from dividing by a zero length.
             vector_unit_3d(x, y, z);
         }),
         {0, 0, 0}},
        {"vector_rotate_2d",
         out2([](float *x, float *y) { vector_rotate_2d(1, 0, kPi / 2, x, y); }),
         {0, 1}},
        {"vector_rotate_3d about an unnormalised z",
         out3([](float *x, float *y, float *z) {
             // The axis (0,0,2) is not unit, so the result matching a quarter turn about +z shows
             // the routine normalises the axis itself.
             vector_rotate_3d(1, 0, 0, 0, 0, 2, kPi / 2, x, y, z);
         }),
         {0, 1, 0}},
        {"vector_rotate_3d about the diagonal",
         out3([](float *x, float *y, float *z) {
             // A turn of 2π/3 about (1,1,1) cycles the axes, so x goes to y.
             vector_rotate_3d(1, 0, 0, 1, 1, 1, 2 * kPi / 3, x, y, z);
         }),
         {0, 1, 0}},
        {"vector_rotate_3d about no axis",
         out3([](float *x, float *y, float *z) { vector_rotate_3d(1, 2, 3, 0, 0, 0, 1, x, y, z); }),
         {1, 2, 3}},
    });
    // Length 2 along the first axis.
    float v[4] = {2, 0, 0, 0};
    vector_unit_nd(4, v);
    // Exact equality holds because 2/2 is exact in float.
    EXPECT_EQ(v[0], 1.0f);
}

TEST(GeometryFamilies, AnglesAndTrigonometry)
{
    // Opposite unit vectors in four dimensions, so the angle is π.
    const float e1[4] = {1, 0, 0, 0}, minus_e1[4] = {-1, 0, 0, 0};
    // anglei folds a reflex turn: 3π/2 becomes π/2, and 225° becomes 135°. In angle_rad_3d the
    // vertex (1,1,1) gives rays (1,1,0) and (2,0,0), so the cosine is 2/(√2·2) and the angle is
    // π/4. angle_contains_ray_2d checks the counter-clockwise sweep from the first ray: (1,−1)
    // lies outside the quarter from +x to +y but inside the sweep from +y round to +x. atan4 takes
    // y first and answers in [0, 2π).
    check_rows({
        {"angle_deg_2d", {angle_deg_2d(1, 0, 0, 0, 0, 1)}, {90}},
        {"anglei_rad_2d (reflex angle folded)", {anglei_rad_2d(0, 1, 0, 0, 1, 0)}, {kPi / 2}},
        {"anglei_deg_2d", {anglei_deg_2d(1, 0, 0, 0, -1, -1)}, {135}},
        {"angle_rad_3d",
         {angle_rad_3d(1, 0, 0, 0, 0, 0, 0, 0, 1), angle_rad_3d(2, 2, 1, 1, 1, 1, 3, 1, 1)},
         {kPi / 2, kPi / 4}},
        {"angle_rad_3d of a ray of no length", {angle_rad_3d(0, 0, 0, 0, 0, 0, 1, 0, 0)}, {0}},
        {"angle_rad_nd", {angle_rad_nd(4, e1, minus_e1)}, {kPi}},
        {"angle_contains_ray_2d",
         {float(angle_contains_ray_2d(1, 0, 0, 0, 0, 1, 1, 1)),
          float(angle_contains_ray_2d(1, 0, 0, 0, 0, 1, 1, -1)),
          float(angle_contains_ray_2d(0, 1, 0, 0, 1, 0, 1, -1))},
         {1, 0, 1}},
        {"lines_imp_angle_2d", {lines_imp_angle_2d(1, 0, 0, 0, 1, 5)}, {kPi / 2}},
        {"arc_cosine clamps", {arc_cosine(1.5f), arc_cosine(-2), arc_cosine(0)}, {0, kPi, kPi / 2}},
        {"atan4",
         {atan4(-1, 0), atan4(0, 0), atan4(1, 1), atan4(0, -1)},
         {3 * kPi / 2, 0, kPi / 4, kPi}},
        {"tan and cot", {tan_deg(45), cot_deg(45), cot_rad(kPi / 4), tan_deg(-45)}, {1, 1, 1, -1}},
    });
}

TEST(GeometryFamilies, PolygonsAndTriangles)
{
    // a 2x1 rectangle counter-clockwise, and the same clockwise
    const float rx[4] = {0, 2, 2, 0}, ry[4] = {0, 0, 1, 1};
    // Same corners in the reverse order, so signed results flip sign.
    const float cwx[4] = {0, 0, 2, 2}, cwy[4] = {0, 1, 1, 0};
    // a 2x2 square in the plane x = 0, counter-clockwise seen from +x
    const float sx[4] = {0, 0, 0, 0}, sy[4] = {0, 2, 2, 0}, sz[4] = {0, 0, 2, 2};
    // Raw pointers into kHouse's arrays for the two-dimensional centroid routines.
    const float *hx = kHouse.x.data(), *hy = kHouse.y.data();
    // Moments of the 2x1 rectangle are integrals over its area: ∫x dA = area·cx = 2·1 = 2, ∫y dA =
    // 2·0.5 = 1, ∫x² dA = (8/3)·1, ∫xy dA = 2·0.5 = 1, and ∫y² dA = 2·(1/3). The triangle
    // (0,0),(0,1),(1,0) runs clockwise, hence its signed area of −0.5.
    check_rows({
        {"polygon_area_2d either way round",
         {polygon_area_2d(4, rx, ry), polygon_area_2d(4, cwx, cwy)},
         {2, 2}},
        {"polygon_area_2_2d signed",
         {polygon_area_2_2d(4, rx, ry), polygon_area_2_2d(4, cwx, cwy)},
         {2, -2}},
        {"polygon_area_3d and normal",
         [&] {
             // polygon_area_3d returns the area and writes the unit normal. Corners
             // counter-clockwise seen from +x give (1,0,0).
             float nx, ny, nz;
             const float area = polygon_area_3d(4, sx, sy, sz, &nx, &ny, &nz);
             return std::vector<float>{area, nx, ny, nz};
         }(),
         {4, 1, 0, 0}},
        {"polygon_centroid_2d",
         out2([&](float *x, float *y) { polygon_centroid_2d(5, hx, hy, x, y); }),
         {1, 19.0f / 15}},
        {"polygon_centroid_2_2d",
         out2([&](float *x, float *y) { polygon_centroid_2_2d(5, hx, hy, x, y); }),
         {1, 19.0f / 15}},
        {"polygon_centroid_2d of collinear corners: their mean",
         out2([](float *x, float *y) {
             // Three corners on the line y = 1 enclose no area, so the centroid falls back to
             // their mean: (0+1+5)/3 = 2.
             const float lx[3] = {0, 1, 5}, ly[3] = {1, 1, 1};
             polygon_centroid_2d(3, lx, ly, x, y);
         }),
         {2, 1}},
        {"moments of the rectangle",
         {polygon_1_2d(4, rx, ry), polygon_x_2d(4, rx, ry), polygon_y_2d(4, rx, ry),
          polygon_xx_2d(4, rx, ry), polygon_xy_2d(4, rx, ry), polygon_yy_2d(4, rx, ry)},
         {2, 2, 1, 8.0f / 3, 1, 2.0f / 3}},
        {"moments clockwise change sign",
         {polygon_1_2d(4, cwx, cwy), polygon_x_2d(4, cwx, cwy)},
         {-2, -2}},
        {"moments of two corners", {polygon_x_2d(2, rx, ry)}, {0}},
        {"triangle areas",
         {triangle_area_2d(0, 0, 0, 1, 1, 0), triangle_area_signed_2d(0, 0, 0, 1, 1, 0),
          triangle_area_3d(0, 0, 0, 3, 0, 0, 0, 0, 4)},
         {0.5f, -0.5f, 6}},
        {"triangle_centroid_2d",
         out2([](float *x, float *y) { triangle_centroid_2d(0, 0, 3, 0, 0, 6, x, y); }),
         {1, 2}},
        {"triangle_centroid_3d",
         out3([](float *x, float *y, float *z) {
             // The corners' mean: (0+3+0)/3, (0+0+3)/3 and (0+0+3)/3 all give 1.
             triangle_centroid_3d(0, 0, 0, 3, 0, 0, 0, 3, 3, x, y, z);
         }),
         {1, 1, 1}},
        {"triangle_incircle_2d (3-4-5)",
         out3(
             [](float *r, float *x, float *y) { triangle_incircle_2d(0, 0, 3, 0, 0, 4, r, x, y); }),
         {1, 1, 1}},
    });
}

// The cone expectations fit height first, radius second. For height 4 and radius 3 the slant is 5,
// so π·3·5 = 15π. For height 3 and radius 2, π·2²·3/3 = 4π. The torus gives 2π²·2·1² = 4π².
TEST(GeometryFamilies, Solids)
{
    // Corners as one array per coordinate: the origin and the three unit points, volume 1/6.
    const float tx[4] = {0, 1, 0, 0}, ty[4] = {0, 0, 1, 0}, tz[4] = {0, 0, 0, 1};
    // Swapping the first two corners' x turns the orientation around; the volume must still be
    // positive.
    const float ux[4] = {1, 0, 0, 0}; // the same tetrahedron, corners in another order
    // With 1e-4 the scaled allowance for the largest want, 36π, is about 0.011.
    check_rows(
        {
            {"cone", {cone_area_3d(4, 3), cone_volume_3d(3, 2)}, {15 * kPi, 4 * kPi}},
            {"sphere and torus",
             {sphere_imp_volume_3d(3), torus_volume_3d(2, 1)},
             {36 * kPi, 4 * kPi * kPi}},
            {"tetra_volume_3d either orientation",
             {tetra_volume_3d(tx, ty, tz), tetra_volume_3d(ux, ty, tz)},
             {1.0f / 6, 1.0f / 6}},
            {"tetra_centroid_3d",
             out3([&](float *x, float *y, float *z) { tetra_centroid_3d(tx, ty, tz, x, y, z); }),
             {0.25f, 0.25f, 0.25f}},
        },
        1e-4f);
}

TEST(GeometryFamilies, LinesAndSegments)
{
    // line_exp2imp_2d writes a, b, c of ax + by + c = 0: at (0,1), 0 − 1 + 1 = 0. line_exp2par_3d
    // writes the unit direction first, (0,0,3)/3, then the base point. The signed 2D distance is
    // −3 for (5,−3), right of the +x direction, and +3 on the left. line_exp_point_dist_3d treats
    // its points as an infinite line, so (3,4,10) is 5 away although z = 10 lies past both ends.
    check_rows({
        {"line_exp2imp_2d (x - y + 1 = 0)",
         out3([](float *a, float *b, float *c) { line_exp2imp_2d(0, 1, 1, 2, a, b, c); }),
         {1, -1, 1}},
        {"line_exp2par_3d",
         [] {
             float f, g, h, x, y, z;
             line_exp2par_3d(1, 1, 1, 1, 1, 4, &f, &g, &h, &x, &y, &z);
             return std::vector<float>{f, g, h, x, y, z};
         }(),
         {0, 0, 1, 1, 1, 1}},
        {"line distances in the plane",
         {line_exp_point_dist_2d(0, 0, 2, 0, 5, -3),
          line_exp_point_dist_signed_2d(0, 0, 2, 0, 5, -3),
          line_exp_point_dist_signed_2d(0, 0, 2, 0, -5, 3)},
         {3, -3, 3}},
        {"line_exp_point_dist_3d reaches past the ends",
         {line_exp_point_dist_3d(0, 0, 0, 0, 0, 1, 3, 4, 10)},
         {5}},
        {"line_seg_point_near_3d",
         [] {
             float x, y, z;
             // Returns the distance and writes the nearest point of the segment, here the foot
             // (1,0,0) under (1,5,0).
             const float d = line_seg_point_near_3d(0, 0, 0, 2, 0, 0, 1, 5, 0, &x, &y, &z);
             return std::vector<float>{d, x, y, z};
         }(),
         {5, 1, 0, 0}},
        {"lines_imp_int_2d crossing, parallel, same",
         [] {
             float x, y, px, py, sx, sy;
             // x − 1 = 0 and y − 2 = 0 cross at (1,2), code 1.
             const int one = lines_imp_int_2d(1, 0, -1, 0, 1, -2, &x, &y);
             // x − 1 = 0 against 2x − 4 = 0 is parallel and apart, code 0; its outputs are not
             // compared.
             const int none = lines_imp_int_2d(1, 0, -1, 2, 0, -4, &px, &py);
             // 2x − 2 = 0 is the same line as x − 1 = 0, code 2. The written point must lie on it;
             // (1,0) is expected.
             const int same = lines_imp_int_2d(1, 0, -1, 2, 0, -2, &sx, &sy);
             // Codes are converted to float so they share one row with the coordinates.
             return std::vector<float>{float(one), x, y, float(none), float(same), sx, sy};
         }(),
         {1, 1, 2, 0, 2, 1, 0}},
        {"lines_seg_dist_3d",
         {lines_seg_dist_3d(-1, 0, 0, 1, 0, 0, 0, -1, 1, 0, 1, 1), // skew, crossing feet
          lines_seg_dist_3d(0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0),   // parallel
          lines_seg_dist_3d(0, 0, 0, 1, 0, 0, 3, 0, 0, 2, 0, 0),   // collinear, apart
          lines_seg_dist_3d(0, 0, 0, 1, 0, 0, 2, 1, 0, 2, 5, 0),   // end to end
          lines_seg_dist_3d(0, 0, 0, 0, 0, 0, 0, 3, 4, 0, 3, 4)},  // two points
         {1, 1, 1, kSqrt2, 5}},
        {"points_colin",
         {points_colin_2d(0, 0, 1, 1, 3, 3), points_colin_2d(0, 0, 1, 0, 0.5f, std::sqrt(0.75f)),
          points_colin_3d(1, 0, 0, 0, 1, 0, 0, 0, 1), points_colin_3d(0, 0, 0, 0, 0, 0, 0, 0, 0)},
         {0, 1, 1, 0}},
    });
}

TEST(GeometryFamilies, PlanesAndHalfspaces)
{
    // the triangle (0,0,0), (2,0,0), (0,2,0) cut by the plane x = 1
    const float tx[3] = {0, 2, 0}, ty[3] = {0, 0, 2}, tz[3] = {0, 0, 0};
    // Four slots, because cutting a triangle by a halfspace can leave a quadrilateral.
    float px[4], py[4], pz[4];
    // Row for a cut: the corner count, the xy area of the kept polygon, then every corner's z. It
    // reads px, py and pz after the call passed as count has filled them.
    const auto cut = [&](int count) {
        std::vector<float> got{float(count), polygon_area_2d(count, px, py)};
        for (int i = 0; i < count; ++i)
            got.push_back(pz[i]);
        return got;
    };
    // distance, nearest point of the segment, nearest point of the plane z = 1
    const auto seg_near = [](float x1, float y1, float z1, float x2, float y2, float z2) {
        float s[3], p[3];
        const float d = plane_imp_line_seg_near_3d(x1, y1, z1, x2, y2, z2, 0, 0, 1, -1, &s[0],
                                                   &s[1], &s[2], &p[0], &p[1], &p[2]);
        return std::vector<float>{d, s[0], s[1], s[2], p[0], p[1], p[2]};
    };
    // plane_exp2norm_3d returns the first point and the normal (0,3,0)×(3,0,0) = (0,0,−9),
    // normalised to (0,0,−1). plane_imp2norm_3d on 2z − 4 = 0 gives the point (0,0,2) and the unit
    // normal (0,0,1). The basis row checks that both vectors are perpendicular to the normal and
    // to each other and have length 1.
    check_rows({
        {"plane_exp2imp_3d (z = 1)",
         [] {
             float a, b, c, d;
             plane_exp2imp_3d(0, 0, 1, 1, 0, 1, 0, 1, 1, &a, &b, &c, &d);
             return std::vector<float>{a, b, c, d};
         }(),
         {0, 0, 1, -1}},
        {"plane_exp2norm_3d",
         [] {
             float x, y, z, nx, ny, nz;
             plane_exp2norm_3d(0, 0, 1, 0, 3, 1, 3, 0, 1, &x, &y, &z, &nx, &ny, &nz);
             return std::vector<float>{x, y, z, nx, ny, nz};
         }(),
         {0, 0, 1, 0, 0, -1}},
        {"plane_imp2norm_3d",
         [] {
             float x, y, z, nx, ny, nz;
             plane_imp2norm_3d(0, 0, 2, -4, &x, &y, &z, &nx, &ny, &nz);
             return std::vector<float>{x, y, z, nx, ny, nz};
         }(),
         {0, 0, 2, 0, 0, 1}},
        {"plane_norm2imp_3d",
         [] {
             float a, b, c, d;
             plane_norm2imp_3d(0, 0, 2, 0, 0, 1, &a, &b, &c, &d);
             return std::vector<float>{a, b, c, d};
         }(),
         {0, 0, 1, -2}},
        {"plane_norm_basis_3d is orthonormal",
         [] {
             float qx, qy, qz, rx, ry, rz;
             plane_norm_basis_3d(5, 5, 5, 1, 2, 3, &qx, &qy, &qz, &rx, &ry, &rz);
             return std::vector<float>{dot_3d(qx, qy, qz, 1, 2, 3), dot_3d(rx, ry, rz, 1, 2, 3),
                                       dot_3d(qx, qy, qz, rx, ry, rz), enorm_3d(qx, qy, qz),
                                       enorm_3d(rx, ry, rz)};
         }(),
         {0, 0, 0, 1, 1}},
        {"point distances from z = 2",
         {plane_imp_point_dist_signed_3d(0, 0, 2, -4, 5, 5, 1),
          plane_imp_point_dist_3d(0, 0, 2, -4, 5, 5, 1)},
         {-1, 1}},
        {"plane_imp_line_seg_near_3d, crossing segment",
         seg_near(0, 0, 0, 0, 0, 4),
         {0, 0, 0, 1, 0, 0, 1}},
        {"plane_imp_line_seg_near_3d, segment above",
         seg_near(1, 0, 5, 0, 0, 3),
         {2, 0, 0, 3, 0, 0, 1}},
        {"plane_imp_triangle_int_3d across",
         [&] {
             // The plane x = 1 crosses the triangle's edges at (1,0) and, on the hypotenuse, at
             // (1,1).
             const int n = plane_imp_triangle_int_3d(tx, ty, tz, 1, 0, 0, -1, px, py, pz);
             return std::vector<float>{float(n), px[0], py[0], px[1], py[1]};
         }(),
         {2, 1, 0, 1, 1}},
        {"plane_imp_triangle_int_3d, triangle in the plane",
         {float(plane_imp_triangle_int_3d(tx, ty, tz, 0, 0, 1, 0, px, py, pz))},
         {3}},
        {"halfspace_imp_triangle_int_3d keeps x <= 1",
         cut(halfspace_imp_triangle_int_3d(tx, ty, tz, 1, 0, 0, -1, px, py, pz)),
         {4, 1.5f, 0, 0, 0, 0}},
        {"halfspace_norm_triangle_int_3d keeps x >= 1",
         cut(halfspace_norm_triangle_int_3d(tx, ty, tz, 1, 0, 0, -1, 0, 0, px, py, pz)),
         {3, 0.5f, 0, 0, 0}},
        {"halfspace_imp_triangle_int_3d, all outside",
         {float(halfspace_imp_triangle_int_3d(tx, ty, tz, 0, 0, 1, 1, px, py, pz))},
         {0}},
    });
}

TEST(GeometryFamilies, Circles)
{
    // Output buffers shared by the rows below; four points is the most any row writes.
    float x[4], y[4];
    // circle_dia2imp_2d turns a diameter's ends into radius 1 and centre (1,0). The explicit
    // circle through (1,0),(0,1),(−1,0) is the unit circle; three collinear points make none, so
    // the answer is 0. A point exactly on the implicit circle counts as contained. Arguments to
    // the parametric routine are radius, centre, a line point and a direction: the line y = 0 from
    // (−2,0) meets the circle at x = ±1.
    check_rows({
        {"circle_dia2imp_2d",
         out3([](float *r, float *cx, float *cy) { circle_dia2imp_2d(0, 0, 2, 0, r, cx, cy); }),
         {1, 1, 0}},
        {"circle_exp_contains_point_2d: inside, outside, collinear",
         {float(circle_exp_contains_point_2d(1, 0, 0, 1, -1, 0, 0, 0.5f)),
          float(circle_exp_contains_point_2d(1, 0, 0, 1, -1, 0, 2, 0)),
          float(circle_exp_contains_point_2d(0, 0, 1, 0, 2, 0, 1, 0))},
         {1, 0, 0}},
        {"circle_imp_contains_point_2d: on, outside",
         {float(circle_imp_contains_point_2d(1, 1, 1, 2, 1)),
          float(circle_imp_contains_point_2d(1, 1, 1, 2, 2))},
         {1, 0}},
        {"circle_imp_line_par_int_2d, secant",
         [&] {
             const int n = circle_imp_line_par_int_2d(1, 0, 0, -2, 0, 1, 0, x, y);
             return std::vector<float>{float(n), x[0], y[0], x[1], y[1]};
         }(),
         {2, -1, 0, 1, 0}},
        {"circle_imp_line_par_int_2d, tangent",
         [&] {
             const int n = circle_imp_line_par_int_2d(1, 0, 0, 3, 1, -2, 0, x, y);
             return std::vector<float>{float(n), x[0], y[0]};
         }(),
         {1, 0, 1}},
        {"circle_imp_line_par_int_2d, miss",
         {float(circle_imp_line_par_int_2d(1, 0, 0, 0, 2, 1, 0, x, y))},
         {0}},
        {"circle_points_2d",
         [&] {
             // Four points on radius 2 about (1,1) from angle 0 counter-clockwise:
             // (3,1),(1,3),(−1,1),(1,−1).
             circle_points_2d(4, 2, 1, 1, x, y);
             return std::vector<float>{x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]};
         }(),
         {3, 1, 1, 3, -1, 1, 1, -1}},
    });
}

// Box distances from the unit cube: a face point is 1 away, an edge point √(1+1), and (−1,−2,−2)
// is √(1+4+4) = 3 from the corner. In the sheared solid, (1,0.5,0.5) = 0.5 of each edge and lies
// inside, while (0.2,0.5,0.5) would need −0.3 of the first edge. (0,1,0.5) is nearest to
// (0.5,1,0.5)·… on the face, √0.5 away, and (1,0.5,3) is 2 above the top.
TEST(GeometryFamilies, BoxesAndParallelepipeds)
{
    // the box and the unit cube as a parallelepiped; a sheared one with the
    // edges (1,0,0), (1,1,0), (0,0,1)
    check_rows({
        {"box_contains_point_3d, corners in either order",
         {float(box_contains_point_3d(0, 0, 0, 1, 1, 1, 0.5f, 0.5f, 0.5f)),
          float(box_contains_point_3d(1, 1, 1, 0, 0, 0, 0.5f, 0.5f, 0.5f)),
          float(box_contains_point_3d(0, 0, 0, 1, 1, 1, 2, 0.5f, 0.5f))},
         {1, 1, 0}},
        {"box_point_dist_3d: inside, face, edge, corner",
         {box_point_dist_3d(0, 0, 0, 1, 1, 1, 0.5f, 0.5f, 0.5f),
          box_point_dist_3d(0, 0, 0, 1, 1, 1, 2, 0.5f, 0.5f),
          box_point_dist_3d(0, 0, 0, 1, 1, 1, 2, 2, 0.5f),
          box_point_dist_3d(0, 0, 0, 1, 1, 1, -1, -2, -2)},
         {0, 1, kSqrt2, 3}},
        {"para_contains_point_3d",
         {float(para_contains_point_3d(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f)),
          float(para_contains_point_3d(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0.5f, 0.5f)),
          float(para_contains_point_3d(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0.2f, 0.5f, 0.5f))},
         {1, 1, 0}},
        {"para_point_dist_3d",
         {para_point_dist_3d(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 2, 0.5f),
          para_point_dist_3d(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0.5f, 0.5f),
          para_point_dist_3d(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0.5f),
          para_point_dist_3d(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0.5f, 3)},
         {kSqrt2, 0, std::sqrt(0.5f), 2}},
    });
}

TEST(GeometryFamilies, SmallMatrices)
{
    // det a2 = 1·4 − 2·3 = −2, so the inverse is [[4,−2],[−3,1]]/(−2) = [[−2,1],[1.5,−0.5]].
    const float a2[2][2] = {{1, 2}, {3, 4}}, singular2[2][2] = {{1, 2}, {2, 4}};
    // det a3 = 1·(0−24) − 2·(0−20) + 3·(0−5) = 1, so the inverse equals the adjugate.
    const float a3[3][3] = {{1, 2, 3}, {0, 1, 4}, {5, 6, 0}};
    // a row swap of diag(1, 2, 3, 4) and of diag(1, 2, 3, 4, 5)
    const float a4[4][4] = {{0, 2, 0, 0}, {1, 0, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 4}};
    // Rows three and five of diag(1..5) swapped, so the determinant is −120.
    const float a5[5][5] = {
        {1, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 0, 0, 5}, {0, 0, 0, 4, 0}, {0, 0, 3, 0, 0}};
    // The second row is twice the first, so the determinant is 0.
    const float b4[4][4] = {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    float i2[2][2], i3[3][3], s2[2][2];
    const float d2 = rmat2_inverse(a2, i2), d3 = rmat3_inverse(a3, i3);
    // A singular matrix must return determinant 0 and fill the inverse with zeros.
    const float ds = rmat2_inverse(singular2, s2);
    check_rows(
        {
            {"rmat2_det and inverse",
             {rmat2_det(a2), d2, i2[0][0], i2[0][1], i2[1][0], i2[1][1]},
             {-2, -2, -2, 1, 1.5f, -0.5f}},
            {"rmat2_inverse of a singular matrix",
             {ds, s2[0][0], s2[0][1], s2[1][0], s2[1][1]},
             {0, 0, 0, 0, 0}},
            {"rmat3_det and inverse",
             {rmat3_det(a3), d3, i3[0][0], i3[0][1], i3[0][2], i3[1][0], i3[1][1], i3[1][2],
              i3[2][0], i3[2][1], i3[2][2]},
             {1, 1, -24, 18, 5, 20, -15, -4, -5, 4, 1}},
            {"rmat4_det", {rmat4_det(a4), rmat4_det(b4)}, {-24, 0}},
            {"rmat5_det", {rmat5_det(a5)}, {-120}},
        },
        1e-4f);
}

TEST(GeometryFamilies, Transformations)
{
    // apply a freshly composed matrix to a point (or a direction)
    using Compose = void (*)(float m[4][4]);
    // Starts from the identity, lets compose build the transform, then applies it: tmat_mxv for a
    // direction ignores translation, tmat_mxp for a point includes it.
    const auto apply = [](Compose compose, std::vector<float> p, bool direction = false) {
        float m[4][4], out[3];
        tmat_init(m);
        compose(m);
        (direction ? tmat_mxv : tmat_mxp)(m, p.data(), out);
        return std::vector<float>{out[0], out[1], out[2]};
    };
    // The axis letter is read in either case. Shear "XY" by 2 adds 2y to x, so (1,1,0) becomes
    // (3,1,0). "zx" by 1 adds x to z, so (2,0,0) becomes (2,0,2).
    check_rows({
        {"tmat_trans moves points",
         apply([](float m[4][4]) { tmat_trans(m, m, 1, 2, 3); }, {1, 1, 1}),
         {2, 3, 4}},
        {"tmat_trans leaves directions",
         apply([](float m[4][4]) { tmat_trans(m, m, 1, 2, 3); }, {1, 1, 1}, true),
         {1, 1, 1}},
        {"tmat_rot_axis z",
         apply([](float m[4][4]) { tmat_rot_axis(m, m, 90, 'z'); }, {1, 0, 0}),
         {0, 1, 0}},
        {"tmat_rot_axis X",
         apply([](float m[4][4]) { tmat_rot_axis(m, m, 90, 'X'); }, {0, 1, 0}),
         {0, 0, 1}},
        {"tmat_rot_axis y",
         apply([](float m[4][4]) { tmat_rot_axis(m, m, 90, 'y'); }, {0, 0, 1}),
         {1, 0, 0}},
        {"tmat_rot_vector about the diagonal",
         apply([](float m[4][4]) { tmat_rot_vector(m, m, 120, 1, 1, 1); }, {1, 0, 0}),
         {0, 1, 0}},
        {"tmat_scale",
         apply([](float m[4][4]) { tmat_scale(m, m, 2, 3, 4); }, {1, 1, 1}),
         {2, 3, 4}},
        {"tmat_shear XY",
         apply([](float m[4][4]) { tmat_shear(m, m, "XY", 2); }, {1, 1, 0}),
         {3, 1, 0}},
        {"tmat_shear zx",
         apply([](float m[4][4]) { tmat_shear(m, m, "zx", 1); }, {2, 0, 0}),
         {2, 0, 2}},
        // each step applies after the ones before it
        {"translate, then turn",
         apply(
             [](float m[4][4]) {
                 // The origin is moved to (1,0,0) first.
                 tmat_trans(m, m, 1, 0, 0);
                 // Then the quarter turn about z carries (1,0,0) to (0,1,0). The reverse order
                 // would leave (1,0,0).
                 tmat_rot_axis(m, m, 90, 'z');
             },
             {0, 0, 0}),
         {0, 1, 0}},
        {"tmat_mxm: scale after translate",
         apply(
             [](float m[4][4]) {
                 float t[4][4], s[4][4];
                 tmat_init(t);
                 tmat_init(s);
                 tmat_trans(t, t, 1, 0, 0);
                 tmat_scale(s, s, 2, 2, 2);
                 // Writes s·t into m, so a point is translated by t first and then scaled: (0,0,0)
                 // → (1,0,0) → (2,0,0).
                 tmat_mxm(s, t, m);
             },
             {0, 0, 0}),
         {2, 0, 0}},
    });
    float m[4][4];
    tmat_init(m);
    tmat_trans(m, m, 1, 2, 3);
    const float points[2][3] = {{0, 0, 0}, {1, 1, 1}};
    float moved[2][3];
    // Applies m to both points in one call: (0,0,0) → (1,2,3) and (1,1,1) → (2,3,4). The row
    // checks the x and z of each.
    tmat_mxp2(m, 2, points, moved);
    check_rows({{"tmat_mxp2", {moved[0][0], moved[0][2], moved[1][0], moved[1][2]}, {1, 3, 2, 4}}});
}

// Routines that once ended the process on bad input answer with a neutral
// result and the warning, and the caller goes on.
TEST(GeometryFamilies, FatalInputLeavesTheProcessRunning)
{
    // before keeps a copy so the rejected calls below can be shown to leave m bit for bit
    // unchanged.
    float m[4][4], before[4][4];
    tmat_init(m);
    tmat_trans(m, m, 1, 2, 3);
    std::memcpy(before, m, sizeof m);
    // Captures the warnings the rejected calls print.
    testing::internal::CaptureStdout();
    // 'w' names no axis.
    tmat_rot_axis(m, m, 90, 'w');
    // A zero-length rotation axis.
    tmat_rot_vector(m, m, 90, 0, 0, 0);
    // "XX" shears an axis by itself; "X" and "XYZ" are the wrong length.
    tmat_shear(m, m, "XX", 1);
    tmat_shear(m, m, "X", 1);
    tmat_shear(m, m, "XYZ", 1);
    float nx = 1, ny = 1, nz = 1;
    // Collinear points span no plane. The normal, preset to 1s, must come back as zeros.
    plane_exp_normal_3d(0, 0, 0, 1, 1, 1, 2, 2, 2, &nx, &ny, &nz);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::memcmp(before, m, sizeof m), 0);
    EXPECT_EQ(std::vector<float>({nx, ny, nz}), std::vector<float>({0, 0, 0}));
    // Only these two messages are looked for; the shear calls are checked through m alone.
    EXPECT_NE(out.find("TMAT_ROT_AXIS - Fatal error!\n"), std::string::npos);
    EXPECT_NE(out.find("PLANE_EXP_NORMAL_3D - Fatal error!\n"), std::string::npos);
}

TEST(GeometryFamilies, Parabolas)
{
    // Coefficients written by parabola_ex2; the lambda below captures them by reference.
    float a, b, c;
    // the answer code, then the extremum or minimum written
    const auto extremum = [](auto routine) {
        float x = NAN, y = NAN;
        const int code = routine(&x, &y);
        return std::vector<float>{float(code), x, y};
    };
    // parabola_ex2 through (3,−3),(1,1),(0,0): c = 0, a + b = 1 and 9a + 3b = −3 give a = −1, b =
    // 2, vertex x = −b/2a = 1, y = 1. Code 2 for collinear points and 1 for equal x, with zeros
    // written. minquad swaps reversed bounds to [2,3] and returns the end value (2, 1). For
    // −(x−1)² on [0,3] it picks the lower end, x = 3, y = −4.
    check_rows({
        {"parabola_ex of (x - 1)^2",
         extremum([](float *x, float *y) { return parabola_ex(0, 1, 1, 0, 2, 1, x, y); }),
         {0, 1, 0}},
        {"parabola_ex2 with coefficients",
         [&] {
             float x, y;
             const int code = parabola_ex2(3, -3, 1, 1, 0, 0, &x, &y, &a, &b, &c);
             return std::vector<float>{float(code), x, y, a, b, c};
         }(),
         {0, 1, 1, -1, 2, 0}},
        {"parabola_ex of collinear points",
         extremum([](float *x, float *y) { return parabola_ex(0, 0, 1, 1, 2, 2, x, y); }),
         {2, 0, 0}},
        {"parabola_ex of equal x",
         extremum([](float *x, float *y) { return parabola_ex(0, 0, 0, 1, 2, 2, x, y); }),
         {1, 0, 0}},
        {"minquad: vertex inside",
         extremum([](float *x, float *y) { return minquad(0, 1, 1, 0, 2, 1, -5, 5, x, y); }),
         {0, 1, 0}},
        {"minquad: vertex outside, bounds reversed",
         extremum([](float *x, float *y) { return minquad(0, 1, 1, 0, 2, 1, 3, 2, x, y); }),
         {0, 2, 1}},
        {"minquad: opening downwards",
         extremum([](float *x, float *y) { return minquad(0, -1, 1, 0, 2, -1, 0, 3, x, y); }),
         {0, 3, -4}},
        {"minquad: a line",
         extremum([](float *x, float *y) { return minquad(0, 0, 1, 1, 2, 2, 0, 2, x, y); }),
         {0, 0, 0}},
    });
}

TEST(GeometryFamilies, RandomNumbers)
{
    // the multiplier-16807 generator's published check: from 1, the 10,000th state
    int seed = 1;
    // Each call advances the seed in place.
    for (int i = 0; i < 10000; ++i)
        uniform_01_sample(&seed);
    EXPECT_EQ(seed, 1043618065);

    int zero = 0, one = 1;
    // A zero seed must draw the same value as seed 1 instead of staying at zero.
    EXPECT_EQ(uniform_01_sample(&zero), uniform_01_sample(&one)) << "a zero seed must not stick";
    int top = 739806647; // its successor is 2^31 - 2, the largest state
    // That state divided by 2³¹ − 1 in float would round to 1.0f; the result must stay strictly
    // below 1.
    EXPECT_LT(uniform_01_sample(&top), 1.0f);

    // Indexed by face, so entry 0 stays unused.
    bool seen[7] = {};
    for (int i = 0; i < 200; ++i) {
        // The bounds are given high first; every result must still fall in 1..6.
        const int face = i_random(6, 1, &seed);
        ASSERT_TRUE(face >= 1 && face <= 6) << face;
        seen[face] = true;
    }
    for (int face = 1; face <= 6; ++face)
        EXPECT_TRUE(seen[face]) << face;
    // The full int range, where the span itself does not fit in an int.
    const int wide = i_random(INT_MIN, INT_MAX, &seed);
    EXPECT_TRUE(wide >= INT_MIN && wide <= INT_MAX);
    // Equal bounds leave a single possible value.
    EXPECT_EQ(i_random(5, 5, &seed), 5);

    const int time_seed = get_seed();
    // A usable state: nonzero and below the modulus 2147483647.
    EXPECT_TRUE(time_seed >= 1 && time_seed <= 2147483646);
}

TEST(GeometryFamilies, NormalSamplesComeInPairs)
{
    // empty the kept value whatever ran before
    int probe = 5;
    // normal_01_sample keeps the second value of each pair between calls. If one was kept, this
    // call returns it and leaves probe at 5.
    normal_01_sample(&probe);
    // probe moved, so a fresh pair was drawn and half of it is kept; the next call uses it up.
    // Either way nothing is kept afterwards.
    if (probe != 5)
        normal_01_sample(&probe);
    // a pair costs two uniform draws, and the second of it none
    int s = 11, t = 11;
    // First call: two uniform draws make a pair.
    normal_01_sample(&s);
    // Second call: returns the kept half and leaves s alone.
    normal_01_sample(&s);
    uniform_01_sample(&t);
    uniform_01_sample(&t);
    // Equal only if the second normal call drew nothing.
    EXPECT_EQ(s, t);

    double sum = 0, sumsq = 0;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        const double v = normal_01_sample(&s);
        sum += v;
        sumsq += v * v;
    }
    // With 20000 samples the mean's spread is about 0.007, so 0.05 allows roughly seven of it; the
    // mean square's spread is about 0.01.
    EXPECT_NEAR(sum / count, 0.0, 0.05);
    EXPECT_NEAR(sumsq / count, 1.0, 0.05);
}

TEST(GeometryFamilies, RandomDirections)
{
    int seed = 42;
    double mean[3] = {};
    for (int i = 0; i < 2000; ++i) {
        float x, y, z;
        direction_random_3d(&seed, &x, &y, &z);
        // Every direction must be unit length.
        ASSERT_NEAR(enorm_3d(x, y, z), 1.0f, 1e-5f);
        mean[0] += x;
        mean[1] += y;
        mean[2] += z;
    }
    // Each component's mean has a spread of about √(1/3/2000) ≈ 0.013, so 0.05 is nearly four of
    // it.
    for (double m : mean)
        EXPECT_NEAR(m / 2000, 0.0, 0.05);

    float w[5];
    // Five-dimensional version, checked for unit length only.
    direction_random_nd(5, &seed, w);
    EXPECT_NEAR(enorm_nd(5, w), 1.0f, 1e-5f);

    struct Case {
        float sigma, max_angle;
    };
    // Sigma 1 must return the base direction itself; smaller sigma allows wider angles, up to any
    // direction at sigma 0.
    for (const Case c :
         {Case{1, 0}, Case{0.9f, 0.1f * kPi}, Case{0.5f, 0.5f * kPi}, Case{0, kPi}}) {
        for (int i = 0; i < 200; ++i) {
            float x, y, z;
            // The base direction (0,0,2) is not unit, yet every result must be.
            direction_pert_3d(c.sigma, 0, 0, 2, &seed, &x, &y, &z);
            ASSERT_NEAR(enorm_3d(x, y, z), 1.0f, 1e-5f) << c.sigma;
            // For a unit vector arc_cosine(z) is its angle from +z, the base direction; 1e-3
            // absorbs rounding.
            ASSERT_LE(arc_cosine(z), c.max_angle + 1e-3f) << c.sigma;
        }
    }
}
