// add_surfaces_undo.cpp: the undo record of surfaces added to objects that
// already hold them when it is pushed.
#include "model/list.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "modelling/delaunay.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <unordered_map>
#include <vector>

UndoableAddSurfaces::UndoableAddSurfaces(listitem *added) : surfaces(list_clone(added)) {}

UndoableAddSurfaces::~UndoableAddSurfaces()
{
    if (out)
        vorl_surfacelist_free(&surfaces);
    else
        list_free(&surfaces);
}

void UndoableAddSurfaces::execute()
{
    UndoableSelection::execute();
    clear_selection();
    vorl_selection_select_by_surfaces(surfaces);
    display_status();
}

// The selection goes back first, while the surfaces are still in the scene:
// the snapshot of the selection after then holds them for redo, and their
// selected flags are cleared before they leave.
void UndoableAddSurfaces::undo()
{
    UndoableSelection::undo();
    // One unlinking pass per owner.
    for (auto &[owner, list] : group_by_owner<Surface>(surfaces)) {
        if (owner) {
            object_remove_surfaces(owner, list);
            object_calc_normals(owner);
        }
        list_free(&list);
    }
    out = 1;
    display_status();
}

// Each surface goes back to the head of its owner, the list taken from its
// end, so that the owner's list is as it was when the record was pushed.
void UndoableAddSurfaces::redo()
{
    std::vector<Surface *> in_order;
    for (listitem *link = surfaces; link; link = link->next)
        in_order.push_back(static_cast<Surface *>(link->data));
    std::unordered_map<VorlObject *, bool> owners;
    for (auto at = in_order.rbegin(); at != in_order.rend(); ++at) {
        Surface *surface = *at;
        if (!surface->owner)
            continue;
        object_add_surface_head(surface->owner, surface);
        surface->needs_recalc = 1;
        owners.emplace(surface->owner, true);
    }
    for (auto &owner : owners)
        object_calc_normals(owner.first);
    out = 0;
    UndoableSelection::redo();
    display_status();
}
