// hidden_vertices.cpp: the vertices that only hidden surfaces use.
#include "model/hidden_vertices.h"

#include "model/object_class.h"
#include "model/vertex.h"

namespace {

const Surface *surface_at(const listitem *link)
{
    return static_cast<const Surface *>(link->data);
}

const Vertex *corner_vertex(const listitem *link)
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
    // The hidden surfaces' corners first, then every corner a shown surface
    // has taken out again: what is left has no shown surface.
    for (const listitem *link = object->surfacelist; link; link = link->next)
        if (surface_at(link)->hidden)
            for (const listitem *c = surface_at(link)->corners; c; c = c->next)
                vertices_.insert(corner_vertex(c));
    for (const listitem *link = object->surfacelist; link && !vertices_.empty();
         link = link->next)
        if (!surface_at(link)->hidden)
            for (const listitem *c = surface_at(link)->corners; c; c = c->next)
                vertices_.erase(corner_vertex(c));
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
