// selection_items.h: what the files of the selection share: items from list
// links, their selected flags, counts and order numbers, and ordered lists.
#pragma once

#include "model/hidden_vertices.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <vector>

namespace selection_items {

// Calls visit on root and each descendant, in preorder.
template <class Visit> void walk(VorlObject *root, Visit &&visit)
{
    for (VorlObject *object : object_tree_preorder(root))
        visit(object);
}

// --- selection_flags.cpp: flags, counts and order numbers ---

// The item a list link holds (object_at is model/object_class.h's); the
// vertex of a surface corner's link.
Vertex *vertex_at(listitem *link);
Surface *surface_at(listitem *link);
Vertex *corner_vertex(listitem *link);
// Visible and not locked.
bool selectable(const VorlObject *object);

// A vertex that only hidden surfaces use is skipped with them, as a hidden
// surface is. Results: whether it was newly selected.
bool select_vertex(Vertex *vertex, HiddenVerticesByOwner &hidden);

void deselect_vertex(Vertex *vertex);

// A hidden surface is skipped, as a hidden object is: the next edit of the
// selection would act on geometry the user cannot see. Results: whether it
// was newly selected.
bool select_surface(Surface *surface);

void deselect_surface(Surface *surface);

void select_object_flag(VorlObject *object);

// The order number stays: only the count goes down, so order numbers are
// unique only while nothing is deselected.
void deselect_object_flag(VorlObject *object);

// Selects the top-level ancestor of object (found through tops). Results:
// true when it was newly selected.
bool select_toplevel_of(VorlObject *object, NearestAncestor &tops);

// An object-mode hit: a plain group stands for its children, anything else
// is selected itself when selectable. Results: how many were newly selected.
int select_object_hit(VorlObject *object);

void finish_change(const char *reason);

// --- selection_lists.cpp: helpers of the queries ---

bool has_selected_vertex(const Surface *surface);

listitem *selected_children_of_world();

int compare_object_order(void *a, void *b);

listitem *sorted(listitem *list, int (*compare)(void *, void *));

// The distinct vertices of the surfaces' corners, first surface first,
// corners in order.
std::vector<Vertex *> corner_vertices(listitem *surfaces);

} // namespace selection_items
