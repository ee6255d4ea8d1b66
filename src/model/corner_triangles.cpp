// corner_triangles.cpp: ear cutting over a polygon's own corners, and the
// crossing test that keeps GLU's tessellator from outlines it would sweep
// for minutes.
#include "model/corner_triangles.h"

#include <algorithm>
#include <cmath>

// Based on:
// - D. Eberly, "Triangulation by Ear Clipping", 2002.
// - M. Shamos, D. Hoey, "Geometric Intersection Problems", 1976 (the
//   crossing test, here over a uniform grid instead of a sweep).

namespace
{

// Twice the signed area of the triangle a, b, c.
double turn(const PlanePoint &a, const PlanePoint &b, const PlanePoint &c)
{
    return (b.s - a.s) * (c.t - a.t) - (b.t - a.t) * (c.s - a.s);
}

bool same_place(const PlanePoint &a, const PlanePoint &b)
{
    return a.s == b.s && a.t == b.t;
}

// The point lies inside the triangle a, b, c (counter-clockwise) or on its
// border.
bool inside_or_on(const PlanePoint &a, const PlanePoint &b, const PlanePoint &c,
                  const PlanePoint &p)
{
    return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
}

// Containment tests an ear cutting may make before it cuts the rest
// without them: a tenth of a second.
constexpr long kEarWork = 20000000;

class EarCutter
{
  public:
    EarCutter(const std::vector<PlanePoint> &points, std::vector<uint32_t> *triangles)
        : p_(points), out_(triangles), prev_(points.size()), next_(points.size()),
          alive_(points.size(), 1)
    {
        const uint32_t n = (uint32_t)points.size();
        for (uint32_t i = 0; i < n; i++) {
            prev_[i] = (i + n - 1) % n;
            next_[i] = (i + 1) % n;
        }
        // Only a corner that does not turn left can lie inside an ear of a
        // simple polygon; the others never need testing. They are kept in
        // the cells of a uniform grid, so that an ear is tested against
        // those near it.
        std::vector<uint32_t> blockers;
        for (uint32_t i = 0; i < n; i++)
            if (corner_turn(i) <= 0)
                blockers.push_back(i);
        s0_ = t0_ = HUGE_VAL;
        double s1 = -HUGE_VAL, t1 = -HUGE_VAL;
        for (const PlanePoint &q : points) {
            s0_ = std::min(s0_, q.s);
            s1 = std::max(s1, q.s);
            t0_ = std::min(t0_, q.t);
            t1 = std::max(t1, q.t);
        }
        side_ = (int)std::min<double>(1024, std::ceil(std::sqrt((double)blockers.size())));
        side_ = std::max(side_, 1);
        s_scale_ = s1 > s0_ ? side_ / (s1 - s0_) : 0;
        t_scale_ = t1 > t0_ ? side_ / (t1 - t0_) : 0;
        cells_.resize((size_t)side_ * side_);
        for (uint32_t r : blockers)
            cells_[cell_of(column(points[r].s), row(points[r].t))].push_back(r);
    }

    void run()
    {
        uint32_t remaining = (uint32_t)p_.size();
        uint32_t v = 0;
        uint32_t misses = 0;
        while (remaining > 3) {
            const uint32_t q = next_[v];
            if (same_place(p_[prev_[v]], p_[v]) || same_place(p_[v], p_[q]) || is_ear(v)) {
                cut(v);
                remaining--;
                misses = 0;
                v = q;
                continue;
            }
            v = q;
            if (++misses < remaining)
                continue;
            // A whole round without an ear: only an outline that crosses
            // itself or folds onto itself gets here, and for it the test
            // that keeps ears inside is worth nothing.
            checked_ = false;
            v = forced_corner(v);
            const uint32_t after = next_[v];
            cut(v);
            remaining--;
            misses = 0;
            v = after;
        }
        out_->insert(out_->end(), {prev_[v], v, next_[v]});
    }

  private:
    double corner_turn(uint32_t v) const { return turn(p_[prev_[v]], p_[v], p_[next_[v]]); }

    int column(double s) const
    {
        return std::min(side_ - 1, std::max(0, (int)((s - s0_) * s_scale_)));
    }
    int row(double t) const
    {
        return std::min(side_ - 1, std::max(0, (int)((t - t0_) * t_scale_)));
    }
    size_t cell_of(int c, int r) const { return (size_t)r * side_ + c; }

    bool is_ear(uint32_t v)
    {
        if (corner_turn(v) <= 0)
            return false;
        if (work_ > kEarWork)
            checked_ = false;
        if (!checked_)
            return true;
        const PlanePoint &a = p_[prev_[v]], &b = p_[v], &c = p_[next_[v]];
        const int c0 = column(std::min({a.s, b.s, c.s})), c1 = column(std::max({a.s, b.s, c.s}));
        const int r0 = row(std::min({a.t, b.t, c.t})), r1 = row(std::max({a.t, b.t, c.t}));
        for (int r = r0; r <= r1; r++) {
            for (int col = c0; col <= c1; col++) {
                work_++;
                for (uint32_t x : cells_[cell_of(col, r)]) {
                    if (!alive_[x] || x == prev_[v] || x == v || x == next_[v])
                        continue;
                    work_++;
                    const PlanePoint &q = p_[x];
                    // A corner at the place of one of the ear's (a
                    // keyhole's two sides meet there) does not stop it.
                    if (same_place(q, a) || same_place(q, b) || same_place(q, c))
                        continue;
                    if (inside_or_on(a, b, c, q))
                        return false;
                }
            }
        }
        return true;
    }

