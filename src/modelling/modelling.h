// modelling.h: records and cross-file declarations of the modelling operations.
#pragma once

#include "model/model.h"
#include "shell/shell.h"
#include "modelling/exact_predicates.h"

#include "modelling/incremental_hull.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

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
// The order of the vertex and surface lists of some objects at one moment,
// so that an undo or redo can give the lists that order back.
class ListOrders {
public:
    void take(const std::vector<VorlObject *> &objects);
    std::vector<VorlObject *> objects() const;
    // Puts each object's list in the taken order when it holds exactly the
    // items it held then; otherwise leaves it as it is. Linear.
    void put_back() const;

private:
    struct Lists {
        VorlObject *object;
        std::vector<Vertex *> vertices;
        std::vector<Surface *> surfaces;
    };
    std::vector<Lists> lists_;
};

class UndoableModifyGeometry : public Undoable {
public:
    UndoableModifyGeometry() = default;
    ~UndoableModifyGeometry() override;
    // Takes the change back; restored items go back to their places in
    // the objects that had something selected when the selection was
    // recorded, and to the head of their objects' lists elsewhere, the
    // list's last item foremost.
    void undo() override;
    // Puts the change back the same way, in the order the change left.
    void redo() override;

    // Stores a new snapshot of the current selection as the selection
    // before, and the order of the vertex and surface lists of the objects
    // that have something selected. Results: the snapshot (the record's).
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

    ListOrders order_before_;
    ListOrders order_after_; // taken at the latest undo
};

// A surface and the corner list that is not in it at the moment.
struct svlist_backup_t {
    Surface *surface;
    listitem *corners; // svertex_t*, owned
};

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
// mirror.cpp: flipping the selection about its centre
// ===========================================================================

// Flips what the selection stands for (as a scale acts on it: vertex mode
// the selected vertices, surface mode those of the selected surfaces,
// object mode each selected object's own vertices and centre, group mode
// the selected trees) about the centre of the selection box along one axis
// (0 x, 1 y, 2 z). A reflection turns surfaces inside out, so every surface
// whose corners were all flipped gets its corner order reversed and keeps
// facing the way it did. The record takes its vertices, surfaces and
// centre at the first run and keeps the positions it replaced: undo puts
// them back bit for bit, redo flips again.
class UndoableMirror : public Undoable {
public:
    explicit UndoableMirror(int axis) : axis(axis) {}
    void execute() override;
    void undo() override;
    void redo() override;

    int axis;

private:
    void flip();
    void finish();

    std::vector<Vertex *> vertices_;
    std::vector<VorlObject *> objects_; // whose centres flip too
    std::vector<point3_t> locs_;        // their centres before
    std::vector<Surface *> reversed_;
    std::vector<VorlObject *> owners_;  // to refresh
    point3_t centre_ = {0, 0, 0};
    KeptPositions before_;
};

// vorl mirror axis: pushes an UndoableMirror as "flip X", "flip Y" or
// "flip Z". An axis outside 0-2 is refused ("mirror: axis must be 0, 1 or
// 2"), nothing selected only says "nothing selected"; neither pushes.
// Results: add_undoable's (1 flipped, 0 not).
int selected_mirror(int axis);

// ===========================================================================
// Restructuring: unweld.cpp, merge_objects.cpp, create_surface.cpp,
// fragment.cpp, cut_away.cpp, remove_surfaces.cpp
// ===========================================================================

// The listed objects without the world and without those that lie below
// another listed object, in list order: stripping or fragmenting an object
// takes its whole tree, so a listed descendant would be reached twice.
// Results: a new list, the caller's (the items stay).
listitem *objectlist_without_listed_descendants(listitem *objects);

// Puts every vertex and surface of from and of all its descendants at the
// head of to's lists (to owns them then; corners, texture coordinates and
// shared vertices stay as they are), then deletes from with its emptied
// tree; an emptied parent goes too, as object_delete does. A from that is
// not alive (a cascade took it already) is left alone.
void strip_object(VorlObject *from, VorlObject *to);
// As strip_object, but merging by position: every corner of from's tree is
// moved to to's vertex exactly at its point (made at the head of to's
// vertices when there is none), the surfaces go to the head of to's
// surfaces and from's vertices are freed. The second form keeps an index of
// to's vertices across calls, for a caller that gathers many objects into
// one; the index must have been built over to.
void strip_object_reuse_vertices(VorlObject *from, VorlObject *to);
void strip_object_reuse_vertices(VorlObject *from, VorlObject *to, VertexAtPoint &index);

