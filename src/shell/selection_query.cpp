// selection_query.cpp: selection queries, selection by material and type, and region
// selection.
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/edges.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/material.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vector_area.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

Surface *surface_of(listitem *link)
{
    return static_cast<Surface *>(link->data);
}

Vertex *corner_vertex(listitem *link)
{
    return static_cast<svertex_t *>(link->data)->vertex;
}

VorlObject *object_of(listitem *link)
{
    return static_cast<VorlObject *>(link->data);
}

VorlEdge_t *edge_of(listitem *link)
{
    return static_cast<VorlEdge_t *>(link->data);
}

bool is_polygon(const Surface *surface)
{
    return surface->type == SURFACE_POLYGON;
}

// Applies visit to the object and every descendant, parents first.
void walk_tree(VorlObject *root, const std::function<void(VorlObject *)> &visit)
{
    for (VorlObject *object : object_tree_preorder(root))
        visit(object);
}

// Appends to a list behind a kept tail, so that building a long list stays
// linear.
class ListBuilder {
public:
    void add(void *item) { tail_ = list_add_item_fast(&list_, tail_, item); }
    // The list, now the caller's.
    listitem *take()
    {
        listitem *list = list_;
        list_ = tail_ = nullptr;
        return list;
    }
    ~ListBuilder() { list_free(&list_); }

private:
    listitem *list_ = nullptr;
    listitem *tail_ = nullptr;
};

// A list that is freed with its links however the scope is left.
struct OwnedList {
    listitem *list = nullptr;
    ~OwnedList() { list_free(&list); }
};

// A list of edges that is freed with its edges however the scope is left.
struct OwnedEdges {
    explicit OwnedEdges(listitem *edges) : list(edges) {}
    OwnedEdges(const OwnedEdges &) = delete;
    OwnedEdges &operator=(const OwnedEdges &) = delete;
    ~OwnedEdges() { vorl_edgelist_free(&list); }
    listitem *take()
    {
        listitem *edges = list;
        list = nullptr;
        return edges;
    }
    listitem *list;
};

// ---------------------------------------------------------------------------
// Surface types
// ---------------------------------------------------------------------------

// Corners further than this from the polygon's plane make it nonplanar.
constexpr double kPlanarTolerance = 0.00001;
// Twice the area below which a polygon has no plane of its own (its corners
// lie on a line or a point).
constexpr double kNoArea = 1e-12;

// Newell's normal of the polygon (vector_area.h). Unlike the normal of
// the first three corners it does not vanish when those three happen to lie
// on a line.
bool newell_normal(Surface *surface, double normal[3])
{
    const VectorArea area = surface_vector_area(surface);
    const double length = area.length();
    if (!(length > kNoArea))
        return false;
    normal[0] = area.x / length;
    normal[1] = area.y / length;
    normal[2] = area.z / length;
    return true;
}

struct SurfaceType {
    const char *word;
    int (*test)(Surface *);
};

int is_bad_triangulation(Surface *surface)
{
    return vorl_surface_triangulation_failed(surface);
}

// The words of select_surfaces_by_type, matched exactly.
constexpr SurfaceType kSurfaceTypes[] = {
    {"nonplanar", vorl_surface_is_nonplanar},
    {"planar", vorl_surface_is_planar},
    {"triangle", vorl_surface_is_poly_triangle},
    {"quad", vorl_surface_is_poly_quad},
    {"morethan4vertices", vorl_surface_poly_has_more_than_four_vertices},
    {"invalidpoly", vorl_surface_is_invalid_poly},
    {"badtriangulation", is_bad_triangulation},
};

