// vertex.cpp: vertices, surface corners and the point helpers used with them.
#include "model/vertex.h"

#include "model/alloc.h"
#include "model/count_bounds.h"
#include "model/list.h"
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/plugin_boundary.h"
#include "model/scene_generation.h"
#include "model/surface.h"
#include "model/vorl_array.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

// Plug-ins read a vertex's position and a corner's vertex pointer and texture
// coordinates straight from the records.
static_assert(std::is_standard_layout<Vertex>::value, "Vertex must stay standard-layout");
static_assert(offsetof(Vertex, position) == 0, "plug-ins read Vertex.position at offset 0");
static_assert(std::is_standard_layout<svertex_t>::value, "svertex_t must stay standard-layout");
static_assert(offsetof(svertex_t, vertex) == 0, "plug-ins read svertex_t.vertex at offset 0");
// u must follow the vertex pointer directly and v must follow u, so no padding may come between
// these three fields.
static_assert(offsetof(svertex_t, u) == sizeof(void *), "plug-ins read svertex_t.u");
static_assert(offsetof(svertex_t, v) == sizeof(void *) + sizeof(float),
              "plug-ins read svertex_t.v");

namespace {

// Every field of a fresh vertex, as the creating functions document them.
void init_vertex(Vertex *vertex, float x, float y, float z)
{
    vertex->position = {x, y, z};
    vertex->selected = 0;
    vertex->marked = 0;
    // A fresh vertex starts as boundary and dirty, with no owner, so vertex_delete on it returns 0
    // until an object takes it.
    vertex->boundary = 1;
    vertex->dirty = 1;
    vertex->cage = 0;
    vertex->seam = 0;
    vertex->owner = nullptr;
    vertex->index = 0;
    vertex->subdivision_data = nullptr;
    vertex->proxy = nullptr;
}

Vertex *make_vertex(float x, float y, float z)
{
    // No exception: plug-ins call this through a C interface, which none
    // may cross.
    void *storage = record_new(sizeof(Vertex));
    if (!storage)
        return nullptr;
    // Counted only once the storage exists, so a failed allocation leaves the tally as it was.
    made_tally::vertices++;
    // Built in the record's storage by placement new; vertex_free runs the destructor and gives
    // the storage back with record_delete, so the two must stay paired.
    Vertex *vertex = new (storage) Vertex();
    init_vertex(vertex, x, y, z);
    return vertex;
}

} // namespace

// ---- vertices ----

Vertex *new_vertex()
{
    // Calls make_vertex directly, without the plugin_boundary wrapper that new_vertex_set uses.
    return make_vertex(0.0f, 0.0f, 0.0f);
}

Vertex *new_vertex_set(float x, float y, float z)
{
    // Passes the caller's return address and nullptr to plugin_boundary along with the creation;
    // the vertex itself comes from make_vertex, as in new_vertex.
    return plugin_boundary<Vertex *>(__builtin_return_address(0), nullptr, [&]() -> Vertex * {
        return make_vertex(x, y, z);
    });
}

Vertex *vertex_clone(Vertex *vertex)
{
    // Only the position is copied: flags, index, proxy and owner start fresh as init_vertex sets
    // them, so the clone belongs to no object.
    return make_vertex(vertex->position.x, vertex->position.y, vertex->position.z);
}

void vertex_free(Vertex *vertex)
{
    if (!vertex)
        return;
    // The scene is told before the record goes.
    scene_records_changed();
    // The subdivision data belongs to the subdivision code, which frees it.
    vertex->~Vertex();
    record_delete(vertex);
}

void vorl_vertexlist_free(listitem **list)
{
    if (!list)
        return;
    // Every listed vertex is freed before the links, so each vertex must appear only once and none
    // may be used afterwards.
    for (listitem *link = *list; link; link = link->next)
        vertex_free(static_cast<Vertex *>(link->data));
    list_free(list);
}

int vertex_delete(Vertex *vertex)
{
    // An unowned vertex, such as a fresh one or a clone, gives 0 and nothing is deleted.
    if (!vertex->owner)
        return 0;
    return object_delete_vertex(vertex->owner, vertex);
}

void vertex_set_point(Vertex *vertex, point3_t *point)
{
    // Marked dirty and reported through vertex_changed, the same way vorl_vertex_translate does.
    vertex->position = *point;
    vertex->dirty = 1;
    vertex_changed(vertex);
}

void vorl_vertex_translate(Vertex *vertex, point3_t *vector)
{
    vertex->position.x += vector->x;
    vertex->position.y += vector->y;
    vertex->position.z += vector->z;
    vertex->dirty = 1;
    vertex_changed(vertex);
}

VorlObject *object_of_vertex(Vertex *vertex)
{
    return vertex->owner;
}

void vorl_vertex_set_index(Vertex *vertex, int index)
{
    vertex->index = index;
}

int vorl_vertex_get_index(Vertex *vertex)
{
    return static_cast<int>(vertex->index);
}

Vertex *vorl_vertex_get_proxy(Vertex *vertex)
{
    if (!vertex) {
        // A NULL vertex prints the error and gives nullptr instead of being dereferenced.
        printf("ERROR - vorl_vertex_get_proxy passed NULL vertex\n");
        return nullptr;
    }
    return vertex->proxy;
}

