// edges.cpp: edge records, the edge hash tables and the edge-list queries built on them.
#include "model/edges.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/selection_marks.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/vorl_array.h"
#include "model/world.h"

#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Odd numbers below 8 (1, 3, 5, 7) pass as they are, and 2 is refused as even. Above that, 3 is
// tried and then odd divisors from 5. For 25, 25 % 3 is not 0 and d = 5 divides it, so false; for
// 29 the loop stops at d = 7 because 49 > 29.
bool is_prime_bucket_count(int n)
{
    if (n % 2 == 0)
        return false;
    if (n < 8)
        return true;
    if (n % 3 == 0)
        return false;
    // A composite has an odd factor no larger than its square root, which
    // also lies below half of it: the same answer as trying every odd
    // number up to the half, without the quadratic cost on big tables.
    for (int d = 5; d < n / 2.0 && static_cast<long long>(d) * d <= n; d += 2)
        if (n % d == 0)
            return false;
    return true;
}

// Up to 3 the wanted count is used as it is, but never below 1, so an empty object's numsurface +
// numvert - 2 still gets one bucket; 2 is kept here although is_prime_bucket_count would refuse
// it. Larger counts rise to the next number that passes: 10 gives 11, 14 gives 17.
int bucket_count_for(int wanted)
{
    if (wanted <= 3)
        return wanted < 1 ? 1 : wanted;
    int n = wanted;
    while (!is_prime_bucket_count(n))
        n++;
    return n;
}

// Either direction matches, so a lookup of b-a finds the edge made as a-b.
bool has_ends(const VorlEdge_t *edge, const Vertex *a, const Vertex *b)
{
    return (edge->vertex1 == a && edge->vertex2 == b) || (edge->vertex1 == b && edge->vertex2 == a);
}

bool has_surface(const VorlEdge_t *edge, const Surface *surface)
{
    // A linear walk over the edge's surfaces.
    for (listitem *s = edge->surfaces; s; s = s->next)
        if (s->data == surface)
            return true;
    return false;
}

template <class T>
bool array_contains(const VorlArray<T> &array, const T &item)
{
    // A linear scan over the first count items.
    for (int i = 0; i < array.count; i++)
        if (array.items[i] == item)
            return true;
    return false;
}

// Appends item behind *tail (list_add_item_fast) and moves the tail on.
void append(listitem **list, listitem **tail, void *item)
{
    *tail = list_add_item_fast(list, *tail, item);
}

// Enters the edges of one surface: each corner gives the edge to the next
// corner, the last one the edge back to the first, except on an open line.
// link_corners records in each corner the edge it gave.
void add_surface_edges(VorlEdgeTable &table, Surface *surface, bool link_corners)
{
    listitem *first = surface->corners;
    const bool open_line = surface_get_type(surface) == SURFACE_LINE;
    for (listitem *c = first; c; c = c->next) {
        if (!c->next && open_line)
            break;
        svertex_t *corner = static_cast<svertex_t *>(c->data);
        svertex_t *next = static_cast<svertex_t *>((c->next ? c->next : first)->data);
        // When another surface already gave these two ends, add returns that edge, so a shared
        // edge is one record that lists both surfaces.
        VorlEdge_t *edge = table.add(surface, corner->vertex, next->vertex);
        if (link_corners)
            corner->edge = edge;
    }
}

void add_object_edges(VorlEdgeTable &table, VorlObject *object, bool link_corners)
{
    // Only the object's own surfaces are walked; its children are not.
    for (listitem *s = object->surfacelist; s; s = s->next)
        add_surface_edges(table, static_cast<Surface *>(s->data), link_corners);
}

