// create_quad.cpp: a quad filling the corner between two border edges.
#include "model/bounds.h"
#include "model/edges.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/divide.h"
#include "modelling/mesh_edits.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <utility>

namespace {

// The ends of two edges around their common vertex: shared, the other end
// of the first edge (p) and of the second (q).
struct Corner {
    Vertex *shared = nullptr;
    Vertex *p = nullptr;
    Vertex *q = nullptr;
};

bool corner_of(const VorlEdge_t *first, const VorlEdge_t *second, Corner *corner)
{
    Vertex *a1 = first->vertex1, *b1 = first->vertex2;
    Vertex *a2 = second->vertex1, *b2 = second->vertex2;
    if (a1 == a2)
        *corner = {a1, b1, b2};
    else if (b1 == a2)
        *corner = {b1, a1, b2};
    else if (b2 == a1)
        *corner = {a1, b1, a2};
    else if (b1 == b2)
        *corner = {b1, a1, a2};
    else
        return false;
    return true;
}

Surface *only_surface(const VorlEdge_t *edge)
{
    return static_cast<Surface *>(edge->surfaces->data);
}

} // namespace

void UndoableCreateQuad::execute()
{
    if (selectmode != kSelectVertex) {
        message_dialog("Create Quad: switch to Vertex select-mode first, then select three edge "
                       "vertices");
        abort();
        return;
    }
    listitem *vertices = vorl_selection_get_vertices();
    const int selected = list_count(vertices);
    list_free(&vertices);
    listitem *edges = vorl_selection_get_edges(0);
    auto refuse = [&](const char *message) {
        message_dialog("%s", message);
        vorl_edgelist_free(&edges);
        abort();
    };
    if (selected != 3 || list_count(edges) != 2)
        return refuse("Create Quad: select three vertices, one of the vertices must be shared "
                      "between two surfaces");
    auto *first = static_cast<VorlEdge_t *>(edges->data);
    auto *second = static_cast<VorlEdge_t *>(edges->next->data);
    if (first->num_surfaces != 1 || second->num_surfaces != 1)
        return refuse("Create Quad: each edge may only have one connected surface");
    Surface *face = only_surface(first);
    if (face->owner != only_surface(second)->owner)
        return refuse("Create Quad: the surfaces of both edges must be in the same object");
    Corner corner;
    if (!corner_of(first, second, &corner))
        return refuse("Create Quad: one vertex must be shared between the two edges");
    // The edges come in the order of their vertices' addresses; the first
    // is taken to be the one whose outer end was selected first instead,
    // so that the same selection always builds the same quad.
    if (vertex_selection_order(corner.q) < vertex_selection_order(corner.p)) {
        std::swap(first, second);
        std::swap(corner.p, corner.q);
        face = only_surface(first);
    }
    vorl_edgelist_free(&edges);

    record_selection();
    VorlObject *object = corner.p->owner;
    const point3_t &p = corner.p->position;
    const point3_t &q = corner.q->position;
    point3_t middle = {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
    Vertex *fourth = new_vertex_set(middle.x, middle.y, middle.z);
    Surface *quad = new_surface();
    if (!fourth || !quad) {
        vertex_free(fourth);
        surface_free(quad);
        abort();
        return;
    }
    object_add_vertex_head(object, fourth);
    list_add_item(&added_vertices, fourth);
    // The quad runs along the shared edge against the way the face does.
    surface_copy_properties(face, quad);
    quad->type = SURFACE_POLYGON;
    svertex_t *after_shared = surface_get_next_svertex(face, corner.shared);
    Vertex *const corners[4] = {corner.p, corner.shared, corner.q, fourth};
    const bool along = after_shared && after_shared->vertex == corner.p;
    for (Vertex *vertex : corners) {
        if (along)
            surface_add_vertex(quad, vertex, 0, 0);
        else
            surface_add_vertex_head(quad, vertex, 0, 0);
    }
    object_add_surface(object, quad);
    list_add_item(&added_surfaces, quad);

    clear_selection();
    if (selectmode == kSelectVertex)
        vorl_selection_select_vertexlist(added_vertices);
    selected_calc_normals();
    redraw_and_show_status();
    display_message("Quad created");
}

int selected_create_quad_from_three_vertices()
{
    return add_undoable("create quad", new UndoableCreateQuad);
}
