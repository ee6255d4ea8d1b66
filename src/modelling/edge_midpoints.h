// edge_midpoints.h: a vertex at the middle of each of a set of edges, and
// the corners that put it into the surfaces bordering them (surface
// division and vertex insertion).
#pragma once

#include "model/edges.h"
#include "model/vertex.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

// An edge as an unordered pair of vertices.
using EdgeKey = std::pair<Vertex *, Vertex *>;

inline EdgeKey edge_key_of(Vertex *a, Vertex *b)
{
    return std::less<Vertex *>()(a, b) ? EdgeKey{a, b} : EdgeKey{b, a};
}

// A hash of a pair of addresses (an edge, a surface's corner at a vertex).
struct PointerPairHash {
    template <class A, class B> size_t operator()(const std::pair<A *, B *> &key) const
    {
        // Addresses of neighbouring records differ in a few middle bits
        // only: mix every bit into the whole word.
        uint64_t h = uint64_t(uintptr_t(key.first)) * 0x9E3779B97F4A7C15ull ^
                     uint64_t(uintptr_t(key.second));
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        return size_t(h ^ (h >> 29));
    }
};
using EdgeKeyHash = PointerPairHash;

// The edges (those from a vertex to itself left out) and the vertex each
// gets at its middle.
class EdgeMidpoints {
public:
    explicit EdgeMidpoints(listitem *edges);

    bool any_of_zero_length() const;
    // Whether the edge a-b is one of them.
    bool selected(Vertex *a, Vertex *b) const
    {
        return a != b && index_.count(edge_key_of(a, b));
    }
    // The edge's middle vertex (once made), or NULL.
    Vertex *middle(Vertex *a, Vertex *b) const
    {
        auto found = index_.find(edge_key_of(a, b));
        return found == index_.end() ? nullptr : middles_[found->second];
    }

    // Each edge, in list order, takes the first vertex of its object lying
    // exactly at its middle, else a new one put at the head of the object
    // and given to added. Every object's list is walked once.
    // Results: false when memory ran out.
    bool make_vertices(const std::function<void(Vertex *)> &added);

private:
    std::vector<VorlEdge_t *> edges_;
    std::unordered_map<EdgeKey, size_t, EdgeKeyHash> index_;
    std::vector<Vertex *> middles_;
};

// How many corners the surface gains from the edges of its ring.
int edge_midpoints_gained_corners(Surface *s, const EdgeMidpoints &midpoints);

// Puts a corner at the middle vertex into every edge of the surface's ring
// that has one (the closing edge's at the head), with the mean u, v and
// normal of the edge's ends. Results: false, the surface unchanged, when
// memory ran out.
bool edge_midpoints_insert(Surface *s, const EdgeMidpoints &midpoints);
