// transform.h: moving, rotating and scaling the selection; snapping and aligning
#pragma once

#include "model/plugin_api.h"

struct DragStart;
struct Vertex;
class VorlObject;

// ===========================================================================
// transform.cpp: moving, rotating and scaling the selection
// ===========================================================================

// What a transform acts on, by select mode: vertex mode the selected
// vertices; surface mode the vertices of the selected surfaces, each once;
// object mode the topmost selected objects with their descendants (a
// selected child of a selected parent moves once), for a scale each
// selected object's own vertices and centre; group mode the selected
// top-level objects with their descendants. Other modes: nothing.
//
// The undoable transforms push one record (see each name below). The
// record takes what it acts on when it first runs, so undo and redo act on
// that whatever the selection has become, and keeps the positions it
// replaces (KeptPositions), so undo gives them back bit for bit and redo
// gives what the first run gave. A selection that stands for nothing, or a
// transform that moves no point, pushes nothing. Words that are not finite
// numbers are refused with the status line "<command>: numbers must be
// finite", a result that would not be finite with "<step name>: the result
// would not be finite" (the scene untouched). Each refreshes the normals of
// what changed shape (while recalc_normals is on), the selection box, the
// views and the status.

// Moves the selection by v ("move selection"; status "move done").
// start: what a drag took at its press (its targets, no positions): the
// record moves those, whatever is selected by its release.
// Results: 1 pushed, 0 refused or nothing selected.
int selected_translate(point3_t *v, DragStart *start = nullptr);
// The same for a move a drag has already made (only recorded). start is
// what the drag kept at its press (keep_drag_start, transform_targets.h):
// the record takes it over (start is left empty), and its undo puts back
// those very positions. Without it, undo can only move back by -v.
// name: the record's (a drag that extruded first names its move after the
// extrusion, with which it is one step).
int selected_translate_moved_already(point3_t *v, DragStart *start = nullptr,
                                     const char *name = "move selection");
// Moves the selection by v without an undo record.
void selection_translate(point3_t *v);
// vorl move_to x y z: moves the selection so that its box centre lands on
// the point.
int selection_move_to_f(float x, float y, float z);
// Adds v to every point3_t of the list.
void translate_pointlist(listitem *points, point3_t *v);

// Turns the selection by degrees about the axis a view of that projection
// (0-5) looks along, about centre (NULL: the box centre) ("rotate
// selected"). Side effects: status "rotating..."; a view outside 0-5 shows
// "rotate: unknown view %d" and pushes nothing.
// start: as for selected_translate.
int rotate_selected(float degrees, int view, point3_t *centre, DragStart *start = nullptr);
// The same for a rotation a drag has already made (only recorded), start
// as for selected_translate_moved_already.
int rotate_selected_rotated_already(float degrees, int view, point3_t *centre,
                                    DragStart *start = nullptr);
// vorl rotate_axis_angle axis degrees: rotate_selected with the view of the
// axis (truncated) about the box centre.
int selection_rotate_axis_angle(float axis, float degrees);
// 0 (x) gives view 1, 1 (y) view 2, anything else view 0.
int axis_to_view(int axis);
// vorl rotate rx ry rz: turns the selection by the angles (degrees, about
// x, y, z) about its box centre ("rotate selection"; no redraw).
int rotate_selection_f(float rx, float ry, float rz);
// vorl rotate_about rx ry rz x y z: the same about the point ("rotate
// about").
int rotate_selection_about_f(float rx, float ry, float rz, float x, float y, float z);
// vorl rotate_full_axis_angle ax ay az cx cy cz degrees (axis, pivot,
// angle, in that order) ("rotate about axis"). Another count of words gets
// the dispatcher's wrong-count answer; an axis without direction is
// refused ("rotate about axis: the axis has no direction").
int com_selection_rotate_full_axis_angle(int argc, char **argv);
// Applies global_rotation to the selection about centre (NULL: the box
// centre), then recomputes the box. No undo record.
void rotate_selected_with_global_matrix(point3_t *centre);

// Maps every point the selection scales to (p - centre) x factors + target,
// then refreshes normals and the box. No undo record.
void vorl_selection_scale(point3_t *centre, point3_t *factors, point3_t *target);
// Maps the box a1, a2 onto the box b1, b2 (an axis without extent in a
// takes b's extent as its factor), without / with an undo record ("size
// selection").
void selection_scale_to_bound(point3_t *a1, point3_t *a2, point3_t *b1, point3_t *b2);
// start: as for selected_translate (with the targets of Reach::kOwn).
int selected_scale_to_bound(point3_t *a1, point3_t *a2, point3_t *b1, point3_t *b2,
                            DragStart *start = nullptr);
