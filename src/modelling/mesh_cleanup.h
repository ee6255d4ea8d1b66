// mesh_cleanup.h: triangulating, combining, flattening and optimising surfaces, inserting vertices
#pragma once

#include "model/plugin_api.h"
#include "modelling/modify_geometry.h"

class VorlObject;

// ===========================================================================
// triangulate_command.cpp: the triangulate command (the algorithm is
// model/triangulate.cpp)
// ===========================================================================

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
// Mesh clean-up: combine_surfaces.cpp, flatten_surfaces.cpp,
// insert_vertex.cpp, optimize.cpp
// ===========================================================================

// Merges the selected surfaces of one object that share edges into one
// polygon along their outline, which becomes the selection; vertices only
// they used leave the object. Refused with a dialog (nothing pushed): no
// edges, fewer than two surfaces, surfaces of several objects, surfaces not
// all connected across selected edges, no outline, an outline that is not
// one simple loop (a vertex of three or more outline edges, or a hole).
class UndoableCombineSurfaces : public UndoableModifyGeometry {
public:
    void execute() override;
};
// Puts a vertex at the middle of each selected edge into every surface
// bordering it (the object's vertex already there, else a new one); in
// vertex mode the new vertices join the selection.
class UndoableInsertVertex : public UndoableModifyGeometry {
public:
    void execute() override;
};

// vorl combine_surfaces (and the key C): "combine surfaces".
// Results: add_undoable's (1 combined, 0 not).
int selected_combine_surfaces();
// vorl insert_vertex: "insert vertex". Results: as above.
int selected_insert_vertex();
// vorl flatten_surfaces: moves every corner of the whole selected surfaces
// onto the plane through the mean of their centres with the mean of their
// normals, as the vertex-position step "flatten". Nothing selected only
// says so. Results: 1 flattened, 0 not.
int selected_flatten_surfaces();
// vorl optimize: merges the vertices at exactly equal positions in each
// selected object's tree, as the whole-world step "optimize vertices".
// Results: the number of vertices removed.
int optimize_selected();
// vorl optimize_surfaces: removes duplicate surfaces (the same vertices in
// any order), one-corner surfaces and two-corner polygons, and then objects
// left with no vertices and no children, from each selected tree as the
// whole-world step "optimize surfaces". Lights, joints and cameras stay at
// any depth. Results: the number of surfaces removed.
int selected_optimize_surfaces();

extern "C" {
// Merges every vertex of the object's tree onto the first vertex of its
// object's list at exactly its position (-0 equals +0; a NaN equals
// nothing), then drops repeated corners. Results: the vertices removed.
int object_optimize(VorlObject *object);
// The clean-up of optimize_surfaces on the object's tree. *deleted becomes
// 1 when the object itself was deleted (do not touch it again), else 0.
// Results: the surfaces removed.
int object_optimize_surfaces(VorlObject *object, int *deleted);
// n . p - n . q.
float distance_from_plane(point3_t p, point3_t n, point3_t q);
// 1 when a and b have the same corner vertices with the same multiplicity,
// in any order; else 0.
int surface_compare(Surface *a, Surface *b);
// surface_optimize on each of the object's surfaces. Results: the sum.
int object_optimize_surface_vertices(VorlObject *object);
// Does nothing. Results: 0.
int object_delete_marked_vertices(VorlObject *object);
// Prints the object's surfaces and each corner whose vertex is not in the
// object, whose surface then takes material 11.
void vorl_object_check_integrity(VorlObject *object);
}
