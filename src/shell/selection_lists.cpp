// selection_lists.cpp: the selected items as lists: the recursive collectors and the queries.
#include "shell/selection.h"

#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/plugin_boundary.h"
#include "model/polygon_like.h"
#include "model/selection_marks.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection_items.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

using namespace selection_items;

namespace {

// The list, now the caller's.
listitem *handed(ListLinks &owned)
{
    // Clearing head detaches the links from owned, so only the returned pointer refers to them.
    listitem *list = owned.head;
    owned.head = nullptr;
    return list;
}

} // namespace

namespace selection_items {

bool has_selected_vertex(const Surface *surface)
{
    // True at the first selected corner vertex; a surface without corners gives false.
    for (listitem *c = surface->corners; c; c = c->next)
        if (corner_vertex(c)->selected)
            return true;
    return false;
}

listitem *selected_children_of_world()
{
    ListLinks list(nullptr);
    listitem *tail = nullptr;
    // Only direct children of world are looked at. They are kept in child-list order by appending
    // behind tail, and with no world the list is empty.
    if (world)
        for (listitem *link = world->childrenlist; link; link = link->next)
            if (object_at(link)->selected)
                tail = list_add_item_fast(&list.head, tail, link->data);
    return handed(list);
}

int compare_object_order(void *a, void *b)
{
    int first = static_cast<VorlObject *>(a)->selection_order;
    int second = static_cast<VorlObject *>(b)->selection_order;
    // Compares rather than subtracts, so extreme order numbers cannot overflow; equal orders give
    // 0.
    return first < second ? -1 : first > second ? 1 : 0;
}

listitem *sorted(listitem *list, int (*compare)(void *, void *))
{
    ListLinks owned(list);
    list_sort(owned.head, compare);
    return handed(owned);
}

std::vector<Vertex *> corner_vertices(listitem *surfaces)
{
    // seen keeps the first occurrence of a shared vertex. Example: triangles A,B,C then C,B,D give
    // A, B, C, D.
    std::vector<Vertex *> vertices;
    std::unordered_set<Vertex *> seen;
    for (listitem *link = surfaces; link; link = link->next)
        for (listitem *c = surface_at(link)->corners; c; c = c->next)
            if (seen.insert(corner_vertex(c)).second)
                vertices.push_back(corner_vertex(c));
    return vertices;
}

} // namespace selection_items

namespace {

// Prepends to out, over the whole tree, the items of each object's list
// (vertexlist or surfacelist) for which keep(object, item) holds.
template <class Item, class Keep>
void collect_items(VorlObject *object, listitem *VorlObject::*items, listitem **out, Keep keep)
{
    // Objects are visited in preorder and each match is prepended, so out ends in reverse visiting
    // order, in front of whatever out already held.
    walk(object, [&](VorlObject *o) {
        for (listitem *link = o->*items; link; link = link->next)
            if (keep(o, static_cast<Item *>(link->data)))
                list_add_item_head(out, link->data);
    });
}

// Prepends to out each object of the tree with an item in its list for
// which has(item) holds.
template <class Item, class Has>
void collect_owners(VorlObject *object, listitem *VorlObject::*items, listitem **out, Has has)
{
    // Only objects of the subtree with at least one matching item are listed, in reverse preorder.
    walk(object, [&](VorlObject *o) {
        for (listitem *link = o->*items; link; link = link->next)
            if (has(static_cast<Item *>(link->data))) {
                list_add_item_head(out, o);
                // Leaves only this object's list once one item matches, so each owner is added
                // once; the walk still goes on to the next object.
                return;
            }
    });
}

bool fully_selected(const Surface *surface)
{
    // False at the first unselected corner; a surface with no corners counts as fully selected.
    for (listitem *c = surface->corners; c; c = c->next)
        if (!corner_vertex(c)->selected)
            return false;
    return true;
}

int compare_vertex_order(void *a, void *b)
{
    int first = vertex_selection_order(static_cast<Vertex *>(a));
    int second = vertex_selection_order(static_cast<Vertex *>(b));
    // The same three-way comparison as compare_object_order, on the vertex order numbers.
    return first < second ? -1 : first > second ? 1 : 0;
}

// Appends object to list unless it is there already.
void add_distinct(std::vector<VorlObject *> &list, std::unordered_set<VorlObject *> &seen,
                  VorlObject *object)
{
    // Null objects are dropped, and a repeated object keeps the place of its first appearance.
    if (object && seen.insert(object).second)
        list.push_back(object);
}

listitem *to_list(const std::vector<VorlObject *> &objects)
{
    ListLinks list(nullptr);
    listitem *tail = nullptr;
    // Appending behind tail keeps the vector's order in the list.
    for (VorlObject *object : objects)
        tail = list_add_item_fast(&list.head, tail, object);
    return handed(list);
}

} // namespace

