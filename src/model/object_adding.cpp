// object_adding.cpp: adding vertices and surfaces to an object.
#include "model/object.h"

#include "model/alloc.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/object_internal.h"
#include "model/plugin_boundary.h"
#include "model/subdivision_level.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <cstdio>
#include <unordered_set>

using namespace object_internal;

namespace {

// Shared bookkeeping for each vertex actually linked: it takes ownership, bumps numvert, flags
// geometry_changed and notifies, so every add path that links a vertex keeps numvert in step with
// the links it added.
void take_vertex(VorlObject *object, Vertex *vertex)
{
    vertex->owner = object;
    object->numvert++;
    object->geometry_changed = 1;
    object_changed(object);
}

// The surface counterpart of take_vertex, bumping numsurface instead of numvert.
void take_surface(VorlObject *object, Surface *surface)
{
    surface->owner = object;
    object->numsurface++;
    object->geometry_changed = 1;
    object_changed(object);
}

// Creates a vertex at the point's coordinates and prepends it. The point is read without a check,
// so callers test it for NULL first.
Vertex *add_new_vertex_head(VorlObject *object, point3_t *point)
{
    Vertex *vertex = new_vertex_set(point->x, point->y, point->z);
    object_add_vertex_head(object, vertex);
    return vertex;
}

// uv holds one (u, v) pair per corner, in the order a, b, c. The holder keeps the new surface
// until it has been prepended, then gives it up with release(), so the returned surface belongs to
// the object's list.
Surface *add_triangle(VorlObject *object, Vertex *a, Vertex *b, Vertex *c, const float uv[6])
{
    SurfaceMade surface(new_surface());
    surface_add_vertex(surface.get(), a, uv[0], uv[1]);
    surface_add_vertex(surface.get(), b, uv[2], uv[3]);
    surface_add_vertex(surface.get(), c, uv[4], uv[5]);
    object_add_surface_head(object, surface.get());
    return surface.release();
}

} // namespace

// ---------------------------------------------------------------------------
// Adding vertices and surfaces
// ---------------------------------------------------------------------------

listitem *object_add_vertex(VorlObject *object, Vertex *vertex)
{
    // Returning before any list call leaves the list, the counts and geometry_changed untouched.
    if (!vertex) {
        say("warning - attempt to add null point to object");
        return nullptr;
    }
    // list_add_item appends at the end. The returned link can seed the tail of the _fast variants.
    listitem *link = list_add_item(&object->vertexlist, vertex);
    take_vertex(object, vertex);
    return link;
}

listitem *object_add_surface(VorlObject *object, Surface *surface)
{
    if (!surface) {
        say("warning - attempt to add null surface to object");
        return nullptr;
    }
    listitem *link = list_add_item(&object->surfacelist, surface);
    take_surface(object, surface);
    return link;
}

void object_add_vertex_head(VorlObject *object, Vertex *vertex)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        if (!vertex) {
            say("warning - attempt to add null point to object");
            return;
        }
        // Prepending costs nothing however long the list is, unlike the append in
        // object_add_vertex.
        list_add_item_head(&object->vertexlist, vertex);
        take_vertex(object, vertex);
    });
}

void object_add_surface_head(VorlObject *object, Surface *surface)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        if (!surface) {
            say("warning - attempt to add null surface to object");
            return;
        }
        list_add_item_head(&object->surfacelist, surface);
        take_surface(object, surface);
    });
}

listitem *vorl_object_add_vertex_fast(VorlObject *object, Vertex *vertex, listitem *tail)
{
    if (!vertex) {
        say("warning - attempt to add null point to object");
        return nullptr;
    }
    listitem *link = list_add_item_fast(&object->vertexlist, tail, vertex);
    take_vertex(object, vertex);
    return link;
}

listitem *object_add_surface_fast(VorlObject *object, Surface *surface, listitem *tail)
{
    if (!surface) {
        say("warning - attempt to add null surface to object");
        return nullptr;
    }
    listitem *link = list_add_item_fast(&object->surfacelist, tail, surface);
    take_surface(object, surface);
    return link;
}

// Only non-NULL items are counted, but each item is passed on, so a NULL one still prints its
// warning. Prepending in list order reverses the items: a, b, c end up as c, b, a ahead of the old
// vertices.
int object_add_vertices(VorlObject *object, listitem *vertices)
{
    return plugin_boundary<int>(__builtin_return_address(0), 0, [&]() -> int {
        int added = 0;
        for (listitem *link = vertices; link; link = link->next) {
            if (link->data)
                added++;
            object_add_vertex_head(object, (Vertex *)link->data);
        }
        return added;
    });
}

