// grouping.cpp: grouping, ungrouping and reparenting objects as undoable steps, and their sub-commands.
#include "model/model.h"

#include "shell/shell.h"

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

// Moves one object to a position among the children of a new parent.
class UndoableReparent : public Undoable {
public:
    UndoableReparent(VorlObject *object, VorlObject *new_parent, int new_position)
        : object_(object), new_parent_(new_parent), new_position_(new_position)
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
        object_remove_child_nocleanup(old_parent_, object_);
        object_add_child_at(new_parent_, object_, new_position_);
        tree_changed();
    }

    void undo() override
    {
        object_remove_child_nocleanup(new_parent_, object_);
        object_add_child_at(old_parent_, object_, old_position_);
        tree_changed();
    }

private:
    VorlObject *object_;
    VorlObject *old_parent_ = nullptr;
    int old_position_ = -1;
    VorlObject *new_parent_;
    int new_position_;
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
        for (listitem *link = objects_; link; link = link->next) {
            auto *object = static_cast<VorlObject *>(link->data);
            // A parent group left empty is deleted, as when its last child
            // is taken away by hand.
            object_remove_child(object->parent, object);
            object_add_child(group_, object);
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
        // Without clean-up: the emptied group stays alive for a redo.
        for (listitem *link = objects_; link; link = link->next) {
            auto *object = static_cast<VorlObject *>(link->data);
            if (object_remove_child_nocleanup(group_, object))
                object_add_child(world, object);
        }
        // Cleared first, so that the group leaves the scene unselected and the
        // counts name only what is in the scene.
        clear_selection();
        vorl_selection_select_objectlist(objects_);
        find_bounding_box();
        display_message("ungrouped");
        display_status();
        redraw_all();
        object_remove_child_nocleanup(group_->parent, group_);
        owned_group_ = group_;
    }

private:
    listitem *objects_;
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
            if (take_out)
                object_remove_child_nocleanup(group->parent, group);
            ungrouped_.push_back(Ungrouped{group, children, take_out});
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
        clear_selection();
        listitem *groups = nullptr;
        listitem *groups_tail = nullptr;
        for (Ungrouped &entry : ungrouped_) {
            objectlist_remove_from_parent(entry.children);
            object_add_children(entry.group, entry.children);
            if (entry.taken_out)
                object_add_child(world, entry.group);
            groups_tail = list_add_item_fast(&groups, groups_tail, entry.group);
        }
        vorl_selection_select_objectlist(groups);
        list_free(&groups);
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
    };

    void forget_ungrouped()
    {
        for (Ungrouped &entry : ungrouped_)
            list_free(&entry.children);
        ungrouped_.clear();
    }

    listitem *groups_;
    std::vector<Ungrouped> ungrouped_;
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
    if (target->type == OBJECT_GROUP || target->type == OBJECT_WORLD) {
        int done = add_undoable("reparent object", new UndoableReparent(dragged, target, 0));
        if (done && dragged->type == OBJECT_GROUP && target->type == OBJECT_GROUP)
            vorl_unselect_object(dragged);
        return done;
    }
    VorlObject *parent = target->parent;
    int position = list_index(parent->childrenlist, target);
    if (dragged->parent != parent) {
        // In front of the target, among its siblings.
        int done = add_undoable("reparent object", new UndoableReparent(dragged, parent, position));
        if (done && dragged->type == OBJECT_GROUP && parent != world)
            vorl_unselect_object(dragged);
        return done;
    }
    // The target's position as it is before the dragged object leaves it.
    return add_undoable("adjust position in parent",
                        new UndoableReparent(dragged, parent, position));
}
