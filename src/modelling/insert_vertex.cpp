// insert_vertex.cpp: a vertex at the middle of each selected edge.
#include "modelling/edge_midpoints.h"
#include "model/count_bounds.h"
#include "model/bounds.h"
#include "model/edges.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/mesh_cleanup.h"
#include "shell/selection.h"
#include "shell/undo.h"

void UndoableInsertVertex::execute()
{
    listitem *edges = vorl_selection_get_edges(0);
    if (!edges) {
        display_message("insert vertex: no edges found");
        abort();
        return;
    }
    // A vertex in the middle of each edge.
    if (!made_from_selection_fits("insert vertex", 0, list_count(edges))) {
        vorl_edgelist_free(&edges);
        abort();
        return;
    }
    EdgeMidpoints midpoints(edges);
    // Only the surfaces bordering the edges change, and every one of them is
    // backed up before it does.
    listitem *bordering = vorl_edgelist_get_surfaces(edges);
    for (listitem *link = bordering; link; link = link->next) {
        auto *s = static_cast<Surface *>(link->data);
        if (s->corner_count + edge_midpoints_gained_corners(s, midpoints) > kMaxSurfaceCorners) {
            display_message("insert vertex: a surface would have more than %d corners",
                            kMaxSurfaceCorners);
            list_free(&bordering);
            vorl_edgelist_free(&edges);
            abort();
            return;
        }
    }
    record_selection();
    backup_svlists(bordering);
    // Listed in the order made: redo puts them back at the head of their
    // objects one by one, so that the last made is foremost again.
    int created = 0;
    listitem *tail = nullptr;
    midpoints.make_vertices([&](Vertex *vertex) {
        if (listitem *link = list_add_item_fast(&added_vertices, tail, vertex))
            tail = link;
        created++;
    });
    for (listitem *link = bordering; link; link = link->next)
        edge_midpoints_insert(static_cast<Surface *>(link->data), midpoints);
    if (selectmode == kSelectVertex && added_vertices)
        vorl_selection_select_vertexlist(added_vertices);
    list_free(&bordering);
    vorl_edgelist_free(&edges);
    selected_calc_normals();
    redraw_and_show_status();
    display_message("%d new vertices inserted", created);
}

int selected_insert_vertex()
{
    return add_undoable("insert vertex", new UndoableInsertVertex);
}
