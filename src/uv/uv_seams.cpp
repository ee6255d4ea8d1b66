// uv_seams.cpp: the seam flag of the selected vertices, set and cleared as
// one undoable step.
#include "uv/lscm.h"
#include "model/list.h"
#include "model/vertex.h"
#include "shell/selection.h"
#include "shell/undo.h"

UndoableVertexSeams::UndoableVertexSeams(listitem *vertices, int set_to)
    : after(static_cast<unsigned char>(set_to & 1))
{
    for (listitem *link = vertices; link; link = link->next) {
        auto *vertex = static_cast<Vertex *>(link->data);
        before.emplace_back(vertex, static_cast<unsigned char>(vertex->seam));
    }
}

void UndoableVertexSeams::execute()
{
    for (auto &saved : before)
        saved.first->seam = after;
}

void UndoableVertexSeams::undo()
{
    for (auto &saved : before)
        saved.first->seam = saved.second;
}

int selected_vertices_set_uv_seam(int set)
{
    // Only the lowest bit of set counts, as in the record.
    const unsigned char flag = static_cast<unsigned char>(set & 1);
    ListLinks vertices(vorl_selection_get_vertices_all());
    int changing = 0;
    for (listitem *link = vertices.head; link; link = link->next)
        changing += static_cast<Vertex *>(link->data)->seam != flag;
    if (!vertices.head) {
        display_message("seams: no vertices selected");
        return 0;
    }
    if (!changing) {
        display_message(flag ? "seams set already on the selected vertices"
                             : "seams: the selected vertices have none to clear");
        return 0;
    }
    if (!add_undoable("set seams", new UndoableVertexSeams(vertices.head, set)))
        return 0;
    // Clearing says so: "set" would tell the user the opposite of what
    // happened.
    if (flag)
        display_message("seams set on %d vertices", changing);
    else
        display_message("seams cleared on %d vertices", changing);
    return 1;
}
