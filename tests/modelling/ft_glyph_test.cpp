// Tests of the glyph solids: the crease normal, the bevel ring, and the
// segment crossing test of the bevel bands, checked by numbers worked out by
// hand.
#include "modelling/ft_glyph.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/solid_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <cstdio>
#include <string>
#include <algorithm>
#include <tuple>
#include <vector>

namespace
{

FTPoint vec(double x, double y)
{
    FTPoint v;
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
        FTPoint prev, cur, next;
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
        // Unequal steps: the unit directions cancel but for rounding, which
        // must not pass for a turn.
        {"straight run, unequal steps", vec(0, 0), vec(1, 1), vec(4, 4), std::sqrt(0.5),
         -std::sqrt(0.5)},
        {"steep straight run, unequal steps", vec(0, 0), vec(1, 12), vec(4, 48),
         12 / std::sqrt(145.0), -1 / std::sqrt(145.0)},
        // No turn to divide by: the plain sum of the unit directions.
        {"repeated point", vec(1, 0), vec(1, 0), vec(1, 1), 0, -1},
        {"turn back", vec(0, 0), vec(1, 0), vec(0, 0), 2, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const FTPoint n = GetCreaseNormal(row.prev, row.cur, row.next);
        EXPECT_NEAR(n.x, row.x, 1e-12);
        EXPECT_NEAR(n.y, row.y, 1e-12);
        EXPECT_EQ(n.z, 0);
    }
}

TEST(GlyphCreaseNormal, VectorHelpers)
{
    FTPoint v = vec(3, -4);
    EXPECT_DOUBLE_EQ(GetVectorLength(v), 5);
    NormaliseVector(v);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, -0.8);
    FTPoint zero;
    NormaliseVector(zero);
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);

    const FTPoint n = GetNormal(vec(4, 3), vec(1, -1));
    EXPECT_FLOAT_EQ(n.x, -0.8f);
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    const FTPoint none = GetNormal(vec(2, 2), vec(2, 2));
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