// Enters the edges of the surface whose two ends pass the test; the corners
// are not linked to them.
template <class Test>
void add_surface_edges_where(VorlEdgeTable &table, Surface *surface, Test ends_pass)
{
    listitem *first = surface->corners;
    const bool open_line = surface_get_type(surface) == SURFACE_LINE;
    for (listitem *c = first; c; c = c->next) {
        if (!c->next && open_line)
            break;
        Vertex *a = static_cast<svertex_t *>(c->data)->vertex;
        Vertex *b = static_cast<svertex_t *>((c->next ? c->next : first)->data)->vertex;
        if (ends_pass(a, b))
            table.add(surface, a, b);
    }
}

bool both_selected(const Vertex *a, const Vertex *b)
{
    return a->selected && b->selected;
}

bool both_marked(const Vertex *a, const Vertex *b)
{
    return a->marked && b->marked;
}

// Lets every edge of the surface through.
bool any_ends(const Vertex *, const Vertex *)
{
    return true;
}

// Vertex mode, whole surfaces only: marks exactly the object's surfaces
// whose corners are all selected, and their vertices.
void mark_fully_selected_surfaces(VorlObject *object)
{
    // All vertex marks are cleared first, so a mark left over from before cannot put a vertex
    // among those of a fully selected surface.
    for (listitem *v = object->vertexlist; v; v = v->next)
        static_cast<Vertex *>(v->data)->marked = 0;
    for (listitem *s = object->surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        // The surface starts marked and loses the mark at its first unselected corner, so a
        // surface with no corners stays marked.
        surface->marked = 1;
        for (listitem *c = surface->corners; c; c = c->next)
            if (!static_cast<svertex_t *>(c->data)->vertex->selected)
                surface->marked = 0;
        if (surface->marked)
            for (listitem *c = surface->corners; c; c = c->next)
                static_cast<svertex_t *>(c->data)->vertex->marked = 1;
    }
}

// Whether the whole object stands selected in object or group mode (top:
// its top-level ancestor), which selects all its edges.
bool all_edges_selected(const VorlObject *object, const VorlObject *top)
{
    // In group mode a null top counts as not selected.
    return (selectmode == kSelectObject && object->selected) ||
           (selectmode == kSelectGroup && top && top->selected);
}

// A new list of the selected edges of the object's own surfaces.
// vertices_marked: surface mode's marks of the vertices of selected
// surfaces are set already.
listitem *selected_edges_of(VorlObject *object, int whole, bool every_edge, bool vertices_marked);

// The selected edges of every object of the tree, parents first, appended
// to list: the marks are set once for the tree, each top-level ancestor is
// found once and each object's edges are linked behind a kept tail.
void collect_selected_edges(VorlObject *root, int whole, listitem **list)
{
    // In surface mode without whole, the vertices of selected surfaces are marked once for the
    // whole tree here. Each object's selected_edges_of is then told vertices_marked and does not
    // mark them again.
    if (selectmode == kSelectSurface && !whole)
        object_mark_vertices_of_selected_surfaces(root);
    NearestAncestor tops = NearestAncestor::top_level();
    listitem *collected = nullptr;
    listitem *tail = nullptr;
    for (VorlObject *object : object_tree_preorder(root)) {
        VorlObject *top = selectmode == kSelectGroup ? tops.of(object) : nullptr;
        listitem *edges = selected_edges_of(object, whole, all_edges_selected(object, top), true);
        if (!edges)
            continue;
        // Each object's list is joined behind the kept tail and the tail moves to that list's end,
        // so every list is walked once instead of the whole collection again for each object.
        if (tail)
            list_append_list(&tail, edges);
        else
            collected = edges;
        tail = list_end(edges);
    }
    list_append_list(list, collected);
}

// The selected edges taken with whole, less those for which drop holds
// (freed). Results: the kept edges in reverse order.
template <class Predicate>
listitem *selected_edges_without(Predicate drop)
{
    // The selection is taken with whole set. Dropped edges are freed, and kept ones go to the head
    // of kept, which reverses their order.
    listitem *all = vorl_selection_get_edges(1);
    listitem *kept = nullptr;
    for (listitem *e = all; e; e = e->next) {
        VorlEdge_t *edge = static_cast<VorlEdge_t *>(e->data);
        if (drop(edge))
            vorl_edge_free(edge);
        else
            list_add_item_head(&kept, edge);
    }
    // Only the cells of all are freed here; the kept edges live on in kept.
    list_free(&all);
    return kept;
}

