// primitives.h: primitive shapes
#pragma once

#include "model/plugin_api.h"

class ObjectEnds;
class VorlObject;

// Each builder either makes a new ordinary object (the caller's, not in the
// scene) or adds a shape to the object it is given and returns that object;
// none touches the world, the selection or the undo stack. NULL when memory
// runs out or for a NULL object, and, after made_counts_fit's dialog
// (model/count_bounds.h), when the count preferences would make a block,
// sphere or mesh of more surfaces or vertices than one step makes; the other
// shapes stay within it at any count their own bounds allow. "code" is a view's projection code: 0 front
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

// The surfaces and vertices a shape makes with the preferences as they
// stand, for a reader that bounds many shapes before it makes one.
struct ShapeMade {
    double surfaces;
    double vertices;
};
// What object_add_sphere_view makes.
ShapeMade sphere_view_made();
// What object_add_cylinder_view makes with those ends closed.
ShapeMade cylinder_view_made(int cap_a, int cap_b);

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
