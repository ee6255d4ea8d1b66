// edges.h: edge tables
#pragma once

#include "model/plugin_api.h"
#include "model/vorl_array.h"

struct Vertex;
class VorlObject;

// An edge between two vertices of one object: an unordered pair, so (a, b)
// and (b, a) are the same edge. One myalloc block; vorl_edge_free frees it.
struct VorlEdge_t {
    Vertex *vertex1;    // the end of the corner the edge was first met from
    Vertex *vertex2;
    int num_surfaces;   // length of surfaces
    listitem *surfaces; // Surface*, each once, in the order met
    Vertex *midpoint;   // the subdivision code's vertex at the middle, or NULL
};

// A growable array of edges; its owner frees the edges (vorl_edge_free),
// the storage (release) and the array (delete).
struct VorlEdgeArray : VorlArray<VorlEdge_t *> {
};

// What a vertex's subdivision_data points to while the subdivision code
// works on its object: the surfaces that use the vertex (once per corner)
// and the edges that end at it (each once). Both start with room for 4.
struct vertex_adjacency_t {
    VorlArray<Surface *> surfaces;
    VorlArray<VorlEdge_t *> edges;
};

// A hash table of edges over vertex addresses, alive during one operation.
// The destructor frees the buckets, not the edges: those go to the caller
// through get_array or get_list, or are freed with free_edges.
class VorlEdgeTable {
public:
    listitem **buckets; // lists of VorlEdge_t*, newest first
    int num_buckets;
    int num_edges = 0;

    // wanted is raised to the next odd number that is below 8 or prime;
    // 3 or less stays, but there is always at least one bucket.
    explicit VorlEdgeTable(int wanted_buckets);
    // Frees the edges none of get_array and get_list handed out (a table
    // left by memory running out), and unlinks the corners from them.
    ~VorlEdgeTable();
    VorlEdgeTable(const VorlEdgeTable &) = delete;
    VorlEdgeTable &operator=(const VorlEdgeTable &) = delete;

    // The edge {a, b}, made when new (with surface as its one surface,
    // at the head of its bucket), else with surface added unless listed.
    VorlEdge_t *add(Surface *surface, Vertex *a, Vertex *b);
    // A new array (capacity: the edge count, at least 2) of every edge,
    // bucket by bucket, each bucket in its list order; the edges are then
    // the caller's.
    VorlEdgeArray *get_array();
    // A new list of every edge, in the reverse of get_array's order; the
    // edges are then the caller's.
    listitem *get_list();
    int count() const { return num_edges; }
    // Empties every edge's surface list (count 0).
    void clear_edge_connection_info();
    // Frees every edge and empties the table.
    void free_edges();
    // One line per bucket: "pos %d " and each edge's address.
    void print();

protected:
    bool handed_out = false;
    listitem **bucket_of(Vertex *a, Vertex *b);
    static VorlEdge_t *find(listitem *bucket, Vertex *a, Vertex *b);
};

// The table the subdivision code builds its adjacency with: add also
// clears the boundary flag of both ends of an edge that comes to border a
// second surface, and appends a new edge to the adjacency record of each
// end that has one.
class VorlSubdivEdgeTable : public VorlEdgeTable {
public:
    using VorlEdgeTable::VorlEdgeTable;
    VorlEdge_t *add(Surface *surface, Vertex *a, Vertex *b);
};