// vorl unshare_vertices: every selected vertex used by two or more surfaces
// stays with one of them (the last in its object's list); each other one
// gets a copy of it at the same point. One undoable step "unweld vertices";
// when no vertex is shared nothing is pushed. Shows "new vertices created:
// %d". Results: the number of new vertices.
int selected_unshare_vertices();
// vorl object_merge: the selected objects (two or more, no light) into one
// new object with the first one's properties, as one undoable step "merge";
// the new object becomes the selection. Results: 1 merged, 0 refused.
int selected_object_merge();

// The undo record of createsurface in one object: pushed after the surface
// was made; undo takes it out of its object, redo puts it back, and the
// record owns it while it is out.
class UndoableCreateSurface : public UndoableSelection {
public:
    explicit UndoableCreateSurface(Surface *made) : surface(made) {}
    ~UndoableCreateSurface() override;
    // Snapshot of the selection before, then the new surface selected.
    void execute() override;
    void undo() override;
    void redo() override;

    Surface *surface;
    int out = 0;
};
// vorl createsurface: a surface through the selected vertices in the order
// they were selected. In one object the surface is added to it ("create
// surface"); otherwise a new object with copies of the vertices holds it
// ("Create surface-object"). No vertex selected, or more than a surface can
// hold, is refused with a message and no step. Results: 1 made, 0 not.
int selected_create_surface();
// The surface of the object through the vertices in order, each corner with
// the texture coordinates of the vertex's corner in the last surface of the
// object's list that uses it ((0, 0) when none does), put at the head of
// the object's surfaces. Results: the surface; NULL when memory runs out.
Surface *create_surface_from_vertices(VorlObject *object, listitem *vertices);
// A new surface, in no object, with the properties of source and corners
// over the vertices and texture coordinates of the given ones, in order.
// Results: NULL when memory runs out.
Surface *surface_from_corners(Surface *source, std::initializer_list<svertex_t *> corners);

// ===========================================================================
// add_surfaces_undo.cpp, delaunay.cpp, delaunay_triangulation.cpp: the
// Delaunay triangulation of the selected vertices
// ===========================================================================

// The listed items (vertices or surfaces) grouped by owner, owners in
// first-seen order, each with a new list of its items (the caller frees
// them).
template <class Item>
std::vector<std::pair<VorlObject *, listitem *>> group_by_owner(listitem *items)
{
    std::vector<std::pair<VorlObject *, listitem *>> groups;
    std::unordered_map<VorlObject *, size_t> index;
    for (listitem *link = items; link; link = link->next) {
        auto *item = static_cast<Item *>(link->data);
        auto found = index.emplace(item->owner, groups.size());
        if (found.second)
            groups.push_back({item->owner, nullptr});
        list_add_item_head(&groups[found.first->second].second, item);
    }
    return groups;
}

// The undo record of surfaces already added to their objects when it is
// pushed: execute selects them; undo takes them out of their owners, redo
// puts them back at the heads of their owners' lists in the order they
// had. It keeps its own copy of the list and owns the surfaces while out.
class UndoableAddSurfaces : public UndoableSelection {
public:
    explicit UndoableAddSurfaces(listitem *added);
    ~UndoableAddSurfaces() override;
    void execute() override;
    void undo() override;
    void redo() override;

    listitem *surfaces; // Surface*
    int out = 0;
};

// The Delaunay triangles of points in the plane, each counter-clockwise, as
// triples of point numbers (positions in points). Built by the incremental
// hull of the points lifted onto a paraboloid, with exact signs; where four
// or more points lie exactly on one circle, the triangles over them are one
// of the valid choices. Duplicate positions: the first one processed is
// used; a point with a coordinate that is not finite gets no triangle.
// Results: false when no triangle exists (every point on one line, or
// fewer than three distinct positions). Throws std::bad_alloc.
bool delaunay_triangulate(const std::vector<exact::Point2> &points,
                          std::vector<std::array<int, 3>> &triangles);
// vorl delaunay: triangulates the selected vertices as seen along an axis
// (0: the x, y plane; 1: z, y; 2: x, z). Vertices of one object get the
// triangles over themselves ("create mesh", UndoableAddSurfaces, the new
// triangles selected); otherwise a new object with one copy of each
// position holds them ("create mesh", add_undoable_world_add_object) and a
// dialog explains why. Refused with a dialog and no step: an axis outside
// 0-2, fewer than 4 vertices, every point on one line or at one position.
// Results: 1 made, 0 not.
int selected_delaunay(int axis);

