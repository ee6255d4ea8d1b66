// surface.cpp: surfaces, their corner lists and operations over lists of surfaces.
#include "model/surface.h"

#include "model/alloc.h"
#include "model/count_bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/plugin_boundary.h"
#include "model/prefs_values.h"
#include "model/scene_generation.h"
#include "model/selection_marks.h"
#include "model/triangulate.h"
#include "model/vertex.h"
#include "model/world.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Plug-ins walk the corner list and read the count and material directly.
static_assert(std::is_standard_layout<Surface>::value, "Surface must stay standard-layout");
static_assert(offsetof(Surface, corners) == 0, "plug-ins read Surface.corners at 0");
static_assert(offsetof(Surface, corner_count) == 8, "plug-ins read Surface.corner_count at 8");
static_assert(offsetof(Surface, material) == 10, "plug-ins read Surface.material at 10");
static_assert(offsetof(Surface, normal) == 12, "plug-ins read Surface.normal at 12");
static_assert(sizeof(Surface::corner_count) == 2 && sizeof(Surface::material) == 2,
              "the count and the material are 16-bit");

namespace {

inline svertex_t *corner_of(listitem *link)
{
    return static_cast<svertex_t *>(link->data);
}

inline Surface *surface_of(listitem *link)
{
    return static_cast<Surface *>(link->data);
}

// The count field is 16-bit: a longer list would wrap it, and code that sizes
// arrays from it would then overflow. Prints and answers NULL so that the
// callers can refuse in one statement.
svertex_t *refuse_full(const char *who, Surface *surface)
{
    printf("%s - surface %lx already has %d corners - corner not added\n", who,
           (unsigned long)(uintptr_t)surface, int(surface->corner_count));
    return nullptr;
}

svertex_t *refuse_null_vertex()
{
    printf("surface_add_vertex - attempt to add NULL vertex being added to surface - not good\n");
    return nullptr;
}

// Links an existing corner at the head, or at the tail behind tail (NULL:
// found by walking the list), and keeps the count. Results: the new link.
listitem *link_corner(Surface *surface, svertex_t *corner, bool at_head, listitem *tail = nullptr)
{
    listitem *link = at_head ? list_add_item_head(&surface->corners, corner)
                             : list_add_item_fast(&surface->corners, tail, corner);
    if (!link)
        return nullptr;
    surface->corner_count++;
    surface->needs_recalc = 1;
    surface_changed(surface);
    return link;
}

// A new corner at the vertex, linked as link_corner does. Results: its link.
listitem *add_new_corner(const char *who, Surface *surface, Vertex *vertex, float u, float v,
                         bool at_head, listitem *tail = nullptr)
{
    if (!vertex) {
        refuse_null_vertex();
        return nullptr;
    }
    if (surface->corner_count >= kMaxSurfaceCorners) {
        refuse_full(who, surface);
        return nullptr;
    }
    svertex_t *corner = new_svertex(vertex, u, v);
    if (!corner)
        return nullptr;
    listitem *link = nullptr;
    try {
        link = link_corner(surface, corner, at_head, tail);
    } catch (...) {
        // Its link found no memory: the corner is in no list.
        svertex_free(corner);
        throw;
    }
    if (!link)
        svertex_free(corner);
    return link;
}

svertex_t *corner_or_null(listitem *link)
{
    return link ? corner_of(link) : nullptr;
}

// Frees every corner for which doomed holds (asked once per corner, in
// order) and unlinks it, in linear time: the survivors get a new list and
// the old links go through list_free, which keeps the list module's
// position cache honest. Results: how many corners went.
template <class Test>
int unlink_corners_where(Surface *surface, Test doomed)
{
    std::vector<svertex_t *> going; // in list order
    for (listitem *link = surface->corners; link; link = link->next)
        if (doomed(corner_of(link)))
            going.push_back(corner_of(link));
    if (going.empty())
        return 0;
    listitem *kept = nullptr;
    listitem *tail = nullptr;
    size_t next_going = 0;
    // Without a link nothing changes (below); no unwinding may leak kept.
    OutOfMemoryThrows answers_null(false);
    for (listitem *link = surface->corners; link; link = link->next) {
        if (next_going < going.size() && link->data == going[next_going]) {
            next_going++;
            continue;
        }
        tail = list_add_item_fast(&kept, tail, link->data);
        if (!tail) { // out of memory: nothing changes
            list_free(&kept);
            return 0;
        }
    }
    for (svertex_t *corner : going)
        svertex_free(corner);
    list_free(&surface->corners);
    surface->corners = kept;
    surface->corner_count = uint16_t(surface->corner_count - going.size());
    surface->needs_recalc = 1;
    surface_changed(surface);
    return int(going.size());
}

void copy_properties(const Surface *source, Surface *destination)
{
    surface_changed(destination);
    destination->material = source->material;
    destination->normal = source->normal;
    destination->type = source->type;
    destination->smooth = source->smooth;
    destination->twosided = source->twosided;
}

point3_t moved_by(const Vertex *vertex, const point3_t *vector)
{
    return {vertex->position.x + vector->x, vertex->position.y + vector->y,
            vertex->position.z + vector->z};
}

Surface *clone_translate(Surface *surface, VorlObject *object, point3_t *vector, int reverse,
                         listitem **track)
{
    Surface *copy = new_surface();
    if (!copy)
        return nullptr;

    // Each moved point takes the first vertex of the object's list lying
    // there: one pass over the list finds them all. Vertices made below are
    // appended behind every old one, so they count only where no old vertex
    // matched.
    std::unordered_map<PointKey, Vertex *, PointKeyHash> at_point;
    at_point.reserve(surface->corner_count);
    PointKey key;
    for (listitem *link = surface->corners; link; link = link->next)
        if (point_key_of(moved_by(corner_of(link)->vertex, vector), &key))
            at_point.emplace(key, nullptr);
    listitem *vertex_tail = nullptr;
    for (listitem *link = object->vertexlist; link; link = link->next) {
        vertex_tail = link;
        auto found = point_key_of(static_cast<Vertex *>(link->data)->position, &key)
                         ? at_point.find(key)
                         : at_point.end();
        if (found != at_point.end() && !found->second)
            found->second = static_cast<Vertex *>(link->data);
    }
    listitem *track_tail = track ? list_end(*track) : nullptr;
    listitem *corner_tail = nullptr;

    for (listitem *link = surface->corners; link; link = link->next) {
        svertex_t *old_corner = corner_of(link);
        point3_t moved = moved_by(old_corner->vertex, vector);
        bool keyed = point_key_of(moved, &key);
        Vertex *vertex = keyed ? at_point[key] : nullptr;
        if (!vertex) {
            vertex = vertex_clone(old_corner->vertex);
            if (vertex) {
                vertex->position = moved;
                vertex_tail = vorl_object_add_vertex_fast(object, vertex, vertex_tail);
                if (keyed)
                    at_point[key] = vertex;
                if (track)
                    track_tail = list_add_item_fast(track, track_tail, vertex);
            }
        }
        svertex_t *corner = vertex ? svertex_clone(old_corner) : nullptr;
        if (corner)
            corner->vertex = vertex;
        listitem *linked = corner ? link_corner(copy, corner, reverse != 0, corner_tail) : nullptr;
        if (!linked) {
            svertex_free(corner);
            surface_free(copy);
            return nullptr;
        }
        if (!reverse)
            corner_tail = linked;
    }
    copy_properties(surface, copy);
    return copy;
}

// Heron's formula in single precision; the product is clamped at 0 because
// rounding makes it slightly negative for slivers, and one NaN would poison
// the whole sum.
float triangle_area(const point3_t &a, const point3_t &b, const point3_t &c)
{
    auto distance = [](const point3_t &p, const point3_t &q) {
        float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    float side_a = distance(a, b);
    float side_b = distance(b, c);
    float side_c = distance(c, a);
    float s = (side_a + side_b + side_c) / 2.0f;
    float product = s * (s - side_a) * (s - side_b) * (s - side_c);
    return product > 0.0f ? std::sqrt(product) : 0.0f;
}

} // namespace

// ---- creation, copying and freeing ----

Surface *new_surface(void)
{
    return plugin_boundary<Surface *>(__builtin_return_address(0), nullptr, [&]() -> Surface * {
        // No exception: plug-ins call this through a C interface, which none
        // may cross.
        void *storage = record_new(sizeof(Surface));
        if (!storage)
            return nullptr;
        made_tally::surfaces++;
        Surface *surface = new (storage) Surface();
        surface->corners = nullptr;
        surface->corner_count = 0;
        surface->material = 1;
        surface->normal = {0, 0, 0};
        surface->type = SURFACE_POLYGON;
        surface->smooth = 1;
        surface->twosided = 1;
        surface->selected = 0;
        surface->marked = 0;
        surface->triangulation_failed = 0;
        surface->needs_recalc = 1;
        surface->hidden = 0;
        surface->owner = nullptr;
        surface->centre = {0, 0, 0};
        surface->index = 0;
        surface->proxy = nullptr;
        return surface;
    });
}

Surface *surface_clone(Surface *surface)
{
    Surface *copy = new_surface();
    if (!copy)
        return nullptr;
    copy_properties(surface, copy);
    copy->corners = vorl_surface_clone_svlist(surface);
    if (surface->corners && !copy->corners) {
        surface_free(copy);
        return nullptr;
    }
    copy->corner_count = surface->corner_count;
    return copy;
}

void surface_copy_properties(Surface *source, Surface *destination)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        copy_properties(source, destination);
    });
}

