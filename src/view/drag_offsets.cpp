// drag_offsets.cpp: per-vertex drag previews: marking, pending offsets and the contexts of a drag.
#include "view/drag.h"

#include "model/bounds.h"
#include "model/matrix.h"
#include "model/normals.h"
#include "model/object_class.h"
#include "model/scene_generation.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/transform.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

DragContext *current_move_context = nullptr;
DragContext *current_extrude_context = nullptr;
DragContext *current_rotate_context = nullptr;

namespace
{

// Calls visit on the object and every descendant, without recursion (a
// tree may be deeper than the stack).
template <typename Visit> void for_each_in_tree(VorlObject *root, Visit visit)
{
    std::vector<VorlObject *> pending = {root};
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        visit(object);
        for (listitem *l = object->childrenlist; l; l = l->next)
            pending.push_back(static_cast<VorlObject *>(l->data));
    }
}

// Visits the object's vertices, whose drawn places change.
template <typename Visit> void for_each_vertex(VorlObject *object, Visit visit)
{
    object_changed(object);
    for (listitem *l = object->vertexlist; l; l = l->next)
        visit(static_cast<Vertex *>(l->data));
}

template <typename Visit> void for_each_vertex_in_tree(VorlObject *root, Visit visit)
{
    for_each_in_tree(root, [&visit](VorlObject *object) { for_each_vertex(object, visit); });
}

// The cached subdivided copies stand on the object's vertices only while
// its geometry is unchanged.
bool copies_are_current(const VorlObject *object)
{
    return object->is_subdivided() && !object->subdivisions_dirty && !object->geometry_changed;
}

bool names_marked_vertex(const Vertex *vertex)
{
    const VorlArray<vertex_weight_t> &weights = vertex_weights(vertex);
    for (int i = 0; i < weights.count; i++) {
        const Vertex *control = weights.items[i].vertex;
        if (control && control->marked)
            return true;
    }
    return false;
}

// Marks what the select mode moves in the object: its selected vertices,
// in surface mode also the corners of its selected surfaces.
void mark_selected(VorlObject *object)
{
    for_each_vertex(object, [](Vertex *v) {
        v->marked = v->selected;
        v->dirty = 0;
    });
    if (selectmode != kSelectSurface)
        return;
    for (listitem *s = object->surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        if (!surface->selected)
            continue;
        for (listitem *c = surface->corners; c; c = c->next)
            static_cast<svertex_t *>(c->data)->vertex->marked = 1;
    }
}

// The context objects that have no context object above them, in tree
// order: a walk over each of their trees meets every context object once.
std::vector<VorlObject *> tops_of(const std::unordered_set<VorlObject *> &objects)
{
    std::vector<VorlObject *> tops;
    if (!world || objects.empty())
        return tops;
    std::vector<VorlObject *> pending = {world};
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        if (objects.count(object)) {
            tops.push_back(object);
            continue;
        }
        for (listitem *l = object->childrenlist; l; l = l->next)
            pending.push_back(static_cast<VorlObject *>(l->data));
    }
    return tops;
}

void add_patch(DragContext *context, VorlObject *object)
{
    std::unique_ptr<NormalsPatch> patch(new NormalsPatch(object));
    if (!patch->empty())
        context->patches.push_back(std::move(patch));
}

// The patches of the normals the marks of mark_affected_vertices make dirty.
void make_patches(DragContext *context)
{
    context->patches.clear();
    if (!context->per_vertex)
        return;
    for (VorlObject *top : context->tops) {
        for_each_in_tree(top, [context](VorlObject *o) {
            add_patch(context, o);
            VorlObject *shown = vorl_object_shown_subdivision(o);
            if (copies_are_current(o) && shown)
                add_patch(context, shown);
        });
    }
}

const std::vector<VorlObject *> &context_tops(DragContext *context)
{
    if (context->tops_stale) {
        context->tops = tops_of(context->objects);
        context->tops_stale = 0;
        make_patches(context);
    }
    return context->tops;
}

void forget_in(DragContext *context, VorlObject *object)
{
    if (!context || !context->objects.erase(object))
        return;
    context->tops_stale = 1;
    // It names the object's vertices.
    context->start.reset();
}

} // namespace

