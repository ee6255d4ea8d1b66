// hierarchy.cpp: the object tree (links, order, reparenting) and the geometry container.
#include "model/hierarchy.h"

#include "model/alloc.h"
#include "model/count_bounds.h"
#include "model/list.h"
#include "model/matrix.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/object_table.h"
#include "model/plugin_boundary.h"
#include "model/vertex.h"
#include "model/vorl_array.h"
#include "model/world.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

namespace {

bool is_world(const VorlObject *object)
{
    return object == world || object->type == OBJECT_WORLD;
}

// Whether child may be linked under parent; prints the refusal. An object
// placed under itself or its own descendant would leave the scene with its
// whole subtree, and every walk up or down the tree would never end.
bool can_adopt(VorlObject *parent, VorlObject *child)
{
    if (!child) {
        printf("warning - attempt to add null child to object\n");
        return false;
    }
    if (!parent) {
        printf("warning - attempt to add child to null object\n");
        return false;
    }
    // Only an object with children can be an ancestor: the walk up from
    // parent, as long as the tree is deep, is left out for the others (a
    // tree built from the top down would otherwise cost its depth per link).
    if (child == parent || (child->childrenlist && vorl_object_is_descentdent_of(parent, child))) {
        printf("warning - attempt to add object %lx to itself or to its descendant %lx\n",
               address_of(child), address_of(parent));
        return false;
    }
    return true;
}

// can_adopt for a child that must not be linked anywhere yet: a second link
// would make two parents own it, and deleting either frees it under the other.
bool can_link(VorlObject *parent, VorlObject *child)
{
    if (!can_adopt(parent, child))
        return false;
    VorlObject *holder = child->parent;
    if (holder && list_index(holder->childrenlist, child) >= 0) {
        printf("warning - attempt to add object %lx that is already a child of %lx\n",
               address_of(child), address_of(holder));
        return false;
    }
    return true;
}

void adopted(VorlObject *parent, VorlObject *child)
{
    parent->numchildren++;
    child->parent = parent;
    object_table_linked(parent, child);
}

// who names the caller in the messages.
int unlink_child(VorlObject *parent, VorlObject *child, const char *who)
{
    if (!parent)
        parent = world;
    if (!child) {
        printf("%s: attempt to remove null child of object %lx\n", who, address_of(parent));
        return 0;
    }
    if (!parent || !list_remove_item(&parent->childrenlist, child)) {
        printf("%s: attempt to remove non existant child %lx from %lx\n", who,
               address_of(child), address_of(parent));
        return 0;
    }
    parent->numchildren--;
    child->parent = nullptr;
    object_table_unlinked(parent, child);
    // Out of the scene (in an undo record, say) nothing of it is drawn: the
    // views' buffers are let go, made again should it come back.
    for (VorlObject *object : object_tree_preorder(child))
        notify_release_buffers(object);
    return 1;
}

void swap_items(listitem *a, listitem *b)
{
    void *item = a->data;
    a->data = b->data;
    b->data = item;
}

void set_vertex_owners(listitem *vertices, VorlObject *owner)
{
    for (listitem *link = vertices; link; link = link->next)
        static_cast<Vertex *>(link->data)->owner = owner;
}

void set_surface_owners(listitem *surfaces, VorlObject *owner)
{
    for (listitem *link = surfaces; link; link = link->next)
        static_cast<Surface *>(link->data)->owner = owner;
}

VorlGeom_t *allocate_geometry(VorlObject *object, int owns)
{
    auto *geometry = static_cast<VorlGeom_t *>(myalloc(sizeof(VorlGeom_t)));
    if (geometry)
        *geometry = VorlGeom_t{object, nullptr, nullptr, 0, 0, owns};
    return geometry;
}

// Moves from's vertices and surfaces into to, which must hold none.
void move_geometry(VorlObject *to, VorlObject *from)
{
    to->vertexlist = from->vertexlist;
    to->surfacelist = from->surfacelist;
    to->numvert = from->numvert;
    to->numsurface = from->numsurface;
    from->vertexlist = nullptr;
    from->surfacelist = nullptr;
    from->numvert = 0;
    from->numsurface = 0;
    set_vertex_owners(to->vertexlist, to);
    set_surface_owners(to->surfacelist, to);
    object_changed(to);
    object_changed(from);
}

// A field-for-field copy that shares no storage with its source: the
// weights are duplicated (both vertices free theirs) and the subdivision
// record, which belongs to the source's subdivision, is not carried over.
Vertex *copy_vertex(const Vertex *source)
{
    void *storage = record_new(sizeof(Vertex));
    if (!storage)
        throw std::bad_alloc();
    made_tally::vertices++;
    Vertex *copy;
    try {
        copy = new (storage) Vertex(*source);
    } catch (...) {
        record_delete(storage);
        throw;
    }
    copy->subdivision_data = nullptr;
    return copy;
}

// copies[i] is the copy of sources[i], i being the index word that
// vertexlist_set_index wrote. A corner whose vertex is not one of the
// object's is left out of the copy rather than pointing outside it.
Surface *copy_surface(const Surface *source, const std::vector<Vertex *> &sources,
                      const std::vector<Vertex *> &copies)
{
    Surface *copy = new_surface();
    surface_copy_properties(const_cast<Surface *>(source), copy);
    listitem *tail = nullptr;
    int corner_count = 0;
    for (listitem *link = source->corners; link; link = link->next) {
        auto *corner = static_cast<svertex_t *>(link->data);
        intptr_t index = corner->vertex ? corner->vertex->index : -1;
        if (index < 0 || index >= (intptr_t)sources.size() || sources[index] != corner->vertex)
            continue;
        auto *corner_copy = static_cast<svertex_t *>(myalloc_record(sizeof(svertex_t)));
        if (!corner_copy)
            continue;
        *corner_copy = *corner;
        corner_copy->vertex = copies[index];
        corner_copy->edge = nullptr;
        tail = list_add_item_fast(&copy->corners, tail, corner_copy);
        corner_count++;
    }
    copy->corner_count = static_cast<uint16_t>(corner_count);
    return copy;
}

} // namespace

