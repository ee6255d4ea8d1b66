// polygon_reduction.cpp: lowering an object's vertex count by edge collapse
// (progressive meshes): each vertex knows its cheapest neighbour to move
// onto, and the cheapest vertex of all is collapsed until enough are gone.
//
// Based on:
// - S. Melax, "A Simple, Fast, and Effective Polygon Reduction Algorithm",
//   Game Developer, November 1998 (the collapse cost);
// - H. Hoppe, "Progressive Meshes", SIGGRAPH 1996.
#include "modelling/polygon_reduction.h"

#include "model/count_bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/page_blocks.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/triangle_records.h"
#include "model/vertex.h"
#include "modelling/modify_geometry.h"
#include "modelling/polygon_reduction_mesh.h"
#include "modelling/restructure.h"
#include "shell/dispatcher.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace reduction_detail;

namespace reduction_detail {

// The reduction in progress. One reduction runs at a time.
Store<VertexPlace> places;

void PMTriangle::ComputeNormal()
{
    normal =
        triangle_normal(position_of(vertex(0)), position_of(vertex(1)), position_of(vertex(2)));
}

// `from` is on its way out: it leaves its neighbours' lists when it is
// discarded, which keeps their order as dropping it here would, and its
// own list of triangles is cleared then.
void PMTriangle::ReplaceVertex(PMVertex *from, PMVertex *to)
{
    for (uint32_t &n : vertex_number)
        if (n == RecordStore<PMVertex>::number(from))
            n = RecordStore<PMVertex>::number(to);
    to->face.Add(this);
    // The triangle's other two vertices were neighbours already, through
    // this triangle: only `to` and they may meet anew.
    for (int k = 0; k < 3; k++)
        if (vertex(k) != to)
            vertex(k)->neighbor.AddUnique(to);
    for (int k = 0; k < 3; k++)
        if (vertex(k) != to)
            to->neighbor.AddUnique(vertex(k));
    ComputeNormal();
}

} // namespace reduction_detail