extern "C" {
// Frees the edge's surface list and the edge; NULL is ignored.
void vorl_edge_free(VorlEdge_t *edge);
// Appends the surface unless the edge lists it already, counting it.
void vorl_edge_add_surface(VorlEdge_t *edge, Surface *surface);
// A new edge (a, b) bordering surface (none when NULL).
VorlEdge_t *new_edge(Surface *surface, Vertex *a, Vertex *b);
// Frees every edge of the list, then the links; *list becomes NULL.
void vorl_edgelist_free(listitem **list);
// The first edge {a, b} of the list, or NULL.
VorlEdge_t *vorl_edgelist_get_by_vertices(listitem *list, Vertex *a, Vertex *b);
// New lists (freed with list_free; the edges and surfaces stay):
// the edges that border surface, each once, in list order;
listitem *vorl_edgelist_get_by_surface(listitem *list, Surface *surface);
// every surface bordering an edge of the list, each once, in order of first
// meeting;
listitem *vorl_edgelist_get_surfaces(listitem *list);
// the edges other than edge with vertex at exactly one end, in list order;
listitem *vorl_edgelist_get_connected(listitem *list, VorlEdge_t *edge, Vertex *vertex);
// the edges with vertex at either end, in list order;
listitem *vorl_edgelist_get_edges_with_vertex(listitem *list, Vertex *vertex);
// the surfaces reachable from surface across edges of the list: surface
// first, then depth first, each once.
listitem *vorl_edgelist_get_connected_surfaces(listitem *list, Surface *surface);
// Remove from the list and free every edge of more than one surface
// (internal) / of at most one surface (external). Results: the list left.
listitem *vorl_edgelist_remove_internal_edges(listitem **list);
listitem *vorl_edgelist_remove_external_edges(listitem **list);
// Prints "edges%d" and one line per edge with its ends and surfaces.
void vorl_edgelist_print(listitem *list);
// Puts a vertex between the edge's ends in every surface bordering it
// (surface_insert_vertex, which reuses a vertex already at the middle).
// Results: the vertex of the last insertion; NULL as soon as one fails.
// *created becomes 1 when a new vertex was made, else 0.
Vertex *vorl_edge_insert_vertex(VorlEdge_t *edge, int *created);

// The edges of all the object's surfaces: each corner gives the edge to the
// next corner, the last the edge back to the first (not on open lines), and
// records it in its edge field. Results: a new list the caller frees with
// vorl_edgelist_free; its order follows vertex addresses.
listitem *vorl_object_get_edges(VorlObject *object);
// The same for an array of surfaces.
listitem *vorl_surfaces_get_edges(VorlArray<Surface *> *surfaces);
// The same edges as a new array (see VorlEdgeArray for freeing it).
VorlEdgeArray *vorl_object_get_edge_array(VorlObject *object);
// 1 when every edge borders at least two surfaces (also with no edges).
int vorl_object_is_closed(VorlObject *object);
// Prepares the object for subdivision: every vertex gets a fresh adjacency
// record (an old one is freed), its boundary flag set and its index word 0;
// every corner's edge field is set (the last corner of an open line takes
// the previous corner's edge); an edge bordering two or more surfaces clears
// the boundary flag of its ends. Results: a new array of the edges.
// The records stay until free_vertex_subdiv_data (a VorlObject method, as
// is get_edges, which answers the array stored in edges).
VorlEdgeArray *vorl_object_get_edges_and_subdiv_info(VorlObject *object);

// Selection edges (they read the select mode and the selected flags).
// A new list, in reverse list order, of the edges of list whose two ends
// are selected (vertex mode) or that border a selected surface (surface
// mode); empty in other modes. The edges stay the list's.
listitem *vorl_edgelist_find_selected_edges(listitem *list);
// Appends to *list new edges of the object's selection: every edge when the
// object is selected (object mode) or its top-level ancestor is (group
// mode); in vertex mode the edges with both ends selected, or with whole
// only those of surfaces whose corners are all selected; in surface mode
// with whole the edges of the selected surfaces, else the edges with both
// ends on selected surfaces. An edge lists only the surfaces looked at.
// Side effects: vertex mode with whole, and surface mode without, leave
// the vertex marks (and the surface marks) of the object changed.
void vorl_object_get_selected_edges(VorlObject *object, int whole, listitem **list);
// New lists the caller frees with vorl_edgelist_free: the selected edges
// of the world and every object below it (depth first); of those taken
// with whole, the ones bordering more than one surface (internal) or at
// most one (external), in reverse order.
listitem *vorl_selection_get_edges(int whole);
listitem *vorl_selection_get_edges_internal();
listitem *vorl_selection_get_edges_external();
} // extern "C"

// vorl test: prints "test"; answers nothing.
int command_test();
