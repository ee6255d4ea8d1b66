// selection.h: the selection model, its queries, the edit and select modes
#pragma once

#include "model/entity.h"
#include "model/plugin_api.h"

class VorlMaterial;
class VorlObject;
class VorlSelection;

// ===========================================================================
// selected_object.cpp: the selected object of single-object helpers
// ===========================================================================

// The first object of vorl_selection_get_objects() when at least one object
// is selected, else NULL.
// Side effects: prints "problem in get_current_selected_object -report"
// when the count says objects are selected but none is flagged.
VorlObject *get_current_selected_object();

// ===========================================================================
// selection_query.cpp: selection queries and region selection
// ===========================================================================

// The vertex marks are model/selection_marks.h's.

// The per-axis maximum and minimum of a and b.
void find_box(point3_t *a, point3_t *b, point3_t *max_out, point3_t *min_out);

// Surface tests, 1 or 0. A polygon (type 0) of n corners is nonplanar when
// n > 2 and a corner lies more than 0.00001 off the plane of its Newell
// normal (all corners on one line: nonplanar); planar is everything else,
// lines and polygons of 2 or fewer corners included. triangle n = 3, quad
// n = 4, more than four n > 4, invalid n < 3; all four polygons only.
int vorl_surface_is_nonplanar(Surface *surface);
int vorl_surface_is_planar(Surface *surface);
int vorl_surface_is_poly_triangle(Surface *surface);
int vorl_surface_is_poly_quad(Surface *surface);
int vorl_surface_poly_has_more_than_four_vertices(Surface *surface);
int vorl_surface_is_invalid_poly(Surface *surface);

// One element of the connected-surface search's array.
struct CSelConnItem {
    Surface *surface;
    unsigned char visited; // 0 or 1
};
// Sorts items first .. last in place by ascending surface address. Results: 1.
int gbxselconn_sort_address_list(CSelConnItem *items, int first, int last);
// Binary search of a sorted array. Results: the index of the element
// holding surface, or -1.
int gbxselconn_search_address_list(CSelConnItem *items, int count, void *surface);

// Surfaces of the material's palette index in the world and below;
// hidden and locked objects give none of their own (their children still
// count). NULL, with a trace line, for a material not in the palette.
listitem *vorl_get_surfaces_by_material(VorlMaterial *material);
// The recursive step of vorl_get_surfaces_by_material, prepending to *out.
void collect_surfaces_with_material(VorlObject *object, int index, listitem **out);

// Handlers of the vorl rows below; none sets an answer. Results: 1 when the
// selection was changed, else 0.
//
// vorl select_surfaces_by_material index: selects the surfaces of that
// material (what they stand for in the select mode) under "select by
// material"; with none, "No surfaces with material #%d" and no record.
int select_surfaces_by_material(int index);
// vorl select_surfaces_by_type word: word is one of nonplanar, planar,
// triangle, quad, morethan4vertices, invalidpoly, badtriangulation (exact
// case). Found: "Selected surfaces: %d"; none: the selection is cleared
// ("None found"), undoable. A missing or unknown word prints a line and
// changes nothing.
int surfaces_select_by_type(int argc, char **argv);
// vorl select_surfaces_connected: adds every surface connected through
// shared edges to a selected whole surface ("Selected %d surfaces");
// surface or vertex mode only (refusals are message boxes).
int command_surfaces_select_connected();
// vorl select_boundary_vertices / select_outer_vertices: the ends of the
// selected / outer edges of the selection that border one surface become
// the selection, in vertex mode (a mode change is a record of its own).
// With none: "select boundary vertices: none found" / "select outer
// vertices: none found", and nothing changes.
int command_select_boundary_vertices();
int command_select_outer_vertices();
// vorl select_loop: surface mode, the ring of quads through two selected
// neighbouring quads; vertex mode, the edge loop through selected edges.
// Adds to the selection; with nothing to follow, only the count message.
int command_select_loop();

// ===========================================================================
// selection.cpp, selection_flags.cpp, selection_alter.cpp, selection_lists.cpp,
// selection_snapshot.cpp, selection_callbacks.cpp: the selection model
// ===========================================================================

