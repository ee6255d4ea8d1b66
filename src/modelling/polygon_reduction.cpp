// polygon_reduction.cpp: lowering an object's vertex count by edge collapse
// (progressive meshes): each vertex knows its cheapest neighbour to move
// onto, and the cheapest vertex of all is collapsed until enough are gone.
//
// Based on:
// - S. Melax, "A Simple, Fast, and Effective Polygon Reduction Algorithm",
//   Game Developer, November 1998 (the collapse cost);
// - H. Hoppe, "Progressive Meshes", SIGGRAPH 1996.
#include "modelling/polygon_reduction.h"

#include "model/hierarchy.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/restructure.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A small set kept as an array: the neighbours and faces of a vertex.
template <typename T> struct PMList {
    std::vector<T> element;

    int num() const { return (int)element.size(); }
    T operator[](int i) const { return element[(size_t)i]; }
    void Add(T item) { element.push_back(item); }
    bool Contains(T item) const
    {
        return std::find(element.begin(), element.end(), item) != element.end();
    }
    void AddUnique(T item)
    {
        if (!Contains(item))
            Add(item);
    }
    // A missing item is left alone: a broken invariant must not corrupt the
    // list.
    void Remove(T item)
    {
        auto found = std::find(element.begin(), element.end(), item);
        if (found != element.end())
            element.erase(found);
    }
};

struct TUV_t {
    float u, v;
};

struct PMTriangle;

struct PMVertex {
    point3_t position;
    int id = 0;
    PMList<PMVertex *> neighbor;
    PMList<PMTriangle *> face;
    float cost = 0;
    PMVertex *collapse = nullptr;
    int index = 0;
    int heap_slot = -1; // -1 while out of the queue
    bool stale = false;  // its cost waits until it reaches the queue's front

    bool IsBorder() const;
};

struct PMTriangle {
    PMVertex *vertex[3];
    point3_t normal;
    point3_t first_normal; // as made: turns add up over many collapses
    int flags = 0;
    TUV_t uv[3];
    int material = 1;
    int index = 0;

    bool HasVertex(const PMVertex *v) const
    {
        return vertex[0] == v || vertex[1] == v || vertex[2] == v;
    }
    const TUV_t &uv_at(const PMVertex *v) const
    {
        return uv[vertex[0] == v ? 0 : vertex[1] == v ? 1 : 2];
    }
    TUV_t &uv_at(const PMVertex *v) { return uv[vertex[0] == v ? 0 : vertex[1] == v ? 1 : 2]; }
    void ComputeNormal();
    void ReplaceVertex(PMVertex *from, PMVertex *to);
};

// The reduction in progress. One reduction runs at a time.
std::vector<PMVertex *> vertices;
std::vector<PMTriangle *> triangles;
int reduce_vertices_removed = 0;
int reduce_triangles_removed = 0;
// The queue of vertices by collapse cost: a binary heap, ties to the vertex
// made first.
struct QueueEntry {
    float cost;
    int id;
    PMVertex *vertex;
};
std::vector<QueueEntry> queue;

