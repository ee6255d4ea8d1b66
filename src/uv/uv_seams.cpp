// uv_seams.cpp: the seam flag of the selected vertices, set and cleared as
// one undoable step.
#include "uv/lscm.h"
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
    listitem *vertices = vorl_selection_get_vertices_all();
    const int count = list_count(vertices);
    auto *record = new UndoableVertexSeams(vertices, set);
    list_free(&vertices);
    if (!add_undoable("set seams", record))
        return 0;
    // Clearing says so: "set" would tell the user the opposite of what
    // happened. Only the lowest bit of set counts, as in the record.
    if (set & 1)
        display_message("seams set on %d vertices", count);
    else
        display_message("seams cleared on %d vertices", count);
    return 1;
}