namespace
{

// Each triangle's flags, in the order the object gives the triangles: the
// bits vorl_surface_set_flags reads (type, smooth, two-sided) fit a byte,
// an eighth of the fresh memory of a whole word with the material.
Store<uint8_t> triangle_flags;

// The vertices and triangles left are counted, and those gone listed in
// the order they went. The result lists what is left as a list would have
// that had each one gone replaced by its last item: rather than keeping
// such a list, where every removal writes to the record moved (one more
// fetch from memory), the removals are replayed on plain numbers at the
// end.
int vertices_left = 0, triangles_left = 0;
Store<int> vertices_gone, triangles_gone;

// The numbers 0 to count - 1 in the order that list leaves them.
Store<int> left_in_list_order(int count, const Store<int> &gone)
{
    Store<int> order((size_t)count), place((size_t)count);
    for (int n = 0; n < count; n++)
        order[(size_t)n] = place[(size_t)n] = n;
    for (int n : gone) {
        const int last = order.back();
        order[(size_t)place[(size_t)n]] = last;
        place[(size_t)last] = place[(size_t)n];
        order.pop_back();
    }
    return order;
}

int reduce_vertices_removed = 0;
int reduce_triangles_removed = 0;
// The queue of vertices by collapse cost, ties to the vertex made first: a
// heap of eight children to a node, a third of the depth of a binary one.
// Its store starts seven unused entries ahead of the root, so that the
// children of every node fill one cache line. Keys are unique, so the
// order of taking is that of any heap.
const int kQueueArity = 8;
const size_t kQueueLead = kQueueArity - 1;
struct QueueEntry {
    float cost;
    int id;
    PMVertex *vertex() const { return RecordStore<PMVertex>::at((uint32_t)id); }
};
Store<QueueEntry> queue_store;
int queue_size = 0;
QueueEntry &queue_at(int slot)
{
    return queue_store[kQueueLead + (size_t)slot];
}
void queue_clear()
{
    queue_store.assign(kQueueLead, QueueEntry());
    queue_size = 0;
}
// Each vertex's place in the queue by id, -1 while out of it: kept apart
// from the vertices so that sifting touches only the queue and this array.
Store<int> queue_slot;

// The vertex and the triangle's other vertices drop each other as
// neighbours where no triangle of the vertex holds both any more.
void RemoveIfNonNeighbor(PMVertex *v, PMVertex *n)
{
    if (!v->neighbor.Contains(n))
        return;
    for (PMTriangle *f : v->face)
        if (f->HasVertex(n))
            return;
    v->neighbor.Remove(n);
}

// Fills the stores from the object. The triangles are numbered last first,
// as the mesh array of the plug-in interface lists them: the order of the
// collapses follows from the numbers. Each vertex's lists come out as if the
// triangles had been added one by one, every corner adding its triangle and
// then the triangle's other vertices: the triangles go into their corners'
// lists in the order of their numbers, then each vertex finds its
// neighbours in its own list. The places hold the vertices' positions
// already. Each vertex is given to `built` as soon as its lists are whole,
// while its records are still at hand. Results: the triangle count.
template <typename Built>
int build_working_mesh(VorlObject *object, Store<PMVertex> &vertex_store,
                       Store<PMTriangle> &triangle_store, const Built &built)
{
    const int vertex_count = (int)vertex_store.size();
    // Each vertex's count of triangles.
    Store<int> uses((size_t)vertex_count, 0);
    triangle_store.reserve((size_t)std::max(object->numsurface, 0)); // exact for triangles
    triangle_flags.reserve(triangle_store.capacity());
    visit_object_triangle_records(object, [&](const VorlMeshTriangle_t &record) {
        const int *n = record.vertex;
        if (n[0] == n[1] || n[1] == n[2] || n[0] == n[2])
            printf("triangle vertices are not unique\n");
        PMTriangle tri;
        for (int k = 0; k < 3; k++) {
            tri.vertex_number[k] = (uint32_t)n[k];
            tri.uv[k] = {record.u[k], record.v[k]};
            uses[(size_t)n[k]]++;
        }
        // The flat positions are the vertices' own.
        tri.normal = triangle_normal(places[(size_t)n[0]].position, places[(size_t)n[1]].position,
                                     places[(size_t)n[2]].position);
        tri.first_normal = tri.normal;
        tri.material = record.material;
        triangle_store.push_back(tri);
        triangle_flags.push_back((uint8_t)record.flags);
        return true;
    });
    const int triangle_count = (int)triangle_store.size();
    RecordStore<PMVertex>::start = vertex_store.data();
    RecordStore<PMTriangle>::last = triangle_store.data() + triangle_count - 1;
    // Only the lists longer than a record holds are sized ahead.
    for (int n = 0; n < vertex_count; n++)
        if (uses[(size_t)n] > PMList<PMTriangle>::kInline) {
            vertex_store[(size_t)n].face.reserve(uses[(size_t)n]);
            vertex_store[(size_t)n].neighbor.reserve(uses[(size_t)n] + 1);
        }
    for (int t = 0; t < triangle_count; t++) {
        PMTriangle *tri = RecordStore<PMTriangle>::at((uint32_t)t);
        for (int k = 0; k < 3; k++)
            tri->vertex(k)->face.Add(tri);
    }
    for (PMVertex &v : vertex_store) {
        for (const PMTriangle *tri : v.face) {
            const int i = tri->corner_of(&v);
            for (int j = 0; j < 3; j++)
                if (j != i)
                    v.neighbor.AddUnique(tri->vertex(j));
        }
        built(&v);
    }
    vertices_left = vertex_count;
    triangles_left = triangle_count;
    return triangle_count;
}

// The triangle goes with `leaving`, which drops all its triangles and
// neighbours when it is discarded: only the other two vertices may stop
// being neighbours here.
void discard_triangle(PMTriangle *t, const PMVertex *leaving)
{
    triangles_gone.push_back((int)RecordStore<PMTriangle>::number(t));
    triangles_left--;
    for (int k = 0; k < 3; k++)
        if (t->vertex(k) != leaving)
            t->vertex(k)->face.Remove(t);
    for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3;
        if (t->vertex(i) == leaving || t->vertex(j) == leaving)
            continue;
        RemoveIfNonNeighbor(t->vertex(i), t->vertex(j));
        RemoveIfNonNeighbor(t->vertex(j), t->vertex(i));
    }
}

void discard_vertex(PMVertex *v)
{
    for (PMVertex *n : v->neighbor)
        n->neighbor.Remove(v);
    v->neighbor.clear();
    v->face.clear();
    vertices_gone.push_back(id_of(v));
    vertices_left--;
}

// ---- the queue ----

// Each entry holds its vertex's key, so that sifting reads the queue's own
// memory rather than the vertices'.
// Both parts are worked out without a branch: which is cheaper is not to
// be foreseen.
bool cheaper(const QueueEntry &a, const QueueEntry &b)
{
    return (a.cost < b.cost) | ((a.cost == b.cost) & (a.id < b.id));
}