    // The corner to cut when none is an ear: the first that turns left,
    // else the first that turns at all, else v.
    uint32_t forced_corner(uint32_t v) const
    {
        uint32_t turning = v;
        bool found_turning = false;
        uint32_t w = v;
        do {
            const double t = corner_turn(w);
            if (t > 0)
                return w;
            if (t < 0 && !found_turning) {
                turning = w;
                found_turning = true;
            }
            w = next_[w];
        } while (w != v);
        return turning;
    }

    void cut(uint32_t v)
    {
        const uint32_t a = prev_[v], c = next_[v];
        out_->insert(out_->end(), {a, v, c});
        next_[a] = c;
        prev_[c] = a;
        alive_[v] = 0;
    }

    const std::vector<PlanePoint> &p_;
    std::vector<uint32_t> *out_;
    std::vector<uint32_t> prev_, next_;
    std::vector<char> alive_;
    // The corners that can block an ear, by grid cell.
    std::vector<std::vector<uint32_t>> cells_;
    double s0_, t0_, s_scale_, t_scale_;
    int side_;
    long work_ = 0;
    bool checked_ = true; // ears are tested for corners inside
};

// GLU's choice of normal when none is given: the two corners farthest
// apart along the axis of the widest spread, and the corner that makes the
// largest triangle with them. Results: the axis the tessellator projects
// along, -1 when the corners lie on one line (it then has nothing to sweep
// that could cross).
int tessellator_axis(const point3_t *corners, size_t count)
{
    double low[3], high[3];
    size_t low_at[3] = {0, 0, 0}, high_at[3] = {0, 0, 0};
    for (int i = 0; i < 3; i++) {
        low[i] = HUGE_VAL;
        high[i] = -HUGE_VAL;
    }
    for (size_t k = 0; k < count; k++) {
        const double c[3] = {corners[k].x, corners[k].y, corners[k].z};
        for (int i = 0; i < 3; i++) {
            if (c[i] < low[i]) {
                low[i] = c[i];
                low_at[i] = k;
            }
            if (c[i] > high[i]) {
                high[i] = c[i];
                high_at[i] = k;
            }
        }
    }
    int axis = 0;
    if (high[1] - low[1] > high[0] - low[0])
        axis = 1;
    if (high[2] - low[2] > high[axis] - low[axis])
        axis = 2;
    if (low[axis] >= high[axis])
        return -1;
    const point3_t &v1 = corners[low_at[axis]], &v2 = corners[high_at[axis]];
    const double d1[3] = {double(v1.x) - v2.x, double(v1.y) - v2.y, double(v1.z) - v2.z};
    double normal[3] = {0, 0, 0};
    double largest = 0;
    for (size_t k = 0; k < count; k++) {
        const double d2[3] = {double(corners[k].x) - v2.x, double(corners[k].y) - v2.y,
                              double(corners[k].z) - v2.z};
        const double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                             d1[0] * d2[1] - d1[1] * d2[0]};
        const double length2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (length2 > largest) {
            largest = length2;
            std::copy(n, n + 3, normal);
        }
    }
    if (largest <= 0)
        return -1;
    int longest = 0;
    if (std::fabs(normal[1]) > std::fabs(normal[0]))
        longest = 1;
    if (std::fabs(normal[2]) > std::fabs(normal[longest]))
        longest = 2;
    return longest;
}

bool cross_inside(const PlanePoint &a, const PlanePoint &b, const PlanePoint &c,
                  const PlanePoint &d)
{
    const double c_side = turn(a, b, c), d_side = turn(a, b, d);
    if (!((c_side > 0 && d_side < 0) || (c_side < 0 && d_side > 0)))
        return false;
    const double a_side = turn(c, d, a), b_side = turn(c, d, b);
    return (a_side > 0 && b_side < 0) || (a_side < 0 && b_side > 0);
}

// Grid cells an outline of a million edges may fill, and pairs of edges it
// may compare, before the test gives up and answers "crossing".
constexpr size_t kCrossingCells = 8000000;
constexpr size_t kPairwiseCorners = 24;
constexpr size_t kCrossingPairs = 20000000;