// The ring at corner (4096, 8192) in outline units, i.e. (1, 2) in model
// units, with depth 3, for the crease normal of a convex square corner
// (1, -1) and a straight run (0, -1). The inner corners lie on the grid of
// whole outline units: within half of one of the ideal place, and on it.
TEST(GlyphBevelRing, CornersByAngle)
{
    const double pi = std::acos(-1.0);
    const double half = std::sqrt(0.5);
    struct Row {
        const char *name;
        FTPoint normal;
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
        EXPECT_NEAR(ring[1].x, row.inner.x, kGlyphScale / 2);
        EXPECT_NEAR(ring[1].y, row.inner.y, kGlyphScale / 2);
        EXPECT_EQ(std::fmod(ring[1].x / kGlyphScale, 1.0), 0);
        EXPECT_EQ(std::fmod(ring[1].y / kGlyphScale, 1.0), 0);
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

// A bevel whose inner ring would stand in front of the face (a negative
// depth, an angle past 90 degrees either way) is built as the bevel with
// the same offset in the plane at the same depth behind it; one already
// behind keeps its bits.
TEST(GlyphBevelRing, BehindTheFacesForEverySign)
{
    struct Row {
        float bevel_depth, degrees;
        float built_depth, built_degrees;
        bool kept;
    } rows[] = {
        {0.4f, 45, 0.4f, 45, true},
        {0.4f, -45, 0.4f, -45, true},
        {0, 120, 0, 120, true}, // no bevel: straight sides either way
        // 90 degrees in float is a hair past: its ring would be a hair in
        // front.
        {0.4f, 90, 0.4f, 90, false},
        {-0.4f, 45, 0.4f, -45, false},
        {-0.4f, -45, 0.4f, 45, false},
        {0.4f, 135, 0.4f, 45, false},
        {0.4f, -135, 0.4f, -45, false},
        {-0.4f, 135, 0.4f, -45, false},
        {0.4f, 180, 0.4f, 0, false},
        {-0.4f, 0, 0.4f, 0, false},
        {0.4f, 405, 0.4f, 45, true},
    };
    const FTPoint normal = vec(1, -1);
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.bevel_depth) + " at " + std::to_string(row.degrees));
        const float angle = float(row.degrees * M_PI / 180);
        float depth = row.bevel_depth, built = angle;
        bevel_behind_faces(&depth, &built);
        EXPECT_EQ(depth, row.built_depth);
        if (row.kept)
            EXPECT_EQ(built, angle);
        else
            EXPECT_NEAR(built * 180 / M_PI, row.built_degrees, 1e-4);
        point3_t asked[4], ring[4];
        bevel_ring(4096, 8192, normal, 3, row.bevel_depth, angle, asked);
        bevel_ring(4096, 8192, normal, 3, depth, built, ring);
        EXPECT_NEAR(ring[1].x, asked[1].x, 1e-6);
        EXPECT_NEAR(ring[1].y, asked[1].y, 1e-6);
        EXPECT_NEAR(ring[1].z, -std::fabs(asked[1].z), 1e-6);
        EXPECT_LE(ring[1].z, 0);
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

// FreeType outline glyphs built in code: contours of on-curve points in
// outline units (4096 to a model unit).
class GlyphBuild : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fixture::reset_scene();
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
    }
    void TearDown() override
    {
        if (dejavu_)
            FT_Done_Face(dejavu_);
        FT_Done_FreeType(library_);
    }

    // A glyph of DejaVu Sans at 10 points (4608 dots per inch: 64 pixels a
    // point).
    FT_Glyph dejavu_glyph(char c)
    {
        if (!dejavu_) {
            EXPECT_EQ(FT_New_Face(library_, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  0, &dejavu_),
                      0);
            EXPECT_EQ(FT_Set_Char_Size(dejavu_, 10 * 64, 10 * 64, 4608, 4608), 0);
        }
        FT_Glyph glyph = nullptr;
        EXPECT_EQ(FT_Load_Char(dejavu_, FT_ULong(c), FT_LOAD_NO_HINTING), 0);
        EXPECT_EQ(FT_Get_Glyph(dejavu_->glyph, &glyph), 0);
        return glyph;
    }

    FT_Glyph outline(const std::vector<std::vector<FT_Vector>> &contours, int flags = 0)
    {
        FT_Glyph glyph = nullptr;
        EXPECT_EQ(FT_New_Glyph(library_, FT_GLYPH_FORMAT_OUTLINE, &glyph), 0);
        glyph->advance.x = 20 << 16;
        int points = 0;
        for (const auto &contour : contours)
            points += int(contour.size());
        FT_Outline &o = reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        EXPECT_EQ(FT_Outline_New(library_, points, int(contours.size()), &o), 0);
        int n = 0;
        for (size_t c = 0; c < contours.size(); ++c) {
            for (const FT_Vector &point : contours[c]) {
                o.points[n] = point;
                o.tags[n++] = FT_CURVE_TAG_ON;
            }
            o.contours[c] = short(n - 1);
        }
        o.flags |= flags; // keeps the owner flag: the glyph frees the arrays
        return glyph;
    }
    // The unit square traced as TrueType traces outer contours (clockwise),
    // or the other way with the reverse-fill flag.
    FT_Glyph square(bool reverse)
    {
        if (reverse)
            return outline({{{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}}},
                           FT_OUTLINE_REVERSE_FILL);
        return outline({{{0, 0}, {0, 4096}, {4096, 4096}, {4096, 0}}});
    }

    FT_Library library_ = nullptr;
    FT_Face dejavu_ = nullptr;
};

std::vector<point3_t> positions(const VorlObject *object)
{
    std::vector<point3_t> found;
    for (Vertex *vertex : list_items<Vertex>(object->vertexlist))
        found.push_back(vertex->position);
    return found;
}

// Surfaces with n corners.
std::vector<Surface *> surfaces_of(const VorlObject *object, int corners)
{
    std::vector<Surface *> found;
    for (Surface *surface : list_items<Surface>(object->surfacelist))
        if (surface->corner_count == corners)
            found.push_back(surface);
    return found;
}

// The summed area of the triangles lying at depth z.
double triangle_area_at(const VorlObject *object, float z)
{
    double area = 0;
    for (Surface *surface : surfaces_of(object, 3)) {
        std::vector<point3_t> p;
        for (svertex_t *corner : list_items<svertex_t>(surface->corners))
            p.push_back(corner->vertex->position);
        if (p[0].z != z || p[1].z != z || p[2].z != z)
            continue;
        area += std::fabs((double(p[1].x) - p[0].x) * (double(p[2].y) - p[0].y) -
                          (double(p[2].x) - p[0].x) * (double(p[1].y) - p[0].y)) /
                2;
    }
    return area;
}