// Removes from the list, and frees, every edge for which drop holds.
// Results: the list that remains.
template <class Predicate>
listitem *remove_edges_where(listitem **list, Predicate drop)
{
    // link points at the pointer that holds the current cell (the head or a next field), so
    // removing the first cell needs no case of its own.
    listitem **link = list;
    while (*link) {
        listitem *current = *link;
        VorlEdge_t *edge = static_cast<VorlEdge_t *>(current->data);
        if (drop(edge)) {
            *link = current->next;
            vorl_edge_free(edge);
            myfree(current);
        } else {
            link = &current->next;
        }
    }
    return *list;
}

vertex_adjacency_t *adjacency_of(const Vertex *vertex)
{
    // Null when no adjacency record was built for the vertex.
    return static_cast<vertex_adjacency_t *>(vertex->subdivision_data);
}

void free_adjacency(Vertex *vertex)
{
    vertex_adjacency_t *record = adjacency_of(vertex);
    if (!record)
        return;
    record->surfaces.release();
    record->edges.release();
    delete record;
    // Cleared so that a second free, or a later adjacency_of, finds nothing.
    vertex->subdivision_data = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

VorlEdgeTable::VorlEdgeTable(int wanted_buckets)
    : num_buckets(bucket_count_for(wanted_buckets))
{
    // The () value-initialises every bucket to null, the empty list.
    buckets = new listitem *[num_buckets]();
}

VorlEdgeTable::~VorlEdgeTable()
{
    // Until get_array or get_list hands the edges out, the table owns them. Every corner of an
    // edge's surfaces that still points at that edge is cleared before the edges are freed, so no
    // corner is left holding a freed edge. After a hand-out only the bucket cells are freed here.
    if (!handed_out) {
        for (int i = 0; i < num_buckets; i++)
            for (listitem *e = buckets[i]; e; e = e->next) {
                VorlEdge_t *edge = static_cast<VorlEdge_t *>(e->data);
                for (listitem *s = edge->surfaces; s; s = s->next)
                    for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next)
                        if (static_cast<svertex_t *>(c->data)->edge == edge)
                            static_cast<svertex_t *>(c->data)->edge = nullptr;
            }
        free_edges();
    }
    for (int i = 0; i < num_buckets; i++)
        list_free(&buckets[i]);
    delete[] buckets;
}

listitem **VorlEdgeTable::bucket_of(Vertex *a, Vertex *b)
{
    // The bucket comes from the lower of the two addresses, so a-b and b-a land in the same one.
    // Dividing by 16 drops the four low bits, which records aligned to 16 bytes all share. With 11
    // buckets, vertices at 0x1000 and 0x2000 give 0x100 = 256, and 256 % 11 = 3.
    const uintptr_t address_a = reinterpret_cast<uintptr_t>(a);
    const uintptr_t address_b = reinterpret_cast<uintptr_t>(b);
    const uintptr_t lower = address_a < address_b ? address_a : address_b;
    return &buckets[(lower / 16) % static_cast<uintptr_t>(num_buckets)];
}

VorlEdge_t *VorlEdgeTable::find(listitem *bucket, Vertex *a, Vertex *b)
{
    for (listitem *e = bucket; e; e = e->next)
        if (has_ends(static_cast<VorlEdge_t *>(e->data), a, b))
            return static_cast<VorlEdge_t *>(e->data);
    return nullptr;
}

