// grouping.h: grouping, ungrouping and reparenting as undoable steps
#pragma once

#include "model/entity.h"
#include "model/plugin_api.h"

// Puts the listed objects (a copy of the list is kept) into a new group
// named "group", appended to the world, as one undoable step "group"; the
// group becomes the selection. A parent group left empty is deleted (so an
// older record naming it must not be undone past this one). Undo moves the
// objects to the end of the world's children, not back to their parents.
// Results: 1; 0 for an empty list (nothing pushed).
int add_undoable_group(listitem *objects);
// Moves the children of each listed object that has some to the end of the
// world's children, as one undoable step "Ungroup"; the moved children
// become the selection ("Ungrouped %d objects"). A listed object without
// vertices and surfaces leaves the scene; one with geometry stays. Undo
// puts the children back and the groups at the end of the world.
// Results: 1; 0 when no listed object has children (nothing pushed).
int add_undoable_ungroup(listitem *groups);

// Handlers of the vorl rows; each answers nothing unless said otherwise.
// Results: 1 when the scene changed, else 0.
//
// vorl group: the selected top-level objects into one group (group select
// mode, two or more objects; refusals are message boxes).
int group_selected_objects();
// vorl ungroup: ungroups the selected top-level objects (group select mode).
int ungroup_selected_objects();
// vorl object_move_up|object_move_down object: one place towards the head /
// tail of its parent's children; no undo. An unknown handle does nothing.
int command_object_move_up(vorl_handle_t object);
int command_object_move_down(vorl_handle_t object);
// vorl object_reparent dragged target: a drop in a hierarchy view, as one
// undoable step. Onto a group or the world: the target's first child; onto
// another object: in front of it among its siblings. Onto itself, or a drop
// that leaves it where it is, nothing (no step); onto its own descendant
// "Hierarchy: cannot reparent ancestor". An unknown handle answers an empty
// word.
int command_object_reparent(vorl_handle_t dragged, vorl_handle_t target);
