// primitive_surfaces.cpp: the building blocks of the shapes: surfaces over
// corners, vertices and surfaces behind an object's ends, named objects.
#include "model/primitive_surfaces.h"

#include "model/vertex.h"

namespace primitive_surfaces
{

Surface *make_surface(const Corner *corners, int count, int twosided, int type)
{
    Surface *surface = new_surface();
    if (!surface)
        return nullptr;
    surface_set_type(surface, type);
    surface_set_twosided(surface, twosided);
    listitem *tail = nullptr;
    for (int i = 0; i < count; i++) {
        const Corner &c = corners[i];
        if (listitem *added = surface_add_vertex_fast(surface, c.vertex, c.u, c.v, tail))
            tail = added;
    }
    return surface;
}

Surface *make_surface(std::initializer_list<Corner> corners, int twosided, int type)
{
    return make_surface(corners.begin(), int(corners.size()), twosided, type);
}

// A new vertex at p appended behind the ends (object_add_new_vertex), so
// that a shape of n parts costs n, not n * n, whatever the object holds.
// Results: the vertex; NULL (with the warning) when memory runs out.
Vertex *append_vertex(ObjectEnds &ends, const point3_t &p)
{
    Vertex *vertex = new_vertex_set(p.x, p.y, p.z);
    if (!ends.add_vertex(vertex)) {
        vertex_free(vertex);
        return nullptr;
    }
    return vertex;
}

// object_add_surface behind the ends; a NULL surface gets the warning.
void append_surface(ObjectEnds &ends, Surface *surface)
{
    if (!ends.add_surface(surface))
        surface_free(surface);
}

VorlObject *new_named_object(const char *name)
{
    VorlObject *object = vorl_new_object();
    if (object && name)
        object_set_name(object, name);
    return object;
}

} // namespace primitive_surfaces