// Surfaces of selectable objects that pass the test; an object that cannot
// be selected hides its whole subtree.
void collect_surfaces_of_type(VorlObject *root, int (*test)(Surface *), listitem **out)
{
    object_tree_walk(root, [&](VorlObject *object) {
        if (!vorl_object_is_visible(object))
            return false;
        for (listitem *link = object->surfacelist; link; link = link->next)
            if (test(surface_of(link)))
                list_add_item_head(out, link->data);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Selection by material
// ---------------------------------------------------------------------------

class UndoableSelectSurfacesByMaterial : public UndoableSelection {
public:
    explicit UndoableSelectSurfacesByMaterial(int index) : material_index(index) {}

    void execute() override
    {
        OwnedList surfaces;
        if (world)
            collect_surfaces_with_material(world, material_index, &surfaces.list);
        if (!surfaces.list) {
            display_message("No surfaces with material #%d", material_index);
            abort();
            return;
        }
        UndoableSelection::execute();
        clear_selection();
        vorl_selection_select_by_surfaces(surfaces.list);
        display_message("%d surfaces with material #%d", list_count(surfaces.list),
                        material_index);
        redraw_and_show_status();
        // Selected already: no step.
        if (!selection_differs_from(before))
            abort();
    }
    // The selection changes only after the snapshot is taken.
    bool undo_partial() override
    {
        if (before)
            vorl_selection_restore_from_snapshot(before);
        return true;
    }

    int material_index;
};

// ---------------------------------------------------------------------------
// Edge look-ups over one edge list, built once so that the walks below stay
// linear in the size of the mesh.
// ---------------------------------------------------------------------------

struct VertexPair {
    const Vertex *a;
    const Vertex *b;
    bool operator==(const VertexPair &other) const { return a == other.a && b == other.b; }
};

struct VertexPairHash {
    size_t operator()(const VertexPair &pair) const
    {
        return std::hash<const void *>()(pair.a) * 31 + std::hash<const void *>()(pair.b);
    }
};

// An edge is an unordered pair of vertices.
VertexPair pair_of(const Vertex *a, const Vertex *b)
{
    return std::less<const Vertex *>()(a, b) ? VertexPair{a, b} : VertexPair{b, a};
}

class EdgeIndex {
public:
    explicit EdgeIndex(listitem *edges)
    {
        for (listitem *link = edges; link; link = link->next) {
            VorlEdge_t *edge = edge_of(link);
            by_ends_.emplace(pair_of(edge->vertex1, edge->vertex2), edge);
            for (listitem *s = edge->surfaces; s; s = s->next)
                by_surface_[surface_of(s)].push_back(edge);
            by_vertex_[edge->vertex1].push_back(edge);
            if (edge->vertex2 != edge->vertex1)
                by_vertex_[edge->vertex2].push_back(edge);
        }
    }

    // The first edge of the list with these ends, or NULL.
    VorlEdge_t *find(const VorlEdge_t *edge) const
    {
        auto found = by_ends_.find(pair_of(edge->vertex1, edge->vertex2));
        return found == by_ends_.end() ? nullptr : found->second;
    }
    // In list order.
    const std::vector<VorlEdge_t *> &of_surface(Surface *surface) const
    {
        return lookup(by_surface_, surface);
    }
    const std::vector<VorlEdge_t *> &at_vertex(Vertex *vertex) const
    {
        return lookup(by_vertex_, vertex);
    }

private:
    template <class Map, class Key>
    static const std::vector<VorlEdge_t *> &lookup(const Map &map, Key key)
    {
        static const std::vector<VorlEdge_t *> kNone;
        auto found = map.find(key);
        return found == map.end() ? kNone : found->second;
    }

    std::unordered_map<VertexPair, VorlEdge_t *, VertexPairHash> by_ends_;
    std::unordered_map<Surface *, std::vector<VorlEdge_t *>> by_surface_;
    std::unordered_map<Vertex *, std::vector<VorlEdge_t *>> by_vertex_;
};

// The edges of every listed object in one new list (vorl_edgelist_free).
listitem *edges_of_objects(const std::vector<VorlObject *> &objects)
{
    OwnedEdges edges(nullptr);
    for (VorlObject *object : objects)
        list_prepend_list(&edges.list, vorl_object_get_edges(object));
    return edges.take();
}

bool share_an_end(const VorlEdge_t *e, const VorlEdge_t *f)
{
    return e->vertex1 == f->vertex1 || e->vertex1 == f->vertex2 || e->vertex2 == f->vertex1 ||
           e->vertex2 == f->vertex2;
}

bool share_a_surface(const VorlEdge_t *e, const VorlEdge_t *f)
{
    for (listitem *link = f->surfaces; link; link = link->next)
        if (list_index(e->surfaces, link->data) >= 0)
            return true;
    return false;
}

// The edges of a walk, each once, in the order they were added; the walk
// reads it while it grows.
class EdgeWalk {
public:
    bool add(VorlEdge_t *edge)
    {
        if (!edge || !seen_.insert(edge).second)
            return false;
        edges_.push_back(edge);
        return true;
    }
    size_t size() const { return edges_.size(); }
    VorlEdge_t *operator[](size_t i) const { return edges_[i]; }

private:
    std::vector<VorlEdge_t *> edges_;
    std::unordered_set<VorlEdge_t *> seen_;
};

// The distinct objects owning the ends of the listed edges, in first-seen
// order.
std::vector<VorlObject *> owners_of_edges(const std::vector<VorlEdge_t *> &edges)
{
    std::vector<VorlObject *> owners;
    std::unordered_set<VorlObject *> seen;
    for (VorlEdge_t *edge : edges)
        if (edge->vertex1->owner && seen.insert(edge->vertex1->owner).second)
            owners.push_back(edge->vertex1->owner);
    return owners;
}

// The surface-mode loop: a ring of quads, crossing each quad from one side
// to the opposite one.
int select_surface_loop()
{
    OwnedEdges selected_edges(vorl_selection_get_edges(0));
    std::vector<VorlEdge_t *> kept;
    for (listitem *link = selected_edges.list; link; link = link->next) {
        VorlEdge_t *edge = edge_of(link);
        int selected_quads = 0;
        for (listitem *s = edge->surfaces; s; s = s->next)
            if (surface_of(s)->selected && surface_of(s)->corner_count == 4)
                selected_quads++;
        if (selected_quads == 2)
            kept.push_back(edge);
    }
    OwnedEdges all_edges(edges_of_objects(owners_of_edges(kept)));
    EdgeIndex index(all_edges.list);
    EdgeWalk walk;
    // The selected edges come from a table of their own: the walk goes on
    // over the matching edges of the complete list.
    for (VorlEdge_t *edge : kept)
        walk.add(index.find(edge));

    ListBuilder result;
    std::unordered_set<Surface *> distinct;
    for (size_t i = 0; i < walk.size(); i++) {
        VorlEdge_t *edge = walk[i];
        if (edge->num_surfaces != 2)
            continue;
        for (listitem *s = edge->surfaces; s; s = s->next) {
            Surface *surface = surface_of(s);
            if (surface->corner_count != 4)
                continue;
            result.add(surface);
            distinct.insert(surface);
            for (VorlEdge_t *side : index.of_surface(surface)) {
                if (side != edge && !share_an_end(side, edge)) {
                    walk.add(side);
                    break;
                }
            }
        }
    }
    ListLinks surfaces(result.take());
    int found = surfaces.head != nullptr;
    if (found) {
        SelectionBefore before;
        vorl_selection_select_surfacelist(surfaces.head);
        before.push("select surface loop");
    }
    display_message("select loop: surfaces selected: %d", (int)distinct.size());
    if (found) {
        selection_changed("selloop");
        redraw_and_show_status();
    }
    return found;
}

// The edges other than edge with vertex at exactly one end, in list order.
std::vector<VorlEdge_t *> connected_edges(const EdgeIndex &index, VorlEdge_t *edge, Vertex *vertex)
{
    std::vector<VorlEdge_t *> connected;
    for (VorlEdge_t *other : index.at_vertex(vertex))
        if (other != edge && ((other->vertex1 == vertex) != (other->vertex2 == vertex)))
            connected.push_back(other);
    return connected;
}

// The vertex-mode loop: an edge loop straight through vertices of four
// edges, or along an open border.
int select_edge_loop()
{
    std::vector<VorlObject *> owners;
    {
        ListLinks objects(vorl_selection_get_part_selected_objects());
        for (listitem *link = objects.head; link; link = link->next)
            owners.push_back(object_of(link));
    }
    OwnedEdges all_edges(edges_of_objects(owners));
    EdgeIndex index(all_edges.list);

    EdgeWalk walk;
    {
        OwnedEdges selected_edges(vorl_selection_get_edges(0));
        for (listitem *link = selected_edges.list; link; link = link->next)
            walk.add(index.find(edge_of(link)));
    }
    int edge_count = (int)walk.size();

    ListBuilder result;
    std::unordered_set<Vertex *> distinct;
    for (size_t i = 0; i < walk.size(); i++) {
        VorlEdge_t *edge = walk[i];
        if (edge->num_surfaces > 2)
            continue;
        bool border = edge->num_surfaces < 2;
        for (Vertex *vertex : {edge->vertex1, edge->vertex2}) {
            result.add(vertex);
            distinct.insert(vertex);
            std::vector<VorlEdge_t *> connected = connected_edges(index, edge, vertex);
            // Inside a mesh the loop goes on only straight through a vertex
            // of four edges.
            if (!border && connected.size() != 3)
                continue;
            for (VorlEdge_t *next : connected) {
                bool qualifies = border ? next->num_surfaces == 1
                                        : next->num_surfaces == 2 && !share_a_surface(edge, next);
                if (qualifies) {
                    if (walk.add(next))
                        edge_count++;
                    break;
                }
            }
        }
    }
    ListLinks vertices(result.take());
    int found = vertices.head != nullptr;
    if (found) {
        SelectionBefore before;
        vorl_selection_select_vertexlist(vertices.head);
        before.push("select edge loop");
    }
    display_message("select loop: vertices selected: %d", (int)distinct.size());
    if (found) {
        selection_changed("selloop");
        redraw_and_show_status();
        display_message("selected %d edges", edge_count);
    }
    return found;
}

// Both ends of every edge that borders one surface, each once in first-seen
// order, selected in vertex mode; edges is freed. With none, nothing is
// pushed and the selection and mode stay as they are.
int select_ends_of_outer_edges(listitem *edges, const char *none_found)
{
    OwnedEdges owned_edges(edges);
    ListBuilder ends;
    std::unordered_set<Vertex *> seen;
    for (listitem *link = edges; link; link = link->next) {
        VorlEdge_t *edge = edge_of(link);
        if (edge->num_surfaces != 1)
            continue;
        for (Vertex *vertex : {edge->vertex1, edge->vertex2})
            if (seen.insert(vertex).second)
                ends.add(vertex);
    }
    ListLinks vertices(ends.take());
    if (!vertices.head) {
        display_message("%s", none_found);
        return 0;
    }
    if (selectmode != 3)
        add_undoable_change_select_mode(3, "set Vertex select mode");
    SelectionBefore before;
    clear_selection();
    vorl_selection_select_vertexlist(vertices.head);
    before.push("select outer vertices");
    redraw_all();
    return 1;
}

} // namespace

// ---------------------------------------------------------------------------
// Boxes
// ---------------------------------------------------------------------------

void find_box(point3_t *a, point3_t *b, point3_t *max_out, point3_t *min_out)
{
    *max_out = {std::fmax(a->x, b->x), std::fmax(a->y, b->y), std::fmax(a->z, b->z)};
    *min_out = {std::fmin(a->x, b->x), std::fmin(a->y, b->y), std::fmin(a->z, b->z)};
}

// ---------------------------------------------------------------------------
// Surface tests
// ---------------------------------------------------------------------------

int vorl_surface_is_nonplanar(Surface *surface)
{
    if (!is_polygon(surface) || surface->corner_count <= 2)
        return 0;
    double normal[3];
    if (!newell_normal(surface, normal))
        return 1;
    const point3_t &first = corner_vertex(surface->corners)->position;
    double d = normal[0] * first.x + normal[1] * first.y + normal[2] * first.z;
    for (listitem *link = surface->corners; link; link = link->next) {
        const point3_t &p = corner_vertex(link)->position;
        if (std::fabs(normal[0] * p.x + normal[1] * p.y + normal[2] * p.z - d) > kPlanarTolerance)
            return 1;
    }
    return 0;
}

int vorl_surface_is_planar(Surface *surface)
{
    return !vorl_surface_is_nonplanar(surface);
}

int vorl_surface_is_poly_triangle(Surface *surface)
{
    return is_polygon(surface) && surface->corner_count == 3;
}

int vorl_surface_is_poly_quad(Surface *surface)
{
    return is_polygon(surface) && surface->corner_count == 4;
}

int vorl_surface_poly_has_more_than_four_vertices(Surface *surface)
{
    return is_polygon(surface) && surface->corner_count > 4;
}

int vorl_surface_is_invalid_poly(Surface *surface)
{
    return is_polygon(surface) && surface->corner_count < 3;
}

// ---------------------------------------------------------------------------
// Address sort and search of the connected-surface search
// ---------------------------------------------------------------------------

int gbxselconn_sort_address_list(CSelConnItem *items, int first, int last)
{
    std::less<const Surface *> before;
    // Recursing into the smaller part and looping over the larger keeps the
    // depth logarithmic whatever the order of the addresses.
    while (first < last) {
        const Surface *pivot = items[first + (last - first) / 2].surface;
        int i = first;
        int j = last;
        while (i <= j) {
            while (before(items[i].surface, pivot))
                i++;
            while (before(pivot, items[j].surface))
                j--;
            if (i <= j)
                std::swap(items[i++], items[j--]);
        }
        if (j - first < last - i) {
            gbxselconn_sort_address_list(items, first, j);
            first = i;
        } else {
            gbxselconn_sort_address_list(items, i, last);
            last = j;
        }
    }
    return 1;
}

int gbxselconn_search_address_list(CSelConnItem *items, int count, void *surface)
{
    std::less<const void *> before;
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        const void *here = items[middle].surface;
        if (here == surface)
            return middle;
        if (before(here, surface))
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Selection by material and by type
// ---------------------------------------------------------------------------

void collect_surfaces_with_material(VorlObject *root, int index, listitem **out)
{
    // A hidden or locked object gives none of its own surfaces; its children
    // are searched all the same.
    walk_tree(root, [index, out](VorlObject *object) {
        if (vorl_object_is_visible(object))
            vorl_object_get_surfaces_with_material(object, index, out);
    });
}

listitem *vorl_get_surfaces_by_material(VorlMaterial *material)
{
    int index = vorl_material_to_palette_index(material);
    listitem *surfaces = nullptr;
    if (index == -1) {
        debugf("vorl_get_surfaces_by_material: material not found\n");
        return surfaces;
    }
    if (world)
        collect_surfaces_with_material(world, index, &surfaces);
    return surfaces;
}

int select_surfaces_by_material(int index)
{
    return add_undoable("select by material", new UndoableSelectSurfacesByMaterial(index));
}

int surfaces_select_by_type(int argc, char **argv)
{
    if (argc != 2) {
        printf("no parameter for select_surface_by_type\n");
        return 0;
    }
    int (*test)(Surface *) = nullptr;
    for (const SurfaceType &type : kSurfaceTypes)
        if (strcmp(type.word, argv[1]) == 0)
            test = type.test;
    if (!test) {
        printf("unknown parameter for select_surface_by_type (%s)\n", argv[1]);
        return 0;
    }
    ListLinks surfaces(nullptr);
    if (world)
        collect_surfaces_of_type(world, test, &surfaces.head);
    if (surfaces.head) {
        SelectionBefore before;
        clear_selection();
        vorl_selection_select_by_surfaces(surfaces.head);
        before.push("select surfaces");
        display_message("Selected surfaces: %d", list_count(surfaces.head));
    } else {
        // No match clears the selection; the record lets it come back.
        if (!nothing_is_selected())
            add_undoable_change_selection("select surfaces");
        clear_selection();
        display_message("None found");
    }
    redraw_and_show_status();
    return 1;
}

// ---------------------------------------------------------------------------
// Connected surfaces, outer vertices and loops
// ---------------------------------------------------------------------------

int command_surfaces_select_connected()
{
    if (nothing_is_selected()) {
        message_dialog("selconnected : Nothing selected");
        return 0;
    }
    if (selectmode != 2 && selectmode != 3) {
        message_dialog("selconnected : Must be in Surface or Vertex mode");
        return 0;
    }
    ListLinks whole(vorl_selection_get_whole_surfaces_all());
    if (!whole.head) {
        message_dialog("selconn : no whole surfaces selected");
        return 0;
    }

    std::vector<CSelConnItem> items;
    std::vector<VorlObject *> owners;
    {
        ListLinks objects(vorl_surfacelist_get_objects(whole.head));
        for (listitem *link = objects.head; link; link = link->next) {
            owners.push_back(object_of(link));
            for (listitem *s = object_of(link)->surfacelist; s; s = s->next)
                items.push_back(CSelConnItem{surface_of(s), 0});
        }
    }
    OwnedEdges edges(edges_of_objects(owners));
    EdgeIndex index(edges.list);
    int count = (int)items.size();
    if (count > 0)
        gbxselconn_sort_address_list(items.data(), 0, count - 1);

    // The work list grows at its end while it is walked.
    std::vector<Surface *> work;
    for (listitem *link = whole.head; link; link = link->next)
        work.push_back(surface_of(link));
    for (size_t next = 0; next < work.size(); next++) {
        int at = gbxselconn_search_address_list(items.data(), count, work[next]);
        if (at < 0 || items[at].visited)
            continue;
        items[at].visited = 1;
        for (VorlEdge_t *edge : index.of_surface(work[next])) {
            for (listitem *s = edge->surfaces; s; s = s->next) {
                int neighbour = gbxselconn_search_address_list(items.data(), count, s->data);
                if (neighbour >= 0 && !items[neighbour].visited)
                    work.push_back(surface_of(s));
            }
        }
    }

    ListBuilder connected;
    int found = 0;
    for (const CSelConnItem &item : items) {
        if (item.visited) {
            connected.add(item.surface);
            found++;
        }
    }
    ListLinks surfaces(connected.take());
    display_message("Selected %d surfaces", found);
    SelectionBefore before;
    vorl_selection_select_surfacelist(surfaces.head);
    before.push("select connected surfaces");
    redraw_and_show_status();
    return 1;
}

int command_select_boundary_vertices()
{
    return select_ends_of_outer_edges(vorl_selection_get_edges(0),
                                      "select boundary vertices: none found");
}

int command_select_outer_vertices()
{
    return select_ends_of_outer_edges(vorl_selection_get_edges_external(),
                                      "select outer vertices: none found");
}

int command_select_loop()
{
    if (nothing_is_selected()) {
        display_message("selloop : nothing selected");
        return 0;
    }
    if (selectmode == 2)
        return select_surface_loop();
    if (selectmode == 3)
        return select_edge_loop();
    message_dialog("selloop : must be in surface or vertex mode");
    return 0;
}
