// ft_glyph.cpp: the solids of 3D text glyphs; see ft_glyph.h.
#include "modelling/ft_glyph.h"

#include "modelling/ft_bevel_rings.h"
#include "modelling/ft_glyph_cap.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/vertex.h"

#include <algorithm>
#include <cmath>

double GetVectorLength(const FTPoint &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

void NormaliseVector(FTPoint &v)
{
    const double length = GetVectorLength(v);
    if (length == 0)
        return;
    v.x /= length;
    v.y /= length;
}

FTPoint GetNormal(const FTPoint &a, const FTPoint &b)
{
    const float dx = float(a.x - b.x);
    const float dy = float(a.y - b.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    FTPoint normal;
    if (length != 0) {
        normal.x = -dy / length;
        normal.y = dx / length;
    }
    return normal;
}

FTPoint GetCreaseNormal(const FTPoint &prev, const FTPoint &cur,
                            const FTPoint &next)
{
    FTPoint a, b;
    a.x = cur.x - prev.x;
    a.y = cur.y - prev.y;
    b.x = cur.x - next.x;
    b.y = cur.y - next.y;
    NormaliseVector(a);
    NormaliseVector(b);

    FTPoint sum;
    sum.x = a.x + b.x;
    sum.y = a.y + b.y;
    if (sum.x == 0 && sum.y == 0) {
        FTPoint straight;
        straight.x = a.y;
        straight.y = -a.x;
        return straight;
    }
    // A point repeated, or a turn right back: no miter to speak of.
    const double denominator = 1 - (a.x * b.x + a.y * b.y);
    if ((a.x == 0 && a.y == 0) || (b.x == 0 && b.y == 0) || denominator == 0)
        return sum;
    // The sum over the sine of the turn, in the form of the two edges'
    // normals over one plus their cosine: the same vector, but where the
    // run is all but straight, sum and sine are both rounding noise and
    // their quotient points anywhere, often nowhere (no bevel at all).
    FTPoint miter;
    miter.x = (a.y - b.y) / denominator;
    miter.y = (b.x - a.x) / denominator;
    return miter;
}

void bevel_ring(double x, double y, const FTPoint &n, float depth, float bevel_depth,
                float bevel_angle, point3_t ring[4], double grid)
{
    const float fx = float(x * kGlyphScale);
    const float fy = float(y * kGlyphScale);
    const double out = double(bevel_depth) * std::sin(bevel_angle);
    // The offset taken in outline units, on the grid.
    auto inner = [&](float at, double normal) {
        return float(snap_to_grid((at - out * normal) / kGlyphScale, grid) * kGlyphScale);
    };
    ring[0] = {fx, fy, 0};
    ring[1] = {inner(fx, n.x), inner(fy, n.y),
               float(-double(bevel_depth) * std::cos(bevel_angle))};
    ring[2] = {ring[1].x, ring[1].y, -depth - ring[1].z};
    ring[3] = {fx, fy, -depth};
}

void bevel_behind_faces(float *bevel_depth, float *bevel_angle)
{
    const double across = double(*bevel_depth) * std::sin(*bevel_angle);
    const double behind = double(*bevel_depth) * std::cos(*bevel_angle);
    if (*bevel_depth >= 0 && behind >= 0)
        return;
    *bevel_depth = std::fabs(*bevel_depth);
    *bevel_angle = float(std::atan2(across, std::fabs(behind)));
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

FTGlyph::FTGlyph(FT_Glyph glyph, float step, const FTOutlineGrid &grid)
    : glyph(glyph), object(new_object(OBJECT_NORMAL)), bezierStep(step), grid(grid)
{
    if (!glyph)
        return;
    advance = float(glyph->advance.x / 65536.0);
    FT_BBox box;
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_UNSCALED, &box);
    bBox.lower = {float(box.xMin / 64.0), float(box.yMin / 64.0), 0};
    bBox.upper = {float(box.xMax / 64.0), float(box.yMax / 64.0), 0};
}

FTGlyph::~FTGlyph()
{
    ReleaseGlyph();
    // Never in the scene: nothing else refers to it.
    if (object)
        object_free(object);
}

VorlObject *FTGlyph::Render(const FTPoint &pen)
{
    VorlObject *copy = object ? object_clone(object) : nullptr;
    if (!copy)
        return nullptr;
    // In outline units (64 a pixel) on the grid, then in model units.
    auto at = [this](double pixels) {
        return float(snap_to_grid(pixels * 64 * grid.scale, grid.step) * kGlyphScale);
    };
    point3_t offset = {at(pen.x), at(pen.y), float(pen.z / 64)};
    translate_object(copy, &offset);
    return copy;
}

bool FTGlyph::HasShape(const FTVectoriser &vectoriser)
{
    return vectoriser.ContourCount() > 0 && vectoriser.PointCount() > 2;
}

void FTGlyph::TakeObject(VorlPointConverter &converter)
{
    VorlObject *built = converter.finalizeObject();
    if (!built)
        return;
    if (object)
        object_free(object);
    object = built;
}

void FTGlyph::ReleaseGlyph()
{
    if (glyph)
        FT_Done_Glyph(glyph);
    glyph = nullptr;
}

namespace
{

// The contours an outline can be made of: a single point bounds nothing.
bool has_sides(const FTContour *contour)
{
    return contour && contour->PointCount() >= 2;
}

} // namespace

void FTGlyph::Build(bool useTree, double creaseAngle,
                    const std::function<void(VorlPointConverter &, FTVectoriser &)> &build)
{
    {
        FTVectoriser vectoriser(glyph, bezierStep, grid);
        if (HasShape(vectoriser)) {
            VorlPointConverter converter(useTree, creaseAngle);
            build(converter, vectoriser);
            TakeObject(converter);
        }
    }
    // After the vectoriser, which reads the glyph's outline arrays.
    ReleaseGlyph();
}

namespace
{

// One surface of the type for each loop bounding the caps, filled by
// side(loop index, reverse fill).
void add_walls(VorlPointConverter &converter, const FTVectoriser &vectoriser, size_t loopCount,
               int sideType, const std::function<void(size_t, bool)> &side)
{
    const bool reverse = (vectoriser.ContourFlag() & FT_OUTLINE_REVERSE_FILL) != 0;
    for (size_t l = 0; l < loopCount; ++l) {
        converter.initSurface(sideType, false, true);
        side(l, reverse);
        converter.completeSurface();
    }
}

} // namespace

FTPolyGlyph::FTPolyGlyph(FT_Glyph glyph, float step, const FTOutlineGrid &grid)
    : FTGlyph(glyph, step, grid)
{
    Build(true, -1, [](VorlPointConverter &converter, FTVectoriser &vectoriser) {
        add_glyph_face(converter, vectoriser, true);
    });
}

FTOutlineGlyph::FTOutlineGlyph(FT_Glyph glyph, float step, const FTOutlineGrid &grid)
    : FTGlyph(glyph, step, grid)
{
    Build(false, -1, [](VorlPointConverter &converter, FTVectoriser &vectoriser) {
        for (size_t c = 0; c < vectoriser.ContourCount(); ++c) {
            const FTContour *contour = vectoriser.Contour(c);
            if (!has_sides(contour))
                continue;
            converter.initSurface(GL_LINE_LOOP, false, false);
            for (const FTPoint &point : contour->Points())
                converter.addVertex(point.x * kGlyphScale, point.y * kGlyphScale, 0);
            converter.completeSurface();
        }
    });
}

FTExtrdGlyph::FTExtrdGlyph(FT_Glyph glyph, float step, float depth, const FTOutlineGrid &grid)
    : FTGlyph(glyph, step, grid), depth(depth)
{
    bBox.upper.z = -depth;
    Build(true, -1, [depth](VorlPointConverter &converter, FTVectoriser &vectoriser) {
        const std::vector<FTLoop> loops = add_glyph_caps(converter, vectoriser, depth);
        add_walls(converter, vectoriser, loops.size(), GL_QUAD_STRIP, [&](size_t l, bool reverse) {
            const FTLoop &loop = loops[l];
            const size_t n = loop.size();
            for (size_t j = 0; j <= n; ++j) {
                const FTPoint &point = loop[j % n];
                const double x = point.x * kGlyphScale, y = point.y * kGlyphScale;
                converter.addVertex(x, y, reverse ? 0 : -depth);
                converter.addVertex(x, y, reverse ? -depth : 0);
            }
        });
    });
}

namespace
{

// The three quad bands of a bevelled side between the rings of loop point
// k - 1 and k, for k = 1 ... n (k = n repeating point 0).
void add_bevel_side(VorlPointConverter &converter, const std::vector<FTBevelRing> &rings,
                    bool reverse)
{
    const size_t n = rings.size();
    // The tree may replace a vertex by the one it holds at the same place:
    // the rings hold what addVertex leaves in them.
    Vertex *prev[4] = {nullptr, nullptr, nullptr, nullptr};
    Vertex *cur[4] = {nullptr, nullptr, nullptr, nullptr};
    for (size_t k = 0; k <= n; ++k) {
        const FTBevelRing &ring = rings[k < n ? k : 0];
        for (int i = 0; i < 4; ++i) {
            prev[i] = cur[i];
            cur[i] = new_vertex_set(ring[i].x, ring[i].y, ring[i].z);
        }
        if (k == 0)
            continue;
        // The rings are limited so that bevel edges never cross: the bands
        // join ring to ring, never with their middle corners turned.
        for (int i = 0; i < 3; ++i) {
            Vertex **quad[4];
            if (reverse) {
                quad[0] = &prev[i];
                quad[1] = &prev[i + 1];
                quad[2] = &cur[i + 1];
                quad[3] = &cur[i];
            } else {
                quad[0] = &cur[i];
                quad[1] = &cur[i + 1];
                quad[2] = &prev[i + 1];
                quad[3] = &prev[i];
            }
            for (Vertex **corner : quad)
                converter.addVertex(*corner, false);
        }
    }
}

} // namespace

FTBevelGlyph::FTBevelGlyph(FT_Glyph glyph, float step, float depth, float bevelDepth,
                           float bevelAngle, const FTOutlineGrid &grid)
    : FTGlyph(glyph, step, grid)
{
    bBox.upper.z = -depth;
    // The ring limits and the crease angle both want the bevel behind the
    // faces.
    bevel_behind_faces(&bevelDepth, &bevelAngle);
    Build(true, bevel_crease_angle(bevelAngle),
          [=](VorlPointConverter &converter, FTVectoriser &vectoriser) {
              const std::vector<FTLoop> loops = add_glyph_caps(converter, vectoriser, depth);
              const std::vector<std::vector<FTBevelRing>> rings =
                  bevel_rings(loops, depth, bevelDepth, bevelAngle, grid.step);
              add_walls(converter, vectoriser, loops.size(), GL_QUADS,
                        [&](size_t l, bool reverse) {
                            add_bevel_side(converter, rings[l], reverse);
                        });
          });
}
