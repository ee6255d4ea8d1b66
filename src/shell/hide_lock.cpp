// hide_lock.cpp: hiding and locking objects, and showing and unlocking them all again.
#include "shell/hide_lock.h"

#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/selection_items.h"
#include "shell/undo.h"

#include <unordered_set>
#include <vector>

namespace {

template <class Visit> void walk_tree(VorlObject *root, Visit &&visit)
{
    for (VorlObject *object : object_tree_preorder(root))
        visit(object);
}

// The global flags say whether anything is hidden / locked now; the scripts
// read them to offer "unhide" and "unlock".
void recompute_hide_lock_flags()
{
    int hidden = 0;
    int locked = 0;
    if (world)
        walk_tree(world, [&](VorlObject *object) {
            hidden |= !object->visible;
            locked |= object->locked;
        });
    objects_are_hidden = hidden;
    objects_are_locked = locked;
    ui_update_linked_var(&objects_are_hidden);
    ui_update_linked_var(&objects_are_locked);
}

// ---------------------------------------------------------------------------
// Hiding and locking
// ---------------------------------------------------------------------------

enum class Flag { kHidden, kLocked };

bool flag_is_set(VorlObject *object, Flag flag)
{
    return flag == Flag::kHidden ? !object->visible : object->locked;
}

void set_flag(VorlObject *object, Flag flag, bool on)
{
    if (flag == Flag::kHidden)
        object->visible = on ? 0 : 1;
    else
        object->locked = on ? 1 : 0;
}

struct SavedFlag {
    VorlObject *object;
    bool on;
};

bool has_selected_vertex(VorlObject *object)
{
    for (listitem *link = object->vertexlist; link; link = link->next)
        if (static_cast<Vertex *>(link->data)->selected)
            return true;
    return false;
}

bool has_selected_surface(VorlObject *object)
{
    for (listitem *link = object->surfacelist; link; link = link->next)
        if (static_cast<Surface *>(link->data)->selected)
            return true;
    return false;
}

// Whether the object holds part of the selection in the select mode.
bool part_selected(VorlObject *object)
{
    switch (selectmode) {
    case kSelectSurface:
        return has_selected_surface(object);
    case kSelectVertex:
        return has_selected_vertex(object);
    default:
        return object->selected;
    }
}

// Visits the object and its descendants, skipping any object done before
// with its subtree: the subtrees of listed objects nest or lie apart, so
// every object is visited once however many of its ancestors are listed.
template <class Visit>
void walk_new(VorlObject *root, std::unordered_set<VorlObject *> &done, Visit &&visit)
{
    object_tree_walk(root, [&](VorlObject *object) {
        if (!done.insert(object).second)
            return false;
        visit(object);
        return true;
    });
}

// Hides or locks the listed objects with their descendants, except those
// that hold part of a selection that stays. Undo puts back each object's own
// earlier flag, so a descendant hidden before stays hidden.
class UndoableHideLock : public Undoable {
public:
    // objects: a list the record keeps, freed with it (or at once, should
    // the record not be made).
    UndoableHideLock(Flag flag, listitem *objects, int deselect_after)
        : flag(flag), objects(objects), deselect_after(deselect_after)
    {
        try {
            selection = vorl_selection_get_snapshot();
        } catch (...) {
            list_free(&this->objects);
            throw;
        }
    }
    ~UndoableHideLock() override
    {
        list_free(&objects);
        vorl_selection_free(selection);
    }
    void execute() override
    {
        saved.clear();
        // What stays selected stays visible and unlocked, also below a
        // listed object: it would otherwise be moved by the next transform
        // while it cannot be seen or picked.
        const bool keep_selected = !deselect_after;
        std::unordered_set<VorlObject *> done;
        int count = 0;
        for (listitem *link = objects; link; link = link->next, count++)
            walk_new(object_at(link), done, [this, keep_selected](VorlObject *object) {
                saved.push_back({object, flag_is_set(object, flag)});
                if (!(keep_selected && part_selected(object)))
                    set_flag(object, flag, true);
            });
        recompute_hide_lock_flags();
        if (deselect_after)
            clear_selection();
        redraw_and_show_status();
        display_message(flag == Flag::kHidden ? "objects hidden: %d" : "objects locked: %d",
                        count);
    }
    void undo() override
    {
        // Backwards, so that an object listed under two subtrees ends with
        // the flag it had before any of them.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            set_flag(it->object, flag, it->on);
        recompute_hide_lock_flags();
        vorl_selection_restore_from_snapshot(selection);
        redraw_and_show_status();
    }
    // Each flag is saved before it is set, and the selection cleared is
    // the snapshot's: undo takes back whatever execute had done.
    bool undo_partial() override
    {
        undo();
        return true;
    }
    void redo() override { execute(); }

private:
    Flag flag;
    listitem *objects;
    VorlSelection *selection = nullptr;
    int deselect_after;
    std::vector<SavedFlag> saved;
};

class UndoableHide : public UndoableHideLock {
public:
    UndoableHide(listitem *objects, int deselect_after)
        : UndoableHideLock(Flag::kHidden, objects, deselect_after)
    {
    }
};

class UndoableLock : public UndoableHideLock {
public:
    UndoableLock(listitem *objects, int deselect_after)
        : UndoableHideLock(Flag::kLocked, objects, deselect_after)
    {
    }
};

// Every object of the tree, the world included, whose flag is set now.
listitem *objects_with_flag(Flag flag)
{
    listitem *found = nullptr;
    if (world)
        walk_tree(world, [&](VorlObject *object) {
            if (flag_is_set(object, flag))
                list_add_item_head(&found, object);
        });
    return found;
}

// Shows or unlocks everything. The list holds exactly the objects whose flag
// was set before, whatever the select mode, and undo sets each one's own
// flag again: nothing that was only locked (or only hidden) is touched.
class UndoableShowUnlockAll : public Undoable {
public:
    explicit UndoableShowUnlockAll(Flag flag) : flag(flag), objects(objects_with_flag(flag)) {}
    ~UndoableShowUnlockAll() override { list_free(&objects); }
    void execute() override
    {
        if (flag == Flag::kHidden) {
            object_set_visible(world, 1);
            objects_are_hidden = 0;
            ui_update_linked_var(&objects_are_hidden);
        } else {
            object_set_locked(world, 0);
            objects_are_locked = 0;
            ui_update_linked_var(&objects_are_locked);
        }
        redraw_and_show_status();
        display_message(flag == Flag::kHidden ? "show all done" : "unlock all done");
    }
    void undo() override
    {
        for (listitem *link = objects; link; link = link->next)
            set_flag(object_at(link), flag, true);
        recompute_hide_lock_flags();
        redraw_and_show_status();
    }
    // The list names every object whose flag execute may have cleared.
    bool undo_partial() override
    {
        undo();
        return true;
    }
    void redo() override { execute(); }

