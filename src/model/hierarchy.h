// hierarchy.h: the object hierarchy and the geometry container
#pragma once

#include "model/plugin_api.h"

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class VorlObject;

// object_parent, vorl_object_get_childrenlist, object_add_child,
// object_add_children and object_reparent are in vorl_plugin.h.
//
// Every add refuses, with a printed warning and no change, a NULL child and
// a child that is the parent itself or one of its ancestors: such a link
// would take the subtree out of the scene and make every walk of the tree
// endless. A NULL parent given to the removing functions stands for the
// world.

VorlObject *vorl_object_get_parent(VorlObject *object);
listitem *object_get_kids(VorlObject *object);
// The ancestor that is a direct child of the world (the object itself when
// it is one). Results: NULL for NULL, for the world and for an object whose
// chain of parents does not reach the world.
VorlObject *object_top_ancestor(VorlObject *object);
// The nearest of an object and its ancestors that passes a test, asked for
// many objects of a tree that does not change meanwhile: every chain of
// parents is walked once and remembered, so that the answers cost time
// linear in the tree overall instead of its depth each.
class NearestAncestor {
public:
    explicit NearestAncestor(std::function<bool(const VorlObject *)> passes)
        : passes_(std::move(passes))
    {
    }
    // Results: the object itself, or its nearest ancestor, that passes; NULL
    // when none does (and for NULL).
    VorlObject *of(VorlObject *object);
    // As object_top_ancestor.
    static NearestAncestor top_level();

private:
    std::function<bool(const VorlObject *)> passes_;
    std::unordered_map<const VorlObject *, VorlObject *> known_;
};
int vorl_object_has_children(VorlObject *object);
// Results: 1 when other is a proper ancestor of object, else 0.
int vorl_object_is_descentdent_of(VorlObject *object, VorlObject *other);
// The object and all its descendants, depth first with children in order
// (each object before its descendants; read backwards, each after them).
// Walks of the tree go through this list instead of recursion, so that a
// tree of any depth costs no stack. NULL links of children lists are
// skipped. depths (may be NULL) gets each object's level below root (root
// 0). Results: empty for NULL.
std::vector<VorlObject *> object_tree_preorder(VorlObject *root,
                                               std::vector<int> *depths = nullptr);
// Calls visit(object) for root and its descendants in the same order,
// without recursion; visit answers whether to go on below that object (the
// walk skips its subtree on false). visit may change flags and contents,
// not the children lists of objects it has not visited yet.
template <typename Visit> void object_tree_walk(VorlObject *root, Visit &&visit)
{
    std::vector<VorlObject *> pending;
    if (root)
        pending.push_back(root);
    std::vector<VorlObject *> children;
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        if (!visit(object))
            continue;
        children.clear();
        for (listitem *link = object->childrenlist; link; link = link->next)
            if (link->data)
                children.push_back(static_cast<VorlObject *>(link->data));
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}
// A new tree built from the one at root, without recursion: copy(object)
// makes the object's own copy without children (NULL leaves the object out
// with its subtree); the copies are linked as their sources are, children
// in order; finish(copy), when given, then sees each copy with its
// children linked, children before their parents, and answers the copy to
// keep, or NULL after freeing it. Results: the root's copy, or NULL.
VorlObject *object_tree_copy(VorlObject *root, const std::function<VorlObject *(VorlObject *)> &copy,
                             const std::function<VorlObject *(VorlObject *)> &finish = nullptr);
