// optimize.cpp: merging vertices at equal positions, and removing duplicate
// and degenerate surfaces and the objects they leave empty.
#include "model/alloc.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/mesh_cleanup.h"
#include "modelling/restructure.h"
#include "shell/selection.h"
#include "shell/tcl_bridge.h"
#include "shell/undo.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Falls back to an empty string for an unnamed object, so the messages and debug lines below never
// pass a null to %s.
const char *name_of(VorlObject *object)
{
    return object->name ? object->name : "";
}

// The links of a surface's corner list hold svertex_t records; this returns the vertex behind one
// of them.
Vertex *corner_vertex(listitem *link)
{
    return static_cast<svertex_t *>(link->data)->vertex;
}

// Keeps only the bits of the address that fit in an unsigned, for printing with %x in the debug
// and check messages.
unsigned hex_of(const void *p)
{
    return unsigned(uintptr_t(p));
}

// Points the index word of each vertex of the object that lies exactly
// where an earlier one of its list does at that first one, and clears it on
// the others. Results: how many were pointed.
int mark_duplicate_vertices(VorlObject *object)
{
    VertexAtPoint first(object);
    const int total = object->numvert;
    int done = 0, marked = 0;
    for (listitem *link = object->vertexlist; link; link = link->next, done++) {
        set_progress_bar_tick(total, done);
        auto *vertex = static_cast<Vertex *>(link->data);
        Vertex *found = first.find(vertex->position);
        // A vertex that finds itself is the first at its position and keeps a null mark. Every
        // vertex is written, so marks left by an earlier pass never survive. Example: with
        // A(0,0,0), B(1,0,0), C(0,0,0), A and B get null, C points at A, and the result is 1.
        vertex->index_ptr = found != vertex ? found : nullptr;
        marked += vertex->index_ptr != nullptr;
    }
    return marked;
}

// Reports whether a surface names one vertex at two of its corners; the set insert fails on the
// second sighting.
bool repeats_a_vertex(Surface *s)
{
    std::unordered_set<Vertex *> seen;
    for (listitem *c = s->corners; c; c = c->next)
        if (!seen.insert(corner_vertex(c)).second)
            return true;
    return false;
}

// Whether object_optimize would change anything in the tree.
bool tree_has_duplicates(VorlObject *object)
{
    // This also leaves marks in index_ptr. It returns at the first hit, so later objects stay
    // unmarked here; object_optimize marks each object again itself.
    if (mark_duplicate_vertices(object))
        return true;
    for (listitem *link = object->surfacelist; link; link = link->next)
        if (repeats_a_vertex(static_cast<Surface *>(link->data)))
            return true;
    for (listitem *link = object->childrenlist; link; link = link->next)
        if (tree_has_duplicates(static_cast<VorlObject *>(link->data)))
            return true;
    return false;
}

// Lights, joints and cameras hold no geometry and are never taken for empty.
bool is_kept_always(VorlObject *object)
{
    // Either the type code or the class check is enough to keep the object.
    return object->type == OBJECT_LIGHT || object->type == OBJECT_JOINT ||
           object_is_light(object) || object->is_class("joint") || object->is_class("camera");
}

// The corner vertices of a surface in address order: equal for surfaces
// over the same vertices, each as often, in any order or orientation.
std::vector<Vertex *> sorted_vertices(Surface *s)
{
    std::vector<Vertex *> vertices;
    vertices.reserve(s->corner_count);
    for (listitem *c = s->corners; c; c = c->next)
        vertices.push_back(corner_vertex(c));
    // Sorting by address makes the key independent of corner order and orientation. Example:
    // corners C,A,B and B,A,C both give the same vector. Repeats still count, so A,A,B differs
    // from A,B,B.
    std::sort(vertices.begin(), vertices.end(), std::less<Vertex *>());
    return vertices;
}

