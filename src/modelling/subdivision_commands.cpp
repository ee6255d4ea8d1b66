// subdivision_commands.cpp: changing the subdivision level of the selection, remaking the
// refined copies, and committing them as the objects' own geometry.
#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/subdivision_level.h"
#include "model/world.h"
#include "modelling/subdivision.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace {

// Sets a level that was accepted before, bypassing the limits: the copies
// go at 0, and a cache deeper than the level stays usable.
void put_subdivision_level(VorlObject *object, int level)
{
    if (level == 0)
        object->delete_subdivisions();
    object->subdivision_level = static_cast<uint8_t>(level);
}

// Changes one object's level by delta. Results: true when it changed;
// *capped set when the level was refused for the cache's room alone. The
// change is written down before it is made, so that a step stopped
// part-way knows what to put back. A level lowered to 0 keeps its copies
// (none is served at 0) until free_copies_at_level_zero.
bool change_level(VorlObject *object, int delta, std::vector<SubdivLevelChange> *changes,
                  bool *capped)
{
    if (object->numsurface == 0)
        return false;
    const int old_level = object->subdivision_level;
    const long long wanted = static_cast<long long>(old_level) + delta;
    const int level = static_cast<int>(std::clamp<long long>(wanted, 0, INT_MAX));
    if (level == old_level)
        return false;
    changes->push_back({object, old_level, level, object->subdivision_count});
    // Lowering is always allowed, even from above a maximum lowered since.
    if (level < old_level)
        object->subdivision_level = static_cast<uint8_t>(level);
    else if (!object->set_subdivision_level(level) || object->subdivision_level != level) {
        changes->pop_back();
        if (subdivision_level_past_cache(level))
            *capped = true;
        return false;
    }
    return true;
}

// The copies of the objects a step took to level 0, once nothing can stop
// the step any longer.
void free_copies_at_level_zero(const std::vector<SubdivLevelChange> &changes, size_t first)
{
    for (size_t i = first; i < changes.size(); i++)
        if (changes[i].new_level == 0 && changes[i].object->subdivision_level == 0)
            changes[i].object->delete_subdivisions();
}

int change_levels(const std::vector<VorlObject *> &objects, int delta,
                  std::vector<SubdivLevelChange> *changes, bool *capped)
{
    int changed = 0;
    for (VorlObject *object : objects)
        changed += change_level(object, delta, changes, capped);
    return changed;
}

// The objects of the scene, for membership tests in one walk.
std::unordered_set<VorlObject *> objects_in_scene()
{
    std::vector<VorlObject *> tree = object_tree_preorder(world);
    return {tree.begin(), tree.end()};
}

void refresh_after_level_change()
{
    find_bounding_box();
    redraw_and_show_status();
}

// Puts each change's old (or new) level back on the objects still there.
void replay_levels(const std::vector<SubdivLevelChange> &changes, bool old_levels)
{
    const std::unordered_set<VorlObject *> live = objects_in_scene();
    int changed = 0;
    for (const SubdivLevelChange &change : changes) {
        if (!live.count(change.object))
            continue;
        put_subdivision_level(change.object, old_levels ? change.old_level : change.new_level);
        changed++;
    }
    display_message("subdivision level changed on objects: %d", changed);
    refresh_after_level_change();
}

// Swaps the committed geometry in: the object at level 0 with no copies.
void swap_in_refined(VorlObject *object, VorlObject *holder)
{
    object->delete_subdivisions();
    object->subdivision_level = 0;
    vorl_object_swap_geometry(object, holder);
}

// The selected items of the geometry that left the scene would still be
// counted: in vertex and surface mode the selection starts afresh.
void announce_committed_selection()
{
    find_bounding_box();
    if (selectmode == kSelectVertex || selectmode == kSelectSurface)
        clear_selection();
    else
        selection_changed("commit subdivisions");
}

} // namespace

int change_subdiv_level_recurse(VorlObject *object, int delta,
                                std::vector<SubdivLevelChange> *changes)
{
    std::vector<SubdivLevelChange> own;
    if (!changes)
        changes = &own;
    const size_t first = changes->size();
    bool capped = false;
    const int changed = change_levels(object_tree_preorder(object), delta, changes, &capped);
    free_copies_at_level_zero(*changes, first);
    return changed;
}

int change_subdiv_level_selected(int delta, std::vector<SubdivLevelChange> *changes)
{
    std::vector<SubdivLevelChange> own;
    if (!changes)
        changes = &own;
    const size_t first = changes->size();
    ListLinks selected{vorl_selection_get_part_selected_objects()};
    if (!selected.head) {
        display_message("change subdiv level: no objects selected");
        return 0;
    }
    // A selected object may lie below another: each object changes once.
    // A tree met before was taken whole, so the walk does not go into it.
    std::vector<VorlObject *> objects;
    std::unordered_set<VorlObject *> seen;
    for (listitem *link = selected.head; link; link = link->next)
        object_tree_walk(static_cast<VorlObject *>(link->data), [&](VorlObject *object) {
            if (!seen.insert(object).second)
                return false;
            objects.push_back(object);
            return true;
        });

    bool capped = false;
    const int changed = change_levels(objects, delta, changes, &capped);
    display_message("subdivision level changed on objects: %d", changed);
    // Said last, so that the status line explains a level the preference
    // allows but that was not set.
    if (capped)
        say_subdivision_levels_capped();
    refresh_after_level_change();
    free_copies_at_level_zero(*changes, first);
    return changed;
}

