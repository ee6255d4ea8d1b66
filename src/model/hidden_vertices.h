// hidden_vertices.h: the vertices that only hidden surfaces use
#pragma once

#include "model/plugin_api.h"

#include <unordered_map>
#include <unordered_set>

class VorlObject;

// The vertices of one object that some surface uses and every surface
// using them is hidden (hidden_vertices.cpp). They go with their surfaces:
// neither drawn as points nor selected until one of those is shown. A
// vertex on a shown surface, and a vertex no surface uses (a loose point),
// are not held.
//
// Found in one pass over the object's surfaces, and one over their
// corners and one over its vertices only when one of them is hidden, so
// that an object without hidden surfaces pays one read of a flag per
// surface. Valid until the object's surfaces or their hidden flags change.
class HiddenVertices {
public:
    explicit HiddenVertices(const VorlObject *object);
    bool holds(const Vertex *vertex) const
    {
        return !vertices_.empty() && vertices_.count(vertex) != 0;
    }
    bool empty() const { return vertices_.empty(); }

private:
    std::unordered_set<const Vertex *> vertices_;
};

// HiddenVertices of vertices from any objects: each owner's found once, the
// first time one of its vertices is asked about. A vertex without an owner
// is not held.
class HiddenVerticesByOwner {
public:
    bool holds(const Vertex *vertex);

private:
    std::unordered_map<const VorlObject *, HiddenVertices> owners_;
    // Lists of vertices run by owner: the last one found saves the lookup.
    const VorlObject *last_owner_ = nullptr;
    const HiddenVertices *last_ = nullptr;
};