void surface_free(Surface *surface)
{
    if (!surface)
        return;
    scene_records_changed();
    vorl_svlist_free(&surface->corners);
    surface->~Surface();
    record_delete(surface);
}

void vorl_surfacelist_free(listitem **list)
{
    if (!list)
        return;
    for (listitem *link = *list; link; link = link->next)
        surface_free(surface_of(link));
    list_free(list);
}

void delete_surface(Surface *surface)
{
    if (surface->owner)
        object_remove_surface(surface->owner, surface);
    surface_free(surface);
}

int object_delete_surfaces(VorlObject *root)
{
    int freed = 0;
    for (VorlObject *object : object_tree_preorder(root)) {
        freed += list_count(object->surfacelist);
        vorl_surfacelist_free(&object->surfacelist);
        object->numsurface = 0;
        object->geometry_changed = 1;
        object_changed(object);
    }
    return freed;
}

Surface *surface_clone_translate(Surface *surface, VorlObject *object, point3_t *vector,
                                 int reverse)
{
    return clone_translate(surface, object, vector, reverse, nullptr);
}

Surface *surface_clone_translate_track(Surface *surface, VorlObject *object, point3_t *vector,
                                       int reverse, listitem **new_vertices)
{
    return clone_translate(surface, object, vector, reverse, new_vertices);
}

