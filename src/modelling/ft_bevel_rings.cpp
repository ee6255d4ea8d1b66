// ft_bevel_rings.cpp: the limited bevel rings of glyph sides; see
// ft_bevel_rings.h.
//
// Why the plane tests suffice: the front cap and the front bevel bands lie
// in the slab between z = 0 and the deepest inner ring, the back ones mirror
// them, and the middle bands stand upright on the inner rings between. When
// the bands' plane shadows are convex quads that overlap neither each other
// nor the cap's fill, the front surface is the graph of one height over the
// plane and cannot cross itself; the middle bands meet nothing but their own
// bands' edges once the inner rings cross nothing.
#include "modelling/ft_bevel_rings.h"

#include "modelling/exact_predicates.h"
#include "modelling/ft_glyph.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{

// Halvings of a point's share before it goes to 0: 1/1024 of the bevel
// is already far below anything seen.
constexpr int kHalvings = 10;
// An inner ring turning back to within this angle (radians) of itself
// folds the wall on it into a fin; where the loop itself turns back that
// sharply, the spike is the letter's own.
constexpr double kFoldAngle = 5 * M_PI / 180;
// Rounds of setting failing points to 0; should any fault outlast them
// (none is known), the whole glyph is left unbevelled.
constexpr int kZeroRounds = 8;

using exact::Point2;

bool same_place(const Point2 &a, const Point2 &b)
{
    return a.u == b.u && a.v == b.v;
}

// Differences and products of floats are exact in double: the sign is.
double dot(const Point2 &origin, const Point2 &a, const Point2 &b)
{
    return (a.u - origin.u) * (b.u - origin.u) + (a.v - origin.v) * (b.v - origin.v);
}

// p on the line through a and b: whether it lies on the closed segment.
bool within(const Point2 &a, const Point2 &b, const Point2 &p)
{
    return std::min(a.u, b.u) <= p.u && p.u <= std::max(a.u, b.u) && std::min(a.v, b.v) <= p.v &&
           p.v <= std::max(a.v, b.v);
}

// A segment's end: its place in the plane and the depth of the ring corner
// there (0 on the loops), which tells the solid's vertices apart.
struct End {
    Point2 at;
    float z;
};

// Whether two segments of non-zero length meet other than at an end they
// share, touching included. Ends in one place share it only at one depth:
// an inner corner that lands on a loop point, or on another inner corner
// at another depth, touches the sides there.
bool segments_meet(const End &e0, const End &e1, const End &f0, const End &f1)
{
    const Point2 &a0 = e0.at, &a1 = e1.at, &b0 = f0.at, &b1 = f1.at;
    for (const End *e : {&e0, &e1})
        for (const End *f : {&f0, &f1})
            if (same_place(e->at, f->at) && e->z != f->z)
                return true;
    const Point2 *shared = nullptr, *a_end = nullptr, *b_end = nullptr;
    if (same_place(a0, b0))
        shared = &a0, a_end = &a1, b_end = &b1;
    else if (same_place(a0, b1))
        shared = &a0, a_end = &a1, b_end = &b0;
    else if (same_place(a1, b0))
        shared = &a1, a_end = &a0, b_end = &b1;
    else if (same_place(a1, b1))
        shared = &a1, a_end = &a0, b_end = &b0;
    if (shared) {
        // Meeting again means lying along each other from the shared end.
        if (same_place(*a_end, *b_end))
            return true;
        return exact::orient2d(*shared, *a_end, *b_end) == 0 && dot(*shared, *a_end, *b_end) > 0;
    }
    const int o1 = exact::orient2d(a0, a1, b0), o2 = exact::orient2d(a0, a1, b1);
    const int o3 = exact::orient2d(b0, b1, a0), o4 = exact::orient2d(b0, b1, a1);
    if ((o1 == 0 && within(a0, a1, b0)) || (o2 == 0 && within(a0, a1, b1)) ||
        (o3 == 0 && within(b0, b1, a0)) || (o4 == 0 && within(b0, b1, a1)))
        return true;
    return o1 * o2 < 0 && o3 * o4 < 0;
}

// Whether the path a - b - c turns right back at b, to within kFoldAngle.
// Differences of floats are exact in double; the rest rounds far below the
// angle.
bool folds_back(const Point2 &a, const Point2 &b, const Point2 &c)
{
    const double u[2] = {a.u - b.u, a.v - b.v}, v[2] = {c.u - b.u, c.v - b.v};
    const double along = u[0] * v[0] + u[1] * v[1], across = u[0] * v[1] - u[1] * v[0];
    const double sine = std::sin(kFoldAngle);
    return along > 0 && across * across < sine * sine * (u[0] * u[0] + u[1] * u[1]) *
                                              (v[0] * v[0] + v[1] * v[1]);
}

