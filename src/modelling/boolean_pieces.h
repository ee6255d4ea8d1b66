// boolean_pieces.h: the surfaces a boolean result is first made of, before
// the pieces of each cut surface are merged back (de_triangulate).
#pragma once

#include "model/vertex.h"
#include "model/vertex_places.h"

#include <vector>

struct Surface;
class VorlObject;

// A piece of a cut surface: a new triangle over a, b and c with the
// source's properties and the source in its index word, at the head of the
// target's surfaces. Nothing for a missing corner or two at one vertex.
void add_cut_piece(VorlObject *target, Surface *source, Vertex *a, Vertex *b, Vertex *c);

// Surfaces the cutting left whole, copied with their texture coordinates
// onto the target's vertices at their corners' points (found or made
// through at_point), each source vertex looked up once.
class WholeSurfaceCopies {
public:
    WholeSurfaceCopies(VorlObject *target, VertexAtPoint &at_point)
        : target_(target), at_point_(at_point)
    {
    }
    // The copy, reversed when asked, at the head of the target's surfaces.
    void copy(Surface *source, bool reversed);

private:
    Vertex *vertex_for(Vertex *source);
    VorlObject *target_;
    VertexAtPoint &at_point_;
    VertexPlaces sources_;
    std::vector<Vertex *> reused_;
};