extern "C" {
// A new object per surface of the object's tree, each a child of the world
// at the head, with copies of the surface's vertices, the properties of the
// surface's object, and (distance not 0) moved by distance along the
// surface's normal; then the object is deleted with its tree (an emptied
// parent goes too). Results: a new list of the new objects, the last made
// first.
listitem *object_fragment(VorlObject *object, float distance);
}
// vorl object_fragment / object_explode: object_fragment over the selected
// objects (no light), as one undoable step "fragment" / "explode"; the new
// objects become the selection. Nothing selected pushes nothing.
// Results: the number of new objects.
int selected_object_fragment();
int selected_object_explode(float distance);

// vorl surface_create_object: a copy of the selection (clone_selected)
// joins the world and becomes the selection, and the selected whole
// surfaces are deleted with the vertices only they used, as one undoable
// step "cut away object". Nothing to copy pushes nothing. Results: 1 made,
// 0 not.
int selected_surfaces_create_object();

// The undo record of removesurface: its maker lists the surfaces on
// removed_surfaces; execute takes them out of their objects (vertices stay).
class UndoableRemoveSurfaces : public UndoableModifyGeometry {
public:
    void execute() override;
};
// vorl removesurface: the selected surfaces out of their objects as one
// undoable step "remove surfaces"; "no whole surfaces selected" when there
// is none. Results: 1 removed, 0 not.
int selected_remove_surfaces();

// ===========================================================================
// surface_attributes.cpp: material, shading, sides, type, facing and
// corner order of the selected surfaces
// ===========================================================================

// Each command takes the whole surfaces the selection stands for
// (vorl_selection_get_whole_surfaces_all) once, when it is given, and its
// record keeps that list: undo and redo act on the same surfaces whatever
// is selected by then. None selected, or a value out of range, is a status
// message and pushes nothing. After a change the owners of the surfaces
// are refreshed, every view redrawn and the scripts told (display_status).

// How a record reads, writes and announces one surface attribute.
struct SurfaceAttribute;

// The record of a change of one attribute: each surface's value before
// (taken by execute, in list order) and the value given. It owns its lists,
// never the surfaces.
class UndoableSurfacesSetAttribute : public Undoable {
public:
    UndoableSurfacesSetAttribute(const SurfaceAttribute &attribute,
                                 std::vector<Surface *> surfaces, int value);
    // Says what it does, sets the value, says how many surfaces took it.
    void execute() override;
    // Puts each old value back and says so.
    void undo() override;
    // Sets the value again, silently.
    void redo() override;

private:
    void set_all(int value);
    void refresh();

    const SurfaceAttribute &attribute;
    std::vector<Surface *> surfaces;
    std::vector<int> old_values;
    int value;
};

// The four attributes' records, under their undo names.
class UndoableSurfacesSetCol : public UndoableSurfacesSetAttribute {
public:
    UndoableSurfacesSetCol(std::vector<Surface *> surfaces, int material);
};
class UndoableSurfacesSetShading : public UndoableSurfacesSetAttribute {
public:
    UndoableSurfacesSetShading(std::vector<Surface *> surfaces, int smooth);
};
class UndoableSurfacesSetTwoSided : public UndoableSurfacesSetAttribute {
public:
    UndoableSurfacesSetTwoSided(std::vector<Surface *> surfaces, int twosided);
};
class UndoableSurfacesSetType : public UndoableSurfacesSetAttribute {
public:
    UndoableSurfacesSetType(std::vector<Surface *> surfaces, int type);
};

// Reverses the corner order of its surfaces; undo and redo reverse again.
class UndoableFlipNormals : public Undoable {
public:
    explicit UndoableFlipNormals(std::vector<Surface *> surfaces);
    void execute() override;
    void undo() override;

private:
    std::vector<Surface *> surfaces;
};

// Moves the first corner of each surface to the end; undo moves the last
// to the front.
class UndoableChangeVertexOrder : public Undoable {
public:
    explicit UndoableChangeVertexOrder(std::vector<Surface *> surfaces);
    void execute() override;
    void undo() override;

private:
    void rotate(void (*step)(Surface *));

    std::vector<Surface *> surfaces;
};