// The selected state lives in the flags of vertices, surfaces and objects;
// currentselection (model/bounds.h) holds the counts, which are also the next
// order numbers, and the box. An object is selectable when it is visible
// and not locked. Every change ends with find_bounding_box and an
// announcement through selection_changed unless said otherwise.

// A selection-changed callback: the reason announced and its user data.
typedef void (*selection_changed_callback)(const char *reason, void *userdata);

// Registered callbacks and their user data, at the same positions.
extern listitem *selection_changed_callback_list;
extern listitem *selection_changed_userdata_list;

// nothing_is_selected is in vorl_plugin.h.
int selection_get_num_vertices();
int selection_get_num_surfaces();
int selection_get_num_objects();
int vorl_selection_is_empty();
int vorl_get_select_mode();
// Copy the box's corners / centre / size. Results: the box's valid flag.
int vorl_selection_get_bounding_box(point3_t *min_out, point3_t *max_out);
int vorl_selection_get_bounding_box_centre(point3_t *out);
int vorl_selection_get_bounding_box_size(point3_t *out);
// Deprecated: zeroes the three, prints a line saying so. Results: selectmode.
int vorl_get_current_selection(int *a, int *b, int *c);

// Shows on the message line that the object alone was selected, as a pick
// of it does: its texture when it has one, else its name, with its vertex
// and surface counts when with_counts is set.
void selection_show_object(VorlObject *object, bool with_counts);
// Clears every selected flag and order number of the whole tree, the
// counts, the current object and the box's valid flag (the box is not
// recomputed). Side effects: announces "clear_selection", shows "nothing
// selected".
void clear_selection();
// Select (what the select mode makes of) the object and its descendants;
// hidden and locked objects are skipped, their descendants still visited.
void vorl_select_object(VorlObject *object);
void vorl_selection_select_objectlist(listitem *objects);
void vorl_unselect_object(VorlObject *object);
// Vertex mode only (other modes print two lines and change nothing, but
// still recompute and announce). In this mode and every other way of
// selecting vertices, a vertex that only hidden surfaces use
// (model/hidden_vertices.h) is never selected.
void vorl_selection_select_vertexlist(listitem *vertices);
void vorl_selection_deselect_vertexlist(listitem *vertices);
// Surface mode: selects the surfaces; vertex mode: their corner vertices in
// corner order (an empty list announces nothing); other modes print two
// lines. A hidden surface is never selected (in vertex mode its corners
// are, but for those only hidden surfaces use).
void vorl_selection_select_surfacelist(listitem *surfaces);
// Deselects the selected surfaces of the list, in any mode (hiding them, for
// one); when there were any, recomputes the box and announces
// "deselect_surfacelist".
void selection_deselect_surfacelist(listitem *surfaces);
// What the surfaces stand for in the current mode: themselves, their corner
// vertices, their owners, or their owners' top-level ancestors. No visible
// or locked test.
void vorl_selection_select_by_surfaces(listitem *surfaces);
void vorl_selection_select_by_surface(Surface *surface);
// Applies a pick of a view: hits are objects in group and object mode,
// surfaces in surface mode, vertices in vertex mode; neither add nor remove
// replaces the selection. Shows a line about what changed.
// Results: 1 when the selection changed (then one "change selection" undo
// record is pushed and "selection_alter" announced), else 0.
int selection_alter(listitem *hits, int add, int remove);
// A run of picks that is one step for undo (a paint-selection stroke): from
// hold_selection_step on, selection_alter changes the selection without a
// record of its own; push_held_selection_step then pushes one record under
// name from the selection at the hold (none when it is the same; Results:
// add_undoable_selection_since's), and drop_held_selection_step puts that
// selection back instead (the run is abandoned). Both end the hold.
void hold_selection_step();
int push_held_selection_step(const char *name);
void drop_held_selection_step();
// vorl select_all: everything selectable, as one undoable step.
void select_all();
// vorl select_by_name / unselect_by_name: every selectable object of the
// exact name (not undoable).
void select_by_name(const char *name);
void unselect_by_name(const char *name);
// vorl select_part_selected_surfaces: what the surfaces with a selected
// vertex stand for (not undoable).
void select_part_selected_surfaces();

