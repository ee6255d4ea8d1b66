// subdivision.h: subdivided copies: their stencils and the level and commit commands
#pragma once

#include "model/plugin_api.h"
#include "shell/undo.h"

#include <vector>

struct SubdivisionHooks;
struct VorlEdgeArray;
class VorlObject;
class VorlSelection;

// ===========================================================================
// position_stencil.cpp: a subdivided copy's vertices placed from their
// control vertices (the hooks behind vorl_position_subdivided_vertices,
// vorl_position_subdivided_marked_vertices and vorl_forget_position_stencil,
// model/subdivision_level.h, which document them)
// ===========================================================================

void position_subdivided_vertices(VorlObject *copy);
void position_subdivided_marked_vertices(VorlObject *copy);
void forget_position_stencil(VorlObject *copy);
// subdivision_texcoords.cpp: the texture coordinates of the object's cached
// copies taken again from it, level by level (the hook behind
// vorl_object_texture_coords_changed). Copies that are stale, or whose
// surfaces are not the ones the level above makes, are left to be rebuilt.
void retexture_subdivisions(VorlObject *object);
// The hooks of the model's cache of copies (subdivision.cpp): the copy at
// the object's level (VorlObject::get_subdivision) and the four above.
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
// subdivision_commands.cpp: the subdivision level and commit commands
// ===========================================================================

// One object's level before and after a change.
struct SubdivLevelChange {
    VorlObject *object;
    int old_level;
    int new_level;
    int old_copies; // the copies cached before the change
};

// Changes the level of each object that has something selected and of all
// their descendants by delta, each object once. An object counts when it
// has surfaces and its level really changes: raising goes through
// set_subdivision_level (its bound, its surface limit and dialog); lowering,
// clamped at 0, is always done. Shows "change subdiv level: no objects
// selected" when nothing is selected, else "subdivision level changed on
// objects: %d", followed by say_subdivision_levels_capped when a level the
// preference allows was refused for the cap of five; then refreshes the
// box, the views and the status.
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
    // The levels written down go back, and the copies cached with them.
    bool undo_partial() override;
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
    // The cages swapped so far come back at their levels, and the
    // selection as it was.
    bool undo_partial() override;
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
    size_t swapped = 0; // entries whose object holds the refined geometry
    void commit_entries();
};

// vorl object_subdivision: one step "change subdiv level" of +1.
int selected_subdivide_objects();
// vorl adjust_subdivision_level: the same by delta.
int command_selected_change_subdivision_level(int delta);
// vorl commit_subdivisions: one step "commit subdivisions".
int selected_commit_subdivisions();
// vorl remake_subdivisions: marks the copies of the objects that have
// something selected, and of their descendants, for a rebuild (no step);
// the status line counts the subdivided ones among them ("subdivisions
// remade on objects: %d"), or says that none is, or that nothing is
// selected.
int command_selected_remake_subdivisions();
