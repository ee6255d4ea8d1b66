// boolean_weld.cpp: the points the cutting made closer together than single
// precision tells apart, made one before the results are read out in it.
#include "modelling/boolean_corefine.h"

#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace {

struct Point {
    BVertex *vertex;
    bool original; // a vertex of the objects, which stays where it is
};

struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey &o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
    size_t operator()(const CellKey &k) const
    {
        uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
        h = (h ^ uint64_t(k.y)) * 0xff51afd7ed558ccdull;
        h = (h ^ uint64_t(k.z)) * 0xc4ceb9fe1a85ec53ull;
        return size_t(h ^ (h >> 29));
    }
};

bool lexically_before(const Point3d_t &a, const Point3d_t &b)
{
    if (a.x != b.x)
        return a.x < b.x;
    if (a.y != b.y)
        return a.y < b.y;
    return a.z < b.z;
}

bool within(const Point3d_t &a, const Point3d_t &b, double distance)
{
    return std::fabs(a.x - b.x) <= distance && std::fabs(a.y - b.y) <= distance &&
           std::fabs(a.z - b.z) <= distance;
}

} // namespace

void weld_close_cut_points(BObject *a, int a_originals, BObject *b, int b_originals,
                           double distance)
{
    if (!(distance > 0) || !std::isfinite(distance))
        return;
    std::vector<Point> points;
    points.reserve(size_t(a->vertices.count) + size_t(b->vertices.count));
    for (int i = 0; i < a->vertices.count; i++)
        points.push_back({a->vertices.items[i], i < a_originals});
    for (int i = 0; i < b->vertices.count; i++)
        points.push_back({b->vertices.items[i], i < b_originals});
    // Cells as wide as the distance: the points within it of a point lie in
    // its cell or the 26 around it.
    auto cell_of = [distance](const Point3d_t &p) {
        return CellKey{int64_t(std::floor(p.x / distance)), int64_t(std::floor(p.y / distance)),
                       int64_t(std::floor(p.z / distance))};
    };
    std::unordered_map<CellKey, std::vector<int>, CellHash> cells;
    for (int i = 0; i < int(points.size()); i++)
        cells[cell_of(points[i].vertex->position)].push_back(i);

    // A new point goes to the nearest original point within the distance;
    // the others within the distance of each other become one, at the
    // least of their positions, so that the copies of a point of a cut in
    // both solids go to the same place.
    std::vector<int> parent(points.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&parent](int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<const BVertex *> to_original(points.size(), nullptr);
    for (int i = 0; i < int(points.size()); i++) {
        if (points[i].original)
            continue;
        const Point3d_t &p = points[i].vertex->position;
        const CellKey c = cell_of(p);
        double nearest = 0;
        std::vector<int> close;
        for (int64_t dx = -1; dx <= 1; dx++)
            for (int64_t dy = -1; dy <= 1; dy++)
                for (int64_t dz = -1; dz <= 1; dz++) {
                    auto found = cells.find({c.x + dx, c.y + dy, c.z + dz});
                    if (found == cells.end())
                        continue;
                    for (int j : found->second) {
                        const Point3d_t &q = points[j].vertex->position;
                        if (j == i || !within(p, q, distance))
                            continue;
                        if (!points[j].original) {
                            close.push_back(j);
                            continue;
                        }
                        const double d = point3d_dist(p, q);
                        const BVertex *&best = to_original[i];
                        if (!best || d < nearest ||
                            (d == nearest && lexically_before(q, best->position))) {
                            best = points[j].vertex;
                            nearest = d;
                        }
                    }
                }
        if (!to_original[i])
            for (int j : close)
                parent[root(j)] = root(i);
    }
    // The least position of each group of new points, then every new point
    // moved; originals found for a point win over its group.
    std::vector<const BVertex *> least(points.size(), nullptr);
    for (int i = 0; i < int(points.size()); i++) {
        if (points[i].original || to_original[i])
            continue;
        const BVertex *&at = least[root(i)];
        if (!at || lexically_before(points[i].vertex->position, at->position))
            at = points[i].vertex;
    }
    std::vector<Point3d_t> moved(points.size());
    for (int i = 0; i < int(points.size()); i++)
        if (!points[i].original)
            moved[i] = to_original[i] ? to_original[i]->position : least[root(i)]->position;
    for (int i = 0; i < int(points.size()); i++)
        if (!points[i].original)
            points[i].vertex->position = moved[i];
}