void place(int slot, const QueueEntry &entry)
{
    queue_at(slot) = entry;
    queue_slot[(size_t)entry.id] = slot;
}

void sift_up(int slot)
{
    const QueueEntry entry = queue_at(slot);
    while (slot > 0) {
        const int parent = (slot - 1) / kQueueArity;
        if (!cheaper(entry, queue_at(parent)))
            break;
        place(slot, queue_at(parent));
        slot = parent;
    }
    place(slot, entry);
}

void sift_down(int slot)
{
    const QueueEntry entry = queue_at(slot);
    const int n = queue_size;
    for (;;) {
        const int first = kQueueArity * slot + 1;
        if (first >= n)
            break;
        // The next level's lines are asked for while this one is compared:
        // a key that sinks goes down to the bottom more often than not.
        for (int c = first; c < std::min(first + kQueueArity, n); c++)
            if (kQueueArity * c + 1 < n)
                prefetch_record(&queue_at(kQueueArity * c + 1));
        int child = first;
        for (int other = first + 1; other < std::min(first + kQueueArity, n); other++)
            if (cheaper(queue_at(other), queue_at(child)))
                child = other;
        if (!cheaper(queue_at(child), entry))
            break;
        place(slot, queue_at(child));
        slot = child;
    }
    place(slot, entry);
}

void queue_update(PMVertex *v)
{
    const QueueEntry entry = {v->cost, id_of(v)};
    int &slot = queue_slot[(size_t)id_of(v)];
    if (slot < 0) {
        queue_store.push_back(entry);
        slot = queue_size++;
        sift_up(slot);
        return;
    }
    // An unchanged key stays where it is. A key was below its children and
    // above its parent: a cheaper one can only rise, a dearer one only sink.
    const QueueEntry old = queue_at(slot);
    if (old.cost == v->cost)
        return;
    queue_at(slot) = entry;
    if (cheaper(entry, old))
        sift_up(slot);
    else
        sift_down(slot);
}

// Adds the vertex at the queue's end, out of order until queue_order.
void queue_append(const PMVertex *v)
{
    queue_slot[(size_t)id_of(v)] = queue_size++;
    queue_store.push_back({v->cost, id_of(v)});
}

// Orders the whole queue bottom up, each node sunk below its parent after
// its children: linear in the entries, where adding them one by one is not.
void queue_order()
{
    for (int slot = (queue_size - 2) / kQueueArity; slot >= 0 && queue_size > 1; slot--)
        sift_down(slot);
}

// Asks for what a change of the vertex's key reads first, while the key is
// worked out: its entry, and the entries of its parent and its children,
// one of which it rises or sinks to.
void prefetch_queue_place(const PMVertex *v)
{
    const int slot = queue_slot[(size_t)id_of(v)];
    if (slot < 0)
        return;
    prefetch_record(&queue_at(slot));
    if (slot > 0)
        prefetch_record(&queue_at((slot - 1) / kQueueArity));
    if (const int first = kQueueArity * slot + 1; first < queue_size)
        prefetch_record(&queue_at(first));
}

void queue_remove(PMVertex *v)
{
    const int slot = queue_slot[(size_t)id_of(v)];
    if (slot < 0)
        return;
    queue_slot[(size_t)id_of(v)] = -1;
    const QueueEntry gone = queue_at(slot), last = queue_store.back();
    queue_store.pop_back();
    queue_size--;
    if (last.id == id_of(v))
        return;
    // The last entry takes the place, rising or sinking as a changed key.
    place(slot, last);
    if (cheaper(last, gone))
        sift_up(slot);
    else
        sift_down(slot);
}

// Above this many neighbours a vertex's cost (quadratic in them) is not
// recomputed at each change around it, only when it comes up for collapse:
// a UV sphere's pole would otherwise be recomputed for every vertex of its
// ring, at the cost of a million products each time.
const int kEagerNeighbours = 24;

// Stale vertices that had no sound collapse: they wait at the queue's end,
// behind vertices that may also have none, so they are looked at again
// before the reduction gives up.
std::vector<PMVertex *> stale_unsound;

// After a collapse of gone next to v.
void recompute_after_change(PMVertex *v, const PMVertex *gone)
{
    if (v->neighbor.num() > kEagerNeighbours && v->collapse != gone) {
        if (!v->collapse && !v->stale)
            stale_unsound.push_back(v);
        v->stale = true;
        return;
    }
    v->stale = false;
    prefetch_queue_place(v);
    ComputeEdgeCostAtVertex(v);
    queue_update(v);
}