VorlEdge_t *VorlEdgeTable::add(Surface *surface, Vertex *a, Vertex *b)
{
    listitem **bucket = bucket_of(a, b);
    // An existing record gets the surface added (vorl_edge_add_surface skips a repeat), so
    // num_edges counts distinct pairs of ends, not calls.
    if (VorlEdge_t *edge = find(*bucket, a, b)) {
        vorl_edge_add_surface(edge, surface);
        return edge;
    }
    VorlEdge_t *edge = new_edge(surface, a, b);
    list_add_item_head(bucket, edge);
    num_edges++;
    return edge;
}

VorlEdgeArray *VorlEdgeTable::get_array()
{
    auto *array = new VorlEdgeArray;
    try {
        // At least two places are reserved, even for zero or one edge. If reserving throws, the
        // array is deleted and the table keeps its edges, which its destructor frees.
        array->reserve_exact(num_edges < 2 ? 2 : num_edges);
    } catch (...) {
        delete array;
        throw;
    }
    for (int i = 0; i < num_buckets; i++)
        for (listitem *e = buckets[i]; e; e = e->next)
            array->append(static_cast<VorlEdge_t *>(e->data));
    // From here the receiver owns the edges, and the destructor no longer frees them.
    handed_out = true;
    return array;
}

listitem *VorlEdgeTable::get_list()
{
    // Each edge goes to the head, so the list runs in reverse bucket order.
    ListLinks list(nullptr);
    for (int i = 0; i < num_buckets; i++)
        for (listitem *e = buckets[i]; e; e = e->next)
            list_add_item_head(&list.head, e->data);
    handed_out = true;
    listitem *edges = list.head;
    list.head = nullptr;
    return edges;
}

void VorlEdgeTable::clear_edge_connection_info()
{
    // Each edge's surface list and count are emptied, but the edges stay in their buckets, still
    // found by their ends.
    for (int i = 0; i < num_buckets; i++)
        for (listitem *e = buckets[i]; e; e = e->next) {
            VorlEdge_t *edge = static_cast<VorlEdge_t *>(e->data);
            list_free(&edge->surfaces);
            edge->num_surfaces = 0;
        }
}

void VorlEdgeTable::free_edges()
{
    // The buckets are emptied too, so that nothing in the table names a
    // freed edge.
    for (int i = 0; i < num_buckets; i++) {
        for (listitem *e = buckets[i]; e; e = e->next)
            vorl_edge_free(static_cast<VorlEdge_t *>(e->data));
        list_free(&buckets[i]);
    }
    // Reset so that a later get_array reserves only for edges added afterwards.
    num_edges = 0;
}

void VorlEdgeTable::print()
{
    // Prints one line per bucket with the addresses of its edges.
    for (int i = 0; i < num_buckets; i++) {
        printf("pos %d ", i);
        for (listitem *e = buckets[i]; e; e = e->next)
            printf("%lx ", address_of(e->data));
        printf("\n");
    }
}

VorlEdge_t *VorlSubdivEdgeTable::add(Surface *surface, Vertex *a, Vertex *b)
{
    listitem **bucket = bucket_of(a, b);
    if (VorlEdge_t *edge = find(*bucket, a, b)) {
        vorl_edge_add_surface(edge, surface);
        // A second surface on an edge clears boundary on both ends; build_edges_and_subdiv_info
        // starts every vertex at 1. A vertex therefore keeps boundary 1 only if none of its edges
        // is shared.
        if (edge->num_surfaces > 1) {
            edge->vertex1->boundary = 0;
            edge->vertex2->boundary = 0;
        }
        return edge;
    }
    VorlEdge_t *edge = new_edge(surface, a, b);
    list_add_item_head(bucket, edge);
    num_edges++;
    // A new edge is appended to the adjacency edges of each end that has a record. When a == b the
    // second pass finds it already there, so it is listed once.
    for (Vertex *end : {a, b})
        if (vertex_adjacency_t *record = adjacency_of(end))
            if (!array_contains(record->edges, edge))
                record->edges.append(edge);
    return edge;
}

// ---------------------------------------------------------------------------
// Single edges and edge lists
// ---------------------------------------------------------------------------

