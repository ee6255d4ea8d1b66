// modelling.h: records and cross-file declarations of the modelling operations.
#pragma once

#include "model/model.h"
#include "shell/shell.h"

// ===========================================================================
// modify_geometry.cpp: the geometry edit record
// ===========================================================================

// The undo record of a mesh edit that adds or removes vertices and surfaces
// of existing objects, or rewrites the corner lists of surfaces that stay.
// A subclass overrides execute only, which makes the edit and writes down
// what it did; undo and redo replay those lists, so redo never runs the
// edit again.
//
// The protocol of execute:
// - check the input first; when it is unusable tell the user, call abort()
//   and return without having changed anything (nothing is rolled back);
// - record_selection() before the first change;
// - backup_svlists() with the surfaces whose corner lists it will rewrite,
//   before touching them;
// - take items out with object_remove_vertex / object_remove_surface (never
//   a delete: the record frees them) and append them to removed_*; add new
//   items to their object first, then append them to added_*.
// An item keeps its owner pointer while it is out of the scene, so undo and
// redo find its object; each item is on at most one list.
//
// Ownership follows done: while 1 (executed, redone) the record owns the
// removed items, while 0 (undone) the added ones; it always owns the links,
// both snapshots and the backups. An aborted record owns no item: a maker
// may list surfaces as removed before execute has taken them out.
class UndoableModifyGeometry : public Undoable {
public:
    UndoableModifyGeometry() = default;
    ~UndoableModifyGeometry() override;
    // Takes the change back; restored items go to the head of their
    // objects' lists, the list's last item foremost.
    void undo() override;
    // Puts the change back the same way.
    void redo() override;

    // Stores a new snapshot of the current selection as the selection
    // before. Results: the snapshot (the record's).
    VorlSelection *record_selection();
    // For each surface, in list order, puts a copy of its corner list (new
    // corners over the same vertices) at the head of the backups.
    void backup_svlists(listitem *surfaces);
    // Swaps each backup's corner list with its surface's, newest backup
    // first; the surfaces' normals are then recalculated at the next
    // refresh. Undo calls it; redo swaps oldest first, so that a surface
    // backed up twice comes back in step.
    void swap_svlists();
    // Frees every backup with its corner list.
    void free_svlists();
    // Unlinks every removed surface from its owner (not freed), walking each
    // owner's list once however many leave it.
    void unlink_removed_surfaces();
    // The same for every removed vertex.
    void unlink_removed_vertices();

    listitem *added_vertices = nullptr;   // Vertex*
    listitem *added_surfaces = nullptr;   // Surface*
    listitem *removed_vertices = nullptr; // Vertex*
    listitem *removed_surfaces = nullptr; // Surface*
    VorlSelection *selection_before = nullptr;
    VorlSelection *selection_after = nullptr; // taken at the latest undo
    int done = 1;
    listitem *svlist_backups = nullptr; // svlist_backup_t*

private:
    void swap_backups(bool newest_first);
    void refresh_after_replay();
};

// A surface and the corner list that is not in it at the moment.
struct svlist_backup_t {
    Surface *surface;
    listitem *corners; // svertex_t*, owned
};

// ===========================================================================
// triangulate.cpp: triangulation and convexity
// ===========================================================================

// Triangulates a surface with the GLU tessellator (no GL context needed).
// Results: a new list of new triangles, the caller's with their surfaces;
// each copies the source's properties and holds copies of its corners. NULL
// for 2 or fewer corners, and when the tessellator fails or emits nothing;
// a 4-corner surface it fails on is split into (0, 1, 2) and (0, 2, 3)
// instead. Side effects: sets the source's triangulation-failed bit when
// the tessellator failed or emitted nothing, clears it otherwise. Not
// re-entrant.
listitem *surface_get_triangulations(Surface *surface);
// Replaces a surface of more than 3 corners of the object by its
// triangulation: the triangles are prepended to the object, the surface is
// unlinked and freed. Results: the list of triangles (the list the caller's,
// the triangles the object's); NULL, changing nothing, for 3 or fewer
// corners, a surface the object does not hold, or a failed triangulation.
listitem *surface_triangulate(VorlObject *object, Surface *surface);
// 1 for a convex polygon (seen along the dominant axis of its stored normal),
// 0 otherwise and for fewer than 3 corners. Side effects: a trace line
// naming the class.
int surface_is_convex(Surface *surface);

