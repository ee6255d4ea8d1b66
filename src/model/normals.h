// normals.h: normals and their refresh
#pragma once

#include "model/plugin_api.h"

class VorlObject;

// Every change marks what it touched: Vertex::dirty (the position moved),
// Surface::needs_recalc (the corners changed), VorlObject::geometry_changed
// (vertices or surfaces added, removed or reordered) or
// VorlObject::normals_dirty (recalculate everything, e.g. a new crease
// angle). VorlObject::refresh then recalculates only what is marked.
//
// VorlObject methods (declared in the class):
// - refresh(): geometry_changed becomes subdivisions_dirty; a subdivided
//   object with a current cache re-positions its copies; with normals_dirty
//   every normal of the tree is recalculated (and the flag cleared), else
//   the marks of this object are spread and the marked normals of it and of
//   the copy it shows recalculated; then each child is refreshed the same way.
// - calc_all_normals_force(): calc_surface_normals_force, then
//   calc_vertex_normals_force; object flags stay.
// - calc_surface_normals_force(): surface_calc_normal on every surface of
//   the tree.
// - calc_vertex_normals_force(): every corner normal of the tree: crease 0
//   flat, crease 180 one normal per vertex, otherwise smoothed across
//   neighbours within the crease angle (dirty flags then cleared).
// - dirty_affected_surfaces_and_vertex(): every surface at a dirty vertex
//   gets needs_recalc and every vertex of those surfaces becomes dirty (this
//   object only; the vertices dirtied here spread no further).
// - calc_dirty_surface_normals(clear): recalculates the surfaces marked
//   needs_recalc; with clear 0 they stay marked.
// - calc_dirty_vertex_normals(clear): the corner normals at dirty vertices;
//   with clear 1 those vertices are made clean.
// - calc_dirty_normals(clear): both of the above on the object, the copy it
//   shows (vorl_object_shown_subdivision) and every descendant; clear also
//   clears normals_dirty.
// - recalc_affected_normals_after_vertex_moves(): spreads the marks and
//   recalculates the marked normals, object by object through the tree.
// - refresh_subdivision(): for the object and each descendant whose copies
//   are current (neither subdivisions_dirty nor geometry_changed), the
//   copies are re-positioned from their weights and the moved normals of
//   copy the views show recalculated.
// - update_subdivision_vertex_positions() /
//   update_subdivision_marked_vertex_positions(): re-positions every (every
//   marked) vertex of the current copies of the tree; no normals.
//
// Side effects of all of them: the vertices' index words are used as
// scratch space (left NULL).

// The surface's centre (mean of its corner positions) and unit normal:
// the sum over consecutive corner triples of (P1 - P0) x (P2 - P0), with
// each P a position plus its drag offset, or where that sum points against
// the turning of the corners (a concave polygon) or vanishes, their vector
// area (SurfaceNormalSum, corner_smoothing.h); counter-clockwise corners
// face the viewer. Clears needs_recalc. Fewer than 3 corners: normal and centre
// stay. A degenerate surface gets the normal (0, 0, 0).
extern "C" {
void surface_calc_normal(Surface *surface);
// Sets (1) or clears (0) the dirty flag of every corner's vertex.
void surface_set_vertices_dirty(Surface *surface, int dirty);
// object->refresh().
void vorl_object_refresh(VorlObject *object);
// object->refresh() (a refresh of the marked normals only; the forced form
// is object_calc_normals_force, in vorl_plugin.h).
void object_calc_normals(VorlObject *object);
// refresh on each object of the list.
void objectlist_calc_normals(listitem *objects);
void vorl_objectlist_refresh(listitem *objects);
// object_calc_normals_force on each object of the list.
void objectlist_calc_normals_force(listitem *objects);
// object->refresh_subdivision().
void vorl_object_refresh_subdivision(VorlObject *object);
void vorl_objectlist_refresh_subdivisions(listitem *objects);
// Every surface of the object's current copies that has a proxy takes the
// proxy's material, shading and two-sidedness.
void vorl_object_refresh_subdivision_material(VorlObject *object);
} // extern "C"

// Frees the scratch the smoothing keeps between calculations (it keeps the
// size of the largest object seen, for the next refresh of a drag): after
// a one-off calculation such as that of a file just read, nothing reuses it
// soon.
void release_normals_scratch();

// The normals that moving an object's dirty vertices changes, ready to be
// taken again after every move (a drag's preview): the surfaces marked
// needs_recalc and the corners at dirty vertices of the object alone (not
// its copies or children), as they are when it is made. recalc gives what
// calc_dirty_surface_normals and calc_dirty_vertex_normals (without
// clearing) give, walking only those. Valid while the object's surfaces and
// corners stay as they were.
class NormalsPatch {
public:
    explicit NormalsPatch(VorlObject *object);
    ~NormalsPatch();
    NormalsPatch(const NormalsPatch &) = delete;
    NormalsPatch &operator=(const NormalsPatch &) = delete;
    // 1 when there is nothing to recalculate.
    int empty() const;
    void recalc();

private:
    struct Data;
    Data *data_;
};