    bool changes_nothing() const { return objects == nullptr; }
    bool is_show_all() const { return flag == Flag::kHidden; }

private:
    Flag flag;
    listitem *objects;
};

class UndoableShowAll : public UndoableShowUnlockAll {
public:
    UndoableShowAll() : UndoableShowUnlockAll(Flag::kHidden) {}
};

class UndoableUnlockAll : public UndoableShowUnlockAll {
public:
    UndoableUnlockAll() : UndoableShowUnlockAll(Flag::kLocked) {}
};

// An empty list pushes nothing: there is nothing to take back.
void push_hide_lock(const char *name, UndoableHideLock *record, listitem *objects, Flag flag)
{
    if (!objects) {
        delete record;
        display_message(flag == Flag::kHidden ? "objects hidden: %d" : "objects locked: %d", 0);
        return;
    }
    add_undoable(name, record);
}

void hide_list(const char *name, listitem *objects, int deselect_after)
{
    push_hide_lock(name, new UndoableHide(objects, deselect_after), objects, Flag::kHidden);
}

void lock_list(const char *name, listitem *objects, int deselect_after)
{
    push_hide_lock(name, new UndoableLock(objects, deselect_after), objects, Flag::kLocked);
}

void show_unlock_all(const char *name, UndoableShowUnlockAll *record)
{
    if (record->changes_nothing()) {
        // Already so: no step, and a line that says so.
        display_message(record->is_show_all() ? "show all: nothing is hidden"
                                              : "unlock all: nothing is locked");
        delete record;
        return;
    }
    add_undoable(name, record);
}

bool is_selectable(VorlObject *object)
{
    return object->visible && !object->locked;
}

// A new list of the world's children that pass, in the world's order.
template <class Pass> listitem *top_level_objects_where(Pass &&pass)
{
    listitem *found = nullptr;
    listitem *tail = nullptr;
    for (listitem *link = world->childrenlist; link; link = link->next)
        if (pass(object_at(link)))
            tail = list_add_item_fast(&found, tail, object_at(link));
    return found;
}

} // namespace