// vorl set_col index: palette index 0 to 65535, "set surface material".
// vorl surface_set_shaded flag: smooth when flag is not 0, "set surface
// shading". vorl surface_set_twosided flag: two-sided when flag is not 0,
// "set surface sides". vorl set_surface_type type: 0 polygon, 1 closed
// line, 2 line, "set surface type".
// Results: 1 when a step was pushed, else 0.
int selected_set_surface_col_index(int material);
int selected_set_surface_shading(int smooth);
int selected_set_surface_twosided(int twosided);
int selected_set_surface_type(int type);
// vorl surface_flip_normals: "flip normals". Results: as above.
int selected_flip_surface_normals();
// vorl surface_change_vertex_order: "change vertex order". Results: as
// above.
int selected_surface_change_vertex_order();
// The inverse of surface_change_vertex_order: the last corner goes to the
// front (fewer than 2 corners: nothing), with the same marks.
void surface_change_vertex_order2(Surface *surface);

// ===========================================================================
// texture_commands.cpp: texture, offset and repeat of the selected objects
// ===========================================================================

// Not undoable. The objects are those whose selected flag is set
// (vorl_selection_get_objects).

// vorl texture_set / set_texture id: object_texture_set on each selected
// object, then a redraw and the announcement "set texture"; also the texture
// chooser's. An id that is not registered is a status message and changes
// nothing. Results: 1 when set, else 0.
int selected_texture_set(int id);
// vorl selected_texture_off / set_no_texture: object_texture_clear on each
// selected object, a redraw and the announcement "clear texture".
int selected_texture_off();
// vorl set_texture_offsets x y / set_texture_repeats x y: on each selected
// object, without a redraw or an announcement; with no object selected
// (the selection's object count 0) "No objects selected" on standard
// output. Results: 1 when set, else 0.
int selected_set_texture_offsets(float x, float y);
int selected_set_texture_repeats(float x, float y);

// Asks the scripts' texture file dialog (get_opentexturename) with a
// file-type list built from the loaders.
// Results: the chosen path (valid until the next call); NULL when none.
const char *file_select_texture_name(const char *title);

// vorl file_select_texture: asks for a texture, loads it with reload and
// shows it on every selected object. Answers nothing.
int command_file_select_texture();
// vorl file_select_texture_noset: asks for a texture and loads it.
int command_file_select_texture_noset();

// ===========================================================================
// bevel.cpp, spike.cpp, make_hole.cpp: rings and fans in place of surfaces
// ===========================================================================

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

// ===========================================================================
// Surface division and edge edits: replace_surfaces.cpp, edge_flip.cpp,
// divide_surfaces.cpp, divide_edges.cpp, corner_neighbours.cpp
// ===========================================================================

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

// ===========================================================================
// font_model_text.cpp: text from a font model
// ====================================================================

// A font model is a native model file whose objects are the glyphs, each
// named by the one character it draws. It is read from the preference
// fontpath (a path, opened as it stands) when a text is first made and
// again whenever fontpath has changed; it never joins the world.

// Reads the font model from fontpath in place of the one loaded (deleted
// first). The current model file stays what it was, and the reader's
// dialogs are not shown. Results: 1 and the status "font loaded"; 0 after
// the line "no font loaded", with no font model loaded.
int setup_font();
// The object itself when its name is name, else the first object so named
// among its descendants, depth first with each object before its children
// (children in order). A NULL object stands for the world. Results: NULL
// when none is.
VorlObject *find_named_object(const char *name, VorlObject *object);
// A new object named text (not in the world) whose children are copies of
// the glyphs of its characters, in text order. Each copy is moved so that
// its loc is the pen, which starts at the origin and then moves right by
// the copy's extent along x plus font_char_offset; a blank moves the pen
// 0.5, a line feed takes it back to x 0 and down by the largest glyph
// height so far. A character without a glyph prints "no font char for
// <c>" and is skipped. Results: NULL after "no chars created" when no copy
// was made, and after "Loading font file '<path>'" and "create_text: no
// font loaded" when the font model cannot be read (it is tried again the
// next time).
VorlObject *create_text(const char *text);
// vorl add_text / create_text text: create_text's object joins the world
// selected, as one undoable step "add text", and the views are redrawn.
// Nothing made pushes nothing. Results: the object, or NULL.
VorlObject *add_text(const char *text);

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
// right-handed, by the angle of the cosine clamped to 0 ... 1: a turn is at
// most a right angle.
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
// the profile and the path, each a polygon object of one surface and no
// children. The profile is turned to face along the path's first segment
// (the sweep starts where the profile lies; only the path's segment vectors
// count), carried along each segment and turned at each corner (at most a
// right angle), with a mitred ring where the incoming and outgoing sweeps
// meet. Ring k holds new vertices k * n ... k * n + n - 1 of a new object
// "object" (n profile corners), consecutive rings joined by quads, around
// the closing edge too unless the profile is an open line. An open path
// gives a ring at each end and at each inner corner; a closed one (a
// polygon or closed line) a ring at every corner, the last joined to the
// first so the tube closes. No end caps. The object joins the world as one
// undoable step "Extrude along path" and is selected.
// Refused with a dialog, a line on standard error and nothing changed: not
// two objects selected, an object of other than one surface or with
// children or not a polygon object, a path of fewer than 3 corners, a
// profile of fewer than 2, a path with a segment of no length (repeated
// points) or one that turns straight back.
// Results: 1 when the object was added, else 0 (the command answers "").
int vorl_extrude_along_path();