void vorl_edge_free(VorlEdge_t *edge)
{
    // Null is ignored.
    if (!edge)
        return;
    // Only the list cells go; the surfaces themselves are not freed.
    list_free(&edge->surfaces);
    myfree(edge);
}

void vorl_edge_add_surface(VorlEdge_t *edge, Surface *surface)
{
    // A surface already listed is not added again, so num_surfaces counts distinct surfaces.
    if (has_surface(edge, surface))
        return;
    list_add_item(&edge->surfaces, surface);
    edge->num_surfaces++;
}

VorlEdge_t *new_edge(Surface *surface, Vertex *a, Vertex *b)
{
    VorlEdge_t *edge = static_cast<VorlEdge_t *>(myalloc_record(sizeof(VorlEdge_t)));
    edge->vertex1 = a;
    edge->vertex2 = b;
    edge->num_surfaces = 0;
    edge->surfaces = nullptr;
    // midpoint starts null, and a null surface makes an edge with no surfaces and a count of 0.
    edge->midpoint = nullptr;
    if (surface)
        vorl_edge_add_surface(edge, surface);
    return edge;
}

void vorl_edgelist_free(listitem **list)
{
    // Each edge is freed with its surface list, and then the list cells.
    for (listitem *e = *list; e; e = e->next)
        vorl_edge_free(static_cast<VorlEdge_t *>(e->data));
    list_free(list);
}

VorlEdge_t *vorl_edgelist_get_by_vertices(listitem *list, Vertex *a, Vertex *b)
{
    // The first edge in list order with these ends, in either direction.
    for (listitem *e = list; e; e = e->next)
        if (has_ends(static_cast<VorlEdge_t *>(e->data), a, b))
            return static_cast<VorlEdge_t *>(e->data);
    return nullptr;
}

listitem *vorl_edgelist_get_by_surface(listitem *list, Surface *surface)
{
    listitem *result = nullptr, *tail = nullptr;
    // The same edge record appearing twice in the list is taken once, and list order is kept.
    std::unordered_set<void *> taken;
    for (listitem *e = list; e; e = e->next)
        if (has_surface(static_cast<VorlEdge_t *>(e->data), surface) &&
            taken.insert(e->data).second)
            append(&result, &tail, e->data);
    return result;
}

listitem *vorl_edgelist_get_surfaces(listitem *list)
{
    listitem *result = nullptr, *tail = nullptr;
    // Each surface once, in the order of its first appearance across the edges.
    std::unordered_set<void *> taken;
    for (listitem *e = list; e; e = e->next)
        for (listitem *s = static_cast<VorlEdge_t *>(e->data)->surfaces; s; s = s->next)
            if (taken.insert(s->data).second)
                append(&result, &tail, s->data);
    return result;
}

listitem *vorl_edgelist_get_connected(listitem *list, VorlEdge_t *edge, Vertex *vertex)
{
    listitem *result = nullptr, *tail = nullptr;
    for (listitem *e = list; e; e = e->next) {
        VorlEdge_t *other = static_cast<VorlEdge_t *>(e->data);
        // The != keeps edges with exactly one end at vertex, so an edge from vertex to itself is
        // left out, as is edge itself.
        if (other != edge && ((other->vertex1 == vertex) != (other->vertex2 == vertex)))
            append(&result, &tail, other);
    }
    return result;
}

listitem *vorl_edgelist_get_edges_with_vertex(listitem *list, Vertex *vertex)
{
    listitem *result = nullptr, *tail = nullptr;
    for (listitem *e = list; e; e = e->next) {
        VorlEdge_t *edge = static_cast<VorlEdge_t *>(e->data);
        // Unlike vorl_edgelist_get_connected, an edge with both ends at vertex is included.
        if (edge->vertex1 == vertex || edge->vertex2 == vertex)
            append(&result, &tail, edge);
    }
    return result;
}

