// subdivision.cpp: an object's refined copies: one level of refinement and
// the cache of levels.
#include "modelling/subdivision.h"

#include "model/corner_table.h"
#include "model/count_bounds.h"
#include "model/edges.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/scene_generation.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "model/weight_store.h"
#include "modelling/subdivision_refine.h"

#include <algorithm>
#include <vector>

namespace {

// The cache's room (the setter keeps levels within it).
constexpr int kCachedLevels = 5;

void free_edge_array(VorlEdgeArray *edges)
{
    for (int i = 0; i < edges->count; i++)
        vorl_edge_free(edges->items[i]);
    edges->release();
    delete edges;
}

// The source's adjacency and edge records go; no corner keeps a link to a
// freed edge.
void release_adjacency(VorlObject *source, VorlEdgeArray *edges)
{
    source->free_vertex_subdiv_data();
    free_edge_array(edges);
    for (listitem *s = source->surfacelist; s; s = s->next)
        for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next)
            static_cast<svertex_t *>(c->data)->edge = nullptr;
}

// A copy being made: freed unless it is let go.
struct CopyOwner {
    VorlObject *copy;
    ~CopyOwner()
    {
        if (copy)
            object_delete(copy);
    }
    VorlObject *release()
    {
        VorlObject *kept = copy;
        copy = nullptr;
        return kept;
    }
};

// The source's adjacency lives while one level below it is made, however
// that ends.
struct AdjacencyHeld {
    VorlObject *source;
    VorlEdgeArray *edges;
    ~AdjacencyHeld() { release_adjacency(source, edges); }
};

// One level below source. from_cage: source is the object itself, so the
// images of its vertices stand for them (proxies, cage bits). Results: the
// new copy, or NULL when source has nothing to refine.
VorlObject *refine(VorlObject *source, bool from_cage)
{
    if (!source->surfacelist)
        return nullptr;
    CopyOwner owner{vorl_new_object()};
    VorlObject *copy = owner.copy;
    object_copy_data(source, copy);
    copy->subdivision_level = 0;

    VorlEdgeArray *source_edges = vorl_object_get_edges_and_subdiv_info(source);
    AdjacencyHeld adjacency{source, source_edges};
    for (int i = 0; i < source_edges->count; i++) {
        VorlEdge_t *edge = source_edges->items[i];
        if (edge->num_surfaces == 1) {
            edge->vertex1->boundary = 1;
            edge->vertex2->boundary = 1;
        }
    }

    // Each source edge gives two, each polygon corner one (a quad mesh's
    // copy has twice as many edges as its source, plus its corners).
    copy->edges = new VorlEdgeArray;
    copy->edges->reserve_exact(2 * source_edges->count + 4 * source->numsurface + 2);
    RefineContext ctx{copy, weight_store_of(copy), copy->edges, from_cage,
                      prefs.subdiv_hard_boundaries != 0, {}, {}, {}, {}, {}, {}, {}};
    for (listitem *s = source->surfacelist; s; s = s->next)
        refine_surface(ctx, static_cast<Surface *>(s->data));
    make_waiting_edges(ctx);
    position_subdivided_vertices(copy);

    // Only surfaces too small to refine: an empty copy would hide the
    // object, which is drawn and exported as it is instead.
    return copy->surfacelist ? owner.release() : nullptr;
}

// A copy that becomes an object of its own: nothing in it refers to the
// levels above it any longer.
void make_independent(VorlObject *copy)
{
    forget_position_stencil(copy);
    forget_corner_table(copy);
    for (listitem *v = copy->vertexlist; v; v = v->next) {
        Vertex *vertex = static_cast<Vertex *>(v->data);
        vertex_release_weights(vertex);
        vertex->proxy = nullptr;
        vertex_set_offset(vertex, {0, 0, 0});
        vertex->cage = 0;
    }
    forget_weight_store(copy);
    for (listitem *s = copy->surfacelist; s; s = s->next)
        static_cast<Surface *>(s->data)->proxy = nullptr;
    copy->free_edges();
}

} // namespace