// Counters of the latest triangulate command, reset when it starts.
extern int lines_ignored;      // lines and closed lines of more than 3 corners
extern int polys_ignored;      // polygons the tessellator failed on
extern int polys_triangulated; // polygons replaced by their triangles
// vorl surface_triangulate: replaces every polygon of more than 3 corners
// that the selection holds whole by its triangles, which become the
// selection, as one undoable step "triangulate". A dialog lists what was
// left alone; "polygons triangulated: %d" ends it. Nothing whole selected
// (a dialog says so) or nothing replaced pushes no step.
// Results: 1 when polygons were replaced, else 0.
int selected_surface_triangulate();

// ===========================================================================
// primitives.cpp: primitive shapes
// ===========================================================================

// Each builder either makes a new ordinary object (the caller's, not in the
// scene) or adds a shape to the object it is given and returns that object;
// none touches the world, the selection or the undo stack. NULL when memory
// runs out or for a NULL object. "code" is a view's projection code: 0 front
// and 3 back draw in the XY plane (depth z), 1 left and 4 right in ZY (first
// in-plane axis z, depth x), 2 top and 5 bottom in XZ (depth y); any other
// code leaves every vertex of a plane shape at the origin. Segment counts
// below 3 (sphere, cylinder, disk) and mesh cell counts below 1 are taken as
// 3 and 1 without a word, except where a builder below says otherwise.

// The model axes (0 x, 1 y, 2 z) of a plane code: the two in the plane, in
// the order the shapes lay them out, and the depth axis.
struct PlaneAxes {
    int first = 0;
    int second = 1;
    int depth = 2;
};
// Results: false for a code that names no plane (the perspective view and
// anything else outside 0-5); shapes drawn there keep every vertex at the
// origin.
bool plane_axes(int code, PlaneAxes *axes);

// Adds a box of the sizes centred on the origin: eight vertices appended
// and six quads prepended (so listed last made first), normals forced.
VorlObject *object_add_cube_view(VorlObject *object, float x, float y, float z);
// The same behind ends the caller keeps for the object (see ObjectEnds), as
// the model reader does for many shape lines of one object; so too the
// sphere and the disk below.
VorlObject *object_add_cube_view(ObjectEnds &ends, float x, float y, float z);
// A new object "box": a unit box around the origin.
VorlObject *create_regular_cube();
// create_regular_cube moved by translate_object to centre (NULL: stays).
VorlObject *create_regular_cube_at(point3_t *centre);
// A new object "box" of one-sided quads filling the box of the two corners
// (any code), its loc their middle.
VorlObject *add_cube(int code, point3_t *p, point3_t *q);
// A new object "block": the unit box around the origin with its faces
// divided into prefs.blockx x blocky x blockz quads (each at least 1) over
// shared vertices.
VorlObject *create_regular_block();

// A new object "sphere": an ellipsoid of prefs.num_surface_div rings and
// meridians (one vertex at each pole), one-sided quads in the bands (two
// triangles each with prefs.sphere_triangles) and triangle caps; crease 45,
// normals forced, loc the centre.
VorlObject *add_sphere_size_centre(point3_t radii, point3_t centre);
// add_sphere_size_centre with radii 0.5 around the origin / centre.
VorlObject *create_regular_sphere();
VorlObject *create_regular_sphere_at(point3_t *centre);
// The ellipsoid filling the box of the two corners (the code is not used).
// Results: NULL after the dialog "Please set sphere segments to 3 or above"
// when prefs.num_surface_div is below 3.
VorlObject *add_sphere(int code, point3_t *p, point3_t *q);
// Adds a sphere of the radius around the origin (vertices appended,
// surfaces prepended); normals forced, nothing else of the object changed.
VorlObject *object_add_sphere_view(VorlObject *object, float radius);
VorlObject *object_add_sphere_view(ObjectEnds &ends, float radius);

// Adds a cylinder of prefs.cylinder_segments sides along the code's depth
// axis, centred on the origin, with a triangle fan on each end whose flag is
// set. The side quads are one-sided only when both ends are closed.
// Normals forced.
VorlObject *object_add_cylinder_view(VorlObject *object, int code, float radius, float length,
                                     int cap_a, int cap_b);
// A new object "cylinder": radius 0.5, length 1, both ends closed when
// prefs.cylinder_has_ends is on.
VorlObject *new_cylinder(int code);

