// hide_lock.h: hiding and locking objects, showing and unlocking them, and deselecting the vertices only hidden surfaces use
#pragma once

#include "model/plugin_api.h"

class VorlObject;

// New lists (free with list_free; the objects stay where they are):
// group mode, the children of the world that are selectable and not
// selected; object, surface and vertex mode, every object below the world
// that is selectable, has a vertex and is not selected (object mode) / has
// no selected surface / vertex; other modes NULL.
listitem *get_unselected_objects();
listitem *vorl_selection_get_unselected_objects();
// Group mode: the children of the world that are hidden or locked; other
// modes: every object of the tree that is, the world included.
listitem *get_hidden_objects();
// The same for locked objects only.
listitem *get_locked_objects();

// Each is one undoable step that hides (locks) the listed objects with
// their descendants; undo gives every object its own earlier flag and the
// selection back. Nothing to act on: the message with 0 and no step.
// vorl hide_selected / lock_selected: the part-selected objects, then the
// selection is cleared ("objects hidden: %d" / "objects locked: %d").
void hide_selected();
void lock_selected();
// vorl hide_unselected / lock_unselected: get_unselected_objects(); an
// object below them that holds part of the selection stays visible and
// unlocked.
void hide_unselected();
void lock_unselected();
// Takes the object out of the selection, then hides it as "hide selected".
void hide_object_undoable(VorlObject *object);
// vorl unhide / unlock: shows (unlocks) the whole tree as one step, "unhide
// all" / "unlock all"; undo hides (locks) again exactly the objects that
// were hidden (locked), each on its own; the message "show all done" /
// "unlock all done". With none, no step and a message that says so.
void show_all();
void unlock_all();
// Deselects the selected corner vertices of the surfaces that only hidden
// surfaces use (after hiding these, for one), in any mode; when there were
// any, recomputes the box and announces "deselect_vertexlist".
void selection_deselect_hidden_corners(listitem *surfaces);
