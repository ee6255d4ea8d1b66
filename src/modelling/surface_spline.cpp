// surface_spline.cpp: resampling surfaces on the quadratic B-spline of their corners.
#include "model/count_bounds.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/extrude.h"
#include "shell/selection.h"
#include "shell/tcl_bridge.h"
#include "shell/undo.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

// The uniform quadratic B-spline over p0, p1, p2 at t = 1024 u: weights on
// a 1024 scale (w0 + w1 + w2 = 1024), the point stored in single precision.
point3_t spline_point(const point3_t &p0, const point3_t &p1, const point3_t &p2, float t)
{
    const double w2 = double(t) * t / 2048;
    const double w1 = 768 - (t - 512.0) * (t - 512.0) / 1024;
    const double w0 = (t - 1024.0) * (t - 1024.0) / 2048;
    return {float((w2 * p2.x + w1 * p1.x + w0 * p0.x) / 1024),
            float((w2 * p2.y + w1 * p1.y + w0 * p0.y) / 1024),
            float((w2 * p2.z + w1 * p1.z + w0 * p0.z) / 1024)};
}

// Calls add(point) for the steps points of the segment over p0, p1, p2.
template <class Add>
void for_each_segment_point(const point3_t &p0, const point3_t &p1, const point3_t &p2, int steps,
                            Add &&add)
{
    const float step = 1024.0f / float(steps);
    for (int i = 0; i < steps; i++)
        add(spline_point(p0, p1, p2, float(i) * step));
}

// The new vertices of the surface's spline, in corner order; empty for
// fewer than 2 corners or when memory runs out (nothing is then left made).
std::vector<Vertex *> spline_vertices(Surface *surface, int steps)
{
    std::vector<Vertex *> corners;
    corners.reserve(surface->corner_count);
    for (listitem *link = surface->corners; link; link = link->next)
        corners.push_back(static_cast<svertex_t *>(link->data)->vertex);
    const size_t n = corners.size();
    std::vector<Vertex *> made;
    if (n < 2 || steps < 1)
        return made;
    made.reserve(size_t(surface_spline_corner_count(surface, steps)));
    bool failed = false;
    auto keep = [&](Vertex *vertex) {
        if (vertex)
            made.push_back(vertex);
        else
            failed = true;
    };
    auto segment = [&](size_t a, size_t b, size_t c) {
        for_each_segment_point(corners[a]->position, corners[b]->position, corners[c]->position,
                               steps, [&](const point3_t &point) {
                                   Vertex *vertex = new_vertex();
                                   if (vertex)
                                       vertex->position = point;
                                   keep(vertex);
                               });
    };
    const bool open = surface->type == SURFACE_LINE;
    if (open)
        keep(vertex_clone(corners[0]));
    else
        segment(n - 1, 0, 1);
    for (size_t k = 0; k + 2 < n; k++)
        segment(k, k + 1, k + 2);
    if (open)
        keep(vertex_clone(corners[n - 1]));
    else
        segment(n - 2, n - 1, 0);
    if (failed) {
        for (Vertex *vertex : made)
            vertex_free(vertex);
        made.clear();
    }
    return made;
}

// Gives the surface one corner at (0, 0) per vertex, in order, and frees
// its old corners; the vertices are prepended to the object.
// Results: false, changing nothing, when memory runs out.
bool install_corners(Surface *surface, VorlObject *object, const std::vector<Vertex *> &vertices)
{
    listitem *corners = nullptr;
    listitem *vertex_list = nullptr;
    listitem *corner_tail = nullptr;
    listitem *vertex_tail = nullptr;
    bool failed = false;
    for (Vertex *vertex : vertices) {
        svertex_t *corner = new_svertex(vertex, 0, 0);
        listitem *link = corner ? list_add_item_fast(&corners, corner_tail, corner) : nullptr;
        if (!link) {
            if (corner)
                svertex_free(corner);
            failed = true;
            break;
        }
        corner_tail = link;
        if (!(vertex_tail = list_add_item_fast(&vertex_list, vertex_tail, vertex))) {
            failed = true;
            break;
        }
    }
    if (failed) {
        vorl_svlist_free(&corners);
        list_free(&vertex_list);
        return false;
    }
    listitem *old = vorl_surface_replace_svlist(surface, corners);
    if (old == corners) {
        vorl_svlist_free(&corners);
        list_free(&vertex_list);
        return false;
    }
    vorl_svlist_free(&old);
    object_add_vertices(object, vertex_list);
    list_free(&vertex_list);
    object->geometry_changed = 1;
    object_changed(object);
    return true;
}

// Whether splining the surface with steps is possible at all.
bool can_spline(Surface *surface, int steps)
{
    const long count = surface_spline_corner_count(surface, steps);
    return count > 0 && count <= kMaxSurfaceCorners;
}

