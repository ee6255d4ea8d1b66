// mesh_folds.cpp: fins and folds of a triangle mesh, with corners told
// apart by place, not by index: CGAL's exact predicates for triangles in
// one plane, the angle between their faces for those all but in one.
#include "mesh_folds.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace cgal_peer {

namespace {

using Point = CGAL::Exact_predicates_inexact_constructions_kernel::Point_3;
using Place = std::array<double, 3>;

// Two triangles on the edge p q, with the other corners r and s, folded
// onto each other: in one plane on one side of the edge, or as good as:
// their faces open by less than this angle (radians). A fin of a wall 8
// units tall opened by a third of a degree.
constexpr double kFoldAngle = 2 * M_PI / 180;

// The part of b - a square to the unit vector along.
std::array<double, 3> across(const Point &a, const Point &b, const std::array<double, 3> &along)
{
    const double d[3] = {b.x() - a.x(), b.y() - a.y(), b.z() - a.z()};
    const double on = d[0] * along[0] + d[1] * along[1] + d[2] * along[2];
    return {d[0] - on * along[0], d[1] - on * along[1], d[2] - on * along[2]};
}

bool folded(const Point &p, const Point &q, const Point &r, const Point &s)
{
    if (CGAL::collinear(p, q, r) || CGAL::collinear(p, q, s))
        return false; // zero area: the closed check's to tell
    if (CGAL::coplanar(p, q, r, s))
        return CGAL::coplanar_orientation(p, q, r, s) == CGAL::POSITIVE;
    const double e[3] = {q.x() - p.x(), q.y() - p.y(), q.z() - p.z()};
    const double length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    const std::array<double, 3> along = {e[0] / length, e[1] / length, e[2] / length};
    const std::array<double, 3> u = across(p, r, along), v = across(p, s, along);
    const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
    const double sine = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
    return std::atan2(sine, dot) < kFoldAngle;
}

} // namespace

FoldFaults fold_faults(const TriangleMesh &mesh)
{
    FoldFaults faults;
    // Indices of the points by place: one index for points in one place.
    std::map<Place, int> place_index;
    std::vector<int> place_of(mesh.points.size());
    for (size_t i = 0; i < mesh.points.size(); ++i)
        place_of[i] = place_index.emplace(mesh.points[i], int(place_index.size())).first->second;

    std::map<std::array<int, 3>, int> corner_sets;
    // Each edge by its two places, low first, with the triangles on it.
    std::map<std::pair<int, int>, std::vector<size_t>> edges;
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        std::array<int, 3> corners;
        for (int k = 0; k < 3; ++k)
            corners[k] = place_of[size_t(mesh.triangles[t][k])];
        for (int k = 0; k < 3; ++k) {
            const int a = corners[k], b = corners[(k + 1) % 3];
            if (a != b)
                edges[{std::min(a, b), std::max(a, b)}].push_back(t);
        }
        std::sort(corners.begin(), corners.end());
        faults.fins += corner_sets[corners]++;
    }

    std::vector<Point> at(place_index.size());
    for (size_t i = 0; i < mesh.points.size(); ++i) {
        const auto &p = mesh.points[i];
        at[size_t(place_of[i])] = Point(p[0], p[1], p[2]);
    }
    // The place of the corner of triangle t on neither end of the edge.
    auto opposite = [&](size_t t, int a, int b) {
        for (int index : mesh.triangles[t])
            if (place_of[size_t(index)] != a && place_of[size_t(index)] != b)
                return place_of[size_t(index)];
        return -1;
    };
    for (const auto &[edge, triangles] : edges)
        for (size_t i = 0; i < triangles.size(); ++i)
            for (size_t j = i + 1; j < triangles.size(); ++j) {
                const int r = opposite(triangles[i], edge.first, edge.second);
                const int s = opposite(triangles[j], edge.first, edge.second);
                if (r < 0 || s < 0 || r == s)
                    continue; // a triangle with a corner twice, or a fin
                faults.folds += folded(at[size_t(edge.first)], at[size_t(edge.second)],
                                       at[size_t(r)], at[size_t(s)]);
            }
    return faults;
}

} // namespace cgal_peer