void mark_affected_vertices(VorlObject *object)
{
    if (!object)
        return;
    for_each_in_tree(object, [](VorlObject *o) {
        for_each_vertex(o, [](Vertex *v) { v->dirty = v->marked; });
        o->dirty_affected_surfaces_and_vertex();
        object_mark_subdiv_vertices(o);
    });
}

void object_mark_subdiv_vertices(VorlObject *object)
{
    if (!object || !copies_are_current(object))
        return;
    for (int i = 0; i < object->subdivision_count; i++) {
        for_each_vertex(object->subdivisions.items[i], [](Vertex *v) {
            const bool moves = names_marked_vertex(v);
            v->marked = moves;
            v->dirty = moves;
        });
    }
    if (VorlObject *shown = vorl_object_shown_subdivision(object))
        shown->dirty_affected_surfaces_and_vertex();
}

void show_dirty(VorlObject *object)
{
    if (!object)
        return;
    int vertices = 0, surfaces = 0;
    for (listitem *l = object->vertexlist; l; l = l->next)
        vertices += static_cast<Vertex *>(l->data)->dirty ? 1 : 0;
    for (listitem *l = object->surfacelist; l; l = l->next)
        surfaces += static_cast<Surface *>(l->data)->needs_recalc ? 1 : 0;
    // The low word of the address, enough to tell objects apart in a trace.
    printf("SHOW DIRTY - OBJECT %x  total of %d vertice need new normals\n",
           (unsigned)(uintptr_t)object, vertices);
    printf("total of %d surfaces need new normals\n", surfaces);
}

void object_set_offset_on_marked_vertices(VorlObject *object, const point3_t *delta)
{
    if (!object || !delta)
        return;
    const point3_t d = *delta;
    for_each_vertex_in_tree(object, [d](Vertex *v) {
        vertex_set_offset(v, v->marked ? d : point3_t{0, 0, 0});
    });
    object->update_subdivision_marked_vertex_positions();
}

void object_set_rotate_offset_on_marked_vertices(VorlObject *object, const point3_t *centre)
{
    if (!object || !centre)
        return;
    const point3_t c = *centre;
    for_each_vertex_in_tree(object, [c](Vertex *v) {
        if (!v->marked) {
            vertex_set_offset(v, {0, 0, 0});
            return;
        }
        point3_t p = {v->position.x - c.x, v->position.y - c.y, v->position.z - c.z};
        matrix_rotate_point(global_rotation, &p);
        vertex_set_offset(v, {p.x + c.x - v->position.x, p.y + c.y - v->position.y,
                              p.z + c.z - v->position.z});
    });
    object->update_subdivision_marked_vertex_positions();
}

void object_commit_offset(VorlObject *object)
{
    if (!object)
        return;
    for_each_vertex_in_tree(object, [](Vertex *v) {
        // Added even where there is none: +0 turns a -0 coordinate into +0.
        const point3_t offset = vertex_offset(v);
        v->position.x += offset.x;
        v->position.y += offset.y;
        v->position.z += offset.z;
        vertex_set_offset(v, {0, 0, 0});
    });
}

void object_set_zero_offset(VorlObject *object)
{
    if (!object)
        return;
    for_each_vertex_in_tree(object, [](Vertex *v) { vertex_set_offset(v, {0, 0, 0}); });
}

