// divide_edges.cpp: splitting the edge between two selected vertices in the triangles that use it.
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/divide.h"
#include "modelling/modify_geometry.h"
#include "shell/selection.h"
#include "shell/status.h"
#include "shell/undo.h"

#include <cstdint>
#include <cstdio>

namespace {

// Only the low bits of the address that fit an unsigned are kept, matching the %x of the debug
// trace.
unsigned trace_word(const void *p)
{
    return unsigned(uintptr_t(p));
}

// A new triangle with the properties of source over (vertex, u, v) corners.
struct CornerSpec {
    Vertex *vertex;
    float u, v;
};

// The corners go in in array order, so the caller's order sets the new triangle's turning sense;
// NULL, with nothing made, when new_surface fails.
Surface *triangle_of(Surface *source, const CornerSpec (&corners)[3])
{
    Surface *t = new_surface();
    if (!t)
        return nullptr;
    surface_copy_properties(source, t);
    for (const CornerSpec &c : corners)
        surface_add_vertex(t, c.vertex, c.u, c.v);
    return t;
}

// The first corner in ring order on neither of the two vertices: for a triangle of three distinct
// vertices, the corner opposite the edge first-second; NULL when every corner is on one of them.
svertex_t *third_corner(Surface *s, Vertex *first, Vertex *second)
{
    for (listitem *link = s->corners; link; link = link->next) {
        auto *corner = static_cast<svertex_t *>(link->data);
        if (corner->vertex != first && corner->vertex != second)
            return corner;
    }
    return nullptr;
}

// One undoable step whose execute fills added_vertices, added_surfaces and removed_surfaces
// through surface_divide_edge, and calls abort() on any refusal before the scene changes.
class UndoableDivideEdges : public UndoableModifyGeometry {
public:
    void execute() override;
};

void UndoableDivideEdges::execute()
{
    record_selection();
    listitem *vertices = vorl_selection_get_vertices_all();
    // The count is read before the list is freed, and a and b only when exactly two are selected,
    // so an empty selection never reads the list.
    const int selected = list_count(vertices);
    Vertex *a = selected == 2 ? static_cast<Vertex *>(vertices->data) : nullptr;
    Vertex *b = selected == 2 ? static_cast<Vertex *>(vertices->next->data) : nullptr;
    list_free(&vertices);
    if (selected != 2) {
        message_dialog("Divide edge - select exactly two vertices that share a single edge (in "
                       "the same object).\n %d vertices selected.",
                       selected);
        abort();
        return;
    }
    if (a->owner != b->owner) {
        message_dialog("Divide edge - the two vertices must be in the same object.");
        abort();
        return;
    }

    // A separate list of the surfaces using a, so surface_divide_edge taking s out of its object
    // does not disturb this walk; only its links are freed afterwards.
    listitem *surfaces = surfaces_of_vertex(a);
    int divided = 0;
    for (listitem *link = surfaces; link; link = link->next) {
        auto *s = static_cast<Surface *>(link->data);
        if (!surface_contains_vertex_pair(s, a, b))
            continue;
        svertex_t *next = surface_get_next_svertex(s, a);
        svertex_t *previous = surface_get_previous_svertex(s, a);
        // Both vertices can be in one surface without being neighbours, such as opposite corners
        // of a quad; that surface is skipped with a line printed.
        if ((next && next->vertex == b) || (previous && previous->vertex == b))
            divided += surface_divide_edge(s, a, b, &added_vertices, &added_surfaces,
                                           &removed_vertices, &removed_surfaces);
        else
            printf("vertices not adjacent in surface\n");
    }
    list_free(&surfaces);
    // No surface has them as neighbours: nothing changed, and the
    // selection stays.
    if (divided == 0) {
        display_message("divided %d edges", divided);
        abort();
        return;
    }

    // In vertex mode the selection becomes the new middle vertex; when the object already had a
    // vertex at the middle, added_vertices stays empty and nothing is selected.
    clear_selection();
    if (selectmode == kSelectVertex)
        vorl_selection_select_vertexlist(added_vertices);
    a->owner->refresh();
    selected_objects_refresh();
    redraw_all();
    display_message("divided %d edges", divided);
    update_ui();
}

} // namespace

int surface_divide_edge(Surface *s, Vertex *a, Vertex *b, listitem **added_vertices,
                        listitem **added_surfaces, listitem ** /*removed_vertices*/,
                        listitem **removed_surfaces)
{
    debugf("dividing surface %x v1 %x   v2 %x \n", trace_word(s), trace_word(a), trace_word(b));
    point3_t m = {(a->position.x + b->position.x) * 0.5f, (a->position.y + b->position.y) * 0.5f,
                  (a->position.z + b->position.z) * 0.5f};
    svertex_t *after_a = surface_get_next_svertex(s, a);
    // first is the end that the other follows in ring order: corners (a, b, c) give first = a and
    // second = b; corners (b, a, c) give first = b, since c follows a.
    Vertex *first = after_a && after_a->vertex == b ? a : b;
    Vertex *second = first == a ? b : a;
    svertex_t *after_first = surface_get_next_svertex(s, first);
    if (!after_first || after_first->vertex != second) {
        printf("non-consectutive vertices in a surface\n");
        return 0;
    }
    if (s->corner_count == 4)
        return 0;
    if (s->corner_count != 3) {
        printf("can't divide surfaces with %d vertices\n", s->corner_count);
        return 0;
    }
    // The middle would be an end itself: the new triangles would use a
    // vertex twice.
    if (m.x == first->position.x && m.y == first->position.y && m.z == first->position.z) {
        printf("can't divide an edge of zero length\n");
        return 0;
    }
    VorlObject *owner = s->owner;
    svertex_t *cf = surface_get_svertex(s, first);
    svertex_t *cs = surface_get_svertex(s, second);
    svertex_t *co = third_corner(s, first, second);
    if (!owner || !cf || !cs || !co)
        return 0;
    int made = 0;
    // made is nonzero only for a vertex made here rather than reused, which decides both the
    // cleanup below and whether it goes into *added_vertices.
    Vertex *w = object_add_new_vertex_reuse_status(owner, &m, &made);
    if (!w)
        return 0;
    const float um = (cf->u + cs->u) / 2.0f;
    const float vm = (cf->v + cs->v) / 2.0f;
    // With w between first and second the ring reads first, w, second, opposite; t1 = (w,
    // opposite, first) and t2 = (opposite, w, second) are its two halves in the same turning
    // sense, w taking the mean u, v of the edge's ends.
    Surface *t1 = triangle_of(s, {{w, um, vm}, {co->vertex, co->u, co->v}, {first, cf->u, cf->v}});
    Surface *t2 =
        triangle_of(s, {{co->vertex, co->u, co->v}, {w, um, vm}, {second, cs->u, cs->v}});
    if (!t1 || !t2) {
        surface_free(t1);
        surface_free(t2);
        if (made) {
            object_remove_vertex(owner, w);
            vertex_free(w);
        }
        return 0;
    }
    if (made)
        list_add_item(added_vertices, w);
    list_add_item(added_surfaces, t1);
    list_add_item(added_surfaces, t2);
    list_add_item(removed_surfaces, s);
    // t1 and then t2 go to the object's head, leaving t2 foremost; s leaves the object but is not
    // freed, being held in *removed_surfaces.
    object_add_surface_head(owner, t1);
    object_add_surface_head(owner, t2);
    object_remove_surface(owner, s);
    return 1;
}

int selected_divide_edges()
{
    return add_undoable("divide edge", new UndoableDivideEdges);
}
