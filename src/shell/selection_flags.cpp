// selection_flags.cpp: the selected flags of vertices, surfaces and objects, their counts and order numbers.
#include "shell/selection_items.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/hidden_vertices.h"
#include "model/hierarchy.h"
#include "model/plain_groups.h"
#include "model/selection_marks.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"

#include <cstdio>

using namespace selection_items;

namespace {

// Prints the object's address, taken through address_of, with %lx when a top-level lookup finds
// nothing.
void print_null_top_ancestor(const VorlObject *object)
{
    printf("selection_select_toplevel_objects: object %lx has null top ancestor\n",
           address_of(object));
}

// In object mode a plain group stands for its children: a child plain group
// is entered the same way, any other selectable child is selected (its own
// children are not visited). Results: how many were newly selected.
int select_children_of_group(VorlObject *group)
{
    int count = 0;
    object_tree_walk(group, [&](VorlObject *object) {
        // Returning true descends, so the group itself and nested plain groups are only passed
        // through and never flagged. Example: group G with children A (selectable), P (plain
        // group, child B) and C (locked) selects A and B and returns 2.
        if (object == group || object_is_plain_group(object))
            return true;
        if (selectable(object) && !object->selected) {
            select_object_flag(object);
            count++;
        }
        // False keeps the walk out of this child's subtree, whether or not the child was selected.
        return false;
    });
    return count;
}

} // namespace

namespace selection_items {

Vertex *vertex_at(listitem *link)
{
    return static_cast<Vertex *>(link->data);
}

Surface *surface_at(listitem *link)
{
    return static_cast<Surface *>(link->data);
}

Vertex *corner_vertex(listitem *link)
{
    return static_cast<svertex_t *>(link->data)->vertex;
}

bool selectable(const VorlObject *object)
{
    return object->visible && !object->locked;
}

bool select_vertex(Vertex *vertex, HiddenVerticesByOwner &hidden)
{
    if (vertex->selected || hidden.holds(vertex))
        return false;
    vertex->selected = 1;
    // The order number is the count before the increment: with two vertices selected, the next one
    // gets order 2 and the count becomes 3.
    vertex_set_selection_order(vertex, currentselection->num_vertices);
    currentselection->num_vertices++;
    return true;
}

void deselect_vertex(Vertex *vertex)
{
    if (!vertex->selected)
        return;
    vertex->selected = 0;
    // Order 0 is also the number of the first selected vertex, so a deselected vertex is known by
    // its flag, not by its order.
    vertex_set_selection_order(vertex, 0);
    currentselection->num_vertices--;
}

bool select_surface(Surface *surface)
{
    if (surface->selected || surface->hidden)
        return false;
    surface->selected = 1;
    currentselection->num_surfaces++;
    return true;
}

void deselect_surface(Surface *surface)
{
    if (!surface->selected)
        return;
    surface->selected = 0;
    currentselection->num_surfaces--;
}

void select_object_flag(VorlObject *object)
{
    if (object->selected)
        return;
    object->selected = 1;
    object->selection_order = currentselection->num_objects;
    currentselection->num_objects++;
}

void deselect_object_flag(VorlObject *object)
{
    if (!object->selected)
        return;
    object->selected = 0;
    currentselection->num_objects--;
}

bool select_toplevel_of(VorlObject *object, NearestAncestor &tops)
{
    VorlObject *top = tops.of(object);
    if (!top) {
        print_null_top_ancestor(object);
        return false;
    }
    // An already selected top returns false without touching the count, so several hits under one
    // top-level object select it once.
    if (top->selected)
        return false;
    select_object_flag(top);
    return true;
}

int select_object_hit(VorlObject *object)
{
    if (object_is_plain_group(object))
        return select_children_of_group(object);
    if (!selectable(object) || object->selected)
        return 0;
    select_object_flag(object);
    return 1;
}

void finish_change(const char *reason)
{
    // The bounds are recomputed first, so every callback runs after the new box is found.
    find_bounding_box();
    selection_changed(reason);
}

} // namespace selection_items
