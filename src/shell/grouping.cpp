// grouping.cpp: grouping, ungrouping and reparenting objects as undoable steps, and their sub-commands.
#include "shell/grouping.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/entity.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/selection_marks.h"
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
        // Set first: the unlink may run out of memory once the object is out.
        out_ = true;
        object_remove_child_nocleanup(old_parent_, object_);
        object_add_child_at(new_parent_, object_, new_position_);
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
        if (!out_)
            return true;
        if (object_->parent)
            object_remove_child_nocleanup(object_->parent, object_);
        object_add_child_at(old_parent_, object_, old_position_);
        selection_.restore();
        tree_changed();
        return true;
    }

private:
    VorlObject *object_;
    VorlObject *old_parent_ = nullptr;
    int old_position_ = -1;
    VorlObject *new_parent_;
    int new_position_;
    bool deselect_;
    bool out_ = false; // of its old parent, by execute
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
        if (emptied_out_)
            for (const Place &place : emptied_)
                object_free(place.object);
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
            owned_group_ = group_;
            object_set_name(group_, "group");
        }
        selection_.take();
        places_.clear();
        emptied_.clear();
        // Appended behind a kept tail: a walk to the end for each object
        // would make a large group quadratic. Each place is written down
        // before its object moves, as it is once the ones before have gone,
        // so that putting them back last first gives the same order.
        listitem *tail = list_end(group_->childrenlist);
        for (listitem *link = objects_; link; link = link->next) {
            auto *object = static_cast<VorlObject *>(link->data);
            VorlObject *parent = object->parent;
            places_.push_back({object, parent, list_index(parent->childrenlist, object)});
            object_remove_child_nocleanup(parent, object);
            if (listitem *added = object_add_child_fast(group_, object, tail))
                tail = added;
        }
        for (const Place &place : places_)
            take_out_emptied(place.parent);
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
        put_back();
        display_message("ungrouped");
        display_status();
        redraw_all();
    }

    // Whatever execute had moved goes back, from wherever it stopped.
    bool undo_partial() override
    {
        if (group_) {
            group_->selected = 0;
            put_back();
        }
        return true;
    }

private:
    // Where an object was among its parent's children.
    struct Place {
        VorlObject *object;
        VorlObject *parent;
        int position;
    };

    // A group left with neither children nor vertices leaves the scene, and
    // so upwards, as when its last child is taken away by hand; the record
    // keeps each one, so that undo puts it back.
    void take_out_emptied(VorlObject *parent)
    {
        while (parent && parent != world && parent->parent && parent->numchildren == 0 &&
               !parent->vertexlist) {
            VorlObject *above = parent->parent;
            emptied_.push_back({parent, above, list_index(above->childrenlist, parent)});
            emptied_out_ = true;
            if (get_current_object() == parent)
                set_current_object(nullptr);
            object_remove_child_nocleanup(above, parent);
            parent = above;
        }
    }

    // Takes the group out of the scene (the record owns it again) and puts
    // every object execute moved back where it was: the emptied groups
    // outermost first, then the objects, last moved first back.
    void put_back()
    {
        if (group_->parent)
            object_remove_child_nocleanup(group_->parent, group_);
        owned_group_ = group_;
        for (auto place = emptied_.rbegin(); place != emptied_.rend(); ++place)
            if (!place->object->parent)
                object_add_child_at(place->parent, place->object, place->position);
        emptied_out_ = false;
        emptied_.clear();
        // All leave the group first, in its order, so that each is taken
        // from its head.
        for (const Place &place : places_)
            if (place.object->parent == group_)
                object_remove_child_nocleanup(group_, place.object);
        for (size_t i = places_.size(); i-- > 0;) {
            const Place &place = places_[i];
            if (place.object->parent)
                continue;
            if (!object_add_child_at(place.parent, place.object, place.position))
                object_add_child(world, place.object);
        }
        places_.clear();
        selection_.restore();
        find_bounding_box();
    }

    listitem *objects_;
    std::vector<Place> places_;  // of the objects execute has moved, in order
    std::vector<Place> emptied_; // the groups left empty, innermost first
    bool emptied_out_ = false;   // and out of the scene (the record's)
    SelectionBefore selection_;
    VorlObject *group_ = nullptr;
    VorlObject *owned_group_ = nullptr; // the group while it is out of the scene
};

// Links freed however the block that made them ends.
struct TemporaryLinks {
    listitem *links = nullptr;
    listitem *tail = nullptr;
    ~TemporaryLinks() { list_free(&links); }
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
        TemporaryLinks moved;
        int moved_count = 0;
        for (listitem *link = groups_; link; link = link->next) {
            auto *group = static_cast<VorlObject *>(link->data);
            if (group->numchildren == 0)
                continue;
            // Written down before anything moves, so that a move cut short
            // is taken back.
            ungrouped_.push_back(Ungrouped{group, nullptr, false, group->parent, -1});
            Ungrouped &entry = ungrouped_.back();
            entry.children = list_clone(group->childrenlist);
            if (entry.parent)
                entry.position = list_index(entry.parent->childrenlist, group);
            objectlist_remove_from_parent(entry.children);
            object_add_children(world, entry.children);
            append_all(&moved.links, &moved.tail, entry.children);
            moved_count += list_count(entry.children);
            // Only an empty container leaves the scene: an object with
            // geometry of its own stays where it is, without its children.
            if (!group->vertexlist && !group->surfacelist) {
                entry.taken_out = true;
                object_remove_child_nocleanup(entry.parent, group);
            }
        }
        vorl_selection_select_objectlist(moved.links);
        find_bounding_box();
        display_message("Ungrouped %d objects", moved_count);
        display_status();
        redraw_all();
    }

    void undo() override
    {
        debugf("undo ungroup\n");
        put_back();
        display_status();
        redraw_all();
    }

    // Whatever execute had moved goes back, from wherever it stopped.
    bool undo_partial() override
    {
        put_back();
        return true;
    }

private:
    struct Ungrouped {
        VorlObject *group;
        listitem *children; // the children moved out, in their order
        bool taken_out;     // the group left the scene (the record owns it)
        VorlObject *parent; // and where it was
        int position;
    };

    // Last ungrouped, first back in its place; each group gets its
    // children back in their order, wherever each of them is now.
    void put_back()
    {
        for (auto entry = ungrouped_.rbegin(); entry != ungrouped_.rend(); ++entry) {
            for (listitem *link = entry->children; link; link = link->next) {
                auto *child = static_cast<VorlObject *>(link->data);
                if (child->parent)
                    object_remove_child_nocleanup(child->parent, child);
            }
            object_add_children(entry->group, entry->children);
            if (entry->taken_out && !entry->group->parent &&
                !object_add_child_at(entry->parent, entry->group, entry->position))
                object_add_child(world, entry->group);
            entry->taken_out = false;
        }
        selection_.restore();
        // A redo runs execute afresh.
        forget_ungrouped();
        find_bounding_box();
    }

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