// Queries: new lists the caller frees with list_free (the items stay).
// Tree walks prepend, so they come out in reverse depth-first order.
// vorl_selection_get_whole_surfaces_all is in vorl_plugin.h.
listitem *vorl_selection_get_objects();         // flagged objects, the world too
listitem *vorl_selection_get_objects_ordered(); // by order number
listitem *vorl_selection_get_groups();          // flagged children of the world, in order
listitem *vorl_selection_get_groups_ordered();
listitem *vorl_selection_get_vertices();
listitem *vorl_selection_get_vertices_ordered();
listitem *vorl_selection_get_surfaces();
// Every vertex the selection stands for (group mode: all vertices of the
// selected top-level objects' trees; object mode: the own vertices of the
// selected objects; surface mode: the vertices of the selected surfaces,
// once; vertex mode: the selected ones).
listitem *vorl_selection_get_vertices_all();
// Surface mode: the selected surfaces; vertex mode: those whose corners are
// all selected; other modes print a line and answer NULL.
listitem *find_selected_whole_surfaces();
// Objects that have something selected in the current mode (group mode:
// the flagged children of the world); the world included when it
// qualifies.
listitem *vorl_selection_get_part_selected_objects();
// Their distinct top-level ancestors, in first-seen order.
listitem *vorl_selection_get_part_selected_toplevel_objects();
// Surface mode: every surface using a vertex of a selected surface; vertex
// mode: every surface with a selected vertex; other modes print a line.
listitem *vorl_selection_get_part_selected_surfaces();
// Polygon objects (type 0) and groups that hold geometry that are flagged
// or lie below a flagged object.
listitem *vorl_selection_get_poly_objects();
// The unit sum of the normals of the whole surfaces ((1, 0, 0) for a zero
// sum). Results: 1; 0 and (0, 0, 0) when there is no whole surface.
int vorl_selection_get_direction(point3_t *out);

// The recursive collectors behind the queries: each walks the object and
// all its descendants and prepends to *out. The two "of_selected_objects"
// ones collect only in object mode (elsewhere they print a line).
void object_get_objects_selected(VorlObject *object, listitem **out);
void object_get_vertices_selected(VorlObject *object, listitem **out);
void object_get_surfaces_selected(VorlObject *object, listitem **out);
void object_get_all_vertices(VorlObject *object, listitem **out);
void object_get_all_surfaces(VorlObject *object, listitem **out);
void object_get_vertices_of_selected_objects(VorlObject *object, listitem **out);
void object_get_surfaces_of_selected_objects(VorlObject *object, listitem **out);
void object_get_objects_with_selected_vertices(VorlObject *object, listitem **out);
void object_get_objects_with_selected_surfaces(VorlObject *object, listitem **out);
// Surfaces whose corner vertices are all selected (no corners counts).
void object_get_surfaces_fully_selected(VorlObject *object, listitem **out);
// Polygon objects and groups that hold geometry flagged or below a flagged
// one (ancestor_selected says whether an ancestor of object is flagged).
void object_get_poly_objects_selected(VorlObject *object, int ancestor_selected, listitem **out);
// Everything below the flagged children of the world.
void object_get_vertices_of_selected_groups(VorlObject *object, listitem **out);
void object_get_surfaces_of_selected_groups(VorlObject *object, listitem **out);

// Snapshots: the counts, box, select mode and the items selected in that
// mode (group mode the flagged children of the world in world order,
// object and vertex mode by order number, surface mode in tree order).
// They hold pointers only, valid while the items exist.
VorlSelection *vorl_selection_get_snapshot();
// restore_from_snapshot on the live selection, then announces "selection
// restored from snapshot".
void vorl_selection_restore_from_snapshot(VorlSelection *snapshot);
// Frees the snapshot and its item list (not the items); NULL is ignored.
void vorl_selection_free(VorlSelection *snapshot);
// Results: 0 when the live selection has the snapshot's mode, counts and
// items in the same order, else 1 (a NULL snapshot differs).
int selection_differs_from(const VorlSelection *snapshot);
// Whether the live selection has the snapshot's mode and the same items, in
// whatever order (a NULL snapshot has not).
bool selection_holds_same_items(const VorlSelection *snapshot);