// ---- corner list ----

svertex_t *surface_add_vertex(Surface *surface, Vertex *vertex, float u, float v)
{
    return plugin_boundary<svertex_t *>(__builtin_return_address(0), nullptr, [&]() -> svertex_t * {
        return corner_or_null(add_new_corner("surface_add_vertex", surface, vertex, u, v, false));
    });
}

listitem *surface_add_vertex_fast(Surface *surface, Vertex *vertex, float u, float v,
                                  listitem *tail)
{
    return add_new_corner("surface_add_vertex", surface, vertex, u, v, false, tail);
}

svertex_t *surface_add_vertex_head(Surface *surface, Vertex *vertex, float u, float v)
{
    return plugin_boundary<svertex_t *>(__builtin_return_address(0), nullptr, [&]() -> svertex_t * {
        // A NULL vertex here would become a corner that crashes whoever reads it
        // later, so it is refused like in surface_add_vertex.
        return corner_or_null(add_new_corner("surface_add_vertex_head", surface, vertex, u, v, true));
    });
}

svertex_t *surface_add_svertex(Surface *surface, svertex_t *corner)
{
    if (surface->corner_count >= kMaxSurfaceCorners)
        return refuse_full("surface_add_svertex", surface);
    return corner_or_null(link_corner(surface, corner, false));
}

