// face_triangulation.h: a triangle of the plane triangulated afresh with
// points on its edges, points inside it and edges that must appear, by
// exact orientation and in-circle signs (a constrained Delaunay
// triangulation, built by insertion).
#pragma once

#include "modelling/exact_predicates.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class FaceTriangulation {
public:
    // Points are numbered in the order added; the first three are the
    // triangle's corners.
    int add_point(const exact::Point2 &p);
    // Starts with the corners' triangle. Results: false when the corners do
    // not turn counter-clockwise.
    bool start();
    // Puts point p into the boundary edge from point from to point to (its
    // direction around the triangle), without looking at p's position: p is
    // known to lie on that edge.
    void split_boundary(int from, int to, int p);
    // Puts point p where it lies. Results: false when it lies in no
    // triangle or on a point.
    bool insert_point(int p);
    // Makes the edge (a, b) part of the triangulation; points lying on it
    // split it. Results: false when it crosses an edge made so earlier.
    bool insert_edge(int a, int b);
    // The triangles, counter-clockwise.
    std::vector<std::array<int, 3>> triangles() const;

private:
    struct Triangle {
        int v[3];
        bool alive;
    };
    std::vector<exact::Point2> points_;
    std::vector<Triangle> triangles_;
    std::unordered_map<uint64_t, int> by_edge_; // directed edge -> triangle
    std::unordered_set<uint64_t> fixed_;        // undirected edges kept

    static uint64_t directed(int a, int b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }
    static uint64_t undirected(int a, int b) { return a < b ? directed(a, b) : directed(b, a); }
    int orient(int a, int b, int c) const;
    // The triangle with the directed edge (a, b); -1 when none.
    int across(int a, int b) const;
    int add(int a, int b, int c);
    void remove(int t);
    // Splits the triangle on the directed edge (from, to) at p. Results:
    // its third corner, -1 when there is no such triangle.
    int split_triangle(int from, int to, int p);
    void split_edge(int a, int b, int p);
    void legalize(int p, int a, int b);
    void fill_pocket(int a, int b, const std::vector<int> &chain, size_t from, size_t to);
};