bool has_position(const std::vector<point3_t> &points, point3_t want)
{
    for (const point3_t &p : points)
        if (std::fabs(p.x - want.x) < 1e-6 && std::fabs(p.y - want.y) < 1e-6 &&
            std::fabs(p.z - want.z) < 1e-6)
            return true;
    return false;
}

// Both tracing directions give a closed solid facing outwards whose caps and
// four side quads share the square's eight corners.
TEST_F(GlyphBuild, ExtrudedSquareIsClosedOverEightVertices)
{
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse fill" : "TrueType direction");
        FTExtrdGlyph glyph(square(reverse), 0, 2.5f);
        VorlObject *object = const_cast<VorlObject *>(glyph.Object());
        EXPECT_EQ(positions(object).size(), 8u);
        EXPECT_EQ(surfaces_of(object, 4).size(), 4u);
        EXPECT_NEAR(triangle_area_at(object, 0), 1, 1e-9);
        EXPECT_NEAR(triangle_area_at(object, -2.5f), 1, 1e-9);
        EXPECT_EQ(solid::closedness_fault(object), "");
        EXPECT_NEAR(solid::volume(object), 2.5, 1e-6);
        EXPECT_FLOAT_EQ(glyph.Advance(), 20);
        EXPECT_FLOAT_EQ(glyph.BBox().upper.x, 64);
        EXPECT_FLOAT_EQ(glyph.BBox().upper.z, -2.5f);
    }
}

// Ring of the clockwise unit square, depth 1: the front and back corners,
// and the bevel's inner corners b sin a √2 out along each corner's diagonal
// (to the nearest whole outline unit) at z = -b cos a and -1 + b cos a.
TEST_F(GlyphBuild, BevelledSquareRings)
{
    const double pi = std::acos(-1.0);
    struct Row {
        const char *name;
        float bevel_depth, angle;
        double out, z; // along each axis, and below the front
        float crease;
    } rows[] = {
        {"45°", 0.25f, float(pi / 4), std::nearbyint(0.25 * std::sin(pi / 4) / kGlyphScale) * kGlyphScale,
         0.25 * std::cos(pi / 4), 44},
        {"straight sides", 0.25f, 0, 0, 0.25, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FTBevelGlyph glyph(square(false), 0, 1, row.bevel_depth, row.angle);
        VorlObject *object = const_cast<VorlObject *>(glyph.Object());
        const std::vector<point3_t> points = positions(object);
        EXPECT_EQ(points.size(), 16u);
        for (float cx : {0.0f, 1.0f}) {
            for (float cy : {0.0f, 1.0f}) {
                const float x = float(cx + (cx == 0 ? -row.out : row.out));
                const float y = float(cy + (cy == 0 ? -row.out : row.out));
                EXPECT_TRUE(has_position(points, {cx, cy, 0}));
                EXPECT_TRUE(has_position(points, {cx, cy, -1}));
                EXPECT_TRUE(has_position(points, {x, y, float(-row.z)}))
                    << cx << " " << cy;
                EXPECT_TRUE(has_position(points, {x, y, float(-1 + row.z)}))
                    << cx << " " << cy;
            }
        }
        EXPECT_EQ(surfaces_of(object, 4).size(), 12u);
        EXPECT_EQ(solid::closedness_fault(object), "");
        // A prism of side s = 1 + 2 out between the inner rings, and a
        // frustum from the unit square to it at each end.
        const double side = 1 + 2 * row.out;
        EXPECT_NEAR(solid::volume(object),
                    side * side * (1 - 2 * row.z) + 2 * row.z / 3 * (1 + side * side + side),
                    1e-5);
        EXPECT_NEAR(vorl_object_get_crease_angle(object), row.crease, 1e-3);
    }
}

// The corners of the quad that has both first and last as corners, starting
// at first; empty when there is none.
std::vector<point3_t> quad_from(const VorlObject *object, point3_t first, point3_t last)
{
    for (Surface *surface : surfaces_of(object, 4)) {
        std::vector<point3_t> p;
        for (svertex_t *corner : list_items<svertex_t>(surface->corners))
            p.push_back(corner->vertex->position);
        for (size_t start = 0; start < 4; ++start) {
            std::vector<point3_t> turned;
            for (size_t i = 0; i < 4; ++i)
                turned.push_back(p[(start + i) % 4]);
            if (has_position({turned[0]}, first) && has_position({turned[3]}, last))
                return turned;
        }
    }
    return {};
}

// The front band along the bottom edge, from corner (0, 0) to (w, 0), of a
// counter-clockwise reverse-fill rectangle w × h, bevel angle 90°: the inner
// ring sits bevelDepth along the inward diagonal of each corner. Where the
// two front bevel edges cross, the band's middle corners are exchanged.
// A bar thinner than its bevel makes the bevel edges of neighbouring rings
// cross; the bands still join ring to ring, so the solid stays closed.
TEST_F(GlyphBuild, BevelStaysClosedWhereBevelEdgesCross)
{
    const double pi = std::acos(-1.0);
    struct Row {
        const char *name;
        int w, h; // outline units
        float bevel_depth;
    } rows[] = {
        {"square, edges apart", 4096, 4096, 0.25f},
        // (0,0)-(0.8,0.8) crosses (1,0)-(0.2,0.8).
        {"thin bar, edges cross", 4096, 819, 0.8f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FT_Glyph glyph = outline({{{0, 0}, {row.w, 0}, {row.w, row.h}, {0, row.h}}},
                                 FT_OUTLINE_REVERSE_FILL);
        FTBevelGlyph bevelled(glyph, 0, 1, row.bevel_depth, float(pi / 2));
        VorlObject *solid = const_cast<VorlObject *>(bevelled.Object());
        EXPECT_EQ(solid::closedness_fault(solid), "");
        const float w = row.w / 4096.0f;
        EXPECT_EQ(quad_from(solid, {0, 0, 0}, {w, 0, 0}).size(), 4u);
    }
}

TEST_F(GlyphBuild, FlatAndOutlineSquares)
{
    FTPolyGlyph flat(square(false), 0);
    EXPECT_EQ(positions(flat.Object()).size(), 4u);
    EXPECT_NEAR(triangle_area_at(flat.Object(), 0), 1, 1e-9);
    for (Surface *surface : list_items<Surface>(flat.Object()->surfacelist)) {
        EXPECT_EQ(surface->corner_count, 3);
        EXPECT_TRUE(surface->twosided);
    }

    FTOutlineGlyph lines(square(false), 0);
    const std::vector<Surface *> loops = surfaces_of(lines.Object(), 4);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0]->type, SURFACE_CLOSEDLINE);
    EXPECT_TRUE(has_position(positions(lines.Object()), {1, 1, 0}));
}