// Recomputes the stale vertices that had no sound collapse. Results:
// whether any was left to recompute.
bool recompute_stale_unsound()
{
    bool any = false;
    for (PMVertex *v : stale_unsound)
        if (v->stale && queue_slot[(size_t)id_of(v)] >= 0) {
            v->stale = false;
            ComputeEdgeCostAtVertex(v);
            queue_update(v);
            any = true;
        }
    stale_unsound.clear();
    return any;
}

void Collapse(PMVertex *u, PMVertex *v)
{
    queue_remove(u);
    if (!v) {
        discard_vertex(u);
        return;
    }
    // Scratch kept between collapses.
    static std::vector<PMVertex *> old_neighbours;
    static std::vector<PMTriangle *> sides;
    old_neighbours.clear();
    for (PMVertex *n : u->neighbor)
        old_neighbours.push_back(n);
    // Everything the costing of the neighbours reads is asked for at once,
    // rather than ring after ring as each is costed, and before the
    // collapse, which reads some of it and takes the time to fetch the
    // rest: their rings change by the triangles around u alone.
    for (const PMVertex *n : old_neighbours)
        if (n->neighbor.num() <= kEagerNeighbours) {
            for (const PMTriangle *f : n->face)
                prefetch_record(f);
            for (const PMVertex *w : n->neighbor)
                prefetch_record(&place_of(w));
            prefetch_record(&queue_slot[(size_t)id_of(n)]);
        }
    sides.clear();
    for (PMTriangle *f : u->face)
        if (f->HasVertex(v))
            sides.push_back(f);
    // Where the surface was continuous in texture space across the edge,
    // it stays so: u's corners take the coordinates the side had at v.
    for (PMTriangle *f : u->face) {
        if (f->HasVertex(v))
            continue;
        for (PMTriangle *s : sides)
            if (same_uv(f->uv_at(u), s->uv_at(u))) {
                f->uv_at(u) = s->uv_at(v);
                break;
            }
    }
    for (int i = u->face.num() - 1; i >= 0; i--)
        if (u->face[i]->HasVertex(v))
            discard_triangle(u->face[i], u);
    for (int i = u->face.num() - 1; i >= 0; i--)
        if (!u->face[i]->HasVertex(v))
            u->face[i]->ReplaceVertex(u, v);
    discard_vertex(u);
    for (PMVertex *n : old_neighbours)
        recompute_after_change(n, u);
}

// Copies of the object's lines, polylines and surfaces of fewer than three
// corners, over their own copies of the vertices they use: the mesh leaves
// them out.
void copy_non_polygons(VorlObject *from, VorlObject *to)
{
    std::vector<Surface *> kept;
    for (listitem *link = from->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        if (surface->type != SURFACE_POLYGON || surface->corner_count < 3)
            kept.push_back(surface);
    }
    if (kept.empty())
        return;
    // Each vertex's index word holds its copy while the copies are made.
    for (Surface *surface : kept)
        for (listitem *c = surface->corners; c; c = c->next)
            ((svertex_t *)c->data)->vertex->index_ptr = nullptr;
    for (Surface *surface : kept) {
        Surface *copy = new_surface();
        surface_copy_properties(surface, copy);
        listitem *tail = nullptr;
        for (listitem *c = surface->corners; c; c = c->next) {
            svertex_t *corner = (svertex_t *)c->data;
            Vertex *vertex = corner->vertex;
            if (!vertex->index_ptr) {
                Vertex *made_vertex = vertex_clone(vertex);
                object_add_vertex_head(to, made_vertex);
                vertex->index_ptr = made_vertex;
            }
            tail = surface_add_vertex_fast(copy, (Vertex *)vertex->index_ptr, corner->u, corner->v,
                                           tail);
        }
        object_add_surface_head(to, copy);
    }
}