void object_add_vertices_unique(VorlObject *object, listitem *vertices)
{
    // The set of held vertices makes each membership test constant time instead of a walk of
    // vertexlist per item.
    std::unordered_set<Vertex *> held;
    for (listitem *link = object->vertexlist; link; link = link->next)
        held.insert((Vertex *)link->data);
    listitem *tail = list_end(object->vertexlist);
    for (listitem *link = vertices; link; link = link->next) {
        Vertex *vertex = (Vertex *)link->data;
        if (!vertex) {
            say("warning - attempt to add null point to object");
            continue;
        }
        // Ownership is set even for a vertex the object already holds, which is then skipped.
        vertex->owner = object;
        // The insert also records each new vertex, so a vertex listed twice is appended only once.
        if (!held.insert(vertex).second)
            continue;
        // Each append hangs behind the previous one, starting from the end found once above.
        tail = list_add_item_fast(&object->vertexlist, tail, vertex);
        take_vertex(object, vertex);
    }
}

void object_add_surfaces(VorlObject *object, listitem *surfaces)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        // Prepending reverses the listed order, as in object_add_vertices, and NULL items only
        // warn.
        for (listitem *link = surfaces; link; link = link->next)
            object_add_surface_head(object, (Surface *)link->data);
    });
}

int vorl_object_add_vertices_from_float_array(VorlObject *object, float *coordinates, int count)
{
    // With numvert 5 and count 2, the result is 5 and the new vertices sit at positions 5 and 6.
    // With a count of 0 or less, nothing is added and numvert is returned.
    int first = object->numvert;
    listitem *tail = list_end(object->vertexlist);
    for (int i = 0; i < count; i++) {
        // coordinates must hold 3 * count floats, read as consecutive x, y, z triples.
        float *xyz = coordinates + 3 * i;
        tail = vorl_object_add_vertex_fast(object, new_vertex_set(xyz[0], xyz[1], xyz[2]), tail);
    }
    return first;
}

Vertex *object_add_new_vertex(VorlObject *object, point3_t *point)
{
    if (!point) {
        say("warning - attempt to add null point to object");
        return nullptr;
    }
    Vertex *vertex = new_vertex_set(point->x, point->y, point->z);
    object_add_vertex(object, vertex);
    return vertex;
}

Vertex *object_add_new_vertex_head(VorlObject *object, point3_t *point)
{
    if (!point) {
        say("warning object_add_new_vertex_head - attempt to add null point to object");
        return nullptr;
    }
    return add_new_vertex_head(object, point);
}

Vertex *object_add_new_vertex_reuse_status(VorlObject *object, point3_t *point, int *status)
{
    if (!point) {
        say("warning - attempt to add null point to object");
        return nullptr;
    }
    // An exact match is returned without any change to the object. Otherwise the new vertex goes
    // to the head, not the end.
    if (Vertex *existing = object_find_vertex_point(object, point)) {
        if (status)
            *status = 0;
        return existing;
    }
    if (status)
        *status = 1;
    return add_new_vertex_head(object, point);
}

Vertex *object_add_new_vertex_reuse(VorlObject *object, point3_t *point)
{
    return plugin_boundary<Vertex *>(__builtin_return_address(0), nullptr, [&]() -> Vertex * {
        return object_add_new_vertex_reuse_status(object, point, nullptr);
    });
}

Vertex *object_add_new_vertex_reuse_close(VorlObject *object, point3_t *point)
{
    if (!point) {
        say("warning - attempt to add null point to object");
        return nullptr;
    }
    // The exact search runs first, so an exact vertex wins over an earlier one that is only within
    // 0.0001.
    if (Vertex *existing = object_find_vertex_point(object, point))
        return existing;
    if (Vertex *close = object_find_vertex_point_close(object, point))
        return close;
    return add_new_vertex_head(object, point);
}

Surface *vorl_object_add_triangle(VorlObject *object, Vertex *a, Vertex *b, Vertex *c)
{
    // Static, so the all-zero coordinates are not rebuilt on each call.
    static const float kNoUv[6] = {0, 0, 0, 0, 0, 0};
    return add_triangle(object, a, b, c, kNoUv);
}

Surface *vorl_object_add_triangle_uv(VorlObject *object, Vertex *a, Vertex *b, Vertex *c, float u1,
                                     float v1, float u2, float v2, float u3, float v3)
{
    // Packed in corner order so that add_triangle reads u1, v1 for a, u2, v2 for b and u3, v3 for
    // c.
    const float uv[6] = {u1, v1, u2, v2, u3, v3};
    return add_triangle(object, a, b, c, uv);
}
