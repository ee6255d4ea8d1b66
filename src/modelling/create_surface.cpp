// create_surface.cpp: a surface through the selected vertices, and its undo record.
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/extrude.h"
#include "modelling/restructure.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <initializer_list>
#include <unordered_map>

// ---------------------------------------------------------------------------
// UndoableCreateSurface
// ---------------------------------------------------------------------------

UndoableCreateSurface::~UndoableCreateSurface()
{
    // The surface is freed here only while out is set, that is, while it is not in the owner's
    // surface list; after execute or redo the object's list holds it instead.
    if (out)
        surface_free(surface);
}

void UndoableCreateSurface::execute()
{
    UndoableSelection::execute();
    // The surface goes to the head of the owner's list, and out is cleared so the destructor no
    // longer frees it.
    object_add_surface_head(owner, surface);
    out = 0;
    // The flag is set before object_calc_normals so that the new surface is marked for
    // recalculation when that call runs.
    surface->needs_recalc = 1;
    object_calc_normals(owner);
    clear_selection();
    // The selection is replaced by the new surface alone.
    vorl_selection_select_by_surface(surface);
}

bool UndoableCreateSurface::undo_partial()
{
    // Unselected while still in the scene, as in undo.
    if (before)
        vorl_selection_restore_from_snapshot(before);
    // Removal is tried only while the surface is in; out becomes 1 only if removal succeeds, so
    // the destructor never frees a surface the object may still list. The result is always true.
    if (!out && object_remove_surface(owner, surface)) {
        object_calc_normals(owner);
        out = 1;
    }
    return true;
}

// The selection goes back first, while the surface is still in the scene,
// so that its selected flag is cleared with the rest and never travels
// with it out of the scene.
void UndoableCreateSurface::undo()
{
    UndoableSelection::undo();
    // Here removal is tried whatever out holds, and out is set only on success.
    if (object_remove_surface(owner, surface)) {
        object_calc_normals(owner);
        out = 1;
    }
    redraw_all();
}

void UndoableCreateSurface::redo()
{
    // Redo reverses undo's order: the surface is back in the scene before the selection is
    // restored, so a restored selection that names it refers to a surface that exists.
    object_add_surface_head(owner, surface);
    surface->needs_recalc = 1;
    object_calc_normals(owner);
    out = 0;
    UndoableSelection::redo();
}

// ---------------------------------------------------------------------------
// Making the surface
// ---------------------------------------------------------------------------

Surface *surface_through_vertices(VorlObject *object, listitem *vertices)
{
    // The corner of each listed vertex in the last surface that uses it
    // (its first corner there), found in one pass over the surfaces.
    std::unordered_map<Vertex *, std::pair<Surface *, svertex_t *>> source;
    // Every listed vertex starts with no source corner; a vertex listed twice keeps a single
    // entry.
    for (listitem *link = vertices; link; link = link->next)
        source.emplace(static_cast<Vertex *>(link->data), std::make_pair(nullptr, nullptr));
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        for (listitem *c = surface->corners; c; c = c->next) {
            auto *corner = static_cast<svertex_t *>(c->data);
            auto found = source.find(corner->vertex);
            // The owner test keeps the first corner within a surface, while each later surface
            // overwrites earlier ones. For example, a vertex used once in A and then twice in B
            // ends with B's first corner.
            if (found != source.end() && found->second.first != surface)
                found->second = {surface, corner};
        }
    }
    Surface *surface = new_surface();
    if (!surface)
        return nullptr;
    // tail holds the last corner added, so each surface_add_vertex_fast appends after it; null
    // starts an empty corner list.
    listitem *tail = nullptr;
    try {
        for (listitem *link = vertices; link; link = link->next) {
            auto *vertex = static_cast<Vertex *>(link->data);
            // Every vertex was emplaced above, so operator[] finds its entry. A vertex that no
            // surface uses has a null corner and gets texture coordinates (0, 0).
            const svertex_t *from = source[vertex].second;
            tail = surface_add_vertex_fast(surface, vertex, from ? from->u : 0.0f,
                                           from ? from->v : 0.0f, tail);
            if (!tail) {
                surface_free(surface);
                return nullptr;
            }
        }
    } catch (...) {
        // On any exception the partly built surface is freed and the exception rethrown.
        surface_free(surface);
        throw;
    }
    return surface;
}