// The same for one object's own vertices and centre, whatever is selected,
// without an undo record; then the selection's box.
void object_scale_to_bound(VorlObject *object, point3_t *a1, point3_t *a2, point3_t *b1,
                           point3_t *b2);
// vorl scale sx sy sz: scales about the box centre ("scale selection").
// Results: 0 with "scale: nothing selected" when the box is not valid.
int selected_scale(float sx, float sy, float sz);
// vorl size_to x y z: scales so that the box gets the size; a negative size
// or an axis without extent is left as it is ("size to"). Results: 0 with
// "size to: nothing selected" when the box is not valid.
int selection_size_to(point3_t *size);
int selection_size_to_f(float x, float y, float z);
// A scale whose factors cannot be divided out (a zero) is named "scale
// selected", "size-to" and "size selected" instead.

void scale_object_point(VorlObject *object, point3_t *factors);

// ===========================================================================
// snap.cpp: snapping vertices, aligning objects
// ===========================================================================

// Rounds each coordinate to the nearest multiple of the axis's spacing,
// halves away from zero; a spacing that is not a positive finite number
// leaves its coordinate as it is.
void snap_to_grid_float(point3_t *point, double gx, double gy, double gz);
// snap_to_grid_float with the grid preference, while gridsnap is on.
void snap_to_grid(point3_t *point);

// The vertex commands record the positions of every vertex the selection
// stands for (vorl_selection_get_vertices_all) as one undoable step before
// they move them; with no such vertex, or when the step is not pushed, they
// move nothing.
//
// vorl snaptogrid: every coordinate to the nearest multiple of the grid
// preference ("snap to grid"; gridsnap is not consulted). A grid that is
// not a positive number is refused with a dialog.
int selected_snap_to_grid();
// vorl snaptogether: all to their centroid, summed in double so that it is
// finite ("snap vertices together"); none shows the "select 2 or more
// vertices..." dialog.
int selected_snap_together();
// vorl snaptogetherdistance d: clusters of vertices within d of the first
// vertex not yet taken, each to its centroid ("snap together by distance").
// Side effects: status "vertices moved: %d (%d clusters)"; a centroid that
// overflows (sums in single precision) refuses the whole command with "snap
// together by distance: the result would not be finite".
int selected_snap_together_distance(float distance);
// vorl align_vertices_to_axis axis: the x (0), y (1) or z (2) coordinate to
// 0 ("align vertices"); another axis is refused with a status line.
int selected_vertices_align_to_axis(int axis);
// vorl align_objects x y z code: moves every other selected object, along
// the axes whose word is true, so that its reference point (code 0 box
// maximum, 1 box minimum, 2 box middle, 3 loc) meets the first selected
// object's ("align objects"). Refusals: "expected 4 parameters for align
// command" on standard output; dialogs for no axis, a code outside 0-3 and
// fewer than two objects. An object whose ancestor also moves moves once.
// The two object moves keep the positions they replace, as the transforms
// do; one that moves nothing or would leave a point at infinity pushes
// nothing.
int command_selected_objects_align(int argc, char **argv);
// vorl object_snap_together_by_vertices: moves the object of the first of
// two selected vertices by the second minus the first ("snap object by
// vertices"); dialogs unless there are exactly two in different objects.
int allign_objects_using_2_vert();

// Euclidean distance, computed in extended precision.
double points_dist(point3_t *p, point3_t *q);
// The point (of a list of point3_t *) nearest to p; NULL for an empty list.
point3_t *point_find_nearest(point3_t *p, listitem *points);
// A new list of the vertices within distance of p (in list order), and
// their centroid in out ((0, 0, 0) when none).
listitem *vertexlist_get_closest(listitem *vertices, point3_t *p, float distance, point3_t *out);
// The vertex of the list nearest to vertex within 2000, other than skip and
// any at exactly its position; NULL when none. Prints each distance and the
// result.
Vertex *find_closest(Vertex *vertex, listitem *vertices, Vertex *skip);
// The object's reference point for an alignment code (see align_objects;
// an object without any point uses its loc). Results: 1; 0 for another
// code, out untouched.
int align_get_by_point(VorlObject *object, int code, point3_t *out);