// ===========================================================================
// smooth_vertices.cpp, revolve.cpp, object_mirror.cpp: smoothing, lathe and
// welded mirror images
// ===========================================================================

// Moves each listed vertex to the mean of its position and the corner
// averages of the surfaces of its owner that use it (a surface counts once
// however many corners it has there); a vertex on no surface stays. All
// positions come from the old ones, so the list order does not matter;
// moved vertices become dirty.
void smooth_vertices(listitem *vertices);
// vorl smooth_vertices: smooth_vertices over every vertex the selection
// stands for, as one undoable step "smooth vertices". Nothing selected
// pushes nothing. Results: 1 when smoothed, else 0.
int selected_smooth_vertices();

// Whether a revolve drops the line surfaces of its profile (1 unless a
// plug-in says otherwise).
extern "C" int delete_extruded_lines;
// The selected objects without the world and without those below another
// selected one, whose trees the commands visit anyway. A new list, the
// caller's.
listitem *selected_object_roots();
// A new list of new vertices, one per listed vertex in order, each at the
// source's position turned by the global rotation, with its flags, owner,
// joint and selection order; weights and subdivision fields start empty.
listitem *copy_pointlist_rotate(listitem *vertices);
// Revolves the object and each descendant about the axis (0 x, 1 y, 2 z)
// through the origin: ring k of the steps is a copy of the vertices turned
// by k / steps of degrees and moved k / steps of degrees / 360 x offset
// along the axis; links join consecutive rings, and a full turn without
// offset joins ring steps - 1 back to the profile (ring steps is still
// added, used only by the end cap). The profile's polygons stay as the
// start cap, the last ring's copies turned round are the end cap; line
// surfaces go while delete_extruded_lines is set. Every surface of the tree
// becomes smooth. Steps below 1 do nothing; another axis code stacks
// unturned copies.
void selected_objects_param_helper(VorlObject *object, int axis, int steps, float degrees,
                                   float offset);
// Revolves every selected object tree as one whole-world step "revolve",
// then recomputes normals and centres. Refused with a message and no step:
// degrees not above 0, steps below 1, an axis outside 0-2, no object.
// Results: 1 revolved, 0 refused.
int rotate_form_selected_objects_param(int axis, float degrees, int steps, float offset);
// vorl revolve axis: the above with the preferences revolve_degs,
// revolve_segments and revolve_offset.
int rotate_form_selected_objects(int axis);

extern "C" {
// Adds to the object and each descendant the image of its geometry across a
// plane: codes 0-2 the box's maximum x, y, z, 3-5 its minimum x, y, z, 6-8
// x, y, z = 0. A vertex exactly on the plane is shared by both halves,
// every other gets an image; each surface gets a copy over the images with
// its corners reversed, so it faces outwards too. Any other code copies
// everything in place, reversed. New vertices and surfaces are prepended to
// their objects and appended, in that order, to the two lists; normals are
// recomputed. Results: 1; 0 for a NULL argument.
int object_mirror(VorlObject *object, int code, point3_t *min, point3_t *max,
                  listitem **new_vertices, listitem **new_surfaces);
}
// The undo record of object_mirror over the selected object trees, all
// across the plane of the selection's box.
class UndoableObjectMirror : public UndoableModifyGeometry {
public:
    explicit UndoableObjectMirror(int mirror_code) : code(mirror_code) {}
    void execute() override;
    int code;
};
// vorl object_mirror code: pushes an UndoableObjectMirror as "Mirror
// geometry". A code outside 0-8, no object selected or nothing to mirror
// is refused with a message and no step. Results: add_undoable's.
int selected_object_mirror(int code);

