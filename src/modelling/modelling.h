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

// ===========================================================================
// texture_mapping.cpp: automatic texture mapping
// ===========================================================================

// ===========================================================================
// texcoord_undo.cpp: the texture-coordinate undo record
// ===========================================================================