// A segment of the plane and the points whose shares move it (-1: none).
struct Segment {
    End a, b;
    int owner[2];
};

// Calls meet(i, j) once for every pair of segments whose boxes overlap,
// through a grid of about as many cells as segments, so that the work grows
// with the number of segments and of close pairs, never with their square.
template <typename Meet> void close_pairs(const std::vector<Segment> &segments, Meet meet)
{
    if (segments.size() < 2)
        return;
    double lo_u = segments[0].a.at.u, hi_u = lo_u, lo_v = segments[0].a.at.v, hi_v = lo_v;
    for (const Segment &s : segments)
        for (const Point2 &p : {s.a.at, s.b.at}) {
            lo_u = std::min(lo_u, p.u), hi_u = std::max(hi_u, p.u);
            lo_v = std::min(lo_v, p.v), hi_v = std::max(hi_v, p.v);
        }
    const double span = std::max(hi_u - lo_u, hi_v - lo_v);
    const double side = std::ceil(std::sqrt(double(segments.size())));
    const double cell = span > 0 ? span / side : 1;
    const int columns = int((hi_u - lo_u) / cell) + 1, rows = int((hi_v - lo_v) / cell) + 1;
    auto column = [&](double u) { return std::min(columns - 1, int((u - lo_u) / cell)); };
    auto row = [&](double v) { return std::min(rows - 1, int((v - lo_v) / cell)); };

    struct Box {
        double lo_u, lo_v, hi_u, hi_v;
    };
    std::vector<Box> boxes;
    boxes.reserve(segments.size());
    // Cells as a compressed table: counts, then starts, then the entries.
    std::vector<int> start(size_t(columns) * rows + 1, 0);
    for (const Segment &s : segments) {
        const Point2 &a = s.a.at, &b = s.b.at;
        boxes.push_back({std::min(a.u, b.u), std::min(a.v, b.v), std::max(a.u, b.u),
                         std::max(a.v, b.v)});
        const Box &box = boxes.back();
        for (int r = row(box.lo_v); r <= row(box.hi_v); ++r)
            for (int c = column(box.lo_u); c <= column(box.hi_u); ++c)
                start[size_t(r) * columns + c + 1]++;
    }
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<int> entries(size_t(start.back()));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < segments.size(); ++i) {
        const Box &box = boxes[i];
        for (int r = row(box.lo_v); r <= row(box.hi_v); ++r)
            for (int c = column(box.lo_u); c <= column(box.hi_u); ++c)
                entries[size_t(fill[size_t(r) * columns + c]++)] = int(i);
    }

    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const size_t at = size_t(r) * columns + c;
            for (int x = start[at]; x < start[at + 1]; ++x)
                for (int y = x + 1; y < start[at + 1]; ++y) {
                    const Box &p = boxes[size_t(entries[size_t(x)])];
                    const Box &q = boxes[size_t(entries[size_t(y)])];
                    const double u = std::max(p.lo_u, q.lo_u), v = std::max(p.lo_v, q.lo_v);
                    if (u > std::min(p.hi_u, q.hi_u) || v > std::min(p.hi_v, q.hi_v))
                        continue;
                    // A pair sharing several cells is met in the one holding
                    // the low corner of their boxes' overlap.
                    if (column(u) == c && row(v) == r)
                        meet(size_t(entries[size_t(x)]), size_t(entries[size_t(y)]));
                }
        }
}

class BevelLimit
{
  public:
    BevelLimit(const std::vector<FTLoop> &loops, float depth, float bevelDepth, float bevelAngle,
               double grid)
        : depth_(depth), bevelDepth_(bevelDepth), bevelAngle_(bevelAngle), grid_(grid)
    {
        for (const FTLoop &loop : loops) {
            const size_t n = loop.size();
            first_.push_back(points_.size());
            for (size_t k = 0; k < n; ++k)
                points_.push_back({loop[k], GetCreaseNormal(loop[(k + n - 1) % n], loop[k],
                                                            loop[(k + 1) % n])});
        }
        first_.push_back(points_.size());
        next_.resize(points_.size());
        for (size_t l = 0; l + 1 < first_.size(); ++l)
            for (size_t g = first_[l]; g < first_[l + 1]; ++g)
                next_[g] = g + 1 < first_[l + 1] ? g + 1 : first_[l];

        // Front and back bevels meet at half the depth at most.
        const double reach = std::fabs(double(bevelDepth) * std::cos(bevelAngle));
        meetInMiddle_ = reach > depth / 2.0;
        fullShare_ = meetInMiddle_ ? depth / 2.0 / reach : 1;
        share_.assign(points_.size(), fullShare_);
        rings_.resize(points_.size());
        for (size_t g = 0; g < points_.size(); ++g)
            place(g);
    }

