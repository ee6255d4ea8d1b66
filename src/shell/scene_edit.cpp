// scene_edit.cpp: deleting and copying the selection, and the clipboard.
#include "shell/scene_edit.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/count_bounds.h"
#include "model/entity.h"
#include "model/formatted_text.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/prefs_values.h"
#include "model/selection_marks.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

listitem *clipboard = nullptr;

namespace {

// ---------------------------------------------------------------------------
// Copies of parts of objects
// ---------------------------------------------------------------------------

// A new object of the source's class with its properties; NULL when it
// cannot be made.
VorlObject *new_object_like(VorlObject *source)
{
    const char *class_name = source->klass ? source->klass->get_name() : nullptr;
    auto *copy = dynamic_cast<VorlObject *>(vorl_new_entity(class_name));
    if (copy)
        object_copy_data(source, copy);
    return copy;
}

// Copies the source's vertices that keep says to keep to the head of the
// copy's list; each source vertex carries its copy (or NULL) in its index
// word for copy_surface. vertex_clone starts a vertex afresh, so the joint
// and the seam, which belong to the model, are carried over here.
template <class Keep> void copy_vertices(VorlObject *source, VorlObject *copy, Keep &&keep)
{
    for (listitem *link = source->vertexlist; link; link = link->next) {
        Vertex *vertex = static_cast<Vertex *>(link->data);
        vertex->index_ptr = nullptr;
        if (!keep(vertex))
            continue;
        Vertex *clone = vertex_clone(vertex);
        if (!clone)
            continue;
        vorl_vertex_set_joint(clone, vorl_vertex_get_joint(vertex));
        clone->seam = vertex->seam;
        vertex->index_ptr = clone;
        object_add_vertex_head(copy, clone);
    }
}

// A new surface over the copies of the corners' vertices; corners whose
// vertex was not copied are left out.
Surface *copy_surface(Surface *surface)
{
    SurfaceMade made(new_surface());
    Surface *clone = made.get();
    if (!clone)
        return nullptr;
    listitem *tail = nullptr; // appending behind it keeps a big polygon's copy linear
    for (listitem *link = surface->corners; link; link = link->next) {
        svertex_t *corner = static_cast<svertex_t *>(link->data);
        Vertex *vertex = static_cast<Vertex *>(corner->vertex->index_ptr);
        if (!vertex)
            continue;
        if (listitem *added = surface_add_vertex_fast(clone, vertex, corner->u, corner->v, tail))
            tail = added;
    }
    surface_copy_properties(surface, clone);
    clone->hidden = surface->hidden;
    return made.release();
}

// copy_surface's copy at the head of the object's surfaces; one whose link
// finds no memory is freed.
void add_surface_copy(VorlObject *object, Surface *surface)
{
    SurfaceMade clone(copy_surface(surface));
    if (!clone.get())
        return;
    object_add_surface_head(object, clone.get());
    clone.release();
}

// True when copy_vertices copied every corner's vertex (a surface without
// corners counts as whole).
bool all_corners_copied(Surface *surface)
{
    for (listitem *link = surface->corners; link; link = link->next)
        if (!static_cast<svertex_t *>(link->data)->vertex->index_ptr)
            return false;
    return true;
}

// The index words held the copies only while the surfaces were copied; a
// copy may be freed later, so none is left pointing at it.
void clear_index_words(VorlObject *source)
{
    for (listitem *link = source->vertexlist; link; link = link->next)
        static_cast<Vertex *>(link->data)->index_ptr = nullptr;
}

void copy_all_geometry(VorlObject *source, VorlObject *copy)
{
    copy_vertices(source, copy, [](Vertex *) { return true; });
    for (listitem *link = source->surfacelist; link; link = link->next)
        add_surface_copy(copy, static_cast<Surface *>(link->data));
}

// A copy with no children and no vertices stands for nothing, unless it is
// a light. Results: the copy, or NULL after freeing an empty one.
VorlObject *keep_unless_empty(VorlObject *copy, const char *trace)
{
    if (copy->numchildren == 0 && copy->numvert == 0 && !object_is_light(copy)) {
        if (trace)
            debugf("%s", trace);
        object_free(copy);
        return nullptr;
    }
    return copy;
}

// What is left of the object itself once the selection of the given select
// mode is deleted, without children; NULL leaves it out with its subtree.
VorlObject *own_remainder_of(VorlObject *object, int mode)
{
    debugf("object_clone_not_selected %s\n", text_or_empty(object->name));
    VorlObject *copy = nullptr;
    switch (mode) {
    case kSelectVertex:
        if (!(copy = new_object_like(object)))
            return nullptr;
        copy_vertices(object, copy, [](Vertex *vertex) { return !vertex->selected; });
        for (listitem *link = object->surfacelist; link; link = link->next) {
            SurfaceMade made(copy_surface(static_cast<Surface *>(link->data)));
            Surface *clone = made.get();
            if (!clone)
                continue;
            bool too_few = clone->corner_count < 1 ||
                           (clone->type == SURFACE_POLYGON &&
                            prefs.cleanup_bad_surfaces_after_vertex_delete &&
                            clone->corner_count < 3);
            if (!too_few) {
                object_add_surface_head(copy, clone);
                made.release();
            }
        }
        break;
    case kSelectSurface: {
        if (!(copy = new_object_like(object)))
            return nullptr;
        // Vertices no surface uses were not selected with any surface: they
        // stay, as they do in vertex mode.
        std::unordered_set<Vertex *> used;
        for (listitem *link = object->surfacelist; link; link = link->next)
            for (listitem *c = static_cast<Surface *>(link->data)->corners; c; c = c->next)
                used.insert(static_cast<svertex_t *>(c->data)->vertex);
        copy_vertices(object, copy,
                      [&](Vertex *vertex) { return vertex->marked || !used.count(vertex); });
        for (listitem *link = object->surfacelist; link; link = link->next) {
            Surface *surface = static_cast<Surface *>(link->data);
            if (surface->selected)
                continue;
            add_surface_copy(copy, surface);
        }
        break;
    }
    case kSelectObject:
        if (object->numchildren == 0 && object->selected)
            return nullptr;
        if (!(copy = new_object_like(object)))
            return nullptr;
        if (!object->selected)
            copy_all_geometry(object, copy);
        break;
    default:
        return nullptr;
    }
    clear_index_words(object);
    return copy;
}

// What is left of the object and its descendants once the selection of the
// given select mode is deleted, as a new tree outside the scene; NULL when
// nothing is left. Surface mode expects the marks of
// object_mark_vertices_of_unselected_surfaces.
VorlObject *remainder_of(VorlObject *object, int mode)
{
    return object_tree_copy(
        object, [mode](VorlObject *each) { return own_remainder_of(each, mode); },
        [](VorlObject *copy) {
            return keep_unless_empty(copy,
                                     "clone-not-selected - freeing newob because it's empty\n");
        });
}

// A copy of what the selection of the given select mode holds of the object
// itself, without children.
VorlObject *own_selected_part_of(VorlObject *object, int mode)
{
    VorlObject *copy = new_object_like(object);
    if (!copy)
        return nullptr;
    switch (mode) {
    case kSelectVertex:
        copy_vertices(object, copy, [](Vertex *vertex) { return vertex->selected; });
        for (listitem *link = object->surfacelist; link; link = link->next) {
            Surface *surface = static_cast<Surface *>(link->data);
            if (!all_corners_copied(surface))
                continue;
            add_surface_copy(copy, surface);
        }
        break;
    case kSelectSurface:
        copy_vertices(object, copy, [](Vertex *vertex) { return vertex->marked; });
        for (listitem *link = object->surfacelist; link; link = link->next) {
            Surface *surface = static_cast<Surface *>(link->data);
            if (!surface->selected)
                continue;
            add_surface_copy(copy, surface);
        }
        break;
    case kSelectObject:
        if (object->selected)
            copy_all_geometry(object, copy);
        break;
    default:
        copy_all_geometry(object, copy);
        break;
    }
    clear_index_words(object);
    return copy;
}

// A copy of what the selection of the given select mode holds of the object
// and its descendants; NULL when that is nothing. Surface mode expects the
// marks of object_mark_vertices_of_selected_surfaces.
VorlObject *selected_part_of(VorlObject *object, int mode)
{
    return object_tree_copy(
        object, [mode](VorlObject *each) { return own_selected_part_of(each, mode); },
        [](VorlObject *copy) { return keep_unless_empty(copy, nullptr); });
}

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------

// Deletes the selection. Group mode takes the selected top-level objects
// out; the other modes take out each part-selected top-level object and
// put its remainder, if any, in its place (surface mode: at the end of the
// world's children). Undo puts each object back in its place, redo each
// remainder where the delete put it. The record owns what is out of the
// scene: the removed objects while the delete is in effect, the remainders
// while it is undone.
class UndoableDelete : public Undoable {
public:
    ~UndoableDelete() override
    {
        listitem *owned = nullptr;
        for (VorlObject *object : deleted ? removed : replacements)
            list_add_item(&owned, object);
        objectlist_free(&owned);
        vorl_selection_free(selection);
    }
    void execute() override
    {
        display_message("deleting selection");
        vorl_selection_free(selection);
        selection = vorl_selection_get_snapshot();
        mode = selectmode;

        listitem *targets = nullptr;
        if (mode == kSelectGroup)
            targets = vorl_selection_get_groups();
        else if (mode == kSelectObject || mode == kSelectSurface || mode == kSelectVertex)
            targets = vorl_selection_get_part_selected_toplevel_objects();
        for (listitem *link = targets; link; link = link->next)
            if (object_at(link)->parent == world)
                removed.push_back(object_at(link));
        list_free(&targets);
        if (removed.empty()) {
            display_message("delete: select something first");
            abort();
            return;
        }
        if (mode == kSelectSurface)
            object_mark_vertices_of_unselected_surfaces(world);
        for (VorlObject *object : removed) {
            VorlObject *remainder = mode == kSelectGroup ? nullptr : remainder_of(object, mode);
            if (remainder) {
                vorl_object_refresh(remainder);
                replacements.push_back(remainder);
            }
            remainders.push_back(remainder);
        }
        put_remainders();
        finish_delete();
    }
    // Puts back those put_remainders had taken out; the remainders made
    // are the record's to free.
    bool undo_partial() override
    {
        if (selection) {
            undo();
        } else {
            deleted = 0;
        }
        return true;
    }
    void undo() override
    {
        // Last out, first back: each goes back where it was taken from (as
        // far as put_remainders got).
        for (size_t i = positions.size(); i-- > 0;) {
            if (remainders[i] && remainders[i]->parent)
                object_remove_child_nocleanup(remainders[i]->parent, remainders[i]);
            if (!object_add_child_at(world, removed[i], positions[i]))
                object_add_child(world, removed[i]);
        }
        if (mode == kSelectGroup) {
            clear_selection();
            listitem *groups = nullptr;
            for (VorlObject *object : removed)
                list_add_item(&groups, object);
            vorl_selection_select_objectlist(groups);
            list_free(&groups);
        }
        vorl_selection_restore_from_snapshot(selection);
        deleted = 0;
        scan_lights();
        redraw_and_show_status();
    }
    void redo() override
    {
        put_remainders();
        finish_delete();
    }

private:
    // Takes each removed object out and puts its remainder in its place
    // (surface mode: at the end), in the order execute found them.
    void put_remainders()
    {
        // One place for each object taken out so far.
        positions.clear();
        positions.reserve(removed.size());
        for (size_t i = 0; i < removed.size(); i++) {
            positions.push_back(list_index(world->childrenlist, removed[i]));
            object_remove_child_nocleanup(world, removed[i]);
            if (remainders[i] && (mode == kSelectSurface ||
                                  !object_add_child_at(world, remainders[i], positions[i])))
                object_add_child(world, remainders[i]);
        }
    }

