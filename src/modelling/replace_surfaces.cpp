// replace_surfaces.cpp: the undo record that swaps surfaces for others in their objects.
#include "modelling/modelling.h"

#include <unordered_map>
#include <vector>

UndoableReplaceSurfaces::UndoableReplaceSurfaces(listitem *old_list, listitem *new_list)
    : old_surfaces(old_list), new_surfaces(new_list)
{
}

UndoableReplaceSurfaces::~UndoableReplaceSurfaces()
{
    // The surfaces out of the scene are the record's; the others are their
    // objects'. An unexecuted record still holds its new surfaces.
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
    swap(old_surfaces, new_surfaces);
    done = 1;
}

void UndoableReplaceSurfaces::undo()
{
    swap(new_surfaces, old_surfaces);
    done = 0;
}
