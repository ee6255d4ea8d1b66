// Tests of the glyph solids: the crease normal, the bevel ring, and the
// segment crossing test of the bevel bands, checked by numbers worked out by
// hand.
#include "modelling/ft_glyph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

BevelVector vec(double x, double y)
{
    BevelVector v;
    v.x = x;
    v.y = y;
    return v;
}

// Corners of a contour traced counter-clockwise, so that the crease normal
// points out of the filled side.
TEST(GlyphCreaseNormal, MiterVectorOfCorners)
{
    const double root2 = std::sqrt(2.0);
    struct Row {
        const char *name;
        BevelVector prev, cur, next;
        double x, y;
    } rows[] = {
        // Offset lines y = -1 and x = 2 meet at cur + (1, -1).
        {"convex right angle", vec(0, 0), vec(1, 0), vec(1, 1), 1, -1},
        // Offset lines y = -1 and x = 0: a reflex corner pulls the miter back.
        {"reflex right angle", vec(0, 0), vec(1, 0), vec(1, -1), -1, -1},
        // 45 degree spike: the miter reaches 1/sin(22.5°) along the bisector.
        {"acute corner", vec(0, 0), vec(2, 0), vec(1, 1), root2 + 1, -1},
        // The unit directions cancel: the edge's own outward normal.
        {"straight run", vec(0, 0), vec(1, 0), vec(2, 0), 0, -1},
        {"straight run, scaled input", vec(0, 0), vec(0, 640), vec(0, 1280), 1, 0},
        // No turn to divide by: the plain sum of the unit directions.
        {"repeated point", vec(1, 0), vec(1, 0), vec(1, 1), 0, -1},
        {"turn back", vec(0, 0), vec(1, 0), vec(0, 0), 2, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const BevelVector n = GetCreaseNormal(row.prev, row.cur, row.next);
        EXPECT_NEAR(n.x, row.x, 1e-12);
        EXPECT_NEAR(n.y, row.y, 1e-12);
        EXPECT_EQ(n.z, 0);
    }
}

TEST(GlyphCreaseNormal, VectorHelpers)
{
    BevelVector v = vec(3, -4);
    EXPECT_DOUBLE_EQ(GetVectorLength(v), 5);
    NormaliseVector(v);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, -0.8);
    BevelVector zero;
    NormaliseVector(zero);
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);

    const BevelVector n = GetNormal(vec(4, 3), vec(1, -1));
    EXPECT_FLOAT_EQ(n.x, -0.8f);
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    const BevelVector none = GetNormal(vec(2, 2), vec(2, 2));
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