    void limit()
    {
        const double offset = double(bevelDepth_) * std::sin(bevelAngle_);
        // Without an offset in the plane the sides are upright, as extruded.
        if (offset == 0 || !std::isfinite(offset))
            return;
        side_ = offset > 0 ? 1 : -1;
        for (int round = 0; round < kHalvings + kZeroRounds; ++round) {
            const std::vector<size_t> failing = faults();
            if (failing.empty())
                return;
            for (size_t g : failing) {
                share_[g] = round < kHalvings ? share_[g] / 2 : 0;
                place(g);
            }
        }
        if (faults().empty())
            return;
        std::fill(share_.begin(), share_.end(), 0.0);
        for (size_t g = 0; g < points_.size(); ++g)
            place(g);
    }

    std::vector<std::vector<FTBevelRing>> rings() const
    {
        std::vector<std::vector<FTBevelRing>> out;
        for (size_t l = 0; l + 1 < first_.size(); ++l)
            out.emplace_back(rings_.begin() + long(first_[l]), rings_.begin() + long(first_[l + 1]));
        return out;
    }

  private:
    struct LoopPoint {
        FTPoint at;
        FTPoint normal;
    };

    void place(size_t g)
    {
        FTBevelRing &ring = rings_[g];
        bevel_ring(points_[g].at.x, points_[g].at.y, points_[g].normal, depth_,
                   float(bevelDepth_ * share_[g]), bevelAngle_, ring.data(), grid_);
        // Exactly at half the depth, so that the middle band's corners are
        // one vertex each and the band vanishes.
        if (meetInMiddle_ && share_[g] == fullShare_)
            ring[1].z = ring[2].z = -depth_ / 2;
        // A bevel too shallow for float at a face's depth (at 90 degrees,
        // which float radians miss by a hair, the back ring rounds onto the
        // back face) would lay its band in that face's plane, over the cap
        // where the bevel cuts into the letter: it keeps the least depth
        // float holds there, at both faces alike.
        const bool offset = ring[1].x != ring[0].x || ring[1].y != ring[0].y;
        if (offset && (ring[1].z == 0 || ring[2].z == -depth_)) {
            const float least = depth_ - std::nextafter(depth_, 0.0f);
            ring[1].z = -least;
            ring[2].z = -depth_ + least;
        }
    }

    Point2 front(size_t g) const { return {rings_[g][0].x, rings_[g][0].y}; }
    Point2 inner(size_t g) const { return {rings_[g][1].x, rings_[g][1].y}; }

    // Whether the band from point g to the next is a convex quad on the
    // bevel's side (a triangle where one inner corner is on the loop).
    bool band_is_sound(size_t g) const
    {
        const size_t h = next_[g];
        // An offset lost to rounding leaves the inner corner above the front
        // one in a band that is no quad in the plane: the band folds.
        for (size_t k : {g, h})
            if (share_[k] != 0 && same_place(front(k), inner(k)))
                return false;
        Point2 corners[4];
        int count = 0;
        for (const Point2 &p : {front(g), front(h), inner(h), inner(g)})
            if (count == 0 || !same_place(corners[count - 1], p))
                corners[count++] = p;
        if (count > 1 && same_place(corners[count - 1], corners[0]))
            --count;
        if (count < 3)
            return false;
        for (int i = 0; i < count; ++i)
            if (exact::orient2d(corners[i], corners[(i + 1) % count], corners[(i + 2) % count]) !=
                side_)
                return false;
        return true;
    }

    // The points whose shares must shrink, each once.
    std::vector<size_t> faults() const
    {
        std::vector<char> failing(points_.size(), 0);
        std::vector<Segment> segments;
        segments.reserve(3 * points_.size());
        for (size_t g = 0; g < points_.size(); ++g) {
            const size_t h = next_[g];
            if (share_[g] == 0 && share_[h] == 0)
                continue; // the plain side of an extruded glyph
            if (!band_is_sound(g))
                failing[g] = failing[h] = 1;
        }
        auto add = [&](const End &a, const End &b, int owner0, int owner1) {
            if (!same_place(a.at, b.at))
                segments.push_back({a, b, {owner0, owner1}});
        };
        for (size_t g = 0; g < points_.size(); ++g) {
            const size_t h = next_[g];
            const End front_g = {front(g), 0}, inner_g = {inner(g), rings_[g][1].z};
            add(front_g, {front(h), 0}, -1, -1);
            if (share_[g] != 0 || share_[h] != 0)
                add(inner_g, {inner(h), rings_[h][1].z}, int(g), int(h));
            add(front_g, inner_g, int(g), -1);
        }
        close_pairs(segments, [&](size_t i, size_t j) {
            const Segment &s = segments[i], &t = segments[j];
            // The loops themselves are the caps' boundary: sound as given.
            if (s.owner[0] < 0 && t.owner[0] < 0)
                return;
            if (!segments_meet(s.a, s.b, t.a, t.b))
                return;
            for (const Segment *segment : {&s, &t})
                for (int owner : segment->owner)
                    if (owner >= 0)
                        failing[size_t(owner)] = 1;
        });
        markSharedInnerCorners(failing);
        for (size_t l = 0; l + 1 < first_.size(); ++l)
            markFolds(first_[l], first_[l + 1], failing);
        std::vector<size_t> out;
        for (size_t g = 0; g < points_.size(); ++g)
            if (failing[g] && share_[g] > 0)
                out.push_back(g);
        return out;
    }