listitem *get_unselected_objects()
{
    listitem *found = nullptr;
    if (!world)
        return nullptr;
    int mode = selectmode;
    if (mode == kSelectGroup)
        return top_level_objects_where(
            [](VorlObject *object) { return is_selectable(object) && !object->selected; });
    if (mode != kSelectObject && mode != kSelectSurface && mode != kSelectVertex)
        return nullptr;
    walk_tree(world, [&](VorlObject *object) {
        if (object == world || !is_selectable(object) || object->numvert == 0)
            return;
        if (!part_selected(object))
            list_add_item_head(&found, object);
    });
    return found;
}

listitem *vorl_selection_get_unselected_objects()
{
    return get_unselected_objects();
}

listitem *get_hidden_objects()
{
    listitem *found = nullptr;
    if (!world)
        return nullptr;
    auto hidden_or_locked = [](VorlObject *object) { return !is_selectable(object); };
    if (selectmode == kSelectGroup)
        return top_level_objects_where(hidden_or_locked);
    walk_tree(world, [&](VorlObject *object) {
        if (hidden_or_locked(object))
            list_add_item_head(&found, object);
    });
    return found;
}

listitem *get_locked_objects()
{
    listitem *found = nullptr;
    if (!world)
        return nullptr;
    if (selectmode == kSelectGroup)
        return top_level_objects_where([](VorlObject *object) { return (bool)object->locked; });
    walk_tree(world, [&](VorlObject *object) {
        if (object->locked)
            list_add_item_head(&found, object);
    });
    return found;
}

void hide_selected()
{
    hide_list("hide selected", vorl_selection_get_part_selected_objects(), 1);
}

void hide_unselected()
{
    hide_list("hide unselected", get_unselected_objects(), 0);
}

void hide_object_undoable(VorlObject *object)
{
    if (!object)
        return;
    vorl_unselect_object(object);
    listitem *objects = nullptr;
    list_add_item(&objects, object);
    hide_list("hide selected", objects, 0);
}

void show_all()
{
    show_unlock_all("unhide all", new UndoableShowAll());
}

void lock_selected()
{
    lock_list("lock selected", vorl_selection_get_part_selected_objects(), 1);
}

void lock_unselected()
{
    lock_list("lock unselected", get_unselected_objects(), 0);
}

void unlock_all()
{
    show_unlock_all("unlock all", new UndoableUnlockAll());
}

void selection_deselect_hidden_corners(listitem *surfaces)
{
    HiddenVerticesByOwner hidden;
    int count = 0;
    for (listitem *link = surfaces; link; link = link->next) {
        for (listitem *c = selection_items::surface_at(link)->corners; c; c = c->next) {
            Vertex *vertex = selection_items::corner_vertex(c);
            if (vertex->selected && hidden.holds(vertex)) {
                selection_items::deselect_vertex(vertex);
                count++;
            }
        }
    }
    if (count > 0)
        selection_items::finish_change("deselect_vertexlist");
}
