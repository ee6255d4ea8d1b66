// divide.h: surface division and edge edits
#pragma once

#include "model/plugin_api.h"
#include "modelling/modify_geometry.h"
#include "shell/undo.h"

struct Vertex;
class VorlSelection;

// The undo record that swaps surfaces for others: the i-th new surface
// takes the place of the i-th old one in the old one's object (put at the
// head of its list). A NULL new surface means the old one only leaves;
// a NULL old one needs its new one to carry its owner. Execute (and redo) makes the swap and selects the new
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
    // The old surfaces back in their places and the new ones out, from
    // wherever execute stopped.
    bool undo_partial() override;
    void undo() override;

    listitem *old_surfaces = nullptr; // Surface*
    listitem *new_surfaces = nullptr; // Surface*
    int done = 0;                     // 1 while the new surfaces are in the scene

private:
    // Each surface of from leaves its object and the matching one of to
    // takes its place; then to is selected.
    static void swap(listitem *from, listitem *to);

    // Taken at the first execute, so that undo gives back the lists and
    // the selection exactly, and redo the lists the swap made.
    VorlSelection *selection_before_ = nullptr;
    ListOrders order_before_;
    ListOrders order_after_;
    bool ordered_ = false; // order_before_ is taken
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
