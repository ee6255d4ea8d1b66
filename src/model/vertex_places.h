// vertex_places.h: vertices numbered for a while in their index words, so
// that tables about them are vectors rather than maps keyed by address.
#pragma once

#include "model/vertex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VorlObject;

// Numbers 0, 1, ... in order of first asking; every index word it takes is
// given back as it was when the numbering ends (except a freed vertex's).
// Only one numbering of a vertex may be alive at a time.
class VertexPlaces {
public:
    VertexPlaces() = default;
    // The object's vertices numbered first, in list order.
    explicit VertexPlaces(VorlObject *object);
    ~VertexPlaces();
    VertexPlaces(const VertexPlaces &) = delete;
    VertexPlaces &operator=(const VertexPlaces &) = delete;

    // The vertex's number, numbering it first when it has none.
    size_t place(Vertex *vertex)
    {
        const size_t at = size_t(vertex->index);
        if (at < places_.size() && places_[at].vertex == vertex)
            return at;
        return add(vertex);
    }
    size_t size() const { return places_.size(); }
    // How many the constructor numbered from the object's list.
    size_t listed() const { return listed_; }
    Vertex *vertex(size_t at) const { return places_[at].vertex; }
    // The vertex is about to be freed: its word is not given back.
    void forget(size_t at) { places_[at].freed = true; }

private:
    size_t add(Vertex *vertex);
    // Every word taken, as it was.
    void give_back();

    // One entry a vertex, so that a numbering short of memory for the
    // next one still knows every word it took.
    struct Place {
        Vertex *vertex;
        intptr_t saved;
        bool freed;
    };
    std::vector<Place> places_;
    size_t listed_ = 0;
};