namespace {

// A new object with copies of the vertices in order and one surface
// through them, texture coordinates (0, 0). NULL when memory runs out.
VorlObject *object_of_vertex_copies(listitem *vertices)
{
    VorlObject *object = vorl_new_object();
    // A surface is made only when the object was made; either failing leaves nothing allocated.
    Surface *surface = object ? new_surface() : nullptr;
    if (!surface) {
        if (object)
            object_free(object);
        return nullptr;
    }
    object_add_surface_head(object, surface);
    listitem *vertex_tail = nullptr;
    listitem *corner_tail = nullptr;
    for (listitem *link = vertices; link; link = link->next) {
        Vertex *copy = vertex_clone(static_cast<Vertex *>(link->data));
        if (copy)
            vertex_tail = vorl_object_add_vertex_fast(object, copy, vertex_tail);
        // A failed clone or a failed corner add frees the whole object along with everything added
        // to it so far.
        if (!copy || !(corner_tail = surface_add_vertex_fast(surface, copy, 0, 0, corner_tail))) {
            object_free(object);
            return nullptr;
        }
    }
    object_calc_normals_force(object);
    return object;
}

} // namespace

int selected_create_surface()
{
    if (selection_get_num_vertices() == 0) {
        display_message("Create surface: No vertices selected");
        return 0;
    }
    listitem *vertices = vorl_selection_get_vertices_ordered();
    const int count = list_count(vertices);
    // More corners than a surface can hold would be cut short.
    if (count > kMaxSurfaceCorners) {
        list_free(&vertices);
        message_dialog("Create surface: %d vertices selected - a surface holds at most %d",
                       count, kMaxSurfaceCorners);
        return 0;
    }
    // An empty ordered list and vertices from more than one object both take the copy path.
    if (!vertices || !vertices_owned_by_same_object(vertices)) {
        VorlObject *object = object_of_vertex_copies(vertices);
        list_free(&vertices);
        if (!object || !add_undoable_world_add_object("Create surface-object", object))
            return 0;
        message_dialog("Create surface: all vertices were not in the same object\nso a new "
                       "object with a single surface was created");
        display_message("new object with one surface created");
        redraw_all();
        return 1;
    }
    // All vertices share one owner here, so the first vertex's owner receives the surface.
    VorlObject *owner = static_cast<Vertex *>(vertices->data)->owner;
    Surface *surface = nullptr;
    try {
        surface = surface_through_vertices(owner, vertices);
    } catch (...) {
        // The vertex list is freed both when an exception passes through and on the normal path
        // below.
        list_free(&vertices);
        throw;
    }
    list_free(&vertices);
    if (!surface)
        return 0;
    UndoableCreateSurface *record = nullptr;
    try {
        record = new UndoableCreateSurface(owner, surface);
    } catch (...) {
        // If constructing the record throws, nothing owns the surface yet, so it is freed here.
        surface_free(surface);
        throw;
    }
    // The result of add_undoable is returned, but the message and redraw happen either way.
    const int pushed = add_undoable("create surface", record);
    display_message("new surface created");
    redraw_all();
    return pushed;
}

Surface *surface_from_corners(Surface *source, std::initializer_list<svertex_t *> corners)
{
    // The copy takes source's properties and then, in list order, each corner's vertex and texture
    // coordinates. Any failed add frees it and returns null, and an empty list gives a surface
    // with no corners.
    Surface *made = new_surface();
    if (!made)
        return nullptr;
    surface_copy_properties(source, made);
    for (svertex_t *corner : corners) {
        if (!surface_add_vertex(made, corner->vertex, corner->u, corner->v)) {
            surface_free(made);
            return nullptr;
        }
    }
    return made;
}
