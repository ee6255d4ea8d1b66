// corner_neighbours.cpp: the corners either side of a corner of a surface's ring.
#include "model/vertex.h"
#include "modelling/divide.h"

namespace {

svertex_t *corner_in(listitem *link)
{
    return link ? static_cast<svertex_t *>(link->data) : nullptr;
}

// The link after link in the ring (the head after the last).
listitem *ring_next(Surface *s, listitem *link)
{
    return link->next ? link->next : s->corners;
}

} // namespace

extern "C" {

svertex_t *surface_get_next_svertex(Surface *s, Vertex *v)
{
    for (listitem *link = s ? s->corners : nullptr; link; link = link->next)
        if (corner_in(link)->vertex == v)
            return corner_in(ring_next(s, link));
    return nullptr;
}

svertex_t *surface_get_previous_svertex(Surface *s, Vertex *v)
{
    if (!s || !s->corners)
        return nullptr;
    listitem *previous = nullptr;
    for (listitem *link = s->corners; link; previous = link, link = link->next) {
        if (corner_in(link)->vertex != v)
            continue;
        if (previous)
            return corner_in(previous);
        // Before the first corner comes the last.
        while (link->next)
            link = link->next;
        return corner_in(link);
    }
    return nullptr;
}

svertex_t *surface_get_svertex_after(Surface *s, svertex_t *c)
{
    for (listitem *link = s ? s->corners : nullptr; link; link = link->next)
        if (link->data == c)
            return corner_in(ring_next(s, link));
    return nullptr;
}

} // extern "C"
