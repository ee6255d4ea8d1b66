// The vertex exactly at a point, found through a hash on the point's bits.
#include "model/object_class.h"
#include "model/vertex.h"

VertexAtPoint::VertexAtPoint(VorlObject *object)
{
    first_.reserve(size_t(object->numvert > 0 ? object->numvert : 0));
    for (listitem *link = object->vertexlist; link; link = link->next)
        add(static_cast<Vertex *>(link->data));
}

Vertex *VertexAtPoint::find(const point3_t &point) const
{
    PointKey key;
    if (!point_key_of(point, &key))
        return nullptr;
    auto found = first_.find(key);
    return found == first_.end() ? nullptr : found->second;
}

void VertexAtPoint::add(Vertex *vertex)
{
    PointKey key;
    if (point_key_of(vertex->position, &key))
        first_.emplace(key, vertex);
}

// A vertex made here is the only one at its point, so it is the first
// there wherever it stands in the list.
Vertex *VertexAtPoint::reuse(VorlObject *object, const point3_t &point)
{
    if (Vertex *existing = find(point))
        return existing;
    Vertex *vertex = new_vertex_set(point.x, point.y, point.z);
    if (!vertex)
        return nullptr;
    try {
        object_add_vertex_head(object, vertex);
    } catch (...) {
        vertex_free(vertex);
        throw;
    }
    add(vertex);
    return vertex;
}
