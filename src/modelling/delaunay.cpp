// delaunay.cpp: vorl delaunay, the selected vertices triangulated as seen
// along an axis.
#include "modelling/delaunay.h"

#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "modelling/exact_predicates.h"
#include "modelling/extrude.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <array>
#include <new>
#include <vector>

namespace {

// The plane coordinates of a position seen along the axis.
exact::Point2 plane_point(const point3_t &p, int axis)
{
    switch (axis) {
    case 0:
        return {double(p.x), double(p.y)};
    case 1:
        return {double(p.z), double(p.y)};
    default:
        return {double(p.x), double(p.z)};
    }
}

// Triangles over the vertices themselves, put at the head of their object;
// made is the list of them, the last made first. Results: false when
// memory runs out (the triangles made so far stay on made).
bool add_triangles_over(VorlObject *object, const std::vector<Vertex *> &vertices,
                        const std::vector<std::array<int, 3>> &triangles, listitem **made)
{
    for (const auto &t : triangles) {
        Surface *surface =
            vorl_object_add_triangle(object, vertices[t[0]], vertices[t[1]], vertices[t[2]]);
        if (!surface)
            return false;
        if (!list_add_item_head(made, surface)) {
            object_delete_surface(object, surface);
            return false;
        }
    }
    return true;
}

// A new object with the triangles over copies of the vertices: one copy per
// distinct position, each made at the head of the object's vertices when
// its position is first met. Results: NULL when memory runs out.
VorlObject *object_of_triangles(const std::vector<Vertex *> &vertices,
                                const std::vector<std::array<int, 3>> &triangles)
{
    VorlObject *object = vorl_new_object();
    if (!object)
        return nullptr;
    VertexAtPoint index(object);
    std::vector<Vertex *> copy_of(vertices.size(), nullptr);
    for (const auto &t : triangles) {
        Vertex *corner[3];
        for (int i = 0; i < 3; i++) {
            Vertex *&copy = copy_of[t[i]];
            if (!copy)
                copy = index.reuse(object, vertices[t[i]]->position);
            corner[i] = copy;
        }
        if (!corner[0] || !corner[1] || !corner[2] ||
            !vorl_object_add_triangle(object, corner[0], corner[1], corner[2])) {
            object_free(object);
            return nullptr;
        }
    }
    return object;
}

} // namespace

int selected_delaunay(int axis)
{
    if (axis < 0 || axis > 2) {
        message_dialog("Delaunay: axis must be 0, 1 or 2");
        return 0;
    }
    listitem *selected = vorl_selection_get_vertices();
    std::vector<Vertex *> vertices;
    for (listitem *link = selected; link; link = link->next)
        vertices.push_back(static_cast<Vertex *>(link->data));
    if (vertices.size() <= 3) {
        list_free(&selected);
        message_dialog("Please select 4 or more vertices.");
        return 0;
    }
    const bool same_object = vertices_owned_by_same_object(selected);
    list_free(&selected);

    std::vector<exact::Point2> points;
    points.reserve(vertices.size());
    for (Vertex *vertex : vertices)
        points.push_back(plane_point(vertex->position, axis));
    std::vector<std::array<int, 3>> triangles;
    bool made;
    try {
        made = delaunay_triangulate(points, triangles);
    } catch (const std::bad_alloc &) {
        message_dialog("Delaunay: out of memory - nothing made");
        return 0;
    }
    if (!made) {
        message_dialog("Unable to perform this function\nbecause one or more points are in the "
                       "same position or plane");
        return 0;
    }

    if (same_object) {
        VorlObject *object = vertices.front()->owner;
        listitem *made = nullptr;
        const bool complete = add_triangles_over(object, vertices, triangles, &made);
        object_calc_normals_force(object);
        if (!complete) {
            object_remove_surfaces(object, made);
            object_calc_normals_force(object);
            vorl_surfacelist_free(&made);
            message_dialog("Delaunay: out of memory - nothing made");
            return 0;
        }
        const int pushed = add_undoable("create mesh", new UndoableAddSurfaces(made));
        list_free(&made);
        redraw_all();
        if (pushed)
            display_message("Delaunay: triangles made: %d", int(triangles.size()));
        return pushed;
    }

    VorlObject *object = object_of_triangles(vertices, triangles);
    if (!object) {
        message_dialog("Delaunay: out of memory - nothing made");
        return 0;
    }
    object_calc_normals_force(object);
    const int pushed = add_undoable_world_add_object("create mesh", object);
    redraw_all();
    message_dialog("A new object containing copies of the selected vertices was created\nbecause "
                   "all of the selected vertices were not owned by the same object");
    return pushed;
}