// Equal sorted vectors give equal hashes, as the map of first surfaces requires. The length seeds
// the value, and each address is mixed in, in turn.
struct VertexSetHash {
    size_t operator()(const std::vector<Vertex *> &vertices) const
    {
        uint64_t h = vertices.size();
        for (Vertex *v : vertices) {
            h = (h ^ uint64_t(uintptr_t(v))) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        return size_t(h);
    }
};

bool is_bad(Surface *s)
{
    // A single-corner surface is always bad. A two-corner surface is bad only when it is a
    // polygon; any other two-corner type stays.
    return s->corner_count == 1 ||
           (s->corner_count == 2 && surface_get_type(s) == SURFACE_POLYGON);
}

// What optimize_surfaces takes out of one object, worked out before
// anything changes, so that a command with nothing to do pushes nothing.
struct SurfaceCleanup {
    std::vector<Surface *> duplicates;
    std::vector<Surface *> bad;
    // A vertex lands here only when no surviving good surface uses it. Vertices that no surface
    // uses at all are never collected.
    std::vector<Vertex *> vertices; // used by bad surfaces only
    bool deleted = false;           // the object goes as well
};

using CleanupPlan = std::unordered_map<VorlObject *, SurfaceCleanup>;

void plan_cleanup(VorlObject *object, CleanupPlan &plan)
{
    SurfaceCleanup &own = plan[object];
    std::unordered_map<std::vector<Vertex *>, Surface *, VertexSetHash> first;
    std::vector<Surface *> left;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *s = static_cast<Surface *>(link->data);
        // emplace fails when the key is already present, so the earliest surface in list order
        // stays and each later one over the same vertices is a duplicate.
        if (first.emplace(sorted_vertices(s), s).second)
            left.push_back(s);
        else
            own.duplicates.push_back(s);
    }
    std::unordered_set<Vertex *> used_by_good;
    std::unordered_set<Vertex *> used_by_bad;
    std::vector<Vertex *> bad_vertices;
    for (Surface *s : left) {
        if (is_bad(s))
            own.bad.push_back(s);
        for (listitem *c = s->corners; c; c = c->next) {
            Vertex *vertex = corner_vertex(c);
            if (!is_bad(s))
                used_by_good.insert(vertex);
            else if (used_by_bad.insert(vertex).second)
                bad_vertices.push_back(vertex);
        }
    }
    // A vertex shared with a good surface stays, even though a bad surface also used it.
    for (Vertex *vertex : bad_vertices)
        if (!used_by_good.count(vertex))
            own.vertices.push_back(vertex);

    bool children_left = false;
    for (listitem *link = object->childrenlist; link; link = link->next) {
        auto *child = static_cast<VorlObject *>(link->data);
        plan_cleanup(child, plan);
        // The child's entry is read after its own recursion, so its deleted flag is already final.
        children_left = children_left || !plan[child].deleted;
    }
    // (References into an unordered_map stay valid as it grows.)
    own.deleted = object != world && !is_kept_always(object) && !children_left &&
                  object->numvert == int(own.vertices.size());
}

bool plan_changes_anything(const CleanupPlan &plan)
{
    for (const auto &entry : plan)
        if (!entry.second.duplicates.empty() || !entry.second.bad.empty() ||
            !entry.second.vertices.empty() || entry.second.deleted)
            return true;
    return false;
}

// The surfaces leave the object in one call before any is freed, so the object never lists a freed
// surface.
void remove_and_free(VorlObject *object, const std::vector<Surface *> &surfaces)
{
    listitem *list = nullptr;
    for (Surface *s : surfaces)
        list_add_item_head(&list, s);
    object_remove_surfaces(object, list);
    list_free(&list);
    for (Surface *s : surfaces)
        surface_free(s);
}

// Shared by apply_cleanup, which adds one per object it deletes, and selected_optimize_surfaces,
// which resets it and reports it. Direct callers of object_optimize_surfaces get a running total.
int deleted_objects = 0;

