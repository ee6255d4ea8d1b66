// unweld.cpp: giving each surface at a selected vertex a vertex of its own.
#include "model/bounds.h"
#include "model/count_bounds.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "modelling/restructure.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// A selected vertex and the last surface of its object's list that uses
// it, which keeps it; every other surface there gets a copy.
struct Split {
    Surface *keeper = nullptr;
    int surfaces = 0; // distinct surfaces using the vertex
};

// The splits of the selected vertices, found in one pass over the surfaces
// of their objects. Results: the number of copies the unweld makes.
int plan_splits(const std::vector<VorlObject *> &owners,
                std::unordered_map<Vertex *, Split> &splits)
{
    int copies = 0;
    for (VorlObject *owner : owners)
        for (listitem *link = owner->surfacelist; link; link = link->next) {
            auto *surface = static_cast<Surface *>(link->data);
            for (listitem *c = surface->corners; c; c = c->next) {
                auto found = splits.find(static_cast<svertex_t *>(c->data)->vertex);
                if (found == splits.end() || found->second.keeper == surface)
                    continue;
                Split &split = found->second;
                if (split.keeper)
                    copies++;
                split.keeper = surface;
                split.surfaces++;
            }
        }
    return copies;
}

// Switches the corners of every surface but the keeper to copies, one copy
// per surface and vertex, each at the head of its object's vertices and
// appended to *made.
void make_splits(const std::vector<VorlObject *> &owners,
                 const std::unordered_map<Vertex *, Split> &splits, listitem **made)
{
    listitem *made_tail = nullptr;
    std::unordered_map<Vertex *, Vertex *> copy_of; // within one surface
    for (VorlObject *owner : owners)
        for (listitem *link = owner->surfacelist; link; link = link->next) {
            auto *surface = static_cast<Surface *>(link->data);
            copy_of.clear();
            for (listitem *c = surface->corners; c; c = c->next) {
                auto *corner = static_cast<svertex_t *>(c->data);
                auto found = splits.find(corner->vertex);
                if (found == splits.end() || found->second.keeper == surface ||
                    found->second.surfaces < 2)
                    continue;
                Vertex *&copy = copy_of[corner->vertex];
                if (!copy) {
                    copy = vertex_clone(corner->vertex);
                    if (!copy)
                        continue;
                    object_add_vertex_head(owner, copy);
                    if (listitem *added = list_add_item_fast(made, made_tail, copy))
                        made_tail = added;
                }
                corner->vertex = copy;
                copy->dirty = 1;
                surface->needs_recalc = 1;
            }
        }
}

} // namespace

int selected_unshare_vertices()
{
    listitem *selected = vorl_selection_get_vertices_all();
    std::unordered_map<Vertex *, Split> splits;
    std::vector<VorlObject *> owners;
    std::unordered_set<VorlObject *> seen;
    for (listitem *link = selected; link; link = link->next) {
        auto *vertex = static_cast<Vertex *>(link->data);
        splits.emplace(vertex, Split{});
        if (vertex->owner && seen.insert(vertex->owner).second)
            owners.push_back(vertex->owner);
    }
    // Nothing to split is no change: the whole-world step would only end
    // every older one.
    const int planned = plan_splits(owners, splits);
    if (planned == 0 || !made_from_selection_fits("unweld vertices", 0, planned) ||
        !add_undoable_all("unweld vertices")) {
        list_free(&selected);
        display_message("new vertices created: %d", 0);
        return 0;
    }
    listitem *made = nullptr;
    make_splits(owners, splits, &made);
    const int count = list_count(made);

    display_message("calculating normals");
    listitem *objects = nullptr;
    for (auto it = owners.rbegin(); it != owners.rend(); ++it)
        list_add_item_head(&objects, *it);
    objectlist_calc_normals(objects);
    list_free(&objects);
    clear_selection();
    if (selectmode == kSelectVertex) {
        listitem *both = list_clone(selected);
        listitem *tail = list_end(both);
        for (listitem *link = made; link; link = link->next)
            if (listitem *added = list_add_item_fast(&both, tail, link->data))
                tail = added;
        vorl_selection_select_vertexlist(both);
        list_free(&both);
    }
    list_free(&selected);
    list_free(&made);
    display_status();
    display_message("new vertices created: %d", count);
    redraw_all();
    return count;
}