// Adds a flat elliptic disk around the origin in the code's plane: count
// rim vertices and the centre, appended, and a triangle from each rim edge
// to the centre, appended. The triangles use the vertices made here, so the
// object may already hold others.
VorlObject *object_add_disk_view(VorlObject *object, int code, float r1, float r2, int count);
VorlObject *object_add_disk_view(ObjectEnds &ends, int code, float r1, float r2, int count);
// A new object "disk" of radius 0.5 and prefs.disk_segments rim vertices,
// texture-mapped for the code, normals forced.
VorlObject *create_regular_disk(int code);
// As create_regular_disk with radii half the box's extents in the plane.
// Side effects: a disk_segments below 3 prints "3 is the minimum segments"
// (no line end) and 3 is used.
VorlObject *add_disk(int code, point3_t *p, point3_t *q);

// A new object "ellipse": one closed line (not a polygon) through count
// points in angle order (none for count 0 or less; at most
// kMaxSurfaceCorners), texture-mapped, normals forced.
VorlObject *new_circle(int code, float r1, float r2, int count);
// new_circle with radii 0.5 and prefs.ellipse_segments points.
VorlObject *create_regular_elipse(int code);
// new_circle with radii half the box's extents in the plane. Side effects:
// an ellipse_segments below 3 prints "3 is the minimum. Making a 3 sided
// shape" and 3 is used.
VorlObject *add_circle(int code, point3_t *p, point3_t *q);
// A new object "arc": one open line around the origin from the smaller to
// the larger angle (degrees; equal angles give the full circle), in
// segments per full circle rounded, at least 2 and below kMaxSurfaceCorners;
// no texture coordinates, no normals.
VorlObject *new_arc(int code, float radius, float start, float end, int segments);

// Shapes from a first corner to a second (not sorted: the shape runs from p
// to q; two equal corners become a unit square around them in the plane).
// Each new object's loc is the corners' middle.
// A new object "rect": one quad, normals forced, texture-mapped.
// Side effects: trace lines under -debug.
VorlObject *add_rect(int code, point3_t *p, point3_t *q);
// A new object "grid" of open lines (two vertices each): the preferences
// grid_object_x + 1 across the first axis and grid_object_y + 1 across the
// second (each count at least 1).
VorlObject *add_grid(int code, point3_t *p, point3_t *q);
// A new object "mesh" of prefs.meshx x meshy cells, quads (two triangles
// with prefs.mesh_triangles) chequered with palette entries 0 and 1;
// texture-mapped, smooth, crease 180, normals forced.
VorlObject *add_mesh(int code, point3_t *p, point3_t *q);
// add_rect / add_grid / add_mesh over (-0.5, -0.5, -0.5) to (0.5, 0.5, 0.5).
VorlObject *create_regular_rect(int code);
VorlObject *create_regular_grid(int code);
VorlObject *create_regular_mesh(int code);

// A new unnamed object: the icosahedron of circumradius 1 (12 vertices, 20
// triangles facing out), texture-mapped for code 0, normals forced.
VorlObject *create_ico();

// out = the component-wise minimum / maximum of a and b.
void calc_min_point(point3_t *a, point3_t *b, point3_t *out);
void calc_max_point(point3_t *a, point3_t *b, point3_t *out);
// The corners of a unit shape around centre: centre -/+ h, h being
// (0.5, 0.5, 0.5) when flag is nonzero, else the same with the code's depth
// component 0. Results: flag when nonzero, else 1 << code; a code outside
// 0-5 with flag 0 keeps the full h and gives 0.
int make_regular_shape(int code, point3_t *min, point3_t *max, point3_t *centre, int flag);

// ===========================================================================
// texture_mapping.cpp: automatic texture mapping
// ===========================================================================

// The functions below only write the u and v of corners: they make no undo
// record (record the old coordinates first) and do not redraw. A mapping
// code is a view projection code: 0 front, 1 left, 2 top, 3 back, 4 right,
// 5 bottom map along the view's depth axis; 6 (perspective) maps
// spherically where that is offered. A normalised coordinate is the
// position's offset from the box minimum over the box extent on that axis,
// 0 where the offset or the extent is 0.