// vorl selection_changed: makes the one selected object (when exactly one
// is counted) the current object, then calls each registered callback with
// the reason, in registration order. A callback removed by an earlier one
// during the same announcement is not called.
void selection_changed(const char *reason);
// A callback registered already is refused with a printed line.
void vorl_add_selection_changed_callback(selection_changed_callback callback, void *userdata);
// Results: 1 when removed, 0 when it was not registered.
int vorl_remove_selection_changed_callback(selection_changed_callback callback);

// ===========================================================================
// modes.cpp: edit modes and select modes
// ===========================================================================

// The edit mode code (100 at first; 999 for an unknown name) and the
// manipulation type of its row (what handles the views draw).
extern int mode;
extern int current_manip_type;

// Lookups in the mode table; the first row of a code or name wins.
// A code without a row: 0 / prints "ERROR!!! mode %d has no equiv manip
// type!" and 0 / prints "ERROR!!! mode %d has no equiv string!" and NULL.
int mode_is_selectable(int code);
int mode_to_manip_type(int code);
const char *mode_to_string(int code);
// A name without a row prints "ERROR!!! mode %s has no equiv number!".
// Results: 999 then.
int string_to_mode(const char *name);
// Finishes a half-drawn object first (modes 20-22), then takes the row's
// code and type and tells the scripts (set_draw_mode_ui). An unknown code
// or name prints two lines and changes neither mode.
void set_new_draw_mode(int code);
void set_new_draw_mode_string(const char *name);
// Changes the select mode as one undoable step (undo_name), converting the
// selection: objects to their surfaces or vertices (whole trees in group
// mode), vertices to their objects or to the surfaces they hold whole,
// surfaces to their objects or vertices, between group and object mode the
// same objects; any other change clears it. The same mode only tells the
// scripts and the status line; a mode outside 0-4 is refused with a line.
void add_undoable_change_select_mode(int new_mode, const char *undo_name);
// The above named "change select mode".
void set_new_select_mode(int new_mode);
// vorl set_select_mode: set_new_select_mode, after refusing a mode that is
// not 0 to 3 ("set_select_mode: '9' is not an integer from 0 to 3", also the
// answer). Results: 0 for a refusal.
int command_set_select_mode(int new_mode);
// The scripts' set_select_mode_ui with the mode's name ("tree", "object",
// "surface", "vertex", "light").
void set_new_select_mode_ui(int code);
// The status line of the select mode (nothing for mode 4).
void display_select_mode();

// ===========================================================================
// selected_refresh.cpp: what the selection touches refreshed, its whole
// surfaces hidden or deleted
// ===========================================================================

// The same over every object that has something selected
// (vorl_selection_get_part_selected_objects): refresh; refresh only while
// the recalc_normals preference is on; the forced recalculation;
// refresh_subdivision; and the material refresh of the subdivided ones.
void selected_objects_refresh();
void selected_calc_normals();
void selected_calc_normals_force();
void selected_refresh_subdivisions();
void selected_refresh_subdivision_material();
// Sets subdivisions_dirty on every object that has something selected and
// on all its descendants, so their copies are rebuilt when next asked for.
void vorl_selected_dirty_subdivisions();
// surfacelist_delete_with_vertices on the surfaces the selection holds
// whole (find_selected_whole_surfaces). No undo record.
void selected_surfaces_delete_with_vertices();
// vorl surfaces_hide_selected: hides the surfaces the selection holds
// whole and deselects them and the corner vertices no shown surface uses;
// when there was one, redraws and refreshes the status. No undo.
void surfaces_hide_selected();
// vorl surfaces_unhide_all: shows every surface of the scene, redraws and
// refreshes the status. No undo.
void surfaces_unhide_all();
// vorl entity_get_class|entity_get_class_name|entity_get_resource
// entity [name]: the class's handle, its name, the resource's handle ("0"
// when the class has none of that name). A handle naming no live entity
// prints "<sub-command>: no entity with handle <handle>" and answers
// nothing.
int command_entity_get_class(vorl_handle_t entity);
int command_entity_get_class_name(vorl_handle_t entity);
int command_entity_get_resource(vorl_handle_t entity, const char *name);
// vorl entity_get_value entity name: the value in its type's text form
// (int, boolean, uchar, ushort "%d"; entity a handle; float "%f"; string
// the text; point and rgb "%g %g %g"; list each item's handle and a
// blank). Refusals print their lines and answer nothing.
int command_entity_get_value(vorl_handle_t entity, const char *name);
