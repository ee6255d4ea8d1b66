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

// What CGAL finds wrong with a triangle mesh, by exact predicates.
struct MeshFaults {
    // Triangles CGAL could not join into an oriented 2-manifold: an edge
    // walked twice the same way or by more than two triangles.
    int rejected_triangles = 0;
    bool closed = false;
    // Triangles whose corners are collinear (zero area).
    int degenerate_triangles = 0;
    // Pairs of distinct triangles that meet other than at the edges and
    // corners they share (0 unless asked for).
    int intersecting_pairs = 0;
};
// The search for crossing triangles is most of the time: asked for apart.
MeshFaults mesh_faults(const TriangleMesh &mesh, bool find_intersections);

} // namespace cgal_peer
