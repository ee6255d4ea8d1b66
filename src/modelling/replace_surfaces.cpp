// replace_surfaces.cpp: the undo record that swaps surfaces for others in their objects.
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "modelling/divide.h"
#include "shell/selection.h"
#include "shell/status.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

UndoableReplaceSurfaces::UndoableReplaceSurfaces(listitem *old_list, listitem *new_list)
    : old_surfaces(old_list), new_surfaces(new_list)
{
}

UndoableReplaceSurfaces::~UndoableReplaceSurfaces()
{
    // The surfaces out of the scene are the record's; the others are their
    // objects'. An unexecuted record still holds its new surfaces.
    vorl_selection_free(selection_before_);
    if (done) {
        vorl_surfacelist_free(&old_surfaces);
        list_free(&new_surfaces);
    } else {
        vorl_surfacelist_free(&new_surfaces);
        list_free(&old_surfaces);
    }
}

void UndoableReplaceSurfaces::swap(listitem *from, listitem *to)
{
    // Each object's list is walked once however many surfaces leave it.
    std::vector<VorlObject *> owners;
    std::unordered_map<VorlObject *, listitem *> leaving;
    listitem *replacement = to;
    for (listitem *link = from; link && replacement;
         link = link->next, replacement = replacement->next) {
        // A NULL on either side: a surface that only leaves or only comes.
        auto *surface = static_cast<Surface *>(link->data);
        auto *incoming = static_cast<Surface *>(replacement->data);
        VorlObject *owner = surface ? surface->owner : incoming ? incoming->owner : nullptr;
        if (!owner)
            continue;
        auto found = leaving.find(owner);
        if (found == leaving.end()) {
            found = leaving.emplace(owner, nullptr).first;
            owners.push_back(owner);
        }
        if (surface)
            list_add_item_head(&found->second, surface);
        if (incoming)
            object_add_surface_head(owner, incoming);
    }
    for (VorlObject *owner : owners) {
        object_remove_surfaces(owner, leaving[owner]);
        list_free(&leaving[owner]);
    }
    // Cleared while the outgoing surfaces' flags no longer count: the
    // whole tree is walked, and they come back unselected.
    for (listitem *link = from; link; link = link->next)
        if (link->data)
            static_cast<Surface *>(link->data)->selected = 0;
    clear_selection();
    listitem *coming = nullptr;
    for (listitem *link = to; link; link = link->next)
        if (link->data)
            list_add_item_head(&coming, link->data);
    list_reverse(&coming);
    vorl_selection_select_by_surfaces(coming);
    list_free(&coming);
    selected_calc_normals_force();
    redraw_all();
    update_ui();
}

void UndoableReplaceSurfaces::execute()
{
    const bool first = !selection_before_;
    if (first) {
        selection_before_ = vorl_selection_get_snapshot();
        std::unordered_set<VorlObject *> seen;
        std::vector<VorlObject *> owners;
        for (listitem *list : {old_surfaces, new_surfaces})
            for (listitem *link = list; link; link = link->next)
                if (auto *surface = static_cast<Surface *>(link->data))
                    if (surface->owner && seen.insert(surface->owner).second)
                        owners.push_back(surface->owner);
        order_before_.take(owners);
        ordered_ = true;
    }
    swap(old_surfaces, new_surfaces);
    if (first)
        order_after_.take(order_before_.objects());
    else
        order_after_.put_back();
    done = 1;
}

bool UndoableReplaceSurfaces::undo_partial()
{
    // Before the order was taken nothing had moved.
    if (ordered_) {
        // Their selected flags go with the restore, while they are in.
        std::vector<Vertex *> vertices;
        std::vector<Surface *> surfaces;
        order_before_.take_out_newcomers(vertices, surfaces);
        for (listitem *link = new_surfaces; link; link = link->next)
            if (link->data)
                static_cast<Surface *>(link->data)->selected = 0;
        order_before_.bring_back_leavers();
        order_before_.put_back();
        vorl_selection_restore_from_snapshot(selection_before_);
        selected_calc_normals_force();
    }
    done = 0;
    return true;
}

void UndoableReplaceSurfaces::undo()
{
    swap(new_surfaces, old_surfaces);
    order_before_.put_back();
    vorl_selection_restore_from_snapshot(selection_before_);
    done = 0;
}