listitem *vorl_edgelist_get_connected_surfaces(listitem *list, Surface *surface)
{
    // The edges at each surface, in list order.
    std::unordered_map<Surface *, std::vector<VorlEdge_t *>> edges_at;
    for (listitem *e = list; e; e = e->next) {
        // An edge with no surfaces adds nothing. A surface that is on no edge gets an empty entry
        // when it is looked up, and the result is then just that surface.
        VorlEdge_t *edge = static_cast<VorlEdge_t *>(e->data);
        for (listitem *s = edge->surfaces; s; s = s->next)
            edges_at[static_cast<Surface *>(s->data)].push_back(edge);
    }

    // Depth first with an explicit stack, so that a large mesh cannot
    // exhaust the call stack; the visiting order is that of the recursion.
    struct Step {
        Surface *surface;
        size_t edge_index;
        listitem *next_neighbour;
    };
    listitem *result = nullptr, *tail = nullptr;
    std::unordered_set<Surface *> visited = {surface};
    append(&result, &tail, surface);
    std::vector<Step> stack = {{surface, 0, nullptr}};
    while (!stack.empty()) {
        // step refers into the vector and is not used after the push_back below, which may move
        // the elements.
        Step &step = stack.back();
        if (!step.next_neighbour) {
            const std::vector<VorlEdge_t *> &around = edges_at[step.surface];
            if (step.edge_index >= around.size()) {
                stack.pop_back();
                continue;
            }
            // next_neighbour walks one edge's surfaces, and a null one takes the next edge. The
            // surface itself is among them and is skipped as already visited.
            step.next_neighbour = around[step.edge_index++]->surfaces;
            if (!step.next_neighbour)
                continue;
        }
        Surface *neighbour = static_cast<Surface *>(step.next_neighbour->data);
        step.next_neighbour = step.next_neighbour->next;
        if (visited.insert(neighbour).second) {
            append(&result, &tail, neighbour);
            stack.push_back({neighbour, 0, nullptr});
        }
    }
    return result;
}

listitem *vorl_edgelist_remove_internal_edges(listitem **list)
{
    // Edges shared by two or more surfaces are freed, so the border edges remain.
    return remove_edges_where(list, [](const VorlEdge_t *edge) { return edge->num_surfaces > 1; });
}

listitem *vorl_edgelist_remove_external_edges(listitem **list)
{
    // Edges with one surface or none are freed, so the shared edges remain.
    return remove_edges_where(list, [](const VorlEdge_t *edge) { return edge->num_surfaces <= 1; });
}

void vorl_edgelist_print(listitem *list)
{
    printf("edges%d\n", list_count(list));
    int number = 0;
    for (listitem *e = list; e; e = e->next, number++) {
        VorlEdge_t *edge = static_cast<VorlEdge_t *>(e->data);
        printf("edge %d  v1 %lx  v2 %lx  connected surf %d: ", number, address_of(edge->vertex1),
               address_of(edge->vertex2), edge->num_surfaces);
        for (listitem *s = edge->surfaces; s; s = s->next)
            printf("%lx; ", address_of(s->data));
        printf("\n");
    }
}

Vertex *vorl_edge_insert_vertex(VorlEdge_t *edge, int *created)
{
    *created = 0;
    // The vertex is put between the edge's ends in each of its surfaces, and created becomes 1 if
    // any of them reports status 1. The first surface that fails ends the walk with null and
    // created 0. The vertex returned is the last surface's; an edge with no surfaces gives null.
    Vertex *vertex = nullptr;
    for (listitem *s = edge->surfaces; s; s = s->next) {
        int status = 0;
        vertex = surface_insert_vertex(static_cast<Surface *>(s->data), edge->vertex1,
                                       edge->vertex2, &status);
        if (!vertex) {
            *created = 0;
            return nullptr;
        }
        if (status == 1)
            *created = 1;
    }
    return vertex;
}

