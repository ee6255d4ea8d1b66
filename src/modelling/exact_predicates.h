// exact_predicates.h: the orientation tests of the plane and of space and
// the plane's in-circle test, with exact signs. A double evaluation decides when its forward error bound allows;
// otherwise the determinant is evaluated exactly in expansion arithmetic.
// Inputs are finite doubles (coordinates of floats need no care about
// overflow or underflow).
#pragma once

namespace exact {

struct Point2 {
    double u, v;
};

struct Point3 {
    double x, y, z;
};

// +1 when d lies on the side of the plane through a, b, c that the normal
// (b - a) x (c - a) points to, -1 on the other side, 0 exactly in it.
int orient3d(const Point3 &a, const Point3 &b, const Point3 &c, const Point3 &d);

// +1 when a, b, c turn counter-clockwise, -1 clockwise, 0 exactly on a line.
int orient2d(const Point2 &a, const Point2 &b, const Point2 &c);

// With a, b, c counter-clockwise: +1 when d lies inside their circle, -1
// outside, 0 exactly on it (the sign is reversed for clockwise a, b, c).
// Equal to the sign of the volume a'.(b' x c') of the points lifted onto
// the paraboloid w = u^2 + v^2, each taken relative to d's lifted point.
int incircle(const Point2 &a, const Point2 &b, const Point2 &c, const Point2 &d);

} // namespace exact
