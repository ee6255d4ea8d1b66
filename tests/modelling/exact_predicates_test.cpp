// The exact orientation and in-circle signs, against integer arithmetic on
// points whose doubles the plain evaluation rounds.
#include "modelling/exact_predicates.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <vector>

namespace {

using exact::Point2;
using Wide = __int128;

struct IntPoint {
    int64_t u, v;
};

Point2 as_double(const IntPoint &p)
{
    return {double(p.u), double(p.v)};
}

int sign_of(Wide value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// Exact while coordinate differences stay below 2^29.
int orient_reference(const IntPoint &a, const IntPoint &b, const IntPoint &c)
{
    return sign_of(Wide(a.u - c.u) * (b.v - c.v) - Wide(a.v - c.v) * (b.u - c.u));
}

int incircle_reference(const IntPoint &a, const IntPoint &b, const IntPoint &c,
                       const IntPoint &d)
{
    const Wide adx = a.u - d.u, ady = a.v - d.v, bdx = b.u - d.u, bdy = b.v - d.v;
    const Wide cdx = c.u - d.u, cdy = c.v - d.v;
    const Wide alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy,
               clift = cdx * cdx + cdy * cdy;
    return sign_of(alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) +
                   clift * (adx * bdy - bdx * ady));
}

// The integer points of the circle x^2 + y^2 = 5^24 (radius about 2.4e8)
// that the powers of 2 + i and 2 - i give, with their mirror images, moved
// by (2^27, 2^27 - 3): far beyond the doubles' exact range for the lifted
// coordinate.
std::vector<IntPoint> big_circle()
{
    using Gauss = std::complex<int64_t>;
    std::vector<IntPoint> points;
    const int64_t offset_u = int64_t(1) << 27, offset_v = (int64_t(1) << 27) - 3;
    for (int j = 0; j <= 12; j++) {
        Gauss z(1, 0);
        for (int k = 0; k < j; k++)
            z *= Gauss(2, 1);
        for (int k = j; k < 12; k++)
            z *= Gauss(2, -1);
        points.push_back({offset_u + z.real(), offset_v + z.imag()});
        points.push_back({offset_u - z.imag(), offset_v + z.real()});
    }
    return points;
}

TEST(ExactPredicates, PointsOfOneBigCircleAreExactlyCocircularAndOneUnitOffDecides)
{
    // Every triple against every other point, on the circle and one unit
    // off it: the plain evaluation misses about one zero in five here.
    const std::vector<IntPoint> circle = big_circle();
    const size_t n = circle.size();
    int inside = 0, outside = 0, wrong = 0;
    for (size_t i = 0; i < n; i++)
        for (size_t j = i + 1; j < n; j++)
            for (size_t k = j + 1; k < n; k++)
                for (size_t l = 0; l < n; l++) {
                    if (l == i || l == j || l == k)
                        continue;
                    const IntPoint &a = circle[i], &b = circle[j], &c = circle[k];
                    for (IntPoint nudge :
                         {IntPoint{0, 0}, IntPoint{1, 0}, IntPoint{-1, 0}, IntPoint{0, 1}}) {
                        const IntPoint d{circle[l].u + nudge.u, circle[l].v + nudge.v};
                        const int expected = incircle_reference(a, b, c, d);
                        if (nudge.u == 0 && nudge.v == 0)
                            ASSERT_EQ(expected, 0);
                        else
                            (expected > 0 ? inside : outside)++;
                        wrong += exact::incircle(as_double(a), as_double(b), as_double(c),
                                                 as_double(d)) != expected;
                    }
                }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
}

TEST(ExactPredicates, RandomPointsAtLargeMagnitudeAgreeWithIntegerArithmetic)
{
    // A small spread around a large centre, so that many quadruples are
    // cocircular or collinear (a lattice of 5 x 5 points) and the rest are
    // close to it.
    std::mt19937 random(7);
    const int64_t centre = (int64_t(1) << 27) + 12345;
    std::uniform_int_distribution<int> lattice(-2, 2);
    std::uniform_int_distribution<int64_t> wide(-(int64_t(1) << 26), int64_t(1) << 26);
    int zeros = 0;
    for (int round = 0; round < 20000; round++) {
        IntPoint p[4];
        const bool on_lattice = round % 2 == 0;
        const int64_t step = on_lattice ? (int64_t(1) << 24) + 1 : 1;
        for (IntPoint &q : p) {
            if (on_lattice)
                q = {centre + step * lattice(random), centre + step * lattice(random)};
            else
                q = {centre + wide(random), centre + wide(random)};
        }
        const int circle = incircle_reference(p[0], p[1], p[2], p[3]);
        const int turn = orient_reference(p[0], p[1], p[2]);
        zeros += circle == 0;
        ASSERT_EQ(exact::incircle(as_double(p[0]), as_double(p[1]), as_double(p[2]),
                                  as_double(p[3])),
                  circle)
            << round;
        ASSERT_EQ(exact::orient2d(as_double(p[0]), as_double(p[1]), as_double(p[2])), turn)
            << round;
    }
    EXPECT_GT(zeros, 100);
}

TEST(ExactPredicates, OrientationOfNearlyCollinearPoints)
{
    // (0.5, 0.5) moved by a few units in the last place against the line
    // through (12, 12) and (24, 24): the plain evaluation of these is known
    // to give every sign.
    const Point2 b{12.0, 12.0}, c{24.0, 24.0};
    for (int i = -8; i <= 8; i++)
        for (int j = -8; j <= 8; j++) {
            Point2 moved{0.5, 0.5};
            for (int k = 0; k < std::abs(i); k++)
                moved.u = std::nextafter(moved.u, i < 0 ? 0.0 : 1.0);
            for (int k = 0; k < std::abs(j); k++)
                moved.v = std::nextafter(moved.v, j < 0 ? 0.0 : 1.0);
            // The line is u = v: the sign is that of (v - u) seen from b to c.
            const int expected = moved.v > moved.u ? 1 : (moved.v < moved.u ? -1 : 0);
            EXPECT_EQ(exact::orient2d(b, c, moved), expected) << i << " " << j;
        }
}

TEST(ExactPredicates, SmallCasesGiveTheirSigns)
{
    const Point2 o{0, 0}, x{1, 0}, y{0, 1}, xy{1, 1};
    EXPECT_EQ(exact::orient2d(o, x, y), 1);
    EXPECT_EQ(exact::orient2d(o, y, x), -1);
    EXPECT_EQ(exact::orient2d(o, xy, {2, 2}), 0);
    EXPECT_EQ(exact::incircle(o, x, y, xy), 0);
    EXPECT_EQ(exact::incircle(o, x, y, {0.5, 0.5}), 1);
    EXPECT_EQ(exact::incircle(o, x, y, {2, 2}), -1);
    EXPECT_EQ(exact::incircle(o, y, x, {0.5, 0.5}), -1); // clockwise: reversed
    EXPECT_EQ(exact::incircle(o, x, y, o), 0);            // d one of the three
}

} // namespace