listitem *vorl_edgelist_find_selected_edges(listitem *list)
{
    listitem *found = nullptr;
    for (listitem *e = list; e; e = e->next) {
        VorlEdge_t *edge = static_cast<VorlEdge_t *>(e->data);
        bool taken = false;
        // Vertex mode takes an edge whose two ends are selected, and surface mode one with any
        // selected surface. In any other mode nothing is found, and found edges come out in
        // reverse order.
        if (selectmode == kSelectVertex) {
            taken = both_selected(edge->vertex1, edge->vertex2);
        } else if (selectmode == kSelectSurface) {
            for (listitem *s = edge->surfaces; s && !taken; s = s->next)
                taken = static_cast<Surface *>(s->data)->selected;
        }
        if (taken)
            list_add_item_head(&found, edge);
    }
    return found;
}

// ---------------------------------------------------------------------------
// Edges of objects and surfaces
// ---------------------------------------------------------------------------

listitem *vorl_object_get_edges(VorlObject *object)
{
    // The count is only a size hint: for a cube, 6 + 8 + 2 = 16 rises to 17 buckets.
    VorlEdgeTable table(object->numsurface + object->numvert + 2);
    add_object_edges(table, object, true);
    return table.get_list();
}

listitem *vorl_surfaces_get_edges(VorlArray<Surface *> *surfaces)
{
    // Three buckets per surface as a hint; bucket_count_for gives at least one when there are no
    // surfaces.
    VorlEdgeTable table(3 * surfaces->count);
    for (int i = 0; i < surfaces->count; i++)
        add_surface_edges(table, surfaces->items[i], true);
    return table.get_list();
}

VorlEdgeArray *vorl_object_get_edge_array(VorlObject *object)
{
    // Here the hint is 2 less: a cube gives 12, which rises to 13, and an empty object gets one
    // bucket.
    VorlEdgeTable table(object->numsurface + object->numvert - 2);
    add_object_edges(table, object, true);
    return table.get_array();
}

int vorl_object_is_closed(VorlObject *object)
{
    // The corners are not linked to these edges: they are freed at once.
    VorlEdgeTable table(object->numsurface + object->numvert + 2);
    add_object_edges(table, object, false);
    // Closed means every edge has at least two surfaces. An object with no surfaces has no edges
    // and counts as closed.
    int closed = 1;
    for (int i = 0; i < table.num_buckets && closed; i++)
        for (listitem *e = table.buckets[i]; e; e = e->next)
            if (static_cast<VorlEdge_t *>(e->data)->num_surfaces < 2) {
                closed = 0;
                break;
            }
    // Freed here, so the destructor finds empty buckets and has no corners to walk.
    table.free_edges();
    return closed;
}

namespace {

VorlEdgeArray *build_edges_and_subdiv_info(VorlObject *object)
{
    // Each vertex gets a fresh adjacency record (an earlier one is freed), boundary 1 and index 0.
    // Then every surface is listed at each corner's vertex, and its edges go in through
    // VorlSubdivEdgeTable::add, which clears boundary and fills the edge lists. Each corner gets
    // the edge it starts.
    for (listitem *v = object->vertexlist; v; v = v->next) {
        Vertex *vertex = static_cast<Vertex *>(v->data);
        free_adjacency(vertex);
        auto *record = new vertex_adjacency_t;
        vertex->subdivision_data = record;
        record->surfaces.reserve_exact(4);
        record->edges.reserve_exact(4);
        vertex->boundary = 1;
        vertex->index = 0;
    }
    VorlSubdivEdgeTable table(object->numsurface + object->numvert - 2);
    for (listitem *s = object->surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        const bool open_line = surface_get_type(surface) == SURFACE_LINE;
        VorlEdge_t *previous_edge = nullptr;
        for (listitem *c = surface->corners; c; c = c->next) {
            svertex_t *corner = static_cast<svertex_t *>(c->data);
            if (vertex_adjacency_t *record = adjacency_of(corner->vertex))
                record->surfaces.append(surface);
            if (!c->next && open_line) {
                // The last corner of an open line starts no edge of its own.
                corner->edge = previous_edge;
                break;
            }
            listitem *next_link = c->next ? c->next : surface->corners;
            svertex_t *next = static_cast<svertex_t *>(next_link->data);
            previous_edge = table.add(surface, corner->vertex, next->vertex);
            corner->edge = previous_edge;
        }
    }
    // The array now owns the edges; the caller frees them with the array.
    return table.get_array();
}

} // namespace

