// ft_glyph.h: the solids of 3D text glyphs and the plane arithmetic they are
// built with: the crease (miter) normal of a contour corner, the four-vertex
// bevel ring at a corner, and the 2D segment crossing test of the bevel bands.
#pragma once

#include "model/model.h"

// A plane vector in outline units; z is carried along and left 0.
struct BevelVector {
    double x = 0, y = 0, z = 0;
};

// Outline coordinates (26.6 fixed point at 64 pixels per point) times this
// give model units of one typographic point.
constexpr double kGlyphScale = 1.0 / 4096.0;

// sqrt(x² + y²).
double GetVectorLength(const BevelVector &v);
// Divides x and y by the length unless that is 0.
void NormaliseVector(BevelVector &v);
// The unit perpendicular (−dy, dx)/length of a − b, the differences taken in
// single precision; the zero vector when a and b coincide.
BevelVector GetNormal(const BevelVector &a, const BevelVector &b);
// The miter vector of the corner cur between prev and next: offsetting both
// neighbouring edges by one unit along their normals meets at cur + result.
// On a straight run (the unit directions cancel) the edge normal
// (A.y, −A.x) with A the unit direction from prev to cur.
BevelVector GetCreaseNormal(const BevelVector &prev, const BevelVector &cur,
                            const BevelVector &next);

// Positions of the four ring vertices of a bevelled glyph at the contour point
// (x, y) in outline units with crease normal n, depth d, bevel depth b and
// bevel angle a (radians): the front corner, the front bevel's inner corner,
// the back bevel's inner corner and the back corner.
void bevel_ring(double x, double y, const BevelVector &n, float depth, float bevel_depth,
                float bevel_angle, point3_t ring[4]);

// Crease angle in degrees of a bevelled glyph with bevel angle a (radians):
// |a × 180/π| − 1, at least 0.
double bevel_crease_angle(float bevel_angle);

// A segment between two vertices with its box in the plane.
struct VorlFTLine {
    Vertex *p0 = nullptr;
    Vertex *p1 = nullptr;
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;

    // The box from the two vertices' current positions.
    void calculateBox();
    // Whether the two segments cross in the plane (boxes from calculateBox).
    // Segments sharing an end vertex never cross; the crossing must lie
    // strictly inside both boxes. Parallel segments do not cross; collinear
    // ones whose boxes overlap strictly do. When at is given it receives a
    // crossing point (z = 0).
    static bool intersect(const VorlFTLine &l1, const VorlFTLine &l2, point3_t *at = nullptr);
    // The z component of the cross product of the two directions.
    static double cross(const VorlFTLine &l1, const VorlFTLine &l2);
};
