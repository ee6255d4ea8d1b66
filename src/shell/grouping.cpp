// grouping.cpp: grouping, ungrouping and reparenting objects as undoable steps, and their sub-commands.
#include "shell/grouping.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/entity.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <cstdio>
#include <vector>

namespace {

// The refreshes that end every step here.
void tree_changed()
{
    find_bounding_box();
    display_status();
    redraw_all();
}

// Appends every item of the list behind a kept tail.
void append_all(listitem **list, listitem **tail, listitem *items)
{
    for (listitem *link = items; link; link = link->next)
        *tail = list_add_item_fast(list, *tail, link->data);
}

// The selection before a step, put back by its undo.
class SelectionBefore {
public:
    ~SelectionBefore() { vorl_selection_free(snapshot_); }
    void take()
    {
        vorl_selection_free(snapshot_);
        snapshot_ = vorl_selection_get_snapshot();
    }
    void restore() const
    {
        if (snapshot_)
            vorl_selection_restore_from_snapshot(snapshot_);
    }

private:
    VorlSelection *snapshot_ = nullptr;
};

// Moves one object to a position among the children of a new parent; a
// group dropped into a group may leave the selection with the move.
class UndoableReparent : public Undoable {
public:
    UndoableReparent(VorlObject *object, VorlObject *new_parent, int new_position,
                     bool deselect)
        : object_(object), new_parent_(new_parent), new_position_(new_position),
          deselect_(deselect)
    {
    }

    void execute() override
    {
        old_parent_ = object_->parent;
        old_position_ = old_parent_ ? list_index(old_parent_->childrenlist, object_) : -1;
        // Checked before the object leaves its parent: a move that could not
        // be completed would drop it out of the scene.
        bool same_parent = new_parent_ == old_parent_;
        int room = new_parent_->numchildren - (same_parent ? 1 : 0);
        if (old_position_ < 0 || new_position_ < 0 || new_position_ > room ||
            new_parent_ == object_ || vorl_object_is_descentdent_of(new_parent_, object_)) {
            abort();
            return;
        }
        // Already there: a drop that changes nothing is no step.
        if (same_parent && new_position_ == old_position_) {
            abort();
            return;
        }
        selection_.take();
        object_remove_child_nocleanup(old_parent_, object_);
        out_ = true;
        object_add_child_at(new_parent_, object_, new_position_);
        moved_ = true;
        if (deselect_)
            vorl_unselect_object(object_);
        tree_changed();
    }

    void undo() override
    {
        object_remove_child_nocleanup(new_parent_, object_);
        object_add_child_at(old_parent_, object_, old_position_);
        selection_.restore();
        tree_changed();
    }

    // The object goes back where it was, from wherever execute stopped.
    bool undo_partial() override
    {
        if (moved_) {
            undo();
        } else if (out_) {
            object_add_child_at(old_parent_, object_, old_position_);
            selection_.restore();
            tree_changed();
        }
        return true;
    }

private:
    VorlObject *object_;
    VorlObject *old_parent_ = nullptr;
    int old_position_ = -1;
    VorlObject *new_parent_;
    int new_position_;
    bool deselect_;
    bool out_ = false;   // of its old parent, by execute
    bool moved_ = false; // into its new parent, by execute
    SelectionBefore selection_;
};

// Puts the listed objects into a new group, a child of the world.
class UndoableGroup : public Undoable {
public:
    explicit UndoableGroup(listitem *objects) : objects_(list_clone(objects)) {}
    ~UndoableGroup() override
    {
        if (owned_group_)
            object_free(owned_group_);
        list_free(&objects_);
    }

