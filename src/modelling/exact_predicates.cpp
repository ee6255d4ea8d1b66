// exact_predicates.cpp: orientation and in-circle signs, filtered doubles
// with an exact fallback by expansion arithmetic (sums of non-overlapping
// doubles, smallest first, whose value is exactly the sum of its terms).
//
// Based on:
// - J. R. Shewchuk, "Adaptive Precision Floating-Point Arithmetic and Fast
//   Robust Geometric Predicates", Discrete & Computational Geometry 18(3), 1997.
#include "modelling/exact_predicates.h"

#include <cmath>
#include <vector>

namespace exact {

namespace {

constexpr double kEpsilon = 0x1p-53; // half an ulp of 1

// Forward error bounds of the double evaluations below, relative to the
// sum of the absolute values of their terms.
constexpr double kOrientBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kOrient3dBound = (7.0 + 56.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;

using Expansion = std::vector<double>;

// a + b = sum + error exactly.
inline void two_sum(double a, double b, double &sum, double &error)
{
    // The error is exact under round-to-nearest without overflow, whichever of a and b is larger,
    // since b_virtual and a_virtual recover the part of each that reached sum.
    sum = a + b;
    const double b_virtual = sum - a;
    const double a_virtual = sum - b_virtual;
    error = (a - a_virtual) + (b - b_virtual);
}

// a * b = product + error exactly.
inline void two_product(double a, double b, double &product, double &error)
{
    product = a * b;
    // fma rounds a * b - product only once and that difference is representable, so error is exact
    // barring underflow.
    error = std::fma(a, b, -product);
}

Expansion difference(double a, double b)
{
    // At most two terms, smallest first: a = 1 and b = 2^-60 give sum = 1 and error = -2^-60;
    // equal a and b give an empty expansion.
    double sum, error;
    two_sum(a, -b, sum, error);
    Expansion e;
    if (error != 0.0)
        e.push_back(error);
    if (sum != 0.0)
        e.push_back(sum);
    return e;
}

// e + f, zero terms dropped.
Expansion add(const Expansion &e, const Expansion &f)
{
    // Adds f's terms one at a time, each carried from h's smallest term upward; zero terms are
    // dropped, so the result has at most as many terms as e and f together.
    Expansion h = e;
    for (double term : f) {
        // Grow h by one term: carry it through from the smallest end.
        Expansion grown;
        grown.reserve(h.size() + 1);
        double q = term;
        for (double hi : h) {
            double sum, error;
            two_sum(q, hi, sum, error);
            if (error != 0.0)
                grown.push_back(error);
            q = sum;
        }
        if (q != 0.0)
            grown.push_back(q);
        h.swap(grown);
    }
    return h;
}

Expansion negate(Expansion e)
{
    for (double &term : e)
        term = -term;
    return e;
}

// e * b, zero terms dropped.
Expansion scale(const Expansion &e, double b)
{
    Expansion h;
    // Empty for an empty e or a zero b, which sign_of reads as 0.
    if (e.empty() || b == 0.0)
        return h;
    h.reserve(2 * e.size());
    double q, error;
    // Each further term's product and its error are carried into the running q, giving at most two
    // terms per term of e, smallest first.
    two_product(e[0], b, q, error);
    if (error != 0.0)
        h.push_back(error);
    for (size_t i = 1; i < e.size(); i++) {
        double product, product_error, sum, sum_error;
        two_product(e[i], b, product, product_error);
        two_sum(q, product_error, sum, sum_error);
        if (sum_error != 0.0)
            h.push_back(sum_error);
        two_sum(product, sum, q, error);
        if (error != 0.0)
            h.push_back(error);
    }
    if (q != 0.0)
        h.push_back(q);
    return h;
}

Expansion multiply(const Expansion &e, const Expansion &f)
{
    Expansion h;
    // e times each term of f, summed; empty when either is empty.
    for (double term : f)
        h = add(h, scale(e, term));
    return h;
}

// The largest term carries the sign.
int sign_of(const Expansion &e)
{
    if (e.empty())
        return 0;
    // The terms do not overlap and zeros are dropped, so the last is the largest and the rest sum
    // to less than it in magnitude; its sign is the value's.
    return e.back() > 0.0 ? 1 : (e.back() < 0.0 ? -1 : 0);
}

inline int sign_of(double value)
{
    return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0);
}

// e * f - g * h.
Expansion cross_term(const Expansion &e, const Expansion &f, const Expansion &g,
                     const Expansion &h)
{
    return add(multiply(e, f), negate(multiply(g, h)));
}

int orient2d_exact(const Point2 &a, const Point2 &b, const Point2 &c)
{
    const Expansion acx = difference(a.u, c.u), acy = difference(a.v, c.v);
    const Expansion bcx = difference(b.u, c.u), bcy = difference(b.v, c.v);
    // The differences are exact as expansions, so this is the exact sign of (a - c) x (b - c).
    return sign_of(cross_term(acx, bcy, acy, bcx));
}

int orient3d_exact(const Point3 &a, const Point3 &b, const Point3 &c, const Point3 &d)
{
    const Expansion adx = difference(a.x, d.x), ady = difference(a.y, d.y),
                    adz = difference(a.z, d.z);
    const Expansion bdx = difference(b.x, d.x), bdy = difference(b.y, d.y),
                    bdz = difference(b.z, d.z);
    const Expansion cdx = difference(c.x, d.x), cdy = difference(c.y, d.y),
                    cdz = difference(c.z, d.z);
    // bc, ca and ab are the exact x-y minors, weighted below by the z differences to expand the
    // 3-by-3 determinant.
    const Expansion bc = cross_term(bdx, cdy, cdx, bdy);
    const Expansion ca = cross_term(cdx, ady, adx, cdy);
    const Expansion ab = cross_term(adx, bdy, bdx, ady);
    // The determinant is positive below the plane.
    return -sign_of(add(add(multiply(adz, bc), multiply(bdz, ca)), multiply(cdz, ab)));
}

int incircle_exact(const Point2 &a, const Point2 &b, const Point2 &c, const Point2 &d)
{
    const Expansion adx = difference(a.u, d.u), ady = difference(a.v, d.v);
    const Expansion bdx = difference(b.u, d.u), bdy = difference(b.v, d.v);
    const Expansion cdx = difference(c.u, d.u), cdy = difference(c.v, d.v);
    const Expansion alift = add(multiply(adx, adx), multiply(ady, ady));
    const Expansion blift = add(multiply(bdx, bdx), multiply(bdy, bdy));
    const Expansion clift = add(multiply(cdx, cdx), multiply(cdy, cdy));
    const Expansion bc = cross_term(bdx, cdy, cdx, bdy);
    const Expansion ca = cross_term(cdx, ady, adx, cdy);
    const Expansion ab = cross_term(adx, bdy, bdx, ady);
    // Example: a = (1, 0), b = (0, 1), c = (-1, 0), d = (0, 0) give every lift 1, bc = 1, ca = 0,
    // ab = 1, so +1: d inside the circle through the counterclockwise a, b, c.
    return sign_of(add(add(multiply(alift, bc), multiply(blift, ca)), multiply(clift, ab)));
}

} // namespace

int orient2d(const Point2 &a, const Point2 &b, const Point2 &c)
{
    // Example: a = (1, 0), b = (0, 1), c = (0, 0) give left = 1, right = 0, det = 1, far above a
    // bound near 3.3e-16, so +1 (a, b, c counterclockwise) comes without the exact path.
    const double left = (a.u - c.u) * (b.v - c.v);
    const double right = (a.v - c.v) * (b.u - c.u);
    const double det = left - right;
    const double bound = kOrientBound * (std::fabs(left) + std::fabs(right));
    // The strict comparisons send det = 0, and any det within the bound, to the exact evaluation.
    if (det > bound || -det > bound)
        return sign_of(det);
    return orient2d_exact(a, b, c);
}

int orient3d(const Point3 &a, const Point3 &b, const Point3 &c, const Point3 &d)
{
    const double adx = a.x - d.x, ady = a.y - d.y, adz = a.z - d.z;
    const double bdx = b.x - d.x, bdy = b.y - d.y, bdz = b.z - d.z;
    const double cdx = c.x - d.x, cdy = c.y - d.y, cdz = c.z - d.z;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double det =
        adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
    // The permanent bounds how far rounding can move det, so a det beyond kOrient3dBound times it
    // already has the right sign.
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * std::fabs(adz) +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * std::fabs(bdz) +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * std::fabs(cdz);
    const double bound = kOrient3dBound * permanent;
    if (det > bound || -det > bound)
        return -sign_of(det);
    return orient3d_exact(a, b, c, d);
}

int incircle(const Point2 &a, const Point2 &b, const Point2 &c, const Point2 &d)
{
    const double adx = a.u - d.u, ady = a.v - d.v;
    const double bdx = b.u - d.u, bdy = b.v - d.v;
    const double cdx = c.u - d.u, cdy = c.v - d.v;

    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double clift = cdx * cdx + cdy * cdy;

    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) +
                       clift * (adxbdy - bdxady);
    // The lifts are sums of squares, never negative, so they enter the permanent without fabs.
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = kInCircleBound * permanent;
    if (det > bound || -det > bound)
        return sign_of(det);
    return incircle_exact(a, b, c, d);
}

} // namespace exact