int vertexlist_set_index(listitem *vertices)
{
    int count = 0;
    // Numbers the vertices 0, 1, 2 … in list order, so three vertices get 0 to 2 and 3 is
    // returned; an empty list returns 0.
    for (listitem *link = vertices; link; link = link->next)
        static_cast<Vertex *>(link->data)->index = count++;
    return count;
}

int vorl_object_vertexlist_set_indexes(VorlObject *object)
{
    return vertexlist_set_index(object->vertexlist);
}

int vorl_vertex_is_used_by_surface(Vertex *vertex)
{
    // An unowned vertex is used by no surface; otherwise every surface of its owner is searched.
    if (!vertex->owner)
        return 0;
    for (listitem *link = vertex->owner->surfacelist; link; link = link->next)
        if (surface_contains_vertex(static_cast<Surface *>(link->data), vertex))
            return 1;
    return 0;
}

void vertex_twist_about(Vertex *vertex, float amount, point3_t *centre, point3_t *axis)
{
    point3_t p = {vertex->position.x - centre->x, vertex->position.y - centre->y,
                  vertex->position.z - centre->z};
    float d = p.x * axis->x + p.y * axis->y + p.z * axis->z;
    // d is the offset from the centre projected on the axis; for example d = 2 and amount = 0.5
    // give 2 × 0.5 × 128 / 180 ≈ 0.711.
    float angle = d * amount * 128.0f / 180.0f;
    // rotate_point_3d reads the global matrix set here, so these two calls must stay in this
    // order, and the matrix keeps this rotation afterwards.
    set_global_matrix_angle_axis(axis->x, axis->y, axis->z, angle);
    rotate_point_3d(&p);
    // p was made relative to the centre, so adding the centre back turns the rotation into one
    // about the centre.
    p.x += centre->x;
    p.y += centre->y;
    p.z += centre->z;
    vertex_set_point(vertex, &p);
}

// ---- corners ----

svertex_t *new_svertex(Vertex *vertex, float u, float v)
{
    auto *corner = static_cast<svertex_t *>(myalloc_record(sizeof(svertex_t)));
    if (!corner)
        return nullptr;
    corner->vertex = vertex;
    corner->u = u;
    corner->v = v;
    // A new corner gets the normal (0, 1, 0) and no edge; svertex_clone then copies the source
    // normal over this.
    corner->normal = {0.0f, 1.0f, 0.0f};
    corner->edge = nullptr;
    return corner;
}

svertex_t *svertex_clone(svertex_t *corner)
{
    // The copy points at the same Vertex; only the corner record is new.
    svertex_t *copy = new_svertex(corner->vertex, corner->u, corner->v);
    if (copy)
        copy->normal = corner->normal;
    return copy;
}

void svertex_free(svertex_t *corner)
{
    scene_records_changed();
    myfree(corner);
}

void vorl_svlist_free(listitem **list)
{
    // The scene is told only when there is something to free.
    if (list && *list)
        scene_records_changed();
    list_free_all(list);
}

listitem *vorl_surface_clone_svlist(Surface *surface)
{
    listitem *copy = nullptr;
    // tail holds the last link so that each clone is appended after it, keeping the source's
    // corner order.
    listitem *tail = nullptr;
    for (listitem *link = surface->corners; link; link = link->next) {
        svertex_t *corner = svertex_clone(static_cast<svertex_t *>(link->data));
        listitem *added = corner ? list_add_item_fast(&copy, tail, corner) : nullptr;
        if (!added) {
            // A partial copy is no copy: give nothing back rather than a
            // shorter corner list.
            svertex_free(corner);
            vorl_svlist_free(&copy);
            return nullptr;
        }
        tail = added;
    }
    return copy;
}

// ---- points ----

void normalize_point(point3_t *p)
{
    // Summed in double so that very short vectors do not underflow to 0.
    double length = std::sqrt(double(p->x) * p->x + double(p->y) * p->y + double(p->z) * p->z);
    // A zero vector becomes (1, 0, 0), so the result always has unit length; (3, 4, 0) has length
    // 5 and becomes (0.6, 0.8, 0).
    if (length == 0.0) {
        *p = {1.0f, 0.0f, 0.0f};
        return;
    }
    p->x = float(p->x / length);
    p->y = float(p->y / length);
    p->z = float(p->z / length);
}

int normal_find_plane(point3_t *normal)
{
    float x = std::fabs(normal->x);
    float y = std::fabs(normal->y);
    float z = std::fabs(normal->z);
    // The strictly largest component wins: x gives 1, y gives 2, z gives 0; a tie such as (1, 1,
    // 0), the zero vector or a NaN component gives -1.
    if (x > y && x > z)
        return 1;
    if (y > x && y > z)
        return 2;
    if (z > x && z > y)
        return 0;
    return -1;
}

void point_swap_yz(point3_t *p)
{
    float y = p->y;
    p->y = p->z;
    p->z = y;
}

bool point_key_of(const point3_t &p, PointKey *key)
{
    // A NaN coordinate gives no key.
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
        return false;
    const float coordinates[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f}; // -0 + 0 is +0
    // The key is the raw bits of the three floats, so equal positions give equal keys and any bit
    // of difference gives different ones.
    memcpy(key->bits, coordinates, sizeof key->bits);
    return true;
}