// ---------------------------------------------------------------------------
// Collectors
// ---------------------------------------------------------------------------

void object_get_objects_selected(VorlObject *object, listitem **out)
{
    // Every selected object of the subtree, object included, comes out in reverse preorder because
    // of the prepending.
    walk(object, [out](VorlObject *o) {
        if (o->selected)
            list_add_item_head(out, o);
    });
}

void object_get_vertices_selected(VorlObject *object, listitem **out)
{
    collect_items<Vertex>(object, &VorlObject::vertexlist, out,
                          [](VorlObject *, Vertex *v) { return v->selected != 0; });
}

void object_get_surfaces_selected(VorlObject *object, listitem **out)
{
    collect_items<Surface>(object, &VorlObject::surfacelist, out,
                           [](VorlObject *, Surface *s) { return s->selected != 0; });
}

void object_get_all_vertices(VorlObject *object, listitem **out)
{
    collect_items<Vertex>(object, &VorlObject::vertexlist, out,
                          [](VorlObject *, Vertex *) { return true; });
}

void object_get_all_surfaces(VorlObject *object, listitem **out)
{
    collect_items<Surface>(object, &VorlObject::surfacelist, out,
                           [](VorlObject *, Surface *) { return true; });
}

void object_get_vertices_of_selected_objects(VorlObject *object, listitem **out)
{
    // In any other mode out is left untouched.
    if (selectmode != kSelectObject) {
        printf("object_get_vertices_of_selected_objects not called in OBJECT mode\n");
        return;
    }
    // The test is on the owner, so a selected object gives all its vertices, while an unselected
    // child of it gives none.
    collect_items<Vertex>(object, &VorlObject::vertexlist, out,
                          [](VorlObject *o, Vertex *) { return o->selected != 0; });
}

void object_get_surfaces_of_selected_objects(VorlObject *object, listitem **out)
{
    if (selectmode != kSelectObject) {
        printf("object_get_surfaces_of_selected_objects not called in OBJECT mode\n");
        return;
    }
    collect_items<Surface>(object, &VorlObject::surfacelist, out,
                           [](VorlObject *o, Surface *) { return o->selected != 0; });
}

void object_get_objects_with_selected_vertices(VorlObject *object, listitem **out)
{
    collect_owners<Vertex>(object, &VorlObject::vertexlist, out,
                           [](Vertex *v) { return v->selected != 0; });
}

void object_get_objects_with_selected_surfaces(VorlObject *object, listitem **out)
{
    collect_owners<Surface>(object, &VorlObject::surfacelist, out,
                            [](Surface *s) { return s->selected != 0; });
}

void object_get_surfaces_fully_selected(VorlObject *object, listitem **out)
{
    collect_items<Surface>(object, &VorlObject::surfacelist, out,
                           [](VorlObject *, Surface *s) { return fully_selected(s); });
}

void object_get_poly_objects_selected(VorlObject *root, int ancestor_selected, listitem **out)
{
    // Each object with whether it or an ancestor is selected.
    std::vector<std::pair<VorlObject *, bool>> pending{{root, ancestor_selected != 0}};
    // An explicit stack replaces recursion, and each entry carries whether an ancestor counted.
    // Example: with the root unselected, a selected child A and A's unselected polygon-like child
    // B, B is listed because A passes true down.
    while (!pending.empty()) {
        auto [object, above] = pending.back();
        pending.pop_back();
        const bool counts = above || object->selected;
        if (counts && object_is_polygon_like(object))
            list_add_item_head(out, object);
        // Children are pushed and then their block is reversed, so the first child is popped first
        // and the visit order is preorder, as in walk.
        const size_t first = pending.size();
        for (listitem *link = object->childrenlist; link; link = link->next)
            pending.push_back({object_at(link), counts});
        std::reverse(pending.begin() + first, pending.end());
    }
}