    void finish_delete()
    {
        deleted = 1;
        clear_selection();
        scan_lights();
        redraw_and_show_status();
    }

    // The top-level objects taken out (groups, in group mode), in the
    // order the selection gives them, and what was left of them.
    std::vector<VorlObject *> removed;
    std::vector<VorlObject *> replacements;
    // For each removed object: its place among the world's children when
    // it was taken out, and its remainder (NULL for none).
    std::vector<int> positions;
    std::vector<VorlObject *> remainders;
    VorlSelection *selection = nullptr;
    int mode = kSelectGroup;
    int deleted = 0;
};

// ---------------------------------------------------------------------------
// The clipboard
// ---------------------------------------------------------------------------

void replace_clipboard()
{
    objectlist_free(&clipboard);
    clipboard = clone_selected("copy");
}

} // namespace

int delete_selection_with_undo(const char *name)
{
    if (nothing_is_selected()) {
        display_message("delete: select something first");
        return 0;
    }
    if (!add_undoable("delete", new UndoableDelete()))
        return 0;
    display_message("%s done", text_or_empty(name));
    return 1;
}

int delete_all_selected()
{
    return delete_selection_with_undo("delete");
}

namespace
{

bool all_corners_selected(const Surface *surface)
{
    for (listitem *link = surface->corners; link; link = link->next)
        if (!static_cast<svertex_t *>(link->data)->vertex->selected)
            return false;
    return true;
}

// Whether the copies clone_selected would make of the sources fit: each
// tree's surfaces and vertices the mode takes, and the subdivided copies a
// copy at its source's level gets.
bool copies_fit(const char *what, listitem *sources, int mode)
{
    double surfaces = 0, vertices = 0, subdivided = 0;
    for (listitem *link = sources; link; link = link->next)
        for (VorlObject *object : object_tree_preorder(object_at(link))) {
            double own_surfaces = 0, own_vertices = 0;
            if (mode == kSelectSurface || mode == kSelectVertex) {
                for (listitem *s = object->surfacelist; s; s = s->next) {
                    const Surface *surface = static_cast<Surface *>(s->data);
                    own_surfaces += mode == kSelectSurface ? surface->selected != 0
                                                           : all_corners_selected(surface);
                }
                for (listitem *v = object->vertexlist; v; v = v->next) {
                    const Vertex *vertex = static_cast<Vertex *>(v->data);
                    own_vertices +=
                        mode == kSelectSurface ? vertex->marked != 0 : vertex->selected != 0;
                }
            } else if (mode != kSelectObject || object->selected) {
                own_surfaces = std::max(object->numsurface, 0);
                own_vertices = std::max(object->numvert, 0);
            }
            surfaces += own_surfaces;
            vertices += own_vertices;
            subdivided += subdivided_faces(own_surfaces, object->subdivision_level);
        }
    return made_from_selection_fits(what, surfaces, vertices, subdivided);
}

} // namespace

