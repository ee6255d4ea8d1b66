// cgal_peer.h: CGAL's exact corefinement as the peer of the boolean
// modeller. Kept apart from the tests so that CGAL is compiled once.
#pragma once

#include <array>
#include <vector>

namespace cgal_peer {

struct TriangleMesh {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<int, 3>> triangles;
};

enum class Operation { kUnion, kIntersection, kDifference };

// The volume of a op b by CGAL's corefinement in exact arithmetic; a NaN
// when CGAL cannot do it (an input that is not a closed solid).
double boolean_volume(const TriangleMesh &a, const TriangleMesh &b, Operation op);

} // namespace cgal_peer
