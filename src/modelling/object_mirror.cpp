// object_mirror.cpp: adding the mirror image of objects across a plane, welded along it.
#include "model/alloc.h"
#include "model/hierarchy.h"
#include "model/items_made.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/surface.h"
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
    // Declared first, so that copies, whose corners may name the clones, go
    // before them.
    ItemsMade<Vertex, vertex_free> clones;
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
        clones.add(clone);
        images.emplace(vertex, clone);
    }
    // Each copy runs the other way round: the image of a surface faces
    // the other way unless its corners are reversed.
    ItemsMade<Surface, surface_free> copies;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *source = static_cast<Surface *>(link->data);
        SurfaceMade copy(new_surface());
        if (!copy.get())
            continue;
        surface_copy_properties(source, copy.get());
        for (listitem *c = source->corners; c; c = c->next) {
            auto *corner = static_cast<svertex_t *>(c->data);
            auto image = images.find(corner->vertex);
            surface_add_vertex_head(copy.get(),
                                    image == images.end() ? corner->vertex : image->second,
                                    corner->u, corner->v);
        }
        copies.add(copy.release());
    }
    clones.hand_each([object](Vertex *clone) { object_add_vertex_head(object, clone); });
    copies.hand_each([object](Surface *copy) { object_add_surface_head(object, copy); });
    for (listitem *link = clones.list(); link; link = link->next)
        vertices_out.add(link->data);
    for (listitem *link = copies.list(); link; link = link->next)
        surfaces_out.add(link->data);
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
    ListLinks objects(selected_object_roots());
    point3_t min, max;
    if (!objects.head || !vorl_selection_get_bounding_box(&min, &max)) {
        display_message("object mirror: no objects selected");
        abort();
        return;
    }
    for (listitem *link = objects.head; link; link = link->next) {
        ListLinks vertices(nullptr);
        ListLinks surfaces(nullptr);
        object_mirror(static_cast<VorlObject *>(link->data), code, &min, &max, &vertices.head,
                      &surfaces.head);
        list_prepend_list(&added_vertices, vertices.head);
        vertices.head = nullptr;
        list_prepend_list(&added_surfaces, surfaces.head);
        surfaces.head = nullptr;
    }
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