// Planar map of every corner of the object's surfaces over the object's
// own box (the extent of find_object_size, which counts its descendants
// too, from the minimum of its own vertices), seen from the view of code: 0 (x, y), 1 (z, y), 2 (x, 1 - z),
// 3 (1 - x, y), 4 (1 - z, y), 5 (1 - x, 1 - z), so every view sees the
// texture unmirrored; any other code, 6 included, puts every corner at
// (0, 0). Then each child the same way over its own box, recursively.
// Side effects: the trace line "calc_texture_coors" for each object.
void calc_texture_coors(VorlObject *object, int code);
// Planar map of the surfaces over the box from min to max, each normalised
// coordinate multiplied by the matching component of scale, without the
// mirroring of calc_texture_coors: codes 0 and 3 (x, y), 1 and 4 (z, y),
// 2 and 5 (x, 1 - z). Code 6 is map_spherical about the box's centre with
// the pole along y (scale unused); any other code puts every corner at
// (0, 0). Side effects: the trace line "surfaces_calc_texture_coors_bound".
void surfaces_calc_texture_coors_bound(listitem *surfaces, int code, const point3_t *min,
                                       const point3_t *max, const point3_t *scale);
// surfaces_calc_texture_coors_bound over the current selection's box with
// scale (1, 1, 1).
void surfaces_calc_texture_coors(listitem *surfaces, int code);
// Spherical map about centre, the pole on axis 0 (x), 1 (y) or 2 (z; u is
// then mirrored and v runs from -1 to 0); any other axis counts as 1. v
// follows the angle from the pole, u the turn about it; each surface then
// gets the seam fix (FixUVWrap) and, in a second pass, the pole fix
// (sphere_fix_polar_mapping).
void map_spherical(listitem *surfaces, int axis, const point3_t *centre);
// The seam fix of one surface: when two of its corners lie 0.5 or more
// apart in u, every u below 0.5 gets 1 added, and then all are lowered by 1
// when the larger share of the surface lies beyond u = 1. A polygon across
// the u = 0/1 seam so gets contiguous coordinates. No corners: nothing.
void FixUVWrap(Surface *surface);
// The pole fix of map_spherical: a corner whose vertex lies on the pole
// axis through centre (within 5e-6 on both other axes) takes the middle of
// the u range of the surface's other corners (it stays when there is none);
// then the surface's u are all lowered by 1 when the larger share lies
// beyond u = 1.
void sphere_fix_polar_mapping(listitem *surfaces, int axis, const point3_t *centre);
// The heading of (x, y) in radians: 0 for (0, 0); pi/2 for y = 0 and x < 0,
// -pi/2 for y = 0 and x > 0; else pi - atan(x / y) for y < 0, -atan(x / y)
// for y > 0. z is unused.
float xyztoh(float x, float y, float z);
// The heading of (x, z) by the rule of xyztoh, and the pitch
// atan(y / |(x, z)|) (+-pi/2 by the sign of y when x and z are 0; 0 for the
// zero vector), both in radians.
void xyztohp(float x, float y, float z, float *heading, float *pitch);
// The polar angle of (x, y), counter-clockwise from the positive x axis, as
// a fraction of a full turn in [0, 1). z is unused.
// Side effects: prints "at %f %fdegs" with the angle in radians and degrees.
float xyztoangle(float x, float y, float z);

// ===========================================================================
// texcoord_undo.cpp: the texture-coordinate undo record
// ===========================================================================

// The undo record of an edit of texture coordinates in place. It is made
// before the edit and saves the u and v of every corner of the surfaces and
// of every listed corner; the caller then makes the change (execute does
// nothing). Undo puts the saved values back; the first undo also saves the
// values it found, which every redo puts back. Geometry and selection are
// never touched, and the record is never aborted except when memory runs
// out while saving.
//
// The record points at the corner records themselves, so they must stay
// alive and in their surfaces while it exists: every newer step must give
// back the same corner records when it is undone (or clear older records).
class UndoableChangeTextureCoords : public Undoable {
public:
    // Either list may be NULL; both stay the caller's (the record keeps its
    // own copies of the links).
    UndoableChangeTextureCoords(listitem *surfaces, listitem *corners);
    ~UndoableChangeTextureCoords() override;
    void execute() override;
    // Redraws every view.
    void undo() override;
    // Redraws every view.
    void redo() override;

private:
    // Prepends the current u and v of every corner of the surfaces (in
    // list order, each in corner order) and then of every listed corner to
    // *out, so the list holds them in the reverse of that walk; a corner
    // reached twice is saved twice. Results: false when memory ran out
    // (*out is then freed and empty).
    bool record_texture_coords(listitem **out);