// Nothing to fill or too few points: the glyph keeps its empty object and
// its advance, and places as an empty object.
TEST_F(GlyphBuild, NoShapeGivesEmptyObject)
{
    struct Row {
        const char *name;
        std::vector<std::vector<FT_Vector>> contours;
    } rows[] = {
        {"no contour (a space)", {}},
        {"two points", {{{0, 0}, {4096, 4096}}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FTExtrdGlyph glyph(outline(row.contours), 0, 1);
        EXPECT_EQ(glyph.Object()->vertexlist, nullptr);
        EXPECT_EQ(glyph.Object()->surfacelist, nullptr);
        EXPECT_FLOAT_EQ(glyph.Advance(), 20);
        VorlObject *placed = glyph.Render(FTPoint(64, 0, 0));
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->vertexlist, nullptr);
        object_free(placed);
    }
}

// A contour of a single point beside the square adds no side surfaces.
TEST_F(GlyphBuild, SinglePointContourIsSkipped)
{
    FT_Glyph glyph =
        outline({{{0, 0}, {0, 4096}, {4096, 4096}, {4096, 0}}, {{8192, 8192}}});
    FTExtrdGlyph extruded(glyph, 0, 1);
    EXPECT_EQ(surfaces_of(extruded.Object(), 4).size(), 4u);
    EXPECT_EQ(solid::closedness_fault(const_cast<VorlObject *>(extruded.Object())), "");
}

// The signed area enclosed by the closed lines (shoelace), in model units.
double outline_area(const VorlObject *object)
{
    double area = 0;
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        std::vector<point3_t> p;
        for (svertex_t *corner : list_items<svertex_t>(surface->corners))
            p.push_back(corner->vertex->position);
        for (size_t i = 0; i < p.size(); ++i) {
            const point3_t &a = p[i], &b = p[(i + 1) % p.size()];
            area += (double(a.x) * b.y - double(b.x) * a.y) / 2;
        }
    }
    return area;
}

