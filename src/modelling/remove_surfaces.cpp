// remove_surfaces.cpp: taking the selected surfaces out of their objects, vertices kept.
#include "model/normals.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "modelling/delaunay.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <unordered_set>

void UndoableRemoveSurfaces::execute()
{
    record_selection();
    // Cleared while the surfaces are in the scene, so that none leaves it
    // flagged as selected.
    clear_selection();
    unlink_removed_surfaces();
    listitem *owners = nullptr;
    std::unordered_set<VorlObject *> seen;
    int count = 0;
    for (listitem *link = removed_surfaces; link; link = link->next) {
        VorlObject *owner = static_cast<Surface *>(link->data)->owner;
        count++;
        if (owner && seen.insert(owner).second) {
            owner->geometry_changed = 1;
            owner->normals_dirty = 1;
            list_add_item_head(&owners, owner);
        }
    }
    vorl_objectlist_refresh(owners);
    list_free(&owners);
    display_message("surfaces deleted: %d", count);
    redraw_and_show_status();
}

int selected_remove_surfaces()
{
    listitem *surfaces = vorl_selection_get_surfaces();
    if (!surfaces) {
        display_message("no whole surfaces selected");
        return 0;
    }
    auto *record = new UndoableRemoveSurfaces;
    record->removed_surfaces = surfaces;
    return add_undoable("remove surfaces", record);
}