VorlObject *object_parent(VorlObject *object)
{
    return object->parent;
}

VorlObject *vorl_object_get_parent(VorlObject *object)
{
    return object->parent;
}

listitem *object_get_kids(VorlObject *object)
{
    return object->childrenlist;
}

listitem *vorl_object_get_childrenlist(VorlObject *object)
{
    return object->childrenlist;
}

VorlObject *object_top_ancestor(VorlObject *object)
{
    if (!object || !world || object == world)
        return nullptr;
    while (object->parent && object->parent != world)
        object = object->parent;
    return object->parent == world ? object : nullptr;
}

VorlObject *NearestAncestor::of(VorlObject *object)
{
    std::vector<const VorlObject *> path;
    VorlObject *found = nullptr;
    for (VorlObject *up = object; up; up = up->parent) {
        auto known = known_.find(up);
        if (known != known_.end()) {
            found = known->second;
            break;
        }
        path.push_back(up);
        if (passes_(up)) {
            found = up;
            break;
        }
    }
    for (const VorlObject *each : path)
        known_[each] = found;
    return found;
}

NearestAncestor NearestAncestor::top_level()
{
    return NearestAncestor(
        [](const VorlObject *object) { return world && object->parent == world; });
}

int vorl_object_has_children(VorlObject *object)
{
    return object->numchildren > 0;
}

int vorl_object_is_descentdent_of(VorlObject *object, VorlObject *other)
{
    for (VorlObject *up = object->parent; up; up = up->parent)
        if (up == other)
            return 1;
    return 0;
}

std::vector<VorlObject *> object_tree_preorder(VorlObject *root, std::vector<int> *depths)
{
    std::vector<VorlObject *> order;
    if (depths)
        depths->clear();
    if (!root)
        return order;
    // Each open level keeps the link of its next child: the stack grows with
    // the depth, the list with the size.
    order.push_back(root);
    if (depths)
        depths->push_back(0);
    std::vector<listitem *> next{root->childrenlist};
    while (!next.empty()) {
        listitem *link = next.back();
        if (!link) {
            next.pop_back();
            continue;
        }
        next.back() = link->next;
        VorlObject *child = static_cast<VorlObject *>(link->data);
        if (!child)
            continue;
        order.push_back(child);
        if (depths)
            depths->push_back(static_cast<int>(next.size()));
        next.push_back(child->childrenlist);
    }
    return order;
}

