// modify_geometry.h: the geometry edit record, the record of replaced geometry and the texture-coordinate undo record
#pragma once

#include "model/plugin_api.h"
#include "shell/undo.h"

#include <functional>
#include <vector>

struct Vertex;
class VorlObject;
class VorlSelection;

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
    // Takes out of each object the vertices and surfaces it did not hold
    // when the order was taken and appends them to the vectors (not freed).
    // Linear.
    void take_out_newcomers(std::vector<Vertex *> &vertices,
                            std::vector<Surface *> &surfaces) const;
    // Puts back, at the head of each object's lists, the items it held
    // when the order was taken and holds no longer. Linear.
    void bring_back_leavers() const;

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
    // recorded (in group mode every object below a selected group too),
    // and to the head of their objects' lists elsewhere, the list's last
    // item foremost.
    void undo() override;
    // Puts the change back the same way, in the order the change left.
    void redo() override;
    // Takes back an execute that stopped part-way: a surface listed as
    // removed may still be in the scene, and an item added to an object may
    // not have been listed yet (it is taken out and freed).
    bool undo_partial() override;

    // Stores a new snapshot of the current selection as the selection
    // before, and the order of the vertex and surface lists of the objects
    // that have something selected (in group mode, of the selected groups
    // and everything below them). Results: the snapshot (the record's).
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
    bool recorded_ = false;  // record_selection has finished
};

// A surface and the corner list that is not in it at the moment.
struct svlist_backup_t {
    Surface *surface;
    listitem *corners; // svertex_t*, owned
};

// ===========================================================================
// replaced_geometry_undo.cpp: the record of objects given new geometry
// ===========================================================================

// The undo record of a change that gives whole objects new geometry and
// changes nothing else of them. It keeps the very vertices and surfaces each
// object had, not copies, and swaps them back: an undo gives back the same
// records in the same order. execute runs the change, which hands each
// object's new geometry to replace. Like a copy of the world, the step ends
// every older one; a change that replaces nothing aborts it.
class UndoableReplaceGeometry : public Undoable {
public:
    using Change = std::function<void(UndoableReplaceGeometry &)>;
    explicit UndoableReplaceGeometry(Change change);
    ~UndoableReplaceGeometry() override;
    void execute() override;
    void undo() override;
    void redo() override;
    // Swaps back what the change swapped before it stopped.
    bool undo_partial() override;

    // The object (in the scene) takes the geometry of replacement (outside
    // it); the replacement keeps the object's old geometry and the record
    // owns it from then on. The object is refreshed.
    void replace(VorlObject *object, VorlObject *replacement);

private:
    struct Swap {
        VorlObject *object;
        VorlObject *holder; // the geometry not in the object at the moment
    };
    Change change_;
    std::vector<Swap> swaps_;
    VorlSelection *selection_before_ = nullptr;
    VorlSelection *selection_after_ = nullptr; // taken at the latest undo
};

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
    // The caller edits after the push: nothing to take back.
    bool undo_partial() override;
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