// Frees the listed old vertices that no surface of their owners uses any
// more, walking each owner's surfaces and vertex list once.
void delete_unused_vertices(std::unordered_set<Vertex *> &old_vertices)
{
    std::unordered_set<VorlObject *> owners;
    for (Vertex *vertex : old_vertices)
        if (vertex->owner)
            owners.insert(vertex->owner);
    for (VorlObject *owner : owners)
        for (listitem *link = owner->surfacelist; link; link = link->next)
            for (listitem *c = static_cast<Surface *>(link->data)->corners; c; c = c->next)
                old_vertices.erase(static_cast<svertex_t *>(c->data)->vertex);
    std::unordered_map<VorlObject *, listitem *> doomed;
    for (Vertex *vertex : old_vertices)
        if (vertex->owner)
            list_add_item_head(&doomed[vertex->owner], vertex);
    for (auto &entry : doomed) {
        vorl_object_remove_vertexlist(entry.first, entry.second);
        for (listitem *link = entry.second; link; link = link->next)
            vertex_free(static_cast<Vertex *>(link->data));
        list_free(&entry.second);
    }
}

// Splines the surface and lists its old corner vertices in *old_vertices
// (they stay in the object). Results: true when it was splined.
bool spline_keeping_old(Surface *surface, int steps, std::unordered_set<Vertex *> *old_vertices)
{
    VorlObject *owner = object_of_surface(surface);
    if (!owner || !can_spline(surface, steps))
        return false;
    std::vector<Vertex *> made = spline_vertices(surface, steps);
    if (made.empty())
        return false;
    std::vector<Vertex *> old;
    for (listitem *link = surface->corners; link; link = link->next)
        old.push_back(static_cast<svertex_t *>(link->data)->vertex);
    if (!install_corners(surface, owner, made)) {
        for (Vertex *vertex : made)
            vertex_free(vertex);
        return false;
    }
    for (Vertex *vertex : old)
        if (vertex)
            old_vertices->insert(vertex);
    return true;
}

} // namespace

void splinepoints(Vertex *p0, Vertex *p1, Vertex *p2, int steps, listitem **list)
{
    if (!p0 || !p1 || !p2 || !list || steps < 1)
        return;
    listitem *tail = list_end(*list);
    for_each_segment_point(p0->position, p1->position, p2->position, steps,
                           [&](const point3_t &point) {
                               Vertex *vertex = new_vertex();
                               if (!vertex)
                                   return;
                               vertex->position = point;
                               if (listitem *link = list_add_item_fast(list, tail, vertex))
                                   tail = link;
                               else
                                   vertex_free(vertex);
                           });
}

long surface_spline_corner_count(Surface *surface, int steps)
{
    const long n = surface ? surface->corner_count : 0;
    if (n < 2 || steps < 1)
        return 0;
    return surface->type == SURFACE_LINE ? (n - 2) * steps + 2 : n * steps;
}

int surface_spline(Surface *surface, VorlObject *)
{
    if (!surface)
        return 0;
    std::unordered_set<Vertex *> old_vertices;
    if (!spline_keeping_old(surface, prefs.spline_steps, &old_vertices))
        return 0;
    delete_unused_vertices(old_vertices);
    return 1;
}

int spline_selected()
{
    listitem *surfaces = vorl_selection_get_whole_surfaces_all();
    if (!surfaces) {
        display_message("spline: no whole surfaces selected");
        return 0;
    }
    const int steps = prefs.spline_steps;
    // Everything is checked before the whole-world step is pushed: pushing
    // it ends every older step, so a refused command must not.
    if (steps < 1) {
        list_free(&surfaces);
        display_message("spline: spline_steps must be 1 or more");
        return 0;
    }
    if (steps > kMostMultiplyingCount) {
        list_free(&surfaces);
        display_message("spline: spline_steps must be %d or fewer", kMostMultiplyingCount);
        return 0;
    }
    int count = 0;
    int splinable = 0;
    double corners = 0; // the vertices the splined surfaces get
    for (listitem *link = surfaces; link; link = link->next) {
        Surface *surface = static_cast<Surface *>(link->data);
        count++;
        if (surface_spline_corner_count(surface, steps) > kMaxSurfaceCorners) {
            list_free(&surfaces);
            display_message("spline: a surface would get more than %d corners", kMaxSurfaceCorners);
            return 0;
        }
        if (can_spline(surface, steps) && object_of_surface(surface)) {
            splinable++;
            corners += double(surface_spline_corner_count(surface, steps));
        }
    }
    if (!splinable) {
        list_free(&surfaces);
        display_message("surfaces splined: 0");
        return 0;
    }
    // Each surface's corners are within their bound; all of them together
    // may not be.
    if (!made_counts_fit("spline", 0, corners)) {
        list_free(&surfaces);
        return 0;
    }
    if (!add_undoable_all("spline")) {
        list_free(&surfaces);
        return 0;
    }
    display_message("splining %d surfaces...", count);
    int splined = 0;
    int done = 0;
    std::unordered_set<Vertex *> old_vertices;
    for (listitem *link = surfaces; link; link = link->next) {
        if (spline_keeping_old(static_cast<Surface *>(link->data), steps, &old_vertices))
            splined++;
        set_progress_bar_tick(count, ++done);
    }
    // Old vertices go once all surfaces are done: one that two splined
    // surfaces shared is then seen unused in one pass.
    delete_unused_vertices(old_vertices);
    clear_selection();
    vorl_selection_select_by_surfaces(surfaces);
    list_free(&surfaces);
    selected_calc_normals();
    set_progress_bar(0);
    redraw_and_show_status();
    display_message("surfaces splined: %d", splined);
    return 1;
}