VorlObject *VorlObject::get_subdivision()
{
    if (subdivision_level == 0)
        return nullptr;
    // A topology change since the last refresh makes the copies stale (their
    // weights may name freed vertices), as the refresh would find.
    if (geometry_changed) {
        geometry_changed = 0;
        subdivisions_dirty = 1;
    }
    if (subdivisions_dirty) {
        delete_subdivisions();
        if (!subdivide_to_level(subdivision_level))
            return nullptr;
    } else if (subdivision_level != subdivision_count) {
        if (!subdivide_to_level(subdivision_level))
            return nullptr;
    }
    return subdivisions.items[subdivision_level - 1];
}

int VorlObject::subdivide_to_level(int level)
{
    if (level < 0 || level > kCachedLevels)
        return 0;
    keep_subdivisions(level);
    for (int k = subdivision_count + 1; k <= level; k++) {
        VorlObject *source = k == 1 ? this : subdivisions.items[k - 2];
        // Each polygon of the source gives a quad a corner: asked before any
        // is made, so that a level that does not fit is refused, not a
        // frame that fails for want of memory.
        if (bytes_to_make(0, 0, 4.0 * std::max(source->numsurface, 0)) > memory_for_steps()) {
            count_subdivided_copy_refused();
            subdivisions_dirty = 0;
            return 0;
        }
        CopyOwner copy{refine(source, k == 1)};
        if (!copy.copy) {
            // The level stays: it is the user's, saved with the object and
            // given back by undo, and a redraw of a cage that has nothing
            // to refine for now (its surfaces removed) must not lose it.
            // The next request tries again, which costs no more than
            // drawing the cage.
            subdivisions_dirty = 0;
            return 0;
        }
        // A new copy is one a drag in progress has not marked yet.
        scene_records_changed();
        vorl_object_dirty_all_normals(copy.copy);
        copy.copy->calc_surface_normals_force();
        copy.copy->calc_vertex_normals_force();
        subdivisions.items[k - 1] = copy.release();
        subdivision_count = static_cast<uint8_t>(k);
        subdivisions.count = k;
    }
    subdivision_level = static_cast<uint8_t>(level);
    subdivisions_dirty = 0;
    return 1;
}

VorlObject *VorlObject::perform_subdivision()
{
    return refine(this, subdivision_level != 0);
}

VorlObject *VorlObject::get_and_remove_subdivision()
{
    VorlObject *copy = get_subdivision();
    if (!copy)
        return nullptr;
    subdivisions.items[subdivision_level - 1] = nullptr;
    for (int i = 0; i < subdivision_count; i++)
        if (subdivisions.items[i])
            object_delete(subdivisions.items[i]);
    subdivision_count = 0;
    subdivisions.count = 0;
    subdivision_level = 0;
    make_independent(copy);
    return copy;
}

void smooth_vertices_new(VorlObject *object)
{
    const int count = vorl_object_vertexlist_set_indexes(object);
    std::vector<double> sums(3 * static_cast<size_t>(count), 0.0);
    std::vector<int> uses(static_cast<size_t>(count), 0);
    for (listitem *s = object->surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        for (listitem *c = surface->corners; c; c = c->next) {
            const Vertex *vertex = static_cast<svertex_t *>(c->data)->vertex;
            const intptr_t index = vertex->index;
            if (vertex->owner != object || index < 0 || index >= count)
                continue;
            sums[3 * index] += surface->centre.x;
            sums[3 * index + 1] += surface->centre.y;
            sums[3 * index + 2] += surface->centre.z;
            uses[index]++;
        }
    }
    int index = 0;
    for (listitem *v = object->vertexlist; v; v = v->next, index++) {
        if (!uses[index])
            continue;
        Vertex *vertex = static_cast<Vertex *>(v->data);
        vertex->position = {float(sums[3 * index] / uses[index]),
                            float(sums[3 * index + 1] / uses[index]),
                            float(sums[3 * index + 2] / uses[index])};
    }
    object_changed(object);
}

// ---------------------------------------------------------------------------
// The hooks of the model's cache of copies
// ---------------------------------------------------------------------------

namespace {

VorlObject *refined_copy(VorlObject *object)
{
    return object->get_subdivision();
}

const SubdivisionHooks kSubdivisionHooks = {refined_copy, position_subdivided_vertices,
                                            position_subdivided_marked_vertices,
                                            forget_position_stencil, retexture_subdivisions};

} // namespace

const SubdivisionHooks *subdivision_cache_hooks()
{
    return &kSubdivisionHooks;
}
