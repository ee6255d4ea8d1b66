// delaunay_triangulation.cpp: the Delaunay triangles of plane points as the
// lower faces of the convex hull of the points lifted onto the paraboloid
// w = u^2 + v^2, built by the shared incremental hull with exact signs.
//
// Based on:
// - K. Q. Brown, "Voronoi diagrams from convex hulls", Information
//   Processing Letters 9(5), 1979 (the lifting map).
#include "modelling/incremental_hull.h"
#include "model/alloc.h"
#include "modelling/delaunay.h"
#include "modelling/exact_predicates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {

// A point of the table with its lifted coordinate left implicit: the sign
// of a lifted volume is the in-circle sign of the plane points, the lifted
// points of three distinct plane points are never collinear.
struct LiftedKernel {
    using Point = exact::Point2;
    // The volume of the lifted face (a, b, c) against p's lifted point.
    static int volume_sign(const Point &a, const Point &b, const Point &c, const Point &p)
    {
        return exact::incircle(a, b, c, p);
    }
    static bool collinear(const Point &a, const Point &b, const Point &c)
    {
        return same(a, b) || same(b, c) || same(a, c);
    }
    static bool same(const Point &a, const Point &b) { return a.u == b.u && a.v == b.v; }
};

// The same kernel, writing a line per face tested (the -debug trace).
struct TracingKernel : LiftedKernel {
    static int volume_sign(const Point &a, const Point &b, const Point &c, const Point &p)
    {
        const int sign = LiftedKernel::volume_sign(a, b, c, p);
        fprintf(stderr, "faddr: %6lx   paddr: %6lx   Vol = %d\n", address_of(&a), address_of(&p),
                sign);
        return sign;
    }
};

struct PlaneKey {
    double u, v;
    bool operator==(const PlaneKey &other) const { return u == other.u && v == other.v; }
};
struct PlaneKeyHash {
    size_t operator()(const PlaneKey &key) const
    {
        uint64_t bits[2];
        std::memcpy(&bits[0], &key.u, sizeof(double));
        std::memcpy(&bits[1], &key.v, sizeof(double));
        uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1];
        return size_t(h ^ (h >> 31));
    }
};

void dump(const std::vector<exact::Point2> &points, const std::vector<int> &numbers,
          const std::vector<std::array<int, 3>> &faces)
{
    if (points.empty())
        return;
    fprintf(stderr, "\nHead vertex %d = %6lx :\n", numbers[0], address_of(&points[0]));
    fprintf(stderr, "Vertex List\n");
    for (size_t i = 0; i < points.size(); i++) {
        fprintf(stderr, "  addr %6lx\t", address_of(&points[i]));
        fprintf(stderr, "  vnum %4d", numbers[i]);
        fprintf(stderr, "   (%g,%g,%g)\n", points[i].u, points[i].v,
                points[i].u * points[i].u + points[i].v * points[i].v);
    }
    fprintf(stderr, "Face List\n");
    for (const auto &face : faces)
        fprintf(stderr, "  vert:%4d%4d%4d\n", numbers[face[0]], numbers[face[1]],
                numbers[face[2]]);
}

// The hull of the lifted points; faces as point numbers of the table.
template <class Kernel>
incremental_hull::Status lifted_hull(const std::vector<exact::Point2> &points,
                                     std::vector<std::array<int, 3>> &faces)
{
    incremental_hull::Hull<Kernel> hull(points);
    incremental_hull::Status status = hull.first_simplex();
    if (status != incremental_hull::Status::done)
        return status;
    if (debug)
        fprintf(stderr, "DoubleTriangle: finished. Head repositioned at v3.\n");
    status = hull.add_remaining();
    if (status == incremental_hull::Status::done)
        faces = hull.faces();
    return status;
}

// All points on one circle: the lifted points are coplanar, so no hull
// exists, but every triangulation of their convex polygon is Delaunay. A
// fan from the lowest point over the polygon, counter-clockwise. Results:
// false when the points lie on one line.
bool fan_over_circle(const std::vector<exact::Point2> &points,
                     std::vector<std::array<int, 3>> &triangles)
{
    std::vector<int> order(points.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return points[a].u < points[b].u || (points[a].u == points[b].u && points[a].v < points[b].v);
    });
    const exact::Point2 &first = points[order.front()], &last = points[order.back()];
    std::vector<int> ring{order.front()}, upper;
    for (size_t i = 1; i + 1 < order.size(); i++) {
        const int side = exact::orient2d(first, last, points[order[i]]);
        if (side == 0)
            return false; // a line meets a circle twice: all points on the line
        (side < 0 ? ring : upper).push_back(order[i]);
    }
    ring.push_back(order.back());
    ring.insert(ring.end(), upper.rbegin(), upper.rend());
    if (ring.size() < 3)
        return false;
    for (size_t i = 1; i + 1 < ring.size(); i++)
        triangles.push_back({ring[0], ring[i], ring[i + 1]});
    return true;
}

} // namespace

bool delaunay_triangulate(const std::vector<exact::Point2> &points,
                          std::vector<std::array<int, 3>> &triangles)
{
    // One table entry per distinct position, numbered by its first point.
    std::vector<exact::Point2> distinct;
    std::vector<int> number;
    std::unordered_map<PlaneKey, int, PlaneKeyHash> seen;
    seen.reserve(points.size());
    for (size_t i = 0; i < points.size(); i++) {
        const exact::Point2 &p = points[i];
        if (!std::isfinite(p.u) || !std::isfinite(p.v))
            continue;
        // +0.0 so that -0 and 0 share one key.
        if (seen.emplace(PlaneKey{p.u + 0.0, p.v + 0.0}, int(distinct.size())).second) {
            distinct.push_back(p);
            number.push_back(int(i));
        }
    }
    triangles.clear();
    std::vector<std::array<int, 3>> faces;
    const incremental_hull::Status status = debug ? lifted_hull<TracingKernel>(distinct, faces)
                                                  : lifted_hull<LiftedKernel>(distinct, faces);
    if (status == incremental_hull::Status::out_of_memory)
        throw std::bad_alloc();
    if (status == incremental_hull::Status::collinear)
        return false; // fewer than three positions
    if (status == incremental_hull::Status::coplanar) {
        if (!fan_over_circle(distinct, faces))
            return false;
        for (auto &face : faces)
            std::swap(face[1], face[2]); // as a lower face: clockwise
    }
    if (debug)
        dump(distinct, number, faces);
    // A lower face is seen from below: clockwise from above, and reversed
    // here. A face over points of one line (vertical) is not lower.
    for (const auto &face : faces)
        if (exact::orient2d(distinct[face[0]], distinct[face[1]], distinct[face[2]]) < 0)
            triangles.push_back({number[face[0]], number[face[2]], number[face[1]]});
    return !triangles.empty();
}