listitem *clone_selected(const char *what, bool *refused)
{
    if (refused)
        *refused = false;
    if (!world)
        return nullptr;
    int mode = selectmode;
    listitem *sources = nullptr;
    switch (mode) {
    case kSelectGroup:
        sources = vorl_selection_get_groups();
        break;
    case kSelectObject: {
        // A selected object inside a selected one is copied with it, not a
        // second time on its own.
        listitem *selected = vorl_selection_get_objects();
        listitem *tail = nullptr;
        NearestAncestor selected_above(
            [](const VorlObject *up) { return up != world && up->selected; });
        for (listitem *link = selected; link; link = link->next) {
            VorlObject *object = object_at(link);
            if (object != world && !selected_above.of(object->parent))
                tail = list_add_item_fast(&sources, tail, object);
        }
        list_free(&selected);
        break;
    }
    case kSelectSurface:
        object_mark_vertices_of_selected_surfaces(world);
        sources = vorl_selection_get_part_selected_toplevel_objects();
        break;
    case kSelectVertex:
        sources = vorl_selection_get_part_selected_toplevel_objects();
        break;
    default:
        break;
    }
    if (!copies_fit(what, sources, mode)) {
        list_free(&sources);
        if (refused)
            *refused = true;
        return nullptr;
    }
    listitem *copies = nullptr;
    listitem *tail = nullptr;
    for (listitem *link = sources; link; link = link->next)
        if (VorlObject *copy = selected_part_of(object_at(link), mode))
            tail = list_add_item_fast(&copies, tail, copy);
    list_free(&sources);
    objectlist_calc_normals(copies);
    return copies;
}

