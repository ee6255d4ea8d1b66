// vertex_places.cpp: the temporary numbering of vertices.
#include "model/vertex_places.h"

#include "model/object_class.h"

VertexPlaces::VertexPlaces(VorlObject *object)
{
    for (listitem *link = object->vertexlist; link; link = link->next)
        place(static_cast<Vertex *>(link->data));
    listed_ = vertices_.size();
}

VertexPlaces::~VertexPlaces()
{
    // Backwards, so that a word numbered twice over ends as it first was.
    for (size_t i = vertices_.size(); i-- > 0;)
        if (!freed_[i])
            vertices_[i]->index = saved_[i];
}

size_t VertexPlaces::add(Vertex *vertex)
{
    // The three grow together: one that finds no memory leaves them all as
    // they were, so that the destructor reads no word past their ends.
    vertices_.push_back(vertex);
    try {
        saved_.push_back(vertex->index);
        freed_.push_back(0);
    } catch (...) {
        vertices_.pop_back();
        saved_.resize(vertices_.size());
        throw;
    }
    vertex->index = intptr_t(vertices_.size() - 1);
    return vertices_.size() - 1;
}
