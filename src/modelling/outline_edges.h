// outline_edges.h: the edges of a surfaces' outline, found from each end
// in constant time, for walks along the outline.
#pragma once

#include "model/edges.h"
#include "model/vertex.h"

#include <unordered_map>
#include <vector>

// The edges of an outline, and for each vertex the edges that end at it
// (in list order, edges from a vertex to itself left out), so that a walk
// along the outline takes constant time per step at ordinary vertices.
class OutlineEdges {
public:
    explicit OutlineEdges(listitem *edges)
    {
        for (listitem *e = edges; e; e = e->next)
            edges_.push_back(static_cast<VorlEdge_t *>(e->data));
        for (size_t i = 0; i < edges_.size(); i++) {
            VorlEdge_t *edge = edges_[i];
            if (edge->vertex1 == edge->vertex2)
                continue;
            at_[edge->vertex1].push_back(i);
            at_[edge->vertex2].push_back(i);
        }
    }

    size_t size() const { return edges_.size(); }
    VorlEdge_t *edge(size_t i) const { return edges_[i]; }

    // The first edge other than current with one end at vertex; *others
    // counts all such edges. Results: false when there is none.
    bool next(size_t current, Vertex *vertex, size_t *found, int *others) const
    {
        *others = 0;
        auto at = at_.find(vertex);
        if (at == at_.end())
            return false;
        for (size_t i : at->second)
            if (i != current && (*others)++ == 0)
                *found = i;
        return *others > 0;
    }

    static Vertex *other_end(const VorlEdge_t *edge, const Vertex *vertex)
    {
        return edge->vertex1 == vertex ? edge->vertex2 : edge->vertex1;
    }

private:
    std::vector<VorlEdge_t *> edges_;
    std::unordered_map<Vertex *, std::vector<size_t>> at_;
};
