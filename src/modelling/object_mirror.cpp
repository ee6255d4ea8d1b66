// object_mirror.cpp: adding the mirror image of objects across a plane, welded along it.
#include "model/alloc.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "modelling/mirror.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <unordered_map>

namespace {

// Appends behind a tail found once, so that a tree's worth of appends walks
// the caller's list a single time.
class Tail {
public:
    explicit Tail(listitem **list) : list_(list), tail_(list_end(*list)) {}
    void add(void *item)
    {
        if (listitem *link = list_add_item_fast(list_, tail_, item))
            tail_ = link;
    }

private:
    listitem **list_;
    listitem *tail_;
};

// The mirror axis (0 x, 1 y, 2 z) and the plane's value on it for a code:
// 0-2 the box's maximum side, 3-5 its minimum side, 6-8 the origin.
// Results: false for any other code.
bool mirror_plane(int code, const point3_t &min, const point3_t &max, int *axis, float *plane)
{
    if (code < 0 || code > 8)
        return false;
    *axis = code % 3;
    const point3_t &side = code < 3 ? max : min;
    *plane = code < 6 ? (&side.x)[*axis] : 0.0f;
    return true;
}

void mirror_one(VorlObject *object, int code, const point3_t &min, const point3_t &max,
                Tail &vertices_out, Tail &surfaces_out)
{
    debugf("object mirror %s\n", object->name ? object->name : "");
    if (!object->vertexlist)
        return;
    int axis = 0;
    float plane = 0;
    const bool mirrored = mirror_plane(code, min, max, &axis, &plane);
    // A vertex on the plane serves both halves; every other one gets
    // its image.
    std::unordered_map<Vertex *, Vertex *> images;
    listitem *clones = nullptr;
    listitem *clones_tail = nullptr;
    for (listitem *link = object->vertexlist; link; link = link->next) {
        auto *vertex = static_cast<Vertex *>(link->data);
        const float *coordinate = &vertex->position.x + axis;
        if (mirrored && *coordinate == plane)
            continue;
        Vertex *clone = vertex_clone(vertex);
        if (!clone)
            continue;
        if (mirrored)
            (&clone->position.x)[axis] = 2 * plane - *coordinate;
        images.emplace(vertex, clone);
        if (listitem *added = list_add_item_fast(&clones, clones_tail, clone))
            clones_tail = added;
    }
    // Each copy runs the other way round: the image of a surface faces
    // the other way unless its corners are reversed.
    listitem *copies = nullptr;
    listitem *copies_tail = nullptr;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *source = static_cast<Surface *>(link->data);
        Surface *copy = new_surface();
        if (!copy)
            continue;
        surface_copy_properties(source, copy);
        for (listitem *c = source->corners; c; c = c->next) {
            auto *corner = static_cast<svertex_t *>(c->data);
            auto image = images.find(corner->vertex);
            surface_add_vertex_head(copy, image == images.end() ? corner->vertex : image->second,
                                    corner->u, corner->v);
        }
        if (listitem *added = list_add_item_fast(&copies, copies_tail, copy))
            copies_tail = added;
    }
    object_add_vertices(object, clones);
    object_add_surfaces(object, copies);
    for (listitem *link = clones; link; link = link->next)
        vertices_out.add(link->data);
    for (listitem *link = copies; link; link = link->next)
        surfaces_out.add(link->data);
    list_free(&clones);
    list_free(&copies);
}

} // namespace

int object_mirror(VorlObject *object, int code, point3_t *min, point3_t *max,
                  listitem **new_vertices, listitem **new_surfaces)
{
    if (!object || !min || !max || !new_vertices || !new_surfaces)
        return 0;
    Tail vertices_out(new_vertices);
    Tail surfaces_out(new_surfaces);
    for (VorlObject *each : object_tree_preorder(object))
        mirror_one(each, code, *min, *max, vertices_out, surfaces_out);
    object_calc_normals_force(object);
    return 1;
}

void UndoableObjectMirror::execute()
{
    listitem *objects = selected_object_roots();
    point3_t min, max;
    if (!objects || !vorl_selection_get_bounding_box(&min, &max)) {
        list_free(&objects);
        display_message("object mirror: no objects selected");
        abort();
        return;
    }
    for (listitem *link = objects; link; link = link->next) {
        listitem *vertices = nullptr;
        listitem *surfaces = nullptr;
        object_mirror(static_cast<VorlObject *>(link->data), code, &min, &max, &vertices,
                      &surfaces);
        list_prepend_list(&added_vertices, vertices);
        list_prepend_list(&added_surfaces, surfaces);
    }
    list_free(&objects);
    if (!added_vertices && !added_surfaces) {
        display_message("object mirror: nothing to mirror");
        abort();
        return;
    }
    find_bounding_box();
    redraw_and_show_status();
    // The status line would still name the step before.
    display_message("Mirror geometry done");
}

int selected_object_mirror(int code)
{
    // The command takes the six sides its help names; the exported
    // object_mirror also takes 6-8 (the planes through the origin).
    if (code < 0 || code > 5) {
        message_dialog("object mirror: the code must be 0 to 5");
        return 0;
    }
    auto *record = new UndoableObjectMirror(code);
    record->record_selection();
    return add_undoable("Mirror geometry", record);
}
