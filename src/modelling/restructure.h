// restructure.h: unwelding, merging, making surfaces, fragments, cutting away, removing surfaces
#pragma once

#include "model/plugin_api.h"
#include "shell/undo.h"

#include <initializer_list>

class VertexAtPoint;
class VorlObject;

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

// The undo record of createsurface in one object: execute puts the surface
// made for it at the head of the object's surfaces and selects it, undo
// takes it out again, redo puts it back; the record owns the surface while
// it is out.
class UndoableCreateSurface : public UndoableSelection {
public:
    // The surface is in no object yet.
    UndoableCreateSurface(VorlObject *object, Surface *made) : owner(object), surface(made) {}
    ~UndoableCreateSurface() override;
    // Snapshot of the selection before, then the new surface in its object
    // and selected.
    void execute() override;
    // The surface out of its object again, wherever execute stopped.
    bool undo_partial() override;
    void undo() override;
    void redo() override;

    VorlObject *owner;
    Surface *surface;
    int out = 1;
};
// vorl createsurface: a surface through the selected vertices in the order
// they were selected. In one object the surface is added to it ("create
// surface"); otherwise a new object with copies of the vertices holds it
// ("Create surface-object"). No vertex selected, or more than a surface can
// hold, is refused with a message and no step. Results: 1 made, 0 not.
int selected_create_surface();
// A surface through the vertices of the object in order, each corner with
// the texture coordinates of the vertex's corner in the last surface of the
// object's list that uses it ((0, 0) when none does); in no object yet.
// Results: the surface; NULL when memory runs out.
Surface *surface_through_vertices(VorlObject *object, listitem *vertices);
// A new surface, in no object, with the properties of source and corners
// over the vertices and texture coordinates of the given ones, in order.
// Results: NULL when memory runs out.
Surface *surface_from_corners(Surface *source, std::initializer_list<svertex_t *> corners);