// Edges are dropped into the cells of a uniform grid that they pass
// through and compared with those already there: an outline that crosses
// itself is usually caught within its first edges, a simple one costs a
// few cells per edge.
bool outline_crosses(const std::vector<PlanePoint> &p)
{
    const size_t n = p.size();
    // A small outline is quicker compared edge by edge than gridded.
    if (n <= kPairwiseCorners) {
        for (size_t i = 2; i < n; i++)
            for (size_t j = i == n - 1 ? 1 : 0; j + 1 < i; j++)
                if (cross_inside(p[i], p[(i + 1) % n], p[j], p[j + 1]))
                    return true;
        return false;
    }
    double s0 = HUGE_VAL, s1 = -HUGE_VAL, t0 = HUGE_VAL, t1 = -HUGE_VAL;
    for (const PlanePoint &q : p) {
        s0 = std::min(s0, q.s);
        s1 = std::max(s1, q.s);
        t0 = std::min(t0, q.t);
        t1 = std::max(t1, q.t);
    }
    if (!(s1 > s0) || !(t1 > t0))
        return false;
    const int side = (int)std::min<double>(1024, std::ceil(std::sqrt((double)n)));
    const double s_scale = side / (s1 - s0), t_scale = side / (t1 - t0);
    auto column = [&](double s) {
        return std::min(side - 1, std::max(0, (int)((s - s0) * s_scale)));
    };
    auto row = [&](double t) { return std::min(side - 1, std::max(0, (int)((t - t0) * t_scale))); };
    std::vector<std::vector<uint32_t>> cells((size_t)side * side);
    size_t filled = 0, pairs = 0;
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t i_next = (uint32_t)((i + 1) % n);
        const PlanePoint &a = p[i], &b = p[i_next];
        const PlanePoint &left = a.s <= b.s ? a : b, &right = a.s <= b.s ? b : a;
        const int c0 = column(left.s), c1 = column(right.s);
        for (int c = c0; c <= c1; c++) {
            // The edge's rows within this column.
            double ta = left.t, tb = right.t;
            if (right.s > left.s) {
                const double slope = (right.t - left.t) / (right.s - left.s);
                const double from = std::max(left.s, s0 + c / s_scale);
                const double to = std::min(right.s, s0 + (c + 1) / s_scale);
                ta = left.t + (from - left.s) * slope;
                tb = left.t + (to - left.s) * slope;
            }
            const int r0 = row(std::min(ta, tb)), r1 = row(std::max(ta, tb));
            for (int r = r0; r <= r1; r++) {
                std::vector<uint32_t> &cell = cells[(size_t)r * side + c];
                for (uint32_t j : cell) {
                    const uint32_t j_next = (uint32_t)((j + 1) % n);
                    if (j == i_next || j_next == i)
                        continue;
                    if (++pairs > kCrossingPairs || cross_inside(a, b, p[j], p[j_next]))
                        return true;
                }
                cell.push_back(i);
                if (++filled > kCrossingCells)
                    return true;
            }
        }
    }
    return false;
}

} // namespace

std::vector<PlanePoint> polygon_in_plane(const point3_t *corners, size_t count)
{
    double normal[3] = {0, 0, 0};
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (size_t k = 0; k < count; k++) {
        const point3_t &p = corners[k], &q = corners[(k + 1) % count];
        normal[0] += (double(p.y) - q.y) * (double(p.z) + q.z);
        normal[1] += (double(p.z) - q.z) * (double(p.x) + q.x);
        normal[2] += (double(p.x) - q.x) * (double(p.y) + q.y);
        const double c[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; i++) {
            low[i] = std::min(low[i], c[i]);
            high[i] = std::max(high[i], c[i]);
        }
    }
    int axis = 0;
    if (normal[0] == 0 && normal[1] == 0 && normal[2] == 0) {
        // No area to go by (a line, or a figure eight whose halves cancel):
        // the plane the corners spread most in.
        for (int i = 1; i < 3; i++)
            if (high[i] - low[i] < high[axis] - low[axis])
                axis = i;
    } else {
        for (int i = 1; i < 3; i++)
            if (std::fabs(normal[i]) > std::fabs(normal[axis]))
                axis = i;
    }
    std::vector<PlanePoint> points(count);
    double area = 0;
    for (size_t k = 0; k < count; k++) {
        const double c[3] = {corners[k].x, corners[k].y, corners[k].z};
        points[k] = {c[(axis + 1) % 3], c[(axis + 2) % 3]};
    }
    for (size_t k = 0; k < count; k++) {
        const PlanePoint &p = points[k], &q = points[(k + 1) % count];
        area += p.s * q.t - q.s * p.t;
    }
    if (area < 0)
        for (PlanePoint &p : points)
            p.t = -p.t;
    return points;
}

void corner_triangles(const std::vector<PlanePoint> &points, std::vector<uint32_t> *triangles)
{
    if (points.size() < 3)
        return;
    EarCutter(points, triangles).run();
}

bool tessellator_sees_crossing(const point3_t *corners, size_t count)
{
    if (count < 4)
        return false;
    const int axis = tessellator_axis(corners, count);
    if (axis < 0)
        return false;
    std::vector<PlanePoint> points(count);
    for (size_t k = 0; k < count; k++) {
        const double c[3] = {corners[k].x, corners[k].y, corners[k].z};
        points[k] = {c[(axis + 1) % 3], c[(axis + 2) % 3]};
    }
    return outline_crosses(points);
}