// ===========================================================================
// position_stencil.cpp: a subdivided copy's vertices placed from their
// control vertices (the hooks behind vorl_position_subdivided_vertices,
// vorl_position_subdivided_marked_vertices and vorl_forget_position_stencil,
// model.h, which document them)
// ===========================================================================

void position_subdivided_vertices(VorlObject *copy);
void position_subdivided_marked_vertices(VorlObject *copy);
void forget_position_stencil(VorlObject *copy);
// The hooks of the model's cache of copies (subdivision.cpp): the copy at
// the object's level (VorlObject::get_subdivision) and the three above.
const SubdivisionHooks *subdivision_cache_hooks();

// ===========================================================================
// subdivision.cpp, subdivision_weights.cpp: refined copies (the VorlObject
// methods get_subdivision, subdivide_to_level, perform_subdivision and
// get_and_remove_subdivision are declared with the class)
// ===========================================================================

// Refine one surface of a source object into copy, whose new edges are
// appended to edges: a closed line or a polygon of 3 or more corners
// (subdivide_poly_or_polyline), an open line of 2 or more (subdivide_line);
// anything else is left out. from_cage: the source is the object itself.
// The source's adjacency must be built (vorl_object_get_edges_and_subdiv_
// info) and its vertices' index words 0 before the first surface.
void subdivide_poly_or_polyline(Surface *surface, VorlObject *copy, int from_cage,
                                VorlEdgeArray *edges);
void subdivide_line(Surface *surface, VorlObject *copy, int from_cage, VorlEdgeArray *edges);
// Every vertex a surface uses moves to the mean of the stored centres of
// the surfaces using it, one share per corner; positions written directly.
void smooth_vertices_new(VorlObject *object);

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

// ===========================================================================
// Mesh edits on a few selected items: quad_from_triangles.cpp,
// slice_surface.cpp, create_quad.cpp, extrude_edges.cpp, weld_vertices.cpp,
// surface_area.cpp
// ===========================================================================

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
    void execute() override;
    void undo() override;
    void redo() override;

    unsigned char undone = 0;
    listitem *new_surfaces = nullptr;     // Surface*, the copies
    listitem *old_surfaces = nullptr;     // Surface*, at the same places
    listitem *removed_vertices = nullptr; // Vertex*
    ListOrders order_before;              // of the objects welded in
    ListOrders order_after;
};
// vorl weld_vertices: "weld : nothing selected" for an empty selection,
// else pushes a GbxUndoableWeld as "weld vertices". Results: add_undoable's.
int command_weld_selected_vertices();

// vorl calc_surface_area: a dialog with the number of whole selected
// surfaces and the sum of their areas; "calculate area: no whole surfaces
// selected" when there is none. Results: 1 when shown, 0 when refused.
int selected_calc_area();

// ===========================================================================
// convex_hull.cpp: the convex hull of the selected vertices
// ===========================================================================

// A point of the 3D hull: the scene's coordinates times 100000, truncated
// toward zero.
struct hull_point_t {
    int32_t x, y, z;
};
// The hull points of a list of point3_t or Vertex, in list order. Results:
// false when a coordinate is not a number or its scaled value lies outside
// 32 bits (beyond ±21474.83647).
bool hull_points_of(listitem *points, std::vector<hull_point_t> *out);
// The 3D hull of the points by the incremental engine with exact integer
// volumes: faces as point-number triples, counter-clockwise seen from
// outside, newest first. Results: the engine's status (faces empty unless
// done).
incremental_hull::Status convex_hull_faces(const std::vector<hull_point_t> &points,
                                           std::vector<std::array<int, 3>> *faces);
// vorl convexhull: a new object that is the convex hull of the selected
// vertices: a closed triangle mesh "convexhull" ("convex hull"), or one
// polygon ("convex hull 2D") when they lie in one plane
// (points_are_coplanar). Fewer than 3 vertices, coordinates out of range,
// and collinear, coplanar or repeated points that leave no tetrahedron are
// refused with a dialog and no step. Results: 1 made, 0 not.
int selected_make_convex_hull();
// The hull of points (point3_t or Vertex) in one plane, projected onto the
// plane of the normal's dominant axis, as one polygon in a new unnamed
// object added as "convex hull 2D". Fewer than 3 points, points that are
// not finite, and a first triple that gives no plane are refused with a
// printed and shown message. Results: 1 made, 0 refused.
extern "C" int convex_hull_2d(listitem *points);

// ===========================================================================
// polygon_reduction.cpp: polygon reduction by edge collapse
// ===========================================================================