// Glyphs of a TrueType font with curves, holes and several pieces.
TEST_F(GlyphBuild, FontGlyphsAreClosedSolids)
{
    const double pi = std::acos(-1.0);
    for (char c : std::string("OiA&S8%g")) {
        SCOPED_TRACE(std::string(1, c));
        auto load = [&]() { return dejavu_glyph(c); };
        FTOutlineGlyph lines(load(), 0);
        // TrueType traces outer contours clockwise.
        const double area = -outline_area(lines.Object());
        EXPECT_GT(area, 1);

        FTPolyGlyph flat(load(), 0);
        EXPECT_NEAR(triangle_area_at(flat.Object(), 0), area, area * 1e-9);

        FTExtrdGlyph extruded(load(), 0, 2);
        VorlObject *solid = const_cast<VorlObject *>(extruded.Object());
        EXPECT_EQ(solid::closedness_fault(solid), "");
        EXPECT_NEAR(solid::volume(solid), 2 * area, area * 1e-6);

        FTBevelGlyph bevelled(load(), 0, 2, 0.1f, float(pi / 4));
        solid = const_cast<VorlObject *>(bevelled.Object());
        EXPECT_EQ(solid::closedness_fault(solid), "");
        EXPECT_GT(solid::volume(solid), 2 * area);
    }
}

// Whether a triangle of the object at depth 0 covers the point.
bool covered(const VorlObject *object, double x, double y)
{
    for (Surface *surface : surfaces_of(object, 3)) {
        std::vector<point3_t> p;
        for (svertex_t *corner : list_items<svertex_t>(surface->corners))
            p.push_back(corner->vertex->position);
        double side[3];
        for (int i = 0; i < 3; ++i) {
            const point3_t &a = p[i], &b = p[(i + 1) % 3];
            side[i] = (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
        }
        if ((side[0] >= 0 && side[1] >= 0 && side[2] >= 0) ||
            (side[0] <= 0 && side[1] <= 0 && side[2] <= 0))
            return true;
    }
    return false;
}

// The number of pieces of the object: sets of surfaces joined by vertices.
int pieces(const VorlObject *object)
{
    std::map<const Vertex *, const Vertex *> parent;
    std::function<const Vertex *(const Vertex *)> root = [&](const Vertex *v) {
        auto it = parent.find(v);
        if (it == parent.end() || it->second == v)
            return parent[v] = v;
        return it->second = root(it->second);
    };
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        const Vertex *first = nullptr;
        for (svertex_t *corner : list_items<svertex_t>(surface->corners)) {
            if (!first)
                first = root(corner->vertex);
            else
                parent[root(corner->vertex)] = first;
        }
    }
    int count = 0;
    for (const auto &[vertex, up] : parent)
        count += root(vertex) == vertex;
    return count;
}

// DejaVu Sans "O" is two contours with its counter left empty; "i" is two
// contours in two pieces.
TEST_F(GlyphBuild, CountersStayEmptyAndPiecesApart)
{
    struct Row {
        char c;
        size_t contours;
        int pieces;
        bool centre_filled;
    } rows[] = {{'O', 2, 1, false}, {'i', 2, 2, true}, {'l', 1, 1, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(1, row.c));
        auto load = [&]() { return dejavu_glyph(row.c); };
        FTOutlineGlyph lines(load(), 0);
        EXPECT_EQ(list_items<Surface>(lines.Object()->surfacelist).size(), row.contours);
        FTPolyGlyph flat(load(), 0);
        EXPECT_EQ(pieces(flat.Object()), row.pieces);
        const FTGlyphBox box = flat.BBox();
        EXPECT_EQ(covered(flat.Object(), (box.lower.x + box.upper.x) / 128,
                          (box.lower.y + box.upper.y) / 128),
                  row.centre_filled);
    }
}

// A placed copy is moved by pen / 64; the glyph's own object stays.
TEST_F(GlyphBuild, RenderMovesACopy)
{
    FTPolyGlyph glyph(square(false), 0);
    VorlObject *placed = glyph.Render(FTPoint(640, 128, -64));
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(has_position(positions(placed), {11, 3, -1}));
    EXPECT_TRUE(has_position(positions(glyph.Object()), {1, 1, 0}));
    EXPECT_FALSE(has_position(positions(glyph.Object()), {11, 3, -1}));
    object_free(placed);
}