int apply_cleanup(VorlObject *object, const CleanupPlan &plan, int *deleted)
{
    *deleted = 0;
    const SurfaceCleanup &own = plan.at(object);
    int removed = 0;
    display_message("checking for duplicate surfaces from %d in object %s", object->numsurface,
                    name_of(object));
    if (!own.duplicates.empty()) {
        display_message("removing %d duplicates", int(own.duplicates.size()));
        remove_and_free(object, own.duplicates);
        removed += int(own.duplicates.size());
    }
    display_message("checking for bad polygons and single vertex surfaces in %d from %s",
                    object->numsurface, name_of(object));
    // Bad surfaces are only counted here; they are removed and freed further down, after the
    // vertices that go with them.
    if (!own.bad.empty()) {
        printf("(%d surfaces with 1 or 2 vertices deleted from object %s)\n", int(own.bad.size()),
               name_of(object));
        removed += int(own.bad.size());
    }
    display_message("removing surfaces and vertices from object %s", name_of(object));
    if (!own.vertices.empty()) {
        listitem *list = nullptr;
        for (Vertex *vertex : own.vertices)
            list_add_item_head(&list, vertex);
        vorl_object_remove_vertexlist(object, list);
        list_free(&list);
        for (Vertex *vertex : own.vertices)
            vertex_free(vertex);
    }
    remove_and_free(object, own.bad);
    set_progress_bar(0);
    // next is read before the call, because a child whose plan says deleted is gone from this list
    // once it returns.
    for (listitem *link = object->childrenlist, *next = nullptr; link; link = next) {
        next = link->next;
        int child_deleted = 0;
        removed += apply_cleanup(static_cast<VorlObject *>(link->data), plan, &child_deleted);
    }
    // The object goes only after its children have been handled. Its returned count still includes
    // the children's surfaces.
    if (own.deleted) {
        object_delete_nocleanup(object);
        deleted_objects++;
        *deleted = 1;
    }
    return removed;
}

// The selected objects, each tree once: the world alone when it is
// selected, else those with no selected ancestor.
listitem *selected_roots()
{
    ListLinks selected(vorl_selection_get_objects());
    ListLinks roots(nullptr);
    // A selected world already covers every tree, so it is taken alone.
    if (world && list_index(selected.head, world) >= 0)
        list_add_item(&roots.head, world);
    else
        roots.head = objectlist_without_listed_descendants(selected.head);
    listitem *list = roots.head;
    // The list is handed to the caller rather than left to ListLinks.
    roots.head = nullptr;
    return list;
}

} // namespace

int object_optimize(VorlObject *object)
{
    debugf("Optimizing object '%s' 0x%x  vertices %d, surfaces %d\n", name_of(object),
           hex_of(object), object->numvert, object->numsurface);
    set_progress_bar(1);
    display_message("looking for duplicates in %d vertices of object %s...", object->numvert,
                    name_of(object));
    set_progress_bar(5);
    const int marked = mark_duplicate_vertices(object);
    // Each corner on a marked vertex is repointed to the first vertex at that position. Its
    // surface is flagged for recalculation because its shape may have collapsed.
    if (marked) {
        for (listitem *link = object->surfacelist; link; link = link->next) {
            auto *s = static_cast<Surface *>(link->data);
            bool moved = false;
            for (listitem *c = s->corners; c; c = c->next) {
                auto *corner = static_cast<svertex_t *>(c->data);
                if (corner->vertex->index_ptr) {
                    corner->vertex = static_cast<Vertex *>(corner->vertex->index_ptr);
                    moved = true;
                }
            }
            if (moved) {
                s->needs_recalc = 1;
                surface_changed(s);
            }
        }
    }
    display_message("removing duplicates");
    int removed = 0;
    if (marked) {
        // Only marked vertices are collected. After the repointing above, no corner of this object
        // names them, so they are unlinked and then freed.
        ListLinks list(nullptr);
        for (listitem *link = object->vertexlist; link; link = link->next)
            if (static_cast<Vertex *>(link->data)->index_ptr)
                list_add_item_head(&list.head, link->data);
        removed = vorl_object_remove_vertexlist(object, list.head);
        for (listitem *link = list.head; link; link = link->next)
            vertex_free(static_cast<Vertex *>(link->data));
        printf("%d duplicate vertices removed from object %s\n", removed, name_of(object));
    }
    for (listitem *link = object->childrenlist; link; link = link->next)
        removed += object_optimize(static_cast<VorlObject *>(link->data));
    // This runs after the merge, which can leave a surface naming one vertex twice (A,B,C with C
    // on A gives A,B,A). Its count is printed but not added to the result.
    const int repeats = object_optimize_surface_vertices(object);
    if (repeats)
        printf("%d duplicate vertex references removed from surfaces\n", repeats);
    set_progress_bar(0);
    return removed;
}