// Reduces the object and each descendant with triangles, in preorder, to
// percent of its mesh's vertices (above 100 keeps them all, 0 or less
// removes them all); collapses that would flip a triangle or pinch the
// surface are never made, so a reduction may stop above its target. Each
// result is a triangle-only object keeping the triangles' texture
// coordinates, materials and flags, with copies of the lines and
// polylines. keep 0: the result replaces the object's geometry and the
// object is listed; keep 1: the new object (not in the scene) is listed.
// Results: a new list, the caller's.
listitem *vorl_object_reduce(VorlObject *object, int percent, int keep);
// vorl reduce: the selected objects by vorl_object_reduce with the
// preference reduce_keep_original; one "reduce" step (the whole world, or
// the copies added beside and selected). "Reduce: select some objects to
// reduce" when none is selected; nothing to reduce pushes no step.
// Results: 1 when something was reduced.
int selected_objects_reduce(int percent);

// ===========================================================================
// boolean.cpp: the boolean command and its undo record
// ===========================================================================

// The operations of vorl boolean, by their words.
enum BooleanOperation {
    kBooleanUnion,     // "union"
    kBooleanIntersect, // "intersect"
    kBooleanSubtract,  // "subtract": the first minus the second
    kBooleanCut,       // "cut": the intersection, and the first minus the second
    kBooleanKnife,     // "knife": the first cut along the second's surface
    kBooleanKnifeCut   // "knifecut": the first's part inside, and outside, the second
};
// The operation of a word (exact, case-sensitive). Results: 0 for none.
int boolean_operation_of(const char *word, BooleanOperation *out);

// Two objects out of the scene, one or two results in: execute unlinks a
// and b from their parents (remembered anew each time) and appends the
// results to the world, selecting the primary; undo takes the results out
// and appends a and b to their parents' children, selecting both. Executed,
// the record owns a and b; undone (or never executed), the results.
class UndoableRemoveAddObjects : public Undoable {
public:
    // secondary may be NULL.
    UndoableRemoveAddObjects(VorlObject *a, VorlObject *b, VorlObject *primary,
                             VorlObject *secondary)
        : a(a), b(b), primary(primary), secondary(secondary)
    {
    }
    ~UndoableRemoveAddObjects() override;
    void execute() override;
    void undo() override;

private:
    VorlObject *a, *b;
    VorlObject *a_parent = nullptr, *b_parent = nullptr;
    int a_position = 0, b_position = 0; // among the parents' children
    VorlObject *primary, *secondary;
    int done = 0;
};

// Builds the results of the operation on a and b (both in the scene, left
// as they were): the boolean modeller's splitting, classifying and
// gathering. Results: 1 with *primary (and *secondary, else NULL) new
// objects out of the scene.
int boolean_make_results(BooleanOperation operation, VorlObject *a, VorlObject *b,
                         VorlObject **primary, VorlObject **secondary);

// vorl boolean <union|intersect|subtract|cut|knife|knifecut>: the two
// selected objects, the first selected as a, give way to the results in one
// "Boolean" step. Refused with a message box, changing nothing: a missing or
// unknown word, not exactly two objects, a group, an object with children,
// an object without surfaces or with line surfaces, and for knife and
// knifecut a second object that is not closed. Results: 1 when done.
int command_do_boolean(int argc, char **argv);
// boolean_assembly.cpp: boolean results merged back into polygons
// ===========================================================================

// A surface's index word holding a source surface (non-zero) marks a
// triangle cut from it; the triangles of each source, in order of first
// appearance, go to combine_parts, and merged polygons get index 0.
void de_triangulate(VorlObject *object);
// Puts each vertex that lies inside an edge used unequally often in its two
// directions (a T-junction) into the surfaces using that edge, in order
// along it, with texture coordinates interpolated; de_triangulate does so
// first. Results: how many surfaces got corners.
int mend_t_junctions(VorlObject *object);
// Splits the surfaces (all of one object) into clusters connected across
// their edges and gives each to combine_surfaces.
void combine_parts(VorlArray<Surface *> *surfaces);
// One connected cluster whose outer edges form a single loop becomes one
// polygon with the first outer edge's first surface's properties, appended
// to the object; the cluster's surfaces are freed. A loop with a vertex of
// no or several further edges prints "combine_parts: too many connections
// to vertex". Results: 1 merged; 0 when the cluster was left as it was.
int combine_surfaces(VorlArray<Surface *> *surfaces);
// 1 when the edges form one closed loop, walked from the first edge's
// second vertex; else 0 (also for no edges).
int is_single_edge_loop(listitem *edges);
// Deletes every vertex in the middle of a straight run of exactly two
// edges (unit vectors along them with |dot| > 0.9972222) and every vertex
// no corner uses; surfaces left without corners are freed. Decided from
// one snapshot of the edges, then deleted; the object itself always stays.
// (The two names are the two passes' of the boolean command.)
void remove_spare_vertices(VorlObject *object);
void remove_spare_vertices2(VorlObject *object);
extern "C" {
// The number of listed edges with the vertex at either end.
int vertex_count_edges(Vertex *vertex, listitem *edges);
// The vector from the vertex to the edge's other end.
void vorl_edge_get_vector(VorlEdge_t *edge, Vertex *vertex, point3_t *vector);
// 1 when no surface of the object is a line or closed line.
int vorl_object_contains_polygons_only(VorlObject *object);
// Sets every surface's index word of the object to value.
void object_set_surface_indexes(VorlObject *object, int value);
}

