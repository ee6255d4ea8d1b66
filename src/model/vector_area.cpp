// vector_area.cpp: the vector area of a surface's corner ring.
#include "model/vector_area.h"

#include "model/vertex.h"

VectorArea surface_vector_area(const Surface *surface)
{
    VectorArea area;
    for (const listitem *link = surface->corners; link; link = link->next) {
        // The last corner pairs with the first, so the closing edge is summed too; a one-corner
        // ring adds an edge to itself, which adds zero, and an empty ring gives zero.
        const listitem *next = link->next ? link->next : surface->corners;
        area.add_edge(static_cast<const svertex_t *>(link->data)->vertex->position,
                      static_cast<const svertex_t *>(next->data)->vertex->position);
    }
    return area;
}
