// object_commands.h: sub-commands on one object named by its handle
#pragma once

#include "model/entity.h"

// vorl object_* object ...: each looks the handle up in the scene tree
// first. A handle naming no object of the scene changes nothing and leaves
// the answer empty; object_get_children, object_find_bound and the
// object_is_* queries also print "<sub-command>: no object with handle
// <handle>". Results: 1 done, 0 refused.
//
// Answers: the name / data / url text; "poly", "group", "light", "world"
// or "uknkown" (joints too); loc as "%g %g %g"; the crease angle "%f"; the
// subdivision level "%d"; the handles of the vertices / surfaces /
// children, each followed by a blank; the object's own find_bound box as
// six "%f " (max, then min), empty when it counted no point.
int command_object_get_name(vorl_handle_t object);
int command_object_get_data(vorl_handle_t object);
int command_object_get_url(vorl_handle_t object);
int command_object_get_type(vorl_handle_t object);
int command_object_get_centre(vorl_handle_t object);
int command_object_get_crease_angle(vorl_handle_t object);
int command_object_get_subdivision_level(vorl_handle_t object);
int command_object_get_vertices(vorl_handle_t object);
int command_object_get_surfaces(vorl_handle_t object);
int command_object_get_children(vorl_handle_t object);
int command_object_find_bound(vorl_handle_t object);
// Sets the crease angle and recalculates the object's normals (no undo).
int command_object_set_crease_angle(vorl_handle_t object, float angle);
// One undoable step "change subdivision level"; a level the object refuses
// shows "subdivision failed" and pushes nothing, the level it has already
// pushes nothing. Results: add_undoable's (1 for the level it has).
int command_object_set_subdivision_level(vorl_handle_t object, int level);
int command_object_calc_normals(vorl_handle_t object);
int command_object_move_to_head(vorl_handle_t object);
int command_object_move_to_tail(vorl_handle_t object);
// "true" / "false", as the names say: object_is_hidden "true" when the
// object is hidden, object_is_locked when it is locked, object_is_visible
// when it is visible and not locked (so that it can be picked).
int command_object_is_selected(vorl_handle_t object);
int command_object_is_hidden(vorl_handle_t object);
int command_object_is_locked(vorl_handle_t object);
int command_object_is_visible(vorl_handle_t object);
// Hide / lock first take the object out of the selection; all four act on
// the object and its descendants. Not undoable.
int command_object_hide(vorl_handle_t object);
int command_object_unhide(vorl_handle_t object);
int command_object_lock(vorl_handle_t object);
int command_object_unlock(vorl_handle_t object);
// vorl_select_object / vorl_unselect_object.
int command_object_select(vorl_handle_t object);
int command_object_deselect(vorl_handle_t object);
// vorl set_current_object_data|name|url text: sets the text of the current
// object when there is one still in the scene. Results: 1 set, 0 none.
int set_current_object_data(const char *data);
int set_current_object_name(const char *name);
int set_current_object_url(const char *url);