VorlObject *object_tree_copy(VorlObject *root, const std::function<VorlObject *(VorlObject *)> &copy,
                             const std::function<VorlObject *(VorlObject *)> &finish)
{
    std::vector<int> depths;
    const std::vector<VorlObject *> tree = object_tree_preorder(root, &depths);
    // Each object's copy (NULL when left out) and its parent's position in
    // tree; path holds the positions of the current object's ancestors.
    std::vector<VorlObject *> copies(tree.size(), nullptr);
    // Copies not under their parents yet (each is cleared as it goes
    // there), freed should memory run out.
    struct LooseCopies {
        std::vector<VorlObject *> &copies;
        ~LooseCopies()
        {
            for (VorlObject *loose : copies)
                if (loose)
                    object_free(loose);
        }
    } loose{copies};
    std::vector<size_t> parent_of(tree.size(), 0);
    std::vector<size_t> path;
    int left_out = -1; // depth of an object left out, while inside its subtree
    for (size_t i = 0; i < tree.size(); i++) {
        const int depth = depths[i];
        if (left_out >= 0 && depth > left_out)
            continue;
        left_out = -1;
        path.resize(depth);
        if (depth > 0)
            parent_of[i] = path.back();
        copies[i] = copy(tree[i]);
        if (!copies[i]) {
            left_out = depth;
            continue;
        }
        path.push_back(i);
    }
    // Children before their parents, the last child first: each copy goes
    // to the head of its parent's children, which ends in their order.
    VorlObject *top = nullptr;
    for (size_t i = tree.size(); i-- > 0;) {
        VorlObject *kept = copies[i] && finish ? finish(copies[i]) : copies[i];
        copies[i] = kept;
        if (!kept)
            continue;
        if (i == 0)
            top = kept;
        else if (!object_add_child_head(copies[parent_of[i]], kept))
            object_free(kept);
        copies[i] = nullptr;
    }
    return top;
}

int tree_print_indent(int depth)
{
    const int kMaxIndent = 64;
    return depth < kMaxIndent ? depth : kMaxIndent;
}

void object_delete_emptied_ancestors(VorlObject *object)
{
    // Upwards one at a time: each deletion leaves its parent to test.
    while (object && !is_world(object) && !object->being_deleted && object->numchildren == 0 &&
           !object->vertexlist) {
        VorlObject *parent = object->parent;
        object_delete_nocleanup(object);
        object = parent;
    }
}

int object_add_child(VorlObject *parent, VorlObject *child)
{
    return plugin_boundary<int>(__builtin_return_address(0), 0, [&]() -> int {
        if (!can_link(parent, child))
            return 0;
        debugf("object_add_child adding kid %lx to %lx\n", address_of(child), address_of(parent));
        list_add_item(&parent->childrenlist, child);
        adopted(parent, child);
        return 1;
    });
}

int object_add_child_head(VorlObject *parent, VorlObject *child)
{
    if (!can_link(parent, child))
        return 0;
    debugf("object_add_child_head adding kid %lx to %lx\n", address_of(child),
           address_of(parent));
    list_add_item_head(&parent->childrenlist, child);
    adopted(parent, child);
    return 1;
}

int object_add_child_at(VorlObject *parent, VorlObject *child, int position)
{
    if (!can_link(parent, child))
        return 0;
    debugf("object_add_child_at adding kid %lx to %lx at pos %d\n", address_of(child),
           address_of(parent), position);
    // The parent pointer and the count follow only a link that was made.
    if (position < 0 || !list_insert_item_at(&parent->childrenlist, position, child))
        return 0;
    adopted(parent, child);
    return 1;
}

listitem *object_add_child_fast(VorlObject *parent, VorlObject *child, listitem *tail)
{
    if (!can_link(parent, child))
        return nullptr;
    debugf("object_add_child adding kid %lx to %lx\n", address_of(child), address_of(parent));
    listitem *link = list_add_item_fast(&parent->childrenlist, tail, child);
    adopted(parent, child);
    return link;
}

void object_add_children(VorlObject *parent, listitem *children)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        // Appending behind a kept tail gives the same order and trace as
        // object_add_child without walking the list for each child.
        listitem *tail = list_end(parent ? parent->childrenlist : nullptr);
        for (listitem *link = children; link; link = link->next) {
            listitem *added = object_add_child_fast(parent, static_cast<VorlObject *>(link->data), tail);
            if (added)
                tail = added;
        }
    });
}