// The levels of indentation a printed tree gives an object depth levels
// below its root: the depth, at most 64, so that the text of a deep tree
// stays linear in its size.
int tree_print_indent(int depth);
// Deletes the object when it is not the world, has no children and no
// vertices (and is not being deleted already), then its parent by the same
// test, and so on upwards: what object_remove_child does after unlinking.
void object_delete_emptied_ancestors(VorlObject *object);
// Prepends child to parent's children. Results: 1, or 0 when refused.
int object_add_child_head(VorlObject *parent, VorlObject *child);
// Inserts child at position (0 to numchildren) of parent's children.
// Results: 1, or 0 when refused or the position is out of range (nothing
// changes).
int object_add_child_at(VorlObject *parent, VorlObject *child, int position);
// Appends child behind tail, a link of parent's children list that the
// caller keeps (NULL: the real tail is found). Results: the new link, the
// next tail; NULL when refused.
listitem *object_add_child_fast(VorlObject *parent, VorlObject *child, listitem *tail);
// Prepends each listed object in turn (the last listed ends first).
void object_add_children_head(VorlObject *parent, listitem *children);
// Unlinks child from parent (NULL: the world) and clears its parent.
// Results: 1; 0 and a printed line, nothing changed, for a NULL child or a
// child the parent does not hold.
// Side effects: a parent other than the world left with no children and no
// vertices is deleted with object_delete, and so on upwards.
int object_remove_child(VorlObject *parent, VorlObject *child);
// As object_remove_child without deleting an emptied parent.
int object_remove_child_nocleanup(VorlObject *parent, VorlObject *child);
// object_remove_child_nocleanup of each listed object from its parent.
void objectlist_remove_from_parent(listitem *objects);
// Move the object one place towards the head / tail of its parent's
// children, or to the head / tail. Results: 1; 0 for an object without
// parent (nothing moves).
int object_move_up(VorlObject *object);
int object_move_down(VorlObject *object);
int object_move_to_head(VorlObject *object);
int object_move_to_tail(VorlObject *object);

// Vertices and surfaces held apart from any object, so that geometry can be
// moved, swapped or replaced as a whole. One myalloc block. A container owns
// what it holds, except one made by vorl_object_get_geometry (owns 0), which
// only refers to its object's own lists: vorl_geometry_free then frees the
// container alone.
struct VorlGeom_t {
    VorlObject *object; // the object it came from
    listitem *vertexlist;
    listitem *surfacelist;
    int numvert;
    int numsurface;
    int owns;
};

// None of the container functions sets geometry_changed: callers refresh
// the object. All of them take non-NULL objects.
VorlGeom_t *new_geometry();
// A container referring to the object's own lists and counts; nothing moves.
VorlGeom_t *vorl_object_get_geometry(VorlObject *object);
// A container holding the object's vertices and surfaces; the object is left
// empty.
VorlGeom_t *vorl_object_remove_geometry(VorlObject *object);
// A container holding copies of the object's vertices (same order) and
// surfaces (reverse order), the copied corners using the copied vertices.
// Side effects: numbers the object's vertices in their index words.
VorlGeom_t *vorl_object_clone_geometry(VorlObject *object);
// Moves the container's lists into the object, replacing its lists without
// freeing them (empty the object first), and makes the object the owner of
// every vertex and surface. Results: the container, left empty.
VorlGeom_t *vorl_object_set_geometry(VorlObject *object, VorlGeom_t *geometry);
// A new container takes the object's geometry, then other's geometry moves
// into the object and other is left empty. Results: the container; an
// empty one when other is the object, which then stays as it was.
VorlGeom_t *vorl_object_transfer_geometry(VorlObject *object, VorlObject *other);
// Frees the object's geometry, then moves other's into it (other is left
// empty). Nothing happens when both are the same object.
void vorl_object_replace_geometry(VorlObject *object, VorlObject *other);
// Exchanges the two objects' geometry and re-points the owners.
void vorl_object_swap_geometry(VorlObject *object, VorlObject *other);
// Frees every vertex and surface of the object; both counts become 0.
void vorl_object_delete_all_geometry(VorlObject *object);
// Frees the container and, when it owns them, its vertices and surfaces.
// NULL is ignored.
void vorl_geometry_free(VorlGeom_t *geometry);
void vorl_object_vertices_set_owner(VorlObject *object);
void vorl_object_surfaces_set_owner(VorlObject *object);
// The object's frame (world rot, loc) seen from its parent's: Rout and tout
// place the object in the parent's frame; the identity and a zero origin
// for an object without a parent.
void object_global_to_local(VorlObject *object, float *Rout, point3_t *tout);
// out = a world position p in the object's own frame: transpose(rot) (p - loc).
void object_point_global_to_local(VorlObject *object, const point3_t *p, point3_t *out);
