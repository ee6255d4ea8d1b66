// fragment.cpp: one object per surface (fragment), optionally moved apart along the
// surfaces' normals (explode).
#include "model/count_bounds.h"
#include "model/entity.h"
#include "model/finite_numbers.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/delaunay.h"
#include "modelling/restructure.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <vector>

namespace {

// A new object holding a copy of the surface over copies of its corners'
// vertices, moved by distance along the surface's normal, with the
// properties of source; a child of the world at the head. NULL when memory
// runs out.
VorlObject *fragment_of(VorlObject *source, Surface *surface, float distance)
{
    VorlObject *object = vorl_new_object();
    Surface *copy = object ? new_surface() : nullptr;
    if (!copy) {
        if (object)
            object_free(object);
        return nullptr;
    }
    surface_copy_properties(surface, copy);
    object_add_surface_head(object, copy);
    listitem *tail = nullptr;
    for (listitem *c = surface->corners; c; c = c->next) {
        auto *corner = static_cast<svertex_t *>(c->data);
        Vertex *vertex = vertex_clone(corner->vertex);
        if (vertex)
            object_add_vertex_head(object, vertex);
        if (!vertex || !(tail = surface_add_vertex_fast(copy, vertex, corner->u, corner->v, tail))) {
            object_free(object);
            return nullptr;
        }
    }
    if (distance != 0.0f) {
        point3_t along = {distance * surface->normal.x, distance * surface->normal.y,
                          distance * surface->normal.z};
        surface_translate_vertices(copy, &along);
    }
    object_copy_data(source, object);
    object_add_child_head(world, object);
    vorl_object_refresh(object);
    return object;
}

// Whether the objects of one surface each stay within one step's bound: a
// surface and a vertex of its own for each corner. Objects without a
// surface make no piece: with none among them there is nothing to do
// (their objects would only be deleted).
bool fragments_fit(listitem *roots, const char *what)
{
    double surfaces = 0, corners = 0;
    for (listitem *link = roots; link; link = link->next)
        object_tree_walk(static_cast<VorlObject *>(link->data), [&](VorlObject *object) {
            for (listitem *s = object->surfacelist; s; s = s->next) {
                corners += static_cast<Surface *>(s->data)->corner_count;
                surfaces++;
            }
            return true;
        });
    return surfaces > 0 && made_from_selection_fits(what, surfaces, corners);
}

// The common body of fragment and explode.
int fragment_selected(float distance, const char *name, const char *what, const char *working)
{
    display_message("%s", working);
    set_progress_bar(10);
    listitem *selected = vorl_selection_get_objects();
    if (objectlist_contains_light(selected)) {
        list_free(&selected);
        set_progress_bar(0);
        message_dialog("%s: error - one or more of the selected objects is a light.\nSelect only "
                       "objects with geometry.",
                       what);
        return 0;
    }
    listitem *roots = objectlist_without_listed_descendants(selected);
    list_free(&selected);
    // Nothing to fragment is no change: the whole-world step would only end
    // every older one.
    if (!roots || !fragments_fit(roots, what) || !add_undoable_all(name)) {
        list_free(&roots);
        set_progress_bar(0);
        display_message("%s: %d objects containing one surface created", what, 0);
        return 0;
    }
    set_progress_bar(20);
    listitem *made = nullptr;
    for (listitem *link = roots; link; link = link->next) {
        // A cascade deletes only emptied ancestors, which are not listed;
        // asking costs nothing and never reads a freed object.
        auto *object = static_cast<VorlObject *>(link->data);
        if (!vorl_entity_exists(object))
            continue;
        list_prepend_list(&made, object_fragment(object, distance));
    }
    list_free(&roots);
    set_progress_bar(60);
    clear_selection();
    set_progress_bar(70);
    vorl_selection_select_objectlist(made);
    display_status();
    set_progress_bar(100);
    const int count = list_count(made);
    list_free(&made);
    display_message("%s: %d objects containing one surface created", what, count);
    set_progress_bar(0);
    redraw_all();
    return count;
}

} // namespace

listitem *object_fragment(VorlObject *object, float distance)
{
    if (!object || !vorl_entity_exists(object))
        return nullptr;
    // Each object's fragments, then those of its children in order, each
    // put in front of what came before: the object's tree in preorder.
    listitem *made = nullptr;
    for (VorlObject *each : object_tree_preorder(object))
        for (listitem *link = each->surfacelist; link; link = link->next)
            if (VorlObject *fragment = fragment_of(each, static_cast<Surface *>(link->data), distance))
                list_add_item_head(&made, fragment);
    // The world is never deleted; another object goes with its tree, and
    // an emptied parent with it.
    if (object != world && vorl_entity_exists(object))
        object_delete(object);
    return made;
}

int selected_object_fragment()
{
    return fragment_selected(0.0f, "fragment", "Fragment", "fragmenting...");
}

int selected_object_explode(float distance)
{
    if (refuse_non_finite("object_explode", {distance}))
        return 0;
    return fragment_selected(distance, "explode", "Explode", "explode...");
}