    void execute() override
    {
        if (!objects_) {
            abort();
            return;
        }
        // Made once; a redo puts the same group back.
        if (!group_) {
            group_ = dynamic_cast<VorlObject *>(vorl_new_entity("group"));
            if (!group_) {
                abort();
                return;
            }
            object_set_name(group_, "group");
            owned_group_ = group_;
        }
        selection_.take();
        places_.clear();
        // Appended behind a kept tail: a walk to the end for each object
        // would make a large group quadratic.
        listitem *tail = list_end(group_->childrenlist);
        for (listitem *link = objects_; link; link = link->next) {
            auto *object = static_cast<VorlObject *>(link->data);
            VorlObject *parent = object->parent;
            places_.push_back({parent, list_index(parent->childrenlist, object)});
            // A parent group left empty is deleted, as when its last child
            // is taken away by hand.
            object_remove_child(parent, object);
            if (listitem *added = object_add_child_fast(group_, object, tail))
                tail = added;
        }
        object_add_child(world, group_);
        owned_group_ = nullptr;
        object_calculate_centre(group_);
        clear_selection();
        vorl_select_object(group_);
        find_bounding_box();
        display_message("group created");
        display_status();
        redraw_all();
    }

    void undo() override
    {
        // The group leaves the scene unselected; the restore below counts
        // only what is in the scene.
        group_->selected = 0;
        object_remove_child_nocleanup(group_->parent, group_);
        owned_group_ = group_;
        // Without clean-up: the emptied group stays alive for a redo. All
        // leave it first, in its order, so that each is taken from its
        // head. Then last moved, first back, each where it was; one whose
        // old parent was emptied and deleted goes to the end of the world's
        // children.
        std::vector<VorlObject *> objects;
        std::vector<bool> taken;
        for (listitem *link = objects_; link; link = link->next) {
            objects.push_back(static_cast<VorlObject *>(link->data));
            taken.push_back(object_remove_child_nocleanup(group_, objects.back()) != 0);
        }
        for (size_t i = objects.size(); i-- > 0;) {
            if (!taken[i])
                continue;
            const Place &place = places_[i];
            if (!vorl_entity_exists(place.parent) ||
                !object_add_child_at(place.parent, objects[i], place.position))
                object_add_child(world, objects[i]);
        }
        selection_.restore();
        find_bounding_box();
        display_message("ungrouped");
        display_status();
        redraw_all();
    }

private:
    // Where a grouped object was among its parent's children.
    struct Place {
        VorlObject *parent;
        int position;
    };

    listitem *objects_;
    std::vector<Place> places_; // one for each of objects_
    SelectionBefore selection_;
    VorlObject *group_ = nullptr;
    VorlObject *owned_group_ = nullptr; // the group while it is out of the scene
};

// Moves the children of the listed objects to the world.
class UndoableUngroup : public Undoable {
public:
    explicit UndoableUngroup(listitem *groups) : groups_(list_clone(groups)) {}
    ~UndoableUngroup() override
    {
        for (Ungrouped &entry : ungrouped_)
            if (entry.taken_out)
                object_free(entry.group);
        forget_ungrouped();
        list_free(&groups_);
    }

    void execute() override
    {
        bool any_children = false;
        for (listitem *link = groups_; link; link = link->next)
            any_children |= static_cast<VorlObject *>(link->data)->numchildren > 0;
        if (!any_children) {
            display_message("Ungrouped %d objects", 0);
            abort();
            return;
        }
        selection_.take();
        clear_selection();
        listitem *moved = nullptr;
        listitem *moved_tail = nullptr;
        int moved_count = 0;
        for (listitem *link = groups_; link; link = link->next) {
            auto *group = static_cast<VorlObject *>(link->data);
            if (group->numchildren == 0)
                continue;
            listitem *children = list_clone(group->childrenlist);
            objectlist_remove_from_parent(children);
            object_add_children(world, children);
            append_all(&moved, &moved_tail, children);
            moved_count += list_count(children);
            // Only an empty container leaves the scene: an object with
            // geometry of its own stays where it is, without its children.
            bool take_out = !group->vertexlist && !group->surfacelist;
            VorlObject *parent = group->parent;
            int position = parent ? list_index(parent->childrenlist, group) : -1;
            if (take_out)
                object_remove_child_nocleanup(parent, group);
            ungrouped_.push_back(Ungrouped{group, children, take_out, parent, position});
        }
        vorl_selection_select_objectlist(moved);
        list_free(&moved);
        find_bounding_box();
        display_message("Ungrouped %d objects", moved_count);
        display_status();
        redraw_all();
    }