VorlEdgeArray *vorl_object_get_edges_and_subdiv_info(VorlObject *object)
{
    try {
        return build_edges_and_subdiv_info(object);
    } catch (...) {
        // The table freed its edges; the records go too.
        object->free_vertex_subdiv_data();
        throw;
    }
}

void VorlObject::free_vertex_subdiv_data()
{
    for (listitem *v = vertexlist; v; v = v->next)
        free_adjacency(static_cast<Vertex *>(v->data));
}

void VorlObject::free_edges()
{
    // Null edges is ignored, and edges is set null afterwards, so a second call does nothing.
    if (!edges)
        return;
    for (int i = 0; i < edges->count; i++)
        vorl_edge_free(edges->items[i]);
    edges->release();
    delete edges;
    edges = nullptr;
}

// ---------------------------------------------------------------------------
// Selection edges
// ---------------------------------------------------------------------------

namespace {

listitem *selected_edges_of(VorlObject *object, int whole, bool every_edge, bool vertices_marked)
{
    VorlEdgeTable table(object->numsurface + object->numvert + 2);
    const bool vertex_mode = selectmode == kSelectVertex;
    const bool surface_mode = selectmode == kSelectSurface;
    // With every_edge, all of the object's edges are taken. Otherwise vertex mode takes edges with
    // both ends selected, or, with whole, the edges of surfaces whose corners are all selected.
    // Surface mode with whole takes every edge of a selected surface. Without whole it takes any
    // edge whose two ends lie on selected surfaces, which can include an edge of an unselected
    // surface between two selected ones. Any other mode takes nothing.
    if (vertex_mode && whole && !every_edge)
        mark_fully_selected_surfaces(object);
    else if (surface_mode && !whole && !every_edge && !vertices_marked)
        object_mark_vertices_of_selected_surfaces(object);

    for (listitem *s = object->surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        if (every_edge)
            add_surface_edges_where(table, surface, any_ends);
        else if (vertex_mode && !whole)
            add_surface_edges_where(table, surface, both_selected);
        else if (vertex_mode && surface->marked)
            add_surface_edges_where(table, surface, both_marked);
        else if (surface_mode && whole && surface->selected)
            add_surface_edges_where(table, surface, any_ends);
        else if (surface_mode && !whole)
            add_surface_edges_where(table, surface, both_marked);
    }
    return table.get_list();
}

} // namespace

void vorl_object_get_selected_edges(VorlObject *object, int whole, listitem **list)
{
    // The top-level ancestor is looked up for this one object; collect_selected_edges finds them
    // once for the whole tree.
    VorlObject *top = selectmode == kSelectGroup ? object_top_ancestor(object) : nullptr;
    list_append_list(list, selected_edges_of(object, whole, all_edges_selected(object, top), false));
}

listitem *vorl_selection_get_edges(int whole)
{
    listitem *list = nullptr;
    // With no world the result is null.
    if (world)
        collect_selected_edges(world, whole, &list);
    return list;
}

listitem *vorl_selection_get_edges_internal()
{
    // Keeps the edges shared by two or more surfaces.
    return selected_edges_without([](const VorlEdge_t *edge) { return edge->num_surfaces <= 1; });
}

listitem *vorl_selection_get_edges_external()
{
    // Keeps the edges with one surface or none.
    return selected_edges_without([](const VorlEdge_t *edge) { return edge->num_surfaces > 1; });
}

int command_test()
{
    // Prints a fixed line and reports 1.
    printf("test\n");
    return 1;
}