void object_add_children_head(VorlObject *parent, listitem *children)
{
    for (listitem *link = children; link; link = link->next)
        object_add_child_head(parent, static_cast<VorlObject *>(link->data));
}

int object_remove_child(VorlObject *parent, VorlObject *child)
{
    if (!parent)
        parent = world;
    if (!unlink_child(parent, child, "object_remove_child"))
        return 0;
    // Emptied groups disappear upwards.
    object_delete_emptied_ancestors(parent);
    return 1;
}

int object_remove_child_nocleanup(VorlObject *parent, VorlObject *child)
{
    return unlink_child(parent, child, "object_remove_child_nocleanup");
}

void objectlist_remove_from_parent(listitem *objects)
{
    for (listitem *link = objects; link; link = link->next) {
        auto *object = static_cast<VorlObject *>(link->data);
        object_remove_child_nocleanup(object ? object->parent : nullptr, object);
    }
}

int object_reparent(VorlObject *object, VorlObject *new_parent)
{
    return plugin_boundary<int>(__builtin_return_address(0), 0, [&]() -> int {
        // Checked before the object leaves its old parent, so that a refused
        // move leaves it where it was.
        if (!can_adopt(new_parent, object))
            return 0;
        if (object->parent) {
            VorlObject *old_parent = object->parent;
            if (list_remove_item(&old_parent->childrenlist, object)) {
                old_parent->numchildren--;
                object_table_unlinked(old_parent, object);
            }
            object->parent = nullptr;
        }
        object_add_child(new_parent, object);
        return 1;
    });
}

int object_move_up(VorlObject *object)
{
    if (!object->parent)
        return 0;
    listitem *before = nullptr;
    for (listitem *link = object->parent->childrenlist; link; link = link->next) {
        if (link->data == object) {
            if (before)
                swap_items(before, link);
            break;
        }
        before = link;
    }
    return 1;
}

int object_move_down(VorlObject *object)
{
    if (!object->parent)
        return 0;
    for (listitem *link = object->parent->childrenlist; link; link = link->next) {
        if (link->data == object) {
            if (link->next)
                swap_items(link, link->next);
            break;
        }
    }
    return 1;
}

int object_move_to_head(VorlObject *object)
{
    if (!object->parent)
        return 0;
    if (list_remove_item(&object->parent->childrenlist, object))
        list_add_item_head(&object->parent->childrenlist, object);
    return 1;
}

int object_move_to_tail(VorlObject *object)
{
    if (!object->parent)
        return 0;
    if (list_remove_item(&object->parent->childrenlist, object))
        list_add_item(&object->parent->childrenlist, object);
    return 1;
}

VorlGeom_t *new_geometry()
{
    return allocate_geometry(nullptr, 1);
}

VorlGeom_t *vorl_object_get_geometry(VorlObject *object)
{
    VorlGeom_t *geometry = allocate_geometry(object, 0);
    if (geometry) {
        geometry->vertexlist = object->vertexlist;
        geometry->surfacelist = object->surfacelist;
        geometry->numvert = object->numvert;
        geometry->numsurface = object->numsurface;
    }
    return geometry;
}

VorlGeom_t *vorl_object_remove_geometry(VorlObject *object)
{
    VorlGeom_t *geometry = allocate_geometry(object, 1);
    if (!geometry)
        return nullptr;
    geometry->vertexlist = object->vertexlist;
    geometry->surfacelist = object->surfacelist;
    geometry->numvert = object->numvert;
    geometry->numsurface = object->numsurface;
    object->vertexlist = nullptr;
    object->surfacelist = nullptr;
    object->numvert = 0;
    object->numsurface = 0;
    object_changed(object);
    return geometry;
}