svertex_t *surface_add_svertex_head(Surface *surface, svertex_t *corner)
{
    if (surface->corner_count >= kMaxSurfaceCorners)
        return refuse_full("surface_add_svertex_head", surface);
    return corner_or_null(link_corner(surface, corner, true));
}

void surface_add_tri_refs(Surface *surface, Vertex *a, Vertex *b, Vertex *c)
{
    surface_add_vertex(surface, a, 0.0f, 0.0f);
    surface_add_vertex(surface, b, 0.0f, 0.0f);
    surface_add_vertex(surface, c, 0.0f, 0.0f);
}

void surface_add_quad_refs(Surface *surface, Vertex *a, Vertex *b, Vertex *c, Vertex *d)
{
    surface_add_vertex(surface, a, 0.0f, 0.0f);
    surface_add_vertex(surface, b, 1.0f, 0.0f);
    surface_add_vertex(surface, c, 1.0f, 1.0f);
    surface_add_vertex(surface, d, 0.0f, 1.0f);
}

Vertex *surface_insert_vertex(Surface *surface, Vertex *a, Vertex *b, int *status)
{
    int unused_status = 0;
    if (!status)
        status = &unused_status;
    *status = 0;
    if (!a || !b || a == b || !surface->owner)
        return nullptr;

    // One walk finds the first corners at a and at b and the first pair of
    // neighbouring corners at them. Once that pair is found (and it is not
    // the last two corners) the first corners lie at or before it and the
    // closing edge is ruled out, so the walk stops there.
    const int n = surface->corner_count;
    listitem *at_a = nullptr;
    listitem *at_b = nullptr;
    int ia = -1;
    int ib = -1;
    listitem *pair = nullptr; // the link of the pair's first corner
    int position = 0;
    for (listitem *link = surface->corners; link; link = link->next, position++) {
        Vertex *here = corner_of(link)->vertex;
        if (here == a && !at_a) {
            at_a = link;
            ia = position;
        }
        if (here == b && !at_b) {
            at_b = link;
            ib = position;
        }
        if (!pair && link->next) {
            Vertex *next = corner_of(link->next)->vertex;
            if ((here == a && next == b) || (here == b && next == a))
                pair = link;
        }
        if (pair && at_a && at_b && position + 2 < n)
            break;
    }
    if (!at_a || !at_b)
        return nullptr;

    // Find where the new corner goes before anything is added to the object,
    // so that a pair that is no edge of the surface leaves no stray vertex.
    svertex_t *first = nullptr; // corners of the edge, in ring order
    svertex_t *second = nullptr;
    const bool at_head = n != 2 && std::abs(ia - ib) == n - 1;
    if (at_head) {
        // first and last corner: the closing edge of the ring
        first = corner_of(at_a);
        second = corner_of(at_b);
    } else {
        if (!pair)
            return nullptr;
        first = corner_of(pair);
        second = corner_of(pair->next);
    }
    if (surface->corner_count >= kMaxSurfaceCorners) {
        refuse_full("surface_insert_vertex", surface);
        return nullptr;
    }

    point3_t middle = {(first->vertex->position.x + second->vertex->position.x) / 2.0f,
                       (first->vertex->position.y + second->vertex->position.y) / 2.0f,
                       (first->vertex->position.z + second->vertex->position.z) / 2.0f};
    svertex_t *corner = new_svertex(nullptr, (first->u + second->u) / 2.0f,
                                    (first->v + second->v) / 2.0f);
    if (!corner)
        return nullptr;
    corner->normal = {(first->normal.x + second->normal.x) * 0.5f,
                      (first->normal.y + second->normal.y) * 0.5f,
                      (first->normal.z + second->normal.z) * 0.5f};

    bool inserted = at_head ? list_add_item_head(&surface->corners, corner) != nullptr
                            : list_insert_item_after(&surface->corners, pair, corner) != nullptr;
    if (!inserted) {
        svertex_free(corner);
        return nullptr;
    }
    Vertex *vertex = object_add_new_vertex_reuse_status(surface->owner, &middle, status);
    if (!vertex) {
        list_remove_item(&surface->corners, corner);
        svertex_free(corner);
        return nullptr;
    }
    corner->vertex = vertex;
    surface->corner_count++;
    // The centre moves with the new corner.
    surface->needs_recalc = 1;
    surface_changed(surface);
    return vertex;
}

