// vertex_places.cpp: the temporary numbering of vertices.
#include "model/vertex_places.h"

#include "model/object_class.h"

VertexPlaces::VertexPlaces(VorlObject *object)
{
    try {
        for (listitem *link = object->vertexlist; link; link = link->next)
            place(static_cast<Vertex *>(link->data));
    } catch (...) {
        // No destructor runs for a numbering never made.
        give_back();
        throw;
    }
    listed_ = places_.size();
}

VertexPlaces::~VertexPlaces()
{
    give_back();
}

void VertexPlaces::give_back()
{
    // Backwards, so that a word numbered twice over ends as it first was.
    for (size_t i = places_.size(); i-- > 0;)
        if (!places_[i].freed)
            places_[i].vertex->index = places_[i].saved;
}

size_t VertexPlaces::add(Vertex *vertex)
{
    places_.push_back({vertex, vertex->index, false});
    vertex->index = intptr_t(places_.size() - 1);
    return places_.size() - 1;
}