namespace {

struct IntPoint3 {
    int64_t x, y, z;
};

// The side of d against the plane (a, b, c), on integer points whose
// differences stay below 2^40 (products of three below 2^120).
int orient3d_reference(const IntPoint3 &a, const IntPoint3 &b, const IntPoint3 &c,
                       const IntPoint3 &d)
{
    const Wide ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const Wide vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const Wide wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
    return sign_of(wx * (uy * vz - uz * vy) + wy * (uz * vx - ux * vz) + wz * (ux * vy - uy * vx));
}

exact::Point3 as_double3(const IntPoint3 &p)
{
    return {double(p.x), double(p.y), double(p.z)};
}

} // namespace

TEST(ExactPredicates, SideOfPlaneOfNearlyCoplanarPoints)
{
    // Points on or beside planes through a large centre: the plain
    // evaluation's products lose the units that decide.
    std::mt19937 random(11);
    const int64_t centre = (int64_t(1) << 36) + 777;
    std::uniform_int_distribution<int64_t> wide(-(int64_t(1) << 35), int64_t(1) << 35);
    std::uniform_int_distribution<int> nudge(-1, 1);
    int zeros = 0;
    for (int round = 0; round < 20000; round++) {
        IntPoint3 p[3];
        for (IntPoint3 &q : p)
            q = {centre + wide(random), centre + wide(random), centre + wide(random)};
        // d = a + (b - a) + (c - a) lies in the plane; nudged by a unit.
        IntPoint3 d = {p[1].x + p[2].x - p[0].x + nudge(random), p[1].y + p[2].y - p[0].y,
                       p[1].z + p[2].z - p[0].z + nudge(random)};
        const int expected = orient3d_reference(p[0], p[1], p[2], d);
        zeros += expected == 0;
        ASSERT_EQ(exact::orient3d(as_double3(p[0]), as_double3(p[1]), as_double3(p[2]),
                                  as_double3(d)),
                  expected)
            << round;
    }
    EXPECT_GT(zeros, 1000);
    EXPECT_EQ(exact::orient3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1);
    EXPECT_EQ(exact::orient3d({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -1);
}