int surface_remove_svertex(Surface *surface, svertex_t *corner)
{
    if (!list_remove_item(&surface->corners, corner))
        return 0;
    surface->corner_count--;
    surface->needs_recalc = 1;
    surface_changed(surface);
    return 1;
}

int surface_delete_svertex(Surface *surface, svertex_t *corner)
{
    if (!surface_remove_svertex(surface, corner))
        return 0;
    svertex_free(corner);
    return 1;
}

int surface_remove_vertex(Surface *surface, Vertex *vertex)
{
    return unlink_corners_where(surface, [vertex](svertex_t *corner) {
        return corner->vertex == vertex;
    });
}

int surface_replace_vertex_all(Surface *surface, Vertex *old_vertex, Vertex *new_vertex)
{
    int replaced = 0;
    for (listitem *link = surface->corners; link; link = link->next) {
        if (corner_of(link)->vertex == old_vertex) {
            corner_of(link)->vertex = new_vertex;
            replaced++;
        }
    }
    if (replaced) {
        surface->needs_recalc = 1;
        surface_changed(surface);
    }
    return replaced;
}

int surface_optimize(Surface *surface)
{
    // A vertex met k times makes k (k - 1) / 2 pairs of corners, counted over
    // the list as it was; all but its first corner go.
    std::unordered_map<Vertex *, int> seen;
    int pairs = 0;
    unlink_corners_where(surface, [&](svertex_t *corner) {
        int &times = seen[corner->vertex];
        pairs += times;
        return times++ > 0;
    });
    return pairs;
}

listitem *vorl_surface_replace_svlist(Surface *surface, listitem *corners)
{
    int count = list_count(corners);
    if (count > kMaxSurfaceCorners) {
        // Refused: the surface keeps its list and the caller keeps this one.
        refuse_full("vorl_surface_replace_svlist", surface);
        return corners;
    }
    listitem *old = surface->corners;
    surface->corners = corners;
    surface->corner_count = uint16_t(count);
    // Undo swaps corner lists through here; a stale normal or centre would
    // otherwise survive it.
    surface->needs_recalc = 1;
    surface_changed(surface);
    return old;
}

listitem *vorl_surface_remove_svlist(Surface *surface)
{
    listitem *old = surface->corners;
    surface->corners = nullptr;
    surface->corner_count = 0;
    surface_changed(surface);
    return old;
}

void surface_reverse_normal(Surface *surface)
{
    list_reverse(&surface->corners);
    surface->needs_recalc = 1;
    surface_changed(surface);
    for (listitem *link = surface->corners; link; link = link->next)
        corner_of(link)->vertex->dirty = 1;
}

