// selection_snapshot.cpp: the snapshot record of the selection, taken, compared and restored.
#include "shell/selection.h"

#include "model/bounds.h"
#include "model/hidden_vertices.h"
#include "model/hierarchy.h"
#include "model/object_table.h"
#include "model/selection_marks.h"
#include "model/world.h"
#include "shell/selection_items.h"

#include <cstdio>
#include <unordered_set>

using namespace selection_items;

// ---------------------------------------------------------------------------
// VorlSelection
// ---------------------------------------------------------------------------

int VorlSelection::resize_handles_are_valid(int projection)
{
    const float dx = min.x - max.x;
    const float dy = min.y - max.y;
    const float dz = min.z - max.z;
    // A NaN difference compares unequal to 0, so it counts as an extent.
    switch (static_cast<unsigned>(projection)) {
    case 0:
    case 3:
        return dx != 0 || dy != 0;
    case 1:
    case 4:
        return dz != 0 || dy != 0;
    case 2:
    case 5:
        return dx != 0 || dz != 0;
    case 6:
        return dx != 0 || dy != 0 || dz != 0;
    default:
        printf("unknown proj %d in VorlSelection::resize_handles_are_valid\n", projection);
        return 1;
    }
}

void VorlSelection::restore_from_snapshot(VorlSelection *snapshot)
{
    clear_selection();
    if (!snapshot) {
        printf("VorlSelection::restore_from_snapshot: null selection passed\n");
        return;
    }
    num_vertices = 0;
    num_surfaces = 0;
    num_objects = 0;
    valid = snapshot->valid;
    centre = snapshot->centre;
    max = snapshot->max;
    min = snapshot->min;
    size = snapshot->size;
    if (snapshot->mode != selectmode) {
        selectmode = snapshot->mode;
        set_new_select_mode_ui(selectmode);
    }
    NearestAncestor tops = NearestAncestor::top_level();
    HiddenVerticesByOwner hidden;
    for (listitem *link = snapshot->items; link; link = link->next) {
        switch (selectmode) {
        case kSelectGroup:
            select_toplevel_of(object_at(link), tops);
            break;
        case kSelectObject:
            select_object_hit(object_at(link));
            break;
        case kSelectSurface:
            select_surface(surface_at(link));
            break;
        case kSelectVertex:
            select_vertex(vertex_at(link), hidden);
            break;
        default:
            break;
        }
    }
    // The clear above forgot the current object; a selection of several
    // objects, or in surface or vertex mode, would not name it again.
    if (snapshot->current && object_table_holds(snapshot->current))
        set_current_object(snapshot->current);
}

// ---------------------------------------------------------------------------
// Snapshots
// ---------------------------------------------------------------------------

namespace {

// The selected items, in the order a restore selects them again.
void take_items(VorlSelection *snapshot)
{
    switch (selectmode) {
    case kSelectGroup:
        snapshot->items = sorted(selected_children_of_world(), compare_object_order);
        break;
    case kSelectObject:
        snapshot->items = vorl_selection_get_objects_ordered();
        break;
    case kSelectSurface:
        snapshot->items = vorl_selection_get_surfaces();
        break;
    case kSelectVertex:
        snapshot->items = vorl_selection_get_vertices_ordered();
        break;
    default:
        break;
    }
}

} // namespace

VorlSelection *vorl_selection_get_snapshot()
{
    VorlSelection *snapshot = new VorlSelection;
    snapshot->num_vertices = currentselection->num_vertices;
    snapshot->num_surfaces = currentselection->num_surfaces;
    snapshot->num_objects = currentselection->num_objects;
    snapshot->max = currentselection->max;
    snapshot->min = currentselection->min;
    snapshot->centre = currentselection->centre;
    snapshot->size = currentselection->size;
    snapshot->valid = currentselection->valid;
    snapshot->mode = selectmode;
    snapshot->current = get_current_object();
    // Objects and vertices in order-number order, so that a restore gives
    // them their numbers back in the same order. Freed when memory runs out.
    try {
        take_items(snapshot);
    } catch (...) {
        vorl_selection_free(snapshot);
        throw;
    }
    return snapshot;
}

int selection_differs_from(const VorlSelection *snapshot)
{
    // Other counts or another mode tell at once, without a snapshot.
    if (!snapshot || snapshot->mode != selectmode ||
        snapshot->num_vertices != currentselection->num_vertices ||
        snapshot->num_surfaces != currentselection->num_surfaces ||
        snapshot->num_objects != currentselection->num_objects)
        return 1;
    // Both lists are in order-number order (or tree order), so the same
    // items in the same order are the same selection.
    VorlSelection *now = vorl_selection_get_snapshot();
    listitem *a = now->items, *b = snapshot->items;
    for (; a && b && a->data == b->data; a = a->next, b = b->next) {
    }
    const bool same = !a && !b;
    vorl_selection_free(now);
    return same ? 0 : 1;
}

bool selection_holds_same_items(const VorlSelection *snapshot)
{
    if (!snapshot || snapshot->mode != selectmode ||
        snapshot->num_vertices != currentselection->num_vertices ||
        snapshot->num_surfaces != currentselection->num_surfaces ||
        snapshot->num_objects != currentselection->num_objects)
        return false;
    VorlSelection *now = vorl_selection_get_snapshot();
    std::unordered_set<void *> items;
    for (listitem *link = snapshot->items; link; link = link->next)
        items.insert(link->data);
    size_t count = 0;
    bool same = true;
    for (listitem *link = now->items; link && same; link = link->next, count++)
        same = items.count(link->data) > 0;
    vorl_selection_free(now);
    return same && count == items.size();
}

void vorl_selection_restore_from_snapshot(VorlSelection *snapshot)
{
    currentselection->restore_from_snapshot(snapshot);
    selection_changed("selection restored from snapshot");
}

void vorl_selection_free(VorlSelection *snapshot)
{
    delete snapshot;
}