int optimize_selected()
{
    ListLinks roots(selected_roots());
    if (!roots.head) {
        display_message("optimize: not objects selected");
        return 0;
    }
    bool any = false;
    // The check runs before any change, so an undo step is pushed only when something will change.
    for (listitem *link = roots.head; link && !any; link = link->next)
        any = tree_has_duplicates(static_cast<VorlObject *>(link->data));
    // A whole-world step ends every older one: none for a change that
    // does not happen.
    if (any)
        add_undoable_all("optimize vertices");
    display_message("optimizing vertices...");
    int removed = 0;
    // When nothing was found, the loop does not run, but the refresh and the dialog still follow.
    for (listitem *link = roots.head; link && any; link = link->next)
        removed += object_optimize(static_cast<VorlObject *>(link->data));
    selected_calc_normals_force();
    display_message("optimize vertices done");
    redraw_all();
    message_dialog("Vertex optimization finished - vertices removed = %d", removed);
    display_status();
    return removed;
}

// Plans and applies on one tree without an undo step. deleted may be null.
int object_optimize_surfaces(VorlObject *object, int *deleted)
{
    CleanupPlan plan;
    plan_cleanup(object, plan);
    int unused = 0;
    return apply_cleanup(object, plan, deleted ? deleted : &unused);
}

int selected_optimize_surfaces()
{
    deleted_objects = 0;
    display_message("optimizing surfaces...");
    ListLinks roots(selected_roots());
    if (!roots.head) {
        display_message("optimize: not objects selected");
        return 0;
    }
    CleanupPlan plan;
    for (listitem *link = roots.head; link; link = link->next) {
        auto *object = static_cast<VorlObject *>(link->data);
        // A light root is skipped together with everything below it: it gets no plan, and
        // apply_cleanup is never called for it.
        if (!object_is_light(object))
            plan_cleanup(object, plan);
    }
    const bool any = plan_changes_anything(plan);
    if (any)
        add_undoable_all("optimize surfaces");
    int removed = 0;
    ListLinks kept(nullptr);
    for (listitem *link = roots.head; link; link = link->next) {
        auto *object = static_cast<VorlObject *>(link->data);
        int deleted = 0;
        if (any && !object_is_light(object))
            removed += apply_cleanup(object, plan, &deleted);
        // Roots that survive are selected again after the selection is cleared, so deleted objects
        // never stay selected.
        if (!deleted)
            list_add_item(&kept.head, object);
    }
    clear_selection();
    vorl_selection_select_objectlist(kept.head);
    selected_objects_refresh();
    redraw_all();
    display_message("optimize surfaces done");
    message_dialog("Surface optimization finished.\n\nSurfaces (duplicates or with one vertex or "
                   "bad polygon) removed :%d\nObjects (with no geometry or children) removed: %d",
                   removed, deleted_objects);
    display_status();
    return removed;
}

int surface_compare(Surface *a, Surface *b)
{
    // Returns 1 for surfaces over the same vertices, each as often, whatever their order. The
    // corner count rejects cheaply before sorting.
    return a->corner_count == b->corner_count && sorted_vertices(a) == sorted_vertices(b);
}

int object_optimize_surface_vertices(VorlObject *object)
{
    int repeats = 0;
    // Sums surface_optimize over this object's own surfaces; children are not visited.
    for (listitem *link = object->surfacelist; link; link = link->next)
        repeats += surface_optimize(static_cast<Surface *>(link->data));
    return repeats;
}

int object_delete_marked_vertices(VorlObject *)
{
    return 0;
}

void vorl_object_check_integrity(VorlObject *object)
{
    printf("CHECKING OBJECT %x\n", hex_of(object));
    std::unordered_set<Vertex *> own;
    for (listitem *link = object->vertexlist; link; link = link->next)
        own.insert(static_cast<Vertex *>(link->data));
    // Each corner whose vertex is not in the object's own vertex list is printed, and its
    // surface's material is overwritten.
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *s = static_cast<Surface *>(link->data);
        printf("  SURFACE %x numvert %d\n", hex_of(s), s->corner_count);
        for (listitem *c = s->corners; c; c = c->next)
            if (!own.count(corner_vertex(c))) {
                printf("SVertex references vertex not in object (%x)\n", hex_of(corner_vertex(c)));
                s->material = 11;
            }
    }
    printf("check finished.\n");
}
