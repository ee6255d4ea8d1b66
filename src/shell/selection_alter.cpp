// selection_alter.cpp: a pick of a view applied to the selection, per select mode.
#include "shell/selection.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/hidden_vertices.h"
#include "model/hierarchy.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/selection_items.h"
#include "shell/undo.h"

using namespace selection_items;

namespace {

// The selection at hold_selection_step, while a run of picks is held.
VorlSelection *held_before = nullptr;
// True from hold_selection_step until push_held_selection_step or drop_held_selection_step; while
// it is set, selection_alter takes no snapshot and pushes no record, so a whole run of picks
// becomes one undo step that starts from held_before.
bool held = false;

// Removing deselects the top-level ancestor of each hit when that ancestor is flagged; adding
// counts each hit for which select_toplevel_of reports a selection. Results: whether any flag
// changed.
bool alter_groups(listitem *hits, bool remove)
{
    int count = 0;
    NearestAncestor tops = NearestAncestor::top_level();
    if (remove) {
        for (listitem *link = hits; link; link = link->next) {
            VorlObject *top = tops.of(object_at(link));
            if (top && top->selected) {
                deselect_object_flag(top);
                count++;
            }
        }
        display_message("objects/groups unselected: %d", count);
        return count > 0;
    }
    // When exactly one hit selected something, the message line shows the first hit's object
    // without counts; otherwise it shows the number.
    for (listitem *link = hits; link; link = link->next)
        if (select_toplevel_of(object_at(link), tops))
            count++;
    if (count == 1)
        selection_show_object(object_at(hits), false);
    else
        display_message("objects/groups selected: %d", count);
    return count > 0;
}

// Works like alter_groups, but on the hit objects themselves; select_object_hit returns the amount
// to add to count.
bool alter_objects(listitem *hits, bool remove)
{
    int count = 0;
    if (remove) {
        debugf("selection_unselect_objects\n");
        for (listitem *link = hits; link; link = link->next) {
            if (object_at(link)->selected) {
                deselect_object_flag(object_at(link));
                count++;
            }
        }
        display_message("objects unselected: %d", count);
        return count > 0;
    }
    debugf("selection_select_objects\n");
    for (listitem *link = hits; link; link = link->next)
        count += select_object_hit(object_at(link));
    if (count == 1)
        selection_show_object(object_at(hits), true);
    else
        display_message("objects selected: %d", count);
    return count > 0;
}

// Results: whether a flag changed; *box_grown when the box was grown over
// the hits instead of waiting to be recomputed.
bool alter_surfaces(listitem *hits, bool add, bool remove, bool *box_grown)
{
    int count = 0;
    if (remove) {
        for (listitem *link = hits; link; link = link->next) {
            if (surface_at(link)->selected) {
                deselect_surface(surface_at(link));
                count++;
            }
        }
        display_message("surfaces unselected: %d", count);
        return count > 0;
    }
    for (listitem *link = hits; link; link = link->next)
        if (select_surface(surface_at(link)))
            count++;
    if (count == 0) {
        display_message("surfaces selected: %d", count);
        return false;
    }
    // Only an additive pick grows the box over the hits. A replacing pick cleared the selection
    // first, so box_grown stays false and selection_alter recomputes the box with
    // find_bounding_box.
    if (add) {
        bounding_box_add_surfaces(hits);
        *box_grown = true;
    }
    // For a single selection, the first hit's material, shading and sidedness are shown, not a
    // count.
    if (count == 1) {
        Surface *first = surface_at(hits);
        display_message("surface material index is %d, shading is %s, %s", first->material,
                        first->smooth ? "smooth" : "flat", first->twosided ? "2S" : "1S");
    } else {
        display_message("surfaces selected: %d", count);
    }
    return true;
}

bool alter_vertices(listitem *hits, bool remove)
{
    int count = 0;
    // Built once for the whole pick and passed to every select_vertex call, which never selects a
    // vertex that only hidden surfaces use.
    HiddenVerticesByOwner hidden;
    for (listitem *link = hits; link; link = link->next) {
        Vertex *vertex = vertex_at(link);
        // With remove set, a hit that is not selected is skipped rather than selected.
        if (remove && vertex->selected) {
            deselect_vertex(vertex);
            count++;
        } else if (!remove && select_vertex(vertex, hidden)) {
            count++;
        }
    }
    display_message(remove ? "vertices unselected: %d" : "vertices selected: %d", count);
    return count > 0;
}

} // namespace

int selection_alter(listitem *hits, int add, int remove)
{
    // The record is pushed only for a pick that changes something (a click
    // that changes nothing pushes no step), with the selection as it was
    // before the pick. A held run's record is the run's.
    SelectionBefore before(held ? nullptr : vorl_selection_get_snapshot());
    bool changed = false;
    // Neither add nor remove replaces the selection. The clear counts as a change even when
    // nothing was selected, so such a click still records a step and announces.
    if (!add && !remove) {
        clear_selection();
        changed = true;
    }
    bool box_grown = false;
    switch (selectmode) {
    case kSelectGroup:
        changed |= alter_groups(hits, remove);
        break;
    case kSelectObject:
        changed |= alter_objects(hits, remove);
        break;
    case kSelectSurface:
        changed |= alter_surfaces(hits, add, remove, &box_grown);
        break;
    case kSelectVertex:
        changed |= alter_vertices(hits, remove);
        break;
    default:
        break;
    }
    debugf("selection now  %d objects; %d surface; %d vertices\n", currentselection->num_objects,
           currentselection->num_surfaces, currentselection->num_vertices);
    // Nothing changed: the snapshot is dropped, no record is pushed and nothing is announced.
    if (!changed) {
        before.drop();
        return 0;
    }
    // During a held run the record comes later, from push_held_selection_step.
    if (!held)
        before.push("change selection");
    // The box first, so that the callbacks see the new one.
    if (!box_grown)
        find_bounding_box();
    selection_changed("selection_alter");
    return 1;
}

// A second hold while one is active keeps the first snapshot, so the run's start does not move.
void hold_selection_step()
{
    if (held)
        return;
    held_before = vorl_selection_get_snapshot();
    held = true;
}

// Returns 0 when no run is held. Otherwise the hold ends before add_undoable_selection_since is
// given the starting snapshot.
int push_held_selection_step(const char *name)
{
    if (!held)
        return 0;
    held = false;
    VorlSelection *before = held_before;
    held_before = nullptr;
    return add_undoable_selection_since(name, before);
}

void drop_held_selection_step()
{
    if (!held)
        return;
    held = false;
    VorlSelection *before = held_before;
    held_before = nullptr;
    // The snapshot is restored only when the selection moved, so an abandoned run that changed
    // nothing announces nothing.
    if (selection_differs_from(before)) {
        vorl_selection_restore_from_snapshot(before);
        find_bounding_box();
        selection_changed("selection_alter");
    }
    // The snapshot is freed whether or not it was restored.
    vorl_selection_free(before);
}