void UndoableSubdivLevelChange::execute()
{
    if (change_subdiv_level_selected(delta, &changes) == 0)
        abort();
}

bool UndoableSubdivLevelChange::undo_partial()
{
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        change->object->subdivision_level = static_cast<uint8_t>(change->old_level);
        // Copies a refresh made for the new level go; those before stay.
        change->object->keep_subdivisions(change->old_copies);
    }
    return true;
}

void UndoableSubdivLevelChange::undo()
{
    replay_levels(changes, true);
}

void UndoableSubdivLevelChange::redo()
{
    replay_levels(changes, false);
}

UndoableCommitSubdivisions::~UndoableCommitSubdivisions()
{
    for (const Entry &entry : entries)
        object_free(entry.holder);
    vorl_selection_free(selection_before);
}

void UndoableCommitSubdivisions::execute()
{
    ListLinks objects{vorl_selection_get_poly_objects()};
    if (!objects.head) {
        message_dialog("Commit subdivision: No polygon objects selected.");
        abort();
        return;
    }
    display_message("committing subdivisions...");
    selection_before = vorl_selection_get_snapshot();
    // Room first: once a copy is detached nothing may fail before it is
    // written down.
    size_t with_level = 0;
    for (listitem *link = objects.head; link; link = link->next)
        with_level += static_cast<VorlObject *>(link->data)->subdivision_level != 0;
    entries.reserve(entries.size() + with_level);
    bool any_level = false;
    for (listitem *link = objects.head; link; link = link->next) {
        auto *object = static_cast<VorlObject *>(link->data);
        const int level = object->subdivision_level;
        if (level == 0)
            continue;
        any_level = true;
        // Detached, the copy keeps no link to the cage or the other copies.
        VorlObject *refined = object->get_and_remove_subdivision();
        if (!refined)
            continue;
        entries.push_back({object, refined, level});
    }
    if (!any_level)
        message_dialog("Commit subdivision: No objects have subdivision levels set.");
    if (entries.empty()) {
        abort();
        return;
    }
    commit_entries();
    display_message("commit done.");
}

void UndoableCommitSubdivisions::commit_entries()
{
    for (const Entry &entry : entries) {
        swap_in_refined(entry.object, entry.holder);
        swapped++;
    }
    announce_committed_selection();
    redraw_all();
}

bool UndoableCommitSubdivisions::undo_partial()
{
    for (size_t i = entries.size(); i-- > 0;) {
        const Entry &entry = entries[i];
        if (i < swapped)
            vorl_object_swap_geometry(entry.object, entry.holder);
        // The copies are made again on request, as before the commit.
        entry.object->subdivision_level = static_cast<uint8_t>(entry.level);
        entry.object->subdivisions_dirty = 1;
    }
    swapped = 0;
    if (selection_before)
        vorl_selection_restore_from_snapshot(selection_before);
    return true;
}

void UndoableCommitSubdivisions::undo()
{
    swapped = 0;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        VorlObject *object = entry->object;
        vorl_object_swap_geometry(object, entry->holder);
        // The cage comes back at the level it had; its copies are made
        // again on request.
        object->delete_subdivisions();
        object->subdivision_level = static_cast<uint8_t>(entry->level);
        object->subdivisions_dirty = 1;
        vorl_object_refresh_subdivision(object);
    }
    vorl_selection_restore_from_snapshot(selection_before);
    find_bounding_box();
    redraw_and_show_status();
}

void UndoableCommitSubdivisions::redo()
{
    commit_entries();
    display_status();
}

int selected_subdivide_objects()
{
    return add_undoable("change subdiv level", new UndoableSubdivLevelChange(1));
}

int command_selected_change_subdivision_level(int delta)
{
    return add_undoable("change subdiv level", new UndoableSubdivLevelChange(delta));
}

int selected_commit_subdivisions()
{
    return add_undoable("commit subdivisions", new UndoableCommitSubdivisions);
}

int command_selected_remake_subdivisions()
{
    if (!currentselection->valid) {
        display_message("remake subdivisions: nothing selected");
        return 0;
    }
    // The status line counts the subdivided objects: only their copies are
    // rebuilt.
    listitem *selected = vorl_selection_get_part_selected_objects();
    std::unordered_set<VorlObject *> subdivided;
    for (listitem *link = selected; link; link = link->next)
        for (VorlObject *object : object_tree_preorder(static_cast<VorlObject *>(link->data)))
            if (vorl_object_is_subdivided(object))
                subdivided.insert(object);
    list_free(&selected);
    vorl_selected_dirty_subdivisions();
    redraw_and_show_status();
    if (subdivided.empty())
        display_message("remake subdivisions: no subdivided objects selected");
    else
        display_message("subdivisions remade on objects: %d", (int)subdivided.size());
    return 1;
}