// A copy far along a line is the glyph moved, to the last bit: its points
// lie on the grid, so adding the pen (scaled and put on the grid as they
// are) rounds nothing, and no cap triangle turns over. Before, the floats
// of the copy rounded apart and letters crossed themselves from about 69
// ems on. Extruded and bevelled "&" of DejaVu Sans at 10 points (640
// pixels an em); pens at whole and fractional pixels up to 300 ems.
TEST_F(GlyphBuild, CopiesAlongTheLineAreTheGlyphMovedExactly)
{
    const double pi = std::acos(-1.0);
    const struct {
        const char *name;
        FTOutlineGrid grid;
    } grids[] = {{"whole units", {1, 1}}, {"scaled 12.5/12", {1, 12.5 / 12}}, {"grid 4", {4, 1}}};
    for (const auto &g : grids) {
        SCOPED_TRACE(g.name);
        FTExtrdGlyph extruded(dejavu_glyph('&'), 0.01f, 1, g.grid);
        FTBevelGlyph bevelled(dejavu_glyph('&'), 0.01f, 1, 0.1f, float(pi / 4), g.grid);
        for (const FTGlyph *glyph : {static_cast<const FTGlyph *>(&extruded),
                                     static_cast<const FTGlyph *>(&bevelled)}) {
            for (double ems : {1.0 + 1 / 4096.0, 69.0 + 3 / 64.0, 300.0 + 5 / 64.0}) {
                SCOPED_TRACE(std::to_string(ems) + " ems");
                const FTPoint pen(ems * 640, 0, 0);
                VorlObject *placed = const_cast<FTGlyph *>(glyph)->Render(pen);
                ASSERT_NE(placed, nullptr);
                const double dx = std::nearbyint(pen.x * 64 * g.grid.scale / g.grid.step) *
                                  g.grid.step * kGlyphScale;
                // The copy's vertices need not come in the same order.
                std::vector<std::tuple<double, double, double>> expected, moved;
                for (const point3_t &p : positions(glyph->Object()))
                    expected.emplace_back(p.x + dx, p.y, p.z);
                for (const point3_t &p : positions(placed))
                    moved.emplace_back(p.x, p.y, p.z);
                std::sort(expected.begin(), expected.end());
                std::sort(moved.begin(), moved.end());
                EXPECT_TRUE(moved == expected) << "points moved other than by " << dx;
                object_free(placed);
            }
        }
    }
}

using Position = std::tuple<float, float, float>;

Position position_of(const svertex_t *corner)
{
    const point3_t &p = corner->vertex->position;
    return {p.x, p.y, p.z};
}

// The edges of the object's surfaces matched by the positions of their ends,
// not by vertex records: "" when each is used exactly once in each direction,
// else how many are not, and the first of them. An edge from a point to
// itself is never closed.
std::string open_edges_by_position(const VorlObject *object)
{
    std::map<std::pair<Position, Position>, int> uses;
    for (Surface *surface : list_items<Surface>(object->surfacelist)) {
        const std::vector<svertex_t *> corners = list_items<svertex_t>(surface->corners);
        for (size_t i = 0; i < corners.size(); ++i)
            uses[{position_of(corners[i]), position_of(corners[(i + 1) % corners.size()])}]++;
    }
    int open = 0;
    std::string first;
    for (const auto &[edge, count] : uses) {
        auto back = uses.find({edge.second, edge.first});
        const int other_way = back == uses.end() ? 0 : back->second;
        if (count == 1 && other_way == 1 && edge.first != edge.second)
            continue;
        if (open++ == 0) {
            char text[200];
            std::snprintf(text, sizeof text, "(%g %g %g)-(%g %g %g) used %d and %d",
                          std::get<0>(edge.first), std::get<1>(edge.first),
                          std::get<2>(edge.first), std::get<0>(edge.second),
                          std::get<1>(edge.second), std::get<2>(edge.second), count, other_way);
            first = text;
        }
    }
    return open ? std::to_string(open) + " open, the first " + first : "";
}