    listitem *before = nullptr;   // saved coordinates before the edit
    listitem *surfaces = nullptr; // Surface*, the record's links
    listitem *corners = nullptr;  // svertex_t*, the record's links
    listitem *after = nullptr;    // saved coordinates found by the first undo
};

extern "C" {
// Pushes an UndoableChangeTextureCoords for the surfaces and corners under
// name; call it before changing their coordinates. The lists stay the
// caller's. Results: add_undoable's (1 pushed, 0 not).
int add_undo_texture_coords(const char *name, listitem *surfaces, listitem *corners);
}

// ===========================================================================
// extrude.cpp: extrusion
// ===========================================================================

// Extrusion sweeps every boundary edge of the whole surfaces the selection
// stands for into walls of quads, one per section, closes the far end with
// a moved copy of each surface (preference extrude_cap_end) and takes the
// surfaces away (extrude_delete_original), as one undoable step "extrude";
// extrude_flip_cap reverses the caps and walls. A wall corner runs
// (A0, B0, B1, A1) along the source's edge A -> B, so walls face the way the
// caps and the neighbouring surfaces do. The caps are then the selection,
// in surface mode: from group or object mode the switch is a step of its
// own, pushed first, so two undos lead back. Sections below 1 are refused
// with a status message and push nothing. No whole surface selected, or no
// edge on the boundary of the selection (a closed shell), is a message box
// and no step.

// vorl extrude_dist x y z sections: along the vector; every wall vertex
// lands on the object's vertex exactly there when there is one.
// Results: add_undoable's (1 extruded, 0 not).
int selected_extrude_dist(float x, float y, float z, int sections);
// vorl extrude_normal_dist distance sections (truncated toward zero): the
// far copy of each vertex lies distance away from it along the unit sum of
// the normals of the walls and caps that use the copy (each carries its
// source surface's normal), ring k at k / sections of that; every ring
// vertex is new, never one already there. Nothing whole selected:
// "extrude along normals: no whole surfaces selected" and nothing else.
// Results: as above.
int selected_extrude_normal_dist(float distance, float sections);
// The interactive extrude of the view's drag: sweeps the selection along
// end - start in the given number of sections as one undoable step.
// Returns 0 when the step could not be made ("extrude cancelled"; refused
// sections only give their own message).
int extrude_selected(point3_t *start, point3_t *end, int sections);

// Sweeps the edge of the source surface from corner a to corner b along the
// vector: for k = 1 .. sections a wall (A(k-1), B(k-1), B(k), A(k)), or with
// flip (A(k-1), A(k), B(k), B(k-1)), whose ring k lies at k / sections of the
// vector (the last exactly at it) on the object's vertex exactly there, else
// a new one prepended to the object and appended to *vertices_out. Each wall
// copies the source's properties as a polygon, corners at (0, 0), and is
// prepended to the object and to *surfaces_out. Results: the sections made;
// 0 for sections below 1 or a NULL argument (nothing made).
int extrude_surface_edge(VorlObject *object, Surface *source, svertex_t *a, svertex_t *b,
                         point3_t *vector, int sections, int flip, listitem **surfaces_out,
                         listitem **vertices_out);
// For each surface, a copy moved by the vector inside its object (corners
// reversed with flip): each corner on the object's vertex exactly there,
// else on a new one appended to the object and to *vertices_out. Results: a
// new list of the copies (last made first), each prepended to its object.
listitem *extrude_cap_end(listitem *surfaces, point3_t *vector, int flip, listitem **vertices_out);
// A new list (in reverse order of the surfaces) of new surfaces, in no
// object, with each source's properties and a corner at (0, 0) on the
// vertex of new_vertices at the position each source corner's vertex has in
// old_vertices (corners whose vertex is not found there are left out).
listitem *copy_surfacelist(listitem *surfaces, listitem *old_vertices, listitem *new_vertices);
// For each edge V1 -> V2 of each surface (no closing edge for an open line),
// with N1 and N2 the vertices of new_vertices at the positions V1 and V2
// have in old_vertices: a new surface, in no object, with the source's
// material and corners V2, N2 (unless at V2's point), N1, V1 (unless at N1's
// point), all at (0, 0), so an edge whose end stays gives a triangle.
// Results: a new list of them, last made first.
listitem *create_link_surfaces(listitem *surfaces, listitem *old_vertices, listitem *new_vertices);
// A new list of full copies of the vertices, in order (position, flags,
// owner, numbers, weights), each moved by minus the offset; in no object's
// list.
listitem *copy_pointlist(listitem *vertices, point3_t *offset);
// 1 when the list is empty or every vertex has the first one's owner.
int vertices_owned_by_same_object(listitem *vertices);
// 1 when a and b are consecutive corners of the surface (either way round;
// last and first too, except for an open line).
int surface_points_are_linked(Surface *surface, Vertex *a, Vertex *b);
// surface_points_are_linked over the surfaces the world itself holds.
int points_are_joined(Vertex *a, Vertex *b);