void object_get_vertices_of_selected_groups(VorlObject *object, listitem **out)
{
    // Only the direct children of object are tested; a selected child contributes every vertex of
    // its whole subtree, selected or not.
    for (listitem *link = object->childrenlist; link; link = link->next)
        if (object_at(link)->selected)
            object_get_all_vertices(object_at(link), out);
}

void object_get_surfaces_of_selected_groups(VorlObject *object, listitem **out)
{
    for (listitem *link = object->childrenlist; link; link = link->next)
        if (object_at(link)->selected)
            object_get_all_surfaces(object_at(link), out);
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

listitem *vorl_selection_get_objects()
{
    ListLinks list(nullptr);
    // With no world the result is an empty list.
    if (world)
        object_get_objects_selected(world, &list.head);
    return handed(list);
}

listitem *vorl_selection_get_objects_ordered()
{
    // Sorted ascending by selection_order, which is the order the objects were selected in while
    // nothing was deselected.
    return sorted(vorl_selection_get_objects(), compare_object_order);
}

listitem *vorl_selection_get_groups()
{
    // Groups are the selected direct children of world.
    return selected_children_of_world();
}

listitem *vorl_selection_get_groups_ordered()
{
    // The same groups, ascending by selection_order.
    return sorted(selected_children_of_world(), compare_object_order);
}

listitem *vorl_selection_get_vertices()
{
    ListLinks list(nullptr);
    if (world)
        object_get_vertices_selected(world, &list.head);
    return handed(list);
}

listitem *vorl_selection_get_vertices_ordered()
{
    // Ascending by each vertex's selection order number.
    return sorted(vorl_selection_get_vertices(), compare_vertex_order);
}

listitem *vorl_selection_get_surfaces()
{
    ListLinks list(nullptr);
    if (world)
        object_get_surfaces_selected(world, &list.head);
    return handed(list);
}

listitem *vorl_selection_get_vertices_all()
{
    ListLinks list(nullptr);
    // A missing world returns null before the mode is looked at; an unknown mode gives an empty
    // list.
    if (!world)
        return nullptr;
    switch (selectmode) {
    case kSelectGroup:
        for (listitem *link = world->childrenlist; link; link = link->next)
            if (object_at(link)->selected)
                object_get_all_vertices(object_at(link), &list.head);
        break;
    case kSelectObject:
        object_get_vertices_of_selected_objects(world, &list.head);
        break;
    case kSelectSurface: {
        // Surface mode gives the distinct corner vertices of the selected surfaces, prepended, so
        // they come out in reverse of corner_vertices' order. surfaces holds the surface list for
        // the rest of this case.
        ListLinks surfaces(vorl_selection_get_surfaces());
        for (Vertex *vertex : corner_vertices(surfaces.head))
            list_add_item_head(&list.head, vertex);
        break;
    }
    case kSelectVertex:
        object_get_vertices_selected(world, &list.head);
        break;
    default:
        break;
    }
    return handed(list);
}

listitem *vorl_selection_get_whole_surfaces_all()
{
    return plugin_boundary<listitem *>(__builtin_return_address(0), nullptr, [&]() -> listitem * {
        ListLinks list(nullptr);
        if (!world)
            return nullptr;
        // Each mode has its own meaning of a whole surface: every surface under a selected group
        // or object, the selected surfaces, or the fully selected ones.
        switch (selectmode) {
        case kSelectGroup:
            for (listitem *link = world->childrenlist; link; link = link->next)
                if (object_at(link)->selected)
                    object_get_all_surfaces(object_at(link), &list.head);
            break;
        case kSelectObject:
            // The mode is already kSelectObject here, so the callee's mode check passes and prints
            // nothing.
            object_get_surfaces_of_selected_objects(world, &list.head);
            break;
        case kSelectSurface:
            object_get_surfaces_selected(world, &list.head);
            break;
        case kSelectVertex:
            // In vertex mode a surface is whole only when every corner vertex is selected.
            object_get_surfaces_fully_selected(world, &list.head);
            break;
        default:
            break;
        }
        return handed(list);
    });
}

listitem *find_selected_whole_surfaces()
{
    ListLinks list(nullptr);
    // Only surface and vertex modes give a result; any other mode prints a message and returns an
    // empty list.
    if (selectmode == kSelectSurface) {
        if (world)
            object_get_surfaces_selected(world, &list.head);
    } else if (selectmode == kSelectVertex) {
        if (world)
            object_get_surfaces_fully_selected(world, &list.head);
    } else {
        printf("find_selected_whole_surfaces only valid in surface or vertex select mode\n");
    }
    return handed(list);
}

listitem *vorl_selection_get_part_selected_objects()
{
    ListLinks list(nullptr);
    if (!world)
        return nullptr;
    // An object is part-selected when it has a selected vertex (vertex mode) or a selected surface
    // (surface mode), or when it is itself selected (object mode). Group mode gives the selected
    // children of world.
    switch (selectmode) {
    case kSelectVertex:
        object_get_objects_with_selected_vertices(world, &list.head);
        break;
    case kSelectSurface:
        object_get_objects_with_selected_surfaces(world, &list.head);
        break;
    case kSelectObject:
        object_get_objects_selected(world, &list.head);
        break;
    case kSelectGroup:
        list.head = selected_children_of_world();
        break;
    default:
        break;
    }
    return handed(list);
}

listitem *vorl_selection_get_part_selected_toplevel_objects()
{
    std::vector<VorlObject *> tops;
    {
        // The inner block lets parts and seen go before the result is built. Each top-level
        // ancestor is kept once, in first-seen order, and a null ancestor is dropped.
        ListLinks parts(vorl_selection_get_part_selected_objects());
        std::unordered_set<VorlObject *> seen;
        NearestAncestor top_of = NearestAncestor::top_level();
        for (listitem *link = parts.head; link; link = link->next)
            add_distinct(tops, seen, top_of.of(object_at(link)));
    }
    return to_list(tops);
}

listitem *vorl_selection_get_part_selected_surfaces()
{
    ListLinks list(nullptr);
    if (selectmode != kSelectSurface && selectmode != kSelectVertex) {
        printf("vorl_selection_get_part_selected_surfaces doesn't work in this selection mode\n");
        return nullptr;
    }
    if (!world)
        return nullptr;
    // Example in surface mode: two quads of one object that share an edge, one of them selected,
    // give both quads, since the other one uses two of its vertices.
    const bool surface_mode = selectmode == kSelectSurface;
    // chosen is rebuilt for each object, so in surface mode only the vertices of that same
    // object's selected surfaces count.
    walk(world, [&list, surface_mode](VorlObject *o) {
        // Surface mode: the vertices of the object's selected surfaces
        // stand in for selected vertices.
        std::unordered_set<Vertex *> chosen;
        if (surface_mode)
            for (listitem *link = o->surfacelist; link; link = link->next)
                if (surface_at(link)->selected)
                    for (listitem *c = surface_at(link)->corners; c; c = c->next)
                        chosen.insert(corner_vertex(c));
        for (listitem *link = o->surfacelist; link; link = link->next) {
            Surface *surface = surface_at(link);
            bool uses = false;
            // The corner loop stops at the first corner that qualifies.
            for (listitem *c = surface->corners; c && !uses; c = c->next)
                uses = surface_mode ? chosen.count(corner_vertex(c)) > 0
                                    : corner_vertex(c)->selected != 0;
            if (uses)
                list_add_item_head(&list.head, surface);
        }
    });
    return handed(list);
}

listitem *vorl_selection_get_poly_objects()
{
    ListLinks list(nullptr);
    if (world)
        object_get_poly_objects_selected(world, 0, &list.head);
    return handed(list);
}

int vorl_selection_get_direction(point3_t *out)
{
    ListLinks surfaces(vorl_selection_get_whole_surfaces_all());
    // With no whole surfaces the direction is zero and the result is 0.
    if (!surfaces.head) {
        *out = {0, 0, 0};
        return 0;
    }
    point3_t sum = {0, 0, 0};
    // The normals are summed and the sum is normalized into one averaged direction.
    for (listitem *link = surfaces.head; link; link = link->next) {
        const point3_t &normal = surface_at(link)->normal;
        sum.x += normal.x;
        sum.y += normal.y;
        sum.z += normal.z;
    }
    normalize_point(&sum);
    *out = sum;
    return 1;
}