    // Inner corners of points apart on the loops in one place at one depth
    // are one vertex of the solid, where its sides pinch together: both
    // fail. The segments meet only at that end, which the plane tests let
    // pass.
    void markSharedInnerCorners(std::vector<char> &failing) const
    {
        std::vector<size_t> order;
        for (size_t g = 0; g < points_.size(); ++g)
            if (share_[g] != 0)
                order.push_back(g);
        auto key = [this](size_t g) {
            return std::make_tuple(rings_[g][1].x, rings_[g][1].y, rings_[g][1].z);
        };
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return key(a) < key(b); });
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            const size_t g = order[i], k = order[i + 1];
            if (key(g) != key(k) || next_[g] == k || next_[k] == g)
                continue;
            failing[g] = failing[k] = 1;
        }
    }

    // The inner ring of loop points first ... end - 1 turning right back on
    // itself, which no plane test sees: the wall standing on it (or, where
    // the bevels meet in the middle, the ridge) folds into a fin as tall as
    // the side. Shares that differ between neighbours make such spikes where
    // the bevel collapses: an inner corner halved alone juts back towards
    // the loop from among its neighbours' and returns. The largest shares
    // of the three places fail, so that they even out; where the loop
    // itself turns back as sharply, the letter has that spike.
    void markFolds(size_t first, size_t end, std::vector<char> &failing) const
    {
        // Runs of points whose inner corners share one place, from a point
        // whose place differs from its predecessor's.
        size_t start = end;
        for (size_t g = first; g < end && start == end; ++g)
            if (!same_place(inner(g), inner(g == first ? end - 1 : g - 1)))
                start = g;
        if (start == end)
            return; // the whole ring in one place
        std::vector<size_t> runs; // each run's first point
        for (size_t k = 0, g = start; k < end - first; ++k, g = next_[g])
            if (runs.empty() || !same_place(inner(g), inner(runs.back())))
                runs.push_back(g);
        const size_t count = runs.size();
        if (count < 3)
            return;
        // The points of run r: from runs[r] up to the next run's first.
        auto for_run = [&](size_t r, auto visit) {
            for (size_t g = runs[r]; g != runs[(r + 1) % count]; g = next_[g])
                visit(g);
        };
        for (size_t r = 0; r < count; ++r) {
            const size_t q = (r + count - 1) % count, s = (r + 1) % count;
            if (!folds_back(inner(runs[q]), inner(runs[r]), inner(runs[s])))
                continue;
            bool letterTurnsBack = false;
            for_run(r, [&](size_t g) {
                const size_t before = g == first ? end - 1 : g - 1;
                letterTurnsBack |= folds_back(front(before), front(g), front(next_[g]));
            });
            if (letterTurnsBack)
                continue;
            double largest = 0;
            for (size_t run : {q, r, s})
                for_run(run, [&](size_t g) { largest = std::max(largest, share_[g]); });
            for (size_t run : {q, r, s})
                for_run(run, [&](size_t g) {
                    if (share_[g] == largest)
                        failing[g] = 1;
                });
        }
    }

    float depth_, bevelDepth_, bevelAngle_;
    double grid_;
    bool meetInMiddle_ = false;
    double fullShare_ = 1;
    int side_ = 1;
    std::vector<LoopPoint> points_;
    // Loop l's points are first_[l] ... first_[l + 1] - 1.
    std::vector<size_t> first_;
    std::vector<size_t> next_;
    std::vector<double> share_;
    std::vector<FTBevelRing> rings_;
};

} // namespace

std::vector<std::vector<FTBevelRing>> bevel_rings(const std::vector<FTLoop> &loops, float depth,
                                                  float bevelDepth, float bevelAngle, double grid)
{
    BevelLimit limit(loops, depth, bevelDepth, bevelAngle, grid);
    limit.limit();
    return limit.rings();
}
