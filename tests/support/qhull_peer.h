// qhull_peer.h: runs Qhull's programs (qconvex, qdelaunay; package qhull-bin)
// on a point table and parses their answers, as a peer for the geometry tests.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "vorl_plugin.h"

namespace qhull_peer {

// The convex hull of a point table: the numbers (positions in the table) of
// the hull's vertices, sorted ascending, and its volume. error is "" on
// success, else says what failed (a missing program, a degenerate input
// that Qhull refused, an answer that could not be read).
struct Hull {
    std::vector<int> vertices;
    double volume = 0;
    std::string error;
};

// qconvex Fx (the extreme points) with s FA (the summary's "Approximate
// volume"). Qhull merges coplanar facets, so points on a face or an edge
// that are not corners are never vertices.
Hull qconvex(const std::vector<std::array<double, 3>> &points);
Hull qconvex(const std::vector<point3_t> &points);

// The Delaunay triangles of 2D points as triples of point numbers, in
// Qhull's order. Run as qdelaunay i Qt Qz: Qt splits non-simplicial
// regions (four or more cocircular points) into triangles, Qz adds a point
// at infinity so that cocircular or cospherical input is accepted; the
// triangles are then a valid triangulation but not the only one.
struct Triangulation {
    std::vector<std::array<int, 3>> triangles;
    std::string error;
};
Triangulation qdelaunay(const std::vector<std::array<double, 2>> &points);

} // namespace qhull_peer
