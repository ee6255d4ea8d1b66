// merge_objects.cpp: gathering the geometry of object trees into one object, and the
// merge command built on it.
#include "model/entity.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/restructure.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <unordered_set>
#include <vector>

// ---------------------------------------------------------------------------
// Stripping
// ---------------------------------------------------------------------------

listitem *objectlist_without_listed_descendants(listitem *objects)
{
    std::unordered_set<const VorlObject *> listed;
    for (listitem *link = objects; link; link = link->next)
        listed.insert(static_cast<VorlObject *>(link->data));
    NearestAncestor listed_ancestor(
        [&](const VorlObject *object) { return listed.count(object) != 0; });
    ListLinks kept(nullptr);
    listitem *tail = nullptr;
    for (listitem *link = objects; link; link = link->next) {
        auto *object = static_cast<VorlObject *>(link->data);
        if (!object || object == world || listed_ancestor.of(object->parent))
            continue;
        if (listitem *added = list_add_item_fast(&kept.head, tail, object))
            tail = added;
    }
    listitem *list = kept.head;
    kept.head = nullptr;
    return list;
}

namespace {

// Takes every vertex of the tree at from out of its object (children
// first) and hands it to take; the objects' lists and counts are emptied.
template <class Take> void take_vertices(const std::vector<VorlObject *> &tree, Take &&take)
{
    for (VorlObject *object : tree) {
        for (listitem *link = object->vertexlist; link; link = link->next)
            take(static_cast<Vertex *>(link->data));
        list_free(&object->vertexlist);
        object->numvert = 0;
        object->geometry_changed = 1;
    }
}

// The same for the surfaces, each put at the head of to's surfaces.
void move_surfaces(const std::vector<VorlObject *> &tree, VorlObject *to)
{
    for (VorlObject *object : tree) {
        for (listitem *link = object->surfacelist; link; link = link->next)
            object_add_surface_head(to, static_cast<Surface *>(link->data));
        list_free(&object->surfacelist);
        object->numsurface = 0;
        object->geometry_changed = 1;
    }
}

// The emptied tree goes; a cascade started by an earlier deletion may have
// taken it already, and then it is not touched again.
void delete_stripped(VorlObject *from)
{
    if (vorl_entity_exists(from))
        object_delete(from);
}

// The tree at from, or nothing when from is gone or would take to along.
std::vector<VorlObject *> strippable_tree(VorlObject *from, VorlObject *to)
{
    if (!from || !to || from == to || !vorl_entity_exists(from) ||
        vorl_object_is_descentdent_of(to, from))
        return {};
    return object_tree_preorder(from);
}

} // namespace

void strip_object(VorlObject *from, VorlObject *to)
{
    const std::vector<VorlObject *> tree = strippable_tree(from, to);
    if (tree.empty())
        return;
    take_vertices(tree, [&](Vertex *vertex) { object_add_vertex_head(to, vertex); });
    move_surfaces(tree, to);
    delete_stripped(from);
}

void strip_object_reuse_vertices(VorlObject *from, VorlObject *to)
{
    if (!to)
        return;
    VertexAtPoint index(to);
    strip_object_reuse_vertices(from, to, index);
}

void strip_object_reuse_vertices(VorlObject *from, VorlObject *to, VertexAtPoint &index)
{
    const std::vector<VorlObject *> tree = strippable_tree(from, to);
    if (tree.empty())
        return;
    // A vertex whose replacement could not be made (memory ran out) stays,
    // moved into to with the corners that still use it.
    std::unordered_set<Vertex *> spared;
    for (VorlObject *object : tree)
        for (listitem *link = object->surfacelist; link; link = link->next) {
            auto *surface = static_cast<Surface *>(link->data);
            for (listitem *c = surface->corners; c; c = c->next) {
                auto *corner = static_cast<svertex_t *>(c->data);
                if (Vertex *kept = index.reuse(to, corner->vertex->position))
                    corner->vertex = kept;
                else
                    spared.insert(corner->vertex);
            }
            surface->needs_recalc = 1;
        }
    take_vertices(tree, [&](Vertex *vertex) {
        if (spared.count(vertex))
            object_add_vertex_head(to, vertex);
        else
            vertex_free(vertex);
    });
    move_surfaces(tree, to);
    delete_stripped(from);
}

// ---------------------------------------------------------------------------
// vorl object_merge
// ---------------------------------------------------------------------------

int selected_object_merge()
{
    display_message("merging...");
    listitem *selected = vorl_selection_get_objects_ordered();
    if (objectlist_contains_light(selected)) {
        list_free(&selected);
        message_dialog("Merge: error - one or more of the selected objects is a light.\nSelect "
                       "only objects with geometry.");
        return 0;
    }
    if (list_count(selected) < 2) {
        list_free(&selected);
        message_dialog("Merge: error - select two or more objects");
        return 0;
    }
    listitem *roots = objectlist_without_listed_descendants(selected);
    VorlObject *first = static_cast<VorlObject *>(selected->data);
    list_free(&selected);
    VorlObject *merged = roots && add_undoable_all("merge") ? vorl_new_object() : nullptr;
    if (!merged) {
        list_free(&roots);
        return 0;
    }
    // The first object may be a descendant of another: its data is copied
    // before anything is deleted.
    object_copy_data(first, merged);
    for (listitem *link = roots; link; link = link->next)
        strip_object(static_cast<VorlObject *>(link->data), merged);
    list_free(&roots);
    object_calculate_centre(merged);
    object_add_child(world, merged);
    clear_selection();
    vorl_select_object(merged);
    redraw_all();
    display_message("merging done");
    display_status();
    return 1;
}
