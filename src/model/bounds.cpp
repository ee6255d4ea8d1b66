// bounds.cpp: extents of object trees and the selection's bounding box with its resize.
#include "model/bounds.h"

#include "model/alloc.h"
#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/plugin_boundary.h"
#include "model/vertex.h"
#include "model/world.h"

#include <cmath>
#include <cstdio>
#include <vector>

VorlSelection *currentselection = new VorlSelection;

namespace {

// The three coordinates of a point by axis number (0 x, 1 y, 2 z).
float &coordinate(point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

void start_search(point3_t *max, point3_t *min)
{
    *max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    *min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
}

void widen(point3_t *max, point3_t *min, const point3_t &p)
{
    max->x = std::fmax(max->x, p.x);
    max->y = std::fmax(max->y, p.y);
    max->z = std::fmax(max->z, p.z);
    min->x = std::fmin(min->x, p.x);
    min->y = std::fmin(min->y, p.y);
    min->z = std::fmin(min->z, p.z);
}

bool nothing_found(float coordinate)
{
    return std::fabs(coordinate) == kBoundEmpty;
}

// How a view shows the box: which world axis runs across and up the screen,
// and which side of it each edge of the outline is. Screen right is the
// maximum side unless the horizontal axis is mirrored; the top edge is the
// maximum side unless the view says otherwise.
struct ViewAxes {
    int horizontal;
    bool right_is_min;
    int vertical;
    bool top_is_min;
};

// By projection code: 0 front, 1 left, 2 top, 3 back, 4 right, 5 bottom.
constexpr ViewAxes kViewAxes[6] = {
    {0, false, 1, false}, // front: x, y
    {2, false, 1, false}, // left: z, y
    {0, false, 2, true},  // top: x, z with the top edge at the minimum z
    {0, true, 1, false},  // back: x mirrored, y
    {2, true, 1, false},  // right: z mirrored, y
    {0, false, 2, false}, // bottom: x, z with the top edge at the maximum z
};

// Whether p lies strictly inside the box widened by margin, on the two axes
// a view of the projection (0-5) shows.
bool inside_on_view_axes(int projection, point3_t p, point3_t max, point3_t min, float margin)
{
    const ViewAxes &view = kViewAxes[projection];
    for (int axis : {view.horizontal, view.vertical}) {
        float v = coordinate(p, axis);
        if (!(v > coordinate(min, axis) - margin && v < coordinate(max, axis) + margin))
            return false;
    }
    return true;
}

bool orthographic(int projection)
{
    return projection >= 0 && projection < 6;
}

enum : int {
    kHandleTop = 1,
    kHandleBottom = 2,
    kHandleLeft = 4,
    kHandleRight = 8,
};

// A scale of one axis about an anchor.
struct AxisScale {
    float factor;
    float anchor;
    bool moving;
};

// first_bit and second_bit are the two edge bits of the axis (top and
// bottom, or left and right); first_is_max says which side the first names.
// The dragged edge moves by movement, the anchor stays: the opposite edge,
// or the centre when symmetric. Both bits at once name no edge.
AxisScale scale_axis(int handle, int first_bit, int second_bit, bool first_is_max,
                     float movement, float start_max, float start_min, float size, float centre,
                     bool symmetric)
{
    bool first = (handle & first_bit) != 0;
    bool second = (handle & second_bit) != 0;
    if (first == second)
        return {1.0f, centre, false};
    bool max_side = first ? first_is_max : !first_is_max;
    float anchor = symmetric ? centre : max_side ? start_min : start_max;
    if (size == 0.0f)
        return {1.0f, anchor, true};
    float factor = max_side ? (size + movement) / size : (size - movement) / size;
    // Dragged past the opposite edge: the box flattens there, never turns
    // inside out.
    if (factor < 0.0f)
        factor = 0.0f;
    return {factor, anchor, true};
}

// Widens the box by every selected vertex of the tree.
void widen_by_selected_vertices(VorlObject *root, point3_t *max, point3_t *min)
{
    for (VorlObject *object : object_tree_preorder(root))
        for (listitem *link = object->vertexlist; link; link = link->next) {
            Vertex *vertex = static_cast<Vertex *>(link->data);
            if (vertex->selected)
                widen(max, min, vertex->position);
        }
}

// Widens the box by the corners of every selected surface of the tree.
void widen_by_selected_surfaces(VorlObject *root, point3_t *max, point3_t *min)
{
    for (VorlObject *object : object_tree_preorder(root))
        for (listitem *link = object->surfacelist; link; link = link->next) {
            Surface *surface = static_cast<Surface *>(link->data);
            if (!surface->selected)
                continue;
            for (listitem *corner = surface->corners; corner; corner = corner->next)
                widen(max, min, static_cast<svertex_t *>(corner->data)->vertex->position);
        }
}

// Widens the box by every selected object below root with its descendants
// (in group mode also by each object whose top-level ancestor is
// selected). An object's bound already holds its descendants, so their walk
// ends there: the same box without going over a deep tree once per
// ancestor. The top-level ancestor is found once per child of root and
// handed down, not searched for at every level.
void widen_by_selected_objects(VorlObject *root, point3_t *max, point3_t *min)
{
    struct Pending {
        VorlObject *object;
        VorlObject *top; // its top-level ancestor
    };
    std::vector<Pending> pending;
    for (listitem *link = root->childrenlist; link; link = link->next) {
        VorlObject *child = static_cast<VorlObject *>(link->data);
        pending.push_back({child, object_top_ancestor(child)});
    }
    while (!pending.empty()) {
        Pending next = pending.back();
        pending.pop_back();
        bool included = next.object->selected ||
                        (selectmode == kSelectGroup && next.top && next.top->selected);
        if (included) {
            next.object->find_bound(max, min);
            continue;
        }
        for (listitem *link = next.object->childrenlist; link; link = link->next)
            pending.push_back({static_cast<VorlObject *>(link->data), next.top});
    }
}

} // namespace

void find_bounding_box()
{
    plugin_boundary(__builtin_return_address(0), [&] {
        debugf("find_bounding_box\n");
        VorlSelection *box = currentselection;
        point3_t max, min;
        start_search(&max, &min);
        if (box->num_vertices == 0 && box->num_surfaces == 0 && box->num_objects == 0) {
            box->valid = 0;
            debugf("find_bounding_box - nothing selected - bb set to invalid\n");
            return;
        }
        if (world) {
            if (box->num_vertices)
                widen_by_selected_vertices(world, &max, &min);
            if (box->num_surfaces)
                widen_by_selected_surfaces(world, &max, &min);
            if (box->num_objects) {
                // The world's own bound is the whole scene.
                if (world->selected)
                    world->find_bound(&max, &min);
                else
                    widen_by_selected_objects(world, &max, &min);
            }
        }
        float *coordinates[] = {&max.x, &max.y, &max.z, &min.x, &min.y, &min.z};
        for (float *coordinate : coordinates)
            if (nothing_found(*coordinate))
                *coordinate = 0.0f;
        box->valid = 1;
        box->max = max;
        box->min = min;
        find_box_centre(&box->max, &box->min, &box->centre);
        find_box_size(&box->max, &box->min, &box->size);
        debugf("max %f %f %f\n", max.x, max.y, max.z);
        debugf("min %f %f %f\n", min.x, min.y, min.z);
    });
}

int find_object_bound(VorlObject *object, point3_t *max, point3_t *min)
{
    return object->find_bound(max, min);
}

int find_children_bound(VorlObject *object, point3_t *max, point3_t *min)
{
    int count = 0;
    for (listitem *link = object->childrenlist; link; link = link->next)
        count += static_cast<VorlObject *>(link->data)->find_bound(max, min);
    return count;
}

int find_object_size(VorlObject *object, point3_t *out)
{
    point3_t max, min;
    start_search(&max, &min);
    int count = object->find_bound(&max, &min);
    // An axis without points would give the difference of the two sentinels,
    // which overflows to infinity.
    out->x = nothing_found(max.x) || nothing_found(min.x) ? 0.0f : max.x - min.x;
    out->y = nothing_found(max.y) || nothing_found(min.y) ? 0.0f : max.y - min.y;
    out->z = nothing_found(max.z) || nothing_found(min.z) ? 0.0f : max.z - min.z;
    return count;
}

void find_object_min(VorlObject *object, point3_t *out)
{
    if (!object->vertexlist) {
        *out = {0, 0, 0};
        return;
    }
    *out = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    for (listitem *link = object->vertexlist; link; link = link->next) {
        const point3_t &p = static_cast<Vertex *>(link->data)->position;
        out->x = std::fmin(out->x, p.x);
        out->y = std::fmin(out->y, p.y);
        out->z = std::fmin(out->z, p.z);
    }
}

void find_box_centre(point3_t *p, point3_t *q, point3_t *out)
{
    out->x = q->x + (p->x - q->x) * 0.5f;
    out->y = q->y + (p->y - q->y) * 0.5f;
    out->z = q->z + (p->z - q->z) * 0.5f;
}

void find_box_size(point3_t *p, point3_t *q, point3_t *out)
{
    out->x = std::fabs(p->x - q->x);
    out->y = std::fabs(p->y - q->y);
    out->z = std::fabs(p->z - q->z);
}

void bounding_box_add_surfaces(listitem *surfaces)
{
    VorlSelection *box = currentselection;
    if (!box->valid) {
        start_search(&box->max, &box->min);
        box->valid = 1;
    }
    for (listitem *link = surfaces; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        for (listitem *corner = surface->corners; corner; corner = corner->next) {
            Vertex *vertex = static_cast<svertex_t *>(corner->data)->vertex;
            if (vertex)
                widen(&box->max, &box->min, vertex->position);
        }
    }
    find_box_centre(&box->max, &box->min, &box->centre);
    find_box_size(&box->max, &box->min, &box->size);
}

void move_bounding_box(point3_t *vector)
{
    point3_t *corners[3] = {&currentselection->max, &currentselection->min,
                            &currentselection->centre};
    for (point3_t *p : corners) {
        p->x += vector->x;
        p->y += vector->y;
        p->z += vector->z;
    }
}

void recalc_bb_info()
{
    VorlSelection *box = currentselection;
    find_box_centre(&box->max, &box->min, &box->centre);
    find_box_size(&box->max, &box->min, &box->size);
}

void resize_bounding_box(point3_t *current, point3_t *start, point3_t *start_max,
                         point3_t *start_min, int projection, int symmetric, int handle)
{
    point3_t size, centre;
    find_box_size(start_max, start_min, &size);
    find_box_centre(start_max, start_min, &centre);

    AxisScale scales[3];
    for (int axis = 0; axis < 3; axis++)
        scales[axis] = {1.0f, coordinate(centre, axis), false};

    // Only the six orthographic views have handles; the perspective view
    // keeps the box.
    if (orthographic(projection)) {
        const ViewAxes &view = kViewAxes[projection];
        float doubling = symmetric ? 2.0f : 1.0f;
        int h = view.horizontal;
        int v = view.vertical;
        float h_move = (coordinate(*current, h) - coordinate(*start, h)) * doubling;
        float v_move = (coordinate(*current, v) - coordinate(*start, v)) * doubling;
        scales[h] = scale_axis(handle, kHandleRight, kHandleLeft, !view.right_is_min, h_move,
                               coordinate(*start_max, h), coordinate(*start_min, h),
                               coordinate(size, h), coordinate(centre, h), symmetric);
        scales[v] = scale_axis(handle, kHandleTop, kHandleBottom, !view.top_is_min, v_move,
                               coordinate(*start_max, v), coordinate(*start_min, v),
                               coordinate(size, v), coordinate(centre, v), symmetric);
        // A corner dragged symmetrically keeps the box's proportions: every
        // axis, the unseen one included, takes the mean of the two factors.
        if (symmetric && scales[h].moving && scales[v].moving) {
            float factor = (scales[h].factor + scales[v].factor) / 2.0f;
            for (AxisScale &scale : scales)
                scale.factor = factor;
        }
    }

    VorlSelection *box = currentselection;
    for (int axis = 0; axis < 3; axis++) {
        const AxisScale &scale = scales[axis];
        coordinate(box->max, axis) =
            scale.anchor + scale.factor * (coordinate(*start_max, axis) - scale.anchor);
        coordinate(box->min, axis) =
            scale.anchor + scale.factor * (coordinate(*start_min, axis) - scale.anchor);
    }
    recalc_bb_info();
}

int is_in_box(point3_t *point, int projection, float tolerance)
{
    if (!orthographic(projection)) {
        printf("is_in_box - unknown proj %d\n", projection);
        return 0;
    }
    // The box of a selection since cleared is left as it was: it holds
    // nothing.
    const VorlSelection *box = currentselection;
    if (!box->valid)
        return 0;
    return inside_on_view_axes(projection, *point, box->max, box->min, tolerance) ? 1 : 0;
}

int point_inside_box2(int projection, point3_t *p, point3_t *max, point3_t *min)
{
    if (!orthographic(projection))
        return 0;
    return inside_on_view_axes(projection, *p, *max, *min, 0) ? 1 : 0;
}

int in_irect(int x, int y, irect_t *rect, int *rel_x, int *rel_y)
{
    if (x < rect->x || x > rect->x + rect->width || y < rect->y || y > rect->y + rect->height)
        return 0;
    *rel_x = x - rect->x;
    *rel_y = y - rect->y;
    return 1;
}
