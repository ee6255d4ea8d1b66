// delaunay.h: the Delaunay triangulation of the selected vertices
#pragma once

#include "model/plugin_api.h"
#include "modelling/exact_predicates.h"
#include "modelling/modify_geometry.h"
#include "shell/undo.h"

#include <unordered_map>
#include <utility>
#include <vector>
#include <array>
#include <cstddef>

class VorlObject;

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
