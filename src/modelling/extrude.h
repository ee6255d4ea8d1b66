// extrude.h: extrusion, along a path too, and spline resampling of surfaces
#pragma once

#include "model/plugin_api.h"

#include <vector>

class ObjectEnds;
struct Vertex;
class VorlObject;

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
// Returns 0 when the step could not be made: the status line then gives the
// cause a box told, or "extrude cancelled" when the user broke it off.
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
// extrude_surface_edge over many edges along one vector: the vertices made
// by one sweep are found by the next ones, and the vertex index of each
// object is built once for the whole run, so that it stays linear in the
// size of the object. Each wall goes to the head of *surfaces_out, each
// vertex made to the end of *vertices_out.
class EdgeSweeper {
public:
    EdgeSweeper(const point3_t &vector, listitem **surfaces_out, listitem **vertices_out);
    ~EdgeSweeper();
    EdgeSweeper(const EdgeSweeper &) = delete;
    EdgeSweeper &operator=(const EdgeSweeper &) = delete;
    // As extrude_surface_edge. Results: the sections made.
    int sweep(VorlObject *object, Surface *source, svertex_t *a, svertex_t *b, int sections,
              int flip);

private:
    struct Rings;
    Rings *rings_;
    point3_t vector_;
    listitem **surfaces_out_;
};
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
// surface_spline.cpp: quadratic B-spline resampling of surfaces
// ===========================================================================

// Each surface's corner polygon is the control polygon of a uniform
// quadratic B-spline; the corners are replaced by points sampled on it,
// steps per segment (preference spline_steps), at u = i / steps. A closed
// surface (polygon or closed line) of n corners gets n x steps corners, an
// open line (n - 2) x steps + 2 whose ends stay where they were. Every new
// corner has its own new vertex at texture coordinates (0, 0).

// Appends to *list steps new vertices (no owner) sampled on the segment
// over p0, p1, p2: u = 0 is the middle of p0 and p1, u = 1 that of p1 and
// p2 (not sampled). Nothing for steps below 1.
void splinepoints(Vertex *p0, Vertex *p1, Vertex *p2, int steps, listitem **list);
// The corner count splining the surface with steps gives; 0 for fewer than
// 2 corners or steps below 1.
long surface_spline_corner_count(Surface *surface, int steps);
// Splines the surface with prefs.spline_steps: its owner (object_of_surface;
// object is not used) receives the new vertices, prepended, and loses the
// old ones no other of its surfaces uses. Results: 1; 0, changing nothing,
// for fewer than 2 corners, no owner, steps below 1 or a result of more than
// kMaxSurfaceCorners corners.
int surface_spline(Surface *surface, VorlObject *object);
// vorl surface_spline: splines the whole surfaces the selection stands for
// as one whole-world undoable step "spline", then selects them again.
// Refused with a status message and nothing pushed: nothing whole selected
// ("spline: no whole surfaces selected"), spline_steps below 1, a surface
// whose result would exceed kMaxSurfaceCorners; no surface of 2 or more
// corners only reports "surfaces splined: 0".
// Results: 1 when surfaces were splined, else 0.
int spline_selected();

// ===========================================================================
// extrude_path.cpp: extrusion of a profile along a path
// ===========================================================================

// Vector helpers of the sweep, in double precision.
// out = b - a (the vertices' positions).
void eap_get_vector(Vertex *a, Vertex *b, point3_t *out);
// p . q and |p|.
double eap_get_vector_product(const point3_t *p, const point3_t *q);
double eap_get_vector_length(const point3_t *p);
// out = p x q, unit length unless zero; nothing for a NULL out.
void eap_get_vector_axis(const point3_t *p, const point3_t *q, point3_t *out);
// (p . q) / (|p| |q|); 0 when either is zero. The V form takes the
// vertices' positions as the vectors.
double eap_get_vector_cos_angle(const point3_t *p, const point3_t *q);
double eap_get_vector_cos_angleV(Vertex *a, Vertex *b);
// Swaps rows i and j of a matrix of 4 columns. Results: 1.
int eap_matrix_xlines(double matrix[][4], int i, int j);
// Solves the 3 x 3 system of the augmented matrix by elimination with row
// pivoting, the solution left in the last column. Results: 1; 0 for a
// singular system (the matrix is then partly reduced).
int eap_calc_utri(double matrix[3][4]);

// Vertex lists of the sweep: new lists of new vertices in no object, which
// the caller frees with vorl_vertexlist_free.
// One vertex at each corner of the surface, in corner order.
listitem *eap_vtx_list_from_surface(Surface *surface);
// out = the mean position of the list's vertices ((0, 0, 0) for none).
void eap_vtx_list_get_centre(listitem *list, point3_t *out);
// Appends a new vertex at each listed position to the object. The second
// form appends behind ends the caller keeps, so that ring after ring is
// added without walking the object's list, and pushes each new vertex onto
// *added (may be NULL). Results: the vertices added.
void eap_vtx_list_add_to_object(VorlObject *object, listitem *list);
int eap_vtx_list_add_to_object(ObjectEnds &ends, listitem *list, std::vector<Vertex *> *added);
// Each position moved by d.
listitem *eap_vtx_list_move(listitem *list, const point3_t *d);
// The unit sum of the unit cross products (T[i] - centre) x (T[i+1] -
// centre) for consecutive points (the last and the first not paired);
// (0, 0, 0) when the points give no normal.
void eap_vtx_list_get_normal(listitem *list, const point3_t *centre, point3_t *out);
// Each position turned about the line through centre along the unit axis,
// right-handed, by the angle of the cosine (taken within -1 ... 1), so up
// to a half turn.
listitem *eap_vtx_list_rotate(listitem *list, const point3_t *centre, const point3_t *axis,
                              double cosine);
// A new vertex at the point of line a -> b nearest to line c -> d; at b
// when the lines are parallel (or either is a point).
Vertex *vtx_line_intersection(const Vertex *a, const Vertex *b, const Vertex *c, const Vertex *d);
// vtx_line_intersection of the lists' vertices taken in step, up to the end
// of the shortest list.
listitem *eap_eap_vtx_list_get_intersection(listitem *l1, listitem *l2, listitem *l3,
                                            listitem *l4);

// vorl extrude_along_path: the two selected objects, in selection order
// the profile and the path, each a polygon object (or a group that holds
// its surface) of one surface and no children. The profile is turned to face along the path's first segment
// (the sweep starts where the profile lies; only the path's segment vectors
// count), carried along each segment and turned at each corner by the
// whole turn, with a mitred ring where the incoming and outgoing sweeps
// meet: the ring lies in the plane that bisects the corner, so the tube
// holds the profile's area times the path's length. Ring k holds new
// vertices k * n ... k * n + n - 1 of a new object "object" (n profile
// corners), consecutive rings joined by quads, around the closing edge too
// unless the profile is an open line. An open path
// gives a ring at each end and at each inner corner; a closed one (a
// polygon or closed line) a ring at every corner, the last joined to the
// first so the tube closes. No end caps. The object joins the world as one
// undoable step "Extrude along path" and is selected.
// Refused with a dialog, a line on standard error and nothing changed: not
// two objects selected, an object of other than one surface or with
// children or not a polygon object, a path of fewer than 3 corners, a
// profile of fewer than 2, a path with a segment of no length (repeated
// points) or one that turns back on itself (straight back, or so nearly
// that the mitre would reach more than a thousand times as far along the
// segments as the profile reaches across the turn).
// Results: 1 when the object was added, else 0 (the command answers "").
int vorl_extrude_along_path();
