// ft_glyph.cpp: the solids of 3D text glyphs; see ft_glyph.h.
#include "modelling/ft_glyph.h"

#include <algorithm>
#include <cmath>

double GetVectorLength(const BevelVector &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

void NormaliseVector(BevelVector &v)
{
    const double length = GetVectorLength(v);
    if (length == 0)
        return;
    v.x /= length;
    v.y /= length;
}

BevelVector GetNormal(const BevelVector &a, const BevelVector &b)
{
    const float dx = float(a.x - b.x);
    const float dy = float(a.y - b.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    BevelVector normal;
    if (length != 0) {
        normal.x = -dy / length;
        normal.y = dx / length;
    }
    return normal;
}

BevelVector GetCreaseNormal(const BevelVector &prev, const BevelVector &cur,
                            const BevelVector &next)
{
    BevelVector a, b;
    a.x = cur.x - prev.x;
    a.y = cur.y - prev.y;
    b.x = cur.x - next.x;
    b.y = cur.y - next.y;
    NormaliseVector(a);
    NormaliseVector(b);

    BevelVector sum;
    sum.x = a.x + b.x;
    sum.y = a.y + b.y;
    if (sum.x == 0 && sum.y == 0) {
        BevelVector straight;
        straight.x = a.y;
        straight.y = -a.x;
        return straight;
    }
    // The sine of the turn scales the bisector out to the miter point.
    const double turn = a.y * b.x - b.y * a.x;
    if (turn == 0)
        return sum;
    sum.x /= turn;
    sum.y /= turn;
    return sum;
}

void bevel_ring(double x, double y, const BevelVector &n, float depth, float bevel_depth,
                float bevel_angle, point3_t ring[4])
{
    const float fx = float(x * kGlyphScale);
    const float fy = float(y * kGlyphScale);
    const double out = double(bevel_depth) * std::sin(bevel_angle);
    ring[0] = {fx, fy, 0};
    ring[1] = {float(fx - out * n.x), float(fy - out * n.y),
               float(-double(bevel_depth) * std::cos(bevel_angle))};
    ring[2] = {ring[1].x, ring[1].y, -depth - ring[1].z};
    ring[3] = {fx, fy, -depth};
}

double bevel_crease_angle(float bevel_angle)
{
    const double angle = std::fabs(bevel_angle * 180.0 / M_PI) - 1;
    return angle < 0 ? 0 : angle;
}

void VorlFTLine::calculateBox()
{
    const point3_t &a = p0->position;
    const point3_t &b = p1->position;
    min_x = std::min(a.x, b.x);
    max_x = std::max(a.x, b.x);
    min_y = std::min(a.y, b.y);
    max_y = std::max(a.y, b.y);
}

double VorlFTLine::cross(const VorlFTLine &l1, const VorlFTLine &l2)
{
    const point3_t &a0 = l1.p0->position, &a1 = l1.p1->position;
    const point3_t &b0 = l2.p0->position, &b1 = l2.p1->position;
    return (double(a1.x) - a0.x) * (double(b1.y) - b0.y) -
           (double(a1.y) - a0.y) * (double(b1.x) - b0.x);
}

namespace
{

// The y of the line through l at x; l is not vertical.
double y_on_line(const VorlFTLine &l, double x)
{
    const point3_t &a = l.p0->position, &b = l.p1->position;
    return a.y + (x - a.x) * (double(b.y) - a.y) / (double(b.x) - a.x);
}

// Whether a point of l's line lies strictly between l's ends: strictly inside
// the box in each direction the segment spans (a horizontal segment has no
// extent in y, a vertical one none in x).
bool strictly_inside(const VorlFTLine &l, double x, double y)
{
    return (l.min_x == l.max_x || (x > l.min_x && x < l.max_x)) &&
           (l.min_y == l.max_y || (y > l.min_y && y < l.max_y));
}

} // namespace

bool VorlFTLine::intersect(const VorlFTLine &l1, const VorlFTLine &l2, point3_t *at)
{
    if (l1.p0 == l2.p0 || l1.p0 == l2.p1 || l1.p1 == l2.p0 || l1.p1 == l2.p1)
        return false;
    if (!(l2.max_x > l1.min_x && l1.max_x > l2.min_x && l2.max_y > l1.min_y &&
          l1.max_y > l2.min_y))
        return false;

    const point3_t &a0 = l1.p0->position, &a1 = l1.p1->position;
    const point3_t &b0 = l2.p0->position, &b1 = l2.p1->position;
    double x, y;
    if (a0.x == a1.x) {
        // Both vertical cannot pass the box test.
        x = a0.x;
        y = y_on_line(l2, x);
    } else if (b0.x == b1.x) {
        x = b0.x;
        y = y_on_line(l1, x);
    } else if (cross(l1, l2) == 0) {
        // Parallel: only collinear segments cross, along the overlap of their
        // boxes, whose centre lies on the common line.
        const double offset = (double(a1.x) - a0.x) * (double(b0.y) - a0.y) -
                              (double(a1.y) - a0.y) * (double(b0.x) - a0.x);
        if (offset != 0)
            return false;
        x = (std::max(l1.min_x, l2.min_x) + std::min(l1.max_x, l2.max_x)) / 2;
        y = (std::max(l1.min_y, l2.min_y) + std::min(l1.max_y, l2.max_y)) / 2;
    } else {
        const double m1 = (double(a1.y) - a0.y) / (double(a1.x) - a0.x);
        const double m2 = (double(b1.y) - b0.y) / (double(b1.x) - b0.x);
        x = (b0.y - a0.y + m1 * a0.x - m2 * b0.x) / (m1 - m2);
        y = a0.y + m1 * (x - a0.x);
    }
    if (!strictly_inside(l1, x, y) || !strictly_inside(l2, x, y))
        return false;
    if (at)
        *at = {float(x), float(y), 0};
    return true;
}
