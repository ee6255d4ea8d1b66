// primitive_surfaces.h: what the shape builders share: surfaces made over
// corners given with their texture coordinates (primitive_surfaces.cpp),
// vertices and surfaces put behind an object's ends and shapes given
// normals of their own (the same), and places in the views' planes
// (primitive_planes.cpp).
#pragma once

#include "model/list.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/primitives.h"
#include "model/surface.h"

#include <initializer_list>

namespace primitive_surfaces
{

struct Corner {
    Vertex *vertex;
    float u, v;
};

// A new surface of the type over the corners in order, with the other
// new-surface defaults and the given sidedness; NULL when memory runs out
// (the object_add_* calls then print their warning and add nothing).
Surface *make_surface(const Corner *corners, int count, int twosided = 1,
                      int type = SURFACE_POLYGON);
Surface *make_surface(std::initializer_list<Corner> corners, int twosided = 1,
                      int type = SURFACE_POLYGON);

constexpr float kPi = 3.14159265358979323846f;

// A coordinate by its axis (0 x, 1 y, 2 z).
float &component(point3_t &p, int axis);
float component(const point3_t &p, int axis);
float radians(float degrees);
point3_t midpoint(const point3_t &p, const point3_t &q);
// The point a along the plane's first axis and b along its second.
point3_t in_plane(int code, float a, float b);
// p with its first and / or second in-plane coordinate taken from q.
point3_t plane_corner(int code, const point3_t &p, const point3_t &q, bool first_from_q,
                      bool second_from_q);
// Half the extents of the box of p and q along the plane's two axes.
void plane_radii(int code, const point3_t &p, const point3_t &q, float *r1, float *r2);
// Two equal corners would make a shape without area: they become the
// corners of a unit square in the plane (the depth stays).
void widen_equal_corners(int code, point3_t *p, point3_t *q);

// A new vertex at p appended behind the ends (object_add_new_vertex), so
// that a shape of n parts costs n, not n * n, whatever the object holds.
// Results: the vertex; NULL (with the warning) when memory runs out.
Vertex *append_vertex(ObjectEnds &ends, const point3_t &p);
// object_add_surface behind the ends; a NULL surface gets the warning.
void append_surface(ObjectEnds &ends, Surface *surface);
// A new object of the name (NULL: unnamed); NULL when memory runs out.
VorlObject *new_named_object(const char *name);

// Where a shape's vertices go in the object's list: a shape built by
// prepending puts them in front, one built by appending behind.
enum class VertexPlace { kInFront, kBehind };

// Builds a shape into a scratch object with the object's crease angle,
// forces the scratch object's normals, then moves the shape into the object:
// the vertices to their place, the surfaces (prepended by every builder) in
// front, each list in its order. The shape's vertices are its own, so its
// normals are what forcing the whole object gives them, at the cost of the
// shape alone: a file of many shape lines for one object stays linear.
// Results: the object; NULL for a NULL object.
template <class Build>
VorlObject *add_with_own_normals(ObjectEnds &ends, VertexPlace place, Build build)
{
    VorlObject *object = ends.object();
    if (!object)
        return nullptr;
    VorlObject *shape = vorl_new_object();
    if (!shape)
        return nullptr;
    shape->crease = object->crease;
    build(shape);
    object_calc_normals_force(shape);

    for (listitem *link = shape->vertexlist; link; link = link->next)
        static_cast<Vertex *>(link->data)->owner = object;
    for (listitem *link = shape->surfacelist; link; link = link->next)
        static_cast<Surface *>(link->data)->owner = object;
    if (place == VertexPlace::kInFront)
        list_prepend_list(&object->vertexlist, shape->vertexlist);
    else
        ends.append_vertex_list(shape->vertexlist);
    list_prepend_list(&object->surfacelist, shape->surfacelist);
    object->numvert += shape->numvert;
    object->numsurface += shape->numsurface;
    object->geometry_changed = 1;
    object_changed(object);
    shape->vertexlist = shape->surfacelist = nullptr;
    shape->numvert = shape->numsurface = 0;
    object_free(shape);
    return object;
}

} // namespace primitive_surfaces
