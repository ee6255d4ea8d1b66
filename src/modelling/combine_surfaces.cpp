// combine_surfaces.cpp: adjacent selected surfaces merged into one polygon
// along their outline.
#include "modelling/edge_midpoints.h"
#include "model/notify.h"
#include "model/edges.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/mesh_cleanup.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "modelling/outline_edges.h"

#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

Surface *first_surface(const VorlEdge_t *edge)
{
    return edge->surfaces ? static_cast<Surface *>(edge->surfaces->data) : nullptr;
}

// A surface's first corner at a vertex is found by the pair.
using CornerKey = std::pair<Surface *, Vertex *>;

// The outline of the combined surfaces walked one edge at a time into a new
// surface, in constant time per step.
class OutlineWalk {
public:
    OutlineWalk(listitem *outside, const std::vector<Surface *> &surfaces) : outline_(outside)
    {
        for (size_t i = 0; i < outline_.size(); i++)
            edges_.push_back(outline_.edge(i));
        for (Surface *s : surfaces)
            for (listitem *c = s->corners; c; c = c->next) {
                auto *corner = static_cast<svertex_t *>(c->data);
                corners_.emplace(CornerKey(s, corner->vertex), corner);
            }
    }

    // The walk starts on the first outline edge of the first combined
    // surface in the object's list, at the end that surface's corner order
    // reaches last, so that the result is the same however the edges were
    // gathered and runs the way that surface does. Results: false when no
    // surface has an outline edge in its own ring.
    bool choose_start(VorlObject *object, const std::unordered_set<Surface *> &combined)
    {
        std::unordered_map<EdgeKey, size_t, EdgeKeyHash> outline;
        for (size_t i = 0; i < edges_.size(); i++)
            outline.emplace(edge_key_of(edges_[i]->vertex1, edges_[i]->vertex2), i);
        for (listitem *link = object->surfacelist; link; link = link->next) {
            auto *s = static_cast<Surface *>(link->data);
            if (!combined.count(s))
                continue;
            for (listitem *c = s->corners; c; c = c->next) {
                Vertex *from = static_cast<svertex_t *>(c->data)->vertex;
                Vertex *to = static_cast<svertex_t *>((c->next ? c->next : s->corners)->data)->vertex;
                auto found = from == to ? outline.end() : outline.find(edge_key_of(from, to));
                if (found != outline.end()) {
                    start_edge_ = found->second;
                    start_ = to;
                    start_surface_ = s;
                    return true;
                }
            }
        }
        return false;
    }

    // Results: the new surface, in no object; NULL after telling the user
    // why the outline cannot be walked.
    Surface *walk()
    {
        const size_t count = edges_.size();
        if (count > size_t(kMaxSurfaceCorners)) {
            message_dialog("combine surfaces: the outline has more corners than a surface can "
                           "hold");
            return nullptr;
        }
        size_t current = start_edge_;
        Vertex *start = start_;
        Vertex *vertex = start;
        Surface *surface = new_surface();
        if (!surface)
            return nullptr;
        surface_copy_properties(start_surface_, surface);
        listitem *tail = add_corner(surface, nullptr, start_surface_, vertex);
        for (size_t made = 1; made < count; made++) {
            const char *failure = nullptr;
            size_t next = next_edge(current, vertex, &failure);
            if (failure) {
                printf("too many connections to vertex\n");
                message_dialog("%s", failure);
                surface_free(surface);
                return nullptr;
            }
            current = next;
            VorlEdge_t *edge = edges_[current];
            vertex = edge->vertex1 == vertex ? edge->vertex2 : edge->vertex1;
            // Back at the start with outline edges left: a second loop, the
            // rim of a hole, which one polygon cannot trace.
            if (vertex == start) {
                message_dialog("combine surfaces: the surfaces enclose a hole");
                surface_free(surface);
                return nullptr;
            }
            tail = add_corner(surface, tail, first_surface(edge), vertex);
        }
        return surface;
    }

private:
    // The one other outline edge at vertex; sets *failure when there is not
    // exactly one.
    size_t next_edge(size_t current, Vertex *vertex, const char **failure)
    {
        size_t found = 0;
        int candidates = 0;
        outline_.next(current, vertex, &found, &candidates);
        if (candidates == 0) {
            printf("failed to get next edge from vertex %x\n",
                   unsigned(uintptr_t(vertex)));
            *failure = "combine: surfaces must share edges.";
        } else if (candidates > 1) {
            *failure = "combine: surfaces must share edges";
        }
        return found;
    }

