// extrude_edges.cpp: a quad on each selected edge, its far edge ready to be dragged away.
#include "model/bounds.h"
#include "model/edges.h"
#include "model/notify.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/extrude.h"
#include "modelling/mesh_edits.h"
#include "shell/selection.h"
#include "shell/undo.h"

namespace {

// The walls are built this far out and their far vertices then moved back
// onto the edge: built at the edge itself, they would be merged with the
// edge's own vertices.
const point3_t kOffset = {1.12354f, 2.23432f, 3.3453f};

} // namespace

void UndoableExtrudeEdges::execute()
{
    if (selectmode != kSelectVertex) {
        message_dialog("extrude edges: switch to Vertex select-mode first");
        abort();
        return;
    }
    listitem *edges = vorl_selection_get_edges(0);
    if (!edges) {
        message_dialog("extrude edges: no edges found");
        abort();
        return;
    }
    record_selection();
    int count = 0;
    {
        point3_t offset = kOffset;
        EdgeSweeper sweeper(offset, &added_surfaces, &added_vertices);
        for (listitem *link = edges; link; link = link->next, count++) {
            auto *edge = static_cast<VorlEdge_t *>(link->data);
            if (!edge->surfaces)
                continue;
            auto *face = static_cast<Surface *>(edge->surfaces->data);
            sweeper.sweep(face->owner, face, surface_get_svertex(face, edge->vertex1),
                          surface_get_svertex(face, edge->vertex2), 1, 1);
        }
    }
    vorl_edgelist_free(&edges);
    point3_t back = {-kOffset.x, -kOffset.y, -kOffset.z};
    for (listitem *link = added_vertices; link; link = link->next)
        vorl_vertex_translate(static_cast<Vertex *>(link->data), &back);

    clear_selection();
    vorl_selection_select_vertexlist(added_vertices);
    selected_calc_normals();
    redraw_and_show_status();
    display_message("Edges extruded %d, %d new surfaces created", count,
                    list_count(added_surfaces));
}

int selected_extrude_edges()
{
    return add_undoable("extrude edges", new UndoableExtrudeEdges);
}
