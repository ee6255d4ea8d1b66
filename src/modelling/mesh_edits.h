// mesh_edits.h: mesh edits on a few selected items
#pragma once

#include "model/plugin_api.h"
#include "modelling/modify_geometry.h"
#include "shell/undo.h"

struct Vertex;
class VorlSelection;

// vorl quad_from_triangle_pair: two selected triangles of one object that
// share an edge become one quad over their outline (the first one's
// properties), as one undoable step "quadrangulate" that takes both out
// and puts the quad in; "Quad created". Refusals (dialogs, or a status
// message when the two do not share exactly two vertices) push nothing.
// Results: 1 when made, else 0.
int selected_quad_from_triangle_pair();

// Cuts each surface holding two selected vertices that are not neighbours
// in it into two along the line between them; the selection stays.
// Refused with a dialog when no surface has a selected vertex, or when a
// surface holds three or more selected vertices, or two neighbours, or
// none holds two.
class UndoableSliceSurfaces : public UndoableModifyGeometry {
public:
    void execute() override;
};
// vorl surface_slice: pushes an UndoableSliceSurfaces as "slice surface".
// Results: add_undoable's.
int selected_slice_surface_across_vertices();
// Replaces the surface in its object by two with its properties: the
// corners from first's up to second's, and from second's up to first's
// (both cyclically, the cut vertices in both), put at the head of the
// object's surfaces and of *added_surfaces; the surface leaves its object
// for the head of *removed_surfaces. Results: 1; 0, changing nothing, when
// it has no owner or no corner at first or at second.
int slice_surface(Surface *s, Vertex *first, Vertex *second, listitem **added_surfaces,
                  listitem **removed_surfaces);
extern "C" {
// 1 when the surface has corners after and before first's (cyclically) and
// second is at one of them, else 0.
int vorl_surface_vertices_are_adjacent(Surface *s, Vertex *first, Vertex *second);
}

// Fills the corner between two selected border edges (three selected
// vertices, vertex mode) with a quad over their ends and a new vertex
// halfway between the two outer ends, running against the first edge's
// surface; the new vertex is then selected. Refusals are dialogs.
class UndoableCreateQuad : public UndoableModifyGeometry {
public:
    void execute() override;
};
// vorl create_quad: pushes an UndoableCreateQuad as "create quad".
int selected_create_quad_from_three_vertices();

// Builds on each selected edge (vertex mode) a quad against the edge's
// first surface whose far edge lies on the edge itself, over new vertices
// (one per edge end, shared between touching edges), which become the
// selection. Refusals are dialogs.
class UndoableExtrudeEdges : public UndoableModifyGeometry {
public:
    void execute() override;
};
// vorl extrude_edges: pushes an UndoableExtrudeEdges as "extrude edges".
int selected_extrude_edges();

// Welds the vertices the selection stands for: in each object, taking them
// in turn, every later one closer than 5e-7 on each axis to one that was
// not welded itself joins it. A surface that uses both loses its corners at
// the joining vertex (a triangle may be left with two corners); any other
// has them moved to the one joined. Every surface using a vertex of the set
// is replaced by a copy that takes the change, and every vertex of the set
// that no surface uses afterwards leaves its object (also one no surface
// used before). Nothing to weld is refused with a dialog.
// The record owns the old surfaces and the removed vertices while undone
// is 0, the new surfaces while it is 1.
class GbxUndoableWeld : public Undoable {
public:
    ~GbxUndoableWeld() override;
    // Aborts, pushing no step, when no vertex would be welded or removed.
    void execute() override;
    // Everything back as it was, from wherever execute stopped.
    bool undo_partial() override;
    void undo() override;
    void redo() override;

    unsigned char undone = 0;
    listitem *new_surfaces = nullptr;     // Surface*, the copies
    listitem *old_surfaces = nullptr;     // Surface*, at the same places
    listitem *removed_vertices = nullptr; // Vertex*
    ListOrders order_before;              // of the objects welded in
    ListOrders order_after;
    bool ordered = false; // order_before is taken
    // The selection before the weld, which undo gives back item for item
    // (the removed vertices with their order numbers).
    VorlSelection *selection_before = nullptr;
};
// vorl weld_vertices: "weld : nothing selected" for an empty selection,
// else pushes a GbxUndoableWeld as "weld vertices". Results: add_undoable's.
int command_weld_selected_vertices();

// vorl calc_surface_area: a dialog with the number of whole selected
// surfaces and the sum of their areas; "calculate area: no whole surfaces
// selected" when there is none. Results: 1 when shown, 0 when refused.
int selected_calc_area();