point3_t sub(point3_t a, point3_t b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
point3_t cross(point3_t a, point3_t b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(point3_t a, point3_t b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(point3_t a) { return std::sqrt(dot(a, a)); }

point3_t triangle_normal(point3_t a, point3_t b, point3_t c)
{
    point3_t n = cross(sub(b, a), sub(c, a));
    const float l = length(n);
    if (l > 0)
        n = {n.x / l, n.y / l, n.z / l};
    return n;
}

void PMTriangle::ComputeNormal()
{
    normal = triangle_normal(vertex[0]->position, vertex[1]->position, vertex[2]->position);
}

// The vertex and the triangle's other vertices drop each other as
// neighbours where no triangle of the vertex holds both any more.
void RemoveIfNonNeighbor(PMVertex *v, PMVertex *n)
{
    if (!v->neighbor.Contains(n))
        return;
    for (PMTriangle *f : v->face.element)
        if (f->HasVertex(n))
            return;
    v->neighbor.Remove(n);
}

void PMTriangle::ReplaceVertex(PMVertex *from, PMVertex *to)
{
    for (PMVertex *&v : vertex)
        if (v == from)
            v = to;
    from->face.Remove(this);
    to->face.Add(this);
    for (PMVertex *v : vertex) {
        RemoveIfNonNeighbor(from, v);
        RemoveIfNonNeighbor(v, from);
    }
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            if (i != j)
                vertex[i]->neighbor.AddUnique(vertex[j]);
    ComputeNormal();
}

bool PMVertex::IsBorder() const
{
    for (PMVertex *n : neighbor.element) {
        int count = 0;
        for (PMTriangle *f : face.element)
            if (f->HasVertex(n))
                count++;
        if (count == 1)
            return true;
    }
    return false;
}

template <typename T> void remove_from(std::vector<T *> &list, T *item)
{
    // The last item takes the freed slot.
    T *last = list.back();
    list[(size_t)item->index] = last;
    last->index = item->index;
    list.pop_back();
}

void make_triangle(PMTriangle *t, PMVertex *a, PMVertex *b, PMVertex *c)
{
    t->vertex[0] = a;
    t->vertex[1] = b;
    t->vertex[2] = c;
    t->ComputeNormal();
    t->first_normal = t->normal;
    t->index = (int)triangles.size();
    triangles.push_back(t);
    for (int i = 0; i < 3; i++) {
        t->vertex[i]->face.Add(t);
        for (int j = 0; j < 3; j++)
            if (i != j)
                t->vertex[i]->neighbor.AddUnique(t->vertex[j]);
    }
}

void discard_triangle(PMTriangle *t)
{
    remove_from(triangles, t);
    for (PMVertex *v : t->vertex)
        if (v)
            v->face.Remove(t);
    for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3;
        RemoveIfNonNeighbor(t->vertex[i], t->vertex[j]);
        RemoveIfNonNeighbor(t->vertex[j], t->vertex[i]);
    }
}

void discard_vertex(PMVertex *v)
{
    for (PMVertex *n : v->neighbor.element)
        n->neighbor.Remove(v);
    v->neighbor.element.clear();
    remove_from(vertices, v);
}

// ---- the queue ----

// Each entry holds its vertex's key, so that sifting reads the queue's own
// memory rather than the vertices'.
bool cheaper(const QueueEntry &a, const QueueEntry &b)
{
    return a.cost < b.cost || (a.cost == b.cost && a.id < b.id);
}

void place(int slot, const QueueEntry &entry)
{
    queue[(size_t)slot] = entry;
    entry.vertex->heap_slot = slot;
}

void sift_up(int slot)
{
    const QueueEntry entry = queue[(size_t)slot];
    while (slot > 0) {
        const int parent = (slot - 1) / 2;
        if (!cheaper(entry, queue[(size_t)parent]))
            break;
        place(slot, queue[(size_t)parent]);
        slot = parent;
    }
    place(slot, entry);
}

void sift_down(int slot)
{
    const QueueEntry entry = queue[(size_t)slot];
    const int n = (int)queue.size();
    for (;;) {
        int child = 2 * slot + 1;
        if (child >= n)
            break;
        if (child + 1 < n && cheaper(queue[(size_t)child + 1], queue[(size_t)child]))
            child++;
        if (!cheaper(queue[(size_t)child], entry))
            break;
        place(slot, queue[(size_t)child]);
        slot = child;
    }
    place(slot, entry);
}

void queue_update(PMVertex *v)
{
    const QueueEntry entry = {v->cost, v->id, v};
    if (v->heap_slot < 0) {
        queue.push_back(entry);
        v->heap_slot = (int)queue.size() - 1;
    } else {
        queue[(size_t)v->heap_slot] = entry;
    }
    sift_up(v->heap_slot);
    sift_down(v->heap_slot);
}

void queue_remove(PMVertex *v)
{
    const int slot = v->heap_slot;
    if (slot < 0)
        return;
    v->heap_slot = -1;
    const QueueEntry last = queue.back();
    queue.pop_back();
    if (last.vertex == v)
        return;
    place(slot, last);
    sift_up(slot);
    sift_down(last.vertex->heap_slot);
}

// ---- costs ----

// Whether moving u onto v keeps the surface sound. The links of u and v
// may share only what the link of their edge holds: the vertices facing
// the edge, and no edge between those (else the surface would be pinched,
// or a tetrahedron flattened into two triangles back to back). And no
// remaining triangle of u turns by 75 degrees or more, from where it is now
// or from where it started.
const float kLeastTurnCosine = 0.25f; // cos 75.5 degrees

// Whether a and b share a triangle, looked up from the one in fewer
// triangles: a pole of a UV sphere is in hundreds.
bool are_neighbours(const PMVertex *a, const PMVertex *b)
{
    if (a->face.num() > b->face.num())
        std::swap(a, b);
    for (const PMTriangle *f : a->face.element)
        if (f->HasVertex(b))
            return true;
    return false;
}

bool collapse_is_valid(const PMVertex *u, const PMVertex *v)
{
    // The vertices facing the edge: two on a closed surface, one on a
    // border; a non-manifold edge may have more.
    PMVertex *facing[8];
    int facing_count = 0;
    for (PMTriangle *f : u->face.element)
        if (f->HasVertex(v))
            for (PMVertex *w : f->vertex)
                if (w != u && w != v) {
                    if (facing_count == 8)
                        return false;
                    facing[facing_count++] = w;
                }
    // The common neighbours, walked from the end with fewer of them.
    const bool from_u = u->neighbor.num() <= v->neighbor.num();
    const PMVertex *near = from_u ? u : v, *far = from_u ? v : u;
    int common = 0;
    for (PMVertex *n : near->neighbor.element)
        if (n != far && are_neighbours(n, far)) {
            if (std::find(facing, facing + facing_count, n) == facing + facing_count)
                return false;
            common++;
        }
    if (common != facing_count)
        return false;
    if (facing_count == 2 && are_neighbours(facing[0], facing[1]))
        return false;
    for (PMTriangle *f : u->face.element) {
        if (f->HasVertex(v))
            continue;
        point3_t p[3];
        for (int k = 0; k < 3; k++)
            p[k] = f->vertex[k] == u ? v->position : f->vertex[k]->position;
        // A bound a little below 90 degrees: a triangle turned by almost a
        // right angle stands on edge, a fold of the surface.
        const point3_t n = triangle_normal(p[0], p[1], p[2]);
        if (dot(n, f->normal) < kLeastTurnCosine || dot(n, f->first_normal) < kLeastTurnCosine)
            return false;
    }
    return true;
}

bool same_uv(const TUV_t &a, const TUV_t &b) { return a.u == b.u && a.v == b.v; }

// border: u->IsBorder(); one_uv: whether every triangle of u has the same
// texture coordinates at u. Both are asked once per vertex rather than per
// neighbour.
float ComputeEdgeCollapseCost(PMVertex *u, PMVertex *v, bool border, bool one_uv)
{
    const float distance = length(sub(v->position, u->position));
    if (border)
        return 9999.9f * distance;
    // The triangles on the edge (two on a closed surface), in scratch
    // storage kept between calls: this runs for every neighbour of every
    // vertex whose surroundings change.
    static std::vector<PMTriangle *> sides;
    sides.clear();
    for (PMTriangle *f : u->face.element)
        if (f->HasVertex(v))
            sides.push_back(f);

    // With one texture coordinate pair at u every triangle matches a side.
    bool seam = sides.empty();
    for (PMTriangle *f : u->face.element) {
        if (seam || one_uv)
            break;
        bool matched = false;
        for (PMTriangle *side : sides)
            matched = matched || same_uv(f->uv_at(u), side->uv_at(u));
        seam = !matched;
    }
    if (seam)
        return distance;
    float curvature = 0.001f;
    for (PMTriangle *f : u->face.element) {
        float least = 1;
        for (PMTriangle *side : sides)
            least = std::min(least, (1.002f - dot(f->normal, side->normal)) / 2);
        curvature = std::max(curvature, least);
    }
    return curvature * distance;
}

// The vertex's cheapest collapse, or with sound_only its cheapest sound
// one. Soundness costs more than the cost itself, so the neighbours are
// costed first and tested in cost order (ties in neighbour order) until one
// is sound. Without sound_only the cost is a lower bound of the sound one:
// the queue tests the target when the vertex comes to its front, and
// costs it again with sound_only when the target fails, which gives the
// order of testing every time at a fraction of the tests.
void ComputeEdgeCostAtVertex(PMVertex *v, bool sound_only = false)
{
    if (v->neighbor.num() == 0) {
        v->collapse = nullptr;
        v->cost = -0.01f;
        return;
    }
    // A vertex none of whose collapses is sound waits at the end.
    v->cost = INFINITY;
    v->collapse = nullptr;
    const bool border = v->IsBorder();
    bool one_uv = true;
    for (PMTriangle *f : v->face.element)
        one_uv = one_uv && same_uv(f->uv_at(v), v->face[0]->uv_at(v));
    static std::vector<std::pair<float, int>> costed;
    costed.clear();
    for (int i = 0; i < v->neighbor.num(); i++)
        costed.push_back({ComputeEdgeCollapseCost(v, v->neighbor[i], border, one_uv), i});
    std::sort(costed.begin(), costed.end());
    for (const auto &candidate : costed) {
        PMVertex *n = v->neighbor[candidate.second];
        if (!sound_only || collapse_is_valid(v, n)) {
            v->collapse = n;
            v->cost = candidate.first;
            return;
        }
    }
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
    ComputeEdgeCostAtVertex(v);
    queue_update(v);
}

// Recomputes the stale vertices that had no sound collapse. Results:
// whether any was left to recompute.
bool recompute_stale_unsound()
{
    bool any = false;
    for (PMVertex *v : stale_unsound)
        if (v->stale && v->heap_slot >= 0) {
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
    std::vector<PMVertex *> old_neighbours = u->neighbor.element;
    std::vector<PMTriangle *> sides;
    for (PMTriangle *f : u->face.element)
        if (f->HasVertex(v))
            sides.push_back(f);
    // Where the surface was continuous in texture space across the edge,
    // it stays so: u's corners take the coordinates the side had at v.
    for (PMTriangle *f : u->face.element) {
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
            discard_triangle(u->face[i]);
    for (int i = u->face.num() - 1; i >= 0; i--)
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

// The mesh reduced to percent of its vertices, as a new object; the
// reduction's lists are left empty.
VorlObject *reduce_mesh(VorlObject *object, VorlMesh_t *mesh, int percent)
{
    std::vector<PMVertex> vertex_store((size_t)mesh->num_vertices);
    std::vector<PMTriangle> triangle_store((size_t)mesh->num_triangles);
    vertices.clear();
    triangles.clear();
    queue.clear();
    stale_unsound.clear();
    vertices.reserve(vertex_store.size());
    triangles.reserve(triangle_store.size());
    for (int n = 0; n < mesh->num_vertices; n++) {
        PMVertex *v = &vertex_store[(size_t)n];
        v->position = mesh->vertices[n];
        v->id = n;
        v->index = n;
        vertices.push_back(v);
    }
    for (int t = 0; t < mesh->num_triangles; t++) {
        const VorlMeshTriangle_t &record = mesh->triangles[t];
        PMTriangle *tri = &triangle_store[(size_t)t];
        for (int k = 0; k < 3; k++)
            tri->uv[k] = {record.u[k], record.v[k]};
        tri->flags = record.flags;
        tri->material = record.material;
        const int *n = record.vertex;
        if (n[0] == n[1] || n[1] == n[2] || n[0] == n[2])
            printf("triangle vertices are not unique\n");
        make_triangle(tri, vertices[(size_t)n[0]], vertices[(size_t)n[1]], vertices[(size_t)n[2]]);
    }
    queue.reserve(vertices.size());
    for (PMVertex *v : vertices) {
        ComputeEdgeCostAtVertex(v);
        queue_update(v);
    }

    const int start_vertices = (int)vertices.size();
    const int start_triangles = (int)triangles.size();
    const long long target = (long long)percent * mesh->num_vertices / 100;
    display_message("Reducing '%s' v:%d, tri:%d, target v:%d", object->name ? object->name : "",
                    mesh->num_vertices, mesh->num_triangles, (int)target);
    if (target <= 0) {
        // Every vertex goes, and with them every triangle.
        triangles.clear();
        vertices.clear();
    }
    while ((long long)vertices.size() > target && !queue.empty()) {
        PMVertex *u = queue.front().vertex;
        if (u->neighbor.num() > 0 && !u->collapse && !u->stale) {
            if (recompute_stale_unsound())
                continue;
            break; // no sound collapse is left
        }
        const bool was_stale = u->stale;
        if (was_stale || (u->collapse && !collapse_is_valid(u, u->collapse))) {
            u->stale = false;
            // A cost left stale, or a target that is not sound (or no
            // longer: collapses around it change what is).
            ComputeEdgeCostAtVertex(u, !was_stale);
            queue_update(u);
            continue;
        }
        Collapse(u, u->collapse);
    }
    reduce_vertices_removed += start_vertices - (int)vertices.size();
    reduce_triangles_removed += start_triangles - (int)triangles.size();

    VorlObject *result = vorl_new_object();
    std::vector<Vertex *> made((size_t)mesh->num_vertices, nullptr);
    for (PMVertex *v : vertices)
        made[(size_t)v->id] = object_add_new_vertex_head(result, &v->position);
    for (PMTriangle *t : triangles) {
        Surface *surface = vorl_object_add_triangle_uv(
            result, made[(size_t)t->vertex[0]->id], made[(size_t)t->vertex[1]->id],
            made[(size_t)t->vertex[2]->id], t->uv[0].u, t->uv[0].v, t->uv[1].u, t->uv[1].v,
            t->uv[2].u, t->uv[2].v);
        vorl_surface_set_flags(surface, t->flags);
        surface_set_col(surface, t->material);
    }
    vertices.clear();
    triangles.clear();
    queue.clear();
    stale_unsound.clear();
    copy_non_polygons(object, result);
    object_copy_data(object, result);
    vorl_object_refresh(result);
    return result;
}

// The objects of the trees, in preorder, that give a mesh, with their
// meshes.
std::vector<std::pair<VorlObject *, VorlMesh_t *>> meshes_of(listitem *roots)
{
    std::vector<std::pair<VorlObject *, VorlMesh_t *>> found;
    for (listitem *link = roots; link; link = link->next)
        for (VorlObject *each : object_tree_preorder((VorlObject *)link->data))
            if (VorlMesh_t *mesh = vorl_object_to_mesh(each))
                found.emplace_back(each, mesh);
    return found;
}

// Reduces each object of the list and frees the meshes. Results: the
// objects changed in place (keep 0) or the new reduced objects (keep 1).
listitem *reduce_meshes(const std::vector<std::pair<VorlObject *, VorlMesh_t *>> &meshes,
                        int percent, int keep)
{
    listitem *made = nullptr, *tail = nullptr;
    for (const auto &[object, mesh] : meshes) {
        VorlObject *result = reduce_mesh(object, mesh, percent);
        vorl_mesh_free(mesh);
        if (!keep) {
            vorl_object_replace_geometry(object, result);
            object_free(result);
            vorl_object_refresh(object);
            result = object;
        }
        tail = list_add_item_fast(&made, tail, result);
    }
    return made;
}

} // namespace

listitem *vorl_object_reduce(VorlObject *object, int percent, int keep)
{
    listitem root = {object, nullptr};
    return reduce_meshes(meshes_of(&root), percent, keep);
}

int selected_objects_reduce(int percent)
{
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
    const auto meshes = meshes_of(roots);
    list_free(&roots);
    // A whole-world step for nothing would end every older one.
    if (meshes.empty() || (!keep && !add_undoable_all("reduce"))) {
        for (const auto &pair : meshes)
            vorl_mesh_free(pair.second);
        display_message("vertices removed %d, triangles removed: %d", 0, 0);
        return 0;
    }
    listitem *gathered = reduce_meshes(meshes, percent, keep);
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
