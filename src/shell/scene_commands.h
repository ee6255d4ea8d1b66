// scene_commands.h: sub-commands that query or act on the scene as a whole
#pragma once

#include "model/plugin_api.h"

// ===========================================================================
// scene_queries.cpp: sub-commands that query the selection, the scene and
// the program
// ===========================================================================

// The 3D cursor: (0, 0, 0) at start-up.
extern point3_t cursor;

// Each answers through the command result. Results: 1, or 0 when it
// refused or answered only a fallback.
//
// vorl get_world / get_current_object: a handle ("0" when there is no
// current object or it has left the scene).
int command_get_world();
int command_get_current_object();
// vorl get_selected_objects / get_lights: handles, each followed by a blank.
int command_get_selected_objects();
int command_get_lights();
// vorl selection_get_num_vertices|surfaces|objects: "%d".
int command_selection_get_num_vertices();
int command_selection_get_num_surfaces();
int command_selection_get_num_objects();
// vorl selection_get_info: "<objects> <surfaces> 0 <vertices>".
int command_selection_get_info();
// vorl get_selection_size / get_selection_centre: "%g %g %g" of the box,
// "0 0 0" when it is not valid.
int command_get_selection_size();
int command_get_selection_centre();
// vorl get_axis_from_selection: the unit vector from the second to the
// first of exactly two selected vertices ("got axis from vertices OK");
// "0 1 0" when the box is not valid and nothing for another count, both
// after the status line "get_selection_axis:  select two vertices or one
// edge first".
int command_get_axis_from_selection();
// vorl get_texture_repoff: the current object's texture repeat and offset
// "%f %f %f %f", "1.0 1.0 0.0 0.0" with no current object.
int command_get_texture_repoff();
// vorl get_3d_cursor: "%g %g %g".
int command_get_3d_cursor();
// vorl get_info: one line per object of the tree (indented, counts, a "*"
// when selected; addresses under -debug), count warnings, then the totals.
int command_get_info();
// vorl animator_get_current_time / animator_get_max_time: "%f".
int command_animator_get_current_time();
int command_animator_get_max_time();
// vorl get_platform / get_version_number ("%f") / get_version_string.
int command_get_platform();
int command_get_version_number();
int command_get_version_string();
// vorl palette_get_material index: the material's handle; empty (after the
// palette's line) for an index it has no entry for.
int command_palette_get_material(int index);

// ===========================================================================
// scene_actions.cpp: sub-commands that act on the scene as a whole
// ===========================================================================

// Results: 1, or 0 when nothing was done.
//
// vorl clear_all: destroys every undo and redo record, deletes the world
// and makes a new empty one, resets the hidden/locked flags, clears the
// selection (steps traced under -debug). No redraw.
int command_clear_all();
// vorl clear_selection: the undoable selection change "clear selection",
// then clears the selection and refreshes the status.
int command_clear_selection();
// vorl new_cube: a regular cube added to the world (not undoable); answers
// its handle.
int command_new_cube();
// vorl clone_selection: copies of the selection added to the world as the
// undo record "duplicate selection", the status line counting them; for an
// empty selection only "duplicate selection: nothing selected".
int command_clone_selection();
// vorl move x y z / move_selection: selected_translate by the offset.
int move_selection(point3_t *offset);
int command_move(float x, float y, float z);
// vorl recalc_normals_all: object_calc_normals_force on the world.
int command_recalc_normals_all();
// vorl set_3d_cursor x y z: sets cursor.
int command_set_3d_cursor(float x, float y, float z);
// vorl execute command: prints "Vorl executing '<command>'" and runs it
// with system. Results: 0 when no shell could be started.
int command_execute(const char *command);
// vorl menu_credits: the credits in a message dialog.
int command_menu_credits();