// The ring at corner (4096, 8192) in outline units, i.e. (1, 2) in model
// units, with depth 3, for the crease normal of a convex square corner
// (1, -1) and a straight run (0, -1).
TEST(GlyphBevelRing, CornersByAngle)
{
    const double pi = std::acos(-1.0);
    const double half = std::sqrt(0.5);
    struct Row {
        const char *name;
        BevelVector normal;
        float bevel_depth, angle;
        point3_t inner; // ring[1]; ring[2] mirrors its z about -depth/2
        double crease;
    } rows[] = {
        // The ring sits b sin a √2 = 1 along the diagonal, at z = -cos a.
        {"square corner, 45°", vec(1, -1), 1, float(pi / 4),
         {float(1 - half), float(2 + half), float(-half)}, 44},
        // Straight sides: on the contour at z = -b.
        {"angle 0", vec(1, -1), 0.5f, 0, {1, 2, -0.5f}, 0},
        // Offset by b along the normal, at the caps' depths.
        {"angle 90°", vec(0, -1), 0.5f, float(pi / 2), {1, 2.5f, 0}, 89},
        // b cos a beyond half the depth: the inner rings pass each other.
        {"bevel deeper than half", vec(0, -1), 2, 0, {1, 2, -2}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        point3_t ring[4];
        bevel_ring(4096, 8192, row.normal, 3, row.bevel_depth, row.angle, ring);
        EXPECT_EQ(ring[0].x, 1);
        EXPECT_EQ(ring[0].y, 2);
        EXPECT_EQ(ring[0].z, 0);
        EXPECT_NEAR(ring[1].x, row.inner.x, 1e-6);
        EXPECT_NEAR(ring[1].y, row.inner.y, 1e-6);
        EXPECT_NEAR(ring[1].z, row.inner.z, 1e-6);
        EXPECT_EQ(ring[2].x, ring[1].x);
        EXPECT_EQ(ring[2].y, ring[1].y);
        EXPECT_NEAR(ring[2].z, -3 - row.inner.z, 1e-6);
        EXPECT_EQ(ring[3].x, 1);
        EXPECT_EQ(ring[3].y, 2);
        EXPECT_EQ(ring[3].z, -3);
        EXPECT_NEAR(bevel_crease_angle(row.angle), row.crease, 1e-4);
        EXPECT_NEAR(bevel_crease_angle(-row.angle), row.crease, 1e-4);
    }
}

// Segments between vertices that the tests free themselves.
class Segments
{
  public:
    ~Segments()
    {
        for (Vertex *vertex : vertices_)
            vertex_free(vertex);
    }
    Vertex *at(float x, float y)
    {
        vertices_.push_back(new_vertex_set(x, y, 0));
        return vertices_.back();
    }
    VorlFTLine line(Vertex *p0, Vertex *p1)
    {
        VorlFTLine l;
        l.p0 = p0;
        l.p1 = p1;
        l.calculateBox();
        return l;
    }
    VorlFTLine line(float x0, float y0, float x1, float y1)
    {
        return line(at(x0, y0), at(x1, y1));
    }

  private:
    std::vector<Vertex *> vertices_;
};

TEST(GlyphSegment, BoxFromEnds)
{
    Segments s;
    const VorlFTLine l = s.line(3, -1, -2, 4);
    EXPECT_EQ(l.min_x, -2);
    EXPECT_EQ(l.max_x, 3);
    EXPECT_EQ(l.min_y, -1);
    EXPECT_EQ(l.max_y, 4);
    EXPECT_EQ(VorlFTLine::cross(l, s.line(0, 0, 1, 0)), -5);
}

TEST(GlyphSegment, CrossingTable)
{
    struct Row {
        const char *name;
        float a[4], b[4]; // x0 y0 x1 y1 of each segment
        bool crosses;
        float x, y; // the crossing point when they cross
    } rows[] = {
        {"diagonals of a square", {0, 0, 2, 2}, {0, 2, 2, 0}, true, 1, 1},
        {"disjoint boxes", {0, 0, 1, 1}, {2, 0, 3, 1}, false, 0, 0},
        {"boxes overlap, lines meet outside", {0, 0, 2, 2}, {1.5f, 0, 3, 1}, false, 0, 0},
        {"one ends on the other", {0, 0, 2, 2}, {1, 1, 2, 0}, false, 0, 0},
        {"first vertical", {1, 0, 1, 2}, {0, 0, 2, 2}, true, 1, 1},
        {"second vertical", {0, 0, 2, 2}, {1, 0, 1, 2}, true, 1, 1},
        {"vertical, lines meet beyond its end", {0, 0, 0, 1}, {-1, 0.9f, 1, 10}, false, 0, 0},
        {"horizontal across vertical", {0, 1, 2, 1}, {1, 0, 1, 2}, true, 1, 1},
        {"horizontal across slanted", {0, 1, 4, 1}, {1, 0, 3, 2}, true, 2, 1},
        {"parallel", {0, 0, 2, 2}, {0, 1, 2, 3}, false, 0, 0},
        {"collinear, overlapping", {0, 0, 2, 2}, {1, 1, 3, 3}, true, 1.5f, 1.5f},
        {"collinear, end to end", {0, 0, 1, 1}, {1, 1, 2, 2}, false, 0, 0},
        {"collinear horizontal, overlapping", {0, 1, 2, 1}, {1, 1, 3, 1}, false, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Segments s;
        const VorlFTLine l1 = s.line(row.a[0], row.a[1], row.a[2], row.a[3]);
        const VorlFTLine l2 = s.line(row.b[0], row.b[1], row.b[2], row.b[3]);
        point3_t at = {-99, -99, -99};
        EXPECT_EQ(VorlFTLine::intersect(l1, l2, &at), row.crosses);
        EXPECT_EQ(VorlFTLine::intersect(l2, l1), row.crosses);
        if (row.crosses) {
            EXPECT_NEAR(at.x, row.x, 1e-6);
            EXPECT_NEAR(at.y, row.y, 1e-6);
            EXPECT_EQ(at.z, 0);
        }
    }
}

// Segments meeting at a shared vertex never cross, even when they overlap.
TEST(GlyphSegment, SharedVertexNeverCrosses)
{
    Segments s;
    Vertex *a = s.at(0, 0);
    Vertex *b = s.at(2, 2);
    Vertex *c = s.at(1, 1);
    EXPECT_FALSE(VorlFTLine::intersect(s.line(a, b), s.line(c, a)));
    EXPECT_FALSE(VorlFTLine::intersect(s.line(a, b), s.line(b, c)));
    // The same overlap between fresh vertices at those places does cross.
    EXPECT_TRUE(VorlFTLine::intersect(s.line(a, b), s.line(s.at(1, 1), s.at(0, 0))));
}

} // namespace