// boolean_classify.cpp: the ray perturbation draws from a generator of its
// own; each boolean command seeds it first, so that its result never
// depends on earlier commands or on other callers of rand.
void boolean_seed_random();

// ===========================================================================
// subdivision_commands.cpp: the subdivision level and commit commands
// ===========================================================================

// One object's level before and after a change.
struct SubdivLevelChange {
    VorlObject *object;
    int old_level;
    int new_level;
};

// Changes the level of each object that has something selected and of all
// their descendants by delta, each object once. An object counts when it
// has surfaces and its level really changes: raising goes through
// set_subdivision_level (its bound, its surface limit and dialog); lowering,
// clamped at 0, is always done. Shows "change subdiv level: no objects
// selected" when nothing is selected, else "subdivision level changed on
// objects: %d", then refreshes the box, the views and the status.
// Results: the number of objects changed; each change is appended to
// *changes (NULL: not kept).
int change_subdiv_level_selected(int delta, std::vector<SubdivLevelChange> *changes = nullptr);
// The same for the object and its descendants, without messages.
int change_subdiv_level_recurse(VorlObject *object, int delta,
                                std::vector<SubdivLevelChange> *changes = nullptr);

// A level change of the selection. The first execute writes down each
// object it changed; undo puts the old levels back and redo the new ones,
// on the objects still in the scene, without the limits (each level was
// accepted once). Aborts when nothing changed.
class UndoableSubdivLevelChange : public Undoable {
public:
    explicit UndoableSubdivLevelChange(int delta) : delta(delta) {}
    void execute() override;
    void undo() override;
    void redo() override;

    int delta;
    std::vector<SubdivLevelChange> changes;
};

// Makes the refined copy at its level the geometry of each polygon object
// of the selection that has a level; the object goes to level 0. The old
// cage waits in a holder object, the record's, which frees it. Undo swaps
// the cages back and sets the old levels (copies rebuilt on request); redo
// swaps the same objects again. Aborts, with a dialog, when no polygon
// object is selected or none has a level, and when no copy could be built.
class UndoableCommitSubdivisions : public Undoable {
public:
    UndoableCommitSubdivisions() = default;
    ~UndoableCommitSubdivisions() override;
    void execute() override;
    void undo() override;
    void redo() override;

    struct Entry {
        VorlObject *object;
        VorlObject *holder; // the geometry the object does not hold now
        int level;          // the object's level before the commit
    };
    std::vector<Entry> entries;
    VorlSelection *selection_before = nullptr;

private:
    void commit_entries();
};

// vorl object_subdivision: one step "change subdiv level" of +1.
int selected_subdivide_objects();
// vorl adjust_subdivision_level: the same by delta.
int command_selected_change_subdivision_level(int delta);
// vorl commit_subdivisions: one step "commit subdivisions".
int selected_commit_subdivisions();
// vorl remake_subdivisions: marks the copies of the objects that have
// something selected, and of their descendants, for a rebuild (no step).
int command_selected_remake_subdivisions();

// ===========================================================================
// ttfont_command.cpp: 3D text in a TrueType font
// ===========================================================================

// vorl ttfont_create_text <font path> <text> <object type> <point size>
// <extrude depth> <bevel depth> <bevel angle> <font detail>: a group of
// glyph copies, one per byte of the text, added as the undoable step
// "create 3D/2D text" and selected. Refusals print a "ttfont: ..." line to
// standard output and change nothing. Results: 1 when the text was made.
int ttfont_create_text(int argc, char **argv);
