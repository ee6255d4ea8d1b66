// quad_from_triangles.cpp: joining two triangles that share an edge into one quad.
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/divide.h"
#include "modelling/mesh_edits.h"
#include "modelling/restructure.h"
#include "shell/undo.h"

namespace {

svertex_t *corner_at(listitem *link)
{
    return static_cast<svertex_t *>(link->data);
}

// The corner of t whose vertex other does not use (the last such one) and
// the number of t's corners whose vertex other uses.
struct Apex {
    svertex_t *corner = nullptr;
    int shared = 0;
};

Apex apex_of(Surface *t, Surface *other)
{
    Apex apex;
    for (listitem *link = t->corners; link; link = link->next) {
        if (surface_contains_vertex(other, corner_at(link)->vertex))
            apex.shared++;
        else
            apex.corner = corner_at(link);
    }
    return apex;
}

// The corner of the triangle on neither of the two vertices.
svertex_t *corner_on_neither(Surface *t, Vertex *first, Vertex *second)
{
    for (listitem *link = t->corners; link; link = link->next)
        if (corner_at(link)->vertex != first && corner_at(link)->vertex != second)
            return corner_at(link);
    return nullptr;
}

int quadrangulate(listitem *selected)
{
    if (list_count(selected) != 2) {
        message_dialog("Quadrangulate - select two triangles that share a single edge (two "
                       "vertices).");
        return 0;
    }
    auto *a = static_cast<Surface *>(selected->data);
    auto *b = static_cast<Surface *>(selected->next->data);
    if (a->owner != b->owner) {
        message_dialog("Quadrangulate - both triangles must be in the same object.\n");
        return 0;
    }
    if (a->corner_count != 3 || b->corner_count != 3) {
        message_dialog("Quadrangulate - both surfaces must be triangles");
        return 0;
    }
    const Apex apex_a = apex_of(a, b);
    if (apex_a.shared != 2 || !apex_a.corner) {
        display_message("Quadrangulate - two of the vertices must be shared by both surfaces.\n"
                        "Number of vertices shared: %d",
                        apex_a.shared);
        return 0;
    }
    // The outline a, a', b, then the other shared vertex: B's corner there,
    // which follows b when both triangles turn the same way and precedes
    // it when they do not.
    svertex_t *after_a = surface_get_svertex_after(a, apex_a.corner);
    Vertex *other_shared = corner_on_neither(a, apex_a.corner->vertex, after_a->vertex)->vertex;
    svertex_t *apex_b = corner_on_neither(b, after_a->vertex, other_shared);
    svertex_t *closing = surface_get_svertex(b, other_shared);
    if (!apex_b || !closing)
        return 0;
    Surface *quad = surface_from_corners(a, {apex_a.corner, after_a, apex_b, closing});
    if (!quad)
        return 0;
    // The quad takes A's place; B only leaves.
    listitem *old_surfaces = nullptr;
    listitem *new_surfaces = nullptr;
    list_add_item(&old_surfaces, a);
    list_add_item(&old_surfaces, b);
    list_add_item(&new_surfaces, quad);
    list_add_item(&new_surfaces, nullptr);
    // The step clears the selection itself, after noting it for its undo.
    const int pushed =
        add_undoable("quadrangulate", new UndoableReplaceSurfaces(old_surfaces, new_surfaces));
    if (pushed) {
        display_message("Quad created");
        display_status();
    }
    return pushed;
}

} // namespace

int selected_quad_from_triangle_pair()
{
    listitem *selected = vorl_selection_get_whole_surfaces_all();
    const int made = quadrangulate(selected);
    list_free(&selected);
    return made;
}