    void undo() override
    {
        debugf("undo ungroup\n");
        // Last ungrouped, first back in its place.
        for (auto entry = ungrouped_.rbegin(); entry != ungrouped_.rend(); ++entry) {
            objectlist_remove_from_parent(entry->children);
            object_add_children(entry->group, entry->children);
            if (entry->taken_out &&
                !object_add_child_at(entry->parent, entry->group, entry->position))
                object_add_child(world, entry->group);
        }
        selection_.restore();
        // A redo runs execute afresh.
        forget_ungrouped();
        find_bounding_box();
        display_status();
        redraw_all();
    }

private:
    struct Ungrouped {
        VorlObject *group;
        listitem *children; // the children moved out, in their order
        bool taken_out;     // the group left the scene (the record owns it)
        VorlObject *parent; // and where it was
        int position;
    };

    void forget_ungrouped()
    {
        for (Ungrouped &entry : ungrouped_)
            list_free(&entry.children);
        ungrouped_.clear();
    }

    listitem *groups_;
    std::vector<Ungrouped> ungrouped_;
    SelectionBefore selection_;
};

} // namespace

int add_undoable_group(listitem *objects)
{
    return add_undoable("group", new UndoableGroup(objects));
}

int add_undoable_ungroup(listitem *groups)
{
    return add_undoable("Ungroup", new UndoableUngroup(groups));
}

int group_selected_objects()
{
    int vertices = selection_get_num_vertices();
    int objects = selection_get_num_objects();
    if ((vertices == 0 && objects < 2) || (vertices == 1 && objects == 0)) {
        message_dialog("Group - select two or more objects");
        return 0;
    }
    if (selectmode != kSelectGroup) {
        message_dialog("Select mode must be 'Groups' for group function to work");
        return 0;
    }
    if (objects == 0) {
        message_dialog("Group - no objects selected");
        return 0;
    }
    listitem *groups = vorl_selection_get_groups();
    int done = add_undoable_group(groups);
    list_free(&groups);
    return done;
}

int ungroup_selected_objects()
{
    if (selectmode != kSelectGroup) {
        message_dialog("Select mode must be 'Groups' for group function to work");
        return 0;
    }
    if (selection_get_num_objects() == 0) {
        message_dialog("Ungroup - no objects selected");
        return 0;
    }
    listitem *groups = vorl_selection_get_groups();
    int done = add_undoable_ungroup(groups);
    list_free(&groups);
    return done;
}

int command_object_move_up(vorl_handle_t object)
{
    VorlObject *found = object_of_handle(object);
    return found ? object_move_up(found) : 0;
}

int command_object_move_down(vorl_handle_t object)
{
    VorlObject *found = object_of_handle(object);
    return found ? object_move_down(found) : 0;
}

int command_object_reparent(vorl_handle_t dragged_handle, vorl_handle_t target_handle)
{
    VorlObject *dragged = object_of_handle(dragged_handle);
    VorlObject *target = object_of_handle(target_handle);
    if (!dragged || !target) {
        command_result_append_string("");
        return 0;
    }
    debugf("command_object_reparent dragged %lx  target %lx\n", address_of(dragged),
           address_of(target));
    // Onto itself: nothing to do (before the group case, which would make
    // a group its own parent).
    if (dragged == target)
        return 0;
    if (vorl_object_is_descentdent_of(target, dragged)) {
        display_message("Hierarchy: cannot reparent ancestor");
        return 0;
    }
    const bool group = dragged->type == OBJECT_GROUP;
    if (target->type == OBJECT_GROUP || target->type == OBJECT_WORLD)
        return add_undoable("reparent object",
                            new UndoableReparent(dragged, target, 0,
                                                 group && target->type == OBJECT_GROUP));
    VorlObject *parent = target->parent;
    int position = list_index(parent->childrenlist, target);
    if (dragged->parent != parent) {
        // In front of the target, among its siblings.
        return add_undoable("reparent object",
                            new UndoableReparent(dragged, parent, position, group && parent != world));
    }
    // The target's position as it is before the dragged object leaves it.
    return add_undoable("adjust position in parent",
                        new UndoableReparent(dragged, parent, position, false));
}