// ===========================================================================
// Surface division and edge edits: replace_surfaces.cpp, edge_flip.cpp,
// divide_surfaces.cpp, divide_edges.cpp, corner_neighbours.cpp
// ===========================================================================

// The undo record that swaps surfaces for others: the i-th new surface
// takes the place of the i-th old one in the old one's object (put at the
// head of its list). Execute (and redo) makes the swap and selects the new
// surfaces, undo swaps back and selects the old ones; both recompute the
// normals of the part-selected objects, redraw and refresh the interface.
// The record owns both lists' links and the surfaces that are out of the
// scene: the old ones while done is 1, the new ones (not yet in any object
// when the record is made) while it is 0.
class UndoableReplaceSurfaces : public Undoable {
public:
    // Takes both lists (same length; new surfaces in no object yet).
    UndoableReplaceSurfaces(listitem *old_surfaces, listitem *new_surfaces);
    ~UndoableReplaceSurfaces() override;
    void execute() override;
    void undo() override;

    listitem *old_surfaces = nullptr; // Surface*
    listitem *new_surfaces = nullptr; // Surface*
    int done = 0;                     // 1 while the new surfaces are in the scene

private:
    // Each surface of from leaves its object and the matching one of to
    // takes its place; then to is selected.
    static void swap(listitem *from, listitem *to);
};

// vorl flip_edge: two selected triangles of one object that share an edge
// become the two triangles over the other diagonal, each keeping its
// turning sense, as one undoable step "flip edge". Refusals (dialogs or a
// status message) push nothing. Results: 1 when flipped, else 0.
int selected_flip_edge();

// vorl surface_subdivide: the selected edges get a vertex at their middle
// (in every surface bordering them), and every selected surface of more
// than 5 corners then becomes quads around a new vertex at its centre
// (an odd corner count closes with a triangle), as one undoable step
// "divide surfaces"; "surfaces divided: %d" counts the selected surfaces.
// Refused, with a status message and nothing changed: no edge or no whole
// surface selected, a zero-length selected edge or a selected polygon of
// no area, a surface that would pass kMaxSurfaceCorners.
// Results: add_undoable's (1 divided, 0 not).
int selected_subdivide_surfaces();

// vorl divide_edge: the edge between the two selected vertices is split at
// its middle in every triangle using it, each triangle becoming two, as
// one undoable step "divide edge"; the new vertex is then selected.
// Results: add_undoable's (1 divided, 0 not).
int selected_divide_edges();

// Splits the edge a-b of a triangle at its middle: the triangle leaves its
// object (appended to *removed_surfaces) and two triangles with its
// properties take its place (prepended to the object and appended to
// *added_surfaces); the vertex there is the object's own when one lies
// exactly at the middle, else a new one (appended to *added_vertices).
// removed_vertices is not used. Refusals print a line (a quad silently).
// Results: 1 when divided, else 0.
int surface_divide_edge(Surface *s, Vertex *a, Vertex *b, listitem **added_vertices,
                        listitem **added_surfaces, listitem **removed_vertices,
                        listitem **removed_surfaces);

extern "C" {
// The corner after the first corner at v (the first after the last); NULL
// when the surface has no corner at v.
svertex_t *surface_get_next_svertex(Surface *s, Vertex *v);
// The corner before the first corner at v (the last before the first);
// NULL when none.
svertex_t *surface_get_previous_svertex(Surface *s, Vertex *v);
// The corner after the corner record c itself (the first after the last);
// NULL when c is not one of the surface's.
svertex_t *surface_get_svertex_after(Surface *s, svertex_t *c);
}