void surface_change_vertex_order(Surface *surface)
{
    listitem *first = surface->corners;
    if (!first || !first->next)
        return;
    // Linked at the end before it leaves the head, so that running out of
    // memory changes nothing; the list functions keep their cache honest.
    if (!list_add_item(&surface->corners, first->data))
        return;
    list_remove_item_at(&surface->corners, 0);
    surface->needs_recalc = 1;
    if (surface->owner)
        surface->owner->geometry_changed = 1;
    surface_changed(surface);
}

void surface_translate_vertices(Surface *surface, point3_t *vector)
{
    for (listitem *link = surface->corners; link; link = link->next) {
        point3_t &p = corner_of(link)->vertex->position;
        p.x += vector->x;
        p.y += vector->y;
        p.z += vector->z;
        vertex_changed(corner_of(link)->vertex);
    }
}

// ---- queries and accessors ----

VorlObject *object_of_surface(Surface *surface)
{
    return surface->owner;
}

int surface_get_type(Surface *surface)
{
    return surface->type;
}

void surface_set_type(Surface *surface, int type)
{
    surface->type = type & 7;
    surface_changed(surface);
}

int surface_get_shading(Surface *surface)
{
    return surface->smooth;
}

void surface_set_shading(Surface *surface, int smooth)
{
    surface->smooth = smooth != 0;
    surface_changed(surface);
}

int surface_get_twosided(Surface *surface)
{
    return surface->twosided;
}

void surface_set_twosided(Surface *surface, int twosided)
{
    surface->twosided = twosided != 0;
    surface_changed(surface);
}

int vorl_surface_get_col(Surface *surface)
{
    return surface->material;
}

int surface_material_index_valid(int material_index)
{
    if (material_index >= 0 && material_index <= kMaxMaterialIndex)
        return 1;
    printf("surface_set_col: palette index %d is outside 0 to %d - material not changed\n",
           material_index, kMaxMaterialIndex);
    return 0;
}

void surface_set_col(Surface *surface, int material_index)
{
    // Narrowed, the index would name another material.
    if (!surface_material_index_valid(material_index))
        return;
    surface->material = uint16_t(material_index);
    surface_changed(surface);
}

int surface_set_rgb_long(Surface *surface, long rgb)
{
    int index = rgb_to_index(rgb);
    surface_set_col(surface, index);
    return index;
}

int vorl_surface_get_flags(Surface *surface)
{
    return surface->type | (surface->smooth ? 0x10 : 0) | (surface->twosided ? 0x20 : 0);
}

void vorl_surface_set_flags(Surface *surface, int flags)
{
    surface->type = flags & 7;
    surface->smooth = (flags & 0x10) != 0;
    surface->twosided = (flags & 0x20) != 0;
    surface_changed(surface);
}

point3_t *vorl_surface_get_normal(Surface *surface)
{
    return &surface->normal;
}

void vorl_surface_set_normal(Surface *surface, point3_t *normal)
{
    surface->normal = *normal;
    surface_changed(surface);
}

void vorl_surface_set_index(Surface *surface, int index)
{
    surface->index = index;
}

int vorl_surface_get_index(Surface *surface)
{
    return surface->index;
}

void vorl_surface_set_marked(Surface *surface, int marked)
{
    surface->marked = marked != 0;
}

int vorl_surface_is_marked(Surface *surface)
{
    return surface->marked;
}

void vorl_surface_set_hidden(Surface *surface, int hidden)
{
    surface->hidden = hidden != 0;
    surface_changed(surface);
    // A drag in progress lets go of what is hidden under it.
    if (hidden)
        scene_records_changed();
}

int vorl_surface_is_hidden(Surface *surface)
{
    return surface->hidden;
}

int vorl_surface_triangulation_failed(Surface *surface)
{
    return surface->triangulation_failed;
}

Surface *vorl_surface_get_proxy(Surface *surface)
{
    if (!surface) {
        printf("ERROR - vorl_surface_get_proxy passed NULL surface\n");
        return nullptr;
    }
    return surface->proxy;
}

