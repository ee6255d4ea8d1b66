// flatten_surfaces.cpp: the selected surfaces pressed onto their mean plane.
#include "model/list.h"
#include "model/normals.h"
#include "model/notify.h"
#include "model/vertex.h"
#include "modelling/mesh_cleanup.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <unordered_set>

float distance_from_plane(point3_t p, point3_t n, point3_t q)
{
    // The result is the signed distance of p from the plane through q, when n has unit length.
    return (n.x * p.x + n.y * p.y + n.z * p.z) - (n.x * q.x + n.y * q.y + n.z * q.z);
}

int selected_flatten_surfaces()
{
    listitem *surfaces = vorl_selection_get_whole_surfaces_all();
    if (!surfaces) {
        display_message("Flatten: select one or more surfaces");
        return 0;
    }
    point3_t normal = {0, 0, 0};
    point3_t centre = {0, 0, 0};
    int count = 0;
    listitem *vertices = nullptr;
    listitem *tail = nullptr;
    std::unordered_set<Vertex *> listed;
    // count advances once per surface, so it divides the sums below.
    for (listitem *link = surfaces; link; link = link->next, count++) {
        auto *s = static_cast<Surface *>(link->data);
        // A stale normal or centre would tilt or shift the plane.
        if (s->needs_recalc)
            surface_calc_normal(s);
        normal = {normal.x + s->normal.x, normal.y + s->normal.y, normal.z + s->normal.z};
        centre = {centre.x + s->centre.x, centre.y + s->centre.y, centre.z + s->centre.z};
        for (listitem *c = s->corners; c; c = c->next) {
            Vertex *vertex = static_cast<svertex_t *>(c->data)->vertex;
            // A vertex shared between surfaces is listed only once.
            if (listed.insert(vertex).second)
                if (listitem *added = list_add_item_fast(&vertices, tail, vertex))
                    tail = added;
        }
    }
    // The plane's normal is the normalized mean of the surface normals, and the plane passes
    // through the mean of their centres.
    normal = {normal.x / count, normal.y / count, normal.z / count};
    normalize_point(&normal);
    centre = {centre.x / count, centre.y / count, centre.z / count};

    // Exactly the vertices that may move are kept.
    listitem *kept = nullptr;
    try {
        // The start positions are recorded for the undo step; if recording throws, both lists are
        // freed before the exception passes on.
        kept = keep_vertex_positions(vertices);
    } catch (...) {
        list_free(&vertices);
        list_free(&surfaces);
        throw;
    }
    list_free(&vertices);
    if (!kept) {
        list_free(&surfaces);
        return 0;
    }
    const double nx = normal.x, ny = normal.y, nz = normal.z;
    // With a unit normal, d is each corner's signed distance from the plane; for normal (0,0,1)
    // and centre z=2, a corner at z=5 gives d=3 and moves to z=2.
    const double plane = nx * centre.x + ny * centre.y + nz * centre.z;
    for (listitem *link = surfaces; link; link = link->next) {
        auto *s = static_cast<Surface *>(link->data);
        for (listitem *c = s->corners; c; c = c->next) {
            Vertex *vertex = static_cast<svertex_t *>(c->data)->vertex;
            const point3_t &p = vertex->position;
            const double d = nx * p.x + ny * p.y + nz * p.z - plane;
            if (d == 0)
                continue;
            point3_t moved = {float(p.x - d * nx), float(p.y - d * ny), float(p.z - d * nz)};
            vertex_set_point(vertex, &moved);
        }
    }
    list_free(&surfaces);
    // Flat already: no step.
    if (!add_undoable_vertex_positions_since("flatten", kept)) {
        display_message("flatten: the surfaces are flat already");
        return 0;
    }
    // Normals, bounds and the display are refreshed only after the vertices have moved.
    selected_calc_normals();
    find_bounding_box();
    redraw_and_show_status();
    display_message("flatten done");
    return 1;
}
