// mirror.cpp: flipping the selection about the centre of its box along one axis.
#include "modelling/mirror.h"

#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <unordered_set>

namespace
{

const char *const kFlipNames[] = {"flip X", "flip Y", "flip Z"};

float &coordinate(point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// p = (p - centre) x -1 + centre on the axis, as a scale by -1 computes it.
void flip_point(point3_t &p, const point3_t &centre, int axis)
{
    point3_t c = centre;
    float &value = coordinate(p, axis);
    value = (value - coordinate(c, axis)) * -1.0f + coordinate(c, axis);
}

} // namespace

void UndoableMirror::execute()
{
    if (!currentselection->valid || axis < 0 || axis > 2) {
        abort();
        return;
    }
    centre_ = currentselection->centre;
    listitem *vertices = vorl_selection_get_vertices_all();
    for (listitem *link = vertices; link; link = link->next)
        vertices_.push_back(static_cast<Vertex *>(link->data));
    list_free(&vertices);
    // Object centres flip with their objects, as in a scale.
    if (selectmode == kSelectObject) {
        object_tree_walk(world, [&](VorlObject *object) {
            if (object->selected && object != world)
                objects_.push_back(object);
            return true;
        });
    } else if (selectmode == kSelectGroup) {
        for (listitem *link = world->childrenlist; link; link = link->next) {
            VorlObject *top = static_cast<VorlObject *>(link->data);
            if (top && top->selected)
                for (VorlObject *object : object_tree_preorder(top))
                    objects_.push_back(object);
        }
    }
    if (vertices_.empty() && objects_.empty()) {
        abort();
        return;
    }
    before_.keep_vertices(vertices_);
    for (VorlObject *object : objects_)
        locs_.push_back(object->loc);

    // The surfaces turned inside out: those whose corners all flip.
    std::unordered_set<Vertex *> flipped(vertices_.begin(), vertices_.end());
    std::unordered_set<VorlObject *> owners;
    for (Vertex *vertex : vertices_)
        if (vertex->owner && owners.insert(vertex->owner).second)
            owners_.push_back(vertex->owner);
    for (VorlObject *owner : owners_)
        for (listitem *link = owner->surfacelist; link; link = link->next) {
            Surface *surface = static_cast<Surface *>(link->data);
            bool all = surface->corners != nullptr;
            for (listitem *c = surface->corners; c && all; c = c->next)
                all = flipped.count(static_cast<svertex_t *>(c->data)->vertex) > 0;
            if (all)
                reversed_.push_back(surface);
        }
    flip();
}

void UndoableMirror::undo()
{
    before_.restore(vertices_);
    for (size_t i = 0; i < objects_.size(); i++) {
        objects_[i]->loc = locs_[i];
        object_changed(objects_[i]);
    }
    for (Surface *surface : reversed_)
        surface_reverse_normal(surface);
    finish();
}

void UndoableMirror::redo()
{
    flip();
}

bool UndoableMirror::undo_partial()
{
    // The flip itself throws nothing (a corner list reversed short of
    // memory is relinked in place): it is done whole or not begun.
    if (flipped_)
        undo();
    return true;
}

// The flip from the positions before: the first run and every redo give the
// same result.
void UndoableMirror::flip()
{
    flipped_ = true;
    for (Vertex *vertex : vertices_) {
        flip_point(vertex->position, centre_, axis);
        vertex->dirty = 1;
        vertex_changed(vertex);
    }
    for (VorlObject *object : objects_) {
        flip_point(object->loc, centre_, axis);
        object_changed(object);
    }
    for (Surface *surface : reversed_)
        surface_reverse_normal(surface);
    finish();
}

void UndoableMirror::finish()
{
    // A refresh covers the descendants: an owner below another is done
    // with it.
    std::unordered_set<const VorlObject *> owners(owners_.begin(), owners_.end());
    NearestAncestor owner_above([&](const VorlObject *up) { return owners.count(up) > 0; });
    for (VorlObject *owner : owners_)
        if (!owner_above.of(owner->parent))
            owner->refresh();
    find_bounding_box();
    // Else the status line still names the step before.
    display_message("%s done", kFlipNames[axis]);
    redraw_and_show_status();
}

int selected_mirror(int axis)
{
    if (axis < 0 || axis > 2) {
        display_message("mirror: axis must be 0, 1 or 2");
        return 0;
    }
    if (!currentselection->valid) {
        display_message("nothing selected");
        return 0;
    }
    return add_undoable(kFlipNames[axis], new UndoableMirror(axis));
}
