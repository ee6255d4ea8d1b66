// mirror.h: mirror images, smoothing and lathe
#pragma once

#include "model/plugin_api.h"
#include "modelling/modify_geometry.h"
#include "shell/undo.h"

#include <vector>

struct Vertex;
class VorlObject;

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
    bool undo_partial() override;

    int axis;

private:
    void flip();
    void finish();

    bool flipped_ = false; // by the first run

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
// What revolving the trees of objects by steps adds to them: surfaces (the
// links of every edge for each step and the end caps, less the lines
// delete_extruded_lines removes), vertices (a ring a step) and the faces of
// the subdivided copies the objects at a level make again.
struct RevolveMade {
    double surfaces = 0;
    double vertices = 0;
    double subdivided = 0;
};
RevolveMade revolve_made(listitem *objects, int steps);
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