// The object's triangles reduced to percent of its vertices, as a new
// object; the reduction's lists are left empty.
VorlObject *reduce_mesh(VorlObject *object, int percent)
{
    places.reserve((size_t)std::max(object->numvert, 0));
    for (listitem *link = object->vertexlist; link; link = link->next)
        places.push_back({((Vertex *)link->data)->position});
    const int vertex_count = (int)places.size();
    Store<PMVertex> vertex_store((size_t)vertex_count);
    Store<PMTriangle> triangle_store;
    vertices_gone.clear();
    triangles_gone.clear();
    queue_clear();
    stale_unsound.clear();
    queue_store.reserve(kQueueLead + (size_t)vertex_count);
    queue_slot.assign((size_t)vertex_count, -1);
    // Each vertex is costed as it is built, and the queue is ordered once
    // all are in.
    const int triangle_count =
        build_working_mesh(object, vertex_store, triangle_store, [](PMVertex *v) {
            ComputeEdgeCostAtVertex(v);
            queue_append(v);
        });
    queue_order();

    const long long target = (long long)percent * vertex_count / 100;
    display_message("Reducing '%s' v:%d, tri:%d, target v:%d", object->name ? object->name : "",
                    vertex_count, triangle_count, (int)target);
    if (target <= 0) {
        // Every vertex goes, and with them every triangle.
        vertices_left = triangles_left = 0;
    }
    while (vertices_left > target && queue_size > 0) {
        PMVertex *u = queue_at(0).vertex();
        if (u->neighbor.num() > 0 && !u->collapse && !u->stale) {
            if (recompute_stale_unsound())
                continue;
            break; // no sound collapse is left
        }
        const bool was_stale = u->stale;
        // Most tests pass, and the collapse then writes to every
        // neighbour: their records are asked for while the test runs.
        if (!was_stale && u->collapse)
            for (const PMVertex *n : u->neighbor)
                prefetch_vertex(n);
        if (was_stale || (u->collapse && !collapse_is_valid(u, u->collapse))) {
            u->stale = false;
            // A cost left stale, or a target that is not sound (or no
            // longer: collapses around it change what is).
            ComputeEdgeCostAtVertex(u, !was_stale);
            queue_update(u);
            continue;
        }
        // The next front is most likely one of this one's children:
        // their records are asked for while the collapse runs.
        for (int slot = 1; slot <= kQueueArity && slot < queue_size; slot++)
            prefetch_vertex(queue_at(slot).vertex());
        Collapse(u, u->collapse);
    }
    reduce_vertices_removed += vertex_count - vertices_left;
    reduce_triangles_removed += triangle_count - triangles_left;

    VorlObject *result = vorl_new_object();
    std::vector<Vertex *> made((size_t)vertex_count, nullptr);
    if (vertices_left > 0)
        for (int n : left_in_list_order(vertex_count, vertices_gone))
            made[(size_t)n] = object_add_new_vertex_head(result, &places[(size_t)n].position);
    if (triangles_left > 0)
        for (int n : left_in_list_order(triangle_count, triangles_gone)) {
            const PMTriangle &t = *RecordStore<PMTriangle>::at((uint32_t)n);
            const uint32_t *corner = t.vertex_number;
            Surface *surface = vorl_object_add_triangle_uv(
                result, made[corner[0]], made[corner[1]], made[corner[2]], t.uv[0].u, t.uv[0].v,
                t.uv[1].u, t.uv[1].v, t.uv[2].u, t.uv[2].v);
            vorl_surface_set_flags(surface, triangle_flags[(size_t)(triangle_count - 1 - n)]);
            surface_set_col(surface, t.material);
        }
    queue_clear();
    stale_unsound.clear();
    Store<VertexPlace>().swap(places);
    Store<uint8_t>().swap(triangle_flags);
    Store<int>().swap(vertices_gone);
    Store<int>().swap(triangles_gone);
    copy_non_polygons(object, result);
    object_copy_data(object, result);
    vorl_object_refresh(result);
    return result;
}

// Whether every polygon of the object with three corners or more has three.
bool polygons_are_triangles(const VorlObject *object)
{
    for (listitem *link = object->surfacelist; link; link = link->next) {
        const auto *surface = static_cast<Surface *>(link->data);
        if (surface->type == SURFACE_POLYGON && surface->corner_count > 3)
            return false;
    }
    return true;
}

// The objects of the trees, in preorder, that have triangles to reduce.
std::vector<VorlObject *> objects_with_triangles(listitem *roots)
{
    std::vector<VorlObject *> found;
    for (listitem *link = roots; link; link = link->next)
        for (VorlObject *each : object_tree_preorder((VorlObject *)link->data))
            if (object_has_triangle_records(each))
                found.push_back(each);
    return found;
}