// A curve that closes a contour ends on its first point; with a step that
// divides 1 it yields that point again, which must not come round twice.
TEST_F(GlyphBuild, OutlineLoopsNeverRepeatAPoint)
{
    for (float step : {0.25f, 0.2f}) {
        for (char c : std::string("OS8")) {
            SCOPED_TRACE(std::string(1, c) + " step " + std::to_string(step));
            FTOutlineGlyph lines(dejavu_glyph(c), step);
            for (Surface *loop : list_items<Surface>(lines.Object()->surfacelist)) {
                const std::vector<svertex_t *> corners = list_items<svertex_t>(loop->corners);
                for (size_t i = 0; i < corners.size(); ++i)
                    EXPECT_NE(position_of(corners[i]),
                              position_of(corners[(i + 1) % corners.size()]))
                        << "corner " << i << " of " << corners.size();
            }
        }
    }
}

// Contours that cross or touch: the tessellator splits their edges at points
// of its own, and leaves pieces inside the fill out of the caps' boundary.
// Every solid stays closed, faces outwards and holds the filled area times
// the depth; the bevel also with no bevel depth, where its rings collapse.
// The crossings are put on the grid of whole outline units, which moves
// the area by a few of them.
TEST_F(GlyphBuild, CrossingAndTouchingContoursGiveClosedSolids)
{
    const double pi = std::acos(-1.0);
    const int u = 4096; // one model unit
    struct Row {
        const char *name;
        std::vector<std::vector<FT_Vector>> contours;
        double area; // filled
    } rows[] = {
        {"overlapping squares",
         {{{0, 0}, {0, 2 * u}, {2 * u, 2 * u}, {2 * u, 0}},
          {{u, u}, {u, 3 * u}, {3 * u, 3 * u}, {3 * u, u}}},
         7},
        {"a square against part of another's side",
         {{{0, 0}, {0, 2 * u}, {2 * u, 2 * u}, {2 * u, 0}},
          {{2 * u, u}, {2 * u, 3 * u}, {4 * u, 3 * u}, {4 * u, u}}},
         8},
        // Tips once round, the middle twice: filled by the non-zero rule.
        {"a five-pointed star as one contour",
         {{{8192, 16384}, {3377, 1565}, {15983, 10723}, {401, 10723}, {13007, 1565}}},
         4.4899925},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FTExtrdGlyph extruded(outline(row.contours), 0, 2);
        EXPECT_EQ(open_edges_by_position(extruded.Object()), "");
        EXPECT_NEAR(solid::volume(const_cast<VorlObject *>(extruded.Object())), 2 * row.area,
                    1e-3);
        for (float bevel_depth : {0.1f, 0.0f}) {
            SCOPED_TRACE("bevel depth " + std::to_string(bevel_depth));
            FTBevelGlyph bevelled(outline(row.contours), 0, 2, bevel_depth,
                                  float(pi / 4));
            EXPECT_EQ(open_edges_by_position(bevelled.Object()), "");
            const double volume = solid::volume(const_cast<VorlObject *>(bevelled.Object()));
            if (bevel_depth > 0)
                EXPECT_GT(volume, 2 * row.area);
            else
                EXPECT_NEAR(volume, 2 * row.area, 1e-3);
        }
    }
}

// Every printable character of three fonts at the text dialog's settings
// (12 points, curve detail 4, depth 1, bevel 10 % at 45°), as the command
// builds them.
TEST_F(GlyphBuild, EveryPrintableGlyphOfThreeFontsIsClosed)
{
    const double pi = std::acos(-1.0);
    const float step = 0.25f;
    for (const char *font : {"DejaVuSans.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf"}) {
        SCOPED_TRACE(font);
        const std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + font;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library_, path.c_str(), 0, &face), 0);
        ASSERT_EQ(FT_Set_Char_Size(face, 12 * 64, 12 * 64, 4608, 4608), 0);
        for (char c = ' '; c <= '~'; ++c) {
            SCOPED_TRACE(std::string(1, c));
            auto load = [&]() {
                FT_Glyph glyph = nullptr;
                EXPECT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_HINTING), 0);
                EXPECT_EQ(FT_Get_Glyph(face->glyph, &glyph), 0);
                return glyph;
            };
            FTExtrdGlyph extruded(load(), step, 1);
            EXPECT_EQ(open_edges_by_position(extruded.Object()), "") << "extruded";
            FTBevelGlyph bevelled(load(), step, 1, 0.1f, float(pi / 4));
            EXPECT_EQ(open_edges_by_position(bevelled.Object()), "") << "bevelled";
        }
        FT_Done_Face(face);
    }
}

} // namespace