Vertex *surface_get_vertex(Surface *surface, int position)
{
    svertex_t *corner = surface_get_svertex_at(surface, position);
    return corner ? corner->vertex : nullptr;
}

svertex_t *surface_get_svertex_at(Surface *surface, int position)
{
    return static_cast<svertex_t *>(list_get_item(surface->corners, position));
}

svertex_t *surface_get_svertex(Surface *surface, Vertex *vertex)
{
    for (listitem *link = surface->corners; link; link = link->next)
        if (corner_of(link)->vertex == vertex)
            return corner_of(link);
    return nullptr;
}

int surface_contains_vertex(Surface *surface, Vertex *vertex)
{
    return surface_get_svertex(surface, vertex) != nullptr;
}

int point_in_surface(Vertex *vertex, Surface *surface)
{
    return surface_contains_vertex(surface, vertex);
}

int surface_contains_vertex_pair(Surface *surface, Vertex *a, Vertex *b)
{
    return surface_contains_vertex(surface, a) && surface_contains_vertex(surface, b);
}

int surface_vertex_index(Surface *surface, Vertex *vertex)
{
    int position = 0;
    for (listitem *link = surface->corners; link; link = link->next, position++)
        if (corner_of(link)->vertex == vertex)
            return position;
    return -1;
}

listitem *surfaces_of_vertex(Vertex *vertex)
{
    if (!vertex->owner) {
        printf("vertex %lx not found in whole world!\n", (unsigned long)(uintptr_t)vertex);
        return nullptr;
    }
    listitem *found = nullptr;
    for (listitem *link = vertex->owner->surfacelist; link; link = link->next)
        if (surface_contains_vertex(surface_of(link), vertex))
            list_add_item_head(&found, link->data);
    return found;
}

float vorl_surface_calculate_area(Surface *surface)
{
    listitem *triangles = surface_get_triangulations(surface);
    float area = 0.0f;
    for (listitem *link = triangles; link; link = link->next) {
        Surface *triangle = surface_of(link);
        if (triangle->corner_count != 3)
            break;
        listitem *c = triangle->corners;
        area += triangle_area(corner_of(c)->vertex->position,
                              corner_of(c->next)->vertex->position,
                              corner_of(c->next->next)->vertex->position);
    }
    vorl_surfacelist_free(&triangles);
    return area;
}

void surface_print(Surface *surface)
{
    printf("Surface %lx, vertlist %lx, object %lx, numvert %d, type %d, selected %d, marked %d\n",
           (unsigned long)(uintptr_t)surface, (unsigned long)(uintptr_t)surface->corners,
           (unsigned long)(uintptr_t)surface->owner, int(surface->corner_count),
           int(surface->type), int(surface->selected), int(surface->marked));
}

void print_surface(Surface *surface)
{
    printf("surface %lx numvert %d\n", (unsigned long)(uintptr_t)surface,
           int(surface->corner_count));
}

// ---- lists of surfaces ----

int vorl_surfacelist_set_indexes(listitem *surfaces)
{
    int count = 0;
    for (listitem *link = surfaces; link; link = link->next)
        surface_of(link)->index = count++;
    return count;
}

int vorl_surfacelist_set_hidden(listitem *surfaces, int hidden)
{
    int count = 0;
    for (listitem *link = surfaces; link; link = link->next, count++)
        vorl_surface_set_hidden(surface_of(link), hidden);
    return count;
}

listitem *vorl_surfacelist_get_surfaces_with_col(listitem *surfaces, int material_index)
{
    listitem *found = nullptr;
    for (listitem *link = surfaces; link; link = link->next)
        if (surface_of(link)->material == material_index)
            list_add_item_head(&found, link->data);
    return found;
}

