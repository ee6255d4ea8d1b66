// scene_edit.h: deleting and copying the selection, and the clipboard
#pragma once

#include "model/plugin_api.h"

// Objects outside the scene that the clipboard holds (owned), in the order
// they were copied; NULL when empty.
extern listitem *clipboard;

// Deletes the selection as one step named "delete" (group mode: the
// selected top-level objects; other modes: each part-selected top-level
// object is replaced by a copy of what is not selected, at its place, in
// surface mode at the end of the world's children). Undo appends the
// objects taken out, and redo the copies, at the end of the world's
// children. Results: 1 after the message "<name> done"; 0 after "delete: select
// something first" when nothing is selected or nothing can be deleted.
int delete_selection_with_undo(const char *name);
// vorl delete: delete_selection_with_undo("delete").
int delete_all_selected();
// Copies of what the selection stands for (group mode: the selected
// top-level objects; object mode: each selected object without a selected
// ancestor, with the selected objects below it; surface and vertex mode:
// the selected surfaces and vertices of each part-selected top-level
// object, in copies of its tree). Results: a new list of new objects
// outside the scene, normals computed; the caller owns both. Copies that
// would not fit in memory (model/count_bounds.h) are refused before any is
// made, with the dialog named what: then NULL, and *refused set when given.
listitem *clone_selected(const char *what = "duplicate", bool *refused = nullptr);
// vorl duplicate: adds copies of the selection to the world as one step
// "duplicate" (they become the selection); moved by the grid-snapped offset
// of 20 pixels of the view under the mouse when shift_duplicated is on.
void selected_duplicate();
// vorl clipboard_copy: the clipboard's objects are deleted and it takes
// clone_selected() ("Selection copied to clipboard").
void clipboard_copy();
// vorl clipboard_cut: the same, then delete_selection_with_undo("cut").
void clipboard_cut();
// vorl clipboard_paste: adds copies of the clipboard's objects to the world
// as one step "paste"; the clipboard keeps its objects, so every paste adds
// the same ("Clipboard pasted"; "clipboard empty" when it is).
void clipboard_paste();
