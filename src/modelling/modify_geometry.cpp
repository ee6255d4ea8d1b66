// modify_geometry.cpp: the undo record shared by mesh edits (added and removed items, corner backups).
#include "modelling/modify_geometry.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "shell/selection.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The listed items grouped by their owner, owners in first-seen order, so
// that each object's list is walked once however many items leave it.
class ItemsByOwner {
public:
    template <class Item> static ItemsByOwner of(listitem *items)
    {
        ItemsByOwner groups;
        for (listitem *link = items; link; link = link->next) {
            auto *item = static_cast<Item *>(link->data);
            if (!item->owner)
                continue;
            auto found = groups.index_.find(item->owner);
            if (found == groups.index_.end()) {
                found = groups.index_.emplace(item->owner, groups.owners_.size()).first;
                groups.owners_.push_back(item->owner);
                groups.items_.push_back(nullptr);
            }
            list_add_item_head(&groups.items_[found->second], item);
        }
        return groups;
    }
    ~ItemsByOwner()
    {
        for (listitem *&items : items_)
            list_free(&items);
    }
    ItemsByOwner(ItemsByOwner &&) = default;
    ItemsByOwner(const ItemsByOwner &) = delete;
    ItemsByOwner &operator=(const ItemsByOwner &) = delete;

    size_t size() const { return owners_.size(); }
    VorlObject *owner(size_t i) const { return owners_[i]; }
    listitem *items(size_t i) const { return items_[i]; }

private:
    ItemsByOwner() = default;
    std::vector<VorlObject *> owners_;
    std::vector<listitem *> items_;
    std::unordered_map<VorlObject *, size_t> index_;
};

// Unlinks every listed vertex / surface from its owner (not freed).
void unlink_vertices(listitem *vertices)
{
    ItemsByOwner groups = ItemsByOwner::of<Vertex>(vertices);
    for (size_t i = 0; i < groups.size(); i++)
        vorl_object_remove_vertexlist(groups.owner(i), groups.items(i));
}

void unlink_surfaces(listitem *surfaces)
{
    ItemsByOwner groups = ItemsByOwner::of<Surface>(surfaces);
    for (size_t i = 0; i < groups.size(); i++)
        object_remove_surfaces(groups.owner(i), groups.items(i));
}

// Puts every listed vertex / surface back at the head of its owner's list,
// in list order.
void relink_vertices(listitem *vertices)
{
    for (listitem *link = vertices; link; link = link->next) {
        auto *vertex = static_cast<Vertex *>(link->data);
        if (VorlObject *owner = object_of_vertex(vertex))
            object_add_vertex_head(owner, vertex);
    }
}

void relink_surfaces(listitem *surfaces)
{
    for (listitem *link = surfaces; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (VorlObject *owner = object_of_surface(surface))
            object_add_surface_head(owner, surface);
    }
}

// Marks a surface whose corners changed, and its neighbourhood, for the
// next refresh: its own normal, the corner normals around its vertices and
// its owner's subdivided copies, whose weights may name vertices that have
// just left the scene.
void touched(Surface *surface, std::unordered_set<VorlObject *> &owners)
{
    surface->needs_recalc = 1;
    surface_set_vertices_dirty(surface, 1);
    if (surface->owner) {
        surface->owner->geometry_changed = 1;
        owners.insert(surface->owner);
    }
}

void touched_vertices(listitem *vertices, std::unordered_set<VorlObject *> &owners)
{
    for (listitem *link = vertices; link; link = link->next) {
        auto *vertex = static_cast<Vertex *>(link->data);
        if (vertex->owner) {
            vertex->owner->geometry_changed = 1;
            owners.insert(vertex->owner);
        }
    }
}

void touched_surfaces(listitem *surfaces, std::unordered_set<VorlObject *> &owners)
{
    for (listitem *link = surfaces; link; link = link->next)
        touched(static_cast<Surface *>(link->data), owners);
}

} // namespace

UndoableModifyGeometry::~UndoableModifyGeometry()
{
    debugf("delting UndoableModifyGeometry\n");
    vorl_selection_free(selection_after);
    selection_after = nullptr;
    vorl_selection_free(selection_before);
    selection_before = nullptr;
    free_svlists();
    if (was_aborted()) {
        // Nothing left the scene: whatever is listed is still an object's.
        list_free(&added_surfaces);
        list_free(&added_vertices);
        list_free(&removed_surfaces);
        list_free(&removed_vertices);
    } else if (done) {
        vorl_surfacelist_free(&removed_surfaces);
        vorl_vertexlist_free(&removed_vertices);
        list_free(&added_surfaces);
        list_free(&added_vertices);
    } else {
        vorl_surfacelist_free(&added_surfaces);
        vorl_vertexlist_free(&added_vertices);
        list_free(&removed_surfaces);
        list_free(&removed_vertices);
    }
    debugf("delting UndoableModifyGeometry DONE\n");
}