void selected_duplicate()
{
    if (nothing_is_selected()) {
        display_message("duplicate: select something first");
        return;
    }
    display_message("duplicating...");
    bool refused = false;
    listitem *copies = clone_selected("duplicate", &refused);
    if (refused)
        return;
    // Twenty pixels of the view under the pointer; none when it is in no view.
    float d = pointer_view_distance(20);
    point3_t offset = {d, 0, d};
    snap_to_grid(&offset);
    if (prefs.shift_duplicated)
        translate_objectlist(copies, &offset);
    // An empty copy pushes nothing; copies the push leaves out stay ours.
    if (copies && !add_undoable_world_add_objectlist("duplicate", copies))
        objectlist_free(&copies);
    list_free(&copies);
    redraw_and_show_status();
    display_message("duplicate done");
}

void clipboard_copy()
{
    if (nothing_is_selected()) {
        display_message("select something to be copied to clipboard");
        return;
    }
    replace_clipboard();
    display_message("Selection copied to clipboard");
}

void clipboard_cut()
{
    if (nothing_is_selected()) {
        display_message("select something to be cut to clipboard");
        return;
    }
    replace_clipboard();
    delete_selection_with_undo("cut");
    display_message("Selection cut to clipboard");
}

void clipboard_paste()
{
    if (!clipboard) {
        display_message("clipboard empty");
        return;
    }
    // The clipboard keeps its objects and the scene gets copies, so every
    // paste adds the same thing whatever the select mode.
    listitem *copies = nullptr;
    listitem *tail = nullptr;
    for (listitem *link = clipboard; link; link = link->next)
        if (VorlObject *copy = object_clone(object_at(link)))
            tail = list_add_item_fast(&copies, tail, copy);
    objectlist_calc_normals(copies);
    if (copies && !add_undoable_world_add_objectlist("paste", copies))
        objectlist_free(&copies);
    list_free(&copies);
    redraw_all();
    display_message("Clipboard pasted");
    display_status();
}