VorlGeom_t *vorl_object_clone_geometry(VorlObject *object)
{
    VorlGeom_t *geometry = allocate_geometry(object, 1);
    if (!geometry || !object->vertexlist)
        return geometry;

    int vertex_count = vertexlist_set_index(object->vertexlist);
    std::vector<Vertex *> sources;
    std::vector<Vertex *> copies;
    sources.reserve(vertex_count);
    copies.reserve(vertex_count);
    listitem *tail = nullptr;
    for (listitem *link = object->vertexlist; link; link = link->next) {
        auto *vertex = static_cast<Vertex *>(link->data);
        Vertex *copy = copy_vertex(vertex);
        sources.push_back(vertex);
        copies.push_back(copy);
        tail = list_add_item_fast(&geometry->vertexlist, tail, copy);
    }
    geometry->numvert = vertex_count;

    for (listitem *link = object->surfacelist; link; link = link->next) {
        list_add_item_head(&geometry->surfacelist,
                           copy_surface(static_cast<Surface *>(link->data), sources, copies));
        geometry->numsurface++;
    }
    return geometry;
}

VorlGeom_t *vorl_object_set_geometry(VorlObject *object, VorlGeom_t *geometry)
{
    object->vertexlist = geometry->vertexlist;
    object->surfacelist = geometry->surfacelist;
    object->numvert = geometry->numvert;
    object->numsurface = geometry->numsurface;
    geometry->vertexlist = nullptr;
    geometry->surfacelist = nullptr;
    geometry->numvert = 0;
    geometry->numsurface = 0;
    vorl_object_vertices_set_owner(object);
    vorl_object_surfaces_set_owner(object);
    object_changed(object);
    return geometry;
}

VorlGeom_t *vorl_object_transfer_geometry(VorlObject *object, VorlObject *other)
{
    // Onto itself the object keeps what it has, and the container gets
    // nothing: taking first and moving in second would leave it empty.
    if (object == other)
        return allocate_geometry(object, 1);
    VorlGeom_t *geometry = vorl_object_remove_geometry(object);
    if (geometry)
        move_geometry(object, other);
    return geometry;
}

void vorl_object_replace_geometry(VorlObject *object, VorlObject *other)
{
    // Freeing first would leave nothing to move in.
    if (object == other)
        return;
    vorl_object_delete_all_geometry(object);
    move_geometry(object, other);
}

void vorl_object_swap_geometry(VorlObject *object, VorlObject *other)
{
    debugf("vorl_object_swap_geometry %lx with %lx  surfacelist %lx %lx \n, ",
           address_of(object), address_of(other), address_of(object->surfacelist),
           address_of(other->surfacelist));
    if (object == other)
        return;
    // Field by field: with nothing to allocate, the exchange is never left
    // half done (one object emptied) when memory runs short.
    std::swap(object->vertexlist, other->vertexlist);
    std::swap(object->surfacelist, other->surfacelist);
    std::swap(object->numvert, other->numvert);
    std::swap(object->numsurface, other->numsurface);
    for (VorlObject *owner : {object, other}) {
        set_vertex_owners(owner->vertexlist, owner);
        set_surface_owners(owner->surfacelist, owner);
        object_changed(owner);
    }
}

void vorl_object_delete_all_geometry(VorlObject *object)
{
    vorl_surfacelist_free(&object->surfacelist);
    vorl_vertexlist_free(&object->vertexlist);
    object->numsurface = 0;
    object->numvert = 0;
    object_changed(object);
}

void vorl_geometry_free(VorlGeom_t *geometry)
{
    if (!geometry)
        return;
    if (geometry->owns) {
        vorl_surfacelist_free(&geometry->surfacelist);
        vorl_vertexlist_free(&geometry->vertexlist);
    }
    myfree(geometry);
}

void vorl_object_vertices_set_owner(VorlObject *object)
{
    set_vertex_owners(object->vertexlist, object);
    object_changed(object);
}

void vorl_object_surfaces_set_owner(VorlObject *object)
{
    set_surface_owners(object->surfacelist, object);
    object_changed(object);
}

void object_global_to_local(VorlObject *object, float *Rout, point3_t *tout)
{
    VorlObject *parent = object->parent;
    if (!parent) {
        static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        matrix_copy(identity, Rout);
        *tout = point3_t{0, 0, 0};
        return;
    }
    frame_multinv(Rout, tout, parent->rot, &parent->loc, object->rot, &object->loc);
}

void object_point_global_to_local(VorlObject *object, const point3_t *p, point3_t *out)
{
    point_transform_global_to_local(out, object->rot, &object->loc, p);
}