VorlSelection *UndoableModifyGeometry::record_selection()
{
    vorl_selection_free(selection_before);
    selection_before = vorl_selection_get_snapshot();
    // Whatever the edit takes out comes from the objects it works on. A
    // group selected in group mode stands for every object below it, whose
    // surfaces the edit takes as well: their lists need their order back
    // too, or an item the edit left in place ends up behind those that
    // undo puts back.
    listitem *objects = vorl_selection_get_part_selected_objects();
    std::vector<VorlObject *> owners;
    for (listitem *link = objects; link; link = link->next) {
        auto *object = static_cast<VorlObject *>(link->data);
        if (selectmode != kSelectGroup) {
            owners.push_back(object);
            continue;
        }
        for (VorlObject *below : object_tree_preorder(object))
            owners.push_back(below);
    }
    list_free(&objects);
    order_before_.take(owners);
    recorded_ = true;
    return selection_before;
}

void UndoableModifyGeometry::backup_svlists(listitem *surfaces)
{
    for (listitem *link = surfaces; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        auto *backup = static_cast<svlist_backup_t *>(myalloc_record(sizeof(svlist_backup_t)));
        if (!backup)
            continue;
        backup->surface = surface;
        // The record keeps the original corners and the edit works on the
        // copy, so older records that point at those corners (texture
        // coordinates, the UV editor) find them again after this undo.
        listitem *copy = vorl_surface_clone_svlist(surface);
        if ((!copy && surface->corners) || !list_add_item_head(&svlist_backups, backup)) {
            vorl_svlist_free(&copy);
            myfree(backup);
            continue;
        }
        backup->corners = vorl_surface_replace_svlist(surface, copy);
    }
}

void UndoableModifyGeometry::swap_svlists()
{
    swap_backups(true);
}

void UndoableModifyGeometry::free_svlists()
{
    for (listitem *link = svlist_backups; link; link = link->next) {
        auto *backup = static_cast<svlist_backup_t *>(link->data);
        list_free_all(&backup->corners);
        myfree(backup);
    }
    list_free(&svlist_backups);
}

void UndoableModifyGeometry::unlink_removed_surfaces()
{
    unlink_surfaces(removed_surfaces);
}

void UndoableModifyGeometry::unlink_removed_vertices()
{
    unlink_vertices(removed_vertices);
}

// Swaps are undone in the opposite order: a surface backed up twice (once
// before each of two rewrites) then passes through its states in step.
void UndoableModifyGeometry::swap_backups(bool newest_first)
{
    std::vector<svlist_backup_t *> backups;
    for (listitem *link = svlist_backups; link; link = link->next)
        backups.push_back(static_cast<svlist_backup_t *>(link->data));
    if (!newest_first)
        std::reverse(backups.begin(), backups.end());
    std::unordered_set<VorlObject *> owners;
    for (svlist_backup_t *backup : backups) {
        backup->corners = vorl_surface_replace_svlist(backup->surface, backup->corners);
        touched(backup->surface, owners);
    }
}

// Every object an item of the record belongs to gets its normals and
// subdivided copies refreshed, not only the part-selected ones: a copy
// left current could still use a vertex this record frees later.
void UndoableModifyGeometry::refresh_after_replay()
{
    std::unordered_set<VorlObject *> owners;
    touched_vertices(added_vertices, owners);
    touched_vertices(removed_vertices, owners);
    touched_surfaces(added_surfaces, owners);
    touched_surfaces(removed_surfaces, owners);
    for (listitem *link = svlist_backups; link; link = link->next)
        touched(static_cast<svlist_backup_t *>(link->data)->surface, owners);
    for (VorlObject *owner : owners)
        owner->refresh();
    selected_objects_refresh();
    find_bounding_box();
    redraw_and_show_status();
}

void UndoableModifyGeometry::undo()
{
    debugf("UndoableModifyGeometry::undo\n");
    vorl_selection_free(selection_after);
    selection_after = vorl_selection_get_snapshot();
    order_after_.take(order_before_.objects());
    // Cleared while every selected item is still in the scene: nothing
    // clears the flags of items outside it. The snapshot selects again.
    if (selection_before)
        clear_selection();
    swap_backups(true);
    unlink_vertices(added_vertices);
    unlink_surfaces(added_surfaces);
    relink_vertices(removed_vertices);
    relink_surfaces(removed_surfaces);
    order_before_.put_back();
    if (selection_before)
        vorl_selection_restore_from_snapshot(selection_before);
    refresh_after_replay();
    done = 0;
}

void UndoableModifyGeometry::redo()
{
    if (selection_after)
        clear_selection();
    swap_backups(false);
    unlink_vertices(removed_vertices);
    unlink_surfaces(removed_surfaces);
    relink_vertices(added_vertices);
    relink_surfaces(added_surfaces);
    order_after_.put_back();
    if (selection_after)
        vorl_selection_restore_from_snapshot(selection_after);
    refresh_after_replay();
    done = 1;
}

bool UndoableModifyGeometry::undo_partial()
{
    // Stopped before the selection was recorded: nothing has changed, and
    // the surfaces listed as removed are still their objects'.
    if (!recorded_) {
        abort();
        return true;
    }
    // Out of the scene first, so that undo puts each back once.
    unlink_vertices(removed_vertices);
    unlink_surfaces(removed_surfaces);
    undo();
    std::vector<Vertex *> vertices;
    std::vector<Surface *> surfaces;
    order_before_.take_out_newcomers(vertices, surfaces);
    for (Surface *surface : surfaces)
        surface_free(surface);
    for (Vertex *vertex : vertices)
        vertex_free(vertex);
    if (!vertices.empty() || !surfaces.empty())
        order_before_.put_back();
    return true;
}
