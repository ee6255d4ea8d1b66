// cut_away.cpp: the selected surfaces cut away from their objects into a new object.
#include "model/entity.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/delaunay.h"
#include "shell/scene_edit.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The surfaces and vertices leaving one object.
struct Leaving {
    listitem *surfaces = nullptr;
    std::vector<Vertex *> vertices; // corner vertices, each once
};

// Unlinks and frees the surfaces of each object in one pass over its list,
// then deletes the noted vertices that no surface of it uses any more, in
// one pass too; an object left with nothing is deleted (and an emptied
// parent with it). Results: the objects that are still alive.
std::vector<VorlObject *> delete_surfaces_and_loose_vertices(listitem *surfaces)
{
    std::vector<VorlObject *> owners;
    std::unordered_map<VorlObject *, Leaving> leaving;
    std::unordered_set<Surface *> seen_surfaces;
    std::unordered_set<Vertex *> seen_vertices;
    for (listitem *link = surfaces; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (!surface->owner || !seen_surfaces.insert(surface).second)
            continue;
        Leaving &out = leaving[surface->owner];
        if (!out.surfaces)
            owners.push_back(surface->owner);
        list_add_item_head(&out.surfaces, surface);
        for (listitem *c = surface->corners; c; c = c->next) {
            Vertex *vertex = static_cast<svertex_t *>(c->data)->vertex;
            if (seen_vertices.insert(vertex).second)
                out.vertices.push_back(vertex);
        }
    }
    std::vector<VorlObject *> alive;
    for (VorlObject *owner : owners) {
        Leaving &out = leaving[owner];
        // An earlier owner's deletion may have taken this one as an
        // emptied parent: its surfaces and vertices went with it.
        if (!vorl_entity_exists(owner)) {
            list_free(&out.surfaces);
            continue;
        }
        object_remove_surfaces(owner, out.surfaces);
        for (listitem *link = out.surfaces; link; link = link->next)
            surface_free(static_cast<Surface *>(link->data));
        list_free(&out.surfaces);
        std::unordered_set<Vertex *> used;
        for (listitem *link = owner->surfacelist; link; link = link->next)
            for (listitem *c = static_cast<Surface *>(link->data)->corners; c; c = c->next)
                used.insert(static_cast<svertex_t *>(c->data)->vertex);
        listitem *loose = nullptr;
        for (Vertex *vertex : out.vertices)
            if (vertex->owner == owner && !used.count(vertex))
                list_add_item_head(&loose, vertex);
        vorl_object_remove_vertexlist(owner, loose);
        const bool emptied = loose && owner->numvert == 0 && owner->numsurface == 0 &&
                             owner->numchildren == 0 && owner != world;
        vorl_vertexlist_free(&loose);
        owner->geometry_changed = 1;
        owner->normals_dirty = 1;
        if (emptied)
            object_delete(owner);
        else
            alive.push_back(owner);
    }
    // A later deletion may have taken an earlier survivor as its parent.
    std::vector<VorlObject *> kept;
    for (VorlObject *owner : alive)
        if (vorl_entity_exists(owner))
            kept.push_back(owner);
    return kept;
}

} // namespace

int selected_surfaces_create_object()
{
    display_message("making object...");
    listitem *copies = clone_selected();
    // Nothing copied is no change: the whole-world step would only end
    // every older one.
    if (!copies) {
        display_message("cut away: nothing selected");
        return 0;
    }
    if (!add_undoable_all("cut away object")) {
        objectlist_free(&copies);
        return 0;
    }
    listitem *whole = find_selected_whole_surfaces();
    const std::vector<VorlObject *> owners = delete_surfaces_and_loose_vertices(whole);
    list_free(&whole);
    listitem *refreshed = nullptr;
    for (auto it = owners.rbegin(); it != owners.rend(); ++it)
        list_add_item_head(&refreshed, *it);
    vorl_objectlist_refresh(refreshed);
    list_free(&refreshed);
    object_add_children(world, copies);
    clear_selection();
    vorl_selection_select_objectlist(copies);
    objectlist_calc_normals(copies);
    list_free(&copies);
    redraw_all();
    display_message("new object created");
    display_status();
    return 1;
}
