// bevel.h: rings and fans in place of surfaces: bevel, spike, hole
#pragma once

#include "model/plugin_api.h"
#include "modelling/modify_geometry.h"

class VorlObject;

// Each command replaces every whole surface the selection stands for, as
// one undoable step whose execute fills the geometry record's lists; the
// new surfaces are then the selection (as the current select mode takes
// them). A surface that encloses no area (a line, a collinear outline) is
// left as it is; when that leaves nothing to do, nothing is pushed.

// Bevel (indent 0: inset bevel_indent, pushed out by bevel_out along the
// normal) or indent (1: inset indent_distance, no push). Undo name "bevel"
// or "indent".
class UndoableBevel : public UndoableModifyGeometry {
public:
    explicit UndoableBevel(int indent_mode) : indent(indent_mode) {}
    void execute() override;
    int indent;
};
// A fan of triangles to a tip spike_factor above the centre, along the
// unit normal. Undo name "spike surfaces".
class UndoableSpike : public UndoableModifyGeometry {
public:
    void execute() override;
};
// An inner ring of quads, hole_percent of the polygon's size about its
// centroid, the middle left open. Only polygons of 3 or more corners with
// an area get a ring and leave; the others stay and are counted in the
// status line. A negative hole_percent is refused with a dialog.
class UndoableMakeHole : public UndoableModifyGeometry {
public:
    void execute() override;
};

// Replaces s of obj by a cap and a quad per edge (s's corner k, corner k+1,
// cap corner k+1, cap corner k). Each corner that turns (see surface_rings.h)
// moves by push along the normal and inset along its bisector, inwards,
// also at a reflex corner; corners on a straight stretch take offsets
// interpolated between their settled neighbours. New vertices and surfaces
// go to the head of obj's lists and of *added_vertices / *added_surfaces,
// s leaves obj for the head of *removed_surfaces; removed_vertices is not
// used. Results: the cap; NULL, with nothing changed, for a surface without
// area (after printing "Surface bevel error: need a surface with non-zero
// area").
Surface *surface_bevel(VorlObject *obj, Surface *s, float inset, float push,
                       listitem **added_vertices, listitem **added_surfaces,
                       listitem **removed_vertices, listitem **removed_surfaces);
// Adds to obj a ring of quads between s's outline and a copy of it scaled
// by f about its centroid (inner texture coordinates scaled by f about
// 0.5, 0.5; quads reversed for f above 1), and with no_cap 0 a cap over
// the copy. s itself stays. The copies go in front of *added_vertices in
// corner order, the quads to the head of *added_surfaces; the cap only to
// obj. Results: the cap; NULL with no_cap 1, and, making nothing, for a
// surface that is not a polygon of 3 or more corners enclosing an area.
Surface *surface_make_hole(VorlObject *obj, Surface *s, float f, int no_cap,
                           listitem **added_vertices, listitem **added_surfaces);

// vorl surface_bevel, surface_indent, surface_spike, surface_make_hole (and
// the keys B and I). Results: add_undoable's (1 done, 0 not).
int selected_surfaces_bevel();
int selected_surfaces_indent();
int selected_spike_surfaces();
int selected_surfaces_make_hole();