listitem *vorl_surfacelist_get_cols_used(listitem *surfaces)
{
    listitem *used = nullptr;
    listitem *tail = nullptr;
    std::unordered_set<int> seen;
    for (listitem *link = surfaces; link; link = link->next) {
        int material = surface_of(link)->material;
        if (seen.insert(material).second)
            tail = list_add_item_fast(&used, tail, reinterpret_cast<void *>(intptr_t(material)));
    }
    return used;
}

listitem *vorl_surfacelist_get_objects(listitem *surfaces)
{
    listitem *objects = nullptr;
    listitem *tail = nullptr;
    std::unordered_set<VorlObject *> seen;
    for (listitem *link = surfaces; link; link = link->next) {
        VorlObject *owner = surface_of(link)->owner;
        // A surface outside any object has no owner to report.
        if (owner && seen.insert(owner).second)
            tail = list_add_item_fast(&objects, tail, owner);
    }
    return objects;
}

void object_get_marked_vertices(VorlObject *root, listitem **out)
{
    for (VorlObject *object : object_tree_preorder(root))
        for (listitem *link = object->vertexlist; link; link = link->next)
            if (static_cast<Vertex *>(link->data)->marked)
                list_add_item_head(out, link->data);
}

listitem *vorl_surfacelist_get_vertices(listitem *surfaces)
{
    if (!world)
        return nullptr;
    object_vertices_mark(world, 0);
    for (listitem *link = surfaces; link; link = link->next)
        for (listitem *c = surface_of(link)->corners; c; c = c->next)
            corner_of(c)->vertex->marked = 1;
    listitem *vertices = nullptr;
    object_get_marked_vertices(world, &vertices);
    return vertices;
}

void surfacelist_delete_with_vertices(listitem *surfaces)
{
    // A surface listed twice, or a vertex shared by two listed surfaces, must
    // be freed or deleted once only; and a surface that its owner no longer
    // holds (an undo record's, say) is not ours to free.
    std::unordered_set<Surface *> done_surfaces;
    std::unordered_set<Vertex *> remembered;
    std::vector<std::pair<VorlObject *, Vertex *>> vertices; // in first-seen order
    for (listitem *link = surfaces; link; link = link->next) {
        Surface *surface = surface_of(link);
        // Seen before: possibly freed already, so not even read.
        if (!surface || !done_surfaces.insert(surface).second || !surface->owner)
            continue;
        VorlObject *owner = surface->owner;
        if (!object_remove_surface(owner, surface))
            continue;
        for (listitem *c = surface->corners; c; c = c->next) {
            Vertex *vertex = corner_of(c)->vertex;
            if (vertex && remembered.insert(vertex).second)
                vertices.emplace_back(owner, vertex);
        }
        surface_free(surface);
    }

    // Group by owner: each owner's used vertices are collected once, and
    // after the delete that empties an owner (deleting it) none of its
    // vertices is touched again.
    std::unordered_map<VorlObject *, std::vector<Vertex *>> by_owner;
    std::vector<VorlObject *> owners;
    for (auto &entry : vertices) {
        auto &list = by_owner[entry.first];
        if (list.empty())
            owners.push_back(entry.first);
        list.push_back(entry.second);
    }
    for (VorlObject *owner : owners) {
        std::unordered_set<Vertex *> used;
        for (listitem *link = owner->surfacelist; link; link = link->next)
            for (listitem *c = surface_of(link)->corners; c; c = c->next)
                used.insert(corner_of(c)->vertex);
        for (Vertex *vertex : by_owner[owner]) {
            if (used.count(vertex))
                continue;
            if (!object_delete_vertex(owner, vertex))
                break; // the owner was emptied and deleted
        }
    }
}

void vorl_unhide_all_surfaces(VorlObject *root)
{
    for (VorlObject *object : object_tree_preorder(root)) {
        for (listitem *link = object->surfacelist; link; link = link->next)
            surface_of(link)->hidden = 0;
        object_changed(object);
    }
}