namespace
{

// What the context keeps of the selection as it is now: its objects, per
// vertex the marks, the normals' patches and the positions the release's
// record puts back (the positions, not the offsets: a preview has not
// written them yet).
void take_selection(DragContext *context)
{
    listitem *objects = vorl_selection_get_part_selected_objects();
    for (listitem *l = objects; l; l = l->next)
        context->objects.insert(static_cast<VorlObject *>(l->data));
    list_free(&objects);
    context->per_vertex = selectmode == kSelectSurface || selectmode == kSelectVertex;
    context->tops_stale = 0;
    if (context->per_vertex) {
        context->tops = tops_of(context->objects);
        for (VorlObject *top : context->tops) {
            for_each_in_tree(top, mark_selected);
            mark_affected_vertices(top);
        }
        make_patches(context);
        context->start = keep_drag_start();
    } else {
        // What the release moves: what the press found selected, not what
        // a script may select meanwhile. The views move the objects
        // themselves, so no position changes before the record.
        context->start.reset(new DragStart);
        context->start->targets = collect_targets(Reach::kTree);
    }
    context->generation = scene_generation;
}

void apply_offsets(DragContext *context)
{
    for (VorlObject *top : context_tops(context))
        context->last_offsets(top);
    for (const auto &patch : context->patches)
        patch->recalc();
}

// Records of the scene were freed or copies rebuilt since the context took
// what it keeps: its patches and its record's start may name freed memory,
// and new copies carry no marks. Only its objects are sure to be alive
// (a deleted one leaves the context at once), so their offsets go back,
// the rest is taken again from the selection, and the last preview's
// offsets are set on what was found. Costs what the press cost, once per
// change.
void catch_up(DragContext *context)
{
    if (context->generation == scene_generation)
        return;
    if (context->per_vertex) {
        for (VorlObject *top : tops_of(context->objects)) {
            object_set_zero_offset(top);
            top->calc_dirty_normals(1);
        }
    }
    context->objects.clear();
    context->tops.clear();
    context->patches.clear();
    context->start.reset();
    take_selection(context);
    if (context->per_vertex && context->last_offsets)
        apply_offsets(context);
}

// One preview step of a per-vertex context: offsets set by set_offsets on
// each top's tree, then the normals they change (the marks stay for the
// next step).
void preview(DragContext *context, std::function<void(VorlObject *)> set_offsets)
{
    if (!context)
        return;
    catch_up(context);
    if (!context->per_vertex)
        return;
    context->last_offsets = std::move(set_offsets);
    apply_offsets(context);
}

} // namespace

DragContext *drag_context_new()
{
    DragContext *context = new DragContext;
    take_selection(context);
    return context;
}

void drag_context_move_preview(DragContext *context, const point3_t *delta)
{
    const point3_t d = *delta;
    preview(context, [d](VorlObject *top) { object_set_offset_on_marked_vertices(top, &d); });
}

void drag_context_rotate_preview(DragContext *context)
{
    preview(context, [context](VorlObject *top) {
        object_set_rotate_offset_on_marked_vertices(top, &context->centre);
    });
}

void drag_context_commit(DragContext *context)
{
    if (!context)
        return;
    catch_up(context);
    if (!context->per_vertex)
        return;
    for (VorlObject *top : context_tops(context)) {
        object_commit_offset(top);
        object_calc_normals_force(top);
    }
}

void drag_context_free(DragContext **context, int put_back)
{
    if (!*context)
        return;
    DragContext *c = *context;
    *context = nullptr;
    if (put_back && c->per_vertex) {
        for (VorlObject *top : context_tops(c)) {
            object_set_zero_offset(top);
            top->calc_dirty_normals(1);
        }
    }
    delete c;
}

int drag_context_release_move(DragContext **context, const point3_t *delta, const char *name)
{
    DragContext *c = *context;
    point3_t d = *delta;
    // A drag that went nowhere is no step, and its preview is taken back
    // rather than committed: an offset of 0 added would still turn a -0
    // coordinate into +0.
    if (d.x == 0 && d.y == 0 && d.z == 0) {
        drag_context_free(context, 1);
        return 0;
    }
    if (c)
        catch_up(c);
    int pushed = 0;
    if (c && c->per_vertex) {
        drag_context_commit(c);
        pushed = selected_translate_moved_already(&d, c->start.get(), name);
    } else {
        pushed = selected_translate(&d, c ? c->start.get() : nullptr);
    }
    drag_context_free(context, 0);
    return pushed;
}

int drag_context_release_rotate(DragContext **context, float degrees)
{
    DragContext *c = *context;
    if (!c)
        return 0;
    // A turn by 0 is no step either: about a centre, p - c + c is not
    // always p in single precision.
    if (degrees == 0) {
        drag_context_free(context, 1);
        return 0;
    }
    catch_up(c);
    point3_t centre = c->centre;
    int pushed = 0;
    if (c->per_vertex) {
        drag_context_commit(c);
        pushed = rotate_selected_rotated_already(degrees, c->side, &centre, c->start.get());
    } else {
        pushed = rotate_selected(degrees, c->side, &centre, c->start.get());
    }
    drag_context_free(context, 0);
    return pushed;
}

void drag_contexts_forget_object(VorlObject *object)
{
    forget_in(current_move_context, object);
    forget_in(current_extrude_context, object);
    forget_in(current_rotate_context, object);
}
