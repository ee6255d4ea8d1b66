// selection_marks.cpp: the select mode, the current object and the vertex marks that the
// walks over the scene share.
#include "model/selection_marks.h"

#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"

#include <cstdio>

// Starts in group mode; find_vertices_of_selected_surfaces works only while this holds 2.
int selectmode = kSelectGroup;

namespace
{

// Not owned: this file only stores and returns the pointer, and set_current_object accepts NULL.
VorlObject *current_object = nullptr;

// The cast is unchecked, so it suits only links of a surfacelist, whose data is a Surface.
Surface *surface_of(listitem *link)
{
    return static_cast<Surface *>(link->data);
}

// Marks are kept on the vertex, not the corner, so corners that share one vertex share one mark.
Vertex *corner_vertex(listitem *link)
{
    return static_cast<svertex_t *>(link->data)->vertex;
}

// Each wanted surface goes to the head of *out, which is never cleared here, so callers can gather
// a whole tree into one list, in reverse walk order.
void prepend_surfaces_if(VorlObject *object, listitem **out, bool (*wanted)(Surface *))
{
    for (listitem *link = object->surfacelist; link; link = link->next)
        if (wanted(surface_of(link)))
            list_add_item_head(out, link->data);
}

// A surface with no corners never enters the loop and so counts as fully marked.
bool all_corners_marked(Surface *surface)
{
    for (listitem *link = surface->corners; link; link = link->next)
        if (!corner_vertex(link)->marked)
            return false;
    return true;
}

// False for a surface without corners.
bool some_corner_marked(Surface *surface)
{
    for (listitem *link = surface->corners; link; link = link->next)
        if (corner_vertex(link)->marked)
            return true;
    return false;
}

// Reads the vertices' selected flag rather than their marks, so no marking pass has to come first.
bool some_corner_selected(Surface *surface)
{
    for (listitem *link = surface->corners; link; link = link->next)
        if (corner_vertex(link)->selected)
            return true;
    return false;
}

// Clears the marks of the object's own vertices, then marks the vertices of
// its surfaces whose selected flag equals selected; the same for every
// descendant.
void mark_vertices_of_surfaces(VorlObject *root, bool selected)
{
    // The clear runs per object, just before that object's surfaces are read, so a vertex's mark
    // reflects the surfaces visited after its owner was cleared.
    for (VorlObject *object : object_tree_preorder(root)) {
        for (listitem *link = object->vertexlist; link; link = link->next)
            static_cast<Vertex *>(link->data)->marked = 0;
        for (listitem *link = object->surfacelist; link; link = link->next) {
            Surface *surface = surface_of(link);
            // Any nonzero selected flag counts as selected: with selected true, a flag of 3
            // matches.
            if ((surface->selected != 0) == selected)
                mark_vertices_of_svertexlist(surface->corners);
        }
    }
}

} // namespace

VorlObject *get_current_object()
{
    return current_object;
}

void set_current_object(VorlObject *object)
{
    current_object = object;
}

// ---------------------------------------------------------------------------
// Marks
// ---------------------------------------------------------------------------

void mark_vertices_of_svertexlist(listitem *corners)
{
    // Sets marks without clearing any, so they add to marks already set;
    // find_surfaces_of_svertexlist clears the world first.
    for (listitem *link = corners; link; link = link->next)
        corner_vertex(link)->marked = 1;
}

// Only bit 0 of value is stored: 2 clears the marks and 3 sets them.
void object_vertices_mark(VorlObject *root, int value)
{
    for (VorlObject *object : object_tree_preorder(root)) {
        for (listitem *link = object->vertexlist; link; link = link->next)
            static_cast<Vertex *>(link->data)->marked = value & 1;
    }
}

// Vertices are reached through corners, so a vertex no surface uses keeps its old mark.
void object_mark_referenced_vertices(VorlObject *root, int value)
{
    for (VorlObject *object : object_tree_preorder(root)) {
        for (listitem *link = object->surfacelist; link; link = link->next)
            for (listitem *corner = surface_of(link)->corners; corner; corner = corner->next)
                corner_vertex(corner)->marked = value & 1;
    }
}

void object_mark_vertices_of_selected_surfaces(VorlObject *object)
{
    mark_vertices_of_surfaces(object, true);
}

void object_mark_vertices_of_unselected_surfaces(VorlObject *object)
{
    mark_vertices_of_surfaces(object, false);
}

void object_get_vertices_marked(VorlObject *object, listitem **out)
{
    object_get_marked_vertices(object, out);
}

void object_get_surfaces_fully_marked(VorlObject *object, listitem **out)
{
    for (VorlObject *each : object_tree_preorder(object)) {
        prepend_surfaces_if(each, out, all_corners_marked);
    }
}

void object_get_surfaces_part_marked(VorlObject *object, listitem **out)
{
    for (VorlObject *each : object_tree_preorder(object)) {
        prepend_surfaces_if(each, out, some_corner_marked);
    }
}

void object_get_surfaces_part_selected(VorlObject *object, listitem **out)
{
    for (VorlObject *each : object_tree_preorder(object)) {
        prepend_surfaces_if(each, out, some_corner_selected);
    }
}

void find_surfaces_with_selected_vertex(VorlObject *object, listitem **out)
{
    object_get_surfaces_part_selected(object, out);
}

listitem *find_vertices_of_selected_surfaces()
{
    // Other modes return before any mark is touched.
    if (selectmode != 2) {
        printf("find_vertices_of_selected_surfaces not called in surface mode\n");
        return nullptr;
    }
    listitem *vertices = nullptr;
    // Without a world the result is an empty list.
    if (world) {
        // The marks this sets stay on the world's vertices after the call.
        object_mark_vertices_of_selected_surfaces(world);
        object_get_vertices_marked(world, &vertices);
    }
    return vertices;
}

listitem *find_surfaces_of_svertexlist(listitem *corners)
{
    listitem *surfaces = nullptr;
    if (!world)
        return surfaces;
    // Clearing the whole world first keeps marks left by earlier walks from adding surfaces to the
    // result.
    object_vertices_mark(world, 0);
    mark_vertices_of_svertexlist(corners);
    object_get_surfaces_part_marked(world, &surfaces);
    return surfaces;
}
