// ft_glyph.h: the solids of 3D text glyphs and the plane arithmetic they are
// built with: the crease (miter) normal of a contour corner, the four-vertex
// bevel ring at a corner, and the 2D segment crossing test of the bevel bands.
#pragma once

#include "modelling/ft_outline.h"

#include <functional>

// Outline coordinates (26.6 fixed point at 64 pixels per point) times this
// give model units of one typographic point.
constexpr double kGlyphScale = 1.0 / 4096.0;

// sqrt(x² + y²).
double GetVectorLength(const FTPoint &v);
// Divides x and y by the length unless that is 0.
void NormaliseVector(FTPoint &v);
// The unit perpendicular (−dy, dx)/length of a − b, the differences taken in
// single precision; the zero vector when a and b coincide.
FTPoint GetNormal(const FTPoint &a, const FTPoint &b);
// The miter vector of the corner cur between prev and next: offsetting both
// neighbouring edges by one unit along their normals meets at cur + result.
// On a straight run (the unit directions cancel) the edge normal
// (A.y, −A.x) with A the unit direction from prev to cur; at a repeated
// point or a turn right back, the sum of the unit directions.
FTPoint GetCreaseNormal(const FTPoint &prev, const FTPoint &cur,
                            const FTPoint &next);

// Positions of the four ring vertices of a bevelled glyph at the contour point
// (x, y) in outline units with crease normal n, depth d, bevel depth b and
// bevel angle a (radians): the front corner, the front bevel's inner corner,
// the back bevel's inner corner and the back corner. The inner corners are
// put on the grid (outline units) as the glyph's other points are.
void bevel_ring(double x, double y, const FTPoint &n, float depth, float bevel_depth,
                float bevel_angle, point3_t ring[4], double grid = 1.0);

// The bevel depth b and angle a (radians) of a bevelled glyph as it is
// built: the same offset into the plane, b sin a, with the inner rings
// |b cos a| behind the front and in front of the back face. A negative
// depth or an angle past 90 degrees either way would otherwise put them in
// front of the face the bevel belongs to. Already so (b >= 0, cos a >= 0):
// left as given.
void bevel_behind_faces(float *bevel_depth, float *bevel_angle);

// Crease angle in degrees of a bevelled glyph with bevel angle a (radians):
// |a × 180/π| − 1, at least 0.
double bevel_crease_angle(float bevel_angle);

// The box of a glyph: lower and upper corners.
struct FTGlyphBox {
    point3_t lower = {0, 0, 0};
    point3_t upper = {0, 0, 0};
};

// One character's shape, built once and copied into place for every use.
// The glyph owns the FreeType glyph it was made from, released once, when
// the builder is done with it or with the glyph, and its object.
class FTGlyph {
public:
    // Advance and box from the FreeType glyph; the object starts empty. Its
    // points will be scaled and lie on the grid (FTVectoriser).
    FTGlyph(FT_Glyph glyph, float step, const FTOutlineGrid &grid = FTOutlineGrid());
    FTGlyph(const FTGlyph &) = delete;
    FTGlyph &operator=(const FTGlyph &) = delete;
    virtual ~FTGlyph();

    // A copy of the object moved by pen / 64, the pen scaled and rounded to
    // the grid as the glyph's points are, so that the move is exact; the
    // caller owns it. Advance and box are the glyph's own, not scaled.
    virtual VorlObject *Render(const FTPoint &pen);

    float Advance() const { return advance; }
    const FTGlyphBox &BBox() const { return bBox; }
    int Error() const { return err; }
    const VorlObject *Object() const { return object; }

protected:
    // Whether the outline has at least one contour and more than 2
    // flattened points: only then does a builder make geometry.
    static bool HasShape(const FTVectoriser &vectoriser);
    // When the outline has a shape, build fills a converter (with the vertex
    // tree or not, and the crease angle, -1 for the object's own) whose object
    // then replaces the empty one. The FreeType glyph is released either way.
    void Build(bool useTree, double creaseAngle,
               const std::function<void(VorlPointConverter &, FTVectoriser &)> &build);
    // Takes the converter's object in place of the empty one.
    void TakeObject(VorlPointConverter &converter);
    // FT_Done_Glyph on the FreeType glyph unless done already.
    void ReleaseGlyph();

    FT_Glyph glyph;
    float advance = 0;
    FTGlyphBox bBox;
    int err = 0;
    VorlObject *object;
    float bezierStep;
    FTOutlineGrid grid;
};

// Flat filled letters, two-sided, facing +z.
class FTPolyGlyph : public FTGlyph {
public:
    FTPolyGlyph(FT_Glyph glyph, float step, const FTOutlineGrid &grid = FTOutlineGrid());
};

// Letter outlines: one closed line per contour.
class FTOutlineGlyph : public FTGlyph {
public:
    FTOutlineGlyph(FT_Glyph glyph, float step, const FTOutlineGrid &grid = FTOutlineGrid());
};

// Solid letters from z = 0 back to z = -depth.
class FTExtrdGlyph : public FTGlyph {
public:
    FTExtrdGlyph(FT_Glyph glyph, float step, float depth,
                 const FTOutlineGrid &grid = FTOutlineGrid());
    static FTPoint GetNormal(const FTPoint &a, const FTPoint &b) { return ::GetNormal(a, b); }

private:
    float depth;
};

// Solid letters whose front and back edges are bevelled by bevelDepth at
// bevelAngle (radians), taken behind the faces (bevel_behind_faces) and
// limited where they would cross themselves (bevel_rings).
class FTBevelGlyph : public FTGlyph {
public:
    FTBevelGlyph(FT_Glyph glyph, float step, float depth, float bevelDepth, float bevelAngle,
                 const FTOutlineGrid &grid = FTOutlineGrid());
    static FTPoint GetNormal(const FTPoint &a, const FTPoint &b) { return ::GetNormal(a, b); }
};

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