    // A corner at vertex with its texture coordinates in source.
    listitem *add_corner(Surface *surface, listitem *tail, Surface *source, Vertex *vertex)
    {
        auto found = corners_.find(CornerKey(source, vertex));
        const svertex_t *from = found == corners_.end() ? nullptr : found->second;
        return surface_add_vertex_fast(surface, vertex, from ? from->u : 0.0f,
                                       from ? from->v : 0.0f, tail);
    }

    OutlineEdges outline_;
    std::vector<VorlEdge_t *> edges_;
    std::unordered_map<CornerKey, svertex_t *, PointerPairHash> corners_;
    size_t start_edge_ = 0;
    Vertex *start_ = nullptr;
    Surface *start_surface_ = nullptr;
};

} // namespace

void UndoableCombineSurfaces::execute()
{
    record_selection();
    display_message("finding edges");
    listitem *edges = vorl_selection_get_edges(1);
    if (!edges) {
        message_dialog("combine surfaces: no edges found\nSelect two or more surfaces that share "
                       "one or more edges\n");
        abort();
        return;
    }
    std::vector<Vertex *> vertices;
    std::vector<Surface *> surfaces;
    std::unordered_set<Vertex *> vertex_seen;
    std::unordered_set<Surface *> combined;
    for (listitem *e = edges; e; e = e->next) {
        auto *edge = static_cast<VorlEdge_t *>(e->data);
        for (Vertex *end : {edge->vertex1, edge->vertex2})
            if (vertex_seen.insert(end).second)
                vertices.push_back(end);
        for (listitem *s = edge->surfaces; s; s = s->next)
            if (combined.insert(static_cast<Surface *>(s->data)).second)
                surfaces.push_back(static_cast<Surface *>(s->data));
    }
    auto refuse = [&](const char *message) {
        message_dialog("%s", message);
        vorl_edgelist_free(&edges);
        abort();
    };
    if (surfaces.size() < 2)
        return refuse("Combine surfaces: select two or more adjacent surfaces");
    VorlObject *object = surfaces[0]->owner;
    for (Surface *s : surfaces)
        if (s->owner != object)
            return refuse("Combine surfaces: surfaces must be in the same object.\n(use "
                          "Object->Merge to create a single object or use Surface->Cut-away)");
    listitem *connected = vorl_edgelist_get_connected_surfaces(edges, surfaces[0]);
    const size_t reached = size_t(list_count(connected));
    list_free(&connected);
    if (reached != surfaces.size())
        return refuse("combine surfaces: all surfaces must be adjacent (with vertices shared "
                      "between surfaces)");
    vorl_edgelist_remove_internal_edges(&edges);
    if (!edges)
        return refuse("combine surfaces: no outside edges were found");

    display_message("combining");
    OutlineWalk outline(edges, surfaces);
    if (!outline.choose_start(object, combined))
        return refuse("combine surfaces: no outside edges were found");
    Surface *merged = outline.walk();
    vorl_edgelist_free(&edges);
    if (!merged) {
        abort();
        return;
    }
    object_add_surface_head(object, merged);
    list_add_item(&added_surfaces, merged);

    // A vertex goes when no surface left in the object uses it; the
    // outline's stay with the new surface.
    std::unordered_set<Vertex *> kept;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *s = static_cast<Surface *>(link->data);
        if (combined.count(s))
            continue;
        for (listitem *c = s->corners; c; c = c->next)
            kept.insert(static_cast<svertex_t *>(c->data)->vertex);
    }
    listitem *tail = nullptr;
    for (Vertex *vertex : vertices)
        if (!kept.count(vertex))
            if (listitem *link = list_add_item_fast(&removed_vertices, tail, vertex))
                tail = link;
    tail = nullptr;
    for (Surface *s : surfaces)
        if (listitem *link = list_add_item_fast(&removed_surfaces, tail, s))
            tail = link;
    // Cleared while everything is in the scene, so that nothing leaves it
    // flagged as selected.
    clear_selection();
    unlink_removed_vertices();
    unlink_removed_surfaces();
    vorl_selection_select_by_surfaces(added_surfaces);
    selected_calc_normals_force();
    display_message("combining done");
    display_status();
    redraw_all();
}

int selected_combine_surfaces()
{
    // A refusal must not leave "finding edges" in the status line: the line
    // gives the cause its box told.
    const long said = messages_said_count();
    const int pushed = add_undoable("combine surfaces", new UndoableCombineSurfaces);
    if (!pushed)
        display_refusal_or(said, "combine surfaces cancelled");
    return pushed;
}
