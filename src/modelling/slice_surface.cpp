// slice_surface.cpp: cutting surfaces in two between two of their selected vertices.
#include "model/alloc.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/divide.h"
#include "modelling/mesh_edits.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

svertex_t *corner_at(listitem *link)
{
    return static_cast<svertex_t *>(link->data);
}

// A new surface with the properties of source and copies of its corners
// from the link from, cyclically, up to and including the link to.
// NULL when memory runs out.
Surface *stretch_of(Surface *source, listitem *from, listitem *to)
{
    Surface *part = new_surface();
    if (!part)
        return nullptr;
    surface_copy_properties(source, part);
    listitem *tail = nullptr;
    // The walk wraps from the last corner back to the head of the corner list, so a corner list A
    // B C D E cut from B to D gives B C D, and cut from D to B gives D E A B. Both pieces
    // therefore keep both cut vertices and share the new edge between them.
    for (listitem *link = from;; link = link->next ? link->next : source->corners) {
        const svertex_t *corner = corner_at(link);
        // The returned link becomes the tail for the next append, and its corner takes the source
        // corner's normal next. A failed append frees the part-built surface.
        tail = surface_add_vertex_fast(part, corner->vertex, corner->u, corner->v, tail);
        if (!tail) {
            surface_free(part);
            return nullptr;
        }
        corner_at(tail)->normal = corner->normal;
        if (link == to)
            break;
    }
    return part;
}

// slice_surface, with the unlinking of the surface left to the caller when
// unlink is false (a caller that slices many unlinks them in one pass).
int slice_into(Surface *s, Vertex *first, Vertex *second, listitem **added, listitem **removed,
               bool unlink)
{
    // A null surface, or one in no object, is refused with 0 and nothing made.
    VorlObject *owner = s ? s->owner : nullptr;
    if (!owner)
        return 0;
    listitem *at_first = nullptr, *at_second = nullptr;
    // Only the first corner on each vertex counts, so a vertex that appears twice in the outline
    // is cut at its earlier corner.
    for (listitem *link = s->corners; link; link = link->next) {
        if (!at_first && corner_at(link)->vertex == first)
            at_first = link;
        if (!at_second && corner_at(link)->vertex == second)
            at_second = link;
    }
    if (!at_first || !at_second)
        return 0;
    Surface *one = stretch_of(s, at_first, at_second);
    Surface *two = one ? stretch_of(s, at_second, at_first) : nullptr;
    // The first piece is freed when the second cannot be made, so a failure leaves the object
    // untouched.
    if (!two) {
        surface_free(one);
        return 0;
    }
    // The new pieces go in either way; when unlink is false, s stays in its object's list until
    // the caller unlinks the removed list.
    if (unlink)
        object_remove_surface(owner, s);
    object_add_surface_head(owner, one);
    object_add_surface_head(owner, two);
    list_add_item_head(added, one);
    list_add_item_head(added, two);
    list_add_item_head(removed, s);
    return 1;
}

// A surface to cut and its two selected vertices, in selected-vertex order.
struct Cut {
    Surface *surface;
    Vertex *first;
    Vertex *second;
};

// The cuts the selection asks for. Results: false when a surface holds
// three or more selected vertices, or two that are neighbours.
bool find_cuts(listitem *surfaces, listitem *selected_vertices, std::vector<Cut> *cuts)
{
    // Each selected vertex is mapped to its place in the selection order; with emplace, a repeated
    // vertex keeps its first place.
    std::unordered_map<Vertex *, size_t> order;
    size_t position = 0;
    for (listitem *link = selected_vertices; link; link = link->next)
        order.emplace(static_cast<Vertex *>(link->data), position++);
    for (listitem *link = surfaces; link; link = link->next) {
        auto *s = static_cast<Surface *>(link->data);
        std::pair<size_t, Vertex *> found[2];
        int count = 0;
        // Corners on an already counted vertex are skipped, so count is the number of distinct
        // selected vertices. The scan stops at the third, since that is enough to refuse.
        for (listitem *c = s->corners; c && count < 3; c = c->next) {
            Vertex *vertex = corner_at(c)->vertex;
            auto at = order.find(vertex);
            if (at == order.end())
                continue;
            if ((count > 0 && found[0].second == vertex) ||
                (count > 1 && found[1].second == vertex))
                continue;
            if (count < 2)
                found[count] = {at->second, vertex};
            count++;
        }
        // One bad surface refuses the whole selection, not just that surface.
        if (count >= 3)
            return false;
        if (count < 2)
            continue;
        // The cut runs from the earlier-selected vertex to the later one, whatever their order
        // around the surface.
        if (found[1].first < found[0].first)
            std::swap(found[0], found[1]);
        if (s->corner_count <= 2 ||
            vorl_surface_vertices_are_adjacent(s, found[0].second, found[1].second))
            return false;
        cuts->push_back({s, found[0].second, found[1].second});
    }
    return true;
}

} // namespace

void UndoableSliceSurfaces::execute()
{
    // The selection is noted before anything can be refused or changed.
    record_selection();
    listitem *surfaces = vorl_selection_get_part_selected_surfaces();
    if (!surfaces) {
        message_dialog("slice-surface: select two vertices in each surface to define where the "
                       "surface will be split");
        abort();
        return;
    }
    listitem *vertices = vorl_selection_get_vertices();
    std::vector<Cut> cuts;
    const bool valid = find_cuts(surfaces, vertices, &cuts);
    list_free(&vertices);
    list_free(&surfaces);
    // A valid selection that asks for no cut is refused too, so no empty step remains.
    if (!valid || cuts.empty()) {
        message_dialog("slice-surface: ensure that two vertices are selected in each surface.  "
                       "Each pair of vertices must not be adjacent in each surface.");
        abort();
        return;
    }
    debugf("slice: surfaces to split\n");
    for (const Cut &cut : cuts)
        slice_into(cut.surface, cut.first, cut.second, &added_surfaces, &removed_surfaces, false);
    unlink_removed_surfaces();
    selected_calc_normals();
    redraw_all();
}

int slice_surface(Surface *s, Vertex *first, Vertex *second, listitem **added_surfaces,
                  listitem **removed_surfaces)
{
    return slice_into(s, first, second, added_surfaces, removed_surfaces, true);
}

int vorl_surface_vertices_are_adjacent(Surface *s, Vertex *first, Vertex *second)
{
    // Adjacency is judged from the corners either side of the first vertex's corner. If either
    // neighbour is missing, the answer is 0.
    svertex_t *next = surface_get_next_svertex(s, first);
    svertex_t *previous = surface_get_previous_svertex(s, first);
    return next && previous && (next->vertex == second || previous->vertex == second) ? 1 : 0;
}

int selected_slice_surface_across_vertices()
{
    // The record does all the work in its execute, which aborts the step on a refused selection.
    return add_undoable("slice surface", new UndoableSliceSurfaces);
}