// Reduces each object of the list. Results: the objects changed in place
// (keep 0) or the new reduced objects (keep 1). In place, a record given
// keeps the geometry each object had.
listitem *reduce_objects(const std::vector<VorlObject *> &objects, int percent, int keep,
                         UndoableReplaceGeometry *record = nullptr)
{
    listitem *made = nullptr, *tail = nullptr;
    for (VorlObject *object : objects) {
        const int vertices_before = reduce_vertices_removed;
        const int triangles_before = reduce_triangles_removed;
        VorlObject *result = reduce_mesh(object, percent);
        // Nothing collapsed in a mesh of triangles: its new geometry would
        // be the same, and the object keeps its own.
        const bool same = reduce_vertices_removed == vertices_before &&
                          reduce_triangles_removed == triangles_before &&
                          polygons_are_triangles(object);
        if (!keep && record && same) {
            object_free(result);
            result = object;
        } else if (!keep && record) {
            record->replace(object, result);
            result = object;
        } else if (!keep) {
            vorl_object_replace_geometry(object, result);
            object_free(result);
            vorl_object_refresh(object);
            result = object;
        }
        tail = list_add_item_fast(&made, tail, result);
    }
    return made;
}

// Whether the reduction fits: it makes the triangles of the objects'
// polygons past three corners, cut to collapse them, and a result over the
// share of the vertices kept (all of them above 100 %) with as many
// triangles as were, or twice its vertices, whichever is fewer (a closed
// mesh has 2V - 4).
bool reduction_fits(const std::vector<VorlObject *> &objects, int percent)
{
    const double kept = std::min(percent, 100) / 100.0;
    double cut = 0, surfaces = 0, vertices = 0;
    for (VorlObject *object : objects) {
        double triangles = 0;
        for (listitem *link = object->surfacelist; link; link = link->next) {
            const auto *surface = static_cast<Surface *>(link->data);
            const int n = surface->corner_count;
            const bool polygon = surface->type == SURFACE_POLYGON && n > 2;
            triangles += polygon ? n - 2 : 1;
            cut += polygon && n > 3 ? n - 2 : 0;
        }
        const double kept_vertices = std::ceil(list_count(object->vertexlist) * kept);
        surfaces += std::min(triangles, 2 * kept_vertices);
        vertices += kept_vertices;
    }
    return made_from_selection_fits("reduce", cut + surfaces, vertices);
}

} // namespace

listitem *vorl_object_reduce(VorlObject *object, int percent, int keep)
{
    listitem root = {object, nullptr};
    return reduce_objects(objects_with_triangles(&root), percent, keep);
}

int selected_objects_reduce(int percent)
{
    // The share of the vertices kept (above all of them, the objects are
    // only triangulated): below none the whole object went, which nobody
    // asks for with a minus sign.
    if (!command_int_within("reduce", percent, 0, INT_MAX))
        return 0;
    reduce_vertices_removed = 0;
    reduce_triangles_removed = 0;
    listitem *selected = vorl_selection_get_objects();
    listitem *roots = objectlist_without_listed_descendants(selected);
    list_free(&selected);
    if (!roots) {
        display_message("Reduce: select some objects to reduce");
        return 0;
    }
    display_message("reduce...");
    const int keep = prefs.reduce_keep_original != 0;
    const std::vector<VorlObject *> objects = objects_with_triangles(roots);
    list_free(&roots);
    if (!reduction_fits(objects, percent))
        return 0;
    listitem *gathered = nullptr;
    bool reduced = false;
    // A step for nothing would end every older one.
    if (!objects.empty() && keep) {
        gathered = reduce_objects(objects, percent, keep);
        reduced = true;
    } else if (!objects.empty()) {
        // Aborted when no object changed.
        reduced = add_undoable("reduce",
                               new UndoableReplaceGeometry([&](UndoableReplaceGeometry &record) {
                                   gathered = reduce_objects(objects, percent, keep, &record);
                               })) != 0;
        if (!reduced)
            list_free(&gathered);
    }
    if (!reduced) {
        display_message("vertices removed %d, triangles removed: %d", 0, 0);
        return 0;
    }
    if (keep) {
        // Refused (an undo is running): the copies are nobody's.
        if (!add_undoable_world_add_objectlist("reduce", gathered))
            objectlist_free(&gathered);
    } else {
        clear_selection();
        vorl_selection_select_objectlist(gathered);
    }
    list_free(&gathered);
    selected_objects_refresh();
    display_status();
    redraw_all();
    display_message("vertices removed %d, triangles removed: %d", reduce_vertices_removed,
                    reduce_triangles_removed);
    return 1;
}
