// hidden_vertices.cpp: the vertices that only hidden surfaces use.
#include "model/hidden_vertices.h"

#include "model/object_class.h"
#include "model/vertex.h"

namespace {

const Surface *surface_at(const listitem *link)
{
    return static_cast<const Surface *>(link->data);
}

Vertex *corner_vertex(const listitem *link)
{
    return static_cast<const svertex_t *>(link->data)->vertex;
}

} // namespace

HiddenVertices::HiddenVertices(const VorlObject *object)
{
    bool any_hidden = false;
    for (const listitem *link = object->surfacelist; link && !any_hidden; link = link->next)
        any_hidden = surface_at(link)->hidden;
    if (!any_hidden)
        return;
    // Each corner marks its vertex as on a shown or on a hidden surface;
    // the vertex list then takes the vertices with the second mark alone
    // and clears both (every corner's vertex is in its object's list).
    // Marks on the vertices themselves, not a table: the passes are bound
    // by reading the lists, and a table of half a model's vertices would
    // add as much again.
    for (const listitem *link = object->surfacelist; link; link = link->next) {
        const Surface *surface = surface_at(link);
        for (const listitem *c = surface->corners; c; c = c->next) {
            if (surface->hidden)
                corner_vertex(c)->on_hidden_surface = 1;
            else
                corner_vertex(c)->on_shown_surface = 1;
        }
    }
    for (const listitem *link = object->vertexlist; link; link = link->next) {
        Vertex *vertex = static_cast<Vertex *>(link->data);
        if (vertex->on_hidden_surface && !vertex->on_shown_surface)
            vertices_.insert(vertex);
        vertex->on_hidden_surface = 0;
        vertex->on_shown_surface = 0;
    }
}

bool HiddenVerticesByOwner::holds(const Vertex *vertex)
{
    const VorlObject *owner = vertex->owner;
    if (!owner)
        return false;
    if (owner != last_owner_) {
        last_ = &owners_.try_emplace(owner, owner).first->second;
        last_owner_ = owner;
    }
    return last_->holds(vertex);
}
